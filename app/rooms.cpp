/*
 * Carries the live workspace into and out of configuration sections. Saving and loading both
 * broadcast a layout event with a file and a section name, so that windows write or read their own
 * values, while the installed hooks handle docking bins, key bindings, plug-ins and redraws.
 * Switching, start-up, import and export all end in the same save and load pair; they differ in
 * the section and file used and in whether the current room's name changes. That name and the hook
 * pointer are the shared state.
 */
#include "app/rooms.h"

#include "config/config_access.h"
#include "config/config_manager.h"
#include "config/localisation.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/result_code.h"
#include "gui/requester.h"
#include "gui/requester_geometry.h"
#include "mainwindow/keyboard_files.h"
#include "shell/main_window.h"

namespace nRooms {

namespace {

// Display names of "Room-1" to "Room-4" when the section holds no "RoomName".
constexpr int32_t kTextRoomName1 = 75010;
constexpr int32_t kRoomCount = 4;
constexpr char16_t kRoomNameKey[] = u"RoomName";

cRoomHooks gDefaultHooks;
// Not owned and never null: an installed object must outlive its installation, because Hooks()
// dereferences this without a check.
cRoomHooks* gHooks = &gDefaultHooks;
cWString gCurrentRoom;

// The room's number 1 to 4, or 0 for any other name.
int32_t RoomNumber(const cWString& name) {
    for (int32_t number = 1; number <= kRoomCount; ++number) {
        // The match is exact, so "room-1" and "Room-5" both give 0.
        if (name == cWString::Format(u"Room-%d", number)) {
            return number;
        }
    }
    return 0;
}

} // namespace

void cRoomHooks::PerformFullRedraw() {
    if (GetMainDisplay() != nullptr) {
        RedrawAllRequesters(false);
    }
}

void cRoomHooks::SaveKeyTableToSection(cConfigFileInterface& file, const cWString& section, const cWString& prefix) {
    WriteKeyBindings(file, section, prefix);
}

void cRoomHooks::LoadKeyTableFromSection(const cConfigFileInterface& file, const cWString& section,
                                         const cWString& prefix) {
    ReadKeyBindings(file, section, prefix);
}

cRoomHooks& Hooks() {
    return *gHooks;
}

void InstallHooks(cRoomHooks* hooks) {
    gHooks = hooks != nullptr ? hooks : &gDefaultHooks;
}

void SaveRoomTo(const cWString& section, cConfigFileInterface& file) {
    cRoomHooks& hooks = Hooks();
    // The saved order of docked panels is the displayed one.
    hooks.StoreBinPanelOrder();
    // Every window writes its own state under its prefix; the newest window hears it first.
    cAILayoutEvent event;
    event.file = &file;
    event.section = section;
    BroadcastEvent(kLayoutSaveEvent, &event);
    hooks.SaveKeyTableToSection(file, section, cWString(kKeyboardPrefix));
}

void LoadRoomFrom(const cWString& section, cConfigFileInterface& file) {
    cRoomHooks& hooks = Hooks();
    hooks.RequestFullRedraw();
    hooks.LoadKeyTableFromSection(file, section, cWString(kKeyboardPrefix));
    // The narrow text is a temporary that lives only until this call returns, so a hook that keeps
    // it must copy it.
    hooks.SendPluginMessage(kPluginMessageLoadRoom, cNarrowText(section).Data());
    // Windows open, close and move themselves while the bins hold still; the layout follows once at the end.
    hooks.LockLayout();
    hooks.FreezeBins();
    cAILayoutEvent event;
    event.file = &file;
    event.section = section;
    BroadcastEvent(kLayoutLoadEvent, &event);
    hooks.SortBinPanels();
    hooks.UnfreezeBins();
    hooks.OpenBinWindows();
    // The lock is released only after the bins are rebuilt and their windows opened, so the one
    // relayout below sees the final set of windows.
    hooks.UnlockLayout();
    hooks.RelayoutWindows();
    hooks.PerformFullRedraw();
}

void SaveRoom(const cWString& name) {
    cConfigFile* config = cConfigManager::Get()->ConfigFile();
    if (config != nullptr) {
        // This changes the configuration in memory only.
        SaveRoomTo(name, *config);
    }
}

void LoadRoom(const cWString& name) {
    // Unlike SwitchRoom, this does not save the room being left, so its unsaved changes are not
    // written to its section.
    gCurrentRoom = name;
    cConfigFile* config = cConfigManager::Get()->ConfigFile();
    if (config != nullptr) {
        LoadRoomFrom(name, *config);
    }
}

void SwitchRoom(const cWString& name, bool keepLayout) {
    // A copy: the name may be the current room's own text.
    const cWString entered = name;
    if (!gCurrentRoom.IsEmpty()) {
        SaveRoom(gCurrentRoom);
    }
    // With keepLayout the live workspace now belongs to the entered room, and the next switch
    // saves it there over what that room held.
    gCurrentRoom = entered;
    if (!keepLayout) {
        cConfigFile* config = cConfigManager::Get()->ConfigFile();
        if (config != nullptr) {
            LoadRoomFrom(entered, *config);
        }
    }
}

const cWString& GetCurrentRoomName() {
    return gCurrentRoom;
}

bool IsRoomName(const cWString& name) {
    return RoomNumber(name) != 0;
}

cWString GetRoomDisplayName(const cWString& name) {
    const int32_t number = RoomNumber(name);
    if (number == 0) {
        return cWString();
    }
    // The text numbers follow the room numbers: "Room-3" falls back to text 75010 + 3 - 1 = 75012.
    return GetConfigString(name, cWString(kRoomNameKey), GetLocalizedText(uint32_t(kTextRoomName1 + number - 1)));
}

void SetRoomDisplayName(const cWString& name, const cWString& displayName) {
    if (RoomNumber(name) != 0) {
        SetConfigString(name, cWString(kRoomNameKey), displayName);
    }
}

int32_t ExportRoomFile(const cFilePath& path) {
    cConfigFile file(path);
    // The exported file holds the room alone, whatever it held before.
    file.Clear();
    SaveRoomTo(cWString(kExportSection), file);
    return file.Save();
}

int32_t ImportRoomFile(const cFilePath& path) {
    if (!path.IsFile()) {
        return FourCC("open");
    }
    const int64_t size = path.Size();
    if (size < 0) {
        return FourCC("open");
    }
    if (size > kMaxRoomFileSize) {
        return FourCC("size");
    }
    cConfigFile file(path);
    // Every check comes before LoadRoomFrom, so a refused file leaves windows, keys and plug-ins
    // untouched. A file of exactly kMaxRoomFileSize bytes still passes.
    if (!file.HasSection(cWString(kExportSection))) {
        return FourCC("nsec");
    }
    LoadRoomFrom(cWString(kExportSection), file);
    return 0;
}

void ResetRooms() {
    gCurrentRoom = cWString();
}

} // namespace nRooms
