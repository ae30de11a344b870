// The handles of a spline's control points through the filter context: a press picks one alone, a Control press
// toggles one without moving it, a band toggles those inside it, and the picked handles move together.
#include <gtest/gtest.h>

#include <vector>

#include "effects/manipulators/internal/meta_test_support.h"
#include "effects/manipulators/meta_bspline.h"
#include "effects/manipulators/meta_context.h"
#include "effects/params/internal/parameter_kind_test_support.h"
#include "foundation/bspline.h"

namespace {

using namespace nFilterStack;

class cSquareSpline : public cBSpline {
public:
    int32_t PointCount() const override { return int32_t(points.size()); }
    cPoint2D GetPoint(int32_t i) const override { return points[size_t(i)]; }
    double PointSharpness(int32_t) const override { return 0; }
    double PointOffset(int32_t) const override { return 0; }
    bool IsDegenerate() const override { return false; }
    void SetPoint(int32_t i, const cPoint2D& p) override { points[size_t(i)] = p; }

    std::vector<cPoint2D> points{{0, 0}, {100, 0}, {100, 100}, {0, 100}};
};

TEST(MetaBSplineHandleTest, PressesPickAloneControlAndTheBandToggleAndPickedHandlesMoveTogether) {
    nParameterTest::cTestFilter filter;
    cMetaHudContext context(&filter);
    cHudContext identity;
    cSquareSpline spline;
    std::vector<cMetaBSplineHandle*> handles;
    for (int32_t i = 0; i < 4; ++i) {
        handles.push_back(new cMetaBSplineHandle(i, kSplineHandleMove, &spline, tMetaCallable()));
        handles.back()->SetEnabled(1);
        context.AddMetaObject(handles.back());
    }
    // A press picks the handle alone; a Control press adds another without moving it.
    nMetaTest::DragThrough(context, identity, {100, 0}, {{110, 0}});
    EXPECT_EQ(spline.points[1].x, 110);
    EXPECT_TRUE(handles[1]->IsSelected());
    nMetaTest::DragThrough(context, identity, {100, 100}, {{130, 130}}, kMetaFirstButton, kMetaControl);
    EXPECT_TRUE(handles[2]->IsSelected());
    EXPECT_EQ(spline.points[2].x, 100);
    // Dragging one of the two moves both.
    nMetaTest::DragThrough(context, identity, {110, 0}, {{112, 5}, {115, 10}});
    EXPECT_EQ(spline.points[1].x, 115);
    EXPECT_EQ(spline.points[1].y, 10);
    EXPECT_EQ(spline.points[2].x, 105);
    EXPECT_EQ(spline.points[2].y, 110);
    EXPECT_FALSE(handles[0]->IsSelected());
    // A band with Control held toggles the handles inside it: the left two join, the others stay.
    nMetaTest::DragThrough(context, identity, {-10, -10}, {{10, 120}}, kMetaFirstButton, kMetaControl);
    EXPECT_TRUE(handles[0]->IsSelected());
    EXPECT_TRUE(handles[3]->IsSelected());
    EXPECT_TRUE(handles[1]->IsSelected());
    EXPECT_EQ(context.SelectedCount(), 4);
}

} // namespace
