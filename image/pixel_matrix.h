#pragma once
// The colour matrix over a whole image: every pixel of the source goes through ApplyPixelMatrixRow
// (image/filter_modes.h) into the same place of the destination, the rows spread over the worker pool.
#include <cstdint>

class cRGBABlock;

// The 20 numbers are four rows of five (new red, green, blue, alpha from red, green, blue, alpha and a constant);
// a non-zero flag works on the premultiplied values. Source and destination may be the same image; only the rows and
// columns both have are done.
void ApplyPixelMatrix(const cRGBABlock& source, cRGBABlock& destination, const float* matrix, int32_t flag);
