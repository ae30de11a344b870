#pragma once
// The byte marks of one row of a 16-bit mask, shared by the mask's morphology and its disc spread.
#include <immintrin.h>

#include <cstdint>

// marks[x] = 255 where samples[x] is the wanted value, else 0, for x in [0, count).
__attribute__((target("avx2"))) inline void MarkWantedAvx2(const uint16_t* samples, uint16_t wanted, uint8_t* marks,
                                                           int32_t count) {
    const __m256i value = _mm256_set1_epi16(int16_t(wanted));
    int32_t x = 0;
    for (; x + 32 <= count; x += 32) {
        const __m256i a = _mm256_cmpeq_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(samples + x)), value);
        const __m256i b =
            _mm256_cmpeq_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(samples + x + 16)), value);
        // The pack interleaves the 128-bit lanes; the permutation puts them back in order.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi16(a, b), _MM_SHUFFLE(3, 1, 2, 0));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(marks + x), packed);
    }
    for (; x < count; ++x) {
        marks[x] = samples[x] == wanted ? 255 : 0;
    }
}
