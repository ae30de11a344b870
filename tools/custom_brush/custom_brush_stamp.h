#pragma once
// What every dab of the custom brush shares, whichever path stamps it (the stroke, the hover preview, the temporary
// stroke): the choice of an animated brush's frame, the recolouring of a frame by the stamp mode and the outline
// sampler of the rebuild.
#include <cstdint>

#include "image/rgba_block.h"

struct cPenEvent;

// --- animation ---

// The frame a channel-driven animation mode (6 pressure, 7 speed, 8 direction, 9 azimuth, 10 the spare channel
// between speed and azimuth, 11 twist, 12 altitude) takes from the sample for a brush of count frames: the channel's
// value (1 minus it with invert) times count - 1, truncated. The current frame for the other modes and when the
// sample lacks the channel.
int32_t ChannelAnimationFrame(int32_t anim, bool invert, const cPenEvent& sample, int32_t count, int32_t current);
// Animation mode 16 draws a frame only while the stroke has not faded past it: 1 - fade >= current / (count - 1).
bool FadeAllowsAnimationFrame(const cPenEvent& sample, int32_t current, int32_t count);
// The frame after a dab: modes 1, 2 and 16 step and stay at the last frame, 3, 13 and 14 wrap, 4 ping-pongs (the
// direction kept in backwards), 5 takes a random frame; the others keep the frame.
int32_t NextDabFrame(int32_t anim, int32_t current, int32_t count, int32_t& backwards);
// The frame after one use outside the stroke (a fill, a temporary dab): modes 1, 2 and 16 step and stop at the last
// frame, 3 wraps, 4 ping-pongs, 5, 13, 14 and 15 take a random frame; 0 and 6-12 keep it.
int32_t NextFrameOutsideStroke(int32_t anim, int32_t current, int32_t count, int32_t& backwards);

// --- recolouring ---

// True for the stamp modes that stamp a recoloured copy of the frame (2, 3 and 4).
bool StampModeRecolours(int32_t stamp);
// The copy of the frame the stamp modes 2, 3 and 4 stamp, written into out (of the frame's size): each pixel made
// straight, recoloured keeping its alpha and premultiplied again; transparent pixels stay 0. Mode 2 spreads the
// lightness between the B-pen colour (dark) and the A-pen colour (light), mode 4 the other way round, mode 3 gives
// every pixel the A-pen colour's hue (and its saturation when the A-pen colour is grey) keeping its lightness. False,
// out untouched, for the other modes or sizes that differ.
bool RecolourStampFrame(int32_t stamp, const cRGBABlock& frame, cRGBAPixel aPen, cRGBAPixel bPen, cRGBABlock& out);

// --- outline ---

// The pixel of the image drawn width pixels larger on every side with an outline of the colour (ARGB) round what it
// shows, at (x, y) of a canvas of the image's own size stretched over the larger one: the outline lies behind the
// pixel. A width of 0 or less gives the image's own pixel.
cRGBAPixel OutlineBrushPixel(const cRGBABlock& image, double x, double y, int32_t width, uint32_t colour);
// The outline the rebuild draws, kept for the sampler below (program-wide, like the rebuild's other values).
void SetBrushOutline(int32_t width, uint32_t colour);
// The resampling callback of the rebuild: OutlineBrushPixel with the kept outline.
void OutlineBrushSampler(cRGBAPixel* out, const cRGBABlock* image, double x, double y);
