#pragma once
// Putting a layer into its clip and taking it out again, each with the undo record that reverses it; shared by the
// layer commands that add and remove layers.
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/layer_undo.h"
#include "document/multi_project.h"

namespace nRecordedLayerMoves {

// Puts the layer into the clip after `after` (null: at the top) and records it as added.
inline void InsertRecorded(cMultiProject* clip, cLayer* after, cLayer* layer) {
    cMultiProject::InsertLayerAfter(clip, after, layer);
    PushLayerOrderUndo(layer);
}

// Takes the layer out of the clip with a record that relinks it on undo; the current layer passes to the layer below
// it, else the one above.
inline void DeleteRecorded(cMultiProject* clip, cLayer* layer) {
    cLayer* previous = GetPreviousLayer(clip, layer);
    if (clip->mCurrentLayer == layer) {
        cLayer* next = GetNextLayer(clip, layer);
        clip->mCurrentLayer = next != nullptr ? next : previous;
    }
    cMultiProject::UnlinkLayer(clip, layer);
    PushLayerRemovedUndo(layer, previous);
}

} // namespace nRecordedLayerMoves
