#include "tools/shapes/three_point_spline.h"

#include <cmath>

#include "config/localisation.h"
#include "document/neighbours.h"
#include "foundation/geometry.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool.h"
#include "tools/shapes/internal/shape_parts.h"
#include "tools/shapes/pointer_constraints.h"
#include "tools/shapes/shape_neighbours.h"

namespace {

using nShapeParts::IsButtonHeld;
using nShapeParts::kCtrl;
using nShapeParts::kFirstButton;
using nShapeParts::kOutlineColour;
using nShapeParts::kTextApplyProgress;
using nShapeParts::PointOf;
using nShapeParts::SetChannel;
using nShapeParts::ShapeContext;

constexpr uint32_t kTextSpline3Pts = 9581114;

// Both preview flags: the preview starts and ends with this call.
constexpr int32_t kPreviewWhole = 3;

cThreePointSplineShape gThreePoint;
bool gStarted = false;

cThreePointSplineShape* ThreePoint(cShape* shape) {
    return static_cast<cThreePointSplineShape*>(shape);
}

bool IsPrimaryDown(const cPenEvent& event) {
    return (event.buttons & kFirstButton) != 0;
}

// The constraint of the end and the middle point: with Shift alone they keep to the horizontal, vertical or diagonal
// through the start.
void ConstrainPointerToAnchor(const cPenEvent& anchor, cPenEvent& event) {
    ConstrainLineFromAnchor(anchor, event);
}

// The curve handed to the tool's curve walk, or to its preview walk with the preview flags. When the start and the
// end coincide the curve has no chord to measure its bend against and a walk would take it for flat: it goes out to
// the middle point and back, so it is handed over as its two halves, split at the middle point.
template <typename tWalk>
void WalkCurve(const cPenEvent& start, const cPenEvent& control, const cPenEvent& end, int32_t flags, tWalk walk) {
    const bool closed = start.x == end.x && start.y == end.y;
    if (!closed || (control.x == start.x && control.y == start.y)) {
        walk(start, control, end, flags);
        return;
    }
    cPenEvent towardsControl;
    cPenEvent fromControl;
    cPenEvent middle;
    cPenEvent::Interpolate(towardsControl, start, control, 0.5);
    cPenEvent::Interpolate(fromControl, control, end, 0.5);
    cPenEvent::Interpolate(middle, towardsControl, fromControl, 0.5);
    walk(start, towardsControl, middle, flags & 1);
    walk(middle, fromControl, end, flags & 2);
}

// Paints the curve as one stroke of the current tool: positions, buttons and a fade from 1 at the start to 0 at the
// end; every other channel of the two ends is dropped.
void PaintThreePointCurve(cThreePointSplineShape* spline) {
    cPaintContext* context = ShapeContext(spline);
    cTool* tool = context->tool;
    if (tool == nullptr) {
        return;
    }
    cPenEvent& start = spline->startEvent;
    cPenEvent& end = spline->endEvent;
    start.ClearChannels();
    end.ClearChannels();
    SetChannel(start.fade, 1.0);
    SetChannel(end.fade, 0.0);
    tool->BeginStroke(context, start, 0);
    const cPenEvent control = ThreePointSplineControl(start, end, spline->middleEvent);
    WalkCurve(start, control, end, 1,
              [context, tool](const cPenEvent& a, const cPenEvent& c, const cPenEvent& b, int32_t first) {
                  tool->Curve(context, a, c, b, first);
              });
    context->FlushDirtyRect();
    tool->EndStroke(context, end, 0);
    context->FlushDirtyRect();
}

// The live preview: while dragging the straight segment, while bending the curve, both only for a tool with a live
// preview and with the brush shape display off; otherwise the tool's hover at the pointer.
void DrawThreePointPreview(cThreePointSplineShape* spline) {
    cPaintContext* context = ShapeContext(spline);
    cTool* tool = context->tool;
    if (tool == nullptr) {
        return;
    }
    const bool live = !IsBrushShapeDisplayed() && tool->hasLivePreview != 0;
    if (live && spline->state == 1) {
        tool->PreviewSegment(context, spline->startEvent, spline->endEvent, kPreviewWhole);
    } else if (live && spline->state == 2 && tool->PreviewCurve != nullptr) {
        const cPenEvent control = ThreePointSplineControl(spline->startEvent, spline->endEvent, spline->middleEvent);
        WalkCurve(spline->startEvent, control, spline->endEvent, kPreviewWhole,
                  [context, tool](const cPenEvent& a, const cPenEvent& c, const cPenEvent& b, int32_t flags) {
                      tool->PreviewCurve(context, a, c, b, flags);
                  });
    } else {
        tool->Hover(context, spline->currentEvent, 0);
    }
}

void ThreePointPenEvent(cShape* shape, cPenEvent& event) {
    cThreePointSplineShape* spline = ThreePoint(shape);
    bool redraw = true;
    switch (spline->state) {
    case -1:
        if (!IsPrimaryDown(event)) {
            spline->state = 0;
        }
        redraw = false;
        break;
    case 0:
        ApplyPointerConstraint(event);
        spline->currentEvent = event;
        if (IsPrimaryDown(event)) {
            spline->startEvent = event;
            spline->endEvent = event;
            spline->state = 1;
        }
        break;
    case 1:
        ConstrainPointerToAnchor(spline->startEvent, event);
        spline->currentEvent = event;
        spline->endEvent = event;
        if (!IsButtonHeld(event)) {
            spline->middleEvent = event;
            spline->state = 2;
        }
        break;
    case 2:
        ConstrainPointerToAnchor(spline->startEvent, event);
        spline->currentEvent = event;
        spline->middleEvent = event;
        if (IsPrimaryDown(event)) {
            PaintThreePointCurve(spline);
            spline->state = (event.modifiers & kCtrl) != 0 ? 3 : -1;
        }
        break;
    default:
        if (!IsPrimaryDown(event)) {
            spline->state = 2;
        }
        redraw = false;
        break;
    }
    if (redraw) {
        nShapeNeighbours::Hooks().RequestClipRedraw();
    }
    DrawThreePointPreview(spline);
}

void ThreePointRefreshArea(cShape* shape, int32_t x, int32_t y, int32_t width, int32_t height) {
    (void)x;
    (void)y;
    (void)width;
    (void)height;
    DrawThreePointPreview(ThreePoint(shape));
}

void SplineDrawFeedback(cShape* shape) {
    cThreePointSplineShape* spline = ThreePoint(shape);
    cHudContext* overlay = ShapeContext(shape)->clipAlias;
    if (overlay == nullptr) {
        return;
    }
    if (spline->state == 1) {
        overlay->DrawLine(PointOf(spline->startEvent), PointOf(spline->endEvent), cHudStyle(kOutlineColour));
    } else if (spline->state == 2) {
        const cPenEvent control = ThreePointSplineControl(spline->startEvent, spline->endEvent, spline->middleEvent);
        overlay->DrawQuadraticCurve(PointOf(spline->startEvent), PointOf(control), PointOf(spline->endEvent),
                                    cHudStyle(kOutlineColour));
    }
}

void SplineActivate(cShape* shape) {
    ThreePoint(shape)->state = 0;
}

void ThreePointAbort(cShape* shape, const cWString* arguments) {
    (void)arguments;
    ThreePoint(shape)->state = 0;
    nShapeNeighbours::Hooks().RequestClipRedraw();
}

// Idle: the last curve comes back for bending and nothing is painted. Otherwise the curve is painted on every image
// of the layer paint operation.
uint8_t ThreePointApply(cShape* shape) {
    cThreePointSplineShape* spline = ThreePoint(shape);
    if (spline->state == 0) {
        spline->state = 2;
        return 0;
    }
    const cWString& name = GetShapeDisplayName(shape);
    cWString title = name;
    title += u" ";
    title += GetLocalizedText(kTextApplyProgress);
    nShapeNeighbours::Hooks().RunLayerPaintOperation(name, title, [spline]() { PaintThreePointCurve(spline); });
    spline->state = 0;
    return 1;
}

void DoNothing(cShape* shape) {
    (void)shape;
}

} // namespace

cPenEvent ThreePointSplineControl(const cPenEvent& start, const cPenEvent& end, const cPenEvent& middle) {
    cPenEvent control;
    cPenEvent::Interpolate(control, start, end, 0.5);
    control.x = 2.0 * middle.x - (start.x + end.x) / 2.0;
    control.y = 2.0 * middle.y - (start.y + end.y) / 2.0;
    return control;
}

void ResetThreePointSplineShape() {
    cThreePointSplineShape& spline = gThreePoint;
    static_cast<cShape&>(spline) = cShape{};
    spline.currentEvent.Clear();
    spline.startEvent.Clear();
    spline.endEvent.Clear();
    spline.middleEvent.Clear();
    spline.state = 0;
    ResetPointerConstraints();
    gStarted = true;
}

cShape* SelectThreePointSplineShape() {
    if (!gStarted) {
        ResetThreePointSplineShape();
    }
    cShape& shape = gThreePoint;
    shape.displayName = &GetLocalizedText(kTextSpline3Pts);
    shape.key = "Spline 3 Pts";
    shape.cursor = 0;
    shape.deferredEvents = 0;
    shape.paints = 1;
    shape.PenEvent = ThreePointPenEvent;
    shape.Idle = DoNothing;
    shape.HideFeedback = ShapeNoOp;
    shape.RefreshArea = ThreePointRefreshArea;
    shape.DrawFeedback = SplineDrawFeedback;
    shape.Deactivate = ShapeNoOp;
    shape.Activate = SplineActivate;
    shape.Suspend = DoNothing;
    shape.EraseLast = nullptr;
    shape.Abort = ThreePointAbort;
    shape.Apply = ThreePointApply;
    shape.Undo = nullptr;
    shape.Redo = nullptr;
    return &shape;
}
