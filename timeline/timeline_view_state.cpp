/*
 * Keeps one timeline view per clip in a process-wide map and converts between clip frames and
 * pixels of the frames' column. The first lookup makes a view, and its address stays valid until
 * the clip's entry is erased. Sanitising repairs the zoom and the drag feedback, and leaves a zoom
 * between 0.001 and 1, which the conversion back to frames needs because it divides by it.
 */
#include "timeline/timeline_view_state.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "document/layer.h"
#include "document/multi_project.h"
#include "gui/interface_scale.h"
#include "timeline/internal/timeline_layer_rows.h"

namespace {

// Keyed by the clip's unique number, so a clip made where a closed one lived never takes over its view.
std::map<uint32_t, std::unique_ptr<cTimelineViewState>>& States() {
    static std::map<uint32_t, std::unique_ptr<cTimelineViewState>> states;
    return states;
}

// The upper bound is one past the last frame because an end handle can sit there: frames 4 to 6
// allow 4 to 7. The max keeps the bounds in order, as std::clamp requires.
int32_t ClampToLayer(const cLayer* layer, int32_t frame) {
    return std::clamp(frame, layer->mFirstFrame, std::max(layer->mFirstFrame, layer->mLastFrame + 1));
}

} // namespace

cTimelineViewState* GetTimelineViewState(const cMultiProject* clip) {
    if (clip == nullptr) {
        return nullptr;
    }
    auto& slot = States()[clip->mId];
    if (!slot) {
        slot = std::make_unique<cTimelineViewState>();
    }
    return slot.get();
}

void ForgetTimelineViewState(const cMultiProject* clip) {
    if (clip != nullptr) {
        States().erase(clip->mId);
    }
}

void SanitiseTimelineViewState(const cMultiProject* clip, cTimelineViewState& state) {
    // NaN compares false with everything, so only isfinite catches it.
    if (!std::isfinite(state.mZoom) || state.mZoom <= 0.0 || state.mZoom > 1.0) {
        state.mZoom = 1.0;
    } else if (state.mZoom < 0.001) {
        state.mZoom = 0.001;
    }
    if (state.mHoverLayer != nullptr && (clip == nullptr || !nTimelineLayerRows::IsLayerOf(clip, state.mHoverLayer))) {
        state.mHoverLayer = nullptr;
    }
    // ClampToLayer reads the layer's fields, so membership has to be settled first.
    if (state.mHoverLayer != nullptr) {
        state.mHoverFrame = ClampToLayer(state.mHoverLayer, state.mHoverFrame);
    }
    if (state.mInsertLayer != nullptr && (clip == nullptr || !nTimelineLayerRows::IsLayerOf(clip, state.mInsertLayer))) {
        state.mInsertLayer = nullptr;
    }
    if (state.mInsertLayer != nullptr) {
        state.mInsertFrame = ClampToLayer(state.mInsertLayer, state.mInsertFrame);
        state.mInsertCount = std::max(state.mInsertCount, 0);
    }
}

double cTimelineViewState::PixelsPerFrame() const {
    return UiScale(40) * mZoom;
}

double cTimelineViewState::FrameToPixel(double frame) const {
    return frame * mZoom * UiScale(40) - mHorizontalScroll;
}

// With UiScale(40) at 40, zoom 0.5 and scroll 50, pixel 150 is frame (150 + 50) / 20 = 10, and
// FrameToPixel(10) gives 150 again.
double cTimelineViewState::PixelToFrame(int32_t pixel) const {
    return (double(pixel) + mHorizontalScroll) / (UiScale(40) * mZoom);
}
