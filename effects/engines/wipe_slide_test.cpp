// The slide wipe against a per-pixel reference: each destination pixel reads the source at its position minus the
// offset, or, shrinking, the value of a linear gradient at the mapped source position.
#include "effects/engines/wipe_slide.h"

#include <gtest/gtest.h>

#include <cmath>

#include "effects/engines/internal/engine_test_support.h"
#include "image/rgba_block.h"

namespace {

TEST(WipeSlide, EveryDirectionMovesTheSourceByItsOffset) {
    struct {
        double progress;
        int direction;
    } cases[] = {
        {0.5, 0},             // the left half of the source in the right half of the frame
        {0.0, 3},             // a copy
        {0.999, 0}, {0.5, 9}, // cleared
        {0.25, 0},  {0.25, 1}, {0.3, 2}, {0.3, 3}, {0.7, 4}, {0.7, 5}, {0.1, 6}, {0.1, 7}, {0.998, 7}, {0.02, 1},
    };
    const int w = 30, h = 17;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "progress " << c.progress << " direction " << c.direction);
        cRGBABlock source(w, h);
        nEngineTest::FillRandom(source, 8);
        cRGBABlock destination(w, h);
        nEngineTest::FillRandom(destination, 99, true);
        nRender8::RenderWipeSlide(&destination, &source, c.progress, c.direction);
        const int dx = int(std::floor(w * c.progress));
        const int dy = int(std::floor(h * c.progress));
        const int ox[] = {dx, -dx, 0, 0, -dx, -dx, dx, dx};
        const int oy[] = {0, 0, dy, -dy, -dy, dy, -dy, dy};
        const bool moved = c.progress == 0.0 || (c.progress < 0.999 && c.direction < 8);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int sx = x - (c.progress == 0.0 ? 0 : ox[c.direction % 8]);
                const int sy = y - (c.progress == 0.0 ? 0 : oy[c.direction % 8]);
                const bool inside = moved && sx >= 0 && sx < w && sy >= 0 && sy < h;
                ASSERT_EQ(destination.At(x, y), inside ? source.At(sx, sy) : cRGBAPixel{}) << x << "," << y;
            }
    }
    cRGBABlock lone(4, 2);
    nRender8::RenderWipeSlide(nullptr, &lone, 0.5, 0);
    nRender8::RenderWipeSlide(&lone, nullptr, 0.5, 0);
}

TEST(WipeSlide, ShrinkingMapsTheSourceIntoTheCentredRectangle) {
    const int w = 64, h = 48;
    cRGBABlock source(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            source.At(x, y) = cRGBAPixel{uint8_t(x * 4), uint8_t(y * 5), 128, 255};
    for (double p : {0.25, 0.5, 0.6}) {
        SCOPED_TRACE(p);
        cRGBABlock destination(w, h);
        nEngineTest::FillRandom(destination, 4, true);
        nRender8::RenderWipeSlide(&destination, &source, p, 8);
        const double hw = (1 - p) * w / 2, hh = (1 - p) * h / 2;
        const double left = w / 2.0 - hw, top = h / 2.0 - hh;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const double cx = x + 0.5, cy = y + 0.5;
                const cRGBAPixel got = destination.At(x, y);
                if (cx < left - 1 || cx > left + 2 * hw + 1 || cy < top - 1 || cy > top + 2 * hh + 1) {
                    ASSERT_EQ(got, cRGBAPixel{}) << x << "," << y;
                    continue;
                }
                // Well inside (away from the source's border, where the gradient stops): the gradient's value at the
                // mapped position.
                const double sx = (cx - left) * w / (2 * hw), sy = (cy - top) * h / (2 * hh);
                if (sx < 3 || sx > w - 3 || sy < 3 || sy > h - 3)
                    continue;
                EXPECT_NEAR(got.b, 4 * (sx - 0.5), 2.0) << x << "," << y;
                EXPECT_NEAR(got.g, 5 * (sy - 0.5), 2.0) << x << "," << y;
                EXPECT_EQ(got.r, 128);
                EXPECT_EQ(got.a, 255);
            }
    }
}

} // namespace
