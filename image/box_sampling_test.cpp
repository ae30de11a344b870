#include "image/box_sampling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "foundation/system_info.h"
#include "image/internal/pixel_test_support.h"
#include "image/mask_block.h"

namespace {

// The exact box average in double precision: each pixel weighted by its overlap with the box, over the full area.
void ReferenceBoxAverage(const cRGBABlock& image, double x, double y, double w, double h, double* result) {
    w = std::max(std::fabs(w), 1.0);
    h = std::max(std::fabs(h), 1.0);
    const double left = x - w / 2, top = y - h / 2;
    for (int32_t c = 0; c < 4; ++c)
        result[c] = 0;
    for (int32_t j = 0; j < image.mHeight; ++j)
        for (int32_t i = 0; i < image.mWidth; ++i) {
            const double ox = std::max(0.0, std::min(left + w, i + 1.0) - std::max(left, double(i)));
            const double oy = std::max(0.0, std::min(top + h, j + 1.0) - std::max(top, double(j)));
            const cRGBAPixel& p = image.At(i, j);
            result[0] += ox * oy * p.b;
            result[1] += ox * oy * p.g;
            result[2] += ox * oy * p.r;
            result[3] += ox * oy * p.a;
        }
    for (int32_t c = 0; c < 4; ++c)
        result[c] /= w * h;
}

void ExpectNearReference(cRGBAPixel got, const double* reference, double tolerance) {
    EXPECT_NEAR(got.b, reference[0], tolerance);
    EXPECT_NEAR(got.g, reference[1], tolerance);
    EXPECT_NEAR(got.r, reference[2], tolerance);
    EXPECT_NEAR(got.a, reference[3], tolerance);
}

// Runs body once on the plain path and once on the vector path.
template <typename tBody> void OnBothPaths(tBody body) {
    cSwitchGuard guard;
    for (bool vector : {false, true}) {
        SCOPED_TRACE(vector ? "vector path" : "plain path");
        nOS::SetUseSSE(vector);
        body(vector);
    }
}

TEST(BoxSamplingTest, BoxAverageFollowsTheExactAreaAverage) {
    const auto image = RandomImageOf(23, 17, 5);
    std::mt19937 random(3);
    std::uniform_real_distribution<double> position(-3.0, 26.0), size(-2.0, 9.0);
    OnBothPaths([&](bool) {
        for (int32_t n = 0; n < 400; ++n) {
            const double x = position(random), y = position(random) * 0.7, w = size(random), h = size(random);
            double reference[4];
            ReferenceBoxAverage(*image, x, y, w, h, reference);
            const cRGBAPixel got = SampleBoxAverage(image.get(), x, y, w, h);
            // The right and bottom borders are trimmed by 1e-5 of a pixel; a box reaching less than one pixel into
            // the image weighs its border column as a whole one. Both move the mean by well under a unit when the
            // box reaches a pixel or more into the image.
            const double left = x - std::max(std::fabs(w), 1.0) / 2, top = y - std::max(std::fabs(h), 1.0) / 2;
            const double right = left + std::max(std::fabs(w), 1.0), bottom = top + std::max(std::fabs(h), 1.0);
            if (right > 1 && bottom > 1 && left < 22 && top < 16) {
                SCOPED_TRACE(n);
                ExpectNearReference(got, reference, 1.01);
            }
            EXPECT_LE(got.b, got.a);
            EXPECT_LE(got.r, got.a);
        }
    });
}

// Boxes on whole pixels (also hanging over the left and top edges) give exactly the integer channel sums over the
// whole box area, rounded by each path's own rule: nearest on the vector path, truncation after + 0.01 with colour
// limited to alpha on the plain one.
TEST(BoxSamplingTest, WholePixelBoxesAverageTheExactSums) {
    const auto image = RandomImageOf(19, 13, 17);
    std::mt19937 random(11);
    std::uniform_int_distribution<int32_t> edge(-3, 12), extent(1, 7);
    OnBothPaths([&](bool vector) {
        for (int32_t n = 0; n < 500; ++n) {
            const int32_t left = edge(random), top = edge(random) * 3 / 4;
            const int32_t w = std::min(extent(random), 18 - left), h = std::min(extent(random), 12 - top);
            if (w < 1 || h < 1 || left + w <= 0 || top + h <= 0)
                continue;
            int64_t sum[4] = {0, 0, 0, 0};
            for (int32_t j = std::max(top, 0); j < top + h; ++j)
                for (int32_t i = std::max(left, 0); i < left + w; ++i) {
                    const cRGBAPixel& p = image->At(i, j);
                    sum[0] += p.b;
                    sum[1] += p.g;
                    sum[2] += p.r;
                    sum[3] += p.a;
                }
            const float area = float(w) * float(h);
            int32_t expected[4];
            for (int32_t c = 0; c < 4; ++c)
                expected[c] = vector ? std::clamp(int32_t(std::nearbyint(float(sum[c]) / area)), 0, 255)
                                     : int32_t(float(sum[c]) / area + 0.01f);
            if (!vector)
                for (int32_t c = 0; c < 3; ++c)
                    expected[c] = std::min(expected[c], expected[3]);
            const cRGBAPixel got = SampleBoxAverage(image.get(), left + w / 2.0, top + h / 2.0, w, h);
            EXPECT_EQ(got, (cRGBAPixel{uint8_t(expected[0]), uint8_t(expected[1]), uint8_t(expected[2]),
                                       uint8_t(expected[3])}))
                << "box " << left << ", " << top << " size " << w << " x " << h;
        }
    });
}

TEST(BoxSamplingTest, BoxAverageCases) {
    // Pixel (i, j) = (i, j, 2 (i + j) + 40, 255) names itself.
    const auto image = MakeImageFrom(20, 12, [](int32_t i, int32_t j) {
        return cRGBAPixel{uint8_t(i), uint8_t(j), uint8_t(2 * (i + j) + 40), 255};
    });
    const auto grey = MakeImageFrom(6, 6, [](int32_t, int32_t) { return cRGBAPixel{200, 100, 40, 200}; });
    OnBothPaths([&](bool) {
        // A unit box on a pixel centre is that pixel.
        EXPECT_EQ(SampleBoxAverage(image.get(), 10.5, 10.5, 1, 1), image->At(10, 10));
        EXPECT_EQ(SampleBoxAverage(image.get(), 0.5, 0.5, 1, 1), image->At(0, 0));
        // A 4 x 4 box on the corner: the 2 x 2 corner pixels over an area of 16.
        EXPECT_EQ(SampleBoxAverage(grey.get(), 0, 0, 4, 4), (cRGBAPixel{50, 25, 10, 50}));
        // Tiny and negative sizes count by magnitude, at least 1.
        for (double size : {0.3, -0.3, 0.0, -1.0})
            EXPECT_EQ(SampleBoxAverage(image.get(), 7.2, 4.9, size, size),
                      SampleBoxAverage(image.get(), 7.2, 4.9, 1, 1))
                << size;
        EXPECT_EQ(SampleBoxAverage(image.get(), 7.2, 4.9, -3, -2), SampleBoxAverage(image.get(), 7.2, 4.9, 3, 2));
        // Beyond the right or bottom edge, or wholly left or above: transparent.
        EXPECT_EQ(SampleBoxAverage(image.get(), 20.5, 3, 1, 1), kClearPixel);
        EXPECT_EQ(SampleBoxAverage(image.get(), 20.5 - 5e-6, 3, 1, 1), kClearPixel);
        EXPECT_EQ(SampleBoxAverage(image.get(), 3, 12.5, 1, 1), kClearPixel);
        EXPECT_EQ(SampleBoxAverage(image.get(), -0.5, 3, 1, 1), kClearPixel);
        EXPECT_EQ(SampleBoxAverage(image.get(), 3, -0.5, 1, 1), kClearPixel);
        // Values that are not finite, a missing image.
        const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
        EXPECT_EQ(SampleBoxAverage(image.get(), nan, 3, 1, 1), kClearPixel);
        EXPECT_EQ(SampleBoxAverage(image.get(), 3, 3, inf, 1), kClearPixel);
        EXPECT_EQ(SampleBoxAverage(image.get(), 3, 3, 1, nan), kClearPixel);
        EXPECT_EQ(SampleBoxAverage(nullptr, 3, 3, 1, 1), kClearPixel);
        // A huge box: the whole image over a huge area.
        EXPECT_EQ(SampleBoxAverage(image.get(), 3, 3, 1e30, 1e30), kClearPixel);
    });
}

TEST(BoxSamplingTest, PlainAndVectorPathsDifferByRoundingOnly) {
    const auto image = RandomImageOf(31, 19, 9);
    std::mt19937 random(4);
    std::uniform_real_distribution<double> position(-4.0, 34.0), size(0.0, 12.0);
    cSwitchGuard guard;
    for (int32_t n = 0; n < 500; ++n) {
        const double x = position(random), y = position(random) * 0.6, w = size(random), h = size(random);
        nOS::SetUseSSE(false);
        const cRGBAPixel plain = SampleBoxAverage(image.get(), x, y, w, h);
        nOS::SetUseSSE(true);
        const cRGBAPixel vector = SampleBoxAverage(image.get(), x, y, w, h);
        EXPECT_NEAR(plain.b, vector.b, 1) << n;
        EXPECT_NEAR(plain.g, vector.g, 1) << n;
        EXPECT_NEAR(plain.r, vector.r, 1) << n;
        EXPECT_NEAR(plain.a, vector.a, 1) << n;
    }
}

TEST(BoxSamplingTest, BoxAverageLineSteps) {
    const auto image = RandomImageOf(16, 16, 2);
    OnBothPaths([&](bool) {
        std::vector<cRGBAPixel> line(9);
        SampleBoxAverageLine(image.get(), -1.0, 2.0, 2.5, 1.5, 2.25, 1.5, line.data(), 9);
        double x = -1.0, y = 2.0;
        for (int32_t k = 0; k < 9; ++k, x += 2.25, y += 1.5)
            EXPECT_EQ(line[k], SampleBoxAverage(image.get(), x, y, 2.5, 1.5)) << k;
    });
}

// Boxes of one pixel along slanted lines (an enlarged, turned picture) give the bytes of one average per position,
// inside the image, across its edges and on whole-pixel positions, whatever footprint up to a pixel is asked for.
TEST(BoxSamplingTest, SlantedUnitBoxLinesMatchOneAveragePerPosition) {
    const auto image = RandomImageOf(19, 13, 4);
    struct cCase {
        double x, y, stepx, stepy, footprint;
    };
    const cCase cases[] = {{-2.3, -1.7, 0.37, 0.29, 1.0},   {20.1, 14.2, -0.61, -0.43, 0.5},
                           {0.5, 12.9, 0.25, -0.33, -0.8},  {3.0, 2.0, 1.0, 1.0, 1.0},
                           {9.5, -0.5, -0.07, 0.21, 0.999}, {18.6, 0.4, -0.5, 0.5, 1.0}};
    OnBothPaths([&](bool) {
        for (const cCase& c : cases) {
            SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " step " << c.stepx << "," << c.stepy);
            std::vector<cRGBAPixel> line(60);
            SampleBoxAverageLine(image.get(), c.x, c.y, c.footprint, c.footprint, c.stepx, c.stepy, line.data(), 60);
            double x = c.x, y = c.y;
            for (int32_t k = 0; k < 60; ++k, x += c.stepx, y += c.stepy)
                EXPECT_EQ(line[size_t(k)], SampleBoxAverage(image.get(), x, y, c.footprint, c.footprint)) << k;
        }
    });
}

// The mean of the bw x bh pixels from (column, row), truncated or rounded to nearest.
cRGBAPixel WholeBoxMean(const cRGBABlock& image, int32_t column, int32_t row, int32_t bw, int32_t bh, bool round) {
    int64_t sum[4] = {0, 0, 0, 0};
    for (int32_t j = row; j < row + bh; ++j)
        for (int32_t i = column; i < column + bw; ++i) {
            sum[0] += image.At(i, j).b;
            sum[1] += image.At(i, j).g;
            sum[2] += image.At(i, j).r;
            sum[3] += image.At(i, j).a;
        }
    const int64_t n = int64_t(bw) * bh;
    auto mean = [&](int64_t s) { return uint8_t(round ? std::nearbyint(double(s) / double(n)) : double(s / n)); };
    return {mean(sum[0]), mean(sum[1]), mean(sum[2]), mean(sum[3])};
}

// Horizontal lines share their rows: whole-pixel reductions, fractional boxes, boxes over every edge, small and
// negative sizes and positions that are not numbers all give the bytes of one average per position.
TEST(BoxSamplingTest, HorizontalBoxLinesMatchOneAveragePerPosition) {
    const auto image = RandomImageOf(29, 21, 8);
    struct cLineCase {
        const char* name;
        double x, y, width, height, stepx;
        int32_t count;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const cLineCase cases[] = {
        {"reduce by 2", 1.0, 5.0, 2, 2, 2, 15},
        {"reduce by 3", 1.5, 4.5, 3, 3, 3, 10},
        {"reduce by 4", 2.0, 18.0, 4, 4, 4, 8},
        {"whole columns, fractional rows", 1.0, 5.3, 2, 2, 2, 15},
        {"fractional reduction", 0.8, 3.3, 1.6, 1.6, 1.6, 19},
        {"over the left and top edges", -3.0, 0.5, 3, 3, 1, 12},
        {"over the right and bottom edges", 20.0, 20.5, 2, 2, 1, 12},
        {"below the image", 3.0, 23.5, 2, 2, 1, 5},
        {"sizes below one and negative", 0.25, 7.75, -0.5, 0.3, 1.25, 25},
        {"large whole boxes", 6.0, 10.0, 12, 16, 1, 18},
        {"far wider than the image", 5.0, 5.0, 1e30, 2, 1, 3},
        {"backwards", 27.0, 9.0, 2, 2, -2, 15},
        {"row not a number", 1.0, nan, 2, 2, 2, 4},
        {"column step not a number", 1.0, 5.0, 2, 2, nan, 4},
    };
    OnBothPaths([&](bool) {
        for (const cLineCase& c : cases) {
            std::vector<cRGBAPixel> line(size_t(c.count));
            SampleBoxAverageLine(image.get(), c.x, c.y, c.width, c.height, c.stepx, 0, line.data(), c.count);
            double x = c.x;
            for (int32_t k = 0; k < c.count; ++k, x += c.stepx)
                EXPECT_EQ(line[size_t(k)], SampleBoxAverage(image.get(), x, c.y, c.width, c.height))
                    << c.name << ", value " << k;
        }
    });
}

// Halving and quartering runs (2 x 2 boxes two columns apart, 4 x 4 boxes four apart) on random images of odd and
// even sizes, starting anywhere from over the left edge to past the right one, on whole and half columns and rows:
// the bytes of one average per position. Long rows reach the eight-value steps of the wide paths and their tails.
TEST(BoxSamplingTest, HalvingAndQuarteringLinesMatchOneAveragePerPosition) {
    struct cFactorCase {
        const char* name;
        int32_t factor;
        int32_t widest; // images up to 3 + widest - 1 columns
        int32_t runs;
    };
    const cFactorCase factors[] = {
        {"halving", 2, 70, 60},
        {"quartering", 4, 70, 60},
        {"quartering long rows", 4, 300, 20},
    };
    std::mt19937 random(41);
    for (const cFactorCase& f : factors) {
        SCOPED_TRACE(f.name);
        for (int32_t n = 0; n < f.runs; ++n) {
            const int32_t width = 3 + int32_t(random() % uint32_t(f.widest));
            const int32_t height = 2 + int32_t(random() % 11);
            const auto image = RandomImageOf(width, height, uint32_t(n));
            const double x = double(int32_t(random() % uint32_t(width + 8)) - 4) + (random() % 4 == 0 ? 0.5 : 0.0);
            const double y = double(int32_t(random() % uint32_t(height + 2))) + (random() % 4 == 0 ? 0.5 : 0.0);
            const int32_t count = 1 + int32_t(random() % uint32_t(width));
            const double size = f.factor;
            OnBothPaths([&](bool) {
                std::vector<cRGBAPixel> line(static_cast<size_t>(count));
                SampleBoxAverageLine(image.get(), x, y, size, size, size, 0, line.data(), count);
                double at = x;
                for (int32_t k = 0; k < count; ++k, at += size)
                    EXPECT_EQ(line[size_t(k)], SampleBoxAverage(image.get(), at, y, size, size))
                        << width << " x " << height << " from " << x << ", " << y << ", value " << k;
            });
        }
    }
}

TEST(BoxSamplingTest, WholePixelBoxesAlongALine) {
    const auto image = RandomImageOf(12, 9, 6);
    const int32_t w = 12;
    OnBothPaths([&](bool vector) {
        struct cCase {
            const char* name;
            double x, y, width, height;
            int32_t column, row; // -1: transparent
            int32_t bw, bh;
        } const cases[] = {
            {"width 2.5 is three columns, starting at 0 near the left edge", 1, 4, 2.5, 1, 0, 3, 3, 1},
            {"inside", 6.2, 5.1, 2.5, 2, 4, 4, 3, 2},
            {"moved inside at the right edge", double(w + 1), 4, 2.5, 1, w - 3, 3, 3, 1},
            {"well beyond the right edge", double(w + 2), 4, 2.5, 1, -1, -1, 3, 1},
            {"well above", 4, -1.6, 1, 1, -1, -1, 1, 1},
            {"a width within 1e-5 above a whole number is that many", 6, 4.5, 3.000005, 1, 4, 4, 3, 1},
            {"a width further above takes one more", 6, 4.5, 3.0001, 1, 4, 4, 4, 1},
            {"larger than the image is cut to it", 6, 4.5, 40, 30, 0, 0, 12, 9},
        };
        for (const cCase& c : cases) {
            SCOPED_TRACE(c.name);
            cRGBAPixel value;
            SampleBoxLine(image.get(), c.x, c.y, c.width, c.height, 0, 0, &value, 1);
            if (c.column < 0) {
                EXPECT_EQ(value, kClearPixel);
            } else {
                EXPECT_EQ(value, WholeBoxMean(*image, c.column, c.row, c.bw, c.bh, vector));
            }
        }
        // Along a line, positions advance by the step.
        std::vector<cRGBAPixel> line(6);
        SampleBoxLine(image.get(), 0.5, 1.5, 2, 2, 2, 1, line.data(), 6);
        for (int32_t k = 0; k < 6; ++k) {
            const int32_t column = std::clamp(int32_t(0.5 - 1 + 1e-5 + 2 * k), 0, w - 2);
            const int32_t row = std::clamp(int32_t(1.5 - 1 + 1e-5 + k), 0, 9 - 2);
            EXPECT_EQ(line[k], WholeBoxMean(*image, column, row, 2, 2, vector)) << k;
        }
        // Long lines along a row take running sums; each value equals a single box read there.
        for (const double step : {1.0, 0.75, -1.5}) {
            SCOPED_TRACE(step);
            std::vector<cRGBAPixel> row(40);
            const double start = step > 0 ? -3.2 : 16.3;
            SampleBoxLine(image.get(), start, 4.4, 3.5, 4, step, 0, row.data(), 40);
            for (int32_t k = 0; k < 40; ++k) {
                cRGBAPixel single;
                SampleBoxLine(image.get(), start + k * step, 4.4, 3.5, 4, 0, 0, &single, 1);
                EXPECT_EQ(row[k], single) << k;
            }
        }
        const double nan = std::numeric_limits<double>::quiet_NaN();
        SampleBoxLine(image.get(), nan, 1, nan, 2, 1, 1, line.data(), 6);
        std::vector<cRGBAPixel> above(20, cRGBAPixel{1, 1, 1, 1});
        SampleBoxLine(image.get(), 0.5, -5, 2, 2, 1, 0, above.data(), 20);
        for (const cRGBAPixel& p : above)
            EXPECT_EQ(p, kClearPixel);
        for (const cRGBAPixel& p : line)
            EXPECT_EQ(p, kClearPixel);
    });
}

// Long rows of whole-pixel boxes at unit steps (the dense path keeps the band's column sums and adds a box's columns
// for runs of positions) on random images of odd and even sizes, from over the left edge to past the right one:
// every value is the box read alone at its position. Box sizes run from one pixel to the largest whose sums fit 16
// bits and past it; wide images take runs across several powers of two and the eight-box steps with their tails.
TEST(BoxSamplingTest, DenseBoxLinesMatchOneBoxPerPosition) {
    const double edge = double(1e-5f);
    struct cSize {
        double width, height;
    } const sizes[] = {{1, 1}, {5, 5}, {3, 7}, {2.5, 4}, {16, 1}, {1, 16}, {16, 16}, {17, 3}, {5, 60}};
    std::mt19937 random(77);
    for (int32_t n = 0; n < 90; ++n) {
        const int32_t width = 1 + int32_t(random() % (n % 3 == 0 ? 700u : 40u));
        const int32_t height = 1 + int32_t(random() % 20u);
        const auto image = RandomImageOf(width, height, uint32_t(n + 100));
        const cSize size = sizes[size_t(n) % std::size(sizes)];
        const double bw = std::min(std::ceil(size.width - edge), double(width));
        // Starts over the left edge, inside and past the right edge, in quarters of a pixel; some where the boxes'
        // left sides fall on whole columns, so that the last position reaches the right edge exactly.
        double x = double(int32_t(random() % uint32_t(width + 12)) - 8) + 0.25 * double(random() % 4);
        if (n % 5 == 4) {
            x = 1 + bw / 2 - edge;
            for (int32_t nudge = 0; nudge < 64 && x - bw / 2 + edge != 1.0; ++nudge)
                x = std::nextafter(x, x - bw / 2 + edge < 1.0 ? 2.0 * x + 1 : -1.0);
            ASSERT_EQ(x - bw / 2 + edge, 1.0);
        }
        const double y = double(int32_t(random() % uint32_t(height + 4)) - 2) + 0.5 * double(random() % 2);
        const int32_t count = 16 + int32_t(random() % uint32_t(width + 24));
        OnBothPaths([&](bool) {
            std::vector<cRGBAPixel> line(static_cast<size_t>(count));
            SampleBoxLine(image.get(), x, y, size.width, size.height, 1, 0, line.data(), count);
            double at = x;
            for (int32_t k = 0; k < count; ++k, at += 1) {
                cRGBAPixel single;
                SampleBoxLine(image.get(), at, y, size.width, size.height, 0, 0, &single, 1);
                ASSERT_EQ(line[size_t(k)], single) << width << " x " << height << ", box " << size.width << " x "
                                                   << size.height << " from " << x << ", " << y << ", value " << k;
            }
        });
    }
}

TEST(BoxSamplingTest, MaskBoxAverageFollowsTheExactAreaAverage) {
    cMask8Block mask(13, 11, 1);
    std::mt19937 random(8);
    for (int32_t j = 0; j < 11; ++j)
        for (int32_t i = 0; i < 13; ++i)
            mask.Row(j)[i] = uint8_t(random());
    std::uniform_real_distribution<double> position(-2.0, 15.0), size(-1.0, 7.0);
    for (int32_t n = 0; n < 300; ++n) {
        const double x = position(random), y = position(random) * 0.8;
        const double bw = size(random), bh = size(random);
        const double w = std::max(std::fabs(bw), 1.0), h = std::max(std::fabs(bh), 1.0);
        double sum = 0;
        for (int32_t j = 0; j < 11; ++j)
            for (int32_t i = 0; i < 13; ++i) {
                const double ox = std::max(0.0, std::min(x + w / 2, i + 1.0) - std::max(x - w / 2, double(i)));
                const double oy = std::max(0.0, std::min(y + h / 2, j + 1.0) - std::max(y - h / 2, double(j)));
                sum += ox * oy * mask.Row(j)[i];
            }
        const int32_t got = SampleMaskBoxAverage(&mask, x, y, bw, bh);
        EXPECT_GE(got, 0);
        EXPECT_LE(got, 255);
        if (x + w / 2 > 1 && y + h / 2 > 1 && x - w / 2 < 12 && y - h / 2 < 10) {
            EXPECT_NEAR(got, sum / (w * h), 1.0) << n;
        }
    }
    EXPECT_EQ(SampleMaskBoxAverage(&mask, 3.5, 4.5, 1, 1), mask.Row(4)[3]);
    EXPECT_EQ(SampleMaskBoxAverage(nullptr, 3.5, 4.5, 1, 1), 0);
    EXPECT_EQ(SampleMaskBoxAverage(&mask, std::numeric_limits<double>::quiet_NaN(), 4.5, 1, 1), 0);
}

TEST(BoxSamplingTest, CapsuleAverage) {
    const cRGBAPixel colour = {40, 80, 120, 160};
    const auto flat = MakeImageFrom(30, 20, [&](int32_t, int32_t) { return colour; });
    // The left half 0, the right half opaque white: a capsule across the middle, flat at its start and round at its
    // end, has 42 of its 84 + 4.5 pi pixels on the left.
    const auto split = MakeImageFrom(30, 20, [](int32_t i, int32_t) {
        return i < 15 ? cRGBAPixel{0, 0, 0, 0} : cRGBAPixel{255, 255, 255, 255};
    });
    OnBothPaths([&](bool vector) {
        EXPECT_EQ(SampleCapsuleAverage(flat.get(), 5, 6, 20, 12, 4, 4), colour);
        const cRGBAPixel half = SampleCapsuleAverage(split.get(), 8, 10, 22, 10, 6, 6);
        EXPECT_NEAR(half.a, 255 * (42 + 4.5 * M_PI) / (84 + 4.5 * M_PI), 2);
        EXPECT_EQ(SampleCapsuleAverage(flat.get(), 50, 60, 70, 80, 4, 4), kClearPixel);
        EXPECT_EQ(SampleCapsuleAverage(nullptr, 5, 6, 20, 12, 4, 4), kClearPixel);
        const double nan = std::numeric_limits<double>::quiet_NaN();
        EXPECT_EQ(SampleCapsuleAverage(flat.get(), nan, 6, 20, 12, 4, 4), kClearPixel);
        // Half over the left edge: the plain path averages the visible part, the vector path fades.
        const cRGBAPixel edge = SampleCapsuleAverage(flat.get(), -8, 10, 8, 10, 6, 6);
        if (vector) {
            EXPECT_LT(edge.a, 110);
            EXPECT_GT(edge.a, 50);
        } else {
            EXPECT_EQ(edge, colour);
        }
    });
    // Sizes of 0 are radius 1 on the plain path and 0.6 on the vector path.
    const auto image = RandomImageOf(30, 20, 12);
    cSwitchGuard guard;
    nOS::SetUseSSE(false);
    EXPECT_EQ(SampleCapsuleAverage(image.get(), 5.5, 6.2, 20.1, 12.7, 0, 0),
              SampleCapsuleAverage(image.get(), 5.5, 6.2, 20.1, 12.7, 2, -2));
    nOS::SetUseSSE(true);
    EXPECT_EQ(SampleCapsuleAverage(image.get(), 5.5, 6.2, 20.1, 12.7, 0, 0),
              SampleCapsuleAverage(image.get(), 5.5, 6.2, 20.1, 12.7, 1.2, -1.2));
}

} // namespace
