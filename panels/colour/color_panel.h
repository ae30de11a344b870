#pragma once
// The colour panel: a dockable window with the A and B swatches (the edited pen framed), the two pick buttons, the
// colour history field, the swap button, the mode field and a content area that shows one colour sub-panel at a time
// (see color_sub_panel.h). The window is made once by the settings load at start-up and deleted by the settings save
// at shut-down; in between it is only opened and closed, and it is rebuilt from scratch on every resize, which is
// also how a mode switch takes effect. User-interface thread only.
#include <cstdint>

#include "foundation/wide_string.h"
#include "image/rgba_block.h"

class cAIRequester;

// Gadget ids of the panel window.
inline constexpr int32_t kColorPanelModeField = 10;
inline constexpr int32_t kColorPanelSeparator = 11;
inline constexpr int32_t kColorPanelContent = 12;
inline constexpr int32_t kColorPanelASwatch = 20;
inline constexpr int32_t kColorPanelHistoryField = 21;
inline constexpr int32_t kColorPanelSwapButton = 22;
inline constexpr int32_t kColorPanelBSwatch = 23;
inline constexpr int32_t kColorPanelEditedFrame = 24;
inline constexpr int32_t kColorPanelPickAButton = 30;
inline constexpr int32_t kColorPanelPickBButton = 35;

class cAIMenu;

namespace nColorPanel {

// What the panel reaches outside its folder. The defaults do nothing and choose nothing; the application installs
// its implementation at start-up, tests a recorder. Installing null restores the defaults.
class cColorPanelHooks {
public:
    virtual ~cColorPanelHooks() = default;
    // The panel opened (true) or closed: the main window's Window menu tick and the menu panel's button follow.
    virtual void SetColorPanelButton(bool on) { (void)on; }
    // Pops up the mode menu at the mode field: the modes' names in order with their mode numbers as ids, the current
    // one checked. The chosen id, or -1 when the menu was cancelled.
    virtual int32_t PopupModeMenu(cAIRequester* window, const int32_t* modes, int32_t count, int32_t current);
};
cColorPanelHooks& Hooks();
void InstallHooks(cColorPanelHooks* hooks);
// The items of the mode menu: one plain choice per mode, the current one marked.
void BuildModeMenu(cAIMenu& menu, const int32_t* modes, int32_t count, int32_t current);

} // namespace nColorPanel

// The order of the mode menu: the empty sub-panel first, then modes 0 to 5.
inline constexpr int32_t kColorModeMenuOrder[] = {7, 0, 1, 2, 3, 4, 5};
// The name text of a mode (the empty text for mode 6 and anything out of range).
const cWString& GetColorModeName(int32_t mode);

// Opens the panel in the mode (-1: the current one), making the window when it does not exist; an open window is
// raised. CloseColorPickerPanel closes it when it exists.
void OpenColorPickerPanel(int32_t mode);
void CloseColorPickerPanel();
bool IsColorPickerPanelOpen();
// Makes the window once: docked into bin 1 and opened when the bins exist, else closed.
void CreateColorPickerPanel();
// Deletes the window (its layout is saved through the toolkit's layout event).
void DeleteColorPickerPanel();
// Rebuilds the window's gadgets and the shown sub-panel for the window's current size.
void BuildColorPickerPanel();
// Switches the shown sub-panel: nothing while the scribble colours are shown, for mode 6 or a mode outside 0..7;
// else the window takes the mode's size (which rebuilds it).
void SelectColorPickerTab(int32_t mode);
void SetScribbleColorsMode(bool on);
bool IsScribbleColorsMode();
// Resizes the window around a sub-panel's content (interface units).
void FitColorPickerPanel(int32_t contentWidth, int32_t contentHeight);
int32_t GetColorPickerPanelMode();
// The window and its content area, or null.
cAIRequester* GetColorPickerPanel();
cAIRequester* GetColorPickerContentArea();
// The requested size the window keeps between modes (pixels).
int32_t GetColorPickerRequestedWidth();
int32_t GetColorPickerRequestedHeight();
int64_t ColorPickerPanelEvent(cAIRequester* window, uint32_t code, void* data);

// The refresh after a pen colour change: the HSL copy, the swatches, the info text, and the shown sub-panel unless
// the view refresh is suspended. Nothing without the window.
void OnPenColorChanged();
// Hands the info text of the edited colour to the shown sub-panel (modes 1 to 5 and the scribble colours).
void UpdateColorInfoText();

// Section "ColorPicker" of the current configuration set, and every sub-panel's own settings.
void LoadColorPickerSettings();
void SaveColorPickerSettings();

// Back to the start state without a window: mode 4, info mode 0, requested size 191 x 95 (tests).
void ResetColorPickerPanel();
