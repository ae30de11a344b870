#include "document/exposure_actions.h"

#include <algorithm>
#include <climits>
#include <new>
#include <vector>

#include "document/frame_scope.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/layer_undo.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "foundation/user_interaction.h"

namespace {

// Names of the undo steps.
constexpr uint32_t kStepInsertFrames = 10085006;
constexpr uint32_t kStepAddExposures = 10085016;
constexpr uint32_t kStepBreakExposures = 10085017;
constexpr uint32_t kStepRemoveExposures = 10085018;
constexpr uint32_t kStepExposureLength = 10085005;
constexpr uint32_t kStepInstanceCount = 10085054;
constexpr uint32_t kStepRemoveFrames = 10085040;

const char16_t kRepeatCell[] = u"-";

// The current clip's current layer, null when there is none or it is locked.
cLayer* UnlockedCurrentLayer(cMultiProject*& clip) {
    clip = GetCurrentProject();
    cLayer* layer = clip ? clip->mCurrentLayer : nullptr;
    if (!layer || (layer->mFlags & cLayer::kFlagLocked))
        return nullptr;
    return layer;
}

// Accepts edits: unlocked (colour group included) and of a type whose frames hold images.
bool IsEditable(const cMultiProject* clip, const cLayer* layer) {
    return clip->IsLayerUnlocked(layer) && layer->mType != cLayer::kTypeXSheet && layer->mType != cLayer::kTypeVideo;
}

bool HasExposures(const cLayer* layer) {
    return layer->mType == cLayer::kTypeSequence || layer->mType == cLayer::kTypeScribbles;
}

// The frames an edit works on: min..max of the image selection, else the current frame.
void GetRange(const cMultiProject* clip, int32_t& lo, int32_t& hi) {
    if (GetSelectionKind() == kSelectionImages) {
        lo = std::min(GetImageSelectionStart(), GetImageSelectionEnd());
        hi = std::max(GetImageSelectionStart(), GetImageSelectionEnd());
    } else {
        lo = hi = clip->mCurrentFrame;
    }
}

// The last frame of the instance that begins at start.
int32_t InstanceEnd(const cLayer* layer, int32_t start) {
    int32_t end = start;
    while (end < layer->mLastFrame && layer->IsExposure(end + 1))
        ++end;
    return end;
}

template <class tRecord> void Keep(tRecord* record) {
    if (record && !record->WasPushed())
        delete record;
}

void Refresh() {
    SetCurrentImageIndex(0, 0);
    RefreshLayerPanel(false);
}

// Closes the step under its name, or drops an empty one.
void EndStep(bool changed, uint32_t name) {
    if (changed)
        EndUndoGroup(nBase::nUserInteraction::LocalizedText(name));
    else
        CancelUndoGroup();
}

// Every frame of lo..hi followed by count copies of itself; the records replay it.
void DuplicateRange(cLayer* layer, int32_t lo, int32_t hi, int32_t count) {
    int32_t f = lo;
    for (int32_t k = lo; k <= hi; ++k, f += count + 1) {
        for (int32_t c = 0; c < count; ++c)
            layer->DuplicateFrame(f);
    }
    PushDuplicateRangeUndo(count, lo, hi);
}

// Shortens every instance meeting lo..hi by up to count repeats, the last instance first. Gives the frames removed
// and those of them that lay before `before`.
int32_t ShortenInstances(cLayer* layer, int32_t lo, int32_t hi, int32_t count, int32_t before, int32_t& removedBefore) {
    int32_t removed = 0;
    removedBefore = 0;
    for (int32_t f = std::min(hi, layer->mLastFrame); f >= std::max(lo, layer->mFirstFrame);) {
        const int32_t start = std::max(layer->GetInstanceStart(f), layer->mFirstFrame);
        const int32_t n = std::min(count, InstanceEnd(layer, start) - start);
        if (n > 0) {
            for (int32_t k = 0; k < n; ++k)
                layer->DeleteFrame(start + 1);
            Keep(new (std::nothrow) cMUDRemoveInstances(layer, start + 1, n));
            removed += n;
            removedBefore += std::clamp(before - (start + 1), 0, n);
        }
        f = start - 1;
    }
    return removed;
}

int32_t RemoveInstancesOf(int32_t count) {
    cMultiProject* clip = nullptr;
    cLayer* layer = UnlockedCurrentLayer(clip);
    if (!layer || !HasExposures(layer) || count <= 0)
        return 0;
    int32_t lo = 0;
    int32_t hi = 0;
    GetRange(clip, lo, hi);
    const bool range = GetSelectionKind() == kSelectionImages && hi > lo;
    if (!BeginUndoGroup())
        return 0;
    BeginImageEdit();
    const int32_t current = clip->mCurrentFrame;
    int32_t removedBefore = 0;
    const int32_t removed = ShortenInstances(layer, lo, hi, count, current, removedBefore);
    if (removed > 0) {
        int32_t frame = current - removedBefore;
        if (range) {
            frame = std::min(frame, hi - removed);
            SetImageSelectionStart(lo);
            SetImageSelectionEnd(hi - removed);
        }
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
    if (WasPushed())
        Redo();
}

cXSheet3SetFrameRepeatUndo::~cXSheet3SetFrameRepeatUndo() {
    delete mSavedCells;
}

int64_t cXSheet3SetFrameRepeatUndo::MemorySize() {
    int64_t size = 16;
    for (int32_t i = 0; mSavedCells && i < mSavedCells->Count(); ++i)
        size += 16 + 2 * int64_t((*mSavedCells)[i].Length());
    return size;
}

int32_t cXSheet3SetFrameRepeatUndo::Redo() {
    cLayer* layer = mLayer;
    if (!layer->mClip)
        return 0;
    int32_t i = layer->mClip->mCurrentFrame;
    while (i > layer->mFirstFrame && layer->IsExposure(i))
        --i;
    const int32_t index = i - layer->mFirstFrame;
    if (index < 0 || index >= layer->mCells.Count())
        return 0;
    while (index + 1 < layer->mCells.Count() && layer->mCells[index + 1] == kRepeatCell)
        layer->mCells.RemoveRange(index + 1, 1);
    if (mLength > 1)
        layer->mCells.InsertAt(index + 1, cWString(kRepeatCell), mLength - 1);
    layer->mLastFrame = layer->mFirstFrame + layer->mCells.Count() - 1;
    Refresh();
    return 1;
}

int32_t cXSheet3SetFrameRepeatUndo::Undo() {
    if (!mSavedCells)
        return 0;
    mLayer->mCells = *mSavedCells;
    mLayer->mLastFrame = mLayer->mFirstFrame + mSavedCells->Count() - 1;
    Refresh();
    return 1;
}

// ---- Inserting images -------------------------------------------------------------------------------------------

int32_t InsertImagesAtCurrent(int32_t count, bool duplicate) {
    cMultiProject* clip = nullptr;
    cLayer* layer = UnlockedCurrentLayer(clip);
    if (!layer || count <= 0)
        return 0;
    int32_t lo = clip->mCurrentFrame;
    int32_t hi = lo;
    if (duplicate)
        GetRange(clip, lo, hi);
    if (layer->IsOutside(lo) || layer->IsOutside(hi) || layer->mType == cLayer::kTypeVideo)
        return 0;
    if (!BeginUndoGroup())
        return 0;
    BeginImageEdit();
    const int32_t current = clip->mCurrentFrame;
    if (duplicate) {
        DuplicateRange(layer, lo, hi, count);
    } else {
        for (int32_t c = 0; c < count; ++c)
            layer->InsertEmptyFrame(current);
        PushInsertFramesUndo(count, 0);
    }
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
    DuplicateRange(layer, lo, hi, count);
    GoToFrame(layer, lo + (hi - lo + 1) * (count + 1) - 1, 0, false);
    EndStep(true, kStepInsertFrames);
    Refresh();
    return 1;
}

int32_t InsertEmptyImages(int32_t count) {
    cMultiProject* clip = nullptr;
    cLayer* layer = UnlockedCurrentLayer(clip);
    if (!layer || !IsEditable(clip, layer) || count <= 0 || layer->IsOutside(clip->mCurrentFrame))
        return 0;
    if (!BeginUndoGroup())
        return 0;
    BeginImageEdit();
    const int32_t current = clip->mCurrentFrame;
    for (int32_t c = 0; c < count; ++c)
        layer->InsertEmptyFrame(current - 1);
    PushInsertEmptyFramesUndo(current, count);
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
    const int32_t gaps = hi - lo < 2 ? 1 : hi - lo;
    int32_t p = lo + 1;
    for (int32_t g = 0; g < gaps; ++g, p += count + 1) {
        for (int32_t c = 0; c < count; ++c)
            layer->InsertEmptyFrame(p - 1);
        PushInsertEmptyFramesUndo(p, count);
    }
    EndStep(true, kStepInsertFrames);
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
    hi = std::min(hi, layer->mLastFrame);
    if (!BeginUndoGroup())
        return 0;
    BeginImageEdit();
    int32_t starts = 0;
    for (int32_t f = hi; f > lo; --f) {
        if (!layer->IsExposure(f) && layer->AddExposures(f, count)) {
            Keep(new (std::nothrow) cMUDAddInstances(layer, f, count));
            ++starts;
        }
    }
    if (layer->AddExposures(lo, count))
        Keep(new (std::nothrow) cMUDAddInstances(layer, lo, count));
    if (GetSelectionKind() == kSelectionImages) {
        SetImageSelectionStart(lo);
        SetImageSelectionEnd(hi + count * (starts + 1));
    }
    EndStep(true, kStepAddExposures);
    Refresh();
    return 1;
}

int32_t BreakInstances() {
    cMultiProject* clip = nullptr;
    cLayer* layer = UnlockedCurrentLayer(clip);
    if (!layer || !HasExposures(layer))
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
    EndStep(changed, kStepBreakExposures);
    Refresh();
    return changed ? 1 : 0;
}

void SetAutoBreakInstance(cLayer* layer, bool on) {
    std::vector<cLayer*> layers;
    GetLayersForScope(layer, layers);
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
    return RemoveInstancesOf(INT_MAX);
}

int32_t DeleteLayerImages(int32_t first, int32_t last, bool shiftEarlier) {
    cMultiProject* clip = nullptr;
    cLayer* layer = UnlockedCurrentLayer(clip);
    if (first > last)
        std::swap(first, last);
    if (!layer || layer->IsOutside(first) || layer->IsOutside(last))
        return 0;
    const bool whole = first == layer->mFirstFrame && last == layer->mLastFrame;
    // A clip keeps at least one layer.
    if (whole && !GetNextLayer(clip, layer) && !GetPreviousLayer(clip, layer))
        return 0;
    cLayer* copy = whole ? nullptr : new (std::nothrow) cLayer(*layer);
    if ((!whole && !copy) || !BeginUndoGroup()) {
        DeleteLayer(copy);
        return 0;
    }
    BeginImageEdit();
    if (whole) {
        cLayer* previous = GetPreviousLayer(clip, layer);
        cLayer* next = GetNextLayer(clip, layer);
        if (clip->mCurrentLayer == layer)
            clip->mCurrentLayer = next ? next : previous;
        cMultiProject::UnlinkLayer(clip, layer);
        PushLayerRemovedUndo(layer, previous);
    } else {
        // The frame to show afterwards, in clip time: it is the same number before and after the deletion.
        int32_t target = first;
        if (shiftEarlier)
            target = first == layer->mFirstFrame ? last + 1 : last;
        else if (last == layer->mLastFrame)
            target = first - 1;
        const int32_t after = last + 1;
        // A repeat after the range whose image begins inside it would show the frame before the range: it takes
        // the image first. A repeat of an image begun before the range still shows that image.
        if (!layer->IsOutside(after) && layer->IsExposure(after) && layer->GetInstanceStart(after) >= first) {
            if (layer->mType == cLayer::kTypeXSheet) {
                const int32_t source = std::max(layer->GetInstanceStart(after), layer->mFirstFrame);
                layer->mCells[after - layer->mFirstFrame] = cWString(layer->mCells[source - layer->mFirstFrame]);
            } else {
                layer->BreakExposure(after);
            }
        }
        const int32_t count = last - first + 1;
        for (int32_t k = 0; k < count; ++k)
            layer->DeleteFrame(first);
        if (shiftEarlier) {
            layer->mFirstFrame += count;
            layer->mLastFrame += count;
        }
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
    if (GetSelectionKind() == kSelectionImages && GetImageSelectionStart() != GetImageSelectionEnd())
        GetRange(clip, first, last);
    const int32_t result = DeleteLayerImages(first, last, shiftEarlier);
    SetSelectionKind(kSelectionNone);
    return result;
}

int32_t RemoveHeadInstances() {
    cMultiProject* clip = nullptr;
    cLayer* layer = UnlockedCurrentLayer(clip);
    if (!layer || !HasExposures(layer))
        return 0;
    int32_t lo = 0;
    int32_t hi = 0;
    GetRange(clip, lo, hi);
    if (layer->IsOutside(lo) || layer->IsOutside(hi))
        return 0;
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
    if (layer->mFlags & cLayer::kFlagLocked)
        return 0;
    count = std::max(count, 1);
    switch (layer->mType) {
    case cLayer::kTypeImage: {
        BeginImageEdit();
        if (!BeginUndoGroup())
            return 0;
        const int32_t oldLast = layer->mLastFrame;
        layer->mLastFrame = layer->mFirstFrame + count - 1;
        PushLayerRangeUndo(layer, layer->mFirstFrame, oldLast, clip->mCurrentFrame, nullptr);
        EndStep(true, kStepExposureLength);
        break;
    }
    case cLayer::kTypeSequence:
    case cLayer::kTypeScribbles: {
        const int32_t start = std::max(layer->GetInstanceStart(frame), layer->mFirstFrame);
        const int32_t old = InstanceEnd(layer, start) - start + 1;
        if (count == old || !BeginUndoGroup())
            return 0;
        BeginImageEdit();
        if (count < old) {
            for (int32_t k = 0; k < old - count; ++k)
                layer->DeleteFrame(start + 1);
            Keep(new (std::nothrow) cMUDRemoveInstances(layer, start + 1, old - count));
        } else {
            layer->AddExposures(start, count - old);
            Keep(new (std::nothrow) cMUDAddInstances(layer, start, count - old));
        }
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
        const bool inRun =
            !layer->IsOutside(current) && std::max(layer->GetInstanceStart(current), layer->mFirstFrame) == start;
        if (inRun) {
            Keep(new (std::nothrow) cXSheet3SetFrameRepeatUndo(layer, count));
            GoToFrame(layer, start, 0, true);
        } else {
            GoToFrame(layer, start, 0, true);
            Keep(new (std::nothrow) cXSheet3SetFrameRepeatUndo(layer, count));
        }
        EndStep(true, kStepExposureLength);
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
    if (!layer || !HasExposures(layer) || !layer->IsExposure(clip->mCurrentFrame))
        return 0;
    const int32_t frame = clip->mCurrentFrame;
    if (!BeginUndoGroup())
        return 0;
    const int32_t old = layer->GetInstanceCount(frame);
    layer->SetInstanceCount(frame, count);
    PushInstanceRefCountUndo(layer, frame, old);
    EndStep(true, kStepInstanceCount);
    Refresh();
    return 1;
}
