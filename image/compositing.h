#pragma once
#include <cstdint>

#include "image/rgba_block.h"

// Fixed composition operations on premultiplied pixels (bytes B, G, R, A), called directly by the layer, display,
// saving and brush code. Runs of count pixels: a count of 0 or less does nothing. Wherever an output run is given
// beside input runs, it may be one of the inputs (the same run, not a partial overlap).
//
// Exact over (S over D): every byte becomes S.c + mul255(D.c, 255 - S.A). Fast over (screen drawing): every byte
// becomes T.c + ((B.c x (255 - T.A)) >> 8). Sums above 255 (possible only for pixels that are not premultiplied)
// saturate.

// The source scaled by the opacity (every byte mul255(S.c, opacity)) and composed over the destination; the result is
// stored and returned. The opacity is clamped to 0-255, so 256 and above are full strength and 0 or less leaves the
// destination. A source pixel of 0 gives the destination.
cRGBAPixel ComposePixelOverWithOpacity(cRGBAPixel* result, cRGBAPixel source, cRGBAPixel destination, int32_t opacity);

// output = top over bottom, exact. Vector path by the processor switch; both give the same bytes.
void ComposeSpansOver(cRGBAPixel* output, const cRGBAPixel* top, const cRGBAPixel* bottom, int32_t count);
// The same result with plain arithmetic only, whatever the switch says.
void ComposeSpansOverPlain(const cRGBAPixel* top, const cRGBAPixel* bottom, cRGBAPixel* output, int32_t count);
// output = top over bottom, fast form. A transparent top pixel gives the bottom pixel on both paths.
void ComposeSpansOverFast(const cRGBAPixel* bottom, const cRGBAPixel* top, cRGBAPixel* output, int32_t count);
// The fast form in place on the destination. A top pixel of 0 leaves the destination on both paths.
void ComposeSpanOverFast(const cRGBAPixel* top, cRGBAPixel* destination, int32_t count);

// output byte = (w x first.c + (256 - w) x second.c) >> 8, w the weight of the first run, clamped to 0-256.
void MixSpans(const cRGBAPixel* first, const cRGBAPixel* second, cRGBAPixel* output, int32_t count, int32_t weight);

// The image's own fading operation, cRGBABlock::ScaleByOpacity, is defined in compositing.cpp.

// Operations over several rows take the width, the row count and, per buffer, the number of extra pixels between the
// end of one row and the start of the next (0 for tightly packed rows). A width or row count of 0 or less does
// nothing.

// Lays the colour behind the source (the source composed over the colour): every destination pixel becomes
// P + colour x (255 - P.A) / 255 (byte sums saturate). The destination may be the source; then both advance by
// width + sourceExtra.
// The scaled-colour table is kept per thread, so callers on several threads never share it.
void FillColorThroughWeights(cRGBAPixel colour, const cRGBAPixel* source, cRGBAPixel* destination, int32_t width,
                             int32_t rowCount, int32_t sourceExtra, int32_t destinationExtra);

// Flattens onto an opaque colour (only its B, G, R bytes count): alpha 3 or less gives 0 (transparent black), alpha
// 255 is copied, otherwise S.c + mul255(colour.c, 255 - a) with alpha 255. The destination may be the source (with
// equal extras).
void FlattenOntoOpaqueColor(cRGBAPixel colour, const cRGBAPixel* source, cRGBAPixel* destination, int32_t width,
                            int32_t rowCount, int32_t sourceExtra, int32_t destinationExtra);

// The Color paint-mode span kernel, row by row: (source row, destination row, width, opacity).
void ComposeRectOver(cRGBAPixel* destination, const cRGBAPixel* source, int32_t width, int32_t rowCount,
                     int32_t opacity, int32_t destinationExtra, int32_t sourceExtra);

// Composes the colour over each destination pixel with its mask byte as coverage: the opacity is clamped to 0-255,
// a mask byte m gives coverage mul255(opacity, m), and the colour scaled by it goes over the pixel (exact over; a
// pixel of 0 or a fully opaque scaled colour is replaced). A mask byte of 0 leaves the pixel. The pitches are the
// distances from the start of one row to the start of the next, in pixels and in mask bytes; 0 means width.
void PaintColorThroughMask(cRGBAPixel* destination, cRGBAPixel colour, const uint8_t* mask, int32_t width,
                           int32_t opacity, int32_t rowCount, int32_t destinationPitch, int32_t maskPitch);

// The dirty-rectangle call of the tool framework, which lives above this library: it adds (x0, y0) - (x1, y1) to the
// pending dirty region of the main paint context. The framework installs its function when it exists; until then, and
// after installing null, the call does nothing. Installing is atomic, so any thread may call it.
using tAddMainDirtyRectHook = void (*)(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
void SetAddMainDirtyRectHook(tAddMainDirtyRectHook hook);
void AddMainDirtyRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
