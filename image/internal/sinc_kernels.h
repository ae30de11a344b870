#pragma once
// The weight tables and the tap arithmetic of the windowed-sinc reads, shared by the per-position reads and the
// resampler, which computes the same sums in the same order a row at a time.
#include <emmintrin.h>
#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "image/internal/bilinear_kernels.h"
#include "image/internal/blend_arithmetic.h"
#include "image/internal/sampling_support.h"
#include "image/point_sampling.h"
#include "image/rgba_block.h"

namespace nSinc {

using nBilinear::PixelToFloats;

inline constexpr int32_t kBlackmanPhases = 256;
inline constexpr int32_t kBlackmanTaps = 12;
inline constexpr int32_t kLanczosWidths = 32;
inline constexpr int32_t kLanczosPhases = 128;
inline constexpr int32_t kLanczosTaps = 16;

// Filled at start by image/sinc_sampling.cpp. The Blackman weights are kept in double and, for the sums, in single.
extern double gBlackmanWeights[kBlackmanPhases][kBlackmanTaps];
extern float gBlackmanWeightsSingle[kBlackmanPhases][kBlackmanTaps];
extern float gLanczosWeights[kLanczosWidths][kLanczosPhases][kLanczosTaps];
extern int32_t gLanczosHalfWidth[kLanczosWidths];

// Edge rule of one axis: taps outside skipped, limited to the edge, or wrapped.
enum eEdge { kEdgeClear, kEdgeClamp, kEdgeTile };

// The taps of one axis after the edge rule: source index and weight of each tap that is read.
struct cAxisTaps {
    int32_t count;
    int32_t index[kLanczosTaps];
    float weight[kLanczosTaps];
};

// Taps base + first .. base + last of an axis of the size, weights taken from weights[first .. last].
inline void ResolveTaps(int32_t base, const float* weights, int32_t first, int32_t last, int32_t size, eEdge edge,
                        cAxisTaps* taps) {
    // A window wholly inside needs no edge rule: every tap is read where it lies.
    if (int64_t(base) + first >= 0 && int64_t(base) + last < size) {
        for (int32_t k = first; k <= last; ++k) {
            taps->index[k - first] = base + k;
            taps->weight[k - first] = weights[k];
        }
        taps->count = last - first + 1;
        return;
    }
    int32_t n = 0;
    for (int32_t k = first; k <= last; ++k) {
        int32_t index = base + k;
        if (uint32_t(index) >= uint32_t(size)) {
            if (edge == kEdgeClear)
                continue;
            if (edge == kEdgeClamp)
                index = index < 0 ? 0 : size - 1;
            else
                index = ((index % size) + size) % size;
        }
        taps->index[n] = index;
        taps->weight[n] = weights[k];
        ++n;
    }
    taps->count = n;
}

// The weighted sum of the window, B, G, R, A: column by column, each column's rows summed first, then weighted by
// the column's weight. The plain and vector forms do the same single-precision operations in the same order.
inline void SumWindowPlain(const cRGBABlock* image, const cAxisTaps& columns, const cAxisTaps& rows, float sums[4]) {
    const cRGBAPixel* rowStart[kLanczosTaps];
    for (int32_t r = 0; r < rows.count; ++r)
        rowStart[r] = image->Row(rows.index[r]);
    sums[0] = sums[1] = sums[2] = sums[3] = 0.0f;
    for (int32_t c = 0; c < columns.count; ++c) {
        const int32_t column = columns.index[c];
        float sum[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        for (int32_t r = 0; r < rows.count; ++r) {
            const cRGBAPixel& p = rowStart[r][column];
            const float w = rows.weight[r];
            sum[0] += w * float(p.b);
            sum[1] += w * float(p.g);
            sum[2] += w * float(p.r);
            sum[3] += w * float(p.a);
        }
        const float w = columns.weight[c];
        for (int32_t ch = 0; ch < 4; ++ch)
            sums[ch] += w * sum[ch];
    }
}

inline __m128 SumWindowVector(const cRGBABlock* image, const cAxisTaps& columns, const cAxisTaps& rows) {
    const cRGBAPixel* rowStart[kLanczosTaps];
    for (int32_t r = 0; r < rows.count; ++r)
        rowStart[r] = image->Row(rows.index[r]);
    __m128 sums = _mm_setzero_ps();
    for (int32_t c = 0; c < columns.count; ++c) {
        const int32_t column = columns.index[c];
        __m128 sum = _mm_setzero_ps();
        for (int32_t r = 0; r < rows.count; ++r)
            sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(rows.weight[r]), PixelToFloats(rowStart[r][column])));
        sums = _mm_add_ps(sums, _mm_mul_ps(_mm_set1_ps(columns.weight[c]), sum));
    }
    return sums;
}

// The weighted sums of columns first .. first + 2 tPairs - 1 (neighbours, weights columns.weight[0 ..]), two columns to
// a register: each column's rows summed in order, then the columns' weighted sums added to the total one after another.
template <int32_t tPairs>
__attribute__((target("avx2"))) inline __m128 SumNeighbourColumnsAvx2(const cRGBAPixel* const* rowStart, int32_t first,
                                                                      const cAxisTaps& columns, const cAxisTaps& rows) {
    __m256 pairs[tPairs];
    for (int32_t p = 0; p < tPairs; ++p)
        pairs[p] = _mm256_setzero_ps();
    for (int32_t r = 0; r < rows.count; ++r) {
        const cRGBAPixel* row = rowStart[r] + first;
        const __m256 weight = _mm256_set1_ps(rows.weight[r]);
#pragma GCC unroll 8
        for (int32_t p = 0; p < tPairs; ++p) {
            const __m128i two = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + 2 * p));
            pairs[p] = _mm256_add_ps(pairs[p], _mm256_mul_ps(weight, _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(two))));
        }
    }
    __m128 sums = _mm_setzero_ps();
    for (int32_t p = 0; p < tPairs; ++p) {
        const float* w = columns.weight + 2 * p;
        const __m256 weighted = _mm256_mul_ps(_mm256_setr_m128(_mm_set1_ps(w[0]), _mm_set1_ps(w[1])), pairs[p]);
        sums = _mm_add_ps(sums, _mm256_castps256_ps128(weighted));
        sums = _mm_add_ps(sums, _mm256_extractf128_ps(weighted, 1));
    }
    return sums;
}

// SumWindowVector's sums with several columns at a time where the processor has AVX2: each column's rows summed in the
// same order into its own lanes, and the columns' weighted sums added to the total one after another, so every
// single-precision operation is the same. Neighbouring columns are read with one load.
__attribute__((target("avx2"))) inline __m128 SumWindowAvx2(const cRGBABlock* image, const cAxisTaps& columns,
                                                            const cAxisTaps& rows) {
    const cRGBAPixel* rowStart[kLanczosTaps];
    for (int32_t r = 0; r < rows.count; ++r)
        rowStart[r] = image->Row(rows.index[r]);
    // Columns that are all neighbours (a window inside the image, or along it): every pair of columns has its own
    // sums, all of them taken in one pass over the rows, so that the additions of different columns overlap instead
    // of waiting on one another; each column's sums are still added row after row, and the columns to the total in
    // order. An odd last column is added by the one-column form at the end.
    const int32_t count = columns.count;
    bool neighbours = count >= 2;
    for (int32_t c = 1; neighbours && c < count; ++c)
        neighbours = columns.index[c] == columns.index[0] + c;
    __m128 sums = _mm_setzero_ps();
    int32_t c = 0;
    if (neighbours) {
        using tSums = __m128 (*)(const cRGBAPixel* const*, int32_t, const cAxisTaps&, const cAxisTaps&);
        static constexpr tSums kPairSums[] = {SumNeighbourColumnsAvx2<1>, SumNeighbourColumnsAvx2<2>,
                                              SumNeighbourColumnsAvx2<3>, SumNeighbourColumnsAvx2<4>,
                                              SumNeighbourColumnsAvx2<5>, SumNeighbourColumnsAvx2<6>,
                                              SumNeighbourColumnsAvx2<7>, SumNeighbourColumnsAvx2<8>};
        static_assert(2 * std::size(kPairSums) >= kLanczosTaps, "a window's pairs of columns have a form each");
        sums = kPairSums[count / 2 - 1](rowStart, columns.index[0], columns, rows);
        c = count & ~1;
    }
    auto word = [](const cRGBAPixel& p) {
        int32_t bits;
        std::memcpy(&bits, &p, 4);
        return bits;
    };
    for (; !neighbours && c + 4 <= count; c += 4) {
        const int32_t* at = columns.index + c;
        const bool adjacent = at[1] == at[0] + 1 && at[2] == at[0] + 2 && at[3] == at[0] + 3;
        __m256 low = _mm256_setzero_ps();  // columns c and c + 1
        __m256 high = _mm256_setzero_ps(); // columns c + 2 and c + 3
        for (int32_t r = 0; r < rows.count; ++r) {
            const cRGBAPixel* row = rowStart[r];
            const __m128i four =
                adjacent ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + at[0]))
                         : _mm_setr_epi32(word(row[at[0]]), word(row[at[1]]), word(row[at[2]]), word(row[at[3]]));
            const __m256 weight = _mm256_set1_ps(rows.weight[r]);
            low = _mm256_add_ps(low, _mm256_mul_ps(weight, _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(four))));
            high = _mm256_add_ps(
                high, _mm256_mul_ps(weight, _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_srli_si128(four, 8)))));
        }
        const float* w = columns.weight + c;
        const __m256 weightedLow = _mm256_mul_ps(_mm256_setr_m128(_mm_set1_ps(w[0]), _mm_set1_ps(w[1])), low);
        const __m256 weightedHigh = _mm256_mul_ps(_mm256_setr_m128(_mm_set1_ps(w[2]), _mm_set1_ps(w[3])), high);
        sums = _mm_add_ps(sums, _mm256_castps256_ps128(weightedLow));
        sums = _mm_add_ps(sums, _mm256_extractf128_ps(weightedLow, 1));
        sums = _mm_add_ps(sums, _mm256_castps256_ps128(weightedHigh));
        sums = _mm_add_ps(sums, _mm256_extractf128_ps(weightedHigh, 1));
    }
    for (; c < columns.count; ++c) {
        const int32_t column = columns.index[c];
        __m128 sum = _mm_setzero_ps();
        for (int32_t r = 0; r < rows.count; ++r)
            sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(rows.weight[r]), PixelToFloats(rowStart[r][column])));
        sums = _mm_add_ps(sums, _mm_mul_ps(_mm_set1_ps(columns.weight[c]), sum));
    }
    return sums;
}

// Alpha limited to [0, 255], each colour to [0, alpha], truncated to bytes.
inline cRGBAPixel LimitTruncated(const float sums[4]) {
    const float a = std::min(std::max(sums[3], 0.0f), 255.0f);
    auto colour = [a](float v) { return uint8_t(int32_t(std::min(std::max(v, 0.0f), a))); };
    return cRGBAPixel{colour(sums[0]), colour(sums[1]), colour(sums[2]), uint8_t(int32_t(a))};
}

// The same limits, rounded to nearest (ties to even).
inline cRGBAPixel LimitRounded(__m128 sums) {
    const __m128 zero = _mm_setzero_ps();
    __m128 alpha = _mm_shuffle_ps(sums, sums, _MM_SHUFFLE(3, 3, 3, 3));
    alpha = _mm_min_ps(_mm_max_ps(alpha, zero), _mm_set1_ps(255.0f));
    const __m128 limited = _mm_min_ps(_mm_max_ps(sums, zero), alpha);
    const __m128i words = _mm_cvtps_epi32(limited);
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(words, words), _mm_setzero_si128());
    const uint32_t packed = uint32_t(_mm_cvtsi128_si32(bytes));
    cRGBAPixel result;
    std::memcpy(&result, &packed, 4);
    return result;
}

// floor(n / a) = (n x kStraightScale[a]) >> 32 for n up to 255 x 255 and a from 1 to 255: the division of the
// straight colour without a divide instruction.
inline constexpr auto kStraightScale = [] {
    std::array<uint64_t, 256> scale{};
    for (uint64_t a = 1; a < 256; ++a)
        scale[a] = (uint64_t(1) << 32) / a + 1;
    return scale;
}();

// The Lanczos colour in straight form, given the bilinear alpha and premultiplied again. The colour bytes never
// exceed the summed alpha, so a summed alpha of 0 means all four bytes are 0: transparent.
inline cRGBAPixel FinishLanczos(cRGBAPixel summed, uint8_t alpha) {
    if (summed.a == 0)
        return nSampling::kClear;
    if (summed.a != 255) {
        const uint64_t scale = kStraightScale[summed.a];
        summed.b = uint8_t((uint64_t(summed.b) * 255u * scale) >> 32);
        summed.g = uint8_t((uint64_t(summed.g) * 255u * scale) >> 32);
        summed.r = uint8_t((uint64_t(summed.r) * 255u * scale) >> 32);
    }
    if (alpha == 255)
        return cRGBAPixel{summed.b, summed.g, summed.r, 255};
    using nBlendArithmetic::Mul255;
    return cRGBAPixel{uint8_t(Mul255(summed.b, alpha)), uint8_t(Mul255(summed.g, alpha)),
                      uint8_t(Mul255(summed.r, alpha)), alpha};
}

// The Lanczos width index of a blend: blend limited to [0, 1], s = trunc(31 blend + 0.5).
inline int32_t LanczosWidthIndex(double blend) {
    if (!(blend >= 0.0))
        blend = 0.0;
    if (blend > 1.0)
        blend = 1.0;
    return int32_t(blend * 31.0 + 0.5);
}

// The edge rules of the five Lanczos reads, each with the bilinear read whose alpha it keeps.
template <eEdge tX, eEdge tY> inline cRGBAPixel BilinearOfRule(const cRGBABlock* image, double x, double y) {
    if constexpr (tX == kEdgeClear && tY == kEdgeClear)
        return SampleBilinear(image, x, y);
    else if constexpr (tX == kEdgeClamp)
        return SampleBilinearClamp(image, x, y);
    else if constexpr (tX == kEdgeTile && tY == kEdgeTile)
        return SampleBilinearTile(image, x, y);
    else if constexpr (tX == kEdgeTile)
        return SampleBilinearTileX(image, x, y);
    else
        return SampleBilinearTileY(image, x, y);
}

// The window origin and phase of one axis for position p (x - 8.5 or y - 8.5): wrapped first on a tiled axis.
// False when the whole window lies outside a transparent-outside axis (the sum would be 0) or the position is
// not a number on a tiled axis.
inline bool LanczosAxis(double p, int32_t size, eEdge edge, int32_t* origin, int32_t* phase) {
    if (edge == kEdgeTile) {
        if (!nSampling::WrapReal(p, size, &p))
            return false;
    } else if (edge == kEdgeClear && !(p >= -15.0 && p < double(size))) {
        return false;
    }
    p = nSampling::LimitCoordinate(p);
    const double f = std::floor(p);
    *origin = int32_t(f);
    *phase = int32_t((p - f) * double(kLanczosPhases));
    return true;
}

} // namespace nSinc
