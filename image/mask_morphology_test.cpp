#include "image/mask_morphology.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "foundation/result_code.h"
#include "image/internal/mask_text_test_support.h"
#include "image/internal/pixel_test_support.h"
#include "image/mask_block.h"

namespace {

// A mask from text rows: '.' is 0, a digit d is d, '#' is 65535.
void MaskMorphologyLoad(cMask16Block& mask, const std::vector<std::string>& rows) {
    LoadMaskText(mask, rows, 1);
}

std::vector<std::string> Text(const cMask16Block& mask) {
    std::vector<std::string> rows;
    for (int32_t y = 0; y < mask.mHeight; ++y) {
        std::string row;
        for (int32_t x = 0; x < mask.mWidth; ++x) {
            const uint16_t v = mask.Row(y)[x];
            row += v == 0 ? '.' : v == 65535 ? '#' : v < 10 ? char('0' + v) : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

void MaskMorphologyFillRandom(cMask16Block& mask, std::mt19937& random, int32_t sparsity) {
    for (int32_t y = 0; y < mask.mHeight; ++y) {
        for (int32_t x = 0; x < mask.mWidth; ++x) {
            mask.Row(y)[x] = random() % sparsity == 0 ? uint16_t(random() % 65536) : 0;
        }
    }
}

TEST(MaskMorphology, EllipseElementSizesAndShape) {
    struct tCase {
        double rx, ry;
        int32_t width, height;
    };
    for (const tCase& c : std::vector<tCase>{{1, 1, 3, 3}, {1.5, 0.4, 5, 3}, {3, 2, 7, 5}, {0.2, 4.5, 3, 11}}) {
        SCOPED_TRACE(testing::Message() << c.rx << " x " << c.ry);
        std::unique_ptr<cMask8Block> element(EllipseCoverageMask(c.rx, c.ry));
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->mWidth, c.width);
        EXPECT_EQ(element->mHeight, c.height);
        // Centred on the middle cell: full there, empty in the corners, mirror-symmetric.
        const int32_t cx = c.width / 2, cy = c.height / 2;
        if (c.rx >= 1 && c.ry >= 1) {
            EXPECT_EQ(element->Row(cy)[cx], 255);
        }
        EXPECT_LT(element->Row(0)[0], 255);
        for (int32_t y = 0; y < c.height; ++y) {
            for (int32_t x = 0; x < c.width; ++x) {
                EXPECT_NEAR(element->Row(y)[x], element->Row(y)[c.width - 1 - x], 2) << x << "," << y;
                EXPECT_NEAR(element->Row(y)[x], element->Row(c.height - 1 - y)[x], 2) << x << "," << y;
            }
        }
    }
    EXPECT_EQ(EllipseCoverageMask(-1, 2), nullptr);
}

// Straight from the definition: every element cell at every position, no clipping shortcuts.
uint16_t ReferenceDilate(const cMask16Block& source, const cMask8Block& element, int32_t c, int32_t r, int32_t mode) {
    int64_t best = 0;
    for (int32_t i = 0; i < element.mHeight; ++i) {
        for (int32_t j = 0; j < element.mWidth; ++j) {
            const int32_t x = c - element.mWidth / 2 + j, y = r - element.mHeight / 2 + i;
            const uint8_t e = element.Row(i)[j];
            if (x < 0 || y < 0 || x >= source.mWidth || y >= source.mHeight) {
                continue;
            }
            const int64_t s = source.Row(y)[x];
            if (mode == kDilateMaximum && e != 0) {
                best = std::max(best, s);
            } else if (mode == kDilateWeighted && e > 1 && s > 0) {
                best = std::max(best, s * e);
            }
        }
    }
    return uint16_t(mode == kDilateMaximum ? best : best / 255);
}

TEST(MaskMorphology, DilationMatchesTheDefinitionInBothModes) {
    std::mt19937 random(3);
    struct tCase {
        int32_t width, height;
        double rx, ry;
        int32_t mode;
        int32_t sparsity;
    };
    const std::vector<tCase> cases = {
        {9, 7, 1, 1, kDilateMaximum, 5},    {31, 40, 2.5, 1.2, kDilateMaximum, 17},
        {20, 30, 3, 3, kDilateWeighted, 9}, {12, 16, 0.6, 2.2, kDilateWeighted, 3},
        {5, 4, 4, 4, kDilateMaximum, 4},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " r " << c.rx << "," << c.ry << " mode "
                                        << c.mode);
        cMask16Block source(c.width, c.height, 1), destination(c.width, c.height, 1);
        MaskMorphologyFillRandom(source, random, c.sparsity);
        source.Row(c.height / 2)[c.width / 2] = 65535;
        DilateMask16(&source, &destination, c.rx, c.ry, c.mode);
        std::unique_ptr<cMask8Block> element(EllipseCoverageMask(c.rx, c.ry));
        for (int32_t y = 0; y < c.height; ++y) {
            for (int32_t x = 0; x < c.width; ++x) {
                ASSERT_EQ(destination.Row(y)[x], ReferenceDilate(source, *element, x, y, c.mode)) << x << "," << y;
            }
        }
    }
}

// The maximum mode reads each element row as one run of cells and takes window maxima of the source rows: random
// masks of widths around the vector steps, elements from a single cell to wide and flat ones, rectangles anywhere
// (over the edges too), a smaller destination and a mask dilated into itself. Inside the rectangle every sample is
// the definition's; outside it the destination keeps what it held. On the plain and the vector path.
TEST(MaskMorphology, MaximumDilationOfRectanglesMatchesTheDefinition) {
    struct tRadii {
        double rx, ry;
    } const radii[] = {{0, 0}, {0.4, 0.4}, {1, 1}, {1.5, 0.5}, {2, 2}, {3.2, 1.1}, {6, 6}, {6, 2}, {9.3, 4}, {1, 12}};
    std::mt19937 random(23);
    ForPlainAndVector([&](bool vector) {
        for (int32_t n = 0; n < 40; ++n) {
            const tRadii r = radii[size_t(n) % std::size(radii)];
            const int32_t width = 1 + int32_t(random() % 90), height = 1 + int32_t(random() % 40);
            SCOPED_TRACE(testing::Message() << "vector " << vector << ", " << width << "x" << height << " r " << r.rx
                                            << "," << r.ry << ", case " << n);
            cMask16Block source(width, height, 1);
            MaskMorphologyFillRandom(source, random, 1 + int32_t(random() % 30));
            const bool smaller = n % 7 == 3, self = n % 7 == 5;
            cMask16Block other(smaller ? std::max(width - 5, 1) : width, smaller ? std::max(height - 3, 1) : height, 1);
            other.Fill(7);
            cMask16Block copy(width, height, 1);
            cMask16Block::CopyRectTo(&source, 0, 0, &copy, 0, 0, width, height);
            cMask16Block& destination = self ? copy : other;
            const int32_t x = int32_t(random() % uint32_t(width + 10)) - 5,
                          y = int32_t(random() % uint32_t(height + 6)) - 3;
            const int32_t w = 1 + int32_t(random() % uint32_t(width + 10)),
                          h = 1 + int32_t(random() % uint32_t(height + 6));
            const bool whole = n % 4 == 0;
            if (whole) {
                DilateMask16(self ? &copy : &source, &destination, r.rx, r.ry, kDilateMaximum);
            } else {
                (self ? copy : source).DilateRect(&destination, r.rx, r.ry, x, y, w, h, kDilateMaximum);
            }
            std::unique_ptr<cMask8Block> element(EllipseCoverageMask(r.rx, r.ry));
            for (int32_t j = 0; j < destination.mHeight; ++j) {
                for (int32_t i = 0; i < destination.mWidth; ++i) {
                    const bool inside =
                        i < width && j < height && (whole || (i >= x && i < x + w && j >= y && j < y + h));
                    const uint16_t before = self ? source.Row(j)[i] : 7;
                    ASSERT_EQ(destination.Row(j)[i],
                              inside ? ReferenceDilate(source, *element, i, j, kDilateMaximum) : before)
                        << i << "," << j;
                }
            }
        }
    });
}

TEST(MaskMorphology, DilationOfEmptyAndSingleSampleMasks) {
    cMask16Block source(11, 9, 1), destination(11, 9, 1);
    destination.Fill(7);
    DilateMask16(&source, &destination, 2, 2, kDilateMaximum);
    EXPECT_EQ(destination.MaxUnderElement(0, 0, *std::unique_ptr<cMask8Block>(EllipseCoverageMask(9, 9))), 0);

    // A single full sample spreads to exactly the cells of the element that have coverage.
    source.Row(4)[5] = 65535;
    DilateMask16(&source, &destination, 2, 1.5, kDilateMaximum);
    std::unique_ptr<cMask8Block> element(EllipseCoverageMask(2, 1.5));
    for (int32_t y = 0; y < 9; ++y) {
        for (int32_t x = 0; x < 11; ++x) {
            const int32_t j = x - 5 + element->mWidth / 2, i = y - 4 + element->mHeight / 2;
            const bool covered =
                j >= 0 && i >= 0 && j < element->mWidth && i < element->mHeight && element->Row(i)[j] != 0;
            EXPECT_EQ(destination.Row(y)[x], covered ? 65535 : 0) << x << "," << y;
        }
    }
}

TEST(MaskMorphology, DilateRectWritesOnlyItsClippedRectangle) {
    cMask16Block source(8, 6, 1), destination(8, 6, 1);
    source.Fill(65535);
    destination.Fill(5);
    // Crosses the right edge: columns 5 .. 7 of rows 1 .. 2 only.
    source.DilateRect(&destination, 1, 1, 5, 1, 10, 2, kDilateMaximum);
    EXPECT_EQ(Text(destination),
              (std::vector<std::string>{"55555555", "55555###", "55555###", "55555555", "55555555", "55555555"}));
    // Wholly outside, or an unknown mode: nothing.
    source.DilateRect(&destination, 1, 1, -4, 0, 4, 6, kDilateMaximum);
    source.DilateRect(&destination, 1, 1, 0, 0, 8, 6, 2);
    EXPECT_EQ(destination.Row(0)[0], 5);
    // Dilating a mask into itself gives what a separate destination gets.
    cMask16Block self(9, 7, 1), separate(9, 7, 1);
    self.Row(3)[4] = 40000;
    self.Row(0)[0] = 500;
    self.DilateRect(&separate, 2, 2, 0, 0, 9, 7, kDilateMaximum);
    self.DilateRect(&self, 2, 2, 0, 0, 9, 7, kDilateMaximum);
    for (int32_t y = 0; y < 7; ++y) {
        for (int32_t x = 0; x < 9; ++x) {
            EXPECT_EQ(self.Row(y)[x], separate.Row(y)[x]) << x << "," << y;
        }
    }
    // A smaller destination is never written past.
    cMask16Block small(3, 2, 1);
    DilateMask16(&source, &small, 1, 1, kDilateMaximum);
    EXPECT_EQ(Text(small), (std::vector<std::string>{"###", "###"}));
}

TEST(MaskMorphology, GrowAndShrinkOnSmallMasks) {
    struct tCase {
        const char* name;
        int32_t rx, ry;
        double k;
        int32_t value; // grow value; shrinking when both radii are negative
        const char* before;
        const char* after;
    };
    const std::vector<tCase> cases = {
        {"grow a point into the 13-cell disc", 2, 2, 1, -1, "......./......./......./...#.../......./......./.......",
         "......./...#.../..###../.#####./..###../...#.../......."},
        {"vertical weight flattens the element", 2, 2, 4, 65535, "......./......./...#.../......./.......",
         "......./...#.../.#####./...#.../......."},
        {"grow with value 1 does not run on through its own marks", 1, 1, 1, 1, "......../..1...../......../........",
         "..1...../.111..../..1...../........"},
        {"other samples that hold 1 are left alone", 1, 1, 1, 7, "1......./....7.../........",
         "1...7.../...777../....7..."},
        {"shrink a 5x5 square by 1", -1, -1, 1, 0, "......./.#####./.#####./.#####./.#####./.#####./.......",
         "......./......./..###../..###../..###../......./......."},
        {"shrink a 5x5 square by 2", -2, -2, 1, 0, "......./.#####./.#####./.#####./.#####./.#####./.......",
         "......./......./......./...#.../......./......./......."},
        {"the mask's edge does not erode", -1, -1, 1, 0, "###/#2#/###", "###/#2#/###"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.name);
        cMask16Block mask(1, 1, 1);
        MaskMorphologyLoad(mask, Rows(c.before));
        EXPECT_EQ(MaskGrowShrink(&mask, c.k, c.rx, c.ry, 0, 0, mask.mWidth, mask.mHeight, c.value), 0);
        EXPECT_EQ(Text(mask), Rows(c.after));
        if (c.rx < 0) {
            cMask16Block again(1, 1, 1);
            MaskMorphologyLoad(again, Rows(c.before));
            MaskShrink(&again, c.k, -c.rx, -c.ry, 0, 0, again.mWidth, again.mHeight);
            EXPECT_EQ(Text(again), Rows(c.after));
        }
    }
}

// Grow or shrink of the rectangle by the definition, for radii small enough to try every offset: a sample of the
// rectangle becomes `wanted` (the grow value, or 0 for shrink) when a cell (j, i) with rx ry >= j^2 + k i^2 lies
// on a sample equal to it.
std::unique_ptr<cMask16Block> ExpectedInRect(const cMask16Block& mask, double k, int32_t rx, int32_t ry, int32_t x0,
                                             int32_t y0, int32_t w, int32_t h, uint16_t wanted) {
    auto expected = std::make_unique<cMask16Block>(mask.mWidth, mask.mHeight, 1);
    cMask16Block::CopyRectTo(&mask, 0, 0, expected.get(), 0, 0, mask.mWidth, mask.mHeight);
    for (int32_t y = std::max(y0, 0); y < std::min(y0 + h, mask.mHeight); ++y) {
        for (int32_t x = x0; x < x0 + w; ++x) {
            bool hit = false;
            for (int32_t i = -ry; i <= ry && !hit; ++i) {
                for (int32_t j = -rx; j <= rx && !hit; ++j) {
                    const int32_t sx = x + j, sy = y + i;
                    hit = double(rx) * ry >= j * j + k * i * i && sx >= 0 && sy >= 0 && sx < mask.mWidth &&
                          sy < mask.mHeight && mask.Row(sy)[sx] == wanted;
                }
            }
            if (hit) {
                expected->Row(y)[x] = wanted;
            }
        }
    }
    return expected;
}

// On the plain and the vector path; the later rounds take widths past the vector steps and wider elements.
TEST(MaskMorphology, GrowAndShrinkOfARectangleMatchTheDefinition) {
    std::mt19937 random(11);
    ForPlainAndVector([&](bool vector) {
        for (int32_t round = 0; round < 24; ++round) {
            const bool large = round >= 12;
            const int32_t width = (large ? 30 : 20) + int32_t(random() % (large ? 80 : 20)),
                          height = 18 + int32_t(random() % 20);
            const int32_t rx = int32_t(random() % (large ? 9 : 4)), ry = int32_t(random() % (large ? 7 : 4));
            const double k = round % 3 == 0 ? 2.0 : 1.0;
            const bool grow = round % 2 == 0;
            const int32_t x0 = int32_t(random() % 5), y0 = int32_t(random() % 5);
            const int32_t w = width - x0 - int32_t(random() % 5), h = height - y0 - int32_t(random() % 5);
            SCOPED_TRACE(testing::Message() << "vector " << vector << " round " << round
                                            << (grow ? " grow " : " shrink ") << rx << "," << ry);
            cMask16Block mask(width, height, 1);
            for (int32_t y = 0; y < height; ++y) {
                for (int32_t x = 0; x < width; ++x) {
                    const uint32_t pick = random() % (grow ? 9 : 3);
                    mask.Row(y)[x] = uint16_t(pick == 0 ? 900 : pick == 1 ? 0 : 40000 + pick);
                }
            }
            const auto expected = ExpectedInRect(mask, k, rx, ry, x0, y0, w, h, grow ? 900 : 0);
            grow ? MaskGrowShrink(&mask, k, rx, ry, x0, y0, w, h, 900) : MaskShrink(&mask, k, rx, ry, x0, y0, w, h);
            for (int32_t y = 0; y < height; ++y) {
                for (int32_t x = 0; x < width; ++x) {
                    ASSERT_EQ(mask.Row(y)[x], expected->Row(y)[x]) << x << "," << y;
                }
            }
        }
    });
}

// Grow (toward value) or shrink (toward 0) by the definition: a sample of the rectangle that is not the wanted value
// changes when a cell (j, i) with |j| <= rx, |i| <= ry and rx ry >= j^2 + k i^2 lies on a wanted sample of the mask.
// Only offsets that stay on the mask are tried, so radii of any size cost the mask's size.
std::unique_ptr<cMask16Block> Expected(const cMask16Block& mask, double k, int64_t rx, int64_t ry, bool grow,
                                       uint16_t value) {
    auto expected = std::make_unique<cMask16Block>(mask.mWidth, mask.mHeight, 1);
    cMask16Block::CopyRectTo(&mask, 0, 0, expected.get(), 0, 0, mask.mWidth, mask.mHeight);
    const uint16_t wanted = grow ? value : 0;
    const double limit = double(rx) * double(ry);
    for (int32_t y = 0; y < mask.mHeight; ++y) {
        for (int32_t x = 0; x < mask.mWidth; ++x) {
            bool hit = false;
            for (int32_t sy = 0; sy < mask.mHeight && !hit; ++sy) {
                for (int32_t sx = 0; sx < mask.mWidth && !hit; ++sx) {
                    const int64_t j = sx - x, i = sy - y;
                    hit = std::abs(j) <= rx && std::abs(i) <= ry && limit >= double(j * j) + k * double(i * i) &&
                          mask.Row(sy)[sx] == wanted;
                }
            }
            if (hit && mask.Row(y)[x] != wanted) {
                expected->Row(y)[x] = grow ? value : 0;
            }
        }
    }
    return expected;
}

// The first sample where two masks of one size differ, as text; empty when they are equal.
std::string FirstDifference(const cMask16Block& a, const cMask16Block& b) {
    for (int32_t y = 0; y < a.mHeight; ++y) {
        for (int32_t x = 0; x < a.mWidth; ++x) {
            if (a.Row(y)[x] != b.Row(y)[x]) {
                return std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(a.Row(y)[x]) + " not " +
                       std::to_string(b.Row(y)[x]);
            }
        }
    }
    return "";
}

// Tall rectangles are decided in bands on several workers, each writing its rows in place while its neighbours
// read the rows near their common edges: on both paths, rectangles cut at any row, radii below and beyond the
// band height, and sparse wanted samples, so that a band reading a row another one had already changed would grow
// further than the definition.
TEST(MaskMorphology, GrowAndShrinkOfTallRectanglesMatchTheDefinition) {
    std::mt19937 random(23);
    ForPlainAndVector([&](bool vector) {
        for (int32_t round = 0; round < 12; ++round) {
            const int32_t width = 24 + int32_t(random() % 27), height = 150 + int32_t(random() % 271);
            const int32_t rx = int32_t(random() % 6);
            const int32_t ry = round % 4 == 0 ? 17 + int32_t(random() % 24) : int32_t(random() % 7);
            const double k = round % 3 == 0 ? 2.0 : 1.0;
            const bool grow = round % 2 == 0;
            const int32_t y0 = int32_t(random() % 40) - 10, x0 = int32_t(random() % 5);
            const int32_t w = width - x0 - int32_t(random() % 5), h = height - y0 - int32_t(random() % 60);
            SCOPED_TRACE(testing::Message() << "vector " << vector << " round " << round
                                            << (grow ? " grow " : " shrink ") << rx << "," << ry << " rows " << y0
                                            << "+" << h << " of " << height);
            cMask16Block mask(width, height, 1);
            for (int32_t y = 0; y < height; ++y) {
                for (int32_t x = 0; x < width; ++x) {
                    const uint32_t pick = random() % 60;
                    mask.Row(y)[x] = uint16_t(grow ? (pick == 0 ? 900 : pick < 20 ? 0 : 40000 + pick)
                                                   : (pick == 0 ? 0 : 30000 + pick));
                }
            }
            const auto expected = ExpectedInRect(mask, k, rx, ry, x0, y0, w, h, grow ? 900 : 0);
            grow ? MaskGrowShrink(&mask, k, rx, ry, x0, y0, w, h, 900) : MaskShrink(&mask, k, rx, ry, x0, y0, w, h);
            ASSERT_EQ(FirstDifference(mask, *expected), "");
        }
    });
}

// Radii far beyond the mask, up to the largest numbers that can be passed, give what the definition gives, at once:
// the element is only made as far as it can reach samples of the mask.
TEST(MaskMorphology, RadiiBeyondTheMaskActWithinIt) {
    struct tCase {
        int32_t rx, ry;
        double k;
    };
    const tCase cases[] = {
        {1000, 2, 1},      {2, 1000, 1},      {40, 40, 1},
        {3, 60000, 0.001}, {60000, 3, 30},    {INT32_MAX, INT32_MAX, 1},
        {INT32_MAX, 0, 1}, {0, INT32_MAX, 1}, {INT32_MAX, 1, 1e12},
        {5, 5, 1},
    };
    std::mt19937 random(5);
    for (const tCase& c : cases) {
        for (const bool grow : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.rx << "," << c.ry << " k " << c.k << (grow ? " grow" : " shrink"));
            cMask16Block mask(9, 7, 1);
            for (int32_t y = 0; y < mask.mHeight; ++y) {
                for (int32_t x = 0; x < mask.mWidth; ++x) {
                    const uint32_t pick = random() % (grow ? 12 : 4);
                    mask.Row(y)[x] = uint16_t(pick == 0 ? 900 : pick == 1 ? 0 : 40000 + pick);
                }
            }
            mask.Row(3)[0] = grow ? 0 : 7; // a row that holds no wanted sample
            for (int32_t x = 1; x < mask.mWidth; ++x) {
                mask.Row(3)[x] = mask.Row(3)[0];
            }
            const std::unique_ptr<cMask16Block> expected = Expected(mask, c.k, c.rx, c.ry, grow, 900);
            cMask16Block again(9, 7, 1);
            cMask16Block::CopyRectTo(&mask, 0, 0, &again, 0, 0, mask.mWidth, mask.mHeight);
            if (grow) {
                ASSERT_EQ(MaskGrowShrink(&mask, c.k, c.rx, c.ry, 0, 0, mask.mWidth, mask.mHeight, 900), 0);
            } else {
                ASSERT_EQ(MaskShrink(&mask, c.k, c.rx, c.ry, 0, 0, mask.mWidth, mask.mHeight), 0);
                // Negative radii shrink by their size, the most negative number included.
                const int32_t nx = c.rx == INT32_MAX ? INT32_MIN : -c.rx, ny = c.ry == INT32_MAX ? INT32_MIN : -c.ry;
                if (nx < 0 && ny < 0) {
                    const std::unique_ptr<cMask16Block> wider =
                        Expected(again, c.k, -int64_t(nx), -int64_t(ny), false, 0);
                    ASSERT_EQ(MaskGrowShrink(&again, c.k, nx, ny, 0, 0, 9, 7, 900), 0);
                    EXPECT_EQ(FirstDifference(again, *wider), "");
                }
            }
            EXPECT_EQ(FirstDifference(mask, *expected), "");
        }
    }
}

cRGBAPixel MaskMorphologyPx(uint8_t b, uint8_t g, uint8_t r, uint8_t a) {
    return {b, g, r, a};
}

TEST(MaskMorphology, PaintBehindGrownMask) {
    const cRGBAPixel colour = MaskMorphologyPx(40, 80, 120, 200);
    cMask8Block mask(5, 1, 1);
    mask.Row(0)[0] = 255; // full coverage on pixel 0, reaching pixel 1 through the element
    mask.Row(0)[3] = 100; // partial coverage reaching pixels 2 .. 4
    cRGBABlock image(5, 1);
    image.At(0, 0) = MaskMorphologyPx(0, 0, 0, 0);
    image.At(1, 0) = MaskMorphologyPx(10, 20, 30, 255); // opaque: never changed
    image.At(2, 0) = MaskMorphologyPx(0, 0, 0, 0);
    image.At(3, 0) = MaskMorphologyPx(10, 10, 10, 100);
    image.At(4, 0) = MaskMorphologyPx(0, 0, 0, 0);
    EXPECT_EQ(PaintBehindGrownMask(&mask, &image, colour, 1, 1, 0), 0);
    EXPECT_EQ(image.At(0, 0), colour);
    EXPECT_EQ(image.At(1, 0), MaskMorphologyPx(10, 20, 30, 255));
    // Transparent under 100: every byte ((t >> 8) + t) >> 8 with t = 100 c + 128.
    EXPECT_EQ(image.At(2, 0), MaskMorphologyPx(16, 31, 47, 78));
    // Partly covered pixel: f = 155 x 100 / 65025, bytes grow by trunc(c f).
    EXPECT_EQ(image.At(3, 0), MaskMorphologyPx(19, 29, 38, 147));
    EXPECT_EQ(image.At(4, 0), MaskMorphologyPx(16, 31, 47, 78));

    cMask8Block wrong(4, 1, 1);
    EXPECT_EQ(PaintBehindGrownMask(&wrong, &image, colour, 1, 1, 0), FourCC("size"));
}

TEST(MaskMorphology, PaintOverGrownMask) {
    const cRGBAPixel colour = MaskMorphologyPx(200, 100, 0, 255);
    cMask16Block mask(6, 1, 1);
    mask.Row(0)[1] = 65535;
    mask.Row(0)[4] = 32768;
    cRGBABlock image(6, 1);
    for (int32_t x = 0; x < 6; ++x) {
        image.At(x, 0) = MaskMorphologyPx(0, 50, 100, 255);
    }
    image.At(5, 0) = MaskMorphologyPx(0, 0, 0, 0);
    EXPECT_EQ(PaintOverGrownMask(&mask, &image, colour, 1, 1, 0), 0);
    EXPECT_EQ(image.At(0, 0), colour); // next to the full sample
    EXPECT_EQ(image.At(1, 0), colour);
    EXPECT_EQ(image.At(2, 0), colour);
    // Half coverage: p + trunc((c - p) f), f just above 0.5.
    EXPECT_EQ(image.At(3, 0), MaskMorphologyPx(100, 75, 50, 255));
    EXPECT_EQ(image.At(4, 0), MaskMorphologyPx(100, 75, 50, 255));
    EXPECT_EQ(image.At(5, 0), MaskMorphologyPx(100, 50, 0, 127)); // transparent: trunc(c f)

    // Nothing near the mask: untouched.
    cMask16Block empty(6, 1, 1);
    cRGBABlock other(6, 1);
    EXPECT_EQ(PaintOverGrownMask(&empty, &other, colour, 1, 2, 2), 0);
    EXPECT_EQ(other.At(3, 0), MaskMorphologyPx(0, 0, 0, 0));
}

} // namespace
