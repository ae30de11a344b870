#pragma once
// The layer panel: the one window that shows a view of the current clip next to the canvas. It floats, or is docked
// at the bottom or the right edge of the main window; docked and pinned it keeps its band of the main window (the
// free main area, where the canvas lies, ends at it), docked and unpinned it folds to a strip and unfolds above the
// canvas. Docked, its header holds the grip, the tab choice, the title strip and the pin button; its content area
// shows the timeline tab, the clip panel. The module also holds the panel's settings and the entry points through
// which the rest of the program asks the clip panel to redraw. One panel for the program; user-interface thread only.
#include <cstdint>

class cAIRequester;
class cAILayoutRect;

// Gadget ids of the layer panel window.
inline constexpr int32_t kLayerPanelTabs = 200;
inline constexpr int32_t kLayerPanelSeparator = 201;
inline constexpr int32_t kLayerPanelGrip = 202;
inline constexpr int32_t kLayerPanelNameStrip = 203;
inline constexpr int32_t kLayerPanelPin = 204;
inline constexpr int32_t kLayerPanelContent = 300;

// The panel's state as its settings keep it (interface units for the sizes).
struct cLayerPanelState {
    cAIRequester* window = nullptr;
    int32_t tab = 1;
    bool docked = true;
    bool pinned = true;
    bool dockRight = false;
    bool dockLarge = true;
    int32_t dockHeight = 500;
    int32_t dockWidth = 500;
    bool folded = false;
    bool xsheetTabEnabled = false;
    bool layerListChanged = true;
    // The auto-reveal's timers (seconds, 0 = unset) and where the pointer entered the reveal zone.
    double hoverStart = 0;
    double hoverX = 0;
    double hoverY = 0;
    double leaveStart = 0;
};
cLayerPanelState& GetLayerPanelState();

// The height of a pinned bottom dock in units: the dock height when at least 24, at most the free height less 50;
// else 24.
int32_t ComputeBottomDockHeight(int32_t dockHeight, int32_t freeHeight);
// The width of a pinned right dock in units: the dock width when at least 17, at most the free width less 50; else 17.
int32_t ComputeRightDockWidth(int32_t dockWidth, int32_t freeWidth);

// The resize limits. Where the window stands: floating, docked at the bottom or at the right.
enum class eLayerPanelDock { kFloating, kBottom, kRight };
// A proposed inner rectangle (pixels) of an edge drag, adjusted in place: floating at least 55 by 23 units; docked at
// the right its left edge stays 50 units right of the free area's left edge, at least 55 units wide pinned (17
// unpinned), its height at most the free height and at least 19 units; docked at the bottom at least 16 units wide,
// its top edge 50 units below the free area's top, at least 24 units high.
void LimitLayerPanelDrag(eLayerPanelDock dock, bool pinned, int32_t freeX, int32_t freeY, int32_t freeWidth,
                         int32_t freeHeight, cAILayoutRect* rect);
// The final rectangle of a resize, or (`laidOut`) the one the docked windows' layout gives with the free area as its
// bounds: laid out, a bottom dock starts no higher than 50 pixels and 24 units below the free area's top and a right
// dock no further left than 50 pixels right of its left edge, each at most as long as the rest of the free area (at
// least 50 pixels); then every window is at least 24 units high at the bottom, 19 at the right, 23 floating, and at
// least 55 units wide pinned, 17 unpinned. A folded strip keeps its 17 units.
void LimitLayerPanelBounds(eLayerPanelDock dock, bool pinned, bool folded, bool laidOut, cAILayoutRect* rect);

// Creates and opens the window (nothing when it exists) docked or floating as the state says, with its
// chrome and the current tab, when the section's prefix + "WinVisible" says the panel was open (it starts closed
// when the key is missing); otherwise no window is made until the panel is opened.
void CreateLayerPanelWindow(const char16_t* section, const char16_t* prefix);
void OpenLayerPanelWindow();
// 1 when a window was closed.
int32_t CloseLayerPanelWindow();
// Shows the tab (0 project, 1 timeline, 2 x-sheet), opening the window when needed.
void ShowLayerPanelTab(int32_t tab);
// The x-sheet panel is shown in the x-sheet tab, which opening it offers when it was not offered yet.
void ShowXSheetPanelTab();
int32_t GetLayerPanelTab();
// Pinning: a pinned dock keeps its strip of the main window; an unpinned one folds to a 17-unit strip.
// Unfolding shows a folded panel at its dock height; the window is made again in its new state.
void UnfoldLayerPanel();
void PinLayerPanel();
void RevealAndPinLayerPanel();
void UnpinLayerPanel();
bool IsLayerPanelPinned();
// Folds an unfolded docked panel to its strip. Folding and unfolding slide the window over 0.2 s.
void FoldLayerPanel();
// The window is made again docked when it floated, floating when it was docked (the floating window's dock button,
// a double press on the docked window's grip or title strip).
void ToggleLayerPanelDocking();
// The auto-reveal of an unpinned docked panel at a pointer position (main-window pixels): the panel unfolds once the
// pointer has rested 0.42 s in the reveal zone or moved 50 pixels in it, and folds 0.5 s after it left the zone.
void CheckLayerPanelAutoReveal(int32_t x, int32_t y);
// The clock the auto-reveal reads (seconds); null for the wall clock.
void SetLayerPanelClock(double (*clock)());
cAIRequester* GetLayerPanelWindow();
// The dock options of the preferences: the window docked at the right edge instead of the bottom (a docked window is
// made again there); a bottom dock laid out before the other docked windows, over the whole width (a bottom dock takes
// its new place at once); the x-sheet tab offered in the tab list (an existing window is made again with it).
void SetLayerPanelDockRight(bool right);
bool IsLayerPanelDockRight();
void SetLayerPanelDockLarge(bool large);
bool IsLayerPanelDockLarge();
void SetXSheetTabEnabled(bool enabled);
bool IsXSheetTabEnabled();
// The window exists and shows the x-sheet tab (the layer moves then run along the sheet).
bool IsXSheetTabShown();

// The timeline strips of the clip panel.
void OpenTimelineNotesStrip();
void CloseTimelineNotesStrip();
void ToggleTimelineNotesStrip();
bool IsTimelineNotesStripOpen();
void OpenTimelineAudioStrip();
void CloseTimelineAudioStrip();
void ToggleTimelineAudioStrip();
bool IsTimelineAudioStripOpen();

// Redraw entry points.
void RedrawLayerPanels(bool full);
void RefreshClipPanel();
void MarkLayerListChanged();
// The current clip changed: the clip panel shows it.
void RebuildLayerPanelForClip();
// The idle step: the clip panel redraws when it is dirty.
void LayerPanelIdleRefresh();
void StartLayerPanelIdleRefresh();
void StopLayerPanelIdleRefresh();

// How the x-sheet panel is shown (its tab), runs the Cut, Copy and Paste actions and imports footage; installed at
// start-up by LoadLayerPanelSettings.
void InstallXSheetPanelSeams();

// Reads section "LayerPanel" ("Notes_H", "Audio_H", "WIN_Docked", "WIN_Pinned", "WIN_DockHeight", "WIN_DockWidth",
// "WIN_DockRight", "WIN_DockLarge", and "gScrubDuration" into the timeline's scrub duration when
// "Audio"/"ScrubDuration" is absent) and creates the window.
void LoadLayerPanelSettings();
// Deletes the window, then writes the same keys.
void SaveLayerPanelSettings();

// The window's event callback.
int64_t LayerPanelCallback(cAIRequester* window, uint32_t code, void* data);

// Back to the start state without a window (tests).
void ResetLayerPanel();
