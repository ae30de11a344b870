// Twirl and wave: their edge cases, then seeded images against a per-pixel double-precision reference with its own
// bilinear read (transparent outside), and the same bytes with one worker and with all.
#include "effects/engines/twirl_wave.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>

#include "effects/engines/internal/engine_test_support.h"
#include "image/rgba_block.h"

namespace {

constexpr double kTwirlPi = 3.14159265358979323846;
// Destinations are filled with this value before rendering, so a pixel that still holds it counts
// as not written.
const cRGBAPixel kTwirlMarker{7, 7, 7, 7};

// Bilinear read at a position where pixel centres sit at half-integers, neighbours outside transparent, rounded.
cRGBAPixel TwirlReferenceSample(const cRGBABlock& image, double x, double y) {
    // Shifting by half a pixel makes the whole part of u the left neighbour and the rest the
    // weight of the right one. At x 2.5 u is 2 and pixel 2 has all the weight; at x 3.0 pixels 2
    // and 3 get half each.
    const double u = x - 0.5;
    const double v = y - 0.5;
    const double fu = std::floor(u);
    const double fv = std::floor(v);
    const double du = u - fu;
    const double dv = v - fv;
    double sum[4] = {0, 0, 0, 0};
    for (int32_t j = 0; j < 2; ++j)
        for (int32_t i = 0; i < 2; ++i) {
            const double px = fu + i;
            const double py = fv + j;
            // The position is compared as a double, before the casts below, so a far-off sample
            // cannot overflow an int32_t. A skipped neighbour adds nothing and the other weights
            // are not scaled up, so at x 0.0 pixel 0 counts only half and the edge fades into
            // transparency.
            if (px < 0 || py < 0 || px >= image.Width() || py >= image.Height())
                continue;
            const double w = (i ? du : 1.0 - du) * (j ? dv : 1.0 - dv);
            const cRGBAPixel p = image.At(int32_t(px), int32_t(py));
            sum[0] += w * p.b, sum[1] += w * p.g, sum[2] += w * p.r, sum[3] += w * p.a;
        }
    // The weights add up to at most 1, so the rounded sum stays within a byte.
    auto byte = [](double c) { return uint8_t(std::floor(c + 0.5)); };
    return cRGBAPixel{byte(sum[0]), byte(sum[1]), byte(sum[2]), byte(sum[3])};
}

// The expected destination: where(x, y) gives the sample position, or false to leave the marker.
void TwirlReference(const cRGBABlock& source, cRGBABlock& expected,
                    const std::function<bool(int32_t, int32_t, double&, double&)>& where) {
    for (int32_t y = 0; y < source.Height(); ++y)
        for (int32_t x = 0; x < source.Width(); ++x) {
            // Left unset here: where has to fill both before it returns true, and they are not
            // read when it returns false.
            double sx;
            double sy;
            expected.At(x, y) = where(x, y, sx, sy) ? TwirlReferenceSample(source, sx, sy) : kTwirlMarker;
        }
}

void TwirlFillMarker(cRGBABlock& image) {
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x)
            image.At(x, y) = kTwirlMarker;
}

struct cTwirlCase {
    const char* name;
    double radius, cx, cy, angle, aspect;
};

bool TwirlWhere(const cTwirlCase& c, int32_t x, int32_t y, double& sx, double& sy) {
    // Polar form: rotate the display-space offset about the centre by the angle that falls off with the distance.
    const double dx = x + 0.5 - c.cx;
    const double dy = (y + 0.5 - c.cy) * c.aspect;
    // Distance and angle take the place of the engine's rotation by sine and cosine, so both reach
    // the same position by different arithmetic. For 90 degrees and radius 20, a pixel at distance
    // 5 is turned by 67.5 degrees.
    const double d = std::hypot(dx, dy);
    if (d >= c.radius)
        return false;
    const double phi = std::atan2(dy, dx) + (1.0 - d / c.radius) * c.angle * kTwirlPi / 180.0;
    sx = c.cx + d * std::cos(phi);
    sy = c.cy + d * std::sin(phi) / c.aspect;
    return true;
}

struct cWaveCase {
    const char* name;
    double radius, cx, cy, phase, frequency, amplitude, aspect;
};

bool WaveWhere(const cWaveCase& c, int32_t x, int32_t y, double& sx, double& sy) {
    const double r = std::fabs(c.radius);
    const double dx = x + 0.5 - c.cx;
    const double dy = (y + 0.5 - c.cy) * c.aspect;
    const double d = std::hypot(dx, dy);
    // Sampling at the pixel's own centre gives it full weight, which makes this a plain copy. The
    // function returns true for pixels at any distance, so its callers must limit it to the rows
    // and columns the wave writes.
    if (d >= r) {
        sx = x + 0.5;
        sy = y + 0.5;
        return true;
    }
    const double amplitude = c.amplitude == 0.0 ? 1e-4 : c.amplitude;
    // k is negative inside the circle, so a positive amplitude with a positive cosine pulls the
    // sample towards the centre.
    const double k = d / r - 1.0;
    const double scale = 1.0 + amplitude * k * std::cos(2.0 * kTwirlPi * c.frequency * k + c.phase * kTwirlPi / 180.0);
    sx = c.cx + scale * dx;
    sy = c.cy + scale * dy / c.aspect;
    return true;
}

TEST(TwirlEngine, EdgeCases) {
    cRGBABlock source(40, 30);
    nEngineTest::FillRandom(source, 3);
    // Angle 0 reproduces the source inside the circle and writes nothing outside it.
    {
        cRGBABlock destination(40, 30);
        TwirlFillMarker(destination);
        // Exact equality can be asked for because angle 0 makes the sine 0 and the cosine 1, which
        // puts the sample right on the pixel centre.
        nRender8::RenderTwirl(&source, &destination, 12.0, 20.0, 15.0, 0.0, 0, 1.0);
        for (int32_t y = 0; y < 30; ++y)
            for (int32_t x = 0; x < 40; ++x) {
                const double dx = x + 0.5 - 20.0, dy = y + 0.5 - 15.0;
                // 144 is the radius 12 squared; a pixel centre exactly on the rim counts as
                // outside, as in the engine.
                const bool inside = dx * dx + dy * dy < 144.0;
                ASSERT_EQ(destination.At(x, y), inside ? source.At(x, y) : kTwirlMarker) << x << ", " << y;
            }
    }
    // Radius 0 or less leaves the destination unchanged.
    for (double radius : {0.0, -5.0}) {
        cRGBABlock destination(40, 30);
        TwirlFillMarker(destination);
        nRender8::RenderTwirl(&source, &destination, radius, 20.0, 15.0, 90.0, 0, 1.0);
        for (int32_t i = 0; i < 40 * 30; ++i)
            ASSERT_EQ(destination.Pixels()[i], kTwirlMarker) << radius;
    }
    // Pixel aspect 2: the written rows span half as many as the written columns.
    {
        cRGBABlock opaque(60, 60);
        nEngineTest::FillRandom(opaque, 4, true);
        cRGBABlock destination(60, 60);
        TwirlFillMarker(destination);
        nRender8::RenderTwirl(&opaque, &destination, 20.0, 30.0, 30.0, 45.0, 0, 2.0);
        // A pixel counts as written if it differs from the marker, so the counts hold only while
        // no sampled pixel comes out equal to it. Along row 30 columns 10 to 49 are inside, 40 in
        // all; along column 30 a row step counts double, leaving rows 20 to 39.
        int32_t rows = 0, columns = 0;
        for (int32_t y = 0; y < 60; ++y)
            rows += destination.At(30, y) != kTwirlMarker;
        for (int32_t x = 0; x < 60; ++x)
            columns += destination.At(x, 30) != kTwirlMarker;
        EXPECT_EQ(columns, 40);
        EXPECT_EQ(rows, 20);
    }
    // In place reads the untouched source.
    {
        cRGBABlock a(40, 30);
        nEngineTest::FillRandom(a, 5);
        cRGBABlock b(40, 30);
        cRGBABlock::CopyPixelsTo(&a, &b);
        cRGBABlock expected(40, 30);
        // The twirl does not write outside the circle, so the expected image starts as a copy of
        // the source; otherwise comparing the whole buffers would fail there.
        cRGBABlock::CopyPixelsTo(&a, &expected);
        nRender8::RenderTwirl(&a, &expected, 14.0, 20.0, 15.0, 200.0, 0, 1.0);
        nRender8::RenderTwirl(&b, &b, 14.0, 20.0, 15.0, 200.0, 0, 1.0);
        EXPECT_EQ(std::memcmp(b.Pixels(), expected.Pixels(), 40 * 30 * 4), 0);
    }
}

TEST(TwirlEngine, MatchesReference) {
    const cTwirlCase cases[] = {
        {"quarter turn", 20.0, 32.0, 24.0, 90.0, 1.0},
        {"many turns", 25.0, 31.3, 20.7, 1000.0, 1.0},
        {"backwards", 18.0, 30.0, 25.0, -135.0, 1.0},
        // The circle partly outside: samples beyond the image blend with transparency.
        {"past the corner", 30.0, 3.0, 2.0, 120.0, 1.0},
        {"pixel aspect 2", 22.0, 32.0, 24.0, 60.0, 2.0},
        {"pixel aspect 0.9", 22.0, 32.0, 24.0, 60.0, 0.9},
    };
    // The seed moves on with each case, so the cases get different images that are the same in
    // every run.
    uint32_t seed = 11;
    for (const auto& c : cases) {
        cRGBABlock source(64, 48);
        nEngineTest::FillRandom(source, seed++);
        cRGBABlock expected(64, 48);
        TwirlReference(source, expected,
                       [&](int32_t x, int32_t y, double& sx, double& sy) { return TwirlWhere(c, x, y, sx, sy); });
        cRGBABlock destination(64, 48);
        TwirlFillMarker(destination);
        nRender8::RenderTwirl(&source, &destination, c.radius, c.cx, c.cy, c.angle, 0, c.aspect);
        // One level of difference per channel is allowed, since the engine's sampler and the
        // reference may round differently.
        EXPECT_TRUE(nEngineTest::ImagesWithin(destination, expected, 1)) << c.name;
    }
}

TEST(WaveEngine, EdgeCases) {
    cRGBABlock source(50, 40);
    nEngineTest::FillRandom(source, 21);
    // Centre (25, 20), phase 30 and frequency 3 are fixed for these checks; the marker is put back
    // before each render, so destinations do not carry over earlier results.
    auto render = [&](double radius, double amplitude, double aspect, int32_t field, cRGBABlock& destination) {
        TwirlFillMarker(destination);
        nRender8::RenderWave(&source, &destination, radius, 25.0, 20.0, 30.0, 3.0, amplitude, field, aspect);
    };
    // Amplitude 0 acts as 0.0001: the result is the reference's at that amplitude.
    {
        cRGBABlock destination(50, 40);
        render(15.0, 0.0, 1.0, 0, destination);
        cRGBABlock expected(50, 40);
        const cWaveCase c{"", 15.0, 25.0, 20.0, 30.0, 3.0, 1e-4, 1.0};
        TwirlReference(source, expected, [&](int32_t x, int32_t y, double& sx, double& sy) {
            // The box of radius 15 about (25, 20): columns 10 to 39, rows 5 to 35. The last row is
            // included and the last column is not, as in CircleBounds, and pixels outside it must
            // keep the marker.
            const bool inBox = x >= 10 && x < 40 && y >= 5 && y <= 35;
            return inBox && WaveWhere(c, x, y, sx, sy);
        });
        EXPECT_TRUE(nEngineTest::ImagesWithin(destination, expected, 1));
    }
    // A negative radius acts as the positive one.
    {
        cRGBABlock positive(50, 40);
        cRGBABlock negative(50, 40);
        render(15.0, 0.5, 1.0, 0, positive);
        render(-15.0, 0.5, 1.0, 0, negative);
        // The sign is dropped before any arithmetic, so the bytes must agree without a tolerance.
        EXPECT_EQ(std::memcmp(positive.Pixels(), negative.Pixels(), 50 * 40 * 4), 0);
    }
    // Radius 0 leaves the destination unchanged.
    {
        cRGBABlock destination(50, 40);
        render(0.0, 0.5, 1.0, 0, destination);
        for (int32_t i = 0; i < 50 * 40; ++i)
            ASSERT_EQ(destination.Pixels()[i], kTwirlMarker);
    }
    // Pixel aspect 2: the rows written span half as many as the columns; fields write only their rows.
    for (int32_t field = 0; field <= 2; ++field) {
        cRGBABlock destination(50, 40);
        render(10.0, 0.5, 2.0, field, destination);
        int32_t rows = 0, columns = 0;
        for (int32_t y = 0; y < 40; ++y)
            if (destination.At(25, y) != kTwirlMarker) {
                ++rows;
                EXPECT_TRUE(nRender8::RowInField(y, field)) << y;
            }
        // The row examined has to belong to the field: 21 for the odd rows, 20 for the even ones
        // and for all. Columns 15 to 34 make up the 20.
        for (int32_t x = 0; x < 50; ++x)
            columns += destination.At(x, field == 1 ? 21 : 20) != kTwirlMarker;
        EXPECT_EQ(columns, 20) << field;
        // The rows of the bounding box: floor(20 - 5) .. ceil(20 + 5), 11 rows; every other one in a field.
        EXPECT_EQ(rows, field == 0 ? 11 : field == 1 ? 6 : 5) << field;
    }
}

TEST(WaveEngine, MatchesReference) {
    // In the last case the phase of 180 degrees flips the cosine and the negative amplitude flips
    // it back, so it matches amplitude 0.7 at phase 0.
    const cWaveCase cases[] = {
        {"gentle", 20.0, 32.0, 24.0, 0.0, 2.0, 0.3, 1.0},
        {"strong, phased", 22.0, 30.7, 23.2, 75.0, 5.0, 1.0, 1.0},
        {"past the edge", 30.0, 5.0, 40.0, 10.0, 3.0, 0.8, 1.0},
        {"pixel aspect 2", 24.0, 32.0, 24.0, 0.0, 3.0, 0.5, 2.0},
        {"negative amplitude", 20.0, 32.0, 24.0, 180.0, 1.5, -0.7, 1.0},
    };
    uint32_t seed = 31;
    for (const auto& c : cases) {
        cRGBABlock source(64, 48);
        nEngineTest::FillRandom(source, seed++);
        const double r = std::fabs(c.radius);
        // The box is not clipped to the image because the reference visits image pixels only. For
        // "past the edge" it spans rows 10 to 70, of which 10 to 47 exist.
        const double top = std::floor(c.cy - r / c.aspect), bottom = std::ceil(c.cy + r / c.aspect);
        const double left = std::floor(c.cx - r), right = std::ceil(c.cx + r);
        cRGBABlock expected(64, 48);
        TwirlReference(source, expected, [&](int32_t x, int32_t y, double& sx, double& sy) {
            return y >= top && y <= bottom && x >= left && x < right && WaveWhere(c, x, y, sx, sy);
        });
        cRGBABlock destination(64, 48);
        TwirlFillMarker(destination);
        nRender8::RenderWave(&source, &destination, c.radius, c.cx, c.cy, c.phase, c.frequency, c.amplitude, 0,
                             c.aspect);
        EXPECT_TRUE(nEngineTest::ImagesWithin(destination, expected, 1)) << c.name;
    }
}

TEST(TwirlEngine, SameBytesWithOneWorkerAndAll) {
    cRGBABlock source(301, 203);
    nEngineTest::FillRandom(source, 77);
    // The first two images take the twirl and the last two the wave, each pair holding the run
    // with one worker and the run with all.
    cRGBABlock results[4] = {cRGBABlock(301, 203), cRGBABlock(301, 203), cRGBABlock(301, 203), cRGBABlock(301, 203)};
    for (int32_t run = 0; run < 2; ++run) {
        // Lives for one pass of the loop, so both renders of that pass run under the same worker
        // setting.
        nEngineTest::cWorkers workers(run == 0 ? 1 : 0);
        nRender8::RenderTwirl(&source, &results[run], 120.0, 150.0, 100.0, 270.0, 0, 1.1);
        nRender8::RenderWave(&source, &results[2 + run], 120.0, 150.0, 100.0, 40.0, 4.0, 0.6, 0, 1.1);
    }
    // No tolerance here: a row's result depends only on the source and the parameters, so the way
    // rows are shared out must not change a byte.
    EXPECT_EQ(std::memcmp(results[0].Pixels(), results[1].Pixels(), 301 * 203 * 4), 0);
    EXPECT_EQ(std::memcmp(results[2].Pixels(), results[3].Pixels(), 301 * 203 * 4), 0);
}

} // namespace
