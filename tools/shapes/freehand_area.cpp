/*
 * Turns a pen drag into a closed polygon and hands it to the current tool as a fill or selection,
 * or cuts it out as a brush. The freehand variants share one record and differ by its areaMode;
 * the rectangle cut has its own record and builds a four-point polygon. During a freehand drag the
 * outline grows piece by piece for display. At the end it is discarded and rebuilt from the
 * smoother's samples, which also lets Apply repeat the area later. A fill that needs a vector
 * waits for a second drag before that last step.
 */
#include "tools/shapes/freehand_area.h"

#include <algorithm>
#include <cmath>

#include "config/localisation.h"
#include "document/neighbours.h"
#include "image/rgba_block.h"
#include "shell/desktop_services.h"
#include "tools/framework/coverage_operations.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/selection_mask.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_switching.h"
#include "tools/shapes/internal/shape_parts.h"
#include "tools/shapes/shape_neighbours.h"
#include "tools/shapes/shape_point_list.h"
#include "tools/shapes/shape_seams.h"

namespace {

using nShapeParts::FillVectorMode;
using nShapeParts::IsButtonHeld;
using nShapeParts::kDrawingModeColor;
using nShapeParts::kDrawingModeErase;
using nShapeParts::kSecondButton;
using nShapeParts::kShift;
using nShapeParts::kTextApplyProgress;
using nShapeParts::kVectorColour;
using nShapeParts::kVectorCursor;
using nShapeParts::RequestClipRedraw;
using nShapeParts::SetShapeCursor;
using nShapeParts::ShapeContext;

constexpr uint32_t kTextFreehandFill = 10085063;
constexpr uint32_t kTextFreehandCut = 23747;
constexpr uint32_t kTextFreehandSelect = 24580;
constexpr uint32_t kTextCutRect = 23748;

// The cursor shown while a fill vector is awaited.
// Just inside the far edge of a whole pixel.
constexpr double kInsideEdge = 0.00001;

// The outline while it is drawn: dark red at alpha 192; the fill vector and the cut rectangle: opaque yellow.
constexpr uint32_t kAreaOutlineColour = 0xC0AA0000;

// Shared by the fill, cut and select variants, so an outline drawn with one is still there when
// another is chosen.
cFreehandAreaShape gArea;
cCutRectShape gCutRect;
// Holds the samples of the last drag, which FinishFreehandArea replays. Starting a new drag or
// resetting the shapes replaces what can be repeated.
cStrokeSmoother gAreaSmoother;
cFreehandAreaHooks gFreehandAreaHooks;
// Used only when StoreShapeFillVector or LoadShapeFillVector returns false, so that a dragged
// vector is still remembered for Apply.
cPenEvent gStoredVectorStart;
cPenEvent gStoredVectorEnd;

cFreehandAreaShape* Area(cShape* shape) {
    return static_cast<cFreehandAreaShape*>(shape);
}

cCutRectShape* CutRect(cShape* shape) {
    return static_cast<cCutRectShape*>(shape);
}

// The event is passed on for changing in place, so callers must constrain it before they copy it
// into the record.
void Constrain(cPenEvent& event) {
    nShapeNeighbours::Hooks().ConstrainFreehandPointer(event, (event.modifiers & kShift) != 0);
}

void StoreFillVector(const cPenEvent& start, const cPenEvent& end) {
    if (StoreShapeFillVector(start, end)) {
        return;
    }
    gStoredVectorStart = start;
    gStoredVectorEnd = end;
}

void LoadFillVector(cPenEvent& start, cPenEvent& end) {
    if (LoadShapeFillVector(start, end)) {
        return;
    }
    start = gStoredVectorStart;
    end = gStoredVectorEnd;
}

// The brush cut of the polygon by the current tool's drawing mode: Erase, or the second button at the press, also
// erases the area; Color cuts only; other modes do nothing.
void CutPolygon(cPaintContext* context, cShapePointList* list, const cPenEvent& press) {
    // Without a tool the mode counts as Color, so the area is cut but not erased unless the second
    // button was pressed.
    const uint32_t mode = context->tool != nullptr ? context->tool->drawingMode : kDrawingModeColor;
    // The button is tested alongside the mode, so a second-button press erases whatever the
    // drawing mode is.
    if (mode == kDrawingModeErase || (press.buttons & kSecondButton) != 0) {
        if (gFreehandAreaHooks.cutCustomBrushAndErase != nullptr) {
            gFreehandAreaHooks.cutCustomBrushAndErase(context, list, -1, -1);
        } else {
            const cRGBAPixel colour = context->aPenColour != nullptr ? *context->aPenColour : cRGBAPixel{};
            CutPointListFromImage(colour, list, context, 0);
        }
    } else if (mode == kDrawingModeColor && gFreehandAreaHooks.cutCustomBrush != nullptr) {
        gFreehandAreaHooks.cutCustomBrush(context, list, -1, -1);
    }
}

void DrawAreaReticule(cHudContext* overlay, double x, double y) {
    DrawShapeReticule(overlay, cPoint2D(x, y));
}

// The record owns its outline. Pointers to points of the old list are invalid after this call.
void NewOutline(cFreehandAreaShape* area) {
    DeletePointList(area->outline);
    area->outline = CreatePointList(GetShapeDisplayName(area));
}

// Closes the outline with the quadratic from its last point through the control back to its first point.
void CloseOutline(cFreehandAreaShape* area, const cPenEvent& control) {
    cShapePoint* first = area->outline->First();
    cShapePoint* last = area->outline->Last();
    // Copies are taken because the call below adds points to the same list the two events come
    // from. The outline must not be empty here; callers check that it has at least two points.
    const cPenEvent from = last->event;
    const cPenEvent to = first->event;
    FlattenQuadraticToList(area->outline, from, control, to, area->firstPiece);
}

// Stops counting at two, since callers only need to know whether there is a line to close: an
// outline of 500 points also gives 2.
int32_t OutlinePointCount(const cFreehandAreaShape* area) {
    if (area->outline == nullptr) {
        return 0;
    }
    int32_t count = 0;
    for (const cShapePoint* point = area->outline->First(); point != nullptr && count < 2; point = point->Next()) {
        ++count;
    }
    return count;
}

void ClearSelection() {
    if (cSelectionMask* selection = GetSelectionMask(); selection != nullptr) {
        selection->Fill(0);
    }
}

// The tool fills (or selects) the outline with the fill vector, as one stroke.
void FillOutline(cFreehandAreaShape* area) {
    cPaintContext* context = ShapeContext(area);
    cTool* tool = context->tool;
    if (tool == nullptr) {
        return;
    }
    // The stroke begins and ends with the press event, so the tool sees the buttons held at the
    // press and not the empty ones of the release.
    tool->BeginStroke(context, area->startEvent, 0);
    tool->FillPolygon(context, area->outline, area->vectorStart.x, area->vectorStart.y, area->vectorEnd.x,
                      area->vectorEnd.y, 0);
    context->FlushDirtyRect();
    tool->EndStroke(context, area->startEvent, 0);
}

// Runs the freehand gesture: press, drawing, release and, for some fills, a second drag for the
// vector. Cases that leave by break ask for a redraw at the end, while those that return changed
// nothing that needs one.
void AreaPenEvent(cShape* shape, cPenEvent& event) {
    cFreehandAreaShape* area = Area(shape);
    const bool held = IsButtonHeld(event);
    switch (area->state) {
    case kAreaIdle:
        Constrain(event);
        if (!held) {
            return;
        }
        area->startEvent = event;
        NewOutline(area);
        area->firstPiece = 1;
        area->previousButOne = event;
        area->previous = event;
        // The two previous points and the sample are all the press here, so the resting test in
        // AddFreehandAreaPiece rejects it and no point is added yet.
        AddFreehandAreaPiece(area, event);
        // The smoother's output adds the pieces only in real time; otherwise each sample adds its own below, and a
        // smoother that passes the samples through must not add them a second time.
        area->smoother->Begin(
            [area](const cPenEvent& sample) {
                if (GetDrawSmoothing().IsRealTime != 0) {
                    AddFreehandAreaPiece(area, sample);
                    RequestClipRedraw();
                }
            },
            false);
        area->smoother->AddSample(event);
        area->state = kAreaPressed;
        return;
    case kAreaPressed:
    case kAreaDrawing:
        Constrain(event);
        if (held) {
            if (area->state == kAreaPressed) {
                // The first held event after the press only changes the state. Its position goes
                // neither to the smoother nor to the outline.
                area->state = kAreaDrawing;
                return;
            }
            area->smoother->AddSample(event);
            if (GetDrawSmoothing().IsRealTime == 0) {
                AddFreehandAreaPiece(area, event);
            }
            break;
        }
        if (cTool* tool = ShapeContext(shape)->tool; tool != nullptr) {
            tool->ContinueStroke(ShapeContext(shape), event, 0);
        }
        // The release position is the last sample. It has to be in the smoother before Finish,
        // because the final outline is built from those samples alone.
        area->smoother->AddSample(event);
        area->smoother->Finish();
        // Closes the displayed outline, which stays visible if a vector is awaited next. A plain
        // click has no line to close.
        if (OutlinePointCount(area) >= 2) {
            CloseOutline(area, event);
        }
        if (area->areaMode == kAreaModeFill) {
            // Asked at the press position, not at the release. A nonzero answer leaves the area
            // unfilled until the vector drag ends.
            area->vectorMode = FillVectorMode(shape, area->startEvent);
            if (area->vectorMode != 0) {
                area->state = kAreaAwaitingVector;
                SetShapeCursor(shape, kVectorCursor);
                break;
            }
        }
        FinishFreehandArea(shape);
        area->state = kAreaIdle;
        break;
    case kAreaAwaitingVector:
        Constrain(event);
        area->pointerEvent = event;
        if (held) {
            area->vectorStart = event;
            area->vectorEnd = event;
            area->state = kAreaDraggingVector;
        }
        break;
    case kAreaDraggingVector:
        // The vector follows the pointer only while the button is held, so the release's own
        // position does not move its end. No constraint is applied during this drag.
        if (held) {
            area->pointerEvent = event;
            area->vectorEnd = event;
            break;
        }
        SetShapeCursor(shape, 0);
        FinishFreehandArea(shape);
        area->state = kAreaIdle;
        break;
    default:
        return;
    }
    RequestClipRedraw();
}

void AreaRefreshArea(cShape* shape, int32_t x, int32_t y, int32_t width, int32_t height) {
    (void)shape;
    (void)x;
    (void)y;
    (void)width;
    (void)height;
    RequestClipRedraw();
}

void AreaDrawFeedback(cShape* shape) {
    cFreehandAreaShape* area = Area(shape);
    cHudContext* overlay = ShapeContext(shape)->clipAlias;
    // This test and the ones below compare states by size, so the state constants must keep rising
    // in the order of the gesture: idle, drawing, awaiting the vector, dragging it.
    if (overlay == nullptr || area->outline == nullptr || area->state <= kAreaIdle) {
        return;
    }
    const cDrawSmoothingSettings& smoothing = GetDrawSmoothing();
    if (smoothing.IsActive != 0 && smoothing.IsHudActivated != 0 && smoothing.IsRealTime != 0 &&
        smoothing.Value > 0.0) {
        area->smoother->DrawHud(overlay, 1.0);
    }
    const cHudStyle outline(kAreaOutlineColour);
    // Joins neighbouring points, so n points give n - 1 lines and a single point draws nothing.
    for (const cShapePoint* point = area->outline->First(); point != nullptr && point->Next() != nullptr;
         point = point->Next()) {
        overlay->DrawLine(cPoint2D(point->x, point->y), cPoint2D(point->Next()->x, point->Next()->y), outline);
    }
    if (area->state >= kAreaAwaitingVector) {
        DrawAreaReticule(overlay, area->pointerEvent.x, area->pointerEvent.y);
    }
    if (area->state >= kAreaDraggingVector) {
        overlay->DrawLine(cPoint2D(area->vectorStart.x, area->vectorStart.y),
                          cPoint2D(area->vectorEnd.x, area->vectorEnd.y), cHudStyle(kVectorColour));
    }
}

void AreaDeactivate(cShape* shape, const cWString* arguments) {
    (void)arguments;
    SetShapeCursor(shape, 0);
}

// Makes the variant's tool current and drops an unfinished gesture. The outline is kept, so Apply
// can repeat the last area right after the shape is chosen.
void AreaActivate(cShape* shape) {
    cFreehandAreaShape* area = Area(shape);
    area->state = kAreaIdle;
    switch (area->areaMode) {
    case kAreaModeFill:
        ActivateFloodFillTool();
        break;
    case kAreaModeCut:
        ActivateBrushCutTool();
        break;
    default:
        ActivateSelectionTool();
        break;
    }
}

void AreaSuspend(cShape* shape) {
    shape->HideFeedback(shape, nullptr);
}

// Leaves the outline and the smoother's samples in place; only the state and the cursor go back.
void AreaAbort(cShape* shape, const cWString* arguments) {
    (void)arguments;
    SetShapeCursor(shape, 0);
    Area(shape)->state = kAreaIdle;
}

// Repeats the last area, or completes one that waits for its vector. It returns 0 when nothing has
// been drawn yet, and also when it has only begun to wait for a vector; a second call then
// finishes with the stored one.
uint8_t AreaApply(cShape* shape) {
    cFreehandAreaShape* area = Area(shape);
    if (area->state < kAreaAwaitingVector) {
        if (area->outline == nullptr) {
            return 0;
        }
        // A cut has no use for a vector, so it goes straight on.
        if (area->areaMode != kAreaModeCut) {
            area->vectorMode = FillVectorMode(shape, area->startEvent);
            if (area->vectorMode != 0) {
                SetShapeCursor(shape, kVectorCursor);
                area->state = kAreaAwaitingVector;
                return 0;
            }
            SetShapeCursor(shape, 0);
        }
    } else {
        SetShapeCursor(shape, 0);
        // Replaces a vector that is only partly dragged with the stored one.
        LoadFillVector(area->vectorStart, area->vectorEnd);
    }
    // A fill runs over the selected images as one operation, while a cut or a selection is done
    // once. Repeating is possible because each run of FinishFreehandArea rebuilds the outline from
    // the same samples.
    if (area->areaMode != kAreaModeFill) {
        FinishFreehandArea(shape);
    } else {
        const cWString& name = GetShapeDisplayName(shape);
        cWString title = name;
        title += u" ";
        title += GetLocalizedText(kTextApplyProgress);
        nShapeNeighbours::Hooks().RunLayerPaintOperation(name, title, [area]() { FinishFreehandArea(area); });
    }
    area->state = kAreaIdle;
    return 1;
}

// Fills the shared area record's descriptor for one variant.
cShape* SelectArea(uint32_t text, const char* key, uint8_t paints, int32_t areaMode) {
    // The reset runs once, before the first use, because it connects the record to its smoother.
    // Running it on every choice would lose the area that Apply repeats.
    static bool started = false;
    if (!started) {
        ResetFreehandAreaShapes();
        started = true;
    }
    cFreehandAreaShape& area = gArea;
    area.displayName = &GetLocalizedText(text);
    area.key = key;
    area.cursor = 0;
    area.deferredEvents = 0;
    area.paints = paints;
    area.areaMode = areaMode;
    area.PenEvent = AreaPenEvent;
    area.Idle = nullptr;
    area.HideFeedback = ShapeNoOp;
    area.RefreshArea = AreaRefreshArea;
    area.DrawFeedback = AreaDrawFeedback;
    area.Deactivate = AreaDeactivate;
    area.Activate = AreaActivate;
    // Only the selection variant reacts to being suspended; the slot stays null for the others.
    area.Suspend = areaMode == kAreaModeSelect ? AreaSuspend : nullptr;
    area.EraseLast = nullptr;
    area.Abort = AreaAbort;
    area.Apply = AreaApply;
    area.Undo = nullptr;
    area.Redo = nullptr;
    return &area;
}

// The rectangle from the press to the end, widened to whole pixels: the far edges lie just inside the last pixel.
void CutRectBounds(const cPenEvent& press, const cPenEvent& end, double& x0, double& y0, double& x1, double& y1) {
    // With a press at (10.3, 20.6) and an end at (14, 25), x runs from 10 to 13.99999 and y from
    // 20 to 24.99999, which covers columns 10 to 13 and rows 20 to 24. The order of the two points
    // does not matter.
    x0 = std::floor(std::min(press.x, end.x));
    x1 = std::ceil(std::max(press.x, end.x)) - kInsideEdge;
    y0 = std::floor(std::min(press.y, end.y));
    y1 = std::ceil(std::max(press.y, end.y)) - kInsideEdge;
}

// The state is -1 after an abort, 0 while hovering and 1 while the rectangle is dragged.
void CutRectPenEvent(cShape* shape, cPenEvent& event) {
    cCutRectShape* cut = CutRect(shape);
    const bool held = IsButtonHeld(event);
    if (cut->state < 0) {
        // After an abort the button may still be down. Waiting for an event without it keeps the
        // rest of that drag from starting a new rectangle.
        if (!held) {
            cut->state = 0;
        }
    } else if (cut->state == 0) {
        Constrain(event);
        cut->currentEvent = event;
        if (held) {
            cut->state = 1;
            cut->pressEvent = event;
            cut->endEvent = event;
        }
    } else {
        // Drag positions are rounded down to whole pixels, while the press keeps its fraction
        // until CutRectBounds rounds it.
        event.x = std::floor(event.x);
        event.y = std::floor(event.y);
        if (held) {
            cut->endEvent = event;
            cut->currentEvent = event;
        } else {
            // Cuts to the last held position; the release event only ends the drag.
            CutRectBrush(shape, cut->endEvent);
            cut->state = 0;
        }
    }
    RequestClipRedraw();
}

void CutRectRefreshArea(cShape* shape, int32_t x, int32_t y, int32_t width, int32_t height) {
    AreaRefreshArea(shape, x, y, width, height);
}

void CutRectDrawFeedback(cShape* shape) {
    cCutRectShape* cut = CutRect(shape);
    cHudContext* overlay = ShapeContext(shape)->clipAlias;
    if (overlay == nullptr) {
        return;
    }
    double x = cut->currentEvent.x;
    double y = cut->currentEvent.y;
    if (cut->state >= 1) {
        // While dragging, the reticule sits on the rectangle's far corner: rounded away from the press.
        x = x > cut->pressEvent.x ? std::ceil(x) - kInsideEdge : std::floor(x);
        // With a press at y = 10.3, a pointer at 14 gives 13.99999 and one at 7 stays 7, the same
        // edges that CutRectBounds finds.
        y = y > cut->pressEvent.y ? std::ceil(y) - kInsideEdge : std::floor(y);
    }
    DrawAreaReticule(overlay, x, y);
    if (cut->state < 1) {
        return;
    }
    double x0 = 0.0;
    double y0 = 0.0;
    double x1 = 0.0;
    double y1 = 0.0;
    CutRectBounds(cut->pressEvent, cut->endEvent, x0, y0, x1, y1);
    const cHudStyle edge(kVectorColour);
    overlay->DrawLine(cPoint2D(x0, y0), cPoint2D(x1, y0), edge);
    overlay->DrawLine(cPoint2D(x1, y0), cPoint2D(x1, y1), edge);
    overlay->DrawLine(cPoint2D(x1, y1), cPoint2D(x0, y1), edge);
    overlay->DrawLine(cPoint2D(x0, y1), cPoint2D(x0, y0), edge);
}

// Keeps hasCut and the two corner events, so Apply can repeat the last rectangle after the shape
// is chosen again.
void CutRectActivate(cShape* shape) {
    CutRect(shape)->state = 0;
    ActivateBrushCutTool();
}

void CutRectAbort(cShape* shape, const cWString* arguments) {
    shape->HideFeedback(shape, arguments);
    CutRect(shape)->state = -1;
    RequestClipRedraw();
}

uint8_t CutRectApply(cShape* shape) {
    cCutRectShape* cut = CutRect(shape);
    // Needs either a rectangle being dragged or an earlier cut; otherwise the corner events hold
    // nothing to repeat.
    if (cut->state != 1 && cut->hasCut == 0) {
        return 0;
    }
    CutRectBrush(shape, cut->endEvent);
    return 1;
}

} // namespace

cShape* SelectFreehandFillShape() {
    return SelectArea(kTextFreehandFill, "freehandfill", 1, kAreaModeFill);
}

cShape* SelectFreehandCutShape() {
    return SelectArea(kTextFreehandCut, "cutfreehand", 0, kAreaModeCut);
}

cShape* SelectFreehandSelectShape() {
    return SelectArea(kTextFreehandSelect, "selectfreehand", 0, kAreaModeSelect);
}

cShape* SelectCutRectShape() {
    cCutRectShape& cut = gCutRect;
    cut.displayName = &GetLocalizedText(kTextCutRect);
    cut.key = "cutrect";
    cut.cursor = 0;
    cut.deferredEvents = 0;
    cut.paints = 0;
    cut.PenEvent = CutRectPenEvent;
    cut.Idle = nullptr;
    cut.HideFeedback = ShapeNoOp;
    cut.RefreshArea = CutRectRefreshArea;
    cut.DrawFeedback = CutRectDrawFeedback;
    cut.Deactivate = ShapeNoOp;
    cut.Activate = CutRectActivate;
    cut.Suspend = nullptr;
    cut.EraseLast = nullptr;
    cut.Abort = CutRectAbort;
    cut.Apply = CutRectApply;
    cut.Undo = nullptr;
    cut.Redo = nullptr;
    return &cut;
}

// Returns both records to their start state and frees the outline. The descriptors are emptied
// too, so a shape has to be chosen again before its slots can be called. Installed hooks are kept.
void ResetFreehandAreaShapes() {
    cFreehandAreaShape& area = gArea;
    DeletePointList(area.outline);
    // Assigns only the base part, which is why the fields of the derived class are reset one by
    // one below.
    static_cast<cShape&>(area) = cShape{};
    area.startEvent.Clear();
    area.previousButOne.Clear();
    area.previous.Clear();
    area.pointerEvent.Clear();
    area.vectorStart.Clear();
    area.vectorEnd.Clear();
    area.state = kAreaIdle;
    area.outline = nullptr;
    area.firstPiece = 0;
    area.vectorMode = 0;
    area.areaMode = kAreaModeFill;
    gAreaSmoother = cStrokeSmoother();
    area.smoother = &gAreaSmoother;

    cCutRectShape& cut = gCutRect;
    static_cast<cShape&>(cut) = cShape{};
    cut.currentEvent.Clear();
    cut.pressEvent.Clear();
    cut.endEvent.Clear();
    cut.state = 0;
    cut.hasCut = 0;
    gStoredVectorStart.Clear();
    gStoredVectorEnd.Clear();
}

// Smooths the line by ending each piece halfway between two samples, with the earlier sample as
// control point. After a press at (0,0), a sample at (10,0) adds a piece to (5,0); a sample at
// (10,10) then adds one from (5,0) to (10,5), bending towards (10,0). The outline therefore trails
// the pen by half a step until CloseOutline finishes it.
void AddFreehandAreaPiece(cShape* shape, const cPenEvent& sample) {
    cFreehandAreaShape* area = Area(shape);
    cPenEvent middle;
    middle.Clear();
    cPenEvent::Interpolate(middle, area->previous, sample, 0.5);
    // A pen that has not moved would add pieces of no length. Rejected samples leave firstPiece
    // set, so it also tells whether the outline has received any piece.
    const bool resting = area->previousButOne.x == area->previous.x && area->previousButOne.y == area->previous.y &&
                         area->previous.x == middle.x && area->previous.y == middle.y;
    if (resting || area->outline == nullptr) {
        return;
    }
    FlattenQuadraticToList(area->outline, area->previousButOne, area->previous, middle, area->firstPiece);
    area->firstPiece = 0;
    // Despite its name this holds the end of the last piece, a midpoint and not a sample, so the
    // next piece starts where this one stopped.
    area->previousButOne = middle;
    area->previous = sample;
}

// Rebuilds the outline from the recorded samples and applies it as areaMode asks. It leaves the
// state alone; callers set it to idle afterwards.
void FinishFreehandArea(cShape* shape) {
    cFreehandAreaShape* area = Area(shape);
    NewOutline(area);
    // The rebuilt outline begins at the press again, as the drawn one did.
    area->firstPiece = 1;
    area->previousButOne = area->startEvent;
    area->previous = area->startEvent;
    area->smoother->Replay([area](const cPenEvent& sample) { AddFreehandAreaPiece(area, sample); }, false);
    // A click without a drag gives no area. For the selection variant that means deselecting,
    // while a fill or a cut does nothing.
    if (OutlinePointCount(area) < 2) {
        if (area->areaMode == kAreaModeSelect) {
            ClearSelection();
        }
        return;
    }
    // After the replay, previous is the last sample accepted, so the closing curve bends towards
    // the point where the pen was lifted.
    CloseOutline(area, area->previous);
    cPaintContext* context = ShapeContext(shape);
    switch (area->areaMode) {
    case kAreaModeFill:
        FillOutline(area);
        // Kept for a later Apply, which loads it when a vector is wanted but not dragged.
        StoreFillVector(area->vectorStart, area->vectorEnd);
        break;
    case kAreaModeCut:
        if (area->firstPiece == 0) {
            CutPolygon(context, area->outline, area->startEvent);
        }
        break;
    default:
        if (area->firstPiece != 0) {
            ClearSelection();
            break;
        }
        FillOutline(area);
        if (cTool* tool = context->tool; tool != nullptr) {
            tool->Hover(context, area->startEvent, 0);
        }
        break;
    }
}

// Cuts the rectangle between the stored press and the given end. The point list lives only for
// this call: it is created, cut and deleted here.
void CutRectBrush(cShape* shape, const cPenEvent& finalEvent) {
    cCutRectShape* cut = CutRect(shape);
    ToolContextChanged(kContextGeneral);
    cShapePointList* list = CreatePointList(GetShapeDisplayName(shape));
    if (list != nullptr) {
        double x0 = 0.0;
        double y0 = 0.0;
        double x1 = 0.0;
        double y1 = 0.0;
        CutRectBounds(cut->pressEvent, finalEvent, x0, y0, x1, y1);
        // The corners go round the rectangle in order; swapping two of them would make the polygon
        // cross itself.
        AddPlainPoint(list, x0, y0);
        AddPlainPoint(list, x1, y0);
        AddPlainPoint(list, x1, y1);
        AddPlainPoint(list, x0, y1);
        // The press event is passed because its buttons decide whether the area is also erased.
        CutPolygon(ShapeContext(shape), list, cut->pressEvent);
        DeletePointList(list);
    }
    cut->hasCut = 1;
    RequestClipRedraw();
}

// Replaces the whole set of hooks with a copy. CutPolygon tests the pointers at each cut, so a
// change takes effect from the next one.
void SetFreehandAreaHooks(const cFreehandAreaHooks& hooks) {
    gFreehandAreaHooks = hooks;
}
