#pragma once
#include <cstdint>

#include "foundation/wide_string.h"

class cAIRequester;
struct cKeyBinding;

// The shortcut configuration panel: a modal window listing every key of the key table with its binding on the left and
// every action, grouped by the group of its label, on the right. It edits a working copy of the key table; confirming
// applies the copy key by key with SetKeyBinding, cancelling drops it. User-interface thread only; one panel at a time.

// The panel's state. The filter and the list offsets are kept from one opening to the next.
struct cShortcutPanelState {
    cKeyBinding* keys = nullptr; // the working copy while the panel runs
    int32_t keyCount = 0;
    int32_t selectedKey = -1;    // index into the working copy
    int32_t selectedAction = -1; // index into the table in use
    cWString filter;
    int32_t keyOffset = 0; // scroll positions of the lists, in interface units
    int32_t actionOffset = 0;
    bool cancelled = false;
    cAIRequester* window = nullptr;
    cAIRequester* keyArea = nullptr;
    cAIRequester* actionArea = nullptr;
    bool assignDisabled = true;
    bool removeDisabled = true;
};
const cShortcutPanelState& GetShortcutPanelState();

// Gadgets of the window.
inline constexpr int32_t kShortcutFileMenu = 55;
inline constexpr int32_t kShortcutFilter = 100;
inline constexpr int32_t kShortcutKeyArea = 11;
inline constexpr int32_t kShortcutKeyScroller = 10;
inline constexpr int32_t kShortcutActionArea = 21;
inline constexpr int32_t kShortcutActionScroller = 20;
inline constexpr int32_t kShortcutAssign = 52;
inline constexpr int32_t kShortcutRemove = 53;
inline constexpr int32_t kShortcutInfo = 54;
inline constexpr int32_t kShortcutConfirm = 30;
inline constexpr int32_t kShortcutCancel = 40;
// Gadgets of the lists: key row i has ids i + 1 (name) and kShortcutItemBase + i (binding); action row i of the table
// in use has kShortcutItemBase + i; group n has the header image n and the name kShortcutGroupNameBase + n.
inline constexpr int32_t kShortcutItemBase = 100001;
inline constexpr int32_t kShortcutGroupNameBase = 200000;
// Items of the file menu.
inline constexpr int32_t kShortcutMenuLoad = 1;
inline constexpr int32_t kShortcutMenuSave = 2;
inline constexpr int32_t kShortcutMenuExport = 3;
inline constexpr int32_t kShortcutMenuDefaults = 4;
inline constexpr int32_t kShortcutMenuClear = 5;

// Copies the key table, runs the window until it closes, then applies the copy unless the panel was cancelled.
void OpenShortcutPanel();
// Rebuilds the table in use and makes the window, its gadgets and both lists; false when the window cannot be made.
bool BuildShortcutPanel();
// The event callbacks of the window and of its two list areas.
int64_t OnShortcutPanelEvent(cAIRequester* window, uint32_t code, void* data);
int64_t OnKeyListEvent(cAIRequester* area, uint32_t code, void* data);
int64_t OnActionListEvent(cAIRequester* area, uint32_t code, void* data);
// Make the gadgets of one list from the state again.
void DrawKeyList();
void DrawActionList();
// Assign needs a key and an action; Remove a key with a list.
void UpdateShortcutButtons();
// Binds the selected key to the selected action; with Ctrl held the action is appended to the key's list.
void AssignShortcut();
void ClearAllShortcuts();
void ResetShortcutToDefault(int32_t row);
// Key capture: selects the key's row; the same row pressed again closes the panel: -1 for Escape (cancel), 1 for
// Enter (confirm); else 0.
int32_t SelectKeyFromEvent(const cWString& keyText, int32_t code, uint32_t modifiers);
// Selects the next key bound to exactly that action, after the selected one, wrapping.
void SelectNextKeyOfAction(const char* name);
// Runs a menu item of the file menu (kShortcutMenu...).
void RunShortcutMenuItem(int32_t item);
