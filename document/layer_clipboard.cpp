/*
 * Copying duplicates layers first and hands the finished duplicate to the clipboard last, with the
 * kind number and the free function that match its type. The clipboard holds an untyped pointer,
 * so the two getters check the kind before casting it back. Pasting images picks a routine by the
 * type of the current layer, takes a whole-layer snapshot, inserts the frames and records the
 * snapshot inside one undo group. Pasting layers inserts a fresh copy of each source, either
 * duplicated directly or redrawn at the clip's size when the dimensions differ.
 */
#include "document/layer_clipboard.h"

#include <algorithm>
#include <memory>
#include <new>

#include "document/image_change.h"
#include "document/internal/edit_support.h"
#include "document/internal_clipboard.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/layer_undo.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/undo.h"
#include "foundation/pointer_array.h"
#include "foundation/user_interaction.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"

namespace {

// Text numbers: LocalizedText turns them into the names of the undo steps and the title of the
// progress gauge.
constexpr uint32_t kStepPasteClipboardImages = 25182;
constexpr uint32_t kStepPasteClipboardLayers = 10085024;
constexpr uint32_t kProgressPastingLayers = 25186;
// More frames than this show a progress gauge while the stencil is applied.
constexpr int32_t kStencilProgressFrames = 3;

// Matches kClipboardKindImages, whose data is a single cLayer; handing it a layer list would cast
// the wrong type.
void FreeImagesContent(void* data) {
    DeleteLayer(static_cast<cLayer*>(data));
}

void FreeLayersContent(void* data) {
    auto* layers = static_cast<cPointerArray*>(data);
    if (layers == nullptr) {
        return;
    }
    // The array holds plain pointers, so the layers are deleted one by one before the array itself
    // goes.
    for (int32_t i = 0; i < layers->Count(); ++i) {
        DeleteLayer(static_cast<cLayer*>((*layers)[i]));
    }
    delete layers;
}

using nEditSupport::MultiplyByMask;

// Every drawn frame of the copy (exposures show their masked head) multiplied by the stencil mask.
void ApplyStencil(cLayer& copy, const cMask8Block& mask) {
    cRGBABlock image(copy.mWidth, copy.mHeight);
    // Without a work image the copy stays as it was taken, unmasked.
    if (!image.HasPixels()) {
        return;
    }
    // An Image layer holds one picture however long its range is, so it counts as one frame. A
    // Sequence over frames 4 to 9 gives 9 - 4 + 1 = 6, which is above the limit of 3 and brings up
    // the gauge.
    const int32_t frames = copy.mType == cLayer::kTypeImage ? 1 : copy.mLastFrame - copy.mFirstFrame + 1;
    nBase::nUserInteraction::cProgressBarInterface* progress = nullptr;
    if (frames > kStencilProgressFrames && nBase::nUserInteraction::CreateProgressBar(progress) != nullptr) {
        progress->SetTitle(cWString());
        progress->SetTotal(frames);
        progress->Show();
    }
    for (int32_t k = 0; k < frames; ++k) {
        const int32_t frame = copy.mFirstFrame + k;
        // Masking an exposure as well would multiply its head's drawing again. The skip also
        // passes over SetPosition, so the gauge catches up at the next drawn frame.
        if (copy.mType == cLayer::kTypeSequence && copy.IsExposure(frame)) {
            continue;
        }
        if (copy.GetEditImage(image, frame) != 0) {
            MultiplyByMask(image, mask);
            copy.SetImage(image, frame, nullptr);
        }
        if (progress != nullptr) {
            progress->SetPosition(k + 1);
        }
    }
    if (progress != nullptr) {
        progress->Hide();
        delete progress;
    }
}

// With selectedOnly the clip is walked and single is ignored; otherwise single is copied and must
// not be null. The list is all or nothing: if one copy fails, those already made are freed and the
// clipboard keeps its earlier content.
bool PutLayersOnClipboard(cMultiProject* clip, bool selectedOnly, cLayer* single) {
    auto* layers = new (std::nothrow) cPointerArray();
    if (layers == nullptr) {
        return false;
    }
    SaveCurrentImageForUndo();
    auto add = [&](const cLayer* layer) {
        if (auto* copy = new (std::nothrow) cLayer(*layer)) {
            layers->Append(copy);
            return true;
        }
        return false;
    };
    bool complete = true;
    if (!selectedOnly) {
        complete = add(single);
    } else {
        for (cLayer* layer = GetFirstLayer(clip); layer != nullptr; layer = GetNextLayer(clip, layer)) {
            if (layer->mSelected != 0) {
                // add stands on the left so that it runs even after a failure; complete then stays
                // false.
                complete = add(layer) && complete;
            }
        }
    }
    if (!complete) {
        FreeLayersContent(layers);
        return false;
    }
    // The list and the function that frees it go over together, so this function must not touch
    // the list afterwards.
    return SetClipboardData(kClipboardKindLayers, &FreeLayersContent, layers);
}

// Step 1: an Image layer takes the first pasted frame as its image. The layer is recorded whole, so the paste
// undoes.
int32_t PasteIntoImageLayer(cMultiProject* clip, cLayer* layer, const cLayer& source) {
    auto* before = new (std::nothrow) cLayer(*layer);
    // The upper bound is one past the end, which allows appending. With a layer over 3-5, current
    // frame 9 gives 6 and current frame 0 gives 3.
    const int32_t target = std::clamp(clip->mCurrentFrame, layer->mFirstFrame, layer->mLastFrame + 1);
    BeginUndoGroup();
    BeginImageEdit();
    layer->CopyFrameFrom(target, source, source.mFirstFrame);
    // Without a snapshot the paste still happens, but no layer record is pushed for it. A pushed
    // snapshot is no longer freed here.
    if (before != nullptr) {
        PushLayerSnapshotUndo(layer, before);
    }
    SetCurrentImageIndex(0, 0);
    EndUndoGroup(nBase::nUserInteraction::LocalizedText(kStepPasteClipboardImages));
    return 0;
}

// Step 2: Sequence and Scribbles layers get the frames inserted at the current frame, the layer growing towards
// the frame first when it lies outside.
int32_t PasteIntoSequenceLayer(cMultiProject* clip, cLayer* layer, const cLayer& source) {
    auto* before = new (std::nothrow) cLayer(*layer);
    // No snapshot means the paste could not be undone, so nothing is changed at all.
    if (before == nullptr) {
        return 0;
    }
    const int32_t count = source.mLastFrame - source.mFirstFrame + 1;
    const int32_t frame = clip->mCurrentFrame;
    SaveCurrentImageForUndo();
    BeginImageEdit();
    BeginUndoGroup();
    bool copied = true;
    if (frame < layer->mFirstFrame) {
        // The frames left empty between the pasted block and the layer. Pasting 3 frames at frame
        // 2 before a layer over 8-9 gives 8 - 2 - 3 = 3. The subtraction runs in 64 bits so that
        // far-apart frame numbers cannot overflow.
        const int64_t gap = int64_t(layer->mFirstFrame) - frame - count;
        if (gap > 0) {
            // Links at the front repeat the last pasted image up to the old first frame.
            layer->AddExposures(layer->mFirstFrame - 1, int32_t(gap));
            // Adding the links lengthens the layer at its end, so both bounds move back by the
            // same amount and the old drawings keep their frame numbers: 8-9 becomes 8-12 and then
            // 5-9.
            layer->mFirstFrame -= int32_t(gap);
            layer->mLastFrame -= int32_t(gap);
        }
        // The last frame goes in first, so that each further one lands ahead of it and the block
        // ends up in source order. The start moves back until it reaches the current frame. In the
        // example it goes from 5 to 4, 3 and 2, and the old drawings stay at 8 and 9. When the
        // block is longer than the space before the layer, the remaining copies push the old
        // frames later instead.
        for (int32_t k = count - 1; k >= 0 && copied; --k) {
            if (frame < layer->mFirstFrame) {
                --layer->mFirstFrame;
                --layer->mLastFrame;
            }
            copied = layer->CopyFrameFrom(layer->mFirstFrame - 1, source, source.mFirstFrame + k);
        }
    } else {
        // Repeats the last image until the layer ends just before the current frame. With a layer
        // over 0-1 and current frame 4, links fill frames 2 and 3 and the paste starts at 4. A
        // failing AddExposures ends the loop.
        while (layer->mLastFrame + 1 < frame && layer->AddExposures(layer->mLastFrame, 1)) {
        }
        for (int32_t k = 0; k < count && copied; ++k) {
            copied = layer->CopyFrameFrom(frame + k, source, source.mFirstFrame + k);
        }
    }
    // A Scribbles layer refuses frames of other layer types, and by then the loops above may
    // already have added links or moved the range. Assigning the snapshot back undoes that, and
    // the cancelled group leaves no step behind.
    if (!copied && layer->mType == cLayer::kTypeScribbles) {
        CancelUndoGroup();
        SetCurrentImageIndex(0, 0);
        layer->Assign(*before);
        DeleteLayer(before);
        return 0;
    }
    PushLayerSnapshotUndo(layer, before);
    EndUndoGroup(nBase::nUserInteraction::LocalizedText(kStepPasteClipboardImages));
    SetCurrentImageIndex(0, 0);
    return count;
}

// Step 3: exposure-sheet cells into an XSheet layer. The layer is recorded whole: the paste-images record puts
// images back, and a sheet layer holds cells, so its redo would lose the paste.
int32_t PasteIntoSheetLayer(cMultiProject* clip, cLayer* layer, const cLayer& source) {
    auto* before = new (std::nothrow) cLayer(*layer);
    if (before == nullptr) {
        return 0;
    }
    const int32_t count = source.mLastFrame - source.mFirstFrame + 1;
    // Cells never leave a hole: a sheet over 0-9 with current frame 15 takes them from frame 10
    // on.
    const int32_t target = std::clamp(clip->mCurrentFrame, layer->mFirstFrame, layer->mLastFrame + 1);
    BeginImageEdit();
    BeginUndoGroup();
    for (int32_t k = 0; k < count; ++k) {
        layer->CopyFrameFrom(target + k, source, source.mFirstFrame + k);
    }
    PushLayerSnapshotUndo(layer, before);
    EndUndoGroup(nBase::nUserInteraction::LocalizedText(kStepPasteClipboardImages));
    SetCurrentImageIndex(0, 0);
    return count;
}

// The top-left part of the layer's edit image at the frame, clipped to the clip's size, in `placed`.
bool PlaceFrame(const cLayer& layer, int32_t frame, cRGBABlock& work, cRGBABlock& placed) {
    // Clearing comes before the read, so a smaller source leaves blank margins, and a frame that
    // cannot be read comes out blank instead of showing the previous frame.
    placed.Clear();
    if (layer.GetEditImage(work, frame) == 0) {
        return false;
    }
    work.CopyRectTo(0, 0, &placed, 0, 0, std::min(work.Width(), placed.Width()),
                    std::min(work.Height(), placed.Height()));
    return true;
}

int32_t CountImages(const cLayer& layer) {
    return layer.mType == cLayer::kTypeImage ? 1 : layer.mLastFrame - layer.mFirstFrame + 1;
}

// A new layer of the clip's size holding the pasted layer's images placed in its top-left corner: an Image layer
// for an Image source, else a Sequence with the source's exposures, marks and names. False when the user stops.
bool RebuildAtClipSize(cMultiProject* clip, const cLayer& source, cLayer*& made, cRGBABlock& work,
                       nBase::nUserInteraction::cProgressBarInterface* progress, int32_t& done) {
    made = nullptr;
    auto layer = std::make_unique<cLayer>(clip, clip->mWidth, clip->mHeight, cLayer::kTypeImage);
    layer->mFirstFrame = layer->mLastFrame = source.mFirstFrame;
    layer->mName = source.mName;
    layer->mDensity = source.mDensity;
    layer->mAllIcons = source.mAllIcons;
    cRGBABlock placed(clip->mWidth, clip->mHeight);
    // Staging layer for one picture, because CopyFrameFrom takes its frames from a layer. It has
    // the clip's size, since CopyFrameFrom scales frames of another size and the top-left
    // placement would be lost.
    cLayer single(clip, clip->mWidth, clip->mHeight);
    // made stays null with a true result, so the caller leaves out this layer and goes on with the
    // next.
    if (!placed.HasPixels() || !single.mSingleImages) {
        return true;
    }
    // A nonzero result of SetPosition means stop. Without a gauge nothing is counted and the work
    // runs through. A source over 3-5 advances twice in the loop and once at the end, which
    // matches the 3 that CountImages gives.
    auto advance = [&]() { return progress == nullptr || !progress->SetPosition(++done); };
    PlaceFrame(source, source.mFirstFrame, work, placed);
    layer->SetImage(placed, source.mFirstFrame, nullptr);
    if (source.mType != cLayer::kTypeImage) {
        layer->ConvertToSequence();
        layer->SetImageMark(source.mFirstFrame, source.GetImageMark(source.mFirstFrame));
        layer->SetImageName(source.mFirstFrame, source.GetImageName(source.mFirstFrame));
        for (int32_t frame = source.mFirstFrame + 1; frame <= source.mLastFrame; ++frame) {
            if (!advance()) {
                // The frames rebuilt so far are kept: the shortened layer is still handed over in
                // made.
                break;
            }
            if (source.IsExposure(frame)) {
                // Extends the preceding frame by one link, which keeps the source's timing without
                // storing the picture again.
                layer->AddExposures(frame - 1, 1);
                continue;
            }
            PlaceFrame(source, frame, work, placed);
            single.SetImage(placed, single.mFirstFrame, nullptr);
            layer->CopyFrameFrom(frame, single, single.mFirstFrame);
            // The staging layer carries only pixels, so mark and name are taken from the source
            // itself.
            layer->SetImageMark(frame, source.GetImageMark(frame));
            layer->SetImageName(frame, source.GetImageName(frame));
        }
    }
    made = layer.release();
    return advance();
}

} // namespace

bool CopyImagesToClipboard(int32_t first, int32_t last) {
    cLayer* layer = GetCurrentLayer(nullptr);
    if (layer == nullptr) {
        return false;
    }
    // The range is kept inside the layer, so the copy always holds at least one frame.
    const int32_t low = std::clamp(std::min(first, last), layer->mFirstFrame, layer->mLastFrame);
    // The ends may come in either order. In a layer over 3-8, the call (10, 5) copies 5 to 8, and
    // (20, 30) copies just frame 8.
    const int32_t high = std::clamp(std::max(first, last), layer->mFirstFrame, layer->mLastFrame);
    auto* copy = new (std::nothrow) cLayer(*layer, low, high);
    if (copy == nullptr) {
        return false;
    }
    const cMask8Block* mask = GetStencilMask();
    // The mask is multiplied into the copy, so the layer in the clip keeps its pixels. Copies of
    // other types go to the clipboard unmasked.
    if (mask != nullptr && (copy->mType == cLayer::kTypeImage || copy->mType == cLayer::kTypeSequence)) {
        ApplyStencil(*copy, *mask);
    }
    return SetClipboardData(kClipboardKindImages, &FreeImagesContent, copy);
}

bool CopyLayerToClipboard(cLayer* layer) {
    if (layer == nullptr) {
        return false;
    }
    return PutLayersOnClipboard(layer->mClip, false, layer);
}

bool CopySelectedLayersToClipboard() {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr) {
        return false;
    }
    return PutLayersOnClipboard(clip, true, nullptr);
}

const cLayer* GetClipboardImages() {
    // The result still belongs to the clipboard, so callers must neither delete it nor keep it
    // past the next copy.
    return GetClipboardKind() == kClipboardKindImages ? static_cast<const cLayer*>(GetClipboardData()) : nullptr;
}

const cPointerArray* GetClipboardLayers() {
    return GetClipboardKind() == kClipboardKindLayers ? static_cast<const cPointerArray*>(GetClipboardData())
                                                      : nullptr;
}

int32_t PasteImagesIntoCurrentLayer() {
    const cLayer* source = GetClipboardImages();
    cMultiProject* clip = GetCurrentProject();
    cLayer* layer = clip != nullptr ? clip->mCurrentLayer : nullptr;
    if (source == nullptr || layer == nullptr) {
        return 0;
    }
    switch (layer->mType) {
    case cLayer::kTypeImage:
        return PasteIntoImageLayer(clip, layer, *source);
    case cLayer::kTypeSequence:
    case cLayer::kTypeScribbles:
        return PasteIntoSequenceLayer(clip, layer, *source);
    case cLayer::kTypeXSheet:
        // Cells go only from sheet to sheet; drawings on the clipboard leave an XSheet layer
        // unchanged.
        return source->mType == cLayer::kTypeXSheet ? PasteIntoSheetLayer(clip, layer, *source) : 0;
    default:
        return 0;
    }
}

int32_t PasteLayers() {
    const cPointerArray* layers = GetClipboardLayers();
    cMultiProject* clip = GetCurrentProject();
    cLayer* current = clip != nullptr ? clip->mCurrentLayer : nullptr;
    if (layers == nullptr || current == nullptr) {
        return 0;
    }
    nTools::Hooks().ToolContextChanged(0);
    SaveCurrentImageForUndo();
    std::unique_ptr<cRGBABlock> work;
    std::unique_ptr<nBase::nUserInteraction::cProgressBarInterface> progress;
    int32_t done = 0;
    if (layers->Count() > 0) {
        const auto* first = static_cast<const cLayer*>((*layers)[0]);
        // Only the first layer is compared, to prepare the work image and the gauge before the
        // undo group opens. The loop below checks the size of every layer again.
        if (first->mWidth != current->mWidth || first->mHeight != current->mHeight) {
            work.reset(new (std::nothrow) cRGBABlock(first->mWidth, first->mHeight));
            if (!work || !work->HasPixels()) {
                return 0;
            }
            int32_t total = 0;
            for (int32_t i = 0; i < layers->Count(); ++i) {
                total += CountImages(*static_cast<const cLayer*>((*layers)[i]));
            }
            nBase::nUserInteraction::cProgressBarInterface* bar = nullptr;
            if (total > 1 && nBase::nUserInteraction::CreateProgressBar(bar) != nullptr) {
                progress.reset(bar);
                progress->SetTitle(nBase::nUserInteraction::LocalizedText(kProgressPastingLayers));
                progress->SetTotal(total);
                progress->Show();
            }
        }
    }
    BeginUndoGroup();
    // New layers go in behind this one, which puts them directly above the current layer. With A,
    // B, C and C current, it is B, and pasting copies of A and B gives A, B, A, B, C.
    cLayer* above = GetPreviousLayer(clip, current);
    for (int32_t i = 0; i < layers->Count(); ++i) {
        const auto* pasted = static_cast<const cLayer*>((*layers)[i]);
        cLayer* made = nullptr;
        bool goOn = true;
        if (pasted->mWidth == current->mWidth && pasted->mHeight == current->mHeight) {
            made = new (std::nothrow) cLayer(*pasted);
            if (made != nullptr) {
                // The content may have been copied from another project, so the new layer is tied
                // to the clip that receives it.
                made->mClip = clip;
            }
        } else {
            // Another size than the work image (a later layer) gets a work image of its own.
            if (!work || work->Width() != pasted->mWidth || work->Height() != pasted->mHeight) {
                work.reset(new (std::nothrow) cRGBABlock(pasted->mWidth, pasted->mHeight));
                if (!work || !work->HasPixels()) {
                    // Layers inserted before this point stay, and the group is still closed below.
                    break;
                }
            }
            goOn = RebuildAtClipSize(clip, *pasted, made, *work, progress.get(), done);
        }
        if (made != nullptr) {
            // Layers copied through the selection have this byte set, and without the reset the
            // pasted ones would come in selected too.
            made->mSelected = 0;
            cMultiProject::InsertLayerAfter(clip, above, made);
            PushLayerOrderUndo(made);
            // Moving the anchor on keeps the pasted layers in list order; with a fixed anchor they
            // would come out reversed.
            above = made;
        }
        // Checked after the insertion, so that stopping keeps the layer that was being rebuilt.
        if (!goOn) {
            break;
        }
    }
    EndUndoGroup(nBase::nUserInteraction::LocalizedText(kStepPasteClipboardLayers));
    cRGBABlock::CopyIfSameSize(GetCurrentImage(), GetSavedCurrentImage());
    if (progress) {
        progress->Hide();
    }
    return 1;
}
