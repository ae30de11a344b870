#include "gui/input_state.h"

#include <algorithm>
#include <mutex>

#include "foundation/user_interaction.h"
#include "gui/color_scheme.h"
#include "gui/cursor_shapes.h"
#include "gui/event_routing.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "gui/screen_clipping.h"
#include "platform/display.h"
#include "shell/desktop_services.h"
#include "shell/main_window.h"
#include "shell/program_settings.h"

namespace {

cInputState gState;
cInputStateSeams gInputSeams;

// Localised text of the lock message when the script gives none.
constexpr uint32_t kLockMessageText = 7400;
// Cursor shapes: the wait cursor of busy mode and the forbidden cursor shown while waiting for the buttons.
constexpr int32_t kWaitShape = 2;
constexpr int32_t kForbiddenShape = 12;
// Ctrl with this virtual key minimises the main window.
constexpr int32_t kMinimiseKey = 120;

void ClearPerPollFields() {
    gState.leftPressed = 0;
    gState.rightPressed = 0;
    gState.buttonTransition = 0;
}

bool IsQuitting() {
    return IsQuitRequestPending() != 0;
}

// Commands from a second instance and dropped files belong to the main loop. A local loop's take leaves them in the
// queue; one that reaches it all the same goes back to the queue rather than being lost.
bool IsMainLoopKind(uint32_t kind) {
    return kind == kInputDrop || kind == kInputCommand;
}

std::mutex gLastKeyLock;
cKeyEventRecord gLastKeyEvent;

// The code of a key event; the event stays with the caller.
int32_t InterpretKey(const cInputEvent* event) {
    NoteKeyEvent(*event);
    gState.typedText = GetKeyEventText(event);
    gState.lastKey = event->code;
    if ((event->modifiers & kInputControl) != 0 && event->code == kMinimiseKey)
        MinimizeMainWindow(GetMainDisplay());
    if ((event->code & kKeyReleased) != 0) {
        RightClickEmulationKeyRelease();
        return kPollKeyReleased;
    }
    return kPollKey;
}

int32_t InterpretWheel(const cInputEvent* event) {
    if (event->wheel < 0)
        return kPollWheelDown;
    if (event->wheel > 0)
        return kPollWheelUp;
    if (event->horizontalWheel > 0)
        return kPollWheelRight;
    if (event->horizontalWheel < 0)
        return kPollWheelLeft;
    return kPollNothing;
}

// Interprets one event taken from the queue and frees it; the code it yields.
int32_t Interpret(cInputEvent* event) {
    if (IsMainLoopKind(event->kind)) {
        PushInputEvent(event, event->tabletMark != 0);
        return kPollNothing;
    }
    gState.fromPen = event->tabletMark != 0 || event->pen.cursorId != 0 ? 1 : 0;
    UpdateModifierKeys(*event);
    gState.lastModifiers = int32_t(event->modifiers);
    int32_t code = kPollNothing;
    switch (event->kind) {
    case kInputKey:
        code = InterpretKey(event);
        break;
    case kInputWheel:
        code = InterpretWheel(event);
        break;
    case kInputPointerMove:
    case kInputButton:
        code = ApplyPointerEvent(event, false);
        break;
    default:
        break;
    }
    FreeInputEvent(event);
    return code;
}

// A release lost on its way leaves the state holding a button the pointer no longer holds. Before waiting for input
// that would end the hold, the last queued sample tells: when it holds no button at all and nothing is queued, the
// release came and went unapplied, and it is taken as having arrived now. The code of that release, else 0.
int32_t RecoverLostRelease() {
    if (!gState.leftDown && !gState.rightDown)
        return kPollNothing;
    if (GetInputEventCount() != 0 || (GetLastPenEvent().buttons & 3) != 0)
        return kPollNothing;
    int32_t code = kPollNothing;
    if (gState.leftDown) {
        gState.leftDown = 0;
        code = kPollLeftReleased;
    }
    if (gState.rightDown) {
        gState.rightDown = 0;
        code = kPollRightReleased;
        if (gState.rightClickEmulation != 0)
            gState.rightClickEmulation = gState.rightClickEmulation > 0 ? 1 : 0;
    }
    gState.buttonTransition = code;
    gState.currentPenEvent.buttons &= ~3u;
    return code;
}

// Interprets the event and the ones queued after it until one gives a code; nothing when the queue runs dry or
// the program is quitting.
int32_t InterpretUntilCode(cInputEvent* event) {
    while (event != nullptr) {
        const int32_t code = Interpret(event);
        if (code != kPollNothing)
            return code;
        if (IsQuitting())
            return kPollNothing;
        event = TakeInputEvent(0);
    }
    return kPollNothing;
}

} // namespace

namespace {
bool gStylusTipsSwapped = false;
} // namespace

void SetStylusTipsSwapped(bool swapped) {
    gStylusTipsSwapped = swapped;
}

bool AreStylusTipsSwapped() {
    return gStylusTipsSwapped;
}

cInputState& GetInputState() {
    return gState;
}

int32_t PollInput(int32_t mode) {
    ClearPerPollFields();
    cInputEvent* event = TakeInputEvent(0);
    if (event == nullptr) {
        if (mode == 0)
            return kPollNothing;
        const bool held = gState.leftDown != 0 || gState.rightDown != 0;
        const bool bounded = mode == 11 || (mode == 10 && !held);
        if (!bounded) {
            if (const int32_t code = RecoverLostRelease(); code != kPollNothing)
                return code;
        }
        // A bounded wait is one tick of the input timer; the unbounded one lasts until something is queued. Neither
        // counts the commands and drops left for the main loop, so waiting does not spin while one is queued.
        WaitForInputIdle(bounded ? -1 : 0);
        event = TakeInputEvent(0);
        if (event == nullptr)
            return mode == 10 || mode == 11 ? kPollIdleTick : kPollNothing;
    }
    return InterpretUntilCode(event);
}

int32_t WaitInput() {
    while (!IsQuitting()) {
        ClearPerPollFields();
        cInputEvent* event = TakeInputEvent(0);
        if (event == nullptr) {
            if (const int32_t code = RecoverLostRelease(); code != kPollNothing)
                return code;
            WaitForInputIdle(0);
            continue;
        }
        if (const int32_t code = InterpretUntilCode(event); code != kPollNothing)
            return code;
    }
    return kPollNothing;
}

void WaitButtonsReleased() {
    const int32_t previous = SetCursorShape(kForbiddenShape);
    while (gState.leftDown != 0 || gState.rightDown != 0) {
        ClearPerPollFields();
        cInputEvent* event = TakeInputEvent(0);
        if (event == nullptr) {
            if (RecoverLostRelease() != kPollNothing)
                continue;
            if (IsQuitting())
                break;
            WaitForInputIdle(0);
            continue;
        }
        while (event != nullptr && Interpret(event) == kPollNothing)
            event = TakeInputEvent(0);
    }
    SetCursorShape(previous);
}

cWString TakeTypedText() {
    cWString text = gState.typedText;
    gState.typedText = cWString();
    return text;
}

int32_t TakeLastKey() {
    const int32_t key = gState.lastKey;
    gState.lastKey = 0;
    return key;
}

int32_t TakeLastModifiers() {
    const int32_t modifiers = gState.lastModifiers;
    gState.lastModifiers = 0;
    return modifiers;
}

void SetTypedChar(char16_t character) {
    gState.typedText = cWString(&character, 1);
}

void HandBackTypedKey(const cAITypedText& typed) {
    cInputEvent* event = NewInputEvent(kInputKey);
    if (event == nullptr)
        return;
    event->code = typed.keyCode;
    if (typed.keyCode == kKeyCharacter && typed.text.Length() > 0)
        event->character = typed.text[0];
    event->pen = GetLastPenEvent();
    PushInputEvent(event, false);
}

void UpdateModifierKeys(const cInputEvent& event) {
    gState.altDown = (event.modifiers & kInputAlt) != 0 ? 1 : 0;
    gState.shiftDown = (event.modifiers & kInputShift) != 0 ? 1 : 0;
    gState.ctrlDown = (event.modifiers & kInputControl) != 0 ? 1 : 0;
}

void RightClickEmulationKeyRelease() {
    if (gState.rightClickEmulation == 2)
        gState.rightClickEmulation = -1;
    else if (gState.rightClickEmulation == 1)
        gState.rightClickEmulation = 0;
}

void ArmRightClickEmulation() {
    gState.rightClickEmulation = 1;
}

void GetPopupPosition(int32_t& x, int32_t& y, int32_t width, int32_t height) {
    const cDisplayRecord* display = GetMainDisplay();
    const int32_t drawableWidth = display ? display->width : 0;
    const int32_t drawableHeight = display ? display->height : 0;
    const int32_t usableWidth = display ? display->usableWidth : 0;
    const int32_t usableHeight = display ? display->usableHeight : 0;
    int32_t popupX = 0, popupY = 0;
    GetPopupCentre(popupX, popupY);
    if (popupX > 0 && popupX < drawableWidth && popupX < usableWidth && popupY > 0 && popupY < drawableHeight &&
        popupY < usableHeight) {
        x = std::max(popupX - width / 2, -4);
        y = std::max(popupY - height / 2, 4);
        return;
    }
    const int32_t pointerX = std::clamp(gState.windowX, 0, std::max(drawableWidth - 1, 0));
    const int32_t pointerY = std::clamp(gState.windowY, 0, std::max(drawableHeight - 1, 0));
    int32_t left = 0, top = 0, areaWidth = 0, areaHeight = 0;
    GetMonitorArea(pointerX, pointerY, left, top, areaWidth, areaHeight);
    x = std::max(left + (areaWidth - width) / 2, -4);
    y = std::max(top + (areaHeight - height) / 2, 4);
}

void GetPointerPosition(int32_t& x, int32_t& y) {
    x = gState.windowX;
    y = gState.windowY;
}

int32_t GetHeldButtons() {
    return (gState.leftDown != 0 ? 1 : 0) | (gState.rightDown != 0 ? 2 : 0);
}

int32_t GetHeldModifiers() {
    return (gState.shiftDown != 0 ? 1 : 0) | (gState.ctrlDown != 0 ? 2 : 0) | (gState.altDown != 0 ? 4 : 0);
}

cAIRequester* GetGrabRequester() {
    return gState.grabRequester;
}

void SetGrabRequester(cAIRequester* requester) {
    gState.grabRequester = requester;
}

int32_t LockScreen(const cWString& text) {
    gState.screenLock = 0;
    if (!text.EqualsNoCase(cWString(u"QUIET")) && gInputSeams.showLockMessage != nullptr)
        gInputSeams.showLockMessage(text.IsEmpty() ? nBase::nUserInteraction::LocalizedText(kLockMessageText) : text);
    gState.screenLock = 1;
    if (gInputSeams.suspendViewUpdates != nullptr)
        gInputSeams.suspendViewUpdates();
    return PollInput(0);
}

void LockScreenQuietly() {
    gState.screenLock = 1;
    if (gInputSeams.suspendViewUpdates != nullptr)
        gInputSeams.suspendViewUpdates();
}

void UnlockScreen() {
    if (gState.screenLock == 0)
        return;
    if (gInputSeams.markClipForFullRedraw != nullptr)
        gInputSeams.markClipForFullRedraw();
    UnlockScreenQuietly();
    // The screen missed every copy while it was locked: every shown requester is copied whole, then the desktop.
    std::vector<cAIRequester*> shown;
    const cPointerArray& registry = GetRequesterRegistry();
    for (int32_t i = 0; i < registry.Count(); ++i) {
        auto* requester = static_cast<cAIRequester*>(registry[i]);
        if (requester->mShown && requester->mOpen)
            shown.push_back(requester);
    }
    for (cAIRequester* requester : shown) {
        if (IsRequesterValid(requester) && requester->mShown && requester->mOpen)
            requester->FlushRect(0, 0, requester->mWidth, requester->mHeight);
    }
    if (const cDisplayRecord* display = GetMainDisplay())
        FillUncovered(GetBackRequester(), 0, 0, display->width, display->height, GetSchemeColor(1));
}

void UnlockScreenQuietly() {
    if (gState.screenLock == 0)
        return;
    gState.screenLock = 0;
    // Shapes set while locked were stored only: passing through two other shapes shows the current one again.
    const int32_t current = GetCursorShape();
    SetCursorShape(0);
    SetCursorShape(1);
    SetCursorShape(current);
    if (gInputSeams.closeLockMessage != nullptr)
        gInputSeams.closeLockMessage();
    if (gInputSeams.endViewUpdateSuspensions != nullptr)
        gInputSeams.endViewUpdateSuspensions();
}

bool IsScreenLocked() {
    return gState.screenLock != 0;
}

int32_t LockMouse(int32_t shape) {
    if (gState.mouseLockCount == 0)
        gState.mouseLockShape = SetCursorShape(shape);
    ++gState.mouseLockCount;
    return -1;
}

int32_t UnlockMouse() {
    if (gState.mouseLockCount == 0)
        return 0;
    if (--gState.mouseLockCount == 0)
        return SetCursorShape(gState.mouseLockShape);
    return gState.mouseLockCount;
}

void UnlockMouseAll() {
    while (gState.mouseLockCount > 0)
        UnlockMouse();
}

void BeginBusyMode() {
    if (gState.busy != 0)
        return;
    gState.busyShape = SetCursorShape(kWaitShape);
    gState.busy = 1;
}

void EndBusyMode() {
    if (gState.busy == 0)
        return;
    gState.busy = 0;
    SetCursorShape(gState.busyShape);
}

bool IsBusyMode() {
    return gState.busy != 0;
}

void LockUser() {
    if (gState.userLock != 0)
        return;
    gState.userLockShape = SetCursorShape(kWaitShape);
    gState.userLock = 1;
}

void UnlockUser() {
    if (gState.userLock == 0)
        return;
    gState.userLock = 0;
    SetCursorShape(gState.userLockShape);
}

bool IsUserLocked() {
    return gState.userLock != 0;
}

bool IsCursorRefused() {
    return gState.busy != 0 || gState.userLock != 0;
}

bool IsCursorLocked() {
    return gState.screenLock != 0 || gState.mouseLockCount != 0;
}

double ToolkitNow() {
    nPlatform::cDisplayBackend* backend = GetDisplayBackend();
    return backend != nullptr ? double(backend->NowMilliseconds()) / 1000.0 : 0.0;
}

void ResetInputState() {
    gState = cInputState{};
}

void ApplyLostButtonRelease(const cInputEvent* event) {
    if (event == nullptr || event->kind != kInputButton)
        return;
    if (event->code != kButton1Released && event->code != kButton2Released)
        return;
    cInputEvent copy = *event;
    copy.payload = nullptr;
    copy.command = nullptr;
    ApplyPointerEvent(&copy, false);
}

void SetInputStateSeams(const cInputStateSeams& seams) {
    gInputSeams = seams;
}

void NoteKeyEvent(const cInputEvent& event) {
    // A release names no key of its own (its code alone, without the text that named the key), so the record keeps
    // the key last pressed: Ctrl+Z stays "ctrl z" once both keys are up.
    if ((event.code & kKeyReleased) != 0)
        return;
    cKeyEventRecord record;
    record.code = event.code;
    record.text = GetKeyEventText(&event);
    record.modifiers = event.modifiers;
    const std::lock_guard<std::mutex> hold(gLastKeyLock);
    gLastKeyEvent = record;
}

cKeyEventRecord GetLastKeyEvent() {
    const std::lock_guard<std::mutex> hold(gLastKeyLock);
    return gLastKeyEvent;
}
