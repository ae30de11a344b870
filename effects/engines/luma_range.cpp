/*
 * Maps each source pixel through a colour table, using one channel as the index. RenderLumaRange
 * checks its arguments and then runs a short-lived engine, whose Render relies on those checks and
 * makes none itself.
 */
#include "effects/engines/luma_range.h"

namespace nRender8 {

uint32_t cLumaRange::Index(uint32_t r, uint32_t g, uint32_t b, uint32_t a) const {
    switch (mChannel) {
    case kLuma:
        return Luma(r, g, b);
    case kAlpha:
        return a;
    case kRed:
        return r;
    case kGreen:
        return g;
    // Only kBlue gets here, as RenderLumaRange admits no channel outside the enum.
    default:
        return b;
    }
}

void cLumaRange::Render() {
    const int64_t count = int64_t(mDestination->Width()) * mDestination->Height();
    const cRGBAPixel* in = mSource->Pixels();
    cRGBAPixel* out = mDestination->Pixels();
    for (int64_t i = 0; i < count; ++i) {
        const cRGBAPixel s = in[i];
        if (mKeepTableAlpha) {
            out[i] = s.a == 0 ? mTable[0] : mTable[Index(s.r, s.g, s.b, s.a)];
            continue;
        }
        if (s.a == 0) {
            out[i] = cRGBAPixel{};
        } else if (s.a == 255) {
            out[i] = mTable[Index(s.r, s.g, s.b, s.a)];
        } else {
            const uint32_t a = s.a;
            // Needs colour bytes no larger than alpha, which keeps each quotient within 0..255.
            // With a = 100, red 50 becomes 127; a table red of 200 is then stored as 78. Alpha 0
            // was handled above, so nothing divides by zero.
            const cRGBAPixel t = mTable[Index(s.r * 255u / a, s.g * 255u / a, s.b * 255u / a, a)];
            out[i] = cRGBAPixel{uint8_t(t.b * a / 255u), uint8_t(t.g * a / 255u), uint8_t(t.r * a / 255u), s.a};
        }
    }
}

void RenderLumaRange(const cRGBABlock* source, cRGBABlock* destination, int32_t channel, bool keepTableAlpha,
                     const cRGBAPixel* table) {
    if (source == nullptr || destination == nullptr || table == nullptr || channel < cLumaRange::kLuma ||
        channel > cLumaRange::kBlue || !source->HasPixels() || !destination->HasPixels() ||
        source->Width() != destination->Width() || source->Height() != destination->Height())
        return;
    cLumaRange engine(source, destination, channel, keepTableAlpha, table);
    engine.Render();
}

} // namespace nRender8
