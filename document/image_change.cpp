#include "document/image_change.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "document/image_list.h"
#include "document/image_tiles.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/undo.h"
#include "foundation/process_lock.h"
#include "foundation/user_interaction.h"
#include "image/rgba_block.h"

namespace {

// Localised name of an image change recorded inside an undo group.
constexpr int32_t kTextImageChangeInGroup = 23382;
// Tools of this kind add no display name to a change's name.
constexpr int32_t kToolKindWithoutName = 1001;

// One image change. The undo store holds the other version of the layer's image (and of its scribble result image);
// undo and redo swap them. The current-image record names its clip and layer by id, so that an undo after a clip
// switch still reaches the image it changed; the layer record holds the layer itself. The record owns its copies'
// entries in the store and keeps them beside their ids, so that measuring and freeing it search nothing: a push
// measures the records, and a search would grow with the number held.
struct cImageUndoRecord {
    uint32_t clipId;
    int32_t layerId;
    cLayer* layer;
    cImageList* store;
    uint32_t imageId;
    uint32_t scribbleId;
    cLayerImage* imageEntry;
    cLayerImage* scribbleEntry;
    int32_t frame;
};

void ZeroDirtyMap(cMultiProject* clip) {
    if (clip->mDirtyTiles)
        std::memset(clip->mDirtyTiles, 0, size_t(clip->mTilesAcross) * size_t(clip->mTilesDown));
}

void ClearDirtyState(cMultiProject* clip) {
    ZeroDirtyMap(clip);
    clip->mDirtyTileCount = 0;
}

int32_t StorePosition(const cImageList* store, uint32_t id) {
    return store && id ? const_cast<cImageList*>(store)->FindImageId(id) : -1;
}

void RemoveStoredCopies(cImageUndoRecord* record) {
    if (cImageList* store = record->store) {
        store->RemoveEntry(record->imageEntry);
        store->RemoveEntry(record->scribbleEntry);
    }
    record->imageId = 0;
    record->scribbleId = 0;
    record->imageEntry = nullptr;
    record->scribbleEntry = nullptr;
}

// The store's entry of a copy just made (the newest entry), null for no copy.
cLayerImage* CopiedEntry(cImageList* store, uint32_t id) {
    if (id == 0)
        return nullptr;
    nOS::cProcessLockGuard hold(GetImageStoreLock());
    cLayerImage* entry = store->Last();
    return entry && entry->mUniqueId == id ? entry : store->GetEntry(store->FindImageId(id));
}

// Swaps the layer's image at the record's frame (and its scribble result image) with the copies in the store.
void SwapEntries(cImageUndoRecord* record, cLayer* layer) {
    cImageList* store = record->store;
    if (!store || !layer)
        return;
    int32_t position = StorePosition(store, record->imageId);
    if (position >= 0 && layer->SwapImageWithList(record->frame, *store, position))
        record->imageId = store->GetImageId(position);
    position = StorePosition(store, record->scribbleId);
    cImageList* scribbles = layer->mType == cLayer::kTypeScribbles ? layer->GetScribbleImages() : nullptr;
    if (position >= 0 && scribbles && scribbles->SwapImages(record->frame - layer->mFirstFrame, store, position))
        record->scribbleId = store->GetImageId(position);
}

// Stores pending painting of the current clip before a swap reads the layer.
void CommitPendingPaint() {
    nTools::Hooks().ToolContextChanged(nTools::kToolContextUndo | nTools::kToolContextBefore);
    if (cMultiProject* current = GetCurrentProject())
        current->CommitCurrentImage(current->mCurrentFrame);
}

void FinishSwap(cMultiProject* clip) {
    if (clip) {
        nComposition::Hooks().UpdateAll(clip);
        nTools::Hooks().ToolContextChanged(nTools::kToolContextUndo);
        clip->InvalidateProxy();
    } else {
        nTools::Hooks().ToolContextChanged(nTools::kToolContextUndo);
    }
    RefreshLayerPanel(false);
}

int32_t SwapUndoImage(void* object) {
    auto* record = static_cast<cImageUndoRecord*>(object);
    CommitPendingPaint();
    cMultiProject* clip = FindProjectById(record->clipId);
    cLayer* layer = clip ? cMultiProject::FindLayerById(clip, record->layerId) : nullptr;
    SwapEntries(record, layer);
    cMultiProject* current = GetCurrentProject();
    if (clip && clip == current && current->mCurrentLayer) {
        cRGBABlock* saved = GetSavedCurrentImage();
        cRGBABlock* image = GetCurrentImage();
        if (saved && image) {
            current->mCurrentLayer->GetEditImage(*saved, current->mCurrentFrame);
            cRGBABlock::CopyIfSameSize(saved, image);
        }
    }
    FinishSwap(clip);
    return 1;
}

int32_t SwapLayerUndoImage(void* object) {
    auto* record = static_cast<cImageUndoRecord*>(object);
    CommitPendingPaint();
    SwapEntries(record, record->layer);
    FinishSwap(record->layer ? record->layer->mClip : nullptr);
    return 1;
}

int64_t ImageUndoSize(void* object) {
    auto* record = static_cast<cImageUndoRecord*>(object);
    cImageList* store = record->store;
    return store ? store->MemorySizeOf(record->imageEntry) + store->MemorySizeOf(record->scribbleEntry) : 0;
}

void FreeImageUndo(void* object) {
    auto* record = static_cast<cImageUndoRecord*>(object);
    RemoveStoredCopies(record);
    delete record;
}

cWString ChangeName() {
    if (IsUndoGroupOpen())
        return nBase::nUserInteraction::LocalizedText(uint32_t(kTextImageChangeInGroup));
    cWString name = nTools::Hooks().GetCurrentShapeName();
    if (nTools::Hooks().GetCurrentToolKind() != kToolKindWithoutName) {
        name += u" ";
        name += nTools::Hooks().GetCurrentToolDisplayName();
    }
    return name;
}

// Copies the layer's image at frame f (and the scribble result image) into the store. False when a copy failed;
// the copies made are then removed again.
bool CopyForUndo(cImageUndoRecord* record, cLayer* layer, int32_t f) {
    cImageList* store = record->store;
    record->imageId = layer->CopyImageToList(f, *store, store->Count());
    record->imageEntry = CopiedEntry(store, record->imageId);
    bool ok = record->imageId != 0;
    if (ok && layer->mType == cLayer::kTypeScribbles) {
        cImageList* scribbles = layer->GetScribbleImages();
        record->scribbleId = scribbles ? scribbles->CopyImageTo(f - layer->mFirstFrame, store, store->Count()) : 0;
        record->scribbleEntry = CopiedEntry(store, record->scribbleId);
        ok = record->scribbleId != 0;
    }
    if (!ok)
        RemoveStoredCopies(record);
    return ok;
}

// The frame a store at `frame` writes into: the frame itself when the layer breaks instances by itself (an exposure
// becomes a drawing of its own), else the first frame of its instance, so that every exposure shows the change.
int32_t StoreTarget(const cLayer* layer, int32_t frame) {
    return layer->IsAutoBreakInstance() ? frame : layer->GetInstanceStart(frame);
}

// Stores image into the layer at the store target of frame, writing the clip's dirty tiles. A store into an exposure
// refreshes the current image.
int32_t StoreIntoLayer(cMultiProject* clip, cLayer* layer, const cRGBABlock& image, int32_t frame) {
    const int32_t target = StoreTarget(layer, frame);
    const bool refresh = layer->IsAutoBreakInstance() && layer->IsExposure(frame);
    if (!layer->SetImage(image, target, clip->mDirtyTiles))
        return kImageChangeStoreFailed;
    ZeroDirtyMap(clip);
    // Storing into an exposure made a new image.
    if (refresh)
        RefreshCurrentImage(true);
    return 0;
}

// The common road of both savers: copy the old image, store the new one, push the record. The dirty state is kept
// unless the change was stored. Without the layer's own instance breaking, the change goes to the frame whose image
// is shown at the painted frame (painting edits what is shown). The copy and the record name the frame the store
// writes into (that same frame, unless it is an exposure with no image before it: then its instance's first frame),
// so that undo always swaps the entry that changed.
int32_t SaveChange(cMultiProject* clip, cLayer* layer, int32_t paintedFrame, const cRGBABlock& image,
                   bool layerRecord) {
    const int32_t f =
        StoreTarget(layer, layer->IsAutoBreakInstance() ? paintedFrame : layer->GetSourceFrame(paintedFrame));
    cUndoHistory* history = clip->GetUndoHistory();
    cImageList* store = history ? history->GetUndoImages() : nullptr;
    auto* record = new (std::nothrow) cImageUndoRecord{};
    if (!record || !history)
        return delete record, kImageChangeNoMemory;
    record->clipId = clip->mId;
    record->layerId = layer->mId;
    record->layer = layerRecord ? layer : nullptr;
    record->store = store;
    record->frame = f;
    const bool inRange = store && !layer->IsOutside(f);
    if (inRange) {
        if (!CopyForUndo(record, layer, f)) {
            delete record;
            return kImageChangeNoMemory;
        }
        if (int32_t result = StoreIntoLayer(clip, layer, image, f)) {
            FreeImageUndo(record);
            return result;
        }
    }
    clip->mDirtyTileCount = 0;
    if (!history->Push(ChangeName(), record, layerRecord ? SwapLayerUndoImage : SwapUndoImage,
                       layerRecord ? SwapLayerUndoImage : SwapUndoImage, ImageUndoSize, FreeImageUndo)) {
        // Stored, but the history could not take the record.
        FreeImageUndo(record);
        return kImageChangeNoMemory;
    }
    return 0;
}

bool gStartupHistoryCleared = false;

} // namespace

void MarkDirtyTiles(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    cMultiProject* clip = GetCurrentProject();
    if (!clip || !clip->mDirtyTiles)
        return;
    const int32_t left = std::min(x0, x1) >> 6;
    const int32_t top = std::min(y0, y1) >> 6;
    int32_t right = std::max(x0, x1) >> 6;
    int32_t bottom = std::max(y0, y1) >> 6;
    if (left > clip->mTilesAcross || top > clip->mTilesDown || right < 0 || bottom < 0)
        return;
    right = std::min(right, clip->mTilesAcross - 1);
    bottom = std::min(bottom, clip->mTilesDown - 1);
    for (int32_t row = std::max(top, 0); row <= bottom; ++row) {
        for (int32_t column = std::max(left, 0); column <= right; ++column)
            clip->mDirtyTiles[size_t(row) * size_t(clip->mTilesAcross) + size_t(column)] = 1;
    }
    ++clip->mDirtyTileCount;
}

void ClearDirtyTiles() {
    cMultiProject* clip = GetCurrentProject();
    if (clip && clip->mDirtyTileCount != 0)
        ClearDirtyState(clip);
}

int32_t cMultiProject::CommitCurrentImage(int32_t frame) {
    if (mDirtyTileCount == 0 || this != GetCurrentProject())
        return 0;
    if (!IsCurrentImageEditable() || !mCurrentLayer || !GetCurrentImage()) {
        ClearDirtyState(this);
        return 0;
    }
    if (int32_t result = StoreIntoLayer(this, mCurrentLayer, *GetCurrentImage(), frame))
        return result;
    mDirtyTileCount = 0;
    return 0;
}

int32_t cMultiProject::SaveImageForUndo(cMultiProject* clip) {
    if (!clip || clip->mDirtyTileCount == 0 || clip != GetCurrentProject())
        return 0;
    nComposition::Hooks().InvalidateVideoOutput(clip);
    cLayer* layer = clip->mCurrentLayer;
    if (!clip->IsCurrentImageEditable() || !layer || !GetCurrentImage()) {
        ClearDirtyState(clip);
        return 0;
    }
    return SaveChange(clip, layer, clip->mCurrentFrame, *GetCurrentImage(), false);
}

int32_t SaveCurrentImageForUndo() {
    return cMultiProject::SaveImageForUndo(GetCurrentProject());
}

int32_t cLayer::SaveImageForUndo(cLayer* layer, int32_t frame, const cRGBABlock& image) {
    cMultiProject* clip = layer ? layer->mClip : nullptr;
    if (!clip || clip->mDirtyTileCount == 0)
        return 0;
    if (clip->mCurrentLayer == layer && clip->mCurrentFrame == frame)
        nComposition::Hooks().InvalidateVideoOutput(clip);
    if (!cMultiProject::IsLayerEditableAt(clip, layer, frame)) {
        ClearDirtyState(clip);
        return 0;
    }
    return SaveChange(clip, layer, frame, image, true);
}

int32_t ClearStartupUndoHistory() {
    if (!gStartupHistoryCleared) {
        gStartupHistoryCleared = true;
        if (cUndoHistory* history = GetCurrentUndoHistory())
            history->Clear();
    }
    return 1;
}
