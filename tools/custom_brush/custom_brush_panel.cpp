#include "tools/custom_brush/custom_brush_panel.h"

// Until the panel is built the tool has none: its panel field stays null.
void FillCustomBrushPanelSlots(cCustomBrushTool* /*tool*/) {}

void OpenCustomBrushPanel(cCustomBrushTool* /*tool*/, bool /*rebuild*/) {}

void RefreshCustomBrushPanel(cCustomBrushTool* /*tool*/) {}

void ShowCustomBrushHandleChoice(cCustomBrushTool* /*tool*/) {}

void ReleaseCustomBrushPanel(cCustomBrushTool* /*tool*/) {}
