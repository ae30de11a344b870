#include "effects/engines/mosaic.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "image/box_sampling.h"
#include "image/rgba_block.h"

namespace nRender8 {

namespace {

// One cell along an axis: where it starts, how wide the sampled box is and how wide the fill is.
struct cMosaicSpan {
    double start;
    double size;
    double fill;
};

// The cells along one axis of an area starting at `origin` of `length` pixels, cells of `cell` pixels: an odd count
// n of whole cells centred in the area with a partial cell of (length / cell - n) x cell / 2 at each side; the last
// partial cell is filled over a whole cell's width. An area shorter than one cell is one cell of its own length.
// Cells are at least a pixel wide: at most one cell a pixel, whatever tiny size was asked for.
std::vector<cMosaicSpan> MosaicSpans(int32_t origin, int32_t length, double cell) {
    cell = std::max(cell, 1.0);
    const double q = double(length) / cell;
    int32_t n = int32_t(q);
    if (n % 2 == 0)
        --n;
    if (n < 1)
        return {{double(origin), double(length), double(length)}};
    const double e = (q - n) * cell / 2.0;
    std::vector<cMosaicSpan> spans;
    spans.reserve(size_t(n) + 2);
    spans.push_back({double(origin), e, e});
    for (int32_t k = 0; k < n; ++k)
        spans.push_back({origin + e + k * cell, cell, cell});
    spans.push_back({origin + length - e, e, cell});
    return spans;
}

} // namespace

void cMosaic::RenderCells(const cRGBABlock* source, cRGBABlock* destination, int32_t x, int32_t y, int32_t width,
                          int32_t height, double cellWidth, double cellHeight) {
    if (!(cellWidth > 0.0) || !(cellHeight > 0.0) || width <= 0 || height <= 0)
        return;
    const std::vector<cMosaicSpan> columns = MosaicSpans(x, width, cellWidth);
    const std::vector<cMosaicSpan> rows = MosaicSpans(y, height, cellHeight);
    for (const cMosaicSpan& band : rows)
        for (const cMosaicSpan& cell : columns) {
            const cRGBAPixel colour = SampleBoxAverage(source, cell.start + cell.size / 2.0,
                                                       band.start + band.size / 2.0, cell.size, band.size);
            destination->FillRect(int32_t(cell.start), int32_t(band.start), int32_t(cell.start + cell.fill),
                                  int32_t(band.start + band.fill), &colour);
        }
}

void cMosaic::RenderFast(cRGBABlock* destination, double cellWidth, double cellHeight) {
    if (!(cellWidth > 0.0) || !(cellHeight > 0.0) || (cellWidth <= 1.0 && cellHeight <= 1.0))
        return;
    const double columns = double(destination->Width()) / cellWidth + 1.0;
    const double rows = double(destination->Height()) / cellHeight + 1.0;
    if (columns > 1e8 || rows > 1e8)
        return;
    cRGBABlock work{int32_t(columns), int32_t(rows)};
    if (!work.HasPixels())
        return;
    destination->ScaleToRect(0, &work, 0, 0, 0, work.Width(), work.Height(), 0);
    work.ScaleToRect(0, destination, 0, 0, 0, destination->Width(), destination->Height(), 0);
}

void cMosaic::Render() {
    if (mFast)
        RenderFast(mDestination, mCellWidth, mCellHeight);
    else
        RenderCells(mSource, mDestination, 0, 0, mDestination->Width(), mDestination->Height(), mCellWidth,
                    mCellHeight);
}

void RenderMosaic(const cRGBABlock* source, cRGBABlock* destination, double cellWidth, double cellHeight, bool fast) {
    if (destination == nullptr || !destination->HasPixels())
        return;
    if (!fast && (source == nullptr || !source->HasPixels() || source->Width() != destination->Width() ||
                  source->Height() != destination->Height()))
        return;
    cMosaic engine(source, destination, cellWidth, cellHeight, fast);
    engine.Render();
}

} // namespace nRender8
