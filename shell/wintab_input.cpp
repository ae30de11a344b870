#include "shell/wintab_input.h"

#include "platform/display.h"
#include "shell/input_queue.h"
#include "shell/main_window.h"
#include "shell/stylus_input.h"

namespace {

// The settings; user-interface thread only.
bool gSubTablet = false;
bool gWintabPreferred = true;

constexpr double kPenQuietSeconds = 1.0;

// Everything below is the user-interface thread's.
struct cTabletModeState {
    nPlatform::cDisplayBackend* backend = nullptr; // the display whose tablet reports are on; null when closed
    bool wacom = false;                            // the last pen event came from a Wacom tool
    bool rightButton = false; // a right press on a non-Wacom tablet, until its release or the mouse is let in
    bool seen = false;        // a pen event arrived since the context opened
    double lastPacket = 0.0;  // the input clock at the last pen event
};
cTabletModeState gTablet;
cTabletModeState gMouse;
// Mouse-position mode: the shared sample that pen events refresh and pointer events queue, and the pen's last
// sub-pixel position.
cPenEvent gShared;
double gPenX = -1.0;
double gPenY = -1.0;

bool PenQuietFor(const cTabletModeState& mode, double seconds) {
    return !mode.seen || GetInputClockTime() - mode.lastPacket >= seconds;
}

bool OpenMode(cTabletModeState& mode, nPlatform::cDisplayBackend* window) {
    if (mode.backend != nullptr)
        return true;
    if (window == nullptr)
        return false;
    if (window->StartTabletInput() <= 0) {
        window->StopTabletInput();
        return false;
    }
    mode = cTabletModeState{};
    mode.backend = window;
    return true;
}

void CloseMode(cTabletModeState& mode, const cTabletModeState& other) {
    if (mode.backend == nullptr)
        return;
    // The display's reports stay on while the other mode still uses them.
    if (other.backend != mode.backend)
        mode.backend->StopTabletInput();
    mode = cTabletModeState{};
}

// The pen channels of a pen event into a sample: pressure, tilt as azimuth and altitude, rotation, the wheel as the
// tangent pressure, and the tool. A channel the tool does not have is left as it was when `keepMissingPressure`.
void ApplyPenChannels(const nPlatform::cTabletSample& pen, cPenEvent& sample, bool keepMissingPressure) {
    if (pen.pressureValid) {
        sample.pressure = pen.pressure;
        sample.pressureValid = 1;
    } else if (!keepMissingPressure) {
        sample.pressureValid = 0;
    }
    if (pen.tiltValid) {
        sample.azimuth = {1, pen.azimuth};
        sample.altitude = {1, pen.altitude};
    }
    if (pen.twistValid)
        sample.twist = {1, pen.twist};
    if (pen.wheelValid)
        sample.tangentPressure = {1, pen.wheel};
    sample.inverted = pen.inverted;
    sample.cursorId = pen.cursorId;
}

// The pen's buttons as the tablet reports them (bit 4 the tip, bit 5 the lower barrel button, bit 6 the upper),
// none once the pen is lifted (pressure 0) even when the tip is still reported down.
uint32_t RawPenButtons(const nPlatform::cTabletSample& pen) {
    if (pen.pressureValid && pen.pressure <= 0.0)
        return 0;
    return (pen.buttons & 7u) << 4;
}

bool IsButtonOrMotion(const nPlatform::cPlatformEvent& event) {
    return event.kind == nPlatform::kEventMotion || event.kind == nPlatform::kEventButtonDown ||
           event.kind == nPlatform::kEventButtonUp;
}

// Mouse-position mode: queues the shared sample at the pointer event's position.
void QueueShared(const nPlatform::cPlatformEvent& event, bool fresh) {
    double x = event.x + 0.5;
    double y = event.y + 0.5;
    // While pen events flow, the pen's own sub-pixel position is the pointer's at a finer grain.
    if (fresh && gPenX >= 0.0 && gPenY >= 0.0 && int32_t(gPenX) == event.x && int32_t(gPenY) == event.y) {
        x = gPenX;
        y = gPenY;
    }
    gShared.x = gShared.secondX = gShared.thirdX = x;
    gShared.y = gShared.secondY = gShared.thirdY = y;
    gShared.modifiers = event.modifiers & 7u;
    PushPenSample(gShared, true);
}

} // namespace

void StartTabletInput() {
    nPlatform::cDisplayBackend* window = GetMainWindowHandle();
    if (!window)
        return;
    auto openWintab = [window] { return gSubTablet ? OpenWintabTablet(window) : OpenWintabMouse(window); };
    if (gWintabPreferred) {
        if (!openWintab())
            StartStylusInput(window);
    } else if (!StartStylusInput(window)) {
        openWintab();
    }
}

void RestartTabletInput() {
    CloseWintabTablet();
    CloseWintabMouse();
    StopStylusInput();
    StartTabletInput();
}

void SetSubTabletMode(bool on) {
    gSubTablet = on;
    RestartTabletInput();
}

bool GetSubTabletMode() {
    return gSubTablet;
}

void SetWintabPreferred(bool on) {
    gWintabPreferred = on;
    RestartTabletInput();
}

bool IsWintabPreferred() {
    return gWintabPreferred;
}

bool OpenWintabTablet(nPlatform::cDisplayBackend* window) {
    return OpenMode(gTablet, window);
}

bool OpenWintabMouse(nPlatform::cDisplayBackend* window) {
    if (gMouse.backend != nullptr)
        return true;
    if (!OpenMode(gMouse, window))
        return false;
    gShared.Clear();
    gPenX = gPenY = -1.0;
    return true;
}

void CloseWintabTablet() {
    CloseMode(gTablet, gMouse);
}

void CloseWintabMouse() {
    CloseMode(gMouse, gTablet);
}

bool IsWintabTabletOpen() {
    return gTablet.backend != nullptr;
}

bool IsWintabMouseOpen() {
    return gMouse.backend != nullptr;
}

bool WintabTabletHook(const nPlatform::cPlatformEvent& event) {
    if (!IsButtonOrMotion(event))
        return false;
    const nPlatform::cTabletSample& pen = event.tablet;
    if (pen.present) {
        cPenEvent sample(pen.x, pen.y);
        ApplyPenChannels(pen, sample, false);
        sample.modifiers = event.modifiers & 7u;
        gTablet.wacom = pen.wacom;
        uint32_t b = RawPenButtons(pen);
        const uint32_t right = gTablet.rightButton ? 2u : 0u;
        if ((b & 0x10) != 0 || (pen.inverted != 0 && (b & 0x20) != 0)) {
            // Pen contact: button 1, or button 2 when the barrel button is held with the tip down.
            if ((b & 0x10) != 0 && (b & 0x20) != 0)
                b = (b & ~1u) | 2u;
            else
                b = (b & ~3u) | 1u | right;
        } else {
            b = (b & ~2u) | right;
            if (!gTablet.wacom && gTablet.rightButton)
                sample.pressureValid = 0;
        }
        sample.buttons = b;
        nPlatform::cDisplayBackend* window = GetMainWindowHandle();
        if (window != nullptr && window->HasFocus())
            PushPenSample(sample, true);
        gTablet.lastPacket = GetInputClockTime();
        gTablet.seen = true;
        return true;
    }
    const bool recent = !PenQuietFor(gTablet, kPenQuietSeconds);
    if (event.kind != nPlatform::kEventMotion && event.button == nPlatform::kButtonRight) {
        if (!gTablet.wacom)
            gTablet.rightButton = event.kind == nPlatform::kEventButtonDown;
        return recent;
    }
    if (event.kind != nPlatform::kEventMotion && event.button != nPlatform::kButtonLeft &&
        event.button != nPlatform::kButtonMiddle)
        return false;
    if (recent)
        return true;
    gTablet.rightButton = false;
    return false;
}

bool ExpireWintabMouseSample() {
    if (gMouse.seen && GetInputClockTime() - gMouse.lastPacket <= kPenQuietSeconds)
        return false;
    const uint32_t buttons = gShared.buttons;
    gShared.Clear();
    gShared.buttons = buttons;
    return true;
}

bool WintabMouseHook(const nPlatform::cPlatformEvent& event) {
    if (!IsButtonOrMotion(event))
        return false;
    const nPlatform::cTabletSample& pen = event.tablet;
    if (pen.present) {
        // Only the shared sample's channels change; the pointer event the same movement makes queues it.
        ApplyPenChannels(pen, gShared, true);
        gMouse.wacom = pen.wacom;
        uint32_t b = RawPenButtons(pen);
        if ((b & 0x10) != 0 || (pen.inverted != 0 && (b & 0x20) != 0))
            b = (b & ~2u) | 1u;
        gShared.buttons = b;
        if (gMouse.rightButton)
            gShared.pressureValid = 0;
        gPenX = pen.x;
        gPenY = pen.y;
        gMouse.lastPacket = GetInputClockTime();
        gMouse.seen = true;
        return true;
    }
    const bool fresh = !ExpireWintabMouseSample();
    const uint32_t last = GetLastPenEvent().buttons;
    if (event.kind == nPlatform::kEventMotion) {
        if (!fresh)
            gMouse.rightButton = false;
        gShared.buttons = last;
        QueueShared(event, fresh);
        return false;
    }
    const bool down = event.kind == nPlatform::kEventButtonDown;
    switch (event.button) {
    case nPlatform::kButtonLeft:
        gShared.buttons = down ? (gShared.buttons | 1u) : (gShared.buttons & ~1u);
        gShared.buttons = (gShared.buttons & ~6u) | (last & 6u);
        QueueShared(event, fresh);
        if (!gMouse.wacom)
            gMouse.rightButton = false;
        break;
    case nPlatform::kButtonRight:
        gShared.buttons = down ? (gShared.buttons | 2u) : (gShared.buttons & ~2u);
        if (!gMouse.wacom)
            gMouse.rightButton = down;
        gShared.buttons = (gShared.buttons & ~5u) | (last & 5u);
        QueueShared(event, fresh);
        break;
    case nPlatform::kButtonMiddle:
        gShared.buttons = down ? (gShared.buttons | 4u) : (gShared.buttons & ~4u);
        gShared.buttons = (gShared.buttons & ~3u) | (last & 3u);
        QueueShared(event, fresh);
        break;
    default:
        break;
    }
    return false;
}
