#include "script/plugin_protocol.h"

#include <map>

#include "foundation/plugin_record.h"
#include "script/plugin_host.h"

namespace {

std::map<int32_t, tPluginMessageHandler>& Handlers() {
    static std::map<int32_t, tPluginMessageHandler> handlers;
    return handlers;
}

// Messages answered also while a parallel job of the plug-in runs.
bool IsAnsweredWhileBusy(int32_t message) {
    switch (message) {
    case 428:
    case 429:
    case 1628:
    case 1648:
    case 1658:
    case 1688:
        return true;
    default:
        return false;
    }
}

} // namespace

void SetPluginMessageHandler(int32_t message, tPluginMessageHandler handler) {
    if (handler == nullptr)
        Handlers().erase(message);
    else
        Handlers()[message] = handler;
}

int32_t PluginMessageSlotCount(int32_t message) {
    (void)message;
    return 0;
}

int64_t PluginHostCallback(cPluginRecord* record, int32_t message, void* block, int64_t spare) {
    (void)spare;
    if (!IsLoadedPlugin(record))
        return 0;
    if (record->busy != 0 && !IsAnsweredWhileBusy(message))
        return 0;
    if (const auto found = Handlers().find(message); found != Handlers().end())
        return found->second(record, message, block);
    switch (message) {
    case 1658:
        return 1;
    default:
        return 0;
    }
}
