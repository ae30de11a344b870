/*
 * Edits, previews and paints one spline, a Bezier curve or a quadratic B-spline, in a drawing, a
 * fill and a select variant that share one object. Pen events change a point list in state 0
 * (hovering) and 1 (dragging). Applying paints at once or, when filling, may first collect a fill
 * vector in states 2 to 4; a painted spline is left in state -1. Overlay, preview and stroke each
 * turn the points into quadratic segments. A Select call has to fill the slots before the shape is
 * used, and Activate then sets the variant's flags.
 */
#include "tools/shapes/spline_shape.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "config/localisation.h"
#include "document/frame_composition.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "foundation/config_file.h"
#include "foundation/config_key_count.h"
#include "foundation/pointer_array.h"
#include "gui/menu.h"
#include "gui/value_requester.h"
#include "shell/desktop_services.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_switching.h"
#include "tools/shapes/internal/shape_parts.h"
#include "tools/shapes/pointer_constraints.h"
#include "tools/shapes/shape_neighbours.h"
#include "tools/shapes/shape_point_list.h"
#include "tools/shapes/shape_seams.h"

namespace {

using nShapeParts::HitTolerance;
using nShapeParts::IsButtonHeld;
using nShapeParts::kCtrl;
using nShapeParts::kFirstButton;
using nShapeParts::kSecondButton;
using nShapeParts::kTextApplyProgress;
using nShapeParts::PointOf;
using nShapeParts::RequestClipRedraw;
using nShapeParts::SetChannel;
using nShapeParts::SetShapeCursor;
using nShapeParts::ShapeContext;

constexpr uint32_t kTextBezier = 9581115;
constexpr uint32_t kTextBSpline = 9581116;
constexpr uint32_t kTextBezierFill = 9581117;
constexpr uint32_t kTextBSplineFill = 9581118;
constexpr uint32_t kTextSelectSpline = 24583;
constexpr uint32_t kTextRemovePoint = 23810;
constexpr uint32_t kTextInsertPoint = 23811;
constexpr uint32_t kTextClosed = 23812;
constexpr uint32_t kTextAbort = 23813;
constexpr uint32_t kTextApply = 23814;
constexpr uint32_t kTextDeleteStored = 23815;
constexpr uint32_t kTextDefaultName = 23816;
constexpr uint32_t kTextNamePrompt = 23817;
constexpr uint32_t kTextStore = 23818;

// Menu ids.
constexpr int32_t kMenuRemovePoint = 1;
constexpr int32_t kMenuInsertPoint = 2;
constexpr int32_t kMenuClose = 10;
constexpr int32_t kMenuAbort = 20;
constexpr int32_t kMenuApply = 30;
constexpr int32_t kMenuStore = 100;
// A stored spline's index is added to these two bases: entry 3 is loaded by id 10003 and deleted
// by id 20003. The ranges stay apart for up to 10000 stored splines.
constexpr int32_t kMenuLoadStored = 10000;
constexpr int32_t kMenuDeleteStored = 20000;

// Overlay colours, opaque.
constexpr uint32_t kCurveColour = 0xFFFF0000;
constexpr uint32_t kPolygonColour = 0xFF0000FF;
constexpr uint32_t kCurrentColour = 0xFFFFFF00;
constexpr int32_t kHandleMark = 0;

// The hit tolerance in screen pixels.
// The halving of a curve under test stops here whatever its shape (a guard against runaway coordinates).
constexpr int32_t kMaxHitDepth = 40;

// The one object behind every variant and both curve kinds. Its point list is owned here, either
// as spline (being edited) or as parked (put aside by ParkSpline).
cSplineShape gSpline;
cSplineShapeHooks gHooks;
// Allocated once and never deleted, so no destructor runs for it at program exit; FreeStored
// releases the lists it holds.
cPointerArray& gStored = *new cPointerArray(); // of cShapePointList*, owned

// The right button was down at the last event: the menu opens once per press.
bool gRightHeld = false;

const cWString kStoredSplineSection(u"FreeSpline16");
const cWString kCountKey(u"NumFreeSpline16");

// The cast holds because SelectVariant installs these slots on gSpline only.
cSplineShape* Spline(cShape* shape) {
    return static_cast<cSplineShape*>(shape);
}

cPoint2D AnchorOf(const cShapePoint* point) {
    return {point->x, point->y};
}

cPoint2D Mid(const cPoint2D& a, const cPoint2D& b) {
    return {(a.x + b.x) / 2.0, (a.y + b.y) / 2.0};
}

cPoint2D HandleA(const cShapePoint* p) {
    return {p->handleAX, p->handleAY};
}

cPoint2D HandleB(const cShapePoint* p) {
    return {p->handleBX, p->handleBY};
}

// A snapshot in list order, empty for a null list. It gives access by index and is not updated
// when points are added or removed later, so take a new one after such a change.
std::vector<cShapePoint*> Points(const cShapePointList* list) {
    std::vector<cShapePoint*> points;
    for (cShapePoint* p = list != nullptr ? list->First() : nullptr; p != nullptr; p = p->Next()) {
        points.push_back(p);
    }
    return points;
}

// A list can exist without points, for instance after SplineEraseLast has taken the last one, so a
// null test alone is not enough.
bool HasPoints(const cShapePointList* list) {
    return list != nullptr && list->First() != nullptr;
}

// A growable segment array starts with room for 16 and grows to the count needed plus 16.
void AppendSegment(std::vector<cSplineSegment>& segments, const cSplineSegment& segment) {
    if (segments.capacity() < 16) {
        segments.reserve(16);
    } else if (segments.size() == segments.capacity()) {
        segments.reserve(segments.size() + 1 + 16);
    }
    segments.push_back(segment);
}

void ClearSplineFeedback(cShape* shape) {
    ShapeContext(shape)->ClearFeedbackRect();
}

// The test area is a square, not a circle: with tolerance 4 an offset of (4, 4) still counts as
// near.
bool Near(const cPoint2D& a, const cPoint2D& b, double tolerance) {
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance;
}

// The spans of a Bezier spline as pairs of points: the closing span from the last point to the first comes first.
std::vector<std::pair<cShapePoint*, cShapePoint*>> BezierSpans(const cShapePointList* list, bool wrap) {
    std::vector<std::pair<cShapePoint*, cShapePoint*>> spans;
    const std::vector<cShapePoint*> points = Points(list);
    // A single point has no span, even when wrapping. BezierEvents and DrawSplinePreview therefore
    // make a degenerate curve of their own for it.
    if (points.size() < 2) {
        return spans;
    }
    if (wrap) {
        spans.emplace_back(points.back(), points.front());
    }
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        spans.emplace_back(points[i], points[i + 1]);
    }
    return spans;
}

// The two quadratic halves of the span from p to q: the control points lie half way along the handles.
void SpanHalves(const cShapePoint* p, const cShapePoint* q, cSplineSegment halves[2]) {
    const cPoint2D c1 = AnchorOf(p) + HandleA(p) * 0.5;
    const cPoint2D c2 = AnchorOf(q) + HandleB(q) * 0.5;
    const cPoint2D m = Mid(c1, c2);
    halves[0] = {AnchorOf(p), c1, m};
    halves[1] = {m, c2, AnchorOf(q)};
}

// The Bezier curve wraps round when it is closed and always once the fill vector is asked for.
bool BezierWraps(const cSplineShape* s) {
    return s->closed != 0 || s->state >= 2;
}

// Splits the curve at its middle until the chord fits the tolerance in x and y and the control
// point lies close to the chord, then tests the chord's bounding box. A straight piece from x 0 to
// 10 with tolerance 3 is cut to lengths 5 and 2.5 before it is tested.
bool HitQuadratic(const cPoint2D& x, const cPoint2D& s, const cPoint2D& c, const cPoint2D& e, double tolerance,
                  int32_t depth) {
    const double extentX = std::fabs(e.x - s.x);
    const double extentY = std::fabs(e.y - s.y);
    const double cross = (c.x - s.x) * (e.y - s.y) - (c.y - s.y) * (e.x - s.x);
    if (depth < kMaxHitDepth &&
        (2.0 * std::fabs(cross) > std::max(extentX, extentY) || extentX > tolerance || extentY > tolerance)) {
        const cPoint2D q = Mid(s, c);
        const cPoint2D r = Mid(c, e);
        const cPoint2D m = Mid(q, r);
        return HitQuadratic(x, s, q, m, tolerance, depth + 1) || HitQuadratic(x, m, r, e, tolerance, depth + 1);
    }
    // The box is widened by the tolerance on each side, so a horizontal or vertical chord, whose
    // box has no height or width, can still be hit.
    return x.x >= std::min(s.x, e.x) - tolerance && x.x <= std::max(s.x, e.x) + tolerance &&
           x.y >= std::min(s.y, e.y) - tolerance && x.y <= std::max(s.y, e.y) + tolerance;
}

// The two halves of the quadratic split at t = 1/2.
void SplitHalves(const cSplineSegment& piece, cSplineSegment halves[2]) {
    const cPoint2D q = Mid(piece.start, piece.control);
    const cPoint2D r = Mid(piece.control, piece.end);
    const cPoint2D m = Mid(q, r);
    halves[0] = {piece.start, q, m};
    halves[1] = {m, r, piece.end};
}

// A new spline point at the pointer, placed right after `after` (first in the list when null); it becomes current.
cShapePoint* InsertPoint(cSplineShape* s, const cPoint2D& at, cShapePoint* after) {
    cShapePoint* point = AddSplinePoint(s->spline, at.x, at.y, 0, 0, 0, 0);
    if (point == nullptr) {
        return nullptr;
    }
    if (after != point) {
        MovePoint(s->spline, point, after);
    }
    return point;
}

// Press rule 4: finds the curve under the pointer and, with insert, puts a new point there. True on a hit.
bool HitCurve(cSplineShape* s, const cPoint2D& x, double tolerance, bool insert) {
    if (!HasPoints(s->spline)) {
        return false;
    }
    cShapePoint* inserted = nullptr;
    bool hit = false;
    if (s->bspline != 0) {
        const std::vector<cShapePoint*> points = Points(s->spline);
        const size_t n = points.size();
        const bool closed = s->closed != 0;
        // Each point owns the piece between the midpoints to its neighbours, with the point itself
        // as control point. Adding n before the remainder keeps the unsigned index from wrapping
        // below zero: for i = 0 and n = 4 the previous point is 3. At the ends of an open spline
        // the piece stops at the point.
        for (size_t i = 0; i < n && !hit; ++i) {
            const cPoint2D p = AnchorOf(points[i]);
            const cPoint2D start = !closed && i == 0 ? p : Mid(AnchorOf(points[(i + n - 1) % n]), p);
            const cPoint2D end = !closed && i == n - 1 ? p : Mid(p, AnchorOf(points[(i + 1) % n]));
            cSplineSegment halves[2];
            SplitHalves({start, p, end}, halves);
            for (int32_t half = 0; half < 2 && !hit; ++half) {
                if (!HitQuadratic(x, halves[half].start, halves[half].control, halves[half].end, tolerance, 0)) {
                    continue;
                }
                hit = true;
                if (!insert) {
                    break;
                }
                // The half that was hit decides the order in the list: the second half lies
                // towards the next point, so the new point follows points[i]; the first half lies
                // towards the previous one, so it goes in before points[i].
                if (half == 1) {
                    inserted = InsertPoint(s, x, points[i]);
                } else if (i > 0) {
                    inserted = InsertPoint(s, x, points[i - 1]);
                } else {
                    // Before the first point: at the end of a closed spline, at the start of an open one.
                    inserted = InsertPoint(s, x, closed ? points[n - 1] : nullptr);
                }
            }
        }
    } else {
        for (const auto& [p, q] : BezierSpans(s->spline, BezierWraps(s))) {
            cSplineSegment halves[2];
            SpanHalves(p, q, halves);
            if (!HitQuadratic(x, halves[0].start, halves[0].control, halves[0].end, tolerance, 0) &&
                !HitQuadratic(x, halves[1].start, halves[1].control, halves[1].end, tolerance, 0)) {
                continue;
            }
            hit = true;
            if (insert) {
                // The neighbours' handles facing the new point are halved since each now spans a
                // shorter stretch. The new point gets handles of an eighth of the chord: between
                // (0, 0) and (80, 0) they are (10, 0) and (-10, 0). It sits at the pointer, so the
                // curve may shift by up to about the tolerance.
                const cPoint2D along = AnchorOf(q) - AnchorOf(p);
                p->handleAX /= 2;
                p->handleAY /= 2;
                q->handleBX /= 2;
                q->handleBY /= 2;
                inserted = InsertPoint(s, x, p);
                if (inserted != nullptr) {
                    inserted->handleAX = along.x / 8;
                    inserted->handleAY = along.y / 8;
                    inserted->handleBX = -along.x / 8;
                    inserted->handleBY = -along.y / 8;
                }
            }
            break;
        }
    }
    // Making the new point current lets Press go on dragging it in the same stroke. Without insert
    // the current point stays as it was.
    if (inserted != nullptr) {
        s->currentPoint = inserted;
    }
    return hit;
}

// The handle of the current point under the pointer: 2 for handle A, 3 for handle B, 0 for none (Bezier only).
int32_t HitSplineHandle(const cSplineShape* s, const cPoint2D& x, double tolerance) {
    const cShapePoint* p = s->currentPoint;
    if (s->bspline != 0 || p == nullptr) {
        return 0;
    }
    // Handle A is tested first, so it wins when both handles lie on the same spot, as they do on a
    // point whose handles are still zero.
    if (Near(x, AnchorOf(p) + HandleA(p), tolerance)) {
        return kSplineDragHandleA;
    }
    if (Near(x, AnchorOf(p) + HandleB(p), tolerance)) {
        return kSplineDragHandleB;
    }
    return 0;
}

// The first point under the pointer.
cShapePoint* HitPoint(const cSplineShape* s, const cPoint2D& x, double tolerance) {
    for (cShapePoint* p : Points(s->spline)) {
        if (Near(x, AnchorOf(p), tolerance)) {
            return p;
        }
    }
    return nullptr;
}

cShapePoint* AppendPoint(cSplineShape* s, const cPenEvent& event) {
    return AddSplinePoint(s->spline, event.x, event.y, 0, 0, 0, 0);
}

// Decides what a press grabs by trying, in this order, a handle of the current point, a point, the
// curve, the whole spline with Ctrl, and empty space, which extends an open spline. The choice is
// kept in dragMode for the Drag calls that follow until the button is released.
void Press(cSplineShape* s, const cPenEvent& event) {
    s->state = 1;
    if (s->spline == nullptr) {
        s->spline = CreatePointList(GetShapeDisplayName(s));
        s->currentPoint = AppendPoint(s, event);
        s->anchorEvent = event;
        s->dragMode = kSplineDragHandles;
        // A new spline starts open even in the fill and select variants, whose Activate had set
        // closed; PaintEvents still wraps their Bezier curve because it looks at fill.
        s->closed = 0;
        return;
    }
    const double tolerance = HitTolerance(s);
    const cPoint2D x = PointOf(event);
    // Handles come before points. A current Bezier point with zero handles is therefore not moved
    // by a press on it; the press pulls handle A out instead.
    if (const int32_t handle = HitSplineHandle(s, x, tolerance); handle != 0) {
        s->dragMode = handle;
        return;
    }
    if (cShapePoint* point = HitPoint(s, x, tolerance); point != nullptr) {
        s->currentPoint = point;
        s->dragMode = kSplineDragPoint;
        return;
    }
    if (HitCurve(s, x, tolerance, true)) {
        s->anchorEvent = event;
        s->dragMode = kSplineDragPoint;
        return;
    }
    // Ctrl is looked at only after the points and the curve have been missed, so a Ctrl press on a
    // point still drags that point alone.
    if ((event.modifiers & kCtrl) != 0) {
        s->dragMode = kSplineDragAll;
        s->anchorEvent = event;
        return;
    }
    // A closed spline has no end to extend. The mode that does nothing keeps the rest of this
    // stroke from moving the current point.
    if (s->closed != 0) {
        s->dragMode = kSplineDragNothing;
        return;
    }
    s->currentPoint = AppendPoint(s, event);
    s->anchorEvent = event;
    s->dragMode = kSplineDragHandles;
}

// With Shift alone the pointer keeps to the horizontal, vertical or diagonal through the anchor.
void ConstrainToAnchor(const cPoint2D& anchor, cPenEvent& event) {
    ConstrainLineFromPoint(anchor.x, anchor.y, event);
}

// The hover constraint: with Shift alone the pointer keeps to a line through the last unconstrained position.
void ConstrainHover(cPenEvent& event) {
    ApplyPointerConstraint(event);
}

// The fill vector's drag: the Shift constraint once the vector is 16 pixels long.
void ConstrainVector(const cPenEvent& start, cPenEvent& event) {
    ConstrainLineFromAnchor(start, event);
}

// Applies one pointer move to whatever Press grabbed. Handles are stored as offsets from their
// point, so moving a point or the whole spline carries them along without touching them. The event
// is changed in place by the constraints, and the caller keeps that constrained position as
// currentEvent.
void Drag(cSplineShape* s, cPenEvent& event) {
    cShapePoint* p = s->currentPoint;
    const bool mirror = (event.modifiers & kCtrl) == 0;
    switch (s->dragMode) {
    case kSplineDragAll: {
        const double dx = event.x - s->anchorEvent.x;
        const double dy = event.y - s->anchorEvent.y;
        for (cShapePoint* q : Points(s->spline)) {
            q->x += dx;
            q->y += dy;
        }
        // Each event adds only the distance since the previous one. For x going 100, 103, 105 the
        // points move by 3 and then 2; with the anchor left at 100 they would move by 3 and then
        // 5.
        s->anchorEvent = event;
        break;
    }
    case kSplineDragPoint:
        ConstrainHover(event);
        if (p != nullptr) {
            p->x = event.x;
            p->y = event.y;
        }
        break;
    case kSplineDragHandles:
    case kSplineDragHandleA:
        if (s->bspline != 0 || p == nullptr) {
            break;
        }
        ConstrainToAnchor(AnchorOf(p), event);
        // Offsets are cut to whole pixels towards zero: 2.7 becomes 2 and -2.7 becomes -2.
        p->handleAX = std::trunc(event.x - p->x);
        p->handleAY = std::trunc(event.y - p->y);
        // While a new point's handles are pulled out they always mirror each other. When an
        // existing handle is dragged, Ctrl leaves the opposite one alone, which allows a corner in
        // the curve.
        if (s->dragMode == kSplineDragHandles || mirror) {
            p->handleBX = -p->handleAX;
            p->handleBY = -p->handleAY;
        }
        break;
    case kSplineDragHandleB:
        if (s->bspline != 0 || p == nullptr) {
            break;
        }
        p->handleBX = std::trunc(event.x - p->x);
        p->handleBY = std::trunc(event.y - p->y);
        if (mirror) {
            p->handleAX = -p->handleBX;
            p->handleAY = -p->handleBY;
        }
        break;
    default:
        break;
    }
}

// ---- The curve as events ----

cPenEvent StrokeEvent(const cPoint2D& at, double fade, double direction) {
    cPenEvent event(at.x, at.y);
    event.buttons = kFirstButton;
    SetChannel(event.fade, fade);
    SetChannel(event.direction, direction);
    return event;
}

struct cEventSegment {
    cPenEvent start, control, end;
};

// Segment k of n as three stroke events: the fade falls from 1 to 0 along the curve and the direction follows the
// chords.
cEventSegment BSplineEvents(const cSplineSegment& segment, size_t k, size_t n) {
    const double count = double(n);
    return {
        StrokeEvent(segment.start, 1.0 - double(k) / count, DirectionFraction(segment.start, segment.control)),
        StrokeEvent(segment.control, 1.0 - (double(k) + 0.5) / count, DirectionFraction(segment.start, segment.end)),
        StrokeEvent(segment.end, 1.0 - (double(k) + 1.0) / count, DirectionFraction(segment.control, segment.end))};
}

// A Bezier spline as stroke events: each span's two halves with the fade of the span's place and the directions
// along its handles. A single point is one curve with the point as all three events.
std::vector<cEventSegment> BezierEvents(const cShapePointList* list, bool wrap) {
    std::vector<cEventSegment> events;
    const cShapePoint* first = list != nullptr ? list->First() : nullptr;
    if (first == nullptr) {
        return events;
    }
    const auto spans = BezierSpans(list, wrap);
    if (spans.empty()) {
        const cPenEvent point = StrokeEvent(AnchorOf(first), 1.0, 0.0);
        events.push_back({point, point, point});
        return events;
    }
    const double count = double(spans.size());
    // The end direction of each span is handed to the next, which uses it when its first point has
    // no handle A. The first span falls back to 0.
    double previous = 0.0;
    for (size_t s = 0; s < spans.size(); ++s) {
        const auto& [p, q] = spans[s];
        cSplineSegment halves[2];
        SpanHalves(p, q, halves);
        double directions[5];
        BezierSpanDirections(*p, *q, previous, directions);
        previous = directions[4];
        const double startFade = 1.0 - double(s) / count;
        const double endFade = 1.0 - (double(s) + 1.0) / count;
        // Both control points and the join share the mean fade. With two spans the first runs 1,
        // 0.75, 0.5 and the second 0.5, 0.25, 0.
        const double meanFade = (startFade + endFade) / 2.0;
        // The same event ends the first half and starts the second, so position, fade and
        // direction agree at the join.
        const cPenEvent middle = StrokeEvent(halves[0].end, meanFade, directions[2]);
        events.push_back({StrokeEvent(halves[0].start, startFade, directions[0]),
                          StrokeEvent(halves[0].control, meanFade, directions[1]), middle});
        events.push_back({middle, StrokeEvent(halves[1].control, meanFade, directions[3]),
                          StrokeEvent(halves[1].end, endFade, directions[4])});
    }
    return events;
}

std::vector<cEventSegment> BSplineEventList(const cShapePointList* list, bool closed) {
    std::vector<cSplineSegment> segments;
    BuildBSplineSegments(list, closed, segments);
    std::vector<cEventSegment> events;
    for (size_t k = 0; k < segments.size(); ++k) {
        events.push_back(BSplineEvents(segments[k], k, segments.size()));
    }
    return events;
}

// The curve to paint: the Bezier curve wraps round when closed and always in the fill and select variants.
std::vector<cEventSegment> PaintEvents(const cSplineShape* s) {
    if (s->bspline != 0) {
        return BSplineEventList(s->spline, s->closed != 0);
    }
    // Looks at fill and not at the state as BezierWraps does, because SplineApply without a fill
    // vector sets the state to -1 before it paints.
    return BezierEvents(s->spline, s->closed != 0 || s->fill != 0);
}

// Paints the whole curve as one stroke of the context's tool. Drawing sends the segments to Curve
// one by one, the first flagged with 1; filling flattens them into a temporary polygon and passes
// it to FillPolygon with the fill vector. Leaving early when there is no tool or no curve happens
// before BeginStroke, so each stroke begun here is also ended.
void PaintCurve(cSplineShape* s) {
    cPaintContext* context = ShapeContext(s);
    cTool* tool = context->tool;
    const std::vector<cEventSegment> events = PaintEvents(s);
    if (tool == nullptr || events.empty()) {
        return;
    }
    // The stroke starts with a cleared event at the B-spline's start, or at the Bezier spline's first point (where the
    // curve starts unless it wraps round).
    const cShapePoint* first = s->spline->First();
    const cPenEvent begin =
        s->bspline != 0 ? cPenEvent(events.front().start.x, events.front().start.y) : cPenEvent(first->x, first->y);
    tool->BeginStroke(context, begin, 0);
    if (s->fill == 0) {
        for (size_t k = 0; k < events.size(); ++k) {
            tool->Curve(context, events[k].start, events[k].control, events[k].end, k == 0 ? 1 : 0);
        }
    } else if (cShapePointList* polygon = CreatePointList(GetShapeDisplayName(s)); polygon != nullptr) {
        for (size_t k = 0; k < events.size(); ++k) {
            FlattenQuadraticToList(polygon, events[k].start, events[k].control, events[k].end, k == 0 ? 1 : 0);
        }
        LoadShapeFillVector(s->vectorStart, s->vectorEnd);
        tool->FillPolygon(context, polygon, s->vectorStart.x, s->vectorStart.y, s->vectorEnd.x, s->vectorEnd.y, 0);
        // The polygon belongs to this call alone; it is released once the tool has filled it.
        DeletePointList(polygon);
    }
    context->FlushDirtyRect();
    tool->EndStroke(context, events.back().end, 0);
    RequestClipRedraw();
}

// The select variant paints at once; the others run as a layer paint operation on the current image or the selected
// range, with undo.
void PaintSpline(cSplineShape* s) {
    if (s->select != 0) {
        PaintCurve(s);
        return;
    }
    const cWString& name = GetShapeDisplayName(s);
    cWString title = name;
    title += u" ";
    title += GetLocalizedText(kTextApplyProgress);
    // The lambda holds a plain pointer. It points to gSpline, which lives as long as the program,
    // but the points are read when the operation runs and must not be changed before that.
    nShapeNeighbours::Hooks().RunLayerPaintOperation(name, title, [s]() { PaintCurve(s); });
}

// The live preview of the drawing variant through the tool's PreviewCurve; true when a segment was drawn.
bool DrawSplinePreview(cSplineShape* s) {
    cPaintContext* context = ShapeContext(s);
    cTool* tool = context->tool;
    // Only the drawing variant is previewed, and only while it is being edited (state 0 or 1);
    // state -1 means that the curve is already painted. The tool must support live previews, and
    // the preview is withheld while the brush shape is displayed.
    if (s->fill != 0 || !HasPoints(s->spline) || (s->state != 0 && s->state != 1) || tool == nullptr ||
        tool->hasLivePreview == 0 || IsBrushShapeDisplayed()) {
        return false;
    }
    std::vector<cEventSegment> events;
    if (s->bspline != 0) {
        events = BSplineEventList(s->spline, s->closed != 0);
    } else {
        std::vector<cSplineSegment> segments;
        BuildBezierSegments(s->spline, s->closed != 0, segments);
        // A lone Bezier point yields no segments, so it is previewed as a dab: one segment with
        // start, control and end in the same place.
        if (segments.empty()) {
            const cPoint2D p = AnchorOf(s->spline->First());
            segments.push_back({p, p, p});
        }
        for (size_t k = 0; k < segments.size(); ++k) {
            // The preview counts half spans where the painted Bezier stroke counts spans, and
            // takes its directions from the chords and not from the handles. Two spans give four
            // segments with fades starting at 1, 0.75, 0.5 and 0.25.
            events.push_back(BSplineEvents(segments[k], k, segments.size()));
        }
    }
    for (size_t k = 0; k < events.size(); ++k) {
        // A curve of one segment carries both flags.
        const int32_t flags = (k == 0 ? kToolDabFirst : 0) | (k + 1 == events.size() ? kToolPreviewLast : 0);
        tool->PreviewCurve(context, events[k].start, events[k].control, events[k].end, flags);
    }
    return !events.empty();
}

void RedrawWithPreview(cSplineShape* s) {
    RequestClipRedraw();
    DrawSplinePreview(s);
}

// The clip calls this instead of redrawing its whole area while the drawing variant is in use: the live preview
// redraws what it covers, else the area is updated as usual.
void RefreshClipArea(int32_t x, int32_t y, int32_t width, int32_t height) {
    // The update callback has no shape argument, so it works on gSpline directly. A false result
    // from the preview, for example with an empty spline, leads to the ordinary region update.
    if (ShapeContext(&gSpline)->tool != nullptr && DrawSplinePreview(&gSpline)) {
        return;
    }
    if (cMultiProject* clip = GetCurrentProject(); clip != nullptr) {
        clip->UpdateRegion(x, y, width, height, 0);
    }
}

// ---- The slots ----

void ParkSpline(cSplineShape* s) {
    SetShapeCursor(s, 0);
    ClearSplineFeedback(s);
    s->currentPoint = nullptr;
    if (s->spline != nullptr) {
        DeletePointList(s->parked);
        s->parked = s->spline;
        s->parkedClosed = s->closed;
        s->spline = nullptr;
    }
}

uint8_t SplineApply(cShape* shape);

void OpenContextMenu(cSplineShape* s, const cPenEvent& event) {
    cAIMenu menu;
    BuildSplineContextMenu(s, event, menu);
    // The menu is built and its choice carried out with the same event, so both find the same
    // point or piece of curve under the pointer.
    const int32_t id = gHooks.popupMenu != nullptr ? gHooks.popupMenu(menu) : menu.Popup(-1);
    RunSplineMenuChoice(s, event, id);
}

// The state machine for pointer input. The second button is handled first and hides the event from
// the states below, so a drag in progress just waits. States 0 and 1 edit the spline; 2 waits for
// the start of the fill vector, 3 drags its end and 4 applies it.
void SplinePenEvent(cShape* shape, cPenEvent& event) {
    cSplineShape* s = Spline(shape);
    const bool rightPress = (event.buttons & kSecondButton) != 0 && !gRightHeld;
    // Updated before the menu opens, so that a further event with the button still down is not
    // taken for another press.
    gRightHeld = (event.buttons & kSecondButton) != 0;
    if ((event.buttons & kSecondButton) != 0) {
        if (rightPress) {
            OpenContextMenu(s, event);
        }
        return;
    }
    // After painting, the points stay until the next left press, which drops them. The same event
    // then passes on to state 0, where Press starts a new spline with it. The current point is
    // cleared along with the list that held it.
    if (s->state == -1) {
        if ((event.buttons & kFirstButton) == 0) {
            return;
        }
        DeletePointList(s->spline);
        s->spline = nullptr;
        s->currentPoint = nullptr;
        s->state = 0;
    }
    switch (s->state) {
    case 0:
        ConstrainHover(event);
        s->currentEvent = event;
        if ((event.buttons & kFirstButton) != 0) {
            Press(s, event);
        }
        break;
    case 1:
        if (IsButtonHeld(event)) {
            Drag(s, event);
            s->currentEvent = event;
        } else {
            // On release the preview is drawn once more and editing returns to hovering. The
            // position of the release event itself is not applied to the spline.
            DrawSplinePreview(s);
            s->state = 0;
        }
        break;
    case 2:
        ConstrainHover(event);
        s->currentEvent = event;
        // Both ends follow the pointer until the button goes down, which fixes the start; state 3
        // then moves only the end.
        s->vectorStart = event;
        s->vectorEnd = event;
        if (IsButtonHeld(event)) {
            s->state = 3;
        }
        break;
    case 3:
        ConstrainVector(s->vectorStart, event);
        s->currentEvent = event;
        if (IsButtonHeld(event)) {
            s->vectorEnd = event;
        } else {
            // The release only marks the vector as complete. It is applied in state 4 by the next
            // pen event, whatever its buttons, the second button excepted.
            s->state = 4;
        }
        break;
    case 4:
        SetShapeCursor(s, 0);
        // SplineApply calls LoadShapeFillVector on these same two events before painting, so the
        // vector just drawn has to be stored first. As the state is 4, it takes the branch that
        // paints and does not ask for a vector again.
        StoreShapeFillVector(s->vectorStart, s->vectorEnd);
        SplineApply(s);
        break;
    default:
        return;
    }
    RequestClipRedraw();
}

void SplineHideFeedback(cShape* shape, const cWString* arguments) {
    (void)arguments;
    ClearSplineFeedback(shape);
}

void SplineRefreshArea(cShape* shape, int32_t x, int32_t y, int32_t width, int32_t height) {
    (void)x;
    (void)y;
    (void)width;
    (void)height;
    // The given area is ignored because the preview draws the curve as a whole.
    RedrawWithPreview(Spline(shape));
}

void DrawMark(cHudContext* overlay, const cPoint2D& at, uint32_t colour) {
    overlay->DrawPointHandle(at, kHandleMark, cHudStyle(colour), 0);
}

// Draws the editing aids over the clip: the curve in red, the B-spline's control polygon in blue,
// and the current point, the Bezier handles and the fill vector in yellow. In state -1 none of
// this is drawn, so the painted result can be seen by itself.
void DrawSplineOverlay(cShape* shape) {
    cSplineShape* s = Spline(shape);
    cHudContext* overlay = ShapeContext(shape)->clipAlias;
    if (overlay == nullptr || s->spline == nullptr || s->active == 0) {
        return;
    }
    const std::vector<cShapePoint*> points = Points(s->spline);
    if (s->state >= 0) {
        std::vector<cSplineSegment> segments;
        if (s->bspline != 0) {
            BuildBSplineSegments(s->spline, s->closed != 0, segments);
        } else {
            // BezierWraps closes the outline from state 2 on, so the user sees the area to be
            // filled while choosing the vector.
            BuildBezierSegments(s->spline, BezierWraps(s), segments);
        }
        for (const cSplineSegment& segment : segments) {
            overlay->DrawQuadraticCurve(segment.start, segment.control, segment.end, cHudStyle(kCurveColour));
        }
        if (s->bspline != 0) {
            for (size_t i = 0; i + 1 < points.size(); ++i) {
                overlay->DrawLine(AnchorOf(points[i]), AnchorOf(points[i + 1]), cHudStyle(kPolygonColour));
            }
            if (s->closed != 0 && points.size() > 1) {
                overlay->DrawLine(AnchorOf(points.back()), AnchorOf(points.front()), cHudStyle(kPolygonColour));
            }
        }
        for (const cShapePoint* p : points) {
            DrawMark(overlay, AnchorOf(p), kCurveColour);
        }
    }
    if (s->state >= 2) {
        DrawShapeReticule(overlay, PointOf(s->currentEvent));
        if (s->state >= 3) {
            overlay->DrawLine(PointOf(s->vectorStart), PointOf(s->vectorEnd), cHudStyle(kCurrentColour));
        }
    }
    const cShapePoint* p = s->currentPoint;
    if ((s->state == 0 || s->state == 1) && p != nullptr) {
        if (s->bspline == 0) {
            const cPoint2D a = AnchorOf(p) + HandleA(p);
            const cPoint2D b = AnchorOf(p) + HandleB(p);
            overlay->DrawLine(AnchorOf(p), a, cHudStyle(kCurrentColour));
            overlay->DrawLine(AnchorOf(p), b, cHudStyle(kCurrentColour));
            DrawMark(overlay, a, kCurrentColour);
            DrawMark(overlay, b, kCurrentColour);
        }
        // Drawn after the red marks so that the current point's yellow mark ends up on top.
        DrawMark(overlay, AnchorOf(p), kCurrentColour);
    }
}

void SplineDeactivate(cShape* shape, const cWString* arguments) {
    (void)arguments;
    cSplineShape* s = Spline(shape);
    ParkSpline(s);
    s->active = 0;
}

void SplineAbort(cShape* shape, const cWString* arguments) {
    (void)arguments;
    cSplineShape* s = Spline(shape);
    // Parking comes first because it saves the closed flag for a later return; clearing the flag
    // before would bring a closed spline back open.
    ParkSpline(s);
    s->closed = 0;
}

void SplineSuspend(cShape* shape) {
    (void)shape;
    // The callback is removed only if it is still this one, so a callback set by someone else in
    // the meantime stays.
    if (GetUpdateCallback() == RefreshClipArea) {
        SetUpdateCallback(nullptr);
    }
}

void SplineEraseLast(cShape* shape, const cWString* arguments) {
    (void)arguments;
    cSplineShape* s = Spline(shape);
    if (!HasPoints(s->spline)) {
        return;
    }
    // The current point goes first. As it is cleared afterwards, repeated calls then remove points
    // from the end of the list.
    if (s->currentPoint != nullptr) {
        RemovePoint(s->spline, s->currentPoint);
        s->currentPoint = nullptr;
    } else {
        RemovePoint(s->spline, s->spline->Last());
    }
    RedrawWithPreview(s);
}

// Moves the shape one step on and returns 1 only when it painted. A painted spline (state -1)
// becomes editable again; a pending fill vector is used as it stands; a spline being edited is
// painted, or waits for a vector first; without a spline the parked one returns. The state is
// tested before the spline, since the points still exist after painting.
uint8_t SplineApply(cShape* shape) {
    cSplineShape* s = Spline(shape);
    ClearSplineFeedback(s);
    if (s->state == -1) {
        s->state = 0;
        RedrawWithPreview(s);
        return 0;
    }
    if (s->state >= 2) {
        SetShapeCursor(s, 0);
        LoadShapeFillVector(s->vectorStart, s->vectorEnd);
        PaintSpline(s);
        s->state = -1;
        RedrawWithPreview(s);
        return 1;
    }
    if (s->spline != nullptr) {
        if (s->fill != 0) {
            // A mode other than 0 means the user has to draw a vector: nothing is painted yet, and
            // pen events lead through states 2 to 4 back to this function. With mode 0 the spline
            // is painted right away.
            s->vectorMode = GetShapeFillVectorMode(ShapeContext(s), s->anchorEvent);
            if (s->vectorMode != 0) {
                SetShapeCursor(s, kSplineVectorCursor);
                s->state = 2;
                return 0;
            }
        }
        SetShapeCursor(s, 0);
        s->state = -1;
        PaintSpline(s);
        RedrawWithPreview(s);
        return 1;
    }
    // Ownership goes back from parked to spline, and parked is cleared so that the list is not
    // deleted twice. If nothing was parked, both end up null.
    s->spline = s->parked;
    s->closed = s->parkedClosed;
    s->parked = nullptr;
    RedrawWithPreview(s);
    return 0;
}

void ActivateDraw(cShape* shape) {
    cSplineShape* s = Spline(shape);
    // The other two variants do not install this callback: they set fill, for which
    // DrawSplinePreview draws nothing.
    SetUpdateCallback(RefreshClipArea);
    s->state = 0;
    s->closed = 0;
    s->fill = 0;
    s->select = 0;
    s->active = 1;
}

void ActivateFill(cShape* shape) {
    cSplineShape* s = Spline(shape);
    s->state = 0;
    s->fill = 1;
    s->closed = 1;
    s->select = 0;
    s->active = 1;
    ActivateFloodFillTool();
}

void ActivateSelect(cShape* shape) {
    cSplineShape* s = Spline(shape);
    s->state = 0;
    s->fill = 1;
    s->closed = 1;
    s->select = 1;
    s->active = 1;
    ActivateSelectionTool();
}

// Turns the shared object into the wanted variant and returns it, so each Select function yields
// the same pointer and the last call decides how it behaves. The edit flags are left to Activate;
// only the curve kind is set here. Points survive a change of kind: the handles are ignored while
// bspline is set and count again afterwards.
cShape* SelectVariant(uint32_t text, const char* key, uint8_t paints, void (*activate)(cShape*), int32_t kind) {
    static bool started = false;
    if (!started) {
        // The reset has to come before the slots are filled because it clears them. It also
        // empties the stored splines, and it runs here only on the first selection.
        ResetSplineShape();
        started = true;
    }
    cSplineShape& s = gSpline;
    // Keeps the address of the text, not a copy, so the localized text must stay in place while
    // the shape is in use.
    s.displayName = &GetLocalizedText(text);
    s.key = key;
    s.cursor = 0;
    s.deferredEvents = 0;
    s.paints = paints;
    s.PenEvent = SplinePenEvent;
    s.Idle = [](cShape*) {};
    s.HideFeedback = SplineHideFeedback;
    s.RefreshArea = SplineRefreshArea;
    s.DrawFeedback = DrawSplineOverlay;
    s.Deactivate = SplineDeactivate;
    s.Activate = activate;
    s.Suspend = SplineSuspend;
    s.EraseLast = SplineEraseLast;
    s.Abort = SplineAbort;
    s.Apply = SplineApply;
    s.Undo = nullptr;
    s.Redo = nullptr;
    s.bspline = kind == kSplineKindBSpline ? 1 : 0;
    return &s;
}

cShapePointList* StoredAt(int32_t index) {
    return static_cast<cShapePointList*>(gStored[index]);
}

// The array holds untyped pointers, so the lists are deleted one by one before the entries are
// dropped.
void FreeStored() {
    for (int32_t i = 0; i < gStored.Count(); ++i) {
        DeletePointList(StoredAt(i));
    }
    gStored.RemoveAt(0, gStored.Count());
}

// Gives "FreeSpline16 0" for the first spline. Loading and saving both build their keys here,
// which keeps them in step.
cWString StoredKey(int32_t index) {
    return cWString::Format(u"FreeSpline16 %d", index);
}

} // namespace

cShape* SelectSplineShape(int32_t kind) {
    return SelectVariant(kind == kSplineKindBSpline ? kTextBSpline : kTextBezier, "spline", 1, ActivateDraw, kind);
}

cShape* SelectSplineFillShape(int32_t kind) {
    return SelectVariant(kind == kSplineKindBSpline ? kTextBSplineFill : kTextBezierFill, "splinefill", 1, ActivateFill,
                         kind);
}

cShape* SelectSplineSelectShape(int32_t kind) {
    return SelectVariant(kTextSelectSpline, "selectspline", 0, ActivateSelect, kind);
}

// Returns the shape to its initial state and frees the edited, the parked and the stored splines.
// Afterwards the slots are empty until a Select function fills them again, so the shape must not
// be called in between.
void ResetSplineShape() {
    cSplineShape& s = gSpline;
    if (GetUpdateCallback() == RefreshClipArea) {
        SetUpdateCallback(nullptr);
    }
    DeletePointList(s.spline);
    DeletePointList(s.parked);
    // Assigns the base part only, which clears the slots and the common fields; the spline's own
    // members are reset one by one below.
    static_cast<cShape&>(s) = cShape{};
    s.spline = nullptr;
    s.parked = nullptr;
    s.parkedClosed = 0;
    s.anchorEvent.Clear();
    s.currentEvent.Clear();
    s.vectorStart.Clear();
    s.vectorEnd.Clear();
    s.state = 0;
    s.currentPoint = nullptr;
    s.dragMode = kSplineDragPoint;
    s.vectorMode = 0;
    s.active = 0;
    s.closed = 0;
    s.fill = 0;
    s.select = 0;
    s.bspline = 0;
    ResetPointerConstraints();
    gRightHeld = false;
    FreeStored();
}

// Each span gives two segments: three points give 4 when open and 6 when wrapped. Fewer than two
// points give none. A wrapped curve starts at the last point, as the closing span comes first.
void BuildBezierSegments(const cShapePointList* list, bool wrap, std::vector<cSplineSegment>& segments) {
    segments.clear();
    for (const auto& [p, q] : BezierSpans(list, wrap)) {
        cSplineSegment halves[2];
        SpanHalves(p, q, halves);
        AppendSegment(segments, halves[0]);
        AppendSegment(segments, halves[1]);
    }
}

// Builds a curve that is pulled towards the points and joins at the midpoints between them. Four
// open points at x = 0, 10, 20, 30 give the segments 0, 10, 15 and 15, 20, 30 (start, control,
// end), so an open curve begins and ends exactly on its outer points.
void BuildBSplineSegments(const cShapePointList* list, bool closed, std::vector<cSplineSegment>& segments) {
    segments.clear();
    const std::vector<cShapePoint*> points = Points(list);
    const size_t n = points.size();
    if (n == 0) {
        return;
    }
    auto p = [&points](size_t i) { return AnchorOf(points[i]); };
    if (closed) {
        // One segment per point, starting at the midpoint of the first two. Points at x = 0, 10,
        // 20 give 5, 10, 15, then 15, 20, 10, then 10, 0, 5, which meets the start again. A single
        // point gives one segment of no length.
        for (size_t k = 0; k < n; ++k) {
            const cPoint2D a = p(k), b = p((k + 1) % n), c = p((k + 2) % n);
            AppendSegment(segments, {Mid(a, b), b, Mid(b, c)});
        }
        return;
    }
    if (n == 1) {
        AppendSegment(segments, {p(0), p(0), p(0)});
        return;
    }
    // Two points have no inner point to serve as control, so their midpoint is used, which makes a
    // straight line.
    if (n == 2) {
        AppendSegment(segments, {p(0), Mid(p(0), p(1)), p(1)});
        return;
    }
    for (size_t i = 1; i + 1 < n; ++i) {
        const cPoint2D start = i == 1 ? p(0) : Mid(p(i - 1), p(i));
        const cPoint2D end = i == n - 2 ? p(n - 1) : Mid(p(i), p(i + 1));
        AppendSegment(segments, {start, p(i), end});
    }
}

bool HitTestQuadratic(const cPoint2D& point, const cPoint2D& start, const cPoint2D& control, const cPoint2D& end,
                      double tolerance) {
    return HitQuadratic(point, start, control, end, tolerance, 0);
}

namespace {

// An angle in radians as a fraction of a turn in [0, 1).
double TurnFraction(double angle) {
    if (angle < 0) {
        angle += 2 * std::numbers::pi;
    }
    const double turn = angle / (2 * std::numbers::pi);
    return turn >= 1.0 ? 0.0 : turn;
}

// The direction of a vector with the y axis up.
double UpDirection(const cPoint2D& v) {
    if (v.x == 0) {
        return -v.y >= 0 ? 0.25 : 0.75;
    }
    return TurnFraction(std::atan2(-v.y, v.x));
}

} // namespace

// Unlike UpDirection this does not negate y, so from (0, 0) to (1, 1) it gives 0.125 where
// UpDirection gives 0.875. Equal points give 0.25.
double DirectionFraction(const cPoint2D& a, const cPoint2D& b) {
    if (b.x == a.x) {
        return b.y >= a.y ? 0.25 : 0.75;
    }
    return TurnFraction(std::atan2(b.y - a.y, b.x - a.x));
}

// Fills in the directions at the start, the first control point, the join, the second control
// point and the end of a span. They are measured along the full handles, whereas SpanHalves places
// the control points half way along them.
void BezierSpanDirections(const cShapePoint& from, const cShapePoint& to, double previous, double directions[5]) {
    const cPoint2D p = AnchorOf(&from);
    const cPoint2D q = AnchorOf(&to);
    const cPoint2D a = HandleA(&from);
    const cPoint2D b = HandleB(&to);
    const cPoint2D endA = p + a;
    const cPoint2D endB = q + b;
    const cPoint2D middle = Mid(endA, endB);
    directions[0] = a == cPoint2D() ? previous : UpDirection(a);
    directions[1] = UpDirection(middle - p);
    directions[2] = UpDirection(endB - endA);
    directions[3] = UpDirection(q - middle);
    // Handle B points back from the end point, against the course of the curve, so it is reversed.
    // Without a handle the direction of the second half is kept.
    directions[4] = b == cPoint2D() ? directions[3] : UpDirection(b * -1.0);
}

cPointerArray& GetStoredSplines() {
    return gStored;
}

// Adds the splines of the file to those already stored; it does not empty the list first, so
// loading twice would store them twice.
void LoadStoredSplines(const cConfigFileInterface& file) {
    cWString text = file.GetString(kStoredSplineSection, kCountKey, u"0");
    if (text.Length() > 255) {
        text = cWString(text.Text(), 255);
    }
    // A stored count is clipped to the entries the section holds: each spline takes a key at least.
    const int32_t count = std::min(text.ToInt(), CountSectionKeys(file, kStoredSplineSection));
    // A negative count runs no pass. Each list belongs to gStored once it is appended.
    for (int32_t i = 0; i < count; ++i) {
        cShapePointList* list = CreatePointList(cWString());
        if (list == nullptr) {
            return;
        }
        LoadPointList(list, file, kStoredSplineSection, StoredKey(i));
        gStored.Append(list);
    }
}

// Writes the count and the splines and then frees them, so it belongs at the end of a session: a
// second call would write a count of 0.
void SaveStoredSplines(cConfigFileInterface& file) {
    file.SetString(kStoredSplineSection, kCountKey, cWString::Format(u"%d", gStored.Count()));
    for (int32_t i = 0; i < gStored.Count(); ++i) {
        SavePointList(StoredAt(i), file, kStoredSplineSection, StoredKey(i));
    }
    FreeStored();
}

void BuildSplineContextMenu(cSplineShape* shape, const cPenEvent& event, cAIMenu& menu) {
    cSplineShape* s = shape;
    const double tolerance = HitTolerance(s);
    const cPoint2D x = PointOf(event);
    const bool onPoint = HitSplineHandle(s, x, tolerance) != 0 || HitPoint(s, x, tolerance) != nullptr;
    // Tested without insert, so building the menu leaves the spline unchanged. A point lies on or
    // near the curve as well, so the curve counts only when no point or handle was hit.
    const bool onCurve = !onPoint && HitCurve(s, x, tolerance, false);
    const bool exists = s->spline != nullptr;
    const bool hasPoints = HasPoints(s->spline);
    auto enabled = [](bool on) { return on ? 0u : uint32_t(kMenuItemDisabled); };
    menu.AddItem(GetLocalizedText(kTextRemovePoint), kMenuRemovePoint, enabled(onPoint), nullptr, nullptr);
    menu.AddItem(GetLocalizedText(kTextInsertPoint), kMenuInsertPoint, enabled(onCurve), nullptr, nullptr);
    menu.AddSeparator();
    menu.AddItem(GetLocalizedText(kTextClosed), kMenuClose,
                 enabled(exists) | (exists && s->closed != 0 ? kMenuItemMarked : 0u), nullptr, nullptr);
    menu.AddSeparator();
    menu.AddItem(GetLocalizedText(kTextAbort), kMenuAbort, enabled(exists), nullptr, nullptr);
    menu.AddSeparator();
    menu.AddItem(GetLocalizedText(kTextApply), kMenuApply, enabled(hasPoints), nullptr, nullptr);
    menu.AddSeparator();
    menu.AddItem(GetLocalizedText(kTextStore), kMenuStore, enabled(hasPoints), nullptr, nullptr);
    if (gStored.Count() == 0) {
        return;
    }
    // Names are shown as given, a '/' included; two splines of one name are told apart by their place in the list.
    menu.AddSeparator();
    menu.PushPath(GetLocalizedText(kTextDeleteStored));
    for (int32_t i = 0; i < gStored.Count(); ++i) {
        menu.AddItem(StoredAt(i)->name, kMenuDeleteStored + i, kMenuItemEscapeSlash, nullptr, nullptr);
    }
    menu.PopPath();
    menu.AddSeparator();
    for (int32_t i = 0; i < gStored.Count(); ++i) {
        menu.AddItem(StoredAt(i)->name, kMenuLoadStored + i, kMenuItemEscapeSlash, nullptr, nullptr);
    }
}

// Carries out a choice from BuildSplineContextMenu and repeats its hit tests with the given event.
// An id that matches nothing, such as that of a cancelled menu, changes nothing and only causes a
// redraw.
void RunSplineMenuChoice(cSplineShape* shape, const cPenEvent& event, int32_t id) {
    cSplineShape* s = shape;
    const double tolerance = HitTolerance(s);
    const cPoint2D x = PointOf(event);
    const int32_t storedCount = gStored.Count();
    if (id == kMenuRemovePoint) {
        // A hit on a handle stands for the point it belongs to, which is the current point.
        cShapePoint* point = HitSplineHandle(s, x, tolerance) != 0 ? s->currentPoint : HitPoint(s, x, tolerance);
        if (point != nullptr) {
            // Cleared before the removal so that currentPoint never refers to a point no longer in
            // the list.
            if (point == s->currentPoint) {
                s->currentPoint = nullptr;
            }
            RemovePoint(s->spline, point);
        }
    } else if (id == kMenuInsertPoint) {
        HitCurve(s, x, tolerance, true);
    } else if (id == kMenuClose) {
        if (s->spline != nullptr) {
            s->closed = s->closed != 0 ? 0 : 1;
        }
    } else if (id == kMenuAbort) {
        s->Abort(s, nullptr);
    } else if (id == kMenuApply) {
        s->Apply(s);
    } else if (id == kMenuStore) {
        cWString name = GetLocalizedText(kTextDefaultName);
        const cWString& prompt = GetLocalizedText(kTextNamePrompt);
        const bool answered =
            gHooks.askName != nullptr ? gHooks.askName(prompt, name) : RequestString(prompt, &name) == 0;
        // A copy is stored, so later editing does not change it. The closed flag is not saved with
        // it.
        if (answered && HasPoints(s->spline)) {
            if (cShapePointList* copy = DuplicatePointList(s->spline); copy != nullptr) {
                copy->name = name;
                gStored.Append(copy);
            }
        }
    } else if (id >= kMenuDeleteStored && id < kMenuDeleteStored + storedCount) {
        DeletePointList(StoredAt(id - kMenuDeleteStored));
        gStored.RemoveAt(id - kMenuDeleteStored);
    } else if (id >= kMenuLoadStored && id < kMenuLoadStored + storedCount) {
        if (cShapePointList* copy = DuplicatePointList(StoredAt(id - kMenuLoadStored)); copy != nullptr) {
            // The edited list is deleted only when it is not also the parked one, which still
            // needs it. A copy is loaded so that the stored spline stays intact, and the closed
            // flag keeps its present value.
            if (s->spline != s->parked) {
                DeletePointList(s->spline);
            }
            s->spline = copy;
            s->currentPoint = nullptr;
        }
    }
    RedrawWithPreview(s);
}

void SetSplineShapeHooks(const cSplineShapeHooks& hooks) {
    gHooks = hooks;
}
