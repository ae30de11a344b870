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

// The tracker done the plain way: the same pyramids, and every search of every point afresh with FindBlockMatches.
std::vector<double> TrackPlainly(const cRGBABlock& first, const cRGBABlock& second, std::vector<double> points,
                                 int32_t h, int32_t s) {
    const int32_t margin = 2 * (2 * h + 1);
    auto pyramid = [&](const cRGBABlock& image) {
        std::vector<std::unique_ptr<cRGBABlock>> levels;
        levels.push_back(std::make_unique<cRGBABlock>(image.mWidth + 2 * margin, image.mHeight + 2 * margin));
        image.ScaleBilinearTo(0, levels[0].get(), 0, margin, margin, image.mWidth, image.mHeight, 0);
        for (int32_t level = 1; level < 3; ++level) {
            levels.push_back(std::make_unique<cRGBABlock>(levels.back()->mWidth / 2, levels.back()->mHeight / 2));
            levels[size_t(level) - 1]->ScaleTo(0, levels.back().get(), 0);
        }
        return levels;
    };
    const auto from = pyramid(first), to = pyramid(second);
    const double w[3] = {double(to[0]->mWidth), double(to[1]->mWidth), double(to[2]->mWidth)};
    const double ht[3] = {double(to[0]->mHeight), double(to[1]->mHeight), double(to[2]->mHeight)};
    const int32_t sizes[3] = {2 * h + 1, h + 1, h + 1};
    for (size_t i = 0; i < points.size(); i += 2) {
        const double x0 = points[i] + margin - h, y0 = points[i + 1] + margin - h;
        const double x2 = w[2] * x0 * (1.0 / w[0]), y2 = ht[2] * y0 * (1.0 / ht[0]);
        const int32_t at[3][2] = {{int32_t(x0), int32_t(y0)},
                                  {int32_t(w[1] * x0 * (1.0 / w[0])), int32_t(ht[1] * y0 * (1.0 / ht[0]))},
                                  {int32_t(x2), int32_t(y2)}};
        std::unique_ptr<cRGBABlock> blocks[3];
        for (int32_t level = 0; level < 3; ++level) {
            blocks[level] = std::make_unique<cRGBABlock>(sizes[level], sizes[level]);
            from[size_t(level)]->CopyRectTo(at[level][0], at[level][1], blocks[level].get(), 0, 0, sizes[level],
                                            sizes[level]);
        }
        cBlockMatchArray coarse, middle, fine;
        nImage8::FindBlockMatches(coarse, *blocks[2], *to[2], at[2][0], at[2][1], s / 2, 3);
        bool found = false;
        cBlockMatch best;
        for (int32_t a = 0; a < coarse.Count(); ++a) {
            cBlockMatch p = coarse[a];
            p.x = (p.x + (x2 - at[2][0])) * w[1] / w[2];
            p.y = (p.y + (y2 - at[2][1])) * ht[1] / ht[2];
            nImage8::FindBlockMatches(middle, *blocks[1], *to[1], int32_t(p.x), int32_t(p.y), s, 2);
            for (int32_t b = 0; b < middle.Count(); ++b) {
                cBlockMatch q = middle[b];
                q.x = (q.x + p.x - std::trunc(p.x)) * w[0] / w[1];
                q.y = (q.y + p.y - std::trunc(p.y)) * ht[0] / ht[1];
                q.sad = int32_t(std::min<int64_t>(int64_t(q.sad) + p.sad, 2147483647));
                nImage8::FindBlockMatches(fine, *blocks[0], *to[0], int32_t(q.x), int32_t(q.y), s, 1);
                for (int32_t c = 0; c < fine.Count(); ++c) {
                    cBlockMatch r = fine[c];
                    r.sad = int32_t(std::min<int64_t>(int64_t(r.sad) + q.sad, 2147483647));
                    bool better = !found || r.sad < best.sad;
                    if (found && r.sad == best.sad) {
                        const double ax = r.x - x0, ay = r.y - y0, bx = best.x - x0, by = best.y - y0;
                        better = ax * ax + ay * ay < bx * bx + by * by;
                    }
                    if (better) {
                        best = r;
                        found = true;
                    }
                }
            }
        }
        if (found) {
            points[i] += std::trunc(best.x) - std::trunc(x0);
            points[i + 1] += std::trunc(best.y) - std::trunc(y0);
        }
    }
    return points;
}

// The tracker shares what one point's overlapping searches learn of each position; every point lands where the plain
// searches put it. Smooth textures (near matches), noise, and flat patches with repeats (many equal sums, so ties
// decide), with block sizes and ranges from small to wide, points anywhere over the images.
TEST(BlockMatching, TrackingMatchesThePlainSearches) {
    struct cCase {
        const char* name;
        int32_t h, s;
    } const cases[] = {
        {"small block, short range", 2, 3}, {"middle", 4, 7}, {"wide range", 3, 10}, {"odd range", 5, 5}};
    const auto smooth = Texture(71, 53, 0, 0);
    const auto smoothMoved = Texture(71, 53, 4, -3);
    const auto noise = RandomImageOf(67, 49, 3, true);
    const auto noiseMoved = RandomImageOf(67, 49, 4, true);
    // Flat bands with a repeated dot: many positions share a sum.
    const auto flat = MakeImageFrom(64, 48, [](int32_t i, int32_t j) {
        const uint8_t v = uint8_t((i / 9) * 30 + ((i % 7 == 3 && j % 5 == 2) ? 90 : 0));
        return cRGBAPixel{v, uint8_t(j / 8 * 20), v, 255};
    });
    const auto flatMoved = MakeImageFrom(64, 48, [](int32_t i, int32_t j) {
        const uint8_t v = uint8_t(((i + 2) / 9) * 30 + (((i + 2) % 7 == 3 && (j + 1) % 5 == 2) ? 90 : 0));
        return cRGBAPixel{v, uint8_t((j + 1) / 8 * 20), v, 255};
    });
    struct cPair {
        const char* name;
        const cRGBABlock *first, *second;
    } const pairs[] = {{"smooth", smooth.get(), smoothMoved.get()},
                       {"noise", noise.get(), noiseMoved.get()},
                       {"flat", flat.get(), flatMoved.get()}};
    std::mt19937 random(19);
    ForPlainAndVector([&](bool) {
        for (const cPair& pair : pairs)
            for (const cCase& c : cases) {
                SCOPED_TRACE(testing::Message() << pair.name << ", " << c.name);
                std::vector<double> points;
                for (int32_t i = 0; i < 40; ++i)
                    points.insert(points.end(), {double(int32_t(random() % 80u)) - 6 + 0.25 * (random() % 4),
                                                 double(int32_t(random() % 60u)) - 6 + 0.5 * (random() % 2)});
                const std::vector<double> tracked = Track(*pair.first, *pair.second, points, c.h, c.s);
                EXPECT_EQ(tracked, TrackPlainly(*pair.first, *pair.second, points, c.h, c.s));
            }
    });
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
