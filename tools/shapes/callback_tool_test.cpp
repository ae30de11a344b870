#include "tools/shapes/callback_tool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "document/neighbours.h"
#include "foundation/geometry.h"
#include "image/mask_block.h"
#include "shell/input_queue.h"
#include "tools/brushes/airbrush.h"
#include "tools/brushes/brush_template.h"
#include "tools/framework/internal/paint_context_test_support.h"
#include "tools/shapes/freehand_line.h"
#include "tools/shapes/shape.h"
#include "tools/shapes/shape_selection.h"

namespace {

constexpr double kHalfRootTwo = 0.7071067811865475;

cPenEvent PointerAt(double x, double y, uint32_t buttons) {
    cPenEvent event(x, y);
    event.buttons = buttons;
    return event;
}

std::vector<std::string> gEnds;

// The freehand line current on the main paint context, with an airbrush of radius 10 as its tool.
class CallbackToolTest : public cPaintContextTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cPaintContextTest::SetUp());
        gEnds.clear();
        mLine = SelectFreehandLineShape();
        SetCurrentShape(mLine);
        mBrush = static_cast<cBrushTool*>(NewAirbrush(nullptr));
        ASSERT_NE(mBrush, nullptr);
        mBrush->brush.Radius = 10.0;
        RebuildDabMask(mBrush, 1.0, 1.0, 1.0);
        Context().tool = mBrush;
    }
    void TearDown() override {
        EndCallbackTool();
        Context().tool = mBrush;
        mBrush->ContextChanged(&Context(), kContextGeneral);
        mBrush->Free(mBrush, 0);
        Context().tool = &mTool;
        cPaintContextTest::TearDown();
    }

    // A pointer event handed to the current shape as the canvas hands it.
    void Send(double x, double y, uint32_t buttons) {
        cPenEvent event = PointerAt(x, y, buttons);
        CallShapePenEvent(GetCurrentShape(), event);
    }

    cShape* mLine = nullptr;
    cBrushTool* mBrush = nullptr;
};

TEST_F(CallbackToolTest, TheSizeDragSetsTheRadiusFromTheCircleAndReturnsToTheShape) {
    ASSERT_NE(mBrush->AdjustInteractive, nullptr);
    ASSERT_EQ(mBrush->AdjustInteractive(&Context(), 0), 1);
    ASSERT_NE(GetCurrentShape(), mLine);
    EXPECT_EQ(GetSavedShape(), mLine);
    EXPECT_NE(GetCallbackToolData(), nullptr);
    // A second start while it runs does nothing.
    cShape* adjust = GetCurrentShape();
    EXPECT_EQ(mBrush->AdjustInteractive(&Context(), 0), 0);
    EXPECT_EQ(GetCurrentShape(), adjust);

    // Hovering and pressing put the pointer on the circle of the current radius.
    double cx = 0.0;
    double cy = 0.0;
    double value = 0.0;
    Send(100.0, 80.0, 0);
    GetInteractiveAdjust(&cx, &cy, &value);
    EXPECT_DOUBLE_EQ(cx, 100.0 - 10.0 * kHalfRootTwo);
    EXPECT_DOUBLE_EQ(cy, 80.0 - 10.0 * kHalfRootTwo);
    Send(120.0, 90.0, 1);
    GetInteractiveAdjust(&cx, &cy, &value);
    EXPECT_DOUBLE_EQ(cx, 120.0 - 10.0 * kHalfRootTwo);
    EXPECT_DOUBLE_EQ(mBrush->brush.Radius, 10.0);

    struct cCase {
        double dx, dy;
        double radius;
    };
    // Dragging sets the distance from the centre, never below the brush's minimum.
    for (const cCase& c :
         {cCase{3.0, 0.0, 3.0}, cCase{30.0, 40.0, 50.0}, cCase{0.0, 0.0, 1.0}, cCase{0.0, -7.5, 7.5}}) {
        SCOPED_TRACE(c.radius);
        Send(cx + c.dx, cy + c.dy, 1);
        EXPECT_DOUBLE_EQ(mBrush->brush.Radius, c.radius);
        EXPECT_DOUBLE_EQ(mBrush->brush.spacing, c.radius * mBrush->brush.StepVal * 0.01);
        ASSERT_NE(mBrush->brush.mask, nullptr);
        EXPECT_NEAR(mBrush->brush.mask->mWidth, 2.0 * c.radius + 3.0, 3.0);
    }
    // The release keeps the last value and brings the freehand line back.
    Send(cx + 100.0, cy, 0);
    EXPECT_DOUBLE_EQ(mBrush->brush.Radius, 7.5);
    EXPECT_EQ(GetCurrentShape(), mLine);
    EXPECT_EQ(GetSavedShape(), nullptr);
    EXPECT_EQ(GetCallbackToolData(), nullptr);
}

// Records the circles drawn on it.
class cCircleOverlay : public cHudContext {
public:
    void DrawEllipse(const cPoint2D& centre, double radiusX, double radiusY, double rotation, const cHudStyle& style,
                     uint8_t screenUnits) override {
        circles.push_back({centre.x, centre.y, radiusX, radiusY, rotation, style.mColor, screenUnits});
    }
    struct cCircle {
        double x, y, rx, ry, rotation;
        uint32_t colour;
        uint8_t screenUnits;
    };
    std::vector<cCircle> circles;
};

// The drag shows the circle of the value about the centre in dark red on the clip's overlay.
TEST_F(CallbackToolTest, TheSizeDragDrawsItsCircle) {
    ASSERT_EQ(mBrush->AdjustInteractive(&Context(), 0), 1);
    Send(60.0, 70.0, 1);
    double cx = 0.0;
    double cy = 0.0;
    double value = 0.0;
    GetInteractiveAdjust(&cx, &cy, &value);
    Send(cx + 12.0, cy + 5.0, 1);
    cCircleOverlay overlay;
    DrawShapeFeedback(GetCurrentShape(), &overlay);
    ASSERT_EQ(overlay.circles.size(), 1u);
    const cCircleOverlay::cCircle& circle = overlay.circles[0];
    EXPECT_DOUBLE_EQ(circle.x, cx);
    EXPECT_DOUBLE_EQ(circle.y, cy);
    EXPECT_DOUBLE_EQ(circle.rx, 13.0);
    EXPECT_DOUBLE_EQ(circle.ry, 13.0);
    EXPECT_EQ(circle.rotation, 0.0);
    EXPECT_EQ(circle.colour, 0xFF800000u);
    EXPECT_EQ(circle.screenUnits, 0);
}

TEST_F(CallbackToolTest, TheSecondButtonEndsTheDragWithoutSettingTheRadius) {
    ASSERT_EQ(mBrush->AdjustInteractive(&Context(), 0), 1);
    double cx = 0.0;
    double cy = 0.0;
    double value = 0.0;
    Send(50.0, 50.0, 1);
    GetInteractiveAdjust(&cx, &cy, &value);
    Send(cx + 20.0, cy, 1);
    ASSERT_DOUBLE_EQ(mBrush->brush.Radius, 20.0);
    Send(cx + 40.0, cy, 2);
    EXPECT_DOUBLE_EQ(mBrush->brush.Radius, 20.0);
    EXPECT_EQ(GetCurrentShape(), mLine);
}

void ActionA(cShape*, cPenEvent&) {}
void ActionB(cShape*, cPenEvent&) {}
void EndA(cShape*) {
    gEnds.push_back("a");
}
void EndB(cShape*) {
    gEnds.push_back("b");
}
void Handler(void*, cPenEvent&) {}

TEST_F(CallbackToolTest, ASecondCallbackToolReplacesTheFirstAndReturnsToTheSameShape) {
    ASSERT_TRUE(StartCallbackTool(ActionA, EndA));
    EXPECT_EQ(GetCallbackToolData(), ActionA);
    ASSERT_TRUE(StartCallbackTool(ActionB, EndB));
    EXPECT_EQ(gEnds, (std::vector<std::string>{"a"}));
    EXPECT_EQ(GetCallbackToolData(), ActionB);
    EndCallbackTool();
    EXPECT_EQ(gEnds, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(GetCurrentShape(), mLine);

    // A tool started with an event handler has no action to name; neither handler nor action ends the running one.
    ASSERT_TRUE(StartCallbackToolFull(nullptr, Handler, nullptr, EndA, nullptr, nullptr, true));
    EXPECT_EQ(GetCallbackToolData(), nullptr);
    EXPECT_NE(GetCurrentShape(), mLine);
    EXPECT_FALSE(StartCallbackToolFull(nullptr, nullptr, nullptr, EndA, nullptr, nullptr, true));
    EXPECT_EQ(GetCurrentShape(), mLine);
    // The abort of a callback tool ends it.
    ASSERT_TRUE(StartCallbackTool(ActionA, EndA));
    GetCurrentShape()->Abort(GetCurrentShape(), nullptr);
    EXPECT_EQ(GetCurrentShape(), mLine);
}

} // namespace
