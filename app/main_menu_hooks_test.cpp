#include "app/main_menu_hooks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shared_state.h"
#include "document/clip_settings.h"
#include "document/document.h"
#include "document/internal/image_store_test_support.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/shot.h"
#include "document/undo.h"
#include "foundation/file_path.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "gui/internal/screen_test_support.h"
#include "gui/modal_loop.h"
#include "gui/menu.h"
#include "mainwindow/main_menu_contents.h"
#include "panels/undo_panel.h"
#include "platform/display_headless.h"
#include "platform/testing/temp_folder.h"
#include "sound/internal/sound_test_support.h"
#include "sound/track_mixer.h"

namespace {

class ProgramMenuHooks : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        SetMainClientSize(mRecord, 1000, 600);
        OpenMainMenu();
    }
    void TearDown() override {
        DeleteUndoPanel();
        CloseMainMenu();
        InstallMainMenuHooks(nullptr);
        cRequesterScreenTest::TearDown();
    }
};

} // namespace

// The Window menu ticks the undo panel's entry while the panel is open.
TEST_F(ProgramMenuHooks, UndoPanelEntryIsTickedWhileThePanelIsOpen) {
    EXPECT_FALSE(MainMenuHooks().IsPanelOpen("ToggleUndoPanel"));
    ShowUndoPanel();
    EXPECT_TRUE(MainMenuHooks().IsPanelOpen("ToggleUndoPanel"));
    EXPECT_FALSE(MainMenuHooks().IsPanelOpen("ToggleNavigatorPanel"));
    CloseUndoPanelWindow();
    EXPECT_FALSE(MainMenuHooks().IsPanelOpen("ToggleUndoPanel"));
}

namespace {

// Records the progress gauge of a reload: its title and its number of steps.
struct cRecordedGauge : nBase::nUserInteraction::cProgressBarDefault {
    static cWString title;
    static int32_t total;
    void SetTitle(const cWString& text) override { title = text; }
    void SetTotal(int32_t steps) override { total = steps; }
    static nBase::nUserInteraction::cProgressBarInterface* Make() { return new cRecordedGauge; }
};
cWString cRecordedGauge::title;
int32_t cRecordedGauge::total = -1;

// Two sound files on every mixer.
class cTwoSoundFiles : public nPlayback::cPlaybackHooks {
public:
    void CollectMixerSoundFiles(const nSound::cTrackMixer*, cFilePathList& files) override {
        files.AddUnique(cFilePath(u"/nowhere/a.wav"));
        files.AddUnique(cFilePath(u"/nowhere/b.wav"));
    }
};

} // namespace

// The Project and Clip menus' "reload sound files" reach the sound engine with the document's sound files and its
// search list of sound files, whose no-prompt flag they clear first.
TEST_F(ProgramMenuHooks, ReloadingSoundFilesReachesTheSoundEngine) {
    cTwoSoundFiles playback;
    nPlayback::InstallHooks(&playback);
    nBase::nUserInteraction::SetProgressBarFactory(&cRecordedGauge::Make);
    SetCurrentStoryboard(nullptr);
    auto* document = new cStoryboard(320, 200, 24.0, 1.0, 0, 0, false);
    SetCurrentStoryboard(document);
    document->mCurrentDrawing = document->InsertShot(0, true)->GetDrawing(0);
    ASSERT_NE(document->GetCurrentClip(), nullptr);

    struct cCase {
        const char* name;
        void (cMainMenuHooks::*command)();
    };
    const cCase cases[] = {{"Project menu", &cMainMenuHooks::ReloadDocumentSoundFiles},
                           {"Clip menu", &cMainMenuHooks::ReloadClipSoundFiles}};
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        document->GetSearchList(1).SetNoPrompt(true);
        cRecordedGauge::total = -1;
        (MainMenuHooks().*c.command)();
        EXPECT_FALSE(document->GetSearchList(1).IsNoPrompt());
        EXPECT_EQ(cRecordedGauge::total, 2);
        EXPECT_EQ(cRecordedGauge::title, nBase::nUserInteraction::LocalizedText(1450));
    }

    SetCurrentStoryboard(nullptr);
    delete document;
    nBase::nUserInteraction::SetProgressBarFactory(nullptr);
    nPlayback::InstallHooks(nullptr);
}

namespace {

// The file a test chooses in the file browser, typed into its name field when the browser shows.
nPlatform::cHeadlessDisplay* gBrowserDisplay = nullptr;
std::string gChosenFile;
bool gBrowserShown = false;

void ChooseInBrowser(void*) {
    if (gBrowserShown || FindModalRequester() == nullptr)
        return;
    gBrowserShown = true;
    gBrowserDisplay->PushText(gChosenFile);
    gBrowserDisplay->PushKey(0xff0d, true, "\r");
    gBrowserDisplay->PushKey(0xff0d, false);
}

std::vector<std::string> gNotices;
void RecordNotice(const cWString& text, const cWString&, bool) {
    gNotices.push_back(Narrow(text));
}

// Whether the menu's item of that id is ticked; false when there is no such item.
bool Ticked(cAIMenu* menu, int32_t id) {
    bool ticked = false;
    for (int32_t i = 0; menu != nullptr && i < menu->mCount; ++i)
        if (menu->mItems[i].id == id)
            ticked = (menu->mItems[i].flags & kMenuItemMarked) != 0;
    delete menu;
    return ticked;
}

} // namespace

// Load Sound of the Project menu and of the Clip menu: the file chosen in the file browser becomes a new track of the
// storyboard's own mixer or of the current clip's, and the info bar names the file, as the sound strip that would
// show it is not open.
TEST_F(ProgramMenuHooks, LoadSoundOfTheProjectAndClipMenusAddsTheChosenFileAndNamesIt) {
    cScopedDiskMap diskMap;
    ASSERT_TRUE(diskMap.IsOpen());
    cTempFolder folder;
    gChosenFile = folder.Path() + "/tone.wav";
    ASSERT_TRUE(WriteTestFile(gChosenFile, nSoundTest::SimpleWave(4410, 2, 44100)));
    gBrowserDisplay = mDisplay;
    const cCallbackFunctor chooser{ChooseInBrowser, nullptr, nullptr};
    AddIdleCallback(chooser, true);
    nBase::nUserInteraction::cMainWindowHooks hooks;
    hooks.setInfoBarText = RecordNotice;
    nBase::nUserInteraction::SetMainWindowHooks(hooks);
    SetCurrentStoryboard(nullptr);
    auto* document = new cStoryboard(320, 200, 24.0, 1.0, 0, 0, false);
    document->Activate();
    ASSERT_NE(GetCurrentProject(), nullptr);

    struct cCase {
        const char* name;
        void (*run)(int32_t id);
        nSound::cTrackMixer* mixer;
    };
    const cCase cases[] = {{"Project menu", RunProjectMenuItem, document->GetMixer()},
                           {"Clip menu", RunClipMenuItem, GetCurrentProject()->mAudioMixer}};
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.mixer, nullptr);
        const int32_t before = c.mixer->CountTracks();
        gBrowserShown = false;
        gNotices.clear();
        c.run(200);
        EXPECT_TRUE(gBrowserShown);
        EXPECT_EQ(c.mixer->CountTracks(), before + 1);
        ASSERT_EQ(gNotices.size(), 1u);
        EXPECT_NE(gNotices[0].find("tone.wav"), std::string::npos) << gNotices[0];
    }

    RemoveIdleCallback(chooser);
    nBase::nUserInteraction::SetMainWindowHooks(nBase::nUserInteraction::cMainWindowHooks());
    SetCurrentStoryboard(nullptr);
    SetActiveDocument(nullptr);
    delete document;
    FreeAllUndoRecords();
    gBrowserDisplay = nullptr;
}

// The File menu's "Acquire into" choice is the mode the scan places its images by and the settings save: one value,
// which the menu ticks.
TEST_F(ProgramMenuHooks, TheAcquireChoiceIsTheModeTheScanUses) {
    const struct {
        int32_t item;
        int32_t mode;
    } cases[] = {{44, 2}, {45, 1}, {46, 3}, {43, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        SetAcquireMode(c.mode == 0 ? 3 : 0);
        RunFileMenuItem(c.item);
        EXPECT_EQ(GetAcquireMode(), c.mode);
        for (int32_t item = 43; item <= 46; ++item)
            EXPECT_EQ(Ticked(BuildFileMenu(), item), item == c.item) << item;
    }
    SetAcquireMode(0);
}

namespace {

// The template name the user gives and the configuration set's folder.
struct cTemplateAnswer : nClipInfo::cClipInfoHooks {
    bool RequestString(const cWString&, cWString& text) override {
        text = cWString(u"Layout A/1");
        return true;
    }
    cFilePath GetConfigFolder() override { return PathOf(folder); }
    std::string folder;
};

} // namespace

// File > Save as Template writes the current clip into the set's "templates" folder under the name typed.
TEST_F(ProgramMenuHooks, SaveAsTemplateWritesTheCurrentClip) {
    cScopedDiskMap store;
    ASSERT_TRUE(store.IsOpen());
    cTempFolder folder;
    cTemplateAnswer answer;
    answer.folder = folder.Path();
    nClipInfo::InstallHooks(&answer);
    auto* document = new cStoryboard(40, 30, 24.0, 1.0, 0, 0, false);
    document->GetDrawingAt(0)->Activate();
    RunFileMenuItem(7);
    nClipInfo::InstallHooks(nullptr);
    const std::string written = ReadTestFile(folder.Path() + "/templates/Layout A_1");
    EXPECT_NE(written.find("width=40"), std::string::npos) << written;
    EXPECT_NE(written.find("name=Layout A/1"), std::string::npos) << written;
    SetCurrentStoryboard(nullptr);
    SetActiveDocument(nullptr);
    delete document;
}


// Clip > Merge joins the current clip with the next one; while the storyboard is locked both clips stay.
TEST_F(ProgramMenuHooks, ClipMenuMergeJoinsTheCurrentClipWithTheNext) {
    cScopedDiskMap store;
    ASSERT_TRUE(store.IsOpen());
    auto* document = new cStoryboard(40, 30, 24.0, 1.0, 0, 0, false);
    document->GetShot(0)->InsertNewDrawing(1);
    document->GetDrawingAt(0)->Activate();
    document->SetLocked(true);
    RunClipMenuItem(62);
    EXPECT_EQ(document->GetDrawingCount(), 2);
    document->SetLocked(false);
    RunClipMenuItem(62);
    EXPECT_EQ(document->GetDrawingCount(), 1);
    SetCurrentStoryboard(nullptr);
    SetActiveDocument(nullptr);
    delete document;
    FreeAllUndoRecords();
}
