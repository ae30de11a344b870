/*
 * Creates, removes and renames layers of the current clip, finds the frame range its layers span
 * and maps command names to such actions. Structural edits share one path: the list is changed, an
 * undo entry is pushed inside a group, a layer is made current where needed, and the panel and
 * image are refreshed last. A group is closed only by the function whose BeginUndoGroup call
 * returned non-zero, so these edits can run inside a larger group. Questions to the user come
 * before the first change. The hook pointer is the one piece of state kept here.
 */
#include "document/layer_list_commands.h"

#include <algorithm>
#include <cstring>

#include "document/clip_views.h"
#include "document/frame_scope.h"
#include "document/internal/edit_constants.h"
#include "document/internal/edit_support.h"
#include "document/layer.h"
#include "document/layer_creation.h"
#include "document/layer_info.h"
#include "document/layer_list.h"
#include "document/layer_undo.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/undo.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"

namespace nLayerListCommands {
namespace {
cLayerListHooks gDefaultHooks;
cLayerListHooks* gHooks = &gDefaultHooks;
} // namespace

cLayerListHooks& Hooks() {
    return *gHooks;
}

// Null puts the default hooks back, so Hooks() can dereference without a check. Only the pointer
// is stored: the object has to outlive its installation.
void InstallHooks(cLayerListHooks* hooks) {
    gHooks = hooks != nullptr ? hooks : &gDefaultHooks;
}
} // namespace nLayerListCommands

namespace {

using nEditConstants::kStepNewLayer;
constexpr uint32_t kStepRemoveLayer = 10085039;
constexpr uint32_t kAskRemoveBefore = 11085046;
constexpr uint32_t kAskRemoveAfter = 11085047;
constexpr uint32_t kAskLayerName = 25170;

using nEditSupport::Localized;

bool IsInClip(const cMultiProject* clip, const cLayer* layer) {
    return clip != nullptr && layer != nullptr && clip->mLayers.Contains(const_cast<cLayer*>(layer)) != nullptr;
}

// A Scribbles layer whose colours use textures is removed only when the user agrees.
bool MayRemove(const cLayer* layer) {
    // The hook is asked about Scribbles layers only; other types return before any question.
    if (layer->mType != cLayer::kTypeScribbles || !nLayerListCommands::Hooks().HasScribblesTextures(layer)) {
        return true;
    }
    return nBase::nUserInteraction::AskYesNoDefault(Localized(kAskRemoveBefore) + layer->mName +
                                                    Localized(kAskRemoveAfter));
}

// Takes the layer out of its clip, recorded; the record owns the layer from now on.
void TakeOutRecorded(cMultiProject* clip, cLayer* layer) {
    // Read before the unlink, while the layer still has its place in the list; the undo record
    // needs this neighbour.
    cLayer* previous = GetPreviousLayer(clip, layer);
    layer->mSelected = 0;
    cMultiProject::UnlinkLayer(clip, layer);
    PushLayerRemovedUndo(layer, previous);
}

// Passing false leaves both the panel and the image to the caller, which suits several removals
// followed by one redraw.
void RefreshAfterRemoval(bool refresh) {
    if (refresh) {
        RefreshLayerPanel(false);
        RefreshCurrentImage(true);
    }
}

} // namespace

// With `above`, the layer before `after` becomes the insertion place: for A, B and after = B,
// CreateLayer gets A. It gets null when `after` is the first layer.
cLayer* NewLayerOfType(cLayer* after, bool above, int32_t type) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr) {
        return nullptr;
    }
    if (after == nullptr) {
        after = clip->mCurrentLayer;
    }
    nToolkit::Hooks().BeginInputMode(0);
    cLayer* place = after;
    if (above && after != nullptr) {
        place = GetPreviousLayer(clip, after);
    }
    // Creation precedes BeginUndoGroup, so a failure can return without a group to cancel.
    cLayer* layer = CreateLayer(clip, place, type);
    if (layer == nullptr) {
        return nullptr;
    }
    const int32_t opened = BeginUndoGroup();
    // The new layer covers just the current frame, for example 12 to 12, so the GoToFrame below
    // lands inside it.
    layer->mFirstFrame = layer->mLastFrame = clip->mCurrentFrame;
    PushLayerOrderUndo(layer);
    GoToFrame(layer, clip->mCurrentFrame, kSelectPlain, false);
    if (opened != 0) {
        EndUndoGroup(Localized(kStepNewLayer));
    }
    return layer;
}

cLayer* NewLayerNamed(cLayer* after, const cWString& name, bool above) {
    cLayer* layer = NewLayerOfType(after, above, cLayer::kTypeImage);
    if (layer != nullptr && !name.IsEmpty()) {
        // Assigned directly rather than through RenameLayer, so the name gets no undo entry of its
        // own. An empty name keeps the one given at creation.
        layer->mName = name;
        RefreshLayerPanel(false);
    }
    return layer;
}

// Returns 0 for no layer, a locked or grouped one, or a failed replacement. 1 also covers a
// refusal by the user, so it does not prove that the layer is gone.
int32_t RemoveCurrentLayer(bool refresh) {
    cMultiProject* clip = GetCurrentProject();
    cLayer* layer = clip != nullptr ? clip->mCurrentLayer : nullptr;
    if (layer == nullptr || (layer->mFlags & cLayer::kFlagLocked) != 0 || clip->GetLayerGroupFlag(layer) != 0) {
        return 0;
    }
    // Asked before anything changes, so that a refusal leaves nothing behind.
    if (!MayRemove(layer)) {
        return 1;
    }
    nBase::nUserInteraction::cWaitCursor wait;
    const int32_t frame = clip->mCurrentFrame;
    const int32_t opened = BeginUndoGroup();
    // The next layer takes over, else the previous one: in A, B, C, removing B selects C and
    // removing C selects B.
    cLayer* neighbour = GetNextLayer(clip, layer);
    if (neighbour == nullptr) {
        neighbour = GetPreviousLayer(clip, layer);
    }
    if (neighbour == nullptr) {
        // A clip keeps a layer: the last one is replaced by an empty Sequence layer.
        neighbour = CreateImageLayer(clip, layer);
        if (neighbour == nullptr) {
            if (opened != 0) {
                CancelUndoGroup();
            }
            return 0;
        }
        neighbour->ConvertToSequence();
        PushLayerOrderUndo(neighbour);
    }
    // Must come before the removal: the neighbour becomes current while both layers are still in
    // the clip, so mCurrentLayer is not left on an unlinked layer.
    SelectLayerAndFrame(neighbour, frame);
    TakeOutRecorded(clip, layer);
    if (opened != 0) {
        EndUndoGroup(Localized(kStepRemoveLayer));
    }
    RefreshAfterRemoval(refresh);
    return 1;
}

// The current layer takes the other route because it needs a successor. Any other layer can go
// without one, as the current layer stays behind.
int32_t RemoveLayer(cLayer* layer, bool refresh) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr) {
        return 0;
    }
    if (layer == nullptr || layer == clip->mCurrentLayer) {
        return RemoveCurrentLayer(refresh);
    }
    if (!IsInClip(clip, layer)) {
        return 0;
    }
    if (!MayRemove(layer)) {
        return 1;
    }
    const int32_t opened = BeginUndoGroup();
    TakeOutRecorded(clip, layer);
    if (opened != 0) {
        EndUndoGroup(Localized(kStepRemoveLayer));
    }
    RefreshAfterRemoval(refresh);
    return 1;
}

int32_t AskRenameLayer(cLayer* layer) {
    cMultiProject* clip = GetCurrentProject();
    if (layer == nullptr && clip != nullptr) {
        layer = clip->mCurrentLayer;
    }
    if (layer == nullptr) {
        return 0;
    }
    // The dialog edits a copy, so cancelling leaves the layer's name untouched.
    cWString name = layer->mName;
    if (!nBase::nUserInteraction::AskText(Localized(kAskLayerName), name)) {
        return 0;
    }
    RenameLayer(layer, name);
    return 1;
}

// An unchanged name returns early and adds no undo entry. The new name is handed to
// PushLayerNameUndo, not assigned here; the result is true in every case, null included.
bool RenameLayer(cLayer* layer, const cWString& name) {
    if (layer == nullptr || layer->mName == name) {
        return true;
    }
    PushLayerNameUndo(layer, name);
    RefreshLayerPanel(false);
    SendViewEvent(layer->mClip, cClipView::kEventCurrentLayer);
    return true;
}

void ToggleBackgroundMode() {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr) {
        return;
    }
    const uint32_t flags = clip->mBackgroundFlags & cMultiProject::kBackgroundModeMask;
    // none -> plain colour -> checkerboard -> none; both bits count as plain colour.
    int32_t mode = 1;
    // Tested first, so plain colour wins when both bits are set. What reaches the next branch is
    // checkerboard alone.
    if ((flags & cMultiProject::kBackgroundPlain) != 0) {
        mode = 2;
    } else if (flags != 0) {
        mode = 0;
    }
    SetBackgroundMode(mode);
}

void ToggleTimeLineImageTimeCode() {
    SetDisplayMode(-1);
    RefreshLayerPanel(false);
}

// Null is ignored here, with no fallback to the current layer as in AskRenameLayer.
void ChangeAutoBreakInstance(cLayer* layer, bool on) {
    if (layer != nullptr) {
        layer->SetAutoBreakInstance(on);
        RefreshLayerPanel(false);
    }
}

void ChangeAutoCreateInstance(cLayer* layer, bool on) {
    if (layer != nullptr) {
        layer->SetAutoCreateInstance(on);
        RefreshLayerPanel(false);
    }
}

// The search starts at 0, so the result is never positive: layers starting at 5 and 8 give 0, one
// starting at -3 gives -3.
int32_t GetEarliestFrame(const cMultiProject* clip) {
    if (clip == nullptr) {
        clip = GetCurrentProject();
    }
    int32_t earliest = 0;
    for (cLayer* layer = GetFirstLayer(clip); layer != nullptr; layer = GetNextLayer(clip, layer)) {
        earliest = std::min(earliest, layer->mFirstFrame);
    }
    return earliest;
}

// The counterpart is never negative: last frames 20 and 30 give 30, and a clip without layers
// gives 0.
int32_t GetLatestFrame(const cMultiProject* clip) {
    if (clip == nullptr) {
        clip = GetCurrentProject();
    }
    int32_t latest = 0;
    for (cLayer* layer = GetFirstLayer(clip); layer != nullptr; layer = GetNextLayer(clip, layer)) {
        latest = std::max(latest, layer->mLastFrame);
    }
    return latest;
}

// True means the name was recognised (exact case), not that the command changed something: a
// cancelled rename still gives true.
bool RunLayerListCommand(const char* name) {
    if (name == nullptr) {
        return false;
    }
    if (std::strcmp(name, "LayerRename") == 0) {
        AskRenameLayer(nullptr);
    } else if (std::strcmp(name, "ToggleBackgroundMode") == 0) {
        ToggleBackgroundMode();
    } else if (std::strcmp(name, "ToggleTimeLineImageTimeCode") == 0) {
        ToggleTimeLineImageTimeCode();
    } else {
        return false;
    }
    return true;
}
