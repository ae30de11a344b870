// The control-point list's feather offset: along the bisector of each corner, outward for a list running clockwise
// on screen, whatever the corner's kind.
#include "foundation/bspline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

class cFixedList : public cBSpline {
public:
    explicit cFixedList(std::vector<cPoint2D> points) : mPoints(std::move(points)) {}
    int32_t PointCount() const override { return int32_t(mPoints.size()); }
    cPoint2D GetPoint(int32_t i) const override { return mPoints[size_t(i)]; }
    double PointSharpness(int32_t) const override { return 0; }
    double PointOffset(int32_t) const override { return 2; }
    bool IsDegenerate() const override { return mPoints.size() < 3; }
    std::vector<cPoint2D> mPoints;
};

TEST(BSplineList, OffsetPointMovesAlongTheBisector) {
    const double r = 1 / std::sqrt(2.0);
    // Clockwise square on screen, then an arrow whose point 2 is a reflex corner, then a point on a straight run.
    const cFixedList square({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    const cFixedList arrow({{0, 0}, {10, 0}, {5, 3}, {10, 10}, {0, 10}});
    const cFixedList straight({{0, 0}, {5, 0}, {10, 0}, {5, 8}});
    const cFixedList repeated({{0, 0}, {0, 0}, {10, 0}, {5, 8}});
    struct {
        const char* name;
        const cFixedList& list;
        int32_t index;
        double d;
        cPoint2D expected;
    } cases[] = {
        {"zero distance", square, 0, 0, {0, 0}},
        {"convex first corner (wraps to the last)", square, 0, 2, {-2 * r, -2 * r}},
        {"convex last corner (wraps to the first)", square, 3, 2, {-2 * r, 10 + 2 * r}},
        {"negative distance moves inward", square, 2, -1, {10 - r, 10 - r}},
        // Into the notch: u = (-5, 3) / |.|, w = (-5, -7) / |.|, n = unit(u + w) = (-0.97904805, -0.20362948).
        {"reflex corner moves outward too", arrow, 2, 1, {5.97904805, 3.20362948}},
        {"straight run: the bisector is zero", straight, 1, 3, {5, 0}},
        // u is zero, so n = w = (-1, 0) and the cross product 0 takes the subtracting side.
        {"coincident neighbour: one unit vector is zero", repeated, 1, 1, {1, 0}},
    };
    for (const auto& c : cases) {
        const cPoint2D got = c.list.OffsetPointBy(c.index, c.d);
        EXPECT_NEAR(got.x, c.expected.x, 1e-7) << c.name;
        EXPECT_NEAR(got.y, c.expected.y, 1e-7) << c.name;
    }
    EXPECT_NEAR(square.OffsetPoint(1).x, 10 + 2 * r, 1e-6);
}

} // namespace
