#pragma once
#include <cstdint>

#include "image/rgba_block.h"

// The pixel arithmetic of the paint modes. Every kernel composes count source pixels onto count destination pixels
// in place (premultiplied B, G, R, A bytes); a count of 0 does nothing. Span kernels take an opacity of 0 to 256;
// any value of 255 or more is full strength, except for BlendSpanInside and BlendSpanValue, which scale by the
// opacity in 256ths at every value. Source and destination are either the same run or do not overlap.
//
// The kernels of Color, Behind, Erase, Shade, Light, Add, Sub, Multiply, Screen and Sub2 (both forms) and the Copy
// span kernel switch to a vector path when nOS::UseSSE() is on (SSE2; for Color and Add the AVX2 form where the
// processor has it, with the same bytes). The vector path gives the same bytes except for Color below full opacity
// (the source is scaled by (c x o) >> 8) and Multiply (a rounded mix clamped at 255). Darken, Lighten and Difference
// take an AVX2 form with exactly the plain bytes under the same switch.

using tBlendSpanKernel = void (*)(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, int32_t opacity);
using tBlendSpanFullKernel = void (*)(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count);

#define CORVANA_DECLARE_BLEND_KERNELS(name)                                                                            \
    void BlendSpan##name(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, int32_t opacity);           \
    void BlendSpan##name##Full(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count);

CORVANA_DECLARE_BLEND_KERNELS(Color)
CORVANA_DECLARE_BLEND_KERNELS(Behind)
CORVANA_DECLARE_BLEND_KERNELS(Erase)
CORVANA_DECLARE_BLEND_KERNELS(Shade)
CORVANA_DECLARE_BLEND_KERNELS(Light)
CORVANA_DECLARE_BLEND_KERNELS(Colorize)
CORVANA_DECLARE_BLEND_KERNELS(Hue)
CORVANA_DECLARE_BLEND_KERNELS(Add)
CORVANA_DECLARE_BLEND_KERNELS(Sub)
CORVANA_DECLARE_BLEND_KERNELS(Multiply)
CORVANA_DECLARE_BLEND_KERNELS(Screen)
CORVANA_DECLARE_BLEND_KERNELS(Replace)
CORVANA_DECLARE_BLEND_KERNELS(Copy)
CORVANA_DECLARE_BLEND_KERNELS(Inside)
CORVANA_DECLARE_BLEND_KERNELS(Difference)
CORVANA_DECLARE_BLEND_KERNELS(Divide)
CORVANA_DECLARE_BLEND_KERNELS(Overlay)
CORVANA_DECLARE_BLEND_KERNELS(Light2)
CORVANA_DECLARE_BLEND_KERNELS(Shade2)
CORVANA_DECLARE_BLEND_KERNELS(HardLight)
CORVANA_DECLARE_BLEND_KERNELS(SoftLight)
CORVANA_DECLARE_BLEND_KERNELS(GrainExtract)
CORVANA_DECLARE_BLEND_KERNELS(GrainMerge)
CORVANA_DECLARE_BLEND_KERNELS(Sub2)
CORVANA_DECLARE_BLEND_KERNELS(Darken)
CORVANA_DECLARE_BLEND_KERNELS(Lighten)
CORVANA_DECLARE_BLEND_KERNELS(Value)
CORVANA_DECLARE_BLEND_KERNELS(Saturation)
CORVANA_DECLARE_BLEND_KERNELS(Overlay2)

#undef CORVANA_DECLARE_BLEND_KERNELS

// The span through the kernel in runs, leaving out the stretches of 16 pixels (counted from the span's start) whose
// source words are all 0. For a kernel that leaves a destination pixel unchanged under a source word of 0 (see
// BlendingModeKeepsUnderEmptySource) the bytes are those of one call over the whole span, since every kernel's bytes
// are independent of where a run starts; the saving is the reading and testing of the empty stretches, which the
// scan does a cache line at a time. The scan takes the vector path under the processor switch, as the kernels do.
void BlendSpanPaintedRuns(tBlendSpanKernel kernel, const cRGBAPixel* source, cRGBAPixel* destination, int32_t count,
                          int32_t opacity);
// The same over `rows` rows of count pixels, each stride pixels after the one before (the scan is chosen once). Where
// count is at most 256, a group of up to 64 rows whose words are all 0 is passed over after one tight pass over it,
// without a scan per row: a 64 x 64 tile the live image leaves empty costs one read of its words.
void BlendRowsPaintedRuns(tBlendSpanKernel kernel, const cRGBAPixel* source, int64_t sourceStride,
                          cRGBAPixel* destination, int64_t destinationStride, int32_t count, int32_t rows,
                          int32_t opacity);
// The rows of the destination filled with `word` and then BlendSpanColor over each (the painted runs only, as
// BlendRowsPaintedRuns does): the bytes of those two passes. Where the AVX2 twin is taken each row is written once,
// without the fill, in one pass with the source.
void BlendRowsColorOverWord(const cRGBAPixel* source, int64_t sourceStride, cRGBAPixel* destination,
                            int64_t destinationStride, int32_t count, int32_t rows, int32_t opacity, uint32_t word);
