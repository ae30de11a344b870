#pragma once
// Pixel helpers the colour engines share.
#include <cstdint>

#include "image/rgba_block.h"

namespace nRender8 {

// The straight colour of a premultiplied pixel: alpha 0 gives 0, alpha 255 the pixel itself, otherwise each colour
// byte c becomes c x 255 / alpha (integer division) and the alpha stays.
inline cRGBAPixel StraightColour(cRGBAPixel p) {
    if (p.a == 0)
        return cRGBAPixel{};
    if (p.a == 255)
        return p;
    const uint32_t a = p.a;
    return cRGBAPixel{uint8_t(p.b * 255u / a), uint8_t(p.g * 255u / a), uint8_t(p.r * 255u / a), p.a};
}

// x * a / 255, rounded: v = x * a + 128, then (v + (v >> 8)) >> 8.
inline uint32_t ScaleRounded255(uint32_t x, uint32_t a) {
    const uint32_t v = x * a + 128;
    return (v + (v >> 8)) >> 8;
}

// x * a / 255 rounded to nearest for planes whose values exceed a byte (up to 65536). The byte form above is off by
// one up there (65536 x 255 / 255 would come out 65535, so a flat area would no longer read as flat).
inline uint32_t ScalePlaneRounded255(uint32_t x, uint32_t a) {
    return (x * a + 127) / 255;
}

inline bool IsZero(cRGBAPixel p) {
    return p.b == 0 && p.g == 0 && p.r == 0 && p.a == 0;
}

// Squared RGB distance of two colours (alpha not used).
inline int32_t ColourDistance2(cRGBAPixel p, cRGBAPixel q) {
    const int32_t dr = int32_t(p.r) - q.r;
    const int32_t dg = int32_t(p.g) - q.g;
    const int32_t db = int32_t(p.b) - q.b;
    return dr * dr + dg * dg + db * db;
}

// 1/255, the factor that turns a byte into 0 .. 1.
constexpr double kByteUnit = 0.00392156862745098;

// A colour channel from 0 .. 1 to a byte, truncated (out-of-range values clamped so a stray value cannot wrap).
inline uint8_t UnitToByte(double v) {
    const double x = v * 255.0;
    return x >= 255.0 ? 255 : x > 0.0 ? uint8_t(x) : 0;
}

} // namespace nRender8
