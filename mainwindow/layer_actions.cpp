/*
 * Carries out layer and exposure actions by reading the current clip, layer and frame, then
 * handing a frame, range or count to the document functions that make the edit. Panels and the
 * real-number requester are reached through one shared set of function pointers, where a null
 * member selects a fallback. The layer edits begin with CurrentClipWithLayer and return quietly
 * when it gives null. Where the user is asked for a value, the edit runs only after the request
 * succeeds.
 */
#include "mainwindow/layer_actions.h"

#include <algorithm>
#include <cstdlib>

#include "document/exposure_actions.h"
#include "document/frame_edit_across.h"
#include "document/frame_scope.h"
#include "document/layer.h"
#include "document/layer_frame_edit.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "gui/value_requester.h"
#include "mainwindow/action_table.h"

namespace {

constexpr uint32_t kTextAddInstancesCount = 9528610;
constexpr uint32_t kTextRemoveInstancesCount = 9528611;
constexpr int32_t kMaxInstanceCount = 9999;
constexpr double kDefaultThresholdPercent = 3.0;

cLayerActionSeams gLayerActionSeams;

// Null also when a clip exists but has no current layer, so after one test callers may dereference
// mCurrentLayer.
cMultiProject* CurrentClipWithLayer() {
    cMultiProject* clip = GetCurrentProject();
    return clip != nullptr && clip->mCurrentLayer != nullptr ? clip : nullptr;
}

bool AskReal(const cWString& title, double& value, double minimum, double maximum) {
    if (gLayerActionSeams.requestReal != nullptr)
        return gLayerActionSeams.requestReal(title, value, minimum, maximum);
    // The toolkit requester reports OK as 0 while the seam reports it as true; the comparison
    // brings both to one meaning.
    return RequestReal(title, &value, minimum, maximum) == 0;
}

bool AskCount(uint32_t titleText, int32_t& count) {
    // Whatever the caller had in count is replaced, so the request starts from 1, the lower end of
    // its range.
    count = 1;
    return nToolkit::Hooks().RequestInteger(nBase::nUserInteraction::LocalizedText(titleText), count, 1,
                                            kMaxInstanceCount);
}

bool IsExposureLayer(const cLayer& layer) {
    return layer.mType == cLayer::kTypeSequence || layer.mType == cLayer::kTypeScribbles;
}

} // namespace

void SetLayerActionSeams(const cLayerActionSeams& seams) {
    // The whole set is replaced: a member left null in the argument returns to its fallback even
    // if it was installed earlier.
    gLayerActionSeams = seams;
}

const cLayerActionSeams& GetLayerActionSeams() {
    return gLayerActionSeams;
}

void OpenNewLayerPresetPanelAction() {
    if (gLayerActionSeams.openNewLayerPresetPanel != nullptr)
        gLayerActionSeams.openNewLayerPresetPanel();
    else
        ActionNotAvailable();
}

void RecomputeCurrentLayerExposure(bool askThreshold) {
    cMultiProject* clip = CurrentClipWithLayer();
    if (clip == nullptr)
        return;
    int32_t start = 0;
    int32_t end = 0;
    const bool selection = GetFrameRangeForScope(kScopeSelection, start, end);
    double threshold = 0.0;
    if (askThreshold) {
        double percent = kDefaultThresholdPercent;
        if (!AskReal(cWString(u"Threshold"), percent, 0.0, 100.0))
            return;
        // The user enters a percentage but relinking takes a fraction: the default 3.0 becomes
        // 0.03. Without the question the threshold stays 0.0.
        threshold = percent * 0.01;
    }
    cLayer* layer = clip->mCurrentLayer;
    // The ends may come in either order and both belong to the range: 12 and 8 give first frame 8
    // and length 5.
    if (selection)
        RecomputeExposuresInRange(layer, std::min(start, end), std::abs(end - start) + 1, threshold);
    else
        RecomputeExposures(layer, threshold);
}

void InsertFrameInAllLayers(bool after) {
    // With current frame 7, the empty frame goes in at 8 when after is true and at 7 otherwise.
    if (cMultiProject* clip = CurrentClipWithLayer())
        InsertEmptyFramesInAllLayers(clip->mCurrentFrame + (after ? 1 : 0), 1);
}

void DuplicateFrameInAllLayers() {
    if (cMultiProject* clip = CurrentClipWithLayer())
        DuplicateFramesInAllLayers(clip->mCurrentFrame, 1);
}

void AddExposureInAllLayers() {
    if (cMultiProject* clip = CurrentClipWithLayer())
        AddExposuresInAllLayers(clip->mCurrentFrame, 1);
}

void AskAndAddInstances() {
    int32_t count = 1;
    // The layer is tested first, so no question appears when there is nothing to edit.
    if (CurrentClipWithLayer() != nullptr && AskCount(kTextAddInstancesCount, count))
        AddInstanceFrames(count);
}

void AskAndRemoveInstances() {
    int32_t count = 1;
    if (CurrentClipWithLayer() != nullptr && AskCount(kTextRemoveInstancesCount, count))
        RemoveInstances(count);
}

void RemoveInstanceKeyAtCurrent() {
    cMultiProject* clip = CurrentClipWithLayer();
    if (clip == nullptr || !IsExposureLayer(*clip->mCurrentLayer) || !clip->IsCurrentLayerUnlocked())
        return;
    int32_t first = clip->mCurrentFrame;
    int32_t last = first;
    // A backward selection would give a negative count below; 9 to 4 is swapped to 4 to 9, which
    // makes 6 frames.
    if (GetFrameRangeForScope(kScopeSelection, first, last) && first > last)
        std::swap(first, last);
    RemoveInstanceKeys(clip->mCurrentLayer, first, last - first + 1);
}

void SelectInstanceAtCurrent() {
    cMultiProject* clip = CurrentClipWithLayer();
    if (clip == nullptr)
        return;
    const cLayer& layer = *clip->mCurrentLayer;
    const int32_t current = clip->mCurrentFrame;
    // An exposure frame repeats the image before it; the run begins at the first frame that does not.
    int32_t start = current;
    // Stops at the layer's first frame even if that one is marked as an exposure. With an image at
    // 5 repeated on 6 to 8 and current frame 7, start becomes 5.
    while (start > layer.mFirstFrame && layer.IsExposure(start))
        --start;
    int32_t end = current;
    // Looks one frame ahead, so end rests on the last repeat (8 in that example) and is not
    // advanced past mLastFrame.
    while (end + 1 <= layer.mLastFrame && layer.IsExposure(end + 1))
        ++end;
    SelectImageRange(start, end);
}

void SetInstanceModeAtCurrent(int32_t mode) {
    if (cMultiProject* clip = CurrentClipWithLayer())
        SetExposureInstanceMode(clip, clip->mCurrentLayer, clip->mCurrentFrame, mode);
}

void StepByInstance(bool next) {
    // Only a true answer from the panel ends the step here; false lets the frame action below run.
    if (gLayerActionSeams.storyboardPanelInstanceStep != nullptr && gLayerActionSeams.storyboardPanelInstanceStep(next))
        return;
    RunFrameScopeAction(next ? "NextInstance" : "PrevInstance");
}

void StepByArrow(eArrow arrow, bool extend) {
    if (gLayerActionSeams.storyboardPanelStep != nullptr && gLayerActionSeams.storyboardPanelStep(arrow, extend))
        return;
    const bool xsheet = gLayerActionSeams.isXSheetTabShown != nullptr && gLayerActionSeams.isXSheetTabShown();
    // Along the frames: right and left in the timeline, down and up in the exposure sheet.
    const bool alongFrames = (arrow == eArrow::kRight || arrow == eArrow::kLeft) != xsheet;
    // In the exposure sheet, down gives alongFrames true and forward true, so the next image is
    // taken; in the timeline the same key gives alongFrames false and moves to the next layer.
    const bool forward = arrow == eArrow::kRight || arrow == eArrow::kDown;
    if (alongFrames)
        RunFrameScopeAction(forward ? (extend ? "LayerNextImageSelection" : "LayerNextImage")
                                    : (extend ? "LayerPrevImageSelection" : "LayerPrevImage"));
    else
        RunFrameScopeAction(forward ? (extend ? "NextLayerSelection" : "NextLayer")
                                    : (extend ? "PrevLayerSelection" : "PrevLayer"));
}
