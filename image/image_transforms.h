#pragma once
#include <cstdint>

#include "image/rgba_block.h"

// Whole-image transforms: the mirrors, the interlaced-field operations, vertical smoothing, the bounding box of the
// visible pixels, gradient generators, nearest-pixel rectangle scaling, scaled blends and rotations. The methods are
// declared on cRGBABlock (image/rgba_block.h); their rules:
//
// DuplicateField(which): for i = 0, 2, 4 ... while i < height - 1, which 0 copies row i onto row i + 1, any other
//   value row i + 1 onto row i.
// InterleaveFields(oddRowSource, destination): row i of the destination gets width pixels of row i of the odd-row
//   source (odd i) or of this image (even i); a row whose source and destination are the same memory is skipped.
// DoubleFieldsInCurrent: InterleaveFields, then the current clip is recomposed and the current image is added to the
//   main dirty rectangle (through the hooks below).
// SmoothVertically: 1-2-1 smoothing down each column (the first row counts its own value above it, the last row is
//   (3 x last + the one above) >> 2), columns split over the worker pool.
// GetBoundingBox: the smallest rectangle holding every pixel that is not the word 0; false and all zero without one.
// BlendScaled(sx, sy, destination, dx, dy, dw, dh, xStep, yStep, opacity): bilinear resampling of this image along
//   the grid (sx + j x xStep, sy + i x yStep), each row composed onto the destination with the Color span kernel at
//   the opacity; whole-number origin and steps take BlendScaledNearest. No clipping: the caller keeps the rectangle
//   and the grid inside (the reads may fall one pixel right or one row below into the spare rows). Grid points more
//   than 2e9 pixels away (or beyond 2^46 pixels in the nearest form's fixed point) read transparent pixels.
// RotateNearestTo / RotateBilinearTo(destination, angle in degrees, b, c): every destination pixel gets this image
//   rotated about the centres, the vertical axis scaled by b and the row step by c; the bilinear form runs its rows
//   on the worker pool.

// Hooks to the document layer, used by DoubleFieldsInCurrent. Each null member keeps its default.
struct cFieldDoublingHooks {
    // Recomposes the current clip (all of its frames' views). Default: nothing.
    void (*updateCurrentClip)() = nullptr;
    // The current image, whose whole area becomes dirty. Default: the destination of the call.
    cRGBABlock* (*currentImage)() = nullptr;
};
void SetFieldDoublingHooks(const cFieldDoublingHooks& hooks);

// Row 0 becomes a gradient from the start colour at x = 0 towards the end colour (reached only in the limit); every
// other row copies row 0. A null image is ignored.
void FillHorizontalGradient(cRGBABlock* image, cRGBAPixel endColour, cRGBAPixel startColour);
// Row 0 becomes fully saturated opaque colours of hue running linearly from firstHue to lastHue (0..1); other rows
// copy row 0. A null image is ignored.
void FillHueRamp(cRGBABlock* image, double firstHue, double lastHue);
// Nearest-pixel copy of the source rectangle onto the destination rectangle; the last destination column always takes
// source column sx + sw - 1. Nothing when an image is null or a size is 0 or less. No clipping.
void ScaleRectNearest(const cRGBABlock* source, int32_t sx, int32_t sy, int32_t sw, int32_t sh, cRGBABlock* destination,
                      int32_t dx, int32_t dy, int32_t dw, int32_t dh);
