/*
 * Ties the share-services manager panel to the rest of the program. An installed hook turns its
 * opening and closing into panel-toggle notifications. Restoring and storing the layout take one
 * shared path and differ only in the event code sent to the panel's window.
 */
#include "app/share_panel_link.h"

#include "app/rooms.h"
#include "config/config_manager.h"
#include "foundation/config_file.h"
#include "gui/requester.h"
#include "gui/requester_geometry.h"
#include "mainwindow/panel_toggles.h"
#include "panels/share/share_manager_panel.h"

namespace {

void ShareManagerPanelOpenedOrClosed(bool open) {
    if (open)
        nPanelToggles::NotifyPanelOpened(nPanelToggles::kPanelShareServices);
    else
        nPanelToggles::NotifyPanelClosed(nPanelToggles::kPanelShareServices);
}

// Sends the panel's window the layout event for the current room.
void SendShareManagerPanelLayoutEvent(uint32_t code) {
    cPanelShareServicesManager* panel = cPanelShareServicesManager::Current();
    cConfigFile* config = cConfigManager::Get()->ConfigFile();
    const cWString& room = nRooms::GetCurrentRoomName();
    // With no panel, window, config file or room name, restoring and storing silently do nothing;
    // the room's name is needed as the config section.
    if (panel == nullptr || panel->Window() == nullptr || config == nullptr || room.IsEmpty())
        return;
    // Lives on the stack, so the pointer sent is valid only until this function returns.
    cAILayoutEvent event;
    event.file = config;
    event.section = room;
    panel->Window()->SendEvent(code, &event);
}

} // namespace

void InstallShareManagerPanelLinks() {
    cShareManagerPanelHooks hooks;
    hooks.openedOrClosed = &ShareManagerPanelOpenedOrClosed;
    SetShareManagerPanelHooks(hooks);
}

void RestoreShareManagerPanelLayout() {
    SendShareManagerPanelLayoutEvent(kLayoutLoadEvent);
}

void StoreShareManagerPanelLayout() {
    SendShareManagerPanelLayoutEvent(kLayoutSaveEvent);
}
