#pragma once
#include <cstdint>

#include "image/rgba_block.h"

// Colour-matrix kernels between B, G, R, A pixels and luma-chroma rows. A 4:2:2 row holds Cb, Y0, Cr, Y1 for each
// pair of pixels; a 4:4:4 row with alpha holds Cb, Y, Cr, A for each pixel. The matrices are fixed-point (12 bits).

// For each of count / 2 pairs: Cb and Cr from the first pixel, Y of each pixel. A count below 2 writes nothing.
// With nOS::UseSSE() a vector twin (same bytes) packs groups of four pixels.
void BgraToYuv422(uint8_t* destination, const cRGBAPixel* source, int32_t count);
// Per pixel: Cb, Y, Cr and the pixel's alpha byte.
void BgraToYuva444(uint8_t* destination, const cRGBAPixel* source, int32_t count);
// For each of count / 2 groups: two opaque pixels. A count below 2 writes nothing. With nOS::UseSSE() a vector
// twin (same bytes) converts groups of four pixels.
void Yuv422ToBgra(cRGBAPixel* destination, const uint8_t* source, int32_t count);

// Unpacks the leading whole vector groups of count pixels with alpha byte i stored into pixel i and the pixels
// premultiplied (the bytes of Yuv422ToBgra, the alpha, then PremultiplySpan); returns the pixels done, 0 without
// nOS::UseSSE() or AVX2.
int32_t Yuv422ToPremultipliedBgraGroups(cRGBAPixel* destination, const uint8_t* source, const uint8_t* alpha,
                                        int32_t count);

// The vector groups behind the twins, for tests: each converts the leading whole groups (16 or 32 pixels with
// AVX-512, 8 or 16 with AVX2, 4 or 8 with SSE4.1) and returns the number of pixels converted. Call the AVX2 ones
// only when YuvKernelsHaveAvx2(), the AVX-512 ones only when YuvKernelsHaveAvx512().
bool YuvKernelsHaveAvx2();
bool YuvKernelsHaveAvx512();
int32_t BgraToYuv422Avx512(uint8_t* destination, const cRGBAPixel* source, int32_t count);
int32_t BgraToYuv422Avx2(uint8_t* destination, const cRGBAPixel* source, int32_t count);
int32_t BgraToYuv422Sse41(uint8_t* destination, const cRGBAPixel* source, int32_t count);
int32_t Yuv422ToBgraAvx512(cRGBAPixel* destination, const uint8_t* source, int32_t count);
int32_t Yuv422ToBgraAvx2(cRGBAPixel* destination, const uint8_t* source, int32_t count);
int32_t Yuv422ToBgraSse41(cRGBAPixel* destination, const uint8_t* source, int32_t count);
int32_t Yuv422ToPremultipliedBgraAvx512(cRGBAPixel* destination, const uint8_t* source, const uint8_t* alpha,
                                        int32_t count);
int32_t Yuv422ToPremultipliedBgraAvx2(cRGBAPixel* destination, const uint8_t* source, const uint8_t* alpha,
                                      int32_t count);
