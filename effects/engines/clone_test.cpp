// The clone engine: its edge cases, then seeded images against a reference that reflects each destination pixel
// centre across the line and samples the source bilinearly in double precision.
#include "effects/engines/clone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>

#include "effects/engines/internal/engine_test_support.h"
#include "image/rgba_block.h"

namespace {

// The source bilinearly at (x, y) (pixel centres at + 0.5), transparent outside.
cRGBAPixel CloneBilinear(const cRGBABlock& image, double x, double y) {
    const double fx = x - 0.5;
    const double fy = y - 0.5;
    const double x0 = std::floor(fx);
    const double y0 = std::floor(fy);
    double sum[4] = {0, 0, 0, 0};
    for (int32_t dy = 0; dy < 2; ++dy)
        for (int32_t dx = 0; dx < 2; ++dx) {
            const int32_t px = int32_t(x0) + dx;
            const int32_t py = int32_t(y0) + dy;
            if (px < 0 || py < 0 || px >= image.Width() || py >= image.Height())
                continue;
            const double w = (dx ? fx - x0 : 1 - (fx - x0)) * (dy ? fy - y0 : 1 - (fy - y0));
            const cRGBAPixel p = image.At(px, py);
            sum[0] += w * p.b;
            sum[1] += w * p.g;
            sum[2] += w * p.r;
            sum[3] += w * p.a;
        }
    return cRGBAPixel{uint8_t(std::lround(sum[0])), uint8_t(std::lround(sum[1])), uint8_t(std::lround(sum[2])),
                      uint8_t(std::lround(sum[3]))};
}

struct cCloneCase {
    double x, y, opacity, angle;
    bool mirrorOnly;
    int32_t field;
};

// Whether (j, i) lies on the mirror side, and the source position that pixel centre reflects to.
bool CloneMirrorSide(const cCloneCase& c, int32_t j, int32_t i, double& sx, double& sy) {
    const double a = c.angle * std::numbers::pi / 180.0;
    const double s = std::sin(a);
    const double co = std::cos(a);
    const double d = s * (j + 0.5 - c.x) + co * (i + 0.5 - c.y);
    sx = j + 0.5 - 2 * d * s;
    sy = i + 0.5 - 2 * d * co;
    return s * (j - c.x) + co * (i - c.y) >= 0;
}

void RunClone(const cRGBABlock& source, cRGBABlock& destination, const cCloneCase& c, uint32_t clear = 0) {
    destination.Fill(&clear);
    const double point[2] = {c.x, c.y};
    nRender8::RenderClone(&destination, &source, point, c.opacity, c.angle, c.mirrorOnly, c.field);
}

TEST(CloneEngine, EdgeCases) {
    cRGBABlock source(12, 8);
    nEngineTest::FillRandom(source, 7, true);
    const cRGBAPixel marker = ArgbPixel(0xFF0A0B0C);
    struct {
        const char* name;
        cCloneCase c;
        // What pixel (j, i) must be: 0 transparent, 1 the source pixel, 2 the mirror of source column
        // 2x - 1 - j at full opacity (where that lies outside the source, the caller's cleared value is kept),
        // 3 the caller's cleared value (here a marker, for the rows of the other field).
        int32_t (*expect)(int32_t j, int32_t i);
    } cases[] = {
        // Opacity 0: the mirror side is fully transparent; the other side keeps the source.
        {"opacity 0", {6, 0, 0.0, 90, false, 0}, [](int32_t j, int32_t) { return j >= 6 ? 0 : 1; }},
        // The point outside the image: everything on one side of the line.
        {"point left of the image", {-10, 0, 1.0, 90, false, 0}, [](int32_t, int32_t) { return 0; }},
        {"point right of the image", {30, 0, 1.0, 90, false, 0}, [](int32_t, int32_t) { return 1; }},
        {"point right, mirror only", {30, 0, 1.0, 90, true, 0}, [](int32_t, int32_t) { return 0; }},
        // Pixels on the line (column 4) belong to the mirror side: they show source column 3.
        {"on the line", {4, 0, 1.0, 90, false, 0}, [](int32_t j, int32_t) { return j >= 4 ? 2 : 1; }},
        {"on the line, mirror only", {4, 0, 1.0, 90, true, 0}, [](int32_t j, int32_t) { return j >= 4 ? 2 : 0; }},
        // Field 1: only odd rows are written.
        {"field 1", {4, 0, 1.0, 90, false, 1}, [](int32_t j, int32_t i) { return i % 2 == 0 ? 3
                                                                                 : j >= 4   ? 2
                                                                                            : 1; }},
        {"field 2", {4, 0, 1.0, 90, true, 2}, [](int32_t j, int32_t i) { return i % 2 == 1 ? 3
                                                                                : j >= 4   ? 2
                                                                                           : 0; }},
    };
    for (const auto& c : cases) {
        uint32_t clear = 0;
        if (c.c.field != 0)
            clear = 0xFF0A0B0C;
        cRGBABlock destination(12, 8);
        RunClone(source, destination, c.c, clear);
        for (int32_t i = 0; i < 8; ++i)
            for (int32_t j = 0; j < 12; ++j) {
                const int32_t kind = c.expect(j, i);
                const int32_t from = 2 * int32_t(c.c.x) - 1 - j;
                const cRGBAPixel want = kind == 0                ? cRGBAPixel{}
                                        : kind == 1              ? source.At(j, i)
                                        : kind == 3              ? marker
                                        : from >= 0 && from < 12 ? source.At(from, i)
                                                                 : ArgbPixel(clear);
                const cRGBAPixel got = destination.At(j, i);
                const int32_t d[4] = {got.b - want.b, got.g - want.g, got.r - want.r, got.a - want.a};
                for (int32_t v : d)
                    ASSERT_LE(std::abs(v), 1) << c.name << " at " << j << ", " << i << ": "
                                              << nEngineTest::Describe(got) << " for " << nEngineTest::Describe(want);
            }
    }
}

TEST(CloneEngine, MatchesTheReference) {
    const cCloneCase cases[] = {
        // The filter's default: a vertical line through the middle.
        {32, 20, 1.0, 90, false, 0},
        // A horizontal line; the mirror side is below it.
        {0, 17, 0.5, 0, false, 0},
        {10.25, 30.5, 0.75, 180, true, 0},
        {40, 24, 1.0, 30, false, 0},
        {20, 10, 0.3, 135, true, 0},
        {33.3, 21.7, 1.0, -61, false, 2},
    };
    cRGBABlock source(64, 48);
    nEngineTest::FillRandom(source, 21);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "point " << c.x << ", " << c.y << " angle " << c.angle << " opacity "
                                        << c.opacity << " field " << c.field);
        cRGBABlock destination(64, 48);
        RunClone(source, destination, c);
        const uint32_t w = uint32_t(c.opacity * 256);
        int32_t compared = 0;
        for (int32_t i = 0; i < 48; ++i) {
            if (c.field == 2 && i % 2 == 1) {
                ASSERT_EQ(destination.At(5, i), cRGBAPixel{});
                continue;
            }
            for (int32_t j = 0; j < 64; ++j) {
                double sx, sy;
                const cRGBAPixel got = destination.At(j, i);
                if (!CloneMirrorSide(c, j, i, sx, sy)) {
                    ASSERT_EQ(got, c.mirrorOnly ? cRGBAPixel{} : source.At(j, i)) << j << ", " << i;
                    continue;
                }
                // Away from the source's edges, where the mapper's quad edge decides, the reflected sample.
                if (sx < 1.5 || sy < 1.5 || sx > 62.5 || sy > 46.5)
                    continue;
                const cRGBAPixel m = CloneBilinear(source, sx, sy);
                const cRGBAPixel want{uint8_t(m.b * w >> 8), uint8_t(m.g * w >> 8), uint8_t(m.r * w >> 8),
                                      uint8_t(m.a * w >> 8)};
                const int32_t d[4] = {got.b - want.b, got.g - want.g, got.r - want.r, got.a - want.a};
                for (int32_t v : d)
                    ASSERT_LE(std::abs(v), 1) << j << ", " << i << ": " << nEngineTest::Describe(got) << " for "
                                              << nEngineTest::Describe(want);
                ++compared;
            }
        }
        EXPECT_GT(compared, 100);
    }
}

TEST(CloneEngine, LeavesMismatchedImagesAlone) {
    cRGBABlock source(6, 6);
    nEngineTest::FillRandom(source, 2, true);
    cRGBABlock destination(6, 5);
    const double point[2] = {3, 3};
    nRender8::RenderClone(&destination, &source, point, 1.0, 90, false, 0);
    EXPECT_TRUE(destination.IsEmpty());
    // Source and destination the same image: nothing, since the mirror would read what it has drawn.
    cRGBABlock copy = cRGBABlock::CopyConstruct(source);
    nRender8::RenderClone(&source, &source, point, 1.0, 90, false, 0);
    EXPECT_TRUE(nEngineTest::ImagesWithin(source, copy, 0));
}

} // namespace
