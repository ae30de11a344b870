#include "gui/requester.h"

#include <algorithm>
#include <vector>

#include "foundation/geometry.h"
#include "gui/button.h"
#include "gui/color_scheme.h"
#include "gui/interface_scale.h"
#include "gui/layout_rect.h"
#include "image/rgba_block.h"

namespace {

constexpr int32_t kReqBackgroundColor = 10;

int32_t gRequesterSerial = 0;
cPointerArray gRegistry; // every requester, creation order
cAIRequester* gActive = nullptr;
bool gQuitting = false;
tAIGrabHook gGrabHook = nullptr;

// A requester and the serial it had when a walk began: a record freed and replaced at the same address by a
// callback is not mistaken for the one that was there.
struct cRequesterRef {
    cAIRequester* requester;
    int32_t serial;
    bool StillThere() const { return IsRequesterValid(requester) && requester->mSerial == serial; }
};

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

std::vector<cRequesterRef> SnapshotRegistry() {
    std::vector<cRequesterRef> refs;
    refs.reserve(size_t(gRegistry.Count()));
    for (int32_t i = 0; i < gRegistry.Count(); ++i) {
        auto* requester = static_cast<cAIRequester*>(gRegistry[i]);
        refs.push_back({requester, requester->mSerial});
    }
    return refs;
}

void SendToAllInCreationOrder(uint32_t code) {
    for (const cRequesterRef& ref : SnapshotRegistry())
        if (ref.StillThere())
            ref.requester->SendEvent(code, nullptr);
}

// Gives a frame gadget its other identifier (maximise and restore, sizing on and off). The frame layout and its
// redraw follow once the frame painter exists.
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

bool HasSystemGadget(const cAIRequester* requester, int32_t id) {
    for (int32_t i = 0; i < requester->mSystemGadgets.Count(); ++i)
        if (static_cast<cAIButton*>(requester->mSystemGadgets[i])->mId == id)
            return true;
    return false;
}

// A move or resize of a maximised requester first asks to restore it (event 121). False when that was refused or
// the requester went away.
bool LeaveMaximised(cAIRequester* requester) {
    if (!requester->mMaximised)
        return true;
    const cRequesterRef ref{requester, requester->mSerial};
    if (requester->mEventCallback == nullptr || requester->SendEvent(121, nullptr) == 0 || !ref.StillThere())
        return false;
    requester->mMaximised = false;
    RenameSystemGadget(requester, cAIRequester::kRestoreGadget, cAIRequester::kMaximiseGadget);
    return true;
}

} // namespace

cAIRequester::cAIRequester() : mSerial(gRequesterSerial++), mBackgroundColor(GetSchemeColor(kReqBackgroundColor)) {
    gRegistry.Append(this);
}

cAIRequester::~cAIRequester() {
    // Leaving a bin comes with docking. A child leaves its parent gadget's list of attached requesters, so the
    // gadget never holds the freed record.
    if (mBin == nullptr && mParentGadget == nullptr && mShown)
        Hide(this);
    if (mParentGadget != nullptr)
        mParentGadget->DetachRequester(this);
    // Unlinked and no longer active in every case, so no list or pointer keeps the freed record.
    Unlink(this);
    if (gActive == this)
        gActive = GetBackRequester();
    DeleteGadgets(this);
    DeleteSystemGadgets(this);
    DropBackBuffers(this);
    gRegistry.Remove(this);
    mSerial = -1;
}

bool IsRequesterValid(const cAIRequester* requester) {
    return requester != nullptr && gRegistry.IndexOf(requester) >= 0;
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

    auto* requester = new cAIRequester;
    const bool child = (flags & R::kCreateChild) != 0;
    requester->mWidth = frameWidth;
    requester->mHeight = frameHeight;
    requester->mFlags = requesterFlags;
    requester->mLevel = level;
    if (!child) {
        requester->mOpen = true;
        requester->mBackBuffer = new cRGBABlock(frameWidth, frameHeight);
        requester->mSaveBuffer = new cRGBABlock(frameWidth, frameHeight);
        // Text entry in progress ends and the frame is drawn here once text fields and the frame painter exist.
    }
    InsertRequesterAtLevel(requester);
    if (!child)
        gActive = requester;

    cAIRequester::CreateSystemGadgets(requester, mask);
    if (cAIButton* titleGadget = cAIRequester::FindGadget(requester, R::kTitleGadget);
        titleGadget != nullptr && !title.IsEmpty())
        titleGadget->mLabel = title;

    requester->mEventCallback = callback;
    requester->mInnerWidth = width;
    requester->mInnerHeight = height;
    switch (border) {
    case eBorder::kNone:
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
    requester->mSavedWidth = width;
    requester->mSavedHeight = height;

    // The pointer dispatcher comes with event dispatch.
    requester->mCloseHandler = DefaultCloseHandler;
    requester->mDeleteHandler = DefaultDeleteHandler;
    requester->mDepthHandler = DefaultDepthHandler;
    requester->mTextHandler = DefaultTextHandler;
    requester->mMoveHandler = DefaultMoveHandler;
    if ((flags & R::kCreateSizable) != 0)
        requester->mResizeHandler = DefaultResizeHandler;

    // Placement at the pointer and by the popup position, and the clamping into the monitors, come with the
    // geometry operations; until then the requested position is taken as it is.
    requester->mX = x - requester->mInnerLeft;
    requester->mY = y - requester->mInnerTop;

    const cRequesterRef ref{requester, requester->mSerial};
    if ((options & R::kOptionNoRefresh) == 0 && callback != nullptr) {
        requester->SendEvent(100, nullptr);
        if (!ref.StillThere())
            return nullptr; // the owner deleted it while adding its gadgets
    }

    if ((flags & R::kCreateUpdateLocked) != 0 || (options & R::kOptionUpdateLocked) != 0)
        cAIRequester::BeginUpdate(requester);

    if (child)
        return requester;
    requester->mShown = true;
    if ((requester->mFlags & R::kStaysBehind) != 0)
        SendRequesterToBackOfLevel(requester);
    if ((requester->mFlags & R::kFrontOnOpen) != 0)
        InsertRequesterAtLevel(requester);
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
    if (--requester->mUpdateLock == 0 && requester->mFlushPending) {
        requester->mFlushPending = false;
        if (requester->mOpen && requester->mFlushHandler != nullptr)
            requester->mFlushHandler(requester, requester->mDirtyLeft, requester->mDirtyTop,
                                     requester->mDirtyRight - requester->mDirtyLeft + 1,
                                     requester->mDirtyBottom - requester->mDirtyTop + 1);
    }
    return requester->mUpdateLock;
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
        RenameSystemGadget(this, kSizingOffGadget, kSizingGadget);
        mResizeHandler = DefaultResizeHandler;
        return 1;
    }
    mFlags &= ~kSizable;
    if (HasSystemGadget(this, kSizingOffGadget))
        return 1;
    if (!RenameSystemGadget(this, kSizingGadget, kSizingOffGadget))
        return 0;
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

    // Closing proper (event 129 and the redraw behind) comes with the open/close operations; here the requester
    // gives up its back buffers.
    DropBackBuffers(requester);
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
    requester->mShown = false;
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
    if (requester->mMaximised && !LeaveMaximised(requester))
        return IsRequesterValid(requester) ? requester : nullptr;
    // The pointer position and the Control key of the drag come with the toolkit's input state.
    cAIMoveEvent move{requester, *x + requester->mInnerLeft, *y + requester->mInnerTop, false, 0, 0, false};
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
    if (!IsRequesterValid(requester) || !LeaveMaximised(requester))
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

void BroadcastValueTriple(int32_t a, int32_t b, int32_t c) {
    struct cTriple {
        int32_t a, b, c;
    } triple{a, b, c};
    ForEachRequester(
        [](cAIRequester* requester, void* data) -> int32_t {
            auto* value = static_cast<cTriple*>(data);
            if (value->a == 0xFFFF)
                requester->SendEvent(250, nullptr);
            else
                requester->SendEvent(251, value);
            return 0;
        },
        &triple);
}
