#pragma once
// Test support for the colours of the colour panels: a pixel from its channels, an opaque pixel from hue, saturation
// and value, and a pixel's channels as text.
#include <algorithm>
#include <cstdint>
#include <string>

#include "foundation/color_space.h"
#include "image/rgba_block.h"

inline constexpr cRGBAPixel Color(int32_t r, int32_t g, int32_t b, int32_t a = 255) {
    return {uint8_t(b), uint8_t(g), uint8_t(r), uint8_t(a)};
}

inline cRGBAPixel Opaque(double h, double s, double v) {
    double r = 0, g = 0, b = 0;
    HSVToRGB(h, s, v, &r, &g, &b);
    auto byte = [](double c) { return uint8_t(std::clamp(c * 255.0, 0.0, 255.0)); };
    return {byte(b), byte(g), byte(r), 255};
}

// "r g b a".
inline std::string Show(cRGBAPixel c) {
    return std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b) + " " + std::to_string(c.a);
}
