// The texturizer's panel in the tools panel: typed and dragged values are clamped to their ranges and reach the tool
// and its grid, the toggles flip the grid display's flags, the pins are cleared and counted, the reset puts the grid
// back at rest without pins, a new square size builds a new grid keeping the old one's scale, and closing lets go of
// the panel.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "gui/requester.h"
#include "image/rgba_block.h"
#include "tools/brushes/internal/brush_panel_test_support.h"
#include "tools/deform/deformation_tool.h"

namespace {

// Both tests start from a tool whose grid and shapes are put together by hand, so the panel can be
// tried without a scribbles layer or a running pass.
class TexturizerPanelTest : public cBrushPanelFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenMainWindow(&mHooks, {kToolKindTexturizer}));
        RegisterDeformationTools();
        // An opaque square of 32 by 32 pixels, from 8 to 39 on both axes, gives the grid something
        // to cover inside the 64 by 64 shape.
        for (int32_t y = 8; y < 40; ++y)
            for (int32_t x = 8; x < 40; ++x)
                mShape.At(x, y) = {10, 20, 200, 255};
        ActivateToolKind(kToolKindTexturizer, kActivateForced);
        mTool = AsTexturizerTool(GetCurrentTool());
        ASSERT_NE(mTool, nullptr);
        Context().tool = mTool;
        // A grid over the reference shape, as a pass holds it.
        mTool->referenceShape = cRGBABlock::Clone(&mShape);
        // The tool owns its shapes and deletes them when the pass ends, so it gets clones and new
        // blocks, not the address of the fixture's mShape.
        mTool->deformedShape = new cRGBABlock(64, 64);
        mTool->currentShape = cRGBABlock::Clone(&mShape);
        // Squares of 16 pixels and a rigidity of 25. The first test later relies on the 16 to show
        // that a drag step leaves the grid alone.
        mTool->grid = new nInkweave::cARAPGrid(mTool->referenceShape, mTool->deformedShape, 16, 25);
        ShowToolPanel();
        BuildTexturizerPanel(mTool, false);
        ASSERT_NE(GetToolsPanelArea(), nullptr);
        ASSERT_EQ(mTool->panel, GetToolsPanelArea());
    }
    void TearDown() override {
        // Frees the grid and the three shapes made in SetUp and sets their pointers to null,
        // before the base fixture takes the window down.
        EndTexturizerPass(mTool);
        // The context goes back to a tool that lives in the fixture, so it does not keep pointing
        // at the texturizer during the base's TearDown.
        Context().tool = &mTool0;
        cBrushPanelFixture::TearDown();
    }

    cPanelKindHooks mHooks;
    cTool mTool0;
    cRGBABlock mShape{64, 64};
    cTexturizerTool* mTool = nullptr;
};

TEST_F(TexturizerPanelTest, TypedAndDraggedValuesAreClampedAndReachTheToolAndGrid) {
    struct cCase {
        const char* name;
        int32_t gadget;
        // A row with text types it into the gadget; a row without text sends a value step of the
        // given size instead.
        const char16_t* text; // null: a drag step of `steps`
        int32_t steps;
        // The field read afterwards. It differs from the gadget in the drag rows, where the drag
        // handle gets the event and the number field shows the result.
        int32_t shown;
        const char* value;
    };
    // The rows share one panel and run in order, so a drag starts from what the row before it
    // left: 400 becomes 100, and the step of -500 from there ends at the lower bound 1.
    const cCase cases[] = {
        {"rigidity too large", kTexPanelRigidity, u"400", 0, kTexPanelRigidity, "100"},
        {"rigidity dragged below", kTexPanelRigidityDrag, nullptr, -500, kTexPanelRigidity, "1"},
        {"scale too large", kTexPanelScale, u"20000", 0, kTexPanelScale, "10000"},
        {"scale typed", kTexPanelScale, u"50", 0, kTexPanelScale, "50"},
        {"content opacity too large", kTexPanelContentOpacity, u"150", 0, kTexPanelContentOpacity, "100"},
        {"content opacity dragged below", kTexPanelContentOpacityDrag, nullptr, -300, kTexPanelContentOpacity, "0"},
        {"grid opacity typed", kTexPanelGridOpacity, u"30", 0, kTexPanelGridOpacity, "30"},
        {"square size dragged past the end", kTexPanelSquareSizeDrag, nullptr, 200, kTexPanelSquareSize, "100"},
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
    // What the tool holds after the last row for each value. The panel's percentages arrive as
    // fractions: a scale of 50 is the factor 0.5 and a grid opacity of 30 is 0.3.
    EXPECT_EQ(mTool->params.rigidity, 1);
    EXPECT_DOUBLE_EQ(mTool->grid->GetScaleFactor(), 0.5);
    EXPECT_EQ(mTool->contentOpacity, 0.0);
    EXPECT_DOUBLE_EQ(mTool->params.display.opacity, 0.3);
    EXPECT_EQ(mTool->grid->mEdgeLength, 16) << "a drag step alone leaves the grid";

    // The square size typed builds a new grid of that size, keeping the scale.
    const nInkweave::cARAPGrid* old = mTool->grid;
    // A typed 2 lies under the smallest square size and is raised to 4, both in the field and in
    // the grid.
    ASSERT_NO_FATAL_FAILURE(Enter(kTexPanelSquareSize, u"2"));
    EXPECT_EQ(Field(kTexPanelSquareSize), "4");
    ASSERT_NE(mTool->grid, nullptr);
    EXPECT_NE(mTool->grid, old);
    EXPECT_EQ(mTool->grid->mEdgeLength, 4);
    EXPECT_DOUBLE_EQ(mTool->grid->GetScaleFactor(), 0.5);
}

TEST_F(TexturizerPanelTest, PinsAreClearedResetPutsTheGridAtRestAndTogglesFlipTheDisplay) {
    // These pins go straight into the grid, behind the panel's back, so the panel has to be shown
    // again before its count is right.
    mTool->grid->AddPin(mTool->grid->mVertices[0]);
    mTool->grid->AddPin(mTool->grid->mVertices[1]);
    ShowTexturizerPanel(mTool);
    EXPECT_EQ(Field(kTexPanelPinCount), "2");
    Send(kEventReleased, kTexPanelClearPins);
    EXPECT_TRUE(mTool->grid->mPins.empty());
    EXPECT_EQ(Field(kTexPanelPinCount), "0");

    // The reset gets two things to undo: a pin, and a shift of the vertices by 7 to the right.
    mTool->grid->AddPin(mTool->grid->mVertices[0]);
    for (nInkweave::cARAPVertex* v : mTool->grid->mVertices)
        v->current.x += 7;
    Send(kEventReleased, kTexPanelReset);
    EXPECT_TRUE(mTool->grid->mPins.empty());
    // The reset also centres the grid on the current shape. That shape is a clone of the reference
    // here, so the centring should leave no shift.
    EXPECT_NEAR(mTool->grid->mVertices[0]->current.x, mTool->grid->mVertices[0]->rest.x, 1e-6)
        << "the shape the grid is centred on lies where the grid was built";

    // Each row names one member, either a byte flag or a 64-bit option, and leaves the other
    // pointer null.
    const struct {
        int32_t gadget;
        uint8_t cDeformationView::*flag;
        int64_t cDeformationView::*option;
    } toggles[] = {{kTexPanelRegistration, &cDeformationView::locked, nullptr},
                   {kTexPanelOutlines, &cDeformationView::showGrid, nullptr},
                   {kTexPanelAutoScale, nullptr, &cDeformationView::solveOption}};
    for (const auto& t : toggles) {
        SCOPED_TRACE(t.gadget);
        cDeformationView& d = mTool->params.display;
        const int64_t before = t.flag != nullptr ? int64_t(d.*t.flag) : d.*t.option;
        Send(kEventReleased, t.gadget);
        const int64_t after = t.flag != nullptr ? int64_t(d.*t.flag) : d.*t.option;
        // Compares zero against non-zero, so an option may use a value other than 1 for on.
        EXPECT_NE(after != 0, before != 0);
    }
    EXPECT_TRUE(Selected(kTexPanelRegistration)) << "shown selected while the grid is not locked";
    Send(101, 0);
    EXPECT_EQ(mTool->panel, nullptr);
}

} // namespace
