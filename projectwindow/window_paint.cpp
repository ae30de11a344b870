/*
 * Moves pixels between a window's overlay surface and its requester. Painting copies finished
 * overlay pixels to the screen, while playback and video-in warp an incoming image into the
 * overlay first and then copy the whole canvas. Everything here shares the window's overlay
 * pointer, which is null between a delete and a rebuild and after a failed allocation, so the
 * entry points that draw test it before use. Overlay coordinates start at the canvas corner;
 * requester coordinates add the inner offset and the canvas position.
 */
#include "projectwindow/window_paint.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "document/multi_project.h"
#include "gui/color_scheme.h"
#include "gui/requester.h"
#include "gui/value_requester.h"
#include "image/rgba_block.h"
#include "projectwindow/canvas_drawing.h"
#include "projectwindow/hud.h"
#include "projectwindow/project_window.h"
#include "projectwindow/window_canvas.h"

namespace {

// The scheme's background colour of the canvas.
constexpr int32_t kPaintDesktopColor = 1;

// Callers test this before they use CanvasLeft or CanvasTop, which dereference the requester
// unchecked. The null test comes before the validity lookup.
bool IsShowing(const cProjectWindow* window) {
    return window->mPlacement != cProjectWindow::kParked && window->mRequester != nullptr &&
           IsRequesterValid(window->mRequester);
}

// The canvas's top-left corner in requester pixels.
int32_t CanvasLeft(const cProjectWindow* window) {
    return window->mRequester->mInnerLeft + window->mCanvas[0];
}

int32_t CanvasTop(const cProjectWindow* window) {
    return window->mRequester->mInnerTop + window->mCanvas[1];
}

// Expects a non-null overlay and a valid requester; both callers return early otherwise.
void ShowWholeCanvas(cProjectWindow* window) {
    cHud* overlay = window->mOverlay;
    overlay->CopyToRequester(window->mRequester, 0, 0, CanvasLeft(window), CanvasTop(window), overlay->Width(),
                             overlay->Height());
}

cPoint2D ClipToCanvas(const cProjectWindow* window, double x, double y) {
    const cViewPoint p = window->mView.ClipToCanvas(x, y);
    return {p.x, p.y};
}

// Does nothing when the requester is gone or its layout has no video-in gadget, so video-in can
// change state without a button.
void SetVideoInButton(cProjectWindow* window, bool on) {
    if (window->mRequester != nullptr && IsRequesterValid(window->mRequester) &&
        cAIRequester::FindGadget(window->mRequester, cProjectWindow::kVideoInGadget) != nullptr)
        cAIRequester::SelectGadget(window->mRequester, cProjectWindow::kVideoInGadget, on);
}

} // namespace

// ---- the overlay -------------------------------------------------------------------------------------------------

void DeleteWindowOverlay(cProjectWindow* window) {
    // The drawing works on an image owned by the overlay, so it must let go before the delete or
    // it would keep a dangling pointer.
    if (window->mCanvasDrawing != nullptr)
        window->mCanvasDrawing->DropCanvas();
    delete window->mOverlay;
    window->mOverlay = nullptr;
}

void RebuildWindowOverlay(cProjectWindow* window) {
    DeleteWindowOverlay(window);
    // A negative canvas size from the layout becomes 0. A failed allocation leaves null here,
    // which the paint and frame functions treat as nothing to draw.
    window->mOverlay = new (std::nothrow) cHud(std::max(window->mCanvas[2], 0), std::max(window->mCanvas[3], 0));
    if (window->mOverlay != nullptr && window->mOverlay->IsUsable()) {
        const uint32_t background = GetSchemeColor(kPaintDesktopColor);
        window->mOverlay->Base().Fill(&background);
        window->mOverlay->SetTransforms(window->mView.ClipToCanvasMatrix(), window->mView.CanvasToClip(1),
                                        window->mView.ClipToCanvasDirections(), window->mView.CanvasToClipDirections());
    }
    // Installed even when the overlay could not be made, since the callback itself returns on a
    // null overlay.
    if (window->mRequester != nullptr)
        cAIRequester::SetPaintHandler(window->mRequester, ProjectWindowPaint);
}

void DrawOverlayIntoBackBuffer(cProjectWindow* window) {
    if (!IsShowing(window) || window->mOverlay == nullptr)
        return;
    window->mOverlay->DrawIntoImage(window->mRequester->mBackBuffer, 0, 0, CanvasLeft(window), CanvasTop(window),
                                    window->mOverlay->Width(), window->mOverlay->Height());
}

// ---- painting ----------------------------------------------------------------------------------------------------

void ProjectWindowPaint(cAIRequester* requester, int32_t x, int32_t y, int32_t width, int32_t height) {
    cProjectWindow* window = GetProjectWindow(requester);
    if (window == nullptr || width <= 0 || height <= 0)
        return;
    // Tested before the window's own lock, so a rectangle arriving while both are held is still
    // queued. The conditions after this one drop the rectangle without queueing it.
    if (requester->mUpdateLock > 0) {
        requester->AddPendingRect(x, y, width, height);
        return;
    }
    if (window->mUpdateLock > 0 || AreViewUpdatesFrozen() || !requester->mShown || window->mOverlay == nullptr)
        return;
    // The toolkit has painted the requester's background and gadgets; only the canvas is the window's own.
    const int32_t left = std::max(x, CanvasLeft(window));
    const int32_t top = std::max(y, CanvasTop(window));
    const int32_t right = std::min(x + width, CanvasLeft(window) + window->mOverlay->Width());
    const int32_t bottom = std::min(y + height, CanvasTop(window) + window->mOverlay->Height());
    // With the canvas at 10 and 400 wide, a paint of x 0, width 50 gives left 10 and right 50: 40
    // columns, read from overlay column 0. A rectangle that misses the canvas ends here, before
    // any recompose.
    if (right <= left || bottom <= top)
        return;
    RecomposeWindowIfNeeded(window);
    // The recompose runs clip and window code, so the overlay pointer is tested again instead of
    // relying on the earlier test.
    if (window->mOverlay == nullptr)
        return;
    // The canvas is skipped only if the window's clip is the current one and no hold is active; in
    // other cases the overlay is painted even with video-in on.
    if (window->mVideoIn && window->mClip != nullptr && window->mClip == GetCurrentProject() && window->mHoldCount == 0)
        return;
    window->mOverlay->CopyToRequester(requester, left - CanvasLeft(window), top - CanvasTop(window), left, top,
                                      right - left, bottom - top);
}

// ---- playback ----------------------------------------------------------------------------------------------------

void WaveformCorners(int32_t placement, int32_t canvasWidth, int32_t canvasHeight, int32_t imageWidth,
                     int32_t imageHeight, cPoint2D corners[4]) {
    const int32_t W = canvasWidth, H = canvasHeight, a = imageWidth, b = imageHeight;
    // Both offsets centre the image's width: x across the canvas for upright placements, h down it
    // for turned ones. A 100 x 20 image on 400 x 300 gives x = 150 and h = 100. An image wider
    // than the canvas gives a negative offset and overhangs both sides.
    const int32_t x = (W - a) / 2;
    const int32_t h = (H - a) / 2;
    const auto set = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3,
                         int32_t y3) {
        corners[0] = {double(x0), double(y0)};
        corners[1] = {double(x1), double(y1)};
        corners[2] = {double(x2), double(y2)};
        corners[3] = {double(x3), double(y3)};
    };
    switch (placement) {
    case 0:
    case 1:
        set(x, 0, x + a, 0, x + a, b, x, b);
        break;
    case 2:
        set(x, H - b, x + a, H - b, x + a, H, x, H);
        break;
    // Turned a quarter clockwise: the image's top edge runs down the column at b and its bottom
    // edge lies on the canvas's left side. For 100 x 20 on 400 x 300 the top-left corner lands at
    // (20, 100) and the top-right at (20, 200).
    case 3:
        set(b, h, b, h + a, 0, h + a, 0, h);
        break;
    case 4:
        set(W, h, W, h + a, W - b, h + a, W - b, h);
        break;
    case 5: {
        const int32_t y = (H - b) / 2;
        set(x, y, x + a, y, x + a, y + b, x, y + b);
        break;
    }
    case 6: {
        // The right edge of the centred, turned strip: (20 + 400) / 2 = 210, so the strip covers
        // 190 to 210.
        const int32_t o = (b + W) / 2;
        set(o, h, o, h + a, o - b, h + a, o - b, h);
        break;
    }
    default:
        set(0, 0, 0, 0, 0, 0, 0, 0);
        break;
    }
}

void ShowPlaybackFrame(cProjectWindow* window, const cPlaybackNotice& record) {
    if (AreViewUpdatesFrozen() || !IsShowing(window) || window->mOverlay == nullptr || !window->mOverlay->IsUsable())
        return;
    cHud* overlay = window->mOverlay;
    // Without a clear, pixels outside the new frame stay from the previous one. The dirty flag
    // forces one clear after other drawing and is then reset.
    if (record.clear != 0 || window->mOverlayDirty) {
        overlay->Clear();
        const uint32_t background = GetSchemeColor(kPaintDesktopColor);
        overlay->GetCanvasImage()->Fill(&background);
        window->mOverlayDirty = false;
    }
    const double width = overlay->Width();
    const double height = overlay->Height();
    if (record.frame != nullptr && record.frame->HasPixels()) {
        const cPlaybackCamera* camera = record.camera;
        if (camera != nullptr && camera->width > 0 && camera->height > 0 && camera->aspect > 0) {
            // The camera's frame fitted into 95 % of the canvas, keeping its shape.
            const double cw = camera->width;
            const double ch = camera->height * camera->aspect;
            // Taking the smaller value means a camera frame is shrunk but never enlarged. An 800 x
            // 400 camera at aspect 1 on a 400 x 300 canvas starts at 380 x 285; its ratio 2
            // exceeds 1.33, so the width decides and the height becomes 190, placed at (10, 55).
            double d = std::min(0.95 * width, cw);
            double f = std::min(0.95 * height, ch);
            if (cw / ch > d / f)
                f = d * ch / cw;
            else
                d = f * cw / ch;
            const double x0 = (width - d) / 2, y0 = (height - f) / 2;
            const cPoint2D target[4] = {{x0, y0}, {x0 + d, y0}, {x0 + d, y0 + f}, {x0, y0 + f}};
            const double* c = record.cameraCorners;
            // Four x, y pairs in the same corner order as the target, so the camera can show just
            // a part of the frame.
            const cPoint2D source[4] = {{c[0], c[1]}, {c[2], c[3]}, {c[4], c[5]}, {c[6], c[7]}};
            overlay->WarpImage(*record.frame, source, target, true, record.quality);
        } else if (window->mClip != nullptr) {
            const double w = window->mClip->mWidth, h = window->mClip->mHeight;
            const cPoint2D target[4] = {ClipToCanvas(window, 0, 0), ClipToCanvas(window, w, 0),
                                        ClipToCanvas(window, w, h), ClipToCanvas(window, 0, h)};
            overlay->WarpImage(*record.frame, target, true, record.quality);
        }
    }
    // Drawn after the frame so that it lies on top; a record without a frame can still show a
    // waveform.
    if (record.waveform != nullptr && record.waveform->HasPixels()) {
        cPoint2D corners[4];
        WaveformCorners(record.waveformPlacement, overlay->Width(), overlay->Height(), record.waveform->Width(),
                        record.waveform->Height(), corners);
        overlay->WarpImage(*record.waveform, corners, true, record.quality);
    }
    ShowWholeCanvas(window);
}

// ---- video-in ----------------------------------------------------------------------------------------------------

void ShowVideoInFrame(cProjectWindow* window, const cRGBABlock& image, bool smooth) {
    if (!IsShowing(window) || window->mOverlay == nullptr || !window->mOverlay->IsUsable() || window->mClip == nullptr)
        return;
    constexpr double kIn = 1e-5;
    const double w = window->mClip->mWidth, h = window->mClip->mHeight;
    const cPoint2D corners[4] = {ClipToCanvas(window, kIn, kIn), ClipToCanvas(window, w - kIn, kIn),
                                 ClipToCanvas(window, w - kIn, h - kIn), ClipToCanvas(window, kIn, h - kIn)};
    // Nothing is cleared first, so canvas pixels outside the clip's corners keep what they showed.
    window->mOverlay->WarpImage(image, corners, smooth, 0);
    ShowWholeCanvas(window);
}

bool StartVideoIn(cProjectWindow* window) {
    // A window acquires the input at most once, which keeps its acquire matched by the single
    // release in StopVideoIn.
    if (window->mVideoIn)
        return true;
    const bool acquired = window->mClip != nullptr && window->mClip->AcquireVideoInput();
    window->mVideoIn = acquired;
    // The button follows the result, so a failed acquire leaves it unselected.
    SetVideoInButton(window, acquired);
    window->RedrawCanvas(false);
    return window->mVideoIn;
}

void StopVideoIn(cProjectWindow* window) {
    if (!window->mVideoIn)
        return;
    if (window->mClip != nullptr)
        window->mClip->ReleaseVideoInput();
    // Cleared before the redraw, because ProjectWindowPaint can leave the canvas alone while the
    // flag is set.
    window->mVideoIn = false;
    SetVideoInButton(window, false);
    window->RedrawCanvas(false);
}

// ---- the sub-pixel zoom ratio ------------------------------------------------------------------------------------

void AskSubPixelZoomRatio() {
    double percent = GetSubPixelZoomRatio() * 100;
    // A non-zero answer leaves the ratio untouched. The box starts at the present ratio, so 0.5
    // shows as 50, and an entry of 25 stores 0.25.
    if (RequestReal(cWString(u"SubPixel Zoom Ratio"), &percent, 0, 10000) != 0)
        return;
    SetSubPixelZoomRatio(percent * 0.01);
}
