/*
 * Keeps one global selection, whose kind is images, layers, keys or none, together with the moves
 * through the current clip that change it. Named actions are looked up in a table and end in a
 * step function; most of these pass through GoToFrame, which updates the selection, plays the
 * scrub sound, makes the layer and frame current and refreshes the views. Changing the kind goes
 * through SetSelectionKind, which first drops what the old kind had selected. Operations then ask
 * the scope functions which frames or layers to work on. Everything acts on the clip from
 * GetCurrentProject and on one active animation panel, and calls to the user interface go through
 * replaceable hooks.
 */
#include "document/frame_scope.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "document/document.h"
#include "document/internal/edit_constants.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/shot.h"

namespace {

constexpr uint32_t kTextGoToImage = 25167;
// Only the low 16 bits of the flags choose a selection mode, so a value such as 0x10000 still
// counts as a plain move.
constexpr uint32_t kFlagMask = 0xffff;
// Has the range and toggle bits set as well, so GoToKeyTime has to compare with this value before
// it tests single bits.
constexpr uint32_t kAllFlags = 0xffffffffu;
using nEditConstants::kDefaultFrameRate;
constexpr double kMinimumSoundPiece = 0.02;
// Key times are doubles, so a key within 0.001 of the wanted time counts as being at it.
constexpr double kKeyTolerance = 0.001;

int32_t gSelectionKind = kSelectionNone;
// The start is the anchor and the end is the side that moves, so the start may be the larger of
// the two. Code that needs an ordered range takes the minimum and maximum itself. The values mean
// a selection only while the kind is kSelectionImages.
int32_t gImageSelectionStart = 0;
int32_t gImageSelectionEnd = 0;
bool gLayerSelectionUserFlag = false;
// While this is off, a key step with a selection flag begins a fresh key selection. Dropping a key
// selection turns it off again.
bool gKeySelectionUserFlag = false;

nAnimPanels::cAnimPanel* gActiveAnimPanel = nullptr;

nFrameScope::cFrameScopeHooks gDefaultFrameScopeHooks;
// Never null: InstallHooks falls back to the default object, so Hooks() can dereference it without
// a check.
nFrameScope::cFrameScopeHooks* gFrameScopeHooks = &gDefaultFrameScopeHooks;

bool IsPlain(uint32_t flags) {
    return (flags & kFlagMask) == 0;
}

bool IsInLayer(const cLayer* layer, int32_t frame) {
    return layer != nullptr && frame >= layer->mFirstFrame && frame <= layer->mLastFrame;
}

bool IsSequenceLike(const cLayer* layer) {
    return layer != nullptr && (layer->mType == cLayer::kTypeSequence || layer->mType == cLayer::kTypeScribbles);
}

int32_t ClampIntoLayer(const cLayer* layer, int32_t frame) {
    // std::clamp needs its lower bound not to exceed the upper one. The inner maximum keeps that
    // true for a layer whose last frame lies before its first: with first 5 and last 4 the result
    // is 5.
    return std::clamp(frame, layer->mFirstFrame, std::max(layer->mFirstFrame, layer->mLastFrame));
}

bool ClipHasLayer(const cMultiProject* clip, const cLayer* layer) {
    return clip != nullptr && layer != nullptr && clip->mLayers.Contains(layer) != nullptr;
}

// Unmarks every layer of the clip, not just the current one, and turns the user flag off. Code
// that wants the flag on must therefore set it after the selection kind has been changed.
void ClearLayerSelection(const cMultiProject* clip) {
    for (cLayer* layer = GetFirstLayer(clip); layer != nullptr; layer = GetNextLayer(clip, layer)) {
        layer->mSelected = 0;
    }
    gLayerSelectionUserFlag = false;
}

void ClearKeySelection() {
    nAnimPanels::cAnimPanel* panel = gActiveAnimPanel;
    if (panel == nullptr) {
        return;
    }
    panel->BeginUpdate();
    // Tracks are counted from 1 and keys from 0, here and in the other loops over the panel.
    for (int32_t track = 1; track <= panel->GetTrackCount(); ++track) {
        for (int32_t key = 0; key < panel->GetKeyCount(track); ++key) {
            if (panel->IsKeySelected(track, key)) {
                panel->SelectKey(track, key, 0);
            }
        }
    }
    panel->EndUpdate();
}

// Drops whatever the current selection kind has selected; the image range keeps its ends as the anchor of the next
// range.
void ClearSelection() {
    switch (gSelectionKind) {
    case kSelectionLayers:
        ClearLayerSelection(GetCurrentProject());
        break;
    case kSelectionKeys:
        ClearKeySelection();
        // Reset here and not in ClearKeySelection, which returns early when no panel is active;
        // the flag must go off in that case too.
        gKeySelectionUserFlag = false;
        break;
    default:
        break;
    }
    gSelectionKind = kSelectionNone;
}

// Makes the kind current; setting the kind that is already current keeps its selection, so that the navigation
// steps can extend it.
void EnsureSelectionKind(int32_t kind) {
    if (kind != gSelectionKind) {
        SetSelectionKind(kind);
    }
}

// The frame a layer's instance holding `frame` starts at: back over repeating frames.
int32_t InstanceStart(const cLayer* layer, int32_t frame) {
    // Relies on IsExposure being false at some earlier frame, which ends the loop. With a drawing
    // at 4 repeated on 5 and 6, frame 6 leads back to 4, and 4 gives itself.
    while (layer->IsExposure(frame)) {
        --frame;
    }
    return frame;
}

int32_t ExposureRunEnd(const cLayer* layer, int32_t frame) {
    // Looks one frame ahead, so the result is the last frame that still repeats the drawing. With
    // a drawing at 4 repeated on 5 and 6, frames 4, 5 and 6 all give 6.
    while (layer->IsExposure(frame + 1)) {
        ++frame;
    }
    return frame;
}

// Fits the image selection to the current layer: cleared when it lies wholly outside, else its ends are clamped.
void FitImageSelection(const cLayer* layer) {
    if (gSelectionKind != kSelectionImages || layer == nullptr) {
        return;
    }
    // References to the two globals, so clamping the lower and upper end writes back without
    // turning the range round. With start 9, end 3 and a layer of frames 4 to 7, the start becomes
    // 7 and the end 4, and the anchor stays on the same side.
    int32_t& low = gImageSelectionStart <= gImageSelectionEnd ? gImageSelectionStart : gImageSelectionEnd;
    int32_t& high = gImageSelectionStart <= gImageSelectionEnd ? gImageSelectionEnd : gImageSelectionStart;
    if (high < layer->mFirstFrame || low > layer->mLastFrame) {
        SetSelectionKind(kSelectionNone);
        return;
    }
    low = std::max(low, layer->mFirstFrame);
    high = std::min(high, layer->mLastFrame);
}

// Plays the scrub piece of sound for a move to `frame`.
void PlayScrubSound(cMultiProject* clip, int32_t frame) {
    nFrameScope::cFrameScopeHooks& hooks = nFrameScope::Hooks();
    // Compares with the frame the clip is still on, so this has to run before SelectLayerAndFrame.
    // A move that stays on the frame is silent.
    if (frame == clip->mCurrentFrame || !hooks.IsScrubSoundOn(clip)) {
        return;
    }
    PlayClipSoundAt(clip, frame, std::max(kMinimumSoundPiece, hooks.GetLayerPanelStepValue()));
}

// The image steps of the Selection variants: start a range at the current frame when there is none, then move its
// end to the target, both clamped into the layer.
void ExtendImageRange(const cLayer* layer, int32_t current, int32_t target) {
    // An active range keeps its start, so repeated steps grow or shrink it from the same anchor.
    // On a layer of frames 0 to 9, a step from 3 to 4 gives 3 to 4, and the next one gives 3 to 5.
    if (!IsImageSelectionActive()) {
        SetSelectionKind(kSelectionImages);
        gImageSelectionStart = gImageSelectionEnd = ClampIntoLayer(layer, current);
    }
    gImageSelectionEnd = ClampIntoLayer(layer, target);
}

int32_t StepTo(cMultiProject* clip, uint32_t flags, int32_t target) {
    cLayer* layer = clip->mCurrentLayer;
    // The range is updated when either the old or the new frame lies in the layer, so a step
    // across the layer's edge still counts. It must happen before GoToFrame, while mCurrentFrame
    // is still the frame the step starts from.
    if (!IsPlain(flags) && (IsInLayer(layer, target) || IsInLayer(layer, clip->mCurrentFrame))) {
        ExtendImageRange(layer, clip->mCurrentFrame, target);
    }
    GoToFrame(layer, target, flags, true);
    return 1;
}

// Walks from the current layer towards one end of the list and goes to the first layer that passes
// all requested filters. The search does not wrap round; when nothing qualifies it returns 0 and
// leaves layer, frame and selection as they were.
int32_t FindLayer(uint32_t flags, bool visible, bool unlocked, bool sameGroup, bool down) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr || clip->mCurrentLayer == nullptr) {
        return 0;
    }
    const cLayer* current = clip->mCurrentLayer;
    for (cLayer* layer = down ? GetNextLayer(clip, current) : GetPreviousLayer(clip, current); layer != nullptr;
         layer = down ? GetNextLayer(clip, layer) : GetPreviousLayer(clip, layer)) {
        if (visible && (layer->mFlags & cLayer::kFlagHidden) != 0) {
            continue;
        }
        if (unlocked && (layer->mFlags & cLayer::kFlagLocked) != 0) {
            continue;
        }
        if (sameGroup && layer->mColorGroup != current->mColorGroup) {
            continue;
        }
        // Any selection flag becomes a toggle here. A range would also mark the layers between the
        // two, including those the filters have just skipped.
        GoToFrame(layer, clip->mCurrentFrame, flags != 0 ? kSelectToggle : kSelectPlain, true);
        return 1;
    }
    return 0;
}

// "LayerFirstImage" / "LayerLastImage" and their Selection variants.
int32_t GoToLayerEnd(uint32_t flags, bool last) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr || clip->mCurrentLayer == nullptr) {
        return 0;
    }
    cLayer* layer = clip->mCurrentLayer;
    const int32_t target = last ? layer->mLastFrame : layer->mFirstFrame;
    if (!IsPlain(flags)) {
        if (!IsImageSelectionActive()) {
            SetSelectionKind(kSelectionImages);
            // The anchor is taken unclamped, as GoToFrame clamps both ends after the move. With
            // the clip on frame 0 and a layer of frames 2 to 9, going to the last image with
            // selection first gives 0 to 9 and ends as 2 to 9.
            gImageSelectionStart = gImageSelectionEnd = clip->mCurrentFrame;
        }
        gImageSelectionEnd = target;
    }
    return GoToFrame(layer, target, flags, true);
}

// "FirstLayer" / "LastLayer" and their Selection variants.
int32_t GoToEndLayer(uint32_t flags, bool last) {
    cMultiProject* clip = GetCurrentProject();
    cLayer* layer = last ? GetLastLayer(clip) : GetFirstLayer(clip);
    if (layer == nullptr) {
        return 0;
    }
    // Needed when the end layer is already current: GoToFrame then returns at once for a selecting
    // move, since neither layer nor frame changes, and this call alone makes the layer selection.
    // When the layer does change, GoToFrame clears the selection and builds it again.
    UpdateLayerSelection(layer, flags);
    return GoToFrame(layer, clip->mCurrentFrame, flags, true);
}

// The next (or previous) key time of the active panel's tracks after (before) its time; false when none.
bool FindKeyTime(bool next, double& found) {
    nAnimPanels::cAnimPanel* panel = gActiveAnimPanel;
    if (panel == nullptr) {
        return false;
    }
    const double now = panel->GetTime();
    // The extreme values stand for "nothing found". When no key qualifies, `found` receives that
    // extreme, so callers must look at the return value before using it.
    const double start = next ? 2147483647.0 : -2147483648.0;
    double best = start;
    for (int32_t track = 1; track <= panel->GetTrackCount(); ++track) {
        for (int32_t key = 0; key < panel->GetKeyCount(track); ++key) {
            const double time = panel->GetKeyTime(track, key);
            // Both comparisons with the current time are strict, so a key exactly at that time is
            // passed over and repeated steps make progress. With keys at 3, 8 and 12 and the time
            // at 8, next finds 12 and previous finds 3. All keys are scanned, so their order does
            // not matter.
            if (next ? (time > now && time < best) : (time < now && time > best)) {
                best = time;
            }
        }
    }
    found = best;
    return best != start;
}

int32_t StepToKey(uint32_t flags, bool next) {
    // Happens before the search, so the kind becomes keys even when there is no further key to go
    // to.
    if (flags != 0 && !gKeySelectionUserFlag) {
        SetSelectionKind(kSelectionKeys);
    }
    double time = 0.0;
    if (!FindKeyTime(next, time)) {
        return 0;
    }
    return GoToKeyTime(time, flags, 0);
}

// "LayerSelectGroup": every layer of the current layer's colour group.
void SelectColorGroupLayers() {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr || clip->mCurrentLayer == nullptr) {
        return;
    }
    SetSelectionKind(kSelectionLayers);
    const int32_t group = clip->mCurrentLayer->mColorGroup;
    for (cLayer* layer = GetFirstLayer(clip); layer != nullptr; layer = GetNextLayer(clip, layer)) {
        if (layer->mColorGroup == group) {
            layer->mSelected = 1;
        }
    }
    RefreshLayerPanel(false);
}

// "LayerSelectCurrentLayer".
void SelectCurrentLayerOnly() {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr || clip->mCurrentLayer == nullptr) {
        return;
    }
    SetSelectionKind(kSelectionLayers);
    // Set after SetSelectionKind, which turns the flag off when it drops an earlier layer
    // selection.
    gLayerSelectionUserFlag = true;
    clip->mCurrentLayer->mSelected = 1;
    nFrameScope::Hooks().RefreshLayerRows();
}

int32_t SelectCurrentFrame() {
    const cMultiProject* clip = GetCurrentProject();
    return clip != nullptr ? SelectImageRange(clip->mCurrentFrame, clip->mCurrentFrame) : 0;
}

// "GoImage": asks for a frame and goes there on the current layer without sound.
int32_t GoToImageNumber() {
    const cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr) {
        return 0;
    }
    // The hook starts from the current frame and changes this variable. A false answer leaves the
    // clip where it is.
    int32_t frame = clip->mCurrentFrame;
    if (!nFrameScope::Hooks().AskFrameNumber(kTextGoToImage, frame)) {
        return 0;
    }
    return GoToFrame(nullptr, frame, kSelectPlain, false);
}

// One row of the action table. The lambdas capture nothing, which lets them convert to a plain
// function pointer, so anything an action needs must be reached through globals or written into
// its lambda.
struct cFrameScopeAction {
    const char* name;
    int32_t (*run)();
};

// Each Selection variant passes flag 1.
const cFrameScopeAction kFrameScopeActions[] = {
    {"LayerFirstImage", [] { return GoToLayerEnd(kSelectPlain, false); }},
    {"LayerFirstImageSelection", [] { return GoToLayerEnd(kSelectRange, false); }},
    {"LayerLastImage", [] { return GoToLayerEnd(kSelectPlain, true); }},
    {"LayerLastImageSelection", [] { return GoToLayerEnd(kSelectRange, true); }},
    {"FirstLayer", [] { return GoToEndLayer(kSelectPlain, false); }},
    {"FirstLayerSelection", [] { return GoToEndLayer(kSelectRange, false); }},
    {"LastLayer", [] { return GoToEndLayer(kSelectPlain, true); }},
    {"LastLayerSelection", [] { return GoToEndLayer(kSelectRange, true); }},
    {"LayerNextImage", [] { return StepToNextImage(kSelectPlain); }},
    {"LayerNextImageSelection", [] { return StepToNextImage(kSelectRange); }},
    {"LayerPrevImage", [] { return StepToPreviousImage(kSelectPlain); }},
    {"LayerPrevImageSelection", [] { return StepToPreviousImage(kSelectRange); }},
    {"NextLayer", [] { return FindNextLayer(0, false, false, false); }},
    {"NextLayerActive", [] { return FindNextLayer(0, true, false, false); }},
    {"NextLayerActiveUnlocked", [] { return FindNextLayer(0, true, true, false); }},
    {"NextLayerGroup", [] { return FindNextLayer(0, false, false, true); }},
    {"NextLayerGroupActive", [] { return FindNextLayer(0, true, false, true); }},
    {"NextLayerGroupActiveUnlocked", [] { return FindNextLayer(0, true, true, true); }},
    {"NextLayerSelection", [] { return FindNextLayer(kSelectRange, false, false, false); }},
    {"PrevLayer", [] { return FindPreviousLayer(0, false, false, false); }},
    {"PrevLayerActive", [] { return FindPreviousLayer(0, true, false, false); }},
    {"PrevLayerActiveUnlocked", [] { return FindPreviousLayer(0, true, true, false); }},
    {"PrevLayerGroup", [] { return FindPreviousLayer(0, false, false, true); }},
    {"PrevLayerGroupActive", [] { return FindPreviousLayer(0, true, false, true); }},
    {"PrevLayerGroupActiveUnlocked", [] { return FindPreviousLayer(0, true, true, true); }},
    {"PrevLayerSelection", [] { return FindPreviousLayer(kSelectRange, false, false, false); }},
    {"NextInstance", [] { return GoToNextInstance(false); }},
    {"cv_exposurenext", [] { return GoToNextInstance(false); }},
    {"NextInstanceLoop", [] { return GoToNextInstance(true); }},
    {"PrevInstance", [] { return GoToPreviousInstance(false); }},
    {"cv_exposureprev", [] { return GoToPreviousInstance(false); }},
    {"PrevInstanceLoop", [] { return GoToPreviousInstance(true); }},
    {"HeadInstance", [] { return GoToInstanceHead(); }},
    {"TailInstance", [] { return GoToInstanceTail(); }},
    {"GoImage", [] { return GoToImageNumber(); }},
    {"LayerNextKey", [] { return StepToKey(kSelectPlain, true); }},
    {"LayerNextKeySelection", [] { return StepToKey(kSelectRange, true); }},
    {"LayerPrevKey", [] { return StepToKey(kSelectPlain, false); }},
    {"LayerPrevKeySelection", [] { return StepToKey(kSelectRange, false); }},
    {"LayerSelectAllImage",
     [] {
         // Images, keys and layers share one select-all hook that takes no argument, so the kind
         // must be set before the call.
         SetSelectionKind(kSelectionImages);
         nFrameScope::Hooks().RunSelectAllAction();
         return 1;
     }},
    {"LayerSelectAllKey",
     [] {
         SetSelectionKind(kSelectionKeys);
         nFrameScope::Hooks().RunSelectAllAction();
         return 1;
     }},
    {"LayerSelectAll",
     [] {
         SetSelectionKind(kSelectionLayers);
         nFrameScope::Hooks().RunSelectAllAction();
         return 1;
     }},
    {"LayerSelectCurrentFrame", [] { return SelectCurrentFrame(); }},
    {"LayerSelectGroup",
     [] {
         SelectColorGroupLayers();
         return 1;
     }},
    {"LayerSelectCurrentLayer",
     [] {
         SelectCurrentLayerOnly();
         return 1;
     }},
    {"LayerSelectImageFromKeys", [] { return SelectImagesFromKeys(); }},
};

} // namespace

// ---- Selection state --------------------------------------------------------------------------------------------

void SetSelectionKind(int32_t kind) {
    // Sets the kind to none, so a LeaveSelectionMode call made while the toolkit switches modes
    // does no further clearing.
    ClearSelection();
    // Beginning the toolkit's mode ends the previous one, whose leave handler finds nothing left to clear.
    nToolkit::Hooks().BeginInputMode(kind);
    // Stored last, because LeaveSelectionMode resets the kind to none. Set any earlier, the new
    // kind would be lost when the old mode ends.
    gSelectionKind = kind;
}

int32_t GetSelectionKind() {
    return gSelectionKind;
}

// Clears without beginning a new toolkit mode, unlike SetSelectionKind with kSelectionNone, so it
// can run while the toolkit is already leaving one.
void LeaveSelectionMode() {
    ClearSelection();
}

bool IsImageSelectionActive() {
    return gSelectionKind == kSelectionImages;
}

bool IsLayerSelectionActive() {
    return gSelectionKind == kSelectionLayers;
}

// The value outlives the selection, so check IsImageSelectionActive before treating it as selected
// frames.
int32_t GetImageSelectionStart() {
    return gImageSelectionStart;
}

int32_t GetImageSelectionEnd() {
    return gImageSelectionEnd;
}

// Stores the frame as given: the kind stays the same and nothing is clamped. FitImageSelection
// brings the ends into the layer when a frame range is next asked for.
void SetImageSelectionStart(int32_t frame) {
    gImageSelectionStart = frame;
}

void SetImageSelectionEnd(int32_t frame) {
    gImageSelectionEnd = frame;
}

void SetLayerSelectionUserFlag(bool on) {
    gLayerSelectionUserFlag = on;
}

bool GetLayerSelectionUserFlag() {
    return gLayerSelectionUserFlag;
}

void SetKeySelectionUserFlag(bool on) {
    gKeySelectionUserFlag = on;
}

bool GetKeySelectionUserFlag() {
    return gKeySelectionUserFlag;
}

// ---- Navigation -------------------------------------------------------------------------------------------------

void PlayClipSoundAt(cMultiProject* clip, double frame, double seconds) {
    // Written as a negated comparison so that a NaN duration is refused along with zero and
    // negative ones.
    if (clip == nullptr || !std::isfinite(frame) || !(seconds > 0.0)) {
        return;
    }
    nFrameScope::cFrameScopeHooks& hooks = nFrameScope::Hooks();
    const cStoryboard* document = clip->GetStoryboard();
    const double rate =
        document != nullptr && document->GetFrameRate() > 0.0 ? document->GetFrameRate() : kDefaultFrameRate;
    // The clip's own player plays clip time; the document's plays storyboard time.
    const bool clipPlayer = document == nullptr || hooks.IsClipSoundPlayer(clip);
    const int32_t position = !clipPlayer && clip->mDrawing != nullptr ? clip->mDrawing->GetStoryboardPosition() : 0;
    // With the clip at storyboard position 100, frame 20 and 24 frames a second, the document's
    // player starts at 120 / 24 = 5 seconds. The clip's own player starts at 20 / 24, about 0.83
    // seconds.
    const double time = (position + frame) / rate;
    hooks.PlaySoundPiece(clip, clipPlayer, time, time + seconds);
}

void StopClipSound(cMultiProject* clip) {
    if (clip == nullptr) {
        return;
    }
    nFrameScope::cFrameScopeHooks& hooks = nFrameScope::Hooks();
    // Picks the player by the same test as PlayClipSoundAt, so the stop reaches the player that
    // was started. Change the two together.
    hooks.StopSoundPiece(clip, clip->GetStoryboard() == nullptr || hooks.IsClipSoundPlayer(clip));
}

// The central move. A null layer means the current one, and a layer that is not in the current
// clip is refused with 0. The order matters: selection ranges and the scrub sound need the old
// layer and frame, so both are handled before SelectLayerAndFrame, while toggling and clamping
// follow it.
int32_t GoToFrame(cLayer* layer, int32_t frame, uint32_t flags, bool withSound) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr) {
        return 0;
    }
    if (layer == nullptr) {
        layer = clip->mCurrentLayer;
    }
    if (!ClipHasLayer(clip, layer)) {
        return 0;
    }
    const bool plain = IsPlain(flags);
    const bool layerChanges = layer != clip->mCurrentLayer;
    // Only a selecting move may stop here. A plain move to the same place goes on, because it
    // still has to drop the selection and refresh the views.
    if (!plain && !layerChanges && frame == clip->mCurrentFrame) {
        return 1;
    }
    if (layerChanges) {
        SetSelectionKind(kSelectionNone);
        // Runs while mCurrentLayer is still the old layer, which forms the other end of a layer
        // range.
        UpdateLayerSelection(layer, flags & kFlagMask);
    } else if (plain) {
        SetSelectionKind(kSelectionNone);
        // The kind is none now, but both ends follow the frame.
        gImageSelectionStart = gImageSelectionEnd = frame;
    } else if (IsInLayer(layer, frame)) {
        EnsureSelectionKind(kSelectionImages);
        gImageSelectionEnd = frame;
    }
    if (withSound) {
        PlayScrubSound(clip, frame);
    }
    SelectLayerAndFrame(layer, frame);
    if (!plain && layerChanges) {
        EnsureSelectionKind(kSelectionLayers);
        gLayerSelectionUserFlag = true;
        // UpdateLayerSelection has already marked the target, so this can unmark it. The
        // assignment below then marks the current layer, which restores the target once the move
        // has made it current.
        layer->mSelected = layer->mSelected != 0 ? 0 : 1;
        if (clip->mCurrentLayer != nullptr) {
            clip->mCurrentLayer->mSelected = 1;
        }
    }
    // Reached with an image selection only when a selecting move stayed on its layer, since the
    // other branches have set the kind to none or layers.
    if (IsImageSelectionActive()) {
        gImageSelectionStart = ClampIntoLayer(layer, gImageSelectionStart);
        gImageSelectionEnd = ClampIntoLayer(layer, gImageSelectionEnd);
    }
    nFrameScope::Hooks().ShowLayerAndFrame(layer, clip->mCurrentFrame);
    RefreshLayerPanel(false);
    RefreshCurrentImage(false);
    return 1;
}

// No flags, no layer or no clip all end the selection. Otherwise an existing layer selection is
// kept and changed, so call this before the current layer moves.
void UpdateLayerSelection(cLayer* layer, uint32_t flags) {
    cMultiProject* clip = GetCurrentProject();
    if (flags == 0 || layer == nullptr || clip == nullptr) {
        SetSelectionKind(kSelectionNone);
        return;
    }
    EnsureSelectionKind(kSelectionLayers);
    gLayerSelectionUserFlag = true;
    if ((flags & kSelectRange) != 0) {
        const int32_t from = cMultiProject::GetLayerIndex(clip, layer);
        const int32_t to = cMultiProject::GetLayerIndex(clip, clip->mCurrentLayer);
        const int32_t low = std::min(from, to);
        const int32_t high = std::max(from, to);
        int32_t index = 0;
        for (cLayer* each = GetFirstLayer(clip); each != nullptr; each = GetNextLayer(clip, each), ++index) {
            // Writes every layer's mark, so layers outside the range lose theirs. With the target
            // at index 4 and the current layer at 1, exactly the layers 1 to 4 end up selected,
            // whichever way the range runs.
            each->mSelected = index >= low && index <= high ? 1 : 0;
        }
    }
    if ((flags & kSelectToggle) != 0) {
        layer->mSelected = layer->mSelected != 0 ? 0 : 1;
        // The current layer stays part of the selection, even when it is the layer just toggled
        // off.
        if (clip->mCurrentLayer != nullptr) {
            clip->mCurrentLayer->mSelected = 1;
        }
    }
}

// Accepts the ends in either order and returns how many frames are selected after clamping. On a
// layer of frames 2 to 8, the call (10, 5) selects 5 to 8 and returns 4. A range wholly outside
// returns 0 with no selection left, as the previous one is dropped first.
int32_t SelectImageRange(int32_t a, int32_t b) {
    SetSelectionKind(kSelectionImages);
    const cMultiProject* clip = GetCurrentProject();
    const cLayer* layer = clip != nullptr ? clip->mCurrentLayer : nullptr;
    int32_t low = std::min(a, b);
    int32_t high = std::max(a, b);
    if (layer == nullptr || high < layer->mFirstFrame || low > layer->mLastFrame) {
        SetSelectionKind(kSelectionNone);
        return 0;
    }
    low = ClampIntoLayer(layer, low);
    high = ClampIntoLayer(layer, high);
    gImageSelectionStart = low;
    gImageSelectionEnd = high;
    nFrameScope::Hooks().ShowImageSelection();
    return high - low + 1;
}

int32_t StepToNextImage(uint32_t flags) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr || clip->mCurrentLayer == nullptr) {
        return 0;
    }
    // With single fields shown, a step goes field by field: frame 7 in mode 1, then frame 7 in
    // mode 2, then frame 8 in mode 1. The step within a frame returns 0 because the frame stays
    // the same, and it updates the clip itself since GoToFrame is not called.
    if (clip->mFieldDisplayMode == 1) {
        clip->SetFieldDisplay(2);
        clip->UpdateAll();
        return 0;
    }
    if (clip->mFieldDisplayMode == 2) {
        clip->SetFieldDisplay(1);
    }
    return StepTo(clip, flags, clip->mCurrentFrame + 1);
}

int32_t StepToPreviousImage(uint32_t flags) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr || clip->mCurrentLayer == nullptr) {
        return 0;
    }
    if (clip->mFieldDisplayMode == 2) {
        clip->SetFieldDisplay(1);
        clip->UpdateAll();
        return 0;
    }
    // Starts at 0, so stepping back reaches frame 0 even when all layers begin later, and goes
    // below it only when a layer does. First frames of 3 and -2 give a limit of -2.
    int32_t lowest = 0;
    for (cLayer* layer = GetFirstLayer(clip); layer != nullptr; layer = GetNextLayer(clip, layer)) {
        lowest = std::min(lowest, layer->mFirstFrame);
    }
    // Comes after the change from second to first field, which stays possible on the lowest frame,
    // and before the field is switched below, so a refused step changes nothing.
    if (clip->mCurrentFrame <= lowest) {
        return 0;
    }
    // The previous frame is entered on its second field.
    if (clip->mFieldDisplayMode == 1) {
        clip->SetFieldDisplay(2);
    }
    return StepTo(clip, flags, clip->mCurrentFrame - 1);
}

int32_t FindNextLayer(uint32_t flags, bool visible, bool unlocked, bool sameGroup) {
    return FindLayer(flags, visible, unlocked, sameGroup, true);
}

int32_t FindPreviousLayer(uint32_t flags, bool visible, bool unlocked, bool sameGroup) {
    return FindLayer(flags, visible, unlocked, sameGroup, false);
}

// ---- Operation scopes -------------------------------------------------------------------------------------------

bool GetFrameRangeForScope(int32_t scope, int32_t& first, int32_t& last) {
    // The meaning of the result depends on the scope, so callers must not treat false as "no
    // range" in general. Asking also has an effect: FitImageSelection may clamp or drop the stored
    // selection first.
    const cMultiProject* clip = GetCurrentProject();
    const cLayer* layer = clip != nullptr ? clip->mCurrentLayer : nullptr;
    FitImageSelection(layer);
    const bool selected = IsImageSelectionActive();
    const int32_t low = std::min(gImageSelectionStart, gImageSelectionEnd);
    const int32_t high = std::max(gImageSelectionStart, gImageSelectionEnd);
    const int32_t current = clip != nullptr ? clip->mCurrentFrame : 0;
    switch (scope) {
    case kScopeSelection:
        if (!selected) {
            // The one path that leaves `first` and `last` unwritten.
            return false;
        }
        first = low;
        last = high;
        return true;
    case kScopeSelectedImages:
        if (selected && IsSequenceLike(layer)) {
            first = std::max(low, layer->mFirstFrame);
            last = std::min(high, layer->mLastFrame);
            // True only for more than one frame. A selection of a single frame still fills in the
            // range but returns false.
            return gImageSelectionStart != gImageSelectionEnd;
        }
        first = last = current;
        return false;
    default:
        // Without a selection, a sequence-like layer gives its whole length even for
        // kScopeCurrentFrame; other layer types give just the current frame for that scope. The
        // result says whether an image selection is active, not which range was chosen.
        if ((scope == kScopeCurrentFrame && !IsSequenceLike(layer)) || (!selected && layer == nullptr)) {
            first = last = current;
        } else if (selected) {
            first = low;
            last = high;
        } else {
            first = layer->mFirstFrame;
            last = layer->mLastFrame;
        }
        return selected;
    }
}

void GetLayersForScope(cLayer* layer, std::vector<cLayer*>& layers) {
    layers.clear();
    cMultiProject* clip = GetCurrentProject();
    if (layer == nullptr && clip != nullptr) {
        layer = clip->mCurrentLayer;
    }
    if (layer == nullptr) {
        return;
    }
    // The selection applies only if the layer asked for belongs to it. With the first and third
    // layers selected, asking for the third gives both in clip order, while asking for the second
    // gives the second alone.
    if (IsLayerSelectionActive() && layer->mSelected != 0 && ClipHasLayer(clip, layer)) {
        for (cLayer* each = GetFirstLayer(clip); each != nullptr; each = GetNextLayer(clip, each)) {
            if (each->mSelected != 0) {
                layers.push_back(each);
            }
        }
        return;
    }
    layers.push_back(layer);
}

// ---- Keys of the active animation panel -------------------------------------------------------------------------

int32_t GoToKeyTime(double time, uint32_t flags, int32_t track) {
    nAnimPanels::cAnimPanel* panel = gActiveAnimPanel;
    if (panel == nullptr) {
        return 0;
    }
    // Read before any move, as it is the other end of a key range.
    const double before = panel->GetTime();
    panel->BeginUpdate();
    GoToFrame(nullptr, int32_t(panel->ConvertTime(time)), kSelectPlain, true);
    // Rounds a non-negative time to the nearest frame: 7.6 gives 8. The second move is made only
    // if the clip is not already there after the first.
    const int32_t frame = int32_t(time + 0.5);
    const cMultiProject* clip = GetCurrentProject();
    if (clip != nullptr && frame != clip->mCurrentFrame) {
        GoToFrame(nullptr, frame, kAllFlags, true);
    }
    if (flags == kAllFlags) {
        SetSelectionKind(kSelectionNone);
    } else if (flags == 0) {
        SetSelectionKind(kSelectionNone);
        SetSelectionKind(kSelectionKeys);
        // Takes only the first matching key, even when track 0 searches all tracks.
        SelectKeysAt(time, track, 0.0, false, 1);
    } else if ((flags & 1) != 0) {
        EnsureSelectionKind(kSelectionKeys);
        // Covers the stretch between the old and new time in either direction. Going from 10 to 4
        // or from 4 to 10 both search from 4 over a span of 6.
        SelectKeysAt(std::min(before, time), track, std::fabs(before - time), true, 1);
    } else if ((flags & 2) != 0) {
        EnsureSelectionKind(kSelectionKeys);
        SelectKeysAt(time, track, 0.0, true, 1);
    }
    // Frame moves work in whole frames, so the panel is put on the exact key time last.
    panel->SetTime(time);
    panel->EndUpdate();
    RefreshLayerPanel(false);
    return 1;
}

// Gives the keys between `time` and `time + span` the selection state `value` and returns how many
// matched, counting those already in that state. Track 0 means all tracks. Time 4 with span 6
// accepts keys from 3.999 to 10.001.
int32_t SelectKeysAt(double time, int32_t track, double span, bool several, int32_t value) {
    nAnimPanels::cAnimPanel* panel = gActiveAnimPanel;
    if (panel == nullptr) {
        return 0;
    }
    const int32_t firstTrack = track == 0 ? 1 : track;
    const int32_t lastTrack = track == 0 ? panel->GetTrackCount() : track;
    int32_t count = 0;
    panel->BeginUpdate();
    for (int32_t each = firstTrack; each <= lastTrack; ++each) {
        for (int32_t key = 0; key < panel->GetKeyCount(each); ++key) {
            const double keyTime = panel->GetKeyTime(each, key);
            if (keyTime >= time - kKeyTolerance && keyTime <= time + span + kKeyTolerance) {
                panel->SelectKey(each, key, value);
                ++count;
                if (!several) {
                    // The early return must close the update opened above, or the panel's
                    // BeginUpdate and EndUpdate calls no longer balance.
                    panel->EndUpdate();
                    return count;
                }
            }
        }
    }
    panel->EndUpdate();
    return count;
}

int32_t SelectImagesFromKeys() {
    nAnimPanels::cAnimPanel* panel = gActiveAnimPanel;
    // The limits start crossed over, low at the largest double and high at the smallest, so low <=
    // high later holds only if a key was found.
    double selectedLow = std::numeric_limits<double>::max();
    double selectedHigh = std::numeric_limits<double>::lowest();
    double keyLow = selectedLow;
    double keyHigh = selectedHigh;
    const int32_t tracks = panel != nullptr ? panel->GetTrackCount() : 0;
    for (int32_t track = 1; track <= tracks; ++track) {
        const int32_t keys = panel->GetKeyCount(track);
        if (keys <= 0) {
            continue;
        }
        // Reads just the first and last key of a track, which relies on the panel keeping each
        // track's keys in time order.
        keyLow = std::min(keyLow, panel->GetKeyTime(track, 0));
        keyHigh = std::max(keyHigh, panel->GetKeyTime(track, keys - 1));
        for (int32_t key = 0; key < keys; ++key) {
            if (panel->IsKeySelected(track, key)) {
                selectedLow = std::min(selectedLow, panel->GetKeyTime(track, key));
                selectedHigh = std::max(selectedHigh, panel->GetKeyTime(track, key));
            }
        }
    }
    // Selected keys come first, then the extent of all keys, then the whole layer. The key
    // selection must be read before this point, since SelectImageRange drops it. Times are cut to
    // whole frames: keys at 3.2 and 9.8 select 3 to 9.
    if (selectedLow <= selectedHigh) {
        return SelectImageRange(int32_t(selectedLow), int32_t(selectedHigh));
    }
    if (keyLow <= keyHigh) {
        return SelectImageRange(int32_t(keyLow), int32_t(keyHigh));
    }
    const cLayer* layer = GetCurrentLayer(nullptr);
    if (layer == nullptr) {
        SetSelectionKind(kSelectionNone);
        return 0;
    }
    return SelectImageRange(layer->mFirstFrame, layer->mLastFrame);
}

// ---- Actions ----------------------------------------------------------------------------------------------------

bool RunFrameScopeAction(const char* name) {
    if (name == nullptr) {
        return false;
    }
    for (const cFrameScopeAction& action : kFrameScopeActions) {
        if (std::strcmp(action.name, name) == 0) {
            action.run();
            return true;
        }
    }
    return false;
}

int32_t GoToNextInstance(bool loop) {
    const cMultiProject* clip = GetCurrentProject();
    cLayer* layer = clip != nullptr ? clip->mCurrentLayer : nullptr;
    if (layer == nullptr) {
        return 0;
    }
    // Skips the frames that repeat the current drawing. With frames 1 and 2 repeating frame 0, the
    // step goes from 0 to 3. Without `loop`, the target may lie past the layer's last frame.
    int32_t target = clip->mCurrentFrame + 1;
    while (layer->IsExposure(target)) {
        ++target;
    }
    if (loop && target > layer->mLastFrame) {
        target = layer->mFirstFrame;
    }
    return GoToFrame(layer, target, kSelectPlain, true);
}

int32_t GoToPreviousInstance(bool loop) {
    const cMultiProject* clip = GetCurrentProject();
    cLayer* layer = clip != nullptr ? clip->mCurrentLayer : nullptr;
    if (layer == nullptr) {
        return 0;
    }
    // The inner call finds the start of the current drawing, one frame back is the end of the
    // previous one, and the outer call finds its start. With drawings at 0 and 3 and repeats on 1,
    // 2 and 4, frame 4 goes to 3, then 2, then 0.
    int32_t target = InstanceStart(layer, InstanceStart(layer, clip->mCurrentFrame) - 1);
    if (loop && target < layer->mFirstFrame) {
        // Wraps to the start of the last drawing, not to the last frame, so the step lands on a
        // drawing's first frame here too.
        target = InstanceStart(layer, layer->mLastFrame);
    }
    return GoToFrame(layer, target, kSelectPlain, true);
}

int32_t GoToInstanceHead() {
    const cMultiProject* clip = GetCurrentProject();
    cLayer* layer = clip != nullptr ? clip->mCurrentLayer : nullptr;
    if (layer == nullptr) {
        return 0;
    }
    return GoToFrame(layer, InstanceStart(layer, clip->mCurrentFrame), kSelectPlain, true);
}

int32_t GoToInstanceTail() {
    const cMultiProject* clip = GetCurrentProject();
    cLayer* layer = clip != nullptr ? clip->mCurrentLayer : nullptr;
    if (layer == nullptr) {
        return 0;
    }
    return GoToFrame(layer, ExposureRunEnd(layer, clip->mCurrentFrame), kSelectPlain, true);
}

// ---- Neighbours -------------------------------------------------------------------------------------------------

namespace nAnimPanels {
cAnimPanel* GetActiveAnimPanel() {
    return gActiveAnimPanel;
}

// Keeps a plain pointer without owning the panel, so another panel or null must be set before this
// one is destroyed. With null, the key functions do nothing, and SelectImagesFromKeys falls back
// to the layer's frames.
void SetActiveAnimPanel(cAnimPanel* panel) {
    gActiveAnimPanel = panel;
}
} // namespace nAnimPanels

namespace nFrameScope {
cFrameScopeHooks& Hooks() {
    return *gFrameScopeHooks;
}

// The hooks stay owned by the caller and must live until others are installed. Null brings back
// the defaults.
void InstallHooks(cFrameScopeHooks* hooks) {
    gFrameScopeHooks = hooks != nullptr ? hooks : &gDefaultFrameScopeHooks;
}
} // namespace nFrameScope
