#pragma once
// The colour of a filled area: the coverage of the paint context turned into a gradient through the context's
// 256-entry ramp (linear, radial, square or conical along a fill vector, each optionally mirrored) or into the custom
// brush image stretched or tiled over the area. Every renderer clips the area to the image, builds one row of colour
// at a time weighted by the coverage (through the optional 256-byte coverage table, indexed by coverage >> 8) and
// hands the row to the image span kernel, which composes it into the work image. Rows the field skip leaves alone are
// left out. Distances in y are scaled by the clip's pixel aspect. User-interface thread only.
#include <cstdint>

#include "image/image_dab.h"
#include "image/rgba_block.h"

class cMask16Block;
class cPaintContext;

// The vector runs from (sx, sy) to (ex, ey); mirror 1 reflects the ramp about the vector's middle (radial and square:
// about half the radius).
void RenderLinearGradient(cPaintContext* ctx, int32_t x, int32_t y, int32_t width, int32_t height, double sx, double sy,
                          double ex, double ey, const uint8_t* table, int32_t mirror, tToolImageSpanKernel kernel);
void RenderRadialGradient(cPaintContext* ctx, int32_t x, int32_t y, int32_t width, int32_t height, double sx, double sy,
                          double ex, double ey, const uint8_t* table, int32_t mirror, tToolImageSpanKernel kernel);
void RenderSquareGradient(cPaintContext* ctx, int32_t x, int32_t y, int32_t width, int32_t height, double sx, double sy,
                          double ex, double ey, const uint8_t* table, int32_t mirror, tToolImageSpanKernel kernel);
void RenderConicalGradient(cPaintContext* ctx, int32_t x, int32_t y, int32_t width, int32_t height, double sx,
                           double sy, double ex, double ey, const uint8_t* table, int32_t mirror,
                           tToolImageSpanKernel kernel);
// The custom brush's current frame over the box (x0, y0)-(x1, y1); modes = horizontal mode << 16 | vertical mode,
// each 1 tiling at the image's own size from the canvas origin, 2 stretching over the row's (column's) covered span,
// anything else stretching over the box. Nothing without a custom brush image.
void RenderTextureFill(cPaintContext* ctx, int32_t x, int32_t y, int32_t width, int32_t height, double x0, double y0,
                       double x1, double y1, const uint8_t* table, int32_t modes, tToolImageSpanKernel kernel);

// The ramp colour at t (0 the start, 1 the end) for a pixel whose footprint spans w along the ramp: blended between
// neighbouring entries, or with the context's noise (gradientType, percent) taken from a random neighbourhood of the
// exact entry; then jittered by the context's dither (gradientOption, percent). Mirror reflects t about 1/2.
cRGBAPixel RampColor(const cPaintContext* ctx, double t, double w, int32_t mirror);
// As RampColor, with the ramp index wrapping around (the conical seam).
cRGBAPixel RampColorWrapped(const cPaintContext* ctx, double t, double w, int32_t mirror);
// A random offset of up to dither percent of the alpha, the same for the three colour channels, each kept within
// 0..alpha so the colour stays premultiplied.
cRGBAPixel JitterColor(cRGBAPixel colour, uint32_t dither);

// The covered span of a coverage row (column): start = i + 1 - c(i)/65535 and end = j + c(j)/65535 for the first
// and last covered samples i and j (end + 0.01 when they are the same); 0 for an empty row, else 1.
int32_t GetRowCoverageExtent(const cMask16Block& coverage, int32_t row, double& start, double& end);
int32_t GetColumnCoverageExtent(const cMask16Block& coverage, int32_t column, double& start, double& end);

// Shapes the coverage of the area (clipped to the image) by the opacity editor's two curves before it is coloured:
// each covered sample is multiplied by the horizontal and the vertical curve at the pixel's place, measured by the
// curve's mode (1 across the box from x0 (y0), 2 across the row's (column's) covered span, 3 along the vector from
// its start (vertically: across it), 4 the distance from the vector's start; horizontal modes 3 and 4 and vertical
// mode 3 sample the curve once per pixel of the vector's length). A curve the editor does not give leaves its axis
// alone; without the editor nothing changes. When the tables cannot be had the user is warned and nothing changes.
void ApplyOpacityCurves(cPaintContext* ctx, int32_t x, int32_t y, int32_t width, int32_t height, double x0, double y0,
                        double x1, double y1, double sx, double sy, double ex, double ey);
// The same shaping over the samples of any 16-bit mask of which maskWidth x maskHeight are used, rows of the given
// pixel aspect.
void ShapeMaskByOpacityCurves(cMask16Block& mask, int32_t maskWidth, int32_t maskHeight, double aspect, int32_t x,
                              int32_t y, int32_t width, int32_t height, double x0, double y0, double x1, double y1,
                              double sx, double sy, double ex, double ey);
// The table at position p (0 the first entry, n - 1 the last, blended between), as a factor 0..1.
double SampleOpacityTable(const uint16_t* table, int32_t n, double p);
