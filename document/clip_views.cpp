/*
 * Keeps the list of views on each clip and carries redraws, events, overlay drawing and pointer
 * positions between a clip and its views. The active view, the pointer view and the freeze count
 * are variables of this file, shared by all clips. A press makes a view the pointer view; pixel
 * writes then reach it at once, while other deferred views gather a pending rectangle. The first
 * pick after the button is up lets that view go and flushes the rectangles. A clip also acts as an
 * overlay itself, repeating drawing calls on the overlays of its views.
 */
#include "document/clip_views.h"

#include <algorithm>
#include <cmath>

#include "document/frame_composition.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/undo.h"

namespace {

cClipView* gActiveView = nullptr;
// The view that holds the pointer during a press. OnPress sets it; PickViewPoint clears it once
// the button is up, and DetachView when the pointer view or the active view leaves.
cClipView* gPointerView = nullptr;
// The view whose PointFilter last turned a point away; null again once a filter accepts one.
// PickViewPoint falls back on it when no view is active.
cClipView* gLastViewUnderPointer = nullptr;
// True only when a view really contained the point. A pick answered by the fallback view returns
// true but leaves this false.
bool gLastPickResult = false;
// Updates are frozen while this is not zero.
int32_t gFreezeCounter = 0;

cClipView* NextView(const cClipView* view) {
    return static_cast<cClipView*>(view->next);
}

cClipView* FirstView(const cMultiProject* clip) {
    // The cast holds because AttachView and MoveViewToClip put nothing but cClipView objects in
    // the list.
    return static_cast<cClipView*>(clip->mViews.Head());
}

bool IsZoomWindow(const cClipView* view) {
    return (view->mKind & cClipView::kKindZoomWindow) != 0;
}

// A view that draws at once: not deferred, or the pointer view.
bool IsImmediate(const cClipView* view) {
    // A deferred view draws at once while it holds the pointer, so a stroke shows in it without
    // waiting for a flush.
    return (view->mEventMask & cClipView::kEventDeferred) == 0 || view == gPointerView;
}

// The n-th zoom window of the clip (0-based), or null.
cClipView* ZoomWindowAt(const cMultiProject* clip, int32_t n) {
    for (cClipView* view = FirstView(clip); view != nullptr; view = NextView(view)) {
        // The count goes down only at zoom windows, because the test on the left stops the rest
        // for other views. With zoom, other, zoom and n = 1, the first lowers n to 0, the second
        // is skipped and the third is returned.
        if (IsZoomWindow(view) && n-- == 0) {
            return view;
        }
    }
    return nullptr;
}

// The inverse of ZoomWindowAt: counts zoom windows only, and gives -1 for a null target, a view of
// another clip or one that is no zoom window.
int32_t ZoomWindowPosition(const cMultiProject* clip, const cClipView* target) {
    int32_t position = 0;
    for (cClipView* view = FirstView(clip); view != nullptr; view = NextView(view)) {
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
        // The successor is read before the call, since a view that detaches itself in the call has
        // its link cleared. The other loops here that call into views with a saved successor do so
        // for the same reason.
        cClipView* next = NextView(view);
        if (IsImmediate(view)) {
            function(view);
        }
        view = next;
    }
}

int32_t CurrentChangeCounter(const cMultiProject* clip) {
    const cUndoHistory* history = clip->GetUndoHistory();
    // A clip without an undo history counts as being at change 0.
    return history != nullptr ? history->GetChangeCounter() : 0;
}

// Makes the zoom window at position p + step (wrapping) the active view, telling it to come forward.
void StepZoomWindow(cMultiProject* clip, int32_t step) {
    const int32_t count = clip->CountZoomWindows();
    if (count < 2) {
        return;
    }
    const int32_t position = ZoomWindowPosition(clip, gActiveView);
    // The active view may belong to another clip or be no zoom window; there is then no position
    // to step from.
    if (position < 0) {
        return;
    }
    // Adding the count keeps the left side of the remainder from going negative: with 3 windows,
    // stepping back from position 0 gives (0 - 1 + 3) % 3 = 2, the last one.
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

// Widens the pending rectangle to the smallest one that holds both the old area and the new. All
// four edges are inclusive: pixels (5, 7) and (9, 3) give left 5, top 3, right 9, bottom 7. A
// count of zero means the stored edges are stale and must be overwritten, not merged.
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

// Redraws the gathered area once and remembers the undo history's change counter at that moment.
// While the counter still equals that stamp nothing is drawn, and the rectangle stays pending for
// a later call.
void cClipView::FlushPendingRect() {
    if (mPendingCount == 0 || mClip == nullptr) {
        return;
    }
    const int32_t counter = CurrentChangeCounter(mClip);
    if (counter == mImageStamp) {
        return;
    }
    // The inclusive edges turn back into a size by adding 1: left 5 and right 9 make a width of 5.
    RedrawRegion(mPendingLeft, mPendingTop, mPendingRight - mPendingLeft + 1, mPendingBottom - mPendingTop + 1, 0);
    mPendingCount = 0;
    mImageStamp = counter;
}

// Decides whether a screen point belongs to this view's canvas and, if so, turns it into canvas
// coordinates in place. Both rectangles are left, top, width, height, the canvas one relative to
// the window. On a refusal x and y are left as they were.
int32_t cClipView::PointFilter(void* window, const int32_t windowRect[4], int32_t& x, int32_t& y,
                               const int32_t canvas[4]) {
    // During a press the pointer view takes each point unchecked, so a stroke can run outside the
    // canvas and come back.
    if (this != gPointerView) {
        // Summed in 64 bits so that large window positions cannot overflow.
        const int64_t left = int64_t(windowRect[0]) + canvas[0];
        const int64_t top = int64_t(windowRect[1]) + canvas[1];
        const bool inside = x >= left && y >= top && x < left + canvas[2] && y < top + canvas[3] &&
                            x < int64_t(windowRect[0]) + windowRect[2] - 1 &&
                            y < int64_t(windowRect[1]) + windowRect[3] - 1;
        // Being inside the rectangle is not enough: another window may lie on top at this point.
        if (!inside || nToolkit::Hooks().GetWindowUnderPoint(x, y) != window) {
            gLastViewUnderPointer = this;
            return 0;
        }
    }
    SetActiveView(this);
    // With the window at (100, 50) and the canvas at (10, 20) inside it, screen point (130, 90)
    // becomes (20, 20). For the pointer view the result may be negative.
    x -= windowRect[0] + canvas[0];
    y -= windowRect[1] + canvas[1];
    FlushPendingRect();
    gLastViewUnderPointer = nullptr;
    return 1;
}

void cClipView::OnPress() {
    // Presses on a view of a clip that is not current are ignored, so the pointer view is not set
    // from here for such a clip.
    if (mClip == nullptr || mClip != GetCurrentProject()) {
        return;
    }
    // From here on PointFilter skips its hit test for this view and drawing reaches it at once,
    // until PickViewPoint finds the button up.
    gPointerView = this;
    nGuidelines::Hooks().TakePress(mClip);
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
    // For the current clip the installed callback is asked to update the whole area; without a
    // callback, or for another clip, only the new view is redrawn.
    if (clip == GetCurrentProject() && callback != nullptr) {
        callback(0, 0, clip->mWidth, clip->mHeight);
    } else {
        view->RedrawRegion(0, 0, clip->mWidth, clip->mHeight, 0);
    }
    return 1;
}

// Changes the list a view hangs in and nothing else: no redraw, no notice, no Close, and the
// active and pointer views stay what they are. A null clip leaves the view in no list.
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
    // Losing either role ends both: the pointer is let go and a successor is made active, even if
    // the leaving view held only the pointer.
    if (view == gPointerView || view == gActiveView) {
        gPointerView = nullptr;
        cClipView* successor = nullptr;
        if (view->mClip != nullptr) {
            // The successor is the clip's first zoom window, or the second when the first is the
            // one leaving. Without another zoom window there is no active view afterwards.
            successor = ZoomWindowAt(view->mClip, 0);
            if (successor == view) {
                successor = ZoomWindowAt(view->mClip, 1);
            }
        }
        // Done before the unlinking, so a leaving active view that asked for the notice hears of
        // its loss while it still has its clip.
        SetActiveView(successor);
    }
    cMultiProject* clip = view->mClip;
    // A view that is in no list is not closed, so detaching it a second time does nothing more.
    if (clip != nullptr && clip->mViews.Contains(view) != nullptr) {
        clip->mViews.Unlink(view);
        view->previous = nullptr;
        view->next = nullptr;
        // A detached view keeps no pointer to a clip that no longer lists it.
        view->mClip = nullptr;
        // Close comes last, with the view already out of the list and its links cleared; nothing
        // here touches the view after it.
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

// Changes the active view and tells the old one, then the new one, each only if it subscribed.
// Setting the view that is already active sends nothing.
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
    // Stored after both notices, so a handler that calls GetActiveView during either of them still
    // gets the old view.
    gActiveView = view;
}

int32_t cMultiProject::CountZoomWindows() const {
    int32_t count = 0;
    for (cClipView* view = FirstView(this); view != nullptr; view = NextView(view)) {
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
        cClipView* next = NextView(view);
        // Sent to each view whatever its event mask, unlike the two functions below.
        view->Notify(cClipView::kEventBroadcast, data);
        view = next;
    }
}

// Here the mask is both the filter and the event: one shared bit is enough for a view to be
// called, and it receives the whole mask, not just the bits it subscribed to.
void NotifyViews(cMultiProject* clip, uint32_t mask, intptr_t data) {
    if (clip == nullptr) {
        return;
    }
    for (cClipView* view = FirstView(clip); view != nullptr;) {
        cClipView* next = NextView(view);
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
    // Pause and resume have no subscription of their own. They go to the views that take video
    // frames, so the bit tested differs from the event that is sent.
    const uint32_t subscription = videoInput ? cClipView::kEventVideoFrame : event;
    for (cClipView* view = FirstView(clip); view != nullptr;) {
        cClipView* next = NextView(view);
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
    // A null clip means all of them. The current clip is left out of the loop and told last, so
    // its views answer after the others have.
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
        cClipView* next = NextView(view);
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
    // Pixels outside the clip are dropped here, so pending rectangles grown from this function
    // stay within the clip.
    if (clip == nullptr || gFreezeCounter != 0 || x < 0 || y < 0 || x >= clip->mWidth || y >= clip->mHeight) {
        return;
    }
    for (cClipView* view = FirstView(clip); view != nullptr;) {
        cClipView* next = NextView(view);
        if (!IsImmediate(view)) {
            // A deferred view only notes the pixel; FlushAllPendingRects or its own PointFilter
            // draws it later.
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
    // While the remote control is playing no point is mapped, and the last pick result keeps its
    // old value.
    if (cRemoteControl* remote = clip->GetRemoteControl(); remote != nullptr && nPlayback::RemoteControlHooks().IsPlaying(remote)) {
        return false;
    }
    if (gPointerView != nullptr) {
        // The pointer view alone is asked during a press, even where another view lies under the
        // point.
        const bool hit = gPointerView->WindowToClip(windowX, windowY, clipX, clipY);
        gLastPickResult = hit;
        // The pick that first sees the button up is still answered by the pointer view, so the end
        // of a stroke is mapped like the rest of it.
        if (nMainWindow::Hooks().IsMouseButtonDown()) {
            return hit;
        }
        // The press ended: the pointer view lets go, and the views draw what the stroke changed.
        gPointerView = nullptr;
        FlushAllPendingRects();
        return hit;
    }
    // Without a press the first view in list order that accepts the point wins.
    for (cClipView* view = FirstView(clip); view != nullptr; view = NextView(view)) {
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
    // The fallback stands in as the pointer view for this one answer, so that its hit test lets the point through
    // and it maps the position outside its canvas too (a view that failed the hit test maps nothing).
    gPointerView = fallback;
    // The return value is not looked at: the caller gets true as soon as there is a fallback view.
    fallback->WindowToClip(windowX, windowY, clipX, clipY);
    gPointerView = nullptr;
    return true;
}

bool GetLastPickResult() {
    return gLastPickResult;
}

// Covers all views of the current clip, not only the deferred ones, because a view may have
// gathered pixels before it took the pointer.
void FlushAllPendingRects() {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr) {
        return;
    }
    for (cClipView* view = FirstView(clip); view != nullptr;) {
        cClipView* next = NextView(view);
        view->FlushPendingRect();
        view = next;
    }
}

// ---- Freezing ---------------------------------------------------------------------------------------------------

void FreezeViewUpdates() {
    // Line, ellipse, box, text, refresh and pixel calls made while frozen are dropped, not queued,
    // so a caller has to redraw after the thaw.
    ++gFreezeCounter;
}

void ThawViewUpdates() {
    // One thaw ends the freeze however often FreezeViewUpdates was called; the calls do not nest.
    gFreezeCounter = 0;
}

bool AreViewUpdatesFrozen() {
    return gFreezeCounter != 0;
}

// ---- The clip as an overlay -------------------------------------------------------------------------------------

void cHudContext::DrawDashedLine(double dash, double gap, const cPoint2D& from, const cPoint2D& to,
                                 const cHudStyle& style) {
    // Walks from one end to the other, drawing and skipping in turn. With dash 4, gap 2 and a
    // length of 10 it draws 0 to 4, skips to 6 and draws 6 to 10.
    cPoint2D d = to - from;
    const double length = std::sqrt(d.x * d.x + d.y * d.y);
    // Two equal ends would divide by zero. The direction then stays zero, the loop is not entered
    // and one line of no length is drawn.
    if (length > 0)
        d = d * (1.0 / length);
    // Steps below a thousandth of a unit would draw nothing visible and never end on a long line.
    if (!(dash > 0.001) || !(gap > 0.001) || !std::isfinite(length)) {
        // The negated tests also catch values that are not numbers; in all these cases a plain
        // line replaces the dashes.
        DrawLine(from, to, style);
        return;
    }
    cPoint2D current = from;
    bool down = true;
    double step = dash;
    const auto remaining = [&] { return (to.x - current.x) * (to.x - current.x) + (to.y - current.y) * (to.y - current.y); };
    // Compares squares, which saves a root for each dash. The loop ends when what is left is no
    // longer than one step, so no dash runs past the end.
    while (remaining() > step * step) {
        const cPoint2D next = current + d * step;
        if (down)
            DrawLine(current, next, style);
        current = next;
        down = !down;
        step = down ? dash : gap;
    }
    // The last piece is drawn only if it falls on a dash; a line that ends in a gap stops short of
    // its end point.
    if (down)
        DrawLine(current, to, style);
}

void cHudContext::DrawDottedLine(int32_t levels, const cPoint2D& from, const cPoint2D& to, const cHudStyle& style) {
    // Beyond 16 levels the dashes are far below a pixel; the cap keeps the count of lines bounded.
    const int32_t pieces = 1 << std::clamp(levels, 0, 16);
    // The count of pieces is a power of two, and the first half of each is drawn: 3 levels on a
    // line of 80 give 8 pieces of 10 with 5 drawn in each. Level 0 or below draws just the first
    // half of the line.
    const cPoint2D step = (to - from) * (1.0 / pieces);
    for (int32_t i = 0; i < pieces; ++i) {
        const cPoint2D start = from + step * double(i);
        DrawLine(start, start + step * 0.5, style);
    }
}

namespace {

// Calls the drawing on the overlay of every view of the clip that has one, in list order. Views see only the
// style's colour.
template <class tDraw> void ForwardToOverlays(const cMultiProject* clip, const cHudStyle& style, tDraw draw) {
    const cHudStyle colourOnly(style.mColor);
    for (cClipView* view = FirstView(clip); view != nullptr;) {
        cClipView* next = NextView(view);
        if (cHudContext* overlay = view->GetOverlay()) {
            draw(*overlay, colourOnly);
        }
        view = next;
    }
}

// The overlay that maps the clip's points: the active view's. Otherwise the clip's first zoom window answers, and
// when no view is active and the clip is current it becomes the active view, without notices. The active view
// stays a view of the current clip: another clip's points are never mapped through it, nor does it move to them.
cHudContext* MappingOverlay(const cMultiProject* clip) {
    cClipView* view = gActiveView;
    // An active view of another clip is not used, since its zoom and position say nothing about
    // this clip's points.
    if (view == nullptr || view->mClip != clip) {
        view = ZoomWindowAt(clip, 0);
        if (gActiveView == nullptr && clip == GetCurrentProject()) {
            gActiveView = view;
        }
    }
    // Null when the clip has no zoom window or the view has no overlay; the mapping methods must
    // expect that.
    return view != nullptr ? view->GetOverlay() : nullptr;
}

} // namespace

void cMultiProject::Clear() {
    ForwardToOverlays(this, cHudStyle(), [](cHudContext& overlay, const cHudStyle&) { overlay.Clear(); });
}

void cMultiProject::DrawLine(const cPoint2D& from, const cPoint2D& to, const cHudStyle& style) {
    // The lambdas in these methods capture by reference, which holds because each overlay is
    // called before the method returns. An overlay that kept such a reference would outlive its
    // target.
    ForwardToOverlays(this, style, [&](cHudContext& overlay, const cHudStyle& s) { overlay.DrawLine(from, to, s); });
}

void cMultiProject::DrawQuadraticCurve(const cPoint2D& start, const cPoint2D& control, const cPoint2D& end,
                                       const cHudStyle& style) {
    ForwardToOverlays(this, style, [&](cHudContext& overlay, const cHudStyle& s) {
        overlay.DrawQuadraticCurve(start, control, end, s);
    });
}

void cMultiProject::DrawPolyline(const cPoint2D* points, int32_t count, uint8_t closed, const cHudStyle& style) {
    ForwardToOverlays(
        this, style, [&](cHudContext& overlay, const cHudStyle& s) { overlay.DrawPolyline(points, count, closed, s); });
}

void cMultiProject::DrawPointHandle(const cPoint2D& point, int32_t kind, const cHudStyle& style, uint8_t highlighted) {
    ForwardToOverlays(this, style, [&](cHudContext& overlay, const cHudStyle& s) {
        overlay.DrawPointHandle(point, kind, s, highlighted);
    });
}

void cMultiProject::DrawHandleAt(const cPoint2D& point, int32_t kind, const cHudStyle& style, int32_t size) {
    ForwardToOverlays(this, style,
                      [&](cHudContext& overlay, const cHudStyle& s) { overlay.DrawHandleAt(point, kind, s, size); });
}

void cMultiProject::DrawHandle(const cPoint2D& point, const cPoint2D& screenOffset, int32_t kind,
                               const cHudStyle& style, int32_t size) {
    ForwardToOverlays(this, style, [&](cHudContext& overlay, const cHudStyle& s) {
        overlay.DrawHandle(point, screenOffset, kind, s, size);
    });
}

void cMultiProject::DrawOffsetLine(const cPoint2D& anchor, const cPoint2D& offsetA, const cPoint2D& offsetB,
                                   const cHudStyle& style) {
    ForwardToOverlays(this, style, [&](cHudContext& overlay, const cHudStyle& s) {
        overlay.DrawOffsetLine(anchor, offsetA, offsetB, s);
    });
}

void cMultiProject::DrawText(const cPoint2D& point, const char* text, uint32_t placement, const cHudStyle& style) {
    ForwardToOverlays(this, style,
                      [&](cHudContext& overlay, const cHudStyle& s) { overlay.DrawText(point, text, placement, s); });
}

void cMultiProject::DrawEllipse(const cPoint2D& centre, double radiusX, double radiusY, double rotation,
                                const cHudStyle& style, uint8_t screenUnits) {
    ForwardToOverlays(this, style, [&](cHudContext& overlay, const cHudStyle& s) {
        overlay.DrawEllipse(centre, radiusX, radiusY, rotation, s, screenUnits);
    });
}

void cMultiProject::DrawArc(const cPoint2D& centre, double radiusX, double radiusY, double rotation, double fromAngle,
                            double toAngle, const cHudStyle& style, uint8_t screenUnits) {
    ForwardToOverlays(this, style, [&](cHudContext& overlay, const cHudStyle& s) {
        overlay.DrawArc(centre, radiusX, radiusY, rotation, fromAngle, toAngle, s, screenUnits);
    });
}

void cMultiProject::DrawGrid(const cPoint2D& offset, double cellWidth, double cellHeight, const cHudStyle& style) {
    ForwardToOverlays(this, style, [&](cHudContext& overlay, const cHudStyle& s) {
        overlay.DrawGrid(offset, cellWidth, cellHeight, s);
    });
}

void cMultiProject::DrawAnimatorDisk(const cHudStyle& style) {
    ForwardToOverlays(this, style, [](cHudContext& overlay, const cHudStyle& s) { overlay.DrawAnimatorDisk(s); });
}

void cMultiProject::DrawWarpedImage(const cRGBABlock& image, const cPoint2D& p1, const cPoint2D& p2, const cPoint2D& p3,
                                    const cPoint2D& p4, double opacity) {
    // No style here: everything is passed on unchanged.
    ForwardToOverlays(this, cHudStyle(), [&](cHudContext& overlay, const cHudStyle&) {
        overlay.DrawWarpedImage(image, p1, p2, p3, p4, opacity);
    });
}

void cMultiProject::DrawFilledPolygon(const cPoint2D* points, int32_t count, const cHudStyle& style, uint8_t flag) {
    ForwardToOverlays(this, style, [&](cHudContext& overlay, const cHudStyle& s) {
        overlay.DrawFilledPolygon(points, count, s, flag);
    });
}

cPoint2D cMultiProject::CanvasToScreen(const cPoint2D& point) {
    cHudContext* overlay = MappingOverlay(this);
    // Without an overlay the point comes back unchanged, as if canvas and screen had the same
    // units. The three mappings below do likewise.
    return overlay != nullptr ? overlay->CanvasToScreen(point) : point;
}

cPoint2D cMultiProject::ScreenToCanvas(const cPoint2D& point) {
    cHudContext* overlay = MappingOverlay(this);
    return overlay != nullptr ? overlay->ScreenToCanvas(point) : point;
}

cPoint2D cMultiProject::CanvasToScreenVector(const cPoint2D& direction) {
    cHudContext* overlay = MappingOverlay(this);
    return overlay != nullptr ? overlay->CanvasToScreenVector(direction) : direction;
}

cPoint2D cMultiProject::ScreenToCanvasVector(const cPoint2D& direction) {
    cHudContext* overlay = MappingOverlay(this);
    return overlay != nullptr ? overlay->ScreenToCanvasVector(direction) : direction;
}

cPoint2D cMultiProject::ScreenDelta(const cPoint2D& from, const cPoint2D& to) {
    // Only an active view of this clip answers; no view is made active for it.
    cHudContext* overlay = gActiveView != nullptr && gActiveView->mClip == this ? gActiveView->GetOverlay() : nullptr;
    return overlay != nullptr ? overlay->ScreenDelta(from, to) : to - from;
}

// ---- Ghost line ----------------------------------------------------------------------------------------------------

namespace {

// Half opaque, light: seen over paper and over dark drawings alike.
constexpr uint32_t kGhostLineColour = 0xC000C8FFu;

} // namespace

// Stores the line in the views and asks for a redraw; DrawGhostLines does the drawing. Switching
// it off keeps the old end points, which are not read while the flag is clear.
void SetGhostLine(cMultiProject* clip, bool on, double x1, double y1, double x2, double y2) {
    if (clip == nullptr)
        return;
    for (cClipView* view = FirstView(clip); view != nullptr; view = NextView(view)) {
        // Views that are neither zoom windows nor active keep their earlier ghost line state,
        // whether on or off.
        if ((view->mKind & cClipView::kKindZoomWindow) == 0 && view != gActiveView)
            continue;
        view->mGhostLineOn = on;
        if (on) {
            view->mGhostLine[0] = x1;
            view->mGhostLine[1] = y1;
            view->mGhostLine[2] = x2;
            view->mGhostLine[3] = y2;
        }
    }
    // Set for switching off as well, since the old line has to vanish from the picture.
    clip->mRedrawPending = 1;
}

// Goes straight to each view's overlay instead of through the clip's DrawLine, because every view
// has its own flag and end points. The clip must not be null here.
void DrawGhostLines(const cMultiProject* clip) {
    for (cClipView* view = FirstView(clip); view != nullptr; view = NextView(view)) {
        cHudContext* overlay = view->mGhostLineOn ? view->GetOverlay() : nullptr;
        if (overlay != nullptr)
            overlay->DrawLine({view->mGhostLine[0], view->mGhostLine[1]}, {view->mGhostLine[2], view->mGhostLine[3]},
                              cHudStyle(kGhostLineColour));
    }
}
