/*
 * Drives the main window through scripted back ends and checks what comes out: input events from
 * the pump, fields of the display record, presented areas and answers to commands. The fixtures
 * first reset the state the window code shares between tests (input queue, quit request, seams,
 * installed back end), then install a back end, make the window, and undo this in reverse. In the
 * test bodies events are pushed into the display and take effect when the pump or a wait runs, so
 * most checks follow a pump. The headless tests use a clock set by hand and need no real time
 * unless a second thread is involved. The X11 tests at the end repeat the main paths against a
 * private server, where everything is asynchronous and is polled against a deadline.
 */
#include "shell/main_window.h"

#include <gtest/gtest.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "config/product.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "platform/display_headless.h"
#include "platform/display_x11.h"
#include "platform/instance_link.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/xvfb_server.h"
#include "shell/input_queue.h"
#include "shell/internal/shell_test_support.h"
#include "shell/wintab_input.h"

// Xlib last: its macros (None, True, Status, ...) would clash with the names above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include "platform/testing/xdnd_source.h"

namespace {

using nPlatform::cDisplayRect;
using nPlatform::cHeadlessDisplay;
using nPlatform::cInstanceAnswer;
using nPlatform::cMonitorInfo;

// The seam `showSystemMessageBox` is a plain function pointer and cannot carry a capture, so the
// messages land in a list at file level. `Open` empties it, so a count of messages covers the
// current window only.
std::vector<cWString> gMessages;
void RecordMessage(const cWString& text) {
    gMessages.push_back(text);
}

// The answers a command's sender receives, in order.
struct cAnswers {
    std::vector<cInstanceAnswer> list;
    // The function returned holds a pointer to this object, not a copy of the list. The object
    // must therefore stay alive and in place until the command is answered, which may be as late
    // as the tear-down of the window.
    tDdeReplyFunction Reply() {
        return [this](const cInstanceAnswer& answer) { list.push_back(answer); };
    }
};

// A main window on a headless display with a clock set by hand. Messages go to a list instead of standard error.
class MainWindowTest : public cHeadlessWindowTest {
protected:
    void SetUp() override { Open({}); }

    // Can be called again inside a test to start over with other monitors or another depth, but
    // the open window has to be closed first: a back end is not replaced while a window is open,
    // and a second `CreateMainWindow` gives null.
    void Open(const std::vector<cMonitorInfo>& monitors, int32_t depth = 24) {
        ResetInputQueue();
        ClearRecordedCommands();
        SetQuitRequestPending(0);
        gMessages.clear();
        // The seams go in before the window is made, so that an error message from making it is
        // recorded as well. This replaces whatever seams a test had set, and members left null
        // fall back to their defaults.
        cMainWindowSeams seams;
        seams.showSystemMessageBox = RecordMessage;
        SetMainWindowSeams(seams);
        nPlatform::cHeadlessOptions options;
        // An empty list gives one monitor of 1920 x 1080, as the expected values of the tests
        // below show.
        options.monitors = monitors;
        options.depth = depth;
        InstallHeadlessDisplay(options);
        // From here on waits advance this clock instead of taking real time, so tests can compare
        // elapsed milliseconds exactly.
        mDisplay->UseManualClock(1000);
        mRecord = CreateMainWindow();
        // A failed ASSERT leaves only this function; the test body that called `Open` runs on.
        ASSERT_NE(mRecord, nullptr);
    }

    // The window is closed first, while the seams of the test and the member `mAnswers` still
    // exist: closing refuses waiting commands and takes the listener off through those seams. Only
    // then are the shared settings put back for the next test.
    void TearDown() override {
        CloseHeadlessWindow();
        SetMainWindowSeams({});
        SetQuitRequestPending(0);
        ClearRecordedCommands();
    }

    // Every event the main loop's pump makes of what the display has delivered so far.
    static std::vector<cInputEvent*> TakeAll(int32_t mode = 1) {
        // Pumps until nothing more comes. Ownership of the events passes to the caller, who frees
        // them with `DeleteInputEvents`; a command still held by an event is refused at that
        // point. Mode 0 stands for a local loop and leaves commands and drops waiting.
        std::vector<cInputEvent*> events;
        while (cInputEvent* event = PumpAndPopInputEvent(mode))
            events.push_back(event);
        return events;
    }

    // A member outlives the test body. Answers kept in a local variable would already be destroyed
    // when `TearDown` refuses the command.
    cAnswers mAnswers; // for commands answered at tear-down
};

TEST_F(MainWindowTest, OpensHiddenAndFixedAtItsSizeCentredOnThePrimaryMonitor) {
    struct cCase {
        const char* name;
        std::vector<cMonitorInfo> monitors;
        cDisplayRect client;
        int32_t virtualWidth;
        int32_t virtualHeight;
    };
    // The client area is centred on the whole monitor: (1920 - 344) / 2 = 788 and (1080 - 410) / 2
    // = 335. In the second case the primary starts at x = 1920, so left is 1920 + (2560 - 344) / 2
    // = 1920 + 1108 and top is (1440 - 410) / 2 = 515. The virtual screen spans both monitors:
    // 1920 + 2560 = 4480 wide and as high as the taller one.
    const std::vector<cCase> cases = {
        {"one monitor", {}, {788, 335, 344, 410}, 1920, 1080},
        {"primary on the right",
         {TestMonitor(0, 0, 1920, 1080, false), TestMonitor(1920, 0, 2560, 1440, true)},
         {1920 + 1108, 515, 344, 410},
         4480,
         1440},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        // `SetUp` or the previous row left a window open, and it has to go before a display with
        // other monitors can be installed.
        CloseHeadlessWindow();
        Open(c.monitors);
        EXPECT_EQ(mDisplay->GetGeometry().client, c.client);
        EXPECT_FALSE(mDisplay->IsShown());
        EXPECT_FALSE(mDisplay->IsResizable());
        EXPECT_EQ(mDisplay->GetTitle(), GetProductName());
        EXPECT_EQ(mDisplay->GetFrameBuffer().width, kMainWindowInitialWidth);
        EXPECT_EQ(mDisplay->GetFrameBuffer().height, kMainWindowInitialHeight);
        EXPECT_EQ(mRecord->width, kMainWindowInitialWidth);
        EXPECT_EQ(mRecord->height, kMainWindowInitialHeight);
        EXPECT_EQ(mRecord->virtualWidth, c.virtualWidth);
        EXPECT_EQ(mRecord->virtualHeight, c.virtualHeight);
        EXPECT_EQ(mRecord->depth, 24);
        // The record starts out active although the window is still hidden.
        EXPECT_EQ(mRecord->active, 1);
        EXPECT_EQ(GetMainWindowHandle(), mDisplay);
        EXPECT_EQ(GetMainDisplay(), mRecord);
        // Only one window at a time.
        EXPECT_EQ(CreateMainWindow(), nullptr);
    }
}

TEST_F(MainWindowTest, ScreenOutputFollowsTheDepth) {
    struct cCase {
        int32_t depth;
        int32_t dithered;
    };
    // Only 16 bits per pixel turns dithering on; 8 bits works through a palette instead, checked
    // below.
    for (const cCase& c : {cCase{24, 0}, cCase{16, 1}, cCase{8, 0}}) {
        SCOPED_TRACE(c.depth);
        CloseHeadlessWindow();
        Open({}, c.depth);
        EXPECT_EQ(mRecord->depth, c.depth);
        EXPECT_EQ(mRecord->dithered, c.dithered);
        // An 8-bit screen gets a colour cube of 6 x 7 x 5 after the first 10 reserved entries, white last.
        if (c.depth == 8) {
            // 6 x 7 x 5 makes 210 colours, stored after the 10 reserved entries at indices 10 to
            // 219, so the last one sits at 10 + 210 - 1 = 219.
            EXPECT_EQ(mDisplay->GetPalette()[10 + 210 - 1], (nPlatform::cPaletteColor{255, 255, 255}));
        }
    }
}

// What one input event should be.
struct cExpected {
    uint32_t kind;
    // For keys this is the key code combined with flags such as `kKeyReleased`. The fields with a
    // default of 0 are compared too, so a row that leaves them out demands that they are 0.
    int32_t code;
    int32_t character = 0;
    int32_t wheel = 0;
    int32_t penButtons = -1; // -1: not checked
};

TEST_F(MainWindowTest, ScriptedInputBecomesInputEvents) {
    using nPlatform::kModifierAlt;
    using nPlatform::kModifierShift;
    struct cCase {
        const char* name;
        std::function<void(cHeadlessDisplay&)> script;
        std::vector<cExpected> expected;
    };
    // Text arrives as UTF-16 units, one event each. In the input-method row the bytes C3 A9 are
    // U+00E9, one unit. F0 9F 98 80 is U+1F600, which needs two: 0x1F600 - 0x10000 = 0xF600, whose
    // upper ten bits 0x3D give 0xD83D and whose lower ten bits 0x200 give 0xDE00.
    const std::vector<cCase> cases = {
        {"letter typed",
         [](cHeadlessDisplay& d) {
             // One press with text makes two events, the key (code 'A' for the key that types 'a')
             // and then the character. The release makes one.
             d.PushKey('a', true, "a");
             d.PushKey('a', false);
         },
         {{kInputKey, 'A'}, {kInputKey, kKeyCharacter, 'a'}, {kInputKey, 'A' | kKeyReleased}}},
        {"delete types nothing", [](cHeadlessDisplay& d) { d.PushKey(0xFFFF, true, "\x7f"); }, {{kInputKey, 46}}},
        {"function key", [](cHeadlessDisplay& d) { d.PushKey(0xFFBE, true); }, {{kInputKey, 112}}},
        {"shift auto-repeat is dropped",
         [](cHeadlessDisplay& d) {
             // The last argument marks an auto-repeat. Three pushes give three events: the first
             // Shift press, then the key and the character of 'b'; the repeated Shift adds
             // nothing.
             d.PushKey(0xFFE1, true);
             d.PushKey(0xFFE1, true, "", kModifierShift, true);
             d.PushKey('b', true, "B", kModifierShift, true);
         },
         {{kInputKey, 16}, {kInputKey, 'B'}, {kInputKey, kKeyCharacter, 'B'}}},
        {"keys with Alt are system keys",
         [](cHeadlessDisplay& d) {
             // With Alt held the code is the bare flag without a key code, and the text "x" makes
             // no character event. Letting go of x reports the bare release flag in the same way.
             d.PushKey(0xFFE9, true);
             d.PushKey('x', true, "x", kModifierAlt);
             d.PushKey('x', false, "", kModifierAlt);
         },
         {{kInputKey, kKeySystemPressed}, {kInputKey, kKeySystemPressed}, {kInputKey, kKeyReleased}}},
        {"committed input-method text",
         [](cHeadlessDisplay& d) { d.PushText("\xC3\xA9\xF0\x9F\x98\x80"); },
         {{kInputKey, kKeyCharacter, 0xE9}, {kInputKey, kKeyCharacter, 0xD83D}, {kInputKey, kKeyCharacter, 0xDE00}}},
        {"wheel",
         [](cHeadlessDisplay& d) {
             d.PushWheel(1, 5, 5);
             d.PushWheel(-1, 5, 5);
         },
         {{kInputWheel, kWheelUp, 0, 1}, {kInputWheel, kWheelDown, 0, -1}}},
        {"extra buttons",
         [](cHeadlessDisplay& d) {
             // Both extra buttons produce the same pair of codes, so the code alone does not tell
             // back from forward.
             d.PushButton(nPlatform::kButtonBack, true, 5, 5);
             d.PushButton(nPlatform::kButtonBack, false, 5, 5);
             d.PushButton(nPlatform::kButtonForward, true, 5, 5);
             d.PushButton(nPlatform::kButtonForward, false, 5, 5);
         },
         {{kInputKey, kExtraButtonPressed},
          {kInputKey, kExtraButtonReleased},
          {kInputKey, kExtraButtonPressed},
          {kInputKey, kExtraButtonReleased}}},
        {"buttons",
         [](cHeadlessDisplay& d) {
             // The pen's button mask holds the state after the change: left is 1, right 2, middle
             // 4. Pressing them in turn gives 1, 3, 7 and releasing them in the same order gives
             // 6, 4, 0. Right is button 2 and middle is button 3 in the event codes.
             d.PushButton(nPlatform::kButtonLeft, true, 10, 20);
             d.PushButton(nPlatform::kButtonRight, true, 10, 20);
             d.PushButton(nPlatform::kButtonMiddle, true, 10, 20);
             d.PushButton(nPlatform::kButtonLeft, false, 10, 20);
             d.PushButton(nPlatform::kButtonRight, false, 10, 20);
             d.PushButton(nPlatform::kButtonMiddle, false, 10, 20);
         },
         {{kInputButton, kButton1Pressed, 0, 0, 1},
          {kInputButton, kButton2Pressed, 0, 0, 3},
          {kInputButton, kButton3Pressed, 0, 0, 7},
          {kInputButton, kButton1Released, 0, 0, 6},
          {kInputButton, kButton2Released, 0, 0, 4},
          {kInputButton, kButton3Released, 0, 0, 0}}},
        {"moves merge",
         [](cHeadlessDisplay& d) {
             // Moves that wait together collapse into one event, so three pushes come out as a
             // single pointer move.
             d.PushMotion(1, 1);
             d.PushMotion(2, 2);
             d.PushMotion(3, 4);
         },
         {{kInputPointerMove, 0, 0, 0, 0}}},
        {"drop", [](cHeadlessDisplay& d) { d.PushDrop({"/tmp/a b"}, 3, 3); }, {{kInputDrop, 0}}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetInputQueue();
        c.script(*mDisplay);
        std::vector<cInputEvent*> events = TakeAll();
        // The loop below indexes both lists by the same counter, so a difference in length has to
        // stop the test here.
        ASSERT_EQ(events.size(), c.expected.size());
        for (size_t i = 0; i < events.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(events[i]->kind, c.expected[i].kind);
            EXPECT_EQ(events[i]->code, c.expected[i].code);
            EXPECT_EQ(events[i]->character, c.expected[i].character);
            EXPECT_EQ(events[i]->wheel, c.expected[i].wheel);
            // The marker -1 is filtered out before the cast, which would otherwise turn it into a
            // huge mask and compare it.
            if (c.expected[i].penButtons >= 0) {
                EXPECT_EQ(events[i]->pen.buttons, uint32_t(c.expected[i].penButtons));
            }
        }
        DeleteInputEvents(events);
    }
}

TEST_F(MainWindowTest, PointerSamplesSitAtPixelCentresWithModifiers) {
    // This press makes event 0, which is why the button press is looked up at index 1 and the move
    // at index 2.
    mDisplay->PushKey(0xFFE1, true); // Shift held from here on
    mDisplay->PushButton(nPlatform::kButtonLeft, true, 10, 20, nPlatform::kModifierShift);
    mDisplay->PushMotion(30, 40, nPlatform::kModifierShift);
    std::vector<cInputEvent*> events = TakeAll();
    ASSERT_EQ(events.size(), 3u);
    const cPenEvent& press = events[1]->pen;
    // Half a pixel is added to the whole-number position of the display: 10 becomes 10.5 and 20
    // becomes 20.5.
    EXPECT_EQ(press.x, 10.5);
    EXPECT_EQ(press.y, 20.5);
    EXPECT_EQ(press.thirdX, 10.5);
    // Shift is reported twice in different forms: as `kInputShift` on the event and as bit value 1
    // on the pen sample.
    EXPECT_EQ(events[1]->modifiers, kInputShift);
    EXPECT_EQ(press.modifiers, 1u);
    EXPECT_EQ(events[2]->kind, kInputPointerMove);
    EXPECT_EQ(events[2]->pen.x, 30.5);
    // The move carries the button pressed earlier, since no release came in between.
    EXPECT_EQ(events[2]->pen.buttons, 1u);
    // A key event carries a copy of the last sample.
    mDisplay->PushKey('c', true);
    std::vector<cInputEvent*> key = TakeAll();
    ASSERT_FALSE(key.empty());
    EXPECT_EQ(key[0]->pen.x, 30.5);
    DeleteInputEvents(events);
    DeleteInputEvents(key);
}

TEST_F(MainWindowTest, DroppedNamesArriveAsAListOfNarrowTexts) {
    // Long enough that one such name fits into the block of a drop but two do not.
    const std::string longName(200000, 'n');
    // The third name is empty and must be left out: an empty name marks the end of the list, so
    // writing it would hide "/x" from a reader.
    mDisplay->PushDrop({"/tmp/a b", "/t/\xC3\xA9", "", "/x"}, 3, 3);
    mDisplay->PushDrop({"/first", longName, "/" + longName, "/lost"}, 3, 3);
    std::vector<cInputEvent*> events = TakeAll();
    ASSERT_EQ(events.size(), 2u);
    // The length is given because the text has zero bytes inside. The names with their zeros take
    // 9 + 6 + 3 = 18 bytes, the empty name ending the list is the 19th, and the 20th is the
    // literal's own zero.
    const std::string expected("/tmp/a b\0/t/\xC3\xA9\0/x\0\0", 20);
    EXPECT_EQ(std::memcmp(events[0]->payload, expected.data(), expected.size()), 0);
    // Names stop before the limit of the block; the block always ends with an empty name.
    EXPECT_STREQ(events[1]->payload, "/first");
    // "/first" takes 6 characters and a zero, so the second name starts at offset 7.
    EXPECT_EQ(std::string(events[1]->payload + 7), longName);
    // The byte after the second name's own zero is zero again, so the list ends there. Filling
    // stops at the first name that does not fit: the short "/lost" behind it is dropped too, even
    // though it would have had room.
    EXPECT_EQ(events[1]->payload[7 + longName.size() + 1], '\0');
    EXPECT_EQ(events[1]->payload[kDropListBlockSize - 1], '\0');
    DeleteInputEvents(events);
}

TEST_F(MainWindowTest, ClosingTheWindowRequestsTheQuit) {
    EXPECT_EQ(IsQuitRequestPending(), 0);
    mDisplay->PushCloseRequest();
    std::vector<cInputEvent*> events = TakeAll();
    // The close request is handled inside the pump and never shows up as an input event; only the
    // quit flag tells of it.
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(IsQuitRequestPending(), 1);
    EXPECT_NE(CanQuit(1), 0);
}

TEST_F(MainWindowTest, EndOfSessionRestoresTheWindowAndRequestsTheQuit) {
    MinimizeMainWindow(mRecord);
    // The new state reaches the program as an event of the display, so the pump has to run before
    // the window counts as minimised. The same holds for the restore further down.
    TakeAll();
    ASSERT_TRUE(IsMainWindowIconic());
    EXPECT_EQ(QueryEndSession(), 1);
    EXPECT_EQ(IsQuitRequestPending(), 1);
    TakeAll();
    EXPECT_FALSE(IsMainWindowIconic());
}

TEST_F(MainWindowTest, CanQuitAsksAboutModifiedDocumentsWhenNoQuitIsRequested) {
    cMainWindowSeams seams;
    seams.showSystemMessageBox = RecordMessage;
    // The answer depends on the flag, so the two calls below show both that `CanQuit` hands its
    // flag on and that it returns the answer it gets.
    seams.askSaveModifiedDocuments = [](int32_t flag) { return flag == 1 ? 0 : 1; };
    SetMainWindowSeams(seams);
    EXPECT_EQ(CanQuit(1), 0);
    EXPECT_EQ(CanQuit(0), 1);
    // The question would still answer 0 for flag 1. Getting 1 shows that a standing quit request
    // decides before the question does.
    SetQuitRequestPending(1);
    EXPECT_EQ(CanQuit(1), 1);
}

TEST_F(MainWindowTest, FailedSurfaceRebuildKeepsTheOldSurfaceAndWarns) {
    // Makes the rebuild of the surface fail while the window itself takes the new size. The old
    // surface and the record must then stay in agreement at 344 x 410, because drawing relies on
    // the record's size matching the framebuffer.
    mDisplay->FailFrameBufferResizes(true);
    mDisplay->SetClientRect({100, 100, 800, 600});
    std::vector<cInputEvent*> events = TakeAll();
    EXPECT_TRUE(events.empty());
    ASSERT_EQ(gMessages.size(), 1u);
    EXPECT_EQ(mDisplay->GetFrameBuffer().width, kMainWindowInitialWidth);
    EXPECT_EQ(mRecord->width, kMainWindowInitialWidth);
    EXPECT_EQ(mRecord->height, kMainWindowInitialHeight);
    // A surface that cannot be rebuilt costs a warning, not the session.
    EXPECT_EQ(IsQuitRequestPending(), 0);

    mDisplay->FailFrameBufferResizes(false);
    // One row more than the failed attempt, so the window changes size again and the rebuild is
    // tried once more. The count of messages stays at one, left over from the failure.
    mDisplay->SetClientRect({100, 100, 800, 601});
    TakeAll();
    EXPECT_EQ(gMessages.size(), 1u);
    EXPECT_EQ(mDisplay->GetFrameBuffer().width, 800);
    EXPECT_EQ(mRecord->width, 800);
    EXPECT_EQ(mRecord->height, 601);

    // The drawable area never falls below 100 x 100.
    mDisplay->SetClientRect({100, 100, 40, 30});
    TakeAll();
    // Each side is raised on its own: 40 becomes 100 and 30 becomes 100, in the surface as well as
    // in the record.
    EXPECT_EQ(mRecord->width, 100);
    EXPECT_EQ(mRecord->height, 100);
    EXPECT_EQ(mDisplay->GetFrameBuffer().height, 100);
}

// A client area larger than the desktop gets a surface of the desktop's size at most: the monitors cannot show
// more, and a window sized to 32767 x 32767 by another program would otherwise cost gigabytes.
TEST_F(MainWindowTest, SurfaceNeverExceedsTheMonitors) {
    struct cCase {
        const char* name;
        std::vector<cMonitorInfo> monitors;
        cDisplayRect client;
        int32_t width;
        int32_t height;
    };
    // Each side is cut separately to the extent of all monitors together. 5000 x 300 on a 640 x
    // 480 monitor becomes 640 x 300. Two monitors side by side allow 640 + 800 = 1440 across and
    // the taller one's 600 down.
    const std::vector<cCase> cases = {
        {"larger both ways", {TestMonitor(0, 0, 640, 480, true)}, {0, 0, 3000, 2000}, 640, 480},
        {"wider only", {TestMonitor(0, 0, 640, 480, true)}, {-50, 10, 5000, 300}, 640, 300},
        {"two monitors side by side",
         {TestMonitor(0, 0, 640, 480, true), TestMonitor(640, 0, 800, 600, false)},
         {0, 0, 32767, 32767},
         1440,
         600},
        {"within the monitor", {TestMonitor(0, 0, 640, 480, true)}, {0, 0, 600, 400}, 600, 400},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        CloseHeadlessWindow();
        Open(c.monitors);
        mDisplay->SetClientRect(c.client);
        TakeAll();
        EXPECT_EQ(mDisplay->GetFrameBuffer().width, c.width);
        EXPECT_EQ(mDisplay->GetFrameBuffer().height, c.height);
        EXPECT_EQ(mRecord->width, c.width);
        EXPECT_EQ(mRecord->height, c.height);
        // Cutting the surface down is a normal outcome and raises no warning.
        EXPECT_TRUE(gMessages.empty());
    }
}

TEST_F(MainWindowTest, ExposedAreasAreShownAgain) {
    nPlatform::cPlatformEvent expose;
    expose.kind = nPlatform::kEventExpose;
    expose.rect = {5, 6, 20, 30};
    mDisplay->PushEvent(expose);
    // Cleared after the push and before the pump, so the one area found below was presented while
    // the expose event was being handled.
    mDisplay->ClearRecords();
    TakeAll();
    ASSERT_EQ(mDisplay->GetPresentedRects().size(), 1u);
    EXPECT_EQ(mDisplay->GetPresentedRects()[0], expose.rect);
}

TEST_F(MainWindowTest, StateChangesFullScreenAndTitle) {
    // Brings the window to the state it has in normal use, visible and resizable, which
    // `LoadWindowPlacement` would otherwise do.
    mDisplay->Show();
    mDisplay->SetResizable(true);
    // Minimise and restore.
    MinimizeMainWindow(mRecord);
    TakeAll();
    EXPECT_TRUE(IsMainWindowIconic());
    EXPECT_EQ(SetMainWindowState(mRecord, 1), nullptr);
    TakeAll();
    EXPECT_FALSE(IsMainWindowIconic());

    // Maximised, full screen, back: maximised again.
    mDisplay->SetWindowState(nPlatform::kWindowMaximised);
    TakeAll();
    EnterFullScreen(mRecord);
    TakeAll();
    // 2 remembers that the window was maximised, which is what lets `LeaveFullScreen` maximise it
    // again rather than return to a normal window.
    EXPECT_EQ(mRecord->fullScreenState, 2);
    EXPECT_EQ(mDisplay->GetWindowState(), nPlatform::kWindowFullScreen);
    EXPECT_EQ(mRecord->width, 1920);
    EXPECT_EQ(mRecord->height, 1080);
    LeaveFullScreen(mRecord);
    TakeAll();
    EXPECT_EQ(mRecord->fullScreenState, 0);
    EXPECT_EQ(mDisplay->GetWindowState(), nPlatform::kWindowMaximised);
    // A maximised window counts one row less.
    EXPECT_EQ(mRecord->height, 1040 - 1);

    // From a normal window full screen returns over the primary monitor.
    mDisplay->SetWindowState(nPlatform::kWindowNormal);
    TakeAll();
    EnterFullScreen(mRecord);
    // Checked without a pump in between: the call itself sets the state.
    EXPECT_EQ(mRecord->fullScreenState, 1);
    LeaveFullScreen(mRecord);
    TakeAll();
    EXPECT_EQ(mDisplay->GetWindowState(), nPlatform::kWindowNormal);
    // Coming back from state 1 the window does not take up its earlier size; its client area
    // covers the whole primary monitor.
    EXPECT_EQ(mDisplay->GetGeometry().client, (cDisplayRect{0, 0, 1920, 1080}));

    SetMainClientSize(mRecord, 640, 480);
    TakeAll();
    // Only the size changes; the corner stays at 0, 0 where the step before left it.
    EXPECT_EQ(mDisplay->GetGeometry().client, (cDisplayRect{0, 0, 640, 480}));
    EXPECT_EQ(mRecord->width, 640);

    SetMainWindowTitle(mRecord, Wide("Caf\xC3\xA9"));
    EXPECT_EQ(mDisplay->GetTitle(), "Caf\xC3\xA9");
}

TEST_F(MainWindowTest, InputMethodFollowsTheActiveTextField) {
    cMainWindowSeams seams;
    seams.showSystemMessageBox = RecordMessage;
    seams.getTextFieldPlacement = [](cAIRequester*, cAIButton*, cDisplayRect& field, int32_t& x, int32_t& y) {
        field = {10, 10, 100, 20};
        x = 30;
        y = 12;
        return true;
    };
    SetMainWindowSeams(seams);
    int requester = 0;
    int gadget = 0;
    ImeTextFieldChanged(reinterpret_cast<cAIRequester*>(&requester), reinterpret_cast<cAIButton*>(&gadget));
    EXPECT_TRUE(mDisplay->GetTextInput().active);
    EXPECT_EQ(mDisplay->GetTextInput().field, (cDisplayRect{10, 10, 100, 20}));
    EXPECT_EQ(mDisplay->GetTextInput().caretX, 30);

    // A click completes the open composition; its text is typed.
    mDisplay->SetComposition("\xC3\xBC");
    mDisplay->PushButton(nPlatform::kButtonLeft, true, 50, 50);
    std::vector<cInputEvent*> events = TakeAll();
    // The press comes first and the finished text second. No release was pushed, so there is no
    // third event.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]->kind, kInputButton);
    EXPECT_EQ(events[1]->code, kKeyCharacter);
    EXPECT_EQ(events[1]->character, 0xFC);
    DeleteInputEvents(events);

    ImeTextFieldChanged(nullptr, nullptr);
    EXPECT_FALSE(mDisplay->GetTextInput().active);
}

// The window joins the toolkit's active-input listeners while it exists.
TEST_F(MainWindowTest, InputMethodListenerIsAddedWithTheWindowAndRemovedWithIt) {
    typedef void (*tListener)(cAIRequester*, cAIButton*);
    // Static, because the recording functions become plain function pointers and cannot capture a
    // local. It also keeps its contents between repeated runs of the test, hence the clearing.
    static std::vector<std::pair<char, tListener>> calls;
    calls.clear();
    CloseHeadlessWindow();
    cMainWindowSeams seams;
    seams.showSystemMessageBox = RecordMessage;
    seams.addActiveInputListener = [](tListener listener) { calls.push_back({'+', listener}); };
    seams.removeActiveInputListener = [](tListener listener) { calls.push_back({'-', listener}); };
    SetMainWindowSeams(seams);
    // `Open` would not do here, since it installs seams of its own and would drop the two
    // recording functions.
    ASSERT_TRUE(OpenHeadlessWindow());
    EXPECT_EQ(calls, (std::vector<std::pair<char, tListener>>{{'+', ImeTextFieldChanged}}));
    CloseHeadlessWindow();
    // The same function must be handed over both times, or the toolkit's list would keep calling
    // into a window that is gone.
    EXPECT_EQ(calls, (std::vector<std::pair<char, tListener>>{{'+', ImeTextFieldChanged}, {'-', ImeTextFieldChanged}}));
    // Leaves the fixture with an open window, as `SetUp` does, and with seams that no longer
    // record.
    Open({});
}

// --- commands ---

TEST_F(MainWindowTest, CommandsAreAnsweredByTheirMode) {
    struct cCase {
        const char* name;
        int32_t mode;
        bool found;
        const char16_t* result;
        int32_t status;
        std::string text;
    };
    // Mode 0 is acknowledged whether or not there is a result. Mode 1 depends on the found flag:
    // set, the result goes back as data; not set, the request is refused.
    const cCase cases[] = {
        {"execute", 0, false, u"", nPlatform::kAnswerAcknowledged, ""},
        {"request with a result", 1, true, u"r\u00e9sultat", nPlatform::kAnswerData, "r\xC3\xA9sultat"},
        {"request without a result", 1, false, u"", nPlatform::kAnswerRefused, ""},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cAnswers answers;
        // With `toPendingList` false the command does not wait for the pump; the event holding it
        // comes straight back and belongs to the caller.
        cInputEvent* event = QueueDdeCommand(u"cv_test", answers.Reply(), false, c.mode);
        ASSERT_NE(event, nullptr);
        ASSERT_EQ(event->kind, kInputCommand);
        cDdeCommand* command = event->command;
        // The command is taken off the event first, because `ReplyDdeCommand` frees it and
        // deleting an event that still holds a command refuses and frees that command. Leaving the
        // pointer in place would touch freed memory.
        event->command = nullptr;
        command->found = c.found ? 1 : 0;
        command->result = c.result;
        ReplyDdeCommand(command);
        DeleteInputEvent(event);
        ASSERT_EQ(answers.list.size(), 1u);
        EXPECT_EQ(answers.list[0].status, c.status);
        // The result is UTF-16 and the answer is UTF-8, so the one unit 0x00E9 comes back as the
        // two bytes C3 A9.
        EXPECT_EQ(answers.list[0].text, c.text);
    }
    // A result of the full 8194 characters goes whole.
    cAnswers answers;
    cInputEvent* event = QueueDdeCommand(u"cv_long", answers.Reply(), false, 1);
    // All characters are plain ASCII, so the answer has as many bytes as the result has characters
    // and its size shows any cut.
    const std::u16string longResult(8194, u'x');
    event->command->result = cWString(longResult.c_str());
    event->command->found = 1;
    ReplyDdeCommand(event->command);
    // The command was freed by the reply in the line before; the event has to forget it before it
    // is deleted.
    event->command = nullptr;
    DeleteInputEvent(event);
    ASSERT_EQ(answers.list.size(), 1u);
    EXPECT_EQ(answers.list[0].text.size(), 8194u);
}

TEST_F(MainWindowTest, UntilTheDispatcherExistsCommandsAreRecordedAndAnswered) {
    cAnswers answers;
    EXPECT_EQ(QueueDdeCommand(u"cv_corvana2front", answers.Reply(), true, 1), nullptr);
    EXPECT_EQ(QueueDdeCommand(u"cv_loadproject \"/a b\"", answers.Reply(), true, 1), nullptr);
    std::vector<cInputEvent*> events = TakeAll();
    ASSERT_EQ(events.size(), 2u);
    for (cInputEvent* event : events) {
        ASSERT_EQ(event->kind, kInputCommand);
        // No dispatcher is installed by the fixture, so the default seam records the text and
        // answers at once.
        RunQueuedCommand(event);
        EXPECT_EQ(event->command, nullptr);
    }
    DeleteInputEvents(events);
    const std::vector<cWString> recorded = GetRecordedCommands();
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_EQ(Narrow(recorded[0]), "cv_corvana2front"); // oldest first
    EXPECT_EQ(Narrow(recorded[1]), "cv_loadproject \"/a b\"");
    ASSERT_EQ(answers.list.size(), 2u);
    // The recorded command counts as run, so a request gets data with an empty text instead of a
    // refusal.
    EXPECT_EQ(answers.list[0].status, nPlatform::kAnswerData);
}

TEST_F(MainWindowTest, CommandsAndDropsSurviveNestedLocalLoops) {
    cAnswers answers;
    // The order of arrival matters for the end of the test: the command first, then the drop, with
    // a key behind them that a local loop may take ahead of both.
    QueueDdeCommand(u"cv_first", answers.Reply(), true, 1);
    mDisplay->PushDrop({"/dropped"}, 1, 1);
    mDisplay->PushKey('k', true);

    // A local loop (mode 0) sees only the key; the command and the drop wait.
    std::vector<cInputEvent*> local = TakeAll(0);
    ASSERT_EQ(local.size(), 1u);
    EXPECT_EQ(local[0]->code, 'K');
    DeleteInputEvents(local);
    EXPECT_TRUE(HasPendingCommand());

    // The main loop's pump makes the command event, then a nested loop runs before it is taken: it stays queued.
    cInputEvent* command = PumpMessages(1);
    ASSERT_NE(command, nullptr);
    ASSERT_EQ(command->kind, kInputCommand);
    // Puts back what a main loop would hold if a nested loop started before it took the event.
    // From now on the command sits in the input queue, no longer among the pending ones.
    PushInputEvent(command, false);
    mDisplay->PushKey('j', true);
    local = TakeAll(0);
    ASSERT_EQ(local.size(), 1u);
    EXPECT_EQ(local[0]->code, 'J');
    DeleteInputEvents(local);
    // The one event counted is the command; the drop has not been turned into a queued event yet.
    EXPECT_EQ(GetInputEventCount(), 1);
    // A local loop does not wake for them either, but returns on its tick when other input is queued.
    EXPECT_TRUE(answers.list.empty());

    // Back in the main loop: the command, then the drop.
    std::vector<cInputEvent*> main = TakeAll(1);
    ASSERT_EQ(main.size(), 2u);
    EXPECT_EQ(main[0]->kind, kInputCommand);
    EXPECT_EQ(Narrow(main[0]->command->text), "cv_first");
    EXPECT_EQ(main[1]->kind, kInputDrop);
    EXPECT_STREQ(main[1]->payload, "/dropped");
    RunQueuedCommand(main[0]);
    DeleteInputEvents(main);
    ASSERT_EQ(answers.list.size(), 1u);
    EXPECT_EQ(answers.list[0].status, nPlatform::kAnswerData);
}

TEST_F(MainWindowTest, DiscardedCommandsAreRefused) {
    struct cCase {
        const char* name;
        std::function<void(cAnswers&)> discard;
    };
    // The first two rows have answered before the window is closed, the last two are answered by
    // the closing. The last one uses mode 0, showing that a command meant to be acknowledged is
    // still refused when it never ran.
    const std::vector<cCase> cases = {
        {"event freed unrun", [](cAnswers& a) { DeleteInputEvent(QueueDdeCommand(u"cv_x", a.Reply(), false, 1)); }},
        {"queue emptied",
         [](cAnswers& a) {
             PushInputEvent(QueueDdeCommand(u"cv_x", a.Reply(), false, 1), false);
             ResetInputQueue();
         }},
        {"pending at tear-down", [](cAnswers& a) { QueueDdeCommand(u"cv_x", a.Reply(), true, 1); }},
        {"queued at tear-down",
         [](cAnswers& a) { PushInputEvent(QueueDdeCommand(u"cv_x", a.Reply(), false, 0), false); }},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cAnswers answers;
        c.discard(answers);
        // `answers` is declared before this and lives to the end of the row, so the reply made
        // during the tear-down finds it.
        CloseHeadlessWindow();
        Open({});
        // Exactly one answer also means that a command refused earlier is not answered a second
        // time by the tear-down.
        ASSERT_EQ(answers.list.size(), 1u);
        EXPECT_EQ(answers.list[0].status, nPlatform::kAnswerRefused);
    }
}

// --- waiting ---

TEST_F(MainWindowTest, WaitTicksEveryTenMillisecondsOutsideLocalLoops) {
    // The clock is set by hand, so the 10 milliseconds measured below are added by the wait itself
    // and do not vary with the load of the machine.
    const int64_t start = mDisplay->NowMilliseconds();
    EXPECT_EQ(WaitForInput(1), 0);
    EXPECT_EQ(mDisplay->NowMilliseconds() - start, 10);
    EXPECT_EQ(WaitForInput(1), 0);
    EXPECT_EQ(mDisplay->NowMilliseconds() - start, 20);

    // A pending command ends the wait at once from mode 2 on.
    cAnswers answers;
    // Mode 2 takes commands too, so the wait need not tick first; the main loop's mode 1 is
    // covered by the event queued in the next test.
    QueueDdeCommand(u"cv_x", answers.Reply(), true, 1);
    EXPECT_EQ(WaitForInput(2), 1);
    // Input for the pump ends any wait.
    mDisplay->PushKey('a', true);
    EXPECT_GE(WaitForInput(0), 1);
    std::vector<cInputEvent*> events = TakeAll(2);
    // The pending command and the key. The key was pushed without text, so it makes no character
    // event.
    EXPECT_EQ(events.size(), 2u);
    // Frees the command unrun, which refuses it into `answers` while that variable still exists.
    DeleteInputEvents(events);
}

TEST_F(MainWindowTest, LocalTickWaitsWhileOnlyTheMainLoopsInputIsQueued) {
    // A command queued for the main loop ends a main-loop wait at once but not a local loop's tick: a local loop
    // polling tick by tick would otherwise spin until the main loop runs again.
    PushInputEvent(QueueDdeCommand(u"cv_x", mAnswers.Reply(), false, 1), false);
    const int64_t start = mDisplay->NowMilliseconds();
    EXPECT_GE(WaitForInput(1), 1);
    EXPECT_EQ(mDisplay->NowMilliseconds(), start) << "the main loop's tick returns at once";
    // The argument -1 is a local loop's wait of one tick. It returns 0 after 10 milliseconds
    // because the queued command is not something such a loop can take.
    EXPECT_EQ(WaitForInput(-1), 0);
    EXPECT_EQ(mDisplay->NowMilliseconds() - start, 10) << "the local tick waited for the timer";
    // Input a local loop takes ends its tick at once.
    mDisplay->PushKey('a', true);
    EXPECT_GE(WaitForInput(-1), 1);
    EXPECT_EQ(mDisplay->NowMilliseconds() - start, 10);
    // Mode 2 drains everything, the key as well as the command, so the command is refused here and
    // not at the tear-down.
    std::vector<cInputEvent*> events = TakeAll(2);
    DeleteInputEvents(events);
}

TEST_F(MainWindowTest, WakeEndsALocalLoopsWaitWithoutFakeInput) {
    // Only a deferred command is queued: a local loop keeps waiting past its tick until woken.
    PushInputEvent(QueueDdeCommand(u"cv_x", mAnswers.Reply(), false, 1), false);
    // The pause is real time and gives the main thread the chance to enter its wait first. Nothing
    // else would end that wait, since mode 0 has no tick.
    std::thread waker([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        WakeMainLoop();
    });
    // The wait reports at least 1 although there is nothing for a local loop to take, so its
    // caller has to cope with an empty pump afterwards.
    EXPECT_GE(WaitForInput(0), 1);
    waker.join();
    EXPECT_EQ(PumpAndPopInputEvent(0), nullptr) << "no pointer move was made up";
    // The command is still there and is answered at the tear-down, which is why its reply goes to
    // the member `mAnswers`.
    EXPECT_EQ(GetInputEventCount(), 1);
}

// A hand-over listener stand-in: an eventfd that another thread makes readable; serving it queues a command.
class cTestSource : public cInputSource {
public:
    // Non-blocking matters: `Serve` is also called when nothing has arrived, and a blocking read
    // on an empty eventfd would hang the wait.
    cTestSource() : mDescriptor(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~cTestSource() override { close(mDescriptor); }
    void GetDescriptors(std::vector<int>& descriptors) override { descriptors.push_back(mDescriptor); }
    void Serve() override {
        // Counts idle calls as well, so the test can tell the call at the start of a wait from the
        // one caused by the signal.
        ++mServed;
        uint64_t value = 0;
        // A successful read sets the eventfd's counter back to zero, so the descriptor stops being
        // readable and a single signal queues a single command. With nothing to read the call
        // fails and no command is made.
        if (read(mDescriptor, &value, sizeof value) == sizeof value)
            QueueDdeCommand(u"cv_from_peer", mAnswers.Reply(), true, 1);
    }
    // Called from another thread. The write is all that crosses over; the command itself is queued
    // by the waiting thread inside `Serve`.
    void Signal() {
        const uint64_t one = 1;
        EXPECT_EQ(write(mDescriptor, &one, sizeof one), ssize_t(sizeof one));
    }
    int mDescriptor;
    int mServed = 0;
    cAnswers mAnswers;
};

TEST_F(MainWindowTest, WatchedSourcesAreServedWhileWaiting) {
    cTestSource source;
    // The source is registered by its address and lives on this function's stack, so it is taken
    // off the list again before it goes out of scope.
    AddInputSource(&source);
    std::thread peer([&source] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        source.Signal();
    });
    // Mode 0 has no tick: the command queued by `Serve` is what ends the wait.
    EXPECT_GE(WaitForInput(0), 1);
    peer.join();
    RemoveInputSource(&source);
    EXPECT_GE(source.mServed, 2); // once at the start of the wait, once when readable
    EXPECT_TRUE(HasPendingCommand());
    std::vector<cInputEvent*> events = TakeAll(1);
    ASSERT_EQ(events.size(), 1u);
    // The answer goes to the source's own list, as it would to a peer that handed the command
    // over.
    RunQueuedCommand(events[0]);
    DeleteInputEvents(events);
    ASSERT_EQ(source.mAnswers.list.size(), 1u);
}

// Points at a display owned by the installed back end, and is usable until that back end is
// replaced.
cHeadlessDisplay* gLoopDisplay = nullptr;

// Counted at file level because the seam is a function pointer without captures.
int32_t gCloseRequests = 0;

// A close request of the window goes to the application core when it takes it, else it requests the quit.
TEST(MainWindowLoopTest, ACloseRequestGoesToTheApplicationCoreOrQuits) {
    for (const bool taken : {false, true}) {
        SCOPED_TRACE(taken);
        ResetInputQueue();
        SetQuitRequestPending(0);
        gCloseRequests = 0;
        auto owned = std::make_unique<cHeadlessDisplay>();
        // Taken before the ownership moves away, since the local pointer is empty after the next
        // line.
        gLoopDisplay = owned.get();
        SetDisplayBackend(std::move(owned));
        cMainWindowSeams seams;
        if (taken)
            seams.closeRequested = [] { ++gCloseRequests; };
        SetMainWindowSeams(seams);
        cDisplayRecord* display = CreateMainWindow();
        ASSERT_NE(display, nullptr);
        gLoopDisplay->PushCloseRequest();
        while (cInputEvent* event = PumpAndPopInputEvent(2))
            DeleteInputEvent(event);
        EXPECT_EQ(gCloseRequests, taken ? 1 : 0);
        // When the application core takes the close request, the window leaves the decision to it
        // and does not request the quit as well.
        EXPECT_EQ(IsQuitRequestPending(), taken ? 0 : 1);
        // The window goes before the back end: `SetDisplayBackend` is ignored while a window is
        // open, and the next round needs a fresh display.
        DestroyMainWindow(display);
        SetDisplayBackend(nullptr);
        SetMainWindowSeams({});
        SetQuitRequestPending(0);
    }
}

// Without a display asked for the window opens on the headless screen, which says how the program is ended; a
// display that is asked for and does not open ends the start with a message instead of an invisible window.
TEST(MainWindowBackEndTest, HeadlessOnlyWithoutADisplayAndAnUnusableDisplayIsAnError) {
    struct cCase {
        const char* display;  // DISPLAY, null: unset
        const char* headless; // CORVANA_HEADLESS, null: unset
        bool opens;
    };
    // An empty DISPLAY counts as none asked for. The headless variable wins over a DISPLAY that
    // would fail, as the third row shows; the same value without it is an error.
    const cCase cases[] = {
        {nullptr, nullptr, true},    {"", nullptr, true},         {":987654", "1", true},
        {":987654", nullptr, false}, {"garbage", nullptr, false},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.display ? c.display : "unset");
        // Both variables are set for one row only and go back to their earlier values at the end
        // of the loop body.
        cScopedEnv display("DISPLAY", c.display);
        cScopedEnv headless(nPlatform::kHeadlessEnvironmentName, c.headless);
        // With nothing installed `CreateMainWindow` has to choose a back end itself, which is what
        // this test is about.
        SetDisplayBackend(nullptr);
        gMessages.clear();
        cMainWindowSeams seams;
        seams.showSystemMessageBox = RecordMessage;
        SetMainWindowSeams(seams);
        testing::internal::CaptureStdout();
        cDisplayRecord* record = CreateMainWindow();
        // Fetched before the first check, because a failing ASSERT would otherwise leave standard
        // output captured.
        const std::string printed = testing::internal::GetCapturedStdout();
        if (c.opens) {
            ASSERT_NE(record, nullptr);
            EXPECT_STREQ(GetDisplayBackend()->GetName(), "headless");
            EXPECT_EQ(printed, std::string(kHeadlessStartLine) + "\n");
            EXPECT_TRUE(gMessages.empty());
            DestroyMainWindow(record);
        } else {
            EXPECT_EQ(record, nullptr);
            // A start that fails leaves no back end behind.
            EXPECT_EQ(GetDisplayBackend(), nullptr);
            EXPECT_EQ(printed, "");
            ASSERT_EQ(gMessages.size(), 1u);
            // The message must name the display in quotes. The rows that fail have a DISPLAY set,
            // so the pointer is not null here.
            EXPECT_NE(Narrow(gMessages[0]).find(std::string("\"") + c.display + "\""), std::string::npos);
        }
        // `DestroyMainWindow` leaves the back end installed; without this the next row would reuse
        // it instead of choosing one from the environment.
        SetDisplayBackend(nullptr);
        SetMainWindowSeams({});
    }
}

// --- saved placement ---

namespace fs = std::filesystem;

class MainWindowPlacementTest : public MainWindowTest {
protected:
    void SetUp() override {
        // Without a temporary folder the paths below would start at the root of the file system.
        ASSERT_FALSE(mBase.empty());
        WriteTestFile(mBase + "/install/Default Config/config.ini", "[Main]\n");
        fs::create_directories(mBase + "/root");
        // The settings have to be in place before the base class opens the window.
        cConfigManager::Get()->Initialise(PathOf(mBase + "/install"), Wide(mBase + "/root"));
        ASSERT_NE(cConfigManager::Get()->ConfigFile(), nullptr);
        MainWindowTest::SetUp();
    }
    // The window is closed while the settings still exist, and then the settings go. The two
    // tablet choices are shared by the whole program and are put back to their starting values for
    // later tests.
    void TearDown() override {
        MainWindowTest::TearDown();
        cConfigManager::Destroy();
        SetSubTabletMode(false);
        SetWintabPreferred(true);
    }
    // The fallback "-" tells a key that is missing from one stored empty.
    static std::string Setting(const char16_t* key) { return Narrow(GetConfigString(u"WinPrefs", key, u"-")); }

    // The order of these three members matters, since each is initialised from the one before: the
    // folder, its path, then the environment variable. XDG_CONFIG_HOME is thus set before `SetUp`
    // runs, and user settings stay out of the real home folder.
    cTempFolder mFolder;
    const std::string mBase = mFolder.Path();
    cScopedEnv mConfigHome{"XDG_CONFIG_HOME", mBase + "/xdg"};
};

TEST_F(MainWindowPlacementTest, SavedPlacementIsAppliedOnTheDesktop) {
    struct cCase {
        const char* name;
        std::vector<cMonitorInfo> monitors;
        const char16_t* showCommand; // null: not stored
        const char16_t* normal;
        int32_t state;
        cDisplayRect restored;
    };
    // The second monitor lies to the left of the primary, so the virtual screen starts at -1280,
    // which becomes the default left edge.
    const std::vector<cMonitorInfo> two = {TestMonitor(-1280, 0, 1280, 1024, false),
                                           TestMonitor(0, 0, 1920, 1080, true)};
    // The stored text is left, top, right, bottom. "-5000 100 -4000 700" is 1000 x 600; its left
    // edge moves to -20. "3000 2000 3800 2600" moves to 1900, 1060, so 20 pixels remain on a 1920
    // x 1080 screen. In "12 x 5" reading stops at the x: left is 12, the rest keeps the defaults,
    // giving a width of 1920 - 12 = 1908. In the last row 2147483647 - 2147483000 = 647 is the
    // width, while the height 9999 - 5 is cut to 1080.
    const std::vector<cCase> cases = {
        {"defaults, one monitor", {}, nullptr, nullptr, nPlatform::kWindowMaximised, {0, 0, 1920, 1080}},
        {"defaults, two monitors", two, nullptr, nullptr, nPlatform::kWindowNormal, {-1280, 0, 1920, 1080}},
        {"far left", {}, u"1", u"-5000 100 -4000 700", nPlatform::kWindowNormal, {-20, 100, 1000, 600}},
        {"beyond the right and bottom",
         {},
         u"1",
         u"3000 2000 3800 2600",
         nPlatform::kWindowNormal,
         {1900, 1060, 800, 600}},
        {"unreadable parts keep the defaults", {}, u"1", u"12 x 5", nPlatform::kWindowNormal, {12, 0, 1908, 1080}},
        {"maximised", {}, u"3", u"100 100 900 700", nPlatform::kWindowMaximised, {100, 100, 800, 600}},
        // Numbers far outside the int range are cut to it when read; no sum of them may overflow.
        {"one value far off the screen", {}, u"1", u"-9999999500", nPlatform::kWindowNormal, {-20, 0, 1920, 1080}},
        {"the int range's ends",
         {},
         u"1",
         u"-2147483648 -2147483648 2147483647 2147483647",
         nPlatform::kWindowNormal,
         {-20, -20, 1920, 1080}},
        {"larger than the desktop",
         {},
         u"1",
         u"2147483000 5 2147483647 9999",
         nPlatform::kWindowNormal,
         {1900, 5, 647, 1080}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        CloseHeadlessWindow();
        // Clears what an earlier row stored, so that a null in this row really means a missing
        // key.
        RemoveConfigSection(u"WinPrefs");
        if (c.showCommand)
            SetConfigString(u"WinPrefs", u"WinShowCmd", c.showCommand);
        if (c.normal)
            SetConfigString(u"WinPrefs", u"WinNormalPos", c.normal);
        Open(c.monitors);
        LoadWindowPlacement();
        EXPECT_TRUE(mDisplay->IsShown());
        EXPECT_TRUE(mDisplay->IsResizable());
        EXPECT_EQ(mDisplay->GetWindowState(), c.state);
        // The restored place is checked for maximised windows as well: it is where the window goes
        // when it leaves that state.
        EXPECT_EQ(mDisplay->GetRestoredRect(), c.restored);
        // The record follows the window's new size.
        const cDisplayRect client = mDisplay->GetGeometry().client;
        // No pump runs after `LoadWindowPlacement`, so the call itself must bring the record up to
        // date. The height is not compared, because a maximised window counts one row less.
        EXPECT_EQ(mRecord->width, client.width);
    }
}

TEST_F(MainWindowPlacementTest, PlacementAndTabletChoicesAreSavedAndReadBack) {
    SetConfigString(u"WinPrefs", u"WinShowCmd", u"1");
    SetConfigString(u"WinPrefs", u"WinNormalPos", u"-5000 100 -4000 700");
    SetConfigString(u"WinPrefs", u"SubTablet", u"1");
    SetConfigString(u"WinPrefs", u"Wintab", u"0");
    LoadWindowPlacement();
    EXPECT_TRUE(GetSubTabletMode());
    EXPECT_FALSE(IsWintabPreferred());
    SaveWindowPlacement();
    EXPECT_EQ(Setting(u"WinFlags"), "0");
    EXPECT_EQ(Setting(u"WinShowCmd"), "1");
    // The place saved is the corrected one, not the one read: left -20 with width 1000 gives right
    // 980, and top 100 with height 600 gives bottom 700.
    EXPECT_EQ(Setting(u"WinNormalPos"), "-20 100 980 700");
    EXPECT_EQ(Setting(u"SubTablet"), "1");
    EXPECT_EQ(Setting(u"Wintab"), "0");

    mDisplay->SetWindowState(nPlatform::kWindowMaximised);
    SaveWindowPlacement();
    EXPECT_EQ(Setting(u"WinShowCmd"), "3");
    // Saving while maximised changes the show command to 3 but still stores the place of the
    // normal window.
    EXPECT_EQ(Setting(u"WinNormalPos"), "-20 100 980 700");
}

// --- on an X server ---

// The main window on a private Xvfb, driven by XTest input from a second connection that plays the user.
class MainWindowX11Test : public ::testing::Test {
protected:
    // One server serves all tests of the class, since starting it is slow compared with a test. If
    // it does not start, the pointer stays null and each test is skipped in `SetUp`.
    static void SetUpTestSuite() {
        sServer = new cXvfbServer;
        if (!sServer->Start("1280x1024x24")) {
            delete sServer;
            sServer = nullptr;
        }
    }
    static void TearDownTestSuite() {
        delete sServer;
        sServer = nullptr;
    }

    void SetUp() override {
        if (!sServer)
            GTEST_SKIP() << "Xvfb is not available";
        ResetInputQueue();
        SetQuitRequestPending(0);
        std::unique_ptr<nPlatform::cDisplayBackend> backend =
            nPlatform::CreateDisplay(nPlatform::kDisplayX11, sServer->DisplayName().c_str());
        ASSERT_TRUE(backend);
        // The typed pointer is kept for calls such as `GetWindowId`; the ownership goes to
        // `SetDisplayBackend` below.
        mBackend = dynamic_cast<nPlatform::cX11Display*>(backend.get());
        ASSERT_NE(mBackend, nullptr);
        SetDisplayBackend(std::move(backend));
        mRecord = CreateMainWindow();
        ASSERT_NE(mRecord, nullptr);
        // A connection of its own, so that the input and requests reach the window from another
        // client, as a user's or another program's would.
        mPeer = XOpenDisplay(sServer->DisplayName().c_str());
        ASSERT_NE(mPeer, nullptr);
    }
    // Also runs when `SetUp` skipped or failed part way, which is why the peer connection may
    // still be null here.
    void TearDown() override {
        DestroyMainWindow(mRecord);
        SetDisplayBackend(nullptr);
        if (mPeer)
            XCloseDisplay(mPeer);
        SetQuitRequestPending(0);
    }

    // Runs the main loop's pump until `count` events other than pointer moves came, or five seconds passed.
    std::vector<cInputEvent*> Collect(size_t count, bool keepMoves = false) {
        // Returns fewer events than asked when the time runs out and possibly more when several
        // come in one pass, so callers check the size before they index. The caller frees the
        // events.
        std::vector<cInputEvent*> events;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (events.size() < count && std::chrono::steady_clock::now() < deadline) {
            WaitForInput(1);
            while (cInputEvent* event = PumpAndPopInputEvent(1)) {
                // How many moves arrive depends on timing, so they are dropped unless the caller
                // wants them; otherwise the sequences could not be compared one by one.
                if (event->kind == kInputPointerMove && !keepMoves)
                    DeleteInputEvent(event);
                else
                    events.push_back(event);
            }
        }
        return events;
    }
    // One pass of a main loop that lets every event go.
    static void PumpOnce() {
        WaitForInput(1);
        while (cInputEvent* event = PumpAndPopInputEvent(1))
            DeleteInputEvent(event);
    }
    // Shows the window, waits until it is on the screen, and gives it the keyboard focus and the pointer.
    void ShowWithFocus() {
        mBackend->Show();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        XWindowAttributes attributes{};
        // Mapping a window is asynchronous, so its state is read from the server until it is
        // viewable. Setting the focus on a window that is not viewable is an error in X.
        do {
            PumpOnce();
            XGetWindowAttributes(mPeer, ::Window(mBackend->GetWindowId()), &attributes);
        } while (attributes.map_state != IsViewable && std::chrono::steady_clock::now() < deadline);
        ASSERT_EQ(attributes.map_state, IsViewable);
        XSetInputFocus(mPeer, ::Window(mBackend->GetWindowId()), RevertToParent, CurrentTime);
        // Waits until the server has carried out the request, so the focus is in place before any
        // key is sent.
        XSync(mPeer, False);
        const cDisplayRect client = mBackend->GetGeometry().client;
        // XTest takes screen coordinates, hence the client area's origin is added. The event
        // carries client coordinates at the pixel's centre: 50.5 and 60.5.
        XTestFakeMotionEvent(mPeer, DefaultScreen(mPeer), client.left + 50, client.top + 60, CurrentTime);
        XSync(mPeer, False);
        std::vector<cInputEvent*> moves = Collect(1, true);
        ASSERT_EQ(moves.size(), 1u);
        EXPECT_EQ(moves[0]->pen.x, 50.5);
        EXPECT_EQ(moves[0]->pen.y, 60.5);
        for (cInputEvent* event : moves)
            DeleteInputEvent(event);
    }
    void Key(KeySym keySym, bool press) {
        // XTest wants key codes, which depend on the server's keyboard map, so the key symbol is
        // translated first.
        XTestFakeKeyEvent(mPeer, XKeysymToKeycode(mPeer, keySym), press ? True : False, CurrentTime);
    }
    void Click(unsigned int button) {
        XTestFakeButtonEvent(mPeer, button, True, CurrentTime);
        XTestFakeButtonEvent(mPeer, button, False, CurrentTime);
    }

    static cXvfbServer* sServer;
    nPlatform::cX11Display* mBackend = nullptr;
    cDisplayRecord* mRecord = nullptr;
    Display* mPeer = nullptr;
};

cXvfbServer* MainWindowX11Test::sServer = nullptr;

TEST_F(MainWindowX11Test, OpensHiddenCentredAtItsSize) {
    // Centred on the server's 1280 x 1024 screen: (1280 - 344) / 2 = 468 and (1024 - 410) / 2 =
    // 307.
    EXPECT_EQ(mBackend->GetGeometry().client, (cDisplayRect{468, 307, 344, 410}));
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(mPeer, ::Window(mBackend->GetWindowId()), &attributes));
    EXPECT_EQ(attributes.width, 344);
    EXPECT_EQ(attributes.height, 410);
    EXPECT_EQ(attributes.map_state, IsUnmapped);
    EXPECT_EQ(mRecord->width, 344);
    EXPECT_EQ(mRecord->depth, 24);
}

TEST_F(MainWindowX11Test, KeysButtonsWheelAndExtraButtonsBecomeInputEvents) {
    ShowWithFocus();
    Key('a', true);
    Key('a', false);
    // X numbers the buttons 1 left, 2 middle, 3 right, 4 and 5 for the wheel, 6 and 7 for sideways
    // scrolling, 8 and 9 for back and forward. Button 3 therefore arrives as the program's button
    // 2 with mask 2, and button 2 as its button 3 with mask 4. Buttons 6 and 7 make no event, so
    // nothing in the list below stands for them.
    for (unsigned int button : {1u, 3u, 2u, 4u, 5u, 6u, 7u, 8u, 9u})
        Click(button);
    XSync(mPeer, False);
    const std::vector<cExpected> expected = {
        {kInputKey, 'A'},
        {kInputKey, kKeyCharacter, 'a'},
        {kInputKey, 'A' | kKeyReleased},
        {kInputButton, kButton1Pressed, 0, 0, 1},
        {kInputButton, kButton1Released, 0, 0, 0},
        {kInputButton, kButton2Pressed, 0, 0, 2},
        {kInputButton, kButton2Released, 0, 0, 0},
        {kInputButton, kButton3Pressed, 0, 0, 4},
        {kInputButton, kButton3Released, 0, 0, 0},
        {kInputWheel, kWheelUp, 0, 1},
        {kInputWheel, kWheelDown, 0, -1},
        {kInputKey, kExtraButtonPressed},
        {kInputKey, kExtraButtonReleased},
        {kInputKey, kExtraButtonPressed},
        {kInputKey, kExtraButtonReleased},
    };
    std::vector<cInputEvent*> events = Collect(expected.size());
    ASSERT_EQ(events.size(), expected.size());
    for (size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i]->kind, expected[i].kind);
        EXPECT_EQ(events[i]->code, expected[i].code);
        EXPECT_EQ(events[i]->character, expected[i].character);
        EXPECT_EQ(events[i]->wheel, expected[i].wheel);
        if (expected[i].penButtons >= 0) {
            EXPECT_EQ(events[i]->pen.buttons, uint32_t(expected[i].penButtons));
        }
        // The pointer has not moved since `ShowWithFocus`, and key events too carry its last
        // position.
        EXPECT_EQ(events[i]->pen.x, 50.5);
    }
    for (cInputEvent* event : events)
        DeleteInputEvent(event);
}

TEST_F(MainWindowX11Test, ClosingTheWindowRequestsTheQuit) {
    ShowWithFocus();
    // Builds the message a window manager sends when the user closes a window that supports
    // WM_DELETE_WINDOW.
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = ::Window(mBackend->GetWindowId());
    message.xclient.message_type = XInternAtom(mPeer, "WM_PROTOCOLS", False);
    message.xclient.format = 32;
    message.xclient.data.l[0] = long(XInternAtom(mPeer, "WM_DELETE_WINDOW", False));
    message.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window, which is the back end.
    XSendEvent(mPeer, ::Window(mBackend->GetWindowId()), False, NoEventMask, &message);
    XSync(mPeer, False);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!IsQuitRequestPending() && std::chrono::steady_clock::now() < deadline)
        PumpOnce();
    EXPECT_EQ(IsQuitRequestPending(), 1);
}

// Another program sizing the window to the largest X11 size leaves the surface at the screen's size.
TEST_F(MainWindowX11Test, WindowSizedBeyondTheScreenKeepsAScreenSizedSurface) {
    ShowWithFocus();
    XResizeWindow(mPeer, ::Window(mBackend->GetWindowId()), 32767, 32767);
    XSync(mPeer, False);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Waits until the back end knows the new size; checking the surface earlier could pass merely
    // because the resize had not arrived.
    while (mBackend->GetGeometry().client.width != 32767 && std::chrono::steady_clock::now() < deadline)
        PumpOnce();
    EXPECT_EQ(mBackend->GetGeometry().client.width, 32767);
    // The window keeps the size it was given, while surface and record stop at the screen's 1280 x
    // 1024.
    EXPECT_EQ(mBackend->GetFrameBuffer().width, 1280);
    EXPECT_EQ(mBackend->GetFrameBuffer().height, 1024);
    EXPECT_EQ(mRecord->width, 1280);
    EXPECT_EQ(mRecord->height, 1024);
}

// A window destroyed by another client (xkill, or XDestroyWindow on another connection) ends the program as a close
// request does, instead of leaving an instance without a window that still holds the lock.
TEST_F(MainWindowX11Test, WindowDestroyedFromOutsideRequestsTheQuit) {
    ShowWithFocus();
    // Sent on the peer's connection, so the back end learns of it only through the server's
    // notification, during a later pump.
    XDestroyWindow(mPeer, ::Window(mBackend->GetWindowId()));
    XSync(mPeer, False);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!IsQuitRequestPending() && std::chrono::steady_clock::now() < deadline)
        PumpOnce();
    EXPECT_EQ(IsQuitRequestPending(), 1);
}

// Files dragged from another program and dropped on the window reach the main loop as one drop event holding their
// names (local files only, decoded).
TEST_F(MainWindowX11Test, DroppedFilesBecomeOneDropEventWithTheirNames) {
    ShowWithFocus();
    const cDisplayRect client = mBackend->GetGeometry().client;
    cInputEvent* drop = nullptr;
    {
        // The inner block ends the source before the payload is examined. The list mixes
        // percent-encoded local files with a web address, which must not appear among the names.
        cXdndSource source(mPeer, ::Window(mBackend->GetWindowId()),
                           "file:///tmp/a%20b.png\r\nfile:///tmp/caf%C3%A9.txt\r\nhttp://example.com/x\r\n");
        // The main loop's pump (which hands out drops) and the source's side, until `done`.
        auto run = [&](auto done) {
            // Both sides of the drag run on this one thread, so each pass gives the window's pump
            // and then the source a turn. Waiting on one side alone would never finish the
            // exchange.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!done() && std::chrono::steady_clock::now() < deadline) {
                WaitForInput(1);
                while (cInputEvent* event = PumpAndPopInputEvent(1)) {
                    // The first drop is kept for the checks and everything else is freed.
                    if (event->kind == kInputDrop && !drop)
                        drop = event;
                    else
                        DeleteInputEvent(event);
                }
                source.Serve();
            }
        };
        source.Enter();
        source.Position(client.left + 20, client.top + 30);
        // The window has to accept the position before the source may drop.
        run([&] { return source.Accepted(); });
        ASSERT_TRUE(source.Accepted());
        source.Drop();
        // Waits for both ends: the event in the main loop and the window's report to the source
        // that it is done with the data.
        run([&] { return drop && source.Finished(); });
        EXPECT_TRUE(source.Finished());
    }
    ASSERT_NE(drop, nullptr);
    // Narrow names, each ended by a NUL, the list by an empty name.
    const std::string expected("/tmp/a b.png\0/tmp/caf\xC3\xA9.txt\0\0", 29);
    // 29 bytes: 12 + 1 for the first name, 14 + 1 for the second, whose é takes two bytes, and one
    // zero for the empty name. That last zero also shows that the web address added no name.
    EXPECT_EQ(std::memcmp(drop->payload, expected.data(), expected.size()), 0);
    DeleteInputEvent(drop);
}

} // namespace
