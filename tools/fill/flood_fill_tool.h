#pragma once
// The flood-fill tool (kind 1001), as far as the area shapes need it: a polygon handed to FillPolygon is filled with
// the A pen colour through the drawing mode's kernel, anti-aliased on its edges, as one stroke of the current image.
// The flood from a dab, the gradient fills along the fill vector, the tool's settings and its panel come with the
// fill tools. User-interface thread only.
#include <cstdint>

class cTool;

// A new flood-fill tool with its slots; null when memory runs out. The caller owns it and sets its kind.
cTool* CreateFloodFillTool();
// Registers the factory for kind 1001.
void RegisterFloodFillTool();

// On the flood-fill tool (kind 1001) with value 1: its script arguments are given "map_fill off", so that a mode
// chosen for painting does not fill through the colour map. Any other tool or value: nothing.
void DisableFillMapFill(cTool* tool, int32_t value);
