#pragma once
// Making a shape current: leaving the shape in use, putting the painting tool back for the shapes that paint, and
// binding the new shape to the main paint context. The main panel's shape entries reach these through the
// application; a shape is found by the key the entry names. User-interface thread only.
#include <cstdint>

class cShape;
class cWString;

// Leaves the current shape: its HideFeedback (with the arguments, null when there are none), its paint context's
// feedback rectangle cleared, its Suspend when it has one, and its Deactivate. When a temporary paint target was
// current, the shape set aside for it is then made current directly (without its Activate) and left the same way
// (Suspend, Deactivate), and nothing is set aside any more.
void LeaveCurrentShape(const cWString* arguments);
// For the shapes that paint: ends a temporary callback tool, hands the current shape's paint context to the new
// shape, which becomes the current shape, and makes the last brush kind current again (the airbrush when no brush
// was used yet) unless the current tool is of that kind.
void RestoreBrushToolForShape(cShape* shape);
// Makes the shape current: the clip's overlay objects told, bound to the main paint context with the current tool, its
// Activate run, its clip marked for redraw and the drawing mode shown in the status bar.
void SetCurrentShape(cShape* shape);

// Temporary paint targets: a shape supplied by a panel or a callback tool pushed over the current shape, which is set
// aside and comes back when the target ends. Pushing a second target replaces the first (which is deactivated) and
// keeps the shape set aside. With announce the tool context change (reason 0) is sent first. A null shape ends the
// target: it is hidden and deactivated and the shape set aside is made current again.
void ActivatePaintTargetEx(cShape* shape, bool announce);
void ActivatePaintTarget(cShape* shape);
// Ends a temporary paint target after announcing the change; the main panel is told that none is active in any case.
void EndPaintTarget();
// True while a temporary paint target is current; the shape set aside for it (null when none is).
bool IsPaintTargetActive();
cShape* GetSavedShape();

// What making shapes current tells the parts above: the current clip's overlay objects that the shape changes, and
// the main panel whether a temporary paint target is active. The defaults do nothing.
struct cShapeSelectionHooks {
    void (*notifyShapeChange)() = nullptr;
    void (*setMainPanelTargetActive)(bool active) = nullptr;
};
void SetShapeSelectionHooks(const cShapeSelectionHooks& hooks);

// The shape with the key in the form (the ellipse forms 1 centre, 2 two points, 3 three points; the spline form 5 the
// B-spline, any other the Bezier curve), set up for use; null for a key whose shape the program does not have.
cShape* FindShapeByKey(const char* key, int32_t form);
// Whether FindShapeByKey knows the key, without setting anything up; false for null.
bool HasShapeKey(const char* key);
