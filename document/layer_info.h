#pragma once
#include <cstdint>

#include "foundation/wide_string.h"

class cLayer;

// One property of a layer or one display setting of the current clip changed, with the refresh it needs and, where
// said, its undo record; and the one-line description of a layer that the script commands answer. A null layer means
// the current layer. Tri-state arguments: -1 toggle, 0 off, 1 on. A request for the state already in force returns
// before any side effect. User-interface thread only.

// Shows (1) or hides (0) the layer, recorded. 0 when unchanged, else 1.
int32_t SetLayerDisplay(cLayer* layer, int32_t state);
// Shows (1) or hides (0) the scribbles of a Scribbles layer, recorded; the caller refreshes. 0 when unchanged.
int32_t SetLayerScribblesVisible(cLayer* layer, int32_t state);
// The stencil inverted bit; no undo. With refresh the tools hear of it and the current image is recomposed when the
// layer's stencil is on. 0 when unchanged, else 1. (The stencil bit itself: SetLayerStencil, layer_properties.h.)
int32_t SetLayerStencilInvert(cLayer* layer, int32_t state, bool refresh);
// Behaviour 0-3 after the last / before the first frame; no undo. 0 for a Scribbles layer or an unchanged value.
int32_t SetLayerPostBehavior(cLayer* layer, int32_t behaviour, bool refresh);
int32_t SetLayerPreBehavior(cLayer* layer, int32_t behaviour, bool refresh);
// Density from a fraction (clamped to 0..1, not-a-number gives 0); no undo, no refresh.
void SetLayerDensity(cLayer* layer, double density);
// The undoable opacity change: density as above, one undo record when the stored 0-255 value changes; refreshes the
// layer panel and the picture.
void SetLayerOpacity(cLayer* layer, double density);
// Preserve transparency, recorded; XSheet and Scribbles layers are left alone.
void SetLayerPreserveTransparency(cLayer* layer, bool on);
// The instance switches, recorded; nothing when unchanged.
void SetLayerAutoBreakInstance(cLayer* layer, bool on);
void SetLayerAutoCreateInstance(cLayer* layer, bool on);

// Display settings of the current clip; no undo.
void SetBackgroundColors(bool setFirst, uint32_t first, bool setSecond, uint32_t second);
// 0 none, 1 plain colour, 2 checkerboard. 0 for any other mode, else 1.
int32_t SetBackgroundMode(int32_t mode);
// The current clip's background: none becomes plain colour, plain colour checkerboard, checkerboard none.
void CycleBackgroundMode();
// The all-layers display flag; the flag's value after the call.
int32_t SetAllLayersDisplay(int32_t state);
void SetLayerAttenuation(bool on, double amount);

// "ON|OFF position density "name" type first last 0 0 selected unlocked stencil" for the layer with the id (0: the
// current layer) of the current clip; empty when there is none.
cWString LayerInfoText(int32_t id);

// What the settings need of the panels; the defaults do nothing.
namespace nLayerInfo {
class cLayerInfoHooks {
public:
    virtual ~cLayerInfoHooks() = default;
    virtual void RedrawTimeline() {}
    virtual void RefreshXSheetPanel() {}
    // The display options panel shows the attenuation switch and its amount text.
    virtual void ShowAttenuation(bool on, const cWString& percent) {
        (void)on;
        (void)percent;
    }
};
cLayerInfoHooks& Hooks();
void InstallHooks(cLayerInfoHooks* hooks);
} // namespace nLayerInfo
