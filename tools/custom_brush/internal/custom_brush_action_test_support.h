#pragma once
// Test support for the custom brush's actions and script arguments: the custom brush tool registered as the program
// registers it and current on the main paint context, the freehand line the current shape, and brushes of one or
// more frames made of coloured rectangles.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "document/custom_brush.h"
#include "image/rgba_block.h"
#include "shell/input_queue.h"
#include "tools/custom_brush/custom_brush_tool.h"
#include "tools/framework/internal/paint_context_test_support.h"
#include "tools/framework/tool_registry.h"
#include "tools/shapes/callback_tool.h"
#include "tools/shapes/freehand_line.h"
#include "tools/shapes/shape.h"
#include "tools/shapes/shape_selection.h"

// One frame of a test brush: a rectangle of one colour on transparency.
struct cTestBrushFrame {
    int32_t left;
    int32_t top;
    int32_t right; // inclusive
    int32_t bottom;
    cRGBAPixel colour;
};

class cCustomBrushActionTest : public cPaintContextTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cPaintContextTest::SetUp());
        RegisterCustomBrushTool();
        mLine = SelectFreehandLineShape();
        SetCurrentShape(mLine);
        ActivateToolKind(kToolKindCustomBrush, kActivateForced);
        mBrushTool = GetCustomBrushTool();
        ASSERT_NE(mBrushTool, nullptr);
        ASSERT_EQ(GetCurrentTool(), mBrushTool);
    }
    void TearDown() override {
        EndCallbackTool();
        FreeToolKindTools();
        DestroyToolKinds();
        RegisterToolFactory(kToolKindCustomBrush, nullptr);
        SetCustomBrushStoreHooks(nullptr);
        cPaintContextTest::TearDown();
    }

    // A brush of width x height with one frame per entry (an animation when there are two or more), given to the
    // tool with its settings kept, grabbed at (x, y).
    void GiveBrush(int32_t width, int32_t height, const std::vector<cTestBrushFrame>& frames, int32_t x = 0,
                   int32_t y = 0) {
        cCustomBrushImage* brush = cCustomBrushImage::Create(width, height, 1.0, frames.size() >= 2);
        ASSERT_NE(brush, nullptr);
        for (const cTestBrushFrame& frame : frames) {
            cRGBABlock* image = GetCustomBrushFrame(brush, -1);
            ASSERT_NE(image, nullptr);
            image->Clear();
            for (int32_t row = frame.top; row <= frame.bottom; ++row) {
                for (int32_t column = frame.left; column <= frame.right; ++column) {
                    image->Row(row)[column] = frame.colour;
                }
            }
            if (frames.size() >= 2) {
                ASSERT_NE(cCustomBrushImage::AppendFrame(brush), 0u);
            }
        }
        ASSERT_EQ(ReplaceSourceBrush(mBrushTool, brush, 1, x, y), 1);
    }

    // A pointer event handed to the current shape as the canvas hands it.
    static void Send(double x, double y, uint32_t buttons) {
        cPenEvent event(x, y);
        event.buttons = buttons;
        CallShapePenEvent(GetCurrentShape(), event);
    }

    cCustomBrushParams& Params() { return mBrushTool->brush; }

    cShape* mLine = nullptr;
    cCustomBrushTool* mBrushTool = nullptr;
};
