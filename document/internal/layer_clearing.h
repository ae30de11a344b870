#pragma once
// Clips made to receive copied layers start without the default layer every new clip gets.
#include "document/layer.h"
#include "document/multi_project.h"

// Unlinks and deletes every layer of the clip and leaves it without a current layer.
inline void DeleteEveryLayer(cMultiProject* clip) {
    while (cLayer* layer = clip->FirstLayer()) {
        cMultiProject::UnlinkLayer(clip, layer);
        delete layer;
    }
    clip->mCurrentLayer = nullptr;
}
