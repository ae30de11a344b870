// The layer, layer image and exposure commands as the program installs them: a script's commands reach the current
// document's layers, and a layer id kept after the layer was deleted answers the command's error.
#include <gtest/gtest.h>

#include <string>

#include "app/application_run.h"
#include "document/document.h"
#include "document/internal/image_store_test_support.h"
#include "document/internal/project_test_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "foundation/wide_string.h"
#include "script/command_dispatcher.h"
#include "script/command_table.h"

namespace {

std::string LayerScriptRunScript(const std::string& text) {
    const std::u16string wide(text.begin(), text.end());
    const cWString answer = RunCommandToString(cWString(wide.c_str()));
    return std::string(answer.View().begin(), answer.View().end());
}

class LayerScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mDiskMap.IsOpen());
        for (int32_t i = 0; i < kCommandRowCount; ++i) {
            mHandlers[i] = CommandTable[i].handler;
        }
        mDocument = new cStoryboard(64, 48, 24.0, 1.0, 0, 0, false);
        mDocument->Activate();
        ASSERT_NE(GetCurrentProject(), nullptr);
        nApplicationRun::InstallScriptCommandSeams();
    }
    void TearDown() override {
        for (int32_t i = 0; i < kCommandRowCount; ++i) {
            CommandTable[i].handler = mHandlers[i];
        }
        CloseDocumentsOpenedSince(mDocumentsBefore);
    }

    const int32_t mDocumentsBefore = CountOpenDocuments();
    cScopedDiskMap mDiskMap;
    cStoryboard* mDocument = nullptr;
    tCommandHandler mHandlers[kCommandRowCount] = {};
};

} // namespace

TEST_F(LayerScriptTest, CommandsReachTheCurrentDocumentsLayers) {
    cMultiProject* clip = GetCurrentProject();
    const std::string first = std::to_string(clip->mCurrentLayer->mId);
    const std::string ink = LayerScriptRunScript("cv_layercreate Ink");
    ASSERT_NE(ink, first);
    EXPECT_EQ(LayerScriptRunScript("[cv_layercurrentid][cv_layergetpos " + ink + "][cv_layerinfo -1]"),
              "[" + ink + "][1][ON 1 255 \"Ink\" Image 0 0 0 0 0 1 OFF]");
    EXPECT_EQ(LayerScriptRunScript("[cv_exposureset -999999 3][cv_lastimage][cv_exposureinfo 2]"),
              "[][2][Exposure 0 0]");
    EXPECT_EQ(
        LayerScriptRunScript("[cv_layerkill " + ink + "][cv_layerset " + ink + "][cv_layerdisplay " + ink + " off]"),
        "[][ERROR -1][0]");
    EXPECT_EQ(std::to_string(clip->mCurrentLayer->mId), first);
}

// The colour group command as the program installs it: the current layer's group set and read, and the group's
// layers hidden together.
TEST_F(LayerScriptTest, TheColourGroupCommandActsOnTheGroupsLayers) {
    cMultiProject* clip = GetCurrentProject();
    const std::string first = std::to_string(clip->mCurrentLayer->mId);
    EXPECT_EQ(LayerScriptRunScript("[cv_layercolor set " + first + " 4][cv_layercolor get 0][cv_layercolor hide "
                                   "display 4][cv_layerinfo 0]")
                  .substr(0, 13),
              "[0][4][1][OFF");
    EXPECT_NE(clip->mCurrentLayer->mFlags & cLayer::kFlagHidden, 0u);
}
