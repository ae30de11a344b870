#pragma once
// The menus that offer the colour groups of a set and the modal window that edits their names and colours. The set
// lives in the document layer, which knows nothing of the toolkit; these take the set as their first argument.
#include <cstdint>

class cAIMenu;
class cLayerColorGroups;
class cRGBABlock;

// Modes of a menu's first item: the name of entry 0, or the text "no colour group".
constexpr int32_t kColorGroupFirstItemName = 0;
constexpr int32_t kColorGroupFirstItemNoGroup = 1;
// The item of a group menu that opens the colour groups window, counted from the menu's first id.
constexpr int32_t kColorGroupEditItem = 14;

// The swatches shown as the menu items' icons: one image per group 1 to 12 of 14 x 14 interface units filled with
// the group's colour. Building frees the old ones first; they stay until freed, so a menu showing them must be done
// before they are freed. GetColorGroupSwatch gives null outside 1 to 12 or while none are built.
void BuildColorGroupSwatches(const cLayerColorGroups& groups);
void FreeColorGroupSwatches();
cRGBABlock* GetColorGroupSwatch(int32_t index);

// Adds the first item (entry 0's name, or "no colour group" in mode 1) with the first id, the groups 1 to 12 with
// the first id plus their index and their swatch, a separator and the item that edits the groups (first id plus 14).
// The current index is marked; with disableProtected the protected groups are disabled (and never marked). Builds the
// swatches, which the caller frees when the menu is done.
void FillMenu(const cLayerColorGroups& groups, cAIMenu& menu, int32_t current, int32_t firstId, bool disableProtected,
              int32_t firstItemMode);
// Shows the groups at the pointer: the chosen index 0 to 12, or -1 for no choice, a disabled item or the edit item,
// which opens the colour groups window on the set.
int32_t ChooseGroup(cLayerColorGroups& groups, int32_t current, bool disableProtected);

// The modal colour groups window on the set: names and colours of groups 1 to 12 are edited in copies and written to
// the set by OK (or "set as default", which also makes them the defaults); Cancel and Escape leave the set as it was,
// and the window's reset puts the set back to the defaults.
void OpenColorGroupsPanel(cLayerColorGroups& groups);
