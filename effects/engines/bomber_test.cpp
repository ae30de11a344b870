// The bomber engine: its probes' edge cases, the field against a reference that measures every sample's distance to
// the nearest edge corner and blurs and smooths it in double precision, and the same field from one worker and all.
#include "effects/engines/bomber.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

#include "effects/engines/internal/engine_test_support.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"

namespace {

// A disc of full alpha with a soft rim, on a transparent image.
void BomberDisc(cRGBABlock& image, double radius) {
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x) {
            const double d = std::hypot(x + 0.5 - image.Width() / 2.0, y + 0.5 - image.Height() / 2.0);
            image.At(x, y) = nEngineTest::Premultiply(90, 200, 30, uint8_t(255 * std::clamp(radius - d, 0.0, 1.0)));
        }
}

struct cBomberProbeResult {
    int32_t status;
    double direction = -1, vertical = -1, horizontal = -1, level = -1;
};

cBomberProbeResult BomberProbe(const nRender8::cBomber& bomber, int32_t x, int32_t y) {
    cBomberProbeResult p{};
    p.status = bomber.Probe(x, y, &p.direction, &p.vertical, &p.horizontal, &p.level);
    return p;
}

TEST(BomberEngine, ProbeEdgeCases) {
    // A fully covered image has no edge: every probe is flat, at level 1. A fully transparent one has nothing to
    // measure with: every probe answers outside.
    for (const bool covered : {true, false}) {
        cRGBABlock source(20, 16);
        const uint32_t fill = covered ? 0xFF102030 : 0;
        source.Fill(&fill);
        cMask16Block field(20, 16, 0);
        const nRender8::cBomber bomber(&field, &source, 6, 1.0, 0);
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 20; ++x) {
                const cBomberProbeResult p = BomberProbe(bomber, x, y);
                ASSERT_EQ(p.status, covered ? nRender8::cBomber::kFlat : nRender8::cBomber::kOutside) << x << ", " << y;
                ASSERT_EQ(p.level, 1.0);
                ASSERT_EQ(p.direction, -1) << "not written";
            }
    }

    // A disc: near its rim the probes find the slope, below its level; farther than about the radius from the rim
    // they are flat; outside it they find no covered neighbour.
    cRGBABlock disc(48, 48);
    BomberDisc(disc, 16);
    cMask16Block field(48, 48, 0);
    const nRender8::cBomber bomber(&field, &disc, 5, 1.0, 0);
    EXPECT_EQ(BomberProbe(bomber, 24, 24).status, nRender8::cBomber::kFlat) << "the middle";
    EXPECT_EQ(BomberProbe(bomber, 24, 24).level, 1.0);
    EXPECT_EQ(BomberProbe(bomber, 2, 2).status, nRender8::cBomber::kOutside) << "a corner outside the disc";
    const cBomberProbeResult rim = BomberProbe(bomber, 24 + 14, 24);
    ASSERT_EQ(rim.status, nRender8::cBomber::kSlope);
    EXPECT_LT(rim.level, 0.99);
    EXPECT_GT(rim.level, 0.0);
    // The slope on the right rim falls to the right: its direction points along the row.
    EXPECT_NEAR(std::cos(rim.direction), 0.0, 0.35);
    EXPECT_NEAR(rim.vertical, 128.0, 1.0);
    // On the rim the directions turn with the angle round the disc.
    const cBomberProbeResult top = BomberProbe(bomber, 24, 24 - 14);
    ASSERT_EQ(top.status, nRender8::cBomber::kSlope);
    EXPECT_GT(std::fabs(std::remainder(top.direction - rim.direction, 2 * std::numbers::pi)), 1.0);

    // A pixel whose upper neighbour is empty borrows the sample two rows down, its sign reversed: rows 0 .. 9 empty,
    // the rest covered.
    cRGBABlock half(16, 24);
    for (int32_t y = 10; y < 24; ++y)
        for (int32_t x = 0; x < 16; ++x)
            half.At(x, y) = ArgbPixel(0xFF808080);
    cMask16Block halfField(16, 24, 0);
    const nRender8::cBomber halfBomber(&halfField, &half, 6, 1.0, 0);
    auto f = [&](int32_t x, int32_t y) { return halfField.Row(y)[x] / 65535.0; };
    // Probe (6, 10): window columns 5, 6 and rows 9, 10; the upper right pixel (6, 9) is empty, (6, 11) is covered.
    const cBomberProbeResult borrowed = BomberProbe(halfBomber, 6, 10);
    ASSERT_EQ(borrowed.status, nRender8::cBomber::kSlope);
    const double g = f(6, 11);
    const double dv = f(6, 10) - -g;
    const double dh = f(6, 10) - f(5, 10);
    EXPECT_DOUBLE_EQ(borrowed.level, (g + f(5, 9) + f(5, 10) + f(6, 10)) / 4.0);
    EXPECT_DOUBLE_EQ(borrowed.direction, std::atan2(dh, dv) + std::numbers::pi);
    EXPECT_DOUBLE_EQ(borrowed.vertical, dv * 0.2 + 128);
    EXPECT_DOUBLE_EQ(borrowed.horizontal, dh * 0.2 + 128);
    // With the row two down empty as well there is nothing to borrow.
    half.At(6, 11) = cRGBAPixel{};
    EXPECT_EQ(BomberProbe(halfBomber, 6, 10).status, nRender8::cBomber::kOutside);
    // Outside the image, or with a field of another size, every probe is outside.
    EXPECT_EQ(BomberProbe(halfBomber, -1, 5).status, nRender8::cBomber::kOutside);
    EXPECT_EQ(BomberProbe(halfBomber, 16, 5).status, nRender8::cBomber::kOutside);
    cMask16Block wrong(15, 24, 0);
    const nRender8::cBomber mismatched(&wrong, &half, 6, 1.0, 0);
    EXPECT_EQ(BomberProbe(mismatched, 6, 12).status, nRender8::cBomber::kOutside);
}

// The field as the bomber describes it, worked out sample by sample.
std::vector<double> BomberReferenceField(const cRGBABlock& source, double radius, double aspect, int32_t smooth) {
    const int32_t w = source.Width();
    const int32_t h = source.Height();
    auto covered = [&](int32_t x, int32_t y) { return source.At(x, y).a > 8; };
    std::vector<std::pair<int32_t, int32_t>> corners;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x + 2 < w; ++x) {
            const bool edge =
                y + 1 < h ? covered(x, y) + covered(x + 1, y) + covered(x, y + 1) + covered(x + 1, y + 1) != 0 &&
                                covered(x, y) + covered(x + 1, y) + covered(x, y + 1) + covered(x + 1, y + 1) != 4
                          : covered(x, y) != covered(x + 1, y);
            if (edge)
                corners.push_back({x + 1, y + 1});
        }
    const int32_t n = 2 * int32_t(std::ceil(radius));
    std::vector<double> f(size_t(w) * h, 65535);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            for (const auto& [cx, cy] : corners) {
                if (x - cx + n / 2 < 0 || y - cy + n / 2 < 0 || x - cx + n / 2 >= n || y - cy + n / 2 >= n)
                    continue;
                const double d = std::hypot(x - cx + 0.5, (y - cy + 0.5) * aspect);
                f[size_t(y) * w + x] =
                    std::min(f[size_t(y) * w + x], d >= radius ? 65535 : std::floor(65535 / radius * d));
            }
    // The Gaussian of radius 3 (at most the size - 2), rows then columns, the border samples repeated outward.
    auto blur = [&](bool rows) {
        const int32_t length = rows ? w : h;
        const double r = std::min(3.0, length - 2.0);
        if (r <= 0)
            return;
        const int32_t taps = int32_t(std::floor(r)) + 1;
        std::vector<double> weight(static_cast<size_t>(taps), 0.0);
        double total = 0;
        for (int32_t i = 0; i < taps; ++i) {
            // A tap at one radius weighs 2 exactly; the exponential may land a hair below it.
            weight[size_t(i)] = std::floor(256 * std::exp(-std::log(128.0) * i * i / (r * r)) + 1e-9);
            total += (i == 0 ? 1 : 2) * weight[size_t(i)];
        }
        const std::vector<double> in = f;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                double sum = 0;
                for (int32_t i = 1 - taps; i < taps; ++i) {
                    const int32_t sx = rows ? std::clamp(x + i, 0, w - 1) : x;
                    const int32_t sy = rows ? y : std::clamp(y + i, 0, h - 1);
                    sum += weight[size_t(std::abs(i))] * in[size_t(sy) * w + sx];
                }
                f[size_t(y) * w + x] = std::floor(sum / total);
            }
    };
    blur(true);
    blur(false);
    if (smooth > 1) {
        for (int32_t i = 0; i < w * h; ++i)
            f[size_t(i)] = std::floor(f[size_t(i)] * source.Pixels()[i].a / 255.0 + 0.5);
        const int32_t dw = 2 * int32_t(std::ceil(double(smooth))) + 1;
        const int32_t dh = 2 * int32_t(std::ceil(smooth / aspect)) + 1;
        std::vector<std::pair<int32_t, int32_t>> disc;
        for (int32_t i = 0; i < dh; ++i)
            for (int32_t j = 0; j < dw; ++j)
                if (std::hypot(j + 0.5 - dw / 2, (i + 0.5 - dh / 2) * aspect) <= smooth)
                    disc.push_back({j - dw / 2, i - dh / 2});
        const std::vector<double> in = f;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                double sum = 0;
                for (const auto& [dx, dy] : disc)
                    sum += in[size_t(std::clamp(y + dy, 0, h - 1)) * w + std::clamp(x + dx, 0, w - 1)];
                f[size_t(y) * w + x] = std::floor(sum / double(disc.size()));
            }
    }
    return f;
}

TEST(BomberEngine, FieldMatchesTheReferenceWithOneWorkerAndAll) {
    struct {
        int32_t width, height;
        double radius, aspect;
        int32_t smooth;
    } cases[] = {
        {3, 3, 2, 1.0, 0},
        {4, 40, 3, 1.0, 0},
        {48, 40, 5, 1.0, 0},
        {48, 40, 7.5, 0.9, 0},
        {64, 48, 6, 1.0, 3},
        {64, 48, 4, 1.0 / 0.9, 5},
        {37, 29, 10, 1.0, 2},
        // The filter's largest radius: the kernel reaches far beyond the image.
        {24, 20, 4000, 1.0, 0},
        {5, 31, 4000, 0.9, 3},
    };
    uint32_t seed = 300;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " radius " << c.radius << " aspect "
                                        << c.aspect << " smooth " << c.smooth);
        cRGBABlock source(c.width, c.height);
        BomberDisc(source, std::min(c.width, c.height) / 3.0);
        std::mt19937 random(seed++);
        for (int32_t k = 0; k < c.width * c.height / 20; ++k)
            source.At(int32_t(random() % uint32_t(c.width)), int32_t(random() % uint32_t(c.height))) =
                nEngineTest::Premultiply(1, 2, 3, uint8_t(random()));
        const std::vector<double> expected = BomberReferenceField(source, c.radius, c.aspect, c.smooth);
        cMask16Block all(c.width, c.height, 0);
        { const nRender8::cBomber bomber(&all, &source, c.radius, c.aspect, c.smooth); }
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t x = 0; x < c.width; ++x)
                ASSERT_NEAR(all.Row(y)[x], expected[size_t(y) * c.width + x], 2) << x << ", " << y;
        cMask16Block one(c.width, c.height, 0);
        {
            nEngineTest::cWorkers workers(1);
            const nRender8::cBomber bomber(&one, &source, c.radius, c.aspect, c.smooth);
        }
        ASSERT_EQ(std::memcmp(one.mSamples, all.mSamples, size_t(c.width) * c.height * 2), 0);
    }
}

} // namespace
