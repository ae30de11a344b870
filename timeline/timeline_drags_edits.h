#pragma once
#include <cstdint>

class cLayer;

// The layer edits that the timeline's image and exposure drags commit and preview. Each works on the layer's frames
// only: the caller records the layer's state before (see SnapshotLayer) and refreshes afterwards.
namespace nTimelineDragEdits {

// Whether images of the source layer can be placed on the target: both hold frames of their own, an exposure-sheet
// layer takes only exposure-sheet cells and a Scribbles layer only Scribbles images.
bool ImagesFit(const cLayer* source, const cLayer* target);

// Empty frames added before the layer's first or after its last frame until the frame lies in the layer. False when
// the layer has no frame list.
bool ExtendLayerTo(cLayer* layer, int32_t frame);

// The source's frames [first, first + count) copied, with names and marks, over the target's frames
// [frame, frame + count), the target extended where needed. On the same layer without keepSource the source frames
// the copy does not cover are cleared. Frames after either range that repeated a replaced or cleared image keep
// showing it. False, with nothing changed, when the images do not fit.
bool ReplaceImages(cLayer* source, int32_t first, cLayer* target, int32_t frame, int32_t count, bool keepSource);
// The same frames inserted as new frames of the target at the frame; later frames move later.
bool InsertImages(cLayer* source, int32_t first, cLayer* target, int32_t frame, int32_t count);

// The exposure ending at frame f made n frames longer (n > 0: repeats of its image added at its end, later frames
// moving later) or shorter (n < 0: up to -n of its repeats removed from its end, later frames moving earlier). The
// new last frame of the exposure.
int32_t ChangeExposureEnd(cLayer* layer, int32_t f, int32_t n);
// The same while the frames after the exposure keep their place: a longer exposure takes its frames from the
// following ones (their repeats first), a shorter one gives them to the image after it. At f = the frame before the
// layer's first frame the layer's first image starts n frames later (its repeats going first) or earlier. The new
// last frame of the exposure (the frame before the layer's first frame at its start).
int32_t RollExposureEnd(cLayer* layer, int32_t f, int32_t n);

// The layer's frames whose images repeat the one before, counted down from f (at most limit).
int32_t CountRepeatsDownFrom(const cLayer* layer, int32_t f, int32_t limit);

} // namespace nTimelineDragEdits
