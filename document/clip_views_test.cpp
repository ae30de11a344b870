/*
 * Checks how a clip works with its attached views: activity, event delivery, deferred redraws,
 * picking, hit tests and overlay drawing. The fixture opens a 100 by 50 clip, and recording views
 * and overlays attached to it log what reaches them, so a test acts through the clip or the free
 * functions and then compares the logs. The active view, the pointer view, the update callback,
 * the freeze flag and the installed hooks live outside the fixture, so TearDown puts them back for
 * the next test. Views owned by the fixture may stay attached until the clip closes, while views
 * local to a test must be detached, or their clip closed, before they go out of scope.
 */
#include "document/clip_views.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "document/frame_composition.h"
#include "document/internal/clip_test_support.h"
#include "document/internal/clip_view_test_support.h"
#include "document/undo.h"
#include "image/rgba_block.h"

namespace {

constexpr uint32_t kZoom = cClipView::kKindZoomWindow;
// Limits a recorder to the two activity events, so an expected list can be exact. Events sent
// without looking at the mask still arrive, as the bring-forward notice in the wrap-around test
// does.
constexpr uint32_t kActivity = cClipView::kEventActivated | cClipView::kEventLostActive;

// One object plays both the main window and the toolkit, so a test sets the program's state
// through plain fields: the quitting flag, the mouse button and the window reported under the
// pointer. The same position-independent window is reported for any point.
class cWindowRecorder : public nMainWindow::cMainWindowObserver, public nToolkit::cToolkitHooks {
public:
    bool IsQuitting() override { return quitting; }
    bool IsMouseButtonDown() override { return buttonDown; }
    void RefreshPointerState() override { ++pointerRefreshes; }
    void* GetWindowUnderPoint(int32_t, int32_t) override { return windowUnderPoint; }

    bool quitting = false;
    bool buttonDown = false;
    // Counts how often a press was passed on; OnPress is expected to raise it by one.
    int32_t pointerRefreshes = 0;
    // Compared by address with the window given to PointFilter; what it points to does not matter,
    // so tests use the address of a local int.
    void* windowUnderPoint = nullptr;
};

// Undo and redo step for a history entry whose content is irrelevant; PushChange needs the entry
// just to move the change counter.
int32_t NoStep(void*) {
    return 1;
}

// Shared setup for the view tests. The recorders are members, so they outlive the clip that
// TearDown closes and can still take its Close calls.
class ClipViews : public cClipTest {
protected:
    void SetUp() override {
        // The hooks go in before the document is opened and come out last in TearDown, so opening,
        // closing and detaching all run against mWindow.
        nMainWindow::InstallHooks(&mWindow);
        nToolkit::InstallHooks(&mWindow);
        OpenDocument(100, 50, u"clip");
    }
    void TearDown() override {
        // The base class must go first: closing the clip detaches the views still attached, which
        // asks the hooks whether the program is quitting and gives up the active and pointer views
        // checked below.
        cClipTest::TearDown();
        // Closing the clip detached every view: no active or pointer view is left behind.
        EXPECT_EQ(GetActiveView(), nullptr);
        EXPECT_EQ(GetPointerView(), nullptr);
        SetUpdateCallback(nullptr);
        gCallbackUpdates.clear();
        // Two tests end while updates are still frozen and rely on this call; one thaw is enough
        // however many freezes came before.
        ThawViewUpdates();
        nMainWindow::InstallHooks(nullptr);
        nToolkit::InstallHooks(nullptr);
    }

    cRecordingClipView& Attach(cRecordingClipView& view) {
        // AttachView takes the clip from the view, so the pointer has to be set first. The silent
        // flag keeps the initial full redraw out of the records.
        view.mClip = mClip;
        AttachView(&view, true);
        return view;
    }

    // Empties the events, redraws and closes. Pixels, event data, line counts and pick counts
    // carry on, so checks on those count from the start of the test.
    static void ClearRecords(std::initializer_list<cRecordingClipView*> views) {
        for (cRecordingClipView* view : views) {
            view->events.clear();
            view->redraws.clear();
            view->closes.clear();
        }
    }

    // One change on the document's history, so its undo change counter moves.
    void PushChange() { ASSERT_NE(PushUndo(cWString(u"change"), this, NoStep, NoStep, nullptr, nullptr), nullptr); }

    cWindowRecorder mWindow;
    cRecordingClipView mA{kZoom, kActivity};
    cRecordingClipView mB{kZoom, kActivity};
    // Hears about gaining the activity but not about losing it, and its kind of 0 keeps it out of
    // the zoom window cycle.
    cRecordingClipView mNavigator{0, cClipView::kEventActivated};
    // Carries the deferred bit, so region updates and pixels should only grow its pending area; of
    // the events, its mask subscribes to the frame rate.
    cRecordingClipView mExternal{0, cClipView::kMaskExternalDisplay | cClipView::kEventDeferred};
};

// Follows the activity through four calls, of which the repeated and the final one must add
// nothing to the receiving view's log.
TEST_F(ClipViews, ActiveViewChangesAreSentAsTheMasksAllow) {
    Attach(mA);
    Attach(mNavigator);
    SetActiveView(&mA);
    EXPECT_EQ(mA.events, std::vector<uint32_t>{cClipView::kEventActivated});
    SetActiveView(&mA);
    // Making the active view active again is not a change, so no second notice is sent.
    EXPECT_EQ(mA.events.size(), 1u);
    SetActiveView(&mNavigator);
    EXPECT_EQ(mA.events, (std::vector<uint32_t>{cClipView::kEventActivated, cClipView::kEventLostActive}));
    EXPECT_EQ(mNavigator.events, std::vector<uint32_t>{cClipView::kEventActivated});
    // The navigator does not subscribe to losing the activity.
    SetActiveView(nullptr);
    EXPECT_EQ(mNavigator.events.size(), 1u);
    EXPECT_EQ(GetActiveView(), nullptr);
}

// The list holds A, navigator, B. From B, next wraps round to A; from A, previous wraps back to B;
// from B, previous steps over the navigator to A.
TEST_F(ClipViews, NextAndPreviousZoomWindowsWrapAround) {
    Attach(mA);
    Attach(mNavigator); // not a zoom window: skipped
    Attach(mB);
    EXPECT_EQ(mClip->CountZoomWindows(), 2);
    SetActiveView(&mB);
    // Drops the activation B has just received, so the lists below hold the effects of cycling
    // alone.
    ClearRecords({&mA, &mB});

    mClip->ActivateNextZoomWindow();
    EXPECT_EQ(GetActiveView(), &mA);
    // Bring-forward comes before activation and arrives although A's mask has no bit for it, so
    // cycling delivers it directly and not through the mask.
    EXPECT_EQ(mA.events, (std::vector<uint32_t>{cClipView::kEventBringForward, cClipView::kEventActivated}));
    EXPECT_EQ(mB.events, std::vector<uint32_t>{cClipView::kEventLostActive});
    mClip->ActivatePreviousZoomWindow();
    EXPECT_EQ(GetActiveView(), &mB);
    mClip->ActivatePreviousZoomWindow();
    EXPECT_EQ(GetActiveView(), &mA);

    // The active view is not a zoom window of the clip: nothing happens.
    SetActiveView(&mNavigator);
    ClearRecords({&mA, &mB});
    mClip->ActivateNextZoomWindow();
    EXPECT_EQ(GetActiveView(), &mNavigator);
    EXPECT_TRUE(mA.events.empty());
    // With one zoom window left there is nothing to cycle through.
    DetachView(&mB, 0);
    // This call accounts for the single activation expected below; the cycling call after it must
    // add neither a bring-forward nor another activation.
    SetActiveView(&mA);
    mClip->ActivateNextZoomWindow();
    EXPECT_EQ(mA.events, std::vector<uint32_t>{cClipView::kEventActivated});
}

// Walks the activity down from two zoom windows to none and checks what each detached view is
// told.
TEST_F(ClipViews, DetachingHandsTheActivityToAnotherZoomWindow) {
    Attach(mA);
    Attach(mB);
    SetActiveView(&mA);
    DetachView(&mA, 0);
    EXPECT_EQ(GetActiveView(), &mB);
    EXPECT_EQ(mA.closes, std::vector<int32_t>{0});
    // Detaching undoes both sides of the link: the view's clip pointer is cleared and the clip's
    // list no longer holds the node.
    EXPECT_EQ(mA.mClip, nullptr);
    EXPECT_EQ(mClip->mViews.Contains(&mA), nullptr);

    // The only zoom window leaves no active view; while quitting the reason carries 0x1.
    mWindow.quitting = true;
    DetachView(&mB, 0);
    EXPECT_EQ(GetActiveView(), nullptr);
    // The caller's reason 0 becomes 0 | 0x1 = 1, as the quitting flag is combined with the reason
    // given.
    EXPECT_EQ(mB.closes, std::vector<int32_t>{cClipView::kCloseQuitting});
    // A view that is not listed any more is not closed twice.
    DetachView(&mB, 0);
    EXPECT_EQ(mB.closes.size(), 1u);
}

// The active view belongs to the current clip. The other clip has no views to take over, so
// switching leaves none active, and A is told it lost the activity.
TEST_F(ClipViews, SwitchingClipsLetsGoOfTheActiveView) {
    auto* other = new cMultiProject(100, 50, cWString(u"other"), 24.0, 1.0, 0, 0, mDocument.get());
    Attach(mA);
    SetActiveView(&mA);
    ASSERT_EQ(MakeProjectCurrent(other->mId), other->mId);
    EXPECT_EQ(GetActiveView(), nullptr);
    EXPECT_EQ(mA.events, (std::vector<uint32_t>{cClipView::kEventActivated, cClipView::kEventLostActive}));
    // The fixture's clip is made current again first, so the clip closed below is not the current
    // one.
    ASSERT_EQ(MakeProjectCurrent(mClip->mId), mClip->mId);
    cMultiProject::Close(other);
}

// Closing the clip, not the views, must end every attachment, for a zoom window and a deferred
// display alike.
TEST_F(ClipViews, DestroyingTheClipClosesItsViews) {
    Attach(mA);
    Attach(mExternal);
    SetActiveView(&mA);
    cMultiProject::Close(mClip);
    // Close has destroyed the clip, so the fixture's pointer must not be used again, not even by
    // TearDown.
    mClip = nullptr;
    EXPECT_EQ(mA.closes, std::vector<int32_t>{cClipView::kCloseClipDestroyed});
    EXPECT_EQ(mExternal.closes, std::vector<int32_t>{cClipView::kCloseClipDestroyed});
    EXPECT_EQ(GetActiveView(), nullptr);
    EXPECT_EQ(mA.mClip, nullptr);
}

// Compares an immediate view, which draws each change as it comes, with a deferred one, which
// collects changes and draws them together once the history has moved.
TEST_F(ClipViews, ADeferredViewRedrawsOnceAfterTheStrokeIsRecorded) {
    Attach(mA);
    Attach(mExternal);
    // Brings the view level with the history. A flush draws only once the counter has passed this
    // stamp, so the first flush below must do nothing.
    mExternal.mImageStamp = History().GetChangeCounter();
    // The stroke: several updates, and pixels written one by one.
    mClip->UpdateRegion(5, 5, 1, 1, 0);
    mClip->UpdateRegion(70, 40, 1, 1, 0);
    WriteDisplayPixel(99, 49, 0);
    // The two region updates arrive as redraws and the single pixel separately through SetPixel,
    // which is why the two logs are checked apart.
    EXPECT_EQ(mA.redraws.size(), 2u);
    EXPECT_EQ(mA.pixels, (std::vector<cRedraw>{{99, 49, 1, 1, 0}}));
    EXPECT_TRUE(mExternal.redraws.empty());
    EXPECT_TRUE(mExternal.pixels.empty());
    // Two updates and one pixel were merged into the pending area; the count shows that none was
    // dropped although nothing was drawn.
    EXPECT_EQ(mExternal.mPendingCount, 3);

    // Nothing is drawn until the change is on the history.
    FlushAllPendingRects();
    EXPECT_TRUE(mExternal.redraws.empty());
    PushChange();
    FlushAllPendingRects();
    // One redraw replaces three changes. The right and bottom edges are inclusive, so 99 and 49
    // give a width of 100 and a height of 50 from the origin.
    EXPECT_EQ(mExternal.redraws, (std::vector<cRedraw>{{0, 0, 100, 50, 0}}));
    EXPECT_EQ(mExternal.mPendingCount, 0);
    // The flush above emptied the pending area, so another one has nothing to draw.
    FlushAllPendingRects();
    EXPECT_EQ(mExternal.redraws.size(), 1u);

    // Pixels outside the clip and updates while frozen reach nobody.
    WriteDisplayPixel(100, 0, 0);
    WriteDisplayPixel(-1, 0, 0);
    FreezeViewUpdates();
    WriteDisplayPixel(1, 1, 0);
    EXPECT_EQ(mA.pixels.size(), 1u);
    EXPECT_EQ(mExternal.mPendingCount, 0);
}

TEST_F(ClipViews, EventsReachTheViewsThatSubscribe) {
    // The project window mask holds the video-frame bit 0x400000 but neither 0x2000 nor 0x4000,
    // which makes it the opposite of the view below.
    cRecordingClipView window(kZoom, cClipView::kMaskProjectWindow);
    // Subscribes to 0x2000 alone. SendViewEvent picks receivers of that event by the video-frame
    // bit, so this view gets nothing from it, yet NotifyViews does reach it.
    cRecordingClipView resumeOnly(0, cClipView::kEventVideoResume);
    Attach(window);
    Attach(resumeOnly);
    Attach(mExternal);
    struct cCase {
        uint32_t event;
        bool window, resumeOnly, external;
    };
    // The external display's bits are 0x22 and the deferred setting, so of these five events just
    // the frame rate, 0x20, matches it.
    const cCase cases[] = {
        {cClipView::kEventVideoResume, true, false, false}, // received through the video-frame bit
        {cClipView::kEventVideoPause, true, false, false},   {cClipView::kEventFrameRate, true, false, true},
        {cClipView::kEventTitleChanged, true, false, false}, {cClipView::kEventFrameOrLayer, true, false, false},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.event);
        ClearRecords({&window, &resumeOnly, &mExternal});
        SendViewEvent(mClip, c.event);
        EXPECT_EQ(window.events, c.window ? std::vector<uint32_t>{c.event} : std::vector<uint32_t>{});
        EXPECT_EQ(resumeOnly.events, c.resumeOnly ? std::vector<uint32_t>{c.event} : std::vector<uint32_t>{});
        EXPECT_EQ(mExternal.events, c.external ? std::vector<uint32_t>{c.event} : std::vector<uint32_t>{});
    }

    // NotifyViews: any shared bit; the mask is the event delivered, with its data.
    ClearRecords({&window, &resumeOnly, &mExternal});
    // The mask is 0x20 | 0x2000 = 0x2020. The resume-only view matches through 0x2000 and the
    // external display through 0x20, and both get the whole mask, not the bit they share.
    // NotifyViews does not redirect the video events.
    NotifyViews(mClip, cClipView::kEventFrameRate | cClipView::kEventVideoResume, 42);
    EXPECT_EQ(resumeOnly.events, std::vector<uint32_t>{cClipView::kEventFrameRate | cClipView::kEventVideoResume});
    EXPECT_EQ(resumeOnly.data, std::vector<intptr_t>{42});
    EXPECT_EQ(mExternal.events.size(), 1u);
    // A broadcast reaches every view whatever its mask.
    mClip->BroadcastToViews(7);
    EXPECT_EQ(resumeOnly.events.back(), cClipView::kEventBroadcast);
    EXPECT_EQ(window.data.back(), 7);
    EXPECT_EQ(mExternal.events.back(), cClipView::kEventBroadcast);

    // Both views are locals and would be gone when TearDown closes the clip, so they leave its
    // list here.
    DetachView(&window, 0);
    DetachView(&resumeOnly, 0);
}

// The view of the current clip is attached first, so the expected order cannot come from the order
// of attaching.
TEST_F(ClipViews, DisplayChangeReachesTheOtherClipsFirst) {
    auto* other = new cMultiProject(100, 50, cWString(u"other"), 24.0, 1.0, 0, 0, mDocument.get());
    std::vector<const cClipView*> order;
    // Views of this class share one vector and append themselves to it, which gives the order of
    // delivery across clips; separate event logs could not show that.
    class cOrderView : public cClipView {
    public:
        explicit cOrderView(std::vector<const cClipView*>& order) : mOrder(order) { mEventMask = kEventDisplayChange; }
        void Notify(uint32_t, intptr_t) override { mOrder.push_back(this); }
        std::vector<const cClipView*>& mOrder;
    };
    cOrderView current(order);
    cOrderView elsewhere(order);
    current.mClip = mClip;
    elsewhere.mClip = other;
    AttachView(&current, true);
    AttachView(&elsewhere, true);
    NotifyDisplayChange(nullptr);
    EXPECT_EQ(order, (std::vector<const cClipView*>{&elsewhere, &current}));
    // With a clip given, just that clip's views are told: one more entry, making three, and it is
    // the current view's.
    NotifyDisplayChange(mClip);
    EXPECT_EQ(order.back(), &current);
    EXPECT_EQ(order.size(), 3u);
    DetachView(&current, 0);
    // Closing the other clip also detaches its view, so that one needs no DetachView call.
    cMultiProject::Close(other);
    EXPECT_EQ(elsewhere.mClip, nullptr);
}

// Covers the three ways a pick is answered: by the first view that holds the point, by the active
// view when none does, and by the pointer view while the button is held.
TEST_F(ClipViews, PickingAsksTheViewsInOrderThenTheActiveView) {
    double x = 0.0;
    double y = 0.0;
    EXPECT_FALSE(PickViewPoint(1.0, 2.0, x, y)); // no views
    Attach(mA);
    Attach(mB);
    mB.hits = true;
    mB.offset = 10.0;
    EXPECT_TRUE(PickViewPoint(1.0, 2.0, x, y));
    // The recorder adds its offset to the window position: 1 + 10 = 11 and 2 + 10 = 12.
    EXPECT_EQ(x, 11.0);
    EXPECT_EQ(y, 12.0);
    EXPECT_TRUE(GetLastPickResult());
    // A was attached first, so it was asked once and refused before B answered.
    EXPECT_EQ(mA.picks, 1);

    // No view holds the point: the active view answers anyway.
    mB.hits = false;
    // With no view holding the point and no active view to fall back on, the pick fails.
    EXPECT_FALSE(PickViewPoint(1.0, 2.0, x, y));
    EXPECT_FALSE(GetLastPickResult());
    SetActiveView(&mA);
    mA.offset = 5.0;
    // The fallback maps the point, 1 + 5 = 6, and the pick returns true, but GetLastPickResult
    // stays false. That is how a caller tells a real hit from a position outside the views.
    EXPECT_TRUE(PickViewPoint(1.0, 2.0, x, y));
    EXPECT_EQ(x, 6.0);
    EXPECT_FALSE(GetLastPickResult());

    // A press makes the view the pointer view: it alone answers while the button is held.
    mB.OnPress();
    EXPECT_EQ(GetPointerView(), &mB);
    EXPECT_EQ(mWindow.pointerRefreshes, 1);
    mWindow.buttonDown = true;
    const int32_t picksOfA = mA.picks;
    // B refuses the point, and A is not asked even though it is the active view: a held pointer
    // view shuts out both the search and the fallback.
    EXPECT_FALSE(PickViewPoint(1.0, 2.0, x, y));
    EXPECT_EQ(mA.picks, picksOfA);
    EXPECT_EQ(GetPointerView(), &mB);
    // Released: the pointer view lets go.
    mWindow.buttonDown = false;
    // The pointer view is let go during a pick, not at the moment the button comes up, so a pick
    // has to run before the check.
    PickViewPoint(1.0, 2.0, x, y);
    EXPECT_EQ(GetPointerView(), nullptr);
}

// A view that maps like a project window: its hit test decides, and a point it refuses is not mapped.
class cFilteredView : public cRecordingClipView {
public:
    cFilteredView() : cRecordingClipView(kZoom, kActivity) {}
    // Turns a screen point into clip coordinates by way of PointFilter, which subtracts the canvas
    // origin, here 100 + 10 = 110 and 200 + 20 = 220. On a miss the outputs stay untouched, so a
    // caller must not read them after false.
    bool WindowToClip(double windowX, double windowY, double& clipX, double& clipY) override {
        const int32_t windowRect[4] = {100, 200, 300, 250};
        const int32_t canvas[4] = {10, 20, 200, 100};
        int32_t x = int32_t(windowX);
        int32_t y = int32_t(windowY);
        if (PointFilter(&window, windowRect, x, y, canvas) == 0) {
            return false;
        }
        clipX = x;
        clipY = y;
        return true;
    }
    // Its address serves as the identity of this view's window.
    int window = 0;
};

// With the pointer off every canvas, the active view maps the point anyway, to a position outside the clip; it never
// answers the clip's corner for a point it did not map.
TEST_F(ClipViews, ThePickOffTheCanvasMapsThroughTheActiveView) {
    cFilteredView view;
    Attach(view);
    mWindow.windowUnderPoint = &view.window;
    struct cCase {
        double x, y;
        double clipX, clipY;
        bool hit;
    };
    // Expected positions are the point less the origin 110, 220: 150 - 110 = 40 and 250 - 220 =
    // 30, while 50 and 120 give -60 and -100. Negative or too large values are wanted here and
    // must not be clamped.
    const cCase cases[] = {
        {150, 250, 40, 30, true},    // on the canvas
        {50, 120, -60, -100, false}, // above and left of the window
        {600, 500, 490, 280, false}, // below and right of it
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        SetActiveView(&view);
        // Starting at 0, 0 makes a point that was never written show up as the clip's corner,
        // which none of the cases expects.
        double x = 0;
        double y = 0;
        // Off the canvas, PointFilter accepts a point just for the pointer view. The view
        // therefore has to hold that role during the fallback, and the check at the end of the
        // loop makes sure it does not keep it.
        EXPECT_TRUE(PickViewPoint(c.x, c.y, x, y));
        EXPECT_EQ(x, c.clipX);
        EXPECT_EQ(y, c.clipY);
        EXPECT_EQ(GetLastPickResult(), c.hit);
        EXPECT_EQ(GetPointerView(), nullptr);
    }
    DetachView(&view, 0);
}

// Probes the edges of the hit area, then a canvas larger than its window, a covering window, and
// the pointer view, which skips all these tests.
TEST_F(ClipViews, ThePointFilterHitsInsideTheCanvasOfTheWindowUnderThePointer) {
    Attach(mA);
    int window = 0;
    mWindow.windowUnderPoint = &window;
    const int32_t windowRect[4] = {100, 200, 300, 250};
    const int32_t canvas[4] = {10, 20, 200, 100};
    struct cCase {
        int32_t x, y;
        bool hit;
    };
    // On screen the canvas covers columns 110 to 309 and rows 220 to 319, with 310 and 320 just
    // outside. The last point, 398, 300, is inside the window but right of the canvas.
    const cCase cases[] = {
        {110, 220, true},  {309, 319, true},  {109, 220, false}, {110, 219, false},
        {310, 220, false}, {110, 320, false}, {398, 300, false},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        // Clears the activity left by an earlier hit, so that A being active afterwards is the
        // work of this call.
        SetActiveView(nullptr);
        int32_t x = c.x;
        int32_t y = c.y;
        EXPECT_EQ(mA.PointFilter(&window, windowRect, x, y, canvas), c.hit ? 1 : 0);
        if (c.hit) {
            EXPECT_EQ(x, c.x - 110);
            EXPECT_EQ(y, c.y - 220);
            EXPECT_EQ(GetActiveView(), &mA);
            EXPECT_EQ(GetLastViewUnderPointer(), nullptr);
        } else {
            // A miss hands the point back in screen units, so the caller can offer it to another
            // view.
            EXPECT_EQ(x, c.x);
            EXPECT_EQ(GetLastViewUnderPointer(), &mA);
        }
    }
    // A canvas larger than its window: the window's last column and row do not count.
    const int32_t wide[4] = {0, 0, 1000, 1000};
    // The window is 300 by 250, so its last column is 299 and its last row 249. Offsets 298 and
    // 248 still hit, while offset 299 does not, although the canvas reaches far beyond it.
    int32_t inside[2] = {100 + 298, 200 + 248};
    EXPECT_EQ(mA.PointFilter(&window, windowRect, inside[0], inside[1], wide), 1);
    int32_t edge[2] = {100 + 299, 200 + 10};
    EXPECT_EQ(mA.PointFilter(&window, windowRect, edge[0], edge[1], wide), 0);
    // Another window covers the point.
    int other = 0;
    // The point used next, 150, 250, lies well inside the canvas, so the miss is due to the
    // covering window alone.
    mWindow.windowUnderPoint = &other;
    int32_t x = 150;
    int32_t y = 250;
    EXPECT_EQ(mA.PointFilter(&window, windowRect, x, y, canvas), 0);
    // The pointer view holds the pointer wherever it is.
    mA.OnPress();
    x = 0;
    y = 0;
    // Both the position and the covering window would refuse this point. The pointer view takes it
    // anyway and gets 0 - 110 = -110, a position left of the canvas.
    EXPECT_EQ(mA.PointFilter(&window, windowRect, x, y, canvas), 1);
    EXPECT_EQ(x, -110);
}

// Checks the first draw of a view that is not attached silently, then which views the drawing
// calls reach.
TEST_F(ClipViews, AttachingDrawsTheClipAndBroadcastsReachImmediateViews) {
    mA.mClip = mClip;
    AttachView(&mA, false);
    EXPECT_EQ(mA.redraws, (std::vector<cRedraw>{{0, 0, 100, 50, 0}}));
    // With a callback installed and the clip current, the first draw goes to the callback in place
    // of the view, so B's own redraw log stays empty.
    SetUpdateCallback(&RecordUpdate);
    mB.mClip = mClip;
    AttachView(&mB, false);
    EXPECT_TRUE(mB.redraws.empty());
    EXPECT_EQ(gCallbackUpdates, (std::vector<cRedraw>{{0, 0, 100, 50, 0}}));

    Attach(mExternal);
    DrawLineOnViews(0, 0, 1, 1, 0);
    EXPECT_EQ(mA.lines, 1);
    // The deferred bit keeps the external display out of immediate drawing until it becomes the
    // pointer view below.
    EXPECT_EQ(mExternal.lines, 0);
    // The pointer view draws at once even when deferred.
    mExternal.OnPress();
    DrawLineOnViews(0, 0, 1, 1, 0);
    EXPECT_EQ(mExternal.lines, 1);
    FreezeViewUpdates();
    DrawLineOnViews(0, 0, 1, 1, 0);
    // Still two, from the lines drawn before the freeze; a line sent while frozen is dropped and
    // not kept for later.
    EXPECT_EQ(mA.lines, 2);
}

} // namespace

// ---- The clip as an overlay -------------------------------------------------------------------------------------

namespace {

// An overlay that records each drawing with its style and arguments, and maps points by doubling them and adding
// its shift.
class cRecordingOverlay : public cHudContext {
public:
    // One logged call. Comparison covers every field and is exact, also for the doubles, so the
    // tests use numbers that need no rounding.
    struct cCall {
        std::string name;
        uint32_t color;
        // True when all extra words of the style were zero, that is, when nothing but the colour
        // came through.
        bool wordsClear;
        std::vector<double> values;
        bool operator==(const cCall&) const = default;
    };

    void Clear() override { Record("Clear", cHudStyle(), {}); }
    void DrawLine(const cPoint2D& p, const cPoint2D& q, const cHudStyle& s) override {
        Record("Line", s, {p.x, p.y, q.x, q.y});
    }
    void DrawQuadraticCurve(const cPoint2D& a, const cPoint2D& b, const cPoint2D& c, const cHudStyle& s) override {
        Record("Curve", s, {a.x, b.x, c.x});
    }
    void DrawPolyline(const cPoint2D* points, int32_t count, uint8_t closed, const cHudStyle& s) override {
        // Logs the last point and not the first, so a wrong count or a truncated array shows up.
        // It needs at least one point.
        Record("Polyline", s, {points[count - 1].y, double(count), double(closed)});
    }
    void DrawPointHandle(const cPoint2D& p, int32_t kind, const cHudStyle& s, uint8_t highlighted) override {
        Record("PointHandle", s, {p.x, double(kind), double(highlighted)});
    }
    void DrawHandleAt(const cPoint2D& p, int32_t kind, const cHudStyle& s, int32_t size) override {
        Record("HandleAt", s, {p.x, double(kind), double(size)});
    }
    void DrawText(const cPoint2D& p, const char* text, uint32_t placement, const cHudStyle& s) override {
        Record(std::string("Text ") + text, s, {p.x, double(placement)});
    }
    void DrawEllipse(const cPoint2D& c, double rx, double ry, double rotation, const cHudStyle& s,
                     uint8_t screen) override {
        Record("Ellipse", s, {c.x, rx, ry, rotation, double(screen)});
    }
    void DrawArc(const cPoint2D& c, double rx, double ry, double rotation, double from, double to, const cHudStyle& s,
                 uint8_t screen) override {
        Record("Arc", s, {c.x, rx, ry, rotation, from, to, double(screen)});
    }
    void DrawGrid(const cPoint2D& offset, double w, double h, const cHudStyle& s) override {
        Record("Grid", s, {offset.x, w, h});
    }
    void DrawAnimatorDisk(const cHudStyle& s) override { Record("Disk", s, {}); }
    void DrawWarpedImage(const cRGBABlock&, const cPoint2D& p1, const cPoint2D&, const cPoint2D&, const cPoint2D& p4,
                         double opacity) override {
        // Takes one value from the first corner and one from the last, so corners passed on in the
        // wrong order would not match. This call has no style, so a default one is logged.
        Record("Warp", cHudStyle(), {p1.x, p4.y, opacity});
    }
    void DrawFilledPolygon(const cPoint2D* points, int32_t count, const cHudStyle& s, uint8_t flag) override {
        Record("Polygon", s, {points[0].x, double(count), double(flag)});
    }
    // The shift moves x alone and tells overlays apart: with a shift of 100, the point 3, 5
    // becomes 3 * 2 + 100 = 106 and 10.
    cPoint2D CanvasToScreen(const cPoint2D& p) override { return {p.x * 2 + shift, p.y * 2}; }
    cPoint2D ScreenToCanvas(const cPoint2D& p) override { return {(p.x - shift) / 2, p.y / 2}; }
    // Distances are scaled but not shifted, as a shift of the origin does not change a length.
    cPoint2D CanvasToScreenVector(const cPoint2D& d) override { return d * 2; }
    cPoint2D ScreenToCanvasVector(const cPoint2D& d) override { return d * 0.5; }
    cPoint2D ScreenDelta(const cPoint2D& a, const cPoint2D& b) override { return (b - a) * 2; }

    std::vector<cCall> calls;
    double shift = 0.0;

private:
    void Record(const std::string& name, const cHudStyle& s, std::vector<double> values) {
        bool clear = true;
        for (uint32_t word : s.mWords) {
            clear = clear && word == 0;
        }
        calls.push_back(cCall{name, s.mColor, clear, std::move(values)});
    }
};

// A recorder that offers an overlay, or none when given null. It does not own the overlay, and its
// mask starts at 0, so a test that expects events has to set one.
class cOverlayView : public cRecordingClipView {
public:
    cOverlayView(uint32_t kind, cHudContext* overlay) : cRecordingClipView(kind, 0), mOverlay(overlay) {}
    cHudContext* GetOverlay() override { return mOverlay; }
    cHudContext* mOverlay;
};

} // namespace

// Every drawing reaches the overlay of every view that has one, in list order, with its arguments as given and the
// style cut down to its colour.
TEST_F(ClipViews, OverlayDrawingsReachEveryViewsOverlayWithTheColourOnly) {
    cRecordingOverlay first;
    cRecordingOverlay second;
    cOverlayView a(kZoom, &first);
    // Placed between the two views with overlays, so the forwarding must step over a missing
    // overlay and carry on with the rest.
    cOverlayView none(0, nullptr);
    cOverlayView b(0, &second);
    for (cOverlayView* view : {&a, &none, &b}) {
        view->mClip = mClip;
        AttachView(view, true);
    }
    cHudStyle style(0xff00ff00);
    // Two extra words are set on purpose; each expected call has wordsClear true, so a style
    // forwarded unchanged would fail.
    style.mWords[0] = 3;
    style.mWords[6] = 9;
    const cPoint2D points[3] = {{1, 2}, {3, 4}, {5, 6}};
    cRGBABlock image(4, 4);
    using tCall = cRecordingOverlay::cCall;
    // Pairs a drawing call on the clip with the one record that both overlays must then hold.
    struct cCase {
        std::function<void(cMultiProject&)> draw;
        tCall expected;
    };
    const cCase cases[] = {
        {[&](cMultiProject& c) { c.Clear(); }, tCall{"Clear", 0, true, {}}},
        {[&](cMultiProject& c) {
             c.DrawLine({1, 2}, {3, 4}, style);
         },
         tCall{"Line", 0xff00ff00, true, {1, 2, 3, 4}}},
        {[&](cMultiProject& c) {
             c.DrawQuadraticCurve({1, 0}, {2, 0}, {3, 0}, style);
         },
         tCall{"Curve", 0xff00ff00, true, {1, 2, 3}}},
        {[&](cMultiProject& c) { c.DrawPolyline(points, 3, 1, style); },
         tCall{"Polyline", 0xff00ff00, true, {6, 3, 1}}},
        {[&](cMultiProject& c) {
             c.DrawPointHandle({7, 0}, 2, style, 1);
         },
         tCall{"PointHandle", 0xff00ff00, true, {7, 2, 1}}},
        {[&](cMultiProject& c) {
             c.DrawHandleAt({7, 0}, 1, style, 1);
         },
         tCall{"HandleAt", 0xff00ff00, true, {7, 1, 1}}},
        {[&](cMultiProject& c) {
             // A reticule has no overlay call of its own: it arrives as a handle of kind 8, with
             // the last argument passed on as the size.
             c.DrawReticule({8, 0}, style, 0);
         },
         tCall{"HandleAt", 0xff00ff00, true, {8, 8, 0}}},
        {[&](cMultiProject& c) {
             c.DrawText({9, 0}, "Cam", 4, style);
         },
         tCall{"Text Cam", 0xff00ff00, true, {9, 4}}},
        {[&](cMultiProject& c) {
             c.DrawEllipse({1, 0}, 2, 3, 0.5, style, 1);
         },
         tCall{"Ellipse", 0xff00ff00, true, {1, 2, 3, 0.5, 1}}},
        {[&](cMultiProject& c) {
             c.DrawArc({1, 0}, 2, 3, 0.5, 0.25, 1.5, style, 0);
         },
         tCall{"Arc", 0xff00ff00, true, {1, 2, 3, 0.5, 0.25, 1.5, 0}}},
        {[&](cMultiProject& c) {
             c.DrawGrid({1, 0}, 8, 16, style);
         },
         tCall{"Grid", 0xff00ff00, true, {1, 8, 16}}},
        {[&](cMultiProject& c) { c.DrawAnimatorDisk(style); }, tCall{"Disk", 0xff00ff00, true, {}}},
        {[&](cMultiProject& c) {
             c.DrawWarpedImage(image, {1, 0}, {2, 0}, {3, 0}, {0, 4}, 0.75);
         },
         tCall{"Warp", 0, true, {1, 4, 0.75}}},
        {[&](cMultiProject& c) { c.DrawFilledPolygon(points, 3, style, 1); },
         tCall{"Polygon", 0xff00ff00, true, {1, 3, 1}}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.expected.name);
        first.calls.clear();
        second.calls.clear();
        c.draw(*mClip);
        // Comparing the whole log also catches a drawing that is forwarded twice.
        EXPECT_EQ(first.calls, std::vector<tCall>{c.expected});
        EXPECT_EQ(second.calls, std::vector<tCall>{c.expected});
    }

    // A dotted line on the clip: 2^levels pieces, the first half of each drawn.
    first.calls.clear();
    // Two levels make 2^2 = 4 pieces of 8 / 4 = 2 units, and half of each is drawn: 0 to 1, 2 to
    // 3, 4 to 5 and 6 to 7.
    mClip->DrawDottedLine(2, {0, 0}, {8, 0}, style);
    const std::vector<tCall> dashes = {
        tCall{"Line", 0xff00ff00, true, {0, 0, 1, 0}}, tCall{"Line", 0xff00ff00, true, {2, 0, 3, 0}},
        tCall{"Line", 0xff00ff00, true, {4, 0, 5, 0}}, tCall{"Line", 0xff00ff00, true, {6, 0, 7, 0}}};
    EXPECT_EQ(first.calls, dashes);
    // Dashes 4 long with gaps of 4 along 10 units: 0 to 4, then 8 to the end; a point is one dash.
    first.calls.clear();
    // The pattern repeats every 4 + 4 = 8 units. The second dash would run from 8 to 12 and is cut
    // at the end of the line, 10.
    mClip->DrawDashedLine(4, 4, {0, 0}, {10, 0}, style);
    EXPECT_EQ(first.calls, (std::vector<tCall>{tCall{"Line", 0xff00ff00, true, {0, 0, 4, 0}},
                                               tCall{"Line", 0xff00ff00, true, {8, 0, 10, 0}}}));
    first.calls.clear();
    // A line without length has no direction to step along, yet it must still leave one mark.
    mClip->DrawDashedLine(4, 4, {3, 3}, {3, 3}, style);
    EXPECT_EQ(first.calls, (std::vector<tCall>{tCall{"Line", 0xff00ff00, true, {3, 3, 3, 3}}}));
    for (cOverlayView* view : {&a, &none, &b}) {
        DetachView(view, 0);
    }
}

// Points map through the active view's overlay; with no active view the clip's first zoom window becomes active
// without notices; with no view, or a view without an overlay, points stay as they are.
TEST_F(ClipViews, OverlayPointsMapThroughTheActiveView) {
    const cPoint2D p{3, 5};
    // No view is attached yet, so points and vectors come back unchanged and a delta is the plain
    // difference, 3 - 1 = 2 and 5 - 1 = 4.
    EXPECT_EQ(mClip->CanvasToScreen(p), p);
    EXPECT_EQ(mClip->ScreenToCanvasVector(p), p);
    EXPECT_EQ(mClip->ScreenDelta({1, 1}, p), (cPoint2D{2, 4}));

    cRecordingOverlay firstOverlay;
    cRecordingOverlay secondOverlay;
    firstOverlay.shift = 100;
    secondOverlay.shift = 200;
    cOverlayView navigator(0, &secondOverlay);
    cOverlayView zoom(kZoom, &firstOverlay);
    cOverlayView bare(kZoom, nullptr);
    for (cOverlayView* view : {&navigator, &zoom, &bare}) {
        view->mClip = mClip;
        // The views subscribe to activation, so an empty event log later proves that no notice was
        // sent, not that the mask held it back.
        view->mEventMask = cClipView::kEventActivated;
        AttachView(view, true);
    }
    ASSERT_EQ(GetActiveView(), nullptr);

    // A clip that is not current maps through its own first zoom window, and the active view stays put.
    cRecordingOverlay otherOverlay;
    otherOverlay.shift = 300;
    auto* other = new cMultiProject(100, 50, cWString(u"other"), 24.0, 1.0, 0, 0, mDocument.get());
    cOverlayView otherZoom(kZoom, &otherOverlay);
    otherZoom.mClip = other;
    AttachView(&otherZoom, true);
    // 3 * 2 + 300 = 306 comes from the other clip's own zoom window. A clip that is not current
    // may use it for mapping but must not change the active view.
    EXPECT_EQ(other->CanvasToScreen(p), (cPoint2D{306, 10}));
    EXPECT_EQ(GetActiveView(), nullptr);
    DetachView(&otherZoom, 0);
    cMultiProject::Close(other);

    EXPECT_EQ(mClip->CanvasToScreen(p), (cPoint2D{106, 10}));
    // The mapping call above made this view active. The navigator is earlier in the list but is
    // not a zoom window, so it is passed over, and the empty log shows the change was silent.
    EXPECT_EQ(GetActiveView(), &zoom);
    EXPECT_TRUE(zoom.events.empty());
    EXPECT_EQ(mClip->ScreenToCanvas({106, 10}), p);
    EXPECT_EQ(mClip->CanvasToScreenVector(p), (cPoint2D{6, 10}));
    EXPECT_EQ(mClip->ScreenToCanvasVector(p), (cPoint2D{1.5, 2.5}));
    // The delta is doubled, (3 - 1) * 2 = 4 and (5 - 1) * 2 = 8, with no trace of the shift.
    EXPECT_EQ(mClip->ScreenDelta({1, 1}, p), (cPoint2D{4, 8}));

    SetActiveView(&navigator);
    // The navigator may map points once it is the active view: 3 * 2 + 200 = 206. Unlike the
    // silent choice above, SetActiveView does send the notice.
    EXPECT_EQ(mClip->CanvasToScreen(p), (cPoint2D{206, 10}));
    EXPECT_EQ(navigator.events, std::vector<uint32_t>{cClipView::kEventActivated});
    SetActiveView(&bare);
    // The active view has no overlay, and the mapping does not fall back on the other zoom
    // window's; the point stays as it is.
    EXPECT_EQ(mClip->CanvasToScreen(p), p);
    EXPECT_EQ(mClip->ScreenDelta({1, 1}, p), (cPoint2D{2, 4}));
    for (cOverlayView* view : {&navigator, &zoom, &bare}) {
        DetachView(view, 0);
    }
}

// The ghost line shows on the clip's zoom windows and its active view, drawn at each overlay redraw until it is
// removed; the navigator and the external display ignore it, and so do the views of other clips.
TEST_F(ClipViews, TheGhostLineShowsOnTheZoomWindowsAndTheActiveViewUntilRemoved) {
    cRecordingOverlay zoomOverlay;
    cRecordingOverlay navigatorOverlay;
    cRecordingOverlay activeOverlay;
    cOverlayView zoom(kZoom, &zoomOverlay);
    cOverlayView navigator(0, &navigatorOverlay);
    // Has the same kind as the navigator, so being the active view is the one reason it shows the
    // line.
    cOverlayView active(0, &activeOverlay);
    for (cOverlayView* view : {&zoom, &navigator, &active}) {
        view->mClip = mClip;
        AttachView(view, true);
    }
    SetActiveView(&active);
    // Counts the lines with exactly these end points in an overlay's log, leaving out whatever
    // else an overlay redraw may put there.
    auto lines = [](const cRecordingOverlay& overlay) {
        int32_t count = 0;
        for (const auto& call : overlay.calls)
            count += call.name == "Line" && call.values == std::vector<double>{1, 2, 30, 40} ? 1 : 0;
        return count;
    };
    SetGhostLine(mClip, true, 1, 2, 30, 40);
    // Setting the line only marks the overlays for redrawing; it appears with the redraws below.
    EXPECT_EQ(mClip->mRedrawPending, 1);
    // The logs are not cleared between rounds, so the count must grow by one with each redraw,
    // showing that the line is kept and drawn again.
    for (int32_t redraw = 1; redraw <= 2; ++redraw) {
        mClip->RedrawOverlays();
        EXPECT_EQ(lines(zoomOverlay), redraw);
        EXPECT_EQ(lines(activeOverlay), redraw);
        EXPECT_EQ(lines(navigatorOverlay), 0);
    }
    SetGhostLine(mClip, false, 0, 0, 0, 0);
    mClip->RedrawOverlays();
    // Still two after a further redraw, so removing the line stopped the drawing; the zero
    // coordinates given with it play no part.
    EXPECT_EQ(lines(zoomOverlay), 2);
    EXPECT_EQ(lines(activeOverlay), 2);
    // A null clip must be accepted and simply have no views to show the line on.
    SetGhostLine(nullptr, true, 1, 2, 30, 40);
    for (cOverlayView* view : {&zoom, &navigator, &active}) {
        DetachView(view, 0);
    }
}
