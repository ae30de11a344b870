// The kaleidoscope engine against a per-pixel reference: the angle folded by wedge index (floor form) and a bilinear
// read written out in doubles, transparent or wrapped outside the source.
#include "effects/engines/kaleidoscope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <string>

#include "foundation/system_info.h"
#include "image/rgba_block.h"

namespace {

// Paints a pattern without symmetry, so a wrong fold shows up as different bytes.
void PaintKaleidoscopeSource(cRGBABlock& image) {
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x) {
            const uint8_t a = uint8_t(x * 7 + y * 3 > 200 ? 255 : 60 + x * 7 + y * 3 / 2);
            // The modulo by a + 1 keeps each colour at or below its alpha, the range of
            // premultiplied pixels, and is never a division by zero.
            image.Pixels()[int64_t(y) * image.Width() + x] = {uint8_t(x * 5 % (a + 1)), uint8_t(y * 9 % (a + 1)),
                                                              uint8_t((x * y) % (a + 1)), a};
        }
}

cRGBAPixel ReferenceBilinear(const cRGBABlock& image, double x, double y, bool wrap) {
    const int32_t w = image.Width(), h = image.Height();
    const double u = x - 0.5, v = y - 0.5;
    const double fu = std::floor(u), fv = std::floor(v);
    const double a = u - fu, b = v - fv;
    double sum[4] = {0, 0, 0, 0};
    for (int32_t j = 0; j < 2; ++j)
        for (int32_t i = 0; i < 2; ++i) {
            int64_t px = int64_t(fu) + i, py = int64_t(fv) + j;
            if (wrap) {
                // The remainder of a negative number is not positive, so w is added before the
                // second modulo: with w = 64, -3 becomes 61.
                px = ((px % w) + w) % w;
                py = ((py % h) + h) % h;
            } else if (px < 0 || py < 0 || px >= w || py >= h) {
                continue;
            }
            const cRGBAPixel p = image.Pixels()[py * w + px];
            const double weight = (i ? a : 1 - a) * (j ? b : 1 - b);
            sum[0] += p.b * weight;
            sum[1] += p.g * weight;
            sum[2] += p.r * weight;
            sum[3] += p.a * weight;
        }
    return {uint8_t(std::lround(sum[0])), uint8_t(std::lround(sum[1])), uint8_t(std::lround(sum[2])),
            uint8_t(std::lround(sum[3]))};
}

// One render set-up: a0 and a1 are the source and pattern angles in radians, n the number of wedge
// pairs.
struct cKaleidoscopeCase {
    const char* name;
    double a0, a1;
    int32_t n;
    cPoint2D centre, point;
    double aspect;
    bool tiling;
};

// Computes the fold by another route than the engine, so that a shared slip is unlikely. On the
// boundary a = wedge the floor gives index 1 and f = 0, mirrored to wedge; the engine's ceiling
// gives index 0 and the same angle.
void ReferenceKaleidoscope(const cRGBABlock& source, cRGBABlock& destination, const cKaleidoscopeCase& c) {
    const double wedge = std::numbers::pi / c.n;
    for (int32_t y = 0; y < destination.Height(); ++y)
        for (int32_t x = 0; x < destination.Width(); ++x) {
            const double dx = x + 0.5 - c.centre.x, dy = (y + 0.5 - c.centre.y) * c.aspect;
            const double rho = std::hypot(dx, dy);
            double sx = x + 0.5 + c.point.x, sy = y + 0.5 + c.point.y;
            if (rho != 0) {
                // fmod keeps the sign of its first argument, so a negative remainder is moved up
                // by one turn.
                const double turn = std::fmod(std::atan2(dy, dx) - c.a1, 2 * std::numbers::pi);
                const double a = turn < 0 ? turn + 2 * std::numbers::pi : turn;
                const int64_t index = int64_t(std::floor(a / wedge));
                double f = a - double(index) * wedge;
                if (index % 2 == 1)
                    f = wedge - f;
                sx = std::cos(f + c.a0) * rho + c.point.x;
                sy = std::sin(f + c.a0) * rho / c.aspect + c.point.y;
            }
            destination.Pixels()[int64_t(y) * destination.Width() + x] = ReferenceBilinear(source, sx, sy, c.tiling);
        }
}

// Compares all four channels of two images, which must have the same size; 0 means identical
// bytes.
int32_t WorstByteDifference(const cRGBABlock& a, const cRGBABlock& b) {
    int32_t worst = 0;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(a.Pixels());
    const uint8_t* q = reinterpret_cast<const uint8_t*>(b.Pixels());
    for (int64_t i = 0; i < int64_t(a.Width()) * a.Height() * 4; ++i)
        worst = std::max(worst, std::abs(int32_t(p[i]) - int32_t(q[i])));
    return worst;
}

class KaleidoscopeEngine : public testing::Test {
protected:
    // Runs even when a fatal assertion ends a test early, so a processor count set in one test
    // does not reach the next.
    void TearDown() override { nOS::SetProcessorOverride(0); }
};

TEST_F(KaleidoscopeEngine, EdgeCases) {
    cRGBABlock source(40, 30);
    PaintKaleidoscopeSource(source);
    // n = 1 at pattern angle 0: the half-planes above and below the line through the centre mirror each other.
    {
        // With the centre at height 15, rows y and 29 - y lie equally far from it, and no pixel
        // centre falls on the dividing line itself.
        cRGBABlock destination(40, 30);
        nRender8::RenderKaleidoscope(&source, &destination, 0, 0.3, 0, 1, cPoint2D(17.25, 15), cPoint2D(20, 12), 1,
                                     false);
        for (int32_t y = 0; y < 15; ++y)
            for (int32_t x = 0; x < 40; ++x)
                ASSERT_EQ(destination.At(x, y), destination.At(x, 29 - y)) << x << "," << y;
    }
    // A pixel centre on the centre point reads the source at its own centre moved by the source point.
    {
        cRGBABlock destination(40, 30);
        nRender8::RenderKaleidoscope(&source, &destination, 0, 0.7, 1.1, 5, cPoint2D(10.5, 7.5), cPoint2D(3, 4), 1,
                                     false);
        // Pixel (10, 7) has its centre at (10.5, 7.5), exactly the centre point, so it reads
        // (13.5, 11.5). That is the centre of source pixel (13, 11), which gets the whole bilinear
        // weight, so equality can be exact.
        EXPECT_EQ(destination.At(10, 7), source.At(13, 11));
    }
    // Tiling off with the source point far outside: all transparent; tiling on: the source repeats.
    for (bool tiling : {false, true}) {
        cRGBABlock destination(40, 30);
        // No pixel centre is more than 25 from the centre point, so samples stay within 25 of
        // (-500, 900), far from the 40 x 30 source.
        nRender8::RenderKaleidoscope(&source, &destination, 0, 0.2, 0.4, 6, cPoint2D(20, 15), cPoint2D(-500, 900), 1,
                                     tiling);
        int32_t opaque = 0;
        for (int32_t i = 0; i < 40 * 30; ++i)
            opaque += destination.Pixels()[i].a != 0 ? 1 : 0;
        if (tiling) {
            EXPECT_EQ(opaque, 40 * 30);
        } else {
            EXPECT_EQ(opaque, 0);
        }
    }
    // Field 2 leaves the odd rows as they were.
    {
        cRGBABlock destination(40, 30);
        const uint32_t marker = 0x11223344u;
        destination.Fill(&marker);
        nRender8::RenderKaleidoscope(&source, &destination, 2, 0.2, 0.4, 3, cPoint2D(20.2, 14.9), cPoint2D(20, 15),
                                     1, false);
        // Checks both ways: odd rows must still hold the marker and even rows must not, so a
        // render that wrote nothing would fail as well.
        for (int32_t y = 0; y < 30; ++y)
            EXPECT_EQ(destination.At(5, y) == ArgbPixel(marker), (y & 1) == 1) << y;
    }
}

TEST_F(KaleidoscopeEngine, MatchesThePerPixelReference) {
    // No centre here coincides with a pixel centre, so the branch for distance 0 is left to
    // EdgeCases.
    const cKaleidoscopeCase cases[] = {
        {"six wedges", 0, 0, 6, {31.3, 22.7}, {25.1, 19.6}, 1, false},
        {"turned source and pattern", 0.6, -1.3, 4, {12.2, 30.4}, {40.7, 10.2}, 1, false},
        {"one wedge pair", 2.5, 0.4, 1, {50.6, 3.3}, {30.2, 25.9}, 1, true},
        {"pixel aspect 2", -0.4, 0.9, 7, {33.1, 21.2}, {30.3, 22.8}, 2, false},
        {"pixel aspect 0.9, tiled", 1.0, 2.0, 12, {5.7, 40.1}, {-3.2, 61.4}, 0.9, true},
        {"many wedges", 0.1, 0.2, 100, {30.4, 25.6}, {31.9, 24.1}, 1, false},
    };
    cRGBABlock source(64, 48);
    PaintKaleidoscopeSource(source);
    for (const auto& c : cases) {
        // Both images take the source's size, since RenderKaleidoscope writes nothing when sizes
        // differ.
        cRGBABlock got(64, 48), want(64, 48);
        nRender8::RenderKaleidoscope(&source, &got, 0, c.a0, c.a1, c.n, c.centre, c.point, c.aspect, c.tiling);
        ReferenceKaleidoscope(source, want, c);
        // One step per byte is allowed because the engine's sampler and the reference may round
        // differently.
        EXPECT_LE(WorstByteDifference(got, want), 1) << c.name;
    }
}

// Each row depends only on the source and the settings, so the way rows are split among workers
// must not change a single byte. That is why this comparison has no tolerance.
TEST_F(KaleidoscopeEngine, OneWorkerAndAllGiveTheSameBytes) {
    cRGBABlock source(300, 200);
    PaintKaleidoscopeSource(source);
    cRGBABlock results[2] = {cRGBABlock(300, 200), cRGBABlock(300, 200)};
    for (int32_t run = 0; run < 2; ++run) {
        nOS::SetProcessorOverride(run == 0 ? 1 : 8);
        nRender8::RenderKaleidoscope(&source, &results[run], 0, 0.3, 0.8, 5, cPoint2D(140.2, 90.7),
                                     cPoint2D(150.5, 100.1), 1.1, true);
    }
    EXPECT_EQ(0, std::memcmp(results[0].Pixels(), results[1].Pixels(), 300 * 200 * 4));
}

} // namespace
