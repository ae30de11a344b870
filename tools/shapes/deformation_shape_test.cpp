// The deformation shape's gestures on a grid over a painted block: Shift+clicks toggle pins, a picked point drags and
// is pinned only for the drag's solves, a single picked point is let go at the next press while a lasso selection
// stays, Ctrl moves and scales the whole grid (never below 0.001), and a new grid clears what pointed into the old one.
#include "tools/shapes/deformation_shape.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "image/rgba_block.h"
#include "shell/input_queue.h"
#include "tools/framework/internal/paint_context_test_support.h"
#include "tools/shapes/shape.h"

namespace {

using nInkweave::cARAPGrid;
using nInkweave::cARAPVertex;

constexpr uint32_t kDeformLeft = 1;
constexpr uint32_t kDeformRight = 2;
constexpr uint32_t kDeformShift = 1;
constexpr uint32_t kDeformCtrl = 2;

class DeformationShapeTest : public cPaintContextTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cPaintContextTest::SetUp());
        mSource = std::make_unique<cRGBABlock>(96, 64);
        mDestination = std::make_unique<cRGBABlock>(96, 64);
        for (int32_t y = 8; y < 56; ++y)
            for (int32_t x = 8; x < 88; ++x)
                mSource->At(x, y) = {40, 40, 200, 255};
        mGrid = std::make_unique<cARAPGrid>(mSource.get(), mDestination.get(), 16, 4);
        mShape = SelectDeformationShape(kDeformationModeGrid);
        mShape->paintContext = &Context();
        cDeformationView view;
        InitDeformationView(view);
        view.model = mGrid.get();
        SetDeformationView(view);
    }
    void TearDown() override {
        cDeformationView none;
        SetDeformationView(none);
        cPaintContextTest::TearDown();
    }

    void Event(double x, double y, uint32_t buttons, uint32_t modifiers = 0) {
        cPenEvent event{};
        event.x = x;
        event.y = y;
        event.buttons = buttons;
        event.modifiers = modifiers;
        mShape->PenEvent(mShape, event);
    }
    void Click(double x, double y, uint32_t modifiers = 0) {
        Event(x, y, kDeformLeft, modifiers);
        Event(x, y, 0, modifiers);
    }
    cARAPVertex* At(double x, double y) {
        for (cARAPVertex* v : mGrid->mVertices)
            if (v->source.x == x && v->source.y == y)
                return v;
        return nullptr;
    }

    std::unique_ptr<cRGBABlock> mSource;
    std::unique_ptr<cRGBABlock> mDestination;
    std::unique_ptr<cARAPGrid> mGrid;
    cShape* mShape = nullptr;
};

TEST_F(DeformationShapeTest, ShiftClicksTogglePinsAndADraggedPointIsPinnedOnlyWhileItDrags) {
    cARAPVertex* corner = At(16, 16);
    ASSERT_NE(corner, nullptr);
    Click(17, 15, kDeformShift);
    ASSERT_EQ(mGrid->mPins.size(), 1u);
    EXPECT_EQ(mGrid->mPins[0], corner);
    Click(17, 15, kDeformShift);
    EXPECT_TRUE(mGrid->mPins.empty());
    // Shift on empty canvas only empties the selection.
    Click(300, 200, kDeformShift);
    EXPECT_TRUE(mGrid->mPins.empty());
    EXPECT_EQ(GetDeformationSelectionCount(), 0);

    // A free point dragged moves by the pointer's steps and is free again afterwards; a pinned one stays pinned.
    cARAPVertex* far = At(80, 48);
    mGrid->AddPin(far);
    Event(48, 32, kDeformLeft);
    Event(53, 32, kDeformLeft);
    Event(58, 33, kDeformLeft);
    Event(58, 33, 0);
    cARAPVertex* dragged = At(48, 32);
    EXPECT_EQ(dragged->current.x, 58);
    EXPECT_EQ(dragged->current.y, 33);
    ASSERT_EQ(mGrid->mPins.size(), 1u);
    EXPECT_EQ(mGrid->mPins[0], far);
    EXPECT_EQ(far->current.x, 80);
    // The single picked point is let go at the next press.
    EXPECT_EQ(GetDeformationSelectionCount(), 1);
    Event(300, 200, kDeformLeft);
    Event(300, 200, 0);
    EXPECT_EQ(GetDeformationSelectionCount(), 0);
}

TEST_F(DeformationShapeTest, ALassoSelectionStaysAndCtrlMovesAndScalesTheWholeGrid) {
    // A lasso round the column of points at x = 16 selects them; a press on one of them drags them all and keeps them.
    Event(2, 2, kDeformLeft, kDeformShift);
    Event(28, 2, kDeformLeft, kDeformShift);
    Event(28, 62, kDeformLeft, kDeformShift);
    Event(2, 62, kDeformLeft, kDeformShift);
    Event(2, 62, 0, kDeformShift);
    EXPECT_EQ(GetDeformationSelectionCount(), 3); // y = 16, 32 and 48
    Event(16, 32, kDeformLeft);
    Event(20, 32, kDeformLeft);
    Event(20, 32, 0);
    EXPECT_EQ(GetDeformationSelectionCount(), 3);
    for (double y : {16.0, 32.0, 48.0})
        EXPECT_EQ(At(16, y)->current.x, 20) << y;
    EXPECT_TRUE(mGrid->mPins.empty());
    Event(300, 200, kDeformLeft);
    Event(300, 200, 0);
    EXPECT_EQ(GetDeformationSelectionCount(), 0); // an empty press lets the selection go

    // Ctrl + left: every point follows the pointer, without solving.
    const double beforeX = At(48, 32)->current.x;
    const double beforeY = At(48, 32)->current.y;
    Event(40, 40, kDeformLeft, kDeformCtrl);
    Event(47, 43, kDeformLeft, kDeformCtrl);
    Event(47, 43, 0, kDeformCtrl);
    EXPECT_EQ(At(48, 32)->current.x, beforeX + 7);
    EXPECT_EQ(At(48, 32)->current.y, beforeY + 3);

    // Ctrl + right: the scale follows the pointer's x, and never goes below 0.001.
    Event(100, 10, kDeformRight, kDeformCtrl);
    Event(600, 10, kDeformRight, kDeformCtrl);
    EXPECT_NEAR(mGrid->GetScaleFactor(), 1.5, 1e-12);
    Event(-9000, 10, kDeformRight, kDeformCtrl);
    EXPECT_EQ(mGrid->GetScaleFactor(), 0.001);
    Event(-9000, 10, 0, kDeformCtrl);
}

TEST_F(DeformationShapeTest, ANewGridClearsTheSelection) {
    Event(48, 32, kDeformLeft);
    Event(48, 32, 0);
    EXPECT_EQ(GetDeformationSelectionCount(), 1);
    cARAPGrid other(mSource.get(), mDestination.get(), 16, 4);
    cDeformationView view;
    view.model = &other;
    EXPECT_EQ(SetDeformationView(view), nullptr);
    EXPECT_EQ(GetDeformationSelectionCount(), 0);
    EXPECT_EQ(SetDeformationView(view), &other);
}

} // namespace
