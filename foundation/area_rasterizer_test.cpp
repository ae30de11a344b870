#include "foundation/area_rasterizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>
#include <vector>

namespace {

using tContour = std::vector<std::pair<double, double>>;

// The area of the contour inside the unit square at (px, py): the contour clipped to each side of the square in
// turn, then the shoelace formula. Exact for simple contours.
double PixelArea(const tContour& contour, int32_t px, int32_t py) {
    tContour poly = contour;
    auto clip = [&poly](int32_t axis, double limit, bool below) {
        tContour out;
        for (size_t i = 0; i < poly.size(); ++i) {
            const auto& a = poly[i];
            const auto& b = poly[(i + 1) % poly.size()];
            const double va = axis == 0 ? a.first : a.second;
            const double vb = axis == 0 ? b.first : b.second;
            const bool ia = below ? va <= limit : va >= limit;
            const bool ib = below ? vb <= limit : vb >= limit;
            if (ia)
                out.push_back(a);
            if (ia != ib) {
                const double t = (limit - va) / (vb - va);
                out.emplace_back(a.first + t * (b.first - a.first), a.second + t * (b.second - a.second));
            }
        }
        poly = out;
    };
    clip(0, px, false);
    clip(0, px + 1, true);
    clip(1, py, false);
    clip(1, py + 1, true);
    double area = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const auto& a = poly[i];
        const auto& b = poly[(i + 1) % poly.size()];
        area += a.first * b.second - b.first * a.second;
    }
    return std::fabs(area) / 2;
}

void AddRasterContour(cAreaRasterizer& r, const tContour& contour) {
    r.MoveTo(contour[0].first, contour[0].second);
    for (size_t i = 1; i < contour.size(); ++i)
        r.LineTo(contour[i].first, contour[i].second);
    r.Close();
}

std::vector<double> Row(const cAreaRasterizer& r, int32_t row, int32_t x, int32_t count) {
    std::vector<double> values(size_t(count), 0.0);
    r.RowCoverage(row, x, count, values.data());
    return values;
}

// Slanted quads, 4.9 pixels wide, one at each left column, turning alternately clockwise and anticlockwise.
std::vector<tContour> Quads(const std::vector<double>& lefts) {
    std::vector<tContour> quads;
    for (size_t i = 0; i < lefts.size(); ++i) {
        const double x = lefts[i];
        tContour q = {{x, 2.3}, {x + 4.2, 4.1}, {x + 4.9, 27.6}, {x + 0.4, 25.2}};
        if (i % 2 == 1)
            std::reverse(q.begin(), q.end());
        quads.push_back(q);
    }
    return quads;
}

// The expected areas of contours that do not touch: each its own.
std::vector<std::pair<double, tContour>> Separate(const std::vector<tContour>& contours) {
    std::vector<std::pair<double, tContour>> parts;
    for (const tContour& c : contours)
        parts.push_back({1, c});
    return parts;
}

// Each outline against the exact area of every pixel of a 40 x 30 grid (with a margin of columns on the left):
// pixels wholly inside or outside exactly, the others within the rounding of positions to 1/256 pixel. The
// expected area of several contours is a signed sum of single contours' areas (a hole subtracts; the part where two
// contours overlap is taken away twice under the even-odd rule).
TEST(AreaRasterizer, CoverageIsTheExactAreaOfEachPixel) {
    const tContour square = {{4, 4}, {14, 4}, {14, 12}, {4, 12}};
    const struct {
        const char* name;
        std::vector<tContour> contours;
        std::vector<std::pair<double, tContour>> expected;
    } cases[] = {
        {"whole-pixel square", {square}, {{1, square}}},
        {"rectangle on fractions", {{{2.25, 3.5}, {17.75, 3.5}, {17.75, 9.125}, {2.25, 9.125}}}, {}},
        {"triangle", {{{5.3, 2.1}, {31.7, 17.9}, {1.2, 26.4}}}, {}},
        {"anticlockwise concave", {{{3.5, 3.5}, {3.5, 25.2}, {20.1, 25.2}, {11.3, 14.6}, {30.9, 3.5}}}, {}},
        {"thin sliver", {{{1.1, 5.05}, {38.6, 5.4}, {38.6, 5.8}}}, {}},
        {"steep and shallow edges", {{{20, 0.3}, {38.2, 0.7}, {20.4, 28.9}, {1.5, 29.6}}}, {}},
        {"crosses rows 0 and the last, and column 0", {{{-7.5, -4.25}, {12.6, -2.0}, {16.1, 33.3}, {-3.2, 31.0}}}, {}},
        {"hole",
         {{{2, 2}, {30, 2}, {30, 25}, {2, 25}}, {{8.5, 6.25}, {8.5, 18.5}, {20.75, 18.5}, {20.75, 6.25}}},
         {{1, {{2, 2}, {30, 2}, {30, 25}, {2, 25}}}, {-1, {{8.5, 6.25}, {8.5, 18.5}, {20.75, 18.5}, {20.75, 6.25}}}}},
        {"overlap of one orientation",
         {square, {{9.5, 8}, {20, 8}, {20, 20}, {9.5, 20}}},
         {{1, square}, {1, {{9.5, 8}, {20, 8}, {20, 20}, {9.5, 20}}}, {-2, {{9.5, 8}, {14, 8}, {14, 12}, {9.5, 12}}}}},
        // Slanted quads added out of their left-to-right order, some each way round: every row holds many runs of
        // cells in mixed order, an odd number of them in some rows.
        {"quads out of column order", Quads({14, 2, 26, 8, 32, 20}), Separate(Quads({14, 2, 26, 8, 32, 20}))},
        {"five quads out of column order", Quads({20, 8, 32, 2, 14}), Separate(Quads({20, 8, 32, 2, 14}))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cAreaRasterizer r(30);
        for (const tContour& contour : c.contours)
            AddRasterContour(r, contour);
        auto expected = c.expected;
        if (expected.empty())
            expected.push_back({1, c.contours[0]});
        double worst = 0;
        for (int32_t y = 0; y < 30; ++y) {
            const std::vector<double> got = Row(r, y, -4, 44);
            for (int32_t x = -4; x < 40; ++x) {
                double want = 0;
                for (const auto& [sign, contour] : expected)
                    want += sign * PixelArea(contour, x, y);
                const double v = got[size_t(x + 4)];
                if (want < 1e-12 || want > 1 - 1e-12) {
                    ASSERT_NEAR(v, want, 1e-12) << x << "," << y;
                } else {
                    worst = std::max(worst, std::fabs(v - want));
                }
            }
        }
        EXPECT_LE(worst, 1.0 / 128);
    }
}

// An outline that runs back over itself (two points, collinear points, a spike) covers nothing: the walk leaves
// exactly opposite cells, so no row reports a span.
TEST(AreaRasterizer, RetracedOutlinesCoverNothing) {
    const std::vector<tContour> cases = {
        {{10.3, 7.1}, {60.7, 40.9}},
        {{10, 10}, {20, 20}, {30, 30}},
        {{5.5, 3.3}, {5.5, 3.3}, {5.5, 3.3}},
        {{-20.5, -3.7}, {80.1, 70.3}, {30.2, 33.3}, {80.1, 70.3}},
        {{10.77, 5.13}, {44.31, 5.13}, {25.9, 5.13}},
    };
    std::vector<cAreaRasterizer::cSpan> spans;
    for (const tContour& contour : cases) {
        cAreaRasterizer r(50);
        AddRasterContour(r, contour);
        for (int32_t y = 0; y < 50; ++y)
            EXPECT_FALSE(r.RowSpans(y, -10, 100, spans)) << contour.size() << " points, row " << y;
    }
}

// Spans and row values agree, for windows that start left of, inside and right of the outline.
TEST(AreaRasterizer, SpansAndWindows) {
    cAreaRasterizer r(20);
    AddRasterContour(r, {{3.5, 2}, {12.25, 2}, {12.25, 6}, {3.5, 6}});
    std::vector<cAreaRasterizer::cSpan> spans;
    ASSERT_TRUE(r.RowSpans(3, 0, 16, spans));
    ASSERT_EQ(spans.size(), 3u);
    EXPECT_EQ(spans[0].x, 3);
    EXPECT_EQ(spans[0].length, 1);
    EXPECT_DOUBLE_EQ(spans[0].coverage, 0.5);
    EXPECT_EQ(spans[1].x, 4);
    EXPECT_EQ(spans[1].length, 8);
    EXPECT_DOUBLE_EQ(spans[1].coverage, 1.0);
    EXPECT_EQ(spans[2].x, 12);
    EXPECT_DOUBLE_EQ(spans[2].coverage, 0.25);

    const struct {
        int32_t x, count;
        std::vector<double> want;
    } windows[] = {
        {0, 5, {0, 0, 0, 0.5, 1}},
        {5, 3, {1, 1, 1}},
        {11, 4, {1, 0.25, 0, 0}},
    };
    for (const auto& w : windows) {
        EXPECT_EQ(Row(r, 4, w.x, w.count), w.want) << w.x;
    }
    // Nothing covered in the window, a row out of range or an empty window: false, values left alone.
    std::vector<double> values(3, 7.0);
    EXPECT_FALSE(r.RowCoverage(4, 13, 3, values.data()));
    EXPECT_FALSE(r.RowCoverage(1, 0, 3, values.data()));
    EXPECT_FALSE(r.RowCoverage(-1, 0, 3, values.data()));
    EXPECT_FALSE(r.RowCoverage(20, 0, 3, values.data()));
    EXPECT_FALSE(r.RowCoverage(4, 0, 0, values.data()));
    EXPECT_EQ(values, std::vector<double>(3, 7.0));

    // A reset forgets the outline; the next one is drawn on its own.
    r.Reset();
    EXPECT_FALSE(r.RowSpans(4, 0, 16, spans));
    AddRasterContour(r, {{1, 10}, {3, 10}, {3, 11}, {1, 11}});
    EXPECT_EQ(Row(r, 10, 0, 4), std::vector<double>({0, 1, 1, 0}));
    EXPECT_FALSE(r.RowSpans(4, 0, 16, spans));
}

// Rows read between outlines: what is added after a read shows in the next one, as in a rasterizer given every
// outline before its first read.
TEST(AreaRasterizer, RowsReadBetweenOutlinesSeeEveryOutline) {
    const std::vector<tContour> contours = {
        {{2.5, 1.25}, {9.75, 3.5}, {6.1, 8.8}},
        {{4.3, 2.6}, {15.2, 2.6}, {15.2, 5.9}},
        {{0.6, 6.4}, {12.4, 9.3}, {1.7, 9.9}},
    };
    cAreaRasterizer all(12);
    for (const tContour& c : contours)
        AddRasterContour(all, c);
    cAreaRasterizer stepwise(12);
    for (const tContour& c : contours) {
        for (int32_t y = 0; y < 12; ++y)
            Row(stepwise, y, 0, 16);
        AddRasterContour(stepwise, c);
    }
    for (int32_t y = 0; y < 12; ++y)
        EXPECT_EQ(Row(stepwise, y, 0, 16), Row(all, y, 0, 16)) << "row " << y;
}

// A large circle: thousands of cells, rows whose cells arrive in falling order, and edges that cross many rows.
TEST(AreaRasterizer, LargeCircleHasItsArea) {
    cAreaRasterizer r(1100);
    tContour circle;
    for (int32_t i = 0; i < 3000; ++i) {
        const double a = 2 * std::numbers::pi * i / 3000;
        circle.emplace_back(550.3 + 500 * std::cos(a), 549.6 + 500 * std::sin(a));
    }
    AddRasterContour(r, circle);
    double area = 0;
    double polygon = 0;
    for (size_t i = 0; i < circle.size(); ++i) {
        const auto& a = circle[i];
        const auto& b = circle[(i + 1) % circle.size()];
        polygon += (a.first * b.second - b.first * a.second) / 2;
    }
    std::vector<cAreaRasterizer::cSpan> spans;
    for (int32_t y = 0; y < 1100; ++y) {
        if (r.RowSpans(y, 0, 1100, spans)) {
            for (const auto& s : spans)
                area += s.length * s.coverage;
        }
    }
    EXPECT_NEAR(area, polygon, 1.0);
    EXPECT_TRUE(Row(r, 550, 0, 1100)[550] == 1.0);
}

// Points far outside, infinite or not numbers still give coverage between 0 and 1 in every row.
TEST(AreaRasterizer, AbsurdCoordinatesAreHarmless) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<tContour> cases = {
        {{0, -1e300}, {3, 1e300}, {1, nan}},
        {{-inf, 2}, {inf, 3}, {5, inf}},
        {{-1e9, 1.5}, {1e9, 2.5}, {1e9, 7.5}, {-1e9, 6.5}},
        {{nan, nan}, {4, 4}, {8, 1}},
    };
    for (const tContour& contour : cases) {
        cAreaRasterizer r(10);
        AddRasterContour(r, contour);
        for (int32_t y = 0; y < 10; ++y) {
            for (double v : Row(r, y, 0, 12)) {
                EXPECT_GE(v, 0.0);
                EXPECT_LE(v, 1.0);
            }
        }
    }
    // A band far wider than the columns kept is still whole where it is seen.
    cAreaRasterizer r(10);
    AddRasterContour(r, {{-1e9, 2}, {1e9, 2}, {1e9, 5}, {-1e9, 5}});
    EXPECT_EQ(Row(r, 3, 0, 4), std::vector<double>(4, 1.0));
}

} // namespace
