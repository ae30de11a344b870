#pragma once
#include <cstdint>
#include <vector>

#include "foundation/guid.h"
#include "foundation/value_array.h"
#include "foundation/wide_string.h"

class cLayer;

// A named colour of a Scribbles layer: an entry of its colour list, or its background entry. The colour is a 32-bit
// pixel (blue in the low byte, alpha in the high byte).
struct cScribblesColor {
    cGUID mAUID;
    uint32_t mColor = 0;
    cWString mName;
};
using tScribblesColorList = std::vector<cScribblesColor>;

// Called after every recomputation of a Scribbles layer's results: a function with the data bound to it.
struct cScribblesListener {
    void (*mTarget)(cLayer* layer, void* data) = nullptr;
    void* mData = nullptr;
};

// The data a Scribbles layer keeps beside its source and result images. So far only what the layer's undo records
// use is here: the colour list, the background entry, the ids of the source layers and the listeners. The
// recomputation of the results (frame queue, snapshots, textures) adds its own fields when it is built.
struct cLayerScribbles {
    // A new layer's data: no colours, no sources, no listeners, and an opaque cyan background entry with a fresh
    // AUID and the localised default name.
    cLayerScribbles();

    tScribblesColorList mColors;
    cScribblesColor mBackground;
    cValueArray<int32_t> mSourceIds;
    std::vector<cScribblesListener> mListeners;
};
