#pragma once
// Cutting the current clip in two at a frame ("StoryboardDrawingSplit").
#include <cstdint>

// Cuts the current clip of the current document at clip frame f: a clip of the frames before f and a clip of the
// frames from f on (moved to start at frame 0) take its place in its shot, the second one current, under one undo
// entry. Nothing happens (false) without a current clip, for a clip without layers, when f lies after the last
// frame of every layer, or when a part cannot be copied.
bool SplitClipAt(int32_t f);
