#pragma once
// The global filters frame: a window for a panel that animates through a key list. It wraps the client's own event
// callback and key list, makes the list the active animation panel, and adds above the client's gadgets a header
// with a file menu (load and save key files, export motion, reset) and an apply-path or tools menu, and a row of key
// buttons (create, delete, auto key). Plug-in filters and the pixel tracker open it; one exists at a time. Its place
// and the two file choosers' folders are kept in the section "GlobalFilters". User-interface thread only.
#include <cstdint>

class cAIRequester;
class cAIMenu;
class cKeyList;

using tGlobalFiltersClient = int64_t (*)(cAIRequester* window, uint32_t code, void* data);

// Option bits.
inline constexpr uint32_t kGlobalFiltersNoApplyMenu = 0x02;
inline constexpr uint32_t kGlobalFiltersNoLoadSave = 0x04;
inline constexpr uint32_t kGlobalFiltersNoHeader = 0x08;
inline constexpr uint32_t kGlobalFiltersExport = 0x10;
inline constexpr uint32_t kGlobalFiltersToolsMenu = 0x20;
inline constexpr uint32_t kGlobalFiltersClientFiles = 0x40;
inline constexpr uint32_t kGlobalFiltersInside = 0x80;
// Gadgets of the frame.
inline constexpr int32_t kGlobalFiltersHeader = -2000;
inline constexpr int32_t kGlobalFiltersCreateKey = -2010;
inline constexpr int32_t kGlobalFiltersDeleteKey = -2011;
inline constexpr int32_t kGlobalFiltersAutoKey = -2012;
// Items of the file menu, and the client events the frame sends.
inline constexpr int32_t kGlobalFiltersLoadItem = 11;
inline constexpr int32_t kGlobalFiltersSaveItem = 12;
inline constexpr int32_t kGlobalFiltersResetItem = 20;
inline constexpr int32_t kGlobalFiltersExportItem = 30;
inline constexpr uint32_t kGlobalFiltersLoadEvent = 500;
inline constexpr uint32_t kGlobalFiltersSaveEvent = 501;
inline constexpr uint32_t kGlobalFiltersResetEvent = 503;

void OpenGlobalFiltersPanel(int32_t width, int32_t height, uint32_t flags, tGlobalFiltersClient client, cKeyList* keys,
                            uint32_t options);
void CloseGlobalFiltersPanel();
cAIRequester* GetGlobalFiltersWindow();
// Where the client's own gadgets start: below the header and key row (41 units), or at the top without them.
int32_t GlobalFiltersClientTop();
int64_t GlobalFiltersPanelEvent(cAIRequester* window, uint32_t code, void* data);
// Carries out an item of the file menu on the file (the chooser's answer; none for reset).
bool RunGlobalFiltersFileItem(int32_t item, const char* file);
// The group of a client track (id = -0x10000 - group x 256 - channel), or -1 for a track outside the groups.
int32_t GroupOfTrack(int32_t id);
// Every track of the group takes the key-framer path's track of its channel.
void ApplyPathToGroup(int32_t group, int32_t pathIndex);
// The apply-path menu of the frame's key list: per group the whole-group entries and a submenu per track, each
// listing the key-framer paths; an entry's id is group x 100000 + (0, or 1 + the track's position) x 1000 + path.
void FillApplyPathMenu(cAIMenu& menu);
// Applies an entry of that menu: the whole group in one change, or the one track.
void RunApplyPathChoice(int32_t id);
// Flips the automatic-key switch and shows it on the frame's toggle: the action "LayerAutoKey".
void ToggleAutoCreateKey();
void LoadGlobalFiltersSettings();
void SaveGlobalFiltersSettings();
