/*
 * Routes the copy, delete and paste commands to the image, layer and key operations of the
 * document. Copy and delete branch on the current selection kind, paste on the kind of data the
 * clipboard holds, so the two need not match. Image and layer pastes put the insertion and the
 * removal of what it replaces into one undo group, and refresh the layer panel and the current
 * image. Key commands go to the active animation panel. The state kept here is the function that
 * frees a key list, which has to be installed before a copied list is due to be freed.
 */
#include "document/copy_paste_actions.h"

#include <algorithm>
#include <cstring>

#include "document/exposure_actions.h"
#include "document/frame_scope.h"
#include "document/image_change.h"
#include "document/internal/edit_support.h"
#include "document/internal/layer_frame_rules.h"
#include "document/internal_clipboard.h"
#include "document/layer.h"
#include "document/layer_arrangement.h"
#include "document/layer_clipboard.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/undo.h"
#include "foundation/user_interaction.h"

namespace {

// Text numbers of the undo step names; EndGroup looks up the localized text when the group closes.
constexpr uint32_t kStepPasteImages = 10085008;
constexpr uint32_t kStepPasteLayers = 10085007;

nAnimPanels::tKeyListDestroy gKeyListDestroy = nullptr;

// Goes to the clipboard along with a copied key list. The installed function is read when the list
// is freed, not when it is copied, so a later SetKeyListDestroy also applies to a list already on
// the clipboard.
void FreeKeyList(void* data) {
    if (data != nullptr && gKeyListDestroy != nullptr) {
        gKeyListDestroy(static_cast<cKeyList*>(data));
    }
}

using nLayerFrameRules::IsLocked;

using nEditSupport::CurrentLayer;

void EndGroup(uint32_t text) {
    EndUndoGroup(nBase::nUserInteraction::LocalizedText(text));
}

void RefreshAfterPaste() {
    RefreshLayerPanel(false);
    RefreshCurrentImage(true);
}

} // namespace

namespace nAnimPanels {
void SetKeyListDestroy(tKeyListDestroy destroy) {
    gKeyListDestroy = destroy;
}
} // namespace nAnimPanels

bool CopyImages() {
    cMultiProject* clip = nullptr;
    if (CurrentLayer(clip) == nullptr) {
        return false;
    }
    // The ends of the selection may be stored in either order, so they are sorted: a selection
    // from 2 to 0 copies frames 0 to 2.
    int32_t first = clip->mCurrentFrame;
    int32_t last = first;
    if (IsImageSelectionActive()) {
        first = std::min(GetImageSelectionStart(), GetImageSelectionEnd());
        last = std::max(GetImageSelectionStart(), GetImageSelectionEnd());
    }
    return CopyImagesToClipboard(first, last);
}

bool CopyLayers() {
    cMultiProject* clip = nullptr;
    cLayer* current = CurrentLayer(clip);
    if (current == nullptr) {
        return false;
    }
    SaveCurrentImageForUndo();
    const bool withCurrent = GetSelectionKind() == kSelectionLayers;
    // The current layer is marked only for the length of the copy. Its old value is put back
    // whether or not the copy succeeds, so a layer that was already selected stays selected.
    const uint8_t before = current->mSelected;
    if (withCurrent) {
        current->mSelected = 1;
    }
    const bool copied = CopySelectedLayersToClipboard();
    if (withCurrent) {
        current->mSelected = before;
    }
    return copied;
}

bool CopyKeys() {
    nAnimPanels::cAnimPanel* panel = nAnimPanels::GetActiveAnimPanel();
    if (panel == nullptr || GetSelectionKind() != kSelectionKeys) {
        return false;
    }
    cKeyList* keys = panel->CopySelectedKeys();
    if (keys == nullptr) {
        return false;
    }
    return SetClipboardData(kClipboardKindInputMode, &FreeKeyList, keys);
}

bool CopySelection() {
    switch (GetSelectionKind()) {
    case kSelectionImages:
        return CopyImages();
    case kSelectionLayers:
        return CopyLayers();
    case kSelectionKeys:
        return CopyKeys();
    default:
        return false;
    }
}

bool DeleteSelection() {
    switch (GetSelectionKind()) {
    case kSelectionImages:
        return DeleteImages(false) != 0;
    case kSelectionLayers:
        return DeleteLayers() != 0;
    case kSelectionKeys:
        return DeleteKeys() != 0;
    default:
        return false;
    }
}

int32_t PasteImages() {
    cMultiProject* clip = nullptr;
    cLayer* layer = CurrentLayer(clip);
    if (layer == nullptr || IsLocked(layer)) {
        return 0;
    }
    BeginUndoGroup();
    const bool selection = IsImageSelectionActive();
    int32_t start = 0;
    int32_t end = 0;
    if (selection) {
        start = std::min(GetImageSelectionStart(), GetImageSelectionEnd());
        end = std::max(GetImageSelectionStart(), GetImageSelectionEnd());
        // The images are pasted at the current frame, so the clip first moves to the start of the
        // selection and its whole area is reported as changed.
        if (start != clip->mCurrentFrame) {
            GoToFrame(layer, start);
            nTools::Hooks().AddChangedArea(0, 0, clip->mWidth, clip->mHeight);
        }
    }
    const int32_t count = PasteImagesIntoCurrentLayer();
    // The group was opened before the paste was tried, so it has to be closed on this path too.
    if (count == 0) {
        RefreshAfterPaste();
        EndGroup(kStepPasteImages);
        return 0;
    }
    if (selection && layer->mType != cLayer::kTypeImage) {
        // The pasted frames went in before the selection: it moved on by the count and is deleted, so the paste
        // takes its place.
        SetImageSelectionStart(start + count);
        SetImageSelectionEnd(end + count);
        if (!IsLocked(layer)) {
            // With frames 2 to 3 selected and three images pasted, the old frames now sit at 5 to
            // 6, and these are deleted.
            DeleteLayerImages(start + count, end + count, false);
        }
        SetSelectionKind(kSelectionNone);
    } else {
        nToolkit::Hooks().BeginInputMode(0);
    }
    RefreshAfterPaste();
    EndGroup(kStepPasteImages);
    return 1;
}

int32_t PasteClipboardLayers() {
    cMultiProject* clip = nullptr;
    if (CurrentLayer(clip) == nullptr) {
        return 0;
    }
    BeginUndoGroup();
    const int32_t pasted = PasteLayers();
    // The selected layers are deleted only after a paste that gave something; an empty paste
    // leaves them alone and drops the group.
    if (pasted == 0) {
        CancelUndoGroup();
        return 0;
    }
    if (GetSelectionKind() == kSelectionLayers) {
        // The deletion is a nested step of its own inside the paste.
        DeleteLayers();
        SetSelectionKind(kSelectionNone);
    } else {
        nToolkit::Hooks().BeginInputMode(0);
    }
    EndGroup(kStepPasteLayers);
    RefreshAfterPaste();
    return pasted;
}

int32_t PasteKeys() {
    nAnimPanels::cAnimPanel* panel = nAnimPanels::GetActiveAnimPanel();
    if (panel == nullptr || GetClipboardKind() != kClipboardKindInputMode) {
        return 0;
    }
    // The old keys go before the new ones arrive, so the deletion cannot reach pasted keys. Only
    // track 0 is asked whether it has keys.
    if (GetSelectionKind() == kSelectionKeys && panel->GetKeyCount(0) > 0) {
        panel->DeleteSelectedKeys();
    }
    panel->PasteKeys(static_cast<const cKeyList*>(GetClipboardData()));
    return 1;
}

// The result tells whether the clipboard's kind has a handler. What the handler returns is
// dropped: images pasted into a locked layer change nothing and still give true.
bool Paste() {
    switch (GetClipboardKind()) {
    case kClipboardKindImages:
        PasteImages();
        return true;
    case kClipboardKindLayers:
        PasteClipboardLayers();
        return true;
    case kClipboardKindInputMode:
        PasteKeys();
        return true;
    case kClipboardKindSheetCells:
        nTimeline::Hooks().PasteSheetCells();
        return true;
    case kClipboardKindStoryboardClips:
        nStoryboard::Hooks().PasteDrawings();
        return true;
    default:
        return false;
    }
}

int32_t CreateKey() {
    nAnimPanels::cAnimPanel* panel = nAnimPanels::GetActiveAnimPanel();
    if (panel == nullptr) {
        return 0;
    }
    // Passing through none sets the kind anew even when it was already keys.
    SetSelectionKind(kSelectionNone);
    SetSelectionKind(kSelectionKeys);
    panel->CreateKey();
    panel->NotifyKeysChanged();
    return 0;
}

// The selection kind is reset even without a panel, and the answer is then 0, which
// DeleteSelection reports as false.
int32_t DeleteKeys() {
    nAnimPanels::cAnimPanel* panel = nAnimPanels::GetActiveAnimPanel();
    int32_t answer = 0;
    if (panel != nullptr) {
        answer = panel->DeleteSelectedKeys();
        panel->NotifyKeysChanged();
    }
    SetSelectionKind(kSelectionNone);
    return answer;
}

void RunPanelKeyCommand() {
    nAnimPanels::cAnimPanel* panel = nAnimPanels::GetActiveAnimPanel();
    if (panel == nullptr) {
        return;
    }
    // The command and the notice both run before the selection kind is reset.
    panel->RunKeyCommand();
    panel->NotifyKeysChanged();
    SetSelectionKind(kSelectionNone);
}

// True means the name was recognised, not that the action changed something. The comparison is
// exact, including case.
bool RunCopyPasteAction(const char* name) {
    if (name == nullptr) {
        return false;
    }
    if (std::strcmp(name, "Paste") == 0) {
        Paste();
        return true;
    }
    if (std::strcmp(name, "LayerCreateKey") == 0) {
        CreateKey();
        return true;
    }
    if (std::strcmp(name, "LayerDeleteKey") == 0) {
        DeleteKeys();
        return true;
    }
    return false;
}
