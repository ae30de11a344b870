/*
 * Converts colours between red-green-blue and two hue-based models with plain arithmetic and no
 * shared state. The lightness path evaluates one ramp three times, a third of a turn apart, while
 * the value path picks one of six hue sectors. The two reverse conversions report greys with
 * opposite results: RGBToHSL returns 1, RGBToHSV returns false.
 */
#include "foundation/color_space.h"

#include <algorithm>
#include <cmath>

// The ramp climbs from m1 to m2 over 0 to 60 degrees, holds until 180, falls back by 240 and then
// stays at m1.
double HueChannel(double m1, double m2, double hue) {
    if (hue > 360.0)
        hue -= 360.0;
    if (hue < 0.0)
        hue += 360.0;
    if (hue < 60.0)
        return m1 + (m2 - m1) * hue / 60.0;
    if (hue < 180.0)
        return m2;
    if (hue < 240.0)
        return m1 + (m2 - m1) * (240.0 - hue) / 60.0;
    return m1;
}

void HSLToRGB(double h, double s, double l, double* r, double* g, double* b) {
    if (s == 0.0) {
        *r = *g = *b = l;
        return;
    }
    // m2 is the largest channel and m1 the smallest, with l midway: s = 0.5 and l = 0.75 give
    // 0.875 and 0.625.
    const double m2 = l <= 0.5 ? l * (1.0 + s) : l + s - l * s;
    const double m1 = 2.0 * l - m2;
    *r = HueChannel(m1, m2, 360.0 * h + 120.0);
    *g = HueChannel(m1, m2, 360.0 * h);
    *b = HueChannel(m1, m2, 360.0 * h - 120.0);
}

void HSVToRGB(double h, double s, double v, double* r, double* g, double* b) {
    const double a = 6.0 * h;
    const double whole = std::floor(a);
    // A negative or infinite hue (or not a number) has no sector: nothing is written.
    if (!(whole >= 0.0) || !std::isfinite(whole))
        return;
    // The remainder folds whole turns and keeps the integer conversion in range: h = 1.5 gives a =
    // 9 and sector 3.
    const int32_t i = int32_t(std::fmod(whole, 6.0));
    const double f = a - whole;
    const double p = v * (1.0 - s);
    const double q = v * (1.0 - f * s);
    const double t = v * (1.0 - (1.0 - f) * s);
    switch (i) {
    case 0:
        *r = v, *g = t, *b = p;
        break;
    case 1:
        *r = q, *g = v, *b = p;
        break;
    case 2:
        *r = p, *g = v, *b = t;
        break;
    case 3:
        *r = p, *g = q, *b = v;
        break;
    case 4:
        *r = t, *g = p, *b = v;
        break;
    default:
        *r = v, *g = p, *b = q;
        break;
    }
}

int32_t RGBToHSL(double r, double g, double b, double* h, double* s, double* l) {
    const double mn = std::min({r, g, b});
    const double mx = std::max({r, g, b});
    *l = (mn + mx) / 2.0;
    if (mn == mx) {
        // Greys have no hue; also keeps black (mx + mn = 0) and white (2 - mx - mn = 0) from dividing by zero.
        *s = 0.0;
        *h = 0.0;
        return 1;
    }
    const double d = mx - mn;
    const double denominator = *l > 0.5 ? 2.0 - mx - mn : mx + mn;
    // Out-of-range inputs can make the denominator vanish even for a colour.
    *s = denominator != 0.0 ? d / denominator : 0.0;
    double hue;
    if (r == mx)
        hue = (g - b) / d;
    else if (g == mx)
        hue = (b - r) / d + 2.0;
    else
        hue = (r - g) / d + 4.0;
    hue *= 60.0;
    // Only the red branch can go negative, when b > g: (1, 0, 0.5) gives -30, hence 330 degrees.
    if (hue < 0.0)
        hue += 360.0;
    *h = hue / 360.0;
    return 0;
}

bool RGBToHSV(double r, double g, double b, double* h, double* s, double* v) {
    r = std::clamp(r, 0.0, 1.0);
    g = std::clamp(g, 0.0, 1.0);
    b = std::clamp(b, 0.0, 1.0);
    const double mn = std::min({r, g, b});
    const double mx = std::max({r, g, b});
    *v = mx;
    *s = mx != 0.0 ? 1.0 - mn / mx : 0.0;
    if (mx == mn) {
        *h = 0.0;
        return false;
    }
    const double d = mx - mn;
    double hue;
    // Adding 360 before the remainder keeps the hue from going negative when b > g.
    if (r == mx)
        hue = std::fmod((g - b) * 60.0 / d + 360.0, 360.0);
    else if (g == mx)
        hue = (b - r) * 60.0 / d + 120.0;
    else
        hue = (r - g) * 60.0 / d + 240.0;
    *h = std::clamp(hue / 360.0, 0.0, 1.0);
    *s = std::clamp(*s, 0.0, 1.0);
    *v = std::clamp(*v, 0.0, 1.0);
    return true;
}
