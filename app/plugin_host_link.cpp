#include "app/plugin_host_link.h"

#include "app/version_lines.h"
#include "document/neighbours.h"
#include "script/plugin_host.h"

namespace {

class cPluginClipLink : public nScripting::cScriptingHooks {
public:
    void ResetPluginClipBounds(int32_t right, int32_t bottom) override {
        (void)right;
        (void)bottom;
        ResetPluginAreas();
    }
    void ClipMadeCurrent() override { BroadcastClipChanged(); }
};
cPluginClipLink gClipLink;

} // namespace

void InstallPluginHostLinks() {
    SetPluginVersionTextHook(GetProgramVersionText);
    nScripting::InstallHooks(&gClipLink);
}
