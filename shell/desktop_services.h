#pragma once
// Small services of the desktop around the main window: cursors, monitors, the pointer, the user-break test,
// feedback sounds, short sleeps, the double-click time, the installed memory, file versions, opening web addresses,
// scanner acquisition with the wait cursor, and ending the process. User-interface thread, except where noted.
#include <cstdint>

#include "foundation/wide_string.h"

namespace nPlatform {
struct cCursorImage;
}
struct cDisplayRecord;

// Shows a cursor shape (the program's shape numbers) on the main window: 0 arrow, 2 wait, 5 hidden, 8 to 11 sizing
// arrows (west-east, north-south, north-east/south-west, north-west/south-east), 12 "no"; 3, 4, 6, 7, 13 to 17 and
// 30 to 33 the program's own cursor pictures; any other number the program's crosshair.
void ShowCursorShape(int32_t shape);
// Sets the cursor shape through the cursor seam below and returns the shape it replaced (for restoring it).
int32_t SetCursorShape(int32_t shape);
// The part of the monitor under client point (x, y) that lies inside the client area, in client coordinates. False
// without a window, or when no monitor holds the point (then 0, 0 and the size of the virtual screen).
bool GetMonitorArea(int32_t x, int32_t y, int32_t& left, int32_t& top, int32_t& width, int32_t& height);
// Moves the pointer to a client point.
void SetPointerPosition(cDisplayRecord* display, int32_t x, int32_t y);
// True while the main window has the keyboard focus and Escape is held without Shift and without Ctrl, and from the
// arrival of a quit signal (SIGTERM, SIGINT, SIGHUP) on: long operations poll it to stop, so that one stop serves the
// user at the window and a run asked to end.
bool IsUserBreak();
// 1 the default beep; 3 the metronome sound, 4 the notification sound; any other kind (0 included) the warning beep.
void PlayFeedbackSound(int32_t kind);
// Sleeps n x 20 ms; 0 (or less) sleeps 1 ms. Any thread.
void SleepTicks(int32_t n);
// The double-click time in seconds. The X window system has no such setting; the program uses half a second.
double GetDoubleClickSeconds();
// The installed physical memory in bytes, read once; without `full` at most 2147483648. Any thread.
int64_t GetPhysicalMemory(bool full);
// The four parts of a file's version from its version resource; 0 when it has none (files on this system carry no
// version resource, so the answer is always 0 here).
int32_t GetFileVersion(const cWString& fileName, int32_t& major, int32_t& minor, int32_t& build, int32_t& revision);
// Opens an http or https address with the user's browser, or an existing local document (an absolute path to a
// regular file without execute permission; blanks are part of the name) with its associated program, through
// "xdg-open" with the text as its one argument. Leading white space is removed and one pair of enclosing double quotes
// allowed. Any other text is refused: nothing is ever run as a command. True when the program was started. The narrow
// form takes UTF-8.
bool OpenWithShell(const cWString& text);
bool OpenWithShell(const char* text);
// Starts the scanner acquisition under the wait cursor, asks for the window to be redrawn and restores the cursor.
// The acquisition's result (non-zero when a source was opened).
int32_t AcquireWithWaitCursor();
// Ends the process with the code.
[[noreturn]] void ExitProgram(int32_t code);

// --- calls into subsystems built later ---
struct cDesktopSeams {
    // Sounds: plays a system sound by kind (1 default beep, 3 and 4 the installation's sound files, others the
    // warning beep). Default: the back end's beeps, a default beep for 3 and 4.
    void (*playSystemSound)(int32_t kind) = nullptr;
    // Cursor shapes: sets the program's cursor shape and returns the one before (default: `ShowCursorShape`, and
    // the shape last shown here).
    int32_t (*setCursorShape)(int32_t shape) = nullptr;
    // Cursor resources: the picture of one of the program's cursors (100 to 115); false when there is none
    // (default: none, and the crosshair drawn here stands in for every one).
    bool (*getCursorResource)(int32_t resource, nPlatform::cCursorImage& image) = nullptr;
    // Toolkit: redraws the whole client area (default: shows the framebuffer again).
    void (*invalidateMainWindow)() = nullptr;
};
void SetDesktopSeams(const cDesktopSeams& seams);
// The seams installed now, so that one subsystem can add its own without removing the others'.
const cDesktopSeams& GetDesktopSeams();
