#pragma once
#include <cstdint>

#include "image/rgba_block.h"

// One-dimensional row routines of the scaled blits. Each treats the four bytes of a pixel alike (premultiplied colour
// and alpha) and has a plain form and a vector twin chosen by nOS::UseSSE(). They allocate nothing. They may read one
// pixel beyond the last pixel of a source row (with zero weight or as a right neighbour); callers pass rows of images
// whose blocks hold that pixel (the next row or the spare rows after the last one) or spans with one spare pixel.

// count output pixels sampled bilinearly between row a (weight 1 - fy) and row b (weight fy) at x, x + step, ...
void SampleRowPairBilinear(const cRGBAPixel* rowA, const cRGBAPixel* rowB, cRGBAPixel* output, float x, float fy,
                           float step, int32_t count);
// Resizes a row of sourceCount pixels to outputCount: a plain copy when equal, ResampleRowLinear when enlarging, area
// averaging when shrinking.
void ResampleRowArea(const cRGBAPixel* source, cRGBAPixel* output, int32_t sourceCount, int32_t outputCount);
// Enlarges a row by linear interpolation, both end pixels kept (outputCount larger than sourceCount).
void ResampleRowLinear(const cRGBAPixel* source, cRGBAPixel* output, int32_t sourceCount, int32_t outputCount);
// Shrinks a row by averaging a fixed number of whole source pixels per output pixel.
void ResampleRowBox(const cRGBAPixel* source, cRGBAPixel* output, int32_t sourceCount, int32_t outputCount);

// The two source rows and the weight of the second for a fractional source row y of an image of the height, read as
// the field mode says (0 whole frame, 1 odd rows, 2 even rows): a field is interpolated between rows of its own field
// only. Both rows are clamped to 0 .. height - 1.
void GetFieldRowPair(int32_t height, int32_t fieldMode, float y, int32_t* row0, int32_t* row1, float* weight);
