#include "tools/custom_brush/custom_brush_edit.h"

// Until the edit panel is built there is none to close.
void CloseBrushEditPanel() {}
