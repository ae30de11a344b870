#include "projectwindow/window_canvas.h"

#include <algorithm>

#include "document/multi_project.h"
#include "gui/color_scheme.h"
#include "gui/requester.h"
#include "gui/toolkit_seams.h"
#include "projectwindow/project_window.h"

namespace {

bool gInstalled = false;

// The desktop colour of the scheme, which the canvas shows around the clip.
constexpr int32_t kDesktopColor = 1;

} // namespace

void InstallWindowCanvas(bool install) {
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
    // The window keeps no overlay drawings of its own yet: there is nothing to recompose over the clip.
    mWindow->mNeedsRecompose = false;
}

bool cWindowCanvas::CanRefreshAtIdle() {
    return !IsParked() && mWindow->mRequester->mShown && mWindow->mRequester->mUpdateLock == 0;
}

void cWindowCanvas::FlushCanvasRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    if (IsParked())
        return;
    cAIRequester* requester = mWindow->mRequester;
    cRGBABlock* target = requester->mBackBuffer;
    const int32_t left = std::max(x, 0);
    const int32_t top = std::max(y, 0);
    const int32_t right = std::min({x + width, mImage.Width(), mWindow->mCanvas[2]});
    const int32_t bottom = std::min({y + height, mImage.Height(), mWindow->mCanvas[3]});
    if (right <= left || bottom <= top)
        return;
    // Canvas pixels to the requester's frame pixels.
    const int32_t dx = requester->mInnerLeft + mWindow->mCanvas[0];
    const int32_t dy = requester->mInnerTop + mWindow->mCanvas[1];
    if (target != nullptr && target->HasPixels()) {
        const int32_t from = std::max(left, -dx);
        const int32_t to = std::min(right, target->Width() - dx);
        for (int32_t row = top; row < bottom && from < to; ++row) {
            if (row + dy < 0 || row + dy >= target->Height())
                continue;
            CopyPixels32(&target->At(from + dx, row + dy), &mImage.At(from, row), to - from);
        }
    }
    requester->FlushRect(left + dx, top + dy, right - left, bottom - top);
}

void cWindowCanvas::TakeWindowState() {
    const int32_t width = std::max(mWindow->mCanvas[2], 0);
    const int32_t height = std::max(mWindow->mCanvas[3], 0);
    // Handing the canvas over again drops what is waiting to be shown: only a canvas of a new size is.
    if (mImage.Width() != width || mImage.Height() != height || !mCanvasSet) {
        mImage.Resize(width, height);
        mDrawing.SetCanvas(mImage.HasPixels() ? &mImage : nullptr);
        mCanvasSet = true;
    }
    mDrawing.SetView(CanvasViewOf(mWindow->mView));
    mDrawing.SetBackground(GetSchemeColor(kDesktopColor));
    const cRGBABlock* display = mWindow->mClip != nullptr ? mWindow->mClip->GetDisplayBuffer() : nullptr;
    // The document's display image stands for this clip only at the clip's size.
    if (display != nullptr &&
        (display->Width() != mWindow->mClip->mWidth || display->Height() != mWindow->mClip->mHeight))
        display = nullptr;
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
    if (IsVideoIn() || !mDrawing.GetPendingRect(rect))
        return;
    FlushCanvasRect(rect[0], rect[1], rect[2], rect[3]);
    mDrawing.ClearPendingRect();
}

void cWindowCanvas::RedrawAll(bool refreshReducedCopy) {
    mDrawing.RedrawAll(refreshReducedCopy);
    FlushPending();
}

void cWindowCanvas::RedrawClipRegion(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags) {
    TakeWindowState();
    mDrawing.RedrawClipRegion(x, y, width, height, flags);
    FlushPending();
}

void cWindowCanvas::IdleRefresh() {
    int32_t rect[4];
    if (!mDrawing.IsFullRedrawPending() && !mDrawing.GetPendingRect(rect))
        return;
    TakeWindowState();
    mDrawing.IdleRefresh();
}

cCanvasDrawing& cWindowCanvas::Feedback() {
    TakeWindowState();
    return mDrawing;
}
