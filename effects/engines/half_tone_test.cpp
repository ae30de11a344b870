// The Half-tone engine: its jitter table against the subtractive generator written as a lagged-difference sequence,
// its colour conversions on known colours, and whole renders against a per-pixel reference.
#include "effects/engines/half_tone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "image/rgba_block.h"

namespace {

using nRender8::cHalfTone;

// Knuth's subtractive sequence: the warmed 55-entry state s1 .. s55, then s(k) = s(k - 55) - s(k - 24) modulo 10^9;
// the generator's n-th output is s(56 + n).
std::vector<int64_t> SubtractiveSequence(int64_t seed, int32_t count) {
    const int64_t modulus = 1000000000;
    std::vector<int64_t> state(56, 0);
    int64_t last = std::llabs(161803398 - std::llabs(seed)) % modulus;
    int64_t previous = 1;
    state[55] = last;
    for (int32_t i = 1; i <= 54; ++i) {
        const int32_t at = (21 * i) % 55;
        state[size_t(at)] = previous;
        previous = ((last - previous) % modulus + modulus) % modulus;
        last = state[size_t(at)];
    }
    for (int32_t pass = 0; pass < 4; ++pass)
        for (int32_t i = 1; i <= 55; ++i)
            state[size_t(i)] = ((state[size_t(i)] - state[size_t(1 + (i + 30) % 55)]) % modulus + modulus) % modulus;
    std::vector<int64_t> s(state.begin(), state.end()); // s[0] unused
    for (int32_t n = 0; n < count; ++n) {
        const size_t k = s.size();
        s.push_back(((s[k - 55] - s[k - 24]) % modulus + modulus) % modulus);
    }
    return std::vector<int64_t>(s.begin() + 56, s.end());
}

TEST(HalfTone, JitterTableIsTheSeededSubtractiveSequence) {
    const float* table = cHalfTone::FillJitterTable();
    const std::vector<int64_t> sequence = SubtractiveSequence(10400313, cHalfTone::kJitterCount);
    for (int32_t i = 0; i < cHalfTone::kJitterCount; ++i) {
        ASSERT_EQ(table[i], float(double(sequence[size_t(i)]) * 1e-9)) << i;
        ASSERT_GE(table[i], 0.0f);
        ASSERT_LT(table[i], 1.0f);
    }
    // Filled once: a second call hands back the same table unchanged.
    EXPECT_EQ(cHalfTone::FillJitterTable(), table);
}

TEST(HalfTone, ColourConversionsOnKnownColours) {
    // Worked by hand from the byte rules: pure red lands on hue 256 (1536 / 6), one step past the circle; a trace of
    // blue brings it back to 255.
    struct {
        int32_t r, g, b, h, s, v;
    } cases[] = {
        {0, 0, 0, 0, 0, 0},         {255, 255, 255, 0, 0, 255},  {128, 128, 128, 0, 0, 128},
        {255, 0, 0, 256, 255, 255}, {255, 0, 1, 255, 255, 255},  {0, 255, 0, 85, 255, 255},
        {0, 0, 255, 170, 255, 255}, {255, 255, 0, 42, 255, 255}, {100, 50, 25, 14, 192, 100},
    };
    for (const auto& c : cases) {
        int32_t h = -1, s = -1, v = -1;
        cHalfTone::RGBToHSV(c.r, c.g, c.b, h, s, v);
        EXPECT_EQ(h, c.h) << c.r << " " << c.g << " " << c.b;
        EXPECT_EQ(s, c.s) << c.r << " " << c.g << " " << c.b;
        EXPECT_EQ(v, c.v) << c.r << " " << c.g << " " << c.b;
    }
    // Full saturation scales by 255 / 256, so the smallest channel keeps 1 of 255.
    struct {
        int32_t h, s, v, r, g, b;
    } back[] = {
        {0, 255, 255, 255, 1, 1},     {0, 0, 200, 200, 200, 200},   {0, 255, 0, 0, 0, 0},
        {43, 255, 255, 254, 255, 1},  {128, 255, 255, 1, 255, 255}, {171, 255, 255, 2, 1, 255},
        {213, 255, 255, 253, 1, 255}, {255, 255, 255, 255, 1, 7},
    };
    for (const auto& c : back) {
        int32_t r = -1, g = -1, b = -1;
        cHalfTone::HSVToRGB(c.h, c.s, c.v, r, g, b);
        EXPECT_EQ(r, c.r) << c.h << " " << c.s << " " << c.v;
        EXPECT_EQ(g, c.g) << c.h << " " << c.s << " " << c.v;
        EXPECT_EQ(b, c.b) << c.h << " " << c.s << " " << c.v;
    }
}

// A premultiplied test picture with every hue, grey steps and partial alpha.
void FillHalfToneSample(cRGBABlock& image, bool opaque) {
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x) {
            const int32_t a = opaque ? 255 : 255 - (x * 5 + y * 3) % 160;
            const int32_t r = (x * 29 + y * 3) % 256, g = (y * 17 + 40) % 256, b = (x * y + 90) % 256;
            image.At(x, y) = {uint8_t(b * a / 255), uint8_t(g * a / 255), uint8_t(r * a / 255), uint8_t(a)};
        }
}

constexpr uint32_t kHalfToneWhite = 0xFFFFFFFF;

// Where the read index stands after `pixels` pixels from `index`.
int32_t ReferenceEndIndex(int32_t index, int32_t pixels) {
    for (int32_t i = 0; i < pixels; ++i)
        index = (index % cHalfTone::kJitterCount + 2) % cHalfTone::kJitterCount + 2;
    return index;
}

struct cHalfToneCase {
    double fx, fy, jx, jy, angle;
    int32_t type, mode;
    double amount;
};

// One pixel the long way: position in the cell, the shape of the type, the colour of the mode, mixed by the amount.
cRGBAPixel ReferenceHalfTonePixel(const cHalfToneCase& c, cRGBAPixel p, float u, float v, float nx, float ny) {
    double x = double(u) * c.fx + c.jx * double(nx);
    double y = double(v) * c.fy + c.jy * double(ny);
    if (c.angle != 0.0) {
        const double a = c.angle * M_PI / 180.0;
        const double x0 = x;
        x = x0 * std::cos(a) + y * std::sin(a);
        y = x0 * std::sin(a) - y * std::cos(a);
    }
    const double fy = y - std::floor(y);
    const bool odd = std::fmod(std::trunc(y), 2.0) != 0.0;
    if (c.type <= 5 && odd)
        x += 0.5;
    const double fx = x - std::floor(x);
    const double dx = std::abs(fx - 0.5), dy = std::abs(fy - 0.5);
    auto ramp = [](double d, double t) { return t < d ? 0.0 : d >= t / 2 ? (t - d) * 2.0 : 1.0; };
    const std::function<double(double)> shapes[] = {
        [&](double t) {
            const double d = 0.85 * std::hypot(dx, dy);
            return t < d ? 0.0 : d > t - 0.1 ? (t - d) * 10.0 : 1.0;
        },
        [&](double t) { return ramp(0.85 * std::hypot(dx, dy), t); },
        [&](double t) { return t >= 2.0 * std::max(dx, dy) ? 1.0 : 0.0; },
        [&](double t) { return ramp(std::min(std::abs(fx + fy - 1.0), std::abs(fx - fy)), t); },
        [&](double t) {
            const double a = std::sqrt(2.0) * std::hypot(fx - 0.5, fy);
            return a > 1.41 ? 0.0 : a > std::sqrt(2.0) * (1.0 - t) ? 1.0 : 0.0;
        },
        [&](double t) { return ramp(dx, t); },
        [&](double t) { return ramp(dx, t); },
        [&](double t) { return ramp(std::min(dx, dy), t); },
    };
    const auto& shape = shapes[c.type];
    const float r = p.r / 255.0f, g = p.g / 255.0f, b = p.b / 255.0f;
    const float lum = 0.3f * r + 0.59f * g + 0.11f * b;
    double out[3] = {r, g, b};
    int32_t h, s, val, c1[3];
    cHalfTone::RGBToHSV(p.r, p.g, p.b, h, s, val);
    if (c.mode == 0) {
        out[0] = out[1] = out[2] = shape(std::abs(lum));
    } else if (c.mode == 1) {
        cHalfTone::HSVToRGB(h, s, 255, c1[0], c1[1], c1[2]);
        const double t = shape(1.0 - val / 255.0);
        for (int i = 0; i < 3; ++i)
            out[i] = (1.0 - t) * c1[i] / 255.0;
    } else if (c.mode == 2) {
        const double t = shape(lum);
        out[0] = r * t, out[1] = g * t, out[2] = b * t;
    } else if (c.mode == 3) {
        const double t = shape(1.0 - lum);
        out[0] = 1.0 - t + r * t, out[1] = 1.0 - t + g * t, out[2] = 1.0 - t + b * t;
    } else if (c.mode == 4) {
        cHalfTone::HSVToRGB(h, 255, val, c1[0], c1[1], c1[2]);
        const double t = shape(1.0 - s / 255.0);
        for (int i = 0; i < 3; ++i)
            out[i] = (1.0 - t) * c1[i] / 255.0 + t * val / 255.0;
    }
    const float old[3] = {r, g, b};
    uint8_t bytes[3];
    for (int i = 0; i < 3; ++i) {
        const double mixed = out[i] * c.amount * 255.0 + old[i] * double(1.0f - float(c.amount)) * 255.0;
        bytes[i] = uint8_t(std::min<double>(std::floor(std::clamp(mixed, 0.0, 255.0)), p.a));
    }
    return {bytes[2], bytes[1], bytes[0], p.a};
}

void ReferenceHalfTone(const cHalfToneCase& c, cRGBABlock& image, int32_t index) {
    const float* jitter = cHalfTone::FillJitterTable();
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x) {
            index %= cHalfTone::kJitterCount;
            const int32_t second = (index + 2) % cHalfTone::kJitterCount;
            image.At(x, y) =
                ReferenceHalfTonePixel(c, image.At(x, y), float(x) * (1.0f / float(image.Width())),
                                       float(y) * (1.0f / float(image.Height())), jitter[index], jitter[second]);
            index = second + 2;
        }
}

// The largest difference of a colour byte between two images; alpha must match exactly.
int32_t LargestHalfToneDifference(const cRGBABlock& a, const cRGBABlock& b) {
    int32_t largest = 0;
    for (int32_t i = 0; i < a.Width() * a.Height(); ++i) {
        const cRGBAPixel p = a.Pixels()[i], q = b.Pixels()[i];
        EXPECT_EQ(p.a, q.a) << i;
        largest = std::max({largest, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
    }
    return largest;
}

TEST(HalfTone, RendersAsThePerPixelReference) {
    const cHalfToneCase cases[] = {
        {50, 50, 0, 0, 0, 2, 0, 0.0},     // amount 0 keeps the colour (up to truncation)
        {50, 50, 0, 0, 0, 2, 0, 1.0},     // opaque white, square, grey: white everywhere (checked below too)
        {50, 50, 0.3, 0.3, 0, 0, 5, 1.0}, // an unknown mode keeps the colour
        {50, 50, 0.3, 0.3, 0, 0, 9, 0.4}, // and so does any larger one
        {50, 50, 0, 0, 1e-7, 4, 0, 1.0},  // the smallest angle still turns the grid over (arcs are not symmetric)
        {8, 6, 0, 0, 0, 0, 0, 1.0},        {8, 6, 0.5, 0.25, 15, 1, 1, 1.0},
        {12, 9, 1.0, 1.0, 45, 2, 2, 0.7},  {5, 11, 0.2, 0.8, -30, 3, 3, 1.0},
        {7, 7, 0, 0, 90, 4, 4, 0.5},       {20, 3, 0.1, 0, 0, 5, 0, 1.0},
        {3, 20, 0, 0.1, 0, 6, 2, 1.0},     {9.5, 4.25, 0.6, 0.6, 200, 7, 3, 0.25},
        {0, 0, 0, 0, 0, 0, 1, 1.0},        {1000, 1000, 1, 1, 33, 1, 4, 1.0},
        {6, 6, 0.35, 0.15, 10, 4, 0, 1.0}, {6, 6, 0.35, 0.15, 10, 3, 1, 1.0},
    };
    for (const cHalfToneCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " mode " << c.mode << " angle " << c.angle << " amount "
                                        << c.amount);
        const bool white = c.type == 2 && c.mode == 0 && c.amount == 1.0;
        cRGBABlock image(41, 23);
        if (white)
            image.Fill(&kHalfToneWhite);
        else
            FillHalfToneSample(image, false);
        cRGBABlock expected = cRGBABlock::CopyConstruct(image);
        cRGBABlock before = cRGBABlock::CopyConstruct(image);
        const int32_t index = cHalfTone::JitterIndex();
        ReferenceHalfTone(c, expected, index);
        nRender8::RenderHalfTone(&image, c.fx, c.fy, c.jx, c.jy, c.angle, c.type, c.mode, c.amount);
        EXPECT_LE(LargestHalfToneDifference(image, expected), 1);
        // Two jitter reads of two steps per pixel, kept for the next render.
        EXPECT_EQ(cHalfTone::JitterIndex(), ReferenceEndIndex(index, 41 * 23));
        bool premultiplied = true;
        for (int32_t i = 0; i < 41 * 23; ++i) {
            const cRGBAPixel p = image.Pixels()[i];
            premultiplied &= p.r <= p.a && p.g <= p.a && p.b <= p.a;
        }
        EXPECT_TRUE(premultiplied);
        if (white) {
            for (int32_t i = 0; i < 41 * 23; ++i)
                ASSERT_EQ(image.Pixels()[i], ArgbPixel(0xFFFFFFFF)) << i;
        }
        if (c.amount == 0.0 || c.mode >= 5) {
            // The colour comes back as it was or one lower, the truncation of byte / 255 x 255.
            for (int32_t i = 0; i < 41 * 23; ++i) {
                const cRGBAPixel p = image.Pixels()[i], o = before.Pixels()[i];
                ASSERT_TRUE(o.r - p.r <= 1 && o.r >= p.r && o.g - p.g <= 1 && o.g >= p.g && o.b - p.b <= 1 &&
                            o.b >= p.b && o.a == p.a)
                    << i;
            }
        }
        if (c.angle == 1e-7) {
            // The same render without the angle: the grid is not turned over, and the picture differs.
            cRGBABlock flat = cRGBABlock::CopyConstruct(before);
            cHalfTone::SetJitterIndex(index);
            nRender8::RenderHalfTone(&flat, c.fx, c.fy, c.jx, c.jy, 0.0, c.type, c.mode, c.amount);
            EXPECT_GT(LargestHalfToneDifference(flat, image), 100);
        }
    }
}

TEST(HalfTone, ConsecutiveRendersJitterDifferentlyAndNoImageIsIgnored) {
    cRGBABlock first(30, 20);
    FillHalfToneSample(first, true);
    cRGBABlock second = cRGBABlock::CopyConstruct(first);
    nRender8::RenderHalfTone(&first, 10, 10, 1.0, 1.0, 0, 1, 0, 1.0);
    nRender8::RenderHalfTone(&second, 10, 10, 1.0, 1.0, 0, 1, 0, 1.0);
    EXPECT_GT(LargestHalfToneDifference(first, second), 0);
    const int32_t index = cHalfTone::JitterIndex();
    nRender8::RenderHalfTone(nullptr, 10, 10, 1, 1, 0, 1, 0, 1.0);
    cRGBABlock empty(0, 0);
    nRender8::RenderHalfTone(&empty, 10, 10, 1, 1, 0, 1, 0, 1.0);
    EXPECT_EQ(cHalfTone::JitterIndex(), index);
}

} // namespace
