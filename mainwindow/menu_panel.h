#pragma once
// The menu panel: the program's tool bar. Docked, it is a bar across the top of the main window below the menu
// strip, with one tab per open document right of its buttons; floating, a small window of three rows of buttons
// with a button that pops up the list of open documents. Its buttons run the actions of the action table; their
// tooltips name the action, so that the shortcut bound to it shows. It also runs the periodic update that keeps the
// title, the document tabs and the preview-building gauge current. User-interface thread only.
#include <cstdint>

#include "foundation/wide_string.h"

class cAIRequester;
class cStoryboard;

// The configuration section and the layout key prefix of the panel.
inline constexpr const char16_t* kMenuPanelSection = u"MainMenuBar";
inline constexpr const char16_t* kMenuPanelLayoutPrefix = u"MainMenuBar-";

// Gadget ids of the panel.
inline constexpr int32_t kMenuPanelGrip = 550;
inline constexpr int32_t kMenuPanelTabs = 667;
inline constexpr int32_t kMenuPanelSeparator = 668;
inline constexpr int32_t kMenuPanelDocumentButton = 340;
inline constexpr int32_t kMenuPanelShareButton = 330;

// Heights of the two modes and the docked bar's place among the windows along the top edge (the menu strip has
// 0x10000, so the bar sits below it), in interface units.
inline constexpr int32_t kMenuPanelDockedHeight = 34;
inline constexpr int32_t kMenuPanelFloatingHeight = 90;
inline constexpr int32_t kMenuPanelDockingOrder = 0x20000;

// One button of the panel: id, icon, tooltip text id, the action whose shortcut the tooltip shows, and the actions
// a release runs (left button, other buttons; null: none).
struct cMenuPanelButton {
    int32_t id;
    const char16_t* icon;
    uint32_t helpText;
    const char* helpAction;
    const char* leftAction;
    const char* otherAction;
};
// The buttons in the docked bar's order, ended by an all-zero row. The document button (340) is not among them.
extern const cMenuPanelButton kMenuPanelButtons[];
const cMenuPanelButton* FindMenuPanelButton(int32_t id);

// Reads "DockingMode" of section "MainMenuBar" (default the current mode), then creates the panel.
void LoadMenuPanelSetting();
// Deletes the window, then writes "DockingMode" = "1" or "0".
void SaveMenuPanelSetting();
// Creates the window in the current mode, lays it out and opens it; nothing when it exists.
void CreateMenuPanel();
// Creates all gadgets of the window in the current mode.
void LayoutMenuPanel(cAIRequester* window);
// The operations of OpenMenuPanel, CloseMenuPanel and ToggleMenuPanel.
void ShowMenuPanel();
void CloseMenuPanel();
void ToggleMenuPanel();
// The periodic update: the modified mark of the current document, the tabs, the gauge (shown in the info bar) and the
// share button. The toggle buttons show the panel toggles' remembered states.
void UpdateMenuPanel();
// Schedules the gauge a second from now; with now, runs the update at once.
void RequestMenuPanelUpdate(bool now);
void MarkDocumentTabsDirty();
void MarkShareStateDirty();
// The window's event callback.
int64_t MenuPanelEvent(cAIRequester* window, uint32_t code, void* data);

// The window, or null; the mode; whether it is open (the Window menu's tick).
cAIRequester* GetMenuPanelWindow();
bool IsMenuPanelDocked();
bool IsMenuPanelOpen();
// The band the panel takes: its height in interface units (34 docked, 90 floating), and the docked bar's x where the
// document tabs begin.
int32_t GetMenuPanelHeight();
int32_t GetMenuPanelButtonsEnd();
// The floating window's place in units: x, y and width.
void GetMenuPanelFloatingPlace(int32_t* x, int32_t* y, int32_t* width);

// The title a document has in the tabs and in the document popup: "*" before it while it has unsaved changes.
cWString MenuPanelDocumentTitle(cStoryboard* document);
// The gauge value from the ready preview frames and the frames to build: 0 when there are none or preview rendering
// is off, full as soon as no more than 3 frames are missing.
double ComputePreviewGauge(int32_t ready, int32_t total, bool renderingEnabled);
// Starts the panel in the running program: reads its setting and creates it, and runs its update from the main loop.
void StartMenuPanel();

namespace nMenuPanel {

// What the panel needs of subsystems that are not in the program yet. Every member may stay null: the default
// written beside it is used.
struct cMenuPanelHooks {
    // Creates the docked bar along the top edge of the main window below the windows of a lower docking order, over
    // the full width and `height` units high (default: a frameless window at the top of the screen, below the main
    // menu's strip).
    cAIRequester* (*createEdgeWindow)(int32_t order, int32_t height,
                                      int64_t (*callback)(cAIRequester*, uint32_t, void*)) = nullptr;
    // The number of frames whose preview image is ready, of the document (default: 0).
    int32_t (*countReadyPreviewFrames)(cStoryboard* document) = nullptr;
    // The remote control's play scope: 2 plays the current clip only (default: 0, the whole storyboard).
    int32_t (*getPlayScope)() = nullptr;
    // True when a share user holds an item whose three state flags are all clear (default: false; the share
    // services are not in the program).
    bool (*hasNewShareItem)() = nullptr;
    // A new incoming item was found: the callout next to the share button unless the share services panel is open,
    // and a refresh of the share services manager (default: nothing).
    void (*announceNewShareItem)(cAIRequester* window, int32_t buttonId) = nullptr;
    // Asks the question of a tab's close box: 1 close without saving, 3 save and close, else keep (default: the
    // toolkit's three-button question).
    int32_t (*askCloseUnsaved)(const cWString& message, const cWString& first, const cWString& second,
                               const cWString& third) = nullptr;
};
void SetHooks(const cMenuPanelHooks& hooks);
const cMenuPanelHooks& Hooks();

// Back to the start state: no window, docked, the floating place (100, 100, 188) (tests).
void ResetMenuPanel();

} // namespace nMenuPanel
