/*
 * Blurs each pixel of the destination along its own motion vector, interpolated from a coarse grid
 * laid over the image. The entry function checks its arguments, then builds a row engine and runs
 * it; the engine works through bands of rows. For each admitted row the vertical grid position is
 * set first, then each pixel's vector is looked up and colours are averaged along a line centred
 * on that pixel.
 */
#include "effects/engines/motion_blur.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace nRender8 {

// The first and last grid nodes lie on the image borders, so 5 nodes across 100 pixels are 25
// pixels apart. Both grid dimensions must be at least 2, or a spacing divides by zero.
cMotionBlur::cMotionBlur(const cGridVector* grid, int32_t gridWidth, int32_t gridHeight,
                         nImage8::cPixelSourceRGBA* source, cRGBABlock* destination, int32_t field, int32_t edgeMode)
    : cRowEngine(destination), mGrid(grid), mGridWidth(gridWidth), mGridHeight(gridHeight),
      mSpacingX(double(destination->Width()) / double(gridWidth - 1)),
      mSpacingY(double(destination->Height()) / double(gridHeight - 1)), mSource(source), mField(field),
      mEdgeMode(edgeMode) {
    mKernel.Build();
}

cGridVector cMotionBlur::InterpolateVector(double gx, double gy) const {
    return InterpolateGridVector(mKernel, mGrid, mGridWidth, mGridHeight, mEdgeMode, gx, gy);
}

void cMotionBlur::ProcessRange(int32_t first, int32_t last) {
    cRGBABlock* destination = Image();
    const int32_t width = destination->Width();
    cRGBAPixel samples[12];
    cGridRowInterpolator vectors(mKernel, mGrid, mGridWidth, mGridHeight, mEdgeMode);
    for (int32_t y = first; y <= last; ++y) {
        if (!RowInField(y, mField))
            continue;
        cRGBAPixel* out = &destination->At(0, y);
        const double cy = y + 0.5;
        vectors.SetRow(cy / mSpacingY);
        for (int32_t x = 0; x < width; ++x) {
            const double cx = x + 0.5;
            const cGridVector v = vectors.At(cx / mSpacingX);
            const double x0 = cx - v.dx / 2.0;
            const double y0 = cy - v.dy / 2.0;
            const double length2 = v.dx * v.dx + v.dy * v.dy;
            // Below about 0.03 pixels of motion one sample is enough. The negated test also sends
            // a NaN length here, before it could reach the integer conversion.
            if (!(length2 >= 0.001)) {
                out[x] = mSource->Sample(x0, y0);
                continue;
            }
            const double length = std::sqrt(length2);
            // One sample per started pixel of length, capped at the size of the samples array: a
            // vector of (6, 8) has length 10 and takes 11.
            const int32_t n = length >= 11.0 ? 12 : int32_t(std::floor(length)) + 1;
            mSource->SampleLine(samples, x0, y0, cx + v.dx / 2.0, cy + v.dy / 2.0, n);
            uint32_t b = 0, g = 0, r = 0, a = 0;
            for (int32_t i = 0; i < n; ++i) {
                b += samples[i].b;
                g += samples[i].g;
                r += samples[i].r;
                a += samples[i].a;
            }
            const uint32_t count = uint32_t(n);
            out[x] = a == 0 ? cRGBAPixel{}
                            : cRGBAPixel{uint8_t(b / count), uint8_t(g / count), uint8_t(r / count), uint8_t(a / count)};
        }
    }
}

void RenderVectorMotionBlur(const cGridVector* grid, int32_t gridWidth, int32_t gridHeight,
                            nImage8::cPixelSourceRGBA* source, cRGBABlock* destination, int32_t field,
                            int32_t edgeMode) {
    if (grid == nullptr || source == nullptr || destination == nullptr || !destination->HasPixels() ||
        gridWidth < 2 || gridHeight < 2)
        return;
    const auto engine = std::make_unique<cMotionBlur>(grid, gridWidth, gridHeight, source, destination, field,
                                                      edgeMode);
    engine->Run();
}

} // namespace nRender8
