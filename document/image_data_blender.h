#pragma once
#include <cstdint>

#include "foundation/parallel.h"
#include "image/rle_compose.h"

class cImageTiles;
class cRGBABlock;

// Blends the coded tiles of one tile set straight onto a target image, one tile per item on the worker pool. Workers
// read tile data only through the disk map and write disjoint rectangles of the target, while the thread that
// started the run holds the image store lock. A short-lived object on the caller's stack; it owns nothing.
class cImageDataBlender : public nOS::cParallelProcess {
public:
    cImageDataBlender(cRGBABlock* target, const cImageTiles* tiles, tBlendRunKernel kernel, int32_t opacity);
    ~cImageDataBlender() override;

    // Loads every present tile's data, then runs every tile.
    void Run() override;
    void ProcessItem(int32_t index) override;
    // Blends tiles first to last.
    void ProcessRange(int32_t first, int32_t last) override;

private:
    cRGBABlock* mTarget;
    const cImageTiles* mTiles;
    tBlendRunKernel mKernel;
    int32_t mOpacity;
};
