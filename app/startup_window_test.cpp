#include "app/startup_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/application_run.h"
#include "config/config_manager.h"
#include "config/localisation.h"
#include "formats/codecs/jpeg_file.h"
#include "foundation/geometry.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "gui/button.h"
#include "gui/interface_scale.h"
#include "gui/progress.h"
#include "gui/requester.h"
#include "image/rgba_block.h"
#include "shell/internal/shell_test_support.h"

namespace {

class StartupWindowTest : public cHeadlessWindowTest {
protected:
    void SetUp() override { ASSERT_TRUE(OpenHeadlessWindow()); }
    void TearDown() override {
        CloseStartupWindow();
        CloseHeadlessWindow();
        // Building the window suspends the progress window; the end of the start-up clears that.
        ResetProgress();
    }
};

// Without an installation the built-in logo is shown; the window opens once, shows status lines and closes.
TEST_F(StartupWindowTest, OpensOnceShowsStatusAndCloses) {
    SetStartupMessage(u"before");
    EXPECT_EQ(GetStartupWindow(), nullptr);

    OpenStartupWindow();
    cAIRequester* window = GetStartupWindow();
    ASSERT_NE(window, nullptr);
    OpenStartupWindow();
    EXPECT_EQ(GetStartupWindow(), window);

    const cRGBABlock* logo = cAIRequester::GetGadgetImage(window, kStartupLogoGadget, false);
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->Width(), 190);
    EXPECT_EQ(logo->Height(), 71);
    EXPECT_GE(window->mInnerWidth, logo->Width() + 12);

    SetStartupMessage(u"Loading papers");
    const cAIButton* status = cAIRequester::FindGadget(window, kStartupStatusGadget);
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->mLabel == cWString(u"Loading papers"));

    CloseStartupWindow();
    EXPECT_EQ(GetStartupWindow(), nullptr);
    EXPECT_FALSE(IsRequesterValid(window));
    SetStartupMessage(u"after");
    CloseStartupWindow();
}

// The start-up's configuration phase opens the window only on a display that shows it: a headless run has none, and
// its progress stays as it was.
TEST_F(StartupWindowTest, HeadlessRunShowsNoLogoWindow) {
    const int32_t suppression = GetProgressSuppression();
    nApplicationRun::Seams().OpenStartupLog();
    EXPECT_EQ(GetStartupWindow(), nullptr);
    nApplicationRun::Seams().WriteStartupLog(cWString(u"Caches :"));
    EXPECT_EQ(GetProgressSuppression(), suppression);
    nApplicationRun::Seams().CloseStartupLog();
}

// An installation whose "data" folder holds the logos a test writes, on the headless screen.
class StartupLogoTest : public StartupWindowTest {
protected:
    void SetUp() override {
        StartupWindowTest::SetUp();
        ASSERT_FALSE(mBase.empty());
        WriteTestFile(mBase + "/install/Default Config/config.ini", "[Main]\nOrigin=template\n");
        std::filesystem::create_directories(mBase + "/install/data");
        std::filesystem::create_directories(mBase + "/root");
        cConfigManager::Get()->Initialise(PathOf(mBase + "/install"), Wide(mBase + "/root"));
    }
    void TearDown() override {
        StartupWindowTest::TearDown();
        SetUiScale(1);
        cConfigManager::Destroy();
    }
    // A JPEG logo of the size in the data folder under the name.
    void WriteLogo(const std::string& name, int32_t width, int32_t height) const {
        cRGBABlock logo(width, height);
        ASSERT_TRUE(logo.HasPixels());
        ASSERT_EQ(WriteJpegFile(90, (mBase + "/install/data/" + name).c_str(), &logo), 1);
    }
    static std::string LanguageLogo() { return Narrow(GetLanguageName()) + ".corvana_logo.jpg"; }
    // The gadget's place in interface units.
    static cIntRect GadgetRect(const cAIRequester* window, int32_t id) {
        cIntRect rect;
        EXPECT_EQ(window->GetGadgetRect(id, &rect), 0) << id;
        return rect;
    }

    cTempFolder mFolder;
    const std::string mBase = mFolder.Path();
    // The configuration root's own settings stay in the test's folder, away from other tests running at once.
    cScopedEnv mConfigHome{"XDG_CONFIG_HOME", mBase + "/xdg"};
};

// The window is the logo plus 12 units across and 28 down, at least 100 each way, with no title bar; the status line
// fills its bottom 17 units, the logo the rest less 2 units.
TEST_F(StartupLogoTest, WindowSizeFollowsTheLogoAndTheInterfaceScale) {
    struct cCase {
        int32_t scale, logoWidth, logoHeight, width, height;
    };
    for (const cCase& test : {cCase{1, 64, 32, 100, 100}, cCase{2, 300, 120, 162, 100}, cCase{1, 200, 90, 212, 118}}) {
        SCOPED_TRACE(test.logoWidth);
        SetUiScale(test.scale);
        WriteLogo("corvana_logo.jpg", test.logoWidth, test.logoHeight);
        OpenStartupWindow();
        cAIRequester* window = GetStartupWindow();
        ASSERT_NE(window, nullptr);
        const cRGBABlock* logo = cAIRequester::GetGadgetImage(window, kStartupLogoGadget, false);
        ASSERT_NE(logo, nullptr);
        EXPECT_EQ(logo->Width(), test.logoWidth);
        EXPECT_EQ(window->mInnerWidth, test.width * test.scale);
        EXPECT_EQ(window->mInnerHeight, test.height * test.scale);
        EXPECT_EQ(window->mWidth, window->mInnerWidth + 2 * test.scale);
        EXPECT_EQ(window->mHeight, window->mInnerHeight + 2 * test.scale);
        const cIntRect status = GadgetRect(window, kStartupStatusGadget);
        EXPECT_EQ(status.y, test.height - 17);
        EXPECT_EQ(status.width, test.width);
        EXPECT_EQ(status.height, 17);
        const cIntRect picture = GadgetRect(window, kStartupLogoGadget);
        EXPECT_EQ(picture.y, 0);
        EXPECT_EQ(picture.width, test.width);
        EXPECT_EQ(picture.height, test.height - 19);
        CloseStartupWindow();
    }
}

// The language's own logo comes first, the common one next when it does not load, the built-in picture last.
TEST_F(StartupLogoTest, LogoFallsBackFromTheLanguageFileToTheCommonOneToTheBuiltInPicture) {
    auto shownWidth = [] {
        OpenStartupWindow();
        const cRGBABlock* logo = cAIRequester::GetGadgetImage(GetStartupWindow(), kStartupLogoGadget, false);
        const int32_t width = logo != nullptr ? logo->Width() : -1;
        CloseStartupWindow();
        return width;
    };
    EXPECT_EQ(shownWidth(), 190);
    WriteLogo("corvana_logo.jpg", 64, 32);
    EXPECT_EQ(shownWidth(), 64);
    WriteLogo(LanguageLogo(), 80, 40);
    EXPECT_EQ(shownWidth(), 80);
    ASSERT_TRUE(WriteTestFile(mBase + "/install/data/" + LanguageLogo(), "not a picture"));
    EXPECT_EQ(shownWidth(), 64);
}

// Building the window holds the progress window still for the steps that write into the status line, which shows
// their text from its left.
TEST_F(StartupLogoTest, StatusLineIsLeftAlignedAndProgressIsSuspended) {
    const int32_t suppression = GetProgressSuppression();
    OpenStartupWindow();
    ASSERT_NE(GetStartupWindow(), nullptr);
    EXPECT_EQ(GetProgressSuppression(), suppression + 1);
    SetStartupMessage(u"Plugins :");
    const cAIButton* status = cAIRequester::FindGadget(GetStartupWindow(), kStartupStatusGadget);
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->mLabel == cWString(u"Plugins :"));
    EXPECT_NE(status->mLabelFlags & cAIButton::kLabelLeftInside, 0u);
}

} // namespace
