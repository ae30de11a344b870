#include "tools/custom_brush/custom_brush_stroke.h"

// Until the stroke is built the tool keeps the framework's default slots.
void FillCustomBrushStrokeSlots(cCustomBrushTool* /*tool*/) {}

void StartMoveHandleTool(cCustomBrushTool* /*tool*/) {}
