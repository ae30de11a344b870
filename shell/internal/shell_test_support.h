#pragma once
// Helpers of the shell's tests: a fixture that opens the main window on a headless display, a monitor from its
// rectangle, and the clean-up of popped input events. For tests only.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/display_headless.h"
#include "shell/input_queue.h"
#include "shell/main_window.h"

// A monitor whose work area is the whole monitor.
inline nPlatform::cMonitorInfo TestMonitor(int32_t left, int32_t top, int32_t width, int32_t height, bool primary) {
    nPlatform::cMonitorInfo monitor;
    monitor.area = {left, top, width, height};
    monitor.workArea = monitor.area;
    monitor.primary = primary;
    return monitor;
}

// Deletes every event of the list and empties it.
inline void DeleteInputEvents(std::vector<cInputEvent*>& events) {
    for (cInputEvent* event : events)
        DeleteInputEvent(event);
    events.clear();
}

// A fixture holding a headless display installed as the display back end and the main window opened on it.
class cHeadlessWindowTest : public ::testing::Test {
protected:
    // Installs a new headless display made with the options as the display back end (the window is not opened).
    void InstallHeadlessDisplay(const nPlatform::cHeadlessOptions& options = {}) {
        auto display = std::make_unique<nPlatform::cHeadlessDisplay>(options);
        mDisplay = display.get();
        SetDisplayBackend(std::move(display));
    }
    // Installs a headless display and opens the main window on it. False when the window could not be made.
    [[nodiscard]] bool OpenHeadlessWindow(const nPlatform::cHeadlessOptions& options = {}) {
        InstallHeadlessDisplay(options);
        mRecord = CreateMainWindow();
        return mRecord != nullptr;
    }
    // Destroys the main window and removes the display back end.
    void CloseHeadlessWindow() {
        DestroyMainWindow(mRecord);
        mRecord = nullptr;
        SetDisplayBackend(nullptr);
        mDisplay = nullptr;
    }

    nPlatform::cHeadlessDisplay* mDisplay = nullptr;
    cDisplayRecord* mRecord = nullptr;
};
