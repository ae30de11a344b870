// The handle family through the filter context's pointer handling, over an overlay that zooms and turns like a
// view: what each member's drag writes into its parameters, and which member the context grabs.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effects/filters/directional_blur_filter.h"
#include "effects/manipulators/meta_context.h"
#include "effects/manipulators/meta_handles.h"
#include "effects/params/internal/parameter_kind_test_support.h"
#include "effects/params/parameter_angle.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_point.h"
#include "shell/input_queue.h"

namespace {

using namespace nFilterStack;

// A view's mapping: canvas points scaled by the zoom and turned by the angle (degrees) about the origin, then
// moved to (200, 100); directions turned only. Drawing is recorded as the lines' ends in view pixels.
class cTurnedOverlay : public cHudContext {
public:
    cTurnedOverlay(double zoom, double degrees) : mZoom(zoom), mAngle(degrees * M_PI / 180) {}
    cPoint2D CanvasToScreen(const cPoint2D& p) override { return Turn(p, mAngle) * mZoom + cPoint2D(200, 100); }
    cPoint2D ScreenToCanvas(const cPoint2D& p) override { return Turn(p - cPoint2D(200, 100), -mAngle) * (1 / mZoom); }
    cPoint2D CanvasToScreenVector(const cPoint2D& d) override { return Turn(d, mAngle); }
    cPoint2D ScreenToCanvasVector(const cPoint2D& d) override { return Turn(d, -mAngle); }
    cPoint2D ScreenDelta(const cPoint2D& from, const cPoint2D& to) override {
        return CanvasToScreen(to) - CanvasToScreen(from);
    }
    void DrawLine(const cPoint2D& from, const cPoint2D& to, const cHudStyle&) override {
        lines.push_back({from, to});
    }

    std::vector<std::pair<cPoint2D, cPoint2D>> lines;

private:
    static cPoint2D Turn(const cPoint2D& p, double a) {
        return {p.x * std::cos(a) + p.y * std::sin(a), -p.x * std::sin(a) + p.y * std::cos(a)};
    }
    double mZoom;
    double mAngle;
};

cPenEvent Pointer(uint32_t buttons, const cPoint2D& at, uint32_t modifiers = 0) {
    cPenEvent event(at.x, at.y);
    event.buttons = buttons;
    event.modifiers = modifiers;
    return event;
}

class MetaHandlesTest : public ::testing::Test {
protected:
    // A press at `from`, moves to each point with the button held, the release at the last.
    void DragThrough(cHudContext& overlay, const cPoint2D& from, const std::vector<cPoint2D>& to,
                     uint32_t modifiers = 0) {
        cPenEvent hover = Pointer(0, from, modifiers);
        mContext.OnMouseEvent(hover, overlay);
        cPenEvent press = Pointer(1, from, modifiers);
        mContext.OnMouseEvent(press, overlay);
        for (const cPoint2D& p : to) {
            cPenEvent move = Pointer(1, p, modifiers);
            mContext.OnMouseEvent(move, overlay);
        }
        cPenEvent release = Pointer(0, to.empty() ? from : to.back(), modifiers);
        mContext.OnMouseEvent(release, overlay);
    }
    cParameterPoint2* Point(const char16_t* name, double x, double y) {
        auto* p = new cParameterPoint2(&mFilter, cWString(name), cPathPoint2D{x, y, 0}, true, 0, 0, cWString());
        mFilter.AddParameter(p);
        return p;
    }
    cParameterDouble* Number(const char16_t* name, double value) {
        auto* p = new cParameterDouble(&mFilter, cWString(name), value, true, 0, 0, cWString(), cWString(), 1.0);
        mFilter.AddParameter(p);
        return p;
    }

    nParameterTest::cTestFilter mFilter;
    cMetaHudContext mContext{&mFilter};
};

TEST_F(MetaHandlesTest, APointHandleFollowsThePointerAtEveryZoomAndTurnOfTheView) {
    struct cRow {
        double zoom;
        double degrees;
    };
    auto* point = Point(u"Centre", 50, 40);
    AddMetaHandle(&mContext, point, 0, cWString(), 0);
    for (const cRow& row : {cRow{2, 0}, cRow{0.37, 0}, cRow{1, 30}, cRow{0.37, 30}, cRow{2, -30}}) {
        SCOPED_TRACE(testing::Message() << "zoom " << row.zoom << " turned " << row.degrees);
        cTurnedOverlay overlay(row.zoom, row.degrees);
        point->SetValue(cPathPoint2D{50, 40, 0});
        // Grabbed 3 view pixels off the handle: the point moves with the pointer and does not jump to it.
        const cPoint2D grabbed = overlay.ScreenToCanvas(overlay.CanvasToScreen({50, 40}) + cPoint2D(3, 0));
        const cPoint2D released = overlay.ScreenToCanvas(overlay.CanvasToScreen(grabbed) + cPoint2D(40, 20));
        DragThrough(overlay, grabbed, {(grabbed + released) * 0.5, released});
        const cPoint2D moved{point->Value().x, point->Value().y};
        const cPoint2D onScreen = overlay.CanvasToScreen(moved) + cPoint2D(3, 0);
        const cPoint2D pointer = overlay.CanvasToScreen(released);
        EXPECT_NEAR(onScreen.x, pointer.x, 1e-9);
        EXPECT_NEAR(onScreen.y, pointer.y, 1e-9);
        if (row.degrees == 0) {
            EXPECT_NEAR(moved.x - 50, 40 / row.zoom, 1e-9);
            EXPECT_NEAR(moved.y - 40, 20 / row.zoom, 1e-9);
        }
    }
}

TEST_F(MetaHandlesTest, TheContextGrabsTheNearestAnchorWithinEightViewPixelsAndTheFirstOnATie) {
    cTurnedOverlay overlay(1, 0);
    auto* first = Point(u"First", 10, 10);
    auto* second = Point(u"Second", 10, 10);
    auto* far = Point(u"Far", 40, 10);
    AddMetaHandle(&mContext, first, 0, cWString(), 0);
    AddMetaHandle(&mContext, second, 0, cWString(), 0);
    AddMetaHandle(&mContext, far, 0, cWString(), 0);
    DragThrough(overlay, {12, 10}, {{22, 10}});
    EXPECT_EQ(first->Value().x, 20);
    EXPECT_EQ(second->Value().x, 10);
    // 8 pixels from the far handle grabs it, 8.01 does not.
    DragThrough(overlay, {48, 10}, {{50, 10}});
    EXPECT_EQ(far->Value().x, 42);
    DragThrough(overlay, {50.01, 10}, {{60, 10}});
    EXPECT_EQ(far->Value().x, 42);
    // Hovering finds the same object.
    cPoint2D anchor;
    cPenEvent near = Pointer(0, {41, 11});
    ASSERT_NE(mContext.HitTest(near, anchor), nullptr);
    EXPECT_EQ(anchor.x, 42);
}

TEST_F(MetaHandlesTest, AThreeDimensionalPointKeepsItsDepthWhenDragged) {
    cTurnedOverlay overlay(1, 0);
    auto* point = new cParameterPoint3(&mFilter, cWString(u"P3"), cPathPoint3D{5, 5, 7, 0}, true, 0, 0, cWString());
    mFilter.AddParameter(point);
    AddMetaHandle(&mContext, point, 1, cWString(u"label"), 1);
    DragThrough(overlay, {5, 5}, {{9, 2}});
    EXPECT_EQ(point->Value(), (cPathPoint3D{9, 2, 7, 0}));
}

TEST_F(MetaHandlesTest, AnAngleArrowTurnsByTheDraggedAngleAndKeepsItsTurns) {
    struct cRow {
        const char* name;
        double start;
        double pointerDegrees;
        double distance; // view pixels from the base
        double zoom;
        double viewDegrees;
        double expected;
        double armLength;
    };
    for (const cRow& row : {
             cRow{"a quarter turn up", 0, 90, 50, 1, 0, 90, 50},
             cRow{"725 up keeps its two turns", 725, 90, 50, 1, 0, 810, 50},
             cRow{"close to the base", 10, 45, 5, 1, 0, 45, 20},
             cRow{"zoomed and turned view", 0, 30, 80, 0.37, 30, 30, 80},
         }) {
        SCOPED_TRACE(row.name);
        cMetaHudContext context(&mFilter);
        cTurnedOverlay overlay(row.zoom, row.viewDegrees);
        auto* base = Point(u"Base", 20, 20);
        auto* angle = new cParameterAngle(&mFilter, cWString(u"Angle"), row.start, true, 0, 0, cWString());
        mFilter.AddParameter(angle);
        auto* arrow = new cMetaAngle(base, angle, 0);
        context.AddMetaObject(arrow);
        context.SetOverlay(&overlay);
        // The tip lies 50 view pixels from the base in the angle's direction on the canvas.
        const double a = row.start * M_PI / 180;
        const cPoint2D tip = overlay.ScreenToCanvas(overlay.CanvasToScreen({20, 20}) +
                                                    overlay.CanvasToScreenVector({std::cos(a) * 50, -std::sin(a) * 50}));
        const double p = row.pointerDegrees * M_PI / 180;
        const cPoint2D to = overlay.ScreenToCanvas(
            overlay.CanvasToScreen({20, 20}) +
            overlay.CanvasToScreenVector({std::cos(p) * row.distance, -std::sin(p) * row.distance}));
        for (const auto& [buttons, at] : {std::pair{0u, tip}, {1u, tip}, {1u, to}, {0u, to}}) {
            cPenEvent event = Pointer(buttons, at);
            context.OnMouseEvent(event, overlay);
        }
        EXPECT_NEAR(angle->Value(), row.expected, 1e-6);
        EXPECT_NEAR(arrow->ArmLength(), row.armLength, 1e-6);
        EXPECT_TRUE(arrow->UsesParameter(angle));
        EXPECT_FALSE(arrow->UsesParameter(nullptr));
    }
}

TEST_F(MetaHandlesTest, TheDirectionalBlursArrowSetsItsAngleAndLengthOnTheCanvas) {
    cFSFDirectionalBlur blur(nullptr);
    blur.HudPoint()->SetValue(cPathPoint2D{100, 100, 0});
    blur.Length()->SetValue(30);
    blur.Angle()->SetValue(0);
    cMetaHudContext* context = blur.CreateHudContext();
    ASSERT_NE(context, nullptr);
    ASSERT_EQ(context->ObjectCount(), 2);
    cTurnedOverlay overlay(2, 0);
    // The tip lies 30 canvas units right of the point; it is taken up to 40 units above the point.
    for (const auto& [buttons, at] : {std::pair{0u, cPoint2D{130, 100}}, {1u, cPoint2D{130, 100}},
                                      {1u, cPoint2D{100, 60}}, {0u, cPoint2D{100, 60}}}) {
        cPenEvent event = Pointer(buttons, at);
        context->OnMouseEvent(event, overlay);
    }
    EXPECT_NEAR(blur.Angle()->Value(), 90, 1e-6);
    EXPECT_NEAR(blur.Length()->Value(), 40, 1e-6);
    EXPECT_EQ(blur.HudPoint()->Value().x, 100);
    // The anchor handle moves the point, not the angle.
    for (const auto& [buttons, at] : {std::pair{0u, cPoint2D{100, 100}}, {1u, cPoint2D{100, 100}},
                                      {1u, cPoint2D{120, 110}}, {0u, cPoint2D{120, 110}}}) {
        cPenEvent event = Pointer(buttons, at);
        context->OnMouseEvent(event, overlay);
    }
    EXPECT_EQ(blur.HudPoint()->Value(), (cPathPoint2D{120, 110, 0}));
    EXPECT_NEAR(blur.Angle()->Value(), 90, 1e-6);
    delete context;
}

TEST_F(MetaHandlesTest, RadiusHeightLineAndCentreHandlesWriteWhatTheirDragsMean) {
    cTurnedOverlay overlay(1, 0);
    // A radius of factor 2 dragged to 30 units right of the centre: 15.
    auto* centre = Point(u"Centre", 0, 0);
    auto* radius = Number(u"Radius", 5);
    mContext.AddMetaObject(new cMetaRadius(centre, radius, 2.0));
    DragThrough(overlay, {10, 0}, {{30, 0}});
    EXPECT_DOUBLE_EQ(radius->Value(), 15);
    mContext.RemoveAllMetaObjects();

    // A height dragged up by 12 grows by 12.
    auto* base = Point(u"Base", 0, 100);
    auto* height = Number(u"Height", 20);
    mContext.AddMetaObject(new cMetaSizeHeight(base, height));
    DragThrough(overlay, {0, 80}, {{0, 68}});
    EXPECT_DOUBLE_EQ(height->Value(), 32);
    mContext.RemoveAllMetaObjects();

    // A line's midpoint moves both ends.
    auto* a = Point(u"A", 0, 0);
    auto* b = Point(u"B", 10, 0);
    AddMetaLine(&mContext, a, b);
    DragThrough(overlay, {5, 0}, {{7, 3}});
    EXPECT_EQ(a->Value(), (cPathPoint2D{2, 3, 0}));
    EXPECT_EQ(b->Value(), (cPathPoint2D{12, 3, 0}));
    mContext.RemoveAllMetaObjects();

    // A quad-mode centre handle sits where the diagonals cross and moves all four corners.
    std::vector<cParameter*> corners{Point(u"C0", 0, 0), Point(u"C1", 10, 0), Point(u"C2", 10, 10),
                                     Point(u"C3", 0, 10)};
    auto* middle = new cMetaCenterHandle(corners, true);
    mContext.AddMetaObject(middle);
    EXPECT_EQ(middle->Centre(), (cPoint2D{5, 5}));
    DragThrough(overlay, {5, 5}, {{7, 8}});
    EXPECT_EQ(static_cast<cParameterPoint2*>(corners[2])->Value(), (cPathPoint2D{12, 13, 0}));
    EXPECT_EQ(middle->Centre(), (cPoint2D{7, 8}));
}

TEST_F(MetaHandlesTest, LinesOfEachKindReachTheBordersOfTheFarSquare) {
    struct cRow {
        int32_t kind;
        cPoint2D from;
        cPoint2D to;
    };
    cTurnedOverlay overlay(1, 0);
    auto* a = Point(u"A", 0, 0);
    auto* b = Point(u"B", 10, 0);
    for (const cRow& row : {cRow{0, {0, 0}, {10, 0}}, cRow{1, {-10000, 0}, {10000, 0}},
                            cRow{2, {-10000, 0}, {10, 0}}, cRow{3, {0, 0}, {10000, 0}}}) {
        SCOPED_TRACE(row.kind);
        cMetaHudContext context(&mFilter);
        context.AddMetaObject(new cMetaLine(a, b, row.kind));
        overlay.lines.clear();
        context.Draw(overlay);
        ASSERT_EQ(overlay.lines.size(), 1u);
        EXPECT_EQ(overlay.lines[0].first, row.from);
        EXPECT_EQ(overlay.lines[0].second, row.to);
    }
}

TEST_F(MetaHandlesTest, AVanishingPointDraggedKeepsBothConvergingEdgesThroughIt) {
    cTurnedOverlay overlay(1, 0);
    // Top and bottom edges are parallel: only the second vanishing point, where the sides meet, at (5, 25).
    std::vector<cParameter*> corners{Point(u"V0", 0, 0), Point(u"V1", 10, 0), Point(u"V2", 8, 10),
                                     Point(u"V3", 2, 10)};
    auto* vanishing = new cMetaVanishingHandle(corners);
    mContext.AddMetaObject(vanishing);
    mContext.Draw(overlay);
    ASSERT_EQ(vanishing->Present(), 2);
    EXPECT_NEAR(vanishing->VanishingPoint(1).x, 5, 1e-9);
    EXPECT_NEAR(vanishing->VanishingPoint(1).y, 25, 1e-9);
    DragThrough(overlay, {5, 25}, {{5, 28}, {5, 30}});
    // The corners nearer the point (c2 and c3) moved along their sides; both sides now meet at (5, 30).
    EXPECT_EQ(static_cast<cParameterPoint2*>(corners[1])->Value(), (cPathPoint2D{10, 0, 0}));
    EXPECT_NEAR(static_cast<cParameterPoint2*>(corners[2])->Value().y, 12, 1e-9);
    vanishing->Refresh();
    EXPECT_NEAR(vanishing->VanishingPoint(1).x, 5, 1e-6);
    EXPECT_NEAR(vanishing->VanishingPoint(1).y, 30, 1e-6);
    // A parallelogram has none and draws nothing to grab.
    std::vector<cParameter*> square{Point(u"S0", 0, 0), Point(u"S1", 10, 0), Point(u"S2", 10, 10),
                                    Point(u"S3", 0, 10)};
    cMetaVanishingHandle none(square);
    none.Refresh();
    EXPECT_EQ(none.Present(), 0);
}

TEST_F(MetaHandlesTest, AHandleOnALineSlidesAlongItAndItsSideHandlesSetTheWidth) {
    cTurnedOverlay overlay(1, 0);
    auto* a = Point(u"LA", 0, 0);
    auto* b = Point(u"LB", 100, 0);
    auto* position = Number(u"Position", 0.5);
    auto* width = Number(u"Width", 10);
    mContext.AddMetaObject(
        new cMetaOffsetHandleOnLine(position, a, b, width, nullptr, cWString(u"w"), 8, tMetaCallable(), 1.0));
    DragThrough(overlay, {50, 0}, {{70, 3}});
    EXPECT_NEAR(position->Value(), 0.7, 1e-9);
    // The right side handle (now at 80) taken to 90: the width becomes 20.
    DragThrough(overlay, {80, 0}, {{90, 0}});
    EXPECT_NEAR(width->Value(), 20, 1e-9);
    EXPECT_NEAR(position->Value(), 0.7, 1e-9);
}

TEST_F(MetaHandlesTest, AGridTangentDragTurnsItsOppositeUnlessShiftIsHeldAndControlTogglesWithoutADrag) {
    cTurnedOverlay overlay(1, 0);
    cPointGrid3D start;
    start.center = {100, 100, 0};
    start.top = {0, -20, 0};    // tangent 1
    start.bottom = {0, 10, 0};  // tangent 2
    start.left = {-15, 0, 5};   // tangent 3
    start.right = {30, 0, 0};   // tangent 4
    auto* grid = new cParameterPointGrid3(&mFilter, cWString(u"Grid"), start, true, 0, cWString());
    mFilter.AddParameter(grid);
    auto* handle = new cMetaGridHandle(grid, 0, cWString(), 0, true, tMetaCallable());
    mContext.AddMetaObject(handle);
    // Not selected: only the point is offered; a Control press selects it and drags nothing.
    DragThrough(overlay, {100, 100}, {{110, 100}}, kMetaControl);
    EXPECT_TRUE(handle->IsSelected());
    EXPECT_EQ(grid->Value().center.x, 100);
    struct cRow {
        const char* name;
        cPoint2D grab;
        uint32_t modifiers;
        cVector3 top, bottom, left, right;
    };
    // Tangent 1's end (100, 80) moved 20 right: tangent 2 turns to point the other way, 10 long.
    const double s = 10 / std::sqrt(20.0 * 20 + 20 * 20);
    for (const cRow& row : {cRow{"tangent 1", {100, 80}, 0, {20, -20, 0}, {-20 * s, 20 * s, 0}, {-15, 0, 5}, {30, 0, 0}},
                            cRow{"tangent 4 with shift", {130, 100}, kMetaShift, {20, -20, 0},
                                 {-20 * s, 20 * s, 0}, {-15, 0, 5}, {50, 0, 0}}}) {
        SCOPED_TRACE(row.name);
        DragThrough(overlay, row.grab, {{row.grab.x + 20, row.grab.y}}, row.modifiers);
        const cPointGrid3D g = grid->Value();
        EXPECT_EQ(g.center.x, 100);
        EXPECT_NEAR(g.top.x, row.top.x, 1e-9);
        EXPECT_NEAR(g.top.y, row.top.y, 1e-9);
        EXPECT_NEAR(g.bottom.x, row.bottom.x, 1e-9);
        EXPECT_NEAR(g.bottom.y, row.bottom.y, 1e-9);
        EXPECT_NEAR(g.left.x, row.left.x, 1e-9);
        EXPECT_EQ(g.left.z, 5);
        EXPECT_NEAR(g.right.x, row.right.x, 1e-9);
    }
    // The point itself moves, its tangents stay; a band round it toggles the selection off.
    handle->MoveBy({5, -5});
    EXPECT_EQ(grid->Value().center.x, 105);
    EXPECT_EQ(grid->Value().center.y, 95);
    EXPECT_NEAR(grid->Value().right.x, 50, 1e-9);
    EXPECT_TRUE(handle->RubberBandEnd({90, 90}, {110, 110}));
    EXPECT_FALSE(handle->IsSelected());
    EXPECT_FALSE(handle->RubberBandEnd({0, 0}, {10, 10}));
}

} // namespace
