#pragma once
// The draw smoothing panel: a small floating window that shows and edits the settings record of the line smoothing
// (the method, the strength and the four switches), the load and save of that record in section "ShapeSettings" of
// the configuration, and the script command cv_drawsmoothing. The window is made once at start-up, closed, and
// deleted at the end of the run; closing it only hides it. Every setter of the record rebuilds the gadgets, so the
// window always shows the current values. User-interface thread only.
#include <cstdint>

class cAIMenu;
class cAIRequester;
class cCommandContext;
class cWString;

// Gadget ids of the window.
inline constexpr int32_t kLineSmoothingActiveToggle = 1;
inline constexpr int32_t kLineSmoothingActiveLabel = 2;
inline constexpr int32_t kLineSmoothingTypeField = 3;
inline constexpr int32_t kLineSmoothingTypeLabel = 4;
inline constexpr int32_t kLineSmoothingRealTimeToggle = 5;
inline constexpr int32_t kLineSmoothingRealTimeLabel = 6;
inline constexpr int32_t kLineSmoothingHudToggle = 7;
inline constexpr int32_t kLineSmoothingHudLabel = 8;
inline constexpr int32_t kLineSmoothingCatchUpToggle = 9;
inline constexpr int32_t kLineSmoothingCatchUpLabel = 10;
inline constexpr int32_t kLineSmoothingValueEntry = 11;
inline constexpr int32_t kLineSmoothingValueLabel = 12;
inline constexpr int32_t kLineSmoothingValueDrag = 13;

// Start-up: makes the window (closed) when there is none, then reads the six settings from the configuration.
void LoadLineSmoothingSettings();
// The end of the run: writes the six settings and deletes the window.
void SaveLineSmoothingSettings();
// Closes an open window, opens a closed one, then lets the main panel's button follow; without a window only the
// button is refreshed.
void ToggleLineSmoothingPanel();
bool IsLineSmoothingPanelOpen();
// Makes the gadgets again from the settings; nothing without a window.
void RefreshLineSmoothingPanel();
// The window, or null while there is none.
cAIRequester* GetLineSmoothingPanel();
int64_t LineSmoothingPanelEvent(cAIRequester* window, uint32_t code, void* data);

// The script command cv_drawsmoothing: up to six words (active, real time, value, overlay, method, catch-up) change
// the settings; the answer is the settings as they were before.
void CvDrawSmoothing(cCommandContext& context, const cWString& arguments);
// Puts the command into the command table.
void InstallLineSmoothingCommand();

namespace nLineSmoothingPanel {
// The main panel's draw smoothing button follows the window's open state; its owner installs the refresh (null
// removes it).
void SetButtonRefresh(void (*refresh)());
// The popup of the method menu at the method field: the chosen id or -1. Null restores the toolkit's popup.
using tPopupMenu = int32_t (*)(cAIMenu* menu, int32_t current, cAIRequester* window, int32_t gadget);
void SetMenuPopup(tPopupMenu popup);
} // namespace nLineSmoothingPanel
