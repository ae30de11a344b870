#pragma once
// The vector motion blur engine: blurs an image along a field of motion vectors. A coarse grid of 2D vectors covers
// the image, the vector at every pixel is interpolated from it through a windowed sinc, and the pixel becomes the
// average of up to 12 samples of the source along that vector, centred on the pixel. The Motion blur filter uses it.
#include <cstdint>

#include "effects/engines/engine.h"
#include "effects/engines/internal/vector_grid.h"
#include "image/pixel_source.h"

namespace nRender8 {

// A row-parallel engine over the destination's rows with its own ProcessRange (each part renders its band).
class cMotionBlur final : public cRowEngine {
public:
    cMotionBlur(const cGridVector* grid, int32_t gridWidth, int32_t gridHeight, nImage8::cPixelSourceRGBA* source,
                cRGBABlock* destination, int32_t field, int32_t edgeMode);

    void ProcessRange(int32_t first, int32_t last) override;

    // The vector at grid coordinates (gx, gy): the sinc-weighted sum of the 6 x 6 nodes around it, mirrored at the
    // grid's borders with edge mode 1, else (0, 0) where the window leaves the grid.
    cGridVector InterpolateVector(double gx, double gy) const;

private:
    const cGridVector* mGrid;
    int32_t mGridWidth;
    int32_t mGridHeight;
    double mSpacingX;
    double mSpacingY;
    nImage8::cPixelSourceRGBA* mSource;
    int32_t mField;
    int32_t mEdgeMode;
    cGridKernel mKernel;
};

// The grid holds gridWidth x gridHeight vectors (pixels) row after row; its nodes lie on the destination's corners
// and edges (spacing width / (gridWidth - 1), height / (gridHeight - 1)). Rows outside the field are not written.
// A grid of fewer than 2 x 2 nodes, a null argument or a destination without pixels does nothing.
void RenderVectorMotionBlur(const cGridVector* grid, int32_t gridWidth, int32_t gridHeight,
                            nImage8::cPixelSourceRGBA* source, cRGBABlock* destination, int32_t field,
                            int32_t edgeMode);

} // namespace nRender8
