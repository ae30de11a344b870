/*
 * Checks how requesters move, resize, maximise, restore, dock and keep their layout, and which
 * owner events each of these sends, on a headless display with two monitors. Requesters made by
 * Make report to Callback, which records events in globals and refuses one chosen code, so a test
 * reads both the new geometry and the exact event sequence. Callback records a rectangle but does
 * not apply it, so after event 105 the frame stays where it was and only the event shows the
 * requested place. The base fixture resets most shared state before each test and undoes scale,
 * seams and window afterwards. The derived fixture adds a settable screen size for the queries,
 * moves, drags and layouts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "foundation/config_file.h"
#include "foundation/geometry.h"
#include "gui/button.h"
#include "gui/gadget_press.h"
#include "gui/input_state.h"
#include "gui/interface_scale.h"
#include "gui/layout_rect.h"
#include "gui/requester.h"
#include "gui/requester_geometry.h"
#include "gui/toolkit_seams.h"
#include "image/rgba_block.h"
#include "platform/display.h"
#include "shell/desktop_services.h"
#include "shell/input_queue.h"
#include "shell/internal/shell_test_support.h"

namespace {

// One call of the owner's callback. Fields that a code does not carry stay 0, so an expected list
// can name the code alone, as {123} does.
struct cEvent {
    uint32_t code;
    int32_t x = 0, y = 0, width = 0, height = 0; // the rectangle of 105 and 122
    // The requester's busy count during the call. Maximise, restore and fit raise it to 1 around
    // their question and an ordinary bounds change leaves it at 0, so the expected lists also
    // check that bracket.
    int32_t busy = 0;
    bool operator==(const cEvent&) const = default;
};
// GoogleTest finds this by argument-dependent lookup and uses it to print readable events when a
// comparison fails.
void PrintTo(const cEvent& e, std::ostream* os) {
    *os << e.code << " (" << e.x << "," << e.y << " " << e.width << "x" << e.height << ") busy " << e.busy;
}

std::vector<cEvent> gEvents;
// Answers by event code; every other code gets 1.
uint32_t gRefused = 0;
// Applied to the proposal of event 122 when set.
void (*gAdjust)(cAILayoutRect* rect) = nullptr;

// The owner used by most tests. It answers 0 to the code in gRefused and 1 to the rest; with
// gRefused at 0 none of the events tested here is refused. It must not change the requester,
// because many tests compare the frame before and after.
int64_t Callback(cAIRequester* requester, uint32_t code, void* data) {
    cEvent event{code};
    event.busy = requester->mBusyCount;
    // Only these two codes are read as a layout rectangle; for the others the data pointer is left
    // alone.
    if (code == 105 || code == 122) {
        auto* rect = static_cast<cAILayoutRect*>(data);
        // The adjustment runs before the copy below, so the recorded event 122 shows the proposal
        // as the owner changed it, not as it was first offered.
        if (code == 122 && gAdjust != nullptr)
            gAdjust(rect);
        event.x = rect->x;
        event.y = rect->y;
        event.width = rect->width;
        event.height = rect->height;
    }
    // Event 100 is still answered but not recorded, so the expected lists need not mention it.
    if (code != 100)
        gEvents.push_back(event);
    return code == gRefused ? 0 : 1;
}

// A repaint seen by a gadget callback. A size of 0 x 0 marks a draw of the whole gadget, as the
// child test records it.
struct cDrawnRect {
    int32_t x, y, w, h;
    bool operator==(const cDrawnRect&) const = default;
};
std::vector<cDrawnRect> gGeometryDrawn;
// Installed as a gadget's rectangle callback; it keeps the area it was asked to repaint and draws
// nothing.
void RecordDrawRect(cAIRequester*, cAIButton*, int32_t x, int32_t y, int32_t w, int32_t h) {
    gGeometryDrawn.push_back({x, y, w, h});
}

// A free area of rows 30 to 430 and columns 0 to 1200. In a 1200 x 500 client that leaves out 30
// rows at the top and 70 at the bottom, so a result shows whether both edges were respected.
bool FreeArea(int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
    *x = 0;
    *y = 30;
    *width = 1200;
    *height = 400;
    return true;
}

// The recording state is global because the callbacks are plain functions without access to the
// fixture. It therefore has to be reset before each test, or one test's refusal or adjustment
// would act on the next.
class RequesterGeometryTest : public cHeadlessWindowTest {
protected:
    void SetUp() override {
        gEvents.clear();
        gGeometryDrawn.clear();
        gRefused = 0;
        gAdjust = nullptr;
        nPlatform::cHeadlessOptions options;
        // Two monitors of 1000 x 800 side by side, so x 1000 on the desktop is the border between
        // them.
        options.monitors = {TestMonitor(0, 0, 1000, 800, true), TestMonitor(1000, 0, 1000, 800, false)};
        ASSERT_TRUE(OpenHeadlessWindow(options));
    }
    void TearDown() override {
        // Last() is read again on each pass, and the loop ends because deleting a requester takes
        // it out of the registry. This runs before the seams are reset and the window closes, so
        // requesters are destroyed in the surroundings they were used in.
        while (GetRequesterRegistry().Count() > 0)
            delete static_cast<cAIRequester*>(GetRequesterRegistry().Last());
        ResetToolkitSeams();
        SetUiScale(1);
        CloseHeadlessWindow();
    }

    // Inner 200 x 100 at (50, 60): frame 202 x 125 at (49, 36) at scale 1.
    static cAIRequester* Make(uint32_t flags = 0, tAIEventCallback callback = Callback) {
        cAIRequester* r = CreateRequesterEx(200, 100, 50, 60, flags, cWString(u"T"), callback, 0, 0);
        // Drops the events of creation. It also drops what earlier requesters recorded, so a test
        // must check those events before it makes another requester.
        gEvents.clear();
        return r;
    }
};

// A snapshot for "nothing changed" checks. The two buffers are compared by address, which asks
// whether the requester still holds the same buffer objects and says nothing about their pixels.
struct cGeometry {
    int32_t x, y, width, height, innerWidth, innerHeight, savedX, savedY, savedWidth, savedHeight;
    const cRGBABlock* back;
    const cRGBABlock* save;
    bool operator==(const cGeometry&) const = default;
};
cGeometry GeometryOf(const cAIRequester* r) {
    return {r->mX,      r->mY,      r->mWidth,      r->mHeight,      r->mInnerWidth, r->mInnerHeight,
            r->mSavedX, r->mSavedY, r->mSavedWidth, r->mSavedHeight, r->mBackBuffer, r->mSaveBuffer};
}

TEST_F(RequesterGeometryTest, ApplyBoundsAsksTheOwnerFirst) {
    cAIRequester* r = Make();
    ASSERT_EQ(r->mWidth, 202);
    ASSERT_EQ(r->mHeight, 125);
    // Taken before the refused call; the comparison covers the frame, the inner size, the normal
    // rectangle and both buffers at once.
    const cGeometry before = GeometryOf(r);

    // Refused, or nobody to ask: nothing changes and no event 123 follows.
    gRefused = 122;
    EXPECT_FALSE(r->ApplyBounds(10, 20, 302, 225));
    EXPECT_EQ(GeometryOf(r), before);
    // ApplyBounds takes a frame but offers the owner the inner rectangle: 1 pixel of border left,
    // right and below and 24 above turn (10, 20) 302 x 225 into (11, 44) 300 x 200.
    EXPECT_EQ(gEvents, (std::vector<cEvent>{{122, 11, 44, 300, 200}}));
    // A requester without a callback counts as refused, so ApplyBounds has no effect on it.
    cAIRequester* silent = Make(0, nullptr);
    const cGeometry silentBefore = GeometryOf(silent);
    EXPECT_FALSE(silent->ApplyBounds(10, 20, 302, 225));
    EXPECT_EQ(GeometryOf(silent), silentBefore);

    // The owner enforces a minimum width and moves it down: the frame follows the changed proposal.
    gRefused = 0;
    gEvents.clear();
    gAdjust = [](cAILayoutRect* rect) {
        rect->width = std::max(rect->width, 150);
        rect->y += 5;
    };
    // A frame 52 wide proposes an inner width of 50, which the owner raises to 150, and its y of
    // 44 becomes 49. The frame is then rebuilt around the answer: y 49 - 24 = 25, width 150 + 2 =
    // 152.
    EXPECT_TRUE(r->ApplyBounds(10, 20, 52, 225));
    EXPECT_EQ(gEvents, (std::vector<cEvent>{{122, 11, 49, 150, 200}, {123}}));
    EXPECT_EQ(r->mX, 10);
    EXPECT_EQ(r->mY, 25);
    EXPECT_EQ(r->mWidth, 152);
    EXPECT_EQ(r->mHeight, 225);
    EXPECT_EQ(r->mInnerWidth, 150);
    EXPECT_EQ(r->mInnerHeight, 200);
    EXPECT_EQ(r->mInnerLeft, 1);
    EXPECT_EQ(r->mInnerTop, 24);
    // The normal rectangle holds the inner area, not the frame.
    EXPECT_EQ((std::vector<int32_t>{r->mSavedX, r->mSavedY, r->mSavedWidth, r->mSavedHeight}),
              (std::vector<int32_t>{11, 49, 150, 200}));
    ASSERT_NE(r->mBackBuffer, nullptr);
    ASSERT_NE(r->mSaveBuffer, nullptr);
    // Both buffers cover the whole frame including its border, so they follow the frame size and
    // not the inner size.
    EXPECT_EQ(r->mBackBuffer->Width(), 152);
    EXPECT_EQ(r->mBackBuffer->Height(), 225);
    EXPECT_EQ(r->mSaveBuffer->Width(), 152);
    EXPECT_EQ(r->mSaveBuffer->Height(), 225);

    // A proposal the owner shrinks below nothing is refused rather than drawn.
    gAdjust = [](cAILayoutRect* rect) { rect->width = -10; };
    const cGeometry shrunk = GeometryOf(r);
    // The owner answers 1 here, so the refusal comes from the check of the changed rectangle that
    // follows the event.
    EXPECT_FALSE(r->ApplyBounds(10, 20, 52, 225));
    EXPECT_EQ(GeometryOf(r), shrunk);
}

// Runs ApplyBounds in five states to fix two rules: buffers are replaced only for an open
// requester whose size changes, and the normal rectangle is left alone while maximised or
// collapsed.
TEST_F(RequesterGeometryTest, ApplyBoundsKeepsBuffersAndNormalRectWhereItShould) {
    struct cCase {
        const char* name;
        bool open, maximised, collapsed, sizeChanges;
    };
    const cCase cases[] = {
        {"open, moved only", true, false, false, false}, {"open, resized", true, false, false, true},
        {"closed, resized", false, false, false, true},  {"maximised", true, true, false, true},
        {"collapsed", true, false, true, true},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cAIRequester* r = Make();
        if (!c.open) {
            // Imitates a closed requester by hand. The pointers must become null along with the
            // deletes, since the requester owns these buffers and would otherwise go on holding
            // freed memory.
            delete r->mBackBuffer;
            delete r->mSaveBuffer;
            r->mBackBuffer = nullptr;
            r->mSaveBuffer = nullptr;
            r->mOpen = false;
        }
        r->mMaximised = c.maximised;
        r->mCollapsed = c.collapsed;
        // Values that no bounds in this test produce, so a later 1, 2, 3, 4 proves that the normal
        // rectangle was not written.
        r->mSavedX = 1;
        r->mSavedY = 2;
        r->mSavedWidth = 3;
        r->mSavedHeight = 4;
        const cRGBABlock* back = r->mBackBuffer;
        // The frame starts 202 wide; 252 forces a resize while 202 leaves a pure move. The height
        // stays 125 in either case.
        const int32_t width = c.sizeChanges ? 252 : 202;
        EXPECT_TRUE(r->ApplyBounds(100, 120, width, 125));
        EXPECT_EQ(r->mX, 100);
        EXPECT_EQ(r->mInnerWidth, width - 2);
        if (!c.open) {
            EXPECT_EQ(r->mBackBuffer, nullptr);
            EXPECT_EQ(r->mSaveBuffer, nullptr);
        } else if (!c.sizeChanges) {
            // A move alone keeps the very same buffer.
            EXPECT_EQ(r->mBackBuffer, back);
        } else {
            ASSERT_NE(r->mBackBuffer, nullptr);
            EXPECT_EQ(r->mBackBuffer->Width(), width);
        }
        const std::vector<int32_t> saved{r->mSavedX, r->mSavedY, r->mSavedWidth, r->mSavedHeight};
        if (c.maximised || c.collapsed) {
            EXPECT_EQ(saved, (std::vector<int32_t>{1, 2, 3, 4}));
        } else {
            // Frame (100, 120) less its border gives inner (101, 144), and 125 - 25 gives the
            // height of 100.
            EXPECT_EQ(saved, (std::vector<int32_t>{101, 144, width - 2, 100}));
        }
        delete r;
    }
}

TEST_F(RequesterGeometryTest, ApplyBoundsOfAChildRepaintsItsPlaceInTheParent) {
    cAIRequester* parent = Make();
    // The 5 is the gadget's id, by which GadgetToScreen finds such a host in a later test.
    auto* host = new cAIButton(parent, 5, 5555);
    parent->mGadgets.Append(host);
    host->mX1 = 10;
    host->mY1 = 20;
    // The right and bottom edges of a gadget are inclusive: 10 to 109 is 100 pixels.
    host->mX2 = 109;
    host->mY2 = 69; // 100 x 50
    host->mDrawRectCallback = RecordDrawRect;
    cAIRequester* child = CreateChildRequesterAt(0, 0, 30, 20, cAIRequester::kCreateFrameless, cWString(), Callback);
    // The child is taken out of the window list before the host gadget receives it, so it is
    // placed relative to the gadget and not to the screen.
    cAIRequester::Unlink(child);
    host->AttachRequester(child);
    // The child is marked open and shown by hand and given buffers of its own size. Being
    // frameless, it has a frame of the same 30 x 20 as its inner area.
    child->mOpen = true;
    child->mShown = true;
    child->mBackBuffer = new cRGBABlock(30, 20);
    child->mSaveBuffer = new cRGBABlock(30, 20);
    child->mX = 5;
    child->mY = 5;

    // The old and the new place joined, (5, 5)-(110, 60), cut to the host and given in the parent's frame.
    ASSERT_TRUE(child->ApplyBounds(80, 40, 30, 20));
    // (The child's own drawing may reach the parent too; only the joined area is looked for.)
    EXPECT_NE(std::find(gGeometryDrawn.begin(), gGeometryDrawn.end(), cDrawnRect{15, 25, 95, 45}),
              gGeometryDrawn.end());

    // Nothing is repainted while the parent collects its updates.
    gGeometryDrawn.clear();
    cAIRequester::BeginUpdate(parent);
    ASSERT_TRUE(child->ApplyBounds(60, 30, 30, 20));
    // This is the area the move would have repainted: (60, 30)-(110, 60) cut to the host is 40 x
    // 20, and the host's origin moves it to (70, 50).
    EXPECT_EQ(std::find(gGeometryDrawn.begin(), gGeometryDrawn.end(), cDrawnRect{70, 50, 40, 20}),
              gGeometryDrawn.end());
    // Closes the BeginUpdate above. The record is cleared after this call, so drawing done on
    // leaving the update cannot be taken for the effect of the next move.
    cAIRequester::EndUpdate(parent);

    // A child is never clamped to the screen; its parent gadget repaints when it moves.
    gGeometryDrawn.clear();
    // Without a rectangle callback the repaint has to go through the draw callback of the whole
    // gadget, which is what the next move checks.
    host->mDrawRectCallback = nullptr;
    host->mDrawCallback = [](cAIRequester*, cAIButton* gadget) {
        gGeometryDrawn.push_back({gadget->mX1, gadget->mY1, 0, 0});
    };
    EXPECT_TRUE(child->MoveToClamped(-5000, 9000));
    EXPECT_EQ(child->mX, -5000);
    EXPECT_EQ(child->mY, 9000);
    EXPECT_NE(std::find(gGeometryDrawn.begin(), gGeometryDrawn.end(), cDrawnRect{10, 20, 0, 0}), gGeometryDrawn.end());
    // The child goes first, while its host gadget still exists; the parent is left to TearDown.
    delete child;
}

// A clamped move leaves a strip of the frame on screen, and the strip grows with the scale. At
// scale 1 that is 10 columns at the left or right, 5 rows at the bottom and 10 rows at the top.
TEST_F(RequesterGeometryTest, MovesKeepAGraspOfTheFrameOnScreen) {
    const int32_t screenWidth = mRecord->width;
    const int32_t screenHeight = mRecord->height;
    ASSERT_GT(screenWidth, 0);
    ASSERT_GT(screenHeight, 0);
    // For scale 1 the far top left gives x = 10 - 202 = -192 and y = 10 - 125 = -115. At scale 2
    // the same request gives 20 - 204 = -184 and 20 - 150 = -130.
    struct cCase {
        int32_t scale;
        int32_t x, y;
        bool noClamp;
        int32_t expectX, expectY; // frame 202 x 125 at scale 1, 204 x 150 at scale 2
    };
    const cCase cases[] = {
        {1, 100000, 100000, false, screenWidth - 10, screenHeight - 5},
        {1, -100000, -100000, false, 10 - 202, 10 - 125},
        {2, 100000, 100000, false, screenWidth - 20, screenHeight - 10},
        {2, -100000, -100000, false, 20 - 204, 20 - 150},
        {1, 30, 40, false, 30, 40},
        {1, -100000, 100000, true, -100000, 100000},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scale << ": " << c.x << "," << c.y);
        // Set before the requester is made, because the frame around the 200 x 100 inner area is
        // sized for the current scale: 202 x 125 at 1 and 204 x 150 at 2.
        SetUiScale(c.scale);
        cAIRequester* r = Make();
        const int32_t savedX = r->mSavedX;
        const int32_t savedY = r->mSavedY;
        EXPECT_TRUE(c.noClamp ? r->MoveToUnclamped(c.x, c.y, true) : r->MoveToClamped(c.x, c.y));
        EXPECT_EQ(r->mX, c.expectX);
        EXPECT_EQ(r->mY, c.expectY);
        EXPECT_EQ(r->mSavedX, savedX); // moves do not touch the normal rectangle
        EXPECT_EQ(r->mSavedY, savedY);
        // Plain moves do not ask the owner: neither event 122 nor 123 is sent.
        EXPECT_TRUE(gEvents.empty());
        delete r;
    }
}

// StoreNormalRect derives the inner position from the frame: (7, 8) plus the border of 1 and 24
// gives (8, 32).
TEST_F(RequesterGeometryTest, StoreNormalRectOnlyForANormalRequester) {
    cAIRequester* r = Make();
    r->mX = 7;
    r->mY = 8;
    r->StoreNormalRect();
    EXPECT_EQ((std::vector<int32_t>{r->mSavedX, r->mSavedY, r->mSavedWidth, r->mSavedHeight}),
              (std::vector<int32_t>{8, 32, 200, 100}));
    // The first pass is maximised only, the second collapsed only. If either state let the store
    // through, mSavedX would become 71.
    for (bool maximised : {true, false}) {
        r->mMaximised = maximised;
        r->mCollapsed = !maximised;
        r->mX = 70;
        r->StoreNormalRect();
        EXPECT_EQ(r->mSavedX, 8);
    }
}

TEST_F(RequesterGeometryTest, MaximiseAtFillsTheMonitorPartOfTheFreeArea) {
    using R = cAIRequester;
    // The main window spans both monitors; the free area leaves a strip at the top and the bottom.
    SetMainClientSize(mRecord, 1200, 500);
    // The client area need not start at the desktop's origin, so desktop positions are turned into
    // client positions by subtracting its left edge.
    const nPlatform::cDisplayRect client = mDisplay->GetGeometry().client;
    ASSERT_EQ(client.width, 1200);
    cToolkitSeams seams;
    seams.getFreeMainArea = FreeArea;
    SetToolkitSeams(seams);
    const int32_t onSecond = 1000 - client.left + 10; // a client x on the second monitor
    int32_t mx, my, mw, mh;
    // Monitor areas are given in client coordinates, which is why the second monitor starts at
    // 1000 - client.left.
    ASSERT_TRUE(GetMonitorArea(onSecond, 10, mx, my, mw, mh));
    ASSERT_EQ(mx, 1000 - client.left);

    cAIRequester* r = Make(R::kCreateMaximiseGadget);
    // Made after r and so in front of it; this gives the later check that maximising brings r to
    // the front something to prove.
    cAIRequester* other = Make();
    // The inner position belonging to the current frame, which must survive maximising as the
    // place to restore to.
    const int32_t savedX = r->mX + 1;
    const int32_t savedY = r->mY + 24;

    // Refused: nothing changes.
    gRefused = 120;
    EXPECT_EQ(r->MaximiseAt(onSecond, 10), 0);
    EXPECT_FALSE(r->mMaximised);
    EXPECT_NE(R::FindGadget(r, R::kMaximiseGadget), nullptr);
    EXPECT_EQ(gEvents, (std::vector<cEvent>{{120, 0, 0, 0, 0, 1}}));
    // The busy count comes back to 0 after a refusal as well; a leftover count would make
    // SetBounds act as if it were inside event 105.
    EXPECT_EQ(r->mBusyCount, 0);

    // Allowed: the owner is told the inner rectangle with the busy count raised; the gadget becomes restore.
    gRefused = 0;
    gEvents.clear();
    EXPECT_EQ(r->MaximiseAt(onSecond, 10), 1);
    EXPECT_TRUE(r->mMaximised);
    EXPECT_EQ(R::FindGadget(r, R::kMaximiseGadget), nullptr);
    EXPECT_NE(R::FindGadget(r, R::kRestoreGadget), nullptr);
    // The target is the overlap of the monitor and the free area, whose far edges are 30 + 400 =
    // 430 and 1200. The event carries the inner part of it: 2 less in width and 25 less in height.
    const int32_t top = std::max(my, 30);
    const int32_t bottom = std::min(my + mh, 430);
    const int32_t right = std::min(mx + mw, 1200);
    EXPECT_EQ(gEvents, (std::vector<cEvent>{{120, 0, 0, 0, 0, 1},
                                            {105, mx + 1, top + 24, right - mx - 2, bottom - top - 25, 1}}));
    EXPECT_EQ(r->mBusyCount, 0);
    EXPECT_EQ(GetFrontRequester(), r);
    // The normal rectangle still holds the place from before, not the maximised one.
    EXPECT_EQ(r->mSavedX, savedX);
    EXPECT_EQ(r->mSavedY, savedY);

    // Already maximised: still asked, then nothing more.
    gEvents.clear();
    // The point lies on another part of the screen, yet no event 105 follows: an already maximised
    // requester is not sent to another monitor this way.
    EXPECT_EQ(r->MaximiseAt(10, 10), 1);
    EXPECT_EQ(gEvents, (std::vector<cEvent>{{120, 0, 0, 0, 0, 1}}));

    // Restore: refused keeps it maximised; allowed sends the normal rectangle and swaps the gadget back.
    gEvents.clear();
    gRefused = 121;
    EXPECT_EQ(r->Restore(), 0);
    EXPECT_TRUE(r->mMaximised);
    gRefused = 0;
    r->mSavedWidth = 0; // sizes below 1 are given as 1
    EXPECT_EQ(r->Restore(), 1);
    EXPECT_FALSE(r->mMaximised);
    EXPECT_NE(R::FindGadget(r, R::kMaximiseGadget), nullptr);
    EXPECT_EQ(R::FindGadget(r, R::kRestoreGadget), nullptr);
    // The refused and the allowed attempt each ask with event 121. Only the second sends event
    // 105, with the inner position and with the zeroed width raised to 1.
    EXPECT_EQ(gEvents,
              (std::vector<cEvent>{{121, 0, 0, 0, 0, 1}, {121, 0, 0, 0, 0, 1}, {105, savedX, savedY, 1, 100}}));

    // Not maximised: asked, answer 1, nothing sent.
    gEvents.clear();
    EXPECT_EQ(r->Restore(), 1);
    EXPECT_EQ(gEvents, (std::vector<cEvent>{{121, 0, 0, 0, 0, 1}}));
    (void)other;
}

// Maximise is MaximiseAt with the centre of the frame. Without a seam for the free area, the
// drawable size limits the result instead of rows 30 to 430.
TEST_F(RequesterGeometryTest, MaximiseUsesTheFrameCentreAndTheDrawableAreaByDefault) {
    cAIRequester* r = Make(cAIRequester::kCreateMaximiseGadget);
    EXPECT_EQ(r->Maximise(), 1);
    ASSERT_EQ(gEvents.size(), 2u);
    int32_t mx, my, mw, mh;
    // Callback did not apply event 105, so the frame is still the original one and its centre, (49
    // + 101, 36 + 62) = (150, 98), is the point that Maximise used.
    ASSERT_TRUE(GetMonitorArea(r->mX + r->mWidth / 2, r->mY + r->mHeight / 2, mx, my, mw, mh));
    const int32_t right = std::min(mx + mw, mRecord->width);
    const int32_t bottom = std::min(my + mh, mRecord->height);
    EXPECT_EQ(gEvents[1], (cEvent{105, mx + 1, my + 24, right - mx - 2, bottom - my - 25, 1}));

    // A requester without a callback cannot be maximised.
    cAIRequester* silent = Make(cAIRequester::kCreateMaximiseGadget, nullptr);
    EXPECT_EQ(silent->Maximise(), 0);
    EXPECT_FALSE(silent->mMaximised);
}

// The two Mark calls exchange the maximise and restore gadgets without asking the owner or
// changing any geometry; the snapshots and the empty event list check both.
TEST_F(RequesterGeometryTest, MarkMaximisedAndRestoredSwapTheGadgetOnly) {
    using R = cAIRequester;
    cAIRequester* r = Make(R::kCreateMaximiseGadget);
    const cGeometry before = GeometryOf(r);
    EXPECT_EQ(r->MarkMaximised(), 1);
    const cAIButton* restore = R::FindGadget(r, R::kRestoreGadget);
    ASSERT_NE(restore, nullptr);
    EXPECT_EQ(R::FindGadget(r, R::kMaximiseGadget), nullptr);
    EXPECT_EQ(restore->mY1, 2); // laid out in the title bar
    EXPECT_EQ(GeometryOf(r), before);
    EXPECT_EQ(r->MarkRestored(), 1);
    EXPECT_NE(R::FindGadget(r, R::kMaximiseGadget), nullptr);
    EXPECT_EQ(R::FindGadget(r, R::kRestoreGadget), nullptr);
    EXPECT_EQ(GeometryOf(r), before);
    EXPECT_TRUE(gEvents.empty());
}

// ---- queries ----

// The drawable size the toolkit reads, as the main window's size event would leave it.
class RequesterGeometryQueryTest : public RequesterGeometryTest {
protected:
    // Static because the callback of the resize test is a lambda without captures. It is set for
    // one button release and cleared as soon as that is pushed.
    static inline nPlatform::cHeadlessDisplay* sReleaseOn = nullptr;
    // Changes the client size of the headless window and the size in the main window's record
    // together, so code that reads either one sees the same screen.
    void SetScreen(int32_t width, int32_t height) {
        SetMainClientSize(mRecord, width, height);
        mRecord->width = width;
        mRecord->height = height;
    }
};

// The three states differ in where the normal geometry comes from. Normal reads the current place
// and size, maximised reads both from the saved rectangle, and collapsed takes the current
// position but the saved size.
TEST_F(RequesterGeometryQueryTest, QueriesFollowTheMaximisedAndCollapsedStates) {
    struct cCase {
        const char* name;
        bool maximised, collapsed;
        int32_t normalX, normalY, normalWidth, normalHeight;
    };
    // Inner 200 x 100 at (50, 60), frame at (49, 36); the normal rectangle is set to (5, 6) 70 x 80.
    const cCase cases[] = {
        {"normal", false, false, 50, 60, 200, 100},
        {"maximised", true, false, 5, 6, 70, 80},
        {"collapsed", false, true, 50, 60, 70, 80},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cAIRequester* r = Make();
        // Chosen to differ from the current geometry in each value, so an answer shows which
        // source it was read from.
        r->mSavedX = 5;
        r->mSavedY = 6;
        r->mSavedWidth = 70;
        r->mSavedHeight = 80;
        r->mMaximised = c.maximised;
        r->mCollapsed = c.collapsed;
        int32_t x = -1, y = -1, w = -1, h = -1;
        // The return values are not uniform: this query answers 1 for success, while the geometry
        // queries below answer 0.
        EXPECT_EQ(r->GetScreenPosition(&x, &y), 1);
        EXPECT_EQ((std::vector<int32_t>{x, y}), (std::vector<int32_t>{50, 60}));
        EXPECT_EQ(r->GetFramePosition(&x, &y), 0);
        EXPECT_EQ((std::vector<int32_t>{x, y}), (std::vector<int32_t>{49, 36}));
        EXPECT_EQ(r->GetNormalGeometry(&x, &y, &w, &h), 0);
        EXPECT_EQ((std::vector<int32_t>{x, y, w, h}),
                  (std::vector<int32_t>{c.normalX, c.normalY, c.normalWidth, c.normalHeight}));
        EXPECT_EQ(r->GetGeometry(&x, &y, &w, &h), 0);
        EXPECT_EQ((std::vector<int32_t>{x, y, w, h}), (std::vector<int32_t>{50, 60, 200, 100}));
        // The frame's position is paired with the inner size: 200 x 100 and not 202 x 125.
        EXPECT_EQ(r->GetFrameGeometry(&x, &y, &w, &h), 0);
        EXPECT_EQ((std::vector<int32_t>{x, y, w, h}), (std::vector<int32_t>{49, 36, 200, 100}));
        EXPECT_EQ(r->IsMaximised(), c.maximised);
        // Outputs may be left out.
        EXPECT_EQ(r->GetNormalSize(nullptr, &h), 1);
        EXPECT_EQ(h, c.normalHeight);
        delete r;
    }
}

TEST_F(RequesterGeometryQueryTest, QueriesInUnitsDivideByTheScaleRoundingDown) {
    SetUiScale(2);
    // Odd pixel values make the rounding visible: at scale 2, 201 becomes 100, 101 becomes 50, 51
    // becomes 25 and 61 becomes 30.
    cAIRequester* r = CreateRequesterEx(201, 101, 51, 61, 0, cWString(u"T"), Callback, 0, 0);
    cIntPoint size;
    EXPECT_EQ(r->GetInnerSizeUnits(&size), 0);
    EXPECT_EQ((std::vector<int32_t>{size.x, size.y}), (std::vector<int32_t>{100, 50}));
    cIntRect rect;
    EXPECT_EQ(r->GetGeometryRect(&rect), 0);
    EXPECT_EQ((std::vector<int32_t>{rect.x, rect.y, rect.width, rect.height}), (std::vector<int32_t>{25, 30, 100, 50}));
}

TEST_F(RequesterGeometryQueryTest, QueriesOnAGoneRequesterGiveTheFallback) {
    cAIRequester* gone = Make();
    delete gone;
    // The fallback position lies 100 pixels left of and above the middle of the screen; a width of
    // 1200 would give 500.
    const int32_t fx = mRecord->width / 2 - 100;
    const int32_t fy = mRecord->height / 2 - 100;
    using tQuery = int32_t (*)(const cAIRequester* r, int32_t* out);
    struct cCase {
        const char* name;
        tQuery query;
        int32_t answer;
        std::vector<int32_t> out;
    };
    // The answer expected from the checked queries and from those for position and geometry. The
    // unchecked ones in the table answer 0, yet they fill their outputs with the same fallback.
    const int32_t kNull = 0x6E756C6C;
    const cCase cases[] = {
        {"GetScreenPosition",
         [](const cAIRequester* r, int32_t* o) { return r->GetScreenPosition(o, o + 1); },
         0,
         {fx, fy}},
        {"GetPosition", [](const cAIRequester* r, int32_t* o) { return r->GetPosition(o, o + 1); }, kNull, {fx, fy}},
        {"GetFramePosition",
         [](const cAIRequester* r, int32_t* o) { return r->GetFramePosition(o, o + 1); },
         kNull,
         {fx, fy}},
        {"GetInnerSize", [](const cAIRequester* r, int32_t* o) { return r->GetInnerSize(o, o + 1); }, 0, {0, 0}},
        {"GetInnerSizeChecked",
         [](const cAIRequester* r, int32_t* o) { return r->GetInnerSizeChecked(o, o + 1); },
         kNull,
         {0, 0}},
        {"GetNormalPosition",
         [](const cAIRequester* r, int32_t* o) { return r->GetNormalPosition(o, o + 1); },
         0,
         {fx, fy}},
        {"GetNormalPositionChecked",
         [](const cAIRequester* r, int32_t* o) { return r->GetNormalPositionChecked(o, o + 1); },
         kNull,
         {fx, fy}},
        {"GetNormalSizeChecked",
         [](const cAIRequester* r, int32_t* o) { return r->GetNormalSizeChecked(o, o + 1); },
         kNull,
         {0, 0}},
        {"GetNormalGeometry",
         [](const cAIRequester* r, int32_t* o) { return r->GetNormalGeometry(o, o + 1, o + 2, o + 3); },
         kNull,
         {fx, fy, 0, 0}},
        {"GetGeometry",
         [](const cAIRequester* r, int32_t* o) { return r->GetGeometry(o, o + 1, o + 2, o + 3); },
         kNull,
         {fx, fy, 0, 0}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled with a value that is not a fallback, so an output left unwritten fails the
        // comparison. Only as many entries as the case lists are compared.
        int32_t out[4] = {-7, -7, -7, -7};
        EXPECT_EQ(c.query(gone, out), c.answer);
        EXPECT_EQ(std::vector<int32_t>(out, out + c.out.size()), c.out);
    }
    EXPECT_FALSE(gone->IsMaximised());
    EXPECT_EQ(gone->MoveToScreen(10, 10, false), 0);
    EXPECT_EQ(gone->SetBounds(10, 10, 50, 50), 0);
    EXPECT_FALSE(cAIRequester::MoveTo(nullptr, 1, 2));
}

// The minimum applies to GetScreenArea alone: for a client of 300 x 200 it gives 320 x 240, while
// GetScreenWidth still answers 300.
TEST_F(RequesterGeometryQueryTest, ScreenAreaIsAtLeast320By240) {
    struct cCase {
        int32_t clientWidth, clientHeight, width, height;
    };
    for (const cCase& c : {cCase{300, 200, 320, 240}, cCase{1200, 500, 1200, 500}}) {
        SetScreen(c.clientWidth, c.clientHeight);
        int32_t x = -1, y = -1, w = 0, h = 0;
        GetScreenArea(&x, &y, &w, &h);
        EXPECT_EQ((std::vector<int32_t>{x, y, w, h}), (std::vector<int32_t>{0, 0, c.width, c.height}));
        EXPECT_EQ(GetScreenWidth(), c.clientWidth);
    }
}

TEST_F(RequesterGeometryQueryTest, LocalToScreenAndMonitorAreaFollowGadgetsAndParents) {
    cAIRequester* parent = Make();
    auto* host = new cAIButton(parent, 5, 5555);
    parent->mGadgets.Append(host);
    host->mX1 = 10;
    host->mY1 = 20;
    host->mX2 = 109;
    host->mY2 = 69;
    cAIRequester* child = CreateChildRequesterAt(0, 0, 30, 20, cAIRequester::kCreateFrameless, cWString(), Callback);
    cAIRequester::Unlink(child);
    host->AttachRequester(child);
    child->mX = 5;
    child->mY = 6;
    int32_t sx = 0, sy = 0;
    child->LocalToScreen(3, 4, &sx, &sy);
    // Each level adds its own offset: the parent's frame, the host gadget, the child's frame and
    // the local point. That gives x = 49 + 10 + 5 + 3 = 67 and y = 36 + 20 + 6 + 4 = 66.
    EXPECT_EQ((std::vector<int32_t>{sx, sy}), (std::vector<int32_t>{49 + 10 + 5 + 3, 36 + 20 + 6 + 4}));
    int32_t lx = 0, ly = 0;
    // The inverse must lead through the same chain back to the starting point.
    cAIRequester::ScreenToLocalInt(child, sx, sy, &lx, &ly);
    EXPECT_EQ((std::vector<int32_t>{lx, ly}), (std::vector<int32_t>{3, 4}));

    // The monitor under a point of the gadget, its origin in the parent's frame coordinates.
    int32_t gx = 0, gy = 0;
    ASSERT_EQ(parent->GadgetToScreen(5, 2, 3, &gx, &gy), 1);
    int32_t mx, my, mw, mh;
    ASSERT_TRUE(GetMonitorArea(gx, gy, mx, my, mw, mh));
    int32_t ax = 0, ay = 0, aw = 0, ah = 0;
    EXPECT_TRUE(parent->GetMonitorAreaAtGadget(5, 2, 3, &ax, &ay, &aw, &ah));
    EXPECT_EQ((std::vector<int32_t>{ax, ay, aw, ah}), (std::vector<int32_t>{mx - 49, my - 36, mw, mh}));
    // No gadget has the id 77, so there is no point to look up and the query fails.
    EXPECT_FALSE(parent->GetMonitorAreaAtGadget(77, 2, 3, &ax, &ay, &aw, &ah));
}

// ---- moves and bounds ----

std::vector<cAIMoveEvent> gMoves;
// Keeps a copy of each move event and then records and answers like Callback. SetUp does not clear
// gMoves, so a test clears it itself after making its requester.
int64_t MoveCallback(cAIRequester* requester, uint32_t code, void* data) {
    if (code == 108)
        gMoves.push_back(*static_cast<cAIMoveEvent*>(data));
    return Callback(requester, code, data);
}

// MoveToScreen takes the place of the inner area, so (100, 90) puts the frame at (99, 66). The
// clamp works on the frame, and the event reports the inner place that really resulted.
TEST_F(RequesterGeometryQueryTest, MoveToScreenPlacesTheInnerAreaAndReportsIt) {
    struct cCase {
        int32_t x, y;
        bool noClamp;
        int32_t frameX, frameY;
    };
    const int32_t W = mRecord->width;
    const cCase cases[] = {
        {100, 90, false, 99, 66},
        {100000, 90, false, W - 10, 66}, // clamped unless told not to
        {100000, 90, true, 100000 - 1, 66},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.x);
        cAIRequester* r = Make(0, MoveCallback);
        gMoves.clear();
        EXPECT_EQ(r->MoveToScreen(c.x, c.y, c.noClamp), 1);
        EXPECT_EQ((std::vector<int32_t>{r->mX, r->mY}), (std::vector<int32_t>{c.frameX, c.frameY}));
        // Exactly one report per call, also when the position was clamped.
        ASSERT_EQ(gMoves.size(), 1u);
        EXPECT_EQ(gMoves[0].requester, nullptr);
        EXPECT_EQ((std::vector<int32_t>{gMoves[0].x, gMoves[0].y}),
                  (std::vector<int32_t>{c.frameX + 1, c.frameY + 24}));
        EXPECT_TRUE(gMoves[0].final);
        delete r;
    }
}

TEST_F(RequesterGeometryQueryTest, AnimateMoveEndsAtTheTargetAndNeverOvershoots) {
    cAIRequester* r = Make(0, MoveCallback);
    gMoves.clear();
    // The arguments are the start and end of x, then the start and end of y, then the seconds. A
    // duration of 0 does nothing at all; the requester does not even jump to the target.
    r->AnimateMove(50, 300, 60, 160, 0);
    EXPECT_TRUE(gMoves.empty());
    EXPECT_EQ((std::vector<int32_t>{r->mX, r->mY}), (std::vector<int32_t>{49, 36}));

    // Runs on the real clock, so the number of steps is not fixed. Only the end, the direction and
    // the limit of the steps are checked.
    r->AnimateMove(50, 300, 60, 160, 0.05);
    ASSERT_FALSE(gMoves.empty());
    EXPECT_EQ((std::vector<int32_t>{gMoves.back().x, gMoves.back().y}), (std::vector<int32_t>{300, 160}));
    EXPECT_EQ((std::vector<int32_t>{r->mX, r->mY}), (std::vector<int32_t>{299, 136}));
    for (size_t i = 1; i < gMoves.size(); ++i) {
        EXPECT_GE(gMoves[i].x, gMoves[i - 1].x);
        // One pixel beyond the target of 300 is tolerated on the way; the last report has to match
        // it exactly.
        EXPECT_LE(gMoves[i].x, 301);
    }
}

double gAnimationTime = 0;
// Both values are global because SetAnimationClock takes plain function pointers, which cannot
// refer to locals.
int32_t gAnimationPauses = 0;

// On the settable clock a 0.2 s move takes one step per 10 ms pause: about twenty places, each further on, the last
// one the target; no time passes on the wall clock.
TEST_F(RequesterGeometryQueryTest, AnimateMoveStepsEveryTenMillisecondsOnTheSettableClock) {
    cAIRequester* r = Make(0, MoveCallback);
    gMoves.clear();
    gAnimationTime = 100;
    gAnimationPauses = 0;
    // Time advances only through the pause, so the animation must pause between steps to reach its
    // end.
    SetAnimationClock([] { return gAnimationTime; },
                      [](int32_t milliseconds) {
                          ++gAnimationPauses;
                          gAnimationTime += milliseconds / 1000.0;
                      });
    // x stays at 0 while y runs upwards on the screen from 400 to 200, so later places have
    // smaller values.
    r->AnimateMove(0, 0, 400, 200, 0.2);
    // The system clock is put back before the first ASSERT, which would leave the test early and
    // keep the test clock installed for later tests.
    SetAnimationClock(nullptr, nullptr);
    // The move may end up to one 10 ms pause after its 0.2 s; the remaining 0.001 absorbs rounding
    // of the added fractions.
    EXPECT_NEAR(gAnimationTime, 100.2, 0.011);
    ASSERT_GE(gMoves.size(), 19u);
    ASSERT_LE(gMoves.size(), 22u);
    EXPECT_EQ(gMoves.back().y, 200);
    // Each reported place is paired with one pause, the last one included.
    EXPECT_EQ(gAnimationPauses, int32_t(gMoves.size()));
    for (size_t i = 1; i < gMoves.size(); ++i)
        EXPECT_LE(gMoves[i].y, gMoves[i - 1].y) << i;
    // Fast at first: half the way is gone after the first quarter of the time.
    EXPECT_LT(gMoves[4].y, 300);
}

// SetBounds takes three ways: it applies the bounds after event 122, restores a maximised
// requester through 121 and 105, or gives up on a refusal. A raised busy count tells the owner's
// reply to event 105 from a call made from outside.
TEST_F(RequesterGeometryQueryTest, SetBoundsResizesOrRestoresAMaximisedRequester) {
    using R = cAIRequester;
    enum eState { kNormal, kMaximised, kMaximisedInsideEvent };
    struct cCase {
        const char* name;
        eState state;
        uint32_t refused;
        int32_t answer;
        std::vector<cEvent> events;
        bool maximisedAfter;
    };
    const cCase cases[] = {
        {"normal", kNormal, 0, 1, {{122, 100, 80, 300, 150}, {123}}, false},
        {"refused", kNormal, 122, 0, {{122, 100, 80, 300, 150}}, false},
        // Outside event 105 a maximised requester is restored to the new bounds.
        {"maximised", kMaximised, 0, 1, {{121, 0, 0, 0, 0, 1}, {105, 100, 80, 300, 150}}, false},
        {"restore refused", kMaximised, 121, 0, {{121, 0, 0, 0, 0, 1}}, true},
        // The owner's own answer to event 105 applies the rectangle while it stays maximised.
        {"inside 105", kMaximisedInsideEvent, 0, 1, {{122, 100, 80, 300, 150, 1}, {123, 0, 0, 0, 0, 1}}, true},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cAIRequester* r = Make(R::kCreateMaximiseGadget);
        if (c.state != kNormal) {
            // This sets the maximised state only; since Callback ignores the rectangle, the frame
            // is still the original 202 x 125.
            ASSERT_EQ(r->Maximise(), 1);
            gEvents.clear();
        }
        // A count of 1 stands for being inside event 105, without having to call SetBounds from
        // within a callback.
        if (c.state == kMaximisedInsideEvent)
            r->mBusyCount = 1;
        gRefused = c.refused;
        const cGeometry before = GeometryOf(r);
        EXPECT_EQ(r->SetBounds(100, 80, 300, 150), c.answer);
        EXPECT_EQ(gEvents, c.events);
        EXPECT_EQ(r->mMaximised, c.maximisedAfter);
        const auto frame = [](const cAIRequester* q) {
            return std::vector<int32_t>{q->mX, q->mY, q->mWidth, q->mHeight, q->mInnerWidth, q->mInnerHeight};
        };
        // When event 123 was sent, inner (100, 80) 300 x 150 has become frame (99, 56) 302 x 175.
        // A refusal must leave the whole snapshot untouched, the normal rectangle included. A
        // restore is compared by frame only.
        if (c.events.size() == 2 && c.events[1].code == 123)
            EXPECT_EQ(frame(r), (std::vector<int32_t>{99, 56, 302, 175, 300, 150}));
        else if (c.answer == 0)
            EXPECT_EQ(GeometryOf(r), before);
        else // the owner applies event 105 itself
            EXPECT_EQ(frame(r), (std::vector<int32_t>{before.x, before.y, before.width, before.height,
                                                      before.innerWidth, before.innerHeight}));
        // The count was raised by hand, so it is lowered by hand before the requester is deleted.
        r->mBusyCount = 0;
        gRefused = 0;
        delete r;
    }
}

TEST_F(RequesterGeometryQueryTest, SetRectAndSetSizeTakeInterfaceUnits) {
    SetUiScale(2);
    cAIRequester* r = Make();
    // At scale 2 the units double: (50, 40) 150 x 75 is offered as (100, 80) 300 x 150. SetSize
    // then keeps that position and changes only the size, to 120 x 60.
    EXPECT_TRUE(r->SetRect(cIntRect{false, 50, 40, 150, 75}));
    EXPECT_TRUE(r->SetSize(60, 30));
    EXPECT_EQ(gEvents, (std::vector<cEvent>{{122, 100, 80, 300, 150}, {123}, {122, 100, 80, 120, 60}, {123}}));
    gRefused = 122;
    EXPECT_FALSE(r->SetBoundsChecked(0, 0, 10, 10));
}

TEST_F(RequesterGeometryQueryTest, SetFrameSizeOfACollapsedOrMaximisedRequesterChangesOnlyTheNormalSize) {
    cAIRequester* r = Make();
    // The first pass is collapsed, the second maximised. The second starts from the size stored by
    // the first and must end at the same 300 x 120, so the difference is taken from the unchanged
    // frame and does not add up.
    for (bool collapsed : {true, false}) {
        SCOPED_TRACE(collapsed);
        r->mCollapsed = collapsed;
        r->mMaximised = !collapsed;
        const cGeometry before = GeometryOf(r);
        r->SetFrameSize(302, 145); // 100 pixels wider, 20 taller than the frame
        cGeometry expected = before;
        expected.savedWidth = 300;
        expected.savedHeight = 120;
        EXPECT_EQ(GeometryOf(r), expected);
        EXPECT_TRUE(gEvents.empty());
    }
    r->mMaximised = false;
    // In the normal state the same call goes to the owner as a bounds change at the current inner
    // position.
    r->SetFrameSize(302, 145);
    EXPECT_EQ(gEvents, (std::vector<cEvent>{{122, 50, 60, 300, 120}, {123}}));
}

TEST_F(RequesterGeometryQueryTest, MoveToRefreshesTheNormalRectangleUnlessMaximised) {
    cAIRequester* r = Make();
    // MoveTo takes a frame position and stores the matching inner one, (10 + 1, 20 + 24) = (11,
    // 44). MoveToClamped and MoveToUnclamped leave the normal rectangle alone.
    EXPECT_TRUE(cAIRequester::MoveTo(r, 10, 20));
    EXPECT_EQ((std::vector<int32_t>{r->mX, r->mY, r->mSavedX, r->mSavedY}), (std::vector<int32_t>{10, 20, 11, 44}));
    r->mMaximised = true;
    EXPECT_TRUE(cAIRequester::MoveTo(r, -30, 40));
    EXPECT_EQ((std::vector<int32_t>{r->mX, r->mY, r->mSavedX, r->mSavedY}), (std::vector<int32_t>{-30, 40, 11, 44}));
    EXPECT_TRUE(gEvents.empty());
}

TEST_F(RequesterGeometryQueryTest, FitMaximisedRequestersOffersTheAreaOfTheirMonitor) {
    SetScreen(1200, 500);
    cToolkitSeams seams;
    seams.getFreeMainArea = FreeArea;
    SetToolkitSeams(seams);
    cAIRequester* normal = Make();
    cAIRequester* maximised = Make();
    maximised->mMaximised = true;
    int32_t mx, my, mw, mh;
    // The centre of the 202 x 125 frame at (49, 36), by which the monitor is chosen.
    ASSERT_TRUE(GetMonitorArea(49 + 101, 36 + 62, mx, my, mw, mh));
    const int32_t left = std::max(mx, 0), top = std::max(my, 30);
    const int32_t right = std::min(mx + mw, 1200), bottom = std::min(my + mh, 430);

    EXPECT_EQ(FitMaximisedRequesters(), 1);
    // A single event in the list means that the normal requester was passed over.
    EXPECT_EQ(gEvents, (std::vector<cEvent>{{105, left + 1, top + 24, right - left - 2, bottom - top - 25, 1}}));
    EXPECT_EQ(maximised->mBusyCount, 0);
    EXPECT_EQ(normal->FitToMonitor(), 0);

    // A frame that already fills the area is left alone.
    gEvents.clear();
    // The frame is put in place by hand, because Callback only recorded the offer and did not
    // apply it.
    maximised->mX = left;
    maximised->mY = top;
    maximised->mWidth = right - left;
    maximised->mHeight = bottom - top;
    EXPECT_EQ(FitMaximisedRequesters(), 1);
    EXPECT_TRUE(gEvents.empty());

    SetToolkitQuitting(true);
    EXPECT_EQ(FitMaximisedRequesters(), 0);
    // The quitting state is global, so it must be cleared before TearDown and the tests that
    // follow.
    SetToolkitQuitting(false);
}

TEST_F(RequesterGeometryQueryTest, StartResizeDragsTheGivenEdgesThroughTheBoundsCore) {
    // Clears what earlier tests left in the input state, so a button still held there cannot be
    // taken for this press.
    ResetInputState();
    // Snapping to edges would shift the dragged edge and spoil the exact final width. It is
    // switched on again after the drag.
    SetMagnetOn(false);
    cAIRequester* r = Make(cAIRequester::kCreateSizable);
    // A point just inside the right edge at half height: x = 49 + 202 - 2 = 249 and y = 36 + 62 =
    // 98.
    const int32_t right = r->mX + r->mWidth - 2;
    const int32_t middle = r->mY + r->mHeight / 2;
    mDisplay->PushButton(nPlatform::kButtonLeft, true, right, middle);
    // Both the display's events and the toolkit's input queue have to run empty, so that the press
    // is known as held before the drag starts.
    while (mDisplay->PendingEventCount() > 0 || GetInputEventCount() > 0)
        PollInput(0);
    ASSERT_NE(GetInputState().leftDown, 0);
    // Left in the queue on purpose: StartResize reads this motion itself while it runs.
    mDisplay->PushMotion(right + 40, middle + 30);
    // The button comes up where the pointer is once the first step has been shown to the owner.
    sReleaseOn = mDisplay;
    // The release is pushed from inside the first event 107. StartResize returns only when the
    // drag is over, so a release sent from the test body would come too late, and one queued
    // earlier could end the drag before a step.
    r->SetEventCallback([](cAIRequester* q, uint32_t code, void* data) -> int64_t {
        if (code == 107 && sReleaseOn != nullptr) {
            sReleaseOn->PushButton(nPlatform::kButtonLeft, false, GetInputState().windowX, GetInputState().windowY);
            sReleaseOn = nullptr;
        }
        return Callback(q, code, data);
    });
    r->StartResize(kResizeRight);
    SetMagnetOn(true);
    EXPECT_EQ(r->mResizeHandler, DefaultResizeHandler);
    // Only the right edge followed the pointer; the final rectangle goes to the owner as event 105.
    ASSERT_FALSE(gEvents.empty());
    EXPECT_EQ(gEvents.front().code, 107u);
    // The pointer went 40 right and 30 down. The width grows from 200 to 240, while the height
    // stays 100 because only the right edge was given.
    EXPECT_EQ(gEvents.back(), (cEvent{105, 50, 60, 240, 100}));
}

// ---- docking and layouts ----

struct cFakeBins {
    int32_t storage[2] = {};
    std::vector<std::pair<const char*, cAIRequester*>> calls;
    // The address of the storage serves as an identity only. The fake seams compare it or ignore
    // it, and nothing may read it as a real bin.
    cAIReqBin* Bin() { return reinterpret_cast<cAIReqBin*>(&storage[0]); }
};
cFakeBins gBins;

// Provides one bin with the id 9, so other ids find none. Adding and removing are only noted in
// calls; TearDown resets the seams.
void InstallFakeBins() {
    gBins.calls.clear();
    cToolkitSeams seams;
    seams.findBinById = [](int32_t id) { return id == 9 ? gBins.Bin() : nullptr; };
    seams.getBinId = [](const cAIReqBin* bin) { return bin == gBins.Bin() ? 9 : 0; };
    seams.addToBin = [](cAIReqBin*, cAIRequester* r) { gBins.calls.push_back({"add", r}); };
    seams.removeFromBin = [](cAIRequester* r) { gBins.calls.push_back({"remove", r}); };
    SetToolkitSeams(seams);
}

// Walks the window list from the back requester to the front one.
bool InWindowList(const cAIRequester* r) {
    for (const cAIRequester* m = GetBackRequester(); m != nullptr; m = m->mFrontLink)
        if (m == r)
            return true;
    return false;
}

TEST_F(RequesterGeometryQueryTest, DockIntoMovesBetweenTheWindowListAndABin) {
    InstallFakeBins();
    cAIRequester* r = Make();
    ASSERT_TRUE(InWindowList(r));
    // Docking takes the requester out of the window list and tells the bin; leaving it does the
    // reverse. The order of the recorded calls shows that each happened once.
    r->DockInto(gBins.Bin());
    EXPECT_FALSE(InWindowList(r));
    EXPECT_EQ(r->mBin, gBins.Bin());
    r->DockInto(gBins.Bin()); // the same bin: nothing
    ASSERT_EQ(gBins.calls.size(), 1u);
    EXPECT_EQ(gBins.calls[0], std::make_pair("add", r));

    // Leaving the bin puts it back at its normal position (kept while collapsed), in the window list.
    r->mX = 500;
    r->mCollapsed = true;
    r->mSavedX = 70;
    r->mSavedY = 80;
    r->DockInto(nullptr);
    r->mCollapsed = false;
    EXPECT_TRUE(InWindowList(r));
    EXPECT_EQ(r->mBin, nullptr);
    // The saved inner position (70, 80) less the border of 1 and 24 gives the frame (69, 56), so
    // the x of 500 set above is not used.
    EXPECT_EQ((std::vector<int32_t>{r->mX, r->mY}), (std::vector<int32_t>{69, 56}));
    ASSERT_EQ(gBins.calls.size(), 2u);
    EXPECT_EQ(gBins.calls[1], std::make_pair("remove", r));
}

cWString ClockKey(const cConfigFile& file, const char16_t* key) {
    // The default "?" is not a value the tests expect, so a key that was never written fails the
    // comparison.
    return file.GetString(cWString(u"Panels"), cWString(u"Clock-") + key, u"?");
}

// Positions and sizes are divided by the scale and rounded down. At scale 2 the saved (301, 320)
// 400 x 201 of the maximised case is written as 150, 160, 200 and 100.
TEST_F(RequesterGeometryQueryTest, SaveLayoutWritesTheNineKeysInInterfaceUnits) {
    InstallFakeBins();
    SetUiScale(2);
    struct cCase {
        const char* name;
        bool maximised, docked;
        // In the same order as the keys array below, since the two are matched by index.
        std::vector<const char16_t*> values; // WinX .. WinBinOrder
    };
    const cCase cases[] = {
        {"free", false, false, {u"25", u"30", u"100", u"50", u"0", u"0", u"1", u"0", u"3"}},
        {"maximised", true, false, {u"150", u"160", u"200", u"100", u"1", u"0", u"1", u"0", u"3"}},
        {"docked", false, true, {u"25", u"30", u"100", u"50", u"0", u"0", u"1", u"9", u"3"}},
    };
    const char16_t* keys[] = {u"WinX",         u"WinY",       u"WinW",     u"WinH",       u"WinMaximized",
                              u"WinCollapsed", u"WinVisible", u"WinBinID", u"WinBinOrder"};
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cAIRequester* r = Make(cAIRequester::kCreateSizable);
        ASSERT_TRUE(r->mOpen);
        // The order within a bin is written in each case, also when the requester is in no bin and
        // the bin id is 0.
        r->mBinOrder = 3;
        if (c.maximised) {
            r->mMaximised = true;
            r->mSavedX = 301;
            r->mSavedY = 320;
            r->mSavedWidth = 400;
            r->mSavedHeight = 201;
        }
        if (c.docked)
            r->DockInto(gBins.Bin());
        cConfigFile file;
        r->SaveLayout(file, cWString(u"Panels"), cWString(u"Clock-"));
        for (size_t i = 0; i < 9; ++i)
            EXPECT_EQ(ClockKey(file, keys[i]), cWString(c.values[i])) << i;
        delete r;
    }
}

// A docked requester takes the loaded place as it is. A free one is moved so that its inner area
// starts no further out than (5, 25) and, on a 1200 x 700 screen, ends inside the right and bottom
// edges.
TEST_F(RequesterGeometryQueryTest, LoadLayoutScalesThePlaceAndKeepsAFreeTitleBarOnScreen) {
    InstallFakeBins();
    SetScreen(1200, 700);
    struct cCase {
        const char* name;
        int32_t scale;
        int32_t x, y, w, h, binId;
        int32_t innerX, innerY, innerWidth, innerHeight; // pixels after loading
        bool docked;
    };
    // The bin id 4 is unknown, so that case is treated as free and clamped. The last case doubles
    // values at the ends of the 32-bit range; the result must land at the screen edges instead of
    // wrapping round.
    const cCase cases[] = {
        {"scale 1", 1, 100, 80, 150, 60, 0, 100, 80, 150, 60, false},
        {"scale 2 doubles", 2, 100, 80, 150, 60, 0, 200, 160, 300, 120, false},
        {"missing bin, off the top left", 1, -50, -40, 150, 60, 4, 5, 25, 150, 60, false},
        {"off the bottom right", 1, 5000, 5000, 150, 60, 0, 1200 - 150, 700 - 60, 150, 60, false},
        {"a bin takes it unclamped", 1, -50, -40, 150, 60, 9, -50, -40, 150, 60, true},
        {"values beyond any screen", 2, INT32_MAX, INT32_MIN, 150, 60, 0, 1200 - 300, 25, 300, 120, false},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUiScale(c.scale);
        gBins.calls.clear();
        cConfigFile file;
        const cWString section(u"Panels");
        const cWString prefix(u"Clock-");
        file.SetInt(section, prefix + u"WinX", c.x);
        file.SetInt(section, prefix + u"WinY", c.y);
        file.SetInt(section, prefix + u"WinW", c.w);
        file.SetInt(section, prefix + u"WinH", c.h);
        file.SetInt(section, prefix + u"WinBinID", c.binId);
        cAIRequester* r = Make(cAIRequester::kCreateSizable);
        r->LoadLayout(file, section, prefix, true, 0);
        EXPECT_EQ((std::vector<int32_t>{r->mX + r->mInnerLeft, r->mY + r->mInnerTop, r->mInnerWidth, r->mInnerHeight}),
                  (std::vector<int32_t>{c.innerX, c.innerY, c.innerWidth, c.innerHeight}));
        // The normal rectangle must match what was loaded, so a later save or restore starts from
        // the clamped place.
        EXPECT_EQ((std::vector<int32_t>{r->mSavedX, r->mSavedY, r->mSavedWidth, r->mSavedHeight}),
                  (std::vector<int32_t>{c.innerX, c.innerY, c.innerWidth, c.innerHeight}));
        EXPECT_EQ(r->mBin != nullptr, c.docked);
        EXPECT_EQ(InWindowList(r), !c.docked);
        EXPECT_TRUE(r->mOpen);
        delete r;
    }
}

TEST_F(RequesterGeometryQueryTest, SavedLayoutLoadsAtAnotherScale) {
    SetScreen(1200, 700);
    cAIRequester* saved = Make(cAIRequester::kCreateSizable);
    // MoveTo also refreshes the normal rectangle, so the requester is saved from a consistent
    // state.
    cAIRequester::MoveTo(saved, 119, 76); // inner at (120, 100)
    cConfigFile file;
    saved->SaveLayout(file, cWString(u"P"), cWString(u"A-"));
    // A second prefix in the same section; its keys must not disturb those under "A-".
    saved->SaveLayout(file, cWString(u"P"), cWString(u"B-"));
    delete saved;

    SetUiScale(2);
    cAIRequester* loaded = Make(cAIRequester::kCreateSizable);
    // Saved at scale 1, the units equal the pixels: (120, 100) 200 x 100. Loaded at scale 2 they
    // double to (240, 200) 400 x 200.
    loaded->LoadLayout(file, cWString(u"P"), cWString(u"A-"), false, 0);
    EXPECT_EQ((std::vector<int32_t>{loaded->mX + loaded->mInnerLeft, loaded->mY + loaded->mInnerTop,
                                    loaded->mInnerWidth, loaded->mInnerHeight}),
              (std::vector<int32_t>{240, 200, 400, 200}));
    // "WinVisible" was written as open, overriding the caller's default.
    EXPECT_TRUE(loaded->mOpen);
}

// The file holds a position, a width and a bin that exists, so the unchanged geometry and the
// empty call list show that these keys were skipped and not merely missing.
TEST_F(RequesterGeometryQueryTest, LoadLayoutOfABorderOnlyRequesterAppliesVisibilityOnly) {
    InstallFakeBins();
    cAIRequester* r = Make(cAIRequester::kCreateBorderOnly | cAIRequester::kCreateSizable);
    const cGeometry before = GeometryOf(r);
    cConfigFile file;
    const cWString section(u"Panels");
    file.SetInt(section, cWString(u"X-WinX"), 300);
    file.SetInt(section, cWString(u"X-WinW"), 20);
    file.SetInt(section, cWString(u"X-WinBinID"), 9);
    file.SetBool(section, cWString(u"X-WinVisible"), false);
    r->LoadLayout(file, section, cWString(u"X-"), true, 0);
    cGeometry after = GeometryOf(r);
    after.back = before.back; // closing frees the buffers
    after.save = before.save;
    // The saved size is left as it was; only the saved position is expected to be rewritten.
    cGeometry expected = before;
    expected.savedX = 50; // the normal position becomes the current one
    expected.savedY = 60;
    EXPECT_EQ(after, expected);
    EXPECT_TRUE(gBins.calls.empty());
    EXPECT_FALSE(r->mOpen);
}

TEST_F(RequesterGeometryQueryTest, LoadLayoutMaximisesAndRestores) {
    SetScreen(1200, 700);
    using R = cAIRequester;
    cAIRequester* r = Make(R::kCreateMaximiseGadget | R::kCreateSizable);
    cConfigFile file;
    const cWString section(u"Panels");
    const cWString prefix(u"M-");
    file.SetInt(section, prefix + u"WinX", 100);
    file.SetInt(section, prefix + u"WinY", 90);
    file.SetInt(section, prefix + u"WinW", 150);
    file.SetInt(section, prefix + u"WinH", 60);
    file.SetBool(section, prefix + u"WinMaximized", true);
    r->LoadLayout(file, section, prefix, true, 0);
    EXPECT_TRUE(r->mMaximised);
    ASSERT_GE(gEvents.size(), 2u);
    // Event 120 comes first, so the loaded place and size were taken over without asking the owner
    // through event 122.
    EXPECT_EQ(gEvents[0].code, 120u);
    EXPECT_EQ(gEvents[1].code, 105u);
    // The loaded rectangle is kept as the normal one while maximised, ready for a later restore.
    EXPECT_EQ((std::vector<int32_t>{r->mSavedX, r->mSavedY, r->mSavedWidth, r->mSavedHeight}),
              (std::vector<int32_t>{100, 90, 150, 60}));

    // Loaded again as not maximised: restored to the loaded rectangle.
    gEvents.clear();
    file.SetBool(section, prefix + u"WinMaximized", false);
    file.SetInt(section, prefix + u"WinX", 110);
    r->LoadLayout(file, section, prefix, true, 0);
    EXPECT_FALSE(r->mMaximised);
    ASSERT_GE(gEvents.size(), 2u);
    EXPECT_EQ(gEvents[0].code, 121u);
    // The restore goes to the x of 110 just loaded and not to the 100 stored by the first load, so
    // the file is read into the normal rectangle before event 105 is sent.
    EXPECT_EQ(gEvents[1], (cEvent{105, 110, 90, 150, 60}));
}

} // namespace
