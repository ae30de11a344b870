/*
 * Runs the custom brush actions on small brushes of coloured rectangles and checks the brush
 * parameters, the edit state and the painted pixels. The edit tests send pointer events as x, y
 * and buttons in the order the edits expect: hover, press, drag, then release or second button.
 * Between events they read GetCustomBrushEditState, and after the end they read Params to see what
 * was kept.
 */
#include "tools/custom_brush/custom_brush_actions.h"

#include <gtest/gtest.h>

#include "image/mask_block.h"
#include "tools/brushes/airbrush.h"
#include "tools/custom_brush/internal/custom_brush_action_test_support.h"
#include "tools/framework/selection_mask.h"
#include "tools/selection/selection_mask_actions.h"

namespace {

// Opaque colours, so a pixel whose alpha is 0 in the checks below is one that no rectangle
// covered.
constexpr cRGBAPixel kActionRed{0, 0, 255, 255};
constexpr cRGBAPixel kActionGreen{0, 255, 0, 255};
constexpr cRGBAPixel kActionBlue{255, 0, 0, 255};

class CustomBrushActionsTest : public cCustomBrushActionTest {
protected:
    // Three frames of 8 x 6, each a rectangle of its own.
    void GiveThreeFrames() {
        // A rectangle gives left, top, right and bottom, with the last column and row included:
        // {2, 1, 4, 2} is 3 x 2 pixels.
        GiveBrush(8, 6, {{2, 1, 4, 2, kActionRed}, {3, 2, 6, 4, kActionGreen}, {0, 0, 7, 5, kActionBlue}});
    }
};

TEST_F(CustomBrushActionsTest, TheFrameStepsStopAtTheEndsAndTheLoopsWrapAround) {
    GiveThreeFrames();
    struct cStep {
        void (*action)(int32_t);
        int32_t step;
        int32_t frame;
    };
    // The rows run in order and build on one another, starting at frame 0: the third step is held
    // at 2, the loop wraps to 0 and back to 2, and the eighth step is held at 0. The last row
    // returns to frame 0, which the check after the tool change expects.
    const cStep steps[] = {
        {StepCustomBrushFrame, 1, 1},      {StepCustomBrushFrame, 1, 2},      {StepCustomBrushFrame, 1, 2},
        {StepCustomBrushFrameLoop, 1, 0},  {StepCustomBrushFrameLoop, -1, 2}, {StepCustomBrushFrame, -1, 1},
        {StepCustomBrushFrame, -1, 0},     {StepCustomBrushFrame, -1, 0},     {StepCustomBrushFrameLoop, 1, 1},
        {StepCustomBrushFrameLoop, -1, 0},
    };
    for (const cStep& step : steps) {
        step.action(step.step);
        EXPECT_EQ(Params().CurrentImage, step.frame);
    }
    // The steps work on the current tool only.
    RegisterAirbrushTool();
    ActivateToolKind(kToolKindAirbrush, kActivateForced);
    ASSERT_NE(GetCurrentTool(), mBrushTool);
    StepCustomBrushFrame(1);
    StepCustomBrushFrameLoop(-1);
    EXPECT_EQ(Params().CurrentImage, 0);
    // Takes the airbrush's factory out again, so the registration does not outlast this test.
    RegisterToolFactory(kToolKindAirbrush, nullptr);
}

TEST_F(CustomBrushActionsTest, TheHandleGoesRoundItsSixPlacesAndTheStampRoundItsEightModes) {
    GiveBrush(10, 6, {{0, 0, 9, 5, kActionRed}});
    EXPECT_EQ(Params().Handle, kCustomBrushHandleCentre);
    ChangeCustomBrushHandle();
    EXPECT_EQ(Params().Handle, kCustomBrushHandleTopLeft);
    ChangeCustomBrushHandle();
    EXPECT_EQ(Params().Handle, kCustomBrushHandleTopRight);
    // The right-hand handle sits on the last column, 10 - 1 = 9, not on the width.
    EXPECT_EQ(Params().CenterX, 9);
    EXPECT_EQ(Params().CenterY, 0);
    // Jumps straight to the last mode to test the wrap to the centre, which is (10 / 2, 6 / 2) =
    // (5, 3).
    Params().Handle = kCustomBrushHandleFree;
    ChangeCustomBrushHandle();
    EXPECT_EQ(Params().Handle, kCustomBrushHandleCentre);
    EXPECT_EQ(Params().CenterX, 5);
    EXPECT_EQ(Params().CenterY, 3);

    // Starting at 6, two calls cover both the step to the last mode and the wrap to 0.
    Params().Stamp = 6;
    ToggleCustomBrushStamp();
    EXPECT_EQ(Params().Stamp, 7);
    ToggleCustomBrushStamp();
    EXPECT_EQ(Params().Stamp, 0);
}

TEST_F(CustomBrushActionsTest, MovingTheHandlePutsItUnderThePointerWhereTheDragEnds) {
    GiveBrush(8, 6, {{0, 0, 7, 5, kActionRed}});
    // The positions below assume the centre handle (4, 3) of an 8 x 6 brush.
    ASSERT_EQ(Params().CenterX, 4);
    MoveCustomBrushHandle();
    EXPECT_EQ(Params().Handle, kCustomBrushHandleFree);
    EXPECT_EQ(GetRunningCustomBrushEdit(), 1);
    // The brush follows the pointer with its handle under it ...
    Send(50.0, 50.0, 0);
    // Pointer minus handle: 50 - 4 = 46 and 50 - 3 = 47.
    EXPECT_EQ(GetCustomBrushEditState().topLeftX, 46.0);
    EXPECT_EQ(GetCustomBrushEditState().topLeftY, 47.0);
    // ... stays where the press left it while the pointer drags ...
    Send(50.0, 50.0, 1);
    Send(52.0, 49.0, 1);
    EXPECT_EQ(GetCustomBrushEditState().topLeftX, 46.0);
    // ... and the release sets the handle to the brush pixel under the pointer.
    Send(52.0, 49.0, 0);
    EXPECT_EQ(GetRunningCustomBrushEdit(), 0);
    // Pointer minus standing corner: 52 - 46 = 6 and 49 - 47 = 2.
    EXPECT_EQ(Params().CenterX, 6);
    EXPECT_EQ(Params().CenterY, 2);
    EXPECT_EQ(Params().Handle, kCustomBrushHandleFree);
}

TEST_F(CustomBrushActionsTest, TheRotationTakesTheDirectionFromItsCentreUnlessTheDragStaysNearIt) {
    GiveBrush(8, 6, {{0, 0, 7, 5, kActionRed}});
    ASSERT_TRUE(StartCustomBrushRotateTool());
    // The same edit is already running, so a second start is refused and the first goes on.
    EXPECT_FALSE(StartCustomBrushRotateTool());
    EXPECT_EQ(GetRunningCustomBrushEdit(), 2);
    // The arm is 16 pixels long (the brush is narrower than 32): the centre sits 16 pixels left of the pointer.
    Send(100.0, 100.0, 0);
    EXPECT_DOUBLE_EQ(GetCustomBrushEditState().centreX, 84.0);
    EXPECT_DOUBLE_EQ(GetCustomBrushEditState().centreY, 100.0);
    Send(100.0, 100.0, 1);
    Send(84.0, 90.0, 1); // straight up from the centre
    // From centre (84, 100) the pointer is at dx 0, dy -10; upwards counts as positive, hence 90.
    EXPECT_NEAR(GetCustomBrushEditState().angle, 90.0, 1e-9);
    Send(84.0, 90.0, 0);
    EXPECT_EQ(GetRunningCustomBrushEdit(), 0);
    // Read after the release, which is what copies the working angle into the parameters.
    EXPECT_NEAR(Params().Angle, 90.0, 1e-9);

    // A drag that ends within a pixel and a half of the centre leaves the angle as it was.
    ASSERT_TRUE(StartCustomBrushRotateTool());
    Send(100.0, 100.0, 0);
    // The brush is now turned by 90 degrees, so the centre lies below the pointer instead of to
    // its left; it is read back here because the drag must end close to it.
    const double centreX = GetCustomBrushEditState().centreX;
    const double centreY = GetCustomBrushEditState().centreY;
    Send(100.0, 100.0, 1);
    // One pixel off in both directions is sqrt(2) away, exactly the dead zone's limit, which still
    // counts as inside.
    Send(centreX + 1.0, centreY + 1.0, 1);
    Send(centreX + 1.0, centreY + 1.0, 0);
    EXPECT_NEAR(Params().Angle, 90.0, 1e-9);
}

TEST_F(CustomBrushActionsTest, TheResizeScalesWithTheDistanceFromTheAnchorAndTheSecondButtonKeepsIt) {
    GiveBrush(8, 6, {{0, 0, 7, 5, kActionRed}});
    ASSERT_TRUE(StartCustomBrushResizeTool());
    EXPECT_EQ(GetRunningCustomBrushEdit(), 3);
    Send(100.0, 100.0, 0);
    // The anchor is the brush's top-left corner when its bottom-right one is under the pointer.
    EXPECT_DOUBLE_EQ(GetCustomBrushEditState().anchorX, 92.0);
    // The unturned brush at 100 percent reaches 8 across and 6 down, so the anchor is (100 - 8,
    // 100 - 6).
    EXPECT_DOUBLE_EQ(GetCustomBrushEditState().anchorY, 94.0);
    Send(100.0, 100.0, 1);
    Send(108.0, 106.0, 1); // twice as far from the anchor
    // The distance grew from hypot(8, 6) = 10 to hypot(16, 12) = 20, doubling 100 percent. The
    // value is in the parameters before any release.
    EXPECT_DOUBLE_EQ(Params().Size, 200.0);
    EXPECT_DOUBLE_EQ(GetCustomBrushEditState().cornersX[2], 108.0);
    // Buttons value 2 is the second button alone; it ends the edit, and the size set by the drag
    // remains.
    Send(108.0, 106.0, 2);
    EXPECT_EQ(GetRunningCustomBrushEdit(), 0);
    EXPECT_DOUBLE_EQ(Params().Size, 200.0);
}

TEST_F(CustomBrushActionsTest, OptimizingTheSourceCropsEveryFrameToTheirCommonContent) {
    GiveBrush(8, 6, {{2, 1, 4, 2, kActionRed}, {3, 2, 6, 4, kActionGreen}}, 20, 30);
    Params().Handle = kCustomBrushHandleFree;
    Params().CenterX = 5;
    Params().CenterY = 5;
    OptimizeCustomBrushSourceAction();
    cCustomBrushImage* source = Params().sourceBrush;
    ASSERT_NE(source, nullptr);
    // Together the two rectangles span columns 2 to 6 and rows 1 to 4, which makes 5 x 4.
    EXPECT_EQ(source->Width(), 5);
    EXPECT_EQ(source->Height(), 4);
    EXPECT_EQ(cCustomBrushImage::GetFrameCount(source), 2);
    EXPECT_EQ(Params().Width, 5);
    EXPECT_EQ(Params().Height, 4);
    // The crop removes 2 columns on the left and 1 row on top, so the grab place moves from (20,
    // 30) to (22, 31) and the free handle from (5, 5) to (3, 4).
    EXPECT_EQ(Params().OrigineX, 22);
    EXPECT_EQ(Params().OrigineY, 31);
    EXPECT_EQ(Params().CenterX, 3);
    EXPECT_EQ(Params().CenterY, 4);
    // Each frame moved with the crop.
    cRGBABlock* first = GetCustomBrushFrame(source, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Row(0)[0], kActionRed);
    // This was pixel (6, 4) before the crop, outside the first frame's red rectangle but inside
    // the second frame's green one.
    EXPECT_EQ(first->Row(3)[4].a, 0);
    cRGBABlock* second = GetCustomBrushFrame(source, 1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Row(3)[4], kActionGreen);
    EXPECT_EQ(second->Row(0)[0].a, 0);
}

TEST_F(CustomBrushActionsTest, TheGrabToolsSubPixelChoiceReachesTheToolWithinItsFourModes) {
    GiveBrush(8, 6, {{0, 0, 7, 5, kActionRed}});
    SetCustomBrushSubPixel(2);
    EXPECT_EQ(Params().SubPixel, 2);
    // 4 and -1 lie just outside the range at either end, so the 2 set before must survive both
    // calls.
    SetCustomBrushSubPixel(4);
    SetCustomBrushSubPixel(-1);
    EXPECT_EQ(Params().SubPixel, 2);
}

TEST_F(CustomBrushActionsTest, ReplacingStampsTheBrushBackWhereItWasGrabbed) {
    // A fully transparent image makes every pixel outside the stamp recognisable by alpha 0.
    LayCurrentImage(Context(), cRGBAPixel{0, 0, 0, 0});
    GiveBrush(8, 6, {{0, 0, 7, 5, kActionRed}}, 20, 30);
    ReplaceCustomBrush();
    const cRGBABlock* image = GetCurrentImage();
    // The 8 x 6 brush grabbed at (20, 30) covers columns 20 to 27 and rows 30 to 35. Two opposite
    // corners are checked, then the pixels just above, right of and below the stamp.
    EXPECT_EQ(image->Row(30)[20], kActionRed);
    EXPECT_EQ(image->Row(35)[27], kActionRed);
    EXPECT_EQ(image->Row(29)[20].a, 0);
    EXPECT_EQ(image->Row(30)[28].a, 0);
    EXPECT_EQ(image->Row(36)[20].a, 0);
    // The handle is put back.
    EXPECT_EQ(Params().CenterX, 4);
    EXPECT_EQ(Params().CenterY, 3);
}

TEST_F(CustomBrushActionsTest, TheSelectionCopiedToTheBrushBecomesTheCustomBrush) {
    LayCurrentImage(Context(), kActionGreen);
    cSelectionMask* selection = GetSelectionMask();
    ASSERT_NE(selection, nullptr);
    // Selects columns 10 to 19 and rows 12 to 16, so the brush should be 10 x 5 with its grab
    // place at (10, 12).
    for (int32_t y = 12; y < 17; ++y) {
        for (int32_t x = 10; x < 20; ++x) {
            selection->mask->Row(y)[x] = 255;
        }
    }
    ASSERT_EQ(selection->TestEmpty(), 0);
    ActivateToolKind(kToolKindSelection, kActivateForced);
    EXPECT_EQ(CopySelectionToBrush(), 1);
    // The selection tool was current before the copy; the copy itself makes the custom brush the
    // current tool.
    EXPECT_EQ(GetCurrentTool(), mBrushTool);
    cCustomBrushImage* brush = GetCustomBrushInUse(mBrushTool);
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(brush->Width(), 10);
    EXPECT_EQ(brush->Height(), 5);
    EXPECT_EQ(GetCustomBrushFrame(brush, -1)->Row(2)[3], kActionGreen);
    EXPECT_EQ(Params().OrigineX, 10);
    EXPECT_EQ(Params().OrigineY, 12);
}

} // namespace
