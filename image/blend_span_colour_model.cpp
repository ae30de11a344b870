/*
 * Blends spans in four modes that hand whole pixels to a colour operator. Each mode has a
 * full-strength kernel and one taking an opacity, which first brings the opacity into range; three
 * of the modes pass 255 and above on to their full kernel. All share one loop that carries nothing
 * from pixel to pixel.
 */
#include <algorithm>

#include "image/blend_span.h"
#include "image/color_operators.h"

// The colour-model modes: each pixel pair with both alphas non-zero goes through the mode's one-pixel operator.

namespace {

template <class tOp> void ForEachCovered(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, tOp op) {
    for (int32_t i = 0; i < count; ++i) {
        // A skipped destination keeps all four bytes, even colour bytes under alpha 0. The
        // operator takes the destination first, the reverse of the span's argument order.
        if (source[i].a != 0 && destination[i].a != 0)
            destination[i] = op(destination[i], source[i]);
    }
}

// The operators' opacity forms weight by (o * S.A) >> 8, so an opacity of 256 gives the full weight S.A.
const int32_t kFullOpacity = 256;

} // namespace

void BlendSpanColorizeFull(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count) {
    ForEachCovered(source, destination, count, ColorizePixel);
}

void BlendSpanColorize(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, int32_t opacity) {
    // 255 must branch off here: as a weight it would fall short, S.A = 255 giving (255 * 255) >> 8
    // = 254.
    if (opacity >= 255) {
        BlendSpanColorizeFull(source, destination, count);
        return;
    }
    // Only the lower bound is left to enforce, so -5 becomes 0.
    opacity = std::max(opacity, 0);
    ForEachCovered(source, destination, count,
                   [opacity](cRGBAPixel d, cRGBAPixel s) { return ColorizePixelWithOpacity(d, s, opacity); });
}

void BlendSpanHueFull(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count) {
    ForEachCovered(source, destination, count,
                   [](cRGBAPixel d, cRGBAPixel s) { return HuePixelWithOpacity(d, s, kFullOpacity); });
}

void BlendSpanHue(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, int32_t opacity) {
    if (opacity >= 255) {
        BlendSpanHueFull(source, destination, count);
        return;
    }
    opacity = std::max(opacity, 0);
    ForEachCovered(source, destination, count,
                   [opacity](cRGBAPixel d, cRGBAPixel s) { return HuePixelWithOpacity(d, s, opacity); });
}

void BlendSpanValueFull(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count) {
    ForEachCovered(source, destination, count, ValuePixel);
}

// Value scales by the opacity at every value: 255 is slightly weaker than full strength.
void BlendSpanValue(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, int32_t opacity) {
    // With no early return both ends need the clamp: 300 becomes 256, while 255 stays and weighs
    // S.A = 200 as (255 * 200) >> 8 = 199.
    opacity = std::clamp(opacity, 0, kFullOpacity);
    ForEachCovered(source, destination, count,
                   [opacity](cRGBAPixel d, cRGBAPixel s) { return ValuePixelWithOpacity(d, s, opacity); });
}

void BlendSpanSaturationFull(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count) {
    ForEachCovered(source, destination, count, SaturationPixel);
}

void BlendSpanSaturation(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, int32_t opacity) {
    // 254 is the highest opacity that reaches the weighted operator below.
    if (opacity >= 255) {
        BlendSpanSaturationFull(source, destination, count);
        return;
    }
    opacity = std::max(opacity, 0);
    ForEachCovered(source, destination, count,
                   [opacity](cRGBAPixel d, cRGBAPixel s) { return SaturationPixelWithOpacity(d, s, opacity); });
}
