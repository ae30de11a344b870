/*
 * Carries out the frame commands on the layers of the current clip: changing the current frame,
 * moving a layer's start, and inserting, repeating or deleting frames. Edits of the current image
 * run between BeginImageEdit and EndEdit, which reloads the image afterwards. The commands for
 * several layers share EditLayersAtPositions and differ just in the function they pass to it. The
 * shifts and deletions rest on Shift and DeleteKeepingOne, while some commands simply pass their
 * arguments on.
 */
#include "document/frame_commands.h"

#include <vector>

#include "document/image_list.h"
#include "document/internal/edit_support.h"
#include "document/internal/layer_frame_rules.h"
#include "document/layer.h"
#include "document/layer_frame_edit.h"
#include "document/layer_list.h"
#include "document/layer_undo.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "image/rgba_block.h"

namespace {

// Tool-context reason sent once the current image was reloaded.
constexpr uint32_t kToolContextImageLoaded = 4;

using nLayerFrameRules::IsLocked;

using nEditSupport::CurrentLayer;

// The second half of the edit bracket: reload, animation panel, proxy.
void EndEdit() {
    SetCurrentImageIndex(0, 0);
}

// Deletes up to count frames at the frame; a layer never ends without a frame, so one about to lose its last frame
// keeps it as an empty frame instead.
void DeleteKeepingOne(cLayer* layer, int32_t frame, int32_t count) {
    for (int32_t k = 0; k < count && !layer->IsOutside(frame); ++k) {
        // Tested before each deletion, so the last frame is emptied rather than removed; the
        // remaining count is dropped.
        if (layer->mLastFrame == layer->mFirstFrame) {
            layer->BreakExposure(layer->mFirstFrame);
            layer->ClearImage(layer->mFirstFrame);
            return;
        }
        layer->DeleteFrame(frame);
    }
}

using nLayerFrameRules::Shift;

// The layers at the positions, found before any of them moves; positions without a layer are skipped.
std::vector<cLayer*> LayersAt(cMultiProject* clip, const cValueArray<int32_t>& positions) {
    std::vector<cLayer*> layers;
    for (int32_t i = 0; i < positions.Count(); ++i) {
        if (cLayer* layer = cMultiProject::GetLayerAt(clip, positions[i])) {
            layers.push_back(layer);
        }
    }
    return layers;
}

// Runs the per-layer edit on the listed layers of the current clip inside the edit bracket.
template <typename tEdit> void EditLayersAtPositions(const cValueArray<int32_t>& positions, tEdit edit) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr) {
        return;
    }
    // Positions become pointers up front, so no edit can change which layer a later position
    // means.
    const std::vector<cLayer*> layers = LayersAt(clip, positions);
    BeginImageEdit();
    for (cLayer* layer : layers) {
        edit(layer);
    }
    EndEdit();
}

// Moves the current frame to the frame, saving or committing the image being left.
int32_t MoveCurrentFrame(int32_t frame, bool store) {
    cMultiProject* clip = nullptr;
    cLayer* layer = CurrentLayer(clip);
    if (clip == nullptr || clip->mCurrentFrame == frame) {
        return 1;
    }
    // The image being left has to be dealt with while mCurrentFrame still names its frame. With
    // `store` it is committed to that frame; otherwise the edit bracket is opened, except on
    // layers of type kTypeImage.
    if (store) {
        clip->CommitCurrentImage(clip->mCurrentFrame);
    } else if (layer != nullptr && layer->mType != cLayer::kTypeImage) {
        BeginImageEdit();
    }
    clip->mCurrentFrame = frame;
    // Follows the assignment above, because the reload takes no frame argument and goes by the
    // clip's current state.
    ReloadCurrentImageBuffer();
    clip->SetRedrawPending();
    nMainWindow::Hooks().NotifyActiveAnimPanel(frame);
    return 1;
}

} // namespace

// The tools are told after the load, so they meet the new image; they are told whatever the load
// returned, and that result goes to the caller.
int32_t ReloadCurrentImageBuffer() {
    const int32_t result = LoadCurrentImageBuffer();
    nTools::Hooks().ToolContextChanged(kToolContextImageLoaded);
    return result;
}

int32_t SetCurrentFrame(int32_t frame) {
    return MoveCurrentFrame(frame, false);
}

int32_t SetCurrentFrameKeeping(int32_t frame, bool store) {
    return MoveCurrentFrame(frame, store);
}

// Without a layer, or with the one already current, just the frame changes; another layer goes
// through GoToFrame. Gives 0 when there is no current clip.
int32_t SetCurrentLayerAndFrame(cLayer* layer, int32_t frame) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr) {
        return 0;
    }
    if (layer == nullptr || layer == clip->mCurrentLayer) {
        return SetCurrentFrame(frame);
    }
    return GoToFrame(layer, frame);
}

int32_t SetLayerStart(cLayer* layer, int32_t frame) {
    if (layer == nullptr || layer->mFirstFrame == frame) {
        return 1;
    }
    cMultiProject* clip = GetCurrentProject();
    // Only the current layer has its image in the edit buffer, so other layers are moved without
    // the bracket.
    const bool current = clip != nullptr && clip->mCurrentLayer == layer;
    const int32_t shift = frame - layer->mFirstFrame;
    if (current) {
        BeginImageEdit();
    }
    Shift(layer, shift);
    if (current) {
        // The current frame moves along, so the same drawing stays current: with the start going
        // from 4 to 10, current frame 6 becomes 12. This has to happen before EndEdit reloads the
        // image.
        clip->mCurrentFrame += shift;
        EndEdit();
    }
    return 1;
}

int32_t MoveLayerStart(cLayer* layer, int32_t frame) {
    if (layer == nullptr || layer->mFirstFrame == frame) {
        return 1;
    }
    // Kept for the undo step, since SetLayerStart overwrites mFirstFrame.
    const int32_t before = layer->mFirstFrame;
    SetLayerStart(layer, frame);
    PushLayerStartUndo(layer, before);
    return 1;
}

int32_t InsertFramesAtCurrent(int32_t count, bool duplicate) {
    return AppendFramesAtCurrent(count, duplicate);
}

int32_t InsertEmptyFramesAt(int32_t frame, int32_t count) {
    return InsertEmptyFramesWithUndo(frame, count);
}

int32_t DeleteFramesAt(int32_t frame, int32_t count) {
    // The count comes first here; with equal bounds the loop in DeleteFrameRange runs once.
    return DeleteFrameRange(count, frame, frame);
}

int32_t DeleteFrameRange(int32_t count, int32_t from, int32_t to) {
    cMultiProject* clip = nullptr;
    cLayer* layer = CurrentLayer(clip);
    if (layer == nullptr) {
        return 1;
    }
    BeginImageEdit();
    for (int32_t g = from; g <= to; ++g) {
        DeleteKeepingOne(layer, g, count);
    }
    EndEdit();
    return 1;
}

int32_t DuplicateFrameRange(int32_t count, int32_t from, int32_t to) {
    return RepeatFramesInRange(count, from, to);
}

int32_t InsertImagesFromList(cImageList* list, int32_t frame, int32_t count, bool shift) {
    cMultiProject* clip = nullptr;
    cLayer* layer = CurrentLayer(clip);
    if (layer == nullptr || list == nullptr) {
        return 0;
    }
    BeginImageEdit();
    // Moving the layer back first makes room, so its end stays put: frames 10 to 14 with a count
    // of 3 become 7 to 11, and three insertions bring the end back to 14.
    if (shift) {
        Shift(layer, -count);
    }
    int32_t result = 1;
    for (int32_t i = 0; i < count; ++i) {
        // A failed insertion stops the loop with result 0. Images already inserted stay, and
        // EndEdit still runs.
        if (layer->InsertImageFromList(frame + i, *list, i) == 0) {
            result = 0;
            break;
        }
        // Counted up after each success, so the layer's end matches the number of images that went
        // in.
        ++layer->mLastFrame;
    }
    EndEdit();
    return result;
}

void AddExposuresInLayers(int32_t frame, int32_t count, const cValueArray<int32_t>& positions) {
    EditLayersAtPositions(positions, [&](cLayer* layer) {
        // A layer that starts later moves as a whole, which keeps it in step with the others:
        // start 10, frame 5 and count 2 give start 12. A layer that ended before the frame is left
        // alone.
        if (layer->mFirstFrame > frame) {
            Shift(layer, count);
        } else if (!layer->IsOutside(frame)) {
            layer->AddExposures(frame, count);
        }
    });
}

void InsertEmptyFramesInLayers(int32_t frame, int32_t count, const cValueArray<int32_t>& positions) {
    EditLayersAtPositions(positions, [&](cLayer* layer) {
        if (layer->mFirstFrame > frame) {
            Shift(layer, count);
        } else if (frame <= layer->mLastFrame + 1) {
            for (int32_t k = 0; k < count; ++k) {
                layer->InsertEmptyFrame(frame - 1);
            }
        }
    });
}

void DuplicateFramesInLayers(int32_t frame, int32_t count, const cValueArray<int32_t>& positions) {
    EditLayersAtPositions(positions, [&](cLayer* layer) {
        // Comes before both branches, so a locked layer is not shifted either.
        if (IsLocked(layer)) {
            return;
        }
        if (layer->mFirstFrame > frame) {
            Shift(layer, count);
        } else if (!layer->IsOutside(frame)) {
            for (int32_t k = 0; k < count; ++k) {
                layer->DuplicateFrame(frame);
            }
        }
    });
}

void DeleteFramesInLayers(int32_t frame, int32_t count, const cValueArray<int32_t>& positions) {
    EditLayersAtPositions(positions, [&](cLayer* layer) {
        // The reverse of the shift on insertion: start 10, frame 4 and count 3 give start 7.
        if (layer->mFirstFrame > frame) {
            Shift(layer, -count);
            return;
        }
        // A layer that ended before the frame needs no test here, because the loop in
        // DeleteKeepingOne stops at once.
        DeleteKeepingOne(layer, frame, count);
    });
}
