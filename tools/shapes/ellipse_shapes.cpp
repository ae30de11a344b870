/*
 * Builds ellipses by centre, by two points and by three points from pointer events, and hands the
 * finished outline to the current tool to draw, fill or select with. There is one static record
 * per construction; a select function fills its slots, and Activate sets the mode and returns the
 * state to 0. The PenEvent slot then drives the state machine, which ends in PaintEllipse, with a
 * detour through the vector states when the fill asks for a direction. The points stay in the
 * record after the paint, so Apply can repaint them. Overlay, preview and paint all derive the
 * outline from those same points.
 */
#include "tools/shapes/ellipse_shapes.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "config/localisation.h"
#include "document/neighbours.h"
#include "shell/desktop_services.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/selection_mask.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_registry.h"
#include "tools/framework/tool_switching.h"
#include "tools/shapes/internal/shape_parts.h"
#include "tools/shapes/pointer_constraints.h"
#include "tools/shapes/shape_neighbours.h"
#include "tools/shapes/shape_seams.h"

namespace {

using nShapeParts::IsButtonHeld;
using nShapeParts::kAlt;
using nShapeParts::kCtrl;
using nShapeParts::kFirstButton;
using nShapeParts::kOutlineColour;
using nShapeParts::kShift;
using nShapeParts::kTextApplyProgress;
using nShapeParts::kVectorColour;
using nShapeParts::RequestClipRedraw;
using nShapeParts::SetShapeCursor;
using nShapeParts::ShapeContext;

constexpr uint32_t kTextEllipse = 9581108;
constexpr uint32_t kTextCircle2Pts = 9581109;
constexpr uint32_t kTextCircle3Pts = 9581110;
constexpr uint32_t kTextEllipseFill = 9581111;
constexpr uint32_t kTextCircle2PtsFill = 9581112;
constexpr uint32_t kTextCircle3PtsFill = 9581113;
constexpr uint32_t kTextSelectEllipse = 24581;

// Limits for the circle through three points, which grows without bound as the points approach one
// line. They apply in coordinates whose y is scaled by the pixel aspect; the two-point circle is
// not limited.
constexpr double kMaxCentre = 40000.0;
constexpr double kMaxRadius = 20000.0;

// The draw, fill and select variants of a construction share its record, so selecting another
// variant overwrites the slots but keeps the last gesture's points.
cEllipseShape gEllipse;
cCircle2PtsShape gCircle2;
cCircle3PtsShape gCircle3;

bool SamePosition(const cPenEvent& a, const cPenEvent& b) {
    return a.x == b.x && a.y == b.y;
}

// A pixel aspect ratio to scale and divide by: 1 in place of one that is not positive.
double UsableAspect(double aspect) {
    // NaN fails the comparison and infinity the finiteness test, so both become 1 as well. Callers
    // can divide by the result without a check of their own.
    return aspect > 0.0 && std::isfinite(aspect) ? aspect : 1.0;
}

// The clip's pixel aspect ratio.
double Aspect(cShape* shape) {
    return UsableAspect(ShapeContext(shape)->pixelAspect);
}

int32_t GetFillVectorMode(cShape* shape, const cPenEvent& event) {
    return GetShapeFillVectorMode(ShapeContext(shape), event);
}

void DrawReticule(cHudContext* overlay, const cPenEvent& event) {
    DrawShapeReticule(overlay, cPoint2D(event.x, event.y));
}

// The fill variant asks the fill whether it needs a vector for the outline from the anchor; when it does, the cursor
// shows the wait and the record moves to the waiting state. False (nothing changed but the vector mode) otherwise.
template <typename tRecord> bool AwaitFillVector(tRecord* s, const cPenEvent& anchor, int32_t waitingState) {
    if (s->mode != kEllipseModeFill) {
        return false;
    }
    // Stored even when it is 0, in which case the caller goes on to paint at once.
    s->vectorMode = GetFillVectorMode(s, anchor);
    if (s->vectorMode == 0) {
        return false;
    }
    // The cursor stays until the vector is finished, Apply repaints or the gesture is aborted;
    // these paths set it back to 0.
    SetShapeCursor(s, kEllipseVectorCursor);
    s->state = waitingState;
    return true;
}

// State -1 of every construction: after an abort, wait for every button to be up.
template <typename tRecord> void WaitForRelease(tRecord* s, const cPenEvent& e) {
    if (!IsButtonHeld(e)) {
        s->state = 0;
    }
}

// Whether the current tool is the one the variant hands its outline to: any tool draws, the flood-fill tool fills
// and the selection tool selects. A fill or selection handed to a brush would paint an outline instead.
bool ToolTakesMode(const cTool* tool, int32_t mode) {
    if (mode == kEllipseModeDraw) {
        return true;
    }
    // Any mode other than draw and fill is taken as select. A tool without a kind record takes
    // neither.
    const int32_t wanted = mode == kEllipseModeFill ? kToolKindFloodFill : kToolKindSelection;
    return tool->kind != nullptr && tool->kind->number == wanted;
}

// Paints the ellipse with the current tool: a stroke of one outline, without pressure or tilt. After a click in the
// select variant the clip's selection is cleared instead.
void PaintEllipse(cShape* shape, int32_t mode, int32_t notMoved, cPenEvent& first, cPenEvent& second, double centreX,
                  double centreY, double radiusX, double radiusY, const cPenEvent& final) {
    // A plain click encloses nothing, so in the select variant it means "deselect". This comes
    // before the tool test and works whatever tool is current.
    if (mode == kEllipseModeSelect && notMoved != 0) {
        if (cSelectionMask* selection = GetSelectionMask(); selection != nullptr) {
            selection->Fill(0);
        }
        return;
    }
    cPaintContext* context = ShapeContext(shape);
    cTool* tool = context->tool;
    if (tool == nullptr || !ToolTakesMode(tool, mode)) {
        return;
    }
    // The stored events themselves are stripped, not copies, so a later Apply starts from events
    // without channels. When Apply passes the same event as `second` and `final`, EndStroke sees
    // it stripped too.
    first.ClearChannels();
    second.ClearChannels();
    tool->BeginStroke(context, first, 0);
    tool->EllipseOutline(context, centreX, centreY, radiusX, radiusY, 0.0, second);
    // Flushed once for the outline and again for whatever EndStroke still paints.
    context->FlushDirtyRect();
    tool->EndStroke(context, final, 0);
    context->FlushDirtyRect();
}

void Hover(cShape* shape, const cPenEvent& event) {
    nShapeParts::HoverWithCurrentTool(shape, event);
}

// The live outline while the gesture runs, else the tool's hover; in the draw variant only.
void Preview(cShape* shape, int32_t mode, bool gestureRuns, double centreX, double centreY, double radiusX,
             double radiusY, const cPenEvent& sample, const cPenEvent& current) {
    if (mode != kEllipseModeDraw) {
        return;
    }
    cPaintContext* context = ShapeContext(shape);
    if (context->tool == nullptr) {
        return;
    }
    // The live outline needs a running gesture, a tool that offers a preview and no brush shape on
    // display; if one of them is missing, the tool's hover takes its place.
    if (!IsBrushShapeDisplayed() && gestureRuns && context->tool->hasLivePreview) {
        context->PreviewEllipseOutline(centreX, centreY, radiusX, radiusY, 0.0, sample);
    } else {
        Hover(shape, current);
    }
}

// Runs a repaint of the last gesture: at once in the select variant, else on every image of the layer operation's
// scope.
template <typename tPaint> void Reapply(cShape* shape, int32_t mode, tPaint paint) {
    if (mode == kEllipseModeSelect) {
        paint();
        return;
    }
    const cWString& name = GetShapeDisplayName(shape);
    cWString title = name;
    title += u" ";
    title += GetLocalizedText(kTextApplyProgress);
    nShapeNeighbours::Hooks().RunLayerPaintOperation(name, title, paint);
}

void Abort(cShape* shape, const cWString* arguments) {
    SetShapeCursor(shape, 0);
    // Goes through the slot, so a record with feedback of its own would have it hidden; FillHeader
    // installs a no-op. The caller sets the state to -1 afterwards.
    shape->HideFeedback(shape, arguments);
}

void RefreshTwoPoints(cShape* shape, int32_t x, int32_t y, int32_t width, int32_t height) {
    (void)shape;
    (void)x;
    (void)y;
    (void)width;
    (void)height;
    // Asks for a redraw only, whereas the refresh slots of the other two constructions also renew
    // the preview.
    RequestClipRedraw();
}

// The header every variant shares; the caller sets the display name, key, paints flag and Activate.
void FillHeader(cShape& shape, uint32_t text, const char* key, uint8_t paints) {
    // The address of the localised text is kept, not a copy, so the text has to outlive the
    // record.
    shape.displayName = &GetLocalizedText(text);
    shape.key = key;
    shape.cursor = 0;
    shape.deferredEvents = 0;
    shape.paints = paints;
    shape.Idle = nullptr;
    shape.HideFeedback = ShapeNoOp;
    shape.Deactivate = ShapeNoOp;
    shape.Suspend = nullptr;
    shape.EraseLast = nullptr;
    shape.Undo = nullptr;
    shape.Redo = nullptr;
}

// --- By centre
// --------------------------------------------------------------------------------------------------------

cEllipseShape* Ellipse(cShape* shape) {
    return static_cast<cEllipseShape*>(shape);
}

void PaintCentre(cEllipseShape* s, const cPenEvent& final) {
    // The press is the centre and the pointer a corner of the bounding box: a press at (50,40)
    // dragged to (80,30) gives radii 30 and 10. Without a constraint this is an ellipse, so the
    // pixel aspect plays no part.
    const double radiusX = std::fabs(s->pressEvent.x - s->endEvent.x);
    const double radiusY = std::fabs(s->pressEvent.y - s->endEvent.y);
    PaintEllipse(s, s->mode, s->notMoved, s->pressEvent, s->endEvent, s->pressEvent.x, s->pressEvent.y, radiusX,
                 radiusY, final);
}

void PreviewCentre(cEllipseShape* s) {
    Preview(s, s->mode, s->state == 1, s->pressEvent.x, s->pressEvent.y, std::fabs(s->pressEvent.x - s->endEvent.x),
            std::fabs(s->pressEvent.y - s->endEvent.y), s->endEvent, s->currentEvent);
}

// The states are -1 waiting for release after an abort, 0 idle, 1 dragging the outline, 2 waiting
// for the button to come up before a vector, 3 waiting for the vector's press and 4 dragging the
// vector. A gesture goes 0, 1, 0, or 0, 1, 3, 4, 0 when the fill wants a vector; Apply can enter
// at 2.
void EllipsePenEvent(cShape* shape, cPenEvent& e) {
    cEllipseShape* s = Ellipse(shape);
    s->currentEvent = e;
    switch (s->state) {
    case -1:
        WaitForRelease(s, e);
        break;
    case 0:
        ApplyPointerConstraint(e);
        // Saved a second time because the constraint has just moved the event; reticule and hover
        // should show the constrained position.
        s->currentEvent = e;
        if (IsButtonHeld(e)) {
            s->state = 1;
            s->pressEvent = e;
            s->endEvent = e;
            s->notMoved = 1;
        }
        break;
    case 1:
        // Constrained before the comparison below, so "moved" refers to the position that would be
        // painted.
        ConstrainBoxFromAnchor(s->pressEvent, e);
        s->currentEvent = e;
        // Once the pointer has left the press, notMoved stays 0, so a drag that returns to its
        // start does not count as a click.
        if (s->notMoved == 0 || !SamePosition(e, s->pressEvent)) {
            s->notMoved = 0;
            s->endEvent = e;
        }
        if (!IsButtonHeld(e)) {
            // The button is already up here, so the wait can begin at state 3; Apply uses 2
            // because a button may still be down then.
            if (AwaitFillVector(s, s->pressEvent, 3)) {
                break;
            }
            // The paint comes before the state change, and the preview at the end then sees state
            // 0 and shows the hover.
            PaintCentre(s, e);
            s->state = 0;
        }
        break;
    case 2:
        if (!IsButtonHeld(e)) {
            s->state = 3;
        }
        break;
    case 3:
        if (IsButtonHeld(e)) {
            s->vectorStart = e;
            s->vectorEnd = e;
            s->state = 4;
        }
        break;
    case 4:
        ConstrainLineFromAnchor(s->vectorStart, e);
        // Only the vector takes the constrained position; currentEvent was saved before, so the
        // reticule stays at the pointer itself.
        s->vectorEnd = e;
        if (!IsButtonHeld(e)) {
            SetShapeCursor(s, 0);
            // Stored before the outline is handed to the tool, so that the vector is in place when
            // the fill runs.
            StoreShapeFillVector(s->vectorStart, s->vectorEnd);
            PaintCentre(s, e);
            s->state = 0;
        }
        break;
    default:
        break;
    }
    RequestClipRedraw();
    PreviewCentre(s);
}

void EllipseRefreshArea(cShape* shape, int32_t x, int32_t y, int32_t width, int32_t height) {
    (void)x;
    (void)y;
    (void)width;
    (void)height;
    RequestClipRedraw();
    PreviewCentre(Ellipse(shape));
}

void EllipseDrawFeedback(cShape* shape) {
    cEllipseShape* s = Ellipse(shape);
    cHudContext* overlay = ShapeContext(shape)->clipAlias;
    if (overlay == nullptr) {
        return;
    }
    DrawReticule(overlay, s->currentEvent);
    // The outline stays on the overlay through the vector states, so the user sees what the vector
    // is for. In the fill and select variants it is the only live feedback of the shape, as
    // Preview returns early there.
    if (s->state > 0) {
        overlay->DrawEllipse(cPoint2D(s->pressEvent.x, s->pressEvent.y), std::fabs(s->pressEvent.x - s->endEvent.x),
                             std::fabs(s->pressEvent.y - s->endEvent.y), 0.0, cHudStyle(kOutlineColour), 0);
    }
    // From state 4 on both ends belong to the current drag; in state 3 they would still be those
    // of an earlier fill.
    if (s->state >= 4) {
        overlay->DrawLine(cPoint2D(s->vectorStart.x, s->vectorStart.y), cPoint2D(s->vectorEnd.x, s->vectorEnd.y),
                          cHudStyle(kVectorColour));
    }
}

void EllipseAbort(cShape* shape, const cWString* arguments) {
    Abort(shape, arguments);
    // Not 0, because the button may still be down, and from 0 the next held event would start a
    // new ellipse.
    Ellipse(shape)->state = -1;
}

// Answers 1 once the repaint was run and 0 when the fill first needs a vector. After a 0 the
// record is in state 2 and the pen events take over: release, press, drag, release, paint. A
// further call in states 2 to 4 does not wait but repaints.
uint8_t EllipseApply(cShape* shape) {
    cEllipseShape* s = Ellipse(shape);
    auto reapply = [s]() {
        Reapply(s, s->mode, [s]() { PaintCentre(s, s->endEvent); });
        s->state = 0;
    };
    if (s->mode == kEllipseModeFill) {
        if (s->state > 1) {
            LoadShapeFillVector(s->vectorStart, s->vectorEnd);
        } else if (AwaitFillVector(s, s->pressEvent, 2)) {
            return 0;
        }
    }
    SetShapeCursor(s, 0);
    reapply();
    return 1;
}

// --- Two points
// -------------------------------------------------------------------------------------------------------

cCircle2PtsShape* Circle2(cShape* shape) {
    return static_cast<cCircle2PtsShape*>(shape);
}

void PaintTwoPoints(cCircle2PtsShape* s, const cPenEvent& final) {
    // The radius is in horizontal pixels; dividing by the aspect makes the circle look round on
    // pixels that are not square. Radius 10 at aspect 2 gives a vertical radius of 5 pixels.
    PaintEllipse(s, s->mode, s->notMoved, s->pressEvent, s->endEvent, s->centreX, s->centreY, s->radius,
                 s->radius / Aspect(s), final);
}

// State 0 of the two- and three-point circles: the hover constraint, then on a press of the first button a circle of
// no size at the press (true; the caller keeps its points and moves on).
template <typename tCircle> bool StartCircle(tCircle* s, cPenEvent& e) {
    ApplyPointerConstraint(e);
    s->currentEvent = e;
    // The first button is required here, whereas the ellipse by centre starts with whichever
    // button counts as held.
    if ((e.buttons & kFirstButton) == 0) {
        return false;
    }
    // A circle of radius 0 at the press replaces the last one, so the feedback has valid values
    // before the pointer moves.
    s->notMoved = 1;
    s->centreX = e.x;
    s->centreY = e.y;
    s->radius = 0.0;
    return true;
}

// States 7 and 8 of the two- and three-point circles: the fill vector's drag, then the paint.
template <typename tCircle, typename tPaint> void FillVectorEvent(tCircle* s, cPenEvent& e, tPaint paint) {
    // State 7 waits for a press, which fixes both ends of the vector, and 8 drags the far end
    // until the release. Hovering in 7 moves nothing but currentEvent.
    if (s->state == 7) {
        if (IsButtonHeld(e)) {
            s->vectorStart = e;
            s->vectorEnd = e;
            s->state = 8;
        }
        s->currentEvent = e;
        return;
    }
    ConstrainLineFromAnchor(s->vectorStart, e);
    // Cleared first and set again only while the button is held, so the flag is down once the
    // vector is finished.
    s->flags &= ~kCircleRubberLineShown;
    s->vectorEnd = e;
    s->currentEvent = e;
    if (IsButtonHeld(e)) {
        s->flags |= kCircleRubberLineShown;
        return;
    }
    SetShapeCursor(s, 0);
    StoreShapeFillVector(s->vectorStart, s->vectorEnd);
    // `paint` is the construction's own paint function and reads its points from the record; only
    // the closing event is passed in.
    paint(e);
    s->state = 0;
}

// A drag from one end of the diameter to the other: state 0 idle, 3 dragging, 7 and 8 the fill
// vector, -1 after an abort. The drag starts at 3 so that the shared helpers can use the numbering
// of the three-point circle.
void Circle2PenEvent(cShape* shape, cPenEvent& e) {
    cCircle2PtsShape* s = Circle2(shape);
    switch (s->state) {
    case -1:
        WaitForRelease(s, e);
        break;
    case 0:
        if (StartCircle(s, e)) {
            s->pressEvent = e;
            s->endEvent = e;
            s->state = 3;
        }
        break;
    case 3:
        s->currentEvent = e;
        // While the pointer rests on the press, endEvent keeps the press event, and a release then
        // counts as a click.
        if (s->notMoved == 0 || !SamePosition(e, s->pressEvent)) {
            s->notMoved = 0;
            s->endEvent = e;
        }
        // Computed on the release event too, before the box constraint changes `e`, so the circle
        // painted ends where the pointer was let go.
        CircleFromTwoPoints(s->pressEvent.x, s->pressEvent.y, s->endEvent.x, s->endEvent.y, Aspect(s), &s->centreX,
                            &s->centreY, &s->radius);
        if (IsButtonHeld(e)) {
            break;
        }
        // The constraint only shows the box in the coordinates panel; the circle stays.
        ConstrainBoxFromAnchor(s->pressEvent, e);
        s->currentEvent = e;
        if (AwaitFillVector(s, s->pressEvent, 7)) {
            // DrawCircleFeedback draws the vector from state 7 on, before a press has set it; with
            // both ends at the release it has no length until then.
            s->vectorStart = e;
            s->vectorEnd = e;
            break;
        }
        PaintTwoPoints(s, e);
        s->state = 0;
        break;
    case 7:
    case 8:
        FillVectorEvent(s, e, [s](const cPenEvent& final) { PaintTwoPoints(s, final); });
        break;
    default:
        break;
    }
    RequestClipRedraw();
    // After a paint the state is 0 and this shows the tool's hover; while the vector is awaited it
    // does so too, since only state 3 counts as running.
    Preview(s, s->mode, s->state == 3, s->centreX, s->centreY, s->radius, s->radius / Aspect(s), s->endEvent,
            s->currentEvent);
}

// The circle outline, the reticule and the fill vector of the two- and three-point circles.
template <typename tCircle> void DrawCircleFeedback(tCircle* s) {
    cHudContext* overlay = ShapeContext(s)->clipAlias;
    if (overlay == nullptr) {
        return;
    }
    if (s->state > 0) {
        // Any positive state shows the circle, and as centre and radius are stored, a three-point
        // circle shows its last valid form when the points fall on one line.
        overlay->DrawEllipse(cPoint2D(s->centreX, s->centreY), s->radius, s->radius / Aspect(s), 0.0,
                             cHudStyle(kOutlineColour), 0);
    }
    DrawReticule(overlay, s->currentEvent);
    if (s->state >= 7) {
        overlay->DrawLine(cPoint2D(s->vectorStart.x, s->vectorStart.y), cPoint2D(s->vectorEnd.x, s->vectorEnd.y),
                          cHudStyle(kVectorColour));
    }
}

void Circle2DrawFeedback(cShape* shape) {
    DrawCircleFeedback(Circle2(shape));
}

void Circle2Abort(cShape* shape, const cWString* arguments) {
    Abort(shape, arguments);
    Circle2(shape)->state = -1;
}

// Apply of the two- and three-point circles; `anchor` is the event the fill asks about for its vector.
template <typename tCircle, typename tPaint> uint8_t ApplyCircle(tCircle* s, const cPenEvent& anchor, tPaint paint) {
    if (s->mode == kEllipseModeFill) {
        // A fill may need several calls. From 2 and from 3 to 6 a call only moves the state on and
        // answers 0; from 7 on the vector is loaded and the circle repainted with it. In a lower
        // state the fill is asked first, and a vector mode other than 0 leads to state 6 and
        // another 0. Draw and select go straight to the repaint.
        if (s->state == 2) {
            s->state = 3;
            return 0;
        }
        if (s->state >= 3 && s->state <= 6) {
            // The remaining points are skipped: the circle stays as it is and the vector comes
            // next.
            SetShapeCursor(s, kEllipseVectorCursor);
            s->state = 7;
            return 0;
        }
        if (s->state >= 7) {
            LoadShapeFillVector(s->vectorStart, s->vectorEnd);
        } else {
            s->vectorMode = GetFillVectorMode(s, anchor);
            if (s->vectorMode != 0) {
                s->state = 6;
                return 0;
            }
        }
    }
    // Reached when no vector is needed or one was loaded, so the vector cursor is no longer
    // wanted.
    SetShapeCursor(s, 0);
    Reapply(s, s->mode, paint);
    s->state = 0;
    return 1;
}

uint8_t Circle2Apply(cShape* shape) {
    cCircle2PtsShape* s = Circle2(shape);
    // The end event also serves as the closing event, as no pointer event belongs to an Apply.
    return ApplyCircle(s, s->pressEvent, [s]() { PaintTwoPoints(s, s->endEvent); });
}

// --- Three points
// -----------------------------------------------------------------------------------------------------

cCircle3PtsShape* Circle3(cShape* shape) {
    return static_cast<cCircle3PtsShape*>(shape);
}

// The circle through the three points. Three points on one line have no circle: the last one stays.
void UpdateCircle3(cCircle3PtsShape* s) {
    // Works on copies because CircleFromThreePoints sets the radius to its limit before it knows
    // whether there is a circle. Passing the fields directly would lose the last valid radius when
    // it answers 0.
    double centreX = s->centreX;
    double centreY = s->centreY;
    double radius = s->radius;
    if (CircleFromThreePoints(s->firstPoint.x, s->firstPoint.y, s->secondPoint.x, s->secondPoint.y, s->thirdPoint.x,
                              s->thirdPoint.y, Aspect(s), &centreX, &centreY, &radius) != 0) {
        s->centreX = centreX;
        s->centreY = centreY;
        s->radius = radius;
    }
}

void PointUpdate3(cCircle3PtsShape* s, const cPenEvent& e) {
    s->currentEvent = e;
    // Second and third point move together here, so the three-point calculation falls back to the
    // circle whose diameter runs from the first point to the pointer. They part in state 3, when
    // the third alone follows.
    if (s->notMoved == 0 || !SamePosition(e, s->firstPoint)) {
        s->notMoved = 0;
        s->secondPoint = e;
        s->thirdPoint = e;
    }
    UpdateCircle3(s);
}

void PaintThreePoints(cCircle3PtsShape* s, const cPenEvent& final) {
    PaintEllipse(s, s->mode, s->notMoved, s->firstPoint, s->secondPoint, s->centreX, s->centreY, s->radius,
                 s->radius / Aspect(s), final);
}

// The redraw and the preview of the three-point circle, whose box ends at the pointer.
void PreviewThreePoints(cCircle3PtsShape* s) {
    // The redraw request is part of this function, so the refresh slot and the pen events need no
    // separate one.
    RequestClipRedraw();
    Preview(s, s->mode, s->state != 0, s->centreX, s->centreY, s->radius, s->radius / Aspect(s), s->currentEvent,
            s->currentEvent);
}

// The points are set in steps: a press sets the first (0 to 1), the release leaves the second
// following the pointer (2), the next press fixes it (3), its release leaves the third following
// (4), and a last press lets it be dragged (6) until the release paints. 7 and 8 are the fill
// vector, -1 the wait after an abort. No transition leads to 5.
void Circle3PenEvent(cShape* shape, cPenEvent& e) {
    cCircle3PtsShape* s = Circle3(shape);
    switch (s->state) {
    case -1:
        WaitForRelease(s, e);
        break;
    case 0:
        if (StartCircle(s, e)) {
            s->firstPoint = e;
            s->secondPoint = e;
            s->thirdPoint = e;
            s->state = 1;
        }
        break;
    case 1:
        ConstrainBoxFromAnchor(s->firstPoint, e);
        if (!IsButtonHeld(e)) {
            s->state = 2;
        }
        // Called after the state change, so the release position still counts for the second
        // point.
        PointUpdate3(s, e);
        break;
    case 2:
        if (IsButtonHeld(e)) {
            s->state = 3;
        }
        // The press that moves on to state 3 is the last event to set the second point.
        PointUpdate3(s, e);
        break;
    case 3:
        if (!IsButtonHeld(e)) {
            s->state = 4;
        }
        s->currentEvent = e;
        s->thirdPoint = e;
        UpdateCircle3(s);
        break;
    case 4:
        s->currentEvent = e;
        s->thirdPoint = e;
        UpdateCircle3(s);
        if (IsButtonHeld(e)) {
            s->state = 6;
        }
        break;
    case 6:
        // Constrained before currentEvent and the third point take it, so pointer and circle agree
        // during the final drag.
        ConstrainBoxFromAnchor(s->firstPoint, e);
        s->currentEvent = e;
        if (IsButtonHeld(e)) {
            s->thirdPoint = e;
            UpdateCircle3(s);
            break;
        }
        // The release does not move the third point: the circle filled or painted is that of the
        // last held event.
        if (AwaitFillVector(s, s->firstPoint, 7)) {
            break;
        }
        PaintThreePoints(s, e);
        s->state = 0;
        break;
    case 7:
    case 8:
        FillVectorEvent(s, e, [s](const cPenEvent& final) { PaintThreePoints(s, final); });
        break;
    default:
        break;
    }
    PreviewThreePoints(s);
}

void Circle3RefreshArea(cShape* shape, int32_t x, int32_t y, int32_t width, int32_t height) {
    (void)x;
    (void)y;
    (void)width;
    (void)height;
    PreviewThreePoints(Circle3(shape));
}

void Circle3DrawFeedback(cShape* shape) {
    DrawCircleFeedback(Circle3(shape));
}

void Circle3Abort(cShape* shape, const cWString* arguments) {
    Abort(shape, arguments);
    Circle3(shape)->state = -1;
}

uint8_t Circle3Apply(cShape* shape) {
    cCircle3PtsShape* s = Circle3(shape);
    // The second point closes the stroke here, and the fill is asked about the first, as after a
    // live gesture.
    return ApplyCircle(s, s->firstPoint, [s]() { PaintThreePoints(s, s->secondPoint); });
}

// --- Activation and selectors
// -----------------------------------------------------------------------------------------

// Each variant's Activate: the state back to the start, the mode set, and the fill or selection tool made current.
template <typename tRecord, int32_t kMode> void ActivateVariant(cShape* shape) {
    tRecord* s = static_cast<tRecord*>(shape);
    // Points and radius are left alone, so Apply after a change of variant repaints the last
    // gesture in the new mode, such as filling an ellipse drawn before.
    s->state = 0;
    // The mode is set here and not by the selector, so until Activate runs, the record still acts
    // in the mode of its previous variant.
    s->mode = kMode;
    // PaintEllipse drops fills and selections unless the matching tool is current, so the switch
    // is needed for the variant to have an effect.
    if (kMode == kEllipseModeFill) {
        ActivateFloodFillTool();
    } else if (kMode == kEllipseModeSelect) {
        ActivateSelectionTool();
    }
}

void ClearEvents(cEllipseShape& s) {
    s.currentEvent.Clear();
    s.pressEvent.Clear();
    s.endEvent.Clear();
    s.vectorStart.Clear();
    s.vectorEnd.Clear();
}

void EnsureStarted() {
    // The flag belongs to this function, so a direct call of ResetEllipseShapes does not set it
    // and the first select resets once more. Later selects keep points and states.
    static bool started = false;
    if (!started) {
        ResetEllipseShapes();
        started = true;
    }
}

// The key and paints flag of a variant; the three constructions share them.
struct cVariant {
    const char* key;
    uint8_t paints;
};

// The keys name the mode, not the construction: all three drawing variants answer to "ellipse".
// The selecting variants have a paints flag of 0, since they change the selection and not the
// image.
constexpr cVariant kDraw{"ellipse", 1};
constexpr cVariant kFill{"ellipsefill", 1};
constexpr cVariant kSelect{"selectellipse", 0};

// The slots of one construction's record.
struct cConstructionSlots {
    // Taken from cShape by decltype, so the types follow its slots. The selectors fill this struct
    // by position, so the order of the members must match their lists.
    decltype(cShape::PenEvent) penEvent;
    decltype(cShape::RefreshArea) refreshArea;
    decltype(cShape::DrawFeedback) drawFeedback;
    decltype(cShape::Abort) abort;
    decltype(cShape::Apply) apply;
};

cShape* SelectConstruction(cShape& s, uint32_t text, const cVariant& variant, void (*activate)(cShape*),
                           const cConstructionSlots& slots) {
    // Has to come before the header is filled, as the reset would wipe the slots just set.
    EnsureStarted();
    FillHeader(s, text, variant.key, variant.paints);
    s.PenEvent = slots.penEvent;
    s.RefreshArea = slots.refreshArea;
    s.DrawFeedback = slots.drawFeedback;
    s.Activate = activate;
    s.Abort = slots.abort;
    s.Apply = slots.apply;
    return &s;
}

cShape* SelectCentre(uint32_t text, const cVariant& variant, void (*activate)(cShape*)) {
    return SelectConstruction(gEllipse, text, variant, activate,
                              {EllipsePenEvent, EllipseRefreshArea, EllipseDrawFeedback, EllipseAbort, EllipseApply});
}

cShape* SelectTwoPoints(uint32_t text, const cVariant& variant, void (*activate)(cShape*)) {
    return SelectConstruction(gCircle2, text, variant, activate,
                              {Circle2PenEvent, RefreshTwoPoints, Circle2DrawFeedback, Circle2Abort, Circle2Apply});
}

cShape* SelectThreePoints(uint32_t text, const cVariant& variant, void (*activate)(cShape*)) {
    return SelectConstruction(gCircle3, text, variant, activate,
                              {Circle3PenEvent, Circle3RefreshArea, Circle3DrawFeedback, Circle3Abort, Circle3Apply});
}

// A two- or three-point circle record back at its start state; `events` are all of its events.
template <typename tCircle> void ResetCircle(tCircle& circle, std::initializer_list<cPenEvent*> events) {
    // Replaces the shared header only; the construction's own fields follow below. An event left
    // out of `events` would keep its old contents.
    static_cast<cShape&>(circle) = cShape{};
    for (cPenEvent* event : events) {
        event->Clear();
    }
    circle.centreX = circle.centreY = circle.radius = 0.0;
    circle.state = circle.notMoved = circle.flags = circle.mode = circle.vectorMode = 0;
}

} // namespace

void ResetEllipseShapes() {
    static_cast<cShape&>(gEllipse) = cShape{};
    ClearEvents(gEllipse);
    gEllipse.state = 0;
    gEllipse.notMoved = 0;
    gEllipse.mode = 0;
    gEllipse.vectorMode = 0;

    ResetCircle(gCircle2, {&gCircle2.currentEvent, &gCircle2.pressEvent, &gCircle2.endEvent, &gCircle2.vectorStart,
                           &gCircle2.vectorEnd});
    ResetCircle(gCircle3, {&gCircle3.currentEvent, &gCircle3.firstPoint, &gCircle3.secondPoint, &gCircle3.thirdPoint,
                           &gCircle3.vectorStart, &gCircle3.vectorEnd});

    // The constraint state is shared with other shapes, so resetting the ellipses also drops an
    // anchor held for them.
    ResetPointerConstraints();
}

cShape* SelectEllipseShape() {
    return SelectCentre(kTextEllipse, kDraw, ActivateVariant<cEllipseShape, kEllipseModeDraw>);
}
cShape* SelectEllipseFillShape() {
    return SelectCentre(kTextEllipseFill, kFill, ActivateVariant<cEllipseShape, kEllipseModeFill>);
}
cShape* SelectEllipseSelectShape() {
    return SelectCentre(kTextSelectEllipse, kSelect, ActivateVariant<cEllipseShape, kEllipseModeSelect>);
}
cShape* SelectCircle2PtsShape() {
    return SelectTwoPoints(kTextCircle2Pts, kDraw, ActivateVariant<cCircle2PtsShape, kEllipseModeDraw>);
}
cShape* SelectCircle2PtsFillShape() {
    return SelectTwoPoints(kTextCircle2PtsFill, kFill, ActivateVariant<cCircle2PtsShape, kEllipseModeFill>);
}
cShape* SelectCircle2PtsSelectShape() {
    return SelectTwoPoints(kTextSelectEllipse, kSelect, ActivateVariant<cCircle2PtsShape, kEllipseModeSelect>);
}
cShape* SelectCircle3PtsShape() {
    return SelectThreePoints(kTextCircle3Pts, kDraw, ActivateVariant<cCircle3PtsShape, kEllipseModeDraw>);
}
cShape* SelectCircle3PtsFillShape() {
    return SelectThreePoints(kTextCircle3PtsFill, kFill, ActivateVariant<cCircle3PtsShape, kEllipseModeFill>);
}
cShape* SelectCircle3PtsSelectShape() {
    return SelectThreePoints(kTextSelectEllipse, kSelect, ActivateVariant<cCircle3PtsShape, kEllipseModeSelect>);
}

// The two points are the ends of a diameter. Distances are measured with y multiplied by the
// aspect, and the centre is scaled back: (0,0) and (6,4) at aspect 2 are 6 and 8 apart, which
// gives radius 5 and centre (3,2). Equal points give radius 0.
int32_t CircleFromTwoPoints(double x1, double y1, double x2, double y2, double aspect, double* centreX, double* centreY,
                            double* radius) {
    aspect = UsableAspect(aspect);
    *centreX = (x1 + x2) / 2.0;
    *centreY = (y1 * aspect + y2 * aspect) / 2.0 / aspect;
    *radius = std::sqrt((y1 * aspect - y2 * aspect) * (y1 * aspect - y2 * aspect) + (x1 - x2) * (x1 - x2)) / 2.0;
    return 1;
}

// Answers 1 with the circle, or 0 for distinct points on one line, when the centre is untouched
// but the radius has already been set to its limit. For (0,0), (2,0) and (0,2) at aspect 1 the
// determinant is 8, the centre (1,1) and the radius about 1.414.
int32_t CircleFromThreePoints(double x1, double y1, double x2, double y2, double x3, double y3, double aspect,
                              double* centreX, double* centreY, double* radius) {
    *radius = kMaxRadius;
    aspect = UsableAspect(aspect);
    // From here on y is in the same unit as x, so the circle can be worked out as a true circle;
    // only the centre is scaled back at the end.
    const double sy1 = y1 * aspect;
    const double sy2 = y2 * aspect;
    const double sy3 = y3 * aspect;
    const bool same12 = x1 == x2 && y1 == y2;
    const bool same23 = x2 == x3 && y2 == y3;
    const bool same13 = x1 == x3 && y1 == y3;
    // Coinciding points leave one chord, which becomes the diameter. This is the normal case while
    // the second point is being placed, not an error; if all three coincide, the radius is 0.
    if (same12 || same23) {
        return CircleFromTwoPoints(x1, y1, x3, y3, aspect, centreX, centreY, radius);
    }
    if (same13) {
        return CircleFromTwoPoints(x1, y1, x2, y2, aspect, centreX, centreY, radius);
    }
    if (sy1 == sy2 && sy2 == sy3) {
        return 0;
    }
    // The centre is where the perpendicular bisectors of the chords 1-2 and 2-3 meet; the determinant is zero when they
    // are parallel (the points on one line).
    const double determinant = 2.0 * (x1 * (sy2 - sy3) + x2 * (sy3 - sy1) + x3 * (sy1 - sy2));
    // Only an exact zero is refused. Points nearly on one line pass with a huge centre, which the
    // clamps below bring into range.
    if (determinant == 0.0) {
        return 0;
    }
    const double q1 = x1 * x1 + sy1 * sy1;
    const double q2 = x2 * x2 + sy2 * sy2;
    const double q3 = x3 * x3 + sy3 * sy3;
    // If a clamp takes effect, the circle no longer passes through all three points; it is kept
    // drawable instead. The limit for y applies before the division by the aspect.
    const double cx =
        std::clamp((q1 * (sy2 - sy3) + q2 * (sy3 - sy1) + q3 * (sy1 - sy2)) / determinant, -kMaxCentre, kMaxCentre);
    const double cy =
        std::clamp((q1 * (x3 - x2) + q2 * (x1 - x3) + q3 * (x2 - x1)) / determinant, -kMaxCentre, kMaxCentre);
    *centreX = cx;
    *centreY = cy / aspect;
    *radius = std::min(std::hypot(x1 - cx, sy1 - cy), kMaxRadius);
    return 1;
}
