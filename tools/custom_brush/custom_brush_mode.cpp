#include "tools/custom_brush/custom_brush_mode.h"

void SetCustomBrushColorMode(cTool* /*tool*/, int32_t /*mode*/) {}
