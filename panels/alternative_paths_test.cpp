// The missing file dialog, run modally on the headless screen with scripted clicks: it names the file and one row per
// folder searched (209 units high with none), a click on an answer's text selects it like its toggle, confirming
// (or closing) returns the answer selected; a kind without texts of its own takes the fallback ones. The loaders'
// question asks nobody without a screen or with the no-prompt flag, and the locate answers open the file chooser.
#include "panels/alternative_paths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/localisation.h"
#include "foundation/internal/text_test_support.h"
#include "gui/button.h"
#include "gui/interface_scale.h"
#include "gui/internal/requester_script_test_support.h"
#include "gui/internal/screen_test_support.h"
#include "gui/modal_loop.h"
#include "shell/input_queue.h"
#include "shell/unattended_run.h"

namespace {

cRequesterScript gApScript;
nPlatform::cHeadlessDisplay* gApDisplay = nullptr;
int32_t gApLastSerial = -1;
// What each step found in front.
std::vector<std::string> gApTitles;
std::vector<std::string> gApTexts;
int32_t gApHeight = 0;

std::string ApLabel(const cAIRequester* window, int32_t id) {
    const cAIButton* gadget = cAIRequester::FindGadget(window, id);
    return gadget != nullptr ? Narrow(gadget->mLabel) : std::string("<none>");
}

void RunApSteps(void*) {
    gApScript.Run(GetFrontRequester());
}

tRequesterStep ClickAp(int32_t id) {
    return [id](cAIRequester* window) { QueueGadgetClick(*gApDisplay, window, id); };
}

// Reads the window: its title, the texts of the heading, the path and the folders, and its height in units.
tRequesterStep ReadAp(int32_t folders) {
    return [folders](cAIRequester* window) {
        gApTitles.push_back(ApLabel(window, cAIRequester::kTitleGadget));
        for (int32_t id : {10, 11})
            gApTexts.push_back(ApLabel(window, id));
        for (int32_t i = 0; i < folders; ++i)
            gApTexts.push_back(ApLabel(window, kMissingFirstFolderRow + i));
        EXPECT_FALSE(window->HasGadget(kMissingFirstFolderRow + folders));
        gApHeight = window->mInnerHeight;
    };
}

bool gApCanAskAnswer = true;

class AlternativePathsTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        BeginScriptedRun(gApScript, mDisplay);
        gApDisplay = mDisplay;
        gApScript.takesStepAtOnce = [](cAIRequester* front) {
            if (front->mSerial == gApLastSerial)
                return false;
            gApLastSerial = front->mSerial;
            return true;
        };
        AddIdleCallback(cCallbackFunctor{RunApSteps, nullptr, nullptr}, true);
        for (uint32_t id = 11070100; id <= 11070114; ++id) {
            const std::string text = "text " + std::to_string(id);
            SetLocalizedText(nullptr, id, text.c_str(), 0, Wide(text));
        }
        SetLocalizedText(nullptr, 1005, "OK", 0, Wide("OK"));
    }
    void TearDown() override {
        nAlternativePaths::SetCanAsk(nullptr);
        nAlternativePaths::SetFileChooser(nullptr);
        nAlternativePaths::SetDialog(nullptr);
        RemoveIdleCallback(cCallbackFunctor{RunApSteps, nullptr, nullptr});
        SetUnattendedRun(false);
        FreeAllLocalizedTextTables();
        ResetInputQueue();
        gApDisplay = nullptr;
        cRequesterScreenTest::TearDown();
    }
    int32_t Ask(const cFilePathList& folders, int32_t kind, std::vector<tRequesterStep> steps) {
        gApScript.Start(std::move(steps));
        gApLastSerial = -1;
        gApTitles.clear();
        gApTexts.clear();
        cPanelAlternativePaths dialog(cFilePath(u"/gone/picture.png"), &folders, kind);
        const int32_t answer = dialog.Run();
        ExpectScriptedRunFinished(gApScript);
        ResetInputQueue();
        return answer;
    }
};

TEST_F(AlternativePathsTest, TheDialogNamesTheFileAndFoldersAndReturnsTheChosenAnswer) {
    cFilePathList folders;
    folders.AddUnique(cFilePath(u"/first/folder"));
    folders.AddUnique(cFilePath(u"/second"));
    // The text of answer 3 selects it; confirming returns it.
    EXPECT_EQ(Ask(folders, kMissingSound, {ReadAp(2), ClickAp(10009), ClickAp(kMissingConfirm)}), kMissingSkip);
    ASSERT_EQ(gApTitles.size(), 1u);
    EXPECT_EQ(gApTitles[0], "text 11070110 : text 11070111");
    EXPECT_EQ(gApTexts, (std::vector<std::string>{"text 11070110", "/gone/picture.png", "/first/folder", "/second"}));
    EXPECT_EQ(gApHeight, UiScale(2 * 19 + 209));

    // No folders: 209 units; answer 4's toggle; a second click on it keeps it.
    const cFilePathList none;
    EXPECT_EQ(Ask(none, kMissingLayerImage, {ReadAp(0), ClickAp(10010), ClickAp(10010), ClickAp(kMissingConfirm)}),
              kMissingSkipAll);
    EXPECT_EQ(gApHeight, UiScale(209));
    EXPECT_EQ(gApTexts[0], "text 11070101");
    // Untouched, the answer is 1; another kind shows the fallback heading.
    EXPECT_EQ(Ask(none, 7, {ReadAp(0), ClickAp(kMissingConfirm)}), kMissingLocate);
    EXPECT_EQ(gApTitles[0], "text 11070100 : text 11070111");
}

// The loaders' question: nothing is asked without a screen or with the no-prompt flag (answer 0); the locate answers
// open the chooser, whose cancel skips the file.
TEST_F(AlternativePathsTest, TheLoadersQuestionAsksOnlyWhereSomeoneCanAnswer) {
    static int32_t dialogAnswer = kMissingLocate;
    static int32_t dialogs = 0;
    static bool chooserPicks = true;
    nAlternativePaths::SetDialog([](const cFilePath&, const cFilePathList*, int32_t) {
        ++dialogs;
        return dialogAnswer;
    });
    nAlternativePaths::SetFileChooser([](const cFilePath&, cFilePath& chosen) {
        chosen = cFilePath(u"/found/picture.png");
        return chooserPicks;
    });
    nAlternativePaths::SetCanAsk([] { return gApCanAskAnswer; });
    cFilePathList folders;
    cFilePath chosen;
    const cFilePath missing(u"/gone/picture.png");

    gApCanAskAnswer = false;
    EXPECT_EQ(AskForMissingFile(kMissingLayerImage, missing, folders, chosen), kMissingNotAsked);
    gApCanAskAnswer = true;
    folders.SetNoPrompt(true);
    EXPECT_EQ(AskForMissingFile(kMissingLayerImage, missing, folders, chosen), kMissingNotAsked);
    EXPECT_EQ(dialogs, 0);
    folders.SetNoPrompt(false);

    EXPECT_EQ(AskForMissingFile(kMissingLayerImage, missing, folders, chosen), kMissingLocate);
    EXPECT_EQ(Narrow(chosen.GetText()), "/found/picture.png");
    chooserPicks = false;
    dialogAnswer = kMissingLocateAndRemember;
    EXPECT_EQ(AskForMissingFile(kMissingLayerImage, missing, folders, chosen), kMissingSkip);
    dialogAnswer = kMissingSkipAll;
    EXPECT_EQ(AskForMissingFile(kMissingSound, missing, folders, chosen), kMissingSkipAll);
    EXPECT_EQ(dialogs, 3);
}

} // namespace
