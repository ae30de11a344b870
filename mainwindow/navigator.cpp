#include "mainwindow/navigator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "config/localisation.h"
#include "document/clip_views.h"
#include "document/document.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/view/project_view.h"
#include "foundation/geometry.h"
#include "foundation/system_info.h"
#include "foundation/wide_string.h"
#include "gui/button.h"
#include "gui/event_dispatch.h"
#include "gui/interface_scale.h"
#include "gui/layout_rect.h"
#include "gui/requester.h"
#include "gui/requester_geometry.h"
#include "gui/string_gadget.h"
#include "gui/text_filter.h"
#include "image/rgba_block.h"
#include "mainwindow/internal/window_events.h"
#include "mainwindow/panel_toggles.h"
#include "projectwindow/project_window_controls.h"
#include "shell/input_queue.h"

// The scans below read this table with kZoomPresetCount as its length, so the two must agree. They
// also take the first match as the nearest preset, which needs ascending values.
const double* const kZoomPresets = cProjectView::GetZoomSteps();

namespace {

constexpr uint32_t kEventSizeAsked = 107;
constexpr uint32_t kEventHeldMove = 209;
constexpr uint32_t kEventDelta = 212;

// Width and height are in unscaled interface units. They serve as the size at creation and, after
// UiScale, as the smallest size granted on kEventSizeAsked.
constexpr int32_t kNavigatorWidth = 191;
constexpr int32_t kNavigatorHeight = 120;
constexpr uint32_t kNavigatorFlags = 0x900040;
constexpr uint32_t kTextNavigatorTitle = 22200;
constexpr uint32_t kTextZoomPercent = 1050;
constexpr uint32_t kTextDisplay = 22360;
constexpr uint32_t kRecordFlags = 0xA003F;

constexpr int32_t kThumbnail = 10;
constexpr int32_t kOpenZoom = 20;
constexpr int32_t kWheel = 30;
constexpr int32_t kZoomText = 31;
constexpr int32_t kPlus = 32;
constexpr int32_t kMinus = 33;
constexpr int32_t kOneOne = 40;
constexpr int32_t kFit = 50;
constexpr int32_t kDisplayPopup = 60;
// The three field ids must stay consecutive and in this order: a release passes gadget minus 70 as
// the display mode, so 70 gives 0, 71 gives 1 and 72 gives 2.
constexpr int32_t kBothFields = 70;
constexpr int32_t kField1 = 71;
constexpr int32_t kField2 = 72;
constexpr int32_t kPlay = 80;
constexpr int32_t kDragBar = 100;

// Last state reported through SetNavigatorViewState. The zoom is also written by the controls here
// before they hand it to the view, so it can briefly be ahead of the view. The view pointer is
// borrowed and is not deleted here.
struct cFollowedView {
    cNavigatorView* view = nullptr;
    double zoom = 1.0;
    bool aspect = false;
    bool fitMode = false;
    double rotation = 0;
    cNavigatorPoint corners[4];
};

class cNavigatorRecord;

// x and y are unscaled, as CreateNavigator passes them. The thumb values are in pixels of the
// thumbnail image, written by the drawing code and read when a click is mapped back to the clip.
// The record is owned here: RegisterRecord creates it and UnregisterRecord deletes it.
struct cNavigatorState {
    cAIRequester* window = nullptr;
    int32_t x = 100;
    int32_t y = 213;
    double thumbX = 0;
    double thumbY = 0;
    double thumbWidth = 0;
    double thumbHeight = 0;
    bool redrawWanted = false;
    bool play = false;
    int32_t playFrame = 0;
    double playStart = 0;
    int32_t dragStartX = 0;
    double dragStartZoom = 0;
    cNavigatorRecord* record = nullptr;
    bool creating = false;
};

// A function-local static is built on the first call, so this state is ready even if another unit
// reports a view during its own start-up.
cFollowedView& Followed() {
    static cFollowedView followed;
    return followed;
}

cNavigatorState& State() {
    static cNavigatorState state;
    return state;
}

nNavigator::cNavigatorHooks& NavigatorHookStore() {
    static nNavigator::cNavigatorHooks hooks;
    return hooks;
}

double Clamp(double zoom) {
    return std::clamp(zoom, kMinimumZoom, kMaximumZoom);
}

// The navigator's record among the views of the current clip: it redraws the thumbnail when the clip's image
// changes, answers the pointer queries over its gadgets and follows the clip's field settings.
class cNavigatorRecord : public cClipView {
public:
    cNavigatorRecord() {
        mTypeName = "Navigator";
        mEventMask = kRecordFlags;
    }
    // The region is ignored because the thumbnail is scaled from the whole clip image anyway.
    void RedrawRegion(int32_t, int32_t, int32_t, int32_t, uint32_t) override { NavigatorRedraw(); }
    // Single pixels can arrive in large numbers, so this just marks the thumbnail stale and leaves
    // the drawing to the next tick.
    void SetPixel(int32_t, int32_t, uint32_t) override { State().redrawWanted = true; }
    void Refresh() override { NavigatorRedraw(); }
    void Invalidate() override { State().redrawWanted = true; }
    void Notify(uint32_t event, intptr_t parameter) override;
    // The clip went away: the record stays with the window, linked to no clip.
    void Close(int32_t) override {}
};

// Draws into the image held by the thumbnail gadget and then repaints that gadget. The redraw flag
// is cleared inside DrawNavigatorThumbnail, so it stays set when there is no window or no image
// yet.
void RefreshThumbnail() {
    cAIRequester* window = State().window;
    if (window == nullptr)
        return;
    if (cRGBABlock* image = cAIRequester::GetGadgetImage(window, kThumbnail, false); image != nullptr) {
        DrawNavigatorThumbnail(image);
        window->RedrawGadget(kThumbnail);
    }
}

cWString ZoomText(double zoom) {
    return cWString::Format(u"%.2f", zoom * 100);
}

void ShowViewState() {
    cAIRequester* window = State().window;
    if (window == nullptr)
        return;
    // A closed or collapsed navigator draws its thumbnail when it is shown again, not at every step of the view.
    NavigatorRedraw();
    cAIRequester::SetStringGadgetText(window, kZoomText, ZoomText(Followed().zoom));
    cAIRequester::SelectGadget(window, kFit, Followed().fitMode);
}

// Sends the zoom already stored in Followed. Interactive is true while a drag or the wheel is
// still moving and false for a final value. With no followed view the stored number changes and
// nothing else happens.
void ApplyZoom(bool interactive) {
    if (cNavigatorView* view = Followed().view; view != nullptr)
        view->SetViewZoom(Followed().zoom, interactive);
}

// Returns the zoom unchanged when no preset lies above it, so stepping past the end of the table
// has no effect.
double NextPresetAbove(double zoom) {
    for (int32_t i = 0; i < kZoomPresetCount; ++i) {
        if (kZoomPresets[i] > zoom)
            return kZoomPresets[i];
    }
    return zoom;
}

// Scans from the top down, so the first entry below the zoom is the closest one.
double NextPresetBelow(double zoom) {
    for (int32_t i = kZoomPresetCount - 1; i >= 0; --i) {
        if (kZoomPresets[i] < zoom)
            return kZoomPresets[i];
    }
    return zoom;
}

void SetViewMode(int32_t mode) {
    if (cNavigatorView* view = Followed().view; view != nullptr)
        view->SetViewZoomMode(mode);
}

void UpdateFieldButtons() {
    cAIRequester* window = State().window;
    cMultiProject* clip = GetCurrentProject();
    if (window == nullptr)
        return;
    // A clip without a field order gets the three buttons disabled and unselected, whatever
    // display mode it stores.
    const bool fields = clip != nullptr && clip->mFieldOrder != 0;
    const int32_t mode = clip != nullptr ? clip->mFieldDisplayMode : 0;
    const int32_t ids[3] = {kBothFields, kField1, kField2};
    for (int32_t i = 0; i < 3; ++i) {
        window->EnableGadget(ids[i], fields ? 1 : 0);
        cAIRequester::SelectGadget(window, ids[i], fields && mode == i);
    }
}

void CenterAtThumbnailPoint(double x, double y) {
    if (cNavigatorView* view = Followed().view; view != nullptr) {
        const cNavigatorPoint point = ThumbnailToClip(x, y);
        view->CenterViewAt(point.x, point.y);
    }
}

// The button's icon, or a short label while the icon is not installed.
void SetButtonIcon(cAIRequester* window, int32_t id, const char16_t* icon, const char16_t* label) {
    if (cRGBABlock* image = LoadIconCopy(cWString(icon)); image != nullptr)
        cAIRequester::SetGadgetImage(window, id, image, 0);
    else
        window->SetGadgetLabel(id, cWString(label));
}

// The thumbnail image takes gadget 10's size in pixels.
void MakeThumbnailImage(cAIRequester* window) {
    int32_t width = 0, height = 0;
    // A gadget without a usable size gets no image, and RefreshThumbnail then has nothing to draw
    // into.
    if (cAIRequester::GetGadgetSize(window, kThumbnail, &width, &height) == 0 || width <= 0 || height <= 0)
        return;
    cAIRequester::SetGadgetImage(window, kThumbnail, new cRGBABlock(width, height), 0x4);
    // The new image has no content yet, so the next tick has to fill it.
    State().redrawWanted = true;
}

// The display options menu of the project windows, without the items that only they show.
void ShowDisplayPopup() {
    ShowDisplayOptionsMenu(GetCurrentProject(), false, nullptr, 0);
}

// Both directions restart from the clip's current frame with the clock at now. The immediate
// refresh matters most when stopping, since the tick no longer redraws by itself once play is off.
void TogglePlay() {
    cNavigatorState& state = State();
    state.play = !state.play;
    cMultiProject* clip = GetCurrentProject();
    state.playFrame = clip != nullptr ? clip->mCurrentFrame : 0;
    state.playStart = nOS::GetMonotonicTime();
    if (state.window != nullptr)
        cAIRequester::SelectGadget(state.window, kPlay, state.play);
    RefreshThumbnail();
}

void Pressed(cAIRequester* window, const cAIPointerEvent& pointer) {
    cNavigatorState& state = State();
    switch (pointer.gadget) {
    case kThumbnail:
        // Bit 1 centres the view on the point under the pointer. A press without that bit starts a
        // zoom drag instead.
        if ((pointer.buttons & 1) != 0) {
            CenterAtThumbnailPoint(pointer.x, pointer.y);
        } else {
            // HeldMove computes from these two start values rather than adding up small steps, so
            // moving the pointer back to where it was pressed restores the original zoom.
            state.dragStartX = int32_t(pointer.x);
            state.dragStartZoom = Followed().zoom;
        }
        break;
    case kPlus:
        ZoomStepIn();
        break;
    case kMinus:
        ZoomStepOut();
        break;
    case kDisplayPopup:
        ShowDisplayPopup();
        break;
    case kPlay:
        TogglePlay();
        break;
    case kDragBar: {
        int32_t x = 0, y = 0;
        window->GetScreenPosition(&x, &y);
        state.x = UiUnscale(x);
        state.y = UiUnscale(y);
        BeginRequesterDrag(window);
        break;
    }
    default:
        break;
    }
}

void NavigatorReleased(cAIRequester* window, const cAIPointerEvent& pointer) {
    const bool right = (pointer.buttons & 2) != 0;
    switch (pointer.gadget) {
    case kThumbnail:
        // The drag sent interactive zooms, and this sends the last one again as final. A left
        // release needs nothing, because the press and the moves have already centred the view.
        if (right)
            ApplyZoom(false);
        break;
    // The press or the wheel movement has already stored the new zoom, so the release just
    // confirms it as a non-interactive one.
    case kWheel:
    case kPlus:
    case kMinus:
        ApplyZoom(false);
        break;
    case kOpenZoom:
        if (cMultiProject* clip = GetCurrentProject(); clip != nullptr)
            nProjectWindow::Hooks().OpenProjectWindow(clip);
        break;
    case kZoomText: {
        const cNarrowText text(cAIRequester::GetGadgetText(window, kZoomText));
        // The field shows percent while the views take a factor, so 200 becomes 2.0. Text that
        // does not start with a number gives 0, which Clamp lifts to the minimum zoom.
        Followed().zoom = Clamp(std::atoi(text.Data()) * 0.01);
        ApplyZoom(false);
        break;
    }
    case kOneOne:
        SetViewMode(6);
        break;
    case kFit:
        if (right) {
            SetViewMode(0);
        } else {
            SetViewMode(5);
            if (cNavigatorView* view = Followed().view; view != nullptr)
                cAIRequester::SelectGadget(window, kFit, view->IsFitMode());
        }
        break;
    case kBothFields:
    case kField1:
    case kField2:
        if (cMultiProject* clip = GetCurrentProject(); clip != nullptr && clip->mFieldOrder != 0)
            clip->SetFieldDisplay(pointer.gadget - kBothFields);
        // Runs even when no mode was set, so the buttons show the clip's actual mode again after
        // the click.
        UpdateFieldButtons();
        break;
    default:
        break;
    }
}

void HeldMove(const cAIPointerEvent& pointer) {
    if (pointer.gadget != kThumbnail)
        return;
    if ((pointer.buttons & 1) != 0) {
        CenterAtThumbnailPoint(pointer.x, pointer.y);
        return;
    }
    // Moving left zooms in, by 0.04 per pixel. From a zoom of 1.0, 25 pixels to the left give 2.0
    // and 10 pixels to the right give 0.6, before clamping.
    Followed().zoom = Clamp((State().dragStartX - int32_t(pointer.x)) * 0.04 + State().dragStartZoom);
    ApplyZoom(true);
}

// Does nothing when a record exists already or there is no current clip, so calling it twice
// cannot attach a second record.
void RegisterRecord() {
    cNavigatorState& state = State();
    cMultiProject* clip = GetCurrentProject();
    if (state.record != nullptr || clip == nullptr)
        return;
    state.record = new cNavigatorRecord();
    // The clip is set before AttachView, the same order TickNavigator uses when it moves the
    // record to another clip.
    state.record->mClip = clip;
    AttachView(state.record, false);
}

void UnregisterRecord() {
    cNavigatorState& state = State();
    if (state.record == nullptr)
        return;
    // The record has to leave the clip's views before it is deleted, or the clip would be left
    // holding a pointer to freed memory.
    DetachView(state.record, 0);
    delete state.record;
    state.record = nullptr;
}

// Main loop callback added by StartNavigator. It relinks a record without a clip and then carries
// out redraws that were put off.
void TickNavigator(void*) {
    // The record lost its clip with the clip: it goes onto the clip that is current now.
    if (cNavigatorRecord* record = State().record; record != nullptr && record->mClip == nullptr) {
        if (cMultiProject* clip = GetCurrentProject(); clip != nullptr) {
            record->mClip = clip;
            AttachView(record, false);
        }
    }
    cAIRequester* window = State().window;
    // For a closed or collapsed window the flag is left set, so the pending redraw is done once
    // the window can be seen.
    if (window != nullptr && window->mOpen && !window->mCollapsed && (State().play || State().redrawWanted))
        RefreshThumbnail();
}

// The view the program keeps for the current clip until a project window reports itself: a project window's view
// on a canvas the size of the clip at 100 %, so it starts with the whole clip shown 1:1. A new current clip (or a
// new size or pixel aspect of it) starts the view again on that clip.
class cStandInView : public cNavigatorView {
public:
    // The methods that move or change the picture follow one pattern: Follow, change mView,
    // Report. Follow must come first, because it resets the view when the clip's size or aspect
    // has changed; left to the call inside Report, that reset would wipe out the change just made.
    void SetViewZoom(double zoom, bool interactive) override {
        Follow();
        mView.SetZoomKeepingCentre(zoom, interactive);
        Report();
    }
    void SetViewZoomAt(double zoom, double x, double y) override {
        Follow();
        // Zooming at a chosen point ends automatic fitting. Report passes the new setting on,
        // which also clears the selection of the fit button.
        mView.SetAutoFit(false);
        mView.ZoomAtClipPoint(zoom, x, y);
        Report();
    }
    void SetViewZoomMode(int32_t mode) override {
        Follow();
        switch (mode) {
        case 0:
            mView.FitToCanvas();
            break;
        case 1:
            mView.SetZoom(1);
            break;
        case 4:
            mView.ResetRotationAndFlips();
            break;
        case 5:
            // The mode is a toggle. When it has just been switched on, the view is fitted at once
            // instead of waiting for a later change.
            mView.SetAutoFit(!mView.GetAutoFit());
            if (mView.GetAutoFit())
                mView.AutoFit();
            break;
        case 6:
            mView.ResetView();
            break;
        default:
            // 2 fits a floating window around its clip: there is no window to fit.
            break;
        }
        Report();
    }
    bool IsFitMode() override { return mView.GetAutoFit(); }
    void CenterViewAt(double x, double y) override {
        Follow();
        mView.CentreOnClipPoint(x, y);
        Report();
    }
    double GetRotation() override { return mView.GetRotation(); }
    void SetRotation(double degrees) override {
        Follow();
        mView.SetRotation(degrees);
        Report();
    }
    void FlipViewX() override {
        Follow();
        // A flip is kept as a sign, and a negative value means flipped, so negating it twice
        // restores the view.
        mView.SetFlipX(-mView.GetFlipX());
        Report();
    }
    void FlipViewY() override {
        Follow();
        mView.SetFlipY(-mView.GetFlipY());
        Report();
    }
    bool IsFlippedX() override { return mView.GetFlipX() < 0; }
    bool IsFlippedY() override { return mView.GetFlipY() < 0; }
    bool GetKeepPositionOnFlip() override { return mView.GetKeepPosition(); }
    void SetKeepPositionOnFlip(bool keep) override { mView.SetKeepPosition(keep); }
    void SetAspectCorrection(bool on) override {
        Follow();
        mView.SetAspectDisplay(on);
        Report();
    }
    bool IsVideoOn() override { return mVideo; }
    void SetVideoOn(bool on) override { mVideo = on; }
    bool IsDocked() override { return mDocked; }
    void SetDocked(bool docked) override { mDocked = docked; }
    void SetViewScroll(int32_t dx, int32_t dy) override {
        Follow();
        // The scroll bars are brought up to date first, because their values are the starting
        // point for the relative move.
        mView.UpdateScrollBars();
        // The sum is formed in 64 bits and then limited: 2147483600 plus 100 gives 2147483647
        // instead of overflowing. Both positions are read before either axis moves, so the first
        // scroll cannot affect the second.
        const int32_t x = Saturated(int64_t(mView.GetScrollBarX().value) + dx);
        const int32_t y = Saturated(int64_t(mView.GetScrollBarY().value) + dy);
        mView.ScrollX(x);
        mView.ScrollY(y);
        Report();
    }
    void SetOffset(double x, double y) override {
        Follow();
        mView.SetCentre(x, y);
        Report();
    }
    void GetOffset(double* x, double* y) override {
        *x = mView.GetCentre().x;
        *y = mView.GetCentre().y;
    }
    void ZoomToRect(double x, double y, double width, double height) override {
        Follow();
        mView.ZoomToRect({x, y}, {x + width, y + height}, false);
        Report();
    }

    // Size -1 and aspect 0 match nothing Follow can compute without a clip (0 by 0 with aspect
    // 1.0), so the next Follow sets the view up afresh.
    void Reset() {
        mView = cProjectView();
        mClipWidth = mClipHeight = -1;
        mClipAspect = 0;
        mVideo = false;
        mDocked = true;
    }

    // Tells the navigator what the view shows: the canvas corners in clip pixels.
    void Report() {
        // Report is also called directly, without a change before it, so it has to bring the view
        // onto the current clip itself.
        Follow();
        const double w = mView.GetCanvasWidth(), h = mView.GetCanvasHeight();
        // The corners run round the canvas: top left, top right, bottom right, bottom left.
        // DrawNavigatorThumbnail joins neighbours in this order, and another order would draw
        // crossing lines.
        const double xs[4] = {0, w, w, 0};
        const double ys[4] = {0, 0, h, h};
        cNavigatorPoint corners[4];
        for (int32_t i = 0; i < 4; ++i) {
            const cViewPoint p = mView.CanvasToClipPoint(xs[i], ys[i]);
            corners[i].x = p.x;
            corners[i].y = p.y;
        }
        SetNavigatorViewState(corners, mView.GetZoom(), mView.GetRotation(), mView.GetAspectDisplay(),
                              mView.GetAutoFit(), this);
    }

private:
    static int32_t Saturated(int64_t value) { return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

    // Puts the view on the current clip when the clip, its size or its pixel aspect is not the one it shows.
    void Follow() {
        cMultiProject* clip = GetCurrentProject();
        const int32_t width = clip != nullptr ? clip->mWidth : 0;
        const int32_t height = clip != nullptr ? clip->mHeight : 0;
        // A pixel aspect that is not finite or not positive counts as 1.0. Without the finite test
        // a NaN would never equal the stored value, and the view would be reset at each call.
        const double aspect =
            clip != nullptr && std::isfinite(clip->mPixelAspect) && clip->mPixelAspect > 0 ? clip->mPixelAspect : 1.0;
        if (width == mClipWidth && height == mClipHeight && aspect == mClipAspect)
            return;
        mClipWidth = width;
        mClipHeight = height;
        mClipAspect = aspect;
        mView.SetClipSize(width, height);
        mView.SetClipAspect(aspect);
        // With aspect display on, the canvas takes the corrected height: 480 lines at aspect 1.5
        // give 720. The rounded result is limited to what an int32_t can hold.
        const double shownHeight = mView.GetAspectDisplay() ? height * aspect : height;
        mView.SetCanvasSize(width, int32_t(std::clamp(std::lround(shownHeight), 0L, long(INT32_MAX))));
        // The reset comes last so that it starts from the new clip and canvas sizes.
        mView.ResetView();
    }

    cProjectView mView;
    int32_t mClipWidth = -1;
    int32_t mClipHeight = -1;
    double mClipAspect = 0;
    bool mVideo = false;
    bool mDocked = true;
};

cStandInView& StandIn() {
    static cStandInView view;
    return view;
}

} // namespace

// Defined down here rather than in the class because it needs StandIn, which is declared after the
// record.
void cNavigatorRecord::Notify(uint32_t event, intptr_t parameter) {
    (void)parameter;
    if ((event & (cClipView::kEventFieldDisplay | 0x6)) != 0)
        UpdateFieldButtons();
    if ((event & cClipView::kEventFollowsCurrent) != 0 && Followed().view == &StandIn())
        StandIn().Report();
}

// --- the followed view ---

void SetNavigatorViewState(const cNavigatorPoint corners[4], double zoom, double rotation, bool aspect, bool fitMode,
                           cNavigatorView* view) {
    // The report overwrites the stored values, including a zoom the controls have just written, so
    // a view that settles on a different zoom has the last word. The state is stored even without
    // a window, and LayoutNavigator reads it when one is built.
    cFollowedView& followed = Followed();
    followed.fitMode = fitMode;
    for (int32_t i = 0; i < 4; ++i)
        followed.corners[i] = corners[i];
    followed.zoom = zoom;
    followed.rotation = rotation;
    followed.aspect = aspect;
    followed.view = view;
    if (State().window != nullptr && view != nullptr)
        ShowViewState();
}

// Zoom 0 together with a null view marks that nothing is followed, and ScreenToClipLength allows
// for that zero. Rotation, aspect and corners keep their last values. The thumbnail is emptied
// directly, without drawing the clip again.
void ClearNavigatorView() {
    Followed().zoom = 0;
    Followed().view = nullptr;
    cAIRequester* window = State().window;
    if (window == nullptr)
        return;
    if (cRGBABlock* image = cAIRequester::GetGadgetImage(window, kThumbnail, false); image != nullptr) {
        image->Clear();
        window->RedrawGadget(kThumbnail);
    }
}

cNavigatorView* GetNavigatorView() {
    return Followed().view;
}

double GetNavigatorZoom() {
    return Followed().zoom;
}

double GetNavigatorRotation() {
    return Followed().rotation;
}

bool GetNavigatorAspect() {
    return Followed().aspect;
}

const cNavigatorPoint* GetNavigatorCorners() {
    return Followed().corners;
}

// The mean of the four corners is the centre of the visible area even when the view is rotated.
// Corners at x 0, 1920, 1920 and 0 give 960, and fractions are cut off towards zero.
void GetViewQuadCentre(int32_t* x, int32_t* y) {
    const cNavigatorPoint* c = Followed().corners;
    *x = int32_t((c[0].x + c[1].x + c[2].x + c[3].x) / 4);
    *y = int32_t((c[0].y + c[1].y + c[2].y + c[3].y) / 4);
}

// At zoom 2.0, 100 screen pixels cover 50 clip pixels. A zoom of 0, as ClearNavigatorView leaves
// it, returns the length unchanged instead of dividing by zero.
double ScreenToClipLength(double length) {
    return Followed().zoom != 0 ? length / Followed().zoom : length;
}

// Reverses the placement made by the last thumbnail drawing. With the picture starting at 29 and
// 132 pixels wide, x 95 in a 1920 pixel wide clip gives 66 * 1920 / 132 = 960. Without a clip or a
// drawn thumbnail it returns a default point. Points outside the picture give positions outside
// the clip.
cNavigatorPoint ThumbnailToClip(double x, double y) {
    const cNavigatorState& state = State();
    cMultiProject* clip = GetCurrentProject();
    cNavigatorPoint point;
    if (clip == nullptr || state.thumbWidth <= 0 || state.thumbHeight <= 0)
        return point;
    point.x = (x - state.thumbX) * clip->mWidth / state.thumbWidth;
    point.y = (y - state.thumbY) * clip->mHeight / state.thumbHeight;
    return point;
}

void ApplyViewRotationToPenEvent(cPenEvent& pen) {
    for (cPenChannel* channel : {&pen.azimuth, &pen.twist}) {
        if (channel->valid == 0)
            continue;
        // The channels count in full turns, so the degrees are divided by 360. Subtracting the
        // floor wraps the result into 0 to 1: 0.1 at a rotation of 90 gives -0.15 and then 0.85.
        channel->value -= Followed().rotation / 360;
        channel->value -= std::floor(channel->value);
    }
}

// --- view operations ---

void ZoomStepIn() {
    Followed().zoom = NextPresetAbove(Followed().zoom);
    ApplyZoom(false);
}

void ZoomStepOut() {
    Followed().zoom = NextPresetBelow(Followed().zoom);
    ApplyZoom(false);
}

void ZoomStepAtPoint(double x, double y, int32_t direction) {
    if (direction == 1)
        Followed().zoom = NextPresetAbove(Followed().zoom);
    else if (direction == -1)
        Followed().zoom = NextPresetBelow(Followed().zoom);
    else
        return;
    if (cNavigatorView* view = Followed().view; view != nullptr)
        view->SetViewZoomAt(Followed().zoom, x, y);
}

void ZoomOneOne() {
    SetViewMode(6);
}

void Zoom100() {
    SetViewMode(1);
}

void ZoomFit() {
    SetViewMode(0);
}

void ZoomFitPanel() {
    SetViewMode(2);
}

void ZoomRotateReset() {
    SetViewMode(4);
}

void ZoomCenter() {
    cNavigatorView* view = Followed().view;
    cMultiProject* clip = GetCurrentProject();
    if (view != nullptr && clip != nullptr)
        view->CenterViewAt(clip->mWidth * 0.5, clip->mHeight * 0.5);
}

// Adds the step and then drops the remainder, so the angle lands on a multiple of the step. From
// 20 with step 15 the sum 35 becomes 30; with step -15 the sum 5 becomes 0. A zero step is refused
// because fmod by zero gives NaN.
void ZoomRotate(double step) {
    cNavigatorView* view = Followed().view;
    if (view == nullptr || step == 0)
        return;
    const double r = view->GetRotation() + step;
    view->SetRotation(r - std::fmod(r, step));
}

void ZoomFlipX() {
    if (cNavigatorView* view = Followed().view; view != nullptr)
        view->FlipViewX();
}

void ZoomFlipY() {
    if (cNavigatorView* view = Followed().view; view != nullptr)
        view->FlipViewY();
}

// The keep setting applies to this one flip: the view's own setting is saved before and restored
// after it.
void ZoomFlipXKeeping(bool keep) {
    cNavigatorView* view = Followed().view;
    if (view == nullptr)
        return;
    const bool saved = view->GetKeepPositionOnFlip();
    view->SetKeepPositionOnFlip(keep);
    view->FlipViewX();
    view->SetKeepPositionOnFlip(saved);
}

void ZoomFlipYKeeping(bool keep) {
    cNavigatorView* view = Followed().view;
    if (view == nullptr)
        return;
    const bool saved = view->GetKeepPositionOnFlip();
    view->SetKeepPositionOnFlip(keep);
    view->FlipViewY();
    view->SetKeepPositionOnFlip(saved);
}

bool GetKeepPositionOnFlip() {
    cNavigatorView* view = Followed().view;
    return view != nullptr && view->GetKeepPositionOnFlip();
}

void SetKeepPositionOnFlip(bool keep) {
    if (cNavigatorView* view = Followed().view; view != nullptr)
        view->SetKeepPositionOnFlip(keep);
}

bool IsViewFlippedX() {
    cNavigatorView* view = Followed().view;
    return view != nullptr && view->IsFlippedX();
}

bool IsViewFlippedY() {
    cNavigatorView* view = Followed().view;
    return view != nullptr && view->IsFlippedY();
}

void ToggleAspectCorrection() {
    // The present setting is taken from the view's last report, so the toggle relies on the view
    // reporting after each change.
    if (cNavigatorView* view = Followed().view; view != nullptr)
        view->SetAspectCorrection(!Followed().aspect);
}

bool IsViewVideoOn() {
    cNavigatorView* view = Followed().view;
    return view != nullptr && view->IsVideoOn();
}

void ToggleViewVideo() {
    if (cNavigatorView* view = Followed().view; view != nullptr)
        view->SetVideoOn(!view->IsVideoOn());
}

void ToggleCanvasDocking() {
    if (cNavigatorView* view = Followed().view; view != nullptr)
        view->SetDocked(!view->IsDocked());
}

bool IsViewDocked() {
    cNavigatorView* view = Followed().view;
    return view != nullptr && view->IsDocked();
}

void ScrollView(int32_t dx, int32_t dy) {
    if (cNavigatorView* view = Followed().view; view != nullptr)
        view->SetViewScroll(dx, dy);
}

void SetViewOffsetFromGesture(double x, double y) {
    if (cNavigatorView* view = Followed().view; view != nullptr)
        view->SetOffset(x, y);
}

// Both outputs are zeroed first, so the caller gets 0, 0 when no view is followed.
void GetViewOffsetForGesture(double* x, double* y) {
    *x = 0;
    *y = 0;
    if (cNavigatorView* view = Followed().view; view != nullptr)
        view->GetOffset(x, y);
}

void ZoomViewToRect(double x, double y, double width, double height) {
    if (cNavigatorView* view = Followed().view; view != nullptr)
        view->ZoomToRect(x, y, width, height);
}

// --- the navigator window ---

void CreateNavigator() {
    cNavigatorState& state = State();
    if (state.window != nullptr)
        return;
    cAIRequester* window = CreateRequester(cIntRect{false, state.x, state.y, kNavigatorWidth, kNavigatorHeight},
                                           kNavigatorFlags, GetLocalizedText(kTextNavigatorTitle), NavigatorEvent);
    if (window == nullptr)
        return;
    // LayoutNavigator takes the window from the shared state, so the pointer has to be stored
    // before it runs.
    state.window = window;
    LayoutNavigator();
    // The toolkit opens a new window at once; the navigator starts closed until it is asked for, which is no closing
    // to report.
    if (IsRequesterValid(window) && window->mOpen) {
        // While this is set, kEventClosed skips NotifyPanelClosed, so the close made here is not
        // reported as the panel being closed.
        state.creating = true;
        window->Close();
        state.creating = false;
    }
}

void ShowNavigator() {
    cAIRequester* window = State().window;
    if (window == nullptr) {
        // CreateNavigator leaves the window closed, so a newly created one still has to be opened.
        CreateNavigator();
        if (State().window != nullptr)
            State().window->Open();
    } else {
        window->ShowOrRaise();
    }
}

void CloseNavigator() {
    if (cAIRequester* window = State().window; window != nullptr)
        window->Close();
}

void DeleteNavigator() {
    // Delete is called just for a window that IsRequesterValid accepts, while the stored pointer
    // is dropped in either case.
    if (cAIRequester* window = State().window; window != nullptr && IsRequesterValid(window))
        cAIRequester::Delete(window);
    State().window = nullptr;
}

// Builds the gadgets from the window's current inner size and adds them without looking for older
// ones, so callers that lay out again must remove the old gadgets first.
void LayoutNavigator() {
    cAIRequester* window = State().window;
    if (window == nullptr)
        return;
    const cIntRect inner = window->GetRect(0);
    const int32_t W = inner.width, H = inner.height;
    // The 38 units below the thumbnail are two rows of 17 with a gap of 2 above each. An inner
    // height of 120 gives a thumbnail of 82 and rows at 84 and 103, ending at 120. Below a height
    // of 60 the thumbnail stays at 22.
    const int32_t thumbHeight = std::max(H, 60) - 38;
    window->AddInvertedText(kThumbnail, cIntRect{false, 0, 0, W, thumbHeight}, cWString());
    window->SetGadgetHelp(kThumbnail, GetLocalizedText(22250), cWString());
    MakeThumbnailImage(window);

    const int32_t y2 = thumbHeight + 2;
    window->AddActionButton(kOpenZoom, cIntRect{false, 0, y2, 17, 17}, cWString(u"N"));
    window->SetGadgetHelp(kOpenZoom, GetLocalizedText(22251), cWString(u"OpenZoom"));
    window->AddDragButton(kMinus, cIntRect{false, 20, y2, 17, 17}, cWString(u"-"));
    window->SetGadgetHelp(kMinus, GetLocalizedText(22252), cWString(u"ZoomOut"));
    window->AddDragButton(kPlus, cIntRect{false, 37, y2, 17, 17}, cWString(u"+"));
    window->SetGadgetHelp(kPlus, GetLocalizedText(22253), cWString(u"ZoomIn"));
    // The text field takes what the fixed gadgets leave: 81 of an inner width of 191. The limit of
    // 1 keeps the width positive in a very narrow window.
    window->AddStringGadget(kZoomText, cIntRect{false, 54, y2, std::max(1, W - 56 - 54), 17},
                            ZoomText(Followed().zoom));
    window->SetStringGadgetSuffix(kZoomText, GetLocalizedText(kTextZoomPercent));
    window->SetGadgetHelp(kZoomText, GetLocalizedText(22254), cWString());
    window->AddGadgetKind14(kWheel, cIntRect{false, W - 56, y2, 21, 17}, cWString());
    window->AddActionButton(kOneOne, cIntRect{false, W - 35, y2, 17, 17}, cWString());
    SetButtonIcon(window, kOneOne, u"View11.dip", u"1");
    window->SetGadgetHelp(kOneOne, GetLocalizedText(22255), cWString(u"ZoomOneOne"));
    window->AddStatButton(kFit, cIntRect{false, W - 18, y2, 17, 17}, cWString());
    SetButtonIcon(window, kFit, u"ViewStretch.dip", u"F");
    window->SetGadgetHelp(kFit, GetLocalizedText(22256), cWString(u"ZoomFit"));
    // The button is new after each layout, so its selection has to be restored from the stored
    // state; the play button further down needs the same.
    cAIRequester::SelectGadget(window, kFit, Followed().fitMode);

    const int32_t y3 = y2 + 17 + 2;
    window->AddStatButton(kBothFields, cIntRect{false, 0, y3, 17, 17}, cWString(u"B"));
    window->AddStatButton(kField1, cIntRect{false, 17, y3, 17, 17}, cWString(u"1"));
    window->AddStatButton(kField2, cIntRect{false, 34, y3, 17, 17}, cWString(u"2"));
    window->AddStatButton(kPlay, cIntRect{false, 54, y3, 17, 17}, cWString());
    SetButtonIcon(window, kPlay, u"Remote-PlaySmall.dip", u">");
    cAIRequester::SelectGadget(window, kPlay, State().play);
    window->AddValueField(kDisplayPopup, cIntRect{false, 74, y3, std::max(1, W - 1 - 74), 17},
                          GetLocalizedText(kTextDisplay));
    window->SetGadgetHelp(kDisplayPopup, GetLocalizedText(22361), cWString());
    UpdateFieldButtons();
    window->SetSizingFlags(2);
}

void DrawNavigatorThumbnail(cRGBABlock* image) {
    cNavigatorState& state = State();
    // Cleared before the early returns, so a missing clip does not cause a fresh attempt at each
    // tick.
    state.redrawWanted = false;
    cMultiProject* clip = GetCurrentProject();
    if (image == nullptr || image->mWidth <= 0 || image->mHeight <= 0)
        return;
    // Clearing comes before the clip test, so the thumbnail goes empty when there is no clip to
    // show.
    image->Clear();
    if (clip == nullptr || clip->mWidth <= 0 || clip->mHeight <= 0)
        return;
    const double cw = clip->mWidth, ch = clip->mHeight;
    const double pa = clip->mPixelAspect > 0 ? clip->mPixelAspect : 1.0;
    // Shape of the clip as displayed, with the pixel aspect stretching its height.
    const double a = cw / (ch * pa);
    const double d = image->mWidth * 0.9, e = image->mHeight * 0.9;
    int32_t w = 0, h = 0;
    // Fits the clip into 90 percent of the image and keeps its shape. In a 191 by 82 image the
    // limits are 171.9 and 73.8; a 1920 by 1080 clip with square pixels is limited by height,
    // giving 73 high and 132 wide, placed at 29, 4.
    if (a >= d / e) {
        w = int32_t(d);
        h = int32_t(std::ceil(d / a));
    } else {
        h = int32_t(e);
        w = int32_t(std::ceil(e * a));
    }
    // Very long or flat clips could round to nothing, and ThumbnailToClip later divides by these
    // sizes.
    w = std::max(w, 1);
    h = std::max(h, 1);
    const int32_t tx = (image->mWidth - w) / 2, ty = (image->mHeight - h) / 2;
    // Kept for ThumbnailToClip, which must use the same placement as the picture on screen.
    state.thumbX = tx;
    state.thumbY = ty;
    state.thumbWidth = w;
    state.thumbHeight = h;

    const bool noBackground = (clip->mBackgroundFlags & cMultiProject::kBackgroundModeMask) == 0;
    const cRGBAPixel black{0, 0, 0, 255};
    cRGBABlock* source = clip->GetDisplayBuffer();
    if (!state.play) {
        int32_t field = 0;
        // Field order 2 swaps the two fields: display mode 1 then takes field 2, and mode 2 takes
        // field 1. In other cases field stays 0.
        if (clip->mFieldOrder == 1 && (clip->mFieldDisplayMode == 1 || clip->mFieldDisplayMode == 2))
            field = clip->mFieldDisplayMode;
        else if (clip->mFieldOrder == 2 && (clip->mFieldDisplayMode == 1 || clip->mFieldDisplayMode == 2))
            field = 3 - clip->mFieldDisplayMode;
        if (source != nullptr && source->HasPixels())
            source->ScaleToRect(field, image, 0, tx, ty, w, h, 0);
        if (noBackground)
            image->FillRectBehind(tx, ty, tx + w - 1, ty + h - 1, &black);
    } else {
        // Without an installed hook, playback covers the clip alone, as it does when the hook
        // returns a value other than 0.
        const bool clipScope = NavigatorHookStore().getPlayScope == nullptr || NavigatorHookStore().getPlayScope() != 0;
        cStoryboard* document = clip->GetStoryboard();
        int32_t last = 0;
        if (clipScope || document == nullptr)
            last = std::max(0, clip->GetLastDisplayedFrame());
        else
            last = document->GetTotalDuration() - 1;
        // An empty document would give -1 here. Holding the last frame at 0 or above keeps last +
        // 1 positive for the divisions below.
        last = std::max(last, 0);
        const double fps = document != nullptr && document->GetFrameRate() > 0 ? document->GetFrameRate() : 24.0;
        const double now = nOS::GetMonotonicTime();
        // Frames are counted from elapsed time, not from calls, so both tick paths may redraw
        // without speeding up playback.
        const int32_t n = int32_t((now - state.playStart) * fps);
        if (n != 0) {
            state.playFrame += n;
            if (state.playFrame > last) {
                state.playFrame = 0;
                state.playStart = now;
            } else {
                // Moves the start by whole frames and keeps the rest. At 24 frames a second, 0.1
                // seconds is 2.4 frames: the position advances by 2 and about 0.017 seconds carry
                // over, so playback does not drift slow.
                state.playStart += n / fps;
            }
        }
        // Frames other than the current one are rendered by the playback engine; without it the composed image of
        // the current frame stands for each of them.
        cRGBABlock frame(w, h);
        if (source != nullptr && source->HasPixels())
            source->ScaleToRect(0, &frame, 0, 0, 0, w, h, 0);
        if (noBackground)
            frame.FillRectBehind(0, 0, w - 1, h - 1, &black);
        frame.FillRect(0, h - 2, w - 1, h - 1, &black);
        // The white mark on the two bottom rows shows the position. With width 132, 100 frames and
        // frame 50, it starts and ends at pixel 66. The max keeps it at least one pixel wide when
        // there are more frames than pixels, and the 64-bit product prevents overflow.
        const int32_t x0 = int32_t(int64_t(w) * state.playFrame / (last + 1));
        const int32_t x1 = std::max(x0 + 1, int32_t(int64_t(w) * (state.playFrame + 1) / (last + 1))) - 1;
        const cRGBAPixel white{255, 255, 255, 255};
        frame.FillRect(x0, h - 2, x1, h - 1, &white);
        frame.CopyRectClipDst(0, 0, image, tx, ty, w, h);
    }

    const cRGBAPixel red{72, 72, 255, 255};
    const cNavigatorPoint* c = Followed().corners;
    for (int32_t i = 0; i < 4; ++i) {
        const cNavigatorPoint& p = c[i];
        // The remainder joins the last corner to the first and closes the outline. Corners are
        // placed by the reverse of ThumbnailToClip: clip x 960 of 1920 lands at 132 / 2 + 29 = 95.
        const cNavigatorPoint& q = c[(i + 1) % 4];
        cRGBABlock::DrawLine(image, int32_t(w * p.x / cw + tx), int32_t(h * p.y / ch + ty), int32_t(w * q.x / cw + tx),
                             int32_t(h * q.y / ch + ty), &red);
    }
}

// The type behind data depends on the event code, so each case casts it for itself and checks it
// for null. The result is 1 except for a close request, which is handled here and answered with 0.
int64_t NavigatorEvent(cAIRequester* window, uint32_t code, void* data) {
    cNavigatorState& state = State();
    switch (code) {
    case kEventCreated:
        state.window = window;
        RegisterRecord();
        break;
    case kEventDeleted:
        UnregisterRecord();
        // The comparison keeps the deletion of an earlier window from clearing the pointer to a
        // newer one.
        if (state.window == window)
            state.window = nullptr;
        break;
    case kEventCloseAsked:
        window->Close();
        return 0;
    case kEventResized:
        if (auto* rect = static_cast<cAILayoutRect*>(data); rect != nullptr) {
            // Gadget sizes follow from the inner size, so the old gadgets are removed, the bounds
            // set, and the layout built again in that order.
            cAIRequester::RemoveAllGadgets(window);
            window->SetBounds(rect->x, rect->y, rect->width, rect->height);
            LayoutNavigator();
        }
        break;
    case kEventTextEdited:
        if (auto* record = static_cast<cStringChangeRecord*>(data); record != nullptr && record->gadget == kZoomText)
            KeepUnsignedReal(record->text);
        break;
    case kEventSizeAsked:
        if (auto* rect = static_cast<cAILayoutRect*>(data); rect != nullptr) {
            rect->SetWidth(std::max(rect->width, UiScale(kNavigatorWidth)));
            rect->SetHeight(std::max(rect->height, UiScale(kNavigatorHeight)));
        }
        break;
    case kEventClipChanged:
        state.redrawWanted = true;
        break;
    case kEventRelayout:
        cAIRequester::RemoveAllGadgets(window);
        LayoutNavigator();
        break;
    case kEventShown:
        nPanelToggles::NotifyPanelOpened(nPanelToggles::kPanelNavigator);
        // Changes that came while the window was closed were not drawn, so showing it asks for a
        // new thumbnail.
        state.redrawWanted = true;
        break;
    case kEventClosed:
        if (!state.creating)
            nPanelToggles::NotifyPanelClosed(nPanelToggles::kPanelNavigator);
        break;
    case kLayoutSaveEvent:
        if (auto* event = static_cast<cAILayoutEvent*>(data); event != nullptr && event->file != nullptr)
            window->SaveLayout(*event->file, event->section, cWString(u"Navigator-"));
        break;
    case kLayoutLoadEvent:
        if (auto* event = static_cast<cAILayoutEvent*>(data); event != nullptr && event->file != nullptr)
            window->LoadLayout(*event->file, event->section, cWString(u"Navigator-"), window->mOpen, 0);
        break;
    case kEventPressed:
        if (auto* pointer = static_cast<cAIPointerEvent*>(data); pointer != nullptr)
            Pressed(window, *pointer);
        break;
    case kEventReleased:
        if (auto* pointer = static_cast<cAIPointerEvent*>(data); pointer != nullptr)
            NavigatorReleased(window, *pointer);
        break;
    case kEventHeldMove:
        if (auto* pointer = static_cast<cAIPointerEvent*>(data); pointer != nullptr)
            HeldMove(*pointer);
        break;
    case kEventTick:
        if (window->mOpen && !window->mCollapsed && (state.play || state.redrawWanted))
            RefreshThumbnail();
        break;
    case kEventDelta:
        if (auto* pointer = static_cast<cAIPointerEvent*>(data); pointer != nullptr && pointer->gadget == kWheel) {
            // The wheel changes the zoom by a fixed amount, so a value of 100 adds 0.1 at any zoom
            // level. It is sent as interactive, and the release of the gadget sends the final
            // value.
            Followed().zoom = Clamp(Followed().zoom + pointer->value * 0.001);
            ApplyZoom(true);
        }
        break;
    default:
        break;
    }
    return 1;
}

// Draws at once when the window can be seen and otherwise leaves a request for a later tick.
void NavigatorRedraw() {
    cAIRequester* window = State().window;
    if (window != nullptr && window->mOpen && !window->mCollapsed)
        RefreshThumbnail();
    else
        State().redrawWanted = true;
}

cAIRequester* GetNavigatorWindow() {
    return State().window;
}

bool IsNavigatorPlaying() {
    return State().play;
}

// Order is left, top, width and height, in pixels of the thumbnail image. The values are zero
// until a clip has been drawn.
void GetNavigatorThumbnailPlace(double place[4]) {
    place[0] = State().thumbX;
    place[1] = State().thumbY;
    place[2] = State().thumbWidth;
    place[3] = State().thumbHeight;
}

void StartNavigator() {
    if (Followed().view == nullptr)
        nNavigator::FollowStandInView();
    nToolkit::Hooks().AddMainLoopCallback(TickNavigator, nullptr);
    CreateNavigator();
}

namespace nNavigator {

void SetHooks(const cNavigatorHooks& hooks) {
    NavigatorHookStore() = hooks;
}

const cNavigatorHooks& Hooks() {
    return NavigatorHookStore();
}

cNavigatorView* GetStandInView() {
    return &StandIn();
}

void FollowStandInView() {
    StandIn().Report();
}

void ResetNavigator() {
    // The window and record are released before the state is replaced, because the new state no
    // longer points to them. The second call covers a record that the window's deletion did not
    // already free. Installed hooks are kept.
    DeleteNavigator();
    UnregisterRecord();
    State() = cNavigatorState();
    Followed() = cFollowedView();
    StandIn().Reset();
}

} // namespace nNavigator
