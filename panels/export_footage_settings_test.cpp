#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "document/document.h"
#include "document/internal/image_store_test_support.h"
#include "document/internal/project_test_support.h"
#include "document/multi_project.h"
#include "document/shot.h"
#include "formats/savers/saver_registry.h"
#include "formats/sequence_saving.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "panels/export_footage_panel.h"

namespace {

// A configuration set of its own, a project of 64 x 32 at 24 frames per second with its camera at 40 x 30, 12 frames
// per second, and the program-wide settings at their start values.
class ExportFootageSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mDiskMap.IsOpen());
        WriteTestFile(mBase + "/install/Default Config/config.ini", "[Main]\n");
        std::filesystem::create_directories(mBase + "/root");
        cConfigManager::Get()->Initialise(PathOf(mBase + "/install"), Wide(mBase + "/root"));
        ResetExportFootageSettings();
        mSaverBefore = GetCurrentSaverId();
        SetCurrentSaverId(kSaverIdPNG);
        mDocument = new cStoryboard(64, 32, 24.0, 1.0, 0, 0, false);
        cStoryboardCamera& camera = mDocument->GetCamera();
        camera.width = 40;
        camera.height = 30;
        camera.frameRate = 12.0;
        mClip = mDocument->GetShot(0)->GetDrawing(0)->GetContent();
        mClip->mName = cWString(u"Walk");
    }
    void TearDown() override {
        CloseDocumentsOpenedSince(mDocumentsBefore);
        ResetExportFootageSettings();
        SetCurrentSaverId(mSaverBefore);
        cConfigManager::Destroy();
    }

    static std::string Stored(const char16_t* key) {
        return Narrow(GetConfigString(u"ExportFootage", cWString(key), u"<absent>"));
    }
    static void Store(const char16_t* key, const char16_t* value) {
        SetConfigString(u"ExportFootage", cWString(key), cWString(value));
    }
    std::string Footage(cConfigFile& file, const char16_t* key) {
        return Narrow(file.GetString(cWString(u"Footage"), cWString(key), u"<absent>"));
    }

    cTempFolder mFolder;
    const std::string mBase = mFolder.Path();
    cScopedEnv mConfigHome{"XDG_CONFIG_HOME", mBase + "/xdg"};
    const int32_t mDocumentsBefore = CountOpenDocuments();
    cScopedDiskMap mDiskMap;
    int32_t mSaverBefore = 0;
    cStoryboard* mDocument = nullptr;
    cMultiProject* mClip = nullptr;
};

// Without a section "ExportFootage" the panel starts at the values of program start, and closing it writes every key
// under its own name: flags as "1" or "0", numbers as decimal text.
TEST_F(ExportFootageSettingsTest, AnEmptyConfigurationGivesTheStartValuesAndClosingWritesEveryKey) {
    {
        cPanelExportFootage state(mClip);
        const cExportFootageSettings& s = ExportFootageSettings();
        EXPECT_EQ(s.tab, kExportScopeClip);
        // The start value "Animation" is no choice of the PNG saver's: the panel starts on its "Sequence".
        EXPECT_EQ(s.sequenceMode, 1);
        EXPECT_EQ(s.projectMode, kExportClipLayeredPSD);
        EXPECT_TRUE(s.keepAspect && s.correctAspect && s.stretchToProjectRate && s.exportAudio);
        EXPECT_FALSE(s.splitShots || s.timeInterpolation || s.blendMask || s.notes);
        EXPECT_EQ(Narrow(s.aePatternFolder), "[%3li] %ln");
        EXPECT_EQ(Narrow(s.aePatternFile), "[%4ii] %ln");
        EXPECT_EQ(state.mDocument, mDocument);
        EXPECT_EQ(state.mOutputPath.Length(), 0);
        EXPECT_EQ(state.mSavedBrushCurrent, -1);
        EXPECT_EQ(state.mWindowRect.x, 100);
        EXPECT_EQ(state.mWindowRect.width, 859);
        EXPECT_EQ(state.mWindowRect.height, 506);
        EXPECT_EQ(Stored(u"Tab"), "<absent>");
        state.mWindowRect.x = 250;
        state.mOutputPath = cWString(u"/tmp/out.png");
    }
    const struct {
        const char16_t* key;
        const char* text;
    } written[] = {
        {u"WIN_X", "250"},
        {u"WIN_Y", "100"},
        {u"KeepAspect", "1"},
        {u"Tab", "1"},
        {u"CorrectAspect", "1"},
        {u"TimeInterpolation", "0"},
        {u"SplitShots", "0"},
        {u"SequenceMode", "1"},
        {u"SequenceModeLayer", "0"},
        {u"ProjectMode", "10002"},
        {u"Path", "/tmp/out.png"},
        {u"FlixSend", "1"},
        {u"AEOnlyVisibleLayers", "1"},
        {u"AEPatternFile", "[%4ii] %ln"},
        {u"SpriteGeneratorSpace", "0"},
        {u"Notes", "0"},
    };
    for (const auto& row : written)
        EXPECT_EQ(Stored(row.key), row.text) << Narrow(cWString(row.key));
    EXPECT_NE(Stored(u"Slate_visible"), "<absent>") << "the slate goes under the prefix Slate";
}

// A flag is on exactly when its text begins with 1; numbers are decimal and a text that is no number reads as 0
// (for "Tab" the project scope); any non-zero "AEOnlyVisibleLayers" reads as 1 and is written back as 1.
TEST_F(ExportFootageSettingsTest, StoredTextsReadByTheFlagAndNumberRules) {
    const struct {
        const char16_t* keepAspect;
        const char16_t* tab;
        const char16_t* visible;
        bool aspect;
        int32_t scope;
        int32_t onlyVisible;
    } cases[] = {
        {u"1", u"3", u"0", true, 3, 0},       {u"10", u"2", u"5", true, 2, 1},   {u"01", u"abc", u"1", false, 0, 1},
        {u"yes", u"-1", u"-7", false, -1, 1}, {u" 1", u"1x", u"x", false, 1, 0}, {u"", u"", u"", false, 0, 0},
    };
    for (const auto& c : cases) {
        Store(u"KeepAspect", c.keepAspect);
        Store(u"Tab", c.tab);
        Store(u"AEOnlyVisibleLayers", c.visible);
        {
            cPanelExportFootage state(mClip);
            EXPECT_EQ(ExportFootageSettings().keepAspect, c.aspect) << Narrow(cWString(c.keepAspect));
            EXPECT_EQ(ExportFootageSettings().tab, c.scope) << Narrow(cWString(c.tab));
            EXPECT_EQ(ExportFootageSettings().aeOnlyVisibleLayers, c.onlyVisible) << Narrow(cWString(c.visible));
        }
        EXPECT_EQ(Stored(u"AEOnlyVisibleLayers"), c.onlyVisible != 0 ? "1" : "0");
        EXPECT_EQ(Stored(u"KeepAspect"), c.aspect ? "1" : "0");
    }
}

// A missing key keeps the value in memory from an earlier opening, except the path and the pattern texts, which fall
// back to their own defaults.
TEST_F(ExportFootageSettingsTest, AMissingKeyKeepsTheValueInMemory) {
    cExportFootageSettings& s = ExportFootageSettings();
    s.splitShots = true;
    s.sequenceMode = 0;
    s.spriteGeneratorSpace = 7;
    s.csvExposureLabel = cWString(u"Exp");
    s.path = cWString(u"/old/path.png");
    s.aePatternFile = cWString(u"custom");
    Store(u"SpriteGeneratorSpace", u"3");
    cPanelExportFootage state(mClip);
    EXPECT_TRUE(s.splitShots);
    EXPECT_EQ(s.sequenceMode, 0);
    EXPECT_EQ(s.spriteGeneratorSpace, 3);
    EXPECT_EQ(Narrow(s.csvExposureLabel), "Exp");
    EXPECT_EQ(s.path.Length(), 0);
    EXPECT_EQ(state.mOutputPath.Length(), 0);
    EXPECT_EQ(Narrow(s.aePatternFile), "[%4ii] %ln");
}

// The saver check runs right after "Tab" is read and sees the format of the earlier opening: the AfterEffects format
// in memory turns a GIF saver into PNG even when the configuration names another format; a BMP saver stays.
TEST_F(ExportFootageSettingsTest, TheSaverCheckSeesTheFormatInMemory) {
    const struct {
        int32_t saver;
        int32_t tabInMemory;
        int32_t formatInMemory;
        int32_t expected;
    } cases[] = {
        {kSaverIdGIF, 2, kExportClipAfterEffects, kSaverIdPNG},
        {kSaverIdBMP, 2, kExportClipAfterEffects, kSaverIdBMP},
        {kSaverIdGIF, 2, kExportClipLayeredPSD, kSaverIdGIF},
        {kSaverIdGIF, 1, kExportClipAfterEffects, kSaverIdGIF},
    };
    for (const auto& c : cases) {
        ExportFootageSettings().tab = c.tabInMemory;
        ExportFootageSettings().projectMode = c.formatInMemory;
        Store(u"Tab", cWString::Format(u"%d", c.tabInMemory).Text());
        Store(u"ProjectMode", u"10002");
        SetCurrentSaverId(c.saver);
        cPanelExportFootage state(mClip);
        EXPECT_EQ(GetCurrentSaverId(), c.expected) << c.saver << " " << c.formatInMemory;
        EXPECT_EQ(ExportFootageSettings().projectMode, kExportClipLayeredPSD);
    }
}

// The clip-structure mode follows the format, the sequence mode the saver (one file per frame for PNG, one file for
// an animation saver).
TEST_F(ExportFootageSettingsTest, NormalisingBringsTheModesInLine) {
    const struct {
        int32_t format;
        int32_t layerIn;
        int32_t layerOut;
        int32_t saver;
        int32_t modeIn;
        int32_t modeOut;
    } cases[] = {
        {kExportClipLayeredPSD, 2, 1, kSaverIdPNG, 2, 1},
        {kExportClipLayeredPSD, 3, 3, kSaverIdPNG, 1, 1},
        {kExportClipFlix, 3, 1, kSaverIdPNG, 0, 0},
        {kExportClipAfterEffects, 0, 1, kSaverIdGIF, 1, 2},
        {kExportClipSpriteSheet, 3, 0, kSaverIdAVIBasic, 2, 2},
        {kExportClipCSV, 3, 3, kSaverIdAVIBasic, 1, 2},
    };
    for (const auto& c : cases) {
        cExportFootageSettings& s = ExportFootageSettings();
        s.projectMode = c.format;
        s.sequenceModeLayer = c.layerIn;
        s.sequenceMode = c.modeIn;
        SetCurrentSaverId(c.saver);
        NormalizeSequenceModes();
        EXPECT_EQ(s.sequenceModeLayer, c.layerOut) << c.format << " " << c.layerIn;
        EXPECT_EQ(s.sequenceMode, c.modeOut) << c.saver << " " << c.modeIn;
    }
}

// Each view keeps its own target group in the document's section "Footage": a project exported at 1280 x 720, 25
// frames per second in the own-size view comes back with those values there, while the camera view starts from the
// camera and keeps what was stored for it. Switching stores the old view's group before the new one is read.
TEST_F(ExportFootageSettingsTest, EachViewKeepsItsOwnTargetValuesInTheDocument) {
    ExportFootageSettings().tab = kExportScopeProject;
    Store(u"Tab", u"0");
    {
        cPanelExportFootage state(mClip);
        state.LoadSourceValues();
        EXPECT_EQ(state.mView, 0);
        EXPECT_EQ(state.mTargetWidth, 64);
        EXPECT_EQ(state.mTargetHeight, 32);
        EXPECT_DOUBLE_EQ(state.mTargetFrameRate, 24.0);
        state.mTargetWidth = 1280;
        state.mTargetHeight = 720;
        state.mTargetFrameRate = 25.0;
        state.mTargetPixelAspect = 1.0 / 0.9;
        state.StoreProjectValues();
        // To the camera view: the own-size group first, then the view, then the camera's group.
        state.mTargetWidth = 1300;
        state.StoreProjectValues();
        state.mView = 1;
        state.StoreView();
        state.LoadProjectValues();
        EXPECT_EQ(state.mTargetWidth, 40);
        EXPECT_EQ(state.mTargetHeight, 30);
        EXPECT_DOUBLE_EQ(state.mTargetFrameRate, 12.0);
        state.mTargetWidth = 20;
        state.StoreAll();
    }
    cConfigFile& settings = mDocument->GetSettings();
    EXPECT_EQ(Footage(settings, u"Export_Width"), "1300");
    EXPECT_EQ(Footage(settings, u"Export_Height"), "720");
    EXPECT_EQ(Footage(settings, u"Export_PixelAspectRatio"), "1.1111111111111112");
    EXPECT_EQ(Footage(settings, u"Export_FrameRate"), "25");
    EXPECT_EQ(Footage(settings, u"Export_CameraWidth"), "20");
    EXPECT_EQ(Footage(settings, u"Export_View"), "1");
    EXPECT_EQ(Footage(mClip->mSettings, u"Export_Path"), "<absent>") << "the project scope keeps its path itself";

    cPanelExportFootage again(mClip);
    again.LoadSourceValues();
    EXPECT_EQ(again.mView, 1);
    EXPECT_EQ(again.mTargetWidth, 20);
    again.mView = 0;
    again.LoadProjectValues();
    EXPECT_EQ(again.mTargetWidth, 1300);
    EXPECT_DOUBLE_EQ(again.mTargetFrameRate, 25.0);
}

// The path and the range live with the document in the project scope and with the clip in the clip scopes; the
// brush scope keeps nothing per project. Without a stored path each scope starts from its own default.
TEST_F(ExportFootageSettingsTest, PathAndRangeAreKeptPerScope) {
    const std::string here = std::filesystem::current_path().string();
    const struct {
        int32_t scope;
        const char* defaultPath;
        bool inDocument;
        bool inClip;
    } unsaved[] = {
        {kExportScopeProject, "", true, false},
        {kExportScopeClip, "/Walk", false, true},
        {kExportScopeClipStructure, "/Walk", false, true},
    };
    for (const auto& c : unsaved) {
        mDocument->GetSettings().RemoveSection(cWString(u"Footage"));
        mClip->mSettings.RemoveSection(cWString(u"Footage"));
        ExportFootageSettings().tab = c.scope;
        Store(u"Tab", cWString::Format(u"%d", c.scope).Text());
        cPanelExportFootage state(mClip);
        state.LoadSourceValues();
        // An unsaved project is named by its title.
        const std::string expected = here + (*c.defaultPath != 0 ? c.defaultPath : "/" + Narrow(mDocument->GetTitle()));
        EXPECT_EQ(Narrow(state.mOutputPath), expected) << c.scope;
        state.mCurrentFrame = 3;
        state.mMarkIn = 1;
        state.mMarkOut = 4;
        state.StoreAll();
        EXPECT_EQ(Footage(mDocument->GetSettings(), u"Export_MarkOut"), c.inDocument ? "4" : "<absent>") << c.scope;
        EXPECT_EQ(Footage(mClip->mSettings, u"Export_CurrentImage"), c.inClip ? "3" : "<absent>") << c.scope;
        EXPECT_EQ(Footage(c.inDocument ? mDocument->GetSettings() : mClip->mSettings, u"Export_Path"), expected);
    }

    // A saved project: its own path for the project scope, its folder with the clip's title for the clip scopes; a
    // stored path wins over the default.
    mDocument->SetFilePath(PathOf(mBase + "/films/board.crvp"));
    mDocument->GetSettings().RemoveSection(cWString(u"Footage"));
    mClip->mSettings.RemoveSection(cWString(u"Footage"));
    ExportFootageSettings().tab = kExportScopeClip;
    Store(u"Tab", u"1");
    {
        cPanelExportFootage state(mClip);
        state.LoadSourceValues();
        EXPECT_EQ(Narrow(state.mOutputPath), mBase + "/films/Walk");
        state.mOutputPath = Wide(mBase + "/elsewhere/walk.png");
        state.StoreAll();
    }
    cPanelExportFootage state(mClip);
    state.LoadSourceValues();
    EXPECT_EQ(Narrow(state.mOutputPath), mBase + "/elsewhere/walk.png");
    ExportFootageSettings().tab = kExportScopeProject;
    state.LoadSourceValues();
    EXPECT_EQ(Narrow(state.mOutputPath), mBase + "/films/board.crvp");

    // The brush scope stores nothing.
    mDocument->GetSettings().RemoveSection(cWString(u"Footage"));
    ExportFootageSettings().tab = kExportScopeBrush;
    state.StoreAll();
    EXPECT_EQ(Footage(mDocument->GetSettings(), u"Export_View"), "<absent>");
}

} // namespace
