/*
 * Forwards navigator and action calls to a window's view, and adds two larger operations on the
 * window itself. The free functions test for a null window, some also require a requester, and
 * then hand the work to mView; the rotation, flip, keep-position and numbered commands activate
 * the window's clip beforehand. FitWindowToClip resizes the window around the transformed picture,
 * going through the stored geometry and centre. FollowCamera compares the camera placement with
 * the one held from the previous call and moves the view by the difference, so it depends on state
 * kept between calls.
 */
#include "projectwindow/project_window_view_entries.h"

#include <algorithm>
#include <cmath>

#include "document/multi_project.h"
#include "document/shot.h"
#include "gui/requester.h"
#include "gui/requester_geometry.h"
#include "projectwindow/project_window.h"

namespace {

// FollowCamera runs once at a time over all windows: a redraw that reports a frame change does not start it again.
bool gFollowingCamera = false;

// A canvas coordinate as an int32, saturated: a view zoomed far in maps the clip corners far outside the canvas.
int32_t SaturatedPixel(double value) {
    // NaN has to be caught first: std::clamp passes it through, and converting it to an integer is
    // undefined behaviour.
    if (std::isnan(value))
        return 0;
    return int32_t(std::clamp(value, -1.0e9, 1.0e9));
}

// The clip's length in frames: its last frame plus 1, at least 1.
int32_t ClipLength(const cMultiProject* clip) {
    // A drawing's own length takes precedence over the last frame. Otherwise a last frame of 99
    // gives 100, and a negative one gives 1. The clip must not be null.
    if (clip->mDrawing != nullptr)
        return clip->mDrawing->GetClipLength();
    const int32_t last = clip->GetLastFrame();
    return last < 0 ? 1 : last + 1;
}

// The operations that change the view by the user's choice first make the window's clip the current clip.
void ActivateClipOf(cProjectWindow* window) {
    if (window->mRequester != nullptr)
        ActivateWindowClip(window->mRequester);
}

} // namespace

// Acts only on a floating window with a valid requester.
void cProjectWindow::FitWindowToClip() {
    if (mPlacement != kFloating || mRequester == nullptr || !IsRequesterValid(mRequester))
        return;
    const double xs[4] = {0, double(mView.GetClipWidth()), double(mView.GetClipWidth()), 0};
    const double ys[4] = {0, 0, double(mView.GetClipHeight()), double(mView.GetClipHeight())};
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    // All four corners are mapped because under rotation or a flip any of them can be the extreme
    // one. A 100 x 50 clip turned by 90 degrees at zoom 1 needs a box 50 wide and 100 high.
    for (int32_t i = 0; i < 4; ++i) {
        const cViewPoint p = mView.ClipToCanvas(xs[i], ys[i]);
        minX = i == 0 ? p.x : std::min(minX, p.x);
        minY = i == 0 ? p.y : std::min(minY, p.y);
        maxX = i == 0 ? p.x : std::max(maxX, p.x);
        maxY = i == 0 ? p.y : std::max(maxY, p.y);
    }
    // Rounding goes outwards so that partly covered pixels stay inside: 10.2 to 20.1 becomes 10 to
    // 21.
    const int32_t left = SaturatedPixel(std::floor(minX));
    const int32_t top = SaturatedPixel(std::floor(minY));
    const int32_t right = SaturatedPixel(std::ceil(maxX));
    const int32_t bottom = SaturatedPixel(std::ceil(maxY));
    // The sums below read mStoredGeometry, so it is refreshed first. The centre is stored before
    // the bounds change and restored after it.
    StoreGeometry();
    StoreCentre();
    // The picture's box with a margin of 10 pixels on each side, the frame and the controls kept as they are.
    int64_t x = int64_t(mStoredGeometry[0]) + left - 10;
    int64_t y = int64_t(mStoredGeometry[1]) + top - 10;
    // Stored width minus canvas width is what the frame and controls take up. With a stored width
    // of 820, a canvas of 800 and a picture of 400, the result is 441: 20 for the frame and 421
    // for the canvas. The sum is 64-bit because saturated edges can lie 2e9 apart.
    int64_t width = int64_t(mStoredGeometry[2]) + right - left - mCanvas[2] + 21;
    int64_t height = int64_t(mStoredGeometry[3]) + bottom - top - mCanvas[3] + 21;
    int32_t screenX = 0, screenY = 0, screenWidth = 0, screenHeight = 0;
    GetScreenArea(&screenX, &screenY, &screenWidth, &screenHeight);
    x = std::max<int64_t>(x, 5);
    y = std::max<int64_t>(y, 5);
    width = std::min<int64_t>(width, screenWidth - 10);
    height = std::min<int64_t>(height, screenHeight - 10);
    // The size is held at 0 or more, since a screen limit below 10 would make it negative.
    SetRequesterBounds(int32_t(std::min<int64_t>(x, INT32_MAX)), int32_t(std::min<int64_t>(y, INT32_MAX)),
                       int32_t(std::max<int64_t>(width, 0)), int32_t(std::max<int64_t>(height, 0)));
    RestoreCentre();
    mView.UpdateScrollBars();
    RedrawCanvas(true);
}

// Without a source, the window's own clip and its current frame are used.
void cProjectWindow::FollowCamera(const cFrameSourceRecord* source) {
    if (gFollowingCamera)
        return;
    // The destructor clears the flag on every return path below.
    struct cGuard {
        cGuard() { gFollowingCamera = true; }
        ~cGuard() { gFollowingCamera = false; }
    } guard;
    cMultiProject* clip = mClip;
    double time = 0;
    if (source != nullptr) {
        clip = source->clip;
        time = source->time;
    } else if (clip != nullptr) {
        const int32_t length = ClipLength(clip);
        // Time is the frame as a fraction of the last one: frame 50 of 101 gives 0.5. A one-frame
        // clip skips the division, which would be by zero.
        time = length > 1 ? double(clip->mCurrentFrame) / double(length - 1) : double(clip->mCurrentFrame);
    }
    if (clip == nullptr)
        return;
    // The clip point under the canvas centre is read before ScaleAndTurn changes the view's
    // mapping.
    cViewPoint c = mView.CanvasToClipPoint(mView.GetCanvasWidth() * 0.5, mView.GetCanvasHeight() * 0.5);
    cPlacement now;
    clip->mCameraPath.Evaluate(time, &now);
    const bool following =
        GetProjectWindowHooks().isFollowingCamera != nullptr && GetProjectWindowHooks().isFollowingCamera();
    // The first call, and each call while following is off, only records the placement. When
    // following starts, the view therefore moves from the latest recorded placement and doesn't
    // jump. A missing hook counts as off.
    if (!mCameraPlacementHeld || !following) {
        mCameraPlacement = now;
        mCameraPlacementHeld = true;
        return;
    }
    const cPlacement before = mCameraPlacement;
    // Stored before the checks below, so a step that is rejected there is dropped and not added to
    // the next one.
    mCameraPlacement = now;
    if (before.x == now.x && before.y == now.y && before.rotation == now.rotation && before.zoom == now.zoom)
        return;
    // The view keeps the camera's frame where it was on the canvas: it scales and turns with the camera, and the
    // clip point under the canvas centre moves, scales and turns with the camera's position.
    const double r = before.zoom / now.zoom;
    // A camera zoom of 0 makes the ratio infinite or NaN, and the view is then left alone.
    if (!std::isfinite(r) || !mView.ScaleAndTurn(r, before.rotation - now.rotation))
        return;
    c.x += now.x - before.x;
    c.y += now.y - before.y;
    // The distance to the camera is divided by r. If zoom goes from 1 to 2, r is 0.5, and a point
    // 10 left of the camera ends up 20 left of it.
    c.x = now.x - (now.x - c.x) / r;
    c.y = now.y - (now.y - c.y) / r;
    const double dx = now.x - c.x;
    const double dy = now.y - c.y;
    const double length = std::hypot(dx, dy);
    // An offset this small has no meaningful direction, so its angle is taken as 0.
    const double a = std::fabs(dx) <= 1e-5 && std::fabs(dy) <= 1e-5 ? 0.0 : -std::atan2(dy, dx);
    const double turn = (now.rotation - before.rotation) * M_PI / 180 + a;
    // The offset is rebuilt from its length and the new angle. With no rotation this gives the
    // same point back; with dx 20, dy 0 and a turn of 90 degrees, the point lands at the camera's
    // x and 20 above its y value.
    c.x = now.x - std::cos(turn) * length;
    c.y = now.y + std::sin(turn) * length;
    if (mRequester != nullptr)
        mView.CentreOnClipPoint(c.x, c.y);
}

void SetProjectWindowZoom(cProjectWindow* window, double zoom, bool noRedraw) {
    if (window == nullptr || window->mRequester == nullptr)
        return;
    window->mView.SetZoomKeepingCentre(zoom, noRedraw);
}

void ZoomProjectWindowAt(cProjectWindow* window, double zoom, double x, double y) {
    if (window == nullptr)
        return;
    window->mView.SetAutoFit(false);
    window->mView.ZoomAtClipPoint(zoom, x, y);
}

void SetProjectWindowRotation(cProjectWindow* window, double degrees) {
    if (window == nullptr)
        return;
    ActivateClipOf(window);
    window->mView.SetRotation(degrees);
}

// A flip moves the picture (the scroll bars and the navigator follow) and reuses the reduced copy.
static void ToggleFlip(cProjectWindow* window, bool vertical) {
    if (window == nullptr)
        return;
    ActivateClipOf(window);
    cProjectView& view = window->mView;
    // Negating the flip factor means a second call restores the first state.
    if (vertical)
        view.SetFlipY(-view.GetFlipY());
    else
        view.SetFlipX(-view.GetFlipX());
    view.UpdateScrollBars();
    window->UpdateTitle();
    window->RedrawCanvas(false);
}

void ToggleProjectWindowFlipX(cProjectWindow* window) {
    ToggleFlip(window, false);
}

void ToggleProjectWindowFlipY(cProjectWindow* window) {
    ToggleFlip(window, true);
}

void SetProjectWindowFlipKeepPosition(cProjectWindow* window, bool keep) {
    if (window == nullptr)
        return;
    ActivateClipOf(window);
    window->mView.SetKeepPosition(keep);
    window->UpdateTitle();
    window->RedrawCanvas(false);
}

void ProjectWindowViewCommand(cProjectWindow* window, int32_t command) {
    if (window == nullptr)
        return;
    ActivateClipOf(window);
    cProjectView& view = window->mView;
    // Command 3 has no case and reaches the default, which leaves the view as it is.
    switch (command) {
    case 0:
        view.FitToCanvas();
        break;
    case 1:
        view.SetZoom(1);
        break;
    case 2:
        window->FitWindowToClip();
        break;
    case 4:
        view.ResetRotationAndFlips();
        break;
    case 5:
        view.SetAutoFit(!view.GetAutoFit());
        // Tested after the switch, so the fit is applied only when auto-fit has just been turned
        // on.
        if (view.GetAutoFit())
            view.AutoFit();
        break;
    case 6:
        view.ResetView();
        break;
    default:
        break;
    }
}

void ScrollProjectWindow(cProjectWindow* window, int32_t direction) {
    if (window != nullptr)
        window->mView.ScrollStep(direction);
}

void CentreProjectWindowOn(cProjectWindow* window, double x, double y) {
    if (window != nullptr && window->mRequester != nullptr)
        window->mView.CentreOnClipPoint(x, y);
}

// Unlike CentreProjectWindowOn, this also works on a window without a requester.
void SetProjectWindowCentre(cProjectWindow* window, double x, double y) {
    if (window != nullptr)
        window->mView.SetCentre(x, y);
}

void ZoomProjectWindowToRect(cProjectWindow* window, cViewPoint p, cViewPoint q, bool outward) {
    if (window != nullptr)
        window->mView.ZoomToRect(p, q, outward);
}

cViewPoint GetProjectWindowCentre(const cProjectWindow* window) {
    return window != nullptr ? window->mView.GetCentre() : cViewPoint();
}

// A null window reads as false, here and in the two getters below.
bool GetProjectWindowAutoFit(const cProjectWindow* window) {
    return window != nullptr && window->mView.GetAutoFit();
}

bool GetProjectWindowFlipKeepPosition(const cProjectWindow* window) {
    return window != nullptr && window->mView.GetKeepPosition();
}

bool GetProjectWindowVideoIn(const cProjectWindow* window) {
    return window != nullptr && window->mVideoIn;
}
