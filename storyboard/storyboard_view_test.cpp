#include "storyboard/storyboard_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "storyboard/internal/storyboard_panel_test_support.h"

namespace {

// The views inside a shown panel: 800 x 500 pixels at scale 1, so the view window is 604 x 467 (the tool column
// takes 196, the top row 33) and a vertical view's pane area 587 wide.
class StoryboardViewLayout : public cStoryboardPanelTest {
protected:
    static constexpr int32_t kViewWidth = kHostWidth - 196;
    static constexpr int32_t kViewHeight = kHostHeight - 33;
    static constexpr int32_t kAreaWidth = kViewWidth - 17;
    static constexpr int32_t kAreaHeight = kViewHeight - 17;
    static constexpr int32_t kMarginX = 3;
    static constexpr int32_t kMarginY = 2;

    void ShowKind(int32_t kind) {
        SetStoryboardViewKind(kind);
        ShowPanel();
        ASSERT_NE(SpatialView(), nullptr);
        ASSERT_NE(ViewWindow(), nullptr);
        ASSERT_EQ(ViewWindow()->mInnerWidth, kViewWidth);
        ASSERT_EQ(ViewWindow()->mInnerHeight, kViewHeight);
    }
    static int32_t PaneWidth(int32_t index) { return Pane(index)->GetWindow()->mInnerWidth; }
    static int32_t PaneHeight(int32_t index) { return Pane(index)->GetWindow()->mInnerHeight; }
    static bool Open(int32_t index) { return Pane(index)->GetWindow()->mOpen; }

    // The wheel over the view: steps away from the user scroll back.
    static void Wheel(int32_t steps) {
        cAIPointerEvent event;
        event.value = steps;
        EXPECT_EQ(ViewWindow()->SendEvent(260, &event), 42);
    }
};

// Every kind lays its panes out in document order: the thumbnails in lines that wrap at the area's right edge with 8
// pixels between lines, the rows one below the other as wide as the area, the columns side by side as high as it.
// Panes past the area's far edge stay closed.
TEST_F(StoryboardViewLayout, EveryKindPlacesThePanesOfAllClipsInDocumentOrder) {
    cStoryboard* document = MakeDocument({3, 1, 4});
    for (int32_t kind : {0, 1, 2}) {
        SCOPED_TRACE(kind);
        ShowKind(kind);
        const cPointerArray& panes = GetCurrentStoryboardView()->GetPanes();
        ASSERT_EQ(panes.Count(), 8);
        for (int32_t i = 0; i < panes.Count(); ++i)
            EXPECT_EQ(Pane(i)->GetDrawing(), document->GetDrawingAt(i)) << i;
        const int32_t w = PaneWidth(0);
        const int32_t h = PaneHeight(0);
        const int32_t tw = Pane(0)->GetThumbnailWidth();
        const int32_t th = Pane(0)->GetThumbnailHeight();
        int32_t perLine = 0;
        while (kMarginX + (perLine + 1) * w <= kAreaWidth)
            ++perLine;
        ASSERT_GE(perLine, 1) << w;
        for (int32_t i = 0; i < panes.Count(); ++i) {
            SCOPED_TRACE(i);
            switch (kind) {
            case 0:
                EXPECT_EQ(PaneX(i), kMarginX + (i % perLine) * w);
                EXPECT_EQ(PaneY(i), kMarginY + (i / perLine) * (h + 8));
                break;
            case 1:
                EXPECT_EQ(PaneX(i), kMarginX);
                EXPECT_EQ(PaneY(i), kMarginY + i * h);
                EXPECT_EQ(PaneWidth(i), std::max(kAreaWidth - 2 * kMarginX, tw + 300));
                break;
            default:
                EXPECT_EQ(PaneX(i), kMarginX + i * w);
                EXPECT_EQ(PaneY(i), kMarginY);
                EXPECT_EQ(PaneHeight(i), std::max(kAreaHeight - 2 * kMarginY, th + 160));
                break;
            }
            const int32_t start = kind == 2 ? PaneX(i) : PaneY(i);
            const int32_t extent = kind == 2 ? kAreaWidth : kViewHeight;
            EXPECT_EQ(Open(i), start <= extent) << "only panes inside the area are open";
        }
        HidePanel();
    }
}

// The wheel moves 50 pixels a step and stops at the start and at the largest offset (content + 30 - visible).
TEST_F(StoryboardViewLayout, TheWheelScrollsFiftyPixelsAStepBetweenBothEnds) {
    MakeDocument({12});
    ShowKind(1);
    cPanelStoryboardViewSpatial* view = SpatialView();
    const int32_t firstY = PaneY(0);
    const int32_t content = PaneY(11) + PaneHeight(11);
    ASSERT_GT(content, kViewHeight) << "the rows reach past the window";
    EXPECT_EQ(view->GetMaximumOffset(), content + 30 - kViewHeight);
    Wheel(1);
    EXPECT_EQ(view->GetOffset(), 0);
    Wheel(-1);
    EXPECT_EQ(view->GetOffset(), 50);
    EXPECT_EQ(PaneY(0), firstY - 50);
    Wheel(-1000);
    EXPECT_EQ(view->GetOffset(), view->GetMaximumOffset());
    EXPECT_EQ(PaneY(0), firstY - view->GetMaximumOffset());
    EXPECT_TRUE(Open(11));
    EXPECT_FALSE(Open(0)) << "a pane scrolled out above the area closes";
    Wheel(1000);
    EXPECT_EQ(view->GetOffset(), 0);
    EXPECT_EQ(PaneY(0), firstY);
}

// A clip that becomes current far down the grid is scrolled into sight over some ticks until its pane lies inside the
// window; a clip already in sight does not scroll.
TEST_F(StoryboardViewLayout, TheCurrentClipIsScrolledIntoSightStepByStep) {
    cStoryboard* document = MakeDocument({40});
    ShowKind(0);
    cPanelStoryboardViewSpatial* view = SpatialView();
    ASSERT_EQ(view->GetOffset(), 0);
    document->ActivateDrawing(document->GetDrawingAt(39));
    Idle(); // the change rebuilds the panel
    std::vector<int32_t> offsets;
    for (int32_t tick = 0; tick < 40 && (offsets.empty() || view->IsFollowing()); ++tick) {
        Idle();
        offsets.push_back(view->GetOffset());
    }
    EXPECT_FALSE(view->IsFollowing());
    ASSERT_GE(offsets.size(), 3u) << "the view glides there in steps";
    EXPECT_TRUE(std::is_sorted(offsets.begin(), offsets.end()));
    const int32_t last = view->GetPanes().Count() - 1;
    EXPECT_GE(PaneY(last), 0);
    EXPECT_LT(PaneY(last) + PaneHeight(last) - 1, kViewHeight);

    // The clip before it is in sight too.
    const int32_t before = view->GetOffset();
    document->ActivateDrawing(document->GetDrawingAt(38));
    Idle(5);
    EXPECT_EQ(view->GetOffset(), before);
}

// The zoom stays within 0.2 and 1 in the spatial views; a relayout makes the panes of the new size.
TEST_F(StoryboardViewLayout, ZoomIsClampedAndShowsAfterTheRelayout) {
    MakeDocument({2});
    ShowKind(0);
    cPanelStoryboardView* view = GetCurrentStoryboardView();
    const double saved = view->GetZoom();
    view->SetZoom(0.05);
    EXPECT_DOUBLE_EQ(view->GetZoom(), 0.2);
    view->SetZoom(3.0);
    EXPECT_DOUBLE_EQ(view->GetZoom(), 1.0);
    const int32_t wide = Pane(0)->GetThumbnailWidth();
    view->SetZoom(0.2);
    view->Relayout();
    EXPECT_LT(Pane(0)->GetThumbnailWidth(), wide);
    view->SetZoom(saved);
}

// The arrow keys in the panel move the current clip one clip along the document, across shots, without wrapping; in
// the grid, up and down too go to the previous and next clip, not to the clip above or below. With the panel hidden
// they answer false so that the layer moves do their own work.
TEST_F(StoryboardViewLayout, ArrowKeysStepThroughTheClipsInDocumentOrder) {
    cStoryboard* document = MakeDocument({2, 3});
    EXPECT_FALSE(StoryboardPanelStepRight(false, false));
    EXPECT_EQ(document->GetCurrentDrawing(), document->GetDrawingAt(0));
    ShowKind(0);
    const struct {
        bool (*step)(bool, bool);
        int32_t from;
        int32_t to;
    } cases[] = {
        {StoryboardPanelStepRight, 0, 1}, {StoryboardPanelStepRight, 1, 2}, {StoryboardPanelStepDown, 2, 3},
        {StoryboardPanelStepDown, 4, 4},  {StoryboardPanelStepUp, 4, 3},    {StoryboardPanelStepLeft, 1, 0},
        {StoryboardPanelStepLeft, 0, 0},
    };
    for (const auto& step : cases) {
        SCOPED_TRACE(step.from);
        document->ActivateDrawing(document->GetDrawingAt(step.from));
        EXPECT_TRUE(step.step(false, false));
        EXPECT_EQ(document->GetDrawingIndex(document->GetCurrentDrawing()), step.to);
    }

    // Extending: the clips from the new current clip back to the one before are selected.
    document->ActivateDrawing(document->GetDrawingAt(1));
    EXPECT_TRUE(StoryboardPanelStepRight(true, false));
    EXPECT_TRUE(StoryboardPanelStepRight(true, false));
    EXPECT_EQ(document->GetDrawingIndex(document->GetCurrentDrawing()), 3);
    for (int32_t i = 0; i < document->GetDrawingCount(); ++i)
        EXPECT_EQ(document->GetDrawingAt(i)->mSelected != 0, i >= 1 && i <= 3) << i;
}

// A drop moves the clip where the dropped pane's centre lies: columns side by side (shot "s0" of four clips, shot
// "s1" of one). The centre before the first pane makes a new first shot, on the left half of a shot's first pane puts
// the clip at the start of that shot, on the last pixel of a shot's last pane makes a new shot between the two, past
// the last pane a new last shot; a clip moved within its shot onto the right half of a later clip lands at that
// clip's index.
TEST_F(StoryboardViewLayout, ADropMovesTheClipWhereThePaneCentreLies) {
    enum eWhere { kBeforeFirst, kLeftHalf, kRightHalf, kLastPixel, kPastLast };
    const struct {
        const char* name;
        int32_t dragged;
        int32_t onto;
        eWhere where;
        const char* order;
    } cases[] = {
        {"new first shot", 2, 0, kBeforeFirst, "s0c2|s0c0 s0c1 s0c3|s1c0"},
        {"start of a shot", 1, 4, kLeftHalf, "s0c0 s0c2 s0c3|s0c1 s1c0"},
        {"shot between", 0, 3, kLastPixel, "s0c1 s0c2 s0c3|s0c0|s1c0"},
        {"new last shot", 1, 4, kPastLast, "s0c0 s0c2 s0c3|s1c0|s0c1"},
        {"later in its shot", 1, 3, kRightHalf, "s0c0 s0c2 s0c3 s0c1|s1c0"},
    };
    for (const auto& drop : cases) {
        SCOPED_TRACE(drop.name);
        cStoryboard* document = MakeDocument({4, 1});
        ShowKind(2);
        cPanelStoryboardDrawing* pane = Pane(drop.dragged);
        cAIRequester* window = pane->GetWindow();
        const int32_t s = PaneX(drop.onto);
        const int32_t l = PaneWidth(drop.onto);
        int32_t centre = 0;
        switch (drop.where) {
        case kBeforeFirst:
            centre = s - 1;
            break;
        case kLeftHalf:
            centre = s + 1;
            break;
        case kRightHalf:
            centre = s + l / 2 + 1;
            break;
        case kLastPixel:
            centre = s + l - 1;
            break;
        case kPastLast:
            centre = s + l + 5;
            break;
        }
        window->mX = centre - (window->mInnerWidth - 1) / 2 - window->mInnerLeft;
        GetCurrentStoryboardView()->DragPane(pane, false, true);
        EXPECT_EQ(Order(document), drop.order);
        // One undo step takes the move back.
        document->GetUndoHistory()->UndoLastChange();
        EXPECT_EQ(Order(document), "s0c0 s0c1 s0c2 s0c3|s1c0");
        HidePanel();
        CloseDocumentsOpenedSince(mDocumentsBefore);
    }
}

// Releasing a drag with a single pane in the view moves nothing.
TEST_F(StoryboardViewLayout, ADropWithASinglePaneMovesNothing) {
    cStoryboard* document = MakeDocument({1});
    ShowKind(0);
    const int32_t changes = document->GetUndoHistory()->GetChangeCounter();
    cPanelStoryboardDrawing* pane = Pane(0);
    pane->GetWindow()->mX += 400;
    GetCurrentStoryboardView()->DragPane(pane, false, true);
    EXPECT_EQ(document->GetUndoHistory()->GetChangeCounter(), changes);
    EXPECT_EQ(Order(document), "s0c0");
    Idle();
    EXPECT_EQ(PaneX(0), kMarginX) << "the pane goes back to its place at the next tick";
}

// While a pane is dragged, the panes of the shot it would join light up and the others glide towards their new
// places at most 20 pixels per move.
TEST_F(StoryboardViewLayout, DuringADragTheOtherPanesGlideIntoTheGap) {
    MakeDocument({3, 2});
    ShowKind(1);
    cPanelStoryboardDrawing* dragged = Pane(0);
    const int32_t h = PaneHeight(1);
    const int32_t secondY = PaneY(1);
    // Held over the lower half of the third row: the first clip would follow the third.
    dragged->GetWindow()->mY = PaneY(2) + h / 2 + 2 - (dragged->GetWindow()->mInnerHeight - 1) / 2;
    GetCurrentStoryboardView()->DragPane(dragged, false, false);
    EXPECT_EQ(Pane(2), dragged) << "the dragged pane takes its place after the third in the layout order";
    EXPECT_EQ(PaneY(0), secondY - 20) << "the second row glides up by 20";
    for (int32_t moves = 0; moves < 20; ++moves)
        GetCurrentStoryboardView()->DragPane(dragged, false, false);
    EXPECT_EQ(PaneY(0), kMarginY) << "and reaches the top";
}

} // namespace

namespace {

// A press on the pane area of the grid: a double-click appends a shot and makes its clip current (not while the
// document is locked); Alt and a drag pan the view, with the right button held they zoom it.
TEST_F(StoryboardViewLayout, PressesOnTheGridAreaAddShotsAndPanOrZoom) {
    cStoryboard* document = MakeDocument({30});
    ShowKind(0);
    cPanelStoryboardViewSpatial* view = SpatialView();
    cPenEvent pen(400.5, 300.5);
    cAIPointerEvent press;
    press.gadget = view->AreaGadget();
    press.pen = &pen;
    press.doubleClick = true;
    document->SetLocked(true);
    ViewWindow()->SendEvent(200, &press);
    EXPECT_EQ(document->CountShots(), 1);
    document->SetLocked(false);
    ViewWindow()->SendEvent(200, &press);
    ASSERT_EQ(document->CountShots(), 2);
    EXPECT_EQ(document->GetCurrentDrawing(), document->GetShot(1)->GetDrawing(0));
    Idle();

    // Alt and a drag up by 120 pixels scroll the view down by as much (from the top: the view followed the new clip
    // down to the end).
    view = SpatialView();
    EXPECT_GT(view->GetOffset(), 0);
    Wheel(1000);
    ASSERT_EQ(view->GetOffset(), 0);
    press.doubleClick = false;
    press.modifiers = 4;
    ViewWindow()->SendEvent(200, &press);
    pen.y -= 120;
    ViewWindow()->SendEvent(209, &press);
    EXPECT_EQ(view->GetOffset(), 120);
    pen.y += 200;
    ViewWindow()->SendEvent(201, &press);
    EXPECT_EQ(view->GetOffset(), 0) << "the drag never scrolls before the start";

    // With the right button: the zoom follows the pointer's x, one per cent a pixel.
    const double zoom = view->GetZoom();
    pen.buttons = 2;
    ViewWindow()->SendEvent(200, &press);
    pen.x += 20;
    ViewWindow()->SendEvent(209, &press);
    EXPECT_DOUBLE_EQ(view->GetZoom(), std::min(zoom * 1.2, 1.0));
    ViewWindow()->SendEvent(201, &press);
    view->SetZoom(zoom);
}

} // namespace
