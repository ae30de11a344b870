// The position shape on a real document: the gestures of a press (move, scale from a corner, turn from the edge
// handle, the pivot and the turn about it), moves in whole pixels, and Apply bringing the last placement back when the
// tool is at the identity.
#include "tools/shapes/position_shape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "document/document.h"
#include "document/neighbours.h"
#include "document/internal/project_test_support.h"
#include "gui/menu.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool_registry.h"
#include "tools/position/position_tool.h"
#include "tools/shapes/internal/shape_test_support.h"
#include "tools/shapes/shape.h"
#include "tools/shapes/shape_neighbours.h"

namespace {

using nShapeTest::Event;
using nShapeTest::kCtrl;
using nShapeTest::kLeft;
using nShapeTest::kShift;

class cPositionKinds : public nToolKindHooks::cKindHooks {
public:
    bool HasCurrentShape() override { return true; }
};

// A current document of 320 x 256 with an empty image: the placement's rectangle is the whole clip, its centre
// (160, 128).
class PositionShape : public cProjectTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cProjectTest::SetUp());
        RegisterPositionTool();
        nToolKindHooks::InstallHooks(&mKinds);
        nShapeNeighbours::InstallHooks(&mClip);
        cStoryboard* document = NewDocument(320, 256);
        document->Activate();
        BindPaintContext(&GetMainPaintContext());
        mShape = SelectPositionShape();
        mShape->paintContext = &GetMainPaintContext();
        mShape->Activate(mShape);
        GetMainPaintContext().tool = GetCurrentTool();
        mTool = ContextPositionTool(&GetMainPaintContext());
        ASSERT_NE(mTool, nullptr);
        mTool->ResetDefaults(mTool);
        MeasurePositionSource(mTool, &GetMainPaintContext());
    }
    void TearDown() override {
        nShapeNeighbours::InstallHooks(nullptr);
        FreeToolKindTools();
        DestroyToolKinds();
        nToolKindHooks::InstallHooks(nullptr);
        RegisterToolFactory(kToolKindPosition, nullptr);
        GetMainPaintContext() = cPaintContext{};
        SetCurrentStoryboard(nullptr);
        SetActiveDocument(nullptr);
        cProjectTest::TearDown();
    }
    void Send(cPenEvent event) { mShape->PenEvent(mShape, event); }
    void Drag(double ax, double ay, double bx, double by, uint32_t modifiers = 0) {
        Send(Event(ax, ay, kLeft, modifiers));
        Send(Event(bx, by, kLeft, modifiers));
        Send(Event(bx, by, 0, modifiers));
    }

    cPositionKinds mKinds;
    nShapeTest::cClipRecorder mClip;
    cShape* mShape = nullptr;
    cPositionTool* mTool = nullptr;
};

TEST(PositionDirection, DirectionsGrowCounterClockwiseOnTheCanvas) {
    struct cCase {
        double x, y, degrees;
    };
    // Only differences of directions are used; right is 180 and a quarter turn counter-clockwise (up) adds 90.
    const cCase cases[] = {{1, 0, 180}, {0, -1, 270}, {-1, 0, 360}, {0, 1, 90}, {1, -1, 225}, {-1, 1, 45}};
    for (const cCase& c : cases) {
        EXPECT_NEAR(DirectionDegrees(10, 20, 10 + c.x, 20 + c.y), c.degrees, 1e-9) << c.x << ", " << c.y;
    }
}

TEST_F(PositionShape, EachPressChoosesItsGestureAndTheDragChangesThePlacement) {
    struct cCase {
        const char* name;
        double ax, ay, bx, by;
        uint32_t modifiers;
        double offsetX, offsetY, scale, angle, pivotX, pivotY;
    };
    const cCase cases[] = {
        {"move inside", 50, 50, 80.6, 70.2, 0, 30, 20, 100, 0, 30, 20},
        {"less than a pixel moves nothing", 50, 50, 50.6, 50.9, 0, 0, 0, 100, 0, 0, 0},
        {"outside does nothing", 400, 300, 450, 350, 0, 0, 0, 100, 0, 0, 0},
        {"corner to twice its distance", 320, 256, 480, 384, 0, 0, 0, 200, 0, 0, 0},
        {"edge handle a quarter turn", 320, 128, 160, -32, 0, 0, 0, 100, 90, 0, 0},
        {"Shift and Ctrl turn about the centre", 60, 128, 160, 228, kShift | kCtrl, 0, 0, 100, 90, 0, 0},
        {"pivot handle", 160, 128, 200, 100, 0, 0, 0, 100, 0, 0, 0},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        mTool->ResetDefaults(mTool);
        Drag(c.ax, c.ay, c.bx, c.by, c.modifiers);
        EXPECT_NEAR(mTool->OffsetX, c.offsetX, 1e-9);
        EXPECT_NEAR(mTool->OffsetY, c.offsetY, 1e-9);
        EXPECT_NEAR(mTool->Scale, c.scale, 1e-9);
        // A turn is the difference of two directions, so it may come as a whole turn less.
        EXPECT_NEAR(std::fmod(mTool->Rotation + 720, 360), c.angle, 1e-9);
    }
}

TEST_F(PositionShape, ThePivotMovesAloneAndTheCentreHandleTurnsAboutIt) {
    // The pivot lies on the centre at first; a press there takes the pivot (it is tested before the centre).
    Drag(160, 128, 200.4, 98.7);
    EXPECT_EQ(mTool->PivotX, 40);
    EXPECT_EQ(mTool->PivotY, -30);
    EXPECT_EQ(mTool->OffsetX, 0);
    // Now a press on the centre turns the placement about the pivot at (200, 98): the centre travels round it.
    Drag(160, 128, 230, 58, 0);
    EXPECT_NE(mTool->PivotAngle, 0);
    EXPECT_EQ(mTool->PivotX, 40);
    const double before = std::hypot(0 - 40, 0 - -30);
    EXPECT_NEAR(std::hypot(mTool->OffsetX - 40, mTool->OffsetY - -30), before, 1e-6);
}

class cPositionOverlay : public cHudContext {
public:
    void DrawEllipse(const cPoint2D& centre, double radiusX, double radiusY, double, const cHudStyle& style,
                     uint8_t) override {
        ellipses.push_back({centre.x, centre.y, radiusX, radiusY, double(style.mColor)});
    }
    std::vector<std::vector<double>> ellipses;
};

// While a turn is dragged the overlay shows its circle at half strength: about the centre through the first corner
// for a turn from the edge handle, about the pivot through the centre for a turn about the pivot; none for a move.
TEST_F(PositionShape, ATurnShowsItsCircle) {
    cPositionOverlay overlay;
    const auto feedback = [&] {
        overlay.ellipses.clear();
        DrawShapeFeedback(mShape, &overlay);
        return overlay.ellipses;
    };
    // The edge handle of the untouched placement, the middle of the right edge: a turn about (160, 128).
    Send(Event(320, 128, kLeft));
    Send(Event(320, 140, kLeft));
    auto drawn = feedback();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_NEAR(drawn[0][0], 160, 1e-9);
    EXPECT_NEAR(drawn[0][1], 128, 1e-9);
    EXPECT_NEAR(drawn[0][2], std::hypot(160, 128), 1e-6) << "through the first corner";
    EXPECT_EQ(uint32_t(drawn[0][4]), 0x7F7F0000u) << "the turned placement's red at half strength";
    Send(Event(320, 140, 0));
    EXPECT_TRUE(feedback().empty()) << "no circle once released";
    // A move shows none.
    Send(Event(100, 100, kLeft));
    Send(Event(110, 105, kLeft));
    EXPECT_TRUE(feedback().empty());
    Send(Event(110, 105, 0));
}

TEST_F(PositionShape, ApplyAtTheIdentityBringsTheLastPlacementBack) {
    Drag(50, 50, 80, 70);
    EXPECT_EQ(mShape->Apply(mShape), 1);
    // Applied: the tool is back at the identity.
    EXPECT_TRUE(IsPositionIdentity(mTool));
    EXPECT_EQ(mShape->Apply(mShape), 1);
    EXPECT_EQ(mTool->OffsetX, 30);
    EXPECT_EQ(mTool->OffsetY, 20);
}

TEST_F(PositionShape, TheResetMenuResetsOnePartOfThePlacement) {
    cAIMenu menu;
    BuildPositionResetMenu(&menu);
    ASSERT_EQ(menu.mCount, 5);
    struct cCase {
        int32_t id;
        double offsetX, scale, angle, pivotX, pivotAngle;
    };
    // Before each reset: offset 10 (pivot 14 with it), scale 150, angle 30, pivot angle 45.
    const cCase cases[] = {
        {10, 0, 150, 30, 4, 45},  {20, 10, 150, 0, 14, 45},  {30, 10, 100, 30, 14, 45},
        {40, 10, 150, 30, 0, 45}, {99, 10, 150, 30, 14, 45},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.id);
        mTool->ResetDefaults(mTool);
        mTool->PivotX = 4;
        mTool->OffsetX = 10;
        mTool->PivotX += 10;
        mTool->Scale = 150;
        mTool->Rotation = 30;
        mTool->PivotAngle = 45;
        RunPositionShapeReset(&GetMainPaintContext(), c.id);
        EXPECT_NEAR(mTool->OffsetX, c.offsetX, 1e-9);
        EXPECT_NEAR(mTool->Scale, c.scale, 1e-9);
        EXPECT_NEAR(mTool->Rotation, c.angle, 1e-9);
        EXPECT_NEAR(mTool->PivotX, c.pivotX, 1e-9);
        if (c.id != 40) {
            EXPECT_NEAR(mTool->PivotAngle, c.pivotAngle, 1e-9);
        }
    }
    // The pivot angle's reset turns the placement about the pivot back to angle 0.
    mTool->ResetDefaults(mTool);
    mTool->OffsetX = 10;
    mTool->PivotAngle = 45;
    RunPositionShapeReset(&GetMainPaintContext(), 50);
    EXPECT_EQ(mTool->PivotAngle, 0);
    EXPECT_NEAR(mTool->OffsetX, 10 / std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(std::fabs(mTool->OffsetY), 10 / std::sqrt(2.0), 1e-9);
}

} // namespace
