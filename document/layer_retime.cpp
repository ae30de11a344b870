#include "document/layer_retime.h"

#include <algorithm>
#include <new>
#include <vector>

#include "document/layer.h"
#include "document/layer_list.h"
#include "document/layer_undo.h"
#include "document/multi_project.h"

namespace {

const char16_t kRepeatCell[] = u"-";

bool HasFrameList(const cLayer* layer) {
    return layer->mType == cLayer::kTypeSequence || layer->mType == cLayer::kTypeScribbles ||
           layer->mType == cLayer::kTypeXSheet;
}

// Before frame is deleted: a repeat right after it that shows its image takes that image (or cell name) first.
void HandOverImage(cLayer* layer, int32_t frame) {
    const int32_t next = frame + 1;
    if (layer->IsOutside(next) || !layer->IsExposure(next) || layer->IsExposure(frame))
        return;
    if (layer->mType == cLayer::kTypeXSheet) {
        const int32_t at = frame - layer->mFirstFrame;
        if (at >= 0 && at + 1 < layer->mCells.Count())
            layer->mCells[at + 1] = cWString(layer->mCells[at]);
    } else {
        layer->BreakExposure(next);
    }
}

// How many frames of the stretched layer show old frame k: the new frames j with floor(j * oldLength / newLength)
// equal to k.
int64_t StretchedCount(int64_t k, int64_t oldLength, int64_t newLength) {
    auto ceilDiv = [](int64_t a, int64_t b) { return (a + b - 1) / b; };
    return ceilDiv((k + 1) * newLength, oldLength) - ceilDiv(k * newLength, oldLength);
}

// Works from the last frame back so the frames still to visit keep their numbers.
bool Stretch(cLayer* layer, int64_t newLength) {
    const int32_t first = layer->mFirstFrame;
    const int64_t oldLength = int64_t(layer->mLastFrame) - first + 1;
    for (int64_t k = oldLength - 1; k >= 0; --k) {
        const int32_t frame = int32_t(first + k);
        const int64_t count = StretchedCount(k, oldLength, newLength);
        if (count == 0) {
            HandOverImage(layer, frame);
            layer->DeleteFrame(frame);
        } else if (count > 1) {
            layer->AddExposures(frame, int32_t(count - 1));
        }
    }
    return int64_t(layer->mLastFrame) - first + 1 == newLength;
}

// Keeps the frames inside first..last at their clip frames and fills the rest with empty images.
bool Fill(cLayer* layer, int32_t first, int32_t last) {
    if (first > layer->mLastFrame || last < layer->mFirstFrame) {
        // Nothing stays: one empty frame replaces the layer's frames before it grows.
        while (layer->mLastFrame > layer->mFirstFrame)
            layer->DeleteFrame(layer->mLastFrame);
        layer->InsertEmptyFrame(layer->mFirstFrame - 1);
        layer->DeleteFrame(layer->mFirstFrame + 1);
        if (layer->mLastFrame != layer->mFirstFrame)
            return false;
        layer->mFirstFrame = layer->mLastFrame = first;
    }
    while (layer->mLastFrame > last) {
        const int32_t before = layer->mLastFrame;
        layer->DeleteFrame(before);
        if (layer->mLastFrame == before)
            return false;
    }
    while (layer->mFirstFrame < first) {
        const int32_t before = layer->mLastFrame;
        HandOverImage(layer, layer->mFirstFrame);
        layer->DeleteFrame(layer->mFirstFrame);
        if (layer->mLastFrame == before)
            return false;
        ++layer->mFirstFrame;
        ++layer->mLastFrame;
    }
    while (layer->mLastFrame < last) {
        const int32_t before = layer->mLastFrame;
        layer->InsertEmptyFrame(before);
        if (layer->mLastFrame == before)
            return false;
    }
    while (layer->mFirstFrame > first) {
        const int32_t before = layer->mLastFrame;
        layer->InsertEmptyFrame(layer->mFirstFrame - 1);
        if (layer->mLastFrame == before)
            return false;
        --layer->mFirstFrame;
        --layer->mLastFrame;
    }
    return true;
}

} // namespace

bool ResizeFrames(cLayer* layer, int32_t mode, int32_t first, int32_t last) {
    if (layer == nullptr || last < first || (mode != kResizeStretch && mode != kResizeFill))
        return false;
    if (layer->mType == cLayer::kTypeImage) {
        layer->mFirstFrame = first;
        layer->mLastFrame = last;
        return true;
    }
    if (!HasFrameList(layer))
        return false;
    if (mode == kResizeFill)
        return Fill(layer, first, last);
    if (!Stretch(layer, int64_t(last) - first + 1))
        return false;
    layer->mFirstFrame = first;
    layer->mLastFrame = last;
    return true;
}

bool RetimeLayer(cLayer* layer, int32_t mode, int32_t first, int32_t last) {
    if (layer == nullptr || (first == layer->mFirstFrame && last == layer->mLastFrame))
        return false;
    auto* before = new (std::nothrow) cLayer(*layer);
    if (before == nullptr)
        return false;
    if (!ResizeFrames(layer, mode, first, last)) {
        // A resize that stopped half way (an allocation failed) leaves the layer as it was.
        layer->Assign(*before);
        layer->mFirstFrame = before->mFirstFrame;
        layer->mLastFrame = before->mLastFrame;
        DeleteLayer(before);
        return false;
    }
    PushLayerSnapshotUndo(layer, before);
    return true;
}

int32_t ReverseFrames(int32_t first, int32_t last) {
    cMultiProject* clip = GetCurrentProject();
    cLayer* layer = clip != nullptr ? clip->mCurrentLayer : nullptr;
    if (layer == nullptr || !clip->IsLayerUnlocked(layer) ||
        (layer->mType != cLayer::kTypeSequence && layer->mType != cLayer::kTypeScribbles))
        return 0;
    const int32_t lo = std::max(std::min(first, last), layer->mFirstFrame);
    const int32_t hi = std::min(std::max(first, last), layer->mLastFrame);
    if (hi <= lo)
        return 0;
    auto* before = new (std::nothrow) cLayer(*layer);
    if (before == nullptr)
        return 0;
    BeginImageEdit();
    // The range is made self-contained: its first frame and the frame after it get images of their own, so every
    // instance in it begins and ends inside it and moves as a whole.
    if (layer->IsExposure(lo))
        layer->BreakExposure(lo);
    if (!layer->IsOutside(hi + 1) && layer->IsExposure(hi + 1))
        layer->BreakExposure(hi + 1);
    cLayer* source = new (std::nothrow) cLayer(*layer);
    bool done = source != nullptr;
    std::vector<int32_t> starts;
    for (int32_t f = lo; done && f <= hi; ++f) {
        if (!source->IsExposure(f))
            starts.push_back(f);
    }
    // The instances go in last first in front of the old frames, which are then removed.
    int32_t at = lo;
    int32_t end = hi;
    for (auto s = starts.rbegin(); done && s != starts.rend(); ++s) {
        for (int32_t f = *s; done && f <= end; ++f, ++at)
            done = layer->CopyFrameFrom(at, *source, f);
        end = *s - 1;
    }
    for (int32_t k = lo; done && k <= hi; ++k) {
        const int32_t count = layer->mLastFrame;
        done = layer->DeleteFrame(at) && layer->mLastFrame == count - 1;
    }
    DeleteLayer(source);
    if (!done) {
        layer->Assign(*before);
        layer->mFirstFrame = before->mFirstFrame;
        layer->mLastFrame = before->mLastFrame;
        DeleteLayer(before);
        return 0;
    }
    PushLayerSnapshotUndo(layer, before);
    SetCurrentImageIndex(0, 0);
    RefreshLayerPanel(false);
    return 1;
}
