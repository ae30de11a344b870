#pragma once
#include <immintrin.h>

// Premultiplying groups of pixels (bytes B, G, R, A) in vector lanes: each colour byte c becomes c * a / 255
// rounded to nearest, t = c * a + 128, (t + (t >> 8)) >> 8, which is the high half of t * 257; alpha is kept.
// Shared by the span conversions and the luma-chroma unpacking that premultiplies as it goes.
namespace nPremultiplyKernels {

// Eight pixels, on processors with AVX2. The pixels are split into (B, R) and (G, A) 16-bit lanes by masks and
// shifts rather than shuffles; the alpha lane is multiplied by 255, which gives alpha back, so the two halves
// recombine without a blend.
__attribute__((target("avx2"))) inline __m256i PremultiplyEight(__m256i pixels) {
    const __m256i lowBytes = _mm256_set1_epi16(0x00FF);
    const __m256i bias = _mm256_set1_epi16(128);
    const __m256i k257 = _mm256_set1_epi16(257);
    // Each pixel's alpha in both 16-bit halves of its 32-bit lane.
    const __m256i alphaBoth =
        _mm256_shuffle_epi8(pixels, _mm256_setr_epi8(3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1, 3, -1,
                                                     3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1));
    const __m256i alphaAnd255 = _mm256_or_si256(alphaBoth, _mm256_set1_epi32(0x00FF0000));
    __m256i blueRed = _mm256_and_si256(pixels, lowBytes);
    __m256i greenAlpha = _mm256_srli_epi16(pixels, 8);
    blueRed = _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(blueRed, alphaBoth), bias), k257);
    greenAlpha = _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(greenAlpha, alphaAnd255), bias), k257);
    return _mm256_or_si256(blueRed, _mm256_slli_epi16(greenAlpha, 8));
}

// The same sixteen pixels at a time, on processors with AVX-512 (byte and word lanes).
__attribute__((target("avx512bw"))) inline __m512i PremultiplySixteen(__m512i pixels) {
    const __m512i bias = _mm512_set1_epi16(128);
    const __m512i k257 = _mm512_set1_epi16(257);
    const __m512i alphaBoth = _mm512_shuffle_epi8(
        pixels, _mm512_broadcast_i32x4(_mm_setr_epi8(3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1)));
    const __m512i alphaAnd255 = _mm512_or_si512(alphaBoth, _mm512_set1_epi32(0x00FF0000));
    __m512i blueRed = _mm512_and_si512(pixels, _mm512_set1_epi16(0x00FF));
    __m512i greenAlpha = _mm512_srli_epi16(pixels, 8);
    blueRed = _mm512_mulhi_epu16(_mm512_add_epi16(_mm512_mullo_epi16(blueRed, alphaBoth), bias), k257);
    greenAlpha = _mm512_mulhi_epu16(_mm512_add_epi16(_mm512_mullo_epi16(greenAlpha, alphaAnd255), bias), k257);
    return _mm512_or_si512(blueRed, _mm512_slli_epi16(greenAlpha, 8));
}

} // namespace nPremultiplyKernels
