#include "document/image_operation.h"

#include <algorithm>
#include <memory>

#include "document/frame_commands.h"
#include "document/frame_scope.h"
#include "document/image_change.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "foundation/user_interaction.h"
#include "image/rgba_block.h"

namespace {

bool gRunning = false;

// The frame's image is changed as a whole: its tiles are marked and the change is saved for undo.
bool ProcessCurrentImage(cMultiProject* clip, tImageOperationCallback callback, int32_t index, int32_t count,
                         void* userData) {
    const cRGBABlock* image = GetCurrentImage();
    if (!clip->IsCurrentImageEditable() || image == nullptr || !image->HasPixels())
        return true;
    const bool going = callback(index, count, userData);
    MarkDirtyTiles(0, 0, image->Width() - 1, image->Height() - 1);
    SaveCurrentImageForUndo();
    clip->UpdateAll();
    return going;
}

} // namespace

int32_t RunSimpleImageOperation(const cWString& name, const cWString& gaugeTitle, tImageOperationCallback callback,
                                void* userData) {
    cMultiProject* clip = GetCurrentProject();
    cLayer* layer = clip != nullptr ? clip->mCurrentLayer : nullptr;
    if (gRunning || callback == nullptr || layer == nullptr || !clip->IsLayerUnlocked(layer))
        return 0;
    const int32_t startFrame = clip->mCurrentFrame;
    int32_t first = startFrame;
    int32_t last = startFrame;
    bool ranged = false;
    if (layer->mType == cLayer::kTypeSequence) {
        int32_t selectedFirst = 0;
        int32_t selectedLast = 0;
        if (GetFrameRangeForScope(kScopeCurrentFrame, selectedFirst, selectedLast)) {
            first = std::min(selectedFirst, selectedLast);
            last = std::max(selectedFirst, selectedLast);
            ranged = true;
        }
    } else if (layer->mType != cLayer::kTypeImage && layer->mType != 3) {
        return 0;
    }
    // The range starts where the exposure of its first frame starts.
    while (first > layer->mFirstFrame && layer->IsExposure(first))
        --first;
    if (!ranged)
        last = first;
    first = std::max(first, layer->mFirstFrame);
    last = std::min(last, layer->mLastFrame);
    if (first > last)
        return 0;
    const int32_t count = last - first + 1;

    gRunning = true;
    // A pending change of the current image is its own step, before the run's.
    SaveCurrentImageForUndo();
    const int32_t grouped = BeginUndoGroup();
    if (!ranged) {
        SetCurrentLayerAndFrame(layer, first);
        ProcessCurrentImage(clip, callback, 0, count, userData);
    } else {
        nBase::nUserInteraction::cProgressBarInterface* holder = nullptr;
        std::unique_ptr<nBase::nUserInteraction::cProgressBarInterface> gauge(
            nBase::nUserInteraction::CreateProgressBar(holder));
        if (gauge) {
            gauge->SetTitle(gaugeTitle);
            gauge->SetTotal(count);
            gauge->Show();
        }
        for (int32_t frame = first; frame <= last; ++frame) {
            if (frame == first || !layer->IsExposure(frame)) {
                SetCurrentLayerAndFrame(layer, frame);
                if (!ProcessCurrentImage(clip, callback, frame - first, count, userData))
                    break;
            }
            if (gauge && gauge->SetPosition(frame - first + 1))
                break;
        }
        if (gauge)
            gauge->Hide();
    }
    SetCurrentLayerAndFrame(layer, startFrame);
    if (grouped != 0)
        EndUndoGroup(name);
    clip->UpdateAll();
    gRunning = false;
    return count;
}

bool ShouldRefreshAfterImageEdit() {
    return !gRunning;
}
