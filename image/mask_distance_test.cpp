// Exact distances against a brute-force search over every pair of samples, on random masks of several densities and
// on masks larger than one band of rows, and the disc spread that closes diagonal gaps a square would not. The vector
// and plain paths give the same values on line art and on sparse masks, and long rows keep exact products.
#include "image/mask_distance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "foundation/system_info.h"
#include "image/internal/pixel_test_support.h"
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

// The smallest squared distance to any of the listed points (x, y), or far without points.
uint64_t NearestListed(const std::vector<std::pair<int32_t, int32_t>>& points, int32_t x, int32_t y, uint64_t far) {
    uint64_t best = far;
    for (const auto& [px, py] : points) {
        const int64_t dx = px - x, dy = py - y;
        best = std::min(best, uint64_t(dx * dx + dy * dy));
    }
    return best;
}

// Line art of cells with gaps of 0-5 pixels in its lines, the shape the fill tool closes, plus random specks.
void LineArtWithGaps(cMask16Block& mask, int32_t cell, uint32_t seed) {
    std::mt19937 random(seed);
    for (int32_t y = 0; y < mask.mHeight; ++y) {
        for (int32_t x = 0; x < mask.mWidth; ++x) {
            const bool line = (x % cell == 0 && (y / 7) % 6 != 0) || (y % (cell - 3) == 0 && int32_t(x % 23) > 5);
            mask.Row(y)[x] = line || random() % 500 == 0 ? 0 : 65535;
        }
    }
}

// The vector path (direct neighbour search for small distances, the envelope beside it, the AVX2 column sweeps)
// against the plain one, on masks whose blocks take either route within one row, across column chunks.
TEST(MaskDistance, VectorAndPlainPathsGiveTheSameDistances) {
    cSwitchGuard guard;
    const struct {
        int32_t width, height, cell;
        bool art;
        int32_t percent;
    } cases[] = {{301, 157, 19, true, 0}, {129, 64, 40, true, 0}, {333, 71, 0, false, 1},
                 {260, 90, 0, false, 40}, {17, 300, 9, true, 0},   {200, 200, 0, false, 0}};
    for (const auto& c : cases) {
        cMask16Block mask(c.width, c.height, 1);
        if (c.art) {
            LineArtWithGaps(mask, c.cell, uint32_t(c.width));
        } else {
            Randomise(mask, uint32_t(c.width + c.height), c.percent);
        }
        std::vector<uint32_t> plain(size_t(c.width) * c.height), vector(plain.size());
        nOS::SetUseSSE(false);
        ASSERT_EQ(MaskSquaredDistance(mask, 0, plain.data()), 0);
        nOS::SetUseSSE(true);
        ASSERT_EQ(MaskSquaredDistance(mask, 0, vector.data()), 0);
        for (size_t i = 0; i < plain.size(); ++i) {
            ASSERT_EQ(plain[i], vector[i]) << c.width << "x" << c.height << " at " << i % size_t(c.width) << ","
                                           << i / size_t(c.width);
        }
        // Spot checks against the search over every feature sample.
        for (int32_t k = 0; k < 200; ++k) {
            const int32_t x = (k * 7919) % c.width, y = (k * 104729) % c.height;
            const int64_t brute = BruteDistance(mask, 0, x, y);
            const int64_t far = int64_t(c.width + c.height) * (c.width + c.height);
            ASSERT_EQ(int64_t(vector[size_t(y) * c.width + x]), brute < 0 ? far : brute) << x << "," << y;
        }
        // The disc spread shares the column sweeps.
        cMask16Block plainSpread(c.width, c.height, 1), vectorSpread(c.width, c.height, 1);
        cMask16Block::CopyRectTo(&mask, 0, 0, &plainSpread, 0, 0, c.width, c.height);
        cMask16Block::CopyRectTo(&mask, 0, 0, &vectorSpread, 0, 0, c.width, c.height);
        nOS::SetUseSSE(false);
        ASSERT_EQ(MaskDiscSpread(&plainSpread, 0, 0, 4, 0, 0, c.width, c.height), 0);
        nOS::SetUseSSE(true);
        ASSERT_EQ(MaskDiscSpread(&vectorSpread, 0, 0, 4, 0, 0, c.width, c.height), 0);
        for (int32_t y = 0; y < c.height; ++y) {
            for (int32_t x = 0; x < c.width; ++x) {
                ASSERT_EQ(plainSpread.Row(y)[x], vectorSpread.Row(y)[x]) << x << "," << y;
            }
        }
    }
}

// Rows long enough that the squares leave 32 bits (width plus height above 46,340) and that the envelope's cross
// products leave 64 bits (above 2^20), on both paths, against the nearest listed feature; distances beyond 32 bits
// (a row without features, or one feature at one end of a long row) saturate instead of wrapping.
TEST(MaskDistance, LongRowsKeepExactDistances) {
    cSwitchGuard guard;
    const struct {
        int32_t width, height, spacing;
    } cases[] = {{50000, 2, 40013}, {(1 << 20) + 7, 1, 40013}, {70000, 1, 0}, {100000, 1, 100000}};
    for (const auto& c : cases) {
        cMask16Block mask(c.width, c.height, 1);
        mask.Fill(0);
        std::vector<std::pair<int32_t, int32_t>> points;
        for (int32_t x = 3; c.spacing > 0 && x < c.width; x += c.spacing) {
            points.push_back({x, c.height - 1});
            mask.Row(c.height - 1)[x] = 9;
        }
        if (c.spacing > 0 && c.spacing < c.width) {
            points.push_back({c.width - 1, 0});
            mask.Row(0)[c.width - 1] = 9;
        }
        const uint64_t far = uint64_t(c.width + c.height) * uint64_t(c.width + c.height);
        for (bool sse : {false, true}) {
            nOS::SetUseSSE(sse);
            std::vector<uint32_t> out(size_t(c.width) * c.height);
            ASSERT_EQ(MaskSquaredDistance(mask, 9, out.data()), 0);
            for (int32_t y = 0; y < c.height; ++y) {
                for (int32_t x = 0; x < c.width; x += 997) {
                    const uint64_t expected = std::min<uint64_t>(NearestListed(points, x, y, far), UINT32_MAX);
                    ASSERT_EQ(uint64_t(out[size_t(y) * c.width + x]), expected)
                        << "sse " << sse << " " << c.width << " at " << x << "," << y;
                }
            }
        }
    }
}

// Whether a sample equal to the feature lies within the radius of (x, y): the brute-force search limited to the
// square around the disc, outside which no sample can be that near.
bool DiscReaches(const cMask16Block& mask, uint16_t feature, int32_t x, int32_t y, int32_t radius) {
    const int64_t limit = int64_t(radius) * radius;
    for (int32_t j = std::max(y - radius, 0); j <= std::min(y + radius, mask.mHeight - 1); ++j) {
        const uint16_t* row = mask.Row(j);
        for (int32_t i = std::max(x - radius, 0); i <= std::min(x + radius, mask.mWidth - 1); ++i) {
            if (row[i] == feature && int64_t(i - x) * (i - x) + int64_t(j - y) * (j - y) <= limit)
                return true;
        }
    }
    return false;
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
                const bool reached = DiscReaches(before, c.value, x, y, c.radius);
                const uint16_t expected = inRect && reached ? c.value : before.Row(y)[x];
                ASSERT_EQ(mask.Row(y)[x], expected) << "radius " << c.radius << " at " << x << "," << y;
            }
        }
    }
}

// Spreading one value into another (from differs from to, so a row written early would change what later rows see)
// with every small radius and the first of the larger ones, on masks of three values taller than a band and wider
// than a vector step, on both paths, against the disc rule on a copy of the input.
TEST(MaskDistance, DiscSpreadIntoAnotherValueJudgesTheMaskAsItWas) {
    cSwitchGuard guard;
    const struct {
        int32_t width, height, percent;
        int32_t x, y, w, h;
    } rects[] = {{77, 300, 6, 0, 0, 77, 300}, {70, 270, 30, 5, 3, 61, 260}, {40, 140, 2, -4, 129, 60, 30},
                 {33, 20, 50, 31, 0, 2, 20}};
    for (const auto& c : rects) {
        cMask16Block input(c.width, c.height, 1);
        std::mt19937 random(uint32_t(c.width * 31 + c.height));
        for (int32_t y = 0; y < c.height; ++y) {
            for (int32_t x = 0; x < c.width; ++x) {
                const int32_t roll = int32_t(random() % 100);
                input.Row(y)[x] = roll < c.percent ? 7 : roll < c.percent + 20 ? 9 : 1;
            }
        }
        // The disc rule for every radius from one search of the input: a sample is reached when a 7 lies within
        // the radius, and within the largest radius tried that is the nearest 7 in the square of that radius.
        constexpr int32_t kLargest = 9;
        std::vector<int32_t> nearest(size_t(c.width) * c.height, INT32_MAX);
        for (int32_t y = 0; y < c.height; ++y) {
            for (int32_t x = 0; x < c.width; ++x) {
                int32_t& best = nearest[size_t(y) * c.width + x];
                for (int32_t j = std::max(y - kLargest, 0); j <= std::min(y + kLargest, c.height - 1); ++j) {
                    const uint16_t* row = input.Row(j);
                    for (int32_t i = std::max(x - kLargest, 0); i <= std::min(x + kLargest, c.width - 1); ++i) {
                        if (row[i] == 7)
                            best = std::min(best, (i - x) * (i - x) + (j - y) * (j - y));
                    }
                }
            }
        }
        for (int32_t radius = 1; radius <= kLargest; ++radius) {
            for (bool sse : {false, true}) {
                nOS::SetUseSSE(sse);
                cMask16Block mask(c.width, c.height, 1);
                cMask16Block::CopyRectTo(&input, 0, 0, &mask, 0, 0, c.width, c.height);
                ASSERT_EQ(MaskDiscSpread(&mask, 7, 9, radius, c.x, c.y, c.w, c.h), 0);
                for (int32_t y = 0; y < c.height; ++y) {
                    for (int32_t x = 0; x < c.width; ++x) {
                        const bool reached = nearest[size_t(y) * c.width + x] <= radius * radius;
                        const bool inRect = x >= c.x && y >= c.y && x < c.x + c.w && y < c.y + c.h;
                        ASSERT_EQ(mask.Row(y)[x], inRect && reached ? 9 : input.Row(y)[x])
                            << c.width << "x" << c.height << " radius " << radius << " sse " << sse << " at " << x
                            << "," << y;
                    }
                }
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
