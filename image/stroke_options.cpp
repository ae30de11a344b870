/*
 * Corrects a painted rectangle of the destination against the source image, and stamps a soft mask
 * straight into the destination. The correction clips the rectangle once, then runs up to three
 * passes in a fixed order: alpha, field rows, colour channels. Stamping takes two steps:
 * StampMaskAt cuts a fractional position to the canvas, then StampAt samples the mask between four
 * neighbours and blends in the paint colour. Both paths take the canvas size and the images from
 * the shared context.
 */
#include "image/stroke_options.h"

#include <algorithm>
#include <cmath>

#include "image/internal/blend_arithmetic.h"
#include "image/internal/tool_span_rows.h"
#include "image/mask_block.h"
#include "image/tool_span.h"

namespace {

using nToolSpanRows::CoversCanvas;

// Keeps the source's alpha: the painted colour is rescaled to it, or topped up from the source where it was lower.
void KeepSourceAlpha(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count) {
    for (int32_t j = 0; j < count; ++j) {
        const cRGBAPixel& s = source[j];
        cRGBAPixel& d = destination[j];
        if (s.a == 0) {
            d = {};
        } else if (s.a == d.a) {
        } else if (d.a == 0) {
            d = s;
        } else if (s.a < d.a) {
            // One fixed-point factor (256 is 1.0) shrinks all channels alike, so the colour stays
            // premultiplied. Source alpha 100 under paint alpha 200 gives g = 128, and a blue of
            // 200 becomes 100.
            int32_t g = int32_t(float(s.a) / float(d.a) * 256.0f);
            d.b = uint8_t((d.b * g) >> 8);
            d.g = uint8_t((d.g * g) >> 8);
            d.r = uint8_t((d.r * g) >> 8);
            d.a = s.a;
        } else {
            // The source fills only the share of alpha that the paint lacks. Source alpha 200
            // against paint alpha 100 gives g = 128, so a blue of 10 gains half of the source's
            // 100 and becomes 60.
            int32_t g = int32_t(float(s.a - d.a) / float(s.a) * 256.0f);
            d.b = uint8_t(d.b + ((s.b * g) >> 8));
            d.g = uint8_t(d.g + ((s.g * g) >> 8));
            d.r = uint8_t(d.r + ((s.r * g) >> 8));
            d.a = s.a;
        }
    }
}

} // namespace

void RestoreChannelFromSource(const cToolSpanContext& context, int32_t x, int32_t y, int32_t width, int32_t height,
                              int32_t channel) {
    if (!CoversCanvas(context.mSource, context) || !CoversCanvas(context.mDestination, context) || channel < 0 ||
        channel > 2)
        return;
    for (int32_t i = 0; i < height; ++i) {
        const uint8_t* s = nBlendArithmetic::Bytes(context.mSource->Row(y + i) + x);
        uint8_t* d = nBlendArithmetic::Bytes(context.mDestination->Row(y + i) + x);
        for (int32_t j = 0; j < width; ++j, s += 4, d += 4) {
            d[3] = std::max(d[3], s[3]);
            // The alpha is raised first because the channel is scaled to it: 50 at source alpha
            // 200 under destination alpha 250 gives 62.5, cut to 62. In a premultiplied source a
            // nonzero channel has a nonzero alpha, so the zero test also avoids dividing by 0.
            d[channel] = s[channel] == 0 ? 0 : uint8_t(float(s[channel]) * float(d[3]) / float(s[3]));
        }
    }
}

void ApplyStrokeOptions(const cToolSpanContext& context, int32_t x, int32_t y, int32_t width, int32_t height,
                        uint32_t options) {
    if (!CoversCanvas(context.mSource, context) || !CoversCanvas(context.mDestination, context))
        return;
    // The sum is widened to 64 bits so that a huge width cannot overflow.
    if (int64_t(x) + width > context.mWidth)
        width = context.mWidth - x;
    if (int64_t(y) + height > context.mHeight)
        height = context.mHeight - y;
    // The left overhang must come off before x is moved to 0 below: x = -2 with width 3 leaves one
    // column.
    int32_t runWidth = x < 0 ? width + x : width;
    if (runWidth <= 0)
        return;
    int32_t end = y + height;
    int32_t rows = y < 0 ? end : height;
    if (rows <= 0)
        return;
    x = std::max(x, 0);
    y = std::max(y, 0);
    const cRGBABlock& source = *context.mSource;
    cRGBABlock& destination = *context.mDestination;

    if (options & kStrokeKeepSourceAlpha)
        for (int32_t i = 0; i < rows; ++i)
            KeepSourceAlpha(source.Row(y + i) + x, destination.Row(y + i) + x, runWidth);

    // The rows of the field that is not painted get their source pixels back.
    int32_t restoredParity = (options & kStrokeOddRowsOnly) ? 0 : (options & kStrokeEvenRowsOnly) ? 1 : -1;
    // Parity is that of the canvas row, not of the row within the rectangle, so overlapping
    // rectangles agree on the field.
    if (restoredParity >= 0)
        for (int32_t i = 0; i < rows; ++i)
            if (((y + i) & 1) == restoredParity)
                CopyPixels32(destination.Row(y + i) + x, source.Row(y + i) + x, runWidth);

    uint32_t channels = options & (kStrokeRedSelected | kStrokeGreenSelected | kStrokeBlueSelected);
    // Rows just copied from the source pass through this unchanged, since with equal alphas the
    // rescaling gives the same value back.
    if (channels != 0) {
        if (!(channels & kStrokeGreenSelected))
            RestoreChannelFromSource(context, x, y, runWidth, rows, 1);
        if (!(channels & kStrokeRedSelected))
            RestoreChannelFromSource(context, x, y, runWidth, rows, 2);
        if (!(channels & kStrokeBlueSelected))
            RestoreChannelFromSource(context, x, y, runWidth, rows, 0);
    }
}

void StampMaskAt(const cMask16Block& mask, int32_t maskX, int32_t maskY, double x, double y, int32_t width,
                 int32_t height, const cToolSpanContext& context, double opacity) {
    // The negated comparisons also reject a NaN position.
    if (!(x <= context.mWidth) || !(y <= context.mHeight))
        return;
    double fx = std::floor(x);
    double fy = std::floor(y);
    // Positions far left of or above the canvas leave nothing to stamp.
    if (fx < -double(INT32_MAX) / 2 || fy < -double(INT32_MAX) / 2)
        return;
    // The right and bottom cuts use the position before it is moved to 0; the left and top cuts
    // then shorten what remains.
    if (fx + width > context.mWidth)
        width = int32_t(context.mWidth - fx);
    if (fy + height > context.mHeight)
        height = int32_t(context.mHeight - fy);
    // At x = -3.5 the floor is -4, so four columns are dropped from the width and the mask origin
    // moves right by four.
    if (x < 0) {
        width += int32_t(fx);
        maskX -= int32_t(fx);
        x = 0;
    }
    if (y < 0) {
        height += int32_t(fy);
        maskY -= int32_t(fy);
        y = 0;
    }
    if (width > 0 && height > 0)
        mask.StampAt(maskX, maskY, x, y, width, height, context, opacity);
}

void cMask16Block::StampAt(int32_t maskX, int32_t maskY, double x, double y, int32_t width, int32_t height,
                           const cToolSpanContext& context, double opacity) const {
    cRGBABlock* destination = context.mDestination;
    if (!HasSamples() || !CoversCanvas(destination, context) || maskX < 0 || maskY < 0)
        return;
    // The weights run from 1 to 256 and belong to the right and lower samples. A whole position
    // gives 256, which takes that neighbour alone; a fraction of 0.5 gives 128, an even mix.
    int32_t u = 256 - int32_t((x - std::floor(x)) * 256);
    int32_t v = 256 - int32_t((y - std::floor(y)) * 256);
    // Each sample reads its right and lower neighbours, so the last column and row of the mask start nothing.
    if (int64_t(maskX) + width + 1 >= mWidth)
        width = mWidth - maskX - 1;
    if (int64_t(maskY) + height + 1 >= mHeight)
        height = mHeight - maskY - 1;
    // Truncation equals the floor used for the weights only because x and y are not negative here.
    int32_t left = int32_t(x);
    int32_t top = int32_t(y);
    // The destination rectangle stays on the canvas: StampMaskAt clips, direct callers must as well.
    width = std::min(width, context.mWidth - left);
    height = std::min(height, context.mHeight - top);
    if (width <= 0 || height <= 0)
        return;
    // Scales a 16-bit sample to a weight out of 255: at full opacity 32768 gives 128, and 65535
    // lands at about 256, which the solid case below takes.
    float f = float(opacity * 256.0 / 65535.0);
    cRGBAPixel colour = context.mColour ? *context.mColour : cRGBAPixel{};
    for (int32_t i = 0; i < height; ++i) {
        // Mask rows are counted by i, so a skipped canvas row still uses up its mask row and the
        // dab keeps its shape.
        if (context.IsRowSkipped(top + i))
            continue;
        const uint16_t* upper = Row(maskY + i) + maskX;
        const uint16_t* lower = Row(maskY + i + 1) + maskX;
        cRGBAPixel* d = destination->Row(top + i) + left;
        for (int32_t j = 0; j < width; ++j) {
            int32_t a = upper[j], b = upper[j + 1], c = lower[j], e = lower[j + 1];
            int32_t n = a + ((u * (b - a)) >> 8);
            int32_t m = c + ((u * (e - c)) >> 8);
            int32_t value = n + ((v * (m - n)) >> 8);
            if (value == 0)
                continue;
            int32_t s = int32_t(float(value) * f);
            // Faint samples are cut to nothing: 255 at full opacity gives s = 0.
            if (s <= 0)
                continue;
            if (s >= 255) {
                d[j] = colour;
                continue;
            }
            cRGBAPixel& p = d[j];
            p.b = uint8_t(nBlendArithmetic::Blend255(p.b, colour.b, s));
            p.g = uint8_t(nBlendArithmetic::Blend255(p.g, colour.g, s));
            p.r = uint8_t(nBlendArithmetic::Blend255(p.r, colour.r, s));
            // The alpha gains the share s of what it lacks to 255, so s = 128 on a clear pixel
            // gives 128.
            p.a = uint8_t(p.a + nBlendArithmetic::Mul255(s, 255 - p.a));
        }
    }
}
