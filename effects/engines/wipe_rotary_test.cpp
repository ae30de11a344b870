// The rotary wipe against a supersampled reference: each pixel's share of the kept sector counted on a 16 x 16 grid
// of points by their angle around the pivot.
#include "effects/engines/wipe_rotary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "effects/engines/internal/engine_test_support.h"
#include "image/rgba_block.h"

namespace {

constexpr double kRotaryPi = std::numbers::pi;

// The pivot and the arc (from `from` down to `to`, 2 pi added to `from` when it is not above `to`) of the kept
// sector, as the wipe's table gives them.
void RotarySector(int type, bool sweep, double p, double w, double h, double& px, double& py, double& from,
                  double& to) {
    const double d = p * kRotaryPi;
    const double q = d / 2;
    const double pi = kRotaryPi;
    const double table[9][6] = {
        {w, h / 2, 3 * pi / 2 - d, 3 * pi / 2, pi / 2, pi / 2 + d},
        {0, h / 2, pi / 2 - d, pi / 2, 3 * pi / 2, 3 * pi / 2 + d},
        {w / 2, h, pi - d, pi, 0, d},
        {w / 2, 0, -d, 0, pi, pi + d},
        {0, 0, -q, 0, 3 * pi / 2, 3 * pi / 2 + q},
        {0, h, pi / 2 - q, pi / 2, 0, q},
        {w, 0, 3 * pi / 2 - q, 3 * pi / 2, pi, pi + q},
        {w, h, pi - q, pi, pi / 2, pi / 2 + q},
        {w / 2, h / 2, pi / 2 - 2 * p * pi, pi / 2, pi / 2, pi / 2 + 2 * p * pi},
    };
    px = table[type][0];
    py = table[type][1];
    from = table[type][sweep ? 4 : 2];
    to = table[type][sweep ? 5 : 3];
    if (from <= to)
        from += 2 * pi;
}

// Share inside the sector of each pixel of the image and of a one-pixel frame around it (index (y + 1) x (w + 2) +
// x + 1); angles counter-clockwise on screen, y scaled by the pixel aspect.
std::vector<double> RotaryCoverage(int w, int h, int type, bool sweep, double p, double aspect) {
    double px, py, from, to;
    RotarySector(type, sweep, p, w, h, px, py, from, to);
    std::vector<double> coverage(size_t((w + 2) * (h + 2)));
    for (int y = -1; y <= h; ++y)
        for (int x = -1; x <= w; ++x) {
            int inside = 0;
            for (int j = 0; j < 16; ++j)
                for (int i = 0; i < 16; ++i) {
                    const double sx = x + (i + 0.5) / 16 - px;
                    const double sy = y + (j + 0.5) / 16 - py;
                    const double angle = std::atan2(-sy * aspect, sx);
                    const double turn = std::fmod(std::fmod(angle - to, 2 * kRotaryPi) + 2 * kRotaryPi, 2 * kRotaryPi);
                    inside += turn <= from - to;
                }
            coverage[size_t((y + 1) * (w + 2) + x + 1)] = inside / 256.0;
        }
    return coverage;
}

TEST(WipeRotary, EdgeCasesOfTheSweep) {
    cRGBABlock image(40, 30);
    nEngineTest::FillRandom(image, 21, true);
    cRGBABlock result(1, 1);
    // Type 8 at 0.5 keeps the half-plane left of the centre line.
    result.Assign(image);
    nRender8::RenderWipeRotary(&result, nullptr, 0.5, 8, false, 1.0);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(result.At(x, y), x < 20 ? image.At(x, y) : cRGBAPixel{}) << x << "," << y;
    // Below 0.001 nothing changes, above 0.999 all clears, unknown types change nothing.
    result.Assign(image);
    nRender8::RenderWipeRotary(&result, nullptr, 0.0005, 8, false, 1.0);
    EXPECT_TRUE(nEngineTest::ImagesWithin(result, image, 0));
    for (int type : {-1, 9}) {
        nRender8::RenderWipeRotary(&result, nullptr, 0.5, type, true, 1.0);
        EXPECT_TRUE(nEngineTest::ImagesWithin(result, image, 0));
    }
    nRender8::RenderWipeRotary(&result, nullptr, 0.9995, 3, false, 1.0);
    EXPECT_TRUE(result.IsEmpty());
    nRender8::RenderWipeRotary(nullptr, nullptr, 0.5, 8, false, 1.0);
}

TEST(WipeRotary, EveryTypeAgainstTheSupersampledSector) {
    struct {
        double progress;
        bool sweep;
        double aspect;
    } cases[] = {{0.25, false, 1.0}, {0.25, true, 1.0}, {0.6, false, 1.0}, {0.6, true, 1.0},
                 {0.1, false, 2.0},  {0.9, true, 0.5},  {0.43, false, 1.2}};
    const int w = 37, h = 26;
    for (int type = 0; type <= 8; ++type)
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "type " << type << " progress " << c.progress << " sweep " << c.sweep
                                            << " aspect " << c.aspect);
            cRGBABlock image(w, h);
            nEngineTest::FillRandom(image, uint32_t(type * 7 + 1));
            cRGBABlock result(1, 1);
            result.Assign(image);
            nRender8::RenderWipeRotary(&result, nullptr, c.progress, type, c.sweep, c.aspect);
            const std::vector<double> coverage = RotaryCoverage(w, h, type, c.sweep, c.progress, c.aspect);
            auto share = [&](int x, int y) { return coverage[size_t((y + 1) * (w + 2) + x + 1)]; };
            int edgePixels = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // A pixel whose neighbours (also those outside the image, for an edge along the image's border)
                    // are all wholly in or wholly out is kept or cleared exactly; along the sector's edges the share
                    // may differ from the 256-point count by a tenth.
                    const double own = share(x, y);
                    bool settled = own == 0.0 || own == 1.0;
                    for (int j = y - 1; j <= y + 1; ++j)
                        for (int i = x - 1; i <= x + 1; ++i)
                            settled = settled && share(i, j) == own;
                    const cRGBAPixel before = image.At(x, y);
                    const cRGBAPixel after = result.At(x, y);
                    // Settled pixels within 1 LSB (an edge lying exactly on a sub-row boundary may leave a wholly
                    // covered pixel a hair under full coverage).
                    const double k = own;
                    const int tolerance = settled ? 1 : 26;
                    edgePixels += !settled;
                    const int expected[4] = {int(before.b * k), int(before.g * k), int(before.r * k),
                                             int(before.a * k)};
                    const int actual[4] = {after.b, after.g, after.r, after.a};
                    for (int n = 0; n < 4; ++n)
                        ASSERT_NEAR(actual[n], expected[n], tolerance)
                            << x << "," << y << (settled ? " settled" : " on an edge");
                }
            EXPECT_GT(edgePixels, 0);
        }
}

} // namespace
