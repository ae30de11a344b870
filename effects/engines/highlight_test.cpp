// The highlight engine: the cases where it must leave pixels alone, flat normals on a shape without edges (lit
// against a per-pixel reference of the point light in doubles), normals that lean towards the nearest edge, the
// alpha it keeps, and the same bytes whatever the thread count.
#include "effects/engines/highlight.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "effects/values/profile.h"
#include "foundation/system_info.h"

namespace {

// A disc of radius r in the middle, premultiplied colours varying across it, transparent around it.
void PaintHighLightDisc(cRGBABlock& image, double r) {
    const double cx = image.Width() / 2.0, cy = image.Height() / 2.0;
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x) {
            const bool inside = std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= r;
            const uint8_t a = inside ? uint8_t(200 + (x + y) % 56) : 0;
            image.At(x, y) = inside ? cRGBAPixel{uint8_t(x % (a + 1)), uint8_t(y % (a + 1)), uint8_t(a / 2), a}
                                    : cRGBAPixel{};
        }
}

void PaintHighLightOpaque(cRGBABlock& image) {
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x)
            image.At(x, y) = {uint8_t(x * 3), uint8_t(y * 5), uint8_t(x + y), 255};
}

// Ramp entry i: red i, blue 255 - i, opaque.
std::vector<cRGBAPixel> HighLightIndexRamp() {
    std::vector<cRGBAPixel> ramp(256);
    for (int32_t i = 0; i < 256; ++i)
        ramp[size_t(i)] = {uint8_t(255 - i), 0, uint8_t(i), 255};
    return ramp;
}

bool SameHighLightImage(const cRGBABlock& a, const cRGBABlock& b) {
    return std::memcmp(a.Pixels(), b.Pixels(), size_t(a.Width()) * a.Height() * 4) == 0;
}

class HighLightEngine : public testing::Test {
protected:
    void TearDown() override { nOS::SetProcessorOverride(0); }
};

TEST_F(HighLightEngine, EdgeCases) {
    cRGBABlock disc(48, 40);
    PaintHighLightDisc(disc, 15);
    nRender8::cHighLightSettings lit;
    lit.pointLight = true;
    lit.lightColour = {255, 255, 255, 255};
    lit.lightX = 10;
    lit.lightY = 5;
    lit.lightZ = 30;
    lit.rayLength = 20;
    // Ray length 0, or neither light nor gradient: an exact copy.
    for (int32_t variant = 0; variant < 2; ++variant) {
        nRender8::cHighLightSettings s = lit;
        if (variant == 0)
            s.rayLength = 0;
        else
            s.pointLight = false;
        cRGBABlock out(48, 40);
        const uint32_t marker = 0x55667788u;
        out.Fill(&marker);
        nRender8::RenderHighLight(&disc, &out, s);
        EXPECT_TRUE(SameHighLightImage(out, disc)) << variant;
    }
    // Transparent pixels stay transparent; the lit ones keep their alpha.
    {
        cRGBABlock out(48, 40);
        nRender8::RenderHighLight(&disc, &out, lit);
        for (int32_t i = 0; i < 48 * 40; ++i) {
            EXPECT_EQ(out.Pixels()[i].a, disc.Pixels()[i].a) << i;
            if (disc.Pixels()[i].a == 0) {
                EXPECT_EQ(out.Pixels()[i], cRGBAPixel{}) << i;
            }
        }
    }
    // No edge anywhere: opposite rays cancel, every normal is straight up, so every pixel takes the middle of the
    // ramp (index (0 + 1) x 128 - 1 = 127).
    {
        cRGBABlock opaque(40, 30);
        PaintHighLightOpaque(opaque);
        nRender8::cHighLightSettings s;
        s.gradient = true;
        s.ramp = HighLightIndexRamp();
        s.replaceColour = true;
        s.rayLength = 25;
        cRGBABlock out(40, 30);
        nRender8::RenderHighLight(&opaque, &out, s);
        for (int32_t i = 0; i < 40 * 30; ++i)
            ASSERT_EQ(out.Pixels()[i], s.ramp[127]) << i;
    }
    // An odd ray count works as the next even one.
    {
        nRender8::cHighLightSettings odd = lit, even = lit;
        odd.rays = 7;
        even.rays = 8;
        cRGBABlock a(48, 40), b(48, 40);
        nRender8::RenderHighLight(&disc, &a, odd);
        nRender8::RenderHighLight(&disc, &b, even);
        EXPECT_TRUE(SameHighLightImage(a, b));
    }
    // Replace colour without the gradient: the alpha follows the light instead of the source.
    {
        nRender8::cHighLightSettings s = lit;
        s.replaceColour = true;
        cRGBABlock out(48, 40);
        nRender8::RenderHighLight(&disc, &out, s);
        int32_t differing = 0;
        for (int32_t i = 0; i < 48 * 40; ++i)
            differing += out.Pixels()[i].a != disc.Pixels()[i].a ? 1 : 0;
        EXPECT_GT(differing, 100);
    }
    // Field 1: even rows are not written.
    {
        nRender8::cHighLightSettings s = lit;
        s.field = 1;
        cRGBABlock out(48, 40);
        const uint32_t marker = 0x55667788u;
        out.Fill(&marker);
        nRender8::RenderHighLight(&disc, &out, s);
        for (int32_t y = 0; y < 40; ++y)
            EXPECT_EQ(out.At(24, y) == ArgbPixel(marker), (y & 1) == 0) << y;
    }
}

// Flat normals (an opaque image): the light at pixel (x, y) is w = the height of the unit vector to the light, the
// falloff the straight profile scaled by the intensity (a table of floats), the light weighted by it composed over
// the pixel.
TEST_F(HighLightEngine, PointLightMatchesTheReferenceOnFlatNormals) {
    struct {
        double lx, ly, lz, intensity;
        cRGBAPixel colour;
    } cases[] = {
        {20, 15, 10, 1.0, {255, 255, 255, 255}},
        {-30, 50, 25, 0.7, {40, 200, 90, 220}},
        {5, 5, 3, 1.5, {0, 0, 128, 128}},
    };
    cRGBABlock opaque(40, 30);
    PaintHighLightOpaque(opaque);
    const cProfile straight;
    for (const auto& c : cases) {
        nRender8::cHighLightSettings s;
        s.pointLight = true;
        s.lightColour = c.colour;
        s.lightX = c.lx;
        s.lightY = c.ly;
        s.lightZ = c.lz;
        s.intensity = c.intensity;
        s.heightProfile = &straight;
        s.falloffProfile = &straight;
        s.rayLength = 12;
        cRGBABlock out(40, 30);
        nRender8::RenderHighLight(&opaque, &out, s);
        int32_t worst = 0;
        for (int32_t y = 0; y < 30; ++y)
            for (int32_t x = 0; x < 40; ++x) {
                const double vx = c.lx - (x + 0.5), vy = c.ly - (y + 0.5);
                const double w = c.lz / std::sqrt(vx * vx + vy * vy + c.lz * c.lz);
                // The falloff table holds floats.
                const float falloff = float(std::min(1.0, std::floor(w * 4096) / 4096 * c.intensity));
                const double q = std::floor(falloff * 256.0f);
                const double light[4] = {std::floor(c.colour.b * q / 256), std::floor(c.colour.g * q / 256),
                                         std::floor(c.colour.r * q / 256), std::floor(c.colour.a * q / 256)};
                const cRGBAPixel p = opaque.At(x, y), o = out.At(x, y);
                const double under[3] = {double(p.b), double(p.g), double(p.r)};
                const uint8_t got[3] = {o.b, o.g, o.r};
                for (int32_t k = 0; k < 3; ++k) {
                    const double want = std::min(255.0, light[k] + under[k] * (255 - light[3]) / 255);
                    worst = std::max(worst, int32_t(std::ceil(std::abs(got[k] - want))));
                }
                ASSERT_EQ(o.a, 255);
            }
        EXPECT_LE(worst, 1) << c.lx << "," << c.ly;
    }
}

// Near the left rim of a disc the normal leans left, near the right rim right: the gradient along +x picks low ramp
// entries on the left and high ones on the right, the middle near 127.
TEST_F(HighLightEngine, NormalsLeanTowardsTheNearestEdge) {
    cRGBABlock disc(64, 64);
    PaintHighLightDisc(disc, 24);
    nRender8::cHighLightSettings s;
    s.gradient = true;
    s.ramp = HighLightIndexRamp();
    s.replaceColour = true;
    s.rayLength = 60;
    s.rays = 64;
    cRGBABlock out(64, 64);
    nRender8::RenderHighLight(&disc, &out, s);
    auto index = [&](int32_t x, int32_t y) {
        const cRGBAPixel p = out.At(x, y);
        return int32_t(p.r) * 255 / std::max<int32_t>(p.a, 1);
    };
    EXPECT_LT(index(10, 32), 90);
    EXPECT_GT(index(53, 32), 165);
    EXPECT_NEAR(index(32, 32), 127, 20);
}

TEST_F(HighLightEngine, OneWorkerAndAllGiveTheSameBytes) {
    cRGBABlock disc(200, 150);
    PaintHighLightDisc(disc, 60);
    nRender8::cHighLightSettings s;
    s.pointLight = true;
    s.lightColour = {200, 220, 255, 255};
    s.gradient = true;
    s.ramp = HighLightIndexRamp();
    s.gradientX = 0.6;
    s.gradientY = -0.8;
    s.lightX = 40;
    s.lightY = 30;
    s.lightZ = 50;
    s.rayLength = 40;
    cRGBABlock results[2] = {cRGBABlock(200, 150), cRGBABlock(200, 150)};
    for (int32_t run = 0; run < 2; ++run) {
        nOS::SetProcessorOverride(run == 0 ? 1 : 8);
        nRender8::RenderHighLight(&disc, &results[run], s);
    }
    EXPECT_TRUE(SameHighLightImage(results[0], results[1]));
}

} // namespace
