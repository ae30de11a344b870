#pragma once
#include <cstdint>

#include "image/rgba_block.h"

// Windowed-sinc reads of one premultiplied image at a real-valued position (pixel centres at half-integers), through
// weight tables filled once when the image library starts:
// - Blackman: a fixed 12 x 12 Blackman-windowed sinc of radius 6, 256 phases per pixel;
// - Lanczos: a Lanczos kernel of radius 4 stretched by 1 to 1.97 (32 widths, 16 x 16 taps at most, 128 phases),
//   picked by blend (0 narrowest, 1 widest). The Lanczos reads keep the alpha of the bilinear read of the same edge
//   rule and take only the colour from the sinc sum, so hard alpha edges do not ring; where that bilinear alpha is
//   below 2 they return the bilinear read itself.
// Sums are taken in single precision; the plain path truncates them to bytes, the vector path (processor switch on)
// rounds to nearest, so the two may differ by one unit. The reads keep no state and may run on many threads at once.

// Transparent outside: taps outside the image are skipped, windows wholly outside give transparent.
cRGBAPixel SampleBlackman(const cRGBABlock* image, double x, double y);
// Taps outside take the nearest edge pixel; windows wholly outside give transparent.
cRGBAPixel SampleBlackmanClamp(const cRGBABlock* image, double x, double y);
// Taps wrap modulo the size.
cRGBAPixel SampleBlackmanTile(const cRGBABlock* image, double x, double y);

cRGBAPixel SampleLanczos(const cRGBABlock* image, double x, double y, double blend);
cRGBAPixel SampleLanczosClamp(const cRGBABlock* image, double x, double y, double blend);
cRGBAPixel SampleLanczosTile(const cRGBABlock* image, double x, double y, double blend);
// Wraps in x; rows outside are transparent.
cRGBAPixel SampleLanczosTileX(const cRGBABlock* image, double x, double y, double blend);
// Wraps in y; columns outside are transparent.
cRGBAPixel SampleLanczosTileY(const cRGBABlock* image, double x, double y, double blend);

// The reads above at (xs[i], y) for i = 0 .. count - 1 into out, the same bytes: positions on one row share their
// windows' rows, so each column's sum over those rows is made once for the row instead of once per window.
void SampleLanczosRow(const cRGBABlock* image, const double* xs, double y, double blend, cRGBAPixel* out,
                      int32_t count);
void SampleLanczosClampRow(const cRGBABlock* image, const double* xs, double y, double blend, cRGBAPixel* out,
                           int32_t count);
void SampleLanczosTileRow(const cRGBABlock* image, const double* xs, double y, double blend, cRGBAPixel* out,
                          int32_t count);
void SampleLanczosTileXRow(const cRGBABlock* image, const double* xs, double y, double blend, cRGBAPixel* out,
                           int32_t count);
void SampleLanczosTileYRow(const cRGBABlock* image, const double* xs, double y, double blend, cRGBAPixel* out,
                           int32_t count);

// Fills the Lanczos weight and half-width tables (done at start; calling it again rebuilds the same values).
void BuildLanczosTable();

// Read access to the tables (indices are limited to the tables' ranges).
// The 12 weights of Blackman phase p (p / 256 of a pixel), for taps at distances -6 - a .. 5 - a.
const double* BlackmanWeightRow(int32_t phase);
// The 16 weights of Lanczos width index s (stretch 1 + s / 32) and phase p (p / 128 of a pixel).
const float* LanczosWeightRow(int32_t widthIndex, int32_t phase);
// Taps 8 - hw .. 8 + hw - 1 of a row are used: hw = ceil(4 x stretch).
int32_t LanczosHalfWidth(int32_t widthIndex);
