#pragma once
// The program's one system window, the main window. Everything else (toolkit windows, the canvas, panels) is drawn
// by the program into the window's framebuffer; the window's event handling turns the display's events into input
// events (shell/input_queue.h), keeps the screen surface in step with the window's size and depth, and serves the
// commands a second instance hands over.
//
// The display back end (platform/display.h) is chosen before the window is made: X11 when a display is asked for,
// the headless one otherwise; tests install a headless one with `SetDisplayBackend`.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/wide_string.h"

namespace nPlatform {
class cDisplayBackend;
struct cPlatformEvent;
struct cInstanceAnswer;
struct cDisplayRect;
} // namespace nPlatform

struct cInputEvent;
class cAIRequester;
class cAIButton;

// The display record: the main window's drawable area as the screen output sees it. One exists while the window
// does; made by `CreateMainWindow`, kept current by the window's event handling and the screen output.
struct cDisplayRecord {
    int32_t width = 0;        // the drawable size: the client area (at least 100 x 100 after a resize); a maximised
    int32_t height = 0;       // window counts one row less
    int32_t virtualWidth = 0; // the virtual screen (all monitors)
    int32_t virtualHeight = 0;
    int32_t depth = 0;       // bits per pixel as last read: 24, 16 or 8
    int32_t iconic = 0;      // 1 while the window is minimised: drawing does nothing then
    int32_t usableWidth = 0; // the part of the drawable area on the monitor (see the screen output)
    int32_t usableHeight = 0;
    int32_t dithered = 0;        // 1 while a 16-bit display uses the dithered output
    int32_t fullScreenState = 0; // 0 normal, 1 full screen from a normal window, 2 from a maximised one
    int32_t active = 0;          // 1 while the window is active or has the focus
};

// The window's initial client size, centred on the primary monitor.
inline constexpr int32_t kMainWindowInitialWidth = 344;
inline constexpr int32_t kMainWindowInitialHeight = 410;

// --- the display back end ---

// Installs the back end the window is made on, destroying an earlier one; ignored while a window is open.
void SetDisplayBackend(std::unique_ptr<nPlatform::cDisplayBackend> backend);
// The installed back end; null before one is installed or made. Any thread may read it (to wake the loop).
nPlatform::cDisplayBackend* GetDisplayBackend();

// --- the window ---

// Makes the window: a fixed-size, hidden 344 x 410 client area centred on the primary monitor, titled with the
// product name, and the display record describing it. Without an installed back end one is made
// (`nPlatform::CreateDisplay`): X11 when a display is asked for, else the headless one, which prints
// `kHeadlessStartLine` on standard output. Null when the window or the screen surface cannot be made, the display
// asked for does not open, or the display has too few colours (the last two after an error message).
cDisplayRecord* CreateMainWindow();
// The line a start without a display prints: nothing will show, so it says how the program is ended.
inline constexpr const char* kHeadlessStartLine =
    "Running without a window (no display): end the program with Ctrl+C (SIGINT) or SIGTERM.";
// Makes the window resizable and shows it at the placement saved in section "WinPrefs" (kept on the desktop), and
// reads the tablet choices stored there.
void LoadWindowPlacement();
// Writes the window's placement and the tablet choices into section "WinPrefs".
void SaveWindowPlacement();
// Tears the window down: commands still waiting are refused, the input queue is emptied, the window closed and the
// display record freed. The back end stays installed.
void DestroyMainWindow(cDisplayRecord* display);
// Handles one event of the display that the message pump does not turn into an input event itself: pointer samples,
// input-method text, exposure, size and state changes, focus, the close request and display changes.
void MainWindowProc(const nPlatform::cPlatformEvent& event);

// The display record made by `CreateMainWindow` (null when there is none).
cDisplayRecord* GetMainDisplay();

void EnterFullScreen(cDisplayRecord* display);
void LeaveFullScreen(cDisplayRecord* display);
// State 1 restores and activates the window, state 2 minimises it. Returns null.
void* SetMainWindowState(cDisplayRecord* display, int32_t state);
void RestoreMainWindow(cDisplayRecord* display);
void MinimizeMainWindow(cDisplayRecord* display);
// Shows the window and gives it a client area of width x height, keeping its top-left corner.
void SetMainClientSize(cDisplayRecord* display, int32_t width, int32_t height);
// False from the moment the pointer left the window (for another window or the desktop) until it moves or presses a
// button over the window again.
bool IsPointerInMainWindow();
void SetMainWindowTitle(cDisplayRecord* display, const cWString& text);
bool IsMainWindowIconic();
// The window's back end while the window exists, else null.
nPlatform::cDisplayBackend* GetMainWindowHandle();
// What the window is drawn through. The window has no device context of its own here: its drawing surface is the
// back end's framebuffer, shown with `Present`, so this is the same back end as `GetMainWindowHandle` (null without
// a window). Callers draw through the screen output (shell/screen_output.h), which converts to the screen's depth,
// rather than into the framebuffer directly.
nPlatform::cDisplayBackend* GetMainWindowDC();
// Wakes a main loop waiting for input (`WaitForInput`); nothing without a window. Any thread.
void WakeMainLoop();

// --- commands from a second instance ---

// How a command is answered, once: `ReplyDdeCommand` sends its result, a command that is never run is refused. The
// function runs on the user-interface thread (or on the thread that queued the command, when it is refused at once).
typedef std::function<void(const nPlatform::cInstanceAnswer& answer)> tDdeReplyFunction;

// A command waiting to be run, with what its answer needs. Made by `QueueDdeCommand`, freed after its answer.
struct cDdeCommand {
    cWString text;     // the command text
    cWString result;   // filled by the dispatcher
    int32_t found = 0; // set by the dispatcher when the command gave a result
    int32_t mode = 0;  // 1 request (answered with the result), 0 execute (answered with an acknowledgement)
    tDdeReplyFunction reply;
};

// Takes a command: with `toPendingList` it joins the pending commands (which the message pump hands out in any mode
// but 0) and the loop is woken; null is returned. Otherwise the kind-11 event holding it is returned. Any thread. When
// memory runs out the command is refused at once and null returned.
cInputEvent* QueueDdeCommand(const cWString& text, tDdeReplyFunction reply, bool toPendingList, int32_t mode);
// The oldest pending command, or null. Any thread.
cDdeCommand* TakePendingCommand();
void AddPendingCommand(cDdeCommand* command);
bool HasPendingCommand();
// Answers a command the dispatcher has run (mode 0: acknowledged; mode 1: its result when found, else refused) and
// frees it.
void ReplyDdeCommand(cDdeCommand* command);
// Refuses a command that will not be run and frees it. Null is allowed.
void DiscardDdeCommand(cDdeCommand* command);

// --- the rest ---

// The toolkit's active-input listener: the input method is attached while a text field is active (a requester and
// a gadget), at the field's caret, and detached when none is (both null).
void ImeTextFieldChanged(cAIRequester* requester, cAIButton* gadget);
// Non-zero when quitting may go on: the quit request when it stands, else the answer of the question that offers to
// save modified documents.
int32_t CanQuit(int32_t flag);

// The session (or a quit signal) asks the program to end: the quit is requested, the loop woken and the window
// restored so that questions can be seen, then `CanQuit` decides. 1 when the quit request stands afterwards.
int32_t QueryEndSession();

// --- calls into subsystems built later ---
// Each is installed by its subsystem when that exists (null members keep the defaults given here).
struct cMainWindowSeams {
    // Application core: the quit request (default: a flag kept here).
    void (*setQuitRequestPending)(int32_t flag) = nullptr;
    int32_t (*isQuitRequestPending)() = nullptr;
    // Application core: the window was asked to close (default: the quit is requested at once).
    void (*closeRequested)() = nullptr;
    // Application core: forgets a close of the window that the main loop has not answered yet (default: nothing).
    void (*clearCloseRequest)() = nullptr;
    // Application core: keeps the toolkit windows on the screen; 1 on success (default: 1).
    int32_t (*replaceRequestersOnScreen)() = nullptr;
    // Application core: the last-resort message (default: `ShowSystemWarning`).
    void (*showSystemMessageBox)(const cWString& text) = nullptr;
    // Preferences: offers to save modified documents; non-zero when quitting may go on (default: 1).
    int32_t (*askSaveModifiedDocuments)(int32_t flag) = nullptr;
    // Toolkit: redraws an area of the client (client coordinates) after it was uncovered (default: shows the
    // framebuffer's contents there again).
    void (*uncoverArea)(const nPlatform::cDisplayRect& area) = nullptr;
    // Toolkit: the screen lock around a full-screen change (default: nothing).
    void (*lockScreenQuietly)() = nullptr;
    void (*unlockScreen)() = nullptr;
    // Interface text: drops the rasteriser's font cache (default: nothing).
    void (*releaseFontCache)() = nullptr;
    // Toolkit: where the active text field is (client coordinates) and its caret; false when it cannot be told
    // (default: false, and the input method is attached without a place).
    bool (*getTextFieldPlacement)(cAIRequester* requester, cAIButton* gadget, nPlatform::cDisplayRect& field,
                                  int32_t& caretX, int32_t& caretY) = nullptr;
    // Toolkit: the list of active-input listeners, called whenever the text field that takes typed text changes;
    // the window adds `ImeTextFieldChanged` while it exists (default: no list, and the input method stays attached).
    void (*addActiveInputListener)(void (*listener)(cAIRequester* requester, cAIButton* gadget)) = nullptr;
    void (*removeActiveInputListener)(void (*listener)(cAIRequester* requester, cAIButton* gadget)) = nullptr;
    // Script dispatcher: runs a command, fills its result and found flag, then answers it through
    // `ReplyDdeCommand` (default: `RecordQueuedCommand`).
    void (*runQueuedCommand)(cDdeCommand* command) = nullptr;
    // Toolkit: routes one input event the main loop took; the loop frees it afterwards (default: a command is run,
    // everything else is dropped).
    void (*routeInputEvent)(cInputEvent* event) = nullptr;
};
void SetMainWindowSeams(const cMainWindowSeams& seams);

// The calls through the seams, for the window's callers.
void SetQuitRequestPending(int32_t flag);
int32_t IsQuitRequestPending();
// A question about quitting that is being asked answers a close of the window the main loop has not answered yet.
void ClearCloseRequest();
// Runs a kind-11 event's command through the script dispatcher and answers it; the event no longer holds the
// command afterwards.
void RunQueuedCommand(cInputEvent* event);

// Until the script dispatcher exists, commands are recorded and answered as run with an empty result.
void RecordQueuedCommand(cDdeCommand* command);
// The texts recorded so far (oldest first), and forgetting them.
std::vector<cWString> GetRecordedCommands();
void ClearRecordedCommands();
