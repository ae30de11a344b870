#pragma once
// Helpers of the shell's tests: a fixture that opens the main window on a headless display, a monitor from its
// rectangle, the clean-up of popped input events and a text question hook. For tests only.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "foundation/wide_string.h"
#include "platform/display_headless.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/temp_folder.h"
#include "shell/input_queue.h"
#include "shell/main_window.h"

// The text question hook AnswerText answers every question with gAnswer.
inline std::u16string gAnswer;
inline bool AnswerText(const cWString& message, cWString& value) {
    (void)message;
    value = gAnswer.c_str();
    return true;
}

// A monitor whose work area is the whole monitor.
inline nPlatform::cMonitorInfo TestMonitor(int32_t left, int32_t top, int32_t width, int32_t height, bool primary) {
    nPlatform::cMonitorInfo monitor;
    monitor.area = {left, top, width, height};
    monitor.workArea = monitor.area;
    monitor.primary = primary;
    return monitor;
}

// The scanner library reads where its configuration lives once per process: every test of the program that scans
// uses this one folder (made and named in SANE_CONFIG_DIR on first use, for the whole run) and writes in it the back
// ends it wants ("" for none) before the library starts.
inline const std::filesystem::path& ScannerConfigFolder() {
    static cTempFolder temp;
    static const std::filesystem::path folder = [] {
        std::filesystem::path path = std::filesystem::path(temp.Path()) / "sane";
        std::filesystem::create_directories(path);
        return path;
    }();
    static cScopedEnv env("SANE_CONFIG_DIR", folder.c_str());
    return folder;
}

inline void WriteScannerBackends(const std::string& backends) {
    std::ofstream(ScannerConfigFolder() / "dll.conf") << backends;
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
