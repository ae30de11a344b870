#include "app/application_run.h"
#include "app/custom_panel_link.h"
#include "app/custom_brush_link.h"
#include "app/external_display.h"
#include "app/custom_brush_tool_link.h"
#include "app/docking_link.h"
#include "app/timeline_link.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <new>
#include <string_view>

#include "app/action_seams.h"
#include "app/clip_export_links.h"
#include "app/colour_panel_link.h"
#include "app/command_line.h"
#include "app/history_lists.h"
#include "app/current_image_ops.h"
#include "app/image_operation_runner.h"
#include "app/spare_page_commands.h"
#include "app/video_input_link.h"
#include "app/display_about_install.h"
#include "app/effect_stack_link.h"
#include "app/extension_kinds.h"
#include "app/extension_package.h"
#include "app/info_bar.h"
#include "app/keyboard_configuration.h"
#include "app/layer_merge_dialog.h"
#include "app/main_menu_hooks.h"
#include "app/main_settings.h"
#include "app/mouse_channels.h"
#include "app/pen_colors.h"
#include "app/playback_link.h"
#include "app/plugin_host_link.h"
#include "app/pointer_routing.h"
#include "app/project_file_hooks.h"
#include "app/project_info_window.h"
#include "app/settings_panels_link.h"
#include "app/shared_state.h"
#include "app/shell_helpers.h"
#include "app/shutdown.h"
#include "app/text_layout_check.h"
#include "app/sound_engine_link.h"
#include "app/start_up.h"
#include "app/startup_dialog.h"
#include "app/startup_window.h"
#include "app/tablet_tools.h"
#include "app/saver_options_windows.h"
#include "app/tga_options_window.h"
#include "app/image_lib_options_window.h"
#include "app/tool_framework_link.h"
#include "app/tool_seams.h"
#include "app/web_access_link.h"
#include "app/transparency_display.h"
#include "app/version_lines.h"
#include "config/config_access.h"
#include "config/config_manager.h"
#include "config/localisation.h"
#include "config/product.h"
#include "config/project_templates.h"
#include "config/system_message.h"
#include "document/clip_settings.h"
#include "document/clip_views.h"
#include "document/color_groups.h"
#include "document/copy_paste_actions.h"
#include "document/document.h"
#include "effects/values/image_source.h"
#include "document/storyboard/document_conversion.h"
#include "document/exposure_actions.h"
#include "document/frame_composition.h"
#include "document/frame_scope.h"
#include "document/frames/hold_fetch.h"
#include "document/image_change.h"
#include "document/layers/instance_names.h"
#include "document/layer_list.h"
#include "document/layers/layer_presets.h"
#include "document/layer_scribbles.h"
#include "document/library_images.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/layers/pack_anim_parent.h"
#include "document/view/position_info.h"
#include "document/file/project_file.h"
#include "document/project_info.h"
#include "document/proxy_clip.h"
#include "document/selection.h"
#include "document/storyboard_navigation.h"
#include "document/undo.h"
#include "formats/codecs/jpeg_file.h"
#include "formats/deep_file.h"
#include "formats/dps_library.h"
#include "formats/image_files.h"
#include "formats/sequence_saving.h"
#include "formats/document_opening.h"
#include "formats/modules/external_modules.h"
#include "formats/modules/image_lib_modules.h"
#include "formats/movie_files.h"
#include "formats/pack_frame_source.h"
#include "formats/proxy_jpeg_codec.h"
#include "formats/modules/saver_external.h"
#include "formats/probe/image_file_cache.h"
#include "formats/probe/image_format_registry.h"
#include "foundation/config_file.h"
#include "foundation/disk_block_store.h"
#include "foundation/file_path.h"
#include "foundation/random.h"
#include "foundation/registry.h"
#include "foundation/result_code.h"
#include "foundation/system_info.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "gui/background_effect.h"
#include "gui/button.h"
#include "gui/canvas_flash.h"
#include "gui/color_scheme.h"
#include "gui/cursor_shapes.h"
#include "gui/event_dispatch.h"
#include "gui/event_routing.h"
#include "gui/gadget_press.h"
#include "gui/icon_theme.h"
#include "gui/image_text_hooks.h"
#include "gui/input_modes.h"
#include "gui/input_state.h"
#include "gui/interface_scale.h"
#include "gui/interface_text.h"
#include "gui/menu.h"
#include "gui/messages.h"
#include "gui/modal_loop.h"
#include "gui/progress.h"
#include "gui/requester.h"
#include "gui/screen_clipping.h"
#include "gui/toolkit_seams.h"
#include "gui/toolkit_settings.h"
#include "gui/value_requester.h"
#include "guidelines/clip_guidelines.h"
#include "guidelines/guideline_image.h"
#include "guidelines/guidelines.h"
#include "image/blending_modes.h"
#include "image/compositing.h"
#include "image/image_transforms.h"
#include "image/mask_block.h"
#include "image/perspective_map.h"
#include "image/rgba_block.h"
#include "image/time_code_image.h"
#include "mainwindow/flips/flip.h"
#include "mainwindow/flips/flip_panel.h"
#include "mainwindow/flips/flip_script.h"
#include "mainwindow/action_table.h"
#include "mainwindow/guideline_panel.h"
#include "mainwindow/print_panel.h"
#include "mainwindow/area_fill_commands.h"
#include "mainwindow/brush_commands.h"
#include "mainwindow/camera_commands.h"
#include "mainwindow/clip_commands.h"
#include "mainwindow/custom_brush_commands.h"
#include "mainwindow/display_commands.h"
#include "mainwindow/drawing_commands.h"
#include "mainwindow/exposure_commands.h"
#include "mainwindow/host_commands.h"
#include "mainwindow/info_commands.h"
#include "mainwindow/key_table.h"
#include "mainwindow/layer_color_commands.h"
#include "mainwindow/layer_commands.h"
#include "mainwindow/sound_track_commands.h"
#include "mainwindow/storyboard_sound_commands.h"
#include "mainwindow/layer_image_commands.h"
#include "mainwindow/layer_panel.h"
#include "mainwindow/library_image_commands.h"
#include "mainwindow/library_image_panel.h"
#include "mainwindow/mark_commands.h"
#include "mainwindow/menu_panel.h"
#include "mainwindow/navigator.h"
#include "mainwindow/panel_toggles.h"
#include "mainwindow/pen_pixel_commands.h"
#include "mainwindow/project_commands.h"
#include "mainwindow/project_window_navigator.h"
#include "mainwindow/requester_commands.h"
#include "mainwindow/shape_commands.h"
#include "mainwindow/text_file_commands.h"
#include "mainwindow/image_clipboard_actions.h"
#include "mainwindow/vector_font_commands.h"
#include "mainwindow/paper_commands.h"
#include "mainwindow/tool_setting_commands.h"
#include "mediastream/movie_format.h"
#include "panels/misc/instance_rename_dialog.h"
#include "panels/custom/custom_panel.h"
#include "panels/alternative_paths.h"
#include "panels/video_out_panel.h"
#include "script/video_out_feed.h"
#include "panels/browser_image.h"
#include "panels/colour/color_mixer.h"
#include "panels/import_footage_panel.h"
#include "panels/peg_holes_registration.h"
#include "panels/quit_dialog.h"
#include "panels/share/share_manager_panel.h"
#include "panels/update/change_log.h"
#include "app/share_panel_link.h"
#include "panels/tool/line_smoothing_panel.h"
#include "platform/display.h"
#include "platform/instance_link.h"
#include "platform/wide_text.h"
#include "playback/remote_control.h"
#include "playback/remote_panel.h"
#include "playback/simple_remote.h"
#include "playback/timeline_button.h"
#include "projectwindow/project_window.h"
#include "projectwindow/project_window_controls.h"
#include "script/command_dispatcher.h"
#include "script/command_repeat.h"
#include "app/share_link.h"
#include "script/command_shared.h"
#include "script/command_table.h"
#include "script/dps_library_host.h"
#include "script/plugin_host.h"
#include "script/script_files.h"
#include "script/tolvex.h"
#include "shell/desktop_services.h"
#include "shell/input_queue.h"
#include "shell/main_window.h"
#include "shell/program_entry.h"
#include "shell/screen_output.h"
#include "shell/unattended_run.h"
#include "sound/sound_file_player.h"
#include "storyboard/storyboard_panel.h"
#include "timeline/timeline_hooks.h"
#include "tools/brushes/airbrush.h"
#include "tools/framework/paper.h"
#include "tools/brushes/eraser.h"
#include "tools/brushes/mechanical_pencil.h"
#include "tools/brushes/oil_brush.h"
#include "tools/brushes/pen.h"
#include "tools/brushes/pencil.h"
#include "tools/brushes/special_brush.h"
#include "tools/brushes/wet_brush.h"
#include "tools/custom_brush/custom_brush_tool.h"
#include "tools/deform/deformation_tool.h"
#include "tools/framework/paint_context.h"
#include "tools/speedfill/speed_fill_tool.h"
#include "tools/text/text_panel.h"
#include "tools/text/text_tool.h"

namespace nUI = nBase::nUserInteraction;

namespace nApplicationRun {

void cRunSeams::CloseWithSaveQuestion() {
    if (CanQuit(0) != 0)
        SetQuitRequested(1);
}

void cRunSeams::StartShareServices() {
    StartShareServicesOfProgram();
}

int32_t cRunSeams::CountShareUsers() {
    return CountShareUsersOfProgram();
}

void cRunSeams::WriteShareUser(int32_t index, const cWString& section) {
    WriteShareUserOfProgram(index, section);
}

void cRunSeams::StopShareServices() {
    StopShareServicesOfProgram();
}

void cRunSeams::ApplyVideoOutSettings() {
    nVideoOutPanel::ApplyVideoOutSettings();
}

void cRunSeams::SendVideoOutUpdate() {
    SendPendingVideoFrame();
    FlushVideoListeners();
}

void cRunSeams::CloseVideoOutputs() {
    ShutDownVideoFeed();
}

void cRunSeams::OpenExternalDisplay() {
    ::OpenExternalDisplay();
    // The outputs show the first picture at once, not only after the first input.
    FlushVideoListeners();
}

void cRunSeams::LoadPlugins() {
    ScanPlugins();
}

void cRunSeams::ClosePlugins() {
    UnloadAllPlugins();
}

void cRunSeams::RefreshPrintPreview() {
    ::RefreshPrintPreview();
}

cRGBABlock* cRunSeams::LoadSplashImage(const std::string& path) {
    const cFilePath file(MultiByteToWString(path.c_str(), 1));
    int32_t width = 0, height = 0;
    if (ProbeJpeg(file, &width, &height) != 0)
        return nullptr;
    std::unique_ptr<cRGBABlock> image(new (std::nothrow) cRGBABlock(width, height));
    if (!image || !image->HasPixels() || !ReadJpegFile(file, image.get()))
        return nullptr;
    return image.release();
}

namespace {

cRunSeams gDefaultSeams;
cRunSeams* gSeams = &gDefaultSeams;

// Texts the run shows.
constexpr uint32_t kTextNoDisplay = 1400;
constexpr uint32_t kTextNoSecondImage = 1401;
constexpr uint32_t kTextSpareImageFailed = 1420;
constexpr uint32_t kTextClearSpareQuestion = 7300;

// Toolkit events and cursor shapes of the run.
constexpr uint32_t kEventClipChanged = 12;
constexpr uint32_t kCursorArrowShape = 1;
constexpr uint32_t kCursorBusyShape = 2;

// The main loop's wait modes of the input pump: 2 hands out commands and drops (the main loop's own mode).
constexpr int32_t kMainPumpMode = 2;
// The idle loop's wait: returns after each 10 ms tick.
constexpr int32_t kIdleWaitMode = 3;
// Seconds without input before the preview builder works, the tooltip opens and the idle table runs.
constexpr double kPreviewDelay = 0.4;
constexpr double kTooltipDelay = 0.45;
constexpr double kIdleTableDelay = 0.5;
// A tooltip stays while the pointer keeps within 20 pixels of where it opened.
constexpr int32_t kTooltipRadiusSquared = 400;
// A frame no clip has: the idle table and the refresh after input run for the first frame they see.
constexpr int32_t kNoFrame = INT32_MIN;
// The frame reported while there is no current clip (a frame of its own, so the table runs once for it).
constexpr int32_t kNoClipFrame = INT32_MIN + 1;

void RefreshChangedProjectWindows();
void IdleRefreshPrintPreview();

struct cIdleEntry {
    tIdleEntry callback = nullptr;
    int32_t lastFrame = kNoFrame;
};

struct cRunState {
    bool ready = false;
    bool settingsLoaded = false;
    bool pendingClose = false;
    // The tooltip of the main loop: its window, its anchor, and the window and gadget it belongs to.
    cAIRequester* tooltip = nullptr;
    int32_t tooltipX = 0;
    int32_t tooltipY = 0;
    cAIRequester* tooltipOwner = nullptr;
    int32_t tooltipGadget = 0;
    // The window and gadget found under the pointer.
    cAIRequester* pointerWindow = nullptr;
    int32_t pointerGadget = 0;
    // The idle table and the frame it last ran for; the frame the refresh after input saw last.
    cIdleEntry idle[2] = {{RefreshChangedProjectWindows, kNoFrame}, {IdleRefreshPrintPreview, kNoFrame}};
    int32_t lastIdleFrame = kNoFrame;
    int32_t refreshFrame = kNoFrame;
    std::vector<int32_t> phases;
    bool printPhases = std::getenv("CORVANA_PHASE_LOG") != nullptr;
    // The command line names a script; whether, in a run without a screen, what it named failed; and whether the
    // run then ends as soon as no second start waits to be served.
    bool commandLineScript = false;
    bool scriptFailed = false;
    bool endWhenServed = false;
};

cRunState& State() {
    static cRunState state;
    return state;
}

// --- the program's answers to the lower layers (installed at initialisation) ---

// The undo history keeps its settings ('MaxSize' and the like) in the main configuration file.
bool ReadUndoSetting(const cWString& section, const cWString& key, cWString& value) {
    const cConfigFile* config = GetConfigFile(nullptr);
    if (config == nullptr || !config->HasKey(section, key))
        return false;
    value = config->GetValue(section, key);
    return true;
}

void WriteUndoSetting(const cWString& section, const cWString& key, const cWString& value) {
    SetConfigString(section, key, value);
}

// What the clips' information, the layer defaults, the templates and the save reminder take from the program: the
// configuration set, the user's name, the version, and questions through the user-interaction hooks.
class cProgramClipInfo : public nClipInfo::cClipInfoHooks {
public:
    cWString GetConfigString(const cWString& section, const cWString& key, const cWString& defaultValue) override {
        return ::GetConfigString(section, key, defaultValue);
    }
    int32_t SetConfigString(const cWString& section, const cWString& key, const cWString& value) override {
        return ::SetConfigString(section, key, value);
    }
    // The first text is the user's login name; no second text is kept.
    cWString GetUserText(int32_t index) override { return index == 1 ? nOS::GetUserName() : cWString(); }
    cWString GetVersionText() override { return ::GetVersionText(7); }
    bool RequestString(const cWString& prompt, cWString& text) override {
        cWString answer(text);
        if (!nUI::AskText(prompt, answer))
            return false;
        text = answer;
        return true;
    }
    cFilePath GetConfigFolder() override { return cConfigManager::Get()->GetSetFolder(); }
};
cProgramClipInfo gClipInfo;

// The toolkit's answers to the document layer: the colours of the current scheme, the main-loop callbacks and the
// integer requester.
class cProgramToolkitHooks : public nToolkit::cToolkitHooks {
public:
    // The toolkit window under a main-window point: a clip view takes only the points of its own window.
    void* GetWindowUnderPoint(int32_t x, int32_t y) override { return RequesterAt(x, y, true); }
    uint32_t GetSchemeColor(int32_t index) override { return ::GetSchemeColor(index); }
    void AddMainLoopCallback(void (*callback)(void*), void* data) override {
        ::AddMainLoopCallback(cCallbackFunctor{callback, data, nullptr});
    }
    void RemoveMainLoopCallback(void (*callback)(void*), void* data) override {
        ::RemoveMainLoopCallback(cCallbackFunctor{callback, data, nullptr});
    }
    void AddIdleCallback(void (*callback)(void*), void* data) override {
        ::AddIdleCallback(cCallbackFunctor{callback, data, nullptr}, true);
    }
    void RemoveIdleCallback(void (*callback)(void*), void* data) override {
        ::RemoveIdleCallback(cCallbackFunctor{callback, data, nullptr});
    }
    int32_t ShowPopupMenu(const cWStringList& names, const cPointerArray& icons, int32_t checked) override {
        return PopupNameList(names, icons, checked);
    }
    // A selection kind of the clip is an input mode of the toolkit; leaving the mode leaves the selection.
    void BeginInputMode(int32_t kind) override {
        ReleaseInputMode(mSelectionMode);
        mSelectionMode = ::BeginInputMode(kind);
        if (mSelectionMode != nullptr) {
            mSelectionMode->mLeaveHandler = [](cInputMode* mode) { SelectionEnd(mode->mKind); };
            mSelectionMode->mCopyHandler = [](cInputMode* mode) { SelectionCopy(mode->mKind); };
            mSelectionMode->mDeleteHandler = [](cInputMode* mode) { SelectionDelete(mode->mKind); };
            mSelectionMode->mSelectAllHandler = [](cInputMode* mode) { SelectionSelectAll(mode->mKind); };
        }
    }
    int32_t GetInputModeKind() override { return ::GetInputModeKind(); }
    // The clip's notices (12 changed, 125 deactivating, 126 refreshed) reach every toolkit window.
    void NotifyPanels(int32_t event) override { NotifyRegisteredPanels(event); }
    void SetCursorShape(int32_t shape) override { ::SetCursorShape(shape); }
    // The refusals of the document code (a locked storyboard, a paste that cannot be made) are heard.
    void PlayFeedbackSound(int32_t kind) override { ::PlayFeedbackSound(kind); }
    bool RequestInteger(const cWString& title, int32_t& value, int32_t minimum, int32_t maximum) override {
        return ::RequestInteger(title, &value, minimum, maximum) == 0;
    }
    bool EditLayerMergeOptions(cLayerMergeOptions& options, int32_t kind) override {
        return EditLayerMergeOptionsInDialog(options, kind);
    }

private:
    cInputMode* mSelectionMode = nullptr;
};
cProgramToolkitHooks gToolkitHooks;

void AddActiveInputListener(tAIActiveInputListener listener) {
    GetActiveInputListeners().push_back(listener);
}

void RemoveActiveInputListener(tAIActiveInputListener listener) {
    std::vector<tAIActiveInputListener>& listeners = GetActiveInputListeners();
    if (auto found = std::find(listeners.begin(), listeners.end(), listener); found != listeners.end())
        listeners.erase(found);
}

// Busy mode and the input locks govern the cursor shapes; the screen lock suspends the current clip's view updates.
void InstallInputLocks() {
    cCursorShapeSeams cursors;
    cursors.isBusy = IsCursorRefused;
    cursors.isCursorLocked = IsCursorLocked;
    SetCursorShapeSeams(cursors);
    cInputStateSeams seams;
    seams.suspendViewUpdates = FreezeViewUpdates;
    seams.endViewUpdateSuspensions = ThawViewUpdates;
    seams.markClipForFullRedraw = [] {
        if (cMultiProject* clip = GetCurrentProject())
            clip->SetRedrawPending();
    };
    seams.showLockMessage = ShowLockMessage;
    seams.closeLockMessage = CloseLockMessage;
    SetInputStateSeams(seams);
}

// The main window is drawn by the toolkit: an uncovered area shows the desktop colour and the requesters over it,
// and a change of the screen's depth repaints every requester. Commands of second instances run through the script
// dispatcher, which answers them.
void InstallMainWindowSeams() {
    cMainWindowSeams seams;
    seams.runQueuedCommand = RunQueuedCommand;
    seams.releaseFontCache = ReleaseTextRenderer;
    seams.uncoverArea = [](const nPlatform::cDisplayRect& area) {
        UncoverArea(nullptr, area.left, area.top, area.width, area.height);
    };
    seams.lockScreenQuietly = LockScreenQuietly;
    seams.unlockScreen = UnlockScreen;
    seams.addActiveInputListener = AddActiveInputListener;
    seams.removeActiveInputListener = RemoveActiveInputListener;
    seams.routeInputEvent = RouteInputEvent;
    // Closing the window is a pending close: the main loop asks about unsaved work before it quits.
    seams.closeRequested = [] { SetPendingClose(true); };
    seams.clearCloseRequest = [] { SetPendingClose(false); };
    // The quit question, asked whenever quitting would leave changes unsaved.
    seams.askSaveModifiedDocuments = [](int32_t) { return ConfirmQuit(true) == 1 ? 1 : 0; };
    SetMainWindowSeams(seams);
    cScreenOutputSeams output;
    output.redrawAllRequesters = [] { RedrawAllRequesters(false); };
    output.getBestOption = [] { return GetMainSettings().displayMode == kDisplayModeBest ? 1 : 0; };
    SetScreenOutputSeams(output);
    nToolkit::InstallHooks(&gToolkitHooks);
}

// A running script stops on Escape in a focused window, and as soon as a quit signal waits: a script that loops
// must not keep the program from ending and saving its settings, with or without a window.
bool IsScriptBreakRequested() {
    return IsQuitSignalPending() || IsUserBreak();
}

// Opening reaches the package installer and the tools through the toolkit's seams.
class cProgramDocumentOpeningHooks : public nDocumentOpening::cHooks {
public:
    bool InstallExtensionPackage(const cFilePath& path) override {
        const cToolkitSeams& seams = ToolkitSeams();
        return seams.installExtensionPackage != nullptr && seams.installExtensionPackage(path);
    }
    void ToolContextChanged() override { ::ToolContextChanged(0); }
    // Pictures, animations, movies and numbered sequences go to the import footage window for the current clip;
    // without a screen they import at once with the stored choices.
    bool ImportFootage(const cFilePath& path, int32_t mode) override {
        return OpenFootageImportPanel(path, GetCurrentProject(), mode);
    }
};
cProgramDocumentOpeningHooks gDocumentOpeningHooks;

// The package installer's kinds reload what the program has: the colour mixers and the plug-ins (a scan of the
// plug-in folders, after the user agreed to the plug-in) and the papers; presets and stacks go into the effect bins.
// A package's custom panels open as panels of their own and go when it is removed.
class cProgramExtensionKindHooks : public LoadExtension::cBinKindHooks {
public:
    int32_t InstallCustomPanelFile(const cFilePath& file) override { return ::InstallCustomPanelFile(file); }
    int32_t RemoveCustomPanelFile(const cFilePath& file) override { return RemoveInstalledCustomPanel(file); }
    void ReloadMixers() override { GetColorPanelMixer().ReloadMixers(); }
    void ReloadPapers() override { ::ReloadPapers(); }
    void ReloadPlugins() override {
        nBase::nUserInteraction::cWaitCursor wait;
        ScanPlugins();
    }
};
cProgramExtensionKindHooks gExtensionKindHooks;

// Dropped scripts run through the dispatcher, and a grabbed image becomes a custom brush.
void InstallEventRoutingSeams() {
    cToolkitSeams seams;
    seams.runScriptFile = RunScriptFile;
    // Pointer samples get their canvas position from the view of the current clip under the pointer.
    seams.windowToCanvas = [](double windowX, double windowY, double* canvasX, double* canvasY) {
        return PickViewPoint(windowX, windowY, *canvasX, *canvasY);
    };
    // Pointer samples snap to the current clip's guidelines before any shape or tool sees them.
    seams.snapPenToGuidelines = [](cPenEvent* pen) { ApplyGuidelinesToPenEvent(*pen); };
    // Mouse samples get their pressure, direction and fade from the movement.
    seams.derivePenChannels = [](cPenEvent* pen) { DeriveMouseChannels(*pen); };
    // The installer reports its own problems, so every package it was handed counts as taken.
    seams.installExtensionPackage = [](const cFilePath& path) {
        LoadExtension::InstallPackage(path);
        return true;
    };
    // Every event other than a pointer move holds the current document's proxy thread before it is handled.
    seams.interruptProxyBuilder = [] {
        if (cStoryboard* document = GetCurrentStoryboard(); document != nullptr && document->mProxyThread != nullptr)
            document->mProxyThread->Interrupt();
    };
    SetToolkitSeams(seams);
    InstallDocumentOpening();
    SetScriptUserBreakTest(IsScriptBreakRequested);
    InstallCurrentImageOperations();
    InstallProgramAcquireSeams();
    InstallScriptCommandSeams();
    InstallPluginHostLinks();
}

// The new-layer presets come from the configuration set, with the installed defaults file as their fallback.
class cProgramPresetFiles : public nLayerPresetFiles::cLayerPresetFileHooks {
public:
    cWString GetDefaultsPath() override {
        cFilePath path = cConfigManager::Get()->GetInstallFolder();
        path.AppendComponent(cWString(u"data"));
        path.AppendComponent(cWString(u"newlayerpreset.conf"));
        return path.GetText();
    }
    cConfigFileInterface* GetConfigFile() override { return cConfigManager::Get()->ConfigFile(); }
};
cProgramPresetFiles gPresetFiles;

void RunScribblesChanges(void*) {
    if (GetChangeCallbackCount() > 0)
        RunChangeCallbacks();
}

// The canvas flashes work on the current clip's image, layer texts are shortened by the interface text, and the
// instance renaming keeps its options in the configuration file.
void InstallCanvasAndNameSeams() {
    cCanvasFlashSeams flashes;
    flashes.getCurrentImage = GetCurrentImage;
    flashes.showCurrentClip = [] {
        if (cMultiProject* clip = GetCurrentProject())
            clip->UpdateRegion(0, 0, clip->mWidth, clip->mHeight, 0);
    };
    flashes.refreshCurrentImage = [] { RefreshCurrentImage(true); };
    SetCanvasFlashSeams(flashes);
    SetShortenTextHook(FitTextWithEllipsis);
    // Copying with no input mode takes the current frame as the image selection.
    SetSelectCurrentFrameHook([] {
        if (cMultiProject* clip = GetCurrentProject())
            SelectImageRange(clip->mCurrentFrame, clip->mCurrentFrame);
    });
    cInstanceNameSeams names;
    names.configuration = []() -> cConfigFileInterface* { return GetConfigFile(nullptr); };
    names.askRenameOptions = AskInstanceRenameOptions;
    SetInstanceNameSeams(names);
    nLayerPresetFiles::InstallHooks(&gPresetFiles);
    // Doubling the fields of the current image recomposes the current clip and marks the current image dirty.
    cFieldDoublingHooks fields;
    fields.updateCurrentClip = [] {
        if (cMultiProject* clip = GetCurrentProject())
            clip->UpdateAll();
    };
    fields.currentImage = GetCurrentImage;
    SetFieldDoublingHooks(fields);
    // Text drawn into images (overlays, time codes) uses the interface font.
    InstallImageTextRenderer();
    // Scribbles layers bring their results up to date after each pass of input that changed them (once, also when
    // the run is started again in one process).
    const cCallbackFunctor scribbles{RunScribblesChanges, nullptr, nullptr};
    RemoveAfterInputCallback(scribbles);
    AddAfterInputCallback(scribbles);
}

// With a display, warnings, errors and questions use the toolkit's windows from the end of the configuration on. The
// headless back end keeps the console versions: a run without a screen never waits for an answer nobody can give.
bool HasVisibleDisplay() {
    const nPlatform::cDisplayBackend* backend = GetDisplayBackend();
    return GetMainDisplay() != nullptr && backend != nullptr && std::string_view(backend->GetName()) != "headless";
}

// --- the project file: recent projects, the Save As dialog and the overwrite question ---

cProgramProjectFileHooks gProjectFileHooks(HasVisibleDisplay);

void InstallProjectFileHooks(bool install) {
    nProjectFile::InstallHooks(install ? &gProjectFileHooks : nullptr);
}

// A picture of the library picked from its thumbnails in the image source chooser, opened at the given one.
bool ChooseLibraryImage(cLibraryImages* library, cGUID& id) {
    cPanelBrowserImage chooser(library, id);
    chooser.Run();
    if (chooser.GetResult() != cPanelBrowserImage::kLibraryImage)
        return false;
    id = *chooser.GetSelectedImage();
    return true;
}

} // namespace

void WriteInfoBarNotice(const cWString& text, const cWString& rightText, bool /*highlight*/) {
    // Progress percentages are status texts only: they would be a line for every half percent.
    if (IsProgressReporting() || (text.IsEmpty() && rightText.IsEmpty()))
        return;
    const cWString line = rightText.IsEmpty() ? text : text.IsEmpty() ? rightText : text + u" " + rightText;
    const cNarrowText narrow(line, true);
    std::fwrite(narrow.Data(), 1, size_t(narrow.Length()), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

void InstallMainWindowHooks() {
    nUI::cMainWindowHooks hooks;
    hooks.pushWaitCursor = [] { return SetCursorShape(kCursorBusyShape); };
    hooks.popCursor = [](int32_t saved) { SetCursorShape(saved); };
    hooks.setInfoBarText = WriteInfoBarNotice;
    nUI::SetMainWindowHooks(hooks);
}

void InstallDocumentOpening() {
    RegisterImageFormats();
    // Movies through the media stream library, after every built-in reader.
    RegisterMediaStreamMovieFormat();
    // The external loader and saver modules of the plug-in folder: saver formats in the registry, loaders for sound.
    InstallExternalModules();
    // Movies that only a loader module reads become frame sources like any other movie.
    RegisterMovieFileReader({kMovieFormatLoaderModule, &EnsureLoaderModules, &ProbeLoaderModuleFile,
                             &OpenLoaderModuleFile, &ReadLoaderModuleFileFrame, &CloseLoaderModuleFile});
    // Video-board movies through a board library among the plug-ins, when one binds.
    InstallDpsLibraryHost();
    RegisterDpsMovieFormat();
    // The built-in image-library modules: files they recognise (after every other still reader), and the TIFF and SGI
    // writers, with the busy cursor and the progress requester of the program's windows.
    RegisterImageLibModuleFormats();
    cImageLibHostHooks imageLibHooks;
    imageLibHooks.setCursorShape = SetCursorShape;
    imageLibHooks.closeProgress = CloseProgress;
    SetImageLibHostHooks(imageLibHooks);
    nDocumentOpening::InstallHooks(&gDocumentOpeningHooks);
    // File lists show a project file by the icon its save stored; a file that does not begin with the project's
    // first chunk is not opened again for it.
    SetProjectThumbnailHook(ReadProjectIcon, nProjectChunk::kStoryboard.bytes);
    // Imported footage, loaded sequences and movies read their frames through the image readers.
    InstallPackSourceOpener();
    // A layer's picture that cannot be found is asked about in the missing file dialog, where someone can answer it;
    // a headless run asks nothing, and the project names the files when it has opened.
    nAlternativePaths::SetCanAsk(HasVisibleDisplay);
    SetPackSourceQuestion([](const cWString& missing, const cFilePathList& folders, cWString& chosen) {
        cFilePath located;
        const int32_t answer = AskForMissingFile(kMissingLayerImage, cFilePath(missing), folders, located);
        if (answer == kMissingLocate || answer == kMissingLocateAndRemember)
            chosen = located.GetText();
        return answer;
    });
    // So is an image guideline's picture; "skip all" leaves the rest of the load unasked.
    nGuidelineImage::SetMissingPictureQuestion([](const cFilePath& missing, const cFilePathList& folders,
                                                  cFilePath& chosen) {
        return AskForMissingFile(kMissingGuidelineImage, missing, folders, chosen);
    });
    // An image guide's picture comes from the image source chooser: a picture of the document's library or a file.
    nGuidelineImage::SetSourceChooser(
        [](cLibraryImages* library, const cGUID& entry, const cFilePath& path, int32_t alphaMode) {
            using nGuidelineImage::cSourceChoice;
            cPanelBrowserImage chooser(library, entry, path, alphaMode);
            chooser.Run();
            cSourceChoice choice;
            if (chooser.GetResult() == cPanelBrowserImage::kLibraryImage) {
                choice.result = cSourceChoice::kLibraryEntry;
                choice.entry = *chooser.GetSelectedImage();
            } else if (chooser.GetResult() == cPanelBrowserImage::kFile && !chooser.GetPath().GetText().IsEmpty()) {
                choice.result = cSourceChoice::kFile;
                choice.path = chooser.GetPath();
                choice.alphaMode = chooser.GetAlphaLoadMode();
            }
            return choice;
        });
    // The import footage window shows only where someone can answer it; a headless run imports at once.
    SetImportFootageCanAsk(HasVisibleDisplay);
    // An effect's library image, and the picture the deformation grid bends, are picked from the library's
    // thumbnails in the image source chooser.
    nImageSource::SetLibraryImageChooser(ChooseLibraryImage);
    nDeformationTool::SetLibraryImageChooser(ChooseLibraryImage);
    LoadExtension::InstallKindHooks(&gExtensionKindHooks);
    cToolkitSeams seams;
    // Dropped, named and chosen files open through the one opener: projects, clip files, and pictures of every
    // format that has a reader.
    seams.isReadableImage = [](const cFilePath& path) {
        // A picture too large to open goes to the opener too, which names it with its size.
        return path.IsFile() && (ProbeImageFile(path, nullptr, nullptr, nullptr) || IsTooLargePicture(path));
    };
    seams.openDocument = [](const cFilePath& path) { OpenDocument(path, 0); };
    SetToolkitSeams(seams);
    InstallCustomBrushLinks();
    InstallTimelineLinks();
    InstallCustomPanelLinks();
}

void InstallScriptCommandSeams() {
    // The diagnostics words of the screen capture make the program's grabber.
    SetScreenCaptureMaker([]() -> cScreenCapture* { return GetScreenCapture(); });
    // Image operations over the current image or a range run with the wait cursor and the main paint context.
    InstallImageOperationRunner();
    // The script commands that exchange the current image with the spare image, and the one that reverses the
    // selected images of the current layer.
    cCommandActionSeams actions;
    actions.swapSpare = [] { SwapSpareImage(); };
    actions.layerReverseSelection = [] { RunExposureAction("LayerReverseSelection"); };
    actions.openEffectPanel = OpenEffectStackPanel;
    actions.closeEffectPanel = CloseEffectStackPanel;
    SetCommandActionSeams(actions);
    // A scoped cv_cmd works over the current clip's image selection, and ends the selection before it runs.
    cCommandRepeatSeams repeat;
    repeat.getImageSelection = [](int32_t& first, int32_t& last) {
        return GetFrameRangeForScope(kScopeSelection, first, last);
    };
    repeat.clearSelection = [] { SetSelectionKind(kSelectionNone); };
    SetCommandRepeatSeams(repeat);
    InstallDisplayCommands();
    InstallCameraCommands();
    InstallBrushCommands();
    InstallDrawingCommands();
    InstallAreaFillCommands();
    InstallLineSmoothingCommand();
    InstallPegHolesCommands();
    InstallFlipCommands();
    InstallPenPixelCommands();
    InstallSparePageCommands();
    SetScreenColorPicker(PickAColor);
    InstallToolSettingCommands();
    InstallPaperCommands();
    InstallCustomBrushCommands();
    InstallShapeCommands();
    InstallTextFileCommands();
    InstallClipboardCommands();
    InstallVectorFontCommands();
    InstallHostCommands();
    InstallRequesterCommands();
    InstallLibraryImageCommands();
    SetLibraryImageLoader(LoadImageFile);
    // Projects, scenes and clips, and what a script may read of them and of the program.
    InstallProjectCommands();
    InstallMarkCommands();
    // cv_projectsavesequence renders the project (or its camera view) through the current saver.
    cProjectCommandSeams projectSeams;
    // cv_projectrendercamera renders the project clip by clip through the camera into a new project.
    projectSeams.renderThroughCamera = [](cStoryboard* project) { return project->RenderThroughCamera(true); };
    projectSeams.saveSequence = [](cStoryboard* project, const cFilePath& path, int32_t first, int32_t last,
                                   bool camera) {
        (void)project;
        return camera ? SaveProjectCameraSequence(path, 1, first, last) : SaveProjectSequence(path, 1, first, last);
    };
    SetProjectCommandSeams(projectSeams);
    InstallClipCommands();
    InstallInfoCommands();
    // cv_resizepage's converting forms: a copy of the project at the new size, its pictures centred (mode 1) or
    // scaled to it (mode 2).
    SetInfoCommandSeams({[](cStoryboard* project, int32_t width, int32_t height, bool option) {
        return CreateConvertedCopy(project, width, height, project->GetFieldOrder(), project->GetPixelAspectRatio(),
                                   project->GetFrameRate(), option ? kConvertResize : 0);
    }});
    InstallLayerCommands();
    InstallLayerColorCommands();
    InstallStoryboardSoundCommands();
    InstallSoundTrackCommands();
    InstallLayerImageCommands();
    InstallExposureCommands();
    // The clips' live video input and cv_grab use the video-input driver that a plug-in registered.
    InstallVideoInputLink();
}

void cRunSeams::OpenStartupLog() {
    if (HasVisibleDisplay())
        OpenStartupWindow();
}
void cRunSeams::WriteStartupLog(const cWString& line) {
    SetStartupMessage(line);
}
void cRunSeams::CloseStartupLog() {
    CloseStartupWindow();
}
void cRunSeams::OpenMenuBarIfWanted() {
    OpenMainMenu();
}

namespace {

void InstallDialogHooks() {
    // Without a screen the console questions answer at once: a run nobody watches never waits on its input.
    nUI::SetConsoleAnswersRead(HasVisibleDisplay());
    if (!HasVisibleDisplay())
        return;
    SetSystemMessageBox([](const cWString& message) { ShowSystemWarning(message); });
    InstallMessageWindowHooks();
    EnableMessageWindows();
}

// On a display the start-up dialog makes the start-up choice, with the toolkit's message windows for what it asks
// and tells; a run without a screen never shows it and takes the page defaults, as a start without the dialog does.
bool ShowStartupDialogOnDisplay() {
    if (!HasVisibleDisplay())
        return NewProjectFromDefaults();
    InstallDialogHooks();
    return OpenStartupDialog();
}

void InstallStartupDialog() {
    cStartupSeams seams = GetStartupSeams();
    seams.showStartupDialog = ShowStartupDialogOnDisplay;
    SetStartupSeams(seams);
}

// Warnings, errors and questions back to the system message box and the console.
void RestoreConsoleHooks() {
    DisableMessageWindows();
    SetSystemMessageBox(nullptr);
    nUI::SetYesNoHook(nullptr);
    nUI::SetChoiceHook(nullptr);
    nUI::SetTextHook(nullptr);
    nUI::SetConsoleAnswersRead(true);
    InstallMessageBoxHooks();
}

// Saves of an earlier run that never finished (the program was killed while saving) left their temporary files
// beside the projects; those of the recent projects go now.
void RemoveStaleTemporariesOfRecentProjects() {
    for (int32_t i = 0;; ++i) {
        const cWString path = GetRecentProject(i);
        if (path.IsEmpty()) {
            break;
        }
        RemoveStaleProjectTemporaries(cFilePath(path));
    }
    if (const cFilePath last = GetLastProject(); last.GetComponentCount() > 0) {
        RemoveStaleProjectTemporaries(last);
    }
}

void EnterPhase(int32_t phase) {
    cRunState& state = State();
    state.phases.push_back(phase);
    if (state.printPhases) {
        std::printf("phase: %s\n", GetRunPhaseName(phase));
        std::fflush(stdout);
    }
}

void Log(const char16_t* line) {
    gSeams->WriteStartupLog(cWString(line));
}

// The current frame of the current clip (kNoFrame without one).
int32_t CurrentFrame() {
    const cMultiProject* clip = GetCurrentProject();
    return clip != nullptr ? clip->mCurrentFrame : kNoClipFrame;
}

// The preview builder of the current document: allowed while the loop is idle, held before input is handled.
cProxyStoryboard* PreviewBuilder() {
    cStoryboard* document = GetCurrentStoryboard();
    return document != nullptr ? document->mProxyThread : nullptr;
}

// Whether the main window is minimised, as the proxy threads read it: they ask from their own thread, so the
// interface thread copies the window's state here whenever it allows or holds them.
std::atomic<bool> gMainWindowIconic{false};

void AllowPreview() {
    gMainWindowIconic.store(IsMainWindowIconic());
    if (cProxyStoryboard* builder = PreviewBuilder())
        builder->Resume();
}

// True when the builder had been allowed.
bool HoldPreview() {
    gMainWindowIconic.store(IsMainWindowIconic());
    cProxyStoryboard* builder = PreviewBuilder();
    return builder != nullptr && builder->Pause();
}

bool IsPreviewRunning() {
    const cProxyStoryboard* builder = PreviewBuilder();
    return builder != nullptr && builder->GetState() != 0;
}

// The idle table's first entry: the project windows of a clip whose current frame changed are drawn again.
void RefreshChangedProjectWindows() {
    RefreshImmediateViews();
}

void IdleRefreshPrintPreview() {
    gSeams->RefreshPrintPreview();
}

void ResetIdleEntries(tIdleEntry first, tIdleEntry second) {
    cRunState& state = State();
    state.idle[0] = {first != nullptr ? first : RefreshChangedProjectWindows, kNoFrame};
    state.idle[1] = {second != nullptr ? second : IdleRefreshPrintPreview, kNoFrame};
    state.lastIdleFrame = kNoFrame;
}

bool IsButtonHeld() {
    const cInputState& input = GetInputState();
    return input.leftDown != 0 || input.rightDown != 0;
}

// Finds the toolkit window under the pointer and the gadget there (0 when none).
void FindUnderPointer() {
    cRunState& state = State();
    int32_t x = 0;
    int32_t y = 0;
    GetPointerPosition(x, y);
    cAIRequester* window = nullptr;
    int32_t gadget = 0;
    // The tooltip opens at the pointer: the search looks through it at the window it explains.
    const bool tooltipShown = state.tooltip != nullptr && IsRequesterValid(state.tooltip) && state.tooltip->mShown;
    if (tooltipShown)
        state.tooltip->mShown = false;
    const bool found = FindGadgetAtScreen(x, y, &window, &gadget);
    if (tooltipShown)
        state.tooltip->mShown = true;
    if (!found) {
        window = nullptr;
        gadget = 0;
    }
    state.pointerWindow = window;
    state.pointerGadget = gadget;
}

void OpenLoopTooltip(cAIRequester* window, int32_t gadgetId) {
    cRunState& state = State();
    RemoveLoopTooltip();
    if (window == nullptr || gadgetId == 0 || !IsRequesterValid(window))
        return;
    cAIButton* gadget = cAIRequester::FindGadget(window, gadgetId);
    if (gadget == nullptr)
        return;
    state.tooltip = OpenTooltip(window, gadget);
    if (state.tooltip == nullptr)
        return;
    GetPointerPosition(state.tooltipX, state.tooltipY);
    state.tooltipOwner = window;
    state.tooltipGadget = gadgetId;
}

// Step 5 of the loop after a pointer move: hover, then keep, move or remove the tooltip. True when the pass goes on
// to its idle wait, false when it ends.
bool FollowPointerMove() {
    cRunState& state = State();
    FindUnderPointer();
    int32_t x = 0;
    int32_t y = 0;
    GetPointerPosition(x, y);
    if (state.pointerWindow != nullptr)
        TrackPointerHover(x, y, state.pointerWindow);
    if (state.tooltip == nullptr)
        return false;
    if (state.tooltipOwner == state.pointerWindow && state.tooltipGadget == state.pointerGadget) {
        const int32_t dx = x - state.tooltipX;
        const int32_t dy = y - state.tooltipY;
        if (dx * dx + dy * dy > kTooltipRadiusSquared) {
            RemoveLoopTooltip();
            return false;
        }
        return true;
    }
    if (state.pointerGadget == 0 || state.pointerGadget == state.tooltipGadget) {
        RemoveLoopTooltip();
        return false;
    }
    OpenLoopTooltip(state.pointerWindow, state.pointerGadget);
    return true;
}

// The main-loop callbacks run before every wait while no button is held; then the wait.
int32_t WaitWithCallbacks(int32_t mode) {
    if (!IsButtonHeld())
        RunMainLoopCallbacks();
    return WaitForInputIdle(mode);
}

// Blocks until input comes (a button is held): 10 ms ticks that end early on input or a quit request.
void WaitBlocking() {
    while (IsQuitRequested() == 0) {
        if (WaitWithCallbacks(-1) > 0)
            return;
    }
}

// A run that ends with its command line's script quits once no second start is connected and nothing it handed over
// waits to be opened: a start that came meanwhile is answered rather than refused.
void EndServedScriptRun() {
    cRunState& state = State();
    if (!state.endWhenServed || IsQuitRequested() != 0)
        return;
    // A second start already waiting in the socket's queue is taken in first.
    if (cInputSource* source = GetHandOverInputSource())
        source->Serve();
    const nPlatform::cInstanceLink* link = GetInstanceLink();
    if ((link == nullptr || link->GetConnectionCount() == 0) && GetQueuedFiles().Count() == 0 && !HasPendingCommand())
        SetQuitRequested(1);
}

// The idle loop of step 7: its result (-1 pointer moved, 0 input to take, > 0 input taken).
int32_t RunIdleLoop(int32_t waitMode) {
    cRunState& state = State();
    const double t0 = ToolkitNow();
    for (;;) {
        if (WaitWithCallbacks(kIdleWaitMode) > 0)
            return 0;
        double t = ToolkitNow();
        if (state.pointerWindow == nullptr && state.pointerGadget == 0)
            FindUnderPointer();
        if (t > t0 + kPreviewDelay) {
            AllowPreview();
            t = ToolkitNow();
        }
        if (t > t0 + kTooltipDelay && state.pointerWindow != nullptr && IsRequesterValid(state.pointerWindow) &&
            state.pointerGadget != 0 && state.tooltip == nullptr) {
            OpenLoopTooltip(state.pointerWindow, state.pointerGadget);
            t = ToolkitNow();
            if (const int32_t r = PollInputEvents(waitMode))
                return r;
        }
        if (t > t0 + kIdleTableDelay) {
            if (const int32_t r = RunIdleTable(waitMode, CurrentFrame()))
                return r;
            if (const int32_t r = PollInputEvents(waitMode))
                return r;
        }
        RefreshAfterInput();
        if (const int32_t r = PollInputEvents(waitMode))
            return r;
        // A close request of the window brings no input: it ends the idle wait itself.
        EndServedScriptRun();
        if (IsQuitRequested() != 0 || state.pendingClose)
            return 0;
    }
}

// Opens the file given as "Spare" into a new spare image of the reference image's size, over the B pen colour.
void LoadSpareImage() {
    const cWString& path = GetMainSettings().sparePath;
    if (path.IsEmpty())
        return;
    const cRGBABlock* reference = GetRunImages().reference;
    const int32_t width = reference != nullptr ? reference->Width() : 1;
    const int32_t height = reference != nullptr ? reference->Height() : 1;
    cRGBABlock* image = new (std::nothrow) cRGBABlock(width, height, 1);
    if (image == nullptr || !image->HasPixels()) {
        delete image;
        nUI::WarningDefaultButton(nUI::LocalizedText(kTextSpareImageFailed));
        return;
    }
    const cRGBAPixel background = GetBPenColor();
    std::fill(image->Pixels(), image->Pixels() + int64_t(width) * height, background);
    cRGBABlock* loaded = LoadDeepImageFile(cFilePath(path));
    if (loaded != nullptr && loaded->HasPixels())
        cRGBABlock::CopyIfSameSize(loaded, image);
    delete loaded;
    ::ReplaceSpareImage(image);
    DiscardStoredSpareImage();
}

// True when the first queued text names something to open: a command, a script, or a file the probe recognises.
bool CommandLineNamesSomething() {
    const cWStringList& queue = GetQueuedFiles();
    if (queue.Count() == 0)
        return false;
    const cWString& first = queue[0];
    if (nWideText::CompareNoCase(first.Text(), u"cmd=", 4) == 0 ||
        nWideText::CompareNoCase(first.Text(), u"script=", 7) == 0)
        return true;
    const cFilePath path(first);
    const cToolkitSeams& toolkit = ToolkitSeams();
    if (toolkit.isReadableImage != nullptr && toolkit.isReadableImage(path))
        return true;
    // The program's own documents are always recognised.
    const cWString extension = path.GetExtensionName();
    return (extension.EqualsNoCase(u"crvp") || extension.EqualsNoCase(u"crv") || extension.EqualsNoCase(u"tlx")) &&
           path.Exists();
}

// The toolkit's refresh after the start: callbacks, event 12 to every window, a full redraw of the clip.
void RefreshEverything() {
    NotifyRefresh();
    if (cMultiProject* clip = GetCurrentProject())
        clip->SetRedrawPending();
}

} // namespace

// --- the clip's notices, the edit keys, the field doubling, DEEP files and the storyboard paste ---

namespace {

// The storyboard's side of the program's clipboard: its clips paste into the current document, before its current
// clip (in place of the selected clips).
class cProgramStoryboardHooks : public nStoryboard::cStoryboardHooks {
public:
    void PasteDrawings() override { ::PasteDrawings(GetCurrentStoryboard(), false); }
    // Every storyboard edit asks the storyboard panel for a redraw.
    void RefreshStoryboardPanel(bool now) override { ::RefreshStoryboardPanel(now); }
};
cProgramStoryboardHooks gStoryboardHooks;

} // namespace

void InstallClipAndEditSeams() {
    // The program's toolkit answers to the document: its selections are input modes, its notices reach the windows.
    nToolkit::InstallHooks(&gToolkitHooks);
    nStoryboard::InstallHooks(&gStoryboardHooks);
    // Paste, Copy and Select All of the exposure sheet's source frames (clipboard and selection kind 5), and the
    // timeline rows' dragged range and redraws.
    InstallTimelineHooks();
    // Every key press that no pop-up, text field or key hook took runs the action list the key table binds to it.
    cToolkitSeams keys;
    keys.handleShortcutKey = HandleShortcutKey;
    SetToolkitSeams(keys);
    // Image operations on the current image (the field doubling among them) mark it dirty in the main paint context.
    SetAddMainDirtyRectHook([](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        nToolFramework::Hooks().AddMainDirtyRect(x0, y0, x1, y1);
    });
    // DEEP files record the size of the main screen surface.
    SetDeepDisplaySizeHook([](int32_t& width, int32_t& height) {
        if (const cDisplayRecord* display = GetMainDisplay(); display != nullptr && display->width > 0) {
            width = display->width;
            height = display->height;
        }
    });
}

cRunSeams& Seams() {
    return *gSeams;
}

void InstallSeams(cRunSeams* seams) {
    gSeams = seams != nullptr ? seams : &gDefaultSeams;
}

std::vector<int32_t> GetRunPhaseLog() {
    return State().phases;
}

void ClearRunPhaseLog() {
    State().phases.clear();
}

const char* GetRunPhaseName(int32_t phase) {
    switch (phase) {
    case kPhaseInitialisation:
        return "initialisation";
    case kPhaseConfiguration:
        return "configuration";
    case kPhaseMainLoop:
        return "main loop";
    case kPhaseShareUsers:
        return "share users";
    case kPhaseFinish:
        return "finish";
    default:
        return "";
    }
}

void SetPhaseLogPrinting(bool on) {
    State().printPhases = on;
}

// --- the phases ---

int32_t RunInitialisationPhase() {
    EnterPhase(kPhaseInitialisation);
    InstallMessageBoxHooks();
    nOS::EnableSIMD();
    RuntimeSrand(uint32_t(std::time(nullptr)));
    // The interface scale (1 to 3) as configured, before any window exists.
    LoadInterfaceScale();

    // Without a configuration root that keeps the settings, or without the localised texts, nothing can be shown.
    if (CheckConfigurationFolders() != 0)
        return kRunNoSettingsRoot;
    if (!LoadLocalisation()) {
        ShowSystemWarning(u"Local file not found");
        return kRunNoLocalisation;
    }
    SetBlendingModeTextLookup([](uint32_t id) { return cWString(GetLocalizedText(id)); });
    InstallTimeCodeImageHook();
    SetQuadBandMapper(nImage8OBSOLETE::DrawPerspectiveRows);
    InstallClipBackgroundLookup();
    // Every clip made from here on holds its guideline list.
    InstallClipGuidelines();
    SetUndoSettingsAccess(ReadUndoSetting, WriteUndoSetting);
    InstallMainWindowHooks();
    InstallDockingLinks();
    InstallCursorShapes();
    InstallInputLocks();
    nUI::SetProgressBarFactory(CreateProgressGauge);
    LoadCurrentColorScheme();
    SetIconFileLoader(LoadDeepImageFile);
    SetIconTheme(GetColorScheme().mIconSet);
    nClipInfo::InstallHooks(&gClipInfo);
    // A start from the start-up template sets the new clip up from the rest of the template.
    cStartupSeams startup = GetStartupSeams();
    startup.applyTemplate = [](cMultiProject* clip, const cFilePath& file) {
        nClipInfo::ApplyProjectTemplate(*clip, file);
    };
    SetStartupSeams(startup);
    InstallProjectFileHooks(true);
    InstallStartupDialog();
    LoadLayerDefaults();
    InstallMainWindowSeams();
    InstallEventRoutingSeams();
    InstallDocumentWindows();
    InstallTgaOptionsWindow();
    InstallSaverOptionsWindows();
    InstallImageLibOptionsWindow();
    InstallNotificationSounds();
    // The sound files of the notifications play through the sound engine's player.
    SetShellHelperSeams({.playSoundFile = &nSound::PlaySoundFile});
    InstallSoundEngine();
    InstallPlaybackLinks();
    InstallShareLinks();
    InstallShareManagerPanelLinks();
    InstallWebAccess();
    InstallEffectStackLinks();
    InstallClipExportLinks();
    InstallProxyJpegCodec();
    SetClipProxyFactory(&NewProxyClipRender);
    // Every document made from here on gets its transport; the transport's options come from the settings.
    nPlayback::InstallRemoteControlHooks();
    nPlayback::SetRemotePanelShownHook([](bool shown) {
        if (shown)
            nPanelToggles::NotifyPanelOpened(nPanelToggles::kPanelRemote);
        else
            nPanelToggles::NotifyPanelClosed(nPanelToggles::kPanelRemote);
    });
    // A bookmark toggled on the transport's strip shows in the timeline's rows.
    nPlayback::SetBookmarksChangedHook([] { RefreshLayerPanel(false); });
    // A project window tall enough for the compact transport strip gets the strip of its clip's document.
    {
        cProjectWindowControlHooks hooks;
        hooks.attachTransportStrip = [](cProjectWindow* window, cAIRequester* area) {
            cRemoteControl* remote = window->mClip != nullptr ? window->mClip->GetRemoteControl() : nullptr;
            if (remote != nullptr)
                new cSimpleRemoteUI(remote, area); // deletes itself with the area
        };
        SetProjectWindowControlHooks(hooks);
    }
    cRemoteControl::LoadRemoteOptions();
    InstallCanvasAndNameSeams();
    LoadInstanceRenameOptions();
    InstallClipAndEditSeams();
    InstallToolFramework();
    RegisterAirbrushTool();
    RegisterEraserTool();
    RegisterWetBrushTool();
    RegisterPencilTool();
    RegisterMechanicalPencilTool();
    RegisterSpecialBrushTool();
    RegisterPenTool();
    RegisterOilBrushTool();
    RegisterTextTool();
    SetTextHistoryHooks(AddTextHistory, GetTextHistoryEntry);
    RegisterCustomBrushTool();
    InstallCustomBrushToolLinks();
    RegisterSpeedFillTools();
    InstallActionSeams();
    InstallDisplayAndAboutSeams();
    InstallGradientPenColors();
    InstallColorPanelLink();
    InstallKeyboardConfiguration();
    InstallSettingsPanels();
    InstallTextLayoutCheckFromEnvironment();

    if (CreateMainWindow() == nullptr) {
        ShowSystemWarning(GetLocalizedText(kTextNoDisplay));
        ShutdownAll();
        return kRunNoScreen;
    }
    // Second instances are answered from here on.
    if (cInputSource* source = GetHandOverInputSource()) {
        RemoveInputSource(source);
        AddInputSource(source);
    }

    cRunImages& images = GetRunImages();
    images.reference = new (std::nothrow) cRGBABlock(1, 1, 1);
    if (images.reference == nullptr || !images.reference->HasPixels()) {
        nUI::WarningDefault();
        ShutdownAll();
        return kRunNoScreen;
    }
    images.mask = new (std::nothrow) cMask16Block(1, 1, 1);
    if (images.mask == nullptr || images.mask->Row(0) == nullptr) {
        nUI::WarningDefault();
        ShutdownAll();
        return kRunNoScreen;
    }
    images.second = new (std::nothrow) cRGBABlock(1, 1, 0);
    if (images.second == nullptr || !images.second->HasPixels()) {
        ShowSystemWarning(GetLocalizedText(kTextNoSecondImage));
        ShutdownAll();
        return kRunNoScreen;
    }

    SetGrabRequester(nullptr);
    SetHoverGadget(nullptr);
    if (CreateDefaultStoryboard() == nullptr) {
        nUI::WarningDefault();
        ShutdownAll();
        return kRunNoScreen;
    }
    gSeams->CreateFileBrowser();
    return 0;
}

int32_t RunConfigurationPhase() {
    EnterPhase(kPhaseConfiguration);
    cRunState& state = State();
    SetCursorShape(kCursorBusyShape);
    nMainWindow::Hooks().UpdateMainTitle();

    LoadTemplateName();
    if (CommandLineNamesSomething()) {
        ReportUnusableStartValues();
    } else if (!RunStartupChoice()) {
        ShutdownAll();
        return kRunCancelled;
    }
    nMainWindow::Hooks().UpdateMainTitle();
    LoadWindowPlacement();
    if (nWideText::CompareNoCase(GetConfigString(u"Main", u"FullScreen", u"0").Text(), u"on", 2) == 0)
        EnterFullScreen(GetMainDisplay());

    gSeams->OpenStartupLog();
    SetGrabHook(GrabToCustomBrush);
    LoadTempFolder();

    cConfigManager* manager = cConfigManager::Get();
    const cWString plugins = GetConfigString(u"Main", u"PluginsDir", manager->GetPluginsFolder().GetText());
    manager->SetPluginsFolder(cFilePath(plugins));
    const cNarrowText brushes(manager->GetSetFolderFile(u"Brushes").GetText());
    nToolFramework::SetBrushFolder(brushes.Data());

    Log(u"Caches :");
    if (OpenDiskBlockStore() != 0) {
        gSeams->CloseStartupLog();
        ShutdownAll();
        return kRunNoDiskCache;
    }
    // The version line tells a user at a terminal that the program runs.
    const cNarrowText version(GetProgramVersionShort());
    const cNarrowText platform(nOS::GetPlatformName());
    std::printf("%s %s %s\n", version.Data(), GetBuildDate(), platform.Data());
    std::fflush(stdout);

    Log(u"Init :");
    LoadMainSettings();
    state.settingsLoaded = true;
    OpenInfoBar();

    Log(u"Tools :");
    nToolFramework::Hooks().CreateToolKinds();
    cDiskMap::ResizeCache();

    Log(u"Undo :");

    Log(u"Plugins :");
    gSeams->LoadPlugins();
    gSeams->OpenMenuBarIfWanted();

    Log(u"Config :");
    // The bins exist before the panels that dock into them, and hold still until the layout is loaded.
    StartDockingBins();
    LoadTabletTools();
    LoadAllSettings();
    RemoveStaleTemporariesOfRecentProjects();
    // Reading the settings made the tools current and set the pen colours, which marks the current image changed:
    // that is stored as the image's state, not kept as a step the user could undo.
    SaveCurrentImageForUndo();
    ClearStartupUndoHistory();
    // The action table in use: the built-in actions, then one row per custom-panel button and registered entry
    // (new-layer presets, flips) that the settings made, sorted by label; then the keys take their built-in bindings
    // and those the configuration saved.
    InitActionTableAndKeys();
    StartMenuPanel();
    // The layer panel docks at the bottom before the canvas opens, so the canvas takes the area above it.
    StartLayerPanelIdleRefresh();
    LoadLayerPanelSettings();
    StartNavigator();
    gSeams->ApplyVideoOutSettings();
    SetCursorShape(kCursorBusyShape);
    cRGBABlock::CopyIfSameSize(GetRunImages().reference, GetRunImages().second);
    gSeams->OpenExternalDisplay();
    gSeams->LoadKeyboardShortcuts();
    InstallDialogHooks();
    nToolFramework::Hooks().GetPaperSettingsText();
    StartSaveAlarm();
    LoadScriptWriteFilePopup();
    SetCursorShape(kCursorArrowShape);
    state.ready = true;

    gSeams->CloseStartupLog();
    ResetProgress();
    // Input that came during the start is dropped: it was meant for windows that were not there yet.
    while (cInputEvent* event = PopInputEvent())
        DeleteInputEvent(event);

    const cScriptOutcomes before = GetScriptOutcomes();
    if (!OpenQueuedFiles(true)) {
        if (cMultiProject* clip = GetCurrentProject())
            clip->SetRedrawPending();
    }
    // A batch run without a screen ends with the script it was started for (once what second starts handed over
    // meanwhile is served), and says by its exit code whether that script ran through.
    if (state.commandLineScript && IsUnattendedRun()) {
        const cScriptOutcomes after = GetScriptOutcomes();
        state.scriptFailed = after.run == before.run || after.failed != before.failed;
        state.endWhenServed = true;
    }
    // The guideline panel for the clip opened, ready for the guideline actions (not shown yet).
    CreateGuidelinePanel();
    // The library panel of the project opened, made but not shown.
    EnsureLibraryImagePanel();
    LoadSpareImage();
    cDiskMap::ResizeCache();
    TakeTypedText();
    RunStartupScripts();

    ResetProgress();
    RefreshEverything();
    StartProjectWindows();
    ShowSplash();
    // The share-services manager panel, made closed, before the services start telling it about users and jobs.
    CreateShareServicesManager();
    RestoreShareManagerPanelLayout();
    gSeams->StartShareServices();
    // The last step: the check for a newer version, on its own thread.
    StartUpdateCheck(GetChangeLog());
    return 0;
}

int32_t RunShareUserPhase() {
    EnterPhase(kPhaseShareUsers);
    const int32_t count = gSeams->CountShareUsers();
    SetConfigString(u"sharemanager", u"shareuserscount", cWString::Format(u"%d", count));
    for (int32_t i = 0; i < count; ++i)
        gSeams->WriteShareUser(i, cWString::Format(u"sharemanager_shareuser%d", i));
    // The panel's rows go before the users they show; its place is kept in the room first.
    StoreShareManagerPanelLayout();
    DestroyShareServicesManager();
    gSeams->StopShareServices();
    HoldPreview();
    State().pendingClose = false;
    SetQuitRequested(1);
    return 0;
}

int32_t RunFinishPhase() {
    EnterPhase(kPhaseFinish);
    cRunState& state = State();
    if (cStoryboard* document = GetCurrentStoryboard())
        SetLastProject(document->GetPath());
    SetCursorShape(kCursorBusyShape);
    nToolFramework::Hooks().EndCallbackTool();
    RestoreConsoleHooks();
    LockAllRequesterUpdates();

    const bool keep = state.settingsLoaded && GetStartupMode() != kStartupKeepSettings;
    if (keep) {
        SaveTabletTools();
        SaveWindowPlacement();
        SaveAllSettings();
        nMainWindow::Hooks().UpdateMainTitle();
        SaveKeyboardSettings();
        CloseMainMenu();
        SaveMainSettings();
    } else {
        FreeKeyBindings();
        FreeActionTable();
        // What the savers would free after writing goes unwritten.
        cPanelFlip::Destroy();
        ClearFlips();
    }
    StopSaveAlarm();
    ShutdownAll();

    cConfigManager* manager = cConfigManager::Get();
    if (keep) {
        SavePendingColorScheme();
    } else if (cConfigFile* config = manager->ConfigFile()) {
        // Nothing of this run stays: the file is read again as it is on disk.
        config->Reload();
        if (GetStartupMode() == kStartupKeepSettings)
            SetStartupMode(kStartupKeepSettings);
    }
    if (manager->GetRootFolder().GetText() != cConfigManager::GetDefaultRootFolder().GetText())
        SetRegistryString(FourCC("cuch"), GetProductName(), "configsdir", manager->GetRootFolder().GetText());
    else
        DeleteRegistryValue(FourCC("cuch"), GetProductName(), "configsdir");
    const int32_t saved = SaveSettingsAtExit();

    FreeAllUndoRecords();
    ClearImageStack();
    FreeAllPackSources();
    FreeAllLocalizedTextTables();
    nToolFramework::Hooks().FreeToolKindImages();
    FreeIconThemes();
    FreeColorSchemeList();
    FreeBackgroundEffect();
    ReleaseInterfaceFontSet();
    nClipInfo::InstallHooks(nullptr);
    InstallProjectFileHooks(false);
    nToolkit::InstallHooks(nullptr);
    SetScriptUserBreakTest(nullptr);
    nUI::SetMainWindowHooks(nUI::cMainWindowHooks());
    cConfigManager::Destroy();
    RestoreConsoleMessageHooks();
    // A failed save was told to the user and left the old file in place; the run still reports it.
    return saved == 0 ? 0 : kRunSaveFailed;
}

int32_t RunApplication() {
    cRunState& state = State();
    if (const int32_t result = RunInitialisationPhase(); result != 0) {
        FreeAllLocalizedTextTables();
        cConfigManager::Destroy();
        return kRunInitFailed;
    }
    if (const int32_t result = RunConfigurationPhase(); result != 0) {
        FreeAllLocalizedTextTables();
        cConfigManager::Destroy();
        return kRunConfigFailed;
    }
    if (!state.ready)
        return kRunNotReady;
    EnterPhase(kPhaseMainLoop);
    // The documents' proxy threads work while the main loop waits for input, and end with it.
    AllowProxyThreads(true);
    RunMainLoop();
    AllowProxyThreads(false);
    if (RunShareUserPhase() != 0)
        return kRunShareUsersFailed;
    if (RunFinishPhase() != 0)
        return kRunFinishFailed;
    return state.scriptFailed ? kRunScriptFailed : 0;
}

void SetCommandLineScriptRun(bool on) {
    State().commandLineScript = on;
}

bool WasMainWindowIconic() {
    return gMainWindowIconic.load();
}

bool IsReady() {
    return State().ready;
}

void SetReady(bool ready) {
    State().ready = ready;
}

bool AreSettingsLoaded() {
    return State().settingsLoaded;
}

void SetPendingClose(bool pending) {
    cRunState& state = State();
    if (pending && !state.pendingClose && state.ready) {
        if (cAIRequester* modal = FindModalRequester()) {
            PlayFeedbackSound(0);
            cAIRequester::BringToFront(modal, true);
            return;
        }
    }
    state.pendingClose = pending;
}

bool IsClosePending() {
    return State().pendingClose;
}

void ClearSpareImage() {
    nToolFramework::Hooks().ToolContextChanged(nToolFramework::kContextSpareBefore);
    if (GetSpareImage() != nullptr && nUI::AskYesNoDefault(nUI::LocalizedText(kTextClearSpareQuestion))) {
        ::ReplaceSpareImage(nullptr);
        DiscardStoredSpareImage();
    }
    nToolFramework::Hooks().ToolContextChanged(nToolFramework::kContextSpare);
}

cRGBABlock* GetReferenceImage() {
    return GetRunImages().reference;
}

// --- the main loop ---

void RunMainLoop() {
    for (EndServedScriptRun(); IsQuitRequested() == 0; EndServedScriptRun())
        RunMainLoopPass();
}

void RunMainLoopPass() {
    cRunState& state = State();
    cShape* shape = nToolFramework::Hooks().GetCurrentShape();
    const int32_t waitMode =
        (IsButtonHeld() ? 0 : 1) | (shape != nullptr ? nToolFramework::Hooks().GetShapePolling(shape) : 0);
    ClearProgressStop();
    OpenQueuedFiles(false);

    int32_t r = PollInputEvents(waitMode);
    while (r <= 0) {
        if (IsQuitRequested() != 0 || state.pendingClose)
            break;
        if (!IsButtonHeld())
            RefreshAfterInput();
        ClearProgressStop();
        if (r == -1 && !FollowPointerMove())
            break;
        if (waitMode == 0) {
            WaitBlocking();
        } else {
            const int32_t idle = RunIdleLoop(waitMode);
            if (idle == -1) {
                RemoveLoopTooltip();
                break;
            }
            if (idle > 0)
                break;
        }
        r = PollInputEvents(waitMode);
        if (r > 0)
            break;
    }

    RemoveLoopTooltip();
    HoldPreview();
    nPointerRouting::RoutePointer();
    if (state.pendingClose && IsQuitRequested() == 0) {
        state.pendingClose = false;
        gSeams->CloseWithSaveQuestion();
    }
    if (!IsButtonHeld() && IsProgressWindowOpen())
        CloseProgress();
}

int32_t PollInputEvents(int32_t waitMode) {
    (void)waitMode;
    cInputState& input = GetInputState();
    input.buttonTransition = 0;
    input.leftPressed = 0;
    input.rightPressed = 0;
    const bool previewWasRunning = IsPreviewRunning();
    int32_t result = 0;
    bool otherSeen = false;
    while (cInputEvent* event = TakeInputEvent(kMainPumpMode)) {
        bool stop = false;
        if (event->kind == kInputPointerMove && !otherSeen) {
            int32_t x = 0;
            int32_t y = 0;
            GetPointerPosition(x, y);
            if (int32_t(std::floor(event->pen.x)) != x || int32_t(std::floor(event->pen.y)) != y) {
                result = -1;
                stop = GetStopAfterEachMove();
            }
        } else if (event->kind != kInputPointerMove) {
            otherSeen = true;
            result += 2;
        }
        if (result > 0)
            RemoveLoopTooltip();
        RouteInputEvent(event);
        FreeInputEvent(event);
        if (input.buttonTransition != 0 || IsQuitRequested() != 0 || stop)
            break;
    }
    if (previewWasRunning && IsPreviewRunning())
        AllowPreview();
    return result;
}

void RefreshAfterInput() {
    cRunState& state = State();
    const bool wasAllowed = HoldPreview();
    ApplyViewRefresh();
    RunAfterInputCallbacks();
    gSeams->SendVideoOutUpdate();
    AddColorToHistory(GetAPenColor());
    const int32_t frame = CurrentFrame();
    if (frame != state.refreshFrame) {
        state.refreshFrame = frame;
        BroadcastEvent(kEventClipChanged, nullptr);
    }
    if (cShape* shape = nToolFramework::Hooks().GetCurrentShape())
        nToolFramework::Hooks().CallShapeIdle(shape);
    SendUpdateEvents();
    nToolFramework::Hooks().FlushDirtyRect();
    if (wasAllowed)
        AllowPreview();
}

int32_t RunIdleTable(int32_t waitMode, int32_t frame) {
    cRunState& state = State();
    if (frame == state.lastIdleFrame)
        return 0;
    int32_t result = 0;
    for (cIdleEntry& entry : state.idle) {
        if (entry.callback == nullptr || entry.lastFrame == frame)
            continue;
        entry.callback();
        entry.lastFrame = frame;
        result = PollInputEvents(waitMode);
        if (result != 0)
            return result;
    }
    state.lastIdleFrame = frame;
    return result;
}

void SetIdleTableEntries(tIdleEntry first, tIdleEntry second) {
    ResetIdleEntries(first, second);
}

void ResetIdleTable() {
    cRunState& state = State();
    for (cIdleEntry& entry : state.idle)
        entry.lastFrame = kNoFrame;
    state.lastIdleFrame = kNoFrame;
}

cAIRequester* GetLoopTooltip() {
    return State().tooltip;
}

void GetLoopTooltipAnchor(int32_t& x, int32_t& y) {
    x = State().tooltipX;
    y = State().tooltipY;
}

void RemoveLoopTooltip() {
    cRunState& state = State();
    if (state.tooltip != nullptr && IsRequesterValid(state.tooltip))
        cAIRequester::Delete(state.tooltip);
    state.tooltip = nullptr;
    state.tooltipOwner = nullptr;
    state.tooltipGadget = 0;
}

void ResetRunState() {
    RemoveLoopTooltip();
    cRunState& state = State();
    state.ready = false;
    state.settingsLoaded = false;
    state.pendingClose = false;
    state.pointerWindow = nullptr;
    state.pointerGadget = 0;
    state.refreshFrame = kNoFrame;
    state.commandLineScript = false;
    state.scriptFailed = false;
    state.endWhenServed = false;
    ResetIdleEntries(nullptr, nullptr);
}

} // namespace nApplicationRun
