#pragma once
// The main panel: the small docked window from which the artist chooses the current shape. Two rows of six shape
// gadgets, a separator, and a row of five buttons (clear the image, the line smoothing panel, the recent tools, the
// animation paper, the stencil). It keeps the shape choices in section "MainPanel" of the configuration and its
// placement in room layouts under the prefix "MainPanel-". User-interface thread only.
#include <cstdint>

class cAIRequester;
class cRGBABlock;

// Gadget ids of the panel besides the shape gadgets.
constexpr int32_t kMainPanelSeparatorId = 60;
constexpr int32_t kMainPanelStencilId = 45;
constexpr int32_t kMainPanelPaperId = 91;
constexpr int32_t kMainPanelToolHistoryId = 92;
constexpr int32_t kMainPanelLineSmoothingId = 93;
constexpr int32_t kMainPanelClearId = 90;

// The parts of the program the panel asks, installed by their owners. Without them the panel shows its buttons
// unselected, has no recent-tool icon, and a button whose operation is missing says in the info bar that it is not
// available yet. The panel reports its showing and closing to the panel toggles itself.
struct cMainPanelHooks {
    // The tool framework's animation paper and stencil states, and switching the paper off.
    bool (*isPaperOn)() = nullptr;
    void (*switchPaperOff)() = nullptr;
    bool (*isStencilOn)() = nullptr;
    // Fills the current images with the secondary (B pen) colour.
    void (*clearImagesWithSecondaryColor)() = nullptr;
    // The tool history: its popup at the panel's button, and a copy of the most recent tool's icon (the caller owns
    // it; null when there is none).
    void (*showToolHistoryPopup)(cAIRequester* panel, int32_t gadgetId) = nullptr;
    cRGBABlock* (*getToolHistoryIconCopy)() = nullptr;
    // The line smoothing panel: whether it is open, and opening or closing it.
    bool (*isLineSmoothingPanelOpen)() = nullptr;
    void (*toggleLineSmoothingPanel)() = nullptr;
    // The custom panels' buttons that show the recent tools.
    void (*refreshCustomPanelToolButtons)() = nullptr;
};
void SetMainPanelHooks(const cMainPanelHooks& hooks);

// The panel's window; null while it does not exist.
cAIRequester* GetMainPanel();

// Creates and builds the window (docked in bin 1 when there is one) and opens it; nothing when it exists.
void CreateMainPanel();
// Removes and re-creates every gadget of the window.
void BuildMainPanel(cAIRequester* requester);
// The action OpenMainPanel: raises an open window, shows a closed one, creates and opens a missing one.
void OpenMainPanelWindow();
// The action CloseMainPanel.
void CloseMainPanelWindow();
// Rebuilds the window when it exists, else creates and opens it.
void RebuildMainPanel();
// The current layer changed: on a Scribbles layer the paper goes off and a shape the layer does not allow gives way
// to the freehand line; then the window is rebuilt.
void RefreshMainPanelForLayer();
// Set the selected state of the line smoothing, paper and stencil buttons from their owners' states.
void RefreshLineSmoothingButton();
void RefreshPaperButton();
void RefreshStencilButton();
// The tool history changed: the recent-tool button takes the new icon at the window's next pointer event.
void MarkToolHistoryChanged();

// Start-up (configuration phase): creates the window and selects the saved shapes.
void LoadMainPanelSettings();
// The end of the run: deletes the window and saves the shape choices.
void SaveMainPanelSettings();

// The window's event callback.
int64_t MainPanelCallback(cAIRequester* requester, uint32_t code, void* data);

// The window's frame on the screen (pixels), so that other windows can be laid out around it; false while it does
// not exist or is closed.
bool GetMainPanelFrame(int32_t* x, int32_t* y, int32_t* width, int32_t* height);
