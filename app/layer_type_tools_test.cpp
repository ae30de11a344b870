// The tool framework as the program installs it, on a clip with an image layer and a scribbles layer: making the
// other layer current exchanges the tool states of the two sides, and the tool rows follow the scribbles rule.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/tool_framework_link.h"
#include "app/tool_seams.h"
#include "app/used_tools.h"
#include "document/document.h"
#include "document/internal/image_store_test_support.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "mainwindow/action_table.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_registry.h"
#include "tools/shapes/shape.h"

namespace {

// A tool with one setting, copied and compared with it, so that its state can be set aside.
struct cSettingTool : cTool {
    int32_t setting;
};

void FreeSettingTool(cTool* tool, int32_t) {
    delete static_cast<cSettingTool*>(tool);
}

bool SettingToolEquals(const cTool* tool, const cTool* other) {
    return !ToolHeadersDiffer(tool, other) &&
           static_cast<const cSettingTool*>(tool)->setting == static_cast<const cSettingTool*>(other)->setting;
}

cTool* MakeSettingTool();

cTool* CloneSettingTool(const cTool* tool) {
    auto* copy = static_cast<cSettingTool*>(MakeSettingTool());
    copy->kind = tool->kind;
    copy->drawingMode = tool->drawingMode;
    copy->setting = static_cast<const cSettingTool*>(tool)->setting;
    return copy;
}

cTool* MakeSettingTool() {
    auto* tool = new cSettingTool;
    InitToolBase(tool);
    tool->Free = FreeSettingTool;
    tool->Equals = SettingToolEquals;
    tool->Clone = CloneSettingTool;
    tool->setting = 0;
    return tool;
}

constexpr int32_t kKinds[] = {kToolKindOilBrush, kToolKindPencil, kToolKindScribblesPen, kToolKindScribblesEraser};

std::vector<std::string> gLayerTypeToolsWarnings;

class LayerTypeTools : public ::testing::Test {
protected:
    void SetUp() override {
        gLayerTypeToolsWarnings.clear();
        nBase::nUserInteraction::SetWarningHook([](const cWString& text, const cWString&) {
            gLayerTypeToolsWarnings.push_back(std::string(cNarrowText(text, true).View()));
        });
        InstallToolFramework();
        for (int32_t number : kKinds) {
            RegisterToolFactory(number, MakeSettingTool);
        }
        RebuildActionTable();
        ASSERT_TRUE(mDiskMap.IsOpen());
        mDocument = std::make_unique<cStoryboard>(16, 16, 24.0, 1.0, 0, 0);
        mClip = new cMultiProject(16, 16, cWString(u"Clip"), 24.0, 1.0, 0, 0, mDocument.get());
        ASSERT_NE(MakeProjectCurrent(mClip->mId), 0u);
        mImageLayer = mClip->mCurrentLayer;
        ASSERT_NE(mImageLayer, nullptr);
        mScribblesLayer = new cLayer(mClip, 16, 16, cLayer::kTypeScribbles);
        cMultiProject::InsertLayerAfter(mClip, mImageLayer, mScribblesLayer);
    }

    void TearDown() override {
        mClip->mCurrentLayer = mImageLayer;
        cMultiProject::Close(mClip);
        mDocument.reset();
        FreeAllUndoRecords();
        FreeActionTable();
        nToolFramework::Hooks().FreeToolHistory();
        nToolFramework::Hooks().FreeToolKindImages();
        for (int32_t number : kKinds) {
            RegisterToolFactory(number, nullptr);
        }
        SetCurrentShapeRecord(nullptr);
        GetMainPaintContext() = cPaintContext{};
        RemoveToolFramework();
        nBase::nUserInteraction::SetWarningHook(nullptr);
    }

    static cSettingTool* Current() { return static_cast<cSettingTool*>(GetCurrentTool()); }
    static int32_t CurrentKind() { return GetToolKindNumber(GetCurrentTool()); }

    cScopedDiskMap mDiskMap;
    std::unique_ptr<cStoryboard> mDocument;
    cMultiProject* mClip = nullptr;
    cLayer* mImageLayer = nullptr;
    cLayer* mScribblesLayer = nullptr;
};

} // namespace

TEST_F(LayerTypeTools, EachLayerTypeGetsItsLastToolBack) {
    RunActionList("ToolOil");
    ASSERT_EQ(CurrentKind(), kToolKindOilBrush);
    Current()->setting = 7;

    // The first visit to the scribbles layer gives the scribbles pen; a brush row there is refused.
    SelectLayerAndFrame(mScribblesLayer, 0);
    EXPECT_EQ(CurrentKind(), kToolKindScribblesPen);
    RunActionList("ToolOil");
    EXPECT_EQ(CurrentKind(), kToolKindScribblesPen);
    ASSERT_EQ(gLayerTypeToolsWarnings.size(), 1u);
    RunActionList("ToolScribblesEraser");
    EXPECT_EQ(CurrentKind(), kToolKindScribblesEraser);

    // Back on the image layer the oil brush returns with its setting.
    SelectLayerAndFrame(mImageLayer, 0);
    EXPECT_EQ(CurrentKind(), kToolKindOilBrush);
    EXPECT_EQ(Current()->setting, 7);
    RunActionList("ToolScribblesPen");
    EXPECT_EQ(CurrentKind(), kToolKindOilBrush);
    EXPECT_EQ(gLayerTypeToolsWarnings.size(), 2u);

    SelectLayerAndFrame(mScribblesLayer, 0);
    EXPECT_EQ(CurrentKind(), kToolKindScribblesEraser);
    EXPECT_EQ(gLayerTypeToolsWarnings.size(), 2u);
}

TEST_F(LayerTypeTools, AClipBecomingCurrentSetsNothingAside) {
    RunActionList("ToolOil");
    auto* other = new cMultiProject(16, 16, cWString(u"Other"), 24.0, 1.0, 0, 0, mDocument.get());
    ASSERT_NE(MakeProjectCurrent(other->mId), 0u);
    EXPECT_EQ(CurrentKind(), kToolKindOilBrush);
    // The clip comes back with its scribbles layer current.
    mClip->mCurrentLayer = mScribblesLayer;
    ASSERT_NE(MakeProjectCurrent(mClip->mId), 0u);
    EXPECT_EQ(CurrentKind(), kToolKindScribblesPen);
    // Nothing was set aside for the image layer: the first return gives the pencil.
    SelectLayerAndFrame(mImageLayer, 0);
    EXPECT_EQ(CurrentKind(), kToolKindPencil);
    cMultiProject::Close(other);
}
