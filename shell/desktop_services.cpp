/*
 * Gives the program its cursor shapes, monitor areas, break key, sounds, pauses, memory size,
 * document opening and scanner start on top of the platform's display backend. Several calls first
 * try a function installed with SetDesktopSeams and fall back to the backend when there is none.
 * The seams and the last shown cursor shape live in one shared state object. The main window may
 * not exist yet, so the calls that need its backend test for null and then do nothing or report
 * failure.
 */
#include "shell/desktop_services.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/display.h"
#include "platform/system_info.h"
#include "shell/main_window.h"
#include "shell/program_entry.h"
#include "shell/twain_scanning.h"

namespace {

constexpr double kDoubleClickSeconds = 0.5;
constexpr int64_t kLimitedMemory = 2147483648LL;
constexpr int32_t kCrosshairResource = 100;

struct cDesktopState {
    cDesktopSeams seams;
    int32_t shownShape = 0; // the shape last shown, for the default cursor seam
};

// Created on first use and never deleted, so it remains usable while other static objects are
// being destroyed at exit.
cDesktopState& Desktop() {
    static cDesktopState* state = new cDesktopState;
    return *state;
}

// Zero means not asked yet; GetPhysicalMemory fills it on first use.
std::atomic<int64_t> gPhysicalMemory{0};

// The program's cursor resource of a shape number (the crosshair for every number without one of its own).
int32_t CursorResource(int32_t shape) {
    // Shapes 0, 2, 5 and 8 to 12 are system cursors that ShowCursorShape handles itself, so they
    // do not get this far.
    switch (shape) {
    case 3:
        return 103;
    case 4:
        return 102;
    case 6:
        return 105;
    case 7:
        return 106;
    case 13:
        return 107;
    case 14:
        return 108;
    case 15:
        return 109;
    case 16:
        return 114;
    case 17:
        return 115;
    case 30:
        return 110;
    case 31:
        return 111;
    case 32:
        return 112;
    case 33:
        return 113;
    default:
        return kCrosshairResource;
    }
}

// A thin black crosshair with a white edge, 21 x 21 with its hot spot in the middle: stands in for the program's
// cursor pictures until they are loaded from the installation.
nPlatform::cCursorImage Crosshair() {
    constexpr int32_t size = 21, middle = 10;
    nPlatform::cCursorImage image;
    image.width = image.height = size;
    image.hotX = image.hotY = middle;
    // 21 * 21 * 4 = 1764 bytes, all zero: pixels that are not drawn keep alpha 0 and stay
    // transparent.
    image.pixels.assign(size_t(size) * size * 4, 0);
    auto put = [&](int32_t x, int32_t y, uint8_t value) {
        uint8_t* at = &image.pixels[(size_t(y) * size + size_t(x)) * 4];
        at[0] = at[1] = at[2] = value;
        at[3] = 255;
    };
    // Draws positions 0 to 8 and 12 to 20 of each arm. Skipping 9 to 11 also keeps the white edges
    // of one arm off the black line of the other, so neither pass overwrites the other.
    for (int32_t i = 0; i < size; ++i) {
        if (std::abs(i - middle) < 2)
            continue; // a gap around the hot spot keeps the pixel under it visible
        for (int32_t d = -1; d <= 1; d += 2) {
            put(middle + d, i, 255);
            put(i, middle + d, 255);
        }
    }
    for (int32_t i = 0; i < size; ++i) {
        if (std::abs(i - middle) < 2)
            continue;
        put(middle, i, 0);
        put(i, middle, 0);
    }
    return image;
}

// Tries the shape's own picture, then the crosshair resource, then the drawn crosshair. A picture
// counts only when the seam delivers it and the backend accepts it.
void ShowCursorResource(nPlatform::cDisplayBackend* backend, int32_t resource) {
    nPlatform::cCursorImage image;
    const cDesktopSeams& seams = Desktop().seams;
    if (seams.getCursorResource && seams.getCursorResource(resource, image) && backend->SetCursorImage(image))
        return;
    // The first test avoids asking a second time for a crosshair that has just failed.
    if (resource != kCrosshairResource && seams.getCursorResource &&
        seams.getCursorResource(kCrosshairResource, image) && backend->SetCursorImage(image))
        return;
    backend->SetCursorImage(Crosshair());
}

// Returns the shape that was in force before, which AcquireWithWaitCursor relies on to put it
// back. With a seam installed, that answer comes from the seam and not from shownShape.
int32_t SetCursorShapeThroughSeam(int32_t shape) {
    cDesktopState& desktop = Desktop();
    if (desktop.seams.setCursorShape)
        return desktop.seams.setCursorShape(shape);
    // Must be read before ShowCursorShape, which overwrites it.
    const int32_t previous = desktop.shownShape;
    ShowCursorShape(shape);
    return previous;
}

// Compares characters directly, so the result does not depend on the locale and bytes above 127
// are simply not blank.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

} // namespace

int32_t SetCursorShape(int32_t shape) {
    return SetCursorShapeThroughSeam(shape);
}

void ShowCursorShape(int32_t shape) {
    // Recorded even without a window, so the next change still reports the right previous shape.
    Desktop().shownShape = shape;
    nPlatform::cDisplayBackend* backend = GetMainWindowHandle();
    if (!backend)
        return;
    switch (shape) {
    case 0:
        backend->SetCursorShape(nPlatform::kCursorArrow);
        return;
    case 2:
        backend->SetCursorShape(nPlatform::kCursorWait);
        return;
    case 5:
        backend->SetCursorShape(nPlatform::kCursorHidden);
        return;
    case 8:
        backend->SetCursorShape(nPlatform::kCursorSizeWE);
        return;
    case 9:
        backend->SetCursorShape(nPlatform::kCursorSizeNS);
        return;
    case 10:
        backend->SetCursorShape(nPlatform::kCursorSizeNESW);
        return;
    case 11:
        backend->SetCursorShape(nPlatform::kCursorSizeNWSE);
        return;
    case 12:
        backend->SetCursorShape(nPlatform::kCursorNo);
        return;
    default:
        ShowCursorResource(backend, CursorResource(shape));
        return;
    }
}

// The point and the resulting area are relative to the window's client area. Without a window the
// outputs stay untouched; when no monitor holds the point they receive the size of the virtual
// screen, though the result is false as well.
bool GetMonitorArea(int32_t x, int32_t y, int32_t& left, int32_t& top, int32_t& width, int32_t& height) {
    nPlatform::cDisplayBackend* backend = GetMainWindowHandle();
    if (!backend)
        return false;
    const nPlatform::cDisplayRect client = backend->GetGeometry().client;
    const std::vector<nPlatform::cMonitorInfo> monitors = backend->GetMonitors();
    // Added in 64 bits, so a large coordinate cannot overflow.
    const int64_t screenX = int64_t(client.left) + x, screenY = int64_t(client.top) + y;
    for (const nPlatform::cMonitorInfo& monitor : monitors) {
        const nPlatform::cDisplayRect& area = monitor.area;
        if (screenX < area.left || screenY < area.top || screenX >= area.Right() || screenY >= area.Bottom())
            continue;
        // Cuts the monitor to the client area. With a client from 100 to 900 and a monitor from
        // 500 to 1500, left is 500 - 100 = 400 and width is 900 - 400 - 100 = 400. The width and
        // height use left and top, so these must be set first.
        left = std::max(client.left, area.left) - client.left;
        top = std::max(client.top, area.top) - client.top;
        width = std::min(area.Right(), client.Right()) - left - client.left;
        height = std::min(area.Bottom(), client.Bottom()) - top - client.top;
        return true;
    }
    const nPlatform::cDisplayRect virtualScreen = nPlatform::VirtualScreen(monitors);
    left = 0;
    top = 0;
    width = virtualScreen.width;
    height = virtualScreen.height;
    return false;
}

void SetPointerPosition(cDisplayRecord* display, int32_t x, int32_t y) {
    (void)display;
    if (nPlatform::cDisplayBackend* backend = GetMainWindowHandle())
        backend->WarpPointer(x, y);
}

// A signalled quit counts even without a window or focus. Otherwise Escape must be down while the
// window has the focus, and neither Shift nor Control may be held.
bool IsUserBreak() {
    if (WasQuitSignalled())
        return true;
    nPlatform::cDisplayBackend* backend = GetMainWindowHandle();
    if (!backend || !backend->HasFocus() || !backend->IsKeyDown(nPlatform::kKeyEscape))
        return false;
    return (backend->GetModifierState() & (nPlatform::kModifierShift | nPlatform::kModifierControl)) == 0;
}

void PlayFeedbackSound(int32_t kind) {
    const cDesktopSeams& seams = Desktop().seams;
    if (seams.playSystemSound) {
        seams.playSystemSound(kind);
        return;
    }
    nPlatform::cDisplayBackend* backend = GetDisplayBackend();
    if (!backend)
        return;
    // Without a sound player the two sound files are given as the default beep.
    const bool plain = kind == 1 || kind == 3 || kind == 4;
    backend->Beep(plain ? nPlatform::kBeepDefault : nPlatform::kBeepWarning);
}

void SleepTicks(int32_t n) {
    // A tick is 20 milliseconds, so 5 gives 100; zero and negative counts still pause for 1.
    // Widening before the multiplication keeps large counts from overflowing.
    const int64_t milliseconds = n > 0 ? int64_t(n) * 20 : 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

double GetDoubleClickSeconds() {
    return kDoubleClickSeconds;
}

int64_t GetPhysicalMemory(bool full) {
    // Threads that arrive together may each ask the system and store the answer; the atomic only
    // ensures that none reads a half-written value.
    int64_t memory = gPhysicalMemory.load(std::memory_order_relaxed);
    if (memory == 0) {
        memory = nPlatform::GetPhysicalMemorySize();
        gPhysicalMemory.store(memory, std::memory_order_relaxed);
    }
    // The limit is 2^31 bytes: a machine with 8 GiB reports 2147483648 unless full is set. That is
    // one more than a signed 32-bit integer holds, so callers must keep the result in 64 bits.
    return full ? memory : std::min(memory, kLimitedMemory);
}

int32_t GetFileVersion(const cWString& fileName, int32_t& major, int32_t& minor, int32_t& build, int32_t& revision) {
    (void)fileName;
    major = minor = build = revision = 0;
    return 0;
}

bool OpenWithShell(const char* text) {
    if (!text)
        return false;
    std::string address(text);
    size_t start = 0;
    while (start < address.size() && IsBlank(address[start]))
        ++start;
    address.erase(0, start);
    // Runs after the leading blanks are gone, so that an opening quote is at the front. The length
    // test stops a lone quote from being taken as both ends of a pair.
    if (address.size() >= 2 && address.front() == '"' && address.back() == '"')
        address = address.substr(1, address.size() - 2);
    // Text that is neither a web address nor a local document goes no further, and neither does
    // text that was only blanks or an empty pair of quotes.
    if (address.empty() || (!nPlatform::IsWebAddress(address) && !nPlatform::IsLocalDocument(address)))
        return false;
    if (nPlatform::cDisplayBackend* backend = GetDisplayBackend())
        return backend->OpenAddress(address);
    return nPlatform::LaunchAssociatedProgram(address);
}

bool OpenWithShell(const cWString& text) {
    if (text.IsEmpty())
        return false;
    cNarrowText narrow(text, true);
    // The temporary string supplies the terminating zero and lives until the call returns.
    return OpenWithShell(std::string(narrow.View()).c_str());
}

int32_t AcquireWithWaitCursor() {
    // Shape 2 is the wait cursor; the returned shape is kept for the end of the function.
    const int32_t previous = SetCursorShapeThroughSeam(2);
    const cDesktopSeams& seams = Desktop().seams;
    const int32_t result = TwainStartAcquire();
    // The window is redrawn after the acquisition whatever its result, through the seam or by
    // presenting the whole frame buffer.
    if (seams.invalidateMainWindow) {
        seams.invalidateMainWindow();
    } else if (nPlatform::cDisplayBackend* backend = GetMainWindowHandle()) {
        const nPlatform::cFrameBuffer frame = backend->GetFrameBuffer();
        backend->Present({0, 0, frame.width, frame.height});
    }
    SetCursorShapeThroughSeam(previous);
    return result;
}

void ExitProgram(int32_t code) {
    // Runs exit handlers and static destructors, but not the destructors of local objects in the
    // calling functions.
    std::exit(code);
}

void SetDesktopSeams(const cDesktopSeams& seams) {
    // Replaces the whole set, so a seam left null in the argument returns to its default
    // behaviour.
    Desktop().seams = seams;
}

const cDesktopSeams& GetDesktopSeams() {
    return Desktop().seams;
}
