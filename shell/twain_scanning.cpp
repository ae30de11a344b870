#include "shell/twain_scanning.h"

namespace {

// The owner of scanning between `TwainInit` and `TwainShutdown`; user-interface thread only.
nPlatform::cDisplayBackend* gScanWindow = nullptr;

} // namespace

void TwainInit(nPlatform::cDisplayBackend* window, const cWString& className, const cWString& productName) {
    (void)className;
    (void)productName;
    gScanWindow = window;
}

void TwainShutdown() {
    gScanWindow = nullptr;
}

int32_t TwainProcessMessage(const nPlatform::cPlatformEvent& event) {
    (void)event;
    return 0;
}

int32_t TwainStartAcquire() {
    return 0;
}

bool TwainIsSourceOpen() {
    return false;
}

bool TwainIsSourceEnabled() {
    return false;
}

bool TwainIsManagerOpen() {
    return false;
}
