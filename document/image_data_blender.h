#pragma once
#include <cstdint>

#include "foundation/parallel.h"
#include "image/rle_compose.h"

class cImageList;
class cImageTiles;
class cRGBABlock;

// Blends the coded tiles of one tile set straight onto a target image, one contiguous band of tiles per job on the
// worker pool. Workers write disjoint rectangles of the target, while the thread that started the run holds the
// image store lock. A short-lived object on the caller's stack; it owns nothing.
//
// Run copies the coded bytes of the tiles into the store's scratch buffer on the calling thread before the workers
// start, so that the workers compose without touching the disk map: reading every tile on the workers makes them
// queue on the disk map's lock, which costs more than the composing itself on mostly transparent images. Tiles that
// could not be staged are read by the workers through the disk map.
class cImageDataBlender : public nOS::cParallelProcess {
public:
    cImageDataBlender(cRGBABlock* target, const cImageTiles* tiles, tBlendRunKernel kernel, int32_t opacity);
    ~cImageDataBlender() override;

    // Loads every present tile's data, then runs every tile. Takes the image store lock for the whole run.
    void Run() override;
    void ProcessItem(int32_t index) override;
    // Blends tiles first to last; within Run, takes rows of tiles from the shared counter until none is left.
    void ProcessRange(int32_t first, int32_t last) override;

private:
    // Copies the tiles' coded bytes into the store scratch (a table of offsets, then the bytes; a run of tiles that
    // share one entry is staged once) and pages in the rest. Requires the store lock and a scratch pin.
    void StageTiles();
    void BlendTiles(int32_t first, int32_t last);

    cRGBABlock* mTarget;
    const cImageTiles* mTiles;
    tBlendRunKernel mKernel;
    int32_t mOpacity;
    // During Run: per tile, the offset of its coded bytes in mStagedBytes, or -1 when a worker reads it itself.
    // Both null outside Run and when the scratch could not be had.
    const int32_t* mStagedOffsets = nullptr;
    const uint8_t* mStagedBytes = nullptr;
    bool mTakeRows = false;
};

// One layer of a blend of several images onto one target: the entry at `position` of `list` (links resolved), in a
// paint mode at an opacity.
struct cImageBlendLayer {
    cImageList* list;
    int32_t position;
    int32_t opacity;
    int32_t mode;
};

// Blends the layers onto the target in order, giving what BlendImage gives called for each layer in turn. Runs of
// layers held as tiles are blended together: under the image store lock each tile is located where the disk map's
// cache keeps it (a reference taken to its entry, and the cache held so that nothing leaves it; a tile that cannot be
// cached is copied out instead), the lock is let go, and one parallel run takes a row of tiles as its item, laying
// every layer of the run on each tile before the next, reading the tiles in place.
// Returns how many layers were blended: a layer whose list differs from the target in size, or whose entry is missing,
// is left out, as BlendImage leaves it.
int32_t BlendImageLayers(cRGBABlock* target, const cImageBlendLayer* layers, int32_t count);
