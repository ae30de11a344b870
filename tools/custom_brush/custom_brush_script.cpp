#include "tools/custom_brush/custom_brush_script.h"

// Until the script arguments are built the slot keeps its default.
void FillCustomBrushScriptSlots(cCustomBrushTool* /*tool*/) {}

void PreloadEditedBrush(cCustomBrushTool* /*tool*/) {}
