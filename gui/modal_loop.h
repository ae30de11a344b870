#pragma once
// Hooks into the input flow without threads (idle callbacks, main-loop callbacks, the key hook), the input takes that
// run them, and the toolkit's local loops on the user-interface thread: a requester's modal run, the screen colour
// pick and the small waiting helpers, plus the query of what lies under a screen point.
#include <cstdint>

#include "foundation/wide_string.h"

class cAIRequester;
struct cInputEvent;

// One callback list entry: the function, the object it is called with (may be null) and the invoker that makes the
// call (null means calling the function with the object). Two functors are equal when their functions are the same
// and the stored object is null or the same object.
struct cCallbackFunctor {
    void (*function)(void* object) = nullptr;
    void* object = nullptr;
    void (*invoker)(const cCallbackFunctor& functor) = nullptr;

    void Invoke() const;
};

// Idle callbacks run whenever the toolkit takes or frees an input event and before it waits. Adding at the front
// (atEnd false) makes the functor run first. Both answer 1.
int32_t AddIdleCallback(const cCallbackFunctor& functor, bool atEnd);
int32_t RemoveIdleCallback(const cCallbackFunctor& functor);
void RunIdleCallbacks();

// Main-loop callbacks run once per pass of the main loop while no mouse button is held. Both answer 1.
int32_t AddMainLoopCallback(const cCallbackFunctor& functor);
int32_t RemoveMainLoopCallback(const cCallbackFunctor& functor);
void RunMainLoopCallbacks();

// After-input callbacks run by the main loop once the input of a pass was handled, while no button is held. Both
// answer 1.
int32_t AddAfterInputCallback(const cCallbackFunctor& functor);
int32_t RemoveAfterInputCallback(const cCallbackFunctor& functor);
void RunAfterInputCallbacks();
// A window asks for one update event (6) that the main loop sends after input; asking twice sends one.
void RequestUpdateEvent(cAIRequester* requester);
// Sends event 6 to every window that asked and still exists, and forgets the requests.
void SendUpdateEvents();

// The next queued input event (the pump's mode: 0 leaves commands and drops for the main loop), then the idle
// callbacks; null when none is queued.
cInputEvent* TakeInputEvent(int32_t mode);
// Frees an event (null allowed), then runs the idle callbacks.
void FreeInputEvent(cInputEvent* event);
// Runs the idle callbacks, then waits for input; the wait's result.
int32_t WaitForInputIdle(int32_t mode);

// The key hook: receives every key event nobody consumed, in place of the shortcut handler. Modifiers as the input
// event has them (Shift 2, Control 4, Alt 8); buttonHeld is 1 while the left or the right button is down.
using tKeyHook = void (*)(int32_t keyCode, const cWString& text, uint32_t modifiers, int32_t buttonHeld);
struct cKeyHookFunctor {
    tKeyHook function = nullptr;
    void* object = nullptr;
    // Makes the call when set (for hooks that need their object); otherwise the function is called.
    void (*invoker)(const cKeyHookFunctor& hook, int32_t keyCode, const cWString& text, uint32_t modifiers,
                    int32_t buttonHeld) = nullptr;

    bool IsEmpty() const { return function == nullptr && invoker == nullptr; }
    void Invoke(int32_t keyCode, const cWString& text, uint32_t modifiers, int32_t buttonHeld) const;
};
// Null empties the hook.
void SetKeyHook(tKeyHook function);
void SetKeyHookFunctor(const cKeyHookFunctor& hook);
void GetKeyHook(cKeyHookFunctor* hook);

// The screen colour pick: the callback sees (user data, opaque colour at the pointer, state: 0 hovering, 1 left
// button held, 2 another button held) and cancels by answering 0. 1 when the pick ended with a release, 0 cancelled
// (by the callback, Escape or Space, a quit asked before or during the pick, or a run that nobody watches, where no
// pointer will ever click: the pick then ends at once without waiting for an event).
using tColorPickCallback = int32_t (*)(void* userData, uint32_t color, int32_t state);
int32_t TrackPointerUntilClick(tColorPickCallback callback, void* userData);
// Event 217, sent to the requester under a colour read: the gadget there (0 for none), the point relative to it (or
// to the frame without one) and the colour read (0xAARRGGBB, premultiplied), which the callback may replace.
struct cAIColorReadEvent {
    int32_t gadget = 0;
    int32_t x = 0;
    int32_t y = 0;
    uint32_t color = 0;
};
// The colour shown at a screen point (0xAARRGGBB, un-premultiplied), as the requester there reports it.
void GetColorAtPointer(uint32_t* color, int32_t x, int32_t y);
// The same with alpha 255.
void GetOpaqueColorAtPointer(uint32_t* color, int32_t x, int32_t y);
// The requester under a screen point (descending into child requesters) and the id of its gadget there (0 when
// none); false when no requester is there.
bool FindGadgetAtScreen(int32_t x, int32_t y, cAIRequester** requester, int32_t* gadgetId);
// Polls input until neither mouse button is held.
void WaitUntilButtonsUp();
