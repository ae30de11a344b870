#pragma once
// What the engine tests share: seeded test images, the worker count of a run, and a pixel comparison that names the
// first differing pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include "foundation/system_info.h"
#include "image/rgba_block.h"

namespace nEngineTest {

// Runs engines with the given number of workers until destroyed (1: every run on the calling thread; 0: the
// machine's processors).
class cWorkers {
public:
    explicit cWorkers(int32_t workers) { nOS::SetProcessorOverride(workers); }
    ~cWorkers() { nOS::SetProcessorOverride(0); }
    cWorkers(const cWorkers&) = delete;
    cWorkers& operator=(const cWorkers&) = delete;
};

// A premultiplied pixel of alpha a with straight colour (r, g, b), rounded as the program premultiplies.
inline cRGBAPixel Premultiply(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    auto scale = [a](uint8_t c) { return uint8_t((c * a + 127) / 255); };
    return cRGBAPixel{scale(b), scale(g), scale(r), a};
}

// A seeded premultiplied image: a mix of transparent, opaque and half-transparent pixels of any colour.
inline void FillRandom(cRGBABlock& image, uint32_t seed, bool opaqueOnly = false) {
    std::mt19937 random(seed);
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x) {
            const uint32_t v = random();
            const uint32_t kind = opaqueOnly ? 1 : (v >> 24) % 4;
            const uint8_t a = kind == 0 ? 0 : kind == 1 ? 255 : uint8_t(v >> 24);
            image.At(x, y) = Premultiply(uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), a);
        }
}

inline std::string Describe(cRGBAPixel p) {
    char text[40];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X (ARGB)", p.a, p.r, p.g, p.b);
    return text;
}

// Every channel of every pixel within tolerance of the expected image; names the first pixel that is not.
inline testing::AssertionResult ImagesWithin(const cRGBABlock& actual, const cRGBABlock& expected, int32_t tolerance) {
    if (actual.Width() != expected.Width() || actual.Height() != expected.Height())
        return testing::AssertionFailure() << "sizes differ";
    for (int32_t y = 0; y < actual.Height(); ++y)
        for (int32_t x = 0; x < actual.Width(); ++x) {
            const cRGBAPixel a = actual.At(x, y);
            const cRGBAPixel e = expected.At(x, y);
            const int32_t d[4] = {a.b - e.b, a.g - e.g, a.r - e.r, a.a - e.a};
            for (int32_t c : d)
                if (c > tolerance || c < -tolerance)
                    return testing::AssertionFailure()
                           << "pixel (" << x << ", " << y << ") is " << Describe(a) << ", expected " << Describe(e);
        }
    return testing::AssertionSuccess();
}

// Hue, saturation and lightness of a colour in 0 .. 1 by the hexcone sectors; false for a grey. Written apart from
// the program's conversion, as the reference of the colour engines.
inline bool ReferenceToHSL(double r, double g, double b, double& h, double& s, double& l) {
    const double mx = std::max({r, g, b});
    const double mn = std::min({r, g, b});
    l = (mx + mn) / 2.0;
    if (mx == mn) {
        h = s = 0.0;
        return false;
    }
    const double c = mx - mn;
    s = c / (1.0 - std::fabs(2.0 * l - 1.0));
    double sector = r == mx ? std::fmod((g - b) / c, 6.0) : g == mx ? (b - r) / c + 2.0 : (r - g) / c + 4.0;
    if (sector < 0.0)
        sector += 6.0;
    h = sector / 6.0;
    return true;
}

// The colour of hue, saturation and lightness, each channel from its distance to the hue on a 12-step circle; any
// hue is taken round the circle.
inline void ReferenceFromHSL(double h, double s, double l, double& r, double& g, double& b) {
    const double a = s * std::min(l, 1.0 - l);
    auto channel = [&](double n) {
        double k = std::fmod(n + h * 12.0, 12.0);
        if (k < 0.0)
            k += 12.0;
        return l - a * std::max(-1.0, std::min({k - 3.0, 9.0 - k, 1.0}));
    };
    r = channel(0.0);
    g = channel(8.0);
    b = channel(4.0);
}

// A channel in 0 .. 1 as a byte, truncated.
inline uint8_t ReferenceByte(double v) {
    return uint8_t(std::clamp(std::floor(v * 255.0), 0.0, 255.0));
}

} // namespace nEngineTest
