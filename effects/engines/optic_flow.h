#pragma once
// The optic-flow warp engine: every destination pixel takes the source colour at its own position plus a
// displacement interpolated from a coarse grid of vectors through a windowed sinc, so a handful of vectors give a
// smooth deformation of the whole frame. The OpticFlow filter uses it.
#include <cstdint>

#include "effects/engines/engine.h"
#include "effects/engines/internal/vector_grid.h"
#include "image/rgba_block.h"

namespace nRender8 {

// What a displaced position outside the source samples: transparent, the clamped edge, or the tiled image; any
// other value leaves such destination pixels unwritten.
enum eOpticFlowBorderImage : int32_t { kOpticFlowTransparent = 0, kOpticFlowClamp = 1, kOpticFlowTile = 2 };

// A row-parallel engine over the destination's rows with its own ProcessRange.
class cOpticFlow final : public cRowEngine {
public:
    cOpticFlow(const cGridVector* grid, int32_t cols, int32_t rows, const cRGBABlock* source,
               cRGBABlock* destination, int32_t field, int32_t mirror, int32_t border, bool highQuality);

    void ProcessRange(int32_t first, int32_t last) override;

    cGridVector InterpolateVector(double gx, double gy) const;

private:
    cRGBAPixel SampleAt(double x, double y, bool inside) const;

    const cGridVector* mGrid;
    int32_t mCols;
    int32_t mRows;
    double mScaleX;
    double mScaleY;
    const cRGBABlock* mSource;
    int32_t mField;
    int32_t mMirror;
    int32_t mBorder;
    bool mHighQuality;
    cGridKernel mKernel;
    // The horizontal taps of every destination column.
    cGridColumnTaps mTaps;
};

// The grid holds cols x rows displacements (pixels), node (c, r) at index r x cols + c, lying at pixel position
// (c x width / (cols - 1), r x height / (rows - 1)). High quality samples through the 12 x 12 windowed sinc, else
// bilinear. Grids of fewer than 2 x 2 nodes, null arguments, the same image twice or different sizes do nothing.
void RenderOpticFlow(const cGridVector* grid, int32_t cols, int32_t rows, const cRGBABlock* source,
                     cRGBABlock* destination, int32_t field, int32_t mirror, int32_t border, bool highQuality);

} // namespace nRender8
