/*
 * Turns a press, drag and release into a rectangle that the paint context's current tool draws as
 * an outline, fills, or uses for a selection. One static shape serves all three variants;
 * selecting a variant sets its mode and callbacks. RectanglePenEvent moves the state on and
 * records the corners, and in fill mode sometimes a vector dragged afterwards. Paint does the
 * work, on a release or from RectangleApply, which can repeat the stored corners. Each pen event
 * ends with a redraw request and, for the outline, a preview.
 */
#include "tools/shapes/rectangle_shape.h"

#include <cmath>

#include "config/localisation.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "foundation/geometry.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/selection_mask.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_switching.h"
#include "tools/shapes/callback_tool.h"
#include "tools/shapes/internal/shape_parts.h"
#include "tools/shapes/pointer_constraints.h"
#include "tools/shapes/shape_neighbours.h"
#include "tools/shapes/shape_point_list.h"
#include "tools/shapes/shape_seams.h"

namespace {

using nShapeParts::CurrentPixelAspect;
using nShapeParts::FillVectorMode;
using nShapeParts::IsButtonHeld;
using nShapeParts::kAlt;
using nShapeParts::kCtrl;
using nShapeParts::kShift;
using nShapeParts::kTextApplyProgress;
using nShapeParts::kVectorCursor;
using nShapeParts::ShapeContext;

// Text ids for GetLocalizedText; the result becomes the display name of the selected variant.
constexpr uint32_t kTextRectangle = 9581106;
constexpr uint32_t kTextRectangleFill = 9581107;
constexpr uint32_t kTextSelectionRectangle = 24582;

// The cursor while the fill waits for its vector.
// The filled cells end just inside the last pixel the rectangle touches.
constexpr double kInside = 1e-5;

constexpr uint32_t kFeedbackRed = 0xFFFF0000;
constexpr uint32_t kFeedbackYellow = 0xFFFFFF00;

// Shared by the three variants, so the pointer from an earlier selection also shows the mode of
// the latest one.
cRectangleShape gRectangle;
// False until ResetRectangleShape has run once; the first selection of a variant runs it if
// nothing else has.
bool gRectangleStarted = false;

// The cast is unchecked: the shape passed in must really be a cRectangleShape, which holds for
// gRectangle, where these callbacks are installed.
cRectangleShape* Rectangle(cShape* shape) {
    return static_cast<cRectangleShape*>(shape);
}

// The pixel cells the rectangle between the corners touches: from the floor of the smaller coordinate to just short
// of the ceiling of the larger, on each axis.
void FilledCells(const cRectangleShape* shape, double& x0, double& y0, double& x1, double& y1) {
    // Corners (7.2, 5) and (2.3, 9), in either order, give x from 2 to 7.99999 and y from 5 to
    // 8.99999. A larger coordinate that is already whole does not take in the cell that starts
    // there.
    x0 = std::floor(std::fmin(shape->cornerA.x, shape->cornerB.x));
    y0 = std::floor(std::fmin(shape->cornerA.y, shape->cornerB.y));
    x1 = std::ceil(std::fmax(shape->cornerA.x, shape->cornerB.x)) - kInside;
    y1 = std::ceil(std::fmax(shape->cornerA.y, shape->cornerB.y)) - kInside;
}

// Hands the filled cells to the current tool's polygon fill, with the vector, as one stroke.
void FillCells(cRectangleShape* shape, cPaintContext* context) {
    cTool* tool = context->tool;
    double x0 = 0.0;
    double y0 = 0.0;
    double x1 = 0.0;
    double y1 = 0.0;
    FilledCells(shape, x0, y0, x1, y1);
    // The list belongs to this function, which deletes it after the stroke has ended.
    cShapePointList* list = CreatePointList(GetShapeDisplayName(shape));
    AddPlainPoint(list, x0, y0);
    AddPlainPoint(list, x1, y0);
    AddPlainPoint(list, x1, y1);
    AddPlainPoint(list, x0, y1);
    // The stroke is opened and closed even without a list, so BeginStroke and EndStroke stay
    // paired.
    tool->BeginStroke(context, shape->cornerA, 0);
    if (list != nullptr) {
        tool->FillPolygon(context, list, shape->vectorStart.x, shape->vectorStart.y, shape->vectorEnd.x,
                          shape->vectorEnd.y, 0);
    }
    // Flushed while the stroke is still open, in the same order as the outline in Paint.
    context->FlushDirtyRect();
    tool->EndStroke(context, shape->cornerA, 0);
    DeletePointList(list);
}

// Only the outline uses the final event, to end its stroke; the fill and the selection work from
// the stored corners. Without a tool nothing is painted, yet the callers still return the shape to
// idle.
void Paint(cRectangleShape* shape, const cPenEvent& final) {
    cPaintContext* context = ShapeContext(shape);
    cTool* tool = context->tool;
    if (tool == nullptr) {
        return;
    }
    switch (shape->mode) {
    case kRectangleOutline:
        tool->BeginStroke(context, shape->cornerA, 0);
        // This clears the stored corners themselves, after BeginStroke has received the first one
        // with its channels; a later Apply therefore starts from cleared corners.
        shape->cornerA.ClearChannels();
        shape->cornerB.ClearChannels();
        tool->RectangleOutline(context, shape->cornerA, shape->cornerB);
        context->FlushDirtyRect();
        tool->EndStroke(context, final, 0);
        break;
    case kRectangleFill:
        FillCells(shape, context);
        // Kept for RectangleApply, which loads it when Apply is called again while a vector is
        // still awaited.
        StoreShapeFillVector(shape->vectorStart, shape->vectorEnd);
        break;
    default:
        if (shape->still != 0) {
            // A click without a drag: nothing is selected any more.
            if (cSelectionMask* selection = GetSelectionMask(); selection != nullptr) {
                selection->Fill(0);
            }
            break;
        }
        FillCells(shape, context);
        break;
    }
}

// The outline variant only: the rubber band while it is dragged, for tools that preview; otherwise the tool's hover.
// The fill and select variants show nothing of their tool: the fill tool's hover would put its clean copy, which
// does not hold the fill just made until the stroke ends, back over the work image and take the fill away again.
void DrawLivePreview(cRectangleShape* shape) {
    cPaintContext* context = ShapeContext(shape);
    cTool* tool = context->tool;
    if (tool == nullptr || shape->mode != kRectangleOutline) {
        return;
    }
    if (shape->state == kRectangleDragging && tool->hasLivePreview != 0 && !IsBrushShapeDisplayed()) {
        // Copies, because the stored corners must keep their channels until Paint begins the
        // stroke.
        cPenEvent a = shape->cornerA;
        cPenEvent b = shape->cornerB;
        a.ClearChannels();
        b.ClearChannels();
        const auto at = [](double x, double y, double fade) {
            cPenEvent corner(x, y);
            corner.fade.valid = 1;
            corner.fade.value = fade;
            return corner;
        };
        // The fade drops by a quarter at each corner, whatever the length of the sides. The first
        // and last points share a position but need different fades, 1 and 0, so the start corner
        // is built twice.
        const cPenEvent c1 = at(a.x, a.y, 1.0);
        const cPenEvent c2 = at(b.x, a.y, 0.75);
        const cPenEvent c3 = at(b.x, b.y, 0.5);
        const cPenEvent c4 = at(a.x, b.y, 0.25);
        const cPenEvent c5 = at(a.x, a.y, 0.0);
        // The four segments form one run: only the first carries the first flag and only the last
        // carries the last flag.
        tool->PreviewSegment(context, c1, c2, kToolDabFirst);
        tool->PreviewSegment(context, c2, c3, 0);
        tool->PreviewSegment(context, c3, c4, 0);
        tool->PreviewSegment(context, c4, c5, kToolPreviewLast);
        return;
    }
    // Also reached during a drag when the tool has no live preview or the brush shape is
    // displayed.
    if (shape->state < kRectangleWaitVector) {
        tool->Hover(context, shape->currentEvent, 0);
    }
}

void RefreshAfterEvent(cRectangleShape* shape) {
    nShapeNeighbours::Hooks().RequestClipRedraw();
    DrawLivePreview(shape);
}

void RectangleIdle(cShape* shape) {
    (void)shape;
}

// The area is ignored: the whole clip is asked to redraw and the preview is drawn again.
void RectangleRefreshArea(cShape* shape, int32_t x, int32_t y, int32_t width, int32_t height) {
    (void)x;
    (void)y;
    (void)width;
    (void)height;
    RefreshAfterEvent(Rectangle(shape));
}

void RectangleDrawFeedback(cShape* shape) {
    cRectangleShape* rectangle = Rectangle(shape);
    cHudContext* overlay = ShapeContext(shape)->clipAlias;
    if (overlay == nullptr) {
        return;
    }
    // With the first corner at x 2.3 and the pointer dragged right to 7.2, the cross stands at
    // 7.99999; dragged left to 1.6, it stands at 1.
    double x = rectangle->currentEvent.x;
    double y = rectangle->currentEvent.y;
    if (rectangle->mode != kRectangleOutline && rectangle->state > kRectangleIdle) {
        // The cross sits on the cell corner the fill reaches on the pointer's side.
        x = rectangle->cornerB.x > rectangle->cornerA.x ? std::ceil(x) - kInside : std::floor(x);
        y = rectangle->cornerB.y > rectangle->cornerA.y ? std::ceil(y) - kInside : std::floor(y);
    }
    DrawShapeReticule(overlay, cPoint2D(x, y), true);
    // Relies on the order of the state values: states below kRectangleDragging show the cross
    // alone.
    if (rectangle->state < kRectangleDragging) {
        return;
    }
    double x0 = rectangle->cornerA.x;
    double y0 = rectangle->cornerA.y;
    double x1 = rectangle->cornerB.x;
    double y1 = rectangle->cornerB.y;
    if (rectangle->mode != kRectangleOutline) {
        // The outline of the cells the fill covers.
        FilledCells(rectangle, x0, y0, x1, y1);
        // FilledCells has already pulled in the right and bottom edges; the left and top move in
        // by the same amount, so all four lines lie inside the covered pixels.
        x0 += kInside;
        y0 += kInside;
    }
    const cHudStyle red(kFeedbackRed);
    overlay->DrawLine(cPoint2D(x0, y0), cPoint2D(x1, y0), red);
    overlay->DrawLine(cPoint2D(x1, y0), cPoint2D(x1, y1), red);
    overlay->DrawLine(cPoint2D(x1, y1), cPoint2D(x0, y1), red);
    overlay->DrawLine(cPoint2D(x0, y1), cPoint2D(x0, y0), red);
    if (rectangle->state == kRectangleDraggingVector) {
        overlay->DrawLine(cPoint2D(rectangle->vectorStart.x, rectangle->vectorStart.y),
                          cPoint2D(rectangle->vectorEnd.x, rectangle->vectorEnd.y), cHudStyle(kFeedbackYellow));
    }
}

// Paints nothing. The aborted state lasts until an event arrives without a button, so the rest of
// an interrupted drag cannot start a new rectangle.
void RectangleAbort(cShape* shape, const cWString* arguments) {
    shape->cursor = 0;
    shape->HideFeedback(shape, arguments);
    Rectangle(shape)->state = kRectangleAborted;
}

// Returns 1 once the rectangle is painted and 0 when a fill must first wait for its vector. A
// second Apply during that wait takes the last stored vector and paints at once.
uint8_t RectangleApply(cShape* shape) {
    cRectangleShape* rectangle = Rectangle(shape);
    if (rectangle->mode == kRectangleFill) {
        if (rectangle->state >= kRectangleWaitRelease) {
            LoadShapeFillVector(rectangle->vectorStart, rectangle->vectorEnd);
        } else {
            rectangle->vectorMode = FillVectorMode(rectangle, rectangle->cornerA);
            if (rectangle->vectorMode != 0) {
                shape->cursor = kVectorCursor;
                // The button may still be down when Apply is called, so a release has to be seen
                // before a press can start the vector.
                rectangle->state = kRectangleWaitRelease;
                return 0;
            }
        }
    }
    shape->cursor = 0;
    // The selection is painted directly; the outline and the fill run inside a layer paint
    // operation with a progress title.
    if (rectangle->mode == kRectangleSelect) {
        Paint(rectangle, rectangle->cornerB);
    } else {
        const cWString& name = GetShapeDisplayName(shape);
        cWString title = name;
        title += u" ";
        title += GetLocalizedText(kTextApplyProgress);
        nShapeNeighbours::Hooks().RunLayerPaintOperation(name, title,
                                                         [rectangle]() { Paint(rectangle, rectangle->cornerB); });
    }
    rectangle->state = kRectangleIdle;
    return 1;
}

cShape* SelectRectangleVariant(uint32_t text, const char* key, int32_t mode) {
    // Must come before the fields below are set, because the reset replaces the whole base part,
    // name and callbacks included. The state and corners are not touched by a selection, so they
    // carry over between variants.
    if (!gRectangleStarted) {
        ResetRectangleShape();
    }
    cRectangleShape& shape = gRectangle;
    // Only the address is kept, so the localized text has to outlive the selection.
    shape.displayName = &GetLocalizedText(text);
    shape.key = key;
    shape.cursor = 0;
    shape.deferredEvents = 0;
    shape.paints = mode == kRectangleSelect ? 0 : 1;
    shape.mode = mode;
    shape.PenEvent = RectanglePenEvent;
    shape.Idle = RectangleIdle;
    shape.HideFeedback = ShapeNoOp;
    shape.RefreshArea = RectangleRefreshArea;
    shape.DrawFeedback = RectangleDrawFeedback;
    shape.Deactivate = ShapeNoOp;
    shape.Activate = nullptr;
    shape.Suspend = nullptr;
    shape.EraseLast = nullptr;
    shape.Abort = RectangleAbort;
    shape.Apply = RectangleApply;
    shape.Undo = nullptr;
    shape.Redo = nullptr;
    return &shape;
}

} // namespace

cShape* SelectRectangleShape() {
    return SelectRectangleVariant(kTextRectangle, "rect", kRectangleOutline);
}

cShape* SelectRectangleFillShape() {
    // The tool is switched first; FillCells later paints with whichever tool the context holds.
    ActivateFloodFillTool();
    return SelectRectangleVariant(kTextRectangleFill, "rectfill", kRectangleFill);
}

cShape* SelectSelectionRectangleShape() {
    ActivateSelectionTool();
    return SelectRectangleVariant(kTextSelectionRectangle, "selectrect", kRectangleSelect);
}

void ResetRectangleShape() {
    cRectangleShape& shape = gRectangle;
    // Assigning through the base clears the name, callbacks and paint context, so a variant must
    // be selected again before use. The rectangle's own fields are outside that assignment and are
    // reset one by one.
    static_cast<cShape&>(shape) = cShape{};
    shape.currentEvent.Clear();
    shape.cornerA.Clear();
    shape.cornerB.Clear();
    shape.vectorStart.Clear();
    shape.vectorEnd.Clear();
    shape.state = kRectangleIdle;
    shape.still = 0;
    shape.mode = kRectangleOutline;
    shape.vectorMode = 0;
    ResetPointerConstraints();
    gRectangleStarted = true;
}

void RectanglePenEvent(cShape* shape, cPenEvent& event) {
    cRectangleShape* rectangle = Rectangle(shape);
    const bool held = IsButtonHeld(event);
    switch (rectangle->state) {
    case kRectangleIdle:
        ApplyPointerConstraint(event);
        rectangle->currentEvent = event;
        if (held) {
            rectangle->state = kRectangleDragging;
            rectangle->cornerA = event;
            rectangle->cornerB = event;
            // Stays 1 until a held event lands away from the first corner; in select mode, a
            // release before that clears the selection.
            rectangle->still = 1;
        }
        break;
    case kRectangleDragging:
        // Adjusts the event in place against the first corner, before it is compared or stored.
        ConstrainBoxFromAnchor(rectangle->cornerA, event);
        if (!held) {
            if (rectangle->mode == kRectangleFill) {
                // A non-zero mode postpones the fill until a vector has been dragged; zero lets it
                // paint on this release.
                rectangle->vectorMode = FillVectorMode(rectangle, rectangle->cornerA);
                if (rectangle->vectorMode != 0) {
                    shape->cursor = kVectorCursor;
                    rectangle->state = kRectangleWaitVector;
                    break;
                }
            }
            // The release position does not become a corner: the second corner remains that of the
            // last held event.
            Paint(rectangle, event);
            rectangle->state = kRectangleIdle;
        } else if (rectangle->still == 0 || event.x != rectangle->cornerA.x || event.y != rectangle->cornerA.y) {
            // Once moved, the drag keeps following the pointer, even back onto the start: press at
            // (10, 10), move to (12, 10), return to (10, 10), and it still counts as a drag.
            rectangle->still = 0;
            rectangle->currentEvent = event;
            rectangle->cornerB = event;
        }
        break;
    // Entered from RectangleApply; a release during a normal drag goes straight to
    // kRectangleWaitVector.
    case kRectangleWaitRelease:
        if (!held) {
            rectangle->state = kRectangleWaitVector;
        }
        break;
    case kRectangleWaitVector:
        ApplyPointerConstraint(event);
        rectangle->currentEvent = event;
        if (held) {
            rectangle->vectorStart = event;
            rectangle->vectorEnd = event;
            rectangle->state = kRectangleDraggingVector;
        }
        break;
    case kRectangleDraggingVector:
        ConstrainBoxFromAnchor(rectangle->vectorStart, event);
        rectangle->currentEvent = event;
        // Stored before the release is tested, so unlike the rectangle's corner, the vector does
        // end at the release position.
        rectangle->vectorEnd = event;
        if (!held) {
            shape->cursor = 0;
            Paint(rectangle, event);
            rectangle->state = kRectangleIdle;
        }
        break;
    // Takes in the aborted state: events are ignored while the button is held, and the first one
    // without it returns to idle.
    default:
        if (!held) {
            rectangle->state = kRectangleIdle;
        }
        break;
    }
    RefreshAfterEvent(rectangle);
}
