#pragma once
#include <cstdint>

#include "foundation/value_array.h"

class cRGBABlock;

// The frame ruler of the timelines: ticks and frame labels over a strip image, the current frame's label always
// shown. The clip panel's layer rows and the storyboard's timeline view draw their rulers with it.

// The step lengths in frames offered to a ruler at a frame rate, smallest first: a few small steps of frames, then
// whole runs of seconds (1, 2, 5, 10, 20, 30 seconds, minutes ...) at a multiplier that suits the rate. The lists are
// made once and kept for the run.
const cValueArray<int32_t>& GetTickSteps(double rate);

// Draws ticks and labels into the image (cleared by the caller): `firstFrame` is the (fractional) frame at x 0,
// `height` the ruler's height in pixels, `frameWidth` the width of one frame in pixels, `currentFrame` the frame
// whose label is always drawn, `rate` the frame rate, `startFrame` added to every label (frames or time codes as the
// frame display mode says).
void DrawTimeRuler(cRGBABlock& image, double firstFrame, int32_t height, double frameWidth, int32_t currentFrame,
                   double rate, int32_t startFrame);
