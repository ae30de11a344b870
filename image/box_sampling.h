#pragma once
#include <cstdint>

#include "image/rgba_block.h"

class cMask8Block;

// Area sampling: the average of an image or an 8-bit mask over an axis-aligned box (exact fractional coverage at its
// borders, or whole pixels), or over the anti-aliased footprint of a segment with rounded ends. A box is given by its
// centre (x, y) and size (width, height) in source pixels, pixel centres at half-integers. Pixels outside the image
// contribute nothing while the divisor stays the whole box area, so boxes hanging over an edge fade to transparent.
// Results are premultiplied. A null image or one without pixels reads as transparent. The functions only read and may
// run on many threads at once.

// Box average with fractional border weights. Sizes below 1 count as max(|size|, 1). The plain path sums in single
// precision and truncates S / area + 0.01, limiting colour to alpha; with nOS::UseSSE() the vector twin rounds
// S / area to nearest and saturates (no bias, no alpha limit).
cRGBAPixel SampleBoxAverage(const cRGBABlock* image, double x, double y, double width, double height);

// values[k] = SampleBoxAverage at (x + k * stepx, y + k * stepy), the position advanced by addition.
void SampleBoxAverageLine(const cRGBABlock* image, double x, double y, double width, double height, double stepx,
                          double stepy, cRGBAPixel* values, int32_t count);

// Boxes of whole pixels, ceil(size - 1e-5) wide and high (at least 1), one per position along a line; each box is
// moved inside the image, a position well outside gives transparent. Integer means (truncated) on the plain path,
// single-precision sums rounded to nearest on the vector path. A box larger than the image is cut to the image.
void SampleBoxLine(const cRGBABlock* image, double x, double y, double width, double height, double stepx, double stepy,
                   cRGBAPixel* values, int32_t count);

// The 0-255 average of a mask over the box, fractional coverage, double precision.
int32_t SampleMaskBoxAverage(const cMask8Block* mask, double x, double y, double width, double height);

// Coverage-weighted average over the capsule from (x0, y0) to (x1, y1): plain path radius max(|a| / 2, 1) at
// (x1, y1) and max(|b| / 2, 1) at (x0, y0), the average over the visible part; the vector path uses radius |a| / 2 at
// (x0, y0) and |b| / 2 at (x1, y1), each at least 0.6, and counts the part outside the image as transparent.
cRGBAPixel SampleCapsuleAverage(const cRGBABlock* image, double x0, double y0, double x1, double y1, double a,
                                double b);
