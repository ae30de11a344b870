#pragma once
#include <cstdint>

#include "foundation/parallel.h"
#include "image/rgba_block.h"

// Resized copies of an image through the widest Lanczos kernel (blend 1, radius 7.875 source pixels), so that
// shrinking is filtered. The destination's size sets the output size; destination pixel (x, y) is the Lanczos read
// of the source at ((x + 0.5) rx, (y + 0.5) ry) with rx, ry the ratios of source to destination size (the column
// position advanced by repeated addition of rx). Bands of destination rows are the items of a parallel run; each
// band is written by one participant. The source is not changed; the images are not owned.

namespace nImage8 {

// The rows of one edge rule over the worker pool: the destination is cut into bands of neighbouring rows, a few per
// participant, which the participants take in turn, so that one held up (by a busy processor) delays no band but its
// own. The bytes do not depend on the cut.
class cResampleRows : public nOS::cParallelProcess {
public:
    cResampleRows(const cRGBABlock* source, cRGBABlock* destination) : mSource(source), mDestination(destination) {}
    ~cResampleRows() override = default;
    void Run() override;
    // Takes bands from the shared counter until none is left, whatever items it is given.
    void ProcessRange(int32_t first, int32_t last) override;
    // Destination rows first .. last.
    virtual void DrawRows(int32_t first, int32_t last) = 0;

    const cRGBABlock* mSource;
    cRGBABlock* mDestination;

private:
    int32_t mRowsPerBand = 1;
};

// The edge rules: what the taps read outside the source.
enum class eResampleEdges : uint8_t {
    kClear,  // transparent outside the source (SampleLanczos)
    kMirror, // the nearest edge pixel (SampleLanczosClamp)
    kTile,   // wrapped in both axes (SampleLanczosTile)
    kTileX,  // wrapped in x; rows outside are transparent (SampleLanczosTileX)
    kTileY,  // wrapped in y; columns outside are transparent (SampleLanczosTileY)
};

template <eResampleEdges tEdges> class cResampleWith final : public cResampleRows {
public:
    using cResampleRows::cResampleRows;
    void DrawRows(int32_t first, int32_t last) override;
};

extern template class cResampleWith<eResampleEdges::kClear>;
extern template class cResampleWith<eResampleEdges::kMirror>;
extern template class cResampleWith<eResampleEdges::kTile>;
extern template class cResampleWith<eResampleEdges::kTileX>;
extern template class cResampleWith<eResampleEdges::kTileY>;

using cResample = cResampleWith<eResampleEdges::kClear>;
using cResampleMirror = cResampleWith<eResampleEdges::kMirror>;
using cResampleTile = cResampleWith<eResampleEdges::kTile>;
using cResampleTileX = cResampleWith<eResampleEdges::kTileX>;
using cResampleTileY = cResampleWith<eResampleEdges::kTileY>;

} // namespace nImage8

// Fill destination with the resized source and return when every row is written. A null image does nothing; a
// destination that is the source itself is resized from a copy of the source.
void ResampleInto(const cRGBABlock* source, cRGBABlock* destination);
void ResampleIntoMirror(const cRGBABlock* source, cRGBABlock* destination);
void ResampleIntoTile(const cRGBABlock* source, cRGBABlock* destination);
void ResampleIntoTileX(const cRGBABlock* source, cRGBABlock* destination);
void ResampleIntoTileY(const cRGBABlock* source, cRGBABlock* destination);
