#pragma once
// The custom brush's colour mode, as the drawing-mode script commands set it: 0 paints the brush's own colours and
// offers the tool's drawing-mode lists, 1 uses the brush as a shape painted with the drawing mode.
#include <cstdint>

class cTool;

// Sets the colour mode of a custom-brush tool (kind 5) as its stamp mode (0 the brush's colours, 1 the mask stamp);
// any other tool is left alone.
void SetCustomBrushColorMode(cTool* tool, int32_t mode);
