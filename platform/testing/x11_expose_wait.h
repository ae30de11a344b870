#pragma once
// Test support: waiting for a window on a real X server to be exposed after it was shown.
#include <cstdint>

#include "platform/display.h"

// Reads the back end's events until an exposure arrives or `timeoutMs` of its clock have passed; true when exposed.
inline bool WaitForExposure(nPlatform::cDisplayBackend* backend, int64_t timeoutMs = 10000) {
    nPlatform::cPlatformEvent event;
    for (const int64_t deadline = backend->NowMilliseconds() + timeoutMs; backend->NowMilliseconds() < deadline;) {
        backend->Wait(50);
        while (backend->NextEvent(event))
            if (event.kind == nPlatform::kEventExpose)
                return true;
    }
    return false;
}
