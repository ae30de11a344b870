#pragma once
#include <cstdint>

#include "image/rgba_block.h"

// The two walks behind BlendRunRowColorSSE, which takes the AVX2 one where the processor has it. Both give the
// bytes of BlendRunRowColor. The AVX2 walk may be called only where HasRunKernelAvx2() is true.
bool HasRunKernelAvx2();
const uint8_t* BlendRunRowColorSSE2(cRGBAPixel* destination, const uint8_t* source, int32_t count, int32_t opacity);
const uint8_t* BlendRunRowColorAVX2(cRGBAPixel* destination, const uint8_t* source, int32_t count, int32_t opacity);
// BlendRunRows for the normal mode's vector kernel: the two walks, row after row.
const uint8_t* BlendRunRowsColorSSE2(cRGBAPixel* destination, int64_t stride, const uint8_t* source, int32_t count,
                                     int32_t rows, int32_t opacity);
const uint8_t* BlendRunRowsColorAVX2(cRGBAPixel* destination, int64_t stride, const uint8_t* source, int32_t count,
                                     int32_t rows, int32_t opacity);
