/*
 * Turns a drag into a whole-pixel move held by the offset tool, previews it, and applies it on
 * release as one undo step. Pen events add their movement to the tool's move, and the tool's Hover
 * shows the result. ApplyPan then runs the tool's strokes over the images and sets the move back
 * to zero. A single static record carries the drag state, because the area update callback
 * receives no shape.
 */
#include "tools/shapes/panning_shape.h"

#include <cmath>

#include "config/localisation.h"
#include "document/frame_composition.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_neighbours.h"
#include "tools/framework/tool_switching.h"
#include "tools/offset/offset_tool.h"
#include "tools/shapes/internal/shape_parts.h"
#include "tools/shapes/pointer_constraints.h"
#include "tools/shapes/shape_neighbours.h"
#include "tools/shapes/shape_seams.h"

namespace {

using nShapeParts::IsButtonHeld;
using nShapeParts::kTextApplyProgress;
using nShapeParts::ShapeContext;

constexpr uint32_t kTextPanning = 9581134;
constexpr uint32_t kTextPanUndo = 10085057;
// The frames: the canvas in green, the moved canvas in red.
constexpr uint32_t kCanvasFrameColour = 0xFF00FF00;
constexpr uint32_t kMovedFrameColour = 0xFFFF0000;

cPanningShape gPanning;

// Valid because these callbacks are installed only in gPanning, which is a cPanningShape.
cPanningShape* Panning(cShape* shape) {
    return static_cast<cPanningShape*>(shape);
}

void HoverPan(cPanningShape* pan) {
    cPaintContext* ctx = ShapeContext(pan);
    if (ctx != nullptr && ctx->tool != nullptr) {
        ctx->tool->Hover(ctx, pan->current, 0);
    }
}

// Truncates towards zero; NaN and infinity give 0, as converting them to an integer is undefined.
// Positions are truncated before they are subtracted, so rounding does not build up over a drag:
// 10.6, 11.2, 11.9 gives steps of 1 and 0, the same as 11 - 10.
int32_t Whole(double value) {
    return std::isfinite(value) ? int32_t(std::trunc(value)) : 0;
}

// One image of the apply: the move shown, applied and kept.
void PanImage(cPanningShape* pan) {
    cPaintContext* ctx = ShapeContext(pan);
    cTool* tool = ctx->tool;
    if (tool == nullptr) {
        return;
    }
    tool->BeginStroke(ctx, pan->current, kOffsetApplyImage);
    tool->Dab(ctx, pan->current, kOffsetApplyImage);
    ctx->FlushDirtyRect();
    tool->EndStroke(ctx, pan->current, kOffsetApplyImage);
}

void PanningPenEvent(cShape* shape, cPenEvent& event) {
    cPanningShape* pan = Panning(shape);
    cPaintContext* ctx = ShapeContext(pan);
    // Runs before the event is stored, so press and current hold the constrained position.
    ApplyPointerConstraint(event);
    const bool held = IsButtonHeld(event);
    if (pan->state == 0) {
        if (!held) {
            return;
        }
        pan->state = 1;
        pan->current = event;
        pan->press = event;
        // A move still shown is kept, and the new drag adds to it; otherwise the drag starts from
        // (0, 0).
        if (pan->offsetShown == 0) {
            SetOffsetToolMove(ctx, 0, 0);
        }
        pan->offsetShown = 1;
        return;
    }
    ConstrainBoxFromAnchor(pan->press, event);
    int32_t ox = 0;
    int32_t oy = 0;
    GetOffsetToolMove(ctx, ox, oy);
    SetOffsetToolMove(ctx, ox + Whole(event.x) - Whole(pan->current.x), oy + Whole(event.y) - Whole(pan->current.y));
    // These take the move as read before this event's step was added. After a press at x 10 and a
    // held move to 15, the tool has 5 and offsetX 0; the release at 15 reads 5, and 5 is applied.
    pan->offsetX = ox;
    pan->offsetY = oy;
    pan->current = event;
    if (held) {
        nShapeNeighbours::Hooks().RequestClipRedraw();
        HoverPan(pan);
        return;
    }
    pan->state = 0;
    // A click without movement ends here, with no stroke and no undo step.
    if (pan->offsetX != 0 || pan->offsetY != 0) {
        ApplyPan(pan, pan->offsetX, pan->offsetY);
    }
}

void PanningDrawFeedback(cShape* shape) {
    cPanningShape* pan = Panning(shape);
    cPaintContext* ctx = ShapeContext(pan);
    cHudContext* overlay = ctx != nullptr ? ctx->clipAlias : nullptr;
    if (overlay == nullptr || pan->offsetShown == 0) {
        return;
    }
    int32_t ox = 0;
    int32_t oy = 0;
    GetOffsetToolMove(ctx, ox, oy);
    if (ox == 0 && oy == 0) {
        return;
    }
    const double w = ctx->width;
    const double h = ctx->height;
    const cPoint2D corners[4] = {cPoint2D(0, 0), cPoint2D(w, 0), cPoint2D(w, h), cPoint2D(0, h)};
    const cHudStyle canvas(nToolNeighbours::HudColour(kCanvasFrameColour));
    const cHudStyle moved(nToolNeighbours::HudColour(kMovedFrameColour));
    const cPoint2D by(ox, oy);
    // The modulo closes the frame from the last corner to the first. On a 100 by 50 canvas moved
    // by (10, 5), the second loop draws from (10, 5) to (110, 55).
    for (int32_t i = 0; i < 4; ++i) {
        overlay->DrawLine(corners[i], corners[(i + 1) % 4], canvas);
    }
    for (int32_t i = 0; i < 4; ++i) {
        const cPoint2D& a = corners[i];
        const cPoint2D& b = corners[(i + 1) % 4];
        overlay->DrawLine(cPoint2D(a.x + by.x, a.y + by.y), cPoint2D(b.x + by.x, b.y + by.y), moved);
    }
}

// While the shape is current, a whole-clip update lets the pan tool draw its moved image again instead of
// recomposing the clip over it; without a tool the region is updated.
void PanningAreaUpdate(int32_t x, int32_t y, int32_t width, int32_t height) {
    cPaintContext* ctx = ShapeContext(&gPanning);
    if (ctx != nullptr && ctx->tool != nullptr) {
        HoverPan(&gPanning);
        return;
    }
    if (cMultiProject* clip = GetCurrentProject(); clip != nullptr) {
        clip->UpdateRegion(x, y, width, height, 0);
    }
}

void PanningActivate(cShape* shape) {
    cPanningShape* pan = Panning(shape);
    pan->state = 0;
    SetUpdateCallback(PanningAreaUpdate);
    ActivatePanningTool();
    nShapeNeighbours::Hooks().RequestClipRedraw();
    HoverPan(pan);
}

void PanningSuspend(cShape* shape) {
    Panning(shape)->state = 0;
    // Removes the callback only if it is still this one, so one installed by another shape
    // survives.
    if (GetUpdateCallback() == PanningAreaUpdate) {
        SetUpdateCallback(nullptr);
    }
    ActivatePanningTool();
}

void PanningAbort(cShape* shape, const cWString* arguments) {
    (void)arguments;
    // Hides the frames and makes the next press start from (0, 0). The stored offset stays, so
    // Apply can still use it.
    Panning(shape)->offsetShown = 0;
}

// Unlike the release, this runs even for a move of (0, 0).
uint8_t PanningApply(cShape* shape) {
    cPanningShape* pan = Panning(shape);
    ApplyPan(pan, pan->offsetX, pan->offsetY);
    return 1;
}

} // namespace

void ApplyPan(cPanningShape* pan, int32_t x, int32_t y) {
    cPaintContext* ctx = ShapeContext(pan);
    pan->offsetX = x;
    pan->offsetY = y;
    SetOffsetToolMove(ctx, x, y);
    // Non-zero means a group was opened here, and only then is it closed at the end.
    const int32_t grouped = BeginUndoGroup();
    const cWString& name = GetShapeDisplayName(pan);
    const cWString title = name + cWString(u" ") + GetLocalizedText(kTextApplyProgress);
    nShapeNeighbours::Hooks().RunLayerPaintOperation(name, title, [pan]() { PanImage(pan); });
    cTool* tool = ctx->tool;
    // The second pass runs for a camera target, or for a selection target when there is a stencil
    // mask. It needs the move still set, so the reset to (0, 0) comes after it.
    if (tool != nullptr &&
        (GetOffsetToolCameraTarget(ctx) || (GetOffsetToolSelectionTarget(ctx) && ctx->stencilMask != nullptr))) {
        tool->BeginStroke(ctx, pan->current, kOffsetApplySelectionAndCamera);
        tool->Dab(ctx, pan->current, kOffsetApplySelectionAndCamera);
        tool->EndStroke(ctx, pan->current, kOffsetApplySelectionAndCamera);
    }
    SetOffsetToolMove(ctx, 0, 0);
    nShapeNeighbours::Hooks().RequestClipRedraw();
    HoverPan(pan);
    // Only the display flag is cleared; offsetX and offsetY stay for a later Apply.
    pan->offsetShown = 0;
    if (grouped != 0) {
        EndUndoGroup(GetLocalizedText(kTextPanUndo));
    }
}

void RefreshPanningShape(bool preview) {
    nShapeNeighbours::Hooks().RequestClipRedraw();
    if (preview) {
        HoverPan(&gPanning);
    }
}

// Fills in the descriptor again on each call but leaves the drag state and the last offset alone,
// so they outlast a change of shape.
cShape* SelectPanningShape() {
    cPanningShape& pan = gPanning;
    pan.displayName = &GetLocalizedText(kTextPanning);
    pan.key = "panning";
    pan.cursor = 0;
    pan.deferredEvents = 0;
    pan.paints = 1;
    pan.PenEvent = PanningPenEvent;
    pan.Idle = nullptr;
    pan.HideFeedback = ShapeNoOp;
    pan.RefreshArea = [](cShape*, int32_t, int32_t, int32_t, int32_t) {};
    pan.DrawFeedback = PanningDrawFeedback;
    pan.Deactivate = ShapeNoOp;
    pan.Activate = PanningActivate;
    pan.Suspend = PanningSuspend;
    pan.EraseLast = nullptr;
    pan.Abort = PanningAbort;
    pan.Apply = PanningApply;
    pan.Undo = nullptr;
    pan.Redo = nullptr;
    return &pan;
}

// Leaves the descriptor and the offset tool's own move as they are.
void ResetPanningShape() {
    gPanning.state = 0;
    gPanning.press = cPenEvent();
    gPanning.current = cPenEvent();
    gPanning.offsetShown = 0;
    gPanning.offsetX = 0;
    gPanning.offsetY = 0;
}
