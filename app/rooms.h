#pragma once
// Rooms: four named arrangements of the workspace ("Room-1" to "Room-4"), each a section of the current set's
// "config.ini" holding the keyboard table and every panel's state. Switching saves the workspace into the room left
// and loads the room entered; a room can be exported to and imported from a separate ".ini" file (section "Room").
// User-interface thread only.
#include <cstdint>

#include "foundation/wide_string.h"

class cConfigFileInterface;
class cFilePath;

namespace nRooms {

// The section a room occupies in an exported file.
inline constexpr char16_t kExportSection[] = u"Room";
// The key prefix of the keyboard table's rows in a room section.
inline constexpr char16_t kKeyboardPrefix[] = u"Keyboard-";

// The workspace pieces a room touches that live in subsystems not built yet: docking bins, the window re-layout lock,
// the full redraw, the keyboard table and the plug-in host. Every default does nothing; the subsystems install their
// implementation, tests a recorder. Installing null restores the defaults.
class cRoomHooks {
public:
    virtual ~cRoomHooks() = default;

    // Docking bins: number each bin's panels in their present order; raise and lower every bin's freeze count (a bin
    // whose count returns to zero is rebuilt); sort each bin's panels by their order numbers; open a window for every
    // bin that has panels but none.
    virtual void StoreBinPanelOrder() {}
    virtual void FreezeBins() {}
    virtual void UnfreezeBins() {}
    virtual void SortBinPanels() {}
    virtual void OpenBinWindows() {}
    // Window re-layout: a nesting lock, and placing the docked windows again.
    virtual void LockLayout() {}
    virtual void UnlockLayout() {}
    virtual void RelayoutWindows() {}
    // The full redraw: marked at the start of a load, performed at its end (by default every toolkit window is
    // redrawn).
    virtual void RequestFullRedraw() {}
    virtual void PerformFullRedraw();
    // The keyboard table: writes prefix + key name = the key's action list ("none" without one) for every key, and
    // reads them back (a value "none" in any case clears the binding; missing or empty values keep it). By default
    // the program's key table.
    virtual void SaveKeyTableToSection(cConfigFileInterface& file, const cWString& section, const cWString& prefix);
    virtual void LoadKeyTableFromSection(const cConfigFileInterface& file, const cWString& section,
                                         const cWString& prefix);
    // Sends a message with a narrow text to every loaded plug-in.
    virtual void SendPluginMessage(int32_t message, const char* text) {
        (void)message;
        (void)text;
    }
};
cRoomHooks& Hooks();
void InstallHooks(cRoomHooks* hooks);

// The plug-in message that tells plug-ins a room is being loaded (with its section name).
inline constexpr int32_t kPluginMessageLoadRoom = 320;

// Saves the current room (when there is one) and enters the named room; with keepLayout only the name is recorded and
// nothing is loaded.
void SwitchRoom(const cWString& name, bool keepLayout);
// Makes the room current and loads it from the current set's "config.ini" (start-up).
void LoadRoom(const cWString& name);
// Saves the workspace into that room's section of the current set's "config.ini" (shut-down); the caller saves the
// file.
void SaveRoom(const cWString& name);
// Loads a room from any section of any file without changing the current room name (import).
void LoadRoomFrom(const cWString& section, cConfigFileInterface& file);
// Saves the workspace into any section of any file (export); the caller saves the file.
void SaveRoomTo(const cWString& section, cConfigFileInterface& file);

// The current room's section name; empty before the first room was entered.
const cWString& GetCurrentRoomName();
// "RoomName" of the room's section, by default the localised name of the room; empty for a name other than the four
// rooms.
cWString GetRoomDisplayName(const cWString& name);
// Writes "RoomName" into the room's section; names other than the four rooms are ignored.
void SetRoomDisplayName(const cWString& name, const cWString& displayName);
// True for "Room-1" to "Room-4".
bool IsRoomName(const cWString& name);

// Export and import of the present workspace through a ".ini" file chosen by the user. Export replaces the file with
// one holding section "Room" alone, through the safe save: 0, or the save's code (the old file stays). Import
// reads a file of at most kMaxRoomFileSize bytes that has section "Room": 0, 'open' when it cannot be read, 'size'
// when it is too large, 'nsec' without the section (nothing loaded in each case).
inline constexpr int64_t kMaxRoomFileSize = 4 * 1024 * 1024;
int32_t ExportRoomFile(const cFilePath& path);
int32_t ImportRoomFile(const cFilePath& path);

// Forgets the current room (tests and the end of the run).
void ResetRooms();

} // namespace nRooms
