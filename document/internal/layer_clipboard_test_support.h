#pragma once
// Test support for the clipboard operations: a clip of 8 x 8 pixels whose layers are made from a short description,
// texts that read as their numbers, and readers of what the layers show.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "document/frame_scope.h"
#include "document/internal/clip_test_support.h"
#include "document/internal/layer_build_test_support.h"
#include "document/internal/text_test_support.h"
#include "document/internal_clipboard.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "foundation/user_interaction.h"
#include "image/rgba_block.h"

namespace nClipboardTest {

constexpr int32_t kSize = 8;

// Sequence layers show a flat image whose red value is ten times the frame plus the layer's base; Image layers one
// image of red `base`.
struct cLayerSpec {
    const char* name;
    int32_t type;
    int32_t first;
    int32_t last;
    int32_t base = 0;
    uint8_t selected = 0;
    uint32_t flags = 0;
};

inline std::unique_ptr<cRGBABlock> Flat(int32_t size, uint8_t red) {
    auto image = std::make_unique<cRGBABlock>(size, size);
    FillPixel(*image, cRGBAPixel{0, 0, red, 255});
    return image;
}

class cLayerClipboardTest : public cClipTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenDocument(kSize, kSize, u"clip"));
        nBase::nUserInteraction::SetLocalizedTextHook(&NumberText);
        ClearClipboard();
    }
    void TearDown() override {
        ClearClipboard();
        SetSelectionKind(kSelectionNone);
        nBase::nUserInteraction::SetLocalizedTextHook(nullptr);
        cClipTest::TearDown();
    }

    static cLayer* MakeLayer(cMultiProject* clip, const cLayerSpec& spec, int32_t size = kSize) {
        cLayer* layer = NewTestLayer(
            clip, size, spec.type, spec.name, spec.first, spec.last,
            [&](int32_t f) { return Flat(size, uint8_t(spec.base + f * 10)); },
            [&] { return Flat(size, uint8_t(spec.base)); });
        layer->mSelected = spec.selected;
        layer->mFlags = spec.flags;
        return layer;
    }

    // Replaces the clip's layers, top first; `current` becomes current at `frame`.
    void Layers(const std::vector<cLayerSpec>& specs, size_t current, int32_t frame) {
        SetSelectionKind(kSelectionNone);
        mClip->mCurrentLayer = nullptr;
        RemoveAllLayers(mClip);
        std::vector<cLayer*> made;
        for (const cLayerSpec& spec : specs) {
            made.push_back(MakeLayer(mClip, spec));
            cMultiProject::InsertLayerAfter(mClip, mClip->LastLayer(), made.back());
            made.back()->mSelected = spec.selected;
        }
        mClip->mCurrentLayer = made[current];
        mClip->mCurrentFrame = frame;
        History().Clear();
    }

    // Every layer, top first: "name first-last".
    std::string State() const {
        std::string text;
        for (cLayer* layer = mClip->FirstLayer(); layer != nullptr; layer = GetNextLayer(mClip, layer)) {
            text += (text.empty() ? "" : " | ") + NarrowChars(layer->mName) + " " + std::to_string(layer->mFirstFrame) +
                    "-" + std::to_string(layer->mLastFrame);
        }
        return text;
    }

    // The red values the layer shows over its frames, and pixel (x, y)'s red at one frame.
    static std::vector<int32_t> Reds(const cLayer* layer) {
        std::vector<int32_t> reds;
        cRGBABlock image(layer->mWidth, layer->mHeight);
        for (int32_t f = layer->mFirstFrame; f <= layer->mLastFrame; ++f) {
            EXPECT_EQ(layer->GetImage(image, f), 1);
            reds.push_back(image.At(0, 0).r);
        }
        return reds;
    }
    static int32_t RedAt(const cLayer* layer, int32_t frame, int32_t x, int32_t y) {
        cRGBABlock image(layer->mWidth, layer->mHeight);
        EXPECT_EQ(layer->GetImage(image, frame), 1);
        return image.At(x, y).r;
    }
};

} // namespace nClipboardTest
