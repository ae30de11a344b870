// Scripts handed to the headless first instance reach the hidden diagnostics menu through cv_magicnumber: each
// selector text has its effect (a developer window, which an unattended run names on standard error and closes, a
// message, a switch), and a text that selects nothing does nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/internal/headless_script_test_support.h"
#include "document/layer_blending.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "gui/modal_loop.h"
#include "image/rgba_block.h"
#include "mainwindow/benchmark_panel.h"
#include "mainwindow/diagnostics_menu.h"
#include "panels/animation/clock_panel.h"
#include "platform/instance_link.h"
#include "shell/main_window.h"
#include "shell/unattended_run.h"

namespace {

std::vector<std::string> gDiagnosticsShown;

class DiagnosticsMenuScriptTest : public cHeadlessScriptTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cHeadlessScriptTest::SetUp());
        InstallScriptCommands();
        gDiagnosticsShown.clear();
        nBase::nUserInteraction::SetWarningHook([](const cWString& message, const cWString& label) {
            gDiagnosticsShown.push_back(Narrow(message) + (label.IsEmpty() ? "" : " [" + Narrow(label) + "]"));
        });
        mUnattended = IsUnattendedRun();
        SetUnattendedRun(true);
    }
    void TearDown() override {
        SetUnattendedRun(mUnattended);
        nBase::nUserInteraction::SetWarningHook(nullptr);
        ResetDiagnostics();
        ForgetBenchmarkResults();
        SetMainWindowSeams({});
        cHeadlessScriptTest::TearDown();
    }

    // Runs cv_magicnumber with the text; what the run wrote on standard error, the messages before the closing
    // print go to `shown`.
    std::string Run(const std::string& text, std::vector<std::string>& shown) {
        gDiagnosticsShown.clear();
        const std::string script = mBase + "/magic.tlx";
        EXPECT_TRUE(WriteTestFile(script, "cv_magicnumber " + text + "\nprint \"done\"\n"));
        testing::internal::CaptureStderr();
        const int32_t answer = HandOverScript(script);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(answer, nPlatform::kAnswerData);
        EXPECT_EQ(FindModalRequester(), nullptr);
        shown = gDiagnosticsShown;
        EXPECT_FALSE(shown.empty());
        if (!shown.empty()) {
            EXPECT_EQ(shown.back(), "done");
            shown.pop_back();
        }
        return err;
    }

    bool mUnattended = false;
};

TEST_F(DiagnosticsMenuScriptTest, EachSelectorHasItsEffect) {
    const std::string inner = mBase + "/inner.tlx";
    ASSERT_TRUE(WriteTestFile(inner, "print \"inner script\"\n"));
    struct cCase {
        std::string text;
        std::string window;  // named on standard error, "" for none
        std::string message; // the start of the one message shown, "" for none
    };
    const cCase cases[] = {
        {"5", "Bench", ""},
        {"38", "Test Suite Launcher", ""},
        {"49", "", "MAXMIN(0, fx ,255) "},
        {"2", "", "Clip Size "},
        {"42", "", "Render "},
        {"cv_layercurrentid", "", ""}, // its answer, titled "Cmd result" (checked below)
        {"\"" + inner + "\"", "", "inner script"},
        {"banana", "", ""},
        // A headless run has no screen to capture, and nothing was recorded to render.
        {"\"capture start\"", "", "Screen capture: this run has no screen to capture."},
        {"\"capture render\"", "", ""},
        {"\"5 \"", "", ""},
        {"\"\"", "", ""},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> shown;
        const std::string err = Run(c.text, shown);
        for (const char* window : {"Bench\n", "Test Suite Launcher\n"})
            EXPECT_EQ(err.find(window) != std::string::npos, c.window + "\n" == window) << err;
        if (c.text == "cv_layercurrentid") {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_NE(shown[0].find("[Cmd result]"), std::string::npos) << shown[0];
        } else if (c.message.empty()) {
            EXPECT_TRUE(shown.empty()) << shown.front();
        } else {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].rfind(c.message, 0), 0u) << shown[0];
        }
    }
}

TEST_F(DiagnosticsMenuScriptTest, SwitchesAndImageEntriesChangeWhatTheyName) {
    std::vector<std::string> shown;
    // 16 opens the clock.
    ASSERT_FALSE(IsClockPanelOpen());
    Run("16", shown);
    EXPECT_TRUE(IsClockPanelOpen());
    EXPECT_TRUE(shown.empty());
    CloseClockPanel();
    const uint8_t before = GetLayerBlendingCache();
    Run("14", shown);
    EXPECT_NE(GetLayerBlendingCache(), before);
    Run("14", shown);
    EXPECT_EQ(GetLayerBlendingCache(), before);
    EXPECT_TRUE(shown.empty());

    // 36 clamps every colour channel of the current image to its pixel's alpha.
    cRGBABlock* image = GetCurrentImage();
    ASSERT_NE(image, nullptr);
    image->At(0, 0) = {200, 100, 50, 80};
    Run("36", shown);
    EXPECT_EQ(image->At(0, 0), (cRGBAPixel{80, 80, 50, 80}));
    // A phrase of the second stage anywhere in the text: five colours by lightness, saturation and hue.
    const struct {
        cRGBAPixel before, after;
    } colours[] = {{{250, 250, 250, 255}, {255, 255, 255, 255}}, {{0, 0, 200, 255}, {0, 0, 255, 255}},
                   {{0, 180, 0, 255}, {0, 255, 0, 255}},         {{190, 40, 30, 255}, {255, 0, 0, 255}},
                   {{10, 10, 10, 255}, {0, 0, 0, 255}},          {{120, 128, 125, 255}, {0, 0, 0, 255}}};
    for (int32_t i = 0; i < 6; ++i)
        image->At(i, 1) = colours[i].before;
    Run("\"now five colours please\"", shown);
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(image->At(i, 1), colours[i].after) << i;
    EXPECT_TRUE(shown.empty());
}

} // namespace
