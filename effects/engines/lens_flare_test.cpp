// The lens flare engine: placement and clipping of elements, the render orders, occlusion measured around the light
// (against a reference over every pixel of the image), and glows: shapes, the centre pixel, saturation and the
// circle against a per-pixel reference in doubles.
#include "effects/engines/lens_flare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using nRender8::cFlareGeneric;
using nRender8::cLensFlare;

const cRGBAPixel kFlareWhite = {255, 255, 255, 255};

// Bright at the centre, dark at the rim.
cProfile CentreBright() {
    cProfile profile;
    profile.FlipHorizontal();
    return profile;
}

bool SameFlareImage(const cRGBABlock& a, const cRGBABlock& b) {
    return std::memcmp(a.Pixels(), b.Pixels(), size_t(a.Width()) * a.Height() * 4) == 0;
}

// An element that records the order it was drawn in.
class cRecordingFlare : public nRender8::cFlare {
public:
    cRecordingFlare(double position, std::vector<double>* drawn)
        : cFlare(kFlareWhite, 1, 5, position, 0, 0, 0, 1), mDrawn(drawn) {}
    void Draw(cRGBABlock*, int32_t) override { mDrawn->push_back(Position()); }
    std::vector<double>* mDrawn;
};

TEST(LensFlareEngine, EdgeCases) {
    const cProfile bright = CentreBright();
    // A box wholly outside is not drawn.
    {
        cRGBABlock image(60, 40);
        cLensFlare flare(-100, -100, 30, 20, 1, nullptr, 0, 3, 0);
        flare.AddElement(new cFlareGeneric(kFlareWhite, 1, 10, 0, 0, 0, 0, kFlareWhite, bright, 1));
        flare.Render(&image, 0);
        cRGBABlock empty(60, 40);
        EXPECT_TRUE(SameFlareImage(image, empty));
        cFlareGeneric element(kFlareWhite, 1, 10, 0, 0, 0, 0, kFlareWhite, bright, 1);
        element.Place(10, 75, 20, 0, 0);
        EXPECT_FALSE(element.Clip(60, 40));
        element.Place(10, 65, 20, 0, 0);
        EXPECT_TRUE(element.Clip(60, 40));
        double x0, y0, x1, y1;
        element.GetBox(x0, y0, x1, y1);
        EXPECT_EQ(x0, 55);
        EXPECT_EQ(x1, 60);
    }
    // An opaque occluder over the source (mode 0) takes all the light away.
    {
        cRGBABlock occluder(60, 40);
        const uint32_t black = 0xFF000000u;
        occluder.Fill(&black);
        cLensFlare flare(30, 20, 50, 30, 1, &occluder, cLensFlare::kOccludedDims, 3, 0);
        EXPECT_EQ(flare.Intensity(), 0);
        cRGBABlock image(60, 40);
        flare.AddElement(
            new cFlareGeneric(flare.FlareColour(), flare.Intensity(), 10, 0, 0, 0, 0, kFlareWhite, bright, 1));
        flare.Render(&image, 0);
        EXPECT_TRUE(SameFlareImage(image, cRGBABlock(60, 40)));
    }
    // The orders: list, reverse, nearest the source first, farthest first.
    {
        const double positions[] = {0.5, 0.1, 0.9, 0.3};
        const std::vector<double> expected[] = {
            {0.5, 0.1, 0.9, 0.3}, {0.3, 0.9, 0.1, 0.5}, {0.1, 0.3, 0.5, 0.9}, {0.9, 0.5, 0.3, 0.1}};
        for (int32_t order = 0; order < 4; ++order) {
            std::vector<double> drawn;
            cLensFlare flare(10, 10, 50, 30, 1, nullptr, 0, 3, order);
            for (double p : positions)
                flare.AddElement(new cRecordingFlare(p, &drawn));
            cRGBABlock image(60, 40);
            flare.Render(&image, 0);
            EXPECT_EQ(drawn, expected[order]) << order;
        }
    }
    // Roundness beyond 2 draws nothing; roundness 0 is a circle of the size whatever the sides.
    {
        cRGBABlock none(60, 40), circle(60, 40), rounded(60, 40);
        cFlareGeneric star(kFlareWhite, 1, 12, 0, 5, 2.5, 0.3, kFlareWhite, bright, 1);
        star.Place(12, 30, 20, 0, 0);
        ASSERT_TRUE(star.Clip(60, 40));
        star.Draw(&none, 0);
        EXPECT_TRUE(SameFlareImage(none, cRGBABlock(60, 40)));
        cFlareGeneric round(kFlareWhite, 1, 12, 0, 0, 0, 0, kFlareWhite, bright, 1);
        cFlareGeneric pentagon(kFlareWhite, 1, 12, 0, 5, 0, 0.3, kFlareWhite, bright, 1);
        round.Place(12, 30.3, 20.6, 0, 0);
        pentagon.Place(12, 30.3, 20.6, 0, 0);
        ASSERT_TRUE(round.Clip(60, 40) && pentagon.Clip(60, 40));
        round.Draw(&circle, 0);
        pentagon.Draw(&rounded, 0);
        int32_t worst = 0;
        for (int32_t i = 0; i < 60 * 40; ++i)
            worst = std::max(worst, std::abs(circle.Pixels()[i].a - rounded.Pixels()[i].a));
        EXPECT_LE(worst, 1);
        EXPECT_GT(circle.At(30, 20).a, 200);
    }
    // Light adds up and saturates.
    {
        cRGBABlock image(60, 40);
        cLensFlare flare(30, 20, 50, 30, 1, nullptr, 0, 3, 0);
        for (int32_t i = 0; i < 2; ++i)
            flare.AddElement(new cFlareGeneric(kFlareWhite, 1, 10, 0, 6, 0.5, 0, kFlareWhite, bright, 1));
        flare.Render(&image, 0);
        EXPECT_EQ(image.At(30, 20), kFlareWhite);
    }
    // The exact centre of a polygonal glow takes the profile at c = 0 (table entry 255).
    {
        cRGBABlock image(60, 40);
        cFlareGeneric star(kFlareWhite, 0.5, 10, 0, 6, 1.5, 0.2, cRGBAPixel{0, 200, 0, 200}, bright, 1);
        star.Place(10, 30, 20, 0, 0);
        ASSERT_TRUE(star.Clip(60, 40));
        star.Draw(&image, 0);
        uint16_t table[257];
        bright.EvaluateTable16(table, 256);
        const uint32_t v = uint32_t(table[255] * 256.0 / 65535.0 * 0.5);
        EXPECT_EQ(image.At(30, 20), (cRGBAPixel{0, uint8_t(v * 200 / 256), 0, uint8_t(v * 200 / 256)}));
    }
}

TEST(LensFlareEngine, OcclusionMatchesAReferenceOverTheWholeImage) {
    cRGBABlock image(50, 40);
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 50; ++x) {
            const uint8_t a = uint8_t((x * 37 + y * 11) % 256);
            image.At(x, y) = {uint8_t(a / 3), uint8_t(a / 2), uint8_t(a % (x + 1)), a};
        }
    struct {
        double sx, sy, radius;
        int32_t mode;
    } cases[] = {{20.7, 15.2, 3, 0}, {20.7, 15.2, 6.5, 1}, {2.1, 38.9, 5, 2}, {49.5, 0.2, 4, 3},
                 {25, 20, 0, 0},     {-3, 10, 4, 1},       {80, 10, 4, 1},    {25, 20, 3, 7}};
    for (const auto& c : cases) {
        double factor;
        cRGBAPixel colour;
        cLensFlare::MeasureOcclusion(image, c.sx, c.sy, c.mode, c.radius, factor, colour);
        int64_t count = 0, sums[4] = {0, 0, 0, 0};
        for (int32_t y = 0; y < 40; ++y)
            for (int32_t x = 0; x < 50; ++x) {
                const double dy = y - std::trunc(c.sy), dx = x - std::trunc(c.sx);
                if (std::abs(dx) > c.radius + 1 || std::abs(dy) > c.radius + 1 || dx * dx + dy * dy > c.radius * c.radius)
                    continue;
                const cRGBAPixel p = image.At(x, y);
                sums[0] += p.b, sums[1] += p.g, sums[2] += p.r, sums[3] += p.a;
                ++count;
            }
        double wantFactor = 0;
        cRGBAPixel wantColour = kFlareWhite;
        if (count > 0) {
            const double alpha = double(sums[3]) / double(count) / 255.0;
            const int32_t mean[4] = {int32_t(sums[0] / count), int32_t(sums[1] / count), int32_t(sums[2] / count),
                                     int32_t(sums[3] / count)};
            if (c.mode == 0)
                wantFactor = 1 - alpha;
            if (c.mode == 1 || c.mode == 3)
                wantFactor = alpha;
            if (c.mode == 2) {
                wantFactor = 1;
                wantColour = {uint8_t(mean[0] + 255 - mean[3]), uint8_t(mean[1] + 255 - mean[3]),
                              uint8_t(mean[2] + 255 - mean[3]), 255};
            }
            if (c.mode == 3)
                wantColour = {uint8_t(mean[0]), uint8_t(mean[1]), uint8_t(mean[2]), uint8_t(mean[3])};
        }
        EXPECT_NEAR(factor, wantFactor, 1e-12) << c.sx << "," << c.sy << " mode " << c.mode;
        EXPECT_EQ(colour, wantColour) << c.sx << "," << c.sy << " mode " << c.mode;
    }
}

// A round glow: each pixel (at its index, no half-pixel offset) within the radius gains v x colour / 256 with
// v = profile(1 - c) x 256 / 65535 x intensity and c its distance over the size.
TEST(LensFlareEngine, CircleGlowMatchesThePerPixelReference) {
    struct {
        double cx, cy, size, intensity, aspect;
        cRGBAPixel colour, flare;
    } cases[] = {
        {30.25, 20.5, 14, 1, 1, {255, 255, 255, 255}, {255, 255, 255, 255}},
        {10.7, 33.1, 22, 0.6, 1, {40, 180, 220, 230}, {200, 255, 100, 255}},
        {45, 12, 9.5, 3, 2, {255, 0, 0, 255}, {255, 255, 255, 255}},
    };
    const cProfile bright = CentreBright();
    uint16_t table[257];
    bright.EvaluateTable16(table, 256);
    for (const auto& c : cases) {
        cRGBABlock image(60, 45);
        for (int32_t i = 0; i < 60 * 45; ++i)
            image.Pixels()[i] = {uint8_t(i % 50), uint8_t(i % 70), uint8_t(i % 30), uint8_t(100 + i % 90)};
        cRGBABlock before = cRGBABlock::CopyConstruct(image);
        cFlareGeneric glow(c.flare, c.intensity, c.size, 0, 0, 0, 0, c.colour, bright, c.aspect);
        glow.Place(c.size, c.cx, c.cy, 0, 0);
        ASSERT_TRUE(glow.Clip(60, 45));
        glow.Draw(&image, 0);
        const double tinted[4] = {std::round(c.colour.b * c.flare.b / 255.0), std::round(c.colour.g * c.flare.g / 255.0),
                                  std::round(c.colour.r * c.flare.r / 255.0), double(c.colour.a)};
        int32_t worst = 0;
        for (int32_t y = 0; y < 45; ++y)
            for (int32_t x = 0; x < 60; ++x) {
                const double distance = std::hypot(x - c.cx, (y - c.cy) * c.aspect);
                double add = 0;
                double gained[4] = {0, 0, 0, 0};
                if (distance <= c.size) {
                    const double level = std::floor(table[int32_t(255 - distance / c.size * 255)] * 256.0 / 65535.0 *
                                                    c.intensity);
                    add = level;
                    for (int32_t k = 0; k < 4; ++k)
                        gained[k] = std::floor(add * tinted[k] / 256);
                }
                const cRGBAPixel p = before.At(x, y), o = image.At(x, y);
                const double want[4] = {std::min(255.0, p.b + gained[0]), std::min(255.0, p.g + gained[1]),
                                        std::min(255.0, p.r + gained[2]), std::min(255.0, p.a + gained[3])};
                const uint8_t got[4] = {o.b, o.g, o.r, o.a};
                for (int32_t k = 0; k < 4; ++k)
                    worst = std::max(worst, int32_t(std::abs(got[k] - want[k])));
            }
        EXPECT_LE(worst, 1) << c.cx << "," << c.cy;
    }
}

} // namespace
