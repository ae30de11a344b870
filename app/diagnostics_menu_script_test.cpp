// Scripts handed to the headless first instance reach the hidden diagnostics menu through cv_magicnumber: each
// selector text has its effect (a developer window, which an unattended run names on standard error and closes, a
// message, a switch), and a text that selects nothing does nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/internal/headless_script_test_support.h"
#include "document/document.h"
#include "document/drawing_recorder.h"
#include "document/layer_blending.h"
#include "document/library_images.h"
#include "document/multi_project.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "gui/image_text_hooks.h"
#include "gui/interface_text.h"
#include "gui/messages.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "image/draw_on_image.h"
#include "image/rgba_block.h"
#include "mainwindow/benchmark_panel.h"
#include "mainwindow/diagnostics_menu.h"
#include "panels/animation/clock_panel.h"
#include "panels/custom/custom_panel.h"
#include "panels/drawing_recorder_panel.h"
#include "platform/instance_link.h"
#include "shell/input_queue.h"
#include "shell/main_window.h"
#include "shell/unattended_run.h"

namespace {

std::vector<std::string> gDiagnosticsShown;
// The messages that go to the system's message box without a screen.
std::vector<std::string> gDiagnosticsSystemMessages;

int32_t CountOpenRequester(cAIRequester* requester, void* count) {
    *static_cast<int32_t*>(count) += requester->mOpen ? 1 : 0;
    return 0;
}

int32_t OpenRequesterCount() {
    int32_t count = 0;
    ForEachRequester(CountOpenRequester, &count);
    return count;
}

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
        gDiagnosticsSystemMessages.clear();
        SetSystemMessageBox([](const cWString& message) { gDiagnosticsSystemMessages.push_back(Narrow(message)); });
    }
    void TearDown() override {
        SetUnattendedRun(mUnattended);
        nBase::nUserInteraction::SetWarningHook(nullptr);
        nBase::nUserInteraction::SetYesNoHook(nullptr);
        SetSystemMessageBox(nullptr);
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

    // One alpha all over: its running share reaches 1 there (up to the rounding of the summed shares), so every pixel
    // turns opaque in its straight colours.
    const cRGBAPixel half{64, 32, 16, 128};
    image->FillRect(0, 0, image->Width() - 1, image->Height() - 1, &half);
    Run("\"an alpha spread\"", shown);
    const cRGBAPixel spread = image->At(3, 2);
    EXPECT_GE(spread.a, 254);
    EXPECT_EQ(spread.b, 127);
    EXPECT_EQ(spread.g, 63);
    EXPECT_EQ(spread.r, 31);
    EXPECT_TRUE(shown.empty());
    // The actions without a label are listed in one message, shown even when nothing is listed.
    Run("\"empty labels\"", shown);
    EXPECT_EQ(shown.size(), 1u);
}

TEST_F(DiagnosticsMenuScriptTest, RecorderCharacterTablePanelsAndLibraryEntries) {
    std::vector<std::string> shown;
    nBase::nUserInteraction::SetYesNoHook([](const cWString&, const cWString&, const cWString&) { return true; });
    cMultiProject* clip = GetCurrentProject();
    ASSERT_NE(clip, nullptr);
    cStoryboard* document = GetCurrentStoryboard();
    ASSERT_NE(document, nullptr);

    // 8 starts recording (display mode on yes), 9 saves the recording as a new clip on yes and drops it.
    Run("8", shown);
    cDrawingRecorder* recorder = clip->PeekDrawingRecorder();
    ASSERT_NE(recorder, nullptr);
    EXPECT_FALSE(recorder->IsPaused());
    EXPECT_EQ(GetDrawingRecorderSource(), cDrawingRecorder::kSourceDisplay);
    const int32_t frames = recorder->FrameCount();
    const int32_t drawings = document->GetDrawingCount();
    Run("9", shown);
    EXPECT_EQ(document->GetDrawingCount(), drawings + (frames > 0 ? 1 : 0));
    EXPECT_EQ(recorder->FrameCount(), 0) << "the recording is discarded";
    // 11 opens the drawing recorder's panel.
    Run("11", shown);
    EXPECT_TRUE(GetDrawingRecorderPanel()->IsOpen());
    GetDrawingRecorderPanel()->Close();
    // 7 without a recording does nothing.
    Run("7", shown);
    EXPECT_EQ(document->GetDrawingCount(), drawings + (frames > 0 ? 1 : 0));

    // 53 writes the character table onto the current image of the current clip.
    MakeProjectCurrent(clip->mId);
    cRGBABlock* image = GetCurrentImage();
    ASSERT_NE(image, nullptr);
    image->Clear();
    InstallImageTextRenderer();
    Run("53", shown);
    SetImageTextRenderer(nullptr);
    ReleaseTextRenderer();
    int32_t inked = 0;
    for (int32_t y = 8; y < std::min(image->Height(), 40); ++y)
        for (int32_t x = 5; x < std::min(image->Width(), 120); ++x)
            inked += image->At(x, y).a != 0 ? 1 : 0;
    EXPECT_GT(inked, 20);
    EXPECT_TRUE(shown.empty());

    // Both spellings make a custom panel embedded in the current document.
    const size_t panels = CustomPanelList().size();
    Run("docpanel", shown);
    Run("docpnel", shown);
    ASSERT_EQ(CustomPanelList().size(), panels + 2);
    EXPECT_EQ(CustomPanelList().back()->owner, document);
    delete CustomPanelList().back();
    delete CustomPanelList().back();

    // The library of the document: categories made along a walk; missing words and names are named.
    cLibraryImages* library = document->GetLibraryImages();
    ASSERT_NE(library, nullptr);
    Run("\"lib category Inks\"", shown);
    Run("\"lib category Inks Blue\"", shown);
    EXPECT_TRUE(shown.empty());
    ASSERT_EQ(library->GetRoot()->mChildren.size(), 1u);
    const cLibraryCategory* inks = library->GetRoot()->mChildren[0];
    EXPECT_EQ(Narrow(inks->mName), "Inks");
    ASSERT_EQ(inks->mChildren.size(), 1u);
    EXPECT_EQ(Narrow(inks->mChildren[0]->mName), "Blue");
    const struct {
        const char* text;
        const char* message;
    } refusals[] = {{"\"lib category Nope Blue\"", "no subcategory"},
                    {"\"lib category\"", "no correct parameters"},
                    {"\"lib entry Pic\"", "no correct parameters"},
                    {"\"lib entry Pic /no/such/picture.png Inks\"", "can't create new entry"}};
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.text);
        gDiagnosticsSystemMessages.clear();
        Run(refusal.text, shown);
        ASSERT_EQ(gDiagnosticsSystemMessages.size(), 1u);
        EXPECT_EQ(gDiagnosticsSystemMessages[0], refusal.message);
    }
    EXPECT_EQ(inks->mChildren.size(), 1u);

    // 51 and its words in any case ask whether every pen move is kept; the answer sets the input queue's switch.
    Run("51", shown);
    EXPECT_TRUE(GetKeepAllEvents());
    nBase::nUserInteraction::SetYesNoHook([](const cWString&, const cWString&, const cWString&) { return false; });
    Run("\"Keep ALL events\"", shown);
    EXPECT_FALSE(GetKeepAllEvents());

    // 58 opens the toolkit's test window.
    const int32_t windows = OpenRequesterCount();
    Run("58", shown);
    EXPECT_EQ(OpenRequesterCount(), windows + 1);
}

} // namespace
