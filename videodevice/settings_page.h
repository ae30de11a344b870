#pragma once
// The settings page of a capture device, shown through the program's own requesters: a popup menu lists the device's
// controls with their values, a chosen control asks for its new value (between its minimum and maximum), and the
// menu comes back until the user dismisses it. The page goes through the host callback of the plug-in record it is
// bound to; without one nothing is shown.

#include <cstdint>
#include <vector>

#include "videodevice/capture_device.h"

struct cPluginRecord;

// The record whose host shows the page (the plug-in binds it in PI_Open and unbinds it, with null, in PI_Close).
void BindSettingsPageHost(cPluginRecord* record);
// The page itself, as a capture device calls it: true when it was shown.
bool ShowDeviceSettingsPage(std::vector<cDeviceControl>& controls,
                            bool (*setter)(void* device, uint32_t id, int32_t value), void* device);
