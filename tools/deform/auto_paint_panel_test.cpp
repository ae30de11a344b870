// The auto-paint tool's panel in the tools panel: typed and dragged values are clamped to their ranges and reach the
// tool and its grid (rigidity as r x sqrt(r), scale as a factor), the opacities stay within 0 to 100 %, the toggles
// flip the grid display's flags, and closing lets go of the panel.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "gui/requester.h"
#include "image/rgba_block.h"
#include "tools/brushes/internal/brush_panel_test_support.h"
#include "tools/deform/deformation_tool.h"

namespace {

// Drives the real panel through its events and reads the results from its fields, the tool and the
// grid. SetUp activates the tool, gives it a hand-made grid in place of a running pass, and only
// then builds the panel. TearDown undoes this in the tool and the context before the base fixture
// closes down.
class AutoPaintPanelTest : public cBrushPanelFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenMainWindow(&mHooks, {kToolKindAutoPaint}));
        RegisterDeformationTools();
        // Paints a square of opaque pixels from 8 to 39 in both directions, so the grid has a
        // drawing to cover.
        for (int32_t y = 8; y < 40; ++y)
            for (int32_t x = 8; x < 40; ++x)
                mPicture.At(x, y) = {10, 20, 200, 255};
        ActivateToolKind(kToolKindAutoPaint, kActivateForced);
        mTool = AsAutoPaintTool(GetCurrentTool());
        ASSERT_NE(mTool, nullptr);
        Context().tool = mTool;
        // A grid as a pass holds it.
        mTool->grid = new nInkweave::cARAPGrid(&mPicture, &mDeformed, 16, 25);
        ShowToolPanel();
        BuildAutoPaintPanel(mTool, false);
        ASSERT_NE(GetToolsPanelArea(), nullptr);
        ASSERT_EQ(mTool->panel, GetToolsPanelArea());
    }
    void TearDown() override {
        // The grid was built on this fixture's picture blocks, so it is deleted while they still
        // exist; the pointer is cleared because the tool is not owned by the fixture.
        delete mTool->grid;
        mTool->grid = nullptr;
        Context().tool = &mTool0;
        cBrushPanelFixture::TearDown();
    }

    cPanelKindHooks mHooks;
    cTool mTool0;
    // Both blocks are handed to the grid by address and must outlive it.
    cRGBABlock mPicture{64, 64};
    cRGBABlock mDeformed{64, 64};
    cAutoPaintTool* mTool = nullptr;
};

TEST_F(AutoPaintPanelTest, TypedAndDraggedValuesAreClampedAndReachTheToolAndGrid) {
    struct cCase {
        const char* name;
        int32_t gadget;
        const char16_t* text; // null: a drag step of `steps`
        int32_t steps;
        // The field to read afterwards; for a drag it differs from the gadget that receives the
        // event.
        int32_t shown;
        const char* value;
    };
    // The cases run in order on one tool and build on each other: the square size drag starts from
    // the 100 left by the case before it, and the scale drag from 1 %.
    const cCase cases[] = {
        {"square size too small", kAutoPaintSquareSize, u"2", 0, kAutoPaintSquareSize, "4"},
        {"square size too large", kAutoPaintSquareSize, u"250", 0, kAutoPaintSquareSize, "100"},
        {"square size dragged past the end", kAutoPaintSquareSizeDrag, nullptr, 10, kAutoPaintSquareSize, "100"},
        {"rigidity zero", kAutoPaintRigidity, u"0", 0, kAutoPaintRigidity, "1"},
        {"rigidity typed", kAutoPaintRigidity, u"25", 0, kAutoPaintRigidity, "25"},
        {"scale zero", kAutoPaintScale, u"0", 0, kAutoPaintScale, "1"},
        {"scale dragged below", kAutoPaintScaleDrag, nullptr, -5, kAutoPaintScale, "1"},
        {"content opacity too large", kAutoPaintContentOpacity, u"150", 0, kAutoPaintContentOpacity, "100"},
        {"scribbles opacity dragged below", kAutoPaintScribblesOpacityDrag, nullptr, -300, kAutoPaintScribblesOpacity,
         "0"},
        {"grid opacity typed", kAutoPaintGridOpacity, u"30", 0, kAutoPaintGridOpacity, "30"},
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
    // Checked in params, because a typed size reaches a grid only through a rebuild.
    EXPECT_EQ(mTool->params.squareSize, 100);
    // The last rigidity entered is 25, and 25 x sqrt(25) = 125. The case before it had set 1, so
    // this value comes from the typed entry.
    EXPECT_EQ(mTool->grid->mIterations, 125);
    // Five steps down from 0.01 would give -0.04; the clamp keeps the factor at 0.01.
    EXPECT_EQ(mTool->grid->GetScaleFactor(), 0.01);
    EXPECT_EQ(mTool->contentOpacity, 1.0);
    EXPECT_EQ(mTool->scribblesOpacity, 0.0);
    EXPECT_DOUBLE_EQ(mTool->params.display.opacity, 0.3);
}

TEST_F(AutoPaintPanelTest, TheTogglesFlipTheDisplayAndClosingLetsGoOfThePanel) {
    const struct {
        int32_t gadget;
        uint8_t cDeformationView::*flag;
        // Each row sets just one of the two member pointers, because solveOption is wider than the
        // flags and needs a pointer type of its own.
        int64_t cDeformationView::*option;
    } toggles[] = {{kAutoPaintRegistration, &cDeformationView::locked, nullptr},
                   {kAutoPaintOutlines, &cDeformationView::showGrid, nullptr},
                   {kAutoPaintAutoScale, nullptr, &cDeformationView::solveOption}};
    for (const auto& t : toggles) {
        SCOPED_TRACE(t.gadget);
        cDeformationView& d = mTool->params.display;
        const int64_t before = t.flag != nullptr ? int64_t(d.*t.flag) : d.*t.option;
        Send(kEventReleased, t.gadget);
        const int64_t after = t.flag != nullptr ? int64_t(d.*t.flag) : d.*t.option;
        // Compares only zero against non-zero, which is how the panel reads these values.
        EXPECT_NE(after != 0, before != 0);
    }
    // The registration was released once above, so this also relies on the grid having started out
    // locked.
    EXPECT_TRUE(Selected(kAutoPaintRegistration)) << "shown selected while the grid is not locked";
    Send(101, 0);
    // A pointer left behind here would let later calls, such as ShowAutoPaintPanel, work on a
    // closed panel.
    EXPECT_EQ(mTool->panel, nullptr);
}

} // namespace
