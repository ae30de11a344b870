// The effect-stack preview's canvas tool as the tool framework runs it: the preview puts "fxstack" over the current
// shape and takes it away again, choosing another tool switches the preview off, and the record's object count
// follows the preview's current context.
#include "tools/shapes/stack_preview_shape.h"

#include <gtest/gtest.h>

#include <string>

#include "effects/filters/filter_stack.h"
#include "effects/params/internal/parameter_kind_test_support.h"
#include "effects/manipulators/meta_context.h"
#include "effects/stack_panel/stack_gui.h"
#include "effects/stack_panel/stack_preview_tool.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"
#include "tools/framework/document_hooks.h"
#include "tools/framework/internal/paint_context_test_support.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/selection_mask.h"
#include "tools/framework/stencil_switch.h"
#include "tools/shapes/callback_tool.h"
#include "tools/shapes/shape_selection.h"

namespace {

using nFilterStack::cStackGUI;

// A plain shape that stands for the tool in use before the preview.
cShape PlainShape() {
    cShape shape{};
    shape.key = "plain";
    shape.PenEvent = [](cShape*, cPenEvent&) {};
    shape.HideFeedback = ShapeNoOp;
    shape.Deactivate = ShapeNoOp;
    shape.Abort = ShapeNoOp;
    shape.Apply = [](cShape*) -> uint8_t { return 0; };
    return shape;
}

// A handle that is never hit; the count is what matters here.
class cIdleHandle : public nFilterStack::cMetaObject {
public:
    void Draw(nFilterStack::cMetaHudContext&) override {}
    bool HitTest(const cPenEvent&, cPoint2D& anchor) override {
        anchor = cPoint2D(1e9, 1e9);
        return false;
    }
    void Hover(const cPoint2D&) override {}
    void Unhover() override {}
    void BeginDrag(const cPenEvent&) override {}
    void Drag(const cPenEvent&) override {}
    void EndDrag(const cPenEvent&) override {}
};

class StackPreviewShapeTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetShapeSelectionHooks({});
        SetCurrentShape(&mPlain);
        InstallStackPreviewShape();
        cStackGUI::Create();
        mFilter = new nParameterTest::cTestFilter;
        cStackGUI::Current()->Stack()->AddFilter(mFilter);
    }
    void TearDown() override {
        cStackGUI::Destroy();
        UninstallStackPreviewShape();
        EndCallbackTool();
        SetCurrentShapeRecord(nullptr);
        GetMainPaintContext() = cPaintContext{};
    }

    cShape mPlain = PlainShape();
    nParameterTest::cTestFilter* mFilter = nullptr;
};

TEST_F(StackPreviewShapeTest, ThePreviewPutsItsToolOverTheShapeInUseAndTakesItAway) {
    cStackGUI::Current()->SetPreview(true);
    ASSERT_TRUE(IsStackPreviewShapeCurrent());
    EXPECT_STREQ(GetCurrentShape()->key, "fxstack");
    EXPECT_TRUE(IsPaintTargetActive());
    EXPECT_EQ(GetSavedShape(), &mPlain);
    EXPECT_EQ(StackPreviewShape().owner, cStackGUI::Current());
    EXPECT_TRUE(nFilterStack::PreviewTool().IsInstalled());

    cStackGUI::Current()->SetPreview(false);
    EXPECT_EQ(GetCurrentShape(), &mPlain);
    EXPECT_FALSE(IsPaintTargetActive());
    EXPECT_FALSE(nFilterStack::PreviewTool().IsInstalled());
}

TEST_F(StackPreviewShapeTest, LeavingTheToolSwitchesThePreviewOff) {
    // Every way the framework takes a paint target away: ending it, a temporary tool in its place, and the same
    // again after the preview came back.
    const struct {
        const char* how;
        void (*leave)();
    } ways[] = {
        {"end of the target", [] { EndPaintTarget(); }},
        {"a callback tool", [] { StartCallbackTool([](cShape*, cPenEvent&) {}, [](cShape*) {}); }},
        {"the shape left", [] { LeaveCurrentShape(nullptr); }},
    };
    for (const auto& way : ways) {
        SetCurrentShape(&mPlain);
        cStackGUI::Current()->SetPreview(true);
        ASSERT_TRUE(IsStackPreviewShapeCurrent()) << way.how;
        way.leave();
        EXPECT_FALSE(cStackGUI::Current()->IsPreviewOn()) << way.how;
        EXPECT_FALSE(IsStackPreviewShapeCurrent()) << way.how;
        EXPECT_FALSE(nFilterStack::PreviewTool().IsInstalled()) << way.how;
        EndCallbackTool();
    }
}

TEST_F(StackPreviewShapeTest, TheObjectCountAndCursorFollowTheCurrentContext) {
    cStackGUI::Current()->SetPreview(true);
    EXPECT_EQ(StackPreviewShape().objectCount, 0);
    auto* context = new nFilterStack::cMetaHudContext(mFilter);
    context->AddMetaObject(new cIdleHandle);
    context->AddMetaObject(new cIdleHandle);
    nFilterStack::PreviewTool().SetContext(context);
    cShape* record = GetCurrentShape();
    record->Idle(record);
    EXPECT_EQ(StackPreviewShape().objectCount, 2);
    EXPECT_EQ(mFilter->Hud(), context);

    EXPECT_EQ(StackPreviewShape().cursor, 0);

    // An editor's context on top has none of the filter's objects, and its own cursor.
    auto* pick = new nFilterStack::cMetaContext(mFilter);
    pick->SetCursorShape(4);
    nFilterStack::PushCanvasContext(pick);
    record->Idle(record);
    EXPECT_EQ(StackPreviewShape().objectCount, 0);
    EXPECT_EQ(StackPreviewShape().cursor, 4);

    cStackGUI::Current()->SetPreview(false);
    EXPECT_EQ(StackPreviewShape().objectCount, 0);
    EXPECT_EQ(mFilter->Hud(), nullptr);
}

// The program's neighbours answer the stencil state from the switch.
class cPreviewStencilNeighbours : public cRecordingNeighbours {
public:
    bool IsStencilOn() override { return IsPaintStencilOn(); }
};

class StackPreviewStencilTest : public cPaintContextTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cPaintContextTest::SetUp());
        nToolNeighbours::InstallHooks(&mNeighbours);
        mNeighbours.shapeContext = &Context();
        ResetPaintStencil();
        InstallDocumentToolHooks();
        InstallStackPreviewShape();
    }
    void TearDown() override {
        UninstallStackPreviewShape();
        RemoveDocumentToolHooks();
        ResetPaintStencil();
        cPaintContextTest::TearDown();
    }
    cPreviewStencilNeighbours mNeighbours;
};

// The preview's render keeps what a selection protects, in proportion as a stroke does; without the stencil the
// render stays whole.
TEST_F(StackPreviewStencilTest, TheRenderKeepsWhatTheStencilProtects) {
    const cRGBAPixel source{100, 100, 100, 255};
    const cRGBAPixel render{200, 60, 100, 255};
    auto run = [&] {
        cRGBABlock unfiltered(4, 1);
        cRGBABlock result(4, 1);
        std::fill_n(unfiltered.Row(0), 4, source);
        std::fill_n(result.Row(0), 4, render);
        nFilterStack::FinishPreviewRender(unfiltered, result);
        return std::vector<cRGBAPixel>(result.Row(0), result.Row(0) + 4);
    };
    EXPECT_EQ(run(), std::vector<cRGBAPixel>(4, render)) << "no stencil";

    cMask16Block* coverage = GetCoverageBuffer();
    coverage->Clear();
    coverage->FillRect(0, 0, 2, 0, 65535);
    GetSelectionMask()->ApplyCoverage(coverage, 0, 0, 320, 256);
    ASSERT_TRUE(IsPaintStencilOn());
    cMask8Block* stencil = GetStencilMask();
    ASSERT_NE(stencil, nullptr);
    stencil->Row(0)[1] = 128;
    // Inside, half inside (100 + trunc(100 x 128 / 255) = 150, 100 + trunc(-40 x 128 / 255) = 80), outside.
    EXPECT_EQ(run(), (std::vector<cRGBAPixel>{render, cRGBAPixel{150, 80, 100, 255}, render, source}));
}

// The preview's render ends as a stroke does under the layer's stroke options: with the odd rows only shown, the even
// rows keep the unfiltered pixels; with preserve transparency, a transparent pixel stays transparent.
TEST_F(StackPreviewStencilTest, TheRenderKeepsTheLayersStrokeOptions) {
    const cRGBAPixel clear{0, 0, 0, 0};
    const cRGBAPixel source{100, 100, 100, 255};
    const cRGBAPixel render{200, 60, 100, 255};
    auto run = [&](uint32_t options, const cRGBAPixel& under) {
        Context().strokeOptions = options;
        Context().hasStrokeOptions = options != 0 ? 1 : 0;
        cRGBABlock unfiltered(2, 4);
        cRGBABlock result(2, 4);
        for (int32_t y = 0; y < 4; ++y) {
            std::fill_n(unfiltered.Row(y), 2, under);
            std::fill_n(result.Row(y), 2, render);
        }
        nFilterStack::FinishPreviewRender(unfiltered, result);
        std::vector<cRGBAPixel> column;
        for (int32_t y = 0; y < 4; ++y)
            column.push_back(result.At(1, y));
        return column;
    };
    EXPECT_EQ(run(0, source), std::vector<cRGBAPixel>(4, render));
    EXPECT_EQ(run(kStrokeOptionOddRows, source), (std::vector<cRGBAPixel>{source, render, source, render}));
    for (const cRGBAPixel& pixel : run(kStrokeOptionPreserveTransparency, clear))
        EXPECT_EQ(pixel.a, 0);
    Context().strokeOptions = 0;
    Context().hasStrokeOptions = 0;
}

} // namespace
