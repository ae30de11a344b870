// Program entry. A second instance hands its command line to the running one and ends. The first instance finds its
// installation, takes the configuration root and set into use (making them on the first start), queues the names of
// its command line, loads the localised texts, prints the version line, opens its window and runs until it is closed.
#include <cstdio>

#include "app/config_access.h"
#include "app/config_manager.h"
#include "app/localisation.h"
#include "app/product.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/system_folders.h"
#include "foundation/system_info.h"
#include "foundation/wide_string.h"
#include "foundation/wide_string_list.h"
#include "document/undo.h"
#include "image/blending_modes.h"
#include "platform/instance_link.h"
#include "shell/input_queue.h"
#include "shell/main_window.h"
#include "shell/program_entry.h"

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

int32_t RunApplicationStandIn() {
    const bool localised = LoadLocalisation();
    SetBlendingModeTextLookup([](uint32_t id) { return cWString(GetLocalizedText(id)); });
    SetUndoSettingsAccess(ReadUndoSetting, WriteUndoSetting);
    LoadUndoSettings();

    cNarrowText version(GetVersionText(7));
    cNarrowText platform(nOS::GetPlatformName());
    std::printf("Corvana Studio %s %s\n", version.Data(), platform.Data());
    std::fflush(stdout);

    // The window and the least main loop, which answers second instances, until the window is closed or the
    // process is asked to end (SIGTERM, SIGINT). Without a display the headless back end stands in.
    AddInputSource(GetHandOverInputSource());
    const int32_t loop = RunStandInMainLoop();

    SaveUndoSettings();
    FreeAllUndoRecords();

    int32_t result = 0;
    cConfigManager* manager = cConfigManager::Get();
    if (cConfigFile* config = manager->ConfigFile()) {
        if (config->SaveIfModified() != 0)
            result = 1;
    }
    cConfigManager::Destroy();
    return localised && loop == 0 ? result : 1;
}

} // namespace

int main(int argc, char** argv) {
    // The shell has already split the command line: each argument is one word.
    cWStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.Append(MultiByteToWString(argv[i], 0));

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
