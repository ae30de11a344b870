// The main loop's steps on the headless screen with scripted input and the hand-set clock: what a poll reports, when
// the idle work and the tooltip come, the idle table's once-per-frame rule, the close request while a modal window
// is open, and closing everything at any point.
#include "app/application_run.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/shutdown.h"
#include "app/version_lines.h"
#include "config/product.h"
#include "document/frame_scope.h"
#include "document/internal/clip_test_support.h"
#include "document/internal/timing_pattern_test_support.h"
#include "document/multi_project.h"
#include "foundation/user_interaction.h"
#include "gui/button.h"
#include "gui/event_routing.h"
#include "gui/input_state.h"
#include "gui/interface_text.h"
#include "gui/internal/screen_test_support.h"
#include "gui/messages.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "image/rgba_block.h"
#include "platform/display.h"
#include "script/command_dispatcher.h"
#include "script/command_repeat.h"
#include "script/command_table.h"
#include "shell/input_queue.h"
#include "shell/main_window.h"
#include "tools/shapes/line_smoothing.h"

namespace {

namespace nUI = nBase::nUserInteraction;
using nApplicationRun::GetLoopTooltip;
using nPlatform::kButtonLeft;

const cWString& LookUp(uint32_t id) {
    static const std::map<uint32_t, cWString> texts = {{40, u"#"}, {1005, u"OK"}, {2, u"release"}};
    static const cWString empty;
    const auto found = texts.find(id);
    return found != texts.end() ? found->second : empty;
}

// Steps run by a main-loop callback when the hand-set clock passes their time (seconds after the start of the script);
// the script ends the loop after its last step.
struct cTimedStep {
    double at = 0;
    std::function<void()> action;
};

struct cLoopScript {
    double start = 0;
    std::vector<cTimedStep> steps;
    size_t next = 0;
    int32_t ticks = 0;
    bool armed = false; // only while a test runs the loop
};
cLoopScript gApplicationRunScript;

void RunScriptStep(void*) {
    if (!gApplicationRunScript.armed)
        return;
    // A loop that never gets here again fails its test instead of hanging it.
    if (++gApplicationRunScript.ticks > 100000) {
        SetQuitRequested(1);
        return;
    }
    const double now = ToolkitNow() - gApplicationRunScript.start;
    while (gApplicationRunScript.next < gApplicationRunScript.steps.size() &&
           now >= gApplicationRunScript.steps[gApplicationRunScript.next].at) {
        gApplicationRunScript.steps[gApplicationRunScript.next].action();
        ++gApplicationRunScript.next;
    }
    if (gApplicationRunScript.next == gApplicationRunScript.steps.size())
        SetQuitRequested(1);
}

// Records what the main loop asks of the subsystems that are not built.
class cRecordingSeams : public nApplicationRun::cRunSeams {
public:
    void CloseWithSaveQuestion() override { ++closeQuestions; }
    void RefreshPrintPreview() override { ++printRefreshes; }
    int32_t closeQuestions = 0;
    int32_t printRefreshes = 0;
};

class ApplicationRunTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        ResetInputQueue();
        mDisplay->UseManualClock(100000);
        nUI::SetLocalizedTextHook(LookUp);
        ASSERT_TRUE(InitTextRenderer());
        nApplicationRun::ResetRunState();
        nApplicationRun::InstallSeams(&mSeams);
        SetQuitRequested(0);
        gApplicationRunScript = cLoopScript{};
        gApplicationRunScript.start = ToolkitNow();
        // The script runs with the main-loop callbacks, just before the loop waits: what it pushes arrives at the wait.
        AddMainLoopCallback(cCallbackFunctor{RunScriptStep, nullptr, nullptr});

        // A window with one gadget that has help, at 110..159 x 110..129 on the screen.
        mOwner = Window(100, 100, 200, 100, 0xff808080, 3);
        mGadget = new cAIButton(mOwner, 5);
        mGadget->mX1 = 10;
        mGadget->mY1 = 10;
        mGadget->mX2 = 59;
        mGadget->mY2 = 29;
        mGadget->mHelp = u"Gadget help";
        mOwner->mGadgets.Append(mGadget);
    }
    void TearDown() override {
        // Wheel turns the windows did not take went the way of keys: a release leaves no key down for later tests.
        if (cInputEvent* release = NewInputEvent(kInputKey)) {
            release->code = kKeyReleased;
            RouteKeyEvent(release);
            DeleteInputEvent(release);
        }
        RemoveMainLoopCallback(cCallbackFunctor{RunScriptStep, nullptr, nullptr});
        nApplicationRun::ResetRunState();
        nApplicationRun::InstallSeams(nullptr);
        SetQuitRequested(0);
        nUI::SetLocalizedTextHook(nullptr);
        cRequesterScreenTest::TearDown();
    }

    // Moves the pointer there and lets the input state see it.
    void PointerTo(int32_t x, int32_t y) {
        mDisplay->PushMotion(x, y);
        nApplicationRun::PollInputEvents(1);
    }

    void Step(double at, std::function<void()> action) {
        gApplicationRunScript.steps.push_back({at, std::move(action)});
    }

    // Runs the main loop until the script's last step, from the clock's time now.
    static void RunScript() {
        gApplicationRunScript.start = ToolkitNow();
        gApplicationRunScript.armed = true;
        nApplicationRun::RunMainLoop();
        gApplicationRunScript.armed = false;
    }

    double Now() const { return ToolkitNow() - gApplicationRunScript.start; }

    cRecordingSeams mSeams;
    cAIRequester* mOwner = nullptr;
    cAIButton* mGadget = nullptr;
};

TEST_F(ApplicationRunTest, PollReportsMovesOtherInputAndNothing) {
    struct cCase {
        const char* name;
        std::function<void(nPlatform::cHeadlessDisplay*)> input;
        int32_t result;
        size_t leftQueued; // display events not taken by the poll
    };
    const cCase cases[] = {
        {"nothing", [](nPlatform::cHeadlessDisplay*) {}, 0, 0},
        {"a move to another pixel", [](nPlatform::cHeadlessDisplay* d) { d->PushMotion(40, 41); }, -1, 0},
        {"a move within the same pixel", [](nPlatform::cHeadlessDisplay* d) { d->PushMotion(20, 20); }, 0, 0},
        {"a wheel turn", [](nPlatform::cHeadlessDisplay* d) { d->PushWheel(1, 20, 20); }, 2, 0},
        {"a move, then a wheel turn",
         [](nPlatform::cHeadlessDisplay* d) {
             d->PushMotion(30, 30);
             d->PushWheel(1, 30, 30);
         },
         1, 0},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        PointerTo(20, 20);
        c.input(mDisplay);
        EXPECT_EQ(nApplicationRun::PollInputEvents(1), c.result);
        EXPECT_EQ(GetInputEventCount(), 0);
    }

    // A button change ends the poll: what follows it waits for the next one.
    PointerTo(20, 20);
    mDisplay->PushButton(kButtonLeft, true, 20, 20);
    mDisplay->PushMotion(60, 60);
    EXPECT_GT(nApplicationRun::PollInputEvents(0), 0);
    EXPECT_EQ(GetInputState().leftDown, 1);
    EXPECT_EQ(nApplicationRun::PollInputEvents(0), -1);
    mDisplay->PushButton(kButtonLeft, false, 60, 60);
    EXPECT_GT(nApplicationRun::PollInputEvents(1), 0);
}

void RecordTooltipTime(void* at) {
    auto* openedAt = static_cast<double*>(at);
    if (*openedAt < 0 && GetLoopTooltip() != nullptr)
        *openedAt = ToolkitNow() - gApplicationRunScript.start;
}

TEST_F(ApplicationRunTest, TooltipOpensAfterTheDelayAndFollowsThePointer) {
    PointerTo(115, 115); // over the gadget
    double openedAt = -1;
    std::vector<std::pair<const char*, bool>> seen;
    auto watch = [&](const char* name) { return [&, name] { seen.emplace_back(name, GetLoopTooltip() != nullptr); }; };
    // The first tick that shows the tooltip records the time.
    AddIdleCallback(cCallbackFunctor{RecordTooltipTime, &openedAt, nullptr}, true);
    Step(0.30, watch("before the delay"));
    Step(0.60, watch("after the delay"));
    Step(0.61, [&] { mDisplay->PushMotion(125, 120); }); // 10 pixels right, 5 down: the same gadget
    Step(0.70, watch("a small move inside the gadget"));
    Step(0.71, [&] { mDisplay->PushMotion(137, 115); }); // 22 pixels from where it opened
    Step(0.80, watch("a move beyond 20 pixels"));
    Step(1.40, watch("shown again after resting"));
    Step(1.41, [&] { mDisplay->PushMotion(250, 180); }); // inside the window, off the gadget
    Step(1.50, watch("a move off the gadget"));
    RunScript();
    RemoveIdleCallback(cCallbackFunctor{RecordTooltipTime, &openedAt, nullptr});

    const std::vector<std::pair<const char*, bool>> expected = {
        {"before the delay", false},
        {"after the delay", true},
        {"a small move inside the gadget", true},
        {"a move beyond 20 pixels", false},
        {"shown again after resting", true},
        {"a move off the gadget", false},
    };
    EXPECT_EQ(seen, expected);
    EXPECT_GE(openedAt, 0.45);
    EXPECT_LT(openedAt, 0.48);
}

// The idle table's entries count their calls.
int32_t gFirstCalls = 0;
int32_t gSecondCalls = 0;
nPlatform::cHeadlessDisplay* gInputOnFirst = nullptr;

TEST_F(ApplicationRunTest, IdleTableRunsOncePerFrameChange) {
    gFirstCalls = gSecondCalls = 0;
    gInputOnFirst = nullptr;
    nApplicationRun::SetIdleTableEntries(
        [] {
            ++gFirstCalls;
            if (gInputOnFirst != nullptr)
                gInputOnFirst->PushWheel(1, 5, 5);
        },
        [] { ++gSecondCalls; });
    struct cCase {
        const char* name;
        int32_t frame;
        bool inputDuringFirst;
        int32_t result;
        int32_t first;
        int32_t second;
    };
    const cCase cases[] = {
        {"the first frame", 3, false, 0, 1, 1},
        {"the same frame again", 3, false, 0, 1, 1},
        {"another frame", 4, false, 0, 2, 2},
        {"input during the first entry stops the table", 5, true, 2, 3, 2},
        {"the rest runs for the same frame", 5, false, 0, 3, 3},
        {"then nothing for that frame", 5, false, 0, 3, 3},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        gInputOnFirst = c.inputDuringFirst ? mDisplay : nullptr;
        EXPECT_EQ(nApplicationRun::RunIdleTable(1, c.frame), c.result);
        EXPECT_EQ(gFirstCalls, c.first);
        EXPECT_EQ(gSecondCalls, c.second);
    }
}

double gIdleTableAt = -1;

TEST_F(ApplicationRunTest, IdleTableWaitsForHalfASecondWithoutInput) {
    gIdleTableAt = -1;
    nApplicationRun::SetIdleTableEntries(
        [] {
            if (gIdleTableAt < 0)
                gIdleTableAt = ToolkitNow() - gApplicationRunScript.start;
        },
        nullptr);
    PointerTo(115, 115);
    Step(1.0, [] {});
    RunScript();
    EXPECT_GE(gIdleTableAt, 0.5);
    EXPECT_LT(gIdleTableAt, 0.53);
}

TEST_F(ApplicationRunTest, CloseRequestWaitsForAModalWindowAndRunsOnTheNextPass) {
    nApplicationRun::SetReady(true);
    cAIRequester* modal = Window(400, 300, 80, 60, 0xff00ff00, 3);
    modal->mFlags |= cAIRequester::kModal;
    cAIRequester::SendToBack(modal);
    mDisplay->ClearRecords();

    nApplicationRun::SetPendingClose(true);
    EXPECT_FALSE(nApplicationRun::IsClosePending());
    EXPECT_EQ(mDisplay->GetBeeps().size(), 1u);
    EXPECT_EQ(GetFrontRequester(), modal);

    modal->mFlags &= ~cAIRequester::kModal;
    nApplicationRun::SetPendingClose(true);
    EXPECT_TRUE(nApplicationRun::IsClosePending());
    // The next pass asks the save question once and clears the request.
    mDisplay->PushWheel(1, 5, 5);
    nApplicationRun::RunMainLoopPass();
    EXPECT_EQ(mSeams.closeQuestions, 1);
    EXPECT_FALSE(nApplicationRun::IsClosePending());

    // Before the program is ready a close request is stored whatever is open.
    nApplicationRun::SetReady(false);
    modal->mFlags |= cAIRequester::kModal;
    nApplicationRun::SetPendingClose(true);
    EXPECT_TRUE(nApplicationRun::IsClosePending());
}

TEST_F(ApplicationRunTest, ShutdownClosesEveryWindowAndCanRunAgain) {
    cRunImages& images = GetRunImages();
    images.reference = new cRGBABlock(1, 1, 1);
    Window(300, 300, 50, 50, 0xff0000ff, 0);
    ASSERT_GT(GetRequesterRegistry().Count(), 0);
    ShutdownAll();
    EXPECT_EQ(GetFrontRequester(), nullptr);
    EXPECT_EQ(GetMainDisplay(), nullptr);
    EXPECT_EQ(images.reference, nullptr);
    EXPECT_NE(IsQuitRequested(), 0);
    // Again, with nothing left (as after a failed start): it releases nothing twice.
    ShutdownAll();
    mRecord = nullptr;
    mOwner = nullptr;
}

TEST(InfoBarNotices, GoToStandardErrorAndNeverToAMessageBox) {
    // The undo commands' refusals are notices for the information bar, not messages with a button.
    static std::vector<std::string> warnings;
    warnings.clear();
    nUI::SetWarningHook(
        [](const cWString& message, const cWString&) { warnings.push_back(std::string(cNarrowText(message).View())); });
    nUI::SetLocalizedTextHook([](uint32_t id) -> const cWString& {
        static const std::map<uint32_t, cWString> texts = {{21000, u"Nothing to undo"}, {21001, u"Nothing to redo"}};
        static const cWString empty;
        const auto found = texts.find(id);
        return found != texts.end() ? found->second : empty;
    });
    nApplicationRun::InstallMainWindowHooks();
    ASSERT_EQ(GetCurrentProject(), nullptr);

    testing::internal::CaptureStderr();
    EXPECT_EQ(std::u16string(RunCommandToString(cWString(u"[cv_undo][cv_redo]")).View()), u"[0][0]");
    nUI::GetMainWindowHooks().setInfoBarText(cWString(u"Frame"), cWString(u"12"), false);
    nUI::GetMainWindowHooks().setInfoBarText(cWString(), cWString(), false); // clearing the bar says nothing
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Nothing to undo\nNothing to redo\nFrame 12\n");
    EXPECT_TRUE(warnings.empty());

    nUI::SetMainWindowHooks(nUI::cMainWindowHooks());
    nUI::SetLocalizedTextHook(nullptr);
    nUI::SetWarningHook(nullptr);
}

// The program's script-command seams over a clip whose current layer is laid out by a pattern (a letter is an image
// of its own, "-" repeats the frame before).
class ScriptCommandSeams : public cClipTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenDocument(32, 32, u"clip"));
        SetSelectionKind(kSelectionNone);
        ASSERT_NO_FATAL_FAILURE(LayPattern(mClip->mCurrentLayer, "abcde"));
        nApplicationRun::InstallScriptCommandSeams();
    }
    void TearDown() override {
        SetCommandActionSeams(cCommandActionSeams());
        SetCommandRepeatSeams(cCommandRepeatSeams());
        SetSelectionKind(kSelectionNone);
        cClipTest::TearDown();
    }
    static std::u16string Run(const char16_t* text) {
        return std::u16string(RunCommandToString(cWString(text)).View());
    }
};

TEST_F(ScriptCommandSeams, LayerInvertReversesTheSelectedImages) {
    SelectImageRange(1, 3);
    EXPECT_EQ(Run(u"[cv_layerinvert]"), u"[]"); // the action gives no answer of its own
    EXPECT_EQ(PatternOf(mClip->mCurrentLayer), "adcbe");
}

// The program's command table reaches the line smoothing settings.
TEST_F(ScriptCommandSeams, DrawSmoothingChangesTheLineSmoothingSettings) {
    GetDrawSmoothing() = cDrawSmoothingSettings{};
    EXPECT_EQ(Run(u"cv_drawsmoothing 1 0 4 0 pulledstring"), u"0 0 2.000000 0 average");
    EXPECT_EQ(GetDrawSmoothing().IsActive, 1);
    EXPECT_EQ(GetDrawSmoothing().Value, 4.0);
    EXPECT_EQ(GetDrawSmoothing().Type, kSmoothingPulledString);
    GetDrawSmoothing() = cDrawSmoothingSettings{};
}

// The program's command table reaches the pixel, palette, tool setting, shape and vectorial font commands.
TEST_F(ScriptCommandSeams, ThePixelToolSettingAndShapeRowsAreFilled) {
    const char* rows[] = {"cv_getpixel",        "cv_getpixeldisplay", "cv_getpixellayer",     "cv_piccolor",
                          "cv_setpalette",      "cv_getpalette",      "cv_currentapenbpen",   "cv_stylusonly",
                          "cv_speedfilleraser", "cv_speedfillbrush",  "cv_texttool",          "cv_texttool2",
                          "cv_brushpower",      "cv_getactivetool",   "cv_brushinfo",         "cv_preserve",
                          "cv_custommode",      "cv_getactiveshape",  "cv_connexionsettings", "cv_setactiveshape",
                          "cv_textbrush",       "cv_vfgetfont",       "cv_vfgetscript",       "cv_vfgetstyle",
                          "cv_vftext",          "cv_vfsetfont",       "cv_vfstringsize",      "cv_vfrotate",
                          "cv_vfsize",          "cv_vfspace",         "cv_vfitalic",          "cv_vftracking",
                          "cv_vfscale",         "cv_vfouline",        "cv_vfoutline",         "cv_vfborder",
                          "cv_vfbordercolor",   "cv_vfsmooth",        "cv_vfglow",            "cv_vfglowcolor"};
    for (const char* name : rows) {
        const cCommandRow* row = CommandTable;
        while (row->name != nullptr && std::string(row->name) != name) {
            ++row;
        }
        ASSERT_NE(row->name, nullptr) << name;
        EXPECT_NE(row->handler, CommandNotAvailable) << name;
    }
    GetCurrentImage()->Row(4)[3] = {0, 0, 64, 128};
    EXPECT_EQ(Run(u"[cv_getpixel 3 4][cv_getpixellayer front 3 4]"), u"[127 0 0 128][none]");
}

TEST_F(ScriptCommandSeams, AScopedCommandRunsOverTheImageSelectionAndEndsIt) {
    static std::vector<int32_t> frames;
    frames.clear();
    const tCommandHandler saved = SetCommandHandler(
        "cv_beep", [](cCommandContext&, const cWString&) { frames.push_back(GetCurrentProject()->mCurrentFrame); });
    SelectImageRange(3, 1);
    Run(u"cv_cmd selection cv_beep");
    EXPECT_EQ(frames, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(GetSelectionKind(), kSelectionNone);
    // Without a selection the run is the current frame alone.
    frames.clear();
    Run(u"cv_cmd selection cv_beep");
    EXPECT_EQ(frames, std::vector<int32_t>{mClip->mCurrentFrame});
    SetCommandHandler("cv_beep", saved);
}

TEST(VersionLines, CarryTheVersionTheWordTheDateAndThePlatform) {
    nUI::SetLocalizedTextHook(LookUp);
    const std::string text = cNarrowText(GetProgramVersionText()).Data();
    const std::string longer = cNarrowText(GetProgramVersionLong()).Data();
    const std::string platform = cNarrowText(GetProgramVersionWithPlatform()).Data();
    nUI::SetLocalizedTextHook(nullptr);
    EXPECT_EQ(text, "CRV Studio 11 (11.0.8-64 bits) release");
    EXPECT_EQ(longer, text + " " + GetBuildDate());
    EXPECT_EQ(platform, longer + " Linux");
}

} // namespace
