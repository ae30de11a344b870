/*
 * Lets the pen place the current layer's image: dragging handles changes the position tool's
 * transform, and Apply renders that transform into the layers. The transform being edited lives in
 * the tool. Each step reads it with FillPositionTransform, changes a copy and writes it back with
 * ApplyPositionTransform. Between events this code keeps the stored placement that Apply uses and
 * repeats, the transform at the press that drags are measured from, and the last pen event.
 * SelectPositionShape hands the callbacks to the shape framework; a press picks the gesture, later
 * held events drag it, and the release ends it with a final hover.
 */
#include "tools/shapes/position_shape.h"

#include <cmath>
#include <numbers>

#include "config/localisation.h"
#include "document/frame_composition.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/undo.h"
#include "gui/cursor_shapes.h"
#include "gui/menu.h"
#include "shell/desktop_services.h"
#include "shell/input_queue.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_neighbours.h"
#include "tools/framework/tool_registry.h"
#include "tools/framework/tool_switching.h"
#include "tools/position/position_tool.h"
#include "tools/shapes/internal/shape_parts.h"
#include "tools/shapes/shape_layer_scope.h"
#include "tools/shapes/shape_neighbours.h"

namespace {

// State shared by the exported accessors and the callbacks below. Both transforms go through
// InitPositionTransform in the constructor, so a read before the first press or Apply finds an
// initialised one.
struct cPositionShapeState {
    cPositionShapeState() {
        InitPositionTransform(&held);
        InitPositionTransform(&dragStart);
    }
    cPositionTransform held;
    cPositionTransform dragStart;
    cPenEvent sample{};
};

// A function-local static is built on its first call, so code in another source file that gets
// here during its own static initialisation still finds a constructed object.
cPositionShapeState& State() {
    static cPositionShapeState state;
    return state;
}

// Made at start-up, not on the first use, as the program's start sets the shape's records.
[[maybe_unused]] const cPositionShapeState& gStartState = State();

} // namespace

cPositionTransform& GetPositionShapeTransform() {
    return State().held;
}

// Written once per gesture, at the press. Drag only reads it, so changing it in the middle of a
// drag makes the placement jump.
cPositionTransform& GetPositionShapeDragStart() {
    return State().dragStart;
}

// Clears only the stored placement; the tool's own transform, the drag start and the sample stay.
// The next Apply then takes the tool's transform as the stored one if the cleared source width is
// 0.
void ResetStoredPlacement() {
    InitPositionTransform(&State().held);
}

cPenEvent& GetPositionShapeSample() {
    return State().sample;
}

// Works on the main paint context and the current tool, not on the shape's context. With preview
// set, it replays the last pen event as a final hover, so the preview follows a changed setting
// without the pen moving.
void RefreshPositionShape(bool preview) {
    cPaintContext& ctx = GetMainPaintContext();
    ctx.RequestRedraw();
    if (!preview) {
        return;
    }
    if (cTool* tool = GetCurrentTool(); tool != nullptr && tool->Hover != nullptr) {
        tool->Hover(&ctx, State().sample, 1);
    }
}

namespace {

constexpr uint32_t kTextPositionShape = 23920;
constexpr uint32_t kTextPositionUndo = 10085058;
constexpr uint32_t kTextApplyProgressPosition = 23210;
constexpr uint32_t kPositionIdentityColour = 0xFF00FF00;
constexpr uint32_t kPositionPlacedColour = 0xFFFF0000;
constexpr int32_t kPositionWaitCursor = 2;
constexpr uint32_t kPositionFirstButton = 1;
constexpr uint32_t kPositionSecondButton = 2;

// There is one record, gPositionShape, and the callbacks cast their cShape pointer back to this
// type, so they may be registered for no other shape object. The gesture and corner mean something
// only while dragging is non-zero; a release leaves their old values behind.
struct cPositionShapeRecord : cShape {
    int32_t gesture;
    int32_t corner; // 1 to 4 during a scale
    int32_t dragging;
    cPenEvent pressEvent;
    cPenEvent currentEvent;
};

cPositionShapeRecord gPositionShape;

cPositionTool* ShapeTool(cShape* shape) {
    return ContextPositionTool(nShapeParts::ShapeContext(shape));
}

cPoint2D QuadCentre(const cPositionTransform& t) {
    cPoint2D sum;
    for (const cPoint2D& corner : t.Corners) {
        sum.x += corner.x / 4;
        sum.y += corner.y / 4;
    }
    return sum;
}

// The middle of the side between the second and third corners, which is the right-hand side while
// the placement is not turned. It follows the quad as that rotates.
cPoint2D RotationHandle(const cPositionTransform& t) {
    return {(t.Corners[1].x + t.Corners[2].x) / 2, (t.Corners[1].y + t.Corners[2].y) / 2};
}

// Tests a square, not a circle, with its edges included: at tolerance 5, a point 5 off on both
// axes still hits.
bool Near(const cPoint2D& a, double x, double y, double tolerance) {
    return std::fabs(a.x - x) <= tolerance && std::fabs(a.y - y) <= tolerance;
}

// Counts the edges along which the point lies ahead of the edge's start, by dot product, so it
// relies on right-angled corners. For a box from (0, 0) to (10, 10), the point (5, 5) scores 4 and
// is inside, while (12, 5) scores 3 and is outside. A point exactly on a side scores less than 4
// and counts as outside. A quad collapsed to one point scores 0 and counts as inside everywhere.
bool InsideQuad(const cPositionTransform& t, double x, double y) {
    int32_t positive = 0;
    for (int32_t i = 0; i < 4; ++i) {
        const cPoint2D& a = t.Corners[i];
        const cPoint2D& b = t.Corners[(i + 1) % 4];
        if ((b.x - a.x) * (x - a.x) + (b.y - a.y) * (y - a.y) > 0) {
            ++positive;
        }
    }
    return positive == 4 || positive == 0;
}

// The order of the tests is the priority where handles overlap: corners, rotation handle, pivot,
// centre, then the inside of the quad. So when the pivot sits on the centre, a press there moves
// the pivot. The corner is written only on a corner hit; the caller must set it to 0 beforehand.
int32_t GestureAt(const cPositionTransform& t, const cPenEvent& event, double tolerance, int32_t& corner) {
    for (int32_t i = 0; i < 4; ++i) {
        if (Near(t.Corners[i], event.x, event.y, tolerance)) {
            corner = i + 1;
            return kPositionGestureScale;
        }
    }
    if (Near(RotationHandle(t), event.x, event.y, tolerance)) {
        return kPositionGestureRotate;
    }
    if (Near(t.PivotPoint, event.x, event.y, tolerance)) {
        return kPositionGesturePivot;
    }
    if (Near(QuadCentre(t), event.x, event.y, tolerance)) {
        return kPositionGestureOrbit;
    }
    if (!InsideQuad(t, event.x, event.y)) {
        return kPositionGestureNone;
    }
    // The modifiers are compared as an exact set, so adding Alt to a Ctrl combination no longer
    // matches and the press becomes a plain move. A scale begun here has no corner, so no corner
    // handle is highlighted.
    const uint32_t modifiers = event.modifiers & (nShapeParts::kShift | nShapeParts::kCtrl | nShapeParts::kAlt);
    if (modifiers == nShapeParts::kCtrl && (event.buttons & kPositionSecondButton) != 0) {
        return kPositionGestureScale;
    }
    if (modifiers == (nShapeParts::kShift | nShapeParts::kCtrl) && (event.buttons & kPositionFirstButton) != 0) {
        return kPositionGestureRotate;
    }
    if (modifiers == nShapeParts::kCtrl && (event.buttons & kPositionFirstButton) != 0) {
        return kPositionGestureOrbit;
    }
    return kPositionGestureMove;
}

// Keeps the scale ratio finite: a press right on the centre would otherwise divide by zero. Such a
// distance counts as 1 pixel.
double DistanceOrOne(double dx, double dy) {
    const double d = std::sqrt(dx * dx + dy * dy);
    return d < 1e-5 ? 1.0 : d;
}

// Computes the new value from the press transform plus the whole way since the press, not from the
// previous event, so rounding does not pile up and returning to the press point restores the start
// value. The fields a gesture does not touch come from the tool as it is now.
void Drag(cPositionShapeRecord& s, cPositionTool* tool, cPaintContext* ctx) {
    const cPositionTransform& press = GetPositionShapeDragStart();
    cPositionTransform t;
    FillPositionTransform(tool, ctx, &t);
    // Whole pixels, rounded down also for negative motion: from 10.0 to 12.7 gives 2, from 10.0 to
    // 9.7 gives -1. Moves and pivot drags use these; the turning and scaling gestures use the
    // exact positions.
    const double dx = std::floor(s.currentEvent.x - s.pressEvent.x);
    const double dy = std::floor(s.currentEvent.y - s.pressEvent.y);
    switch (s.gesture) {
    case kPositionGestureMove:
        t.OffsetX = press.OffsetX + dx;
        t.OffsetY = press.OffsetY + dy;
        t.ChangedParts = kPositionChangedOffset;
        break;
    // Adds the angle the pointer has swept around the placed centre. A press to the right of it
    // (180 in DirectionDegrees) dragged to straight above (270) adds 90 degrees.
    case kPositionGestureRotate: {
        const double cx = t.SourceLeft + t.OffsetX + t.SourceWidth / 2.0;
        const double cy = t.SourceTop + t.OffsetY + t.SourceHeight / 2.0;
        t.Rotation = press.Rotation + DirectionDegrees(cx, cy, s.currentEvent.x, s.currentEvent.y) -
                     DirectionDegrees(cx, cy, s.pressEvent.x, s.pressEvent.y);
        break;
    }
    // The scale grows with the distance from the quad's centre: pressed 50 pixels away and dragged
    // to 75, the press scale is multiplied by 1.5.
    case kPositionGestureScale: {
        const cPoint2D c = QuadCentre(t);
        t.Scale = press.Scale * DistanceOrOne(s.currentEvent.x - c.x, s.currentEvent.y - c.y) /
                  DistanceOrOne(s.pressEvent.x - c.x, s.pressEvent.y - c.y);
        break;
    }
    case kPositionGesturePivot:
        t.PivotX = press.PivotX + dx;
        t.PivotY = press.PivotY + dy;
        t.ChangedParts = kPositionChangedPivot;
        break;
    case kPositionGestureOrbit: {
        const double cx = t.SourceLeft + t.PivotX + t.SourceWidth / 2.0;
        const double cy = t.SourceTop + t.PivotY + t.SourceHeight / 2.0;
        t.PivotAngle = press.PivotAngle + DirectionDegrees(cx, cy, s.currentEvent.x, s.currentEvent.y) -
                       DirectionDegrees(cx, cy, s.pressEvent.x, s.pressEvent.y);
        t.ChangedParts = kPositionChangedPivotAngle;
        break;
    }
    // A press that hit nothing still runs as a drag, but changes nothing.
    default:
        return;
    }
    ApplyPositionTransform(tool, ctx, &t, false);
}

void PositionHover(cShape* shape, int32_t final) {
    cPaintContext* ctx = nShapeParts::ShapeContext(shape);
    if (ctx->tool != nullptr && ctx->tool->Hover != nullptr) {
        ctx->tool->Hover(ctx, gPositionShape.currentEvent, final);
    }
}

// Besides the reset click this is a two-state machine on dragging: idle until a button is held,
// then dragging until an event arrives with none held. The sample is stored before any of the
// early returns that follow, so RefreshPositionShape can replay hover events as well.
void PositionPenEvent(cShape* shape, cPenEvent& event) {
    auto& s = *static_cast<cPositionShapeRecord*>(shape);
    cPositionTool* tool = ShapeTool(shape);
    cPaintContext* ctx = nShapeParts::ShapeContext(shape);
    if (tool == nullptr) {
        return;
    }
    GetPositionShapeSample() = event;
    const bool held = nShapeParts::IsButtonHeld(event);
    // Alt is not looked at, so Alt with the second button opens the menu too. With Ctrl or Shift
    // the second button falls through to the gestures. During a drag the menu stays shut.
    const bool resetClick = (event.buttons & kPositionSecondButton) != 0 &&
                            (event.modifiers & (nShapeParts::kShift | nShapeParts::kCtrl)) == 0;
    if (s.dragging == 0 && resetClick) {
        cAIMenu menu;
        BuildPositionResetMenu(&menu);
        const int32_t chosen = menu.Popup(0);
        menu.Destroy();
        RunPositionShapeReset(ctx, chosen);
        nShapeParts::RequestClipRedraw();
        PositionHover(shape, 1);
        return;
    }
    if (s.dragging == 0) {
        if (!held) {
            return;
        }
        cPositionTransform t;
        FillPositionTransform(tool, ctx, &t);
        GetPositionShapeDragStart() = t;
        s.pressEvent = event;
        s.currentEvent = event;
        s.corner = 0;
        s.gesture = GestureAt(t, event, nShapeParts::HitTolerance(shape), s.corner);
        // Set even when the gesture is none, so a press outside that slides onto a handle does not
        // grab it halfway.
        s.dragging = 1;
        nShapeParts::RequestClipRedraw();
        return;
    }
    s.currentEvent = event;
    if (held) {
        Drag(s, tool, ctx);
        nShapeParts::RequestClipRedraw();
        PositionHover(shape, 0);
        return;
    }
    // The release does not call Drag: the placement stays as the last held event left it, and only
    // the final hover uses the release position.
    s.dragging = 0;
    nShapeParts::RequestClipRedraw();
    PositionHover(shape, 1);
}

void PositionRefreshArea(cShape* shape, int32_t x, int32_t y, int32_t width, int32_t height) {
    (void)x;
    (void)y;
    (void)width;
    (void)height;
    PositionHover(shape, 0);
}

// Draws the untouched source box and the placed quad over each other, then the handles that
// GestureAt tests. Both take their points from QuadCentre and RotationHandle, so what is drawn and
// what can be grabbed stay together.
void PositionDrawFeedback(cShape* shape) {
    cPositionTool* tool = ShapeTool(shape);
    cPaintContext* ctx = nShapeParts::ShapeContext(shape);
    cHudContext* overlay = ctx->clipAlias;
    if (tool == nullptr || overlay == nullptr) {
        return;
    }
    cPositionTransform t;
    FillPositionTransform(tool, ctx, &t);
    const cHudStyle source(nToolNeighbours::HudColour(kPositionIdentityColour));
    const cHudStyle placed(
        nToolNeighbours::HudColour(IsPositionIdentity(tool) ? kPositionIdentityColour : kPositionPlacedColour));
    const cPoint2D box[4] = {{double(t.SourceLeft), double(t.SourceTop)},
                             {double(t.SourceLeft + t.SourceWidth), double(t.SourceTop)},
                             {double(t.SourceLeft + t.SourceWidth), double(t.SourceTop + t.SourceHeight)},
                             {double(t.SourceLeft), double(t.SourceTop + t.SourceHeight)}};
    for (int32_t i = 0; i < 4; ++i) {
        overlay->DrawLine(box[i], box[(i + 1) % 4], source);
        overlay->DrawLine(t.Corners[i], t.Corners[(i + 1) % 4], placed);
    }
    const cPoint2D centre = QuadCentre(t);
    const cPoint2D handle = RotationHandle(t);
    overlay->DrawLine(centre, handle, placed);
    overlay->DrawLine(t.PivotPoint, centre, placed);
    const cPositionShapeRecord& s = gPositionShape;
    for (int32_t i = 0; i < 4; ++i) {
        overlay->DrawPointHandle(t.Corners[i], 0, placed,
                                 s.dragging != 0 && s.gesture == kPositionGestureScale && s.corner == i + 1 ? 1 : 0);
    }
    overlay->DrawPointHandle(handle, 3, placed, s.dragging != 0 && s.gesture == kPositionGestureRotate ? 1 : 0);
    overlay->DrawPointHandle(centre, 3, placed, s.dragging != 0 && s.gesture == kPositionGestureOrbit ? 1 : 0);
    overlay->DrawPointHandle(t.PivotPoint, 0, placed, s.dragging != 0 && s.gesture == kPositionGesturePivot ? 1 : 0);
    // A turn shows its circle: about the centre through the first corner, or about the pivot through the centre, in
    // the placement's colour at half strength.
    if (s.dragging != 0 && (s.gesture == kPositionGestureRotate || s.gesture == kPositionGestureOrbit)) {
        const cPoint2D& about = s.gesture == kPositionGestureRotate ? centre : t.PivotPoint;
        const cPoint2D& through = s.gesture == kPositionGestureRotate ? t.Corners[0] : centre;
        const double radius = std::hypot(through.x - about.x, through.y - about.y);
        // Halves each of the four colour bytes in one shift. The mask drops the bit that slides in
        // from the byte above: 0xFFFF0000 shifts to 0x7FFF8000 and is masked to 0x7F7F0000.
        const cHudStyle half((placed.mColor >> 1) & 0x7F7F7F7Fu);
        overlay->DrawEllipse(about, radius, radius, 0.0, half, 0);
    }
}

// While the shape is current, a whole-clip update lets the tool draw its preview of the placement again instead of
// recomposing the clip over it; without a tool the region is updated.
void PositionAreaUpdate(int32_t x, int32_t y, int32_t width, int32_t height) {
    cPaintContext* ctx = nShapeParts::ShapeContext(&gPositionShape);
    if (ctx != nullptr && ctx->tool != nullptr && ctx->tool->Hover != nullptr) {
        ctx->tool->Hover(ctx, gPositionShape.currentEvent, 0);
        return;
    }
    if (cMultiProject* clip = GetCurrentProject(); clip != nullptr) {
        clip->UpdateRegion(x, y, width, height, 0);
    }
}

void PositionActivate(cShape* shape) {
    auto& s = *static_cast<cPositionShapeRecord*>(shape);
    // A drag cut short by switching shapes must not go on here, or the next held event would be
    // measured from an old press.
    s.dragging = 0;
    ActivatePositionTool();
    SetUpdateCallback(PositionAreaUpdate);
    nShapeParts::RequestClipRedraw();
    PositionHover(shape, 1);
}

void PositionSuspend(cShape* shape) {
    (void)shape;
    // Removes the callback only while it is still this shape's own, so one installed by someone
    // else in the meantime survives.
    if (GetUpdateCallback() == PositionAreaUpdate) {
        SetUpdateCallback(nullptr);
    }
}

// Puts the tool's transform back to the initial one but leaves the stored placement alone, so an
// Apply that then finds the tool at identity brings the last placement back.
void PositionAbort(cShape* shape, const cWString* arguments) {
    (void)arguments;
    cPositionTool* tool = ShapeTool(shape);
    if (tool == nullptr) {
        return;
    }
    cPositionTransform identity;
    InitPositionTransform(&identity);
    ApplyPositionTransform(tool, nShapeParts::ShapeContext(shape), &identity, false);
    nShapeParts::RequestClipRedraw();
    PositionHover(shape, 1);
}

// The stored placement into the tool, measured again on the current layer's drawing, then one pass of the tool.
void RunPositionPass(cPositionTool* tool, cPaintContext* ctx, int32_t pass) {
    // A copy, because ApplyPositionTransform takes a pointer it may write through. The stored
    // placement has to stay the same for each layer and pass of one Apply.
    cPositionTransform copy = GetPositionShapeTransform();
    ApplyPositionTransform(tool, ctx, &copy, true);
    tool->BeginStroke(ctx, gPositionShape.currentEvent, pass);
    tool->Dab(ctx, gPositionShape.currentEvent, pass);
    tool->EndStroke(ctx, gPositionShape.currentEvent, pass);
}

// The current layer's image placed as one undo step, then, when allowed, the selection placed the same way.
void PlaceCurrentLayer(cShape* shape, bool selectionStep) {
    const int32_t grouped = BeginUndoGroup();
    const cWString& name = GetShapeDisplayName(shape);
    const cWString title = name + cWString(u" ") + GetLocalizedText(kTextApplyProgressPosition);
    nShapeNeighbours::Hooks().RunLayerPaintOperation(name, title, [shape]() {
        cPaintContext* ctx = nShapeParts::ShapeContext(shape);
        if (cPositionTool* tool = ContextPositionTool(ctx); tool != nullptr) {
            RunPositionPass(tool, ctx, kPositionPassImage);
        }
    });
    cPaintContext* ctx = nShapeParts::ShapeContext(shape);
    cPositionTool* tool = ContextPositionTool(ctx);
    // The selection pass needs the caller's permission, the tool's option and an existing
    // selection mask. It comes after the image pass, which still has to see the selection in its
    // old place.
    if (selectionStep && tool != nullptr && tool->TransformStencil != 0 && ctx->stencilMask != nullptr) {
        RunPositionPass(tool, ctx, kPositionPassStencil);
    }
    if (grouped != 0) {
        EndUndoGroup(GetLocalizedText(kTextPositionUndo));
    }
}

// Does one of two things. With the tool at identity it only loads the stored placement back and
// paints nothing; otherwise it stores the tool's placement and renders it into the layers in
// scope. It returns 1 in either case, and also without a tool.
uint8_t PositionApply(cShape* shape) {
    cPaintContext* ctx = nShapeParts::ShapeContext(shape);
    cPositionTool* tool = ContextPositionTool(ctx);
    if (tool == nullptr) {
        return 1;
    }
    cPositionTransform current;
    FillPositionTransform(tool, ctx, &current);
    cPositionTransform& held = GetPositionShapeTransform();
    // A source width of 0 stands for nothing stored yet. Filling it from the tool first gives the
    // identity branch below a measured transform to load.
    if (held.SourceWidth == 0) {
        held = current;
    }
    if (IsPositionIdentity(tool)) {
        // The last placement comes back, so that a second Apply repeats it.
        cPositionTransform copy = held;
        ApplyPositionTransform(tool, ctx, &copy, true);
    } else {
        // Must come before the layers are placed, as RunPositionPass reads the stored placement
        // and not the tool's.
        held = current;
        int32_t cursor = 0;
        PushCursor(cursor, kPositionWaitCursor);
        const int32_t grouped = BeginUndoGroup();
        // The selection moves once, after the last layer's image, so that every layer's image is cut by the
        // selection as it was.
        ApplyToShapeScopeLayers(tool->ApplyTo, [shape](bool last) { PlaceCurrentLayer(shape, last); });
        if (grouped != 0) {
            EndUndoGroup(GetLocalizedText(kTextPositionUndo));
        }
        PopCursor(cursor);
    }
    nShapeParts::RequestClipRedraw();
    PositionHover(shape, 1);
    return 1;
}

} // namespace

// The angle on the screen, anticlockwise with y pointing down, plus 180 degrees: right gives 180,
// up 270, left 360 and down 90. Results lie above 0 and up to 360, and two equal points give 270.
// The callers here subtract two results, so the added half turn cancels out.
double DirectionDegrees(double fromX, double fromY, double toX, double toY) {
    const double dx = toX - fromX;
    const double dy = toY - fromY;
    double base = 0;
    if (dx != 0) {
        base = std::atan(-dy / dx);
    } else {
        base = dy > 0 ? 3 * std::numbers::pi / 2 : std::numbers::pi / 2;
    }
    if (dx < 0) {
        base += std::numbers::pi;
    }
    double degrees = (base + std::numbers::pi) * 180.0 / std::numbers::pi;
    if (degrees > 360) {
        degrees -= 360;
    }
    return degrees;
}

// The ids are the contract with RunPositionShapeReset, not the order of display: scale (30) is
// listed before rotation (20). A new entry needs its case there, as ids it does not know are
// ignored.
void BuildPositionResetMenu(cAIMenu* menu) {
    constexpr struct {
        uint32_t text;
        int32_t id;
    } kItems[] = {{9582011, 10}, {9582013, 30}, {9582012, 20}, {11082014, 40}, {11082015, 50}};
    for (const auto& item : kItems) {
        menu->AddItem(GetLocalizedText(item.text), item.id, 0, nullptr, nullptr);
    }
}

void RunPositionShapeReset(cPaintContext* ctx, int32_t id) {
    switch (id) {
    case 10:
        ResetPositionOffset(ctx);
        break;
    case 20:
        ResetPositionRotation(ctx);
        break;
    case 30:
        ResetPositionScale(ctx);
        break;
    case 40:
        ResetPositionPivot(ctx);
        break;
    case 50:
        ResetPositionOrbit(ctx);
        break;
    default:
        break;
    }
}

cShape* SelectPositionShape() {
    cPositionShapeRecord& shape = gPositionShape;
    // Resets the cShape part alone, so callbacks not set below fall back to their defaults, while
    // the gesture fields and stored events of the record survive. PositionActivate is what clears
    // a leftover drag.
    static_cast<cShape&>(shape) = cShape{};
    shape.displayName = &GetLocalizedText(kTextPositionShape);
    shape.key = "position";
    shape.cursor = 0;
    shape.paints = 1;
    shape.deferredEvents = 0;
    shape.PenEvent = PositionPenEvent;
    shape.HideFeedback = ShapeNoOp;
    shape.Deactivate = ShapeNoOp;
    shape.Abort = PositionAbort;
    shape.RefreshArea = PositionRefreshArea;
    shape.DrawFeedback = PositionDrawFeedback;
    shape.Activate = PositionActivate;
    shape.Suspend = PositionSuspend;
    shape.Apply = PositionApply;
    return &shape;
}
