#pragma once
// Drawing modes: every tool paints its coverage through a drawing mode, a small code that selects the paint context's
// span kernel (colour, behind, erase, shade, light and the rest). The current tool holds its code in drawingMode. This
// file keeps the catalogue of modes as item lists of the toolkit's menu format (localised labels for menus, fixed
// script names for scripts and presets, action names for the keyboard shortcuts), changes the current tool's mode,
// steps through the modes, shows the mode menu and resolves mode names given by scripts and presets.
//
// A tool may carry two lists of its own, parallel entry for entry: a menu list in modeList (localised labels) and a
// name list in modeList2 (script names), both cAIMenuItem arrays ended by an item whose label is null; an item's id is
// the mode code. Both null means the tool uses the long lists. The lists are built once, on first use, and kept for
// the run. User-interface thread only.
#include <cstdint>

#include "foundation/wide_string.h"

class cTool;
struct cAIMenuItem;

// The custom blending mode: in no list, labelled and named "Custom".
inline constexpr int32_t kDrawingModeCustom = 40;
// The number of entries of the long and the short lists.
inline constexpr int32_t kLongDrawingModeCount = 29;
inline constexpr int32_t kShortDrawingModeCount = 14;
// Flags of the list items.
inline constexpr uint32_t kDrawingModeTicked = 0x1;
inline constexpr uint32_t kDrawingModeUnavailable = 0x8;

// The long menu list: 29 entries with localised labels; with withActions every entry carries the name of its action
// ("Drawing Mode 1" ...), else none. Each call makes the merge entry (code 1) unavailable while a current shape exists
// and the main paint context has no spare image, and available otherwise.
cAIMenuItem* BuildDrawingModeMenu(bool withActions);
// The short menu list (14 entries, the long entries with the codes of the short name list), its actions numbered in
// its own order.
cAIMenuItem* BuildShortDrawingModeMenu(bool withActions);
// The long and the short name lists: the same entries with the script names as labels and no actions.
cAIMenuItem* GetDrawingModeScriptNames();
cAIMenuItem* GetShortDrawingModeScriptNames();
// The current tool's menu list, or the long menu list with actions when it has none (or there is no current tool).
cAIMenuItem* GetCurrentDrawingModeMenu();
// The names scripts give the current tool's modes: its name list (its menu list when it has no name list), or the
// long name list when it has no lists of its own or there is no current tool.
const cAIMenuItem* GetCurrentDrawingModeList();

// Changes the current tool's mode: nothing for a negative code, without a current tool or when the tool already has
// the code. The code is not checked against the tool's lists. The change is announced with its before notice; while
// a current shape exists the main paint context takes the mode's span kernel and the change's own notice follows
// (and a tool made current by a shape gets the whole clip handed to the shape again).
void SetDrawingMode(int32_t code);
// The entry point of scripts and actions; the same as SetDrawingMode.
void SelectDrawingMode(int32_t code);
// The first entry of the current tool's list becomes its mode; nothing without a current tool.
void SelectDefaultDrawingMode();
// The code of the first entry of the tool's own list (the long list when it has none); -1 for no tool.
int32_t GetToolDefaultDrawingMode(const cTool* tool);
// The entry after (before) the current tool's one in its list, the first after the last (the last before the first);
// unavailable entries are not skipped. Nothing when the tool's code is in no entry.
void SelectNextDrawingMode();
void SelectPreviousDrawingMode();
// The code of entry index (0-based) of the current tool's list; 0 without a current tool; -1 past the end of the list,
// except that index 22 gives 38 (diff) when the list holds that code.
int32_t GetDrawingModeCodeByIndex(int32_t index);

// The label of the current tool's mode for the tools panel and the status bar: empty without a current tool, "Custom"
// for code 40, else the label of the entry with the code, or of the first entry when none has it.
cWString GetCurrentDrawingModeLabel();
// The script name of the current tool's mode, as GetToolDrawingModeName gives it for the current tool.
cWString GetCurrentDrawingModeName();
// The script name of the tool's mode: empty for no tool, "Custom" for code 40, else the text of the entry with the
// code in the tool's name list (its menu list when it has no name list, the long name list when it has no menu
// list), or of the first entry when none has it.
cWString GetToolDrawingModeName(const cTool* tool);

// The mode menu of the tools panel: the current tool's list with the entry of its code ticked, opened with that entry
// (else the first) under the pointer. The chosen code becomes the tool's mode and is returned; a cancelled menu or an
// unavailable entry gives -1 and changes nothing. 0 without a current tool.
int32_t PopupDrawingModeMenu();
