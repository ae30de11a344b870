/*
 * Warps a layer by letting the user drag the four corners of a quadrilateral laid over a source
 * rectangle. SelectWrapShape fills one static shape with callbacks; pen events go through a hit
 * test into a drag, which writes the corners to the tool's settings and asks the tool for a
 * preview. Drawing, applying and aborting read those settings afresh, so the shape's own copy
 * serves the gesture in progress. Applying runs the tool over the layers in scope and then puts
 * the corners back on the rectangle, while a stored copy keeps the warp so that it can be brought
 * back.
 */
#include "tools/shapes/warp_shape.h"

#include <cmath>

#include "config/localisation.h"
#include "document/frame_composition.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "gui/cursor_shapes.h"
#include "gui/menu.h"
#include "shell/desktop_services.h"
#include "shell/input_queue.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool_neighbours.h"
#include "tools/framework/tool_switching.h"
#include "tools/shapes/internal/shape_parts.h"
#include "tools/shapes/pointer_constraints.h"
#include "tools/shapes/shape.h"
#include "tools/shapes/shape_layer_scope.h"
#include "tools/shapes/shape_neighbours.h"

namespace {

using nShapeParts::HitTolerance;
using nShapeParts::RequestClipRedraw;
using nShapeParts::ShapeContext;

constexpr uint32_t kTextWrapShape = 9581136;
constexpr uint32_t kTextWrapReset = 9582001;
constexpr uint32_t kTextWrapFlipX = 9582002;
constexpr uint32_t kTextWrapFlipY = 9582003;
constexpr uint32_t kTextWrapTurn = 9582004;
constexpr uint32_t kTextWrapTurnBack = 9582005;
constexpr uint32_t kTextWrapDegrees = 1051;
constexpr int32_t kWrapItemReset = 10;
constexpr int32_t kWrapItemFlipX = 20;
constexpr int32_t kWrapItemFlipY = 30;
constexpr int32_t kWrapItemTurn = 40;
constexpr int32_t kWrapItemTurnBack = 50;
constexpr uint32_t kTextWarpApplyProgress = 23210;
constexpr uint32_t kTextWarpUndo = 10085059;
constexpr uint32_t kWrapGreen = 0xFF00FF00;
constexpr uint32_t kWrapRed = 0xFFFF0000;
constexpr uint32_t kWrapBlue = 0xFF0000FF;
constexpr int32_t kWrapHandleMark = 0;
constexpr int32_t kWrapInvalidCursor = 12;
constexpr int32_t kWrapWaitCursor = 2;
constexpr uint32_t kWrapFirstButton = 1;
constexpr uint32_t kWrapSecondButton = 2;
constexpr uint32_t kWrapCtrl = 2;
// A corner counts as lying on its box when both coordinates are closer than this, so rounding does
// not pass for a warp.
constexpr double kWrapCornerEpsilon = 1e-5;

enum : int32_t { kGestureMove = 1, kGestureHandle = 2, kGestureScale = 3 };
// Handle numbers share one range: 0 is none, 1 to 4 are the corners (index plus one), 5 and 6 the
// vanishing points, and the edge midpoints use the table below.
enum : int32_t { kHandleVanishing1 = 5, kHandleVanishing2 = 6 };
// Entry i is the edge from corner i to corner (i + 1) % 4, so 130 joins corner 3 to corner 0.
constexpr int32_t kEdgeHandles[4] = {101, 112, 123, 130};

// state is 0 when idle and 1 during a drag. settings is the working copy a drag changes step by
// step; stored is the warp that the apply passes use and that outlives the reset of the corners.
struct cWrapShape : cShape {
    int32_t state = 0;
    int32_t gesture = 0;
    cPenEvent previousEvent{};
    cPenEvent currentEvent{};
    cPoint2D centre;
    int32_t handle = 0;
    int32_t valid = 1;
    int32_t savedCursor = 0;
    cWarpState settings;
    cWarpState stored;
};

// The single instance. Selecting the shape again resets only its cShape part, so the stored warp
// and the last events survive.
cWrapShape gWrap;

// Draws through the tool's Hover; final is 0 for the steps of a drag and 1 once the warp is at
// rest. Without a context or tool it does nothing.
void Preview(cShape* shape, const cPenEvent& event, int32_t final) {
    cPaintContext* ctx = ShapeContext(shape);
    if (ctx != nullptr && ctx->tool != nullptr) {
        ctx->tool->Hover(ctx, event, final);
    }
}

bool ReadSettings(cShape* shape, cWarpState& state) {
    return GetWrapSettings(ShapeContext(shape), state);
}

void WriteSettings(cShape* shape, const cWarpState& state, bool withSource) {
    SetWrapSettings(ShapeContext(shape), state, withSource);
}

// Gives the undistorted corners in the same order as cWarpState::corners, so index i can be
// compared directly. A source at (10, 20) sized 100 by 50 gives (10, 20), (110, 20), (110, 70),
// (10, 70).
void BoxCorners(const cWarpState& s, cPoint2D (&box)[4]) {
    box[0] = cPoint2D(s.sourceX, s.sourceY);
    box[1] = cPoint2D(double(s.sourceX) + s.sourceWidth, s.sourceY);
    box[2] = cPoint2D(double(s.sourceX) + s.sourceWidth, double(s.sourceY) + s.sourceHeight);
    box[3] = cPoint2D(s.sourceX, double(s.sourceY) + s.sourceHeight);
}

bool DiffersFromBox(const cWarpState& s) {
    cPoint2D box[4];
    BoxCorners(s, box);
    for (int32_t i = 0; i < 4; ++i) {
        if (std::fabs(s.corners[i].x - box[i].x) >= kWrapCornerEpsilon ||
            std::fabs(s.corners[i].y - box[i].y) >= kWrapCornerEpsilon) {
            return true;
        }
    }
    return false;
}

// Fills the vanishing points, flags and horizon in s from its corners, so call it again after the
// corners change and read those fields only when it returns true. The limits reach nine canvas
// sizes before the origin and ten after: a height of 1000 gives -9000 to 10000. The height pair
// goes first.
bool Analyse(cShape* shape, cWarpState& s) {
    const cPaintContext* ctx = ShapeContext(shape);
    return ComputeWrapVanishingPoints(s, -9 * ctx->height, 10 * ctx->height, -9 * ctx->width, 10 * ctx->width);
}

bool WarpNear(const cPoint2D& a, const cPoint2D& b, double t) {
    return std::fabs(a.x - b.x) <= t && std::fabs(a.y - b.y) <= t;
}

// The order sets the priority where handles overlap: corners, then vanishing points, then edge
// midpoints. On a tiny quadrilateral a corner therefore wins. Returns 0 when nothing is within
// tolerance; s is not const because the analysis writes into it.
int32_t HitTest(cShape* shape, cWarpState& s, const cPoint2D& at) {
    const double t = HitTolerance(shape);
    for (int32_t i = 0; i < 4; ++i) {
        if (WarpNear(at, s.corners[i], t)) {
            return i + 1;
        }
    }
    if (Analyse(shape, s)) {
        if ((s.analysisFlags & 1) != 0 && WarpNear(at, s.vanishing1, t)) {
            return kHandleVanishing1;
        }
        if ((s.analysisFlags & 2) != 0 && WarpNear(at, s.vanishing2, t)) {
            return kHandleVanishing2;
        }
    }
    for (int32_t i = 0; i < 4; ++i) {
        if (WarpNear(at, (s.corners[i] + s.corners[(i + 1) % 4]) * 0.5, t)) {
            return kEdgeHandles[i];
        }
    }
    return 0;
}

void DragVanishingPoint(cShape* shape, cWarpState& s, int32_t handle, const cPoint2D& m) {
    // The corners may have moved in the previous drag step, so the vanishing points are computed
    // again before distances are taken.
    if (!Analyse(shape, s)) {
        return;
    }
    const cPoint2D* p = s.corners;
    if (handle == kHandleVanishing1) {
        // Passes on the corner pair at the end nearer the vanishing point. With corner 0 at x 0,
        // corner 1 at x 100 and the point at x 500 on the same line, 500 > 400 selects corners 1
        // and 2; a tie selects 0 and 3.
        if ((p[0] - s.vanishing1).Length() > (p[1] - s.vanishing1).Length()) {
            MoveWrapVanishingPoint(s, 0, 1, 2, m);
        } else {
            MoveWrapVanishingPoint(s, 0, 0, 3, m);
        }
    } else if ((p[1] - s.vanishing2).Length() > (p[2] - s.vanishing2).Length()) {
        MoveWrapVanishingPoint(s, 1, 2, 3, m);
    } else {
        MoveWrapVanishingPoint(s, 1, 0, 1, m);
    }
}

// Applies one step of the gesture to settings, which accumulates the steps. The movement is the
// difference between the two events, so the caller must set currentEvent before the call and
// previousEvent after it, or movement would be lost or counted twice.
void Drag(cWrapShape& w) {
    const cPoint2D m(w.currentEvent.x - w.previousEvent.x, w.currentEvent.y - w.previousEvent.y);
    cWarpState& s = w.settings;
    switch (w.gesture) {
    case kGestureMove:
        for (cPoint2D& c : s.corners) {
            c = c + m;
        }
        break;
    case kGestureHandle:
        if (w.handle >= 1 && w.handle <= 4) {
            s.corners[w.handle - 1] = s.corners[w.handle - 1] + m;
        } else if (w.handle == kHandleVanishing1 || w.handle == kHandleVanishing2) {
            DragVanishingPoint(&w, s, w.handle, m);
        } else {
            for (int32_t i = 0; i < 4; ++i) {
                if (w.handle == kEdgeHandles[i]) {
                    // An edge handle shifts both of its end corners by the same amount, which
                    // keeps the length and direction of that edge.
                    s.corners[i] = s.corners[i] + m;
                    s.corners[(i + 1) % 4] = s.corners[(i + 1) % 4] + m;
                }
            }
        }
        break;
    case kGestureScale:
        // This is the convexity result of the previous step, as valid is only refreshed after the
        // switch.
        if (w.valid != 0) {
            // Only horizontal movement counts: 20 units right gives 1.1, and 200 left gives 0,
            // which the check below rejects because it would collapse the corners into one point.
            // The factors of successive steps multiply.
            const double f = 1 + 0.005 * (w.currentEvent.x - w.previousEvent.x);
            if (f >= 0.001) {
                for (cPoint2D& c : s.corners) {
                    c = w.centre + (c - w.centre) * f;
                }
            }
        }
        break;
    default:
        break;
    }
    w.valid = IsConvexQuad(s.corners[0], s.corners[1], s.corners[2], s.corners[3]) ? 1 : 0;
    // The corners are written even when they are not convex, so the outline keeps following the
    // pen; applying is what refuses such a shape.
    WriteSettings(&w, s, false);
}

// The second button's menu: the tool's defaults back, or one of the quick corner operations.
void WrapPopup(cShape* shape, const cPenEvent& event) {
    cAIMenu menu;
    menu.AddItem(GetLocalizedText(kTextWrapReset), kWrapItemReset, 0, nullptr, nullptr);
    menu.AddSeparator();
    menu.AddItem(GetLocalizedText(kTextWrapFlipX), kWrapItemFlipX, 0, nullptr, nullptr);
    menu.AddItem(GetLocalizedText(kTextWrapFlipY), kWrapItemFlipY, 0, nullptr, nullptr);
    menu.AddItem(GetLocalizedText(kTextWrapTurn) + GetLocalizedText(kTextWrapDegrees), kWrapItemTurn, 0, nullptr,
                 nullptr);
    menu.AddItem(GetLocalizedText(kTextWrapTurnBack) + GetLocalizedText(kTextWrapDegrees), kWrapItemTurnBack, 0,
                 nullptr, nullptr);
    const int32_t chosen = menu.Popup(-1);
    cPaintContext* ctx = ShapeContext(shape);
    switch (chosen) {
    case kWrapItemReset:
        // ResetDefaults is an optional callback; the redraw and preview below run whether or not
        // it is set.
        if (ctx->tool != nullptr && ctx->tool->ResetDefaults != nullptr) {
            ctx->tool->ResetDefaults(ctx->tool);
        }
        break;
    case kWrapItemFlipX:
        WrapFlipCornersX(ctx);
        break;
    case kWrapItemFlipY:
        WrapFlipCornersY(ctx);
        break;
    case kWrapItemTurn:
        WrapRotateCorners90(ctx);
        break;
    case kWrapItemTurnBack:
        WrapRotateCornersCounter90(ctx);
        break;
    // A menu closed without a choice changes nothing, so the redraw and preview are skipped.
    default:
        return;
    }
    RequestClipRedraw();
    Preview(shape, event, 1);
}

// Runs the gesture as a two-state machine: idle events update the highlighted handle and may open
// the menu or start a drag, while events in state 1 either continue the drag or, once the first
// button is up, end it.
void WrapPenEvent(cShape* shape, cPenEvent& event) {
    auto& w = *static_cast<cWrapShape*>(shape);
    // Must come first, since the hit test and the drag both use the constrained position.
    ApplyPointerConstraint(event);
    const bool first = (event.buttons & kWrapFirstButton) != 0;
    if (w.state == 0 && (event.buttons & kWrapSecondButton) != 0) {
        WrapPopup(shape, event);
        return;
    }
    if (w.state == 0 && (event.buttons & kWrapSecondButton) == 0) {
        if (ReadSettings(shape, w.settings)) {
            w.handle = HitTest(shape, w.settings, cPoint2D(event.x, event.y));
            // Chosen on hovering too, so it is ready at the press. Ctrl wins over a handle under
            // the pen, and a press away from the handles moves the whole quadrilateral.
            w.gesture = (event.modifiers & kWrapCtrl) != 0 ? kGestureScale
                        : w.handle != 0                    ? kGestureHandle
                                                           : kGestureMove;
            if (first) {
                w.savedCursor = GetCursorShape();
                w.previousEvent = event;
                w.state = 1;
                // The mean of the corners is taken once at the press, giving every scaling step of
                // the drag the same fixed point.
                w.centre =
                    (w.settings.corners[0] + w.settings.corners[1] + w.settings.corners[2] + w.settings.corners[3]) *
                    0.25;
            }
        }
        RequestClipRedraw();
    } else if (w.state == 1 && first) {
        w.currentEvent = event;
        Drag(w);
        w.previousEvent = event;
        SetCursorShape(w.valid != 0 ? w.savedCursor : kWrapInvalidCursor);
        RequestClipRedraw();
        Preview(shape, w.currentEvent, 0);
    } else if (w.state == 1) {
        // The last drag step already wrote the corners, so releasing only repeats the preview as
        // final, using that step's event; the release position itself is not applied.
        w.state = 0;
        RequestClipRedraw();
        Preview(shape, w.currentEvent, 1);
    }
    // Takes back the warning cursor after a drag that ended on a non-convex shape. Checking for
    // that cursor first leaves any other cursor alone.
    if (!nShapeParts::IsButtonHeld(event) && GetCursorShape() == kWrapInvalidCursor) {
        SetCursorShape(w.savedCursor);
    }
}

void WrapRefreshArea(cShape* shape, int32_t x, int32_t y, int32_t width, int32_t height) {
    (void)x;
    (void)y;
    (void)width;
    (void)height;
    // The area is ignored because the preview is drawn by the tool as a whole.
    Preview(shape, static_cast<cWrapShape*>(shape)->currentEvent, 0);
}

// Draws from a fresh copy of the tool's settings, so changes made outside a drag show as well;
// only the highlighted handle comes from the shape.
void WrapDrawFeedback(cShape* shape) {
    auto& w = *static_cast<cWrapShape*>(shape);
    cHudContext* overlay = ShapeContext(shape)->clipAlias;
    cWarpState s;
    if (overlay == nullptr || !ReadSettings(shape, s)) {
        return;
    }
    const cHudStyle green(nToolNeighbours::HudColour(kWrapGreen));
    const cHudStyle red(nToolNeighbours::HudColour(kWrapRed));
    const cHudStyle blue(nToolNeighbours::HudColour(kWrapBlue));
    cPoint2D box[4];
    BoxCorners(s, box);
    for (int32_t i = 0; i < 4; ++i) {
        overlay->DrawLine(box[i], box[(i + 1) % 4], green);
    }
    // While the corners lie on the source box the red outline would just cover the green one, so
    // it is left out and the handles stay green.
    const bool moved = DiffersFromBox(s);
    if (moved) {
        for (int32_t i = 0; i < 4; ++i) {
            overlay->DrawLine(s.corners[i], s.corners[(i + 1) % 4], red);
        }
    }
    const cHudStyle& handles = moved ? red : green;
    for (int32_t i = 0; i < 4; ++i) {
        overlay->DrawPointHandle(s.corners[i], kWrapHandleMark, handles, w.handle == i + 1 ? 1 : 0);
    }
    for (int32_t i = 0; i < 4; ++i) {
        overlay->DrawPointHandle((s.corners[i] + s.corners[(i + 1) % 4]) * 0.5, kWrapHandleMark, handles,
                                 w.handle == kEdgeHandles[i] ? 1 : 0);
    }
    // The analysis writes into the local copy only. Each vanishing point has its own flag, as
    // parallel edges have no finite one.
    if (Analyse(shape, s)) {
        if ((s.analysisFlags & 1) != 0) {
            overlay->DrawPointHandle(s.vanishing1, kWrapHandleMark, blue, w.handle == kHandleVanishing1 ? 1 : 0);
        }
        if ((s.analysisFlags & 2) != 0) {
            overlay->DrawPointHandle(s.vanishing2, kWrapHandleMark, blue, w.handle == kHandleVanishing2 ? 1 : 0);
        }
        if (s.horizonValid != 0) {
            overlay->DrawLine(s.horizon[0], s.horizon[1], blue);
        }
    }
}

// While the shape is current, a whole-clip update lets the tool draw its preview of the warp again instead of
// recomposing the clip over it; without a tool the region is updated.
void WrapAreaUpdate(int32_t x, int32_t y, int32_t width, int32_t height) {
    cPaintContext* ctx = ShapeContext(&gWrap);
    if (ctx != nullptr && ctx->tool != nullptr) {
        ctx->tool->Hover(ctx, gWrap.currentEvent, 1);
        return;
    }
    if (cMultiProject* clip = GetCurrentProject(); clip != nullptr) {
        clip->UpdateRegion(x, y, width, height, 0);
    }
}

void WrapActivate(cShape* shape) {
    auto& w = *static_cast<cWrapShape*>(shape);
    ActivateWrapTool();
    w.state = 0;
    w.valid = 1;
    // Stays registered until WrapSuspend removes it.
    SetUpdateCallback(WrapAreaUpdate);
    RequestClipRedraw();
    Preview(shape, w.currentEvent, 1);
}

void WrapSuspend(cShape* shape) {
    (void)shape;
    // Clears the callback only while it is still this one, so one registered since by other code
    // is kept.
    if (GetUpdateCallback() == WrapAreaUpdate) {
        SetUpdateCallback(nullptr);
    }
}

// Drops the warp by putting the corners back on the source box, leaving the other settings and the
// stored warp as they are.
void WrapAbort(cShape* shape, const cWString* arguments) {
    (void)arguments;
    cWarpState s;
    if (!ReadSettings(shape, s)) {
        return;
    }
    BoxCorners(s, s.corners);
    WriteSettings(shape, s, false);
    RequestClipRedraw();
    Preview(shape, static_cast<cWrapShape*>(shape)->currentEvent, 1);
}

// One pass of the tool with the stored warp, its source measured again on the current layer's drawing.
void RunWarpPass(cWrapShape& w, int32_t pass) {
    cPaintContext* ctx = ShapeContext(&w);
    cTool* tool = ctx->tool;
    if (AsWarpTool(tool) == nullptr) {
        return;
    }
    // Has to precede the stroke, so that the tool works from the stored warp and not from whatever
    // corners the settings hold.
    WriteSettings(&w, w.stored, true);
    tool->BeginStroke(ctx, w.currentEvent, pass);
    tool->Dab(ctx, w.currentEvent, pass);
    if (pass == kWarpPassImage) {
        ctx->FlushDirtyRect();
    }
    tool->EndStroke(ctx, w.currentEvent, pass);
}

// The warp of the current image as one undo step and, when allowed and the stored warp carries the selection while
// the stencil is on, the warp of the selection.
void ApplyToCurrentLayer(cWrapShape& w, bool selectionStep) {
    const int32_t grouped = BeginUndoGroup();
    const cWString& name = GetShapeDisplayName(&w);
    const cWString title = name + cWString(u" ") + GetLocalizedText(kTextWarpApplyProgress);
    nShapeNeighbours::Hooks().RunLayerPaintOperation(name, title, [&w]() { RunWarpPass(w, kWarpPassImage); });
    // This pass needs a selection step allowed by the caller, the option in the stored warp and an
    // existing stencil mask. It runs after the image pass, so the image is still cut by the
    // unwarped selection.
    if (selectionStep && w.stored.transformSelection != 0 && ShapeContext(&w)->stencilMask != nullptr) {
        RunWarpPass(w, kWarpPassSelection);
    }
    if (grouped != 0) {
        EndUndoGroup(GetLocalizedText(kTextWarpUndo));
    }
}

// The flags are tested in a fixed order, so when several are set the colour group wins over all
// layers, and those over the selected layers. With none set only the current layer is warped.
int32_t ScopeOf(const cWarpState& s) {
    if (s.scopeSameGroup != 0) {
        return kShapeScopeColourGroup;
    }
    if (s.scopeAllLayers != 0) {
        return kShapeScopeAllLayers;
    }
    return s.scopeSelectedLayers != 0 ? kShapeScopeSelectedLayers : kShapeScopeCurrentLayer;
}

// Applies the warp when the corners have left the source box, and otherwise brings the stored warp
// back into the settings. Returns 0 when the settings can't be read or the corners are not convex,
// else 1.
uint8_t WrapApply(cShape* shape) {
    auto& w = *static_cast<cWrapShape*>(shape);
    cWarpState s;
    if (!ReadSettings(shape, s)) {
        return 0;
    }
    // A source width of zero marks a stored warp that has not been filled yet, so the restoring
    // branch below has something to write.
    if (w.stored.sourceWidth == 0) {
        w.stored = s;
    }
    if (DiffersFromBox(s)) {
        w.stored = s;
        w.valid = IsConvexQuad(s.corners[0], s.corners[1], s.corners[2], s.corners[3]) ? 1 : 0;
        if (w.valid == 0) {
            return 0;
        }
        // Holds what PushCursor saves for PopCursor; both calls sit on the same path, with no
        // return between them.
        int32_t cursor = 0;
        PushCursor(cursor, kWrapWaitCursor);
        const int32_t grouped = BeginUndoGroup();
        // The selection is warped once, after the last layer's image, so that every layer's image is cut by the
        // selection as it was.
        ApplyToShapeScopeLayers(ScopeOf(s), [&w](bool last) { ApplyToCurrentLayer(w, last); });
        if (grouped != 0) {
            EndUndoGroup(GetLocalizedText(kTextWarpUndo));
        }
        // The layers now contain the warp, so the corners go back to the box; otherwise the
        // preview would warp the result a second time.
        BoxCorners(s, s.corners);
        WriteSettings(shape, s, true);
        PopCursor(cursor);
    } else {
        // With the corners untouched there is nothing to apply. After one apply has reset them, a
        // second brings back the same corners, ready to be adjusted or applied to another layer.
        WriteSettings(shape, w.stored, true);
    }
    RequestClipRedraw();
    Preview(shape, w.currentEvent, 1);
    return 1;
}

} // namespace

cShape* SelectWrapShape() {
    cWrapShape& shape = gWrap;
    // Assigns only the base part, clearing old callbacks while the gesture fields and the stored
    // warp keep their values.
    static_cast<cShape&>(shape) = cShape{};
    shape.displayName = &GetLocalizedText(kTextWrapShape);
    shape.key = "wrap";
    shape.cursor = 0;
    shape.paints = 1;
    shape.deferredEvents = 0;
    shape.PenEvent = WrapPenEvent;
    shape.HideFeedback = ShapeNoOp;
    shape.Deactivate = ShapeNoOp;
    shape.Abort = WrapAbort;
    shape.RefreshArea = WrapRefreshArea;
    shape.DrawFeedback = WrapDrawFeedback;
    shape.Activate = WrapActivate;
    shape.Suspend = WrapSuspend;
    shape.Apply = WrapApply;
    return &shape;
}

// Lets other code show settings it has changed; preview also has the tool draw the warp again,
// using the last drag event.
void RefreshWrapShape(bool preview) {
    RequestClipRedraw();
    if (preview) {
        Preview(&gWrap, gWrap.currentEvent, 1);
    }
}

// Returns the handle from the last hit test, in the numbering above, with 0 for none. It stays the
// same throughout a drag.
int32_t GetWrapShapeHandle() {
    return gWrap.handle;
}
