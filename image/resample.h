#pragma once
#include <cstdint>

#include "foundation/parallel.h"
#include "image/rgba_block.h"

// Resized copies of an image through the widest Lanczos kernel (blend 1, radius 7.875 source pixels), so that
// shrinking is filtered. The destination's size sets the output size; destination pixel (x, y) is the Lanczos read
// of the source at ((x + 0.5) rx, (y + 0.5) ry) with rx, ry the ratios of source to destination size (the column
// position advanced by repeated addition of rx). Destination rows are the items of a parallel run; each job writes
// only its own rows. The source is not changed; the images are not owned.

namespace nImage8 {

// Transparent outside the source (SampleLanczos).
class cResample : public nOS::cParallelProcess {
public:
    cResample(const cRGBABlock* source, cRGBABlock* destination) : mSource(source), mDestination(destination) {}
    ~cResample() override = default;
    void Run() override;
    void ProcessItem(int32_t index) override;
    void ProcessRange(int32_t first, int32_t last) override;

    const cRGBABlock* mSource;
    cRGBABlock* mDestination;
};

// Taps outside take the nearest edge pixel (SampleLanczosClamp).
class cResampleMirror : public nOS::cParallelProcess {
public:
    cResampleMirror(const cRGBABlock* source, cRGBABlock* destination) : mSource(source), mDestination(destination) {}
    ~cResampleMirror() override = default;
    void Run() override;
    void ProcessItem(int32_t index) override;
    void ProcessRange(int32_t first, int32_t last) override;

    const cRGBABlock* mSource;
    cRGBABlock* mDestination;
};

// Taps wrap in both axes (SampleLanczosTile).
class cResampleTile : public nOS::cParallelProcess {
public:
    cResampleTile(const cRGBABlock* source, cRGBABlock* destination) : mSource(source), mDestination(destination) {}
    ~cResampleTile() override = default;
    void Run() override;
    void ProcessItem(int32_t index) override;
    void ProcessRange(int32_t first, int32_t last) override;

    const cRGBABlock* mSource;
    cRGBABlock* mDestination;
};

// Taps wrap in x; rows outside are transparent (SampleLanczosTileX).
class cResampleTileX : public nOS::cParallelProcess {
public:
    cResampleTileX(const cRGBABlock* source, cRGBABlock* destination) : mSource(source), mDestination(destination) {}
    ~cResampleTileX() override = default;
    void Run() override;
    void ProcessItem(int32_t index) override;
    void ProcessRange(int32_t first, int32_t last) override;

    const cRGBABlock* mSource;
    cRGBABlock* mDestination;
};

// Taps wrap in y; columns outside are transparent (SampleLanczosTileY).
class cResampleTileY : public nOS::cParallelProcess {
public:
    cResampleTileY(const cRGBABlock* source, cRGBABlock* destination) : mSource(source), mDestination(destination) {}
    ~cResampleTileY() override = default;
    void Run() override;
    void ProcessItem(int32_t index) override;
    void ProcessRange(int32_t first, int32_t last) override;

    const cRGBABlock* mSource;
    cRGBABlock* mDestination;
};

} // namespace nImage8

// Fill destination with the resized source and return when every row is written. A null image does nothing; a
// destination that is the source itself is resized from a copy of the source.
void ResampleInto(const cRGBABlock* source, cRGBABlock* destination);
void ResampleIntoMirror(const cRGBABlock* source, cRGBABlock* destination);
void ResampleIntoTile(const cRGBABlock* source, cRGBABlock* destination);
void ResampleIntoTileX(const cRGBABlock* source, cRGBABlock* destination);
void ResampleIntoTileY(const cRGBABlock* source, cRGBABlock* destination);
