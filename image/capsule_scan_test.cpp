#include "image/capsule_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// Coverage of every pixel of a w x h grid collected from the span callback, with the rows in call order.
struct cCoverageGrid {
    int32_t width;
    int32_t height;
    std::vector<int32_t> coverage;
    std::vector<int32_t> rows;
    std::vector<int32_t> rowSums;

    cCoverageGrid(int32_t w, int32_t h) : width(w), height(h), coverage(size_t(w) * h, 0) {}
    int32_t At(int32_t x, int32_t y) const { return coverage[size_t(y) * width + x]; }
    double Area() const {
        double sum = 0;
        for (int32_t v : coverage)
            sum += v;
        return sum / 255.0;
    }
};

void CollectSpan(int32_t column, int32_t row, int32_t count, const uint8_t* coverage, void* user) {
    cCoverageGrid* grid = static_cast<cCoverageGrid*>(user);
    grid->rows.push_back(row);
    int32_t sum = 0;
    for (int32_t i = 0; i < count; ++i) {
        ASSERT_GE(column + i, 0);
        ASSERT_LT(column + i, grid->width);
        ASSERT_GE(row, 0);
        ASSERT_LT(row, grid->height);
        grid->coverage[size_t(row) * grid->width + column + i] += coverage[i];
        sum += coverage[i];
    }
    grid->rowSums.push_back(sum);
}

cCoverageGrid Scan(int32_t w, int32_t h, double x1, double y1, double r1, double x2, double y2, double r2) {
    cRGBABlock image(w, h);
    cCoverageGrid grid(w, h);
    ScanCapsule(&image, x1, y1, r1, x2, y2, r2, CollectSpan, nullptr, &grid);
    return grid;
}

// Share of pixel (x, y) inside a capsule of equal radii (flat start, round end), by point samples.
double ReferenceCoverage(double x1, double y1, double x2, double y2, double r, int32_t x, int32_t y) {
    constexpr int32_t kGrid = 24;
    const double dx = x2 - x1, dy = y2 - y1, length = std::hypot(dx, dy);
    int32_t inside = 0;
    for (int32_t j = 0; j < kGrid; ++j)
        for (int32_t i = 0; i < kGrid; ++i) {
            const double px = x + (i + 0.5) / kGrid, py = y + (j + 0.5) / kGrid;
            bool in = std::hypot(px - x2, py - y2) <= r;
            if (!in && length > 0) {
                const double along = ((px - x1) * dx + (py - y1) * dy) / length;
                const double across = ((px - x1) * dy - (py - y1) * dx) / length;
                in = along >= 0 && along <= length && std::fabs(across) <= r;
            }
            inside += in;
        }
    return double(inside) / (kGrid * kGrid);
}

TEST(CapsuleScanTest, HorizontalSegmentIsFlatAtItsStartAndRoundAtItsEnd) {
    // (5, 10, 5) to (25, 10, 5): the rectangle 5 <= x <= 25, 5 <= y <= 15 and the disc around (25, 10).
    const cCoverageGrid grid = Scan(40, 20, 5, 10, 5, 25, 10, 5);
    for (int32_t y = 5; y < 15; ++y) {
        EXPECT_EQ(grid.At(4, y), 0) << y;
        for (int32_t x = 5; x < 25; ++x)
            ASSERT_EQ(grid.At(x, y), 255) << x << ", " << y;
    }
    EXPECT_EQ(grid.At(28, 10), 255);
    EXPECT_EQ(grid.At(30, 10), 0);
    EXPECT_EQ(grid.At(10, 4), 0);
    EXPECT_EQ(grid.At(10, 15), 0);
    // Area: the rectangle plus the outer half of the disc, its arc replaced by chords between row edges.
    double halfDisc = 0;
    for (int32_t dy = -5; dy < 5; ++dy) {
        auto halfWidth = [](double d) { return std::sqrt(std::max(0.0, 25 - d * d)); };
        halfDisc += (halfWidth(dy) + halfWidth(dy + 1)) / 2;
    }
    EXPECT_NEAR(grid.Area(), 200 + halfDisc, 0.3);
}

TEST(CapsuleScanTest, CapsulesOfSeveralWidthsFollowABruteForceCoverage) {
    struct cCase {
        double x1, y1, x2, y2, r;
    } const cases[] = {
        {3.3, 4.1, 21.7, 15.2, 0.6},    {3.3, 4.1, 21.7, 15.2, 1.0},  {20.5, 3.2, 6.1, 18.9, 2.5},
        {4.0, 12.25, 25.0, 12.75, 4.0}, {12.2, 2.5, 13.1, 25.5, 7.0}, {14.5, 14.5, 14.5, 14.5, 6.3},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.r);
        const cCoverageGrid grid = Scan(32, 32, c.x1, c.y1, c.r, c.x2, c.y2, c.r);
        double expectedArea = 0;
        for (int32_t y = 0; y < 32; ++y)
            for (int32_t x = 0; x < 32; ++x) {
                const double reference = ReferenceCoverage(c.x1, c.y1, c.x2, c.y2, c.r, x, y);
                expectedArea += reference;
                // Arcs are chords between row edges and each slice truncates: a few units per pixel.
                // The outline through the row edges lies inside the convex shape, so coverage never exceeds the
                // reference by more than the reference's own sampling error; it falls short where an arc is cut by
                // a chord, by at most a fifth of a pixel (the cap above the first row edge of a disc).
                EXPECT_LE(grid.At(x, y), reference * 255 + 12) << x << ", " << y;
                EXPECT_GE(grid.At(x, y), reference * 255 - 52) << x << ", " << y;
            }
        EXPECT_NEAR(grid.Area(), expectedArea, 0.025 * expectedArea + 0.5);
        for (int32_t y = 1; y < 31; ++y)
            for (int32_t x = 1; x < 31; ++x) {
                bool allInside = true;
                for (int32_t j = -1; j <= 1; ++j)
                    for (int32_t i = -1; i <= 1; ++i)
                        allInside = allInside && ReferenceCoverage(c.x1, c.y1, c.x2, c.y2, c.r, x + i, y + j) == 1;
                if (allInside) {
                    EXPECT_EQ(grid.At(x, y), 255) << x << ", " << y;
                }
            }
    }
}

// Area of a disc whose outline runs straight between its points on the row edges and its top and bottom.
double ChordDiscArea(double cy, double r) {
    auto width = [&](double y) { return 2 * std::sqrt(std::max(0.0, r * r - (y - cy) * (y - cy))); };
    double area = 0;
    for (double row = std::floor(cy - r); row < cy + r; row += 1) {
        const double top = std::max(row, cy - r), bottom = std::min(row + 1, cy + r);
        area += (width(top) + width(bottom)) / 2 * (bottom - top);
    }
    return area;
}

TEST(CapsuleScanTest, EnclosedOrCoincidentCirclesDrawTheEndDisc) {
    // The start circle holds the end circle: only the end disc is drawn.
    const cCoverageGrid enclosed = Scan(24, 24, 10, 10, 6, 11, 10, 2);
    EXPECT_EQ(enclosed.At(5, 10), 0);
    EXPECT_EQ(enclosed.At(15, 10), 0);
    EXPECT_EQ(enclosed.At(10, 10), 255);
    EXPECT_NEAR(enclosed.Area(), ChordDiscArea(10, 2), 0.1);
    const cCoverageGrid same = Scan(24, 24, 12, 12.5, 5, 12, 12.5, 5);
    EXPECT_NEAR(same.Area(), ChordDiscArea(12.5, 5), 0.3);
    // A radius of 0 is drawn as 0.6.
    const cCoverageGrid zero = Scan(24, 24, 3, 3, 0, 12.3, 7.6, 0);
    const cCoverageGrid small = Scan(24, 24, 3, 3, 0.6, 12.3, 7.6, 0.6);
    EXPECT_EQ(zero.coverage, small.coverage);
    EXPECT_GT(zero.Area(), 10.0);
}

TEST(CapsuleScanTest, RowsRunUpwardsAndStopAtTheImage) {
    // The disc spans y 7 .. 13: the row of the lowest point, 13, is still called, with nothing covered.
    cCoverageGrid grid = Scan(20, 20, 10, 10, 3, 10, 10, 3);
    ASSERT_FALSE(grid.rows.empty());
    EXPECT_EQ(grid.rows.front(), 13);
    EXPECT_EQ(grid.rowSums.front(), 0);
    EXPECT_EQ(grid.rows.back(), 7);
    // A shape from y -5 to 25 over an image 10 rows high: rows 9 down to 0, each once.
    grid = Scan(30, 10, 5, -5, 2, 5, 23, 2);
    std::vector<int32_t> expected;
    for (int32_t row = 9; row >= 0; --row)
        expected.push_back(row);
    EXPECT_EQ(grid.rows, expected);
    // Shapes with values that are not finite draw nothing.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    grid = Scan(30, 10, nan, 3, 2, 5, 5, 2);
    EXPECT_TRUE(grid.rows.empty());
    grid = Scan(30, 10, 1, 3, std::numeric_limits<double>::infinity(), 5, 5, 2);
    EXPECT_TRUE(grid.rows.empty());
    grid = Scan(30, 10, 1e300, 3, 2, -1e300, 5, 2);
    EXPECT_TRUE(grid.rows.empty());
}

TEST(CapsuleScanTest, ShapesOverTheSidesAreCutToTheImage) {
    // CollectSpan fails on any column outside the image.
    const cCoverageGrid left = Scan(16, 16, -20, 8, 3, 4, 8, 3);
    EXPECT_EQ(left.At(0, 8), 255);
    EXPECT_EQ(left.At(8, 8), 0);
    const cCoverageGrid right = Scan(16, 16, 10, 8, 3, 40, 8, 3);
    EXPECT_EQ(right.At(15, 8), 255);
    const cCoverageGrid across = Scan(16, 16, -30, -30, 4, 50, 50, 4);
    EXPECT_EQ(across.At(8, 8), 255);
    EXPECT_EQ(across.At(15, 0), 0);
}

struct cSliceCase {
    const char* name;
    double height, x0, x1, x2, x3;
    uint8_t before;
    std::vector<uint8_t> expected;
};

TEST(CapsuleScanTest, SliceCoverageByColumn) {
    const cSliceCase cases[] = {
        {"whole columns", 1, 0, 0, 3, 3, 0, {255, 255, 255, 0}},
        {"half columns at both ends", 1, 0.5, 0.5, 2.5, 2.5, 0, {127, 255, 127, 0}},
        {"rising over two columns", 1, 0, 2, 2, 2, 0, {63, 191, 0, 0}},
        {"falling over two columns", 1, 0, 0, 0, 2, 0, {191, 63, 0, 0}},
        {"rising inside one column", 1, 1.25, 1.75, 3, 3, 0, {0, 126, 255, 0}},
        {"unsorted values", 0.5, 3, 0, 0, 3, 0, {127, 127, 127, 0}},
        {"negative height subtracts", -1, 0, 0, 2, 2, 255, {0, 0, 255, 255}},
        {"bytes clamp at 255", 1, 0, 0, 4, 4, 200, {255, 255, 255, 255}},
        {"height clamped to 1", 3, 0, 0, 1, 1, 0, {255, 0, 0, 0}},
        {"empty slice", 1, 2, 2, 2, 2, 9, {9, 9, 9, 9}},
    };
    for (const cSliceCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> buffer(4, c.before);
        buffer.resize(8, 0);
        AddSliceCoverage(buffer.data(), c.height, c.x0, c.x1, c.x2, c.x3);
        buffer.resize(4);
        EXPECT_EQ(buffer, c.expected);
    }
}

TEST(CapsuleScanTest, ComposeColorSpanCases) {
    struct cCase {
        const char* name;
        cRGBAPixel color, pixel;
        uint8_t coverage;
        cRGBAPixel expected;
    } const cases[] = {
        {"transparent pixel takes the scaled colour", {100, 100, 100, 200}, {0, 0, 0, 0}, 128, {50, 50, 50, 100}},
        {"opaque colour replaces", {10, 20, 30, 255}, {40, 40, 40, 80}, 255, {10, 20, 30, 255}},
        {"no coverage leaves the pixel", {10, 20, 30, 255}, {40, 40, 40, 80}, 0, {40, 40, 40, 80}},
        {"source over", {100, 100, 100, 200}, {40, 40, 40, 80}, 128, {74, 74, 74, 149}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cRGBABlock image(3, 2);
        image.At(1, 1) = c.pixel;
        cColorSpanContext context = {&image, c.color};
        ComposeColorSpan(1, 1, 1, &c.coverage, &context);
        EXPECT_EQ(image.At(1, 1), c.expected);
        EXPECT_EQ(image.At(0, 1), cRGBAPixel{});
        EXPECT_EQ(image.At(2, 1), cRGBAPixel{});
    }
}

TEST(CapsuleScanTest, DashedCapsulesDrawTheFirstHalfOfEachPart) {
    const cRGBAPixel white = {255, 255, 255, 255};
    cRGBABlock first(48, 8);
    FillCapsuleDashed(0, &first, 2, 4.5, 0.6, 42, 4.5, 0.6, white);
    EXPECT_EQ(first.At(12, 4), white);
    EXPECT_EQ(first.At(30, 4), cRGBAPixel{});
    cRGBABlock four(48, 8);
    FillCapsuleDashed(2, &four, 2, 4.5, 0.6, 42, 4.5, 0.6, white);
    // Parts of 10 pixels: dashes over 2-7, 12-17, 22-27, 32-37.
    for (int32_t x : {4, 14, 24, 34})
        EXPECT_EQ(four.At(x, 4), white) << x;
    for (int32_t x : {9, 19, 29, 39})
        EXPECT_EQ(four.At(x, 4), cRGBAPixel{}) << x;
    FillCapsuleDashed(1, nullptr, 2, 4, 0.6, 42, 4, 0.6, white);
}

// ScanCapsuleFixed passes no user data: its spans go into this image's alpha (largest coverage kept).
cRGBABlock* gFixedTarget = nullptr;

void MaximumIntoAlpha(int32_t column, int32_t row, int32_t count, const uint8_t* coverage, void*) {
    for (int32_t i = 0; i < count; ++i) {
        uint8_t& a = gFixedTarget->At(column + i, row).a;
        a = std::max(a, coverage[i]);
    }
}

TEST(CapsuleScanTest, FixedPointEntry) {
    const cRGBAPixel white = {255, 255, 255, 255};
    // Both points in one pixel: only the start dot, whatever the end radius.
    cRGBABlock dot(32, 32), expected(32, 32);
    FillCapsule(&expected, 10, 10, 3, 10, 10, 3, white);
    gFixedTarget = &dot;
    EXPECT_EQ(ScanCapsuleFixed(MaximumIntoAlpha, &dot, 10 << 16, 10 << 16, (10 << 16) + 30000, (10 << 16) + 100, 3, 9,
                               -255, -255, false),
              0);
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 32; ++x)
            ASSERT_EQ(dot.At(x, y).a, expected.At(x, y).a) << x << ", " << y;
    // k of 255 shrinks both radii to nothing, which is drawn as 0.6.
    cRGBABlock thin(32, 32);
    gFixedTarget = &thin;
    ScanCapsuleFixed(MaximumIntoAlpha, &thin, 2 << 16, 5 << 16, 20 << 16, 5 << 16, 6, 6, 255, 255, true);
    EXPECT_GT(thin.At(10, 5).a, 0);
    EXPECT_EQ(thin.At(10, 7).a, 0);
    // Negative k scale the radii by -k / 255: 6 x 170 / 255 = 4.
    cRGBABlock scaled(32, 32);
    gFixedTarget = &scaled;
    ScanCapsuleFixed(MaximumIntoAlpha, &scaled, 2 << 16, 10 << 16, 20 << 16, 10 << 16, 6, 6, -170, -170, false);
    EXPECT_EQ(scaled.At(10, 13).a, 255);
    EXPECT_EQ(scaled.At(10, 14).a, 0);
    // No image: nothing bounds the spans, nothing is drawn.
    EXPECT_EQ(ScanCapsuleFixed(MaximumIntoAlpha, nullptr, 0, 0, 5 << 16, 5 << 16, 2, 2, -255, -255, true), 0);
}

} // namespace
