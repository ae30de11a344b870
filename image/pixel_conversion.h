#pragma once
#include <cstdint>

#include "image/rgba_block.h"

// Span conversions between premultiplied pixels and straight-alpha or luma-chroma formats. A count of 0 or less
// converts nothing. Routines with a vector twin pick it by nOS::UseSSE().

// destination = premultiplied source (the spans may be the same). Both twins give the same bytes.
void PremultiplySpan(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count);
void PremultiplySpanInPlace(cRGBAPixel* span, int32_t count);
// destination = straight-alpha source. The plain path truncates c * 255 / a; the vector twin rounds c * (255 / a)
// to nearest (ties to even) in single precision and saturates to 255. Alpha 0 gives 0 in both.
void UnpremultiplySpan(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count);
void UnpremultiplySpanInPlace(cRGBAPixel* span, int32_t count);

// The two twins, for tests and benchmarks; the vector ones use groups of sixteen where the processor has AVX-512
// (byte and word lanes) and of eight where it has AVX2.
void PremultiplySpanPlain(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count);
void PremultiplySpanVector(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count);
void UnpremultiplySpanPlain(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count);
void UnpremultiplySpanVector(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count);
// The vector twins with their wider groups turned off, for tests: at most AVX2 groups of eight, and SSE groups of
// four only.
void PremultiplySpanAvx2(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count);
void UnpremultiplySpanAvx2(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count);
void PremultiplySpanSse(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count);
void UnpremultiplySpanSse(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count);

// Packs count (rounded down to even) pixels into a 4:2:2 row (Cb, Y0, Cr, Y1 per pair).
void SpanToYuv422(const cRGBAPixel* source, uint8_t* destination, int32_t count);
// As SpanToYuv422; with an alpha plane, also writes each pixel's alpha there and packs the straight-alpha colour
// (the inverse of Yuv422ToSpan with an alpha plane).
void SpanToYuv422WithAlpha(const cRGBAPixel* source, uint8_t* destination, uint8_t* alpha, int32_t count);
// One Cb, Y, Cr, A group per pixel.
void SpanToYuva444(const cRGBAPixel* source, uint8_t* destination, int32_t count);
// Unpacks count pixels (pairs; an odd last pixel is left alone) as opaque colour; with an alpha plane, stores alpha
// i into pixel i for every i below count and premultiplies the span.
void Yuv422ToSpan(const uint8_t* source, const uint8_t* alpha, cRGBAPixel* destination, int32_t count);

// Swaps the two bytes of every 16-bit unit of count / 2 32-bit words (Cb Y Cr Y <-> Y Cb Y Cr).
void SwapBytes16InPlace(void* row, int32_t count);
// The same from source into destination; equal pointers use the in-place routine.
void SwapBytes16(void* destination, const void* source, int32_t count);

// Sets the alpha byte of count pixels to 255, colour untouched.
void MakeSpanOpaque(cRGBAPixel* span, int32_t count);
// destination colour byte = min(source colour byte, source alpha); alpha copied.
void ClampColorToAlpha(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count);
