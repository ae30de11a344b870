/*
 * Changes per-layer properties such as visibility, transparency preservation, stencils, light
 * table, locks and blending mode, for one layer, for the layers that GetLayersForScope collects,
 * or for a whole clip. Internal Change helpers compare old and new state, push an undo record and
 * return 1 or 0, so callers can add the results into a count and refresh once at the end.
 * Visibility, scribbles, transparency and blending changes go through undo; stencil, light table,
 * lock and row changes set flags directly. User-level operations treat a null layer as the current
 * one, while the plain setters return 0 for it. RunLayerPropertyAction maps action names onto
 * these operations.
 */
#include "document/layer_properties.h"

#include <string>
#include <vector>

#include "document/color_groups.h"
#include "document/frame_scope.h"
#include "document/internal/edit_constants.h"
#include "document/internal/edit_support.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/layer_undo.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/undo.h"
#include "foundation/user_interaction.h"
#include "image/blending_modes.h"

namespace {

constexpr int32_t kTextBlendingModeStep = 10085043;
constexpr int32_t kTextShowAllLayers = 10085094; // + 1: hide all
constexpr int32_t kTextShowGroup = 10085096;
constexpr int32_t kTextHideGroup = 10085097;
constexpr int32_t kTextShowOtherGroups = 10085098;
constexpr int32_t kTextHideOtherGroups = 10085099;
constexpr int32_t kTextToggleLayer = 10085100;   // + 1 when the layer ends hidden
constexpr int32_t kTextHideScribbles = 11085113; // + 1: show
constexpr int32_t kTextShowScribblesStep = 11085114;
constexpr int32_t kTextPreserveTransparencyStep = 11085152;

// Reasons told to the tool context around a change of layer properties.
constexpr uint32_t kReasonPreserveTransparency = 12;
using nEditConstants::kReasonStencil;

nLayerProperties::cLayerPropertyHooks gDefaultLayerPropertyHooks;
// Points at the default object until InstallHooks replaces it, and InstallHooks maps null back to
// that default, so Hooks can dereference it without a test.
nLayerProperties::cLayerPropertyHooks* gLayerPropertyHooks = &gDefaultLayerPropertyHooks;

using nEditSupport::NextLayer;

// Returns the given layer unchanged, or the current layer of the current project when null is
// passed. The result is still null when there is no project or it has no current layer, so callers
// must test it or pass it to a setter that accepts null.
cLayer* GivenOrCurrentLayer(cLayer* layer) {
    if (layer != nullptr) {
        return layer;
    }
    cMultiProject* clip = GetCurrentProject();
    return clip != nullptr ? clip->mCurrentLayer : nullptr;
}

bool IsHidden(const cLayer* layer) {
    return (layer->mFlags & cLayer::kFlagHidden) != 0;
}

void SetBit(cLayer* layer, uint32_t bit, bool on) {
    if (on) {
        layer->mFlags |= bit;
    } else {
        layer->mFlags &= ~bit;
    }
}

using nEditSupport::Resolve;

// The visibility change and its record, without the refresh (the callers refresh once).
int32_t ChangeVisibility(cLayer* layer, int32_t show) {
    // Returns 1 only for a real change, so a request that matches the present state pushes no undo
    // record. Resolve turns show into the wanted state: with -1 on a hidden layer, shown is false
    // and after becomes true, the record gets 0 and 1, and the hidden bit is cleared.
    if (layer == nullptr) {
        return 0;
    }
    const bool shown = !IsHidden(layer);
    const bool after = Resolve(show, shown);
    if (after == shown) {
        return 0;
    }
    // The record holds shown states, the opposite sense of kFlagHidden, which is why the bit below
    // is set from !after.
    PushLayerActiveUndo(layer, shown ? 1 : 0, after ? 1 : 0);
    SetBit(layer, cLayer::kFlagHidden, !after);
    // A layer without a clip still changes its flag; only the proxy and thumbnail invalidation is
    // skipped.
    if (layer->mClip != nullptr) {
        layer->mClip->InvalidateProxy();
        nStoryboard::Hooks().InvalidateThumbnail(layer->mClip);
    }
    return 1;
}

int32_t ChangePreserveTransparency(cLayer* layer, bool on) {
    // X-sheet and scribbles layers are refused here, so loops over mixed layers can pass every
    // layer in and the refused ones simply add 0 to the count. The tool context is not told here;
    // callers that need it do so around the whole batch.
    if (layer == nullptr || layer->mType == cLayer::kTypeXSheet || layer->mType == cLayer::kTypeScribbles ||
        layer->IsPreserveTransparency() == on) {
        return 0;
    }
    // The old value is read from the layer as an argument, so the push has to come before the
    // setter; afterwards both values would be equal.
    PushLayerPreserveAlphaUndo(layer, layer->IsPreserveTransparency() ? 1 : 0, on ? 1 : 0);
    layer->SetPreserveTransparency(on);
    return 1;
}

int32_t ChangeBlendingMode(cLayer* layer, int32_t mode) {
    // The equality test keeps a repeated choice of the same mode out of the undo history and out
    // of the returned count.
    if (layer == nullptr || layer->GetBlendingMode() == mode) {
        return 0;
    }
    // Must run before SetBlendingMode, because the old mode is taken from the layer at this point.
    PushLayerBlendingModeUndo(layer, layer->GetBlendingMode(), mode);
    layer->SetBlendingMode(mode);
    if (layer->mClip != nullptr) {
        layer->mClip->InvalidateProxy();
    }
    return 1;
}

using nEditSupport::RefreshAll;

// Runs the changes as one undo step named by the text; a step that recorded nothing is dropped.
template <typename tChange> int32_t InOneStep(int32_t text, tChange change) {
    // BeginUndoGroup tells whether this call opened a group. On 0 the change still runs, but the
    // group is not ended here, so only the call that opened a group closes and names it.
    const int32_t opened = BeginUndoGroup();
    const int32_t changed = change();
    if (opened != 0) {
        EndUndoGroup(nBase::nUserInteraction::LocalizedText(uint32_t(text)));
    }
    return changed;
}

// Shows or hides every layer of the current clip that passes the filter, as one step.
template <typename tFilter> int32_t SetVisibilityWhere(bool show, int32_t text, tFilter filter) {
    // The count covers layers whose state really changed, not those that passed the filter: with
    // five layers in a group and two already visible, showing the group returns 3. The refresh
    // runs once after the step, even when the count is 0.
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr) {
        return 0;
    }
    const int32_t changed = InOneStep(text, [&] {
        int32_t count = 0;
        for (cLayer* layer = clip->FirstLayer(); layer != nullptr; layer = NextLayer(layer)) {
            if (filter(layer)) {
                count += ChangeVisibility(layer, show ? 1 : 0);
            }
        }
        return count;
    });
    RefreshAll();
    return changed;
}

template <typename tFilter> int32_t SetPreserveTransparencyWhere(bool on, tFilter filter) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr) {
        return 0;
    }
    // The tools get a call before and a call after the batch with the same reason, the first
    // marked with kToolContextBefore. Keep the two paired: the early return for a missing clip
    // comes ahead of the first call, so neither is sent in that case.
    nTools::Hooks().ToolContextChanged(nTools::kToolContextBefore | kReasonPreserveTransparency);
    const int32_t changed = InOneStep(kTextPreserveTransparencyStep, [&] {
        int32_t count = 0;
        for (cLayer* layer = clip->FirstLayer(); layer != nullptr; layer = NextLayer(layer)) {
            if (filter(layer)) {
                count += ChangePreserveTransparency(layer, on);
            }
        }
        return count;
    });
    nTools::Hooks().ToolContextChanged(kReasonPreserveTransparency);
    RefreshLayerPanel(false);
    return changed;
}

// Looks at kFlagStencil alone. A layer that carries only the inverted flag does not count as
// having a stencil on, which matters because CycleLayerStencil can leave that flag set on a layer
// it switches off.
bool AnyStencilLayer(const cMultiProject* clip) {
    for (cLayer* layer = clip->FirstLayer(); layer != nullptr; layer = NextLayer(layer)) {
        if ((layer->mFlags & cLayer::kFlagStencil) != 0) {
            return true;
        }
    }
    return false;
}

// The stencil is active when a layer has its stencil on, or the painting selection uses it.
void UpdateStencilActive(const cMultiProject* clip) {
    nLayerProperties::cLayerPropertyHooks& hooks = nLayerProperties::Hooks();
    hooks.SetStencilActive(AnyStencilLayer(clip) || hooks.DoesSelectionUseStencil());
}

// Changes the stencil bit of every unlocked layer by the request (1 set, 0 clear, -1 toggle).
int32_t ChangeAllStencils(int32_t request) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr) {
        return 0;
    }
    int32_t changed = 0;
    for (cLayer* layer = clip->FirstLayer(); layer != nullptr; layer = NextLayer(layer)) {
        if ((layer->mFlags & cLayer::kFlagLocked) == 0) {
            // Notification is turned off for the single layers, which also avoids an image refresh
            // per layer; the active state and the display are updated once after the loop.
            changed += SetLayerStencil(layer, request, false);
        }
    }
    UpdateStencilActive(clip);
    RefreshAll();
    return changed;
}

} // namespace

// ---- Setters of the layer model ---------------------------------------------------------------------------------

int32_t SetLayerVisibility(cLayer* layer, int32_t show) {
    // Refreshes only after a real change, and opens no undo group of its own; the record pushed by
    // ChangeVisibility stands alone unless a caller has a group open.
    if (ChangeVisibility(layer, show) == 0) {
        return 0;
    }
    RefreshAll();
    return 1;
}

int32_t SetLayerScribblesVisibility(cLayer* layer, int32_t show) {
    // Only scribbles layers have this state, so null and other layer types give 0. Nothing is
    // refreshed here; ShowScribbles, HideScribbles and ToggleScribbles do that after their undo
    // step.
    if (layer == nullptr || layer->mType != cLayer::kTypeScribbles) {
        return 0;
    }
    const bool shown = (layer->mFlags & cLayer::kFlagScribblesHidden) == 0;
    const bool after = Resolve(show, shown);
    if (after == shown) {
        return 0;
    }
    PushShowScribblesUndo(layer, shown ? 1 : 0, after ? 1 : 0);
    SetBit(layer, cLayer::kFlagScribblesHidden, !after);
    return 1;
}

// Neither tells the tool context nor refreshes the layer panel, unlike TogglePreserveTransparency
// and the operations that work on groups.
int32_t SetPreserveTransparency(cLayer* layer, bool on) {
    return ChangePreserveTransparency(layer, on);
}

namespace {

// One stencil flag of the layer set, cleared or toggled (1, 0, -1); with notify the tools are told around the change
// and the current image is refreshed. 1 when the flag changed.
int32_t SetStencilFlag(cLayer* layer, uint32_t flag, int32_t on, bool notify) {
    if (layer == nullptr) {
        return 0;
    }
    // The no-change exit comes before the first notification, so the tools never see a before call
    // without its matching after call. No undo record is pushed for stencil flags.
    const bool current = (layer->mFlags & flag) != 0;
    const bool after = Resolve(on, current);
    if (after == current) {
        return 0;
    }
    if (notify) {
        nTools::Hooks().ToolContextChanged(nTools::kToolContextBefore | kReasonStencil);
    }
    SetBit(layer, flag, after);
    if (notify) {
        nTools::Hooks().ToolContextChanged(kReasonStencil);
        RefreshCurrentImage(true);
    }
    return 1;
}

} // namespace

// Changes the flag only. The clip-wide active state is not recomputed here, so a caller that
// changes stencils has to follow with UpdateStencilActive, as CycleLayerStencil and
// ChangeAllStencils do.
int32_t SetLayerStencil(cLayer* layer, int32_t on, bool notify) {
    return SetStencilFlag(layer, cLayer::kFlagStencil, on, notify);
}

int32_t SetLayerStencilInverted(cLayer* layer, int32_t on, bool notify) {
    return SetStencilFlag(layer, cLayer::kFlagStencilInverted, on, notify);
}

int32_t SetLayerBlendingMode(cLayer* layer, int32_t mode) {
    if (ChangeBlendingMode(layer, mode) == 0) {
        return 0;
    }
    RefreshAll();
    return 1;
}

// ---- Visibility --------------------------------------------------------------------------------------------------

int32_t ToggleLayerVisibility(cLayer* layer) {
    layer = GivenOrCurrentLayer(layer);
    if (layer == nullptr) {
        return 0;
    }
    std::vector<cLayer*> layers;
    GetLayersForScope(layer, layers);
    // The reference layer decides the direction for the whole scope, so layers in mixed states end
    // up alike instead of each flipping. If it is hidden and two others are visible, show is true,
    // the two others are left alone and the count is 1.
    const bool show = IsHidden(layer);
    const int32_t changed = InOneStep(kTextToggleLayer + (show ? 0 : 1), [&] {
        int32_t count = 0;
        for (cLayer* each : layers) {
            count += ChangeVisibility(each, show ? 1 : 0);
        }
        return count;
    });
    RefreshAll();
    return changed;
}

int32_t ShowLayerGroup(int32_t group) {
    return SetVisibilityWhere(true, kTextShowGroup,
                              [group](const cLayer* layer) { return layer->mColorGroup == group; });
}

int32_t HideLayerGroup(int32_t group) {
    return SetVisibilityWhere(false, kTextHideGroup,
                              [group](const cLayer* layer) { return layer->mColorGroup == group; });
}

int32_t ShowOtherGroups() {
    const cLayer* current = GivenOrCurrentLayer(nullptr);
    if (current == nullptr) {
        return 0;
    }
    // The group number is copied before the pass, and the filter compares with that copy. The
    // current layer's own group is left untouched.
    const int32_t group = current->mColorGroup;
    return SetVisibilityWhere(true, kTextShowOtherGroups,
                              [group](const cLayer* layer) { return layer->mColorGroup != group; });
}

int32_t HideOtherGroups() {
    const cLayer* current = GivenOrCurrentLayer(nullptr);
    if (current == nullptr) {
        return 0;
    }
    const int32_t group = current->mColorGroup;
    return SetVisibilityWhere(false, kTextHideOtherGroups,
                              [group](const cLayer* layer) { return layer->mColorGroup != group; });
}

int32_t ShowAllLayers(bool on) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr || !clip->HasLayers()) {
        return 0;
    }
    // The text number follows the direction: 10085094 when showing and 10085095 when hiding.
    return SetVisibilityWhere(on, kTextShowAllLayers + (on ? 0 : 1), [](const cLayer*) { return true; });
}

// ---- Scribbles visibility ----------------------------------------------------------------------------------------

int32_t ShowScribbles(cLayer* layer) {
    layer = GivenOrCurrentLayer(layer);
    const int32_t changed =
        InOneStep(kTextShowScribblesStep, [layer] { return SetLayerScribblesVisibility(layer, 1); });
    if (changed != 0) {
        RefreshAll();
    }
    return changed;
}

int32_t HideScribbles(cLayer* layer) {
    layer = GivenOrCurrentLayer(layer);
    const int32_t changed = InOneStep(kTextHideScribbles, [layer] { return SetLayerScribblesVisibility(layer, 0); });
    if (changed != 0) {
        RefreshAll();
    }
    return changed;
}

int32_t ToggleScribbles(cLayer* layer) {
    layer = GivenOrCurrentLayer(layer);
    if (layer == nullptr || layer->mType != cLayer::kTypeScribbles) {
        return 0;
    }
    // The outcome is worked out before the change, since a hidden state now means visible
    // afterwards, and it selects the step's name: 11085114 when the scribbles appear, the same
    // text ShowScribbles uses, and 11085113 when they disappear.
    const bool endsVisible = (layer->mFlags & cLayer::kFlagScribblesHidden) != 0;
    const int32_t changed = InOneStep(kTextHideScribbles + (endsVisible ? 1 : 0),
                                      [layer] { return SetLayerScribblesVisibility(layer, -1); });
    RefreshAll();
    return changed;
}

// ---- Light table -------------------------------------------------------------------------------------------------

int32_t ToggleLayerLightTable(cLayer* layer) {
    layer = GivenOrCurrentLayer(layer);
    if (layer == nullptr) {
        return 0;
    }
    std::vector<cLayer*> layers;
    GetLayersForScope(layer, layers);
    // Taken from the reference layer before the loop, so every layer in the scope gets the same
    // value even if some differed. Only flags are written, without an undo record.
    const bool on = (layer->mFlags & cLayer::kFlagLightTable) == 0;
    for (cLayer* each : layers) {
        SetBit(each, cLayer::kFlagLightTable, on);
    }
    RefreshAll();
    return 1;
}

int32_t ToggleCurrentLayerLightTable() {
    cLayer* layer = GivenOrCurrentLayer(nullptr);
    // Works on the current layer alone, without asking for the scope, and refuses image and
    // scribbles layers. ToggleLayerLightTable has no such type test.
    if (layer == nullptr || layer->mType == cLayer::kTypeImage || layer->mType == cLayer::kTypeScribbles) {
        return 0;
    }
    layer->mFlags ^= cLayer::kFlagLightTable;
    RefreshCurrentImage(true);
    RefreshLayerPanel(false);
    return 1;
}

// ---- Preserve transparency ---------------------------------------------------------------------------------------

int32_t TogglePreserveTransparency(cLayer* layer) {
    layer = GivenOrCurrentLayer(layer);
    if (layer == nullptr || layer->mType == cLayer::kTypeXSheet || layer->mType == cLayer::kTypeScribbles) {
        return 0;
    }
    std::vector<cLayer*> layers;
    GetLayersForScope(layer, layers);
    // Read once from the reference layer, so all layers in the scope take its new value. X-sheet
    // or scribbles layers among them are skipped by ChangePreserveTransparency and do not count.
    const bool on = !layer->IsPreserveTransparency();
    nTools::Hooks().ToolContextChanged(nTools::kToolContextBefore | kReasonPreserveTransparency);
    // Alone the layer's setter records the change by itself; several layers share one step.
    const int32_t changed = layers.size() > 1 ? InOneStep(kTextPreserveTransparencyStep,
                                                          [&] {
                                                              int32_t count = 0;
                                                              for (cLayer* each : layers) {
                                                                  count += ChangePreserveTransparency(each, on);
                                                              }
                                                              return count;
                                                          })
                                              : ChangePreserveTransparency(layer, on);
    nTools::Hooks().ToolContextChanged(kReasonPreserveTransparency);
    RefreshLayerPanel(false);
    return changed;
}

int32_t SetPreserveTransparencyAll(bool on) {
    // The filter accepts every layer; X-sheet and scribbles layers are still left out by
    // ChangePreserveTransparency.
    return SetPreserveTransparencyWhere(on, [](const cLayer*) { return true; });
}

int32_t SetPreserveTransparencyOtherGroups(bool on, cLayer* layer) {
    layer = GivenOrCurrentLayer(layer);
    if (layer == nullptr) {
        return 0;
    }
    const int32_t group = layer->mColorGroup;
    return SetPreserveTransparencyWhere(on, [group](const cLayer* each) { return each->mColorGroup != group; });
}

int32_t SetPreserveTransparencySameGroup(bool on, cLayer* layer) {
    layer = GivenOrCurrentLayer(layer);
    if (layer == nullptr) {
        return 0;
    }
    const int32_t group = layer->mColorGroup;
    return SetPreserveTransparencyWhere(on, [group](const cLayer* each) { return each->mColorGroup == group; });
}

// ---- Stencil -----------------------------------------------------------------------------------------------------

int32_t CycleLayerStencil(cLayer* layer) {
    layer = GivenOrCurrentLayer(layer);
    if (layer == nullptr) {
        return 0;
    }
    std::vector<cLayer*> layers;
    GetLayersForScope(layer, layers);
    const bool on = (layer->mFlags & cLayer::kFlagStencil) != 0;
    const bool inverted = (layer->mFlags & cLayer::kFlagStencilInverted) != 0;
    if (layers.size() > 1) {
        nTools::Hooks().ToolContextChanged(nTools::kToolContextBefore | kReasonStencil);
        for (cLayer* each : layers) {
            // For a reference layer that is off this gives on and not inverted; for one that is
            // on, both flags set; for one with both, neither. The bits are written directly, so
            // the tools are told once around the loop rather than per layer.
            SetBit(each, cLayer::kFlagStencil, !(on && inverted));
            SetBit(each, cLayer::kFlagStencilInverted, on && !inverted);
        }
        UpdateStencilActive(layer->mClip);
        nTools::Hooks().ToolContextChanged(kReasonStencil);
    } else if (on && inverted) {
        // Only the stencil bit is cleared, so the inverted bit stays behind on a layer that is now
        // off.
        SetLayerStencil(layer, 0, true);
    } else if (on) {
        SetLayerStencilInverted(layer, 1, true);
    } else {
        // Clears an inverted bit left from the previous round before switching on; without this,
        // the cycle would go from off straight to inverted. If the bit is already clear, the call
        // does nothing and sends no notification.
        SetLayerStencilInverted(layer, 0, true);
        SetLayerStencil(layer, 1, true);
    }
    if (layers.size() <= 1 && layer->mClip != nullptr) {
        UpdateStencilActive(layer->mClip);
    }
    RefreshAll();
    return 1;
}

int32_t ClearAllStencils() {
    return ChangeAllStencils(0);
}

int32_t InvertAllStencils() {
    // Toggles the stencil bit of each unlocked layer, so layers with a stencil lose it and the
    // others gain one. The inverted flag is not touched.
    return ChangeAllStencils(-1);
}

int32_t SetAllStencils() {
    return ChangeAllStencils(1);
}

// ---- Locks -------------------------------------------------------------------------------------------------------

int32_t ToggleLayerLock(cLayer* layer) {
    layer = GivenOrCurrentLayer(layer);
    if (layer == nullptr || layer->mClip == nullptr) {
        return 0;
    }
    cMultiProject* clip = layer->mClip;
    std::vector<cLayer*> layers;
    GetLayersForScope(layer, layers);
    if (layers.size() > 1) {
        const bool lock = (layer->mFlags & cLayer::kFlagLocked) == 0;
        for (cLayer* each : layers) {
            // Layers whose group flag is set keep their lock bit as it is; in a multi-layer toggle
            // only the others follow the reference layer's new state.
            if (clip->GetLayerGroupFlag(each) == 0) {
                SetBit(each, cLayer::kFlagLocked, lock);
            }
        }
    } else if (clip->GetLayerGroupFlag(layer) != 0) {
        cLayerColorGroups* groups = clip->mColorGroups;
        // A layer under a set group flag can be released only after the group's password check
        // passes. On failure the function returns 0 with nothing changed and no refresh. On
        // success the group's flag is cleared as well as this layer's lock bit, so the effect
        // reaches beyond the one layer.
        if (!groups->CheckPassword(layer->mColorGroup)) {
            return 0;
        }
        groups->ClearFlag(layer->mColorGroup);
        SetBit(layer, cLayer::kFlagLocked, false);
    } else {
        layer->mFlags ^= cLayer::kFlagLocked;
    }
    RefreshAll();
    return 1;
}

int32_t SetPositionLock(cLayer* layer, bool on) {
    layer = GivenOrCurrentLayer(layer);
    if (layer == nullptr) {
        return 0;
    }
    // The given layer is set whether or not it is selected. When the selection consists of layers,
    // the selected layers of the same clip receive the same value too.
    SetBit(layer, cLayer::kFlagLockPosition, on);
    if (GetSelectionKind() == kSelectionLayers && layer->mClip != nullptr) {
        for (cLayer* each = layer->mClip->FirstLayer(); each != nullptr; each = NextLayer(each)) {
            if (each->mSelected != 0) {
                SetBit(each, cLayer::kFlagLockPosition, on);
            }
        }
    }
    RefreshLayerPanel(false);
    return 1;
}

int32_t TogglePositionLock(cLayer* layer) {
    layer = GivenOrCurrentLayer(layer);
    if (layer == nullptr) {
        return 0;
    }
    // The new value comes from this one layer and is then applied to the selection by
    // SetPositionLock, so a mixed selection ends uniform.
    return SetPositionLock(layer, (layer->mFlags & cLayer::kFlagLockPosition) == 0);
}

// ---- Blending mode -----------------------------------------------------------------------------------------------

int32_t SetBlendingModeOfLayers(int32_t mode) {
    cMultiProject* clip = GetCurrentProject();
    cLayer* current = GivenOrCurrentLayer(nullptr);
    if (clip == nullptr || current == nullptr) {
        return 0;
    }
    const int32_t changed = InOneStep(kTextBlendingModeStep, [&] {
        int32_t count = 0;
        if (IsLayerSelectionActive()) {
            for (cLayer* each = clip->FirstLayer(); each != nullptr; each = NextLayer(each)) {
                // Other layers take part only when selected and unlocked. The current layer is
                // left out of the loop because it is changed separately below, without the
                // selection and lock tests.
                if (each != current && each->mSelected != 0 && clip->IsLayerUnlocked(each)) {
                    count += ChangeBlendingMode(each, mode);
                }
            }
        }
        return count + ChangeBlendingMode(current, mode);
    });
    RefreshAll();
    return changed;
}

int32_t GetNextBlendingMode(int32_t mode) {
    const cValueArray<int32_t>& order = GetBlendingModeNumbers();
    if (order.Count() == 0) {
        return mode;
    }
    for (int32_t i = 0; i < order.Count(); ++i) {
        if (order[i] == mode) {
            // The remainder wraps the last entry to the first: with 3 modes and i = 2, (2 + 1) % 3
            // gives 0. A mode missing from the list continues at the first entry, and an empty
            // list returns the mode unchanged.
            return order[(i + 1) % order.Count()];
        }
    }
    return order[0];
}

int32_t GetPreviousBlendingMode(int32_t mode) {
    const cValueArray<int32_t>& order = GetBlendingModeNumbers();
    const int32_t count = order.Count();
    if (count == 0) {
        return mode;
    }
    for (int32_t i = 0; i < count; ++i) {
        if (order[i] == mode) {
            // Adding count keeps the index from going negative, as the remainder of -1 would be in
            // C++. With 3 modes and i = 0, (0 + 3 - 1) % 3 gives 2, the last entry, which is also
            // the answer for a mode not in the list.
            return order[(i + count - 1) % count];
        }
    }
    return order[count - 1];
}

int32_t StepCurrentLayerBlendingMode(bool next) {
    cLayer* layer = GivenOrCurrentLayer(nullptr);
    if (layer == nullptr) {
        return 0;
    }
    const int32_t mode =
        next ? GetNextBlendingMode(layer->GetBlendingMode()) : GetPreviousBlendingMode(layer->GetBlendingMode());
    // Affects the current layer only, whatever is selected. When the list yields the same mode
    // again, for example with a single entry, nothing is recorded and the result is 0.
    const int32_t changed = InOneStep(kTextBlendingModeStep, [&] { return ChangeBlendingMode(layer, mode); });
    RefreshAll();
    return changed;
}

// ---- Timeline row --------------------------------------------------------------------------------------------------

int32_t ToggleLayerExpanded(cLayer* layer) {
    layer = GivenOrCurrentLayer(layer);
    if (layer == nullptr) {
        return 0;
    }
    std::vector<cLayer*> layers;
    GetLayersForScope(layer, layers);
    // The row is expanded while the small-row byte is clear.
    const uint8_t small = layer->mSmall != 0 ? 0 : 1;
    for (cLayer* each : layers) {
        each->mSmall = small;
    }
    // Only the timeline rows are refreshed, as the expanded state lives in mSmall and no layer
    // flag changes.
    nLayerProperties::Hooks().RefreshTimelineRows();
    return 1;
}

// ---- Actions -----------------------------------------------------------------------------------------------------

bool RunLayerPropertyAction(const char* name) {
    const std::string action = name != nullptr ? name : "";
    cLayer* current = GivenOrCurrentLayer(nullptr);
    const bool hidden = current != nullptr && IsHidden(current);
    const int32_t group = current != nullptr ? current->mColorGroup : 0;
    const bool scribbles = current != nullptr && current->mType == cLayer::kTypeScribbles;
    if (action == "LayerToggleCurrentLayer") {
        ToggleLayerVisibility(nullptr);
    } else if (action == "LayerHideCurrentLayer") {
        // The toggle is called only when the state differs, which turns it into a one-way hide.
        // The show action below needs no null test, since hidden is false without a current layer.
        if (current != nullptr && !hidden) {
            ToggleLayerVisibility(nullptr);
        }
    } else if (action == "LayerShowCurrentLayer") {
        if (hidden) {
            ToggleLayerVisibility(nullptr);
        }
    } else if (action == "LayerShowCurrentGroup") {
        // Without a current layer, group holds 0 merely as a filler, so this test keeps it from
        // being used as a real group number.
        if (current != nullptr) {
            ShowLayerGroup(group);
        }
    } else if (action == "LayerHideCurrentGroup") {
        if (current != nullptr) {
            HideLayerGroup(group);
        }
    } else if (action == "LayerShowOtherGroups") {
        ShowOtherGroups();
    } else if (action == "LayerHideOtherGroups") {
        HideOtherGroups();
    } else if (action == "LayerShowAll") {
        ShowAllLayers(true);
    } else if (action == "LayerHideAll") {
        ShowAllLayers(false);
    } else if (action == "LayerScribblesShowScribbles") {
        if (scribbles) {
            ShowScribbles(nullptr);
        }
    } else if (action == "LayerScribblesHideScribbles") {
        if (scribbles) {
            HideScribbles(nullptr);
        }
    } else if (action == "LayerScribblesToggleScribbles") {
        if (scribbles) {
            ToggleScribbles(nullptr);
        }
    } else if (action == "LayerTogglePelureMode") {
        ToggleCurrentLayerLightTable();
    } else if (action == "LayerClearAllStencil") {
        ClearAllStencils();
    } else if (action == "LayerInvertAllStencil") {
        InvertAllStencils();
    } else if (action == "LayerLockPositionOn") {
        SetPositionLock(nullptr, true);
    } else if (action == "LayerLockPositionOff") {
        SetPositionLock(nullptr, false);
    } else if (action == "LayerLockPositionToggle") {
        TogglePositionLock(nullptr);
    } else if (action == "LayerNextBlendingMode") {
        StepCurrentLayerBlendingMode(true);
    } else if (action == "LayerPrevBlendingMode") {
        StepCurrentLayerBlendingMode(false);
    } else if (action == "LayerExpandCollapse") {
        ToggleLayerExpanded(nullptr);
    } else {
        return false;
    }
    return true;
}

// ---- Neighbours --------------------------------------------------------------------------------------------------

namespace nLayerProperties {

void cLayerPropertyHooks::SetStencilActive(bool on) {
    mStencilActive = on;
}

bool cLayerPropertyHooks::IsStencilActive() {
    return mStencilActive;
}

cLayerPropertyHooks& Hooks() {
    return *gLayerPropertyHooks;
}

// Stores the pointer without taking ownership, so the object must live until another is installed.
// Passing null restores the default object, along with whatever stencil state it last held.
void InstallHooks(cLayerPropertyHooks* hooks) {
    gLayerPropertyHooks = hooks != nullptr ? hooks : &gDefaultLayerPropertyHooks;
}

} // namespace nLayerProperties
