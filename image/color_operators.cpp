/*
 * Recolours one destination pixel from one source pixel in HSV or HSL terms. Each operator divides
 * the alpha out of both pixels, takes some components from the source and the rest from the
 * destination, and converts back to RGB. Target then premultiplies that colour by the
 * destination's alpha, and BlendPixelToward moves the destination toward it by a weight from the
 * source alpha, with or without an opacity. Because the target carries the destination's alpha,
 * the operators leave alpha unchanged.
 */
#include "image/color_operators.h"

#include <algorithm>
#include <cmath>

#include "image/internal/blend_arithmetic.h"

namespace {

using nBlendArithmetic::Mul255;

struct cStraight {
    double r, g, b;
};

// Colour of a pixel with the alpha divided out (truncating, as everywhere in the pixel code).
cStraight StraightColor(cRGBAPixel p) {
    // Opaque pixels are already straight, and alpha 0 has no colour to recover, so it counts as
    // black instead of dividing by zero.
    if (p.a == 255)
        return {double(p.r), double(p.g), double(p.b)};
    if (p.a == 0)
        return {0.0, 0.0, 0.0};
    // A channel above its alpha (a pixel that is not premultiplied) straightens to 255, as the pixel conversions
    // do; the colour models below divide by sums that only stay non-zero inside 0..255.
    auto straight = [a = int32_t(p.a)](int32_t c) { return double(std::min(c * 255 / a, 255)); };
    return {straight(p.r), straight(p.g), straight(p.b)};
}

struct cHsv {
    double hue;        // degrees
    double saturation; // fraction 0..1
    double max;        // 0..255
};

cHsv AnalyseHsv(const cStraight& c) {
    const double mx = std::max({c.r, c.g, c.b});
    const double mn = std::min({c.r, c.g, c.b});
    cHsv hsv{0.0, 0.0, mx};
    // Black has no saturation to compute, and the division below needs a non-zero maximum.
    if (mx == 0.0)
        return hsv;
    hsv.saturation = (mx - mn) / mx;
    // Greys skip this and keep hue 0, which reads as red if a caller combines it with another
    // pixel's saturation.
    if (hsv.saturation != 0.0) {
        const double d = mx - mn;
        if (c.r == mx)
            hsv.hue = (c.g - c.b) * 60.0 / d;
        else if (c.g == mx)
            hsv.hue = (c.b - c.r) * 60.0 / d + 120.0;
        else
            hsv.hue = (c.r - c.g) * 60.0 / d + 240.0;
        // Only the red branch goes negative, when blue exceeds green. (255, 0, 1) gives about
        // -0.24, so 359.76, which callers then round to 360.
        if (hsv.hue < 0.0)
            hsv.hue += 360.0;
        if (hsv.hue > 360.0)
            hsv.hue -= 360.0;
    }
    return hsv;
}

int32_t RoundHalfUp(double x) {
    return int32_t(x + 0.5);
}

struct cHsl {
    double hue; // 0..255 circle
    double saturation;
    double lightness;
};

cHsl AnalyseHsl(const cStraight& c) {
    const double mx = std::max({c.r, c.g, c.b});
    const double mn = std::min({c.r, c.g, c.b});
    cHsl hsl{0.0, 0.0, (mx + mn) * 0.5};
    if (mx == mn)
        return hsl;
    const double d = mx - mn;
    // Neither divisor can be zero: unequal channels within 0..255 add up to at least 1 and at most
    // 509. (255, 254, 254) gives 1 * 255 / 2 = 127.5.
    hsl.saturation = hsl.lightness >= 128.0 ? d * 255.0 / (511.0 - mn - mx) : d * 255.0 / (mx + mn);
    double h;
    if (c.r == mx)
        h = (c.g - c.b) / d;
    else if (c.g == mx)
        h = (c.b - c.r) / d + 2.0;
    else
        h = (c.r - c.g) / d + 4.0;
    // Six sectors of 42.5 make the 255-unit circle that HslChannel expects.
    h *= 42.5;
    if (h < 0.0 || std::isnan(h))
        h += 255.0;
    else if (h > 255.0)
        h -= 255.0;
    hsl.hue = h;
    return hsl;
}

uint8_t ToByte(int32_t v) {
    return uint8_t(std::clamp(v, 0, 255));
}

// The result colour with the destination's alpha, premultiplied.
cRGBAPixel Target(int32_t r, int32_t g, int32_t b, cRGBAPixel d) {
    cRGBAPixel res = d;
    const int32_t a = d.a;
    // A transparent destination gets zero colour, whatever the colour model produced.
    if (a == 0) {
        r = g = b = 0;
    } else if (a != 255) {
        r = Mul255(r, a);
        g = Mul255(g, a);
        b = Mul255(b, a);
    }
    res.r = ToByte(r);
    res.g = ToByte(g);
    res.b = ToByte(b);
    res.a = d.a;
    return res;
}

// Moves D toward the result colour by k.
cRGBAPixel Finish(int32_t r, int32_t g, int32_t b, cRGBAPixel d, int32_t k) {
    return BlendPixelToward(Target(r, g, b, d), d, k);
}

int32_t WeightWithOpacity(cRGBAPixel s, int32_t opacity) {
    // Dividing by 256 instead of 255 means full strength is not reached: opacity 254 with alpha
    // 255 gives 253.
    return (opacity * s.a) >> 8;
}

// Hue and saturation come from the source, lightness from the destination.
cRGBAPixel Colorize(cRGBAPixel d, cRGBAPixel s, int32_t k) {
    const cHsl src = AnalyseHsl(StraightColor(s));
    const double l = AnalyseHsl(StraightColor(d)).lightness;
    int32_t r, g, b;
    if (src.saturation != 0.0) {
        const double sat = src.saturation;
        // m2 and m1 are the upper and lower channel bounds as fractions. Pure red on grey 100 has
        // saturation 255, so m2 = 510 * 100 / 65025 = 0.784 and m1 = 0, which yields (200, 0, 0).
        const double m2 =
            l >= 128.0 ? (sat + l - sat * l * (1.0 / 255.0)) * (1.0 / 255.0) : (sat + 255.0) * l * (1.0 / 65025.0);
        const double m1 = l * (2.0 / 255.0) - m2;
        // Red and blue sit a third of the circle, 85 units, to either side of green. The shifted
        // hue may leave 0..255; HslChannel wraps it once.
        r = HslChannel(m1, m2, src.hue + 85.0);
        g = HslChannel(m1, m2, src.hue);
        b = HslChannel(m1, m2, src.hue - 85.0);
    } else {
        r = g = b = RoundHalfUp(l);
    }
    return Finish(r, g, b, d, k);
}

cRGBAPixel Saturation(cRGBAPixel d, cRGBAPixel s, int32_t k) {
    const cHsv dst = AnalyseHsv(StraightColor(d));
    // A grey destination has no real hue, and giving it the source's saturation would tint it red,
    // so it is returned as it came.
    if (RoundHalfUp(dst.saturation * 255.0) == 0)
        return d;
    const cHsv src = AnalyseHsv(StraightColor(s));
    int32_t r, g, b;
    HsvToRgb(RoundHalfUp(dst.hue), RoundHalfUp(src.saturation * 255.0), RoundHalfUp(dst.max), &r, &g, &b);
    return Finish(r, g, b, d, k);
}

// Keeps the destination's hue and saturation and takes only the maximum channel from the source,
// so a black source darkens to black.
cRGBAPixel Value(cRGBAPixel d, cRGBAPixel s, int32_t k) {
    const cHsv dst = AnalyseHsv(StraightColor(d));
    const cHsv src = AnalyseHsv(StraightColor(s));
    int32_t r, g, b;
    HsvToRgb(RoundHalfUp(dst.hue), RoundHalfUp(dst.saturation * 255.0), RoundHalfUp(src.max), &r, &g, &b);
    return Finish(r, g, b, d, k);
}

} // namespace

cRGBAPixel BlendPixelToward(cRGBAPixel r, cRGBAPixel d, int32_t k) {
    auto blend = [k](int32_t dc, int32_t rc) {
        // Rounded division by 255 without dividing; the right shifts must round down for negative
        // differences too. From 255 to 0 with k = 99, t is -25117 and the step is -99, giving 156.
        // k = 0 returns d exactly and k = 255 returns r exactly.
        const int32_t t = (rc - dc) * k + 128;
        return uint8_t((dc + ((t + (t >> 8)) >> 8)) & 0xFF);
    };
    cRGBAPixel out = d;
    out.b = blend(d.b, r.b);
    out.g = blend(d.g, r.g);
    out.r = blend(d.r, r.r);
    out.a = blend(d.a, r.a);
    return out;
}

void HsvToRgb(int32_t hue, int32_t saturation, int32_t value, int32_t* outR, int32_t* outG, int32_t* outB) {
    if (saturation == 0) {
        *outR = *outG = *outB = value;
        return;
    }
    // 360 must fold to 0. Left as sector 6 it would reach the default case with f = 0, where q
    // equals v, and red would come out as magenta.
    const double h = hue == 360 ? 0.0 : double(hue);
    const double e = h * (1.0 / 60.0);
    const double i = std::floor(e);
    const double f = e - i;
    const double v = value * (1.0 / 255.0);
    const double s = saturation * (1.0 / 255.0);
    const double p = (1.0 - s) * v;
    const double q = (1.0 - f * s) * v;
    const double t = (1.0 - (1.0 - f) * s) * v;
    double r, g, b;
    // One case per 60 degrees: p is the lowest channel, t the rising one and q the falling one.
    // Hue 30 at full saturation and value has t = 0.5, so green is 127.5, rounded to 128.
    switch (int32_t(i)) {
    case 0:
        r = v, g = t, b = p;
        break;
    case 1:
        r = q, g = v, b = p;
        break;
    case 2:
        r = p, g = v, b = t;
        break;
    case 3:
        r = p, g = q, b = v;
        break;
    case 4:
        r = t, g = p, b = v;
        break;
    // Sector 5, from magenta back to red.
    default:
        r = v, g = p, b = q;
        break;
    }
    *outR = RoundHalfUp(r * 255.0);
    *outG = RoundHalfUp(g * 255.0);
    *outB = RoundHalfUp(b * 255.0);
}

int32_t HslChannel(double m1, double m2, double hue) {
    // One wrap is enough for hues up to a full turn outside the circle.
    if (hue > 255.0)
        hue -= 255.0;
    else if (hue < 0.0 || std::isnan(hue))
        hue += 255.0;
    double value;
    // Rises from m1 to m2, stays there until 127.5, falls back by 170 and rests at m1 for the
    // remaining third.
    if (hue < 42.5)
        value = m1 + (m2 - m1) * hue * (1.0 / 42.5);
    else if (hue < 127.5)
        value = m2;
    else if (hue < 170.0)
        value = m1 + (m2 - m1) * (170.0 - hue) * (1.0 / 42.5);
    else
        value = m1;
    return RoundHalfUp(value * 255.0);
}

cRGBAPixel ColorizePixel(cRGBAPixel d, cRGBAPixel s) {
    return Colorize(d, s, s.a);
}

cRGBAPixel ColorizePixelWithOpacity(cRGBAPixel d, cRGBAPixel s, int32_t opacity) {
    return Colorize(d, s, WeightWithOpacity(s, opacity));
}

cHsvBytes HsvBytesOf(cRGBAPixel p) {
    const cHsv hsv = AnalyseHsv(StraightColor(p));
    return {RoundHalfUp(hsv.hue), RoundHalfUp(hsv.saturation * 255.0), RoundHalfUp(hsv.max)};
}

// Of d itself only the alpha matters here; its colour arrives through `destination`, so a caller
// may reuse that part for equal pixels.
cRGBAPixel HueTarget(cRGBAPixel d, const cHsvBytes& destination, int32_t sourceHue) {
    int32_t r, g, b;
    HsvToRgb(sourceHue, destination.saturation, destination.value, &r, &g, &b);
    return Target(r, g, b, d);
}

cRGBAPixel HuePixelWithOpacity(cRGBAPixel d, cRGBAPixel s, int32_t opacity) {
    // A grey source has hue 0 and therefore pulls coloured destinations toward red, while a grey
    // destination stays grey because its saturation is 0.
    return BlendPixelToward(HueTarget(d, HsvBytesOf(d), HsvBytesOf(s).hue), d, WeightWithOpacity(s, opacity));
}

cRGBAPixel SaturationPixel(cRGBAPixel d, cRGBAPixel s) {
    return Saturation(d, s, s.a);
}

cRGBAPixel SaturationPixelWithOpacity(cRGBAPixel d, cRGBAPixel s, int32_t opacity) {
    return Saturation(d, s, WeightWithOpacity(s, opacity));
}

cRGBAPixel ValuePixel(cRGBAPixel d, cRGBAPixel s) {
    return Value(d, s, s.a);
}

cRGBAPixel ValuePixelWithOpacity(cRGBAPixel d, cRGBAPixel s, int32_t opacity) {
    return Value(d, s, WeightWithOpacity(s, opacity));
}
