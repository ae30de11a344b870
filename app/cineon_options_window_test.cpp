/*
 * Runs the Cineon window through its real modal loop and checks both what its gadgets show and
 * which settings remain afterwards. A test queues a step in mSteps and then opens the window; the
 * step is handed the window, works its gadgets and closes it, which lets the opening call return.
 * Gadgets are addressed by literal ids, and NumberText makes texts appear as their numbers, so no
 * localisation is needed. The settings are global, so tests set their own starting values and
 * TearDown puts the defaults back.
 */
#include "app/cineon_options_window.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/internal/modal_window_steps_test_support.h"
#include "app/saver_options_windows.h"
#include "document/internal/text_test_support.h"
#include "formats/codecs/cineon_file.h"
#include "formats/image_files.h"
#include "formats/sequence_saving.h"
#include "foundation/user_interaction.h"
#include "gui/button.h"
#include "gui/internal/screen_test_support.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "shell/input_queue.h"

namespace {

// Types the text into the field and ends its entry.
void CineonWindowEnter(cAIRequester* window, int32_t field, const char16_t* text) {
    cAIRequester::SetStringGadgetText(window, field, cWString(text));
    // Setting the text alone leaves the edited settings unchanged; the release makes the window
    // parse and limit it.
    cModalWindowSteps::Release(window, field);
}

// Reads the text on show, which is the limited value once an entry has ended.
std::string CineonWindowField(cAIRequester* window, int32_t field) {
    return NarrowChars(cAIRequester::GetGadgetText(window, field));
}

class CineonOptionsWindowTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        SetUiScale(1);
        ResetInputQueue();
        nBase::nUserInteraction::SetLocalizedTextHook(NumberText);
        mSteps = std::make_unique<cModalWindowSteps>(28);
    }
    void TearDown() override {
        mSteps.reset();
        // The settings outlive the window and the fixture, and would otherwise carry over into the
        // next test.
        SetCineonSettings(cCineonSettings());
        nBase::nUserInteraction::SetLocalizedTextHook(nullptr);
        ResetInputQueue();
        cRequesterScreenTest::TearDown();
    }
    std::unique_ptr<cModalWindowSteps> mSteps;
};

// The window's texts and fields; the gamma shown is the mode's own default, whatever was set before.
TEST_F(CineonOptionsWindowTest, ShowsTheSettingsWithTheModesGamma) {
    // A gamma of 0.5 is no mode's default, so the 1.00 expected below can only come from mode 0
    // itself.
    SetCineonSettings({0, 90, 700, 7, 0.5});
    mSteps->Add([](cAIRequester* window) {
        const cAIButton* title = cAIRequester::FindGadget(window, cAIRequester::kTitleGadget);
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(NarrowChars(title->mLabel), "30000");
        // Pairs of gadget id and text number. Gadget 28 is the mode field, which shows 30030
        // because the mode is 0.
        const std::pair<int32_t, const char*> labels[] = {{29, "30010"}, {50, "30011"}, {51, "30012"}, {53, "30013"},
                                                          {52, "30014"}, {10, "30015"}, {11, "30016"}, {28, "30030"}};
        for (const auto& [id, text] : labels) {
            ASSERT_NE(cAIRequester::FindGadget(window, id), nullptr) << id;
            EXPECT_EQ(NarrowChars(cAIRequester::FindGadget(window, id)->mLabel), text) << id;
        }
        for (const int32_t id : {21, 23, 25, 27, 31})
            EXPECT_TRUE(window->HasGadget(id)) << id;
        EXPECT_EQ(CineonWindowField(window, 20), "90");
        EXPECT_EQ(CineonWindowField(window, 22), "700");
        EXPECT_EQ(CineonWindowField(window, 24), "7");
        EXPECT_EQ(CineonWindowField(window, 26), "1.00");
        // OK without any edit, so the settings checked afterwards are those the window opened
        // with.
        cModalWindowSteps::Release(window, 10);
    });
    EXPECT_EQ(ShowCineonDialog(), 1);
    // Shows that the step really ran; without it the expectations inside the step could be skipped
    // unnoticed.
    EXPECT_EQ(mSteps->StepsRun(), 1u);
    EXPECT_DOUBLE_EQ(GetCineonSettings().gamma, 1.0);
    EXPECT_EQ(GetCineonSettings().softClip, 7);
    // No window is left registered, so the dialog has deleted its own.
    EXPECT_EQ(GetRequesterRegistry().Count(), 0);
}

// Fields are limited to their ranges and shown again; the arrows add their step (a tenth of it to the gamma). OK
// takes the values and builds the reading table from them.
TEST_F(CineonOptionsWindowTest, FieldsAndArrowsKeepTheirRangesAndOkTakesThem) {
    // Mode 1 with the other mode's gamma: the window has to open with 1.70, not 1.00.
    SetCineonSettings({1, 95, 685, 0, 1.0});
    mSteps->Add([](cAIRequester* window) {
        EXPECT_EQ(NarrowChars(cAIRequester::FindGadget(window, 28)->mLabel), "30031");
        EXPECT_EQ(CineonWindowField(window, 26), "1.70");
        CineonWindowEnter(window, 20, u"2000");
        EXPECT_EQ(CineonWindowField(window, 20), "1024");
        CineonWindowEnter(window, 24, u"75");
        EXPECT_EQ(CineonWindowField(window, 24), "50");
        // An empty text holds no number and is taken as 0, not as the previous value.
        CineonWindowEnter(window, 26, u"");
        EXPECT_EQ(CineonWindowField(window, 26), "0.00");
        CineonWindowEnter(window, 26, u"3.5");
        EXPECT_EQ(CineonWindowField(window, 26), "2.00");
        // Starts from the limited 2.00, and a tenth of -3 is -0.3, which gives 1.70.
        cModalWindowSteps::Step(window, 27, -3);
        EXPECT_EQ(CineonWindowField(window, 26), "1.70");
        // From 1024 this would reach -76, so the lower limit of 0 applies.
        cModalWindowSteps::Step(window, 21, -1100);
        EXPECT_EQ(CineonWindowField(window, 20), "0");
        // The steps work on the values left so far: black 0 + 90 = 90, white 685 + 15 = 700, soft
        // clip 50 - 45 = 5.
        cModalWindowSteps::Step(window, 21, 90);
        cModalWindowSteps::Step(window, 23, 15);
        cModalWindowSteps::Step(window, 25, -45);
        EXPECT_EQ(CineonWindowField(window, 22), "700");
        EXPECT_EQ(CineonWindowField(window, 24), "5");
        // Closes the window by key instead of by button, which must count as OK as well.
        cModalWindowSteps::Type(window, u"q", 'q');
    });
    EXPECT_EQ(ShowCineonDialog(), 1);
    const cCineonSettings& s = GetCineonSettings();
    EXPECT_EQ(s.mode, 1);
    EXPECT_EQ(s.referenceBlack, 90);
    EXPECT_EQ(s.referenceWhite, 700);
    EXPECT_EQ(s.softClip, 5);
    EXPECT_DOUBLE_EQ(s.gamma, 1.7);
    // The table of these settings: the knee at 700 - 5, the soft clip above it.
    EXPECT_EQ(CineonCodeToByte(695), 216);
    // The reference black itself maps to 0, which shows that the table was built with the new 90
    // and not only that the setting was stored.
    EXPECT_EQ(CineonCodeToByte(90), 0);
}

// Every way of cancelling puts in the settings of the range of 225, whatever they were before.
TEST_F(CineonOptionsWindowTest, CancellingLeavesTheRangeOf225) {
    // One way of closing the window; the name is added to failure messages to tell which case
    // failed.
    struct cCase {
        const char* name;
        std::function<void(cAIRequester*)> close;
    };
    const std::vector<cCase> cases = {
        {"Cancel", [](cAIRequester* w) { cModalWindowSteps::Release(w, 11); }},
        {"Escape", [](cAIRequester* w) { cModalWindowSteps::Type(w, u"\x1b", 27); }},
        {"closed", [](cAIRequester* w) { cAIRequester::Delete(w); }},
    };
    for (const cCase& c : cases) {
        // All five values differ from the expected ones, so none can pass by being left alone.
        // They are set again for each case because the case before has replaced them.
        SetCineonSettings({0, 10, 900, 30, 0.4});
        mSteps->Clear();
        mSteps->Add([&](cAIRequester* window) {
            // An edit that was already taken by the window must be dropped too: black ends as 95,
            // not 50.
            CineonWindowEnter(window, 20, u"50");
            c.close(window);
        });
        EXPECT_EQ(ShowCineonDialog(), -1) << c.name;
        const cCineonSettings& s = GetCineonSettings();
        EXPECT_EQ(s.mode, 1) << c.name;
        EXPECT_DOUBLE_EQ(s.gamma, 1.7) << c.name;
        EXPECT_EQ(s.referenceBlack, 95) << c.name;
        EXPECT_EQ(s.referenceWhite, 685) << c.name;
        EXPECT_EQ(s.softClip, 0) << c.name;
        // Checks the table as well as the settings: the reference white of 685 gives 225.
        EXPECT_EQ(CineonCodeToByte(685), 225) << c.name;
        // In the "closed" case the step has deleted the window itself, and the dialog has to
        // notice that; in the others the dialog deletes it.
        EXPECT_EQ(GetRequesterRegistry().Count(), 0) << c.name;
    }
}

// The options of the current saver open the window when Cineon is the save format, as the program installs them.
TEST_F(CineonOptionsWindowTest, TheCineonSaversOptionsOpenTheWindow) {
    // The save format is global too, so it is remembered here and put back at the end.
    const int32_t format = GetSaveFormat();
    SetSaveFormat(13);
    InstallSaverOptionsWindows();
    SetCineonSettings({0, 95, 685, 0, 1.0});
    mSteps->Add([](cAIRequester* window) {
        // 9 lies within 0 to 50 and differs from the 0 set above, so finding it afterwards shows
        // that this window's OK stored it.
        CineonWindowEnter(window, 24, u"9");
        cModalWindowSteps::Release(window, 10);
    });
    // The window is reached through the installed hook, not by calling ShowCineonDialog; the count
    // of steps run then proves that it opened.
    OpenCurrentSaverOptions();
    EXPECT_EQ(mSteps->StepsRun(), 1u);
    EXPECT_EQ(GetCineonSettings().softClip, 9);
    // Takes out the hook that InstallSaverOptionsWindows put in, so that later tests start without
    // it.
    SetSaverOptionsHook(nullptr);
    SetSaveFormat(format);
}

} // namespace
