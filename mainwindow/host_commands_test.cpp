// The host window and input commands through the dispatcher: answers in plain and list mode and the program state
// they read and change (gauges, the two locks, pointer and modifiers, the beep, the quit request).
#include "mainwindow/host_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "gui/cursor_shapes.h"
#include "gui/input_state.h"
#include "gui/internal/screen_test_support.h"
#include "gui/messages.h"
#include "gui/requester.h"
#include "platform/display.h"
#include "script/command_dispatcher.h"
#include "script/command_table.h"
#include "shell/desktop_services.h"
#include "shell/input_queue.h"
#include "shell/main_window.h"
#include "shell/program_settings.h"

namespace {

// The sound seam writes here. It starts at -1, a kind that cv_beep does not play, so a beep that
// never reached the seam would show.
int gSoundKind = -1;

// Runs the commands without a main window. The gauge switch, locks, input state, quit request and
// desktop seams are process-wide, so SetUp starts from known values and TearDown puts them back
// whatever a test left behind.
class HostCommands : public testing::Test {
protected:
    void SetUp() override {
        ResetInputState();
        SetQuitRequested(0);
        // Read before any test touches the switch, because the gauge test ends with it off and
        // TearDown restores this value.
        mGauge = IsProgressWindowEnabled();
        // The rows this file fills: those that answer differently once installed.
        for (cCommandRow* row = CommandTable; row->name != nullptr; ++row) {
            // The comparison has to come before InstallHostCommands, as a row that is filled no
            // longer equals CommandNotAvailable. Rows that already had another handler are not
            // recorded, so TearDown leaves them alone.
            if (row->handler == CommandNotAvailable)
                mInstalled.push_back(Wide(row->name));
        }
        InstallHostCommands();
    }
    void TearDown() override {
        UnlockScreen();
        UnlockMouseAll();
        ResetInputState();
        SetQuitRequested(0);
        SetProgressWindowEnabled(mGauge);
        SetDesktopSeams(cDesktopSeams{});
        for (const cWString& name : mInstalled) {
            // The temporary narrow text lives until the end of the whole call, so the pointer from
            // Data() stays valid while the handler is set.
            SetCommandHandler(cNarrowText(name, true).Data(), nullptr);
        }
    }
    static std::string Run(const std::string& command) { return Narrow(RunCommandToString(Wide(command))); }

    bool mGauge = true;
    std::vector<cWString> mInstalled;
};

// Only the blank after the command's name is dropped: "cv_nop hello  world" keeps its inner double
// blank. In list mode each command's answer gets its own pair of brackets, and an empty answer
// still gives "[]".
TEST_F(HostCommands, OldCommandsAnswerTheirArgumentsUnchanged) {
    struct {
        const char* command;
        const char* answer;
    } const cases[] = {
        {"cv_nop", ""},
        {"cv_nop hello  world", "hello  world"},
        {"cv_lut 1 2 3", "1 2 3"},
        {"cv_setlutl x", "x"},
        {"cv_chromakey on", "on"},
        {"cv_mouseoff", ""},
        {"[cv_nop a b][cv_lutsplinea 4]", "[a b][4]"},
        {"[cv_nop]", "[]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run(c.command), c.answer) << c.command;
    }
}

TEST_F(HostCommands, GaugeAnswersTheOldSwitchAndSetsTheNewOne) {
    SetProgressWindowEnabled(true);
    // The steps depend on their order, since each answer is the state the step before left. "OFF"
    // shows that case does not count, and a missing argument switches the gauge on. "Offline"
    // switches it off while "of" leaves it on, so the argument is matched by its first three
    // letters.
    struct {
        const char* command;
        const char* answer;
        bool after;
    } const steps[] = {
        {"cv_gauge off", "On", false}, {"cv_gauge OFF", "Off", false}, {"cv_gauge", "Off", true},
        {"cv_gauge on", "On", true},   {"cv_gauge of", "On", true},    {"[cv_gauge Offline]", "[On]", false},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(Run(step.command), step.answer) << step.command;
        EXPECT_EQ(IsProgressWindowEnabled(), step.after) << step.command;
    }
}

// Two locks of different kinds are taken and a single cv_unlockscreen clears both, so these locks
// are not counted. The later cv_unlockdisplay finds nothing locked and must still answer empty.
TEST_F(HostCommands, OneUnlockEndsEveryScreenLock) {
    EXPECT_EQ(Run("cv_lockscreen QUIET"), "");
    // The doubled backslash hands the command a backslash and an n as two characters, not a line
    // break.
    EXPECT_EQ(Run("cv_lockdisplay Working\\non it"), "");
    EXPECT_TRUE(IsScreenLocked());
    EXPECT_EQ(Run("cv_unlockscreen"), "");
    EXPECT_FALSE(IsScreenLocked());
    EXPECT_EQ(Run("cv_unlockdisplay"), "");
    EXPECT_FALSE(IsScreenLocked());
}

// Unlike the screen locks these are counted: two locks give 2, and each unlock takes one away.
TEST_F(HostCommands, PointerShapeLocksNest) {
    EXPECT_EQ(Run("cv_lockmouse 2"), "");
    EXPECT_EQ(Run("cv_lockmouse 5"), "");
    EXPECT_EQ(GetInputState().mouseLockCount, 2);
    EXPECT_EQ(Run("cv_unlockmouse"), "");
    EXPECT_EQ(GetInputState().mouseLockCount, 1);
    EXPECT_TRUE(IsCursorLocked());
    EXPECT_EQ(Run("cv_unlockmouse"), "");
    EXPECT_EQ(GetInputState().mouseLockCount, 0);
    // One unlock too many must stay at 0. A count of -1 would swallow the next lock.
    EXPECT_EQ(Run("cv_unlockmouse"), "");
    EXPECT_EQ(GetInputState().mouseLockCount, 0);
}

TEST_F(HostCommands, PointerAndModifiersOfTheLastEvent) {
    cInputState& state = GetInputState();
    // Canvas positions are 16.16 fixed point: 3 * 65536 + 32768 is 3.5, and -65536 / 4 = -16384 is
    // -0.25. The negative value checks that the sign survives the conversion.
    state.canvasXFixed = 3 * 65536 + 32768;
    state.canvasYFixed = -65536 / 4;
    EXPECT_EQ(Run("cv_getmouse"), "3.500000 -0.250000");
    struct {
        int32_t modifiers;
        const char* answer;
    } const cases[] = {
        {0, "0 0 0"},
        {kInputShift, "1 0 0"},
        {kInputControl, "0 1 0"},
        {kInputAlt, "0 0 1"},
        {kInputShift | kInputAlt, "1 0 1"},
    };
    // The three answers stand for shift, control and alt in that order, each 1 when its bit is
    // set.
    for (const auto& c : cases) {
        state.lastModifiers = c.modifiers;
        EXPECT_EQ(Run("cv_getmodifiers"), c.answer) << c.modifiers;
    }
    // The state still holds the last case's shift and alt, hence "1 0 1" here.
    EXPECT_EQ(Run("[cv_getmodifiers][cv_getmouse]"), "[1 0 1][3.500000 -0.250000]");
}

TEST_F(HostCommands, BeepQuitAndTheWindowWithoutADisplay) {
    cDesktopSeams seams;
    seams.playSystemSound = [](int32_t kind) { gSoundKind = kind; };
    SetDesktopSeams(seams);
    gSoundKind = -1;
    EXPECT_EQ(Run("cv_beep"), "");
    EXPECT_EQ(gSoundKind, 1);
    // Without a main window the window commands do nothing and answer nothing.
    for (const char* command : {"cv_corvana2front", "cv_ulmo2back", "cv_host2front", "[cv_host2back]"}) {
        EXPECT_EQ(Run(command), command[0] == '[' ? "[]" : "") << command;
    }
    // Checked just before cv_quit, so the request seen afterwards can only come from that command.
    // It merely raises a flag, which is why the test goes on running; any value but 0 counts as a
    // request.
    EXPECT_EQ(IsQuitRequested(), 0);
    EXPECT_EQ(Run("cv_quit"), "");
    EXPECT_NE(IsQuitRequested(), 0);
}

// The last info bar call as one string, "text|right", with "|lit" added when highlighted. A single
// comparison thus covers all three arguments.
std::string gInfoText;

// The same commands with a headless main window: input to wait for, a window to minimise and an info bar.
class HostCommandsWindow : public cRequesterScreenTest {
protected:
    void SetUp() override {
        // Saved before the base fixture's SetUp and restored after its TearDown, so seams changed
        // in between do not outlive the test.
        mSavedDesktop = GetDesktopSeams();
        // A fatal failure in the base SetUp ends this one too, before mDisplay is used.
        ASSERT_NO_FATAL_FAILURE(cRequesterScreenTest::SetUp());
        mDisplay->UseManualClock(1000);
        ResetInputQueue();
        ResetInputState();
        InstallCursorShapes();
        nBase::nUserInteraction::cMainWindowHooks hooks;
        hooks.setInfoBarText = [](const cWString& text, const cWString& right, bool highlight) {
            gInfoText = Narrow(text) + "|" + Narrow(right) + (highlight ? "|lit" : "");
        };
        nBase::nUserInteraction::SetMainWindowHooks(hooks);
        InstallHostCommands();
    }
    void TearDown() override {
        // Takes out the busy test that the user lock test installs, which refers to the lock state
        // and would otherwise stay for later tests.
        SetCursorShapeSeams({});
        for (const char* name : {"cv_lockuser", "cv_unlockuser", "cv_waitbutton", "cv_infobar", "cv_host2front",
                                 "cv_host2back", "cv_resetdisplay", "cv_menuhide", "cv_menushow"}) {
            SetCommandHandler(name, nullptr);
        }
        nBase::nUserInteraction::SetMainWindowHooks({});
        ResetInputQueue();
        cRequesterScreenTest::TearDown();
        SetDesktopSeams(mSavedDesktop);
    }
    static std::string Run(const std::string& command) { return Narrow(RunCommandToString(Wide(command))); }

    cDesktopSeams mSavedDesktop;
};

// Each round queues a key press and release, a wheel turn and a motion ahead of the button event.
// The answer must come from the button, so the wait has to consume the others without returning.
TEST_F(HostCommandsWindow, WaitButtonPassesOverKeysAndTheWheel) {
    constexpr uint32_t kKeyA = 0x61;
    struct {
        int32_t button;
        bool down;
        const char* code;
    } const cases[] = {
        {nPlatform::kButtonLeft, true, "1 "},
        {nPlatform::kButtonLeft, false, "2 "},
        {nPlatform::kButtonRight, true, "3 "},
        {nPlatform::kButtonRight, false, "4 "},
    };
    SetCursorShape(7);
    for (const auto& c : cases) {
        mDisplay->PushKey(kKeyA, true, "a");
        mDisplay->PushKey(kKeyA, false);
        mDisplay->PushWheel(1, 20, 20);
        mDisplay->PushMotion(30, 30);
        mDisplay->PushButton(c.button, c.down, 40, 40);
        const std::string answer = Run("cv_waitbutton");
        // The blank is compared along with the digit, so a longer code such as "10" would not pass
        // for "1".
        EXPECT_EQ(answer.substr(0, 2), c.code) << answer;
        // The code, then the pointer's image position.
        EXPECT_EQ(std::count(answer.begin(), answer.end(), ' '), 2) << answer;
        // The shape set before the loop must be back after each wait.
        EXPECT_EQ(GetCursorShape(), 7);
    }
}

TEST_F(HostCommandsWindow, UserLockHoldsTheWaitCursorUntilUnlockOrALeftPress) {
    cCursorShapeSeams cursors;
    // With this seam SetCursorShape is refused while the user lock is on, which the attempt to set
    // shape 9 below relies on.
    cursors.isBusy = IsCursorRefused;
    SetCursorShapeSeams(cursors);
    // How the lock ends: the unlock command, or a press of the left button (a right press, a key or a left release
    // leave it on).
    struct {
        const char* name;
        int32_t button; // 0: the unlock command
        bool ends;
    } const cases[] = {
        {"unlock command", 0, true},
        {"left press", nPlatform::kButtonLeft, true},
        {"right press", nPlatform::kButtonRight, false},
    };
    for (const auto& c : cases) {
        // The shape to be restored. It can be set here because each round ends unlocked.
        SetCursorShape(7);
        EXPECT_EQ(Run("cv_lockuser"), "") << c.name;
        EXPECT_TRUE(IsUserLocked()) << c.name;
        EXPECT_EQ(GetCursorShape(), 2) << c.name;
        // Locking again does not save the wait cursor over the shape to restore; shape changes are ignored.
        EXPECT_EQ(Run("[cv_lockuser]"), "[]") << c.name;
        SetCursorShape(9);
        EXPECT_EQ(GetCursorShape(), 2) << c.name;
        if (c.button == 0) {
            EXPECT_EQ(Run("cv_unlockuser"), "") << c.name;
        } else {
            mDisplay->PushButton(c.button, true, 40, 40);
            mDisplay->PushButton(c.button, false, 40, 40);
            // Pushing only queues the events; the lock reacts as they are polled. The loop runs
            // until the queue is empty so that both press and release have been handled before the
            // checks.
            while (PollInput(0) != kPollNothing) {
            }
        }
        EXPECT_EQ(IsUserLocked(), !c.ends) << c.name;
        EXPECT_EQ(GetCursorShape(), c.ends ? 7 : 2) << c.name;
        // For the right press this is what ends the lock and brings shape 7 back. For the other
        // two cases it is an unlock without a lock, which must change nothing.
        EXPECT_EQ(Run("cv_unlockuser"), "") << c.name;
        EXPECT_FALSE(IsUserLocked()) << c.name;
        EXPECT_EQ(GetCursorShape(), 7) << c.name;
    }
}

TEST_F(HostCommandsWindow, InfoBarAndTheWindowState) {
    EXPECT_EQ(Run("cv_infobar Rendering frame 3"), "");
    // Nothing follows the bar, so the command passes an empty right-hand text and no highlight.
    EXPECT_EQ(gInfoText, "Rendering frame 3|");
    EXPECT_EQ(Run("cv_resetdisplay"), "");
    EXPECT_EQ(Run("cv_host2back"), "");
    EXPECT_EQ(mDisplay->GetWindowState(), nPlatform::kWindowMinimised);
    EXPECT_EQ(Run("cv_host2front"), "");
    EXPECT_EQ(mDisplay->GetWindowState(), nPlatform::kWindowNormal);
}

TEST_F(HostCommandsWindow, MenuHideHidesTheInterfaceAndMenuShowBringsItBack) {
    cAIRequester* panel = Window(10, 10, 50, 40, 0xff00ff00);
    cAIRequester* kept = Window(100, 10, 50, 40, 0xff0000ff);
    kept->mFlags |= cAIRequester::kKeepOnHideAll;
    // This window has no keep flag, yet stays shown; what sets it apart from the first, besides
    // place and colour, is the final argument 1.
    cAIRequester* high = Window(200, 10, 50, 40, 0xffff0000, 1);
    EXPECT_EQ(Run("cv_menuhide"), "");
    EXPECT_FALSE(panel->mShown);
    EXPECT_TRUE(kept->mShown);
    EXPECT_TRUE(high->mShown);
    // A keyword for the project windows, or a resize without a size, shows nothing again.
    EXPECT_EQ(Run("cv_menushow ResizeUI 0 0 0 10"), "");
    EXPECT_EQ(Run("cv_menushow Current Front"), "");
    EXPECT_FALSE(panel->mShown);
    // Only the bare command shows the interface again, so the panel's return is checked after both
    // forms with arguments have left it hidden.
    EXPECT_EQ(Run("[cv_menushow]"), "[]");
    EXPECT_TRUE(panel->mShown);
}

} // namespace
