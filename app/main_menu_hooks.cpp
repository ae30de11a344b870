// The main menu's hooks into the program's own windows and lists.
#include "app/main_menu_hooks.h"

#include <cstring>

#include "app/application_run.h"
#include "app/color_groups_window.h"
#include "app/history_lists.h"
#include "app/layer_preset_panel.h"
#include "app/project_info_window.h"
#include "app/rooms.h"
#include "app/shared_state.h"
#include "app/shell_helpers.h"
#include "app/system_dialogs.h"
#include "document/camera_overlay.h"
#include "document/clip_settings.h"
#include "document/document.h"
#include "document/layers/layer_dependencies.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/layers/pack_anim_parent.h"
#include "foundation/pointer_array.h"
#include "effects/stack_panel/stack_gui.h"
#include "foundation/file_path.h"
#include "gui/toolkit_seams.h"
#include "mainwindow/display_modes.h"
#include "mainwindow/diagnostic_timings.h"
#include "mainwindow/display_options.h"
#include "mainwindow/flips/flip_panel.h"
#include "mainwindow/layer_panel.h"
#include "mainwindow/main_menu.h"
#include "app/share_link.h"
#include "mainwindow/main_menu_contents.h"
#include "panels/animation/spare_panel.h"
#include "panels/chrono_panel.h"
#include "panels/color_group_panel.h"
#include "panels/colour/color_checker_panel.h"
#include "panels/custom/custom_panel.h"
#include "panels/image_mark_panel.h"
#include "panels/peg_holes_registration.h"
#include "panels/tool/line_smoothing_panel.h"
#include "panels/undo_panel.h"
#include "panels/share/share_manager_panel.h"
#include "panels/update/change_log.h"
#include "panels/update/changelog_panel.h"
#include "script/plugin_commands.h"
#include "shell/twain_scanning.h"
#include "storyboard/storyboard_actions.h"
#include "storyboard/storyboard_sound.h"

namespace {

// Answers the main menu's questions and carries out its commands by passing them to the program's
// windows, lists and document functions, while a second object does the same for the main window's
// title, redraws and display options. Neither class has data of its own: each call looks up the
// current clip, storyboard or panel afresh. OpenMainMenu installs both objects before it creates
// the title strip, and CloseMainMenu saves the window settings and removes the strip.
class cProgramMenuHooks : public cMainMenuHooks {
public:
    // The leading :: here and in the methods below reaches the free function of the same name;
    // without it the method would call itself without end.
    cWString GetRecentProject(int32_t index) override { return ::GetRecentProject(index); }
    int32_t CountCustomPanels() override { return int32_t(CustomPanelList().size()); }
    // Builds the list of names on each call. An index outside it gives an empty string, so a menu
    // holding an outdated index does not read past the end.
    cWString GetCustomPanelName(int32_t index) override {
        cWStringList names;
        GetCustomPanelNames(names);
        return index >= 0 && index < names.Count() ? names[index] : cWString();
    }
    bool CustomPanelBelongsToDocument(int32_t index) override { return IsDocumentCustomPanel(index); }
    bool IsCustomPanelOpen(int32_t index) override { return ::IsCustomPanelOpen(index); }
    void OpenCustomPanel(int32_t index) override { OpenCustomPanelByIndex(index); }
    // A panel for the document goes to the storyboard that is current at the moment of the call;
    // otherwise the general panel function takes over.
    void NewCustomPanel(bool forDocument) override {
        if (forDocument)
            NewDocumentCustomPanel(GetCurrentStoryboard());
        else
            ::NewCustomPanel();
    }
    void ImportCustomPanels() override { ImportCustomPanelFile(); }
    bool IsScanRunning() override { return TwainIsSourceEnabled(); }
    bool SelectScanSource() override { return TwainSelectSource() != 0; }
    int32_t GetAcquireMode() override { return ::GetAcquireMode(); }
    void SetAcquireMode(int32_t mode) override { ::SetAcquireMode(mode); }
    // The toolkit supplies this function through a seam that may be unset; the command then does
    // nothing.
    void OpenDocument(const cFilePath& path) override {
        if (ToolkitSeams().openDocument != nullptr)
            ToolkitSeams().openDocument(path);
    }
    void DeleteSpareImage() override { nApplicationRun::ClearSpareImage(); }
    void OpenSpareImageWindow() override { OpenSparePanel(); }
    void FillColorGroupMenu(const cLayerColorGroups& groups, cAIMenu& menu, int32_t current, int32_t firstId) override {
        FillMenu(groups, menu, current, firstId, false, 0);
    }
    void OpenColorGroupsPanel(cLayerColorGroups& groups) override { ::OpenColorGroupsPanel(groups); }
    void OpenProjectInfoWindow() override { ::OpenProjectInfoWindow(); }
    void OpenNewLayerPresetPanel() override { ::OpenNewLayerPresetPanel(); }
    void SaveClipAsTemplate() override { nClipInfo::SaveProjectTemplate(); }
    cWString GetCurrentRoom() override { return nRooms::GetCurrentRoomName(); }
    cWString GetRoomDisplayName(const cWString& room) override { return nRooms::GetRoomDisplayName(room); }
    void SwitchRoom(const cWString& room) override { nRooms::SwitchRoom(room, false); }
    // As with OpenDocument, an unset seam turns the command into a no-op.
    void RunScriptFile(const cFilePath& path) override {
        if (ToolkitSeams().runScriptFile != nullptr)
            ToolkitSeams().runScriptFile(path);
    }
    void OpenInBrowser(const cWString& address) override { ::OpenInBrowser(address); }
    // An empty string means there is no newer version to offer. The model is only dereferenced
    // once the update check is done, so the order of the two conditions matters. A finished check
    // whose log has no sections also gives the empty string.
    cWString GetNewerVersion() override {
        const cChangeLog* model = GetChangeLog();
        return IsUpdateCheckDone() && model->HasSections() ? model->NewestVersion() : cWString();
    }
    // The panel is a local object and is destroyed as soon as Open returns, so nothing may keep a
    // pointer to it.
    void OpenChangeLog() override {
        cPanelChangelog panel(GetChangeLog());
        panel.Open();
    }
    void ToggleShareServiceManagerPanel() override { ToggleShareServicesManager(); }
    void OpenNewVersionPage() override { ::OpenInBrowser(cWString(cChangeLog::kNewVersionPage)); }
    // Compares the action's text, not its address, since equal literals need not share one. The
    // name must not be null. A panel whose entry should be ticked needs its own line here, or it
    // always reads as closed.
    bool IsPanelOpen(const char* toggleAction) override {
        if (std::strcmp(toggleAction, "ToggleLineSmoothingPanel") == 0)
            return IsLineSmoothingPanelOpen();
        if (std::strcmp(toggleAction, "ToggleShareServiceManagerPanel") == 0)
            return IsShareServicesManagerOpen();
        if (std::strcmp(toggleAction, "ToggleImageMarkPanel") == 0)
            return IsImageMarkPanelOpen();
        if (std::strcmp(toggleAction, "ToggleColorGroupPanel") == 0)
            return IsColorGroupWindowOpen();
        if (std::strcmp(toggleAction, "ToggleChronoPanel") == 0)
            return IsChronoPanelOpen();
        if (std::strcmp(toggleAction, "ToggleColorCheckerPanel") == 0)
            return IsColorCheckerPanelOpen();
        if (std::strcmp(toggleAction, "TogglePegHolesRegistration") == 0)
            return IsPegHolesRegistrationOpen();
        if (std::strcmp(toggleAction, "ToggleFlipPanel") == 0)
            return cPanelFlip::IsVisible();
        // The last comparison doubles as the default: a name matched nowhere, such as
        // "ToggleNavigatorPanel", gives false.
        return std::strcmp(toggleAction, "ToggleUndoPanel") == 0 && IsUndoPanelOpen();
    }
    void ToggleLineSmoothingPanel() override { ::ToggleLineSmoothingPanel(); }
    // The plug-ins of the plug-in folders and the entries plug-ins added, each run over the whole clip.
    int32_t CountPlugins() override { return CountPluginMenuPlugins(); }
    cWString GetPluginName(int32_t index) override { return GetPluginMenuPluginPath(index); }
    int32_t CountPluginCommands() override { return CountPluginMenuEntries(); }
    cWString GetPluginCommandName(int32_t index) override { return GetPluginMenuEntryPath(index); }
    // Plug-ins and the entries they added are numbered separately, so index 0 here and index 0 in
    // RunPluginCommand are different items. Each index belongs with its own count and name
    // methods.
    void OpenPlugin(int32_t index) override { RunPluginMenuPlugin(index); }
    void RunPluginCommand(int32_t index) override { RunPluginMenuEntry(index); }
    // The storyboard operations of the Project and Clip menus.
    void CopyStoryboardToNewDocument() override { ::CopyStoryboardToNewDocument(); }
    void RenderStoryboardToNewDocument() override { ::RenderStoryboardToNewDocument(); }
    void LoadStoryboardSound() override { ::LoadStoryboardSound(); }
    void ReloadDocumentSoundFiles() override { ::ReloadDocumentSoundFiles(); }
    // The packed animation sources the current clip's layers refer to: all of them loaded into the layers, or one.
    int32_t CountImageDependencies() override {
        // The list is collected anew for the current clip, so an entry's index holds only while
        // that clip and its sources stay the same.
        cPointerArray sources;
        return GetClipDependencySources(GetCurrentProject(), sources).Count();
    }
    // The array holds untyped pointers, and the cast relies on GetClipDependencySources putting
    // only cPackAnimParent objects in it. An index out of range gives an empty path.
    cWString GetImageDependencyName(int32_t index) override {
        cPointerArray sources;
        GetClipDependencySources(GetCurrentProject(), sources);
        return index >= 0 && index < sources.Count() ? static_cast<cPackAnimParent*>(sources[index])->Path()
                                                     : cWString();
    }
    // A negative entry loads every source of the current clip; zero or more picks one by its place
    // in the clip's own list, the numbering GetImageDependencyName uses.
    void ReloadImageDependencies(int32_t entry) override {
        cMultiProject* clip = GetCurrentProject();
        if (entry < 0) {
            LoadClipDependencies(clip);
            return;
        }
        cPointerArray sources;
        GetClipDependencySources(clip, sources);
        // Negative entries have already returned, so only the upper bound is tested, and an entry
        // past the end does nothing. LoadClipDependency takes a position in the program-wide
        // source list, so the clip's numbering is translated first: the clip's entry 1 may stand
        // at position 4 there.
        if (entry < sources.Count())
            LoadClipDependency(clip, GetPackSourceList().IndexOf(sources[entry]));
    }
    // Works on the whole current storyboard, where ReloadImageDependencies stays within the
    // current clip.
    void ReloadDocumentImageDependencies() override { LoadProjectDependencies(GetCurrentStoryboard()); }
    void ReloadClipSoundFiles() override { ::ReloadClipSoundFiles(); }
    void JoinCurrentClipWithNext() override { ::JoinCurrentClipWithNext(); }
    int32_t CountShareUsers() override { return CountMenuShareUsers(); }
    uint32_t GetShareUserState(int32_t index) override { return GetMenuShareUserState(index); }
    cWString GetShareUserName(int32_t index) override { return GetMenuShareUserName(index); }
    void SearchShareServers() override { SearchShareServersFromMenu(); }
    // The hook returns nothing, so the result of the send is dropped on purpose and the menu does
    // not learn whether it worked.
    void SendToShareUser(int32_t index, bool clip) override { (void)SendCurrentToShareUser(index, clip); }
    // The Effects menu is the effect-stack panel's add-filter menu; none before the panel is made.
    cAIMenu* BuildEffectsMenu() override {
        // Callers must be ready for a null menu, which is the answer while there is no panel.
        nFilterStack::cStackGUI* panel = nFilterStack::cStackGUI::Current();
        return panel != nullptr ? panel->BuildMenu() : nullptr;
    }
    // The id comes from the menu BuildEffectsMenu returned, so it goes back to the same panel to
    // be interpreted. Without a panel it is ignored.
    void RunEffectsMenuItem(int32_t id) override {
        if (nFilterStack::cStackGUI* panel = nFilterStack::cStackGUI::Current())
            panel->RunMenuItem(id);
    }
};

// The document's one main-window observer: the display-mode flags, and the title that follows the current document.
class cTitleObserver : public cDisplayModeObserver {
public:
    void UpdateMainTitle() override { ::UpdateMainTitle(); }
    // The layer panel's redraw entry points: the clip panel is marked dirty and redraws at the next idle step.
    void RedrawLayerPanels(bool full) override { ::RedrawLayerPanels(full); }
    void RefreshClipPanel() override { ::RefreshClipPanel(); }
    // Bookmarks toggled (the frame menus, the bookmark actions): the timeline and the x-sheet show them.
    void RefreshLayerPanelContent() override { ::RefreshLayerPanel(false); }
    void NotifyImageMarksChanged() override { InvalidateImageMarkPanel(); }
    // Read from the display options at each call, so a changed colour counts from the next drawing
    // on without installing the observer again.
    uint32_t GetPassepartoutColor() override { return GetDisplayOptions().passepartoutColor; }
    // Asked by the proxy threads too: the main loop's copy of the window's state.
    bool IsMinimised() override { return nApplicationRun::WasMainWindowIconic(); }
};

// Both objects are installed by address, so they live at file scope and outlast every call to
// OpenMainMenu. CloseMainMenu does not itself take them out.
cProgramMenuHooks gMenuHooks;
cTitleObserver gTitle;

} // namespace

// The hooks go in first, because creating the strip and setting the title may already call them.
void OpenMainMenu() {
    InstallMainMenuHooks(&gMenuHooks);
    nMainWindow::InstallHooks(&gTitle);
    SetTimingFolderChooser(BrowseForFolder);
    // The colour is written even when the camera is hidden; the return value alone says whether to
    // show it. Both come from the options as they stand at the time of the call.
    SetCameraDisplayLookup([](uint32_t& colour) {
        colour = GetDisplayOptions().cameraColor;
        return GetDisplayOptions().showCamera;
    });
    // The setting is applied before the strip is created, and the title comes last, when the strip
    // it may appear in has been dealt with.
    ApplyMenuStripSetting();
    CreateMenuStrip();
    UpdateMainTitle();
}

// The settings are written while the strip still exists; deleting it first could change the window
// state being saved.
void CloseMainMenu() {
    SaveMainWindowSettings();
    DeleteMenuStrip();
}
