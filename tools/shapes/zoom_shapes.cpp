/*
 * Turns pen events into zoom steps, view drags and rectangle zooms, asking the main view for each
 * through the installed hooks. One static record serves all four variants: selecting one rewrites
 * its flags, callbacks and cursor, so the selectors return the same pointer. ZoomPenEvent runs a
 * gesture from idle through dragging or clicked and back to idle on release, then marks the clip
 * for redraw so that ZoomRectFeedback can draw the current corners. A missing hook is skipped, so
 * gestures still run their course without moving the view.
 */
#include "tools/shapes/zoom_shapes.h"

#include <algorithm>
#include <cmath>

#include "config/localisation.h"
#include "document/multi_project.h"
#include "shell/input_queue.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool_switching.h"
#include "tools/shapes/internal/shape_parts.h"
#include "tools/shapes/shape_seams.h"

namespace {

using nShapeParts::SetShapeCursor;
using nShapeParts::ShapeContext;

constexpr uint32_t kTextZoomHand = 9581141;
constexpr uint32_t kTextZoomIn = 9581131;
constexpr uint32_t kTextZoomOut = 9581132;
constexpr uint32_t kTextZoomRect = 9581142;
constexpr int32_t kCursorArrow = 0;
constexpr int32_t kCursorZoomIn = 13;
constexpr int32_t kCursorZoomOut = 14;
// Only these three bits can start a gesture; a drag, once begun, lasts until the whole button word
// is zero.
constexpr uint32_t kZoomButtons = 7;
constexpr uint32_t kSecondaryButton = 2;
constexpr uint32_t kZoomRectColour = 0xFFFF0000;
// Keeps an edge drawn on a pixel boundary inside the pixels it encloses.
constexpr double kZoomEdgeInset = 0.00001;

// A press leaves idle for dragging (hand, rectangle) or clicked (step). Clicked waits for the
// release, so a held button makes one step, not one per event.
constexpr int32_t kZoomIdle = 0;
constexpr int32_t kZoomDragging = 1;
constexpr int32_t kZoomClicked = 2;

class cZoomShape : public cShape {
public:
    // Position of the last event without a button, kept for the rectangle variant only; it stands
    // still during a drag.
    double hoverX, hoverY;
    double startX, startY;
    double endX, endY;
    // Fixed at the press, because the release event no longer tells which button began the drag.
    uint8_t rectZoomOut;
    int32_t state;
    // ZoomPenEvent tests hand first, then rectangle; with both zero a press is a click, and only
    // then does zoomOut count.
    uint8_t zoomOut, hand, rectangle;
    // The clip point under the pointer at the press: the hand keeps it there.
    double grabX, grabY;
};

cZoomShape gZoom;
cZoomShapeHooks gZoomHooks;

void Step(double x, double y, int32_t direction) {
    if (gZoomHooks.zoomStep != nullptr) {
        gZoomHooks.zoomStep(x, y, direction);
    }
}

// The hand: the clip point grabbed at the press comes back under the pointer.
void FollowHand(cZoomShape* z, const cPenEvent& event) {
    if (gZoomHooks.getCentre == nullptr || gZoomHooks.setCentre == nullptr) {
        return;
    }
    double cx = 0.0;
    double cy = 0.0;
    gZoomHooks.getCentre(&cx, &cy);
    // With the centre at 100,50, a grab at 30,30 and the pointer at 40,35, the new centre is
    // 90,45. Event positions are clip points, so once the view has moved the same screen place
    // reads 30,30 again; that is why the current centre is fetched for every event.
    const double nx = cx + z->grabX - event.x;
    const double ny = cy + z->grabY - event.y;
    if (std::isfinite(nx) && std::isfinite(ny)) {
        gZoomHooks.setCentre(nx, ny);
    }
}

void ZoomPenEvent(cShape* shape, cPenEvent& event) {
    auto* z = static_cast<cZoomShape*>(shape);
    const uint32_t buttons = event.buttons & kZoomButtons;
    switch (z->state) {
    case kZoomIdle:
        if (buttons == 0) {
            if (z->rectangle != 0) {
                z->hoverX = event.x;
                z->hoverY = event.y;
            }
            break;
        }
        {
            const bool secondary = (buttons & kSecondaryButton) != 0;
            if (z->hand != 0) {
                SetShapeCursor(z, kCursorArrow);
                z->grabX = event.x;
                z->grabY = event.y;
                z->state = kZoomDragging;
            } else if (z->rectangle != 0) {
                SetShapeCursor(z, kCursorArrow);
                // Both corners start at the press, so a release without movement hands the hook an
                // empty rectangle.
                z->startX = z->endX = event.x;
                z->startY = z->endY = event.y;
                z->rectZoomOut = secondary ? 1 : 0;
                z->state = kZoomDragging;
            } else {
                // The secondary button reverses the step.
                const bool in = (z->zoomOut != 0) == secondary;
                // The primary button on "zoomin" compares false with false, so in is true and the
                // step is +1; on "zoomout" it compares true with false and gives -1.
                SetShapeCursor(z, in ? kCursorZoomIn : kCursorZoomOut);
                Step(event.x, event.y, in ? 1 : -1);
                z->state = kZoomClicked;
            }
        }
        break;
    case kZoomDragging:
        if (z->hand != 0) {
            if (event.buttons != 0) {
                FollowHand(z, event);
            } else {
                z->state = kZoomIdle;
                SetShapeCursor(z, kCursorArrow);
            }
        } else if (event.buttons != 0) {
            z->endX = event.x;
            z->endY = event.y;
        } else {
            // The release position is not taken: a press at 10,10, a move to 50,40 and a release
            // at 60,60 zoom to 10,10 50,40.
            z->state = kZoomIdle;
            SetShapeCursor(z, kCursorArrow);
            if (gZoomHooks.zoomToRect != nullptr) {
                gZoomHooks.zoomToRect(z->startX, z->startY, z->endX, z->endY, z->rectZoomOut != 0);
            }
        }
        break;
    default:
        if (buttons == 0) {
            z->state = kZoomIdle;
            // A secondary press showed the opposite cursor, so the variant's own one is put back.
            SetShapeCursor(z, z->zoomOut != 0 ? kCursorZoomOut : kCursorZoomIn);
        }
        break;
    }
    if (cPaintContext* ctx = ShapeContext(z); ctx != nullptr && ctx->clip != nullptr) {
        ctx->clip->SetRedrawPending();
    }
}

// The reticule at the hover point (while a rectangle is dragged, on the pixel edge on the far side of the drag) and,
// while dragging, the rectangle's outline round every pixel it touches.
void ZoomRectFeedback(cShape* shape) {
    auto* z = static_cast<cZoomShape*>(shape);
    cPaintContext* ctx = ShapeContext(z);
    cHudContext* overlay = ctx != nullptr ? ctx->clipAlias : nullptr;
    if (overlay == nullptr || z->rectangle == 0) {
        return;
    }
    double markX = z->hoverX;
    double markY = z->hoverY;
    if (z->state != kZoomIdle) {
        // Hovering at 10.5 and dragging right to 30.25 puts the mark at 11 - 0.00001 = 10.99999;
        // dragging left puts it at 10.
        markX = z->endX > z->startX ? std::ceil(markX) - kZoomEdgeInset : std::floor(markX);
        markY = z->endY > z->startY ? std::ceil(markY) - kZoomEdgeInset : std::floor(markY);
    }
    DrawShapeReticule(overlay, cPoint2D(markX, markY));
    if (z->state == kZoomIdle) {
        return;
    }
    // A drag between 10.5 and 30.25, in either direction, gives 10.00001 and 30.99999: the outer
    // edges of pixels 10 and 30.
    const double left = std::floor(std::min(z->startX, z->endX)) + kZoomEdgeInset;
    const double right = std::ceil(std::max(z->startX, z->endX)) - kZoomEdgeInset;
    const double top = std::floor(std::min(z->startY, z->endY)) + kZoomEdgeInset;
    const double bottom = std::ceil(std::max(z->startY, z->endY)) - kZoomEdgeInset;
    const cPoint2D c[4] = {cPoint2D(left, top), cPoint2D(right, top), cPoint2D(right, bottom), cPoint2D(left, bottom)};
    const cHudStyle style(kZoomRectColour);
    for (int32_t i = 0; i < 4; ++i) {
        overlay->DrawLine(c[i], c[(i + 1) % 4], style);
    }
}

// Selecting a variant does not touch the gesture state, so it is set to idle here.
void ZoomActivate(cShape* shape) {
    ActivateZoomTool();
    static_cast<cZoomShape*>(shape)->state = kZoomIdle;
}

uint8_t ZoomApply(cShape* shape) {
    (void)shape;
    return 0;
}

void ZoomRefreshArea(cShape* shape, int32_t x, int32_t y, int32_t width, int32_t height) {
    (void)shape;
    (void)x;
    (void)y;
    (void)width;
    (void)height;
}

void ZoomIdle(cShape* shape) {
    (void)shape;
}

cShape* SelectZoomVariant(const char* key, uint32_t text, int32_t cursor, uint8_t zoomOut, uint8_t hand,
                          uint8_t rectangle) {
    cZoomShape& z = gZoom;
    z.displayName = &GetLocalizedText(text);
    z.key = key;
    z.deferredEvents = 0;
    z.paints = 0;
    z.zoomOut = zoomOut;
    z.hand = hand;
    z.rectangle = rectangle;
    z.grabX = z.grabY = 0.0;
    z.PenEvent = ZoomPenEvent;
    z.Idle = ZoomIdle;
    z.HideFeedback = ShapeNoOp;
    z.RefreshArea = ZoomRefreshArea;
    z.DrawFeedback = rectangle != 0 ? ZoomRectFeedback : nullptr;
    z.Deactivate = ShapeNoOp;
    z.Activate = ZoomActivate;
    z.Suspend = nullptr;
    z.EraseLast = nullptr;
    z.Abort = ShapeNoOp;
    z.Apply = ZoomApply;
    z.Undo = nullptr;
    z.Redo = nullptr;
    SetShapeCursor(&z, cursor);
    return &z;
}

} // namespace

void SetZoomShapeHooks(const cZoomShapeHooks& hooks) {
    gZoomHooks = hooks;
}

cShape* SelectZoomInShape() {
    return SelectZoomVariant("zoomin", kTextZoomIn, kCursorZoomIn, 0, 0, 0);
}

cShape* SelectZoomOutShape() {
    return SelectZoomVariant("zoomout", kTextZoomOut, kCursorZoomOut, 1, 0, 0);
}

cShape* SelectZoomHandShape() {
    return SelectZoomVariant("zoomhand", kTextZoomHand, kCursorArrow, 0, 1, 0);
}

cShape* SelectZoomRectShape() {
    return SelectZoomVariant("zoomrect", kTextZoomRect, kCursorZoomOut, 0, 0, 1);
}

// Leaves the selected variant, its callbacks, the grab point and the hooks alone.
void ResetZoomShapes() {
    gZoom.state = kZoomIdle;
    gZoom.hoverX = gZoom.hoverY = 0.0;
    gZoom.startX = gZoom.startY = gZoom.endX = gZoom.endY = 0.0;
    gZoom.rectZoomOut = 0;
}
