#pragma once
// The modal window that edits the program-wide list of new-layer presets: a menu of the presets, every field of the
// current preset, its action's shortcut, and a button that makes a layer from it. Edits act on the live list; Cancel
// and Escape put back the list as it was when the window opened.
#include <cstdint>

class cAIRequester;
class cNewLayerPreset;

// The panel object of one opening: the window while it is open.
class cPanelNewLayerPreset {
public:
    cPanelNewLayerPreset() = default;
    virtual ~cPanelNewLayerPreset();
    cPanelNewLayerPreset(const cPanelNewLayerPreset&) = delete;
    cPanelNewLayerPreset& operator=(const cPanelNewLayerPreset&) = delete;

    cAIRequester* mWindow = nullptr;
};

// The preset every field shows and edits, kept from one opening to the next; null for none.
cNewLayerPreset* GetCurrentNewLayerPreset();
void SetCurrentNewLayerPreset(cNewLayerPreset* preset);

// Backs the list up, opens the window and runs it until it closes.
void OpenNewLayerPresetPanel();
// Sets every gadget from the current preset.
void RefreshNewLayerPresetPanel(cAIRequester* window);
// The window's event callback.
int64_t NewLayerPresetPanelCallback(cAIRequester* window, uint32_t code, void* data);

// The keyboard configuration window, which the shortcut button opens; installed by the keyboard configuration when
// it exists (until then the button only refreshes the shortcut).
using tOpenKeyboardConfiguration = void (*)();
void SetKeyboardConfigurationOpener(tOpenKeyboardConfiguration opener);
// Whether the layer panel's exposure-sheet option is on (the type menu then offers XSheet layers); installed by the
// layer panel. Default: off.
using tIsXSheetOptionOn = bool (*)();
void SetXSheetOptionQuery(tIsXSheetOptionOn query);
