#pragma once
// The flip panel: a small tool window that selects one flip of the list, creates and deletes flips, and shows the
// settings of the selected flip in a dialog of its kind. One panel for the program, made at start-up after the flips
// are loaded and deleted at the end of the run; the actions OpenFlipOptions, CloseFlipOptions and ToggleFlipOptions
// show, hide and toggle it. Its selected index is stored as "CurrentFlipIndex" of section "PanelFlip".
// User-interface thread only.
#include <cstdint>

class cAIRequester;
class cFlip;

class cPanelFlip {
public:
    static void Create();
    static void Destroy();
    static void Show();
    static void Close();
    static void Toggle();
    static bool IsVisible();
    // The window's gadgets built again from the list and the selected flip.
    static void Rebuild();

    static cAIRequester* window;
    static cAIRequester* area;
    static int32_t current;
};

// The height of the settings dialog of the flip (the window is 32 units taller).
int32_t GetFlipDialogHeight(const cFlip& flip);

// Gadget ids of the panel's first row and of its dialog area.
inline constexpr int32_t kFlipPanelChooser = 1;
inline constexpr int32_t kFlipPanelArea = 3;
