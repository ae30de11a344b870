#pragma once
// The global input state and the input polling of local loops: pointer position, pressure, buttons, modifiers, the
// last key and typed character, the requester holding the pointer, and four input locks (the screen lock, the
// mouse lock, the user lock and busy mode). User-interface thread only.
#include <cstdint>

#include "foundation/wide_string.h"
#include "shell/input_queue.h"

class cAIRequester;
struct cAITypedText;

// The one input state of the run; every field starts at 0.
struct cInputState {
    int32_t windowX = 0; // main-window client pixels: the integer part of the fixed-point fields
    int32_t windowY = 0;
    int32_t windowXFixed = 0; // 16.16 fixed point
    int32_t windowYFixed = 0;
    int16_t canvasX = 0; // integer part of the canvas position
    int16_t canvasY = 0;
    int32_t canvasXFixed = 0; // canvas (image) coordinates of the current view, 16.16 fixed point
    int32_t canvasYFixed = 0;
    int32_t pressure = 0; // 0..255; 255 for a sample without pressure
    int32_t rightDown = 0;
    int32_t leftDown = 0;
    int32_t rightPressed = 0; // presses recorded during the current poll
    int32_t leftPressed = 0;
    int32_t ctrlDown = 0;
    int32_t altDown = 0;
    int32_t shiftDown = 0;
    // The last button change of the current poll: 1 left pressed, -1 left released, 2 right pressed, -2 right
    // released, 0 none.
    int32_t buttonTransition = 0;
    cPenEvent currentPenEvent; // the last pointer sample, in canvas coordinates
    cWString typedText;        // the character of the last key event, or empty
    int32_t lastKey = 0;       // virtual-key code; kKeyCharacter for a character; plus kKeyReleased for a release
    int32_t lastModifiers = 0; // eInputModifier bits of the last event
    uint8_t fromPen = 0;       // the last event came from a tablet device
    // Right-click emulation: 0 off, 1 armed, 2 an emulated right press is in progress, -1 the arming key was
    // released during an emulated press.
    int32_t rightClickEmulation = 0;
    cAIRequester* grabRequester = nullptr; // the requester whose own event loop is running
    int32_t screenLock = 0;
    int32_t mouseLockCount = 0;
    int32_t mouseLockShape = 0; // the cursor shape to restore when the mouse lock ends
    uint8_t busy = 0;
    int32_t busyShape = 0; // the cursor shape to restore when busy mode ends
    uint8_t userLock = 0;
    int32_t userLockShape = 0; // the cursor shape to restore when the user lock ends
};

// The state itself.
cInputState& GetInputState();

// The stylus-tip swap: while it is on, each pen identifier is taken as its bitwise complement and the pen's two ends
// change meaning (the eraser end draws with the tip's tool and the tip erases).
void SetStylusTipsSwapped(bool swapped);
bool AreStylusTipsSwapped();

// Codes of `PollInput`, `WaitInput`.
enum ePollCode : int32_t {
    kPollNothing = 0,
    kPollLeftPressed = 1,
    kPollLeftReleased = -1,
    kPollRightPressed = 2,
    kPollRightReleased = -2,
    kPollKey = 4,
    kPollKeyReleased = -4,
    kPollIdleTick = 6,
    kPollWheelUp = 13,
    kPollWheelDown = 14,
    kPollWheelLeft = 15,
    kPollWheelRight = 16,
};

// Takes and interprets queued events until one yields a code. Mode 0 never waits; 1 waits for input when the queue
// is empty; 10 waits at most one 10 ms tick when no button is held, else until input arrives; 11 always waits at
// most one tick. Commands from a second instance and dropped files stay queued for the main loop.
int32_t PollInput(int32_t mode);
// Like mode 1 but never returns 0 for mere absence of input: the first non-zero code, or 0 once quitting is asked.
int32_t WaitInput();
// Shows the forbidden cursor and consumes input until neither button is held, then restores the cursor.
void WaitButtonsReleased();

// The program's last keyboard event, as its own windows received it (the main loop's and the local loops' key events;
// never a key pressed for another program): key code, its text and modifier bits. Kept apart from the input state so
// that any thread may read it.
struct cKeyEventRecord {
    int32_t code = 0;
    cWString text;
    uint32_t modifiers = 0;
    bool operator==(const cKeyEventRecord&) const = default;
};
void NoteKeyEvent(const cInputEvent& event);
cKeyEventRecord GetLastKeyEvent();

// The key state: each returns the value and clears it.
cWString TakeTypedText();
int32_t TakeLastKey();
int32_t TakeLastModifiers();
// Replaces the typed text with one character.
void SetTypedChar(char16_t character);
// Queues a key that a local loop took but leaves to the main loop (its code, and its character for a typed
// character), so that the main loop handles it once the local loop has ended.
void HandBackTypedKey(const cAITypedText& typed);
// altDown, shiftDown and ctrlDown from a queue record's modifier bits.
void UpdateModifierKeys(const cInputEvent& event);
// A key release as the right-click emulation sees it: an emulated press in progress (2) becomes -1, armed (1)
// becomes 0.
void RightClickEmulationKeyRelease();
// Arms the right-click emulation: the next left-button press and its release arrive as right-button ones.
void ArmRightClickEmulation();

// Top-left position, in main-window client coordinates, for a pop-up of this size: around the fixed centre of the
// start values (shell/program_settings.h) when it is set and on the display, else centred on the monitor under the
// pointer.
void GetPopupPosition(int32_t& x, int32_t& y, int32_t width, int32_t height);

// The pointer position in client pixels as of the last pointer event (0, 0 before any).
void GetPointerPosition(int32_t& x, int32_t& y);
// The held buttons as a pointer record gives them: left 1, right 2.
int32_t GetHeldButtons();
// The held modifiers as a pointer record gives them: Shift 1, Control 2, Alt 4.
int32_t GetHeldModifiers();
// The requester whose own loop holds the pointer, and letting it go.
cAIRequester* GetGrabRequester();
void SetGrabRequester(cAIRequester* requester);

// The screen lock: while it is on nothing is copied to the screen and cursor changes are stored only.
// Locks with a message (the text, localised text 7400 when empty, none for "QUIET"), then polls once; the poll's code.
int32_t LockScreen(const cWString& text);
void LockScreenQuietly();
// Unlocks and repaints every shown requester and the desktop; nothing when not locked.
void UnlockScreen();
void UnlockScreenQuietly();
bool IsScreenLocked();

// The mouse lock: the cursor shape is frozen. `LockMouse` returns -1; `UnlockMouse` 0 without a lock, the shape
// before when the last lock ends, else the count left.
int32_t LockMouse(int32_t shape);
int32_t UnlockMouse();
void UnlockMouseAll();

// Busy mode: the wait cursor until the user clicks or types.
void BeginBusyMode();
void EndBusyMode();
bool IsBusyMode();

// The user lock: the wait cursor, and every other cursor change refused, until it is unlocked or the left button is
// pressed. Locking when locked and unlocking when not change nothing.
void LockUser();
void UnlockUser();
bool IsUserLocked();
// Busy mode or the user lock: cursor changes are refused.
bool IsCursorRefused();

// The toolkit's clock in seconds: the display back end's clock, 0 without a back end.
double ToolkitNow();

// Back to the start state: every field 0 (tests).
void ResetInputState();

// A button release that was taken from the queue and freed without being applied: applied now, so that no button
// stays held in the state (a release of a button that is not held changes nothing).
void ApplyLostButtonRelease(const cInputEvent* event);

// --- calls into subsystems the toolkit does not link ---
// Each is installed by its subsystem (null members: nothing happens).
struct cInputStateSeams {
    // The current clip's view updates: one more suspension, the end of all of them, and a full redraw later.
    void (*suspendViewUpdates)() = nullptr;
    void (*endViewUpdateSuspensions)() = nullptr;
    void (*markClipForFullRedraw)() = nullptr;
    // The window saying that the screen is locked.
    void (*showLockMessage)(const cWString& text) = nullptr;
    void (*closeLockMessage)() = nullptr;
};
void SetInputStateSeams(const cInputStateSeams& seams);
// The cursor shapes ask these: busy mode refuses every shape change, the two locks store shapes without showing them.
bool IsCursorLocked();
