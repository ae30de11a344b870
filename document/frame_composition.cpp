/*
 * Composes the picture of a clip's frame from its layers, for the display image and its views as
 * well as for images supplied by a caller. On the display path UpdateAll leads to UpdateRegion,
 * which composes through the layer blending stack when there is one and through ComposeLayers
 * otherwise, then applies the field display and has the views redraw. PrepareCurrentFrame settles
 * the global stencil masks first and rebuilds the stack after them. The other compositions walk
 * the layer list from the bottom up and draw into the caller's image. Hooks, callbacks and the
 * displayed current image are plain global pointers, which this code does not own.
 */
#include "document/frame_composition.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "document/camera_overlay.h"
#include "document/clip_views.h"
#include "document/drawing_recorder.h"
#include "document/image_data_blender.h"
#include "document/image_list.h"
#include "document/internal/edit_constants.h"
#include "document/internal/edit_support.h"
#include "document/layer.h"
#include "document/layer_blending.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/proxy_frame_key.h"
#include "document/view_overlay.h"
#include "foundation/parallel.h"
#include "foundation/system_info.h"
#include "foundation/user_interaction.h"
#include "image/blending_modes.h"
#include "image/compositing.h"
#include "image/mask_block.h"
#include "image/rect_ops.h"
#include "image/rgba_block.h"

namespace {

// While this is set, UpdateAll hands it the whole clip rectangle in place of calling UpdateRegion;
// null means the direct way.
tUpdateCallback gUpdateCallback = nullptr;

using nEditConstants::kDisplayFieldView1;
using nEditConstants::kDisplayFieldView2;
// Edge of a checkerboard square in pixels. It has to stay a power of two, because the colour is
// chosen by testing it as a bit of the coordinates.
constexpr int32_t kCheckerSquare = 16;
// Tool-context notices around dropping the stencil mask.
constexpr uint32_t kToolContextStencilDropping = 65547;
constexpr uint32_t kToolContextStencilDropped = 11;
constexpr double kStencilTurnSeconds = 0.01;
constexpr double kStencilPassSeconds = 0.1;

using nEditSupport::ClipOrCurrent;

using nEditSupport::NextLayer;

using nEditSupport::PreviousLayer;

// The range part of the visibility rule: a behaviour before (after) the layer shows frames outside it.
bool IsInRange(const cLayer* layer, int32_t frame) {
    // Each side is judged on its own: for a layer on frames 5 to 9, frame 4 passes only with a
    // behaviour before the layer, and frame 10 only with one after it.
    return (layer->mPreBehaviour != 0 || frame >= layer->mFirstFrame) &&
           (layer->mPostBehaviour != 0 || frame <= layer->mLastFrame);
}

// The stencil functions use IsInRange without this flag test, so a hidden stencil layer still
// takes part in the mask.
bool IsVisibleAt(const cLayer* layer, int32_t frame) {
    return (layer->mFlags & cLayer::kFlagHidden) == 0 && IsInRange(layer, frame);
}

// Density as a fraction, 255 giving 1.0, for the calls that take an opacity; DensityWeight serves
// those that take an integer weight.
double LayerOpacity(const cLayer* layer) {
    return layer->mDensity * (1.0 / 255.0);
}

// Density 0-255 as a blend weight 0-256 (255 is full strength).
int32_t DensityWeight(int32_t density) {
    // The division truncates: 128 gives 128 and 254 gives 254, while 255 gives exactly 256, so
    // full strength is reached by full density alone.
    return std::clamp(density, 0, 255) * 256 / 255;
}

// Compositions at clip size draw pixel for pixel without scaling, so an image of another size is
// turned down. The pixel test also catches an image whose memory could not be had.
bool FitsClip(const cRGBABlock& image, const cMultiProject* clip) {
    return image.HasPixels() && image.Width() == clip->mWidth && image.Height() == clip->mHeight;
}

using nEditSupport::BackgroundMode;

// Lays the clip's background (plain or checkerboard) behind the whole image.
void LayBackgroundBehind(cRGBABlock& image, const cMultiProject* clip) {
    cBackgroundSettings settings;
    settings.mColor1 = clip->mBackgroundColor1;
    settings.mColor2 = clip->mBackgroundColor2;
    settings.mFlags = int32_t(BackgroundMode(clip));
    ApplyBackground(&image, 0, 0, image.Width(), image.Height(), &settings);
}

void FillChecker(cRGBABlock& image, uint32_t color1, uint32_t color2) {
    for (int32_t y = 0; y < image.Height(); ++y) {
        cRGBAPixel* row = image.Row(y);
        for (int32_t x = 0; x < image.Width(); ++x) {
            // Rows in every second band of squares are shifted by one square before the bit is
            // tested. At x = 16, y = 0 the sum is 16 and gives color2; at x = 16, y = 16 it is 32
            // and gives color1.
            const uint32_t word = ((x + (y & kCheckerSquare)) & kCheckerSquare) != 0 ? color2 : color1;
            FillPixels32(row + x, 1, &word);
        }
    }
}

// The lowest byte becomes the first component and the highest the last, so 0xff000000 gives 0, 0,
// 0 with alpha 255.
cRGBAPixel PixelOfWord(uint32_t word) {
    return cRGBAPixel{uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)};
}

using nEditSupport::Mul255;

using nEditSupport::MultiplyByMask;

// The painted stencil's values multiplied into the mask (same formula, over the common area).
void MultiplyMasks(cMask8Block& mask, const cMask8Block& painted) {
    // Samples of the mask outside the common area keep their value.
    const int32_t width = std::min(mask.mWidth, painted.mWidth);
    const int32_t height = std::min(mask.mHeight, painted.mHeight);
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = mask.Row(y);
        const uint8_t* values = painted.Row(y);
        for (int32_t x = 0; x < width; ++x) {
            row[x] = Mul255(row[x], values[x]);
        }
    }
}

// Copies the common area from the top left corner; the rest of the destination keeps what it held.
void CopyMask(const cMask8Block& source, cMask8Block& destination) {
    const int32_t width = std::min(source.mWidth, destination.mWidth);
    const int32_t height = std::min(source.mHeight, destination.mHeight);
    cMask8Block::CopyRectTo(&source, 0, 0, &destination, 0, 0, width, height);
}

// Merges the image's alpha into the mask: m = max(m, a), or max(m, 255 - a) for a negative stencil layer.
void MergeAlpha(const cRGBABlock& image, cMask8Block& mask, bool inverted) {
    const int32_t width = std::min(image.Width(), mask.mWidth);
    const int32_t height = std::min(image.Height(), mask.mHeight);
    for (int32_t y = 0; y < height; ++y) {
        const cRGBAPixel* row = image.Row(y);
        uint8_t* values = mask.Row(y);
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t a = inverted ? uint8_t(255 - row[x].a) : row[x].a;
            // Taking the maximum makes the result independent of the layer order. An alpha of 200
            // counts as 55 on a negative layer, so a sample that already holds 80 stays at 80.
            values[x] = std::max(values[x], a);
        }
    }
}

// Null stands both for a display that is switched off and for no painted stencil, so callers need
// one test. The mask is borrowed from the tools and is not deleted here.
const cMask8Block* ActivePaintedStencil(const cMultiProject* clip) {
    if (clip == nullptr || !nTools::Hooks().IsStencilDisplayOn()) {
        return nullptr;
    }
    return nTools::Hooks().GetActivePaintedStencil(clip);
}

// Blends an image over the target with a paint mode, one band of rows per job on the worker pool.
struct cStandInBlend {
    const cRGBABlock* source;
    cRGBABlock* target;
    int32_t weight;
    int32_t mode;
};

// Both ends of the row range are included. The jobs share the description read-only and write
// different rows of the target, so they need no lock.
void BlendStandInRows(nOS::cParallelProcess* process, int32_t first, int32_t last, void* user) {
    (void)process;
    const auto* blend = static_cast<const cStandInBlend*>(user);
    for (int32_t y = first; y <= last; ++y) {
        ApplyBlendingModeSpanWithOpacity(blend->source->Row(y), blend->target->Row(y), blend->target->Width(),
                                         blend->weight, blend->mode);
    }
}

void BlendStandIn(const cRGBABlock& source, cRGBABlock& target, const cLayer* layer) {
    // The rows are read over the target's width, so a narrower source would be read past its end;
    // images of different size blend nothing.
    if (source.Width() != target.Width() || source.Height() != target.Height() || target.Height() <= 0) {
        return;
    }
    cStandInBlend blend{&source, &target, DensityWeight(layer->mDensity), layer->mBlendingMode};
    // The description lives on this function's stack, so the parallel run has to be over before
    // the function returns.
    nOS::RunParallelCallback(&BlendStandInRows, 0, target.Height() - 1, &blend);
}

// The frame over the background (or transparency), layer by layer from the bottom up. With a stand-in image, it
// takes the place of the current layer's stored image (the edits not committed yet).
//
// Consecutive layers that show a stored image are gathered and blended in one parallel run over rows of tiles
// (BlendImageLayers gives what blending them one by one gives); a stand-in, a layer whose fields are shown swapped
// and a layer without a stored list end the run and are blended on their own.
void ComposeLayers(cRGBABlock& image, cMultiProject* clip, int32_t frame, uint32_t flags, const cRGBABlock* standIn) {
    if ((flags & kComposeWithBackground) != 0) {
        clip->FillBackground(image);
    } else {
        image.Clear();
    }
    std::vector<cImageBlendLayer> run;
    // Gathered layers are not in the image until this runs. Anything that draws directly into the
    // image must call it first, or the layers below would be blended on top.
    auto flush = [&] {
        if (!run.empty()) {
            BlendImageLayers(&image, run.data(), int32_t(run.size()));
            run.clear();
        }
    };
    auto blend = [&](cLayer* layer) {
        if (standIn != nullptr && layer == clip->mCurrentLayer) {
            flush();
            BlendStandIn(*standIn, image, layer);
            return;
        }
        int32_t shown = 0;
        bool reversed = false;
        if (!cLayer::ResolveFrame(clip, layer, frame, &shown, &reversed)) {
            return;
        }
        cImageList* list = layer->GetShownList();
        if (list == nullptr || reversed) {
            flush();
            BlendLayerImageAtFrame(clip, layer, frame, image, LayerOpacity(layer));
            return;
        }
        // An Image layer has its picture at entry 0 whatever the frame. On other layers the entry
        // counts from the first frame: frame 12 of a layer that starts at 10 is entry 2.
        const int32_t position = layer->mType == cLayer::kTypeImage ? 0 : shown - layer->mFirstFrame;
        run.push_back(cImageBlendLayer{list, position, DensityWeight(layer->mDensity), layer->mBlendingMode});
    };
    // With one layer displayed, the current layer is drawn without the visibility test, so its
    // hidden flag does not count here.
    if (clip->mAllLayersDisplay == 0) {
        if (clip->mCurrentLayer != nullptr) {
            blend(clip->mCurrentLayer);
            flush();
        }
        return;
    }
    bool erased = false;
    // The last layer in the list is the bottom one, so walking backwards blends each layer over
    // those beneath it.
    for (cLayer* layer = clip->LastLayer(); layer != nullptr; layer = PreviousLayer(layer)) {
        if (!IsVisibleAt(layer, frame)) {
            continue;
        }
        erased = erased || layer->mBlendingMode == kBlendErase;
        blend(layer);
    }
    flush();
    // An Erase layer cut through the background: it is laid again behind the result.
    if (erased && (flags & kComposeWithBackground) != 0) {
        LayBackgroundBehind(image, clip);
    }
}

} // namespace

// ---- Update callback --------------------------------------------------------------------------------------------

void SetUpdateCallback(tUpdateCallback callback) {
    gUpdateCallback = callback;
}

tUpdateCallback GetUpdateCallback() {
    return gUpdateCallback;
}

namespace nLayerBlending {
namespace {
cLayerBlendingHooks* gInstalled = nullptr;
} // namespace
// Gives the installed hooks or, without any, the stack's own, so callers get a usable reference
// without testing for null. Installing null brings the default back.
cLayerBlendingHooks& Hooks() {
    return gInstalled != nullptr ? *gInstalled : StackHooks();
}
void InstallHooks(cLayerBlendingHooks* hooks) {
    gInstalled = hooks;
}
} // namespace nLayerBlending

// The neighbour defaults of the clip core: the clip's own region update.
int32_t nComposition::cCompositionHooks::PrepareCurrentFrame(cMultiProject* clip) {
    // The free function works on the current project alone, so another clip is answered with 1 and
    // no work. The leading colons are needed because the plain name would find this method.
    return clip == GetCurrentProject() ? ::PrepareCurrentFrame() : 1;
}

void nComposition::cCompositionHooks::UpdateAll(cMultiProject* clip) {
    if (clip != nullptr) {
        clip->UpdateAll();
    }
}

void nComposition::cCompositionHooks::InvalidateVideoOutput(cMultiProject* clip) {
    if (clip != nullptr) {
        clip->ResendVideoOutput();
    }
}

// ---- Region update ----------------------------------------------------------------------------------------------

void cMultiProject::UpdateRegion(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags) {
    if (AreViewUpdatesFrozen()) {
        return;
    }
    // Widen to whole tiles (rounding towards minus infinity), then clip to the clip.
    constexpr int64_t kTileMask = ~int64_t(kCompositionTile - 1);
    // Clearing the low bits rounds down for negative values too, as long as the tile size is a
    // power of two. With tiles of 64, x = 70 and width 10 would become 64 to 128, and x = -5 would
    // start at -64. The sums are 64-bit so that x + width cannot overflow.
    int64_t left = int64_t(x) & kTileMask;
    int64_t top = int64_t(y) & kTileMask;
    const int64_t right = (int64_t(x) + width + kCompositionTile - 1) & kTileMask;
    const int64_t bottom = (int64_t(y) + height + kCompositionTile - 1) & kTileMask;
    int64_t w = right - left;
    int64_t h = bottom - top;
    if (w <= 0 || h <= 0) {
        return;
    }
    // Once the left edge is moved to 0 the width equals the right edge; a rectangle from -64 to 64
    // keeps 64 columns. One that ends at or before 0 lies outside the clip.
    if (left < 0) {
        left = 0;
        w = right;
        if (right <= 0) {
            return;
        }
    }
    if (top < 0) {
        top = 0;
        h = bottom;
        if (bottom <= 0) {
            return;
        }
    }
    if (left + w >= mWidth) {
        if (left >= mWidth) {
            return;
        }
        // At the far edge the last tile may be cut short, so the width need not be a whole number
        // of tiles.
        w = mWidth - left;
    }
    if (top + h >= mHeight) {
        if (top >= mHeight) {
            return;
        }
        h = mHeight - top;
    }
    const int32_t rx = int32_t(left);
    const int32_t ry = int32_t(top);
    const int32_t rw = int32_t(w);
    const int32_t rh = int32_t(h);

    // Views get the caller's flags except when flag 1 is set: then nothing is composed, just the
    // field display is applied to the picture already there, and the views are passed 0.
    uint32_t viewFlags = flags;
    cRGBABlock* display = GetDisplayBuffer();
    if (mIsCurrent == 0 || GetCurrentProject() != this) {
        // A clip that is not current has no current image: its whole frame is composed from the stored layers.
        if (display != nullptr) {
            ComposeProjectFrame(*display, this, mCurrentFrame, kComposeWithBackground);
        }
    } else if ((flags & 1) != 0) {
        ApplyFieldDisplay(rx, ry, rw, rh);
        viewFlags = 0;
    } else {
        if (display != nullptr) {
            if (nLayerBlending::Hooks().HasStack(this)) {
                nLayerBlending::Hooks().ComposeRect(this, display, DisplayedCurrentImage(), rx, ry, rw, rh);
            } else if (FitsClip(*display, this)) {
                // A current image that does not have the clip's size cannot stand in; null then
                // makes ComposeLayers use the stored image of the current layer.
                const cRGBABlock* current = DisplayedCurrentImage();
                ComposeLayers(*display, this, mCurrentFrame, kComposeWithBackground,
                              current != nullptr && FitsClip(*current, this) ? current : nullptr);
            }
        }
        // Flag 8 leaves the composed rows as they are, without the field display.
        if ((flags & 8) == 0) {
            ApplyFieldDisplay(rx, ry, rw, rh);
        }
    }

    cClipView* pointer = GetPointerView();
    for (cIntrusiveNode* node = mViews.Head(); node != nullptr;) {
        // The next node is read before the view is called, so the walk does not depend on the
        // view's links afterwards.
        cIntrusiveNode* next = node->next;
        cClipView* view = static_cast<cClipView*>(node);
        // A deferred view just enlarges its pending rectangle, unless it is the pointer view,
        // which is drawn at once. Flag 4 passes over zoom windows, but a deferred zoom window
        // still collects the rectangle.
        if ((view->mEventMask & cClipView::kEventDeferred) != 0 && view != pointer) {
            view->GrowPendingRect(rx, ry, rw, rh);
        } else if ((view->mKind & cClipView::kKindZoomWindow) == 0 || (flags & 4) == 0) {
            view->RedrawRegion(rx, ry, rw, rh, viewFlags);
        }
        node = next;
    }
}

namespace {
// Shown in place of the global current image while it is set. The image is borrowed, so whoever
// sets it has to set null again before the image goes away.
const cRGBABlock* gDisplayedCurrentImage = nullptr;
} // namespace

void SetDisplayedCurrentImage(const cRGBABlock* image) {
    gDisplayedCurrentImage = image;
}

const cRGBABlock* DisplayedCurrentImage() {
    return gDisplayedCurrentImage != nullptr ? gDisplayedCurrentImage : GetCurrentImage();
}

namespace {

// The display image a composition of windows of the clip goes into, or null (nothing to do) unless the clip is
// current with its stack and view updates are not frozen.
cRGBABlock* DisplayForWindows(cMultiProject* clip) {
    if (AreViewUpdatesFrozen() || clip->mIsCurrent == 0 || GetCurrentProject() != clip) {
        return nullptr;
    }
    cRGBABlock* display = clip->GetDisplayBuffer();
    return display != nullptr && nLayerBlending::Hooks().HasStack(clip) ? display : nullptr;
}

} // namespace

// Composes through the stack alone: no field display is applied and no view is redrawn. False
// means that there was no display to compose into or that the stack did not compose the window.
bool cMultiProject::ComposeDisplayWindow(int32_t x, int32_t y, int32_t width, int32_t height) {
    cRGBABlock* display = DisplayForWindows(this);
    return display != nullptr &&
           nLayerBlending::Hooks().ComposeWindow(this, display, DisplayedCurrentImage(), x, y, width, height);
}

bool cMultiProject::ComposeDisplayWindows(const cPixelWindow* windows, int32_t count) {
    cRGBABlock* display = DisplayForWindows(this);
    return display != nullptr &&
           nLayerBlending::Hooks().ComposeWindows(this, display, DisplayedCurrentImage(), windows, count);
}

void cMultiProject::UpdateAll() {
    // Cleared before the work, so a request raised during the update stays pending for the next
    // turn of the main loop.
    mFullUpdatePending = 0;
    if (nMainWindow::Hooks().IsQuitting()) {
        return;
    }
    nTools::Hooks().ClearChangedArea();
    // With a callback in place, redrawing is left to it entirely; the recorder below is told in
    // both cases, after the picture has been handled.
    if (gUpdateCallback != nullptr) {
        gUpdateCallback(0, 0, mWidth, mHeight);
    } else {
        UpdateRegion(0, 0, mWidth, mHeight, 0);
    }
    if (mDrawingRecorder != nullptr) {
        mDrawingRecorder->OnImageChanged(0, 0, mWidth, mHeight, 0);
    }
}

void cMultiProject::ApplyFieldDisplay(int32_t x, int32_t y, int32_t width, int32_t height) {
    const uint32_t fields = nMainWindow::Hooks().GetDisplayFlags() & (kDisplayFieldView1 | kDisplayFieldView2);
    // The field display needs exactly one of the two bits. With neither or both the full frame is
    // shown and nothing is copied.
    if (fields != kDisplayFieldView1 && fields != kDisplayFieldView2) {
        return;
    }
    cRGBABlock* display = GetDisplayBuffer();
    if (display == nullptr || !display->HasPixels()) {
        return;
    }
    // Clipped to the buffer, so a rectangle from outside never reaches past it.
    const int32_t x0 = std::max(x, 0);
    const int32_t x1 = int32_t(std::min<int64_t>(int64_t(x) + width, display->Width()));
    const int32_t y1 = int32_t(std::min<int64_t>(int64_t(y) + height, display->Height()));
    if (x1 <= x0) {
        return;
    }
    // Rows are handled in pairs, each odd row with the even one above it. For y = 4 and height 3,
    // r starts at 5 and treats rows 4 and 5; row 6 has no partner inside the rectangle and stays.
    // For y = 5 the pair still reaches back to row 4.
    for (int32_t r = std::max(y, 1) | 1; r < y1; r += 2) {
        cRGBAPixel* odd = display->Row(r) + x0;
        cRGBAPixel* even = display->Row(r - 1) + x0;
        // One row of the pair is copied over the other. Both are equal afterwards, so applying
        // this again to the same rows changes nothing.
        if (fields == kDisplayFieldView1) {
            CopyPixels32(even, odd, x1 - x0);
        } else {
            CopyPixels32(odd, even, x1 - x0);
        }
    }
}

// Recomposes the whole display image but redraws no view. The field display checks the image
// itself, so it can be called outside the test above it.
void cMultiProject::RecomposeThroughStack() {
    cRGBABlock* display = GetDisplayBuffer();
    if (display != nullptr && nLayerBlending::Hooks().HasStack(this)) {
        nLayerBlending::Hooks().ComposeRect(this, display, DisplayedCurrentImage(), 0, 0, mWidth, mHeight);
    }
    ApplyFieldDisplay(0, 0, mWidth, mHeight);
}

void cMultiProject::PrepareLayerBlending() {
    RebuildBlendingStack(GetDisplayBuffer());
}

void cMultiProject::RebuildBlendingStack(cRGBABlock* workImage) {
    // The out-of-peg worker thread rebuilds the stack too: creation and rebuild are one step under one lock.
    static std::recursive_mutex lock;
    // The lock is recursive, so a rebuild that comes back here on the same thread does not block
    // itself.
    std::lock_guard<std::recursive_mutex> guard(lock);
    nLayerBlending::Hooks().Rebuild(this, workImage);
}

void cMultiProject::ResendVideoOutput() {
    if (mVideoOutput != nullptr) {
        mVideoOutput->WholeClipChanged();
    }
}

// Gathers what decides the look of a frame: the content identity, opacity, blending mode and field
// flag of each image, in list order from the top, and the background colours. Frames that hold the
// same images in the same way therefore give the same key.
void cMultiProject::CollectFrameImages(int32_t frame, cProxyFrameKey& out) const {
    out.mItems.Clear();
    out.mBackground1 = 0;
    out.mBackground2 = 0;
    const bool allLayers = mAllLayersDisplay != 0;
    tImageRefList references;
    tLayerStack visited;
    // With one layer displayed the loop runs once, for the current layer, and the hidden flag is
    // not asked; the background values then stay 0.
    for (cLayer* layer = allLayers ? FirstLayer() : mCurrentLayer; layer != nullptr;
         layer = allLayers ? NextLayer(layer) : nullptr) {
        if (allLayers && (layer->mFlags & cLayer::kFlagHidden) != 0) {
            continue;
        }
        int32_t resolved = 0;
        bool reversed = false;
        if (!cLayer::ResolveFrame(this, layer, frame, &resolved, &reversed)) {
            continue;
        }
        // The two lists are reused for speed and have to be emptied for each layer, or the
        // references of one layer would be added again under the next.
        references.Clear();
        visited.Clear();
        cLayer::CollectImageRefs(layer, resolved, references, visited, LayerOpacity(layer));
        for (int32_t i = 0; i < references.Count(); ++i) {
            const cImageRef& reference = references[i];
            cProxyFrameKey::cItem item;
            item.mContentAUID = reference.mList->GetContentAUID(reference.mList->FindImageId(reference.mUniqueId));
            item.mOpacity = static_cast<float>(reference.mOpacity);
            item.mBlendingMode = reference.mBlendingMode;
            // Two swaps cancel out: an image with its field flag set on a layer shown reversed
            // gives 0, and either one alone gives 1.
            item.mFieldFlag = static_cast<uint8_t>((reference.mFieldFlag != 0) != reversed ? 1 : 0);
            out.mItems.Append(item);
        }
    }
    if (allLayers) {
        switch (BackgroundMode(this)) {
        case kBackgroundPlain:
            out.mBackground1 = static_cast<int32_t>(mBackgroundColor1);
            // The plain background shows one colour, so that colour goes into both values; a
            // change of the second clip colour then leaves the key as it is.
            out.mBackground2 = static_cast<int32_t>(mBackgroundColor1);
            break;
        case kBackgroundChecker:
            out.mBackground1 = static_cast<int32_t>(mBackgroundColor1);
            out.mBackground2 = static_cast<int32_t>(mBackgroundColor2);
            break;
        default:
            break;
        }
    }
}

// One turn of the main loop for the current clip: a pending full update first, then a slice of the
// stencil animation. The place reached is kept in the clip, so a pass can spread over several
// turns.
void RunClipMainLoopStep(cMultiProject* clip) {
    if (clip == nullptr || clip != GetCurrentProject()) {
        return;
    }
    if (clip->mFullUpdatePending != 0) {
        clip->UpdateAll();
    }
    // The animated stencil overlay: a pass over the rows at most every 0.1 s, spending at most 10 ms per turn. Timed
    // on the monotonic clock, so a change of the wall clock never stalls it.
    if (nMainWindow::Hooks().IsMinimised() || ActivePaintedStencil(clip) == nullptr) {
        return;
    }
    const double now = nOS::GetMonotonicTime();
    if (now < clip->mStencilNextTime) {
        return;
    }
    // Row 0 marks the start of a pass. The phase moves on only there, so all the rows of one pass
    // are drawn with the same phase even when it takes several turns.
    if (clip->mStencilRow <= 0) {
        clip->mStencilRow = 0;
        ++clip->mStencilPhase;
    }
    const double stop = now + kStencilTurnSeconds;
    while (clip->mStencilRow < clip->mHeight) {
        nTools::Hooks().DrawStencilOverlayRow(clip, clip->mStencilRow++, clip->mStencilPhase);
        // The time is checked after the row is drawn, so each turn advances by at least one row,
        // however slow the drawing is.
        if (nOS::GetMonotonicTime() >= stop) {
            break;
        }
    }
    if (clip->mStencilRow >= clip->mHeight) {
        // The next pass is due 0.1 s after the last due time, but not in the past. Due at 10.0 and
        // done at 10.03, the next is due at 10.1; done at 10.25, it is due at 10.25, so late
        // passes are not made up in a burst.
        clip->mStencilNextTime = std::max(clip->mStencilNextTime + kStencilPassSeconds, nOS::GetMonotonicTime());
        clip->mStencilRow = 0;
    }
}

namespace {

// Drawn after the other overlays in RedrawOverlays; null draws nothing.
tTimelineOverlayHook gTimelineOverlay = nullptr;

} // namespace

void RunClipIdleStep(cMultiProject* clip) {
    if (clip == nullptr) {
        return;
    }
    if (clip->mRedrawPending != 0 && clip->mViews.Head() != nullptr) {
        clip->RedrawOverlays();
    }
    // Cleared even when the clip has no view, so a request made meanwhile is dropped and not kept
    // for a later view.
    clip->mRedrawPending = 0;
}

void cMultiProject::RedrawOverlays() {
    // Each view drops its overlay drawing and redraws its canvas; the overlays are then drawn anew.
    Clear();
    for (cIntrusiveNode* node = mViews.Head(); node != nullptr;) {
        cIntrusiveNode* next = node->next;
        static_cast<cClipView*>(node)->Invalidate();
        node = next;
    }
    // The stencil overlay was dropped with the rest, so all its rows are drawn at once in the
    // present phase, without waiting for the main loop to reach them and without moving the
    // animation on.
    for (int32_t row = 0; row < mHeight; ++row) {
        nTools::Hooks().DrawStencilOverlayRow(this, row, mStencilPhase);
    }
    // The clip itself serves as the drawing context here; other callers can pass another one.
    DrawOverlays(*this);
    DrawGhostLines(this);
    nTools::Hooks().RedrawClipOverlays(this);
    if (gTimelineOverlay != nullptr) {
        gTimelineOverlay(this);
    }
}

void SetTimelineOverlayHook(tTimelineOverlayHook hook) {
    gTimelineOverlay = hook;
}

void cMultiProject::DrawOverlays(cHudContext& hud) {
    DrawCurrentCameraOverlay(hud);
    if (mGuidelines != nullptr) {
        nGuidelines::Hooks().DrawList(*mGuidelines, *this, hud);
    }
}

namespace {

// Reads the colours of whichever clip is current at the time of the call, so the lookup is
// installed once and need not follow a change of clip. Without a clip both are 0.
void CurrentClipBackground(uint32_t* color1, uint32_t* color2) {
    const cMultiProject* clip = GetCurrentProject();
    *color1 = clip != nullptr ? clip->mBackgroundColor1 : 0;
    *color2 = clip != nullptr ? clip->mBackgroundColor2 : 0;
}

} // namespace

void InstallClipBackgroundLookup() {
    SetClipBackgroundLookup(&CurrentClipBackground);
}

// ---- Stencil ----------------------------------------------------------------------------------------------------

bool HasStencilLayersAt(int32_t frame) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr || !nTools::Hooks().IsStencilDisplayOn()) {
        return false;
    }
    for (cLayer* layer = clip->FirstLayer(); layer != nullptr; layer = NextLayer(layer)) {
        // The hidden flag is left out on purpose of the rule here: a stencil layer masks by its
        // frame range and behaviours alone.
        if ((layer->mFlags & cLayer::kFlagStencil) != 0 && IsInRange(layer, frame)) {
            return true;
        }
    }
    return false;
}

bool IsPaintedStencilActive() {
    return ActivePaintedStencil(GetCurrentProject()) != nullptr;
}

bool IsStencilActiveAt(int32_t frame) {
    return IsPaintedStencilActive() || HasStencilLayersAt(frame);
}

bool IsStencilActive() {
    cMultiProject* clip = GetCurrentProject();
    return clip != nullptr && IsStencilActiveAt(clip->mCurrentFrame);
}

// Renews the two global masks for the current frame. The alpha of the stencil layers is collected
// in the work mask, copied to the stencil mask and there multiplied by the painted stencil, so the
// work mask keeps the layers' share alone. Returns 0 without a clip or when memory runs out.
int32_t BuildStencilMask(cRGBABlock* scratch) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr) {
        return 0;
    }
    const int32_t frame = clip->mCurrentFrame;
    cMask8Block* mask = GetStencilMask();
    cMask8Block* work = GetStencilWorkMask();
    if (mask != nullptr && (mask->mWidth != clip->mWidth || mask->mHeight != clip->mHeight)) {
        delete mask;
        mask = nullptr;
    }
    if (mask == nullptr) {
        mask = new (std::nothrow) cMask8Block(clip->mWidth, clip->mHeight, 1);
        if (mask != nullptr && !mask->HasSamples()) {
            delete mask;
            mask = nullptr;
        }
    } else {
        mask->Clear();
    }
    // Stored at once, also when it is null: the old mask may have been deleted above, and the
    // global pointer must not go on naming it.
    SetStencilMasks(mask, work);
    if (mask == nullptr) {
        return 0;
    }
    const cMask8Block* painted = ActivePaintedStencil(clip);
    if (HasStencilLayersAt(frame)) {
        if (work != nullptr && (work->mWidth != clip->mWidth || work->mHeight != clip->mHeight)) {
            delete work;
            work = nullptr;
        }
        if (work == nullptr) {
            work = new (std::nothrow) cMask8Block(clip->mWidth, clip->mHeight, 1);
            if (work != nullptr && !work->HasSamples()) {
                delete work;
                work = nullptr;
            }
        } else {
            work->Clear();
        }
        // The same rule holds for the work mask: the new pointer, or null, is stored before
        // anything can return.
        SetStencilMasks(mask, work);
        if (work == nullptr) {
            return 0;
        }
        // Without a usable scratch image the layers are rendered into one of our own.
        std::unique_ptr<cRGBABlock> own;
        cRGBABlock* image = scratch;
        // A scratch image that fits is overwritten by each layer in turn, so the caller must not
        // need its contents afterwards.
        if (image == nullptr || !FitsClip(*image, clip)) {
            own.reset(new (std::nothrow) cRGBABlock(clip->mWidth, clip->mHeight));
            image = own.get();
            if (image == nullptr || !image->HasPixels()) {
                return 0;
            }
        }
        for (cLayer* layer = clip->FirstLayer(); layer != nullptr; layer = NextLayer(layer)) {
            if ((layer->mFlags & cLayer::kFlagStencil) == 0 || !IsInRange(layer, frame)) {
                continue;
            }
            if (GetLayerImageAtFrame(clip, layer, frame, *image) != 0) {
                MergeAlpha(*image, *work, (layer->mFlags & cLayer::kFlagStencilInverted) != 0);
            }
        }
        CopyMask(*work, *mask);
        // The painted stencil comes last, as a factor on the merged layers; merging it with them
        // would let it add to the mask instead.
        if (painted != nullptr) {
            MultiplyMasks(*mask, *painted);
        }
    } else {
        // Without stencil layers the work mask has no use, so it is freed and its global pointer
        // reset; the painted stencil then goes into the mask unchanged.
        delete work;
        SetStencilMasks(mask, nullptr);
        if (painted != nullptr) {
            CopyMask(*painted, *mask);
        }
    }
    return 1;
}

// Builds a mask of the image's size for any frame without touching the global ones. The caller has
// to delete it; null means there is no stencil at the frame or no memory. The image is the render
// target for the layers and loses its contents.
cMask8Block* BuildStencilMaskForFrame(cRGBABlock& image, int32_t frame) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr) {
        return nullptr;
    }
    const cMask8Block* painted = ActivePaintedStencil(clip);
    auto newMask = [&]() -> cMask8Block* {
        auto* mask = new (std::nothrow) cMask8Block(image.Width(), image.Height(), 1);
        if (mask != nullptr && !mask->HasSamples()) {
            delete mask;
            mask = nullptr;
        }
        if (mask == nullptr) {
            nBase::nUserInteraction::WarningDefault();
        }
        return mask;
    };
    if (HasStencilLayersAt(frame)) {
        cMask8Block* mask = newMask();
        if (mask == nullptr) {
            return nullptr;
        }
        const cRGBABlock* current = GetCurrentImage();
        for (cLayer* layer = clip->FirstLayer(); layer != nullptr; layer = NextLayer(layer)) {
            if ((layer->mFlags & cLayer::kFlagStencil) == 0 || !IsInRange(layer, frame)) {
                continue;
            }
            // Changes not yet written back to the current layer exist in the current image alone,
            // so that image is used when it belongs to this frame. An Image layer has the same
            // picture at each frame, so there the frame need not match. The sizes must match
            // because the pixels are copied one to one.
            const bool useCurrent = layer == clip->mCurrentLayer &&
                                    (frame == clip->mCurrentFrame || layer->mType == cLayer::kTypeImage) &&
                                    layer->mType != cLayer::kTypeScribbles && current != nullptr &&
                                    current->Width() == image.Width() && current->Height() == image.Height();
            if (useCurrent) {
                cRGBABlock::CopyPixelsTo(current, &image);
            } else if (GetLayerImageAtFrame(clip, layer, frame, image) == 0) {
                continue;
            }
            MergeAlpha(image, *mask, (layer->mFlags & cLayer::kFlagStencilInverted) != 0);
        }
        if (painted != nullptr) {
            MultiplyMasks(*mask, *painted);
        }
        return mask;
    }
    if (painted != nullptr) {
        cMask8Block* mask = newMask();
        if (mask != nullptr) {
            CopyMask(*painted, *mask);
        }
        return mask;
    }
    return nullptr;
}

// Brings the stencil state and the blending stack into line with the current frame. The steps
// depend on their order: stale masks are dropped, needed ones are built, the stencil flag is set
// to match, and the stack is rebuilt last.
int32_t PrepareCurrentFrame() {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr) {
        return 1;
    }
    const int32_t frame = clip->mCurrentFrame;
    const bool layers = HasStencilLayersAt(frame);
    const bool build = IsPaintedStencilActive() || layers;
    if (!build && GetStencilMask() != nullptr) {
        // Only an existing mask is dropped, so the tools are not told of a change on every refresh.
        nTools::Hooks().ToolContextChanged(kToolContextStencilDropping);
        delete GetStencilMask();
        SetStencilMasks(nullptr, GetStencilWorkMask());
        nTools::Hooks().ToolContextChanged(kToolContextStencilDropped);
    }
    // The work mask serves stencil layers alone, so it goes as soon as the frame has none, even if
    // a painted stencil remains active.
    if (!layers) {
        delete GetStencilWorkMask();
        SetStencilMasks(GetStencilMask(), nullptr);
    }
    if (build) {
        // The display image is lent as scratch, so its picture may be overwritten here and has to
        // be composed again before it is shown.
        BuildStencilMask(clip->GetDisplayBuffer());
    }
    nImageFormats::Hooks().SetImageFlags(nImageFormats::kImageFlagStencil, build);
    // The rebuild is also given the display image as its work image, so it has to wait until the
    // mask building has finished with it.
    clip->PrepareLayerBlending();
    return 1;
}

// ---- Composition ------------------------------------------------------------------------------------------------

int32_t ComposeProjectFrame(cRGBABlock& image, cMultiProject* clip, int32_t frame, uint32_t flags) {
    clip = ClipOrCurrent(clip);
    if (clip == nullptr || !FitsClip(image, clip)) {
        return 0;
    }
    cMask8Block* mask = nullptr;
    if ((flags & kComposeApplyStencil) != 0) {
        // This has to come before the composition: the mask is built by rendering layers into the
        // same image, which would wipe out a finished picture.
        mask = BuildStencilMaskForFrame(image, frame);
    }
    ComposeLayers(image, clip, frame, flags, nullptr);
    if (mask != nullptr) {
        MultiplyByMask(image, *mask);
        delete mask;
    }
    return 1;
}

// Gives the colour of one picture pixel of the current clip, background included. The work image
// is shared by all calls, so they must not run at the same time.
bool ComposePicturePixel(int32_t x, int32_t y, cRGBAPixel& pixel) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr || x < 0 || y < 0 || x >= clip->mWidth || y >= clip->mHeight) {
        return false;
    }
    // One work image of the clip's size, kept for the next pixel.
    static std::unique_ptr<cRGBABlock> work;
    if (work == nullptr || !FitsClip(*work, clip)) {
        work.reset(new (std::nothrow) cRGBABlock(clip->mWidth, clip->mHeight));
        if (work == nullptr || !work->HasPixels()) {
            work.reset();
            return false;
        }
    }
    // Taken from the global current image itself, so an image set for display by
    // SetDisplayedCurrentImage does not affect the colour.
    const cRGBABlock* current = GetCurrentImage();
    if (current != nullptr && !FitsClip(*current, clip)) {
        current = nullptr;
    }
    // The stack can be asked for one pixel; without it the whole frame is composed for each call.
    // After the first way only the pixel at x, y is up to date in the work image.
    if (nLayerBlending::Hooks().HasStack(clip)) {
        nLayerBlending::Hooks().ComposeRect(clip, work.get(), current, x, y, 1, 1);
    } else {
        ComposeLayers(*work, clip, clip->mCurrentFrame, kComposeWithBackground, current);
    }
    pixel = work->At(x, y);
    return true;
}

namespace {

// Composes the visible layers from `from` up towards the top layer, stopping before `stop`: the first one is
// rendered (and faded by its density), the others blended over it at their opacity.
bool ComposeLayerRun(cRGBABlock& image, cMultiProject* clip, int32_t frame, cLayer* from, const cLayer* stop) {
    bool composed = false;
    for (cLayer* layer = from; layer != nullptr && layer != stop; layer = PreviousLayer(layer)) {
        if (!IsVisibleAt(layer, frame)) {
            continue;
        }
        // The first visible layer is rendered straight into the image, which replaces the old
        // contents, so its blending mode is not applied. Its density is then worked in by scaling,
        // a step that full density does not need.
        if (!composed) {
            GetLayerImageAtFrame(clip, layer, frame, image);
            if (layer->mDensity < 255) {
                image.ScaleByOpacity(DensityWeight(layer->mDensity));
            }
            composed = true;
        } else {
            BlendLayerImageAtFrame(clip, layer, frame, image, LayerOpacity(layer));
        }
    }
    return composed;
}

} // namespace

int32_t ComposeLayersBelow(cRGBABlock& image, cMultiProject* clip, int32_t frame, cLayer* layer, uint32_t flags) {
    clip = ClipOrCurrent(clip);
    if (clip == nullptr || !FitsClip(image, clip)) {
        return 0;
    }
    bool composed = false;
    if (clip->mAllLayersDisplay != 0 && clip->HasLayers()) {
        // The given layer itself is left out. It is merely compared with the layers met, so with
        // null or a layer of another list the run goes on to the top.
        composed = ComposeLayerRun(image, clip, frame, clip->LastLayer(), layer);
    }
    // When no layer was drawn the image still holds the caller's old pixels, so it is cleared
    // before the background goes in.
    if (!composed) {
        image.Clear();
    }
    if ((flags & kComposeWithBackground) != 0) {
        // The background can go in only after the run, because the first layer of the run replaces
        // whatever is in the image.
        LayBackgroundBehind(image, clip);
    }
    return 1;
}

int32_t ComposeLayersAbove(cRGBABlock& image, cMultiProject* clip, int32_t frame, cLayer* layer, uint32_t flags) {
    clip = ClipOrCurrent(clip);
    if (clip == nullptr || !FitsClip(image, clip)) {
        return 0;
    }
    bool composed = false;
    // Here the walk starts from the layer's own neighbour, so the layer must belong to this clip's
    // list; otherwise the walk would follow other links. The top layer has nothing above it and
    // gives an empty result.
    const bool listed = layer != nullptr && clip->mLayers.Contains(layer) != nullptr;
    if (clip->mAllLayersDisplay != 0 && listed && layer != clip->FirstLayer()) {
        composed = ComposeLayerRun(image, clip, frame, PreviousLayer(layer), nullptr);
    }
    if (!composed) {
        image.Clear();
    }
    if ((flags & kComposeWithBackground) != 0) {
        LayBackgroundBehind(image, clip);
    }
    return 1;
}

// Unlike the other compositions this accepts an image of any size. Background or clearing is
// applied directly to the target, and each layer is then scaled onto it.
int32_t ComposeFrameScaled(cRGBABlock& image, cMultiProject* clip, int32_t frame, uint32_t flags) {
    clip = ClipOrCurrent(clip);
    if (clip == nullptr || !image.HasPixels()) {
        return 0;
    }
    if ((flags & kComposeWithBackground) != 0) {
        clip->FillBackground(image);
    } else {
        image.Clear();
    }
    // The layers are decoded at the clip's size, then scaled into the image.
    cRGBABlock work(clip->mWidth, clip->mHeight);
    if (!work.HasPixels()) {
        return 0;
    }
    // ResolveFrame decides whether the layer shows anything at the frame, which is why the loop
    // below tests the hidden flag alone and not the range.
    auto draw = [&](const cLayer* layer) {
        int32_t resolved = 0;
        bool reversed = false;
        if (!cLayer::ResolveFrame(clip, layer, frame, &resolved, &reversed)) {
            return;
        }
        layer->GetImage(work, resolved);
        work.BlendScaledTo(0, &image, 0, DensityWeight(layer->mDensity), layer->mBlendingMode);
    };
    if (clip->mAllLayersDisplay == 0) {
        if (clip->mCurrentLayer != nullptr) {
            draw(clip->mCurrentLayer);
        }
        return 1;
    }
    for (cLayer* layer = clip->LastLayer(); layer != nullptr; layer = PreviousLayer(layer)) {
        if ((layer->mFlags & cLayer::kFlagHidden) == 0) {
            draw(layer);
        }
    }
    return 1;
}

bool ComposeClipFrameScaled(cMultiProject* clip, int32_t frame, cRGBABlock& image, uint32_t flags) {
    ComposeFrameScaled(image, clip, frame, flags);
    return true;
}

// Composes a playback frame, where single layers may be drawn through the view transform. Each
// visible layer is either transformed or blended plainly, and with one layer displayed the others
// are still drawn, faded, while attenuation is active.
int32_t ComposePlaybackFrame(cRGBABlock& image, cMultiProject* clip, int32_t frame, const cPlaybackTransform* transform,
                             bool keepTransform) {
    clip = ClipOrCurrent(clip);
    if (clip == nullptr || !FitsClip(image, clip)) {
        return 0;
    }
    clip->FillBackground(image);
    cRGBABlock work(image.Width(), image.Height());
    if (!work.HasPixels()) {
        return 0;
    }
    // A transform counts as present only if it differs from the neutral one, offsets 0, angle 0
    // and scale 1, so a neutral transform takes the plain way.
    const bool present = transform != nullptr && (transform->offsetX != 0.0 || transform->offsetY != 0.0 ||
                                                  transform->angle != 0.0 || transform->scale != 1.0);
    const double matrix[4] = {present ? transform->offsetX : 0.0, present ? transform->offsetY : 0.0,
                              present ? transform->angle : 0.0, present ? transform->scale : 1.0};
    // Draws the layer through the view transform; false when it has to be blended plainly.
    auto throughTransform = [&](cLayer* layer, int32_t density) {
        // A layer with no image at the frame counts as done, so that the caller does not go on to
        // blend it plainly.
        if (GetLayerImageAtFrame(clip, layer, frame, work) == 0) {
            return true;
        }
        return nTools::Hooks().DrawThroughViewTransform(image, work, clip, matrix, layer->mBlendingMode, density);
    };
    const bool attenuated = clip->mAttenuationActive != 0 && clip->mAttenuation > 0.0;
    bool erased = false;
    for (cLayer* layer = clip->LastLayer(); layer != nullptr; layer = PreviousLayer(layer)) {
        if (!IsVisibleAt(layer, frame)) {
            continue;
        }
        // Only a sequence layer with this flag is transformed in its own right; the current layer,
        // if it is a sequence, also follows keepTransform.
        const bool lightTable = layer->mType == cLayer::kTypeSequence && (layer->mFlags & cLayer::kFlagLightTable) != 0;
        double opacity = LayerOpacity(layer);
        int32_t density = layer->mDensity;
        bool transformed = false;
        if (layer == clip->mCurrentLayer) {
            transformed = layer->mType == cLayer::kTypeSequence && (lightTable || keepTransform) && present;
        } else if (clip->mAllLayersDisplay != 0) {
            transformed = lightTable && present;
        } else {
            if (!attenuated) {
                continue;
            }
            transformed = lightTable && present;
            // Both measures are faded alike because it is not yet known which way the layer will
            // be drawn: with attenuation 0.5, density 200 becomes 100 for the transform and the
            // opacity is halved for the plain blend.
            density = int32_t(layer->mDensity * clip->mAttenuation);
            opacity *= clip->mAttenuation;
        }
        erased = erased || layer->mBlendingMode == kBlendErase;
        // When the hook does not draw the layer, control falls through to the plain blend below,
        // so the layer is still shown.
        if (transformed && throughTransform(layer, density)) {
            continue;
        }
        BlendLayerImageAtFrame(clip, layer, frame, image, opacity);
    }
    if (erased) {
        LayBackgroundBehind(image, clip);
    }
    return 1;
}

// ---- Backgrounds ------------------------------------------------------------------------------------------------

void cMultiProject::FillBackground(cRGBABlock& image) const {
    switch (BackgroundMode(this)) {
    case kBackgroundPlain: {
        image.Fill(&mBackgroundColor1);
        break;
    }
    case kBackgroundChecker:
        FillChecker(image, mBackgroundColor1, mBackgroundColor2);
        break;
    default:
        // Any other mode means no background, and the image is left transparent.
        image.Clear();
        break;
    }
}

int32_t cMultiProject::ApplyBackground(cRGBABlock& image, bool flatten) const {
    const uint32_t mode = BackgroundMode(this);
    const int32_t kind =
        mode == kBackgroundPlain ? kBackgroundKindPlain : (mode == kBackgroundChecker ? kBackgroundKindChecker : 0);
    return ApplyBackgroundOfKind(image, kind, flatten, mBackgroundColor1, mBackgroundColor2);
}

// Works in two ways. Without flatten the background is laid behind the image by the general
// routine; with flatten the pixels are merged onto an opaque colour in place. An image without
// pixels is left alone and also gives 1.
int32_t ApplyBackgroundOfKind(cRGBABlock& image, int32_t kind, bool flatten, uint32_t color1, uint32_t color2) {
    if (!image.HasPixels()) {
        return 1;
    }
    const int32_t width = image.Width();
    if (!flatten) {
        cBackgroundSettings settings;
        settings.mColor1 = color1;
        settings.mColor2 = color2;
        settings.mFlags = kind == kBackgroundKindPlain ? kBackgroundPlain
                                                       : (kind == kBackgroundKindChecker ? kBackgroundCheckerboard : 0);
        ::ApplyBackground(&image, 0, 0, width, image.Height(), &settings);
        return 1;
    }
    if (kind != kBackgroundKindChecker) {
        // Flattening needs some opaque colour even when there is no background; black is used
        // then.
        const cRGBAPixel colour = PixelOfWord(kind == kBackgroundKindPlain ? color1 : 0xff000000u);
        FlattenOntoOpaqueColor(colour, image.Pixels(), image.Pixels(), width, image.Height(), 0, 0);
        return 1;
    }
    // Over the checkerboard the threshold is one higher: alpha 4 goes too. Each square's run is then flattened onto
    // its colour by the plain kernel.
    const cRGBAPixel first = PixelOfWord(color1);
    const cRGBAPixel second = PixelOfWord(color2);
    for (int32_t y = 0; y < image.Height(); ++y) {
        cRGBAPixel* row = image.Row(y);
        for (int32_t x = 0; x < width; ++x) {
            if (row[x].a <= 4) {
                row[x] = cRGBAPixel{0, 0, 0, 0};
            }
        }
        for (int32_t x = 0; x < width;) {
            // A run ends at the edge of a square or of the image, so each one has a single colour:
            // a row 40 wide is done in runs of 16, 16 and 8. The shift by band is the same as in
            // FillChecker, which keeps the two patterns aligned.
            const int32_t run = std::min(kCheckerSquare - ((x + (y & kCheckerSquare)) % kCheckerSquare), width - x);
            const bool useSecond = ((x + (y & kCheckerSquare)) & kCheckerSquare) != 0;
            FlattenOntoOpaqueColor(useSecond ? second : first, row + x, row + x, run, 1, 0, 0);
            x += run;
        }
    }
    return 1;
}

// ---- Sizes ------------------------------------------------------------------------------------------------------

void FitSize(int32_t width, int32_t height, double pixelAspect, int32_t boxWidth, int32_t boxHeight,
             int32_t& fittedWidth, int32_t& fittedHeight) {
    const int32_t w = std::max(1, width);
    const double scaledHeight = std::trunc(height * pixelAspect);
    // The range is tested before the conversion, because converting a double outside the int range
    // is undefined. A height of 101 with aspect 1.5 gives 151; a result below 1 or too large gives
    // 1, which also keeps the divisions below from dividing by 0.
    const int32_t h = std::max(1, scaledHeight >= 1.0 && scaledHeight < 2147483647.0 ? int32_t(scaledHeight) : 1);
    // The wider shape is bound by the box width, the other by its height. In a box of 64 by 64,
    // 256 by 128 becomes 64 by 32 and 128 by 256 becomes 32 by 64; the shorter side is kept at 1
    // or more.
    if (double(w) / h > double(boxWidth) / boxHeight) {
        fittedWidth = boxWidth;
        fittedHeight = std::max(1, int32_t(std::trunc(double(boxWidth) * h / w)));
    } else {
        fittedHeight = boxHeight;
        fittedWidth = std::max(1, int32_t(std::trunc(double(boxHeight) * w * (1.0 / h))));
    }
}

// The new image belongs to the caller. Null is returned when either the object or its pixels could
// not be allocated, so a result that is not null has pixels.
cRGBABlock* CreateFittedImage(int32_t width, int32_t height, double pixelAspect, int32_t boxWidth, int32_t boxHeight) {
    int32_t fittedWidth = 0;
    int32_t fittedHeight = 0;
    FitSize(width, height, pixelAspect, boxWidth, boxHeight, fittedWidth, fittedHeight);
    auto* image = new (std::nothrow) cRGBABlock(fittedWidth, fittedHeight);
    if (image != nullptr && !image->HasPixels()) {
        delete image;
        image = nullptr;
    }
    return image;
}

// Here size is the length of the longer side and not a box: 400 by 300 at size 100 gives 100 by
// 75. The caller owns the image, and null means that memory ran out.
cRGBABlock* CreateScaledImage(int32_t width, int32_t height, double pixelAspect, int32_t size) {
    const int32_t w = std::max(1, width);
    const double scaledHeight = std::trunc(height * pixelAspect);
    const int32_t h = std::max(1, scaledHeight >= 1.0 && scaledHeight < 2147483647.0 ? int32_t(scaledHeight) : 1);
    const int32_t longer = std::max(w, h);
    const int32_t shorter = std::min(w, h);
    // The product is formed in 64 bits, as size times a side can exceed 32. A very narrow shape
    // still gets one pixel, and for a square the result equals size.
    const int32_t other = std::max<int32_t>(1, int32_t(int64_t(size) * shorter / longer));
    const int32_t outWidth = h >= w ? other : size;
    const int32_t outHeight = h >= w ? size : other;
    auto* image = new (std::nothrow) cRGBABlock(outWidth, outHeight);
    if (image != nullptr && !image->HasPixels()) {
        delete image;
        image = nullptr;
    }
    return image;
}
