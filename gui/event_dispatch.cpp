/*
 * Turns pointer input on requesters and their gadgets into numbered events for the requester's
 * SendEvent. DispatchInput picks a path by input kind; a gadget with a negative id is first tried
 * as a frame gadget, and the rest go to the value drag, click or routed path. Several paths stay
 * in a loop around PollInput until the button comes up. Callbacks and polls may remove the
 * requester or gadget meanwhile, so references by serial are taken up front and looked up again
 * after such calls. Presses share click memories for the double-click test.
 */
#include "gui/event_dispatch.h"

#include <algorithm>
#include <cstdlib>

#include "gui/button.h"
#include "gui/gadget_press.h"
#include "gui/input_state.h"
#include "gui/internal/requester_ref.h"
#include "gui/internal/toolkit_codes.h"
#include "gui/internal/toolkit_helpers.h"
#include "gui/requester.h"
#include "gui/req_bin.h"
#include "gui/toolkit_seams.h"
#include "shell/desktop_services.h"
#include "shell/main_window.h"

namespace {

// Event codes sent here.
constexpr uint32_t kEventGrabTyped = 103;
constexpr uint32_t kEventClipChanged = 110;
constexpr uint32_t kEventInnerPress = 116;
constexpr uint32_t kEventInnerHeld = 117;
constexpr uint32_t kEventPointerOver = 130;
constexpr uint32_t kEventPointerLeft = 131;
constexpr uint32_t kEventTitleDoubleClick = 136;
constexpr uint32_t kEventTitlePress = 138;
constexpr uint32_t kEventCapturePress = 160;
constexpr uint32_t kEventCaptureMove = 161;
constexpr uint32_t kEventCaptureRelease = 162;
constexpr uint32_t kEventGadgetUpOutside = 202;
constexpr uint32_t kEventTitleButton = 205;
constexpr uint32_t kEventGadgetEnter = 206;
constexpr uint32_t kEventGadgetLeave = 207;
constexpr uint32_t kEventPointerMoveInput = 210;
constexpr uint32_t kEventValuePoll = 216;
constexpr uint32_t kEventHeldTyping = 231;

// The answer of 160 that captures the pointer.
constexpr int64_t kCapture = 42;
// Buttons field of a captured move.
constexpr int32_t kCapturedButtons = 17;
// A release this far outside a press-type button still counts as on it.
constexpr double kReleaseSlack = 16;
// Two presses closer than this on both axes may form a double click.
constexpr int32_t kDoubleClickDistance = 3;
// The letter that grabs the requester's image during a title drag.
constexpr char16_t kGrabLetter = u'g';

// Buttons that report a release far outside them as 202.
constexpr uint32_t kPressTypeFlags =
    cAIButton::kDialogClass | cAIButton::kStateClass | cAIButton::kActionClass | cAIButton::kCustomClass;

// A press position and its time; time 0 means no press to pair with.
struct cClickMemory {
    int32_t x = 0;
    int32_t y = 0;
    double time = 0;
};

// Shared by gadgets and the empty inner area, so presses on two different gadgets, or on a gadget
// and the area beside it, can pair when they are close enough in place and time.
cClickMemory gGadgetClick;
cClickMemory gTitleClick;
cRequesterRef gTitleRequester{nullptr, 0};
cRequesterRef gPointerRequester{nullptr, 0};

// Press count of a held press-and-hold or auto-repeat gadget, by the gadget's creation serial.
int32_t gRepeatSerial = 0;
int32_t gRepeatCount = 0;

// Buttons pressed in the value drag in progress (the press kind's magnitude).
int32_t gValueDragButtons = 0;

int32_t HeldButtons() {
    const cInputState& state = GetInputState();
    return (state.leftDown != 0 ? 1 : 0) + (state.rightDown != 0 ? 2 : 0);
}

bool AnyButtonHeld() {
    return HeldButtons() != 0;
}

// The pointer in the requester's frame coordinates (through the parents of a child); true inside the frame.
bool PointerInFrame(const cAIRequester* requester, int32_t* x, int32_t* y) {
    const cInputState& state = GetInputState();
    *x = 0;
    *y = 0;
    return cAIRequester::ScreenToLocalInt(requester, state.windowX, state.windowY, x, y);
}

// Fills position (relative to the origin, given in frame coordinates, with the pointer's sub-pixel fraction), pen
// and modifiers.
void FillPosition(cAIPointerEvent& event, const cAIRequester* requester, int32_t originX, int32_t originY) {
    const cInputState& state = GetInputState();
    int32_t x = 0;
    int32_t y = 0;
    PointerInFrame(requester, &x, &y);
    // The fixed-point position has 16 fraction bits: 6586368 / 65536 is 100.5, and less a windowX
    // of 100 that leaves 0.5. With x at 90 and an origin of 40 the event gets 50.5.
    event.x = double(x - originX) + (state.windowXFixed / 65536.0 - state.windowX);
    event.y = double(y - originY) + (state.windowYFixed / 65536.0 - state.windowY);
    event.pen = &GetInputState().currentPenEvent;
    event.modifiers = PointerModifiers();
}

void FillFrameRelative(cAIPointerEvent& event, const cAIRequester* requester) {
    FillPosition(event, requester, 0, 0);
}

void FillInnerRelative(cAIPointerEvent& event, const cAIRequester* requester) {
    FillPosition(event, requester, requester->mInnerLeft, requester->mInnerTop);
}

void FillGadgetRelative(cAIPointerEvent& event, const cAIRequester* requester, const cAIButton* gadget) {
    FillPosition(event, requester, gadget->mX1, gadget->mY1);
}

// The double-click test against a memory at the pointer: a hit clears the time so that the pair is not counted
// again.
bool TestDoubleClick(cClickMemory& memory) {
    const cInputState& state = GetInputState();
    // The distance is exclusive: 2 pixels off on an axis still pairs, 3 does not. A time of 0
    // rules the memory out before anything is compared.
    const bool hit = memory.time != 0 && std::abs(state.windowX - memory.x) < kDoubleClickDistance &&
                     std::abs(state.windowY - memory.y) < kDoubleClickDistance &&
                     ToolkitNow() - memory.time <= GetDoubleClickSeconds();
    if (hit)
        memory.time = 0;
    return hit;
}

void RememberPosition(cClickMemory& memory) {
    memory.x = GetInputState().windowX;
    memory.y = GetInputState().windowY;
}

void RememberTime(cClickMemory& memory) {
    memory.time = ToolkitNow();
}

// The gadget found again by the serials taken at the press, or null when it or its requester went away.
struct cGadgetRef {
    cRequesterRef requester;
    int32_t serial;
    int32_t id;

    cAIButton* Find() const {
        // The requester is tested first because its pointer is handed to the gadget search.
        if (!requester.StillThere())
            return nullptr;
        cAIButton* gadget = cAIRequester::FindGadgetBySerial(requester.requester, serial);
        return gadget != nullptr && gadget->mId == id ? gadget : nullptr;
    }
};

void ShowReleased(const cGadgetRef& ref) {
    if (cAIButton* gadget = ref.Find())
        cAIButton::SetPressed(gadget, false);
}

// Kind 17: the pointer capture of a press outside any gadget.
int64_t DispatchCapture(cAIRequester* requester) {
    // The serial goes with the pointer so that a new requester at a reused address is not taken
    // for this one.
    const cRequesterRef ref{requester, requester->mSerial};
    cAIPointerEvent event;
    FillFrameRelative(event, requester);
    event.buttons = HeldButtons();
    if (requester->SendEvent(kEventCapturePress, &event) == kCapture) {
        while (AnyButtonHeld()) {
            PollInput(1);
            if (!ref.StillThere())
                return 0;
            FillFrameRelative(event, requester);
            // Moves carry 17 in place of the held buttons. The release event below reuses the last
            // move's position and this value; when the buttons were up before the first pass, it
            // still has those of the press.
            event.buttons = kCapturedButtons;
            requester->SendEvent(kEventCaptureMove, &event);
            if (!ref.StillThere())
                return 0;
        }
        requester->SendEvent(kEventCaptureRelease, &event);
        return 1;
    }
    // The parent gets the press as a capture press of its own, so it climbs until a requester
    // captures it or has no valid parent. The parent's answer is not passed back.
    if (ref.StillThere() && requester->mParent != nullptr && IsRequesterValid(requester->mParent))
        cAIRequester::DispatchInput(requester->mParent, nullptr, kAIInputPressAtPoint);
    return 1;
}

// Kind 18: a press on the empty inner area, tracked until the buttons come up.
int64_t DispatchFramePress(cAIRequester* requester) {
    const cRequesterRef ref{requester, requester->mSerial};
    cAIRequester::BringToFront(requester, false);
    if (!ref.StillThere())
        return 0;
    // The test has to come before the two calls that store this press; after them the press would
    // pair with itself, at distance 0 and almost no time apart.
    const bool doubleClick = TestDoubleClick(gGadgetClick);
    RememberPosition(gGadgetClick);
    RememberTime(gGadgetClick);
    int32_t x = 0;
    int32_t y = 0;
    if (!PointerInFrame(requester, &x, &y) || cAIRequester::GadgetAt(requester, x, y) != nullptr)
        return 1;
    cAIPointerEvent event;
    FillInnerRelative(event, requester);
    event.buttons = HeldButtons();
    event.doubleClick = doubleClick;
    int64_t answer = requester->SendEvent(kEventInnerPress, &event);
    // Each answer decides by its low 32 bits whether tracking goes on; a 0 ends it without
    // kEventInnerReleased.
    while (int32_t(answer) != 0 && ref.StillThere()) {
        if (!AnyButtonHeld()) {
            requester->SendEvent(kEventInnerReleased, &event);
            return 1;
        }
        PollInput(11);
        if (!ref.StillThere())
            return 0;
        FillInnerRelative(event, requester);
        event.buttons = HeldButtons();
        answer = requester->SendEvent(kEventInnerHeld, &event);
    }
    return 0;
}

void ToggleCollapsed(cAIRequester* requester) {
    if (requester->mCollapsed)
        requester->Expand();
    else
        requester->Collapse();
}

// The double click on a title bar: collapse, restore, maximise or event 136. False when the press ends here.
bool HandleTitleDoubleClick(cAIRequester* requester) {
    const cInputState& state = GetInputState();
    // The order is the priority: a collapsible requester does not maximise from its title, and a
    // restore gadget wins over a maximise gadget. Only the last branch, for requesters with none
    // of these, can end the press, when the handler answers 0.
    if ((requester->mFlags & cAIRequester::kCollapsible) != 0)
        ToggleCollapsed(requester);
    else if (cAIRequester::FindGadget(requester, cAIRequester::kRestoreGadget) != nullptr)
        requester->Restore();
    else if (cAIRequester::FindGadget(requester, cAIRequester::kMaximiseGadget) != nullptr)
        requester->MaximiseAt(state.windowX, state.windowY);
    else
        return int32_t(requester->SendEvent(kEventTitleDoubleClick, nullptr)) != 0;
    return true;
}

bool IsTitleDoubleClick(const cAIRequester* requester) {
    // TestDoubleClick comes last because a hit clears the memory; a press on another requester's
    // title must not use up the pair.
    return gTitleRequester.StillThere() && gTitleRequester.requester == requester && TestDoubleClick(gTitleClick);
}

// The title double-click handling and the drag that follows, for a press that was allowed: 1 handled, 0 when the
// requester vanished.
int64_t TitlePressAndDrag(cAIRequester* requester) {
    const cRequesterRef ref{requester, requester->mSerial};
    if (IsTitleDoubleClick(requester)) {
        if (!HandleTitleDoubleClick(requester))
            return ref.StillThere() ? 1 : 0;
        if (!ref.StillThere())
            return 0;
    }
    gTitleRequester = ref;
    RememberPosition(gTitleClick);
    RememberTime(gTitleClick);
    // Comes back only when the drag is over, and its result says nothing about the requester,
    // hence the test of ref.
    TrackRequesterDrag(requester);
    if (!ref.StillThere())
        return 0;
    cAIMoveEvent move;
    // The event reports the corner of the inner area: mX 100 with mInnerLeft 4 gives 104. It goes
    // to the requester first pressed, even when a move handler passed the drag to another.
    move.x = requester->mX + requester->mInnerLeft;
    move.y = requester->mY + requester->mInnerTop;
    move.final = true;
    move.control = GetInputState().ctrlDown != 0;
    requester->SendEvent(kEventDragFinished, &move);
    return 1;
}

// Frame gadgets with a behaviour of their own; -1 for a gadget that takes the ordinary path.
int64_t DispatchSystemGadget(cAIRequester* requester, cAIButton* gadget, int32_t kind) {
    const cRequesterRef ref{requester, requester->mSerial};
    switch (gadget->mId) {
    case cAIRequester::kCollapseGadget:
        if ((requester->mFlags & cAIRequester::kCollapsible) != 0)
            ToggleCollapsed(requester);
        return 1;
    case cAIRequester::kTitleButtonGadget: {
        // The rectangle is copied because only the requester is checked during the polls; the
        // gadget may be gone by the time the pointer is compared.
        const int32_t x1 = gadget->mX1;
        const int32_t y1 = gadget->mY1;
        const int32_t x2 = gadget->mX2;
        const int32_t y2 = gadget->mY2;
        while (AnyButtonHeld()) {
            PollInput(1);
            if (!ref.StillThere())
                return 0;
        }
        int32_t x = 0;
        int32_t y = 0;
        PointerInFrame(requester, &x, &y);
        // Both edges belong to the button: x1 10 and x2 29 take 20 columns. A release elsewhere
        // ends the press without an event.
        if (x >= x1 && x <= x2 && y >= y1 && y <= y2)
            requester->SendEvent(kEventTitleButton, nullptr);
        return 1;
    }
    case cAIRequester::kRestoreGadget:
        requester->Restore();
        return 1;
    case cAIRequester::kMaximiseGadget:
        requester->Maximise();
        return 1;
    case cAIRequester::kSizingGadget:
        cAIRequester::TrackSizingGadgetResize(requester);
        return 1;
    case cAIRequester::kTitleGadget: {
        cAIPointerEvent event;
        FillGadgetRelative(event, requester, gadget);
        event.gadget = gadget->mId;
        event.buttons = std::abs(kind);
        // An answer of 0 forbids the drag. The existence test stands before FindGadget, which
        // needs a living requester, and a handler that removed the title gadget stops the drag
        // too.
        if (int32_t(requester->SendEvent(kEventTitlePress, &event)) == 0 || !ref.StillThere() ||
            cAIRequester::FindGadget(requester, cAIRequester::kTitleGadget) == nullptr)
            return 0;
        return TitlePressAndDrag(requester);
    }
    default:
        return -1;
    }
}

// Value-drag steps and polls of the gadget being dragged.
int32_t ValueDragStep(cAIRequester* requester, cAIButton* gadget, int32_t delta) {
    cAIPointerEvent event;
    FillGadgetRelative(event, requester, gadget);
    event.gadget = gadget->mId;
    // The drag tracker hands over only a delta, so the button comes from the global that
    // DispatchValueDrag set before the drag.
    event.buttons = gValueDragButtons;
    event.value = delta;
    requester->SendEvent(kEventValueStep, &event);
    return 0;
}

bool ValueDragPoll(cAIRequester* requester, cAIButton* gadget) {
    cAIPointerEvent event;
    event.gadget = gadget->mId;
    return int32_t(requester->SendEvent(kEventValuePoll, &event)) != 0;
}

// The end of a press: the gadget loses its pressed look and the click time is remembered; 1, or 0 when the requester
// or the gadget went away.
int64_t EndGadgetPress(const cGadgetRef& ref) {
    if (!ref.requester.StillThere())
        return 0;
    cAIButton* released = ref.Find();
    if (released == nullptr)
        return 0;
    cAIButton::SetPressed(released, false);
    // The time is that of the end of the press while the position is that of its start: a button
    // held for a second and pressed again 0.2 seconds after it came up is measured as 0.2.
    RememberTime(gGadgetClick);
    return 1;
}

// Flag 0x80000: shown pressed, 200, the horizontal value drag, then 201.
int64_t DispatchValueDrag(cAIRequester* requester, cAIButton* gadget, cAIPointerEvent& event, const cGadgetRef& ref) {
    cAIButton::SetPressed(gadget, true);
    const int64_t answer = requester->SendEvent(kEventGadgetDown, &event);
    cAIButton* found = ref.Find();
    // With an answer of 0 there is no drag and no kEventGadgetUp, yet EndGadgetPress still takes
    // the pressed look back.
    if (int32_t(answer) != 0 && found != nullptr) {
        gValueDragButtons = event.buttons;
        TrackValueDrag(requester, found, ValueDragStep, ValueDragPoll);
        if (ref.requester.StillThere()) {
            // If the drag removed the gadget but not its requester, kEventGadgetUp goes out with
            // the position from before, and the function then returns 0.
            if (cAIButton* again = ref.Find())
                FillGadgetRelative(event, requester, again);
            requester->SendEvent(kEventGadgetUp, &event);
        }
    }
    return EndGadgetPress(ref);
}

// Flag 0x400: a click, 200 and 201 at once.
int64_t DispatchClick(cAIRequester* requester, cAIButton* gadget, cAIPointerEvent& event, const cGadgetRef& ref) {
    cAIButton::SetPressed(gadget, true);
    requester->SendEvent(kEventGadgetDown, &event);
    if (ref.Find() == nullptr)
        return 0;
    requester->SendEvent(kEventGadgetUp, &event);
    return EndGadgetPress(ref);
}

int32_t NextRepeatCount(const cAIButton* gadget) {
    // Presses dispatched for the same gadget count on, 1, 2, 3; another gadget, or the same one
    // after EndRepeatCount, starts at 1 again.
    if (gRepeatSerial != gadget->mSerial || gRepeatCount <= 0) {
        gRepeatSerial = gadget->mSerial;
        gRepeatCount = 0;
    }
    return ++gRepeatCount;
}

void EndRepeatCount() {
    gRepeatSerial = 0;
    gRepeatCount = 0;
}

// Typed text that arrived while a press-and-hold gadget is held.
void SendHeldText(cAIRequester* requester) {
    cAITypedText typed;
    typed.text = TakeTypedText();
    typed.keyCode = TakeLastKey();
    typed.modifiers = TakeLastModifiers();
    requester->SendEvent(kEventHeldTyping, &typed);
}

// Within 16 pixels of the gadget (relative to its top-left corner), edges included.
bool WithinReleaseSlack(const cAIButton* gadget, const cAIPointerEvent& event) {
    // mX2 and mY2 are inside the gadget, hence the 1: from 10 to 29 it is 20 wide, and an x from
    // -16 to 36 is accepted.
    const double width = gadget->mX2 - gadget->mX1 + 1;
    const double height = gadget->mY2 - gadget->mY1 + 1;
    return event.x >= -kReleaseSlack && event.y >= -kReleaseSlack && event.x <= width + kReleaseSlack &&
           event.y <= height + kReleaseSlack;
}

// Gadgets the press router drives: press-and-hold, auto-repeat and the rest.
int64_t DispatchRouted(cAIRequester* requester, cAIButton* gadget, int32_t kind, cAIPointerEvent& event,
                       const cGadgetRef& ref) {
    const uint32_t flags = gadget->mFlags;
    const bool hold = (flags & cAIButton::kPressAndHold) != 0;
    const bool autoRepeat = (flags & cAIButton::kAutoRepeat) != 0;
    // A gadget with neither flag gets no kEventGadgetDown here and goes straight on to the release
    // part.
    if (hold || autoRepeat) {
        event.repeat = NextRepeatCount(gadget);
        const int64_t answer = requester->SendEvent(kEventGadgetDown, &event);
        if (!ref.requester.StillThere())
            return 0;
        if (int32_t(answer) == 0) {
            EndRepeatCount();
            ShowReleased(ref);
            return 0;
        }
        if (ref.Find() == nullptr)
            return 0;
    }
    if (hold) {
        const cInputState& state = GetInputState();
        // The reference shows the live input, so each test sees what the last poll changed. It
        // watches the button that started the press; the other one does not prolong the hold.
        auto pressing = [&state, kind] { return (kind == kAIInputRightPress ? state.rightDown : state.leftDown) != 0; };
        while (pressing()) {
            const int32_t code = PollInput(11);
            if (!ref.requester.StillThere())
                return 0;
            if (code == kPollKey) {
                SendHeldText(requester);
            } else if (code != kPollIdleTick) {
                if (cAIButton* found = ref.Find())
                    FillGadgetRelative(event, requester, found);
                requester->SendEvent(kEventGadgetHeld, &event);
            }
            if (!ref.requester.StillThere())
                return 0;
        }
    }
    // An auto-repeat press ends without kEventGadgetUp and keeps its count, so the next press of
    // the gadget goes on from it. A release kind in DispatchGadget resets the count and sends that
    // event.
    if (autoRepeat && (kind == kAIInputLeftPress || kind == kAIInputRightPress)) {
        RememberTime(gGadgetClick);
        return 1;
    }
    EndRepeatCount();
    cAIButton* found = ref.Find();
    if (found == nullptr)
        return 1;
    FillGadgetRelative(event, requester, found);
    cAIButton::SetPressed(found, false);
    if (!ref.requester.StillThere())
        return 0;
    found = ref.Find();
    if (found == nullptr)
        return 1;
    // Gadgets without a press-type flag take a release anywhere as theirs. For a press-type one 20
    // pixels wide, an x of 36 can still give kEventGadgetUp, while 37 gives kEventGadgetUpOutside.
    // The handler's answer is returned as it is.
    const bool inside = autoRepeat || (found->mFlags & kPressTypeFlags) == 0 || WithinReleaseSlack(found, event);
    RememberTime(gGadgetClick);
    return requester->SendEvent(inside ? kEventGadgetUp : kEventGadgetUpOutside, &event);
}

// Presses and releases on an owner's gadget.
int64_t DispatchGadget(cAIRequester* requester, cAIButton* gadget, int32_t kind) {
    const cRequesterRef requesterRef{requester, requester->mSerial};
    bool doubleClick = false;
    if (kind == kAIInputLeftPress) {
        // Bringing the requester to the front may remove the gadget, so it is referenced before
        // and found again after. Only a left press raises the requester and tests for a double
        // click.
        const cGadgetRef before{requesterRef, gadget->mSerial, gadget->mId};
        cAIRequester::BringToFront(requester, false);
        gadget = before.Find();
        if (gadget == nullptr)
            return 0;
        doubleClick = TestDoubleClick(gGadgetClick);
    }
    const cGadgetRef ref{requesterRef, gadget->mSerial, gadget->mId};
    cAIPointerEvent event;
    FillGadgetRelative(event, requester, gadget);
    event.gadget = gadget->mId;
    event.buttons = std::abs(kind);
    event.doubleClick = doubleClick;
    if (kind == kAIInputLeftPress || kind == kAIInputRightPress)
        RememberPosition(gGadgetClick);

    // A gadget that does not take the right button swallows its press: nothing is sent, and the
    // call waits until the button is up.
    if (kind == kAIInputRightPress && (gadget->mFlags & cAIButton::kRightButton) == 0) {
        while (GetInputState().rightDown != 0)
            PollInput(1);
        return 1;
    }
    if (kind == kAIInputLeftRelease || kind == kAIInputRightRelease) {
        EndRepeatCount();
        RememberTime(gGadgetClick);
        return requester->SendEvent(kEventGadgetUp, &event);
    }
    if ((gadget->mFlags & cAIButton::kValueDrag) != 0)
        return DispatchValueDrag(requester, gadget, event, ref);
    if ((gadget->mFlags & cAIButton::kClick) != 0)
        return DispatchClick(requester, gadget, event, ref);
    return DispatchRouted(requester, gadget, kind, event, ref);
}

// The deepest shown child requester of the gadgets under the screen point, starting at `hit` (which holds it).
cAIRequester* DescendToChild(cAIRequester* hit, int32_t x, int32_t y) {
    // Bounded, so a child attached to its own descendant cannot hold the walk.
    for (int32_t depth = 0; depth < 64; ++depth) {
        int32_t localX = 0;
        int32_t localY = 0;
        cAIRequester::ScreenToLocalInt(hit, x, y, &localX, &localY);
        const cAIButton* gadget = cAIRequester::GadgetAt(hit, localX, localY);
        if (gadget == nullptr)
            break;
        cAIRequester* next = nullptr;
        // Goes from the last attached to the first, so the later one wins where children overlap.
        for (int32_t i = gadget->mAttached.Count() - 1; i >= 0 && next == nullptr; --i) {
            auto* child = static_cast<cAIRequester*>(gadget->mAttached[i]);
            if (cAIRequester::HitTest(child, x, y, true))
                next = child;
        }
        if (next == nullptr)
            break;
        hit = next;
    }
    return hit;
}

// Enter and leave events: the point relative to the gadget's requester frame, in whole pixels.
cAIPointerEvent HoverEvent(const cAIRequester* requester, const cAIButton* gadget, int32_t screenX, int32_t screenY) {
    cAIPointerEvent event;
    event.gadget = gadget->mId;
    int32_t x = 0;
    int32_t y = 0;
    cAIRequester::ScreenToLocalInt(requester, screenX, screenY, &x, &y);
    event.x = x;
    event.y = y;
    event.buttons = HeldButtons();
    event.pen = &GetInputState().currentPenEvent;
    event.modifiers = PointerModifiers();
    return event;
}

} // namespace

// A null gadget is allowed: the kinds in the switch do without it, and for another kind the call
// then returns 1 and sends nothing. An invalid requester gives 0.
int64_t cAIRequester::DispatchInput(cAIRequester* requester, cAIButton* gadget, int32_t kind) {
    if (!IsRequesterValid(requester))
        return 0;
    switch (kind) {
    case kAIInputPressAtPoint:
        return DispatchCapture(requester);
    case kAIInputFramePress:
        return DispatchFramePress(requester);
    case kAIInputOffGadget: {
        cAIPointerEvent event;
        FillInnerRelative(event, requester);
        event.buttons = HeldButtons();
        requester->SendEvent(kEventInnerReleased, &event);
        return 1;
    }
    case kAIInputClipChanged:
        requester->SendEvent(kEventClipChanged, nullptr);
        return 1;
    case kAIInputPointerMoved: {
        cAIPointerEvent event;
        FillInnerRelative(event, requester);
        event.buttons = HeldButtons();
        requester->SendEvent(kEventPointerMoveInput, &event);
        return 1;
    }
    case kAIInputNotification:
        requester->SendInnerPointerEvent();
        return 1;
    default:
        break;
    }
    if (gadget == nullptr)
        return 1;
    // An answer of -1 means that the frame gadget has no behaviour of its own, and it is then
    // dispatched like an owner's gadget.
    if (gadget->mId < 0) {
        const int64_t answer = DispatchSystemGadget(requester, gadget, kind);
        if (answer >= 0)
            return answer;
    }
    return DispatchGadget(requester, gadget, kind);
}

// Works in a fixed order: the old gadget's leave event, the new one's enter event, then the offer
// to the registered requesters until one declines. With a null requester the gadget is searched
// among all requesters at the point, otherwise only in the given one and its children.
void TrackPointerHover(int32_t x, int32_t y, cAIRequester* requester) {
    cAIRequester* hit = nullptr;
    if (requester == nullptr)
        hit = RequesterAt(x, y, true);
    else if (IsRequesterValid(requester) && cAIRequester::HitTest(requester, x, y, true))
        hit = DescendToChild(requester, x, y);
    cAIButton* gadget = nullptr;
    if (hit != nullptr) {
        int32_t localX = 0;
        int32_t localY = 0;
        cAIRequester::ScreenToLocalInt(hit, x, y, &localX, &localY);
        gadget = cAIRequester::GadgetAt(hit, localX, localY);
    }

    cAIButton* old = GetHoverGadget();
    if (gadget != old) {
        const cGadgetRef newRef{{hit, hit != nullptr ? hit->mSerial : 0},
                                gadget != nullptr ? gadget->mSerial : 0,
                                gadget != nullptr ? gadget->mId : 0};
        // A gadget's destructor forgets it as hover gadget, so the old one and its requester are still there.
        if (old != nullptr && IsRequesterValid(old->mOwner)) {
            cAIPointerEvent event = HoverEvent(old->mOwner, old, x, y);
            old->mOwner->SendEvent(kEventGadgetLeave, &event);
            // The callback may have moved the hover itself; the light is changed only while this
            // gadget is still the current one.
            if (GetHoverGadget() == old)
                cAIButton::SetLit(old, false);
        }
        // The leave callback may have removed the new gadget or its requester.
        gadget = gadget != nullptr ? newRef.Find() : nullptr;
        SetHoverGadget(gadget);
        if (gadget != nullptr) {
            cAIPointerEvent event = HoverEvent(hit, gadget, x, y);
            hit->SendEvent(kEventGadgetEnter, &event);
            if (GetHoverGadget() == gadget)
                cAIButton::SetLit(gadget, true);
        }
    }

    cAIPointerEvent offer;
    offer.x = x;
    offer.y = y;
    offer.buttons = HeldButtons();
    offer.pen = &GetInputState().currentPenEvent;
    offer.modifiers = PointerModifiers();
    // A snapshot, because the callbacks may open or close requesters during the walk; those
    // removed since are skipped.
    for (const cRequesterRef& ref : SnapshotRegistry()) {
        if (!ref.StillThere())
            continue;
        cAIPointerEvent event = offer; // a callback may change its copy
        // A false answer ends the round, so requesters later in the snapshot hear nothing of this
        // move.
        if (!ref.requester->SendEvent208(&event))
            break;
    }
}

// A call with the requester that already has the pointer sends no leave event but another
// kEventPointerOver, so it can be repeated as the pointer moves. A null requester only ends the
// old one's turn.
void SetPointerRequester(cAIRequester* requester, int32_t x, int32_t y) {
    if (gPointerRequester.requester != nullptr && gPointerRequester.requester != requester) {
        const cRequesterRef old = gPointerRequester;
        // Cleared before the event goes out, so a handler that calls back into this function does
        // not cause a second kEventPointerLeft.
        gPointerRequester = {nullptr, 0};
        if (old.StillThere()) {
            cAIPointerEvent event;
            FillFrameRelative(event, old.requester);
            event.buttons = HeldButtons();
            old.requester->SendEvent(kEventPointerLeft, &event);
        }
    }
    if (requester == nullptr || !IsRequesterValid(requester))
        return;
    gPointerRequester = {requester, requester->mSerial};
    cAIPointerEvent event;
    event.x = x;
    event.y = y;
    event.buttons = HeldButtons();
    event.pen = &GetInputState().currentPenEvent;
    event.modifiers = PointerModifiers();
    requester->SendEvent(kEventPointerOver, &event);
}

// Starts the drag without asking by kEventTitlePress first. A title double click is recognised
// here as well, so the call may collapse or maximise the requester before the drag.
int32_t BeginRequesterDrag(cAIRequester* requester) {
    if (!IsRequesterValid(requester))
        return 0;
    return int32_t(TitlePressAndDrag(requester));
}

namespace {

void ClampToScreen(int32_t* x, int32_t* y) {
    // Without a display the point stays as it is. At a width of 1920, -5 becomes 0 and 2000
    // becomes 1919; the inner max keeps the upper bound from falling below the lower, which
    // std::clamp does not allow.
    const cDisplayRecord* display = GetMainDisplay();
    if (display == nullptr)
        return;
    *x = std::clamp(*x, 0, std::max(0, display->width - 1));
    *y = std::clamp(*y, 0, std::max(0, display->height - 1));
}

bool TypedGrabLetter() {
    const cWString text = TakeTypedText();
    for (int32_t i = 0; i < text.Length(); ++i)
        if (text[i] == kGrabLetter)
            return true;
    return false;
}

} // namespace

// Polls until the left button comes up. The result is 0 on each path, so callers learn from a
// reference of their own whether the requester is still there. Both the requester and the
// reference change when a move handler hands the drag on.
int32_t TrackRequesterDrag(cAIRequester* requester) {
    if (!IsRequesterValid(requester))
        return 0;
    cRequesterRef ref{requester, requester->mSerial};
    const cInputState& state = GetInputState();
    if (state.ctrlDown != 0) {
        cAIRequester::BringToFront(requester, false);
        if (!ref.StillThere())
            return 0;
    }
    if (state.leftDown == 0)
        return 0;

    int32_t startX = state.windowX;
    int32_t startY = state.windowY;
    // The start is clamped like each later position, so a pointer resting beyond the edge does not
    // count as moved.
    ClampToScreen(&startX, &startY);

    // A docked window leaves its bin where it is shown and is dragged on as a free window.
    if (requester->mBin != nullptr && ToolkitSeams().removeFromBin != nullptr) {
        cAIRequester::BeginUpdate(requester);
        requester->DockInto(nullptr);
        if (!ref.StillThere())
            return 0;
        cAIRequester::EndUpdate(requester);
    }
    // Taken after undocking, which may change mX and mY. A start of 300 with mX 250 gives 50; a
    // pointer at 320 then puts the requester at 270.
    const int32_t grabX = startX - requester->mX;
    const int32_t grabY = startY - requester->mY;
    cAIRequester::BringToFront(requester, false);
    const bool dockable = (requester->mFlags & cAIRequester::kDockable) != 0;
    bool overBin = false;

    int32_t movedPasses = 0;
    while (ref.StillThere() && state.leftDown != 0) {
        PollInput(11);
        if (!ref.StillThere())
            return 0;
        if (TypedGrabLetter()) {
            requester->SendEvent(kEventGrabTyped, nullptr);
            if (ref.StillThere())
                requester->Grab(0);
            return 0;
        }
        int32_t pointerX = state.windowX;
        int32_t pointerY = state.windowY;
        ClampToScreen(&pointerX, &pointerY);
        if (pointerX != startX || pointerY != startY)
            ++movedPasses;
        if (requester->mMaximised)
            continue;
        int32_t x = pointerX - grabX;
        int32_t y = pointerY - grabY;
        if (requester->mParent == nullptr)
            cAIRequester::SnapMove(requester, &x, &y);
        // The handler may change the position through the pointers and name another requester to
        // move. The grab offsets and dockable remain those of the first one. A null or invalid
        // requester ends the drag without a drop.
        if (requester->mMoveHandler != nullptr) {
            cAIRequester* next = requester->mMoveHandler(requester, &x, &y);
            if (next == nullptr || !IsRequesterValid(next))
                return 0;
            requester = next;
            ref = {requester, requester->mSerial};
        }
        requester->MoveToClamped(x, y);
        // Set anew on each pass that moves the requester, so the last one decides about the drop.
        if (dockable && ref.StillThere())
            overBin = DragOverBins(requester, pointerX, pointerY);
    }
    if (dockable && ref.StillThere()) {
        if (overBin)
            DropIntoBin(requester, state.windowX, state.windowY);
        else
            ClampAllBinScroll();
    }
    // Fewer than two passes with the pointer away from its start count as a plain click, which
    // raises a requester that is not in a bin.
    if (ref.StillThere() && movedPasses < 2 && requester->mBin == nullptr)
        cAIRequester::BringToFront(requester, false);
    return 0;
}
