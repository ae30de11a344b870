#pragma once
// The custom brush tool's script arguments.
#include <cstdint>

struct cCustomBrushTool;

// Puts the script arguments' body into the tool's ParseScriptArgs slot; the tool's constructors call it.
void FillCustomBrushScriptSlots(cCustomBrushTool* tool);
// Makes the edited brush a copy of every frame of the source brush when there is a source brush and no edited one.
void PreloadEditedBrush(cCustomBrushTool* tool);
