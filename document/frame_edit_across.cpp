/*
 * Carries out frame edits that reach beyond one layer and records them for undo. The edits over
 * all unlocked layers open an undo group, shift the clip's bookmarks, change the layers one after
 * another and close the group under one step name. Putting and inserting instead work on one
 * target: the source run is first copied out, as an image list or as a vector of cells, and only
 * then is the target extended and written. That order lets source and target be the same layer.
 * XSheet targets take cells, the other accepted targets take images.
 */
#include "document/frame_edit_across.h"

#include <algorithm>
#include <new>
#include <vector>

#include "document/image_list.h"
#include "document/internal/edit_constants.h"
#include "document/internal/layer_frame_rules.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/layer_list_commands.h"
#include "document/layer_undo.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/undo.h"
#include "foundation/user_interaction.h"
#include "foundation/value_array.h"
#include "image/rgba_block.h"

namespace {

using nLayerFrameRules::eFramesAdded;
using nLayerFrameRules::IsLocked;
using nLayerFrameRules::Shift;

// Names of the undo steps.
using nEditConstants::kStepAddExposures;
constexpr uint32_t kStepDuplicateFrames = 10085052;
using nEditConstants::kStepInsertFrames;
using nEditConstants::kStepRemoveExposures;

using nEditConstants::kRepeatCell;

// The undo records are pushed before the layers change and name their layers by position in the
// clip, not by pointer.
void EditAllLayers(eFramesAdded added, int32_t a, int32_t n) {
    cMultiProject* clip = GetCurrentProject();
    // BeginUndoGroup comes last in the test, so a missing clip or a count of zero or less returns
    // without leaving a group open.
    if (!clip || n <= 0 || !BeginUndoGroup())
        return;
    cValueArray<int32_t> removed;
    clip->ShiftMarks(a, n, &removed);
    PushMoveMarksUndo(a, n, &removed);
    cValueArray<int32_t> positions;
    int32_t position = 0;
    for (cLayer* layer = GetFirstLayer(clip); layer; layer = GetNextLayer(clip, layer), ++position) {
        // Locked layers are left out but still counted: with the second of three layers locked,
        // the positions are 0 and 2.
        if (!IsLocked(layer))
            positions.Append(position);
    }
    uint32_t name = kStepInsertFrames;
    switch (added) {
    case eFramesAdded::kExposures:
        // This record takes the first new frame, a + 1, since exposures follow frame a. The other
        // two records take a itself.
        PushListedLayersAddExposuresUndo(a + 1, n, positions);
        name = kStepAddExposures;
        break;
    case eFramesAdded::kCopies:
        PushListedLayersDuplicateUndo(a, n, positions);
        name = kStepDuplicateFrames;
        break;
    case eFramesAdded::kEmpty:
        PushListedLayersInsertEmptyUndo(a, n, positions);
        break;
    }
    BeginImageEdit();
    // Layers are found again by position, as the records do, and take the frames by the records' rule.
    std::vector<cLayer*> layers;
    for (int32_t i = 0; i < positions.Count(); ++i) {
        if (cLayer* layer = cMultiProject::GetLayerAt(clip, positions[i]))
            layers.push_back(layer);
    }
    for (cLayer* layer : layers)
        nLayerFrameRules::AddFramesToLayerAt(added, layer, a, n);
    SetCurrentImageIndex(0, 0);
    EndUndoGroup(nBase::nUserInteraction::LocalizedText(name));
    RefreshLayerPanel(false);
    RefreshCurrentImage(true);
}

// Takes the layer out of its clip, recorded for undo. The clip's only layer stays (false): a clip always keeps one.
// False too when the layer stays because the user declined or it cannot be removed.
bool RemoveWholeLayer(cMultiProject* clip, cLayer* layer) {
    if (!GetPreviousLayer(clip, layer) && !GetNextLayer(clip, layer))
        return false;
    RemoveLayer(layer, false);
    // The outcome is read from the layer after the call, so a declined prompt and a refused
    // removal look the same to the caller.
    return !layer->IsInClip();
}

// Deletes count frames at a by the layer's type, recorded as a snapshot. A layer never ends without a frame: one
// that loses all of them keeps one empty frame at its first frame.
void DeleteByType(cLayer* layer, int32_t a, int32_t count) {
    if (count <= 0)
        return;
    const int32_t type = layer->mType;
    // Other layer types have no deletion rule here and return before a copy is made, so they stay
    // as they are and leave no record.
    if (type != cLayer::kTypeXSheet && !nLayerFrameRules::HasExposureList(layer) && type != cLayer::kTypeImage)
        return;
    // The copy has to hold the state before the deletion, because it becomes the undo snapshot
    // below.
    cLayer* copy = new (std::nothrow) cLayer(*layer);
    // A layer at 2..7 has 6 frames, so a count of 6 or more means that all of them go.
    const bool all = count >= layer->mLastFrame - layer->mFirstFrame + 1;
    if (type == cLayer::kTypeXSheet) {
        nLayerFrameRules::DeleteCells(layer, a, count, all);
    } else if (type == cLayer::kTypeImage) {
        // Only the length changes, as the layer has a single image. At 2..7 a count of 3 gives
        // 2..4, while a count of 6 is held at 2..2 and the image is cleared.
        layer->mLastFrame = std::max(layer->mLastFrame - count, layer->mFirstFrame);
        if (all)
            layer->ClearImage(layer->mFirstFrame);
    } else {
        nLayerFrameRules::DeleteFramesKeepingImages(layer, a, count, all, false);
    }
    if (copy)
        PushLayerSnapshotUndo(layer, copy);
}

// ---- Runs of frames between layers ---------------------------------------------------------------------------------

// The list of the source whose entries are handed over: a Scribbles source gives its painted images to a Scribbles
// target and its computed ones to any other.
cImageList* HandedList(const cLayer* source, const cLayer* target) {
    if (source->mType == cLayer::kTypeScribbles)
        return target->mType == cLayer::kTypeScribbles ? source->mScribblesSource : source->mScribblesResult;
    return source->GetEditList();
}

// k frames of the source from frame s into a new list of the source's size; exposures stay exposures and the first
// entry is the image the first frame shows. Null when the list cannot be made.
cImageList* TakeFrames(const cLayer* source, int32_t s, const cLayer* target, int32_t k) {
    // The caller owns the returned list and deletes it once the target has taken its entries.
    auto* taken = new (std::nothrow) cImageList("frames", source->mWidth, source->mHeight, 1.0);
    if (!taken)
        return nullptr;
    cRGBABlock image(source->mWidth, source->mHeight);
    cImageList* list = HandedList(source, target);
    for (int32_t j = 0; j < k; ++j) {
        const int32_t f = s + j;
        const int32_t index = source->EntryIndex(f);
        if (source->mType == cLayer::kTypeImage) {
            // An Image layer shows the same picture on every frame, so the run is that picture
            // followed by links to it.
            if (j == 0 && list)
                list->CopyImageTo(0, taken, 0);
            else
                taken->InsertLink(taken->Count() - 1);
        } else if (source->mType == cLayer::kTypeXSheet || !list || index < 0) {
            // Decoded frames; a frame outside the source gives an empty image.
            if (j > 0 && source->IsExposure(f)) {
                taken->InsertLink(taken->Count() - 1);
            } else {
                // The block is reused from frame to frame, so without the Clear a frame that
                // delivers nothing would repeat the pixels of the one before.
                if (source->GetEditImage(image, f) == 0)
                    image.Clear();
                taken->InsertImage(&image, taken->Count() - 1);
                if (source->mType == cLayer::kTypeXSheet) {
                    // The name comes from the cell where the instance starts, because the cell at
                    // f itself may be a repeat. The index is relative to the first frame and is
                    // checked, as the cell array can be shorter than the layer.
                    const int32_t start = source->GetInstanceStart(f) - source->mFirstFrame;
                    if (start >= 0 && start < source->mCells.Count())
                        taken->SetImageName(taken->Count() - 1, source->mCells[start]);
                }
            }
        } else if (j == 0) {
            // A run may begin on an exposure whose image lies before the run. Taking frames 1..2
            // of "a--b" must give "a-", so the first entry is resolved to its image and must not
            // remain a link. The mark still comes from the entry at the frame itself.
            list->CopyImageTo(list->ResolveToImage(index), taken, 0);
            if (taken->IsLink(0))
                taken->Unlink(0);
            taken->SetImageMark(0, list->GetImageMark(index));
        } else {
            list->CopyImageTo(index, taken, taken->Count());
            // The copied entry is brought to the same link state as its source entry, whichever
            // state the copy arrived in, so exposures and images alternate in the run as they did
            // in the source.
            const int32_t at = taken->Count() - 1;
            if (list->IsLink(index) && !taken->IsLink(at))
                taken->MakeLink(at);
            else if (!list->IsLink(index) && taken->IsLink(at))
                taken->Unlink(at);
        }
    }
    return taken;
}

// Extends the layer by exposures at its end until it reaches to, and in front of its first frame back to from.
void ExtendTo(cLayer* layer, int32_t from, int32_t to) {
    // The gap is filled with exposures. A layer at 0..4 that must reach 7 gets 3 of them after
    // frame 4.
    if (to > layer->mLastFrame)
        layer->AddExposures(layer->mLastFrame, to - layer->mLastFrame);
    while (from < layer->mFirstFrame) {
        // The empty frame pushes the old frames one on and the Shift brings them back to their
        // times, so only the start moves. Each pass gains one frame: from 5 back to 2 takes three
        // passes.
        layer->InsertEmptyFrame(layer->mFirstFrame - 1);
        Shift(layer, -1);
        layer->MakeExposure(layer->mFirstFrame);
    }
}

// The frame now at f takes entry j of the list in place of its own.
void ReplaceFrame(cLayer* layer, int32_t f, cImageList& list, int32_t j) {
    // A result of 0 means nothing was inserted, and then the old frame must not be deleted.
    if (layer->InsertImageFromList(f, list, j) == 0)
        return;
    // The insertion does not count the new frame in mLastFrame, so that is done here. The old
    // frame now sits at f + 1, and deleting it restores the length.
    ++layer->mLastFrame;
    layer->DeleteFrame(f + 1);
}

// The vacated frames of a move inside one layer: from .. from + k - 1 minus the destination t .. t + k - 1.
void ClearVacated(cLayer* layer, int32_t from, int32_t t, int32_t k, int32_t lengthBefore) {
    // When the whole layer moved, its range is cut to the destination instead of leaving
    // exposures. A layer at 0..3 put at 2 was extended to 0..5 and loses frames 0 and 1. One at
    // 4..7 put at 2 became 2..7 and loses 6 and 7.
    if (k == lengthBefore) {
        while (layer->mFirstFrame < t && layer->mLastFrame > layer->mFirstFrame) {
            layer->DeleteFrame(layer->mFirstFrame);
            // DeleteFrame closes the gap by pulling the later frames forward. Raising both ends by
            // one puts them back at their times, so the frame numbers used by the loops stay
            // valid.
            ++layer->mFirstFrame;
            ++layer->mLastFrame;
        }
        while (layer->mLastFrame >= t + k && layer->mLastFrame > layer->mFirstFrame)
            layer->DeleteFrame(layer->mLastFrame);
        return;
    }
    std::vector<int32_t> vacated;
    for (int32_t f = from; f < from + k; ++f) {
        // Frames covered by both runs already hold moved images and are kept. Moving 2..4 to 3..5
        // vacates only frame 2.
        if (f < t || f >= t + k)
            vacated.push_back(f);
    }
    for (int32_t f : vacated) {
        // An earlier pass may have cut this frame off together with the first one.
        if (layer->IsOutside(f))
            continue;
        if (f == layer->mFirstFrame) {
            if (layer->mLastFrame == layer->mFirstFrame)
                continue;
            // The first frame has no image before it to expose, so it is deleted rather than
            // turned into an exposure. An exposure right behind it belonged to the vacated image
            // and goes too: "a-cdaf" at 0..5 with frame 0 vacated becomes "cdaf" at 2..5. It must
            // be asked before the deletion changes what follows.
            const bool exposureNext = layer->IsExposure(f + 1);
            layer->DeleteFrame(f);
            ++layer->mFirstFrame;
            ++layer->mLastFrame;
            if (exposureNext && layer->mLastFrame > layer->mFirstFrame) {
                layer->DeleteFrame(layer->mFirstFrame);
                ++layer->mFirstFrame;
                ++layer->mLastFrame;
            }
        } else if (!layer->IsExposure(f)) {
            // The frame keeps its place and now shows the image before it. Its mark and instance
            // count described the image that moved away.
            layer->MakeExposure(f);
            layer->SetImageMark(f, 0);
            layer->SetInstanceCount(f, 0);
        }
    }
    // Vacated frames at the end show nothing of their own any more.
    while (layer->mLastFrame > layer->mFirstFrame && layer->mLastFrame < from + k && layer->mLastFrame >= t + k &&
           std::find(vacated.begin(), vacated.end(), layer->mLastFrame) != vacated.end())
        layer->DeleteFrame(layer->mLastFrame);
}

// Reload of the current image at the frame the current layer shows and the notices that end a put.
void ReloadAfterPut() {
    LoadCurrentImageBuffer();
    SetCurrentImageIndex(0, 0);
    RefreshLayerPanel(false);
}

// Cells may be fewer than frames. The missing ones are added at the end as repeats; surplus cells
// are not cut.
void EnsureCells(cLayer* layer) {
    while (layer->mCells.Count() < layer->mLastFrame - layer->mFirstFrame + 1)
        layer->mCells.Append(cWString(kRepeatCell));
}

// The cells of an XSheet layer extended with "-" cells to cover from .. to.
void ExtendCells(cLayer* layer, int32_t from, int32_t to) {
    // Cell i belongs to frame mFirstFrame + i. The cells must be complete first, or those appended
    // below would land on earlier frames than the ones being added.
    EnsureCells(layer);
    while (layer->mLastFrame < to) {
        layer->mCells.Append(cWString(kRepeatCell));
        ++layer->mLastFrame;
    }
    while (layer->mFirstFrame > from) {
        layer->mCells.InsertAt(0, cWString(kRepeatCell));
        --layer->mFirstFrame;
    }
}

cWString CellOrRepeatAt(const cLayer* layer, int32_t f) {
    const int32_t i = f - layer->mFirstFrame;
    return i >= 0 && i < layer->mCells.Count() ? layer->mCells[i] : cWString(kRepeatCell);
}

// The count cells of the source from frame s, "-" where it has none.
std::vector<cWString> CellsOf(const cLayer* source, int32_t s, int32_t count) {
    std::vector<cWString> cells;
    for (int32_t j = 0; j < count; ++j)
        cells.push_back(CellOrRepeatAt(source, s + j));
    return cells;
}

// The cells are read before the target is extended or written, so overlapping runs within one
// sheet do not read their own output. Frames the source lacks arrive as repeats and overwrite the
// target's cells like any other.
bool PutCells(cLayer* source, int32_t s, cLayer* target, int32_t t, int32_t count, bool copy) {
    cLayer* snapshot = new (std::nothrow) cLayer(*target);
    const std::vector<cWString> cells = CellsOf(source, s, count);
    ExtendCells(target, t, t + count - 1);
    for (int32_t j = 0; j < count; ++j)
        target->mCells[t + j - target->mFirstFrame] = cells[size_t(j)];
    if (!copy && source == target) {
        // Only vacated frames outside the destination are emptied. Moving 0..1 to 3 in "ABCDEF"
        // gives "--CABF".
        for (int32_t f = s; f < s + count; ++f) {
            if ((f < t || f >= t + count) && !target->IsOutside(f))
                target->MakeExposure(f);
        }
    }
    if (snapshot)
        PushLayerSnapshotUndo(target, snapshot);
    SetCurrentImageIndex(0, 0);
    return true;
}

bool InsertCells(cLayer* source, int32_t s, cLayer* target, int32_t t, int32_t count) {
    cLayer* snapshot = new (std::nothrow) cLayer(*target);
    const std::vector<cWString> cells = CellsOf(source, s, count);
    // Repeats fill any gap between the run and the target. A target at 0..6 with t = 9 is extended
    // to 8. One at 10..15 with t = 3 and two cells is extended back to 5, so the run at 3..4 meets
    // it.
    ExtendCells(target, std::min(target->mFirstFrame, t + count), std::max(target->mLastFrame, t - 1));
    if (t < target->mFirstFrame) {
        target->mFirstFrame = t;
        // Going backwards while inserting at index 0 leaves the run in its own order. The last
        // frame is then derived from the number of cells.
        for (int32_t j = count - 1; j >= 0; --j)
            target->mCells.InsertAt(0, cells[size_t(j)]);
        target->mLastFrame = target->mFirstFrame + target->mCells.Count() - 1;
    } else {
        for (int32_t j = 0; j < count; ++j)
            target->mCells.InsertAt(t - target->mFirstFrame + j, cells[size_t(j)]);
        target->mLastFrame += count;
    }
    if (snapshot)
        PushLayerSnapshotUndo(target, snapshot);
    SetCurrentImageIndex(0, 0);
    return true;
}

} // namespace

void AddExposuresInAllLayers(int32_t frame, int32_t count) {
    EditAllLayers(eFramesAdded::kExposures, frame, count);
}

void DuplicateFramesInAllLayers(int32_t frame, int32_t count) {
    EditAllLayers(eFramesAdded::kCopies, frame, count);
}

void InsertEmptyFramesInAllLayers(int32_t frame, int32_t count) {
    EditAllLayers(eFramesAdded::kEmpty, frame, count);
}

void DeleteFramesInAllLayers(int32_t a, int32_t n) {
    cMultiProject* clip = GetCurrentProject();
    if (!clip || n <= 0)
        return;
    BeginImageEdit();
    if (!BeginUndoGroup())
        return;
    cValueArray<int32_t> removed;
    // The negative count moves later marks back. Marks inside the deleted range are collected in
    // removed, which the undo record needs to restore them.
    clip->ShiftMarks(a, -n, &removed);
    PushMoveMarksUndo(a, -n, &removed);
    for (cLayer* layer = GetFirstLayer(clip); layer;) {
        // Fetched now because the layer may have left the clip by the end of this pass.
        cLayer* next = GetNextLayer(clip, layer);
        if (IsLocked(layer) || layer->mLastFrame < a) {
            layer = next;
            continue;
        }
        const int32_t first = layer->mFirstFrame;
        int32_t count = 0;
        if (first < a) {
            // The layer starts before the range and loses only the overlap. With a = 4 and n = 10,
            // a layer at 0..5 loses min(5, 13) - 4 + 1 = 2 frames.
            count = std::min(layer->mLastFrame, a + n - 1) - a + 1;
        } else if (layer->mLastFrame < a + n) {
            if (RemoveWholeLayer(clip, layer)) {
                layer = next;
                continue;
            }
            // The layer lies inside the range but stayed in the clip, so it loses all its frames
            // and DeleteByType leaves one empty one.
            count = layer->mLastFrame - first + 1;
        } else {
            // The layer reaches past the range. It first moves back, by n at most and not before
            // a, and then loses what still overlaps. With a = 4 and n = 10, a layer at 6..20 moves
            // to 4..18 and loses 4 + 10 - 6 = 8 frames, ending at 4..10. One starting at 20 moves
            // to 10 and loses none.
            const int32_t m = std::max(a, first - n);
            count = m + n - first;
            if (m != first) {
                const bool current = clip->mCurrentLayer == layer;
                if (current)
                    BeginImageEdit();
                Shift(layer, m - first);
                if (current) {
                    // The current frame travels with the current layer, so the same image of it
                    // stays selected.
                    clip->mCurrentFrame += m - first;
                    SetCurrentImageIndex(0, 0);
                }
                // DeleteByType takes its snapshot after this shift, so the old start needs a
                // record of its own.
                PushLayerStartUndo(layer, first);
            }
        }
        DeleteByType(layer, std::max(a, layer->mFirstFrame), count);
        layer = next;
    }
    SetCurrentImageIndex(0, 0);
    EndUndoGroup(nBase::nUserInteraction::LocalizedText(kStepRemoveExposures));
    RefreshLayerPanel(false);
    RefreshCurrentImage(true);
}

bool PutFramesIntoLayer(cLayer* source, int32_t s, cLayer* target, int32_t t, int32_t count, bool copy) {
    if (!source || !target || count <= 0)
        return false;
    const int32_t sType = source->mType;
    const int32_t tType = target->mType;
    if (sType == cLayer::kTypeVideo || tType == cLayer::kTypeVideo)
        return false;
    if (tType == cLayer::kTypeScribbles && sType != cLayer::kTypeScribbles)
        return false;
    if (tType == cLayer::kTypeXSheet)
        return sType == cLayer::kTypeXSheet && PutCells(source, s, target, t, count, copy);
    BeginImageEdit();
    // An Image layer holds one picture, so only the first frame of the run is used, whatever the
    // count.
    const int32_t k = tType == cLayer::kTypeImage ? 1 : count;
    // Taken before the target is touched: in a move within one layer, the extension and the
    // replacements below would otherwise change the frames still to be read.
    cImageList* taken = TakeFrames(source, s, target, k);
    if (!taken)
        return false;
    cLayer* snapshot = new (std::nothrow) cLayer(*target);
    // Measured before ExtendTo lengthens the layer, since ClearVacated compares it with k to
    // recognise a move of the whole layer.
    const int32_t lengthBefore = target->mLastFrame - target->mFirstFrame + 1;
    if (tType == cLayer::kTypeImage) {
        target->mFirstFrame = std::min(target->mFirstFrame, t);
        target->mLastFrame = std::max(target->mLastFrame, t + k - 1);
        if (target->mSingleImages && taken->Count() > 0) {
            // The new picture goes in at index 0 and pushes the old one to 1, where it is removed.
            taken->CopyImageTo(0, target->mSingleImages, 0);
            target->mSingleImages->RemoveImage(1);
        }
    } else {
        ExtendTo(target, t, t + k - 1);
        for (int32_t j = 0; j < k; ++j)
            ReplaceFrame(target, t + j, *taken, j);
        // A move to another layer leaves the source's frames in place; only a move within one
        // layer clears them here.
        if (!copy && source == target)
            ClearVacated(target, s, t, k, lengthBefore);
    }
    delete taken;
    if (snapshot)
        PushLayerSnapshotUndo(target, snapshot);
    ReloadAfterPut();
    return true;
}

bool InsertFramesIntoLayer(cLayer* source, int32_t s, cLayer* target, int32_t t, int32_t count) {
    if (!source || !target || count <= 0)
        return false;
    const int32_t sType = source->mType;
    const int32_t tType = target->mType;
    if (sType == cLayer::kTypeXSheet && tType == cLayer::kTypeXSheet)
        return InsertCells(source, s, target, t, count);
    // Scribbles targets take only Scribbles, Sequence targets take anything but Video. Image
    // targets are refused here, although PutFramesIntoLayer accepts them.
    const bool accepted = (tType == cLayer::kTypeScribbles && sType == cLayer::kTypeScribbles) ||
                          (tType == cLayer::kTypeSequence && sType != cLayer::kTypeVideo);
    if (!accepted)
        return false;
    BeginImageEdit();
    cImageList* taken = TakeFrames(source, s, target, count);
    if (!taken)
        return false;
    cLayer* snapshot = new (std::nothrow) cLayer(*target);
    // The target reaches the frame before the insertion and the frame after the inserted run.
    ExtendTo(target, t + count, t - 1);
    if (t < target->mFirstFrame) {
        // Entries go in last to first at the front of the layer, so they end up in the run's own
        // order.
        for (int32_t j = count - 1; j >= 0; --j) {
            if (target->InsertImageFromList(target->mFirstFrame, *taken, j) != 0)
                --target->mFirstFrame;
        }
    } else {
        for (int32_t j = 0; j < count; ++j) {
            // Each successful insertion adds one frame, which has to be counted in mLastFrame
            // here. A failed one leaves the length unchanged.
            if (target->InsertImageFromList(t + j, *taken, j) != 0)
                ++target->mLastFrame;
        }
    }
    delete taken;
    if (snapshot)
        PushLayerSnapshotUndo(target, snapshot);
    SetCurrentImageIndex(0, 0);
    return true;
}
