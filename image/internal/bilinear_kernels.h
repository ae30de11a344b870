#pragma once
// The bilinear kernels split into their two axes, so that a caller reading a whole grid of positions (the resampler)
// can split each column and each row once and blend per pixel with the same bytes as the per-position kernels.
#include <emmintrin.h>

#include <cstdint>
#include <cstring>

#include "image/internal/sampling_support.h"
#include "image/rgba_block.h"

namespace nBilinear {

// One axis of a bilinear read: the two pixel indices (-1 reads as transparent) and the weight of the second.
struct cAxis {
    int32_t first;
    int32_t second;
    double fraction;
};

// floor(u) for u in (-1, 2^31).
inline int32_t FloorInRange(double u) {
    const int32_t i = int32_t(u);
    return double(i) > u ? i - 1 : i;
}

// Transparent outside, u = x - 0.5 formed in single precision: false when u is not in (-1, size).
inline bool SplitClearSingle(double x, int32_t size, cAxis* axis) {
    const float u = float(x) - 0.5f;
    if (!(u > -1.0f && double(u) < double(size)))
        return false;
    const int32_t i = FloorInRange(u);
    axis->first = i;
    axis->second = i + 1 < size ? i + 1 : -1;
    axis->fraction = double(u) - double(i);
    return true;
}

// Transparent outside, u = x - 0.5 in double.
inline bool SplitClearDouble(double x, int32_t size, cAxis* axis) {
    const double u = x - 0.5;
    if (!(u > -1.0 && u < double(size)))
        return false;
    const int32_t i = FloorInRange(u);
    axis->first = i;
    axis->second = i + 1 < size ? i + 1 : -1;
    axis->fraction = u - double(i);
    return true;
}

// u limited to [0.5, size - 0.5]; past the last pixel the neighbour is the last pixel itself.
inline void SplitClamp(double x, int32_t size, cAxis* axis) {
    double u = x - 0.5;
    if (!(u >= 0.5))
        u = 0.5;
    else if (u > double(size) - 0.5)
        u = double(size) - 0.5;
    const int32_t i = int32_t(u);
    axis->first = i;
    axis->second = i + 1 < size ? i + 1 : i;
    axis->fraction = u - double(i);
}

// u wrapped into [0, size); the neighbour past the last pixel is pixel 0. False for a position that is no number.
inline bool SplitTile(double x, int32_t size, cAxis* axis) {
    double u;
    if (!nSampling::WrapReal(x - 0.5, size, &u))
        return false;
    const int32_t i = int32_t(u);
    axis->first = i;
    axis->second = i + 1 < size ? i + 1 : 0;
    axis->fraction = u - double(i);
    return true;
}

inline const cRGBAPixel& Fetch(const cRGBABlock* image, int32_t i, int32_t j) {
    return i < 0 || j < 0 ? nSampling::kClear : image->At(i, j);
}

// One channel of the interpolant, written in the order that fixes its bytes, truncated.
template <typename tReal>
inline int32_t Channel(int32_t c00, int32_t c10, int32_t c01, int32_t c11, tReal fx, tReal fy, tReal bias) {
    const tReal value =
        tReal(c00) + tReal(c10 - c00) * fx + (tReal(c01 - c00) + tReal(c11 + c00 - c10 - c01) * fx) * fy + bias;
    return int32_t(value);
}

// Alpha first; a result whose alpha truncates to 0 is transparent and its colour is not computed.
template <typename tReal>
inline cRGBAPixel Interpolate(const cRGBAPixel& p00, const cRGBAPixel& p10, const cRGBAPixel& p01,
                              const cRGBAPixel& p11, tReal fx, tReal fy, tReal bias) {
    const int32_t a = Channel<tReal>(p00.a, p10.a, p01.a, p11.a, fx, fy, bias);
    if (a == 0)
        return nSampling::kClear;
    return cRGBAPixel{uint8_t(Channel<tReal>(p00.b, p10.b, p01.b, p11.b, fx, fy, bias)),
                      uint8_t(Channel<tReal>(p00.g, p10.g, p01.g, p11.g, fx, fy, bias)),
                      uint8_t(Channel<tReal>(p00.r, p10.r, p01.r, p11.r, fx, fy, bias)), uint8_t(a)};
}

inline cRGBAPixel BlendPlain(const cRGBABlock* image, const cAxis& x, const cAxis& y, double bias) {
    return Interpolate<double>(Fetch(image, x.first, y.first), Fetch(image, x.second, y.first),
                               Fetch(image, x.first, y.second), Fetch(image, x.second, y.second), x.fraction,
                               y.fraction, bias);
}

inline __m128 PixelToFloats(const cRGBAPixel& p) {
    uint32_t word;
    std::memcpy(&word, &p, 4);
    const __m128i zero = _mm_setzero_si128();
    return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int32_t(word)), zero), zero));
}

// The vector twin's blend: the four channels at once in single precision, rounded to nearest (ties to even) and
// saturated; no bias and no alpha shortcut.
inline cRGBAPixel BlendVector(const cRGBABlock* image, const cAxis& x, const cAxis& y) {
    const float fx = float(x.fraction);
    const float fy = float(y.fraction);
    const __m128 wx = _mm_set1_ps(fx);
    const __m128 wx0 = _mm_set1_ps(1.0f - fx);
    const __m128 top = _mm_add_ps(_mm_mul_ps(PixelToFloats(Fetch(image, x.first, y.first)), wx0),
                                  _mm_mul_ps(PixelToFloats(Fetch(image, x.second, y.first)), wx));
    const __m128 bottom = _mm_add_ps(_mm_mul_ps(PixelToFloats(Fetch(image, x.first, y.second)), wx0),
                                     _mm_mul_ps(PixelToFloats(Fetch(image, x.second, y.second)), wx));
    const __m128 sum = _mm_add_ps(_mm_mul_ps(top, _mm_set1_ps(1.0f - fy)), _mm_mul_ps(bottom, _mm_set1_ps(fy)));
    const __m128i words = _mm_cvtps_epi32(sum);
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(words, words), _mm_setzero_si128());
    const uint32_t packed = uint32_t(_mm_cvtsi128_si32(bytes));
    cRGBAPixel result;
    std::memcpy(&result, &packed, 4);
    return result;
}

} // namespace nBilinear
