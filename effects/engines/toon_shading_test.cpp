// Toon shading: its edge cases, then seeded shapes against a reference that marches each ray with the same
// single-precision sample positions but measures, shades and composes in double precision; the same bytes with one
// worker and with all.
#include "effects/engines/toon_shading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "effects/engines/internal/engine_test_support.h"
#include "effects/values/profile.h"
#include "image/rgba_block.h"

namespace {

struct cToonCase {
    const char* name;
    double aspect, angle, distance, gain;
    cRGBAPixel colour;
    bool edge, alphaOnly;
};

void ToonRender(const cRGBABlock& source, cRGBABlock& destination, const cToonCase& c, const cProfile& profile,
                double spread = 0.0, double quality = 16.0, int32_t field = 0) {
    nRender8::RenderToonShading(&source, &destination, c.aspect, c.angle, &c.colour, c.distance, &profile, c.gain,
                                spread, quality, c.edge, c.alphaOnly, field);
}

// The profile's own 4097-entry table (the curve is the profile's business, not the engine's).
std::vector<float> ToonProfileTable(const cProfile& profile) {
    std::vector<float> table(4097);
    profile.EvaluateTableFloat(table.data(), 4096);
    return table;
}

// The reference for a single ray (no spread).
void ToonReference(const cRGBABlock& source, cRGBABlock& expected, const cToonCase& c, const cProfile& profile) {
    const std::vector<float> table = ToonProfileTable(profile);
    const int32_t w = source.Width(), h = source.Height();
    const int32_t n = std::max(1, int32_t(std::ceil(c.distance)));
    const double sx = c.distance * std::cos(c.angle) / n;
    const double sy = -c.distance * std::sin(c.angle) / n / c.aspect;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const cRGBAPixel s = source.At(x, y);
            if (s.a == 0) {
                expected.At(x, y) = cRGBAPixel{};
                continue;
            }
            const double e = x + 0.5, f = y + 0.5;
            const bool farInside = e + n * sx >= 0 && e + n * sx < w && f + n * sy >= 0 && f + n * sy < h;
            double g = c.distance;
            float px = float(e + sx), py = float(f + sy);
            int32_t before = 255;
            for (int32_t k = 1; k < n; ++k, px += float(sx), py += float(sy)) {
                const bool out = int32_t(px) < 0 || int32_t(py) < 0 || int32_t(px) >= w || int32_t(py) >= h;
                const double dist = std::hypot(e - px, (f - py) * c.aspect);
                if (!farInside && out) {
                    g = c.edge ? dist : c.distance;
                    break;
                }
                const int32_t a = source.At(std::clamp(int32_t(px), 0, w - 1), std::clamp(int32_t(py), 0, h - 1)).a;
                if (a <= 10) {
                    g = dist - (1.0 - before / 255.0);
                    break;
                }
                before = a;
            }
            const double entry = table[size_t(std::clamp((1.0 - g / c.distance) * 4096.0, 0.0, 4096.0))];
            const double shade = std::clamp(entry * c.gain, 0.0, 1.0);
            if (c.alphaOnly) {
                const double a = std::floor(s.a * shade);
                auto ch = [a](uint8_t v) { return uint8_t(std::floor(v * a / 255.0 + 0.5)); };
                expected.At(x, y) = cRGBAPixel{ch(c.colour.b), ch(c.colour.g), ch(c.colour.r), uint8_t(a)};
                continue;
            }
            // The tint composed over the pixel (rounded to whole units), its straight colour (whole units, cut
            // down), premultiplied again by the source alpha.
            const double weight = std::floor(shade * 256.0) / 256.0;
            const double ta = std::floor(c.colour.a * weight);
            auto tinted = [&](uint8_t col, uint8_t under) {
                return std::floor(std::floor(col * weight) + under * (255.0 - ta) / 255.0 + 0.5);
            };
            const double ra = tinted(c.colour.a, s.a);
            auto finish = [&](uint8_t col, uint8_t under) {
                const double straight = ra >= 255.0 ? tinted(col, under) : std::floor(tinted(col, under) * 255.0 / ra);
                return uint8_t(std::floor(std::min(255.0, straight) * s.a / 255.0 + 0.5));
            };
            expected.At(x, y) =
                cRGBAPixel{finish(c.colour.b, s.b), finish(c.colour.g, s.g), finish(c.colour.r, s.r), s.a};
        }
}

// An opaque disc and a ring of half-transparent pixels on a transparent ground.
void ToonShape(cRGBABlock& image, uint32_t seed) {
    nEngineTest::FillRandom(image, seed, true);
    const double cx = image.Width() * 0.45, cy = image.Height() * 0.55, r = image.Height() * 0.35;
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x) {
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            cRGBAPixel& p = image.At(x, y);
            if (d > r + 3)
                p = cRGBAPixel{};
            else if (d > r)
                p = nEngineTest::Premultiply(p.r, p.g, p.b, uint8_t(60 + (x * 7 + y) % 190));
        }
}

constexpr double kToonPi = 3.14159265358979323846;

TEST(ToonShadingEngine, EdgeCases) {
    const cProfile rising;
    const cToonCase base{"", 1.0, 0.0, 10.0, 1.0, {0, 0, 255, 255}, true, false};
    cRGBABlock shape(40, 30);
    ToonShape(shape, 3);
    // Distance 0: the output equals the source.
    {
        cToonCase c = base;
        c.distance = 0.0;
        cRGBABlock destination(40, 30);
        ToonRender(shape, destination, c, rising);
        EXPECT_EQ(std::memcmp(destination.Pixels(), shape.Pixels(), 40 * 30 * 4), 0);
    }
    const std::vector<float> table = ToonProfileTable(rising);
    // A distance below 1: no sample, G = distance, every opaque pixel takes entry 0. Alpha only in white: the alpha
    // is the source's times that entry.
    {
        cToonCase c = base;
        c.distance = 0.5;
        c.alphaOnly = true;
        c.colour = cRGBAPixel{255, 255, 255, 255};
        cRGBABlock destination(40, 30);
        ToonRender(shape, destination, c, rising);
        for (int32_t i = 0; i < 40 * 30; ++i) {
            const uint8_t a = uint8_t(shape.Pixels()[i].a * table[0]);
            ASSERT_EQ(destination.Pixels()[i], (cRGBAPixel{a, a, a, a})) << i;
        }
    }
    // A single opaque pixel, light along +x, distance 10: the first sample hits at distance 1, entry 3686 of 4096.
    // Alpha only, full gain: alpha = 255 x entry truncated.
    {
        cRGBABlock single(9, 9);
        single.At(4, 4) = cRGBAPixel{10, 20, 30, 255};
        cToonCase c = base;
        c.alphaOnly = true;
        c.colour = cRGBAPixel{255, 255, 255, 255};
        cRGBABlock destination(9, 9);
        ToonRender(single, destination, c, rising);
        const uint8_t a = uint8_t(255 * table[3686]);
        EXPECT_EQ(destination.At(4, 4), (cRGBAPixel{a, a, a, a}));
        for (int32_t i = 0; i < 81; ++i) {
            if (i != 4 * 9 + 4) {
                ASSERT_EQ(destination.Pixels()[i], cRGBAPixel{}) << i;
            }
        }
    }
    // Alpha 10 counts as outside the shape, 11 as inside: a bar of opaque pixels ending in one of them.
    for (uint8_t wall : {10, 11}) {
        cRGBABlock bar(12, 1);
        for (int32_t x = 0; x < 4; ++x)
            bar.At(x, 0) = cRGBAPixel{0, 0, 0, 255};
        bar.At(4, 0) = cRGBAPixel{0, 0, 0, wall};
        cToonCase c = base;
        c.alphaOnly = true;
        c.colour = cRGBAPixel{255, 255, 255, 255};
        cRGBABlock destination(12, 1);
        ToonRender(bar, destination, c, rising);
        // From column 0 the ray hits at column 4 (distance 4) or, through the wall, at column 5 (distance 5 less the
        // wall's own 1 - 11/255).
        const double g = wall == 10 ? 4.0 : 5.0 - (1.0 - 11.0 / 255.0);
        EXPECT_EQ(destination.At(0, 0).a, uint8_t(255 * table[size_t((1.0 - g / 10.0) * 4096.0)])) << int(wall);
    }
    // Spread 0 ignores quality: the same image with quality 1 and 32.
    {
        cRGBABlock a(40, 30), b(40, 30);
        ToonRender(shape, a, base, rising, 0.0, 1.0);
        ToonRender(shape, b, base, rising, 0.0, 32.0);
        EXPECT_EQ(std::memcmp(a.Pixels(), b.Pixels(), 40 * 30 * 4), 0);
    }
    // Transparent source pixels give transparent output in both modes, with and without spread.
    for (bool alphaOnly : {false, true})
        for (double spread : {0.0, 1.0}) {
            cToonCase c = base;
            c.alphaOnly = alphaOnly;
            cRGBABlock destination(40, 30);
            for (int32_t i = 0; i < 40 * 30; ++i)
                destination.Pixels()[i] = cRGBAPixel{9, 9, 9, 9};
            ToonRender(shape, destination, c, rising, spread, 4.0);
            for (int32_t i = 0; i < 40 * 30; ++i) {
                if (shape.Pixels()[i].a == 0) {
                    ASSERT_EQ(destination.Pixels()[i], cRGBAPixel{}) << i;
                }
            }
        }
    // Quality 0 with a spread acts as 1 instead of dividing by zero.
    {
        cRGBABlock a(40, 30), b(40, 30);
        ToonRender(shape, a, base, rising, 0.8, 0.0);
        ToonRender(shape, b, base, rising, 0.8, 1.0);
        EXPECT_EQ(std::memcmp(a.Pixels(), b.Pixels(), 40 * 30 * 4), 0);
    }
}

TEST(ToonShadingEngine, MatchesReference) {
    const cProfile rising;
    const cToonCase cases[] = {
        {"tint, light from the upper left", 1.0, -kToonPi / 4, 12.0, 0.6, {20, 60, 200, 255}, true, false},
        {"tint, half-transparent colour", 1.0, 2.0, 20.0, 1.0, {0, 100, 100, 128}, true, false},
        {"alpha only", 1.0, 0.3, 15.0, 1.2, {255, 200, 10, 255}, true, false},
        {"alpha only, no edge", 1.0, kToonPi, 30.0, 0.9, {255, 255, 255, 255}, false, true},
        {"tint, no edge", 1.0, kToonPi / 2, 25.5, 1.5, {0, 0, 255, 255}, false, false},
        {"pixel aspect 2", 2.0, -1.0, 14.0, 0.8, {90, 90, 90, 255}, true, false},
    };
    uint32_t seed = 50;
    for (const auto& c : cases) {
        cRGBABlock shape(70, 50);
        ToonShape(shape, seed++);
        cRGBABlock expected(70, 50);
        ToonReference(shape, expected, c, rising);
        cRGBABlock destination(70, 50);
        ToonRender(shape, destination, c, rising);
        EXPECT_TRUE(nEngineTest::ImagesWithin(destination, expected, 1)) << c.name;
    }
}

TEST(ToonShadingEngine, SameBytesWithOneWorkerAndAll) {
    const cProfile rising;
    const cToonCase c{"", 1.0, -kToonPi / 4, 30.0, 0.7, {30, 80, 220, 255}, true, false};
    cRGBABlock shape(257, 190);
    ToonShape(shape, 8);
    cRGBABlock one(257, 190), all(257, 190);
    {
        nEngineTest::cWorkers workers(1);
        ToonRender(shape, one, c, rising);
    }
    {
        nEngineTest::cWorkers workers(0);
        ToonRender(shape, all, c, rising);
    }
    EXPECT_EQ(std::memcmp(one.Pixels(), all.Pixels(), 257 * 190 * 4), 0);
    // With a spread the directions come from generators seeded by the bands; one worker repeats itself exactly.
    cRGBABlock again(257, 190);
    {
        nEngineTest::cWorkers workers(1);
        ToonRender(shape, one, c, rising, 0.6, 8.0);
        ToonRender(shape, again, c, rising, 0.6, 8.0);
    }
    EXPECT_EQ(std::memcmp(one.Pixels(), again.Pixels(), 257 * 190 * 4), 0);
}

} // namespace
