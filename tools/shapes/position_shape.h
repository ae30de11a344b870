#pragma once
// The "position" shape's state that the position tool and its panel reach: the placement the shape holds and the copy
// taken when a drag begins, both set to the identity when the program starts, the shape's current pen sample, and the
// shape's refresh of the canvas after a change of the placement. The shape's gestures, hit tests, overlay and apply
// step come with the shape itself. User-interface thread only.
#include "tools/position/position_transform.h"

struct cPenEvent;

// The placement the shape holds, and the copy taken when a drag begins.
cPositionTransform& GetPositionShapeTransform();
cPositionTransform& GetPositionShapeDragStart();
// The held placement goes back to the identity (the position tool's reset does it).
void ResetPositionShapeState();
// The sample of the pointer the shape last saw; the preview is drawn at it.
cPenEvent& GetPositionShapeSample();
// Marks the clip of the shape's paint context (the main paint context) for redraw; with preview set, the current
// tool then draws its preview of the placement again (its Hover slot, with the shape's sample and 1).
void RefreshPositionFeedback(bool preview);
