#pragma once
// Shape point lists: the vector form of a drawn outline. The line, polygon, spline and fill shapes build them while
// the user draws, the script drawing commands fill them from their arguments, and the fill and selection tools, the
// brush cut and the coverage operations rasterise them. A list can be copied, edited point by point, and stored in
// and read back from a configuration file under a key prefix.
#include <cstdint>

#include "foundation/intrusive_list.h"
#include "foundation/wide_string.h"
#include "shell/input_queue.h"

class cConfigFileInterface;

// Kinds of shape points.
enum eShapePointKind : int32_t {
    kShapePointPlain = 0,  // a point placed by a shape
    kShapePointEvent = 1,  // a point taken from a pen event, which it keeps
    kShapePointSpline = 4, // a spline point with two handles
};

// One point of a list. The list links come first, so that the point is its own list node.
struct cShapePoint {
    cIntrusiveNode links;
    int32_t kind;
    double x, y; // image pixels
    // Handles of a spline point, relative to the point (zero for the other kinds): A outgoing, B incoming.
    double handleAX, handleAY;
    double handleBX, handleBY;
    // Kind 1: a copy of the pen event the point came from. The other kinds: a cleared event whose three position
    // pairs are all at (x, y).
    cPenEvent event;

    cShapePoint* Next() const { return reinterpret_cast<cShapePoint*>(links.next); }
    cShapePoint* Previous() const { return reinterpret_cast<cShapePoint*>(links.previous); }
};

// A named, ordered list of owned points with a current point. Every add operation makes the added point current;
// an operation that frees the current point leaves the list without one.
struct cShapePointList {
    cWString name;
    cShapePoint* current = nullptr; // one of the list's points, or null
    cIntrusiveList points;

    cShapePoint* First() const { return reinterpret_cast<cShapePoint*>(points.Head()); }
    cShapePoint* Last() const { return reinterpret_cast<cShapePoint*>(points.Tail()); }
};

// A new empty list with a copy of the name and no current point; null when memory runs out.
cShapePointList* CreatePointList(const cWString& name);
// Frees every point, empties the list and releases the name; the list record itself stays.
void DestroyPointList(cShapePointList* list);
// DestroyPointList, then frees the record. Null is ignored.
void DeletePointList(cShapePointList* list);
// A new list with a copy of the name and of every point (kind, coordinates, handles and event) and no current
// point; null for a null list or when memory runs out (a partial copy is freed).
cShapePointList* DuplicatePointList(const cShapePointList* list);

// The add operations append a point and make it current; they do nothing for a null list or when the point cannot
// be allocated.
void AddPlainPoint(cShapePointList* list, double x, double y);
// A kind 1 point at the event's canvas position, keeping a copy of the event.
void AddEventPoint(cShapePointList* list, const cPenEvent& event);
// A kind 4 point with handle A (ax, ay) and handle B (bx, by); returns it, or null.
cShapePoint* AddSplinePoint(cShapePointList* list, double x, double y, double ax, double ay, double bx, double by);
// Appends kind 1 points along the quadratic Bezier curve a, c, b: the curve is halved on whole events (every channel
// follows the positions) until the control point lies within half a pixel of the chord; a is appended first only
// when `first` is non-zero, then the end of every piece.
void FlattenQuadraticToList(cShapePointList* list, const cPenEvent& a, const cPenEvent& c, const cPenEvent& b,
                            int32_t first);

// When the list and p exist and p is not q: moves p right after q (to the head when q is null).
void MovePoint(cShapePointList* list, cShapePoint* p, cShapePoint* q);
// When both exist: unlinks p and frees it. Removing the current point leaves the list without a current point.
void RemovePoint(cShapePointList* list, cShapePoint* p);
// 0 for an empty (or null) list; otherwise the bounding box of all points' x, y and 1.
int32_t GetPointListBounds(const cShapePointList* list, double* minX, double* minY, double* maxX, double* maxY);
// The list's bounds as whole pixels clipped to an image of the size; false when nothing of it lies on the image (or
// the list is empty or null).
bool GetClippedPointListBounds(const cShapePointList* list, int32_t imageWidth, int32_t imageHeight, int32_t& x,
                               int32_t& y, int32_t& width, int32_t& height);

// The list under keys made of the key prefix followed directly by "Name", "PointCount" and, for point i in list
// order, "Type%d", "X%d", "Y%d", "TX1%d", "TY1%d", "TX2%d", "TY2%d". Points' pen events are not stored. Loading
// replaces every point of the list (which is left without a current point) and reads at most 10,000 points, however
// many the stored count names; both always answer true.
bool LoadPointList(cShapePointList* list, const cConfigFileInterface& file, const cWString& section,
                   const cWString& prefix);
bool SavePointList(const cShapePointList* list, cConfigFileInterface& file, const cWString& section,
                   const cWString& prefix);
