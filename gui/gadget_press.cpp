#include "gui/gadget_press.h"

#include <algorithm>
#include <cstdlib>

#include "gui/button.h"
#include "gui/input_state.h"
#include "gui/interface_scale.h"
#include "gui/internal/toolkit_codes.h"
#include "gui/messages.h"
#include "gui/requester.h"
#include "gui/screen_clipping.h"
#include "gui/string_gadget.h"
#include "platform/display.h"
#include "shell/desktop_services.h"
#include "shell/main_window.h"

namespace {

bool gMagnetOn = true;

// Input kinds of the input handler.
constexpr int32_t kFramePressKind = 18;

// Auto-repeat timing of a held gadget, in seconds.
constexpr double kRepeatDelay = 0.4;
constexpr double kRepeatInterval = 0.2;

constexpr int32_t kCursorHidden = 5;

// Screen size below which snapping treats the screen as this big.
constexpr int32_t kSnapScreenWidth = 320;
constexpr int32_t kSnapScreenHeight = 240;

bool IsValid(const cAIRequester* requester) {
    return requester != nullptr && IsRequesterValid(requester);
}

// The gadget found again by its serial in a requester that still exists, else null.
cAIButton* RefindPressed(const cAIRequester* requester, int32_t serial) {
    return IsValid(requester) ? cAIRequester::FindGadgetBySerial(requester, serial) : nullptr;
}

int64_t CallInputHandler(cAIRequester* requester, cAIButton* gadget, int32_t kind) {
    if (!IsValid(requester) || requester->mInputHandler == nullptr)
        return 0;
    return requester->mInputHandler(requester, gadget, kind);
}

// The gadget under the pointer, in the requester's frame coordinates through its parents.
cAIButton* GadgetUnderPointer(const cAIRequester* requester) {
    if (!IsValid(requester))
        return nullptr;
    const cInputState& state = GetInputState();
    int32_t x = 0;
    int32_t y = 0;
    cAIRequester::ScreenToLocalInt(requester, state.windowX, state.windowY, &x, &y);
    return cAIRequester::GadgetAt(requester, x, y);
}

bool ButtonDown(int32_t kind) {
    return kind == kGadgetPressLeft ? GetInputState().leftDown != 0 : GetInputState().rightDown != 0;
}

// Polls with bounded waits for the time given while the button stays down; true when it is still down after it.
bool HoldFor(double seconds) {
    const double start = ToolkitNow();
    while (GetInputState().leftDown != 0) {
        if (ToolkitNow() - start >= seconds)
            return true;
        PollInput(11);
    }
    return false;
}

// Consumes input until the button comes up (also when the program is quitting, where WaitInput answers 0); the
// last code.
int32_t WaitForRelease(int32_t kind) {
    int32_t code = 0;
    while (ButtonDown(kind)) {
        code = WaitInput();
        if (code == kPollNothing || code == -kGadgetPressLeft || (kind == kGadgetPressRight && code == -kind))
            break;
    }
    return code;
}

void ClearPressed(cAIRequester* requester, int32_t serial) {
    cAIButton::SetPressed(RefindPressed(requester, serial), false);
}

// A press-and-hold or click gadget: the requester's input handler takes the press; without one the gadget only
// loses its pressed look.
int64_t HandToInputHandler(cAIRequester* r, cAIButton* g, int32_t kind) {
    if (r->mInputHandler == nullptr) {
        cAIButton::SetPressed(g, false);
        return 0;
    }
    return r->mInputHandler(r, g, kind);
}

// The end of a press released over its gadget: the release callback may take it; otherwise the requester's input
// handler gets the release kind.
int64_t FinishRelease(cAIRequester* r, cAIButton* g, int32_t serial, int32_t code, int32_t kind) {
    if (g->mReleaseCallback != nullptr) {
        if (const int32_t answer = g->mReleaseCallback(r, g, code); answer != 0)
            return answer;
        g = RefindPressed(r, serial);
        if (g == nullptr)
            return 0;
    }
    return CallInputHandler(r, g, kind);
}

// A press of the left button, after the user callback let it pass.
int64_t LeftPress(cAIRequester* r, cAIButton* g) {
    const int32_t serial = g->mSerial;
    if ((g->mFlags & cAIButton::kIsTextField) != 0) {
        ClickInActiveStringGadget(g, r);
        return 0;
    }
    cAIButton::SetPressed(g, true);

    if ((g->mFlags & (cAIButton::kPressAndHold | cAIButton::kClick)) != 0)
        return HandToInputHandler(r, g, kGadgetPressLeft);

    if ((g->mFlags & cAIButton::kAutoRepeat) != 0) {
        if (g->mUserCallback != nullptr) {
            if (const int32_t answer = g->mUserCallback(r, g, kGadgetPressLeft, r); answer != 0)
                return answer;
            g = RefindPressed(r, serial);
            if (g == nullptr)
                return 0;
        }
        if (r->mInputHandler == nullptr) {
            cAIButton::SetPressed(g, false);
            return 0;
        }
        r->mInputHandler(r, g, kGadgetPressLeft);
        bool held = HoldFor(kRepeatDelay);
        while (held && RefindPressed(r, serial) != nullptr) {
            if (CallInputHandler(r, RefindPressed(r, serial), kGadgetPressLeft) == 0) {
                ClearPressed(r, serial);
                return 0;
            }
            held = HoldFor(kRepeatInterval);
        }
        if (cAIButton* gadget = RefindPressed(r, serial); gadget != nullptr) {
            CallInputHandler(r, gadget, -kGadgetPressLeft);
            ClearPressed(r, serial);
            gadget = RefindPressed(r, serial);
            if (gadget != nullptr && gadget->mReleaseCallback != nullptr)
                gadget->mReleaseCallback(r, gadget, 1);
        }
        return 0;
    }

    const int32_t code = WaitForRelease(kGadgetPressLeft);
    ClearPressed(r, serial);
    g = RefindPressed(r, serial);
    if (g == nullptr || GadgetUnderPointer(r) != g)
        return 0;
    if (g->mId == cAIRequester::kDepthGadget) {
        if (r->mDepthHandler != nullptr)
            r->mDepthHandler(r);
        else
            cAIRequester::SendToBack(r);
        return 0;
    }
    if (g->mId == cAIRequester::kCloseGadget) {
        if (r->mCloseHandler != nullptr)
            r->mCloseHandler(r);
        else if (r->mDeleteHandler != nullptr)
            r->mDeleteHandler(r);
        return 1;
    }
    return FinishRelease(r, g, serial, code, -kGadgetPressLeft);
}

// Shows the gadget's tooltip while the right button is held.
void ShowTooltipWhileHeld(cAIRequester* r, cAIButton* g) {
    cAIRequester* tooltip = OpenTooltip(r, g);
    while (GetInputState().rightDown != 0) {
        const int32_t code = WaitInput();
        if (code == kPollNothing || code == -kGadgetPressRight)
            break;
    }
    if (IsValid(tooltip))
        cAIRequester::Delete(tooltip);
}

// One wait of the right-button repeat: a poll, then a short sleep; false when the right button came up.
bool RightRepeatPause(int32_t mode, int32_t sleepMilliseconds) {
    PollInput(mode);
    if (GetInputState().rightDown == 0)
        return false;
    // The back end's wait is the sleep: it returns early only for new input, and a test clock moves on by it.
    if (nPlatform::cDisplayBackend* backend = GetMainWindowHandle(); backend != nullptr)
        backend->Wait(sleepMilliseconds);
    return true;
}

// A press of the right button, after the user callback let it pass.
int64_t RightPress(cAIRequester* r, cAIButton* g) {
    const int32_t serial = g->mSerial;
    if ((g->mFlags & cAIButton::kIsTextField) != 0) {
        if (GetActiveInputGadget() != g) {
            EndActiveStringGadgetEdit();
            g = RefindPressed(r, serial);
            if (g == nullptr)
                return 0;
            ActivateStringGadgetAt(g, r, kCaretAtEnd);
            g = RefindPressed(r, serial);
            if (g == nullptr)
                return 0;
        }
        return StringGadgetContextMenu(r, g);
    }
    if ((g->mFlags & cAIButton::kRightButton) == 0) {
        ShowTooltipWhileHeld(r, g);
        return 0;
    }
    cAIButton::SetPressed(g, true);

    if ((g->mFlags & (cAIButton::kPressAndHold | cAIButton::kClick)) != 0)
        return HandToInputHandler(r, g, kGadgetPressRight);

    if ((g->mFlags & cAIButton::kAutoRepeat) != 0) {
        if (r->mInputHandler == nullptr) {
            cAIButton::SetPressed(g, false);
            return 0;
        }
        r->mInputHandler(r, g, kGadgetPressRight);
        bool held = true;
        for (int32_t i = 0; i < 5 && held; ++i)
            held = RightRepeatPause(0, 4);
        while (held && RefindPressed(r, serial) != nullptr) {
            CallInputHandler(r, RefindPressed(r, serial), kGadgetPressRight);
            held = RightRepeatPause(10, 2) && RightRepeatPause(10, 2);
        }
        if (!IsValid(r))
            return 0;
        g = RefindPressed(r, serial);
        if (g == nullptr)
            return 0;
        // Released away from the gadget: no release step, but the gadget is not left looking pressed.
        if (GadgetUnderPointer(r) != g) {
            ClearPressed(r, serial);
            return 0;
        }
        CallInputHandler(r, g, -kGadgetPressRight);
        ClearPressed(r, serial);
        return 0;
    }

    const int32_t code = WaitForRelease(kGadgetPressRight);
    ClearPressed(r, serial);
    g = RefindPressed(r, serial);
    if (g == nullptr || GadgetUnderPointer(r) != g)
        return 0;
    return FinishRelease(r, g, serial, code, -kGadgetPressRight);
}

bool StartsWithOn(const char16_t* text) {
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c; };
    return text != nullptr && lower(text[0]) == u'o' && lower(text[1]) == u'n';
}

bool SnappingActive() {
    return gMagnetOn && GetGrabRequester() == nullptr;
}

// The screen as snapping sees it: the drawable area, at least 320 x 240.
void SnapScreen(int32_t* width, int32_t* height) {
    int32_t w = 0;
    int32_t h = 0;
    if (const cDisplayRecord* display = GetMainDisplay(); display != nullptr) {
        w = display->width;
        h = display->height;
    }
    *width = std::max(w, kSnapScreenWidth);
    *height = std::max(h, kSnapScreenHeight);
}

// Free requesters the moving one snaps to: open, listed, without a parent.
bool IsSnapTarget(const cAIRequester* candidate, const cAIRequester* moving) {
    return candidate != moving && candidate->mOpen && candidate->mParent == nullptr &&
           candidate->mParentGadget == nullptr;
}

// Snapping of one coordinate: v on the axis, (p, len) the moving requester on the other axis; `horizontal` picks
// which of a requester's extents are used.
int32_t SnapAxis(const cAIRequester* moving, int32_t v, int32_t p, int32_t len, bool horizontal) {
    if (!SnappingActive())
        return v;
    const int32_t f = UiScale(5);
    int32_t best = 5;
    int32_t result = v;
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    SnapScreen(&screenWidth, &screenHeight);
    const int32_t far = horizontal ? screenWidth : screenHeight;
    if (std::abs(v) <= f && std::abs(v) < best) {
        result = 0;
        best = std::abs(v);
    }
    if (std::abs(v - far) <= f && std::abs(v - far) < best) {
        result = far;
        best = std::abs(v - far);
    }
    for (cAIRequester* q = GetBackRequester(); q != nullptr; q = q->mFrontLink) {
        if (!IsSnapTarget(q, moving))
            continue;
        const int32_t nearEdge = horizontal ? q->mX : q->mY;
        const int32_t extent = horizontal ? q->mWidth : q->mHeight;
        const int32_t otherNear = horizontal ? q->mY : q->mX;
        const int32_t otherExtent = horizontal ? q->mHeight : q->mWidth;
        if (p >= otherNear + otherExtent - 1 + f || p + len <= otherNear - f)
            continue;
        if (const int32_t t = std::abs(v - (nearEdge + extent - 1)); t <= best) {
            result = nearEdge + extent - 1;
            best = t;
        }
        if (const int32_t u = std::abs(v - nearEdge); u <= best) {
            result = nearEdge;
            best = u;
        }
    }
    return result;
}

// Keeps the pointer inside the main window's client area, writing the limited position back to the input state.
void LimitPointerToClient() {
    const cDisplayRecord* display = GetMainDisplay();
    if (display == nullptr)
        return;
    cInputState& state = GetInputState();
    const int32_t x = std::clamp(state.windowX, 0, std::max(display->width - 1, 0));
    const int32_t y = std::clamp(state.windowY, 0, std::max(display->height - 1, 0));
    if (x != state.windowX) {
        state.windowX = x;
        state.windowXFixed = x * 65536;
    }
    if (y != state.windowY) {
        state.windowY = y;
        state.windowYFixed = y * 65536;
    }
}

struct cFrameRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;
    int32_t h = 0;
    bool operator==(const cFrameRect&) const = default;
};

// The screen origin of a requester's frame (through the parents of a child requester).
void FrameOrigin(const cAIRequester* requester, int32_t* x, int32_t* y) {
    int32_t localX = 0;
    int32_t localY = 0;
    cAIRequester::ScreenToLocalInt(requester, 0, 0, &localX, &localY);
    *x = -localX;
    *y = -localY;
}

// Calls the resize handler with the rectangle in the requester's own coordinates (its parent's for a child) and
// takes back what it made of it; the requester to go on with.
cAIRequester* CallResizeHandler(cAIRequester* r, cFrameRect* rect, uint32_t edges) {
    int32_t originX = 0;
    int32_t originY = 0;
    FrameOrigin(r, &originX, &originY);
    const int32_t offsetX = originX - r->mX;
    const int32_t offsetY = originY - r->mY;
    int32_t x = rect->x - offsetX;
    int32_t y = rect->y - offsetY;
    int32_t w = rect->w;
    int32_t h = rect->h;
    cAIRequester* next = r->mResizeHandler(r, &x, &y, &w, &h, edges);
    *rect = {x + offsetX, y + offsetY, w, h};
    return next;
}

} // namespace

int64_t HandleGadgetPress(cAIRequester* requester, cAIButton* gadget, int32_t kind) {
    if (requester != nullptr && !IsValid(requester))
        return 0;
    if (gadget != nullptr && gadget != GetActiveInputGadget()) {
        const int32_t serial = gadget->mSerial;
        EndActiveStringGadgetEdit();
        if (!IsValid(requester))
            return 0;
        gadget = cAIRequester::FindGadgetBySerial(requester, serial);
    }
    SetActiveRequester(requester);
    if (requester == nullptr || gadget == nullptr)
        return 0;
    if (kind != kGadgetPressLeft && kind != kGadgetPressRight)
        return 0;
    if (!ButtonDown(kind))
        return 0;
    const int32_t serial = gadget->mSerial;
    if (kind == kGadgetPressLeft && gadget->mId != cAIRequester::kDepthGadget) {
        cAIRequester::BringToFront(requester, false);
        gadget = RefindPressed(requester, serial);
        if (gadget == nullptr)
            return 0;
    }
    if (gadget->CallUserCallback(requester, kind))
        return 0;
    gadget = RefindPressed(requester, serial);
    if (gadget == nullptr)
        return 0;
    return kind == kGadgetPressLeft ? LeftPress(requester, gadget) : RightPress(requester, gadget);
}

int32_t TrackValueDrag(cAIRequester* requester, cAIButton* gadget, tAIValueDragStep step, tAIValueDragPoll poll) {
    if (!IsValid(requester) || gadget == nullptr || step == nullptr)
        return 0;
    cInputState& state = GetInputState();
    const int32_t id = gadget->mId;
    auto find = [&]() { return IsValid(requester) ? cAIRequester::FindGadget(requester, id) : nullptr; };

    const bool pen = state.fromPen != 0;
    bool cursorChanged = false;
    int32_t savedCursor = 0;
    if (!pen) {
        savedCursor = SetCursorShape(kCursorHidden);
        cursorChanged = true;
    }
    int32_t x0 = state.windowX;
    const int32_t y0 = state.windowY;
    cAIButton::SetPressed(gadget, true);
    const bool right = state.rightDown != 0;
    TakeTypedText();
    int32_t applied = 0;
    bool warpPending = false;

    auto followedDown = [&]() { return right ? state.rightDown != 0 : state.leftDown != 0; };
    while (followedDown() && find() != nullptr) {
        const cWString typed = TakeTypedText();
        if (typed.FindChar(kEscape) >= 0) {
            step(requester, find(), -applied);
            cAIButton::SetPressed(find(), false);
            if (cursorChanged)
                SetCursorShape(savedCursor);
            return 0;
        }
        if (warpPending) {
            warpPending = false;
        } else {
            const int32_t motion = state.windowX - x0;
            const int32_t delta = right ? 2 * motion : (pen ? motion / 2 : motion / 4);
            if (delta != 0) {
                const int32_t unused = step(requester, find(), delta);
                applied += delta - unused;
                if (find() == nullptr)
                    break;
                if (pen) {
                    x0 = state.windowX;
                } else {
                    // The position the warp puts the pointer at, so that a stale sample is not taken twice before
                    // the window system reports the warp.
                    SetPointerPosition(GetMainDisplay(), x0, y0);
                    state.windowX = x0;
                    state.windowY = y0;
                    state.windowXFixed = x0 * 65536;
                    state.windowYFixed = y0 * 65536;
                    warpPending = true;
                }
            }
        }
        // An owner that wants to be called regularly makes the poll return after one timer tick without input.
        const bool regular = poll != nullptr && poll(requester, find());
        PollInput(regular ? 11 : 1);
    }
    // The motion that came in the same poll as the release still counts.
    if (!warpPending && find() != nullptr) {
        const int32_t motion = state.windowX - x0;
        const int32_t delta = right ? 2 * motion : (pen ? motion / 2 : motion / 4);
        if (delta != 0)
            step(requester, find(), delta);
    }
    if (pen)
        SetPointerPosition(GetMainDisplay(), x0, y0);
    cAIButton::SetPressed(find(), false);
    if (cursorChanged)
        SetCursorShape(savedCursor);
    return 1;
}

int32_t DefaultFramePressHandler(cAIRequester* requester, int32_t x, int32_t y) {
    if (!IsValid(requester))
        return 0;
    cAIRequester::BringToFront(requester, false);
    if (!IsValid(requester))
        return 0;
    const int32_t W = requester->mWidth;
    const int32_t H = requester->mHeight;
    if ((requester->mFlags & cAIRequester::kSizable) != 0 && !requester->mCollapsed && !requester->mMaximised) {
        auto in = [](int32_t v, int32_t low, int32_t high) { return v >= low && v <= high; };
        uint32_t edges = 0;
        if (x >= 0 && ((x < 5 && in(y, 0, 10)) || (x < 10 && in(y, 0, 4))))
            edges = kResizeLeft | kResizeTop;
        else if ((in(x, W - 10, W) && in(y, 0, 5)) || (in(x, W - 5, W) && in(y, 0, 9)))
            edges = kResizeRight | kResizeTop;
        else if ((in(x, W - 10, W) && in(y, H - 5, H)) || (in(x, W - 5, W) && in(y, H - 10, H)))
            edges = kResizeRight | kResizeBottom;
        else if (x >= 0 && ((x < 5 && y > H - 10 && y <= H) || (x < 10 && in(y, H - 5, H))))
            edges = kResizeLeft | kResizeBottom;
        else if (x >= 0 && x < 5 && in(y, 0, H))
            edges = kResizeLeft;
        else if (in(x, W - 5, W) && in(y, 0, H))
            edges = kResizeRight;
        else if (in(x, 0, W) && in(y, 0, 4))
            edges = kResizeTop;
        else if (in(x, 0, W) && in(y, H - 5, H))
            edges = kResizeBottom;
        if (edges != 0) {
            cAIRequester::TrackResize(requester, edges);
            return 1;
        }
    }
    CallInputHandler(requester, nullptr, kFramePressKind);
    return 0;
}

bool IsMagnetOn() {
    return gMagnetOn;
}

void SetMagnetOn(bool on) {
    gMagnetOn = on;
}

void SetMagnetSetting(const char16_t* text) {
    gMagnetOn = StartsWithOn(text);
}

int32_t SnapRequesterX(const cAIRequester* moving, int32_t x, int32_t y, int32_t height) {
    return SnapAxis(moving, x, y, height, true);
}

int32_t SnapRequesterY(const cAIRequester* moving, int32_t x, int32_t y, int32_t width) {
    return SnapAxis(moving, y, x, width, false);
}

void cAIRequester::TrackResize(cAIRequester* requester, uint32_t edges) {
    cAIRequester* r = requester;
    if (!IsValid(r) || r->mCollapsed || r->mMaximised)
        return;
    if (r->mBin != nullptr)
        edges &= kResizeBottom;
    edges &= kResizeLeft | kResizeRight | kResizeTop | kResizeBottom;
    if (edges == 0)
        return;

    cInputState& state = GetInputState();
    cFrameRect start;
    FrameOrigin(r, &start.x, &start.y);
    start.w = r->mWidth;
    start.h = r->mHeight;
    LimitPointerToClient();
    const int32_t leftOffset = start.x - state.windowX;
    const int32_t rightOffset = start.x + start.w - state.windowX;
    const int32_t topOffset = start.y - state.windowY;
    const int32_t bottomOffset = start.y + start.h - state.windowY;
    const int32_t minWidth = r->mMinResizeWidth;
    const int32_t minHeight = r->mMinResizeHeight;

    cFrameRect rect = start;
    bool changedOnce = false;
    DrawDragFrame(rect.x, rect.y, rect.w, rect.h);
    // The button may already be up (its release taken by a callback): then there is nothing to wait for. The release
    // still sizes the frame: on a busy machine the last move arrives with it and is taken in the same poll.
    for (bool holding = state.leftDown != 0; holding;) {
        holding = PollInput(1) != kPollLeftReleased && state.leftDown != 0;
        if (!IsValid(r)) {
            EraseDragFrame(rect.x, rect.y, rect.w, rect.h);
            return;
        }
        LimitPointerToClient();
        cFrameRect next = rect;
        const int32_t farRight = rect.x + rect.w;
        const int32_t farBottom = rect.y + rect.h;
        if ((edges & kResizeLeft) != 0) {
            next.x = SnapRequesterX(r, state.windowX + leftOffset, rect.y, rect.h);
            if (farRight < next.x + minWidth)
                next.x = farRight - minWidth;
            next.w = farRight - next.x;
        }
        if ((edges & kResizeRight) != 0)
            next.w = std::max(SnapRequesterX(r, state.windowX + rightOffset, rect.y, rect.h) - next.x, minWidth);
        if ((edges & kResizeTop) != 0) {
            next.y = SnapRequesterY(r, rect.x, state.windowY + topOffset, rect.w);
            if (farBottom < next.y + minHeight)
                next.y = farBottom - minHeight;
            next.h = farBottom - next.y;
        }
        if ((edges & kResizeBottom) != 0)
            next.h = std::max(SnapRequesterY(r, rect.x, state.windowY + bottomOffset, rect.w) - next.y, minHeight);
        if (next == rect)
            continue;
        EraseDragFrame(rect.x, rect.y, rect.w, rect.h);
        if (r->mResizeHandler != nullptr && (!(next == start) || !changedOnce)) {
            r = CallResizeHandler(r, &next, edges | kResizeInProgress);
            if (!IsValid(r))
                return;
        }
        changedOnce = true;
        rect = next;
        DrawDragFrame(rect.x, rect.y, rect.w, rect.h);
    }
    EraseDragFrame(rect.x, rect.y, rect.w, rect.h);
    if (IsValid(r) && r->mResizeHandler != nullptr && !(rect == start))
        CallResizeHandler(r, &rect, 0);
}

void cAIRequester::TrackSizingGadgetResize(cAIRequester* requester) {
    TrackResize(requester, kResizeRight | kResizeBottom);
}

int32_t cAIRequester::SnapMove(cAIRequester* requester, int32_t* x, int32_t* y) {
    if (requester == nullptr || x == nullptr || y == nullptr || !SnappingActive())
        return 0;
    const int32_t g = UiScale(5);
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    SnapScreen(&screenWidth, &screenHeight);
    const int32_t X = *x;
    const int32_t Y = *y;
    const int32_t W = requester->mWidth;
    const int32_t H = requester->mHeight;
    int32_t bx = 5;
    int32_t by = 5;
    int32_t rx = X;
    int32_t ry = Y;
    int32_t flags = 0;

    if (std::abs(X) <= g && std::abs(X) < bx) {
        rx = 0;
        bx = std::abs(X);
        flags |= kSnappedLeft;
    }
    if (std::abs(Y) <= g && std::abs(Y) < by) {
        ry = 0;
        by = std::abs(Y);
        flags |= kSnappedTop;
    }
    if (const int32_t d = std::abs(X + W - screenWidth); d <= g && d < bx) {
        rx = screenWidth - W;
        bx = d;
        flags |= kSnappedRight;
    }
    if (const int32_t d = std::abs(Y + H - screenHeight); d <= g && d < by) {
        ry = screenHeight - H;
        by = d;
        flags |= kSnappedBottom;
    }

    // Each candidate is taken when it is at least as near as the best so far, so later candidates win ties.
    auto take = [](int32_t distance, int32_t target, int32_t flag, int32_t& best, int32_t& result, int32_t& flags) {
        if (distance <= best) {
            result = target;
            best = distance;
            flags |= flag;
        }
    };
    for (cAIRequester* p = GetBackRequester(); p != nullptr; p = p->mFrontLink) {
        if (!IsSnapTarget(p, requester))
            continue;
        const int32_t px = p->mX;
        const int32_t py = p->mY;
        const int32_t pw = p->mWidth;
        const int32_t ph = p->mHeight;
        if (Y < py + ph + g - 1 && Y + H > py - g) {
            take(std::abs(X - (px + pw - 1)), px + pw - 2, kSnappedLeft, bx, rx, flags);
            take(std::abs(X - px), px, kSnappedLeft, bx, rx, flags);
            take(std::abs(X + W - px), px - W + 1, kSnappedRight, bx, rx, flags);
            take(std::abs(X + W - (px + pw - 1)), px + pw - 1 - W, kSnappedRight, bx, rx, flags);
        }
        if (X < px + pw + g - 1 && X + W > px - g) {
            take(std::abs(Y - (py + ph - 2)), py + ph - 2, kSnappedTop, by, ry, flags);
            take(std::abs(Y - py), py, kSnappedTop, by, ry, flags);
            take(std::abs(Y + H - py), py - H + 1, kSnappedBottom, by, ry, flags);
            // The far-edge candidate keeps as its distance the one to the edge's last row.
            if (std::abs(Y + H - (py + ph - 2)) <= by) {
                ry = py + ph - 1 - H;
                flags |= kSnappedBottom;
                by = std::abs(Y + H - (py + ph - 1));
            }
        }
    }
    *x = rx;
    *y = ry;
    return flags;
}
