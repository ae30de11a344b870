/*
 * Turns frame and exposure requests for a layer into undoable edits of its image list or, for an
 * X-sheet layer, of its cells. An image edit typically finds or receives the layer, tests whether
 * it may go ahead, and then works between BeginImageEdit and ReloadAndNotify. Its undo data is
 * either a small record naming the operation and its range, or images copied from the layer before
 * the change. Edits that need a step name or push several records run between BeginUndoGroup and
 * CloseStep. An opened group has to be closed on the way out, so the tests that refuse an edit
 * come before it.
 */
#include "document/layer_frame_edit.h"

#include <algorithm>
#include <new>

#include "document/image_list.h"
#include "document/image_tiles.h"
#include "document/internal/edit_constants.h"
#include "document/internal/edit_support.h"
#include "document/internal/layer_frame_rules.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/layer_undo.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/undo.h"
#include "foundation/process_lock.h"
#include "foundation/user_data.h"
#include "foundation/user_interaction.h"
#include "image/rgba_block.h"

namespace {

using nLayerFrameRules::HasExposureList;
using nLayerFrameRules::IsLocked;

// Names of the undo steps.
using nEditConstants::kStepAddExposures;
using nEditConstants::kStepInsertFrames;
using nEditConstants::kStepRemoveExposures;
constexpr uint32_t kStepLayerExposureLength = 10085044;
constexpr uint32_t kStepReverseFrames = 10085051;
constexpr uint32_t kStepRemoveKeys = 10085050;
constexpr uint32_t kStepRecomputeExposures = 10085048;
constexpr uint32_t kStepInstanceMode = 10085091;
using nEditConstants::kStepInstanceCount;
// Text ids, looked up through Localized, for the question, its two answers and the gauge title in
// UnpackIfNeeded.
constexpr uint32_t kAskUnpack = 10585110;
constexpr uint32_t kLabelYes = 1005;
constexpr uint32_t kLabelNo = 1006;
constexpr uint32_t kProgressUnpack = 1450;

using nEditSupport::Localized;

void CloseStep(uint32_t name) {
    EndUndoGroup(Localized(name));
}

// Reload of the current image, the animation panel and the proxy.
void ReloadAndNotify() {
    SetCurrentImageIndex(0, 0);
}

// Runs the edit as one undo step under its name, then reloads; false (nothing run) when no step can be opened.
template <class tEdit> bool EditInStep(uint32_t name, tEdit edit) {
    // The records that the edit pushes fall between opening and closing the group, which puts them
    // under the one step name. The result tells only whether the step could be opened, not whether
    // the edit changed the layer; AddExposuresAt keeps its own flag for that.
    BeginImageEdit();
    if (!BeginUndoGroup())
        return false;
    edit();
    CloseStep(name);
    ReloadAndNotify();
    return true;
}

void RefreshAfterEdit() {
    RefreshLayerPanel(false);
    RefreshCurrentImage(true);
}

using nEditSupport::CurrentLayer;

// A copy of the layer for a snapshot record; null when it cannot be made.
cLayer* CopyOf(const cLayer* layer) {
    return new (std::nothrow) cLayer(*layer);
}

// Takes over the result of CopyOf as it is: a null copy means no record is pushed, while the edit
// itself still stands. The copy has to be made before the edit, since it is the state that undo
// returns to.
void PushSnapshot(cLayer* layer, cLayer* copy) {
    if (copy)
        PushLayerSnapshotUndo(layer, copy);
}

// Copies of the frames frame .. frame + count - 1 (those inside the layer) into a new list of the layer's size.
cImageList* CopyFrames(const cLayer* layer, int32_t frame, int32_t count) {
    auto* list = new (std::nothrow) cImageList(layer->mName, layer->mWidth, layer->mHeight, 1.0);
    if (!list)
        return nullptr;
    // Each copy is appended at Count(), so skipped frames leave no holes in the list. With a layer
    // ending at frame 3, a request for 5 frames from frame 2 gives a list of 2. Callers pair the
    // list with the layer frame its first entry came from.
    for (int32_t k = 0; k < count; ++k) {
        if (!layer->IsOutside(frame + k))
            layer->CopyImageToList(frame + k, *list, list->Count());
    }
    return list;
}

// count empty frames before the frame, inside the edit bracket.
void InsertEmptyFramesInLayer(cLayer* layer, int32_t frame, int32_t count) {
    BeginImageEdit();
    nLayerFrameRules::InsertEmptyFramesBefore(layer, frame, count);
    ReloadAndNotify();
}

// True when some entry of the list still holds a frame of a packed animation source.
bool HasPackedFrames(cImageList* list) {
    // The lock covers just the walk over the entries. It is released on return, so UnpackIfNeeded
    // does not hold it while waiting for the user's answer.
    nOS::cProcessLockGuard hold(GetImageStoreLock());
    for (cLayerImage* entry = list->First(); entry; entry = entry->mNext) {
        if (entry->mPackedFrame)
            return true;
    }
    return false;
}

// Asks before unpacking the packed frames into images; false when the user declines or the unpacking fails.
bool UnpackIfNeeded(cImageList* list) {
    if (!HasPackedFrames(list))
        return true;
    using namespace nBase::nUserInteraction;
    if (!AskYesNo(Localized(kAskUnpack), Localized(kLabelYes), Localized(kLabelNo)))
        return false;
    // The gauge is optional: it stays null when no progress bar is supplied, and the unpacking
    // then runs without one. When there is one, it is deleted here after the work.
    cProgressBarInterface* gauge = nullptr;
    CreateProgressBar(gauge);
    if (gauge) {
        gauge->SetTitle(Localized(kProgressUnpack));
        gauge->Show();
    }
    const bool unpacked = list->UnpackImages(nullptr);
    if (gauge) {
        gauge->Hide();
        delete gauge;
    }
    return unpacked;
}

// Relinks equal or similar images of the layer's frames frame .. frame + count - 1; whole: the record is a snapshot.
void Recompute(cLayer* layer, int32_t frame, int32_t count, double threshold, bool whole) {
    if (!layer || !HasExposureList(layer) || count <= 0)
        return;
    // The question about unpacking comes before the undo group is opened, so declining it leaves
    // neither an open group nor a record.
    cImageList* list = layer->GetEditList();
    if (!list || !UnpackIfNeeded(list))
        return;
    if (!BeginUndoGroup())
        return;
    cMultiProject::SaveImageForUndo(GetCurrentProject());
    BeginImageEdit();
    cLayer* copy = nullptr;
    if (whole)
        copy = CopyOf(layer);
    else if (cImageList* saved = CopyFrames(layer, frame, count))
        PushImageSwapUndo(layer, saved, frame);
    // List entries count from the layer's first frame, while callers speak in layer frames. With a
    // first frame of 3, layer frame 5 is list entry 2.
    const int32_t start = frame - layer->mFirstFrame;
    // A threshold of exactly 0.0 selects the search for repeated images; any other value is handed
    // to the similarity search.
    if (threshold != 0.0)
        list->LinkSimilarImages(start, count, threshold);
    else
        list->LinkRepeatedImages(start, count);
    if (whole)
        PushSnapshot(layer, copy);
    ReloadAndNotify();
    CloseStep(kStepRecomputeExposures);
    RefreshAfterEdit();
}

// The exposures of a reversed run: walking the run backwards, an entry whose head is the head of the entry handled
// just before becomes a link, every other one a shared copy of the image it shows.
void ReverseList(cImageList* list, int32_t start, int32_t end) {
    // Builds the reversed run in a separate list, so the source entries can still be resolved
    // while it grows. For "a-bc" over 0..3 the walk meets the heads 3, 2, 0, 0: c, b and a are
    // copied and the last step adds a link, giving "cba-". Without memory for the list, nothing is
    // changed.
    auto* reversed = new (std::nothrow) cImageList("reverse", list->Width(), list->Height(), list->PixelAspect());
    if (!reversed)
        return;
    // No entry has index -1, so the first entry handled is copied instead of being linked to a
    // predecessor that does not exist.
    int32_t previousHead = -1;
    for (int32_t e = end; e >= start; --e) {
        const int32_t head = list->ResolveToImage(e);
        if (head == previousHead) {
            reversed->InsertLink(reversed->Count() - 1);
        } else {
            list->CopyImageTo(head, reversed, reversed->Count());
            // An entry copied in as a link would show its neighbour in the new list, so it is
            // turned into an image of its own.
            if (reversed->IsLink(reversed->Count() - 1))
                reversed->Unlink(reversed->Count() - 1);
        }
        previousHead = head;
    }
    // The frame after the run must not show a reversed image: it keeps its own.
    if (end + 1 < list->Count() && list->IsLink(end + 1))
        list->Unlink(end + 1);
    // Swapping has to follow the unlinking above. In "abc-" reversed over 0..2, entry 3 shows c
    // through its link; once a sits at entry 2, that link would show a. Unlinked first, the result
    // is "cbac".
    for (int32_t p = start; p <= end; ++p)
        list->SwapImages(p, reversed, p - start);
    // After the swaps this list holds the run's former entries, which go with it. Undo depends on
    // the layer copy that the caller made beforehand.
    delete reversed;
}

} // namespace

// Returns 1 also when there is no current layer, so the result does not tell whether frames were
// added. The undo record carries the count and kind but no frame position.
int32_t AppendFramesAtCurrent(int32_t count, bool duplicate) {
    cMultiProject* clip = nullptr;
    cLayer* layer = CurrentLayer(clip);
    if (!layer)
        return 1;
    BeginImageEdit();
    nLayerFrameRules::InsertFramesAfter(layer, clip->mCurrentFrame, count, duplicate);
    ReloadAndNotify();
    PushInsertFramesUndo(count, duplicate ? 1 : 0);
    return 1;
}

// The layer itself may still turn the request down inside the step. The step is then opened and
// closed without a record, and the result is 0.
int32_t AddExposuresAt(cLayer* layer, int32_t frame, int32_t count) {
    if (!layer || IsLocked(layer) || layer->IsOutside(frame) || count <= 0)
        return 0;
    bool added = false;
    EditInStep(kStepAddExposures, [&] {
        // Only exposures that went in are recorded: the record's undo deletes frames.
        added = layer->AddExposures(frame, count);
        if (added)
            PushAddInstancesUndo(layer, frame, count);
    });
    return added ? 1 : 0;
}

// The count is the number of extra copies per frame, not the final number: with 1, "abcd" over
// 2..3 becomes "abccdd". The single record makes up the undo step, so no group is opened here.
int32_t RepeatFramesInRange(int32_t count, int32_t first, int32_t last) {
    cMultiProject* clip = nullptr;
    cLayer* layer = CurrentLayer(clip);
    if (!layer || IsLocked(layer))
        return 0;
    BeginImageEdit();
    nLayerFrameRules::RepeatEachFrame(layer, first, last, count);
    ReloadAndNotify();
    PushDuplicateRangeUndo(count, first, last);
    return 1;
}

int32_t InsertEmptyFramesWithUndo(int32_t frame, int32_t count) {
    cMultiProject* clip = nullptr;
    cLayer* layer = CurrentLayer(clip);
    if (!layer || !clip->IsCurrentLayerUnlocked())
        return 0;
    InsertEmptyFramesInLayer(layer, frame, count);
    PushInsertEmptyFramesUndo(frame, count);
    RefreshAfterEdit();
    return 1;
}

int32_t InsertTweenFrames(int32_t frame, int32_t count, int32_t tweens) {
    cMultiProject* clip = nullptr;
    cLayer* layer = CurrentLayer(clip);
    if (!layer || !clip->IsCurrentLayerUnlocked())
        return 0;
    if (!BeginUndoGroup())
        return 0;
    // Each insertion pushes the later frames on, so the next position lies tweens + 1 further. For
    // "abc" with frame 0, count 2 and tweens 1, the insertions go before frames 1 and 3, giving
    // "a.bc" and then "a.b.c". The group joins their separate records into one step.
    int32_t a = frame + 1;
    for (int32_t k = 0; k < count; ++k, a += tweens + 1) {
        InsertEmptyFramesInLayer(layer, a, tweens);
        PushInsertEmptyFramesUndo(a, tweens);
    }
    CloseStep(kStepInsertFrames);
    RefreshAfterEdit();
    return 1;
}

int32_t DeleteImagesAt(int32_t a, int32_t count, bool keep, bool closeGap) {
    cMultiProject* clip = nullptr;
    cLayer* p = CurrentLayer(clip);
    if (!p || IsLocked(p) || count <= 0 || a > p->mLastFrame || p->mFirstFrame >= a + count)
        return 0;
    // Only the frames of the range inside the layer are deleted; a layer never ends without a frame, so one that
    // loses them all keeps one empty frame.
    const int32_t length = p->mLastFrame - p->mFirstFrame + 1;
    // Trims the range to the layer. Frame -2 with count 4 on a layer 0..3 gives lo = 0 and count =
    // 1 - 0 + 1 = 2, so two frames go and not four. The test above guarantees an overlap, which
    // keeps the trimmed count at 1 or more.
    const int32_t lo = std::max(a, p->mFirstFrame);
    count = std::min(a + count - 1, p->mLastFrame) - lo + 1;
    a = lo;
    const bool whole = count >= length;
    cMultiProject::SaveImageForUndo(clip);
    // The whole edit is recorded as one snapshot of the layer: the deletion keeps images with exposures after them,
    // which a replay of plain frame deletions would not restore exactly.
    cLayer* copy = keep ? CopyOf(p) : nullptr;
    if (p->mType == cLayer::kTypeXSheet) {
        nLayerFrameRules::DeleteCells(p, a, count, whole);
    } else {
        // Looks at the first frame after the range. If it is an exposure whose head is not also
        // the head of the frame before the range, that head is about to go, so the exposure gets
        // its own image first: "abc-d" without frame 2 becomes "abcd". An exposure of an image
        // held from before the range stays linked.
        const int32_t c = a + count;
        if (!p->IsOutside(c) && p->IsExposure(c) && p->GetInstanceStart(c) != p->GetInstanceStart(a - 1))
            p->BreakExposure(c);
        nLayerFrameRules::DeleteFramesKeepingImages(p, a, count, whole, true);
    }
    // Moves the shortened layer on so that its last frame stays where it was. Removing 3 of the
    // frames 0..9 leaves 7, and a shift of 3 puts them at 3..9. When all frames go, one empty
    // frame remains, so the layer has shrunk by count - 1 only.
    if (closeGap)
        nLayerFrameRules::Shift(p, whole ? count - 1 : count);
    PushSnapshot(p, copy);
    ReloadAndNotify();
    return 1;
}

// Removes the frames themselves, so later images move forward: "ab--c" with frame 2 and count 2
// becomes "abc".
void RemoveExposuresAt(cMultiProject* clip, cLayer* layer, int32_t a, int32_t count) {
    (void)clip;
    if (!layer || IsLocked(layer) || layer->IsOutside(a) || count <= 0)
        return;
    EditInStep(kStepRemoveExposures, [&] {
        nLayerFrameRules::DeleteFrames(layer, a, count);
        PushRemoveInstancesUndo(layer, a, count);
    });
}

// Moves the border between the image at the frame and the one after it, trading frames between the
// two so that later images keep their place where there are enough frames to trade. A layer copy
// serves as the one record for the mixture of deletions, insertions and shifts.
void ChangeExposureLength(cMultiProject* clip, cLayer* layer, int32_t a, int32_t delta) {
    (void)clip;
    if (!layer || delta == 0)
        return;
    BeginImageEdit();
    if (!BeginUndoGroup())
        return;
    cLayer* copy = CopyOf(layer);
    const int32_t b = a + 1;
    if (delta > 0) {
        for (int32_t k = 0; k < delta; ++k) {
            // Stops when nothing is left to take. If the following frame is the layer's first one,
            // its last frame is spared, so that the layer does not run empty.
            const bool room = b == layer->mFirstFrame ? b < layer->mLastFrame : b <= layer->mLastFrame;
            if (!room)
                break;
            // Takes the following image's exposures before the image itself. Lengthening a in
            // "ab--c" by 1 removes frame 2, not b, and the added exposure then gives "a-b-c". In
            // "a-bc" with frame 1, b has no exposure and is removed, giving "a--c".
            if (!layer->IsOutside(a + 2) && layer->IsExposure(a + 2))
                layer->DeleteFrame(a + 2);
            else
                layer->DeleteFrame(b);
        }
        // A frame before the layer has no image to hold longer, so the layer starts later instead.
        if (a < layer->mFirstFrame) {
            nLayerFrameRules::Shift(layer, delta);
        } else {
            layer->AddExposures(a, delta);
        }
    } else {
        // The following image is lengthened first, which leaves positions up to the frame
        // unchanged for the deletion that runs backwards from it. In "a--bc" with frame 2 and
        // delta -1, b gains an exposure and frame 2 goes, giving "a-b-c". At the last frame there
        // is no following image, so the layer just gets shorter.
        if (a != layer->mLastFrame)
            layer->AddExposures(b, -delta);
        for (int32_t k = 0, f = a; k < -delta && f >= layer->mFirstFrame; ++k, --f)
            layer->DeleteFrame(f);
        // The shortening reached past the layer's start, where there was nothing to delete. With a
        // first frame of 5, frame 5 and delta -3, the shift is 5 - 3 + 1 - 5 = -2, so the layer
        // now starts at 3.
        if (a + delta < layer->mFirstFrame - 1)
            nLayerFrameRules::Shift(layer, a + delta + 1 - layer->mFirstFrame);
    }
    PushSnapshot(layer, copy);
    CloseStep(kStepLayerExposureLength);
    ReloadAndNotify();
}

void ReverseFramesWithUndo(int32_t first, int32_t last) {
    cMultiProject* clip = nullptr;
    cLayer* layer = CurrentLayer(clip);
    if (!layer || first >= last)
        return;
    if (layer->mType == cLayer::kTypeXSheet) {
        if (!BeginUndoGroup())
            return;
        PushSnapshot(layer, CopyOf(layer));
        // Every "-" cell is written out as the cell it repeats, so that the reversed cells keep their images.
        cWString held;
        for (int32_t i = 0; i < layer->mCells.Count(); ++i) {
            if (layer->mCells[i] == u"-")
                layer->mCells[i] = held;
            else
                held = layer->mCells[i];
        }
        // Cells are indexed from the layer's first frame, and the range is cut to the cells that
        // exist. With fewer than two cells left, the loop swaps nothing.
        const int32_t lo = std::max(first - layer->mFirstFrame, 0);
        const int32_t hi = std::min(last - layer->mFirstFrame, layer->mCells.Count() - 1);
        for (int32_t i = lo, j = hi; i < j; ++i, --j)
            std::swap(layer->mCells[i], layer->mCells[j]);
        // Back to runs: a cell equal to the one before it repeats it.
        for (int32_t i = layer->mCells.Count() - 1; i > 0; --i) {
            // Running backwards keeps the preceding cell spelled out while it is compared.
            // Forwards, C C C would become C - C, because the third cell would meet a "-" instead
            // of C.
            if (!layer->mCells[i].IsEmpty() && layer->mCells[i] == layer->mCells[i - 1])
                layer->mCells[i] = cWString(u"-");
        }
        CloseStep(kStepReverseFrames);
        RefreshCurrentImage(true);
        RefreshLayerPanel(true);
        return;
    }
    if (!HasExposureList(layer) || !layer->GetEditList())
        return;
    if (!BeginUndoGroup())
        return;
    PushSnapshot(layer, CopyOf(layer));
    BeginImageEdit();
    const int32_t lo = std::max(first, layer->mFirstFrame) - layer->mFirstFrame;
    const int32_t hi = std::min(last, layer->mLastFrame) - layer->mFirstFrame;
    // Fewer than two frames of the range inside the layer leave nothing to reverse.
    if (lo < hi)
        ReverseList(layer->GetEditList(), lo, hi);
    ReloadAndNotify();
    CloseStep(kStepReverseFrames);
    RefreshAfterEdit();
}

void RemoveInstanceKeys(cLayer* layer, int32_t a, int32_t count) {
    if (!layer || !HasExposureList(layer) || count <= 0)
        return;
    if (!BeginUndoGroup())
        return;
    cMultiProject::SaveImageForUndo(GetCurrentProject());
    BeginImageEdit();
    // Swapping saved images back is enough for undo, because keys turn into exposures in place and
    // the frame count stays the same: "abcd" over 1..2 becomes "a--d".
    if (cImageList* saved = CopyFrames(layer, a, count))
        PushImageSwapUndo(layer, saved, a);
    for (int32_t f = a; f < a + count; ++f) {
        if (!layer->IsOutside(f) && !layer->IsExposure(f))
            layer->MakeExposure(f);
    }
    ReloadAndNotify();
    CloseStep(kStepRemoveKeys);
    RefreshAfterEdit();
}

void RecomputeExposuresInRange(cLayer* layer, int32_t a, int32_t count, double threshold) {
    if (!layer)
        return;
    // A range that misses the layer gives a count of 0 or less, which Recompute refuses.
    const int32_t lo = std::max(a, layer->mFirstFrame);
    const int32_t hi = std::min(a + count - 1, layer->mLastFrame);
    Recompute(layer, lo, hi - lo + 1, threshold, false);
}

void RecomputeExposures(cLayer* layer, double threshold) {
    if (layer)
        Recompute(layer, layer->mFirstFrame, layer->mLastFrame - layer->mFirstFrame + 1, threshold, true);
}

int32_t PopImageIntoRange(int32_t first, int32_t last, bool asExposures) {
    cMultiProject* clip = nullptr;
    cLayer* p = CurrentLayer(clip);
    if (!p || p->mType == cLayer::kTypeImage || first > last || p->IsOutside(first))
        return 0;
    // The range ends with the layer at the latest, so the filling does not lengthen it.
    last = std::min(last, p->mLastFrame);
    BeginImageEdit();
    if (cImageList* saved = CopyFrames(p, first, last - first + 1))
        PushImageSwapUndo(p, saved, first);
    if (cRGBABlock* current = GetCurrentImage())
        p->SetImage(*current, first, nullptr);
    const int32_t n = last - first;
    // Here the old timing is dropped: the n frames after the first are deleted and n new ones
    // added, so the length is kept. With d as the current image, "ab-cd" over 0..3 becomes "d---d"
    // with exposures or "ddddd" with copies.
    if (p->IsAutoBreakInstance()) {
        nLayerFrameRules::DeleteFrames(p, first + 1, n);
        for (int32_t k = 0; k < n; ++k) {
            if (asExposures)
                p->AddExposures(first, 1);
            else
                p->DuplicateFrame(first);
        }
    } else {
        // Here the old timing stays and asExposures has no effect. Existing exposures are passed
        // over and each other frame is replaced by a copy of the one replaced before it, so
        // "ab-cd" becomes "dd-dd".
        int32_t g = first;
        for (int32_t f = first + 1; f <= last; ++f) {
            if (p->IsExposure(f))
                continue;
            p->DeleteFrame(f);
            p->CopyFrameFrom(f, *p, g);
            g = f;
        }
    }
    LoadCurrentImageBuffer();
    ReloadAndNotify();
    RefreshAfterEdit();
    return 1;
}

int32_t SetExposureInstanceMode(cMultiProject* clip, cLayer* layer, int32_t a, int32_t mode) {
    (void)clip;
    if (!layer || !layer->IsExposure(a))
        return 0;
    // The old mode is read before the change, both to skip an edit without effect and because the
    // undo record needs it.
    const int32_t old = layer->GetInstanceMode(a);
    if (old == mode)
        return 0;
    const bool done = EditInStep(kStepInstanceMode, [&] {
        layer->SetInstanceMode(a, mode);
        PushInstanceModeUndo(layer, a, old);
    });
    return done ? 1 : 0;
}

void SetExposureInstanceCount(cMultiProject* clip, cLayer* layer, int32_t a, int32_t count) {
    (void)clip;
    if (!layer)
        return;
    const int32_t old = layer->GetInstanceCount(a);
    if (old == count)
        return;
    EditInStep(kStepInstanceCount, [&] {
        layer->SetInstanceCount(a, count);
        PushInstanceRefCountUndo(layer, a, old);
    });
}

void SetImageUserData(cLayer* layer, int32_t a, nBase::cUserDataElement* element) {
    cPointerArray* list = layer && element ? layer->GetImageUserData(a) : nullptr;
    if (!list)
        return;
    // The extra reference keeps the replaced element alive between leaving the list and being
    // handed to the undo record. A null old element tells the record that the key was not in use.
    nBase::cUserDataElement* old = UserDataFind(*list, element->Name());
    if (old)
        old->AddRef();
    UserDataSet(*list, element);
    PushLayerSetUserDataUndo(layer, a, old, element);
    if (old)
        nBase::cRefCountObject::Release(old);
}

void RemoveImageUserData(cLayer* layer, int32_t a, const cWString& key) {
    cPointerArray* list = layer ? layer->GetImageUserData(a) : nullptr;
    nBase::cUserDataElement* element = list ? UserDataFind(*list, key) : nullptr;
    if (!element)
        return;
    // Same order as in SetImageUserData: hold the element, take it off the list, record it, then
    // give up the local reference.
    element->AddRef();
    UserDataRemove(*list, key);
    PushLayerRemoveUserDataUndo(layer, a, element, key);
    nBase::cRefCountObject::Release(element);
}
