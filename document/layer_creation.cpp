/*
 * Creates layers, converts them between types and puts image lists into them. CreateLayer builds,
 * names and links a layer but records no undo; the command and the selection function set its
 * final name and range first and push the record afterwards. Both conversions go through
 * ConvertRecorded, which wraps them in a snapshot and an undo group. The selection mask and the
 * text fitting come from a replaceable hooks object, and images of a foreign size are placed
 * top-left without scaling.
 */
#include "document/layer_creation.h"

#include <algorithm>
#include <memory>
#include <new>

#include "document/frame_scope.h"
#include "document/image_list.h"
#include "document/internal/edit_constants.h"
#include "document/internal/edit_support.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/layer_undo.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/undo.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "image/compositing.h"
#include "image/rgba_block.h"

namespace {

using nEditConstants::kNameLayer;
using nEditConstants::kStepNewLayer;
constexpr uint32_t kStepConvertLayer = 10085055;
constexpr uint32_t kNameSelectionPrefix = 24570;
constexpr uint32_t kTitleInsertImages = 24903;
// The width in pixels of the interface font that the name of a layer made from the selection fits in.
constexpr int32_t kSelectionNameWidth = 400;

// The all-icons byte that CreateLayer gives to new layers; changing it leaves existing layers as
// they are.
uint8_t gShowLayerIcon = 1;

nLayerCreation::cHooks gDefaultLayerCreationHooks;
// Never null, because InstallHooks falls back to the default object, so Hooks can dereference it
// unchecked.
nLayerCreation::cHooks* gLayerCreationHooks = &gDefaultLayerCreationHooks;

using nEditSupport::Localized;

// The shared steps of the conversions: the change runs in one undo group, with the current image saved first, the
// layer made current and a snapshot taken before it changes. A failed conversion frees the snapshot unrecorded.
template <typename tConvert> bool ConvertRecorded(cLayer* layer, tConvert convert) {
    cMultiProject* clip = layer->mClip;
    // A nonzero result means that this call opened the group and has to close it. Inside a group
    // that is already open, the outer caller closes it under its own name.
    const int32_t opened = BeginUndoGroup();
    cMultiProject::SaveImageForUndo(clip);
    if (clip != nullptr && clip->mCurrentLayer != layer) {
        SelectLayerAndFrame(layer, clip->mCurrentFrame);
    }
    // The snapshot is taken before the all-icons byte changes, so that undo gives the layer back exactly.
    auto* copy = new (std::nothrow) cLayer(*layer);
    const uint8_t allIcons = layer->mAllIcons;
    layer->mAllIcons = 1;
    BeginImageEdit();
    // Without a snapshot the conversion does not run, since it could not be undone.
    const bool converted = copy != nullptr && convert();
    if (converted) {
        // The record takes over the snapshot; it is deleted here only on the failure path.
        PushLayerSnapshotUndo(layer, copy);
        SetCurrentImageIndex(0, 0);
    } else {
        layer->mAllIcons = allIcons;
        delete copy;
    }
    if (opened != 0) {
        EndUndoGroup(Localized(kStepConvertLayer));
    }
    RefreshLayerPanel(false);
    RefreshCurrentImage(true);
    return converted;
}

// A new image, or null (nothing left) when its pixels cannot be allocated.
std::unique_ptr<cRGBABlock> NewImage(int32_t width, int32_t height) {
    std::unique_ptr<cRGBABlock> image(new (std::nothrow) cRGBABlock(width, height));
    if (image != nullptr && !image->HasPixels()) {
        image.reset();
    }
    return image;
}

// Copies the top-left part of source that fits into target; the rest of target is left as it is.
void PlaceTopLeft(const cRGBABlock& source, cRGBABlock& target) {
    source.CopyRectTo(0, 0, &target, 0, 0, std::min(source.Width(), target.Width()),
                      std::min(source.Height(), target.Height()));
}

// The first image of the list painted into the current image, which the paint context draws on.
int32_t PaintFirstImage(cImageList& list) {
    cRGBABlock* target = GetCurrentImage();
    // An empty list or a missing current image counts as success with nothing painted; 0 is kept
    // for a failed allocation.
    if (target == nullptr || list.Count() == 0) {
        return 1;
    }
    nTools::Hooks().ToolContextChanged(0);
    if (list.Width() == target->Width() && list.Height() == target->Height()) {
        list.GetImage(target, 0);
    } else {
        std::unique_ptr<cRGBABlock> work = NewImage(list.Width(), list.Height());
        if (work == nullptr) {
            nBase::nUserInteraction::WarningDefault();
            return 0;
        }
        if (list.GetImage(work.get(), 0) != 0) {
            // An image smaller than the target replaces just its corner, and the old pixels stay
            // visible around it.
            PlaceTopLeft(*work, *target);
        }
    }
    AddMainDirtyRect(0, 0, target->Width(), target->Height());
    nTools::Hooks().ToolContextChanged(0);
    return 1;
}

// The list's images inserted into a Sequence or Scribbles layer from the current frame on. Images of the clip's size
// are shared with the list; others are placed top-left into the clip-sized saved current image and inserted from a
// one-entry staging list, so that both layer types keep their own insertion rules.
int32_t InsertImagesIntoLayer(cMultiProject* clip, cLayer* layer, cImageList& list) {
    const int32_t count = list.Count();
    const bool resize = list.Width() != clip->mWidth || list.Height() != clip->mHeight;
    std::unique_ptr<cRGBABlock> work;
    std::unique_ptr<cImageList> staging;
    cRGBABlock* placed = nullptr;
    nBase::nUserInteraction::cProgressBarInterface* progress = nullptr;
    if (resize) {
        // The saved current image is borrowed as the clip-sized canvas, so what it held before the
        // call is lost.
        placed = GetSavedCurrentImage();
        work = NewImage(list.Width(), list.Height());
        staging.reset(new (std::nothrow) cImageList("", clip->mWidth, clip->mHeight, clip->mPixelAspect));
        // Everything that can be missing is checked before the layer is touched, so a return of 0
        // leaves it unchanged.
        if (work == nullptr || staging == nullptr || placed == nullptr || placed->Width() != clip->mWidth ||
            placed->Height() != clip->mHeight) {
            nBase::nUserInteraction::WarningDefault();
            return 0;
        }
        if (count >= 2 && nBase::nUserInteraction::CreateProgressBar(progress) != nullptr) {
            progress->SetTitle(Localized(kTitleInsertImages));
            progress->SetTotal(count);
            progress->Show();
        }
        placed->Clear();
    }
    // Opens the change detection on the state before the insertions, so that the new frames get their results.
    layer->ScheduleScribblesUpdate();
    BeginImageEdit();
    const int32_t position = clip->mCurrentFrame;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t frame = position + i;
        uint32_t inserted = 0;
        if (!resize) {
            // Layer and list have the same size here, so entry i goes in directly without a
            // canvas.
            inserted = layer->InsertImageFromList(frame, list, i);
        } else {
            // Without clearing for each image, a smaller or unreadable one would show parts of the
            // image before it.
            placed->Clear();
            if (list.GetImage(work.get(), i) != 0) {
                PlaceTopLeft(*work, *placed);
            }
            if (staging->InsertImage(placed, -1) != 0) {
                inserted = layer->InsertImageFromList(frame, *staging, 0);
            }
            // Emptying the list each time keeps the next image at entry 0, where the insertion
            // above looks for it.
            staging->RemoveImage(0);
        }
        if (inserted != 0) {
            // The insertion leaves the layer's range to its caller, so the end grows by one for
            // each image that went in. Three images at current frame 4 land on 4, 5 and 6, and a
            // layer over 0-9 then ends at 12.
            ++layer->mLastFrame;
            layer->QueueScribblesFrame(frame);
        }
        if (progress != nullptr) {
            // The result is ignored, so the gauge shows progress but cannot stop the insertion.
            progress->SetPosition(i);
        }
    }
    SetCurrentImageIndex(0, 0);
    if (progress != nullptr) {
        progress->Hide();
        delete progress;
    }
    return 1;
}

cLayer* LayerOrCurrentOf(cLayer* layer) {
    // Can still be null when there is no current layer, which both callers check.
    return layer != nullptr ? layer : GetCurrentLayer(nullptr);
}

} // namespace

namespace nLayerCreation {

// The default returns the text at full length; shortening to the width needs an installed object.
cWString cHooks::FitTextToWidth(const cWString& text, int32_t width) {
    (void)width;
    return text;
}

cHooks& Hooks() {
    return *gLayerCreationHooks;
}

void InstallHooks(cHooks* hooks) {
    // The pointer is stored without ownership, so an installed object must outlive its use;
    // passing null brings the default back.
    gLayerCreationHooks = hooks != nullptr ? hooks : &gDefaultLayerCreationHooks;
}

} // namespace nLayerCreation

void SetShowLayerIcon(bool on) {
    gShowLayerIcon = on ? 1 : 0;
}

bool GetShowLayerIcon() {
    return gShowLayerIcon != 0;
}

cWString NextDefaultLayerName(const cMultiProject* clip) {
    const cWString& base = Localized(kNameLayer);
    // Takes the lowest free number and ignores case. If the localized base is X and the clip has
    // x1 and X3, number 1 is taken and the result is X2. Without a clip it is X1. The search ends
    // because a clip has a finite number of layers.
    for (int32_t n = 1;; ++n) {
        cWString candidate = base;
        candidate += cWString::Format(u"%d", n);
        bool used = false;
        if (clip != nullptr) {
            for (const cLayer* layer = clip->FirstLayer(); layer != nullptr && !used;
                 layer = static_cast<const cLayer*>(layer->next)) {
                used = layer->mName.EqualsNoCase(candidate);
            }
        }
        if (!used) {
            return candidate;
        }
    }
}

cLayer* CreateLayer(cMultiProject* clip, cLayer* after, int32_t type) {
    if (clip == nullptr) {
        // A null clip stands for the current project, and the result is null when there is none.
        clip = GetCurrentProject();
    }
    if (clip == nullptr) {
        return nullptr;
    }
    auto* layer = new (std::nothrow) cLayer(clip, clip->mWidth, clip->mHeight, type);
    if (layer == nullptr) {
        return nullptr;
    }
    layer->mAllIcons = gShowLayerIcon;
    // Callers with a name of their own overwrite this one after the call.
    layer->mName = NextDefaultLayerName(clip);
    cMultiProject::InsertLayerAfter(clip, after, layer);
    return layer;
}

cLayer* CreateImageLayer(cMultiProject* clip, cLayer* after) {
    return CreateLayer(clip, after, cLayer::kTypeImage);
}

cLayer* CreateLayerCommand(const cWString& name) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr) {
        return nullptr;
    }
    // The new layer goes behind the current one in the list, unlike NewLayerFromSelection, which
    // puts it in front.
    cLayer* layer = CreateLayer(clip, clip->mCurrentLayer, cLayer::kTypeImage);
    if (layer == nullptr) {
        return nullptr;
    }
    layer->mName = name;
    const int32_t opened = BeginUndoGroup();
    layer->mFirstFrame = 0;
    // Pushed after the name and the first frame are set, so that the record meets the layer in its
    // final form.
    PushLayerOrderUndo(layer);
    SelectLayerAndFrame(layer, clip->mCurrentFrame);
    if (opened != 0) {
        EndUndoGroup(Localized(kStepNewLayer));
    }
    RefreshLayerPanel(false);
    RefreshCurrentImage(true);
    return layer;
}

int32_t cLayer::MakeAnimation(cLayer* layer) {
    layer = LayerOrCurrentOf(layer);
    if (layer == nullptr) {
        return 0;
    }
    if (layer->mType == kTypeSequence) {
        return 1;
    }
    // The outcome is not passed on: 1 means that the layer already was a Sequence, and 0 also
    // follows a successful conversion.
    ConvertRecorded(layer, [layer] { return layer->ConvertToSequence(); });
    return 0;
}

bool MakeScribblesLayer(cLayer* layer) {
    layer = LayerOrCurrentOf(layer);
    if (layer == nullptr) {
        return false;
    }
    if (layer->mType == cLayer::kTypeScribbles) {
        return true;
    }
    // Unlike MakeAnimation this passes the outcome on, so true means that the layer is a Scribbles
    // layer now.
    return ConvertRecorded(layer, [layer] { return layer->ConvertToScribbles(); });
}

cLayer* NewLayerFromSelection(cRGBABlock& scratch) {
    cMultiProject* clip = GetCurrentProject();
    cLayer* current = clip != nullptr ? clip->mCurrentLayer : nullptr;
    // The scratch image receives whole frames of the clip and must have its exact size.
    if (current == nullptr || scratch.Width() != clip->mWidth || scratch.Height() != clip->mHeight) {
        return nullptr;
    }
    int32_t first = 0;
    int32_t last = 0;
    // The answer also decides the shape of the new layer: a range can give several drawings, no
    // range gives one at the current frame.
    const bool selected = GetFrameRangeForScope(kScopeCurrentFrame, first, last);
    if (!selected) {
        first = last = clip->mCurrentFrame;
    }
    cMultiProject::SaveImageForUndo(clip);

    cWString name = Localized(kNameSelectionPrefix);
    name += u' ';
    name += nLayerCreation::Hooks().FitTextToWidth(current->mName.IsEmpty() ? Localized(kNameLayer) : current->mName,
                                                   kSelectionNameWidth);
    // The layer before the current one serves as anchor, so the new layer lands directly above the
    // current one.
    cLayer* after = GetPreviousLayer(clip, current);
    // The current layer's image at a frame, masked, in scratch.
    auto takeMasked = [&](int32_t frame) {
        // Overwrites scratch on every call, so the result has to be stored before the next frame
        // is taken.
        GetLayerImageAtFrame(clip, current, frame, scratch);
        nLayerCreation::Hooks().ApplySelectionMask(scratch);
    };

    cLayer* layer = nullptr;
    switch (current->mType) {
    case cLayer::kTypeImage:
        // An Image layer shows one picture throughout, so with a range the new layer covers the
        // whole layer scope instead of the chosen frames.
        GetFrameRangeForScope(selected ? kScopeLayer : kScopeCurrentFrame, first, last);
        takeMasked(first);
        layer = CreateLayer(clip, after, cLayer::kTypeImage);
        if (layer == nullptr) {
            return nullptr;
        }
        // The picture is stored at frame 0 while the layer still has its initial range; the range
        // moves to its final place at the end.
        layer->SetImage(scratch, 0, nullptr);
        break;
    case cLayer::kTypeSequence:
    case cLayer::kTypeScribbles:
        if (selected) {
            auto* list = new (std::nothrow) cImageList(current->mName, clip->mWidth, clip->mHeight, clip->mPixelAspect);
            if (list == nullptr) {
                nBase::nUserInteraction::WarningDefault();
                return nullptr;
            }
            for (int32_t frame = first; frame <= last; ++frame) {
                takeMasked(frame);
                // The position names the entry to insert behind, and -1 means the front. For
                // frames 5 to 7 it is -1, 0 and 1, which builds the list in frame order.
                list->InsertImage(&scratch, frame - first - 1);
            }
            layer = CreateLayer(clip, after, cLayer::kTypeSequence);
            if (layer == nullptr) {
                // Until SetImages receives the list it belongs to this function, so this exit has
                // to delete it.
                delete list;
                return nullptr;
            }
            layer->SetImages(list);
        } else {
            takeMasked(first);
            layer = CreateLayer(clip, after, cLayer::kTypeSequence);
            if (layer == nullptr) {
                return nullptr;
            }
            layer->SetImage(scratch, 0, nullptr);
        }
        break;
    default:
        return nullptr;
    }
    layer->mName = name;
    // For a range of 5 to 7 the three stored images now show at frames 5, 6 and 7.
    layer->mFirstFrame = first;
    layer->mLastFrame = last;
    // No undo group is opened and the new layer is not made current here; both are left to the
    // caller.
    PushLayerOrderUndo(layer);
    return layer;
}

int32_t InsertImageListAtCurrentFrame(cImageList* list) {
    cMultiProject* clip = GetCurrentProject();
    cLayer* layer = clip != nullptr ? clip->mCurrentLayer : nullptr;
    if (layer == nullptr || list == nullptr) {
        return 0;
    }
    switch (layer->mType) {
    case cLayer::kTypeImage:
        // A failed paint returns before the range changes, so picture and range stay in step.
        if (PaintFirstImage(*list) == 0) {
            return 0;
        }
        // Undo of a paste took these frames off the layer's range: they come back with the image.
        layer->mLastFrame += list->Count();
        return 1;
    case cLayer::kTypeSequence:
    case cLayer::kTypeScribbles:
        // The undo step is up to the caller here as well, since the insertion opens no group and
        // pushes no record itself.
        return InsertImagesIntoLayer(clip, layer, *list);
    default:
        return 0;
    }
}

int32_t SetLayerImagesAndReturn(cLayer* layer, cImageList* list) {
    // A null layer is skipped, and the result is 1 either way.
    if (layer != nullptr) {
        layer->SetImages(list);
    }
    return 1;
}
