#include "gui/event_routing.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "foundation/file_path.h"
#include "foundation/geometry.h"
#include "foundation/wide_string.h"
#include "gui/button.h"
#include "gui/input_state.h"
#include "gui/internal/toolkit_codes.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "gui/string_gadget.h"
#include "gui/toolkit_seams.h"
#include "image/rgba_block.h"
#include "shell/desktop_services.h"
#include "shell/input_queue.h"
#include "shell/main_window.h"

namespace {

constexpr uint32_t kEventFilesDropped = 218;

bool gKeyDown = false;
bool gKeyPressPending = false;

// Raises the key-press-pending flag for the handling of one key-down event and restores it afterwards (a key
// handler may run a modal loop that handles further keys).
class cKeyPressPendingScope {
public:
    explicit cKeyPressPendingScope(bool keyDown) : mBefore(gKeyPressPending) {
        if (keyDown)
            gKeyPressPending = true;
    }
    ~cKeyPressPendingScope() { gKeyPressPending = mBefore; }
    cKeyPressPendingScope(const cKeyPressPendingScope&) = delete;
    cKeyPressPendingScope& operator=(const cKeyPressPendingScope&) = delete;

private:
    bool mBefore;
};

// A key release, or busy mode ending on a key: the right-click emulation takes its key-release step and the key-down
// flag falls.
void ResetRightClickEmulation() {
    RightClickEmulationKeyRelease();
    gKeyDown = false;
}

// Queue modifier bits (2 Shift, 4 Control, 8 Alt) as the toolkit's records carry them (1 Shift, 2 Control, 4 Alt).
uint32_t ToolkitModifiers(uint32_t modifiers) {
    uint32_t bits = 0;
    if ((modifiers & kInputShift) != 0)
        bits |= 1;
    if ((modifiers & kInputControl) != 0)
        bits |= 2;
    if ((modifiers & kInputAlt) != 0)
        bits |= 4;
    return bits;
}

// The high 16 bits of a 16.16 value, sign-extended.
int32_t IntegerPart(int32_t fixed) {
    return fixed >> 16;
}

// A coordinate in 16.16 fixed point, truncated; a position too far out for 32 bits is held at the range's ends so
// that the conversion stays defined.
int32_t ToFixed(double value) {
    const double scaled = value * 65536.0;
    if (!(scaled > -2147483648.0))
        return INT32_MIN;
    if (!(scaled < 2147483647.0))
        return INT32_MAX;
    return static_cast<int32_t>(scaled);
}

// The button change of a kind-2 event after the right-click emulation: the button (1, 2, 3) and whether it went down.
void TakeButtonChange(int32_t code, int32_t& button, bool& down) {
    button = (code + 1) / 2;
    down = (code % 2) == 0;
    cInputState& state = GetInputState();
    if (button != 1 || state.rightClickEmulation == 0)
        return;
    button = 2;
    if (down)
        state.rightClickEmulation = 2;
    else
        state.rightClickEmulation = (state.rightClickEmulation == 1 || state.rightClickEmulation == 2) ? 1 : 0;
}

// Offers a wheel turn to the requester under the pointer and then to each of its parents; true when one took it.
bool OfferWheelToRequesters(const cInputEvent& event) {
    cAIRequester* requester = RequesterAt(static_cast<int32_t>(std::floor(event.pen.thirdX)),
                                          static_cast<int32_t>(std::floor(event.pen.thirdY)), true);
    // A requester's chain of parents is short; the bound only guards against a parent loop.
    for (int32_t depth = 0; requester != nullptr && depth < 64; ++depth) {
        cPoint2D local;
        cAIRequester::ScreenToLocal(requester, cPoint2D(event.pen.thirdX, event.pen.thirdY), &local);
        cAIButton* gadget = cAIRequester::GadgetAt(requester, static_cast<int32_t>(std::floor(local.x)),
                                                   static_cast<int32_t>(std::floor(local.y)));
        cAIRequester* parent = requester->mParent;
        if (requester->SendPointerEvent(gadget, event.wheel) == kTaken)
            return true;
        // The answer may have destroyed the requester and its parents with it.
        if (parent != nullptr && !IsRequesterValid(parent))
            return false;
        requester = parent;
    }
    return false;
}

void RouteWheelEvent(cInputEvent* event) {
    const cInputState& state = GetInputState();
    if (state.leftDown != 0 || state.rightDown != 0)
        return;
    // A one-line text field being edited takes the turn as a numeric step; other active input gadgets (a multi-line
    // text) scroll like any gadget under the pointer.
    if (cAIButton* field = GetActiveInputGadget(); field != nullptr && field->mText != nullptr) {
        StepNumericText(GetActiveInputRequester(), field, state.shiftDown != 0, event->wheel < 0);
        return;
    }
    if (OfferWheelToRequesters(*event))
        return;
    // Nobody took the turn: it is bound like a key.
    event->kind = kInputKey;
    event->code = event->wheel < 0 ? kWheelDown : kWheelUp;
    RouteKeyEvent(event);
}

// One dropped file that no requester took: a package, a script or an image; anything else beeps.
void OpenDroppedFile(const cFilePath& path) {
    const cToolkitSeams& seams = ToolkitSeams();
    const cWString extension = path.GetExtensionName();
    if (extension.EqualsNoCase(u"crvx")) {
        if (seams.installExtensionPackage == nullptr || !seams.installExtensionPackage(path))
            PlayFeedbackSound(kWarningSound);
        return;
    }
    if (extension.EqualsNoCase(u"tlx")) {
        if (seams.runScriptFile != nullptr)
            seams.runScriptFile(path);
        return;
    }
    if (seams.isReadableImage == nullptr || !seams.isReadableImage(path)) {
        PlayFeedbackSound(kWarningSound);
        return;
    }
    if (seams.openDocument != nullptr)
        seams.openDocument(path);
}

void FreeDropList(cInputEvent* event) {
    std::free(event->payload);
    event->payload = nullptr;
}

} // namespace

void RouteInputEvent(cInputEvent* event) {
    if (event == nullptr)
        return;
    UpdateModifierKeys(*event);
    if (event->kind == kInputPointerMove || event->kind == kInputButton) {
        ApplyPointerEvent(event, true);
        return;
    }
    if (ToolkitSeams().interruptProxyBuilder != nullptr)
        ToolkitSeams().interruptProxyBuilder();
    switch (event->kind) {
    case kInputWheel:
        RouteWheelEvent(event);
        break;
    case kInputKey:
        RouteKeyEvent(event);
        break;
    case kInputDrop:
        HandleDroppedFiles(event);
        break;
    case kInputCommand:
        RunQueuedCommand(event);
        break;
    default:
        break;
    }
}

int32_t ApplyPointerEvent(cInputEvent* event, bool recordPresses) {
    if (event == nullptr)
        return 0;
    cInputState& state = GetInputState();
    int32_t code = 0;
    if (event->kind == kInputButton) {
        int32_t button = 0;
        bool down = false;
        TakeButtonChange(event->code, button, down);
        if (button == 1 && down) {
            EndBusyMode();
            UnlockUser();
            if (!(recordPresses && state.rightDown != 0)) {
                state.leftDown = 1;
                code = 1;
                if (recordPresses) {
                    state.leftPressed = 1;
                    state.buttonTransition = 1;
                }
            }
        } else if (button == 1) {
            if (state.leftDown != 0) {
                state.leftDown = 0;
                state.buttonTransition = -1;
                code = -1;
            }
        } else if (button == 2 && down) {
            if (!(recordPresses && state.leftDown != 0)) {
                state.rightDown = 1;
                code = 2;
                if (recordPresses) {
                    state.rightPressed = 1;
                    state.buttonTransition = 2;
                }
            }
        } else if (button == 2) {
            if (state.rightDown != 0) {
                state.rightDown = 0;
                state.buttonTransition = -2;
                code = -2;
            }
        }
    }

    cPenEvent& pen = state.currentPenEvent;
    pen = event->pen;
    pen.buttons = (pen.buttons & ~7u) | (state.leftDown != 0 ? 1u : 0u) | (state.rightDown != 0 ? 2u : 0u);
    state.fromPen = event->pen.cursorId != 0 ? 1 : 0;
    state.windowXFixed = ToFixed(event->pen.x);
    state.windowYFixed = ToFixed(event->pen.y);
    state.pressure = event->pen.pressureValid != 0 ? static_cast<int32_t>(event->pen.pressure * 255.0) : 255;

    const cToolkitSeams& seams = ToolkitSeams();
    double canvasX = 0;
    double canvasY = 0;
    if (seams.windowToCanvas != nullptr && seams.windowToCanvas(event->pen.x, event->pen.y, &canvasX, &canvasY)) {
        pen.x = canvasX;
        pen.y = canvasY;
        pen.secondX = canvasX;
        pen.secondY = canvasY;
        if (seams.snapPenToGuidelines != nullptr)
            seams.snapPenToGuidelines(&pen);
        state.canvasXFixed = ToFixed(pen.x);
        state.canvasYFixed = ToFixed(pen.y);
    }
    // Only the mouse lacks pressure, direction and fade: a tablet's samples keep the channels the pen measured.
    if (seams.derivePenChannels != nullptr && state.fromPen == 0)
        seams.derivePenChannels(&pen);

    state.windowX = IntegerPart(state.windowXFixed);
    state.windowY = IntegerPart(state.windowYFixed);
    state.canvasX = static_cast<int16_t>(IntegerPart(state.canvasXFixed));
    state.canvasY = static_cast<int16_t>(IntegerPart(state.canvasYFixed));
    return code;
}

void RouteKeyEvent(cInputEvent* event) {
    if (event == nullptr)
        return;
    NoteKeyEvent(*event);
    if (IsBusyMode()) {
        EndBusyMode();
        ResetRightClickEmulation();
        return;
    }
    const bool keyDown = (event->code & kKeyReleased) == 0;
    if (!keyDown)
        ResetRightClickEmulation();
    else
        gKeyDown = true;
    const cKeyPressPendingScope pending(keyDown);

    const cWString text = GetKeyEventText(event);
    if (IsScreenLocked()) {
        if (text == cWString(u" "))
            UnlockScreen();
        return;
    }
    if (cAIButton* field = GetActiveInputGadget(); field != nullptr) {
        RouteKeyToStringGadget(GetActiveInputRequester(), field, *event);
        return;
    }
    if (FindModalRequester() != nullptr)
        return;

    cInputState& state = GetInputState();
    state.ctrlDown = (event->modifiers & kInputControl) != 0 ? 1 : 0;
    state.shiftDown = (event->modifiers & kInputShift) != 0 ? 1 : 0;
    state.altDown = (event->modifiers & kInputAlt) != 0 ? 1 : 0;
    const int32_t buttonHeld = (state.leftDown != 0 || state.rightDown != 0) ? 1 : 0;

    cKeyHookFunctor hook;
    GetKeyHook(&hook);
    if (!hook.IsEmpty())
        hook.Invoke(event->code, text, event->modifiers, buttonHeld);
    else if (ToolkitSeams().handleShortcutKey != nullptr)
        ToolkitSeams().handleShortcutKey(event->code, text, event->modifiers, buttonHeld);
}

void HandleDroppedFiles(cInputEvent* event) {
    if (event == nullptr || event->payload == nullptr)
        return;
    const cPoint2D pointer(event->pen.x, event->pen.y);
    cAIRequester* requester =
        RequesterUnderPointer(static_cast<int32_t>(std::floor(pointer.x)), static_cast<int32_t>(std::floor(pointer.y)));
    if (requester != nullptr) {
        cPoint2D local;
        cAIRequester::ScreenToLocal(requester, pointer, &local);
        const cAIButton* gadget = cAIRequester::GadgetAt(requester, static_cast<int32_t>(std::floor(local.x)),
                                                         static_cast<int32_t>(std::floor(local.y)));
        cDropRecord record;
        record.gadgetId = gadget != nullptr ? static_cast<uint32_t>(gadget->mId) : 0;
        record.x = local.x - (gadget != nullptr ? gadget->mX1 : requester->mInnerLeft);
        record.y = local.y - (gadget != nullptr ? gadget->mY1 : requester->mInnerTop);
        record.pen = &GetInputState().currentPenEvent;
        record.modifiers = ToolkitModifiers(event->modifiers);
        record.files = event->payload;
        if (requester->SendEvent(kEventFilesDropped, &record) == kTaken) {
            FreeDropList(event);
            return;
        }
    }
    // Names follow one another, each ended by a NUL, up to an empty name; the block's end bounds a list whose last
    // name lost its NUL.
    size_t offset = 0;
    while (offset < kDropListBlockSize && event->payload != nullptr) {
        const char* name = event->payload + offset;
        const size_t length = strnlen(name, kDropListBlockSize - offset);
        if (length == 0 || offset + length >= kDropListBlockSize)
            break;
        OpenDroppedFile(cFilePath(MultiByteToWString(name, 1)));
        offset += length + 1;
    }
    FreeDropList(event);
}

bool IsMainLoopKeyDown() {
    return gKeyDown;
}

bool IsKeyPressPending() {
    return gKeyPressPending;
}

void FlipCurrentImageHorizontal() {
    if (ToolkitSeams().flipCurrentImage != nullptr)
        ToolkitSeams().flipCurrentImage(false);
}

void FlipCurrentImageVertical() {
    if (ToolkitSeams().flipCurrentImage != nullptr)
        ToolkitSeams().flipCurrentImage(true);
}

int32_t SwapSpareImage() {
    if (ToolkitSeams().swapSpareImage == nullptr)
        return -1;
    return ToolkitSeams().swapSpareImage();
}

void PlaceAcquiredImage(cRGBABlock* image, int32_t index) {
    if (image != nullptr && ToolkitSeams().placeAcquiredImage != nullptr)
        ToolkitSeams().placeAcquiredImage(image, index);
}

void GrabToCustomBrush(cRGBABlock* image, int32_t) {
    if (image == nullptr)
        return;
    cRGBABlock* copy = cRGBABlock::Clone(image);
    if (copy == nullptr)
        return;
    if (ToolkitSeams().setCustomBrushFromImage != nullptr)
        ToolkitSeams().setCustomBrushFromImage(copy);
    else
        delete copy;
}
