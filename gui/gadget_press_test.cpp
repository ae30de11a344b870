/*
 * Runs the press, drag, resize and snapping code against a headless display whose clock is set by
 * hand. The trackers block until a press ends, so a test applies the button press first, queues
 * the motion and release behind it, and then makes the call that consumes them. Where the ending
 * depends on progress, a recording callback queues the next input from inside the tracking loop.
 * The callbacks are plain function pointers, so they share file-level logs and function statics
 * with the tests, and these have to be emptied before each run because the reactions count entries
 * in them.
 */
#include "gui/gadget_press.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gui/button.h"
#include "gui/event_dispatch.h"
#include "gui/gadget_list.h"
#include "gui/input_state.h"
#include "gui/internal/screen_test_support.h"
#include "gui/requester.h"
#include "platform/display.h"
#include "shell/desktop_services.h"
#include "shell/main_window.h"

namespace {

using nPlatform::kButtonLeft;

// The cast is unchecked, so it holds only while the headless backend is installed. Being a free
// function, it can be called from lambdas without captures, which cannot reach the fixture's
// mDisplay.
nPlatform::cHeadlessDisplay* Headless() {
    return static_cast<nPlatform::cHeadlessDisplay*>(GetDisplayBackend());
}
using nPlatform::kButtonRight;

// One call of the input handler: the kind, the gadget and the clock in seconds.
struct cCall {
    // Positive for a press (1 left, 2 right) and negative for the matching release (-1, -2); 18 is
    // a press on the frame.
    int32_t kind = 0;
    // 0 when the handler was called without a gadget, as for a frame press.
    int32_t gadget = 0;
    double time = 0;
};

// Reactions use the size of this log to tell which step they are in, so a stale entry would make
// them fire at the wrong call.
std::vector<cCall> gCalls;
std::vector<uint32_t> gPressEvents;
// What the recording input handler answers, and a reaction run after recording.
int64_t gHandlerAnswer = 1;
// Cannot carry captures, so whatever a reaction needs from its test goes through statics or
// globals.
void (*gOnCall)(cAIRequester* requester, const cCall& call) = nullptr;

// Order matters here: the call is logged before the reaction runs, so gCalls.size() already counts
// the current call, and the answer is read after it, so a reaction can still change what this very
// call returns.
int64_t RecordInput(cAIRequester* requester, cAIButton* gadget, int32_t kind) {
    const cCall call{kind, gadget != nullptr ? gadget->mId : 0, ToolkitNow()};
    gCalls.push_back(call);
    if (gOnCall != nullptr)
        gOnCall(requester, call);
    return gHandlerAnswer;
}

// Event callback: records every event but the global pointer-move offer.
int64_t RecordPressEvent(cAIRequester*, uint32_t code, void*) {
    if (code != 208)
        gPressEvents.push_back(code);
    return 1;
}

// Reduces the log to its kinds so a whole press can be compared with one expected sequence such as
// {1, 1, 1, 1, -1}.
std::vector<int32_t> Kinds() {
    std::vector<int32_t> kinds;
    for (const cCall& call : gCalls)
        kinds.push_back(call.kind);
    return kinds;
}

class GadgetPressTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        ResetInputState();
        // Each test starts far from the presses of the one before, so no double click carries over.
        sClock += 100000;
        mDisplay->UseManualClock(sClock);
        gCalls.clear();
        gPressEvents.clear();
        gHandlerAnswer = 1;
        gOnCall = nullptr;
        SetMagnetOn(true);
        mRequester = CreateRequesterXY(100, 100, 200, 150, 0, cWString(u"Panel"), RecordPressEvent);
        ASSERT_NE(mRequester, nullptr);
        // Drops whatever creating the requester sent to its callback, so a test starts with an
        // empty event log.
        gPressEvents.clear();
    }
    // The snapping switch and the hover gadget outlive a single test. The hover pointer is cleared
    // before the base class tears down, while the gadget it may name belongs to this test's
    // requester.
    void TearDown() override {
        SetMagnetOn(true);
        SetHoverGadget(nullptr);
        cRequesterScreenTest::TearDown();
    }

    // A gadget at inner (x, y), w x h, with the behaviour flags.
    cAIButton* Gadget(int32_t id, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t flags) {
        cAIButton* gadget = NewGadget(mRequester, id);
        gadget->mX1 = mRequester->mInnerLeft + x;
        gadget->mY1 = mRequester->mInnerTop + y;
        // The far corner is inclusive: a gadget 40 wide at inner x 20 covers inner columns 20 to
        // 59, hence the - 1.
        gadget->mX2 = gadget->mX1 + w - 1;
        gadget->mY2 = gadget->mY1 + h - 1;
        gadget->mFlags = flags;
        return gadget;
    }
    // Gadget corners are relative to the requester's frame, while the display takes screen
    // positions, so the requester's origin is added.
    int32_t ScreenX(const cAIButton* gadget, int32_t dx) const { return mRequester->mX + gadget->mX1 + dx; }
    int32_t ScreenY(const cAIButton* gadget, int32_t dy) const { return mRequester->mY + gadget->mY1 + dy; }

    // Applies everything queued so far to the input state.
    void Apply() {
        // Input can wait in the display's queue or in the toolkit's own, so the loop ends only
        // when both are empty.
        while (mDisplay->PendingEventCount() > 0 || GetInputEventCount() > 0)
            PollInput(0);
    }
    // Applies the press at once so the tracker finds the button already down. A release has to be
    // queued after this call; queued before it, Apply would consume it and the tracker would find
    // no button held.
    void Press(int32_t x, int32_t y, int32_t button = kButtonLeft) {
        mDisplay->PushButton(button, true, x, y);
        Apply();
    }

    // Static because the test framework builds a new fixture object for each test, and the clock
    // must keep rising across them.
    static inline int64_t sClock = 1000000;
    cAIRequester* mRequester = nullptr;
};

// --- presses traced through the input handler ---

TEST_F(GadgetPressTest, PressesReachTheInputHandlerAsTheGadgetAsks) {
    struct cCase {
        const char* name;
        int32_t button;
        uint32_t flags;
        int32_t releaseDx; // release position relative to the gadget's left edge
        std::vector<int32_t> kinds;
        int64_t answer;
    };
    // Plain gadgets report on release and only inside the gadget, while press-and-hold and click
    // gadgets report at the press itself. The gadget is 40 wide, so an offset of 10 is a release
    // on it and 60 one beside it. Where the input handler was not called, the expected answer is
    // 0.
    const std::vector<cCase> cases = {
        {"plain, released inside", kButtonLeft, 0, 10, {-1}, 7},
        {"plain, released outside", kButtonLeft, 0, 60, {}, 0},
        {"press-and-hold", kButtonLeft, cAIButton::kPressAndHold, 10, {1}, 7},
        {"click gadget", kButtonLeft, cAIButton::kClick, 10, {1}, 7},
        {"right on a right-button gadget", kButtonRight, cAIButton::kRightButton, 10, {-2}, 7},
        {"right, released outside", kButtonRight, cAIButton::kRightButton, 60, {}, 0},
        {"right press-and-hold", kButtonRight, cAIButton::kRightButton | cAIButton::kPressAndHold, 10, {2}, 7},
        {"right on a left-only gadget", kButtonRight, 0, 10, {}, 0},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        gCalls.clear();
        ResetInputState();
        cAIButton* gadget = Gadget(5, 20, 20, 40, 20, c.flags);
        mRequester->mInputHandler = RecordInput;
        // An answer other than 1 shows that HandleGadgetPress passes the handler's own value
        // through.
        gHandlerAnswer = 7;
        Press(ScreenX(gadget, 10), ScreenY(gadget, 5), c.button);
        mDisplay->PushButton(c.button, false, ScreenX(gadget, c.releaseDx), ScreenY(gadget, 5));
        const int32_t kind = c.button == kButtonLeft ? kGadgetPressLeft : kGadgetPressRight;
        EXPECT_EQ(HandleGadgetPress(mRequester, gadget, kind), c.answer);
        EXPECT_EQ(Kinds(), c.kinds);
        if (c.kinds.size() == 1 && c.kinds[0] > 0)
            EXPECT_NE(gadget->mFlags & cAIButton::kPressed, 0u); // the handler owns the held press
        else
            EXPECT_EQ(gadget->mFlags & cAIButton::kPressed, 0u);
        // A held press returns at the press and leaves its release in the queue, so it is drained
        // here before the next case reuses the gadget id.
        Apply();
        cAIRequester::DeleteGadget(mRequester, 5);
    }
}

TEST_F(GadgetPressTest, PressesThatEndBeforeTheHandler) {
    cAIButton* gadget = Gadget(5, 20, 20, 40, 20, 0);
    mRequester->mInputHandler = RecordInput;

    // No button held: nothing happens.
    EXPECT_EQ(HandleGadgetPress(mRequester, gadget, kGadgetPressLeft), 0);
    // The user callback takes the press.
    gadget->mUserCallback = [](cAIRequester*, cAIButton*, int32_t, cAIRequester*) -> int32_t { return 1; };
    Press(ScreenX(gadget, 5), ScreenY(gadget, 5));
    mDisplay->PushButton(kButtonLeft, false, ScreenX(gadget, 5), ScreenY(gadget, 5));
    EXPECT_EQ(HandleGadgetPress(mRequester, gadget, kGadgetPressLeft), 0);
    EXPECT_TRUE(gCalls.empty());
    // The user callback ended the press before the queued release was read, so it is consumed now
    // and cannot end the next press.
    Apply();

    // A release callback with an answer stands in for the input handler; it gets the release code.
    static int32_t sArgument = 0;
    // The user callback has to go first: its answer of 1 would end the press before the release
    // callback is reached.
    gadget->mUserCallback = nullptr;
    gadget->mReleaseCallback = [](cAIRequester*, cAIButton*, int32_t argument) -> int32_t {
        sArgument = argument;
        return 9;
    };
    Press(ScreenX(gadget, 5), ScreenY(gadget, 5));
    mDisplay->PushButton(kButtonLeft, false, ScreenX(gadget, 5), ScreenY(gadget, 5));
    EXPECT_EQ(HandleGadgetPress(mRequester, gadget, kGadgetPressLeft), 9);
    EXPECT_EQ(sArgument, -1);
    EXPECT_TRUE(gCalls.empty());
    EXPECT_EQ(GetActiveRequester(), mRequester);
}

TEST_F(GadgetPressTest, CloseAndDepthGadgets) {
    static int32_t sClosed = 0;
    static int32_t sDeleted = 0;
    static int32_t sDepth = 0;
    sClosed = sDeleted = sDepth = 0;
    cAIRequester* other = CreateRequesterXY(150, 150, 100, 100, 0, cWString(u"Other"), RecordPressEvent);
    ASSERT_NE(other, nullptr);
    cAIButton::SetPressed(nullptr, false);
    cAIButton* close = Gadget(cAIRequester::kCloseGadget, 0, 0, 20, 20, 0);
    cAIButton* depth = Gadget(cAIRequester::kDepthGadget, 30, 0, 20, 20, 0);
    mRequester->mCloseHandler = nullptr;
    mRequester->mDeleteHandler = nullptr;
    mRequester->mDepthHandler = nullptr;
    // Queues the full click before tracking starts and gives back the tracker's answer; it clicks
    // 5 pixels into the gadget, well within its 20 by 20 area.
    auto click = [&](cAIButton* gadget) {
        Press(ScreenX(gadget, 5), ScreenY(gadget, 5));
        mDisplay->PushButton(kButtonLeft, false, ScreenX(gadget, 5), ScreenY(gadget, 5));
        return HandleGadgetPress(mRequester, gadget, kGadgetPressLeft);
    };

    // Without close and delete handlers the close gadget still answers 1.
    EXPECT_EQ(click(close), 1);
    mRequester->mDeleteHandler = [](cAIRequester*) -> int32_t { return ++sDeleted; };
    EXPECT_EQ(click(close), 1);
    EXPECT_EQ(sDeleted, 1);
    mRequester->mCloseHandler = [](cAIRequester*) -> int32_t { return ++sClosed; };
    // With both handlers set, only the close handler runs, which is why the delete count stays at
    // 1 below.
    EXPECT_EQ(click(close), 1);
    EXPECT_EQ(sClosed, 1);
    EXPECT_EQ(sDeleted, 1);

    // The depth gadget lowers the requester without a handler, else it calls the handler.
    cAIRequester::BringToFront(mRequester, false);
    // The other requester was created later, so this one is raised first; finding it at the back
    // afterwards can then only come from the depth gadget.
    ASSERT_EQ(GetFrontRequester(), mRequester);
    EXPECT_EQ(click(depth), 0);
    EXPECT_EQ(GetBackRequester(), mRequester);
    mRequester->mDepthHandler = [](cAIRequester*) -> int32_t { return ++sDepth; };
    // The answer stays 0 although the depth handler itself returns 1, so a depth press does not
    // hand on the handler's result.
    EXPECT_EQ(click(depth), 0);
    EXPECT_EQ(sDepth, 1);
    EXPECT_EQ(GetBackRequester(), mRequester); // a depth press does not raise the requester first
}

TEST_F(GadgetPressTest, RightPressOnALeftOnlyGadgetShowsTheTooltipWhileHeld) {
    // The tooltip asks the requester for the gadget's help (219) as it opens; the registry counts its window.
    static int32_t sHelpQueries = 0;
    static int32_t sRequesters = 0;
    sHelpQueries = 0;
    // Taken before the press, so a tooltip window that stayed in the registry would show up as a
    // difference at the end.
    sRequesters = GetRequesterRegistry().Count();
    cAIButton* gadget = Gadget(5, 20, 20, 40, 20, 0);
    gadget->mHelp = u"Help";
    mRequester->mEventCallback = [](cAIRequester*, uint32_t code, void*) -> int64_t {
        if (code == 219)
            ++sHelpQueries;
        return 1;
    };
    mRequester->mInputHandler = RecordInput;
    Press(ScreenX(gadget, 5), ScreenY(gadget, 5), kButtonRight);
    // The move goes from 5 to 8 pixels into the 40 wide gadget, so the pointer stays on it until
    // the release.
    mDisplay->PushMotion(ScreenX(gadget, 8), ScreenY(gadget, 5));
    mDisplay->PushButton(kButtonRight, false, ScreenX(gadget, 8), ScreenY(gadget, 5));
    EXPECT_EQ(HandleGadgetPress(mRequester, gadget, kGadgetPressRight), 0);
    EXPECT_EQ(sHelpQueries, 1);
    EXPECT_EQ(GetRequesterRegistry().Count(), sRequesters) << "the tooltip is gone with the button";
    EXPECT_EQ(GetInputState().rightDown, 0);
    EXPECT_TRUE(gCalls.empty());
}

// --- auto-repeat ---

TEST_F(GadgetPressTest, AutoRepeatStepsAtOnceThenAfterFourTenthsThenEveryFifth) {
    static int32_t sReleaseArgument = 0;
    static int32_t sReleaseCalls = 0;
    sReleaseArgument = sReleaseCalls = 0;
    cAIButton* gadget = Gadget(5, 20, 20, 40, 20, cAIButton::kAutoRepeat);
    gadget->mReleaseCallback = [](cAIRequester*, cAIButton*, int32_t argument) -> int32_t {
        ++sReleaseCalls;
        sReleaseArgument = argument;
        return 0;
    };
    mRequester->mInputHandler = RecordInput;
    // The button comes up just after the fourth step, 0.8 s into the press.
    gOnCall = [](cAIRequester*, const cCall&) {
        // No test code runs while the tracker loops, so the release has to be queued from inside
        // the fourth call. The steps fall at 0, 0.4, 0.6 and 0.8 seconds, and the release is taken
        // without waiting for a fifth step, which puts the closing -1 at 0.8 as well.
        if (gCalls.size() == 4)
            Headless()->PushButton(kButtonLeft, false, 130, 130);
    };
    Press(ScreenX(gadget, 5), ScreenY(gadget, 5));
    EXPECT_EQ(HandleGadgetPress(mRequester, gadget, kGadgetPressLeft), 0);

    ASSERT_EQ(Kinds(), (std::vector<int32_t>{1, 1, 1, 1, -1}));
    const double start = gCalls[0].time;
    const double expected[] = {0.0, 0.4, 0.6, 0.8, 0.8};
    // The assertion on the kinds has fixed the number of calls at five, so the index stays within
    // the expected times.
    for (size_t i = 0; i < gCalls.size(); ++i)
        EXPECT_NEAR(gCalls[i].time - start, expected[i], 0.015) << "call " << i;
    EXPECT_EQ(sReleaseCalls, 1);
    // An auto-repeat gadget passes 1 to its release callback, where the plain gadget tested
    // earlier passes -1. The callback answers 0 here, and the input handler gets its -1 step too.
    EXPECT_EQ(sReleaseArgument, 1);
    EXPECT_EQ(gadget->mFlags & cAIButton::kPressed, 0u);
}

TEST_F(GadgetPressTest, AutoRepeatEndsWhenTheHandlerAnswersZeroOrTheGadgetGoes) {
    cAIButton* gadget = Gadget(5, 20, 20, 40, 20, cAIButton::kAutoRepeat);
    mRequester->mInputHandler = RecordInput;
    // The size includes the current call, so calls one and two answer 1 and the third answers 0.
    // That zero ends the repeat without a -1 step, though the button is still down.
    gOnCall = [](cAIRequester*, const cCall&) { gHandlerAnswer = gCalls.size() < 3 ? 1 : 0; };
    Press(ScreenX(gadget, 5), ScreenY(gadget, 5));
    EXPECT_EQ(HandleGadgetPress(mRequester, gadget, kGadgetPressLeft), 0);
    EXPECT_EQ(Kinds(), (std::vector<int32_t>{1, 1, 1}));
    EXPECT_EQ(gadget->mFlags & cAIButton::kPressed, 0u);

    // The gadget removed by the handler: no release step, nothing touched afterwards.
    gCalls.clear();
    // The first half left the answer at 0, which would stop the repeat after one call. No new
    // press is needed, since no release was queued and the button still counts as held.
    gHandlerAnswer = 1;
    gOnCall = [](cAIRequester* requester, const cCall&) {
        if (gCalls.size() == 2)
            cAIRequester::DeleteGadget(requester, 5);
    };
    EXPECT_EQ(HandleGadgetPress(mRequester, gadget, kGadgetPressLeft), 0);
    // The gadget was deleted during the second call, so from here on its pointer must not be used,
    // not even to look at its flags.
    EXPECT_EQ(Kinds(), (std::vector<int32_t>{1, 1}));
}

TEST_F(GadgetPressTest, RightAutoRepeatRepeatsUntilReleased) {
    cAIButton* gadget = Gadget(5, 20, 20, 40, 20, cAIButton::kAutoRepeat | cAIButton::kRightButton);
    mRequester->mInputHandler = RecordInput;
    // Each step queues a wheel turn for each of the two polls that follow it (they wait for input while the button
    // is held); the third step queues the release instead, on the gadget or away from it.
    static int32_t sX = 0;
    static int32_t sY = 0;
    static int32_t sReleaseX = 0;
    // The positions are copied into statics because the reaction is a lambda without captures.
    sX = ScreenX(gadget, 5);
    sY = ScreenY(gadget, 5);
    gOnCall = [](cAIRequester*, const cCall&) {
        if (gCalls.size() == 3) {
            Headless()->PushButton(kButtonRight, false, sReleaseX, sY);
            return;
        }
        Headless()->PushWheel(1, sX, sY);
        Headless()->PushWheel(1, sX, sY);
    };
    // A right release counts as a step of its own (-2) only on the gadget; 100 pixels further
    // right is past its 40 pixel width and the sequence just stops. The tracker's answer is 0 in
    // both cases, although the handler answers 1 to its steps.
    const struct {
        const char* name;
        int32_t releaseX;
        std::vector<int32_t> kinds;
    } cases[] = {
        {"released on the gadget", sX, {2, 2, 2, -2}},
        {"released away from it", sX + 100, {2, 2, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gCalls.clear();
        sReleaseX = c.releaseX;
        Press(sX, sY, kButtonRight);
        EXPECT_EQ(HandleGadgetPress(mRequester, gadget, kGadgetPressRight), 0);
        EXPECT_EQ(Kinds(), c.kinds);
        EXPECT_EQ(gadget->mFlags & cAIButton::kPressed, 0u);
    }
}

// --- scripted input through the default input handler ---

TEST_F(GadgetPressTest, ScriptedPressesGiveTheEventSequences) {
    // No input handler is installed in these scripted tests, so the requester's default one turns
    // the steps into event codes.
    struct cCase {
        const char* name;
        uint32_t flags;
        int32_t releaseDx; // release relative to the gadget's left edge (40 wide)
        std::vector<uint32_t> events;
    };
    const uint32_t holdAction = cAIButton::kPressAndHold | cAIButton::kActionClass;
    // The last two cases mark the boundary of the tolerance around a press-and-hold action gadget:
    // released 16 pixels outside it still ends in 201 like a click, at 17 pixels it ends in 202.
    // The plain gadget gets no event when the release falls at 70, beyond its last column at 39.
    const std::vector<cCase> cases = {
        {"plain click", 0, 10, {201}},
        {"plain, released outside", 0, 70, {}},
        {"click gadget", cAIButton::kClick, 10, {200, 201}},
        {"hold, released 16 px left", holdAction, -16, {200, 209, 201}},
        {"hold, released 17 px left", holdAction, -17, {200, 209, 202}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetInputState();
        // Placed at inner x 40, so that even the release 17 pixels to its left, at inner x 23, is
        // still within the panel.
        cAIButton* gadget = Gadget(5, 40, 20, 40, 20, c.flags);
        Press(ScreenX(gadget, 10), ScreenY(gadget, 5));
        // Applying the press may already have sent events, so the log is emptied to hold just what
        // the tracker causes.
        gPressEvents.clear();
        mDisplay->PushButton(kButtonLeft, false, ScreenX(gadget, c.releaseDx), ScreenY(gadget, 5));
        HandleGadgetPress(mRequester, gadget, kGadgetPressLeft);
        EXPECT_EQ(gPressEvents, c.events);
        EXPECT_EQ(gadget->mFlags & cAIButton::kPressed, 0u);
        Apply();
        cAIRequester::DeleteGadget(mRequester, 5);
    }
}

TEST_F(GadgetPressTest, ScriptedAutoRepeatGivesRepeatedDownEventsThenUp) {
    cAIButton* gadget = Gadget(5, 40, 20, 40, 20, cAIButton::kAutoRepeat);
    static int32_t sDowns = 0;
    sDowns = 0;
    mRequester->mEventCallback = [](cAIRequester* requester, uint32_t code, void* data) -> int64_t {
        // This callback replaces the recording one set at creation, so it has to forward each
        // event to keep the log going. The third 200 then queues the release that ends the repeat.
        RecordPressEvent(requester, code, data);
        if (code == 200 && ++sDowns == 3)
            Headless()->PushButton(kButtonLeft, false, 150, 130);
        return 1;
    };
    Press(ScreenX(gadget, 10), ScreenY(gadget, 5));
    gPressEvents.clear();
    HandleGadgetPress(mRequester, gadget, kGadgetPressLeft);
    EXPECT_EQ(gPressEvents, (std::vector<uint32_t>{200, 200, 200, 201}));
}

// --- value drags ---

struct cDragScript {
    std::vector<int32_t> deltas;
    int32_t unused = 0;       // what the step function leaves of each delta
    bool escapeAfter = false; // Escape after the first step, else the release
    int32_t button = kButtonLeft;
    // -1 means no cursor change had been recorded when the step ran.
    int32_t shapeDuringDrag = -1;
};
cDragScript gDrag;

// Stands in for a gadget's value and scripts the end of the drag. The first step queues the
// release or the Escape, so the motion queued by the test is handled as one step. With Escape the
// button stays down, and any second call is the undo.
int32_t DragStep(cAIRequester*, cAIButton*, int32_t delta) {
    gDrag.deltas.push_back(delta);
    const auto& cursors = Headless()->GetCursorChanges();
    gDrag.shapeDuringDrag = cursors.empty() ? -1 : cursors.back().shape;
    auto* display = static_cast<nPlatform::cHeadlessDisplay*>(GetDisplayBackend());
    if (gDrag.deltas.size() == 1) {
        if (gDrag.escapeAfter)
            display->PushKey(nPlatform::kKeyEscape, true, "\x1b");
        else
            display->PushButton(gDrag.button, false, 0, 0);
    }
    // Only a positive delta leaves a remainder. With unused at 5, a delta of 20 answers 5, so 15
    // were applied and the undo must be -15; that negative delta answers 0, meaning it was applied
    // in full.
    return delta > 0 ? std::min(delta, gDrag.unused) : 0;
}

TEST_F(GadgetPressTest, ValueDragTurnsHorizontalMotionIntoSteps) {
    struct cCase {
        const char* name;
        int32_t button;
        bool escape;
        int32_t unused;
        std::vector<int32_t> deltas;
        int32_t result;
    };
    // The same motion of 10 pixels gives 2 with the left button and 20 with the right, so the
    // right button drags ten times as fast. After Escape the undo covers only what the step
    // function applied.
    const std::vector<cCase> cases = {
        {"left, released", kButtonLeft, false, 0, {2}, 1},
        {"right, released", kButtonRight, false, 0, {20}, 1},
        {"left, Escape undoes", kButtonLeft, true, 0, {2, -2}, 0},
        {"right, Escape undoes what was applied", kButtonRight, true, 5, {20, -15}, 0},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetInputState();
        gDrag = {};
        gDrag.unused = c.unused;
        gDrag.escapeAfter = c.escape;
        gDrag.button = c.button;
        cAIButton* gadget = Gadget(5, 40, 20, 40, 20, cAIButton::kValueDrag);
        const int32_t x0 = ScreenX(gadget, 10);
        const int32_t y0 = ScreenY(gadget, 5);
        Press(x0, y0, c.button);
        SetCursorShape(0);
        // Cleared after the cursor shape is set, so the recorded warps and cursor changes come
        // from the drag alone.
        mDisplay->ClearRecords();
        // The 3 pixels of vertical motion must leave no trace in the deltas.
        mDisplay->PushMotion(x0 + 10, y0 + 3);
        EXPECT_EQ(TrackValueDrag(mRequester, gadget, DragStep, nullptr), c.result);
        EXPECT_EQ(gDrag.deltas, c.deltas);
        EXPECT_EQ(gDrag.shapeDuringDrag, nPlatform::kCursorHidden); // while dragging with the mouse
        // The pointer went back to where the drag started and shows again.
        ASSERT_FALSE(mDisplay->GetWarps().empty());
        EXPECT_EQ(mDisplay->GetWarps()[0], (nPlatform::cHeadlessPoint{x0, y0}));
        ASSERT_FALSE(mDisplay->GetCursorChanges().empty());
        EXPECT_EQ(mDisplay->GetCursorChanges().back().shape, nPlatform::kCursorArrow);
        EXPECT_EQ(gadget->mFlags & cAIButton::kPressed, 0u);
        // The Escape cases return with the button still down, so it is let go here before the next
        // case presses again.
        mDisplay->PushButton(c.button, false, x0, y0);
        Apply();
        cAIRequester::DeleteGadget(mRequester, 5);
    }
}

TEST_F(GadgetPressTest, ScriptedValueDragSendsStepAndPollEvents) {
    cAIButton* gadget = Gadget(5, 40, 20, 40, 20, cAIButton::kValueDrag | cAIButton::kPressAndHold);
    const int32_t x0 = ScreenX(gadget, 10);
    const int32_t y0 = ScreenY(gadget, 5);
    mRequester->mEventCallback = [](cAIRequester* requester, uint32_t code, void* data) -> int64_t {
        RecordPressEvent(requester, code, data);
        // 212 carries the step and 216 is asked before each poll. The first 216 therefore precedes
        // the motion, the step queues the release, and a second 216 precedes the poll that takes
        // it, giving 200, 216, 212, 216, 201.
        if (code == 212)
            Headless()->PushButton(kButtonLeft, false, 0, 0);
        return code == 216 ? 0 : 1;
    };
    Press(x0, y0);
    gPressEvents.clear();
    mDisplay->PushMotion(x0 + 8, y0);
    HandleGadgetPress(mRequester, gadget, kGadgetPressLeft);
    EXPECT_EQ(gPressEvents, (std::vector<uint32_t>{200, 216, 212, 216, 201}));
}

// --- frame presses and interactive resizing ---

struct cResizeCall {
    int32_t x, y, w, h;
    uint32_t edges;
};
std::vector<cResizeCall> gResizes;

// Records the resize steps; the button comes up where the pointer is after the first step (the motion before it was
// taken alone).
cAIRequester* RecordResize(cAIRequester* requester, int32_t* x, int32_t* y, int32_t* w, int32_t* h, uint32_t edges) {
    gResizes.push_back({*x, *y, *w, *h, edges});
    if (gResizes.size() == 1)
        Headless()->PushButton(kButtonLeft, false, GetInputState().windowX, GetInputState().windowY);
    return requester;
}

TEST_F(GadgetPressTest, FramePressesInTheResizeZonesStartTheRightResize) {
    // With the magnet on, a dragged edge could be pulled away from the exact sizes computed below.
    SetMagnetOn(false);
    mRequester->mFlags |= cAIRequester::kSizable;
    mRequester->mResizeHandler = RecordResize;
    mRequester->mInputHandler = RecordInput;
    const int32_t W = mRequester->mWidth;
    const int32_t H = mRequester->mHeight;
    const int32_t X = mRequester->mX;
    const int32_t Y = mRequester->mY;
    struct cCase {
        int32_t x, y;
        uint32_t edges;
    };
    // Edge masks add up at the corners: 0xa is left and top, 0xc right and top, 0x14 right and
    // bottom, 0x12 left and bottom. The corner zones reach along the sides, so a press at (8, 2)
    // or (2, 10) still takes two edges, while the middle of a side takes one.
    const std::vector<cCase> cases = {
        {3, 3, 0xa},          {8, 2, 0xa},          {2, 10, 0xa},         {W - 8, 4, 0xc},  {W - 2, 9, 0xc},
        {W - 8, H - 3, 0x14}, {W - 2, H - 9, 0x14}, {2, H - 9, 0x12},     {8, H - 2, 0x12}, {2, H / 2, 0x2},
        {W - 3, H / 2, 0x4},  {W / 2, 2, 0x8},      {W / 2, H - 3, 0x10},
    };
    // The two distances differ so that mixed-up axes would show in the results.
    const int32_t dx = 7;
    const int32_t dy = 9;
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "press at " << c.x << "," << c.y);
        gResizes.clear();
        gCalls.clear();
        ResetInputState();
        Press(X + c.x, Y + c.y);
        mDisplay->PushMotion(X + c.x + dx, Y + c.y + dy);
        EXPECT_EQ(DefaultFramePressHandler(mRequester, c.x, c.y), 1);
        EXPECT_TRUE(gCalls.empty());
        ASSERT_EQ(gResizes.size(), 2u);
        EXPECT_EQ(gResizes[0].edges, c.edges | kResizeInProgress);
        EXPECT_EQ(gResizes[1].edges, 0u);
        const cResizeCall& end = gResizes[1];
        // A left or top edge moves the origin and shrinks the size by the same amount, so the
        // opposite edge stays put: a press at (3, 3) ends at X + 7, Y + 9 with W - 7 by H - 9. A
        // right or bottom edge changes the size alone, giving W + 7 or H + 9.
        const int32_t left = (c.edges & kResizeLeft) != 0 ? dx : 0;
        const int32_t top = (c.edges & kResizeTop) != 0 ? dy : 0;
        const int32_t right = (c.edges & kResizeRight) != 0 ? dx : 0;
        const int32_t bottom = (c.edges & kResizeBottom) != 0 ? dy : 0;
        EXPECT_EQ(end.x, X + left);
        EXPECT_EQ(end.y, Y + top);
        EXPECT_EQ(end.w, W - left + right);
        EXPECT_EQ(end.h, H - top + bottom);
    }
}

TEST_F(GadgetPressTest, FramePressesOutsideTheZonesGoToTheInputHandler) {
    mRequester->mResizeHandler = RecordResize;
    mRequester->mInputHandler = RecordInput;
    struct cCase {
        const char* name;
        bool sizable, collapsed, maximised;
        int32_t x, y;
    };
    // The point (3, 3) lies in the top left corner zone, so in the first three cases it is the
    // requester's state that rules out a resize. Only the last case is ruled out by its position.
    const std::vector<cCase> cases = {
        {"not sizable", false, false, false, 3, 3},
        {"collapsed", true, true, false, 3, 3},
        {"maximised", true, false, true, 3, 3},
        {"sizable, inside the zones", true, false, false, 20, 20},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        gCalls.clear();
        gResizes.clear();
        // The flag is set or cleared explicitly because the same requester serves all the cases.
        mRequester->mFlags =
            c.sizable ? mRequester->mFlags | cAIRequester::kSizable : mRequester->mFlags & ~cAIRequester::kSizable;
        mRequester->mCollapsed = c.collapsed;
        mRequester->mMaximised = c.maximised;
        Press(mRequester->mX + c.x, mRequester->mY + c.y);
        EXPECT_EQ(DefaultFramePressHandler(mRequester, c.x, c.y), 0);
        ASSERT_EQ(gCalls.size(), 1u);
        EXPECT_EQ(gCalls[0].kind, 18);
        EXPECT_EQ(gCalls[0].gadget, 0);
        EXPECT_TRUE(gResizes.empty());
        // A press passed on to the input handler is not tracked to its end, so the button is still
        // down here and must be released before the next case.
        mDisplay->PushButton(kButtonLeft, false, 0, 0);
        Apply();
    }
    mRequester->mCollapsed = false;
    mRequester->mMaximised = false;
}

TEST_F(GadgetPressTest, ResizeKeepsTheMinimumSizeAndSnaps) {
    mRequester->mResizeHandler = RecordResize;
    const int32_t X = mRequester->mX;
    const int32_t Y = mRequester->mY;
    const int32_t W = mRequester->mWidth;
    const int32_t H = mRequester->mHeight;

    // The left edge dragged far right stops at the minimum width.
    gResizes.clear();
    SetMagnetOn(false);
    mRequester->mMinResizeWidth = 50;
    Press(X + 2, Y + H / 2);
    // The pointer travels W + 98 pixels, which would make the width negative. The width stops at
    // 50 instead, and x stops at X + W - 50, so the right edge does not move.
    mDisplay->PushMotion(X + W + 100, Y + H / 2);
    cAIRequester::TrackResize(mRequester, kResizeLeft);
    ASSERT_FALSE(gResizes.empty());
    EXPECT_EQ(gResizes.back().x, X + W - 50);
    EXPECT_EQ(gResizes.back().w, 50);

    // The right edge brought within 4 pixels of the screen's right edge snaps to it.
    SetMagnetOn(true);
    // The log must be empty again, as RecordResize queues the release only on the first entry;
    // otherwise this second resize would not end.
    gResizes.clear();
    const int32_t screenWidth = GetMainDisplay()->width;
    Press(X + W - 2, Y + H / 2);
    // The press is 2 pixels left of the frame's far edge, so a pointer at screenWidth - 5 puts
    // that edge at screenWidth - 3, within the 4 pixels of attraction.
    const int32_t target = screenWidth - 3 - 2; // the frame's far edge 3 pixels short of the screen's
    mDisplay->PushMotion(target, Y + H / 2);
    cAIRequester::TrackResize(mRequester, kResizeRight);
    ASSERT_FALSE(gResizes.empty());
    EXPECT_EQ(gResizes.back().x + gResizes.back().w, screenWidth);

    // Collapsed requesters do not resize.
    gResizes.clear();
    mRequester->mCollapsed = true;
    // No button is held at this point; the call has to return without a single resize step.
    cAIRequester::TrackResize(mRequester, kResizeRight);
    EXPECT_TRUE(gResizes.empty());
    mRequester->mCollapsed = false;
}

TEST_F(GadgetPressTest, AResizeEndsWhereTheButtonComesUpWhenTheLastMoveArrivesWithTheRelease) {
    gResizes.clear();
    // Unlike RecordResize, this handler queues no release, because the test puts one in the queue
    // up front.
    mRequester->mResizeHandler = [](cAIRequester* requester, int32_t* x, int32_t* y, int32_t* w, int32_t* h,
                                    uint32_t edges) -> cAIRequester* {
        gResizes.push_back({*x, *y, *w, *h, edges});
        return requester;
    };
    SetMagnetOn(false);
    const int32_t X = mRequester->mX;
    const int32_t Y = mRequester->mY;
    const int32_t W = mRequester->mWidth;
    // A busy machine: the move and the release are queued together before the resize takes either.
    Press(X + W - 2, Y + 40);
    mDisplay->PushMotion(X + W + 38, Y + 40);
    mDisplay->PushButton(kButtonLeft, false, X + W + 38, Y + 40);
    cAIRequester::TrackResize(mRequester, kResizeRight);
    ASSERT_FALSE(gResizes.empty());
    EXPECT_EQ(gResizes.back().edges, 0u);
    // The pointer goes from X + W - 2 to X + W + 38, which is 40 pixels. The closing step, marked
    // by edges 0, must already include that last move.
    EXPECT_EQ(gResizes.back().w, W + 40);
    EXPECT_EQ(gResizes.back().x, X);
}

TEST_F(GadgetPressTest, ResizeEndsAtOnceWhenTheHandlerReturnsNull) {
    mRequester->mResizeHandler = [](cAIRequester*, int32_t*, int32_t*, int32_t*, int32_t*,
                                    uint32_t edges) -> cAIRequester* {
        // Only the number of steps and their edges matter here, so the rectangle is not recorded.
        gResizes.push_back({0, 0, 0, 0, edges});
        return nullptr;
    };
    gResizes.clear();
    SetMagnetOn(false);
    const int32_t X = mRequester->mX;
    const int32_t Y = mRequester->mY;
    Press(X + 2, Y + 40);
    mDisplay->PushMotion(X - 10, Y + 40);
    cAIRequester::TrackResize(mRequester, kResizeLeft);
    // A null answer skips even the closing step with edges 0, so the first step remains the only
    // one.
    ASSERT_EQ(gResizes.size(), 1u);
    EXPECT_EQ(gResizes[0].edges, kResizeLeft | kResizeInProgress);
    // The resize ended without waiting for the button, so the release is supplied here.
    mDisplay->PushButton(kButtonLeft, false, 0, 0);
    Apply();
}

// --- snapping ---

class SnappingTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        ResetInputState();
        SetMagnetOn(true);
        // The size of 100 by 80 is repeated as W and H in the title drag test; the two must be
        // changed together.
        mMoving = Window(200, 200, 100, 80, 0xff000000);
        mOther = Window(400, 200, 100, 100, 0xff000000);
        mScreenWidth = GetMainDisplay()->width;
        mScreenHeight = GetMainDisplay()->height;
    }
    void TearDown() override {
        SetMagnetOn(true);
        cRequesterScreenTest::TearDown();
    }
    cAIRequester* mMoving = nullptr;
    cAIRequester* mOther = nullptr;
    int32_t mScreenWidth = 0;
    int32_t mScreenHeight = 0;
};

// Against a neighbour the move ends one pixel beyond the edge it snapped to. A left edge at 504 is
// 5 from the last column 499 and lands on 498; a right edge at 297 + 100 = 397 is drawn to 400 and
// x becomes 301. Screen edges are met exactly. A neighbour attracts only when the two overlap on
// the other axis, so y 202 stays put while x is 100.
TEST_F(SnappingTest, TitleDragStepsSnapToScreenEdgesAndOtherRequesters) {
    struct cCase {
        const char* name;
        int32_t x, y;
        int32_t snappedX, snappedY;
        int32_t flags;
    };
    const int32_t W = 100;
    const int32_t H = 80;
    // The other requester spans x 400..499, y 200..299.
    const std::vector<cCase> cases = {
        {"free", 100, 100, 100, 100, 0},
        {"4 px from the left edge", 4, 100, 0, 100, kSnappedLeft},
        {"5 px from the left edge", 5, 100, 5, 100, 0},
        {"3 px from the top edge", 100, 3, 100, 0, kSnappedTop},
        {"3 px short of the right edge", mScreenWidth - W - 3, 100, mScreenWidth - W, 100, kSnappedRight},
        {"2 px short of the bottom edge", 100, mScreenHeight - H - 2, 100, mScreenHeight - H, kSnappedBottom},
        {"left edge 5 px right of the other's right edge", 504, 210, 498, 210, kSnappedLeft},
        {"left edge 6 px right of the other's right edge", 505, 210, 505, 210, 0},
        {"right edge 3 px left of the other's left edge", 400 - W - 3, 210, 400 - W + 1, 210, kSnappedRight},
        {"top edge level with the other's top, off axis", 100, 202, 100, 202, 0},
        {"above the other, bottom 4 px short", 420, 200 - H - 4, 420, 200 - H + 1, kSnappedBottom},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        // SnapMove writes its result through the pointers, so each case works on copies.
        int32_t x = c.x;
        int32_t y = c.y;
        EXPECT_EQ(cAIRequester::SnapMove(mMoving, &x, &y), c.flags);
        EXPECT_EQ(x, c.snappedX);
        EXPECT_EQ(y, c.snappedY);
    }
}

TEST_F(SnappingTest, NothingSnapsWithTheMagnetOffOrWhileAGrabHolds) {
    int32_t x = 3;
    int32_t y = 3;
    SetMagnetOn(false);
    EXPECT_EQ(cAIRequester::SnapMove(mMoving, &x, &y), 0);
    EXPECT_EQ(SnapRequesterX(mMoving, 3, 100, 80), 3);
    EXPECT_EQ(x, 3);
    SetMagnetOn(true);
    // The grab is held by the other requester, not the moving one, and still suspends snapping.
    SetGrabRequester(mOther);
    EXPECT_EQ(cAIRequester::SnapMove(mMoving, &x, &y), 0);
    EXPECT_EQ(SnapRequesterY(mMoving, 100, 3, 100), 3);
    EXPECT_EQ(y, 3);
    SetGrabRequester(nullptr);
    // x and y are still 3 because the earlier calls left them alone, so this call shows that
    // snapping resumes once the grab is gone.
    EXPECT_EQ(cAIRequester::SnapMove(mMoving, &x, &y), kSnappedLeft | kSnappedTop);
}

// These functions answer the snapped edge itself, without the extra pixel of SnapMove: 504 gives
// 499 here and 498 there. Attraction works from both sides of an edge, as -4 is pulled to 0 just
// like 4.
TEST_F(SnappingTest, EdgesSnapWithinTheirDistances) {
    struct cCase {
        const char* name;
        bool horizontal;
        int32_t value;
        int32_t snapped;
    };
    // The other requester spans x 400..499, y 200..299; the moving edge is tested at y 210 (height 80) or x 420
    // (width 100).
    const std::vector<cCase> cases = {
        {"screen left, 4 px", true, 4, 0},
        {"screen left, 5 px", true, 5, 5},
        {"screen right, 4 px", true, mScreenWidth - 4, mScreenWidth},
        {"screen top, 4 px", false, -4, 0},
        {"neighbour's left, 5 px", true, 395, 400},
        {"neighbour's left, 6 px", true, 394, 394},
        {"neighbour's last column, 5 px", true, 504, 499},
        {"neighbour's top, 5 px", false, 205, 200},
        {"neighbour's last row, 6 px", false, 305, 305},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The other-axis position and extent come from the arguments: rows 210 to 289 meet the
        // neighbour's 200 to 299, and columns 420 to 519 meet its 400 to 499.
        const int32_t snapped =
            c.horizontal ? SnapRequesterX(mMoving, c.value, 210, 80) : SnapRequesterY(mMoving, 420, c.value, 100);
        EXPECT_EQ(snapped, c.snapped);
    }
}

TEST(MagnetSettingTest, OnWhenTheTextBeginsWithOn) {
    struct cCase {
        const char16_t* text;
        bool on;
    };
    // Only the first two letters count, so "ONLY" switches the magnet on, while a lone "o", an
    // empty text and null leave it off.
    const cCase cases[] = {{u"On", true}, {u"on", true}, {u"ONLY", true}, {u"Off", false},
                           {u"o", false}, {u"", false},  {nullptr, false}};
    for (const cCase& c : cases) {
        SetMagnetSetting(c.text);
        EXPECT_EQ(IsMagnetOn(), c.on);
    }
    // There is no fixture here to restore the switch, and the last case has turned it off for the
    // whole process.
    SetMagnetOn(true);
}

} // namespace
