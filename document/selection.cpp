/*
 * Routes the select-all, copy, delete and end commands to the code for one kind of selection:
 * images, layers, keys, cells or clips. The caller passes the kind, which need not be the current
 * one, so selecting all can switch the mode while ending checks it first. Images and layers act on
 * the current clip, keys on the active animation panel, clips on the current storyboard, and cells
 * go through installable hooks. With no such target, select-all leaves the selection as it was.
 */
#include "document/selection.h"

#include "document/copy_paste_actions.h"
#include "document/document.h"
#include "document/exposure_actions.h"
#include "document/layer.h"
#include "document/layer_arrangement.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/storyboard_navigation.h"

namespace {

nSelection::cSheetCellHooks gDefaultSelectionHooks;
// Never null, as InstallHooks falls back to the default object; callers use Hooks() without a
// check.
nSelection::cSheetCellHooks* gSelectionHooks = &gDefaultSelectionHooks;

void RefreshRemoteControl() {
    if (cMultiProject* clip = GetCurrentProject()) {
        nPlayback::Hooks().RefreshRemoteControl(clip);
    }
}

void SelectAllImages() {
    const cMultiProject* clip = GetCurrentProject();
    const cLayer* layer = clip != nullptr ? clip->mCurrentLayer : nullptr;
    if (layer == nullptr) {
        return;
    }
    // The range keeps the kind when it is current already, so the handler that asked stays the mode.
    if (GetSelectionKind() != kSelectionImages) {
        SetSelectionKind(kSelectionImages);
    }
    // The range runs from the current layer's first frame to its last. Both ends are set before
    // the display and the remote control are refreshed, so neither shows half a range.
    SetImageSelectionStart(layer->mFirstFrame);
    SetImageSelectionEnd(layer->mLastFrame);
    nFrameScope::Hooks().ShowImageSelection();
    RefreshRemoteControl();
}

void SelectAllLayers() {
    const cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr) {
        return;
    }
    if (GetSelectionKind() != kSelectionLayers) {
        SetSelectionKind(kSelectionLayers);
    }
    // Marks every layer of the clip, then refreshes the rows once after the loop rather than once
    // per layer.
    for (cLayer* layer = GetFirstLayer(clip); layer != nullptr; layer = GetNextLayer(clip, layer)) {
        layer->mSelected = 1;
    }
    nFrameScope::Hooks().RefreshLayerRows();
}

void SelectAllKeys() {
    // Checked before the kind is changed: without an active panel the current selection mode
    // stays.
    nAnimPanels::cAnimPanel* panel = nAnimPanels::GetActiveAnimPanel();
    if (panel == nullptr) {
        return;
    }
    if (GetSelectionKind() != kSelectionKeys) {
        SetSelectionKind(kSelectionKeys);
    }
    // The loops have no early exit, so each BeginUpdate meets its EndUpdate. Anyone adding a
    // return in between must keep the pair.
    panel->BeginUpdate();
    // Tracks count from 1 and keys from 0: a panel with 2 tracks of 3 keys is walked as tracks 1
    // and 2, keys 0 to 2.
    for (int32_t track = 1; track <= panel->GetTrackCount(); ++track) {
        for (int32_t key = 0; key < panel->GetKeyCount(track); ++key) {
            panel->SelectKey(track, key, 1);
        }
    }
    panel->EndUpdate();
}

} // namespace

namespace nSelection {
cSheetCellHooks& Hooks() {
    return *gSelectionHooks;
}
// The object is not copied or owned, so it must stay alive until another one, or null, is
// installed.
void InstallHooks(cSheetCellHooks* hooks) {
    gSelectionHooks = hooks != nullptr ? hooks : &gDefaultSelectionHooks;
}
} // namespace nSelection

bool IsKeySelectionActive() {
    return GetSelectionKind() == kSelectionKeys;
}

bool IsCellSelectionActive() {
    return GetSelectionKind() == kSelectionCells;
}

bool IsClipSelectionActive() {
    return GetSelectionKind() == kSelectionClips;
}

// An unknown kind does nothing. Images, layers, keys and cells switch the mode here if needed; for
// clips that is left to SelectAllDrawings.
void SelectionSelectAll(int32_t kind) {
    switch (kind) {
    case kSelectionImages:
        SelectAllImages();
        break;
    case kSelectionLayers:
        SelectAllLayers();
        break;
    case kSelectionKeys:
        SelectAllKeys();
        break;
    case kSelectionCells:
        // Set only when it differs, as for the other kinds, so a mode already current is not
        // entered again.
        if (GetSelectionKind() != kSelectionCells) {
            SetSelectionKind(kSelectionCells);
        }
        nSelection::Hooks().SelectAllCells();
        break;
    case kSelectionClips:
        if (cStoryboard* document = GetCurrentStoryboard()) {
            SelectAllDrawings(document);
        }
        break;
    default:
        break;
    }
}

// Acts on the kind passed without comparing it with the current one, so the caller must pass the
// kind it means to copy.
void SelectionCopy(int32_t kind) {
    switch (kind) {
    case kSelectionImages:
        CopyImages();
        break;
    case kSelectionLayers:
        CopyLayers();
        break;
    case kSelectionKeys:
        CopyKeys();
        break;
    case kSelectionCells:
        nSelection::Hooks().CopySelectedCells();
        break;
    case kSelectionClips:
        if (cStoryboard* document = GetCurrentStoryboard()) {
            CopySelectedDrawings(document);
        }
        break;
    default:
        break;
    }
}

// As with copying, the current kind is not checked here. Clips need a current storyboard, and
// without one nothing is removed.
void SelectionDelete(int32_t kind) {
    switch (kind) {
    case kSelectionImages:
        DeleteImages(false);
        break;
    case kSelectionLayers:
        DeleteLayers();
        break;
    case kSelectionKeys:
        DeleteKeys();
        break;
    case kSelectionClips:
        if (cStoryboard* document = GetCurrentStoryboard()) {
            RemoveSelectedDrawings(document);
        }
        break;
    default:
        // Cells cannot be deleted through the selection.
        break;
    }
}

// Leaves the selection mode only if the given kind is the active one, so a late request to end one
// kind cannot close another that has taken over.
void SelectionEnd(int32_t kind) {
    switch (kind) {
    case kSelectionImages:
        if (IsImageSelectionActive()) {
            // The mode is left before the refresh calls, so what they show already reflects the
            // ended selection.
            LeaveSelectionMode();
            nFrameScope::Hooks().ShowImageSelection();
            RefreshRemoteControl();
        }
        break;
    case kSelectionLayers:
        if (IsLayerSelectionActive()) {
            LeaveSelectionMode();
            nFrameScope::Hooks().RefreshLayerRows();
        }
        break;
    case kSelectionClips:
        // The clips' flags count only under this kind: they are dropped with it, also when another kind took over.
        if (GetSelectionKind() == kSelectionClips) {
            LeaveSelectionMode();
        }
        // Outside the check above on purpose: with layers now current, ending clips keeps the
        // layer mode but still clears the drawings' flags.
        if (cStoryboard* document = GetCurrentStoryboard()) {
            document->ClearDrawingSelection();
        }
        break;
    default:
        // Keys and cells end here with no refresh of their own. Ending keys while cells are
        // current, for example, changes nothing.
        if (GetSelectionKind() == kind) {
            LeaveSelectionMode();
        }
        break;
    }
}
