#include "app/startup_window.h"

#include <gtest/gtest.h>

#include "gui/button.h"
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

} // namespace
