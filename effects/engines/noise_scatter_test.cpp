// The noise scatter engine: its edge cases, then seeded runs against a replay of the same draws of the C generator
// (density draw, then column, then row) worked out in a separate loop.
#include "effects/engines/noise_scatter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <utility>

#include "effects/engines/internal/engine_test_support.h"
#include "image/rgba_block.h"

namespace {

// Every pixel distinct: its own position in the colour bytes, opaque.
void NoiseFillPositions(cRGBABlock& image) {
    // A byte holds positions up to 255, so an image must not exceed 256 pixels a side if its
    // pixels are to stay distinct.
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x)
            image.At(x, y) = cRGBAPixel{uint8_t(x), uint8_t(y), 0, 255};
}

// The offsets each destination pixel was taken from (pixels carry their position).
std::set<std::pair<int32_t, int32_t>> NoiseOffsets(const cRGBABlock& destination) {
    // A colour byte less the pixel's own position is the signed offset: blue 4 at x = 6 gives -2.
    // The set drops repeats, so its size counts distinct offsets.
    std::set<std::pair<int32_t, int32_t>> offsets;
    for (int32_t y = 0; y < destination.Height(); ++y)
        for (int32_t x = 0; x < destination.Width(); ++x)
            offsets.insert({destination.At(x, y).b - x, destination.At(x, y).g - y});
    return offsets;
}

TEST(NoiseScatter, RadiusZeroOrNegativeCopiesWithoutDrawing) {
    for (int32_t radius : {0, -3}) {
        cRGBABlock source(9, 7);
        nEngineTest::FillRandom(source, 5);
        cRGBABlock destination(9, 7);
        std::srand(77);
        nRender8::ScatterNoise(&source, &destination, radius, 100);
        const int32_t next = std::rand();
        // Seeding again restarts the same sequence. Had the engine drawn even once, next would be
        // a later number of that sequence and not its first.
        std::srand(77);
        EXPECT_EQ(next, std::rand()) << "radius " << radius << " drew random numbers";
        EXPECT_TRUE(nEngineTest::ImagesWithin(destination, source, 0));
    }
}

TEST(NoiseScatter, OffsetsStayInTheWindowAndEdgesRepeat) {
    struct cCase {
        const char* name;
        int32_t width, height, radius;
        int32_t lowest, highest; // the offsets seen away from the edges
    };
    const cCase cases[] = {
        {"radius 1: offsets -1 or 0", 40, 30, 1, -1, 0},
        {"radius 3: offsets -3 .. 2", 40, 30, 3, -3, 2},
        {"radius above the image is clamped to its smaller side", 30, 5, 200, -5, 4},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cRGBABlock source(c.width, c.height);
        NoiseFillPositions(source);
        cRGBABlock destination(c.width, c.height);
        std::srand(3);
        nRender8::ScatterNoise(&source, &destination, c.radius, 100);
        // Both start values lie far beyond what images of at most 40 pixels a side can produce, so
        // the first pixel replaces them.
        int32_t low = 1000, high = -1000;
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t x = 0; x < c.width; ++x) {
                const cRGBAPixel p = destination.At(x, y);
                ASSERT_EQ(p.a, 255) << "nothing becomes transparent";
                const int32_t ox = p.b - x, oy = p.g - y;
                // Positions outside clamp to the edge: offsets only shrink there.
                ASSERT_GE(ox, std::max(c.lowest, -x));
                // Near an edge the clamp leaves less room than the window: at x = 38 of 40 with
                // highest 2, the offset can be at most 1.
                ASSERT_LE(ox, std::min(c.highest, c.width - 1 - x));
                ASSERT_GE(oy, std::max(c.lowest, -y));
                ASSERT_LE(oy, std::min(c.highest, c.height - 1 - y));
                low = std::min({low, ox, oy});
                high = std::max({high, ox, oy});
            }
        // The loop shows that no offset leaves the window; these two show that the window is used
        // to both its ends. In the third case -5 can come from the columns alone, as the five rows
        // leave room for -4 at most.
        EXPECT_EQ(low, c.lowest);
        EXPECT_EQ(high, c.highest);
    }
}

TEST(NoiseScatter, SameGeneratorStateGivesTheSameImage) {
    cRGBABlock source(33, 21);
    nEngineTest::FillRandom(source, 9);
    cRGBABlock first(33, 21), second(33, 21);
    std::srand(1234);
    nRender8::ScatterNoise(&source, &first, 4, 60);
    std::srand(1234);
    nRender8::ScatterNoise(&source, &second, 4, 60);
    EXPECT_TRUE(nEngineTest::ImagesWithin(first, second, 0));
    EXPECT_GT(NoiseOffsets(first).size(), 1u);
}

// Replays the generator: per pixel the density draw (below 100 only), then the column and the row draw.
TEST(NoiseScatter, MatchesAReplayOfTheDraws) {
    // 100 and 250 make no density draw, while 50, 1 and 0 make one per pixel, so both patterns of
    // draws are replayed.
    const int32_t densities[] = {100, 250, 50, 1, 0};
    for (int32_t density : densities) {
        SCOPED_TRACE("density " + std::to_string(density));
        const int32_t w = 37, h = 23, radius = 5;
        cRGBABlock source(w, h);
        nEngineTest::FillRandom(source, uint32_t(density + 1));
        cRGBABlock destination(w, h);
        std::srand(uint32_t(density) + 11);
        nRender8::ScatterNoise(&source, &destination, radius, density);

        // The replay must start from the state the engine started from, so nothing may draw
        // between this seed and the loop.
        std::srand(uint32_t(density) + 11);
        cRGBABlock expected(w, h);
        int32_t moved = 0;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                // The reverse of the engine's keep test. The short circuit matters as much as the
                // comparison: at 100 or more no number may be drawn, or the later draws would slip
                // by one.
                const bool scatter = density >= 100 || std::rand() % 100 <= density;
                if (!scatter) {
                    expected.At(x, y) = source.At(x, y);
                    continue;
                }
                ++moved;
                // Two statements, so that the column is drawn before the row; inside one
                // expression of call arguments the order would be open. Radius 5 gives -5 .. 4.
                const int32_t dx = std::rand() % (2 * radius) - radius;
                const int32_t dy = std::rand() % (2 * radius) - radius;
                expected.At(x, y) = source.At(std::clamp(x + dx, 0, w - 1), std::clamp(y + dy, 0, h - 1));
            }
        EXPECT_TRUE(nEngineTest::ImagesWithin(destination, expected, 0));
        // One draw in 100 is 0, so about 8 of the 851 pixels move; the upper bound is 851 / 20 =
        // 42.
        if (density == 0) {
            EXPECT_GT(moved, 0) << "density 0 still moves the pixels whose draw is 0";
            EXPECT_LT(moved, w * h / 20);
        }
    }
}

} // namespace
