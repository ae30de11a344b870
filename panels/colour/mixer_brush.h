#pragma once
// The wet brush of the colour mixers: a round dab that paints a loaded colour and picks up the paint it passes over,
// wipes towards transparent, or smudges what is under it. One brush for the program, created when a mixer is shown
// and freed when it is closed. User-interface thread only.
#include <cstdint>

#include "image/rgba_block.h"

// The dab's radius in pixels.
inline constexpr int32_t kMixerBrushRadius = 12;

// Stroke kinds (the modifier bits of the pen sample): Shift alone wipes, Alt alone smudges, anything else paints.
inline constexpr int32_t kMixerStrokeWipe = 1;
inline constexpr int32_t kMixerStrokeSmudge = 4;

// Makes the dab and its work image once; nothing when they exist.
void CreateMixerBrush();
void FreeMixerBrush();
bool HasMixerBrush();
// Applies the dab at every point of the line from (x0, y0) to (x1, y1), clipped to the image. With start the brush
// is loaded with the colour first (and, for a smudge, with the paint under the first dab). Creates the brush when it
// does not exist. Nothing for a null image.
void PaintMixerLine(cRGBABlock* image, int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool start, cRGBAPixel color,
                    int32_t strokeKind);
// The colour the brush carries now (tests).
cRGBAPixel GetMixerBrushColor();
