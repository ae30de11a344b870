#include "tools/shapes/flood_shape.h"

#include <gtest/gtest.h>

#include "image/rgba_block.h"
#include "tools/fill/fill_engine.h"
#include "tools/fill/flood_fill_tool.h"
#include "tools/framework/internal/paint_context_test_support.h"
#include "tools/framework/tool_registry.h"
#include "tools/shapes/internal/shape_test_support.h"
#include "tools/shapes/shape_seams.h"

namespace {

using nShapeTest::kLeft;

class FloodShape : public cPaintContextTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cPaintContextTest::SetUp());
        RegisterFloodFillTool();
        GetFillMapState() = cFillMapState{};
        ResetFloodShape();
        mFill = static_cast<cFillTool*>(CreateToolOfKind(kToolKindFloodFill));
        ASSERT_NE(mFill, nullptr);
        mFill->Flood = kFillVariantFlood;
        Context().tool = mFill;
        BindPaintContext(&Context());
        mShape = SelectFloodShape();
        mShape->paintContext = &Context();
        // A wall across the clip at x = 100: a fill left of it stays there.
        for (int32_t y = 0; y < Context().height; ++y) {
            Context().currentImage->Row(y)[100] = cRGBAPixel{0, 0, 0, 255};
            Context().backupImage->Row(y)[100] = cRGBAPixel{0, 0, 0, 255};
        }
    }
    void TearDown() override {
        Context().tool = &mTool;
        mFill->Free(mFill, 0);
        SetFillVectorHooks({});
        GetFillMapState() = cFillMapState{};
        DestroyToolKinds();
        RegisterToolFactory(kToolKindFloodFill, nullptr);
        cPaintContextTest::TearDown();
    }
    void Event(double x, double y, uint32_t buttons) {
        cPenEvent event(x, y);
        event.buttons = buttons;
        mShape->PenEvent(mShape, event);
    }
    bool Filled(int32_t x, int32_t y) const {
        const cRGBAPixel p = GetMainPaintContext().currentImage->Row(y)[x];
        const cRGBAPixel ink = mNeighbours.aPen;
        return p.r == ink.r && p.g == ink.g && p.b == ink.b && p.a == 255;
    }

    cFillTool* mFill = nullptr;
    cShape* mShape = nullptr;
};

// A click fills at the release: the fill point follows the pointer while the button is held, so the region right of
// the wall is filled and the left one is not. Apply repeats the last fill, and before any press it does nothing.
TEST_F(FloodShape, AClickFillsAtTheReleasePosition) {
    EXPECT_EQ(mShape->Apply(mShape), 0);
    Event(50, 50, kLeft);
    EXPECT_EQ(static_cast<cFloodShape*>(mShape)->state, kFloodHeld);
    EXPECT_FALSE(Filled(50, 50));
    Event(200, 60, kLeft);
    Event(200, 60, 0);
    EXPECT_EQ(static_cast<cFloodShape*>(mShape)->state, kFloodIdle);
    EXPECT_TRUE(Filled(200, 60));
    EXPECT_TRUE(Filled(300, 250));
    EXPECT_FALSE(Filled(50, 50));
    EXPECT_FALSE(Filled(100, 50));
}

// With Shift held, the drag after the press keeps to the line from the fill point: a wobble of 3 pixels down is
// taken out, so the fill point stays on the press's row.
TEST_F(FloodShape, ShiftKeepsTheDragOnTheLineFromTheFillPoint) {
    Event(50, 50, kLeft);
    cPenEvent drag(120, 53);
    drag.buttons = kLeft;
    drag.modifiers = nShapeTest::kShift;
    mShape->PenEvent(mShape, drag);
    const cPenEvent& point = static_cast<cFloodShape*>(mShape)->fillPoint;
    EXPECT_EQ(point.x, 120);
    EXPECT_EQ(point.y, 50);
}

// A gradient fill needs a vector: the first click only arms the shape with the vector cursor; the fill happens at the
// release of the second drag, along the dragged vector. Abort while the vector is awaited goes back to idle.
TEST_F(FloodShape, AGradientFillWaitsForTheVectorDrag) {
    mFill->usesGradient = 1;
    cFloodShape* flood = static_cast<cFloodShape*>(mShape);
    Event(50, 50, kLeft);
    Event(50, 50, 0);
    EXPECT_EQ(flood->state, kFloodAwaitingVector);
    EXPECT_EQ(mShape->cursor, 15);
    mShape->Abort(mShape, nullptr);
    EXPECT_EQ(flood->state, kFloodIdle);
    EXPECT_EQ(mShape->cursor, 0);

    Event(50, 50, kLeft);
    Event(50, 50, 0);
    Event(10, 20, kLeft);
    EXPECT_EQ(flood->state, kFloodDraggingVector);
    Event(90, 200, kLeft);
    Event(90, 210, 0);
    EXPECT_EQ(flood->state, kFloodIdle);
    EXPECT_EQ(mShape->cursor, 0);
    const cFillMapState& state = GetFillMapState();
    EXPECT_EQ(state.vectorStart.x, 10);
    EXPECT_EQ(state.vectorStart.y, 20);
    // The vector ends where the button was last held; the release's own position does not move it.
    EXPECT_EQ(state.vectorEnd.y, 200);
    EXPECT_EQ(mFill->vectorEndY, 200);
}

} // namespace
