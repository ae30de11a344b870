#pragma once
// The crop shape ("crop"): a rectangle over the canvas with eight handles. Dragging a corner or an edge handle moves
// it (keeping the crop tool's width-to-height ratio while its lock is on), dragging elsewhere or with a modifier key
// moves the whole rectangle; Apply makes a new document of the rectangle's size whose clips are the current
// document's clips cut at the rectangle, and makes it current. The crop tool (kind 1007) holds the same rectangle for
// its panel and script arguments. The shape does not paint. User-interface thread only.
#include <cstdint>

#include "foundation/geometry.h"
#include "shell/input_queue.h"
#include "tools/crop/crop_tool.h"
#include "tools/shapes/shape.h"

class cCropShape : public cShape {
public:
    int32_t state; // 0 idle, 1 dragging
    cPenEvent pressEvent;
    cPenEvent currentEvent;
    int32_t handle; // 0 nothing, 1..4 corners from the top left clockwise, 5 top, 6 right, 7 bottom, 8 left edge
    int32_t savedCursor;
    cPoint2D corners[4]; // top-left, top-right, bottom-right, bottom-left; right and bottom one pixel beyond
    cPoint2D pressCorners[4];
    cCropRect rect;
};

// The crop shape's record, set up for use.
cShape* SelectCropShape();
// The crop tool's rectangle changed (its panel or its script arguments): the shape takes it, rebuilds its corners and
// redraws its overlay.
void SetCropRect(const cCropRect& rect);
// The crop itself: a new document of the rectangle's size cut from the current one at the rectangle's top left,
// made current when it could be made (no selection mask). True when it was made.
bool CropCurrentDocument(const cCropRect& rect);
// The shape's rectangle.
const cCropRect& GetCropShapeRect();
// Forgets the first activation, so that the next one places the rectangle over the middle of the clip again (tests).
void ResetCropShapeForTest();
