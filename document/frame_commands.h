#pragma once
#include <cstdint>

#include "foundation/value_array.h"

class cImageList;
class cLayer;

// Frame edits of the current clip: making a frame or a layer current with its image loaded for painting, and the
// frame edits of the current layer or of a set of layers that the timeline, the exposure sheet, the actions, the
// script commands and the undo records ask for. Each edit runs inside the edit bracket: the pending change of the
// current image is saved for undo first, and afterwards the current image is reloaded, the animation panel told
// the current frame and the proxy invalidated. Unless a function says otherwise it pushes no undo record: the caller
// opens the group and records the change. User-interface thread only.

// Decodes the current layer's edit image at the current frame (through the layer's behaviours when the current image
// is not editable) into the current image and the saved current image; cleared when the frame shows nothing.
int32_t ReloadCurrentImageBuffer();
// Makes the frame current on the current layer (nothing when it already is). Except on an Image layer the pending
// change of the image being left is saved for undo first. 1.
int32_t SetCurrentFrame(int32_t frame);
// As SetCurrentFrame; with store the current image is written back into the layer at the old frame instead.
int32_t SetCurrentFrameKeeping(int32_t frame, bool store);
// Makes the layer (null: the current one) and the frame current without an undo entry; the result is the load of
// the layer's edit image (0 with a cleared current image when the frame shows nothing).
int32_t SetCurrentLayerAndFrame(cLayer* layer, int32_t frame);

// Moves the layer in time keeping its length; the current frame follows when it is the current layer. MoveLayerStart
// records the old first frame; SetLayerStart does not (the undo record uses it). 1.
int32_t MoveLayerStart(cLayer* layer, int32_t frame);
int32_t SetLayerStart(cLayer* layer, int32_t frame);

// Edits of the current layer.
// count copies of the current frame (duplicate) or empty frames after it, recorded as one insertion. 1.
int32_t InsertFramesAtCurrent(int32_t count, bool duplicate);
// count empty frames at the frame, recorded. 0 when the current layer is locked.
int32_t InsertEmptyFramesAt(int32_t frame, int32_t count);
// count frames deleted at the frame. 1.
int32_t DeleteFramesAt(int32_t frame, int32_t count);
// At each frame from..to, count frames deleted. 1.
int32_t DeleteFrameRange(int32_t count, int32_t from, int32_t to);
// Each frame from..to followed by count copies of itself, recorded; 0 on a locked layer.
int32_t DuplicateFrameRange(int32_t count, int32_t from, int32_t to);
// Entries 0..count-1 of the list inserted at frame .. frame + count - 1 (the layer grows by count); with shift the
// layer's range first moves count frames earlier. 1, or 0 when an entry could not be inserted.
int32_t InsertImagesFromList(cImageList* list, int32_t frame, int32_t count, bool shift);

// Edits of a set of layers of the current clip given by their positions in the layer list (top = 0); positions that
// name no layer are skipped. A layer that starts after the frame moves instead of being edited.
void AddExposuresInLayers(int32_t frame, int32_t count, const cValueArray<int32_t>& positions);
void InsertEmptyFramesInLayers(int32_t frame, int32_t count, const cValueArray<int32_t>& positions);
// Locked layers are skipped.
void DuplicateFramesInLayers(int32_t frame, int32_t count, const cValueArray<int32_t>& positions);
// Layers that start after the frame move count earlier; a layer losing every frame keeps one empty frame at its
// first frame.
void DeleteFramesInLayers(int32_t frame, int32_t count, const cValueArray<int32_t>& positions);
