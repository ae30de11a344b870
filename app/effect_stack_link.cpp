#include "app/effect_stack_link.h"

#include "document/neighbours.h"
#include "effects/filters/filter_registry.h"
#include "effects/stack_panel/stack_gui.h"
#include "effects/stack_panel/stack_panel.h"
#include "foundation/config_file.h"
#include "gui/modal_loop.h"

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

// The shown panel's idle turn: a change of the stack since the last one becomes an entry of the clip's history.
void RecordStackChange(void*) {
    if (cStackGUI* panel = cStackGUI::Current(); panel != nullptr && panel->IsShown())
        panel->Snapshot();
}

} // namespace

void InstallEffectStackLinks() {
    RegisterBuiltinFilters();
    cStackGUI::Create();
    nFilterStack::InstallStackPanelView();
    nEffectStackPanel::InstallHooks(&gClipStorage);
    AddIdleCallback(cCallbackFunctor{RecordStackChange, nullptr, nullptr}, true);
}

void UninstallEffectStackLinks() {
    RemoveIdleCallback(cCallbackFunctor{RecordStackChange, nullptr, nullptr});
    nEffectStackPanel::InstallHooks(nullptr);
    nFilterStack::UninstallStackPanelView();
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
