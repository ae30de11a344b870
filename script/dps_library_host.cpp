/*
 * Connects the DPS library code to the plug-in host, through which it loads a board library and
 * finds its module.
 */
#include "script/dps_library_host.h"

#include "formats/dps_library.h"
#include "foundation/wide_string.h"
#include "script/plugin_host.h"

void InstallDpsLibraryHost() {
    cDpsLibraryHost host;
    host.runPlugin = [](const char* fileName) {
        // The parameters entry runs only after a load answered with 1.
        if (LoadPlugin(fileName, cWString()) == 1)
            CallPluginParameters(FindPluginByPath(fileName), "");
    };
    host.findModule = [](const char* fileName) -> void* {
        cPluginRecord* record = FindPluginByPath(fileName);
        return record != nullptr ? record->library : nullptr;
    };
    SetDpsLibraryHost(host);
}
