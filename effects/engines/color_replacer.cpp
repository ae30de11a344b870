/*
 * Recolours pixels in two ways, each as a row engine started by its own Render function once
 * ReplacerImagesMatch accepts the images. The basic engine un-premultiplies a pixel, measures its
 * squared distance to the match colour and mixes in the replacement before premultiplying again.
 * The other engine works in HSL and takes its weight from a hue table, which the constructor fills
 * before any row is processed and ProcessRange only reads. Both carry the pixel's own alpha over.
 */
#include "effects/engines/color_replacer.h"

#include <cmath>

#include "effects/engines/internal/engine_pixels.h"
#include "foundation/color_space.h"

namespace nRender8 {

namespace {

bool ReplacerImagesMatch(const cRGBABlock* destination, const cRGBABlock* source) {
    return destination != nullptr && source != nullptr && destination->HasPixels() && source->HasPixels() &&
           destination->Width() == source->Width() && destination->Height() == source->Height();
}

// A straight colour with alpha a premultiplied again: a = 255 unchanged, a = 0 gives 0.
cRGBAPixel ReplacerPremultiplied(uint32_t b, uint32_t g, uint32_t r, uint8_t a) {
    if (a == 255)
        return cRGBAPixel{uint8_t(b), uint8_t(g), uint8_t(r), 255};
    if (a == 0)
        return cRGBAPixel{};
    return cRGBAPixel{uint8_t(ScaleRounded255(b, a)), uint8_t(ScaleRounded255(g, a)), uint8_t(ScaleRounded255(r, a)),
                      a};
}

double ReplacerClamp01(double v) {
    return v < 0.0 ? 0.0 : v > 1.0 ? 1.0 : v;
}

// 1/359, the step of the hue table.
constexpr double kReplacerHueStep = 0.002785515320334262;

} // namespace

cColorReplacerBasic::cColorReplacerBasic(cRGBABlock* destination, const cRGBABlock* source, cRGBAPixel replacement,
                                         cRGBAPixel match, int32_t tolerance, int32_t softness)
    : cRowEngine(destination), mSource(source), mTolerance(tolerance), mSoftness(softness),
      mTolerance2(tolerance * tolerance), mMatch(match), mReplacement(replacement) {}

void cColorReplacerBasic::ProcessRange(int32_t first, int32_t last) {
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
            const cRGBAPixel s = StraightColour(p);
            const int32_t d2 = ColourDistance2(s, mMatch);
            // An exact match is replaced whatever the softness; with tolerance 0 the weight below
            // would come to 0 and leave it unchanged. The second term settles softness 0, so the
            // last branch never divides by 0.
            if (d2 == 0 || (mSoftness == 0 && d2 <= mTolerance2)) {
                out[x] = ReplacerPremultiplied(mReplacement.b, mReplacement.g, mReplacement.r, p.a);
            } else if (d2 > mTolerance2) {
                // Copied as stored, which spares an untouched pixel the rounding of a trip through
                // straight colour.
                out[x] = p;
            } else {
                // Inside the sphere with a soft edge: the weight grows with the depth below its surface.
                int32_t w = int32_t(std::sqrt(float(mTolerance2 - d2))) * 256 / mSoftness;
                // Deep pixels go past full weight: at distance 10 with tolerance 20 and softness
                // 10 the root is 17 and w comes to 435.
                if (w > 256)
                    w = 256;
                // With w within 0 .. 256 the result lies between c and target, so the cast to
                // unsigned never meets a negative value. For w 204, 118 moves towards 200 by 65
                // and gives 183.
                auto move = [w](int32_t c, int32_t target) { return uint32_t(c + (target - c) * w / 256); };
                out[x] = ReplacerPremultiplied(move(s.b, mReplacement.b), move(s.g, mReplacement.g),
                                               move(s.r, mReplacement.r), p.a);
            }
        }
    }
}

cColorReplacer::cColorReplacer(cRGBABlock* destination, const cRGBABlock* source, const cColorChannelRange& band,
                               bool outside, double hueShift, double saturationShift, double lightnessShift)
    : cRowEngine(destination), mSource(source), mBand(band), mOutside(outside ? 1 : 0), mHueShift(hueShift),
      mSaturationShift(saturationShift), mLightnessShift(lightnessShift) {
    mBand.BuildHueTable(mTable);
    // ProcessRange weights a pixel by 1 - t / 359, so the table is turned round for the inside
    // case: an entry of 359 becomes 0 and gives the full shift. With mOutside set it stays 359 and
    // gives a weight of about 0.
    if (!mOutside)
        for (int32_t& t : mTable)
            t = 359 - t;
}

void cColorReplacer::ProcessRange(int32_t first, int32_t last) {
    const int32_t width = mImage->Width();
    for (int32_t y = first; y <= last; ++y) {
        const cRGBAPixel* in = mSource->Row(y);
        cRGBAPixel* out = mImage->Row(y);
        for (int32_t x = 0; x < width; ++x) {
            const cRGBAPixel p = in[x];
            double h, s, l;
            // A nonzero result means there is no hue to shift, as for grey, and the pixel is
            // copied.
            if (IsZero(p) || RGBToHSL(p.r * kByteUnit, p.g * kByteUnit, p.b * kByteUnit, &h, &s, &l) != 0) {
                out[x] = p;
                continue;
            }
            // The index needs h within 0 .. 1, which gives entries 0 to 359.
            const double u = 1.0 - mTable[int32_t(h * 359.0)] * kReplacerHueStep;
            // Unlike saturation and lightness, h2 is passed on unclamped: blue at 2/3 shifted by
            // two thirds of a turn gives 4/3, the same hue as green at 1/3.
            const double h2 = h + u * mHueShift / 359.0;
            const double s2 = ReplacerClamp01(s + u * mSaturationShift / 255.0);
            const double l2 = ReplacerClamp01(l + u * mLightnessShift / 255.0);
            double r, g, b;
            HSLToRGB(h2, s2, l2, &r, &g, &b);
            out[x] = cRGBAPixel{UnitToByte(b), UnitToByte(g), UnitToByte(r), p.a};
        }
    }
}

void RenderColorReplacerBasic(cRGBABlock* destination, const cRGBABlock* source, cRGBAPixel replacement,
                              cRGBAPixel match, int32_t tolerance, int32_t softness) {
    if (!ReplacerImagesMatch(destination, source))
        return;
    cColorReplacerBasic engine(destination, source, replacement, match, tolerance, softness);
    engine.Run();
}

void RenderColorReplacer(cRGBABlock* destination, const cRGBABlock* source, const cColorChannelRange& band,
                         bool outside, double hueShift, double saturationShift, double lightnessShift) {
    if (!ReplacerImagesMatch(destination, source))
        return;
    cColorReplacer engine(destination, source, band, outside, hueShift, saturationShift, lightnessShift);
    engine.Run();
}

} // namespace nRender8
