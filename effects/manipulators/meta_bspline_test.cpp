// The spline shape editors through the filter context: the corner curve's geometry, adding points and closing the
// shape, inserting on the nearest segment (the closing one too) and dragging the new point, deleting within reach,
// the handles' point, offset and sharpness drags, and the displaced area.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effects/manipulators/internal/meta_test_support.h"
#include "effects/manipulators/meta_bspline.h"
#include "effects/manipulators/meta_context.h"
#include "effects/params/internal/parameter_kind_test_support.h"
#include "effects/params/parameter_point.h"
#include "foundation/bspline.h"
#include "shell/input_queue.h"

namespace {

using namespace nFilterStack;

// An editable list of points with their sharpness and offset.
class cEditableSpline : public cBSpline {
public:
    int32_t PointCount() const override { return int32_t(points.size()); }
    cPoint2D GetPoint(int32_t i) const override { return points[size_t(i)]; }
    double PointSharpness(int32_t i) const override { return sharpness[size_t(i)]; }
    double PointOffset(int32_t i) const override { return offsets[size_t(i)]; }
    bool IsDegenerate() const override { return points.size() < 3; }
    void AddPoint(const cPoint2D& p) override { InsertPoint(PointCount(), p); }
    void InsertPoint(int32_t i, const cPoint2D& p) override {
        points.insert(points.begin() + i, p);
        sharpness.insert(sharpness.begin() + i, 0);
        offsets.insert(offsets.begin() + i, 0);
    }
    void RemovePoint(int32_t i) override {
        points.erase(points.begin() + i);
        sharpness.erase(sharpness.begin() + i);
        offsets.erase(offsets.begin() + i);
    }
    void SetPoint(int32_t i, const cPoint2D& p) override { points[size_t(i)] = p; }
    void SetSharpness(int32_t i, double v) override { sharpness[size_t(i)] = v; }
    void SetOffset(int32_t i, double v) override { offsets[size_t(i)] = v; }

    std::vector<cPoint2D> points;
    std::vector<double> sharpness;
    std::vector<double> offsets;
};

class MetaBSplineTest : public ::testing::Test {
protected:
    void Square() {
        for (const cPoint2D& p : {cPoint2D{0, 0}, cPoint2D{100, 0}, cPoint2D{100, 100}, cPoint2D{0, 100}})
            mList.AddPoint(p);
    }
    void Drag(const cPoint2D& from, const std::vector<cPoint2D>& to, uint32_t modifiers = 0) {
        nMetaTest::DragThrough(mContext, mIdentity, from, to, kMetaFirstButton, modifiers);
    }

    nParameterTest::cTestFilter mFilter;
    cHudContext mIdentity;
    cMetaHudContext mContext{&mFilter};
    cEditableSpline mList;
};

TEST_F(MetaBSplineTest, TheCornerCurvePassesThroughThePointAtFullSharpnessAndCutsTheCornerBelowZero) {
    struct cRow {
        double sharpness;
        cPoint2D middle;
    };
    // The corner at (0, 0) between (-100, 0) and (0, -100): the edge midpoints are (-50, 0) and (0, -50).
    for (const cRow& row : {cRow{100, {0, 0}}, cRow{0, {-12.5, -12.5}}, cRow{-100, {-25, -25}}}) {
        SCOPED_TRACE(row.sharpness);
        cPoint2D halves[2][3];
        SplineCorner({-100, 0}, {0, 0}, {0, -100}, row.sharpness, halves);
        EXPECT_EQ(halves[0][0].x, -50);
        EXPECT_EQ(halves[1][2].y, -50);
        EXPECT_NEAR(halves[0][2].x, row.middle.x, 1e-12);
        EXPECT_NEAR(halves[0][2].y, row.middle.y, 1e-12);
        EXPECT_EQ(halves[1][0].x, halves[0][2].x);
    }
}

TEST_F(MetaBSplineTest, AddModeAppendsPointsAndAClickOnTheFirstClosesTheShape) {
    auto* curve = new cMetaBSpline(&mList, tMetaCallable());
    mContext.AddMetaObject(curve);
    curve->SetEditable(true);
    curve->SetMode(kSplineAdd);
    mList.SetOpen(true);
    for (const cPoint2D& p : {cPoint2D{10, 10}, cPoint2D{200, 10}, cPoint2D{200, 200}})
        Drag(p, {});
    ASSERT_EQ(mList.PointCount(), 3);
    EXPECT_EQ(mList.GetPoint(2).x, 200);
    // 4 pixels from the first point closes; the list is no longer open and no point is added.
    Drag({13, 12}, {});
    EXPECT_EQ(mList.PointCount(), 3);
    EXPECT_FALSE(mList.IsOpen());
    // 6 pixels away adds a point instead.
    mList.SetOpen(true);
    Drag({16, 10}, {});
    EXPECT_EQ(mList.PointCount(), 4);
    EXPECT_TRUE(mList.IsOpen());
    // A curve that is not editable takes nothing.
    curve->SetEditable(false);
    Drag({300, 300}, {});
    EXPECT_EQ(mList.PointCount(), 4);
}

TEST_F(MetaBSplineTest, InsertTakesTheNearestSegmentTheClosingOneTooAndDragsTheNewPointDeleteOnlyWithinReach) {
    Square();
    auto* curve = new cMetaBSpline(&mList, tMetaCallable());
    mContext.AddMetaObject(curve);
    curve->SetEditable(true);
    curve->SetMode(kSplineInsert);
    // Near the closing segment from (0, 100) back to (0, 0); the new point is dragged 10 to the left at once.
    Drag({3, 40}, {{-2, 40}, {-7, 40}});
    ASSERT_EQ(mList.PointCount(), 5);
    EXPECT_EQ(curve->Segment(), 3);
    EXPECT_NEAR(mList.GetPoint(4).x, -10, 1e-9);
    EXPECT_NEAR(mList.GetPoint(4).y, 40, 1e-9);

    curve->SetMode(kSplineDelete);
    Drag({109, 0}, {});
    EXPECT_EQ(mList.PointCount(), 5);
    Drag({106, 2}, {});
    ASSERT_EQ(mList.PointCount(), 4);
    EXPECT_EQ(mList.GetPoint(1).y, 100);
}

TEST_F(MetaBSplineTest, HandlesMoveThePointItsOffsetAlongTheBisectorAndItsSharpnessByHorizontalMotionOnly) {
    Square();
    auto* handle = new cMetaBSplineHandle(2, kSplineHandleMove, &mList, tMetaCallable());
    mContext.AddMetaObject(handle);
    handle->SetCurrent(true);
    Drag({100, 100}, {{110, 105}});
    EXPECT_EQ(mList.GetPoint(2).x, 110);
    EXPECT_EQ(mList.GetPoint(2).y, 105);
    mList.SetPoint(2, {100, 100});

    handle->SetMode(kSplineHandleSharpness);
    Drag({100, 100}, {{120, 160}});
    EXPECT_EQ(mList.PointSharpness(2), 20);

    // The offset grows along the bisector (outwards for this square) and flips sign across the point.
    handle->SetMode(kSplineHandleOffset);
    const cPoint2D out = mList.OffsetPointBy(2, 1);
    const cPoint2D along = (out - cPoint2D(100, 100)) * 10;
    Drag({100, 100}, {cPoint2D(100, 100) + along});
    EXPECT_NEAR(mList.PointOffset(2), 10, 1e-6);
    Drag(mList.OffsetPoint(2), {mList.OffsetPoint(2) - along * 2});
    EXPECT_NEAR(mList.PointOffset(2), -10, 1e-6);

    // The drags picked the handle. A Control press toggles the selection and moves nothing; a band toggles the
    // handles inside it.
    ASSERT_TRUE(handle->IsSelected());
    const double before = mList.PointOffset(2);
    Drag(mList.OffsetPoint(2), {{300, 300}}, kMetaControl);
    EXPECT_FALSE(handle->IsSelected());
    EXPECT_EQ(mList.PointOffset(2), before);
    EXPECT_TRUE(handle->RubberBandEnd({90, 90}, {110, 110}));
    EXPECT_TRUE(handle->IsSelected());
    EXPECT_FALSE(handle->RubberBandEnd({0, 0}, {10, 10}));
}

TEST_F(MetaBSplineTest, TheAreaSitsAtTheDisplacedCentreAndItsDragMovesTheOffset) {
    auto* offset =
        new cParameterPoint2(&mFilter, cWString(u"Source"), cPathPoint2D{30, -20, 0}, true, 0, 0, cWString());
    mFilter.AddParameter(offset);
    auto* area = new cMetaBSplineArea(offset, &mList);
    mContext.AddMetaObject(area);
    cPoint2D anchor;
    area->HitTest(cPenEvent(0, 0), anchor);
    EXPECT_EQ(anchor.x, 1e7);
    Square();
    area->HitTest(cPenEvent(0, 0), anchor);
    EXPECT_EQ(anchor.x, 80);
    EXPECT_EQ(anchor.y, 30);
    Drag({80, 30}, {{85, 40}});
    EXPECT_EQ(offset->Value().x, 35);
    EXPECT_EQ(offset->Value().y, -10);
}

} // namespace
