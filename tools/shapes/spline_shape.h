#pragma once
// The spline shapes: a curve built point by point on the canvas and edited there (points moved, handles pulled,
// points inserted and removed, the curve closed or moved whole) until it is applied. Two curve kinds share one record:
// the Bezier spline, whose points carry two handles each, and the B-spline, whose points form a control polygon the
// curve follows. The drawing variant paints the curve with the current tool, the fill variant fills the closed curve
// with the flood-fill tool and the select variant makes it a selection. A right click opens a context menu that also
// stores splines under a name and recalls them; the stored splines live in the configuration set's "config.ini".
// User-interface thread only.
#include <cstdint>
#include <vector>

#include "foundation/geometry.h"
#include "shell/input_queue.h"
#include "tools/shapes/shape.h"

class cAIMenu;
class cConfigFileInterface;
class cPointerArray;
struct cShapePoint;
struct cShapePointList;

// The curve kinds the selectors take.
inline constexpr int32_t kSplineKindBezier = 0;
inline constexpr int32_t kSplineKindBSpline = 2;

// The cursor shown while a fill vector is awaited.
inline constexpr int32_t kSplineVectorCursor = 15;

// What a press-and-drag does to the spline.
enum eSplineDragMode : int32_t {
    kSplineDragPoint = 0,   // moves the current point
    kSplineDragHandles = 1, // pulls both handles of a new point
    kSplineDragHandleA = 2,
    kSplineDragHandleB = 3,
    kSplineDragNothing = 4,
    kSplineDragAll = 5, // moves the whole spline
};

class cSplineShape : public cShape {
public:
    cShapePointList* spline; // owned, or null
    cShapePointList* parked; // owned, or null: set aside by Abort or Deactivate, brought back by Apply
    int32_t parkedClosed;
    cPenEvent anchorEvent;  // the press that started the last drag
    cPenEvent currentEvent; // the last pointer event, constrained
    cPenEvent vectorStart;  // the fill vector
    cPenEvent vectorEnd;
    // -1 applied, 0 idle, 1 dragging, 2 waiting for the fill vector, 3 dragging it, 4 vector released.
    int32_t state;
    cShapePoint* currentPoint; // a point of the spline, or null
    int32_t dragMode;          // eSplineDragMode
    int32_t vectorMode;        // the fill tool's answer; 0 when it needs no vector
    uint8_t active;            // set while the shape is in use: the overlay is drawn only then
    int32_t closed;
    int32_t fill;   // the fill and select variants
    int32_t select; // the select variant
    uint8_t bspline;
};

// The selectors: the one record set up for the variant and curve kind (kSplineKindBezier or kSplineKindBSpline).
cShape* SelectSplineShape(int32_t kind);
cShape* SelectSplineFillShape(int32_t kind);
cShape* SelectSplineSelectShape(int32_t kind);
// The record back at its start state with its splines freed, and the stored splines freed (tests).
void ResetSplineShape();

// One quadratic piece of a curve.
struct cSplineSegment {
    cPoint2D start, control, end;
};

// The quadratic pieces of a Bezier spline: two per span between consecutive points, with a span from the last point
// to the first coming first when wrap is set. A single point has no span.
void BuildBezierSegments(const cShapePointList* list, bool wrap, std::vector<cSplineSegment>& segments);
// The quadratic pieces of a B-spline whose points are its control polygon, open or closed.
void BuildBSplineSegments(const cShapePointList* list, bool closed, std::vector<cSplineSegment>& segments);
// Whether the point lies within the tolerance of the quadratic curve start, control, end: the curve is halved until
// its pieces are flat and no longer than the tolerance, and a piece hits when the point is in its end points' box
// grown by the tolerance.
bool HitTestQuadratic(const cPoint2D& point, const cPoint2D& start, const cPoint2D& control, const cPoint2D& end,
                      double tolerance);
// The direction from a to b as a fraction of a turn in image coordinates (y down), in [0, 1).
double DirectionFraction(const cPoint2D& a, const cPoint2D& b);
// The five directions along a Bezier span (y up, fractions of a turn): handle A of the start, the start to the
// middle of the two handle ends, handle end to handle end, that middle to the end, and handle B of the end reversed.
// A zero handle keeps the value before it (`previous` for the first).
void BezierSpanDirections(const cShapePoint& from, const cShapePoint& to, double previous, double directions[5]);

// The stored splines: owned point lists, each named by the user.
cPointerArray& GetStoredSplines();
// Section "FreeSpline16": the count under "NumFreeSpline16" and each list under the prefix "FreeSpline16 <i>".
// Loading appends the stored lists; saving writes them all and then frees them.
void LoadStoredSplines(const cConfigFileInterface& file);
void SaveStoredSplines(cConfigFileInterface& file);

// The context menu's items for the spline shape at the event, and what a chosen item does (an id of the menu; -1
// does nothing but the redraw).
void BuildSplineContextMenu(cSplineShape* shape, const cPenEvent& event, cAIMenu& menu);
void RunSplineMenuChoice(cSplineShape* shape, const cPenEvent& event, int32_t id);

// The modal parts of the context menu: the popup (the chosen id, -1 for none) and the name asked for a stored spline
// (true with the name on OK). The defaults show the menu at the pointer and ask with the text requester.
struct cSplineShapeHooks {
    int32_t (*popupMenu)(cAIMenu& menu) = nullptr;
    bool (*askName)(const cWString& prompt, cWString& name) = nullptr;
};
void SetSplineShapeHooks(const cSplineShapeHooks& hooks);
