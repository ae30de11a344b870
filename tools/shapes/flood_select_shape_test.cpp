// The flood selection shape with the real selection tool on a clip: choosing it makes the selection tool current
// with the flood flag (another selection shape clears the flag), a held button previews without selecting, the
// release selects the region clicked, and a click with the second button subtracts it again.
#include "tools/shapes/flood_select_shape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "image/mask_block.h"
#include "image/rgba_block.h"
#include "tools/framework/internal/paint_context_test_support.h"
#include "tools/framework/selection_mask.h"
#include "tools/framework/stencil_switch.h"
#include "tools/framework/tool_registry.h"
#include "tools/selection/selection_tool.h"
#include "tools/shapes/internal/shape_test_support.h"
#include "tools/shapes/rectangle_shape.h"

namespace {

using nShapeTest::Event;
using nShapeTest::kLeft;
using nShapeTest::kRight;

class FloodSelectShapeTest : public cPaintContextTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cPaintContextTest::SetUp());
        ResetPaintStencil();
        // A red square, x and y 40-99, on transparent ground.
        for (cRGBABlock* image : {GetCurrentImage(), GetSavedCurrentImage()}) {
            for (int32_t y = 0; y < 256; ++y) {
                for (int32_t x = 0; x < 320; ++x) {
                    const bool red = x >= 40 && x < 100 && y >= 40 && y < 100;
                    image->Row(y)[x] = red ? cRGBAPixel{0, 0, 255, 255} : cRGBAPixel{};
                }
            }
        }
        Context().coverage->Clear();
        RegisterSelectionTool();
    }
    void TearDown() override {
        Context().tool = &mTool;
        FreeToolKindTools();
        DestroyToolKinds();
        RegisterToolFactory(kToolKindSelection, nullptr);
        ResetPaintStencil();
        cPaintContextTest::TearDown();
    }
    void Pen(cShape* shape, double x, double y, uint32_t buttons) {
        cPenEvent event = Event(x, y, buttons);
        CallShapePenEvent(shape, event);
    }
    static int32_t Count() {
        const cMask8Block* mask = GetSelectionMask()->mask;
        int32_t n = 0;
        for (int32_t y = 0; y < mask->mHeight; ++y) {
            n += int32_t(std::count_if(mask->Row(y), mask->Row(y) + mask->mWidth, [](uint8_t b) { return b != 0; }));
        }
        return n;
    }
};

TEST_F(FloodSelectShapeTest, AClickSelectsTheRegionAndTheSecondButtonSubtractsIt) {
    cShape* shape = SelectSelectFloodShape();
    ASSERT_NE(shape, nullptr);
    EXPECT_STREQ(shape->key, "selectflood");
    cSelectionTool* tool = AsSelectionTool(GetCurrentTool());
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->params.floodShape, 1);
    ASSERT_NE(GetSelectionMask(), nullptr);

    // Held: the preview shows the square and selects nothing.
    Pen(shape, 60.5, 60.5, kLeft);
    Pen(shape, 62.5, 61.5, kLeft);
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(Context().feedbackShown, 1);
    EXPECT_EQ(Context().feedbackWidth, 60);
    // Released: the square is selected.
    Pen(shape, 62.5, 61.5, 0);
    EXPECT_EQ(Count(), 3600);
    EXPECT_EQ(GetSelectionMask()->mask->Row(99)[99], 255);
    EXPECT_EQ(GetSelectionMask()->mask->Row(100)[99], 0);

    // A second-button click in the add mode takes it away again.
    Pen(shape, 70.5, 70.5, kRight);
    Pen(shape, 70.5, 70.5, 0);
    EXPECT_EQ(Count(), 0);

    // Another selection shape drives the tool without the flood flag.
    SelectSelectionRectangleShape();
    EXPECT_EQ(tool->params.floodShape, 0);
}

// Apply repeats the last click: the square selected by a click comes back after the selection was emptied.
TEST_F(FloodSelectShapeTest, ApplyRepeatsTheLastClick) {
    cShape* shape = SelectSelectFloodShape();
    Pen(shape, 60.5, 60.5, kLeft);
    Pen(shape, 60.5, 60.5, 0);
    ASSERT_EQ(Count(), 3600);
    cMask8Block* mask = GetSelectionMask()->mask;
    for (int32_t y = 0; y < mask->mHeight; ++y)
        std::fill(mask->Row(y), mask->Row(y) + mask->mWidth, uint8_t(0));
    ASSERT_EQ(Count(), 0);
    EXPECT_EQ(shape->Apply(shape), 1);
    EXPECT_EQ(Count(), 3600);
}

} // namespace
