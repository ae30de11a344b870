/*
 * Turns clicks into flood fills through a small state machine kept in one static record. The pen
 * handler takes the record from idle to held, then either fills at once or, when the fill at that
 * point needs a vector, waits for a second drag to supply it. Both routes, and Apply, end in the
 * same fill step, which reads the fill point and the vector from the record. The feedback bits
 * remember which overlay is showing, so that it can be refreshed or removed later.
 * SelectFloodShape must fill in the descriptor before the handlers can be reached through the
 * record.
 */
#include "tools/shapes/flood_shape.h"

#include "config/localisation.h"
#include "document/neighbours.h"
#include "shell/desktop_services.h"
#include "tools/fill/fill_compositing.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_switching.h"
#include "tools/shapes/internal/shape_parts.h"
#include "tools/shapes/pointer_constraints.h"
#include "tools/shapes/shape_neighbours.h"
#include "tools/shapes/shape_seams.h"

namespace {

using nShapeParts::IsButtonHeld;
using nShapeParts::kTextApplyProgress;
using nShapeParts::kVectorColour;
using nShapeParts::kVectorCursor;
using nShapeParts::SetShapeCursor;
using nShapeParts::ShapeContext;

constexpr uint32_t kTextFlood = 23392;
constexpr uint32_t kFlagDab = 2;
constexpr uint32_t kFeedbackPreview = 1;
constexpr uint32_t kFeedbackVector = 2;

cFloodShape gFlood;
void (*gPickColor)(double x, double y) = nullptr;

cFloodShape* Flood(cShape* shape) {
    return static_cast<cFloodShape*>(shape);
}

// The preview bit is set only when a tool was there to draw, so ClearFeedback touches the canvas
// only after a preview was really requested.
void HoverFlood(cFloodShape* flood, const cPenEvent& event) {
    cPaintContext* context = ShapeContext(flood);
    if (context != nullptr && context->tool != nullptr) {
        context->tool->Hover(context, event, 1);
        flood->feedback |= kFeedbackPreview;
    }
}

// The bits combine: a value of 3 clears the preview and also asks for a redraw to remove the
// vector line. Setting the field to 0 makes a second call do nothing.
void ClearFeedback(cFloodShape* flood) {
    if ((flood->feedback & kFeedbackPreview) != 0) {
        ShapeContext(flood)->ClearFeedbackRect();
    }
    if ((flood->feedback & kFeedbackVector) != 0) {
        nShapeNeighbours::Hooks().RequestClipRedraw();
    }
    flood->feedback = 0;
}

void LoadVector(cFloodShape* flood) {
    LoadShapeFillVector(flood->vectorStart, flood->vectorEnd);
}

// The fill itself, as one stroke: the vector handed to the tool, the press, the dab that floods and the release.
void DoFill(cFloodShape* flood) {
    // When Apply runs this for several images, the first run removes the feedback and the later
    // ones find no bits set.
    ClearFeedback(flood);
    // Stored before BeginStroke, so that the vector is in place when the tool starts. It is stored
    // even if there turns out to be no tool.
    StoreShapeFillVector(flood->vectorStart, flood->vectorEnd);
    cPaintContext* context = ShapeContext(flood);
    cTool* tool = context->tool;
    if (tool == nullptr) {
        return;
    }
    tool->BeginStroke(context, flood->fillPoint, 0);
    tool->Dab(context, flood->fillPoint, kFlagDab);
    context->FlushDirtyRect();
    tool->EndStroke(context, flood->fillPoint, 0);
}

// Over the selected images: the same point filled in each, as one undo step.
void ApplyFill(cFloodShape* flood) {
    const cWString& name = GetShapeDisplayName(flood);
    const cWString title = name + cWString(u" ") + GetLocalizedText(kTextApplyProgress);
    nShapeNeighbours::Hooks().RunLayerPaintOperation(name, title, [flood]() { DoFill(flood); });
}

int32_t VectorModeAt(cFloodShape* flood) {
    return GetShapeFillVectorMode(ShapeContext(flood), flood->fillPoint);
}

// The constraint changes the event before the state is looked at, so the points stored below are
// the constrained ones. No constraint applies while a vector is awaited: its start is exactly
// where the pen goes down.
void FloodPenEvent(cShape* shape, cPenEvent& event) {
    cFloodShape* flood = Flood(shape);
    if (flood->state == kFloodIdle) {
        ApplyPointerConstraint(event);
    } else if (flood->state == kFloodHeld) {
        // The drag after the press measures a line from the fill point.
        ConstrainLineFromAnchor(flood->fillPoint, event);
    } else if (flood->state == kFloodDraggingVector) {
        ConstrainLineFromAnchor(flood->vectorStart, event);
    }
    const bool held = IsButtonHeld(event);
    switch (flood->state) {
    case kFloodIdle:
        if (!held) {
            ClearFeedback(flood);
            return;
        }
        flood->state = kFloodHeld;
        flood->fillPoint = event;
        flood->pressSeen = 1;
        HoverFlood(flood, event);
        LoadVector(flood);
        if (gPickColor != nullptr && GetFillAutoPickColor(ShapeContext(flood)) != 0) {
            const cPaintContext* context = ShapeContext(flood);
            const int32_t x = int32_t(event.x);
            const int32_t y = int32_t(event.y);
            // The lower bounds are tested on the doubles because the casts truncate toward zero: x
            // = -0.4 would become 0 and count as inside. At a width of 320, x = 319.9 becomes 319
            // and passes, while 320.0 does not.
            if (event.x >= 0.0 && event.y >= 0.0 && x < context->width && y < context->height) {
                gPickColor(event.x, event.y);
            }
        }
        return;
    case kFloodHeld:
        if (held) {
            flood->fillPoint = event;
            HoverFlood(flood, event);
            return;
        }
        // The release leaves fillPoint alone, so this question and the fill both use the last
        // position seen with the button held.
        flood->vectorMode = VectorModeAt(flood);
        if (flood->vectorMode != 0) {
            flood->state = kFloodAwaitingVector;
            SetShapeCursor(flood, kVectorCursor);
            return;
        }
        // No drag supplies a vector on this route, so the stored one is loaded for DoFill, which
        // stores it again.
        LoadVector(flood);
        DoFill(flood);
        flood->state = kFloodIdle;
        return;
    case kFloodAwaitingVector:
        if (held) {
            // Both ends begin at the press, so a click without a drag gives a vector of zero
            // length.
            flood->vectorStart = event;
            flood->vectorEnd = event;
            flood->state = kFloodDraggingVector;
        }
        return;
    case kFloodDraggingVector:
        if (held) {
            flood->vectorEnd = event;
            flood->feedback |= kFeedbackVector;
            nShapeNeighbours::Hooks().RequestClipRedraw();
            return;
        }
        SetShapeCursor(flood, 0);
        DoFill(flood);
        flood->state = kFloodIdle;
        return;
    default:
        flood->state = kFloodIdle;
        return;
    }
}

void FloodHideFeedback(cShape* shape, const cWString* arguments) {
    (void)arguments;
    ClearFeedback(Flood(shape));
}

void FloodRefreshArea(cShape* shape, int32_t x, int32_t y, int32_t width, int32_t height) {
    (void)x;
    (void)y;
    (void)width;
    (void)height;
    cFloodShape* flood = Flood(shape);
    // A refresh brings no pen event, so the preview is repeated at the stored fill point.
    if ((flood->feedback & kFeedbackPreview) != 0) {
        HoverFlood(flood, flood->fillPoint);
    }
}

void FloodDrawFeedback(cShape* shape) {
    cFloodShape* flood = Flood(shape);
    cHudContext* overlay = ShapeContext(shape)->clipAlias;
    // The vector bit is first set by a move after the press, so nothing is drawn while both ends
    // still coincide.
    if (overlay == nullptr || (flood->feedback & kFeedbackVector) == 0 || flood->state != kFloodDraggingVector) {
        return;
    }
    overlay->DrawLine(cPoint2D(flood->vectorStart.x, flood->vectorStart.y),
                      cPoint2D(flood->vectorEnd.x, flood->vectorEnd.y), cHudStyle(kVectorColour));
}

void FloodActivate(cShape* shape) {
    (void)shape;
    ActivateFloodFillToolAlt();
}

void FloodAbort(cShape* shape, const cWString* arguments) {
    (void)arguments;
    cFloodShape* flood = Flood(shape);
    SetShapeCursor(flood, 0);
    // Only the gesture is dropped: pressSeen and fillPoint stay, so Apply can still repeat the
    // fill after an abort.
    if (flood->state != kFloodIdle) {
        ClearFeedback(flood);
        flood->state = kFloodIdle;
    }
}

// May take two calls. If the fill needs a vector, the first call only starts the wait and returns
// 0; the user can then drag one, or a second call fills with the stored vector and returns 1.
// During the vector drag itself it does nothing.
uint8_t FloodApply(cShape* shape) {
    cFloodShape* flood = Flood(shape);
    if (flood->state == kFloodHeld || (flood->state == kFloodIdle && flood->pressSeen != 0)) {
        flood->vectorMode = VectorModeAt(flood);
        if (flood->vectorMode != 0) {
            HoverFlood(flood, flood->fillPoint);
            flood->state = kFloodAwaitingVector;
            SetShapeCursor(flood, kVectorCursor);
            return 0;
        }
        LoadVector(flood);
        ApplyFill(flood);
        flood->state = kFloodIdle;
        return 1;
    }
    if (flood->state == kFloodAwaitingVector) {
        LoadVector(flood);
        ApplyFill(flood);
        flood->state = kFloodIdle;
        SetShapeCursor(flood, 0);
        return 1;
    }
    return 0;
}

} // namespace

// Sets the descriptor and the state but leaves the fill point, pressSeen and vectors as they were,
// so Apply can repeat an earlier fill after the shape is chosen again.
cShape* SelectFloodShape() {
    cFloodShape& flood = gFlood;
    flood.displayName = &GetLocalizedText(kTextFlood);
    flood.key = "flood";
    flood.cursor = 0;
    flood.deferredEvents = 0;
    flood.paints = 1;
    flood.state = kFloodIdle;
    flood.PenEvent = FloodPenEvent;
    flood.Idle = nullptr;
    flood.HideFeedback = FloodHideFeedback;
    flood.RefreshArea = FloodRefreshArea;
    flood.DrawFeedback = FloodDrawFeedback;
    flood.Deactivate = ShapeNoOp;
    flood.Activate = FloodActivate;
    flood.Suspend = nullptr;
    flood.EraseLast = nullptr;
    flood.Abort = FloodAbort;
    flood.Apply = FloodApply;
    flood.Undo = nullptr;
    flood.Redo = nullptr;
    return &flood;
}

void ResetFloodShape() {
    gFlood.fillPoint = cPenEvent();
    gFlood.vectorStart = cPenEvent();
    gFlood.vectorEnd = cPenEvent();
    gFlood.state = kFloodIdle;
    gFlood.pressSeen = 0;
    gFlood.feedback = 0;
    gFlood.vectorMode = 0;
}

// Passing null turns the picking off, as the press handler tests the pointer first.
void SetFloodPickColorHook(void (*pick)(double x, double y)) {
    gPickColor = pick;
}
