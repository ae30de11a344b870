#pragma once
// The image operation runner: applies one operation to the current image of the current layer, or to the images of
// a range of its frames, as one undo step with a cancellable progress gauge for ranges. The range is the image
// selection of a Sequence layer when there is one, else the current frame; Image layers always work on their one
// image. Each exposure is worked on once, from its first frame (a held frame shares its image with the frames before
// it). User-interface thread only; one run at a time.
#include <cstdint>

#include "foundation/wide_string.h"

// Changes the current image (the frame's image, made current by the runner) in place; index counts from 0 in the
// range, count is the range's length. False stops the run; the images changed so far stay changed.
using tImageOperationCallback = bool (*)(int32_t index, int32_t count, void* userData);

// Runs the callback over the current layer's range and records the change under the name, the gauge titled
// gaugeTitle: the length of the range, or 0 when the layer is locked, of another type (x-sheet, video, Scribbles) or
// there is no current layer. The current frame is the same afterwards.
int32_t RunSimpleImageOperation(const cWString& name, const cWString& gaugeTitle, tImageOperationCallback callback,
                                void* userData);

// False while a run is under way (the runner redraws the clip itself), else true.
bool ShouldRefreshAfterImageEdit();
