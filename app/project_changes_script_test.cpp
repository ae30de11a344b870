// Every part of the project file changed through the program marks the project as changed: the information, the
// icon (the current clip's picture), the stored sound data, the sound tracks, the settings, the custom panels, the
// library of images, the shots' information, the clips' information and their content (layers, pictures, colour
// groups, settings). The changed state is the undo history's change counter, so each change is an undo step of the
// document; only a sound track's mixing (mute, volume) marks the document without one. Each row saves the project,
// makes its change through a script handed over to the program (or the operation the user's menu calls), and asks
// whether the project would be saved at the end.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/internal/airbrush_script_test_support.h"
#include "document/color_groups.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/library_images.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "foundation/config_file.h"
#include "foundation/user_interaction.h"
#include "mainwindow/main_menu.h"
#include "panels/custom/custom_panel.h"
#include "platform/instance_link.h"
#include "sound/internal/sound_test_support.h"

namespace {

// What the program showed the user while a script ran: a script that did not load or stopped on an error says so
// here, and its change never happened.
std::vector<std::string> gChangeScriptMessages;

// The airbrush is current, so that a script draws in the current clip.
class ProjectChangesScriptTest : public cAirbrushScriptTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cAirbrushScriptTest::SetUp());
        nBase::nUserInteraction::SetWarningHook(
            [](const cWString& message, const cWString&) { gChangeScriptMessages.push_back(Narrow(message)); });
    }
    void TearDown() override {
        while (!CustomPanelList().empty())
            delete CustomPanelList().front();
        nBase::nUserInteraction::SetWarningHook(nullptr);
        const char* const drawing[] = {"cv_line"};
        TearDownDrawing(drawing);
    }

    void RunScript(const std::string& text) {
        const std::string script = mBase + "/change" + std::to_string(mRuns++) + ".tlx";
        ASSERT_TRUE(WriteTestFile(script, text));
        gChangeScriptMessages.clear();
        EXPECT_EQ(HandOverScript(script), nPlatform::kAnswerData);
        for (const std::string& message : gChangeScriptMessages)
            ADD_FAILURE() << "the script " << text << "showed: " << message;
    }

    int32_t mRuns = 0;
};

TEST_F(ProjectChangesScriptTest, AChangeToAnyPartOfTheFileMarksTheProject) {
    const std::string tone = mBase + "/tone.wav";
    ASSERT_TRUE(WriteTestFile(tone, nSoundTest::SimpleWave(4410, 1, 44100)));
    const std::string picture = mBase + "/picture.png";
    const std::string project = mBase + "/changes.crvp";
    // A picture for the library to read, and a saved project to change.
    RunScript("cv_line 2 2 40 2 0 0\ncv_saveimage \"" + picture + "\"\ncv_saveproject \"" + project + "\"\n");
    cStoryboard* document = GetCurrentStoryboard();
    ASSERT_NE(document, nullptr);
    const std::string root = "'" + Narrow(document->mLibraryImages->GetRoot()->mId.ToString()) + "'";
    const std::string clip = std::to_string(GetCurrentProject()->mId);
    const std::string layer = std::to_string(GetCurrentProject()->mCurrentLayer->mId);
    const std::string id = "'" + Narrow(document->GetUniqueId().ToText()) + "'";

    const struct {
        const char* chunk;
        std::string script;                // the change through a script
        std::function<void()> operation;   // or the operation the user's menu calls
        bool undoStep = true;              // false: the change marks the project without an undo step
    } cases[] = {
        {"information", "cv_projectheaderinfo " + id + " a_new_description\n", nullptr},
        {"information: the notes", "cv_projectheadernotes " + id + " some_notes\n", nullptr},
        {"information: notes of two lines", "cv_projectheadernotes " + id + " \"first\\nsecond\"\n", nullptr},
        {"sound tracks", "cv_soundprojectnew \"" + tone + "\"\n", nullptr},
        // A track's mixing is no undo step, but the file keeps it.
        {"sound tracks: a track muted", "cv_soundprojectadjust 0 1\n", nullptr, false},
        {"sound tracks: a track's volume", "cv_soundprojectadjust 0 1 0.5\n", nullptr, false},
        {"clip content: a sound track", "cv_soundclipnew \"" + tone + "\"\n", nullptr},
        {"clip content: a sound track muted", "cv_soundclipadjust 0 1\n", nullptr, false},
        {"clip content: a sound track's volume", "cv_soundclipadjust 0 1 0.5\n", nullptr, false},
        {"stored sound: the sounds kept in the project file", "cv_projectsavedependencies " + id + " on\n", nullptr},
        {"stored sound: the menu's Save Dependencies with the Project", "",
         [] { RunMenuItem(kMainMenuProject, 1302); }},
        {"sound tracks and stored sound: a track removed", "cv_soundprojectremove 0\n", nullptr},
        {"settings: a project string", "cv_writeprojectstring Notes Colour blue\n", nullptr},
        {"icon: the current clip's picture", "cv_line 2 8 40 8 0 0\n", nullptr},
        {"clip content: a clip string", "cv_writeclipstring Notes Colour blue\n", nullptr},
        {"custom panels (New Custom Panel for This Project)", "", [] { NewDocumentCustomPanel(GetCurrentStoryboard()); }},
        {"library: a folder", "cv_libraryimageadd parent " + root + " type folder name Skies\n", nullptr},
        {"library: a picture from a file",
         "cv_libraryimageadd parent " + root + " type image name Sky source file path \"" + picture + "\"\n", nullptr},
        {"library: the current layer's picture",
         "cv_libraryimageadd parent " + root + " type image name Layer source currentlayerimage\n", nullptr},
        {"clip information: the name", "cv_clipname 0 renamed\n", nullptr},
        {"clip information: the dialogue", "cv_clipdialog 0 words\n", nullptr},
        {"clip information: the colour group", "cv_clipcolor 0 3\n", nullptr},
        {"clip information: hidden", "cv_cliphidden 0 1\n", nullptr},
        {"clip content: a colour group's colour", "cv_layercolor setcolor " + clip + " 3 10 20 30 sea\n", nullptr},
        {"clip content: a layer's colour group", "cv_layercolor set " + layer + " 4\n", nullptr},
        // The last rows: they change the current clip.
        {"shot information: a new shot", "cv_scenenew\n", nullptr},
        {"shot information: a shot moved", "cv_sceneenumid 1\ncv_scenemove result 0\n", nullptr},
        {"shot information: a clip moved into another shot", "cv_sceneenumid 1\ncv_clipmove 0 result 0\n", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chunk);
        RunScript("cv_saveproject\n");
        ASSERT_EQ(GetCurrentStoryboard(), document);
        ASSERT_FALSE(document->IsModified());
        const int32_t changes = document->GetUndoHistory()->GetChangeCounter();
        if (c.operation)
            c.operation();
        else
            RunScript(c.script);
        EXPECT_TRUE(document->IsModified());
        if (c.undoStep)
            EXPECT_NE(document->GetUndoHistory()->GetChangeCounter(), changes);
        else
            EXPECT_EQ(document->GetUndoHistory()->GetChangeCounter(), changes);
    }
}

// The undo steps of the changes that had none take them back and redo them.
TEST_F(ProjectChangesScriptTest, TheNewStepsUndoAndRedoTheirChange) {
    cStoryboard* document = GetCurrentStoryboard();
    cLibraryImages& library = *document->mLibraryImages;
    const std::string root = "'" + Narrow(library.GetRoot()->mId.ToString()) + "'";
    const std::string clip = std::to_string(GetCurrentProject()->mId);
    RunScript("cv_libraryimageadd parent " + root + " type folder name Skies\n"
              "cv_libraryimageadd parent " + root + " type image name Layer source currentlayerimage\n"
              "cv_layercolor setcolor " + clip + " 3 10 20 30 sea\n"
              "cv_writeprojectstring Notes Colour blue\n"
              "cv_writeclipstring Notes Colour blue\n"
              "cv_projectsavedependencies '" + Narrow(document->GetUniqueId().ToText()) + "' on\n"
              "cv_clipcolor 0 3\n");
    NewDocumentCustomPanel(document);
    cConfigFile& settings = document->GetSettings();
    cConfigFile& clipSettings = GetCurrentProject()->mSettings;
    ASSERT_EQ(Narrow(settings.GetString(u"Notes", u"Colour", u"none")), "blue");
    ASSERT_EQ(Narrow(clipSettings.GetString(u"Notes", u"Colour", u"none")), "blue");
    ASSERT_TRUE(document->GetSaveDependencies());
    cStoryboard::cDrawing* drawing = document->GetCurrentDrawing();
    ASSERT_EQ(drawing->GetColorIdx(), 3);
    ASSERT_EQ(library.GetRoot()->mChildren.size(), 1u);
    ASSERT_EQ(library.mEntries.size(), 1u);
    ASSERT_EQ(CustomPanelList().size(), 1u);
    const cGUID panel = CustomPanelList().front()->id;
    cLayerColorGroups& groups = *GetCurrentProject()->mColorGroups;
    ASSERT_EQ(Narrow(groups.GetName(3)), "sea");

    for (int32_t i = 0; i < 8; ++i)
        ASSERT_NE(UndoLastChange(), 0) << i;
    EXPECT_EQ(drawing->GetColorIdx(), 0);
    EXPECT_TRUE(CustomPanelList().empty());
    EXPECT_FALSE(document->GetSaveDependencies());
    // A string that was not there is gone again, not left empty.
    EXPECT_FALSE(clipSettings.HasKey(u"Notes", u"Colour"));
    EXPECT_FALSE(settings.HasKey(u"Notes", u"Colour"));
    EXPECT_NE(Narrow(groups.GetName(3)), "sea");
    EXPECT_TRUE(library.mEntries.empty());
    EXPECT_TRUE(library.GetRoot()->mEntryIds.empty());
    EXPECT_TRUE(library.GetRoot()->mChildren.empty());

    for (int32_t i = 0; i < 8; ++i)
        ASSERT_NE(RedoLastChange(), 0) << i;
    EXPECT_EQ(drawing->GetColorIdx(), 3);
    EXPECT_TRUE(document->GetSaveDependencies());
    EXPECT_EQ(Narrow(settings.GetString(u"Notes", u"Colour", u"none")), "blue");
    EXPECT_EQ(Narrow(clipSettings.GetString(u"Notes", u"Colour", u"none")), "blue");
    ASSERT_EQ(library.GetRoot()->mChildren.size(), 1u);
    EXPECT_EQ(Narrow(library.GetRoot()->mChildren[0]->mName), "skies");
    ASSERT_EQ(library.mEntries.size(), 1u);
    EXPECT_EQ(library.GetRoot()->mEntryIds, std::vector<cGUID>{library.mEntries[0]->mId});
    EXPECT_EQ(groups.GetColor(3) & 0xffffffu, 0x0a141eu);
    ASSERT_EQ(CustomPanelList().size(), 1u);
    EXPECT_EQ(CustomPanelList().front()->id, panel);
    EXPECT_EQ(CustomPanelList().front()->owner, document);
}

} // namespace
