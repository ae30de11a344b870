#include "gui/req_bin.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "config/config_access.h"
#include "foundation/system_info.h"
#include "gui/button.h"
#include "gui/color_scheme.h"
#include "gui/edge_windows.h"
#include "gui/input_state.h"
#include "gui/interface_scale.h"
#include "gui/internal/requester_ref.h"
#include "gui/internal/toolkit_codes.h"
#include "gui/layout_rect.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "gui/requester_geometry.h"
#include "gui/scroller.h"
#include "gui/toolkit_seams.h"
#include "image/rgba_block.h"
#include "foundation/config_file.h"

namespace {

constexpr const char16_t* kReqBinSection = u"ReqBin";
// More bins than this in the settings is a damaged file, not a layout.
constexpr int32_t kMaxBins = 64;
constexpr int32_t kBinLevel = 0x10000;
// The bins' place among the docked windows: after a bottom dock that spans the whole width, before the docks that
// stand between the bins.
constexpr int32_t kBinDockOrder = 0x40000;
constexpr double kSlideSeconds = 0.2;
constexpr double kAnimationTick = 0.02;
constexpr int32_t kHotZone = 32;
constexpr int32_t kDragScrollTop = 14;
constexpr int32_t kDragScrollBottom = 16;
constexpr int32_t kDragScrollStep = 15;
constexpr int32_t kDropSlack = 15;

constexpr uint32_t kEventDestroying = 101;
constexpr uint32_t kEventInnerChanged = 105;
constexpr uint32_t kEventDraw = 137;
constexpr uint32_t kEventAutoHideQuery = 145;
constexpr uint32_t kEventScroll = 213;
constexpr uint32_t kEventScrollEnd = 214;

cPointerArray gBins;
double (*gClock)() = nOS::GetTime;
bool (*gFocus)() = nullptr;

double Now() {
    return gClock != nullptr ? gClock() : nOS::GetTime();
}

bool HasFocus() {
    return gFocus == nullptr || gFocus();
}

cAIReqBin* BinAt(int32_t i) {
    return static_cast<cAIReqBin*>(gBins[i]);
}

cAIRequester* DockedAt(const cAIReqBin* bin, int32_t i) {
    return static_cast<cAIRequester*>(bin->docked[i]);
}

cWString NumberedKey(const char16_t* name, int32_t n) {
    return cWString(name) + cWString::Format(u"%d", n);
}

int32_t ReadInt(const cWString& key, int32_t fallback) {
    const cWString value = GetConfigString(cWString(kReqBinSection), key, cWString::Format(u"%d", fallback));
    return value.IsEmpty() ? 0 : value.ToInt();
}

void WriteInt(const cWString& key, int32_t value) {
    SetConfigString(cWString(kReqBinSection), key, cWString::Format(u"%d", value));
}

int32_t SchemeIndex(const char16_t* key) {
    for (int32_t i = 0; i < 47; ++i)
        if (GetColorKey(i) == cWString(key))
            return i;
    return -1;
}

// The strip's picture: the drag-bar colour's run, at least five rows high.
cRGBABlock* MakeGradient(int32_t width, int32_t height) {
    return MakeStripGradient(GetSchemeColor(SchemeIndex(u"mReqDragBar")), width, std::max(height, 5));
}

// The frame position of a docked window on the screen.
void DockedScreenPosition(const cAIRequester* child, int32_t* x, int32_t* y) {
    *x = child->mX;
    *y = child->mY;
    if (child->mParentGadget != nullptr && child->mParent != nullptr) {
        *x += child->mParentGadget->mX1 + child->mParent->mX;
        *y += child->mParentGadget->mY1 + child->mParent->mY;
    }
}

bool Contains(const cAIRequester* window, int32_t x, int32_t y) {
    return window != nullptr && window->mOpen && x > window->mX && x < window->mX + window->mWidth - 1 &&
           y > window->mY && y < window->mY + window->mHeight - 1;
}

void Detach(cAIReqBin* bin) {
    for (int32_t i = 0; i < bin->docked.Count(); ++i) {
        cAIRequester* child = DockedAt(bin, i);
        if (child->mParentGadget != nullptr)
            child->mParentGadget->DetachRequester(child);
    }
}

void IdleStep(void* object) {
    auto* bin = static_cast<cAIReqBin*>(object);
    if (gBins.IndexOf(bin) >= 0)
        bin->AnimationStep();
}

cCallbackFunctor IdleFunctor(cAIReqBin* bin) {
    cCallbackFunctor functor;
    functor.function = IdleStep;
    functor.object = bin;
    return functor;
}

// Query event 145: an auto-hide window that is unfolded (an unpinned expanded bin, this one included) answers with
// its own window, written into the record the query carries (event answers are 32-bit, too narrow for a window).
bool AutoHideQuery() {
    for (const cRequesterRef& ref : SnapshotRegistry()) {
        if (!ref.StillThere())
            continue;
        cAIRequester* answer = nullptr;
        ref.requester->SendEvent(kEventAutoHideQuery, &answer);
        if (answer != nullptr && IsRequesterValid(answer))
            return true;
    }
    return false;
}

cAIReqBin* BinOf(cAIRequester* window) {
    auto* bin = static_cast<cAIReqBin*>(cAIRequester::GetUserData(window));
    return gBins.IndexOf(bin) >= 0 ? bin : nullptr;
}

} // namespace

// ---- the bin ----

cAIReqBin::cAIReqBin(int32_t binId, int32_t binSide, bool binPinned)
    : id(binId), collapsed(!binPinned), pinned(binPinned), side(binSide) {}

cAIReqBin::~cAIReqBin() {
    CloseWindow();
}

int32_t cAIReqBin::StackHeight() const {
    int32_t height = dropGap;
    for (int32_t i = 0; i < docked.Count(); ++i) {
        const cAIRequester* child = DockedAt(this, i);
        if (child->mOpen)
            height += child->mHeight;
    }
    return height;
}

void cAIReqBin::ClearTimers() {
    hoverStart = 0;
    leaveStart = 0;
}

void cAIReqBin::Dock(cAIRequester* child) {
    if (child == nullptr || docked.IndexOf(child) >= 0)
        return;
    child->mX = -child->mInnerLeft;
    child->mY = -child->mInnerTop;
    const int32_t width = UiScale(kDockedWidth);
    if (child->mInnerWidth != width)
        child->SetFrameSize(child->mWidth + width - child->mInnerWidth, child->mHeight);
    docked.InsertAt(std::clamp(dropIndex, 0, docked.Count()), child);
    dirty = true;
    if (lockCount == 0) {
        // The window is hosted by the dock area from now on.
        if (window != nullptr)
            Rebuild();
        else
            Relayout();
    }
}

void cAIReqBin::Undock(cAIRequester* child) {
    if (child == nullptr || docked.IndexOf(child) < 0)
        return;
    // It stays where it was shown, as a free window.
    int32_t x = 0;
    int32_t y = 0;
    DockedScreenPosition(child, &x, &y);
    if (child->mParentGadget != nullptr)
        child->mParentGadget->DetachRequester(child);
    child->mParentGadget = nullptr;
    child->mParent = nullptr;
    child->mX = x;
    child->mY = y;
    // The window's normal place is where it leaves the bin.
    child->mSavedX = x + child->mInnerLeft;
    child->mSavedY = y + child->mInnerTop;
    child->mMoving = false;
    docked.Remove(child);
    dirty = true;
    if (window != nullptr && lockCount == 0)
        Rebuild();
    else
        Relayout();
}

void cAIReqBin::Relayout() {
    if (window == nullptr || docked.Count() == 0) {
        animating = false;
        return;
    }
    const cAIRequester* first = DockedAt(this, 0);
    const int32_t f = first->mHeight - first->mInnerTop - first->mInnerHeight;
    const int32_t l = first->mInnerLeft;
    int32_t y = -f - scroll;
    for (int32_t i = 0; i < docked.Count(); ++i) {
        if (i == dropIndex)
            y += dropGap;
        cAIRequester* child = DockedAt(this, i);
        if (!child->mOpen)
            continue;
        child->mTargetX = -l;
        child->mTargetY = y;
        child->mMoving = true;
        y += child->mHeight - f;
    }
    animating = true;
}

void cAIReqBin::Rebuild() {
    if (window == nullptr || lockCount > 0)
        return;
    cAIRequester* w = window;
    const cRequesterRef ref{w, w->mSerial};
    cAIRequester::BeginUpdate(w);
    Detach(this);
    cAIRequester::RemoveAllGadgets(w);
    if (!ref.StillThere())
        return;
    w->DrawFrame();
    const int32_t innerWidth = w->mInnerWidth;
    const int32_t innerHeight = w->mInnerHeight;
    const int32_t stack = StackHeight();
    if (innerHeight >= stack)
        scroll = 0;
    const int32_t column = UiScale(kSideColumn);
    if (collapsed) {
        w->AddButtonPx(kStripId, 0, 0, innerWidth, std::max(innerHeight, 5), cWString(), 0);
        cAIRequester::SetGadgetImage(w, kStripId, MakeGradient(innerWidth, innerHeight), 0);
    } else {
        // The side column is the inner one: the right column of a left bin, the left column of a right bin.
        const int32_t sideX = side == 1 ? 0 : innerWidth - column;
        const int32_t areaX = side == 1 ? column : 0;
        w->AddButtonPx(kPinId, sideX, 0, column, column, cWString(), 0);
        w->SetGadgetHighlight(kPinId, true);
        const int32_t below = std::max(innerHeight - column, 1);
        if (innerHeight < stack) {
            w->AddScrollerPx(kScrollerId, sideX, column, column, below, cAIScroller::kVertical, 0, 0, 0, stack,
                             innerHeight, scroll);
        } else {
            w->AddButtonPx(kStripId, sideX, column, column, std::max(below, 5), cWString(), 0);
            cAIRequester::SetGadgetImage(w, kStripId, MakeGradient(column, below), 0);
        }
        w->AddAreaPx(kAreaId, areaX, 0, UiScale(kDockedWidth), std::max(innerHeight, 1));
        Relayout();
        for (int32_t i = 0; i < docked.Count(); ++i) {
            cAIRequester* child = DockedAt(this, i);
            cAIRequester::AttachChildRequester(w, kAreaId, child);
            if (child->mMoving) {
                child->mX = child->mTargetX;
                child->mY = child->mTargetY;
                child->mMoving = false;
            }
        }
        cAIRequester::SetGadgetImage(w, kPinId, LoadIconCopy(cWString(pinned ? u"Unpin.dip" : u"Pin.dip")), 0);
    }
    dirty = false;
    Relayout();
    animating = false;
    for (int32_t i = 0; i < docked.Count(); ++i)
        DockedAt(this, i)->mMoving = false;
    w->DrawGadgets();
    cAIRequester::EndUpdate(w);
}

void cAIReqBin::PlaceStrip() {
    cAIRequester* w = window;
    const int32_t strip = UiScale(kCollapsedWidth);
    const int32_t innerX = w->mX + w->mInnerLeft;
    const int32_t x = side == 1 ? innerX + w->mInnerWidth - strip : innerX;
    w->SetBounds(x, w->mY + w->mInnerTop, strip, w->mInnerHeight);
}

void cAIReqBin::ExpandNow() {
    cAIRequester* w = window;
    const cRequesterRef ref{w, w->mSerial};
    const int32_t wide = UiScale(kExpandedWidth);
    const int32_t travel = UiScale(kDockedWidth);
    const int32_t innerX = w->mX + w->mInnerLeft;
    const int32_t innerY = w->mY + w->mInnerTop;
    // The final place: the outer edge stays where it is.
    const int32_t finalX = side == 1 ? innerX + w->mInnerWidth - wide : innerX;
    const int32_t startX = side == 1 ? finalX + travel : finalX - travel;
    const bool slide = lockCount == 0;
    w->SetBounds(slide ? startX : finalX, innerY, wide, w->mInnerHeight);
    if (!ref.StillThere())
        return;
    Rebuild();
    if (slide && ref.StillThere())
        w->AnimateMove(startX, finalX, innerY, innerY, kSlideSeconds);
}

void cAIReqBin::Expand(bool immediate) {
    if (!collapsed || lockCount > 0)
        return;
    collapsed = false;
    ClearTimers();
    if (window == nullptr)
        return;
    if (pinned) {
        cAIRequester::SetLevel(window, kBinLevel);
    } else {
        cAIRequester::SetLevel(window, -1);
        cAIRequester::BringToFront(window, false);
    }
    // The docked windows leave the dock area before it goes: an area deletes the windows it still hosts.
    Detach(this);
    cAIRequester::RemoveAllGadgets(window);
    if (immediate) {
        const int32_t wide = UiScale(kExpandedWidth);
        const int32_t innerX = window->mX + window->mInnerLeft;
        const int32_t x = side == 1 ? innerX + window->mInnerWidth - wide : innerX;
        window->SetBounds(x, window->mY + window->mInnerTop, wide, window->mInnerHeight);
        Rebuild();
    } else {
        ExpandNow();
    }
    RelayoutEdgeWindows();
}

void cAIReqBin::Collapse(bool immediate) {
    if (collapsed)
        return;
    collapsed = true;
    ClearTimers();
    if (window == nullptr)
        return;
    cAIRequester* w = window;
    const cRequesterRef ref{w, w->mSerial};
    if (!immediate && lockCount == 0) {
        const int32_t innerX = w->mX + w->mInnerLeft;
        const int32_t travel = UiScale(kDockedWidth);
        w->AnimateMove(innerX, side == 1 ? innerX + travel : innerX - travel, w->mY + w->mInnerTop,
                       w->mY + w->mInnerTop, kSlideSeconds);
        if (!ref.StillThere())
            return;
        // Back to the edge before the strip is cut from it.
        w->MoveToScreen(innerX, w->mY + w->mInnerTop, true);
    }
    Detach(this);
    cAIRequester::RemoveAllGadgets(w);
    PlaceStrip();
    if (!ref.StillThere())
        return;
    Rebuild();
    cAIRequester::SendToBack(w);
    RelayoutEdgeWindows();
    if (ref.StillThere())
        cAIRequester::SetLevel(w, kBinLevel);
}

void cAIReqBin::Pin() {
    if (pinned)
        return;
    pinned = true;
    if (window != nullptr)
        cAIRequester::SetGadgetImage(window, kPinId, LoadIconCopy(cWString(u"Unpin.dip")), 0);
    Expand(false);
    RelayoutEdgeWindows();
    if (window != nullptr) {
        cAIRequester::SetLevel(window, kBinLevel);
        cAIRequester::SendToBack(window);
    }
}

void cAIReqBin::Unpin() {
    if (!pinned)
        return;
    pinned = false;
    if (window != nullptr) {
        cAIRequester::SetGadgetImage(window, kPinId, LoadIconCopy(cWString(u"Pin.dip")), 0);
        cAIRequester::SetLevel(window, kBinLevel);
        cAIRequester::BringToFront(window, false);
    }
    // The free area no longer keeps the bin's room.
    RelayoutEdgeWindows();
}

void cAIReqBin::Lock() {
    ++lockCount;
}

void cAIReqBin::Unlock() {
    if (lockCount == 0)
        return;
    if (--lockCount == 0) {
        if (pinned)
            Expand(true);
        Rebuild();
    }
}

void cAIReqBin::OpenWindow() {
    if (window != nullptr)
        return;
    const int32_t edge = side == 1 ? kEdgeRight : kEdgeLeft;
    cAIRequester* w =
        CreateEdgeWindowEx(edge, kBinDockOrder, collapsed ? kCollapsedWidth : kExpandedWidth, 0, EventCallback, 0);
    if (w == nullptr)
        return;
    window = w;
    cAIRequester::SetUserData(w, this);
    w->DrawFrame();
    cAIRequester::SetLevel(w, kBinLevel);
    w->SetSizingFlags(1);
    Rebuild();
    AddIdleCallback(IdleFunctor(this), true);
    RelayoutEdgeWindows();
}

void cAIReqBin::CloseWindow() {
    RemoveIdleCallback(IdleFunctor(this));
    if (window == nullptr)
        return;
    cAIRequester* w = window;
    Detach(this);
    window = nullptr;
    cAIRequester::SetUserData(w, nullptr);
    cAIRequester::Delete(w);
}

void cAIReqBin::LoadPosition() {
    const int32_t position = ReadInt(NumberedKey(u"Position_", id), side);
    if (position == 0 || position == 1)
        side = position;
    pinned = ReadInt(NumberedKey(u"Pinned_", id), pinned ? 1 : 0) != 0;
    collapsed = !pinned;
}

void cAIReqBin::SavePosition() const {
    WriteInt(NumberedKey(u"Position_", id), side);
    WriteInt(NumberedKey(u"Pinned_", id), pinned ? 1 : 0);
}

void cAIReqBin::Hover(double x, double y, bool immediate) {
    if (pinned || window == nullptr || !HasFocus())
        return;
    const cAIRequester* w = window;
    double left = w->mX;
    double right = w->mX + w->mWidth;
    const double inner = collapsed ? -2.0 : double(kHotZone);
    if (side == 1) {
        left -= inner;
        right += kHotZone;
    } else {
        left -= kHotZone;
        right += inner;
    }
    const bool inside = x > left && x < right - 1 && y > w->mY && y < w->mY + w->mHeight - 1;
    const double now = Now();
    if (inside) {
        if (IsAutoHideWindowOpen())
            return;
        leaveStart = 0;
        if (!immediate) {
            if (hoverStart == 0) {
                hoverStart = now;
                hoverX = x;
                hoverY = y;
                return;
            }
            const double travel = std::hypot(x - hoverX, y - hoverY);
            if (travel < kHoverTravel && now - hoverStart < kHoverDelay)
                return;
        }
        SuspendEdgeLayout();
        Expand(false);
        if (window != nullptr)
            cAIRequester::BringToFront(window, false);
        ResumeEdgeLayout();
        ClearTimers();
        return;
    }
    hoverStart = 0;
    if (collapsed)
        return;
    if (leaveStart == 0) {
        leaveStart = now;
        return;
    }
    if (now - leaveStart >= kLeaveDelay) {
        Collapse(false);
        ClearTimers();
    }
}

void cAIReqBin::AnimationStep() {
    if (!animating || window == nullptr || lockCount > 0)
        return;
    const double now = Now();
    if (now - lastTick < kAnimationTick)
        return;
    const double dt = lastTick > 0 ? now - lastTick : kAnimationTick;
    bool moving = false;
    for (int32_t i = 0; i < docked.Count(); ++i) {
        cAIRequester* child = DockedAt(this, i);
        if (!child->mMoving)
            continue;
        const int32_t dx = child->mTargetX - child->mX;
        const int32_t dy = child->mTargetY - child->mY;
        if (dx == 0 && dy == 0) {
            child->mMoving = false;
            continue;
        }
        const double d = std::hypot(double(dx), double(dy));
        // Capped at 1.5, not 1: a window close to its target overshoots and settles back on the following steps.
        const double f = std::min(1.5, dt * 2000.0 / d);
        child->mX += int32_t(std::trunc(f * dx));
        child->mY += int32_t(std::trunc(f * dy));
        moving = true;
    }
    lastTick = now;
    if (!moving) {
        Rebuild();
    } else if (cAIButton* area = cAIRequester::FindGadget(window, kAreaId); area != nullptr) {
        window->RedrawGadget(area);
    }
}

int64_t cAIReqBin::EventCallback(cAIRequester* w, uint32_t code, void* data) {
    cAIReqBin* bin = BinOf(w);
    if (bin == nullptr)
        return 1;
    switch (code) {
    case kEventOpen:
        bin->window = w;
        return 1;
    case kEventDestroying:
        Detach(bin);
        for (int32_t id = 0; id <= kStripId; ++id)
            w->RemoveGadget(id);
        RemoveIdleCallback(IdleFunctor(bin));
        bin->window = nullptr;
        return 1;
    case kEventInnerChanged:
    case kEventEdgeLayout: {
        const auto* rect = static_cast<const cAILayoutRect*>(data);
        if (rect == nullptr)
            return 1;
        cAIRequester::BeginUpdate(w);
        Detach(bin);
        w->SetBounds(rect->x, rect->y, rect->width, rect->height);
        if (bin->window != nullptr)
            bin->Rebuild();
        if (IsRequesterValid(w))
            cAIRequester::EndUpdate(w);
        return 1;
    }
    case kEventDragFinished: {
        const auto* move = static_cast<const cAIMoveEvent*>(data);
        if (move == nullptr)
            return 1;
        int32_t width = 0;
        GetScreenArea(nullptr, nullptr, &width, nullptr);
        const int32_t side = move->x > width / 2 ? 1 : 0;
        if (side != bin->side) {
            bin->side = side;
            bin->CloseWindow();
            bin->OpenWindow();
        }
        return 1;
    }
    case kEventDraw:
        bin->dirty = true;
        bin->Rebuild();
        return 1;
    case kLayoutSaveEvent: {
        const auto* event = static_cast<const cAILayoutEvent*>(data);
        if (event == nullptr || event->file == nullptr)
            return 1;
        const cWString prefix = cWString::Format(u"ReqBin%d", bin->id);
        event->file->SetBool(event->section, prefix + u"-Pinned", bin->pinned);
        event->file->SetInt(event->section, prefix + u"-Slider", bin->scroll);
        return 1;
    }
    case kLayoutLoadEvent: {
        const auto* event = static_cast<const cAILayoutEvent*>(data);
        if (event == nullptr || event->file == nullptr)
            return 1;
        const cWString prefix = cWString::Format(u"ReqBin%d", bin->id);
        // A damaged offset is clamped when the bin is rebuilt: never below 0.
        bin->scroll = std::max(0, event->file->GetInt(event->section, prefix + u"-Slider", bin->scroll));
        const bool pinned = event->file->GetBool(event->section, prefix + u"-Pinned", bin->pinned);
        if (pinned) {
            bin->Expand(false);
            bin->Pin();
        } else {
            bin->Unpin();
            bin->Collapse(true);
        }
        bin->Rebuild();
        if (bin->window != nullptr)
            bin->window->SetScrollerPosition(kScrollerId, bin->scroll);
        return 1;
    }
    case kEventOfferPress: {
        const auto* press = static_cast<const cAIPointerEvent*>(data);
        if (press != nullptr && !bin->pinned && !bin->collapsed && !Contains(w, int32_t(press->x), int32_t(press->y)))
            bin->Collapse(false);
        return 1;
    }
    case kEventAutoHideQuery:
        if (!bin->pinned && !bin->collapsed && bin->window != nullptr && data != nullptr)
            *static_cast<cAIRequester**>(data) = bin->window;
        return 1;
    case kEventGadgetDown: {
        const auto* event = static_cast<const cAIPointerEvent*>(data);
        if (event != nullptr && event->gadget == kStripId) {
            int32_t px = 0, py = 0;
            GetPointerPosition(px, py);
            bin->Hover(px, py, true);
        }
        return 0;
    }
    case kEventGadgetUp: {
        const auto* event = static_cast<const cAIPointerEvent*>(data);
        if (event != nullptr && event->gadget == kPinId) {
            if (bin->pinned)
                bin->Unpin();
            else
                bin->Pin();
        }
        return 1;
    }
    case kEventPointerMoved: {
        const auto* event = static_cast<const cAIPointerEvent*>(data);
        if (event != nullptr)
            bin->Hover(event->x, event->y, false);
        return 1;
    }
    case kEventInnerPointer: {
        int32_t px = 0, py = 0;
        GetPointerPosition(px, py);
        bin->Hover(px, py, false);
        if (bin->dirty)
            bin->Rebuild();
        return 1;
    }
    case kEventScroll:
    case kEventScrollEnd: {
        const auto* event = static_cast<const cAIScrollEvent*>(data);
        if (event != nullptr && event->gadget == kScrollerId) {
            bin->scroll = event->valueY;
            bin->Rebuild();
        }
        return 1;
    }
    case kEventWheel: {
        const auto* event = static_cast<const cAIPointerEvent*>(data);
        const int32_t notches = event != nullptr ? event->value : 0;
        const int32_t limit = std::max(0, bin->StackHeight() - w->mInnerHeight);
        bin->scroll = std::clamp(bin->scroll - kWheelStep * notches, 0, limit);
        w->SetScrollerPosition(kScrollerId, bin->scroll);
        bin->Rebuild();
        return kTaken;
    }
    default:
        return 1;
    }
}

// ---- all bins ----

const cPointerArray& GetBins() {
    return gBins;
}

cAIReqBin* FindBinById(int32_t id) {
    for (int32_t i = 0; i < gBins.Count(); ++i)
        if (BinAt(i)->id == id)
            return BinAt(i);
    return nullptr;
}

void LoadBins() {
    const int32_t count = ReadInt(cWString(u"Count"), -1);
    // No saved bins, or a count no layout can have: the two default bins.
    if (count < 0 || count > kMaxBins) {
        if (FindBinById(1) == nullptr)
            gBins.Append(new cAIReqBin(1, 0, true));
        if (FindBinById(2) == nullptr)
            gBins.Append(new cAIReqBin(2, 1, false));
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        const int32_t id = ReadInt(NumberedKey(u"binID_", i), 0);
        // An entry without a usable id, or one that names a bin already made, is skipped.
        if (id <= 0 || FindBinById(id) != nullptr)
            continue;
        auto* bin = new cAIReqBin(id, 0, true);
        bin->LoadPosition();
        gBins.Append(bin);
    }
}

void SaveBins() {
    WriteInt(cWString(u"Count"), gBins.Count());
    for (int32_t i = 0; i < gBins.Count(); ++i) {
        WriteInt(NumberedKey(u"binID_", i), BinAt(i)->id);
        BinAt(i)->SavePosition();
    }
}

void SetBinExists(int32_t id, bool exists) {
    cAIReqBin* bin = FindBinById(id);
    if (exists) {
        if (bin == nullptr) {
            bin = new cAIReqBin(id, (id & 1) != 0 ? 0 : 1, true);
            gBins.Append(bin);
        }
        bin->OpenWindow();
        return;
    }
    if (bin == nullptr)
        return;
    // Last first: each window stays where it was shown, now free.
    while (bin->docked.Count() > 0) {
        auto* child = static_cast<cAIRequester*>(bin->docked.Last());
        child->DockInto(nullptr);
        bin->docked.Remove(child); // a window the seams did not reach
    }
    bin->CloseWindow();
    gBins.Remove(bin);
    delete bin;
}

void LockAllBins() {
    for (int32_t i = 0; i < gBins.Count(); ++i)
        BinAt(i)->Lock();
}

void UnlockAllBins() {
    for (int32_t i = 0; i < gBins.Count(); ++i)
        BinAt(i)->Unlock();
}

void OpenAllBinWindows() {
    for (int32_t i = 0; i < gBins.Count(); ++i) {
        cAIReqBin* bin = BinAt(i);
        if (bin->window == nullptr) {
            bin->OpenWindow();
        } else if (bin->lockCount == 0) {
            bin->Rebuild();
        }
    }
}

void RenumberBinOrder() {
    for (int32_t i = 0; i < gBins.Count(); ++i)
        for (int32_t j = 0; j < BinAt(i)->docked.Count(); ++j)
            DockedAt(BinAt(i), j)->mBinOrder = j + 1;
}

void SortBinContents() {
    for (int32_t i = 0; i < gBins.Count(); ++i) {
        cAIReqBin* bin = BinAt(i);
        cPointerArray& list = bin->docked;
        // A stable exchange sort: equal order numbers keep their places.
        for (int32_t pass = 0; pass < list.Count(); ++pass) {
            bool swapped = false;
            for (int32_t j = 0; j + 1 < list.Count(); ++j) {
                auto* a = static_cast<cAIRequester*>(list[j]);
                auto* b = static_cast<cAIRequester*>(list[j + 1]);
                if (a->mBinOrder > b->mBinOrder) {
                    list.RemoveAt(j, 1);
                    list.InsertAt(j + 1, a);
                    swapped = true;
                }
            }
            if (!swapped)
                break;
        }
        if (bin->lockCount == 0)
            bin->Rebuild();
    }
}

void ClampAllBinScroll() {
    for (int32_t i = 0; i < gBins.Count(); ++i) {
        cAIReqBin* bin = BinAt(i);
        bin->dropGap = 0;
        bin->dropIndex = 0;
        bin->scroll = std::clamp(bin->scroll, 0, std::max(0, bin->StackHeight()));
        bin->dirty = true;
        bin->Relayout();
        if (bin->window != nullptr)
            cAIRequester::SetLevel(bin->window, kBinLevel);
    }
}

namespace {

int32_t DropIndexAt(const cAIReqBin* bin, int32_t y) {
    for (int32_t i = 0; i < bin->docked.Count(); ++i) {
        const cAIRequester* child = DockedAt(bin, i);
        if (!child->mOpen)
            continue;
        int32_t cx = 0, cy = 0;
        DockedScreenPosition(child, &cx, &cy);
        if (cy + kDropSlack > y)
            return i;
    }
    return bin->docked.Count();
}

void ClearGaps() {
    for (int32_t i = 0; i < gBins.Count(); ++i) {
        cAIReqBin* bin = BinAt(i);
        if (bin->dropGap != 0)
            bin->dirty = true;
        bin->dropGap = 0;
        bin->dropIndex = 0;
    }
}

} // namespace

bool DragOverBins(cAIRequester* dragged, int32_t x, int32_t y) {
    ClearGaps();
    if (IsRequesterValid(dragged))
        cAIRequester::BringToFront(dragged, false);
    cAIReqBin* over = nullptr;
    for (int32_t i = 0; i < gBins.Count(); ++i) {
        cAIReqBin* bin = BinAt(i);
        bin->Hover(x, y, false);
        if (over == nullptr && Contains(bin->window, x, y))
            over = bin;
    }
    if (over == nullptr)
        return false;
    cAIRequester* w = over->window;
    cAIRequester::SetLevel(w, 0);
    const int32_t draggedHeight = IsRequesterValid(dragged) ? dragged->mHeight : 0;
    if (y < w->mY + kDragScrollTop) {
        over->scroll = std::max(0, over->scroll - kDragScrollStep);
        over->dirty = true;
    } else if (y > w->mY + w->mHeight - kDragScrollBottom) {
        const int32_t limit = std::max(0, over->StackHeight() + draggedHeight - w->mHeight);
        over->scroll = std::min(over->scroll + kDragScrollStep, limit);
        over->dirty = true;
    }
    over->dropIndex = DropIndexAt(over, y);
    over->dropGap = draggedHeight;
    over->Relayout();
    return true;
}

void DropIntoBin(cAIRequester* dragged, int32_t x, int32_t y) {
    ClearGaps();
    if (!IsRequesterValid(dragged))
        return;
    for (int32_t i = 0; i < gBins.Count(); ++i) {
        cAIReqBin* bin = BinAt(i);
        if (!Contains(bin->window, x, y))
            continue;
        bin->dropIndex = DropIndexAt(bin, y);
        bin->Lock();
        bin->dropGap = 0;
        dragged->DockInto(bin);
        bin->Unlock();
        return;
    }
}

void DeleteAllBins() {
    while (gBins.Count() > 0) {
        cAIReqBin* bin = BinAt(gBins.Count() - 1);
        SetBinExists(bin->id, false);
    }
}

bool IsAutoHideWindowOpen() {
    return AutoHideQuery();
}

void SetBinClock(double (*clock)()) {
    gClock = clock != nullptr ? clock : nOS::GetTime;
}

void SetBinFocusTest(bool (*test)()) {
    gFocus = test;
}

void InstallBinSeams() {
    cToolkitSeams seams;
    seams.relayoutBin = [](cAIReqBin* bin) {
        if (gBins.IndexOf(bin) >= 0)
            bin->Relayout();
    };
    seams.removeFromBin = [](cAIRequester* requester) {
        if (gBins.IndexOf(requester->mBin) >= 0)
            requester->mBin->Undock(requester);
    };
    seams.showBin = [](cAIReqBin* bin, bool slide) {
        if (gBins.IndexOf(bin) < 0)
            return;
        bin->Expand(!slide);
        if (bin->window != nullptr && !bin->pinned)
            cAIRequester::BringToFront(bin->window, false);
    };
    seams.markBinForLayout = [](cAIReqBin* bin) {
        if (gBins.IndexOf(bin) < 0)
            return;
        bin->dirty = true;
        bin->Relayout();
    };
    seams.findBinById = FindBinById;
    seams.getBinId = [](const cAIReqBin* bin) { return bin != nullptr ? bin->id : 0; };
    seams.addToBin = [](cAIReqBin* bin, cAIRequester* requester) {
        if (gBins.IndexOf(bin) >= 0)
            bin->Dock(requester);
    };
    SetToolkitSeams(seams);
}

cRGBABlock* MakeStripGradient(uint32_t base, int32_t width, int32_t height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    auto* image = new cRGBABlock(width, height);
    if (!image->HasPixels()) {
        delete image;
        return nullptr;
    }
    const int32_t light = GetColorScheme().mLight;
    for (int32_t x = 0; x < width; ++x) {
        const double t = width > 1 ? double(x) / (width - 1) : 0.0;
        const auto channel = [&](int32_t shift) {
            const int32_t c = int32_t((base >> shift) & 0xff);
            const int32_t from = std::max(c - light, 0);
            const int32_t to = std::min(c + light, 255);
            return uint32_t(std::lround(from + (to - from) * t)) << shift;
        };
        const cRGBAPixel pixel = ArgbPixel(0xff000000u | channel(16) | channel(8) | channel(0));
        for (int32_t y = 0; y < height; ++y)
            image->At(x, y) = pixel;
    }
    return image;
}
