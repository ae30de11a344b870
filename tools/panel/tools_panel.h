#pragma once
// The tools panel: one toolkit window in which the current tool shows its settings. For the brushes it carries a frame
// of ten tool buttons, the drawing-mode field and the choice between the tool's settings and the tool bin, above an
// area that the brush fills with its own gadgets. Switching tools rebuilds the area through the registry's panel
// hooks, which the application forwards to the functions here. User-interface thread only.
#include <cstdint>

#include "config/config_access.h"
#include "gui/requester.h"

// Gadget ids of the brush frame.
inline constexpr int32_t kToolsPanelModeField = 3;
inline constexpr int32_t kToolsPanelFirstToolButton = 10; // 10 to 19
inline constexpr int32_t kToolsPanelLastToolButton = 19;
inline constexpr int32_t kToolsPanelTabs = 20;
inline constexpr int32_t kToolsPanelSeparator = 21;
inline constexpr int32_t kToolsPanelArea = 100;
// Height in interface units of the brush frame above the area, and the window's width.
inline constexpr int32_t kToolsPanelBrushFrameHeight = 105;
inline constexpr int32_t kToolsPanelWidth = 191;

// The window, made (closed, without gadgets) on the first call; null when it cannot be made.
cAIRequester* CreateToolsPanel();
// The window, or null while it does not exist.
cAIRequester* GetToolsPanelWindow();
// The brush layout with the tool's settings shown: the frame and below it an area of the height (interface units)
// whose events go to the callback with the user data. The window is made when needed and opened; the area, or null.
cAIRequester* OpenBrushPanel(int32_t height, tAIEventCallback callback, void* userData);
// The same layout with the tool bin shown (TABS 1): the window's height follows its resizing.
cAIRequester* OpenBrushBinPanel(int32_t height, tAIEventCallback callback, void* userData);
// The layout of a shape tool's settings: no tool buttons or tabs, only the area of the height (interface units) at
// the top of the window; the camera, crop, zoom, grid, auto-paint and texturizer tools. The area, or null.
cAIRequester* OpenToolSettingsPanel(int32_t height, tAIEventCallback callback, void* userData);
// The same with the drawing-mode field above the area: the panning, position, brush-cut, selection, flood-fill and
// wrap tools.
cAIRequester* OpenToolSettingsPanelWithMode(int32_t height, tAIEventCallback callback, void* userData);
// True while the window shows a shape tool's settings layout rather than the brush layout.
bool ToolsPanelShowsShapeTool();
// The area of the open layout, or null.
cAIRequester* GetToolsPanelArea();

// Opens the existing window; hides the window and removes its gadgets (action "CloseToolPanel").
void OpenToolsPanel();
void CloseToolsPanel();
bool ToolsPanelExists();
bool IsToolsPanelOpen();
void RemoveToolsPanelGadgets();
// Gadget 3 shows the current drawing-mode label when the window exists.
void RefreshToolsPanelModeLabel();
// Marks the button of the kind as selected and the others not (2 and 12 give button 11, 13 and 14 give 16).
void RefreshToolButtons(int32_t kindNumber);
void RefreshToolButtonsForCurrent();
// 0 while the brush layout shows the tool's settings, 1 for the tool bin.
int32_t GetToolsPanelTabs();
// The current tool's settings (action "OpenToolPanel"): without a current shape the airbrush is selected first
// (nothing more when that fails); then the current tool builds its panel through the current shape's context and the
// window is opened.
void ShowToolPanel();
// The panel's settings in section "ToolsReq" of the file (null: the current set's "config.ini"). Loading reads the
// remembered position (kept inside the main window's screen surface), KeepToolBinMode and TABS, and shows the panel
// when "Display" is "ON". Saving deletes a window that still exists and then writes "Display" = "ON"; the position,
// TABS and KeepToolBinMode are always written.
void LoadToolsPanelSettings(tConfigFileHandle file);
void SaveToolsPanelSettings(tConfigFileHandle file);
// The remembered position in interface units.
int32_t GetToolsPanelX();
int32_t GetToolsPanelY();
// Deletes the window (the end of the run).
void DeleteToolsPanel();
// Who hears that the window opened (event 128) or closed (129): the main window's panel state, installed by the
// application; null hears nothing.
using tToolsPanelStateListener = void (*)(uint32_t event);
void SetToolsPanelStateListener(tToolsPanelStateListener listener);
int64_t ToolsPanelEvent(cAIRequester* window, uint32_t code, void* data);
