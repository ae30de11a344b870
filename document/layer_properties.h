#pragma once
#include <cstdint>

// The display and protection switches of layers: visibility, scribbles visibility, the light-table switch, preserve
// transparency, the stencil, the locks, the blending mode and the timeline row's expanded state. Everything here
// works on the current clip and runs on the user-interface thread. A null layer means the current layer.
//
// "The selected layers of a layer" below: every selected layer when the selection kind is layers and the layer is
// selected, else the layer alone (GetLayersForScope); the state to set is decided from the given layer.

class cLayer;

// ---- Setters of the layer model (each records its own undo entry) ----------------------------------------------

// show: 1 show, 0 hide, -1 toggle. 0 when nothing changes, else 1 (entry recorded, composition refreshed).
int32_t SetLayerVisibility(cLayer* layer, int32_t show);
// The same on the scribbles hidden bit; Scribbles layers only (0 for the others).
int32_t SetLayerScribblesVisibility(cLayer* layer, int32_t show);
// Ignores XSheet and Scribbles layers; records a change only when the value differs. 1 when it changed.
int32_t SetPreserveTransparency(cLayer* layer, bool on);
// The stencil bit and the inverted bit: 1 set, 0 clear, -1 toggle; no undo. With notify the tool context hears of
// it and the image is refreshed. 1 when it changed.
int32_t SetLayerStencil(cLayer* layer, int32_t on, bool notify);
int32_t SetLayerStencilInverted(cLayer* layer, int32_t on, bool notify);
// Stores the mode, records the change and refreshes the composition; 0 when the mode is already the layer's.
int32_t SetLayerBlendingMode(cLayer* layer, int32_t mode);

// ---- Visibility (one undo step each; a step that changed nothing is not recorded) -------------------------------

// The selected layers of the layer are all shown when it is hidden, else all hidden.
int32_t ToggleLayerVisibility(cLayer* layer);
// Every layer of the colour group shown / hidden.
int32_t ShowLayerGroup(int32_t group);
int32_t HideLayerGroup(int32_t group);
// Every layer whose colour group differs from the current layer's.
int32_t ShowOtherGroups();
int32_t HideOtherGroups();
// Every hidden layer shown (on), or every visible layer hidden.
int32_t ShowAllLayers(bool on);

// ---- Scribbles visibility (Scribbles layers; one undo step) ----------------------------------------------------

int32_t ShowScribbles(cLayer* layer);
int32_t HideScribbles(cLayer* layer);
int32_t ToggleScribbles(cLayer* layer);

// ---- Light table (no undo) ---------------------------------------------------------------------------------------

// The selected layers of the layer take the opposite of its light-table bit.
int32_t ToggleLayerLightTable(cLayer* layer);
// The current layer's light-table bit toggled unless it is an Image or Scribbles layer ("LayerTogglePelureMode").
int32_t ToggleCurrentLayerLightTable();

// ---- Preserve transparency (one undo step) -----------------------------------------------------------------------

// Not for XSheet and Scribbles layers: the selected layers of the layer (except those types) take the opposite of
// its value.
int32_t TogglePreserveTransparency(cLayer* layer);
// Every layer; every layer of another colour group than the layer's; every layer of the layer's group.
int32_t SetPreserveTransparencyAll(bool on);
int32_t SetPreserveTransparencyOtherGroups(bool on, cLayer* layer = nullptr);
int32_t SetPreserveTransparencySameGroup(bool on, cLayer* layer = nullptr);

// ---- Stencil (no undo) -------------------------------------------------------------------------------------------

// off -> on -> on inverted -> off, over the selected layers of the layer.
int32_t CycleLayerStencil(cLayer* layer);
// Every unlocked layer's stencil bit cleared / toggled / set; the stencil display follows.
int32_t ClearAllStencils();
int32_t InvertAllStencils();
int32_t SetAllStencils();

// ---- Locks (no undo) ---------------------------------------------------------------------------------------------

// With a layer selection: every selected layer outside a locked colour group takes the opposite of the layer's lock
// bit. Alone: a layer in a locked group unlocks the group (asking its password when it has one; cancel: nothing
// changes, 0) and is unlocked; else its lock bit toggles.
int32_t ToggleLayerLock(cLayer* layer);
// The position lock of the layer and, when the selection kind is layers, of every selected layer.
int32_t SetPositionLock(cLayer* layer, bool on);
int32_t TogglePositionLock(cLayer* layer);

// ---- Blending mode -----------------------------------------------------------------------------------------------

// Every selected unlocked layer (when layers are selected) and the current layer take the mode; one undo step.
int32_t SetBlendingModeOfLayers(int32_t mode);
// The mode after / before the given one in the registry order of blending modes, wrapping around; a mode not in the
// list gives the first / last entry.
int32_t GetNextBlendingMode(int32_t mode);
int32_t GetPreviousBlendingMode(int32_t mode);
// The current layer takes the next / previous mode (one undo step).
int32_t StepCurrentLayerBlendingMode(bool next);

// ---- Timeline row --------------------------------------------------------------------------------------------------

// The selected layers of the layer take the opposite of its expanded state; the timeline rows are rebuilt.
int32_t ToggleLayerExpanded(cLayer* layer);

// ---- Actions -----------------------------------------------------------------------------------------------------

// Runs the layer property action of that name on the current layer: true when the name is one of them.
bool RunLayerPropertyAction(const char* name);

// ---- Neighbours --------------------------------------------------------------------------------------------------

// What the operations need of the tools and the timeline. The defaults keep the stencil switch here and do nothing
// else; the subsystems install theirs.
namespace nLayerProperties {
class cLayerPropertyHooks {
public:
    virtual ~cLayerPropertyHooks() = default;
    // The switch that makes the stencil active for painting.
    virtual void SetStencilActive(bool on);
    virtual bool IsStencilActive();
    // Whether the painting selection uses the stencil (then it stays active).
    virtual bool DoesSelectionUseStencil() { return false; }
    // The timeline recomputes its rows and redraws.
    virtual void RefreshTimelineRows() {}

private:
    bool mStencilActive = false;
};
cLayerPropertyHooks& Hooks();
void InstallHooks(cLayerPropertyHooks* hooks);
} // namespace nLayerProperties
