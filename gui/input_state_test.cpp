/*
 * Tests how events pushed at a headless display turn into the integer codes of PollInput and
 * WaitInput, and how the shared input state follows them. A left press gives 1 and its release -1;
 * the right button (2, -2) and keys (4, -4) pair up the same way, and 0 means nothing to report. A
 * test scripts events, polls, then compares codes, state fields, shown cursors and recorded hook
 * calls. The state, the queue and the hooks are process-wide, so the fixture resets them before
 * and after its tests.
 */
#include "gui/input_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "foundation/user_interaction.h"
#include "gui/cursor_shapes.h"
#include "gui/event_routing.h"
#include "gui/internal/test_helpers.h"
#include "gui/modal_loop.h"
#include "platform/display.h"
#include "shell/desktop_services.h"
#include "shell/internal/shell_test_support.h"
#include "shell/program_settings.h"

namespace {

using nPlatform::kModifierAlt;
using nPlatform::kModifierControl;
using nPlatform::kModifierShift;

// Key codes as PushKey takes them. The state's lastKey uses another numbering: the tests below
// expect 65 for kKeyA and 46 for kKeyDelete.
constexpr uint32_t kKeyA = 0x61;
constexpr uint32_t kKeyDelete = 0xFFFF;
constexpr uint32_t kKeyF9 = 0xFFC6;
// Button numbers for PushButton, not poll codes: the right button is 3 here, but its press polls
// as 2 and its release as -2.
constexpr int32_t kLeft = 1;
constexpr int32_t kMiddle = 2;
constexpr int32_t kRight = 3;

// What the lock seams were asked, in order.
std::vector<std::string> gSeamCalls;

// Returns references, so both strings are static and outlive the call. Only identifier 7400 has a
// text here; the empty-text row of the screen lock test depends on it.
const cWString& TestLocalizedText(uint32_t identifier) {
    static const cWString lockText(u"Locked");
    static const cWString other;
    return identifier == 7400 ? lockText : other;
}

// Two monitors side by side under a main window covering both: 0..1000 x 0..800 and 1000..1800 x 0..600. The clock
// is the display's manual clock, so that bounded waits return at once.
class InputStateTest : public cHeadlessWindowTest {
protected:
    void SetUp() override {
        // Saved first, so that TearDown can put back what was installed before the window was
        // opened.
        mSavedDesktop = GetDesktopSeams();
        nPlatform::cHeadlessOptions options;
        options.monitors = {TestMonitor(0, 0, 1000, 800, true), TestMonitor(1000, 0, 800, 600, false)};
        ASSERT_TRUE(OpenHeadlessWindow(options));
        mDisplay->SetClientRect({0, 0, 1800, 800});
        mRecord->width = mRecord->usableWidth = 1800;
        mRecord->height = mRecord->usableHeight = 800;
        mDisplay->UseManualClock(1000);
        ResetInputQueue();
        ResetInputState();
        InstallCursorShapes();
        cCursorShapeSeams cursors;
        // With these predicates connected, SetCursorShape can refuse a shape in busy mode and
        // merely store it under a lock, which the cursor tests below check.
        cursors.isBusy = IsBusyMode;
        cursors.isCursorLocked = IsCursorLocked;
        SetCursorShapeSeams(cursors);
        cInputStateSeams seams;
        seams.suspendViewUpdates = [] { gSeamCalls.push_back("suspend"); };
        seams.endViewUpdateSuspensions = [] { gSeamCalls.push_back("end suspensions"); };
        seams.markClipForFullRedraw = [] { gSeamCalls.push_back("redraw"); };
        seams.showLockMessage = [](const cWString& text) { gSeamCalls.push_back("message " + CutToChars(text)); };
        seams.closeLockMessage = [] { gSeamCalls.push_back("close message"); };
        SetInputStateSeams(seams);
        nBase::nUserInteraction::SetLocalizedTextHook(TestLocalizedText);
        // Shape 0 becomes the shown cursor before the records are cleared, so a test sees only its
        // own cursor changes. The unlock test relies on this: it expects no entry for shape 0.
        SetDefaultCursorStyle(0);
        SetCursorShape(0);
        mDisplay->ClearRecords();
        gSeamCalls.clear();
    }
    void TearDown() override {
        // A pending quit would make the next test's WaitInput return 0, and a popup centre left
        // behind would move its popups, so both are cleared whether or not the test set them.
        SetQuitRequestPending(0);
        SetPopupCentre(0, 0);
        nBase::nUserInteraction::SetLocalizedTextHook(nullptr);
        SetInputStateSeams({});
        SetCursorShapeSeams({});
        ResetInputState();
        ResetInputQueue();
        CloseHeadlessWindow();
        SetDesktopSeams(mSavedDesktop);
    }

    // The system cursors shown since the records were cleared.
    std::vector<std::string> Shown() const {
        // Indexed by the display's cursor number, not by the number given to SetCursorShape: shape
        // 9 comes out as size-ns, entry 4 here.
        static const char* const kNames[] = {"arrow",   "wait",      "hidden",    "size-we",
                                             "size-ns", "size-nesw", "size-nwse", "no"};
        std::vector<std::string> shown;
        for (const nPlatform::cHeadlessCursor& change : mDisplay->GetCursorChanges())
            shown.push_back(change.shape >= 0 && change.shape < 8 ? kNames[change.shape] : "image");
        return shown;
    }

    // Queues a raw event of the input queue.
    static void Queue(uint32_t kind, int32_t code, int32_t wheel = 0, int32_t horizontal = 0) {
        // Goes past the display's script, so that a test can queue a horizontal turn or a wheel
        // event with no turn at all. A failed assertion here returns from this helper only; the
        // calling test goes on.
        cInputEvent* event = NewInputEvent(kind);
        ASSERT_NE(event, nullptr);
        event->code = code;
        event->wheel = wheel;
        event->horizontalWheel = horizontal;
        event->pen = GetLastPenEvent();
        PushInputEvent(event, false);
    }

    cDesktopSeams mSavedDesktop;
};

using tShown = std::vector<std::string>;

// One scripted input and what the polls that follow give.
struct cPollCase {
    const char* name;
    std::function<void(nPlatform::cHeadlessDisplay*)> script;
    std::vector<int32_t> codes; // successive PollInput(0) results, the last one on the emptied queue
    // The state after the last poll, not after each one: a press followed by its release ends with
    // 0 in both.
    int32_t leftDown, rightDown;
    int32_t windowX, windowY;
};

TEST_F(InputStateTest, ScriptedInputGivesTheCodesAndTheState) {
    // The number of codes decides how many polls run. Motion gives no code but is applied on the
    // way to the next event: in the burst row nine motions, x from 6 to 54, pass inside the second
    // poll, which returns -1 with the pointer at 77, 88.
    const cPollCase cases[] = {
        {"nothing queued", [](auto*) {}, {0}, 0, 0, 0, 0},
        {"motion only", [](auto* d) { d->PushMotion(30, 40); }, {0}, 0, 0, 30, 40},
        {"left press and release",
         [](auto* d) {
             d->PushButton(kLeft, true, 10, 20);
             d->PushButton(kLeft, false, 11, 21);
         },
         {1, -1, 0},
         0,
         0,
         11,
         21},
        {"a burst of motion ends in the release of one poll",
         [](auto* d) {
             d->PushButton(kLeft, true, 5, 5);
             for (int32_t x = 6; x < 60; x += 6)
                 d->PushMotion(x, x * 2);
             d->PushButton(kLeft, false, 77, 88);
         },
         {1, -1, 0},
         0,
         0,
         77,
         88},
        {"right press and release",
         [](auto* d) {
             d->PushButton(kRight, true, 300, 200);
             d->PushButton(kRight, false, 300, 200);
         },
         {2, -2, 0},
         0,
         0,
         300,
         200},
        {"the middle button yields no code",
         [](auto* d) {
             // Both events move the recorded pointer, but one poll passes over them, finds the
             // queue empty and returns 0.
             d->PushButton(kMiddle, true, 50, 60);
             d->PushButton(kMiddle, false, 50, 60);
         },
         {0},
         0,
         0,
         50,
         60},
        {"wheel turns",
         [](auto* d) {
             // The sign of the turn picks the code, 13 for 1 and 14 for -1. The 1 and 2 passed
             // along do not reach windowX and windowY, which stay 0.
             d->PushWheel(1, 1, 2);
             d->PushWheel(-1, 1, 2);
         },
         {13, 14, 0},
         0,
         0,
         0,
         0},
        {"a key with its character and its release",
         [](auto* d) {
             // A press with text queues two events, the key and then its character, and each polls
             // as 4; the release adds -4.
             d->PushKey(kKeyA, true, "a");
             d->PushKey(kKeyA, false);
         },
         {4, 4, -4, 0},
         0,
         0,
         0,
         0},
        {"right press held", [](auto* d) { d->PushButton(kRight, true, 300, 200); }, {2, 0}, 0, 1, 300, 200},
    };
    for (const cPollCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without both resets a row would start from the pointer position of the row before, and
        // the wheel and key rows, which expect 0, 0, would fail.
        ResetInputQueue();
        ResetInputState();
        c.script(mDisplay);
        std::vector<int32_t> codes;
        for (size_t i = 0; i < c.codes.size(); ++i)
            codes.push_back(PollInput(0));
        EXPECT_EQ(codes, c.codes);
        const cInputState& state = GetInputState();
        EXPECT_EQ(state.leftDown, c.leftDown);
        EXPECT_EQ(state.rightDown, c.rightDown);
        EXPECT_EQ(state.windowX, c.windowX);
        EXPECT_EQ(state.windowY, c.windowY);
        // Presses are recorded by the main loop only.
        EXPECT_EQ(state.leftPressed + state.rightPressed, 0);
        EXPECT_EQ(GetInputEventCount(), 0);
    }
}

TEST_F(InputStateTest, HorizontalWheelAndReleasesOfButtonsNotHeld) {
    struct cCase {
        int32_t wheel, horizontal, code;
    };
    // The vertical delta wins when both are set: 1 with 5 gives 13, -1 with -5 gives 14. The
    // horizontal sign counts only when the vertical delta is 0.
    const cCase cases[] = {{0, 1, 16}, {0, -1, 15}, {1, 5, 13}, {-1, -5, 14}};
    for (const cCase& c : cases) {
        Queue(kInputWheel, 0, c.wheel, c.horizontal);
        EXPECT_EQ(PollInput(0), c.code) << c.wheel << " " << c.horizontal;
    }
    // A wheel event without a delta, and a release of a button that is not held, give no code: the next event is
    // taken in the same poll.
    Queue(kInputWheel, 0, 0, 0);
    Queue(kInputButton, kButton1Released);
    Queue(kInputButton, kButton2Released);
    Queue(kInputButton, kButton1Pressed);
    EXPECT_EQ(PollInput(0), 1);
    // One poll took all four events: the empty wheel event, the two stray releases and the press.
    EXPECT_EQ(GetInputEventCount(), 0);
}

TEST_F(InputStateTest, KeysSetTheTypedTextTheKeyAndTheModifiers) {
    // Refers to the live state, so the checks after each poll see the new values without fetching
    // it again.
    cInputState& state = GetInputState();
    mDisplay->PushKey(kKeyA, true, "a", kModifierShift);
    EXPECT_EQ(PollInput(0), 4);
    EXPECT_EQ(state.lastKey, 65);
    EXPECT_TRUE(state.typedText.IsEmpty());
    EXPECT_EQ(state.shiftDown, 1);
    EXPECT_EQ(state.lastModifiers, int32_t(kInputShift));
    // The second event of the same press: the first poll gave the key number with no text, this
    // one gives the text and replaces the key number with kKeyCharacter.
    EXPECT_EQ(PollInput(0), 4);
    EXPECT_EQ(state.lastKey, kKeyCharacter);
    EXPECT_EQ(CutToChars(state.typedText), "a");
    mDisplay->PushKey(kKeyA, false, "", kModifierShift);
    EXPECT_EQ(PollInput(0), -4);
    // The release keeps the key number and adds the kKeyReleased flag. It also empties the text,
    // so typed text has to be taken before the next key event.
    EXPECT_EQ(state.lastKey, 65 | kKeyReleased);
    EXPECT_TRUE(state.typedText.IsEmpty());

    // Delete types character 127.
    mDisplay->PushKey(kKeyDelete, true);
    // No text is pushed with this key, yet the single poll fills typedText and also leaves 46 in
    // lastKey, which is taken below.
    EXPECT_EQ(PollInput(0), 4);
    EXPECT_EQ(state.typedText, cWString(u"\x7f"));
    // The shift flag is not a latch: it follows the modifiers of the latest key event, and this
    // one carried none.
    EXPECT_EQ(state.shiftDown, 0);

    // The takes clear what they return.
    EXPECT_EQ(TakeTypedText(), cWString(u"\x7f"));
    EXPECT_TRUE(TakeTypedText().IsEmpty());
    EXPECT_EQ(TakeLastKey(), 46);
    EXPECT_EQ(TakeLastKey(), 0);
    mDisplay->PushKey(kKeyA, true, "", kModifierControl | kModifierAlt);
    PollInput(0);
    EXPECT_EQ(state.ctrlDown + state.altDown, 2);
    EXPECT_EQ(TakeLastModifiers(), int32_t(kInputControl | kInputAlt));
    EXPECT_EQ(TakeLastModifiers(), 0);
    SetTypedChar(u'z');
    EXPECT_EQ(TakeTypedText(), cWString(u"z"));
}

TEST_F(InputStateTest, ControlF9MinimisesTheWindowAndStillReturnsTheKey) {
    mDisplay->PushKey(kKeyF9, true);
    EXPECT_EQ(PollInput(0), 4);
    // Without Control the key is an ordinary one: code 4 and no change to the window. Only the
    // second press, with the modifier, minimises it.
    EXPECT_NE(mDisplay->GetWindowState(), nPlatform::kWindowMinimised);
    mDisplay->PushKey(kKeyF9, true, "", kModifierControl);
    EXPECT_EQ(PollInput(0), 4);
    EXPECT_EQ(mDisplay->GetWindowState(), nPlatform::kWindowMinimised);
}

TEST_F(InputStateTest, RightClickEmulation) {
    struct cCase {
        const char* name;
        bool keyReleaseBetween;
        std::vector<int32_t> codes;
        // 1 means armed, 2 that a left press is being treated as a right one. The release brings
        // it back to 1, ready for another click, unless a key release in between has set it to 0.
        int32_t emulationAfterPress;
        int32_t emulationAtEnd;
    };
    const cCase cases[] = {
        {"press and release act as the right button", false, {2, -2}, 2, 1},
        {"a key release in between switches the emulation off", true, {2, -4, -2}, 2, 0},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetInputState();
        cInputState& state = GetInputState();
        state.rightClickEmulation = 1;
        mDisplay->PushButton(kLeft, true, 10, 10);
        std::vector<int32_t> codes = {PollInput(0)};
        EXPECT_EQ(state.rightDown, 1);
        EXPECT_EQ(state.leftDown, 0);
        EXPECT_EQ(state.rightClickEmulation, c.emulationAfterPress);
        if (c.keyReleaseBetween) {
            mDisplay->PushKey(kKeyA, false);
            codes.push_back(PollInput(0));
        }
        // This left release must still count as a right one after the emulation has gone to 0,
        // hence -2 and not -1; otherwise rightDown would stay 1 with no button pressed.
        mDisplay->PushButton(kLeft, false, 10, 10);
        codes.push_back(PollInput(0));
        EXPECT_EQ(codes, c.codes);
        EXPECT_EQ(state.rightDown, 0);
        EXPECT_EQ(state.rightClickEmulation, c.emulationAtEnd);
    }
    // An armed emulation is disarmed by a key release without a click.
    GetInputState().rightClickEmulation = 1;
    RightClickEmulationKeyRelease();
    EXPECT_EQ(GetInputState().rightClickEmulation, 0);
}

TEST_F(InputStateTest, BoundedWaitsEndInAnIdleTickAfterOneTimerTick) {
    struct cCase {
        int32_t mode;
        bool leftHeld;
        int32_t code;
        double waited;
    };
    // Code 6 is the idle tick. On an empty queue modes 10 and 11 move the manual clock on by 0.01
    // s and then return it; mode 0 returns 0 with the clock unmoved.
    const cCase cases[] = {
        {0, false, 0, 0.0},   // never waits
        {10, false, 6, 0.01}, // one tick without a button held
        {11, false, 6, 0.01},
        {11, true, 6, 0.01}, // always one tick
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.mode);
        ResetInputState();
        if (c.leftHeld) {
            mDisplay->PushButton(kLeft, true, 1, 1);
            ASSERT_EQ(PollInput(0), 1);
        }
        // Read after the press has been polled, so that only the bounded wait is measured.
        const double start = ToolkitNow();
        EXPECT_EQ(PollInput(c.mode), c.code);
        EXPECT_NEAR(ToolkitNow() - start, c.waited, 1e-9);
        EXPECT_EQ(GetInputState().leftDown, c.leftHeld ? 1 : 0);
    }
    // With the left button held, mode 10 takes what arrives without an idle tick.
    mDisplay->PushButton(kLeft, false, 1, 1);
    EXPECT_EQ(PollInput(10), -1);
}

TEST_F(InputStateTest, PerPollFieldsAreClearedAtTheStartOfEveryPoll) {
    cInputState& state = GetInputState();
    // Set by hand, since no event is queued: a poll that finds nothing and returns 0 must still
    // clear all three.
    state.leftPressed = state.rightPressed = 1;
    state.buttonTransition = 2;
    EXPECT_EQ(PollInput(0), 0);
    EXPECT_EQ(state.leftPressed + state.rightPressed + state.buttonTransition, 0);
}

TEST_F(InputStateTest, WaitInputReturnsTheFirstCodeOrNothingOnceQuitting) {
    // Motion has no code, so WaitInput passes over it and returns on the wheel turn.
    mDisplay->PushMotion(5, 5);
    mDisplay->PushWheel(-1, 5, 5);
    EXPECT_EQ(WaitInput(), 14);
    // With a quit pending WaitInput returns 0 without taking the key, which is why the poll
    // further down still finds it and gives 4.
    SetQuitRequestPending(1);
    mDisplay->PushKey(kKeyA, true);
    EXPECT_EQ(WaitInput(), 0);
    // A quit request also ends a poll at the first event that gives no code.
    mDisplay->PushMotion(6, 6);
    mDisplay->PushButton(kLeft, true, 6, 6);
    EXPECT_EQ(PollInput(0), 4); // the key queued before
    // Takes the motion and stops there because of the quit request, leaving the press as the one
    // queued event. Without the request this poll would have gone on and returned 1.
    EXPECT_EQ(PollInput(0), 0);
    EXPECT_EQ(GetInputEventCount(), 1);
}

// A local loop's poll leaves commands of a second instance and dropped files for the main loop.
TEST_F(InputStateTest, PollsLeaveCommandsAndDropsQueuedForTheMainLoop) {
    int32_t answers = 0;
    // The answer callback holds a reference to the local counter, so the command has to be freed
    // before the test ends; the draining loop below does that.
    cInputEvent* command = QueueDdeCommand(
        cWString(u"cv_test"), [&](const nPlatform::cInstanceAnswer&) { ++answers; }, false, 0);
    ASSERT_NE(command, nullptr);
    PushInputEvent(command, false);
    mDisplay->PushDrop({"/tmp/picture.png"}, 20, 20);
    mDisplay->PushButton(kLeft, true, 20, 20);
    mDisplay->PushButton(kLeft, false, 20, 20);
    // The command and the drop were queued before the button events, yet the polls reach past
    // them: 1, then -1, then 0 although two events are still waiting.
    EXPECT_EQ(PollInput(0), 1);
    EXPECT_EQ(PollInput(11), -1);
    EXPECT_EQ(PollInput(0), 0);
    EXPECT_EQ(answers, 0);

    // The main loop still gets both, the command unanswered.
    std::vector<uint32_t> kinds;
    while (cInputEvent* event = PumpAndPopInputEvent(1)) {
        kinds.push_back(event->kind);
        if (event->kind == kInputCommand) {
            EXPECT_NE(event->command, nullptr);
        }
        DeleteInputEvent(event);
    }
    // Sorted because the order of arrival is not part of the check; the expected list is therefore
    // written in ascending order of the kind values.
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(kinds, (std::vector<uint32_t>{kInputDrop, kInputCommand}));
    EXPECT_EQ(answers, 1); // freed without being run: refused
}

// A release taken from the queue and freed without being applied must not leave the button held.
TEST_F(InputStateTest, LostReleasesDoNotLeaveAButtonHeld) {
    struct cCase {
        const char* name;
        int32_t button;
        std::function<void(cInputEvent*)> lose; // what happens to the taken release
        std::function<void()> then;
    };
    const auto applied = [](cInputEvent* event) {
        ApplyLostButtonRelease(event);
        DeleteInputEvent(event);
    };
    // DeleteInputEvent alone leaves the state as it is, so the button counts as held until the
    // row's follow-up runs. FreeInputEvent applies the release itself, so its row needs no
    // follow-up.
    const auto dropped = [](cInputEvent* event) { DeleteInputEvent(event); };
    // In the last three rows the release event is gone, and the next call that depends on the
    // button clears the held state. The poll and the blocking wait also report the release with
    // its usual code, -1 for left and -2 for right.
    const cCase cases[] = {
        {"applied when it is dropped", kLeft, applied, [] {}},
        {"applied twice changes nothing more", kRight,
         [](cInputEvent* event) {
             ApplyLostButtonRelease(event);
             ApplyLostButtonRelease(event);
             DeleteInputEvent(event);
         },
         [] {}},
        {"freed by the toolkit's free", kLeft, [](cInputEvent* event) { FreeInputEvent(event); }, [] {}},
        {"recovered by the wait for the buttons", kRight, dropped, [] { WaitButtonsReleased(); }},
        {"recovered by a poll that would wait for it", kLeft, dropped, [] { EXPECT_EQ(PollInput(10), -1); }},
        {"recovered by a blocking wait", kRight, dropped, [] { EXPECT_EQ(WaitInput(), -2); }},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetInputState();
        mDisplay->PushButton(c.button, true, 40, 40);
        // The press has to go through a poll first, because that sets the held state which the
        // lost release should have ended.
        ASSERT_NE(PollInput(0), 0);
        mDisplay->PushButton(c.button, false, 40, 40);
        // Takes the release off the queue without applying it to the state.
        cInputEvent* release = TakeInputEvent(0);
        ASSERT_NE(release, nullptr);
        ASSERT_EQ(release->kind, uint32_t(kInputButton));
        c.lose(release);
        c.then();
        EXPECT_EQ(GetInputState().leftDown, 0);
        EXPECT_EQ(GetInputState().rightDown, 0);
    }
}

TEST_F(InputStateTest, WaitButtonsReleasedShowsTheForbiddenCursorUntilTheRelease) {
    SetCursorShape(9);
    mDisplay->PushButton(kLeft, true, 3, 3);
    ASSERT_EQ(PollInput(0), 1);
    mDisplay->PushMotion(4, 4);
    mDisplay->PushKey(kKeyA, true);
    mDisplay->PushButton(kLeft, false, 5, 5);
    mDisplay->PushWheel(1, 5, 5);
    // Drops the record of shape 9 being set, so that Shown holds only what the wait does: "no"
    // while it waits, then size-ns when shape 9 returns.
    mDisplay->ClearRecords();
    // Works through the queue up to the release: the motion is passed, the key press is discarded,
    // and the pointer ends at the release's x of 5.
    WaitButtonsReleased();
    EXPECT_EQ(GetInputState().leftDown, 0);
    EXPECT_EQ(GetInputState().windowX, 5);
    EXPECT_EQ(Shown(), (tShown{"no", "size-ns"}));
    EXPECT_EQ(GetInputEventCount(), 1); // the wheel turn after the release stays queued
}

TEST_F(InputStateTest, PopupPosition) {
    struct cCase {
        const char* name;
        int32_t popupX, popupY;
        int32_t pointerX, pointerY;
        int32_t width, height;
        int32_t x, y;
    };
    // The position is the centre minus half the size, with x held at -4 or more and y at 4 or
    // more. Centre 50, 30 with 200 x 100 gives -50, -20, raised to -4, 4. Without a usable fixed
    // centre the middle of the pointer's monitor serves: 1400, 300 on the second one gives 1300,
    // 250.
    const cCase cases[] = {
        {"fixed centre near the corner", 50, 30, 0, 0, 200, 100, -4, 4},
        {"fixed centre", 600, 500, 1500, 100, 200, 100, 500, 450},
        {"no fixed centre: the first monitor", 0, 0, 100, 100, 200, 100, 400, 350},
        {"no fixed centre: the second monitor", 0, 0, 1500, 100, 200, 100, 1300, 250},
        {"only x set", 600, 0, 1500, 100, 200, 100, 1300, 250},
        {"centre beyond the drawable width", 1900, 300, 100, 100, 200, 100, 400, 350},
        {"pointer outside the client area", 0, 0, 5000, -300, 200, 100, 1300, 250},
        {"larger than the monitor", 0, 0, 1500, 100, 1000, 700, 900, 4},
        {"larger than the monitor, left edge", 0, 0, 100, 100, 1100, 700, -4, 50},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cInputState& state = GetInputState();
        // A fixed centre needs both coordinates: the row with 600, 0 falls back to the monitor.
        SetPopupCentre(c.popupX, c.popupY);
        state.windowX = c.pointerX;
        state.windowY = c.pointerY;
        int32_t x = 0, y = 0;
        GetPopupPosition(x, y, c.width, c.height);
        // The limits belong to the window, not to the monitor: a box 1000 wide around 1400 starts
        // at 900, which is already on the first monitor.
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
    // A fixed centre outside the part of the display that is usable is not taken.
    mRecord->usableWidth = 500;
    // 600 now lies beyond the usable 500, so the pointer's monitor decides: 500 - 100 = 400. Had
    // the fixed centre been taken, x would be 500.
    SetPopupCentre(600, 300);
    GetInputState().windowX = 100;
    int32_t x = 0, y = 0;
    GetPopupPosition(x, y, 200, 100);
    EXPECT_EQ(x, 400);
}

TEST_F(InputStateTest, ScreenLockWithAndWithoutMessage) {
    struct cCase {
        const char16_t* text;
        std::vector<std::string> calls;
    };
    // The word "quiet", in upper or lower case, suppresses the message; an empty text is replaced
    // by localized text 7400; the last row's text is shown as given. The message comes before view
    // updates are suspended.
    const cCase cases[] = {
        {u"quiet", {"suspend"}},
        {u"QUIET", {"suspend"}},
        {u"", {"message Locked", "suspend"}},
        {u"Please wait", {"message Please wait", "suspend"}},
    };
    for (const cCase& c : cases) {
        gSeamCalls.clear();
        EXPECT_EQ(LockScreen(cWString(c.text)), 0);
        EXPECT_TRUE(IsScreenLocked());
        EXPECT_EQ(gSeamCalls, c.calls) << CutToChars(cWString(c.text));
        UnlockScreenQuietly();
        EXPECT_FALSE(IsScreenLocked());
    }
    // Locking polls once: the input that was waiting is taken.
    mDisplay->PushButton(kLeft, true, 7, 7);
    // The result is that of the one poll: 1 for the waiting press, 0 in the rows above, where the
    // queue was empty.
    EXPECT_EQ(LockScreen(cWString(u"quiet")), 1);
    EXPECT_EQ(GetInputState().leftDown, 1);
}

TEST_F(InputStateTest, ScreenLockIsAFlagAndUnlockingShowsTheStoredCursor) {
    // The second call asks for the suspension again but does not raise the flag above 1, so the
    // single UnlockScreen below releases both.
    LockScreenQuietly();
    LockScreenQuietly();
    EXPECT_EQ(GetInputState().screenLock, 1);
    EXPECT_TRUE(IsCursorLocked());
    SetCursorShape(8); // stored, not shown
    EXPECT_EQ(Shown(), tShown{});
    EXPECT_EQ(gSeamCalls, (std::vector<std::string>{"suspend", "suspend"}));

    gSeamCalls.clear();
    UnlockScreen();
    EXPECT_FALSE(IsScreenLocked());
    // The close call is made even though a quiet lock opened no message.
    EXPECT_EQ(gSeamCalls, (std::vector<std::string>{"redraw", "close message", "end suspensions"}));
    EXPECT_EQ(Shown(), (tShown{"image", "size-we"})); // 0 is shown already, then 1 and the stored shape
    EXPECT_EQ(GetCursorShape(), 8);

    // Not locked: nothing at all.
    gSeamCalls.clear();
    mDisplay->ClearRecords();
    UnlockScreen();
    UnlockScreenQuietly();
    EXPECT_TRUE(gSeamCalls.empty());
    EXPECT_TRUE(Shown().empty());
    EXPECT_TRUE(mDisplay->GetPresentedRects().empty());
}

TEST_F(InputStateTest, MouseLockNestsAndRestoresTheShape) {
    SetCursorShape(9);
    mDisplay->ClearRecords();
    EXPECT_EQ(UnlockMouse(), 0); // no lock
    // The outer lock remembers shape 9 and shows 8. Nothing is shown for the nested lock's 5, so a
    // single size-we is recorded.
    EXPECT_EQ(LockMouse(8), -1);
    EXPECT_EQ(LockMouse(5), -1); // nested: only counts
    EXPECT_EQ(GetInputState().mouseLockCount, 2);
    SetCursorShape(12); // frozen: stored only
    EXPECT_EQ(Shown(), tShown{"size-we"});
    // One lock remains, so the cursor stays frozen and nothing is restored yet.
    EXPECT_EQ(UnlockMouse(), 1);
    EXPECT_EQ(Shown(), tShown{"size-we"});
    // The last unlock goes back to 9, the shape from before the first lock, and the 12 set
    // meanwhile is dropped. The screen lock differs: there the stored shape is the one shown on
    // unlocking.
    EXPECT_EQ(UnlockMouse(), 12); // the shape before the restore
    EXPECT_EQ(Shown(), (tShown{"size-we", "size-ns"}));
    EXPECT_EQ(UnlockMouse(), 0);

    LockMouse(8);
    LockMouse(8);
    LockMouse(8);
    // Drops the three locks in one call, and the shape from before the first one returns.
    UnlockMouseAll();
    EXPECT_EQ(GetInputState().mouseLockCount, 0);
    EXPECT_EQ(GetCursorShape(), 9);
}

TEST_F(InputStateTest, BusyModeShowsTheWaitCursorUntilALeftPress) {
    SetCursorShape(9);
    mDisplay->ClearRecords();
    BeginBusyMode();
    // Saving the shape again here would save 2, the busy cursor itself, and the wait cursor would
    // stay after busy mode ends.
    BeginBusyMode(); // keeps the first remembered shape
    EXPECT_TRUE(IsBusyMode());
    EXPECT_EQ(GetInputState().busyShape, 9);
    // Refused rather than stored for later: when the press below ends busy mode, 9 returns and not
    // 8.
    SetCursorShape(8); // refused
    EXPECT_EQ(GetCursorShape(), 2);
    EXPECT_EQ(Shown(), tShown{"wait"});

    mDisplay->PushButton(kLeft, true, 1, 1);
    EXPECT_EQ(PollInput(0), 1);
    EXPECT_FALSE(IsBusyMode());
    EXPECT_EQ(Shown(), (tShown{"wait", "size-ns"}));

    // A press the main loop ignores (the right button is down) still ends busy mode.
    ResetInputState();
    BeginBusyMode();
    GetInputState().rightDown = 1;
    // Handed straight to ApplyPointerEvent and never queued, so the test deletes it itself.
    cInputEvent* press = NewInputEvent(kInputButton);
    ASSERT_NE(press, nullptr);
    press->code = kButton1Pressed;
    EXPECT_EQ(ApplyPointerEvent(press, true), 0);
    DeleteInputEvent(press);
    EXPECT_FALSE(IsBusyMode());
    EndBusyMode(); // not busy: nothing
    EXPECT_EQ(GetCursorShape(), 9);
}

TEST_F(InputStateTest, ToolkitTimeIsTheDisplayClock) {
    // SetUp starts the manual clock at 1000 ms and ToolkitNow gives seconds, so 2500 ms more make
    // 3.5.
    EXPECT_DOUBLE_EQ(ToolkitNow(), 1.0);
    mDisplay->AdvanceClock(2500);
    EXPECT_DOUBLE_EQ(ToolkitNow(), 3.5);
}

TEST(InputStateWithoutDisplayTest, NoClockAndNoScreenWithoutABackEnd) {
    // Runs without the fixture and relies on earlier tests having closed their display in
    // TearDown.
    ASSERT_EQ(GetDisplayBackend(), nullptr);
    EXPECT_EQ(ToolkitNow(), 0.0);
    ResetInputState();
    cInputEvent event{};
    event.modifiers = kInputShift | kInputAlt;
    // The flags are read from the event itself, which is never queued; shift and alt together give
    // 5.
    UpdateModifierKeys(event);
    EXPECT_EQ(GetHeldModifiers(), 1 | 4);
    GetInputState().rightDown = 1;
    // The mask for the right button alone is 2, though PushButton numbers that button 3.
    EXPECT_EQ(GetHeldButtons(), 2);
    // No fixture cleans up here, so without this reset rightDown and the modifier flags would
    // carry over into later tests.
    ResetInputState();
}

} // namespace
