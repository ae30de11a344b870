/*
 * Builds and runs the popup menus and the two small popup windows of the layer panel. A menu is
 * split into a Build function that fills it and answers false when there is no current clip, a Run
 * function that acts on an item id, and a Show function that joins them. The ids are the link
 * between building and running, so both sides must agree on them. Run functions that work on the
 * clip fetch it again, because the menu stood open in between. The popup windows apply changes
 * while they are open and put the state of the opening back on a cancel.
 */
#include "timeline/layer_panel_popups.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>
#include <vector>

#include "document/color_groups.h"
#include "document/document.h"
#include "document/frame_scope.h"
#include "document/layer.h"
#include "document/layer_info.h"
#include "document/layer_list.h"
#include "document/layer_merge.h"
#include "document/layers/layer_presets.h"
#include "document/layer_properties.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "foundation/user_interaction.h"
#include "gui/color_scheme.h"
#include "gui/interface_scale.h"
#include "gui/interface_text.h"
#include "gui/menu.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "gui/small_windows.h"
#include "gui/value_requester.h"
#include "image/blending_modes.h"
#include "image/rgba_block.h"
#include "sound/track_mixer.h"
#include "timeline/timeline_layers.h"
#include "timeline/timeline_menus.h"

namespace {

const cWString& PopupText(uint32_t id) {
    return nBase::nUserInteraction::LocalizedText(id);
}

uint32_t PopupDisabled(bool on) {
    return on ? kMenuItemDisabled : 0;
}

// The action name only goes along to the menu. Choosing the item still gives back its id, which
// the matching Run function has to handle.
void AddPopupItem(cAIMenu& menu, uint32_t text, int32_t id, uint32_t flags, const char* action) {
    menu.AddItem(PopupText(text), id, flags, action, nullptr);
}

int32_t CountPopupLayers(const cMultiProject* clip) {
    int32_t count = 0;
    for (cLayer* each = GetFirstLayer(clip); each != nullptr; each = GetNextLayer(clip, each))
        ++count;
    return count;
}

// The merge menu's rows: item id, text, action and the scope MergeLayers takes.
struct cMergeRow {
    int32_t id;
    uint32_t text;
    const char* action;
    int32_t scope;
};
// One table serves BuildMergeMenu, RunMergeMenuItem and MergeScopeOfMenuItem, so a new row needs a
// change elsewhere only if it has its own rule for being disabled.
constexpr cMergeRow kMergeRows[] = {
    {0, 25160, "LayerMergeSelected", kMergeSelected},
    {1, 25161, "LayerMergeVisible", kMergeVisible},
    {2, 25162, "LayerMergeDisplay", kMergeDisplay},
    {10, 11025162, "LayerMergeCurrentAndBelow", kMergeCurrentAndBelow},
    {20, 10086290, "LayerMergeGroup", kMergeCurrentGroup},
    {30, 10086291, "LayerMergeOtherGroups", kMergeOtherGroups},
};

// The fit menu's rows.
struct cFitRow {
    int32_t id;
    uint32_t text;
    const char* action;
};
// The rows appear in this order, while BuildFitMenu and RunFitMenuItem go by id. Moving a row
// therefore changes what the index passed by ShowFitMenu points at, but not what the row does.
constexpr cFitRow kFitRows[] = {
    {5, 25007, "LayerFitAll"},    {10, 25001, "LayerFitProject"}, {20, 25002, "LayerFitLayer"},
    {40, 25004, "LayerFitImage"}, {41, 25008, "LayerFitHandle"},  {30, 25003, "LayerFitSelection"},
    {50, 25005, "LayerFitKey"},   {60, 25006, "LayerFitSound"},
};

constexpr uint32_t kTextPresetsPanel = 11085122;
constexpr uint32_t kTextImportSequence = 11085123;

// The layers' frames and the clip's sound together, from frame 0 at the latest.
void FitAllOfClip(cTimelineLayers& layers) {
    cMultiProject* clip = layers.GetClip();
    if (clip == nullptr)
        return;
    // Both limits start at 0, and end is exclusive: one layer on frames 5 to 9 gives 0 to 10. The
    // 64-bit type keeps mLastFrame + 1 from overflowing.
    int64_t first = 0;
    int64_t end = 0;
    for (cLayer* each = GetFirstLayer(clip); each != nullptr; each = GetNextLayer(clip, each)) {
        first = std::min<int64_t>(first, each->mFirstFrame);
        end = std::max<int64_t>(end, int64_t(each->mLastFrame) + 1);
    }
    const nSound::cTrackMixer* mixer = clip->mAudioMixer;
    if (mixer != nullptr && mixer->CountTracks() > 0) {
        const cStoryboard* document = clip->GetStoryboard();
        // Without a document, or with a frame rate that isn't positive, sound times are converted
        // at 24 frames a second.
        const double rate = document != nullptr && document->GetFrameRate() > 0.0 ? document->GetFrameRate() : 24.0;
        auto toFrame = [rate](double seconds) {
            const double frame = seconds * rate;
            // The clamp comes before the conversion because turning a double outside the integer's
            // range into an integer is undefined. A time that isn't finite counts as frame 0; 1.5
            // seconds at 24 frames a second are frame 36.
            return std::isfinite(frame) ? int64_t(std::clamp(frame, double(INT32_MIN / 2), double(INT32_MAX / 2))) : 0;
        };
        first = std::min(first, toFrame(mixer->GetSoundStart()));
        end = std::max(end, toFrame(mixer->GetSoundEnd()));
    }
    // The end stays at least one frame past the first, so a clip with no layers and no sound is
    // fitted to 0 to 1. Halving the integer limits keeps the length of the range within 32 bits.
    // Since first is never above 0, first + 1 can't exceed the upper limit of the clamp.
    layers.FitRange(int32_t(std::clamp<int64_t>(first, INT32_MIN / 2, 0)),
                    int32_t(std::clamp<int64_t>(end, first + 1, INT32_MAX / 2)), false);
    nMainWindow::Hooks().RedrawLayerPanels(false);
}

// The Show functions call their Build function as the argument for built, so the menu is already
// filled when this body starts. A false built opens nothing.
void PopupAndRun(cAIMenu& menu, bool built, int32_t index, void (*run)(int32_t)) {
    if (!built)
        return;
    // A negative result means that nothing was chosen. Zero is a real id, for instance that of
    // LayerMergeSelected, so the test must include it.
    const int32_t chosen = menu.Popup(index);
    if (chosen >= 0)
        run(chosen);
}

} // namespace

// ---- Merge ---------------------------------------------------------------------------------------------------------

int32_t MergeScopeOfMenuItem(int32_t id) {
    // An id that is in no row gives -1; id 10 gives kMergeCurrentAndBelow.
    for (const cMergeRow& row : kMergeRows) {
        if (row.id == id)
            return row.scope;
    }
    return -1;
}

bool BuildMergeMenu(cAIMenu& menu) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr)
        return false;
    const bool few = CountPopupLayers(clip) < 2;
    const cLayer* current = GetCurrentLayer(clip);
    // Having no current layer counts as being last, which disables the row that merges downwards.
    const bool currentIsLast = current == nullptr || GetNextLayer(clip, current) == nullptr;
    for (const cMergeRow& row : kMergeRows) {
        bool disabled = few;
        // The selection row depends on the layer selection alone, whatever the number of layers.
        // Merging downwards needs a layer after the current one, and the remaining rows need at
        // least two layers in the clip.
        if (row.scope == kMergeSelected)
            disabled = !IsLayerSelectionActive();
        else if (row.scope == kMergeCurrentAndBelow)
            disabled = few || currentIsLast;
        AddPopupItem(menu, row.text, row.id, PopupDisabled(disabled), row.action);
    }
    return true;
}

void RunMergeMenuItem(int32_t id) {
    for (const cMergeRow& row : kMergeRows) {
        if (row.id == id) {
            // Asks for the merge options and merges the scope.
            RunLayerMergeAction(row.scope);
            return;
        }
    }
}

void ShowMergeMenu() {
    cAIMenu menu;
    PopupAndRun(menu, BuildMergeMenu(menu), -1, RunMergeMenuItem);
}

// ---- New layer -----------------------------------------------------------------------------------------------------

bool BuildNewLayerMenu(cAIMenu& menu) {
    if (GetCurrentProject() == nullptr)
        return false;
    const cNewLayerPresetList& presets = GetNewLayerPresets();
    // A preset's id is its position in the list. The two fixed ids must lie outside 0 to Count() -
    // 1, because RunNewLayerMenuItem tests them first and would never reach a preset with the same
    // number.
    for (int32_t n = 0; n < presets.Count(); ++n)
        menu.AddItem(presets.At(n)->GetName(), n, 0, nullptr, nullptr);
    menu.AddSeparator();
    AddPopupItem(menu, kTextPresetsPanel, kNewLayerMenuPresetsPanel, 0, nullptr);
    menu.AddSeparator();
    AddPopupItem(menu, kTextImportSequence, kNewLayerMenuImportSequence, 0, nullptr);
    return true;
}

void RunNewLayerMenuItem(int32_t id) {
    if (GetCurrentProject() == nullptr)
        return;
    if (id == kNewLayerMenuPresetsPanel) {
        nTimelineMenus::Hooks().RunAction("NewLayerPresetPanel");
        return;
    }
    if (id == kNewLayerMenuImportSequence) {
        nTimelineMenus::Hooks().RunAction("ImportSequence");
        return;
    }
    // The list is read afresh, and the range check drops an id that is no longer, or never was, a
    // preset's position.
    const cNewLayerPresetList& presets = GetNewLayerPresets();
    if (id >= 0 && id < presets.Count())
        presets.At(id)->CreateLayer();
}

void ShowNewLayerMenu() {
    cAIMenu menu;
    PopupAndRun(menu, BuildNewLayerMenu(menu), -1, RunNewLayerMenuItem);
}

// ---- Fit -----------------------------------------------------------------------------------------------------------

bool BuildFitMenu(cAIMenu& menu) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr)
        return false;
    const bool selection = IsImageSelectionActive();
    const bool panel = nAnimPanels::GetActiveAnimPanel() != nullptr;
    const bool sound = clip->mAudioMixer != nullptr && clip->mAudioMixer->CountTracks() > 0;
    // Only the rows 30, 50 and 60 can be disabled: they need an image selection, an active
    // animation panel and at least one sound track.
    for (const cFitRow& row : kFitRows) {
        bool disabled = false;
        if (row.id == 30)
            disabled = !selection;
        else if (row.id == 50)
            disabled = !panel;
        else if (row.id == 60)
            disabled = !sound;
        AddPopupItem(menu, row.text, row.id, PopupDisabled(disabled), row.action);
    }
    return true;
}

void RunFitMenuItem(int32_t id) {
    cTimelineLayers& layers = GetTimelineLayers();
    // These are the ids of kFitRows, so a row added there needs a case here; an unknown id does
    // nothing.
    switch (id) {
    case 5:
        FitAllOfClip(layers);
        return;
    case 10:
        layers.FitProject();
        return;
    case 20:
        layers.FitLayer();
        return;
    case 30:
        layers.FitSelection();
        return;
    case 40:
        layers.FitImage();
        return;
    case 41:
        layers.FitHandle();
        return;
    case 50:
        // The animation panel's keys are known to the action only.
        nTimelineMenus::Hooks().RunAction("LayerFitKey");
        return;
    case 60:
        layers.FitSound();
        return;
    default:
        return;
    }
}

void ShowFitMenu() {
    cAIMenu menu;
    PopupAndRun(menu, BuildFitMenu(menu), IsImageSelectionActive() ? 3 : 0, RunFitMenuItem);
}

// ---- Blending mode -------------------------------------------------------------------------------------------------

void FillBlendingModeMenu(cAIMenu& menu, int32_t current, int32_t baseId) {
    // The two lists run in parallel: item i shows names[i] and stands for numbers[i], and the loop
    // ends with the shorter one. The id is a position plus baseId, not the mode's number, so
    // RunBlendingModeMenuItem has to translate it back. baseId lets the items share a menu with
    // other ids.
    const cWStringList& names = GetBlendingModeDisplayNames();
    const cValueArray<int32_t>& numbers = GetBlendingModeNumbers();
    for (int32_t i = 0; i < names.Count() && i < numbers.Count(); ++i)
        menu.AddItem(names[i], baseId + i, numbers[i] == current ? kMenuItemMarked : 0, nullptr, nullptr);
}

int32_t BlendingModeMenuIndex(const cLayer* layer) {
    if (layer == nullptr)
        return 0;
    // A mode that isn't in the list gives 0, as does a null layer, so the result is always usable
    // as an index but doesn't show that the mode was found.
    const cValueArray<int32_t>& numbers = GetBlendingModeNumbers();
    for (int32_t i = 0; i < numbers.Count(); ++i) {
        if (numbers[i] == layer->mBlendingMode)
            return i;
    }
    return 0;
}

bool BuildBlendingModeMenu(cAIMenu& menu, const cLayer* layer) {
    cMultiProject* clip = GetCurrentProject();
    // An index below 0 means that the layer isn't in the current clip, and no menu is built for
    // it.
    if (clip == nullptr || layer == nullptr || cMultiProject::GetLayerIndex(clip, layer) < 0)
        return false;
    FillBlendingModeMenu(menu, layer->mBlendingMode, 0);
    return true;
}

void RunBlendingModeMenuItem(cLayer* layer, int32_t position) {
    cMultiProject* clip = GetCurrentProject();
    // The checks of BuildBlendingModeMenu are made again because the menu was open in the
    // meantime, and the position is held within the list before it is used as an index.
    const cValueArray<int32_t>& numbers = GetBlendingModeNumbers();
    if (clip == nullptr || layer == nullptr || cMultiProject::GetLayerIndex(clip, layer) < 0 || position < 0 ||
        position >= numbers.Count())
        return;
    const int32_t mode = numbers[position];
    // A layer that belongs to the active selection takes the whole selection along. One outside it
    // changes alone, even while other layers are selected.
    if (IsLayerSelectionActive() && layer->mSelected != 0)
        SetBlendingModeOfLayers(mode);
    else
        SetLayerBlendingMode(layer, mode);
}

void ShowBlendingModeMenu(cLayer* layer) {
    // PopupAndRun takes a plain function pointer with room for the id only. The layer has to be
    // passed on as well, so the steps are written out here.
    cAIMenu menu;
    if (!BuildBlendingModeMenu(menu, layer))
        return;
    const int32_t chosen = menu.Popup(BlendingModeMenuIndex(layer));
    if (chosen >= 0)
        RunBlendingModeMenuItem(layer, chosen);
}

// ---- Flags of many layers ------------------------------------------------------------------------------------------

namespace {

// Which layers a group item of the flag menus takes: every layer, the current layer's colour group, the others.
enum class eLayerGroupScope { kAll, kCurrentGroup, kOtherGroups };

// The layers of the current clip the scope takes.
std::vector<cLayer*> LayersOfScope(eLayerGroupScope scope) {
    // The result is empty without a current layer, even for kAll, so the callers' loops then
    // change nothing.
    std::vector<cLayer*> layers;
    cMultiProject* clip = GetCurrentProject();
    const cLayer* current = GetCurrentLayer(clip);
    if (clip == nullptr || current == nullptr)
        return layers;
    for (cLayer* each = GetFirstLayer(clip); each != nullptr; each = GetNextLayer(clip, each)) {
        // One comparison serves both group scopes. With the current layer in group 2, a layer of
        // group 3 has same false: kCurrentGroup gives true == false and skips it, kOtherGroups
        // gives false == false and takes it. The current layer itself is never among the others.
        const bool same = each->mColorGroup == current->mColorGroup;
        if (scope == eLayerGroupScope::kAll || (scope == eLayerGroupScope::kCurrentGroup) == same)
            layers.push_back(each);
    }
    return layers;
}

// The scope of an item numbered by tens (10 every layer, 20 the current group, 30 the others), and whether it sets
// (even ids) or clears (odd ids).
bool FlagItemScope(int32_t id, eLayerGroupScope& scope, bool& on) {
    // Id 21 splits into 2 and 1, the current group and clear; id 10 into 1 and 0, every layer and
    // set. Id 5 gives 0 for the tens and is refused.
    switch (id / 10) {
    case 1:
        scope = eLayerGroupScope::kAll;
        break;
    case 2:
        scope = eLayerGroupScope::kCurrentGroup;
        break;
    case 3:
        scope = eLayerGroupScope::kOtherGroups;
        break;
    default:
        return false;
    }
    const int32_t unit = id % 10;
    // A refusal here comes after scope has been written, so the callers use neither output when
    // the result is false.
    if (unit > 1)
        return false;
    on = unit == 0;
    return true;
}

void SetLayerFlag(cLayer* layer, uint32_t bit, bool on) {
    if (on)
        layer->mFlags |= bit;
    else
        layer->mFlags &= ~bit;
}

// The six texts must have consecutive ids from firstText on. With 10086211, group 1 and unit 1
// take text 10086214 and item id 21, which FlagItemScope reads back as clearing the current group.
void AddFlagItems(cAIMenu& menu, uint32_t firstText) {
    for (int32_t group = 0; group < 3; ++group) {
        if (group > 0)
            menu.AddSeparator();
        for (int32_t unit = 0; unit < 2; ++unit)
            AddPopupItem(menu, firstText + uint32_t(group * 2 + unit), (group + 1) * 10 + unit, 0, nullptr);
    }
}

} // namespace

bool BuildLightTableMenu(cAIMenu& menu) {
    if (GetCurrentProject() == nullptr)
        return false;
    AddPopupItem(menu, 10086210, 5, 0, "OpenLTPanel");
    menu.AddSeparator();
    AddFlagItems(menu, 10086211);
    return true;
}

void RunLightTableMenuItem(int32_t id) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr)
        return;
    // This item has to be handled before FlagItemScope, which would refuse its id.
    if (id == 5) {
        nTimelineMenus::Hooks().RunAction("OpenLTPanel");
        return;
    }
    eLayerGroupScope scope = eLayerGroupScope::kAll;
    bool on = false;
    if (!FlagItemScope(id, scope, on))
        return;
    // Not undoable; locked layers keep theirs.
    for (cLayer* layer : LayersOfScope(scope)) {
        if (clip->IsLayerUnlocked(layer))
            SetLayerFlag(layer, cLayer::kFlagLightTable, on);
    }
    // Refreshed once after the loop rather than for each layer.
    RefreshLayerPanel(false);
    RefreshCurrentImage(true);
}

void ShowLightTableMenu() {
    cAIMenu menu;
    PopupAndRun(menu, BuildLightTableMenu(menu), -1, RunLightTableMenuItem);
}

bool BuildLockMenu(cAIMenu& menu) {
    if (GetCurrentProject() == nullptr)
        return false;
    AddFlagItems(menu, 10086220);
    return true;
}

void RunLockMenuItem(int32_t id) {
    cMultiProject* clip = GetCurrentProject();
    cLayer* current = GetCurrentLayer(clip);
    eLayerGroupScope scope = eLayerGroupScope::kAll;
    bool on = false;
    if (clip == nullptr || current == nullptr || !FlagItemScope(id, scope, on))
        return;
    cLayerColorGroups* groups = clip->mColorGroups;
    // Only id 21, unlocking the current group, asks for the password. A refusal returns before a
    // tool or a layer has been touched. Id 11, unlocking every layer, never asks and passes over
    // the protected groups instead.
    if (id == 21 && groups != nullptr && groups->GetFlag(current->mColorGroup)) {
        // The current group's protection goes only with its password.
        if (!groups->CheckPassword(current->mColorGroup))
            return;
        // The flag must be cleared before the loop below, which keeps the layers of a flagged
        // group locked; otherwise the accepted password would have no effect.
        groups->ClearFlag(current->mColorGroup);
    }
    const std::vector<cLayer*> layers = LayersOfScope(scope);
    // The list lacks the current layer only for the other groups' scope. In that case its lock
    // stays as it is and the tools needn't let go of it.
    if (scope == eLayerGroupScope::kAll || std::find(layers.begin(), layers.end(), current) != layers.end()) {
        // The tools let go of the current layer before its lock changes.
        nTools::Hooks().ToolContextChanged(0);
    }
    for (cLayer* layer : layers) {
        // Unlocking leaves the layers of protected groups locked.
        if (!on && clip->GetLayerGroupFlag(layer) != 0)
            continue;
        SetLayerFlag(layer, cLayer::kFlagLocked, on);
    }
    RefreshLayerPanel(false);
}

void ShowLockMenu() {
    cAIMenu menu;
    PopupAndRun(menu, BuildLockMenu(menu), -1, RunLockMenuItem);
}

bool BuildPreserveTransparencyMenu(cAIMenu& menu) {
    if (GetCurrentProject() == nullptr)
        return false;
    AddFlagItems(menu, 10086230);
    return true;
}

void RunPreserveTransparencyMenuItem(int32_t id) {
    // The setters called below choose their layers themselves, so this function only picks the
    // setter and doesn't go through LayersOfScope.
    eLayerGroupScope scope = eLayerGroupScope::kAll;
    bool on = false;
    if (GetCurrentProject() == nullptr || !FlagItemScope(id, scope, on))
        return;
    // One undo step each; XSheet and Scribbles layers are left as they are.
    if (scope == eLayerGroupScope::kAll)
        SetPreserveTransparencyAll(on);
    else if (scope == eLayerGroupScope::kCurrentGroup)
        SetPreserveTransparencySameGroup(on);
    else
        SetPreserveTransparencyOtherGroups(on);
    RefreshLayerPanel(false);
}

void ShowPreserveTransparencyMenu() {
    cAIMenu menu;
    PopupAndRun(menu, BuildPreserveTransparencyMenu(menu), -1, RunPreserveTransparencyMenuItem);
}

bool BuildStencilMenu(cAIMenu& menu) {
    if (GetCurrentProject() == nullptr)
        return false;
    AddPopupItem(menu, 11086292, 3, 0, nullptr);
    AddPopupItem(menu, 11086293, 4, 0, nullptr);
    menu.AddSeparator();
    AddPopupItem(menu, 10086250, 10, 0, nullptr);
    AddPopupItem(menu, 25075, 11, 0, "LayerClearAllStencil");
    AddPopupItem(menu, 25076, 12, 0, "LayerInvertAllStencil");
    // Tens 3 and 4 stand for the current group and the others, units 0, 1 and 2 for set, clear and
    // invert. The texts run on from 10086251, so inverting the others is item 42 with text
    // 10086256.
    for (int32_t group = 0; group < 2; ++group) {
        menu.AddSeparator();
        for (int32_t unit = 0; unit < 3; ++unit)
            AddPopupItem(menu, 10086251 + uint32_t(group * 3 + unit), 30 + group * 10 + unit, 0, nullptr);
    }
    return true;
}

void RunStencilMenuItem(int32_t id) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr)
        return;
    // Items 3 and 4 switch the stencils on or off as a whole and leave the layers' flags alone.
    // Items 10 to 12 leave all their work to the function they call and skip the steps after the
    // switch.
    switch (id) {
    case 3:
    case 4:
        nLayerProperties::Hooks().SetStencilActive(id == 3);
        RefreshCurrentImage(true);
        return;
    case 10:
        SetAllStencils();
        return;
    case 11:
        ClearAllStencils();
        return;
    case 12:
        InvertAllStencils();
        return;
    default:
        break;
    }
    // Units go up to 2 here because of the invert items, so FlagItemScope, which stops at 1, can't
    // read these ids.
    const int32_t unit = id % 10;
    if ((id / 10 != 3 && id / 10 != 4) || unit > 2)
        return;
    const eLayerGroupScope scope = id / 10 == 3 ? eLayerGroupScope::kCurrentGroup : eLayerGroupScope::kOtherGroups;
    // The tools are told before the first flag changes and again, without kToolContextBefore, once
    // the last one has. The flag writes must stay between the two calls.
    nTools::Hooks().ToolContextChanged(nTools::kToolContextBefore | 11);
    for (cLayer* layer : LayersOfScope(scope)) {
        if (!clip->IsLayerUnlocked(layer))
            continue;
        // Inverting flips a bit of its own on each layer and doesn't touch kFlagStencil. In a
        // mixed group the inverted and the plain layers therefore change places instead of
        // becoming alike.
        if (unit == 2)
            layer->mFlags ^= cLayer::kFlagStencilInverted;
        else
            SetLayerFlag(layer, cLayer::kFlagStencil, unit == 0);
    }
    // This looks at the whole clip, not just the scope. After the current group is cleared the
    // stencils stay active as long as a layer of another group, or a locked layer that was passed
    // over, still has its flag.
    bool any = false;
    for (cLayer* each = GetFirstLayer(clip); each != nullptr; each = GetNextLayer(clip, each))
        any = any || (each->mFlags & cLayer::kFlagStencil) != 0;
    nTools::Hooks().ToolContextChanged(11);
    nLayerProperties::Hooks().SetStencilActive(any);
    RefreshLayerPanel(false);
    RefreshCurrentImage(true);
}

void ShowStencilMenu() {
    cAIMenu menu;
    PopupAndRun(menu, BuildStencilMenu(menu), -1, RunStencilMenuItem);
}

namespace {

// The display menu's rows that run an action of the table.
struct cDisplayRow {
    int32_t id;
    uint32_t text;
    const char* action;
};
// The rows come in pairs of show and hide, and BuildDisplayMenu puts a separator before each even
// index. A single row put in between would shift the separators after it.
constexpr cDisplayRow kDisplayRows[] = {
    {10, 25070, "LayerShowAll"},
    {20, 25071, "LayerHideAll"},
    {30, 10086240, "LayerShowCurrentGroup"},
    {40, 10086241, "LayerHideCurrentGroup"},
    {50, 10086242, "LayerShowOtherGroups"},
    {60, 10086243, "LayerHideOtherGroups"},
};

} // namespace

// The other layers' opacity (the clip's layer attenuation) as a whole percentage.
int32_t OtherLayerOpacityPercent(const cMultiProject* clip) {
    // Rounded to the nearest whole number and held within 0 to 100: 0.256 gives 26, 1.2 gives 100.
    // A value that isn't finite gives 0, because lround has no defined result for it.
    const double percent = clip->mAttenuation * 100.0;
    return std::isfinite(percent) ? int32_t(std::lround(std::clamp(percent, 0.0, 100.0))) : 0;
}

bool BuildDisplayMenu(cAIMenu& menu) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr)
        return false;
    // Dimming applies only while not all layers are displayed, so both of its items are disabled
    // otherwise. The percentage item also needs dimming to be on. The mark shows the stored
    // setting, so the first item can be marked and disabled at the same time.
    const bool all = clip->mAllLayersDisplay != 0;
    const bool dimmed = clip->mAttenuationActive != 0;
    AddPopupItem(menu, 25073, 5, all ? kMenuItemMarked : 0, "DisplayAllLayer");
    AddPopupItem(menu, 11086295, 100, PopupDisabled(!all) | (dimmed ? kMenuItemMarked : 0), nullptr);
    // The localized text serves as the format string and must take exactly one integer.
    const cWString amount = cWString::Format(PopupText(11086296).Text(), OtherLayerOpacityPercent(clip));
    menu.AddItem(amount, 110, PopupDisabled(!all || !dimmed), nullptr, nullptr);
    for (size_t i = 0; i < std::size(kDisplayRows); ++i) {
        if (i % 2 == 0)
            menu.AddSeparator();
        AddPopupItem(menu, kDisplayRows[i].text, kDisplayRows[i].id, 0, kDisplayRows[i].action);
    }
    return true;
}

void RunDisplayMenuItem(int32_t id) {
    if (GetCurrentProject() == nullptr)
        return;
    if (id == 5) {
        nTimelineMenus::Hooks().RunAction("DisplayAllLayer");
        return;
    }
    cMultiProject* clip = GetCurrentProject();
    if (id == 100) {
        nTimelineMenus::Hooks().RunAction("ToggleLayerAttenuation");
        return;
    }
    if (id == 110) {
        int32_t percent = OtherLayerOpacityPercent(clip);
        // A result of 0 counts as confirmed. The current clip is compared with the one from before
        // the requester opened, ahead of any access through the old pointer. The on or off state
        // is passed back unchanged, so only the amount changes: 45 becomes 0.45.
        if (RequestInteger(PopupText(11086297), &percent, 0, 100) == 0 && GetCurrentProject() == clip)
            SetLayerAttenuation(clip->mAttenuationActive != 0, std::clamp(percent, 0, 100) / 100.0);
        return;
    }
    for (const cDisplayRow& row : kDisplayRows) {
        if (row.id == id) {
            nTimelineMenus::Hooks().RunAction(row.action);
            return;
        }
    }
}

void ShowDisplayMenu() {
    cAIMenu menu;
    PopupAndRun(menu, BuildDisplayMenu(menu), -1, RunDisplayMenuItem);
}

namespace {

// The events of the popup windows' gadgets: released, stepped by a drag.
constexpr uint32_t kPopupEventGadgetUp = 201;
constexpr uint32_t kPopupEventValueStep = 212;

// An image of the size filled with one colour (0xAARRGGBB).
cRGBABlock* PopupFilledImage(int32_t width, int32_t height, uint32_t argb) {
    // Width and height are raised to at least 1, so a tiny scale can't ask for an empty image. The
    // block comes from new, and ShowBackgroundColour hands it on to the gadget without keeping the
    // pointer.
    auto* image = new cRGBABlock(std::max(width, 1), std::max(height, 1));
    image->Fill(&argb);
    return image;
}

} // namespace

// ---- Popup windows -------------------------------------------------------------------------------------------------

namespace {

// The background popup's gadgets: per row a toggle and its text (none, one colour, checkerboard) and the colour
// buttons of the colours the row uses.
constexpr int32_t kBackgroundNoneToggle = 10;
// The labels have ids of their own because BackgroundPopupEvent treats a click on one like a click
// on its toggle.
constexpr int32_t kBackgroundNoneLabel = 11;
constexpr int32_t kBackgroundPlainToggle = 13;
constexpr int32_t kBackgroundPlainLabel = 14;
constexpr int32_t kBackgroundPlainColour = 15;
constexpr int32_t kBackgroundCheckerToggle = 17;
constexpr int32_t kBackgroundCheckerLabel = 18;
constexpr int32_t kBackgroundCheckerColour1 = 19;
constexpr int32_t kBackgroundCheckerColour2 = 20;
// The texts with the keys of ToggleBackgroundMode at the end of each row.
constexpr int32_t kBackgroundNoneKeys = 12;
constexpr int32_t kBackgroundPlainKeys = 16;
constexpr int32_t kBackgroundCheckerKeys = 21;
constexpr uint32_t kBackgroundAlignRight = 2;
constexpr int32_t kSchemeShortcutInk = 43;

// Returns 0 for none, 1 for plain and 2 for the checkerboard, the numbers that SetBackgroundMode
// is called with. Bits outside the mask are ignored, and any other masked value counts as none.
int32_t ClipBackgroundMode(const cMultiProject* clip) {
    const uint32_t mode = clip->mBackgroundFlags & cMultiProject::kBackgroundModeMask;
    return mode == cMultiProject::kBackgroundChecker ? 2 : mode == cMultiProject::kBackgroundPlain ? 1 : 0;
}

// A colour button shows its colour, opaque.
void ShowBackgroundColour(cAIRequester* content, int32_t id, uint32_t argb) {
    if (content == nullptr || !content->HasGadget(id))
        return;
    const int32_t size = UiScale(17);
    // The full alpha is put in for display only, so a stored 0x00336699 shows as 0xff336699 and
    // the clip's value stays as it is.
    cAIRequester::SetGadgetImage(content, id, PopupFilledImage(size, size, argb | 0xff000000u), 0);
}

void ShowBackgroundState(cAIRequester* content, const cMultiProject* clip) {
    // The mode is 0, 1 or 2, so exactly one toggle is selected. The plain row and the first
    // checkerboard button share mBackgroundColor1, which is why changing one has to redraw the
    // other too.
    const int32_t mode = ClipBackgroundMode(clip);
    cAIRequester::SelectGadget(content, kBackgroundNoneToggle, mode == 0);
    cAIRequester::SelectGadget(content, kBackgroundPlainToggle, mode == 1);
    cAIRequester::SelectGadget(content, kBackgroundCheckerToggle, mode == 2);
    ShowBackgroundColour(content, kBackgroundPlainColour, clip->mBackgroundColor1);
    ShowBackgroundColour(content, kBackgroundCheckerColour1, clip->mBackgroundColor1);
    ShowBackgroundColour(content, kBackgroundCheckerColour2, clip->mBackgroundColor2);
}

// The colour pick of a colour button: the button shows the colour under the pointer while it moves.
struct cBackgroundPick {
    cAIRequester* content;
    int32_t button;
    // Starts as the clip's colour and then follows the pointer. BackgroundPopupEvent uses it only
    // if the pick ends with a click.
    uint32_t colour;
};

// Only the button and the pick change while the pointer moves; the clip's colours are written
// after the tracking has ended.
int32_t FollowBackgroundPick(void* data, uint32_t colour, int32_t state) {
    auto* pick = static_cast<cBackgroundPick*>(data);
    (void)state;
    pick->colour = colour | 0xff000000u;
    ShowBackgroundColour(pick->content, pick->button, pick->colour);
    return 1;
}

} // namespace

bool BuildBackgroundPopup(cAIRequester* content) {
    cMultiProject* clip = GetCurrentProject();
    if (content == nullptr || clip == nullptr)
        return false;
    const int32_t row = UiScale(17);
    const int32_t gap = UiScale(2);
    const int32_t width = content->mInnerWidth;
    const int32_t textX = row + UiScale(3);
    struct cRow {
        int32_t toggle;
        int32_t label;
        uint32_t text;
        std::vector<int32_t> colours;
    };
    const cRow rows[] = {
        {kBackgroundNoneToggle, kBackgroundNoneLabel, 25095, {}},
        {kBackgroundPlainToggle, kBackgroundPlainLabel, 25096, {kBackgroundPlainColour}},
        {kBackgroundCheckerToggle,
         kBackgroundCheckerLabel,
         25097,
         {kBackgroundCheckerColour1, kBackgroundCheckerColour2}},
    };
    // help is indexed by colour button (plain, first and second checkerboard colour), shortcutIds
    // by row. A fourth row would have to extend rows, shortcutIds and the loop's count together.
    const uint32_t help[] = {11025347, 11025348, 11025349};
    // Each row ends with the keys of the action that steps through the three modes, right-aligned.
    const int32_t shortcutIds[] = {kBackgroundNoneKeys, kBackgroundPlainKeys, kBackgroundCheckerKeys};
    const cWString keys = nTimelineMenus::Hooks().GetActionShortcuts(cWString(u"ToggleBackgroundMode"));
    // Measured from the shortcut's text, so longer keys push the colour buttons and the end of the
    // labels to the left.
    const int32_t keysWidth = MeasureText(keys.Text(), keys.Length()) + UiScale(8);
    const int32_t keysX = width - keysWidth;
    for (int32_t i = 0; i < 3; ++i) {
        const int32_t y = i * (row + gap);
        content->AddToggleGadgetPx(rows[i].toggle, 0, y, row, row, cWString(), false);
        content->AddTextPx(shortcutIds[i], keysX, y, std::max(keysWidth, 1), row, keys);
        content->SetGadgetLabelAlign(shortcutIds[i], kBackgroundAlignRight, keys);
        content->SetGadgetTextColor(shortcutIds[i], GetSchemeColor(kSchemeShortcutInk), true);
        // The colour buttons leftwards from the keys, the nearest 20 left of them, 3 apart.
        int32_t x = keysX - UiScale(3);
        // Going backwards puts the last colour rightmost, so the checkerboard's colours read
        // first, second from left to right. Unscaled and with keysX at 150, the second button
        // lands at 130 and the first at 110, which leaves x at 107. The label, starting at 20,
        // then gets the remaining 87 pixels.
        for (auto id = rows[i].colours.rbegin(); id != rows[i].colours.rend(); ++id) {
            x -= row;
            content->AddButtonPx(*id, x, y, row, row, cWString(), 0);
            content->SetGadgetHelp(*id,
                                   PopupText(help[*id == kBackgroundPlainColour      ? 0
                                                  : *id == kBackgroundCheckerColour1 ? 1
                                                                                     : 2]),
                                   cWString());
            x -= UiScale(3);
        }
        content->AddTextPx(rows[i].label, textX, y, std::max(x - textX, 1), row, PopupText(rows[i].text));
    }
    // Comes last because it selects and colours the gadgets that the loop has just added.
    ShowBackgroundState(content, clip);
    return true;
}

int64_t BackgroundPopupEvent(cAIRequester* content, uint32_t code, void* data) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr || content == nullptr || data == nullptr || code != kPopupEventGadgetUp)
        return 1;
    // The data is read as a pointer event only after the code has been checked, since other events
    // may carry something else.
    const int32_t gadget = static_cast<const cAIPointerEvent*>(data)->gadget;
    switch (gadget) {
    case kBackgroundNoneToggle:
    case kBackgroundNoneLabel:
        SetBackgroundMode(0);
        break;
    case kBackgroundPlainToggle:
    case kBackgroundPlainLabel:
        SetBackgroundMode(1);
        break;
    case kBackgroundCheckerToggle:
    case kBackgroundCheckerLabel:
        SetBackgroundMode(2);
        break;
    case kBackgroundPlainColour:
    case kBackgroundCheckerColour1:
    case kBackgroundCheckerColour2: {
        const bool second = gadget == kBackgroundCheckerColour2;
        // The pick starts from the colour this button stands for. The two flags passed to
        // SetBackgroundColors pick the colour to change, so the same value can be given for both.
        cBackgroundPick pick{content, gadget, second ? clip->mBackgroundColor2 : clip->mBackgroundColor1};
        // A click takes the colour; Escape or Space keep the one before.
        if (TrackPointerUntilClick(FollowBackgroundPick, &pick) == 1)
            SetBackgroundColors(!second, pick.colour, second, pick.colour);
        break;
    }
    default:
        // Other gadgets, such as the texts with the keys, leave without a redraw.
        return 1;
    }
    // Needed after an abandoned pick as well, because FollowBackgroundPick may have left the
    // button in a colour that the clip never took.
    ShowBackgroundState(content, clip);
    RefreshCurrentImage(true);
    return 1;
}

void ShowBackgroundPopup(cAIRequester* window, int32_t gadget) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr || window == nullptr)
        return;
    // Taken before the popup opens, because BackgroundPopupEvent changes the clip while the window
    // is still up.
    const int32_t mode = ClipBackgroundMode(clip);
    const uint32_t colour1 = clip->mBackgroundColor1;
    const uint32_t colour2 = clip->mBackgroundColor2;
    cAIPopupPanel panel;
    if (panel.Create(191, 64, BackgroundPopupEvent, nullptr) == nullptr || panel.mContent == nullptr)
        return;
    BuildBackgroundPopup(panel.mContent);
    panel.OpenAtGadget(window, gadget, 10);
    // The background setters take no clip and work on the current one. If that has changed while
    // the popup was open, restoring would write this clip's background into another.
    if (GetCurrentProject() != clip)
        return;
    // A cancel puts back the background of the opening; otherwise the chosen one is set once more.
    if (panel.mCancelled) {
        SetBackgroundMode(mode);
        SetBackgroundColors(true, colour1, true, colour2);
    }
    RefreshCurrentImage(true);
}

namespace {

// The start-frame popup's gadgets: three toggles (start at 0, at 1, at a number) with their texts, the number's entry
// and its step gadget.
constexpr int32_t kStartZeroToggle = 10;
constexpr int32_t kStartZeroLabel = 11;
constexpr int32_t kStartOneToggle = 12;
constexpr int32_t kStartOneLabel = 13;
constexpr int32_t kStartNumberToggle = 14;
constexpr int32_t kStartNumberLabel = 15;
constexpr int32_t kStartNumberEntry = 16;
constexpr int32_t kStartNumberStep = 17;

// The clip's start frame set and shown at once.
void ApplyStartFrame(cMultiProject* clip, int32_t value) {
    clip->SetStartFrame(value);
    RefreshLayerPanel(false);
}

// Makes the three toggles exclusive by setting each one, selected or not.
void SelectStartFrameToggle(cAIRequester* content, int32_t toggle) {
    for (const int32_t id : {kStartZeroToggle, kStartOneToggle, kStartNumberToggle})
        cAIRequester::SelectGadget(content, id, id == toggle);
}

} // namespace

int64_t StartFramePopupEvent(cAIRequester* content, uint32_t code, void* data) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr || content == nullptr || data == nullptr ||
        (code != kPopupEventGadgetUp && code != kPopupEventValueStep))
        return 1;
    const auto* event = static_cast<const cAIPointerEvent*>(data);
    // Reads the entry at the moment of the call, so a number typed but not yet applied is used
    // too.
    auto number = [&] { return cAIRequester::GetGadgetText(content, kStartNumberEntry).ToInt(); };
    if (code == kPopupEventValueStep) {
        if (event->gadget != kStartNumberStep)
            return 1;
        // The step adds to the number in the entry, not to the clip's start frame, in 64 bits so
        // the sum can't overflow before the clamp. From 3, a step of -5 gives 0, or -2 with both
        // qualifiers.
        int64_t value = int64_t(number()) + event->value;
        // Below 0 only with both qualifiers held.
        if ((event->modifiers & 3) != 3)
            value = std::max<int64_t>(value, 0);
        value = std::clamp<int64_t>(value, INT32_MIN / 2, INT32_MAX / 2);
        // The entry is written first because the next step event reads its starting number from
        // there.
        cAIRequester::SetStringGadgetText(content, kStartNumberEntry, cWString::Format(u"%d", int32_t(value)));
        SelectStartFrameToggle(content, kStartNumberToggle);
        ApplyStartFrame(clip, int32_t(value));
        return 1;
    }
    switch (event->gadget) {
    case kStartZeroToggle:
    case kStartZeroLabel:
        // Choosing 0 or 1 leaves the entry's number alone, so the number toggle can bring it back
        // later.
        SelectStartFrameToggle(content, kStartZeroToggle);
        ApplyStartFrame(clip, 0);
        break;
    case kStartOneToggle:
    case kStartOneLabel:
        SelectStartFrameToggle(content, kStartOneToggle);
        ApplyStartFrame(clip, 1);
        break;
    case kStartNumberToggle:
    case kStartNumberLabel:
        SelectStartFrameToggle(content, kStartNumberToggle);
        ApplyStartFrame(clip, number());
        break;
    case kStartNumberEntry:
        // The number typed takes effect without changing the toggles.
        ApplyStartFrame(clip, number());
        break;
    case kStartNumberStep:
        // The new values arrive through the step events, so the release has only the toggle left
        // to set.
        SelectStartFrameToggle(content, kStartNumberToggle);
        break;
    default:
        break;
    }
    return 1;
}

bool BuildStartFramePopup(cAIRequester* content, int32_t startFrame) {
    if (content == nullptr)
        return false;
    const int32_t row = UiScale(17);
    const int32_t gap = UiScale(2);
    const int32_t width = content->mInnerWidth;
    const int32_t textX = row + UiScale(3);
    const int32_t stepWidth = UiScale(21);
    const int32_t entryWidth = UiScale(63);
    // The step gadget sits at the right edge with the entry to its left. Unscaled and with an
    // inner width of 200, the entry starts at 113, and the third row's text runs from 20 to 110,
    // 90 wide. The other two texts may use the full width.
    const int32_t entryX = width - stepWidth - UiScale(3) - entryWidth;
    struct cRow {
        int32_t toggle;
        int32_t text;
        uint32_t label;
        bool selected;
    };
    const cRow rows[] = {
        {kStartZeroToggle, kStartZeroLabel, 11007001, startFrame == 0},
        {kStartOneToggle, kStartOneLabel, 11007002, startFrame == 1},
        {kStartNumberToggle, kStartNumberLabel, 11007003, startFrame > 1},
    };
    for (int32_t i = 0; i < 3; ++i) {
        const int32_t y = i * (row + gap);
        content->AddToggleGadgetPx(rows[i].toggle, 0, y, row, row, cWString(), rows[i].selected);
        const int32_t textWidth = (i == 2 ? entryX - UiScale(3) : width) - textX;
        content->AddTextPx(rows[i].text, textX, y, std::max(textWidth, 1), row, PopupText(rows[i].label));
    }
    // The same y as the third row of the loop, which puts the entry and its step gadget beside the
    // number toggle.
    const int32_t y = 2 * (row + gap);
    content->AddStringGadgetPx(kStartNumberEntry, entryX, y, entryWidth, row, cWString::Format(u"%d", startFrame));
    content->AddGadgetKind14Px(kStartNumberStep, width - stepWidth, y, stepWidth, row, cWString());
    return true;
}

void ShowStartFramePopup(cAIRequester* window, int32_t gadget) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr || window == nullptr)
        return;
    // Read before the popup opens, since its events write new start frames straight into the clip.
    const int32_t opened = clip->GetStartFrame();
    cAIPopupPanel panel;
    if (panel.Create(200, 64, StartFramePopupEvent, nullptr) == nullptr || panel.mContent == nullptr)
        return;
    BuildStartFramePopup(panel.mContent, opened);
    // By the time this returns the chosen start frame is already in the clip, so accepting it
    // needs no further step.
    panel.OpenAtGadget(window, gadget, 10);
    // A cancelled popup puts the start frame back.
    if (panel.mCancelled && GetCurrentProject() == clip)
        ApplyStartFrame(clip, opened);
}
