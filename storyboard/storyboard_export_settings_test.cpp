/*
 * Tests the settings panel and its dialog against a temporary configuration set and a real
 * document. Settings are checked by storing keys, building a panel, and reading back either the
 * panel's members or the stored text. The dialog tests call MakeWindow, which opens the window
 * without its modal loop, and feed events straight into StoryboardExportEventCallback. The style
 * page does run modally, so its steps are queued in a global script that an idle callback plays
 * while the triggering release is still waiting. The fixture resets the shared state, such as the
 * open-PDF flag, around each test.
 */
#include "storyboard/storyboard_export_settings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "document/document.h"
#include "document/internal/image_store_test_support.h"
#include "document/internal/project_test_support.h"
#include "formats/internal/warning_test_support.h"
#include "formats/savers/file_format_saver.h"
#include "formats/savers/saver_mode.h"
#include "formats/savers/saver_registry.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "gui/internal/requester_script_test_support.h"
#include "gui/internal/screen_test_support.h"
#include "gui/layout_rect.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "gui/scroller.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/temp_folder.h"
#include "shell/input_queue.h"
#include "storyboard/storyboard_export_dialog.h"
#include "storyboard/storyboard_html_export.h"
#include "storyboard/storyboard_pdf_export.h"

namespace {

// Spelled out here and not shared with the panel's code, so renaming the section there makes these
// tests fail.
const cWString kSbxTestSection(u"StoryboardExport");

// Steps run against the style page while its modal loop waits.
cRequesterScript gStylePageScript;

// The steps act on whichever window is modal at that moment, which is the style page once a button
// has opened it.
void StylePageRunSteps(void*) {
    gStylePageScript.Run(FindModalRequester());
}

// Returns a step and does nothing yet; the gadget number is captured by value because the step
// runs later. A failed assertion ends this step only, not the test.
tRequesterStep ReleaseStylePageGadget(int32_t gadget) {
    return [gadget](cAIRequester* window) {
        ASSERT_TRUE(window->HasGadget(gadget)) << gadget;
        cAIPointerEvent release;
        release.gadget = gadget;
        window->SendEvent(201, &release);
    };
}

// Setting the text and releasing the field belong together, as in Commit. The step keeps only the
// pointer to the name, so callers pass literals, which outlive it.
tRequesterStep TypeStyleName(const char16_t* name) {
    return [name](cAIRequester* window) {
        cAIRequester::SetStringGadgetText(window, kSbsName, cWString(name));
        ReleaseStylePageGadget(kSbsName)(window);
    };
}

cWString Stored(const char16_t* key) {
    return GetConfigString(kSbxTestSection, cWString(key), cWString(u"<none>"));
}

// Values go in as text, so a test can also store something that is no number.
void Store(const char16_t* key, const char16_t* value) {
    SetConfigString(kSbxTestSection, cWString(key), cWString(value));
}

// A configuration set of its own and a document of 1920 x 1080 at 25 frames per second saved as board.crv, made
// current, on the headless screen.
class StoryboardExportSettings : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        SetUiScale(1);
        ASSERT_TRUE(mDiskMap.IsOpen());
        // The default configuration and the root folder must exist before Initialise is given
        // them. The folder "/root" also serves later tests as an output path that names a folder.
        WriteTestFile(mBase + "/install/Default Config/config.ini", "[Main]\n");
        std::filesystem::create_directories(mBase + "/root");
        cConfigManager::Get()->Initialise(PathOf(mBase + "/install"), Wide(mBase + "/root"));
        mDocument = new cStoryboard(1920, 1080, 25.0, 1.0, 0, 0, false);
        // Only the path is set and no file is written here; LoadSettings derives its default
        // output path from the path alone.
        mDocument->SetFilePath(PathOf(mBase + "/board.crv"));
        mDocument->Activate();
        // The flag belongs to the whole program, so a value left by another test would otherwise
        // show up here.
        cPanelStoryboardExport::SetOpenPdf(true);
    }
    // Panels are locals of the test bodies and are gone by now, so none still points to a document
    // or saver row when these are released. The configuration goes after the documents.
    void TearDown() override {
        CloseDocumentsOpenedSince(mDocumentsBefore);
        ResetSaverInfoList();
        cConfigManager::Destroy();
        cPanelStoryboardExport::SetOpenPdf(true);
        cRequesterScreenTest::TearDown();
    }

    // A committed field: its text set, then released.
    static void Commit(cPanelStoryboardExport& panel, int32_t gadget, const char16_t* text) {
        // A failed assertion leaves this helper only; the calling test goes on.
        ASSERT_TRUE(panel.mWindow->HasGadget(gadget)) << gadget;
        cAIRequester::SetStringGadgetText(panel.mWindow, gadget, cWString(text));
        Release(panel, gadget);
    }
    // Goes through the dialog's callback, the same entry for all of the dialog's events, and not
    // through Released directly.
    static void Release(cPanelStoryboardExport& panel, int32_t gadget) {
        cAIPointerEvent event;
        event.gadget = gadget;
        StoryboardExportEventCallback(panel.mWindow, 201, &event);
    }
    static std::string Field(const cPanelStoryboardExport& panel, int32_t gadget) {
        return Narrow(cAIRequester::GetGadgetText(panel.mWindow, gadget));
    }

    // The order of the members matters: the base path is taken from the folder and the environment
    // variable from the base path. The variable is thus set before SetUp initialises the
    // configuration.
    cTempFolder mFolder;
    const std::string mBase = mFolder.Path();
    cScopedEnv mConfigHome{"XDG_CONFIG_HOME", mBase + "/xdg"};
    cScopedDiskMap mDiskMap;
    // Counted before SetUp creates its document, so TearDown's closing covers that one and those a
    // test adds.
    const int32_t mDocumentsBefore = CountOpenDocuments();
    cStoryboard* mDocument = nullptr;
};

TEST_F(StoryboardExportSettings, WithoutStoredSettingsThePdfTabAndTheThreeDefaultStylesAreUsed) {
    cPanelStoryboardExport panel;
    EXPECT_EQ(panel.mDocument, mDocument);
    EXPECT_EQ(panel.mTab, kStoryboardExportTabPDF);
    ASSERT_EQ(panel.GetStyleCount(), 3);
    EXPECT_EQ(panel.GetUsedStyleCount(), 3);
    EXPECT_NE(panel.mIndexPage, nullptr);
    EXPECT_EQ(panel.mEvenSceneColor, 0xFFC8E9FFu);
    EXPECT_EQ(panel.mOddSceneColor, 0xFFFFE9C8u);
    EXPECT_TRUE(panel.mExportAnimation);
    // The document's board.crv with the extension of the default PDF tab.
    EXPECT_EQ(Narrow(panel.mOutputPath.GetText()), mBase + "/board.pdf");
    // The three defaults differ in their options.
    EXPECT_EQ(panel.GetStyle(0)->GetClipOrientation(), 0);
    // These are the options by which MakeDefaultStyles tells its three styles apart.
    EXPECT_EQ(panel.GetStyle(1)->GetClipSeparation(), 1);
    EXPECT_EQ(panel.GetStyle(2)->GetClipDisplayComments(), 0);
    // With two or more styles used the style pages go into the index page's folder.
    EXPECT_EQ(Narrow(panel.GetStyle(0)->GetFolder().GetText()), mBase + "/board.pdf_files/content");
    ASSERT_NE(panel.mPdfOptions, nullptr);
    // No "PageSize" is stored, so this is the value the PDF record itself starts with.
    EXPECT_EQ(panel.mPdfOptions->mPageSize, 3);
    EXPECT_TRUE(cPanelStoryboardExport::GetOpenPdf());
}

// Every setting written after an export is read back by the next dialog, in its section and under its key.
TEST_F(StoryboardExportSettings, SavedSettingsAreReadBackFromTheirSectionsAndKeys) {
    {
        // The inner scope destroys this panel before the second one is made, so what the second
        // shows can only come from the stored settings.
        cPanelStoryboardExport panel;
        // The tab is set before the path, because SetOutputPath takes the extension from it:
        // "site.txt" becomes "site.html".
        panel.mTab = kStoryboardExportTabHTML;
        panel.SetOutputPath(PathOf(mBase + "/out/site.txt"));
        panel.mAuthorCopyright = cWString(u"(c) Someone");
        panel.mAuthorLink = cWString(u"http://example.org");
        panel.mLogoBig = PathOf(mBase + "/big.png");
        panel.mLogoSmall = PathOf(mBase + "/small.png");
        panel.mExportAnimation = false;
        // The top bit is set, so the stored number is negative and the test covers the way through
        // the signed form.
        panel.mEvenSceneColor = 0xFF010203u;
        panel.SetStyleUsed(panel.GetStyle(1), false);
        panel.GetStyle(2)->SetStyleName(cWString(u"Mine"));
        panel.mPdfOptions->mPageSize = 4;
        panel.mPdfOptions->mShowNotes = true;
        panel.mPdfOptions->mViewMode = 1;
        cPanelStoryboardExport::SetOpenPdf(false);
        panel.SetEdlPaths(PathOf(mBase + "/full.txt"), PathOf(mBase + "/low"));
        panel.SetLowResWidth(960);
        panel.mEdl.lowResFrameRate = 12.5;
        panel.mEdl.copyAudio = true;
        panel.SaveSettings();
    }
    EXPECT_EQ(Narrow(Stored(u"Tab")), "0");
    // Stored as -16711165; the cast back to unsigned gives 0xFF010203 again, which is checked on
    // the second panel.
    EXPECT_EQ(Narrow(Stored(u"SceneBackgroundColorEven")), std::to_string(int32_t(0xFF010203u)));
    // The untouched default 0xFFFFE9C8 in its signed form.
    EXPECT_EQ(Narrow(Stored(u"SceneBackgroundColorOdd")), "-5688");
    EXPECT_EQ(Narrow(Stored(u"StylesCount")), "3");
    EXPECT_EQ(Narrow(Stored(u"Style1_Used")), "0");
    EXPECT_EQ(Narrow(Stored(u"Style2_Name")), "Mine");
    EXPECT_EQ(Narrow(Stored(u"Style0_ClipDisplayInfos2")), "7");
    EXPECT_EQ(Narrow(Stored(u"ShowPDF")), "0");
    EXPECT_EQ(Narrow(Stored(u"PathFile")), "<none>") << "the output path is the document's";
    EXPECT_EQ(Narrow(mDocument->GetSettings().GetString(kSbxTestSection, cWString(u"PathFile"), u"")),
              mBase + "/out/site.html");
    EXPECT_EQ(mDocument->GetSettings().GetInt(cWString(u"EDLExport"), cWString(u"WidthLowRes"), 0), 960);

    // Set to the opposite of the stored value, so the final check on the flag proves that loading
    // changed it.
    cPanelStoryboardExport::SetOpenPdf(true);
    cPanelStoryboardExport read;
    EXPECT_EQ(read.mTab, kStoryboardExportTabHTML);
    EXPECT_EQ(Narrow(read.mOutputPath.GetText()), mBase + "/out/site.html");
    EXPECT_EQ(Narrow(read.mAuthorCopyright), "(c) Someone");
    EXPECT_EQ(Narrow(read.mAuthorLink), "http://example.org");
    EXPECT_EQ(Narrow(read.mLogoBig.GetText()), mBase + "/big.png");
    EXPECT_EQ(Narrow(read.mLogoSmall.GetText()), mBase + "/small.png");
    EXPECT_FALSE(read.mExportAnimation);
    EXPECT_EQ(read.mEvenSceneColor, 0xFF010203u);
    ASSERT_EQ(read.GetStyleCount(), 3);
    EXPECT_EQ(read.GetUsedStyleCount(), 2);
    // An unused style is still stored and listed; only its used flag is lost from the export.
    EXPECT_FALSE(read.IsStyleUsed(read.GetStyle(1)));
    EXPECT_EQ(Narrow(read.GetStyle(2)->GetStyleNameText()), "Mine");
    EXPECT_EQ(read.GetStyle(1)->GetClipSeparation(), 1);
    EXPECT_EQ(read.mPdfOptions->mPageSize, 4);
    EXPECT_TRUE(read.mPdfOptions->mShowNotes);
    EXPECT_EQ(read.mPdfOptions->mViewMode, 1);
    EXPECT_FALSE(cPanelStoryboardExport::GetOpenPdf());
    // "full.txt" had its extension replaced and "low" had one added, as neither names a folder.
    EXPECT_EQ(Narrow(read.mEdl.fullResPath.GetText()), mBase + "/full.edl");
    EXPECT_EQ(Narrow(read.mEdl.lowResPath.GetText()), mBase + "/low.edl");
    EXPECT_EQ(read.mEdl.lowResWidth, 960);
    EXPECT_EQ(read.mEdl.lowResFrameRate, 12.5);
    EXPECT_TRUE(read.mEdl.copyAudio);
}

// One stored style is enough to keep the defaults out, even though it is not used. With no used
// style RebuildExports returns before it makes an index page.
TEST_F(StoryboardExportSettings, OneStoredUnusedStyleGivesNoIndexPageAndNoUsedStyle) {
    Store(u"StylesCount", u"1");
    Store(u"Style0_Used", u"0");
    Store(u"Style0_ClipOrientation", u"text");
    Store(u"Style1_Used", u"1"); // beyond the count: ignored
    cPanelStoryboardExport panel;
    ASSERT_EQ(panel.GetStyleCount(), 1);
    EXPECT_EQ(panel.GetUsedStyleCount(), 0);
    EXPECT_EQ(panel.mIndexPage, nullptr);
    EXPECT_EQ(panel.GetStyle(0)->GetClipOrientation(), 0) << "text that is no number reads as 0";
}

// A stored style count is clipped to the entries the section holds: 300000 styles, each placed among the used ones
// by a walk of the list, held the window's opening.
TEST_F(StoryboardExportSettings, AStoredStyleCountIsClippedToTheEntriesTheSectionHolds) {
    // The second pass only overwrites the same three keys, so the section holds three entries both
    // times and the limit stays 3. The larger number is the highest a 32-bit count can have.
    for (const char16_t* count : {u"300000", u"2147483647"}) {
        SCOPED_TRACE(Narrow(cWString(count)));
        Store(u"StylesCount", count);
        Store(u"Style0_Name", u"Rows");
        Store(u"Style1_Name", u"Grid");
        // The clock starts before the panel is made because its constructor does all the loading.
        const auto start = std::chrono::steady_clock::now();
        cPanelStoryboardExport panel;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        // Three keys: at most three styles, the third of the defaults for what it does not hold.
        ASSERT_EQ(panel.GetStyleCount(), 3);
        EXPECT_EQ(Narrow(panel.GetStyle(0)->GetStyleNameText()), "Rows");
        EXPECT_EQ(Narrow(panel.GetStyle(1)->GetStyleNameText()), "Grid");
    }
}

// Marks the styles in the order 2, 0, 1. Style 2 is appended, 0 goes in front of it, and 1 is put
// between them, so the used list ends as 0, 1, 2.
TEST_F(StoryboardExportSettings, UsedStylesKeepTheOrderOfTheStyleListAndEqualNamesGetDistinctPages) {
    cPanelStoryboardExport panel;
    for (int32_t i = 0; i < 3; ++i)
        panel.SetStyleUsed(panel.GetStyle(i), false);
    panel.SetStyleUsed(panel.GetStyle(2), true);
    panel.SetStyleUsed(panel.GetStyle(0), true);
    panel.SetStyleUsed(panel.GetStyle(1), true);
    ASSERT_EQ(panel.GetUsedStyleCount(), 3);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(panel.GetUsedStyle(i), panel.GetStyle(i)) << i;
    // A null style is ignored and the count stays.
    panel.SetStyleUsed(nullptr, true);
    EXPECT_EQ(panel.GetUsedStyleCount(), 3);

    panel.GetStyle(0)->SetStyleName(cWString(u"Same"));
    panel.GetStyle(1)->SetStyleName(cWString(u"Same"));
    // Leaves two used styles, the least that still calls for an index page.
    panel.SetStyleUsed(panel.GetStyle(2), false);
    // Needed because neither renaming a style nor changing its used state touches the page names.
    panel.RebuildExports();
    EXPECT_NE(panel.mIndexPage, nullptr);
    EXPECT_NE(Narrow(panel.GetStyle(0)->GetPageName()), Narrow(panel.GetStyle(1)->GetPageName()));
}

TEST_F(StoryboardExportSettings, ANeverSavedDocumentExportsByItsNameInTheWorkingFolder) {
    // An empty path stands for a document never saved and sends LoadSettings to the working
    // folder.
    mDocument->SetFilePath(cFilePath());
    const std::filesystem::path before = std::filesystem::current_path();
    // The working folder belongs to the whole process. It is changed only while the constructor
    // reads it and put back before the checks, so a failing check cannot leave it changed.
    std::filesystem::current_path(mBase);
    cPanelStoryboardExport panel;
    std::filesystem::current_path(before);
    EXPECT_EQ(Narrow(panel.mOutputPath.GetParent().GetText()), mBase);
    EXPECT_EQ(Narrow(panel.mOutputPath.GetExtensionName()), "pdf");
}

TEST_F(StoryboardExportSettings, TheOutputPathTakesTheExtensionOfTheTabUnlessItNamesAFolder) {
    cPanelStoryboardExport panel;
    // Tab 7 is none of the three and falls back to "html". The last case names the folder made in
    // SetUp, which exists and so keeps its name without an extension.
    const struct {
        int32_t tab;
        std::string typed;
        std::string path;
    } cases[] = {
        {kStoryboardExportTabHTML, "/a.pdf", "/a.html"}, {kStoryboardExportTabPDF, "/a.html", "/a.pdf"},
        {kStoryboardExportTabEDL, "/a", "/a.edl"},       {7, "/a.x", "/a.html"},
        {kStoryboardExportTabPDF, "/root", "/root"},
    };
    for (const auto& c : cases) {
        panel.mTab = c.tab;
        panel.SetOutputPath(PathOf(mBase + c.typed));
        EXPECT_EQ(Narrow(panel.mOutputPath.GetText()), mBase + c.path) << c.typed;
    }
}

TEST_F(StoryboardExportSettings, TheLowResolutionSizeKeepsTheDocumentsProportions) {
    cPanelStoryboardExport panel;
    // 960 * 1080 / 1920 = 540.
    panel.SetLowResWidth(960);
    EXPECT_EQ(panel.mEdl.lowResHeight, 540);
    // Height 0 is raised to 1 first; the width is then 1 * 1920 / 1080 = 1.78, cut to 1.
    panel.SetLowResHeight(0);
    EXPECT_EQ(panel.mEdl.lowResHeight, 1);
    EXPECT_EQ(panel.mEdl.lowResWidth, 1);
    // With a camera of 1000 x 1, width 1 gives a height of 0.001, which is cut to 0 and raised to
    // 1.
    cStoryboard* thin = new cStoryboard(1000, 1, 25.0, 1.0, 0, 0, false);
    cPanelStoryboardExport other(thin);
    other.SetLowResWidth(1);
    EXPECT_EQ(other.mEdl.lowResHeight, 1);
}

// ---- the dialog's gadgets ----

TEST_F(StoryboardExportSettings, TheDialogsFieldsShowAndChangeTheSettings) {
    cPanelStoryboardExport panel;
    panel.mTab = kStoryboardExportTabHTML;
    ASSERT_TRUE(panel.MakeWindow());
    EXPECT_EQ(Field(panel, kSbxPath), Narrow(panel.mOutputPath.GetText()));
    // Row gadgets are numbered upwards from the first one. The three default styles fill offsets 0
    // to 2, and offset 3 has no gadget.
    EXPECT_TRUE(panel.mWindow->HasGadget(kSbxStyleUsedFirst + 2));
    EXPECT_FALSE(panel.mWindow->HasGadget(kSbxStyleUsedFirst + 3));

    const struct {
        const char16_t* typed;
        std::string link;
    } links[] = {{u"example.org", "http://example.org"},
                 {u"https://x.org", "http://https://x.org"},
                 {u"HTTP://x.org", "http://HTTP://x.org"},
                 {u"http://x.org", "http://x.org"},
                 {u"", ""}};
    for (const auto& c : links) {
        Commit(panel, kSbxLink, c.typed);
        EXPECT_EQ(Narrow(panel.mAuthorLink), c.link);
        EXPECT_EQ(Field(panel, kSbxLink), c.link);
    }
    Commit(panel, kSbxPath, Wide(mBase + "/pages/board.pdf").Text());
    EXPECT_EQ(Narrow(panel.mOutputPath.GetText()), mBase + "/pages/board.html");
    // Committing the path also rebuilds the exports, so the index page follows it at once.
    EXPECT_EQ(Narrow(panel.mIndexPage->GetPagePath().GetText()), mBase + "/pages/board.html");
    Commit(panel, kSbxCopyright, u"(c) Me");
    EXPECT_EQ(Narrow(panel.mAuthorCopyright), "(c) Me");
    // The pages hold copies of the author data, so this shows that the commit reached them too.
    EXPECT_EQ(Narrow(panel.GetStyle(0)->GetAuthorCopyright()), "(c) Me");

    // Unticking a style's row leaves it out of the export.
    Release(panel, kSbxStyleUsedFirst + 1);
    EXPECT_FALSE(panel.IsStyleUsed(panel.GetStyle(1)));
    EXPECT_FALSE(panel.mWindow->IsGadgetSelected(kSbxStyleUsedFirst + 1));
    // Deleting the first style leaves two rows.
    Release(panel, kSbxStyleDeleteFirst);
    // Of the two styles left, the one unticked above is still unused. That leaves one used style
    // and therefore no index page.
    EXPECT_EQ(panel.GetStyleCount(), 2);
    EXPECT_FALSE(panel.mWindow->HasGadget(kSbxStyleUsedFirst + 2));
    EXPECT_EQ(panel.mIndexPage, nullptr) << "one used style left";

    // The tab choice builds the PDF tab's gadgets.
    cStoryboardExportChoice choice{kSbxTabs, kStoryboardExportTabPDF};
    // The choice is passed as the event's data. The same object serves again below with another
    // index.
    StoryboardExportEventCallback(panel.mWindow, 215, &choice);
    EXPECT_EQ(panel.mTab, kStoryboardExportTabPDF);
    EXPECT_TRUE(panel.mWindow->HasGadget(kSbxPageSize));
    EXPECT_FALSE(panel.mWindow->HasGadget(kSbxStyleFrame));
    Release(panel, kSbxShowNotes);
    EXPECT_TRUE(panel.mPdfOptions->mShowNotes);
    Release(panel, kSbxOpenPdf);
    EXPECT_FALSE(cPanelStoryboardExport::GetOpenPdf());

    // The EDL tab: a typed width gives the height in the document's proportions.
    choice.index = kStoryboardExportTabEDL;
    StoryboardExportEventCallback(panel.mWindow, 215, &choice);
    Commit(panel, kSbxLowWidth, u"960");
    EXPECT_EQ(Field(panel, kSbxLowHeight), "540");
    // A rate below 1 is raised to 1 and shown with two decimals.
    Commit(panel, kSbxLowRate, u"0.5");
    EXPECT_EQ(Field(panel, kSbxLowRate), "1.00");
    Release(panel, kSbxCopyAudio);
    EXPECT_TRUE(panel.mEdl.copyAudio);
    // A saver writing in palette mode shows its palette size and dither flag on the options row; another mode does
    // not. A saver keeps its options when it goes, so the kind's allowed modes and mode are put back afterwards.
    ASSERT_NE(panel.mEdl.saver, nullptr);
    // Each call makes a saver, changes its options and lets it go again. The change counts for
    // later calls because the options outlive the saver.
    const auto withOptions = [&](const std::function<void(cSaverMode&)>& change) {
        std::unique_ptr<cFileFormatSaver> saver(panel.mEdl.saver->CreateSaver());
        ASSERT_TRUE(saver != nullptr && saver->GetOptions() != nullptr);
        change(*saver->GetOptions());
    };
    // The options row is made when the tab's gadgets are built, so going to the PDF tab and back
    // is what makes changed options visible.
    const auto showEdlTabAgain = [&] {
        cStoryboardExportChoice other{kSbxTabs, kStoryboardExportTabPDF};
        StoryboardExportEventCallback(panel.mWindow, 215, &other);
        StoryboardExportEventCallback(panel.mWindow, 215, &choice);
    };
    int32_t allowed = 0;
    int32_t mode = 0;
    int32_t colours = 0;
    bool dither = false;
    withOptions([&](cSaverMode& options) {
        allowed = options.GetAllowedModes();
        mode = options.GetMode();
        // Palette mode joins the allowed modes before it is selected; the old allowed set is kept
        // to be restored below.
        options.SetAllowedModes(allowed | cSaverMode::kModePalette);
        options.SetMode(cSaverMode::kModePalette);
        colours = options.GetPaletteCount();
        dither = options.GetDither();
    });
    // The mode has already changed, but the row was built before that and does not show it yet.
    EXPECT_FALSE(panel.mWindow->HasGadget(kSbxPaletteCount)) << "mode " << mode;
    showEdlTabAgain();
    EXPECT_EQ(Field(panel, kSbxPaletteCount), std::to_string(colours));
    EXPECT_EQ(panel.mWindow->IsGadgetSelected(kSbxDither), dither);
    EXPECT_TRUE(panel.mWindow->HasGadget(kSbxDitherLabel));
    EXPECT_FALSE(panel.mWindow->HasGadget(kSbxQuality));
    // Put back because the options are shared beyond this panel, and later tests would otherwise
    // meet a saver in palette mode.
    withOptions([&](cSaverMode& options) {
        options.SetAllowedModes(allowed);
        options.SetMode(mode);
    });
    showEdlTabAgain();
    EXPECT_FALSE(panel.mWindow->HasGadget(kSbxPaletteCount));

    // A resize keeps the width at least the dialog's and the height the tab's.
    cAILayoutRect proposed(0, 0, 100, 999, 0);
    // The handler corrects the proposed rectangle in place: a width of 100 rises to 573 and a
    // height of 999 falls to 255.
    StoryboardExportEventCallback(panel.mWindow, 107, &proposed);
    EXPECT_EQ(proposed.width, 573);
    EXPECT_EQ(proposed.height, 255);

    // Nothing was saved: closing keeps the stored settings as they were.
    Release(panel, kSbxClose);
    EXPECT_EQ(panel.mWindow, nullptr);
    // The tab was changed several times above, yet no key was written.
    EXPECT_EQ(Narrow(Stored(u"Tab")), "<none>");
}

TEST_F(StoryboardExportSettings, TheStyleListScrollsSixRowsAtATime) {
    // The count needs backing by entries: the ten "Used" keys and the count itself make eleven, so
    // ten passes the clipping.
    Store(u"StylesCount", u"10");
    for (int32_t i = 0; i < 10; ++i)
        Store(cWString::Format(u"Style%d_Used", i).Text(), u"1");
    cPanelStoryboardExport panel;
    panel.mTab = kStoryboardExportTabHTML;
    ASSERT_TRUE(panel.MakeWindow());
    int32_t total = 0;
    int32_t visible = 0;
    int32_t position = 0;
    panel.mWindow->GetScrollerValues(kSbxStyleScroller, &total, &visible, &position);
    EXPECT_EQ(total, 10);
    EXPECT_EQ(visible, 6);
    cAIScrollEvent scroll;
    scroll.gadget = kSbxStyleScroller;
    scroll.valueY = 9;
    StoryboardExportEventCallback(panel.mWindow, 214, &scroll);
    // The requested position 9 is held at 10 - 6 = 4, where the last six styles fill the rows.
    EXPECT_EQ(panel.mFirstShownRow, 4);
    // Row 5 with style 4 at the top stands for style 9, the last one.
    EXPECT_EQ(panel.GetStyleOfRowGadget(kSbxStyleEditFirst + 5), panel.GetStyle(9));
    Release(panel, kSbxStyleDeleteFirst);
    EXPECT_EQ(panel.GetStyleCount(), 9);
    // With nine styles the last possible top row is 9 - 6 = 3, so the list moves up by one.
    EXPECT_EQ(panel.mFirstShownRow, 3);
}

// The style page opened by "New Style" and by a row's edit button: OK keeps the edited style, Cancel (or Escape)
// drops the edit.
TEST_F(StoryboardExportSettings, TheStylePageNamesAStyleAndKeepsItOnlyWithOk) {
    cPanelStoryboardExport panel;
    panel.mTab = kStoryboardExportTabHTML;
    ASSERT_TRUE(panel.MakeWindow());
    // The queue and the global script are reset so that nothing left over reaches the page.
    ResetInputQueue();
    gStylePageScript = cRequesterScript{};
    gStylePageScript.display = mDisplay;
    // Must be registered before a button opens the page: the release does not return until the
    // page closes, so only the idle callback can act on it.
    AddIdleCallback(cCallbackFunctor{StylePageRunSteps, nullptr, nullptr}, true);

    bool separationEnabled = false;
    std::string shownName;
    // The first step looks at the page before anything is typed. An empty name and a proper one
    // follow, then OK, so the last name typed is the one kept.
    gStylePageScript.Start({[&](cAIRequester* window) {
                                separationEnabled = window->IsGadgetEnabled(kSbsSeparation);
                                shownName = Narrow(cAIRequester::GetGadgetText(window, kSbsName));
                            },
                            TypeStyleName(u""), TypeStyleName(u"Wide board"), ReleaseStylePageGadget(kSbsOk)});
    Release(panel, kSbxNewStyle);
    // Every step was played; a page that closed early would leave some over.
    EXPECT_EQ(gStylePageScript.next, gStylePageScript.steps.size());
    ASSERT_EQ(panel.GetStyleCount(), 4);
    cStoryboard::cExportHTMLSingle* added = panel.GetStyle(3);
    // The separation gadget is enabled only for orientation 1.
    EXPECT_EQ(separationEnabled, added->GetClipOrientation() == 1);
    EXPECT_EQ(shownName, Narrow(added->MakeDefaultStyleName())) << "an unnamed style shows the name its options make";
    EXPECT_EQ(Narrow(added->GetStyleNameText()), "Wide board");
    EXPECT_TRUE(panel.IsStyleUsed(added));
    EXPECT_EQ(panel.mWindow->IsGadgetSelected(kSbxStyleUsedFirst + 3), true);

    // An edit cancelled with Escape leaves the style; the default name typed leaves an unnamed style unnamed.
    cStoryboard::cExportHTMLSingle* first = panel.GetStyle(0);
    // Escape arrives as typed text holding the escape character, not as a gadget release.
    gStylePageScript.Start({TypeStyleName(u"Renamed"), [](cAIRequester* window) {
                                cAITypedText escape;
                                escape.text = cWString(u"\x1b");
                                window->SendEvent(230, &escape);
                            }});
    Release(panel, kSbxStyleEditFirst);
    // The same pointer shows that the cancelled edit did not put a copy in the style's place.
    EXPECT_EQ(panel.GetStyle(0), first);
    EXPECT_NE(Narrow(first->GetStyleNameText()), "Renamed");

    // Editing a style that is not used replaces it by the edited copy, used.
    panel.SetStyleUsed(panel.GetStyle(1), false);
    cStoryboard::cExportHTMLSingle* second = panel.GetStyle(1);
    // The name is copied now because the style is replaced by the edit; afterwards the old pointer
    // is only compared, not followed.
    const std::string secondName = Narrow(second->GetStyleNameText());
    gStylePageScript.Start({ReleaseStylePageGadget(kSbsOk)});
    Release(panel, kSbxStyleEditFirst + 1);
    EXPECT_NE(panel.GetStyle(1), second);
    EXPECT_EQ(Narrow(panel.GetStyle(1)->GetStyleNameText()), secondName);
    EXPECT_TRUE(panel.IsStyleUsed(panel.GetStyle(1)));
    // Removed with the same callback values it was added with, or it would still run in later
    // tests.
    RemoveIdleCallback(cCallbackFunctor{StylePageRunSteps, nullptr, nullptr});
}

// Restoring the defaults adds only those whose options no listed style has, at the top.
TEST_F(StoryboardExportSettings, RestoringTheDefaultStylesAddsOnlyTheMissingOnesAtTheTop) {
    cPanelStoryboardExport panel;
    const cPointerArray defaults = panel.MakeDefaultStyles();
    // This default is kept and renamed, which shows that the comparison goes by options and not by
    // name.
    cStoryboard::cExportHTMLSingle* kept = panel.GetStyle(1);
    // Only a style with the second default's options stays (named otherwise).
    delete static_cast<cStoryboard::cExportHTMLSingle*>(panel.mStyles[0]);
    // The styles are deleted one by one and the lists replaced, because DeleteStyles would delete
    // the kept one too.
    delete static_cast<cStoryboard::cExportHTMLSingle*>(panel.mStyles[2]);
    panel.mStyles = cPointerArray();
    panel.mUsedStyles = cPointerArray();
    panel.mStyles.Append(kept);
    kept->SetStyleName(cWString(u"Mine"));
    panel.RestoreDefaultStyles();
    ASSERT_EQ(panel.GetStyleCount(), 3);
    // The missing first and third defaults stand on top in their own order, with the kept style
    // pushed to the end.
    EXPECT_EQ(panel.GetStyle(0)->GetClipOrientation(), 0);
    EXPECT_EQ(panel.GetStyle(1)->GetClipDisplayComments(), 0);
    EXPECT_EQ(panel.GetStyle(2), kept);
    // The kept style was listed again without being marked used, so it does not count here.
    EXPECT_EQ(panel.GetUsedStyleCount(), 2) << "the restored ones are used";
    // These were made only for this test and never handed to the panel, so they are deleted here.
    for (int32_t i = 0; i < defaults.Count(); ++i)
        delete static_cast<cStoryboard::cExportHTMLSingle*>(defaults[i]);
}

// Enter exports on the PDF tab; an output path naming a folder is refused with the warning, and the window stays open
// with nothing saved.
TEST_F(StoryboardExportSettings, AnExportRefusedLeavesTheDialogOpenAndSavesNothing) {
    cReaderWarnings warnings({{9580355, u"The output path names a folder."}});
    cPanelStoryboardExport panel;
    panel.mTab = kStoryboardExportTabPDF;
    ASSERT_TRUE(panel.MakeWindow());
    Commit(panel, kSbxPath, Wide(mBase + "/root").Text());
    EXPECT_EQ(Field(panel, kSbxPath), mBase + "/root") << "a folder keeps its name";
    cAITypedText enter;
    enter.text = cWString(u"\r");
    // The carriage return starts the export of the current tab, as the message checked next shows.
    StoryboardExportEventCallback(panel.mWindow, 230, &enter);
    EXPECT_EQ(cReaderWarnings::Messages(), (std::vector<std::string>{"The output path names a folder."}));
    ASSERT_NE(panel.mWindow, nullptr) << "the dialog stays open";
    EXPECT_EQ(Narrow(Stored(u"Tab")), "<none>");
    // Enter on the EDL tab does nothing; Escape closes.
    cStoryboardExportChoice choice{kSbxTabs, kStoryboardExportTabEDL};
    StoryboardExportEventCallback(panel.mWindow, 215, &choice);
    StoryboardExportEventCallback(panel.mWindow, 230, &enter);
    // Still the one message from the PDF tab, so Enter started no export here.
    EXPECT_EQ(cReaderWarnings::Messages().size(), 1u);
    ASSERT_NE(panel.mWindow, nullptr);
    cAITypedText escape;
    escape.text = cWString(u"\x1b");
    StoryboardExportEventCallback(panel.mWindow, 230, &escape);
    EXPECT_EQ(panel.mWindow, nullptr);
}

} // namespace
