/*
 * Turns pointer events into straight strokes and closed outlines through two static records, one
 * for the line and one shared by the three polygon modes. The Select functions fill a record's
 * descriptor with the handlers below, and from then on the pen handlers advance its state with
 * each event. Both machines use state -1 to swallow events until the buttons are up, so a press
 * that ended or aborted one shape cannot start the next. The line draws and erases its own rubber
 * line on the views, while the polygons request a clip redraw and draw their outline from the
 * overlay callback. The stored events and vertices outlive the finished shape, which lets Apply
 * run it again without new pointer input.
 */
#include "tools/shapes/line_polygon.h"

#include <cmath>
#include <numbers>

#include "config/localisation.h"
#include "document/clip_views.h"
#include "document/neighbours.h"
#include "foundation/geometry.h"
#include "image/rgba_block.h"
#include "tools/framework/coverage_operations.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_switching.h"
#include "tools/shapes/internal/shape_parts.h"
#include "tools/shapes/pointer_constraints.h"
#include "tools/shapes/shape_neighbours.h"
#include "tools/shapes/shape_point_list.h"
#include "tools/shapes/shape_seams.h"

namespace {

using nShapeParts::FillVectorMode;
using nShapeParts::IsButtonHeld;
using nShapeParts::kAlt;
using nShapeParts::kCtrl;
using nShapeParts::kDrawingModeColor;
using nShapeParts::kDrawingModeErase;
using nShapeParts::kFirstButton;
using nShapeParts::kOutlineColour;
using nShapeParts::kSecondButton;
using nShapeParts::kShift;
using nShapeParts::kTextApplyProgress;
using nShapeParts::kVectorColour;
using nShapeParts::kVectorCursor;
using nShapeParts::ModifiersAre;
using nShapeParts::PointOf;
using nShapeParts::SetChannel;
using nShapeParts::ShapeContext;

// Mask for the three lowest button bits. CutOutline compares the masked value with the first
// button alone, so a press with two of these buttons down does not count as a plain first-button
// press.
constexpr uint32_t kPolygonHeldButtons = 7;

constexpr uint32_t kTextLine = 9581104;
constexpr uint32_t kTextPolygonFill = 9581105;
constexpr uint32_t kTextPolygonCut = 23785;
constexpr uint32_t kTextPolygonSelect = 24586;

// The preview of the rubber line: both preview flags.
constexpr int32_t kPreviewLine = 3;
// The rubber line on the views: drawn, erased.
constexpr uint32_t kViewLineShow = 1;
constexpr uint32_t kViewLineErase = 0;
// How near (in screen pixels, on both axes) a press closes the polygon on its first vertex.
constexpr double kCloseDistance = 5.0;

// One record each for the life of the program. The Select functions hand out pointers to them, so
// whatever is stored here survives a switch to another shape and back.
cLineShape gLine;
cPolygonShape gPolygon;
cPolygonShapeHooks gPolygonHooks;

// The cast is unchecked: it holds because the line handlers are installed on gLine and nowhere
// else. The same goes for Polygon and gPolygon.
cLineShape* Line(cShape* shape) {
    return static_cast<cLineShape*>(shape);
}

cPolygonShape* Polygon(cShape* shape) {
    return static_cast<cPolygonShape*>(shape);
}

// The name of a layer paint operation and its progress title: the display name, a blank and the apply text.
cWString ApplyTitle(const cShape* shape) {
    cWString title = GetShapeDisplayName(shape);
    title += u" ";
    title += GetLocalizedText(kTextApplyProgress);
    return title;
}

// ---- The line ----

void EraseRubberLine(cLineShape* line) {
    // Erasing uses the coordinates the line was drawn with, so rubberStart and rubberEnd must stay
    // untouched while rubberShown is 1. The flag makes a second call harmless.
    if (line->rubberShown != 0) {
        DrawLineOnViews(line->rubberStart.x, line->rubberStart.y, line->rubberEnd.x, line->rubberEnd.y, kViewLineErase);
        line->rubberShown = 0;
    }
}

void DrawRubberLine(cLineShape* line) {
    DrawLineOnViews(line->rubberStart.x, line->rubberStart.y, line->rubberEnd.x, line->rubberEnd.y, kViewLineShow);
    line->rubberShown = 1;
}

// Moves the rubber line and the tool's preview to the current start and end events. The old line
// has to go first, because the two assignments to the rubber events lose the position it was drawn
// at. The new line is drawn last, after the tool has updated its own preview.
void UpdateLinePreview(cLineShape* line) {
    EraseRubberLine(line);
    line->hoverEvent = line->endEvent;
    line->rubberStart = line->startEvent;
    line->rubberEnd = line->endEvent;
    cPaintContext* context = ShapeContext(line);
    cTool* tool = context->tool;
    // Without a live preview, or while the brush shape is displayed, the tool just hovers at the
    // line's end. Otherwise it previews the whole segment with the same fade, 1 to 0, that
    // PaintStoredLine will use.
    if (IsBrushShapeDisplayed() || tool->hasLivePreview == 0) {
        tool->Hover(context, line->hoverEvent, 0);
    } else {
        SetChannel(line->startEvent.fade, 1.0);
        SetChannel(line->endEvent.fade, 0.0);
        tool->PreviewSegment(context, line->startEvent, line->endEvent, kPreviewLine);
    }
    DrawRubberLine(line);
}

// The direction of the line from start to end as a fraction of a turn, counter-clockwise from the x axis with y up;
// a vertical line (a point too) points straight up or down.
double LineDirection(const cPenEvent& start, const cPenEvent& end) {
    // Canvas y grows downwards, so the difference is taken as start minus end to make up positive.
    // From (0, 0) to (5, 5) up is -5, the angle is -pi/4, one full turn is added and the result is
    // 0.875.
    const double up = start.y - end.y;
    // Handled apart from the arctangent: (10, 10) to (10, 4) gives 0.25 and the reverse gives
    // 0.75. A click without a drag has up equal to 0 and so also gets 0.25.
    if (end.x == start.x) {
        return up >= 0 ? 0.25 : 0.75;
    }
    double angle = std::atan2(up, end.x - start.x);
    if (angle < 0) {
        angle += 2 * std::numbers::pi;
    }
    const double turn = angle / (2 * std::numbers::pi);
    // A tiny negative angle plus 2 pi can round to exactly 2 pi. Folding 1.0 to 0 keeps the result
    // within 0 up to, but not including, 1.
    return turn >= 1.0 ? 0.0 : turn;
}

// Paints the stored line as one stroke of the current tool: from the start with full fade to the end with none, both
// carrying the line's direction.
void PaintStoredLine(cLineShape* line) {
    // The tool is looked up at the time of painting, so Apply repeats the old line with whichever
    // tool is current by then.
    cPaintContext* context = ShapeContext(line);
    cTool* tool = context->tool;
    if (tool == nullptr) {
        return;
    }
    cPenEvent& start = line->startEvent;
    cPenEvent& end = line->endEvent;
    // The stored events may still carry fade values from the preview or channels from the input.
    // They are cleared so that the stroke depends on position, fade and direction alone, and a
    // repeat through Apply starts from the same values.
    start.ClearChannels();
    end.ClearChannels();
    SetChannel(start.fade, 1.0);
    SetChannel(end.fade, 0.0);
    const double direction = LineDirection(start, end);
    SetChannel(start.direction, direction);
    SetChannel(end.direction, direction);
    tool->BeginStroke(context, start, 0);
    tool->Segment(context, start, end, 1);
    context->FlushDirtyRect();
    tool->EndStroke(context, end, 0);
    context->FlushDirtyRect();
}

void LinePenEvent(cShape* shape, cPenEvent& event) {
    cLineShape* line = Line(shape);
    cTool* tool = ShapeContext(shape)->tool;
    // Checked before the tool, so an aborted line returns to idle on release even when there is no
    // current tool. The releasing event itself is consumed.
    if (line->state == -1) {
        if (!IsButtonHeld(event)) {
            line->state = 0;
        }
        return;
    }
    if (tool == nullptr) {
        return;
    }
    // Idle: moves without a button hover, and the first held event becomes both ends of the line.
    // From here on Apply has a line to paint, even if the drag is later aborted.
    if (line->state == 0) {
        nShapeNeighbours::Hooks().ConstrainFreehandPointer(event, ModifiersAre(event, kShift));
        if (!IsButtonHeld(event)) {
            line->hoverEvent = event;
            tool->Hover(ShapeContext(shape), line->hoverEvent, 0);
            return;
        }
        line->state = 1;
        EraseRubberLine(line);
        line->startEvent = event;
        line->endEvent = event;
        line->applyPending = 1;
        UpdateLinePreview(line);
        return;
    }
    ConstrainLineFromAnchor(line->startEvent, event);
    // The release supplies the final end point. The rubber line is erased before the stroke is
    // painted, and the state goes straight to 0 because no button is left to wait for.
    if (!IsButtonHeld(event)) {
        EraseRubberLine(line);
        line->endEvent = event;
        PaintStoredLine(line);
        line->state = 0;
        return;
    }
    line->endEvent = event;
    UpdateLinePreview(line);
}

void LineHideFeedback(cShape* shape, const cWString* arguments) {
    (void)arguments;
    EraseRubberLine(Line(shape));
}

void LineRefreshArea(cShape* shape, int32_t x, int32_t y, int32_t width, int32_t height) {
    (void)x;
    (void)y;
    (void)width;
    (void)height;
    // Brings the feedback back after the views were repainted: the tool's hover first, then the
    // rubber line on top. The line is drawn without an erase, since the flag only says that it
    // ought to be visible.
    cLineShape* line = Line(shape);
    nShapeParts::HoverWithCurrentTool(shape, line->hoverEvent);
    if (line->rubberShown != 0) {
        DrawRubberLine(line);
    }
}

void LineAbort(cShape* shape, const cWString* arguments) {
    // Takes the rubber line off and leaves the start event, end event and applyPending alone.
    // State -1 makes the rest of the drag have no effect.
    LineHideFeedback(shape, arguments);
    Line(shape)->state = -1;
}

uint8_t LineApply(cShape* shape) {
    cLineShape* line = Line(shape);
    // applyPending is not cleared here, so each further Apply paints the same line again; it goes
    // back to 0 only in ResetLineShape. The result is 0 when no line was ever started.
    if (line->applyPending == 0) {
        return 0;
    }
    nShapeNeighbours::Hooks().RunLayerPaintOperation(GetShapeDisplayName(shape), ApplyTitle(shape),
                                                     [line]() { PaintStoredLine(line); });
    return 1;
}

// ---- The polygons ----

void DrawPolygonOverlay(cShape* shape);

// Appends the vertex and makes it the anchor from which the next edge is constrained. For the very
// first vertex the state is still 0, so the overlay call draws just the reticule.
void AddVertex(cPolygonShape* polygon, const cPenEvent& event) {
    AddEventPoint(polygon->vertices, event);
    polygon->lastVertexEvent = event;
    DrawPolygonOverlay(polygon);
}

// Fill and select: one stroke of the tool that fills the outline, with the vector from the last vertex event to the
// end event.
void FillPolygonOutline(cPolygonShape* polygon) {
    cPaintContext* context = ShapeContext(polygon);
    cTool* tool = context->tool;
    tool->BeginStroke(context, polygon->firstEvent, 0);
    tool->FillPolygon(context, polygon->vertices, polygon->lastVertexEvent.x, polygon->lastVertexEvent.y,
                      polygon->endEvent.x, polygon->endEvent.y, 0);
    context->FlushDirtyRect();
    tool->EndStroke(context, polygon->firstEvent, 0);
}

// Chooses between copying and cutting. A polygon started with the first button alone copies in
// colour mode, cuts in erase mode and does nothing in other modes; one started with another button
// or a combination cuts in any mode. Without the hook a copy has no effect, and a cut clears the
// outline's interior to transparent.
void CutOutline(cPolygonShape* polygon) {
    cPaintContext* context = ShapeContext(polygon);
    const uint32_t mode = context->tool->drawingMode;
    const bool leftOnly = (polygon->firstEvent.buttons & kPolygonHeldButtons) == kFirstButton;
    bool cut = false;
    if (!leftOnly || mode == kDrawingModeErase) {
        cut = true;
    } else if (mode != kDrawingModeColor) {
        return;
    }
    if (gPolygonHooks.makeBrushFromOutline != nullptr) {
        gPolygonHooks.makeBrushFromOutline(context, polygon->vertices, cut);
    } else if (cut) {
        CutPointListFromImage(cRGBAPixel{0, 0, 0, 0}, polygon->vertices, context, 0);
    }
}

// What the polygon does once its outline is complete. An outline with fewer than three distinct vertices covers no
// area: nothing is filled, cut or selected.
void FinishPolygon(cPolygonShape* polygon) {
    // Shared by the pen handler and Apply. The vertex list is kept, so the same outline can be run
    // again until the next polygon begins.
    cPaintContext* context = ShapeContext(polygon);
    if (context->tool == nullptr || !HasPolygonArea(polygon->vertices)) {
        return;
    }
    switch (polygon->polygonMode) {
    case kPolygonFill:
        FillPolygonOutline(polygon);
        // Remembers the vector just used, so that PolygonApply can load it for a later repeat of
        // the fill.
        StoreShapeFillVector(polygon->lastVertexEvent, polygon->endEvent);
        break;
    case kPolygonCut:
        CutOutline(polygon);
        break;
    default:
        FillPolygonOutline(polygon);
        context->tool->Hover(context, polygon->firstEvent, 0);
        break;
    }
}

// After the last vertex of a fill: a fill that needs a vector waits for it, any other finishes.
void CheckFillVector(cPolygonShape* polygon) {
    polygon->vectorMode = FillVectorMode(polygon, polygon->firstEvent);
    // The button that set the last vertex is normally still down, so state 3 waits for its release
    // before the vector press is accepted. The fill itself then runs from the release in state 5.
    if (polygon->vectorMode != 0) {
        polygon->cursor = kVectorCursor;
        polygon->state = 3;
        return;
    }
    FinishPolygon(polygon);
    polygon->state = -1;
}

// The last vertex ends the polygon: the cut and the selection finish at once, the fill checks for its vector.
void EndPolygon(cPolygonShape* polygon) {
    if (polygon->polygonMode == kPolygonFill) {
        CheckFillVector(polygon);
    } else {
        FinishPolygon(polygon);
        polygon->state = -1;
    }
}

// Tests a square around the first vertex, with its border included. With a distance of 5 and a
// first vertex at (100, 100), a press at (105, 95) closes the polygon and one at (106, 100) does
// not. The hook converts the distance so that the square keeps its size on screen at any zoom.
bool NearFirstVertex(const cPolygonShape* polygon, const cPenEvent& event) {
    const double distance = gPolygonHooks.screenToCanvasLength != nullptr
                                ? gPolygonHooks.screenToCanvasLength(kCloseDistance)
                                : kCloseDistance;
    const cShapePoint* first = polygon->vertices != nullptr ? polygon->vertices->First() : nullptr;
    if (first == nullptr) {
        return false;
    }
    return std::fabs(event.x - first->x) <= distance && std::fabs(event.y - first->y) <= distance;
}

// Handles one event in state 2. The second button adds a vertex at the pointer and ends the
// polygon; the first button closes the polygon when near its start and otherwise adds a vertex;
// without a button the rubber end just follows the pointer.
void CollectVertex(cPolygonShape* polygon, cPenEvent& event) {
    if ((event.buttons & kSecondButton) != 0) {
        AddVertex(polygon, event);
        EndPolygon(polygon);
        return;
    }
    if (!IsButtonHeld(event)) {
        polygon->endEvent = event;
        return;
    }
    if ((event.buttons & kFirstButton) == 0) {
        return;
    }
    // Ctrl turns off closing near the first vertex, so vertices can be set close to the start. It
    // also keeps the state at 2, which makes a drag with the first button add a vertex for every
    // event; without Ctrl, state 1 waits for the release so that one press gives one vertex.
    const bool ctrl = (event.modifiers & kCtrl) != 0;
    if (!ctrl && NearFirstVertex(polygon, event)) {
        if (polygon->polygonMode == kPolygonFill) {
            cPaintContext* context = ShapeContext(polygon);
            context->tool->ContinueStroke(context, event, 0);
            // A fill gets the first event again as an explicit closing vertex. Cut and select
            // finish with the list as it stands.
            AddVertex(polygon, polygon->firstEvent);
            CheckFillVector(polygon);
        } else {
            FinishPolygon(polygon);
            polygon->state = -1;
        }
        return;
    }
    AddVertex(polygon, event);
    if (!ctrl) {
        polygon->state = 1;
    }
}

// The state machine behind all three modes. A plain polygon runs 0, 1, 2, then alternates between
// 2 and 1 for each vertex, and ends in -1; a fill with a vector goes on through 3, 4 and 5 first.
// The event is constrained before it is stored, so the overlay shows the same position that will
// be used.
void PolygonPenEvent(cShape* shape, cPenEvent& event) {
    cPolygonShape* polygon = Polygon(shape);
    nShapeNeighbours::cShapeHooks& hooks = nShapeNeighbours::Hooks();
    if (polygon->state == -1) {
        if (!IsButtonHeld(event)) {
            polygon->state = 0;
        }
        return;
    }
    if (ShapeContext(shape)->tool == nullptr) {
        return;
    }
    switch (polygon->state) {
    case 0:
        hooks.ConstrainFreehandPointer(event, ModifiersAre(event, kShift));
        polygon->currentEvent = event;
        if (IsButtonHeld(event)) {
            // The previous outline is freed only now, at the first press of a new one, because
            // Apply may still need it up to this point.
            DeletePointList(polygon->vertices);
            polygon->vertices = CreatePointList(GetShapeDisplayName(shape));
            polygon->firstEvent = event;
            polygon->lastVertexEvent = event;
            polygon->endEvent = event;
            AddVertex(polygon, event);
            polygon->state = (event.modifiers & kCtrl) != 0 ? 2 : 1;
        }
        break;
    // The vertex was already added at the press, so the drag only moves the rubber end and the
    // release adds nothing.
    case 1:
        ConstrainLineFromAnchor(polygon->lastVertexEvent, event);
        polygon->currentEvent = event;
        if (IsButtonHeld(event)) {
            polygon->endEvent = event;
        } else {
            polygon->state = 2;
        }
        break;
    case 2:
        ConstrainLineFromAnchor(polygon->lastVertexEvent, event);
        polygon->currentEvent = event;
        CollectVertex(polygon, event);
        break;
    case 3:
        hooks.ConstrainFreehandPointer(event, ModifiersAre(event, kShift));
        polygon->currentEvent = event;
        if (!IsButtonHeld(event)) {
            polygon->state = 4;
        }
        break;
    case 4:
        hooks.ConstrainFreehandPointer(event, ModifiersAre(event, kShift));
        polygon->currentEvent = event;
        if (IsButtonHeld(event)) {
            polygon->state = 5;
            // From the vector press on, lastVertexEvent holds the vector's start and no longer a
            // vertex. That makes it the anchor for the constraint in state 5 and the first pair of
            // coordinates FillPolygon receives; the outline itself is safe in the vertex list.
            polygon->lastVertexEvent = event;
            polygon->endEvent = event;
        }
        break;
    default:
        ConstrainLineFromAnchor(polygon->lastVertexEvent, event);
        polygon->currentEvent = event;
        polygon->endEvent = event;
        if (!IsButtonHeld(event)) {
            polygon->cursor = 0;
            FinishPolygon(polygon);
            polygon->state = -1;
        }
        break;
    }
    // Reached after the state change, so when a polygon has just finished the redraw finds state
    // -1 and the outline disappears.
    hooks.RequestClipRedraw();
}

void PolygonRefreshArea(cShape* shape, int32_t x, int32_t y, int32_t width, int32_t height) {
    (void)shape;
    (void)x;
    (void)y;
    (void)width;
    (void)height;
    nShapeNeighbours::Hooks().RequestClipRedraw();
}

// Draws what the state calls for: the reticule in every state but -1, the edges from state 1 on,
// and the vector in state 5. Called both as the redraw callback and directly after a new vertex.
void DrawPolygonOverlay(cShape* shape) {
    cPolygonShape* polygon = Polygon(shape);
    cHudContext* overlay = ShapeContext(shape)->clipAlias;
    if (overlay == nullptr || polygon->state == -1) {
        return;
    }
    DrawShapeReticule(overlay, PointOf(polygon->currentEvent));
    if (polygon->state < 1 || polygon->vertices == nullptr) {
        return;
    }
    const cShapePoint* first = polygon->vertices->First();
    const cShapePoint* last = polygon->vertices->Last();
    if (first == nullptr) {
        return;
    }
    // Stops at the last vertex, so Next is not null inside the loop. A single vertex gives no edge
    // here, only the rubber line below.
    for (const cShapePoint* p = first; p != last; p = p->Next()) {
        const cShapePoint* next = p->Next();
        overlay->DrawLine(cPoint2D(p->x, p->y), cPoint2D(next->x, next->y), cHudStyle(kOutlineColour));
    }
    // Up to state 3 the open end follows the pointer. From state 4 the outline is complete, so the
    // pointer is free for the vector and the closing edge is drawn instead.
    if (polygon->state <= 3) {
        overlay->DrawLine(cPoint2D(last->x, last->y), PointOf(polygon->currentEvent), cHudStyle(kOutlineColour));
    } else {
        overlay->DrawLine(cPoint2D(last->x, last->y), cPoint2D(first->x, first->y), cHudStyle(kOutlineColour));
    }
    if (polygon->state == 5) {
        overlay->DrawLine(PointOf(polygon->lastVertexEvent), PointOf(polygon->endEvent), cHudStyle(kVectorColour));
    }
}

void PolygonDeactivate(cShape* shape, const cWString* arguments) {
    (void)arguments;
    shape->cursor = 0;
}

// Starts idle and switches to the tool that the mode works with. The vertices of the last polygon
// stay in the record.
void PolygonActivate(cShape* shape) {
    cPolygonShape* polygon = Polygon(shape);
    polygon->state = 0;
    switch (polygon->polygonMode) {
    case kPolygonFill:
        ActivateFloodFillTool();
        break;
    case kPolygonCut:
        ActivateBrushCutTool();
        break;
    default:
        ActivateSelectionTool();
        break;
    }
}

void PolygonEraseLast(cShape* shape, const cWString* arguments) {
    (void)arguments;
    cPolygonShape* polygon = Polygon(shape);
    if (polygon->vertices != nullptr) {
        RemovePoint(polygon->vertices, polygon->vertices->Last());
    }
    nShapeNeighbours::Hooks().RequestClipRedraw();
}

void PolygonAbort(cShape* shape, const cWString* arguments) {
    (void)arguments;
    shape->cursor = 0;
    Polygon(shape)->state = -1;
}

// Finishes or repeats the polygon without the pointer. It returns 1 when the polygon was run, and
// 0 when there is no outline or when the fill first needs a vector.
uint8_t PolygonApply(cShape* shape) {
    cPolygonShape* polygon = Polygon(shape);
    if (polygon->state < 3) {
        if (polygon->vertices == nullptr) {
            return 0;
        }
        // Closes the outline with a copy of the first point. HasPolygonArea skips points at the
        // first position, so the copy cannot make a two-point outline count as a polygon.
        AddEventPoint(polygon->vertices, polygon->firstEvent);
        polygon->vectorMode = FillVectorMode(shape, polygon->firstEvent);
        if (polygon->vectorMode != 0) {
            polygon->cursor = kVectorCursor;
            // Goes directly to state 4, passing over the wait for a release. If Apply is called
            // again before a vector is dragged, the state is no longer below 3 and the stored
            // vector is used instead.
            polygon->state = 4;
            return 0;
        }
        polygon->cursor = 0;
    } else {
        polygon->cursor = 0;
        LoadShapeFillVector(polygon->lastVertexEvent, polygon->endEvent);
    }
    // Only the fill runs as a layer paint operation with a name and a progress title; cut and
    // select are run directly.
    if (polygon->polygonMode == kPolygonFill) {
        nShapeNeighbours::Hooks().RunLayerPaintOperation(GetShapeDisplayName(shape), ApplyTitle(shape),
                                                         [polygon]() { FinishPolygon(polygon); });
    } else {
        FinishPolygon(polygon);
    }
    polygon->state = 0;
    return 1;
}

} // namespace

void ResetLineShape() {
    cLineShape& line = gLine;
    // This assignment resets just the cShape part. The line's own fields are cleared one by one
    // below, so a new field needs its own line here.
    static_cast<cShape&>(line) = cShape{};
    line.hoverEvent.Clear();
    line.rubberStart.Clear();
    line.rubberEnd.Clear();
    line.startEvent.Clear();
    line.endEvent.Clear();
    line.state = 0;
    line.applyPending = 0;
    line.rubberShown = 0;
}

void ResetPolygonShape() {
    cPolygonShape& polygon = gPolygon;
    // The list is owned by the record and must be freed before the pointer is set to null further
    // down; otherwise it would leak.
    DeletePointList(polygon.vertices);
    static_cast<cShape&>(polygon) = cShape{};
    polygon.firstEvent.Clear();
    polygon.lastVertexEvent.Clear();
    polygon.endEvent.Clear();
    polygon.currentEvent.Clear();
    polygon.state = 0;
    polygon.vertices = nullptr;
    polygon.vectorMode = 0;
    polygon.polygonMode = kPolygonFill;
}

cShape* SelectLineShape() {
    // The record is reset on the first selection only. Later selections refresh the descriptor and
    // leave the events and applyPending, so the last line can still be applied.
    static bool started = false;
    if (!started) {
        ResetLineShape();
        started = true;
    }
    cShape& shape = gLine;
    shape.displayName = &GetLocalizedText(kTextLine);
    shape.key = "line";
    shape.cursor = 0;
    shape.deferredEvents = 0;
    shape.paints = 1;
    shape.PenEvent = LinePenEvent;
    shape.Idle = nullptr;
    shape.HideFeedback = LineHideFeedback;
    shape.RefreshArea = LineRefreshArea;
    shape.DrawFeedback = nullptr;
    shape.Deactivate = ShapeNoOp;
    shape.Activate = nullptr;
    shape.Suspend = nullptr;
    shape.EraseLast = nullptr;
    shape.Abort = LineAbort;
    shape.Apply = LineApply;
    shape.Undo = nullptr;
    shape.Redo = nullptr;
    return &shape;
}

cShape* SelectPolygonShape(int32_t mode) {
    static bool started = false;
    if (!started) {
        ResetPolygonShape();
        started = true;
    }
    // Indexed by the mode, so the rows must stay in the order of kPolygonFill, kPolygonCut and
    // kPolygonSelect. Only the fill is marked as painting.
    static constexpr struct {
        const char* key;
        uint32_t text;
        uint8_t paints;
    } kModes[] = {
        {"linefill", kTextPolygonFill, 1},
        {"cutpoly", kTextPolygonCut, 0},
        {"selectpoly", kTextPolygonSelect, 0},
    };
    // Keeps the table index in range: a mode of -1 or 3 selects the fill.
    if (mode < kPolygonFill || mode > kPolygonSelect) {
        mode = kPolygonFill;
    }
    // All modes write to the same record, so a pointer from an earlier call takes on the new key,
    // name and mode. Its state returns to idle in PolygonActivate, not here.
    cPolygonShape& polygon = gPolygon;
    polygon.displayName = &GetLocalizedText(kModes[mode].text);
    polygon.key = kModes[mode].key;
    polygon.cursor = 0;
    polygon.deferredEvents = 0;
    polygon.paints = kModes[mode].paints;
    polygon.PenEvent = PolygonPenEvent;
    polygon.Idle = [](cShape*) {};
    polygon.HideFeedback = ShapeNoOp;
    polygon.RefreshArea = PolygonRefreshArea;
    polygon.DrawFeedback = DrawPolygonOverlay;
    polygon.Deactivate = PolygonDeactivate;
    polygon.Activate = PolygonActivate;
    polygon.Suspend = nullptr;
    polygon.EraseLast = PolygonEraseLast;
    polygon.Abort = PolygonAbort;
    polygon.Apply = PolygonApply;
    polygon.Undo = nullptr;
    polygon.Redo = nullptr;
    polygon.polygonMode = mode;
    return &polygon;
}

cShape* SelectPolygonFillShape() {
    return SelectPolygonShape(kPolygonFill);
}

cShape* SelectPolygonCutShape() {
    return SelectPolygonShape(kPolygonCut);
}

cShape* SelectPolygonSelectShape() {
    return SelectPolygonShape(kPolygonSelect);
}

// Looks for a point that differs from the first and then for another that differs from both. The
// points (0, 0), (4, 0), (0, 0), (4, 0) give false; adding (4, 3) gives true. Positions are
// compared exactly, and a null or empty list gives false.
bool HasPolygonArea(const cShapePointList* list) {
    if (list == nullptr) {
        return false;
    }
    const cShapePoint* first = list->First();
    if (first == nullptr) {
        return false;
    }
    const cShapePoint* second = nullptr;
    for (const cShapePoint* p = first->Next(); p != nullptr; p = p->Next()) {
        if (p->x == first->x && p->y == first->y) {
            continue;
        }
        if (second == nullptr) {
            second = p;
        } else if (p->x != second->x || p->y != second->y) {
            return true;
        }
    }
    return false;
}

// Replaces both hooks at once. A member left null falls back to its default, so a
// default-constructed struct restores the start state.
void SetPolygonShapeHooks(const cPolygonShapeHooks& hooks) {
    gPolygonHooks = hooks;
}
