#include "app/effect_stack_link.h"

#include "document/neighbours.h"
#include "effects/filters/filter_registry.h"
#include "effects/stack_panel/stack_gui.h"
#include "effects/stack_panel/stack_panel.h"
#include "foundation/config_file.h"
#include "gui/modal_loop.h"
#include "mainwindow/panel_toggles.h"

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

// The panel's window opened or closed: the effect-panel state and the tool bar's button follow.
void ReportStackPanelOpened(bool open) {
    if (open)
        nPanelToggles::NotifyPanelOpened(nPanelToggles::kPanelEffect);
    else
        nPanelToggles::NotifyPanelClosed(nPanelToggles::kPanelEffect);
}

} // namespace

void InstallEffectStackLinks() {
    RegisterBuiltinFilters();
    cStackGUI::Create();
    nFilterStack::InstallStackPanelView();
    nFilterStack::SetStackPanelOpenedHook(ReportStackPanelOpened);
    nEffectStackPanel::InstallHooks(&gClipStorage);
    AddIdleCallback(cCallbackFunctor{RecordStackChange, nullptr, nullptr}, true);
}

void UninstallEffectStackLinks() {
    RemoveIdleCallback(cCallbackFunctor{RecordStackChange, nullptr, nullptr});
    nEffectStackPanel::InstallHooks(nullptr);
    nFilterStack::SetStackPanelOpenedHook(nullptr);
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
