#pragma once
// The "position" shape's state that the position tool and its panel reach: the placement the shape holds and the copy
// taken when a drag begins, both set to the identity when the program starts, the shape's current pen sample, and the
// shape's refresh of the canvas after a change of the placement. The shape's gestures, hit tests, overlay and apply
// step come with the shape itself. User-interface thread only.
#include "tools/position/position_transform.h"

class cAIMenu;
class cPaintContext;
class cShape;
struct cPenEvent;

// The placement the shape holds, and the copy taken when a drag begins.
cPositionTransform& GetPositionShapeTransform();
cPositionTransform& GetPositionShapeDragStart();
// The held placement goes back to the identity (the position tool's reset does it).
void ResetStoredPlacement();
// The sample of the pointer the shape last saw; the preview is drawn at it.
cPenEvent& GetPositionShapeSample();
// Marks the clip of the shape's paint context (the main paint context) for redraw; with preview set, the current
// tool then draws its preview of the placement again (its Hover slot, with the shape's sample and 1).
void RefreshPositionShape(bool preview);

// The "position" shape: handles over the placed rectangle of the position tool (kind 1003). A drag inside moves the
// placement in whole clip pixels, a drag from a corner scales it about its centre, a drag from the handle in the middle
// of the right edge turns it, a drag from the pivot moves the pivot and a drag from the centre turns the placement
// about the pivot. Apply places the current layer's pixels for real, as one undo step, when the placement is not the
// identity; otherwise the last applied placement comes back into the tool, so that a second Apply repeats it.
cShape* SelectPositionShape();
// The direction from one point to another in degrees, 0 to 360, angles growing counter-clockwise on the canvas.
double DirectionDegrees(double fromX, double fromY, double toX, double toY);
// The shape's reset menu (the second button without Shift or Ctrl): the five resets, ids 10 offset, 30 scale, 20
// angle, 40 pivot, 50 pivot angle, in that order. RunPositionShapeReset runs the reset of an id on the context's
// position tool; another id changes nothing.
void BuildPositionResetMenu(cAIMenu* menu);
void RunPositionShapeReset(cPaintContext* ctx, int32_t id);
// The gestures of a press: what PositionShapeGestureAt answers.
inline constexpr int32_t kPositionGestureMove = 0;
inline constexpr int32_t kPositionGestureRotate = 1;
inline constexpr int32_t kPositionGestureScale = 2;
inline constexpr int32_t kPositionGestureNone = 3;
inline constexpr int32_t kPositionGesturePivot = 4;
inline constexpr int32_t kPositionGestureOrbit = 5;
