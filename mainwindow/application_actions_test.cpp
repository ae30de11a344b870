// The right-click key, the diagnostics prompt and the held image, run as the user runs them: keys typed into the
// headless display, answers typed into the prompt, and the actions on a real clip.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "document/frames/hold_fetch.h"
#include "document/internal/clip_test_support.h"
#include "document/multi_project.h"
#include "gui/button.h"
#include "gui/event_routing.h"
#include "gui/input_state.h"
#include "gui/internal/key_input_test_support.h"
#include "gui/internal/screen_test_support.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "image/paint_hooks.h"
#include "image/rgba_block.h"
#include "mainwindow/action_table.h"
#include "mainwindow/diagnostics_menu.h"
#include "mainwindow/key_table.h"
#include "platform/display.h"
#include "shell/input_queue.h"

namespace {

constexpr uint32_t kKeyEnd = 0xFF57;

// Steps run from the idle callbacks while a dialog's modal loop waits for input: each gets the open dialog. A dialog
// still open long after the steps end is deleted, so a run that never ends fails the test instead of hanging it.
std::vector<std::function<void(cAIRequester*)>> gApplicationSteps;
size_t gApplicationNextStep = 0;
int32_t gApplicationIdleRuns = 0;
std::vector<std::string> gApplicationTitles;

void RunApplicationSteps(void*) {
    cAIRequester* dialog = FindModalRequester();
    if (dialog == nullptr)
        return;
    if (gApplicationNextStep < gApplicationSteps.size()) {
        gApplicationSteps[gApplicationNextStep++](dialog);
        return;
    }
    if (++gApplicationIdleRuns > 20000)
        cAIRequester::Delete(dialog);
}

// Notes the title of the open dialog.
void NoteTitle(cAIRequester* dialog) {
    const cAIButton* title = cAIRequester::FindGadget(dialog, cAIRequester::kTitleGadget);
    gApplicationTitles.push_back(title != nullptr ? std::string(cNarrowText(title->mLabel, true).View())
                                                  : "<no title>");
}

// The main window on the headless display with the action table and the default key bindings, the key table
// handling the keys that reach the main loop.
class ApplicationActions : public cRequesterScreenTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cRequesterScreenTest::SetUp());
        ResetInputQueue();
        mDisplay->UseManualClock(100000);
        RebuildActionTable();
        ApplyDefaultKeyBindings();
        cToolkitSeams seams;
        seams.handleShortcutKey = HandleShortcutKey;
        SetToolkitSeams(seams);
        ResetDiagnostics();
        gApplicationSteps.clear();
        gApplicationNextStep = 0;
        gApplicationIdleRuns = 0;
        gApplicationTitles.clear();
        AddIdleCallback(cCallbackFunctor{RunApplicationSteps, nullptr, nullptr}, true);
    }
    void TearDown() override {
        RemoveIdleCallback(cCallbackFunctor{RunApplicationSteps, nullptr, nullptr});
        ResetDiagnostics();
        FreeKeyBindings();
        FreeActionTable();
        ResetInputQueue();
        cRequesterScreenTest::TearDown();
    }

    void RouteAll() {
        while (cInputEvent* event = PumpAndPopInputEvent(1)) {
            RouteInputEvent(event);
            DeleteInputEvent(event);
        }
    }
    void Key(uint32_t keySym, const std::string& text = {}) { QueueKey(*mDisplay, keySym, text); }
    // Empties the prompt's field whatever its caret, then types the text.
    void Type(const std::string& text) { QueueFieldText(*mDisplay, text); }
    void Enter() { Key(nPlatform::kKeyReturn, "\r"); }
    void Escape() { Key(nPlatform::kKeyEscape, "\x1b"); }
    bool TimedOut() const { return gApplicationIdleRuns > 20000; }
};

// Held down, the key bound to RightClick turns one left click into a right click; released, the emulation ends. Run
// from a menu or a script (no key being handled) the action arms nothing.
TEST_F(ApplicationActions, TheRightClickKeyTurnsALeftClickIntoARightClick) {
    SetKeyBinding("r", "RightClick");
    const cInputState& state = GetInputState();

    mDisplay->PushKey('r', true, "r");
    RouteAll();
    EXPECT_FALSE(IsKeyPressPending()) << "lowered once the key is handled";
    EXPECT_EQ(state.rightClickEmulation, 1);
    mDisplay->PushButton(nPlatform::kButtonLeft, true, 5, 5);
    RouteAll();
    EXPECT_EQ(state.rightDown, 1);
    EXPECT_EQ(state.leftDown, 0);
    EXPECT_EQ(state.buttonTransition, 2);
    mDisplay->PushButton(nPlatform::kButtonLeft, false, 5, 5);
    RouteAll();
    EXPECT_EQ(state.rightDown, 0);
    EXPECT_EQ(state.buttonTransition, -2);
    mDisplay->PushKey('r', false);
    RouteAll();
    EXPECT_EQ(state.rightClickEmulation, 0);

    // After the key is released a left click is a left click again.
    mDisplay->PushButton(nPlatform::kButtonLeft, true, 5, 5);
    RouteAll();
    EXPECT_EQ(state.leftDown, 1);
    EXPECT_EQ(state.buttonTransition, 1);
    mDisplay->PushButton(nPlatform::kButtonLeft, false, 5, 5);
    RouteAll();

    // Not from a key: nothing is armed, even while some other key is held.
    RunActionList("RightClick");
    EXPECT_EQ(state.rightClickEmulation, 0);
    mDisplay->PushKey('q', true, "q");
    RouteAll();
    RunActionList("RightClick");
    EXPECT_EQ(state.rightClickEmulation, 0);
    mDisplay->PushKey('q', false);
    RouteAll();
}

// The prompt is titled "Magic Number" and starts with the text entered last; the selector "19" toggles the developer
// relief switch that the paint kernels read; Cancel and texts that select nothing change nothing.
TEST_F(ApplicationActions, TheDiagnosticsPromptRunsTheFunctionTypedIn) {
    struct cCase {
        const char* name;
        const char* typed; // null: confirm the field as it is
        bool cancel;
        bool reliefAfter;
    };
    const cCase cases[] = {
        {"selector 19 switches relief on", "19", false, true},
        {"the last text is offered again", nullptr, false, false},
        {"cancelled", "19", true, false},
        {"a trailing blank selects nothing", "19 ", false, false},
        {"nothing selected", "1234", false, false},
        {"empty", "", false, false},
        {"19 again", "19", false, true},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.typed != nullptr)
            Type(c.typed);
        if (c.cancel)
            Escape();
        else
            Enter();
        gApplicationSteps = {NoteTitle};
        gApplicationNextStep = 0;
        gApplicationTitles.clear();
        RunActionList("MagicNumber");
        ASSERT_FALSE(TimedOut());
        EXPECT_EQ(FindModalRequester(), nullptr);
        EXPECT_EQ(gApplicationTitles, std::vector<std::string>{"Magic Number"});
        EXPECT_EQ(GetDeveloperReliefSwitch(), c.reliefAfter);
        EXPECT_EQ(IsReliefSwitchOn(), c.reliefAfter);
        ResetInputQueue();
    }
}

// The default key of the prompt opens it from the main loop.
TEST_F(ApplicationActions, CtrlShiftEndOpensTheDiagnosticsPrompt) {
    mDisplay->PushKey(kKeyEnd, true, {}, nPlatform::kModifierControl | nPlatform::kModifierShift);
    mDisplay->PushKey(kKeyEnd, false, {}, nPlatform::kModifierControl | nPlatform::kModifierShift);
    Type("19");
    Enter();
    gApplicationSteps = {NoteTitle};
    RouteAll();
    ASSERT_FALSE(TimedOut());
    EXPECT_EQ(gApplicationTitles, std::vector<std::string>{"Magic Number"});
    EXPECT_TRUE(GetDeveloperReliefSwitch());
}

class HoldAndFetchActions : public cClipTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenDocument(12, 10, u"clip"));
        RebuildActionTable();
    }
    void TearDown() override {
        ReleaseHeldImage();
        FreeActionTable();
        if (mOther != nullptr)
            cMultiProject::Close(mOther);
        cClipTest::TearDown();
    }
    static uint32_t& PixelAt(cRGBABlock& image, int32_t x, int32_t y) {
        return reinterpret_cast<uint32_t*>(image.Row(y))[x];
    }

    cMultiProject* mOther = nullptr;
};

// Hold keeps the current image, painting changes it, Fetch brings it back; on a larger clip the held image lands in
// the middle.
TEST_F(HoldAndFetchActions, FetchRestoresWhatHoldKept) {
    cRGBABlock& image = *GetCurrentImage();
    const uint32_t red = 0xffff0000u;
    image.Clear();
    PixelAt(image, 0, 0) = red;
    PixelAt(image, 11, 9) = red;
    RunActionList("Fetch"); // nothing held yet
    EXPECT_EQ(PixelAt(image, 0, 0), red);

    RunActionList("Hold");
    const uint32_t blue = 0xff0000ffu;
    image.Fill(&blue);
    RunActionList("Fetch");
    EXPECT_EQ(PixelAt(image, 0, 0), red);
    EXPECT_EQ(PixelAt(image, 11, 9), red);
    EXPECT_EQ(PixelAt(image, 5, 5), 0u);

    mOther = new cMultiProject(20, 14, cWString(u"larger"), 24.0, 1.0, 0, 0, mDocument.get());
    ASSERT_NE(MakeProjectCurrent(mOther->mId), 0u);
    cRGBABlock& larger = *GetCurrentImage();
    ASSERT_EQ(larger.Width(), 20);
    larger.Fill(&blue);
    RunActionList("Fetch");
    EXPECT_EQ(PixelAt(larger, 4, 2), red);
    EXPECT_EQ(PixelAt(larger, 15, 11), red);
    EXPECT_EQ(PixelAt(larger, 3, 2), blue);
    EXPECT_EQ(PixelAt(larger, 8, 6), 0u);
}

} // namespace
