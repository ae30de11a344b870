#pragma once
#include <emmintrin.h>

// Byte arithmetic on the 16-bit lanes of SSE2 registers, shared by the vector kernels.

// x * y / 255 rounded, lane by lane, for values 0-255.
inline __m128i Mul255Lanes(__m128i x, __m128i y) {
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, y), _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

// The bits of ifSet where mask is set and of ifClear elsewhere.
inline __m128i Select(__m128i mask, __m128i ifSet, __m128i ifClear) {
    return _mm_or_si128(_mm_and_si128(mask, ifSet), _mm_andnot_si128(mask, ifClear));
}
