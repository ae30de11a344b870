#include "shell/main_window.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "config/config_access.h"
#include "config/product.h"
#include "config/system_message.h"
#include "foundation/process_lock.h"
#include "platform/display.h"
#include "platform/instance_link.h"
#include "platform/wide_text.h"
#include "shell/input_queue.h"
#include "shell/screen_output.h"
#include "shell/stylus_input.h"
#include "shell/twain_scanning.h"
#include "shell/unattended_run.h"
#include "shell/wintab_input.h"

namespace {

// Placement pulled back onto the desktop leaves at least this much of the window on it.
constexpr int32_t kPlacementMargin = 20;

// Show commands of the saved placement.
constexpr int32_t kShowNormal = 1;
constexpr int32_t kShowMinimised = 2;
constexpr int32_t kShowMaximised = 3;

const char16_t kWinPrefs[] = u"WinPrefs";

// The window's globals; user-interface thread only, except where noted.
struct cWindowState {
    std::unique_ptr<nPlatform::cDisplayBackend> backend;
    cDisplayRecord* display = nullptr;
    bool windowOpen = false;
    nPlatform::cDisplayRect client; // the client area last read, screen coordinates
    int32_t fullScreenLeft = 0;     // the window's corner before full screen
    int32_t fullScreenTop = 0;
    // Placement fields the display has no use for, kept to be written back as read.
    int32_t placementFlags = 0;
    int32_t minPosition[2] = {-1, -1};
    int32_t maxPosition[2] = {-1, -1};
    bool textFieldActive = false;
    // Cleared when the pointer leaves the window, set again by its next motion or button there.
    bool pointerInWindow = true;
    cMainWindowSeams seams;
};

cWindowState& Window() {
    static cWindowState* state = new cWindowState;
    return *state;
}

// Read by other threads: the back end (to wake the loop) and whether a window is open.
std::atomic<nPlatform::cDisplayBackend*> gBackend{nullptr};
// Held while the back end is swapped and while another thread wakes the loop through it, so that a wake never
// reaches a back end being destroyed.
std::mutex gBackendSwapLock;
std::atomic<bool> gWindowOpen{false};
std::atomic<int32_t> gQuitRequest{0};
std::atomic<bool> gUnattended{false};

// The pending commands: new ones at the front, the oldest taken from the back. Any thread.
struct cPendingCommands {
    nOS::cProcessLock lock;
    std::deque<cDdeCommand*> commands;
};

cPendingCommands& Pending() {
    static cPendingCommands* pending = new cPendingCommands;
    return *pending;
}

struct cRecordedCommands {
    std::mutex mutex;
    std::vector<cWString> texts;
};

cRecordedCommands& Recorded() {
    static cRecordedCommands* recorded = new cRecordedCommands;
    return *recorded;
}

std::string ToUtf8(const cWString& text) {
    cNarrowText narrow(text, true);
    return std::string(narrow.View());
}

void ShowMessage(const cWString& text) {
    if (Window().seams.showSystemMessageBox)
        Window().seams.showSystemMessageBox(text);
    else
        ShowSystemWarning(text);
}

int32_t ReplaceRequesters() {
    return Window().seams.replaceRequestersOnScreen ? Window().seams.replaceRequestersOnScreen() : 1;
}

void ReleaseFontCache() {
    if (Window().seams.releaseFontCache)
        Window().seams.releaseFontCache();
}

// The size of the virtual screen: all monitors, or the primary one when there is only one.
void ReadScreenSizes(nPlatform::cDisplayBackend* backend, cDisplayRecord* display) {
    const std::vector<nPlatform::cMonitorInfo> monitors = backend->GetMonitors();
    const nPlatform::cDisplayRect area =
        monitors.size() > 1 ? nPlatform::VirtualScreen(monitors) : nPlatform::PrimaryMonitor(monitors).area;
    display->virtualWidth = area.width;
    display->virtualHeight = area.height;
}

// Brings the framebuffer to the client size (at least 100 x 100, at most the size of the virtual screen), then the
// display record and the screen output to the framebuffer. A framebuffer that cannot be rebuilt stays as it was,
// and so does the record, so drawing keeps to the surface that exists.
bool RebuildScreenSurface() {
    cWindowState& window = Window();
    nPlatform::cDisplayBackend* backend = window.backend.get();
    cDisplayRecord* display = window.display;
    if (!backend || !display)
        return false;
    // No more of a window than the monitors can show is ever drawn: a client area larger than the desktop (another
    // program may size it up to 32767 x 32767) would otherwise cost gigabytes and seconds per resize. The surface
    // covers the client area from its top-left corner.
    const nPlatform::cDisplayRect desktop = nPlatform::VirtualScreen(backend->GetMonitors());
    const int32_t width = std::max(std::min(window.client.width, std::max(desktop.width, 1)), kMinimumDrawableSide);
    const int32_t height = std::max(std::min(window.client.height, std::max(desktop.height, 1)), kMinimumDrawableSide);
    const nPlatform::cFrameBuffer frame = backend->GetFrameBuffer();
    if ((frame.width != width || frame.height != height) && !backend->ResizeFrameBuffer(width, height))
        return false;
    return DisplayResized(display) != 0;
}

void WarnSurfaceNotRebuilt() {
    ShowMessage(cWString(u"The screen surface could not be rebuilt for the new window size. The window keeps its "
                         u"previous surface; save your work and restart the program."));
}

// The window moved or changed its size (or state): the screen surface follows the client area.
void HandleConfigure(const nPlatform::cDisplayRect& client) {
    cWindowState& window = Window();
    cDisplayRecord* display = window.display;
    nPlatform::cDisplayBackend* backend = window.backend.get();
    if (!display || !backend)
        return;
    display->iconic = backend->GetWindowState() == nPlatform::kWindowMinimised ? 1 : 0;
    if (display->iconic)
        return;
    const bool resized = client.width != window.client.width || client.height != window.client.height;
    window.client = client;
    if (resized)
        ReleaseFontCache();
    if (!RebuildScreenSurface()) {
        WarnSurfaceNotRebuilt();
        return;
    }
    if (!ReplaceRequesters())
        ShowMessage(cWString(u"The toolkit windows could not be placed on the resized screen."));
    if (resized)
        RestartTabletInput();
}

void HandleStateChange(int32_t state) {
    cWindowState& window = Window();
    cDisplayRecord* display = window.display;
    if (!display)
        return;
    display->iconic = state == nPlatform::kWindowMinimised ? 1 : 0;
    if (!display->iconic && window.backend) {
        window.client = window.backend->GetGeometry().client;
        if (!RebuildScreenSurface())
            WarnSurfaceNotRebuilt();
    }
}

void HandleDisplayChange() {
    cWindowState& window = Window();
    ReleaseFontCache();
    cDisplayRecord* display = window.display;
    if (display && window.backend) {
        ReadScreenSizes(window.backend.get(), display);
        display->iconic = window.backend->GetWindowState() == nPlatform::kWindowMinimised ? 1 : 0;
        if (!RebuildScreenSurface())
            WarnSurfaceNotRebuilt();
        RestartTabletInput();
    }
}

void HandleExpose(const nPlatform::cDisplayRect& area) {
    cWindowState& window = Window();
    if (!window.display || window.display->iconic || area.IsEmpty())
        return;
    if (window.seams.uncoverArea)
        window.seams.uncoverArea(area);
    else if (window.backend)
        window.backend->Present(area);
}

// Pointer input: a sample at the pixel's centre with the button bits of the last queued sample changed by this
// event. Dropped while a tablet delivers samples.
void HandlePointer(const nPlatform::cPlatformEvent& event) {
    cWindowState& window = Window();
    // A tablet tool's own report goes to the open tablet mode only; its pointer movement arrives again as a mouse
    // event.
    if (event.tablet.present)
        return;
    uint32_t bit = 0;
    if (event.kind != nPlatform::kEventMotion) {
        switch (event.button) {
        case nPlatform::kButtonLeft:
            bit = 1;
            break;
        case nPlatform::kButtonRight:
            bit = 2;
            break;
        case nPlatform::kButtonMiddle:
            bit = 4;
            break;
        default:
            return;
        }
    }
    // A click ends an open composition first, so its text lands before the click's effect.
    if (event.kind == nPlatform::kEventButtonDown && bit == 1 && window.textFieldActive && window.backend)
        window.backend->FinishComposition();
    if (!IsMouseInputAllowed())
        return;
    cPenEvent sample(event.x + 0.5, event.y + 0.5);
    const uint32_t last = GetLastPenEvent().buttons & 7;
    if (event.kind == nPlatform::kEventButtonDown)
        sample.buttons = last | bit;
    else if (event.kind == nPlatform::kEventButtonUp)
        sample.buttons = last & ~bit;
    else
        sample.buttons = last;
    PushPenSample(sample, false);
}

// Committed input-method text: one character event per UTF-16 code unit.
void HandleText(const std::string& text) {
    if (text.empty())
        return;
    std::vector<char16_t> units(text.size() + 1);
    const size_t count = nWideText::Utf8ToUtf16(text.data(), text.size(), units.data(), units.size());
    for (size_t i = 0; i < count; ++i) {
        cInputEvent* event = NewInputEvent(kInputKey);
        if (!event)
            return;
        event->code = kKeyCharacter;
        event->character = units[i];
        event->pen = GetLastPenEvent();
        PushInputEvent(event, false);
    }
}

// Reads up to `count` decimal integers from a text; values that cannot be read keep what `values` held.
void ParseIntegers(const cWString& text, int32_t* values, int32_t count) {
    const std::string narrow = ToUtf8(text);
    const char* cursor = narrow.c_str();
    for (int32_t i = 0; i < count; ++i) {
        char* end = nullptr;
        const long value = std::strtol(cursor, &end, 10);
        if (end == cursor)
            return;
        values[i] = int32_t(std::clamp<long>(value, INT32_MIN, INT32_MAX));
        cursor = end;
    }
}

void ReadSetting(const char16_t* key, int32_t* values, int32_t count) {
    const cWString text = GetConfigString(cWString(kWinPrefs), cWString(key), cWString());
    ParseIntegers(text, values, count);
}

void WriteSetting(const char16_t* key, const std::string& value) {
    SetConfigString(cWString(kWinPrefs), cWString(key), MultiByteToWString(value.c_str(), 1));
}

std::string FormatIntegers(const int32_t* values, int32_t count) {
    std::string text;
    for (int32_t i = 0; i < count; ++i) {
        if (i > 0)
            text += ' ';
        text += std::to_string(values[i]);
    }
    return text;
}

// Makes the back end the window is opened on. A display that is asked for but does not open ends the start with a
// message; without one the program runs on the headless screen and says how to end it, since no window will show.
bool MakeDisplayBackend() {
    std::unique_ptr<nPlatform::cDisplayBackend> backend = nPlatform::CreateDisplay(nPlatform::kDisplayAuto);
    if (!backend) {
        const char* name = std::getenv("DISPLAY");
        ShowMessage(MultiByteToWString(("The display \"" + std::string(name ? name : "") +
                                        "\" (DISPLAY) cannot be opened. Start the program with a DISPLAY that names a "
                                        "running X server, or without DISPLAY (or with " +
                                        nPlatform::kHeadlessEnvironmentName + "=1) to run without a window.")
                                           .c_str(),
                                       1));
        return false;
    }
    if (std::strcmp(backend->GetName(), "headless") == 0) {
        SetUnattendedRun(true);
        std::fputs(kHeadlessStartLine, stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    SetDisplayBackend(std::move(backend));
    return true;
}

} // namespace

// --- the back end ---

void SetUnattendedRun(bool unattended) {
    gUnattended.store(unattended);
}

bool IsUnattendedRun() {
    return gUnattended.load();
}

void SetDisplayBackend(std::unique_ptr<nPlatform::cDisplayBackend> backend) {
    cWindowState& window = Window();
    if (window.windowOpen)
        return;
    std::lock_guard lock(gBackendSwapLock);
    gBackend.store(backend.get());
    window.backend = std::move(backend);
}

nPlatform::cDisplayBackend* GetDisplayBackend() {
    return gBackend.load();
}

// --- the window ---

cDisplayRecord* CreateMainWindow() {
    cWindowState& window = Window();
    if (window.windowOpen)
        return nullptr;
    if (!window.backend && !MakeDisplayBackend())
        return nullptr;
    nPlatform::cDisplayBackend* backend = window.backend.get();
    if (!backend)
        return nullptr;

    const std::vector<nPlatform::cMonitorInfo> monitors = backend->GetMonitors();
    const nPlatform::cDisplayRect primary = nPlatform::PrimaryMonitor(monitors).area;
    nPlatform::cWindowOptions options;
    options.title = GetProductName();
    options.appName = GetProductName();
    options.client = {primary.left + (primary.width - kMainWindowInitialWidth) / 2,
                      primary.top + (primary.height - kMainWindowInitialHeight) / 2, kMainWindowInitialWidth,
                      kMainWindowInitialHeight};
    options.resizable = false;
    options.visible = false;
    if (!backend->OpenWindow(options))
        return nullptr;

    const int32_t depth = backend->GetDepth();
    if (depth <= 7) {
        backend->CloseWindow();
        ShowMessage(cWString(u"Windows display has not enough colors to run Corvana"));
        return nullptr;
    }

    cDisplayRecord* display = new (std::nothrow) cDisplayRecord;
    if (!display) {
        backend->CloseWindow();
        return nullptr;
    }
    window.display = display;
    window.windowOpen = true;
    gWindowOpen.store(true);
    window.client = backend->GetGeometry().client;
    if (window.client.IsEmpty())
        window.client = options.client;
    display->depth = depth;
    ReadScreenSizes(backend, display);
    display->fullScreenState = 0;
    // The screen output's state: drawable size, the colour cube and palette of an 8-bit screen, the output routine.
    if (!DisplayResized(display)) {
        DestroyMainWindow(display);
        return nullptr;
    }
    display->usableWidth = primary.width;
    display->usableHeight = primary.height;

    backend->SetCursorShape(nPlatform::kCursorWait);
    StartTabletInput();
    const cWString productName = MultiByteToWString(GetProductName(), 1);
    TwainInit(backend, productName, productName);
    if (window.seams.addActiveInputListener)
        window.seams.addActiveInputListener(ImeTextFieldChanged);
    display->active = 1;
    return display;
}

void LoadWindowPlacement() {
    cWindowState& window = Window();
    nPlatform::cDisplayBackend* backend = window.backend.get();
    if (!window.windowOpen || !backend)
        return;
    if (window.display && window.display->fullScreenState != 0) {
        window.display->fullScreenState = 0;
        backend->SetWindowState(nPlatform::kWindowNormal);
    }
    backend->SetResizable(true);

    // Defaults: on a desktop of several monitors a normal window over the primary monitor's size at the virtual
    // screen's corner; on one monitor the whole monitor, maximised.
    const std::vector<nPlatform::cMonitorInfo> monitors = backend->GetMonitors();
    const nPlatform::cDisplayRect primary = nPlatform::PrimaryMonitor(monitors).area;
    const nPlatform::cDisplayRect virtualScreen = nPlatform::VirtualScreen(monitors);
    const bool several = monitors.size() > 1;
    int32_t flags = 0;
    int32_t showCommand = several ? kShowNormal : kShowMaximised;
    int32_t normal[4];
    if (several) {
        normal[0] = virtualScreen.left;
        normal[1] = virtualScreen.top;
    } else {
        normal[0] = 0;
        normal[1] = 0;
    }
    normal[2] = normal[0] + primary.width;
    normal[3] = normal[1] + primary.height;
    const int32_t defaultLeft = normal[0];
    const int32_t defaultTop = normal[1];
    const int32_t defaultWidth = primary.width;
    const int32_t defaultHeight = primary.height;
    const int32_t screenWidth = several ? virtualScreen.width : primary.width;
    const int32_t screenHeight = several ? virtualScreen.height : primary.height;

    ReadSetting(u"WinFlags", &flags, 1);
    ReadSetting(u"WinShowCmd", &showCommand, 1);
    ReadSetting(u"WinMinPos", window.minPosition, 2);
    ReadSetting(u"WinMaxPos", window.maxPosition, 2);
    ReadSetting(u"WinNormalPos", normal, 4);
    window.placementFlags = flags;

    // Keep the saved size, but no larger than the virtual screen; pull the corner back onto the desktop. The stored
    // numbers may be anything a file holds, so they are measured in 64 bits and brought into the screen's range
    // before any sum is taken in 32 bits.
    const int64_t savedWidth = int64_t(normal[2]) - normal[0];
    const int64_t savedHeight = int64_t(normal[3]) - normal[1];
    int32_t width = defaultWidth;
    int32_t height = defaultHeight;
    if (savedWidth >= 1 && savedHeight >= 1) {
        width = int32_t(std::min<int64_t>(savedWidth, std::max(virtualScreen.width, defaultWidth)));
        height = int32_t(std::min<int64_t>(savedHeight, std::max(virtualScreen.height, defaultHeight)));
    }
    const int32_t left = int32_t(std::clamp<int64_t>(
        normal[0], int64_t(defaultLeft) - kPlacementMargin,
        std::max<int64_t>(int64_t(screenWidth) - kPlacementMargin, int64_t(defaultLeft) - kPlacementMargin)));
    const int32_t top = int32_t(std::clamp<int64_t>(
        normal[1], int64_t(defaultTop) - kPlacementMargin,
        std::max<int64_t>(int64_t(screenHeight) - kPlacementMargin, int64_t(defaultTop) - kPlacementMargin)));

    backend->SetClientRect({left, top, width, height});
    backend->Show();
    if (showCommand == kShowMaximised)
        backend->SetWindowState(nPlatform::kWindowMaximised);
    else if (showCommand == kShowMinimised || showCommand == 6 || showCommand == 7)
        backend->SetWindowState(nPlatform::kWindowMinimised);

    // Take in what the window system said about the new placement; input that came meanwhile is queued.
    while (cInputEvent* event = PumpMessages(0))
        PushInputEvent(event, event->tabletMark != 0);

    // The tablet choices (the current ones where none is stored); tablet input starts again with them.
    int32_t subTablet = GetSubTabletMode() ? 1 : 0;
    int32_t wintab = IsWintabPreferred() ? 1 : 0;
    ReadSetting(u"SubTablet", &subTablet, 1);
    ReadSetting(u"Wintab", &wintab, 1);
    const bool subTabletChanged = (subTablet != 0) != GetSubTabletMode();
    const bool wintabChanged = (wintab != 0) != IsWintabPreferred();
    // The setters restart tablet input themselves.
    if (subTabletChanged)
        SetSubTabletMode(subTablet != 0);
    if (wintabChanged)
        SetWintabPreferred(wintab != 0);
    if (!subTabletChanged && !wintabChanged)
        RestartTabletInput();
}

void SaveWindowPlacement() {
    cWindowState& window = Window();
    nPlatform::cDisplayBackend* backend = window.backend.get();
    if (!window.windowOpen || !backend)
        return;
    const int32_t state = backend->GetWindowState();
    int32_t showCommand = kShowNormal;
    if (state == nPlatform::kWindowMinimised)
        showCommand = kShowMinimised;
    else if (state == nPlatform::kWindowMaximised)
        showCommand = kShowMaximised;
    const nPlatform::cDisplayRect restored = backend->GetRestoredRect();
    const int32_t normal[4] = {restored.left, restored.top, restored.Right(), restored.Bottom()};
    WriteSetting(u"WinFlags", std::to_string(window.placementFlags));
    WriteSetting(u"WinShowCmd", std::to_string(showCommand));
    WriteSetting(u"WinMinPos", FormatIntegers(window.minPosition, 2));
    WriteSetting(u"WinMaxPos", FormatIntegers(window.maxPosition, 2));
    WriteSetting(u"WinNormalPos", FormatIntegers(normal, 4));
    WriteSetting(u"SubTablet", GetSubTabletMode() ? "1" : "0");
    WriteSetting(u"Wintab", IsWintabPreferred() ? "1" : "0");
}

void DestroyMainWindow(cDisplayRecord* display) {
    cWindowState& window = Window();
    if (window.windowOpen && window.seams.removeActiveInputListener)
        window.seams.removeActiveInputListener(ImeTextFieldChanged);
    TwainShutdown();
    CloseWintabTablet();
    CloseWintabMouse();
    StopStylusInput();
    // Every command that will not run now is refused, so no second instance waits out its time-out.
    while (cDdeCommand* command = TakePendingCommand())
        DiscardDdeCommand(command);
    ResetInputQueue();
    if (window.backend && window.windowOpen) {
        window.backend->SetTextInput(false, {}, 0, 0);
        window.backend->SetCursorShape(nPlatform::kCursorArrow);
        window.backend->CloseWindow();
    }
    window.windowOpen = false;
    gWindowOpen.store(false);
    window.textFieldActive = false;
    window.client = {};
    FreeDitherTables();
    if (display && display == window.display) {
        delete display;
        window.display = nullptr;
    }
}

void MainWindowProc(const nPlatform::cPlatformEvent& event) {
    cWindowState& window = Window();
    // Open tablet contexts see every event first; one they take is not handled here.
    if (IsWintabTabletOpen() && WintabTabletHook(event))
        return;
    if (IsWintabMouseOpen() && WintabMouseHook(event))
        return;
    switch (event.kind) {
    case nPlatform::kEventExpose:
        HandleExpose(event.rect);
        break;
    case nPlatform::kEventConfigure:
        HandleConfigure(event.rect);
        break;
    case nPlatform::kEventState:
        HandleStateChange(event.state);
        break;
    case nPlatform::kEventFocusIn:
    case nPlatform::kEventFocusOut:
        if (window.display)
            window.display->active = event.kind == nPlatform::kEventFocusIn ? 1 : 0;
        break;
    case nPlatform::kEventCloseRequest:
        if (window.seams.closeRequested != nullptr)
            window.seams.closeRequested();
        else
            SetQuitRequestPending(1);
        WakeMainLoop();
        break;
    case nPlatform::kEventDisplayChange:
        HandleDisplayChange();
        break;
    case nPlatform::kEventMotion:
    case nPlatform::kEventButtonDown:
    case nPlatform::kEventButtonUp:
        window.pointerInWindow = true;
        HandlePointer(event);
        break;
    case nPlatform::kEventPointerLeave: {
        // The pointer's position where it left goes in as a move, so that the main loop routes the pointer once more
        // and what follows it over the window (the brush preview) lets go.
        window.pointerInWindow = false;
        nPlatform::cPlatformEvent move = event;
        move.kind = nPlatform::kEventMotion;
        HandlePointer(move);
        break;
    }
    case nPlatform::kEventText:
        HandleText(event.text);
        break;
    default:
        break;
    }
}

cDisplayRecord* GetMainDisplay() {
    return Window().display;
}

bool IsPointerInMainWindow() {
    return Window().pointerInWindow;
}

void EnterFullScreen(cDisplayRecord* display) {
    cWindowState& window = Window();
    nPlatform::cDisplayBackend* backend = window.backend.get();
    if (!display || !backend || !window.windowOpen || display->fullScreenState != 0)
        return;
    display->fullScreenState = backend->GetWindowState() == nPlatform::kWindowMaximised ? 2 : 1;
    window.fullScreenLeft = window.client.left;
    window.fullScreenTop = window.client.top;
    if (window.seams.lockScreenQuietly)
        window.seams.lockScreenQuietly();
    backend->SetWindowState(nPlatform::kWindowFullScreen);
    if (window.seams.unlockScreen)
        window.seams.unlockScreen();
}

void LeaveFullScreen(cDisplayRecord* display) {
    cWindowState& window = Window();
    nPlatform::cDisplayBackend* backend = window.backend.get();
    if (!display || !backend || !window.windowOpen || display->fullScreenState == 0)
        return;
    const int32_t state = display->fullScreenState;
    display->fullScreenState = 0;
    if (window.seams.lockScreenQuietly)
        window.seams.lockScreenQuietly();
    if (state == 2) {
        backend->SetWindowState(nPlatform::kWindowMaximised);
    } else {
        // A window that was normal comes back over the primary monitor.
        const nPlatform::cDisplayRect primary = nPlatform::PrimaryMonitor(backend->GetMonitors()).area;
        backend->SetWindowState(nPlatform::kWindowNormal);
        backend->SetClientRect(primary);
    }
    if (window.seams.unlockScreen)
        window.seams.unlockScreen();
}

void* SetMainWindowState(cDisplayRecord* display, int32_t state) {
    if (state == 1)
        RestoreMainWindow(display);
    else if (state == 2)
        MinimizeMainWindow(display);
    return nullptr;
}

void RestoreMainWindow(cDisplayRecord* display) {
    cWindowState& window = Window();
    nPlatform::cDisplayBackend* backend = window.backend.get();
    if (!backend || !window.windowOpen)
        return;
    if (backend->GetWindowState() == nPlatform::kWindowMinimised)
        backend->SetWindowState(nPlatform::kWindowNormal);
    if (display)
        display->iconic = backend->GetWindowState() == nPlatform::kWindowMinimised ? 1 : 0;
}

void MinimizeMainWindow(cDisplayRecord* display) {
    cWindowState& window = Window();
    nPlatform::cDisplayBackend* backend = window.backend.get();
    if (!backend || !window.windowOpen)
        return;
    backend->SetWindowState(nPlatform::kWindowMinimised);
    if (display)
        display->fullScreenState = 0;
}

void SetMainClientSize(cDisplayRecord* display, int32_t width, int32_t height) {
    (void)display;
    cWindowState& window = Window();
    nPlatform::cDisplayBackend* backend = window.backend.get();
    if (!backend || !window.windowOpen || width < 1 || height < 1)
        return;
    backend->Show();
    const nPlatform::cDisplayRect client = backend->GetGeometry().client;
    backend->SetClientRect({client.left, client.top, width, height});
}

void SetMainWindowTitle(cDisplayRecord* display, const cWString& text) {
    (void)display;
    cWindowState& window = Window();
    if (window.backend && window.windowOpen)
        window.backend->SetTitle(ToUtf8(text));
}

bool IsMainWindowIconic() {
    const cDisplayRecord* display = Window().display;
    return display && display->iconic != 0;
}

nPlatform::cDisplayBackend* GetMainWindowHandle() {
    return gWindowOpen.load() ? gBackend.load() : nullptr;
}

nPlatform::cDisplayBackend* GetMainWindowDC() {
    return GetMainWindowHandle();
}

void WakeMainLoop() {
    std::lock_guard lock(gBackendSwapLock);
    if (nPlatform::cDisplayBackend* backend = GetMainWindowHandle())
        backend->Wake();
}

// --- commands ---

cInputEvent* QueueDdeCommand(const cWString& text, tDdeReplyFunction reply, bool toPendingList, int32_t mode) {
    cDdeCommand* command = new (std::nothrow) cDdeCommand;
    if (!command) {
        if (reply)
            reply(nPlatform::cInstanceAnswer{nPlatform::kAnswerRefused, {}});
        return nullptr;
    }
    command->text = text;
    command->mode = mode;
    command->reply = std::move(reply);
    if (toPendingList) {
        AddPendingCommand(command);
        WakeMainLoop();
        return nullptr;
    }
    cInputEvent* event = NewInputEvent(kInputCommand);
    if (!event) {
        DiscardDdeCommand(command);
        return nullptr;
    }
    event->command = command;
    event->pen = GetLastPenEvent();
    return event;
}

cDdeCommand* TakePendingCommand() {
    cPendingCommands& pending = Pending();
    nOS::cProcessLockGuard guard(pending.lock);
    if (pending.commands.empty())
        return nullptr;
    cDdeCommand* command = pending.commands.back();
    pending.commands.pop_back();
    return command;
}

void AddPendingCommand(cDdeCommand* command) {
    if (!command)
        return;
    cPendingCommands& pending = Pending();
    nOS::cProcessLockGuard guard(pending.lock);
    pending.commands.push_front(command);
}

bool HasPendingCommand() {
    cPendingCommands& pending = Pending();
    nOS::cProcessLockGuard guard(pending.lock);
    return !pending.commands.empty();
}

void ReplyDdeCommand(cDdeCommand* command) {
    if (!command)
        return;
    nPlatform::cInstanceAnswer answer;
    if (command->mode == 0) {
        answer.status = nPlatform::kAnswerAcknowledged;
    } else if (command->found) {
        answer.status = nPlatform::kAnswerData;
        answer.text = ToUtf8(command->result);
    } else {
        answer.status = nPlatform::kAnswerRefused;
    }
    if (command->reply)
        command->reply(answer);
    delete command;
}

void DiscardDdeCommand(cDdeCommand* command) {
    if (!command)
        return;
    if (command->reply)
        command->reply(nPlatform::cInstanceAnswer{nPlatform::kAnswerRefused, {}});
    delete command;
}

// --- the rest ---

void ImeTextFieldChanged(cAIRequester* requester, cAIButton* gadget) {
    cWindowState& window = Window();
    nPlatform::cDisplayBackend* backend = window.backend.get();
    if (!backend || !window.windowOpen)
        return;
    if (requester && gadget) {
        nPlatform::cDisplayRect field;
        int32_t caretX = 0;
        int32_t caretY = 0;
        if (!window.seams.getTextFieldPlacement ||
            !window.seams.getTextFieldPlacement(requester, gadget, field, caretX, caretY)) {
            field = {};
            caretX = 0;
            caretY = 0;
        }
        window.textFieldActive = true;
        backend->SetTextInput(true, field, caretX, caretY);
    } else if (!requester && !gadget) {
        window.textFieldActive = false;
        backend->SetTextInput(false, {}, 0, 0);
    }
}

int32_t CanQuit(int32_t flag) {
    if (const int32_t request = IsQuitRequestPending())
        return request;
    const cMainWindowSeams& seams = Window().seams;
    return seams.askSaveModifiedDocuments ? seams.askSaveModifiedDocuments(flag) : 1;
}

int32_t QueryEndSession() {
    SetQuitRequestPending(1);
    WakeMainLoop();
    RestoreMainWindow(Window().display);
    CanQuit(1);
    return IsQuitRequestPending() ? 1 : 0;
}

// --- seams ---

void SetMainWindowSeams(const cMainWindowSeams& seams) {
    Window().seams = seams;
}

void ClearCloseRequest() {
    if (const cMainWindowSeams& seams = Window().seams; seams.clearCloseRequest != nullptr)
        seams.clearCloseRequest();
}

void SetQuitRequestPending(int32_t flag) {
    const cMainWindowSeams& seams = Window().seams;
    if (seams.setQuitRequestPending)
        seams.setQuitRequestPending(flag);
    else
        gQuitRequest.store(flag);
}

int32_t IsQuitRequestPending() {
    const cMainWindowSeams& seams = Window().seams;
    return seams.isQuitRequestPending ? seams.isQuitRequestPending() : gQuitRequest.load();
}

void RunQueuedCommand(cInputEvent* event) {
    if (!event || event->kind != kInputCommand || !event->command)
        return;
    cDdeCommand* command = event->command;
    event->command = nullptr;
    const cMainWindowSeams& seams = Window().seams;
    if (seams.runQueuedCommand)
        seams.runQueuedCommand(command);
    else
        RecordQueuedCommand(command);
}

void RecordQueuedCommand(cDdeCommand* command) {
    if (!command)
        return;
    {
        cRecordedCommands& recorded = Recorded();
        std::lock_guard lock(recorded.mutex);
        recorded.texts.push_back(command->text);
    }
    command->found = 1;
    ReplyDdeCommand(command);
}

std::vector<cWString> GetRecordedCommands() {
    cRecordedCommands& recorded = Recorded();
    std::lock_guard lock(recorded.mutex);
    return recorded.texts;
}

void ClearRecordedCommands() {
    cRecordedCommands& recorded = Recorded();
    std::lock_guard lock(recorded.mutex);
    recorded.texts.clear();
}
