/*
 * Feeds contours of known shape into the scan converter and compares the coverage, extents and hit
 * tests it reports with values worked out by hand. Contours go in first (a restart, the points,
 * the closing edge), adding up in one converter until a reset, and the const readers then look at
 * the recorded crossings. Coverage is read mostly through both the float and the double form,
 * which must agree on pixels but treat an empty row differently. The last converter test reads
 * rows from several threads, and two short tests cover the point list's ownership and growth.
 */
#include "foundation/polygon_scan_converter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "foundation/parallel.h"
#include "foundation/system_info.h"

namespace {

// The restart keeps the first point from being joined to the previous contour, and the close adds
// the edge back to it, so callers list each corner once. Repeated calls on one converter add
// contours, which is how holes and overlaps are built.
void AddScanContour(cPolygonScanConverter& conv, const std::vector<cPoint2D>& points) {
    conv.Restart();
    for (const cPoint2D& p : points)
        conv.AddPoint(p.x, p.y);
    conv.CloseContour();
}

struct RowCase {
    const char* name;
    std::vector<std::vector<cPoint2D>> contours;
    int32_t subRows;
    int32_t row;
    int32_t xOffset;
    // Its length is also the number of pixels read. A trailing 0 checks that nothing spills past
    // the right edge of the shape.
    std::vector<double> expected;
};

TEST(PolygonScanConverter, RowCoverageTable) {
    const std::vector<cPoint2D> square = {{1, 1}, {3, 1}, {3, 3}, {1, 3}};
    // Coverage is the inside width within a pixel, averaged over the sub-rows. Edges at 0.5 and
    // 2.25 give 0.5, 1, 0.25. Crossings outside the pixels read still count for parity: with edges
    // at -3.5 and 2.5, pixel 0 is already inside. In the hole case the sorted crossings 0, 1, 3, 5
    // pair up as 0-1 and 3-5, giving 1, 0, 0, 1, 1. A top edge at 0.5 leaves 16 of 32 sub-rows, or
    // 2 of 4, so both give one half.
    const std::vector<RowCase> cases = {
        {"square row 1", {square}, 32, 1, 0, {0, 1, 1, 0}},
        {"square row 2", {square}, 32, 2, 0, {0, 1, 1, 0}},
        // The end sub-row of each vertical edge (the first of row 3) is recorded.
        {"square row 3", {square}, 32, 3, 0, {0, 1.0 / 32, 1.0 / 32, 0}},
        {"square with offset", {square}, 32, 1, 1, {1, 1, 0}},
        {"fractional edges", {{{0.5, 0}, {2.25, 0}, {2.25, 4}, {0.5, 4}}}, 32, 1, 0, {0.5, 1, 0.25, 0}},
        {"crossings left of the row start", {{{-3.5, 0}, {2.5, 0}, {2.5, 4}, {-3.5, 4}}}, 32, 1, 0, {1, 1, 0.5, 0}},
        {"crossings right of the row end", {{{1.5, 0}, {9, 0}, {9, 4}, {1.5, 4}}}, 32, 1, 0, {0, 0.5, 1}},
        // Same orientation, overlapping: the shared part cancels under even-odd.
        {"overlap cancels",
         {{{0, 0}, {4, 0}, {4, 4}, {0, 4}}, {{2, 0}, {6, 0}, {6, 4}, {2, 4}}},
         32,
         1,
         0,
         {1, 1, 0, 0, 1, 1, 0}},
        {"hole", {{{0, 0}, {5, 0}, {5, 4}, {0, 4}}, {{1, 1}, {1, 3}, {3, 3}, {3, 1}}}, 32, 1, 0, {1, 0, 0, 1, 1}},
        // Half the sub-rows of row 0 lie inside.
        {"half row", {{{0, 0.5}, {2, 0.5}, {2, 3}, {0, 3}}}, 32, 0, 0, {0.5, 0.5, 0}},
        {"four sub-rows", {{{0, 0.5}, {2, 0.5}, {2, 3}, {0, 3}}}, 4, 0, 0, {0.5, 0.5, 0}},
    };
    for (const RowCase& c : cases) {
        cPolygonScanConverter conv(8, c.subRows);
        for (const auto& contour : c.contours)
            AddScanContour(conv, contour);
        int32_t count = int32_t(c.expected.size());
        // The 7s show whether clearing works: a pixel skipped, or added to without being zeroed,
        // ends up far from its expected value.
        std::vector<float> f(count, 7.0f);
        std::vector<double> d(count, 7.0);
        EXPECT_TRUE(conv.RowCoverage(c.row, c.xOffset, count, f.data(), true)) << c.name;
        EXPECT_TRUE(conv.RowCoverageDouble(c.row, c.xOffset, count, d.data(), true)) << c.name;
        for (int32_t i = 0; i < count; ++i) {
            EXPECT_NEAR(f[i], c.expected[i], 1e-6) << c.name << " float pixel " << i;
            EXPECT_NEAR(d[i], c.expected[i], 1e-9) << c.name << " double pixel " << i;
        }
    }
}

TEST(PolygonScanConverter, CoverageAddsWithoutClear) {
    cPolygonScanConverter conv(4, 0);
    AddScanContour(conv, {{0, 0}, {2, 0}, {2, 2}, {0, 2}});
    std::vector<float> f = {0.25f, 0.25f, 0.25f};
    std::vector<double> d = {0.25, 0.25, 0.25};
    EXPECT_TRUE(conv.RowCoverage(1, 0, 3, f.data(), false));
    EXPECT_TRUE(conv.RowCoverageDouble(1, 0, 3, d.data(), false));
    // The covered pixel becomes 0.25 + 1, while pixel 2 starts at the right edge x = 2 and keeps
    // its old value.
    EXPECT_FLOAT_EQ(f[0], 1.25f);
    EXPECT_FLOAT_EQ(f[2], 0.25f);
    EXPECT_DOUBLE_EQ(d[1], 1.25);
    EXPECT_DOUBLE_EQ(d[2], 0.25);
}

TEST(PolygonScanConverter, EmptyRowsAndRangeChecks) {
    cPolygonScanConverter conv(4, 32);
    // All points inside one sub-row: nothing is recorded.
    AddScanContour(conv, {{0, 1.001}, {5, 1.002}, {5, 1.003}});
    int32_t l, t, r, b;
    // In sub-row units the y values run from about 32.03 to 32.10, so no edge reaches a whole
    // sub-row and there is no extent to report.
    EXPECT_FALSE(conv.GetExtent(l, t, r, b));
    std::vector<float> f = {3, 3};
    std::vector<double> d = {3, 3};
    EXPECT_FALSE(conv.RowCoverage(1, 0, 2, f.data(), true));
    EXPECT_EQ(f, std::vector<float>({0, 0})); // zeroed even though empty
    // Unlike the float form, the double form does not clear when the row is empty, so after a
    // false result the caller must not take the buffer as zeroed.
    EXPECT_FALSE(conv.RowCoverageDouble(1, 0, 2, d.data(), true));
    EXPECT_EQ(d, std::vector<double>({3, 3})); // left as they were

    // Four rows make rows 0 to 4 readable, so -1 and 5 are the first refused on either side. A
    // refused row leaves the buffer alone even with clear set, whereas an empty row in range is
    // zeroed by the float form.
    f = {3, 3};
    EXPECT_FALSE(conv.RowCoverage(-1, 0, 2, f.data(), true));
    EXPECT_FALSE(conv.RowCoverage(5, 0, 2, f.data(), true));
    EXPECT_FALSE(conv.RowCoverageDouble(5, 0, 2, d.data(), true));
    EXPECT_EQ(f, std::vector<float>({3, 3}));
    EXPECT_FALSE(conv.HitTest(1, -0.5));
    EXPECT_FALSE(conv.HitTest(1, 100));
}

TEST(PolygonScanConverter, AddPointWithoutRestartStartsAtOrigin) {
    cPolygonScanConverter conv(4, 32);
    conv.AddPoint(4, 0);
    conv.AddPoint(4, 2);
    conv.CloseContour(); // the triangle (0, 0), (4, 0), (4, 2)
    // The closing edge runs along x = 2y, so at y = 0.5 the inside span is 1 to 4, and both of its
    // ends count as hits.
    EXPECT_TRUE(conv.HitTest(3, 0.5));
    EXPECT_TRUE(conv.HitTest(1, 0.5)); // exactly on the left crossing
    EXPECT_TRUE(conv.HitTest(4, 0.5)); // exactly on the right crossing
    EXPECT_FALSE(conv.HitTest(0.5, 0.5));
    EXPECT_FALSE(conv.HitTest(4.01, 0.5));
    int32_t l, t, r, b;
    ASSERT_TRUE(conv.GetExtent(l, t, r, b));
    EXPECT_EQ(l, 0);
    EXPECT_EQ(t, 0);
    EXPECT_EQ(r, 4);
    EXPECT_EQ(b, 2);
    double area = 0;
    // The edges end at y = 2, whose crossings belong to the first sub-row of row 2, so three rows
    // are summed for a shape two rows high.
    for (int32_t row = 0; row < 3; ++row) {
        std::vector<double> d(6, 0.0);
        conv.RowCoverageDouble(row, 0, 6, d.data(), true);
        for (double v : d)
            area += v;
    }
    // The exact area is 4 * 2 / 2. Counting both end sub-rows, the widths 4 - k/16 for k = 0 to
    // 64, divided by 32, add up to 4.0625, which is why the tolerance is this wide.
    EXPECT_NEAR(area, 4.0, 0.1);
}

// Even-odd filling needs an even number of crossings in each sub-row, so a shared vertex must be
// recorded twice where the contour turns back and once where it carries on in the same direction.
TEST(PolygonScanConverter, TurningAndPassingVertices) {
    {
        // The contour turns back at (2, 2): both edges record the vertex, so the pair closes on itself.
        cPolygonScanConverter conv(4, 32);
        AddScanContour(conv, {{0, 0}, {2, 2}, {4, 0}});
        // Sub-row 64 holds only the pair (2, 2). It has no width, but a point exactly on it is
        // still a hit.
        EXPECT_TRUE(conv.HitTest(2, 2));
        EXPECT_TRUE(conv.HitTest(2, 1));
        EXPECT_FALSE(conv.HitTest(0.5, 1));
        int32_t l, t, r, b;
        ASSERT_TRUE(conv.GetExtent(l, t, r, b));
        EXPECT_EQ(b, 2);
    }
    {
        // The contour passes through (1, 1): recorded once, so sub-row 32 holds the pair (1, 2).
        cPolygonScanConverter conv(4, 32);
        AddScanContour(conv, {{0, 0}, {1, 1}, {2, 2}, {4, 2}});
        // Recording (1, 1) twice would leave crossings 1, 1, 2: the first two would cancel and 1.5
        // would fall outside.
        EXPECT_TRUE(conv.HitTest(1.5, 1));
        EXPECT_FALSE(conv.HitTest(3, 1));
        EXPECT_FALSE(conv.HitTest(0.5, 1));
    }
}

TEST(PolygonScanConverter, SidewaysClosingEdgeThroughTheStart) {
    // A pie-like contour: it starts at (4, 2) exactly on a sub-row, leaves it upwards and comes back along y = 2
    // from the left, so it passes through the start. The shape is the rectangle [0, 7] x [2, 4] with [4, 7] x [0, 2]
    // on top: the points of y = 2 between x = 4 and 7 are inside, so pixels 4..6 of row 2 are wholly covered.
    const std::vector<cPoint2D> pie = {{4, 2}, {4, 0}, {7, 0}, {7, 4}, {0, 4}, {0, 2}};
    std::vector<cPoint2D> reversed(pie.rbegin(), pie.rend());
    // Reversing moves the starting point to the end, and rotating by one brings it back to the
    // front. The sideways edge along y = 2 is then the first edge instead of the closing one, so
    // both orders are tried.
    std::rotate(reversed.begin(), reversed.end() - 1, reversed.end()); // still starting at (4, 2)
    for (const auto& points : {pie, reversed}) {
        cPolygonScanConverter conv(4, 32);
        AddScanContour(conv, points);
        std::vector<float> v(8, 0.0f);
        conv.RowCoverage(2, 0, 8, v.data(), true);
        // The comparison is exact because losing just the sub-row at y = 2 would still give 31/32,
        // which a loose tolerance could let through.
        for (int32_t x = 4; x < 7; ++x)
            EXPECT_EQ(v[size_t(x)], 1.0f) << "x " << x << " second point " << points[1].x << "," << points[1].y;
        EXPECT_EQ(v[7], 0.0f);
        EXPECT_TRUE(conv.HitTest(5.5, 2.0));
    }
}

TEST(PolygonScanConverter, FloatAndDoubleCoverageAgreeOnAStar) {
    cPolygonScanConverter conv(40, 0);
    std::vector<cPoint2D> star;
    for (int32_t i = 0; i < 10; ++i) {
        double angle = i * std::numbers::pi / 5;
        double radius = (i % 2) ? 7.3 : 17.9;
        star.push_back({20.3 + radius * std::cos(angle), 19.7 + radius * std::sin(angle)});
    }
    AddScanContour(conv, star);
    AddScanContour(conv, {{15, 15}, {15, 25}, {25, 25}, {25, 15}}); // a hole overlapping the star's core
    for (int32_t row = 0; row < 41; ++row) {
        std::vector<float> f(40, 0.0f);
        // Must start at zero: on rows without crossings the double form writes nothing, while the
        // float form clears its buffer, and the two are compared below.
        std::vector<double> d(40, 0.0);
        bool hasF = conv.RowCoverage(row, 0, 40, f.data(), true);
        bool hasD = conv.RowCoverageDouble(row, 0, 40, d.data(), true);
        EXPECT_EQ(hasF, hasD) << row;
        for (int32_t i = 0; i < 40; ++i) {
            EXPECT_NEAR(f[i], d[i], 1e-5) << row << "," << i;
            EXPECT_GE(d[i], -1e-9);
            EXPECT_LE(d[i], 1 + 1e-9);
        }
    }
}

TEST(PolygonScanConverter, OneSubRowGivesWholePixels) {
    cPolygonScanConverter conv(4, 1);
    AddScanContour(conv, {{0.5, 0}, {2.25, 0}, {2.25, 3}, {0.5, 3}});
    std::vector<double> d(4, 0.0);
    EXPECT_TRUE(conv.RowCoverageDouble(1, 0, 4, d.data(), true));
    EXPECT_EQ(d, std::vector<double>({1, 1, 1, 0}));
}

TEST(PolygonScanConverter, ResetRecyclesAndManyCrossings) {
    cPolygonScanConverter conv(1100, 32);
    // A large circle needs far more than one block of crossings.
    conv.Restart();
    // Equal start and end angles give the full ellipse, not an empty arc.
    conv.AddEllipseArc({550, 550}, 500, 1, 0, 1, 0, 0, false);
    conv.CloseContour();
    EXPECT_TRUE(conv.HitTest(550, 550));
    // This point lies inside the circle's bounding box, which starts at 50, but about 693 from the
    // centre, so it tests the curve and not just the extent.
    EXPECT_FALSE(conv.HitTest(60, 60));
    double area = 0;
    std::vector<float> f(1100);
    for (int32_t row = 0; row < 1100; ++row) {
        conv.RowCoverage(row, 0, 1100, f.data(), true);
        for (float v : f)
            area += v;
    }
    EXPECT_NEAR(area, std::numbers::pi * 500 * 500, 0.001 * area);

    conv.Reset();
    int32_t l, t, r, b;
    EXPECT_FALSE(conv.GetExtent(l, t, r, b));
    EXPECT_FALSE(conv.HitTest(550, 550));
    AddScanContour(conv, {{1, 1}, {3, 1}, {3, 3}, {1, 3}});
    std::vector<double> d(4);
    EXPECT_TRUE(conv.RowCoverageDouble(1, 0, 4, d.data(), true));
    EXPECT_EQ(d, std::vector<double>({0, 1, 1, 0}));

    // Contours at both ends of the rows: a reset empties both, and a second reset finds nothing to do.
    AddScanContour(conv, {{1, 1090}, {3, 1090}, {3, 1099}, {1, 1099}});
    conv.Reset();
    conv.Reset();
    // Rows 1 and 1095 lie near opposite ends of the range that was in use, so a reset that stopped
    // short at either end would show up here.
    EXPECT_FALSE(conv.GetExtent(l, t, r, b));
    EXPECT_FALSE(conv.RowCoverageDouble(1, 0, 4, d.data(), true));
    EXPECT_FALSE(conv.RowCoverageDouble(1095, 0, 4, d.data(), true));
}

TEST(PolygonScanConverter, EllipseArcs) {
    struct Case {
        const char* name;
        double radius, ratio, aspect, start, end;
        bool backwards;
        bool any;
        int32_t firstRow, lastRow;
    };
    const double pi = std::numbers::pi;
    // Rows grow downwards, so going forwards from 0 to pi passes through y = 30 and going
    // backwards through y = 10. The aspect divides only the offset from the centre: 20 - 10/2 and
    // 20 + 10/2 give rows 15 and 25. The last row is included because the lowest point is recorded
    // in that row's first sub-row.
    const std::vector<Case> cases = {
        {"full circle", 10, 1, 1, 0, 0, false, true, 10, 30},
        {"lower half forwards", 10, 1, 1, 0, pi, false, true, 20, 30},
        {"upper half backwards", 10, 1, 1, 0, pi, true, true, 10, 20},
        {"pixel aspect halves y", 10, 1, 2, 0, 0, false, true, 15, 25},
        {"flat ratio", 10, 0.5, 1, 0, 0, false, true, 15, 25},
        {"zero radius adds nothing", 0, 3, 1, 0, 0, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        cPolygonScanConverter conv(40, 32);
        conv.Restart();
        conv.AddEllipseArc({20, 20}, c.radius, c.ratio, 0, c.aspect, c.start, c.end, c.backwards);
        if (c.any)
            conv.CloseContour();
        int32_t l = 0, t = 0, r = 0, b = 0;
        ASSERT_EQ(conv.GetExtent(l, t, r, b), c.any) << c.name;
        if (!c.any)
            continue;
        EXPECT_EQ(t, c.firstRow) << c.name;
        EXPECT_EQ(b, c.lastRow) << c.name;
        // The same bounds fit every case that draws something: the half arcs also end at x = 10
        // and 30, and neither ratio nor aspect changes the horizontal axis here.
        EXPECT_NEAR(l, 10, 1) << c.name;
        EXPECT_NEAR(r, 30, 1) << c.name;
    }
}

TEST(PolygonScanConverter, RotatedEllipseSwapsAxes) {
    cPolygonScanConverter conv(60, 32);
    conv.Restart();
    // The half axes are 20 and 20 * 0.25 = 5. The quarter turn stands the long one upright, giving
    // x from 25 to 35 and y from 10 to 50.
    conv.AddEllipseArc({30, 30}, 20, 0.25, std::numbers::pi / 2, 1, 0, 0, false);
    conv.CloseContour();
    int32_t l, t, r, b;
    ASSERT_TRUE(conv.GetExtent(l, t, r, b));
    EXPECT_NEAR(l, 25, 1);
    EXPECT_NEAR(r, 35, 1);
    EXPECT_NEAR(t, 10, 1);
    EXPECT_NEAR(b, 50, 1);
}

// No particular picture is expected from infinite, NaN or huge input, only coverage within 0 to 1
// apart from rounding. A NaN in the result would fail too, since it compares false with both
// bounds.
TEST(PolygonScanConverter, AbsurdCoordinatesAreHarmless) {
    cPolygonScanConverter conv(4, 32);
    AddScanContour(conv, {{0, -1e300}, {3, 1e300}, {1, NAN}});
    conv.Restart();
    conv.AddEllipseArc({0, 0}, INFINITY, 1, 0, 1, 0, 0, false);
    conv.AddEllipseArc({0, 0}, 5, 1, 0, 1, NAN, 0, false);
    std::vector<float> f(4);
    conv.RowCoverage(1, 0, 4, f.data(), true);
    for (float v : f) {
        EXPECT_GE(v, -1e-6f);
        EXPECT_LE(v, 1 + 1e-6f);
    }
}

TEST(Polygon2D, OwnsItsPoints) {
    cPolygon2D poly;
    // The list takes over this array and frees it in its destructor, so it must come from new[]
    // and must not be deleted here.
    poly.points = new cPoint2D[3];
    poly.capacity = 3;
    poly.count = 1;
    poly.points[0] = {1, 2};
    EXPECT_EQ(poly.points[0], cPoint2D(1, 2));
}

// A list made with room for 16 points grows to count + 17 when an append finds it full, keeping the points in order.
TEST(Polygon2D, AppendGrowsTheRoomToCountPlus17) {
    cPolygon2D poly(16);
    EXPECT_EQ(poly.capacity, 16);
    EXPECT_EQ(poly.count, 0);
    EXPECT_EQ(poly.points[15], cPoint2D(0, 0));
    for (int32_t i = 0; i < 40; ++i) {
        poly.Append(cPoint2D(i, -i));
        // The room is full at i = 16, giving 16 + 17 = 33, and again at i = 33, giving 33 + 17 =
        // 50, which lasts for the remaining appends.
        const int32_t expected = i < 16 ? 16 : (i < 33 ? 33 : 50);
        EXPECT_EQ(poly.capacity, expected) << i;
    }
    ASSERT_EQ(poly.count, 40);
    for (int32_t i = 0; i < 40; ++i) {
        EXPECT_EQ(poly.points[i], cPoint2D(i, -i)) << i;
    }
    // Index 45 is past the 40 points but within the room of 50, so it shows that the part added by
    // growing is zeroed.
    EXPECT_EQ(poly.points[45], cPoint2D(0, 0));
    cPolygon2D empty;
    empty.Append(cPoint2D(3, 4));
    EXPECT_EQ(empty.capacity, 17);
    EXPECT_EQ(empty.points[0], cPoint2D(3, 4));
}

// Rows read on many threads at once, each thread with its own scratch, give what one thread reading them in turn
// gets (the engines fill rows of one polygon in parallel).
TEST(PolygonScanConverter, RowsReadOnManyThreadsWithTheirOwnScratch) {
    constexpr int32_t kRows = 300, kWidth = 400;
    cPolygonScanConverter conv(kRows, 32);
    conv.Restart();
    for (int32_t i = 0; i < 60; ++i) {
        const double angle = i * 2 * std::numbers::pi / 60;
        const double radius = i % 2 == 0 ? 190.0 : 70.0;
        conv.AddPoint(200 + radius * std::cos(angle), 150 + radius * 0.75 * std::sin(angle));
    }
    conv.CloseContour();
    // The reference is finished before any parallel reading starts, because this form uses the
    // scratch held inside the converter.
    std::vector<float> serial(size_t(kRows) * kWidth);
    for (int32_t row = 0; row < kRows; ++row)
        conv.RowCoverage(row, 0, kWidth, serial.data() + size_t(row) * kWidth, true);

    struct cReadRows {
        const cPolygonScanConverter* conv;
        // Filled with -1, which coverage does not produce here, so a row that no thread visited
        // cannot match the reference.
        std::vector<float> rows;
        // Both ends of the range are inclusive, hence the <= below and kRows - 1 as the last row
        // of the run. Rows write to separate parts of the buffer, so the threads need no lock.
        static void Read(nOS::cParallelProcess*, int32_t first, int32_t last, void* user) {
            auto* self = static_cast<cReadRows*>(user);
            // Local to the call, so no two threads share it, and declared outside the loop so that
            // its memory is reused from row to row.
            std::vector<cPolygonScanConverter::cWeighted> scratch;
            for (int32_t row = first; row <= last; ++row)
                self->conv->RowCoverage(row, 0, kWidth, self->rows.data() + size_t(row) * kWidth, true, scratch);
        }
    } parallel{&conv, std::vector<float>(size_t(kRows) * kWidth, -1.0f)};
    nOS::SetProcessorOverride(8);
    nOS::cRunParallel run(&cReadRows::Read, 0, kRows - 1, &parallel);
    run.Run();
    nOS::SetProcessorOverride(0);
    // Exact equality is right here: both passes do the same arithmetic on the same crossings, so
    // any difference means that threads disturbed each other.
    EXPECT_EQ(parallel.rows, serial);
}

} // namespace
