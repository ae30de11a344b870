#pragma once
// The ten menus the main menu builds itself, each one builder and one handler. A builder reads the state its items
// depend on and never changes it; a handler runs the chosen item by its id (negative ids run nothing).
#include <cstdint>

#include "foundation/wide_string.h"

class cAIMenu;
class cFilePath;
class cLayerColorGroups;

cAIMenu* BuildFileMenu();
cAIMenu* BuildEditMenu();
cAIMenu* BuildProjectMenu();
cAIMenu* BuildClipMenu();
cAIMenu* BuildLayerMenu();
cAIMenu* BuildImageMenu();
cAIMenu* BuildViewMenu();
cAIMenu* BuildWindowMenu();
cAIMenu* BuildCustomPanelsMenu();
cAIMenu* BuildHelpMenu();

void RunFileMenuItem(int32_t id);
void RunEditMenuItem(int32_t id);
void RunProjectMenuItem(int32_t id);
void RunClipMenuItem(int32_t id);
void RunLayerMenuItem(int32_t id);
void RunImageMenuItem(int32_t id);
void RunViewMenuItem(int32_t id);
void RunWindowMenuItem(int32_t id);
void RunCustomPanelsMenuItem(int32_t id);
void RunHelpMenuItem(int32_t id);

// Runs the handler of the built-in action of that name (ASCII case ignored); false when there is no such row.
bool RunBuiltInAction(const char* name);

// What the menus reach of the program outside this folder, and of subsystems that are not built yet. Each default
// gives the plainest answer (nothing open, nothing listed) or does nothing.
class cMainMenuHooks {
public:
    virtual ~cMainMenuHooks() = default;

    // --- File ---
    // The recent project file at a position from 0; empty past the end.
    virtual cWString GetRecentProject(int32_t index) {
        (void)index;
        return cWString();
    }
    virtual void OpenDocument(const cFilePath& path) { (void)path; }
    // The scanner source choice; false when it failed. A running scan is reported by IsScanRunning.
    virtual bool IsScanRunning() { return false; }
    virtual bool SelectScanSource() { return true; }
    // The scanner's acquisition mode (0 to 3), kept by the application with its other settings; the scan reads the
    // same value.
    virtual int32_t GetAcquireMode() { return 0; }
    virtual void SetAcquireMode(int32_t mode) { (void)mode; }
    virtual void SaveClipAsTemplate() {}

    // --- Edit ---
    // Asks text 7300 and on yes frees the spare image.
    virtual void DeleteSpareImage() {}
    virtual void OpenSpareImageWindow() {}
    // The colour groups of the current clip as menu items from firstId, the current mark ticked.
    virtual void FillColorGroupMenu(const cLayerColorGroups& groups, cAIMenu& menu, int32_t current, int32_t firstId) {
        (void)groups;
        (void)menu;
        (void)current;
        (void)firstId;
    }
    virtual void OpenColorGroupsPanel(cLayerColorGroups& groups) { (void)groups; }

    // --- Project and Clip ---
    virtual void ReloadImageDependencies(int32_t entry) { (void)entry; } // -1: all entries
    virtual int32_t CountImageDependencies() { return 0; }
    virtual cWString GetImageDependencyName(int32_t index) {
        (void)index;
        return cWString();
    }
    virtual void ReloadDocumentImageDependencies() {}
    virtual void ReloadDocumentSoundFiles() {}
    virtual void ReloadClipSoundFiles() {}
    // The file paths of the current clip's simple sound tracks; an empty list when the mixer holds no track.
    virtual int32_t CountClipSoundTracks() { return 0; }
    virtual cWString GetClipSoundTrackPath(int32_t index) {
        (void)index;
        return cWString();
    }
    virtual void CopyStoryboardToNewDocument() {}
    virtual void RenderStoryboardToNewDocument() {}
    virtual void LoadStoryboardSound() {}
    virtual void OpenProjectInfoWindow() {}
    virtual void JoinCurrentClipWithNext() {}
    // Share users: every known user (n counts them all); only those whose state has bits 1 and 2 are offered.
    virtual int32_t CountShareUsers() { return 0; }
    virtual uint32_t GetShareUserState(int32_t index) {
        (void)index;
        return 0;
    }
    virtual cWString GetShareUserName(int32_t index) {
        (void)index;
        return cWString();
    }
    virtual void SearchShareServers() {}
    // Sends the current document (clip = false) or the current clip to share user n.
    virtual void SendToShareUser(int32_t index, bool clip) {
        (void)index;
        (void)clip;
    }

    // --- Layer ---
    virtual void OpenNewLayerPresetPanel() {}

    // --- View ---
    virtual cWString GetCurrentRoom() { return cWString(); }
    virtual cWString GetRoomDisplayName(const cWString& room) { return room; }
    virtual void SwitchRoom(const cWString& room) { (void)room; }

    // --- Window ---
    // The open state of a panel that keeps its own (the stopwatch, the image marks, the flip options, the peg holes,
    // the line smoothing panel, the project recorder, the timeline strips, the colour groups, the colour checker, the
    // undo history, the share services manager), by the action of its item (default closed). The panels of the panel
    // toggles and the menu panel are ticked from their own states.
    virtual bool IsPanelOpen(const char* toggleAction) {
        (void)toggleAction;
        return false;
    }
    virtual void ToggleShareServiceManagerPanel() {}
    virtual void ToggleLineSmoothingPanel() {}
    // Plug-in entries and plug-in command entries.
    virtual int32_t CountPlugins() { return 0; }
    virtual cWString GetPluginName(int32_t index) {
        (void)index;
        return cWString();
    }
    virtual int32_t CountPluginCommands() { return 0; }
    virtual cWString GetPluginCommandName(int32_t index) {
        (void)index;
        return cWString();
    }
    virtual void OpenPlugin(int32_t index) { (void)index; }
    virtual void RunPluginCommand(int32_t index) { (void)index; }
    // Runs a script file (the scripts submenu).
    virtual void RunScriptFile(const cFilePath& path) { (void)path; }

    // --- Custom panels ---
    virtual int32_t CountCustomPanels() { return 0; }
    virtual cWString GetCustomPanelName(int32_t index) {
        (void)index;
        return cWString();
    }
    virtual bool CustomPanelBelongsToDocument(int32_t index) {
        (void)index;
        return false;
    }
    virtual bool IsCustomPanelOpen(int32_t index) {
        (void)index;
        return false;
    }
    virtual void OpenCustomPanel(int32_t index) { (void)index; }
    virtual void NewCustomPanel(bool forDocument) { (void)forDocument; }
    virtual void ImportCustomPanels() {}

    // --- Help ---
    virtual void OpenInBrowser(const cWString& address) { (void)address; }
    // The newer version the update check found; empty when none.
    virtual cWString GetNewerVersion() { return cWString(); }
    virtual void OpenChangeLog() {}
    // The maker's page for the new version.
    virtual void OpenNewVersionPage() {}

    // --- Effects (the effect-stack panel's own menu) ---
    virtual cAIMenu* BuildEffectsMenu() { return nullptr; }
    virtual void RunEffectsMenuItem(int32_t id) { (void)id; }
};
cMainMenuHooks& MainMenuHooks();
// Null puts the defaults back.
void InstallMainMenuHooks(cMainMenuHooks* hooks);
