#include "gui/requester.h"
#include "gui/input_state.h"
#include "gui/internal/requester_ref.h"

#include <algorithm>
#include <vector>

#include "foundation/geometry.h"
#include "gui/button.h"
#include "gui/color_scheme.h"
#include "gui/interface_scale.h"
#include "gui/layout_rect.h"
#include "gui/string_gadget.h"
#include "gui/toolkit_seams.h"
#include "image/rgba_block.h"
#include "shell/desktop_services.h"

namespace {

constexpr int32_t kReqBackgroundColor = 10;

int32_t gRequesterSerial = 0;
cPointerArray gRegistry; // every requester, creation order
cAIRequester* gActive = nullptr;
bool gQuitting = false;
tAIGrabHook gGrabHook = nullptr;

// Takes the back buffers away; the requester stays valid and keeps its gadgets.
void DropBackBuffers(cAIRequester* requester) {
    delete requester->mBackBuffer;
    delete requester->mSaveBuffer;
    requester->mBackBuffer = nullptr;
    requester->mSaveBuffer = nullptr;
    requester->mOpen = false;
}

cAIWindowGeometry InnerGeometry(const cAIRequester* requester) {
    cAIWindowGeometry geometry;
    geometry.x = requester->mX + requester->mInnerLeft;
    geometry.y = requester->mY + requester->mInnerTop;
    geometry.width = requester->mInnerWidth;
    geometry.height = requester->mInnerHeight;
    geometry.quitting = gQuitting;
    return geometry;
}

// The input kind of the application's clip-change notification.
constexpr int32_t kClipChangedInputKind = 12;

void SendToAllInCreationOrder(uint32_t code) {
    for (const cRequesterRef& ref : SnapshotRegistry())
        if (ref.StillThere())
            ref.requester->SendEvent(code, nullptr);
}

bool HasSystemGadget(const cAIRequester* requester, int32_t id) {
    for (int32_t i = 0; i < requester->mSystemGadgets.Count(); ++i)
        if (static_cast<cAIButton*>(requester->mSystemGadgets[i])->mId == id)
            return true;
    return false;
}

// A move or resize of a maximised requester first asks to restore it (event 121). False when that was refused or
// the requester went away. A drag shows the maximise gadget again at once; a resize redraws the whole frame when
// its bounds change, so there only the gadget's identifier changes.
bool LeaveMaximised(cAIRequester* requester, bool redrawFrameGadgets) {
    if (!requester->mMaximised)
        return true;
    const cRequesterRef ref{requester, requester->mSerial};
    if (requester->mEventCallback == nullptr || requester->SendEvent(121, nullptr) == 0 || !ref.StillThere())
        return false;
    requester->mMaximised = false;
    if (redrawFrameGadgets)
        requester->MarkRestored();
    else
        RenameSystemGadget(requester, cAIRequester::kRestoreGadget, cAIRequester::kMaximiseGadget);
    return true;
}

} // namespace

std::vector<cRequesterRef> SnapshotRegistry() {
    std::vector<cRequesterRef> refs;
    refs.reserve(size_t(gRegistry.Count()));
    for (int32_t i = 0; i < gRegistry.Count(); ++i) {
        auto* requester = static_cast<cAIRequester*>(gRegistry[i]);
        refs.push_back({requester, requester->mSerial});
    }
    return refs;
}

void InstallDefaultHandlers(cAIRequester* requester) {
    requester->mInputHandler = cAIRequester::DispatchInput;
    requester->mCloseHandler = DefaultCloseHandler;
    requester->mDeleteHandler = DefaultDeleteHandler;
    requester->mDepthHandler = DefaultDepthHandler;
    requester->mTextHandler = DefaultTextHandler;
    requester->mMoveHandler = DefaultMoveHandler;
}

bool RenameSystemGadget(cAIRequester* requester, int32_t from, int32_t to) {
    for (int32_t i = 0; i < requester->mSystemGadgets.Count(); ++i) {
        auto* gadget = static_cast<cAIButton*>(requester->mSystemGadgets[i]);
        if (gadget->mId == from) {
            gadget->mId = to;
            return true;
        }
    }
    return false;
}

cAIRequester::cAIRequester() : mSerial(gRequesterSerial++), mBackgroundColor(GetSchemeColor(kReqBackgroundColor)) {
    gRegistry.Append(this);
}

cAIRequester::~cAIRequester() {
    // The delete handler refuses from here on, so a callback reached during the teardown cannot free the record a
    // second time.
    mDeleting = true;
    Close();
    if (mBin != nullptr) {
        // A docked window is hosted by its bin's area: the bin lets go of it before it goes.
        if (ToolkitSeams().removeFromBin != nullptr)
            ToolkitSeams().removeFromBin(this);
        if (mParentGadget != nullptr)
            mParentGadget->DetachRequester(this);
        mBin = nullptr;
    } else if (mParentGadget != nullptr) {
        mParentGadget->DetachRequester(this);
    } else if (IsRequesterValid(this)) {
        DropStringGadgetEdit(this);
        if (mShown)
            Hide(this);
    }
    // Whatever its state, no list, grab or active pointer keeps the freed record.
    if (GetGrabRequester() == this)
        SetGrabRequester(nullptr);
    Unlink(this);
    if (gActive == this)
        gActive = GetBackRequester();

    DeleteSystemGadgets(this);
    DeleteGadgets(this);
    if (ToolkitSeams().removeEdgeWindow != nullptr)
        ToolkitSeams().removeEdgeWindow(this);
    SendActivationOnRemoval(this);

    // A callback above may have attached it again or made it active.
    if (mParentGadget != nullptr)
        mParentGadget->DetachRequester(this);
    if (gActive == this)
        gActive = GetBackRequester();
    DropBackBuffers(this);
    gRegistry.Remove(this);
    mSerial = -1;
}

bool IsRequesterValid(const cAIRequester* requester) {
    return requester != nullptr && gRegistry.IndexOf(requester) >= 0;
}

void ShowPanelWindow(cAIRequester*& window, void (*create)()) {
    if (window != nullptr) {
        window->ShowOrRaise();
        return;
    }
    create();
    if (window != nullptr)
        window->Open();
}

void DeletePanelWindow(cAIRequester*& window) {
    if (window != nullptr && IsRequesterValid(window))
        cAIRequester::Delete(window);
    window = nullptr;
}

const cPointerArray& GetRequesterRegistry() {
    return gRegistry;
}

cAIRequester* GetActiveRequester() {
    return gActive;
}

void SetActiveRequester(cAIRequester* requester) {
    gActive = requester;
}

void SetToolkitQuitting(bool quitting) {
    gQuitting = quitting;
}

bool IsToolkitQuitting() {
    return gQuitting;
}

namespace {

// The frame position at the pointer: centred across it, 10 pixels above it, then kept on the monitor under the
// pointer (moved left and up to fit, but never past the monitor's left and top edges).
void PlaceAtPointer(int32_t frameWidth, int32_t frameHeight, int32_t* x, int32_t* y) {
    int32_t pointerX = 0, pointerY = 0;
    GetPointerPosition(pointerX, pointerY);
    *x = pointerX - frameWidth / 2;
    *y = pointerY - 10;
    int32_t left = 0, top = 0, width = -1, height = -1;
    GetMonitorArea(pointerX, pointerY, left, top, width, height);
    if (width < 0 || height < 0)
        return; // no main window: no monitor to keep it on
    *x = std::max(std::min(*x, left + width - frameWidth), left);
    *y = std::max(std::min(*y, top + height - frameHeight), top);
}

// The frame position a popup of this size takes.
void PlaceAsPopup(int32_t frameWidth, int32_t frameHeight, int32_t* x, int32_t* y) {
    GetPopupPosition(*x, *y, frameWidth, frameHeight);
}

} // namespace

cAIRequester* CreateRequesterEx(int32_t width, int32_t height, int32_t x, int32_t y, uint32_t flags,
                                const cWString& title, tAIEventCallback callback, uint32_t options, int32_t level) {
    using R = cAIRequester;
    if ((flags & R::kCreateInFront) != 0)
        level = GetFrontRequester() != nullptr ? GetFrontRequester()->mLevel - 1 : -2;

    const uint32_t noTitleHeight = R::kCreateNoTitleGadget | R::kCreateNoTitleHeight | R::kCreateNoClose;
    enum class eBorder { kNone, kBorderOnly, kFramed } border;
    int32_t frameWidth = width;
    int32_t frameHeight = height;
    if ((flags & R::kCreateFrameless) != 0) {
        border = eBorder::kNone;
    } else {
        frameWidth = width + 2 * UiScale(1);
        frameHeight = height + 2 * UiScale(1);
        if ((flags & R::kCreateBorderOnly) != 0) {
            border = eBorder::kBorderOnly;
        } else {
            if ((flags & noTitleHeight) != noTitleHeight)
                frameHeight += UiScale(22) + UiScale(1);
            border = eBorder::kFramed;
        }
    }

    uint32_t mask = 0xF;
    if ((flags & R::kCreateNoTitleGadget) != 0)
        mask &= ~R::kMaskTitleGadget;
    if ((flags & R::kCreateNoTitleHeight) != 0)
        mask &= ~R::kMaskNoTitleHeight;
    if ((flags & R::kCreateNoClose) != 0)
        mask &= ~R::kMaskClose;
    if ((flags & R::kCreateBorderOnly) != 0)
        mask &= ~R::kMaskInnerDrag;
    if ((flags & R::kCreateSizable) != 0)
        mask |= R::kMaskSizing;
    if ((flags & R::kCreateMaximiseGadget) != 0)
        mask |= R::kMaskMaximise;
    if ((flags & R::kCreateRestoreGadget) != 0)
        mask |= R::kMaskRestore;
    if ((flags & R::kCreateTitleButton) != 0)
        mask |= R::kMaskTitleButton;
    if ((flags & R::kCreateCollapsible) != 0)
        mask |= R::kMaskCollapse;
    mask &= ~R::kMaskInnerDrag;

    if ((mask & R::kMaskTitleGadget) != 0 && y <= UiScale(5))
        y = UiScale(5);

    uint32_t requesterFlags = 0;
    if ((flags & R::kCreateFrontOnOpen) != 0)
        requesterFlags |= R::kFrontOnOpen;
    else if ((flags & R::kCreateBackdrop) != 0)
        requesterFlags |= R::kStaysBehind;
    if ((flags & R::kCreateBorderOnly) != 0)
        requesterFlags |= R::kNoTitleBar | R::kKeepOnHideAll;
    if ((flags & R::kCreateDockable) != 0)
        requesterFlags |= R::kDockable;
    if ((flags & R::kCreateCollapsible) != 0)
        requesterFlags |= R::kCollapsible;
    if ((flags & R::kCreateSizable) != 0)
        requesterFlags |= R::kSizable;
    if ((flags & R::kCreateFrameless) != 0)
        requesterFlags |= R::kFrameless;
    if ((flags & R::kCreateModal) != 0)
        requesterFlags |= R::kModal;

    // A backdrop takes its level before it enters the window list, so the list stays sorted by level.
    if ((flags & R::kCreateBackdrop) != 0)
        level = R::kBackdropLevel;

    // A child waits in the window list, closed, until it is attached to a gadget.
    const bool child = (flags & R::kCreateChild) != 0;
    cAIRequester* requester = nullptr;
    if (child) {
        requester = new cAIRequester(frameWidth, frameHeight, false);
        requester->mFlags = requesterFlags;
        requester->mLevel = level;
        InsertRequesterAtLevel(requester);
    } else {
        requester = NewTopLevelRequester(frameWidth, frameHeight, requesterFlags, level);
    }

    cAIRequester::CreateSystemGadgets(requester, mask);
    if (cAIButton* titleGadget = cAIRequester::FindGadget(requester, R::kTitleGadget);
        titleGadget != nullptr && !title.IsEmpty())
        titleGadget->mLabel = title;

    requester->mEventCallback = callback;
    requester->mInnerWidth = width;
    requester->mInnerHeight = height;
    switch (border) {
    case eBorder::kNone:
        requester->mInnerLeft = 0;
        requester->mInnerTop = 0;
        break;
    case eBorder::kBorderOnly:
        requester->mInnerLeft = UiScale(1);
        requester->mInnerTop = UiScale(1);
        break;
    case eBorder::kFramed:
        requester->mInnerLeft = UiScale(1);
        requester->mInnerTop = (flags & noTitleHeight) == noTitleHeight ? UiScale(1) : UiScale(22) + UiScale(2);
        break;
    }
    requester->mSavedX = 0;
    requester->mSavedY = 0;
    requester->mSavedWidth = width;
    requester->mSavedHeight = height;

    // A top-level requester is open from its construction, so nothing else paints its title bar and frame buttons
    // before it is shown; a child's are painted when it opens.
    requester->LayoutSystemGadgets();
    requester->DrawSystemGadgets();
    InstallDefaultHandlers(requester);
    if ((flags & R::kCreateSizable) != 0)
        requester->mResizeHandler = DefaultResizeHandler;

    int32_t frameX = x - requester->mInnerLeft;
    int32_t frameY = y - requester->mInnerTop;
    if ((flags & R::kCreateAtPointer) != 0)
        PlaceAtPointer(frameWidth, frameHeight, &frameX, &frameY);
    else if ((flags & R::kCreatePopupPosition) != 0)
        PlaceAsPopup(frameWidth, frameHeight, &frameX, &frameY);
    // A child's position lies inside the gadget it will be attached to, so the screen does not limit it.
    if (child)
        requester->MoveToUnclamped(frameX, frameY, true);
    else
        requester->MoveToClamped(frameX, frameY);

    const cRequesterRef ref{requester, requester->mSerial};
    if ((options & R::kOptionNoRefresh) == 0 && callback != nullptr) {
        requester->SendEvent(100, nullptr);
        if (!ref.StillThere())
            return nullptr; // the owner deleted it while adding its gadgets
    }

    if ((flags & R::kCreateUpdateLocked) != 0 || (options & R::kOptionUpdateLocked) != 0)
        cAIRequester::BeginUpdate(requester);
    if ((flags & R::kCreateCollapsed) != 0) {
        requester->Collapse();
        if (!ref.StillThere())
            return nullptr;
    }
    if ((flags & R::kCreateMaximised) != 0) {
        requester->MaximiseAt(requester->mX + requester->mWidth / 2, requester->mY + requester->mHeight / 2);
        if (!ref.StillThere())
            return nullptr;
    }

    if (child)
        return requester;
    if ((flags & R::kCreateShowAlone) != 0)
        cAIRequester::ShowEx(requester, true);
    else
        cAIRequester::Show(requester);
    if (!ref.StillThere())
        return nullptr;
    if ((requester->mFlags & R::kStaysBehind) != 0)
        cAIRequester::SendToBack(requester);
    else if ((requester->mFlags & R::kFrontOnOpen) != 0)
        cAIRequester::BringToFront(requester, false);
    return requester;
}

namespace {

cAIRequester* CreateFromUnits(const cIntRect& rect, uint32_t flags, const cWString& title, tAIEventCallback callback,
                              uint32_t options, int32_t level) {
    return CreateRequesterEx(UiScale(rect.width), UiScale(rect.height), UiScale(rect.x), UiScale(rect.y), flags, title,
                             callback, options, level);
}

} // namespace

cAIRequester* CreateRequester(const cIntRect& rect, uint32_t flags, const cWString& title, tAIEventCallback callback) {
    return CreateFromUnits(rect, flags, title, callback, 0, 0);
}

cAIRequester* CreateChildRequester(const cIntRect& rect, uint32_t flags, const cWString& title,
                                   tAIEventCallback callback) {
    return CreateFromUnits(rect, flags | cAIRequester::kCreateChild, title, callback, 0, 0);
}

cAIRequester* CreateRequesterWithOptions(const cIntRect& rect, uint32_t flags, const cWString& title,
                                         tAIEventCallback callback, uint32_t options, int32_t level) {
    return CreateFromUnits(rect, flags, title, callback, options, level);
}

cAIRequester* CreateRequesterXY(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags,
                                const cWString& title, tAIEventCallback callback) {
    return CreateRequesterEx(width, height, x, y, flags, title, callback, 0, 0);
}

cAIRequester* CreateRequesterXYEx(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags,
                                  const cWString& title, tAIEventCallback callback, uint32_t options, int32_t level) {
    return CreateRequesterEx(width, height, x, y, flags, title, callback, options, level);
}

cAIRequester* CreateRequesterWH(int32_t width, int32_t height, int32_t x, int32_t y, uint32_t flags,
                                const cWString& title, tAIEventCallback callback) {
    return CreateRequesterEx(width, height, x, y, flags, title, callback, 0, 0);
}

cAIRequester* CreateChildRequesterAt(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags,
                                     const cWString& title, tAIEventCallback callback) {
    return CreateRequesterEx(width, height, x, y, flags | cAIRequester::kCreateChild, title, callback, 0, 0);
}

int32_t cAIRequester::Delete(cAIRequester* requester) {
    if (!IsRequesterValid(requester) || requester->mDeleteHandler == nullptr)
        return 0;
    return requester->mDeleteHandler(requester);
}

int32_t cAIRequester::SetEventCallback(tAIEventCallback callback) {
    mEventCallback = callback;
    return 1;
}

int32_t cAIRequester::SetUserData(cAIRequester* requester, void* data) {
    if (!IsRequesterValid(requester))
        return 0;
    requester->mUserData = data;
    return 1;
}

void* cAIRequester::GetUserData(cAIRequester* requester) {
    return IsRequesterValid(requester) ? requester->mUserData : nullptr;
}

int64_t cAIRequester::SendEvent(uint32_t code, void* data) {
    if (mEventCallback == nullptr)
        return 0;
    return int32_t(mEventCallback(this, code, data));
}

int32_t cAIRequester::SendRefresh(cAIRequester* requester) {
    if (IsRequesterValid(requester))
        requester->SendEvent(100, nullptr);
    return 1;
}

int32_t cAIRequester::BeginUpdate(cAIRequester* requester) {
    if (requester == nullptr)
        return 0;
    return ++requester->mUpdateLock;
}

int32_t cAIRequester::EndUpdate(cAIRequester* requester) {
    if (requester == nullptr)
        return 0;
    if (requester->mUpdateLock <= 0)
        return requester->mUpdateLock;
    if (requester->mUpdateLock == 1 && requester->mPaintPending) {
        // The pending paint goes into the back buffer before the flush shows it; the requester's updates are no
        // longer held for it, so it is painted rather than put off again.
        requester->mUpdateLock = 0;
        requester->mPaintPending = false;
        if (requester->mOpen && requester->mPaintHandler != nullptr) {
            const cRequesterRef self{requester, requester->mSerial};
            requester->mPaintHandler(requester, requester->mPaintLeft, requester->mPaintTop,
                                     requester->mPaintRight - requester->mPaintLeft + 1,
                                     requester->mPaintBottom - requester->mPaintTop + 1);
            if (!self.StillThere())
                return 0;
        }
        requester->mUpdateLock = 1;
    }
    if (--requester->mUpdateLock == 0 && requester->mFlushPending) {
        requester->mFlushPending = false;
        if (requester->mOpen && requester->mFlushHandler != nullptr)
            requester->mFlushHandler(requester, requester->mDirtyLeft, requester->mDirtyTop,
                                     requester->mDirtyRight - requester->mDirtyLeft + 1,
                                     requester->mDirtyBottom - requester->mDirtyTop + 1);
    }
    return requester->mUpdateLock;
}

void cAIRequester::SetPaintHandler(cAIRequester* requester, tAIPaintHandler handler) {
    if (requester != nullptr)
        requester->mPaintHandler = handler;
}

void cAIRequester::AddPendingRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    if (width <= 0 || height <= 0)
        return;
    const int32_t right = int32_t(std::min<int64_t>(int64_t(x) + width - 1, INT32_MAX));
    const int32_t bottom = int32_t(std::min<int64_t>(int64_t(y) + height - 1, INT32_MAX));
    if (!mPaintPending) {
        mPaintLeft = x;
        mPaintTop = y;
        mPaintRight = right;
        mPaintBottom = bottom;
        mPaintPending = true;
        return;
    }
    mPaintLeft = std::min(mPaintLeft, x);
    mPaintTop = std::min(mPaintTop, y);
    mPaintRight = std::max(mPaintRight, right);
    mPaintBottom = std::max(mPaintBottom, bottom);
}

void cAIRequester::AddDirtyRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (!mFlushPending) {
        mDirtyLeft = left;
        mDirtyTop = top;
        mDirtyRight = right;
        mDirtyBottom = bottom;
        mFlushPending = true;
        return;
    }
    mDirtyLeft = std::min(mDirtyLeft, left);
    mDirtyTop = std::min(mDirtyTop, top);
    mDirtyRight = std::max(mDirtyRight, right);
    mDirtyBottom = std::max(mDirtyBottom, bottom);
}

int32_t cAIRequester::SetSizable(bool on) {
    if (on) {
        mFlags |= kSizable;
        if (HasSystemGadget(this, kSizingGadget))
            return 1;
        if (RenameSystemGadget(this, kSizingOffGadget, kSizingGadget)) {
            LayoutSystemGadgets();
            DrawSystemGadgets();
        }
        mResizeHandler = DefaultResizeHandler;
        return 1;
    }
    mFlags &= ~kSizable;
    if (HasSystemGadget(this, kSizingOffGadget))
        return 1;
    if (!RenameSystemGadget(this, kSizingGadget, kSizingOffGadget))
        return 0;
    LayoutSystemGadgets();
    DrawSystemGadgets();
    mResizeHandler = nullptr;
    return 1;
}

void cAIRequester::Grab(int32_t argument) {
    if (gGrabHook != nullptr)
        gGrabHook(mBackBuffer, argument);
}

void SetGrabHook(tAIGrabHook hook) {
    gGrabHook = hook;
}

int32_t DefaultDeleteHandler(cAIRequester* requester) {
    if (!IsRequesterValid(requester) || requester->mDeletePending || requester->mDeleting)
        return 0;
    const cRequesterRef ref{requester, requester->mSerial};
    requester->mDeletePending = true;
    if (requester->mEventCallback == nullptr || requester->SendEvent(99, nullptr) == 0) {
        if (ref.StillThere())
            requester->mDeletePending = false;
        return 0;
    }
    if (!ref.StillThere())
        return 0;

    requester->Close();
    if (!ref.StillThere())
        return 0;
    cAIWindowGeometry geometry = InnerGeometry(requester);
    requester->mDeleting = true;
    const int64_t answer = requester->mEventCallback != nullptr ? requester->SendEvent(101, &geometry) : 0;
    if (!ref.StillThere())
        return 0;
    if (answer == 0 && !gQuitting) {
        requester->mDeletePending = false;
        requester->mDeleting = false;
        return 0;
    }
    cAIRequester::Hide(requester);
    if (!ref.StillThere())
        return 0;
    delete requester;
    return 1;
}

int32_t DefaultCloseHandler(cAIRequester* requester) {
    if (!IsRequesterValid(requester) || requester->mDeletePending || requester->mDeleting)
        return 0;
    const cRequesterRef ref{requester, requester->mSerial};
    cAIWindowGeometry geometry = InnerGeometry(requester);
    const bool hasCallback = requester->mEventCallback != nullptr;
    const int64_t answer = hasCallback ? requester->SendEvent(104, &geometry) : 0;
    if ((!hasCallback || answer == 0 || geometry.refuse) && !gQuitting)
        return 0;
    if (ref.StillThere())
        DefaultDeleteHandler(requester);
    return 1;
}

int32_t DefaultDepthHandler(cAIRequester* requester) {
    if (!IsRequesterValid(requester))
        return 0;
    const cRequesterRef ref{requester, requester->mSerial};
    cAIRequester* record[1] = {requester};
    if (requester->SendEvent(109, record) != 0 && ref.StillThere())
        SendRequesterToBackOfLevel(requester);
    return 1;
}

cAIRequester* DefaultMoveHandler(cAIRequester* requester, int32_t* x, int32_t* y) {
    if (!IsRequesterValid(requester))
        return nullptr;
    if (requester->mMaximised && !LeaveMaximised(requester, true))
        return IsRequesterValid(requester) ? requester : nullptr;
    int32_t pointerX = 0, pointerY = 0;
    GetPointerPosition(pointerX, pointerY);
    const bool control = (GetHeldModifiers() & 0x2) != 0;
    cAIMoveEvent move{requester, *x + requester->mInnerLeft, *y + requester->mInnerTop, false, pointerX, pointerY,
                      control};
    requester->SendEvent(108, &move);
    cAIRequester* target = move.requester;
    if (!IsRequesterValid(target))
        return nullptr;
    *x = move.x - target->mInnerLeft;
    *y = move.y - target->mInnerTop;
    return target;
}

cAIRequester* DefaultResizeHandler(cAIRequester* requester, int32_t* x, int32_t* y, int32_t* w, int32_t* h,
                                   uint32_t edges) {
    if (!IsRequesterValid(requester) || !LeaveMaximised(requester, false))
        return nullptr;
    const cRequesterRef ref{requester, requester->mSerial};
    const int32_t extraWidth = requester->mWidth - requester->mInnerWidth;
    const int32_t extraHeight = requester->mHeight - requester->mInnerHeight;
    const int32_t innerX = *x + requester->mInnerLeft;
    const int32_t innerY = *y + requester->mInnerTop;
    const int32_t innerW = *w - extraWidth;
    const int32_t innerH = *h - extraHeight;
    if (edges == 0) {
        cAILayoutRect rect(innerX, innerY, std::max(innerW, 1), std::max(innerH, 1), 0);
        requester->SendEvent(105, &rect);
        return nullptr;
    }
    cAILayoutRect rect(innerX, innerY, innerW, innerH, edges & ~1u);
    requester->SendEvent(107, &rect);
    if (!ref.StillThere())
        return nullptr;
    // The edges opposite the dragged ones stay where they were proposed.
    int32_t left = innerX;
    int32_t top = innerY;
    if ((edges & 0x2) != 0)
        left = innerX + innerW - rect.width;
    if ((edges & 0x8) != 0)
        top = innerY + innerH - rect.height;
    *x = left - requester->mInnerLeft;
    *y = top - requester->mInnerTop;
    *w = rect.width + extraWidth;
    *h = rect.height + extraHeight;
    return requester;
}

int32_t DefaultTextHandler(const cWString& text, int32_t, cAIRequester* requester, int32_t keyCode, int32_t modifiers) {
    if (!IsRequesterValid(requester))
        return 0;
    cAITypedText typed{text, modifiers, keyCode};
    requester->SendEvent(230, &typed);
    return 1;
}

int32_t ForEachRequester(tAIRequesterVisitor function, void* userData) {
    std::vector<cRequesterRef> refs;
    for (cAIRequester* requester = GetBackRequester(); requester != nullptr; requester = requester->mFrontLink)
        refs.push_back({requester, requester->mSerial});
    for (const cRequesterRef& ref : refs) {
        if (!ref.StillThere())
            continue;
        if (int32_t answer = function(ref.requester, userData); answer != 0)
            return answer;
    }
    return 0;
}

int32_t BroadcastEvent(uint32_t code, void* data) {
    std::vector<cRequesterRef> refs = SnapshotRegistry();
    for (auto it = refs.rbegin(); it != refs.rend(); ++it)
        if (it->StillThere())
            it->requester->SendEvent(code, data);
    return 1;
}

void NotifyCurrentClipUpdated() {
    SendToAllInCreationOrder(125);
}

void NotifyCurrentClipChanged() {
    SendToAllInCreationOrder(126);
}

void NotifyRegisteredPanels(int32_t event) {
    if (event != kClipChangedInputKind) {
        SendToAllInCreationOrder(uint32_t(event));
        return;
    }
    // The clip change is an input kind: each window's input handler turns it into its own event (110).
    for (const cRequesterRef& ref : SnapshotRegistry())
        if (ref.StillThere() && ref.requester->mInputHandler != nullptr)
            ref.requester->mInputHandler(ref.requester, nullptr, kClipChangedInputKind);
}

void BroadcastVideoSource(int32_t device, int32_t input, int32_t mode) {
    cAIVideoSource source{device, input, mode};
    ForEachRequester(
        [](cAIRequester* requester, void* data) -> int32_t {
            auto* value = static_cast<cAIVideoSource*>(data);
            if (value->device == kNoVideoSource)
                requester->SendEvent(kEventNoVideoSource, nullptr);
            else
                requester->SendEvent(kEventVideoSource, value);
            return 0;
        },
        &source);
}
