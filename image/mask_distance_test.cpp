// Exact distances against a brute-force search over every pair of samples, on random masks of several densities and
// on masks larger than one band of rows, and the disc spread that closes diagonal gaps a square would not.
#include "image/mask_distance.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "image/mask_block.h"

namespace {

void Randomise(cMask16Block& mask, uint32_t seed, int32_t percent) {
    std::mt19937 random(seed);
    for (int32_t y = 0; y < mask.mHeight; ++y) {
        for (int32_t x = 0; x < mask.mWidth; ++x) {
            mask.Row(y)[x] = int32_t(random() % 100) < percent ? 65535 : 0;
        }
    }
}

// The smallest squared distance to a sample equal to the feature, or -1 when there is none.
int64_t BruteDistance(const cMask16Block& mask, uint16_t feature, int32_t x, int32_t y) {
    int64_t best = -1;
    for (int32_t j = 0; j < mask.mHeight; ++j) {
        for (int32_t i = 0; i < mask.mWidth; ++i) {
            if (mask.Row(j)[i] == feature) {
                const int64_t d = int64_t(i - x) * (i - x) + int64_t(j - y) * (j - y);
                best = best < 0 || d < best ? d : best;
            }
        }
    }
    return best;
}

TEST(MaskDistance, SquaredDistancesEqualTheNearestFeature) {
    const struct {
        int32_t width, height, percent;
        uint32_t seed;
    } cases[] = {{1, 1, 100, 1}, {1, 40, 5, 2}, {40, 1, 5, 3}, {37, 23, 1, 4}, {37, 23, 30, 5}, {64, 48, 3, 6}};
    for (const auto& c : cases) {
        cMask16Block mask(c.width, c.height, 1);
        Randomise(mask, c.seed, c.percent);
        std::vector<uint32_t> out(size_t(c.width) * c.height);
        ASSERT_EQ(MaskSquaredDistance(mask, 65535, out.data()), 0);
        for (int32_t y = 0; y < c.height; ++y) {
            for (int32_t x = 0; x < c.width; ++x) {
                const int64_t brute = BruteDistance(mask, 65535, x, y);
                const int64_t far = int64_t(c.width + c.height) * (c.width + c.height);
                ASSERT_EQ(int64_t(out[size_t(y) * c.width + x]), brute < 0 ? far : brute)
                    << c.width << "x" << c.height << " at " << x << "," << y;
            }
        }
    }
}

// Grow and shrink by a disc over rectangles, with masks taller than a band so that delayed band writes are crossed,
// against the brute-force rule on a copy of the input.
TEST(MaskDistance, DiscSpreadMatchesTheDiscRule) {
    const struct {
        int32_t width, height, percent, radius;
        uint16_t value;
        int32_t x, y, w, h;
    } cases[] = {
        {30, 20, 4, 3, 65535, 0, 0, 30, 20},
        {30, 20, 70, 2, 0, 0, 0, 30, 20},
        {30, 300, 1, 5, 65535, 3, 2, 20, 290},
        {24, 290, 85, 4, 0, -5, -5, 50, 400},
        {20, 20, 10, 1, 65535, 5, 5, 8, 8},
        {12, 12, 2, 1000, 65535, 0, 0, 12, 12},
        // A rectangle away from every edge (wanted samples beyond it on all sides count), and larger radii growing
        // and shrinking across bands.
        {50, 40, 5, 8, 65535, 10, 9, 20, 20},
        {40, 300, 3, 9, 65535, 2, 3, 30, 280},
        {40, 260, 60, 11, 0, -3, 5, 60, 200},
    };
    for (const auto& c : cases) {
        cMask16Block mask(c.width, c.height, 1);
        Randomise(mask, uint32_t(c.width * 7 + c.radius), c.percent);
        cMask16Block before(c.width, c.height, 1);
        cMask16Block::CopyRectTo(&mask, 0, 0, &before, 0, 0, c.width, c.height);
        ASSERT_EQ(MaskDiscSpread(&mask, c.value, c.value, c.radius, c.x, c.y, c.w, c.h), 0);
        for (int32_t y = 0; y < c.height; ++y) {
            for (int32_t x = 0; x < c.width; ++x) {
                const bool inRect = x >= c.x && y >= c.y && x < c.x + c.w && y < c.y + c.h;
                const int64_t d = BruteDistance(before, c.value, x, y);
                const bool reached = d >= 0 && d <= int64_t(c.radius) * c.radius;
                const uint16_t expected = inRect && reached ? c.value : before.Row(y)[x];
                ASSERT_EQ(mask.Row(y)[x], expected) << "radius " << c.radius << " at " << x << "," << y;
            }
        }
    }
}

// A line with a one-pixel diagonal gap: dilating the line by radius 1 closes it only through the disc's edge
// neighbours; the corner cells (distance sqrt 2) stay open.
TEST(MaskDistance, DiagonalNeighboursLieOutsideTheUnitDisc) {
    cMask16Block mask(3, 3, 1);
    mask.Row(1)[1] = 65535;
    ASSERT_EQ(MaskDiscSpread(&mask, 65535, 65535, 1, 0, 0, 3, 3), 0);
    const std::vector<std::string> expected = {".#.", "###", ".#."};
    for (int32_t y = 0; y < 3; ++y) {
        std::string row;
        for (int32_t x = 0; x < 3; ++x) {
            row += mask.Row(y)[x] ? '#' : '.';
        }
        EXPECT_EQ(row, expected[size_t(y)]);
    }
}

TEST(MaskDistance, NothingChangesWithoutRadiusOrSamples) {
    cMask16Block mask(4, 4, 1);
    mask.Row(2)[2] = 65535;
    EXPECT_EQ(MaskDiscSpread(&mask, 65535, 65535, 0, 0, 0, 4, 4), 0);
    EXPECT_EQ(MaskDiscSpread(&mask, 65535, 65535, 2, 10, 10, 4, 4), 0);
    int32_t set = 0;
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            set += mask.Row(y)[x] != 0;
    EXPECT_EQ(set, 1);
    cMask16Block empty(-1, 2, 1);
    std::vector<uint32_t> out(4);
    EXPECT_NE(MaskSquaredDistance(empty, 0, out.data()), 0);
}

} // namespace
