#pragma once
#include <cstdint>

#include "image/rgba_block.h"

struct cToolSpanContext;

// Image dabs: a whole picture (a custom brush cut from an image, a rendered text line, a fill result) stamped
// straight into the destination image of the paint context, with the image's premultiplied pixels as colour and its
// alpha as strength, scaled by the opacity, the stencil and the paper. No coverage buffer is involved, so successive
// stamps build up.
//
// A kernel composes the width x height rectangle at canvas position (x, y), already clipped, from image pixel
// (imageX + j, imageY + i) for destination pixel (x + j, y + i); opacity 1.0 is full strength. Rows the context's
// field test skips are left alone (except by the plain over kernel). A kernel does nothing when the destination (or,
// for the modes that read it, the source) is missing or smaller than the canvas; a stencil or paper smaller than the
// canvas counts as absent.
using tToolImageSpanKernel = void (*)(const cRGBABlock& image, int32_t imageX, int32_t imageY,
                                      const cToolSpanContext& context, int32_t x, int32_t y, int32_t width,
                                      int32_t height, double opacity);

// The kernel of a drawing mode: 2 behind, 3 light, 4 shade, 6 erase, 7 tint, 8 colorize, 21 add, 22 sub,
// 23 restore, 24 multiply, 25 screen, 34 colour mask, 38 diff, 43 lighten, 44 darken; any other number over.
// Never null.
tToolImageSpanKernel GetToolImageSpanKernel(int32_t mode);

// Clips the rectangle against the canvas (a part left of or above it moves the image origin by the same amount) and
// runs the kernel when something is left. The rectangle is also cut to the image, so nothing is read outside it.
void RunToolImageSpanKernel(const cRGBABlock& image, int32_t imageX, int32_t imageY, const cToolSpanContext& context,
                            int32_t x, int32_t y, int32_t width, int32_t height, double opacity,
                            tToolImageSpanKernel kernel);

// The tint colour: the destination pixel's own lightest and darkest channel values, spread over the channels in the
// order and proportions of the image pixel's channels; the destination alpha is kept. A grey image or destination
// pixel gives the destination unchanged.
cRGBAPixel TransferHue(cRGBAPixel image, cRGBAPixel destination);
