/*
 * Opens, places, repaints and closes the windows that show a clip. A window object sits in one
 * shared list and finds its way back from a requester through the requester's user data. Toolkit
 * events come in through ProjectWindowEvent and clip events through HandleNotification; both
 * change the window and ask RedrawCanvas for a picture, which a lock count can put off until
 * EndUpdate or the next idle event. Docking, floating and parking replace or drop the requester
 * while the object lives on, so rectangle and picture centre must be stored before the old
 * requester goes. Closing runs through the requester's deletion, which ends in CloseWindowRecord.
 */
#include "projectwindow/project_window.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "config/localisation.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "foundation/geometry.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "gui/color_scheme.h"
#include "gui/interface_scale.h"
#include "gui/layout_rect.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "gui/requester_geometry.h"
#include "gui/toolkit_seams.h"
#include "gui/toolkit_settings.h"
#include "projectwindow/hud.h"
#include "projectwindow/project_window_controls.h"
#include "projectwindow/project_window_gestures.h"
#include "projectwindow/project_window_settings.h"
#include "projectwindow/window_canvas.h"
#include "projectwindow/window_paint.h"

namespace {

// Text numbers for the question ProjectWindowEvent asks before the last window of a clip closes.
constexpr uint32_t kTextAskCloseLast = 11023390;
constexpr uint32_t kTextAskCloseYes = 11023391;
constexpr uint32_t kTextAskCloseNo = 11023392;
constexpr const char kTypeName[] = "Project Window";

// The smallest inner size a window opens with, interface units.
constexpr int32_t kSmallestWidth = cProjectWindow::kControlsWidth;
constexpr int32_t kSmallestHeight = cProjectWindow::kControlsHeight;

// A null entry means no hook: RedrawCanvas then paints by other means, UpdateNavigator returns
// early and GetProjectWindowArea asks the toolkit.
cProjectWindowHooks gWindowHooks;
// Borrowed, not owned. The requester can be deleted elsewhere, so code here tests
// IsRequesterValid, directly or through GetProjectWindow, before it reads through this pointer.
cAIRequester* gActiveZoomWindow = nullptr;
// Whether the next window opens maximised. OpenProjectWindow overwrites it from the stored display
// defaults, and CloseWindowRecord with the state of the window that closes.
int32_t gMaximisedDefault = 1;

// Built at the first call, so it is ready whenever the first window is constructed. The list owns
// nothing: the constructor of a window adds it and the destructor takes it out.
std::vector<cProjectWindow*>& Windows() {
    static std::vector<cProjectWindow*> windows;
    return windows;
}

void GetRequesterArea(int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
    GetProjectWindowArea(x, y, width, height);
}

// Inner rectangle of a requester on the screen, pixels.
void InnerRect(const cAIRequester* requester, int32_t rect[4]) {
    // The four numbers are left, top, width and height, not two corners. The same order holds for
    // the other four-number rectangles here, such as mStoredGeometry and mCanvas.
    rect[0] = requester->mX + requester->mInnerLeft;
    rect[1] = requester->mY + requester->mInnerTop;
    rect[2] = requester->mInnerWidth;
    rect[3] = requester->mInnerHeight;
}

// The rectangle a requester restores to: its inner rectangle, or the one kept aside while it is maximised.
void NormalRect(const cAIRequester* requester, int32_t rect[4]) {
    if (!requester->IsMaximised()) {
        InnerRect(requester, rect);
        return;
    }
    rect[0] = requester->mSavedX;
    rect[1] = requester->mSavedY;
    rect[2] = requester->mSavedWidth;
    rect[3] = requester->mSavedHeight;
}

// Fallback painter: x and y count from the canvas corner, and the fill takes its last pixel
// inclusively. A width of 10 at left 5 fills the columns 5 to 14, hence the minus one; an empty
// area must return first, or the last pixel would lie before the first.
void DefaultPaint(cProjectWindow* window, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (width <= 0 || height <= 0)
        return;
    const int32_t left = window->mCanvas[0] + x;
    const int32_t top = window->mCanvas[1] + y;
    window->mRequester->FillInnerRect(left, top, left + width - 1, top + height - 1, GetSchemeColor(1));
}

// Turns the idle callback into an ordinary window event, so that the gesture handler sees it
// before the title and redraw work. A parked window has no requester and is passed over; its
// pending flags wait until it has one again.
void IdleStep(void* object) {
    auto* window = static_cast<cProjectWindow*>(object);
    if (window->mRequester != nullptr && IsRequesterValid(window->mRequester))
        ProjectWindowEvent(window->mRequester, cProjectWindow::kWindowIdle, nullptr);
}

// The constructor and the destructor both build the functor here, so that removal names the same
// function and object as registration did.
cCallbackFunctor IdleFunctor(cProjectWindow* window) {
    cCallbackFunctor functor;
    functor.function = IdleStep;
    functor.object = window;
    return functor;
}

// Takes null and dead requesters, so callers may pass mRequester without asking first whether the
// window is parked.
void SetCanvasUserValue(cAIRequester* requester, int32_t value) {
    if (requester != nullptr && IsRequesterValid(requester))
        requester->SetGadgetUserValue(cProjectWindow::kCanvasGadget, value);
}

} // namespace

// Merges instead of replacing: a null entry leaves the hook already set, so separate callers can
// each install their own part. It also means that a hook cannot be taken out this way;
// ResetProjectWindowHooks clears them all together.
void SetProjectWindowHooks(const cProjectWindowHooks& hooks) {
    if (hooks.paintCanvas != nullptr)
        gWindowHooks.paintCanvas = hooks.paintCanvas;
    if (hooks.updateNavigator != nullptr)
        gWindowHooks.updateNavigator = hooks.updateNavigator;
    if (hooks.forgetWindow != nullptr)
        gWindowHooks.forgetWindow = hooks.forgetWindow;
    if (hooks.getRequesterArea != nullptr)
        gWindowHooks.getRequesterArea = hooks.getRequesterArea;
    if (hooks.toggleCanvasDocking != nullptr)
        gWindowHooks.toggleCanvasDocking = hooks.toggleCanvasDocking;
    if (hooks.isFollowingCamera != nullptr)
        gWindowHooks.isFollowingCamera = hooks.isFollowingCamera;
}

void ResetProjectWindowHooks() {
    gWindowHooks = cProjectWindowHooks();
}

const cProjectWindowHooks& GetProjectWindowHooks() {
    return gWindowHooks;
}

// The new window is listed and receives idle callbacks at once, but has no requester until
// AdoptRequester. Code that walks the list must therefore expect a null mRequester.
cProjectWindow::cProjectWindow(cMultiProject* clip) {
    mKind = kKindZoomWindow;
    mEventMask = kMaskProjectWindow;
    mTypeName = kTypeName;
    mClip = clip;
    mView.SetHost(this);
    if (clip != nullptr) {
        mView.SetClipSize(clip->mWidth, clip->mHeight);
        mView.SetClipAspect(clip->mPixelAspect);
    }
    AddIdleCallback(IdleFunctor(this), true);
    Windows().push_back(this);
}

// Leaves the requester alone: DropRequester or CloseWindowRecord has to untie it before the object
// goes. Idle callback and list entry must go here, since both hold the bare address of this
// object.
cProjectWindow::~cProjectWindow() {
    StopVideoIn(this);
    DeleteWindowOverlay(this);
    delete mCanvasDrawing;
    mCanvasDrawing = nullptr;
    RemoveIdleCallback(IdleFunctor(this));
    std::erase(Windows(), this);
}

int32_t CountProjectWindows() {
    return int32_t(Windows().size());
}

// An index out of range gives null. Indices shift when a window closes: with A, B and C open,
// closing A puts B at index 0, so a loop that closes windows must not count upwards.
cProjectWindow* GetProjectWindowAt(int32_t index) {
    return index >= 0 && index < CountProjectWindows() ? Windows()[size_t(index)] : nullptr;
}

// User data of a requester that is no project window may point to something else. The pointer is
// therefore only compared with the list, and nothing is read through it until it has been found
// there.
cProjectWindow* GetProjectWindow(const cAIRequester* requester) {
    if (requester == nullptr || !IsRequesterValid(requester))
        return nullptr;
    auto* window = static_cast<cProjectWindow*>(cAIRequester::GetUserData(const_cast<cAIRequester*>(requester)));
    return std::find(Windows().begin(), Windows().end(), window) != Windows().end() ? window : nullptr;
}

int32_t GetMaximisedDefault() {
    return gMaximisedDefault;
}

void SetMaximisedDefault(int32_t value) {
    gMaximisedDefault = value;
}

// ---- requesters ------------------------------------------------------------------------------------------------

// x, y, width and height in interface units; a docked window takes the main window's free area.
static cAIRequester* CreateProjectRequester(cProjectWindow* window, int32_t x, int32_t y, int32_t width, int32_t height,
                                            uint32_t flags) {
    // The title is taken from the clip once, at creation; later changes reach the window through
    // mTitleDirty and RebuildTitle.
    cWString title = window->mClip != nullptr ? window->mClip->mName : cWString();
    cAIRequester* requester = nullptr;
    if (flags == cProjectWindow::kDockedFlags) {
        // The rectangle passed in is ignored for a docked window. Note the order of the call
        // below: width and height come before x and y, so area[2] and area[3] go first.
        int32_t area[4];
        GetRequesterArea(&area[0], &area[1], &area[2], &area[3]);
        requester = CreateRequesterEx(area[2], area[3], area[0], area[1], flags, title, ProjectWindowEvent,
                                      cAIRequester::kOptionUpdateLocked, GetProjectWindowLevel());
    } else {
        // At the project windows' level: with "PanelToFront" on it lies behind the panels' level, so that a press on
        // the canvas, which brings the window forward, leaves the panels in front of it.
        requester = CreateRequesterWithOptions(cIntRect{false, x, y, width, height}, flags, title, ProjectWindowEvent,
                                               cAIRequester::kOptionUpdateLocked, GetProjectWindowLevel());
    }
    if (requester != nullptr) {
        // The toolkit's maximise mode knows the window: it may be maximised, and is docked or floating.
        requester->mPanelFlags =
            kPanelMayMaximise | (flags == cProjectWindow::kDockedFlags ? kPanelMaximisedInArea : kPanelNormal);
        // The canvas lies behind the panels of its level, but in front of the other project windows: the window
        // opened on the current clip is the one the user sees. The others go behind it front to back, which keeps
        // their order.
        SendRequesterToBackOfLevel(requester);
        // The windows are collected before they are moved, because sending one to the back relinks
        // the very chain this loop follows. With the new window N sent back first and A, B
        // collected front to back, the level ends as N, A, B.
        std::vector<cAIRequester*> others;
        for (cAIRequester* each = GetFrontRequester(); each != nullptr; each = each->mBackLink) {
            const cProjectWindow* other = GetProjectWindow(each);
            if (each != requester && other != nullptr && other != window && each->mLevel == requester->mLevel)
                others.push_back(each);
        }
        for (cAIRequester* each : others)
            SendRequesterToBackOfLevel(each);
        // Lifts the update lock the requester was created with, once its flags and its place among
        // the others are settled.
        cAIRequester::EndUpdate(requester);
    }
    return requester;
}

// The caller sets mPlacement first: StoreGeometry records the rectangle only for a floating
// window, so a stale placement would overwrite or miss it. The user data comes before the layout,
// so that events sent from here on find this window.
void cProjectWindow::AdoptRequester(cAIRequester* requester) {
    mRequester = requester;
    cAIRequester::SetUserData(requester, this);
    StoreGeometry();
    LayoutGadgets(this);
}

// Deletes the requester but keeps the window. Both links are cut before the deletion; were the
// user data still set, the deletion event would reach CloseWindowRecord and delete this object in
// the middle of a placement change.
void cProjectWindow::DropRequester() {
    cAIRequester* requester = mRequester;
    mRequester = nullptr;
    if (requester == nullptr || !IsRequesterValid(requester))
        return;
    if (gActiveZoomWindow == requester)
        gActiveZoomWindow = nullptr;
    cAIRequester::SetUserData(requester, nullptr);
    // Without its window the requester is deleted like any other; the quitting flag lets nothing refuse it.
    const bool quitting = IsToolkitQuitting();
    SetToolkitQuitting(true);
    cAIRequester::Delete(requester);
    // Put back to the former value, not simply to false, because the whole program may be quitting
    // while this runs.
    SetToolkitQuitting(quitting);
}

// Callers store the centre first, since StoreCentre needs the old requester. The lock spans the
// whole exchange, so that layout, fit and scroll bars lead to one drawing at the end. Stored
// pixels are turned into interface units with the origin rounded down and the size rounded up,
// which keeps rounding from trimming the window.
void cProjectWindow::ReplaceRequester(int32_t placement, uint32_t flags) {
    BeginUpdate();
    DropRequester();
    // Set between the two requesters: AdoptRequester reads it. When the window docks, this keeps
    // mStoredGeometry at the last floating rectangle, ready for MakeFloating.
    mPlacement = placement;
    cAIRequester* requester =
        CreateProjectRequester(this, UiUnscaleFloor(mStoredGeometry[0]), UiUnscaleFloor(mStoredGeometry[1]),
                               UiUnscaleCeil(mStoredGeometry[2]), UiUnscaleCeil(mStoredGeometry[3]), flags);
    // On failure the window remains in the list without a requester, under the new placement, and
    // only the lock count taken above is given back.
    if (requester == nullptr) {
        --mUpdateLock;
        return;
    }
    AdoptRequester(requester);
    // An auto-fitted window fits its clip to the new canvas. Otherwise the zoom stays and the
    // picture goes back to the screen point stored by StoreCentre, so it does not jump when the
    // window around it changes.
    if (mView.GetAutoFit()) {
        mView.AutoFit();
    } else {
        mView.SetZoom(mView.GetZoom());
        RestoreCentre();
    }
    mView.UpdateScrollBars();
    mTitleDirty = true;
    mFullRedrawPending = true;
    SetActiveZoomWindow(mRequester);
    SetCanvasUserValue(mRequester, 1);
    EndUpdate();
}

// ---- placement -------------------------------------------------------------------------------------------------

void GetProjectWindowArea(int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
    // The first source that answers wins: the hook, then the toolkit's free main area, then the
    // screen. A hook may decline by returning false.
    if (gWindowHooks.getRequesterArea != nullptr && gWindowHooks.getRequesterArea(x, y, width, height))
        return;
    if (ToolkitSeams().getFreeMainArea != nullptr && ToolkitSeams().getFreeMainArea(x, y, width, height))
        return;
    GetScreenArea(x, y, width, height);
}

// Shrinks first, then moves. In an area from 0 to 1000 a frame at 900 with width 300 keeps its
// width and moves to 700; one with width 1200 is cut to 1000 and starts at 0. An empty area leaves
// the frame as it is.
cIntRect FitFrameInside(const cIntRect& frame, const cIntRect& area) {
    if (area.width <= 0 || area.height <= 0)
        return frame;
    cIntRect fitted = frame;
    fitted.width = std::min(frame.width, area.width);
    fitted.height = std::min(frame.height, area.height);
    // Sums in 64 bits: a stored placement may hold any number.
    const auto inside = [](int32_t at, int32_t size, int32_t start, int32_t span) {
        // The size was cut to the span before, so this is never less than start; std::clamp
        // requires its lower bound not to exceed the upper one.
        const int64_t last = int64_t(start) + span - size;
        return int32_t(std::clamp<int64_t>(at, start, last));
    };
    fitted.x = inside(frame.x, fitted.width, area.x, area.width);
    fitted.y = inside(frame.y, fitted.height, area.y, area.height);
    return fitted;
}

// The area limits the whole frame, but windows are stored by their inner rectangle, so the borders
// are added, the frame fitted and the borders taken off again. They are measured on the requester,
// which must exist already.
void FitInnerRectToArea(const cAIRequester* requester, int32_t rect[4]) {
    const int32_t left = requester->mInnerLeft;
    const int32_t top = requester->mInnerTop;
    const int32_t right = requester->mWidth - requester->mInnerWidth - left;
    const int32_t bottom = requester->mHeight - requester->mInnerHeight - top;
    cIntRect area{};
    GetProjectWindowArea(&area.x, &area.y, &area.width, &area.height);
    // With borders of 4 left, 24 top, 4 right and 4 bottom, an inner rectangle 100, 100, 400 x 300
    // becomes the frame 96, 76, 408 x 328.
    const cIntRect frame{false, rect[0] - left, rect[1] - top, rect[2] + left + right, rect[3] + top + bottom};
    const cIntRect fitted = FitFrameInside(frame, area);
    rect[0] = fitted.x + left;
    rect[1] = fitted.y + top;
    // An area smaller than a window can be keeps the window at its smallest size, at the area's corner.
    rect[2] = std::max(fitted.width - left - right, std::min(rect[2], UiScale(kSmallestWidth)));
    // The inner std::min keeps this from enlarging a window that was small to begin with. Were the
    // smallest height 200 pixels, a requested 500 squeezed to 120 would come out as 200, but a
    // requested 150 squeezed to 120 as 150.
    rect[3] = std::max(fitted.height - top - bottom, std::min(rect[3], UiScale(kSmallestHeight)));
}

// ---- opening ---------------------------------------------------------------------------------------------------

int32_t OpenProjectWindow(cMultiProject* clip) {
    // Returns 1 when a window was opened, 0 for a null clip, lack of memory or a failed requester.
    // The place is settled in stages, each overriding the one before: a default from area and
    // clip, a cascade from the active window, then the stored display defaults.
    if (clip == nullptr)
        return 0;
    auto* window = new (std::nothrow) cProjectWindow(clip);
    if (window == nullptr) {
        nBase::nUserInteraction::WarningDefault();
        return 0;
    }

    // The default size from the main window's free area and the clip.
    int32_t x = 0, y = 0, w = 0, h = 0;
    GetRequesterArea(&x, &y, &w, &h);
    // At least one pixel each way, since the area's proportions are computed by dividing by h.
    w = std::max(w, 1);
    h = std::max(h, 1);
    const int32_t cw = clip->mWidth;
    const int32_t ch = clip->mHeight;
    // A pixel aspect of zero or less counts as square pixels, which keeps the clip's proportions
    // usable below.
    const double a = clip->mPixelAspect > 0 ? clip->mPixelAspect : 1.0;
    int32_t width = 0, height = 0;
    // A clip that reaches four fifths of the area in either direction gets a window sized from the
    // area; a smaller one gets its own size plus margins. In an area of 1000 x 800, a clip of 320
    // x 200 with square pixels asks for 360 x 280.
    if (cw >= 4 * w / 5 || ch * a >= 4 * h / 5) {
        const double f = cw / (ch * a);
        // The clip is wider in proportion than the area, so the width decides. For 1920 x 1080 in
        // 1000 x 800, f is 1.78 against 1.25: the width is 833 + 40 = 873 and the height 468 + 80
        // = 548.
        if (double(w) / h <= f) {
            width = w * 5 / 6 + 40;
            height = int32_t(w * 5 / 6 / f) + 80;
        } else {
            // Here the height decides. A clip of 1000 x 2000 in 1000 x 800 has f = 0.5, which
            // gives 333 + 40 = 373 wide and 666 + 80 = 746 high.
            width = int32_t(h * 5 / 6 * f) + 40;
            height = h * 5 / 6 + 80;
        }
    } else {
        width = cw + 40;
        height = int32_t(ch * a) + 80;
    }
    // A window sized from the area must not grow far past its clip: 800 x 10 in 1000 x 800 yields
    // 873 above, cut here to 860. The smallest size is applied last and so wins over that limit.
    width = std::max(std::min(width, cw + 60), UiScale(kSmallestWidth));
    height = std::max(std::min(height, int32_t(ch * a) + 80), UiScale(kSmallestHeight));
    // Kept in pixels, unlike rect below, which is in interface units. A window that opens docked
    // uses this rectangle when it is first made floating.
    window->mStoredGeometry[0] = x + 20;
    window->mStoredGeometry[1] = y + 20;
    window->mStoredGeometry[2] = width;
    window->mStoredGeometry[3] = height;
    int32_t rect[4] = {UiUnscaleFloor(x), UiUnscaleFloor(y + UiScale(22) - 1), UiUnscaleCeil(width),
                       UiUnscaleCeil(height)};
    // The centre is a screen point in interface units, the form RestoreCentre reads.
    window->mStoredCentre[0] = rect[0] + rect[2] / 2;
    window->mStoredCentre[1] = rect[1] + rect[3] / 2;
    bool maximised = gMaximisedDefault != 0;
    // The default place is that of the requester's frame, clear of the main window's strip; a cascaded window or one
    // placed from the defaults takes the place of its inner area.
    bool framePlace = true;
    bool placedFromSettings = false;
    bool cascaded = false;

    // A docked active window passes on only its picture centre, and only to another clip. A
    // floating one passes on its size and place, shifted by 75 units each way so that the new
    // window does not cover it: from 100, 60 to 175, 135.
    if (cProjectWindow* active = GetProjectWindow(gActiveZoomWindow)) {
        if (active->mPlacement == cProjectWindow::kDocked) {
            if (active->mClip != clip) {
                active->StoreCentre();
                window->mStoredCentre[0] = active->mStoredCentre[0];
                window->mStoredCentre[1] = active->mStoredCentre[1];
            }
        } else {
            int32_t inner[4];
            InnerRect(gActiveZoomWindow, inner);
            framePlace = false;
            cascaded = true;
            rect[0] = UiUnscaleFloor(inner[0]) + 75;
            rect[1] = UiUnscaleFloor(inner[1]) + 75;
            rect[2] = UiUnscaleCeil(inner[2]);
            rect[3] = UiUnscaleCeil(inner[3]);
            // A further window on the same clip opens unmaximised, whatever the default says. The
            // new window itself is not attached to the clip until AttachView below.
            if (clip->CountZoomWindows() > 0)
                maximised = false;
        }
    }
    // Filled with the values in force before the call, so that the comparison of rectangles below
    // can tell whether the settings brought a different place.
    cDisplayDefaults defaults;
    defaults.centre[0] = window->mStoredCentre[0];
    defaults.centre[1] = window->mStoredCentre[1];
    defaults.aspectDisplay = window->mView.GetAspectDisplay();
    std::copy(rect, rect + 4, defaults.rect);
    defaults.zoom = window->mView.GetZoom();
    if (ReadDisplayDefaults(cw, ch, defaults)) {
        // Place, centre, buttons and aspect display are taken over only if the stored entry
        // matches the clip's size. The maximised default and the keep-position setting after this
        // block apply in either case.
        if (defaults.sizeMatches) {
            window->mHideAllButtons = defaults.hideAllButtons;
            window->mStoredCentre[0] = defaults.centre[0];
            window->mStoredCentre[1] = defaults.centre[1];
            window->mView.SetAspectDisplay(defaults.aspectDisplay);
            // A changed rectangle describes the inner area, so the step that moves the frame to
            // rect must not run for it.
            if (!std::equal(rect, rect + 4, defaults.rect))
                framePlace = false;
            rect[0] = defaults.rect[0];
            rect[1] = defaults.rect[1];
            rect[2] = defaults.rect[2];
            rect[3] = defaults.rect[3];
            placedFromSettings = true;
            // The zoom and the picture position give way to the initial fit.
        }
        gMaximisedDefault = defaults.maximised;
        // The stored default cannot turn maximising back on for a window that the cascade above
        // has ruled out.
        maximised = gMaximisedDefault != 0 && maximised;
        window->mView.SetKeepPosition(defaults.flipKeepPosition);
    }

    // Docking mode outranks the maximised state: while it is on, a new window takes the dock's
    // flags and rect goes unused by the requester.
    const bool dockingMode = GetMaximizeMode();
    const uint32_t flags = dockingMode ? cProjectWindow::kDockedFlags
                                       : (maximised ? cProjectWindow::kMaximisedFlags : cProjectWindow::kFloatingFlags);
    cAIRequester* requester = CreateProjectRequester(window, rect[0], rect[1], rect[2], rect[3], flags);
    // No view has been attached yet, so deleting the window is enough; its destructor takes it off
    // the list and out of the idle callbacks.
    if (requester == nullptr) {
        delete window;
        return 0;
    }
    // The requester was created from an inner rectangle, so its frame begins further out. If the
    // frame landed at -4 for a wanted 0, dx is 4 and the window moves right until the frame itself
    // starts at 0.
    if (framePlace && !dockingMode) {
        // The normal rectangle kept for a restore moves with the frame.
        const int32_t dx = UiScale(rect[0]) - requester->mX;
        const int32_t dy = UiScale(rect[1]) - requester->mY;
        cAIRequester::MoveTo(requester, requester->mX + dx, requester->mY + dy);
        requester->mSavedX += dx;
        requester->mSavedY += dy;
    }
    // A place read from the settings, or cascaded from a window near the area's edge, lies inside the area (a stored
    // one may lie anywhere); a maximised window keeps its normal rectangle there for its restore. Fitted before the
    // window takes the requester, which lays the window out for the final size.
    if ((placedFromSettings || cascaded) && !dockingMode) {
        int32_t normal[4];
        NormalRect(requester, normal);
        int32_t fitted[4] = {normal[0], normal[1], normal[2], normal[3]};
        FitInnerRectToArea(requester, fitted);
        if (requester->IsMaximised()) {
            requester->mSavedX = fitted[0];
            requester->mSavedY = fitted[1];
            requester->mSavedWidth = fitted[2];
            requester->mSavedHeight = fitted[3];
        } else if (!std::equal(normal, normal + 4, fitted)) {
            requester->SetBounds(fitted[0], fitted[1], fitted[2], fitted[3]);
        }
    }
    // In docking mode the new window takes the dock; the one docked before is parked.
    if (dockingMode) {
        // The constructor has listed the new window already, hence the test against it. MakeParked
        // neither adds nor removes windows, so the walk over the live list holds.
        for (cProjectWindow* other : Windows())
            if (other != window && other->mPlacement == cProjectWindow::kDocked)
                other->MakeParked();
    }

    // Two separate locks: this one holds back the canvas drawing of the window, the next one the
    // requester's own updates. Each is released by its own counterpart further down.
    window->BeginUpdate();
    cAIRequester::BeginUpdate(requester);
    window->mPlacement = dockingMode ? cProjectWindow::kDocked : cProjectWindow::kFloating;
    window->AdoptRequester(requester);
    // A requester created maximised was told its maximised bounds before it had a window to apply them: it is
    // fitted again now, or it would keep the floating rectangle under the maximised mark.
    if (requester->IsMaximised())
        requester->FitToMonitor();
    // A new window fits its clip (the aspect display taken from the defaults must not switch that off).
    window->mView.SetAutoFit(true);
    window->mView.AutoFit();
    AttachView(window, false);
    SetActiveZoomWindow(requester);
    window->mView.UpdateScrollBars();
    window->mNeedsRecompose = true;
    window->mTitleDirty = true;
    cAIRequester::EndUpdate(requester);
    // The canvas is drawn at the next idle step: a window opened while the program starts shows with the rest.
    --window->mUpdateLock;
    window->mFullRedrawPending = true;
    return 1;
}

int32_t OpenProjectWindowForCurrentClip() {
    // Without a current project the pointer is null and the call answers 0.
    return OpenProjectWindow(GetCurrentProject());
}

// ---- placements ------------------------------------------------------------------------------------------------

void cProjectWindow::MakeDocked() {
    if (mPlacement == kDocked)
        return;
    // Only a floating window has a fresh centre to save. A parked one stored its centre on parking
    // and has no requester left to measure.
    if (mPlacement == kFloating)
        StoreCentre();
    ReplaceRequester(kDocked, kDockedFlags);
}

void cProjectWindow::MakeFloating() {
    // A window marked floating but left without a requester, as after a failed creation, goes on
    // and tries again.
    if (mPlacement == kFloating && mRequester != nullptr)
        return;
    if (mPlacement == kDocked)
        StoreCentre();
    ReplaceRequester(kFloating, kFloatingFlags);
    // Records the rectangle the new requester really received, which may differ from the one asked
    // for.
    StoreGeometry();
}

void cProjectWindow::MakeParked() {
    if (mPlacement == kParked)
        return;
    // Both must run before DropRequester, because they measure the requester. StoreGeometry does
    // nothing for a docked window, whose earlier floating rectangle stays in store.
    StoreGeometry();
    StoreCentre();
    BeginUpdate();
    DropRequester();
    mPlacement = kParked;
    // A parked window has no requester: it keeps its view and its canvas size, hears its clip and draws nothing.
    mView.UpdateScrollBars();
    --mUpdateLock;
}

// The docking mode is the toolkit's maximise mode ("Zoom:Maximize" in section "AITools").
bool IsDockingMode() {
    return GetMaximizeMode();
}

void SetDockingMode(bool on, cProjectWindow* window) {
    cProjectWindow* docked = window;
    if (docked == nullptr)
        docked = GetProjectWindow(gActiveZoomWindow);
    // The toolkit's switch tells the windows: 112 parks the floating ones, 114 docks the chosen one, 113 makes the
    // docked one float again. Parked windows hold no requester, so the walk below brings them along.
    if (on != GetMaximizeMode())
        SetMaximizeMode(on && docked != nullptr ? docked->mRequester : nullptr, on);
    // A copy: placements replace requesters but never add or remove windows.
    const std::vector<cProjectWindow*> windows = Windows();
    // Windows that the toolkit's switch has placed already return at once from the calls below, so
    // the walk changes only the rest. Turning the mode off floats the parked windows as well as
    // the docked one.
    for (cProjectWindow* each : windows) {
        if (!on)
            each->MakeFloating();
        else if (each != docked)
            each->MakeParked();
    }
    // The docked window comes last so that the one docked before has left the dock.
    if (on && docked != nullptr) {
        // The outer lock makes the nested one in ReplaceRequester silent: the count goes 1, 2, 1
        // and then 0, and the canvas is drawn only at the last step. It also stays balanced when
        // MakeDocked returns early.
        docked->BeginUpdate();
        docked->MakeDocked();
        docked->EndUpdate();
    }
    // Only a window the caller named, showing the current clip, is brought forward; switching the
    // mode does not change which clip is current.
    if (window != nullptr && window->mClip != nullptr && window->mClip == GetCurrentProject() &&
        window->mRequester != nullptr) {
        cAIRequester::BringToFront(window->mRequester, false);
        SetActiveZoomWindow(window->mRequester);
    }
}

// Keeps the last floating rectangle, in pixels. While the window is docked or parked nothing is
// written, so that MakeFloating can return to where the window was.
void cProjectWindow::StoreGeometry() {
    if (mPlacement != kFloating || mRequester == nullptr || !IsRequesterValid(mRequester))
        return;
    InnerRect(mRequester, mStoredGeometry);
}

// Stores where on the screen the picture's centre lies, not where in the window. At scale 1, with
// the inner area at 100, the canvas 20 further in and the centre at 250.5, the sum 370.5 is stored
// as 370.
void cProjectWindow::StoreCentre() {
    if (mRequester == nullptr)
        return;
    const cViewPoint centre = mView.GetCentre();
    int32_t inner[4];
    InnerRect(mRequester, inner);
    mStoredCentre[0] = UiUnscaleFloor(int32_t(std::floor(inner[0] + mCanvas[0] + centre.x)));
    mStoredCentre[1] = UiUnscaleFloor(int32_t(std::floor(inner[1] + mCanvas[1] + centre.y)));
}

void cProjectWindow::RestoreCentre() {
    if (mRequester == nullptr)
        return;
    int32_t inner[4];
    InnerRect(mRequester, inner);
    // Placing the picture is no choice of the user's: auto-fit stays as it was.
    const bool autoFit = mView.GetAutoFit();
    // Reverses StoreCentre against the present requester and canvas. A stored 370 with the canvas
    // at 20 gives 250 for an inner area at 100 and 200 for one at 150, so the picture holds still
    // on the screen while the window moves.
    mView.SetCentre(UiScale(mStoredCentre[0]) - mCanvas[0] - inner[0],
                    UiScale(mStoredCentre[1]) - mCanvas[1] - inner[1]);
    mView.SetAutoFit(autoFit);
}

void cProjectWindow::SetRequesterBounds(int32_t x, int32_t y, int32_t width, int32_t height) {
    if (mRequester == nullptr)
        return;
    // Gadgets and overlay fit the old size and are removed before the change. The lock keeps the
    // events sent by SetBounds from drawing a half laid out window.
    BeginUpdate();
    mRequester->RemoveGadgetRange(0, kLastGadget);
    DeleteWindowOverlay(this);
    // The toolkit's geometry event lays the gadgets and the overlay out again; bounds it refused leave the old size,
    // laid out here.
    mRequester->SetBounds(x, y, std::max(width, UiScale(kMinimumSide)), std::max(height, UiScale(kMinimumSide)));
    if (mRequester != nullptr && !mRequester->HasGadget(kCanvasGadget))
        LayoutGadgets(this);
    // Lowered directly, since EndUpdate would start a redraw. BoundsSet, for one, still has steps
    // to do and draws with its own EndUpdate afterwards.
    --mUpdateLock;
    SetCanvasUserValue(mRequester, 1);
}

void cProjectWindow::SetHideAllButtons(bool hide) {
    if (hide == mHideAllButtons)
        return;
    mHideAllButtons = hide;
    if (mRequester == nullptr)
        return;
    // Bringing the buttons back needs room for them. A window below the minimum side goes through
    // SetRequesterBounds, which enlarges it to that size and lays the gadgets out on the way.
    if (!hide &&
        (mRequester->mInnerWidth < UiScale(kMinimumSide) || mRequester->mInnerHeight < UiScale(kMinimumSide))) {
        int32_t inner[4];
        InnerRect(mRequester, inner);
        SetRequesterBounds(inner[0], inner[1], inner[2], inner[3]);
        return;
    }
    BeginUpdate();
    // Taken before the layout, as showing or hiding the buttons can change the canvas, and
    // RestoreCentre needs the point from before.
    StoreCentre();
    LayoutGadgets(this);
    if (mView.GetAutoFit())
        mView.AutoFit();
    else
        RestoreCentre();
    mView.UpdateScrollBars();
    mNeedsRecompose = true;
    mFullRedrawPending = true;
    mTitleDirty = true;
    EndUpdate();
}

// ---- locks, holds, redraws -------------------------------------------------------------------------------------

void cProjectWindow::EndUpdate() {
    // Nested pairs draw once, at the outermost: from 2 to 1 nothing happens, from 1 to 0 the
    // canvas is drawn. An extra call leaves the count at 0 and still draws.
    if (mUpdateLock > 0)
        --mUpdateLock;
    if (mUpdateLock == 0 && mRequester != nullptr) {
        mFullRedrawPending = true;
        RedrawCanvas(true);
    }
}

// Each hold pauses the clip's video input once and must be matched by one EndHold, which resumes
// it once; the clip may be paused by other windows at the same time.
void cProjectWindow::TakeHold() {
    ++mHoldCount;
    if (mClip != nullptr)
        mClip->PauseVideoInput();
}

void cProjectWindow::EndHold() {
    // An EndHold without a hold is ignored, so it sends no resume that lacks its pause. This
    // happens when a window becomes current without having been deactivated before.
    if (mHoldCount <= 0)
        return;
    --mHoldCount;
    if (mClip != nullptr) {
        mClip->ResumeVideoInput();
        // The input could not start again: this window gives its use up. While another window still holds the
        // input paused it is not running either, and this window keeps its use.
        if (mVideoIn && !mClip->IsVideoInputRunning() && mClip->mVideoPauses.load() <= 0)
            StopVideoIn(this);
    }
    // Only the last hold to end brings the picture up to date; while others remain, the window
    // keeps what it shows.
    if (mHoldCount == 0) {
        mNeedsRecompose = true;
        RedrawCanvas(false);
    }
}

void cProjectWindow::RedrawCanvas(bool refreshReducedCopy) {
    // Noted before the tests, so a request made under a lock or without a requester is not lost:
    // EndUpdate or the idle event carries it out later.
    mFullRedrawPending = true;
    // The wish adds up over postponed requests. One call with true followed by one with false
    // still refreshes the copy when the drawing finally happens.
    mRedrawRefreshesCopy = mRedrawRefreshesCopy || refreshReducedCopy;
    if (mUpdateLock > 0 || mPlacement == kParked || mRequester == nullptr || !IsRequesterValid(mRequester))
        return;
    // Both flags are cleared before painting, not after, so a request raised by the painting
    // itself remains pending for the next turn.
    mFullRedrawPending = false;
    const bool refreshCopy = mRedrawRefreshesCopy;
    mRedrawRefreshesCopy = false;
    ++mRedrawCount;
    // The installed canvas comes first, then the hook, then a plain fill. The canvas object is
    // made at the first full drawing, belongs to this window and is deleted in its destructor.
    if (IsWindowCanvasInstalled()) {
        if (mCanvasDrawing == nullptr)
            mCanvasDrawing = new cWindowCanvas(this);
        mCanvasDrawing->RedrawAll(refreshCopy);
    } else if (gWindowHooks.paintCanvas != nullptr)
        gWindowHooks.paintCanvas(this, 0, 0, mCanvas[2], mCanvas[3]);
    else
        DefaultPaint(this, 0, 0, mCanvas[2], mCanvas[3]);
}

void cProjectWindow::RedrawRegion(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags) {
    // Partial drawing builds on a full one: until RedrawCanvas has made the canvas object, the
    // call does nothing. SetPixel passes through here as a region of 1 x 1.
    if (mCanvasDrawing != nullptr && IsWindowCanvasInstalled())
        mCanvasDrawing->RedrawClipRegion(x, y, width, height, flags);
}

cHudContext* cProjectWindow::GetOverlay() {
    return mOverlay;
}

void cProjectWindow::SetPixel(int32_t x, int32_t y, uint32_t flags) {
    RedrawRegion(x, y, 1, 1, flags);
}

void cProjectWindow::DrawLine(double x0, double y0, double x1, double y1, uint32_t lineMode) {
    // This and the three drawing calls after it are dropped without a word while there is no
    // canvas object, so callers need not check for a parked or not yet drawn window.
    if (mCanvasDrawing != nullptr && IsWindowCanvasInstalled())
        mCanvasDrawing->Feedback().DrawLine(x0, y0, x1, y1, lineMode);
}

void cProjectWindow::DrawEllipse(double x, double y, double radiusX, double radiusY, double angle, uint32_t lineMode) {
    if (mCanvasDrawing != nullptr && IsWindowCanvasInstalled())
        mCanvasDrawing->Feedback().DrawEllipse(x, y, radiusX, radiusY, angle, lineMode);
}

void cProjectWindow::DrawBox(double x, double y, double size, uint32_t lineMode) {
    if (mCanvasDrawing != nullptr && IsWindowCanvasInstalled())
        mCanvasDrawing->Feedback().DrawBox(x, y, size, lineMode);
}

void cProjectWindow::DrawText(double x, double y, const char* text, uint32_t flags) {
    if (mCanvasDrawing != nullptr && IsWindowCanvasInstalled())
        mCanvasDrawing->Feedback().DrawText(x, y, text, flags);
}

void cProjectWindow::RebuildTitle() {
    ::UpdateTitle(this);
}

void cProjectWindow::ScrollBarsChanged() {
    UpdateScrollBarGadgets(this);
    UpdateNavigator();
}

void cProjectWindow::UpdateNavigator() {
    // The navigator shows the current clip only, so windows on other clips keep silent and cannot
    // overwrite what it displays.
    if (mClip == nullptr || mClip != GetCurrentProject() || mRequester == nullptr ||
        gWindowHooks.updateNavigator == nullptr)
        return;
    const double w = mCanvas[2];
    const double h = mCanvas[3];
    // Corners run from the top left by way of the top right to the bottom left. A canvas of 400 x
    // 300 gives 0,0 then 400,0 then 400,300 then 0,300, stored as x and y in turn, so corners[2]
    // and corners[3] belong to the top right.
    const double canvas[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    double corners[8];
    for (int32_t i = 0; i < 4; ++i) {
        const cViewPoint p = mView.CanvasToClipPoint(canvas[i][0], canvas[i][1]);
        corners[2 * i] = p.x;
        corners[2 * i + 1] = p.y;
    }
    gWindowHooks.updateNavigator(this, corners);
}

// ---- the active zoom window ------------------------------------------------------------------------------------

cAIRequester* GetActiveZoomWindow() {
    // A requester deleted elsewhere is forgotten at this query, so callers get a live one or null.
    if (gActiveZoomWindow != nullptr && !IsRequesterValid(gActiveZoomWindow))
        gActiveZoomWindow = nullptr;
    return gActiveZoomWindow;
}

void SetActiveZoomWindow(cAIRequester* requester) {
    // Choosing the active window again changes nothing and does not notify the navigator a second
    // time.
    if (requester == gActiveZoomWindow)
        return;
    // The former window loses its marks before the new one gets them. It may have been deleted
    // meanwhile, hence the validity test.
    if (gActiveZoomWindow != nullptr && IsRequesterValid(gActiveZoomWindow)) {
        SetCanvasUserValue(gActiveZoomWindow, 0);
        gActiveZoomWindow->SetTitleSelected(false);
    }
    gActiveZoomWindow = requester;
    if (cProjectWindow* window = GetProjectWindow(requester)) {
        SetCanvasUserValue(requester, 1);
        requester->SetTitleSelected(true);
        window->UpdateNavigator();
    }
}

bool ActivateWindowClip(cAIRequester* requester) {
    cProjectWindow* window = GetProjectWindow(requester);
    // False also means that the clip was current already, so a caller can tell from the answer
    // whether a switch took place.
    if (window == nullptr || window->mClip == nullptr || window->mClip == GetCurrentProject())
        return false;
    cAIRequester::BringToFront(requester, false);
    SetActiveZoomWindow(requester);
    MakeProjectCurrent(window->mClip->mId);
    window->UpdateNavigator();
    return true;
}

// ---- closing ---------------------------------------------------------------------------------------------------

static int64_t CloseWindowRecord(cProjectWindow* window);

void cProjectWindow::Close(int32_t reason) {
    if (gWindowHooks.forgetWindow != nullptr)
        gWindowHooks.forgetWindow(this);
    // Stored before the deletion, since CloseWindowRecord reads it to decide on the detach. A
    // second call while the window is closing still changes the reason but goes no further.
    mCloseReason = reason;
    if (mClosing)
        return;
    if (mRequester != nullptr && IsRequesterValid(mRequester)) {
        const bool quitting = IsToolkitQuitting();
        SetToolkitQuitting(true);
        // The deletion sends kWindowDeleted back to ProjectWindowEvent, which ends in
        // CloseWindowRecord and deletes this object. Nothing after this line may touch a member;
        // the old quitting state is held in a local for that reason.
        cAIRequester::Delete(mRequester);
        SetToolkitQuitting(quitting);
    } else {
        // A parked window has no requester to go with: it closes at once.
        CloseWindowRecord(this);
    }
}

bool cProjectWindow::WindowToClip(double windowX, double windowY, double& clipX, double& clipY) {
    if (mPlacement == kParked || mRequester == nullptr)
        return false;
    int32_t windowRect[4];
    InnerRect(mRequester, windowRect);
    // PointFilter works on whole pixels, so the fraction is split off and added again afterwards:
    // 130.75 goes in as 130 and 0.75 is put back. Rounding down keeps this right left of zero too,
    // where -0.25 splits into -1 and 0.75.
    int32_t x = int32_t(std::floor(windowX));
    int32_t y = int32_t(std::floor(windowY));
    const int32_t canvas[4] = {mCanvas[0], mCanvas[1], mCanvas[2], mCanvas[3]};
    // The filter can reject the point; clipX and clipY then keep whatever the caller had in them.
    if (PointFilter(mRequester, windowRect, x, y, canvas) == 0)
        return false;
    const cViewPoint p =
        mView.CanvasToClipPoint(x + (windowX - std::floor(windowX)), y + (windowY - std::floor(windowY)));
    clipX = p.x;
    clipY = p.y;
    return true;
}

// The requester of a window is going away (or a parked window closes): the window closes with it.
static int64_t CloseWindowRecord(cProjectWindow* window) {
    // Set first, so that a Close called from any step below returns early instead of deleting the
    // window twice.
    window->mClosing = true;
    window->StoreGeometry();
    if (window->mRequester != nullptr)
        gMaximisedDefault = window->mRequester->mMaximised ? 1 : 0;
    if (window->mRequester == gActiveZoomWindow)
        gActiveZoomWindow = nullptr;
    // Later events for the dying requester now find no window and are answered without touching
    // the object.
    if (window->mRequester != nullptr)
        cAIRequester::SetUserData(window->mRequester, nullptr);
    window->mRequester = nullptr;
    // Without its requester the window gives up the clip's live video input and draws nothing more.
    StopVideoIn(window);
    if (window->mCloseReason != 4 && window->mClip != nullptr)
        DetachView(window, 0);
    // Callers hold a dead pointer from here on and must return without using it.
    delete window;
    return 1;
}

namespace {

// Bounds given by the toolkit (maximise, work area, docking layout), pixels of the inner area.
void BoundsSet(cProjectWindow* window, const cAILayoutRect& rect, bool dockLayout) {
    if (window->mPlacement == cProjectWindow::kParked) {
        window->mRequester->SetBounds(rect.x, rect.y, rect.width, rect.height);
    } else {
        // The centre is stored under the old bounds and restored under the new ones. The lock
        // covers all of it, so resizing, fitting and scroll bars end in one drawing.
        window->BeginUpdate();
        window->StoreCentre();
        window->mNeedsRecompose = true;
        window->SetRequesterBounds(rect.x, rect.y, rect.width, rect.height);
        if (window->mView.GetAutoFit()) {
            window->mView.AutoFit();
        } else {
            window->RestoreCentre();
            window->mView.UpdateScrollBars();
        }
        window->EndUpdate();
    }
    if (dockLayout) {
        window->mView.UpdateScrollBars();
        window->RedrawCanvas(true);
    }
    SetCanvasUserValue(window->mRequester, 1);
}

} // namespace

int64_t ProjectWindowEvent(cAIRequester* requester, uint32_t code, void* data) {
    // Events that arrive while a requester is being created, before AdoptRequester ties it to its
    // window, also end here with the answer 1.
    cProjectWindow* window = GetProjectWindow(requester);
    if (window == nullptr)
        return 1;
    // Gestures come first and may claim an event entirely; only what they leave reaches the
    // switch.
    if (int64_t answer = 1; HandleProjectWindowGestureEvent(window, code, data, &answer))
        return answer;
    switch (code) {
    case cProjectWindow::kWindowRefresh:
        window->StoreGeometry();
        requester->SetSizingFlags(1);
        return 1;
    case cProjectWindow::kWindowDeleted:
        // The window no longer exists after this call, so its result is returned directly.
        return CloseWindowRecord(window);
    case cProjectWindow::kWindowDrawBackBuffer:
        DrawOverlayIntoBackBuffer(window);
        return 1;
    case cProjectWindow::kWindowCloseRequest:
        // Asked only for the clip's last window. Close sets the quitting flag around its deletion,
        // so closing from the program does not ask. A refusal is reported twice, in the record, if
        // there is one, and by the answer 0.
        if (window->mClip != nullptr && window->mClip->CountZoomWindows() <= 1 && !IsToolkitQuitting()) {
            if (!nBase::nUserInteraction::AskYesNo(GetLocalizedText(kTextAskCloseLast),
                                                   GetLocalizedText(kTextAskCloseYes),
                                                   GetLocalizedText(kTextAskCloseNo))) {
                if (data != nullptr)
                    static_cast<cAIWindowGeometry*>(data)->refuse = true;
                return 0;
            }
        }
        return 1;
    case cProjectWindow::kWindowBoundsSet:
    case cProjectWindow::kWindowDockLayout:
        if (data != nullptr)
            BoundsSet(window, *static_cast<cAILayoutRect*>(data), code == cProjectWindow::kWindowDockLayout);
        return 1;
    case cProjectWindow::kWindowSizing:
        if (data != nullptr) {
            auto* rect = static_cast<cAILayoutRect*>(data);
            rect->width = std::max(rect->width, UiScale(cProjectWindow::kMinimumSide));
            rect->height = std::max(rect->height, UiScale(cProjectWindow::kMinimumSide));
        }
        return 1;
    case cProjectWindow::kWindowMoved:
        // The clip is switched once the move has ended, not at every step of a drag, while the
        // stored rectangle follows each step.
        if (data != nullptr && static_cast<cAIMoveEvent*>(data)->final)
            ActivateWindowClip(requester);
        window->StoreGeometry();
        return 1;
    case cProjectWindow::kWindowTitleChanged:
        window->mTitleDirty = true;
        return 1;
    case cProjectWindow::kWindowMakeParked:
        window->MakeParked();
        return 1;
    case cProjectWindow::kWindowMakeFloating:
        window->MakeFloating();
        return 1;
    case cProjectWindow::kWindowMakeDocked:
        window->BeginUpdate();
        window->MakeDocked();
        window->EndUpdate();
        return 1;
    case cProjectWindow::kWindowGeometryRebuilt:
        // Also sent during SetRequesterBounds, whose lock is then still held: this EndUpdate
        // lowers the count without reaching 0, and the drawing is left to the outer caller.
        window->BeginUpdate();
        LayoutGadgets(window);
        window->mNeedsRecompose = true;
        window->mTitleDirty = true;
        window->mView.UpdateScrollBars();
        window->EndUpdate();
        return 1;
    case kLayoutSaveEvent:
        if (data != nullptr)
            SaveProjectWindowLayout(window, *static_cast<cAILayoutEvent*>(data));
        return 1;
    case kLayoutLoadEvent:
        if (data != nullptr)
            LoadProjectWindowLayout(window, *static_cast<cAILayoutEvent*>(data));
        return 1;
    case cProjectWindow::kWindowIdle:
        // Other code mostly just marks what is out of date; the work is done here, so several
        // changes between two idle turns share it. If a lock is still held, RedrawCanvas leaves
        // its flag set for a later turn.
        if (window->mTitleDirty)
            window->RebuildTitle();
        if (window->mFullRedrawPending)
            window->RedrawCanvas(true);
        if (window->mCanvasDrawing != nullptr && IsWindowCanvasInstalled())
            window->mCanvasDrawing->IdleRefresh();
        return 1;
    default:
        return ProjectWindowControlEvent(window, code, data);
    }
}

// ---- notifications ---------------------------------------------------------------------------------------------

void cProjectWindow::Notify(uint32_t event, intptr_t parameter) {
    HandleNotification(event, parameter);
}

int32_t cProjectWindow::HandleNotification(uint32_t code, intptr_t data) {
    // The code is tested bit by bit in this order; the first bit found decides.
    static constexpr uint32_t kOrder[] = {
        kEventRebuildOverlay, kEventClipActivated, kEventViewSettings, kEventFrameOrLayer, kEventOverlaySize,
        kEventCurrentLayer,   kEventDisplayChange, kEventActivated,    kEventLostActive,   kEventBecameCurrent,
        kEventDeactivated,    kEventTitleChanged,  kEventBringForward, kEventShowWindow,   kEventDisplayOptions,
        kEventBroadcast,      kEventPlayback,      kEventVideoFrame,   kEventPointerQuery, kEventFieldDisplay,
        kEventVideoResume,    kEventVideoPause,    kEventFrameRate};
    // Stays 0 when the code holds no known bit, which leads to the default answer 1. A code with
    // both kEventClipActivated and kEventTitleChanged is treated as the first alone.
    uint32_t bit = 0;
    for (uint32_t each : kOrder) {
        if ((code & each) != 0) {
            bit = each;
            break;
        }
    }
    switch (bit) {
    case kEventRebuildOverlay:
        // The colours changed: a new overlay in the new background colour.
        RebuildWindowOverlay(this);
        mNeedsRecompose = true;
        mView.UpdateScrollBars();
        RebuildTitle();
        RedrawCanvas(true);
        return 1;
    case kEventClipActivated: {
        auto* next = reinterpret_cast<cMultiProject*>(data);
        if (next == nullptr)
            return 1;
        // Holds pause the input of the clip they were taken on. With two holds, the old clip is
        // resumed twice before the move and the new one paused twice after it, so the counts of
        // both clips stay balanced.
        const int32_t holds = mHoldCount;
        while (mHoldCount > 0)
            EndHold();
        MoveViewToClip(this, next);
        mView.SetClipSize(next->mWidth, next->mHeight);
        mView.SetClipAspect(next->mPixelAspect);
        for (int32_t i = 0; i < holds; ++i)
            TakeHold();
        mNeedsRecompose = true;
        mTitleDirty = true;
        mView.UpdateScrollBars();
        RedrawCanvas(true);
        return 1;
    }
    case kEventViewSettings: {
        if (data == 0)
            return 1;
        // Each setting has its own flag and is left alone without it, so one record can change the
        // buttons, the bounds or the aspect display separately. Bounds are skipped for a parked
        // window, which has no requester to apply them to.
        const auto& record = *reinterpret_cast<const cViewSettingsRecord*>(data);
        if (record.hideFlag != 0)
            SetHideAllButtons(record.hide != 0);
        if (record.geometryFlag != 0 && mRequester != nullptr) {
            StoreCentre();
            SetRequesterBounds(record.x, record.y, record.width, record.height);
            RestoreCentre();
            mView.UpdateScrollBars();
            RedrawCanvas(true);
        }
        if (record.reset != 0)
            mView.ResetView();
        if (record.fit != 0)
            mView.FitToCanvas();
        if (record.aspectFlag != 0)
            mView.SetAspectDisplay(record.aspect != 0);
        return 1;
    }
    case kEventFrameOrLayer:
        mTitleDirty = true;
        FollowCamera(nullptr);
        return 1;
    case kEventCurrentLayer:
    case kEventTitleChanged:
        mTitleDirty = true;
        return 1;
    case kEventOverlaySize:
        if (data != 0) {
            // The sender's array is raised, never lowered, so it can be passed from window to
            // window to collect the largest canvas: 640 x 480 met by a canvas of 800 x 400 becomes
            // 800 x 480.
            auto* size = reinterpret_cast<int32_t*>(data);
            size[0] = std::max(size[0], mCanvas[2]);
            size[1] = std::max(size[1], mCanvas[3]);
        }
        return 1;
    case kEventDisplayChange:
        if (mRequester != nullptr)
            SetRequesterLevel(mRequester, GetProjectWindowLevel());
        return 1;
    case kEventActivated:
        SetCanvasUserValue(mRequester, 1);
        SetActiveZoomWindow(mRequester);
        UpdateNavigator();
        return 1;
    case kEventLostActive:
        if (gActiveZoomWindow != nullptr && IsRequesterValid(gActiveZoomWindow)) {
            SetCanvasUserValue(gActiveZoomWindow, 0);
            gActiveZoomWindow->SetTitleSelected(false);
        }
        gActiveZoomWindow = nullptr;
        return 1;
    case kEventBecameCurrent:
        SetCanvasUserValue(mRequester, 1);
        EndHold();
        return 1;
    case kEventDeactivated:
        SetCanvasUserValue(mRequester, 0);
        // This hold lasts until kEventBecameCurrent ends it, so the two events form a pair for the
        // hold count.
        TakeHold();
        if (mOverlay != nullptr)
            mOverlay->Clear();
        mOverlayDirty = false;
        return 1;
    case kEventBringForward:
        if (mRequester != nullptr) {
            cAIRequester::BringToFront(mRequester, false);
            SetActiveZoomWindow(mRequester);
        }
        return 1;
    case kEventShowWindow:
        if (mRequester != nullptr)
            cAIRequester::Raise(mRequester, false);
        return 1;
    case kEventDisplayOptions:
        mNeedsRecompose = true;
        return 1;
    case kEventPlayback:
        if (data == 0)
            return 0;
        switch (reinterpret_cast<const cPlaybackNotice*>(data)->code) {
        case 0:
            // Playback keeps one hold from this notice to the one with code 3, which ends it; the
            // two must arrive in pairs.
            TakeHold();
            mOverlayDirty = true;
            break;
        case 1: {
            const auto& notice = *reinterpret_cast<const cPlaybackNotice*>(data);
            ShowPlaybackFrame(this, notice);
            // The title names the frame on the canvas; playback does not wait for an idle turn to rebuild it.
            if (notice.shownFrame != mPlaybackFrame) {
                mPlaybackFrame = notice.shownFrame;
                RebuildTitle();
            }
            break;
        }
        case 3:
            // No frame is on show any more, so the first frame of the next playback rebuilds the
            // title even if it has the same number as the last one shown.
            mPlaybackFrame = -1;
            mTitleDirty = true;
            EndHold();
            mNeedsRecompose = true;
            // EndHold draws only when it ends the last hold. This call draws the picture after
            // playback in the other case too, and asks for no refresh of the copy.
            RedrawCanvas(false);
            break;
        default:
            break;
        }
        return 1;
    case kEventVideoFrame:
        // Frames are sent as notifications; a window that does not use the live input ignores
        // them.
        if (mVideoIn && data != 0)
            ShowVideoInFrame(this, *reinterpret_cast<const cRGBABlock*>(data), false);
        return 1;
    case kEventPointerQuery:
        return ProjectWindowPointerTest(this, data);
    case kEventBroadcast:
        if (data != 0)
            FollowCamera(reinterpret_cast<const cFrameSourceRecord*>(data));
        return 1;
    case kEventFieldDisplay:
        UpdateFieldButtons(this);
        return 1;
    case kEventVideoResume:
        EndHold();
        return 1;
    case kEventVideoPause:
        TakeHold();
        return 1;
    case kEventFrameRate:
        // The aspect is read from the clip again and the picture fitted anew. A parked window
        // updates its view as well, but has nothing to redraw.
        if (mClip != nullptr)
            mView.SetClipAspect(mClip->mPixelAspect);
        mView.FitToCanvas();
        mView.UpdateScrollBars();
        if (mRequester != nullptr) {
            mTitleDirty = true;
            RedrawCanvas(true);
        }
        return 1;
    default:
        return 1;
    }
}

namespace {

// Lets code that knows only the nProjectWindow interface open windows; the success answer of
// OpenProjectWindow is dropped here.
class cWindowOpening : public nProjectWindow::cProjectWindowHooks {
public:
    void OpenProjectWindow(cMultiProject* clip) override { ::OpenProjectWindow(clip); }
};

} // namespace

void InstallProjectWindowOpening(bool install) {
    // Static, because the installed address must stay good after this function returns. Installing
    // null takes it out again.
    static cWindowOpening opening;
    nProjectWindow::InstallHooks(install ? &opening : nullptr);
}
