#pragma once
// What the camera of a clip sees: one frame rendered through the camera path (with motion blur and fields), and the
// two conversions that make a new project of a whole project seen through its camera.
#include <cstdint>

#include "document/document.h"
#include "foundation/geometry.h"

class cImageList;
class cLayer;
class cMultiProject;
class cRGBABlock;

namespace nBase::nUserInteraction {
class cProgressBarInterface;
}

// The timeline notes of the clip at the frame drawn into the strip (any width, 200 rows): the notes drawing's
// columns from the frame's first one (40 columns a frame) on, transparent where the drawing has nothing.
void DrawTimelineNotesStrip(const cMultiProject* clip, int32_t frame, cRGBABlock& strip);
// The same from any column of the notes drawing on (negative columns lie before frame 0).
void DrawTimelineNotesColumns(const cMultiProject* clip, int64_t firstColumn, cRGBABlock& strip);
// The notes strip of the clip's frame burnt into the image: drawn at the document's width and 200 rows, then scaled
// onto the image's bottom 200 rows across its whole width. Returns 0.
int32_t BurnNotesStrip(cStoryboard::cDrawing* clip, cRGBABlock& image, int32_t frame);
// What draws the notes strip that BurnNotesStrip burns in: the timeline's strip around the frame (raw false: with the
// frame's band and the background behind the notes), which the timeline's link installs. Without it the strip holds
// the notes alone from the frame's first column on.
using tNotesStripRenderer = void (*)(cRGBABlock& strip, double frame, bool raw, const cMultiProject* clip);
void SetNotesStripRenderer(tNotesStripRenderer renderer);

// The four corners (top-left, top-right, bottom-right, bottom-left) of the clip's camera frame in the clip's pixels
// at a time in seconds from the clip's frame 0. Without a key the frame is centred in the clip and the answer is
// false (the corners are still given).
bool GetClipCameraCorners(const cMultiProject* clip, double time, cPoint2D (&corners)[4]);

// The layer of the clip (of document D) re-sampled through the camera at the target document's size and frame rate:
// one image per target frame over the layer's span, at least one. Null when an image cannot be made or the progress
// report asks to stop (the count it shows advances by one per image from `position`).
cImageList* RenderLayerThroughCamera(cStoryboard* target, cMultiProject* clip, const cLayer* layer,
                                     nBase::nUserInteraction::cProgressBarInterface* progress, int32_t& position);

// A new content for the target document holding every layer of the clip rendered through the camera, with the
// clip's display settings, notes and sound. Null when a layer cannot be rendered or the user stops.
cMultiProject* RenderClipThroughCamera(cStoryboard* target, cMultiProject* clip);
