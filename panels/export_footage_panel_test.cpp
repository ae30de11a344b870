#include "panels/export_footage_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "config/localisation.h"
#include "document/document.h"
#include "document/internal/image_store_test_support.h"
#include "document/internal/project_test_support.h"
#include "document/multi_project.h"
#include "document/shot.h"
#include "formats/savers/file_format_saver.h"
#include "formats/savers/saver_mode.h"
#include "formats/savers/saver_registry.h"
#include "formats/sequence_saving.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "gui/button.h"
#include "gui/input_state.h"
#include "gui/internal/screen_test_support.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "panels/export_footage_gadgets.h"
#include "panels/internal/menu_click_test_support.h"
#include "panels/page_sizes.h"
#include "platform/display_headless.h"
#include "shell/input_queue.h"
#include "tools/framework/tool.h"

namespace {

// The rows to click in the next popup menus; the panel's own window is never taken for a menu.
nMenuClickTest::cMenuRowClicks gExportPanelMenu;

void ClickExportPanelMenuRow(void*) {
    nMenuClickTest::ClickNextMenuRow(gExportPanelMenu);
}

// A configuration set of its own, a clip of 64 x 32 at 24 frames per second made current, the program-wide settings
// at their start values and PNG as the current saver; the panel's window is made without its modal run.
class ExportFootagePanel : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        SetUiScale(1);
        ASSERT_TRUE(mDiskMap.IsOpen());
        WriteTestFile(mBase + "/install/Default Config/config.ini", "[Main]\n");
        WriteTestFile(mBase + "/install/data/pagesize.conf",
                      "[PageSize]\nConfig = \"HD 720p/25\" 1280 720 25 1 0\nConfig = \"PAL 4:3\" 720 576 25 0.9375 1\n");
        std::filesystem::create_directories(mBase + "/root");
        cConfigManager::Get()->Initialise(PathOf(mBase + "/install"), Wide(mBase + "/root"));
        ResetExportFootageSettings();
        SetLocalizedText(nullptr, 3158, "Custom", 0, cWString(u"Custom"));
        SetLocalizedText(nullptr, 3159, "Source size", 0, cWString(u"Source size"));
        SetLocalizedText(nullptr, 1076, "This project", 0, cWString(u"This project"));
        mSaverBefore = GetCurrentSaverId();
        SetCurrentSaverId(kSaverIdPNG);
        ResetInputQueue();
        mDisplay->UseManualClock(100000);
        mDocument = new cStoryboard(64, 32, 24.0, 1.0, 0, 0, false);
        mDocument->Activate();
        mClip = mDocument->GetShot(0)->GetDrawing(0)->GetContent();
    }
    void TearDown() override {
        RemoveIdleCallback(cCallbackFunctor{ClickExportPanelMenuRow, nullptr, nullptr});
        mPanel.reset();
        CloseDocumentsOpenedSince(mDocumentsBefore);
        ResetExportFootageSettings();
        SetCurrentSaverId(mSaverBefore);
        ResetSaverInfoList();
        cConfigManager::Destroy();
        ResetInputQueue();
        cRequesterScreenTest::TearDown();
    }

    // The panel on the clip, its source made and its window laid out.
    cPanelExportFootage& Open() {
        mPanel = std::make_unique<cPanelExportFootage>(mClip);
        cPanelExportFootage& p = *mPanel;
        EXPECT_TRUE(p.InitSource());
        cAIRequester* window =
            CreateRequester(cIntRect{false, 0, 0, 859, 506}, 0x2000010, cWString(u"Export"), OnExportFootageEvent);
        EXPECT_NE(window, nullptr);
        p.mRequester = window;
        cAIRequester::SetUserData(window, &p);
        p.Rebuild(2);
        return p;
    }
    // A text typed into a field and committed.
    void Commit(int32_t gadget, const char16_t* text) {
        cAIRequester* window = mPanel->mRequester;
        ASSERT_TRUE(window->HasGadget(gadget)) << gadget;
        cAIRequester::SetStringGadgetText(window, gadget, cWString(text));
        cAIPointerEvent event;
        event.gadget = gadget;
        OnExportFootageEvent(window, 201, &event);
    }
    // A press on a value field whose popup gets the row given clicked.
    void ChooseRow(int32_t gadget, int32_t row, int32_t count = 0) {
        cAIRequester* window = mPanel->mRequester;
        ASSERT_TRUE(window->HasGadget(gadget)) << gadget;
        gExportPanelMenu = nMenuClickTest::cMenuRowClicks{window, mDisplay, {row}, {}, count};
        AddIdleCallback(cCallbackFunctor{ClickExportPanelMenuRow, nullptr, nullptr}, true);
        int32_t x = 0;
        int32_t y = 0;
        ASSERT_EQ(window->GadgetToScreen(gadget, 20, 8, &x, &y), 1);
        GetInputState().windowX = x;
        GetInputState().windowY = y;
        cAIPointerEvent press;
        press.gadget = gadget;
        OnExportFootageEvent(window, 200, &press);
        RemoveIdleCallback(cCallbackFunctor{ClickExportPanelMenuRow, nullptr, nullptr});
        EXPECT_TRUE(gExportPanelMenu.rows.empty()) << "a menu opened";
    }
    std::string Shown(int32_t gadget) const {
        cAIRequester* window = mPanel->mRequester;
        if (cAIButton* found = cAIRequester::FindGadget(window, gadget); found != nullptr && found->mText == nullptr)
            return Narrow(found->mLabel);
        return Narrow(cAIRequester::GetGadgetText(window, gadget));
    }
    bool Has(int32_t gadget) const { return mPanel->mRequester->HasGadget(gadget); }

    cTempFolder mFolder;
    const std::string mBase = mFolder.Path();
    cScopedEnv mConfigHome{"XDG_CONFIG_HOME", mBase + "/xdg"};
    cScopedDiskMap mDiskMap;
    const int32_t mDocumentsBefore = CountOpenDocuments();
    int32_t mSaverBefore = 0;
    cStoryboard* mDocument = nullptr;
    cMultiProject* mClip = nullptr;
    std::unique_ptr<cPanelExportFootage> mPanel;
};

// With the lock on, a typed side gives the other one in the source's 2:1 proportion, rounded; off, the other side
// stays. Sizes are at least 1.
TEST_F(ExportFootagePanel, TheAspectLockKeepsTheSourcesProportion) {
    const struct {
        bool lock;
        int32_t gadget;
        const char16_t* typed;
        int32_t width;
        int32_t height;
    } cases[] = {
        {true, kExportWidth, u"1280", 1280, 640}, {true, kExportHeight, u"101", 202, 101},
        {true, kExportWidth, u"3", 3, 2},         {true, kExportWidth, u"0", 1, 1},
        {false, kExportWidth, u"1280", 1280, 32}, {false, kExportHeight, u"7", 64, 7},
    };
    for (const auto& c : cases) {
        cPanelExportFootage& p = Open();
        ExportFootageSettings().keepAspect = c.lock;
        // The project keeps the last case's size: each case starts from the source's.
        p.mTargetWidth = 64;
        p.mTargetHeight = 32;
        Commit(c.gadget, c.typed);
        EXPECT_EQ(p.mTargetWidth, c.width) << Narrow(cWString(c.typed));
        EXPECT_EQ(p.mTargetHeight, c.height) << Narrow(cWString(c.typed));
        EXPECT_EQ(Shown(kExportWidth), std::to_string(c.width));
        EXPECT_EQ(Shown(kExportHeight), std::to_string(c.height));
        // The values went to the project's own settings.
        EXPECT_EQ(mDocument->GetSettings().GetInt(cWString(u"Footage"), cWString(u"Export_Width"), 0), c.width);
    }
    // The rule itself: with the lock off nothing follows.
    cPanelExportFootage& p = Open();
    ExportFootageSettings().keepAspect = false;
    p.mTargetWidth = 500;
    p.mTargetHeight = 32;
    p.KeepOutputAspect(true);
    EXPECT_EQ(p.mTargetHeight, 32);
    ExportFootageSettings().keepAspect = true;
    p.KeepOutputAspect(true);
    EXPECT_EQ(p.mTargetHeight, 250);
}

// Opening from a tool exports the brush; opening otherwise keeps the scope the settings hold.
TEST_F(ExportFootagePanel, TheRecordFromAToolSelectsTheBrushScope) {
    SetConfigString(u"ExportFootage", cWString(u"Tab"), cWString(u"0"));
    cTool tool{};
    {
        cExportFootage fromTool(mClip, &tool);
        EXPECT_EQ(ExportFootageSettings().tab, kExportScopeBrush);
        EXPECT_EQ(fromTool.mTool, &tool);
    }
    SetConfigString(u"ExportFootage", cWString(u"Tab"), cWString(u"0"));
    {
        cExportFootage plain(mClip, nullptr);
        EXPECT_EQ(ExportFootageSettings().tab, kExportScopeProject);
    }
    // The clean-up callback of the opener's object runs with the record's end.
    static int32_t cleaned = 0;
    {
        cExportFootage owned(mClip, nullptr);
        owned.mOwner = &cleaned;
        owned.mOwnerCleanup = [](void* owner) { ++*static_cast<int32_t*>(owner); };
    }
    EXPECT_EQ(cleaned, 1);
}

// The size presets: the source's own values first, then the presets by name; the label names the matching preset with
// its "/" as blanks, and the source's values when the target is the source.
TEST_F(ExportFootagePanel, ASizePresetSetsTheTargetAndItsLabel) {
    cPanelExportFootage& p = Open();
    // The project's own entry matches the source too.
    EXPECT_EQ(Shown(kExportSizePreset), "Source size (This project)");
    const cPointerArray& presets = GetPageSizes(true);
    int32_t hd = -1;
    int32_t pal = -1;
    for (int32_t i = 0; i < presets.Count(); ++i) {
        if (PageSizeAt(presets, i)->name == "HD 720p/25")
            hd = i;
        if (PageSizeAt(presets, i)->name == "PAL 4:3")
            pal = i;
    }
    ASSERT_GE(hd, 0);
    ASSERT_GE(pal, 0);
    ChooseRow(kExportSizePreset, 1 + hd);
    EXPECT_EQ(p.mTargetWidth, 1280);
    EXPECT_EQ(p.mTargetHeight, 720);
    EXPECT_EQ(p.mTargetFrameRate, 25.0);
    EXPECT_EQ(p.mTargetPixelAspect, 1.0);
    EXPECT_EQ(Shown(kExportSizePreset), "HD 720p 25");
    EXPECT_EQ(Shown(kExportRate), "25.000");
    ChooseRow(kExportSizePreset, 1 + pal);
    EXPECT_EQ(p.mTargetWidth, 720);
    EXPECT_EQ(p.mTargetFieldOrder, 1);
    EXPECT_EQ(p.mTargetPixelAspect, 0.9375);
    EXPECT_EQ(Shown(kExportRatio), "1.067");
    EXPECT_EQ(Shown(kExportSizePreset), "PAL 4:3");
    // Back to the source's own values.
    ChooseRow(kExportSizePreset, 0);
    EXPECT_EQ(p.mTargetWidth, 64);
    EXPECT_EQ(p.mTargetHeight, 32);
    EXPECT_EQ(p.mTargetFrameRate, 24.0);
    EXPECT_EQ(p.mTargetFieldOrder, 0);
    EXPECT_EQ(Shown(kExportSizePreset), "Source size (This project)");
    // A size no preset has is custom.
    Commit(kExportWidth, u"100");
    EXPECT_EQ(Shown(kExportSizePreset), "Custom");
}

// Typed values are held in their ranges.
TEST_F(ExportFootagePanel, TypedRatesAndRatiosAreHeldInTheirRanges) {
    cPanelExportFootage& p = Open();
    Commit(kExportRate, u"500");
    EXPECT_EQ(Shown(kExportRate), "100.000");
    Commit(kExportRatio, u"0");
    EXPECT_EQ(Shown(kExportRatio), "0.100");
    EXPECT_DOUBLE_EQ(p.mTargetPixelAspect, 10.0);
}

// Which format rows show follows the current saver and its colour mode: the palette rows for a palette, alpha for
// RGBA, compression where the options apply it; the sound toggle only for a saver that writes sound and a clip with
// sound; the options button only for a format with options.
TEST_F(ExportFootagePanel, TheFormatRowsFollowTheSaverAndItsColourMode) {
    const struct {
        int32_t saver;
        int32_t mode;
        bool palette;
        bool alpha;
        bool compression;
        bool options;
    } cases[] = {
        {kSaverIdPNG, cSaverMode::kModeRGBA, false, true, true, false},
        {kSaverIdPNG, cSaverMode::kModePalette, true, false, true, false},
        {kSaverIdGIF, cSaverMode::kModePalette, true, false, false, false},
        {kSaverIdJPEG, cSaverMode::kModeRGB, false, false, true, false},
        {kSaverIdTGA, cSaverMode::kModeRGBA, false, true, false, true},
        {kSaverIdVBX, cSaverMode::kModeRGB, false, false, false, true},
    };
    for (const auto& c : cases) {
        SetCurrentSaverId(c.saver);
        {
            std::unique_ptr<cFileFormatSaver> saver(CreateSaver(c.saver));
            ASSERT_NE(saver, nullptr);
            saver->GetOptions()->SetMode(c.mode);
            ASSERT_EQ(saver->GetOptions()->GetMode(), c.mode) << c.saver;
        }
        Open();
        const std::string label = std::to_string(c.saver);
        EXPECT_TRUE(Has(kExportSaver) && Has(kExportColor)) << label;
        EXPECT_EQ(Has(kExportPalette), c.palette) << label;
        EXPECT_EQ(Has(kExportPaletteSize), c.palette) << label;
        EXPECT_EQ(Has(kExportDither), c.palette) << label;
        EXPECT_EQ(Has(kExportAlpha), c.alpha) << label;
        EXPECT_EQ(Has(kExportCompression), c.compression) << label;
        EXPECT_FALSE(Has(kExportStencil)) << label;
        EXPECT_FALSE(Has(kExportAudio)) << "the clip has no sound";
        EXPECT_EQ(Shown(kExportSaverOptions), c.options ? "..." : "") << label;
    }
    // The clip scope's option rows; the project scope adds the split by shots, the brush scope has no slate.
    EXPECT_TRUE(Has(kExportSlate) && Has(kExportNotes) && Has(kExportCorrectAspect) && Has(kExportInterpolation));
    EXPECT_FALSE(Has(kExportSplitShots));
}

// Typed palette sizes are held within 2 to 256; the palette kind and the colour mode come from their popups.
TEST_F(ExportFootagePanel, ThePaletteSizeIsHeldAndTheColourModePopupRelaysTheRows) {
    {
        std::unique_ptr<cFileFormatSaver> saver(CreateSaver(kSaverIdPNG));
        saver->GetOptions()->SetMode(cSaverMode::kModeRGBA);
    }
    Open();
    // PNG allows palette, RGB and RGBA: the popup lists them in that order.
    ChooseRow(kExportColor, 0);
    ASSERT_TRUE(Has(kExportPaletteSize));
    EXPECT_FALSE(Has(kExportAlpha));
    Commit(kExportPaletteSize, u"300");
    EXPECT_EQ(Shown(kExportPaletteSize), "256");
    Commit(kExportPaletteSize, u"1");
    EXPECT_EQ(Shown(kExportPaletteSize), "2");
    ChooseRow(kExportColor, 2);
    EXPECT_TRUE(Has(kExportAlpha));
    EXPECT_FALSE(Has(kExportPaletteSize));
}

// The saver popup lists the registry's savers sorted by name; choosing one makes it the current saver and gives the
// path its extension, and the sequence mode follows what the saver writes.
TEST_F(ExportFootagePanel, ChoosingASaverGivesThePathItsExtensionAndTheModeItsKind) {
    cPanelExportFootage& p = Open();
    Commit(kExportPath, Wide(mBase + "/out/walk.mp4").Text());
    EXPECT_EQ(Shown(kExportPath), mBase + "/out/walk.png");
    std::vector<std::string> names;
    for (const cSaverInfo* info : GetSaverInfoList())
        names.push_back(Narrow(info->mName));
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    const auto row = [&](const char* name) {
        return int32_t(std::find(sorted.begin(), sorted.end(), std::string(name)) - sorted.begin());
    };
    ChooseRow(kExportSaver, row("TGA"), int32_t(names.size()));
    EXPECT_EQ(GetCurrentSaverId(), kSaverIdTGA);
    EXPECT_EQ(Shown(kExportPath), mBase + "/out/walk.tga");
    EXPECT_EQ(Shown(kExportSaver), "TGA");
    EXPECT_EQ(ExportFootageSettings().sequenceMode, 1);
    ChooseRow(kExportSaver, row("GIF"), int32_t(names.size()));
    EXPECT_EQ(Shown(kExportPath), mBase + "/out/walk.gif");
    EXPECT_EQ(ExportFootageSettings().sequenceMode, 2) << "one file holds the animation";
    // The sequence popup of an animation saver offers the current image and the animation.
    ChooseRow(kExportSequenceMode, 0);
    EXPECT_EQ(ExportFootageSettings().sequenceMode, 0);
    EXPECT_FALSE(Has(kExportMarkIn)) << "one image has no range";
    ChooseRow(kExportSequenceMode, 1);
    EXPECT_EQ(ExportFootageSettings().sequenceMode, 2);
    EXPECT_TRUE(Has(kExportMarkIn));
    EXPECT_EQ(p.mOutputPath, Wide(mBase + "/out/walk.gif"));
}

// Marks never cross: setting one past the other moves the other; typed frames are held within the source.
TEST_F(ExportFootagePanel, MarksNeverCross) {
    cPanelExportFootage& p = Open();
    ASSERT_TRUE(Has(kExportMarkIn));
    const int32_t last = p.mMarkOut;
    Commit(kExportMarkOut, u"-5");
    EXPECT_EQ(p.mMarkOut, 0);
    EXPECT_EQ(p.mMarkIn, 0);
    Commit(kExportMarkIn, u"100000");
    EXPECT_EQ(p.mMarkIn, last);
    EXPECT_EQ(p.mMarkOut, last);
}

} // namespace

namespace {

// The record of the scope choice's change (event 215).
struct sExportPanelChoice {
    int32_t gadget = 0;
    int32_t index = 0;
};

// The clip-structure scope: its format popup sets the format and brings the sequence mode in line (the sprite sheet
// has none, so its field goes), the AfterEffects format lists only its image savers, and a cleared name pattern
// shows its default again.
TEST_F(ExportFootagePanel, TheClipStructureFormatsBringTheirOwnRows) {
    cPanelExportFootage& p = Open();
    sExportPanelChoice choice{kExportScopeChoice, kExportScopeClipStructure};
    OnExportFootageEvent(p.mRequester, 215, &choice);
    ASSERT_EQ(ExportFootageSettings().tab, kExportScopeClipStructure);
    EXPECT_TRUE(Has(kExportClipFormatChoice));
    EXPECT_FALSE(Has(kExportSaver)) << "the layered PSD has no saver choice";
    EXPECT_TRUE(Has(kExportSequenceMode));
    // The popup's order: clip file, layered PSD, CSV, Flix, AfterEffects, sprite sheet.
    ChooseRow(kExportClipFormatChoice, 5);
    EXPECT_EQ(ExportFootageSettings().projectMode, kExportClipSpriteSheet);
    EXPECT_EQ(ExportFootageSettings().sequenceModeLayer, 0);
    EXPECT_FALSE(Has(kExportSequenceMode));
    EXPECT_TRUE(Has(kExportSpriteLayout) && Has(kExportSpriteSpace));
    Commit(kExportSpriteSpace, u"-4");
    EXPECT_EQ(ExportFootageSettings().spriteGeneratorSpace, 0);

    ChooseRow(kExportClipFormatChoice, 4);
    EXPECT_EQ(ExportFootageSettings().projectMode, kExportClipAfterEffects);
    EXPECT_EQ(ExportFootageSettings().sequenceModeLayer, 1);
    EXPECT_TRUE(Has(kExportSaver)) << "the layer images' format";
    EXPECT_TRUE(Has(kExportBackground));
    EXPECT_FALSE(Has(kExportNotes));
    Commit(kExportAeFile, u"");
    EXPECT_EQ(Shown(kExportAeFile), "[%4ii] %ln");
    EXPECT_EQ(Narrow(ExportFootageSettings().aePatternFile), "[%4ii] %ln");
    // Only BMP, JPG, PNG, TGA and TIFF are offered: the fourth by name is TGA.
    ChooseRow(kExportSaver, 3, 5);
    EXPECT_EQ(GetCurrentSaverId(), kSaverIdTGA);

    // Back in the clip scope the slate's edit button is live only while the slate shows.
    choice.index = kExportScopeClip;
    OnExportFootageEvent(p.mRequester, 215, &choice);
    ASSERT_TRUE(Has(kExportSlateEdit));
    EXPECT_FALSE(p.mRequester->IsGadgetEnabled(kExportSlateEdit));
    Commit(kExportSlate, u"");
    EXPECT_TRUE(ExportFootageSettings().slate.IsVisible());
    EXPECT_TRUE(p.mRequester->IsGadgetEnabled(kExportSlateEdit));
}

} // namespace
