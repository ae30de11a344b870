// Program entry. A second instance hands its command line to the running one and ends. The first instance finds its
// installation, takes the configuration root and set into use (making them on the first start), queues the names of
// its command line, loads the localised texts, opens the disk block store, prints the version line, opens its window
// and runs until it is closed. Settings that cannot be kept, texts that cannot be loaded and a store that cannot be
// opened are told to the user and end the start with 1 before the window opens.
#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

#include "app/config_access.h"
#include "app/config_manager.h"
#include "app/localisation.h"
#include "app/product.h"
#include "app/start_up.h"
#include "app/system_message.h"
#include "document/clip_settings.h"
#include "document/clip_views.h"
#include "document/color_groups.h"
#include "document/document.h"
#include "document/frame_composition.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/project_file.h"
#include "document/project_info.h"
#include "document/undo.h"
#include "formats/deep_file.h"
#include "foundation/config_file.h"
#include "foundation/disk_block_store.h"
#include "foundation/file_path.h"
#include "foundation/system_folders.h"
#include "foundation/system_info.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "foundation/wide_string_list.h"
#include "gui/background_effect.h"
#include "gui/button.h"
#include "gui/color_scheme.h"
#include "gui/cursor_shapes.h"
#include "gui/event_routing.h"
#include "gui/gadget_press.h"
#include "gui/icon_theme.h"
#include "gui/input_state.h"
#include "gui/interface_text.h"
#include "gui/menu.h"
#include "gui/messages.h"
#include "gui/modal_loop.h"
#include "gui/progress.h"
#include "gui/requester.h"
#include "gui/screen_clipping.h"
#include "gui/toolkit_seams.h"
#include "image/blending_modes.h"
#include "image/time_code_image.h"
#include "platform/display.h"
#include "platform/instance_link.h"
#include "platform/wide_text.h"
#include "script/command_dispatcher.h"
#include "script/command_shared.h"
#include "script/script_files.h"
#include "shell/desktop_services.h"
#include "shell/input_queue.h"
#include "shell/main_window.h"
#include "shell/program_entry.h"
#include "shell/screen_output.h"

namespace {

// The names queued for the main loop to open (documents, "cmd=" commands, "script=" scripts).
cWStringList gFilesToOpen;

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
        if (!nBase::nUserInteraction::AskText(prompt, answer))
            return false;
        text = answer;
        return true;
    }
    cFilePath GetConfigFolder() override { return cConfigManager::Get()->GetSetFolder(); }
};

cProgramClipInfo gClipInfo;

// The main window's wait cursor for the lower layers. Its information bar does not exist yet: until it does, the texts
// meant for it reach the user as messages, and its progress is not shown.
void InstallMainWindowHooks() {
    nBase::nUserInteraction::cMainWindowHooks hooks;
    hooks.pushWaitCursor = [] { return SetCursorShape(2); };
    hooks.popCursor = [](int32_t saved) { SetCursorShape(saved); };
    hooks.setInfoBarText = [](const cWString& text, const cWString& rightText, bool) {
        // Progress percentages are status texts only: they would be a message for every half percent.
        if (IsProgressReporting())
            return;
        if (!text.IsEmpty() || !rightText.IsEmpty())
            nBase::nUserInteraction::Warning(rightText.IsEmpty() ? text : text + u" " + rightText, cWString());
    };
    nBase::nUserInteraction::SetMainWindowHooks(hooks);
}

// The toolkit's answers to the document layer: the colours of the current scheme and the main-loop callbacks.
class cProgramToolkitHooks : public nToolkit::cToolkitHooks {
public:
    uint32_t GetSchemeColor(int32_t index) override { return ::GetSchemeColor(index); }
    void AddMainLoopCallback(void (*callback)(void*), void* data) override {
        ::AddMainLoopCallback(cCallbackFunctor{callback, data, nullptr});
    }
    void RemoveMainLoopCallback(void (*callback)(void*), void* data) override {
        ::RemoveMainLoopCallback(cCallbackFunctor{callback, data, nullptr});
    }
    int32_t ShowPopupMenu(const cWStringList& names, const cPointerArray& icons, int32_t checked) override {
        return PopupNameList(names, icons, checked);
    }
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
    cursors.isBusy = IsBusyMode;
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

// Long operations report their progress through the toolkit's gauges, which share one progress window.
void InstallProgressGauges() {
    nBase::nUserInteraction::SetProgressBarFactory(CreateProgressGauge);
}

// Title drags and resizes snap to the screen's edges and to other windows unless "Magnet" of section "Main" is off.
void LoadMagnetSetting() {
    const cConfigFile* config = GetConfigFile(nullptr);
    const cWString magnet = config != nullptr && config->HasKey(u"Main", u"Magnet")
                                ? config->GetValue(u"Main", u"Magnet")
                                : cWString(u"On");
    SetMagnetSetting(magnet.Text());
}

// Once the main window shows on a display, warnings, errors and questions use the toolkit's question window; the
// headless back end keeps the console versions. Called on every main-loop pass: it installs the hooks once.
void InstallMessageWindows() {
    static bool installed = false;
    const nPlatform::cDisplayBackend* backend = GetDisplayBackend();
    if (installed || GetMainDisplay() == nullptr || backend == nullptr ||
        std::string_view(backend->GetName()) == "headless")
        return;
    installed = true;
    SetSystemMessageBox([](const cWString& message) { ShowSystemWarning(message); });
    InstallMessageWindowHooks();
    EnableMessageWindows();
}

// One pass of the main loop before it waits: the idle work, and the main-loop callbacks (the save reminder among
// them) while no mouse button is held.
void MainLoopPass() {
    InstallMessageWindows();
    RunIdleCallbacks();
    if (GetHeldButtons() == 0)
        RunMainLoopCallbacks();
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
    seams.mainLoopPass = MainLoopPass;
    SetMainWindowSeams(seams);
    cScreenOutputSeams output;
    output.redrawAllRequesters = [] { RedrawAllRequesters(false); };
    SetScreenOutputSeams(output);
    nToolkit::InstallHooks(&gToolkitHooks);
}

// The main loop runs the scripts dropped on the window, and a grabbed image becomes a custom brush.
void InstallEventRoutingSeams() {
    cToolkitSeams seams;
    seams.runScriptFile = RunScriptFile;
    SetToolkitSeams(seams);
    SetGrabHook(GrabToCustomBrush);
}

// The command texts and scripts of the command line: "cmd=<text>" runs the text, "script=<name>" and ".tlx" names
// run the script. Project files were opened before (OpenProjectFiles); other documents wait for their loaders.
void RunCommandLineScripts() {
    for (int32_t i = 0; i < gFilesToOpen.Count(); ++i) {
        const cWString& name = gFilesToOpen[i];
        if (nWideText::CompareNoCase(name.Text(), u"cmd=", 4) == 0)
            RunCommandToString(cWString(name.Text() + 4));
        else if (nWideText::CompareNoCase(name.Text(), u"script=", 7) == 0)
            RunScriptFile(cFilePath(cWString(name.Text() + 7)));
        else if (cFilePath(name).GetExtensionName().EqualsNoCase(u"tlx"))
            RunScriptFile(cFilePath(name));
    }
}

int32_t RunApplicationStandIn() {
    if (CheckConfigurationFolders() != 0) {
        cConfigManager::Destroy();
        return 1;
    }
    if (!LoadLocalisation()) {
        ShowSystemWarning(u"Local file not found");
        cConfigManager::Destroy();
        return 1;
    }
    SetBlendingModeTextLookup([](uint32_t id) { return cWString(GetLocalizedText(id)); });
    InstallTimeCodeImageHook();
    InstallClipBackgroundLookup();
    SetUndoSettingsAccess(ReadUndoSetting, WriteUndoSetting);
    LoadUndoSettings();
    if (OpenDiskBlockStore() != 0) {
        cConfigManager::Destroy();
        return 1;
    }
    InstallMainWindowHooks();
    InstallCursorShapes();
    InstallInputLocks();
    InstallProgressGauges();
    LoadCurrentColorScheme();
    LoadMagnetSetting();
    LoadBackgroundEffectSettings();
    SetIconFileLoader(LoadDeepImageFile);
    SetIconTheme(GetColorScheme().mIconSet);
    nClipInfo::InstallHooks(&gClipInfo);
    LoadLayerDefaults();
    LoadColorGroupDefaults();

    cNarrowText version(GetProgramVersionShort());
    cNarrowText platform(nOS::GetPlatformName());
    std::printf("%s %s %s\n", version.Data(), GetBuildDate(), platform.Data());
    std::fflush(stdout);

    InstallMainWindowSeams();
    InstallEventRoutingSeams();
    StartSaveAlarm();
    LoadScriptWriteFilePopup();
    RunStartupScripts();
    // Projects named on the command line open before its scripts run, so that a script works on them.
    OpenProjectFiles(gFilesToOpen);
    RunCommandLineScripts();

    // The window and the least main loop, which answers second instances, until the window is closed or the
    // process is asked to end (SIGTERM, SIGINT). Without a display the headless back end stands in.
    AddInputSource(GetHandOverInputSource());
    const int32_t loop = RunStandInMainLoop();

    StopSaveAlarm();
    // The window is gone: messages go back to the system message box, questions to the console.
    DisableMessageWindows();
    nBase::nUserInteraction::SetYesNoHook(nullptr);
    nBase::nUserInteraction::SetChoiceHook(nullptr);
    nBase::nUserInteraction::SetTextHook(nullptr);
    InstallMessageBoxHooks();
    // The projects still open are closed. Nothing in this run can change a project yet, so none holds unsaved work;
    // asking to save modified projects belongs to the application's finishing phase.
    while (CountOpenDocuments() > 0)
        delete GetOpenDocument(0);
    SaveUndoSettings();
    SaveLayerDefaults();
    SaveColorGroupDefaults();
    FreeAllUndoRecords();
    SavePendingColorScheme();
    SaveBackgroundEffectSettings();
    const int32_t saved = SaveSettingsAtExit();
    FreeIconThemes();
    FreeColorSchemeList();
    FreeBackgroundEffect();
    ReleaseTextRenderer();
    nClipInfo::InstallHooks(nullptr);
    nToolkit::InstallHooks(nullptr);
    nBase::nUserInteraction::SetMainWindowHooks(nBase::nUserInteraction::cMainWindowHooks());
    cDiskMap::Shutdown();
    cConfigManager::Destroy();
    return loop == 0 && saved == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    // Messages reach the user from the first step on (standard error until the toolkit's message box exists).
    InstallMessageBoxHooks();
    // The shell has already split the command line: each argument is one word.
    cWStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.AppendDoubling(MultiByteToWString(argv[i], 0));

    cProgramEntrySeams seams;
    seams.queueFileToOpen = [](const cWString& name) { gFilesToOpen.Append(name); };
    seams.runApplication = RunApplicationStandIn;
    seams.queueCommand = [](const cWString& text, std::function<void(const nPlatform::cInstanceAnswer&)> reply) {
        QueueDdeCommand(text, std::move(reply), true, 1);
    };
    seams.requestQuit = [] { SetQuitRequestPending(1); };
    SetProgramEntrySeams(seams);

    return RunProgramEntry(arguments, GetProgramFolder());
}
