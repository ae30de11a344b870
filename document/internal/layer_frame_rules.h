#pragma once
#include <cstdint>

#include "document/layer.h"

// The per-layer frame rules that the frame edits and the undo records replaying them both run: one copy, so that an
// undo or redo puts back exactly what the edit did.
namespace nLayerFrameRules {

inline bool IsLocked(const cLayer* layer) {
    return (layer->mFlags & cLayer::kFlagLocked) != 0;
}

// Sequence and Scribbles layers keep exposures in their image list.
inline bool HasExposureList(const cLayer* layer) {
    return layer->mType == cLayer::kTypeSequence || layer->mType == cLayer::kTypeScribbles;
}

inline void Shift(cLayer* layer, int32_t shift) {
    layer->mFirstFrame += shift;
    layer->mLastFrame += shift;
}

inline void DeleteFrames(cLayer* layer, int32_t frame, int32_t count) {
    for (int32_t k = 0; k < count; ++k)
        layer->DeleteFrame(frame);
}

// count copies of the frame (duplicate) or empty frames after it.
inline void InsertFramesAfter(cLayer* layer, int32_t frame, int32_t count, bool duplicate) {
    for (int32_t k = 0; k < count; ++k) {
        if (duplicate)
            layer->DuplicateFrame(frame);
        else
            layer->InsertEmptyFrame(frame);
    }
}

// count empty frames before the frame: the first of them takes its number.
inline void InsertEmptyFramesBefore(cLayer* layer, int32_t frame, int32_t count) {
    InsertFramesAfter(layer, frame - 1, count, false);
}

// Every frame of first..last followed by count copies of itself.
inline void RepeatEachFrame(cLayer* layer, int32_t first, int32_t last, int32_t count) {
    // Each frame is followed by its copies, so the next original lies count + 1 frames further on.
    int32_t f = first;
    for (int32_t k = first; k <= last; ++k, f += count + 1)
        InsertFramesAfter(layer, f, count, true);
}

// The frames that an edit at one frame of every layer adds to each layer.
enum class eFramesAdded { kEmpty, kExposures, kCopies };

// One layer's part of an edit adding count frames at frame f of every layer: a layer that starts after f moves count
// frames on; empty frames go in before f while f lies in the layer or just after it; exposures and copies follow
// the frame f when the layer holds it.
inline void AddFramesToLayerAt(eFramesAdded added, cLayer* layer, int32_t f, int32_t count) {
    if (layer->mFirstFrame > f) {
        Shift(layer, count);
        return;
    }
    switch (added) {
    case eFramesAdded::kEmpty:
        if (f <= layer->mLastFrame + 1)
            InsertEmptyFramesBefore(layer, f, count);
        break;
    case eFramesAdded::kExposures:
        if (!layer->IsOutside(f))
            layer->AddExposures(f, count);
        break;
    case eFramesAdded::kCopies:
        if (!layer->IsOutside(f))
            InsertFramesAfter(layer, f, count, true);
        break;
    }
}

// Deletes count frames at a of a Sequence or Scribbles layer. Of an image and the exposure after it the exposure
// goes, so an image lives while it has exposures; with exposureAtFirst an exposure at a itself goes first. The
// layer's last frame is never deleted; with all (the range covered the layer) the frame left becomes empty.
inline void DeleteFramesKeepingImages(cLayer* layer, int32_t a, int32_t count, bool all, bool exposureAtFirst) {
    for (int32_t k = 0; k < count && layer->mLastFrame > layer->mFirstFrame; ++k) {
        if (exposureAtFirst && layer->IsExposure(a))
            layer->DeleteFrame(a);
        else if (!layer->IsOutside(a + 1) && layer->IsExposure(a + 1))
            layer->DeleteFrame(a + 1);
        else
            layer->DeleteFrame(a);
    }
    if (all) {
        layer->BreakExposure(layer->mFirstFrame);
        layer->ClearImage(layer->mFirstFrame);
    }
}

// Deletes count cells at a of an XSheet layer, never its last one; with all the cell left becomes empty.
inline void DeleteCells(cLayer* layer, int32_t a, int32_t count, bool all) {
    for (int32_t k = 0; k < count && layer->mLastFrame > layer->mFirstFrame; ++k)
        layer->DeleteFrame(a);
    if (all && layer->mCells.Count() > 0)
        layer->mCells[0] = cWString();
}

} // namespace nLayerFrameRules
