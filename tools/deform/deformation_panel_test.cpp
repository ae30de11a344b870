// The deformation grid's panel in the tools panel: typed and dragged values are clamped to their ranges and reach the
// grid (rigidity as r x sqrt(r), scale as a factor, square size by a rebuilt grid), the pins are cleared, the
// registration toggle flips the view's lock, and closing lets go of the panel.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "gui/requester.h"
#include "image/rgba_block.h"
#include "shell/input_queue.h"
#include "tools/brushes/internal/brush_panel_test_support.h"
#include "tools/deform/deformation_tool.h"

namespace {

class DeformationPanelTest : public cBrushPanelFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenMainWindow(&mHooks, {kToolKindGrid, kToolKindTexturizer}));
        RegisterDeformationTools();
        // A painted square under the grid, in the clean copy and the work image alike.
        for (cRGBABlock* image : {Context().backupImage, Context().currentImage})
            for (int32_t y = 40; y < 120; ++y)
                for (int32_t x = 40; x < 200; ++x)
                    image->At(x, y) = {10, 20, 200, 255};
        ActivateToolKind(kToolKindGrid, kActivateForced);
        mTool = AsDeformationTool(GetCurrentTool());
        ASSERT_NE(mTool, nullptr);
        Context().tool = mTool;
        BuildDeformationFromCurrentImage(mTool, &Context());
        ASSERT_NE(mTool->grid, nullptr);
        ShowToolPanel();
        ASSERT_NE(GetToolsPanelArea(), nullptr);
        ASSERT_EQ(mTool->panel, GetToolsPanelArea());
    }
    void TearDown() override {
        Context().tool = &mTool0;
        cBrushPanelFixture::TearDown();
    }

    cPanelKindHooks mHooks;
    cTool mTool0;
    cDeformationTool* mTool = nullptr;
};

TEST_F(DeformationPanelTest, TypedAndDraggedValuesAreClampedAndReachTheGrid) {
    struct cCase {
        const char* name;
        int32_t gadget;
        const char16_t* text; // null: a drag step of `steps`
        int32_t steps;
        int32_t shown;
        const char* value;
    };
    const cCase cases[] = {
        {"square size too small", kDeformPanelSquareSize, u"2", 0, kDeformPanelSquareSize, "4"},
        {"square size too large", kDeformPanelSquareSize, u"250", 0, kDeformPanelSquareSize, "100"},
        {"square size empty", kDeformPanelSquareSize, u"", 0, kDeformPanelSquareSize, "4"},
        {"square size typed", kDeformPanelSquareSize, u"95", 0, kDeformPanelSquareSize, "95"},
        {"square size dragged past the end", kDeformPanelSquareSizeDrag, nullptr, 10, kDeformPanelSquareSize, "100"},
        {"rigidity zero", kDeformPanelRigidity, u"0", 0, kDeformPanelRigidity, "1"},
        {"rigidity typed", kDeformPanelRigidity, u"25", 0, kDeformPanelRigidity, "25"},
        {"rigidity dragged", kDeformPanelRigidityDrag, nullptr, 200, kDeformPanelRigidity, "100"},
        {"scale zero", kDeformPanelScale, u"0", 0, kDeformPanelScale, "1"},
        {"scale too large", kDeformPanelScale, u"20000", 0, kDeformPanelScale, "10000"},
        {"scale typed", kDeformPanelScale, u"3", 0, kDeformPanelScale, "3"},
        {"scale dragged below", kDeformPanelScaleDrag, nullptr, -5, kDeformPanelScale, "1"},
        {"opacity too large", kDeformPanelGridOpacity, u"150", 0, kDeformPanelGridOpacity, "100"},
        {"opacity dragged below", kDeformPanelGridOpacityDrag, nullptr, -300, kDeformPanelGridOpacity, "0"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.text != nullptr) {
            ASSERT_NO_FATAL_FAILURE(Enter(c.gadget, c.text));
        } else {
            ASSERT_NO_FATAL_FAILURE(Send(kEventValueStep, c.gadget, c.steps));
        }
        EXPECT_EQ(Field(c.shown), c.value);
    }
    // The grid holds what the fields show; the dragged square size only once the drag is let go.
    ASSERT_NE(mTool->grid, nullptr);
    EXPECT_EQ(mTool->grid->mEdgeLength, 95);
    Send(kEventReleased, kDeformPanelSquareSizeDrag);
    EXPECT_EQ(mTool->grid->mEdgeLength, 100);
    EXPECT_EQ(mTool->grid->mIterations, 1000);
    EXPECT_EQ(mTool->grid->GetScaleFactor(), 0.01); // a new grid keeps the scale of the one it replaces
    Enter(kDeformPanelScale, u"250");
    EXPECT_EQ(mTool->grid->GetScaleFactor(), 2.5);
    EXPECT_EQ(mTool->params.display.opacity, 0.0);
    Enter(kDeformPanelRigidity, u"25");
    EXPECT_EQ(mTool->grid->mIterations, 125);
}

TEST_F(DeformationPanelTest, PinsAreClearedAndTheRegistrationToggleFlipsTheLock) {
    nInkweave::cARAPGrid* grid = mTool->grid;
    ASSERT_GE(grid->mVertices.size(), 3u);
    grid->AddPin(grid->mVertices[0]);
    grid->AddPin(grid->mVertices[2]);
    ShowDeformationPanel(mTool);
    EXPECT_EQ(Field(kDeformPanelPinCount), "2");
    Send(kEventReleased, kDeformPanelClearPins);
    EXPECT_TRUE(grid->mPins.empty());
    EXPECT_EQ(Field(kDeformPanelPinCount), "0");

    EXPECT_EQ(mTool->params.display.locked, 1);
    EXPECT_FALSE(Selected(kDeformPanelRegistration));
    Send(kEventReleased, kDeformPanelRegistration);
    EXPECT_EQ(mTool->params.display.locked, 0);
    EXPECT_TRUE(Selected(kDeformPanelRegistration));

    // Reset: the grid undeformed and without pins.
    grid->mVertices[1]->current.x += 30;
    grid->AddPin(grid->mVertices[1]);
    Send(kEventReleased, kDeformPanelReset);
    EXPECT_TRUE(mTool->grid->mPins.empty());
    EXPECT_EQ(mTool->grid->mVertices[1]->current.x, mTool->grid->mVertices[1]->source.x);

    Send(101, 0);
    EXPECT_EQ(mTool->panel, nullptr);
}

} // namespace
