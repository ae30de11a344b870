// The selection tool's panel in the tools panel: the flood rows only while the flood shape drives the tool, fields
// that keep digits only and are clamped when entered, drag gadgets that reach a negative expand, the toggles, the
// invert and clear buttons acting on the clip's selection, and the panel let go of when it closes.
#include <gtest/gtest.h>

#include <cstdint>

#include "document/document.h"
#include "document/internal/project_test_support.h"
#include "gui/string_gadget.h"
#include "image/mask_block.h"
#include "tools/brushes/internal/brush_panel_test_support.h"
#include "tools/framework/selection_mask.h"
#include "tools/framework/stencil_switch.h"
#include "tools/selection/selection_tool.h"

namespace {

constexpr uint32_t kSelectionEventDeleted = 101;
constexpr uint32_t kSelectionEventFieldEdited = 106;

class SelectionPanelTest : public cBrushPanelFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenMainWindow(&mHooks, {kToolKindSelection}));
        ResetPaintStencil();
        RegisterSelectionTool();
        ActivateToolKind(kToolKindSelection, kActivateForced);
        mTool = AsSelectionTool(GetCurrentTool());
        ASSERT_NE(mTool, nullptr);
    }
    void TearDown() override {
        ResetPaintStencil();
        cBrushPanelFixture::TearDown();
    }
    void Open(int32_t floodShape) {
        SetSelectionFloodShape(floodShape);
        ShowToolPanel();
        ASSERT_NE(GetToolsPanelArea(), nullptr);
        ASSERT_EQ(mTool->params.panel, GetToolsPanelArea());
    }
    // The text typed into a field as the toolkit hands it to the panel while typing.
    std::string Typed(int32_t field, const char16_t* text) {
        cStringChangeRecord edit;
        edit.gadget = field;
        edit.text = cWString(text);
        GetToolsPanelArea()->SendEvent(kSelectionEventFieldEdited, &edit);
        return Narrow(edit.text);
    }

    cPanelKindHooks mHooks;
    cSelectionTool* mTool = nullptr;
};

TEST_F(SelectionPanelTest, TheFloodRowsShowOnlyForTheFloodShape) {
    ASSERT_NO_FATAL_FAILURE(Open(0));
    cAIRequester* area = GetToolsPanelArea();
    EXPECT_TRUE(area->HasGadget(kSelectionPanelSmoothField));
    EXPECT_TRUE(area->HasGadget(kSelectionPanelAliasing));
    EXPECT_TRUE(area->HasGadget(kSelectionPanelNewProject));
    EXPECT_FALSE(area->HasGadget(kSelectionPanelGapField));
    EXPECT_FALSE(area->HasGadget(kSelectionPanelFloodMode));
    // Closing lets go of the panel; opening again for the flood shape adds its rows with the settings.
    Send(kSelectionEventDeleted, 0);
    EXPECT_EQ(mTool->params.panel, nullptr);
    ASSERT_NO_FATAL_FAILURE(Open(1));
    area = GetToolsPanelArea();
    for (const int32_t id : {kSelectionPanelGapField, kSelectionPanelExpandField, kSelectionPanelRangeField,
                             kSelectionPanelFloodMode, kSelectionPanelContiguous, kSelectionPanelDisplay}) {
        EXPECT_TRUE(area->HasGadget(id)) << id;
    }
    EXPECT_EQ(Field(kSelectionPanelRangeField), "25");
    EXPECT_EQ(Field(kSelectionPanelGapField), "0");
    EXPECT_TRUE(Selected(kSelectionPanelContiguous));
    EXPECT_FALSE(Selected(kSelectionPanelDisplay));
}

TEST_F(SelectionPanelTest, FieldsDragsAndTogglesKeepTheirLimits) {
    ASSERT_NO_FATAL_FAILURE(Open(1));
    // Typing keeps digits only: a minus sign cannot be typed into expand.
    EXPECT_EQ(Typed(kSelectionPanelExpandField, u"-12"), "12");
    EXPECT_EQ(Typed(kSelectionPanelRangeField, u"2a5"), "25");
    const struct {
        int32_t field;
        const char16_t* text;
        const char* shown;
        int32_t cSelectionToolParams::*value;
        int32_t stored;
    } entries[] = {
        {kSelectionPanelSmoothField, u"150", "100", &cSelectionToolParams::smooth, 100},
        {kSelectionPanelGapField, u"40", "25", &cSelectionToolParams::gap, 25},
        {kSelectionPanelExpandField, u"70", "50", &cSelectionToolParams::expand, 50},
        {kSelectionPanelRangeField, u"256", "255", &cSelectionToolParams::range, 255},
        {kSelectionPanelRangeField, u"7", "7", &cSelectionToolParams::range, 7},
    };
    for (const auto& e : entries) {
        SCOPED_TRACE(e.field);
        Enter(e.field, e.text);
        EXPECT_EQ(Field(e.field), e.shown);
        EXPECT_EQ(mTool->params.*(e.value), e.stored);
    }
    // Dragging below 0 reaches a negative expand and stops at -50; the others stop at their limits.
    Send(kEventValueStep, kSelectionPanelExpandDrag, -60);
    EXPECT_EQ(mTool->params.expand, -10);
    EXPECT_EQ(Field(kSelectionPanelExpandField), "-10");
    Send(kEventValueStep, kSelectionPanelExpandDrag, -60);
    EXPECT_EQ(mTool->params.expand, -50);
    Send(kEventValueStep, kSelectionPanelSmoothDrag, -200);
    EXPECT_EQ(mTool->params.smooth, 0);
    Send(kEventValueStep, kSelectionPanelGapDrag, -3);
    EXPECT_EQ(mTool->params.gap, 22);
    Send(kEventValueStep, kSelectionPanelRangeDrag, 300);
    EXPECT_EQ(mTool->params.range, 255);
    // The toggles flip their setting and show it.
    Send(kEventReleased, kSelectionPanelAliasing);
    Send(kEventReleased, kSelectionPanelContiguous);
    Send(kEventReleased, kSelectionPanelDisplay);
    EXPECT_TRUE(mTool->params.aliasing);
    EXPECT_FALSE(mTool->params.contiguous);
    EXPECT_TRUE(mTool->params.display);
    EXPECT_TRUE(Selected(kSelectionPanelAliasing));
    EXPECT_FALSE(Selected(kSelectionPanelContiguous));
    EXPECT_TRUE(Selected(kSelectionPanelDisplay));
}

TEST_F(SelectionPanelTest, InvertAndClearActOnTheClipsSelection) {
    ASSERT_NO_FATAL_FAILURE(Open(0));
    cSelectionMask* selection = GetSelectionMask();
    ASSERT_NE(selection, nullptr);
    // On an empty selection both do nothing.
    Send(kEventReleased, kSelectionPanelInvert);
    EXPECT_EQ(selection->trivial, 1u);
    EXPECT_EQ(selection->mask->Row(5)[5], 0);
    cMask16Block coverage(320, 256, 1);
    coverage.FillRect(10, 10, 19, 19, 65535);
    selection->ApplyCoverage(&coverage, 0, 0, 320, 256);
    Send(kEventReleased, kSelectionPanelInvert);
    EXPECT_EQ(selection->mask->Row(5)[5], 255);
    EXPECT_EQ(selection->mask->Row(15)[15], 0);
    Send(kEventReleased, kSelectionPanelClear);
    EXPECT_EQ(selection->mask->Row(5)[5], 0);
    EXPECT_EQ(selection->trivial, 1u);
}

// The new-project button: without a selection nothing is made; with one, a new project of the selection's bounding
// box becomes the current document, the clip's own document staying open as it was.
TEST_F(SelectionPanelTest, NewProjectTakesTheSelectionsBoundingBox) {
    ASSERT_NO_FATAL_FAILURE(Open(0));
    mDocument->Activate();
    const int32_t open = CountOpenDocuments();
    Send(kEventReleased, kSelectionPanelNewProject);
    EXPECT_EQ(GetCurrentStoryboard(), mDocument.get());
    EXPECT_EQ(CountOpenDocuments(), open);
    cSelectionMask* selection = GetSelectionMask();
    ASSERT_NE(selection, nullptr);
    cMask16Block coverage(320, 256, 1);
    coverage.FillRect(10, 20, 49, 39, 65535);
    selection->ApplyCoverage(&coverage, 0, 0, 320, 256);
    Send(kEventReleased, kSelectionPanelNewProject);
    cStoryboard* made = GetCurrentStoryboard();
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, mDocument.get());
    EXPECT_EQ(CountOpenDocuments(), open + 1);
    EXPECT_EQ(made->GetWidth(), 40);
    EXPECT_EQ(made->GetHeight(), 20);
    EXPECT_EQ(mDocument->GetWidth(), 320);
    CloseDocumentsOpenedSince(open);
}

} // namespace
