#pragma once
// The wet brush of the colour mixers: one 16-bit dab walked along each pointer segment, in three modes. Painting lays
// the brush's colour down and, at every dab, takes up a fifth of the colour under it, so that colours blend as the
// stroke goes on; smudging drags the paint under the dab along; wiping fades the image towards transparency. One brush
// for the program, made when a mixer is shown and freed when it is closed. User-interface thread only.
#include <cstdint>

#include "image/rgba_block.h"

// Stroke kinds (the modifier bits of the pen sample): Shift alone wipes, Alt alone smudges, anything else paints.
inline constexpr int32_t kMixerStrokeWipe = 1;
inline constexpr int32_t kMixerStrokeSmudge = 4;

// Makes the dab (the tool framework's dab of the default profile, peak 0.5, radius 12) and its pick-up buffer once;
// answers 1.
int32_t InitMixerBrush();
void FreeMixerBrush();
bool HasMixerBrush();
// One segment of a stroke: the dab at every point of the line from (x0, y0) to (x1, y1), clipped to the image. With
// start the brush takes the colour and the kind first (and, for a smudge, the paint under the first dab). Makes the
// brush when it does not exist. Nothing for a null image.
void MixerStroke(cRGBABlock* image, int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool start, cRGBAPixel color,
                 int32_t kind);
// The colour the brush carries now, its channels rounded down (tests).
cRGBAPixel GetMixerBrushColor();
