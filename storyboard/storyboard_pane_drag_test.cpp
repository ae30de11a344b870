#include <gtest/gtest.h>

#include <string>

#include "gui/event_dispatch.h"
#include "gui/input_state.h"
#include "platform/display_headless.h"
#include "shell/input_queue.h"
#include "storyboard/internal/storyboard_panel_test_support.h"
#include "storyboard/storyboard_pane.h"
#include "storyboard/storyboard_view.h"

namespace {

// Clip panes inside the real storyboard panel (its thumbnails view): what the panes hand to their view.
class StoryboardPaneInView : public cStoryboardPanelTest {
protected:
    // A press on the pane's title with the left button, the pointer then moved by the steps and released there: the
    // toolkit's own press dispatch and window drag.
    void SetUp() override {
        cStoryboardPanelTest::SetUp();
        // The toolkit's clock moves only when the test moves it: two drags are no double-click.
        mDisplay->UseManualClock(1000000);
    }

    // The press applied to the input state, then the toolkit's press dispatch on the pane's title; the moves and the
    // release it takes from the display while it drags the window. The pane is looked up after the press was applied:
    // the idle pass that takes input may rebuild the panel.
    void DragTitle(int32_t index, const std::vector<int32_t>& steps) {
        int32_t x = 0;
        int32_t y = 0;
        ASSERT_EQ(Pane(index)->GetWindow()->GadgetToScreen(cPanelStoryboardDrawing::kTitleGadget, 20, 8, &x, &y), 1);
        mDisplay->PushButton(nPlatform::kButtonLeft, true, x, y);
        while (mDisplay->PendingEventCount() > 0 || GetInputEventCount() > 0)
            PollInput(0);
        for (const int32_t dx : steps)
            mDisplay->PushMotion(x + dx, y);
        mDisplay->PushButton(nPlatform::kButtonLeft, false, x + (steps.empty() ? 0 : steps.back()), y);
        cAIRequester* window = Pane(index)->GetWindow();
        cAIRequester::DispatchInput(window, cAIRequester::FindGadget(window, cPanelStoryboardDrawing::kTitleGadget),
                                    kAIInputLeftPress);
        mDisplay->AdvanceClock(5000);
    }
};

TEST_F(StoryboardPaneInView, ADragWithinTenPixelsRelaysOutTheViewAndALongerOneMovesTheClip) {
    cStoryboard* document = MakeDocument({3});
    ShowPanel();
    ASSERT_EQ(GetCurrentStoryboardView()->GetPanes().Count(), 3);
    cPanelStoryboardView* view = GetCurrentStoryboardView();

    // Within the neighbourhood of its start the drop only asks for a relayout.
    DragTitle(2, {3, 6, 9});
    EXPECT_EQ(Order(document), "s0c0 s0c1 s0c2");
    EXPECT_TRUE(view->IsRelayoutPending());
    // The release on the title made its clip current.
    EXPECT_EQ(document->GetCurrentDrawing(), document->GetDrawingAt(2));
    ViewWindow()->SendEvent(211, nullptr);
    EXPECT_FALSE(view->IsRelayoutPending());

    // The third pane dropped with its centre a little into the first: the clip goes first in the shot, one undo
    // step.
    const int32_t width = Pane(2)->GetWindow()->mInnerWidth;
    const int32_t shift = PaneX(0) + 2 - (PaneX(2) + width / 2);
    DragTitle(2, {shift / 3, 2 * shift / 3, shift});
    Idle();
    EXPECT_EQ(Order(document), "s0c2 s0c0 s0c1");
    document->GetUndoHistory()->UndoLastChange();
    EXPECT_EQ(Order(document), "s0c0 s0c1 s0c2");
}

TEST_F(StoryboardPaneInView, TheWheelOverAPaneScrollsTheView) {
    MakeDocument({20});
    ShowPanel(800, 300);
    auto* view = SpatialView();
    ASSERT_NE(view, nullptr);
    ASSERT_GT(view->GetMaximumOffset(), view->GetOffset() + 100);
    const int32_t start = view->GetOffset();
    cAIPointerEvent wheel;
    wheel.value = -1;
    EXPECT_EQ(Pane(0)->GetWindow()->SendEvent(260, &wheel), 42);
    EXPECT_EQ(view->GetOffset(), start + 50);
}

TEST_F(StoryboardPaneInView, AnAltDragOnAPanePansTheViewAndLeavesTheClipsAlone) {
    cStoryboard* document = MakeDocument({20});
    ShowPanel(800, 300);
    auto* view = SpatialView();
    ASSERT_NE(view, nullptr);
    ASSERT_GT(view->GetMaximumOffset(), view->GetOffset() + 100);
    const int32_t start = view->GetOffset();
    cAIRequester* window = Pane(1)->GetWindow();
    cPenEvent pen(300.5, 200.5);
    cAIPointerEvent press;
    press.gadget = cPanelStoryboardDrawing::kPictureGadget;
    press.pen = &pen;
    press.buttons = 1;
    press.modifiers = 4;
    // The press is answered so that the moves and the release follow.
    EXPECT_NE(window->SendEvent(200, &press), 0);
    pen.y -= 70;
    window->SendEvent(209, &press);
    EXPECT_EQ(view->GetOffset(), start + 70);
    pen.y -= 10;
    window->SendEvent(201, &press);
    EXPECT_EQ(view->GetOffset(), start + 80);
    // No click reached the pane: the current clip and the selection stay.
    EXPECT_EQ(document->GetCurrentDrawing(), document->GetDrawingAt(0));
    EXPECT_FALSE(document->GetDrawingAt(1)->IsSelected());
}

TEST_F(StoryboardPaneInView, ALockedStoryboardRefusesTheTitleDrag) {
    cStoryboard* document = MakeDocument({3});
    document->SetLocked(true);
    ShowPanel();
    const int32_t before = PaneX(2);
    DragTitle(2, {-40, -80, -120});
    Idle();
    EXPECT_EQ(Order(document), "s0c0 s0c1 s0c2");
    EXPECT_EQ(PaneX(2), before);
}

} // namespace
