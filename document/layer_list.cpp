/*
 * Finds, orders, selects and decodes the layers of a clip, and holds the shared steps that refresh
 * the panels and the picture. To show a layer, a clip frame is resolved to the layer's own frame
 * and a field order, then decoded or blended into an image of the clip's size. A selection first
 * saves the pending image, then switches layer and frame, reloads the current image buffer and
 * refreshes. These steps share the current clip, the current image with its saved copy, and a
 * suspension counter for panel redraws. In many functions a null clip or layer stands for the
 * current one.
 */
#include "document/layer_list.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "document/image_change.h"
#include "document/internal/edit_constants.h"
#include "document/internal/edit_support.h"
#include "document/layer.h"
#include "document/layer_undo.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/undo.h"
#include "foundation/pointer_array.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string_list.h"
#include "image/blend_span.h"
#include "image/blending_modes.h"
#include "image/rgba_block.h"

namespace {

// Depth of nested suspensions; above 0, RefreshLayerPanel just notes that a redraw is wanted.
int32_t gLayerPanelSuspension = 0;
// A flag and not a count: however many requests arrive while suspended, one redraw answers them.
uint8_t gLayerPanelRefreshPending = 0;

constexpr uint32_t kTextSelectLayer = 10085047;
constexpr uint32_t kTextSelectFrame = 10085046;
constexpr int32_t kLayerThumbnailSide = 96;
constexpr int32_t kMenuIconSide = 48;
using nEditConstants::kNameLayer;
// A pixel counts as hit above this alpha: 10 misses, 11 hits.
constexpr uint8_t kPickAlphaThreshold = 10;
// In pixels of the menu icon, not of the clip.
constexpr int32_t kCheckerCell = 8;

// A size of the clip's shown proportions (pixel aspect applied) whose longer side is `side` pixels.
void FitClipSize(const cMultiProject* clip, int32_t side, int32_t& width, int32_t& height) {
    // A zero or negative pixel aspect is taken as square pixels.
    const double aspect = clip->mPixelAspect > 0.0 ? clip->mPixelAspect : 1.0;
    // The lower bound of 1 keeps the division below away from zero.
    const double shownWidth = std::max(1.0, clip->mWidth * aspect);
    const double shownHeight = std::max(1.0, double(clip->mHeight));
    // For 1920 by 1080 with square pixels and a side of 96 the scale is 0.05, which gives 96 by
    // 54.
    const double scale = side / std::max(shownWidth, shownHeight);
    // A very flat clip would round to 0 on its short side: 4000 by 10 at side 48 gives a height of
    // 0.12. The clamp makes that 1.
    width = std::clamp(int32_t(std::lround(shownWidth * scale)), 1, side);
    height = std::clamp(int32_t(std::lround(shownHeight * scale)), 1, side);
}

// Takes alpha from the top byte and multiplies the other three by it. Adding 127 before dividing
// by 255 rounds to the nearest value: 255 at alpha 128 gives 128.
cRGBAPixel PremultipliedColor(uint32_t argb) {
    const uint32_t a = argb >> 24;
    auto scale = [a](uint32_t c) { return uint8_t((c * a + 127) / 255); };
    return cRGBAPixel{scale(argb & 0xff), scale((argb >> 8) & 0xff), scale((argb >> 16) & 0xff), uint8_t(a)};
}

// The layer's thumbnail at the frame composed over the clip's background and made fully opaque; null when it
// cannot be made.
cRGBABlock* MakeMenuIcon(const cMultiProject* clip, const cLayer* layer, int32_t frame) {
    int32_t width = 0;
    int32_t height = 0;
    FitClipSize(clip, kMenuIconSide, width, height);
    auto* icon = new (std::nothrow) cRGBABlock(width, height);
    cRGBABlock thumbnail(width, height);
    // One exit for three failures: the icon not allocated, or either block without pixels.
    // Deleting a null icon does nothing.
    if (icon == nullptr || !icon->HasPixels() || !thumbnail.HasPixels()) {
        delete icon;
        return nullptr;
    }
    layer->GetThumbnail(frame, thumbnail);
    const uint32_t mode = clip->mBackgroundFlags & cMultiProject::kBackgroundModeMask;
    const cRGBAPixel first = PremultipliedColor(clip->mBackgroundColor1);
    const cRGBAPixel second = PremultipliedColor(clip->mBackgroundColor2);
    tBlendSpanKernel over = GetBlendingModeSpanKernel(0);
    for (int32_t y = 0; y < height; ++y) {
        cRGBAPixel* row = icon->Row(y);
        for (int32_t x = 0; x < width; ++x) {
            if (mode == cMultiProject::kBackgroundPlain) {
                row[x] = first;
            } else if (mode == cMultiProject::kBackgroundChecker) {
                // The parity of the cell numbers picks the colour: x 8, y 0 is in cells 1 and 0,
                // an odd sum, so the second colour; x 8, y 8 sums to 2 and gives the first.
                row[x] = ((x / kCheckerCell + y / kCheckerCell) & 1) == 0 ? first : second;
            }
        }
        if (over != nullptr) {
            // 256 is full weight on the 0 to 256 scale that BlendLayerImageAtFrame also uses.
            over(thumbnail.Row(y), row, width, 256);
        }
        for (int32_t x = 0; x < width; ++x) {
            // Done after blending. As the colours are premultiplied, forcing the alpha to 255
            // gives the look of the result laid over black.
            row[x].a = 255;
        }
    }
    // The caller owns the icon and deletes it.
    return icon;
}

using nEditSupport::ClipOrCurrent;

// Falls back on the current clip's current layer, so a function that is given a clip cannot use it
// for that clip's own current layer.
const cLayer* ConstLayerOrCurrent(const cLayer* layer) {
    if (layer != nullptr) {
        return layer;
    }
    const cMultiProject* clip = GetCurrentProject();
    return clip != nullptr ? clip->mCurrentLayer : nullptr;
}

// A field of the layer (of the current clip's current layer for null); 0 when there is none.
int32_t FieldOfLayerOrCurrent(const cLayer* layer, int32_t cLayer::*field) {
    layer = ConstLayerOrCurrent(layer);
    return layer != nullptr ? layer->*field : 0;
}

using nEditSupport::NextLayer;

// Row y of the image shows row FieldPartner(y) of the decoded image: the two fields change places. The even row
// without an odd row below it (odd heights) takes the odd row above it.
int32_t FieldPartner(int32_t y, int32_t height) {
    // With a height of 5, rows 0 to 4 take rows 1, 0, 3, 2 and 3. With a height of 1 the single
    // row takes itself.
    if ((y & 1) != 0) {
        return y - 1;
    }
    if (y + 1 < height) {
        return y + 1;
    }
    return y > 0 ? y - 1 : y;
}

// Source and target must be different blocks of the same size: copying in place would read rows
// that had already been overwritten.
void CopySwappedFields(const cRGBABlock& source, cRGBABlock& target) {
    for (int32_t y = 0; y < target.Height(); ++y) {
        CopyPixels32(target.Row(y), source.Row(FieldPartner(y, target.Height())), target.Width());
    }
}

void BlendSwappedFields(const cRGBABlock& source, cRGBABlock& target, int32_t weight) {
    tBlendSpanKernel kernel = GetBlendingModeSpanKernel(0);
    // Without a kernel the target stays as it was.
    if (kernel == nullptr) {
        return;
    }
    for (int32_t y = 0; y < target.Height(); ++y) {
        kernel(source.Row(FieldPartner(y, target.Height())), target.Row(y), target.Width(), weight);
    }
}

// What the per-frame image functions work on: the clip (null: the current one), the layer (null: its current
// layer) and the layer's own frame shown at the clip frame.
struct cShownFrame {
    cMultiProject* clip = nullptr;
    cLayer* layer = nullptr;
    // Counted in the layer's own images, not in clip frames.
    int32_t frame = 0;
    // Set when the two fields of the decoded image have to change places.
    bool reversed = false;
};

// Refusal and "nothing to show" are kept apart because callers report the first as failure and the
// second as success.
enum class eShown { kRefused, kNothing, kFrame };

// kRefused without a clip or for an image that is not of the clip's size; kNothing when the frame shows nothing.
eShown ResolveShownFrame(cMultiProject* clip, cLayer* layer, int32_t frame, const cRGBABlock& image,
                         cShownFrame& shown) {
    shown.clip = const_cast<cMultiProject*>(ClipOrCurrent(clip));
    // The rows are later read and written at the clip's size, so an image of another size is
    // turned away before anything is decoded.
    if (shown.clip == nullptr || image.Width() != shown.clip->mWidth || image.Height() != shown.clip->mHeight) {
        return eShown::kRefused;
    }
    shown.layer = layer != nullptr ? layer : shown.clip->mCurrentLayer;
    // A clip without a current layer counts as showing nothing, not as a refusal.
    if (shown.layer == nullptr ||
        !cLayer::ResolveFrame(shown.clip, shown.layer, frame, &shown.frame, &shown.reversed)) {
        return eShown::kNothing;
    }
    return eShown::kFrame;
}

// The shared reading of GetLayerImageAtFrame and GetLayerEditImageAtFrame.
int32_t DecodeLayerAtFrame(cMultiProject* clip, cLayer* layer, int32_t frame, cRGBABlock& image, bool edit) {
    cShownFrame shown;
    switch (ResolveShownFrame(clip, layer, frame, image, shown)) {
    case eShown::kRefused:
        return 0;
    case eShown::kNothing:
        // An empty frame is a valid result: the image is cleared and 1 returned, so no old pixels
        // stay behind.
        image.Clear();
        return 1;
    case eShown::kFrame:
        break;
    }
    auto decode = [&](cRGBABlock& into) {
        return edit ? shown.layer->GetEditImage(into, shown.frame) : shown.layer->GetImage(into, shown.frame);
    };
    if (shown.reversed) {
        // The swap needs a second block, because each row comes from a neighbour that a copy in
        // place would already have replaced.
        cRGBABlock temporary(shown.clip->mWidth, shown.clip->mHeight);
        if (temporary.HasPixels()) {
            const int32_t result = decode(temporary);
            // The rows are copied whatever the decoder answered; its result is passed on to the
            // caller.
            CopySwappedFields(temporary, image);
            return result;
        }
    }
    // Frames in normal field order are decoded straight into the caller's image, without a second
    // block.
    return decode(image);
}

} // namespace

// ---- The clip's layer list --------------------------------------------------------------------------------------

cLayer* cMultiProject::FindLayerById(const cMultiProject* clip, int32_t id) {
    if (clip == nullptr) {
        return nullptr;
    }
    // 0 is the agreed name for the current layer, so it is never looked up as an id in the list.
    if (id == 0) {
        return clip->mCurrentLayer;
    }
    for (cLayer* layer = clip->FirstLayer(); layer != nullptr; layer = NextLayer(layer)) {
        if (layer->mId == id) {
            return layer;
        }
    }
    return nullptr;
}

// Positions count from 0. The range test uses mLayerCount, and the null test in the loop ends the
// walk if the list is shorter than that count.
cLayer* cMultiProject::GetLayerAt(const cMultiProject* clip, int32_t position) {
    if (clip == nullptr || position < 0 || position >= clip->mLayerCount) {
        return nullptr;
    }
    cLayer* layer = clip->FirstLayer();
    for (int32_t i = 0; i < position && layer != nullptr; ++i) {
        layer = NextLayer(layer);
    }
    return layer;
}

// Answers 0 for the first layer and also for a layer that is not in the list. Where the difference
// matters, test membership first, as MoveCurrentLayer does.
int32_t cMultiProject::GetLayerIndex(const cMultiProject* clip, const cLayer* layer) {
    clip = ClipOrCurrent(clip);
    if (clip == nullptr) {
        return 0;
    }
    if (layer == nullptr) {
        layer = clip->mCurrentLayer;
    }
    int32_t index = 0;
    for (cLayer* walk = clip->FirstLayer(); walk != nullptr; walk = NextLayer(walk), ++index) {
        if (walk == layer) {
            return index;
        }
    }
    return 0;
}

cLayer* cMultiProject::InsertLayerAfter(cMultiProject* clip, cLayer* after, cLayer* layer) {
    // `after` must be a layer of this list; anything else would corrupt it.
    if (clip == nullptr || layer == nullptr || (after != nullptr && clip->mLayers.Contains(after) == nullptr)) {
        // The layer is returned unlinked, so the return value does not tell whether it went in.
        return layer;
    }
    // A null `after` puts the layer at the front.
    clip->mLayers.InsertAfter(after, layer);
    // The count is kept by hand beside the list; GetLayerAt relies on the two agreeing.
    ++clip->mLayerCount;
    layer->mSelected = 0;
    layer->ScheduleScribblesUpdate();
    return layer;
}

// Takes the layer out without deleting it and leaves mCurrentLayer alone, which lets
// MoveCurrentLayer put the same object back elsewhere. A layer that is not found is returned
// unchanged.
cLayer* cMultiProject::UnlinkLayer(cMultiProject* clip, cLayer* layer) {
    if (clip == nullptr || layer == nullptr) {
        return layer;
    }
    // Only a layer that the lookup finds in this very list is taken out.
    if (FindLayerById(clip, layer->mId) == layer && clip->mLayers.Contains(layer) != nullptr) {
        layer->mSelected = 0;
        clip->mLayers.Unlink(layer);
        // The detached layer must not keep pointing at its old neighbours, since a walk from it
        // would run into the list.
        layer->previous = nullptr;
        layer->next = nullptr;
        --clip->mLayerCount;
    }
    return layer;
}

// Displaying all layers starts the export at 0; otherwise it starts at the current layer's first
// frame, with negative frames raised to 0.
int32_t cMultiProject::GetExportFirstFrame(const cMultiProject* clip) {
    if (clip == nullptr || clip->mAllLayersDisplay != 0 || clip->mCurrentLayer == nullptr) {
        return 0;
    }
    return std::max(clip->mCurrentLayer->mFirstFrame, 0);
}

int32_t cMultiProject::GetExportLastFrame(const cMultiProject* clip) {
    if (clip == nullptr || clip->mCurrentLayer == nullptr) {
        return 0;
    }
    // The current layer's end is the starting value even when that layer is hidden. With it ending
    // at 10, a shown layer at 23 and a hidden one at 50, the result is 23.
    int32_t last = clip->mCurrentLayer->mLastFrame;
    if (clip->mAllLayersDisplay != 0) {
        for (cLayer* layer = clip->FirstLayer(); layer != nullptr; layer = NextLayer(layer)) {
            if ((layer->mFlags & cLayer::kFlagHidden) == 0) {
                last = std::max(last, layer->mLastFrame);
            }
        }
    }
    return std::max(last, 0);
}

namespace {

// The displayed frame range's end: in all-layers display the extreme over the displayed layers, starting from the
// current layer's frame; otherwise the current layer's (the current clip's current layer when this clip has none).
int32_t DisplayedFrameEnd(const cMultiProject* clip, bool last) {
    const cLayer* current = clip->mCurrentLayer;
    if (clip->mAllLayersDisplay == 0 && current == nullptr && GetCurrentProject() != nullptr) {
        current = GetCurrentProject()->mCurrentLayer;
    }
    // Not raised to 0 as the export range is, so a layer that begins before frame 0 gives a
    // negative result.
    int32_t frame = current == nullptr ? 0 : (last ? current->mLastFrame : current->mFirstFrame);
    if (clip->mAllLayersDisplay == 0) {
        return frame;
    }
    for (cLayer* layer = clip->FirstLayer(); layer != nullptr; layer = NextLayer(layer)) {
        if ((layer->mFlags & cLayer::kFlagHidden) == 0) {
            // `last` widens the range to the right, otherwise to the left; hidden layers do not
            // take part.
            frame = last ? std::max(frame, layer->mLastFrame) : std::min(frame, layer->mFirstFrame);
        }
    }
    return frame;
}

} // namespace

int32_t cMultiProject::GetFirstDisplayedFrame() const {
    return DisplayedFrameEnd(this, false);
}

int32_t cMultiProject::GetLastDisplayedFrame() const {
    return DisplayedFrameEnd(this, true);
}

int32_t GetFirstDisplayedFrame() {
    const cMultiProject* clip = GetCurrentProject();
    return clip != nullptr ? clip->GetFirstDisplayedFrame() : 0;
}

int32_t GetLastDisplayedFrame() {
    const cMultiProject* clip = GetCurrentProject();
    return clip != nullptr ? clip->GetLastDisplayedFrame() : 0;
}

// ---- Lookups ----------------------------------------------------------------------------------------------------

cMultiProject* GetClipAt(int32_t index) {
    const cPointerArray& list = GetClipList();
    if (index < 0 || index >= list.Count()) {
        return nullptr;
    }
    return static_cast<cMultiProject*>(list[index]);
}

// Id 0 stands for the current clip, as id 0 stands for the current layer in FindLayerById.
cMultiProject* FindClipById(uint32_t id) {
    return id == 0 ? GetCurrentProject() : FindProjectById(id);
}

cLayer* GetFirstLayer(const cMultiProject* clip) {
    clip = ClipOrCurrent(clip);
    return clip != nullptr ? clip->FirstLayer() : nullptr;
}

cLayer* GetLastLayer(const cMultiProject* clip) {
    clip = ClipOrCurrent(clip);
    return clip != nullptr ? clip->LastLayer() : nullptr;
}

// The clip matters only when the layer is null. A given layer's own links are followed, whichever
// clip it is in, and the result is null past the end.
cLayer* GetNextLayer(const cMultiProject* clip, const cLayer* layer) {
    clip = ClipOrCurrent(clip);
    if (layer == nullptr && clip != nullptr) {
        layer = clip->mCurrentLayer;
    }
    return layer != nullptr ? NextLayer(layer) : nullptr;
}

cLayer* GetPreviousLayer(const cMultiProject* clip, const cLayer* layer) {
    clip = ClipOrCurrent(clip);
    if (layer == nullptr && clip != nullptr) {
        layer = clip->mCurrentLayer;
    }
    return layer != nullptr ? static_cast<cLayer*>(layer->previous) : nullptr;
}

cLayer* GetCurrentLayer(const cMultiProject* clip) {
    clip = ClipOrCurrent(clip);
    return clip != nullptr ? clip->mCurrentLayer : nullptr;
}

int32_t GetCurrentFrame(const cMultiProject* clip) {
    clip = ClipOrCurrent(clip);
    return clip != nullptr ? clip->mCurrentFrame : 0;
}

int32_t GetLayerFirstFrame(const cLayer* layer) {
    return FieldOfLayerOrCurrent(layer, &cLayer::mFirstFrame);
}

int32_t GetLayerLastFrame(const cLayer* layer) {
    return FieldOfLayerOrCurrent(layer, &cLayer::mLastFrame);
}

int32_t GetLayerType(const cLayer* layer) {
    return FieldOfLayerOrCurrent(layer, &cLayer::mType);
}

// Unlike GetLayerType, this takes a null layer from the given clip and not always from the current
// one.
uint32_t GetLayerFlags(const cMultiProject* clip, const cLayer* layer) {
    clip = ClipOrCurrent(clip);
    if (layer == nullptr && clip != nullptr) {
        layer = clip->mCurrentLayer;
    }
    return layer != nullptr ? layer->mFlags : 0;
}

int32_t GetLayerId(const cLayer* layer) {
    layer = ConstLayerOrCurrent(layer);
    return layer != nullptr ? layer->mId : 0;
}

// Null means "no layer" here and gives -1; GetLayerId would answer with the current layer's id.
int32_t GetLayerIdOrNone(const cLayer* layer) {
    return layer != nullptr ? layer->mId : -1;
}

double GetLayerDensity(const cLayer* layer) {
    layer = ConstLayerOrCurrent(layer);
    // Undoes the storage scale but not its truncation: 0.5 is stored as 127 and reads back as
    // about 0.498.
    return layer != nullptr ? layer->mDensity / 255.0 : 0.0;
}

// ---- List changes -----------------------------------------------------------------------------------------------

void DeleteLayer(cLayer* layer) {
    delete layer;
}

// The position names a gap in the list as it stands before the move. The function pushes no undo
// record and refreshes nothing.
int32_t MoveCurrentLayer(int32_t position, int32_t frameShift) {
    cMultiProject* clip = GetCurrentProject();
    // Membership is tested because GetLayerIndex would answer 0 for a layer outside the list, and
    // the move would then start from a wrong place.
    if (clip == nullptr || clip->mCurrentLayer == nullptr || clip->mLayers.Contains(clip->mCurrentLayer) == nullptr) {
        return 0;
    }
    cLayer* current = clip->mCurrentLayer;
    const int32_t index = cMultiProject::GetLayerIndex(clip, current);
    // Taking the layer out moves everything behind it forward by one. In A B C D, moving A to gap
    // 3 turns the 3 into 2, so the target is C and the result is B C A D.
    if (position > index) {
        --position;
    }
    // Both gaps beside the layer arrive here, the one behind it through the decrement above, and
    // the order stays as it is.
    if (position == index) {
        return 1;
    }
    cLayer* atIndex = cMultiProject::GetLayerAt(clip, index);
    // Looked up before unlinking, while the positions still hold; a position out of range ends the
    // call with the list untouched.
    cLayer* target = cMultiProject::GetLayerAt(clip, position);
    if (atIndex == nullptr || target == nullptr) {
        return 0;
    }
    cMultiProject::UnlinkLayer(clip, current);
    // `position` names the gap in front of the layer that held it before the move.
    cLayer* after = position < index ? static_cast<cLayer*>(target->previous) : target;
    cMultiProject::InsertLayerAfter(clip, after, current);
    current->mFirstFrame += frameShift;
    current->mLastFrame += frameShift;
    // Shifted together with the layer, so the playhead keeps its place relative to the layer's
    // frames.
    clip->mCurrentFrame += frameShift;
    return 1;
}

// ---- Current layer and frame -----------------------------------------------------------------------------------

namespace {

// Makes the layer and frame current without an undo entry: the pending change of the current image is saved first,
// then the new layer's edit image is loaded. 0 (and a cleared current image) when the frame shows nothing.
int32_t SwitchCurrentLayerAndFrame(cMultiProject* clip, cLayer* layer, int32_t frame) {
    if (clip->mCurrentLayer != layer || clip->mCurrentFrame != frame) {
        // Has to come before the two assignments below: the pending change belongs to the layer
        // and frame that are about to be left.
        SaveCurrentImageForUndo();
    }
    // Read before the switch; -1 stands for no previous layer.
    const int32_t previousType = clip->mCurrentLayer != nullptr ? clip->mCurrentLayer->mType : -1;
    const bool layerChanged = clip->mCurrentLayer != layer;
    clip->mCurrentLayer = layer;
    clip->mCurrentFrame = frame;
    const bool shown = cLayer::ResolveFrame(clip, layer, frame, nullptr, nullptr);
    // Reads layer and frame from the current clip, so both must be set by now and `clip` must be
    // that current clip.
    const int32_t loaded = LoadCurrentImageBuffer();
    nMainWindow::Hooks().NotifyActiveAnimPanel(frame);
    clip->InvalidateProxy();
    // The tools are refreshed for a change of layer type, not for each change of layer.
    if (layerChanged && layer->mType != previousType) {
        RefreshToolState(nullptr, previousType);
    }
    RefreshLayerPanel(false);
    RefreshCurrentImage(true);
    // Loading also succeeds when the frame shows nothing, because the image is just cleared;
    // `shown` turns that case into 0.
    return shown ? loaded : 0;
}

} // namespace

int32_t SelectLayerAndFrame(cLayer* layer, int32_t frame) {
    cMultiProject* clip = GetCurrentProject();
    // Only a layer of the current clip can become its current layer.
    if (layer == nullptr || clip == nullptr || clip->mLayers.Contains(layer) == nullptr) {
        return 0;
    }
    // Selecting what is already selected leaves no record, yet the switch below still reloads the
    // image and refreshes.
    if (layer != clip->mCurrentLayer || frame != clip->mCurrentFrame) {
        const bool layerChanges = layer != clip->mCurrentLayer;
        const int32_t opened = BeginUndoGroup();
        // Pushed before the switch, while the clip still holds the old layer and frame that the
        // record needs.
        PushLayerSelectionUndo(clip->mCurrentLayer, layer, clip->mCurrentFrame, frame);
        // The group is closed here only if BeginUndoGroup reported success.
        if (opened != 0) {
            EndUndoGroup(nBase::nUserInteraction::LocalizedText(layerChanges ? kTextSelectLayer : kTextSelectFrame));
        }
    }
    return SwitchCurrentLayerAndFrame(clip, layer, frame);
}

int32_t SelectFrame(int32_t frame) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr || clip->mCurrentLayer == nullptr) {
        return 0;
    }
    const int32_t opened = BeginUndoGroup();
    // The layer is the same on both sides, so the record describes a change of frame alone.
    PushLayerSelectionUndo(clip->mCurrentLayer, clip->mCurrentLayer, clip->mCurrentFrame, frame);
    if (opened != 0) {
        EndUndoGroup(nBase::nUserInteraction::LocalizedText(kTextSelectFrame));
    }
    return SwitchCurrentLayerAndFrame(clip, clip->mCurrentLayer, frame);
}

// Makes the same switch as SelectLayerAndFrame but pushes no selection record, and accepts null
// for the current layer.
int32_t GoToFrame(cLayer* layer, int32_t frame) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr) {
        return 0;
    }
    if (layer == nullptr) {
        layer = clip->mCurrentLayer;
    }
    if (layer == nullptr || clip->mLayers.Contains(layer) == nullptr) {
        return 0;
    }
    return SwitchCurrentLayerAndFrame(clip, layer, frame);
}

// The returned block belongs to the clip and is shared by its layers: the next call overwrites it,
// so a caller copies what it wants to keep and does not delete it.
cRGBABlock* GetLayerThumbnail(cMultiProject* clip, cLayer* layer, int32_t frame) {
    clip = const_cast<cMultiProject*>(ClipOrCurrent(clip));
    if (clip == nullptr) {
        return nullptr;
    }
    if (layer == nullptr) {
        layer = clip->mCurrentLayer;
    }
    if (layer == nullptr) {
        return nullptr;
    }
    // Made on first use and reused afterwards; it is not measured again here once it exists.
    if (clip->mThumbnail == nullptr) {
        int32_t width = 0;
        int32_t height = 0;
        FitClipSize(clip, kLayerThumbnailSide, width, height);
        clip->mThumbnail = new (std::nothrow) cRGBABlock(width, height);
        if (clip->mThumbnail == nullptr) {
            return nullptr;
        }
    }
    // The upper bound is raised to the first frame because std::clamp needs ordered bounds. For a
    // layer on frames 5 to 9, frame 12 becomes 9 and frame 2 becomes 5.
    frame = std::clamp(frame, layer->mFirstFrame, std::max(layer->mFirstFrame, layer->mLastFrame));
    layer->GetThumbnail(frame, *clip->mThumbnail);
    return clip->mThumbnail;
}

cLayer* PickLayerAtPoint(int32_t x, int32_t y) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr || x < 0 || x >= clip->mWidth || y < 0 || y >= clip->mHeight) {
        return nullptr;
    }
    // Other layers are decoded into a scratch image of their own; the composed display stays as it is.
    cRGBABlock scratch(clip->mWidth, clip->mHeight);
    cRGBABlock* current = GetCurrentImage();
    std::vector<cLayer*> hits;
    for (cLayer* layer = clip->FirstLayer(); layer != nullptr; layer = NextLayer(layer)) {
        // Hidden and locked layers cannot be picked.
        if ((layer->mFlags & (cLayer::kFlagHidden | cLayer::kFlagLocked)) != 0) {
            continue;
        }
        const cRGBABlock* image = nullptr;
        // The current layer is tested against the live image buffer, which needs no decoding. The
        // size test keeps x and y inside it; on a mismatch the layer is decoded like the others.
        if (layer == clip->mCurrentLayer && current != nullptr && current->Width() == clip->mWidth &&
            current->Height() == clip->mHeight) {
            image = current;
        } else if (scratch.HasPixels() && GetLayerImageAtFrame(clip, layer, clip->mCurrentFrame, scratch) != 0) {
            image = &scratch;
        }
        if (image != nullptr && image->At(x, y).a > kPickAlphaThreshold) {
            hits.push_back(layer);
        }
    }
    // No menu for zero or one hit; the question is asked only when there is a choice.
    if (hits.size() <= 1) {
        return hits.empty() ? nullptr : hits.front();
    }

    // Names, icons and hits are filled in the same order, so the index the menu returns can be
    // used on `hits`.
    cWStringList names;
    cPointerArray icons;
    int32_t checked = -1;
    for (size_t i = 0; i < hits.size(); ++i) {
        cLayer* layer = hits[i];
        names.Append(layer->mName.IsEmpty() ? nBase::nUserInteraction::LocalizedText(kNameLayer) : layer->mName);
        // The icon may be null when it could not be made; it is appended all the same to keep the
        // indexes in step.
        icons.Append(MakeMenuIcon(clip, layer, clip->mCurrentFrame));
        if (layer == clip->mCurrentLayer) {
            checked = int32_t(i);
        }
    }
    const int32_t chosen = nToolkit::Hooks().ShowPopupMenu(names, icons, checked);
    // The icons are owned here and must last until the menu has returned.
    for (int32_t i = 0; i < icons.Count(); ++i) {
        delete static_cast<cRGBABlock*>(icons[i]);
    }
    // An answer outside the list, such as a negative one, picks nothing.
    return chosen >= 0 && chosen < int32_t(hits.size()) ? hits[size_t(chosen)] : nullptr;
}

// ---- Images at a clip frame -------------------------------------------------------------------------------------

int32_t GetLayerImageAtFrame(cMultiProject* clip, cLayer* layer, int32_t frame, cRGBABlock& image) {
    return DecodeLayerAtFrame(clip, layer, frame, image, false);
}

int32_t GetLayerEditImageAtFrame(cMultiProject* clip, cLayer* layer, int32_t frame, cRGBABlock& image) {
    return DecodeLayerAtFrame(clip, layer, frame, image, true);
}

int32_t BlendLayerImageAtFrame(cMultiProject* clip, cLayer* layer, int32_t frame, cRGBABlock& image, double opacity) {
    cShownFrame shown;
    switch (ResolveShownFrame(clip, layer, frame, image, shown)) {
    case eShown::kRefused:
        return 0;
    case eShown::kNothing:
        // The image is left as it is, in contrast to decoding, which clears it: blending nothing
        // changes nothing.
        return 1;
    case eShown::kFrame:
        break;
    }
    const double scaled = std::trunc(opacity * 256.0);
    // The weight runs from 0 to 256, so 0.5 gives 128. The negated test sends negative values and
    // not-a-number to 0, and both limits are applied before the cast, which is undefined for a
    // value out of range.
    const int32_t weight = !(scaled > 0.0) ? 0 : (scaled > 256.0 ? 256 : static_cast<int32_t>(scaled));
    if (shown.reversed) {
        // BlendImageInto leaves no room to swap rows, so a reversed frame is decoded separately
        // and then blended row by row from its partners.
        cRGBABlock temporary(shown.clip->mWidth, shown.clip->mHeight);
        if (temporary.HasPixels()) {
            const int32_t result = shown.layer->GetImage(temporary, shown.frame);
            BlendSwappedFields(temporary, image, weight);
            return result;
        }
    }
    return shown.layer->BlendImageInto(image, shown.frame, weight);
}

// ---- Refresh steps ----------------------------------------------------------------------------------------------

int32_t BeginImageEdit() {
    nTools::Hooks().ToolContextChanged(nTools::kToolContextImageEdit);
    return cMultiProject::SaveImageForUndo(GetCurrentProject());
}

int32_t LoadCurrentImageBuffer() {
    cMultiProject* clip = GetCurrentProject();
    cRGBABlock* image = GetCurrentImage();
    if (clip == nullptr || image == nullptr) {
        return 0;
    }
    // The edit image is loaded, not the one for display, because this buffer is what editing works
    // on.
    const int32_t result = GetLayerEditImageAtFrame(clip, clip->mCurrentLayer, clip->mCurrentFrame, *image);
    // Brings the current image and its saved copy into agreement, so that later differences come
    // from changes made after this load.
    cRGBABlock::CopyIfSameSize(image, GetSavedCurrentImage());
    return result;
}

// The arguments are ignored: the image is reloaded for the layer and frame the clip already has.
void SetCurrentImageIndex(int32_t unused1, int32_t unused2) {
    (void)unused1;
    (void)unused2;
    LoadCurrentImageBuffer();
    cMultiProject* clip = GetCurrentProject();
    if (clip != nullptr) {
        nMainWindow::Hooks().NotifyActiveAnimPanel(clip->mCurrentFrame);
        clip->InvalidateProxy();
    }
}

int32_t RefreshCurrentImage(bool full) {
    // While screen updates are deferred, the wish is noted and 1 returned although nothing has
    // been composed.
    if (nToolkit::Hooks().AreScreenUpdatesDeferred()) {
        nMainWindow::Hooks().SetRefreshPending();
        return 1;
    }
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr) {
        return 0;
    }
    const int32_t result = nComposition::Hooks().PrepareCurrentFrame(clip);
    // The second step runs only after the frame was prepared, and only for a full refresh.
    if (result != 0 && full) {
        nComposition::Hooks().UpdateAll(clip);
    }
    return result;
}

void RefreshLayerPanel(bool full) {
    if (gLayerPanelSuspension > 0) {
        // The value of `full` is not kept; the redraw on resuming is a full one, which covers
        // either kind.
        gLayerPanelRefreshPending = 1;
        return;
    }
    SendViewEvent(GetCurrentProject(), cClipView::kEventFrameOrLayer);
    nMainWindow::Hooks().RedrawLayerPanels(full);
}

// Calls nest, and each needs its own ResumeLayerPanelRefresh; until the last one the panels stay
// undrawn.
void SuspendLayerPanelRefresh() {
    ++gLayerPanelSuspension;
}

void ResumeLayerPanelRefresh() {
    // A resume without a matching suspend is ignored, so the depth never goes below 0.
    if (gLayerPanelSuspension <= 0) {
        return;
    }
    // After two suspensions and three requests, the first resume does nothing visible and the
    // second causes one redraw.
    if (--gLayerPanelSuspension == 0 && gLayerPanelRefreshPending != 0) {
        gLayerPanelRefreshPending = 0;
        RefreshLayerPanel(true);
    }
}

// Renames without an undo record and does nothing when there is no current clip.
void RenameCurrentClip(const cWString& name) {
    if (cMultiProject* clip = GetCurrentProject()) {
        clip->mName = name;
        nMainWindow::Hooks().UpdateMainTitle();
    }
}
