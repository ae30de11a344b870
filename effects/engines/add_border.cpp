/*
 * Widens the source alpha to 16 bits, dilates it with an elliptical element into a private plane
 * and turns each grown sample into a border pixel. The border is either composed behind the source
 * or returned alone. RenderAddBorder builds one engine and calls Draw once; Draw returns without
 * touching the destination if an image is missing, empty or of another size.
 */
#include "effects/engines/add_border.h"

#include "effects/engines/engine.h"
#include "effects/engines/internal/engine_pixels.h"
#include "image/mask_block.h"
#include "image/mask_morphology.h"

namespace nRender8 {

void cAddBorder::Draw() {
    if (mSource == nullptr || mDestination == nullptr || mCoverage == nullptr || !mSource->HasPixels() ||
        !mDestination->HasPixels() || !mCoverage->HasSamples())
        return;
    const int32_t width = mSource->Width();
    const int32_t height = mSource->Height();
    if (mDestination->Width() != width || mDestination->Height() != height || mCoverage->mWidth != width ||
        mCoverage->mHeight != height)
        return;
    for (int32_t y = 0; y < height; ++y) {
        const cRGBAPixel* in = mSource->Row(y);
        // 257 spreads a byte over the full 16 bits: 255 gives 65535 and 128 gives 32896, whose
        // high byte is again 128.
        uint16_t* c = mCoverage->Row(y);
        for (int32_t x = 0; x < width; ++x)
            c[x] = uint16_t(in[x].a * 257);
    }
    // Cleared, so that a border too large for its element grows nothing rather than leaving stray samples.
    cMask16Block grown(width, height, 1);
    if (!grown.HasSamples())
        return;
    // A larger aspect flattens the ellipse: size 3 at aspect 2 gives radii 3.5 and 1.75.
    const double rx = mSize + 0.5;
    const double ry = rx / (mPixelAspect > 0.0 ? mPixelAspect : 1.0);
    if (mBorderOnly && (rx < 0.001 || ry < 0.001))
        mDestination->Clear();
    DilateMask16(mCoverage, &grown, rx > 0.0 ? rx : 0.0, ry > 0.0 ? ry : 0.0, kDilateWeighted);

    const cRGBAPixel colour = mColour;
    // A grown sample v becomes the opacity trunc(v x (1 + 2^-16) / 256), 0 .. 255. The factor is taken at single
    // precision but the product at double, so that 65535 gives 255 (a single-precision product rounds it up to 256).
    const double toOpacity = double((1.0f + 1.0f / 65536.0f) / 256.0f);
    for (int32_t y = 0; y < height; ++y) {
        if (!RowInField(y, mField))
            continue;
        const cRGBAPixel* in = mSource->Row(y);
        const uint16_t* grownRow = grown.Row(y);
        cRGBAPixel* out = mDestination->Row(y);
        for (int32_t x = 0; x < width; ++x) {
            const cRGBAPixel s = in[x];
            const uint32_t v = grownRow[x];
            if (mBorderOnly) {
                // The high byte is comparable with the source alpha. Where growth adds nothing, h
                // equals s.a and the pixel becomes empty; alpha 100 under h 128 leaves an excess
                // of 28 to colour.
                const uint32_t h = v >> 8;
                if (s.a < h) {
                    const uint32_t k = h - s.a;
                    out[x] = cRGBAPixel{uint8_t(ScaleRounded255(colour.b, k)), uint8_t(ScaleRounded255(colour.g, k)),
                                        uint8_t(ScaleRounded255(colour.r, k)), uint8_t(ScaleRounded255(colour.a, k))};
                } else {
                    out[x] = cRGBAPixel{};
                }
                continue;
            }
            if (v == 0) {
                out[x] = s;
                continue;
            }
            const uint32_t o = uint32_t(double(v) * toOpacity);
            // The shift divides by 256, so a full channel at full opacity gives 255 * 255 >> 8 =
            // 254.
            const cRGBAPixel m{uint8_t(colour.b * o >> 8), uint8_t(colour.g * o >> 8), uint8_t(colour.r * o >> 8),
                               uint8_t(colour.a * o >> 8)};
            if (IsZero(m) || s.a == 255) {
                out[x] = s;
            } else if (IsZero(s)) {
                out[x] = m;
            } else {
                // The border shows through what the source leaves uncovered. The byte sums fit as
                // long as no source channel exceeds its alpha.
                const uint32_t behind = 255u - s.a;
                out[x] = cRGBAPixel{
                    uint8_t(s.b + ScaleRounded255(m.b, behind)), uint8_t(s.g + ScaleRounded255(m.g, behind)),
                    uint8_t(s.r + ScaleRounded255(m.r, behind)), uint8_t(s.a + ScaleRounded255(m.a, behind))};
            }
        }
    }
}

void RenderAddBorder(const cRGBABlock* source, cRGBABlock* destination, cMask16Block* coverage, bool borderOnly,
                     double size, const cRGBAPixel* colour, int32_t field, double pixelAspect) {
    // A null colour becomes an all-zero pixel, which makes the composed mode return the source.
    cAddBorder engine(source, destination, coverage, borderOnly, size, colour ? *colour : cRGBAPixel{}, field,
                      pixelAspect);
    engine.Draw();
}

} // namespace nRender8
