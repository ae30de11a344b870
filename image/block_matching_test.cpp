#include "image/block_matching.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "image/internal/pixel_test_support.h"
#include "image/rgba_block.h"

namespace {

// A textured opaque image of smooth waves (smooth, so that the halved levels of the pyramid still match at a half-pixel
// shift); (ox, oy) shifts it.
std::unique_ptr<cRGBABlock> Texture(int32_t w, int32_t h, int32_t ox, int32_t oy) {
    return MakeImageFrom(w, h, [&](int32_t i, int32_t j) {
        const double x = i - ox, y = j - oy;
        auto wave = [&](double a, double b, double c) {
            const double v = 128 + 45 * std::sin(a * x + b * y) + 35 * std::sin(b * x - c * y + 1) +
                             30 * std::cos(c * x + a * y + 2);
            return uint8_t(std::clamp(int32_t(v), 0, 255));
        };
        return cRGBAPixel{wave(0.21, 0.13, 0.07), wave(0.09, 0.23, 0.16), wave(0.17, 0.05, 0.27), 255};
    });
}

std::unique_ptr<cRGBABlock> Cut(const cRGBABlock& image, int32_t x, int32_t y, int32_t w, int32_t h) {
    auto block = std::make_unique<cRGBABlock>(w, h);
    image.CopyRectTo(x, y, block.get(), 0, 0, w, h);
    return block;
}

int64_t Sad(const cRGBABlock& block, const cRGBABlock& search, int32_t x, int32_t y) {
    int64_t sum = 0;
    for (int32_t j = 0; j < block.mHeight; ++j)
        for (int32_t i = 0; i < block.mWidth; ++i) {
            const cRGBAPixel a = block.At(i, j), b = search.At(x + i, y + j);
            sum += std::abs(a.b - b.b) + std::abs(a.g - b.g) + std::abs(a.r - b.r) + std::abs(a.a - b.a);
        }
    return sum;
}

// The search by exhaustion: one record per sad value (the reference if it has that value, else the nearest position,
// the earliest of equally near ones), the keep smallest values.
std::vector<cBlockMatch> BruteForce(const cRGBABlock& block, const cRGBABlock& search, int32_t rx, int32_t ry,
                                    int32_t d, int32_t keep) {
    const int32_t lastX = search.mWidth - block.mWidth - 1, lastY = search.mHeight - block.mHeight - 1;
    if (rx < 0 || ry < 0 || rx > lastX || ry > lastY)
        return {};
    std::map<int64_t, cBlockMatch> bySad;
    auto distance = [&](double x, double y) { return (x - rx) * (x - rx) + (y - ry) * (y - ry); };
    auto offer = [&](int32_t x, int32_t y) {
        const int64_t sad = Sad(block, search, x, y);
        auto it = bySad.find(sad);
        if (it == bySad.end())
            bySad[sad] = {double(x), double(y), int32_t(sad)};
        else if (distance(x, y) < distance(it->second.x, it->second.y))
            it->second = {double(x), double(y), int32_t(sad)};
    };
    offer(rx, ry);
    for (int32_t y = std::max(0, ry - d); y <= std::min(ry + d, lastY); ++y)
        for (int32_t x = std::max(0, rx - d); x <= std::min(rx + d, lastX); ++x)
            if (x != rx || y != ry)
                offer(x, y);
    std::vector<cBlockMatch> out;
    for (const auto& [sad, record] : bySad)
        if (int32_t(out.size()) < keep)
            out.push_back(record);
    return out;
}

std::vector<cBlockMatch> Records(const cBlockMatchArray& array) {
    std::vector<cBlockMatch> out;
    for (int32_t i = 0; i < array.Count(); ++i)
        out.push_back(array[i]);
    return out;
}

void ExpectSameRecords(const std::vector<cBlockMatch>& got, const std::vector<cBlockMatch>& expected) {
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].x, expected[i].x) << i;
        EXPECT_EQ(got[i].y, expected[i].y) << i;
        EXPECT_EQ(got[i].sad, expected[i].sad) << i;
    }
}

TEST(BlockMatchArray, GrowsByTheRequestPlusSixteenAndCopiesTight) {
    cBlockMatchArray array;
    EXPECT_EQ(array.Capacity(), 0);
    array.Append({1, 2, 3});
    EXPECT_EQ(array.Capacity(), 17);
    for (int32_t i = 0; i < 16; ++i)
        array.Insert(0, {double(i), 0, i});
    EXPECT_EQ(array.Count(), 17);
    EXPECT_EQ(array.Capacity(), 17);
    array.Append({9, 9, 9});
    EXPECT_EQ(array.Capacity(), 34);
    EXPECT_EQ(array[0].sad, 15);
    EXPECT_EQ(array[16].sad, 3);
    const cBlockMatchArray copy = array;
    EXPECT_EQ(copy.Count(), 18);
    EXPECT_EQ(copy.Capacity(), 18);
    EXPECT_EQ(copy[17].x, 9);
    const cBlockMatch none;
    EXPECT_EQ(none.sad, 2147483647);
}

// Random blocks and references (some outside the valid positions) against the exhaustive search, on the plain and
// the vector sums: the early abandonment never changes the result.
TEST(BlockMatching, FindMatchesAgreesWithExhaustiveSearch) {
    std::mt19937 random(5);
    const auto search = RandomImageOf(23, 19, 77);
    ForPlainAndVector([&](bool vector) {
        for (int32_t trial = 0; trial < 60; ++trial) {
            const int32_t bw = 1 + int32_t(random() % 7), bh = 1 + int32_t(random() % 6);
            // Blocks cut from the image (exact matches exist) or random.
            const auto block = trial % 3 ? Cut(*search, int32_t(random() % 16), int32_t(random() % 13), bw, bh)
                                         : RandomImageOf(bw, bh, uint32_t(trial));
            const int32_t rx = int32_t(random() % 26) - 2, ry = int32_t(random() % 22) - 2;
            const int32_t d = int32_t(random() % 6), keep = 1 + int32_t(random() % 4);
            SCOPED_TRACE(testing::Message() << "vector " << vector << " trial " << trial);
            cBlockMatchArray result;
            nImage8::FindBlockMatches(result, *block, *search, rx, ry, d, keep);
            ExpectSameRecords(Records(result), BruteForce(*block, *search, rx, ry, d, keep));
        }
    });
}

// The named cases: the last row and column of positions are never tried, an invalid reference gives nothing, equal
// sums go to the position nearer the reference whichever comes first, and a match wins over the reference.
TEST(BlockMatching, FindMatchesEdgeCases) {
    const auto search = Texture(20, 16, 0, 0);
    const auto block = Cut(*search, 5, 5, 4, 3);
    struct cCase {
        const char* name;
        int32_t plantX, plantY; // a second copy of the block, or -1
        int32_t rx, ry, d;
        std::vector<cBlockMatch> expected;
    };
    const std::vector<cCase> cases = {
        {"found from a distance", -1, -1, 7, 4, 3, {{5, 5, 0}}},
        {"reference outside", -1, -1, 20 - 4, 0, 3, {}},
        {"reference negative", -1, -1, -1, 5, 3, {}},
        // Plant at the last column (20 - 4): never tried, so the match found is the original.
        {"last column not tried", 16, 12, 14, 9, 9, {{5, 5, 0}}},
        // A plant at (5, 1), earlier in scan order: the reference itself matches and keeps its place.
        {"reference keeps its tie", 5, 1, 5, 5, 4, {{5, 5, 0}}},
        // From (5, 2): a plant at (5, 1) comes first at distance 1, the original (5, 5) later at distance 9.
        {"nearer earlier plant wins", 5, 1, 5, 2, 3, {{5, 1, 0}}},
        // From (6, 8): the original (5, 5) comes first at distance 10, a plant at (8, 8) later at distance 4.
        {"nearer later plant takes over", 8, 8, 6, 8, 3, {{8, 8, 0}}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = cRGBABlock::CopyConstruct(*search);
        if (c.plantX >= 0)
            block->CopyRectTo(0, 0, &image, c.plantX, c.plantY, block->mWidth, block->mHeight);
        cBlockMatchArray result;
        nImage8::FindBlockMatches(result, *block, image, c.rx, c.ry, c.d, 1);
        ExpectSameRecords(Records(result), c.expected);
    }
}

std::vector<double> Track(const cRGBABlock& first, const cRGBABlock& second, std::vector<double> points, int32_t h,
                          int32_t s, int32_t runs = 1) {
    cBlockMatchPoints list;
    list.count = int32_t(points.size() / 2);
    list.capacity = list.count;
    list.points = points.data();
    nImage8::cBlockMatching matching(&first, &second, &list, h, s);
    for (int32_t i = 0; i < runs; ++i)
        matching.Run();
    return points;
}

// Points follow a known displacement of a textured image, keeping their fractions; points near the border are
// followed too (the transparent margin keeps their blocks inside the levels).
TEST(BlockMatching, TracksAKnownDisplacement) {
    const auto first = Texture(64, 48, 0, 0);
    struct cShift {
        int32_t dx, dy;
    };
    for (const cShift shift : {cShift{3, -2}, cShift{-5, 4}, cShift{0, 1}, cShift{7, 6}}) {
        SCOPED_TRACE(testing::Message() << shift.dx << "," << shift.dy);
        const auto second = Texture(64, 48, shift.dx, shift.dy);
        const std::vector<double> points = {30.25, 20.5, 12, 14, 45.75, 33.0, 12.5, 9.5, 50, 30};
        ForPlainAndVector([&](bool) {
            const std::vector<double> moved = Track(*first, *second, points, 5, 6);
            for (size_t i = 0; i < points.size(); i += 2) {
                EXPECT_EQ(moved[i], points[i] + shift.dx) << i / 2;
                EXPECT_EQ(moved[i + 1], points[i + 1] + shift.dy) << i / 2;
            }
        });
    }
    // Near the corners, where the coarser blocks reach into the transparent margin.
    const auto second = Texture(64, 48, 2, 1);
    const std::vector<double> corner = Track(*first, *second, {5.5, 4.25, 56.0, 41.5}, 4, 4);
    EXPECT_EQ(corner, (std::vector<double>{7.5, 5.25, 58.0, 42.5}));
}

// Identical images keep every point; an empty list and missing images do nothing; each run moves again; the split over
// the worker pool gives each point what it gets alone.
TEST(BlockMatching, StillImagesEmptyListsAndRepeatedRuns) {
    const auto first = Texture(40, 32, 0, 0);
    std::vector<double> points;
    for (int32_t i = 0; i < 60; ++i)
        points.insert(points.end(), {0.5 + (i * 7) % 40, 0.25 + (i * 5) % 32});
    EXPECT_EQ(Track(*first, *first, points, 3, 4), points);

    cBlockMatchPoints empty;
    nImage8::cBlockMatching none(first.get(), first.get(), &empty, 3, 4);
    none.Run();
    nImage8::cBlockMatching nothing(nullptr, first.get(), nullptr, 3, 4);
    nothing.Run();
    std::vector<double> one = {10, 10};
    EXPECT_EQ(Track(*first, cRGBABlock(0, 0), one, 3, 4), one);

    const auto second = Texture(40, 32, 1, 1);
    const std::vector<double> twice = Track(*first, *second, {20, 15}, 3, 4, 2);
    EXPECT_EQ(twice, (std::vector<double>{22, 17}));

    const auto shifted = Texture(40, 32, -2, 3);
    const std::vector<double> together = Track(*first, *shifted, points, 3, 4);
    for (size_t i = 0; i < points.size(); i += 2) {
        const std::vector<double> alone = Track(*first, *shifted, {points[i], points[i + 1]}, 3, 4);
        EXPECT_EQ(together[i], alone[0]) << i / 2;
        EXPECT_EQ(together[i + 1], alone[1]) << i / 2;
    }
}

} // namespace
