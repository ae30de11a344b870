#pragma once
// Layer tests and row redraws that several parts of the timeline share.
#include "document/layer.h"
#include "document/multi_project.h"
#include "timeline/timeline_layers.h"

namespace nTimelineLayerRows {

inline bool IsLocked(const cLayer* layer) {
    return (layer->mFlags & cLayer::kFlagLocked) != 0;
}

// Whether the layer is one of the clip's layers.
inline bool IsLayerOf(const cMultiProject* clip, const cLayer* layer) {
    for (const cLayer* each = clip->FirstLayer(); each != nullptr; each = static_cast<const cLayer*>(each->next)) {
        if (each == layer) {
            return true;
        }
    }
    return false;
}

inline void RedrawEveryRow(const cMultiProject* clip) {
    for (const cLayer* layer = clip->FirstLayer(); layer != nullptr; layer = static_cast<const cLayer*>(layer->next)) {
        GetTimelineLayers().RedrawLayerRow(layer);
    }
}

} // namespace nTimelineLayerRows
