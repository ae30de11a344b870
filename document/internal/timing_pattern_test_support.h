#pragma once
// Test support for timing edits: a Sequence or Scribbles layer laid out by a pattern and read back the same way. A
// letter is an image of its own, filled with the letter's code as grey level; "-" repeats the frame before; "." (read
// back only) is an empty image.
#include <gtest/gtest.h>

#include <string>

#include "document/internal/clip_test_support.h"
#include "document/internal/image_store_test_support.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "image/rgba_block.h"

// Gives a layer of one frame the pattern's frames from its first frame on.
inline void LayPattern(cLayer* layer, const std::string& pattern) {
    const int32_t first = layer->mFirstFrame;
    for (int32_t f = 1; f < int32_t(pattern.size()); ++f)
        ASSERT_TRUE(layer->InsertEmptyFrame(first + f - 1));
    cRGBABlock image(layer->mWidth, layer->mHeight);
    for (int32_t f = 0; f < int32_t(pattern.size()); ++f) {
        if (pattern[f] == '-')
            continue;
        const uint8_t level = uint8_t(pattern[f]);
        FillPixel(image, cRGBAPixel{level, level, level, 255});
        ASSERT_EQ(layer->SetImage(image, first + f, nullptr), 1);
    }
    for (int32_t f = 0; f < int32_t(pattern.size()); ++f) {
        if (pattern[f] == '-')
            layer->MakeExposure(first + f);
    }
}

inline std::string PatternOf(const cLayer* layer) {
    std::string state;
    cRGBABlock image(layer->mWidth, layer->mHeight);
    for (int32_t f = layer->mFirstFrame; f <= layer->mLastFrame; ++f) {
        if (layer->IsExposure(f)) {
            state += '-';
            continue;
        }
        layer->GetImage(image, f);
        const cRGBAPixel pixel = image.At(0, 0);
        state += pixel.a == 0 ? '.' : char(pixel.r);
    }
    return state;
}

// A clip of 16 x 16 whose layers are laid out by patterns.
class cLayerPatternTest : public cClipTest {
protected:
    static constexpr int32_t kSize = 16;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenDocument(kSize, kSize, u"clip"));
        mLayer = mClip->mCurrentLayer;
    }

    // A new layer of the type below the last one.
    cLayer* AddLayer(int32_t type) {
        auto* layer = new cLayer(mClip, kSize, kSize, type);
        cMultiProject::InsertLayerAfter(mClip, mClip->LastLayer(), layer);
        return layer;
    }

    // Lays the pattern on a layer of one frame, then moves it to start at first.
    static void Lay(cLayer* layer, const std::string& pattern, int32_t first = 0) {
        ASSERT_NO_FATAL_FAILURE(LayPattern(layer, pattern));
        layer->mLastFrame += first - layer->mFirstFrame;
        layer->mFirstFrame = first;
        ASSERT_EQ(PatternOf(layer), pattern);
    }

    static std::string State(const cLayer* layer) { return PatternOf(layer); }

    cLayer* mLayer = nullptr;
};
