/*
 * Scripts input on a headless display, runs the toolkit's callback lists, key hook, modal run,
 * colour read and colour pick on it, and compares what they reported with an expected log. Plain
 * function pointers cannot capture, so the recorders write to globals (gModalLog, gHookCalls,
 * gModalSeen, gPick) that a fixture or the test itself resets before use. The display events are
 * queued first and the blocking loop is entered afterwards, on the same thread, so whatever ends a
 * loop must already be queued or come from a callback. An idle callback acts as the watchdog of
 * the modal runs, which ties those tests to the idle list checked in the first part.
 */
#include "gui/modal_loop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/button.h"
#include "gui/cursor_shapes.h"
#include "gui/input_state.h"
#include "gui/internal/screen_test_support.h"
#include "gui/requester.h"
#include "gui/toolkit_seams.h"
#include "image/rgba_block.h"
#include "platform/display.h"
#include "platform/instance_link.h"
#include "shell/desktop_services.h"
#include "shell/input_queue.h"
#include "shell/main_window.h"
#include "shell/unattended_run.h"

namespace {

using nPlatform::kButtonLeft;
using nPlatform::kButtonRight;

// --- callback lists ---

// Each call is logged by its object's name; the test's own hooks run from inside the list.
struct cCallLog {
    std::vector<std::string> calls;
    // Called after the name was logged, so anything a nested call logs comes after its parent. It
    // also runs for entries whose object is null.
    void (*during)(void* object) = nullptr;
};
cCallLog gModalLog;

struct cNamed {
    std::string name;
};

// The object is cast to cNamed without a check, so this function may be registered with a cNamed
// or with null and nothing else.
void LogCall(void* object) {
    gModalLog.calls.push_back(object != nullptr ? static_cast<cNamed*>(object)->name : "null");
    if (gModalLog.during != nullptr)
        gModalLog.during(object);
}
// Has the same signature as LogCall but another address, which lets a removal differ from an entry
// by its function alone.
void OtherCall(void*) {
    gModalLog.calls.push_back("other");
}

cCallbackFunctor Functor(void (*function)(void*), cNamed* object) {
    return cCallbackFunctor{function, object, nullptr};
}

// These have static lifetime because the lists keep bare pointers to them between calls; a local
// object would dangle if its entry outlived the test body.
cNamed gA{"a"};
cNamed gB{"b"};
cNamed gC{"c"};

class CallbackListTest : public ::testing::Test {
protected:
    void SetUp() override { gModalLog = cCallLog{}; }
    void TearDown() override {
        // Nothing a test added stays behind for the next one.
        for (cNamed* object : {&gA, &gB, &gC, static_cast<cNamed*>(nullptr)}) {
            // One removal takes out one entry, so the calls are repeated to clear up to four
            // duplicates of a pair. Removing an entry that is not there does no harm and still
            // answers 1.
            for (int32_t i = 0; i < 4; ++i) {
                RemoveIdleCallback(Functor(LogCall, object));
                RemoveIdleCallback(Functor(OtherCall, object));
                RemoveMainLoopCallback(Functor(LogCall, object));
                RemoveAfterInputCallback(Functor(LogCall, object));
            }
        }
        gModalLog = cCallLog{};
    }
};

// The list grows as a, then a b, and the last add puts c in front, giving c a b.
TEST_F(CallbackListTest, IdleCallbacksRunInListOrderAndAtFrontComesFirst) {
    EXPECT_EQ(AddIdleCallback(Functor(LogCall, &gA), true), 1);
    EXPECT_EQ(AddIdleCallback(Functor(LogCall, &gB), true), 1);
    EXPECT_EQ(AddIdleCallback(Functor(LogCall, &gC), false), 1);
    RunIdleCallbacks();
    EXPECT_EQ(gModalLog.calls, (std::vector<std::string>{"c", "a", "b"}));
}

TEST_F(CallbackListTest, AfterInputCallbacksRunInTheOrderAdded) {
    EXPECT_EQ(AddAfterInputCallback(Functor(LogCall, &gB)), 1);
    EXPECT_EQ(AddAfterInputCallback(Functor(LogCall, &gA)), 1);
    RunAfterInputCallbacks();
    EXPECT_EQ(RemoveAfterInputCallback(Functor(LogCall, &gB)), 1);
    RunAfterInputCallbacks();
    EXPECT_EQ(gModalLog.calls, (std::vector<std::string>{"b", "a", "a"}));
}

// The null rule works on the stored side: an entry stored with null is removed by a functor naming
// gB, while an entry stored with gA stays when gB is named. The answer is 1 whether or not
// something was removed, so the log is what tells the cases apart.
TEST_F(CallbackListTest, RemovalMatchesTheFunctionAndAStoredObjectOrANullOne) {
    struct cCase {
        const char* name;
        cNamed* added;
        void (*removedFunction)(void*);
        cNamed* removedObject;
        bool removed;
    };
    const cCase cases[] = {
        {"same function and object", &gA, LogCall, &gA, true},
        {"another object", &gA, LogCall, &gB, false},
        {"another function", &gA, OtherCall, &gA, false},
        {"added with a null object, removed naming any object", nullptr, LogCall, &gB, true},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        gModalLog.calls.clear();
        AddIdleCallback(Functor(LogCall, c.added), true);
        EXPECT_EQ(RemoveIdleCallback(Functor(c.removedFunction, c.removedObject)), 1);
        RunIdleCallbacks();
        EXPECT_EQ(gModalLog.calls.empty(), c.removed);
        // Takes out the entry that the two non-matching cases left in the list; otherwise the next
        // case would find it there and log a call of its own.
        RemoveIdleCallback(Functor(LogCall, c.added));
    }
}

// The list starts as null, a, other. Naming gA removes the null entry in front of it, so a and
// other remain; a search that preferred the exact object would have left null and other.
TEST_F(CallbackListTest, OnlyTheFirstEqualEntryGoesAndTheLaterOnesMoveDown) {
    AddIdleCallback(Functor(LogCall, nullptr), true);
    AddIdleCallback(Functor(LogCall, &gA), true);
    AddIdleCallback(Functor(OtherCall, &gB), true);
    RemoveIdleCallback(Functor(LogCall, &gA)); // the null-object entry matches first
    RunIdleCallbacks();
    EXPECT_EQ(gModalLog.calls, (std::vector<std::string>{"a", "other"}));
}

// A callback that removes itself and adds another while its list runs: the list is read afresh before every call,
// so the entry that moved down into its place is skipped this time and the new one runs at the end.
void RemoveSelfAddC(void* object) {
    // Both lists are changed whichever one is running, so one helper serves both halves of the
    // test. The removal from the idle one finds nothing there, but gC is still added to it, which
    // is why the test removes gC from both lists after each half.
    RemoveIdleCallback(Functor(LogCall, static_cast<cNamed*>(object)));
    AddIdleCallback(Functor(LogCall, &gC), true);
    RemoveMainLoopCallback(Functor(LogCall, static_cast<cNamed*>(object)));
    AddMainLoopCallback(Functor(LogCall, &gC));
}

// With a and b listed, a runs at index 0 and turns the list into b c. Index 1 is now c, so the
// first run logs a c and misses b; the second run, with the list at rest, logs b c.
TEST_F(CallbackListTest, CallbacksMayChangeTheirListWhileItRuns) {
    for (const bool idle : {true, false}) {
        SCOPED_TRACE(idle ? "idle list" : "main-loop list");
        gModalLog.calls.clear();
        // The hook is called for each logged object, so it acts for gA alone; without the test, c
        // would go on removing and adding itself while the list runs.
        gModalLog.during = [](void* object) {
            if (static_cast<cNamed*>(object) == &gA)
                RemoveSelfAddC(object);
        };
        if (idle) {
            AddIdleCallback(Functor(LogCall, &gA), true);
            AddIdleCallback(Functor(LogCall, &gB), true);
            RunIdleCallbacks();
        } else {
            AddMainLoopCallback(Functor(LogCall, &gA));
            AddMainLoopCallback(Functor(LogCall, &gB));
            RunMainLoopCallbacks();
        }
        EXPECT_EQ(gModalLog.calls, (std::vector<std::string>{"a", "c"}));
        gModalLog.calls.clear();
        gModalLog.during = nullptr;
        idle ? RunIdleCallbacks() : RunMainLoopCallbacks();
        EXPECT_EQ(gModalLog.calls, (std::vector<std::string>{"b", "c"}));
        RemoveIdleCallback(Functor(LogCall, &gB));
        RemoveIdleCallback(Functor(LogCall, &gC));
        RemoveMainLoopCallback(Functor(LogCall, &gB));
        RemoveMainLoopCallback(Functor(LogCall, &gC));
    }
}

// TakeInputEvent runs the idle callbacks itself, and the hook then asks for another run outright.
// A single a in the log shows that both nested runs did nothing; without that guard the callback
// would recurse without end.
TEST_F(CallbackListTest, AnIdleCallbackThatTakesInputDoesNotRunTheListAgainInside) {
    gModalLog.during = [](void*) {
        DeleteInputEvent(TakeInputEvent(0));
        RunIdleCallbacks();
    };
    AddIdleCallback(Functor(LogCall, &gA), true);
    RunIdleCallbacks();
    EXPECT_EQ(gModalLog.calls, (std::vector<std::string>{"a"}));
}

// The invoker receives the whole functor and is responsible for calling the function. One a after
// invoker shows that the list does not call the function a second time by itself.
TEST_F(CallbackListTest, InvokerMakesTheCallWhenSet) {
    cCallbackFunctor functor{LogCall, &gA, [](const cCallbackFunctor& self) {
                                 gModalLog.calls.push_back("invoker");
                                 self.function(self.object);
                             }};
    AddMainLoopCallback(functor);
    RunMainLoopCallbacks();
    EXPECT_EQ(gModalLog.calls, (std::vector<std::string>{"invoker", "a"}));
}

// --- the key hook ---

struct cHookCall {
    int32_t keyCode;
    // A copy of the text, since the hook gets it by reference and the record is compared after the
    // call has returned.
    std::u16string text;
    uint32_t modifiers;
    int32_t held;
    bool operator==(const cHookCall&) const = default;
};
std::vector<cHookCall> gHookCalls;

void PlainHook(int32_t keyCode, const cWString& text, uint32_t modifiers, int32_t held) {
    gHookCalls.push_back({keyCode, std::u16string(text.Text()), modifiers, held});
}

TEST(KeyHookTest, SetGetAndEmpty) {
    gHookCalls.clear();
    cKeyHookFunctor hook;
    SetKeyHook(PlainHook);
    GetKeyHook(&hook);
    ASSERT_FALSE(hook.IsEmpty());
    EXPECT_EQ(hook.object, nullptr);
    hook.Invoke(27, cWString(u"\x1b"), kInputShift, 1);
    EXPECT_EQ(gHookCalls, (std::vector<cHookCall>{{27, u"\x1b", kInputShift, 1}}));

    // A whole functor keeps its object and its invoker makes the call.
    static int sObject = 0;
    // The function stays null here. The invoker alone is enough to make the hook non-empty and to
    // carry the call.
    cKeyHookFunctor withObject;
    withObject.object = &sObject;
    withObject.invoker = [](const cKeyHookFunctor& self, int32_t keyCode, const cWString&, uint32_t, int32_t) {
        *static_cast<int*>(self.object) = keyCode;
    };
    SetKeyHookFunctor(withObject);
    GetKeyHook(&hook);
    hook.Invoke(13, cWString(), 0, 0);
    EXPECT_EQ(sObject, 13);

    // The hook held an object until now, so the null object read back below shows that setting a
    // plain function replaces the whole functor and not just its function.
    SetKeyHook(nullptr);
    GetKeyHook(&hook);
    EXPECT_TRUE(hook.IsEmpty());
    EXPECT_EQ(hook.object, nullptr);
}

// --- the modal loop ---

constexpr uint32_t kEventModalPointer = 119;
// Reported to the modal requester for a press outside it. Its answer decides what becomes of the
// press: 0 swallows it, and the 42 used below lets it through.
constexpr uint32_t kEventPressOutside = 203;
// Follows 203 on the modal requester when its answer let the press through.
constexpr uint32_t kEventPressPassedOn = 204;
constexpr uint32_t kEventColorRead = 217;

// What the requesters of a test were told.
struct cModalSeen {
    std::vector<uint32_t> events;                         // event codes, in order
    std::vector<int32_t> levels;                          // the modal requester's level at each 119
    std::vector<int32_t> keys;                            // key codes reaching the typed-text handler
    std::vector<std::pair<int32_t, int32_t>> inputs;      // input handler: gadget id (0 none) and kind
    std::vector<std::pair<int32_t, int32_t>> otherInputs; // the input handler of another requester
    // The answer ModalCallback gives to 203; the default 0 swallows outside presses.
    int64_t answer203 = 0;
    bool deleteOn119 = false;
    // The key code at which ModalTextHandler ends the run, 27 being Escape. A test that relies on
    // it has to queue that key before it enters the run.
    int32_t endOnKey = 27;
};
cModalSeen gModalSeen;
// The requester of the latest Modal() call. It may have been deleted by its own callback, so the
// watchdog checks its validity before touching it.
cAIRequester* gModal = nullptr;

int64_t ModalCallback(cAIRequester* requester, uint32_t code, void* data) {
    gModalSeen.events.push_back(code);
    if (code == kEventModalPointer) {
        // Read during the run because the level is changed for its duration only; after RunModal
        // returns the old value is back.
        gModalSeen.levels.push_back(requester->mLevel);
        if (gModalSeen.deleteOn119) {
            // The requester is gone after this line, so the callback must return without reading
            // any of its members.
            delete requester;
            return 0;
        }
    }
    if (code == kEventPressOutside)
        return gModalSeen.answer203;
    (void)data;
    return 0;
}

int32_t ModalTextHandler(const cWString&, int32_t, cAIRequester* requester, int32_t keyCode, int32_t) {
    gModalSeen.keys.push_back(keyCode);
    // Ending the run from inside the handler only works on a key that reaches it, so a test
    // without Escape or a press on the OK gadget needs another way out.
    if (keyCode == gModalSeen.endOnKey)
        cAIRequester::EndModal(requester);
    return 0;
}

int64_t ModalInputHandler(cAIRequester* requester, cAIButton* gadget, int32_t kind) {
    gModalSeen.inputs.emplace_back(gadget != nullptr ? gadget->mId : 0, kind);
    // The OK button: its release inside ends the run.
    if (gadget != nullptr && gadget->mId == 1 && kind == -1)
        cAIRequester::EndModal(requester);
    return 0;
}

int64_t RecordOtherInput(cAIRequester*, cAIButton* gadget, int32_t kind) {
    gModalSeen.otherInputs.emplace_back(gadget != nullptr ? gadget->mId : 0, kind);
    return 0;
}

// A run that never ends by itself fails the test instead of hanging it: after many idle takes the run is ended.
int32_t gWatchdog = 0;
// The count goes up on each idle run, whether or not a modal requester exists. Past 20000 the end
// is asked for again on each further run, and WatchdogFired compares with the same number, so the
// two must change together.
void Watchdog(void*) {
    if (++gWatchdog > 20000 && IsRequesterValid(gModal))
        cAIRequester::EndModal(gModal);
}

class ModalLoopTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        ResetInputState();
        ResetInputQueue();
        // The clock is set by hand, so the waiting times checked below do not depend on the speed
        // of the machine.
        mDisplay->UseManualClock(100000);
        mSavedDesktop = GetDesktopSeams();
        InstallCursorShapes();
        gModalSeen = cModalSeen{};
        gWatchdog = 0;
        // Added after the counter was cleared and in front of nothing else of the test's own:
        // callbacks a test adds at the end run after it.
        AddIdleCallback(cCallbackFunctor{Watchdog, nullptr, nullptr}, true);
    }
    void TearDown() override {
        // A freshly built functor is enough to remove the one from SetUp, since equality looks at
        // the function and the object and not at the functor's address.
        RemoveIdleCallback(cCallbackFunctor{Watchdog, nullptr, nullptr});
        // Cleared here too because a failed ASSERT leaves the test body early and would skip the
        // reset made there.
        SetQuitRequestPending(0);
        ResetInputQueue();
        ResetInputState();
        gModal = nullptr;
        cRequesterScreenTest::TearDown();
        SetDesktopSeams(mSavedDesktop);
    }

    // The modal requester at (100, 100), 200 x 150, with an OK gadget (id 1) at frame (20, 20)-(60, 40).
    cAIRequester* Modal(int32_t level = 0) {
        gModal = Window(100, 100, 200, 150, 0xff808080, level);
        gModal->mFlags |= cAIRequester::kModal;
        gModal->mEventCallback = ModalCallback;
        gModal->mTextHandler = ModalTextHandler;
        gModal->mInputHandler = ModalInputHandler;
        // Gadget coordinates are relative to the requester, so on the screen this one covers (120,
        // 120) to (160, 140). The pointer at (140, 130) used below is in its middle, while (150,
        // 150) is over the requester but below the gadget.
        auto* ok = new cAIButton(gModal, 1);
        ok->mX1 = 20;
        ok->mY1 = 20;
        ok->mX2 = 60;
        ok->mY2 = 40;
        gModal->mGadgets.Append(ok);
        return gModal;
    }

    // Queues a press that carries the text and a release without any, as a pair, so no key is left
    // held down.
    void Key(uint32_t keySym, const std::string& text = {}) {
        mDisplay->PushKey(keySym, true, text);
        mDisplay->PushKey(keySym, false);
    }

    bool WatchdogFired() const { return gWatchdog > 20000; }

    cDesktopSeams mSavedDesktop;
};

int32_t gUpdateEvents = 0;

// Three requests are made but one event is expected: the doubled request counts once, and the
// deleted window's request is dropped instead of calling into freed memory.
TEST_F(ModalLoopTest, AnUpdateEventIsSentOnceToEachWindowThatStillExists) {
    cAIRequester* asking = Window(10, 10, 50, 50, 0xff102030);
    cAIRequester* gone = Window(100, 10, 50, 50, 0xff102030);
    for (cAIRequester* window : {asking, gone})
        window->mEventCallback = [](cAIRequester*, uint32_t code, void*) -> int64_t {
            if (code == 6)
                ++gUpdateEvents;
            return 1;
        };
    gUpdateEvents = 0;
    RequestUpdateEvent(asking);
    RequestUpdateEvent(asking);
    RequestUpdateEvent(gone);
    delete gone;
    SendUpdateEvents();
    EXPECT_EQ(gUpdateEvents, 1);
    // The requests were used up.
    SendUpdateEvents();
    EXPECT_EQ(gUpdateEvents, 1);
}

TEST_F(ModalLoopTest, KeysReachTheTypedTextHandlerUntilEscapeEndsTheRun) {
    cAIRequester* modal = Modal();
    mDisplay->PushMotion(150, 150);
    Key(nPlatform::kKeyReturn, "\r");
    Key('a', "a");
    Key(nPlatform::kKeyEscape, "\x1b");
    Key('b', "b"); // after the run: stays queued
    cAIRequester::RunModal(modal, 0);
    ASSERT_FALSE(WatchdogFired());
    // Presses and characters arrive, releases never do; Escape's press ends the run.
    ASSERT_FALSE(gModalSeen.keys.empty());
    EXPECT_EQ(gModalSeen.keys.front(), 13);
    EXPECT_EQ(gModalSeen.keys.back(), 27);
    for (int32_t key : gModalSeen.keys)
        EXPECT_EQ(key & kKeyReleased, 0) << key;
    // The key typed as 'a' arrives with the key code 'A': the code names the key, and the
    // character travels separately in the text.
    EXPECT_NE(std::find(gModalSeen.keys.begin(), gModalSeen.keys.end(), 'A'), gModalSeen.keys.end());
    EXPECT_EQ(modal->mModalRunning, 0);
    // The run stopped taking input at Escape, so the events of the 'b' key are still queued for
    // whoever reads next.
    EXPECT_GT(GetInputEventCount(), 0);
}

TEST_F(ModalLoopTest, APressOnTheOkGadgetEndsTheRunAndTheStateIsRestoredAfterwards) {
    cAIRequester* behind = Window(0, 0, 50, 50, 0xff202020, -3);
    cAIRequester* modal = Modal(0);
    cAIRequester* savedGrab = behind;
    // A grab and a cursor shape are set before the run so that the checks at the end can tell a
    // restored value from one merely cleared to a default.
    SetGrabRequester(savedGrab);
    SetCursorShape(7);
    mDisplay->PushMotion(140, 130);
    mDisplay->PushButton(kButtonLeft, true, 140, 130);
    mDisplay->PushButton(kButtonLeft, false, 140, 130);
    cAIRequester::RunModal(modal, 0);
    ASSERT_FALSE(WatchdogFired());
    EXPECT_NE(std::find(gModalSeen.inputs.begin(), gModalSeen.inputs.end(), std::make_pair(1, -1)),
              gModalSeen.inputs.end());
    // In front of the level -3 requester while it ran, its own level back afterwards.
    ASSERT_FALSE(gModalSeen.levels.empty());
    // Lower levels lie further in front. The frontmost other requester has -3, so the modal one
    // gets -3 - 1 = -4 while it runs.
    EXPECT_EQ(gModalSeen.levels.front(), -4);
    EXPECT_EQ(modal->mLevel, 0);
    EXPECT_EQ(GetGrabRequester(), savedGrab);
    EXPECT_EQ(GetCursorShape(), 7);
}

// The loop must notice after a callback that its requester no longer exists and leave without
// restoring level or state on it. The exact event list proves that nothing was sent to it after
// its close.
TEST_F(ModalLoopTest, DeletingTheRequesterFromItsOwnCallbackEndsTheRunAtOnce) {
    cAIRequester* modal = Modal();
    gModalSeen.deleteOn119 = true;
    mDisplay->PushMotion(150, 150);
    cAIRequester::RunModal(modal, 0);
    EXPECT_FALSE(IsRequesterValid(modal));
    // The redraw of a modal requester's start, the first pointer event, then only the close of the deletion.
    EXPECT_EQ(gModalSeen.events, (std::vector<uint32_t>{137, kEventModalPointer, 129}));
    // The grab must not be left pointing at the deleted requester.
    EXPECT_EQ(GetGrabRequester(), nullptr);
}

// A window that animates while it waits: the tick comes on every pass only while its flag is set, and a tick may
// end the run by deleting the window.
int32_t gTicksSeen = 0;
int32_t gTicksBeforeDelete = 0;

int64_t TickingCallback(cAIRequester* requester, uint32_t code, void*) {
    if (code != 211)
        return 0;
    // Counts first and compares for equality, so with a limit of 5 the fifth tick deletes the
    // window and ends the run.
    if (++gTicksSeen == gTicksBeforeDelete)
        delete requester;
    return 0;
}

TEST_F(ModalLoopTest, TheTickComesOnEveryPassWhileItsFlagIsSet) {
    for (const uint32_t flags : {0u, 1u}) {
        SCOPED_TRACE(flags);
        cAIRequester* modal = Modal();
        modal->mEventCallback = TickingCallback;
        cAIRequester::SetTickFlags(modal, flags);
        gTicksSeen = 0;
        gTicksBeforeDelete = 5;
        // The first round runs the counter past its limit on purpose; without this reset the
        // watchdog would end the second round at its first idle run.
        gWatchdog = 0;
        mDisplay->PushMotion(150, 150);
        cAIRequester::RunModal(modal, 0);
        if (flags == 0) {
            // Nothing ends this run but the watchdog, and no tick came.
            EXPECT_TRUE(WatchdogFired());
            EXPECT_EQ(gTicksSeen, 0);
            // In this round no callback deleted the window, so the test does; in the other round
            // the fifth tick already has, and a second delete would be an error.
            delete modal;
        } else {
            EXPECT_FALSE(WatchdogFired());
            EXPECT_EQ(gTicksSeen, 5);
            EXPECT_FALSE(IsRequesterValid(modal));
        }
    }
}

TEST_F(ModalLoopTest, APressOutsideIsSwallowedOrPassedOnAsTheCallbackAnswers) {
    struct cCase {
        const char* name;
        int64_t answer;
        std::vector<uint32_t> outsideEvents;
        std::vector<std::pair<int32_t, int32_t>> otherInputs;
    };
    const cCase cases[] = {
        {"swallowed until the buttons are up", 0, {kEventPressOutside}, {}},
        // The press lands on the other requester's frame: its frame-press handler makes it a frame press (18).
        {"passed to the requester under the pointer", 42, {kEventPressOutside, kEventPressPassedOn}, {{0, 18}}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Spans x 400 to 500 while the modal requester ends at x 300, so the press at (430, 140)
        // is outside the modal one and inside this one.
        cAIRequester* other = Window(400, 100, 100, 100, 0xff303030);
        other->mInputHandler = RecordOtherInput;
        cAIRequester* modal = Modal();
        // Cleared after both windows exist, so events sent while they were created do not count;
        // the answer has to be set after this, as the reset would put it back to 0.
        gModalSeen = cModalSeen{};
        gModalSeen.answer203 = c.answer;
        mDisplay->PushButton(kButtonLeft, true, 430, 140);
        mDisplay->PushButton(kButtonLeft, false, 430, 140);
        Key(nPlatform::kKeyEscape, "\x1b");
        cAIRequester::RunModal(modal, 0);
        ASSERT_FALSE(WatchdogFired());
        std::vector<uint32_t> outside;
        for (uint32_t code : gModalSeen.events)
            if (code == kEventPressOutside || code == kEventPressPassedOn)
                outside.push_back(code);
        EXPECT_EQ(outside, c.outsideEvents);
        EXPECT_EQ(gModalSeen.otherInputs, c.otherInputs);
        // Holds in both cases: swallowing a press must still take in its release, or the button
        // would look held for good.
        EXPECT_EQ(GetInputState().leftDown, 0);
        delete modal;
        delete other;
    }
}

// The two turns arrive before Escape as key codes of their own, in the order they were made, so
// the handler sees at least three keys.
TEST_F(ModalLoopTest, AWheelTurnNobodyTakesReachesTheTypedTextHandlerAsAKey) {
    cAIRequester* modal = Modal();
    mDisplay->PushWheel(1, 150, 150);
    mDisplay->PushWheel(-1, 150, 150);
    Key(nPlatform::kKeyEscape, "\x1b");
    cAIRequester::RunModal(modal, 0);
    ASSERT_FALSE(WatchdogFired());
    ASSERT_GE(gModalSeen.keys.size(), 3u);
    EXPECT_EQ(gModalSeen.keys[0], kWheelUp);
    EXPECT_EQ(gModalSeen.keys[1], kWheelDown);
}

TEST_F(ModalLoopTest, CommandsAndDropsQueuedDuringTheRunWaitForTheMainLoopAndAreAnswered) {
    std::vector<nPlatform::cInstanceAnswer> answers;
    // Captures the local vector by reference, so both commands must be answered before this test
    // returns; the loop after the run sees to that.
    const auto reply = [&answers](const nPlatform::cInstanceAnswer& answer) { answers.push_back(answer); };
    ClearRecordedCommands();
    cAIRequester* modal = Modal();
    // One command handed over as a queued event, one through the pending list, and a dropped file.
    PushInputEvent(QueueDdeCommand(u"cv_first", reply, false, 0), false);
    QueueDdeCommand(u"cv_second", reply, true, 0);
    mDisplay->PushDrop({"/tmp/picture.png"}, 150, 150);
    mDisplay->PushMotion(150, 150);
    Key(nPlatform::kKeyEscape, "\x1b");
    cAIRequester::RunModal(modal, 0);
    ASSERT_FALSE(WatchdogFired());
    EXPECT_TRUE(answers.empty()) << "nothing was answered or refused during the run";

    // The main loop's take finds all three afterwards.
    std::vector<uint32_t> kinds;
    // Mode 1 also hands out the commands and drops that mode 0 leaves in place. The command is run
    // before its event is freed because it is read from that event.
    while (cInputEvent* event = TakeInputEvent(1)) {
        kinds.push_back(event->kind);
        if (event->kind == kInputCommand)
            RunQueuedCommand(event);
        FreeInputEvent(event);
    }
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), kInputCommand), 2);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), kInputDrop), 1);
    ASSERT_EQ(answers.size(), 2u);
    for (const nPlatform::cInstanceAnswer& answer : answers)
        EXPECT_EQ(answer.status, nPlatform::kAnswerAcknowledged);
    ClearRecordedCommands();
}

TEST_F(ModalLoopTest, TooltipOpensAfterTheRestAndClosesWhenThePointerMovesAway) {
    // Static because the callbacks below are plain function pointers and cannot capture locals.
    // Values of static variables survive a repeated run of the test, so each is set again before
    // use.
    static double sOpenedAt;
    static int32_t sGadget;
    static int32_t sOpenCount;
    static int32_t sCountAtEscape;
    static nPlatform::cHeadlessDisplay* sDisplay;
    sOpenedAt = -1;
    sGadget = 0;
    sOpenCount = -1;
    sCountAtEscape = -1;
    sDisplay = mDisplay;
    // The next idle tick after the tooltip opened sees its window, then moves the pointer 6 pixels (still over the
    // gadget: only the distance can close the window) and types Escape.
    static const cCallbackFunctor sAfterOpen{[](void*) {
                                                 // Counted one idle tick later because event 219
                                                 // comes while the tooltip is still opening, when its
                                                 // window need not be registered yet.
                                                 sOpenCount = GetRequesterRegistry().Count();
                                                 // From x 140 to 146 the pointer stays inside the
                                                 // gadget, which reaches to x 160 on the screen.
                                                 sDisplay->PushMotion(146, 130);
                                                 sDisplay->PushKey(nPlatform::kKeyEscape, true, "\x1b");
                                                 // Removes itself so that the motion and Escape are
                                                 // queued once and not on each further tick.
                                                 RemoveIdleCallback(sAfterOpen);
                                             },
                                             nullptr, nullptr};
    cAIRequester* modal = Modal();
    modal->mEventCallback = [](cAIRequester* requester, uint32_t code, void* data) -> int64_t {
        if (code == 219) {
            // The tooltip asks for the gadget's help as it opens.
            sOpenedAt = ToolkitNow();
            sGadget = static_cast<cAIPointerEvent*>(data)->gadget;
            AddIdleCallback(sAfterOpen, true);
        }
        // Passes each event on to the common recorder, so this callback adds to its behaviour
        // instead of replacing it.
        return ModalCallback(requester, code, data);
    };
    modal->mTextHandler = [](const cWString& text, int32_t zero, cAIRequester* requester, int32_t keyCode,
                             int32_t modifiers) -> int32_t {
        if (keyCode == 27)
            sCountAtEscape = GetRequesterRegistry().Count();
        return ModalTextHandler(text, zero, requester, keyCode, modifiers);
    };
    cAIRequester::FindGadget(modal, 1)->mHelp = u"Confirms the choice";
    mDisplay->PushMotion(140, 130);
    const double start = ToolkitNow();
    // Taken after the modal requester was created, so the modal window is included and the tooltip
    // accounts for the one extra.
    const int32_t before = GetRequesterRegistry().Count();
    cAIRequester::RunModal(modal, 0);
    // Needed when the run ended before the tick that removes it; otherwise this does nothing.
    RemoveIdleCallback(sAfterOpen);
    ASSERT_FALSE(WatchdogFired());
    EXPECT_EQ(sGadget, 1);
    // The rest is counted from the first idle tick over the gadget, one 10 ms tick after the start.
    EXPECT_GT(sOpenedAt - start, 0.45);
    EXPECT_LE(sOpenedAt - start, 0.48);
    EXPECT_EQ(sOpenCount, before + 1) << "the tooltip window was open";
    EXPECT_EQ(sCountAtEscape, before) << "closed by the motion while the loop still ran";
    EXPECT_EQ(GetRequesterRegistry().Count(), before);
}

// --- colours under the pointer ---

int64_t ReplaceColor(cAIRequester*, uint32_t code, void* data) {
    if (code == kEventColorRead) {
        auto* read = static_cast<cAIColorReadEvent*>(data);
        // Packs the point into one number to fit the existing pair: (5, 7) becomes 5 * 1000 + 7 =
        // 5007.
        gModalSeen.inputs.emplace_back(read->gadget, read->x * 1000 + read->y);
        // The answer is premultiplied too and is converted afterwards: red 64 * 255 / 128 = 127.5
        // is cut to 127, so the caller reads 0x807f0000.
        read->color = 0x80400000; // alpha 128, red 64
    }
    return 0;
}

TEST_F(ModalLoopTest, ColorAtPointerComesFromTheRequesterUnpremultiplied) {
    cAIRequester* requester = Window(10, 10, 40, 40, 0xff336699);
    auto* gadget = new cAIButton(requester, 5);
    gadget->mX1 = 20;
    gadget->mY1 = 20;
    gadget->mX2 = 30;
    gadget->mY2 = 30;
    requester->mGadgets.Append(gadget);
    // The window starts at (10, 10), so this pixel is the screen point (15, 15). Un-premultiplied
    // with alpha 128, 0x60 gives 96 * 255 / 128 = 191 (0xbf), 0x40 gives 127 (0x7f) and 0x20 gives
    // 63 (0x3f), each cut and not rounded.
    requester->mBackBuffer->Row(5)[5] = cRGBAPixel{0x20, 0x40, 0x60, 0x80};

    uint32_t color = 0;
    GetColorAtPointer(&color, 15, 15); // frame (5, 5): premultiplied 0x80604020
    EXPECT_EQ(color, 0x80bf7f3fu);
    GetOpaqueColorAtPointer(&color, 15, 15);
    EXPECT_EQ(color, 0xffbf7f3fu);
    GetColorAtPointer(&color, 500, 500); // no requester: the screen, opaque
    EXPECT_EQ(color, 0xff000000u | Screen(500, 500));

    // The requester's callback has the last word; the point is relative to the gadget under it.
    requester->mEventCallback = ReplaceColor;
    // Screen (35, 37) is frame (25, 27), and the gadget starts at (20, 20), so the event must
    // carry the point (5, 7).
    GetColorAtPointer(&color, 35, 37);
    EXPECT_EQ(color, 0x807f0000u);
    EXPECT_EQ(gModalSeen.inputs, (std::vector<std::pair<int32_t, int32_t>>{{5, 5 * 1000 + 7}}));

    cAIRequester* found = nullptr;
    // Starts at -1 so that the 0 expected over the bare frame is known to have been written by the
    // call.
    int32_t id = -1;
    EXPECT_TRUE(FindGadgetAtScreen(35, 37, &found, &id));
    EXPECT_EQ(found, requester);
    EXPECT_EQ(id, 5);
    // Frame (2, 2) lies on the requester but on no gadget: the answer is still true, with id 0.
    EXPECT_TRUE(FindGadgetAtScreen(12, 12, &found, &id));
    EXPECT_EQ(id, 0);
    EXPECT_FALSE(FindGadgetAtScreen(500, 500, &found, &id));
}

// --- the colour pick ---

struct cPickLog {
    std::vector<int32_t> states;
    int32_t answerAfter = -1; // the call that answers 0, -1 never
};
cPickLog gPick;
// Sum of the changes the pick reports through its seam. It is back at 0 after each pick, cancelled
// or not, when entering and leaving are balanced.
int32_t gPickCount = 0;

int32_t PickCallback(void*, uint32_t, int32_t state) {
    gPick.states.push_back(state);
    // The current call is already in the list, so answerAfter 2 makes the second call cancel. The
    // size is at least 1 here, so -1 cannot match.
    return int32_t(gPick.states.size()) == gPick.answerAfter ? 0 : 1;
}

TEST_F(ModalLoopTest, ColorPickFollowsThePointerUntilAReleaseOrACancel) {
    cToolkitSeams seams;
    seams.addPickCount = [](int32_t delta) { gPickCount += delta; };
    SetToolkitSeams(seams);
    struct cCase {
        const char* name;
        bool heldAtStart;
        bool escape;
        int32_t answerAfter;
        int32_t result;
        std::vector<int32_t> states;
        bool quitAsked = false;
        bool unattended = false;
    };
    const cCase cases[] = {
        // A poll passes over motion: the hover phase sees the press, the press phase the release.
        {"hover, press, release", false, false, -1, 1, {0, 1}},
        {"a button held at the start is released first", true, false, -1, 1, {0, 1}},
        {"Escape cancels", false, true, -1, 0, {0, 0}},
        {"the callback cancels", false, false, 2, 0, {0, 1}},
        // Before, a quit asked before the pick still waited for an event: until the pointer moved, for ever when
        // nothing came. Now the pick ends before any wait, the click queued for it left alone.
        {"a quit asked before ends it at once", false, false, -1, 0, {}, true},
        {"a run nobody watches ends it at once", false, false, -1, 0, {}, false, true},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetQuitRequestPending(c.quitAsked ? 1 : 0);
        SetUnattendedRun(c.unattended);
        gPick = cPickLog{};
        gPick.answerAfter = c.answerAfter;
        gPickCount = 0;
        SetCursorShape(7);
        // The press is polled so that the input state shows the button down, and its release is
        // left queued. The pick has to consume that release before hovering, or it would take it
        // for the end of the pick.
        if (c.heldAtStart) {
            mDisplay->PushButton(kButtonLeft, true, 20, 20);
            ASSERT_EQ(PollInput(0), 1);
            mDisplay->PushButton(kButtonLeft, false, 20, 20);
        }
        mDisplay->PushMotion(30, 30);
        if (c.escape) {
            mDisplay->PushKey(nPlatform::kKeyEscape, true, "\x1b");
        } else {
            mDisplay->PushButton(kButtonLeft, true, 30, 30);
            mDisplay->PushMotion(32, 30);
            mDisplay->PushButton(kButtonLeft, false, 32, 30);
        }
        EXPECT_EQ(TrackPointerUntilClick(PickCallback, nullptr), c.result);
        SetQuitRequestPending(0);
        SetUnattendedRun(false);
        EXPECT_EQ(gPick.states, c.states);
        EXPECT_EQ(gPickCount, 0);
        EXPECT_EQ(GetCursorShape(), 7);
        // The cases that end at once leave their click in the queue, and a cancelled one may leave
        // its release; the next case would read them as its own input.
        ResetInputQueue();
        ResetInputState();
    }
}

// --- input takes ---

TEST_F(ModalLoopTest, TakesAndFreesRunTheIdleCallbacksAndAFreedReleaseLeavesNoButtonHeld) {
    static int32_t sIdle;
    sIdle = 0;
    const cCallbackFunctor counter{[](void*) { ++sIdle; }, nullptr, nullptr};
    AddIdleCallback(counter, true);
    mDisplay->PushButton(kButtonLeft, true, 20, 20);
    ASSERT_EQ(PollInput(0), 1);
    ASSERT_EQ(GetInputState().leftDown, 1);
    mDisplay->PushButton(kButtonLeft, false, 20, 20);
    // Reset because polling and setting up may already have run the idle callbacks; from here on
    // each step is expected to add exactly one.
    sIdle = 0;
    cInputEvent* release = TakeInputEvent(0);
    ASSERT_NE(release, nullptr);
    EXPECT_EQ(sIdle, 1);
    // Freeing an unapplied release still has to clear the held state. Otherwise the button would
    // seem down from then on, and the main-loop callbacks, which wait for no button to be held,
    // would stop running.
    FreeInputEvent(release); // dropped without being applied
    EXPECT_EQ(sIdle, 2);
    EXPECT_EQ(GetInputState().leftDown, 0);
    WaitForInputIdle(1);
    EXPECT_EQ(sIdle, 3);
    // The list outlives the test, and the fixture removes just its own watchdog, so the counter is
    // taken out here.
    RemoveIdleCallback(counter);
}

} // namespace
