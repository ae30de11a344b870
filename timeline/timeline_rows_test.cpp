// The timeline's row windows on a headless screen: a header and a time bar per layer in view, made and dropped as
// the rows scroll, and the presses on a time bar with the drag, menu or frame change each one starts.
#include "timeline/timeline_rows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "config/localisation.h"
#include "document/color_groups.h"
#include "document/document.h"
#include "document/frame_scope.h"
#include "document/internal/image_store_test_support.h"
#include "document/internal/layer_build_test_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/layer_properties.h"
#include "document/undo.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "gui/button.h"
#include "gui/internal/screen_test_support.h"
#include "gui/modal_loop.h"
#include "gui/scroller.h"
#include "image/rgba_block.h"
#include "platform/display.h"
#include "platform/display_headless.h"
#include "shell/desktop_services.h"
#include "shell/input_queue.h"
#include "timeline/internal/timeline_test_support.h"
#include "timeline/layer_panel_popups.h"
#include "timeline/timeline_drags.h"
#include "timeline/timeline_key_drags.h"
#include "timeline/timeline_layers.h"
#include "timeline/timeline_menus.h"
#include "timeline/timeline_notes.h"
#include "timeline/timeline_view_drags.h"
#include "timeline/timeline_view_state.h"

namespace {

using nTimelineTest::Picture;
using nTimelineTest::StateOf;
using nTimelineTest::cLayerState;
using nTimelineTest::kFrame;
using nTimelineTest::kRow;
using nTimelineTest::kSize;

constexpr uint32_t kPress = 200;
constexpr uint32_t kRelease = 201;
constexpr uint32_t kHeld = 209;
constexpr uint32_t kTyped = 231;
constexpr uint32_t kColorRead = 217;
// The horizontal scroll of -100 puts frame 0 at x = 100 of the time-bar column.
constexpr int32_t kScroll = -100;

std::string KindOf(const cTimelineDrag* drag) {
    if (drag == nullptr)
        return "none";
    if (dynamic_cast<const cTimelineDragSlideLayer*>(drag))
        return "slide";
    if (dynamic_cast<const cTimelineDragExposureLength*>(drag))
        return "exposure";
    if (dynamic_cast<const cTimelineDragTrimLayer*>(drag))
        return "trim";
    if (dynamic_cast<const cTimelineDragSelectImages*>(drag))
        return "select";
    if (dynamic_cast<const cTimelineDragSelectedImages*>(drag))
        return "images";
    if (dynamic_cast<const cTimelineDragPan*>(drag))
        return "pan";
    if (dynamic_cast<const cTimelineDragZoom*>(drag))
        return "zoom";
    if (dynamic_cast<const cTimelineDragKeys*>(drag))
        return "keys";
    if (dynamic_cast<const cTimelineDragScaleKeys*>(drag))
        return "scale";
    if (dynamic_cast<const cTimelineDragKeyRange*>(drag))
        return "keyrange";
    return "other";
}

// The layer-rows window of the clip panel as the timeline expects it: the header column (area 1129, 300 pixels) and
// the time-bar column (area 1130, 400 pixels), 300 pixels of rows, on a headless screen; a clip of 8 x 8 images.
class TimelineRowWindows : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        SetUiScale(1);
        SetMainClientSize(mRecord, 1000, 700);
        mRecord->width = 1000;
        mRecord->height = 700;
        mDisplay->UseManualClock(1000000);
        ASSERT_TRUE(mDiskMap.IsOpen());
        mDocument = std::make_unique<cStoryboard>(kSize, kSize, 24.0, 1.0, 0, 0);
        mClip = new cMultiProject(kSize, kSize, cWString(u"rows"), 24.0, 1.0, 0, 0, mDocument.get());
        ASSERT_NE(MakeProjectCurrent(mClip->mId), 0u);
        RemoveAllLayers(mClip);
        mClip->mCurrentLayer = nullptr;
        SetSelectionKind(kSelectionNone);
        mRows = Window(10, 10, 760, 320, 0xff303030);
        ASSERT_EQ(mRows->AddAreaPx(kTimelineHeaderArea, 0, 0, 300, 300), 1);
        ASSERT_EQ(mRows->AddAreaPx(kTimelineTimeBarArea, 340, 0, 400, 300), 1);
    }
    void TearDown() override {
        SetRunningTimelineDrag(eTimelineDragSlot::kTimeBars, nullptr);
        SetSelectionKind(kSelectionNone);
        Layers().ClearDraggedRange();
        Layers().TakeRedrawRequests();
        Layers().Detach();
        GetTimelineNotes().SetClip(nullptr);
        ForgetTimelineViewState(mClip);
        cMultiProject::Close(mClip);
        mDocument.reset();
        FreeAllUndoRecords();
        ResetInputQueue();
        cRequesterScreenTest::TearDown();
    }
    static cTimelineLayers& Layers() { return GetTimelineLayers(); }
    cTimelineViewState& View() { return *GetTimelineViewState(mClip); }

    // A Sequence layer named by its first letter holding the picture's frames from frame first, added last.
    cLayer* Add(const char* name, const char* picture, int32_t first) {
        auto* layer = new cLayer(mClip, kSize, kSize, cLayer::kTypeSequence);
        layer->SetNameNarrow(name);
        layer->mFirstFrame = layer->mLastFrame = first;
        for (int32_t i = 0; picture[i] != 0; ++i) {
            const int32_t f = first + i;
            if (i > 0) {
                if (picture[i] == '-') {
                    EXPECT_TRUE(layer->AddExposures(f - 1, 1));
                    continue;
                }
                EXPECT_TRUE(layer->InsertEmptyFrame(f - 1));
            }
            if (picture[i] != '.') {
                cRGBABlock image(kSize, kSize);
                const uint32_t colour = 0xFF000000u | (uint32_t(picture[i] - 'A' + 1) << 16);
                image.Fill(&colour);
                EXPECT_EQ(layer->SetImage(image, f, nullptr), 1);
            }
        }
        cMultiProject::InsertLayerAfter(mClip, mClip->LastLayer(), layer);
        if (mClip->mCurrentLayer == nullptr)
            mClip->mCurrentLayer = layer;
        return layer;
    }
    void AttachRows() {
        Layers().Attach(mRows, 400, 300);
        View().mHorizontalScroll = kScroll;
        Layers().SyncRows();
        Layers().DrawRowBars();
    }
    static cAIRequester* BarWindow(const cLayer* layer) {
        cTimelineLayerTimeline* bar = Layers().FindTimeBar(layer);
        return bar != nullptr ? bar->GetWindow() : nullptr;
    }
    static int32_t Busy(const cLayer* layer) {
        for (const cTimelineLayers::cRowSlot& slot : Layers().GetRows())
            if (slot.mLayerId == layer->mId)
                return slot.mBusy;
        return 0;
    }
    // An event of the time bar's gadget at (x, y) of the row, as the toolkit sends it.
    static int64_t Send(const cLayer* layer, uint32_t code, double x, double y, int32_t buttons = 1,
                        bool doubleClick = false, int32_t modifiers = 0) {
        cAIRequester* window = BarWindow(layer);
        EXPECT_NE(window, nullptr);
        if (window == nullptr)
            return 0;
        cAIPointerEvent event;
        event.gadget = kTimeBarGadget;
        event.x = x;
        event.y = y;
        event.buttons = buttons;
        event.doubleClick = doubleClick;
        event.modifiers = modifiers;
        return cTimelineLayerTimeline::HandleEvent(window, code, &event);
    }
    static void SendEscape(const cLayer* layer) {
        cAITypedText typed;
        typed.keyCode = nPlatform::kKeyEscape;
        typed.text = cWString(u"\x1b");
        cTimelineLayerTimeline::HandleEvent(BarWindow(layer), kTyped, &typed);
    }
    // Takes the queued input into the input state, as the main loop does before it dispatches.
    void ApplyPending() {
        while (mDisplay->PendingEventCount() > 0 || GetInputEventCount() > 0)
            PollInput(0);
    }
    // A press of the left button at (x, y) of the layer's time bar, the pointer moving through the points and the
    // release at the last, dispatched by the toolkit to the time bar's gadget.
    void Drag(const cLayer* layer, int32_t x, int32_t y, const std::vector<std::pair<int32_t, int32_t>>& moves) {
        cAIRequester* window = BarWindow(layer);
        ASSERT_NE(window, nullptr);
        int32_t sx = 0;
        int32_t sy = 0;
        ASSERT_EQ(window->GadgetToScreen(kTimeBarGadget, x, y, &sx, &sy), 1);
        mDisplay->PushMotion(sx, sy);
        mDisplay->PushButton(nPlatform::kButtonLeft, true, sx, sy);
        ApplyPending();
        int32_t ex = sx;
        int32_t ey = sy;
        for (const auto& [mx, my] : moves) {
            ex = sx + mx - x;
            ey = sy + my - y;
            mDisplay->PushMotion(ex, ey);
        }
        mDisplay->PushButton(nPlatform::kButtonLeft, false, ex, ey);
        mDisplay->AdvanceClock(5000);
        cAIButton* gadget = cAIRequester::FindGadget(window, kTimeBarGadget);
        ASSERT_NE(gadget, nullptr);
        cAIRequester::DispatchInput(window, gadget, kAIInputLeftPress);
        ApplyPending();
    }

    cScopedDiskMap mDiskMap;
    std::unique_ptr<cStoryboard> mDocument;
    cMultiProject* mClip = nullptr;
    cAIRequester* mRows = nullptr;
};

TEST_F(TimelineRowWindows, WindowsExistOnlyForRowsInView) {
    for (int32_t i = 0; i < 200; ++i)
        AddSpanLayer(mClip, kSize, cLayer::kTypeSequence, 0, 3);
    mClip->mCurrentLayer = mClip->FirstLayer();
    AttachRows();
    cAIButton* bars = cAIRequester::FindGadget(mRows, kTimelineTimeBarArea);
    cAIButton* headers = cAIRequester::FindGadget(mRows, kTimelineHeaderArea);
    ASSERT_NE(bars, nullptr);
    ASSERT_NE(headers, nullptr);
    // 300 pixels show five rows of 60: five time bars and five headers, at the rows' tops.
    auto windowed = [] {
        std::vector<int32_t> indexes;
        const auto& rows = Layers().GetRows();
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].mTimeBar != nullptr, rows[i].mHeader != nullptr) << i;
            if (rows[i].mTimeBar != nullptr)
                indexes.push_back(int32_t(i));
        }
        return indexes;
    };
    EXPECT_EQ(windowed(), (std::vector<int32_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(bars->mAttached.Count(), 5);
    EXPECT_EQ(headers->mAttached.Count(), 5);
    cLayer* second = static_cast<cLayer*>(mClip->FirstLayer()->next);
    ASSERT_NE(BarWindow(second), nullptr);
    EXPECT_EQ(BarWindow(second)->mY, kRow);
    EXPECT_EQ(BarWindow(second)->mWidth, 400);
    EXPECT_EQ(BarWindow(second)->mHeight, kRow);
    // The bar shows the picture the timeline drew for the row.
    const cRGBABlock* shown = cAIRequester::GetGadgetImage(BarWindow(second), kTimeBarGadget, false);
    const std::shared_ptr<cRGBABlock>& drawn = Layers().GetRows()[1].mBar;
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(std::memcmp(shown->Row(30), drawn->Row(30), size_t(400) * 4), 0);

    // A drag in the second row holds it while the rows scroll by ten rows; the others follow the view.
    Layers().HoldRow(second);
    Layers().ScrollVerticalTo(10 * kRow + 30);
    EXPECT_EQ(windowed(), (std::vector<int32_t>{1, 10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(bars->mAttached.Count(), 7);
    EXPECT_EQ(BarWindow(second)->mY, kRow - 10 * kRow - 30);
    Layers().ReleaseRow(second);
    EXPECT_EQ(windowed(), (std::vector<int32_t>{10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(bars->mAttached.Count(), 6);
    EXPECT_EQ(headers->mAttached.Count(), 6);

    // A row window deleted by the toolkit takes its row out of the slot (event 101); the next synchronisation makes
    // it again.
    cLayer* eleventh = cMultiProject::FindLayerById(mClip, Layers().GetRows()[10].mLayerId);
    ASSERT_EQ(cAIRequester::Delete(BarWindow(eleventh)), 1);
    EXPECT_EQ(Layers().GetRows()[10].mTimeBar, nullptr);
    Layers().SyncRows();
    EXPECT_NE(BarWindow(eleventh), nullptr);
    EXPECT_EQ(bars->mAttached.Count(), 6);

    // A shorter clip drops the windows of the rows that went; detaching drops them all.
    while (mClip->mLayerCount > 12) {
        cLayer* last = mClip->LastLayer();
        cMultiProject::UnlinkLayer(mClip, last);
        DeleteLayer(last);
    }
    Layers().SyncRows();
    EXPECT_EQ(windowed(), (std::vector<int32_t>{10, 11}));
    EXPECT_EQ(bars->mAttached.Count(), 2);
    Layers().Detach();
    EXPECT_EQ(bars->mAttached.Count(), 0);
    EXPECT_EQ(headers->mAttached.Count(), 0);
}

TEST_F(TimelineRowWindows, MakingALayerCurrentResizesBothRowsAndTheHeaderPressDoesIt) {
    cLayer* a = AddSpanLayer(mClip, kSize, cLayer::kTypeSequence, 0, 3);
    cLayer* s = AddSpanLayer(mClip, kSize, cLayer::kTypeScribbles, 0, 3);
    mClip->mCurrentLayer = a;
    AttachRows();
    ASSERT_NE(Layers().FindHeader(s), nullptr);
    cAIRequester* header = Layers().FindHeader(s)->GetWindow();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->mHeight, 79);
    EXPECT_EQ(BarWindow(s)->mY, kRow);
    // A click (press and release in place) on the Scribbles layer's name makes it current: its rows grow to 41 + 38,
    // the first one stays 60.
    cAIPointerEvent event;
    event.gadget = kHeaderNameGadget;
    event.buttons = 1;
    event.y = 10;
    cTimelineLayerOptions::HandleEvent(header, kPress, &event);
    EXPECT_NE(GetRunningTimelineDrag(eTimelineDragSlot::kHeaders), nullptr);
    cTimelineLayerOptions::HandleEvent(header, kRelease, &event);
    EXPECT_EQ(GetRunningTimelineDrag(eTimelineDragSlot::kHeaders), nullptr);
    EXPECT_EQ(mClip->mCurrentLayer, s);
    Layers().SyncRows();
    EXPECT_EQ(BarWindow(s)->mHeight, 79);
    EXPECT_EQ(Layers().FindHeader(s)->GetWindow()->mHeight, 79);
    EXPECT_EQ(BarWindow(a)->mHeight, kRow);
    cRGBABlock* image = cAIRequester::GetGadgetImage(BarWindow(s), kTimeBarGadget, false);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Height(), 79);
}

// Which drag a press starts, by zone, button, double click, modifiers, layer lock and zoom. Layer A holds "A--B"
// over frames 0 to 3 (the bar from x = 100 to 260), layer C "C" at frame 0 below it. Every started drag holds the row
// and Escape takes it back without a change.
TEST_F(TimelineRowWindows, APressStartsTheDragOfItsPlace) {
    cLayer* a = Add("A", "A--B", 0);
    cLayer* c = Add("C", "CD", 0);
    AttachRows();
    struct cCase {
        const char* what;
        double zoom;
        int32_t x;
        int32_t y;
        int32_t button;
        bool doubleClick;
        int32_t modifiers;
        uint32_t flags;       // layer flags of A
        bool imageSelection;  // frames 1 and 2 of A selected
        const char* expected; // the drag started
    };
    const int32_t z = 40; // the bar zone's height
    const cCase cases[] = {
        {"middle of a frame", 1.0, 100 + kFrame + 20, 20, 1, false, 0, 0, false, "slide"},
        {"end handle in the notch", 1.0, 100 + 2 * kFrame + 35, 35, 1, false, 0, 0, false, "exposure"},
        {"end handle at the top needs the right edge", 1.0, 100 + 2 * kFrame + 35, 10, 1, false, 0, 0, false, "slide"},
        {"right edge at any height", 1.0, 100 + 2 * kFrame + 38, 10, 1, false, 0, 0, false, "exposure"},
        {"inside a repeat: no handle", 1.0, 100 + kFrame + 38, 35, 1, false, 0, 0, false, "slide"},
        {"start handle of B", 1.0, 100 + 3 * kFrame + 2, 3, 1, false, 0, 0, false, "exposure"},
        {"left of the handle zoom", 0.1, 100 + 1 * 4 + 2, 35, 1, false, 0, 0, false, "slide"},
        {"locked: no handles", 1.0, 100 + 2 * kFrame + 35, 35, 1, false, 0, cLayer::kFlagLocked, false, "slide"},
        {"position locked refuses", 1.0, 100 + kFrame + 20, 20, 1, false, 0, cLayer::kFlagLockPosition, false, "none"},
        {"start trim, lower half", 1.0, 95, 30, 1, false, 0, 0, false, "trim"},
        {"start trim x in the upper half", 1.0, 95, 10, 1, false, 0, 0, false, "none"},
        {"end trim, upper half", 1.0, 265, 10, 1, false, 0, 0, false, "trim"},
        {"trim of a locked layer", 1.0, 95, 30, 1, false, 0, cLayer::kFlagLocked, false, "none"},
        {"far right of the bar", 1.0, 390, 10, 1, false, 0, 0, false, "none"},
        {"pan", 1.0, 150, 20, 1, false, 4, 0, false, "pan"},
        {"zoom", 1.0, 150, 20, 2, false, 4, 0, false, "zoom"},
        {"bar line", 1.0, 150, z + 5, 1, false, 0, 0, false, "select"},
        {"bar line with shift", 1.0, 150, z + 5, 1, false, 1, 0, false, "select"},
        {"grab the selected images", 1.0, 100 + kFrame + 20, 20, 1, false, 0, 0, true, "images"},
        {"selected images from the bar line", 1.0, 100 + 2 * kFrame + 20, z + 5, 1, false, 0, 0, true, "images"},
        {"outside the selection slides", 1.0, 100 + 20, 20, 1, false, 0, 0, true, "slide"},
        {"double click in the bar", 1.0, 100 + kFrame + 20, 20, 1, true, 0, 0, false, "none"},
        {"double click on a locked layer", 1.0, 100 + kFrame + 20, 20, 1, true, 0, cLayer::kFlagLocked, false, "slide"},
    };
    const std::string pictureA = Picture(a);
    const std::string pictureC = Picture(c);
    for (const cCase& k : cases) {
        SetSelectionKind(kSelectionNone);
        mClip->mCurrentLayer = a;
        GoToFrame(a, 0);
        a->mFlags = k.flags;
        View().mZoom = k.zoom;
        View().mHorizontalScroll = kScroll;
        if (k.imageSelection) {
            SetSelectionKind(kSelectionImages);
            SelectImageRange(1, 2);
        }
        Layers().SyncRows();
        Send(a, kPress, k.x, k.y, k.button, k.doubleClick, k.modifiers);
        const cTimelineDrag* drag = GetRunningTimelineDrag(eTimelineDragSlot::kTimeBars);
        EXPECT_EQ(KindOf(drag), k.expected) << k.what;
        EXPECT_EQ(Busy(a), drag != nullptr ? 2 : 1) << k.what;
        SendEscape(a);
        EXPECT_EQ(GetRunningTimelineDrag(eTimelineDragSlot::kTimeBars), nullptr) << k.what;
        EXPECT_EQ(Busy(a), 1) << k.what;
        a->mFlags = 0;
        EXPECT_EQ(Picture(a), pictureA) << k.what;
        EXPECT_EQ(Picture(c), pictureC) << k.what;
    }
    SetCursorShape(0);
    // A double click in the bar makes its frame current; in the bar line it selects the whole layer.
    SetSelectionKind(kSelectionNone);
    Send(c, kPress, 100 + kFrame + 20, 20, 1, true, 0);
    EXPECT_EQ(mClip->mCurrentLayer, c);
    EXPECT_EQ(mClip->mCurrentFrame, 1);
    Send(a, kPress, 100 + kFrame + 20, z + 5, 1, true, 0);
    EXPECT_EQ(mClip->mCurrentLayer, a);
    EXPECT_TRUE(IsImageSelectionActive());
    EXPECT_EQ(std::min(GetImageSelectionStart(), GetImageSelectionEnd()), 0);
    EXPECT_EQ(std::max(GetImageSelectionStart(), GetImageSelectionEnd()), 3);
    EXPECT_EQ(GetRunningTimelineDrag(eTimelineDragSlot::kTimeBars), nullptr);
}

// The context button opens the layer's menus (taken down by a queued Escape): the image area's menu over the bar
// and its bar line, the behaviour menus beside the bar. Nothing starts a drag.
TEST_F(TimelineRowWindows, TheContextButtonAndTheBehaviourZonesOpenMenus) {
    cLayer* a = Add("A", "A--B", 0);
    AttachRows();
    mDisplay->PushMotion(300, 300);
    ApplyPending();
    struct cCase {
        int32_t x;
        int32_t y;
        int32_t button;
        bool menu;
    };
    const cCase cases[] = {
        {150, 20, 2, true},   // the image area's menu
        {150, 45, 2, true},   // its bar line
        {70, 10, 1, true},    // behaviour before the first frame
        {290, 10, 1, true},   // behaviour after the last frame
        {50, 10, 1, false},   // too far left of the bar
        {150, 300, 2, false}, // below the row's lines without an animation panel
    };
    for (const cCase& k : cases) {
        mDisplay->PushKey(nPlatform::kKeyEscape, true, "\x1b");
        const size_t queued = mDisplay->PendingEventCount() + size_t(GetInputEventCount());
        Send(a, kPress, k.x, k.y, k.button);
        const bool consumed = mDisplay->PendingEventCount() + size_t(GetInputEventCount()) < queued;
        EXPECT_EQ(consumed, k.menu) << k.x << "," << k.y;
        EXPECT_EQ(GetRunningTimelineDrag(eTimelineDragSlot::kTimeBars), nullptr);
        EXPECT_EQ(Busy(a), 1);
        ResetInputQueue();
        while (mDisplay->PendingEventCount() > 0)
            PollInput(0);
        ResetInputQueue();
    }
    EXPECT_EQ(Picture(a), "0:A--B");
}

// Through the toolkit's press dispatch: a press on the end handle of the exposure of A, moved two frames right and
// released, makes the exposure two frames longer in one undo step that gives the layer back bit for bit.
TEST_F(TimelineRowWindows, DraggingAnExposureEndLengthensItAndOneUndoRestoresIt) {
    cLayer* a = Add("A", "A--B", 0);
    AttachRows();
    const cLayerState before = StateOf(a);
    const int32_t changes = mDocument->GetUndoHistory()->GetChangeCounter();
    const int32_t x = 100 + 2 * kFrame + 35;
    Drag(a, x, 35, {{x + kFrame, 35}, {x + 2 * kFrame, 35}});
    EXPECT_EQ(Picture(a), "0:A----B");
    EXPECT_EQ(GetRunningTimelineDrag(eTimelineDragSlot::kTimeBars), nullptr);
    EXPECT_EQ(Busy(a), 1);
    EXPECT_EQ(mDocument->GetUndoHistory()->GetChangeCounter(), changes + 1);
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_TRUE(StateOf(a) == before);
    EXPECT_EQ(Picture(a), "0:A--B");
}

// A release far outside the panel ends the drag as the last move left it: no drag stays, the row is free again.
TEST_F(TimelineRowWindows, AReleaseOutsideThePanelEndsTheDragCleanly) {
    cLayer* a = Add("A", "A--B", 0);
    AttachRows();
    const int32_t x = 100 + 2 * kFrame + 35;
    Send(a, kPress, x, 35);
    Send(a, kHeld, x + kFrame, 35);
    Send(a, kHeld, 5000, 900);
    Send(a, 202, 5000, 900);
    EXPECT_EQ(GetRunningTimelineDrag(eTimelineDragSlot::kTimeBars), nullptr);
    EXPECT_EQ(Busy(a), 1);
    const std::string after = Picture(a);
    EXPECT_EQ(after.substr(0, 4), "0:A-");
    EXPECT_EQ(after.back(), 'B');
    // A press whose release never came is taken back by the next press.
    Send(a, kPress, x, 35);
    Send(a, kHeld, x + kFrame, 35);
    Send(a, kPress, 100 + 20, 20);
    EXPECT_EQ(Picture(a), after);
    SendEscape(a);
    EXPECT_EQ(Busy(a), 1);
    // A row window that goes away under a drag takes the drag back with it.
    Send(a, kPress, x, 35);
    Send(a, kHeld, x + kFrame, 35);
    ASSERT_EQ(cAIRequester::Delete(BarWindow(a)), 1);
    EXPECT_EQ(GetRunningTimelineDrag(eTimelineDragSlot::kTimeBars), nullptr);
    EXPECT_EQ(Picture(a), after);
}

// A click in the bar line of a layer, through the toolkit, makes that layer and the frame under the pointer current;
// positions far outside the clip land on its frames.
TEST_F(TimelineRowWindows, AClickInTheBarLineMakesTheFrameCurrent) {
    Add("A", "A", 0);
    cLayer* b = Add("B", "BCDEFGHIJKLMNOPQRSTU", 0);
    AttachRows();
    View().mZoom = 0.5; // 20 pixels a frame
    View().mHorizontalScroll = 0;
    Layers().SyncRows();
    Drag(b, 12 * 20 + 10, 45, {});
    EXPECT_EQ(mClip->mCurrentLayer, b);
    EXPECT_EQ(mClip->mCurrentFrame, 12);
    const double far[] = {1.0e12, -1.0e12, std::numeric_limits<double>::quiet_NaN()};
    for (double x : far) {
        Send(b, kPress, x, 45);
        Send(b, kRelease, x, 45);
        EXPECT_GE(mClip->mCurrentFrame, 0) << x;
        EXPECT_LE(mClip->mCurrentFrame, 19) << x;
        EXPECT_EQ(GetRunningTimelineDrag(eTimelineDragSlot::kTimeBars), nullptr);
    }
}

// An animation panel of two tracks: track 1 with keys at frames 2 and 5, track 2 with one at frame 3.
class cTwoTrackPanel : public nAnimPanels::cAnimPanel {
public:
    double GetTime() override { return mTime; }
    void SetTime(double time) override { mTime = time; }
    int32_t GetTrackCount() override { return 2; }
    int32_t GetKeyCount(int32_t track) override {
        return track == 0 ? 3 : track >= 1 && track <= 2 ? int32_t(mKeys[track - 1].size()) : 0;
    }
    double GetKeyTime(int32_t track, int32_t key) override {
        if (track == 0)
            return key < 2 ? mKeys[0][size_t(key)] : mKeys[1][0];
        return mKeys[track - 1][size_t(key)];
    }
    bool IsKeySelected(int32_t track, int32_t key) override { return track >= 1 && mSelected[track - 1][size_t(key)]; }
    void SelectKey(int32_t track, int32_t key, int32_t value) override {
        if (track >= 1 && track <= 2 && key >= 0 && size_t(key) < mKeys[track - 1].size())
            mSelected[track - 1][size_t(key)] = value != 0;
    }
    int32_t CountSelected() const {
        int32_t n = 0;
        for (const auto& track : mSelected)
            for (bool on : track)
                n += on ? 1 : 0;
        return n;
    }
    double mTime = 0;
    std::vector<double> mKeys[2] = {{2.0, 5.0}, {3.0}};
    std::vector<bool> mSelected[2] = {{false, false}, {false}};
};

// Presses in the animation tracks of the current layer: the summary line (line 0) and one line per track below the
// bar line (y from 59). Keys are centred at x = 120 + 40 f; the key-summary bar's caps lie 10 to 20 pixels beyond its
// first and last keys.
TEST_F(TimelineRowWindows, APressInTheAnimationTracksStartsTheKeyDrag) {
    cTwoTrackPanel panel;
    nAnimPanels::SetActiveAnimPanel(&panel);
    cTimelineTracks tracks;
    tracks.mPanelActive = true;
    tracks.mExpanded = true;
    tracks.mTrackCount = 2;
    tracks.mVisibleTracks = 2;
    Layers().SetTracks(tracks);
    cLayer* a = Add("A", "ABCDEFGH", 0);
    AttachRows();
    ASSERT_EQ(BarWindow(a)->mHeight, 41 + 19 + 3 * 19);
    const int32_t top = 59;
    struct cCase {
        const char* what;
        int32_t x;
        int32_t y;
        bool doubleClick;
        const char* expected;
        int32_t selected; // keys selected after the press
    };
    const cCase cases[] = {
        {"key 5 on track 1's line", 320, top + 19 + 9, false, "keys", 1},
        {"key 3 on the summary line", 240, top + 9, false, "keys", 1},
        {"a key's line edge selects nothing: the bar moves", 320, top + 19 + 1, false, "keyrange", 0},
        {"right cap of the summary bar", 335, top + 9, false, "scale", 0},
        {"left cap of the summary bar", 185, top + 9, false, "scale", 0},
        {"left cap of a one-key track", 225, top + 38 + 9, false, "none", 0},
        {"the bar's body", 270, top + 9, false, "keyrange", 0},
        {"past the bar", 390, top + 9, false, "none", 0},
        {"double click on track 1's line", 150, top + 19 + 9, true, "none", 2},
    };
    for (const cCase& k : cases) {
        SetSelectionKind(kSelectionNone);
        panel.mSelected[0] = {false, false};
        panel.mSelected[1] = {false};
        mClip->mCurrentLayer = a;
        View().mHorizontalScroll = kScroll;
        Layers().RedrawLayerRow(a);
        Layers().DrawRowBars();
        ASSERT_EQ(View().mKeyBarLeft, 190) << k.what;
        ASSERT_EQ(View().mKeyBarRight, 331) << k.what;
        Send(a, kPress, k.x, k.y, 1, k.doubleClick, 0);
        EXPECT_EQ(KindOf(GetRunningTimelineDrag(eTimelineDragSlot::kTimeBars)), k.expected) << k.what;
        EXPECT_EQ(panel.CountSelected(), k.selected) << k.what;
        SendEscape(a);
        EXPECT_EQ(Busy(a), 1) << k.what;
    }
    // The scale drag by the right cap holds the first key and moves the last.
    Send(a, kPress, 335, top + 9);
    auto* scale = dynamic_cast<cTimelineDragScaleKeys*>(GetRunningTimelineDrag(eTimelineDragSlot::kTimeBars));
    ASSERT_NE(scale, nullptr);
    EXPECT_EQ(scale->GetFixedEnd(), 2.0);
    EXPECT_EQ(scale->GetMovingEnd(), 5.0);
    SendEscape(a);
    Layers().SetTracks(cTimelineTracks());
    nAnimPanels::SetActiveAnimPanel(nullptr);
}

// The header's switches show the layer's state and a click on one changes it; the collapsed header has one line
// without the position lock, the automatic switches and the blending mode.
TEST_F(TimelineRowWindows, TheHeaderSwitchesChangeTheStateTheyShow) {
    cLayer* a = AddSpanLayer(mClip, kSize, cLayer::kTypeSequence, 0, 3);
    cLayer* image = AddSpanLayer(mClip, kSize, cLayer::kTypeImage, 0, 0);
    mClip->mCurrentLayer = a;
    AttachRows();
    auto header = [](const cLayer* layer) {
        cTimelineLayerOptions* row = Layers().FindHeader(layer);
        return row != nullptr ? row->GetWindow() : nullptr;
    };
    auto release = [&](const cLayer* layer, int32_t gadget, double y = 0.0) {
        cAIRequester* window = header(layer);
        ASSERT_NE(window, nullptr);
        cAIPointerEvent event;
        event.gadget = gadget;
        event.buttons = 1;
        event.y = y;
        cTimelineLayerOptions::HandleEvent(window, kPress, &event);
        cTimelineLayerOptions::HandleEvent(window, kRelease, &event);
    };
    auto has = [&](const cLayer* layer, std::vector<int32_t> ids) {
        std::vector<int32_t> found;
        for (const int32_t id : ids)
            if (header(layer) != nullptr && header(layer)->HasGadget(id))
                found.push_back(id);
        return found;
    };
    const std::vector<int32_t> all = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23};
    EXPECT_EQ(has(a, all), all);
    // An Image layer has no light table and no automatic instance break.
    EXPECT_EQ(has(image, all), (std::vector<int32_t>{10, 11, 12, 13, 14, 16, 17, 18, 20, 21, 22, 23}));

    struct cCase {
        int32_t gadget;
        std::function<bool(const cLayer*)> state;
    };
    auto flag = [](uint32_t bit) { return [bit](const cLayer* layer) { return (layer->mFlags & bit) != 0; }; };
    const cCase cases[] = {
        {kHeaderVisibleGadget, flag(cLayer::kFlagHidden)},
        {kHeaderLightTableGadget, flag(cLayer::kFlagLightTable)},
        {kHeaderPreserveGadget, flag(cLayer::kFlagPreserveTransparency)},
        {kHeaderLockPositionGadget, flag(cLayer::kFlagLockPosition)},
        {kHeaderAutoBreakGadget, [](const cLayer* layer) { return layer->IsAutoBreakInstance(); }},
        {kHeaderAutoStretchGadget, [](const cLayer* layer) { return layer->IsAutoCreateInstance(); }},
        {kHeaderLockGadget, flag(cLayer::kFlagLocked)},
    };
    for (const cCase& c : cases) {
        const bool before = c.state(a);
        release(a, c.gadget);
        EXPECT_NE(c.state(a), before) << c.gadget;
        release(a, c.gadget);
        EXPECT_EQ(c.state(a), before) << c.gadget;
    }
    // The stencil goes off, positive, negative, off, positive (0 off, 1 positive, 2 negative).
    std::vector<int32_t> stencils;
    for (int32_t i = 0; i < 4; ++i) {
        release(a, kHeaderStencilGadget);
        const bool on = (a->mFlags & cLayer::kFlagStencil) != 0;
        stencils.push_back(!on ? 0 : (a->mFlags & cLayer::kFlagStencilInverted) != 0 ? 2 : 1);
    }
    EXPECT_EQ(stencils, (std::vector<int32_t>{1, 2, 0, 1}));
    // The step buttons: the upper half goes to the previous mode of the list, the lower half to the next.
    const int32_t mode = a->mBlendingMode;
    release(a, kHeaderModeStepGadget, 2 + 2 * 19 + 15);
    EXPECT_EQ(a->mBlendingMode, GetNextBlendingMode(mode));
    release(a, kHeaderModeStepGadget, 2 + 2 * 19 + 2);
    EXPECT_EQ(a->mBlendingMode, mode);
    // An event with another record (the colour read under the pointer) is passed by.
    cAIColorReadEvent read;
    read.gadget = kHeaderVisibleGadget;
    const uint32_t flags = a->mFlags;
    EXPECT_EQ(cTimelineLayerOptions::HandleEvent(header(a), kColorRead, &read), 1);
    EXPECT_EQ(a->mFlags, flags);
    // The arrow collapses the row: one line of 22 with the name, the opacity and the five switches.
    release(a, kHeaderCollapseGadget);
    EXPECT_NE(a->mSmall, 0);
    Layers().SyncRows();
    ASSERT_NE(header(a), nullptr);
    EXPECT_EQ(header(a)->mHeight, 22);
    EXPECT_EQ(has(a, all), (std::vector<int32_t>{10, 11, 12, 13, 14, 15, 16, 17, 21}));
    release(a, kHeaderCollapseGadget);
    EXPECT_EQ(a->mSmall, 0);
}

// Events of a layer's header window, as the toolkit sends them: a gadget's position is relative to the gadget, the
// empty area's (gadget 0) to the window.
class TimelineHeaderEvents : public TimelineRowWindows {
protected:
    static cAIRequester* Header(const cLayer* layer) {
        cTimelineLayerOptions* row = Layers().FindHeader(layer);
        return row != nullptr ? row->GetWindow() : nullptr;
    }
    static int64_t SendHeader(const cLayer* layer, uint32_t code, int32_t gadget, double y, int32_t buttons = 1,
                              bool doubleClick = false, int32_t modifiers = 0) {
        cAIRequester* window = Header(layer);
        EXPECT_NE(window, nullptr);
        if (window == nullptr)
            return -1;
        cAIPointerEvent event;
        event.gadget = gadget;
        event.x = 5;
        event.y = y;
        event.buttons = buttons;
        event.doubleClick = doubleClick;
        event.modifiers = modifiers;
        return cTimelineLayerOptions::HandleEvent(window, code, &event);
    }
    std::string Order() const {
        std::string order;
        for (cLayer* each = mClip->FirstLayer(); each != nullptr; each = GetNextLayer(mClip, each))
            order += char(each->mName[0]);
        return order;
    }
    void Type(uint32_t key, const char* text) {
        mDisplay->PushKey(key, true, text);
        mDisplay->PushKey(key, false);
    }
};

// A press on the name, the thumbnail or the empty area starts the layer drag; held moves follow the pointer and the
// release reorders: inside the top or bottom 6 pixels of a row the layer goes above or below it, in one undo step.
// Escape takes the drag back; a press released in place makes the layer current.
TEST_F(TimelineHeaderEvents, DraggingAHeaderReordersTheLayers) {
    cLayer* a = Add("A", "A", 0);
    cLayer* b = Add("B", "B", 0);
    cLayer* c = Add("C", "C", 0);
    AttachRows();
    ASSERT_EQ(Order(), "ABC");
    constexpr uint32_t kInnerPress = 116;
    constexpr uint32_t kInnerHeld = 117;
    constexpr uint32_t kInnerReleased = 118;
    struct cCase {
        const char* what;
        cLayer* layer;
        uint32_t press;
        uint32_t held;
        uint32_t release;
        int32_t gadget;
        int32_t toY; // in the header area
        const char* order;
    };
    // The name gadget's top is 2 below its row's top; the empty area starts at the row's top.
    const cCase cases[] = {
        {"name of A below C's bottom edge", a, kPress, kHeld, kRelease, kHeaderNameGadget, 2 * kRow + 57, "BCA"},
        {"empty area of A above B's top edge", a, kInnerPress, kInnerHeld, kInnerReleased, 0, 2, "ABC"},
        {"name of C into the top of the list", c, kPress, kHeld, kRelease, kHeaderNameGadget, -40, "CAB"},
    };
    const int32_t changes = mDocument->GetUndoHistory()->GetChangeCounter();
    int32_t steps = 0;
    for (const cCase& k : cases) {
        SCOPED_TRACE(k.what);
        const int32_t top = Header(k.layer)->mY + (k.gadget != 0 ? 2 : 0);
        EXPECT_EQ(SendHeader(k.layer, k.press, k.gadget, 20), 1);
        ASSERT_NE(GetRunningTimelineDrag(eTimelineDragSlot::kHeaders), nullptr);
        EXPECT_EQ(Busy(k.layer), 2);
        SendHeader(k.layer, k.held, k.gadget, 30);
        SendHeader(k.layer, k.held, k.gadget, k.toY - top);
        SendHeader(k.layer, k.release, k.gadget, k.toY - top);
        EXPECT_EQ(GetRunningTimelineDrag(eTimelineDragSlot::kHeaders), nullptr);
        EXPECT_EQ(Busy(k.layer), 1);
        EXPECT_EQ(Order(), k.order);
        Layers().SyncRows();
        steps = mDocument->GetUndoHistory()->GetChangeCounter() - changes;
    }
    EXPECT_EQ(steps, 3);
    for (int32_t i = 0; i < 3; ++i)
        ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(Order(), "ABC");
    Layers().SyncRows();

    // Escape during the drag: nothing moves, the row is free again, the drop feedback is gone.
    SendHeader(a, kPress, kHeaderNameGadget, 20);
    SendHeader(a, kHeld, kHeaderNameGadget, 2 * kRow + 55);
    cAITypedText typed;
    typed.keyCode = nPlatform::kKeyEscape;
    cTimelineLayerOptions::HandleEvent(Header(a), kTyped, &typed);
    EXPECT_EQ(GetRunningTimelineDrag(eTimelineDragSlot::kHeaders), nullptr);
    EXPECT_EQ(Busy(a), 1);
    EXPECT_EQ(Order(), "ABC");
    for (const cLayer* each : {a, b, c})
        EXPECT_EQ(each->mDropMarker, 0);

    // A click on B's thumbnail-less empty area makes B current; with shift A to B become the layer selection.
    mClip->mCurrentLayer = a;
    SendHeader(b, kInnerPress, 0, 20);
    SendHeader(b, kInnerReleased, 0, 20);
    EXPECT_EQ(mClip->mCurrentLayer, b);
    EXPECT_EQ(SendHeader(c, kPress, kHeaderNameGadget, 10, 1, false, 1), 1);
    EXPECT_EQ(GetRunningTimelineDrag(eTimelineDragSlot::kHeaders), nullptr);
    EXPECT_TRUE(IsLayerSelectionActive());
    EXPECT_EQ(a->mSelected, 0);
    EXPECT_NE(b->mSelected, 0);
    EXPECT_NE(c->mSelected, 0);
}

// A double click on the name edits it in place: the name typed and Enter rename the layer as one undo step, Escape
// leaves it; an unchanged name records nothing.
TEST_F(TimelineHeaderEvents, ADoubleClickOnTheNameRenamesTheLayer) {
    cLayer* a = Add("A", "A", 0);
    AttachRows();
    const int32_t changes = mDocument->GetUndoHistory()->GetChangeCounter();
    Type('I', "I");
    Type('k', "k");
    Type(nPlatform::kKeyReturn, "\r");
    EXPECT_EQ(SendHeader(a, kPress, kHeaderNameGadget, 10, 1, true), 1);
    EXPECT_TRUE(a->mName == u"Ik");
    EXPECT_EQ(GetRunningTimelineDrag(eTimelineDragSlot::kHeaders), nullptr);
    EXPECT_EQ(mDocument->GetUndoHistory()->GetChangeCounter(), changes + 1);

    Type('Z', "Z");
    Type(nPlatform::kKeyEscape, "\x1b");
    SendHeader(a, kPress, kHeaderNameGadget, 10, 1, true);
    EXPECT_TRUE(a->mName == u"Ik");
    Type(nPlatform::kKeyReturn, "\r");
    SendHeader(a, kPress, kHeaderNameGadget, 10, 1, true);
    EXPECT_EQ(mDocument->GetUndoHistory()->GetChangeCounter(), changes + 1);

    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_TRUE(a->mName == u"A");
}

// The colour swatch opens the group chooser (a queued Escape takes it down: nothing changes); a chosen group goes to
// the layer, or to every selected layer when the layer is one of the layer selection.
TEST_F(TimelineHeaderEvents, TheColourSwatchChoosesTheLayersGroup) {
    cLayer* a = Add("A", "A", 0);
    cLayer* b = Add("B", "B", 0);
    cLayer* c = Add("C", "C", 0);
    AttachRows();
    mDisplay->PushMotion(300, 300);
    ApplyPending();
    ASSERT_NE(mClip->mColorGroups, nullptr);
    b->mColorGroup = 3;
    for (const bool locked : {false, true}) {
        SCOPED_TRACE(locked);
        if (locked) {
            // The group protected without a password: the chooser only offers the unlocking, and leaving it keeps
            // the protection.
            nBase::nUserInteraction::SetTextHook([](const cWString&, cWString& value) {
                value = cWString();
                return true;
            });
            ASSERT_TRUE(mClip->mColorGroups->Protect(3));
            nBase::nUserInteraction::SetTextHook(nullptr);
        }
        mDisplay->PushKey(nPlatform::kKeyEscape, true, "\x1b");
        const size_t queued = mDisplay->PendingEventCount() + size_t(GetInputEventCount());
        SendHeader(b, kPress, kHeaderColorGadget, 10);
        EXPECT_LT(mDisplay->PendingEventCount() + size_t(GetInputEventCount()), queued);
        EXPECT_EQ(b->mColorGroup, 3);
        EXPECT_EQ(mClip->mColorGroups->GetFlag(3), locked);
        ResetInputQueue();
        while (mDisplay->PendingEventCount() > 0)
            PollInput(0);
        ResetInputQueue();
    }
    mClip->mColorGroups->ClearFlag(3);
    SetColorGroupOfLayers(b, 4);
    EXPECT_EQ(std::vector<int32_t>({a->mColorGroup, b->mColorGroup, c->mColorGroup}), std::vector<int32_t>({0, 4, 0}));
    mClip->mCurrentLayer = a;
    UpdateLayerSelection(b, kSelectRange);
    ASSERT_TRUE(IsLayerSelectionActive());
    SetColorGroupOfLayers(b, 7);
    EXPECT_EQ(std::vector<int32_t>({a->mColorGroup, b->mColorGroup, c->mColorGroup}), std::vector<int32_t>({7, 7, 0}));
    // Outside 0 to 12 nothing changes.
    SetColorGroupOfLayers(c, 13);
    SetColorGroupOfLayers(c, -1);
    EXPECT_EQ(c->mColorGroup, 0);
}

// A Scribbles layer's expanded header has a fourth line: the colour rendering menu, the squiggles and apply-changes
// switches and the count of its source layers. Clicks reach the switches through the toolkit's dispatch; the
// squiggles switch is one undo step. Other layers and the collapsed row have no such line.
TEST_F(TimelineHeaderEvents, TheScribblesLineShowsAndSwitchesTheLayersState) {
    cLayer* lines = Add("L", "A", 0);
    auto* scribbles = new cLayer(mClip, kSize, kSize, cLayer::kTypeScribbles);
    scribbles->SetNameNarrow("S");
    cMultiProject::InsertLayerAfter(mClip, mClip->LastLayer(), scribbles);
    mClip->mCurrentLayer = lines;
    AttachRows();
    const std::vector<int32_t> line = {kHeaderColorRenderingGadget, kHeaderSourceCountGadget, kHeaderSquigglesGadget,
                                       kHeaderApplyChangesGadget};
    auto has = [&](const cLayer* layer) {
        std::vector<int32_t> found;
        for (const int32_t id : line)
            if (Header(layer) != nullptr && Header(layer)->HasGadget(id))
                found.push_back(id);
        return found;
    };
    EXPECT_EQ(has(scribbles), line);
    EXPECT_TRUE(has(lines).empty());
    // Without sources the count says so (shown in red); one source counts one.
    auto count = [&] {
        const cAIButton* gadget = cAIRequester::FindGadget(Header(scribbles), kHeaderSourceCountGadget);
        return gadget != nullptr ? std::make_pair(Narrow(gadget->mLabel), gadget->mTextColor)
                                 : std::make_pair(std::string(), 0u);
    };
    const std::string words = Narrow(GetLocalizedText(11085176));
    EXPECT_EQ(count(), std::make_pair("0 " + words, 0xffff0000u));
    scribbles->AddScribblesSource(lines->mId);
    Layers().FindHeader(scribbles)->Refresh();
    EXPECT_EQ(count().first, "1 " + words);
    EXPECT_NE(count().second, 0xffff0000u);

    // A click of the left button on a header gadget, as the toolkit dispatches it.
    auto click = [&](const cLayer* layer, int32_t id) {
        cAIRequester* window = Header(layer);
        ASSERT_NE(window, nullptr);
        int32_t sx = 0;
        int32_t sy = 0;
        ASSERT_EQ(window->GadgetToScreen(id, 5, 5, &sx, &sy), 1);
        mDisplay->PushMotion(sx, sy);
        mDisplay->PushButton(nPlatform::kButtonLeft, true, sx, sy);
        ApplyPending();
        mDisplay->PushButton(nPlatform::kButtonLeft, false, sx, sy);
        mDisplay->AdvanceClock(5000);
        cAIButton* gadget = cAIRequester::FindGadget(window, id);
        ASSERT_NE(gadget, nullptr);
        cAIRequester::DispatchInput(window, gadget, kAIInputLeftPress);
        ApplyPending();
    };
    struct cCase {
        int32_t gadget;
        std::function<bool()> state;
        bool undoable;
    };
    const cCase cases[] = {
        {kHeaderSquigglesGadget, [&] { return (scribbles->mFlags & cLayer::kFlagScribblesHidden) != 0; }, true},
        {kHeaderApplyChangesGadget, [&] { return scribbles->GetScribblesApplyChanges(); }, false},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.gadget);
        const bool before = c.state();
        click(scribbles, c.gadget);
        EXPECT_NE(c.state(), before);
        if (c.undoable) {
            ASSERT_EQ(UndoLastChange(), 1);
            EXPECT_EQ(c.state(), before);
        } else {
            click(scribbles, c.gadget);
            EXPECT_EQ(c.state(), before);
        }
    }
    // The source list and the colour rendering menu open on a press (each takes the queued Escape); closed without a
    // choice they keep the sources, the smoothing and the layers.
    mDisplay->PushMotion(300, 300);
    ApplyPending();
    for (const int32_t gadget : {kHeaderSourceCountGadget, kHeaderColorRenderingGadget}) {
        SCOPED_TRACE(gadget);
        mDisplay->PushKey(nPlatform::kKeyEscape, true, "\x1b");
        const size_t queued = mDisplay->PendingEventCount() + size_t(GetInputEventCount());
        SendHeader(scribbles, kPress, gadget, 5);
        EXPECT_LT(mDisplay->PendingEventCount() + size_t(GetInputEventCount()), queued);
        ResetInputQueue();
        while (mDisplay->PendingEventCount() > 0)
            PollInput(0);
        ResetInputQueue();
    }
    EXPECT_FALSE(scribbles->GetScribblesWithAA());
    EXPECT_EQ(mClip->LastLayer(), scribbles);
    cValueArray<int32_t> sources;
    scribbles->GetScribblesSources(sources);
    ASSERT_EQ(sources.Count(), 1);
    EXPECT_EQ(sources[0], lines->mId);
    // The collapsed row has no Scribbles line.
    ToggleLayerExpanded(scribbles);
    Layers().SyncRows();
    EXPECT_TRUE(has(scribbles).empty());
}

// The header's edges: a line across the bottom; a hidden colour group's layer is a strip of the group's colour with
// nothing else; the layer drag's drop marker shows as the selection colour over the background, the top or the
// bottom line.
TEST_F(TimelineHeaderEvents, TheEdgesShowTheHiddenGroupAndTheDropFeedback) {
    cLayer* a = Add("A", "A", 0);
    cLayer* b = Add("B", "B", 0);
    mClip->mCurrentLayer = a;
    ASSERT_NE(mClip->mColorGroups, nullptr);
    b->mColorGroup = 5;
    mClip->mColorGroups->SetVisible(5, false);
    AttachRows();
    auto colourOf = [&](const cLayer* layer, int32_t id) {
        const cRGBABlock* image = cAIRequester::GetGadgetImage(Header(layer), id, false);
        return image != nullptr ? *image->Row(0) : cRGBAPixel{};
    };
    const cRGBAPixel drop = ArgbPixel(GetSchemeColor(34));
    const cRGBAPixel line = ArgbPixel(GetSchemeColor(16));
    ASSERT_NE(Header(b), nullptr);
    EXPECT_EQ(Header(b)->mHeight, 5);
    EXPECT_EQ(Header(b)->mBackgroundColor, mClip->mColorGroups->GetColor(5));
    for (const int32_t id : {10, 11, 12, 13, 21})
        EXPECT_FALSE(Header(b)->HasGadget(id)) << id;
    struct cCase {
        const cLayer* layer;
        int32_t marker;
        bool background;
        bool top;
        bool bottom;
    };
    const cCase cases[] = {
        {a, 0, false, false, false}, {a, 1, true, false, false}, {a, 2, false, true, false},
        {a, 4, false, false, true},  {b, 2, false, true, false}, {b, 4, false, false, true},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.layer == a ? "A " : "B ") << c.marker);
        const_cast<cLayer*>(c.layer)->mDropMarker = c.marker;
        Layers().FindHeader(c.layer)->Refresh();
        const uint32_t background = Header(c.layer)->mBackgroundColor;
        EXPECT_EQ(background == GetSchemeColor(34), c.background);
        // The top line is part of the background unless it shows a drop above the layer.
        EXPECT_EQ(colourOf(c.layer, 9002) == drop, c.top || c.background);
        EXPECT_EQ(colourOf(c.layer, 9001), c.bottom ? drop : line);
        const_cast<cLayer*>(c.layer)->mDropMarker = 0;
    }
}

// An animation panel of two tracks with a name, its first track named.
class cNamedTrackPanel : public cTwoTrackPanel {
public:
    cWString GetName() override { return cWString(u"Camera"); }
    cWString GetTrackName(int32_t track) override { return track == 1 ? cWString(u"Position") : cWString(); }
};

// The current layer's header lists the active animation panel: its disclosure arrow and name on the line below the
// last, and while disclosed a line for each visible track that has a name. The arrow closes and opens the tracks;
// other layers, collapsed headers and a run without a panel have none of these lines.
TEST_F(TimelineHeaderEvents, TheCurrentLayerListsTheAnimationPanelsTracks) {
    cNamedTrackPanel panel;
    nAnimPanels::SetActiveAnimPanel(&panel);
    cTimelineTracks tracks;
    tracks.mPanelActive = true;
    tracks.mExpanded = true;
    tracks.mTrackCount = 2;
    tracks.mVisibleTracks = 2;
    Layers().SetTracks(tracks);
    cLayer* a = Add("A", "AB", 0);
    cLayer* b = Add("B", "B", 0);
    mClip->mCurrentLayer = a;
    AttachRows();
    ASSERT_NE(Header(a), nullptr);
    EXPECT_TRUE(Header(a)->HasGadget(kHeaderTracksArrowGadget));
    auto label = [&](int32_t id) {
        const cAIButton* gadget = cAIRequester::FindGadget(Header(a), id);
        return gadget != nullptr ? Narrow(gadget->mLabel) : std::string("<none>");
    };
    EXPECT_EQ(label(kHeaderPanelNameGadget), "Camera");
    EXPECT_EQ(label(kHeaderFirstTrackGadget), "Position");
    EXPECT_FALSE(Header(a)->HasGadget(kHeaderFirstTrackGadget + 1)) << "the unnamed track has no line";
    EXPECT_FALSE(Header(b)->HasGadget(kHeaderTracksArrowGadget)) << "only the current layer lists them";
    // Every line lies inside the header.
    int32_t x = 0, y = 0, width = 0, height = 0;
    ASSERT_NE(Header(a)->GetGadgetGeometry(kHeaderFirstTrackGadget, &x, &y, &width, &height, false), 0);
    EXPECT_LE(y + height, Header(a)->mInnerHeight);

    // The arrow closes the tracks: the panel's line stays, the tracks' lines go; again, they are back.
    SendHeader(a, kRelease, kHeaderTracksArrowGadget, 5);
    EXPECT_FALSE(Layers().GetTracks().mExpanded);
    Layers().SyncRows();
    Layers().FindHeader(a)->Build();
    EXPECT_TRUE(Header(a)->HasGadget(kHeaderPanelNameGadget));
    EXPECT_FALSE(Header(a)->HasGadget(kHeaderFirstTrackGadget));
    SendHeader(a, kRelease, kHeaderTracksArrowGadget, 5);
    EXPECT_TRUE(Layers().GetTracks().mExpanded);
    Layers().SyncRows();
    Layers().FindHeader(a)->Build();
    EXPECT_TRUE(Header(a)->HasGadget(kHeaderFirstTrackGadget));

    a->mSmall = 1;
    Layers().SyncRows();
    Layers().FindHeader(a)->Build();
    EXPECT_FALSE(Header(a)->HasGadget(kHeaderTracksArrowGadget)) << "collapsed";
    a->mSmall = 0;
    nAnimPanels::SetActiveAnimPanel(nullptr);
    Layers().SyncRows();
    Layers().FindHeader(a)->Build();
    EXPECT_FALSE(Header(a)->HasGadget(kHeaderPanelNameGadget)) << "no panel";
    Layers().SetTracks(cTimelineTracks());
}

// The expanded header's thumbnail shows the layer's image at the current frame (the last one past the layer's end)
// framed inside the gadget, or once the picture handed to the header's refresh; the collapsed header has none. A press
// on it starts the layer drag.
TEST_F(TimelineHeaderEvents, TheThumbnailShowsTheCurrentImage) {
    cLayer* a = Add("A", "AB", 0);
    Add("C", "C", 0);
    AttachRows();
    ASSERT_TRUE(Header(a)->HasGadget(kHeaderThumbnailGadget));
    auto centre = [&] {
        const cRGBABlock* image = cAIRequester::GetGadgetImage(Header(a), kHeaderThumbnailGadget, false);
        EXPECT_NE(image, nullptr);
        return image != nullptr ? nTimelineTest::At(*image, image->Width() / 2, image->Height() / 2) : 0u;
    };
    auto corner = [&] {
        const cRGBABlock* image = cAIRequester::GetGadgetImage(Header(a), kHeaderThumbnailGadget, false);
        return image != nullptr ? nTimelineTest::At(*image, 0, 0) : 1u;
    };
    const std::pair<int32_t, uint32_t> frames[] = {{0, 0xff010000u}, {1, 0xff020000u}, {5, 0xff020000u}};
    for (const auto& [frame, colour] : frames) {
        mClip->mCurrentFrame = frame;
        Layers().FindHeader(a)->Refresh();
        EXPECT_EQ(centre(), colour) << frame;
        // Outside the frame the gadget stays clear.
        EXPECT_EQ(corner(), 0u) << frame;
    }
    // A picture handed to the header's refresh shows once, instead of the layer's image.
    cRGBABlock pending(a->mWidth, a->mHeight);
    const uint32_t green = 0xff00ff00u;
    pending.Fill(&green);
    Layers().RefreshHeader(a, &pending);
    EXPECT_EQ(centre(), green);
    EXPECT_EQ(Layers().FindHeader(a)->GetPendingThumbnail(), nullptr);
    Layers().FindHeader(a)->Refresh();
    EXPECT_EQ(centre(), 0xff020000u) << "the next refresh shows the layer's image again";
    Layers().RefreshHeader(a, nullptr);
    EXPECT_EQ(centre(), 0xff020000u);
    EXPECT_EQ(SendHeader(a, kPress, kHeaderThumbnailGadget, 10), 1);
    EXPECT_NE(GetRunningTimelineDrag(eTimelineDragSlot::kHeaders), nullptr);
    SendHeader(a, kRelease, kHeaderThumbnailGadget, 10);
    EXPECT_EQ(GetRunningTimelineDrag(eTimelineDragSlot::kHeaders), nullptr);
    a->mSmall = 1;
    Layers().SyncRows();
    Layers().FindHeader(a)->Build();
    EXPECT_FALSE(Header(a)->HasGadget(kHeaderThumbnailGadget));
}

// The opacity slider: while it moves nothing is stored or recorded; let go, the value goes through one undoable
// change, one step for the selected unlocked layers of a layer selection.
TEST_F(TimelineHeaderEvents, TheOpacitySliderPreviewsThenSetsWithOneUndoStep) {
    cLayer* a = Add("A", "A", 0);
    cLayer* b = Add("B", "B", 0);
    cLayer* c = Add("C", "C", 0);
    AttachRows();
    ASSERT_TRUE(Header(a)->HasGadget(kHeaderOpacityGadget));
    auto slide = [](const cLayer* layer, uint32_t code, int32_t value) {
        cAIScrollEvent event;
        event.gadget = kHeaderOpacityGadget;
        event.valueX = value;
        return cTimelineLayerOptions::HandleEvent(Header(layer), code, &event);
    };
    auto opacities = [&] { return std::vector<int32_t>{a->mDensity, b->mDensity, c->mDensity}; };
    const int32_t changes = mDocument->GetUndoHistory()->GetChangeCounter();
    EXPECT_EQ(slide(a, 213, 100), 1);
    EXPECT_EQ(slide(a, 213, 300), 1);
    EXPECT_EQ(opacities(), (std::vector<int32_t>{255, 255, 255}));
    EXPECT_EQ(mDocument->GetUndoHistory()->GetChangeCounter(), changes);
    slide(a, 214, 100);
    EXPECT_EQ(opacities(), (std::vector<int32_t>{100, 255, 255}));
    EXPECT_EQ(mDocument->GetUndoHistory()->GetChangeCounter(), changes + 1);
    int32_t total = 0;
    int32_t visible = 0;
    int32_t position = 0;
    Header(a)->GetScrollerValues(kHeaderOpacityGadget, &total, &visible, &position);
    EXPECT_EQ(total, 256);
    EXPECT_EQ(position, 100);

    // B and C selected with A (C locked): B's slider moves A and B in one step.
    mClip->mCurrentLayer = a;
    UpdateLayerSelection(c, kSelectRange);
    c->mFlags |= cLayer::kFlagLocked;
    slide(b, 213, 20);
    EXPECT_EQ(opacities(), (std::vector<int32_t>{100, 255, 255}));
    slide(b, 214, 20);
    EXPECT_EQ(opacities(), (std::vector<int32_t>{20, 20, 255}));
    EXPECT_EQ(mDocument->GetUndoHistory()->GetChangeCounter(), changes + 2);
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(opacities(), (std::vector<int32_t>{100, 255, 255}));
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(opacities(), (std::vector<int32_t>{255, 255, 255}));
}

// The start-frame popup: a toggle (or its text) sets 0, 1 or the typed number at once; the step gadget adds its steps
// to the number, not below 0 unless both qualifiers are held.
TEST_F(TimelineRowWindows, TheStartFramePopupSetsTheClipsStartFrame) {
    AddSpanLayer(mClip, kSize, cLayer::kTypeSequence, 0, 3);
    AttachRows();
    cAIRequester* content = mRows->AddAreaWithCallbacksPx(900, 0, 0, 200, 64, StartFramePopupEvent, nullptr);
    ASSERT_NE(content, nullptr);
    mClip->SetStartFrame(0);
    ASSERT_TRUE(BuildStartFramePopup(content, 0));
    for (const int32_t id : {10, 11, 12, 13, 14, 15, 16, 17})
        EXPECT_TRUE(content->HasGadget(id)) << id;
    auto selected = [&] {
        std::vector<int32_t> on;
        for (const int32_t id : {10, 12, 14})
            if (content->IsGadgetSelected(id))
                on.push_back(id);
        return on;
    };
    EXPECT_EQ(selected(), (std::vector<int32_t>{10}));
    struct cCase {
        const char* name;
        uint32_t code;
        int32_t gadget;
        int32_t value;
        int32_t modifiers;
        int32_t startFrame;
        std::vector<int32_t> selected;
    };
    const cCase cases[] = {
        {"the text of one", 201, 13, 0, 0, 1, {12}},
        {"three steps up", 212, 17, 3, 0, 3, {14}},
        {"five steps down stop at 0", 212, 17, -5, 0, 0, {14}},
        {"four up", 212, 17, 4, 0, 4, {14}},
        {"with both qualifiers below 0", 212, 17, -6, 3, -2, {14}},
        {"zero", 201, 10, 0, 0, 0, {10}},
        {"the number again", 201, 14, 0, 0, -2, {14}},
    };
    for (const cCase& c : cases) {
        cAIPointerEvent event;
        event.gadget = c.gadget;
        event.value = c.value;
        event.modifiers = c.modifiers;
        StartFramePopupEvent(content, c.code, &event);
        EXPECT_EQ(mClip->GetStartFrame(), c.startFrame) << c.name;
        EXPECT_EQ(selected(), c.selected) << c.name;
    }
    mClip->SetStartFrame(0);
}

// The background popup shows the clip's mode on its toggles and its colours on its buttons; a toggle or its text sets
// the mode at once.
TEST_F(TimelineRowWindows, TheBackgroundPopupSetsTheClipsBackgroundMode) {
    AddSpanLayer(mClip, kSize, cLayer::kTypeSequence, 0, 3);
    AttachRows();
    cAIRequester* content = mRows->AddAreaWithCallbacksPx(901, 0, 0, 191, 64, BackgroundPopupEvent, nullptr);
    ASSERT_NE(content, nullptr);
    mClip->mBackgroundFlags = cMultiProject::kBackgroundPlain;
    mClip->mBackgroundColor1 = 0xff123456u;
    // The keys of ToggleBackgroundMode end every row, right-aligned at the popup's right edge; the colour buttons
    // stand left of them, the nearest 20 pixels left of the keys' text.
    struct cShortcutHooks : nTimelineMenus::cTimelineMenuHooks {
        cWString GetActionShortcuts(const cWString& action) override {
            return action == cWString(u"ToggleBackgroundMode") ? cWString(u"Ctrl+B") : cWString();
        }
    } hooks;
    nTimelineMenus::InstallHooks(&hooks);
    const bool built = BuildBackgroundPopup(content);
    nTimelineMenus::InstallHooks(nullptr);
    ASSERT_TRUE(built);
    for (const int32_t id : {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21})
        EXPECT_TRUE(content->HasGadget(id)) << id;
    auto left = [&](int32_t id) { return cAIRequester::FindGadget(content, id)->mX1 - content->mInnerLeft; };
    for (const int32_t keys : {12, 16, 21}) {
        EXPECT_TRUE(cAIRequester::FindGadget(content, keys)->mLabel == u"Ctrl+B") << keys;
        int32_t width = 0;
        int32_t height = 0;
        cAIRequester::GetGadgetSize(content, keys, &width, &height);
        EXPECT_EQ(left(keys) + width, content->mInnerWidth) << keys;
        EXPECT_GT(width, 8) << keys;
    }
    EXPECT_EQ(left(15), left(16) - 20);
    EXPECT_EQ(left(20), left(21) - 20);
    EXPECT_EQ(left(19), left(21) - 40);
    const cRGBABlock* swatch = cAIRequester::GetGadgetImage(content, 15, false);
    ASSERT_NE(swatch, nullptr);
    EXPECT_EQ(nTimelineTest::At(*swatch, 3, 3), 0xff123456u);
    auto mode = [&] { return mClip->mBackgroundFlags & cMultiProject::kBackgroundModeMask; };
    auto selected = [&] {
        std::vector<int32_t> on;
        for (const int32_t id : {10, 13, 17})
            if (content->IsGadgetSelected(id))
                on.push_back(id);
        return on;
    };
    EXPECT_EQ(selected(), (std::vector<int32_t>{13}));
    const std::tuple<int32_t, uint32_t, int32_t> cases[] = {
        {18, cMultiProject::kBackgroundChecker, 17}, {10, 0u, 10}, {14, cMultiProject::kBackgroundPlain, 13}};
    for (const auto& [gadget, flags, toggle] : cases) {
        cAIPointerEvent event;
        event.gadget = gadget;
        BackgroundPopupEvent(content, 201, &event);
        EXPECT_EQ(mode(), flags) << gadget;
        EXPECT_EQ(selected(), (std::vector<int32_t>{toggle})) << gadget;
    }
}

// A colour button of the background popup picks from the screen: a click takes the colour under the pointer (opaque)
// as the colour the button stands for, shown on every button of that colour; Escape keeps the stored colours and
// puts them back on the buttons after the pick showed others.
TEST_F(TimelineRowWindows, TheBackgroundPopupsColourButtonsPickFromTheScreen) {
    AttachRows();
    cAIRequester* content = mRows->AddAreaWithCallbacksPx(901, 0, 0, 191, 64, BackgroundPopupEvent, nullptr);
    ASSERT_NE(content, nullptr);
    mClip->mBackgroundFlags = cMultiProject::kBackgroundChecker;
    mClip->mBackgroundColor1 = 0xff112233u;
    mClip->mBackgroundColor2 = 0xff445566u;
    ASSERT_TRUE(BuildBackgroundPopup(content));
    auto swatch = [&](int32_t id) {
        const cRGBABlock* image = cAIRequester::GetGadgetImage(content, id, false);
        return image != nullptr ? nTimelineTest::At(*image, 3, 3) : 0u;
    };
    uint32_t underPointer = 0;
    GetOpaqueColorAtPointer(&underPointer, 400, 200);
    underPointer |= 0xff000000u;
    ASSERT_NE(underPointer, 0xff112233u);
    struct cCase {
        const char* name;
        int32_t button;
        bool escape;
        uint32_t first, second;
    } const cases[] = {
        {"the checkerboard's first colour", 19, false, underPointer, 0xff445566u},
        {"the second colour, cancelled", 20, true, underPointer, 0xff445566u},
        {"the second colour", 20, false, underPointer, underPointer},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        mDisplay->PushMotion(400, 200);
        if (c.escape) {
            mDisplay->PushKey(nPlatform::kKeyEscape, true, "\x1b");
        } else {
            mDisplay->PushButton(nPlatform::kButtonLeft, true, 400, 200);
            mDisplay->PushButton(nPlatform::kButtonLeft, false, 400, 200);
        }
        cAIPointerEvent event;
        event.gadget = c.button;
        BackgroundPopupEvent(content, 201, &event);
        EXPECT_EQ(mClip->mBackgroundColor1, c.first);
        EXPECT_EQ(mClip->mBackgroundColor2, c.second);
        EXPECT_EQ(swatch(15), c.first);
        EXPECT_EQ(swatch(19), c.first);
        EXPECT_EQ(swatch(20), c.second);
        EXPECT_EQ(mClip->mBackgroundFlags & cMultiProject::kBackgroundModeMask, cMultiProject::kBackgroundChecker);
        ResetInputQueue();
        ResetInputState();
    }
}

} // namespace
