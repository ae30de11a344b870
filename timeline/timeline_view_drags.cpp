/*
 * Turns pointer positions into the timeline's scroll, zoom and current frame. Pan and zoom keep
 * the scroll or zoom of the press and work out each new view from it, so rounding doesn't add up
 * over the moves. Scrubbing goes through a replaceable transport: StartScrubDrag stops the players
 * and notes the press frame, moves show frames, and the end or cancel seeks and then resets the
 * players.
 */
#include "timeline/timeline_view_drags.h"

#include <algorithm>
#include <cmath>

#include "document/frame_scope.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "gui/interface_scale.h"
#include "timeline/internal/timeline_layer_rows.h"
#include "timeline/timeline_layers.h"
#include "timeline/timeline_notes.h"
#include "timeline/timeline_view_state.h"

namespace nG = nTimelineGeometry;

namespace {

// A pixel or frame computed in 64 bits (pointer positions may lie far outside the window) brought back into int32.
int32_t ToInt32(int64_t value) {
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// A NaN would pass through std::clamp, and converting it or an out-of-range double to int32 is
// undefined, so NaN becomes 0 and the rest is clamped first. Floor takes -0.5 to -1, where
// TruncToInt32 gives 0.
int32_t FloorToInt32(double value) {
    if (!(value == value)) {
        return 0;
    }
    return int32_t(std::clamp(std::floor(value), double(INT32_MIN), double(INT32_MAX)));
}

int32_t TruncToInt32(double value) {
    if (!(value == value)) {
        return 0;
    }
    return int32_t(std::clamp(std::trunc(value), double(INT32_MIN), double(INT32_MAX)));
}

// The view of the current clip while the rows' area is attached, else null.
cTimelineViewState* AttachedView() {
    cTimelineLayers& layers = GetTimelineLayers();
    return layers.IsAttached() ? layers.GetView() : nullptr;
}

// The frames a pointer may name: from min(0, smallest first frame) to the last frame of the clip's layers.
void PointerFrameRange(const cMultiProject* clip, int32_t& low, int32_t& high) {
    int32_t first = 0;
    int32_t end = 0;
    nG::ClipFrameRange(clip, first, end);
    low = std::min(0, first);
    // end is one past the last frame: layers over 0 to 9 and -5 to 49 give low -5 and high 49. The
    // max keeps high from falling below low when end is 0, as std::clamp requires.
    high = std::max(low, end - 1);
}

bool IsShownInFields(const cMultiProject* clip) {
    return clip != nullptr && clip->mFieldDisplayMode != 0;
}

cTimelineTransport gDefaultTransport;
cTimelineTransport* gTransport = &gDefaultTransport;

// The default transport: the play frame's frame (and field) made current on the current layer.
void GoToPlayFrame(int32_t playFrame, bool withSound) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr) {
        return;
    }
    int32_t frame = playFrame;
    if (IsShownInFields(clip)) {
        // Floor and the low bit agree for negative frames too: -5 gives frame -3 and the second
        // field, while integer division would give -2.
        frame = FloorToInt32(std::floor(playFrame / 2.0));
        clip->SetFieldDisplay((playFrame & 1) != 0 ? 2 : 1);
    }
    int32_t low = 0;
    int32_t high = 0;
    PointerFrameRange(clip, low, high);
    // The press frame that a cancel sends back was not held to the clip, so the range is applied
    // here as well.
    GoToFrame(nullptr, std::clamp(frame, low, high), kSelectPlain, withSound);
}

} // namespace

// ---- Pan --------------------------------------------------------------------------------------------------------

cTimelineDragPan::cTimelineDragPan(bool horizontal, bool vertical, int32_t pressX, int32_t pressY,
                                   int32_t horizontalScroll, int32_t verticalScroll, int32_t areaWidth,
                                   int32_t areaHeight, int32_t totalHeight, int32_t lowestScroll, int32_t highestScroll)
    : mHorizontal(horizontal), mVertical(vertical), mPressX(pressX), mPressY(pressY),
      mHorizontalScroll(horizontalScroll), mVerticalScroll(verticalScroll), mAreaWidth(areaWidth),
      mAreaHeight(areaHeight), mTotalHeight(totalHeight), mLowestScroll(lowestScroll),
      mHighestScroll(std::max(lowestScroll, highestScroll)) {}

void cTimelineDragPan::Apply(int32_t x, int32_t y) {
    cTimelineViewState* view = AttachedView();
    if (view == nullptr) {
        return;
    }
    cTimelineLayers& layers = GetTimelineLayers();
    if (mHorizontal) {
        // Scroll grows as the pointer goes left: pressed at 200 with scroll 100, x 150 gives 150.
        // The constructor keeps the highest limit at or above the lowest, as std::clamp requires.
        const int64_t wanted = int64_t(mHorizontalScroll) + mPressX - x;
        const int32_t scroll = ToInt32(std::clamp<int64_t>(wanted, mLowestScroll, mHighestScroll));
        // ScrollHorizontalTo takes the distance from the view's minimum, whereas the limits and
        // the scroll are absolute.
        layers.ScrollHorizontalTo(scroll - view->mMinimumHorizontalScroll);
    }
    if (mVertical) {
        const int64_t wanted = int64_t(mVerticalScroll) + mPressY - y;
        const int64_t high = std::max<int64_t>(0, int64_t(mTotalHeight) - mAreaHeight);
        layers.ScrollVerticalTo(ToInt32(std::clamp<int64_t>(wanted, 0, high)));
    }
    RefreshLayerPanel(false);
}

void cTimelineDragPan::Move(int32_t x, int32_t y, int32_t button, int32_t modifiers) {
    (void)button;
    (void)modifiers;
    Apply(x, y);
}

void cTimelineDragPan::End(int32_t x, int32_t y, int32_t button, int32_t modifiers) {
    (void)button;
    (void)modifiers;
    Apply(x, y);
}

bool cTimelineDragPan::Cancel() {
    return true;
}

// ---- Zoom -------------------------------------------------------------------------------------------------------

cTimelineDragZoom::cTimelineDragZoom(int32_t pressX, double anchorFrame, double zoom)
    : mPressX(pressX), mAnchorFrame(std::isfinite(anchorFrame) ? anchorFrame : 0.0), mZoom(zoom) {}

void cTimelineDragZoom::Compute(int32_t pressX, double anchorFrame, double pressZoom, int32_t x, bool toggle,
                                int32_t currentScroll, int32_t firstFrame, double& zoom, int32_t& scroll) {
    // fmax and fmin drop a NaN, so a broken zoom at the press still gives a zoom inside the limits.
    zoom = std::fmin(std::fmax(pressZoom * std::pow(1.005, double(int64_t(x) - pressX)), 0.005), 1.0);
    // Solves for the scroll that puts the anchor back at pressX. At UI scale 1, anchor 50, press x
    // 40 and a zoom grown from 0.02 to about 0.0893 give 178.6 - 40, so scroll 138.
    const double f = zoom * anchorFrame * UiScale(40) - pressX;
    scroll = FloorToInt32(f);
    if (!toggle) {
        // The leftmost scroll the layers need, with a margin of 34. For first frame -5 and zoom
        // about 0.05 it is -44, so a wanted scroll of -185 stops there. The min lets a view
        // already further left, say at -100, stay where it is.
        const int32_t left = TruncToInt32(UiScale(40) * std::min(0, firstFrame) * zoom - UiScale(34));
        scroll = std::max(scroll, std::min(currentScroll, left));
    }
}

void cTimelineDragZoom::Apply(int32_t x, int32_t modifiers) {
    cTimelineViewState* view = AttachedView();
    cMultiProject* clip = GetTimelineLayers().GetClip();
    if (view == nullptr || clip == nullptr) {
        return;
    }
    int32_t first = 0;
    int32_t end = 0;
    nG::ClipFrameRange(clip, first, end);
    double zoom = view->mZoom;
    int32_t scroll = view->mHorizontalScroll;
    // The zoom starts from mZoom of the press; using view->mZoom would compound the growth with
    // each move. Modifier 2 is the toggle.
    Compute(mPressX, mAnchorFrame, mZoom, x, (modifiers & 2) != 0, view->mHorizontalScroll, first, zoom, scroll);
    view->mZoom = zoom;
    view->mHorizontalScroll = scroll;
    GetTimelineNotes().SetFrameWidth(nG::FrameWidth(zoom));
    GetTimelineLayers().UpdateHorizontalScroll(false);
    nTimelineLayerRows::RedrawEveryRow(clip);
    RefreshLayerPanel(false);
}

void cTimelineDragZoom::Move(int32_t x, int32_t y, int32_t button, int32_t modifiers) {
    (void)y;
    (void)button;
    Apply(x, modifiers);
}

void cTimelineDragZoom::End(int32_t x, int32_t y, int32_t button, int32_t modifiers) {
    (void)y;
    (void)button;
    Apply(x, modifiers);
}

bool cTimelineDragZoom::Cancel() {
    return true;
}

// ---- Scrub ------------------------------------------------------------------------------------------------------

void cTimelineTransport::SetFrame(int32_t playFrame) {
    GoToPlayFrame(playFrame, true);
}

void cTimelineTransport::Seek(int32_t playFrame) {
    GoToPlayFrame(playFrame, false);
}

cTimelineTransport& GetTimelineTransport() {
    return *gTransport;
}

void SetTimelineTransport(cTimelineTransport* transport) {
    gTransport = transport != nullptr ? transport : &gDefaultTransport;
}

cTimelineDragScrub::cTimelineDragScrub(int32_t pressPlayFrame, int32_t playScope)
    : mPressPlayFrame(pressPlayFrame), mPlayScope(playScope) {}

int32_t cTimelineDragScrub::PlayFrameAtX(int32_t x) {
    cTimelineLayers& layers = GetTimelineLayers();
    const cMultiProject* clip = layers.GetClip();
    const cTimelineViewState* view = layers.GetView();
    if (clip == nullptr || view == nullptr) {
        return 0;
    }
    // The unrounded frame under x. At 40 pixels a frame and scroll 0, x 100 gives 2.5: frame 2,
    // right half, so 2 * 2 + 1 = 5 in fields with the default transport.
    const double c = (double(x) + view->mHorizontalScroll) / nG::FrameWidth(view->mZoom);
    int32_t low = 0;
    int32_t high = 0;
    PointerFrameRange(clip, low, high);
    const double whole = std::floor(c);
    const int32_t target = std::clamp(FloorToInt32(whole), low, high);
    // ToPlayFrame is given whole frames; the doubling for fields happens here and in
    // StartScrubDrag, so a transport must not double too.
    int32_t playFrame = GetTimelineTransport().ToPlayFrame(target);
    if (IsShownInFields(clip)) {
        // The second field for the frame's right half; a pointer past either end shows that end's outer field.
        const bool second = whole > high || (whole >= low && c - whole >= 0.5);
        playFrame = ToInt32(int64_t(playFrame) * 2 + (second ? 1 : 0));
    }
    return playFrame;
}

void cTimelineDragScrub::Move(int32_t x, int32_t y, int32_t button, int32_t modifiers) {
    (void)y;
    (void)button;
    (void)modifiers;
    if (GetTimelineLayers().GetClip() == nullptr) {
        return;
    }
    GetTimelineTransport().SetFrame(PlayFrameAtX(x));
}

void cTimelineDragScrub::End(int32_t x, int32_t y, int32_t button, int32_t modifiers) {
    (void)y;
    (void)modifiers;
    cTimelineTransport& transport = GetTimelineTransport();
    if (GetTimelineLayers().GetClip() != nullptr) {
        transport.Seek(button == 2 ? mPressPlayFrame : PlayFrameAtX(x));
    }
    // Outside the clip check, so that the stop at the press is matched by a reset even if the clip
    // has gone.
    transport.ResetPlayers(mPlayScope);
}

bool cTimelineDragScrub::Cancel() {
    cTimelineTransport& transport = GetTimelineTransport();
    if (GetTimelineLayers().GetClip() != nullptr) {
        transport.Seek(mPressPlayFrame);
    }
    transport.ResetPlayers(mPlayScope);
    return true;
}

cTimelineDragScrub* StartScrubDrag(int32_t x, int32_t y) {
    const cMultiProject* clip = GetTimelineLayers().GetClip();
    if (clip == nullptr) {
        return nullptr;
    }
    cTimelineTransport& transport = GetTimelineTransport();
    transport.StopPlayers();
    int32_t pressFrame = transport.ToPlayFrame(clip->mCurrentFrame);
    if (IsShownInFields(clip)) {
        // Moves change the field as well as the frame, so the press frame carries both: frame 7 on
        // its second field is kept as 15 with the default transport.
        pressFrame = ToInt32(int64_t(pressFrame) * 2 + (clip->mFieldDisplayMode == 2 ? 1 : 0));
    }
    auto* drag = new cTimelineDragScrub(pressFrame, transport.GetPlayScope());
    // Comes after the press frame is read, since this move already makes another frame current.
    // The caller owns the returned drag.
    drag->Move(x, y, 1, 0);
    return drag;
}
