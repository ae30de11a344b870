#include <immintrin.h>

#include <cstring>

#include "image/internal/cpu_features.h"

#include "image/internal/paint_kernels_sse.h"
#include "image/internal/sse_arithmetic.h"

// SSE2 twin of the one-colour colour row: eight pixels per step, bytes in 16-bit lanes. blend255(d, r, w) with its
// arithmetic shifts equals (u + ((u + d) >> 8)) >> 8 with u = r * w + d * (255 - w) + 128, where every value stays
// within 0-65408, so the step works on unsigned 16-bit lanes and gives the plain kernel's bytes. A row's last width
// mod 8 pixels go through the same step on a padded copy.

namespace nPaintVector {

namespace {

// x * y / 255 rounded for 16-bit lanes holding bytes (div255 of the product).
inline __m128i Div255Product(__m128i x, __m128i y) {
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, y), _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

// blend255(d, r, w) lane by lane: d and r bytes, w 0-255, all in 16-bit lanes.
inline __m128i Blend255Sse(__m128i d, __m128i r, __m128i w) {
    const __m128i u =
        _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(r, w), _mm_mullo_epi16(d, _mm_sub_epi16(_mm_set1_epi16(255), w))),
                      _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(u, _mm_srli_epi16(_mm_add_epi16(u, d), 8)), 8);
}

// Four pixels blended toward the colour: w4 holds the four pixels' weights, one 16-bit lane each (lanes 0-3).
inline __m128i BlendFour(__m128i source, __m128i colour16, __m128i w4) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i pairs = _mm_unpacklo_epi16(w4, w4);     // w0 w0 w1 w1 w2 w2 w3 w3
    const __m128i wLo = _mm_unpacklo_epi32(pairs, pairs); // pixels 0 and 1, four lanes each
    const __m128i wHi = _mm_unpackhi_epi32(pairs, pairs); // pixels 2 and 3
    const __m128i lo = Blend255Sse(_mm_unpacklo_epi8(source, zero), colour16, wLo);
    const __m128i hi = Blend255Sse(_mm_unpackhi_epi8(source, zero), colour16, wHi);
    return _mm_packus_epi16(lo, hi);
}

// Eight pixels of the row: reads source[0..7], coverage[0..7], stencil[0..7] and writes destination[0..7].
template <bool kStencil, bool kTable>
inline void FlatColourStep(const cRGBAPixel* source, cRGBAPixel* destination, const uint16_t* coverage,
                           const uint8_t* stencil, const uint8_t* table, __m128i colour32, __m128i colour16) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(coverage));
    __m128i w;
    if (kTable) {
        // Set lane by lane from the looked-up bytes (a stored array read back as a vector would stall on the stores).
        w = _mm_setr_epi16(table[coverage[0] >> 8], table[coverage[1] >> 8], table[coverage[2] >> 8],
                           table[coverage[3] >> 8], table[coverage[4] >> 8], table[coverage[5] >> 8],
                           table[coverage[6] >> 8], table[coverage[7] >> 8]);
    } else {
        w = _mm_srli_epi16(c, 8);
    }
    if (kStencil)
        w = Div255Product(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(stencil)), zero), w);
    // Lanes that keep the source (coverage 0 or weight 0) and lanes that take the colour (weight 255).
    const __m128i keep = _mm_or_si128(_mm_cmpeq_epi16(c, zero), _mm_cmpeq_epi16(w, zero));
    const __m128i full = _mm_andnot_si128(keep, _mm_cmpeq_epi16(w, _mm_set1_epi16(255)));
    const int32_t keepBits = _mm_movemask_epi8(keep);
    const __m128i s0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source));
    const __m128i s1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 4));
    __m128i* out = reinterpret_cast<__m128i*>(destination);
    if (keepBits == 0xFFFF) {
        _mm_storeu_si128(out, s0);
        _mm_storeu_si128(out + 1, s1);
        return;
    }
    if (_mm_movemask_epi8(full) == 0xFFFF) {
        _mm_storeu_si128(out, colour32);
        _mm_storeu_si128(out + 1, colour32);
        return;
    }
    __m128i d0 = BlendFour(s0, colour16, w);
    __m128i d1 = BlendFour(s1, colour16, _mm_unpackhi_epi64(w, w));
    // Per-pixel masks: each 16-bit lane mask widened to the pixel's 32 bits.
    d0 = Select(_mm_unpacklo_epi16(full, full), colour32, d0);
    d1 = Select(_mm_unpackhi_epi16(full, full), colour32, d1);
    d0 = Select(_mm_unpacklo_epi16(keep, keep), s0, d0);
    d1 = Select(_mm_unpackhi_epi16(keep, keep), s1, d1);
    _mm_storeu_si128(out, d0);
    _mm_storeu_si128(out + 1, d1);
}

template <bool kStencil, bool kTable>
void FlatColourRowSse(const cRGBAPixel* source, cRGBAPixel* destination, const uint16_t* coverage,
                      const uint8_t* stencil, const uint8_t* table, int32_t width, cRGBAPixel colour) {
    uint32_t word;
    std::memcpy(&word, &colour, 4);
    const __m128i colour32 = _mm_set1_epi32(int32_t(word));
    const __m128i colour16 = _mm_unpacklo_epi8(colour32, _mm_setzero_si128());
    const int32_t whole = width > 0 ? width & ~7 : 0;
    for (int32_t j = 0; j < whole; j += 8)
        FlatColourStep<kStencil, kTable>(source + j, destination + j, coverage + j, kStencil ? stencil + j : nullptr,
                                         table, colour32, colour16);
    const int32_t tail = width - whole;
    if (tail > 0) {
        cRGBAPixel sourceCopy[8] = {}, destinationCopy[8];
        uint16_t coverageCopy[8] = {};
        uint8_t stencilCopy[8] = {};
        std::memcpy(sourceCopy, source + whole, size_t(tail) * 4);
        std::memcpy(coverageCopy, coverage + whole, size_t(tail) * 2);
        if (kStencil)
            std::memcpy(stencilCopy, stencil + whole, size_t(tail));
        FlatColourStep<kStencil, kTable>(sourceCopy, destinationCopy, coverageCopy, stencilCopy, table, colour32,
                                         colour16);
        std::memcpy(destination + whole, destinationCopy, size_t(tail) * 4);
    }
}

// The AVX2 form of the row: the weights and masks of eight pixels as in FlatColourStep, the blend of four pixels in
// each 256-bit step, so the same 16-bit lane arithmetic gives the same bytes. The row's last width mod 8 pixels go
// through the SSE2 row.
__attribute__((target("avx2"))) inline __m256i Blend255Avx2(__m256i d, __m256i r, __m256i w) {
    const __m256i u = _mm256_add_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(r, w), _mm256_mullo_epi16(d, _mm256_sub_epi16(_mm256_set1_epi16(255), w))),
        _mm256_set1_epi16(128));
    return _mm256_srli_epi16(_mm256_add_epi16(u, _mm256_srli_epi16(_mm256_add_epi16(u, d), 8)), 8);
}

// The weights of four pixels (16-bit lanes 0-3 of w4), each over its pixel's four channel lanes.
__attribute__((target("avx2"))) inline __m256i FourWeightsAvx2(__m128i w4) {
    const __m128i pairs = _mm_unpacklo_epi16(w4, w4);
    return _mm256_set_m128i(_mm_unpackhi_epi32(pairs, pairs), _mm_unpacklo_epi32(pairs, pairs));
}

template <bool kStencil, bool kTable>
__attribute__((target("avx2"))) void FlatColourRowAvx2(const cRGBAPixel* source, cRGBAPixel* destination,
                                                       const uint16_t* coverage, const uint8_t* stencil,
                                                       const uint8_t* table, int32_t width, cRGBAPixel colour) {
    uint32_t word;
    std::memcpy(&word, &colour, 4);
    const __m256i colour32 = _mm256_set1_epi32(int32_t(word));
    const __m256i colour16 = _mm256_cvtepu8_epi16(_mm_set1_epi32(int32_t(word)));
    const __m128i zero = _mm_setzero_si128();
    const int32_t whole = width > 0 ? width & ~7 : 0;
    for (int32_t j = 0; j < whole; j += 8) {
        const uint16_t* cov = coverage + j;
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cov));
        __m128i w;
        if (kTable) {
            w = _mm_setr_epi16(table[cov[0] >> 8], table[cov[1] >> 8], table[cov[2] >> 8], table[cov[3] >> 8],
                               table[cov[4] >> 8], table[cov[5] >> 8], table[cov[6] >> 8], table[cov[7] >> 8]);
        } else {
            w = _mm_srli_epi16(c, 8);
        }
        if (kStencil)
            w = Div255Product(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(stencil + j)), zero),
                              w);
        const __m128i keep = _mm_or_si128(_mm_cmpeq_epi16(c, zero), _mm_cmpeq_epi16(w, zero));
        const __m128i full = _mm_andnot_si128(keep, _mm_cmpeq_epi16(w, _mm_set1_epi16(255)));
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + j));
        auto* out = reinterpret_cast<__m256i*>(destination + j);
        if (_mm_movemask_epi8(keep) == 0xFFFF) {
            _mm256_storeu_si256(out, s);
            continue;
        }
        if (_mm_movemask_epi8(full) == 0xFFFF) {
            _mm256_storeu_si256(out, colour32);
            continue;
        }
        const __m256i low = Blend255Avx2(_mm256_cvtepu8_epi16(_mm256_castsi256_si128(s)), colour16, FourWeightsAvx2(w));
        const __m256i high = Blend255Avx2(_mm256_cvtepu8_epi16(_mm256_extracti128_si256(s, 1)), colour16,
                                          FourWeightsAvx2(_mm_unpackhi_epi64(w, w)));
        // The pack interleaves the 128-bit halves: pixels 0-1, 4-5, 2-3, 6-7, put back in order.
        __m256i d = _mm256_permute4x64_epi64(_mm256_packus_epi16(low, high), 0xD8);
        d = _mm256_blendv_epi8(d, colour32, _mm256_cvtepi16_epi32(full));
        d = _mm256_blendv_epi8(d, s, _mm256_cvtepi16_epi32(keep));
        _mm256_storeu_si256(out, d);
    }
    if (width > whole)
        FlatColourRowSse<kStencil, kTable>(source + whole, destination + whole, coverage + whole,
                                           kStencil ? stencil + whole : nullptr, table, width - whole, colour);
}

} // namespace

tFlatColourRow GetFlatColourRow(bool stencil, bool table, bool wide) {
    if (wide && HasAvx2())
        return stencil ? (table ? &FlatColourRowAvx2<true, true> : &FlatColourRowAvx2<true, false>)
                       : (table ? &FlatColourRowAvx2<false, true> : &FlatColourRowAvx2<false, false>);
    return stencil ? (table ? &FlatColourRowSse<true, true> : &FlatColourRowSse<true, false>)
                   : (table ? &FlatColourRowSse<false, true> : &FlatColourRowSse<false, false>);
}

} // namespace nPaintVector
