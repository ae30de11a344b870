#include "document/clip_views.h"

#include <algorithm>

#include "document/frame_composition.h"
#include "document/multi_project.h"
#include "document/undo.h"

namespace {

cClipView* gActiveView = nullptr;
cClipView* gPointerView = nullptr;
cClipView* gLastViewUnderPointer = nullptr;
bool gLastPickResult = false;
int32_t gFreezeCounter = 0;

cClipView* Next(const cClipView* view) {
    return static_cast<cClipView*>(view->next);
}

cClipView* FirstView(const cMultiProject* clip) {
    return static_cast<cClipView*>(clip->mViews.Head());
}

bool IsZoomWindow(const cClipView* view) {
    return (view->mKind & cClipView::kKindZoomWindow) != 0;
}

// A view that draws at once: not deferred, or the pointer view.
bool IsImmediate(const cClipView* view) {
    return (view->mEventMask & cClipView::kEventDeferred) == 0 || view == gPointerView;
}

// The n-th zoom window of the clip (0-based), or null.
cClipView* ZoomWindowAt(const cMultiProject* clip, int32_t n) {
    for (cClipView* view = FirstView(clip); view != nullptr; view = Next(view)) {
        if (IsZoomWindow(view) && n-- == 0) {
            return view;
        }
    }
    return nullptr;
}

int32_t ZoomWindowPosition(const cMultiProject* clip, const cClipView* target) {
    int32_t position = 0;
    for (cClipView* view = FirstView(clip); view != nullptr; view = Next(view)) {
        if (IsZoomWindow(view)) {
            if (view == target) {
                return position;
            }
            ++position;
        }
    }
    return -1;
}

// Calls the function on every immediate view of the current clip; nothing while updates are frozen.
template <class tFunction> void ForImmediateViews(tFunction function) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr || gFreezeCounter != 0) {
        return;
    }
    for (cClipView* view = FirstView(clip); view != nullptr;) {
        cClipView* next = Next(view);
        if (IsImmediate(view)) {
            function(view);
        }
        view = next;
    }
}

int32_t CurrentChangeCounter(const cMultiProject* clip) {
    const cUndoHistory* history = clip->GetUndoHistory();
    return history != nullptr ? history->GetChangeCounter() : 0;
}

// Makes the zoom window at position p + step (wrapping) the active view, telling it to come forward.
void StepZoomWindow(cMultiProject* clip, int32_t step) {
    const int32_t count = clip->CountZoomWindows();
    if (count < 2) {
        return;
    }
    const int32_t position = ZoomWindowPosition(clip, gActiveView);
    if (position < 0) {
        return;
    }
    cClipView* target = ZoomWindowAt(clip, (position + step + count) % count);
    target->Notify(cClipView::kEventBringForward, 0);
    if (target != gActiveView) {
        SetActiveView(target);
    }
}

} // namespace

// ---- The view record --------------------------------------------------------------------------------------------

void cClipView::RedrawAll() {
    if (mClip != nullptr) {
        RedrawRegion(0, 0, mClip->mWidth, mClip->mHeight, 0);
    }
}

void cClipView::GrowPendingRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    const int32_t right = x + width - 1;
    const int32_t bottom = y + height - 1;
    if (mPendingCount == 0) {
        mPendingLeft = x;
        mPendingTop = y;
        mPendingRight = right;
        mPendingBottom = bottom;
        mPendingCount = 1;
        return;
    }
    mPendingLeft = std::min(mPendingLeft, x);
    mPendingTop = std::min(mPendingTop, y);
    mPendingRight = std::max(mPendingRight, right);
    mPendingBottom = std::max(mPendingBottom, bottom);
    ++mPendingCount;
}

void cClipView::FlushPendingRect() {
    if (mPendingCount == 0 || mClip == nullptr) {
        return;
    }
    const int32_t counter = CurrentChangeCounter(mClip);
    if (counter == mImageStamp) {
        return;
    }
    RedrawRegion(mPendingLeft, mPendingTop, mPendingRight - mPendingLeft + 1, mPendingBottom - mPendingTop + 1, 0);
    mPendingCount = 0;
    mImageStamp = counter;
}

int32_t cClipView::PointFilter(void* window, const int32_t windowRect[4], int32_t& x, int32_t& y,
                               const int32_t canvas[4]) {
    if (this != gPointerView) {
        const int64_t left = int64_t(windowRect[0]) + canvas[0];
        const int64_t top = int64_t(windowRect[1]) + canvas[1];
        const bool inside = x >= left && y >= top && x < left + canvas[2] && y < top + canvas[3] &&
                            x < int64_t(windowRect[0]) + windowRect[2] - 1 &&
                            y < int64_t(windowRect[1]) + windowRect[3] - 1;
        if (!inside || nToolkit::Hooks().GetWindowUnderPoint(x, y) != window) {
            gLastViewUnderPointer = this;
            return 0;
        }
    }
    SetActiveView(this);
    x -= windowRect[0] + canvas[0];
    y -= windowRect[1] + canvas[1];
    FlushPendingRect();
    gLastViewUnderPointer = nullptr;
    return 1;
}

void cClipView::OnPress() {
    if (mClip == nullptr || mClip != GetCurrentProject()) {
        return;
    }
    gPointerView = this;
    nTools::Hooks().GuidelinesTakePress(mClip);
    nMainWindow::Hooks().RefreshPointerState();
    nMainWindow::Hooks().ClearCanvasHover();
}

// ---- The view list ----------------------------------------------------------------------------------------------

int32_t AttachView(cClipView* view, bool silent) {
    cMultiProject* clip = view != nullptr ? view->mClip : nullptr;
    if (clip == nullptr) {
        return 1;
    }
    clip->mViews.Append(view);
    if (silent) {
        return 1;
    }
    tUpdateCallback callback = GetUpdateCallback();
    if (clip == GetCurrentProject() && callback != nullptr) {
        callback(0, 0, clip->mWidth, clip->mHeight);
    } else {
        view->RedrawRegion(0, 0, clip->mWidth, clip->mHeight, 0);
    }
    return 1;
}

int32_t MoveViewToClip(cClipView* view, cMultiProject* clip) {
    if (view == nullptr) {
        return 1;
    }
    if (view->mClip != nullptr && view->mClip->mViews.Contains(view) != nullptr) {
        view->mClip->mViews.Unlink(view);
    }
    view->mClip = clip;
    if (clip != nullptr) {
        clip->mViews.Append(view);
    }
    return 1;
}

int32_t DetachView(cClipView* view, int32_t reason) {
    if (view == nullptr) {
        return 1;
    }
    if (gLastViewUnderPointer == view) {
        gLastViewUnderPointer = nullptr;
    }
    if (view == gPointerView || view == gActiveView) {
        gPointerView = nullptr;
        cClipView* successor = nullptr;
        if (view->mClip != nullptr) {
            successor = ZoomWindowAt(view->mClip, 0);
            if (successor == view) {
                successor = ZoomWindowAt(view->mClip, 1);
            }
        }
        SetActiveView(successor);
    }
    cMultiProject* clip = view->mClip;
    if (clip != nullptr && clip->mViews.Contains(view) != nullptr) {
        clip->mViews.Unlink(view);
        view->previous = nullptr;
        view->next = nullptr;
        // A detached view keeps no pointer to a clip that no longer lists it.
        view->mClip = nullptr;
        view->Close(reason | (nMainWindow::Hooks().IsQuitting() ? cClipView::kCloseQuitting : 0));
    }
    return 1;
}

// ---- Active view and zoom windows -------------------------------------------------------------------------------

cClipView* GetActiveView() {
    return gActiveView;
}

cClipView* GetPointerView() {
    return gPointerView;
}

cClipView* GetLastViewUnderPointer() {
    return gLastViewUnderPointer;
}

void SetActiveView(cClipView* view) {
    if (view == gActiveView) {
        return;
    }
    if (gActiveView != nullptr && (gActiveView->mEventMask & cClipView::kEventLostActive) != 0) {
        gActiveView->Notify(cClipView::kEventLostActive, 0);
    }
    if (view != nullptr && (view->mEventMask & cClipView::kEventActivated) != 0) {
        view->Notify(cClipView::kEventActivated, 0);
    }
    gActiveView = view;
}

int32_t cMultiProject::CountZoomWindows() const {
    int32_t count = 0;
    for (cClipView* view = FirstView(this); view != nullptr; view = Next(view)) {
        count += IsZoomWindow(view) ? 1 : 0;
    }
    return count;
}

void cMultiProject::ActivateNextZoomWindow() {
    StepZoomWindow(this, 1);
}

void cMultiProject::ActivatePreviousZoomWindow() {
    StepZoomWindow(this, -1);
}

// ---- Notifications ----------------------------------------------------------------------------------------------

void cMultiProject::BroadcastToViews(intptr_t data) {
    for (cClipView* view = FirstView(this); view != nullptr;) {
        cClipView* next = Next(view);
        view->Notify(cClipView::kEventBroadcast, data);
        view = next;
    }
}

void NotifyViews(cMultiProject* clip, uint32_t mask, intptr_t data) {
    if (clip == nullptr) {
        return;
    }
    for (cClipView* view = FirstView(clip); view != nullptr;) {
        cClipView* next = Next(view);
        if ((view->mEventMask & mask) != 0) {
            view->Notify(mask, data);
        }
        view = next;
    }
}

void SendViewEvent(cMultiProject* clip, uint32_t event) {
    if (clip == nullptr) {
        return;
    }
    const bool videoInput = event == cClipView::kEventVideoResume || event == cClipView::kEventVideoPause;
    const uint32_t subscription = videoInput ? cClipView::kEventVideoFrame : event;
    for (cClipView* view = FirstView(clip); view != nullptr;) {
        cClipView* next = Next(view);
        if ((view->mEventMask & subscription) != 0) {
            view->Notify(event, 0);
        }
        view = next;
    }
}

void NotifyDisplayChange(cMultiProject* clip) {
    if (clip != nullptr) {
        SendViewEvent(clip, cClipView::kEventDisplayChange);
        return;
    }
    cMultiProject* current = GetCurrentProject();
    const cPointerArray& clips = GetClipList();
    for (int32_t i = 0; i < clips.Count(); ++i) {
        cMultiProject* other = static_cast<cMultiProject*>(clips[i]);
        if (other != current) {
            SendViewEvent(other, cClipView::kEventDisplayChange);
        }
    }
    SendViewEvent(current, cClipView::kEventDisplayChange);
}

// ---- Drawing broadcasts -----------------------------------------------------------------------------------------

void DrawLineOnViews(double x0, double y0, double x1, double y1, uint32_t lineMode) {
    ForImmediateViews([&](cClipView* view) { view->DrawLine(x0, y0, x1, y1, lineMode); });
}

void DrawEllipseOnViews(double x, double y, double radiusX, double radiusY, double angle, uint32_t lineMode) {
    ForImmediateViews([&](cClipView* view) { view->DrawEllipse(x, y, radiusX, radiusY, angle, lineMode); });
}

void DrawBoxOnViews(double x, double y, double size, uint32_t lineMode) {
    ForImmediateViews([&](cClipView* view) { view->DrawBox(x, y, size, lineMode); });
}

void DrawTextOnViews(double x, double y, const char* text, uint32_t flags) {
    ForImmediateViews([&](cClipView* view) { view->DrawText(x, y, text, flags); });
}

void InvalidateViews() {
    // Invalidation only asks for a later redraw, so it goes through while frozen.
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr) {
        return;
    }
    for (cClipView* view = FirstView(clip); view != nullptr;) {
        cClipView* next = Next(view);
        if (IsImmediate(view)) {
            view->Invalidate();
        }
        view = next;
    }
}

void RefreshImmediateViews() {
    ForImmediateViews([](cClipView* view) { view->Refresh(); });
}

void WriteDisplayPixel(int32_t x, int32_t y, uint32_t flags) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr || gFreezeCounter != 0 || x < 0 || y < 0 || x >= clip->mWidth || y >= clip->mHeight) {
        return;
    }
    for (cClipView* view = FirstView(clip); view != nullptr;) {
        cClipView* next = Next(view);
        if (!IsImmediate(view)) {
            view->GrowPendingRect(x, y, 1, 1);
        } else {
            view->SetPixel(x, y, flags);
        }
        view = next;
    }
}

// ---- Pointer mapping --------------------------------------------------------------------------------------------

bool PickViewPoint(double windowX, double windowY, double& clipX, double& clipY) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr || clip->mViews.Head() == nullptr) {
        return false;
    }
    if (cRemoteControl* remote = clip->GetRemoteControl(); remote != nullptr && remote->IsPlaying()) {
        return false;
    }
    if (gPointerView != nullptr) {
        const bool hit = gPointerView->WindowToClip(windowX, windowY, clipX, clipY);
        gLastPickResult = hit;
        if (nMainWindow::Hooks().IsMouseButtonDown()) {
            return hit;
        }
        // The press ended: the pointer view lets go, and the views draw what the stroke changed.
        gPointerView = nullptr;
        FlushAllPendingRects();
        return hit;
    }
    for (cClipView* view = FirstView(clip); view != nullptr; view = Next(view)) {
        if (view->WindowToClip(windowX, windowY, clipX, clipY)) {
            gLastPickResult = true;
            return true;
        }
    }
    gLastPickResult = false;
    cClipView* fallback = gActiveView != nullptr ? gActiveView : gLastViewUnderPointer;
    if (fallback == nullptr) {
        return false;
    }
    fallback->WindowToClip(windowX, windowY, clipX, clipY);
    return true;
}

bool GetLastPickResult() {
    return gLastPickResult;
}

void FlushAllPendingRects() {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr) {
        return;
    }
    for (cClipView* view = FirstView(clip); view != nullptr;) {
        cClipView* next = Next(view);
        view->FlushPendingRect();
        view = next;
    }
}

// ---- Freezing ---------------------------------------------------------------------------------------------------

void FreezeViewUpdates() {
    ++gFreezeCounter;
}

void ThawViewUpdates() {
    gFreezeCounter = 0;
}

bool AreViewUpdatesFrozen() {
    return gFreezeCounter != 0;
}
