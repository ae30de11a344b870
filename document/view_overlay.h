#pragma once
// Overlay lines in the canvas views of the current clip (nothing is drawn into an image), and reading the clip's
// composed display. Each segment goes to every immediate view with a line style number.
#include <cstdint>

#include "image/rgba_block.h"

// The rectangle's edges from (min x, min y) to (max x + 0.9999, max y + 0.9999), in the order top, right, bottom,
// left: style 2, and style 3 for the Alt form.
void DrawViewRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
void DrawViewRectAlt(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// A vertical line at x + 0.5 and a horizontal one at y + 0.5, each from -100000 to 100000: style 1, and style 0 for
// the Alt form.
void DrawViewCrosshair(int32_t x, int32_t y);
void DrawViewCrosshairAlt(int32_t x, int32_t y);
// The current clip's display pixel at (x, y); 0 outside the clip's width and height, without a clip or display.
cRGBAPixel GetDisplayPixel(int32_t x, int32_t y);
// The current clip's picture at one pixel of its current frame as its views show it, without what a tool shows there
// for a moment (a brush preview): the layers over the background, the current image standing in for the current
// layer (composed in frame_composition.cpp). False outside the clip, without a current clip, or when no work image
// can be made.
bool ComposePicturePixel(int32_t x, int32_t y, cRGBAPixel& pixel);
