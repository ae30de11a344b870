/*
 * Carries out commands on the current tool and the current shape, mostly by calling optional
 * function pointers that a tool or shape may leave null. Tool commands, apart from the reset to
 * defaults, take the shared main paint context from ToolContext, which puts the current tool in it
 * first. Shape commands fetch the shape anew on each call, and apply and abort also pass the
 * editable-image check in MayRunShape. Undo and redo offer the request to the shape and fall back
 * to the document. The previous-tool command runs through an operation that must have been
 * installed beforehand.
 */
#include "mainwindow/tool_actions.h"

#include "document/frame_scope.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "gui/input_state.h"
#include "mainwindow/action_table.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_registry.h"
#include "tools/shapes/position_shape.h"
#include "tools/shapes/shape.h"

namespace {

cToolActionSeams gToolActionSeams;

// The main paint context with the current tool in it; null without a current tool.
cPaintContext* ToolContext() {
    cTool* tool = GetCurrentTool();
    if (tool == nullptr) {
        return nullptr;
    }
    cPaintContext& context = GetMainPaintContext();
    // The context is shared and outlives a tool switch, so the tool is written on each call; a
    // pointer left from an earlier command could name another tool.
    context.tool = tool;
    return &context;
}

// A shape that paints runs its apply and abort only on an image that can be edited.
bool MayRunShape(const cShape* shape) {
    if (shape->paints == 0) {
        return true;
    }
    const cMultiProject* clip = GetCurrentProject();
    return clip != nullptr && clip->IsCurrentImageEditable();
}

} // namespace

void SetToolActionSeams(const cToolActionSeams& seams) {
    gToolActionSeams = seams;
}

const cToolActionSeams& GetToolActionSeams() {
    return gToolActionSeams;
}

void PreviousUsedToolAction() {
    if (gToolActionSeams.selectPreviousUsedTool == nullptr) {
        ActionNotAvailable();
        return;
    }
    gToolActionSeams.selectPreviousUsedTool();
}

void PaintDotAtPointer() {
    cPaintContext* context = ToolContext();
    if (context == nullptr) {
        return;
    }
    cTool* tool = context->tool;
    const cPenEvent& event = GetInputState().currentPenEvent;
    // Begin and continue get the same pen event, so the stroke has no length and leaves one dot.
    // The flush stands before EndStroke, while the stroke is still open.
    if (tool->BeginStroke != nullptr) {
        tool->BeginStroke(context, event, 0);
    }
    if (tool->ContinueStroke != nullptr) {
        tool->ContinueStroke(context, event, 1);
    }
    context->FlushDirtyRect();
    if (tool->EndStroke != nullptr) {
        tool->EndStroke(context, event, 0);
    }
}

void NudgeCurrentTool(uint32_t direction) {
    if (cPaintContext* context = ToolContext(); context != nullptr && context->tool->Nudge != nullptr) {
        context->tool->Nudge(context, direction, 1);
    }
}

void ResetCurrentPosition(void (*reset)(cPaintContext* ctx)) {
    if (cPaintContext* context = ToolContext(); context != nullptr) {
        reset(context);
        // The refresh must follow the reset, or it would show the placement from before it.
        RefreshPositionShape(true);
    }
}

void GrowCurrentTool(int32_t step) {
    if (cPaintContext* context = ToolContext(); context != nullptr && context->tool->IncreaseParameter != nullptr) {
        context->tool->IncreaseParameter(context, step);
    }
}

void ShrinkCurrentTool(int32_t step) {
    if (cPaintContext* context = ToolContext(); context != nullptr && context->tool->DecreaseParameter != nullptr) {
        context->tool->DecreaseParameter(context, step);
    }
}

void ResizeCurrentToolInteractively() {
    if (cPaintContext* context = ToolContext(); context != nullptr && context->tool->AdjustInteractive != nullptr) {
        context->tool->AdjustInteractive(context, 0);
    }
}

void ResetCurrentTool() {
    if (cTool* tool = GetCurrentTool(); tool != nullptr && tool->ResetDefaults != nullptr) {
        tool->ResetDefaults(tool);
    }
}

bool ApplyCurrentShape() {
    cShape* shape = GetCurrentShape();
    if (shape == nullptr) {
        return false;
    }
    if (shape->Apply != nullptr && MayRunShape(shape)) {
        shape->Apply(shape);
    }
    // True means that a shape exists, not that it was applied: a painting shape on an image that
    // cannot be edited is skipped and still answers true.
    return true;
}

void AbortCurrentShape() {
    if (cShape* shape = GetCurrentShape(); shape != nullptr && shape->Abort != nullptr && MayRunShape(shape)) {
        shape->Abort(shape, nullptr);
    }
    SetSelectionKind(kSelectionNone);
}

void UndoWithCurrentShape() {
    // A shape that keeps steps of its own (the effect stack's preview) takes the request before the document does.
    if (cShape* shape = GetCurrentShape(); shape != nullptr && shape->Undo != nullptr && shape->Undo(shape, 0) != 0)
        return;
    UndoLastChange();
}

void RedoWithCurrentShape() {
    if (cShape* shape = GetCurrentShape(); shape != nullptr && shape->Redo != nullptr && shape->Redo(shape, 0) != 0)
        return;
    RedoLastChange();
}

void EraseLastShapePoint() {
    if (cShape* shape = GetCurrentShape(); shape != nullptr && shape->EraseLast != nullptr) {
        shape->EraseLast(shape, nullptr);
    }
}
