#pragma once
// For fuzz targets that need the main window: the options of a headless display with one small monitor, so that a
// full redraw of the screen costs little next to the reader being fuzzed.
#include "platform/display_headless.h"

inline nPlatform::cHeadlessOptions FuzzHeadlessOptions() {
    nPlatform::cMonitorInfo monitor;
    monitor.area = {0, 0, 640, 400};
    monitor.workArea = monitor.area;
    monitor.primary = true;
    nPlatform::cHeadlessOptions options;
    options.monitors = {monitor};
    return options;
}
