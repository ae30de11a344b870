#include "shell/wintab_input.h"

#include "shell/main_window.h"
#include "shell/stylus_input.h"

namespace {

// The settings; user-interface thread only.
bool gSubTablet = false;
bool gWintabPreferred = true;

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
    (void)window;
    return false;
}

bool OpenWintabMouse(nPlatform::cDisplayBackend* window) {
    (void)window;
    return false;
}

void CloseWintabTablet() {}

void CloseWintabMouse() {}

bool IsWintabTabletOpen() {
    return false;
}

bool IsWintabMouseOpen() {
    return false;
}

bool WintabTabletHook(const nPlatform::cPlatformEvent& event) {
    (void)event;
    return false;
}

bool WintabMouseHook(const nPlatform::cPlatformEvent& event) {
    (void)event;
    return false;
}
