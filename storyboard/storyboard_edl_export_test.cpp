/*
 * Tests the edit decision list export on a small two-clip storyboard in a temporary folder. The
 * first tests check the offered savers and the way settings are defaulted, stored and read back;
 * the later ones run real exports and look at the files, result codes, warnings and info bar
 * texts. Some call the export functions directly, others go through the dialog object without
 * opening its window, or through the re-export actions.
 */
#include "storyboard/storyboard_edl_export.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/document.h"
#include "document/internal/project_test_support.h"
#include "document/shot.h"
#include "formats/internal/file_test_support.h"
#include "formats/internal/warning_test_support.h"
#include "formats/savers/saver_registry.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/result_code.h"
#include "platform/testing/temp_folder.h"
#include "storyboard/storyboard_export_dialog.h"
#include "storyboard/storyboard_export_settings.h"

namespace {

const cWString kEdlTestSection(u"EDLExport");

// Gives each test a document board.crv with the drawings One and Two in its first shot, and the
// list of offered savers. Two is the current drawing, so a mode 1 run has to produce Two's media.
class StoryboardEdlExportTest : public cProjectTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cProjectTest::SetUp());
        mDocument = new cStoryboard(64, 48, 25.0, 1.0, 0, 0, false);
        mDocument->SetFilePath(PathOf(mFolder / "board.crv"));
        mDocument->GetShot(0)->InsertNewDrawing(1);
        mDocument->GetDrawingAt(0)->SetName(cWString(u"One"));
        mDocument->GetDrawingAt(1)->SetName(cWString(u"Two"));
        mDocument->SetCurrentDrawing(mDocument->GetDrawingAt(1));
        mSavers = ListEdlMediaSavers();
        // The tests use front() and back() of this list, which need at least one saver.
        ASSERT_FALSE(mSavers.empty());
    }

    cTempFolder mFolder;
    cStoryboard* mDocument = nullptr;
    std::vector<cSaverInfo*> mSavers;
};

TEST_F(StoryboardEdlExportTest, OnlyMovieSaversAreOfferedForClipMedia) {
    bool avi = false;
    for (cSaverInfo* row : mSavers) {
        EXPECT_NE(row->mId, kSaverIdPNG);
        EXPECT_NE(row->mId, kSaverIdTGA);
        avi = avi || row->mId == kSaverIdAVIBasic;
    }
    EXPECT_TRUE(avi);
}

TEST_F(StoryboardEdlExportTest, WithoutSettingsTheListGoesBesideTheProjectAtTheCameraFormat) {
    // The camera is changed after SetUp, which shows that the defaults are read from it at load
    // time.
    mDocument->GetCamera().width = 640;
    mDocument->GetCamera().height = 480;
    mDocument->GetCamera().frameRate = 24.0;
    cStoryboardEdlSettings settings;
    LoadEdlSettings(*mDocument, settings);
    EXPECT_EQ(Narrow(settings.fullResPath.GetText()), mFolder / "board.edl");
    // With no stored paths both resolutions fall back to the same list name.
    EXPECT_EQ(Narrow(settings.lowResPath.GetText()), mFolder / "board.edl");
    EXPECT_EQ(settings.lowResWidth, 640);
    EXPECT_EQ(settings.lowResHeight, 480);
    EXPECT_EQ(settings.lowResFrameRate, 24.0);
    EXPECT_FALSE(settings.copyAudio);
    EXPECT_EQ(settings.saver, mSavers.front());
    // Loading fills in defaults without writing them, so the document still counts as having no
    // settings.
    EXPECT_FALSE(HasEdlSettings(*mDocument, false));
}

TEST_F(StoryboardEdlExportTest, StoredSettingsAreReadBackAndAMissingKeyMeansNone) {
    mDocument->GetCamera().width = 640;
    mDocument->GetCamera().height = 480;
    cStoryboardEdlSettings settings;
    settings.fullResPath = PathOf(mFolder / "lists/full.edl");
    settings.lowResPath = PathOf(mFolder / "lists/low.edl");
    // lowResHeight is left at 0 on purpose of the round trip: it has no key, and the load below
    // must work it out as 320 * 480 / 640.
    settings.lowResWidth = 320;
    settings.lowResFrameRate = 12.5;
    settings.copyAudio = true;
    settings.saver = mSavers.back();
    SaveEdlSettings(*mDocument, settings);
    EXPECT_TRUE(HasEdlSettings(*mDocument, false));
    EXPECT_TRUE(HasEdlSettings(*mDocument, true));

    cStoryboardEdlSettings read;
    LoadEdlSettings(*mDocument, read);
    EXPECT_EQ(read.fullResPath, settings.fullResPath);
    EXPECT_EQ(read.lowResPath, settings.lowResPath);
    EXPECT_EQ(read.lowResWidth, 320);
    EXPECT_EQ(read.lowResHeight, 240); // the camera's proportions
    EXPECT_EQ(read.lowResFrameRate, 12.5);
    EXPECT_TRUE(read.copyAudio);
    EXPECT_EQ(read.saver, mSavers.back());

    // A saver that is no longer offered falls back to the first one.
    mDocument->GetSettings().SetInt(kEdlTestSection, cWString(u"SaverInfo"), kSaverIdPNG);
    LoadEdlSettings(*mDocument, read);
    EXPECT_EQ(read.saver, mSavers.front());

    for (const char16_t* key : {u"CopyAudioFiles", u"SaverInfo", u"PathFileFullRes"}) {
        // Saving again in each round puts back the key removed in the round before, so exactly one
        // key is missing at each check.
        SaveEdlSettings(*mDocument, settings);
        mDocument->GetSettings().RemoveKey(kEdlTestSection, cWString(key));
        EXPECT_FALSE(HasEdlSettings(*mDocument, false)) << Narrow(cWString(key));
    }
    EXPECT_TRUE(HasEdlSettings(*mDocument, true)); // the low-resolution path is still there
}

TEST_F(StoryboardEdlExportTest, ARunWritesTheListAndMediaThenAReRunRendersOnlyTheCurrentClip) {
    cStoryboardEdlSettings settings;
    LoadEdlSettings(*mDocument, settings);
    cFilePath written;
    ASSERT_EQ(RunEdlExport(*mDocument, settings, false, 0, &written), 0);
    EXPECT_EQ(Narrow(written.GetText()), mFolder / "board.edl");
    // The successful run itself stored the settings; the test never calls SaveEdlSettings.
    EXPECT_TRUE(HasEdlSettings(*mDocument, false));
    EXPECT_FALSE(FileBytes(mFolder / "board.edl").empty());
    EXPECT_FALSE(FileBytes(mFolder / "One.avi").empty());
    EXPECT_FALSE(FileBytes(mFolder / "Two.avi").empty());

    // The low-resolution re-run of the current clip goes into the low-resolution list's folder.
    settings.lowResPath = PathOf(mFolder / "low/board.edl");
    settings.lowResWidth = 32;
    settings.lowResHeight = 24;
    bool wrote = false;
    ASSERT_EQ(RunEdlExport(*mDocument, settings, true, 1, &written, &wrote), 0);
    EXPECT_TRUE(wrote);
    EXPECT_EQ(Narrow(written.GetText()), mFolder / "low/Two.avi");
    EXPECT_FALSE(FileBytes(mFolder / "low/Two.avi").empty());
    // Mode 1 must leave the other clip and the list alone: neither file appears in the
    // low-resolution folder.
    EXPECT_TRUE(FileBytes(mFolder / "low/One.avi").empty());
    EXPECT_TRUE(FileBytes(mFolder / "low/board.edl").empty());

    // Without a media saver nothing is built.
    settings.saver = nullptr;
    EXPECT_EQ(RunEdlExport(*mDocument, settings, false, 0, &written), FourCC(" req"));
}

TEST_F(StoryboardEdlExportTest, AListPathNamingAFolderIsRefusedWithAWarning) {
    cReaderWarnings warnings({{9580515, u"The list path names a folder."}});
    // The stored value is the temporary folder itself. Loading adds no extension to a folder, so
    // the path reaches the check unchanged.
    mDocument->GetSettings().SetString(kEdlTestSection, cWString(u"PathFileFullRes"), Wide(mFolder.Path()));
    ASSERT_EQ(GetCurrentStoryboard(), mDocument);
    // The export button of the dialog's EDL tab.
    cPanelStoryboardExport panel;
    panel.mTab = kStoryboardExportTabEDL;
    EXPECT_EQ(panel.ExportButton(kSbxExport), FourCC("nofi"));
    EXPECT_EQ(cReaderWarnings::Messages(), (std::vector<std::string>{"The list path names a folder."}));
    EXPECT_TRUE(mFolder.Names().empty());
    // The refused run saved nothing: the path key set above is there, but the saver and audio keys
    // are not.
    EXPECT_FALSE(HasEdlSettings(*mDocument, false));
}

// The hook lambda below captures nothing, so the texts it receives are collected in a global.
std::vector<std::string> gEdlTestInfoBar;

TEST_F(StoryboardEdlExportTest, TheInfoBarNamesTheFileOrThatNothingWasWritten) {
    const nBase::nUserInteraction::cMainWindowHooks kept = nBase::nUserInteraction::GetMainWindowHooks();
    nBase::nUserInteraction::cMainWindowHooks hooks = kept;
    hooks.setInfoBarText = [](const cWString& text, const cWString&, bool) { gEdlTestInfoBar.push_back(Narrow(text)); };
    nBase::nUserInteraction::SetMainWindowHooks(hooks);
    nBase::nUserInteraction::SetLocalizedTextHook([](uint32_t identifier) -> const cWString& {
        // The hook returns a reference, so the two texts are static and outlive the call.
        static const cWString written(u"written "), notWritten(u"not written ");
        return identifier == 9580590 ? written : identifier == 9580591 ? notWritten : Text(identifier);
    });
    gEdlTestInfoBar.clear();
    {
        cPanelStoryboardExport panel;
        panel.mTab = kStoryboardExportTabEDL;
        // This full export also stores the settings, which the re-export actions below need to run
        // without opening the dialog.
        EXPECT_EQ(panel.ExportButton(kSbxExport), 0);
    }
    StoryboardReExportEdlFullRes();
    // A hidden current clip has no media to render again.
    mDocument->GetDrawingAt(1)->SetHidden(true);
    StoryboardReExportEdlFullRes();
    nBase::nUserInteraction::SetMainWindowHooks(kept);
    // Three runs give three lines: the full export names the list, the first re-export names the
    // current clip's media, and the one with the clip hidden names the same media as not written.
    EXPECT_EQ(gEdlTestInfoBar,
              (std::vector<std::string>{"written " + (mFolder / "board.edl"), "written " + (mFolder / "Two.avi"),
                                        "not written " + (mFolder / "Two.avi")}));
}

} // namespace
