/*
 * Connects a project window's overlay, which holds the canvas pixels, with the drawing object that
 * paints the clip into it and the requester that shows it. The drawing object gets this class as
 * its host and can ask it about the window's state. Before a region or idle redraw the window's
 * view, canvas and clip image are handed to the drawing; afterwards the overlay's pending
 * rectangle is flushed to the requester. The main-loop step that moves the dashed lines is
 * installed here too.
 */
#include "projectwindow/window_canvas.h"

#include <algorithm>

#include "document/multi_project.h"
#include "gui/color_scheme.h"
#include "gui/input_state.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "gui/toolkit_seams.h"
#include "projectwindow/hud.h"
#include "projectwindow/project_window.h"

namespace {

bool gInstalled = false;

// The desktop colour of the scheme, which the canvas shows around the clip.
constexpr int32_t kCanvasDesktopColor = 1;

// The dashed feedback lines move once per pass of the main loop.
void AdvanceDashPhaseOnce(void*) {
    AdvanceDashPhase();
}

const cCallbackFunctor kDashPhaseStep{AdvanceDashPhaseOnce, nullptr, nullptr};

} // namespace

void InstallWindowCanvas(bool install) {
    // Acts on a change only, so repeated installs add the callback once and a removal without an
    // install does nothing.
    if (install != gInstalled) {
        if (install)
            AddMainLoopCallback(kDashPhaseStep);
        else
            RemoveMainLoopCallback(kDashPhaseStep);
    }
    gInstalled = install;
}

bool IsWindowCanvasInstalled() {
    return gInstalled;
}

cWindowCanvas::cWindowCanvas(cProjectWindow* window) : mWindow(window) {
    mDrawing.SetHost(this);
}

bool cWindowCanvas::IsUpdateLocked() {
    return mWindow->mUpdateLock > 0;
}

// The requester is tested for null before its validity is asked. Methods that read the requester
// call this first, as it may be null or gone.
bool cWindowCanvas::IsParked() {
    return mWindow->mPlacement == cProjectWindow::kParked || mWindow->mRequester == nullptr ||
           !IsRequesterValid(mWindow->mRequester);
}

bool cWindowCanvas::AreRequesterUpdatesHeld() {
    return !IsParked() && mWindow->mRequester->mUpdateLock > 0;
}

bool cWindowCanvas::IsQuitting() {
    return IsToolkitQuitting();
}

void cWindowCanvas::MarkOverlayDirty() {
    mWindow->mOverlayDirty = true;
}

void cWindowCanvas::RefreshTransforms() {
    TakeWindowState();
}

void cWindowCanvas::RequestRecompose() {
    mWindow->mNeedsRecompose = true;
}

void cWindowCanvas::RecomposeIfNeeded() {
    RecomposeWindowIfNeeded(mWindow);
}

// Redraws the overlays once for all windows on the same clip, so a second window's request is met
// by the first window's call.
void RecomposeWindowIfNeeded(cProjectWindow* window) {
    if (!window->mNeedsRecompose)
        return;
    cMultiProject* clip = window->mClip;
    if (window->mOverlay != nullptr && clip != nullptr) {
        clip->RedrawOverlays();
        // The redraw asked every view of the clip for a recompose, and was that recompose for all of them.
        for (int32_t i = 0; i < CountProjectWindows(); ++i)
            if (GetProjectWindowAt(i)->mClip == clip)
                GetProjectWindowAt(i)->mNeedsRecompose = false;
    }
    // Also reached without an overlay or a clip: the request is then dropped, not kept for later.
    window->mNeedsRecompose = false;
}

bool cWindowCanvas::CanRefreshAtIdle() {
    return !IsParked() && mWindow->mRequester->mShown && mWindow->mRequester->mUpdateLock == 0;
}

bool cWindowCanvas::IsPointerCaptured() {
    return GetGrabRequester() != nullptr;
}

bool cWindowCanvas::IsVideoIn() {
    return mWindow->mVideoIn;
}

double cWindowCanvas::GetVideoInOpacity() {
    return mWindow->mClip != nullptr ? mWindow->mClip->mVideoInputMix : 1.0;
}

// The overlay takes inclusive corners: x 10 with width 5 marks columns 10 to 14. An empty
// rectangle would put the last corner before the first, so it is skipped.
void cWindowCanvas::CanvasRectDrawn(int32_t x, int32_t y, int32_t width, int32_t height) {
    if (mWindow->mOverlay != nullptr && width > 0 && height > 0)
        mWindow->mOverlay->MarkDirty(x, y, x + width - 1, y + height - 1);
}

// An empty rectangle adds no area but still flushes what the overlay has pending; callers pass
// four zeros for that.
void cWindowCanvas::FlushCanvasRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    cHud* overlay = mWindow->mOverlay;
    if (IsParked() || overlay == nullptr)
        return;
    if (width > 0 && height > 0)
        overlay->MarkDirty(x, y, x + width - 1, y + height - 1);
    const cAIRequester* requester = mWindow->mRequester;
    // The canvas origin within the requester is its inner edge plus the canvas offset in the
    // window.
    overlay->FlushPending(mWindow->mRequester, requester->mInnerLeft + mWindow->mCanvas[0],
                          requester->mInnerTop + mWindow->mCanvas[1]);
}

const cRGBABlock& cWindowCanvas::Image() const {
    // Static, so the returned reference stays valid when there is no overlay.
    static const cRGBABlock kNone(0, 0);
    return mWindow->mOverlay != nullptr ? mWindow->mOverlay->BaseImage() : kNone;
}

// Clearing the mark makes the next TakeWindowState hand over the canvas of the overlay present
// then.
void cWindowCanvas::DropCanvas() {
    mDrawing.SetCanvas(nullptr);
    mCanvasSet = false;
}

void cWindowCanvas::TakeWindowState() {
    cHud* overlay = mWindow->mOverlay;
    // Handing the canvas over again drops what is waiting to be shown: only a new overlay's canvas is.
    if (!mCanvasSet) {
        mDrawing.SetCanvas(overlay != nullptr && overlay->IsUsable() ? &overlay->Base() : nullptr);
        // Without an overlay the mark stays false and the next call tries again. An overlay that
        // is not usable counts as handed over, with a null canvas, until DropCanvas.
        mCanvasSet = overlay != nullptr;
    }
    const cCanvasView view = CanvasViewOf(mWindow->mView);
    mDrawing.SetView(view);
    if (overlay != nullptr)
        overlay->SetTransforms(view.clipToCanvas, view.canvasToClip, mWindow->mView.ClipToCanvasDirections(),
                               mWindow->mView.CanvasToClipDirections());
    mDrawing.SetBackground(GetSchemeColor(kCanvasDesktopColor));
    const cRGBABlock* display = mWindow->mClip != nullptr ? mWindow->mClip->GetDisplayBuffer() : nullptr;
    // The document's display image stands for this clip only at the clip's size.
    if (display != nullptr &&
        (display->Width() != mWindow->mClip->mWidth || display->Height() != mWindow->mClip->mHeight))
        display = nullptr;
    // The size is compared as well as the address, since a buffer of another size can appear at
    // the same address. New pixels in the same buffer are not noticed here.
    if (display != mCopySource ||
        (display != nullptr && (display->Width() != mCopySourceSize[0] || display->Height() != mCopySourceSize[1]))) {
        mDrawing.DropReducedCopy();
        mCopySource = display;
        mCopySourceSize[0] = display != nullptr ? display->Width() : 0;
        mCopySourceSize[1] = display != nullptr ? display->Height() : 0;
    }
    mDrawing.SetClipImage(display);
}

void cWindowCanvas::FlushPending() {
    int32_t rect[4];
    // While video in is on, the pending rectangle is left uncleared.
    if (IsVideoIn() || mWindow->mOverlay == nullptr)
        return;
    // The overlay's pending rectangle holds the drawing's and the overlay drawings' changes alike.
    if (mDrawing.GetPendingRect(rect) || mWindow->mOverlay->IsDirty())
        FlushCanvasRect(0, 0, 0, 0);
    mDrawing.ClearPendingRect();
}

void cWindowCanvas::RedrawAll(bool refreshReducedCopy) {
    mDrawing.RedrawAll(refreshReducedCopy);
    FlushPending();
}

// The window state is taken first so that the region is mapped with the current view.
void cWindowCanvas::RedrawClipRegion(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags) {
    TakeWindowState();
    mDrawing.RedrawClipRegion(x, y, width, height, flags);
    FlushPending();
}

void cWindowCanvas::IdleRefresh() {
    int32_t rect[4];
    const bool overlayPending = mWindow->mOverlay != nullptr && mWindow->mOverlay->IsDirty();
    // With nothing waiting, the pass ends before the window state is gathered.
    if (!mDrawing.IsFullRedrawPending() && !mDrawing.GetPendingRect(rect) && !overlayPending)
        return;
    TakeWindowState();
    mDrawing.IdleRefresh();
    // Overlay drawings alone leave the drawing nothing to flush: the overlay's pending rectangle goes the same way.
    if (mWindow->mOverlay != nullptr && mWindow->mOverlay->IsDirty() && CanRefreshAtIdle() && !IsUpdateLocked() &&
        !IsVideoIn() && !IsPointerCaptured())
        FlushCanvasRect(0, 0, 0, 0);
}

// Takes the window state on each call, so feedback is drawn with the view of that moment; call it
// again after the view changes.
cCanvasDrawing& cWindowCanvas::Feedback() {
    TakeWindowState();
    return mDrawing;
}
