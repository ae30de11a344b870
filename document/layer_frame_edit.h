#pragma once
#include <cstdint>

class cLayer;
class cMultiProject;
class cWString;

namespace nBase {
class cUserDataElement;
}

// Frame and exposure edits of one layer, usually the current one: each wraps the layer's frame primitives with its
// undo entries, the reload of the current image and the refresh it needs. Refused edits change nothing and record
// nothing. An exposure is a frame that repeats the image before it.

// count copies of the current frame (duplicate) or empty frames after it. The caller holds the undo group. 1.
int32_t AppendFramesAtCurrent(int32_t count, bool duplicate);
// count exposures after the frame; 0 (nothing changed) on a locked layer, a frame outside the layer or a layer that
// takes no exposures.
int32_t AddExposuresAt(cLayer* layer, int32_t frame, int32_t count);
// Every frame of first..last of the current layer followed by count copies of itself; 0 on a locked layer.
int32_t RepeatFramesInRange(int32_t count, int32_t first, int32_t last);
// count empty frames before the frame of the current layer; 0 unless the layer is editable.
int32_t InsertEmptyFramesWithUndo(int32_t frame, int32_t count);
// tweens empty frames after each of count frames starting at the frame; 0 unless the layer is editable.
int32_t InsertTweenFrames(int32_t frame, int32_t count, int32_t tweens);
// Deletes count frames at the frame of the current layer. keep records the images for undo; closeGap moves the
// frames before the range on instead of pulling the later ones back. 0 when refused.
int32_t DeleteImagesAt(int32_t frame, int32_t count, bool keep, bool closeGap);
// Deletes count frames at the frame (the exposures of an instance); nothing on a locked layer or outside it.
void RemoveExposuresAt(cMultiProject* clip, cLayer* layer, int32_t frame, int32_t count);
// The image at the frame is held delta frames longer (delta > 0, taken from the following images, their exposures
// first) or shorter (delta < 0).
void ChangeExposureLength(cMultiProject* clip, cLayer* layer, int32_t frame, int32_t delta);
// Reverses the frames first..last of the current layer; exposures stay exposures of their image.
void ReverseFramesWithUndo(int32_t first, int32_t last);
// Every image key of the range becomes an exposure of the image before it (Sequence and Scribbles layers).
void RemoveInstanceKeys(cLayer* layer, int32_t frame, int32_t count);
// Relinks equal images (threshold 0) or similar ones (difference per pixel and channel below the threshold) as
// exposures, over a range or the whole layer (Sequence and Scribbles layers).
void RecomputeExposuresInRange(cLayer* layer, int32_t frame, int32_t count, double threshold);
void RecomputeExposures(cLayer* layer, double threshold);
// Stores the current image at first and fills first + 1..last with it (exposures or copies); 0 for an Image layer.
int32_t PopImageIntoRange(int32_t first, int32_t last, bool asExposures);
// 1 when the exposure's instance mode changed; 0 for a frame that is no exposure or an unchanged mode.
int32_t SetExposureInstanceMode(cMultiProject* clip, cLayer* layer, int32_t frame, int32_t mode);
void SetExposureInstanceCount(cMultiProject* clip, cLayer* layer, int32_t frame, int32_t count);
// Stores the element in the frame's user data under its key (replacing one there); nothing without a list.
void SetImageUserData(cLayer* layer, int32_t frame, nBase::cUserDataElement* element);
// Removes the element under the key from the frame's user data.
void RemoveImageUserData(cLayer* layer, int32_t frame, const cWString& key);
