/*
 * Checks the area polygon by adding points and ellipses and reading the point list back in order.
 * The ellipse test runs a table of cases through the program's polygon and compares chosen points
 * with positions worked out by hand. The other tests cover a polygon owned by the test itself and
 * the life of the program's polygon, which the fixture frees after each test.
 */
#include "tools/shapes/area_polygon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "foundation/wide_string.h"

namespace {

struct cAreaPoint {
    double x;
    double y;
};

// Copies the linked points into a vector so that tests can index them. The polygon must not be
// null.
std::vector<cAreaPoint> AreaPoints(const cAreaPolygon* polygon) {
    std::vector<cAreaPoint> points;
    for (const cShapePoint* p = polygon->Points()->First(); p != nullptr; p = p->Next()) {
        points.push_back({p->x, p->y});
    }
    return points;
}

class AreaPolygonTest : public ::testing::Test {
protected:
    // The program's polygon outlives a test body, and TheProgramPolygonIsKeptUntilRenewed expects
    // to start with none.
    void TearDown() override { FreeAreaPolygon(); }
};

// The ellipse's points: how many (one per 2 pi / max(rx, ry, 20) radians, never reaching 2 pi) and where a few of
// them lie, worked out by hand from the radii and the angle.
TEST_F(AreaPolygonTest, AnEllipseAddsItsPointTable) {
    const double pi = std::numbers::pi;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double diagonal = 20 * std::cos(pi / 4);
    const int32_t most = cAreaPolygon::kMaxEllipsePoints;
    // An index into the added points and where that point should lie. With 20 steps, index 5 is a
    // quarter turn, so radii 10 and 5 about (100, 50) give (100, 55).
    struct cProbe {
        int32_t index;
        cAreaPoint at;
    };
    struct cCase {
        const char* what;
        double cx, cy, rx, ry, angle;
        int32_t count;
        std::vector<cProbe> probes;
    };
    const cCase cases[] = {
        {"small radii take 20 steps", 100, 50, 10, 5, 0.0, 20, {{0, {110, 50}}, {5, {100, 55}}, {10, {90, 50}}}},
        {"the larger radius sets the step", 0, 0, 40, 8, 0.0, 40, {{10, {0, 8}}, {20, {-40, 0}}, {30, {0, -8}}}},
        {"a fractional radius rounds the count up", 0, 0, 30.5, 1, 0.0, 31, {{0, {30.5, 0}}}},
        {"a quarter turn swaps the axes", 100, 100, 30, 10, pi / 2, 30, {{0, {100, 70}}, {15, {100, 130}}}},
        {"a turn goes clockwise on the image", 0, 0, 20, 20, pi / 4, 20, {{0, {diagonal, -diagonal}}}},
        {"one radius 0 is a flat ellipse", 10, 10, 0, 25, 0.0, 25, {{0, {10, 10}}}},
        {"both radii 0 add nothing", 10, 10, 0, 0, 0.0, 0, {}},
        {"a radius that is no number adds nothing", 10, 10, nan, 5, 0.0, 0, {}},
        {"a huge radius is held to the point limit", 0, 0, 1e12, 1e12, 0.0, most, {{0, {1e12, 0}}}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Renewing starts each case with an empty list, so the count below comes from this ellipse
        // alone.
        cAreaPolygon* polygon = RenewAreaPolygon();
        ASSERT_NE(polygon, nullptr);
        cAreaPolygon::AddEllipse(polygon, c.cx, c.cy, c.rx, c.ry, c.angle);
        const std::vector<cAreaPoint> points = AreaPoints(polygon);
        // Must stop the test on a mismatch, since the probes index the vector without a check.
        ASSERT_EQ(int32_t(points.size()), c.count);
        for (const cProbe& probe : c.probes) {
            // Grows with the radius because rounding does: a radius of 1e12 allows 1000, while
            // radii up to 1 allow 1e-9.
            const double tolerance = 1e-9 * std::max(1.0, std::fabs(c.rx));
            EXPECT_NEAR(points[size_t(probe.index)].x, probe.at.x, tolerance) << "point " << probe.index;
            EXPECT_NEAR(points[size_t(probe.index)].y, probe.at.y, tolerance) << "point " << probe.index;
        }
        // front() and back() need at least one point, so the cases that add nothing skip these
        // checks.
        if (c.count > 0) {
            // The last point stops short of the first; the last added point is the current one.
            EXPECT_GT(std::hypot(points.back().x - points.front().x, points.back().y - points.front().y), 0.0);
            EXPECT_EQ(polygon->Points()->current, polygon->Points()->Last());
        }
    }
}

// Points append in order; the bounds are their extremes, and a polygon without points has none.
TEST_F(AreaPolygonTest, PointsAppendAndBoundTheArea) {
    cAreaPolygon* polygon = cAreaPolygon::Create(cWString(u"outline"));
    ASSERT_NE(polygon, nullptr);
    EXPECT_TRUE(polygon->Points()->name.EqualsNoCase(cWString(u"outline")));
    // The value -1 marks the outputs, so the check after the failed call can tell that it wrote
    // nothing.
    double minX = -1, minY = -1, maxX = -1, maxY = -1;
    EXPECT_FALSE(cAreaPolygon::GetBounds(polygon, minX, minY, maxX, maxY));
    EXPECT_EQ(minX, -1);
    cAreaPolygon::AddPoint(polygon, 30, -4.5);
    cAreaPolygon::AddPoint(polygon, -2, 12);
    cAreaPolygon::AddPoint(polygon, 7, 8);
    ASSERT_TRUE(cAreaPolygon::GetBounds(polygon, minX, minY, maxX, maxY));
    EXPECT_EQ(minX, -2);
    EXPECT_EQ(minY, -4.5);
    EXPECT_EQ(maxX, 30);
    EXPECT_EQ(maxY, 12);
    // The extremes come from different points: the first gives minY and maxX, the second minX and
    // maxY. Order therefore has to be checked separately.
    const std::vector<cAreaPoint> points = AreaPoints(polygon);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[1].x, -2);
    EXPECT_EQ(polygon->Points()->current->x, 7);
    // Null is no polygon at all.
    cAreaPolygon::AddPoint(nullptr, 1, 1);
    cAreaPolygon::AddEllipse(nullptr, 1, 1, 5, 5, 0);
    EXPECT_FALSE(cAreaPolygon::GetBounds(nullptr, minX, minY, maxX, maxY));
    // This polygon never becomes the program's, so TearDown would not free it.
    cAreaPolygon::Free(polygon);
    cAreaPolygon::Free(nullptr);
}

// The program's polygon: made on demand, kept by whoever asks for it, replaced empty by a renewal.
TEST_F(AreaPolygonTest, TheProgramPolygonIsKeptUntilRenewed) {
    EXPECT_EQ(GetAreaPolygon(), nullptr);
    cAreaPolygon* made = RequireAreaPolygon();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(GetAreaPolygon(), made);
    cAreaPolygon::AddPoint(made, 1, 2);
    // A second request must return the same polygon with its point still in it.
    EXPECT_EQ(RequireAreaPolygon(), made);
    EXPECT_EQ(made->PointCount(), 1);
    // The new polygon may land at the freed one's address, so the checks look at its contents and
    // do not compare it with the old pointer, which must not be used from here on.
    cAreaPolygon* renewed = RenewAreaPolygon();
    ASSERT_NE(renewed, nullptr);
    EXPECT_EQ(GetAreaPolygon(), renewed);
    EXPECT_EQ(renewed->PointCount(), 0);
    EXPECT_TRUE(renewed->Points()->name.IsEmpty());
    FreeAreaPolygon();
    EXPECT_EQ(GetAreaPolygon(), nullptr);
}

} // namespace
