#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "image/internal/cpu_features.h"
#include "image/internal/kernel_rect.h"
#include "image/internal/paint_kernels_sse.h"
#include "image/mask_block.h"
#include "image/paint_hooks.h"

// AVX2 twins of the build-up, add, maximum, response-table and random build-up dab kernels: eight coverage pixels per
// step in 32-bit lanes. The build-up rules keep the plain kernel's floating-point steps lane by lane (single precision
// without paper, the products in double precision with it), so the 16-bit results are the same. A row's last width
// mod 8 pixels go through the same step on a padded copy.

namespace nPaintVector {

namespace {

using nKernelRect::cDabRect;
using nKernelRect::FixedOpacity;
using nKernelRect::PrepareDabRect;

// ---- eight lanes ----

CORVANA_AVX2 inline __m256i Load16(const uint16_t* p) {
    return _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

CORVANA_AVX2 inline __m256i Load8(const uint8_t* p) {
    return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}

CORVANA_AVX2 inline void Store16(uint16_t* p, __m256i v) {
    const __m128i packed = _mm_packus_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), packed);
}

// n + ((v * (m - n)) >> 8) with n and m from the horizontal pairs; shifts arithmetic.
CORVANA_AVX2 inline __m256i BilinearAvx2(const uint16_t* row, const uint16_t* below, __m256i u, __m256i v) {
    const __m256i a = Load16(row), b = Load16(row + 1), c = Load16(below), d = Load16(below + 1);
    const __m256i n = _mm256_add_epi32(a, _mm256_srai_epi32(_mm256_mullo_epi32(u, _mm256_sub_epi32(b, a)), 8));
    const __m256i m = _mm256_add_epi32(c, _mm256_srai_epi32(_mm256_mullo_epi32(u, _mm256_sub_epi32(d, c)), 8));
    return _mm256_add_epi32(n, _mm256_srai_epi32(_mm256_mullo_epi32(v, _mm256_sub_epi32(m, n)), 8));
}

// Coverage plus a truncated increment kept to 0-65535; a lane that is not a number adds nothing.
CORVANA_AVX2 inline __m256i AddTruncatedAvx2(__m256i c, __m256 add) {
    add = _mm256_and_ps(add, _mm256_cmp_ps(add, add, _CMP_ORD_Q));
    add = _mm256_min_ps(_mm256_max_ps(add, _mm256_set1_ps(-65536.0f)), _mm256_set1_ps(65536.0f));
    const __m256i sum = _mm256_add_epi32(c, _mm256_cvttps_epi32(add));
    return _mm256_min_epi32(_mm256_max_epi32(sum, _mm256_setzero_si256()), _mm256_set1_epi32(65535));
}

CORVANA_AVX2 inline __m128i TruncateDouble(__m256d add) {
    add = _mm256_and_pd(add, _mm256_cmp_pd(add, add, _CMP_ORD_Q));
    add = _mm256_min_pd(_mm256_max_pd(add, _mm256_set1_pd(-65536.0)), _mm256_set1_pd(65536.0));
    return _mm256_cvttpd_epi32(add);
}

CORVANA_AVX2 inline __m256i AddTruncatedAvx2(__m256i c, __m256d addLo, __m256d addHi) {
    const __m256i add = _mm256_set_m128i(TruncateDouble(addHi), TruncateDouble(addLo));
    const __m256i sum = _mm256_add_epi32(c, add);
    return _mm256_min_epi32(_mm256_max_epi32(sum, _mm256_setzero_si256()), _mm256_set1_epi32(65535));
}

// Build-up on eight pixels. Reads row[0..8] and below[0..8].
template <bool kPaper>
CORVANA_AVX2 inline void BuildUpStep(const uint16_t* row, const uint16_t* below, uint16_t* cov, const uint8_t* paper,
                                     __m256i u, __m256i v, __m256 k) {
    const __m256i m = BilinearAvx2(row, below, u, v);
    const __m256i c = Load16(cov);
    const __m256i gap = _mm256_sub_epi32(_mm256_set1_epi32(65535), c);
    if (kPaper) {
        // s = float(m * p) * k in single precision, then s * (65535 - C) in double.
        const __m256 s = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_mullo_epi32(m, Load8(paper))), k);
        const __m256d lo =
            _mm256_mul_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(s)), _mm256_cvtepi32_pd(_mm256_castsi256_si128(gap)));
        const __m256d hi = _mm256_mul_pd(_mm256_cvtps_pd(_mm256_extractf128_ps(s, 1)),
                                         _mm256_cvtepi32_pd(_mm256_extracti128_si256(gap, 1)));
        Store16(cov, AddTruncatedAvx2(c, lo, hi));
    } else {
        // (float(m) * k) * float(65535 - C) in single precision.
        const __m256 add = _mm256_mul_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(m), k), _mm256_cvtepi32_ps(gap));
        Store16(cov, AddTruncatedAvx2(c, add));
    }
}

template <bool kPaper>
CORVANA_AVX2 void BuildUpRows(const cMask16Block& mask, const cDabTarget& target, const cDabRect& rect, float factor) {
    const __m256i u = _mm256_set1_epi32(rect.mU), v = _mm256_set1_epi32(rect.mV);
    const __m256 k = _mm256_set1_ps(factor);
    const int32_t whole = rect.mWidth & ~7;
    const int32_t tail = rect.mWidth - whole;
    for (int32_t i = 0; i < rect.mHeight; ++i) {
        const uint16_t* row = mask.Row(rect.mMaskY + i) + rect.mMaskX;
        const uint16_t* below = mask.Row(rect.mMaskY + i + 1) + rect.mMaskX;
        uint16_t* cov = target.mCoverage->Row(rect.mY + i) + rect.mX;
        const uint8_t* paper = kPaper ? target.mPaper->Row(rect.mY + i) + rect.mX : nullptr;
        for (int32_t j = 0; j < whole; j += 8)
            BuildUpStep<kPaper>(row + j, below + j, cov + j, kPaper ? paper + j : nullptr, u, v, k);
        if (tail > 0) {
            uint16_t rowCopy[9] = {}, belowCopy[9] = {}, covCopy[8] = {};
            uint8_t paperCopy[8] = {};
            std::memcpy(rowCopy, row + whole, size_t(tail + 1) * 2);
            std::memcpy(belowCopy, below + whole, size_t(tail + 1) * 2);
            std::memcpy(covCopy, cov + whole, size_t(tail) * 2);
            if (kPaper)
                std::memcpy(paperCopy, paper + whole, size_t(tail));
            BuildUpStep<kPaper>(rowCopy, belowCopy, covCopy, paperCopy, u, v, k);
            std::memcpy(cov + whole, covCopy, size_t(tail) * 2);
        }
    }
}

// Response table on eight pixels: the table entry of the dab value's high byte (with paper, of div255(paper x that
// byte)) times the height still missing, in single precision, truncated and added as the plain rule adds it; lanes
// whose dab value is 0 keep their coverage. Reads row[0..8] and below[0..8].
template <bool kPaper>
CORVANA_AVX2 inline __m256i TableResult(const uint16_t* row, const uint16_t* below, __m256i c, const uint8_t* paper,
                                        __m256i u, __m256i v, const float* table) {
    const __m256i m = BilinearAvx2(row, below, u, v);
    __m256i index = _mm256_srli_epi32(m, 8);
    if (kPaper) {
        const __m256i x = _mm256_add_epi32(_mm256_mullo_epi32(Load8(paper), index), _mm256_set1_epi32(128));
        index = _mm256_srli_epi32(_mm256_add_epi32(x, _mm256_srli_epi32(x, 8)), 8);
    }
    const __m256 entry = _mm256_i32gather_ps(table, index, 4);
    const __m256 add = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_sub_epi32(_mm256_set1_epi32(65535), c)), entry);
    const __m256i untouched = _mm256_cmpeq_epi32(m, _mm256_setzero_si256());
    return _mm256_blendv_epi8(AddTruncatedAvx2(c, add), c, untouched);
}

// Response table on eight pixels: the table entry of the dab value's high byte (with paper, of div255(paper x that
// byte)) times the height still missing, in single precision, truncated and added as the plain rule adds it; lanes
// whose dab value is 0 keep their coverage. Reads row[0..8] and below[0..8].
template <bool kPaper>
CORVANA_AVX2 inline void TableStep(const uint16_t* row, const uint16_t* below, uint16_t* cov, const uint8_t* paper,
                                   __m256i u, __m256i v, const float* table) {
    // Eight dab values of 0 (every sample they weigh is 0) leave the coverage as it is: a sparse tip skips its gaps.
    const __m128i samples = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row)),
                                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(below)));
    if (_mm_testz_si128(samples, samples) && (row[8] | below[8]) == 0)
        return;
    Store16(cov, TableResult<kPaper>(row, below, Load16(cov), paper, u, v, table));
}

// A row of eight pixels or more ends with the eight pixels up to its end, overlapping the last whole step: they are
// worked out from the coverage as it was before the row and stored after it, so the overlapped pixels get the value
// the whole step gave them (each pixel's value depends on its own dab value and coverage only). Shorter rows go
// through a padded copy.
template <bool kPaper>
CORVANA_AVX2 void TableRows(const cMask16Block& mask, const cDabTarget& target, const cDabRect& rect,
                            const float* table) {
    const __m256i u = _mm256_set1_epi32(rect.mU), v = _mm256_set1_epi32(rect.mV);
    const int32_t width = rect.mWidth;
    const int32_t whole = width & ~7;
    const int32_t tail = width - whole;
    for (int32_t i = 0; i < rect.mHeight; ++i) {
        const uint16_t* row = mask.Row(rect.mMaskY + i) + rect.mMaskX;
        const uint16_t* below = mask.Row(rect.mMaskY + i + 1) + rect.mMaskX;
        uint16_t* cov = target.mCoverage->Row(rect.mY + i) + rect.mX;
        const uint8_t* paper = kPaper ? target.mPaper->Row(rect.mY + i) + rect.mX : nullptr;
        if (width >= 8) {
            const int32_t last = width - 8;
            const __m256i end = tail > 0 ? TableResult<kPaper>(row + last, below + last, Load16(cov + last),
                                                               kPaper ? paper + last : nullptr, u, v, table)
                                         : _mm256_setzero_si256();
            for (int32_t j = 0; j < whole; j += 8)
                TableStep<kPaper>(row + j, below + j, cov + j, kPaper ? paper + j : nullptr, u, v, table);
            if (tail > 0)
                Store16(cov + last, end);
        } else {
            uint16_t rowCopy[9] = {}, belowCopy[9] = {}, covCopy[8] = {};
            uint8_t paperCopy[8] = {};
            std::memcpy(rowCopy, row, size_t(width + 1) * 2);
            std::memcpy(belowCopy, below, size_t(width + 1) * 2);
            std::memcpy(covCopy, cov, size_t(width) * 2);
            if (kPaper)
                std::memcpy(paperCopy, paper, size_t(width));
            TableStep<kPaper>(rowCopy, belowCopy, covCopy, paperCopy, u, v, table);
            std::memcpy(cov, covCopy, size_t(width) * 2);
        }
    }
}

// m * p * r * k * gap in double precision on four lanes, multiplied in that order.
CORVANA_AVX2 inline __m256d PaperShare(__m128i m, __m128i p, __m128i r, __m128i gap, __m256d k) {
    const __m256d product = _mm256_mul_pd(_mm256_cvtepi32_pd(m), _mm256_cvtepi32_pd(p));
    return _mm256_mul_pd(_mm256_mul_pd(_mm256_mul_pd(product, _mm256_cvtepi32_pd(r)), k), _mm256_cvtepi32_pd(gap));
}

// Random build-up on eight pixels whose dab values m and random bytes r are given: without paper
// (float(m) * r * k) * float(65535 - C) in single precision, with it m * p * r * k * (65535 - C) in double precision,
// truncated and added; lanes whose dab value is 0 keep their coverage.
template <bool kPaper>
CORVANA_AVX2 inline void RandomBuildUpStep(const int32_t* m, const int32_t* r, uint16_t* cov, const uint8_t* paper,
                                           float k) {
    const __m256i dab = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(m));
    const __m256i random = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r));
    const __m256i c = Load16(cov);
    const __m256i gap = _mm256_sub_epi32(_mm256_set1_epi32(65535), c);
    __m256i result;
    if (kPaper) {
        const __m256i p = Load8(paper);
        const __m256d kd = _mm256_set1_pd(double(k));
        const __m256d lo = PaperShare(_mm256_castsi256_si128(dab), _mm256_castsi256_si128(p),
                                      _mm256_castsi256_si128(random), _mm256_castsi256_si128(gap), kd);
        const __m256d hi = PaperShare(_mm256_extracti128_si256(dab, 1), _mm256_extracti128_si256(p, 1),
                                      _mm256_extracti128_si256(random, 1), _mm256_extracti128_si256(gap, 1), kd);
        result = AddTruncatedAvx2(c, lo, hi);
    } else {
        const __m256 share =
            _mm256_mul_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(dab), _mm256_cvtepi32_ps(random)), _mm256_set1_ps(k));
        result = AddTruncatedAvx2(c, _mm256_mul_ps(_mm256_cvtepi32_ps(gap), share));
    }
    const __m256i untouched = _mm256_cmpeq_epi32(dab, _mm256_setzero_si256());
    Store16(cov, _mm256_blendv_epi8(result, c, untouched));
}

// The plain kernel draws one random byte for each pixel whose dab value is not 0, row by row, left to right: the
// twin works a row in pieces, first every dab value of the piece, then the piece's draws at once in that order, then
// the coverage.
template <bool kPaper>
CORVANA_AVX2 void RandomBuildUpRows(const cMask16Block& mask, const cDabTarget& target, const cDabRect& rect, float k) {
    constexpr int32_t kPiece = 128;
    const __m256i u = _mm256_set1_epi32(rect.mU), v = _mm256_set1_epi32(rect.mV);
    alignas(32) int32_t dab[kPiece];
    alignas(32) int32_t random[kPiece];
    int32_t draws[kPiece];
    for (int32_t i = 0; i < rect.mHeight; ++i) {
        const uint16_t* row = mask.Row(rect.mMaskY + i) + rect.mMaskX;
        const uint16_t* below = mask.Row(rect.mMaskY + i + 1) + rect.mMaskX;
        uint16_t* cov = target.mCoverage->Row(rect.mY + i) + rect.mX;
        const uint8_t* paper = kPaper ? target.mPaper->Row(rect.mY + i) + rect.mX : nullptr;
        for (int32_t start = 0; start < rect.mWidth; start += kPiece) {
            const int32_t count = std::min(kPiece, rect.mWidth - start);
            const int32_t whole = count & ~7;
            // Bilinear reads one sample right of each pixel, which the rectangle keeps inside the mask.
            for (int32_t j = 0; j < whole; j += 8) {
                _mm256_store_si256(reinterpret_cast<__m256i*>(dab + j),
                                   BilinearAvx2(row + start + j, below + start + j, u, v));
            }
            if (whole < count) {
                uint16_t rowCopy[9] = {}, belowCopy[9] = {};
                std::memcpy(rowCopy, row + start + whole, size_t(count - whole + 1) * 2);
                std::memcpy(belowCopy, below + start + whole, size_t(count - whole + 1) * 2);
                alignas(32) int32_t tail[8];
                _mm256_store_si256(reinterpret_cast<__m256i*>(tail), BilinearAvx2(rowCopy, belowCopy, u, v));
                std::memcpy(dab + whole, tail, size_t(count - whole) * 4);
            }
            int32_t needed = 0;
            for (int32_t j = 0; j < count; ++j) {
                needed += dab[j] != 0 ? 1 : 0;
            }
            DrawPaintRandoms(draws, needed);
            for (int32_t j = 0, next = 0; j < count; ++j) {
                random[j] = dab[j] != 0 ? draws[next++] & 0xFF : 0;
            }
            for (int32_t j = 0; j < whole; j += 8) {
                RandomBuildUpStep<kPaper>(dab + j, random + j, cov + start + j, kPaper ? paper + start + j : nullptr,
                                          k);
            }
            if (whole < count) {
                const int32_t tail = count - whole;
                int32_t dabCopy[8] = {}, randomCopy[8] = {};
                uint16_t covCopy[8] = {};
                uint8_t paperCopy[8] = {};
                std::memcpy(dabCopy, dab + whole, size_t(tail) * 4);
                std::memcpy(randomCopy, random + whole, size_t(tail) * 4);
                std::memcpy(covCopy, cov + start + whole, size_t(tail) * 2);
                if (kPaper)
                    std::memcpy(paperCopy, paper + start + whole, size_t(tail));
                RandomBuildUpStep<kPaper>(dabCopy, randomCopy, covCopy, paperCopy, k);
                std::memcpy(cov + start + whole, covCopy, size_t(tail) * 2);
            }
        }
    }
}

// (d * m) >> 15 for eight unsigned lanes with d up to 1e9 (the product needs 64 bits; the result fits 32).
CORVANA_AVX2 inline __m256i ScaleFixed(__m256i m, __m256i d) {
    const __m256i even = _mm256_srli_epi64(_mm256_mul_epu32(m, d), 15);
    const __m256i odd = _mm256_slli_epi64(_mm256_srli_epi64(_mm256_mul_epu32(_mm256_srli_epi64(m, 32), d), 15), 32);
    return _mm256_blend_epi32(even, odd, 0xAA);
}

// Add (min(C + d * m / 32768, 65535)) or maximum (min(max(C, (d * m) >> 15), 65535)) on eight pixels.
template <bool kMaximum> CORVANA_AVX2 inline void FixedStep(const uint16_t* row, uint16_t* cov, __m256i d) {
    const __m256i scaled = ScaleFixed(Load16(row), d);
    const __m256i c = Load16(cov);
    const __m256i result = kMaximum ? _mm256_max_epu32(c, scaled) : _mm256_add_epi32(c, scaled);
    Store16(cov, _mm256_min_epu32(result, _mm256_set1_epi32(65535)));
}

template <bool kMaximum>
CORVANA_AVX2 void FixedRows(const cMask16Block& mask, const cDabTarget& target, const cDabRect& rect, uint64_t factor) {
    const __m256i d = _mm256_set1_epi64x(int64_t(factor));
    const int32_t whole = rect.mWidth & ~7;
    const int32_t tail = rect.mWidth - whole;
    for (int32_t i = 0; i < rect.mHeight; ++i) {
        const uint16_t* row = mask.Row(rect.mMaskY + i) + rect.mMaskX;
        uint16_t* cov = target.mCoverage->Row(rect.mY + i) + rect.mX;
        for (int32_t j = 0; j < whole; j += 8)
            FixedStep<kMaximum>(row + j, cov + j, d);
        if (tail > 0) {
            uint16_t rowCopy[8] = {}, covCopy[8] = {};
            std::memcpy(rowCopy, row + whole, size_t(tail) * 2);
            std::memcpy(covCopy, cov + whole, size_t(tail) * 2);
            FixedStep<kMaximum>(rowCopy, covCopy, d);
            std::memcpy(cov + whole, covCopy, size_t(tail) * 2);
        }
    }
}

} // namespace

bool HasDabCoverageTwins() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}

void BuildUpDabKernel(const cMask16Block& mask, int32_t maskX, int32_t maskY, const cDabTarget& target, double x,
                      double y, int32_t width, int32_t height, double opacity) {
    cDabRect rect;
    if (!(opacity > 0.0) || !PrepareDabRect(mask, maskX, maskY, target, x, y, width, height, true, rect))
        return;
    if (rect.mPaper)
        BuildUpRows<true>(mask, target, rect, float(opacity * 5.98393e-8f));
    else
        BuildUpRows<false>(mask, target, rect, float(opacity * 1.5259022e-5f));
}

void AddDabKernel(const cMask16Block& mask, int32_t maskX, int32_t maskY, const cDabTarget& target, double x, double y,
                  int32_t width, int32_t height, double opacity) {
    cDabRect rect;
    if (PrepareDabRect(mask, maskX, maskY, target, x, y, width, height, false, rect))
        FixedRows<false>(mask, target, rect, FixedOpacity(opacity, 32768.0));
}

void TableDabKernel(const cMask16Block& mask, int32_t maskX, int32_t maskY, const cDabTarget& target, double x,
                    double y, int32_t width, int32_t height, double opacity) {
    (void)opacity;
    cDabRect rect;
    if (!PrepareDabRect(mask, maskX, maskY, target, x, y, width, height, true, rect))
        return;
    if (rect.mPaper)
        TableRows<true>(mask, target, rect, DabResponseTable());
    else
        TableRows<false>(mask, target, rect, DabResponseTable());
}

void MaximumDabKernel(const cMask16Block& mask, int32_t maskX, int32_t maskY, const cDabTarget& target, double x,
                      double y, int32_t width, int32_t height, double opacity) {
    cDabRect rect;
    if (PrepareDabRect(mask, maskX, maskY, target, x, y, width, height, false, rect))
        FixedRows<true>(mask, target, rect, FixedOpacity(opacity, 32768.0));
}

void RandomBuildUpDabKernel(const cMask16Block& mask, int32_t maskX, int32_t maskY, const cDabTarget& target, double x,
                            double y, int32_t width, int32_t height, double opacity) {
    cDabRect rect;
    if (!(opacity > 0.0) || !PrepareDabRect(mask, maskX, maskY, target, x, y, width, height, true, rect))
        return;
    if (rect.mPaper)
        RandomBuildUpRows<true>(mask, target, rect, float(opacity * 2.3466393e-10f));
    else
        RandomBuildUpRows<false>(mask, target, rect, float(opacity * 5.98393e-8f));
}

} // namespace nPaintVector
