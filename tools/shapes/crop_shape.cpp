/*
 * Places a crop rectangle over the clip with the pen and cuts a new document to it. One shared
 * shape holds the rectangle twice: as inclusive pixel edges, which the tool and the crop use, and
 * as four corners, which hit testing and drawing use. Whoever changes one form must bring the
 * other up to date. A press records the corners and the handle hit; each later held event
 * recomputes the corners from that record, derives the edges and passes them to the tool.
 */
#include "tools/shapes/crop_shape.h"

#include <algorithm>
#include <cmath>

#include "config/localisation.h"
#include "document/document.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "gui/cursor_shapes.h"
#include "shell/desktop_services.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool_registry.h"
#include "tools/framework/tool_switching.h"
#include "tools/shapes/internal/shape_parts.h"
#include "tools/shapes/pointer_constraints.h"
#include "tools/shapes/shape_neighbours.h"

namespace {

using nShapeParts::HitTolerance;
using nShapeParts::RequestClipRedraw;
using nShapeParts::ShapeContext;

constexpr uint32_t kTextCropShape = 9581130;
// The overlay's colour: opaque red.
constexpr uint32_t kOverlayColour = 0xFFFF0000;
constexpr int32_t kCropHandleMark = 0;
// The hit tolerance in screen pixels.
// The wait cursor, and the cursor shape that a press hands back after a release.
constexpr int32_t kCropWaitCursor = 2;
constexpr int32_t kReleasedCursor = 12;
// The main-panel entry chosen after a crop: the freehand line.
constexpr int32_t kCropFreehandEntry = 2;
// Any of these modifier bits turns a handle drag into a move of the whole rectangle.
constexpr uint32_t kModifierKeys = 7;

cCropShape gShape;
// Set once an activation has found a clip to size the default rectangle by; without a clip the
// next activation tries again.
bool gInitialised = false;

// Halves go up on both sides of zero: 2.5 gives 3 and -2.5 gives -2, so drag steps stay evenly
// spaced across zero, where std::round would give -3.
double Nearest(double value) {
    return std::floor(value + 0.5);
}

// Corners from the rectangle: the right and bottom corners lie one pixel beyond it.
void CornersFromRect(cCropShape& s) {
    const cCropRect& r = s.rect;
    s.corners[0] = cPoint2D(r.left, r.top);
    s.corners[1] = cPoint2D(r.right + 1, r.top);
    s.corners[2] = cPoint2D(r.right + 1, r.bottom + 1);
    s.corners[3] = cPoint2D(r.left, r.bottom + 1);
}

// The rectangle from the corners, floored; an edge dragged past the opposite one flips the rectangle.
void RectFromCorners(cCropShape& s) {
    // Corners 0, 1 and 3 are enough because the sides stay parallel to the axes. Taking off 1
    // undoes what CornersFromRect adds: corners at x 80 and 240 give left 80 and right 239.
    const cPoint2D* c = s.corners;
    s.rect.left = std::floor(std::min(c[0].x, c[1].x));
    s.rect.top = std::floor(std::min(c[0].y, c[3].y));
    s.rect.right = std::floor(std::max(c[0].x, c[1].x)) - 1;
    s.rect.bottom = std::floor(std::max(c[0].y, c[3].y)) - 1;
}

cPoint2D Floored(const cPoint2D& p) {
    return cPoint2D(std::floor(p.x), std::floor(p.y));
}

cPoint2D Middle(const cPoint2D& a, const cPoint2D& b) {
    return cPoint2D((a.x + b.x) / 2, (a.y + b.y) / 2);
}

// The handle under the point: the corners first, then the edge midpoints; 0 for none.
int32_t HitHandle(const cCropShape& s, const cPoint2D& at, double tolerance) {
    // Tested on whole pixels, as CropDrawFeedback draws the corners.
    cPoint2D c[4];
    for (int32_t i = 0; i < 4; ++i) {
        c[i] = Floored(s.corners[i]);
    }
    const cPoint2D handles[8] = {
        c[0], c[1], c[2], c[3], Middle(c[0], c[1]), Middle(c[1], c[2]), Middle(c[2], c[3]), Middle(c[3], c[0])};
    // The first match wins, so on a rectangle smaller than the tolerance a corner hides the
    // midpoints near it. Results 1 to 4 are the corners clockwise from the top left, 5 to 8 the
    // top, right, bottom and left edges.
    for (int32_t i = 0; i < 8; ++i) {
        if (std::fabs(at.x - handles[i].x) <= tolerance && std::fabs(at.y - handles[i].y) <= tolerance) {
            return i + 1;
        }
    }
    return 0;
}

// The corners for a drag by (dx, dy) from the press: the whole rectangle (handle 0) or one handle, quantised to the
// ratio's steps and following the ratio while it is locked.
void MoveCorners(cCropShape& s, int32_t handle, double dx, double dy) {
    // Working from the corners at the press, not the last ones, keeps rounding from adding up over
    // a drag.
    const cPoint2D* p = s.pressCorners;
    cPoint2D* c = s.corners;
    if (handle == 0) {
        for (int32_t i = 0; i < 4; ++i) {
            c[i] = cPoint2D(Nearest(p[i].x + dx), Nearest(p[i].y + dy));
        }
        return;
    }
    // A ratio of zero or less counts as unlocked, which also keeps it out of the divisions below.
    const bool lock = s.rect.constrain != 0 && s.rect.ratio > 0.0;
    const double j = lock ? s.rect.ratio : 1.0;
    // The steps are sized so that one step changes the other side by at least a whole pixel. With
    // ratio 2 the x step is 2 and the y step 1, so dx = 5 becomes 6; unlocked, both steps are 1.
    const double k = std::max(j, 1.0);
    const double m = std::max(1.0 / j, 1.0);
    const double qx = Nearest(dx / k) * k;
    const double qy = Nearest(dy / m) * m;
    for (int32_t i = 0; i < 4; ++i) {
        c[i] = p[i];
    }
    switch (handle) {
    case 1:
        // While locked, the height follows the width and dy has no effect. With x from 80 to 240,
        // bottom 192, ratio 2 and dx = -20, the left becomes 60 and the top 192 - 180 / 2 = 102.
        // The opposite corner stays fixed, and the two neighbours are updated last.
        c[0] = cPoint2D(p[0].x + qx, p[0].y + qy);
        if (lock) {
            c[0].y = std::floor(c[3].y - std::fabs(c[1].x - c[0].x) / j);
        }
        c[3].x = c[0].x;
        c[1].y = std::floor(c[0].y);
        break;
    case 2:
        c[1] = cPoint2D(p[1].x + qx, p[1].y + qy);
        if (lock) {
            c[1].y = std::floor(c[2].y - std::fabs(c[1].x - c[0].x) / j);
        }
        c[2].x = c[1].x;
        c[0].y = c[1].y;
        break;
    case 3:
        c[2] = cPoint2D(p[2].x + qx, p[2].y + qy);
        if (lock) {
            c[2].y = std::floor(c[1].y + std::fabs(c[3].x - c[2].x) / j);
        }
        c[1].x = c[2].x;
        c[3].y = c[2].y;
        break;
    case 4:
        c[3] = cPoint2D(p[3].x + qx, p[3].y + qy);
        if (lock) {
            c[3].y = std::floor(c[0].y + std::fabs(c[3].x - c[2].x) / j);
        }
        c[0].x = c[3].x;
        c[2].y = c[3].y;
        break;
    case 5:
    case 7: {
        const int32_t a = handle == 5 ? 0 : 2;
        const int32_t b = handle == 5 ? 1 : 3;
        // An edge moves both its corners. While locked, the width grows evenly about the centre at
        // the press: a height of 138 at ratio 2 puts the sides 138 either side of it.
        c[a].y = c[b].y = p[a].y + qy;
        if (lock) {
            const double centre = (p[0].x + p[1].x) / 2;
            const double half = std::fabs(c[3].y - c[0].y) * j / 2;
            c[0].x = c[3].x = Nearest(centre - half);
            c[1].x = c[2].x = Nearest(centre + half);
        }
        break;
    }
    case 6:
    case 8: {
        const int32_t a = handle == 6 ? 1 : 0;
        const int32_t b = handle == 6 ? 2 : 3;
        c[a].x = c[b].x = p[a].x + qx;
        if (lock) {
            const double centre = (p[0].y + p[3].y) / 2;
            const double half = std::fabs(c[1].x - c[0].x) / j / 2;
            c[0].y = c[1].y = Nearest(centre - half);
            c[2].y = c[3].y = Nearest(centre + half);
        }
        break;
    }
    default:
        break;
    }
}

void CropPenEvent(cShape* shape, cPenEvent& event) {
    auto& s = *static_cast<cCropShape*>(shape);
    // Kept before the constraint may change the event, so the handle is looked up where the
    // pointer really is.
    const cPoint2D raw(event.x, event.y);
    ApplyPointerConstraint(event);
    const bool held = nShapeParts::IsButtonHeld(event);
    if (held && s.state == 0) {
        s.savedCursor = GetCursorShape();
        s.pressEvent = event;
        s.handle = HitHandle(s, raw, HitTolerance(shape));
        s.state = 1;
        std::copy(std::begin(s.corners), std::end(s.corners), std::begin(s.pressCorners));
        RequestClipRedraw();
    } else if (held) {
        // Read anew at each event, so a modifier pressed or let go during the drag switches
        // between moving and resizing, both measured from the press. A press that hits no handle
        // moves the rectangle from wherever it lands.
        const bool byHandle = (event.modifiers & kModifierKeys) == 0 && s.handle != 0;
        s.currentEvent = event;
        MoveCorners(s, byHandle ? s.handle : 0, event.x - s.pressEvent.x, event.y - s.pressEvent.y);
        SetCursorShape(s.savedCursor);
        RequestClipRedraw();
        RectFromCorners(s);
        SetCropToolRect(ShapeContext(shape)->tool, s.rect);
    } else if (s.state == 1) {
        s.state = 0;
        RequestClipRedraw();
    }
    if (!held && GetCursorShape() == kReleasedCursor) {
        SetCursorShape(s.savedCursor);
    }
}

void CropRefreshArea(cShape* shape, int32_t x, int32_t y, int32_t width, int32_t height) {
    (void)x;
    (void)y;
    (void)width;
    (void)height;
    // Also puts the corners back in order after a flip, so that corner 0 is the top left again. A
    // running drag is not disturbed, as it starts from the corners at the press.
    CornersFromRect(*static_cast<cCropShape*>(shape));
}

void CropDrawFeedback(cShape* shape) {
    auto& s = *static_cast<cCropShape*>(shape);
    cHudContext* overlay = ShapeContext(shape)->clipAlias;
    if (overlay == nullptr) {
        return;
    }
    const cHudStyle style(kOverlayColour);
    cPoint2D c[4];
    for (int32_t i = 0; i < 4; ++i) {
        c[i] = Floored(s.corners[i]);
    }
    for (int32_t i = 0; i < 4; ++i) {
        overlay->DrawLine(c[i], c[(i + 1) % 4], style);
    }
    for (int32_t i = 0; i < 4; ++i) {
        overlay->DrawPointHandle(c[i], kCropHandleMark, style, 0);
    }
    for (int32_t i = 0; i < 4; ++i) {
        overlay->DrawPointHandle(Floored(Middle(c[i], c[(i + 1) % 4])), kCropHandleMark, style, 0);
    }
}

// The first activation places the rectangle over the middle half of the clip; later ones keep the last rectangle.
void CropActivate(cShape* shape) {
    auto& s = *static_cast<cCropShape*>(shape);
    s.state = 0;
    ActivateCropTool();
    const cMultiProject* clip = GetCurrentProject();
    if (!gInitialised && clip != nullptr) {
        const double width = clip->mWidth;
        const double height = clip->mHeight;
        s.rect.left = std::trunc(width / 4);
        s.rect.top = std::trunc(height / 4);
        // Right and bottom are inclusive: a 320 x 256 clip gives 80, 64, 239, 191, which is 160 x
        // 128 pixels.
        s.rect.right = width / 2 + s.rect.left - 1;
        s.rect.bottom = height / 2 + s.rect.top - 1;
        s.rect.constrain = 0;
        s.rect.ratio = 1.0;
        gInitialised = true;
    }
    SetCropToolRect(GetCurrentTool(), s.rect);
    CornersFromRect(s);
}

// The crop: a new document of the rectangle's size cut from the current one becomes current; then the freehand line
// is chosen again, whether or not the copy could be made.
uint8_t CropApply(cShape* shape) {
    auto& s = *static_cast<cCropShape*>(shape);
    int32_t cursor = 0;
    PushCursor(cursor, kCropWaitCursor);
    CropCurrentDocument(s.rect);
    GetMainPaintContext().FlushDirtyRect();
    nToolKindHooks::Hooks().SelectMainPanelEntry(kCropFreehandEntry);
    PopCursor(cursor);
    return 1;
}

} // namespace

cShape* SelectCropShape() {
    cCropShape& shape = gShape;
    // Resets only the base part; the rectangle, corners and drag state survive choosing the shape
    // again.
    static_cast<cShape&>(shape) = cShape{};
    shape.displayName = &GetLocalizedText(kTextCropShape);
    shape.key = "crop";
    shape.cursor = 0;
    shape.paints = 0;
    shape.deferredEvents = 0;
    shape.PenEvent = CropPenEvent;
    shape.HideFeedback = ShapeNoOp;
    shape.Deactivate = ShapeNoOp;
    shape.Abort = ShapeNoOp;
    shape.RefreshArea = CropRefreshArea;
    shape.DrawFeedback = CropDrawFeedback;
    shape.Activate = CropActivate;
    shape.Apply = CropApply;
    return &shape;
}

void SetCropRect(const cCropRect& rect) {
    gShape.rect = rect;
    CornersFromRect(gShape);
    RequestClipRedraw();
}

// False when there is no current document or the copy fails; the current document then stays as it
// was.
bool CropCurrentDocument(const cCropRect& rect) {
    int32_t width = 0;
    int32_t height = 0;
    int32_t x = 0;
    int32_t y = 0;
    CropFrameOf(rect, width, height, x, y);
    cStoryboard* document = GetCurrentStoryboard();
    if (document == nullptr) {
        return false;
    }
    cStoryboard* cropped = document->CropToNewProject(width, height, x, y, nullptr);
    if (cropped == nullptr) {
        return false;
    }
    cropped->Activate();
    return true;
}

// Refers to the live rectangle, which changes with each drag; copy it to keep a value.
const cCropRect& GetCropShapeRect() {
    return gShape.rect;
}

// Leaves the corners alone; the next activation or refresh rebuilds them.
void ResetCropShapeForTest() {
    gInitialised = false;
    gShape.rect = cCropRect{};
    gShape.state = 0;
}
