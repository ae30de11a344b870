#pragma once
// Test support for the timeline: the interface scale held for one test, pixels read as ARGB words, and layers
// compared bit for bit or drawn as letters.
#include <cstdint>
#include <string>
#include <vector>

#include "document/layer.h"
#include "gui/interface_scale.h"
#include "image/rgba_block.h"

namespace nTimelineTest {

// The side of the test documents' images.
constexpr int32_t kSize = 8;
// At zoom 1 and scale 1 a frame is 40 pixels wide and a row (no Scribbles layer, no animation panel) 60 high.
constexpr int32_t kFrame = 40;
constexpr int32_t kRow = 60;

// Sets the interface scale for its lifetime.
class cScaleGuard {
public:
    explicit cScaleGuard(int32_t scale) : mPrevious(GetUiScale()) { SetUiScale(scale); }
    ~cScaleGuard() { SetUiScale(mPrevious); }

private:
    int32_t mPrevious;
};

inline uint32_t At(const cRGBABlock& image, int32_t x, int32_t y) {
    const cRGBAPixel p = image.Pixels()[y * image.Width() + x];
    return (uint32_t(p.a) << 24) | (uint32_t(p.r) << 16) | (uint32_t(p.g) << 8) | p.b;
}

// Everything a layer holds that an edit may touch, frame by frame, to compare layers bit for bit.
struct cLayerState {
    int32_t mFirst = 0;
    int32_t mLast = 0;
    int32_t mType = 0;
    uint32_t mFlags = 0;
    std::vector<int32_t> mExposures;
    std::vector<uint32_t> mMarks;
    std::vector<std::u16string> mNames;
    std::vector<uint8_t> mPixels;
    bool operator==(const cLayerState&) const = default;
};

inline cLayerState StateOf(const cLayer* layer) {
    cLayerState state;
    state.mFirst = layer->mFirstFrame;
    state.mLast = layer->mLastFrame;
    state.mType = layer->mType;
    state.mFlags = layer->mFlags;
    cRGBABlock image(kSize, kSize);
    for (int32_t f = layer->mFirstFrame; f <= layer->mLastFrame; ++f) {
        state.mExposures.push_back(layer->IsExposure(f) ? 1 : 0);
        state.mMarks.push_back(layer->GetImageMark(f));
        const cWString name = layer->GetImageName(f);
        state.mNames.emplace_back(name.View());
        layer->GetEditImage(image, f);
        const auto* bytes = reinterpret_cast<const uint8_t*>(image.Row(0));
        state.mPixels.insert(state.mPixels.end(), bytes, bytes + kSize * kSize * 4);
    }
    return state;
}

// A layer's frames as letters: an image of colour k is 'A' + k - 1, an empty image '.', a repeat '-'.
inline std::string Picture(const cLayer* layer) {
    std::string text = std::to_string(layer->mFirstFrame) + ":";
    cRGBABlock image(kSize, kSize);
    for (int32_t f = layer->mFirstFrame; f <= layer->mLastFrame; ++f) {
        if (layer->IsExposure(f)) {
            text += '-';
            continue;
        }
        layer->GetEditImage(image, f);
        const cRGBAPixel pixel = image.Row(0)[0];
        text += pixel.a == 0 ? '.' : char('A' + pixel.r - 1);
    }
    return text;
}

} // namespace nTimelineTest
