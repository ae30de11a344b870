#include "document/layer_retime.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "document/frame_commands.h"
#include "document/image_list.h"
#include "document/internal/edit_constants.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/layer_undo.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "foundation/wide_string_list.h"
#include "image/rgba_block.h"

namespace {

using nEditConstants::kRepeatCell;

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

// ---- Stretching a layer to a new range ------------------------------------------------------------------------

cImageList* ResampleImageList(cImageList& list, int32_t count) {
    const int64_t n = list.Count();
    if (n == 0 || count <= 0) {
        return nullptr;
    }
    auto* target = new (std::nothrow) cImageList(list.Name(), list.Width(), list.Height(), list.PixelAspect());
    if (target == nullptr) {
        return nullptr;
    }
    int64_t previous = -1;
    for (int32_t i = 0; i < count; ++i) {
        const auto g = int64_t(std::floor(double(i) * double(n) / double(count) + 1e-6));
        uint32_t id = 0;
        if (g == previous) {
            id = target->InsertLink(i - 1);
        } else {
            int32_t from = int32_t(g);
            if (count < n && list.IsLink(from) != 0 &&
                (i == 0 || list.GetContentAUID(from) != target->GetContentAUID(i - 1))) {
                from = list.ResolveToImage(from);
            }
            id = list.CopyImageTo(from, target, i);
        }
        if (id == 0) {
            delete target;
            return nullptr;
        }
        previous = g;
    }
    return target;
}

cImageList* RetimeImageListBlended(cImageList& list, int32_t count) {
    const int32_t n = list.Count();
    if (n == 0 || count <= 0) {
        return nullptr;
    }
    if (count == n) {
        return ResampleImageList(list, count);
    }
    auto* target = new (std::nothrow) cImageList(list.Name(), list.Width(), list.Height(), list.PixelAspect());
    if (target == nullptr) {
        return nullptr;
    }
    cRGBABlock result(list.Width(), list.Height());
    cRGBABlock work(list.Width(), list.Height());
    // The images are reused from frame to frame; a list leaves the places of its empty tiles as they were.
    auto load = [&](int64_t index, cRGBABlock& image) {
        image.Clear();
        return list.GetImage(&image, int32_t(std::clamp<int64_t>(index, 0, n - 1))) != 0;
    };
    auto blendIn = [&](int64_t index, int32_t weight) {
        if (!load(index, work)) {
            return false;
        }
        work.DeinterlaceBlendTo(0, &result, 0, weight);
        return true;
    };
    bool ok = result.HasPixels() && work.HasPixels();
    for (int32_t slot = 0; ok && slot < count; ++slot) {
        if (count > n) {
            const double x = (double(n) - 1.000001) / double(count - 1) * slot;
            const auto at = int64_t(std::floor(x));
            ok = load(at, result) && blendIn(at + 1, int32_t((x - double(at)) * 256.0));
        } else {
            const double u = double(n) / double(count);
            const double b = u * slot;
            const double c = u * (slot + 1);
            const auto i = int64_t(std::floor(b));
            const auto e = int64_t(std::floor(c));
            ok = load(i, result);
            double k = 1.0 - (b - double(i));
            for (int64_t j = i + 1; ok && j < e; ++j) {
                ok = blendIn(j, 256 - int32_t(256.0 * k / (k + 1.0)));
                k += 1.0;
            }
            if (ok && c - double(e) > 1.0 / 255.0) {
                ok = blendIn(e, 256 - int32_t(256.0 * k / (c - b)));
            }
        }
        ok = ok && target->InsertImage(&result, slot - 1) != 0;
    }
    if (!ok) {
        delete target;
        return nullptr;
    }
    return target;
}

namespace {

// Whether the clip shows the layer as its current layer.
bool IsCurrent(const cLayer* layer) {
    return layer->mClip != nullptr && layer->mClip->mCurrentLayer == layer;
}

// Frame k (1, 2, ...) of a back-and-forth walk away from the end of n images: 1, 2, ..., n - 1, n - 2, ..., 0, 1, ...
int32_t Bounce(int64_t k, int64_t n) {
    const int64_t period = 2 * (n - 1);
    const int64_t r = k % period;
    return int32_t(r <= n - 1 ? r : period - r);
}

// Time stretch of a Sequence layer: its images resampled to the new range's length replace the old ones.
int32_t StretchSequenceInTime(cLayer* layer, int32_t mode, int32_t a, int32_t b) {
    auto* backup = new (std::nothrow) cLayer(*layer);
    if (backup == nullptr) {
        return 0;
    }
    const int32_t count = b - a + 1;
    cImageList* list = mode == kStretchTime ? RetimeImageListBlended(*layer->mSequenceImages, count)
                                            : ResampleImageList(*layer->mSequenceImages, count);
    if (list == nullptr) {
        DeleteLayer(backup);
        return 0;
    }
    layer->SetImages(list);
    layer->mFirstFrame = a;
    layer->mLastFrame = b;
    if (IsCurrent(layer)) {
        ReloadCurrentImageBuffer();
        nMainWindow::Hooks().NotifyActiveAnimPanel(layer->mClip->mCurrentFrame);
        layer->mClip->InvalidateProxy();
    }
    PushLayerSnapshotUndo(layer, backup);
    return 1;
}

// Puts a shared copy of the edit list's entry at index in front of the layer's first frame; the range grows down.
void AddFront(cLayer* layer, cImageList& list, int32_t index) {
    if (layer->InsertImageFromList(layer->mFirstFrame, list, index) != 0) {
        --layer->mFirstFrame;
    }
}

// Appends a shared copy of the edit list's entry at index after the layer's last frame.
void AddBack(cLayer* layer, cImageList& list, int32_t index) {
    if (layer->InsertImageFromList(layer->mLastFrame + 1, list, index) != 0) {
        ++layer->mLastFrame;
    }
}

// The growing modes of Sequence and Scribbles layers, through the layer's frame primitives (which keep a Scribbles
// layer's result list in step with its source list). The range grows from [mFirstFrame, mLastFrame] to [a, b].
void GrowFrames(cLayer* layer, int32_t mode, int32_t a, int32_t b) {
    cImageList& list = *layer->GetEditList();
    const int32_t f0 = layer->mFirstFrame;
    const int32_t l0 = layer->mLastFrame;
    const int32_t oldCount = l0 - f0 + 1;
    const int32_t before = f0 - a;
    const int32_t after = b - l0;
    // One frame added before the first frame: the primitive puts it after `frame`, the range then moves down.
    auto front = [layer](auto&& add) {
        const int32_t last = layer->mLastFrame;
        add();
        if (layer->mLastFrame != last) {
            --layer->mFirstFrame;
            --layer->mLastFrame;
        }
    };
    switch (mode) {
    case kStretchLoop: {
        // Every addition shifts the list, so the same position walks backwards through the old images.
        int32_t head = -1;
        for (int32_t k = 0; k < before; ++k) {
            head = list.ResolveToImage(oldCount - 1);
            AddFront(layer, list, oldCount - 1);
        }
        // An exposure left at the very front shows the drawing it repeated.
        if (before > 0 && list.IsLink(0) != 0 && head >= 0 && layer->DeleteFrame(layer->mFirstFrame)) {
            if (layer->InsertImageFromList(layer->mFirstFrame, list, head) != 0) {
                ++layer->mLastFrame;
            }
        }
        // Counted from the old first image, so that a range grown at both ends loops on both.
        for (int32_t k = 0; k < after; ++k) {
            AddBack(layer, list, before + k);
        }
        break;
    }
    case kStretchPingPong:
        for (int32_t k = 1; k <= before; ++k) {
            AddFront(layer, list, list.ResolveToImage(Bounce(k, oldCount) + k - 1));
        }
        for (int32_t k = 1; k <= after; ++k) {
            AddBack(layer, list, list.ResolveToImage(before + oldCount - 1 - Bounce(k, oldCount)));
        }
        if (before > 0) {
            list.LinkRepeatedImages(0, before + 1);
        }
        if (after > 0) {
            list.LinkRepeatedImages(list.Count() - after, after);
        }
        break;
    case kStretchLast:
        for (int32_t k = 0; k < before; ++k) {
            front([layer] { layer->DuplicateFrame(layer->mFirstFrame); });
        }
        for (int32_t k = 0; k < after; ++k) {
            layer->DuplicateFrame(layer->mLastFrame);
        }
        break;
    case kStretchClear:
        for (int32_t k = 0; k < before; ++k) {
            front([layer] { layer->InsertEmptyFrame(layer->mFirstFrame - 1); });
        }
        for (int32_t k = 0; k < after; ++k) {
            layer->InsertEmptyFrame(layer->mLastFrame);
        }
        break;
    case kStretchExposure:
        if (before > 0) {
            front([layer] { layer->InsertEmptyFrame(layer->mFirstFrame - 1); });
            for (int32_t k = 1; k < before; ++k) {
                front([layer] { layer->AddExposures(layer->mFirstFrame, 1); });
            }
        }
        if (after > 0) {
            layer->InsertEmptyFrame(layer->mLastFrame);
            for (int32_t k = 1; k < after; ++k) {
                layer->AddExposures(layer->mLastFrame, 1);
            }
        }
        break;
    default: // hold (and hold with break)
        for (int32_t k = 0; k < before; ++k) {
            front([layer] { layer->AddExposures(layer->mFirstFrame, 1); });
        }
        for (int32_t k = 0; k < after; ++k) {
            layer->AddExposures(layer->mLastFrame, 1);
        }
        break;
    }
}

// Cut mode of Sequence and Scribbles layers: the frames outside [a, b] are removed from the ends that move in; a
// drawing held into the new range from before it stays at the new first frame.
void CutFrames(cLayer* layer, int32_t a, int32_t b) {
    const int32_t f0 = layer->mFirstFrame;
    const int32_t oldCount = layer->mLastFrame - f0 + 1;
    // At least one frame stays, whatever range is asked.
    const int32_t head = std::clamp(a - f0, 0, oldCount - 1);
    const int32_t tail = std::clamp(layer->mLastFrame - b, 0, oldCount - 1 - head);
    for (int32_t k = 0; k < head; ++k) {
        const int32_t first = layer->mFirstFrame;
        layer->DeleteFrame(first < layer->mLastFrame && layer->IsExposure(first + 1) ? first + 1 : first);
    }
    for (int32_t k = 0; k < tail; ++k) {
        layer->DeleteFrame(layer->mLastFrame);
    }
    const int32_t count = layer->mLastFrame - layer->mFirstFrame;
    layer->mFirstFrame = f0 + head;
    layer->mLastFrame = layer->mFirstFrame + count;
}

// Sequence and Scribbles layers in every mode but time stretch.
int32_t StretchFrameList(cLayer* layer, int32_t mode, int32_t a, int32_t b) {
    const int32_t f0 = layer->mFirstFrame;
    const int32_t l0 = layer->mLastFrame;
    if (mode == kStretchCut) {
        if (a <= f0 && b >= l0) {
            return 1;
        }
    } else if (a >= f0 && b <= l0) {
        return 1;
    }
    cImageList* backup = cImageList::Clone(layer->GetEditList());
    if (backup == nullptr) {
        return 0;
    }
    const int32_t current = layer->mClip != nullptr ? layer->mClip->mCurrentFrame : 0;
    layer->ScheduleScribblesUpdate();
    if (mode == kStretchCut) {
        CutFrames(layer, a, b);
    } else {
        // An end that moves inward is left where it is: these modes only add frames.
        GrowFrames(layer, mode, std::min(a, f0), std::max(b, l0));
        if (layer->mType == cLayer::kTypeScribbles) {
            for (int32_t frame = layer->mFirstFrame; frame < f0; ++frame) {
                layer->QueueScribblesFrame(frame);
            }
            for (int32_t frame = l0 + 1; frame <= layer->mLastFrame; ++frame) {
                layer->QueueScribblesFrame(frame);
            }
        }
    }
    PushLayerRangeUndo(layer, f0, l0, current, backup);
    return 1;
}

// Exposure-sheet layers: cells resampled, repeated, emptied, cut or held.
int32_t StretchXSheet(cLayer* layer, int32_t mode, int32_t a, int32_t b) {
    const int32_t f0 = layer->mFirstFrame;
    const int32_t l0 = layer->mLastFrame;
    if (f0 == l0 && mode != kStretchClear && mode != kStretchHold) {
        mode = kStretchLast;
    }
    const bool grows = a < f0 || b > l0;
    const bool cuts = a > f0 || b < l0;
    const bool resamples = mode < kStretchLoop || mode > kStretchHold;
    // The cut acts only when an end moves in, the repeating modes only when one moves out.
    if ((mode == kStretchCut && !cuts) || (!resamples && mode != kStretchCut && !grows)) {
        return 1;
    }
    auto* backup = new (std::nothrow) cLayer(*layer);
    if (backup == nullptr) {
        return 0;
    }
    layer->ExpandXSheetCells();
    cWStringList& cells = layer->mCells;
    const int32_t oldCount = l0 - f0 + 1;
    while (cells.Count() < oldCount) {
        cells.Append(cWString());
    }
    const int32_t before = std::max(f0 - a, 0);
    const int32_t after = std::max(b - l0, 0);
    if (resamples) {
        const int64_t count = int64_t(b) - a + 1;
        cWStringList resampled;
        for (int64_t k = 0; k < count; ++k) {
            resampled.Append(cWString(cells[int32_t(k * oldCount / count)]));
        }
        cells = resampled;
        layer->mFirstFrame = a;
        layer->mLastFrame = b;
    } else if (mode == kStretchCut) {
        const int32_t head = std::clamp(a - f0, 0, oldCount - 1);
        const int32_t tail = std::clamp(l0 - b, 0, oldCount - 1 - head);
        cells.RemoveRange(cells.Count() - tail, tail);
        cells.RemoveRange(0, head);
        layer->mFirstFrame = f0 + head;
        layer->mLastFrame = l0 - tail;
    } else {
        const cWStringList old = cells;
        for (int32_t k = 1; k <= before; ++k) {
            int32_t from = 0;
            if (mode == kStretchLoop) {
                from = oldCount - 1 - (k - 1) % oldCount;
            } else if (mode == kStretchPingPong) {
                from = oldCount > 1 ? Bounce(k, oldCount) : 0;
            }
            cells.InsertAt(0, mode == kStretchClear ? cWString() : cWString(old[from]));
        }
        for (int32_t k = 1; k <= after; ++k) {
            int32_t from = oldCount - 1;
            if (mode == kStretchLoop) {
                from = (k - 1) % oldCount;
            } else if (mode == kStretchPingPong) {
                from = oldCount > 1 ? oldCount - 1 - Bounce(k, oldCount) : 0;
            }
            cells.Append(mode == kStretchClear ? cWString() : cWString(old[from]));
        }
        layer->mFirstFrame = f0 - before;
        layer->mLastFrame = l0 + after;
    }
    layer->NormalizeXSheetCells();
    PushLayerSnapshotUndo(layer, backup);
    return 1;
}

} // namespace

int32_t cLayer::Stretch(int32_t mode, int32_t first, int32_t last) {
    const int32_t f0 = mFirstFrame;
    const int32_t l0 = mLastFrame;
    // A range whose last frame comes before its first would leave the layer no frame: nothing changes.
    if ((first == f0 && last == l0) || last < first) {
        return 1;
    }
    const bool current = IsCurrent(this);
    if (current) {
        cMultiProject::SaveImageForUndo(mClip);
    }
    int32_t result = 1;
    switch (mType) {
    case kTypeImage: {
        const int32_t frame = mClip != nullptr ? mClip->mCurrentFrame : 0;
        if (current && (frame < first || frame > last)) {
            mClip->mCurrentFrame = first;
        }
        mFirstFrame = first;
        mLastFrame = last;
        PushLayerRangeUndo(this, f0, l0, frame, nullptr);
        break;
    }
    case kTypeSequence:
    case kTypeScribbles: {
        if (GetEditList() == nullptr) {
            return 1;
        }
        if (mType == kTypeSequence && current) {
            nTools::Hooks().ToolContextChanged(nTools::kToolContextImageEdit);
        }
        // A layer of one frame is held whatever is asked, except for the modes that add no copy of it.
        int32_t effective = mode;
        if (f0 == l0 && mode != kStretchClear && mode != kStretchHold && mode != kStretchExposure &&
            mode != kStretchHoldBreak) {
            effective = kStretchHold;
        }
        const bool inTime = effective < kStretchLoop || effective > kStretchHoldBreak;
        if (inTime) {
            // A Scribbles layer keeps its timing: its results follow its source frames.
            result = mType == kTypeSequence ? StretchSequenceInTime(this, effective, first, last) : 1;
        } else {
            result = StretchFrameList(this, effective, first, last);
        }
        break;
    }
    case kTypeXSheet:
        result = StretchXSheet(this, mode, first, last);
        break;
    default:
        return 1;
    }
    if (result == 0) {
        return 0;
    }
    if (current) {
        nTools::Hooks().ToolContextChanged(0);
    }
    RefreshLayerPanel(false);
    RefreshCurrentImage(true);
    return 1;
}
