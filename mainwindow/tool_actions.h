#pragma once
// The tool and shape actions: the commands to the current tool's slots and to the current shape, and the tool
// actions whose operation belongs to the application (the used-tools history lives with the application's tool
// states). The application installs its operations at start-up; a missing one says in the info bar that the action
// is not available yet.
#include <cstdint>

class cPaintContext;

struct cToolActionSeams {
    // Goes back to the tool state used before the current one.
    void (*selectPreviousUsedTool)() = nullptr;
};
void SetToolActionSeams(const cToolActionSeams& seams);
const cToolActionSeams& GetToolActionSeams();

// The action PreviousUsedTool.
void PreviousUsedToolAction();

// The actions on the current tool's slots, each with the main paint context; nothing without a current tool or when
// the tool leaves the slot empty.
// MouseDot: one dot at the current pen event (begin, continue, flush, end).
void PaintDotAtPointer();
// ToolLeft, ToolRight, ToolUp, ToolDown: the move slot with the direction bit (tools/framework/tool.h).
void NudgeCurrentTool(uint32_t direction);
// PositionResetPanning, PositionResetScale, PositionResetRotation: the reset on the current tool's context (nothing
// unless the position tool is current), then the placement's overlay and preview redrawn.
void ResetCurrentPosition(void (*reset)(cPaintContext* ctx));
// IncreaseToolsSize(2), DecreaseToolsSize(2): the grow and shrink slots with step 0 or the larger step 1.
void GrowCurrentTool(int32_t step);
void ShrinkCurrentTool(int32_t step);
// MetaResizeTool: the interactive resize.
void ResizeCurrentToolInteractively();
// ResetTool: the tool's reset to its defaults.
void ResetCurrentTool();

// The commands to the current shape. Apply and abort run a shape that paints only while the current image can be
// edited. ApplyCurrentShape answers false when there is no current shape.
bool ApplyCurrentShape();
// ShapeAbort: then the selection is cleared, also when no shape ran.
void AbortCurrentShape();
// Undo and MultiRedo: the current shape's own undo or redo first; the document's when the shape has none or does not
// take the request.
void UndoWithCurrentShape();
void RedoWithCurrentShape();
// ShapeEraseLast: the last point of the shape being built, when the shape has that slot.
void EraseLastShapePoint();
