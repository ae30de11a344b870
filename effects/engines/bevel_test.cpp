// The bevel engine: the slope table's named entries, its edge cases, then seeded shapes against a reference that
// works out every pixel on its own: the distance to the nearest edge corner, the disc mean summed cell by cell, and
// the light on the normal; and the same bytes from one worker and all.
#include "effects/engines/bevel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

#include "effects/engines/internal/engine_test_support.h"
#include "image/rgba_block.h"

namespace {

struct cBevelCase {
    double azimuth, elevation, width;
    int32_t smooth;
    double intensity1, intensity2, profile;
    uint32_t colour1, colour2;
    double aspect;
    bool inner, outer;
};

void RunBevel(const cRGBABlock& source, cRGBABlock& destination, const cBevelCase& c) {
    const cRGBAPixel colour1 = ArgbPixel(c.colour1);
    const cRGBAPixel colour2 = ArgbPixel(c.colour2);
    nRender8::cBevel bevel(&destination, &source, c.azimuth, c.elevation, c.width, c.smooth, c.intensity1, c.intensity2,
                           c.profile, &colour1, &colour2, c.aspect, c.inner, c.outer);
}

// The distance plane, 65536 at the bevel width or beyond: for each cell the nearest edge corner's distance, with
// vertical distances scaled by the aspect ratio, as far as the kernel square around the corner reaches.
std::vector<double> BevelReferenceDistance(const cRGBABlock& source, double width, double aspect) {
    const int32_t w = source.Width();
    const int32_t h = source.Height();
    auto empty = [&](int32_t x, int32_t y) {
        const cRGBAPixel p = source.At(x, y);
        return p.a == 0 && p.r == 0 && p.g == 0 && p.b <= 8;
    };
    std::vector<std::pair<int32_t, int32_t>> corners;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x + 2 < w; ++x) {
            bool edge;
            if (y + 1 < h) {
                const int32_t n = empty(x, y) + empty(x + 1, y) + empty(x, y + 1) + empty(x + 1, y + 1);
                edge = n != 0 && n != 4;
            } else {
                edge = empty(x, y) != empty(x + 1, y);
            }
            if (edge)
                corners.push_back({x + 1, y + 1});
        }
    const int32_t n = 2 * int32_t(std::ceil(width));
    std::vector<double> plane(size_t(w) * h, 65536);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            for (const auto& [cx, cy] : corners) {
                const int32_t kx = x - cx + n / 2;
                const int32_t ky = y - cy + n / 2;
                if (kx < 0 || ky < 0 || kx >= n || ky >= n)
                    continue;
                const double dx = x - cx + 0.5;
                const double dy = (y - cy + 0.5) * aspect;
                const double d = std::sqrt(dx * dx + dy * dy);
                const double v = d >= width ? 65536 : std::floor(65536 / width * d);
                plane[size_t(y) * w + x] = std::min(plane[size_t(y) * w + x], v);
            }
    return plane;
}

// The mean over the disc of radius r (ry = r / aspect) with clamped coordinates, summed cell by cell.
std::vector<double> BevelReferenceSmooth(const std::vector<double>& plane, int32_t w, int32_t h, double r,
                                         double aspect) {
    const int32_t dw = 2 * int32_t(std::ceil(r)) + 1;
    const int32_t dh = 2 * int32_t(std::ceil(r / aspect)) + 1;
    std::vector<std::pair<int32_t, int32_t>> cells;
    for (int32_t i = 0; i < dh; ++i)
        for (int32_t j = 0; j < dw; ++j)
            if (std::hypot(j + 0.5 - dw / 2, (i + 0.5 - dh / 2) * aspect) <= r)
                cells.push_back({j - dw / 2, i - dh / 2});
    if (r <= 1 || cells.size() <= 1)
        return plane;
    std::vector<double> out(plane.size());
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            double sum = 0;
            for (const auto& [dx, dy] : cells)
                sum += plane[size_t(std::clamp(y + dy, 0, h - 1)) * w + std::clamp(x + dx, 0, w - 1)];
            out[size_t(y) * w + x] = std::floor(sum / double(cells.size()));
        }
    return out;
}

// How the reference weighs the inner bevel's colours: as the engine does, or with the alpha factor moved (the
// faults the edge case guards against).
constexpr int32_t kBevelAsSpecified = 0;
constexpr int32_t kBevelHighlightIgnoresAlpha = 1;
constexpr int32_t kBevelShadowScalesWithAlpha = 2;

// Half-transparent pixels of the inner bevel that took a highlight or a shadow.
struct cBevelCounts {
    int32_t partialHighlights = 0;
    int32_t partialShadows = 0;
};

cBevelCounts BevelReference(const cRGBABlock& source, cRGBABlock& destination, const cBevelCase& c,
                            int32_t weighing = kBevelAsSpecified) {
    cBevelCounts counts;
    if (!c.inner && !c.outer)
        return counts;
    const int32_t w = source.Width();
    const int32_t h = source.Height();
    float table[1025];
    nRender8::cBevel::BuildSlopeTable(float(c.profile), table);
    const std::vector<double> distance = BevelReferenceDistance(source, float(c.width), float(c.aspect));
    std::vector<double> inner(distance.size()), outer(distance.size());
    for (size_t i = 0; i < distance.size(); ++i) {
        const double a = source.Pixels()[i].a;
        inner[i] = std::floor(distance[i] * a / 255.0 + 0.5);
        outer[i] = std::floor(distance[i] * (255 - a) / 255.0 + 0.5);
    }
    inner = BevelReferenceSmooth(inner, w, h, double(c.smooth), float(c.aspect));
    outer = BevelReferenceSmooth(outer, w, h, double(c.smooth), float(c.aspect));
    const int32_t k1 = int32_t(c.intensity1 * 256);
    const int32_t k2 = int32_t(c.intensity2 * 256);
    const cRGBAPixel colour1 = ArgbPixel(c.colour1);
    const cRGBAPixel colour2 = ArgbPixel(c.colour2);
    const float azimuth = float(c.azimuth);
    const float elevation = float(c.elevation);
    // The distance index and the light terms q, r at (x, y) of a plane.
    auto light = [&](const std::vector<double>& q, int32_t x, int32_t y, int32_t& g, float& lq, float& lr) {
        const int32_t x0 = std::max(x - 1, 0), y0 = std::max(y - 1, 0);
        const double q00 = q[size_t(y0) * w + x0], q10 = q[size_t(y0) * w + x0 + 1];
        const double q01 = q[size_t(y0 + 1) * w + x0], q11 = q[size_t(y0 + 1) * w + x0 + 1];
        g = int32_t(std::floor(std::floor((q00 + q10 + q01 + q11) / 4) * 1024 / 65536));
        float phi;
        if (g >= 1024) {
            g = 1024;
            phi = 0;
        } else {
            phi = q01 == q00 && q10 == q00 ? -azimuth : std::atan2(float(q01 - q00), float(q10 - q00)) - azimuth;
        }
        const float nx = std::sin(phi) * std::cos(table[g]);
        const float ny = std::cos(phi) * std::cos(table[g]);
        const float nz = std::sin(table[g]);
        lq = nx * std::cos(elevation) - nz * std::sin(elevation);
        const float up = nx * std::sin(elevation) + nz * std::cos(elevation);
        lr = up * up + ny * ny;
    };
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const cRGBAPixel s = source.At(x, y);
            int32_t p[4] = {s.b, s.g, s.r, s.a};
            if (c.outer && s.a < 255) {
                int32_t g;
                float q, r;
                light(outer, x, y, g, q, r);
                int32_t v = std::min(int32_t((1.0f - float(g) / 1024.0f) * (1.0f - r) * 256.0f), 256);
                if (q < 0)
                    v = -v;
                if (v != 0) {
                    const cRGBAPixel col = v > 0 ? colour2 : colour1;
                    const int32_t weight = std::min(v > 0 ? k2 * v / 256 : int32_t(std::ceil(k1 * -v / 256.0)), 255);
                    const double cover = std::floor(weight * (255.0 - s.a) / 255.0 + 0.5);
                    const int32_t cc[4] = {col.b, col.g, col.r, col.a};
                    for (int32_t k = 0; k < 4; ++k)
                        p[k] += int32_t(std::floor(cc[k] * cover / 256));
                }
            }
            if (c.inner && s.a != 0) {
                int32_t g;
                float q, r;
                light(inner, x, y, g, q, r);
                const int32_t u = int32_t((1.0f - r) * 256.0f);
                const int32_t k = q >= 0 ? -std::min(2 * u, 256) : u;
                if (k != 0) {
                    const cRGBAPixel col = k < 0 ? colour2 : colour1;
                    const double highlightAlpha = weighing == kBevelHighlightIgnoresAlpha ? 255 : s.a;
                    const double shadowAlpha = weighing == kBevelShadowScalesWithAlpha ? s.a / 255.0 : 1.0;
                    const int32_t weight = std::min(k < 0 ? int32_t(k2 * -k / 256 * shadowAlpha)
                                                          : int32_t(double(k1) * k * highlightAlpha / 65536),
                                                    255);
                    if (s.a < 255 && weight > 0)
                        ++(k < 0 ? counts.partialShadows : counts.partialHighlights);
                    const int32_t cc[3] = {col.b, col.g, col.r};
                    for (int32_t n = 0; n < 3; ++n)
                        p[n] = std::clamp(int32_t(p[n] + std::floor((cc[n] - p[n]) * double(weight) / 256.0)), 0, p[3]);
                }
            }
            destination.At(x, y) = cRGBAPixel{uint8_t(p[0]), uint8_t(p[1]), uint8_t(p[2]), uint8_t(p[3])};
        }
    return counts;
}

// A rounded rectangle of the given alpha with a soft rim, on a transparent image.
void BevelShape(cRGBABlock& image, int32_t inset, uint8_t alpha) {
    const double cx = image.Width() / 2.0, cy = image.Height() / 2.0;
    const double hx = image.Width() / 2.0 - inset, hy = image.Height() / 2.0 - inset;
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x) {
            const double ox = std::max(std::fabs(x + 0.5 - cx) - (hx - 4), 0.0);
            const double oy = std::max(std::fabs(y + 0.5 - cy) - (hy - 4), 0.0);
            const double cover = std::clamp(4.5 - std::hypot(ox, oy), 0.0, 1.0);
            image.At(x, y) = nEngineTest::Premultiply(180, 120, 40, uint8_t(alpha * cover));
        }
}

TEST(BevelEngine, SlopeTable) {
    float table[1025];
    nRender8::cBevel::BuildSlopeTable(0.0f, table);
    const float named[][2] = {{0, 0},       {1, 0.125},       {2, 0.25},      {3, 0.375},       {4, 0.5},
                              {512, 0.5},   {1016, 0.5},      {1017, 0.5625}, {1018, 0.625},    {1019, 0.6875},
                              {1020, 0.75}, {1021, 0.765625}, {1022, 0.8125}, {1023, 0.890625}, {1024, 1}};
    for (const auto& n : named)
        EXPECT_FLOAT_EQ(table[int32_t(n[0])], n[1] * 1.5707964f) << n[0];
    // Profile 1: a straight ramp from a wall to flat.
    nRender8::cBevel::BuildSlopeTable(1.0f, table);
    for (int32_t i : {0, 3, 512, 1023, 1024})
        EXPECT_FLOAT_EQ(table[i], float(i) / 1024.0f * 1.5707964f) << i;
    // Profile 0.5: halfway between.
    nRender8::cBevel::BuildSlopeTable(0.5f, table);
    EXPECT_FLOAT_EQ(table[512], (0.25f + 0.25f) * 1.5707964f);
}

TEST(BevelEngine, EdgeCases) {
    cRGBABlock shape(48, 36);
    BevelShape(shape, 4, 255);
    const uint32_t marker = 0xFF0A0B0C;
    const cBevelCase base{0.8, 0.6, 6, 0, 0.8, 1.0, 0.5, 0xFFFFFFFF, 0xFF000000, 1.0, true, false};

    // Neither inner nor outer: nothing is written.
    {
        cBevelCase none = base;
        none.inner = false;
        cRGBABlock out(48, 36);
        out.Fill(&marker);
        RunBevel(shape, out, none);
        EXPECT_EQ(out.At(20, 20), ArgbPixel(marker));
    }
    // A smoothing radius of 1 or less leaves the planes as they are: the same picture as no smoothing.
    {
        cBevelCase one = base, zero = base;
        one.smooth = 1;
        one.outer = zero.outer = true;
        cRGBABlock a(48, 36), b(48, 36);
        RunBevel(shape, a, one);
        RunBevel(shape, b, zero);
        EXPECT_TRUE(nEngineTest::ImagesWithin(a, b, 0));
        one.smooth = 2;
        RunBevel(shape, a, one);
        EXPECT_FALSE(nEngineTest::ImagesWithin(a, b, 0));
    }
    // Inner only: transparent pixels are copied. Outer only: opaque pixels are copied.
    {
        cRGBABlock out(48, 36);
        RunBevel(shape, out, base);
        cBevelCase outerOnly = base;
        outerOnly.inner = false;
        outerOnly.outer = true;
        cRGBABlock outside(48, 36);
        RunBevel(shape, outside, outerOnly);
        int32_t innerChanged = 0, outerChanged = 0;
        for (int32_t y = 0; y < 36; ++y)
            for (int32_t x = 0; x < 48; ++x) {
                const cRGBAPixel s = shape.At(x, y);
                if (s.a == 0)
                    ASSERT_EQ(out.At(x, y), s) << x << ", " << y;
                else
                    innerChanged += !(out.At(x, y) == s);
                if (s.a == 255)
                    ASSERT_EQ(outside.At(x, y), s) << x << ", " << y;
                else
                    outerChanged += !(outside.At(x, y) == s);
            }
        EXPECT_GT(innerChanged, 50);
        EXPECT_GT(outerChanged, 50);
    }
    // A flat opaque area farther than the width from every edge faces straight up: with elevation 0 it is left as
    // it is, while the rim is shaded.
    {
        cBevelCase flat = base;
        flat.elevation = 0;
        flat.width = 3;
        // Light from the side at full intensity: a normal tilted by the least step would take some of it.
        flat.azimuth = std::numbers::pi / 2;
        flat.intensity1 = 1.0;
        flat.profile = 0.0;
        cRGBABlock out(48, 36);
        RunBevel(shape, out, flat);
        for (int32_t y = 12; y < 24; ++y)
            for (int32_t x = 14; x < 34; ++x)
                ASSERT_EQ(out.At(x, y), shape.At(x, y)) << x << ", " << y;
    }
    // The last column pair of a row is never tested for an edge: a shape whose only edge lies there is flat.
    {
        cRGBABlock strip(16, 8);
        const uint32_t opaque = 0xFF808080;
        strip.Fill(&opaque);
        for (int32_t y = 0; y < 8; ++y)
            strip.At(15, y) = cRGBAPixel{};
        cBevelCase flat = base;
        flat.elevation = 0;
        cRGBABlock out(16, 8);
        RunBevel(strip, out, flat);
        EXPECT_TRUE(nEngineTest::ImagesWithin(out, strip, 0));
        // One column further in, the edge is found and the pixels beside it are shaded.
        strip.At(14, 3) = cRGBAPixel{};
        RunBevel(strip, out, flat);
        EXPECT_FALSE(nEngineTest::ImagesWithin(out, strip, 0));
    }
    // Highlights of the inner bevel scale with the source alpha, shadows do not. The two planes of a shape at a
    // different alpha differ too, so this is shown against the reference on half-transparent pixels that take a
    // highlight and a shadow, and against its variants with the alpha factor moved from the one to the other.
    {
        cRGBABlock half(48, 36);
        BevelShape(half, 4, 160);
        cRGBABlock out(48, 36), expected(48, 36), highlightFlat(48, 36), shadowScaled(48, 36);
        RunBevel(half, out, base);
        const cBevelCounts counts = BevelReference(half, expected, base);
        EXPECT_GT(counts.partialHighlights, 10);
        EXPECT_GT(counts.partialShadows, 10);
        EXPECT_TRUE(nEngineTest::ImagesWithin(out, expected, 1));
        BevelReference(half, highlightFlat, base, kBevelHighlightIgnoresAlpha);
        BevelReference(half, shadowScaled, base, kBevelShadowScalesWithAlpha);
        EXPECT_FALSE(nEngineTest::ImagesWithin(out, highlightFlat, 1));
        EXPECT_FALSE(nEngineTest::ImagesWithin(out, shadowScaled, 1));
    }
}

TEST(BevelEngine, MatchesTheReferenceWithOneWorkerAndAll) {
    const cBevelCase cases[] = {
        {0.8, 0.6, 6, 0, 0.8, 1.0, 0.5, 0xFFFFFFFF, 0xFF000000, 1.0, true, false},
        {2.5, 0.3, 4.5, 0, 1.0, 0.6, 0.0, 0xFFFFE080, 0xFF202060, 1.0, false, true},
        {-1.0, 1.2, 8, 4, 0.5, 1.5, 1.0, 0xFFFFFFFF, 0xFF000000, 1.0, true, true},
        {0.0, 0.0, 3, 3, 1.0, 1.0, 2.0, 0xFF00FF00, 0xFFFF0000, 0.9, true, true},
        {3.1, 0.9, 10.5, 6, 0.7, 0.7, 0.25, 0xFFFFFFFF, 0x80000000, 1.0 / 0.9, true, true},
        // The filter's largest width: the kernel reaches far beyond the image.
        {0.5, 0.7, 1000, 2, 1.0, 1.0, 0.5, 0xFFFFFFFF, 0xFF000000, 1.0, true, true},
    };
    uint32_t seed = 200;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "width " << c.width << " smooth " << c.smooth << " inner " << c.inner
                                        << " outer " << c.outer << " aspect " << c.aspect);
        // A soft shape with seeded holes, blots and half-transparent pixels.
        cRGBABlock source(56, 40);
        BevelShape(source, 6, 255);
        std::mt19937 random(seed++);
        for (int32_t k = 0; k < 60; ++k) {
            const int32_t x = int32_t(random() % 56), y = int32_t(random() % 40);
            source.At(x, y) = k % 3 == 0 ? cRGBAPixel{}
                                         : nEngineTest::Premultiply(uint8_t(random()), uint8_t(random()),
                                                                    uint8_t(random()), uint8_t(random()));
        }
        cRGBABlock expected(56, 40);
        BevelReference(source, expected, c);
        cRGBABlock all(56, 40);
        RunBevel(source, all, c);
        EXPECT_TRUE(nEngineTest::ImagesWithin(all, expected, 1));
        cRGBABlock one(56, 40);
        {
            nEngineTest::cWorkers workers(1);
            RunBevel(source, one, c);
        }
        EXPECT_TRUE(nEngineTest::ImagesWithin(one, all, 0));
    }
}

} // namespace
