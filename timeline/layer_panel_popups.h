#pragma once
#include <cstdint>

class cAIMenu;
class cAIRequester;
class cLayer;
class cMultiProject;

// The menus and popup windows behind the buttons of the layer panel: each menu is built when it opens, pops up at
// the pointer, carries out the chosen item at once and is freed; a cancelled menu changes nothing. The Show
// functions are what the layer-rows window's buttons call; the Build and Run pairs under them are the same menus
// apart from showing them.

// The time axis' zoom button pressed with the secondary button: the fit actions.
void ShowFitMenu();
// The merge button: merging layers of the current clip.
void ShowMergeMenu();
// The new-layer button (and a secondary press below the layers): a layer from each new-layer preset, the presets
// panel and the sequence import.
void ShowNewLayerMenu();
// The light-table, lock, preserve-transparency, stencil and display buttons: those flags of many layers at once.
void ShowLightTableMenu();
void ShowLockMenu();
void ShowPreserveTransparencyMenu();
void ShowStencilMenu();
void ShowDisplayMenu();
// The blending-mode gadget of a layer header: the layer's blending mode (the selected layers' when the layer is one
// of them under a layer selection).
void ShowBlendingModeMenu(cLayer* layer);
// Appends one item per blending mode of the program's list to another panel's menu: label the display name, id the
// base id plus the position, ticked where the mode number equals current.
void FillBlendingModeMenu(cAIMenu& menu, int32_t current, int32_t baseId);

// The background button: a popup window at the gadget of the window that sets the clip's background mode (none,
// one colour, checkerboard) and its two colours live; a cancel restores those at opening.
void ShowBackgroundPopup(cAIRequester* window, int32_t gadget);
// The start-frame button: a popup window at the gadget that sets the number of the clip's first frame (0, 1 or a
// number) live; a cancel restores the one at opening.
void ShowStartFramePopup(cAIRequester* window, int32_t gadget);

// The start-frame popup's gadgets on its content area for the start frame, and its events (a toggle or its text, the
// number's entry and step gadget set the clip's start frame at once).
bool BuildStartFramePopup(cAIRequester* content, int32_t startFrame);
int64_t StartFramePopupEvent(cAIRequester* content, uint32_t code, void* data);

// The background popup's gadgets on its content area, shown from the current clip, and its events (a toggle or its
// text sets the mode, a colour button picks a colour from the screen; each change applies at once).
bool BuildBackgroundPopup(cAIRequester* content);
int64_t BackgroundPopupEvent(cAIRequester* content, uint32_t code, void* data);

// ---- The menus' contents and commands, apart from showing them -------------------------------------------------
// A Build fills an empty menu for the current clip (false, with the menu empty, without a current clip); a Run
// carries out the chosen id (ids outside the menu change nothing).

// Merge items: the id's merge scope of MergeLayers, or -1.
int32_t MergeScopeOfMenuItem(int32_t id);
bool BuildMergeMenu(cAIMenu& menu);
void RunMergeMenuItem(int32_t id);

// New-layer items: a preset's position from 0, 10010 the presets panel, 10000 the sequence import.
inline constexpr int32_t kNewLayerMenuPresetsPanel = 10010;
inline constexpr int32_t kNewLayerMenuImportSequence = 10000;
bool BuildNewLayerMenu(cAIMenu& menu);
void RunNewLayerMenuItem(int32_t id);

bool BuildFitMenu(cAIMenu& menu);
void RunFitMenuItem(int32_t id);

bool BuildLightTableMenu(cAIMenu& menu);
void RunLightTableMenuItem(int32_t id);
bool BuildLockMenu(cAIMenu& menu);
void RunLockMenuItem(int32_t id);
bool BuildPreserveTransparencyMenu(cAIMenu& menu);
void RunPreserveTransparencyMenuItem(int32_t id);
bool BuildStencilMenu(cAIMenu& menu);
void RunStencilMenuItem(int32_t id);
bool BuildDisplayMenu(cAIMenu& menu);
void RunDisplayMenuItem(int32_t id);

// The blending-mode items of the layer (its mode ticked) and the chosen position's effect.
bool BuildBlendingModeMenu(cAIMenu& menu, const cLayer* layer);
void RunBlendingModeMenuItem(cLayer* layer, int32_t position);
// The position of the layer's mode in the program's list (0 when it is not listed).
int32_t BlendingModeMenuIndex(const cLayer* layer);
