#include "app/share_panel_link.h"

#include "mainwindow/panel_toggles.h"
#include "panels/share/share_manager_panel.h"

namespace {

void ShareManagerPanelOpenedOrClosed(bool open) {
    if (open)
        nPanelToggles::NotifyPanelOpened(nPanelToggles::kPanelShareServices);
    else
        nPanelToggles::NotifyPanelClosed(nPanelToggles::kPanelShareServices);
}

} // namespace

void InstallShareManagerPanelLinks() {
    cShareManagerPanelHooks hooks;
    hooks.openedOrClosed = &ShareManagerPanelOpenedOrClosed;
    SetShareManagerPanelHooks(hooks);
}
