#pragma once
#include <cstdint>

#include "image/rgba_block.h"

class cMask8Block;

// Nearest-point and bilinear reads of one premultiplied image at a real-valued position. Pixel (i, j) covers
// [i, i + 1) x [j, j + 1); the bilinear kernels work on u = x - 0.5, v = y - 0.5 so that pixel centres fall on
// integers. Each kernel has its own rule for positions near or beyond the edge and its own small bias before
// truncation; callers rely on the exact bytes. A null image or one without pixels reads as transparent (the
// Unchecked kernels excepted: their callers keep the position inside). A bilinear result whose alpha truncates to 0
// is all zero. The kernels keep no state and may run on many threads at once.

// Nearest point: floor in both axes; transparent outside the image.
cRGBAPixel SampleNearest(const cRGBABlock* image, double x, double y);
// Nearest point with the floored coordinates limited to the image.
cRGBAPixel SampleNearestClamped(const cRGBABlock* image, double x, double y);
// Nearest point with the floored coordinates wrapped into [0, w) and [0, h).
cRGBAPixel SampleNearestTile(const cRGBABlock* image, double x, double y);
// Column: x truncated toward zero, then wrapped (so x in (-1, 0) reads column 0); row: floor, transparent outside.
cRGBAPixel SampleNearestTileX(const cRGBABlock* image, double x, double y);
// Row: y truncated toward zero, then wrapped; column: floor, transparent outside.
cRGBAPixel SampleNearestTileY(const cRGBABlock* image, double x, double y);
// Truncation in both axes, transparent for negative positions: the same results as SampleNearest.
cRGBAPixel SampleNearestInside(const cRGBABlock* image, double x, double y);
// Floor in both axes, no test at all.
cRGBAPixel SampleNearestUnchecked(const cRGBABlock* image, double x, double y);

// Fills count values with nearest-point samples at (x + k * stepx, y + k * stepy), transparent outside. When the first
// and last positions are both inside, a unit horizontal step copies the pixels straight from the row, and other steps
// read each truncated position (writing stops where a column would reach the edge, later values left as they were).
void SampleNearestLine(const cRGBABlock* image, double x, double y, double stepx, double stepy, cRGBAPixel* values,
                       int32_t count);

// values[k] = SampleNearest at (x_k, y_k): the position starts at (x, y) and each value adds (stepx, stepy) to it.
void SampleNearestSteps(const cRGBABlock* image, double x, double y, double stepx, double stepy, cRGBAPixel* values,
                        int32_t count);

// Bilinear, transparent outside: u, v in single precision, fractions and blend in double, bias 1e-5. With the
// processor switch on, the vector twin computes u, v in double and blends the four channels in single precision,
// rounded to nearest (no bias, no alpha shortcut); the two may differ by one unit per channel.
cRGBAPixel SampleBilinear(const cRGBABlock* image, double x, double y);
// values[k] = SampleBilinear at (x_k, y_k), the positions advanced by addition as in SampleNearestSteps; the same
// bytes as one SampleBilinear per position, in either processor mode.
void SampleBilinearSteps(const cRGBABlock* image, double x, double y, double stepx, double stepy, cRGBAPixel* values,
                         int32_t count);
// values[k] = SampleBilinear at (xs[k], ys[k]); the same bytes as one SampleBilinear per position, in either processor
// mode.
void SampleBilinearPoints(const cRGBABlock* image, const double* xs, const double* ys, cRGBAPixel* values,
                          int32_t count);
// As SampleBilinear, everything in single precision, bias 0.001.
cRGBAPixel SampleBilinearFloat(const cRGBABlock* image, float x, float y);
// Single precision, bias 0.001, no test: the caller keeps all four neighbours inside.
cRGBAPixel SampleBilinearUnchecked(const cRGBABlock* image, float x, float y);
// u limited to [0.5, w - 0.5] and v to [0.5, h - 0.5]; a neighbour past the last column or row is the edge pixel.
cRGBAPixel SampleBilinearClamp(const cRGBABlock* image, double x, double y);
// u, v wrapped into [0, w) and [0, h); the neighbours past the right and bottom edges are column 0 and row 0.
cRGBAPixel SampleBilinearTile(const cRGBABlock* image, double x, double y);
// Whether the vector readers use 512-bit registers where the processor has them (the default). Off, they use their
// 256-bit forms there too, which give the same bytes: for comparing the forms on one machine.
void SetSamplingWideVectors(bool allowed);
// values[k] = SampleBilinearTile at positions advanced by addition as in SampleNearestSteps.
void SampleBilinearTileSteps(const cRGBABlock* image, double x, double y, double stepx, double stepy,
                             cRGBAPixel* values, int32_t count);
// values[k] = SampleBilinearTile(image, (x_k / fromWidth) * w, (y_k / fromHeight) * h) with w x h the image's size and
// x_k, y_k advanced by addition as in SampleNearestSteps: positions along a line of an image of another size (such as
// the image a mip-map level was made from) read on this one, the same bytes as one such read per position.
void SampleBilinearTileStepsOn(const cRGBABlock* image, double x, double y, double stepx, double stepy,
                               double fromWidth, double fromHeight, cRGBAPixel* values, int32_t count);
// SampleBilinearTileStepsOn on lower and on upper (both from the same image of fromWidth x fromHeight), mixed as
// MixSpans(upper reads, lower reads, values, count, weight) mixes them: the same bytes, in one pass.
void SampleBilinearTileStepsMixed(const cRGBABlock* lower, const cRGBABlock* upper, double x, double y, double stepx,
                                  double stepy, double fromWidth, double fromHeight, int32_t weight, cRGBAPixel* values,
                                  int32_t count);
// Wraps in x; rows outside are transparent (a 1 x 1 image reads as its pixel everywhere).
cRGBAPixel SampleBilinearTileX(const cRGBABlock* image, double x, double y);
// Wraps in y; columns outside are transparent (a 1 x 1 image reads as its pixel everywhere).
cRGBAPixel SampleBilinearTileY(const cRGBABlock* image, double x, double y);
// Bilinear within one field of an interlaced frame (field mode 0 every row, 1 odd rows, 2 even rows; any other
// value counts as 0). Rows above and below the image read the edge rows; the right neighbour past the edge is
// transparent. Bias 0.001 (single precision, widened).
cRGBAPixel SampleBilinearField(const cRGBABlock* image, double x, double y, int32_t fieldMode);
// As SampleBilinearField with both axes wrapped; rows past the end wrap to the first row of the field and, in mode 1,
// the row above row 0 is the last odd row.
cRGBAPixel SampleBilinearFieldTile(const cRGBABlock* image, double x, double y, int32_t fieldMode);
// One 8-bit mask channel read as SampleBilinearTile reads pixels; result 0-255 (0 for a null or empty mask).
int32_t SampleMaskBilinearTile(const cMask8Block* mask, double x, double y);
