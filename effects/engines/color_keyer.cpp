/*
 * Fades out a key colour by giving each pixel a weight from 0 to 256 and scaling all four of its
 * bytes by it. RenderColorKeyer turns away unusable image pairs, then builds a cColorKeyer and
 * runs it over the rows. ProcessRange compares squared distances, so a square root is taken only
 * for pixels in the soft shell. It copies a pixel before writing it, which lets source and
 * destination be one image.
 */
#include "effects/engines/color_keyer.h"

#include <cmath>

#include "effects/engines/internal/engine_pixels.h"

namespace nRender8 {

cColorKeyer::cColorKeyer(cRGBABlock* destination, const cRGBABlock* source, cRGBAPixel key, int32_t tolerance,
                         int32_t softness, bool invert)
    : cRowEngine(destination), mSource(source), mTolerance(tolerance), mSoftness(softness),
      mTolerance2(tolerance * tolerance), mSoftness2(softness * softness), mKey(key), mInvert(invert ? 1 : 0) {}

void cColorKeyer::ProcessRange(int32_t first, int32_t last) {
    const int32_t width = mImage->Width();
    for (int32_t y = first; y <= last; ++y) {
        const cRGBAPixel* in = mSource->Row(y);
        cRGBAPixel* out = mImage->Row(y);
        for (int32_t x = 0; x < width; ++x) {
            const cRGBAPixel p = in[x];
            if (IsZero(p)) {
                out[x] = cRGBAPixel{};
                continue;
            }
            const int32_t d2 = ColourDistance2(StraightColour(p), mKey);
            int32_t f;
            if (d2 <= mTolerance2) {
                f = mInvert ? 256 : 0;
            } else if (d2 - mTolerance2 < mSoftness2) {
                // Softness cannot be 0 here, because the excess is at least 1 and below
                // mSoftness2, so the division below is defined.
                const int32_t depth = int32_t(std::sqrt(float(d2 - mTolerance2)));
                f = depth * 256 / mSoftness;
                if (mInvert)
                    f = 256 - f;
            } else {
                f = mInvert ? 0 : 256;
            }
            const uint32_t w = uint32_t(f);
            // A weight of 256 gives each byte back unchanged after the shift. Scaling alpha along
            // with the colours keeps the pixel premultiplied.
            out[x] =
                cRGBAPixel{uint8_t(p.b * w >> 8), uint8_t(p.g * w >> 8), uint8_t(p.r * w >> 8), uint8_t(p.a * w >> 8)};
        }
    }
}

void RenderColorKeyer(cRGBABlock* destination, const cRGBABlock* source, cRGBAPixel key, int32_t tolerance,
                      int32_t softness, bool invert) {
    if (destination == nullptr || source == nullptr || !destination->HasPixels() || !source->HasPixels() ||
        destination->Width() != source->Width() || destination->Height() != source->Height())
        return;
    cColorKeyer engine(destination, source, key, tolerance, softness, invert);
    engine.Run();
}

} // namespace nRender8
