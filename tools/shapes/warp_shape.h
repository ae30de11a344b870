#pragma once
// The wrap shape ("wrap"): the four corners of a free quadrilateral over the canvas onto which the perspective warp
// tool (kind 1006) maps its source rectangle. A corner, an edge, a vanishing point or the whole quadrilateral can be
// dragged, and Ctrl scales it about its centre; the tool previews the warp while the user drags. Apply warps the
// current image with undo and puts the corners back on the source rectangle; Abort puts them back without warping.
// User-interface thread only.
#include "tools/warp/warp_tool.h"

class cShape;

// The wrap shape's record, set up for use.
cShape* SelectWrapShape();
// Marks the clip for redraw and, with preview, asks the tool for its preview again (after a change of the corners).
void RefreshWrapShape(bool preview);
// What the last press hit: 0 nothing, 1 to 4 a corner, 5 and 6 a vanishing point, 101, 112, 123, 130 an edge.
int32_t GetWrapShapeHandle();
