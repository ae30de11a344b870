/*
 * Applies a caller's callbacks to the current image or to a range of frames on the current layer,
 * collecting the changes in an undo group. The other run functions only choose flags or wrap a
 * callback before handing over to RunImageOperation, which settles the range, fills in the
 * operation's run fields and picks the single-image or the range path. Both paths save pending
 * changes, open the group, call prepare, process and finish, then close the group. Two file-wide
 * pointers are shared: the installed hooks, and the running operation, which also makes a nested
 * run return 0.
 */
#include "document/image_operation.h"

#include <algorithm>
#include <memory>

#include "document/frame_commands.h"
#include "document/frame_scope.h"
#include "document/image_change.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/layer_undo.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "foundation/random.h"
#include "foundation/user_interaction.h"
#include "image/rgba_block.h"

namespace {

cImageOperationRunHooks gDefaultOperationHooks;
// Never null: the installer puts the default object back when given null, so the hooks are called
// without a check.
cImageOperationRunHooks* gOperationHooks = &gDefaultOperationHooks;
// Borrowed from the caller and set only between the start and end of a run, so it must be cleared
// before RunImageOperation returns.
cImageOperation* gRunningOperation = nullptr;

// Image and the type-3 layers hold one image.
bool HoldsOneImage(const cLayer* layer) {
    return layer->mType == cLayer::kTypeImage || layer->mType == 3;
}

// After an image of the run is processed: stroke options, the pending paint flushed, and (unless the caller asked
// not to) the whole clip recomposed.
void FinishProcessedImage(cImageOperation& op, cMultiProject* clip, bool redraw) {
    gOperationHooks->FinishImage(op.paintContext);
    if (redraw)
        clip->UpdateRegion(0, 0, clip->mWidth, clip->mHeight, 0);
}

// The one image of a run that is not ranged, as one undo group.
void RunSingleImage(cImageOperation& op, cMultiProject* clip) {
    // Leaves before prepare, so neither prepare nor finish is called for an image that can't be
    // edited.
    if (!clip->IsCurrentImageEditable())
        return;
    // A pending change of the current image is its own step, before the run's.
    SaveCurrentImageForUndo();
    const int32_t grouped = BeginUndoGroup();
    if (op.prepare == nullptr || op.prepare(&op)) {
        op.currentFrame = clip->mCurrentFrame;
        op.progress = 0;
        // An answer of false only sets the flag; the image is still finished and saved, so a
        // partial change stays undoable.
        if (op.process != nullptr && !op.process(&op, 0, 0))
            op.stopped = true;
        FinishProcessedImage(op, clip, true);
        if (op.finish != nullptr)
            op.finish(&op);
        gOperationHooks->ToolContextChanged(0);
        SaveCurrentImageForUndo();
    }
    // Reached after a refused prepare too, because a group that was opened has to be closed either
    // way.
    if (grouped != 0)
        EndUndoGroup(op.UndoName());
}

// The frames first to last of the layer, as one undo group with a cancellable gauge.
void RunRange(cImageOperation& op, cMultiProject* clip, cLayer* layer, bool exposureMode, uint32_t seed) {
    const int32_t startFrame = clip->mCurrentFrame;
    SaveCurrentImageForUndo();
    const int32_t grouped = BeginUndoGroup();
    if (op.prepare != nullptr && !op.prepare(&op)) {
        if (grouped != 0)
            EndUndoGroup(op.UndoName());
        return;
    }
    const uint32_t displayBefore = gOperationHooks->GetDisplayModeFlags();
    if ((displayBefore & kFieldDisplayBits) != 0)
        gOperationHooks->SetDisplayModeFlags(displayBefore & ~kFieldDisplayBits);
    nBase::nUserInteraction::cProgressBarInterface* holder = nullptr;
    std::unique_ptr<nBase::nUserInteraction::cProgressBarInterface> gauge(
        nBase::nUserInteraction::CreateProgressBar(holder));
    if (gauge) {
        gauge->SetTitle(MultiByteToWString(op.gaugeTitle, 1));
        gauge->SetTotal(op.count);
        gauge->Show();
    }
    // Held frames become images of their own (from the last down), so that each is worked on by itself.
    if (!exposureMode) {
        // This covers the whole range before any image is processed, so a run stopped early keeps
        // the splits of frames it never reached. They are recorded inside the undo group and are
        // undone with it.
        for (int32_t frame = op.last; frame >= op.first; --frame) {
            if (frame > layer->mFirstFrame && layer->IsExposure(frame)) {
                layer->BreakExposure(frame);
                PushBreakInstancesUndo(layer, frame);
            }
        }
    }
    for (int32_t frame = op.first; frame <= op.last; ++frame) {
        // In exposure mode held frames are passed over, but the index still follows the frame
        // number. With frames 5 to 8 and 7 held from 6, process sees indexes 0, 1 and 3, with
        // lastIndex 3.
        if (!exposureMode || frame == op.first || !layer->IsExposure(frame)) {
            SetCurrentLayerAndFrame(layer, frame);
            gOperationHooks->RefreshPaintCopy(op.paintContext);
            op.currentFrame = frame;
            op.progress = 0;
            if (op.reseed)
                RuntimeSrand(seed);
            const bool editable = clip->IsCurrentImageEditable();
            // An image that can't be edited is skipped without ending the run; process is not
            // called for it.
            const bool going = !editable || op.process == nullptr || op.process(&op, frame - op.first, op.count - 1);
            if (editable) {
                FinishProcessedImage(op, clip, !op.noDisplayUpdate);
                // Saved while this image is still the current one, and before the stop test, so
                // the image on which process answered false is recorded as well.
                SaveCurrentImageForUndo();
            }
            if (!going) {
                op.stopped = true;
                break;
            }
        }
        if (gauge && gauge->SetPosition(frame - op.first + 1)) {
            // A cancel on the last frame is not a stop, since nothing was left to do. For frames 5
            // to 14, a cancel after 9 sets stopped, one after 14 does not.
            op.stopped = op.stopped || frame < op.last;
            break;
        }
    }
    if ((displayBefore & kFieldDisplayBits) != 0)
        gOperationHooks->SetDisplayModeFlags(displayBefore);
    SetCurrentLayerAndFrame(layer, startFrame);
    // Called with the starting frame current again and the undo group still open.
    if (op.finish != nullptr)
        op.finish(&op);
    if (grouped != 0)
        EndUndoGroup(op.UndoName());
    if (gauge)
        gauge->Hide();
    gOperationHooks->RefreshLayerPanel();
    RefreshCurrentImage(false);
    gOperationHooks->RefreshPaintCopy(op.paintContext);
}

// The run's range on the layer: false when the layer's type rules the run out. ranged tells whether the range came
// from the layer or its selection.
bool RangeOfLayer(cMultiProject* clip, cLayer* layer, bool wholeLayer, bool allowScribbles, int32_t& first,
                  int32_t& last, bool& ranged) {
    first = clip->mCurrentFrame;
    last = clip->mCurrentFrame;
    ranged = false;
    if (HoldsOneImage(layer))
        return true;
    if (layer->mType != cLayer::kTypeSequence && !(layer->mType == cLayer::kTypeScribbles && allowScribbles))
        return false;
    // Counts as ranged even when the layer has a single frame, which sends it down the range path
    // with its gauge.
    if (wholeLayer) {
        first = layer->mFirstFrame;
        last = layer->mLastFrame;
        ranged = true;
        return true;
    }
    int32_t selectedFirst = 0;
    int32_t selectedLast = 0;
    if (GetFrameRangeForScope(kScopeCurrentFrame, selectedFirst, selectedLast)) {
        // The two ends are put in order here, as the loops and the count rely on first not
        // exceeding last.
        first = std::min(selectedFirst, selectedLast);
        last = std::max(selectedFirst, selectedLast);
        ranged = true;
    }
    return true;
}

} // namespace

cWString cImageOperation::UndoName() const {
    return name != nullptr ? MultiByteToWString(name, 1) : cWString();
}

// Hooks should not be exchanged during a run: the wait cursor slot and the paint context are given
// back through whichever hooks are installed at that moment.
void InstallImageOperationRunHooks(cImageOperationRunHooks* hooks) {
    gOperationHooks = hooks != nullptr ? hooks : &gDefaultOperationHooks;
}

cImageOperationRunHooks& ImageOperationRunHooks() {
    return *gOperationHooks;
}

const cImageOperation* GetRunningImageOperation() {
    return gRunningOperation;
}

int32_t RunImageOperation(cImageOperation& op, bool exposureMode, bool wholeLayer, bool allowScribbles) {
    cMultiProject* clip = GetCurrentProject();
    cLayer* layer = clip != nullptr ? clip->mCurrentLayer : nullptr;
    if (gRunningOperation != nullptr || layer == nullptr)
        return 0;
    const int32_t cursor = gOperationHooks->PushWaitCursor();
    // Gives the wait cursor back on every return below, early or normal.
    struct cCursorBack {
        int32_t slot;
        ~cCursorBack() { gOperationHooks->PopWaitCursor(slot); }
    } cursorBack{cursor};
    if (!clip->IsLayerUnlocked(layer))
        return 0;
    // Drawn once per run, so that each reseeded image of a range starts from the same random
    // sequence.
    const auto seed = uint32_t(RuntimeRand());

    int32_t first = 0;
    int32_t last = 0;
    bool ranged = false;
    if (!RangeOfLayer(clip, layer, wholeLayer, allowScribbles, first, last, ranged))
        return 0;
    if (exposureMode) {
        // The range starts where the exposure of its first frame starts.
        while (first > layer->mFirstFrame && first <= layer->mLastFrame && layer->IsExposure(first))
            --first;
        if (!ranged)
            last = first;
    }
    // A current frame outside the layer leaves an empty range here: on a layer of 1 to 10, frame
    // 12 gives first 12 and last 10, and the run returns 0.
    first = std::max(first, layer->mFirstFrame);
    last = std::min(last, layer->mLastFrame);
    if (first > last)
        return 0;

    gRunningOperation = &op;
    op.first = first;
    op.last = last;
    // Counts frames, not processed images, so held or uneditable frames that are skipped are
    // included.
    op.count = last - first + 1;
    op.currentFrame = first;
    op.progress = 0;
    op.stopped = false;
    op.paintContext = gOperationHooks->BeginPaintRun();
    gOperationHooks->ToolContextChanged(0);
    // A selection of one frame, or any run in exposure mode, takes the range path even though the
    // count is 1.
    if (op.count == 1 && !ranged && !exposureMode) {
        RunSingleImage(op, clip);
    } else {
        RunRange(op, clip, layer, exposureMode, seed);
    }
    gOperationHooks->GrowGlobalDirtyRect(0, 0, clip->mWidth, clip->mHeight);
    gOperationHooks->EndPaintRun(op.paintContext);
    op.paintContext = nullptr;
    gRunningOperation = nullptr;
    return op.count;
}

int32_t RunImageOperationOnLayer(cImageOperation& op, bool exposureMode, bool wholeLayer) {
    return RunImageOperation(op, exposureMode, wholeLayer, false);
}

int32_t RunToolImageOperation(cImageOperation& op, bool wholeLayer) {
    cMultiProject* clip = GetCurrentProject();
    const cLayer* layer = clip != nullptr ? clip->mCurrentLayer : nullptr;
    // With no layer the value doesn't matter, because RunImageOperation returns 0 in that case.
    const bool exposureMode = layer == nullptr || layer->mAutoBreakInstance == 0;
    return RunImageOperation(op, exposureMode, wholeLayer, true);
}

namespace {

// Carries the plain callback through the operation's userData; it lives on the stack of
// RunSimpleImageOperation, which is enough because the run ends before that function returns.
struct cSimpleOperation {
    tImageOperationCallback callback;
    void* userData;
};

bool ProcessSimple(cImageOperation* op, int32_t index, int32_t lastIndex) {
    auto* simple = static_cast<cSimpleOperation*>(op->userData);
    // Turns the last index into a length: a range of 8 frames arrives with lastIndex 7 and the
    // callback gets 8.
    const bool going = simple->callback(index, lastIndex + 1, simple->userData);
    // Marked even when the callback answered false, since it may already have changed pixels. The
    // corners are inclusive, so a 640 by 480 image is marked from 0, 0 to 639, 479.
    if (const cRGBABlock* image = GetCurrentImage(); image != nullptr && image->HasPixels())
        MarkDirtyTiles(0, 0, image->Width() - 1, image->Height() - 1);
    return going;
}

} // namespace

int32_t RunSimpleImageOperation(const cWString& name, const cWString& gaugeTitle, tImageOperationCallback callback,
                                void* userData, bool exposureMode) {
    if (callback == nullptr)
        return 0;
    // The operation keeps only pointers to these texts, and the undo name is read at the end of
    // the run, so both must outlive the call below.
    const cNarrowText narrowName(name, true);
    const cNarrowText narrowTitle(gaugeTitle, true);
    cSimpleOperation simple{callback, userData};
    cImageOperation op;
    op.name = narrowName.Data();
    op.gaugeTitle = narrowTitle.Data();
    op.process = ProcessSimple;
    op.userData = &simple;
    return RunImageOperation(op, exposureMode, false, false);
}

bool ShouldRefreshAfterImageEdit() {
    return gRunningOperation == nullptr || !gRunningOperation->noDisplayUpdate;
}
