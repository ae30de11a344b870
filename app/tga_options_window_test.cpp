#include "app/tga_options_window.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "document/internal/text_test_support.h"
#include "formats/codecs/tga_input.h"
#include "foundation/user_interaction.h"
#include "gui/button.h"
#include "gui/internal/screen_test_support.h"
#include "app/internal/options_window_steps_test_support.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "shell/input_queue.h"

namespace {

using nOptionsWindowTest::OptionsWindowSteps;
using nOptionsWindowTest::RunOptionsWindowSteps;

void TgaOptionsWindowRelease(cAIRequester* window, int32_t gadget) {
    cAIPointerEvent event;
    event.gadget = gadget;
    window->SendEvent(201, &event);
}

void Type(cAIRequester* window, const char16_t* text, int32_t keyCode) {
    cAITypedText typed{cWString(text), 0, keyCode};
    window->SendEvent(230, &typed);
}

class TgaOptionsWindowTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        SetUiScale(1);
        ResetInputQueue();
        nBase::nUserInteraction::SetLocalizedTextHook(NumberText);
        OptionsWindowSteps().Reset();
        AddIdleCallback(cCallbackFunctor{RunOptionsWindowSteps, nullptr, nullptr}, true);
        InstallTgaOptionsWindow();
        SetTgaCompression(1);
    }
    void TearDown() override {
        RemoveIdleCallback(cCallbackFunctor{RunOptionsWindowSteps, nullptr, nullptr});
        SetTgaOptionsHook(nullptr);
        SetTgaCompression(1);
        nBase::nUserInteraction::SetLocalizedTextHook(nullptr);
        ResetInputQueue();
        cRequesterScreenTest::TearDown();
    }
};

TEST_F(TgaOptionsWindowTest, ShowsTheSwitchAndItsButtons) {
    OptionsWindowSteps().steps.push_back([](cAIRequester* window) {
        const cAIButton* title = cAIRequester::FindGadget(window, cAIRequester::kTitleGadget);
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(NarrowChars(title->mLabel), "30300");
        EXPECT_TRUE(window->IsGadgetSelected(10));
        for (const int32_t id : {9, 10, 13, 14, 15})
            EXPECT_TRUE(window->HasGadget(id)) << id;
        EXPECT_EQ(NarrowChars(cAIRequester::FindGadget(window, 9)->mLabel), "30311");
        EXPECT_EQ(NarrowChars(cAIRequester::FindGadget(window, 13)->mLabel), "30312");
        EXPECT_EQ(NarrowChars(cAIRequester::FindGadget(window, 14)->mLabel), "30313");
        TgaOptionsWindowRelease(window, 14);
    });
    EXPECT_EQ(ShowTgaOptions(), -1);
    EXPECT_EQ(OptionsWindowSteps().next, 1u);
    EXPECT_EQ(GetRequesterRegistry().Count(), 0);
}

// Each way of closing after toggling once: confirming keeps the toggled switch, anything else puts it back.
TEST_F(TgaOptionsWindowTest, ConfirmingKeepsTheToggleAndCancellingRestoresIt) {
    struct cCase {
        const char* name;
        std::function<void(cAIRequester*)> close;
        int32_t result;
    };
    const std::vector<cCase> cases = {
        {"OK", [](cAIRequester* w) { TgaOptionsWindowRelease(w, 13); }, 1},
        {"Enter", [](cAIRequester* w) { Type(w, u"\r", 13); }, 1},
        {"Q", [](cAIRequester* w) { Type(w, u"Q", 'Q'); }, 1},
        {"q", [](cAIRequester* w) { Type(w, u"q", 'q'); }, 1},
        {"Cancel", [](cAIRequester* w) { TgaOptionsWindowRelease(w, 14); }, -1},
        {"Escape", [](cAIRequester* w) { Type(w, u"\x1b", 27); }, -1},
        {"closed", [](cAIRequester* w) { cAIRequester::Delete(w); }, -1},
    };
    for (const cCase& c : cases) {
        SetTgaCompression(1);
        OptionsWindowSteps().steps.clear();
        OptionsWindowSteps().next = 0;
        bool shownOff = true;
        OptionsWindowSteps().steps.push_back([&](cAIRequester* window) {
            TgaOptionsWindowRelease(window, 10);
            shownOff = !window->IsGadgetSelected(10);
            EXPECT_EQ(GetTgaCompression(), 0) << c.name;
            c.close(window);
        });
        EXPECT_EQ(ShowTgaOptions(), c.result) << c.name;
        EXPECT_TRUE(shownOff) << c.name;
        EXPECT_EQ(GetTgaCompression(), c.result == 1 ? 0 : 1) << c.name;
        EXPECT_EQ(GetRequesterRegistry().Count(), 0) << c.name;
    }
}

} // namespace
