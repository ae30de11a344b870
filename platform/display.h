#pragma once
// The display back end: the one system window of the program, its software framebuffer, the input that arrives at
// it, and the desktop around it (monitors, cursor, pointer, beeps, clipboard, web addresses).
//
// The program draws everything itself into one client-size 32-bit framebuffer and hands finished rectangles to the
// back end, which shows them. Input comes back as plain `cPlatformEvent` records; the program turns them into its
// own input events. Two back ends implement `cDisplayBackend`: X11 (display_x11.cpp) and headless
// (display_headless.h: the same framebuffer in memory, scripted input, virtual monitors, an in-memory clipboard and
// an injectable clock, used by tests, when no display is asked for and when the headless switch is set).
// `CreateDisplay` picks one.
//
// Threads: every member is called on the user-interface thread only, except `Wake`, which any thread may call.
//
// Coordinates: "client" coordinates are pixels from the top-left corner of the window's client area; "screen"
// coordinates are pixels of the whole desktop (the virtual screen spanned by all monitors).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/tablet_input.h"

namespace nPlatform {

// A rectangle: left and top edge, width and height (right = left + width, exclusive).
struct cDisplayRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;

    // Worked out in 64 bits and held at the int32 limits, so a rectangle reaching past them cannot wrap.
    int32_t Right() const { return Saturate(int64_t(left) + width); }
    int32_t Bottom() const { return Saturate(int64_t(top) + height); }
    bool IsEmpty() const { return width <= 0 || height <= 0; }
    bool Contains(int32_t x, int32_t y) const { return x >= left && y >= top && x < Right() && y < Bottom(); }
    bool operator==(const cDisplayRect&) const = default;

private:
    static int32_t Saturate(int64_t value) {
        return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : int32_t(value);
    }
};

// The overlap of two rectangles; empty (all zero) when they do not meet.
cDisplayRect IntersectRects(const cDisplayRect& a, const cDisplayRect& b);

// The client-size framebuffer. Pixels are 4 bytes: blue, green, red, then a fourth byte (see below); rows are
// `stride` bytes apart, top row first. What the framebuffer holds is exactly what the window shows after `Present`:
// - depth 24 (also reported for 32-bit screens): blue, green and red as they are; the fourth byte is ignored.
// - depth 16: the program writes colours already reduced to 5-6-5 (each channel expanded back to 8 bits by
//   repeating its top bits); the back end keeps the top 5, 6 and 5 bits of blue, green and red.
// - depth 8: the fourth byte is the palette index shown (see `SetPalette`); blue, green and red hold that palette
//   entry's colour so that reading a pixel back gives the colour on the screen.
// The pointer stays valid until the next `ResizeFrameBuffer`, `CloseWindow` or the back end's destruction.
struct cFrameBuffer {
    uint8_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0; // bytes per row, at least width * 4

    uint8_t* Row(int32_t y) const { return pixels + static_cast<ptrdiff_t>(y) * stride; }
};

// One palette entry of an 8-bit screen.
struct cPaletteColor {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    bool operator==(const cPaletteColor&) const = default;
};

// A monitor of the desktop, in screen coordinates. The work area leaves out panels and docks.
struct cMonitorInfo {
    cDisplayRect area;
    cDisplayRect workArea;
    bool primary = false;
    std::string name; // the output's name ("HDMI-1", "virtual-0"); may be empty
};

// The primary monitor of a list (the first one when none is marked; a 1024 x 768 monitor at 0,0 for an empty list).
cMonitorInfo PrimaryMonitor(const std::vector<cMonitorInfo>& monitors);
// The smallest rectangle holding every monitor (the primary monitor's area for an empty list, as above).
cDisplayRect VirtualScreen(const std::vector<cMonitorInfo>& monitors);

// Window states. Minimised is the iconic state; full screen covers the monitor(s) without frame.
enum eWindowState : int32_t {
    kWindowNormal = 0,
    kWindowMinimised = 1,
    kWindowMaximised = 2,
    kWindowFullScreen = 3,
};

// How the window is first made by `OpenWindow`.
struct cWindowOptions {
    std::string title;      // UTF-8
    std::string appName;    // the class name the window manager groups by (WM_CLASS); the product name
    cDisplayRect client;    // client area in screen coordinates; width and height at least 1
    bool resizable = false; // a fixed-size frame until `SetResizable(true)`
    bool visible = false;   // mapped at once, or hidden until `Show`
};

// Where the window is: its client area in screen coordinates and the size of the frame the window manager puts
// around it (all zero when there is none or it is not known yet; full screen has none).
struct cWindowGeometry {
    cDisplayRect client;
    int32_t frameLeft = 0;
    int32_t frameTop = 0;
    int32_t frameRight = 0;
    int32_t frameBottom = 0;
};

// Modifier bits, in events and in `GetModifierState`. The first three are the pen's modifier bits.
enum eModifierBits : uint32_t {
    kModifierShift = 1,
    kModifierControl = 2,
    kModifierAlt = 4,
    kModifierButton1 = 0x100, // the left button is held
    kModifierButton2 = 0x200, // the middle button is held
    kModifierButton3 = 0x400, // the right button is held
};

// Pointer button numbers (the X11 numbering). Wheel turns never arrive as button events: they are `kEventWheel`.
enum eButtonNumber : int32_t {
    kButtonLeft = 1,
    kButtonMiddle = 2,
    kButtonRight = 3,
    kButtonBack = 8,    // the first extra button
    kButtonForward = 9, // the second extra button
};

// A few keysyms (the X11 values, level 0: the symbol of the key without Shift) that the program names itself.
// Letters arrive as their lower-case symbols ('a' = 0x61), digits and punctuation as their ASCII codes.
enum eKeySym : uint32_t {
    kKeyBackSpace = 0xFF08,
    kKeyTab = 0xFF09,
    kKeyReturn = 0xFF0D,
    kKeyEscape = 0xFF1B,
    kKeyDelete = 0xFFFF,
    kKeyShiftL = 0xFFE1,
    kKeyShiftR = 0xFFE2,
    kKeyControlL = 0xFFE3,
    kKeyControlR = 0xFFE4,
    kKeyAltL = 0xFFE9,
    kKeyAltR = 0xFFEA,
};

enum ePlatformEventKind : int32_t {
    kEventNone = 0,
    kEventExpose = 1,         // rect: client area to redraw (the back end has no copy of it left)
    kEventConfigure = 2,      // rect: the new client area in screen coordinates (moved and/or resized)
    kEventFocusIn = 3,        // the window got the keyboard focus
    kEventFocusOut = 4,       // ... and lost it
    kEventCloseRequest = 5,   // the user or the session asked the window to close
    kEventKeyDown = 6,        // keySym, modifiers, repeat, text (what the key typed, UTF-8, may be empty)
    kEventKeyUp = 7,          // keySym, modifiers
    kEventButtonDown = 8,     // button, x, y, modifiers (state before the press)
    kEventButtonUp = 9,       // button, x, y, modifiers (state before the release)
    kEventMotion = 10,        // x, y, modifiers
    kEventWheel = 11,         // wheel (+1 away from the user, -1 towards), horizontalWheel, x, y, modifiers
    kEventDrop = 12,          // files (native paths, UTF-8), x, y: files dropped on the window
    kEventText = 13,          // text (UTF-8): committed input-method text that came without a key event
    kEventState = 14,         // state: the window was minimised, maximised, restored or made full screen
    kEventDisplayChange = 15, // monitors or depth changed; ask `GetMonitors` and `GetDepth` again
    kEventPointerLeave = 16,  // the pointer left the window for another one or the desktop; motion brings it back
};

// One event from the back end. Fields not named for a kind are zero or empty.
struct cPlatformEvent {
    int32_t kind = kEventNone;
    int64_t time = 0;  // the back end's clock (`NowMilliseconds`) when the event was read
    cDisplayRect rect; // expose, configure
    int32_t x = 0;     // pointer position in client coordinates: buttons, motion, wheel, drop
    int32_t y = 0;
    uint32_t modifiers = 0; // eModifierBits
    uint32_t keySym = 0;    // key down/up: the level-0 keysym
    bool repeat = false;    // key down: an auto-repeat of a key already held
    int32_t button = 0;     // eButtonNumber
    int32_t wheel = 0;
    int32_t horizontalWheel = 0;
    int32_t state = kWindowNormal; // eWindowState
    std::string text;
    std::vector<std::string> files;
    // Motion and buttons of a tablet tool (XInput2): the pen's state with its sub-pixel position; the core pointer
    // event the same pen movement makes arrives separately, without this.
    cTabletSample tablet;
};

// System cursor shapes; `kCursorImage` marks a cursor set from a picture with `SetCursorImage`.
enum eCursorShape : int32_t {
    kCursorArrow = 0,
    kCursorWait = 1,
    kCursorHidden = 2,
    kCursorSizeWE = 3,
    kCursorSizeNS = 4,
    kCursorSizeNESW = 5,
    kCursorSizeNWSE = 6,
    kCursorNo = 7,
    kCursorImage = 8,
};

// A cursor picture: premultiplied blue, green, red, alpha pixels, `width` * 4 bytes per row, and its hot spot.
struct cCursorImage {
    int32_t width = 0;
    int32_t height = 0;
    int32_t hotX = 0;
    int32_t hotY = 0;
    std::vector<uint8_t> pixels;
};

enum eBeepKind : int32_t {
    kBeepDefault = 0, // the plain system beep
    kBeepWarning = 1,
};

// The clipboard's data types (MIME names). Text is always UTF-8.
inline constexpr const char* kClipboardText = "text/plain;charset=utf-8";
inline constexpr const char* kClipboardPNG = "image/png";
inline constexpr const char* kClipboardBMP = "image/bmp";

struct cClipboardItem {
    std::string type; // kClipboardText, kClipboardPNG, kClipboardBMP or another MIME name
    std::vector<uint8_t> data;
};

// What `Wait` saw; the bits may come together. 0 is a time-out.
enum eWaitResult : uint32_t {
    kWaitTimeOut = 0,
    kWaitEvents = 1,     // `NextEvent` has something
    kWaitWoken = 2,      // `Wake` was called (the wake is consumed)
    kWaitDescriptor = 4, // one of the extra descriptors is readable (or hung up)
    kWaitError = 8,      // the connection to the display is lost; nothing more will come
};

// A reader of the screen's pixels and the pointer's state for one thread: it holds a connection of its own to the
// display server, so the thread that made it may use it while the user-interface thread uses the back end.
class cScreenGrabber {
public:
    virtual ~cScreenGrabber() = default;
    // The size of the whole screen (the root window), in pixels.
    virtual int32_t Width() const = 0;
    virtual int32_t Height() const = 0;
    // Copies the screen's rectangle at (x, y) into rows of 4-byte pixels blue, green, red, alpha (alpha 255), `stride`
    // bytes apart; the part of the rectangle outside the screen is left as it was. False when the server refused.
    virtual bool Grab(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* pixels, int64_t stride) = 0;
    // The pointer in screen pixels and the held buttons (bit 0 left, bit 1 right); false when it is on another
    // screen.
    virtual bool QueryPointer(int32_t& x, int32_t& y, uint32_t& buttons) = 0;

protected:
    cScreenGrabber() = default;
};

class cDisplayBackend {
public:
    virtual ~cDisplayBackend() = default;
    cDisplayBackend(const cDisplayBackend&) = delete;
    cDisplayBackend& operator=(const cDisplayBackend&) = delete;

    // "x11" or "headless".
    virtual const char* GetName() const = 0;

    // --- the desktop (available before the window exists) ---
    virtual std::vector<cMonitorInfo> GetMonitors() = 0;
    // Bits per pixel of the screen: 24 (also for 32-bit screens), 16 or 8.
    virtual int32_t GetDepth() = 0;
    // How many palette entries of an 8-bit screen belong to the system (half at the start, half at the end); the
    // program's own colours go in between. 0 for other depths.
    virtual int32_t GetReservedColorCount() = 0;

    // --- the window ---
    // Makes the one top-level window and its framebuffer (client size, cleared to black). False when it cannot be
    // made or a window is already open.
    virtual bool OpenWindow(const cWindowOptions& options) = 0;
    // Destroys the window and its framebuffer; nothing when none is open.
    virtual void CloseWindow() = 0;
    virtual bool IsWindowOpen() const = 0;
    virtual void Show() = 0;
    virtual void SetTitle(const std::string& title) = 0; // UTF-8
    // A fixed frame (false) or one the user may resize and maximise (true).
    virtual void SetResizable(bool resizable) = 0;
    virtual cWindowGeometry GetGeometry() = 0;
    // Moves and sizes the window so that its client area becomes `client` (screen coordinates). The change is
    // reported by a configure event when it has happened.
    virtual void SetClientRect(const cDisplayRect& client) = 0;
    virtual int32_t GetWindowState() = 0;
    // Minimises, maximises, restores or makes the window full screen (covering the monitor it is on), and raises
    // and activates it unless minimising. Reported by state and configure events.
    virtual void SetWindowState(int32_t state) = 0;
    // The client rectangle the window returns to when it is restored (its last normal placement).
    virtual cDisplayRect GetRestoredRect() = 0;
    virtual bool HasFocus() = 0;

    // --- the framebuffer ---
    virtual cFrameBuffer GetFrameBuffer() = 0;
    // Gives the framebuffer a new size (normally the client size of the last configure event). The overlap with
    // the old contents is kept, the rest is black. False when the new one cannot be made: the old framebuffer then
    // stays as it was and stays valid.
    virtual bool ResizeFrameBuffer(int32_t width, int32_t height) = 0;
    // Shows a rectangle of the framebuffer (client coordinates; clipped to the framebuffer). Shown at the latest
    // when `Flush`, `Wait` or `NextEvent` runs.
    virtual void Present(const cDisplayRect& rect) = 0;
    virtual void Flush() = 0;
    // The palette of an 8-bit screen: entries from index `first` on. False on other depths or when the range
    // does not fit into 256 entries.
    virtual bool SetPalette(int32_t first, const std::vector<cPaletteColor>& colors) = 0;

    // --- input ---
    // The next event, without waiting; false when there is none. Pending clipboard requests of other programs are
    // answered here too, whatever the caller does with the events.
    virtual bool NextEvent(cPlatformEvent& event) = 0;
    // Waits until an event is there, `Wake` is called, one of `extraDescriptors` becomes readable, or
    // `timeoutMilliseconds` have passed (negative: no limit; 0: just look). Returns eWaitResult bits; the
    // readable extra descriptors are listed in `readyDescriptors` when it is given.
    virtual uint32_t Wait(int32_t timeoutMilliseconds, const std::vector<int>& extraDescriptors = {},
                          std::vector<int>* readyDescriptors = nullptr) = 0;
    // Ends a `Wait` now or makes the next one return at once. Any thread; safe from a signal handler.
    virtual void Wake() = 0;
    // The modifier bits held now (eModifierBits), and whether a key (keysym) is held now.
    virtual uint32_t GetModifierState() = 0;
    virtual bool IsKeyDown(uint32_t keySym) = 0;
    // Attaches the input method to a text field (true, with the field and caret in client coordinates), or
    // detaches it (false): keys then only type plain characters.
    virtual void SetTextInput(bool active, const cDisplayRect& field, int32_t caretX, int32_t caretY) = 0;
    // Ends an open input-method composition; its text arrives as a text event.
    virtual void FinishComposition() = 0;
    // Starts reporting tablet tools (pointer events with `tablet` filled in) and answers how many tablet tools
    // there are; 0 when there is none or the back end cannot tell them apart. Stopping ends the reports.
    virtual int32_t StartTabletInput() { return 0; }
    virtual void StopTabletInput() {}

    // --- pointer, cursor, sound ---
    // The pointer position in client coordinates; false when it is not known (not on this screen).
    virtual bool GetPointerPosition(int32_t& x, int32_t& y) = 0;
    // Moves the pointer to a client point.
    virtual void WarpPointer(int32_t x, int32_t y) = 0;
    virtual void SetCursorShape(int32_t shape) = 0; // eCursorShape, not kCursorImage
    // False (the cursor unchanged) for a picture larger than 256 x 256, empty, with too few pixel bytes, or with
    // its hot spot outside it.
    virtual bool SetCursorImage(const cCursorImage& image) = 0;
    virtual void Beep(int32_t kind) = 0; // eBeepKind

    // --- clipboard ---
    // Takes the clipboard with these items (replacing what it held). False when it cannot be taken.
    virtual bool SetClipboard(const std::vector<cClipboardItem>& items) = 0;
    // The types the clipboard offers now (MIME names; text is listed as kClipboardText whatever its form).
    virtual std::vector<std::string> GetClipboardTypes() = 0;
    // The clipboard's data of one type; false when it does not offer that type or the owner does not answer.
    virtual bool GetClipboard(const std::string& type, std::vector<uint8_t>& data) = 0;

    // --- desktop services ---
    // Opens an http or https address with the user's browser, or a local document (`IsLocalDocument`) with the
    // program associated with it; false for any other text or when nothing started.
    virtual bool OpenAddress(const std::string& address) = 0;
    // The back end's clock in milliseconds (monotonic; event times use it).
    virtual int64_t NowMilliseconds() = 0;

    // --- the screen ---
    // A reader of the screen for another thread; null when this back end has no screen to read (a headless run) or
    // the server cannot be reached.
    virtual std::unique_ptr<cScreenGrabber> OpenScreenGrabber() { return nullptr; }

protected:
    cDisplayBackend() = default;
};

// Which back end `CreateDisplay` makes.
enum eDisplayChoice : int32_t {
    kDisplayAuto = 0,     // headless when CORVANA_HEADLESS is set (and not "0") or no display is asked for (no
                          // name given and DISPLAY unset or empty); else X11, or null when that display does not open
    kDisplayHeadless = 1, // always headless
    kDisplayX11 = 2,      // X11 only: null when no display opens
};

// The environment variable that forces the headless back end in kDisplayAuto.
inline constexpr const char* kHeadlessEnvironmentName = "CORVANA_HEADLESS";

// True when an X11 display is asked for: a name is given, or DISPLAY is set and not empty.
bool IsDisplayRequested(const char* displayName = nullptr);
// Makes a display back end. `displayName` is the X11 display (null: $DISPLAY). Null when an X11 display is asked
// for (see eDisplayChoice) and cannot be opened.
std::unique_ptr<cDisplayBackend> CreateDisplay(int32_t choice = kDisplayAuto, const char* displayName = nullptr);

// The X11 back end (display_x11.cpp): null when the display cannot be opened. `CreateDisplay` calls it.
// An ordinary function that display_x11.cpp defines, so the reference from display.cpp pulls the X11 back end out of
// the static platform library (a weak symbol or a self-registering object would leave it behind).
std::unique_ptr<cDisplayBackend> CreateX11Display(const char* displayName);

// True for an address that `OpenAddress` may open: "http://" or "https://" (any case) followed by at least one
// character, and no control character or blank anywhere.
bool IsWebAddress(const std::string& address);
// True for a document that `OpenAddress` may open: an absolute path (no NUL) naming an existing regular file
// (links followed) that has no execute permission. Blanks and any other characters of a file name are allowed.
bool IsLocalDocument(const std::string& path);
// Each starts "xdg-open" with the text as its one argument (posix_spawnp with an argument list, never a shell),
// after `IsWebAddress` (web addresses) or `IsLocalDocument` (documents). The child is reaped in the background. True
// when it started.
bool LaunchWebAddress(const std::string& address);
bool LaunchDocument(const std::string& path);
// A web address or else a document, as above.
bool LaunchAssociatedProgram(const std::string& text);

} // namespace nPlatform
