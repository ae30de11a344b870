#pragma once
#include <cstdint>

// Changing a layer's length and the order of its frames: the layer model's side of the retime and reverse actions.

class cImageList;
class cLayer;

// How ResizeFrames treats the existing frames.
constexpr int32_t kResizeStretch = 1; // the frames are spread over the new range, each held proportionally longer
                                      // (or every so many dropped when it is shorter); repeats stay repeats
constexpr int32_t kResizeFill = 9;    // frames keep their clip frames; frames new to the layer are empty images

// The stretch modes of cLayer::Stretch: what the frames a new range adds (or drops) get.
constexpr int32_t kStretchTime = 0;      // the whole run resampled to the new length, blending between images
constexpr int32_t kStretchFast = 1;      // the whole run resampled by picking images
constexpr int32_t kStretchLoop = 2;      // the images repeated cyclically
constexpr int32_t kStretchPingPong = 3;  // the images repeated back and forth
constexpr int32_t kStretchLast = 4;      // copies of the first image before, of the last image after
constexpr int32_t kStretchClear = 5;     // empty images
constexpr int32_t kStretchCut = 6;       // nothing: the run is cut down to the new range
constexpr int32_t kStretchHold = 7;      // exposures of the first or last image
constexpr int32_t kStretchExposure = 8;  // one new empty drawing held over the added frames
constexpr int32_t kStretchHoldBreak = 9; // as hold, the image shown at the new end becoming a drawing of its own

// Changes the layer's frame range to first..last (last >= first). Image, Sequence, XSheet and Scribbles layers;
// false, with nothing changed, for other types, an unknown mode or an empty range. No undo record and no refresh:
// the caller does both.
bool ResizeFrames(cLayer* layer, int32_t mode, int32_t first, int32_t last);

// ResizeFrames with the layer's state before it recorded in the open undo group. False when nothing changed (the
// range is the layer's own) or the layer could not be resized.
bool RetimeLayer(cLayer* layer, int32_t mode, int32_t first, int32_t last);

// Reverses the order of frames first..last (in either order, clipped to the layer) of the current layer of the
// current clip, recorded as one snapshot of the layer; repeats move with the image they repeat. Sequence and
// Scribbles layers that accept edits only; 0, with nothing recorded, otherwise or for fewer than two frames.
int32_t ReverseFrames(int32_t first, int32_t last);

// The image list resampled to count entries (a new list of its name and size, the caller's): entry i shows entry
// floor(i x n / count) of the n the list holds, an entry picked again becoming an exposure; when the list shrinks, a
// picked exposure whose drawing the entry before does not show is replaced by that drawing. Null when the list is
// empty, the count not positive or an entry cannot be made.
cImageList* ResampleImageList(cImageList& list, int32_t count);
// The same with blending: a longer run interpolates between the two nearest images, a shorter one averages the
// images each new entry covers; the same length is resampled. Null when an image cannot be had.
cImageList* RetimeImageListBlended(cImageList& list, int32_t count);
