#pragma once
// The main menu: an optional strip of eleven menu titles across the top of the main window, drawn by the toolkit.
// Clicking a title builds that menu afresh from the program's current state, pops it up under the title and runs the
// chosen item. This file also owns the main window's title text and the two main settings written at the end.
#include <cstdint>

#include "foundation/wide_string.h"

class cAIMenu;
class cAIRequester;
class cFilePath;

// The title indexes, in the order of the strip.
enum eMainMenuIndex : int32_t {
    kMainMenuFile = 0,
    kMainMenuEdit = 1,
    kMainMenuProject = 2,
    kMainMenuClip = 3,
    kMainMenuLayer = 4,
    kMainMenuImage = 5,
    kMainMenuEffects = 6,
    kMainMenuView = 7,
    kMainMenuWindow = 8,
    kMainMenuCustomPanels = 9,
    kMainMenuHelp = 10,
};
constexpr int32_t kMainMenuCount = 11;
// The localised text of each title, by index.
extern const uint32_t kMainMenuTitleTextIds[kMainMenuCount];
// The strip's docking order and its height in interface units.
constexpr int32_t kMenuStripOrder = 0x10000;
constexpr int32_t kMenuStripHeight = 17;
// The gadget that shows the titles.
constexpr int32_t kMenuStripGadget = 1;

// Reads "UseCorvanaMenu" of section "Main" (any non-zero decimal number is on) and creates or deletes the strip.
void ApplyMenuStripSetting();
// Creates the strip when the setting is on and none exists, then fills the titles; false only when the window could
// not be made.
bool CreateMenuStrip();
// 1 when a strip was deleted, 0 when none existed.
int32_t DeleteMenuStrip();
// (Re)creates the title gadget of the strip; nothing while the strip is not wanted.
void BuildMenuStripTitles(cAIRequester* strip);
// The strip's event callback.
int64_t MenuStripEvent(cAIRequester* strip, uint32_t code, void* data);
// The strip window, null while there is none.
cAIRequester* GetMenuStripWindow();
// The height in pixels of the band the strip takes at the top of the main window; 0 without a strip.
int32_t GetMenuStripBandHeight();
// Whether the strip is wanted (the value of "UseCorvanaMenu").
bool IsMenuStripEnabled();
// The preferences panel sets the wanted state directly.
void SetMenuStripEnabled(bool on);

// The menu of a title index, built from the current state; null for an index outside 0 to 10, when the Effects menu's
// panel does not exist, or when memory is short. The caller deletes it.
cAIMenu* BuildMainMenu(int32_t index);
// Runs the chosen item of a menu. The answer steers the title strip: 0 (for a negative id, an index outside 0 to 10
// or the Effects menu's mode items, 10000 and up) lets it open the menu of the title under the pointer next, 1 stops
// it.
int32_t RunMenuItem(int32_t index, int32_t id);

// Recomputes the main window's title: "*" when the current document has unsaved changes, the document's file path (or
// its title when it has none), " - " and the program title with "CRV" written "Corvana".
void UpdateMainTitle();
// The title UpdateMainTitle sets (also without a main window).
cWString BuildMainTitle();
// Writes "FullScreen" ("on"/"off") and "UseCorvanaMenu" ("1"/"0") into section "Main".
void SaveMainWindowSettings();
