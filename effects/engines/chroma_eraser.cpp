/*
 * Erase builds one weight per hue step from the band, then looks up each pixel's hue, scales its
 * saturation down and converts back to bytes. A pixel is read before its own result is written, so
 * both images may be the same.
 */
#include "effects/engines/chroma_eraser.h"

#include "effects/engines/internal/engine_pixels.h"
#include "foundation/color_space.h"
#include "image/rgba_block.h"

namespace nRender8 {

void cChromaEraser::Erase() {
    if (mDestination == nullptr || mSource == nullptr || !mDestination->HasPixels() || !mSource->HasPixels() ||
        mDestination->Width() != mSource->Width() || mDestination->Height() != mSource->Height())
        return;
    int32_t table[360];
    mBand.BuildHueTable(table);
    if (mInvert)
        for (int32_t& t : table)
            t = 359 - t;
    const int64_t count = int64_t(mSource->Width()) * mSource->Height();
    const cRGBAPixel* in = mSource->Pixels();
    cRGBAPixel* out = mDestination->Pixels();
    for (int64_t i = 0; i < count; ++i) {
        const cRGBAPixel p = in[i];
        if (IsZero(p)) {
            out[i] = cRGBAPixel{};
            continue;
        }
        double h, s, l;
        // A non-zero result means there is no hue to look up, so the pixel is copied unchanged.
        if (RGBToHSL(p.r * kByteUnit, p.g * kByteUnit, p.b * kByteUnit, &h, &s, &l) != 0) {
            out[i] = p;
            continue;
        }
        // The factor is 1 / 359: weight 359 removes all saturation, 0 keeps it. Hue 0.5 reads
        // entry 179.
        const double kept = (1.0 - table[int32_t(h * 359.0)] * 0.002785515320334262) * s;
        double r, g, b;
        HSLToRGB(h, kept, l, &r, &g, &b);
        out[i] = cRGBAPixel{UnitToByte(b), UnitToByte(g), UnitToByte(r), p.a};
    }
}

void RenderChromaEraser(cRGBABlock* destination, const cRGBABlock* source, const cColorChannelRange& band,
                        bool invert) {
    cChromaEraser engine(destination, source, band, invert);
    engine.Erase();
}

} // namespace nRender8
