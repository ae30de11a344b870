#pragma once
// Test support for building a clip's layers from a description: emptying the clip, and a layer whose frames each
// hold an image the test chooses.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "document/layer.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "image/rgba_block.h"

// Deletes every layer of the clip.
inline void RemoveAllLayers(cMultiProject* clip) {
    while (clip->FirstLayer() != nullptr) {
        cLayer* layer = clip->FirstLayer();
        cMultiProject::UnlinkLayer(clip, layer);
        DeleteLayer(layer);
    }
}

// A new layer of size x size of the type, spanning frames first to last without images, added last to the clip's list.
inline cLayer* AddSpanLayer(cMultiProject* clip, int32_t size, int32_t type, int32_t first, int32_t last) {
    cLayer* layer = new cLayer(clip, size, size, type);
    layer->mFirstFrame = first;
    layer->mLastFrame = last;
    cMultiProject::InsertLayerAfter(clip, clip->LastLayer(), layer);
    return layer;
}

// A new layer of size x size spanning frames first to last, not yet in the clip's list. A Sequence layer holds
// frameImage(f) at each frame f; any other type holds singleImage() once.
template <typename tFrameImage, typename tSingleImage>
cLayer* NewTestLayer(cMultiProject* clip, int32_t size, int32_t type, const char* name, int32_t first, int32_t last,
                     tFrameImage frameImage, tSingleImage singleImage) {
    auto* layer = new cLayer(clip, size, size, type);
    layer->SetNameNarrow(name);
    layer->mFirstFrame = layer->mLastFrame = first;
    if (type == cLayer::kTypeSequence) {
        for (int32_t f = first; f <= last; ++f) {
            if (f > first) {
                EXPECT_TRUE(layer->InsertEmptyFrame(f - 1));
            }
            const std::unique_ptr<cRGBABlock> image = frameImage(f);
            EXPECT_EQ(layer->SetImage(*image, f, nullptr), 1);
        }
    } else {
        layer->mLastFrame = last;
        const std::unique_ptr<cRGBABlock> image = singleImage();
        EXPECT_EQ(layer->SetImage(*image, first, nullptr), 1);
    }
    return layer;
}
