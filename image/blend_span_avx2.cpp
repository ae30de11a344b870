#include "image/blend_span_avx2.h"

#include <immintrin.h>

#include <cstring>

#include "image/internal/cpu_features.h"

// Eight pixels per step. Groups whose source pixels are all 0 are left alone (every formula here leaves such a
// destination unchanged); at full strength a Color group of opaque source pixels is stored as it is. The last
// count mod 8 pixels go through the same step on a copy, so the bytes do not depend on where a run starts.

bool HasBlendSpanAvx2() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}

namespace nBlendVectorAvx2 {

namespace {

CORVANA_AVX2 inline __m256i LoadAvx2(const cRGBAPixel* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

CORVANA_AVX2 inline void StoreAvx2(cRGBAPixel* p, __m256i v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

CORVANA_AVX2 inline bool AllZeroAvx2(__m256i v) {
    return _mm256_testz_si256(v, v) != 0;
}

// Every alpha byte is 255.
CORVANA_AVX2 inline bool AllOpaqueAvx2(__m256i v) {
    const __m256i colour = _mm256_set1_epi32(0x00FFFFFF);
    return _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_or_si256(v, colour), _mm256_set1_epi8(-1))) == -1;
}

// x * y / 255 rounded, in 16-bit lanes: (t + (t >> 8)) >> 8 with t = x * y + 128 equals (t * 257) >> 16.
CORVANA_AVX2 inline __m256i Mul255Avx2(__m256i x, __m256i y) {
    return _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(x, y), _mm256_set1_epi16(128)),
                              _mm256_set1_epi16(257));
}

// Each byte scaled to (c * o) >> 8; o up to 255.
CORVANA_AVX2 inline __m256i ScaleAvx2(__m256i v, __m256i o16) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lo = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(v, zero), o16), 8);
    const __m256i hi = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(v, zero), o16), 8);
    return _mm256_packus_epi16(lo, hi);
}

// The premultiplied over: s + mul255(d, 255 - s.A) in every byte, the sum saturated as the SSE2 twin's pack does.
CORVANA_AVX2 inline __m256i Over(__m256i s, __m256i d) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i invert = _mm256_set1_epi16(255);
    const __m256i slo = _mm256_unpacklo_epi8(s, zero), shi = _mm256_unpackhi_epi8(s, zero);
    const __m256i klo = _mm256_sub_epi16(invert, _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(slo, 0xFF), 0xFF));
    const __m256i khi = _mm256_sub_epi16(invert, _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(shi, 0xFF), 0xFF));
    const __m256i lo = Mul255Avx2(_mm256_unpacklo_epi8(d, zero), klo);
    const __m256i hi = Mul255Avx2(_mm256_unpackhi_epi8(d, zero), khi);
    return _mm256_adds_epu8(s, _mm256_packus_epi16(lo, hi));
}

// Calls step(source, destination) on every group of eight; the remaining pixels go through it on a copy.
template <class tStep>
CORVANA_AVX2 inline void RunAvx2(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, tStep step) {
    int32_t i = 0;
    for (; i + 8 <= count; i += 8)
        step(source + i, destination + i);
    const int32_t rest = count - i;
    if (rest == 0)
        return;
    cRGBAPixel s[8] = {}, d[8] = {};
    std::memcpy(s, source + i, size_t(rest) * 4);
    std::memcpy(d, destination + i, size_t(rest) * 4);
    step(s, d);
    std::memcpy(destination + i, d, size_t(rest) * 4);
}

// ---- separable modes: two pixels per register in 32-bit lanes ----

// The straight colour, c x 255 / A truncated and 0 where A is 0. Single-precision division of these small integers
// truncates to the exact integer quotient (a non-integer quotient lies at least 1 / 255 from the next integer).
CORVANA_AVX2 inline __m256i StraightAvx2(__m256i x, __m256i alpha) {
    const __m256i numerator = _mm256_mullo_epi16(x, _mm256_set1_epi32(255)); // fits the low 16 bits of each lane
    const __m256i q = _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(numerator), _mm256_cvtepi32_ps(alpha)));
    return _mm256_and_si256(q, _mm256_cmpgt_epi32(alpha, _mm256_setzero_si256()));
}

// One pair of pixels through the separable frame: target colour F premultiplied by D.A, then blend255 toward it by
// k; alpha kept. A pixel with S = 0 or D = 0 comes out unchanged, as the frame's skip leaves it.
template <bool kOpaqueFull, class tF>
CORVANA_AVX2 inline __m256i SeparablePair(const cRGBAPixel* source, const cRGBAPixel* destination, __m256i o32,
                                          bool full, tF f) {
    const __m256i s = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(source)));
    const __m256i d = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(destination)));
    const __m256i sa = _mm256_shuffle_epi32(s, 0xFF);
    const __m256i da = _mm256_shuffle_epi32(d, 0xFF);
    const __m256i u = kOpaqueFull ? s : StraightAvx2(s, sa);
    const __m256i v = StraightAvx2(d, da);
    __m256i target = _mm256_add_epi32(_mm256_mullo_epi16(f(u, v), da), _mm256_set1_epi32(128));
    target = _mm256_srli_epi32(_mm256_add_epi32(target, _mm256_srli_epi32(target, 8)), 8);
    __m256i k = sa;
    if (!kOpaqueFull && !full)
        k = _mm256_srli_epi32(_mm256_mullo_epi16(sa, o32), 8);
    __m256i result;
    if (kOpaqueFull) {
        result = target; // blend255 with k = 255 gives the target exactly
    } else {
        __m256i t = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(target, d), k), _mm256_set1_epi32(128));
        t = _mm256_srai_epi32(_mm256_add_epi32(t, _mm256_srai_epi32(t, 8)), 8);
        result = _mm256_add_epi32(d, t);
    }
    return _mm256_blend_epi32(result, d, 0x88);
}

template <class tF>
CORVANA_AVX2 inline void SeparableAvx2(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count,
                                       int32_t opacity, tF f) {
    if (opacity <= 0)
        return;
    const bool full = opacity >= 255;
    const __m256i o32 = _mm256_set1_epi32(full ? 256 : opacity);
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    RunAvx2(source, destination, count, [&](const cRGBAPixel* s, cRGBAPixel* d) CORVANA_AVX2 {
        const __m256i sv = LoadAvx2(s);
        if (AllZeroAvx2(sv) || AllZeroAvx2(LoadAvx2(d)))
            return;
        __m256i r[4];
        if (full && AllOpaqueAvx2(sv)) {
            for (int32_t p = 0; p < 4; ++p)
                r[p] = SeparablePair<true>(s + 2 * p, d + 2 * p, o32, full, f);
        } else {
            for (int32_t p = 0; p < 4; ++p)
                r[p] = SeparablePair<false>(s + 2 * p, d + 2 * p, o32, full, f);
        }
        const __m256i words = _mm256_packus_epi16(_mm256_packus_epi32(r[0], r[1]), _mm256_packus_epi32(r[2], r[3]));
        StoreAvx2(d, _mm256_permutevar8x32_epi32(words, order));
    });
}

} // namespace

CORVANA_AVX2 void Color(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, int32_t opacity) {
    if (opacity <= 0)
        return;
    if (opacity >= 256) {
        RunAvx2(source, destination, count, [](const cRGBAPixel* s, cRGBAPixel* d) CORVANA_AVX2 {
            const __m256i sv = LoadAvx2(s);
            if (AllZeroAvx2(sv))
                return;
            StoreAvx2(d, AllOpaqueAvx2(sv) ? sv : Over(sv, LoadAvx2(d)));
        });
        return;
    }
    const __m256i o16 = _mm256_set1_epi16(int16_t(opacity));
    RunAvx2(source, destination, count, [o16](const cRGBAPixel* s, cRGBAPixel* d) CORVANA_AVX2 {
        const __m256i sv = LoadAvx2(s);
        if (AllZeroAvx2(sv))
            return;
        StoreAvx2(d, Over(ScaleAvx2(sv, o16), LoadAvx2(d)));
    });
}

// Color over a destination that holds `word` in every pixel, written without reading it: per pixel the bytes of
// Color above (a group of 0 source words leaves the word, an opaque group at full strength is the source, else the
// over), so one pass gives what a fill and then Color give.
CORVANA_AVX2 void ColorOverWord(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, int32_t opacity,
                                uint32_t word) {
    const __m256i w = _mm256_set1_epi32(int32_t(word));
    const bool full = opacity >= 256;
    const __m256i o16 = _mm256_set1_epi16(int16_t(full ? 0 : opacity));
    RunAvx2(source, destination, count, [&](const cRGBAPixel* s, cRGBAPixel* d) CORVANA_AVX2 {
        const __m256i sv = LoadAvx2(s);
        if (AllZeroAvx2(sv))
            StoreAvx2(d, w);
        else if (full)
            StoreAvx2(d, AllOpaqueAvx2(sv) ? sv : Over(sv, w));
        else
            StoreAvx2(d, Over(ScaleAvx2(sv, o16), w));
    });
}

CORVANA_AVX2 void Add(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, int32_t opacity) {
    if (opacity >= 256) {
        RunAvx2(source, destination, count, [](const cRGBAPixel* s, cRGBAPixel* d) CORVANA_AVX2 {
            const __m256i sv = LoadAvx2(s);
            if (!AllZeroAvx2(sv))
                StoreAvx2(d, _mm256_adds_epu8(LoadAvx2(d), sv));
        });
        return;
    }
    const __m256i o16 = _mm256_set1_epi16(int16_t(opacity));
    RunAvx2(source, destination, count, [o16](const cRGBAPixel* s, cRGBAPixel* d) CORVANA_AVX2 {
        const __m256i sv = LoadAvx2(s);
        if (!AllZeroAvx2(sv))
            StoreAvx2(d, _mm256_adds_epu8(LoadAvx2(d), ScaleAvx2(sv, o16)));
    });
}

namespace {

struct cDarken {
    CORVANA_AVX2 __m256i operator()(__m256i u, __m256i v) const { return _mm256_min_epi32(u, v); }
};
struct cLighten {
    CORVANA_AVX2 __m256i operator()(__m256i u, __m256i v) const { return _mm256_max_epi32(u, v); }
};
struct cDifference {
    CORVANA_AVX2 __m256i operator()(__m256i u, __m256i v) const { return _mm256_abs_epi32(_mm256_sub_epi32(v, u)); }
};

} // namespace

CORVANA_AVX2 void Darken(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, int32_t opacity) {
    SeparableAvx2(source, destination, count, opacity, cDarken());
}

CORVANA_AVX2 void Lighten(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, int32_t opacity) {
    SeparableAvx2(source, destination, count, opacity, cLighten());
}

CORVANA_AVX2 void Difference(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, int32_t opacity) {
    SeparableAvx2(source, destination, count, opacity, cDifference());
}

CORVANA_AVX2 uint64_t PaintedChunks(const cRGBAPixel* source, int32_t count) {
    uint64_t bits = 0;
    int32_t k = 0;
    for (; (k + 1) * 16 <= count; ++k) {
        const cRGBAPixel* p = source + k * 16;
        if (!AllZeroAvx2(_mm256_or_si256(LoadAvx2(p), LoadAvx2(p + 8))))
            bits |= uint64_t(1) << k;
    }
    for (int32_t i = k * 16; i < count; ++i) {
        uint32_t word;
        std::memcpy(&word, source + i, 4);
        if (word != 0) {
            bits |= uint64_t(1) << k;
            break;
        }
    }
    return bits;
}

// Whether every word of `rows` rows of count pixels (stride pixels apart) is 0: the words of a row are or-ed
// together 32 pixels a step and tested once per row.
CORVANA_AVX2 bool RowsEmpty(const cRGBAPixel* source, int64_t stride, int32_t count, int32_t rows) {
    for (int32_t row = 0; row < rows; ++row) {
        const cRGBAPixel* p = source + row * stride;
        __m256i any = _mm256_setzero_si256();
        int32_t i = 0;
        for (; i + 32 <= count; i += 32)
            any = _mm256_or_si256(any, _mm256_or_si256(_mm256_or_si256(LoadAvx2(p + i), LoadAvx2(p + i + 8)),
                                                       _mm256_or_si256(LoadAvx2(p + i + 16), LoadAvx2(p + i + 24))));
        for (; i + 8 <= count; i += 8)
            any = _mm256_or_si256(any, LoadAvx2(p + i));
        uint32_t rest = 0;
        for (; i < count; ++i) {
            uint32_t word;
            std::memcpy(&word, p + i, 4);
            rest |= word;
        }
        if (!AllZeroAvx2(any) || rest != 0)
            return false;
    }
    return true;
}

} // namespace nBlendVectorAvx2
