// A Tolvex script handed to the headless first instance reaches the developer test suite through the hidden
// diagnostics menu: cv_magicnumber with the launcher's selector opens the launcher window, which an unattended run
// names on standard error and closes, and the script goes on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/internal/headless_script_test_support.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "gui/modal_loop.h"
#include "mainwindow/developer_test_suite.h"
#include "platform/instance_link.h"
#include "shell/main_window.h"
#include "shell/unattended_run.h"

namespace {

std::vector<std::string> gSuiteScriptPrinted;

class DeveloperTestSuiteScriptTest : public cHeadlessScriptTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cHeadlessScriptTest::SetUp());
        InstallScriptCommands();
        gSuiteScriptPrinted.clear();
        nBase::nUserInteraction::SetWarningHook(
            [](const cWString& message, const cWString&) { gSuiteScriptPrinted.push_back(Narrow(message)); });
        mUnattended = IsUnattendedRun();
        SetUnattendedRun(true);
    }
    void TearDown() override {
        SetUnattendedRun(mUnattended);
        nBase::nUserInteraction::SetWarningHook(nullptr);
        SetMainWindowSeams({});
        cHeadlessScriptTest::TearDown();
    }

    bool mUnattended = false;
};

TEST_F(DeveloperTestSuiteScriptTest, TheDiagnosticsSelectorOpensTheLauncher) {
    const std::string script = mBase + "/launcher.tlx";
    ASSERT_TRUE(WriteTestFile(script, "cv_magicnumber 38\nprint \"after\"\ncv_magicnumber 37x\nprint \"end\"\n"));
    testing::internal::CaptureStderr();
    const int32_t answer = HandOverScript(script);
    const std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, nPlatform::kAnswerData);
    EXPECT_NE(shown.find("Test Suite Launcher\n"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("Test Suite Launcher\n"), shown.rfind("Test Suite Launcher\n")) << "opened once";
    EXPECT_EQ(gSuiteScriptPrinted, (std::vector<std::string>{"after", "end"}));
    EXPECT_EQ(FindModalRequester(), nullptr);
    // The program's own test is registered at start-up.
    EXPECT_TRUE(IsTestInteractive(cWString(u"nBase.nPreferences"), cWString(u"Test001")));
}

} // namespace
