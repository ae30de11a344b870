#pragma once
// The light table panel: the floating window in which the user switches the light table and each of its twenty
// levels on and off (also by dragging across the level buttons), sets each level's percentage and the master opacity
// with sliders, chooses the interval and each side's colouring, picks the side colours from the screen, keeps presets,
// and starts, ends and edits the out-of-peg values of the levels. Expanded it shows all of that; collapsed one row of
// level buttons and one of out-of-peg buttons. The window is made (closed) when the settings are loaded and lives
// until they are saved; OpenLTPanel and CloseLTPanel show and hide it. User-interface thread only.
#include <cstdint>

class cAIRequester;
class cPanellighttable;

// Gadget ids of the window.
inline constexpr int32_t kLtPrevModeField = 160;
inline constexpr int32_t kLtPrevSwatch = 155;
inline constexpr int32_t kLtIntervalField = 158;
inline constexpr int32_t kLtPresetsField = 159;
inline constexpr int32_t kLtNextSwatch = 156;
inline constexpr int32_t kLtNextModeField = 161;
inline constexpr int32_t kLtActiveButton = 120;
inline constexpr int32_t kLtOpacitySlider = 122;
inline constexpr int32_t kLtResetOutOfPegs = 172;
inline constexpr int32_t kLtFirstLevelButton = 1000;  // 1000 + slot, slots 0 to 19
inline constexpr int32_t kLtFirstOutOfPegButton = 162; // 172 + index for the indices -10..-1 and 1..10
inline constexpr int32_t kLtLinkAllLabel = 183;
inline constexpr int32_t kLtLinkAllToggle = 184;
inline constexpr int32_t kLtOptionsField = 186;
inline constexpr int32_t kLtXEntry = 191;
inline constexpr int32_t kLtYEntry = 192;
inline constexpr int32_t kLtScaleEntry = 193;
inline constexpr int32_t kLtAngleEntry = 194;
inline constexpr int32_t kLtXDrag = 195;
inline constexpr int32_t kLtYDrag = 196;
inline constexpr int32_t kLtScaleDrag = 197;
inline constexpr int32_t kLtAngleDrag = 198;

// The slider of a level slot: 1022 + 3k for the previous slots k, 125 + 3k for the next slot 10 + k.
int32_t LightTableSliderId(int32_t slot);

// Makes the window (closed) when there is none, with the layout of Expanded, and builds its gadgets.
void CreateLightTableWindow(cPanellighttable& record);
// The named actions: shows the window (made first when there is none) or raises it; hides it.
void OpenLTPanel();
void CloseLTPanel();
// The window's event callback and its handler.
int64_t LightTablePanelCallback(cAIRequester* window, uint32_t code, void* data);
int32_t LightTablePanelEvent(cPanellighttable& record, cAIRequester* window, uint32_t code, void* data);
// Rebuilds every gadget for the current Expanded; sets the gadgets from the record. Nothing without a window.
void BuildLightTablePanel(cPanellighttable& record);
void RefreshLightTableWindow(cPanellighttable& record);
// The out-of-peg buttons ("O" for the value being edited and every value that exists, "." for the others) and, in the
// expanded panel, the out-of-peg editor of the value being edited.
void RefreshOutOfPegPanelButtons(cPanellighttable& record);
void RefreshOutOfPegEditor(cPanellighttable& record);

// The main panel's light-table button follows the window: told of its open (128) and close (129) events. Null
// removes the listener.
void SetLightTablePanelListener(void (*listener)(uint32_t event));
