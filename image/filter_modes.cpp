/*
 * Filters the pixels under a brush stroke: coverage from a 16-bit mask becomes a weight of 0 to
 * 255, and the filtered source pixel is mixed into the destination by that weight. A kernel first
 * has PrepareSpan fill a cSpan and then works row by row through ForEachRow. Modes with a plain
 * per-pixel rule share WeightedKernel, while those that read neighbours, draw random numbers or
 * need a scratch row run their own loop. Pixels are premultiplied, so rules that depend on true
 * colour divide by alpha first and multiply back afterwards. The tint cache, the colorize ramp and
 * the custom matrix live in globals that persist between calls.
 */
#include "image/filter_modes.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/color_space.h"
#include "image/box_sampling.h"
#include "image/internal/blend_arithmetic.h"
#include "image/internal/tool_span_rows.h"
#include "image/mask_block.h"
#include "image/paint_hooks.h"
#include "image/point_sampling.h"

namespace {

using nBlendArithmetic::Blend255;
using nBlendArithmetic::Div255;

inline uint8_t ClampToByte(int32_t v) {
    return uint8_t(std::clamp(v, 0, 255));
}

// Takes the channels in storage order, blue first, so callers that compute red, green and blue
// must pass them reversed.
inline cRGBAPixel ClampedPixel(int32_t b, int32_t g, int32_t r, int32_t a) {
    return cRGBAPixel{ClampToByte(b), ClampToByte(g), ClampToByte(r), ClampToByte(a)};
}

// Alpha is blended along with the colours, so a filter that changes alpha, such as the custom
// matrix, fades in evenly.
inline cRGBAPixel BlendClampedPixel(cRGBAPixel from, cRGBAPixel to, int32_t w) {
    return ClampedPixel(Blend255(from.b, to.b, w), Blend255(from.g, to.g, w), Blend255(from.r, to.r, w),
                        Blend255(from.a, to.a, w));
}

// Straight colour by integer division; a channel above its alpha (not a valid premultiplied pixel) stops at 255.
inline int32_t StraightChannel(int32_t c, int32_t a) {
    // Alpha 0 is handled first because it would divide by zero. A channel of 64 at alpha 128 gives
    // 64 * 255 / 128 = 127.
    return a == 0 ? 0 : a == 255 ? c : std::min(c * 255 / a, 255);
}

inline int32_t PremultiplyChannel(int32_t c, int32_t a) {
    return a == 0 ? 0 : a == 255 ? c : Div255(c * a);
}

// The weight of a coverage sample: the opacity table's entry (or the high byte), then scaled by the stencil byte.
inline int32_t StencilWeight(const uint8_t* table, uint32_t c, const uint8_t* stencil, int32_t j) {
    // The table needs 256 entries, as it is indexed by the high byte of the coverage. Without a
    // table, coverage 0x80FF gives 128, and a stencil byte of 128 then lowers that to 64. Coverage
    // of 1 to 255 has a high byte of 0 and so uses entry 0.
    const int32_t w = table ? table[c >> 8] : int32_t(c >> 8);
    return stencil ? Div255(stencil[j] * w) : w;
}

// A double or float truncated toward zero into 0-255 (NaN gives 0).
template <class tReal> inline int32_t TruncByte(tReal v) {
    // The range is tested before the cast because converting an out-of-range floating-point value
    // to an integer is undefined.
    return v > tReal(0) ? (v < tReal(255) ? int32_t(v) : 255) : 0;
}

using nToolSpanRows::cSpan;
using nToolSpanRows::cSpanRow;
using nToolSpanRows::ForEachRow;
using nToolSpanRows::PrepareSpan;

// The pixel rule of the modes whose weight is the stencil-after weight and whose zero coverage or weight shows the
// source: rule(s, w) gives the new pixel.
template <class tRule>
void WeightedKernel(const cMask16Block& mask, int32_t maskX, int32_t maskY, int32_t x, int32_t y, int32_t width,
                    int32_t height, const cToolSpanContext& context, const uint8_t* table, tRule rule) {
    cSpan span;
    // From here on the span's fields replace the position and size parameters. On false nothing is
    // written.
    if (!PrepareSpan(mask, maskX, maskY, x, y, width, height, context, span))
        return;
    ForEachRow(span, [&](const cSpanRow& row) {
        for (int32_t j = 0; j < span.mWidth; ++j) {
            const cRGBAPixel s = row.mSource[j];
            const uint32_t c = row.mCoverage[j];
            // Zero coverage bypasses the table, so a table whose entry 0 is not zero still cannot
            // affect pixels outside the stroke.
            const int32_t w = c ? StencilWeight(table, c, row.mStencil, j) : 0;
            row.mDestination[j] = w ? rule(s, w) : s;
        }
    });
}

// The field the warps and the blur read: the kept rows of an interlaced canvas (1 odd, 2 even), else 0.
int32_t KeptField(const cToolSpanContext& context) {
    // The setting names the rows to skip while the samplers want the rows to keep, hence the swap
    // of 1 and 2.
    return context.mFieldSkip == 2 ? 1 : context.mFieldSkip == 1 ? 2 : 0;
}

// Sharp and emboss read one pixel on every side: the rectangle leaves the canvas's outermost rows and columns.
// False when a side must be removed from a rectangle less than 2 wide or high.
bool ShrinkFromBorder(cSpan& span) {
    const cToolSpanContext& context = *span.mContext;
    // Trimming the near side moves the mask position together with the canvas position, so both
    // stay aligned; trimming the far side changes just the length. The length is tested again for
    // the second trim: on a canvas 2 wide, a full-width span shrinks to 1 at the left and then
    // fails at the right.
    auto shrink = [](int32_t& maskPos, int32_t& pos, int32_t& length, int32_t limit) {
        if (pos == 0) {
            if (length < 2)
                return false;
            ++pos;
            ++maskPos;
            --length;
        }
        if (pos + length == limit) {
            if (length < 2)
                return false;
            --length;
        }
        return true;
    };
    return shrink(span.mMaskX, span.mX, span.mWidth, context.mWidth) &&
           shrink(span.mMaskY, span.mY, span.mHeight, context.mHeight);
}

// Process-wide tables of the tool kernels (user-interface thread only).
struct cTintCache {
    // Stays false until the first computation, so the default colour cannot pass for a cached one.
    bool mValid = false;
    bool mGrey = true;
    cRGBAPixel mColour{};
    int32_t mSector = 0;
    int32_t mFraction = 0;
};
cTintCache gTint;

struct cColorizeCache {
    // Guards the table as well: without it, a first paint colour equal to the default would use a
    // ramp that was not built yet.
    bool mValid = false;
    cRGBAPixel mColour{};
    cRGBAPixel mTable[256]{};
};
cColorizeCache gColorize;

struct cCustomMatrix {
    // Four rows of five numbers, laid end to end; ApplyPixelMatrixRow steps through them five at a
    // time.
    float mNumbers[20]{};
    uint8_t mFlag = 0;
};
cCustomMatrix gCustom;

// Built once on the first call and kept for the life of the program, so the returned pointer stays
// valid. Values up to 128 map to themselves and higher ones mirror down: 200 becomes 56 and 255
// becomes 1.
const uint8_t* FoldTable() {
    static const auto table = [] {
        std::vector<uint8_t> t(256);
        for (int32_t i = 0; i < 256; ++i)
            t[i] = uint8_t(i < 128 ? i : 256 - i);
        return t;
    }();
    return table.data();
}

// A missing paint colour counts as transparent black, which has no hue: tint then has nothing to
// apply, and colorize builds a ramp of greys.
inline cRGBAPixel ColourOrClear(const cRGBAPixel* colour) {
    return colour ? *colour : cRGBAPixel{0, 0, 0, 0};
}

} // namespace

// Mode 7: the source's straight colour takes the paint colour's hue, keeping its own largest and smallest channel.
void TintKernel(const cMask16Block& mask, int32_t maskX, int32_t maskY, int32_t x, int32_t y, int32_t width,
                int32_t height, const cToolSpanContext& context, const uint8_t* table) {
    const cRGBAPixel k = ColourOrClear(context.mColour);
    // The hue is worked out again just when the paint colour changes, since a stroke calls the
    // kernel many times with the same one.
    if (!gTint.mValid || !(gTint.mColour == k)) {
        double h, s, l;
        gTint.mGrey = RGBToHSL(k.r / 255.0, k.g / 255.0, k.b / 255.0, &h, &s, &l) != 0;
        // The offset of 1000 keeps the value positive, so truncation acts as a floor and the
        // fractional part is not negative. A hue of 0.25 gives 1001.5, hence sector 1 and fraction
        // 32768 in 16-bit fixed point. The clamp keeps the sector a valid row of kPick.
        const double v = h * 6.0 + 1000.0;
        gTint.mSector = std::clamp(int32_t(v) - 1000, 0, 5);
        gTint.mFraction = int32_t((v - std::trunc(v)) * 65536.0 + 0.5);
        gTint.mColour = k;
        gTint.mValid = true;
    }
    // A grey has no hue: the kernel leaves the destination alone.
    if (gTint.mGrey)
        return;
    const int32_t sector = gTint.mSector, fraction = gTint.mFraction;
    WeightedKernel(mask, maskX, maskY, x, y, width, height, context, table, [&](cRGBAPixel s, int32_t w) {
        const int32_t a = s.a;
        if (a == 0)
            return cRGBAPixel{0, 0, 0, 0};
        const int32_t r = StraightChannel(s.r, a), g = StraightChannel(s.g, a), b = StraightChannel(s.b, a);
        const int32_t hi = std::max({r, g, b}), lo = std::min({r, g, b});
        // The middle channel lies between lo and hi by the hue's fraction, rising from lo in even
        // sectors and falling from hi in odd ones. With hi 200, lo 100 and fraction 16384 the
        // offset is 25, so n is 125 in sector 0 and 175 in sector 1.
        int32_t n = (fraction * (hi - lo)) >> 16;
        n = (sector & 1) ? hi - n : lo + n;
        // Each row lists, for red, green and blue in turn, which of hi, n and lo the channel
        // takes. Sector 1 reads {1, 0, 2}: red gets n, green gets hi and blue gets lo.
        static constexpr int8_t kPick[6][3] = {{0, 1, 2}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}, {1, 2, 0}, {0, 2, 1}};
        const int32_t values[3] = {hi, n, lo}; // R, G, B per sector pick from these
        const int32_t nr = values[kPick[sector][0]], ng = values[kPick[sector][1]], nb = values[kPick[sector][2]];
        const cRGBAPixel tinted =
            ClampedPixel(PremultiplyChannel(nb, a), PremultiplyChannel(ng, a), PremultiplyChannel(nr, a), a);
        return BlendClampedPixel(s, tinted, w);
    });
}

// Works in three stretches around two luminances, low and top. Between them the darkest colour is
// raised by the same amount in all channels; below low it is scaled down to black; from top
// upwards the brightest form is scaled up to white. Pure red gives low = top = 76: entry 76 is
// full red, entry 38 has red 127 and entry 255 is white.
void BuildColorizeTable(cRGBAPixel* table, cRGBAPixel colour) {
    const int32_t r = colour.r, g = colour.g, b = colour.b;
    const int32_t hi = std::max({r, g, b}), lo = std::min({r, g, b});
    // Shifts the colour up until its largest channel is 255, and down until its smallest is 0.
    // Adding the same amount to all channels keeps the differences between them, which carry the
    // hue.
    const int32_t bright[3] = {b - hi + 255, g - hi + 255, r - hi + 255};
    const int32_t dark[3] = {b - lo, g - lo, r - lo};
    // The luminance of the brightest form; f below is that of the darkest. They decide where those
    // two colours sit in the table.
    const int32_t d = int32_t(float(r - hi + 255) * 0.3f + float(g - hi + 255) * 0.59f + float(b - hi + 255) * 0.11f);
    const int32_t f = int32_t(float(r - lo) * 0.3f + float(g - lo) * 0.59f + float(b - lo) * 0.11f);
    const int32_t top = std::clamp(d, 0, 255), low = std::clamp(f, 0, 255);
    std::fill(table, table + 256, cRGBAPixel{0, 0, 0, 255});
    if (top >= low)
        for (int32_t i = low; i <= top; ++i)
            table[i] = ClampedPixel(dark[0] + i - low, dark[1] + i - low, dark[2] + i - low, 255);
    // The test also protects the division by low, which is 0 for greys. The steps are 16.16 fixed
    // point, and the start value 0x8000 adds one half so that the shift rounds.
    if (f > 0) {
        int32_t acc[3] = {0x8000, 0x8000, 0x8000};
        int32_t step[3];
        for (int32_t c = 0; c < 3; ++c)
            step[c] = dark[c] * 65536 / low;
        for (int32_t i = 0; i < low; ++i) {
            table[i] = ClampedPixel(acc[0] >> 16, acc[1] >> 16, acc[2] >> 16, 255);
            for (int32_t c = 0; c < 3; ++c)
                acc[c] += step[c];
        }
    }
    // With d at 255 there is no stretch left above top, and the division by 255 - top would be by
    // zero. The loop starts at top itself, so that entry is rewritten with the brightest form.
    if (d <= 254) {
        int32_t acc[3] = {0x8000, 0x8000, 0x8000};
        int32_t step[3];
        for (int32_t c = 0; c < 3; ++c)
            step[c] = (255 - bright[c]) * 65536 / (255 - top);
        for (int32_t i = top; i < 256; ++i) {
            table[i] =
                ClampedPixel(bright[0] + (acc[0] >> 16), bright[1] + (acc[1] >> 16), bright[2] + (acc[2] >> 16), 255);
            for (int32_t c = 0; c < 3; ++c)
                acc[c] += step[c];
        }
    }
}

// Mode 8: the source's luminance picks a colour of the paint colour's ramp.
void ColorizeKernel(const cMask16Block& mask, int32_t maskX, int32_t maskY, int32_t x, int32_t y, int32_t width,
                    int32_t height, const cToolSpanContext& context, const uint8_t* table) {
    const cRGBAPixel k = ColourOrClear(context.mColour);
    // The ramp costs 256 entries to build, so it is kept until another paint colour arrives.
    if (!gColorize.mValid || !(gColorize.mColour == k)) {
        BuildColorizeTable(gColorize.mTable, k);
        gColorize.mColour = k;
        gColorize.mValid = true;
    }
    const cRGBAPixel* ramp = gColorize.mTable;
    WeightedKernel(mask, maskX, maskY, x, y, width, height, context, table, [&](cRGBAPixel s, int32_t w) {
        const int32_t a = s.a;
        if (a == 0)
            return cRGBAPixel{0, 0, 0, 0};
        const float fa = float(a);
        // The second form folds the division by alpha into the factors: 76.5 is 0.3 * 255, and the
        // others follow suit. Red 64 at alpha 128 contributes 38.25, the same as 0.3 times the
        // straight value 127.5.
        const float luminance = a == 255
                                    ? float(s.r) * 0.3f + float(s.g) * 0.59f + float(s.b) * 0.11f
                                    : 76.5f / fa * float(s.r) + 150.45f / fa * float(s.g) + 28.05f / fa * float(s.b);
        // TruncByte also bounds the index, since a channel above its alpha could push the
        // luminance past 255.
        const cRGBAPixel e = ramp[TruncByte(luminance)];
        if (a == 255) {
            if (w == 255)
                return ClampedPixel(e.b, e.g, e.r, 255);
            return ClampedPixel(Blend255(s.b, e.b, w), Blend255(s.g, e.g, w), Blend255(s.r, e.r, w), 255);
        }
        // The ramp is opaque, so its colour is premultiplied by the source's alpha before mixing,
        // and the pixel keeps its transparency.
        const cRGBAPixel p = ClampedPixel(Div255(e.b * a), Div255(e.g * a), Div255(e.r * a), a);
        return w == 255 ? p : BlendClampedPixel(s, p, w);
    });
}

// Mode 9: a box blur whose size follows the weight, read from a copy of the source with a 5-pixel margin.
void BlurKernel(const cMask16Block& mask, int32_t maskX, int32_t maskY, int32_t x, int32_t y, int32_t width,
                int32_t height, const cToolSpanContext& context, const uint8_t* table) {
    cSpan span;
    if (!PrepareSpan(mask, maskX, maskY, x, y, width, height, context, span))
        return;
    // Five extra columns and rows lie before the span and six after it, so the span's first pixel
    // sits at (5, 5) in the copy.
    cRGBABlock blurred(span.mWidth + 11, span.mHeight + 11);
    if (!blurred.HasPixels())
        return;
    // Only canvas pixels are copied; the margin outside the canvas stays transparent.
    const int32_t left = std::max(span.mX - 5, 0), top = std::max(span.mY - 5, 0);
    const int32_t right = std::min(span.mX + span.mWidth + 6, context.mWidth);
    const int32_t bottom = std::min(span.mY + span.mHeight + 6, context.mHeight);
    // The target offset makes up for clipping at the canvas edge. For a span starting at column 2,
    // left is 0 and the offset is 3, so canvas column 2 still lands in column 5 of the copy.
    context.mSource->DeinterlaceRectTo(KeptField(context), left, top, &blurred, 0, left - (span.mX - 5),
                                       top - (span.mY - 5), right - left, bottom - top);
    ForEachRow(span, [&](const cSpanRow& row) {
        // Margin of 5 plus one half, which addresses the pixel's centre. The row comes from the
        // canvas position because rows can be skipped.
        const double cy = (row.mCanvasRow - span.mY) + 5.5;
        for (int32_t j = 0; j < span.mWidth; ++j) {
            const uint32_t c = row.mCoverage[j];
            if (c == 0) {
                if (!row.mStencil)
                    row.mDestination[j] = row.mSource[j];
                continue;
            }
            const int32_t m = StencilWeight(table, c, row.mStencil, j);
            if (row.mStencil && m == 0) {
                row.mDestination[j] = row.mSource[j];
                continue;
            }
            // Weight 32 gives a box 1 pixel wide and weight 255 one of about 7.97. That reaches
            // less than 4 pixels from the centre, so it stays inside the margin; a larger box
            // would need a larger margin.
            const double size = m / 32.0;
            row.mDestination[j] = SampleBoxAverage(&blurred, j + 5.5, cy, size, size);
        }
    });
}

// Mode 11: each colour channel moves toward its alpha's complement.
void NegativeKernel(const cMask16Block& mask, int32_t maskX, int32_t maskY, int32_t x, int32_t y, int32_t width,
                    int32_t height, const cToolSpanContext& context, const uint8_t* table) {
    cSpan span;
    if (!PrepareSpan(mask, maskX, maskY, x, y, width, height, context, span))
        return;
    ForEachRow(span, [&](const cSpanRow& row) {
        for (int32_t j = 0; j < span.mWidth; ++j) {
            const cRGBAPixel s = row.mSource[j];
            const uint32_t c = row.mCoverage[j];
            const int32_t t = c ? (table ? table[c >> 8] : int32_t(c >> 8)) : 0;
            // The stencil is applied here by a truncating division instead of StencilWeight: 200
            // with stencil byte 128 gives 100.
            const int32_t u = row.mStencil ? int32_t(double(t) * row.mStencil[j] / 255.0) : t;
            if (u == 0) {
                row.mDestination[j] = s;
                continue;
            }
            // For a premultiplied channel the complement is alpha minus the value, so no
            // straightening is needed. The partial case adds u / 255 of the way there, rounded:
            // alpha 200, value 50 and u 128 give 50 + 50 = 100, where full weight gives 150.
            auto invert = [&](int32_t v) {
                if (u == 255)
                    return s.a - v;
                const int32_t d = u * (s.a - 2 * v) + 128;
                return v + ((d + (d >> 8)) >> 8);
            };
            row.mDestination[j] = ClampedPixel(invert(s.b), invert(s.g), invert(s.r), s.a);
        }
    });
}

cRGBAPixel SharpenPixel(const cRGBABlock* image, int32_t column, int32_t row, int32_t strength) {
    if (!image || !image->HasPixels())
        return cRGBAPixel{0, 0, 0, 0};
    const bool inside = column >= 0 && row >= 0 && column < image->mWidth && row < image->mHeight;
    const cRGBAPixel v = inside ? image->At(column, row) : cRGBAPixel{0, 0, 0, 0};
    // Box size in pixels, from the strength: 51 gives 0.996 and returns the pixel unchanged, 52
    // gives 1.016 and starts to sharpen, 255 gives about 4.98.
    const double a = strength * 0.01953125;
    if (a <= 1.0)
        return v;
    const cRGBAPixel e = SampleBoxAverage(image, column + 0.5, row + 0.5, a, a);
    const double q = a * a;
    // Equals value + (value - average) * q / 4, so the push away from the average grows with the
    // box area. Strength 128 gives a box of 2.5 and q of 6.25; value 100 with average 90 becomes
    // 115.
    auto sharpen = [q](int32_t value, int32_t average) { return TruncByte((value * (q + 4.0) - average * q) * 0.25); };
    // Straight colours by plain integer division (the average may hold colour above its alpha); a transparent pixel
    // straightens to all zero.
    auto straight = [](int32_t c, int32_t alpha) { return alpha == 0 ? 0 : alpha == 255 ? c : c * 255 / alpha; };
    const int32_t ea = e.a, va = v.a;
    const int32_t na = sharpen(va, ea);
    const int32_t nr = sharpen(straight(v.r, va), straight(e.r, ea));
    const int32_t ng = sharpen(straight(v.g, va), straight(e.g, ea));
    const int32_t nb = sharpen(straight(v.b, va), straight(e.b, ea));
    // The colours are premultiplied by the sharpened alpha, not the old one, so they stay within
    // it, and a new alpha of 0 clears the pixel.
    return ClampedPixel(PremultiplyChannel(nb, na), PremultiplyChannel(ng, na), PremultiplyChannel(nr, na), na);
}

// Mode 12: unsharp mask of a size that follows the weight; the outermost canvas rows and columns stay as they are.
void SharpKernel(const cMask16Block& mask, int32_t maskX, int32_t maskY, int32_t x, int32_t y, int32_t width,
                 int32_t height, const cToolSpanContext& context, const uint8_t* table) {
    cSpan span;
    // The order matters: ShrinkFromBorder reads the span and its context, which PrepareSpan must
    // have filled first.
    if (!PrepareSpan(mask, maskX, maskY, x, y, width, height, context, span) || !ShrinkFromBorder(span))
        return;
    ForEachRow(span, [&](const cSpanRow& row) {
        for (int32_t j = 0; j < span.mWidth; ++j) {
            const uint32_t c = row.mCoverage[j];
            const int32_t w = c ? StencilWeight(table, c, row.mStencil, j) : 0;
            row.mDestination[j] = w ? SharpenPixel(context.mSource, span.mX + j, row.mCanvasRow, w) : row.mSource[j];
        }
    });
}

// Mode 13: channel noise from the shared random sequence, three draws per covered pixel.
void GrainKernel(const cMask16Block& mask, int32_t maskX, int32_t maskY, int32_t x, int32_t y, int32_t width,
                 int32_t height, const cToolSpanContext& context, const uint8_t* table) {
    cSpan span;
    if (!PrepareSpan(mask, maskX, maskY, x, y, width, height, context, span))
        return;
    ForEachRow(span, [&](const cSpanRow& row) {
        for (int32_t j = 0; j < span.mWidth; ++j) {
            const cRGBAPixel s = row.mSource[j];
            const uint32_t c = row.mCoverage[j];
            if (c == 0) {
                row.mDestination[j] = s;
                continue;
            }
            // The draws come before the tests of alpha and weight, so how far the shared sequence
            // advances depends on the coverage alone and not on the picture. Separate declarations
            // also fix their order, which function arguments would not.
            const int32_t r1 = DrawPaintRandom(), r2 = DrawPaintRandom(), r3 = DrawPaintRandom();
            if (s.a == 0)
                continue;
            const int32_t w = StencilWeight(table, c, row.mStencil, j);
            if (w == 0) {
                row.mDestination[j] = s;
                continue;
            }
            const int32_t a = s.a;
            const float toStraight = 255.0f / float(a), toPremultiplied = float(a) * (1.0f / 255.0f);
            auto noisy = [&](int32_t v, int32_t random) {
                // The low five bits give an offset from -15 to 16. It is added to the straight
                // colour and then scaled by alpha: value 20 at alpha 51 is 100 straight, and an
                // offset of 10 makes it 110, or about 22 premultiplied.
                const int32_t n = (random & 31) - 15;
                if (a == 255)
                    return float(std::clamp(v + n, 0, 255));
                return std::clamp(float(v) * toStraight + float(n), 0.0f, 255.0f) * toPremultiplied;
            };
            const float f = float(w) * (1.0f / 255.0f);
            auto mix = [&](int32_t v, float value) {
                return w == 255 ? int32_t(value) : int32_t((value - float(v)) * f + float(v));
            };
            row.mDestination[j] =
                ClampedPixel(mix(s.b, noisy(s.b, r3)), mix(s.g, noisy(s.g, r2)), mix(s.r, noisy(s.r, r1)), a);
        }
    });
}

// Mode 14: relief from the difference of the lower-right and upper-left neighbours.
void EmbossKernel(const cMask16Block& mask, int32_t maskX, int32_t maskY, int32_t x, int32_t y, int32_t width,
                  int32_t height, const cToolSpanContext& context, const uint8_t* table) {
    cSpan span;
    if (!PrepareSpan(mask, maskX, maskY, x, y, width, height, context, span) || !ShrinkFromBorder(span))
        return;
    const cRGBABlock& source = *context.mSource;
    ForEachRow(span, [&](const cSpanRow& row) {
        const int32_t cy = row.mCanvasRow;
        // Both pointers are shifted by one column, so index j gives the upper-left and the
        // lower-right neighbour of pixel j. The reads stay on the canvas because ShrinkFromBorder
        // removed the outermost rows and columns.
        const cRGBAPixel* above = source.Row(cy - 1) + span.mX - 1;
        const cRGBAPixel* below = source.Row(cy + 1) + span.mX + 1;
        for (int32_t j = 0; j < span.mWidth; ++j) {
            const cRGBAPixel s = row.mSource[j];
            const uint32_t c = row.mCoverage[j];
            const int32_t w = c ? StencilWeight(table, c, row.mStencil, j) : 0;
            if (w == 0) {
                row.mDestination[j] = s;
                continue;
            }
            // A flat area has no difference and stays as it is. With value 100, upper left 50 and
            // lower right 60, t is 40: full weight gives 140 and weight 128 gives 120. The clamp
            // to alpha keeps the pixel validly premultiplied.
            auto relief = [&](int32_t v, int32_t ul, int32_t dr) {
                const int32_t t = 4 * (dr - ul);
                int32_t n;
                if (w == 255) {
                    n = v + t;
                } else {
                    const int32_t m = w * t + 128;
                    n = v + ((m + (m >> 8)) >> 8);
                }
                return std::clamp(n, 0, int32_t(s.a));
            };
            const cRGBAPixel ul = above[j], dr = below[j];
            row.mDestination[j] =
                ClampedPixel(relief(s.b, ul.b, dr.b), relief(s.g, ul.g, dr.g), relief(s.r, ul.r, dr.r), s.a);
        }
    });
}

// Mode 17: channels above 127 fold back down (on the straight colour).
void SolarizeKernel(const cMask16Block& mask, int32_t maskX, int32_t maskY, int32_t x, int32_t y, int32_t width,
                    int32_t height, const cToolSpanContext& context, const uint8_t* table) {
    const uint8_t* fold = FoldTable();
    WeightedKernel(mask, maskX, maskY, x, y, width, height, context, table, [&](cRGBAPixel s, int32_t w) {
        const int32_t t = s.a;
        if (t == 0)
            return cRGBAPixel{0, 0, 0, 0};
        auto solar = [&](int32_t v) {
            // The fold applies to the straight value, which StraightChannel caps at 255 and so
            // keeps inside the table. Value 40 at alpha 51 is 200 straight, folds to 56 and
            // returns as 11.
            const int32_t folded = t == 255 ? fold[v] : Div255(fold[StraightChannel(v, t)] * t);
            return w == 255 ? folded : Blend255(v, folded, w);
        };
        return ClampedPixel(solar(s.b), solar(s.g), solar(s.r), t);
    });
}

// Mode 19: the channels move apart from their middle, never beyond 0 or the alpha.
void SaturateKernel(const cMask16Block& mask, int32_t maskX, int32_t maskY, int32_t x, int32_t y, int32_t width,
                    int32_t height, const cToolSpanContext& context, const uint8_t* table) {
    WeightedKernel(mask, maskX, maskY, x, y, width, height, context, table, [&](cRGBAPixel s, int32_t w) {
        // This exit also protects the division by v below. Once the channels differ, hi is at
        // least one above the rounded-down middle, so v is 1 or more.
        if (s.r == s.g && s.g == s.b)
            return s;
        if (s.a == 0)
            return cRGBAPixel{0, 0, 0, 0};
        const int32_t hi = std::max({s.r, s.g, s.b}), lo = std::min({s.r, s.g, s.b});
        const int32_t mid = (hi + lo) >> 1;
        const int32_t v = hi - mid;
        // The spread may grow by the distance to alpha, the distance to 0 or its own size,
        // whichever is least, so it at most doubles. With alpha 255, hi 150 and lo 100, mid is 125
        // and v is 25; full weight gives k = 2 and moves the ends to 175 and 75.
        const int32_t room = std::min({int32_t(s.a) - hi, lo, v});
        const double e = w == 255 ? double(room) : room * w * (1.0 / 255.0);
        const double k = (e + v) / v;
        auto spread = [&](int32_t value) { return mid + int32_t((value - mid) * k); };
        return ClampedPixel(spread(s.b), spread(s.g), spread(s.r), s.a);
    });
}

// Mode 20: the channels move toward their middle value.
void UnsaturateKernel(const cMask16Block& mask, int32_t maskX, int32_t maskY, int32_t x, int32_t y, int32_t width,
                      int32_t height, const cToolSpanContext& context, const uint8_t* table) {
    WeightedKernel(mask, maskX, maskY, x, y, width, height, context, table, [&](cRGBAPixel s, int32_t w) {
        const int32_t hi = std::max({s.r, s.g, s.b}), lo = std::min({s.r, s.g, s.b});
        if (s.a == 0 || hi == lo)
            return s;
        // The middle is halfway between the largest and smallest channel, not a luminance, so full
        // weight turns pure red and pure blue into the same grey.
        const int32_t mid = (hi + lo) >> 1;
        if (w == 255)
            return ClampedPixel(mid, mid, mid, s.a);
        // The cast truncates toward zero, so a channel stops short of the middle instead of
        // passing it. Value 200 with middle 125 and weight 128 moves by -37 to 163.
        auto pull = [&](int32_t value) { return value + int32_t((mid - value) * w * (1.0 / 255.0)); };
        return ClampedPixel(pull(s.b), pull(s.g), pull(s.r), s.a);
    });
}

void ApplyPixelMatrixRow(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, int32_t flag,
                         const float* matrix) {
    for (int32_t i = 0; i < count; ++i) {
        const cRGBAPixel s = source[i];
        // Inputs are ordered red, green, blue, alpha to match the matrix columns, unlike the
        // pixel's storage order. They are read in full before the destination is written, which
        // lets both rows be the same memory.
        float in[4];
        if (flag) {
            in[0] = s.r, in[1] = s.g, in[2] = s.b, in[3] = s.a;
        } else {
            in[0] = float(StraightChannel(s.r, s.a)), in[1] = float(StraightChannel(s.g, s.a)),
            in[2] = float(StraightChannel(s.b, s.a));
            in[3] = s.a;
        }
        float out[4];
        for (int32_t row = 0; row < 4; ++row) {
            // The fifth number is added on the 0 to 255 scale, so a constant of 10 raises the
            // channel by ten levels.
            const float* m = matrix + row * 5;
            out[row] = m[0] * in[0] + m[1] * in[1] + m[2] * in[2] + m[3] * in[3] + m[4];
        }
        const int32_t a = TruncByte(out[3]);
        int32_t r = TruncByte(out[0]), g = TruncByte(out[1]), b = TruncByte(out[2]);
        if (flag) {
            // A colour row can exceed the alpha row's result, so it is capped at the new alpha to
            // keep the pixel premultiplied.
            r = std::min(r, a), g = std::min(g, a), b = std::min(b, a);
        } else if (a == 0) {
            r = g = b = 0;
        } else {
            r = Div255(r * a), g = Div255(g * a), b = Div255(b * a);
        }
        destination[i] = ClampedPixel(b, g, r, a);
    }
}

// Copies the numbers, so the caller's array need not outlive the call; it must hold 20 values. The
// next CustomMatrixKernel call uses them.
void SetCustomMatrix(const float* numbers, uint8_t flag) {
    std::copy(numbers, numbers + 20, gCustom.mNumbers);
    gCustom.mFlag = flag;
}

// The caller provides room for 20 numbers, and both pointers must be valid.
void GetCustomMatrix(float* numbers, uint8_t* flag) {
    std::copy(gCustom.mNumbers, gCustom.mNumbers + 20, numbers);
    *flag = gCustom.mFlag;
}

// The flag is compared as a byte, so 1 and 2 count as different although both select premultiplied
// work. A matrix holding NaN does not match even itself.
bool IsCustomMatrix(const float* numbers, uint8_t flag) {
    return flag == gCustom.mFlag && std::equal(numbers, numbers + 20, gCustom.mNumbers);
}

// Mode 40: the stored colour matrix, mixed in by the weight.
void CustomMatrixKernel(const cMask16Block& mask, int32_t maskX, int32_t maskY, int32_t x, int32_t y, int32_t width,
                        int32_t height, const cToolSpanContext& context, const uint8_t* table) {
    cSpan span;
    if (!PrepareSpan(mask, maskX, maskY, x, y, width, height, context, span))
        return;
    // One scratch row serves all rows of the span. The matrix runs over the full width, and the
    // weight then decides per pixel how much of the result is used.
    std::vector<cRGBAPixel> filtered(size_t(span.mWidth));
    ForEachRow(span, [&](const cSpanRow& row) {
        ApplyPixelMatrixRow(row.mSource, filtered.data(), span.mWidth, gCustom.mFlag, gCustom.mNumbers);
        for (int32_t j = 0; j < span.mWidth; ++j) {
            const cRGBAPixel s = row.mSource[j];
            const uint32_t c = row.mCoverage[j];
            const int32_t w = c ? StencilWeight(table, c, row.mStencil, j) : 0;
            row.mDestination[j] = w == 0 ? s : w == 255 ? filtered[j] : BlendClampedPixel(s, filtered[j], w);
        }
    });
}

// Treats the coverage as a height map: its slope toward the left and upper neighbours shifts the
// point where the source is sampled. Flat coverage, even at full strength, therefore leaves the
// picture unchanged.
void WarpSpan(const cMask16Block& mask, int32_t maskX, int32_t maskY, int32_t x, int32_t y, int32_t width,
              int32_t height, const cToolSpanContext& context, const uint8_t*, int32_t direction) {
    cSpan span;
    // A mask one column wide has no horizontal slope, so nothing is drawn.
    if (mask.mWidth < 2 || !PrepareSpan(mask, maskX, maskY, x, y, width, height, context, span))
        return;
    // Scales a coverage difference to pixels: a step of 128 between neighbours moves the sample by
    // about one pixel, and the full range of 65535 by 512. The sign sets whether the sample moves
    // up or down the slope.
    const double step = direction < 0 ? -512.0 / 65535.0 : 512.0 / 65535.0;
    const int32_t field = KeptField(context);
    const cRGBABlock* source = context.mSource;
    ForEachRow(span, [&](const cSpanRow& row) {
        const int32_t my = row.mMaskRow;
        // The row above may lie outside the span yet still inside the mask. The mask's first row
        // is compared with itself, which gives no vertical slope.
        const uint16_t* above = my > 0 ? mask.Row(my - 1) + span.mMaskX : row.mCoverage;
        const double py = row.mCanvasRow + 0.5;
        for (int32_t j = 0; j < span.mWidth; ++j) {
            // Signed, unlike in the other kernels, because falling coverage must give a negative
            // difference.
            const int32_t c = row.mCoverage[j];
            // Index j - 1 may be -1 here, which is a valid mask column when the span starts
            // further right in the mask. Just the mask's own first column has no left neighbour.
            const double dx = span.mMaskX + j > 0 ? (c - row.mCoverage[j - 1]) * step : 0.0;
            const double dy = (c - above[j]) * step;
            const cRGBAPixel s = row.mSource[j];
            if (dx == 0.0 && dy == 0.0) {
                row.mDestination[j] = s;
                continue;
            }
            // Sampled around the pixel's centre, moved by the slope.
            const double sx = span.mX + j + 0.5 + dx, sy = py + dy;
            const cRGBAPixel sample =
                field ? SampleBilinearField(source, sx, sy, field) : SampleBilinear(source, sx, sy);
            // The stencil byte alone is the mixing weight, as the coverage has already been used
            // up as slope.
            row.mDestination[j] = row.mStencil ? BlendClampedPixel(s, sample, row.mStencil[j]) : sample;
        }
    });
}

void WarpInKernel(const cMask16Block& mask, int32_t maskX, int32_t maskY, int32_t x, int32_t y, int32_t width,
                  int32_t height, const cToolSpanContext& context, const uint8_t* table) {
    WarpSpan(mask, maskX, maskY, x, y, width, height, context, table, -1);
}

void WarpOutKernel(const cMask16Block& mask, int32_t maskX, int32_t maskY, int32_t x, int32_t y, int32_t width,
                   int32_t height, const cToolSpanContext& context, const uint8_t* table) {
    WarpSpan(mask, maskX, maskY, x, y, width, height, context, table, 1);
}
