#pragma once
#include <cstdint>

// Changing a layer's length and the order of its frames: the layer model's side of the retime and reverse actions.

class cLayer;

// How ResizeFrames treats the existing frames.
constexpr int32_t kResizeStretch = 1; // the frames are spread over the new range, each held proportionally longer
                                      // (or every so many dropped when it is shorter); repeats stay repeats
constexpr int32_t kResizeFill = 9;    // frames keep their clip frames; frames new to the layer are empty images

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
