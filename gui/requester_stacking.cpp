// Order on screen and visibility of requesters: the window list, show and hide, hit testing.
#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/geometry.h"
#include "foundation/system_info.h"
#include "foundation/thread.h"
#include "gui/background_effect.h"
#include "gui/button.h"
#include "gui/input_state.h"
#include "gui/interface_scale.h"
#include "gui/internal/requester_ref.h"
#include "gui/internal/toolkit_codes.h"
#include "gui/requester.h"
#include "gui/string_gadget.h"
#include "gui/toolkit_seams.h"
#include "image/rgba_block.h"
#include "shell/desktop_services.h"
#include "shell/main_window.h"
#include "shell/program_settings.h"

namespace {

cAIRequester* gBackMost = nullptr;  // window list head
cAIRequester* gFrontMost = nullptr; // window list tail

constexpr uint32_t kPanelProject = 0x2;
constexpr uint32_t kPanelFloating = 0x4;
constexpr uint32_t kPanelDocked = 0x8;
constexpr uint32_t kPanelHiddenAux = 0x10;

constexpr uint32_t kNoTextEntryEnd = 0x2;
constexpr uint32_t kNotDimmed = 0x2 | 0x8;
constexpr double kTitleFlashSeconds = 0.2;

constexpr uint32_t kEventDemote = 113;
constexpr uint32_t kEventMaximise = 114;
constexpr uint32_t kEventCollapse = 132;
constexpr uint32_t kEventCollapsed = 134;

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

// Sends the whole frame through the flush handler (which collects it while updates are locked).
void FlushWhole(cAIRequester* requester) {
    requester->FlushRect(0, 0, requester->mWidth, requester->mHeight);
}

// Repaints what lies behind the requester's frame rectangle, from the back up to `stop`.
void UncoverFrame(cAIRequester* stop, const cAIRequester* area) {
    UncoverArea(stop, area->mX, area->mY, area->mWidth, area->mHeight);
}

// Repaints the requester's frame rectangle from the front-most requester back to `stop`.
void UncoverFrameFromFront(cAIRequester* stop, const cAIRequester* area) {
    UncoverAreaFromFront(stop, area->mX, area->mY, area->mWidth, area->mHeight);
}

bool MaximiseModeOn() {
    return ToolkitSeams().isMaximiseModeOn != nullptr && ToolkitSeams().isMaximiseModeOn();
}

int32_t ModeMessageNesting() {
    return ToolkitSeams().getModeMessageNesting != nullptr ? ToolkitSeams().getModeMessageNesting() : 0;
}

cAIRequester* GrabRequester() {
    return GetGrabRequester();
}

int32_t PollInputOnce() {
    return PollInput(0);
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
        UncoverArea(member, oldX, oldY, member->mWidth, member->mHeight);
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
        UncoverFrameFromFront(requester->mBackLink, requester);
}

namespace {

// A child goes before the first requester of its parent gadget with a lower level, so the gadget's list stays sorted
// by level like the window list.
void ResortChild(cAIRequester* child) {
    cPointerArray& siblings = child->mParentGadget->mAttached;
    if (siblings.Remove(child) == 0)
        return;
    int32_t index = 0;
    while (index < siblings.Count() && static_cast<cAIRequester*>(siblings[index])->mLevel >= child->mLevel)
        ++index;
    siblings.InsertAt(index, child);
    if (child->mOpen && child->mParent != nullptr && child->mParent->mOpen)
        FlushWhole(child);
}

// Makes the title bar blink for a moment so the user sees which window was meant. Input is polled in between, so
// the requester may go away or lose its buffers on the way.
void FlashTitle(cAIRequester* requester) {
    const cRequesterRef ref{requester, requester->mSerial};
    ShowAllRequesters();
    if (!ref.StillThere())
        return;
    if (requester->mBin != nullptr && ToolkitSeams().showBin != nullptr) {
        ToolkitSeams().showBin(requester->mBin, false);
        if (!ref.StillThere())
            return;
    }
    const double end = nOS::GetMonotonicTime() + kTitleFlashSeconds;
    while (nOS::GetMonotonicTime() < end) {
        for (int32_t half = 0; half < 2; ++half) {
            const cAIButton* title = cAIRequester::FindGadget(requester, cAIRequester::kTitleGadget);
            if (title == nullptr || requester->mBackBuffer == nullptr)
                return;
            requester->mBackBuffer->InvertRect(title->mX1, title->mY1, title->mX2, title->mY2);
            requester->FlushGadget(title);
            nOS::Sleep(2);
        }
        PollInputOnce();
        if (!ref.StillThere())
            return;
    }
}

} // namespace

void cAIRequester::BringToFront(cAIRequester* requester, bool flash) {
    if (!IsRequesterValid(requester) || (requester->mFlags & kStaysBehind) != 0)
        return;
    if (requester->mParentGadget != nullptr) {
        ResortChild(requester);
    } else if (requester->mBin == nullptr) {
        const cAIRequester* front = requester->mFrontLink;
        if (front != nullptr && front->mLevel >= requester->mLevel) {
            Unlink(requester);
            InsertByLevel(requester);
            if (requester->mOpen)
                FlushWhole(requester);
        }
    }
    if (flash && IsRequesterValid(requester) && requester->mOpen && FindGadget(requester, kTitleGadget) != nullptr)
        FlashTitle(requester);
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
        UncoverFrameFromFront(requester, requester);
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
    if (GrabRequester() == requester) {
        SetGrabRequester(nullptr);
        if (!IsRequesterValid(requester) || !requester->mShown)
            return;
    }
    requester->mShown = false;
    if (requester->mParentGadget != nullptr) {
        if (IsRequesterValid(requester->mParent))
            requester->mParent->RedrawGadget(requester->mParentGadget);
    } else if (requester->mBin == nullptr && IsLinked(requester)) {
        // A child taken off its dying area is in no window list: it covered nothing on the screen.
        UncoverFrame(requester->mFrontLink, requester);
    }
}

bool cAIRequester::HitTest(const cAIRequester* requester, int32_t x, int32_t y, bool descend) {
    if (requester == nullptr || !requester->mShown || !requester->mOpen ||
        (requester->mFlags & kPointerTransparent) != 0)
        return false;
    // Descending works in the coordinates of a child requester, through its parents; a free requester's own frame
    // position is all that counts otherwise.
    if (descend)
        return ScreenToLocalInt(requester, x, y, nullptr, nullptr);
    return x >= requester->mX && y >= requester->mY && x - requester->mX < requester->mWidth &&
           y - requester->mY < requester->mHeight;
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

namespace {

// The shown, pointer-opaque child requester of the gadget that contains the point (gadget coordinates), searched
// from the last attached, which lies on top.
cAIRequester* ChildAt(const cAIButton* gadget, int32_t x, int32_t y) {
    for (int32_t i = gadget->mAttached.Count() - 1; i >= 0; --i) {
        auto* child = static_cast<cAIRequester*>(gadget->mAttached[i]);
        if (child->mShown && (child->mFlags & cAIRequester::kPointerTransparent) == 0 && x >= child->mX &&
            y >= child->mY && x - child->mX < child->mWidth && y - child->mY < child->mHeight)
            return child;
    }
    return nullptr;
}

} // namespace

cAIRequester* RequesterAt(int32_t x, int32_t y, bool descend) {
    cAIRequester* hit = gFrontMost;
    while (hit != nullptr && !cAIRequester::HitTest(hit, x, y))
        hit = hit->mBackLink;
    if (hit == nullptr || !descend)
        return hit;
    // Into the requesters hosted by the gadget under the point, as deep as they go. The depth is bounded so a
    // child attached to its own descendant cannot hold the walk.
    int32_t localX = x - hit->mX;
    int32_t localY = y - hit->mY;
    for (int32_t depth = 0; depth < 64; ++depth) {
        const cAIButton* gadget = cAIRequester::GadgetAt(hit, localX, localY);
        if (gadget == nullptr || gadget->mAttached.Count() == 0)
            break;
        const int32_t gadgetX = localX - gadget->mX1;
        const int32_t gadgetY = localY - gadget->mY1;
        cAIRequester* child = ChildAt(gadget, gadgetX, gadgetY);
        if (child == nullptr)
            break;
        hit = child;
        localX = gadgetX - child->mX;
        localY = gadgetY - child->mY;
    }
    return hit;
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

namespace {

// Where a new frame goes: centred on the pop-up centre when one is set inside the screen, else centred on the
// screen; never further up or left than -4, so a frame larger than the screen still shows its top-left corner.
void PlaceNewFrame(cAIRequester* requester) {
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    if (const cDisplayRecord* display = GetMainDisplay(); display != nullptr) {
        screenWidth = std::min(display->width, display->usableWidth);
        screenHeight = std::min(display->height, display->usableHeight);
    }
    int32_t popupX = 0;
    int32_t popupY = 0;
    GetPopupCentre(popupX, popupY);
    const int32_t w = requester->mWidth;
    const int32_t h = requester->mHeight;
    int32_t x = (screenWidth - w) / 2;
    int32_t y = (screenHeight - h) / 2;
    if (popupX > 0 && popupX < screenWidth && popupY > 0 && popupY < screenHeight) {
        x = popupX - w / 2;
        y = popupY - h / 2;
    }
    requester->mX = std::max(x, -4);
    requester->mY = std::max(y, -4);
}

} // namespace

cAIRequester::cAIRequester(int32_t width, int32_t height, bool ownBuffers) : cAIRequester() {
    mOpen = ownBuffers;
    mWidth = width;
    mHeight = height;
    if (ownBuffers) {
        mBackBuffer = new cRGBABlock(width, height);
        mSaveBuffer = new cRGBABlock(width, height);
    }
    // The creation core replaces the inner area; these suit a plain 4-pixel border.
    mInnerWidth = width - 8;
    mInnerHeight = height - 8;
    mInnerLeft = 4;
    mInnerTop = 4;
    mFlushHandler = DefaultFlushRect;
    mCursorHandler = RequesterFrameCursor;
    mSavedWidth = width;
    mSavedHeight = height;
    PlaceNewFrame(this);
}

cAIRequester* NewTopLevelRequester(int32_t width, int32_t height, uint32_t flags, int32_t level) {
    auto* requester = new cAIRequester(width, height, true);
    requester->mLevel = level;
    requester->mFlags = flags;
    if ((flags & kNoTextEntryEnd) == 0)
        EndActiveStringGadgetEdit();
    requester->DrawFrame();
    cAIRequester::InsertByLevel(requester);
    SetActiveRequester(requester);
    return requester;
}

cAIRequester* NewSurfaceRequester(int32_t width, int32_t height) {
    auto* requester = new cAIRequester(width, height, true);
    requester->mX = 0;
    requester->mY = 0;
    requester->mInnerWidth = width;
    requester->mInnerHeight = height;
    requester->mInnerLeft = 0;
    requester->mInnerTop = 0;
    requester->mFlags = cAIRequester::kFrameless;
    requester->DrawFrame();
    requester->mShown = true;
    return requester;
}

void cAIRequester::Collapse() {
    if (mCollapsed || (mFlags & kCollapsible) == 0 || mEventCallback == nullptr)
        return;
    const cRequesterRef ref{this, mSerial};
    // The saved rectangle is what expanding brings back; a maximised requester keeps the one from before.
    if (!mMaximised) {
        mSavedX = mX + mInnerLeft;
        mSavedY = mY + mInnerTop;
        mSavedWidth = mInnerWidth;
        mSavedHeight = mInnerHeight;
    }
    if (SendEvent(kEventCollapse, nullptr) == 0 || !ref.StillThere())
        return;
    mCollapsed = true;
    ApplyBounds(mX, mY, mWidth, 2 * UiScale(2) + UiScale(22));
    if (ref.StillThere())
        SendEvent(kEventCollapsed, nullptr);
}

void cAIRequester::SetTitleSelected(bool selected) {
    if (selected)
        mFlags &= ~kFrameVariant2;
    else
        mFlags |= kFrameVariant2;
    LayoutSystemGadgets();
    DrawSystemGadgets();
}

void cAIRequester::DrawAllGadgets() {
    if (!mOpen)
        return;
    // Copies of the lists, so a draw callback that adds or removes gadgets cannot make the walk read freed slots.
    for (const cPointerArray* list : {&mSystemGadgets, &mGadgets}) {
        const cPointerArray gadgets = *list;
        for (int32_t i = 0; i < gadgets.Count(); ++i) {
            auto* gadget = static_cast<cAIButton*>(gadgets[i]);
            if (list->IndexOf(gadget) >= 0)
                gadget->Draw();
        }
    }
}

namespace {

// The background effect dims a requester lying behind the modal one (at its level or further back), unless its
// flags exempt it.
bool DimmedByModal(const cAIRequester* requester) {
    if ((requester->mFlags & kNotDimmed) != 0 || requester->mBackBuffer == nullptr)
        return false;
    const cAIRequester* modal = FindModalRequester();
    // A modal window that has closed (on its way to being deleted) dims nothing any more.
    return modal != nullptr && modal->mOpen && modal != requester && requester->mLevel >= modal->mLevel;
}

} // namespace

namespace {

// The requester whose back buffer the background effect altered last; only it can have the effect undone, so an
// undo without a matching apply never copies stale pixels back.
cRequesterRef gDimmed{nullptr, -1};

} // namespace

bool cAIRequester::ApplyDimEffect(int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!mOpen || !DimmedByModal(this))
        return false;
    if (mSaveBuffer == nullptr)
        mSaveBuffer = new cRGBABlock(mBackBuffer->Width(), mBackBuffer->Height());
    else
        mSaveBuffer->Resize(mBackBuffer->Width(), mBackBuffer->Height());
    cBackgroundEffect* effect = GetBackgroundEffect();
    BeginBackgroundEffect(effect, mBackBuffer, mSaveBuffer, x, y, width, height);
    RunBackgroundEffect(effect);
    gDimmed = {this, mSerial};
    return true;
}

bool cAIRequester::IsDimmedByModal() const {
    return mOpen && DimmedByModal(this);
}

bool cAIRequester::FlushesRectAlone() const {
    return !mOpen || !DimmedByModal(this) || BackgroundEffectIsPerPixel(GetBackgroundEffect());
}

void cAIRequester::UndoDimEffect() {
    if (gDimmed.requester != this || gDimmed.serial != mSerial)
        return;
    gDimmed = {nullptr, -1};
    if (!DimmedByModal(this) || mSaveBuffer == nullptr)
        return;
    RestoreBackgroundEffect(GetBackgroundEffect(), mSaveBuffer, mBackBuffer);
}

cAIRequester* RequesterUnderPointer(int32_t x, int32_t y) {
    if (cAIRequester* grab = GrabRequester(); grab != nullptr)
        return grab;
    return RequesterAt(x, y, true);
}

void ActivateFloatingWindow(cAIRequester* requester, bool flash) {
    if (!IsRequesterValid(requester) || ModeMessageNesting() != 0)
        return;
    if (MaximiseModeOn() && (requester->mPanelFlags & kPanelProject) != 0 &&
        (requester->mPanelFlags & kPanelDocked) == 0)
        requester->SendEvent(kEventMaximise, nullptr);
    else
        cAIRequester::BringToFront(requester, flash);
}

void DemoteMaximisedWindows() {
    // Each receiver clears its flags; one that does not is asked only once, so the loop always ends.
    std::vector<cRequesterRef> asked;
    const auto wasAsked = [&asked](const cAIRequester* member) {
        return std::any_of(asked.begin(), asked.end(), [member](const cRequesterRef& ref) {
            return ref.requester == member && ref.serial == member->mSerial;
        });
    };
    for (;;) {
        cAIRequester* target = gFrontMost;
        while (target != nullptr && ((target->mPanelFlags & kPanelProject) == 0 ||
                                     (target->mPanelFlags & (kPanelDocked | kPanelHiddenAux)) == 0 || wasAsked(target)))
            target = target->mBackLink;
        if (target == nullptr)
            return;
        asked.push_back({target, target->mSerial});
        if (ToolkitSeams().addModeMessageNesting != nullptr)
            ToolkitSeams().addModeMessageNesting(1);
        target->SendEvent(kEventDemote, nullptr);
        if (ToolkitSeams().addModeMessageNesting != nullptr)
            ToolkitSeams().addModeMessageNesting(-1);
    }
}

void SendActivationOnRemoval(cAIRequester* requester) {
    if (requester == nullptr || !MaximiseModeOn() || ModeMessageNesting() != 0 ||
        (requester->mPanelFlags & (kPanelProject | kPanelDocked)) == 0)
        return;
    // Only the back-most window that may be maximised is asked to take the free area.
    cAIRequester* target = gBackMost;
    while (target != nullptr && (target == requester || (target->mPanelFlags & kPanelProject) == 0))
        target = target->mFrontLink;
    if (target != nullptr && target->mEventCallback != nullptr)
        target->SendEvent(kEventMaximise, nullptr);
}
