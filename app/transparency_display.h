#pragma once
// Showing images with transparency over a two-colour checkerboard, the parallel driver of the perspective mapping
// of a quadrilateral into an image, and the owner query of the temporary callback tool.
//
// The checkerboard: for destination row j (counted from the row offset) and column k the cell value is
// t = column offset + k + (j AND size), and the set-cell colour shows where t AND size is not 0. Pixels are
// premultiplied; row gaps are counted in pixels.
#include <cstdint>

#include "image/rgba_block.h"

// destination = source + (255 - source alpha) / 255 x the cell colour, cells of 8 (16) pixels. Source and destination
// may be the same buffer.
void ShowOverCheckerboard8(const cRGBAPixel* source, cRGBAPixel* destination, int32_t width, int32_t height,
                           int32_t sourceGap, int32_t destinationGap, int32_t columnOffset, int32_t rowOffset,
                           cRGBAPixel clearColor, cRGBAPixel setColor);
void ShowOverCheckerboard16(const cRGBAPixel* source, cRGBAPixel* destination, int32_t width, int32_t height,
                            int32_t sourceGap, int32_t destinationGap, int32_t columnOffset, int32_t rowOffset,
                            cRGBAPixel clearColor, cRGBAPixel setColor);
// ShowOverCheckerboard16 with the current clip's two checkerboard colours (white and light grey without a clip).
void ShowOverClipCheckerboard(const cRGBAPixel* source, cRGBAPixel* destination, int32_t width, int32_t height,
                              int32_t sourceGap, int32_t destinationGap, int32_t columnOffset, int32_t rowOffset);
// An opaque result: alpha 4 or less gives transparent black, 255 the source, others the blend with alpha 255.
void FlattenOverCheckerboard16(const cRGBAPixel* source, cRGBAPixel* destination, int32_t width, int32_t height,
                               int32_t sourceGap, int32_t destinationGap, int32_t columnOffset, int32_t rowOffset,
                               const cRGBAPixel* clearColor, const cRGBAPixel* setColor);
// In place, cells of 8, no offsets; stride in pixels. A cell colour of 0 and opaque pixels leave the pixel; a pixel
// of 0 takes the colour; others add the colour's share to every channel, alpha included.
void ShowOverCheckerboardInPlace(cRGBAPixel* pixels, int32_t width, int32_t height, int32_t stride, cRGBAPixel setColor,
                                 cRGBAPixel clearColor);

// The source pixel at a source position.
typedef cRGBAPixel (*tQuadSampler)(const cRGBABlock* source, double x, double y);
// Stores a span of count mapped pixels into row y of the destination from column x.
typedef void (*tQuadRowWriter)(const cRGBAPixel* span, cRGBABlock* destination, int32_t x, int32_t y, int32_t count);
// The mapping of one band of rows, by the image library (below).
typedef void (*tQuadBandMapper)(cRGBABlock* destination, const cRGBABlock* source, const double (&corners)[8],
                                tQuadSampler sampler, tQuadRowWriter writer, bool wholeImage, int32_t firstRow,
                                int32_t lastRow, int32_t extra);

// Maps the source onto the quadrilateral of the destination (corners x0, y0 .. x3, y3). The sampler defaults to
// nearest sampling, tiled with the tile flag, else transparent outside; the writer to a clipped plain copy. The rows
// are the whole image with wholeImage, else those the corners cover (clamped); a band of fewer than 5 rows or 100
// pixels is mapped on the calling thread, a larger one on the worker pool. Returns the number of jobs the band ran
// as (0 when there was nothing to map).
int32_t MapQuadIntoImage(cRGBABlock* destination, const cRGBABlock* source, const double (&corners)[8],
                         tQuadSampler sampler, tQuadRowWriter writer, bool tile, bool wholeImage, int32_t extra);
// The nearest samplers and the plain row writer used by default.
cRGBAPixel SampleNearestTiled(const cRGBABlock* source, double x, double y);
cRGBAPixel SampleNearestClear(const cRGBABlock* source, double x, double y);
void WriteQuadRow(const cRGBAPixel* span, cRGBABlock* destination, int32_t x, int32_t y, int32_t count);
// The image library installs its perspective band mapper here; until then nothing is mapped.
void SetQuadBandMapper(tQuadBandMapper mapper);

// The owner given when the temporary callback tool was started, while it is the current tool; else null.
void* GetCallbackToolOwner();
