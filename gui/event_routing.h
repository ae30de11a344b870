#pragma once
// The main loop's event routing: every event the main loop takes goes through `RouteInputEvent`, which applies
// pointer samples to the input state, sends wheel turns to the requester under the pointer (or binds them like
// keys), hands keys to the active text field or the shortcut handler, dispatches dropped files and runs the commands
// of a second instance. Also the operations on the current image that commands and actions call (mirroring,
// swapping with the spare image), the placing of acquired images and the grab hook that makes a custom brush.
// Everything here runs on the user-interface thread.
#include <cstdint>

class cRGBABlock;
struct cInputEvent;
struct cPenEvent;

// What a requester receives with toolkit event 218 when files are dropped on it.
struct cDropRecord {
    uint32_t gadgetId = 0; // the gadget under the pointer, 0 when none
    double x = 0;          // the pointer relative to the gadget, or to the requester when there is no gadget
    double y = 0;
    cPenEvent* pen = nullptr;    // the current pen sample
    uint32_t modifiers = 0;      // 4 Alt, 2 Ctrl, 1 Shift
    const char* files = nullptr; // the dropped file list: NUL-ended names, ended by an empty name
};

// Routes one event taken by the main loop; the caller frees the event afterwards.
void RouteInputEvent(cInputEvent* event);
// Applies a pointer event (move or button change) to the input state. Returns 1 button 1 pressed, -1 button 1
// released, 2 button 2 pressed, -2 button 2 released, else 0. The main loop records presses, `PollInput` does not.
int32_t ApplyPointerEvent(cInputEvent* event, bool recordPresses);
// Routes a keyboard event (kind 7).
void RouteKeyEvent(cInputEvent* event);
// Dispatches a dropped file list (kind 8): to the requester under the pointer, else file by file.
void HandleDroppedFiles(cInputEvent* event);

// The main loop's key-down flag: set by every keyboard event but a release, cleared when the right-click emulation
// is reset. Arming the right-click emulation needs it set.
bool IsMainLoopKeyDown();
// Raised while the main loop handles a key-down event (the key's action list runs then), lowered once it is handled:
// an action asks it to know that a key press, not a menu or a script, runs it.
bool IsKeyPressPending();

// Mirror the current image left to right, or top to bottom (field by field in an interlaced clip).
void FlipCurrentImageHorizontal();
void FlipCurrentImageVertical();
// Exchanges the current image with the spare image; 0, or -1 when the spare image cannot be allocated.
int32_t SwapSpareImage();
// Places an acquired image (the index-th of a batch) into the document as the acquire mode says.
void PlaceAcquiredImage(cRGBABlock* image, int32_t index);
// The toolkit's grab hook (`SetGrabHook`): makes a new custom brush from a copy of the image; the argument is not
// used.
void GrabToCustomBrush(cRGBABlock* image, int32_t argument = 0);
