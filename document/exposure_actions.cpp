/*
 * Changes how long images stay on screen in the current layer, and adds, copies, reverses or
 * deletes its frames. RunExposureAction maps an action name to a function; the asking forms get a
 * number through Ask and pass it to the operation that does the work. A typical operation gets its
 * layer from UnlockedCurrentLayer and its frames from GetRange, opens an undo group, edits, closes
 * the group with EndStep and calls Refresh. They share the clip's current layer and frame and the
 * global image selection. Inserting or removing frames renumbers those behind, so the loops that
 * change instance lengths run from the last frame to the first.
 */
#include "document/exposure_actions.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <vector>

#include "document/frame_edit_across.h"
#include "document/frame_scope.h"
#include "document/internal/edit_constants.h"
#include "document/internal/edit_support.h"
#include "document/internal/layer_frame_rules.h"
#include "document/layer.h"
#include "document/layer_frame_edit.h"
#include "document/layer_list.h"
#include "document/layer_retime.h"
#include "document/layer_undo.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "foundation/user_interaction.h"

namespace {

using nLayerFrameRules::HasExposureList;

// Names of the undo steps.
using nEditConstants::kStepInsertFrames;
using nEditConstants::kStepAddExposures;
constexpr uint32_t kStepBreakExposures = 10085017;
using nEditConstants::kStepRemoveExposures;
constexpr uint32_t kStepExposureLength = 10085005;
using nEditConstants::kStepInstanceCount;
constexpr uint32_t kStepRemoveFrames = 10085040;

using nEditConstants::kRepeatCell;

// The current clip's current layer, null when there is none or it is locked.
cLayer* UnlockedCurrentLayer(cMultiProject*& clip) {
    // The clip is written even when null is returned, so a caller may use it only after it has
    // checked the layer.
    clip = GetCurrentProject();
    cLayer* layer = clip ? clip->mCurrentLayer : nullptr;
    // The colour group is not looked at here; operations that need that test call IsEditable as
    // well.
    if (!layer || nLayerFrameRules::IsLocked(layer))
        return nullptr;
    return layer;
}

// Accepts edits: unlocked (colour group included) and of a type whose frames hold images.
bool IsEditable(const cMultiProject* clip, const cLayer* layer) {
    return clip->IsLayerUnlocked(layer);
}

// The frames an edit works on: min..max of the image selection, else the current frame.
void GetRange(const cMultiProject* clip, int32_t& lo, int32_t& hi) {
    if (GetSelectionKind() == kSelectionImages) {
        // The selection's two ends may be stored in either order, hence min and max. The result is
        // not cut to the layer: callers either refuse a range that IsOutside or clamp it to the
        // layer's first and last frame.
        lo = std::min(GetImageSelectionStart(), GetImageSelectionEnd());
        hi = std::max(GetImageSelectionStart(), GetImageSelectionEnd());
    } else {
        lo = hi = clip->mCurrentFrame;
    }
}

// The last frame of the instance that begins at start.
int32_t InstanceEnd(const cLayer* layer, int32_t start) {
    int32_t end = start;
    // Reading stops at the first frame that is not a repeat, or at the layer's last frame. With
    // cells A - - B on frames 1 to 4, start 1 gives 3 and start 4 gives 4.
    while (end < layer->mLastFrame && layer->IsExposure(end + 1))
        ++end;
    return end;
}

// Frames before an insertion at the current frame: a layer that accepts edits is extended with empty frames until
// it reaches the current frame, recorded in the open group. False when the current frame stays outside the layer.
bool ReachCurrentFrame(const cMultiProject* clip, cLayer* layer) {
    const int32_t current = clip->mCurrentFrame;
    if (!layer->IsOutside(current))
        return true;
    if (!IsEditable(clip, layer))
        return false;
    // Only the side facing the current frame moves. A layer on 5..10 becomes 5..13 for current
    // frame 13, and 2..10 for current frame 2.
    return RetimeLayer(layer, kResizeFill, std::min(current, layer->mFirstFrame), std::max(current, layer->mLastFrame));
}

using nEditSupport::Keep;

void Refresh() {
    SetCurrentImageIndex(0, 0);
    RefreshLayerPanel(false);
}

// Closes the step under its name, or drops an empty one.
void EndStep(bool changed, uint32_t name) {
    // An operation that has opened a group must come here or call CancelUndoGroup on each way out,
    // or the group stays open and takes in later edits.
    if (changed)
        EndUndoGroup(nBase::nUserInteraction::LocalizedText(name));
    else
        CancelUndoGroup();
}

// Shortens every instance meeting lo..hi by up to count repeats, the last instance first. Gives the frames removed
// and those of them that lay before `before`.
int32_t ShortenInstances(cLayer* layer, int32_t lo, int32_t hi, int32_t count, int32_t before, int32_t& removedBefore) {
    int32_t removed = 0;
    removedBefore = 0;
    // Going from the last instance to the first keeps the numbers of the frames still to be
    // visited valid, because a removal only moves the frames behind it.
    for (int32_t f = std::min(hi, layer->mLastFrame); f >= std::max(lo, layer->mFirstFrame);) {
        const int32_t start = std::max(layer->GetInstanceStart(f), layer->mFirstFrame);
        // The instance's length less one is the upper limit, so its first frame, which carries the
        // image, always stays. This is also what makes a count of INT_MAX usable.
        const int32_t n = std::min(count, InstanceEnd(layer, start) - start);
        if (n > 0) {
            RemoveExposuresAt(layer->mClip, layer, start + 1, n);
            removed += n;
            // The removed frames are start + 1 to start + n; this counts those lying before
            // `before`. With start 4, n 2 and before 6, frames 5 and 6 go and clamp(6 - 5, 0, 2)
            // gives 1, for frame 5.
            removedBefore += std::clamp(before - (start + 1), 0, n);
        }
        // Jumping to the frame before the instance handles each instance once, however many of its
        // frames the range covers.
        f = start - 1;
    }
    return removed;
}

int32_t RemoveInstancesOf(int32_t count) {
    cMultiProject* clip = nullptr;
    cLayer* layer = UnlockedCurrentLayer(clip);
    if (!layer || !HasExposureList(layer) || count <= 0)
        return 0;
    int32_t lo = 0;
    int32_t hi = 0;
    GetRange(clip, lo, hi);
    const bool range = GetSelectionKind() == kSelectionImages && hi > lo;
    if (!BeginUndoGroup())
        return 0;
    BeginImageEdit();
    // Read before the removal, as ShortenInstances must count the removed frames against the old
    // numbering.
    const int32_t current = clip->mCurrentFrame;
    int32_t removedBefore = 0;
    const int32_t removed = ShortenInstances(layer, lo, hi, count, current, removedBefore);
    if (removed > 0) {
        // Moving back by the frames removed in front of the current one keeps the same image in
        // view. With instances on 1..3 and 4..6, no image selection and current frame 5, removing
        // one repeat takes out frame 5 itself, so nothing lies before it and the number stays 5.
        int32_t frame = current - removedBefore;
        if (range) {
            frame = std::min(frame, hi - removed);
            SetImageSelectionStart(lo);
            SetImageSelectionEnd(hi - removed);
        }
        // The layer is shorter now, so the wanted frame may lie past its new end; the last frame
        // is then shown.
        GoToFrame(layer, std::min(frame, layer->mLastFrame), 0, false);
    }
    EndStep(removed > 0, kStepRemoveExposures);
    Refresh();
    return removed > 0 ? 1 : 0;
}

} // namespace

// ---- cXSheet3SetFrameRepeatUndo ---------------------------------------------------------------------------------

cXSheet3SetFrameRepeatUndo::cXSheet3SetFrameRepeatUndo(cLayer* layer, int32_t length)
    : cUndoInterface(nBase::nUserInteraction::LocalizedText(kStepExposureLength)), mLength(length), mLayer(layer),
      mSavedCells(new (std::nothrow) cWStringList(layer->mCells)) {
    // The initializers have already copied the cells, so Redo may change the layer's list. When
    // the record was not pushed, the layer is left as it was.
    if (WasPushed())
        Redo();
}

cXSheet3SetFrameRepeatUndo::~cXSheet3SetFrameRepeatUndo() {
    delete mSavedCells;
}

int64_t cXSheet3SetFrameRepeatUndo::MemorySize() {
    // An estimate: 16 bytes for the record, then 16 for each cell plus 2 for each character. Cells
    // A, - and - give 16 + 3 * 18 = 70; without a copy the result is 16.
    int64_t size = 16;
    for (int32_t i = 0; mSavedCells && i < mSavedCells->Count(); ++i)
        size += 16 + 2 * int64_t((*mSavedCells)[i].Length());
    return size;
}

int32_t cXSheet3SetFrameRepeatUndo::Redo() {
    cLayer* layer = mLayer;
    if (!layer->mClip)
        return 0;
    // The run is looked up from the clip's present current frame, not from a stored one. Whoever
    // constructs or replays this record must therefore have the current frame inside the intended
    // run.
    int32_t i = layer->mClip->mCurrentFrame;
    while (i > layer->mFirstFrame && layer->IsExposure(i))
        --i;
    const int32_t index = i - layer->mFirstFrame;
    // A current frame before or behind the layer's cells ends up here, and nothing is changed.
    if (index < 0 || index >= layer->mCells.Count())
        return 0;
    // All old repeats go first and the wanted number is then put in, so the same code lengthens
    // and shortens. With cells A - - B from frame 1 and a length of 5, two repeats are removed and
    // four inserted, giving A - - - - B.
    while (index + 1 < layer->mCells.Count() && layer->mCells[index + 1] == kRepeatCell)
        layer->mCells.RemoveRange(index + 1, 1);
    if (mLength > 1)
        layer->mCells.InsertAt(index + 1, cWString(kRepeatCell), mLength - 1);
    // An XSheet layer has one cell for each frame, so the last frame must follow the count of
    // cells. Six cells from frame 1 end at frame 6.
    layer->mLastFrame = layer->mFirstFrame + layer->mCells.Count() - 1;
    Refresh();
    return 1;
}

int32_t cXSheet3SetFrameRepeatUndo::Undo() {
    // The copy is allocated with nothrow and may be null; there is then nothing to put back.
    if (!mSavedCells)
        return 0;
    // The whole list is replaced, so unlike Redo this does not depend on the current frame. The
    // last frame is worked out from the layer's present first frame, which this record does not
    // store.
    mLayer->mCells = *mSavedCells;
    mLayer->mLastFrame = mLayer->mFirstFrame + mSavedCells->Count() - 1;
    Refresh();
    return 1;
}

// ---- Inserting images -------------------------------------------------------------------------------------------

int32_t SelectImagesToCurrent() {
    cMultiProject* clip = GetCurrentProject();
    cLayer* layer = clip != nullptr ? clip->mCurrentLayer : nullptr;
    // ReachCurrentFrame repeats the IsOutside and IsEditable tests, so once these have passed its
    // answer is that of RetimeLayer.
    if (layer == nullptr || layer->mType == cLayer::kTypeXSheet || layer->mType == cLayer::kTypeVideo ||
        (layer->mFlags & cLayer::kFlagLocked) != 0 || !IsEditable(clip, layer) || clip->IsCurrentImageEditable() ||
        !layer->IsOutside(clip->mCurrentFrame))
        return 0;
    BeginImageEdit();
    const bool reached = ReachCurrentFrame(clip, layer);
    EndStep(reached, kStepInsertFrames);
    if (reached)
        Refresh();
    return reached ? 1 : 0;
}

int32_t InsertImagesAtCurrent(int32_t count, bool duplicate) {
    cMultiProject* clip = nullptr;
    cLayer* layer = UnlockedCurrentLayer(clip);
    if (!layer || count <= 0)
        return 0;
    int32_t lo = clip->mCurrentFrame;
    int32_t hi = lo;
    // Only duplicating works on the selection; appending keeps lo and hi at the current frame.
    if (duplicate)
        GetRange(clip, lo, hi);
    // Copies need existing frames, so both ends of the range must lie in the layer. Appending may
    // start outside it, because ReachCurrentFrame then fills the distance with empty frames.
    if (layer->mType == cLayer::kTypeVideo || (duplicate && (layer->IsOutside(lo) || layer->IsOutside(hi))))
        return 0;
    if (layer->IsOutside(clip->mCurrentFrame) && !IsEditable(clip, layer))
        return 0;
    if (!BeginUndoGroup())
        return 0;
    BeginImageEdit();
    // The extension is recorded in the group just opened, so undoing the step takes back both it
    // and the inserted images. When it fails, the group is cancelled.
    if (!ReachCurrentFrame(clip, layer)) {
        CancelUndoGroup();
        return 0;
    }
    const int32_t current = clip->mCurrentFrame;
    if (duplicate)
        RepeatFramesInRange(count, lo, hi);
    else
        AppendFramesAtCurrent(count, false);
    // Appended images begin right behind the current frame, so current + 1 is the first new one.
    // Duplicating leaves the range's first frame where it was.
    GoToFrame(layer, duplicate ? lo : current + 1, 0, false);
    EndStep(true, kStepInsertFrames);
    Refresh();
    return 1;
}

namespace {

// The unlocked, editable current layer with the selected range (lo .. hi) inside it, the undo group begun and the
// image edit announced; null, with nothing begun, when the action cannot run on `count` frames.
cLayer* BeginRangeEdit(cMultiProject*& clip, int32_t count, int32_t& lo, int32_t& hi) {
    cLayer* layer = UnlockedCurrentLayer(clip);
    if (!layer || !IsEditable(clip, layer) || count <= 0)
        return nullptr;
    // A layer returned from here means an open group: the caller must close it with EndStep.
    GetRange(clip, lo, hi);
    if (layer->IsOutside(lo) || layer->IsOutside(hi))
        return nullptr;
    if (!BeginUndoGroup())
        return nullptr;
    BeginImageEdit();
    return layer;
}

} // namespace

int32_t DuplicateRangeImages(int32_t count) {
    cMultiProject* clip = nullptr;
    int32_t lo = 0;
    int32_t hi = 0;
    cLayer* layer = BeginRangeEdit(clip, count, lo, hi);
    if (layer == nullptr)
        return 0;
    RepeatFramesInRange(count, lo, hi);
    // Each frame of the range now takes count + 1 frames. With the range 3..4 and a count of 2
    // that is six frames, 3 to 8, and 3 + 2 * 3 - 1 = 8 is the last copy.
    GoToFrame(layer, lo + (hi - lo + 1) * (count + 1) - 1, 0, false);
    EndStep(true, kStepInsertFrames);
    Refresh();
    return 1;
}

int32_t InsertEmptyImages(int32_t count) {
    cMultiProject* clip = nullptr;
    cLayer* layer = UnlockedCurrentLayer(clip);
    if (!layer || !IsEditable(clip, layer) || count <= 0)
        return 0;
    if (!BeginUndoGroup())
        return 0;
    BeginImageEdit();
    // The layer has to hold the current frame before anything can be inserted there. The extension
    // belongs to the same undo step as the empty images.
    if (!ReachCurrentFrame(clip, layer)) {
        CancelUndoGroup();
        return 0;
    }
    InsertEmptyFramesWithUndo(clip->mCurrentFrame, count);
    EndStep(true, kStepInsertFrames);
    Refresh();
    return 1;
}

int32_t InsertTweenImages(int32_t count) {
    cMultiProject* clip = nullptr;
    int32_t lo = 0;
    int32_t hi = 0;
    cLayer* layer = BeginRangeEdit(clip, count, lo, hi);
    if (layer == nullptr)
        return 0;
    // A range of n frames has n - 1 gaps. A single frame counts as one gap too, the one right
    // behind it.
    const int32_t gaps = hi - lo < 2 ? 1 : hi - lo;
    int32_t p = lo + 1;
    // Each step passes the empty frames just inserted and the next original frame. With the range
    // 5..7 and a count of 2, the insertions go to 6 and 9, and the originals end up on 5, 8 and
    // 11.
    for (int32_t g = 0; g < gaps; ++g, p += count + 1)
        InsertEmptyFramesWithUndo(p, count);
    EndStep(true, kStepInsertFrames);
    // The stored ends still hold the old numbers, which cover only part of the spread-out range,
    // so the selection is dropped.
    SetSelectionKind(kSelectionNone);
    Refresh();
    return 1;
}

// ---- Exposures --------------------------------------------------------------------------------------------------

int32_t AddInstanceFrames(int32_t count) {
    cMultiProject* clip = nullptr;
    cLayer* layer = UnlockedCurrentLayer(clip);
    if (!layer || count <= 0 || layer->mType == cLayer::kTypeVideo)
        return 0;
    int32_t lo = 0;
    int32_t hi = 0;
    GetRange(clip, lo, hi);
    if (layer->IsOutside(lo))
        return 0;
    // Only the far end is cut to the layer; a range that starts outside it has been refused above.
    hi = std::min(hi, layer->mLastFrame);
    if (!BeginUndoGroup())
        return 0;
    BeginImageEdit();
    int32_t starts = 0;
    // Running backwards keeps f valid, as repeats added behind a later instance start do not move
    // the earlier frames. Frames that are repeats are skipped, so an instance beginning above lo
    // grows once.
    for (int32_t f = hi; f > lo; --f) {
        if (!layer->IsExposure(f) && AddExposuresAt(layer, f, count))
            ++starts;
    }
    // The first frame of the range gets its repeats even when it is itself a repeat, which is why
    // the loop stops before it.
    AddExposuresAt(layer, lo, count);
    if (GetSelectionKind() == kSelectionImages) {
        SetImageSelectionStart(lo);
        // The end moves by count for each instance lengthened in the loop and once more for lo.
        // With A - B -, the range 1..4 and a count of 2, frames 3 and 1 are lengthened and the end
        // becomes 4 + 2 * 2 = 8.
        SetImageSelectionEnd(hi + count * (starts + 1));
    }
    EndStep(true, kStepAddExposures);
    Refresh();
    return 1;
}

int32_t BreakInstances() {
    cMultiProject* clip = nullptr;
    cLayer* layer = UnlockedCurrentLayer(clip);
    if (!layer || !HasExposureList(layer))
        return 0;
    int32_t lo = 0;
    int32_t hi = 0;
    GetRange(clip, lo, hi);
    if (!BeginUndoGroup())
        return 0;
    BeginImageEdit();
    bool changed = false;
    for (int32_t f = std::max(lo, layer->mFirstFrame); f <= std::min(hi, layer->mLastFrame); ++f) {
        if (layer->IsExposure(f)) {
            layer->BreakExposure(f);
            PushBreakInstancesUndo(layer, f);
            changed = true;
        }
    }
    // A range without repeats leaves changed false, so no empty step enters the history.
    EndStep(changed, kStepBreakExposures);
    Refresh();
    return changed ? 1 : 0;
}

void SetAutoBreakInstance(cLayer* layer, bool on) {
    std::vector<cLayer*> layers;
    GetLayersForScope(layer, layers);
    // The scope may leave out the layer that was passed in; it is added once, so the switch is set
    // on it in either case.
    if (layer && std::find(layers.begin(), layers.end(), layer) == layers.end())
        layers.push_back(layer);
    for (cLayer* each : layers)
        each->SetAutoBreakInstance(on);
    RefreshLayerPanel(false);
}

void SetAutoStretchLayer(cLayer* layer, bool on) {
    std::vector<cLayer*> layers;
    GetLayersForScope(layer, layers);
    if (layer && std::find(layers.begin(), layers.end(), layer) == layers.end())
        layers.push_back(layer);
    for (cLayer* each : layers)
        each->SetAutoCreateInstance(on);
    RefreshLayerPanel(false);
}

int32_t RemoveInstance() {
    return RemoveInstancesOf(1);
}

int32_t RemoveInstances(int32_t count) {
    return RemoveInstancesOf(count);
}

int32_t RemoveAllInstances() {
    // ShortenInstances limits this to each instance's own number of repeats, so one frame of each
    // remains.
    return RemoveInstancesOf(INT_MAX);
}

int32_t DeleteLayerImages(int32_t first, int32_t last, bool shiftEarlier) {
    cMultiProject* clip = nullptr;
    cLayer* layer = UnlockedCurrentLayer(clip);
    // The ends may come in either order; all that follows relies on first <= last.
    if (first > last)
        std::swap(first, last);
    if (!layer || layer->IsOutside(first) || layer->IsOutside(last))
        return 0;
    const bool whole = first == layer->mFirstFrame && last == layer->mLastFrame;
    // A clip keeps at least one layer.
    if (whole && !GetNextLayer(clip, layer) && !GetPreviousLayer(clip, layer))
        return 0;
    // The snapshot must be taken before any frame changes, as it is the state undo returns to.
    // Deleting the whole layer needs none, because the unlinked layer itself goes to
    // PushLayerRemovedUndo.
    cLayer* copy = whole ? nullptr : new (std::nothrow) cLayer(*layer);
    if ((!whole && !copy) || !BeginUndoGroup()) {
        DeleteLayer(copy);
        return 0;
    }
    BeginImageEdit();
    if (whole) {
        // The neighbours are read while the layer is still linked. The next layer becomes current,
        // or the previous one when there is no next; the earlier check made sure that one of them
        // exists.
        cLayer* previous = GetPreviousLayer(clip, layer);
        cLayer* next = GetNextLayer(clip, layer);
        if (clip->mCurrentLayer == layer)
            clip->mCurrentLayer = next ? next : previous;
        cMultiProject::UnlinkLayer(clip, layer);
        PushLayerRemovedUndo(layer, previous);
    } else {
        // The frame to show afterwards, in clip time: it is the same number before and after the deletion.
        int32_t target = first;
        // With a layer on 1..10 and 4..6 deleted, shifting puts old frame 3 on 6, which is shown;
        // without shifting old frame 7 lands on 4. Deleting from the layer's start with shifting
        // shows last + 1, and deleting up to its end without shifting shows first - 1, as nothing
        // remains on the other side.
        if (shiftEarlier)
            target = first == layer->mFirstFrame ? last + 1 : last;
        else if (last == layer->mLastFrame)
            target = first - 1;
        const int32_t after = last + 1;
        // A repeat after the range whose image begins inside it would show the frame before the range: it takes
        // the image first. A repeat of an image begun before the range still shows that image.
        if (!layer->IsOutside(after) && layer->IsExposure(after) && layer->GetInstanceStart(after) >= first) {
            // An XSheet cell carries a name, so the repeat is replaced by the name from the start
            // of its run. With cells A - - - and frames 1..2 deleted, frame 3 becomes A and the
            // result is A -. This has to come before DeleteFrames, which takes the source cell
            // away.
            if (layer->mType == cLayer::kTypeXSheet) {
                const int32_t source = std::max(layer->GetInstanceStart(after), layer->mFirstFrame);
                layer->mCells[after - layer->mFirstFrame] = cWString(layer->mCells[source - layer->mFirstFrame]);
            } else {
                layer->BreakExposure(after);
            }
        }
        const int32_t count = last - first + 1;
        nLayerFrameRules::DeleteFrames(layer, first, count);
        // DeleteFrames closes the hole by moving the later frames earlier. Moving the whole layer
        // later by the same count gives those frames their old time back, so 1..10 less three
        // frames becomes 4..10.
        if (shiftEarlier)
            nLayerFrameRules::Shift(layer, count);
        PushLayerSnapshotUndo(layer, copy);
        GoToFrame(layer, target, 0, false);
    }
    EndStep(true, kStepRemoveFrames);
    Refresh();
    return 1;
}

int32_t DeleteImages(bool shiftEarlier) {
    cMultiProject* clip = GetCurrentProject();
    if (!clip || !clip->mCurrentLayer)
        return 0;
    int32_t first = clip->mCurrentFrame;
    int32_t last = first;
    // A selection of one frame is passed over in favour of the current frame.
    if (GetSelectionKind() == kSelectionImages && GetImageSelectionStart() != GetImageSelectionEnd())
        GetRange(clip, first, last);
    const int32_t result = DeleteLayerImages(first, last, shiftEarlier);
    // The selection ends even when DeleteLayerImages refuses.
    SetSelectionKind(kSelectionNone);
    return result;
}

int32_t RemoveHeadInstances() {
    cMultiProject* clip = nullptr;
    cLayer* layer = UnlockedCurrentLayer(clip);
    if (!layer || !HasExposureList(layer))
        return 0;
    int32_t lo = 0;
    int32_t hi = 0;
    GetRange(clip, lo, hi);
    if (layer->IsOutside(lo) || layer->IsOutside(hi))
        return 0;
    // The range grows outwards to whole instances. With instances on 1..3, 4..5 and 6..7, a
    // selection of 2..4 becomes 1..5. No undo group is opened here, because DeleteLayerImages
    // records its own step.
    lo = std::max(layer->GetInstanceStart(lo), layer->mFirstFrame);
    hi = InstanceEnd(layer, std::max(layer->GetInstanceStart(hi), layer->mFirstFrame));
    return DeleteLayerImages(lo, hi, false);
}

int32_t SetFrameRepeat(int32_t frame, int32_t count) {
    cMultiProject* clip = GetCurrentProject();
    cLayer* layer = clip ? clip->mCurrentLayer : nullptr;
    if (!layer)
        return 0;
    if (layer->IsOutside(frame)) {
        nToolkit::Hooks().PlayFeedbackSound(0);
        return 0;
    }
    if (nLayerFrameRules::IsLocked(layer))
        return 0;
    // A length below 1 is taken as 1, so the exposure keeps at least one frame.
    count = std::max(count, 1);
    switch (layer->mType) {
    case cLayer::kTypeImage: {
        BeginImageEdit();
        if (!BeginUndoGroup())
            return 0;
        const int32_t oldLast = layer->mLastFrame;
        // An Image layer's length is its own frame range, whichever of its frames was given. From
        // first frame 10, a count of 5 ends it at 14.
        layer->mLastFrame = layer->mFirstFrame + count - 1;
        PushLayerRangeUndo(layer, layer->mFirstFrame, oldLast, clip->mCurrentFrame, nullptr);
        EndStep(true, kStepExposureLength);
        break;
    }
    case cLayer::kTypeSequence:
    case cLayer::kTypeScribbles: {
        const int32_t start = std::max(layer->GetInstanceStart(frame), layer->mFirstFrame);
        const int32_t old = InstanceEnd(layer, start) - start + 1;
        // An unchanged length returns before a group is opened, so it leaves no step.
        if (count == old || !BeginUndoGroup())
            return 0;
        BeginImageEdit();
        // Repeats are taken out from start + 1 on, which spares the frame that holds the image.
        // With start 4, an old length of 5 and a count of 2, three frames go from 5 on and 4..5
        // remain.
        if (count < old)
            RemoveExposuresAt(clip, layer, start + 1, old - count);
        else
            AddExposuresAt(layer, start, count - old);
        EndStep(true, count < old ? kStepRemoveExposures : kStepAddExposures);
        break;
    }
    case cLayer::kTypeXSheet: {
        if (!BeginUndoGroup())
            return 0;
        // The record finds the run from any of its frames. When the current frame lies in the run the record goes
        // first, because a move recorded first in the step would merge into a selection record before the step.
        const int32_t start = std::max(layer->GetInstanceStart(frame), layer->mFirstFrame);
        const int32_t current = clip->mCurrentFrame;
        // Two frames belong to the same run exactly when their instance starts agree; IsOutside is
        // asked first because a current frame outside the layer has no run there.
        const bool inRun =
            !layer->IsOutside(current) && std::max(layer->GetInstanceStart(current), layer->mFirstFrame) == start;
        if (inRun) {
            Keep(new (std::nothrow) cXSheet3SetFrameRepeatUndo(layer, count));
            GoToFrame(layer, start, 0, true);
        } else {
            // Redo, run by the constructor, resizes the run at the current frame. From outside the
            // run the move has to come first, or another run would be changed.
            GoToFrame(layer, start, 0, true);
            Keep(new (std::nothrow) cXSheet3SetFrameRepeatUndo(layer, count));
        }
        EndStep(true, kStepExposureLength);
        // A pushed record has already called Refresh from its Redo, so the shared call below is
        // not needed.
        return 1;
    }
    default:
        return 0;
    }
    Refresh();
    return 1;
}

int32_t SetInstanceRefCount(int32_t count) {
    cMultiProject* clip = nullptr;
    cLayer* layer = UnlockedCurrentLayer(clip);
    if (!layer || !HasExposureList(layer) || !layer->IsExposure(clip->mCurrentFrame))
        return 0;
    const int32_t frame = clip->mCurrentFrame;
    if (!BeginUndoGroup())
        return 0;
    // The old count is read before it is replaced, since the undo record needs it. The count
    // itself is not limited here: the reset action passes 0 and the asking form 1 or more.
    const int32_t old = layer->GetInstanceCount(frame);
    layer->SetInstanceCount(frame, count);
    PushInstanceRefCountUndo(layer, frame, old);
    EndStep(true, kStepInstanceCount);
    Refresh();
    return 1;
}

// ---- Asking forms -----------------------------------------------------------------------------------------------

namespace {

// Text ids of the requester titles, looked up in Ask.
constexpr uint32_t kAskAppendCount = 25201;
constexpr uint32_t kAskInsertCount = 25202;
constexpr uint32_t kAskCopyCount = 25164;
constexpr uint32_t kAskExposureLength = 25146;
constexpr uint32_t kAskCopiesInLayers = 25205;
constexpr uint32_t kAskRepeatsInLayers = 25207;
constexpr uint32_t kAskInstanceCount = 25208;

// Upper limits for the asking forms; a count passed straight to an operation does not go through
// them.
constexpr int32_t kMaxCount = 300000;
constexpr int32_t kMaxInsertCount = 65536;
constexpr int32_t kMaxTweenCount = 100000;
constexpr int32_t kMaxInstanceCount = 65536;

// The integer requester: true with value set (kept within the limits) when answered.
bool Ask(uint32_t title, int32_t& value, int32_t minimum, int32_t maximum) {
    // Clamped before asking so that the number shown is an allowed one, and again afterwards so
    // that the answer is. An exposure of 400000 frames is offered as 300000. When Ask returns
    // false, value may already have been changed and should not be used.
    value = std::clamp(value, minimum, maximum);
    if (!nToolkit::Hooks().RequestInteger(nBase::nUserInteraction::LocalizedText(title), value, minimum, maximum))
        return false;
    value = std::clamp(value, minimum, maximum);
    return true;
}

// The current layer when it is unlocked and holds the current frame, else null.
cLayer* CurrentLayerAtCurrentFrame(cMultiProject*& clip) {
    cLayer* layer = UnlockedCurrentLayer(clip);
    return layer != nullptr && !layer->IsOutside(clip->mCurrentFrame) ? layer : nullptr;
}

// The length of the exposure holding the frame: the whole layer for an Image layer, the instance otherwise.
int32_t ExposureLength(const cLayer* layer, int32_t frame) {
    if (layer->mType == cLayer::kTypeImage)
        return layer->mLastFrame - layer->mFirstFrame + 1;
    // The same measure as in SetFrameRepeat, so on a sequence or scribbles layer confirming the
    // number shown changes nothing, unless the limit had cut it.
    const int32_t start = std::max(layer->GetInstanceStart(frame), layer->mFirstFrame);
    return InstanceEnd(layer, start) - start + 1;
}

} // namespace

int32_t UserInsertImagesAtCurrent(bool duplicate) {
    cMultiProject* clip = nullptr;
    // Tested before asking, so that no number is requested for a layer that is locked or does not
    // reach the current frame. The direct action can extend the layer instead.
    if (CurrentLayerAtCurrentFrame(clip) == nullptr)
        return 0;
    int32_t count = 1;
    if (!Ask(duplicate ? kAskCopyCount : kAskAppendCount, count, 1, kMaxCount))
        return 0;
    return InsertImagesAtCurrent(count, duplicate);
}

int32_t UserInsertEmptyImages() {
    cMultiProject* clip = nullptr;
    if (UnlockedCurrentLayer(clip) == nullptr)
        return 0;
    int32_t count = 1;
    if (!Ask(kAskInsertCount, count, 1, kMaxInsertCount))
        return 0;
    return InsertEmptyImages(count);
}

int32_t UserInsertTweenImages() {
    cMultiProject* clip = nullptr;
    cLayer* layer = UnlockedCurrentLayer(clip);
    if (layer == nullptr || !IsEditable(clip, layer))
        return 0;
    int32_t count = 1;
    if (!Ask(kAskInsertCount, count, 1, kMaxTweenCount))
        return 0;
    return InsertTweenImages(count);
}

int32_t UserSetFrameRepeat() {
    cMultiProject* clip = GetCurrentProject();
    cLayer* layer = clip != nullptr ? clip->mCurrentLayer : nullptr;
    if (layer == nullptr)
        return 0;
    const int32_t frame = clip->mCurrentFrame;
    // Outside the layer the operation itself gives the warning sound without asking.
    if (layer->IsOutside(frame))
        return SetFrameRepeat(frame, 1);
    if (nLayerFrameRules::IsLocked(layer) || layer->mType == cLayer::kTypeVideo)
        return 0;
    int32_t count = ExposureLength(layer, frame);
    if (!Ask(kAskExposureLength, count, 1, kMaxCount))
        return 0;
    return SetFrameRepeat(frame, count);
}

int32_t UserSetInstanceRefCount() {
    cMultiProject* clip = nullptr;
    cLayer* layer = UnlockedCurrentLayer(clip);
    if (layer == nullptr || !HasExposureList(layer) || !layer->IsExposure(clip->mCurrentFrame))
        return 0;
    // The form's lowest answer is 1, so a stored count below that is shown as 1. Going back to 0
    // is left to "InstanceRefCountReset".
    int32_t count = std::max(layer->GetInstanceCount(clip->mCurrentFrame), 1);
    if (!Ask(kAskInstanceCount, count, 1, kMaxInstanceCount))
        return 0;
    return SetInstanceRefCount(count);
}

// ---- Every layer of the clip ------------------------------------------------------------------------------------

int32_t DeleteImagesInProject() {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr || clip->mCurrentLayer == nullptr)
        return 0;
    // The lock matters only when an image selection supplies the frames; with the current frame
    // alone, a locked current layer does not stop the edit of the others.
    if (GetSelectionKind() == kSelectionImages && nLayerFrameRules::IsLocked(clip->mCurrentLayer))
        return 0;
    int32_t lo = 0;
    int32_t hi = 0;
    GetRange(clip, lo, hi);
    // Both ends belong to the range, so 4..6 passes a count of 3.
    DeleteFramesInAllLayers(lo, hi - lo + 1);
    return 1;
}

namespace {

// Asks the count, then runs the edit of every layer at the current frame plus offset.
int32_t AskAndEditAllLayers(uint32_t title, int32_t offset, void (*edit)(int32_t frame, int32_t count)) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr)
        return 0;
    int32_t count = 1;
    if (!Ask(title, count, 1, kMaxCount))
        return 0;
    // The current frame is read after the requester has closed. With an offset of 1, current frame
    // 7 makes the edit start at 8.
    edit(clip->mCurrentFrame + offset, count);
    return 1;
}

} // namespace

int32_t UserInsertImagesInProject(bool append) {
    return AskAndEditAllLayers(append ? kAskAppendCount : kAskInsertCount, append ? 1 : 0,
                               InsertEmptyFramesInAllLayers);
}

int32_t UserDuplicateImagesInProject() {
    return AskAndEditAllLayers(kAskCopiesInLayers, 0, DuplicateFramesInAllLayers);
}

int32_t UserAddInstancesInProject() {
    return AskAndEditAllLayers(kAskRepeatsInLayers, 0, AddExposuresInAllLayers);
}

int32_t ReverseSelectedImages() {
    cMultiProject* clip = nullptr;
    cLayer* layer = UnlockedCurrentLayer(clip);
    // A selection of a single frame has no order to reverse, so it is refused together with a
    // missing one.
    if (layer == nullptr || !IsEditable(clip, layer) || GetSelectionKind() != kSelectionImages ||
        GetImageSelectionStart() == GetImageSelectionEnd())
        return 0;
    return ReverseFrames(GetImageSelectionStart(), GetImageSelectionEnd());
}

namespace {

// One of the current layer's switches (auto-break, else auto-stretch): on 1, off 0, the opposite of its state -1.
int32_t SetCurrentLayerSwitch(bool autoBreak, int32_t on) {
    cMultiProject* clip = GetCurrentProject();
    cLayer* layer = clip != nullptr ? clip->mCurrentLayer : nullptr;
    if (layer == nullptr)
        return 0;
    const bool present = autoBreak ? layer->IsAutoBreakInstance() : layer->IsAutoCreateInstance();
    // A toggle is decided by the current layer's state alone. The result goes to all layers in
    // scope, so layers that differed before end up alike.
    const bool value = on < 0 ? !present : on != 0;
    if (autoBreak)
        SetAutoBreakInstance(layer, value);
    else
        SetAutoStretchLayer(layer, value);
    return 1;
}

} // namespace

bool RunExposureAction(const char* name) {
    if (name == nullptr)
        return false;
    struct cEntry {
        const char* name;
        int32_t (*run)();
    };
    // A new action needs only an entry here. The lambdas capture nothing, which is what lets them
    // convert to the plain function pointer in cEntry.
    static const cEntry kActions[] = {
        {"AppendImage", [] { return InsertImagesAtCurrent(1, false); }},
        {"DuplicateImage", [] { return InsertImagesAtCurrent(1, true); }},
        {"UserAppendImage", [] { return UserInsertImagesAtCurrent(false); }},
        {"UserDuplicateImage", [] { return UserInsertImagesAtCurrent(true); }},
        {"InsertImage", [] { return InsertEmptyImages(1); }},
        {"UserInsertImage", [] { return UserInsertEmptyImages(); }},
        {"InsertTweenImage", [] { return InsertTweenImages(1); }},
        {"InsertTweenImages", [] { return UserInsertTweenImages(); }},
        {"AddInstance", [] { return AddInstanceFrames(1); }},
        {"BreakInstance", [] { return BreakInstances(); }},
        {"RemoveInstance", [] { return RemoveInstance(); }},
        {"RemoveAllInstances", [] { return RemoveAllInstances(); }},
        {"RemoveHeadInstances", [] { return RemoveHeadInstances(); }},
        {"DeleteImage", [] { return DeleteImages(false); }},
        {"DeleteImageShiftLeftImages", [] { return DeleteImages(true); }},
        {"DeleteImageProject", [] { return DeleteImagesInProject(); }},
        {"UserInsertImageProject", [] { return UserInsertImagesInProject(false); }},
        {"UserAppendImageProject", [] { return UserInsertImagesInProject(true); }},
        {"UserDuplicateImageProject", [] { return UserDuplicateImagesInProject(); }},
        {"UserAddInstanceProject", [] { return UserAddInstancesInProject(); }},
        {"SetFrameRepeat", [] { return UserSetFrameRepeat(); }},
        {"LayerReverseSelection", [] { return ReverseSelectedImages(); }},
        {"InstanceRefCount", [] { return UserSetInstanceRefCount(); }},
        {"InstanceRefCountReset", [] { return SetInstanceRefCount(0); }},
        {"AutoBreakInstanceOn", [] { return SetCurrentLayerSwitch(true, 1); }},
        {"AutoBreakInstanceOff", [] { return SetCurrentLayerSwitch(true, 0); }},
        {"AutoBreakInstanceToggle", [] { return SetCurrentLayerSwitch(true, -1); }},
        {"AutoStretchLayerOn", [] { return SetCurrentLayerSwitch(false, 1); }},
        {"AutoStretchLayerOff", [] { return SetCurrentLayerSwitch(false, 0); }},
        {"AutoStretchLayerToggle", [] { return SetCurrentLayerSwitch(false, -1); }},
    };
    for (const cEntry& entry : kActions) {
        // Names must match exactly, including case. The action's own result is dropped: true means
        // the name is known, even when the operation refused to run.
        if (std::strcmp(entry.name, name) == 0) {
            entry.run();
            return true;
        }
    }
    return false;
}
