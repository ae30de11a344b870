// The export of the clip through the export footage panel that "SaveSequence" opens, as a user types the name: a name
// with another extension than the save format's is shown in the path field with the format's before anything is
// written, and the files are named so.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/custom_brush_link.h"
#include "app/tga_options_window.h"
#include "app/internal/headless_script_test_support.h"
#include "formats/brush_files.h"
#include "formats/codecs/tga_input.h"
#include "formats/image_files.h"
#include "formats/probe/image_file_cache.h"
#include "formats/probe/image_format_registry.h"
#include "formats/savers/saver_registry.h"
#include "formats/sequence_saving.h"
#include "foundation/user_interaction.h"
#include "gui/internal/key_input_test_support.h"
#include "gui/internal/requester_script_test_support.h"
#include "gui/requester.h"
#include "gui/small_windows.h"
#include "gui/toolkit_seams.h"
#include "image/rgba_block.h"
#include "mainwindow/action_table.h"
#include "panels/export_footage_gadgets.h"
#include "panels/export_footage_panel.h"
#include "shell/clipboard.h"

namespace {

// Steps run against the window in front, each once the input the one before queued has been handled.
cRequesterScript gExportWindowScript;

void ExportWindowRunSteps(void*) {
    gExportWindowScript.Run(FindModalRequester());
}

class ExportWindowTest : public cHeadlessScriptTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cHeadlessScriptTest::SetUp());
        ResetInputQueue();
        mDisplay->UseManualClock(100000);
        gExportWindowScript = cRequesterScript{};
        gExportWindowScript.display = mDisplay;
        AddIdleCallback(cCallbackFunctor{ExportWindowRunSteps, nullptr, nullptr}, true);
        // The program's file chooser in its own window.
        InstallCustomBrushLinks();
        nBase::nUserInteraction::SetTextHook(GuiTextHook);
        ClearImageFileInfoCache();
        mSaveFormat = GetSaveFormat();
        SetSaveFormat(kImageFormatPng);
        std::filesystem::create_directories(mBase + "/export");
        ResetExportFootageSettings();
    }
    void TearDown() override {
        ResetExportFootageSettings();
        ResetSaverInfoList();
        SetTgaOptionsHook(nullptr);
        SetSaveFormat(mSaveFormat);
        RemoveIdleCallback(cCallbackFunctor{ExportWindowRunSteps, nullptr, nullptr});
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
    std::vector<std::string> shown;
    const auto readField = [&shown](cAIRequester* window) {
        shown.push_back(Narrow(cAIRequester::GetGadgetText(window, kExportPath)));
    };
    const auto release = [](cAIRequester* window, int32_t gadget) {
        cAIPointerEvent event;
        event.gadget = gadget;
        window->SendEvent(201, &event);
    };
    gExportWindowScript.Start({[&](cAIRequester* window) {
                                   ASSERT_TRUE(window->HasGadget(kExportPath));
                                   readField(window);
                                   cAIRequester::SetStringGadgetText(window, kExportPath, Wide(typed));
                                   release(window, kExportPath);
                               },
                               [&](cAIRequester* window) {
                                   readField(window);
                                   release(window, kExportButton);
                               }});
    RunActionList("SaveSequence");

    // The field shows the clip's default name with the PNG saver's extension, then the name typed with it.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(shown[0].size() >= 4 && shown[0].compare(shown[0].size() - 4, 4, ".png") == 0) << shown[0];
    EXPECT_EQ(shown[1], mBase + "/export/clip.png");
    EXPECT_EQ(gExportWindowScript.next, gExportWindowScript.steps.size());
    EXPECT_EQ(FindModalRequester(), nullptr) << "the export closed the panel";
    // The one-frame clip went to the name shown, and nothing to the name first typed.
    EXPECT_EQ(Exported(), std::vector<std::string>{"clip.png"});
    std::unique_ptr<cRGBABlock> written(LoadImageFile(PathOf(mBase + "/export/clip.png")));
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written->Width(), 320);
    EXPECT_EQ(written->Height(), 200);
}

// The format's options button of the panel opens the options window of the current saver (here the Targa toggle,
// which the program's start-up installs); closing it leaves the panel open.
TEST_F(ExportWindowTest, TheFormatOptionsButtonOpensTheSaversOptionsWindow) {
    InstallTgaOptionsWindow();
    SetCurrentSaverId(kSaverIdTGA);
    cAIRequester* panel = nullptr;
    cAIRequester* options = nullptr;
    // The button is clicked as the pointer would, so that the options window runs from the panel's own loop.
    gExportWindowScript.Start({[&](cAIRequester* window) {
                                   panel = window;
                                   ASSERT_TRUE(window->HasGadget(kExportSaverOptions));
                                   int32_t x = 0;
                                   int32_t y = 0;
                                   ASSERT_EQ(window->GadgetToScreen(kExportSaverOptions, 4, 4, &x, &y), 1);
                                   mDisplay->PushMotion(x, y);
                                   mDisplay->PushButton(nPlatform::kButtonLeft, true, x, y);
                                   mDisplay->PushButton(nPlatform::kButtonLeft, false, x, y);
                               },
                               [&](cAIRequester*) {
                                   // The options window in front of the panel.
                                   options = GetFrontRequester();
                                   if (options != panel)
                                       cAIRequester::Delete(options);
                               },
                               [&](cAIRequester* window) {
                                   EXPECT_EQ(window, panel) << "the panel is still open";
                                   cAIPointerEvent release;
                                   release.gadget = kExportCancel;
                                   window->SendEvent(201, &release);
                               }});
    RunActionList("SaveSequence");
    EXPECT_EQ(gExportWindowScript.next, gExportWindowScript.steps.size());
    ASSERT_NE(options, nullptr);
    EXPECT_NE(options, panel) << "a window of its own";
    EXPECT_TRUE(Exported().empty());
}

} // namespace
