// The PI_ exports of the plug-in Ferrule64. The plug-in registers one video-input driver with the program and shows
// nothing itself: every failure comes back only as a null or 0 result of the driver's operations.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/plugin_record.h"
#include "videodevice/capture_io.h"
#include "videodevice/ferrule_driver.h"
#include "videodevice/host_messages.h"
#include "videodevice/settings_page.h"
#include "videodevice/video_output.h"

#define FERRULE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr const char* kDefaultName = "Direct Show";

void WriteName(cPluginRecord* record) {
    const char* name = LookupPluginText(record, kFerruleTextName, kDefaultName);
    // A localised name that does not fit the record's field gives way to the default.
    if (std::strlen(name) >= sizeof record->name)
        name = kDefaultName;
    std::snprintf(record->name, sizeof record->name, "%s", name);
}

} // namespace

FERRULE_EXPORT int32_t PI_Open(cPluginRecord* record) {
    if (record == nullptr)
        return 1;
    SetPluginTextTable(HostOpenTextTable(record, "ferrule.loc", 0));
    WriteName(record);
    record->pluginMajorVersion = 1;
    record->pluginMinorVersion = 0;
    if (record->pluginData != nullptr) {
        std::printf("coucou\n");
        return 1;
    }
    auto** instances = static_cast<cFerruleDriver**>(std::malloc(sizeof(void*)));
    if (instances == nullptr)
        return 1;
    *instances = nullptr;
    record->pluginData = instances;
    record->pluginDataSize = int32_t(sizeof(void*));
    cFerruleDriver* driver = CreateVideoInDriver(record);
    *instances = driver;
    if (driver != nullptr) {
        HostAddVideoInDriver(record, &driver->base);
        // Every video output node becomes one of the program's video outputs.
        driver->outputs = FindVideoOutputs(CurrentCaptureIO());
        for (cV4L2Output* output : driver->outputs)
            HostRegisterVideoOutDevice(record, &output->base, 0);
    }
    // The devices' settings are shown through the program's requesters.
    BindSettingsPageHost(record);
    return 1;
}

FERRULE_EXPORT int64_t PI_About(cPluginRecord* record) {
    if (record == nullptr)
        return 0;
    char text[256];
    std::snprintf(text, sizeof text, "%.*s V%d,%d\nVideo capture devices for Corvana Studio\nV4L2 capture",
                  int(strnlen(record->name, sizeof record->name)), record->name, record->pluginMajorVersion,
                  record->pluginMinorVersion);
    return HostShowMessage(record, text);
}

FERRULE_EXPORT int32_t PI_Parameters(cPluginRecord* record) {
    if (record != nullptr)
        HostShowMessage(record, LookupPluginText(record, kFerruleTextParameters, "No Option Settings"));
    return 1;
}

FERRULE_EXPORT int32_t PI_Msg(cPluginRecord*, int32_t, void*, void*) { return 1; }

FERRULE_EXPORT void PI_Close(cPluginRecord* record) {
    if (record == nullptr || record->pluginData == nullptr)
        return;
    BindSettingsPageHost(nullptr);
    auto** instances = static_cast<cFerruleDriver**>(record->pluginData);
    DestroyVideoInDriver(*instances);
    *instances = nullptr;
    std::free(instances);
    record->pluginData = nullptr;
    record->pluginDataSize = 0;
}
