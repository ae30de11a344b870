#include "gui/modal_loop.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "gui/button.h"
#include "gui/cursor_shapes.h"
#include "gui/event_dispatch.h"
#include "gui/gadget_press.h"
#include "gui/input_state.h"
#include "gui/internal/requester_ref.h"
#include "gui/internal/toolkit_codes.h"
#include "gui/internal/toolkit_helpers.h"
#include "gui/messages.h"
#include "gui/requester.h"
#include "gui/string_gadget.h"
#include "gui/toolkit_seams.h"
#include "gui/unattended_answer.h"
#include "image/rgba_block.h"
#include "shell/desktop_services.h"
#include "shell/input_queue.h"
#include "shell/main_window.h"
#include "shell/screen_output.h"
#include "shell/unattended_run.h"

namespace {

constexpr uint32_t kEventModalPointer = 119;
// The update event a window asked for with RequestUpdateEvent.
constexpr uint32_t kUpdateEvent = 6;
constexpr uint32_t kEventPressPassedOn = 204;
constexpr uint32_t kEventColorRead = 217;
constexpr int64_t kPassPressOn = 42;
constexpr int64_t kWheelTaken = 42;

constexpr int32_t kPickCursor = 4;
constexpr uint32_t kNotifyContinuousSizing = 0x4;
constexpr int32_t kKeyEscape = 27;
constexpr int32_t kKeySpace = 32;
// The pointer rests this long on a gadget before its tooltip opens; moving further than the slack closes it.
constexpr double kTooltipPause = 0.45;
constexpr int32_t kTooltipSlack = 5;

using tCallbackList = std::vector<cCallbackFunctor>;

tCallbackList gIdleCallbacks;
tCallbackList gMainLoopCallbacks;
tCallbackList gAfterInputCallbacks;
// Windows waiting for their update event, with the serial each had when it asked.
std::vector<std::pair<cAIRequester*, int32_t>> gUpdateRequests;
bool gRunningIdleCallbacks = false;
cKeyHookFunctor gKeyHook;

// An entry matches when the functions agree and the entry's object is null or the same object.
bool SameCallback(const cCallbackFunctor& entry, const cCallbackFunctor& functor) {
    return entry.function == functor.function && (entry.object == nullptr || entry.object == functor.object);
}

// Grows the list by the entries to come plus 16, so that adding one by one does not reallocate every time.
void MakeRoom(tCallbackList& list, size_t more) {
    if (list.size() + more > list.capacity())
        list.reserve(list.size() + more + 16);
}

void RemoveFirstMatch(tCallbackList& list, const cCallbackFunctor& functor) {
    const auto found = std::find_if(list.begin(), list.end(),
                                    [&functor](const cCallbackFunctor& entry) { return SameCallback(entry, functor); });
    if (found != list.end())
        list.erase(found);
}

// Calls every entry once. The count is read again before each call and the entry copied out first, because a
// callback may add or remove entries while the list runs.
void RunList(const tCallbackList& list) {
    for (size_t i = 0; i < list.size(); ++i) {
        const cCallbackFunctor entry = list[i];
        entry.Invoke();
    }
}

int32_t PointerButtons() {
    const cInputState& state = GetInputState();
    return (state.leftDown != 0 ? 1 : 0) + (state.rightDown != 0 ? 2 : 0);
}

bool ButtonHeld() {
    const cInputState& state = GetInputState();
    return state.leftDown != 0 || state.rightDown != 0;
}

// The requester under a screen point (descending into child requesters), the gadget there and the point in the
// requester's frame coordinates.
struct cScreenHit {
    cAIRequester* requester = nullptr;
    cAIButton* gadget = nullptr;
    int32_t x = 0;
    int32_t y = 0;
};

bool HitAtScreen(int32_t x, int32_t y, cScreenHit& hit) {
    hit = cScreenHit{};
    hit.requester = RequesterAt(x, y, true);
    if (hit.requester == nullptr)
        return false;
    cAIRequester::ScreenToLocalInt(hit.requester, x, y, &hit.x, &hit.y);
    hit.gadget = cAIRequester::GadgetAt(hit.requester, hit.x, hit.y);
    return true;
}

// The pointer relative to a requester's frame, in whole pixels, with the held buttons, the pen and the modifiers.
cAIPointerEvent FramePointerEvent(const cAIRequester* requester) {
    const cInputState& state = GetInputState();
    int32_t x = 0;
    int32_t y = 0;
    cAIRequester::ScreenToLocalInt(requester, state.windowX, state.windowY, &x, &y);
    cAIPointerEvent event;
    event.x = x;
    event.y = y;
    event.buttons = PointerButtons();
    event.pen = &GetInputState().currentPenEvent;
    event.modifiers = PointerModifiers();
    return event;
}

// The pointer's screen position with its fraction.
cAIPointerEvent ScreenPointerEvent() {
    const cInputState& state = GetInputState();
    cAIPointerEvent event;
    event.x = state.windowXFixed / 65536.0;
    event.y = state.windowYFixed / 65536.0;
    event.buttons = PointerButtons();
    event.pen = &GetInputState().currentPenEvent;
    event.modifiers = PointerModifiers();
    return event;
}

// The pointer shape of the loop: over the grab requester (or the requester under the pointer without one) the shape
// its cursor handler asks for, its default cursor without a handler, the arrow over a frame gadget or nowhere.
void UpdatePointerShape() {
    const cInputState& state = GetInputState();
    cAIRequester* requester = GetGrabRequester();
    if (requester == nullptr || !IsRequesterValid(requester))
        requester = RequesterAt(state.windowX, state.windowY, true);
    if (requester == nullptr) {
        SetCursorShape(0);
        return;
    }
    int32_t x = 0;
    int32_t y = 0;
    cAIRequester::ScreenToLocalInt(requester, state.windowX, state.windowY, &x, &y);
    cAIButton* gadget = cAIRequester::GadgetAt(requester, x, y);
    if (gadget != nullptr && gadget->mId < 0)
        SetCursorShape(0);
    else if (requester->mCursorHandler != nullptr)
        SetCursorShape(requester->mCursorHandler(requester, gadget, x, y));
    else
        SetCursorShape(int32_t(requester->mDefaultCursor));
}

// Ends the entry of the active text field unless it is the gadget given.
void EndOtherTextEntry(const cAIButton* gadget) {
    cAIButton* active = GetActiveInputGadget();
    if (active != nullptr && active != gadget)
        EndStringGadgetEdit(active, GetActiveInputRequester(), kEntryEndLeft);
}

// Whether the requester is this one or lies inside it (through the parents of child requesters).
bool IsInside(const cAIRequester* requester, const cAIRequester* outer) {
    for (int32_t depth = 0; requester != nullptr && depth < 64; ++depth, requester = requester->mParent)
        if (requester == outer)
            return true;
    return false;
}

// The tooltip of the loop: the window shown, the requester and gadget the pointer rests on and since when.
class cModalTooltip {
public:
    cModalTooltip() : mPauseStart(ToolkitNow()) {}

    bool IsShown() const { return mWindow.requester != nullptr; }
    void RestartPause() { mPauseStart = ToolkitNow(); }

    void Close() {
        if (mWindow.StillThere())
            cAIRequester::Delete(mWindow.requester);
        mWindow = {};
    }

    // An idle tick with no button held.
    void Tick(const cAIRequester* owner) {
        const cInputState& state = GetInputState();
        if (IsShown()) {
            if (!mTarget.StillThere()) {
                Close();
                RestartPause();
                return;
            }
            int32_t x = 0;
            int32_t y = 0;
            cAIRequester::ScreenToLocalInt(mTarget.requester, state.windowX, state.windowY, &x, &y);
            if (cAIRequester::GadgetAt(mTarget.requester, x, y) != mGadget) {
                Close();
                RestartPause();
                Forget();
            }
            return;
        }
        int32_t x = 0;
        int32_t y = 0;
        cAIRequester::ScreenToLocalInt(owner, state.windowX, state.windowY, &x, &y);
        if (x <= 0 || y <= 0 || x >= owner->mWidth || y >= owner->mHeight)
            return;
        cScreenHit hit;
        HitAtScreen(state.windowX, state.windowY, hit);
        const bool sameTarget = hit.requester == nullptr ? mTarget.requester == nullptr
                                                         : mTarget.StillThere() && mTarget.requester == hit.requester;
        if (hit.gadget != mGadget || !sameTarget) {
            RestartPause();
            mGadget = hit.gadget;
            mTarget = hit.requester != nullptr ? cRequesterRef{hit.requester, hit.requester->mSerial}
                                               : cRequesterRef{nullptr, 0};
            mOffered = false;
            return;
        }
        if (mGadget == nullptr || mOffered || ToolkitNow() - mPauseStart <= kTooltipPause)
            return;
        // Offered once per rest: a gadget without a tooltip is not asked again on every tick.
        mOffered = true;
        cAIRequester* window = OpenTooltip(hit.requester, hit.gadget);
        if (window != nullptr && IsRequesterValid(window)) {
            mWindow = {window, window->mSerial};
            mOpenX = state.windowX;
            mOpenY = state.windowY;
        }
    }

    // Pointer motion: a shown tooltip closes once the pointer moved beyond the slack from where it opened.
    void Moved() {
        if (!IsShown())
            return;
        const cInputState& state = GetInputState();
        if (std::abs(state.windowX - mOpenX) > kTooltipSlack || std::abs(state.windowY - mOpenY) > kTooltipSlack) {
            Close();
            RestartPause();
        }
    }

private:
    void Forget() {
        mGadget = nullptr;
        mTarget = {nullptr, 0};
        mOffered = false;
    }

    cRequesterRef mWindow{nullptr, 0};
    cRequesterRef mTarget{nullptr, 0};
    const cAIButton* mGadget = nullptr; // compared only, never followed
    bool mOffered = false;
    int32_t mOpenX = 0;
    int32_t mOpenY = 0;
    double mPauseStart = 0;
};

// A press of either button during the modal loop. Outside the requester its callback decides (event 203): 42
// passes the press to whatever lies under the pointer, followed by event 204; anything else swallows it until the
// buttons are up. Inside, the press goes to the gadget under the pointer or to the frame-press handler. The answer of
// a gadget press, else 0; `gone` tells that the requester went away.
int64_t ModalPress(cAIRequester* requester, const cRequesterRef& self, int32_t code, bool& gone) {
    const cInputState& state = GetInputState();
    int32_t localX = 0;
    int32_t localY = 0;
    const bool inside = cAIRequester::ScreenToLocalInt(requester, state.windowX, state.windowY, &localX, &localY);
    if (!inside) {
        if (requester->mEventCallback == nullptr) {
            WaitButtonsReleased();
            return 0;
        }
        cAIPointerEvent event = ScreenPointerEvent();
        const int64_t decision = requester->SendEvent(kEventPressOutside, &event);
        if (!self.StillThere()) {
            gone = true;
            return 0;
        }
        if (int32_t(decision) != kPassPressOn) {
            WaitButtonsReleased();
            return 0;
        }
        cScreenHit hit;
        if (HitAtScreen(state.windowX, state.windowY, hit)) {
            if (hit.requester->mCursorHandler != nullptr)
                SetCursorShape(hit.requester->mCursorHandler(hit.requester, hit.gadget, hit.x, hit.y));
            if (hit.gadget != nullptr) {
                const cRequesterRef target{hit.requester, hit.requester->mSerial};
                const int32_t serial = hit.gadget->mSerial;
                EndOtherTextEntry(hit.gadget);
                cAIButton* gadget =
                    target.StillThere() ? cAIRequester::FindGadgetBySerial(hit.requester, serial) : nullptr;
                if (gadget != nullptr)
                    HandleGadgetPress(hit.requester, gadget, code);
            } else if (hit.requester->mFramePressHandler != nullptr) {
                hit.requester->mFramePressHandler(hit.requester, hit.x, hit.y);
            }
        }
        if (!self.StillThere()) {
            gone = true;
            return 0;
        }
        requester->SendEvent(kEventPressPassedOn, &event);
        gone = !self.StillThere();
        return 0;
    }
    cScreenHit hit;
    if (!HitAtScreen(state.windowX, state.windowY, hit)) {
        hit.requester = requester;
        hit.x = localX;
        hit.y = localY;
        hit.gadget = cAIRequester::GadgetAt(requester, localX, localY);
    }
    if (GetActiveInputGadget() != nullptr && GetActiveInputGadget() != hit.gadget) {
        EndOtherTextEntry(hit.gadget);
        if (!self.StillThere()) {
            gone = true;
            return 0;
        }
        // The ended entry's handlers may have changed what lies under the pointer.
        if (!HitAtScreen(state.windowX, state.windowY, hit)) {
            hit.requester = requester;
            hit.x = localX;
            hit.y = localY;
            hit.gadget = cAIRequester::GadgetAt(requester, localX, localY);
        }
    }
    if (hit.gadget != nullptr)
        return HandleGadgetPress(hit.requester, hit.gadget, code);
    if (requester->mFramePressHandler != nullptr)
        requester->mFramePressHandler(requester, localX, localY);
    return 0;
}

// A key press or character during the modal loop: to the active text field, else to the requester's typed-text
// handler (never a key release).
int64_t ModalKey(cAIRequester* requester) {
    cInputState& state = GetInputState();
    cAIButton* field = GetActiveInputGadget();
    cAIRequester* fieldOwner = GetActiveInputRequester();
    if (field != nullptr && fieldOwner != nullptr && IsRequesterValid(fieldOwner)) {
        int64_t answer = 0;
        const cRequesterRef owner{fieldOwner, fieldOwner->mSerial};
        const int32_t serial = field->mSerial;
        const int32_t result = EditStringGadget(state.typedText, field, fieldOwner, state.lastKey, state.lastModifiers);
        if (result == kEditEscape) {
            answer = EndStringGadgetEdit(field, fieldOwner, kEntryEndEscape);
        } else if (result == kEditEnter) {
            answer = EndStringGadgetEdit(field, fieldOwner, kEntryEndEnter);
        } else if (result == kEditTab) {
            const bool backward = (state.lastModifiers & kInputShift) != 0;
            answer = EndStringGadgetEdit(field, fieldOwner, backward ? kEntryEndBackTab : kEntryEndTab);
            if (GetActiveInputGadget() == nullptr && owner.StillThere() &&
                cAIRequester::FindGadgetBySerial(fieldOwner, serial) == field) {
                cAIButton* next = backward ? cAIRequester::PreviousStringGadget(fieldOwner, field)
                                           : cAIRequester::NextStringGadget(fieldOwner, field);
                if (next != nullptr)
                    cAIButton::ActivateAtEnd(next, fieldOwner);
            }
        }
        state.typedText = cWString();
        return answer;
    }
    if (requester->mTextHandler == nullptr || (state.lastKey & kKeyReleased) != 0)
        return 0;
    return requester->mTextHandler(state.typedText, 0, requester, state.lastKey, state.lastModifiers);
}

// A wheel turn during the modal loop: a numeric step of the active text field, else event 260 to the requester
// under the pointer and its parents until one takes it, else the wheel key to the typed-text handler.
int64_t ModalWheel(cAIRequester* requester, const cRequesterRef& self, int32_t code, bool& stepped) {
    const cInputState& state = GetInputState();
    cAIButton* field = GetActiveInputGadget();
    cAIRequester* fieldOwner = GetActiveInputRequester();
    if (field != nullptr && field->mText != nullptr && fieldOwner != nullptr &&
        StepNumericText(fieldOwner, field, state.shiftDown != 0, code == kPollWheelDown)) {
        stepped = true;
        return 0;
    }
    const int32_t value = code == kPollWheelUp ? 1 : -1;
    cAIRequester* target = RequesterAt(state.windowX, state.windowY, true);
    for (int32_t depth = 0; target != nullptr && depth < 64; ++depth) {
        const cRequesterRef ref{target, target->mSerial};
        int32_t x = 0;
        int32_t y = 0;
        cAIRequester::ScreenToLocalInt(target, state.windowX, state.windowY, &x, &y);
        if (int32_t(target->SendPointerEvent(cAIRequester::GadgetAt(target, x, y), value)) == kWheelTaken)
            return 0;
        if (!ref.StillThere())
            break;
        target = target->mParent;
    }
    if (!self.StillThere() || requester->mTextHandler == nullptr)
        return 0;
    return requester->mTextHandler(cWString(), 0, requester, code == kPollWheelUp ? kWheelUp : kWheelDown,
                                   state.lastModifiers);
}

// A button release during the modal loop: to the gadget under the pointer (its release callback, else the input
// handler), or to the input handler as a release off any gadget.
int64_t ModalRelease(cAIRequester* requester, int32_t code) {
    const cInputState& state = GetInputState();
    int32_t x = 0;
    int32_t y = 0;
    cAIRequester::ScreenToLocalInt(requester, state.windowX, state.windowY, &x, &y);
    cAIButton* gadget = cAIRequester::GadgetAt(requester, x, y);
    if (gadget != nullptr && gadget->mReleaseCallback != nullptr)
        return gadget->mReleaseCallback(requester, gadget, code);
    if (requester->mInputHandler == nullptr)
        return 0;
    return requester->mInputHandler(requester, gadget, gadget != nullptr ? code : kAIInputOffGadget);
}

// Un-premultiplies a 0xAARRGGBB colour; a channel above its alpha (not a valid premultiplied value) stays at 255.
uint32_t UnpremultiplyPixel(uint32_t color) {
    const uint32_t alpha = color >> 24;
    if (alpha == 0)
        return 0;
    if (alpha == 255)
        return color;
    uint32_t result = alpha << 24;
    for (int32_t shift = 0; shift <= 16; shift += 8) {
        const uint32_t channel = std::min<uint32_t>((color >> shift & 0xff) * 255 / alpha, 255);
        result |= channel << shift;
    }
    return result;
}

uint32_t ScreenColor(int32_t x, int32_t y) {
    cDisplayRecord* display = GetMainDisplay();
    if (display == nullptr)
        return 0xff000000u;
    const cRGBAPixel pixel = ReadScreenPixel(display, x, y);
    return 0xff000000u | uint32_t(pixel.r) << 16 | uint32_t(pixel.g) << 8 | pixel.b;
}

uint32_t BackBufferColor(const cAIRequester* requester, int32_t x, int32_t y) {
    const cRGBABlock* buffer = requester->mBackBuffer;
    if (buffer == nullptr || x < 0 || y < 0 || x >= buffer->Width() || y >= buffer->Height())
        return 0;
    const cRGBAPixel pixel = buffer->Row(y)[x];
    return uint32_t(pixel.a) << 24 | uint32_t(pixel.r) << 16 | uint32_t(pixel.g) << 8 | pixel.b;
}

// Whether the typed text holds Escape or Space.
bool CancelTyped(const cWString& text) {
    for (int32_t i = 0; i < text.Length(); ++i)
        if (text[i] == kKeyEscape || text[i] == kKeySpace)
            return true;
    return false;
}

// Whether the key pressed last is Escape or Space (their virtual-key codes are the characters' codes).
bool CancelKey(int32_t key) {
    return key == kKeyEscape || key == kKeySpace;
}

} // namespace

void cCallbackFunctor::Invoke() const {
    if (invoker != nullptr)
        invoker(*this);
    else if (function != nullptr)
        function(object);
}

int32_t AddIdleCallback(const cCallbackFunctor& functor, bool atEnd) {
    MakeRoom(gIdleCallbacks, 1);
    if (atEnd)
        gIdleCallbacks.push_back(functor);
    else
        gIdleCallbacks.insert(gIdleCallbacks.begin(), functor);
    return 1;
}

int32_t RemoveIdleCallback(const cCallbackFunctor& functor) {
    RemoveFirstMatch(gIdleCallbacks, functor);
    return 1;
}

void RunIdleCallbacks() {
    // An idle callback that takes input itself would otherwise run the list again inside its own call, without end.
    if (gRunningIdleCallbacks)
        return;
    gRunningIdleCallbacks = true;
    RunList(gIdleCallbacks);
    gRunningIdleCallbacks = false;
}

int32_t AddMainLoopCallback(const cCallbackFunctor& functor) {
    MakeRoom(gMainLoopCallbacks, 1);
    gMainLoopCallbacks.push_back(functor);
    return 1;
}

int32_t RemoveMainLoopCallback(const cCallbackFunctor& functor) {
    RemoveFirstMatch(gMainLoopCallbacks, functor);
    return 1;
}

void RunMainLoopCallbacks() {
    RunList(gMainLoopCallbacks);
}

int32_t AddAfterInputCallback(const cCallbackFunctor& functor) {
    MakeRoom(gAfterInputCallbacks, 1);
    gAfterInputCallbacks.push_back(functor);
    return 1;
}

int32_t RemoveAfterInputCallback(const cCallbackFunctor& functor) {
    RemoveFirstMatch(gAfterInputCallbacks, functor);
    return 1;
}

void RunAfterInputCallbacks() {
    RunList(gAfterInputCallbacks);
}

void RequestUpdateEvent(cAIRequester* requester) {
    if (!IsRequesterValid(requester))
        return;
    for (const auto& [asking, serial] : gUpdateRequests)
        if (asking == requester && serial == requester->mSerial)
            return;
    gUpdateRequests.emplace_back(requester, requester->mSerial);
}

void SendUpdateEvents() {
    // The list is taken first: a window may ask again from its own update event, for the next pass.
    std::vector<std::pair<cAIRequester*, int32_t>> requests;
    requests.swap(gUpdateRequests);
    for (const auto& [requester, serial] : requests)
        if (IsRequesterValid(requester) && requester->mSerial == serial)
            requester->SendEvent(kUpdateEvent, nullptr);
}

cInputEvent* TakeInputEvent(int32_t mode) {
    cInputEvent* event = PumpAndPopInputEvent(mode);
    RunIdleCallbacks();
    return event;
}

void FreeInputEvent(cInputEvent* event) {
    // A button release freed while its button is still held in the input state was never applied (a loop dropped
    // it): it is applied now, so that no button stays held after the user let it go.
    if (event != nullptr && event->kind == kInputButton) {
        const cInputState& state = GetInputState();
        if ((event->code == kButton1Released && (state.leftDown != 0 || state.rightDown != 0)) ||
            (event->code == kButton2Released && state.rightDown != 0))
            ApplyLostButtonRelease(event);
    }
    DeleteInputEvent(event);
    RunIdleCallbacks();
}

int32_t WaitForInputIdle(int32_t mode) {
    RunIdleCallbacks();
    return WaitForInput(mode);
}

void cKeyHookFunctor::Invoke(int32_t keyCode, const cWString& text, uint32_t modifiers, int32_t buttonHeld) const {
    if (invoker != nullptr)
        invoker(*this, keyCode, text, modifiers, buttonHeld);
    else if (function != nullptr)
        function(keyCode, text, modifiers, buttonHeld);
}

void SetKeyHook(tKeyHook function) {
    gKeyHook = cKeyHookFunctor{};
    gKeyHook.function = function;
}

void SetKeyHookFunctor(const cKeyHookFunctor& hook) {
    gKeyHook = hook;
}

void GetKeyHook(cKeyHookFunctor* hook) {
    if (hook != nullptr)
        *hook = gKeyHook;
}

namespace {

// The title and the text lines of a window, one line each on standard error, so that the output of a run that
// nobody watches still says what was asked.
void WriteWindowTexts(const cAIRequester* requester) {
    std::string lines;
    const auto add = [&lines](const cAIButton* gadget) {
        if (gadget == nullptr || gadget->mLabel.IsEmpty())
            return;
        const cNarrowText narrow(gadget->mLabel, true);
        lines.append(narrow.Data(), size_t(narrow.Length()));
        lines += '\n';
    };
    for (int32_t i = 0; i < requester->mSystemGadgets.Count(); ++i) {
        const auto* gadget = static_cast<const cAIButton*>(requester->mSystemGadgets[i]);
        if (gadget != nullptr && gadget->mId == cAIRequester::kTitleGadget)
            add(gadget);
    }
    for (int32_t i = 0; i < requester->mGadgets.Count(); ++i) {
        const auto* gadget = static_cast<const cAIButton*>(requester->mGadgets[i]);
        if (gadget != nullptr && gadget->mKind == cAIButton::kKindStaticTextLabel)
            add(gadget);
    }
    std::fwrite(lines.data(), 1, lines.size(), stderr);
    std::fflush(stderr);
}

// The windows whose default answer is another key than Escape.
struct cUnattendedAnswer {
    cRequesterRef window;
    char16_t key = 0;
};
std::vector<cUnattendedAnswer> gUnattendedAnswers;

// Nobody can answer: the window is answered with its default key and closed, never waited on.
void AnswerUnattended(cAIRequester* requester) {
    const cRequesterRef self{requester, requester->mSerial};
    char16_t key = kKeyEscape;
    std::erase_if(gUnattendedAnswers, [](const cUnattendedAnswer& answer) { return !answer.window.StillThere(); });
    for (const cUnattendedAnswer& answer : gUnattendedAnswers)
        if (answer.window.requester == requester)
            key = answer.key;
    WriteWindowTexts(requester);
    if (requester->mTextHandler != nullptr)
        requester->mTextHandler(cWString(&key, 1), 0, requester, key, 0);
    if (self.StillThere())
        cAIRequester::Delete(requester);
}

} // namespace

void SetUnattendedAnswer(cAIRequester* requester, char16_t key) {
    if (IsRequesterValid(requester))
        gUnattendedAnswers.push_back({cRequesterRef{requester, requester->mSerial}, key});
}

int32_t cAIRequester::RunModal(cAIRequester* requester, int32_t mode) {
    if (!IsRequesterValid(requester))
        return 0;
    if (IsUnattendedRun() && (requester->mNotifyFlags & kNotifyContinuousSizing) == 0) {
        AnswerUnattended(requester);
        return 0;
    }
    const cRequesterRef self{requester, requester->mSerial};
    const bool modal = (requester->mFlags & kModal) != 0;
    if (modal)
        RedrawAllRequesters(true);
    int32_t answer = 0;
    if (self.StillThere()) {
        requester->mModalRunning = 1;
        while (self.StillThere() && requester->mModalRunning != 0 && IsQuitRequestPending() == 0)
            answer = ModalEventLoop(requester, mode != 0);
    }
    // The run is over: the windows behind are drawn again without the dimming, which the window keeps only while it
    // is modal; it stays modal for another run.
    if (modal) {
        const bool kept = self.StillThere();
        if (kept)
            requester->mFlags &= ~kModal;
        RedrawAllRequesters(true);
        if (kept && self.StillThere())
            requester->mFlags |= kModal;
    }
    return answer;
}

void cAIRequester::SetTickFlags(cAIRequester* requester, uint32_t flags) {
    if (IsRequesterValid(requester))
        requester->mTickFlags = flags;
}

void cAIRequester::EndModal(cAIRequester* requester) {
    if (IsRequesterValid(requester))
        requester->mModalRunning = 0;
}

int32_t cAIRequester::ModalEventLoop(cAIRequester* requester, bool deliverReleases) {
    if (!IsRequesterValid(requester))
        return 0;
    const cRequesterRef self{requester, requester->mSerial};
    cInputState& state = GetInputState();

    // Entry: in front of every other requester, the arrow shown, the pointer held by this requester.
    cAIRequester* savedGrab = GetGrabRequester();
    const cRequesterRef savedGrabRef{savedGrab, savedGrab != nullptr ? savedGrab->mSerial : 0};
    const int32_t savedLevel = requester->mLevel;
    const cAIRequester* front = GetFrontRequester();
    cAIRequester::SetLevel(requester, std::min(requester->mLevel, front != nullptr ? front->mLevel - 1 : -2));
    const int32_t savedShape = SetCursorShape(0);
    const int32_t loopShape = GetCursorShape();
    SetGrabRequester(requester);
    if (IsScreenLocked())
        UnlockScreen();

    int64_t answer = 0;
    bool pressSeen = false;
    bool inside = true;
    cModalTooltip tooltip;
    if (self.StillThere()) {
        cAIPointerEvent event = FramePointerEvent(requester);
        requester->SendEvent(kEventModalPointer, &event);
    }
    if (self.StillThere()) {
        pressSeen = ButtonHeld();
        requester->mModalRunning = 1;
    }

    while (answer == 0) {
        if (!self.StillThere() || requester->mModalRunning == 0 || IsQuitRequestPending() != 0)
            break;
        const int32_t code = PollInput((requester->mNotifyFlags & kNotifyContinuousSizing) != 0 ? 0 : 10);
        if (!self.StillThere())
            break;
        if ((requester->mTickFlags & 1) != 0) {
            cAIRequester::DispatchInput(requester, nullptr, kAIInputNotification);
            if (!self.StillThere() || requester->mModalRunning == 0)
                break;
        }

        int32_t localX = 0;
        int32_t localY = 0;
        if (!cAIRequester::ScreenToLocalInt(requester, state.windowX, state.windowY, &localX, &localY))
            inside = false;
        else if (!inside) {
            inside = true;
            SetCursorShape(loopShape);
        }

        if (code == kPollIdleTick && !ButtonHeld())
            tooltip.Tick(requester);
        if (code == kPollNothing && (requester->mNotifyFlags & kNotifyContinuousSizing) != 0) {
            SendSizingInput(requester);
            if (!self.StillThere())
                break;
        }
        if (!ButtonHeld()) {
            TrackPointerHover(state.windowX, state.windowY, requester);
            if (!self.StillThere())
                break;
            UpdatePointerShape();
        }

        bool gone = false;
        switch (code) {
        case kPollLeftPressed:
        case kPollRightPressed:
            pressSeen = false;
            tooltip.Close();
            answer = ModalPress(requester, self, code, gone);
            break;
        case kPollKey:
            tooltip.Close();
            answer = ModalKey(requester);
            break;
        case kPollIdleTick: {
            // The caret of a text field in this requester blinks.
            cAIButton* field = GetActiveInputGadget();
            cAIRequester* fieldOwner = GetActiveInputRequester();
            if (field != nullptr && IsRequesterValid(fieldOwner) && IsInside(fieldOwner, requester) &&
                (!fieldOwner->mCollapsed || field->mId < 0))
                RedrawActiveStringGadget();
            if (!self.StillThere())
                break;
            SendSizingInput(requester);
            continue;
        }
        case kPollWheelUp:
        case kPollWheelDown: {
            bool stepped = false;
            answer = ModalWheel(requester, self, code, stepped);
            if (stepped)
                continue;
            break;
        }
        case kPollLeftReleased:
        case kPollRightReleased:
            if (!pressSeen && !deliverReleases)
                break;
            pressSeen = false;
            answer = ModalRelease(requester, code);
            break;
        default: {
            tooltip.Moved();
            if (!self.StillThere())
                break;
            cAIPointerEvent event = FramePointerEvent(requester);
            requester->SendEvent(kEventModalPointer, &event);
            break;
        }
        }
        if (gone)
            break;
        if (code == kPollLeftPressed || code == kPollRightPressed || code == kPollKey)
            tooltip.RestartPause();
    }

    // Exit: everything the entry changed goes back; a grab requester deleted meanwhile is not restored.
    tooltip.Close();
    SetCursorShape(loopShape);
    SetGrabRequester(savedGrabRef.StillThere() ? savedGrab : nullptr);
    SetCursorShape(savedShape);
    if (self.StillThere())
        cAIRequester::SetLevel(requester, savedLevel);
    return int32_t(answer);
}

int32_t TrackPointerUntilClick(tColorPickCallback callback, void* userData) {
    cInputState& state = GetInputState();
    TakeTypedText();
    TakeLastKey();
    int32_t savedCursor = 0;
    PushCursor(savedCursor, kPickCursor);
    WaitUntilButtonsUp();
    if (ToolkitSeams().addPickCount != nullptr)
        ToolkitSeams().addPickCount(1);

    int32_t result = 0;
    // Looked at before every wait: a quit asked before the pick (or a run nobody watches) would otherwise wait for
    // an event that may never come.
    const auto ending = [] { return IsQuitRequestPending() != 0 || IsUnattendedRun(); };
    bool cancelled = ending();
    while (!cancelled && !ButtonHeld()) {
        uint32_t color = 0;
        GetOpaqueColorAtPointer(&color, state.windowX, state.windowY);
        if (callback == nullptr || callback(userData, color, 0) == 0 || CancelTyped(TakeTypedText()) ||
            CancelKey(TakeLastKey())) {
            cancelled = true;
            break;
        }
        PollInput(1);
        cancelled = ending();
    }
    if (!cancelled) {
        for (;;) {
            uint32_t color = 0;
            GetOpaqueColorAtPointer(&color, state.windowX, state.windowY);
            if (callback(userData, color, state.leftDown != 0 ? 1 : 2) == 0)
                break;
            if (PollInput(1) < 0) {
                result = 1;
                break;
            }
            if (ending())
                break;
        }
    }

    if (ToolkitSeams().addPickCount != nullptr)
        ToolkitSeams().addPickCount(-1);
    PopCursor(savedCursor);
    return result;
}

void GetColorAtPointer(uint32_t* color, int32_t x, int32_t y) {
    if (color == nullptr)
        return;
    cScreenHit hit;
    uint32_t value = 0;
    if (HitAtScreen(x, y, hit)) {
        if (hit.gadget != nullptr && hit.gadget->mKind == cAIButton::kKindVideo)
            value = ScreenColor(x, y);
        else
            value = BackBufferColor(hit.requester, hit.x, hit.y);
        cAIColorReadEvent event;
        event.gadget = hit.gadget != nullptr ? hit.gadget->mId : 0;
        event.x = hit.gadget != nullptr ? hit.x - hit.gadget->mX1 : hit.x;
        event.y = hit.gadget != nullptr ? hit.y - hit.gadget->mY1 : hit.y;
        event.color = value;
        hit.requester->SendEvent(kEventColorRead, &event);
        value = event.color;
    } else {
        value = ScreenColor(x, y);
    }
    *color = UnpremultiplyPixel(value);
}

void GetOpaqueColorAtPointer(uint32_t* color, int32_t x, int32_t y) {
    if (color == nullptr)
        return;
    GetColorAtPointer(color, x, y);
    *color |= 0xff000000u;
}

bool FindGadgetAtScreen(int32_t x, int32_t y, cAIRequester** requester, int32_t* gadgetId) {
    cScreenHit hit;
    const bool found = HitAtScreen(x, y, hit);
    if (requester != nullptr)
        *requester = hit.requester;
    if (gadgetId != nullptr)
        *gadgetId = hit.gadget != nullptr ? hit.gadget->mId : 0;
    return found;
}

void WaitUntilButtonsUp() {
    while (ButtonHeld() && IsQuitRequestPending() == 0)
        PollInput(1);
}
