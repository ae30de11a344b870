/*
 * Runs the TGA options window through its installed hook, with scripted steps acting on the window
 * while the modal call blocks. One test checks the gadgets and their texts, the other goes through
 * the ways of closing and compares the answer with the compression switch left behind. The hooks,
 * the input queue and the switch outlive a single test, so the fixture sets them before each one
 * and resets them after.
 */
#include "app/tga_options_window.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/internal/modal_window_steps_test_support.h"
#include "document/internal/text_test_support.h"
#include "formats/codecs/tga_input.h"
#include "foundation/user_interaction.h"
#include "gui/button.h"
#include "gui/internal/screen_test_support.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "shell/input_queue.h"

namespace {

class TgaOptionsWindowTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        SetUiScale(1);
        ResetInputQueue();
        // Texts come out as their id numbers, which lets the tests compare labels with strings
        // such as "30300".
        nBase::nUserInteraction::SetLocalizedTextHook(NumberText);
        mSteps = std::make_unique<cModalWindowSteps>(10);
        InstallTgaOptionsWindow();
        SetTgaCompression(1);
    }
    void TearDown() override {
        mSteps.reset();
        SetTgaOptionsHook(nullptr);
        SetTgaCompression(1);
        nBase::nUserInteraction::SetLocalizedTextHook(nullptr);
        ResetInputQueue();
        cRequesterScreenTest::TearDown();
    }
    std::unique_ptr<cModalWindowSteps> mSteps;
};

TEST_F(TgaOptionsWindowTest, ShowsTheSwitchAndItsButtons) {
    // The step is queued first and runs inside ShowTgaOptions below; releasing Cancel at its end
    // is what lets that call return.
    mSteps->Add([](cAIRequester* window) {
        const cAIButton* title = cAIRequester::FindGadget(window, cAIRequester::kTitleGadget);
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(NarrowChars(title->mLabel), "30300");
        EXPECT_TRUE(window->IsGadgetSelected(10));
        for (const int32_t id : {9, 10, 13, 14, 15})
            EXPECT_TRUE(window->HasGadget(id)) << id;
        EXPECT_EQ(NarrowChars(cAIRequester::FindGadget(window, 9)->mLabel), "30311");
        EXPECT_EQ(NarrowChars(cAIRequester::FindGadget(window, 13)->mLabel), "30312");
        EXPECT_EQ(NarrowChars(cAIRequester::FindGadget(window, 14)->mLabel), "30313");
        cModalWindowSteps::Release(window, 14);
    });
    EXPECT_EQ(ShowTgaOptions(), -1);
    // Proves that the expectations inside the step were really reached.
    EXPECT_EQ(mSteps->StepsRun(), 1u);
    EXPECT_EQ(GetRequesterRegistry().Count(), 0);
}

// Each way of closing after toggling once: confirming keeps the toggled switch, anything else puts it back.
TEST_F(TgaOptionsWindowTest, ConfirmingKeepsTheToggleAndCancellingRestoresIt) {
    struct cCase {
        const char* name;
        std::function<void(cAIRequester*)> close;
        int32_t result;
    };
    // The last case deletes the window from within its own modal run, so no answer is ever stored
    // and the runner must cope with a window that is already gone.
    const std::vector<cCase> cases = {
        {"OK", [](cAIRequester* w) { cModalWindowSteps::Release(w, 13); }, 1},
        {"Enter", [](cAIRequester* w) { cModalWindowSteps::Type(w, u"\r", 13); }, 1},
        {"Q", [](cAIRequester* w) { cModalWindowSteps::Type(w, u"Q", 'Q'); }, 1},
        {"q", [](cAIRequester* w) { cModalWindowSteps::Type(w, u"q", 'q'); }, 1},
        {"Cancel", [](cAIRequester* w) { cModalWindowSteps::Release(w, 14); }, -1},
        {"Escape", [](cAIRequester* w) { cModalWindowSteps::Type(w, u"\x1b", 27); }, -1},
        {"closed", [](cAIRequester* w) { cAIRequester::Delete(w); }, -1},
    };
    for (const cCase& c : cases) {
        // A confirmed case leaves the switch at 0, so each case starts again from 1.
        SetTgaCompression(1);
        mSteps->Clear();
        bool shownOff = true;
        // The step holds c and shownOff by reference, so it has to run within this iteration.
        mSteps->Add([&](cAIRequester* window) {
            cModalWindowSteps::Release(window, 10);
            // Read before closing, since the window may no longer exist afterwards.
            shownOff = !window->IsGadgetSelected(10);
            // The switch changes as soon as the toggle is released, before any answer is given.
            EXPECT_EQ(GetTgaCompression(), 0) << c.name;
            c.close(window);
        });
        EXPECT_EQ(ShowTgaOptions(), c.result) << c.name;
        EXPECT_TRUE(shownOff) << c.name;
        // Starting from 1 and toggled once, the switch stays 0 after an answer of 1 and returns to
        // 1 after -1.
        EXPECT_EQ(GetTgaCompression(), c.result == 1 ? 0 : 1) << c.name;
        EXPECT_EQ(GetRequesterRegistry().Count(), 0) << c.name;
    }
}

} // namespace
