#pragma once
#include <cstdint>

#include "image/rgba_block.h"

class cMask8Block;
class cMask16Block;

// Grey and two-level morphology with elliptical structuring elements on 16-bit masks, and two painters that lay a
// colour into an image where a grown mask covers it. Work of more than 14 rows is split over the worker pool.
// The cMask16Block methods MaxUnderElement and DilateRect are defined in image/mask_morphology.cpp.

// Dilation modes: the largest sample under the element, or the largest product of sample and element coverage.
constexpr int32_t kDilateMaximum = 0;
constexpr int32_t kDilateWeighted = 5;

// The anti-aliased ellipse of radii (rx, ry): (2 ceil rx + 1) x (2 ceil ry + 1) cells of coverage 0..255. The caller
// deletes it. Null when it cannot be allocated or a radius is negative.
cMask8Block* EllipseCoverageMask(double rx, double ry);

// source dilated into destination over the source's width and the destination's rows (both clipped to both masks).
void DilateMask16(const cMask16Block* source, cMask16Block* destination, double rx, double ry, int32_t mode);

// Two-level grow of the rectangle in place by (rx, ry) with value (negative: 65535): every sample that is not the
// value and lies within the ellipse rx ry >= j^2 + k i^2 of a sample equal to it takes the value. With both radii
// negative, shrinks by (-rx, -ry) instead. The rectangle is clipped to the mask. Radii of any size are taken: the
// element is only made as far as it reaches into the mask. Results: 0, FourCC("mem ").
int32_t MaskGrowShrink(cMask16Block* mask, double k, int32_t rx, int32_t ry, int32_t x0, int32_t y0, int32_t width,
                       int32_t height, int32_t value);
// Two-level shrink in place: every non-zero sample within the ellipse of a zero sample becomes 0.
int32_t MaskShrink(cMask16Block* mask, double k, int32_t rx, int32_t ry, int32_t x0, int32_t y0, int32_t width,
                   int32_t height);

// Lays the premultiplied colour behind every pixel that is not opaque, by the coverage of the 8-bit mask grown by
// the ellipse rx^2 >= j^2 + k i^2. Image and mask have the same size. Warns and paints nothing when the element
// cannot be allocated (FourCC("mem ")); FourCC("size") for masks of another size.
int32_t PaintBehindGrownMask(const cMask8Block* mask, cRGBABlock* image, cRGBAPixel colour, double k, int32_t rx,
                             int32_t ry);
// Lays the colour over the image by the coverage of the 16-bit mask grown by the same ellipse.
int32_t PaintOverGrownMask(const cMask16Block* mask, cRGBABlock* image, cRGBAPixel colour, double k, int32_t rx,
                           int32_t ry);
