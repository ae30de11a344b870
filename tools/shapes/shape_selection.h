#pragma once
// Making a shape current: leaving the shape in use, putting the painting tool back for the shapes that paint, and
// binding the new shape to the main paint context. The main panel's shape entries reach these through the
// application; a shape is found by the key the entry names. User-interface thread only.
#include <cstdint>

class cShape;
class cWString;

// Leaves the current shape: its HideFeedback (with the arguments, null when there are none), its paint context's
// feedback rectangle cleared, its Suspend when it has one, and its Deactivate. Nothing without a current shape.
void LeaveCurrentShape(const cWString* arguments);
// For the shapes that paint: ends a temporary callback tool, hands the current shape's paint context to the new
// shape, which becomes the current shape, and makes the last brush kind current again (the airbrush when no brush
// was used yet) unless the current tool is of that kind.
void RestoreBrushToolForShape(cShape* shape);
// Makes the shape current: bound to the main paint context with the current tool, its Activate run, its clip marked
// for redraw and the drawing mode shown in the status bar.
void SetCurrentShape(cShape* shape);

// Temporary paint targets (the callback tools): the shape is pushed over the current shape, which is kept aside and
// comes back when the target ends; a null shape ends it. With announce, ToolContextChanged (0) runs first. Pushing a
// second target deactivates the first and keeps the shape kept aside before it.
void ActivatePaintTargetEx(cShape* shape, bool announce);
void ActivatePaintTarget(cShape* shape);
// The shape kept aside while a temporary target is current, else null.
cShape* GetSavedShape();

// The shape with the key in the form (the ellipse and spline forms), set up for use; null for a key whose shape the
// program does not have.
cShape* FindShapeByKey(const char* key, int32_t form);
