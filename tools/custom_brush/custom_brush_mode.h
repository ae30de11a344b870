#pragma once
// The custom brush's colour mode, as the drawing-mode script commands set it: 0 paints the brush's own colours and
// offers the tool's drawing-mode lists, 1 uses the brush as a shape painted with the drawing mode.
#include <cstdint>

class cTool;

// Sets the colour mode of a custom-brush tool (kind 5); any other tool is left alone. Until the custom brush has its
// tool record there is no tool of kind 5 whose mode could change, and the call does nothing.
void SetCustomBrushColorMode(cTool* tool, int32_t mode);
