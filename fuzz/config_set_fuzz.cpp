// fuzz-deps: corvana_app
// The configuration set's "config.ini" is a text file users edit, copy between machines and keep from older versions.
// The bytes are read as that file and every loader that reads it at start runs over it as the program runs them: the
// colour scheme, the layer defaults, the temporary folder, the main settings, the window placement (on the headless
// main window), the tablet pens' tool memory, the start-up values and the whole list of settings loaders (new-layer
// presets, display settings, undo cap, colour labels, pen colours, the tools panel, file and text histories, the room
// of "Room"). Nothing is opened: names the settings ask to open are taken off the queue again.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "app/command_line.h"
#include "app/history_lists.h"
#include "app/main_settings.h"
#include "app/pen_colors.h"
#include "app/rooms.h"
#include "app/start_up.h"
#include "app/tablet_tools.h"
#include "document/clip_settings.h"
#include "document/layer_merge.h"
#include "document/layers/layer_presets.h"
#include "foundation/disk_block_store.h"
#include "foundation/wide_string_list.h"
#include "fuzz/config_set_setup.h"
#include "fuzz/fuzz_answers.h"
#include "fuzz/headless_setup.h"
#include "gui/color_scheme.h"
#include "platform/display_headless.h"
#include "shell/main_window.h"
#include "tools/framework/tool_registry.h"
#include "tools/panel/tools_panel.h"

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

void OpenWindow() {
    auto display = std::make_unique<nPlatform::cHeadlessDisplay>(FuzzHeadlessOptions());
    display->UseManualClock(1000);
    SetDisplayBackend(std::move(display));
    Check(CreateMainWindow() != nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 18))
        return 0;
    static const bool ready = [] {
        cFuzzAnswers::Answer(true);
        OpenWindow();
        return true;
    }();
    (void)ready;
    cConfigFile& config = cFuzzConfigSet::Load(data, size);

    LoadCurrentColorScheme();
    for (int32_t i = 0; i < cColorScheme::kColorCount; ++i)
        Check((GetSchemeColor(i) >> 24) == 0xff);
    LoadLayerDefaults();
    LoadTempFolder();
    LoadMainSettings();
    LoadWindowPlacement();
    LoadTabletTools();
    (void)GetStartupMode();
    (void)GetLoadLastProject();
    (void)GetLastProject();
    (void)GetStartupTemplate();
    LoadLayerMergeOptions(config);
    LoadAllSettings();
    (void)nRooms::GetRoomDisplayName(nRooms::GetCurrentRoomName());

    // What the settings queued to be opened is dropped, the tools panel they showed and the tool kinds it made current
    // go as at the end of a run, and the pens' memories are emptied, so that nothing builds up from one input to the
    // next.
    DeleteToolsPanel();
    FreeToolKindTools();
    DestroyToolKinds();
    const_cast<cWStringList&>(GetQueuedFiles()).Clear();
    SetPreferredTempFolder(MultiByteToWString(cFuzzConfigSet::Folder().c_str(), 1));
    cFuzzConfigSet::Load(nullptr, 0);
    LoadTabletTools();
    return 0;
}
