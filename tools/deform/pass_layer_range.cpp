/*
 * Widens a layer just far enough for the frames a pass needs; a single frame is asked for as a
 * range with equal ends, and one already inside succeeds even on a locked layer.
 */
#include "tools/deform/pass_layer_range.h"

#include <algorithm>

#include "document/layer.h"
#include "document/layer_retime.h"
#include "document/multi_project.h"

bool ExtendPassLayer(cLayer* layer, int32_t mode, int32_t first, int32_t last) {
    if (layer == nullptr || layer->mClip == nullptr || !layer->mClip->IsLayerUnlocked(layer) || last < first) {
        return false;
    }
    // A layer on 10 to 20 asked for 15 to 25 becomes 10 to 25.
    const int32_t from = std::min(first, layer->mFirstFrame);
    const int32_t to = std::max(last, layer->mLastFrame);
    if (from == layer->mFirstFrame && to == layer->mLastFrame) {
        return true;
    }
    // The range is read back after the stretch, as success means that both ends were really
    // reached.
    return layer->Stretch(mode, from, to) != 0 && layer->mFirstFrame <= first && layer->mLastFrame >= last;
}

bool ReachPassFrame(cLayer* layer, int32_t frame) {
    if (layer == nullptr) {
        return false;
    }
    if (!layer->IsOutside(frame)) {
        return true;
    }
    return ExtendPassLayer(layer, kStretchExposure, frame, frame);
}
