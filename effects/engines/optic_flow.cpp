#include "effects/engines/optic_flow.h"

#include <memory>

#include "image/point_sampling.h"
#include "image/sinc_sampling.h"

namespace nRender8 {

cOpticFlow::cOpticFlow(const cGridVector* grid, int32_t cols, int32_t rows, const cRGBABlock* source,
                       cRGBABlock* destination, int32_t field, int32_t mirror, int32_t border, bool highQuality)
    : cRowEngine(destination), mGrid(grid), mCols(cols), mRows(rows),
      mScaleX(double(destination->Width()) / double(cols - 1)),
      mScaleY(double(destination->Height()) / double(rows - 1)), mSource(source), mField(field), mMirror(mirror),
      mBorder(border), mHighQuality(highQuality) {
    mKernel.Build();
}

cGridVector cOpticFlow::InterpolateVector(double gx, double gy) const {
    return InterpolateGridVector(mKernel, mGrid, mCols, mRows, mMirror, gx, gy);
}

cRGBAPixel cOpticFlow::SampleAt(double x, double y, bool inside) const {
    const int32_t mode = inside ? kOpticFlowTransparent : mBorder;
    if (mHighQuality)
        return mode == kOpticFlowClamp ? SampleBlackmanClamp(mSource, x, y)
               : mode == kOpticFlowTile ? SampleBlackmanTile(mSource, x, y)
                                        : SampleBlackman(mSource, x, y);
    return mode == kOpticFlowClamp ? SampleBilinearClamp(mSource, x, y)
           : mode == kOpticFlowTile ? SampleBilinearTile(mSource, x, y)
                                    : SampleBilinear(mSource, x, y);
}

void cOpticFlow::ProcessRange(int32_t first, int32_t last) {
    cRGBABlock* destination = Image();
    const int32_t width = destination->Width();
    const double right = width - 0.5;
    const double bottom = destination->Height() - 0.5;
    const bool writesOutside = mBorder == kOpticFlowTransparent || mBorder == kOpticFlowClamp ||
                               mBorder == kOpticFlowTile;
    cGridRowInterpolator vectors(mKernel, mGrid, mCols, mRows, mMirror);
    for (int32_t y = first; y <= last; ++y) {
        if (!RowInField(y, mField))
            continue;
        cRGBAPixel* out = &destination->At(0, y);
        vectors.SetRow((y + 0.5) / mScaleY);
        for (int32_t x = 0; x < width; ++x) {
            const cGridVector d = vectors.At((x + 0.5) / mScaleX);
            const double sx = x + 0.5 + d.dx;
            const double sy = y + 0.5 + d.dy;
            const bool inside = sx >= 0.5 && sx <= right && sy >= 0.5 && sy <= bottom;
            if (!inside && !writesOutside)
                continue;
            out[x] = SampleAt(sx, sy, inside);
        }
    }
}

void RenderOpticFlow(const cGridVector* grid, int32_t cols, int32_t rows, const cRGBABlock* source,
                     cRGBABlock* destination, int32_t field, int32_t mirror, int32_t border, bool highQuality) {
    if (grid == nullptr || source == nullptr || destination == nullptr || source == destination || cols < 2 ||
        rows < 2 || !source->HasPixels() || !destination->HasPixels() || source->Width() != destination->Width() ||
        source->Height() != destination->Height())
        return;
    const auto engine = std::make_unique<cOpticFlow>(grid, cols, rows, source, destination, field, mirror, border,
                                                     highQuality);
    engine->Run();
}

} // namespace nRender8
