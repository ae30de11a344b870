/*
 * Lays the visible clips of a storyboard side by side on a horizontal time axis, with a ruler
 * above, a sound panel below and a two-line cursor through them. Almost everything is computed
 * from two values, the scroll offset in window pixels and the process-wide zoom, which together
 * turn frames into x positions and back. A layout rebuilds gadgets and panes from the document;
 * scrolling, panning and scrubbing then change the offset first and move the existing panes by the
 * difference. Frame changes go to the document, and the tick event brings the drawn cursor back in
 * line with the document's current frame. Zoom drags change the scale around an anchor point and
 * lay everything out again.
 */
#include "storyboard/storyboard_timeline_view.h"

#include <algorithm>
#include <cmath>

#include "config/localisation.h"
#include "document/camera_overlay.h"
#include "document/storyboard/clip_split.h"
#include "document/frame_scope.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/shot.h"
#include "gui/button.h"
#include "gui/color_scheme.h"
#include "gui/interface_scale.h"
#include "gui/requester.h"
#include "gui/scroller.h"
#include "image/rgba_block.h"
#include "shell/input_queue.h"
#include "storyboard/storyboard_pane.h"
#include "storyboard/storyboard_timeline_pane.h"
#include "timeline/time_ruler.h"
#include "timeline/timeline_audio.h"

namespace {

// Toolkit events of the view window.
constexpr uint32_t kTimelineViewGoingAway = 101;
constexpr uint32_t kTimelineViewResized = 123;
constexpr uint32_t kTimelineViewOpened = 128;
constexpr uint32_t kTimelineViewMarkerDraw = 137;
constexpr uint32_t kTimelineViewGadgetDown = 200;
constexpr uint32_t kTimelineViewGadgetUp = 201;
constexpr uint32_t kTimelineViewGadgetHeld = 209;
constexpr uint32_t kTimelineViewTick = 211;
constexpr uint32_t kTimelineViewScrollMoved = 213;
constexpr uint32_t kTimelineViewScrollReleased = 214;
constexpr uint32_t kTimelineViewWheel = 260;
constexpr int32_t kTimelineViewTaken = 42;

// Creation flags of the view's child windows: frameless, child, no title gadget, no close gadget.
constexpr uint32_t kTimelineViewChildFlags = 0x40000E;
// The cursor: opaque red lines on the ruler, half-transparent dark red markers through the panes.
constexpr uint32_t kTimelineCursorRed = 0xFFFF0000u;
// The top byte is alpha: 0x80 is about half opaque, so the panes stay visible under the marker.
constexpr uint32_t kTimelineMarkerColour = 0x80800000u;
// Scheme colour of the current frame's cell on the ruler.
constexpr int32_t kTimelineCurrentCellColour = 20;
// The ruler's help text.
constexpr uint32_t kTimelineTextRulerHelp = 9580020;
// The sound of a refused command.
constexpr int32_t kTimelineRefusalSound = 0;
// The right button of a pen event.
constexpr uint32_t kTimelinePenRightButton = 2;

// The view's process-wide values: its zoom (not saved), the zoom anchor (a storyboard frame and the window x it
// keeps), the last scrubbed frame.
double gTimelineZoom = 0.5;
// Both anchor values go together: ApplyZoomAnchor solves for the offset that puts this frame at
// this x, so setting one without the other makes the view jump at the next zoom.
double gAnchorFrame = 0.0;
double gAnchorX = 0.0;
// -1 means no frame has been scrubbed yet. A press sets it back to -1, so that the first frame of
// a scrub can't be mistaken for a repeat.
int32_t gLastScrubbedFrame = -1;

// The marker windows: their draw event takes the marker colour; their going away clears the view's pointer.
int64_t TimelineCursorMarkerCallback(cAIRequester* window, uint32_t code, void* event) {
    (void)event;
    auto* view = static_cast<cPanelStoryboardViewTimeline*>(cAIRequester::GetUserData(window));
    if (code == kTimelineViewMarkerDraw) {
        window->mBackgroundColor = kTimelineMarkerColour;
    } else if (code == kTimelineViewGoingAway && view != nullptr) {
        // The user data is cleared before the view is told, so a later event of this window finds
        // no view to call.
        cAIRequester::SetUserData(window, nullptr);
        view->ForgetCursorMarker(window);
    }
    return 1;
}

// Maps the clip's own current frame to the storyboard's axis. With a mark-in of 5 and a storyboard
// position of 100, clip frame 12 is storyboard frame 107. A clip without content counts as being
// at clip frame 0.
int32_t TimelineStoryboardFrameOf(const cStoryboard::cDrawing* drawing) {
    const cMultiProject* content = drawing->GetContent();
    const int32_t frame = content != nullptr ? content->mCurrentFrame : 0;
    return frame - drawing->GetMarkInFrame() + drawing->GetStoryboardPosition();
}

// The clip frame of a storyboard frame in the clip that covers it.
int32_t TimelineClipFrameOf(const cStoryboard::cDrawing* drawing, int32_t frame) {
    return frame + drawing->GetMarkInFrame() - drawing->GetStoryboardPosition();
}

// Falls back to 24 frames per second without a document or with a rate that isn't positive, so
// callers may divide by the result.
double TimelineFrameRateOf(const cStoryboard* document) {
    return document != nullptr && document->GetFrameRate() > 0.0 ? document->GetFrameRate() : 24.0;
}

// A window's frame point (pixels) in another window's inner coordinates.
void TimelineFramePointToWindow(const cAIRequester* from, double x, double y, const cAIRequester* to, double* toX,
                                double* toY) {
    // The point goes through screen coordinates, since the two windows may have different origins.
    // The target's inner left and top are taken off at the end because the view measures x from
    // inside its frame.
    int32_t screenX = 0;
    int32_t screenY = 0;
    from->LocalToScreen(0, 0, &screenX, &screenY);
    cPoint2D local;
    cAIRequester::ScreenToLocal(to, cPoint2D(screenX + x, screenY + y), &local);
    *toX = local.x - to->mInnerLeft;
    *toY = local.y - to->mInnerTop;
}

// The pen's x in the view window's inner coordinates.
double TimelinePenWindowX(const cAIRequester* window, const cPenEvent* pen) {
    // Without a window or pen the result is 0, which callers can't tell from a pen at the left
    // inner edge.
    if (window == nullptr || pen == nullptr)
        return 0.0;
    int32_t screenX = 0;
    int32_t screenY = 0;
    window->LocalToScreen(window->mInnerLeft, window->mInnerTop, &screenX, &screenY);
    return pen->x - screenX;
}

} // namespace

cPanelStoryboardViewTimeline::~cPanelStoryboardViewTimeline() {
    // Each pointer is cleared and the window's user data removed before the delete, so the
    // marker's callback doesn't reach into a view that is being destroyed.
    for (cAIRequester*& marker : mMarkers) {
        cAIRequester* window = marker;
        marker = nullptr;
        if (window != nullptr && IsRequesterValid(window)) {
            cAIRequester::SetUserData(window, nullptr);
            cAIRequester::Delete(window);
        }
    }
}

void cPanelStoryboardViewTimeline::ForgetCursorMarker(cAIRequester* window) {
    for (cAIRequester*& marker : mMarkers)
        if (marker == window)
            marker = nullptr;
}

int32_t cPanelStoryboardViewTimeline::GetLastScrubbedFrame() {
    return gLastScrubbedFrame;
}

// Gives window pixels, interface scale included: at zoom 0.5 a frame is 32 pixels before scaling.
// The layout computes its clip positions without the scale and multiplies later, so the two must
// not be mixed.
double cPanelStoryboardViewTimeline::GetPixelsPerFrame() const {
    return UiScaleReal(gTimelineZoom * 64.0);
}

// Reads the document's current clip, not the frame last drawn, which is mShownFrame; the two
// differ during a scrub. Returns 0 when there is no window, document or current clip.
int32_t cPanelStoryboardViewTimeline::GetCursorFrame() const {
    const cStoryboard::cDrawing* drawing =
        mWindow != nullptr && mDocument != nullptr ? mDocument->GetCurrentDrawing() : nullptr;
    return drawing != nullptr ? TimelineStoryboardFrameOf(drawing) : 0;
}

int32_t cPanelStoryboardViewTimeline::FrameAtX(double x) const {
    // With an offset of 100, an x of 60 and 32 pixels per frame this is 160 / 32, frame 5. The
    // clamp comes before the conversion because a double outside the int range can't be converted
    // validly. There is no upper limit at the storyboard's end, so callers must expect frames no
    // clip covers.
    const double frame = std::trunc((mOffset + x) / GetPixelsPerFrame());
    return int32_t(std::clamp(frame, 0.0, 2147483647.0));
}

double cPanelStoryboardViewTimeline::GetZoom() {
    return gTimelineZoom;
}

void cPanelStoryboardViewTimeline::SetZoom(double zoom) {
    // A zoom that isn't finite becomes the minimum, since std::clamp would let a NaN through. Only
    // the offset is updated here; the panes keep their old widths until the next layout.
    gTimelineZoom = std::clamp(std::isfinite(zoom) ? zoom : kMinimumZoom, kMinimumZoom, kMaximumZoom);
    ApplyZoomAnchor();
}

void cPanelStoryboardViewTimeline::ApplyZoomAnchor() {
    // At 32 pixels per frame, anchor frame 10 held at x 100 gives offset 220; at 64 it gives 540,
    // and 640 - 540 is x 100 again. The result can be negative near the start; LayoutPanes raises
    // it to 0.
    const double offset = std::trunc(GetPixelsPerFrame() * gAnchorFrame - gAnchorX);
    mOffset = int32_t(std::clamp(offset, -2147483647.0, 2147483647.0));
}

// Anchors the zoom at the cursor. It must run before the zoom changes, because the cursor's x is
// taken from the present scale and offset.
void cPanelStoryboardViewTimeline::BeginZoom() {
    gAnchorFrame = GetCursorFrame();
    gAnchorX = GetPixelsPerFrame() * gAnchorFrame - mOffset;
}

cPanelStoryboardDrawingTimeline* cPanelStoryboardViewTimeline::FindPane(const cStoryboard::cDrawing* clip) const {
    for (int32_t i = 0; i < mPanes.Count(); ++i) {
        auto* pane = static_cast<cPanelStoryboardDrawingTimeline*>(mPanes[i]);
        if (pane->GetDrawing() == clip)
            return pane;
    }
    // Null is a normal answer: hidden clips and clips whose pane got no window have no entry in
    // the list.
    return nullptr;
}

// ---- layout ------------------------------------------------------------------------------------------------------

void cPanelStoryboardViewTimeline::LayoutPanes(cStoryboard::cDrawing* reveal) {
    if (mWindow == nullptr)
        return;
    // The old sound panel goes with its window.
    DeleteSoundPanel();
    // The list is emptied right after the gadgets go, so no old pane pointer is used while the new
    // ones are built. The list itself deletes nothing here.
    cAIRequester::RemoveAllGadgets(mWindow);
    mPanes.RemoveAt(0, mPanes.Count());
    const cIntRect inner = mWindow->GetRect(0);
    const int32_t scale = GetUiScale();

    cIntRect ruler;
    ruler.Set(inner.x, inner.y, inner.width, kRulerHeight);
    mWindow->AddInvertedText(kRulerGadget, ruler, cWString());
    mWindow->SetGadgetUserValue(kRulerGadget, kRulerHeight);
    mWindow->SetGadgetHelp(kRulerGadget, GetLocalizedText(kTimelineTextRulerHelp), cWString());
    mWindow->SetGadgetHoldReport(kRulerGadget, true);
    // The ruler's image is allocated in real pixels, hence the multiplication by the interface
    // scale, and is at least one pixel wide for a window without inner width.
    cAIRequester::SetGadgetImage(mWindow, kRulerGadget,
                                 new cRGBABlock(std::max(1, inner.width * scale), kRulerHeight * scale), 0);

    cIntRect scroller;
    scroller.Set(inner.x, inner.Bottom() - 17 + 1, inner.width, 17);
    mWindow->AddScroller(kScrollerGadget, scroller, false, 1, 1, 0);
    cIntRect area;
    // What is left between the ruler and the 17-unit scroller; a window too low for both gets an
    // area of height 0 instead of a negative one.
    area.Set(inner.x, inner.y + kRulerHeight, inner.width, std::max(0, inner.height - kRulerHeight - 17));
    mWindow->AddArea(kPaneArea, area);

    // The visible clips side by side on the time axis; hidden clips take no room.
    const double factor = gTimelineZoom * 64.0;
    double sum = 0.0;
    int64_t contentWidth = 0;
    int32_t tallest = 0;
    for (int32_t s = 0; mDocument != nullptr && s < mDocument->CountShots(); ++s) {
        cStoryboard::cShot* shot = mDocument->GetShot(s);
        for (int32_t d = 0; shot != nullptr && d < shot->CountDrawings(); ++d) {
            cStoryboard::cDrawing* drawing = shot->GetDrawing(d);
            if (drawing == nullptr || drawing->IsHidden())
                continue;
            // The exact sum is kept and only the edges are rounded, so rounding errors don't add
            // up over many clips. With 0.64 pixels per frame, three clips of 10 frames end at 6.4,
            // 12.8 and 19.2, which gives widths of 6, 6 and 7 with no gaps between them.
            const double x = std::floor(sum);
            sum += double(drawing->GetDuration()) * factor;
            const int32_t width = int32_t(std::clamp(std::floor(sum) - x, 0.0, double(kMaximumPaneWidth)));
            auto* pane = new cPanelStoryboardDrawingTimeline(this, drawing, factor, width);
            cAIRequester* window = pane->GetWindow();
            // A pane without a window is dropped, but the sum has already moved on, so the clips
            // after it keep their place in time.
            if (window == nullptr) {
                delete pane;
                continue;
            }
            mPanes.Append(pane);
            cAIRequester::AttachChildRequester(mWindow, kPaneArea, window);
            // Panes are first placed as if the offset were 0; the ScrollPanes call at the end of
            // the layout shifts them all at once. That lets the offset still change inside this
            // loop.
            const int32_t position = int32_t(std::clamp(x * scale, -2147483647.0, 2147483647.0));
            window->MoveToUnclamped(position, 0, true);
            contentWidth += window->mWidth;
            tallest = std::max(tallest, UiUnscale(window->mHeight));
            // Only a clip that starts left of the view is revealed here, with a margin of 20 units
            // before it. Near the start this can go below 0, which is corrected after the loop.
            if (drawing == reveal && position < mOffset)
                mOffset = position - UiScale(20);
        }
    }

    // The sound panel below the panes.
    if (mDocument != nullptr) {
        cIntRect below;
        below.Set(0, tallest, area.width, std::max(1, area.height - tallest));
        mSoundPanel = new cPanelStoryboardSound(this, mDocument, below);
        if (cAIRequester* window = mSoundPanel->GetWindow(); window != nullptr) {
            cAIRequester::AttachChildRequester(mWindow, kPaneArea, window);
            window->MoveToUnclamped(0, UiScale(tallest), true);
            cAIRequester::SendRefresh(window);
            window->Open();
        }
    }

    // The offset may be negative here after a zoom or a reveal, and the scroller and the final
    // shift both need the corrected value.
    mOffset = std::max(mOffset, 0);
    mVisibleWidth = mWindow->mInnerWidth;
    // 30 spare units follow the last clip. At scale 1, 1000 pixels of clips in a 600 pixel window
    // give a total of 1030 and a maximum offset of 430. When everything fits, the maximum is
    // negative, so its users have to allow for that.
    const int32_t total = int32_t(std::min<int64_t>(contentWidth + UiScale(30), 2147483647));
    mWindow->SetScrollerValuesOwnAxis(kScrollerGadget, total, mVisibleWidth, mOffset);
    mMaximumOffset = total - mVisibleWidth;

    // The markers come after the panes and the sound panel, so that bringing them to the front
    // puts them above both.
    MakeCursorMarkers(area.height);
    ScrollPanes(-mOffset, false);
}

void cPanelStoryboardViewTimeline::DeleteSoundPanel() {
    if (mSoundPanel != nullptr) {
        // The member is cleared before the delete, so SoundPanelDestroyed finds nothing to match
        // if it is called while the panel goes away.
        cPanelStoryboardSound* panel = mSoundPanel;
        mSoundPanel = nullptr;
        delete panel;
    }
}

void cPanelStoryboardViewTimeline::MakeCursorMarkers(int32_t areaHeight) {
    for (int32_t i = 0; i < 2; ++i) {
        // A marker that is still valid is reused. The validity test matters because a window can
        // be gone while the pointer is still set.
        if (mMarkers[i] == nullptr || !IsRequesterValid(mMarkers[i])) {
            cAIRequester* marker =
                CreateChildRequesterAt(0, 0, UiScale(1), UiScale(std::max(1, areaHeight)), kTimelineViewChildFlags,
                                       cWString(), TimelineCursorMarkerCallback);
            if (marker == nullptr)
                continue;
            cAIRequester::SetUserData(marker, this);
            cAIRequester::SetLevel(marker, -1);
            // The pointer passes through the marker to the pane below. ScrollPanes also uses this
            // flag to tell markers from panes, so a marker without it would be scrolled along with
            // them.
            marker->mFlags |= cAIRequester::kPointerTransparent;
            marker->mBackgroundColor = kTimelineCursorRed;
            marker->mOwnBackground = true;
            cAIRequester::AttachChildRequester(mWindow, kPaneArea, marker);
            marker->MoveToUnclamped(i == 0 ? 0 : UiScale(int32_t(gTimelineZoom * 64.0)), 0, true);
            marker->Open();
            mMarkers[i] = marker;
        }
        cAIRequester::BringToFront(mMarkers[i], false);
    }
}

void cPanelStoryboardViewTimeline::PlaceCursorMarkers(int32_t a, int32_t b) {
    const int32_t at[2] = {a, b};
    for (int32_t i = 0; i < 2; ++i) {
        cAIRequester* marker = mMarkers[i];
        if (marker == nullptr || !IsRequesterValid(marker))
            continue;
        // The inner left is subtracted so that the visible line, not the window's frame, lands on
        // the given x.
        marker->MoveToUnclamped(at[i] - marker->mInnerLeft, marker->mY, true);
    }
}

// Expects mOffset to hold the new value already, with delta as old minus new: going from 100 to
// 150 passes -50 and the panes move left. Passing true for keepCursor leaves the cursor undrawn,
// for a scrub that draws it at the pointer's frame itself.
void cPanelStoryboardViewTimeline::ScrollPanes(int32_t delta, bool keepCursor) {
    if (mWindow == nullptr)
        return;
    if (!keepCursor)
        SetFrame(GetCursorFrame());
    if (mSoundPanel != nullptr)
        mSoundPanel->SetTimeScale(mOffset, GetPixelsPerFrame());
    cAIButton* area = cAIRequester::FindGadget(mWindow, kPaneArea);
    if (area == nullptr)
        return;
    const int32_t areaWidth = area->mX2 - area->mX1 + 1;
    cAIRequester* soundWindow = mSoundPanel != nullptr ? mSoundPanel->GetWindow() : nullptr;
    cAIRequester::BeginUpdate(mWindow);
    for (int32_t i = 0; i < area->mAttached.Count(); ++i) {
        auto* child = static_cast<cAIRequester*>(area->mAttached[i]);
        // The sound panel stays in place and redraws from its time scale instead, and the markers
        // are placed by SetFrame; moving either here would shift it twice.
        if (child == soundWindow || (child->mFlags & cAIRequester::kPointerTransparent) != 0)
            continue;
        if (delta != 0)
            child->MoveToUnclamped(child->mX + delta, child->mY, true);
        // Panes wholly outside the area are closed and opened again when they come back. This runs
        // for a delta of 0 too, which is how freshly laid out panes get opened.
        if (child->mX >= areaWidth || child->mX + child->mWidth <= 0) {
            if (child->mOpen)
                child->Close();
        } else if (!child->mOpen) {
            child->Open();
        }
    }
    cAIRequester::EndUpdate(mWindow);
    mWindow->RedrawGadget(kPaneArea);
}

void cPanelStoryboardViewTimeline::ScrollTo(int32_t offset) {
    const int32_t old = mOffset;
    mOffset = std::max(0, offset);
    if (mWindow != nullptr)
        mWindow->SetScrollerPosition(kScrollerGadget, mOffset);
    // The difference is taken after the limit at 0, so a scroll past the start moves the panes
    // only as far as the offset really went.
    ScrollPanes(old - mOffset, false);
}

void cPanelStoryboardViewTimeline::Relayout() {
    if (mWindow == nullptr)
        return;
    cAIRequester::BeginUpdate(mWindow);
    LayoutPanes(nullptr);
    cAIRequester::EndUpdate(mWindow);
    // Cleared once the layout is done, so that the tick doesn't repeat it.
    mRelayoutPending = 0;
}

// ---- the cursor --------------------------------------------------------------------------------------------------

void cPanelStoryboardViewTimeline::SetFrame(int32_t frame) {
    if (mWindow == nullptr)
        return;
    // The tick compares this with the document's frame to see whether the cursor has to follow.
    mShownFrame = frame;
    cRGBABlock* image = cAIRequester::GetGadgetImage(mWindow, kRulerGadget, false);
    const double p = GetPixelsPerFrame();
    // With 32 pixels per frame and an offset of 100, frame 10 spans x 220 to 251 and its right
    // line is at 252. The limit of 1e9 keeps the conversion valid and leaves room to add the
    // frame's width without overflow.
    const int32_t a = int32_t(std::clamp(std::trunc(frame * p - mOffset), -1e9, 1e9));
    const int32_t b = a + int32_t(std::trunc(p));
    if (image != nullptr && image->HasPixels()) {
        image->Clear();
        const cRGBAPixel cell = ArgbPixel(GetSchemeColor(kTimelineCurrentCellColour));
        // The order makes the layers: the cell's colour lies under the ruler's marks and the red
        // lines lie over them.
        image->FillRect(a, 0, b - 1, image->Height() - 1, &cell);
        DrawTimeRuler(*image, mOffset / p, image->Height(), p, frame, TimelineFrameRateOf(mDocument),
                      mDocument != nullptr ? mDocument->GetStartFrame() : 0);
        const cRGBAPixel red = ArgbPixel(kTimelineCursorRed);
        const int32_t u = UiScale(1);
        image->FillRect(a, 0, a + u - 1, image->Height() - 1, &red);
        image->FillRect(b, 0, b + u - 1, image->Height() - 1, &red);
        mWindow->RedrawGadget(kRulerGadget);
    }
    PlaceCursorMarkers(a, b);
}

// ---- frame steps -------------------------------------------------------------------------------------------------

void cPanelStoryboardViewTimeline::StepTo(int32_t frame, bool byInstance, int32_t direction) {
    if (mDocument == nullptr)
        return;
    // Frames run from 0 to the total duration minus 1, so an empty storyboard has a last frame of
    // -1 and no step can succeed.
    const int32_t last = mDocument->GetTotalDuration() - 1;
    cStoryboard::cDrawing* clip = mDocument->GetDrawingAtFrame(frame);
    if (clip == nullptr)
        return;
    if (byInstance) {
        // Past every frame that only holds the image before it.
        const cMultiProject* content = clip->GetContent();
        const cLayer* layer = content != nullptr ? content->mCurrentLayer : nullptr;
        int32_t clipFrame = TimelineClipFrameOf(clip, frame);
        // Both counters move together, so the clip frame keeps matching the storyboard frame. If
        // new images start at clip frames 0 and 4, a step left from 4 tries 3, 2 and 1, which only
        // hold, and stops at 0.
        while (layer != nullptr && frame >= 0 && frame <= last && layer->IsExposure(clipFrame)) {
            frame += direction;
            clipFrame += direction;
        }
        // The walk may have left the first clip, so the clip is looked up again. If it ran off
        // either end of the storyboard, the check below leaves the cursor where it was.
        clip = mDocument->GetDrawingAtFrame(frame);
    }
    if (clip == nullptr || frame < 0 || frame > last)
        return;
    mDocument->ActivateDrawingFrame(clip, TimelineClipFrameOf(clip, frame));
}

bool cPanelStoryboardViewTimeline::StepLeft(bool extend, bool byInstance) {
    (void)extend;
    const int32_t frame = GetCursorFrame();
    if (frame > 0)
        StepTo(frame - 1, byInstance, -1);
    // The command counts as handled even at the first frame, where nothing moves.
    return true;
}

bool cPanelStoryboardViewTimeline::StepRight(bool extend, bool byInstance) {
    (void)extend;
    const int32_t frame = GetCursorFrame();
    if (mDocument != nullptr && frame < mDocument->GetTotalDuration() - 1)
        StepTo(frame + 1, byInstance, 1);
    return true;
}

void cPanelStoryboardViewTimeline::SplitAtCursor() {
    // A cursor past the end is ignored silently, while a locked storyboard answers with the
    // refusal sound.
    if (mDocument == nullptr || GetCursorFrame() >= mDocument->GetTotalDuration())
        return;
    if (mDocument->IsLocked()) {
        nToolkit::Hooks().PlayFeedbackSound(kTimelineRefusalSound);
        return;
    }
    const cStoryboard::cDrawing* drawing = mDocument->GetCurrentDrawing();
    // The split takes the clip's own frame, not the storyboard frame.
    if (drawing != nullptr && drawing->GetContent() != nullptr)
        SplitClipAt(drawing->GetContent()->mCurrentFrame);
}

// ---- scrolling, panning and zooming ------------------------------------------------------------------------------

bool cPanelStoryboardViewTimeline::RevealDrawing(cStoryboard::cDrawing* clip, int32_t frame) {
    (void)frame;
    // No reveal during a zoom drag, which holds its own anchor and would be pulled away from it.
    // The result tells whether the view scrolled, not whether the frame is now fully visible.
    if (mWindow == nullptr || mZoomDragCount > 0 || clip == nullptr)
        return false;
    const double p = GetPixelsPerFrame();
    const int32_t x = int32_t(std::clamp(std::trunc(p * TimelineStoryboardFrameOf(clip)), -1e9, 1e9));
    // Goes a quarter of the way per call, so repeated calls glide to the target. A distance of 400
    // moves 100; at 7 or less the quarter is below 2, so the whole distance is taken and the glide
    // ends.
    auto stepOf = [](int32_t distance) { return std::abs(distance / 4) < 2 ? distance : distance / 4; };
    if (x < mOffset) {
        // Aims to leave three frames of room before the cursor. With x 100, 32 pixels per frame
        // and offset 500 the target is 4, so 496 remain and this call scrolls 124.
        const int32_t o = mOffset - int32_t(std::trunc(x - 3 * p));
        ScrollTo(mOffset - stepOf(o));
        return true;
    }
    // One frame's width is taken off so that the whole cell, not just its left edge, must fit
    // inside the view.
    if (x > mOffset + mVisibleWidth - p) {
        const int32_t w = int32_t(std::trunc(x - mVisibleWidth + 3 * p)) - mOffset;
        ScrollTo(mOffset + stepOf(w));
        return true;
    }
    return false;
}

void cPanelStoryboardViewTimeline::ScrollWheel(const cPenEvent* pen, int32_t horizontalSteps, int32_t verticalSteps) {
    (void)pen;
    (void)horizontalSteps;
    // Each step is 50 pixels, and positive steps go towards the start.
    ScrollTo(std::max(0, mOffset - verticalSteps * 50));
}

void cPanelStoryboardViewTimeline::BeginPanDrag(const cPenEvent* pen) {
    const double x = TimelinePenWindowX(mWindow, pen);
    mPanStartOffset = mOffset;
    mPanStartX = x;
    mPanPreviousX = x;
    mZoomDrag = pen != nullptr && (pen->buttons & kTimelinePenRightButton) != 0;
    if (mZoomDrag) {
        // The frame under the pen, fractions included, becomes the anchor, so the picture grows
        // and shrinks around the place where the drag began.
        gAnchorFrame = (mOffset + x) / GetPixelsPerFrame();
        gAnchorX = x;
        ++mZoomDragCount;
        Relayout();
    }
}

void cPanelStoryboardViewTimeline::PanDrag(const cPenEvent* pen) {
    const double x = TimelinePenWindowX(mWindow, pen);
    if (mZoomDrag) {
        // Each pixel changes the zoom by 1 percent of its present value: 10 pixels to the right
        // multiply it by 1.1. The movement is measured from the previous event, since the zoom
        // already contains the earlier ones.
        const double zoom = std::clamp(GetZoom() * (1.0 + (x - mPanPreviousX) * 0.01), 0.001, 1.0);
        SetZoom(zoom);
        mPanPreviousX = x;
        Relayout();
        return;
    }
    const int32_t old = mOffset;
    // Unlike the zoom, a pan is measured from its start: offset 100 and a pen going from 300 to
    // 250 give 150. The pen can therefore run past the limit at 0 and come back without the panes
    // slipping under it.
    mOffset = std::max(0, int32_t(std::trunc(mPanStartOffset + mPanStartX - x)));
    if (mWindow != nullptr)
        mWindow->SetScrollerPosition(kScrollerGadget, mOffset);
    ScrollPanes(old - mOffset, false);
}

void cPanelStoryboardViewTimeline::EndPanDrag(const cPenEvent* pen) {
    // The last position is applied while mZoomDrag is still set, because that flag chooses between
    // zooming and panning.
    PanDrag(pen);
    if (mZoomDrag) {
        Relayout();
        mZoomDragCount = std::max(0, mZoomDragCount - 1);
        mZoomDrag = false;
    }
}

void cPanelStoryboardViewTimeline::BeginSoundPanelPan(const cAIPointerEvent& event) {
    mSoundPanStartOffset = mOffset;
    mSoundPanStartX = event.x;
}

void cPanelStoryboardViewTimeline::SoundPanelPan(const cAIPointerEvent& event) {
    const int32_t old = mOffset;
    // The same start-based sum as PanDrag, but from the sound panel's event and with start values
    // of its own.
    mOffset = std::max(0, int32_t(std::trunc(mSoundPanStartOffset + mSoundPanStartX - event.x)));
    if (mWindow != nullptr)
        mWindow->SetScrollerPosition(kScrollerGadget, mOffset);
    ScrollPanes(old - mOffset, false);
}

void cPanelStoryboardViewTimeline::EndSoundPanelPan(const cAIPointerEvent& event) {
    SoundPanelPan(event);
}

void cPanelStoryboardViewTimeline::SoundPanelDestroyed(cPanelStoryboardSound* panel) {
    if (mSoundPanel == panel)
        mSoundPanel = nullptr;
}

// ---- scrubbing ---------------------------------------------------------------------------------------------------

void cPanelStoryboardViewTimeline::ScrubToPosition(double x, int32_t phase) {
    if (mDocument == nullptr)
        return;
    const int32_t frame = FrameAtX(x);
    // Past either edge the axis follows the pointer; the frame is the one under the pointer before the scroll.
    int32_t delta = 0;
    if (x > mVisibleWidth)
        delta = int32_t(x - mVisibleWidth);
    else if (x < 0)
        delta = int32_t(std::floor(x));
    // The axis scrolls by as much as the pointer is past the edge, so a pointer further out
    // scrolls faster. The cursor is left alone because the press and move phases draw it below.
    if (delta != 0) {
        const int32_t old = mOffset;
        mOffset = std::max(0, mOffset + delta);
        if (mWindow != nullptr)
            mWindow->SetScrollerPosition(kScrollerGadget, mOffset);
        ScrollPanes(old - mOffset, true);
    }

    nFrameScope::cFrameScopeHooks& hooks = nFrameScope::Hooks();
    // Looked up before a press resets the last frame, as the release and move phases need the clip
    // that may still be sounding.
    cStoryboard::cDrawing* lastClip =
        gLastScrubbedFrame >= 0 ? mDocument->GetDrawingAtFrame(gLastScrubbedFrame) : nullptr;
    cStoryboard::cDrawing* current = mDocument->GetCurrentDrawing();
    if (phase == kScrubPress) {
        gLastScrubbedFrame = -1;
        mScrubbing = true;
    }
    if (phase == kScrubRelease) {
        // From here on the tick lets the cursor follow the document again. Only the release
        // changes the document's current clip and frame; a release past the last clip activates
        // nothing.
        mScrubbing = false;
        if (lastClip != nullptr && lastClip->GetContent() != nullptr)
            hooks.StopSoundPiece(lastClip->GetContent(), true);
        if (current != nullptr && current->GetContent() != nullptr)
            hooks.StopSoundPiece(current->GetContent(), false);
        if (cStoryboard::cDrawing* clip = mDocument->GetDrawingAtFrame(frame); clip != nullptr)
            mDocument->ActivateDrawingFrame(clip, TimelineClipFrameOf(clip, frame));
        return;
    }
    if (phase == kScrubPress)
        lastClip = nullptr;

    SetFrame(frame);
    cMultiProject* content = current != nullptr ? current->GetContent() : nullptr;
    // The frame is converted with the current clip's mark-in and position even when another clip
    // covers it, so the number may lie outside the current clip.
    if (content != nullptr && content->mCurrentLayer != nullptr)
        hooks.ShowLayerAndFrame(content->mCurrentLayer, TimelineClipFrameOf(current, frame));
    // Held events repeat while the pointer rests. Leaving here avoids rendering the same frame
    // again and restarting its sound.
    if (frame == gLastScrubbedFrame)
        return;

    // The canvas shows the storyboard at the cursor, whichever clip covers it.
    cRGBABlock* image = content != nullptr ? content->GetDisplayBuffer() : nullptr;
    if (image != nullptr)
        mDocument->RenderFrame(frame, *image, 1);
    cStoryboard::cDrawing* covering = mDocument->GetDrawingAtFrame(frame);
    if (covering != lastClip && phase == kScrubMove && lastClip != nullptr && lastClip->GetContent() != nullptr)
        hooks.StopSoundPiece(lastClip->GetContent(), true);
    if (content != nullptr && hooks.IsScrubSoundOn(content)) {
        hooks.StopSoundPiece(content, false);
        if (phase == kScrubMove) {
            // Sound is addressed in seconds on the storyboard's axis: frame 48 at 24 frames per
            // second starts at 2.0. A press only stops the sound, and a piece is played once the
            // pointer moves to another frame.
            const double from = frame / TimelineFrameRateOf(mDocument);
            hooks.PlaySoundPiece(content, false, from, from + GetAudioScrubDuration());
        }
    }
    // The camera the covering clip has at this frame, over the current clip's canvas.
    if (content != nullptr && covering != nullptr && covering->GetContent() != nullptr) {
        const int32_t length = covering->GetClipLength();
        // Dividing by the length minus 1 makes the last frame come out as 1.0: clip frame 12 of 25
        // is 0.5. A clip of one frame uses 0, which avoids a division by zero.
        const double t = length >= 2 ? double(TimelineClipFrameOf(covering, frame)) / double(length - 1) : 0.0;
        DrawClipCameraFrame(content, covering->GetContent()->mCameraPath, t);
    }
    // The update comes last so that it covers both the rendered frame and the camera drawn over
    // it.
    if (content != nullptr && image != nullptr)
        content->UpdateRegion(0, 0, content->mWidth, content->mHeight, 1);
    gLastScrubbedFrame = frame;
}

void cPanelStoryboardViewTimeline::ScrubToPointer(cAIRequester* window, int32_t gadget, const cAIPointerEvent& event,
                                                  int32_t phase) {
    if (mWindow == nullptr || window == nullptr)
        return;
    double x = event.x;
    double y = event.y;
    // Gadget events carry positions relative to the gadget, so its origin is added first. With
    // gadget 0 the position is taken as the window's own.
    if (gadget != 0) {
        int32_t gadgetX = 0;
        int32_t gadgetY = 0;
        window->GetGadgetGeometry(gadget, &gadgetX, &gadgetY, nullptr, nullptr, true);
        x += gadgetX;
        y += gadgetY;
    }
    double viewX = x;
    double viewY = y;
    TimelineFramePointToWindow(window, x, y, mWindow, &viewX, &viewY);
    ScrubToPosition(viewX, phase);
}

// ---- dragging a pane ---------------------------------------------------------------------------------------------

void cPanelStoryboardViewTimeline::DragPane(cPanelStoryboardDrawing* pane, bool ctrlHeld, bool drop) {
    (void)ctrlHeld;
    if (mWindow == nullptr || pane == nullptr || pane->GetWindow() == nullptr || mDocument == nullptr)
        return;
    cAIRequester* dragged = pane->GetWindow();
    const int32_t windowWidth = mWindow->mInnerWidth;
    const int32_t position = dragged->mX;
    const int32_t size = dragged->mWidth;
    // A pane held over an edge scrolls the axis by at most 20 units per call, so the speed depends
    // on how often the drag reports.
    if (position < 0) {
        mOffset = std::max(0, mOffset + std::max(position, -UiScale(20)));
    } else if (position + size - 1 > windowWidth) {
        const int32_t step = std::min(UiScale(20), position + size - 1 + UiScale(30) - windowWidth);
        // The inner maximum keeps an offset that is already past mMaximumOffset from being pulled
        // back, which also covers a negative maximum.
        mOffset = std::max(0, std::min(mOffset + step, std::max(mOffset, mMaximumOffset)));
    }

    const int32_t oldIndex = mPanes.IndexOf(pane);
    // The dragged pane leaves the list during the search, so that it isn't compared with itself.
    // It is put back below in either case.
    if (oldIndex >= 0)
        mPanes.RemoveAt(oldIndex);
    const int32_t centre = (2 * position + size - 1) / 2;
    cStoryboard::cShot* targetShot = nullptr;
    int32_t targetIndex = 0;
    // This default stands when the centre is past all panes: a drop there makes a new shot at the
    // end.
    int32_t newShotIndex = mDocument->CountShots();
    int32_t insertAt = -1;
    for (int32_t j = 0; j < mPanes.Count() && insertAt < 0; ++j) {
        auto* other = static_cast<cPanelStoryboardDrawing*>(mPanes[j]);
        cAIRequester* window = other->GetWindow();
        cStoryboard::cDrawing* drawing = other->GetDrawing();
        if (window == nullptr || drawing == nullptr)
            continue;
        const int32_t s = window->mX;
        const int32_t l = window->mWidth;
        cStoryboard::cShot* shot = drawing->mShot;
        const int32_t index = shot->GetDrawingIndex(drawing);
        // The centre lies in the gap before this pane. Between two clips of one shot the clip
        // joins that shot; at a shot's border it becomes a new shot in front of this one.
        if (centre < s) {
            auto* before = j > 0 ? static_cast<cPanelStoryboardDrawing*>(mPanes[j - 1]) : nullptr;
            if (before != nullptr && before->GetDrawing() != nullptr && before->GetDrawing()->mShot == shot) {
                targetShot = shot;
                targetIndex = index;
            } else {
                newShotIndex = mDocument->GetShotIndex(shot);
            }
            insertAt = j;
        } else if (centre < s + l / 2) {
            // The left half of a pane means before it and the right half means after it, both in
            // that pane's shot.
            targetShot = shot;
            targetIndex = index;
            insertAt = j;
        } else if (centre < s + l - 1) {
            targetShot = shot;
            targetIndex = index + 1;
            insertAt = j + 1;
        }
    }
    if (insertAt >= 0)
        mPanes.InsertAt(insertAt, pane);
    else
        mPanes.InsertAt(std::max(0, std::min(oldIndex, mPanes.Count())), pane);

    if (!drop) {
        cAIRequester::BeginUpdate(mWindow);
        for (int32_t j = 0; j < mPanes.Count(); ++j) {
            auto* other = static_cast<cPanelStoryboardDrawing*>(mPanes[j]);
            // Lights the whole shot that would receive the clip, or the dragged pane alone when a
            // drop would make a new shot.
            const bool lit = targetShot != nullptr
                                 ? other->GetDrawing() != nullptr && other->GetDrawing()->mShot == targetShot
                                 : other == pane;
            other->SetHighlight(lit);
        }
        cAIRequester::EndUpdate(mWindow);
        SlidePanes(dragged);
        return;
    }
    cStoryboard::cDrawing* drawing = pane->GetDrawing();
    // With no other pane there is nothing to reorder, so a layout just puts the pane back in
    // place.
    if (mPanes.Count() < 2 || drawing == nullptr) {
        LayoutPanes(drawing);
        return;
    }
    if (targetShot != nullptr) {
        // The index was counted with the clip still in its shot. Moving A behind B in A, B, C
        // gives 2, but once A is taken out the place after B is 1.
        if (drawing->mShot == targetShot && targetShot->GetDrawingIndex(drawing) < targetIndex)
            --targetIndex;
        mDocument->ActivateDrawing(drawing);
        mDocument->MoveDrawing(drawing, targetShot, targetIndex);
    } else {
        mDocument->MoveDrawingToNewShot(drawing, newShotIndex);
    }
}

void cPanelStoryboardViewTimeline::SlidePanes(cAIRequester* dragged) {
    if (mWindow == nullptr)
        return;
    cAIButton* area = cAIRequester::FindGadget(mWindow, kPaneArea);
    const int32_t areaWidth = area != nullptr ? area->mX2 - area->mX1 + 1 : mWindow->mInnerWidth;
    const int32_t glide = UiScale(20);
    cAIRequester::BeginUpdate(mWindow);
    // Walks the list in its new order and gives each pane the place it should have. The dragged
    // pane isn't moved, but its width is counted, which opens the gap it would drop into.
    int32_t x = -mOffset;
    for (int32_t j = 0; j < mPanes.Count(); ++j) {
        auto* pane = static_cast<cPanelStoryboardDrawing*>(mPanes[j]);
        cAIRequester* window = pane->GetWindow();
        if (window == nullptr)
            continue;
        if (window != dragged) {
            // A pane at 200 with its place at 150 goes to 180, 160 and then 150 at scale 1, one
            // step per call, so the slide depends on repeated drag calls.
            const int32_t step = std::clamp(x - window->mX, -glide, glide);
            if (step != 0)
                window->MoveToUnclamped(window->mX + step, window->mY, true);
            if (window->mX >= areaWidth || window->mX + window->mWidth <= 0) {
                if (window->mOpen)
                    window->Close();
            } else if (!window->mOpen) {
                window->Open();
            }
        }
        x += window->mWidth;
    }
    cAIRequester::EndUpdate(mWindow);
    mWindow->RedrawGadget(kPaneArea);
    // DragPane may have changed the offset at the edges without telling the scroller, so it is
    // brought up to date here.
    mWindow->SetScrollerPosition(kScrollerGadget, mOffset);
}

// ---- events ------------------------------------------------------------------------------------------------------

int32_t cPanelStoryboardViewTimeline::HandleEvent(cAIRequester* window, uint32_t code, void* event) {
    switch (code) {
    case kTimelineViewGoingAway:
        // Only the view's own window ends the view. The sound panel goes first, while the window
        // and document are still set.
        if (window == mWindow) {
            DeleteSoundPanel();
            ForgetWindow(window);
            mDocument = nullptr;
        }
        return 1;
    case kTimelineViewResized:
    case kTimelineViewOpened:
        LayoutPanes(nullptr);
        return 1;
    case kTimelineViewTick:
        // A pending layout comes first, so that the tracking and the cursor work with the new
        // panes.
        if (mRelayoutPending != 0)
            Relayout();
        TrackCurrentDrawing();
        // The current frame moved elsewhere (the timeline, playback, an undo): the cursor follows, except while a
        // scrub shows the frame under the pointer.
        if (!mScrubbing && GetCursorFrame() != mShownFrame)
            SetFrame(GetCursorFrame());
        TickPanes();
        return 1;
    case kTimelineViewWheel: {
        const auto* pointer = static_cast<const cAIPointerEvent*>(event);
        ScrollWheel(pointer != nullptr ? pointer->pen : nullptr, 0, pointer != nullptr ? pointer->value : 0);
        return kTimelineViewTaken;
    }
    case kTimelineViewGadgetDown:
    case kTimelineViewGadgetHeld:
    case kTimelineViewGadgetUp: {
        const auto* pointer = static_cast<const cAIPointerEvent*>(event);
        if (pointer == nullptr)
            return 1;
        if (pointer->gadget == kRulerGadget) {
            const int32_t phase = code == kTimelineViewGadgetDown   ? kScrubPress
                                  : code == kTimelineViewGadgetHeld ? kScrubMove
                                                                    : kScrubRelease;
            ScrubToPointer(window, kRulerGadget, *pointer, phase);
            return 1;
        }
        // A double click on the area itself adds a shot after the last one, unless the storyboard
        // is locked.
        if (code == kTimelineViewGadgetDown && pointer->gadget == kPaneArea && pointer->doubleClick &&
            mDocument != nullptr && !mDocument->IsLocked())
            mDocument->NewShot(mDocument->CountShots(), true);
        return 1;
    }
    case kTimelineViewScrollMoved:
    case kTimelineViewScrollReleased: {
        const auto* scroll = static_cast<const cAIScrollEvent*>(event);
        if (scroll == nullptr || scroll->gadget != kScrollerGadget)
            return 1;
        const int32_t old = mOffset;
        // The scroller is already at this position, so only the panes have to follow, without
        // setting the scroller again.
        mOffset = std::max(0, scroll->valueX);
        ScrollPanes(old - mOffset, false);
        return 1;
    }
    default:
        return 1;
    }
}

cPanelStoryboardView* GetStoryboardTimelineView() {
    // Built at the first call and kept until the program ends, so callers share one view and must
    // not delete it.
    static cPanelStoryboardViewTimeline view;
    return &view;
}
