// The export of the clip through its window, as a user types the name: a name with another extension than the save
// format's is shown in the field with the format's before anything is written, and the files are named so.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/custom_brush_link.h"
#include "app/internal/headless_script_test_support.h"
#include "formats/brush_files.h"
#include "formats/image_files.h"
#include "formats/probe/image_file_cache.h"
#include "formats/probe/image_format_registry.h"
#include "foundation/user_interaction.h"
#include "gui/internal/key_input_test_support.h"
#include "gui/requester.h"
#include "gui/small_windows.h"
#include "gui/toolkit_seams.h"
#include "image/rgba_block.h"
#include "mainwindow/action_table.h"
#include "shell/clipboard.h"

namespace {

// The text field of the program's line-of-text window.
constexpr int32_t kTextField = 100;

// Steps run from the idle callbacks while a window's modal loop waits for input; a step answers whether it acted on
// the window it was given (else it is offered the next one). A window still open long after the steps ran out is
// deleted, so that a run that never ends fails instead of hanging.
std::vector<std::function<bool(cAIRequester*)>> gSteps;
size_t gNextStep = 0;
int32_t gIdleRuns = 0;

void RunSteps(void*) {
    cAIRequester* window = FindModalRequester();
    if (window == nullptr)
        return;
    if (gNextStep < gSteps.size()) {
        if (gSteps[gNextStep](window))
            ++gNextStep;
        return;
    }
    if (++gIdleRuns > 20000)
        cAIRequester::Delete(window);
}

class ExportWindowTest : public cHeadlessScriptTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cHeadlessScriptTest::SetUp());
        ResetInputQueue();
        mDisplay->UseManualClock(100000);
        gSteps.clear();
        gNextStep = 0;
        gIdleRuns = 0;
        AddIdleCallback(cCallbackFunctor{RunSteps, nullptr, nullptr}, true);
        // The program's file chooser in its own window.
        InstallCustomBrushLinks();
        nBase::nUserInteraction::SetTextHook(GuiTextHook);
        ClearImageFileInfoCache();
        mSaveFormat = GetSaveFormat();
        SetSaveFormat(kImageFormatPng);
        std::filesystem::create_directories(mBase + "/export");
    }
    void TearDown() override {
        SetSaveFormat(mSaveFormat);
        RemoveIdleCallback(cCallbackFunctor{RunSteps, nullptr, nullptr});
        nBase::nUserInteraction::SetTextHook(nullptr);
        SetImageFileChooser(nullptr);
        SetClipboardSeams({});
        ResetToolkitSeams();
        ClearImageFileInfoCache();
        cHeadlessScriptTest::TearDown();
    }

    std::vector<std::string> Exported() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(mBase + "/export"))
            names.push_back(entry.path().filename().string());
        return names;
    }

    int32_t mSaveFormat = 0;
};

TEST_F(ExportWindowTest, ANameTypedWithAnotherExtensionIsShownWithTheSaveFormatsBeforeItIsWritten) {
    const std::string typed = mBase + "/export/clip.mp4";
    int32_t firstWindow = 0;
    std::string shown;
    gSteps = {[&](cAIRequester* window) {
                  firstWindow = window->mSerial;
                  QueueFieldText(*mDisplay, typed);
                  QueueKey(*mDisplay, nPlatform::kKeyReturn, "\r");
                  return true;
              },
              [&](cAIRequester* window) {
                  if (window->mSerial == firstWindow)
                      return false;
                  shown = Narrow(cAIRequester::GetGadgetText(window, kTextField));
                  QueueKey(*mDisplay, nPlatform::kKeyReturn, "\r");
                  return true;
              }};
    RunActionList("SaveSequence");

    EXPECT_EQ(shown, mBase + "/export/clip.png") << "the field shows the name the PNG saver writes";
    EXPECT_EQ(gNextStep, gSteps.size());
    // The one-frame clip went to the name shown, and nothing to the name first typed.
    EXPECT_EQ(Exported(), std::vector<std::string>{"clip.png"});
    std::unique_ptr<cRGBABlock> written(LoadImageFile(PathOf(mBase + "/export/clip.png")));
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written->Width(), 320);
    EXPECT_EQ(written->Height(), 200);
}

} // namespace
