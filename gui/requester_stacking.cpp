// Order on screen and visibility of requesters: the window list, show and hide, hit testing.
#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/geometry.h"
#include "gui/button.h"
#include "gui/interface_scale.h"
#include "gui/requester.h"
#include "shell/desktop_services.h"
#include "shell/main_window.h"

namespace {

cAIRequester* gBackMost = nullptr;  // window list head
cAIRequester* gFrontMost = nullptr; // window list tail
tAIUncoverHook gUncoverHook = nullptr;

constexpr int32_t kWaitCursor = 2;
constexpr uint32_t kPanelProject = 0x2;
constexpr uint32_t kPanelFloating = 0x4;
constexpr uint32_t kPanelDocked = 0x8;
constexpr uint32_t kPanelHiddenAux = 0x10;

// A requester and the serial it had when a walk began, so a record freed and replaced at the same address by a
// callback is not mistaken for the one that was there.
struct cRequesterRef {
    cAIRequester* requester;
    int32_t serial;
    bool StillThere() const { return IsRequesterValid(requester) && requester->mSerial == serial; }
};

bool IsFree(const cAIRequester* requester) {
    return requester->mBin == nullptr && requester->mParentGadget == nullptr;
}

bool IsLinked(const cAIRequester* requester) {
    return requester->mFrontLink != nullptr || requester->mBackLink != nullptr || gBackMost == requester;
}

// Links the requester into the window list just behind `front` (at the front end when `front` is null).
void LinkBehind(cAIRequester* requester, cAIRequester* front) {
    cAIRequester* back = front != nullptr ? front->mBackLink : gFrontMost;
    requester->mFrontLink = front;
    requester->mBackLink = back;
    if (front != nullptr)
        front->mBackLink = requester;
    else
        gFrontMost = requester;
    if (back != nullptr)
        back->mFrontLink = requester;
    else
        gBackMost = requester;
}

// Sends the whole frame to the screen, or collects it while updates are locked.
void FlushWhole(cAIRequester* requester) {
    if (!requester->mOpen)
        return;
    if (requester->mUpdateLock > 0) {
        requester->AddDirtyRect(0, 0, requester->mWidth - 1, requester->mHeight - 1);
        return;
    }
    if (requester->mFlushHandler != nullptr)
        requester->mFlushHandler(requester, 0, 0, requester->mWidth, requester->mHeight);
}

void Uncover(cAIRequester* stop, const cAIRequester* area, bool fromFront) {
    if (gUncoverHook != nullptr)
        gUncoverHook(stop, area->mX, area->mY, area->mWidth, area->mHeight, fromFront);
}

// A title bar left beyond the virtual screen (a monitor went away) is pulled back where it can be reached.
void PullTitleBarIntoScreen(cAIRequester* member) {
    const cDisplayRecord* display = GetMainDisplay();
    if (display == nullptr || cAIRequester::FindGadget(member, cAIRequester::kTitleGadget) == nullptr)
        return;
    if (member->mX <= display->virtualWidth - 30 && member->mY <= display->virtualHeight - 25)
        return;
    int32_t x = std::min({member->mX, display->virtualWidth - 30, display->width - UiScale(10)});
    int32_t y = std::min({member->mY, display->virtualHeight - 25, display->height - UiScale(5)});
    x = std::max(x, UiScale(10) - member->mWidth);
    y = std::max(y, UiScale(10) - member->mHeight);
    const int32_t oldX = member->mX;
    const int32_t oldY = member->mY;
    member->mX = x;
    member->mY = y;
    if (member->mShown && member->mOpen) {
        FlushWhole(member);
        if (gUncoverHook != nullptr)
            gUncoverHook(member, oldX, oldY, member->mWidth, member->mHeight, false);
    }
}

std::vector<cRequesterRef> SnapshotBackToFront() {
    std::vector<cRequesterRef> refs;
    for (cAIRequester* requester = gBackMost; requester != nullptr; requester = requester->mFrontLink)
        refs.push_back({requester, requester->mSerial});
    return refs;
}

bool HiddenByHideAll(const cAIRequester* requester, int32_t level) {
    return requester->mShown && requester->mLevel <= level && (requester->mFlags & cAIRequester::kKeepOnHideAll) == 0;
}

} // namespace

cAIRequester* GetBackRequester() {
    return gBackMost;
}

cAIRequester* GetFrontRequester() {
    return gFrontMost;
}

void SetUncoverAreaHook(tAIUncoverHook hook) {
    gUncoverHook = hook;
}

void cAIRequester::Unlink(cAIRequester* requester) {
    if (requester == nullptr || !IsLinked(requester))
        return;
    if (requester->mFrontLink != nullptr)
        requester->mFrontLink->mBackLink = requester->mBackLink;
    else
        gFrontMost = requester->mBackLink;
    if (requester->mBackLink != nullptr)
        requester->mBackLink->mFrontLink = requester->mFrontLink;
    else
        gBackMost = requester->mFrontLink;
    requester->mFrontLink = nullptr;
    requester->mBackLink = nullptr;
}

void cAIRequester::InsertByLevel(cAIRequester* requester) {
    if (requester == nullptr || !IsFree(requester) || IsLinked(requester))
        return;
    const int32_t level = requester->mLevel;
    if (gFrontMost == nullptr || gFrontMost->mLevel >= level) {
        LinkBehind(requester, nullptr);
        return;
    }
    cAIRequester* member = gFrontMost;
    while (member != nullptr && member->mLevel < level)
        member = member->mBackLink;
    if (member == nullptr)
        LinkBehind(requester, gBackMost);
    else
        LinkBehind(requester, member->mFrontLink);
}

void cAIRequester::SetLevel(cAIRequester* requester, int32_t level) {
    if (!IsRequesterValid(requester) || !IsFree(requester))
        return;
    requester->mLevel = level;
    const cAIRequester* back = requester->mBackLink;
    const cAIRequester* front = requester->mFrontLink;
    if ((back == nullptr || back->mLevel >= level) && (front == nullptr || front->mLevel <= level))
        return;
    Unlink(requester);
    InsertByLevel(requester);
    if (requester->mShown && requester->mOpen)
        Uncover(requester->mBackLink, requester, true);
}

void cAIRequester::BringToFront(cAIRequester* requester, bool) {
    if (!IsRequesterValid(requester) || (requester->mFlags & kStaysBehind) != 0)
        return;
    // Re-sorting a child among its parent gadget's requesters and the title flash come with those parts of the
    // toolkit.
    if (!IsFree(requester))
        return;
    const cAIRequester* front = requester->mFrontLink;
    if (front == nullptr || front->mLevel < requester->mLevel)
        return;
    Unlink(requester);
    InsertByLevel(requester);
    FlushWhole(requester);
}

void cAIRequester::SendToBack(cAIRequester* requester) {
    if (!IsRequesterValid(requester) || !requester->mOpen || !IsFree(requester))
        return;
    const cAIRequester* back = requester->mBackLink;
    if (back == nullptr || back->mLevel > requester->mLevel)
        return;
    Unlink(requester);
    cAIRequester* member = gBackMost;
    while (member != nullptr && member->mLevel > requester->mLevel)
        member = member->mFrontLink;
    LinkBehind(requester, member);
    if (requester->mShown)
        Uncover(requester, requester, true);
}

void cAIRequester::Show(cAIRequester* requester) {
    ShowEx(requester, false);
}

void cAIRequester::ShowEx(cAIRequester* requester, bool alone) {
    if (!IsRequesterValid(requester) || requester->mShown)
        return;
    if (alone) {
        requester->mShown = true;
        FlushWhole(requester);
        return;
    }
    const cRequesterRef ref{requester, requester->mSerial};
    std::vector<cRequesterRef> refs = SnapshotBackToFront();
    for (auto it = refs.rbegin(); it != refs.rend(); ++it) {
        if (!it->StillThere())
            continue;
        PullTitleBarIntoScreen(it->requester);
        if (!it->StillThere() || it->requester->mShown)
            continue;
        it->requester->mShown = true;
        FlushWhole(it->requester);
    }
    if (!ref.StillThere())
        return;
    if ((requester->mFlags & kStaysBehind) != 0)
        SendToBack(requester);
    else if ((requester->mFlags & kFrontOnOpen) != 0)
        BringToFront(requester, false);
}

void cAIRequester::Hide(cAIRequester* requester) {
    if (!IsRequesterValid(requester) || !requester->mShown)
        return;
    // Clearing the grab comes with the input state; redrawing a child's parent gadget with the gadget painter.
    requester->mShown = false;
    if (IsFree(requester))
        Uncover(requester->mFrontLink, requester, false);
}

bool cAIRequester::HitTest(const cAIRequester* requester, int32_t x, int32_t y) {
    return requester != nullptr && requester->mShown && requester->mOpen &&
           (requester->mFlags & kPointerTransparent) == 0 && x >= requester->mX && y >= requester->mY &&
           x - requester->mX < requester->mWidth && y - requester->mY < requester->mHeight;
}

bool cAIRequester::ScreenToLocal(const cAIRequester* requester, cPoint2D screen, cPoint2D* local) {
    if (requester == nullptr || std::isnan(screen.x) || std::isnan(screen.y))
        return false;
    double x = screen.x - requester->mX;
    double y = screen.y - requester->mY;
    for (const cAIRequester* child = requester; child->mParentGadget != nullptr && child->mParent != nullptr;
         child = child->mParent) {
        x -= child->mParentGadget->mX1 + child->mParent->mX;
        y -= child->mParentGadget->mY1 + child->mParent->mY;
    }
    if (local != nullptr)
        *local = cPoint2D(x, y);
    return x >= 0 && y >= 0 && x < requester->mWidth && y < requester->mHeight;
}

bool cAIRequester::ScreenToLocalInt(const cAIRequester* requester, int32_t x, int32_t y, int32_t* localX,
                                    int32_t* localY) {
    if (requester == nullptr)
        return false;
    int32_t lx = x - requester->mX;
    int32_t ly = y - requester->mY;
    for (const cAIRequester* child = requester; child->mParentGadget != nullptr && child->mParent != nullptr;
         child = child->mParent) {
        lx -= child->mParentGadget->mX1 + child->mParent->mX;
        ly -= child->mParentGadget->mY1 + child->mParent->mY;
    }
    if (localX != nullptr)
        *localX = lx;
    if (localY != nullptr)
        *localY = ly;
    return lx >= 0 && ly >= 0 && lx < requester->mWidth && ly < requester->mHeight;
}

void InsertRequesterAtLevel(cAIRequester* requester) {
    cAIRequester::Unlink(requester);
    cAIRequester::InsertByLevel(requester);
}

void SendRequesterToBackOfLevel(cAIRequester* requester) {
    cAIRequester::SendToBack(requester);
}

void UnlinkRequester(cAIRequester* requester) {
    cAIRequester::Unlink(requester);
}

int32_t HideRequestersUpTo(int32_t level) {
    int32_t count = 0;
    for (const cRequesterRef& ref : SnapshotBackToFront()) {
        if (!ref.StillThere() || !HiddenByHideAll(ref.requester, level))
            continue;
        ++count;
        cAIRequester::Hide(ref.requester);
    }
    return count;
}

int32_t ShowAllRequesters() {
    int32_t count = 0;
    for (const cRequesterRef& ref : SnapshotBackToFront()) {
        if (!ref.StillThere() || ref.requester->mShown)
            continue;
        ref.requester->mShown = true;
        FlushWhole(ref.requester);
        ++count;
    }
    return count;
}

void ToggleShownRequesters() {
    const int32_t previousCursor = SetCursorShape(kWaitCursor);
    bool anyShown = false;
    for (const cAIRequester* member = gBackMost; member != nullptr && !anyShown; member = member->mFrontLink)
        anyShown = HiddenByHideAll(member, 0);
    if (anyShown)
        HideRequestersUpTo(0);
    else
        ShowAllRequesters();
    SetCursorShape(previousCursor);
}

void LockAllRequesterUpdates() {
    for (cAIRequester* member = gBackMost; member != nullptr; member = member->mFrontLink)
        cAIRequester::BeginUpdate(member);
}

cAIRequester* RequesterAt(int32_t x, int32_t y) {
    // Descending into the child requesters of an area gadget comes with child attachment.
    for (cAIRequester* member = gFrontMost; member != nullptr; member = member->mBackLink)
        if (cAIRequester::HitTest(member, x, y))
            return member;
    return nullptr;
}

cAIRequester* FindModalRequester() {
    for (cAIRequester* member = gFrontMost; member != nullptr; member = member->mBackLink)
        if ((member->mFlags & cAIRequester::kModal) != 0)
            return member;
    return nullptr;
}

int32_t GetPanelState(const cAIRequester* requester) {
    if (requester == nullptr || (requester->mPanelFlags & kPanelProject) == 0)
        return 1;
    if ((requester->mPanelFlags & kPanelHiddenAux) != 0)
        return 0;
    if ((requester->mPanelFlags & kPanelDocked) != 0 && (requester->mPanelFlags & kPanelFloating) == 0)
        return 2;
    return 1;
}

namespace {

constexpr int32_t kSizingInput = 6;
constexpr int32_t kPointerMoveInput = 7;
constexpr int32_t kRefreshInput = 12;
constexpr uint32_t kNotifyPointerMove = 0x1;
constexpr uint32_t kNotifySizing = 0x2 | 0x4;

std::vector<cAIRefreshListener> gRefreshListeners;

std::vector<cRequesterRef> SnapshotRegistry() {
    const cPointerArray& registry = GetRequesterRegistry();
    std::vector<cRequesterRef> refs;
    refs.reserve(size_t(registry.Count()));
    for (int32_t i = 0; i < registry.Count(); ++i) {
        auto* requester = static_cast<cAIRequester*>(registry[i]);
        refs.push_back({requester, requester->mSerial});
    }
    return refs;
}

// Input of the given kind to the requester, or with none to every requester whose notification flags ask for it.
void SendInputKind(cAIRequester* requester, int32_t kind, uint32_t notifyMask) {
    if (requester != nullptr) {
        if (IsRequesterValid(requester) && requester->mInputHandler != nullptr)
            requester->mInputHandler(requester, nullptr, kind);
        return;
    }
    for (const cRequesterRef& ref : SnapshotRegistry())
        if (ref.StillThere() && (notifyMask == 0 || (ref.requester->mNotifyFlags & notifyMask) != 0) &&
            ref.requester->mInputHandler != nullptr)
            ref.requester->mInputHandler(ref.requester, nullptr, kind);
}

} // namespace

void BroadcastTypedText(const cWString& text, int32_t keyCode, int32_t modifiers) {
    std::vector<cRequesterRef> refs = SnapshotBackToFront();
    for (auto it = refs.rbegin(); it != refs.rend(); ++it)
        if (it->StillThere() && it->requester->mTextHandler != nullptr)
            it->requester->mTextHandler(text, 0, it->requester, keyCode, modifiers);
}

void SendPointerMoveInput(cAIRequester* requester) {
    SendInputKind(requester, kPointerMoveInput, kNotifyPointerMove);
}

void SendSizingInput(cAIRequester* requester) {
    SendInputKind(requester, kSizingInput, kNotifySizing);
}

void AddRefreshListener(const cAIRefreshListener& listener) {
    gRefreshListeners.push_back(listener);
}

int32_t RemoveRefreshListener(const cAIRefreshListener& listener) {
    for (auto it = gRefreshListeners.begin(); it != gRefreshListeners.end(); ++it)
        if (it->function == listener.function && it->object == listener.object) {
            gRefreshListeners.erase(it);
            break;
        }
    return 1;
}

void NotifyRefresh() {
    // A copy, so a listener may add or remove listeners while it runs.
    const std::vector<cAIRefreshListener> listeners = gRefreshListeners;
    for (const cAIRefreshListener& listener : listeners)
        if (listener.invoker != nullptr)
            listener.invoker(listener);
    SendInputKind(nullptr, kRefreshInput, 0);
}
