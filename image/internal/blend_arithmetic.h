#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "image/rgba_block.h"

// Integer helpers shared by the plain and vector paint-mode kernels. Pixels are read as bytes B, G, R, A.
namespace nBlendArithmetic {

// x * y / 255 rounded to nearest for bytes x and y.
inline int32_t Mul255(int32_t x, int32_t y) {
    int32_t t = x * y + 128;
    return (t + (t >> 8)) >> 8;
}

// v / 255 rounded to nearest for v = 0..255 * 255.
inline int32_t Div255(int32_t v) {
    const int32_t x = v + 128;
    return (x + (x >> 8)) >> 8;
}

// v clamped to a byte.
inline uint8_t ClampByte(int32_t v) {
    return uint8_t(std::clamp(v, 0, 255));
}

// Moves d toward r by k / 255 (arithmetic shifts, flooring for negative steps).
inline int32_t Blend255(int32_t d, int32_t r, int32_t k) {
    int32_t t = (r - d) * k + 128;
    return d + ((t + (t >> 8)) >> 8);
}

// 2^24 / a rounded up, for a = 1..255 (0 for 0).
inline constexpr std::array<uint32_t, 256> kAlphaReciprocals = [] {
    std::array<uint32_t, 256> table{};
    for (uint32_t a = 1; a < 256; ++a)
        table[a] = ((1u << 24) + a - 1) / a;
    return table;
}();

// n / a (truncating) for n = 0..255 * 255 and a = 1..255, with a multiply for the division. With m * a = 2^24 + e
// (e < a), (n * m) / 2^24 is n / a + n * e / (a * 2^24); n * e < 2^24 keeps that excess below 1 / a, short of the
// next integer.
inline int32_t DivideByAlpha(int32_t n, int32_t a) {
    return int32_t((uint64_t(n) * kAlphaReciprocals[a]) >> 24);
}

inline uint8_t* Bytes(cRGBAPixel* pixel) {
    return reinterpret_cast<uint8_t*>(pixel);
}

inline const uint8_t* Bytes(const cRGBAPixel* pixel) {
    return reinterpret_cast<const uint8_t*>(pixel);
}

inline uint32_t Word(const cRGBAPixel* pixel) {
    uint32_t word;
    std::memcpy(&word, pixel, 4);
    return word;
}

inline bool IsZero(const cRGBAPixel& pixel) {
    return Word(&pixel) == 0;
}

// The straight (un-premultiplied) colour of a pixel; alpha 0 gives zero, alpha 255 the pixel itself.
inline void StraightColour(const uint8_t* pixel, int32_t out[4]) {
    int32_t a = pixel[3];
    if (a == 0) {
        out[0] = out[1] = out[2] = out[3] = 0;
        return;
    }
    for (int32_t c = 0; c < 3; ++c)
        out[c] = a == 255 ? pixel[c] : pixel[c] * 255 / a;
    out[3] = a;
}

} // namespace nBlendArithmetic

// Vector twins (SSE2). Each handles the whole run: the first count mod 4 pixels one at a time, then groups of four.
namespace nBlendVector {
void Color(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, int32_t opacity);
void Behind(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, int32_t opacity);
void Erase(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, int32_t opacity);
void Shade(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, int32_t opacity);
void Light(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, int32_t opacity);
void Add(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, int32_t opacity);
void Sub(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, int32_t opacity);
void Multiply(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, int32_t opacity);
void Screen(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, int32_t opacity);
void Sub2(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, int32_t opacity);
void Copy(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, int32_t opacity);
// Bit k set where pixels 16k to 16k + 15 of the span hold a word that is not 0; count 1 to 1024.
uint64_t PaintedChunks(const cRGBAPixel* source, int32_t count);
// Whether every word of `rows` rows of count pixels, each stride pixels after the one before, is 0.
bool RowsEmpty(const cRGBAPixel* source, int64_t stride, int32_t count, int32_t rows);
} // namespace nBlendVector
