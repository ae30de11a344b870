/*
 * Edits a layer's frame list in place for image drops and for dragged exposure handles. Placing
 * images works from a private copy of the source frames and keeps a second copy of the whole
 * target, so overlapping ranges on one layer read unedited images and a failed step is put back
 * with Assign. Exposure-sheet targets are expanded before the frame work and normalized after it.
 * The exposure functions answer the exposure's new last frame instead of a success flag, so an
 * unchanged result means nothing moved.
 */
#include "timeline/timeline_drags_edits.h"

#include <algorithm>
#include <memory>

#include "document/layer.h"
#include "document/layer_list.h"

namespace nTimelineDragEdits {

namespace {

struct cLayerDeleter {
    void operator()(cLayer* layer) const { DeleteLayer(layer); }
};
using tLayerCopy = std::unique_ptr<cLayer, cLayerDeleter>;

// Image layers are left out on purpose: ExtendLayerTo widens their range without inserting frames.
bool HasFrameList(const cLayer* layer) {
    return layer->mType == cLayer::kTypeSequence || layer->mType == cLayer::kTypeScribbles ||
           layer->mType == cLayer::kTypeXSheet;
}

// The frame after an edited range keeps showing its image when it repeated one that the edit replaces.
void KeepImageAt(cLayer* layer, int32_t frame) {
    // Callers pass the frame just past a range, which may lie beyond the layer's end, so the
    // bounds are tested before the exposure.
    if (!layer->IsOutside(frame) && layer->IsExposure(frame)) {
        layer->BreakExposure(frame);
    }
}

// Names and marks of copied images follow them (repeats take their image's).
void CopyNameAndMark(cLayer* target, int32_t frame, const cLayer& source, int32_t sourceFrame) {
    // A repeat is skipped because it has no name or mark of its own to write.
    if ((target->mType != cLayer::kTypeSequence && target->mType != cLayer::kTypeScribbles) ||
        target->IsExposure(frame)) {
        return;
    }
    target->SetImageMark(frame, source.GetImageMark(sourceFrame));
    target->SetImageName(frame, source.GetImageName(sourceFrame));
}

// A copy of the source's frames [first, first + count), or null when they do not lie in the layer.
tLayerCopy CopyFrames(const cLayer* source, int32_t first, int32_t count) {
    const int32_t last = first + count - 1;
    // An Image layer is exempt from the range test, so its picture can be copied for frames beyond
    // its own range.
    if (count <= 0 ||
        (source->mType != cLayer::kTypeImage && (first < source->mFirstFrame || last > source->mLastFrame))) {
        return nullptr;
    }
    // A failed allocation gives null here, which the callers treat like a range that does not fit.
    return tLayerCopy(new (std::nothrow) cLayer(*source, first, last));
}

} // namespace

bool ImagesFit(const cLayer* source, const cLayer* target) {
    if (source == nullptr || target == nullptr || !HasFrameList(target)) {
        return false;
    }
    switch (target->mType) {
    case cLayer::kTypeXSheet:
        return source->mType == cLayer::kTypeXSheet;
    case cLayer::kTypeScribbles:
        return source->mType == cLayer::kTypeScribbles;
    // Only a Sequence target gets here, as HasFrameList has turned the other types away.
    default:
        return source->mType == cLayer::kTypeSequence || source->mType == cLayer::kTypeImage ||
               source->mType == cLayer::kTypeScribbles;
    }
}

bool ExtendLayerTo(cLayer* layer, int32_t frame) {
    if (layer->mType == cLayer::kTypeImage) {
        layer->mFirstFrame = std::min(layer->mFirstFrame, frame);
        layer->mLastFrame = std::max(layer->mLastFrame, frame);
        return true;
    }
    if (!HasFrameList(layer)) {
        return false;
    }
    // An exposure-sheet layer reports false even when it inserted: the frame count tells.
    while (layer->mLastFrame < frame) {
        const int32_t last = layer->mLastFrame;
        layer->InsertEmptyFrame(last);
        // An unchanged last frame means the insert failed; without this exit the loop would not
        // end.
        if (layer->mLastFrame == last) {
            return false;
        }
    }
    // The insert lengthens the layer at its end, so both bounds then shift back by one and the old
    // images keep their frames. A layer on 2..4 extended to 1 becomes 2..5, then 1..4 with the
    // empty frame at 1.
    while (layer->mFirstFrame > frame) {
        const int32_t last = layer->mLastFrame;
        layer->InsertEmptyFrame(layer->mFirstFrame - 1);
        if (layer->mLastFrame == last) {
            return false;
        }
        --layer->mFirstFrame;
        --layer->mLastFrame;
    }
    return true;
}

bool ReplaceImages(cLayer* source, int32_t first, cLayer* target, int32_t frame, int32_t count, bool keepSource) {
    if (!ImagesFit(source, target)) {
        return false;
    }
    tLayerCopy images = CopyFrames(source, first, count);
    tLayerCopy before(new (std::nothrow) cLayer(*target));
    if (!images || !before) {
        return false;
    }
    const bool sheet = target->mType == cLayer::kTypeXSheet;
    bool done = ExtendLayerTo(target, frame) && ExtendLayerTo(target, frame + count - 1);
    if (sheet) {
        target->ExpandXSheetCells();
    }
    if (done) {
        // This has to precede the writes. With A-- and X going over frame 0, frame 1 first gets A
        // as its own image; otherwise it would repeat X.
        KeepImageAt(target, frame + count);
        if (source == target && !keepSource) {
            KeepImageAt(target, first + count);
        }
    }
    for (int32_t k = 0; done && k < count; ++k) {
        // The copy goes in before the frame it replaces, which then leaves.
        done = target->CopyFrameFrom(frame + k, *images, first + k);
        if (done) {
            target->DeleteFrame(frame + k + 1);
            CopyNameAndMark(target, frame + k, *images, first + k);
        }
    }
    // Only source frames outside the destination are cleared. Moving frames 1 and 2 to 2 and 3
    // clears frame 1 alone, since frame 2 already holds a moved image.
    if (done && source == target && !keepSource) {
        for (int32_t g = first; g < first + count; ++g) {
            if (g < frame || g >= frame + count) {
                KeepImageAt(target, g);
                target->ClearImage(g);
            }
        }
    }
    if (sheet) {
        target->NormalizeXSheetCells();
    }
    if (!done) {
        target->Assign(*before);
    }
    return done;
}

bool InsertImages(cLayer* source, int32_t first, cLayer* target, int32_t frame, int32_t count) {
    if (!ImagesFit(source, target)) {
        return false;
    }
    tLayerCopy images = CopyFrames(source, first, count);
    tLayerCopy before(new (std::nothrow) cLayer(*target));
    if (!images || !before) {
        return false;
    }
    const bool sheet = target->mType == cLayer::kTypeXSheet;
    bool done = ExtendLayerTo(target, frame) && ExtendLayerTo(target, frame - 1);
    if (sheet) {
        target->ExpandXSheetCells();
    }
    // Inserting inside a hold splits it: with ABCD-- and B, C going in at 4, frame 4 first gets
    // its own D, which gives ABCDBCD-.
    if (done) {
        KeepImageAt(target, frame);
    }
    for (int32_t k = 0; done && k < count; ++k) {
        done = target->CopyFrameFrom(frame + k, *images, first + k);
        if (done) {
            CopyNameAndMark(target, frame + k, *images, first + k);
        }
    }
    if (sheet) {
        target->NormalizeXSheetCells();
    }
    if (!done) {
        target->Assign(*before);
    }
    return done;
}

int32_t CountRepeatsDownFrom(const cLayer* layer, int32_t f, int32_t limit) {
    int32_t count = 0;
    // The layer's first frame ends the count even when the limit is not reached, so an exposure's
    // own image is not counted. For A--B from frame 2 the answer is 2, and from frame 3 it is 0.
    for (int32_t g = f; count < limit && g > layer->mFirstFrame && !layer->IsOutside(g) && layer->IsExposure(g); --g) {
        ++count;
    }
    return count;
}

namespace {

// Up to limit repeats removed from f downwards; the number removed.
int32_t RemoveRepeatsDownFrom(cLayer* layer, int32_t f, int32_t limit) {
    const int32_t count = CountRepeatsDownFrom(layer, f, limit);
    for (int32_t k = 0; k < count; ++k) {
        // Deleting from the highest frame down leaves the numbers of the repeats still to go
        // unchanged.
        layer->DeleteFrame(f - k);
    }
    return count;
}

} // namespace

int32_t ChangeExposureEnd(cLayer* layer, int32_t f, int32_t n) {
    if (layer == nullptr || layer->IsOutside(f) || n == 0) {
        return f;
    }
    if (n > 0) {
        return layer->AddExposures(f, n) ? f + n : f;
    }
    return f - RemoveRepeatsDownFrom(layer, f, -n);
}

int32_t RollExposureEnd(cLayer* layer, int32_t f, int32_t n) {
    if (layer != nullptr && n != 0 && f == layer->mFirstFrame - 1) {
        // The handle at the layer's start: the layer's first image starts later (its repeats go first) or earlier,
        // the frames after it keeping their place.
        if (n > 0) {
            // One frame is left standing, so a large n cannot empty the layer. Shifting both
            // bounds after the delete keeps the later images in place: AB-C at 2 with n = 1
            // becomes B-C at 3.
            for (int32_t k = 0; k < n && layer->mFirstFrame < layer->mLastFrame; ++k) {
                const int32_t first = layer->mFirstFrame;
                layer->DeleteFrame(layer->IsExposure(first + 1) ? first + 1 : first);
                ++layer->mFirstFrame;
                ++layer->mLastFrame;
            }
        } else if (layer->AddExposures(layer->mFirstFrame, -n)) {
            // n is negative here, so adding it moves the start earlier: AB at 2 with n = -2 grows
            // to A--B and is shifted to 0.
            layer->mFirstFrame += n;
            layer->mLastFrame += n;
        }
        return layer->mFirstFrame - 1;
    }
    if (layer == nullptr || layer->IsOutside(f) || n == 0) {
        return f;
    }
    if (n > 0) {
        // Room is made before the exposure grows. For A--B-C with f = 2 and n = 1, frame 4, B's
        // repeat, leaves and the result is A---BC. When too few frames follow, the layer ends up
        // longer.
        for (int32_t k = 0; k < n && !layer->IsOutside(f + 1); ++k) {
            const bool repeat = !layer->IsOutside(f + 2) && layer->IsExposure(f + 2);
            layer->DeleteFrame(repeat ? f + 2 : f + 1);
        }
        return layer->AddExposures(f, n) ? f + n : f;
    }
    // Read before the removal, which changes the layer's last frame.
    const bool last = f == layer->mLastFrame;
    const int32_t removed = RemoveRepeatsDownFrom(layer, f, -n);
    // For A--B-C with f = 2 and n = -1, B has moved to frame 2 and gets one repeat, giving A-B--C,
    // so C stays at 5. At the layer's end nothing follows, and the layer just gets shorter.
    if (removed > 0 && !last) {
        // The image after the exposure starts earlier by as many frames.
        layer->AddExposures(f + 1 - removed, removed);
    }
    return f - removed;
}

} // namespace nTimelineDragEdits
