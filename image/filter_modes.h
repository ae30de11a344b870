#pragma once
#include <cstdint>

#include "image/tool_span.h"

// The filter drawing modes: tool span kernels (the contract of image/tool_span.h) that filter the stroke's source
// image where the coverage is and mix the result in by the weight. Unless a mode says otherwise, a pixel whose
// coverage or weight is 0 gets the source pixel; rows the field skip mode leaves out are untouched. The weight is the
// opacity table's entry for the coverage, then scaled by the stencil byte when a stencil is bound.
//
// The colorize table, the tint hue cache and the custom matrix are process-wide and unlocked: the kernels run on the
// user-interface thread only.

// The kernels of the filter modes, chosen by GetToolSpanKernel: 7 tint, 8 colorize, 9 blur, 11 negative, 12 sharp,
// 13 grain, 14 emboss, 17 solarize, 19 saturate, 20 unsaturate, 40 custom matrix.
#define CORVANA_TOOL_SPAN_KERNEL(name)                                                                                 \
    void name(const cMask16Block& mask, int32_t maskX, int32_t maskY, int32_t x, int32_t y, int32_t width,             \
              int32_t height, const cToolSpanContext& context, const uint8_t* table)
CORVANA_TOOL_SPAN_KERNEL(TintKernel);
CORVANA_TOOL_SPAN_KERNEL(ColorizeKernel);
CORVANA_TOOL_SPAN_KERNEL(BlurKernel);
CORVANA_TOOL_SPAN_KERNEL(NegativeKernel);
CORVANA_TOOL_SPAN_KERNEL(SharpKernel);
CORVANA_TOOL_SPAN_KERNEL(GrainKernel);
CORVANA_TOOL_SPAN_KERNEL(EmbossKernel);
CORVANA_TOOL_SPAN_KERNEL(SolarizeKernel);
CORVANA_TOOL_SPAN_KERNEL(SaturateKernel);
CORVANA_TOOL_SPAN_KERNEL(UnsaturateKernel);
CORVANA_TOOL_SPAN_KERNEL(CustomMatrixKernel);

// The special brush's warps, run through RunToolSpanKernel: "Warp In" (mode 32) samples the source bilinearly against
// the coverage slope, so the image contracts toward the stroke; "Warp Out" (mode 33) samples along it. Neither uses
// the opacity table.
CORVANA_TOOL_SPAN_KERNEL(WarpInKernel);
CORVANA_TOOL_SPAN_KERNEL(WarpOutKernel);
#undef CORVANA_TOOL_SPAN_KERNEL
// The warp itself: direction < 0 warps in, otherwise out.
void WarpSpan(const cMask16Block& mask, int32_t maskX, int32_t maskY, int32_t x, int32_t y, int32_t width,
              int32_t height, const cToolSpanContext& context, const uint8_t* table, int32_t direction);

// One pixel of the unsharp mask at (column, row) of the image (transparent outside it); strength 0-255. Strengths of
// 51 and below (a box of at most 1 pixel) return the pixel unchanged.
cRGBAPixel SharpenPixel(const cRGBABlock* image, int32_t column, int32_t row, int32_t strength);

// Fills table[0..255] (B, G, R; alpha 255) with the colorize ramp of the colour's hue: black through the darkest
// colour of that hue, the colour's brightest form, to white, indexed by luminance.
void BuildColorizeTable(cRGBAPixel* table, cRGBAPixel colour);

// The custom mode's colour matrix: 20 numbers, rows R, G, B, A, each the factors of R, G, B, A and a constant, and
// the flag (non-zero: the matrix works on premultiplied values). IsCustomMatrix is true when all 20 numbers and the
// flag equal the stored ones exactly. The stored matrix starts as all zero with the flag clear.
void SetCustomMatrix(const float* numbers, uint8_t flag);
void GetCustomMatrix(float* numbers, uint8_t* flag);
bool IsCustomMatrix(const float* numbers, uint8_t flag);

// The colour matrix on one row of count pixels (source and destination may be the same). With the flag set it works
// on the premultiplied bytes: the alpha row truncated and clamped to 0-255, each colour row truncated and clamped to
// 0 .. new alpha. With the flag clear it works on the straight colour, clamps each row to 0-255 and premultiplies
// back. Sums are single precision, in column order.
void ApplyPixelMatrixRow(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, int32_t flag,
                         const float* matrix);
