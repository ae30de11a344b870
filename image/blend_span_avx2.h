#pragma once
#include <cstdint>

#include "image/rgba_block.h"

// AVX2 twins of the commonest span kernels, eight pixels per step, and vector forms of the Darken, Lighten and
// Difference frames. Each gives exactly the bytes of its SSE2 twin (for Color and Add) or of the plain kernel (for
// the three separable modes). They may be called only where HasBlendSpanAvx2() is true; the span kernels pick them
// there while the processor switch is on. Opacity is 1-256 (256: full strength), count at least 1.
bool HasBlendSpanAvx2();

namespace nBlendVectorAvx2 {
void Color(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, int32_t opacity);
void Add(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, int32_t opacity);
// Color over a span holding `word` in every pixel: the bytes of that fill and then Color, without reading the span.
void ColorOverWord(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, int32_t opacity, uint32_t word);
void Darken(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, int32_t opacity);
void Lighten(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, int32_t opacity);
void Difference(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, int32_t opacity);
// The SSE2 twin's chunk bits (count 1 to 1024), two loads a chunk.
uint64_t PaintedChunks(const cRGBAPixel* source, int32_t count);
// Whether every word of `rows` rows of count pixels, each stride pixels after the one before, is 0.
bool RowsEmpty(const cRGBAPixel* source, int64_t stride, int32_t count, int32_t rows);
} // namespace nBlendVectorAvx2
