/*
 * Fills the destination with source pixels picked at random nearby; ScatterNoise checks the
 * images, then builds an engine for a single run, since Scatter overwrites the radius it starts
 * from.
 */
#include "effects/engines/noise_scatter.h"

#include <algorithm>
#include <cstdlib>

#include "image/rgba_block.h"

namespace nRender8 {

void cNoise::Scatter() {
    const int32_t w = mDestination->Width();
    const int32_t h = mDestination->Height();
    if (mRadius <= 0) {
        cRGBABlock::CopyPixelsTo(mSource, mDestination);
        return;
    }
    const int32_t r = std::min({mRadius, w, h});
    mRadius = 2 * r;
    const int32_t span = mRadius;
    for (int32_t y = 0; y < h; ++y) {
        cRGBAPixel* out = &mDestination->At(0, y);
        for (int32_t x = 0; x < w; ++x) {
            // Density 50 keeps draws 51 to 99, so 51 pixels in 100 move.
            if (mDensity < 100 && std::rand() % 100 > mDensity) {
                out[x] = mSource->At(x, y);
                continue;
            }
            // Separate statements fix the order of the two draws, which a repeatable picture
            // depends on; r = 3 gives -3 to 2.
            const int32_t sx = std::clamp(std::rand() % span - r + x, 0, w - 1);
            const int32_t sy = std::clamp(std::rand() % span - r + y, 0, h - 1);
            out[x] = mSource->At(sx, sy);
        }
    }
}

void ScatterNoise(const cRGBABlock* source, cRGBABlock* destination, int32_t radius, int32_t density) {
    if (source == nullptr || destination == nullptr || !source->HasPixels() || !destination->HasPixels() ||
        source->Width() != destination->Width() || source->Height() != destination->Height())
        return;
    cNoise engine(source, destination, radius, density);
    engine.Scatter();
}

} // namespace nRender8
