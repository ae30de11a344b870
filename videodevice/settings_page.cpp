#include "videodevice/settings_page.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "videodevice/host_messages.h"

namespace {

std::atomic<cPluginRecord*> gHost{nullptr};

// One entry of the host's popup menu (message 528): the text, the identifier answered when it is chosen, its flags.
struct cMenuEntry {
    const char* text;
    int32_t id;
    int32_t spare12;
    int32_t flags;
    uint8_t reserved[84];
};
static_assert(sizeof(cMenuEntry) == 104);

// A device lists at most this many controls in the menu.
constexpr size_t kMaxMenuControls = 64;

} // namespace

void BindSettingsPageHost(cPluginRecord* record) {
    gHost.store(record);
    SetDeviceSettingsPage(record != nullptr ? &ShowDeviceSettingsPage : nullptr);
}

bool ShowDeviceSettingsPage(std::vector<cDeviceControl>& controls,
                            bool (*setter)(void* device, uint32_t id, int32_t value), void* device) {
    cPluginRecord* host = gHost.load();
    if (host == nullptr || setter == nullptr || controls.empty())
        return false;
    const size_t count = std::min(controls.size(), kMaxMenuControls);
    int32_t last = 0;
    for (;;) {
        std::vector<std::string> texts(count);
        std::vector<cMenuEntry> entries(count);
        for (size_t i = 0; i < count; ++i) {
            char value[32];
            std::snprintf(value, sizeof value, ": %d", controls[i].value);
            texts[i] = controls[i].name + value;
            std::memset(&entries[i], 0, sizeof entries[i]);
            entries[i].text = texts[i].c_str();
            entries[i].id = int32_t(i);
        }
        const int64_t chosen = HostPopupMenu(host, entries.data(), int32_t(count), last);
        if (chosen < 0 || size_t(chosen) >= count)
            return true;
        last = int32_t(chosen);
        cDeviceControl& control = controls[size_t(chosen)];
        int32_t value = control.value;
        if (HostRequestInteger(host, control.name.c_str(), &value, control.minimum, control.maximum) != 0)
            continue;
        // The host keeps the answer inside the bounds it was given; the device may still refuse it.
        if (value >= control.minimum && value <= control.maximum && setter(device, control.id, value))
            control.value = value;
    }
}
