/*
 * Exercises event routing from the outside: a headless display delivers pushed input, the fixture
 * pops it from the input queue and routes or applies it, and the tests compare what came out.
 * Toolkit seams and a requester callback stand in for the document, the loaders and the windows,
 * and write what they receive into one record reached through a global pointer. Input state,
 * queue, key hook and seams outlive a single test, so the fixture sets them up before each one and
 * clears the hook, queue and state again afterwards. Tests that install their own seams do so
 * before they route anything.
 */
#include "gui/event_routing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "foundation/file_path.h"
#include "gui/button.h"
#include "gui/input_state.h"
#include "gui/internal/screen_test_support.h"
#include "gui/internal/test_helpers.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "gui/toolkit_seams.h"
#include "image/rgba_block.h"
#include "platform/display.h"
#include "platform/instance_link.h"
#include "shell/input_queue.h"
#include "shell/main_window.h"

namespace {

using nPlatform::cHeadlessDisplay;
using nPlatform::kButtonLeft;
using nPlatform::kButtonMiddle;
using nPlatform::kButtonRight;

// What the seams and requesters of a test saw.
struct cRoutingSeen {
    // One call of the shortcut handler or key hook. The defaulted comparison lets a test check a
    // whole sequence of calls with one vector comparison, order included.
    struct cKey {
        int32_t code;
        std::u16string text;
        uint32_t modifiers;
        int32_t buttonHeld;
        bool operator==(const cKey&) const = default;
    };
    // One wheel or drop event as a requester saw it. A drop has no wheel value and is stored with
    // 0.
    struct cRequesterEvent {
        uint32_t code;
        int32_t gadget;
        int32_t value; // the wheel value of 260
        bool operator==(const cRequesterEvent&) const = default;
    };
    // Kept apart from `hookKeys` so that a test can tell which of the two receivers a key went to.
    std::vector<cKey> keys;
    std::vector<cKey> hookKeys;
    std::vector<cRequesterEvent> requesterEvents;
    std::vector<std::string> files; // "package x", "script x", "open x"
    // A shallow copy of the record. Its `files` pointer goes stale once routing frees the drop
    // list, so the names are copied into `dropNames` during the callback. Its `pen` points into
    // the input state and can still be compared afterwards.
    cDropRecord drop;
    std::vector<std::string> dropNames;
    int32_t interrupts = 0;
    // In these tests 42 means the requester took the event, while 1 lets routing go on to the next
    // receiver.
    int64_t answer = 0; // what the requesters answer
    std::vector<std::string> readable;
};
// Points at the running fixture's `mSeen` from `SetUp` to `TearDown`. The recording callbacks use
// it unchecked, so events must not be routed to them outside that span.
cRoutingSeen* gRoutingSeen = nullptr;

// Casts each UTF-16 unit to one char, which is exact for the ASCII paths used here but would
// mangle other characters.
std::string NarrowPath(const cFilePath& path) {
    const cWString text = path.GetText();
    std::string narrow;
    for (int32_t i = 0; i < text.Length(); ++i)
        narrow += static_cast<char>(text[i]);
    return narrow;
}

// The event code decides what `data` points to, so the code must be tested before the cast. Codes
// other than 260 and 218 are answered 0 and leave no record.
int64_t RoutingCallback(cAIRequester*, uint32_t code, void* data) {
    if (code == 260) {
        const auto* event = static_cast<const cAIPointerEvent*>(data);
        gRoutingSeen->requesterEvents.push_back({code, event->gadget, event->value});
        return gRoutingSeen->answer;
    }
    if (code == 218) {
        gRoutingSeen->drop = *static_cast<const cDropRecord*>(data);
        gRoutingSeen->requesterEvents.push_back({code, static_cast<int32_t>(gRoutingSeen->drop.gadgetId), 0});
        // Steps from name to name by length plus the NUL: after a name of 12 characters the next
        // starts 13 bytes on. The empty name at the end stops the walk, so a list without it would
        // be overrun.
        for (const char* name = gRoutingSeen->drop.files; *name != 0; name += std::strlen(name) + 1)
            gRoutingSeen->dropNames.emplace_back(name);
        return gRoutingSeen->answer;
    }
    return 0;
}

class EventRoutingTest : public cRequesterScreenTest {
protected:
    // The input state, queue and key hook are shared by the whole process, so they are reset here
    // rather than trusting what an earlier test left.
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        ResetInputState();
        ResetInputQueue();
        SetKeyHook(nullptr);
        gRoutingSeen = &mSeen;
        // Starts from a default set, so seams not assigned below keep their defaults. In
        // particular `swapSpareImage` stays unset, which the image operations test relies on.
        cToolkitSeams seams;
        seams.interruptProxyBuilder = [] { ++gRoutingSeen->interrupts; };
        seams.handleShortcutKey = [](int32_t code, const cWString& text, uint32_t modifiers, int32_t held) {
            gRoutingSeen->keys.push_back({code, U16(text), modifiers, held});
        };
        // Reports success, so a dropped package causes no warning sound under these seams.
        seams.installExtensionPackage = [](const cFilePath& path) {
            gRoutingSeen->files.push_back("package " + NarrowPath(path));
            return true;
        };
        seams.runScriptFile = [](const cFilePath& path) {
            gRoutingSeen->files.push_back("script " + NarrowPath(path));
        };
        // An image counts as readable only if the test listed its exact path, which lets one drop
        // mix files that open with files that beep.
        seams.isReadableImage = [](const cFilePath& path) {
            for (const std::string& name : gRoutingSeen->readable)
                if (name == NarrowPath(path))
                    return true;
            return false;
        };
        seams.openDocument = [](const cFilePath& path) { gRoutingSeen->files.push_back("open " + NarrowPath(path)); };
        SetToolkitSeams(seams);
    }
    void TearDown() override {
        SetKeyHook(nullptr);
        SetActiveInputGadget(nullptr, nullptr);
        ResetInputQueue();
        ResetInputState();
        ClearRecordedCommands();
        gRoutingSeen = nullptr;
        cRequesterScreenTest::TearDown();
    }

    // Routes every event the display has delivered, as the main loop does.
    void RouteAll() {
        // Ends when the queue yields no event. Routing does not free the event, so it is deleted
        // here, even when an untaken wheel turn has been rewritten into a key on the way.
        while (cInputEvent* event = PumpAndPopInputEvent(1)) {
            RouteInputEvent(event);
            DeleteInputEvent(event);
        }
    }
    // The codes `ApplyPointerEvent` gives for every pointer event the display has delivered.
    std::vector<int32_t> ApplyAll(bool recordPresses) {
        // Goes around `RouteInputEvent` so that `recordPresses` can be chosen. Only button events
        // add a code, and moves are dropped unapplied. A key release takes just the emulation's
        // release step, which lets a script end the emulation in the middle of a click.
        std::vector<int32_t> codes;
        while (cInputEvent* event = PumpAndPopInputEvent(1)) {
            if (event->kind == kInputButton)
                codes.push_back(ApplyPointerEvent(event, recordPresses));
            else if (event->kind == kInputKey && (event->code & kKeyReleased) != 0)
                RightClickEmulationKeyRelease();
            DeleteInputEvent(event);
        }
        return codes;
    }
    cAIRequester* RecordingWindow(int32_t x, int32_t y, int32_t width, int32_t height) {
        cAIRequester* requester = Window(x, y, width, height, 0xff808080);
        // Replaces the window's event callback, so its wheel and drop events end up in `mSeen` and
        // get the answer the test has chosen.
        requester->mEventCallback = RoutingCallback;
        return requester;
    }

    cRoutingSeen mSeen;
};

// Each case pushes a short script of button changes, then compares the returned codes and the
// state left behind. The codes alone would not show a button stuck down or an emulation left
// armed.
TEST_F(EventRoutingTest, ButtonChangesGiveTheirCodesAndKeepTheButtonState) {
    struct cCase {
        const char* name;
        bool record;
        int32_t emulation; // the right-click emulation's state before the script
        std::function<void(cHeadlessDisplay&)> script;
        std::vector<int32_t> codes;
        int32_t leftDown, rightDown, emulationAfter;
    };
    const std::vector<cCase> cases = {
        {"left click",
         true,
         0,
         [](cHeadlessDisplay& d) {
             d.PushButton(kButtonLeft, true, 5, 5);
             d.PushButton(kButtonLeft, false, 5, 5);
         },
         {1, -1},
         0,
         0,
         0},
        {"right click",
         true,
         0,
         [](cHeadlessDisplay& d) {
             d.PushButton(kButtonRight, true, 5, 5);
             d.PushButton(kButtonRight, false, 5, 5);
         },
         {2, -2},
         0,
         0,
         0},
        {"main loop ignores a left press under the right button",
         true,
         0,
         [](cHeadlessDisplay& d) {
             d.PushButton(kButtonRight, true, 5, 5);
             // With presses recorded, a left press is refused while the right button is down: it
             // gives 0 and `leftDown` stays 0. The release then finds nothing to release and gives
             // 0 as well.
             d.PushButton(kButtonLeft, true, 5, 5);
             d.PushButton(kButtonLeft, false, 5, 5);
         },
         {2, 0, 0},
         0,
         1,
         0},
        {"polling takes a left press under the right button",
         false,
         0,
         [](cHeadlessDisplay& d) {
             d.PushButton(kButtonRight, true, 5, 5);
             // Without recording, the check for the other button does not apply, so both buttons
             // end up down and the pen's button bits read 3.
             d.PushButton(kButtonLeft, true, 5, 5);
         },
         {2, 1},
         1,
         1,
         0},
        {"middle button changes nothing",
         true,
         0,
         [](cHeadlessDisplay& d) {
             // The middle button decodes to 3, which matches none of the branches for buttons 1
             // and 2, so both changes give 0.
             d.PushButton(kButtonMiddle, true, 5, 5);
             d.PushButton(kButtonMiddle, false, 5, 5);
         },
         {0, 0},
         0,
         0,
         0},
        {"emulated right click",
         true,
         1,
         [](cHeadlessDisplay& d) {
             // With the emulation at 1, the left press is turned into button 2 and moves the state
             // to 2. The release is turned as well and moves it back to 1, so the next click would
             // again be a right click.
             d.PushButton(kButtonLeft, true, 5, 5);
             d.PushButton(kButtonLeft, false, 5, 5);
         },
         {2, -2},
         0,
         0,
         1},
        {"key released during an emulated click ends the emulation",
         true,
         1,
         [](cHeadlessDisplay& d) {
             d.PushButton(kButtonLeft, true, 5, 5);
             // The key goes up between press and release. The state is then neither 1 nor 2 but
             // still not 0, so the release is still turned into a right release, after which the
             // state falls to 0.
             d.PushKey('r', false);
             d.PushButton(kButtonLeft, false, 5, 5);
         },
         {2, -2},
         0,
         0,
         0},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetInputState();
        ResetInputQueue();
        // Must come after `ResetInputState`, which would otherwise wipe the value the case starts
        // from.
        GetInputState().rightClickEmulation = c.emulation;
        c.script(*mDisplay);
        EXPECT_EQ(ApplyAll(c.record), c.codes);
        const cInputState& state = GetInputState();
        EXPECT_EQ(state.leftDown, c.leftDown);
        EXPECT_EQ(state.rightDown, c.rightDown);
        EXPECT_EQ(state.rightClickEmulation, c.emulationAfter);
        // Bit 1 is the left button and bit 2 the right, so left 0 and right 1 give 2. The mask
        // also covers the third bit, which must be clear.
        EXPECT_EQ(state.currentPenEvent.buttons & 7u, uint32_t(c.leftDown | c.rightDown << 1));
    }
}

TEST_F(EventRoutingTest, OnlyRecordedPressesMarkThePressAndTransition) {
    mDisplay->PushButton(kButtonLeft, true, 5, 5);
    ApplyAll(false);
    EXPECT_EQ(GetInputState().leftDown, 1);
    EXPECT_EQ(GetInputState().leftPressed, 0);
    EXPECT_EQ(GetInputState().buttonTransition, 0);
    // Even an unrecorded release sets `buttonTransition` to -1, so the 1 expected further down can
    // only come from the recorded press.
    mDisplay->PushButton(kButtonLeft, false, 5, 5);
    ApplyAll(false);
    BeginBusyMode();
    mDisplay->PushButton(kButtonLeft, true, 5, 5);
    ApplyAll(true);
    EXPECT_EQ(GetInputState().leftPressed, 1);
    EXPECT_EQ(GetInputState().buttonTransition, 1);
    EXPECT_FALSE(IsBusyMode()) << "a left press ends busy mode";
}

TEST_F(EventRoutingTest, PointerPositionsFollowTheSampleAndTheCanvasOnlyInsideAView) {
    // One view covers window x from 0 to 100 at half scale.
    SetToolkitSeams({.windowToCanvas = [](double x, double y, double* cx, double* cy) {
        // Returning false leaves the outputs unwritten, and `ApplyPointerEvent` then skips the
        // whole canvas update.
        if (x < 0 || x >= 100)
            return false;
        *cx = x / 2;
        *cy = y / 2;
        return true;
    }});
    cInputEvent* event = NewInputEvent(kInputPointerMove);
    ASSERT_NE(event, nullptr);
    event->pen = cPenEvent(40.5, 21.25);
    event->pen.pressureValid = 1;
    event->pen.pressure = 0.5;
    event->pen.cursorId = 7;
    RouteInputEvent(event);
    const cInputState& state = GetInputState();
    // In 16.16 fixed point 40.5 is 40 whole units of 65536 plus half a unit, 2654208 in all.
    EXPECT_EQ(state.windowXFixed, 40 * 65536 + 32768);
    EXPECT_EQ(state.windowYFixed, 21 * 65536 + 16384);
    EXPECT_EQ(state.windowX, 40);
    EXPECT_EQ(state.windowY, 21);
    // The view halves 40.5 to 20.25, hence 20 units plus a quarter, 16384. Likewise 21.25 becomes
    // 10.625, whose integer part is 10.
    EXPECT_EQ(state.canvasXFixed, 20 * 65536 + 16384);
    EXPECT_EQ(state.canvasX, 20);
    EXPECT_EQ(state.canvasY, 10);
    // 0.5 times 255 is 127.5, and the conversion cuts off the fraction.
    EXPECT_EQ(state.pressure, 127);
    EXPECT_EQ(state.fromPen, 1);
    EXPECT_DOUBLE_EQ(state.currentPenEvent.x, 20.25);
    EXPECT_DOUBLE_EQ(state.currentPenEvent.secondY, 10.625);

    // Outside every view: the window position follows, the canvas stays; no pressure channel reads 255.
    event->pen = cPenEvent(-3.5, 150);
    // The newly assigned sample has no cursor id and no valid pressure, so this pass also covers
    // the mouse defaults, `fromPen` 0 and pressure 255.
    RouteInputEvent(event);
    // -3.5 is stored as -229376, and shifting that right by 16 bits gives -4, where a plain cast
    // of the position would give -3.
    EXPECT_EQ(state.windowX, -4) << "the integer part of a negative position rounds down";
    EXPECT_EQ(state.windowY, 150);
    EXPECT_EQ(state.canvasX, 20);
    EXPECT_EQ(state.canvasY, 10);
    EXPECT_EQ(state.pressure, 255);
    EXPECT_EQ(state.fromPen, 0);
    EXPECT_EQ(mSeen.interrupts, 0) << "pointer events leave the proxy builder alone";
    DeleteInputEvent(event);
}

TEST_F(EventRoutingTest, GuidelinesSnapTheCanvasPositionAndChannelsAreDerived) {
    SetToolkitSeams({.windowToCanvas =
                         [](double x, double y, double* cx, double* cy) {
                             *cx = x;
                             *cy = y;
                             return true;
                         },
                     .snapPenToGuidelines = [](cPenEvent* pen) { pen->x = 50; },
                     .derivePenChannels =
                         [](cPenEvent* pen) {
                             // Stores the x found at this moment, so the test can tell whether the
                             // derivation ran before or after the snap.
                             pen->speed = {1, pen->x};
                         }});
    mDisplay->PushMotion(12, 13);
    RouteAll();
    const cInputState& state = GetInputState();
    EXPECT_EQ(state.canvasX, 50);
    EXPECT_EQ(state.windowX, 12);
    // Both positions receive the canvas point before the snap, and this snap changes only `x`. A
    // motion to pixel 12 arrives as 12.5, the middle of the pixel.
    EXPECT_DOUBLE_EQ(state.currentPenEvent.secondX, 12.5) << "the second position keeps the unsnapped point";
    EXPECT_DOUBLE_EQ(state.currentPenEvent.speed.value, 50) << "channels are derived after the snap";
}

// Channels are derived for the mouse only: a tablet sample keeps the pressure the pen measured.
TEST_F(EventRoutingTest, ATabletSampleKeepsItsPressure) {
    // Writes a pressure unlike the sample's 0.3, so 0.9 in the result proves that the derivation
    // ran. No canvas mapping is installed, since the derivation does not depend on the pointer
    // being inside a view.
    SetToolkitSeams({.derivePenChannels = [](cPenEvent* pen) {
        pen->pressure = 0.9;
        pen->pressureValid = 1;
    }});
    struct cCase {
        const char* name;
        uint32_t cursorId;
        double pressure;
    };
    // Cursor id 0 marks the mouse, whose pressure is replaced; any other id marks a pen, whose 0.3
    // must survive.
    for (const cCase& c : {cCase{"mouse", 0, 0.9}, cCase{"tablet pen", 1, 0.3}}) {
        cPenEvent sample(12, 13);
        sample.cursorId = c.cursorId;
        sample.pressure = 0.3;
        sample.pressureValid = 1;
        PushPenSample(sample, c.cursorId != 0);
        RouteAll();
        EXPECT_DOUBLE_EQ(GetInputState().currentPenEvent.pressure, c.pressure) << c.name;
    }
}

// Each case turns the wheel once up and once down. The requester list shows who was offered the
// turns, and the key list shows whether they fell through to the key binding.
TEST_F(EventRoutingTest, WheelGoesToTheRequesterUnderThePointerOrBecomesAKey) {
    struct cCase {
        const char* name;
        int64_t answer;
        bool overRequester;
        bool buttonHeld;
        std::vector<cRoutingSeen::cRequesterEvent> requesterEvents;
        std::vector<int32_t> keyCodes;
    };
    const std::vector<cCase> cases = {
        {"taken with 42", 42, true, false, {{260, 0, 1}, {260, 0, -1}}, {}},
        {"not taken", 1, true, false, {{260, 0, 1}, {260, 0, -1}}, {kWheelUp, kWheelDown}},
        {"no requester", 42, false, false, {}, {kWheelUp, kWheelDown}},
        {"button held", 42, true, true, {}, {}},
    };
    RecordingWindow(20, 20, 50, 50);
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        mSeen.requesterEvents.clear();
        mSeen.keys.clear();
        mSeen.answer = c.answer;
        // The window spans 20 to 70 on both axes, so 30 lies inside it and 200 outside.
        const int32_t at = c.overRequester ? 30 : 200;
        mDisplay->PushMotion(at, at);
        // A held button makes routing drop the turn before either receiver is asked. The matching
        // release below keeps the button from staying down past the case.
        if (c.buttonHeld)
            mDisplay->PushButton(kButtonRight, true, at, at);
        mDisplay->PushWheel(1, at, at);
        mDisplay->PushWheel(-1, at, at);
        if (c.buttonHeld)
            mDisplay->PushButton(kButtonRight, false, at, at);
        RouteAll();
        EXPECT_EQ(mSeen.requesterEvents, c.requesterEvents);
        std::vector<int32_t> codes;
        for (const cRoutingSeen::cKey& key : mSeen.keys)
            codes.push_back(key.code);
        EXPECT_EQ(codes, c.keyCodes);
    }
    // Four cases of two turns each make 8. The turns dropped under a held button count too,
    // because the interrupt comes before the event kind is looked at. A turn that becomes a key
    // goes straight to `RouteKeyEvent` and is not counted twice.
    EXPECT_EQ(mSeen.interrupts, 8) << "every wheel turn interrupts the proxy builder";
}

TEST_F(EventRoutingTest, WheelOverAnActiveTextFieldReachesNeitherRequesterNorKeys) {
    // A one-line field being edited takes the turn; an active gadget without a text record (a multi-line text)
    // lets it reach the requester under the pointer, so the text scrolls while it is edited.
    for (const bool oneLine : {true, false}) {
        SCOPED_TRACE(oneLine ? "one-line field" : "multi-line text");
        mSeen.requesterEvents.clear();
        mSeen.keys.clear();
        cAIRequester* requester = RecordingWindow(20, 20, 50, 50);
        auto* field = new cAIButton(requester, 5);
        // The text record is what routing checks to tell the two kinds of field apart; everything
        // else is the same in both passes.
        if (oneLine)
            field->mText = new cAITextRecord;
        requester->mGadgets.Append(field);
        SetActiveInputGadget(requester, field);
        mSeen.answer = 42;
        mDisplay->PushMotion(30, 30);
        mDisplay->PushWheel(1, 30, 30);
        RouteAll();
        EXPECT_EQ(mSeen.requesterEvents.empty(), oneLine);
        // Holds in both passes for different reasons: the one-line field uses the turn up itself,
        // and otherwise the requester takes it with 42.
        EXPECT_TRUE(mSeen.keys.empty());
        // The active gadget is remembered globally, so it is cleared before the requester it
        // belongs to is deleted.
        SetActiveInputGadget(nullptr, nullptr);
        delete requester;
    }
}

TEST_F(EventRoutingTest, KeysReachTheShortcutHandlerWithTheirVirtualKeyCodes) {
    // A press that carries text arrives as two events, first the virtual key with empty text and
    // then `kKeyCharacter` with the typed text. The release arrives as one.
    mDisplay->PushKey('a', true, "a");
    mDisplay->PushKey('a', false);
    mDisplay->PushKey(0xFFFF, true, "\x7f"); // Delete
    mDisplay->PushKey(0xFFBE, true);         // F1
    mDisplay->PushButton(kButtonLeft, true, 5, 5);
    // F1 is released while the left button is down, so this one call is expected with `buttonHeld`
    // 1.
    mDisplay->PushKey(0xFFBE, false);
    mDisplay->PushButton(kButtonLeft, false, 5, 5);
    RouteAll();
    const std::vector<cRoutingSeen::cKey> expected = {
        {'A', u"", 0, 0}, {kKeyCharacter, u"a", 0, 0},     {'A' | kKeyReleased, u"", 0, 0}, {46, u"\x7f", 0, 0},
        {112, u"", 0, 0}, {112 | kKeyReleased, u"", 0, 1},
    };
    EXPECT_EQ(mSeen.keys, expected);
    // Six key events were routed. The two button changes return before the interrupt and do not
    // count.
    EXPECT_EQ(mSeen.interrupts, 6);

    // An installed key hook takes the keys in place of the shortcut handler.
    mSeen.keys.clear();
    SetKeyHook([](int32_t code, const cWString& text, uint32_t modifiers, int32_t held) {
        gRoutingSeen->hookKeys.push_back({code, U16(text), modifiers, held});
    });
    // Pushed without text, so a single event reaches the hook and no character event follows.
    mDisplay->PushKey('b', true, "", nPlatform::kModifierControl);
    RouteAll();
    EXPECT_TRUE(mSeen.keys.empty());
    ASSERT_EQ(mSeen.hookKeys.size(), 1u);
    EXPECT_EQ(mSeen.hookKeys[0].code, 'B');
    EXPECT_EQ(mSeen.hookKeys[0].modifiers, uint32_t(kInputControl));
    EXPECT_EQ(GetInputState().ctrlDown, 1);
}

TEST_F(EventRoutingTest, KeysThatAreHeldBackOrSwallowed) {
    // Busy mode: the key only ends it.
    BeginBusyMode();
    mDisplay->PushKey('a', true);
    RouteAll();
    EXPECT_FALSE(IsBusyMode());
    EXPECT_TRUE(mSeen.keys.empty());

    // A locked screen drops every key but a typed space, which unlocks it.
    LockScreenQuietly();
    mDisplay->PushKey('a', true, "a");
    // A space key without text does not unlock the screen, because routing compares the typed text
    // and not the key code.
    mDisplay->PushKey(' ', true);
    RouteAll();
    EXPECT_TRUE(IsScreenLocked());
    mDisplay->PushKey(' ', true, " ");
    RouteAll();
    EXPECT_FALSE(IsScreenLocked());
    // The space that unlocks is used up as well: routing returns right after unlocking instead of
    // passing it on.
    EXPECT_TRUE(mSeen.keys.empty());

    // A modal requester swallows keys; an active text field takes them first.
    cAIRequester* modal = RecordingWindow(0, 0, 10, 10);
    modal->mFlags |= cAIRequester::kModal;
    mDisplay->PushKey('a', true);
    RouteAll();
    EXPECT_TRUE(mSeen.keys.empty());
    // With the modal flag gone, only the active field can keep the next key from the shortcut
    // handler.
    modal->mFlags &= ~cAIRequester::kModal;
    auto* field = new cAIButton(modal, 3);
    modal->mGadgets.Append(field);
    SetActiveInputGadget(modal, field);
    mDisplay->PushKey('a', true);
    RouteAll();
    EXPECT_TRUE(mSeen.keys.empty());
    SetActiveInputGadget(nullptr, nullptr);
    // Neither a field nor a modal requester is left, so this key gets through. It is the control
    // that shows the earlier keys were held back by those conditions.
    mDisplay->PushKey('a', true);
    RouteAll();
    EXPECT_EQ(mSeen.keys.size(), 1u);
}

TEST_F(EventRoutingTest, KeyDownFlagArmsAndResetsTheRightClickEmulation) {
    mDisplay->PushKey('r', true);
    RouteAll();
    EXPECT_TRUE(IsMainLoopKeyDown());
    GetInputState().rightClickEmulation = 1; // the RightClick action armed it while the key was held
    // The armed emulation turns this left press into a right press and moves from 1 to 2. The key
    // release that follows changes it to -1, which means it ends with the button still down.
    mDisplay->PushButton(kButtonLeft, true, 5, 5);
    mDisplay->PushKey('r', false);
    RouteAll();
    EXPECT_FALSE(IsMainLoopKeyDown());
    EXPECT_EQ(GetInputState().rightClickEmulation, -1);
    EXPECT_EQ(GetInputState().rightDown, 1);
    mDisplay->PushButton(kButtonLeft, false, 5, 5);
    RouteAll();
    // -1 is still not 0, so the left release is treated as a right release. Without that the right
    // button would stay down for good.
    EXPECT_EQ(GetInputState().rightDown, 0) << "the release is still a right release";
    EXPECT_EQ(GetInputState().buttonTransition, -2);
    EXPECT_EQ(GetInputState().rightClickEmulation, 0);
}

// The key-press-pending flag is up only while a key-down event is being handled: the shortcut handler sees it for a
// press, not for a release, and it is down again once the event is handled, though the key is still held.
TEST_F(EventRoutingTest, KeyPressPendingOnlyWhileAKeyDownIsHandled) {
    // Static because the handler below captures nothing and could not reach a local vector. It is
    // cleared first, since its contents would survive a repeated run in the same process.
    static std::vector<std::pair<int32_t, bool>> seen;
    seen.clear();
    cToolkitSeams seams;
    seams.handleShortcutKey = [](int32_t code, const cWString&, uint32_t, int32_t) {
        seen.emplace_back(code, IsKeyPressPending());
    };
    SetToolkitSeams(seams);
    mDisplay->PushKey('r', true);
    RouteAll();
    EXPECT_FALSE(IsKeyPressPending());
    // The two flags differ here: the key is still held, but handling its press has finished.
    EXPECT_TRUE(IsMainLoopKeyDown());
    mDisplay->PushKey('r', false);
    RouteAll();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[0].second) << "key down";
    EXPECT_FALSE(seen[1].second) << "key release";
    EXPECT_FALSE(IsKeyPressPending());
}

TEST_F(EventRoutingTest, DroppedFilesGoToTheRequesterUnderThePointerOrAreOpened) {
    struct cCase {
        const char* name;
        bool overRequester;
        int64_t answer;
        std::vector<std::string> files;
        size_t beeps;
    };
    // What the main loop does with the five dropped files when no requester takes them, in drop
    // order. Extensions match in any letter case, and `/p/notes.txt` is absent because it is
    // neither a package, a script nor a readable image, so it only beeps.
    const std::vector<std::string> handled = {"package /p/Pack.CRVX", "script /p/run.Tlx", "open /p/pic.png",
                                              "script /p/b.tlx"};
    const std::vector<cCase> cases = {
        {"taken by the requester", true, 42, {}, 0},
        {"offered but not taken", true, 1, handled, 1},
        {"no requester", false, 42, handled, 1},
    };
    cAIRequester* requester = RecordingWindow(20, 20, 50, 50);
    auto* gadget = new cAIButton(requester, 9);
    // The gadget's corners are relative to the requester. A drop at 30 has the local position
    // 10.5, 10.5 and so falls inside 5, 6 to 20, 20.
    gadget->mX1 = 5;
    gadget->mY1 = 6;
    gadget->mX2 = 20;
    gadget->mY2 = 20;
    requester->mGadgets.Append(gadget);
    mSeen.readable = {"/p/pic.png"};
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        mSeen.files.clear();
        mSeen.dropNames.clear();
        mSeen.requesterEvents.clear();
        mSeen.answer = c.answer;
        const size_t beepsBefore = mDisplay->GetBeeps().size();
        const int32_t at = c.overRequester ? 30 : 200;
        mDisplay->PushMotion(at, at);
        // Shift is held across the drop so that the record must carry modifier bit 1. The key
        // events themselves go to the key list, which this test does not check.
        mDisplay->PushKey(0xFFE1, true); // Shift
        mDisplay->PushDrop({"/p/Pack.CRVX", "/p/run.Tlx", "/p/pic.png", "/p/notes.txt", "/p/b.tlx"}, at, at);
        mDisplay->PushKey(0xFFE1, false);
        RouteAll();
        EXPECT_EQ(mSeen.files, c.files);
        EXPECT_EQ(mDisplay->GetBeeps().size() - beepsBefore, c.beeps) << "the unreadable file beeps";
        if (c.overRequester) {
            ASSERT_EQ(mSeen.requesterEvents.size(), 1u);
            EXPECT_EQ(mSeen.drop.gadgetId, 9u);
            // The window's and the gadget's left edges both come off, leaving 5.5; for y the
            // result is 4.5.
            EXPECT_DOUBLE_EQ(mSeen.drop.x, 30.5 - 20 - 5);
            EXPECT_DOUBLE_EQ(mSeen.drop.y, 30.5 - 20 - 6);
            EXPECT_EQ(mSeen.drop.modifiers, 1u);
            EXPECT_EQ(mSeen.drop.pen, &GetInputState().currentPenEvent);
            // The requester gets the whole list unfiltered, so the file that cannot be opened is
            // among the five names.
            EXPECT_EQ(mSeen.dropNames.size(), 5u);
        } else {
            EXPECT_TRUE(mSeen.requesterEvents.empty());
        }
    }
}

TEST_F(EventRoutingTest, PackagesThatCannotBeInstalledAndAnyFileWithoutLoadersBeep) {
    // Takes the installer and the image check away, and routing answers either gap with the
    // warning sound. The drop holds no script, because a script without a runner is passed over
    // silently.
    ResetToolkitSeams();
    mDisplay->PushDrop({"/p/a.crvx", "/p/b.png"}, 5, 5);
    const size_t beepsBefore = mDisplay->GetBeeps().size();
    RouteAll();
    EXPECT_EQ(mDisplay->GetBeeps().size() - beepsBefore, 2u);
}

TEST_F(EventRoutingTest, CommandsOfASecondInstanceAreRunAndAnswered) {
    std::vector<nPlatform::cInstanceAnswer> answers;
    cInputEvent* event = QueueDdeCommand(
        u"cv_test 1", [&](const nPlatform::cInstanceAnswer& answer) { answers.push_back(answer); }, false, 0);
    ASSERT_NE(event, nullptr);
    RouteInputEvent(event);
    DeleteInputEvent(event);
    ASSERT_EQ(GetRecordedCommands().size(), 1u);
    EXPECT_EQ(GetRecordedCommands()[0], cWString(u"cv_test 1"));
    // Checked after the event has been deleted, since freeing an event that was never answered
    // would be a second chance to send an answer.
    ASSERT_EQ(answers.size(), 1u) << "answered once, not refused again when the event is freed";
    EXPECT_NE(answers[0].status, nPlatform::kAnswerRefused);
    EXPECT_EQ(mSeen.interrupts, 1);
}

TEST_F(EventRoutingTest, CurrentImageOperationsGoToTheDocument) {
    // Runs before the test installs its own seams, so `swapSpareImage` is still unset and the call
    // reports failure.
    EXPECT_EQ(SwapSpareImage(), -1) << "no spare image without a document";
    static std::vector<int32_t> calls;
    static cRGBABlock* brush = nullptr;
    calls.clear();
    SetToolkitSeams({.flipCurrentImage = [](bool vertical) { calls.push_back(vertical ? 2 : 1); },
                     .swapSpareImage = [] { return 0; },
                     .setCustomBrushFromImage = [](cRGBABlock* image) { brush = image; }});
    FlipCurrentImageHorizontal();
    FlipCurrentImageVertical();
    EXPECT_EQ(calls, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(SwapSpareImage(), 0);

    // The grab hook hands the brush a copy of the grabbed pixels.
    cRGBABlock image(3, 2);
    // Marks the last pixel of the 3 by 2 image, so the check below covers the copied contents as
    // well as the size.
    image.At(2, 1).r = 0x7f;
    GrabToCustomBrush(&image);
    ASSERT_NE(brush, nullptr);
    EXPECT_NE(brush, &image);
    EXPECT_EQ(brush->Width(), 3);
    EXPECT_EQ(brush->At(2, 1).r, 0x7f);
    // `GrabToCustomBrush` deletes its copy only when no brush seam is set. Here the seam received
    // it, so the test has to free it, and the static pointer is then cleared so that it does not
    // dangle.
    delete brush;
    brush = nullptr;
}

} // namespace
