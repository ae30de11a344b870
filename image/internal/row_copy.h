#pragma once
// Pixel rows copied with 32-byte moves, for rows that do not overlap.
#include <immintrin.h>

#include <cstdint>

#include "image/internal/cpu_features.h"
#include "image/rgba_block.h"

// count pixels (8 or more) between rows that do not overlap, 32 bytes a move and four moves a step, the last move
// ending at the last pixel (over pixels already copied). For rows of a few hundred pixels, such as the panes a window
// copies in, this costs less than a call of the C library's memcpy, which sizes up each copy first.
CORVANA_AVX2 inline void CopyApartRowAvx2(cRGBAPixel* out, const cRGBAPixel* in, int64_t count) {
    int64_t i = 0;
    for (; i + 32 <= count; i += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i + 8));
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i + 16));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i + 24));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), a);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i + 8), b);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i + 16), c);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i + 24), d);
    }
    for (; i + 8 <= count; i += 8)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i)));
    if (i < count)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + count - 8),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + count - 8)));
}
