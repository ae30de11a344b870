/*
 * Turns the colour mode into a stamp mode: non-zero gives the mask.
 */
#include "tools/custom_brush/custom_brush_mode.h"

#include "tools/custom_brush/custom_brush_tool.h"

void SetCustomBrushColorMode(cTool* tool, int32_t mode) {
    SetCustomBrushStamp(tool, mode != 0 ? kCustomBrushStampMask : kCustomBrushStampColour);
}
