/*
 * Runs the SGI and TIFF modules' options dialogs with a scripted step inside the modal loop and a
 * stub chooser in place of the popup. SetUp installs the window hook and the stub and creates an
 * instance of each module. A test sets gAnswer and queues its step before it calls OptionsDialog,
 * because the step is what closes the window. The step sends events and reads gadget labels;
 * afterwards the test checks what the stub recorded and which setting was stored.
 */
#include "app/image_lib_options_window.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/internal/modal_window_steps_test_support.h"
#include "document/internal/text_test_support.h"
#include "formats/codecs/sgi_file.h"
#include "formats/codecs/tiff_file.h"
#include "formats/modules/image_lib_modules.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string_list.h"
#include "gui/button.h"
#include "gui/internal/screen_test_support.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "shell/input_queue.h"

namespace {

// What the chooser was offered, and what it answers.
std::vector<std::string> gOffered;
// Neither a position nor the -1 of no choice, so a chooser that never ran can be told from one
// that did.
int32_t gMarked = -2;
int32_t gAnswer = -1;

int32_t ChooseForTest(const cWStringList& names, int32_t marked) {
    gOffered.clear();
    for (int32_t i = 0; i < names.Count(); ++i)
        gOffered.emplace_back(NarrowChars(names[i]));
    gMarked = marked;
    return gAnswer;
}

void SendModuleGadget(cAIRequester* window, uint32_t code, int32_t gadget) {
    cAIPointerEvent event;
    event.gadget = gadget;
    window->SendEvent(code, &event);
}

// The "(none)" text keeps a missing gadget apart from one whose label is empty.
std::string ModuleGadgetLabel(cAIRequester* window, int32_t gadget) {
    const cAIButton* button = cAIRequester::FindGadget(window, gadget);
    return button != nullptr ? NarrowChars(button->mLabel) : std::string("(none)");
}

class ImageLibOptionsWindowTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        SetUiScale(1);
        ResetInputQueue();
        // Makes labels predictable: a text shows as its number, so the button made with text 1005
        // reads "1005".
        nBase::nUserInteraction::SetLocalizedTextHook(NumberText);
        mSteps = std::make_unique<cModalWindowSteps>(10);
        gOffered.clear();
        gMarked = -2;
        InstallImageLibOptionsWindow();
        SetImageLibOptionChooser(&ChooseForTest);
        ASSERT_EQ(SgiInitInstance(&mSgi), 0);
        ASSERT_EQ(TiffInitInstance(&mTiff), 0);
    }
    void TearDown() override {
        GetSgiImageLibModule()->FreeInstance(&mSgi);
        GetTiffImageLibModule()->FreeInstance(&mTiff);
        // The chooser and the hooks are global and outlive the fixture, so each is put back to
        // null for the tests that follow.
        SetImageLibOptionChooser(nullptr);
        SetImageLibOptionsWindowHook(nullptr);
        mSteps.reset();
        nBase::nUserInteraction::SetLocalizedTextHook(nullptr);
        ResetInputQueue();
        cRequesterScreenTest::TearDown();
    }
    cImageLibInstance mSgi{};
    cImageLibInstance mTiff{};
    std::unique_ptr<cModalWindowSteps> mSteps;
};

// The SGI window: its title, label, field and button; a choice from the field's popup is stored at once and shown.
TEST_F(ImageLibOptionsWindowTest, TheSgiFieldChoosesTheStorage) {
    // Position 0 differs from the initial 1, so the store is visible, and it shows that zero
    // counts as a choice and not as a cancel.
    gAnswer = 0;
    mSteps->Add([](cAIRequester* window) {
        EXPECT_EQ(ModuleGadgetLabel(window, cAIRequester::kTitleGadget), "6900");
        EXPECT_EQ(ModuleGadgetLabel(window, 11), "6911");
        EXPECT_EQ(ModuleGadgetLabel(window, 10), "6914");
        EXPECT_EQ(ModuleGadgetLabel(window, 40), "1005");
        EXPECT_TRUE(window->HasGadget(30));
        // The press is handled before SendEvent returns, so the next line can already expect the
        // new label.
        SendModuleGadget(window, 200, 10);
        EXPECT_EQ(ModuleGadgetLabel(window, 10), "6913");
        SendModuleGadget(window, 201, 40);
    });
    GetSgiImageLibModule()->OptionsDialog(&mSgi);
    // Without this count a step that never ran would let its expectations go unchecked.
    EXPECT_EQ(mSteps->StepsRun(), 1u);
    EXPECT_EQ(gOffered, (std::vector<std::string>{"6913", "6914"}));
    EXPECT_EQ(gMarked, 1);
    EXPECT_EQ(static_cast<cSgiSettings*>(mSgi.settings)->storage, 0);
    // No requester is left registered, so the window was deleted and not merely closed.
    EXPECT_EQ(GetRequesterRegistry().Count(), 0);
}

// The TIFF window offers the four compressions; a cancelled popup keeps the choice, Return and Escape close.
TEST_F(ImageLibOptionsWindowTest, TheTiffFieldChoosesTheCompressionAndKeysClose) {
    // Answer 3 is the last valid position of the four; -1 is the cancel, which must leave
    // compression at its starting 1.
    struct cCase {
        const char* name;
        int32_t answer;
        const char16_t* key;
        int32_t compression;
    } cases[] = {{"JPEG, Return", 3, u"\r", 3}, {"cancelled, Escape", -1, u"\x1b", 1}};
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case leaves 3 behind, while both cases expect the window to open on "7531",
        // the text at position 1.
        static_cast<cTiffSettings*>(mTiff.settings)->compression = 1;
        gAnswer = c.answer;
        mSteps->Clear();
        mSteps->Add([&](cAIRequester* window) {
            EXPECT_EQ(ModuleGadgetLabel(window, cAIRequester::kTitleGadget), "7500");
            EXPECT_EQ(ModuleGadgetLabel(window, 11), "7511");
            EXPECT_EQ(ModuleGadgetLabel(window, 10), "7531");
            SendModuleGadget(window, 200, 10);
            EXPECT_EQ(ModuleGadgetLabel(window, 10), c.answer == 3 ? "JPG" : "7531");
            // The callback looks at the first character of the text: "\r" is its 13 and "\x1b" its
            // 27.
            cAITypedText typed{cWString(c.key), 0, int32_t(c.key[0])};
            window->SendEvent(230, &typed);
        });
        GetTiffImageLibModule()->OptionsDialog(&mTiff);
        EXPECT_EQ(gOffered, (std::vector<std::string>{"7530", "7531", "7532", "JPG"}));
        EXPECT_EQ(static_cast<cTiffSettings*>(mTiff.settings)->compression, c.compression);
        EXPECT_EQ(GetRequesterRegistry().Count(), 0);
    }
}

} // namespace
