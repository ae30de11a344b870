#include "timeline/layer_panel_popups.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "document/document.h"
#include "document/frame_scope.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/layer_merge.h"
#include "document/layer_presets.h"
#include "document/layer_properties.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "foundation/user_interaction.h"
#include "gui/menu.h"
#include "image/blending_modes.h"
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
    int64_t first = 0;
    int64_t end = 0;
    for (cLayer* each = GetFirstLayer(clip); each != nullptr; each = GetNextLayer(clip, each)) {
        first = std::min<int64_t>(first, each->mFirstFrame);
        end = std::max<int64_t>(end, int64_t(each->mLastFrame) + 1);
    }
    const nSound::cTrackMixer* mixer = clip->mAudioMixer;
    if (mixer != nullptr && mixer->CountTracks() > 0) {
        const cStoryboard* document = clip->GetStoryboard();
        const double rate = document != nullptr && document->GetFrameRate() > 0.0 ? document->GetFrameRate() : 24.0;
        auto toFrame = [rate](double seconds) {
            const double frame = seconds * rate;
            return std::isfinite(frame) ? int64_t(std::clamp(frame, double(INT32_MIN / 2), double(INT32_MAX / 2))) : 0;
        };
        first = std::min(first, toFrame(mixer->GetSoundStart()));
        end = std::max(end, toFrame(mixer->GetSoundEnd()));
    }
    layers.FitRange(int32_t(std::clamp<int64_t>(first, INT32_MIN / 2, 0)),
                    int32_t(std::clamp<int64_t>(end, first + 1, INT32_MAX / 2)), false);
    nMainWindow::Hooks().RedrawLayerPanels(false);
}

void PopupAndRun(cAIMenu& menu, bool built, int32_t index, void (*run)(int32_t)) {
    if (!built)
        return;
    const int32_t chosen = menu.Popup(index);
    if (chosen >= 0)
        run(chosen);
}

} // namespace

// ---- Merge ---------------------------------------------------------------------------------------------------------

int32_t MergeScopeOfMenuItem(int32_t id) {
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
    const bool currentIsLast = current == nullptr || GetNextLayer(clip, current) == nullptr;
    for (const cMergeRow& row : kMergeRows) {
        bool disabled = few;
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
    const cWStringList& names = GetBlendingModeDisplayNames();
    const cValueArray<int32_t>& numbers = GetBlendingModeNumbers();
    for (int32_t i = 0; i < names.Count() && i < numbers.Count(); ++i)
        menu.AddItem(names[i], baseId + i, numbers[i] == current ? kMenuItemMarked : 0, nullptr, nullptr);
}

int32_t BlendingModeMenuIndex(const cLayer* layer) {
    if (layer == nullptr)
        return 0;
    const cValueArray<int32_t>& numbers = GetBlendingModeNumbers();
    for (int32_t i = 0; i < numbers.Count(); ++i) {
        if (numbers[i] == layer->mBlendingMode)
            return i;
    }
    return 0;
}

bool BuildBlendingModeMenu(cAIMenu& menu, const cLayer* layer) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr || layer == nullptr || cMultiProject::GetLayerIndex(clip, layer) < 0)
        return false;
    FillBlendingModeMenu(menu, layer->mBlendingMode, 0);
    return true;
}

void RunBlendingModeMenuItem(cLayer* layer, int32_t position) {
    cMultiProject* clip = GetCurrentProject();
    const cValueArray<int32_t>& numbers = GetBlendingModeNumbers();
    if (clip == nullptr || layer == nullptr || cMultiProject::GetLayerIndex(clip, layer) < 0 || position < 0 ||
        position >= numbers.Count())
        return;
    const int32_t mode = numbers[position];
    if (IsLayerSelectionActive() && layer->mSelected != 0)
        SetBlendingModeOfLayers(mode);
    else
        SetLayerBlendingMode(layer, mode);
}

void ShowBlendingModeMenu(cLayer* layer) {
    cAIMenu menu;
    if (!BuildBlendingModeMenu(menu, layer))
        return;
    const int32_t chosen = menu.Popup(BlendingModeMenuIndex(layer));
    if (chosen >= 0)
        RunBlendingModeMenuItem(layer, chosen);
}

// ---- Flags of many layers ------------------------------------------------------------------------------------------

bool BuildLightTableMenu(cAIMenu& menu) {
    (void)menu;
    return false;
}
void RunLightTableMenuItem(int32_t id) {
    (void)id;
}
void ShowLightTableMenu() {
    cAIMenu menu;
    PopupAndRun(menu, BuildLightTableMenu(menu), -1, RunLightTableMenuItem);
}

bool BuildLockMenu(cAIMenu& menu) {
    (void)menu;
    return false;
}
void RunLockMenuItem(int32_t id) {
    (void)id;
}
void ShowLockMenu() {
    cAIMenu menu;
    PopupAndRun(menu, BuildLockMenu(menu), -1, RunLockMenuItem);
}

bool BuildPreserveTransparencyMenu(cAIMenu& menu) {
    (void)menu;
    return false;
}
void RunPreserveTransparencyMenuItem(int32_t id) {
    (void)id;
}
void ShowPreserveTransparencyMenu() {
    cAIMenu menu;
    PopupAndRun(menu, BuildPreserveTransparencyMenu(menu), -1, RunPreserveTransparencyMenuItem);
}

bool BuildStencilMenu(cAIMenu& menu) {
    (void)menu;
    return false;
}
void RunStencilMenuItem(int32_t id) {
    (void)id;
}
void ShowStencilMenu() {
    cAIMenu menu;
    PopupAndRun(menu, BuildStencilMenu(menu), -1, RunStencilMenuItem);
}

bool BuildDisplayMenu(cAIMenu& menu) {
    (void)menu;
    return false;
}
void RunDisplayMenuItem(int32_t id) {
    (void)id;
}
void ShowDisplayMenu() {
    cAIMenu menu;
    PopupAndRun(menu, BuildDisplayMenu(menu), -1, RunDisplayMenuItem);
}

// ---- Popup windows -------------------------------------------------------------------------------------------------

void ShowBackgroundPopup(cAIRequester* window, int32_t gadget) {
    (void)window;
    (void)gadget;
}

void ShowStartFramePopup(cAIRequester* window, int32_t gadget) {
    (void)window;
    (void)gadget;
}
