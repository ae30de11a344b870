/*
 * Shows a storyboard's clips as pane windows in a wrapping grid, a stack or a side-by-side strip,
 * and lets the user scroll, zoom and reorder them. AttachStoryboardView ties a view to its window,
 * after which ViewEventCallback passes the window's events to HandleEvent. Opening, resizing and
 * Relayout rebuild the panes through LayoutPanes, which places them in content coordinates and
 * then shifts them by mOffset, the scroll position shared by layout, dragging and following. The
 * tick runs postponed relayouts, glides towards the current clip and ticks the panes. The document
 * is changed by a drop, a double click or a selection step, while the order in mPanes serves as
 * the drag preview.
 */
#include "storyboard/storyboard_view.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

#include "document/frame_scope.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "gui/button.h"
#include "gui/input_modes.h"
#include "gui/interface_scale.h"
#include "gui/layout_rect.h"
#include "gui/requester.h"
#include "gui/scroller.h"
#include "shell/input_queue.h"
#include "storyboard/storyboard_pane.h"
#include "storyboard/storyboard_panel.h"

namespace {

constexpr uint32_t kViewRefresh = 100;
constexpr uint32_t kViewGoing = 101;
constexpr uint32_t kViewResized = 123;
constexpr uint32_t kViewOpened = 128;
constexpr uint32_t kViewPress = 200;
constexpr uint32_t kViewRelease = 201;
constexpr uint32_t kViewReleaseAway = 202;
constexpr uint32_t kViewHeld = 209;
constexpr uint32_t kViewTick = 211;
constexpr uint32_t kViewScrollMoved = 213;
constexpr uint32_t kViewScrollSet = 214;
constexpr uint32_t kViewWheel = 260;
// The result HandleEvent gives for a wheel event, where the other events give 1.
constexpr int64_t kViewTaken = 42;
// The clip selection's input mode.
constexpr int32_t kClipSelectionMode = 6;
// The scroller's thickness (units), the gap between grid lines (pixels) and the step of a wheel notch (pixels).
constexpr int32_t kScrollerThickness = 17;
constexpr int32_t kGridLineGap = 8;
constexpr int32_t kWheelStep = 50;
// The pan drag's zoom mode: the right button held.
constexpr uint32_t kRightButtonBit = 2;
constexpr uint32_t kAltModifierBit = 4;

// The zoom of each spatial kind, for the whole run.
double gThumbnailsZoom = 0.5;
double gRowZoom = 0.5;
double gColumnZoom = 0.5;

// The change counter stands in for "the document was edited": TrackCurrentDrawing compares it with
// the value it saw last. Without a document or a history it is 0, so a missing history never looks
// like a change by itself.
int32_t UndoPosition(const cStoryboard* document) {
    const cUndoHistory* history = document != nullptr ? document->mUndoHistory : nullptr;
    return history != nullptr ? history->GetChangeCounter() : 0;
}

// What the current clip's pane shows of its content: a change of its frames (an edit that adds or removes frames,
// a mark) or of its current frame counts as a new revision to follow.
int32_t ClipRevision(const cStoryboard::cDrawing* clip) {
    if (clip == nullptr)
        return 0;
    const int32_t frame = clip->GetContent() != nullptr ? clip->GetContent()->mCurrentFrame : 0;
    // The value is compared for equality and has no meaning of its own. With end frame 24, mark-in
    // frame 2 and current frame 5 it is 190056 + 62 + 5 = 190123; stepping to frame 6 gives
    // 190124, which starts the following again.
    return clip->GetEndFrame() * 7919 + clip->GetMarkInFrame() * 31 + frame;
}

int32_t ClipFrame(const cStoryboard::cDrawing* clip) {
    return clip != nullptr && clip->GetContent() != nullptr ? clip->GetContent()->mCurrentFrame : 0;
}

// Sizes are kept at 1 or more because callers subtract the scroller's thickness: an inner height
// of 10 less 17 would otherwise give a rectangle of height -7.
cIntRect UnitRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    cIntRect rect;
    rect.Set(x, y, std::max(width, 1), std::max(height, 1));
    return rect;
}

// The pixel position inside its area and the size of a pane's window.
int32_t PaneX(const cAIRequester* window) {
    // mX is the window's outer position, while the layout works with the inner area, so the inner
    // border is added here and taken off again in MovePaneWindow. With an inner left of 4, moving
    // a pane to 100 stores mX = 96 and PaneX reads 100 again.
    return window->mX + window->mInnerLeft;
}
int32_t PaneY(const cAIRequester* window) {
    return window->mY + window->mInnerTop;
}

// Writes the position fields directly, without any redraw; callers follow up with ShowPanesInArea,
// directly or through ScrollPanes, which opens, closes and repaints.
void MovePaneWindow(cAIRequester* window, int32_t x, int32_t y) {
    window->mX = x - window->mInnerLeft;
    window->mY = y - window->mInnerTop;
}

} // namespace

// ---- the base ----

cPanelStoryboardView::~cPanelStoryboardView() = default;

// The base steps go clip by clip in document order, so up equals left and down equals right, and
// both flags are ignored. The result is true even at either end, where the selection stays put.
bool cPanelStoryboardView::StepUp(bool extend, bool byInstance) {
    (void)extend;
    (void)byInstance;
    return SelectPreviousDrawing();
}

bool cPanelStoryboardView::StepDown(bool extend, bool byInstance) {
    (void)extend;
    (void)byInstance;
    return SelectNextDrawing();
}

bool cPanelStoryboardView::StepLeft(bool extend, bool byInstance) {
    (void)extend;
    (void)byInstance;
    return SelectPreviousDrawing();
}

bool cPanelStoryboardView::StepRight(bool extend, bool byInstance) {
    (void)extend;
    (void)byInstance;
    return SelectNextDrawing();
}

// The user data and the callback are set before the refresh and the Open, so that events raised by
// those calls already reach the view. The panes themselves are built at the opened event.
void cPanelStoryboardView::AttachStoryboardView(cPanelStoryboardView* view, cAIRequester* window,
                                                cStoryboard* document) {
    if (view == nullptr || window == nullptr)
        return;
    view->mWindow = window;
    view->mDocument = document;
    cAIRequester::SetUserData(window, view);
    window->SetEventCallback(ViewEventCallback);
    cAIRequester::SendRefresh(window);
    window->SetSizingFlags(1);
    window->Open();
}

int64_t cPanelStoryboardView::ViewEventCallback(cAIRequester* window, uint32_t code, void* data) {
    auto* view = static_cast<cPanelStoryboardView*>(cAIRequester::GetUserData(window));
    // ForgetWindow clears the user data, so events that still arrive for a window the view has let
    // go end here.
    if (view == nullptr)
        return 1;
    return view->HandleEvent(window, code, data);
}

// Runs at each tick. A new current clip, undo position or clip revision switches following on;
// RevealDrawing then scrolls one step per tick until it returns false. After that the view stays
// where the user scrolls it, until one of the three values changes again.
void cPanelStoryboardView::TrackCurrentDrawing() {
    if (mDocument == nullptr)
        return;
    cStoryboard::cDrawing* clip = mDocument->GetCurrentDrawing();
    const int32_t position = UndoPosition(mDocument);
    const int32_t revision = ClipRevision(clip);
    if (clip != mTrackedClip || position != mTrackedPosition || revision != mTrackedRevision) {
        mTrackedClip = clip;
        mTrackedPosition = position;
        mTrackedRevision = revision;
        mFollowing = 1;
    }
    if (mFollowing != 0)
        mFollowing = clip != nullptr && RevealDrawing(clip, ClipFrame(clip)) ? 1 : 0;
}

// Records the present state as already seen, so the next tick does not scroll to the current clip
// by itself.
void cPanelStoryboardView::ResetTracking() {
    cStoryboard::cDrawing* clip = mDocument != nullptr ? mDocument->GetCurrentDrawing() : nullptr;
    mTrackedClip = clip;
    mTrackedPosition = UndoPosition(mDocument);
    mTrackedRevision = ClipRevision(clip);
    mFollowing = 0;
}

bool cPanelStoryboardView::SelectPreviousDrawing() {
    if (mDocument == nullptr)
        return true;
    const int32_t index = mDocument->GetDrawingIndex(mDocument->GetCurrentDrawing());
    if (index > 0)
        mDocument->ActivateDrawing(mDocument->GetDrawingAt(index - 1));
    return true;
}

bool cPanelStoryboardView::SelectNextDrawing() {
    if (mDocument == nullptr)
        return true;
    const int32_t index = mDocument->GetDrawingIndex(mDocument->GetCurrentDrawing());
    // The lower bound matters as much as the upper one: an index of -1 would pass the second test
    // and activate clip 0.
    if (index >= 0 && index < mDocument->GetDrawingCount() - 1)
        mDocument->ActivateDrawing(mDocument->GetDrawingAt(index + 1));
    return true;
}

// Ignores a window that is not the view's own, so a late event from another window cannot detach
// the present one. The pane list is emptied without deleting the panes here, since a pane goes
// with its window.
void cPanelStoryboardView::ForgetWindow(cAIRequester* window) {
    if (window == nullptr || window != mWindow)
        return;
    cAIRequester::RemoveAllGadgets(window);
    mPanes.RemoveAt(0, mPanes.Count());
    cAIRequester::SetUserData(window, nullptr);
    mWindow = nullptr;
}

void cPanelStoryboardView::TickPanes() {
    // The toolkit has no idle event of its own for windows: the view passes its tick on to the open panes, which
    // refresh their pictures and play their hover previews there.
    const cPointerArray panes = mPanes;
    // The loop runs over a copy because a pane's tick may lead to a change of mPanes. The lookup
    // in the live list comes before the pointer is used, so a pane dropped by an earlier tick in
    // this round is skipped. Panes closed by ShowPanesInArea get no tick and so do no picture or
    // preview work.
    for (int32_t i = 0; i < panes.Count(); ++i) {
        auto* pane = static_cast<cPanelStoryboardDrawing*>(panes[i]);
        if (mPanes.IndexOf(pane) < 0)
            continue;
        cAIRequester* window = pane->GetWindow();
        if (window != nullptr && IsRequesterValid(window) && window->mOpen)
            window->SendEvent(kViewTick, nullptr);
    }
}

// ---- the spatial kinds ----

int32_t cPanelStoryboardViewSpatial::ScrollerGadget() const {
    return Horizontal() ? 2 : 1;
}

void cPanelStoryboardViewSpatial::SetZoom(double zoom) {
    // Zoom requests pass through this limit, so the wider range that PanDrag allows still ends at
    // 0.2 at the low end.
    mZoom = std::clamp(zoom, 0.2, 1.0);
}

double cPanelStoryboardViewSpatial::GetZoom() {
    return mZoom;
}

// Gives null when memory runs out; LayoutPanes then leaves that clip without a pane and goes on.
cPanelStoryboardDrawing* cPanelStoryboardViewSpatial::MakePane(cStoryboard::cDrawing* clip) {
    switch (mKind) {
    case 0:
        return new (std::nothrow) cPanelStoryboardDrawingThumbnail(this, clip);
    case 1:
        return new (std::nothrow) cPanelStoryboardDrawingRow(this, clip);
    default:
        return new (std::nothrow) cPanelStoryboardDrawingColumn(this, clip);
    }
}

void cPanelStoryboardViewSpatial::AreaSize(int32_t* width, int32_t* height) const {
    *width = 0;
    *height = 0;
    if (mWindow != nullptr)
        cAIRequester::GetGadgetSize(mWindow, AreaGadget(), width, height);
}

// The extent along the scrolling direction. The scroller lies along the other side and takes its
// thickness from there, so the window's inner size can be used as it is.
int32_t cPanelStoryboardViewSpatial::VisibleExtent() const {
    if (mWindow == nullptr)
        return 0;
    return Horizontal() ? mWindow->mInnerWidth : mWindow->mInnerHeight;
}

// Computes places in content coordinates, before any scrolling, and moves nothing. It follows the
// order of mPanes, so reordering that list is enough to preview a drop. The result is the far edge
// of the content along the scrolling direction. The caller must supply one place per pane.
int32_t cPanelStoryboardViewSpatial::PlacePanes(cPlace* places, int32_t areaWidth, int32_t areaHeight) const {
    const cIntRect margins = mWindow != nullptr ? mWindow->GetRect(2) : UnitRect(3, 2, 1, 1);
    const int32_t mx = UiScale(margins.x);
    const int32_t my = UiScale(margins.y);
    int32_t x = mx;
    int32_t y = my;
    int32_t lineHeight = 0;
    int32_t extent = 0;
    for (int32_t i = 0; i < mPanes.Count(); ++i) {
        const auto* pane = static_cast<const cPanelStoryboardDrawing*>(mPanes[i]);
        const cAIRequester* window = pane->GetWindow();
        int32_t width = window != nullptr ? window->mInnerWidth : 1;
        int32_t height = window != nullptr ? window->mInnerHeight : 1;
        cPlace& place = places[i];
        switch (mKind) {
        // With a left margin of 3, an area 500 wide and panes of 200 x 150, the first two stand at
        // x 3 and 203. The third would reach 403 + 200 = 603, so it starts a new line at x 3,
        // lower by 150 + 8 pixels. The tallest pane sets its line's height.
        case 0:
            // The grid wraps when the pane would reach past the area's right edge (a line holds at least one).
            if (x > mx && areaWidth < x + width) {
                x = mx;
                y += lineHeight + kGridLineGap;
                lineHeight = 0;
            }
            place = {x, y, width, height};
            x += width;
            lineHeight = std::max(lineHeight, height);
            extent = std::max(extent, y + height);
            break;
        case 1:
            // A pane fills the area between the margins but keeps room for its picture and 300
            // units beside it. At scale 1, with a margin of 3 and a 200 pixel thumbnail, an area
            // of 800 gives 794, while an area of 400 gives 500 and the pane runs past the edge.
            width = std::max(areaWidth - 2 * mx, pane->GetThumbnailWidth() + UiScale(300));
            place = {x, y, width, height};
            y += height;
            extent = std::max(extent, y);
            break;
        default:
            // The same rule turned by a quarter: the height fills the area but never falls below
            // the thumbnail plus 160 units.
            height = std::max(areaHeight - 2 * my, pane->GetThumbnailHeight() + UiScale(160));
            place = {x, y, width, height};
            x += width;
            extent = std::max(extent, x);
            break;
        }
    }
    return extent;
}

// Throws away the gadgets and panes and builds them anew, keeping mOffset as far as the new
// content allows. As this destroys the pane windows, code running inside a pane's own event must
// set mRelayoutPending instead and leave the rebuild to the next tick.
void cPanelStoryboardViewSpatial::LayoutPanes(cStoryboard::cDrawing* reveal) {
    cAIRequester* window = mWindow;
    if (window == nullptr)
        return;
    cAIRequester::RemoveAllGadgets(window);
    mPanes.RemoveAt(0, mPanes.Count());

    // The pane area and the scroller beside it (units).
    const cIntRect inner = window->GetInnerRect();
    const int32_t area = AreaGadget();
    if (Horizontal()) {
        window->AddArea(area, UnitRect(inner.x, inner.y, inner.width, inner.height - kScrollerThickness));
        window->AddScroller(ScrollerGadget(),
                            UnitRect(inner.x, inner.y + inner.height - kScrollerThickness, inner.width,
                                     kScrollerThickness),
                            false, 1, 1, 0);
    } else {
        window->AddArea(area, UnitRect(inner.x, inner.y, inner.width - kScrollerThickness, inner.height));
        window->AddScroller(ScrollerGadget(),
                            UnitRect(inner.x + inner.width - kScrollerThickness, inner.y, kScrollerThickness,
                                     inner.height),
                            true, 1, 1, 0);
    }
    // The size can be asked for only now, as it comes from the area gadget just added; it is in
    // pixels, unlike the units used above.
    int32_t areaWidth = 0;
    int32_t areaHeight = 0;
    AreaSize(&areaWidth, &areaHeight);

    // A pane for every clip, hidden ones included, in document order.
    cStoryboard* document = mDocument;
    const int32_t shots = document != nullptr ? document->CountShots() : 0;
    for (int32_t s = 0; s < shots; ++s) {
        const cStoryboard::cShot* shot = document->GetShot(s);
        for (int32_t c = 0; shot != nullptr && c < shot->CountDrawings(); ++c) {
            cPanelStoryboardDrawing* pane = MakePane(shot->GetDrawing(c));
            if (pane == nullptr)
                continue;
            if (pane->GetWindow() == nullptr) {
                // A pane without its window has nothing to delete it.
                delete pane;
                continue;
            }
            mPanes.Append(pane);
            cAIRequester::AttachChildRequester(window, area, pane->GetWindow());
        }
    }
    std::vector<cPlace> places(size_t(mPanes.Count()));
    const int32_t content = PlacePanes(places.data(), areaWidth, areaHeight);
    int32_t revealStart = -1;
    int32_t revealEnd = -1;
    for (int32_t i = 0; i < mPanes.Count(); ++i) {
        auto* pane = static_cast<cPanelStoryboardDrawing*>(mPanes[i]);
        cAIRequester* paneWindow = pane->GetWindow();
        const cPlace& place = places[size_t(i)];
        // SetBounds is called just for a changed size. MovePaneWindow follows in both cases,
        // because a place describes the inner area and not the outer frame.
        if (paneWindow->mInnerWidth != place.width || paneWindow->mInnerHeight != place.height)
            paneWindow->SetBounds(place.x, place.y, place.width, place.height);
        MovePaneWindow(paneWindow, place.x, place.y);
        if (reveal != nullptr && pane->GetDrawing() == reveal) {
            revealStart = Horizontal() ? place.x : place.y;
            revealEnd = revealStart + (Horizontal() ? place.width : place.height);
        }
    }

    // The clip to reveal comes into sight with a margin before it; the near side wins for a pane larger than the
    // area.
    const int32_t areaExtent = Horizontal() ? areaWidth : areaHeight;
    // A start of -1 means that there is nothing to reveal. For an area of 600, offset 0 and a clip
    // at 700 to 900, the offset becomes min(680, 320) = 320, which leaves 20 pixels after the
    // clip. A clip from 700 to 1500 gives min(680, 920) = 680 and shows its start.
    if (revealStart >= 0) {
        if (revealStart < mOffset)
            mOffset = revealStart - UiScale(20);
        else if (revealEnd > mOffset + areaExtent)
            mOffset = std::min(revealStart - UiScale(20), revealEnd + UiScale(20) - areaExtent);
    }
    // Pulls the offset back when the content has become shorter: offset 400 with content 900 and
    // an area of 600 gives 900 - 600 = 300. Content that fits the area gives a negative value,
    // which becomes 0.
    mOffset = std::max(std::min(mOffset + areaExtent, content) - areaExtent, 0);
    // The panes stand at their unscrolled places here, so the whole offset is applied; other
    // callers pass the difference between the old and the new offset.
    ScrollPanes(-mOffset);

    const int32_t visible = VisibleExtent();
    window->SetScrollerValues(ScrollerGadget(), content + UiScale(30), visible, mOffset);
    // This is negative when the content fits with room to spare, for example 30 + 500 - 600 = -70,
    // so users of the value must raise it to 0 before taking it as an upper limit.
    mMaximumOffset = UiScale(30) + content - visible;
}

// Closes panes that lie wholly outside the area and opens the others, so the cost of a long
// storyboard stays near that of its visible part. A pane that just touches an edge counts as
// visible. The gadget's corner coordinates are inclusive, hence the + 1.
void cPanelStoryboardViewSpatial::ShowPanesInArea() {
    cAIRequester* window = mWindow;
    cAIButton* area = cAIRequester::FindGadget(window, AreaGadget());
    if (area == nullptr)
        return;
    const int32_t areaExtent = Horizontal() ? area->mX2 - area->mX1 + 1 : area->mY2 - area->mY1 + 1;
    // A copy again: opening or closing a child may alter the area's list, and the validity check
    // skips a child that is gone by its turn.
    const cPointerArray children = area->mAttached;
    for (int32_t i = 0; i < children.Count(); ++i) {
        auto* child = static_cast<cAIRequester*>(children[i]);
        if (!IsRequesterValid(child))
            continue;
        const int32_t position = Horizontal() ? PaneX(child) : PaneY(child);
        const int32_t size = Horizontal() ? child->mInnerWidth : child->mInnerHeight;
        if (position > areaExtent || position + size < 0)
            child->Close();
        else
            child->Open();
    }
    window->RedrawGadget(AreaGadget());
}

// Shifts the child windows alone; the caller sets mOffset and the scroller. The delta is old
// offset minus new, so going from 100 to 150 passes -50 and the panes move back by 50. The update
// bracket groups the moves and the redraw.
void cPanelStoryboardViewSpatial::ScrollPanes(int32_t delta) {
    cAIRequester* window = mWindow;
    cAIButton* area = cAIRequester::FindGadget(window, AreaGadget());
    if (area == nullptr)
        return;
    cAIRequester::BeginUpdate(window);
    for (int32_t i = 0; i < area->mAttached.Count(); ++i) {
        auto* child = static_cast<cAIRequester*>(area->mAttached[i]);
        if (Horizontal())
            child->mX += delta;
        else
            child->mY += delta;
    }
    ShowPanesInArea();
    cAIRequester::EndUpdate(window);
}

void cPanelStoryboardViewSpatial::ScrollTo(int32_t offset) {
    // The inner max keeps the limits in order when the content fits the window, since std::clamp
    // needs a lower limit that is not above the upper one.
    const int32_t clamped = std::clamp(offset, 0, std::max(0, mMaximumOffset));
    const int32_t old = mOffset;
    mOffset = clamped;
    if (mWindow == nullptr)
        return;
    mWindow->SetScrollerPosition(ScrollerGadget(), mOffset);
    ScrollPanes(old - mOffset);
}

// One animation step per call during a drag. The dragged pane takes part in the placing but is not
// moved, so a gap of its size opens at the place where it would land, while the window itself
// stays under the pointer.
void cPanelStoryboardViewSpatial::SlidePanes(cAIRequester* dragged) {
    cAIRequester* window = mWindow;
    if (window == nullptr || cAIRequester::FindGadget(window, AreaGadget()) == nullptr)
        return;
    int32_t areaWidth = 0;
    int32_t areaHeight = 0;
    AreaSize(&areaWidth, &areaHeight);
    std::vector<cPlace> places(size_t(mPanes.Count()));
    PlacePanes(places.data(), areaWidth, areaHeight);
    const int32_t step = UiScale(20);
    // Moves by at most 20 units a call without overshooting: at scale 1, from 100 to 170 the
    // positions are 120, 140, 160 and 170.
    auto toward = [step](int32_t from, int32_t to) { return from + std::clamp(to - from, -step, step); };
    cAIRequester::BeginUpdate(window);
    for (int32_t i = 0; i < mPanes.Count(); ++i) {
        cAIRequester* paneWindow = static_cast<cPanelStoryboardDrawing*>(mPanes[i])->GetWindow();
        if (paneWindow == nullptr || paneWindow == dragged)
            continue;
        const cPlace& place = places[size_t(i)];
        const int32_t targetX = place.x - (Horizontal() ? mOffset : 0);
        const int32_t targetY = place.y - (Horizontal() ? 0 : mOffset);
        const int32_t x = PaneX(paneWindow);
        const int32_t y = PaneY(paneWindow);
        if (mKind == 0) {
            // A pane on its target line glides; one that changes lines jumps there.
            if (std::abs(y - targetY) < std::max(place.height / 2, 1))
                MovePaneWindow(paneWindow, toward(x, targetX), toward(y, targetY));
            else
                MovePaneWindow(paneWindow, targetX, targetY);
        } else if (Horizontal()) {
            MovePaneWindow(paneWindow, toward(x, targetX), targetY);
        } else {
            MovePaneWindow(paneWindow, targetX, toward(y, targetY));
        }
    }
    ShowPanesInArea();
    window->SetScrollerPosition(ScrollerGadget(), mOffset);
    cAIRequester::EndUpdate(window);
}

// Called repeatedly while a pane is dragged, and with drop set at the end. Each call scrolls near
// the edges, finds the target from the windows' present positions and reorders mPanes. Without
// drop it lights and slides the panes; with drop it applies the target to the document.
void cPanelStoryboardViewSpatial::DragPane(cPanelStoryboardDrawing* pane, bool ctrlHeld, bool drop) {
    cAIRequester* window = mWindow;
    cAIRequester* dragged = pane != nullptr ? pane->GetWindow() : nullptr;
    if (window == nullptr || dragged == nullptr || mDocument == nullptr)
        return;
    const bool grid = mKind == 0;
    const int32_t position = Horizontal() ? PaneX(dragged) : PaneY(dragged);
    const int32_t size = Horizontal() ? dragged->mInnerWidth : dragged->mInnerHeight;

    // Auto-scroll while the pane is held at or past an edge of the window.
    const int32_t extent = VisibleExtent();
    if (position < 0) {
        // The speed follows the distance past the edge, up to 20 units a call: at scale 1 a
        // position of -5 scrolls by 5 and -50 by 20. The panes are not shifted here; SlidePanes
        // takes the new offset into account and updates the scroller.
        mOffset = std::max(mOffset + std::max(position, -UiScale(20)), 0);
    } else {
        const int32_t overshoot =
            Horizontal() ? position + size + UiScale(30) - extent - 1 : position + UiScale(30) - extent;
        if (overshoot > 0)
            mOffset = std::max(std::min(mOffset + std::min(UiScale(20), overshoot), mMaximumOffset), 0);
    }

    // Where the pane would go: the first pane whose extent holds its centre (the grid only looks at panes on its
    // line).
    const int32_t oldIndex = mPanes.IndexOf(pane);
    // With Ctrl in the grid the pane stays in the list and is also inserted at the target, so for
    // the length of this call it is listed twice and both places are kept free.
    const bool keepInPlace = grid && ctrlHeld;
    if (!keepInPlace && oldIndex >= 0)
        mPanes.RemoveAt(oldIndex);
    const bool compareX = Horizontal() || grid;
    const int32_t start = compareX ? PaneX(dragged) : PaneY(dragged);
    const int32_t length = compareX ? dragged->mInnerWidth : dragged->mInnerHeight;
    const int32_t centre = (2 * start + length - 1) / 2;
    const int32_t centreY = (2 * PaneY(dragged) + dragged->mInnerHeight - 1) / 2;
    cStoryboard::cShot* targetShot = nullptr;
    // These starting values hold when the centre meets no pane: a drop then puts the clip in a new
    // shot after the last one.
    int32_t targetIndex = mDocument->CountShots();
    int32_t insertAt = -1;
    for (int32_t j = 0; j < mPanes.Count(); ++j) {
        auto* other = static_cast<cPanelStoryboardDrawing*>(mPanes[j]);
        cAIRequester* otherWindow = other->GetWindow();
        if (other == pane || otherWindow == nullptr)
            continue;
        if (grid) {
            const int32_t top = PaneY(otherWindow);
            if (!(top < centreY && centreY < top + otherWindow->mInnerHeight - 1))
                continue;
        }
        const int32_t s = compareX ? PaneX(otherWindow) : PaneY(otherWindow);
        const int32_t l = compareX ? otherWindow->mInnerWidth : otherWindow->mInnerHeight;
        cStoryboard::cDrawing* clip = other->GetDrawing();
        cStoryboard::cShot* shot = clip->mShot;
        // The centre lies before this pane, in a gap. Between two clips of one shot the clip joins
        // that shot; between two shots, or before the first pane, it becomes a shot of its own at
        // this shot's index.
        if (centre < s) {
            const auto* previous = j > 0 ? static_cast<cPanelStoryboardDrawing*>(mPanes[j - 1]) : nullptr;
            if (previous != nullptr && previous->GetDrawing()->mShot == shot) {
                targetShot = shot;
                targetIndex = shot->GetDrawingIndex(clip);
            } else {
                targetShot = nullptr;
                targetIndex = mDocument->GetShotIndex(shot);
            }
            insertAt = j;
            break;
        }
        // The near half of a pane means before its clip, the far half after it. For a pane at 300
        // with length 200, centres 300 to 399 insert before and 400 to 498 after.
        if (centre < s + l / 2) {
            targetShot = shot;
            targetIndex = shot->GetDrawingIndex(clip);
            insertAt = j;
            break;
        }
        if (centre < s + l - 1) {
            targetShot = shot;
            targetIndex = shot->GetDrawingIndex(clip) + 1;
            insertAt = j + 1;
            break;
        }
    }
    // Without a target the pane returns to its old index, so it is not lost from the list between
    // two calls.
    if (insertAt >= 0)
        mPanes.InsertAt(insertAt, pane);
    else if (!keepInPlace && oldIndex >= 0)
        mPanes.InsertAt(std::min(oldIndex, mPanes.Count()), pane);

    if (!drop) {
        cAIRequester::BeginUpdate(window);
        for (int32_t i = 0; i < mPanes.Count(); ++i) {
            auto* other = static_cast<cPanelStoryboardDrawing*>(mPanes[i]);
            // Lights the whole shot that would receive the clip, or just the dragged pane when it
            // would form a new shot.
            const bool lit = targetShot != nullptr ? other->GetDrawing()->mShot == targetShot : other == pane;
            other->SetHighlight(lit);
        }
        SlidePanes(dragged);
        cAIRequester::EndUpdate(window);
    }
    if (keepInPlace && insertAt >= 0) {
        // With Ctrl the grid keeps the pane at its own place: the preview only showed where it would go.
        mPanes.RemoveAt(insertAt);
    }
    if (!drop)
        return;

    cStoryboard::cDrawing* clip = pane->GetDrawing();
    if (mPanes.Count() < 2) {
        // Nothing to move: the pane goes back to its place at the next tick (the drop comes from the pane's own
        // window, which a layout now would delete under it).
        mRelayoutPending = 1;
        return;
    }
    if (targetShot != nullptr) {
        // The index was counted with the clip still in its shot. Dragging A behind C in A B C D
        // gives 3; as A stands before that point, 2 is passed, the index counted without A, for
        // the order B C A D.
        int32_t index = targetIndex;
        if (clip->mShot == targetShot && targetShot->GetDrawingIndex(clip) < index)
            --index;
        mDocument->MoveDrawing(clip, targetShot, index);
    } else {
        mDocument->MoveDrawingToNewShot(clip, targetIndex);
    }
    RefreshStoryboardPanel(false);
}

// Records the start values for both uses of the drag: panning measures from the start offset and
// pointer, zooming from the previous x. The mode is fixed at the press and does not change during
// the drag.
void cPanelStoryboardViewSpatial::BeginPanDrag(const cPenEvent* pen) {
    mDragStartOffset = mOffset;
    if (pen == nullptr)
        return;
    mDragStartPointer = int32_t(Horizontal() ? pen->x : pen->y);
    mDragPreviousX = int32_t(pen->x);
    mZoomDrag = (pen->buttons & kRightButtonBit) != 0;
}

void cPanelStoryboardViewSpatial::PanDrag(const cPenEvent* pen) {
    if (pen == nullptr)
        return;
    if (mZoomDrag) {
        const int32_t x = int32_t(pen->x);
        // Each pixel to the right adds one percent of the present zoom: 10 pixels take 0.5 to
        // 0.55. As pane sizes depend on the zoom, the whole layout is rebuilt at each move.
        SetZoom(std::clamp(GetZoom() * (1.0 + (x - mDragPreviousX) * 0.01), 0.001, 1.0));
        mDragPreviousX = x;
        Relayout();
        return;
    }
    const int32_t pointer = int32_t(Horizontal() ? pen->x : pen->y);
    // The content follows the pointer: starting at offset 200 with the pointer at 300, a move to
    // 260 gives 240. Measuring from the start and not from the last move keeps a drag past either
    // end from building up an error.
    const int32_t offset =
        std::clamp(mDragStartOffset + (mDragStartPointer - pointer), 0, std::max(0, mMaximumOffset));
    const int32_t old = mOffset;
    mOffset = offset;
    if (mWindow != nullptr)
        mWindow->SetScrollerPosition(ScrollerGadget(), mOffset);
    ScrollPanes(old - offset);
}

void cPanelStoryboardViewSpatial::ScrollWheel(const cPenEvent* pen, int32_t horizontalSteps, int32_t verticalSteps) {
    (void)pen;
    (void)horizontalSteps;
    // Positive steps scroll back towards the start. The strip that scrolls sideways uses the
    // vertical steps too, and ScrollTo keeps the result in range.
    ScrollTo(mOffset - verticalSteps * kWheelStep);
}

// Makes one easing step and returns true while another may be needed. The grid covers half of the
// remaining distance, the other kinds a quarter; a step under 5 or 3 pixels takes the rest at
// once. In the grid a pane at -100 goes to -50, -25, -13, -7 and then 0.
bool cPanelStoryboardViewSpatial::RevealDrawing(cStoryboard::cDrawing* clip, int32_t frame) {
    (void)frame;
    if (mWindow == nullptr || mPanes.Count() == 0 || clip == nullptr)
        return false;
    const cAIRequester* paneWindow = nullptr;
    for (int32_t i = 0; i < mPanes.Count(); ++i) {
        const auto* pane = static_cast<const cPanelStoryboardDrawing*>(mPanes[i]);
        if (pane->GetDrawing() == clip) {
            paneWindow = pane->GetWindow();
            break;
        }
    }
    if (paneWindow == nullptr)
        return false;
    const bool grid = mKind == 0;
    const int32_t divisor = grid ? 2 : 4;
    const int32_t whole = grid ? 5 : 3;
    const int32_t position = Horizontal() ? PaneX(paneWindow) : PaneY(paneWindow);
    const int32_t size = Horizontal() ? paneWindow->mInnerWidth : paneWindow->mInnerHeight;
    const int32_t extent = VisibleExtent();
    if (position < 0) {
        int32_t step = position / divisor;
        if (std::abs(step) < whole)
            step = position;
        ScrollTo(mOffset + step);
        return true;
    }
    if (position + size - 1 < extent)
        return false;
    // The far edge comes to the window's last pixel (a pane larger than the window is aligned at its start).
    const int32_t d = std::min(position, position + size - extent);
    int32_t step = d / divisor;
    if (std::abs(step) < whole)
        step = d;
    // A pane larger than the window and already aligned at its start gives d = 0. Returning false
    // ends the following, which would otherwise go on at each tick.
    if (step == 0)
        return false;
    const int32_t before = mOffset;
    ScrollTo(mOffset + step);
    // At the end of the content the pane cannot come further: following stops there.
    return mOffset != before;
}

void cPanelStoryboardViewSpatial::Relayout() {
    if (mWindow != nullptr) {
        cAIRequester::BeginUpdate(mWindow);
        LayoutPanes(nullptr);
        cAIRequester::EndUpdate(mWindow);
    }
    // Cleared after the rebuild, and without a window too, so a request does not linger until
    // another window is attached.
    mRelayoutPending = 0;
}

int32_t cPanelStoryboardViewSpatial::HandleEvent(cAIRequester* window, uint32_t code, void* event) {
    const bool grid = mKind == 0;
    auto* pointer = static_cast<cAIPointerEvent*>(event);
    const bool onArea = pointer != nullptr && pointer->gadget == AreaGadget();
    switch (code) {
    case kViewGoing:
        ForgetWindow(window);
        return 1;
    case kViewResized:
        // A closed grid window is not laid out at a resize; the opened event does it later.
        if (grid && !window->mOpen)
            return 1;
        LayoutPanes(nullptr);
        return 1;
    case kViewOpened:
        LayoutPanes(nullptr);
        return 1;
    case kViewPress:
        if (!onArea || mDocument == nullptr)
            return 1;
        // A double click on the empty area adds a shot at the end. In a locked document it is
        // treated like a single press.
        if (pointer->doubleClick && !mDocument->IsLocked()) {
            mDocument->NewShot(mDocument->CountShots(), true);
            return 1;
        }
        if (grid) {
            if ((pointer->modifiers & kAltModifierBit) != 0 && pointer->pen != nullptr) {
                mAreaDrag = true;
                BeginPanDrag(pointer->pen);
                return 1;
            }
            // The mode is read before SetSelectionKind, which may change it. Leaving the clip
            // selection asks for a relayout at the next tick.
            const bool clipSelection = GetInputModeKind() == kClipSelectionMode;
            SetSelectionKind(0);
            if (clipSelection)
                mRelayoutPending = 1;
        }
        return 1;
    case kViewHeld:
        if (grid && mAreaDrag && onArea)
            PanDrag(pointer->pen);
        return 1;
    case kViewRelease:
    case kViewReleaseAway:
        if (grid && mAreaDrag && onArea) {
            mAreaDrag = false;
            EndPanDrag(pointer->pen);
        }
        return 1;
    case kViewTick:
        // The postponed rebuild comes first, so that tracking and the pane ticks work with the new
        // panes and not with those about to be removed.
        if (mRelayoutPending != 0)
            Relayout();
        TrackCurrentDrawing();
        TickPanes();
        return 1;
    case kViewScrollMoved:
    case kViewScrollSet: {
        const auto* scroll = static_cast<const cAIScrollEvent*>(event);
        if (scroll == nullptr || scroll->gadget != ScrollerGadget())
            return 1;
        const int32_t old = mOffset;
        // The scroller has already moved and supplies the offset, so the panes are shifted
        // directly and its position is not set again as ScrollTo would.
        mOffset = Horizontal() ? scroll->valueX : scroll->valueY;
        ScrollPanes(old - mOffset);
        return 1;
    }
    case kViewWheel:
        ScrollWheel(pointer != nullptr ? pointer->pen : nullptr, 0, pointer != nullptr ? pointer->value : 0);
        return int32_t(kViewTaken);
    case kViewRefresh:
    default:
        return 1;
    }
}

// The number given to the base is the kind that MakePane and PlacePanes switch on: 0 for the grid,
// 1 for the stack, 2 for the strip.
cPanelStoryboardViewThumbnails::cPanelStoryboardViewThumbnails() : cPanelStoryboardViewSpatial(0, gThumbnailsZoom) {}
cPanelStoryboardViewThumbnails::~cPanelStoryboardViewThumbnails() = default;
cPanelStoryboardViewRow::cPanelStoryboardViewRow() : cPanelStoryboardViewSpatial(1, gRowZoom) {}
cPanelStoryboardViewRow::~cPanelStoryboardViewRow() = default;
cPanelStoryboardViewColumn::cPanelStoryboardViewColumn() : cPanelStoryboardViewSpatial(2, gColumnZoom) {}
cPanelStoryboardViewColumn::~cPanelStoryboardViewColumn() = default;

// The view is created at the first call and lives until the program ends, so callers must not
// delete it. GetStoryboardTimelineView returns this same object, so the two kinds share its
// window, offset and zoom.
cPanelStoryboardView* GetStoryboardThumbnailsView() {
    static cPanelStoryboardViewThumbnails view;
    return &view;
}

cPanelStoryboardView* GetStoryboardRowView() {
    static cPanelStoryboardViewRow view;
    return &view;
}

cPanelStoryboardView* GetStoryboardColumnView() {
    static cPanelStoryboardViewColumn view;
    return &view;
}
