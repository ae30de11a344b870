#pragma once
// The custom brush's stroke: the stroke and dab slots, the previews and the stamp preparation, and the handle-move
// tool.
#include <cstdint>

struct cCustomBrushTool;

// Puts the stroke's bodies into the tool's slots (BeginStroke, Dab, Segment, ContextChanged, CompositeRegion,
// ContinueStroke, EndStroke, the previews and the interactive size change); the tool's constructors call it.
void FillCustomBrushStrokeSlots(cCustomBrushTool* tool);
// Starts the tool that moves the brush's handle point on the canvas (handle mode 5).
void StartMoveHandleTool(cCustomBrushTool* tool);
