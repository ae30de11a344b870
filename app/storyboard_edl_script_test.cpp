// The edit decision list actions on a real project: a Tolvex script handed to the headless first instance makes a
// project of three shots and saves it; the list action opens the export dialog on its EDL tab, whose export button
// writes the list beside the project file with a media file per clip, which an independent reader of the format reads
// back, and the re-export actions render the current clip again while the list stays as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/internal/headless_script_test_support.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/shot.h"
#include "formats/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "gui/internal/requester_script_test_support.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "mainwindow/action_table.h"
#include "platform/instance_link.h"
#include "platform/testing/run_program.h"
#include "script/command_table.h"
#include "storyboard/storyboard_export_dialog.h"

namespace {

std::vector<std::string> gEdlInfoBar;

// Steps run against the export dialog while its modal loop waits.
cRequesterScript gEdlDialogScript;

void EdlDialogRunSteps(void*) {
    gEdlDialogScript.Run(FindModalRequester());
}

// A release of one of the dialog's buttons, as its event.
tRequesterStep PressEdlDialogButton(int32_t gadget) {
    return [gadget](cAIRequester* window) {
        ASSERT_TRUE(window->HasGadget(gadget)) << gadget;
        cAIPointerEvent release;
        release.gadget = gadget;
        window->SendEvent(201, &release);
    };
}

std::vector<std::string> EdlScriptLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

class StoryboardEdlScriptTest : public cHeadlessScriptTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cHeadlessScriptTest::SetUp());
        InstallScriptCommands();
        mHooks = nBase::nUserInteraction::GetMainWindowHooks();
        nBase::nUserInteraction::cMainWindowHooks hooks = mHooks;
        hooks.setInfoBarText = [](const cWString& text, const cWString&, bool) { gEdlInfoBar.push_back(Narrow(text)); };
        nBase::nUserInteraction::SetMainWindowHooks(hooks);
        gEdlInfoBar.clear();
        gEdlDialogScript = cRequesterScript{};
        gEdlDialogScript.display = mDisplay;
        AddIdleCallback(cCallbackFunctor{EdlDialogRunSteps, nullptr, nullptr}, true);
    }

    void TearDown() override {
        RemoveIdleCallback(cCallbackFunctor{EdlDialogRunSteps, nullptr, nullptr});
        nBase::nUserInteraction::SetMainWindowHooks(mHooks);
        SetMainWindowSeams({});
        cHeadlessScriptTest::TearDown();
    }

    std::string Text(const std::string& path) {
        const std::vector<uint8_t> bytes = FileBytes(path);
        return std::string(bytes.begin(), bytes.end());
    }

    nBase::nUserInteraction::cMainWindowHooks mHooks;
};

TEST_F(StoryboardEdlScriptTest, TheListActionsExportAScriptMadeProject) {
    const std::string project = mBase + "/board.crvp";
    const std::string script = mBase + "/make.tlx";
    ASSERT_TRUE(WriteTestFile(script, "cv_projectnew \"" + project +
                                          "\" 64 48 1 25 none 0\n"
                                          "cv_clipname 0 \"Intro\"\n"
                                          "cv_scenenew\n"
                                          "cv_clipname 0 \"Chase\"\n"
                                          "cv_clipnew \"Crash\"\n"
                                          "cv_scenenew\n"
                                          "cv_clipname 0 \"End\"\n"
                                          "cv_saveproject \"" +
                                          project + "\"\n"));
    EXPECT_EQ(HandOverScript(script), nPlatform::kAnswerData);
    cStoryboard* board = GetCurrentStoryboard();
    ASSERT_NE(board, nullptr);
    ASSERT_EQ(Narrow(board->GetPath().GetText()), project);
    ASSERT_FALSE(FileBytes(project).empty());
    ASSERT_EQ(board->CountShots(), 3);
    ASSERT_EQ(board->GetDrawingCount(), 4);
    // The chase lasts a second.
    cLayer* layer = board->GetDrawingAt(1)->GetContent()->mCurrentLayer;
    ASSERT_TRUE(layer->AddExposures(layer->mLastFrame, 24));
    ASSERT_EQ(board->GetDrawingAt(1)->GetClipLength(), 25);

    // The dialog opens on its EDL tab; its export button writes the list and closes it.
    bool edlTab = false;
    gEdlDialogScript.Start({[&edlTab](cAIRequester* window) {
                                edlTab = window->HasGadget(kSbxExportLowRes) && window->HasGadget(kSbxSaver);
                            },
                            PressEdlDialogButton(kSbxExport)});
    RunActionList("StoryboardExportEDL");
    EXPECT_TRUE(edlTab);
    EXPECT_EQ(gEdlDialogScript.next, gEdlDialogScript.steps.size());
    EXPECT_EQ(FindModalRequester(), nullptr) << "the export closed the dialog";
    const std::string list = mBase + "/board.edl";
    std::string rows;
    ASSERT_EQ(
        RunProgram({"python3", std::string(CORVANA_SOURCE_DIR) + "/formats/testdata/cmx3600_reader.py", list, "25"},
                   &rows),
        0)
        << rows;
    EXPECT_EQ(EdlScriptLines(rows), (std::vector<std::string>{
                                        "TITLE|" + Narrow(board->GetTitle()),
                                        "FCM|NON-DROP FRAME",
                                        "1|AX|V|C|0|1|0|1|" + mBase + "/Intro.avi|",
                                        "2|AX|V|C|0|25|1|26|" + mBase + "/Chase.avi|",
                                        "3|AX|V|C|0|1|26|27|" + mBase + "/Crash.avi|",
                                        "4|AX|V|C|0|1|27|28|" + mBase + "/End.avi|",
                                    }));
    for (const char* media : {"/Intro.avi", "/Chase.avi", "/Crash.avi", "/End.avi"})
        EXPECT_FALSE(FileBytes(mBase + media).empty()) << media;
    ASSERT_FALSE(gEdlInfoBar.empty());
    EXPECT_TRUE(gEdlInfoBar.back().ends_with(list)) << gEdlInfoBar.back();

    // The re-export renders the current clip again and leaves the list and the other clips' media alone.
    const std::string written = Text(list);
    board->SetCurrentDrawing(board->GetDrawingAt(2));
    for (const char* media : {"/Intro.avi", "/Crash.avi"})
        std::filesystem::remove(mBase + media);
    RunActionList("StoryboardReExportEDLFullREs");
    EXPECT_FALSE(FileBytes(mBase + "/Crash.avi").empty());
    EXPECT_TRUE(FileBytes(mBase + "/Intro.avi").empty());
    EXPECT_EQ(Text(list), written);
    EXPECT_TRUE(gEdlInfoBar.back().ends_with(mBase + "/Crash.avi")) << gEdlInfoBar.back();

    // The low-resolution list was saved with the settings: its re-export renders the current clip as well.
    std::filesystem::remove(mBase + "/Crash.avi");
    RunActionList("StoryboardReExportEDLLowREs");
    EXPECT_FALSE(FileBytes(mBase + "/Crash.avi").empty());
    EXPECT_TRUE(FileBytes(mBase + "/Intro.avi").empty());

    // Settings without the sound copying flag are not a last export: the dialog opens, whose export runs it all.
    board->GetSettings().RemoveKey(cWString(u"EDLExport"), cWString(u"CopyAudioFiles"));
    std::filesystem::remove(list);
    gEdlDialogScript.Start({PressEdlDialogButton(kSbxExport)});
    RunActionList("StoryboardReExportEDLFullREs");
    EXPECT_EQ(gEdlDialogScript.next, gEdlDialogScript.steps.size());
    EXPECT_EQ(Text(list), written);
    EXPECT_FALSE(FileBytes(mBase + "/Intro.avi").empty());
}

TEST_F(StoryboardEdlScriptTest, AListThatCannotBeWrittenIsNamedAsNotWritten) {
    std::vector<std::string> warnings;
    static std::vector<std::string>* sink = nullptr;
    sink = &warnings;
    nBase::nUserInteraction::SetWarningHook(
        [](const cWString& message, const cWString&) { sink->push_back(Narrow(message)); });
    // The list would go into a folder that a file stands in for.
    ASSERT_TRUE(WriteTestFile(mBase + "/taken", "x"));
    mDocument->SetFilePath(PathOf(mBase + "/taken/board.crv"));
    // The failed export leaves the dialog open; it is closed then.
    bool stillOpen = false;
    gEdlDialogScript.Start({PressEdlDialogButton(kSbxExport), [&stillOpen](cAIRequester* window) {
                                stillOpen = window->HasGadget(kSbxExport);
                                PressEdlDialogButton(kSbxClose)(window);
                            }});
    RunActionList("StoryboardExportEDL");
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(gEdlDialogScript.next, gEdlDialogScript.steps.size());
    nBase::nUserInteraction::SetWarningHook(nullptr);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(warnings[0].ends_with(mBase + "/taken/board.edl")) << warnings[0];
    ASSERT_FALSE(gEdlInfoBar.empty());
    EXPECT_TRUE(gEdlInfoBar.back().ends_with(mBase + "/taken/board.edl"));
    // The success text is not what the info bar shows.
    const cWString& success = nBase::nUserInteraction::LocalizedText(9580590);
    if (!success.IsEmpty()) {
        EXPECT_NE(gEdlInfoBar.back().rfind(Narrow(success), 0), 0u);
    }
    EXPECT_FALSE(mDocument->GetSettings().HasKey(cWString(u"EDLExport"), cWString(u"CopyAudioFiles")));
}

} // namespace
