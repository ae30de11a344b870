/*
 * Turns pointer events into separate dabs of the current tool, with one static record, gDots,
 * behind both variants. A select function fills the record's slots, Activate returns it to idle,
 * and DotPenEvent then runs the stroke: a press begins it and dabs, held events dab again unless
 * the variant is the single one, and the release ends it. The event of a dab also goes into
 * recordedDabs, from which DotApply repaints. DotCtrlAnimationStep may split the stroke after a
 * dab, and then leaves a new one open for the release to end.
 */
#include "tools/shapes/dot_shape.h"

#include <cmath>

#include "config/localisation.h"
#include "document/multi_project.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool.h"
#include "tools/shapes/freehand_line.h"
#include "tools/shapes/internal/shape_parts.h"
#include "tools/shapes/pointer_constraints.h"
#include "tools/shapes/shape_neighbours.h"
#include "tools/shapes/shape_point_list.h"

namespace {

using nShapeParts::CurrentPixelAspect;
using nShapeParts::IsButtonHeld;
using nShapeParts::kAlt;
using nShapeParts::kCtrl;
using nShapeParts::kShift;
using nShapeParts::kTextApplyProgress;
using nShapeParts::ShapeContext;

constexpr uint32_t kTextDots = 9581101;
constexpr uint32_t kTextSingleDot = 9581100;

cDotShape gDots;
// Set at the end of ResetDotShape, so a direct reset counts as the start too and the next select
// keeps the record's contents.
bool gDotStarted = false;

cDotShape* Dots(cShape* shape) {
    return static_cast<cDotShape*>(shape);
}

void UpdateShapeHover(cDotShape* shape, const cPenEvent& event) {
    // Apart from the reset, currentEvent is written here alone and not during a stroke, so a
    // refresh in mid-stroke hovers at the last idle position.
    shape->currentEvent = event;
    nShapeParts::HoverWithCurrentTool(shape, shape->currentEvent);
}

void RecordDab(cDotShape* shape, const cPenEvent& event) {
    AddEventPoint(shape->recordedDabs, event);
}

void DotActivate(cShape* shape) {
    // The recorded dabs stay, so Apply can still repaint the last stroke after either variant is
    // activated again.
    Dots(shape)->state = 0;
}

void DotRefreshArea(cShape* shape, int32_t x, int32_t y, int32_t width, int32_t height) {
    (void)x;
    (void)y;
    (void)width;
    (void)height;
    nShapeParts::HoverWithCurrentTool(shape, Dots(shape)->currentEvent);
}

uint8_t DotApply(cShape* shape) {
    cDotShape* dots = Dots(shape);
    if (dots->recordedDabs == nullptr) {
        return 0;
    }
    const cWString& name = GetShapeDisplayName(shape);
    cWString title = name;
    title += u" ";
    title += GetLocalizedText(kTextApplyProgress);
    nShapeNeighbours::Hooks().RunLayerPaintOperation(name, title, [dots]() {
        const cShapePoint* first = dots->recordedDabs->First();
        cPaintContext* context = ShapeContext(dots);
        cTool* tool = context->tool;
        if (first == nullptr || tool == nullptr) {
            return;
        }
        // Both stroke calls get the first event: dabs at (10,10) and (20,30) replay as begin, dab,
        // dab and an end at (10,10).
        tool->BeginStroke(context, first->event, 0);
        for (const cShapePoint* point = first; point != nullptr; point = point->Next()) {
            tool->Dab(context, point->event, kToolDabFirst);
        }
        context->FlushDirtyRect();
        tool->EndStroke(context, first->event, 0);
    });
    return 1;
}

cShape* SelectDotVariant(uint32_t text, const char* key, int32_t single) {
    if (!gDotStarted) {
        ResetDotShape();
    }
    cDotShape& shape = gDots;
    // The record holds a pointer to the text, not a copy, so the localised string has to outlive
    // it.
    shape.displayName = &GetLocalizedText(text);
    shape.key = key;
    shape.cursor = 0;
    shape.deferredEvents = 0;
    shape.paints = 1;
    shape.single = single;
    shape.PenEvent = DotPenEvent;
    shape.Idle = nullptr;
    shape.HideFeedback = ShapeNoOp;
    shape.RefreshArea = DotRefreshArea;
    shape.DrawFeedback = nullptr;
    shape.Deactivate = ShapeNoOp;
    shape.Activate = DotActivate;
    shape.Suspend = nullptr;
    shape.EraseLast = nullptr;
    shape.Abort = ShapeNoOp;
    shape.Apply = DotApply;
    shape.Undo = nullptr;
    shape.Redo = nullptr;
    return &shape;
}

} // namespace

cShape* SelectDotShape() {
    return SelectDotVariant(kTextDots, "dot", 0);
}

cShape* SelectSingleDotShape() {
    return SelectDotVariant(kTextSingleDot, "singledot", 1);
}

void ResetDotShape() {
    cDotShape& shape = gDots;
    if (gDotStarted) {
        DeletePointList(shape.recordedDabs);
    }
    // This assigns the base part only; the fields that cDotShape adds are reset one by one below.
    static_cast<cShape&>(shape) = cShape{};
    shape.currentEvent.Clear();
    shape.state = 0;
    shape.single = 0;
    shape.recordedDabs = nullptr;
    ResetPointerConstraints();
    gDotStarted = true;
}

void DotPenEvent(cShape* shape, cPenEvent& event) {
    cDotShape* dots = Dots(shape);
    nShapeNeighbours::cShapeHooks& hooks = nShapeNeighbours::Hooks();
    // The constraint rewrites the event in place, and runs before the idle test so that it also
    // sees hover events: Shift pressed while hovering sets its anchor. What is recorded later is
    // the constrained position.
    ApplyPointerConstraint(event);
    cPaintContext* context = ShapeContext(shape);
    cTool* tool = context->tool;
    if (tool == nullptr) {
        return;
    }
    const bool held = IsButtonHeld(event);
    if (dots->state == 0) {
        if (!held) {
            UpdateShapeHover(dots, event);
            return;
        }
        hooks.SetStrokeInProgress(true);
        // The dabs of the new stroke replace those of the last one.
        DeletePointList(dots->recordedDabs);
        dots->recordedDabs = CreatePointList(GetShapeDisplayName(shape));
        tool->BeginStroke(context, event, 0);
        tool->Dab(context, event, kToolDabFirst);
        context->FlushDirtyRect();
        // Recorded before the frame step, so the list holds the dabs and nothing of the stroke
        // ends and begins that the step adds.
        RecordDab(dots, event);
        DotCtrlAnimationStep(shape, event);
        // With -1, held events fall through both tests below without a dab, while the release
        // still ends the stroke.
        dots->state = dots->single != 0 ? -1 : 1;
        return;
    }
    if (held) {
        // A user break skips the dab but keeps the state, so the release still ends the stroke and
        // clears the progress flag.
        if (dots->state == 1 && !hooks.IsUserBreak()) {
            tool->ContinueStroke(context, event, 0);
            tool->Dab(context, event, kToolDabFirst);
            context->FlushDirtyRect();
            RecordDab(dots, event);
            DotCtrlAnimationStep(shape, event);
        }
        return;
    }
    hooks.SetStrokeInProgress(false);
    context->FlushDirtyRect();
    tool->EndStroke(context, event, 0);
    dots->state = 0;
    UpdateShapeHover(dots, event);
}

void DotCtrlAnimationStep(cShape* shape, const cPenEvent& event) {
    // The three modifiers are masked and compared as a whole: Ctrl with Shift or Alt does not
    // step.
    if ((event.modifiers & (kShift | kCtrl | kAlt)) != kCtrl || !GetCtrlAnimation()) {
        return;
    }
    nShapeNeighbours::cShapeHooks& hooks = nShapeNeighbours::Hooks();
    cPaintContext* context = ShapeContext(shape);
    cTool* tool = context->tool;
    // Field 1 gives way to field 2 of the same frame; from field 2 the other branch goes on to
    // field 1 of the next frame.
    if (hooks.GetFieldDisplayMode() == 1) {
        context->FlushDirtyRect();
        tool->EndStroke(context, event, 0);
        hooks.SetFieldDisplay(2);
        hooks.UpdateAll();
    } else {
        int32_t first = 0;
        int32_t last = 0;
        hooks.GetLayerFrames(first, last);
        int32_t next = hooks.GetCurrentFrame() + 1;
        // With a layer of frames 3 to 5, frame 4 leads to 5, and 5 gives 6, which is past the end
        // and becomes 3.
        if (next > last) {
            next = first;
        }
        // The stroke ends before the frame changes, so its paint belongs to the frame it was made
        // on.
        context->FlushDirtyRect();
        tool->EndStroke(context, event, 0);
        if (hooks.GetFieldDisplayMode() == 2) {
            hooks.SetFieldDisplay(1);
        }
        hooks.GoToFrame(next);
    }
    // DotPenEvent goes on as if nothing had happened, so a stroke must be open again for its next
    // dab or its EndStroke.
    tool->BeginStroke(context, event, 0);
}
