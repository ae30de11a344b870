// The custom brush's rows of the action table, each run once by its name through the dispatcher on the real custom
// brush tool with an animated brush of three frames: the frame steps, the handle, the three edits on the canvas, the
// stamp, the source optimisation, the replace and the selection copied into the brush.
#include <gtest/gtest.h>

#include "image/mask_block.h"
#include "mainwindow/action_table.h"
#include "tools/custom_brush/custom_brush_actions.h"
#include "tools/custom_brush/internal/custom_brush_action_test_support.h"
#include "tools/framework/selection_mask.h"

namespace {

constexpr cRGBAPixel kRowRed{0, 0, 255, 255};
constexpr cRGBAPixel kRowBlue{255, 0, 0, 255};

class CustomBrushActionRows : public cCustomBrushActionTest {};

TEST_F(CustomBrushActionRows, EachRowReachesItsOperation) {
    LayCurrentImage(Context(), cRGBAPixel{0, 0, 0, 0});
    GiveBrush(8, 6, {{1, 1, 6, 4, kRowRed}, {1, 1, 6, 4, kRowBlue}, {2, 2, 5, 3, kRowRed}}, 30, 40);

    struct cFrameRow {
        const char* row;
        int32_t frame;
    };
    for (const cFrameRow& step : {cFrameRow{"AnimBrushNextImage", 1}, cFrameRow{"AnimBrushPrevImage", 0},
                                  cFrameRow{"AnimBrushPrevImageLoop", 2}, cFrameRow{"AnimBrushNextImageLoop", 0}}) {
        RunActionList(step.row);
        EXPECT_EQ(Params().CurrentImage, step.frame) << step.row;
    }

    RunActionList("ChangeBrushHandle");
    EXPECT_EQ(Params().Handle, kCustomBrushHandleTopLeft);
    RunActionList("ToggleStamp");
    EXPECT_EQ(Params().Stamp, 1);
    RunActionList("ToggleStamp");
    Params().Stamp = 7;
    RunActionList("ToggleStamp");
    EXPECT_EQ(Params().Stamp, 0);

    struct cEditRow {
        const char* row;
        int32_t edit;
    };
    for (const cEditRow& edit : {cEditRow{"MoveBrushHandle", 1}, cEditRow{"RotateBrush", 2},
                                 cEditRow{"SelectResizeBrush", 3}, cEditRow{"MetaResizeTool", 3}}) {
        RunActionList(edit.row);
        EXPECT_EQ(GetRunningCustomBrushEdit(), edit.edit) << edit.row;
        EndCallbackTool();
    }
    EXPECT_EQ(Params().Handle, kCustomBrushHandleFree);

    // The replace stamps the first frame with its top-left corner where the brush was grabbed.
    RunActionList("ReplaceCBrush");
    EXPECT_EQ(GetCurrentImage()->Row(41)[31], kRowRed);
    EXPECT_EQ(GetCurrentImage()->Row(40)[30].a, 0);

    RunActionList("OptimizeSourceBrush");
    ASSERT_NE(Params().sourceBrush, nullptr);
    EXPECT_EQ(Params().sourceBrush->Width(), 6);
    EXPECT_EQ(Params().sourceBrush->Height(), 4);
    EXPECT_EQ(Params().OrigineX, 31);

    cSelectionMask* selection = GetSelectionMask();
    ASSERT_NE(selection, nullptr);
    for (int32_t y = 100; y < 103; ++y) {
        for (int32_t x = 200; x < 207; ++x) {
            selection->mask->Row(y)[x] = 255;
        }
    }
    ASSERT_EQ(selection->TestEmpty(), 0);
    RunActionList("SelectionCopyToBrush");
    EXPECT_EQ(GetCurrentTool(), mBrushTool);
    ASSERT_NE(Params().sourceBrush, nullptr);
    EXPECT_EQ(Params().sourceBrush->Width(), 7);
    EXPECT_EQ(Params().sourceBrush->Height(), 3);
    EXPECT_EQ(Params().OrigineX, 200);
}

} // namespace
