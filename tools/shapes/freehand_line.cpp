/*
 * Turns pointer events into strokes of the current tool and keeps the last stroke so that it can
 * be drawn again or joined to a new one. FreehandPenEvent sorts events by the drawing flag and the
 * button into press, move, release and hover. Each piece goes through DrawFreehandPiece, called
 * either directly with raw samples or from the smoother through FreehandSmoothedOutput; the
 * smoothed flag, chosen at the press, decides which. Both routes share previousButOne, previous
 * and firstPiece in the single static record, so only one of them may advance these for a given
 * sample. SelectFreehandLineShape must fill the slots before the record is used.
 */
#include "tools/shapes/freehand_line.h"

#include "config/config_access.h"
#include "config/localisation.h"
#include "document/neighbours.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/stroke_walks.h"
#include "tools/framework/tool.h"
#include "tools/shapes/internal/shape_parts.h"
#include "tools/shapes/shape_neighbours.h"

namespace {

using nShapeParts::IsButtonHeld;
using nShapeParts::kAlt;
using nShapeParts::kCtrl;
using nShapeParts::kShift;
using nShapeParts::kTextApplyProgress;
using nShapeParts::ModifiersAre;
using nShapeParts::ShapeContext;

constexpr uint32_t kTextFreehandLine = 10085062;
// The connecting segment's preview: both preview flags.
constexpr int32_t kPreviewConnection = 3;
// The connecting segment's overlay line: opaque blue.
constexpr uint32_t kConnectionColour = 0xFF0000FF;

cFreehandShape gFreehand;

// Three states: -1 for not read, 0 for off, 1 for on.
int8_t gCtrlAnimation = -1; // not read yet

// The downcast is valid only for the record that SelectFreehandLineShape hands out, because the
// slots below are installed in that one alone.
cFreehandShape* Freehand(cShape* shape) {
    return static_cast<cFreehandShape*>(shape);
}

cTool* FreehandTool(cShape* shape) {
    return ShapeContext(shape)->tool;
}

// Keeps the event even when there is no tool, since the feedback line and the area refresh both
// work from currentEvent. It is not called for moves within a stroke, so currentEvent stands still
// until the release.
void UpdateHover(cFreehandShape* shape, const cPenEvent& event) {
    shape->currentEvent = event;
    cPaintContext* context = ShapeContext(shape);
    if (cTool* tool = context->tool; tool != nullptr) {
        tool->Hover(context, shape->currentEvent, 0);
        if (ModifiersAre(event, kShift | kCtrl)) {
            tool->PreviewSegment(context, MidpointEvent(shape->previousButOne, shape->previous), shape->currentEvent,
                                 kPreviewConnection);
        }
    }
    nShapeNeighbours::Hooks().RequestClipRedraw();
}

void StartStroke(cFreehandShape* shape, const cPenEvent& event) {
    nShapeNeighbours::cShapeHooks& hooks = nShapeNeighbours::Hooks();
    cPaintContext* context = ShapeContext(shape);
    cTool* tool = context->tool;
    shape->strokeShown = 1;
    if (ModifiersAre(event, kShift | kCtrl)) {
        // The last curve stopped halfway between its final two samples, so the join starts there:
        // after samples at x = 0, 10 and 20 it starts at 15. This has to be read before the two
        // samples are overwritten by the press below.
        const cPenEvent middle = MidpointEvent(shape->previousButOne, shape->previous);
        tool->BeginStroke(context, event, 0);
        tool->Segment(context, middle, event, 1);
        context->FlushDirtyRect();
        tool->EndStroke(context, event, 0);
        context->FlushDirtyRect();
        // Saving here makes the joining segment an undo step of its own, apart from the stroke
        // that follows.
        hooks.SaveImageForUndo();
    }
    hooks.SetStrokeInProgress(true);
    const cDrawSmoothingSettings& smoothing = GetDrawSmoothing();
    if (smoothing.IsActive != 0) {
        // Smoothing that is not in real time draws raw pieces now and replaces them at the
        // release. Ctrl animation needs the smoothed route even then, because DrawFreehandPiece
        // does not step frames while smoothed is 0.
        shape->smoothed = smoothing.IsRealTime != 0 || (ModifiersAre(event, kCtrl) && GetCtrlAnimation()) ? 1 : 0;
    } else {
        // Without smoothing the smoother passes each sample straight to the output, which then draws the pieces; a
        // raw stroke left over from smoothing would draw every piece a second time.
        shape->smoothed = 1;
    }
    shape->pressEvent = event;
    shape->previousButOne = event;
    shape->previous = event;
    shape->firstPiece = 1;
    tool->BeginStroke(context, event, 0);
    // All three points are the press, so the curve has no length, but a click without a move still
    // leaves its dab. When the smoother passes the press on as well, firstPiece is already 0 and
    // that second piece adds no dab.
    DrawFreehandPiece(shape, event, event, event);
    context->ClearFeedbackRect();
    hooks.RequestClipRedraw();
    shape->smoother.Begin([shape](const cPenEvent& sample) { FreehandSmoothedOutput(shape, sample); },
                          shape->smoothed != 0);
    shape->smoother.AddSample(event);
}

void EndStroke(cFreehandShape* shape, const cPenEvent& event) {
    nShapeNeighbours::cShapeHooks& hooks = nShapeNeighbours::Hooks();
    cPaintContext* context = ShapeContext(shape);
    cTool* tool = context->tool;
    hooks.SetStrokeInProgress(false);
    tool->EndStroke(context, event, 0);
    context->FlushDirtyRect();
    const cDrawSmoothingSettings& smoothing = GetDrawSmoothing();
    // Replacement needs a stroke that was drawn raw, an image change to undo and smoothing that
    // still has an effect. Holding Escape at the release keeps the raw stroke.
    if (!hooks.IsUserBreak() && hooks.HasPendingImageChange() && shape->smoothed == 0 && smoothing.IsActive != 0 &&
        smoothing.Value != 0.0) {
        // The raw stroke is replaced by its smoothed form: committed and undone at once, then drawn again.
        hooks.SaveImageForUndo();
        hooks.UndoLast();
        shape->firstPiece = 1;
        tool->BeginStroke(context, shape->pressEvent, 0);
        // The raw moves have advanced both samples to the end of the stroke. They go back to the
        // press so that the first smoothed piece starts there.
        shape->previousButOne = shape->pressEvent;
        shape->previous = shape->pressEvent;
        shape->smoother.Finish();
        context->FlushDirtyRect();
        // FreehandSmoothedOutput has moved previous along during Finish, so the stroke ends at the
        // last smoothed sample, which can lie short of the release point.
        tool->EndStroke(context, shape->previous, 0);
        context->FlushDirtyRect();
    } else {
        shape->smoother.Finish();
    }
    hooks.RequestClipRedraw();
    shape->strokeShown = 0;
    shape->drawing = 0;
    // Runs after both flags are cleared, so the redraw it requests shows the hover state and not
    // the stroke's.
    UpdateHover(shape, event);
}

void FreehandActivate(cShape* shape) {
    Freehand(shape)->drawing = 0;
}

void FreehandRefreshArea(cShape* shape, int32_t x, int32_t y, int32_t width, int32_t height) {
    (void)x;
    (void)y;
    (void)width;
    (void)height;
    // The area is ignored; the hover is simply repeated at the last known pointer position.
    nShapeParts::HoverWithCurrentTool(shape, Freehand(shape)->currentEvent);
}

void FreehandDrawFeedback(cShape* shape) {
    cFreehandShape* freehand = Freehand(shape);
    cHudContext* overlay = ShapeContext(shape)->clipAlias;
    if (overlay == nullptr) {
        return;
    }
    const cDrawSmoothingSettings& smoothing = GetDrawSmoothing();
    if (freehand->strokeShown != 0) {
        if (smoothing.IsActive != 0 && smoothing.IsHudActivated != 0 && smoothing.IsRealTime != 0 &&
            smoothing.Value > 0.0) {
            freehand->smoother.DrawHud(overlay, 1.0);
        }
        return;
    }
    // The mask leaves other modifier bits out of the test but includes Alt, so holding Alt as well
    // hides the line.
    if ((freehand->currentEvent.modifiers & (kShift | kCtrl | kAlt)) == (kShift | kCtrl)) {
        const cPenEvent middle = MidpointEvent(freehand->previousButOne, freehand->previous);
        overlay->DrawLine(cPoint2D(middle.x, middle.y), cPoint2D(freehand->currentEvent.x, freehand->currentEvent.y),
                          cHudStyle(kConnectionColour));
    }
}

// Draws the last stroke again from the samples the smoother has kept, starting from pressEvent.
// The press's own piece is not drawn separately here, as the replayed samples already include it.
// Before any stroke there are no samples, and the tool gets just a begin and an end at the cleared
// press.
uint8_t FreehandApply(cShape* shape) {
    cFreehandShape* freehand = Freehand(shape);
    const cWString& name = GetShapeDisplayName(shape);
    cWString title = name;
    title += u" ";
    title += GetLocalizedText(kTextApplyProgress);
    nShapeNeighbours::Hooks().RunLayerPaintOperation(name, title, [freehand]() {
        cPaintContext* context = ShapeContext(freehand);
        cTool* tool = context->tool;
        freehand->smoothed = 1;
        freehand->previousButOne = freehand->pressEvent;
        freehand->previous = freehand->pressEvent;
        freehand->firstPiece = 1;
        tool->BeginStroke(context, freehand->pressEvent, 0);
        freehand->smoother.Replay([freehand](const cPenEvent& sample) { FreehandSmoothedOutput(freehand, sample); },
                                  false);
        context->FlushDirtyRect();
        tool->EndStroke(context, freehand->previous, 0);
        context->FlushDirtyRect();
    });
    return 1;
}

} // namespace

void ResetFreehandLineShape() {
    cFreehandShape& shape = gFreehand;
    // Assigns the base part only, which also empties the slots and the paint context.
    // SelectFreehandLineShape has to run again before the shape can take events.
    static_cast<cShape&>(shape) = cShape{};
    shape.currentEvent.Clear();
    shape.pressEvent.Clear();
    shape.previousButOne.Clear();
    shape.previous.Clear();
    shape.drawing = 0;
    shape.firstPiece = 0;
    shape.smoothed = 1;
    shape.smoother = cStrokeSmoother();
    shape.strokeShown = 0;
}

cShape* SelectFreehandLineShape() {
    // The reset happens on the first selection only, so choosing the shape again keeps the last
    // stroke for Apply and for joining. It must come before the assignments below, which it would
    // otherwise wipe.
    static bool started = false;
    if (!started) {
        ResetFreehandLineShape();
        started = true;
    }
    cShape& shape = gFreehand;
    shape.displayName = &GetLocalizedText(kTextFreehandLine);
    shape.key = "freehandline";
    shape.cursor = 0;
    shape.deferredEvents = 0;
    shape.paints = 1;
    shape.PenEvent = FreehandPenEvent;
    shape.Idle = nullptr;
    shape.HideFeedback = ShapeNoOp;
    shape.RefreshArea = FreehandRefreshArea;
    shape.DrawFeedback = FreehandDrawFeedback;
    shape.Deactivate = ShapeNoOp;
    shape.Activate = FreehandActivate;
    shape.Suspend = nullptr;
    shape.EraseLast = nullptr;
    shape.Abort = ShapeNoOp;
    shape.Apply = FreehandApply;
    shape.Undo = nullptr;
    shape.Redo = nullptr;
    return &shape;
}

void FreehandPenEvent(cShape* shape, cPenEvent& event) {
    cFreehandShape* freehand = Freehand(shape);
    nShapeNeighbours::cShapeHooks& hooks = nShapeNeighbours::Hooks();
    // Changes the event in place, so it comes before any use of the position. It is called for
    // each event, with false unless Shift alone is held, which lifts an earlier constraint.
    hooks.ConstrainFreehandPointer(event, ModifiersAre(event, kShift));
    if (FreehandTool(shape) == nullptr) {
        return;
    }
    if (freehand->drawing == 0) {
        if (IsButtonHeld(event)) {
            StartStroke(freehand, event);
            freehand->drawing = 1;
        } else {
            UpdateHover(freehand, event);
        }
        return;
    }
    // The release position is not added as a sample, so an unsmoothed line stops at the midpoint
    // of the last two held samples. Testing this before the user break lets a release end the
    // stroke even while Escape is down.
    if (!IsButtonHeld(event)) {
        EndStroke(freehand, event);
        return;
    }
    if (hooks.IsUserBreak()) {
        return;
    }
    freehand->smoother.AddSample(event);
    // On the raw route the two kept samples are advanced here; otherwise FreehandSmoothedOutput
    // has already done it from within AddSample.
    if (freehand->smoothed == 0) {
        DrawFreehandPiece(shape, freehand->previousButOne, freehand->previous, event);
        freehand->previousButOne = freehand->previous;
        freehand->previous = event;
    } else if (GetDrawSmoothing().IsHudActivated != 0) {
        hooks.RequestClipRedraw();
    }
}

// Neighbouring pieces share an end point and its direction, so the line has no corners. For
// samples (0,0), (10,0) and (10,10) the curve runs from (5,0) to (10,5), pulled towards (10,0).
void DrawFreehandPiece(cShape* shape, const cPenEvent& a, const cPenEvent& b, const cPenEvent& c) {
    cFreehandShape* freehand = Freehand(shape);
    cPaintContext* context = ShapeContext(shape);
    cTool* tool = context->tool;
    context->FlushDirtyRect();
    tool->ContinueStroke(context, c, 0);
    const cPenEvent m1 = MidpointEvent(a, b);
    const cPenEvent m2 = MidpointEvent(b, c);
    tool->Curve(context, m1, b, m2, freehand->firstPiece);
    freehand->firstPiece = 0;
    context->FlushDirtyRect();

    if (freehand->smoothed == 0 || !ModifiersAre(c, kCtrl) || !GetCtrlAnimation()) {
        return;
    }
    // The stroke steps on to the next field or frame and continues there.
    nShapeNeighbours::cShapeHooks& hooks = nShapeNeighbours::Hooks();
    // From the first field the stroke moves to the second field of the same frame; from the second
    // it returns to the first field and goes on one frame.
    if (hooks.GetFieldDisplayMode() == 1) {
        context->FlushDirtyRect();
        tool->EndStroke(context, c, 0);
        context->FlushDirtyRect();
        hooks.SetFieldDisplay(2);
        hooks.UpdateAll();
    } else {
        int32_t first = 0;
        int32_t last = 0;
        hooks.GetLayerFrames(first, last);
        int32_t next = hooks.GetCurrentFrame() + 1;
        // Wraps round within the layer: with frames 3 to 5, frame 5 gives 6, which is past the
        // end, so the next is 3.
        if (next > last) {
            next = first;
        }
        context->FlushDirtyRect();
        // The stroke is ended and flushed before the frame changes, so its paint stays in the
        // image it was drawn on.
        tool->EndStroke(context, c, 0);
        context->FlushDirtyRect();
        if (hooks.GetFieldDisplayMode() == 2) {
            hooks.SetFieldDisplay(1);
        }
        hooks.GoToFrame(next);
    }
    // The new stroke needs a fresh curve walk. The two kept samples are left alone, so the line
    // carries on from where it stopped on the frame before.
    freehand->firstPiece = 1;
    tool->BeginStroke(context, c, 0);
}

void FreehandSmoothedOutput(cShape* shape, const cPenEvent& sample) {
    cFreehandShape* freehand = Freehand(shape);
    DrawFreehandPiece(shape, freehand->previousButOne, freehand->previous, sample);
    // The shift follows the drawing, which still needs both older samples.
    freehand->previousButOne = freehand->previous;
    freehand->previous = sample;
    ShapeContext(shape)->FlushDirtyRect();
    if (GetDrawSmoothing().IsHudActivated != 0) {
        nShapeNeighbours::Hooks().RequestClipRedraw();
    }
}

bool GetCtrlAnimation() {
    if (gCtrlAnimation < 0) {
        // A missing entry counts as "1", and any number other than 0 means on.
        gCtrlAnimation = GetConfigString(u"Main", u"CtrlAnimation", u"1").ToInt() != 0 ? 1 : 0;
    }
    return gCtrlAnimation != 0;
}

// Updates the kept value along with the settings, so the next read returns it without asking them
// again.
void SetCtrlAnimation(bool on) {
    gCtrlAnimation = on ? 1 : 0;
    SetConfigString(u"Main", u"CtrlAnimation", on ? u"1" : u"0");
}

void ForgetCtrlAnimation() {
    gCtrlAnimation = -1;
}
