#include "mainwindow/layer_panel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "document/internal/project_test_support.h"
#include "effects/stack_panel/stack_gui.h"
#include "foundation/config_file.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "gui/button.h"
#include "gui/edge_windows.h"
#include "gui/gadget_press.h"
#include "gui/input_state.h"
#include "gui/interface_scale.h"
#include "gui/layout_rect.h"
#include "gui/internal/screen_test_support.h"
#include "gui/req_bin.h"
#include "gui/requester.h"
#include "gui/requester_geometry.h"
#include "mainwindow/action_table.h"
#include "mainwindow/internal/test_helpers.h"
#include "mainwindow/project_window_navigator.h"
#include "panels/clip_panel.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/temp_folder.h"
#include "shell/main_window.h"
#include "timeline/timeline_audio.h"
#include "timeline/timeline_layers.h"
#include "timeline/timeline_notes.h"
#include "timeline/timeline_view_state.h"
#include "timeline/xsheet_panel.h"

namespace {

using namespace nClipPanel;

TEST(LayerPanelDock, BottomDockHeightKeepsFiftyUnitsOfTheFreeArea) {
    struct cCase {
        int32_t dockHeight, freeHeight, want;
    } const cases[] = {
        {500, 900, 500}, {500, 400, 350}, {10, 900, 24}, {23, 900, 24}, {24, 900, 24}, {500, 60, 24}, {0, 900, 24},
    };
    for (const cCase& c : cases)
        EXPECT_EQ(ComputeBottomDockHeight(c.dockHeight, c.freeHeight), c.want)
            << c.dockHeight << " in " << c.freeHeight;
}

TEST(LayerPanelDock, RightDockWidthKeepsFiftyUnitsOfTheFreeArea) {
    struct cCase {
        int32_t dockWidth, freeWidth, want;
    } const cases[] = {
        {500, 1200, 500}, {500, 400, 350}, {10, 900, 17}, {16, 900, 17}, {17, 900, 17}, {500, 60, 17}, {-4, 900, 17},
    };
    for (const cCase& c : cases)
        EXPECT_EQ(ComputeRightDockWidth(c.dockWidth, c.freeWidth), c.want) << c.dockWidth << " in " << c.freeWidth;
}

// The resize limits at two pixels a unit, so that the limits given in pixels and those given in units differ.
TEST(LayerPanelDock, ResizeLimitsHoldTheRectangleDuringAndAfterADrag) {
    const int32_t savedScale = GetUiScale();
    SetUiScale(2);
    using D = eLayerPanelDock;
    struct cDrag {
        const char* name;
        D dock;
        bool pinned;
        int32_t x, y, w, h;
        int32_t wantW, wantH;
    } const drags[] = {
        // Free area (0, 100, 1000, 800): top 100, left 0.
        {"floating, small", D::kFloating, true, 10, 10, 20, 20, 110, 46},
        {"floating, large", D::kFloating, true, 10, 10, 500, 400, 500, 400},
        {"right, inside", D::kRight, true, 600, 100, 400, 800, 400, 800},
        {"right, 50 units from the free left", D::kRight, true, 50, 100, 950, 800, 900, 800},
        {"right, pinned narrow", D::kRight, true, 980, 100, 20, 800, 110, 800},
        {"right, unpinned narrow", D::kRight, false, 980, 100, 20, 800, 34, 800},
        {"right, taller than the free area", D::kRight, true, 600, 100, 400, 900, 400, 800},
        {"right, flat", D::kRight, true, 600, 100, 400, 10, 400, 38},
        {"bottom, 50 units below the free top", D::kBottom, true, 0, 150, 1000, 650, 1000, 600},
        {"bottom, narrow and flat", D::kBottom, true, 0, 780, 10, 20, 32, 48},
    };
    for (const cDrag& c : drags) {
        cAILayoutRect rect(c.x, c.y, c.w, c.h, 0);
        LimitLayerPanelDrag(c.dock, c.pinned, 0, 100, 1000, 800, &rect);
        EXPECT_EQ((std::vector<int32_t>{rect.x, rect.y, rect.width, rect.height}),
                  (std::vector<int32_t>{c.x, c.y, c.wantW, c.wantH}))
            << c.name;
    }

    struct cBounds {
        const char* name;
        D dock;
        bool pinned, folded, laidOut;
        int32_t x, y, w, h;
        int32_t left, top, right, bottom;
        int32_t wantX, wantY, wantW, wantH;
    } const bounds[] = {
        // Laid out at the bottom: the top limit is 100 + 50 pixels + 24 units = 198.
        {"bottom, cut at the top limit", D::kBottom, true, false, true, 0, 150, 1000, 750, 0, 100, 999, 899,
         0, 198, 1000, 702},
        {"bottom, below the limit", D::kBottom, true, false, true, 0, 500, 1000, 400, 0, 100, 999, 899,
         0, 500, 1000, 400},
        {"bottom, no room: 50 pixels, then 24 units", D::kBottom, true, false, true, 0, 150, 1000, 71, 0, 100, 999,
         220, 0, 198, 1000, 48},
        {"bottom, folded strip keeps 17 units", D::kBottom, false, true, true, 0, 866, 1000, 34, 0, 100, 999, 899,
         0, 866, 1000, 34},
        // Laid out at the right: the left limit is 0 + 50 pixels.
        {"right, cut at the left limit", D::kRight, true, false, true, 20, 100, 980, 800, 0, 100, 999, 899,
         50, 100, 950, 800},
        {"right, no room, pinned", D::kRight, true, false, true, 0, 100, 61, 800, 0, 100, 60, 899, 50, 100, 110, 800},
        {"right, no room, unpinned", D::kRight, false, false, true, 0, 100, 61, 800, 0, 100, 60, 899, 50, 100, 34,
         800},
        {"right, folded strip", D::kRight, false, true, true, 966, 100, 34, 800, 0, 100, 999, 899, 966, 100, 34, 800},
        {"right, flat", D::kRight, true, false, false, 600, 100, 400, 10, 0, 0, 0, 0, 600, 100, 400, 38},
        // A resize's end (105) is not cut; the smallest sizes hold.
        {"bottom, resized above the limit", D::kBottom, true, false, false, 0, 10, 1000, 60, 0, 0, 0, 0,
         0, 10, 1000, 60},
        {"bottom, resized flat", D::kBottom, true, false, false, 0, 10, 1000, 20, 0, 0, 0, 0, 0, 10, 1000, 48},
        {"floating, pinned", D::kFloating, true, false, false, 5, 5, 30, 20, 0, 0, 0, 0, 5, 5, 110, 46},
        {"floating, unpinned", D::kFloating, false, false, false, 5, 5, 30, 20, 0, 0, 0, 0, 5, 5, 34, 46},
    };
    for (const cBounds& c : bounds) {
        cAILayoutRect rect(c.x, c.y, c.w, c.h, 0, c.left, c.top, c.right, c.bottom);
        LimitLayerPanelBounds(c.dock, c.pinned, c.folded, c.laidOut, &rect);
        EXPECT_EQ((std::vector<int32_t>{rect.x, rect.y, rect.width, rect.height}),
                  (std::vector<int32_t>{c.wantX, c.wantY, c.wantW, c.wantH}))
            << c.name;
    }
    SetUiScale(savedScale);
}

// The clock of the animated moves: every pause moves it on, so a slide takes no wall-clock time.
double gSlideTime = 0;
int32_t gSlidePauses = 0;
double SlideClock() {
    return gSlideTime;
}
void SlidePause(int32_t milliseconds) {
    ++gSlidePauses;
    gSlideTime += milliseconds / 1000.0;
}

// The headless main window with a document made current and the layer panel created docked at the bottom.
class LayerPanelTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        SetAnimationClock(SlideClock, SlidePause);
        SetMainClientSize(mRecord, 1200, 900);
        mRecord->width = 1200;
        mRecord->height = 900;
        ASSERT_TRUE(mDiskMap.IsOpen());
        InstallProjectNeighbours(&mNeighbours);
        nBase::nUserInteraction::SetLocalizedTextHook(&IdText);
        SetCurrentStoryboard(nullptr);
        SetActiveDocument(nullptr);
        ResetLayerPanel();
        // The docked windows share the area between the menus and the info bar, as in the program.
        ResetEdgeWindows();
        InstallEdgeWindowSeams();
        SetEdgeMainAreaHook([](int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
            GetDockFreeArea(x, y, width, height);
        });
        RebuildActionTable();
        mDocument = new cStoryboard(64, 32, 24.0, 1.0, 0, 0, false);
        mDocument->Activate();
        ASSERT_NE(GetCurrentProject(), nullptr);
        OpenLayerPanelWindow();
        ASSERT_NE(GetLayerPanelWindow(), nullptr);
    }
    void TearDown() override {
        ResetLayerPanel();
        ResetEdgeWindows();
        GetClipPanel().SetNotesHeight(0);
        GetClipPanel().SetAudioHeight(0);
        FreeActionTable();
        // The notes object keeps the clip it shows: it lets go before the clip is closed.
        GetTimelineNotes().SetClip(nullptr);
        CloseDocumentsOpenedSince(mDocumentsBefore);
        nBase::nUserInteraction::SetLocalizedTextHook(nullptr);
        InstallProjectNeighbours(nullptr);
        SetAnimationClock(nullptr, nullptr);
        cRequesterScreenTest::TearDown();
    }

    // The window made again in the state's dock.
    static void Recreate(bool docked, bool right) {
        CloseLayerPanelWindow();
        ResetLayerPanel();
        GetLayerPanelState().docked = docked;
        GetLayerPanelState().dockRight = right;
        OpenLayerPanelWindow();
    }

    // The free main area's far edges (exclusive): where the canvas and the maximised windows end.
    static int32_t FreeBottom() {
        int32_t x = 0, y = 0, width = 0, height = 0;
        GetFreeMainArea(&x, &y, &width, &height);
        return y + height;
    }
    static int32_t FreeRight() {
        int32_t x = 0, y = 0, width = 0, height = 0;
        GetFreeMainArea(&x, &y, &width, &height);
        return x + width;
    }
    // The free area without docked windows: the dock area widened by 2 units.
    static int32_t OpenBottom() {
        int32_t x = 0, y = 0, width = 0, height = 0;
        GetDockFreeArea(&x, &y, &width, &height);
        return y + height + UiScale(2);
    }
    static int32_t OpenRight() {
        int32_t x = 0, y = 0, width = 0, height = 0;
        GetDockFreeArea(&x, &y, &width, &height);
        return x + width + UiScale(2);
    }
    // The panel's room: the free area ends on its frame, where its inner area begins.
    static bool TakesItsBand() {
        const cAIRequester* w = GetLayerPanelWindow();
        return w != nullptr && FreeBottom() == w->mY + w->mInnerTop;
    }
    static bool TakesItsColumn() {
        const cAIRequester* w = GetLayerPanelWindow();
        return w != nullptr && FreeRight() == w->mX + w->mInnerLeft;
    }
    static bool LeavesTheFreeArea() { return FreeBottom() == OpenBottom() && FreeRight() == OpenRight(); }

    // The x where the line at a column edge stands, or -1 when it is hidden.
    static int32_t ExpectedLineX(int32_t edge) { return edge > 0 ? edge + UiScale(kNamesColumnWidth) : -1; }

    void ExpectLinesAt(int32_t frame, const char* step) {
        const cTimelineViewState* view = GetTimelineViewState(GetCurrentProject());
        ASSERT_NE(view, nullptr);
        const cLineEdges edges = CurrentFrameEdges(frame, view->PixelsPerFrame(), view->mHorizontalScroll);
        EXPECT_EQ(GetClipPanel().GetLineX(0), ExpectedLineX(edges.left)) << step;
        EXPECT_EQ(GetClipPanel().GetLineX(1), ExpectedLineX(edges.right)) << step;
    }

    // A press on a splitter at the y (pixels of the gadget) and a drag of it to another y.
    void DragSplitter(int32_t id, double fromY, double toY) {
        cAIRequester* window = GetClipPanel().GetWindow();
        ASSERT_NE(window, nullptr);
        cAIPointerEvent press;
        press.gadget = id;
        press.y = fromY;
        window->SendEvent(200, &press);
        cAIPointerEvent drag = press;
        drag.y = toY;
        window->SendEvent(209, &drag);
    }

    cScopedDiskMap mDiskMap;
    cProjectNeighbours mNeighbours;
    const int32_t mDocumentsBefore = CountOpenDocuments();
    cStoryboard* mDocument = nullptr;
};

TEST_F(LayerPanelTest, DocksAtTheBottomAndTheCanvasAreaEndsAboveIt) {
    const cAIRequester* window = GetLayerPanelWindow();
    EXPECT_TRUE(window->mOpen);
    int32_t x = 0, y = 0, width = 0, height = 0;
    GetDockFreeArea(&x, &y, &width, &height);
    // Pinned at the bottom with its stored 500 units (the free area is tall enough), over the full width; its frame
    // lies 2 units beyond the area's edges.
    EXPECT_EQ(window->mY + window->mHeight, y + height + UiScale(2));
    EXPECT_EQ(window->mInnerHeight, UiScale(500));
    EXPECT_EQ(window->mX, x - UiScale(2));
    EXPECT_EQ(window->mWidth, width + UiScale(4));
    EXPECT_TRUE(TakesItsBand());
    // The toolkit's free area, which maximised windows and the canvas take, ends where the panel begins.
    EXPECT_TRUE(window->HasGadget(kLayerPanelTabs));
    EXPECT_TRUE(window->HasGadget(kLayerPanelContent));
    EXPECT_EQ(GetLayerPanelTab(), 1);

    // Closed, it gives its band back.
    EXPECT_EQ(CloseLayerPanelWindow(), 1);
    EXPECT_TRUE(LeavesTheFreeArea());
    RunActionList("OpenTimeLinePanel");
    EXPECT_TRUE(TakesItsBand());
    EXPECT_TRUE(GetClipPanel().IsShown());
}

TEST_F(LayerPanelTest, TheClipPanelFillsTheContentAreaAndHandsTheRowsToTheLayerRows) {
    cPanelClip& panel = GetClipPanel();
    ASSERT_NE(panel.GetWindow(), nullptr);
    EXPECT_TRUE(panel.IsShown());
    const cIntRect inner = panel.GetWindow()->GetInnerRect();
    const cPaneLayout& panes = panel.GetPanes();
    EXPECT_EQ(panes.notesHeight, 0);
    EXPECT_EQ(panes.audioHeight, 0);
    EXPECT_EQ(panes.rows.y, inner.y + 10);
    EXPECT_EQ(panes.rows.y + panes.rows.height, inner.y + inner.height);
    EXPECT_TRUE(panel.GetWindow()->HasGadget(kLayersAreaId));
    EXPECT_TRUE(panel.GetWindow()->HasGadget(kNotesSplitterId));
    EXPECT_TRUE(panel.GetWindow()->HasGadget(kAudioSplitterId));
    EXPECT_FALSE(panel.GetWindow()->HasGadget(kNotesAreaId));
    cTimelineLayers& layers = GetTimelineLayers();
    EXPECT_TRUE(layers.IsAttached());
    EXPECT_EQ(layers.GetColumnWidth(), UiScale(panes.rows.width - kNamesColumnWidth));
    // The rows' window keeps a line of buttons above the rows and the lower ruler, a gap and the scroller below them.
    EXPECT_EQ(layers.GetVisibleHeight(), UiScale(panes.rows.height - 53));

    // Notes asked 300 high show 200; the sound pane opens below them.
    panel.SetNotesHeight(300);
    panel.SetAudioHeight(60);
    EXPECT_EQ(panel.GetNotesHeight(), 200);
    EXPECT_EQ(panel.GetAudioHeight(), 60);
    EXPECT_TRUE(panel.GetWindow()->HasGadget(kNotesAreaId));
    EXPECT_TRUE(panel.GetWindow()->HasGadget(kAudioAreaId));
    EXPECT_EQ(panel.GetPanes().rows.y, inner.y + 200 + 5 + 60 + 5);
    EXPECT_TRUE(panel.IsNotesOpen());
    EXPECT_TRUE(panel.IsAudioOpen());
}

TEST_F(LayerPanelTest, TheLinesFollowTheCurrentFrameTheShownFrameAndTheScroll) {
    cPanelClip& panel = GetClipPanel();
    GetCurrentProject()->mCurrentFrame = 0;
    panel.SyncToCurrentFrame();
    ExpectLinesAt(0, "frame 0");
    panel.ShowFrame(3);
    ExpectLinesAt(3, "frame 3 shown");
    EXPECT_EQ(GetCurrentProject()->mCurrentFrame, 0);
    // Scrolled so that frame 3's left edge lies left of the frames' column: its line is hidden.
    cTimelineViewState* view = GetTimelineViewState(GetCurrentProject());
    view->mHorizontalScroll = int32_t(3.5 * view->PixelsPerFrame());
    panel.ShowFrame(3);
    EXPECT_EQ(panel.GetLineX(0), -1);
    ExpectLinesAt(3, "frame 3 scrolled");
    view->mHorizontalScroll = 0;
    panel.SyncToCurrentFrame();
    ExpectLinesAt(0, "back to the current frame");
}

TEST_F(LayerPanelTest, SplitterDragsChangeTheHeights) {
    cPanelClip& panel = GetClipPanel();
    panel.SetNotesHeight(100);
    panel.SetAudioHeight(50);
    // Splitter 68 dragged up by 80 units, more than the sound pane's 50: the notes give up the other 30.
    DragSplitter(kAudioSplitterId, 2, 2 - UiScale(80));
    EXPECT_EQ(panel.GetNotesHeight(), 70);
    EXPECT_EQ(panel.GetAudioHeight(), 0);
    EXPECT_EQ(panel.GetPanes().rows.y, panel.GetWindow()->GetInnerRect().y + 70 + 5 + 0 + 5);
    // Splitter 66 dragged down by 40 units: the notes grow and the sound keeps what they leave (nothing here).
    DragSplitter(kNotesSplitterId, 1, 1 + UiScale(40));
    EXPECT_EQ(panel.GetNotesHeight(), 110);
    EXPECT_EQ(panel.GetAudioHeight(), 0);
    const cAIButton* splitter = cAIRequester::FindGadget(panel.GetWindow(), kNotesSplitterId);
    ASSERT_NE(splitter, nullptr);
    const cAIButton* rows = cAIRequester::FindGadget(panel.GetWindow(), kLayersAreaId);
    ASSERT_NE(rows, nullptr);
    EXPECT_LT(splitter->mY1, rows->mY1);
}

TEST_F(LayerPanelTest, MakingAnotherClipCurrentShowsItInTheClipPanel) {
    auto* second = new cStoryboard(48, 24, 24.0, 1.0, 0, 0, false);
    second->Activate();
    cMultiProject* clip = GetCurrentProject();
    ASSERT_NE(clip, nullptr);
    ASSERT_EQ(GetTimelineViewState(clip)->mInitialised, 0);
    // The clip's notice of a new current clip reaches every window as its clip-changed event.
    NotifyRegisteredPanels(12);
    EXPECT_EQ(GetTimelineViewState(clip)->mInitialised, 1);
    EXPECT_EQ(GetTimelineNotes().GetClip(), clip);
}

TEST_F(LayerPanelTest, TheStripActionsFoldAndUnfoldThePanes) {
    cPanelClip& panel = GetClipPanel();
    RunActionList("TLNotesOpen");
    EXPECT_EQ(panel.GetNotesHeight(), 200);
    EXPECT_TRUE(IsTimelineNotesStripOpen());
    RunActionList("TLNoteToggle");
    EXPECT_EQ(panel.GetNotesHeight(), 0);
    RunActionList("TLAudioOpen");
    EXPECT_EQ(panel.GetAudioHeight(), 85);
    RunActionList("TLAudioClose");
    EXPECT_EQ(panel.GetAudioHeight(), 0);
    EXPECT_FALSE(IsTimelineAudioStripOpen());
}

} // namespace

namespace {

// The pin actions of the two side bins and the layer panel, with the bins made as the program makes them.
class PinActionsTest : public LayerPanelTest {
protected:
    void SetUp() override {
        LayerPanelTest::SetUp();
        InstallBinSeams();
        SetBinExists(1, true);
        SetBinExists(2, true);
        FindBinById(2)->Unpin();
    }
    void TearDown() override {
        DeleteAllBins();
        LayerPanelTest::TearDown();
    }
    struct cPins {
        bool left, right, panel;
        bool operator==(const cPins&) const = default;
    };
    static cPins Pins() { return {FindBinById(1)->pinned, FindBinById(2)->pinned, IsLayerPanelPinned()}; }
};

TEST_F(PinActionsTest, PinActionsFollowEachOwnerState) {
    struct cCase {
        const char* action;
        cPins after;
    };
    // From left pinned, right unpinned and the panel pinned.
    const cCase cases[] = {
        {"ReqBinToggleAll", {false, true, false}}, {"ReqBinToggleAll", {true, false, true}},
        {"ReqBinUnpinAll", {false, false, false}}, {"ReqBinPinAll", {true, true, true}},
        {"ReqBinLeftUnpin", {false, true, true}},  {"ReqBinLeftToggle", {true, true, true}},
        {"ReqBinRightToggle", {true, false, true}}, {"ReqBinRightPin", {true, true, true}},
        {"LayerPanelToggle", {true, true, false}}, {"LayerPanelPin", {true, true, true}},
        {"LayerPanelUnpin", {true, true, false}},  {"ReqBinLeftPin", {true, true, false}},
    };
    for (const cCase& c : cases) {
        RunActionList(c.action);
        EXPECT_EQ(Pins(), c.after) << c.action;
        // An unpinned panel gives its band back and stays unfolded until the pointer leaves it.
        const cAIRequester* window = GetLayerPanelWindow();
        ASSERT_NE(window, nullptr) << c.action;
        EXPECT_EQ(window->mInnerHeight, UiScale(500)) << c.action;
        EXPECT_EQ(FreeBottom() == window->mY + window->mInnerTop, c.after.panel) << c.action;
        // A pinned bin is expanded; an unpinned one stays open until the pointer leaves it.
        if (c.after.left) {
            EXPECT_FALSE(FindBinById(1)->collapsed) << c.action;
        }
    }

    // Folded while the right bin is unpinned and open: resting on the strip does not unfold the panel.
    FindBinById(2)->Unpin();
    FoldLayerPanel();
    ASSERT_EQ(GetLayerPanelWindow()->mInnerHeight, UiScale(17));
    ASSERT_FALSE(FindBinById(2)->collapsed);
    const cAIRequester* strip = GetLayerPanelWindow();
    CheckLayerPanelAutoReveal(strip->mX + 300, strip->mY + 5);
    CheckLayerPanelAutoReveal(strip->mX + 400, strip->mY + 5);
    EXPECT_EQ(GetLayerPanelWindow()->mInnerHeight, UiScale(17));

    // Without bins the bin actions do nothing; the layer panel's still act.
    DeleteAllBins();
    RunActionList("ReqBinToggleAll,ReqBinLeftPin,ReqBinRightUnpin");
    EXPECT_TRUE(IsLayerPanelPinned());
    RunActionList("CloseMixer");
    EXPECT_FALSE(GetLayerPanelWindow()->mOpen);
    RunActionList("OpenMixer");
    EXPECT_TRUE(GetLayerPanelWindow()->mOpen);
}

} // namespace

namespace {

TEST_F(LayerPanelTest, ARoomLayoutKeepsThePanelsDockAndPin) {
    cConfigFile file;
    cAILayoutEvent event;
    event.file = &file;
    event.section = cWString(u"Room-2");
    GetLayerPanelWindow()->SendEvent(kLayoutSaveEvent, &event);
    const auto key = [&](const char16_t* name) {
        return Narrow(file.GetString(event.section, cWString(u"LayerPanel-") + name, u"?"));
    };
    EXPECT_EQ(key(u"Pinned"), "1");
    EXPECT_EQ(key(u"Docked"), "1");
    EXPECT_EQ(key(u"DockHeight"), "500");
    EXPECT_EQ(key(u"Tab"), "1");
    EXPECT_EQ(key(u"WinVisible"), "1");

    // Unpinned since, the room brings the pinned dock back; a room that says unpinned folds it to its strip.
    UnpinLayerPanel();
    FoldLayerPanel();
    ASSERT_EQ(GetLayerPanelWindow()->mInnerHeight, UiScale(17));
    GetLayerPanelWindow()->SendEvent(kLayoutLoadEvent, &event);
    ASSERT_NE(GetLayerPanelWindow(), nullptr);
    EXPECT_TRUE(IsLayerPanelPinned());
    EXPECT_EQ(GetLayerPanelWindow()->mInnerHeight, UiScale(500));
    file.SetString(event.section, cWString(u"LayerPanel-Pinned"), cWString(u"0"));
    GetLayerPanelWindow()->SendEvent(kLayoutLoadEvent, &event);
    EXPECT_FALSE(IsLayerPanelPinned());
    EXPECT_EQ(GetLayerPanelWindow()->mInnerHeight, UiScale(17));
    // A room in which the panel was closed closes it.
    file.SetString(event.section, cWString(u"LayerPanel-WinVisible"), cWString(u"0"));
    GetLayerPanelWindow()->SendEvent(kLayoutLoadEvent, &event);
    EXPECT_EQ(GetLayerPanelWindow(), nullptr);
}

} // namespace

namespace {

double gPanelNow = 500.0;
double PanelClock() {
    return gPanelNow;
}

TEST_F(LayerPanelTest, AnUnpinnedPanelUnfoldsAfterTheRevealDelayAndFoldsAfterItWasLeft) {
    SetLayerPanelClock(PanelClock);
    UnpinLayerPanel();
    FoldLayerPanel();
    const auto height = [] { return GetLayerPanelWindow()->mInnerHeight; };
    ASSERT_EQ(height(), UiScale(17));
    const cAIRequester* strip = GetLayerPanelWindow();
    const int32_t x = strip->mX + 200;
    const int32_t y = strip->mY + 5;

    // Resting in the reveal zone: folded until 0.42 s have passed.
    CheckLayerPanelAutoReveal(x, y);
    gPanelNow += 0.41;
    CheckLayerPanelAutoReveal(x + 3, y);
    EXPECT_EQ(height(), UiScale(17));
    gPanelNow += 0.02;
    CheckLayerPanelAutoReveal(x + 3, y);
    EXPECT_EQ(height(), UiScale(500));
    EXPECT_FALSE(IsLayerPanelPinned());
    EXPECT_EQ(FreeBottom(), OpenBottom());

    // Inside the unfolded panel it stays; 0.5 s after the pointer left the zone it folds.
    const cAIRequester* open = GetLayerPanelWindow();
    CheckLayerPanelAutoReveal(open->mX + 100, open->mY + 100);
    gPanelNow += 3;
    CheckLayerPanelAutoReveal(open->mX + 100, open->mY + 100);
    EXPECT_EQ(height(), UiScale(500));
    CheckLayerPanelAutoReveal(open->mX + 100, open->mY - 200);
    gPanelNow += 0.49;
    CheckLayerPanelAutoReveal(open->mX + 100, open->mY - 200);
    EXPECT_EQ(height(), UiScale(500));
    gPanelNow += 0.02;
    CheckLayerPanelAutoReveal(open->mX + 100, open->mY - 200);
    EXPECT_EQ(height(), UiScale(17));

    // A pointer that travels 50 pixels in the zone unfolds it at once; a press on the strip does too.
    strip = GetLayerPanelWindow();
    CheckLayerPanelAutoReveal(strip->mX + 100, strip->mY + 5);
    gPanelNow += 0.01;
    CheckLayerPanelAutoReveal(strip->mX + 149, strip->mY + 5);
    EXPECT_EQ(height(), UiScale(17));
    CheckLayerPanelAutoReveal(strip->mX + 151, strip->mY + 5);
    EXPECT_EQ(height(), UiScale(500));
    FoldLayerPanel();
    cAIPointerEvent press;
    press.gadget = kLayerPanelNameStrip;
    EXPECT_EQ(GetLayerPanelWindow()->SendEvent(200, &press), 0);
    EXPECT_EQ(height(), UiScale(500));

    // Pinned, the pointer does nothing.
    PinLayerPanel();
    CheckLayerPanelAutoReveal(10, 10);
    gPanelNow += 5;
    CheckLayerPanelAutoReveal(10, 10);
    EXPECT_EQ(height(), UiScale(500));
    SetLayerPanelClock(nullptr);
}

} // namespace

namespace {

double gRightNow = 900.0;
double RightClock() {
    return gRightNow;
}

// Docked at the right the panel takes a column of its dock width over the full height; its grip runs down the left
// edge and the pin button sits at the right end of its header. Unpinned it gives the column back, folds to a strip
// at the right edge that shows the strip's picture, and unfolds under a resting pointer within 47 pixels of it.
TEST_F(LayerPanelTest, DockedAtTheRightItTakesAColumnAndFoldsToARightStrip) {
    Recreate(true, true);
    const cAIRequester* window = GetLayerPanelWindow();
    ASSERT_NE(window, nullptr);
    int32_t x = 0, y = 0, width = 0, height = 0;
    GetDockFreeArea(&x, &y, &width, &height);
    EXPECT_EQ(window->mX + window->mWidth, x + width + UiScale(2));
    EXPECT_EQ(window->mY, y - UiScale(2));
    EXPECT_EQ(window->mHeight, height + UiScale(4));
    EXPECT_EQ(window->mInnerWidth, UiScale(500));
    EXPECT_TRUE(TakesItsColumn());
    for (int32_t id : {kLayerPanelGrip, kLayerPanelNameStrip, kLayerPanelPin, kLayerPanelTabs, kLayerPanelContent})
        EXPECT_TRUE(window->HasGadget(id)) << id;
    const cAIButton* grip = cAIRequester::FindGadget(window, kLayerPanelGrip);
    const cAIButton* pin = cAIRequester::FindGadget(window, kLayerPanelPin);
    const cAIButton* content = cAIRequester::FindGadget(window, kLayerPanelContent);
    ASSERT_TRUE(grip != nullptr && pin != nullptr && content != nullptr);
    EXPECT_EQ(grip->mUserValue, 8);
    EXPECT_GT(content->mX1, grip->mX2);
    EXPECT_GT(pin->mX1, window->mInnerLeft + window->mInnerWidth / 2);

    // The pin button unpins: the column goes back to the canvas, the panel stays open until it folds.
    cAIPointerEvent release;
    release.gadget = kLayerPanelPin;
    GetLayerPanelWindow()->SendEvent(201, &release);
    EXPECT_FALSE(IsLayerPanelPinned());
    EXPECT_TRUE(LeavesTheFreeArea());
    FoldLayerPanel();
    const cAIRequester* strip = GetLayerPanelWindow();
    EXPECT_EQ(strip->mInnerWidth, UiScale(17));
    EXPECT_EQ(strip->mX + strip->mWidth, x + width + UiScale(2));
    // The strip takes its 17 units.
    EXPECT_EQ(FreeRight(), strip->mX + strip->mInnerLeft);
    EXPECT_TRUE(strip->HasGadget(kLayerPanelGrip));
    EXPECT_FALSE(strip->HasGadget(kLayerPanelNameStrip));
    EXPECT_NE(cAIRequester::FindGadget(strip, kLayerPanelGrip)->mImage, nullptr);

    // A pointer resting on the strip unfolds it after 0.42 s; left of the strip it is outside the zone.
    SetLayerPanelClock(RightClock);
    CheckLayerPanelAutoReveal(strip->mX - 5, strip->mY + 100);
    gRightNow += 1;
    CheckLayerPanelAutoReveal(strip->mX - 5, strip->mY + 100);
    EXPECT_EQ(GetLayerPanelWindow()->mInnerWidth, UiScale(17));
    CheckLayerPanelAutoReveal(strip->mX + 5, strip->mY + 100);
    gRightNow += 0.43;
    CheckLayerPanelAutoReveal(strip->mX + 5, strip->mY + 100);
    EXPECT_EQ(GetLayerPanelWindow()->mInnerWidth, UiScale(500));
    EXPECT_EQ(GetLayerPanelWindow()->mX + GetLayerPanelWindow()->mWidth, x + width + UiScale(2));
    SetLayerPanelClock(nullptr);

    // Pinned again with its button, it takes its column back.
    GetLayerPanelWindow()->SendEvent(201, &release);
    EXPECT_TRUE(IsLayerPanelPinned());
    EXPECT_TRUE(TakesItsColumn());
    EXPECT_TRUE(GetLayerPanelState().dockRight);
}

// Folding and unfolding slide the window over 0.2 s, one step per 10 ms, between the strip and the full dock; the
// end places are those of the folded and unfolded window.
TEST_F(LayerPanelTest, FoldingAndUnfoldingSlideOnTheAnimationClock) {
    struct cCase {
        const char* name;
        bool right;
    } const cases[] = {{"bottom", false}, {"right", true}};
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        Recreate(true, c.right);
        UnpinLayerPanel();
        gSlidePauses = 0;
        const double start = gSlideTime;
        FoldLayerPanel();
        EXPECT_NEAR(gSlideTime - start, 0.2, 0.011);
        EXPECT_GE(gSlidePauses, 19);
        const cAIRequester* strip = GetLayerPanelWindow();
        EXPECT_EQ(c.right ? strip->mInnerWidth : strip->mInnerHeight, UiScale(17));
        gSlidePauses = 0;
        UnfoldLayerPanel();
        EXPECT_GE(gSlidePauses, 19);
        const cAIRequester* open = GetLayerPanelWindow();
        EXPECT_EQ(c.right ? open->mInnerWidth : open->mInnerHeight, UiScale(500));
        int32_t x = 0, y = 0, width = 0, height = 0;
        GetDockFreeArea(&x, &y, &width, &height);
        EXPECT_EQ(open->mX + open->mWidth, x + width + UiScale(2));
        EXPECT_EQ(open->mY + open->mHeight, y + height + UiScale(2));
        // Pinning an unfolded panel moves nothing.
        gSlidePauses = 0;
        PinLayerPanel();
        EXPECT_EQ(gSlidePauses, 0);
    }
}

// A double press on the grip makes the docked panel float (a framed window with the dock button and the tabs, no
// grip, no pin, no band); its dock button docks it again where it was.
TEST_F(LayerPanelTest, TheGripsDoublePressFloatsThePanelAndTheDockButtonDocksItAgain) {
    cAIPointerEvent press;
    press.gadget = kLayerPanelGrip;
    press.doubleClick = true;
    EXPECT_EQ(GetLayerPanelWindow()->SendEvent(200, &press), 0);
    const cAIRequester* floating = GetLayerPanelWindow();
    ASSERT_NE(floating, nullptr);
    EXPECT_FALSE(GetLayerPanelState().docked);
    EXPECT_TRUE(floating->mOpen);
    EXPECT_TRUE(floating->HasGadget(cAIRequester::kTitleButtonGadget));
    EXPECT_TRUE(LeavesTheFreeArea());
    EXPECT_FALSE(floating->HasGadget(kLayerPanelGrip));
    EXPECT_FALSE(floating->HasGadget(kLayerPanelPin));
    EXPECT_TRUE(floating->HasGadget(kLayerPanelTabs));
    EXPECT_TRUE(floating->HasGadget(kLayerPanelContent));
    EXPECT_TRUE(GetClipPanel().IsShown());
    EXPECT_EQ(floating->mInnerHeight, UiScale(330));
    // Its frame resized (or maximised), the window takes the new rectangle, no smaller than 55 by 23 units, and lays
    // its chrome out again.
    {
        cAILayoutRect resized(floating->mX + floating->mInnerLeft + 4, floating->mY + floating->mInnerTop,
                              UiScale(400), UiScale(10), 0);
        GetLayerPanelWindow()->SendEvent(105, &resized);
        EXPECT_EQ(GetLayerPanelWindow(), floating);
        EXPECT_EQ(floating->mInnerWidth, UiScale(400));
        EXPECT_EQ(floating->mInnerHeight, UiScale(23));
        EXPECT_TRUE(floating->HasGadget(kLayerPanelTabs));
        cAILayoutRect back(floating->mX + floating->mInnerLeft, floating->mY + floating->mInnerTop, UiScale(30),
                           UiScale(330), 0);
        GetLayerPanelWindow()->SendEvent(105, &back);
        EXPECT_EQ(floating->mInnerWidth, UiScale(55));
        EXPECT_EQ(floating->mInnerHeight, UiScale(330));
    }

    // The frame's dock button (event 205) docks it at the bottom again, pinned, with its band.
    GetLayerPanelWindow()->SendEvent(205, nullptr);
    EXPECT_TRUE(GetLayerPanelState().docked);
    ASSERT_NE(GetLayerPanelWindow(), nullptr);
    EXPECT_TRUE(TakesItsBand());
    EXPECT_TRUE(GetLayerPanelWindow()->HasGadget(kLayerPanelPin));
    // A single press on the grip of an unfolded panel neither floats nor folds it.
    press.doubleClick = false;
    GetLayerPanelWindow()->SendEvent(200, &press);
    EXPECT_TRUE(GetLayerPanelState().docked);
    EXPECT_EQ(GetLayerPanelWindow()->mInnerHeight, UiScale(500));
}

} // namespace

namespace {

nPlatform::cHeadlessDisplay* gReleaseOn = nullptr;
int32_t gProposals = 0;
// The layer panel's own callback, with the button let go where the pointer is once the first step of a drag was
// shown to it.
int64_t ReleasingCallback(cAIRequester* window, uint32_t code, void* data) {
    if (code == 107) {
        ++gProposals;
        if (gReleaseOn != nullptr) {
            gReleaseOn->PushButton(nPlatform::kButtonLeft, false, GetInputState().windowX, GetInputState().windowY);
            gReleaseOn = nullptr;
        }
    }
    return LayerPanelCallback(window, code, data);
}

// A press on the grip of the unfolded dock drags its inner edge: the top edge at the bottom, the left edge at the
// right. The outer edge stays, the dock keeps its new size and the free area follows it; a drag towards the far side
// stops 50 units short of the free area's edge.
TEST_F(LayerPanelTest, TheGripDragsTheInnerEdgeWithinTheLimits) {
    struct cCase {
        const char* name;
        bool right;
        int32_t travel; // pixels towards the canvas; 0: as far as the pointer goes
    } const cases[] = {{"bottom, 100 units up", false, 100}, {"bottom, to the top", false, 0},
                       {"right, 100 units left", true, 100}, {"right, to the left edge", true, 0}};
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        Recreate(true, c.right);
        cAIRequester* window = GetLayerPanelWindow();
        ASSERT_NE(window, nullptr);
        const int32_t outer = c.right ? window->mX + window->mWidth : window->mY + window->mHeight;
        const int32_t innerFar = c.right ? window->mX + window->mInnerLeft + window->mInnerWidth
                                         : window->mY + window->mInnerTop + window->mInnerHeight;
        int32_t fx = 0, fy = 0, fw = 0, fh = 0;
        ASSERT_TRUE(GetDockedRequesterFreeArea(window, &fx, &fy, &fw, &fh));
        // The grip's middle, and where the pointer goes.
        const cAIButton* grip = cAIRequester::FindGadget(window, kLayerPanelGrip);
        ASSERT_NE(grip, nullptr);
        const int32_t px = window->mX + (grip->mX1 + grip->mX2) / 2;
        const int32_t py = window->mY + (grip->mY1 + grip->mY2) / 2;
        const int32_t distance = c.travel > 0 ? UiScale(c.travel) : (c.right ? px - 1 : py - 1);
        SetMagnetOn(false);
        ResetInputState();
        mDisplay->PushButton(nPlatform::kButtonLeft, true, px, py);
        while (mDisplay->PendingEventCount() > 0 || GetInputEventCount() > 0)
            PollInput(0);
        ASSERT_NE(GetInputState().leftDown, 0);
        mDisplay->PushMotion(c.right ? px - distance : px, c.right ? py : py - distance);
        gReleaseOn = mDisplay;
        gProposals = 0;
        window->SetEventCallback(ReleasingCallback);
        cAIPointerEvent press;
        press.gadget = kLayerPanelGrip;
        window->SendEvent(200, &press);
        SetMagnetOn(true);
        EXPECT_GT(gProposals, 0);

        window = GetLayerPanelWindow();
        ASSERT_NE(window, nullptr);
        window->SetEventCallback(LayerPanelCallback);
        const int32_t want = c.travel > 0 ? (c.right ? 500 : 500) + c.travel
                                          : UiUnscaleFloor(innerFar - (c.right ? fx : fy) - UiScale(50));
        const int32_t size = c.right ? window->mInnerWidth : window->mInnerHeight;
        EXPECT_EQ(size, UiScale(want));
        EXPECT_EQ(c.right ? GetLayerPanelState().dockWidth : GetLayerPanelState().dockHeight, want);
        EXPECT_EQ(c.right ? window->mX + window->mWidth : window->mY + window->mHeight, outer);
        EXPECT_TRUE(c.right ? TakesItsColumn() : TakesItsBand());
    }
}

// The dock options of the preferences: the right edge makes a docked window again at that edge (a floating one only
// keeps the choice); the large bottom dock spans the whole width with the bins standing on it, else it lies between
// them, the window kept; the x-sheet tab is offered only while it is enabled.
TEST_F(LayerPanelTest, TheDockOptionsMoveTheDockAndOfferTheXSheetTab) {
    SetBinExists(1, true);
    SetBinExists(2, true);
    InstallBinSeams();
    int32_t x = 0, y = 0, width = 0, height = 0;
    GetDockFreeArea(&x, &y, &width, &height);
    const auto spansTheWidth = [&] { return GetLayerPanelWindow()->mX == x - UiScale(2); };
    const auto binBottom = [](int32_t id) {
        const cAIRequester* bin = FindBinById(id)->window;
        return bin->mY + bin->mHeight;
    };
    ASSERT_NE(FindBinById(1)->window, nullptr);
    EXPECT_TRUE(IsLayerPanelDockLarge());
    EXPECT_TRUE(spansTheWidth());
    EXPECT_EQ(binBottom(1), GetLayerPanelWindow()->mY + GetLayerPanelWindow()->mInnerTop);

    const cAIRequester* kept = GetLayerPanelWindow();
    SetLayerPanelDockLarge(false);
    EXPECT_FALSE(IsLayerPanelDockLarge());
    EXPECT_EQ(GetLayerPanelWindow(), kept);
    EXPECT_FALSE(spansTheWidth());
    EXPECT_EQ(binBottom(1), y + height + UiScale(2));
    EXPECT_TRUE(TakesItsBand());
    SetLayerPanelDockLarge(true);
    EXPECT_TRUE(spansTheWidth());

    SetLayerPanelDockRight(true);
    EXPECT_TRUE(IsLayerPanelDockRight());
    ASSERT_NE(GetLayerPanelWindow(), nullptr);
    EXPECT_EQ(GetLayerPanelWindow()->mInnerWidth, UiScale(500));
    EXPECT_TRUE(cAIRequester::FindGadget(GetLayerPanelWindow(), kLayerPanelGrip)->mUserValue == 8);
    // At the right the dock stands beside the right bin's column, on its inner side, over the full height.
    const cAIRequester* rightBin = FindBinById(2)->window;
    const cAIRequester* column = GetLayerPanelWindow();
    EXPECT_EQ(column->mX + column->mWidth - 1, rightBin->mX + rightBin->mInnerLeft - 1);
    EXPECT_EQ(column->mY, y - UiScale(2));
    EXPECT_TRUE(TakesItsColumn());
    SetLayerPanelDockRight(false);
    EXPECT_FALSE(GetLayerPanelState().dockRight);
    EXPECT_TRUE(spansTheWidth());

    // Floating, the choice is only kept.
    ToggleLayerPanelDocking();
    const cAIRequester* floating = GetLayerPanelWindow();
    SetLayerPanelDockRight(true);
    EXPECT_EQ(GetLayerPanelWindow(), floating);
    EXPECT_FALSE(GetLayerPanelState().docked);
    ToggleLayerPanelDocking();
    EXPECT_TRUE(TakesItsColumn());
    SetLayerPanelDockRight(false);

    // The x-sheet tab: asked for while it is not offered, the window opens as it is.
    ShowLayerPanelTab(2);
    EXPECT_EQ(GetLayerPanelTab(), 1);
    EXPECT_FALSE(IsXSheetTabShown());
    const cAIRequester* before = GetLayerPanelWindow();
    SetXSheetTabEnabled(true);
    EXPECT_TRUE(IsXSheetTabEnabled());
    EXPECT_NE(GetLayerPanelWindow(), before);
    ShowLayerPanelTab(2);
    EXPECT_EQ(GetLayerPanelTab(), 2);
    EXPECT_TRUE(IsXSheetTabShown());
    ShowLayerPanelTab(1);
    EXPECT_TRUE(GetClipPanel().IsShown());
    SetXSheetTabEnabled(false);
    EXPECT_FALSE(IsXSheetTabEnabled());
    DeleteAllBins();
}

} // namespace

namespace {

// The x-sheet panel lives in the x-sheet tab: opening it (the timeline's x-sheet strip button) offers the tab and shows
// it, the panel takes the tab's content area once the window stands where it shows (the idle step after the next
// input), and closing it shows the timeline again, the panel let go.
TEST_F(LayerPanelTest, TheXSheetPanelOpensInTheXSheetTabAndClosesBackToTheTimeline) {
    InstallXSheetPanelSeams();
    StartLayerPanelIdleRefresh();
    EXPECT_FALSE(IsXSheetPanelOpen());
    ToggleXSheetPanel();
    EXPECT_TRUE(IsXSheetTabEnabled());
    EXPECT_TRUE(IsXSheetTabShown());
    cPanelXSheet3* panel = GetPanelXSheet3();
    ASSERT_NE(panel->GetWindow(), nullptr);
    mDisplay->PushMotion(5, 5);
    while (mDisplay->PendingEventCount() > 0 || GetInputEventCount() > 0)
        PollInput(0);
    EXPECT_TRUE(IsXSheetPanelOpen());
    EXPECT_EQ(GetOpenXSheetPanel(), panel);
    ASSERT_NE(panel->GetSheetGrid(), nullptr);
    EXPECT_NE(panel->GetSourceGrid(), nullptr);
    EXPECT_EQ(panel->GetClip(), GetCurrentProject());
    ToggleXSheetPanel();
    EXPECT_EQ(GetLayerPanelTab(), 1);
    EXPECT_FALSE(IsXSheetPanelOpen());
    EXPECT_EQ(panel->GetWindow(), nullptr);
    EXPECT_TRUE(GetClipPanel().IsShown());
    // The window's going frees the panel; the tab makes a new one.
    ShowLayerPanelTab(2);
    ASSERT_NE(GetOpenXSheetPanel(), nullptr);
    cAIRequester::Delete(GetLayerPanelWindow());
    EXPECT_EQ(GetLayerPanelWindow(), nullptr);
    EXPECT_EQ(GetOpenXSheetPanel(), nullptr);
    EXPECT_EQ(GetPanelXSheet3()->GetWindow(), nullptr);
    StopLayerPanelIdleRefresh();
    SetXSheetTabEnabled(false);
}

} // namespace

namespace {

// The effect-stack panel's actions reach the panel when it exists and do nothing before it is made.
TEST_F(LayerPanelTest, TheEffectPanelActionsShowAndCloseTheStackPanel) {
    RunActionList("OpenEffectPanel,CloseEffectPanel");
    nFilterStack::cStackGUI* panel = nFilterStack::cStackGUI::Create();
    ASSERT_NE(panel, nullptr);
    RunActionList("OpenEffectPanel");
    EXPECT_TRUE(panel->IsShown());
    EXPECT_TRUE(panel->IsPreviewOn());
    RunActionList("CloseEffectPanel");
    EXPECT_FALSE(panel->IsShown());
    EXPECT_FALSE(panel->IsPreviewOn());
    nFilterStack::cStackGUI::Destroy();
}

} // namespace

namespace {

// A configuration set under a private $XDG_CONFIG_HOME; the layer panel is not made (it was not visible).
class LayerPanelScrubSetting : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        ResetLayerPanel();
        WriteTestFile(mBase + "/install/Default Config/config.ini", "[Main]\n");
        std::filesystem::create_directories(mBase + "/root");
        cConfigManager::Get()->Initialise(PathOf(mBase + "/install"), PathOf(mBase + "/root").GetText());
        ASSERT_NE(cConfigManager::Get()->ConfigFile(), nullptr);
    }
    void TearDown() override {
        SetAudioScrubDuration(0.1);
        ResetLayerPanel();
        cConfigManager::Destroy();
        cRequesterScreenTest::TearDown();
    }

    cTempFolder mFolder;
    const std::string mBase = mFolder.Path();
    cScopedEnv mConfigHome{"XDG_CONFIG_HOME", mBase + "/xdg"};
};

// The scrub duration is one value kept under two keys: read at start-up, "Audio"/"ScrubDuration" wins over the layer
// panel's "gScrubDuration", which is read only without it; either is held at 0.02 s at least. Both keys are written.
TEST_F(LayerPanelScrubSetting, TheAudioKeyWinsAndBothKeysAreWritten) {
    const struct {
        const char16_t* audio;
        const char16_t* layerPanel;
        double read;
    } cases[] = {
        {u"0.300000", u"0.500000", 0.3}, {nullptr, u"0.500000", 0.5}, {u"0.250000", nullptr, 0.25},
        {nullptr, u"0.001", 0.02},       {u"0", u"0.5", 0.02},        {nullptr, nullptr, 0.1},
    };
    for (const auto& c : cases) {
        SetAudioScrubDuration(0.1);
        RemoveConfigSection(cWString(u"Audio"));
        RemoveConfigSection(cWString(u"LayerPanel"));
        if (c.audio != nullptr)
            SetConfigString(cWString(u"Audio"), cWString(u"ScrubDuration"), cWString(c.audio));
        if (c.layerPanel != nullptr)
            SetConfigString(cWString(u"LayerPanel"), cWString(u"gScrubDuration"), cWString(c.layerPanel));
        // In the order of the program's start: the audio settings, then the layer panel's.
        LoadAudioSettings();
        LoadLayerPanelSettings();
        EXPECT_DOUBLE_EQ(GetAudioScrubDuration(), c.read)
            << (c.audio != nullptr ? Narrow(cWString(c.audio)) : "-") << " "
            << (c.layerPanel != nullptr ? Narrow(cWString(c.layerPanel)) : "-");
    }
    EXPECT_EQ(GetLayerPanelWindow(), nullptr);

    SetAudioScrubDuration(0.75);
    SaveAudioSettings();
    SaveLayerPanelSettings();
    EXPECT_EQ(Narrow(GetConfigString(cWString(u"Audio"), cWString(u"ScrubDuration"), cWString())), "0.750000");
    EXPECT_EQ(Narrow(GetConfigString(cWString(u"LayerPanel"), cWString(u"gScrubDuration"), cWString())), "0.750000");
}

} // namespace
