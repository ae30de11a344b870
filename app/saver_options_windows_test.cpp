/*
 * Drives the option windows of the savers on a test screen and checks what a user's choice leaves
 * stored. Opening an options window blocks until it closes, so each test queues its clicks and
 * keys beforehand and an idle callback plays them while the window waits. The fixture puts a test
 * saver module into a temporary plugins folder, which gives save format 1015 its options, while
 * format 1005 leads to the codec window. Script and chooser answers are globals shared with free
 * functions, so they are renewed for each test.
 */
#include "app/saver_options_windows.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/internal/window_script_test_support.h"
#include "config/config_manager.h"
#include "document/internal/text_test_support.h"
#include "formats/image_files.h"
#include "formats/modules/external_modules.h"
#include "formats/modules/internal/external_modules_test_support.h"
#include "formats/modules/saver_external.h"
#include "formats/savers/saver_registry.h"
#include "formats/sequence_saving.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "foundation/wide_string_list.h"
#include "gui/button.h"
#include "gui/internal/screen_test_support.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "mediastream/media_stream_library.h"
#include "platform/testing/temp_folder.h"
#include "shell/input_queue.h"

namespace {

// The characters are copied into the result before the narrow text goes out of scope, so callers
// may keep the string.
std::string Text(const cWString& text) {
    const cNarrowText narrow(text, true);
    return std::string(narrow.View());
}

// All three gadgets must be present, so a requester that has only some of these ids is not taken
// for the codec window.
bool IsCodecWindow(cAIRequester* requester) {
    return requester->HasGadget(21) && requester->HasGadget(31) && requester->HasGadget(22);
}

struct cSaverOptionsWindowsScript : cWindowScript {
    cSaverOptionsWindowsScript() { isWindow = IsCodecWindow; }
};
// Assigning a fresh object drops the queued steps and sets next back, but it also loses the
// display, which must be set again before a step uses it.
cSaverOptionsWindowsScript gSaverOptionsWindowsScript;

void SaverOptionsWindowsRunScript(void*) {
    gSaverOptionsWindowsScript.Run();
}

// What the chooser of a case saw and answers.
struct cChooser {
    std::vector<std::string> names;
    // Starts at a value that is neither a row nor the -1 of a cancelled choice, so a chooser that
    // was never called can be told apart.
    int32_t marked = -2;
    int32_t answer = -1;
    int32_t calls = 0;
};
cChooser gChooser;

// Stands in for the popup: it records what was offered and returns the answer the test set
// beforehand. The names are cleared first, so they describe the latest call alone, while calls
// keeps adding up.
int32_t FakeChoose(const cWStringList& names, int32_t marked) {
    ++gChooser.calls;
    gChooser.names.clear();
    for (int32_t i = 0; i < names.Count(); ++i)
        gChooser.names.push_back(Text(names[i]));
    gChooser.marked = marked;
    return gChooser.answer;
}

class SaverOptionsWindowsTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        SetUiScale(1);
        ResetInputQueue();
        // With this hook in place the codec window's title can be compared with "30700" instead of
        // a translated text.
        nBase::nUserInteraction::SetLocalizedTextHook(NumberText);
        gSaverOptionsWindowsScript = cSaverOptionsWindowsScript{};
        gSaverOptionsWindowsScript.display = mDisplay;
        gChooser = cChooser{};
        AddIdleCallback(cCallbackFunctor{SaverOptionsWindowsRunScript, nullptr, nullptr}, true);
        // The folder and the save format outlive a test, so both are remembered before they are
        // changed and put back in TearDown.
        mSavedPlugins = cConfigManager::Get()->GetPluginsFolder();
        mSaveFormat = GetSaveFormat();
        std::filesystem::create_directories(mFolder / "plugins/saver");
        std::filesystem::copy_file(std::string(CORVANA_TEST_MODULES) + "/corvana_test_module_saver.so",
                                   mFolder / "plugins/saver/test_saver.so");
        cConfigManager::Get()->SetPluginsFolder(PathOf(mFolder / "plugins"));
        // Follows the change of folder, so that the installation below finds the copied module and
        // not the results of an earlier scan.
        ResetExternalModuleScans();
        ResetSaverInfoList();
        InstallExternalModules();
        InstallSaverOptionsWindows();
    }
    void TearDown() override {
        // The functor has to carry the same function and null arguments as the one added in SetUp
        // in order to match it.
        RemoveIdleCallback(cCallbackFunctor{SaverOptionsWindowsRunScript, nullptr, nullptr});
        SetSaverOptionsHook(nullptr);
        SetSaveFormat(mSaveFormat);
        ResetSaverInfoList();
        ResetExternalModuleScans();
        cConfigManager::Get()->SetPluginsFolder(mSavedPlugins);
        nMediaStreamTesting::Reset();
        nBase::nUserInteraction::SetLocalizedTextHook(nullptr);
        gSaverOptionsWindowsScript = cSaverOptionsWindowsScript{};
        ResetInputQueue();
        cRequesterScreenTest::TearDown();
    }

    cTempFolder mFolder;
    cFilePath mSavedPlugins;
    int32_t mSaveFormat = 0;
};

// The module's option names are offered with the stored one marked; only a choice inside the list is stored, for
// the run, and the next choice sees it marked.
TEST_F(SaverOptionsWindowsTest, AModulesOptionChoiceStoresOnlyAChosenName) {
    struct cCase {
        const char* name;
        int32_t answer;
        bool result;
        int32_t stored;
    };
    // With two names, rows 0 and 1 are valid; -1 and 2 lie just outside on either side and must
    // leave the 1 stored by the first case. The cases build on each other, so their order matters:
    // the marks expected are 0, 1, 1, 1.
    const cCase cases[] = {
        {"second name", 1, true, 1},
        {"cancelled", -1, false, 1},
        {"past the list", 2, false, 1},
        {"first name", 0, true, 0},
    };
    // A module's option starts at its first name.
    int32_t marked = 0;
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        gChooser.answer = c.answer;
        EXPECT_EQ(ChooseSaverModuleOption(1015, FakeChoose), c.result);
        EXPECT_EQ(gChooser.names, (std::vector<std::string>{"fast", "small"}));
        EXPECT_EQ(gChooser.marked, marked);
        EXPECT_EQ(GetSaverModuleOption(1015), c.stored);
        marked = c.stored;
    }
    // A saver of no module offers nothing.
    ResetExternalModuleScans();
    // This folder is never created, so 1015 no longer belongs to a module. The chooser must not
    // even be called, hence the count set to zero below.
    cConfigManager::Get()->SetPluginsFolder(PathOf(mFolder / "none"));
    gChooser.calls = 0;
    EXPECT_FALSE(ChooseSaverModuleOption(1015, FakeChoose));
    EXPECT_FALSE(ChooseSaverModuleOption(11, FakeChoose));
    EXPECT_EQ(gChooser.calls, 0);
}

// The options entry of the current saver, as the program installs it: for the module's id a popup menu of its
// option names, whose second row is clicked.
TEST_F(SaverOptionsWindowsTest, TheCurrentModuleSaversOptionsArePickedFromAPopup) {
    SetSaveFormat(1015);
    // Row 1 of 2, counted from zero. It is queued first because the next call returns only after
    // the popup has closed.
    gSaverOptionsWindowsScript.ClickMenuRow(1, 2);
    OpenCurrentSaverOptions();
    // One step played shows that the popup really opened; otherwise the click would still be
    // waiting.
    EXPECT_EQ(gSaverOptionsWindowsScript.next, 1u);
    EXPECT_EQ(GetSaverModuleOption(1015), 1);
    // Escape closes the popup without a choice.
    gSaverOptionsWindowsScript = cSaverOptionsWindowsScript{};
    gSaverOptionsWindowsScript.display = mDisplay;
    gSaverOptionsWindowsScript.steps.push_back(
        {true, [](cAIRequester*) {
             gSaverOptionsWindowsScript.display->PushKey(nPlatform::kKeyEscape, true, "\x1b");
             gSaverOptionsWindowsScript.display->PushKey(nPlatform::kKeyEscape, false);
         }});
    OpenCurrentSaverOptions();
    EXPECT_EQ(gSaverOptionsWindowsScript.next, 1u);
    // Still the 1 from the click above: Escape neither clears the option nor returns it to the
    // first name.
    EXPECT_EQ(GetSaverModuleOption(1015), 1);
}

// The codec window of the movie saver shows the library's chosen codecs; its video field's popup lists every video
// codec and a choice selects it and shows its name; the close button ends the window.
TEST_F(SaverOptionsWindowsTest, TheCodecWindowChoosesTheVideoCodecFromItsPopup) {
    nMediaStreamTesting::RebindFrom(PathOf(std::string(CORVANA_TEST_MODULES) + "/../../CorvanaStudio/data"));
    ASSERT_TRUE(LoadMediaStreamLibrary());
    int32_t count = 0;
    // The names end with a null, and the count found here is also the number of rows the popup
    // must have.
    while (GetMediaStreamVideoCodecName(count) != nullptr)
        ++count;
    ASSERT_GE(count, 2);
    SelectMediaStreamVideoCodec(0);
    const std::string first = Text(cWString(GetMediaStreamVideoCodecName(0)));
    const std::string second = Text(cWString(GetMediaStreamVideoCodecName(1)));
    const std::string audio = Text(cWString(GetMediaStreamAudioCodecName(GetMediaStreamAudioCodec())));
    std::string shownBefore;
    std::string shownAfter;
    std::string audioShown;
    std::string title;
    // The steps capture locals by reference, which holds because they run inside
    // OpenCurrentSaverOptions, before this test returns.
    gSaverOptionsWindowsScript.steps.push_back(
        {false, [&](cAIRequester* window) {
             title = Text(cAIRequester::FindGadget(window, cAIRequester::kTitleGadget)->mLabel);
             shownBefore = Text(cAIRequester::FindGadget(window, 21)->mLabel);
             audioShown = Text(cAIRequester::FindGadget(window, 31)->mLabel);
             // A click on the video codec's field through the input.
             int32_t x = 0, y = 0, width = 0, height = 0;
             // A failed ASSERT leaves only this lambda, not the test: the click is then never
             // pushed.
             ASSERT_EQ(cAIRequester::GetGadgetSize(window, 21, &width, &height), 1);
             ASSERT_EQ(window->GadgetToScreen(21, width / 2, height / 2, &x, &y), 1);
             gSaverOptionsWindowsScript.display->PushMotion(x, y);
             gSaverOptionsWindowsScript.display->PushButton(nPlatform::kButtonLeft, true, x, y);
             gSaverOptionsWindowsScript.display->PushButton(nPlatform::kButtonLeft, false, x, y);
         }});
    gSaverOptionsWindowsScript.ClickMenuRow(1, count);
    gSaverOptionsWindowsScript.steps.push_back({false, [&](cAIRequester* window) {
                                                    shownAfter = Text(cAIRequester::FindGadget(window, 21)->mLabel);
                                                    // The close button's release goes straight to the
                                                    // window, not through the display. It ends the modal
                                                    // loop, so it has to be the last step.
                                                    cAIPointerEvent release;
                                                    release.gadget = 1;
                                                    window->SendEvent(201, &release);
                                                }});
    SetSaveFormat(1005);
    OpenCurrentSaverOptions();
    // Three steps: the click on the field, the row in its popup, then the reading of the new name
    // with the close.
    EXPECT_EQ(gSaverOptionsWindowsScript.next, 3u);
    EXPECT_TRUE(gSaverOptionsWindowsScript.windowOpened);
    EXPECT_EQ(title, "30700");
    EXPECT_EQ(shownBefore, first);
    EXPECT_EQ(audioShown, audio);
    EXPECT_EQ(shownAfter, second);
    EXPECT_EQ(GetMediaStreamVideoCodec(), 1);
    // Neither the popup nor the codec window may stay registered once the call has returned.
    EXPECT_EQ(GetRequesterRegistry().Count(), 0);
    SelectMediaStreamVideoCodec(0);
}

} // namespace
