#pragma once
// Direct effects on one premultiplied image in place, for the image commands of scripts and the spare panel: an
// integer convolution with a 3 x 3 or 5 x 5 kernel over the straight colours, a speed trail smeared along rows or
// columns, and the four ways of combining the image with the spare image.
#include <cstdint>

class cRGBABlock;

// 25 coefficients of a 5 x 5 kernel in row-major order; a 3 x 3 kernel sits in its centre (rows and columns 1 to 3).
struct cEffectKernel {
    int32_t coefficients[25] = {};

    // The nine values of a 3 x 3 kernel (row-major) into the centre.
    static cEffectKernel From3x3(const int32_t* nine);
    static cEffectKernel From5x5(const int32_t* twentyFive);
};

// The kernel applied as written (not flipped) over the un-premultiplied image, edge rows and columns repeated, each
// colour divided by the sum of the used coefficients (1 when it is 0), held to 0 .. 255 and premultiplied again by
// the pixel's own alpha, which stays; transparent pixels become 0. 0, or -1 after the default warning when the row
// buffers cannot be made (the image is then unchanged).
int32_t ConvolveImage3x3(cRGBABlock* image, const cEffectKernel& kernel);
int32_t ConvolveImage5x5(cRGBABlock* image, const cEffectKernel& kernel);

// The speed trail: type 1 along rows to the right, 2 along rows to the left, 3 down columns, 4 up columns (other
// types do nothing). From (100 - percent) % of each line on, each pixel becomes the mean of the pixels before it,
// over a window that grows with the square of the distance, to about 3 x strength pixels at the line's end.
void SpeedImage(cRGBABlock* image, int32_t type, int32_t strength, int32_t percent);

// The spare combinations (image and spare of one size; nothing otherwise): 1 the spare in front, 2 the spare behind,
// 3 the image kept where the spare is opaque, 4 the image removed where the spare is opaque.
enum eSpareMode : int32_t { kSpareToFront = 1, kSpareToBack = 2, kSpareAddDensity = 3, kSpareSubDensity = 4 };
void CombineSpare(int32_t mode, const cRGBABlock* spare, cRGBABlock* image);
