/*
 * Carries out the editing commands on Scribbles layers: choosing source layers, extracting colours
 * into new layers, filling or copying drawings, matching the exposures of the sources and
 * switching the apply-changes setting. Each command first passes its layer through IsScribbles and
 * does nothing for other layers. Commands that edit drawings bracket their work in BeginUndoGroup
 * and EndUndoGroup, so a single undo covers every frame touched. Where a layer's frame structure
 * changes, a copy of the layer is made before the first change and handed to PushLayerSnapshotUndo
 * after the last one.
 */
#include "document/layers/scribbles_commands.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "document/document.h"
#include "document/image_change.h"
#include "document/image_list.h"
#include "document/internal/edit_support.h"
#include "document/layer.h"
#include "document/layer_creation.h"
#include "document/layer_list.h"
#include "document/layer_undo.h"
#include "document/multi_project.h"
#include "document/shot.h"
#include "document/undo.h"
#include "foundation/user_interaction.h"
#include "image/rgba_block.h"

namespace {

// Names of the undo groups and the gauge title.
constexpr int32_t kNameNewLayer = 10085009;
constexpr int32_t kNameExtractColors = 11085201;
constexpr int32_t kNameAllColors = 11085202;
constexpr int32_t kNameFillEmpty = 11085151;
constexpr int32_t kNameCopyToSameNamed = 11085156;
constexpr int32_t kNameFollowSources = 11085106;

using nEditSupport::Localized;

// Null is accepted, which lets the commands pass on whatever layer they are given. The type alone
// is not enough: the layer must also have its mScribbles data.
bool IsScribbles(const cLayer* layer) {
    return layer != nullptr && layer->mType == cLayer::kTypeScribbles && layer->mScribbles != nullptr;
}

using nEditSupport::ContainsId;

// Packs the pixel with b in the lowest byte and a in the highest, so {1, 2, 3, 4} in the order b,
// g, r, a gives 0x04030201. The colour values looked up in cColorExtractor must use the same
// layout.
uint32_t Word(const cRGBAPixel& p) {
    return uint32_t(p.b) | (uint32_t(p.g) << 8) | (uint32_t(p.r) << 16) | (uint32_t(p.a) << 24);
}

// A layer outside a clip has no current frame, so frame 0 stands in.
int32_t CurrentFrameOf(const cLayer* layer) {
    return layer->mClip != nullptr ? layer->mClip->mCurrentFrame : 0;
}

// Makes the layer reach clip frame `frame`: exposures of its last image up to frame - 1, then a new empty drawing at
// frame. A layer already reaching it is left alone.
void ExtendWithEmptyFrame(cLayer* layer, int32_t frame) {
    if (layer->mLastFrame >= frame) {
        return;
    }
    if (layer->mLastFrame < frame - 1) {
        layer->AddExposures(layer->mLastFrame, frame - 1 - layer->mLastFrame);
    }
    layer->InsertEmptyFrame(layer->mLastFrame);
}

// The pixels of the layer's shown image at frame whose value is one of the colours, on a cleared image; smoothed at
// the edges of the flat colour areas with antiAlias.
class cColorExtractor {
public:
    cColorExtractor(const cLayer* layer, bool antiAlias)
        : mLayer(layer), mAntiAlias(antiAlias), mShown(layer->mWidth, layer->mHeight),
          mFlat(layer->mWidth, layer->mHeight), mResult(layer->mWidth, layer->mHeight) {}

    // Returns a reference to the extractor's own buffer, which the next call overwrites; use the
    // result before extracting another frame. A pixel counts only when all four bytes match, so
    // the same colour with a different alpha is left out.
    const cRGBABlock& Extract(int32_t frame, const std::unordered_set<uint32_t>& colors) {
        mLayer->GetImage(mShown, frame);
        // Only matching pixels are written below, so without clearing, pixels of the previous
        // frame would show through.
        mFlat.Clear();
        mResult.Clear();
        // When smoothing, the matches are gathered in mFlat first, because SmoothFlatColors reads
        // the flat areas there and writes its output to mResult.
        cRGBABlock& target = mAntiAlias ? mFlat : mResult;
        // Widened before multiplying, so that the pixel count of a large image does not overflow
        // 32 bits.
        const int64_t count = int64_t(mShown.Width()) * mShown.Height();
        for (int64_t i = 0; i < count; ++i) {
            if (colors.count(Word(mShown.Pixels()[i])) != 0) {
                target.Pixels()[i] = mShown.Pixels()[i];
            }
        }
        if (mAntiAlias) {
            mFlat.SmoothFlatColors(&mResult);
        }
        return mResult;
    }

private:
    const cLayer* mLayer;
    bool mAntiAlias;
    cRGBABlock mShown;
    cRGBABlock mFlat;
    cRGBABlock mResult;
};

// A new Image layer directly above the Scribbles layer, on the current frame only, made current at it; one undo
// group of its own.
cLayer* NewImageLayerAbove(cLayer* scribbles, const cWString& name) {
    cMultiProject* clip = scribbles->mClip;
    // The neighbour is read anew on each call. When several colours are extracted in turn, each
    // new layer therefore goes between the Scribbles layer and the one made before it, leaving the
    // first colour topmost.
    auto* above = static_cast<cLayer*>(scribbles->previous);
    cLayer* layer = CreateLayer(clip, above, cLayer::kTypeImage);
    if (layer == nullptr) {
        return nullptr;
    }
    layer->mName = name;
    const int32_t frame = clip->mCurrentFrame;
    BeginUndoGroup();
    layer->mFirstFrame = frame;
    layer->mLastFrame = frame;
    PushLayerOrderUndo(layer);
    GoToFrame(layer, frame);
    EndUndoGroup(Localized(kNameNewLayer));
    return layer;
}

// Turns the new layer into a Sequence over the Scribbles layer's frames holding the extracted colours; present tells
// which of the colours frame k of the Scribbles layer holds.
void FillExtractedLayer(cLayer* layer, cLayer* scribbles, const std::vector<uint32_t>& colors,
                        cColorExtractor& extractor, nBase::nUserInteraction::cProgressBarInterface* gauge,
                        int32_t& step) {
    // The copy holds the layer as it was before the conversion, for the undo step at the end. If
    // the copy or the conversion fails, the function stops here without extracting anything.
    cLayer* copy = new (std::nothrow) cLayer(*layer);
    if (copy == nullptr || !layer->ConvertToSequence()) {
        delete copy;
        return;
    }
    layer->mFirstFrame = scribbles->mFirstFrame;
    // The sequence starts out one frame long and grows as the loop advances. For that reason the
    // first frame always takes the drawing branch below, even if the result list marks it as a
    // link.
    layer->mLastFrame = scribbles->mFirstFrame;
    layer->mDensity = scribbles->mDensity;
    cImageList* results = scribbles->GetScribbleImages();
    for (int32_t k = scribbles->mFirstFrame; k <= scribbles->mLastFrame; ++k) {
        const int32_t index = k - scribbles->mFirstFrame;
        // A linked result shows the same image as the frame before it, so it becomes an exposure
        // and needs no new extraction.
        if (k > layer->mLastFrame && results != nullptr && results->IsLink(index) != 0) {
            layer->AddExposures(k - 1, 1);
        } else {
            std::unordered_set<uint32_t> present;
            for (uint32_t color : colors) {
                if (IsScribblesColorPresent(scribbles, k, color)) {
                    present.insert(color);
                }
            }
            // The empty drawing is added even when none of the colours is present; otherwise the
            // previous drawing would stay visible on this frame.
            ExtendWithEmptyFrame(layer, k);
            if (!present.empty()) {
                layer->SetImage(extractor.Extract(k, present), k, nullptr);
            }
        }
        if (gauge != nullptr) {
            gauge->SetPosition(++step);
        }
    }
    if (layer->mLastFrame < scribbles->mLastFrame) {
        layer->AddExposures(layer->mLastFrame, scribbles->mLastFrame - layer->mLastFrame);
    }
    if (cImageList* list = layer->GetEditList()) {
        list->LinkRepeatedImages(0, list->Count());
    }
    PushLayerSnapshotUndo(layer, copy);
}

} // namespace

// Makes the layer's sources match ids by adding and removing only the differences. From {3, 5} to
// {5, 8} it adds 8 and removes 3. The same ids in another order lead to no call and no undo step.
void SetScribblesSourceLayers(cLayer* layer, const cValueArray<int32_t>& ids) {
    if (!IsScribbles(layer)) {
        return;
    }
    cValueArray<int32_t> before;
    layer->GetScribblesSources(before);
    for (int32_t i = 0; i < ids.Count(); ++i) {
        if (!ContainsId(before, ids[i])) {
            layer->AddScribblesSource(ids[i]);
        }
    }
    for (int32_t i = 0; i < before.Count(); ++i) {
        if (!ContainsId(ids, before[i])) {
            layer->RemoveScribblesSource(before[i]);
        }
    }
    // Read back from the layer, so the undo step records the list it really holds, including its
    // order, and is pushed only if that differs from before.
    cValueArray<int32_t> after;
    layer->GetScribblesSources(after);
    bool changed = after.Count() != before.Count();
    for (int32_t i = 0; !changed && i < after.Count(); ++i) {
        changed = after[i] != before[i];
    }
    if (changed) {
        PushScribblesSourcesUndo(layer, before, after);
    }
}

// Makes one layer per colour, named like "Line_Red", or a single layer with all the colours. The
// groups opened for the new layers nest inside the one opened here. A sourceVisibility of 1 hides
// the Scribbles layer afterwards, 0 shows it, and other values leave it as it is.
void ExtractScribbleColors(cLayer* layer, const tScribblesColorList& colors, bool perColour, bool antiAlias,
                           int32_t sourceVisibility) {
    if (!IsScribbles(layer) || colors.empty() || layer->mClip == nullptr) {
        return;
    }
    cMultiProject* clip = layer->mClip;
    BeginUndoGroup();
    nBase::nUserInteraction::cProgressBarInterface* holder = nullptr;
    std::unique_ptr<nBase::nUserInteraction::cProgressBarInterface> gauge(
        nBase::nUserInteraction::CreateProgressBar(holder));
    if (gauge != nullptr) {
        gauge->SetTitle(Localized(kNameExtractColors));
        gauge->SetTotal((layer->mLastFrame - layer->mFirstFrame + 1) * int32_t(colors.size()));
        gauge->Show();
    }
    int32_t step = 0;
    // One extractor and one step counter serve all the layers made below, so the buffers are
    // allocated once and the gauge keeps advancing from layer to layer.
    cColorExtractor extractor(layer, antiAlias);
    if (perColour) {
        for (const cScribblesColor& color : colors) {
            cWString name = layer->mName;
            name += u"_";
            name += color.mName;
            if (cLayer* extracted = NewImageLayerAbove(layer, name)) {
                FillExtractedLayer(extracted, layer, {color.mColor}, extractor, gauge.get(), step);
            }
        }
    } else {
        cWString name = layer->mName;
        name += u" ";
        name += Localized(kNameAllColors);
        std::vector<uint32_t> values;
        for (const cScribblesColor& color : colors) {
            values.push_back(color.mColor);
        }
        if (cLayer* extracted = NewImageLayerAbove(layer, name)) {
            FillExtractedLayer(extracted, layer, values, extractor, gauge.get(), step);
        }
    }
    gauge.reset();
    const bool hidden = (layer->mFlags & cLayer::kFlagHidden) != 0;
    // The flag and its undo step are touched only when the visibility really changes.
    if (sourceVisibility == 1 && !hidden) {
        PushLayerActiveUndo(layer, 1, 0);
        layer->mFlags |= cLayer::kFlagHidden;
    } else if (sourceVisibility == 0 && hidden) {
        PushLayerActiveUndo(layer, 0, 1);
        layer->mFlags &= ~cLayer::kFlagHidden;
    }
    clip->InvalidateProxy();
    if (cStoryboard* storyboard = GetCurrentStoryboard()) {
        cStoryboard::cDrawing* drawing = storyboard->GetCurrentDrawing();
        // The thumbnail is dropped only if the storyboard's current drawing shows this very clip.
        if (drawing != nullptr && drawing->GetContent() == clip) {
            drawing->InvalidateThumbnail();
        }
    }
    LoadCurrentImageBuffer();
    EndUndoGroup(Localized(kNameExtractColors));
    RefreshCurrentImage(true);
}

// Copies the current drawing into every empty drawing of the layer. Exposures are passed over,
// having no drawing of their own, and drawings with content are never overwritten.
void FillEmptyScribbleDrawings(cLayer* layer) {
    if (!IsScribbles(layer)) {
        return;
    }
    const int32_t frame = CurrentFrameOf(layer);
    BeginUndoGroup();
    SelectLayerAndFrame(layer, frame);
    cRGBABlock work(layer->mWidth, layer->mHeight);
    layer->GetEditImage(work, frame);
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    const bool any = work.GetBoundingBox(&x, &y, &width, &height);
    for (int32_t f = layer->mFirstFrame; f <= layer->mLastFrame; ++f) {
        if (layer->IsExposure(f) || !layer->IsImageEmpty(f)) {
            continue;
        }
        if (any) {
            // The corners are inclusive: a box at x 10 with width 5 covers columns 10 to 14. The
            // box of the source is enough because the target frames are empty.
            MarkDirtyTiles(x, y, x + width - 1, y + height - 1);
        }
        cLayer::SaveImageForUndo(layer, f, work);
    }
    EndUndoGroup(Localized(kNameFillEmpty));
    RefreshLayerPanel(true);
}

void CopyDrawingToSameNamed(cLayer* layer) {
    if (!IsScribbles(layer)) {
        return;
    }
    const int32_t frame = CurrentFrameOf(layer);
    const cWString name = layer->GetImageName(frame);
    // Without this check an unnamed drawing would match all the other unnamed ones and overwrite
    // them.
    if (name.IsEmpty()) {
        return;
    }
    BeginUndoGroup();
    SelectLayerAndFrame(layer, frame);
    cRGBABlock work(layer->mWidth, layer->mHeight);
    layer->GetEditImage(work, frame);
    for (int32_t f = layer->mFirstFrame; f <= layer->mLastFrame; ++f) {
        if (layer->IsExposure(f) || !(layer->GetImageName(f) == name)) {
            continue;
        }
        // The whole image is marked, since a target may hold strokes outside the area of the
        // copied drawing, and these are replaced too.
        MarkDirtyTiles(0, 0, layer->mWidth - 1, layer->mHeight - 1);
        cLayer::SaveImageForUndo(layer, f, work);
    }
    EndUndoGroup(Localized(kNameCopyToSameNamed));
    RefreshLayerPanel(true);
}

// Gives the layer a drawing of its own at each frame where a source starts, ends or moves to
// another image, and exposures where it has to be lengthened in between. Drawings on frames
// without such a change stay as they are. With clear, the drawings already present at the change
// frames are emptied as well.
void FollowSourceExposures(cLayer* layer, bool clear) {
    if (!IsScribbles(layer)) {
        return;
    }
    cValueArray<int32_t> ids;
    layer->GetScribblesSources(ids);
    std::vector<const cLayer*> sources;
    for (int32_t i = 0; i < ids.Count(); ++i) {
        if (const cLayer* source = cMultiProject::FindLayerById(layer->mClip, ids[i])) {
            sources.push_back(source);
        }
    }
    if (ids.Count() == 0) {
        return;
    }
    cMultiProject* clip = layer->mClip;
    BeginUndoGroup();
    SelectLayerAndFrame(layer, CurrentFrameOf(layer));
    BeginImageEdit();
    cLayer* copy = new (std::nothrow) cLayer(*layer);
    if (copy == nullptr) {
        EndUndoGroup(Localized(kNameFollowSources));
        return;
    }
    // The range joins the layer's own frames with those of its sources: a layer on 5 to 10 with
    // sources on 3 to 8 and 6 to 14 is walked from 3 to 14.
    int32_t begin = layer->mFirstFrame;
    int32_t end = layer->mLastFrame;
    for (const cLayer* source : sources) {
        begin = std::min(begin, source->mFirstFrame);
        end = std::max(end, source->mLastFrame);
    }
    cImageList* drawings = layer->GetEditList();
    cImageList* results = layer->GetShownList();
    for (int32_t d = begin; d <= end; ++d) {
        // The first frame always counts as a change, so the range begins with a real drawing that
        // later exposures can hold.
        bool change = d == begin;
        for (const cLayer* source : sources) {
            int32_t before = 0;
            int32_t at = 0;
            const bool showsBefore = cLayer::ResolveFrame(clip, source, d - 1, &before, nullptr);
            const bool showsAt = cLayer::ResolveFrame(clip, source, d, &at, nullptr);
            // The source frames are compared only if the source shows at both d - 1 and d, so a
            // position that was not resolved is never used.
            if (showsBefore != showsAt || (showsAt && source->GetSourceFrame(before) != source->GetSourceFrame(at))) {
                change = true;
            }
        }
        if (!change) {
            if (d > layer->mLastFrame) {
                layer->AddExposures(layer->mLastFrame, d - layer->mLastFrame);
            }
            continue;
        }
        // Happens at most once, at d == begin, because the layer starts at begin afterwards.
        if (d < layer->mFirstFrame) {
            // A new drawing in front, exposures up to the old first frame; the layer then starts at d.
            const int32_t gap = layer->mFirstFrame - d - 1;
            layer->InsertEmptyFrame(layer->mFirstFrame - 1);
            if (gap > 0) {
                layer->AddExposures(layer->mFirstFrame, gap);
            }
            layer->mFirstFrame = d;
            // Taken from the new list length, so the old drawings keep their frames. For a layer
            // on 5 to 10 and d = 3, one drawing and one exposure go in front, the list grows from
            // 6 to 8 and the last frame is 3 + 8 - 1 = 10.
            layer->mLastFrame = d + drawings->Count() - 1;
        } else if (d > layer->mLastFrame) {
            ExtendWithEmptyFrame(layer, d);
        } else {
            const int32_t index = d - layer->mFirstFrame;
            // The drawing and its result are kept in two lists with the same index, so both links
            // must be cut together. The result is cleared too, as it still belongs to the drawing
            // the frame was linked to.
            if (layer->IsExposure(d)) {
                drawings->Unlink(index);
                results->Unlink(index);
                results->ClearImage(index);
            }
            if (clear) {
                layer->ClearImage(d);
            }
        }
    }
    PushLayerSnapshotUndo(layer, copy);
    SetCurrentImageIndex(0, 0);
    EndUndoGroup(Localized(kNameFollowSources));
    RefreshLayerPanel(true);
}

// Returns whether the name is one of the three actions, not whether anything changed: a known name
// gives true even when the current layer is not a Scribbles layer.
bool RunScribblesApplyChangesAction(const char* name) {
    // A string_view must not be built from a null pointer, so null becomes an empty name, which
    // matches no action.
    const std::string_view action(name != nullptr ? name : "");
    int32_t wanted = -1; // 1 on, 0 off, 2 toggle
    if (action == "LayerScribblesActivateApplyChanges") {
        wanted = 1;
    } else if (action == "LayerScribblesInactivateApplyChanges") {
        wanted = 0;
    } else if (action == "LayerScribblesToggleApplyChanges") {
        wanted = 2;
    } else {
        return false;
    }
    cMultiProject* clip = GetCurrentProject();
    cLayer* layer = clip != nullptr ? clip->mCurrentLayer : nullptr;
    if (IsScribbles(layer)) {
        layer->SetScribblesApplyChanges(wanted == 2 ? !layer->GetScribblesApplyChanges() : wanted == 1);
        RefreshLayerPanel(true);
    }
    return true;
}
