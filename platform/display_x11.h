#pragma once
// The X11 display back end: one top-level window on an X server, shown from the program's framebuffer with
// XShmPutImage (XPutImage when shared memory cannot be used), input from Xlib events (XIM for text, XDND for dropped
// files), the CLIPBOARD selection, XRandR monitors and Xcursor shapes.
//
// Xlib headers stay out of this header: the implementation lives in display_x11.cpp. `CreateX11Display`
// (display.h) makes one with the default options; tests use `cX11Display::Open` to reach the extras below.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/display.h"

namespace nPlatform {

struct cX11Options {
    bool sharedMemory = true; // present through MIT-SHM when the server offers it
    bool inputMethod = true;  // open an input method (XIM); without one keys type through the plain key lookup
};

// A screen reader with its own connection to the display (null: $DISPLAY): XShmGetImage of the root window when the
// server shares memory with us, XGetImage otherwise. Null when the display cannot be opened.
std::unique_ptr<cScreenGrabber> OpenX11ScreenGrabber(const char* displayName);

class cX11Display : public cDisplayBackend {
public:
    // Opens the display (null: $DISPLAY); null when it cannot be opened.
    static std::unique_ptr<cX11Display> Open(const char* displayName, const cX11Options& options = {});

    // The X window id of the main window (0 when none is open).
    virtual uint64_t GetWindowId() const = 0;
    // True while the framebuffer is presented through shared memory.
    virtual bool UsesSharedMemory() const = 0;
    // True when an input method is open (otherwise keys are looked up plainly).
    virtual bool HasInputMethod() const = 0;

    // A recorded XInput2 event of a tablet tool: the kind (kEventMotion, kEventButtonDown, kEventButtonUp), the
    // button, the position in the window, the X buttons held before it (bit n for button n), the valuator mask and
    // the values of its set bits, and the modifier state.
    struct cRecordedTabletEvent {
        int32_t kind = kEventMotion;
        int32_t button = 0;
        double x = 0.0;
        double y = 0.0;
        uint32_t buttonsBefore = 0;
        std::vector<uint8_t> mask;
        std::vector<double> values;
        uint32_t state = 0;
    };
    // Feeds a recorded event of a tablet tool (described by its X device id, name and valuators) through the same
    // conversion as the server's own events, while tablet input is started; false otherwise or when the description
    // is not a tablet tool's. For machines without a tablet (tests on a virtual X server).
    virtual bool ReplayTabletEvent(int32_t deviceId, const std::string& name, const std::vector<cTabletAxis>& axes,
                                   const cRecordedTabletEvent& event) = 0;

protected:
    cX11Display() = default;
};

} // namespace nPlatform
