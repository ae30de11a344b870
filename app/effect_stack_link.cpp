#include "app/effect_stack_link.h"

#include "document/neighbours.h"
#include "effects/filters/filter_registry.h"
#include "effects/stack_panel/stack_gui.h"
#include "foundation/config_file.h"

namespace {

using nFilterStack::cStackGUI;

// The clip's side of the panel: a clip reads and writes its stored stack while the panel exists.
class cClipStackStorage : public nEffectStackPanel::cEffectStackPanelHooks {
public:
    bool IsOpen() override { return cStackGUI::Current() != nullptr; }
    void StoreStack(cConfigFile& settings) override {
        if (cStackGUI* panel = cStackGUI::Current())
            panel->StoreInClip(settings);
    }
    void LoadStack(const cConfigFile& settings) override {
        if (cStackGUI* panel = cStackGUI::Current())
            panel->LoadFromClip(settings);
    }
};

cClipStackStorage gClipStorage;

} // namespace

void InstallEffectStackLinks() {
    RegisterBuiltinFilters();
    cStackGUI::Create();
    nEffectStackPanel::InstallHooks(&gClipStorage);
}

void UninstallEffectStackLinks() {
    nEffectStackPanel::InstallHooks(nullptr);
    cStackGUI::Destroy();
}

void OpenEffectStackPanel() {
    if (cStackGUI* panel = cStackGUI::Current())
        panel->ShowPanel(true);
}

void CloseEffectStackPanel() {
    if (cStackGUI* panel = cStackGUI::Current())
        panel->ClosePanel();
}
