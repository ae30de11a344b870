/*
 * Types keys on the test display and checks which handlers the edit keys reach, and in which
 * order. The fixture wires RunEditKey in as the toolkit's shortcut handler, so an event passes
 * through the toolkit's routing before EditKeyOf sees it. Hooks and mode handlers append a word to
 * the fixture's mCalls through the global gCalls, and the tests compare the whole list, so an
 * extra call fails as well as a missing one.
 */
#include "gui/edit_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/event_routing.h"
#include "gui/input_modes.h"
#include "gui/internal/key_input_test_support.h"
#include "gui/internal/screen_test_support.h"
#include "gui/modal_loop.h"
#include "platform/display.h"
#include "shell/input_queue.h"

namespace {

// What the edit commands reached, in order: "copy", "delete", "all", "paste", "frame" (the current frame was
// selected for a copy without a mode).
std::vector<std::string>* gCalls = nullptr;

// The handlers are lambdas without captures and cannot see the fixture, hence the global; outside
// a test it is null and nothing is recorded.
void Record(const char* what) {
    if (gCalls != nullptr)
        gCalls->push_back(what);
}

// The toolkit with the edit keys as its shortcut handler, as the program installs them, and an input mode whose
// handlers record their calls.
class EditKeysTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        ResetInputQueue();
        SetKeyHook(nullptr);
        gCalls = &mCalls;
        cToolkitSeams seams;
        // The result of RunEditKey is dropped here; the tests judge by the recorded calls alone.
        seams.handleShortcutKey = [](int32_t code, const cWString& text, uint32_t modifiers, int32_t held) {
            RunEditKey(code, text, modifiers, held);
        };
        SetToolkitSeams(seams);
        SetEditPasteHook([] { Record("paste"); });
        // Opens a mode when the current frame gets selected, so the copy that follows has a
        // handler to reach.
        SetSelectCurrentFrameHook([] {
            Record("frame");
            BeginRecordingMode();
        });
    }
    void TearDown() override {
        // The mode and the hooks go before gCalls is cleared and before the base class tears down.
        ReleaseInputMode(sMode);
        sMode = nullptr;
        SetEditPasteHook(nullptr);
        SetSelectCurrentFrameHook(nullptr);
        ResetInputQueue();
        gCalls = nullptr;
        cRequesterScreenTest::TearDown();
    }

    static void BeginRecordingMode() {
        // Replaces the mode of an earlier call, so sMode holds one recording mode at most. The
        // member is static because the frame hook, a lambda without captures, calls this function
        // too.
        ReleaseInputMode(sMode);
        sMode = BeginInputMode(1);
        sMode->mCopyHandler = [](cInputMode*) { Record("copy"); };
        sMode->mDeleteHandler = [](cInputMode*) { Record("delete"); };
        sMode->mSelectAllHandler = [](cInputMode*) { Record("all"); };
    }

    void Type(uint32_t keySym, const std::string& text, uint32_t modifiers) {
        TypeKey(*mDisplay, keySym, text, modifiers);
    }

    std::vector<std::string> mCalls;
    static inline cInputMode* sMode = nullptr;
};

TEST_F(EditKeysTest, TheEditKeysReachTheCurrentInputMode) {
    using nPlatform::kModifierControl;
    using nPlatform::kModifierShift;
    // The text column holds what the key types: Ctrl+X gives \x18, which is 24, and 24 + 96 is
    // 120, 'x'.
    const struct {
        const char* name;
        uint32_t keySym;
        std::string text;
        uint32_t modifiers;
        std::vector<std::string> calls;
    } cases[] = {
        {"Ctrl+C", 'c', "\x03", kModifierControl, {"copy"}},
        {"Ctrl+X copies, then deletes", 'x', "\x18", kModifierControl, {"copy", "delete"}},
        {"Ctrl+V", 'v', "\x16", kModifierControl, {"paste"}},
        {"Ctrl+A", 'a', "\x01", kModifierControl, {"all"}},
        {"Delete", 0xFFFF, "\x7f", 0, {"delete"}},
        {"Ctrl+C typed as the letter", 'c', "c", kModifierControl, {"copy"}},
        {"Ctrl+Shift+C is another key", 'C', "\x03", kModifierControl | kModifierShift, {}},
        {"Shift+Delete is another key", 0xFFFF, "\x7f", kModifierShift, {}},
        {"C alone", 'c', "c", 0, {}},
        {"Ctrl+B", 'b', "\x02", kModifierControl, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BeginRecordingMode();
        mCalls.clear();
        Type(c.keySym, c.text, c.modifiers);
        EXPECT_EQ(mCalls, c.calls);
    }
}

TEST_F(EditKeysTest, WithoutAModeCopyAndCutTakeTheCurrentFrameAndTheOthersDoNothing) {
    using nPlatform::kModifierControl;
    const struct {
        const char* name;
        uint32_t keySym;
        std::string text;
        uint32_t modifiers;
        std::vector<std::string> calls;
    } cases[] = {
        {"Ctrl+C", 'c', "\x03", kModifierControl, {"frame", "copy"}},
        {"Ctrl+X", 'x', "\x18", kModifierControl, {"frame", "copy", "delete"}},
        {"Ctrl+A", 'a', "\x01", kModifierControl, {}},
        {"Delete", 0xFFFF, "\x7f", 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The frame hook may have left a mode behind in the row before; without this release the
        // next row would find it and record no "frame".
        ReleaseInputMode(sMode);
        sMode = nullptr;
        mCalls.clear();
        Type(c.keySym, c.text, c.modifiers);
        EXPECT_EQ(mCalls, c.calls);
    }
}

TEST_F(EditKeysTest, AKeyHookOrAHeldButtonKeepsTheEditKeysBack) {
    BeginRecordingMode();
    // A drag in progress: the pointer's button is held while the key comes.
    mDisplay->PushButton(nPlatform::kButtonLeft, true, 5, 5);
    // This press must leave no record; the one after the button's release gives the single "copy"
    // expected below.
    Type('c', "\x03", nPlatform::kModifierControl);
    mDisplay->PushButton(nPlatform::kButtonLeft, false, 5, 5);
    Type('c', "\x03", nPlatform::kModifierControl);
    EXPECT_EQ(mCalls, std::vector<std::string>{"copy"});

    mCalls.clear();
    SetKeyHook([](int32_t, const cWString&, uint32_t, int32_t) { Record("hook"); });
    Type(0xFFFF, "\x7f", 0);
    SetKeyHook(nullptr);
    EXPECT_EQ(mCalls, (std::vector<std::string>{"hook", "hook"})) << "the press and the release, and no delete";
}

} // namespace
