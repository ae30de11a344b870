/*
 * Turns pointer presses on the time bar rows into running drags, menus and selections, and looks
 * after the row windows they arrive in. A press reaches HandleEvent, which asks
 * StartNavigationDrag or StartGesture for a drag object; null means the press is already dealt
 * with or refused. A returned drag is kept in gDrags, gets Move while the button is held, and is
 * ended on release or cancelled by Escape. gDragLayerId names the layer whose row was held for
 * that drag, so HoldRow at the press is matched by ReleaseRow at release or cancel. Rows delete
 * themselves in WindowClosed, and gestures can change the layers, so layers are found again by id
 * after such calls.
 */
#include "timeline/timeline_rows.h"

#include <algorithm>
#include <cmath>

#include "config/localisation.h"
#include "document/color_groups.h"
#include "document/frame_scope.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/selection.h"
#include "gui/color_scheme.h"
#include "gui/interface_scale.h"
#include "gui/requester.h"
#include "image/rgba_block.h"
#include "platform/display.h"
#include "shell/desktop_services.h"
#include "timeline/internal/timeline_events.h"
#include "timeline/timeline_drags.h"
#include "timeline/timeline_key_drags.h"
#include "timeline/timeline_layers.h"
#include "timeline/timeline_layers_geometry.h"
#include "timeline/timeline_menus.h"
#include "timeline/timeline_view_drags.h"
#include "timeline/timeline_view_state.h"

namespace nG = nTimelineGeometry;

namespace {

constexpr uint32_t kEventAskDelete = 99;
constexpr uint32_t kEventDeleted = 101;
constexpr uint32_t kEventBounds = 122;
constexpr uint32_t kEventRowsClose = 129;
constexpr uint32_t kEventGadgetDown = 200;
constexpr uint32_t kEventGadgetUp = 201;
constexpr uint32_t kEventGadgetUpOutside = 202;
constexpr uint32_t kEventGadgetHeld = 209;
constexpr uint32_t kEventHeldTyping = 231;

constexpr uint32_t kTextTimeBarHelp = 25320;
using nTimelineEvents::kCursorRefused;

// The modifier bits the gestures read: 1 shift, 2 toggle, 4 navigation.
constexpr int32_t kShift = 1;
constexpr int32_t kToggle = 2;
// HandleEvent masks the event's modifiers with 7, so these three bits are what the gestures
// receive. Tests written as & 3 mean shift or toggle and ignore this one.
constexpr int32_t kNavigation = 4;

// One drag per slot, indexed by the enum's value, null when none runs. The slot owns the object:
// code that empties a slot also has to delete what was in it.
cTimelineDrag* gDrags[3] = {};
// The layer whose row holds the time bars' running drag (its busy count is raised meanwhile).
int32_t gDragLayerId = 0;

cTimelineLayers& TimelineRows() {
    return GetTimelineLayers();
}

// An event position as a pixel, kept well inside 32 bits whatever the pointer record holds.
int32_t Pixel(double v) {
    // True for NaN alone. std::clamp would let a NaN through, and converting it to an integer is
    // undefined.
    if (!(v == v)) {
        return 0;
    }
    // floor instead of plain truncation keeps positions just outside the row negative: -0.5
    // becomes -1, not 0. The limit of ten million leaves room to add a row top or a scroll without
    // overflow.
    return int32_t(std::floor(std::clamp(v, -1.0e7, 1.0e7)));
}

// A clip without a group table hides nothing.
bool IsHiddenGroup(const cMultiProject* clip, const cLayer* layer) {
    return clip->mColorGroups != nullptr && !clip->mColorGroups->IsVisible(layer->mColorGroup);
}

bool IsLockedLayer(const cLayer* layer) {
    return (layer->mFlags & cLayer::kFlagLocked) != 0;
}

// Undoes the HoldRow made at the press. The layer is looked up by id because it may have been
// deleted during the drag, and clearing the id makes a second call do nothing.
void ReleaseDragRow() {
    if (gDragLayerId != 0) {
        if (cLayer* layer = cMultiProject::FindLayerById(TimelineRows().GetClip(), gDragLayerId)) {
            TimelineRows().ReleaseRow(layer);
        }
        gDragLayerId = 0;
    }
}

} // namespace

// ---- Running drags ------------------------------------------------------------------------------------------------

cTimelineDrag* GetRunningTimelineDrag(eTimelineDragSlot slot) {
    return gDrags[int32_t(slot)];
}

// Takes ownership of the drag. Null just clears the slot, and handing in the drag that is already
// there leaves it running.
void SetRunningTimelineDrag(eTimelineDragSlot slot, cTimelineDrag* drag) {
    cTimelineDrag*& held = gDrags[int32_t(slot)];
    if (held != nullptr && held != drag) {
        // Its release never came: the preview is taken back so that nothing stays half-made.
        cTimelineDrag* old = held;
        // The slot is emptied before Cancel runs, so anything Cancel sets off that asks for the
        // running drag finds none and cannot delete this one a second time.
        held = nullptr;
        old->Cancel();
        delete old;
        if (slot == eTimelineDragSlot::kTimeBars) {
            ReleaseDragRow();
        }
    }
    held = drag;
}

// Ends and deletes the slot's drag, or does nothing if there is none. The slot is emptied first,
// so End may close rows or start other work without meeting this drag again. Releasing the held
// row is left to the caller.
void EndRunningTimelineDrag(eTimelineDragSlot slot, int32_t x, int32_t y, int32_t button, int32_t modifiers) {
    cTimelineDrag* drag = gDrags[int32_t(slot)];
    gDrags[int32_t(slot)] = nullptr;
    if (drag != nullptr) {
        drag->End(x, y, button, modifiers);
        delete drag;
    }
}

// A drag may refuse by returning false from Cancel; it then stays in its slot and goes on running.
// On true the drag is gone, and the caller still has to release the held row, as the Escape case
// in HandleEvent does.
bool CancelRunningTimelineDrag(eTimelineDragSlot slot) {
    cTimelineDrag* drag = gDrags[int32_t(slot)];
    if (drag == nullptr || !drag->Cancel()) {
        return false;
    }
    gDrags[int32_t(slot)] = nullptr;
    delete drag;
    return true;
}

// ---- Rows and their windows ---------------------------------------------------------------------------------------

cTimelineLayer::~cTimelineLayer() = default;

// The row keeps the layer's id and not a pointer, so a layer deleted meanwhile shows up as null
// here, which callers test for.
cLayer* cTimelineLayer::FindLayer() const {
    return cMultiProject::FindLayerById(TimelineRows().GetClip(), mLayerId);
}

// Added to a y inside the row window, this gives the y the drags work with, which is common to all
// rows of the area.
int32_t cTimelineLayer::GetTop() const {
    return mWindow != nullptr ? mWindow->mY : 0;
}

// Creates the row's child window in the parent's area and takes the width from that area. On
// failure the row's own fields are left as they were, so the row object can still be deleted
// normally.
bool cTimelineLayer::OpenWindow(cAIRequester* parent, int32_t areaId, int32_t y, int32_t height,
                                int64_t (*callback)(cAIRequester*, uint32_t, void*)) {
    int32_t width = 0;
    int32_t areaHeight = 0;
    if (!IsRequesterValid(parent) || cAIRequester::GetGadgetSize(parent, areaId, &width, &areaHeight) == 0) {
        return false;
    }
    // A closed or tiny area can report 0; the back buffer and the gadget images need at least one
    // pixel each way.
    width = std::max(width, 1);
    height = std::max(height, 1);
    cAIRequester* window = NewSurfaceRequester(width, height);
    window->mFlags = cAIRequester::kFrameless;
    window->mBackgroundColor = parent->mBackgroundColor;
    window->mOwnBackground = true;
    if (window->mBackBuffer == nullptr) {
        window->mBackBuffer = new cRGBABlock(width, height);
    }
    window->mOpen = true;
    window->mShown = true;
    window->DrawFrame();
    // The callback and user data are set after this call, so deleting the window on failure does
    // not lead to WindowClosed, which would delete the row under its caller.
    if (cAIRequester::AttachChildRequester(parent, areaId, window) == 0) {
        delete window;
        return false;
    }
    window->mEventCallback = callback;
    window->mUserData = this;
    window->mX = 0;
    window->mY = y;
    mParent = parent;
    mAreaId = areaId;
    mWindow = window;
    return true;
}

void cTimelineLayer::Place(int32_t y, int32_t height) {
    if (!IsRequesterValid(mWindow)) {
        return;
    }
    // ApplyBounds sets the position together with the height, so the cheaper move is needed just
    // when y alone changed. With neither changed, nothing is done.
    if (height != mWindow->mHeight) {
        mWindow->ApplyBounds(0, y, mWindow->mWidth, std::max(height, 1));
    } else if (y != mWindow->mY) {
        cAIRequester::MoveTo(mWindow, 0, y);
    }
}

// Treat the row as gone after this call. With a valid window the toolkit's deleted event leads
// HandleEvent to WindowClosed; without one it is called directly, and it ends by deleting the row.
void cTimelineLayer::DeleteWindow() {
    if (IsRequesterValid(mWindow)) {
        cAIRequester::Delete(mWindow);
    } else {
        WindowClosed();
    }
}

// Final step of a row's life. It deletes the row itself, so the caller must return without
// touching the row again.
void cTimelineLayer::WindowClosed() {
    if (mWindow != nullptr) {
        // A late event from the window then finds no row, and HandleEvent answers it at once
        // instead of using a deleted object.
        mWindow->mUserData = nullptr;
    }
    mWindow = nullptr;
    mParent = nullptr;
    TimelineRows().ForgetRow(this);
    // The header row of the same layer has the same layer id. The type test keeps the closing of a
    // header from cancelling a drag that belongs to the time bar.
    if (gDragLayerId == mLayerId && dynamic_cast<cTimelineLayerTimeline*>(this) != nullptr &&
        gDrags[int32_t(eTimelineDragSlot::kTimeBars)] != nullptr) {
        // The row of a running drag goes away (its area closed): the drag is taken back rather than left half-made.
        cTimelineDrag* drag = gDrags[int32_t(eTimelineDragSlot::kTimeBars)];
        gDrags[int32_t(eTimelineDragSlot::kTimeBars)] = nullptr;
        drag->Cancel();
        delete drag;
        gDragLayerId = 0;
    }
    delete this;
}

namespace {

// The answers every row window gives to the toolkit's questions around its deletion and bounds.
bool CommonEvent(cTimelineLayer* row, uint32_t code, int64_t& answer) {
    // For the codes not listed, answer stays untouched and false sends the caller on to its own
    // switch.
    switch (code) {
    case kEventAskDelete:
    case kEventRowsClose:
    case kEventBounds:
        answer = 1;
        return true;
    default:
        (void)row;
        return false;
    }
}

} // namespace

// ---- The header ---------------------------------------------------------------------------------------------------

// Open, Build, Refresh and HandleEvent of the header are in timeline/timeline_header.cpp.

// ---- The time bar -------------------------------------------------------------------------------------------------

bool cTimelineLayerTimeline::Open(cAIRequester* parent, int32_t areaId, int32_t y, int32_t height) {
    // The layer is tested first, so no window is opened for a row whose layer no longer exists.
    if (FindLayer() == nullptr || !OpenWindow(parent, areaId, y, height, HandleEvent)) {
        return false;
    }
    Build();
    return true;
}

// Rebuilds the single gadget from scratch at the window's present inner size. The old image is
// lost with it, so the bar is blank until ShowBar copies a new one in.
void cTimelineLayerTimeline::Build() {
    if (mWindow == nullptr) {
        return;
    }
    cAIRequester::RemoveAllGadgets(mWindow);
    const int32_t width = std::max(mWindow->mInnerWidth, 1);
    const int32_t height = std::max(mWindow->mInnerHeight, 1);
    mWindow->AddInvertedTextPx(kTimeBarGadget, 0, 0, width, height, cWString());
    mWindow->SetGadgetHelp(kTimeBarGadget, GetLocalizedText(kTextTimeBarHelp), cWString());
    // Presses report while held (the drags) and come from the context button too (the menus).
    mWindow->SetGadgetHoldReport(kTimeBarGadget, true);
    mWindow->SetGadgetRightButton(kTimeBarGadget, true);
    // The image has the window's inner size, which ShowBar compares to notice that the window was
    // resized since.
    cAIRequester::SetGadgetImage(mWindow, kTimeBarGadget, new cRGBABlock(width, height), 0);
}

// Copies an already drawn bar into the gadget's image and repaints it, building the gadget first
// if it has no image yet.
void cTimelineLayerTimeline::ShowBar(const cRGBABlock& bar) {
    if (!IsRequesterValid(mWindow)) {
        return;
    }
    cRGBABlock* image = cAIRequester::GetGadgetImage(mWindow, kTimeBarGadget, false);
    if (image == nullptr) {
        Build();
        image = cAIRequester::GetGadgetImage(mWindow, kTimeBarGadget, false);
    }
    if (image == nullptr) {
        return;
    }
    // After Place has changed the height the image still has its old size, so the gadget is built
    // anew. The image pointer must be fetched again, as the old image went with the old gadget.
    if (image->Width() != mWindow->mInnerWidth || image->Height() != mWindow->mInnerHeight) {
        Build();
        image = cAIRequester::GetGadgetImage(mWindow, kTimeBarGadget, false);
        if (image == nullptr) {
            return;
        }
    }
    // Copies just the part both have: a bar 900 wide shown in an image 800 wide fills 800 columns,
    // and a smaller bar leaves the rest of the image as it is.
    const int32_t w = std::min(image->Width(), bar.Width());
    const int32_t h = std::min(image->Height(), bar.Height());
    if (w > 0 && h > 0) {
        const_cast<cRGBABlock&>(bar).CopyRectInClip(0, 0, image, 0, 0, w, h, 0, 0, image->Width() - 1,
                                                    image->Height() - 1);
    }
    cAIRequester::BeginUpdate(mWindow);
    mWindow->RedrawGadget(kTimeBarGadget);
    cAIRequester::EndUpdate(mWindow);
}

int64_t cTimelineLayerTimeline::HandleEvent(cAIRequester* window, uint32_t code, void* data) {
    auto* row = static_cast<cTimelineLayerTimeline*>(window != nullptr ? window->mUserData : nullptr);
    int64_t answer = 0;
    // WindowClosed clears the user data, so events arriving after the row's end stop here.
    if (row == nullptr) {
        return 1;
    }
    if (CommonEvent(row, code, answer)) {
        return answer;
    }
    constexpr eTimelineDragSlot slot = eTimelineDragSlot::kTimeBars;
    switch (code) {
    case kEventDeleted:
        // The row no longer exists after this call, hence the immediate return.
        row->WindowClosed();
        return 1;
    case kEventGadgetDown: {
        const auto* event = static_cast<const cAIPointerEvent*>(data);
        cLayer* layer = row->FindLayer();
        if (event == nullptr || event->gadget != kTimeBarGadget || layer == nullptr) {
            return 1;
        }
        // A drag whose release never arrived is taken back before the next one starts.
        SetRunningTimelineDrag(slot, nullptr);
        const int32_t x = Pixel(event->x);
        const int32_t y = Pixel(event->y);
        // The window sits at x 0 of its area, so x needs no shift, while y needs the row's top: a
        // press at y 15 in a row at 120 gives py 135. StartGesture gets both pairs, the inner one
        // for hit tests and the outer one for the drag.
        const int32_t px = x;
        const int32_t py = row->GetTop() + y;
        // A set bit of value 2 selects the context button even when others are down too;
        // everything else counts as button 1.
        const int32_t button = (event->buttons & 2) != 0 ? 2 : 1;
        const int32_t modifiers = event->modifiers & 7;
        // Saved before the gesture runs, since the layer pointer may be stale afterwards.
        const int32_t layerId = layer->mId;
        // Held before the gesture so the row counts as busy while it runs. It is released below if
        // no drag results, otherwise when the drag ends.
        TimelineRows().HoldRow(layer);
        cTimelineDrag* drag = nullptr;
        // The navigation modifier takes the press before any row content is looked at, so panning
        // and zooming work from every part of the bar.
        if ((modifiers & kNavigation) != 0) {
            drag = StartNavigationDrag(px, py, button, window->mInnerWidth, window->mInnerHeight);
        } else {
            drag = StartGesture(row, layer, x, y, px, py, button, event->doubleClick, modifiers);
        }
        // The gesture may have changed the clip's layers (and the row may be gone): the layer is found again by id.
        cLayer* still = cMultiProject::FindLayerById(TimelineRows().GetClip(), layerId);
        // No drag: the press opened a menu, changed a selection or was refused, so the hold ends
        // here and no release has to be waited for.
        if (drag == nullptr) {
            if (still != nullptr) {
                TimelineRows().ReleaseRow(still);
            }
            TimelineRows().DrawRowBars();
            return 1;
        }
        gDrags[int32_t(slot)] = drag;
        gDragLayerId = layerId;
        // A first Move at the press position lets the drag show its preview before the pointer has
        // moved.
        drag->Move(px, py, button, modifiers);
        TimelineRows().DrawRowBars();
        return 1;
    }
    case kEventGadgetHeld: {
        const auto* event = static_cast<const cAIPointerEvent*>(data);
        cTimelineDrag* drag = GetRunningTimelineDrag(slot);
        if (event == nullptr || drag == nullptr) {
            return 1;
        }
        // The row's top is read afresh at each event, so y stays right if the rows were moved
        // since the press.
        drag->Move(Pixel(event->x), row->GetTop() + Pixel(event->y), (event->buttons & 2) != 0 ? 2 : 1,
                   event->modifiers & 7);
        TimelineRows().DrawRowBars();
        return 1;
    }
    case kEventGadgetUp:
    case kEventGadgetUpOutside: {
        // A release far outside the row (even outside the panel) ends the drag the same way: the drags keep what the
        // pointer gives them inside the clip.
        const auto* event = static_cast<const cAIPointerEvent*>(data);
        const int32_t x = event != nullptr ? Pixel(event->x) : 0;
        const int32_t y = row->GetTop() + (event != nullptr ? Pixel(event->y) : 0);
        const int32_t button = event != nullptr && (event->buttons & 2) != 0 ? 2 : 1;
        const int32_t modifiers = event != nullptr ? event->modifiers & 7 : 0;
        // Taken and cleared before the drag ends. If End closes this row, WindowClosed then sees
        // no drag of its layer, and the code below works from the saved id without touching the
        // row.
        const int32_t layerId = gDragLayerId;
        gDragLayerId = 0;
        EndRunningTimelineDrag(slot, x, y, button, modifiers);
        if (cLayer* layer = cMultiProject::FindLayerById(TimelineRows().GetClip(), layerId)) {
            TimelineRows().ReleaseRow(layer);
        }
        TimelineRows().DrawRowBars();
        return 1;
    }
    case kEventHeldTyping: {
        const auto* typed = static_cast<const cAITypedText*>(data);
        // Escape is recognised by key code, or, when the event carries no key code, by a text of
        // exactly one escape character.
        const bool escape =
            typed != nullptr && (typed->keyCode == nPlatform::kKeyEscape ||
                                 (typed->keyCode == 0 && typed->text.Length() == 1 && typed->text[0] == u'\x1b'));
        // If the drag refuses to be cancelled, the row must stay held, because the drag goes on
        // until the button is released.
        if (escape && CancelRunningTimelineDrag(slot)) {
            ReleaseDragRow();
            TimelineRows().DrawRowBars();
        }
        return 1;
    }
    default:
        return 1;
    }
}

// ---- Gestures -----------------------------------------------------------------------------------------------------

cTimelineDrag* StartNavigationDrag(int32_t x, int32_t y, int32_t button, int32_t width, int32_t height) {
    cMultiProject* clip = TimelineRows().GetClip();
    const cTimelineViewState* view = TimelineRows().GetView();
    if (clip == nullptr || view == nullptr) {
        return nullptr;
    }
    const double w = nG::FrameWidth(view->mZoom);
    const int32_t s = view->mHorizontalScroll;
    if (button == 1) {
        // Button 1 pans. The range always takes in frame 0, even if the clip's own frames begin
        // later or end earlier.
        int32_t first = 0;
        int32_t end = 0;
        nG::ClipFrameRange(clip, first, end);
        first = std::min(0, first);
        end = std::max(0, end);
        // The scroll may go a margin of 34 scaled pixels past both ends. Frames 0 to 100 at 10
        // pixels each, at scale 1, give -34 to 1034. The present scroll widens the limits:
        // starting at 1200 makes the upper one 1200, so the view does not jump when the pan
        // begins.
        const int32_t low = std::min(s, int32_t(first * w) - UiScale(34));
        const int32_t high = std::max(s, UiScale(34) + int32_t(end * w));
        return new cTimelineDragPan(true, true, x, y, s, view->mVerticalScroll, width, height,
                                    nG::TotalRowHeight(clip, TimelineRows().GetTracks()), low, high);
    }
    if (button == 2) {
        // Button 2 zooms. The fractional frame under the pointer is passed along with the starting
        // zoom, so both are known as they were at the press.
        return new cTimelineDragZoom(x, nG::FrameAtXReal(x, w, s), view->mZoom);
    }
    return nullptr;
}

namespace {

// What a line of the animation tracks shows. Track 0 with mValid set is the summary; mValid unset
// means the line lies below the last visible track.
struct cKeyLine {
    int32_t mTrack = 0; // 0: the summary line
    bool mValid = false;
};

// The track shown on line n (from 1) of the animation tracks: the n-th visible track.
cKeyLine TrackOnLine(nAnimPanels::cAnimPanel& panel, int32_t line) {
    cKeyLine result;
    if (line <= 0) {
        result.mValid = true;
        return result;
    }
    int32_t seen = 0;
    for (int32_t i = 0; i < panel.GetTrackCount(); ++i) {
        const int32_t track = panel.GetTrackAt(i);
        if (track <= 0 || panel.IsTrackHidden(track)) {
            continue;
        }
        if (++seen == line) {
            result.mTrack = track;
            result.mValid = true;
            return result;
        }
    }
    return result;
}

// The earliest first key and latest last key over the tracks with keys (or of one track); false without keys.
bool KeyRange(nAnimPanels::cAnimPanel& panel, int32_t track, double& first, double& last) {
    // Reads the first and last key of each track, which relies on keys being in time order.
    // Without keys, first and last keep the caller's values.
    bool any = false;
    const int32_t from = track > 0 ? track : 1;
    const int32_t to = track > 0 ? track : panel.GetTrackCount();
    for (int32_t t = from; t <= to; ++t) {
        const int32_t count = panel.GetKeyCount(t);
        if (count <= 0) {
            continue;
        }
        const double a = panel.GetKeyTime(t, 0);
        const double b = panel.GetKeyTime(t, count - 1);
        // The first track with keys replaces the caller's values instead of being compared with
        // them; otherwise a starting 0 would win over a first key at 5.
        first = any ? std::min(first, a) : a;
        last = any ? std::max(last, b) : b;
        any = true;
    }
    return any;
}

} // namespace

// Returns the index of the key under the pointer, a cap code or kKeyNone; y counts from the top of
// the summary line. Upon a key, track gets the line's track (0 for the summary) and keyTrack the
// track that holds the key; otherwise both are left alone. This is no pure test: hitting an
// unselected key also goes to its time.
int32_t FindKeyAt(cTimelineLayerTimeline* row, int32_t x, int32_t y, int32_t& track, int32_t modifiers,
                  int32_t& keyTrack) {
    (void)row;
    nAnimPanels::cAnimPanel* panel = nAnimPanels::GetActiveAnimPanel();
    const cTimelineViewState* view = TimelineRows().GetView();
    if (panel == nullptr || view == nullptr || panel->IsTrackHidden(0)) {
        return kKeyNone;
    }
    const double w = nG::FrameWidth(view->mZoom);
    const int32_t s = view->mHorizontalScroll;
    // The pointer in frames, shifted by half a frame because keys are drawn at frame centres. With
    // 20 pixels a frame and no scroll, x 250 gives (250.5 - 10) / 20 = 12.025, close to a key on
    // frame 12, whose centre is at 250.
    const double p = (s + x + 0.5 - w / 2) / w;
    const int32_t lineHeight = UiScale(19);
    const int32_t line = std::max(0, y) / lineHeight;
    const cKeyLine shown = TrackOnLine(*panel, line);
    if (!shown.mValid) {
        return kKeyNone;
    }
    int32_t bestTrack = 0;
    int32_t bestKey = -1;
    double bestDistance = 0;
    const int32_t from = shown.mTrack > 0 ? shown.mTrack : 1;
    const int32_t to = shown.mTrack > 0 ? shown.mTrack : panel->GetTrackCount();
    for (int32_t t = from; t <= to; ++t) {
        for (int32_t k = 0; k < panel->GetKeyCount(t); ++k) {
            const double d = std::fabs(panel->ConvertTime(panel->GetKeyTime(t, k)) - p);
            // Strictly nearer, so among keys at the same time the one in the lowest track wins on
            // the summary line.
            if (bestKey < 0 || d < bestDistance) {
                bestKey = k;
                bestTrack = t;
                bestDistance = d;
            }
        }
    }
    if (bestKey < 0) {
        return kKeyNone;
    }
    const double centre = (panel->ConvertTime(panel->GetKeyTime(bestTrack, bestKey)) + 0.5) * w - s;
    // The nearest key was picked in frames; whether it is hit is decided in pixels, so the target
    // keeps its size at every zoom. A miss may still be on one of the caps beside the key range.
    if (std::fabs(centre - x) >= UiScale(3)) {
        double first = 0;
        double last = 0;
        if (!KeyRange(*panel, shown.mTrack, first, last)) {
            return kKeyNone;
        }
        const int32_t e = UiScale(10);
        // Each cap begins g outside the outermost key centre and is e wide. At scale 1 both are
        // 10, so with the first key's centre at 250 the left cap covers x between 230 and 240,
        // both ends excluded.
        const double g = UiScale(40) / 2.0 - e;
        const double firstCentre = (panel->ConvertTime(first) + 0.5) * w - s;
        const double lastCentre = (panel->ConvertTime(last) + 0.5) * w - s;
        if (x > firstCentre - g - e && x < firstCentre - g) {
            return kKeyLeftCap;
        }
        if (x > lastCentre + g && x < lastCentre + g + e) {
            return kKeyRightCap;
        }
        return kKeyNone;
    }
    const int32_t inLine = y - line * lineHeight;
    if (inLine < UiScale(2) + 2 * UiScale(1) || inLine > UiScale(17) - 2 * UiScale(1)) {
        return kKeyNone;
    }
    // A key already selected is not gone to again, so a press on one of several selected keys
    // leaves the selection as it is for the drag.
    if (!panel->IsKeySelected(bestTrack, bestKey)) {
        GoToKeyTime(panel->GetKeyTime(bestTrack, bestKey), uint32_t(modifiers & 3), shown.mTrack);
    }
    track = shown.mTrack;
    keyTrack = bestTrack;
    return bestKey;
}

// Scales the keys of one track, or of all for track 0, against the end opposite the grabbed cap.
// For keys from 5 to 20 the right cap moves 20 and keeps 5 fixed.
cTimelineDrag* StartKeyScaleDrag(cTimelineLayerTimeline* row, bool rightCap, int32_t track, int32_t x) {
    (void)row;
    nAnimPanels::cAnimPanel* panel = nAnimPanels::GetActiveAnimPanel();
    if (panel == nullptr) {
        return nullptr;
    }
    double first = 0;
    double last = 0;
    if (!KeyRange(*panel, track, first, last)) {
        return nullptr;
    }
    const double fixed = rightCap ? first : last;
    const double moving = rightCap ? last : first;
    // A single key, or keys all at one time, span no length that could be scaled.
    if (fixed == moving) {
        return nullptr;
    }
    auto* drag = new cTimelineDragScaleKeys(track, x, panel);
    drag->SetFixedEnd(fixed);
    drag->SetMovingEnd(moving);
    panel->SetTime(fixed);
    return drag;
}

namespace {

// Button 1 in the animation tracks of the current layer (y below the bar line).
cTimelineDrag* StartTrackGesture(cTimelineLayerTimeline* row, cLayer* layer, int32_t x, int32_t y, int32_t px,
                                 int32_t py, bool doubleClick, int32_t modifiers) {
    // The tests go from the most specific target to the least: key, cap, the bar between the keys,
    // empty space. y counts from the first track line, as FindKeyAt expects.
    nAnimPanels::cAnimPanel* panel = nAnimPanels::GetActiveAnimPanel();
    cTimelineViewState* view = TimelineRows().GetView();
    if (panel == nullptr || view == nullptr) {
        return nullptr;
    }
    const int32_t line = std::max(0, y) / UiScale(19);
    const cKeyLine shown = TrackOnLine(*panel, line);
    if (doubleClick) {
        if (!shown.mValid) {
            return nullptr;
        }
        SetSelectionKind(kSelectionKeys);
        SetKeySelectionUserFlag(true);
        // On the summary line a double click takes all keys; on a track's line, the keys of that
        // track. It starts no drag.
        if (shown.mTrack == 0) {
            SelectionSelectAll(kSelectionKeys);
        } else {
            for (int32_t k = 0; k < panel->GetKeyCount(shown.mTrack); ++k) {
                panel->SelectKey(shown.mTrack, k, 1);
            }
        }
        panel->NotifyKeysChanged();
        TimelineRows().RedrawLayerRow(layer);
        return nullptr;
    }
    int32_t track = 0;
    int32_t keyTrack = 0;
    const int32_t key = FindKeyAt(row, x, y, track, modifiers, keyTrack);
    if (key >= 0) {
        return new cTimelineDragKeys(px, py, track, keyTrack, key, (modifiers & kToggle) != 0);
    }
    if (key == kKeyLeftCap || key == kKeyRightCap) {
        return StartKeyScaleDrag(row, key == kKeyRightCap, shown.mValid ? shown.mTrack : 0, px);
    }
    // The second comparison of the edges keeps an empty bar, with equal left and right, from being
    // hit. A plain press drops the old selection before the new range starts; shift or toggle
    // keeps it.
    if (x >= view->mKeyBarLeft && x <= view->mKeyBarRight && view->mKeyBarRight > view->mKeyBarLeft) {
        if ((modifiers & 3) == 0) {
            SetSelectionKind(kSelectionNone);
            TimelineRows().RedrawLayerRow(layer);
        }
        return new cTimelineDragKeyRange(layer, px, py, view->mKeyBarLeft, view->mKeyBarRight,
                                         shown.mValid ? shown.mTrack : 0);
    }
    // A press beside everything drops the key selection, whatever the modifiers.
    SetSelectionKind(kSelectionNone);
    TimelineRows().RedrawLayerRow(layer);
    return nullptr;
}

} // namespace

cTimelineDrag* cTimelineLayerTimeline::StartGesture(cTimelineLayerTimeline* row, cLayer* layer, int32_t x, int32_t y,
                                                    int32_t px, int32_t py, int32_t button, bool doubleClick,
                                                    int32_t modifiers) {
    // Splits the row by height: the image bar, the selection line below it, then the animation
    // tracks. At scale 1 these begin at y 0, 40 and 59, or at 0, 40 and 78 for scribbles with
    // their taller line. A collapsed row counts as image bar throughout. Null can mean the press
    // was fully handled, not just refused.
    cMultiProject* clip = TimelineRows().GetClip();
    cTimelineViewState* view = TimelineRows().GetView();
    // Looking the layer up by its id and comparing pointers rejects a layer that is no longer in
    // the clip shown.
    if (layer == nullptr || clip == nullptr || view == nullptr || layer->mClip != clip ||
        cMultiProject::FindLayerById(clip, layer->mId) != layer || IsHiddenGroup(clip, layer)) {
        return nullptr;
    }
    const double zoom = view->mZoom;
    const double w = nG::FrameWidth(zoom);
    const int32_t s = view->mHorizontalScroll;
    const int32_t zone = UiScale(40);
    const bool scribbles = layer->mType == cLayer::kTypeScribbles;
    const int32_t barLine = UiScale(scribbles ? 38 : 19);
    const bool collapsed = layer->mSmall != 0;
    const int32_t f = nG::FrameAtX(x, w, s);
    const bool current = clip->mCurrentLayer == layer;
    // The tracks appear in the expanded row of the current layer alone, and just while an
    // animation panel is active.
    const bool tracksShown =
        current && !collapsed && TimelineRows().GetTracks().mPanelActive && nAnimPanels::GetActiveAnimPanel() != nullptr;
    const bool locked = IsLockedLayer(layer);

    if (button == 2) {
        if (collapsed || y < zone + barLine) {
            ShowLayerPopupMenu(layer, kLayerMenuImages, ClampMenuFrame(clip, f));
        } else if (tracksShown) {
            // Called for its side effect of going to the key under the pointer, so the menu acts
            // on that key; the results are dropped. An existing key selection is kept for the menu
            // instead.
            if (GetSelectionKind() != kSelectionKeys) {
                int32_t track = 0;
                int32_t keyTrack = 0;
                FindKeyAt(row, x, y - (zone + barLine), track, 0, keyTrack);
            }
            ShowLayerPopupMenu(layer, kLayerMenuKeys, clip->mCurrentFrame);
        }
        return nullptr;
    }
    if (button != 1) {
        return nullptr;
    }

    // The selected images of the current layer are grabbed where they are.
    auto selectedImagesDrag = [&]() -> cTimelineDrag* {
        if (!IsImageSelectionActive() || !current) {
            return nullptr;
        }
        // A selection made backwards has its start after its end: 12 to 8 becomes a 8 and b 12,
        // five images.
        const int32_t a = std::min(GetImageSelectionStart(), GetImageSelectionEnd());
        const int32_t b = std::max(GetImageSelectionStart(), GetImageSelectionEnd());
        if (f < a || f > b) {
            return nullptr;
        }
        // Without a row the top follows from the two y values, since py is the row's top plus y.
        // The drag also gets the pointer's distance from the first selected image's left edge, so
        // the images keep their place under the pointer.
        const int32_t rowTop = row != nullptr ? row->GetTop() : py - y;
        return new cTimelineDragSelectedImages(layer, a, b - a + 1, x - nG::FrameLeft(a, w, s), rowTop,
                                               TimelineRows().GetVisibleHeight(), modifiers);
    };

    if (collapsed || y < zone) {
        if (cTimelineDrag* drag = selectedImagesDrag()) {
            return drag;
        }
        if (!IsLayerSelectionActive() && GetSelectionKind() != kSelectionNone) {
            SetSelectionKind(kSelectionNone);
            TimelineRows().RedrawLayerRow(layer);
        }
        const int32_t left = nG::FrameLeft(layer->mFirstFrame, w, s);
        // The right edge is the left edge of the frame after the last one, so the last frame lies
        // fully inside.
        const int32_t right = nG::FrameLeft(layer->mLastFrame + 1, w, s);
        if (x < left || x > right) {
            const int32_t e = UiScale(10);
            const int32_t trim = nG::HitTrimHandle(x, left, right, y >= zone / 2, collapsed);
            if (trim != 0) {
                // A hit on a trim handle ends here even for a locked layer; it does not fall
                // through to the behaviour menus.
                if (clip->IsLayerUnlocked(layer)) {
                    return new cTimelineDragTrimLayer(layer, px, py, trim);
                }
                return nullptr;
            }
            // At scale 1, with the layer's edges at 200 and 500, the menu before it opens for x
            // 159 to 189 and the one after it for x 511 to 541. The ten pixels nearest the layer
            // are left out.
            if (x >= left - 4 * e - 1 && x <= left - e - 1) {
                ShowLayerBehaviourMenu(layer, kBehaviourMenuBefore);
            } else if (x >= right + e + 1 && x <= right + 4 * e + 1) {
                ShowLayerBehaviourMenu(layer, kBehaviourMenuAfter);
            }
            return nullptr;
        }
        // A double click on a locked layer is treated like a single one.
        if (!doubleClick || locked) {
            const bool handles =
                !locked && (layer->mType == cLayer::kTypeSequence || layer->mType == cLayer::kTypeXSheet || scribbles);
            // The layer's first frame starts an exposure whatever IsExposure says of it.
            const bool startsExposure = f == layer->mFirstFrame || !layer->IsExposure(f);
            const nG::cEdgeHit hit = nG::HitExposureEdge(x, y, w, s, zoom, handles, layer->IsExposure(f),
                                                         layer->IsExposure(f + 1), startsExposure);
            const bool toggle = (modifiers & kToggle) != 0;
            // The border at the left of frame f is the end of frame f - 1, so a grab there changes
            // the length of the previous frame: at frame 12 the drag gets 11.
            switch (hit.mEdge) {
            case nG::eExposureEdge::kEnd:
                return new cTimelineDragExposureLength(layer, f, px, hit.mAnyZoom || toggle);
            case nG::eExposureEdge::kEndOfPrevious:
                return new cTimelineDragExposureLength(layer, f - 1, px, toggle);
            case nG::eExposureEdge::kStart:
                return new cTimelineDragExposureLength(layer, f - 1, px, true);
            case nG::eExposureEdge::kNone:
                break;
            }
            // Tested after the edges, so a layer with a locked position can still have its
            // exposure lengths dragged; just sliding is refused.
            if ((layer->mFlags & cLayer::kFlagLockPosition) != 0) {
                SetCursorShape(kCursorRefused);
                return nullptr;
            }
            return new cTimelineDragSlideLayer(layer, px, py, modifiers);
        }
        // The right edge itself still counts as inside but belongs to the next frame: in a layer
        // from 5 to 20 it gives f 21, which is brought back to 20.
        GoToFrame(layer, std::clamp(f, layer->mFirstFrame, layer->mLastFrame), kSelectPlain, false);
        if ((modifiers & kToggle) != 0) {
            nTimelineMenus::Hooks().RunAction("SelectInstance");
        }
        return nullptr;
    }

    if (y < zone + barLine) {
        const int32_t frame = ClampMenuFrame(clip, f);
        if (doubleClick) {
            if (!current) {
                GoToFrame(layer, frame, kSelectPlain, false);
            }
            SetSelectionKind(kSelectionImages);
            SelectionSelectAll(kSelectionImages);
            TimelineRows().RedrawLayerRow(layer);
            return nullptr;
        }
        if (!current) {
            GoToFrame(layer, frame, kSelectPlain, false);
        }
        // The test uses current as it was before GoToFrame, so a press on another layer skips the
        // grab and begins a new range.
        if (cTimelineDrag* drag = selectedImagesDrag()) {
            return drag;
        }
        // Shift or toggle extends from the current frame: with the clip at 10, a press on 15
        // selects 10 to 15, while a plain press selects 15 alone.
        const int32_t anchor = (modifiers & 3) != 0 ? clip->mCurrentFrame : frame;
        // Asked again, since the selection applies to the current layer and GoToFrame may not have
        // made this one current.
        if (clip->mCurrentLayer == layer) {
            SelectImageRange(anchor, frame);
        }
        auto* drag = new cTimelineDragSelectImages(layer, px, py, modifiers, anchor);
        drag->Move(px, py, button, modifiers);
        return drag;
    }

    if (tracksShown) {
        // The height of the parts above is taken off: y 70 in an ordinary row at scale 1 becomes
        // 11, which is on the summary line.
        return StartTrackGesture(row, layer, x, y - (zone + barLine), px, py, doubleClick, modifiers);
    }
    return nullptr;
}
