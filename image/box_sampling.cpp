#include "image/box_sampling.h"

#include <immintrin.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <vector>

#include "foundation/system_info.h"
#include "image/capsule_scan.h"
#include "image/internal/sampling_support.h"
#include "image/mask_block.h"

using nSampling::kClear;
using nSampling::Usable;

namespace {

// The single-precision 1e-5 of the float geometry, and the double one of the mask geometry.
constexpr float kEdgeFloat = 1e-5f;
constexpr double kEdgeDouble = 1e-5;

// One axis of a box: the first and last index with their weights; a dropped border gets weight 0. Indices outside
// [0, size) never reach the readers.
template <typename tReal> struct tAxis {
    int32_t first;
    int32_t last;
    tReal firstWeight;
    tReal lastWeight;
    int32_t low;
    int32_t high;
};

// The span of a box along one axis of an image of the given size (> 0); false when nothing of it is visible.
// partialMinimum is the smallest visible part that still counts as a partial first index.
template <typename tReal>
inline __attribute__((always_inline)) bool BoxAxis(tReal centre, tReal size, int32_t extent, tReal edge,
                                                   tReal partialMinimum, tAxis<tReal>* axis) {
    tReal start = centre - size / 2;
    tReal span = size;
    bool dropFirst = false, dropLast = false;
    if (start < 0) {
        const tReal visible = size + start;
        if (visible >= 1) {
            start = 0;
            span = visible;
        } else if (visible > partialMinimum) {
            start = visible - 1;
            span = 1;
            dropFirst = true;
        } else {
            return false;
        }
    }
    const tReal limit = tReal(extent);
    if (start + span >= limit) {
        if (start >= limit - edge)
            return false;
        span = limit - start - edge;
        if (span < 1) {
            span = 1;
            dropLast = true;
        }
    }
    // Here -1 < start < extent and end <= extent: floor by truncation and a correction below zero.
    auto floorIndex = [](tReal v) {
        const int32_t i = int32_t(v);
        return tReal(i) > v ? i - 1 : i;
    };
    const tReal end = start + span;
    axis->first = floorIndex(start);
    axis->last = floorIndex(end);
    const tReal firstFloor = tReal(axis->first);
    const tReal lastFloor = tReal(axis->last);
    axis->firstWeight = dropFirst ? tReal(0) : tReal(1) - (start - firstFloor);
    axis->lastWeight = dropLast ? tReal(0) : end - lastFloor;
    if (axis->last == axis->first)
        axis->firstWeight = dropFirst ? tReal(0) : span;
    // Only indices inside the image are read; a border index outside has no area inside it.
    axis->low = std::max(axis->first, 0);
    axis->high = std::min(axis->last, extent - 1);
    return axis->low <= axis->high;
    return true;
}

// The weight of index i of an axis.
template <typename tReal> inline tReal AxisWeight(const tAxis<tReal>& axis, int32_t i) {
    if (i == axis.first)
        return axis.firstWeight;
    if (i == axis.last)
        return axis.lastWeight;
    return tReal(1);
}

// Sizes below 1 count by magnitude, at least 1.
template <typename tReal> inline tReal BoxSize(tReal size) {
    return size < 1 ? std::max<tReal>(std::fabs(size), 1) : size;
}

bool BoxGeometry(const cRGBABlock* image, double x, double y, double width, double height, tAxis<float>* columns,
                 tAxis<float>* rows, float* area) {
    const float fx = float(x), fy = float(y);
    const float fw = BoxSize(float(width)), fh = BoxSize(float(height));
    if (!std::isfinite(fx) || !std::isfinite(fy) || !std::isfinite(fw) || !std::isfinite(fh))
        return false;
    *area = fw * fh;
    return BoxAxis<float>(fx, fw, image->mWidth, kEdgeFloat, 0.0f, columns) &&
           BoxAxis<float>(fy, fh, image->mHeight, kEdgeFloat, kEdgeFloat, rows);
}

cRGBAPixel SampleBoxAveragePlain(const cRGBABlock* image, const tAxis<float>& columns, const tAxis<float>& rows,
                                 float area) {
    float sum[4] = {0, 0, 0, 0};
    for (int32_t j = rows.low; j <= rows.high; ++j) {
        const float rowWeight = AxisWeight(rows, j);
        if (rowWeight == 0)
            continue;
        float rowSum[4] = {0, 0, 0, 0};
        const cRGBAPixel* row = image->Row(j);
        auto add = [&rowSum](const cRGBAPixel& p, float w) {
            rowSum[0] += w * float(p.b);
            rowSum[1] += w * float(p.g);
            rowSum[2] += w * float(p.r);
            rowSum[3] += w * float(p.a);
        };
        // The border columns carry their weights; those between weigh 1, so w x byte is the byte itself.
        const float lowWeight = AxisWeight(columns, columns.low);
        if (lowWeight != 0)
            add(row[columns.low], lowWeight);
        for (int32_t i = columns.low + 1; i < columns.high; ++i) {
            rowSum[0] += float(row[i].b);
            rowSum[1] += float(row[i].g);
            rowSum[2] += float(row[i].r);
            rowSum[3] += float(row[i].a);
        }
        if (columns.high > columns.low) {
            const float highWeight = AxisWeight(columns, columns.high);
            if (highWeight != 0)
                add(row[columns.high], highWeight);
        }
        for (int32_t c = 0; c < 4; ++c)
            sum[c] += rowWeight * rowSum[c];
    }
    int32_t value[4];
    for (int32_t c = 0; c < 4; ++c)
        value[c] = std::max(0, int32_t(sum[c] / area + 0.01f));
    const int32_t alpha = std::min(value[3], 255);
    return {uint8_t(std::min(value[0], alpha)), uint8_t(std::min(value[1], alpha)), uint8_t(std::min(value[2], alpha)),
            uint8_t(alpha)};
}

inline __m128 PixelVector(const cRGBAPixel& p) {
    const __m128i zero = _mm_setzero_si128();
    int32_t word;
    static_assert(sizeof(word) == sizeof(p));
    __builtin_memcpy(&word, &p, 4);
    const __m128i bytes = _mm_cvtsi32_si128(word);
    return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero));
}

// Four channels rounded to nearest (ties to even) and saturated to bytes.
inline cRGBAPixel PackVector(__m128 v) {
    const __m128i words = _mm_cvtps_epi32(v);
    const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(words, words), _mm_setzero_si128());
    const int32_t word = _mm_cvtsi128_si32(packed);
    cRGBAPixel p;
    __builtin_memcpy(&p, &word, 4);
    return p;
}

cRGBAPixel SampleBoxAverageVector(const cRGBABlock* image, const tAxis<float>& columns, const tAxis<float>& rows,
                                  float area) {
    __m128 sum = _mm_setzero_ps();
    for (int32_t j = rows.low; j <= rows.high; ++j) {
        const float rowWeight = AxisWeight(rows, j);
        if (rowWeight == 0)
            continue;
        __m128 rowSum = _mm_setzero_ps();
        const cRGBAPixel* row = image->Row(j);
        const float lowWeight = AxisWeight(columns, columns.low);
        if (lowWeight != 0)
            rowSum = _mm_mul_ps(_mm_set1_ps(lowWeight), PixelVector(row[columns.low]));
        for (int32_t i = columns.low + 1; i < columns.high; ++i)
            rowSum = _mm_add_ps(rowSum, PixelVector(row[i]));
        if (columns.high > columns.low) {
            const float highWeight = AxisWeight(columns, columns.high);
            if (highWeight != 0)
                rowSum = _mm_add_ps(rowSum, _mm_mul_ps(_mm_set1_ps(highWeight), PixelVector(row[columns.high])));
        }
        sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(rowWeight), rowSum));
    }
    return PackVector(_mm_div_ps(sum, _mm_set1_ps(area)));
}

// The indices of an axis that weigh 1, when every weight is 0 or 1 (a box on whole pixels); false otherwise. The
// indices that weigh 1 are consecutive: only the first and the last may weigh 0.
bool WholeRange(const tAxis<float>& axis, int32_t* from, int32_t* to) {
    auto unit = [](float w) { return w == 0.0f || w == 1.0f; };
    if (!unit(axis.firstWeight) || (axis.last != axis.first && !unit(axis.lastWeight)))
        return false;
    int32_t low = axis.low, high = axis.high;
    if (AxisWeight(axis, low) == 0.0f)
        ++low;
    if (high >= low && AxisWeight(axis, high) == 0.0f)
        --high;
    *from = low;
    *to = high;
    return true;
}

// Boxes on whole pixels up to this many: their channel sums stay below 2^24, so the single-precision sums of both
// paths are exact integers whatever the order of the additions, and an integer sum gives the same bytes.
constexpr int64_t kWholeBoxLimit = 65536;

// The box average of whole pixels, columns [c0, c1] of rows [r0, r1] (inside the image, not empty), by either path.
cRGBAPixel WholeBoxAverage(const cRGBABlock* image, int32_t c0, int32_t c1, int32_t r0, int32_t r1, float area,
                           bool vector) {
    const __m128i zero = _mm_setzero_si128();
    __m128i total = zero;
    for (int32_t j = r0; j <= r1; ++j) {
        const cRGBAPixel* row = image->Row(j);
        int32_t i = c0;
        for (; i < c1; i += 2) {
            const __m128i words = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + i)), zero);
            total =
                _mm_add_epi32(total, _mm_add_epi32(_mm_unpacklo_epi16(words, zero), _mm_unpackhi_epi16(words, zero)));
        }
        if (i == c1) {
            int32_t word;
            __builtin_memcpy(&word, row + i, 4);
            total = _mm_add_epi32(total, _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(word), zero), zero));
        }
    }
    const __m128 sum = _mm_cvtepi32_ps(total);
    if (vector)
        return PackVector(_mm_div_ps(sum, _mm_set1_ps(area)));
    float sums[4];
    _mm_storeu_ps(sums, sum);
    int32_t value[4];
    for (int32_t c = 0; c < 4; ++c)
        value[c] = std::max(0, int32_t(sums[c] / area + 0.01f));
    const int32_t alpha = std::min(value[3], 255);
    return {uint8_t(std::min(value[0], alpha)), uint8_t(std::min(value[1], alpha)), uint8_t(std::min(value[2], alpha)),
            uint8_t(alpha)};
}

// Halving along a row on the vector path: values[k] is the mean of the 2 x 2 pixels from column c0 + 2k of rows row
// and row + 1 (inside the image), for count values. The sums are exact, and a sum over 4 divided in single precision
// and rounded to nearest, ties to even, is (s + 1 + (s / 4 odd)) / 4 in integers: the bytes of WholeBoxAverage.
void HalvingLineVector(const cRGBABlock* image, int32_t c0, int32_t row, cRGBAPixel* values, int32_t count) {
    const cRGBAPixel* top = image->Row(row) + c0;
    const cRGBAPixel* bottom = image->Row(row + 1) + c0;
    const __m128i zero = _mm_setzero_si128();
    const __m128i one = _mm_set1_epi16(1);
    // Two source pixels of both rows to one value per pair, in 16-bit lanes: [sum of pixels 0-1, sum of 2-3].
    auto pairSums = [zero](__m128i a, __m128i b) {
        const __m128i low = _mm_add_epi16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero));
        const __m128i high = _mm_add_epi16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero));
        return _mm_add_epi16(_mm_unpacklo_epi64(low, high), _mm_unpackhi_epi64(low, high));
    };
    auto round = [one](__m128i s) {
        const __m128i odd = _mm_and_si128(_mm_srli_epi16(s, 2), one);
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(s, one), odd), 2);
    };
    int32_t k = 0;
    for (; k + 4 <= count; k += 4) {
        const __m128i* a = reinterpret_cast<const __m128i*>(top + 2 * k);
        const __m128i* b = reinterpret_cast<const __m128i*>(bottom + 2 * k);
        const __m128i first = round(pairSums(_mm_loadu_si128(a), _mm_loadu_si128(b)));
        const __m128i second = round(pairSums(_mm_loadu_si128(a + 1), _mm_loadu_si128(b + 1)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(values + k), _mm_packus_epi16(first, second));
    }
    for (; k < count; ++k) {
        const __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(top + 2 * k));
        const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bottom + 2 * k));
        const int32_t word = _mm_cvtsi128_si32(_mm_packus_epi16(round(pairSums(a, b)), zero));
        __builtin_memcpy(values + k, &word, 4);
    }
}

// Whether the processor has AVX2, for the halving and quartering runs.
bool HasBoxLineAvx2() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}

// HalvingLineVector eight values a step where the processor has AVX2, with the same sums and rounding: each 128-bit
// lane's four pixels are regrouped so that the two pixels of a box sit side by side in every channel, and one
// multiply-add of bytes gives their pair sums. The values a full step does not cover go through the SSE2 form.

// Four values (as 16-bit sums of their four pixels) from eight pixels of each row: lane 0 values 0-1, lane 1 2-3.
__attribute__((target("avx2"))) inline __m256i HalvingSums(const cRGBAPixel* a, const cRGBAPixel* b) {
    // Within a lane: pixels 0 and 1 channel by channel, then pixels 2 and 3.
    const __m256i pairs = _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15, 0, 4, 1, 5, 2, 6, 3, 7,
                                           8, 12, 9, 13, 10, 14, 11, 15);
    const __m256i ones = _mm256_set1_epi8(1);
    const __m256i upper = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a));
    const __m256i lower = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b));
    return _mm256_add_epi16(_mm256_maddubs_epi16(_mm256_shuffle_epi8(upper, pairs), ones),
                            _mm256_maddubs_epi16(_mm256_shuffle_epi8(lower, pairs), ones));
}

// Sums of four divided by four, rounded to nearest with ties to even, as HalvingLineVector does.
__attribute__((target("avx2"))) inline __m256i HalvingRound(__m256i s) {
    const __m256i one = _mm256_set1_epi16(1);
    const __m256i odd = _mm256_and_si256(_mm256_srli_epi16(s, 2), one);
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(s, one), odd), 2);
}

__attribute__((target("avx2"))) void HalvingLineAvx2(const cRGBABlock* image, int32_t c0, int32_t row,
                                                     cRGBAPixel* values, int32_t count) {
    const cRGBAPixel* top = image->Row(row) + c0;
    const cRGBAPixel* bottom = image->Row(row + 1) + c0;
    int32_t k = 0;
    for (; k + 8 <= count; k += 8) {
        const __m256i first = HalvingRound(HalvingSums(top + 2 * k, bottom + 2 * k));
        const __m256i second = HalvingRound(HalvingSums(top + 2 * k + 8, bottom + 2 * k + 8));
        // The pack interleaves the lanes: values 0 1 4 5 | 2 3 6 7, put back in order.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(first, second), _MM_SHUFFLE(3, 1, 2, 0));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(values + k), packed);
    }
    if (k < count) {
        HalvingLineVector(image, c0 + 2 * k, row, values + k, count - k);
    }
}

// Quartering: the 16-bit pair sums (as HalvingSums forms them) of eight pixels down four rows from column at: lane 0
// holds those of the box of pixels 0-3, lane 1 of pixels 4-7. Each sum is at most 8 x 255.
__attribute__((target("avx2"))) inline __m256i QuarteringPairSums(const cRGBAPixel* const rows[4], int32_t at) {
    const __m256i pairs = _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15, 0, 4, 1, 5, 2, 6, 3, 7,
                                           8, 12, 9, 13, 10, 14, 11, 15);
    const __m256i ones = _mm256_set1_epi8(1);
    __m256i sum = _mm256_setzero_si256();
    for (int32_t r = 0; r < 4; ++r) {
        const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[r] + at));
        sum = _mm256_add_epi16(sum, _mm256_maddubs_epi16(_mm256_shuffle_epi8(pixels, pairs), ones));
    }
    return sum;
}

// Sums of sixteen divided by sixteen, rounded to nearest with ties to even: (s + 7 + (s / 16 odd)) / 16. A sum over
// 16 divided in single precision and rounded so is this value, the bytes of WholeBoxAverage on the vector path.
__attribute__((target("avx2"))) inline __m256i QuarteringRound(__m256i s) {
    const __m256i odd = _mm256_and_si256(_mm256_srli_epi16(s, 4), _mm256_set1_epi16(1));
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(s, _mm256_set1_epi16(7)), odd), 4);
}

// Quartering along a row where the processor has AVX2: values[k] is the mean of the 4 x 4 pixels from column c0 + 4k
// of rows row to row + 3 (inside the image), eight values a step; the values a full step does not cover go through
// WholeBoxAverage.
__attribute__((target("avx2"))) void QuarteringLineAvx2(const cRGBABlock* image, int32_t c0, int32_t row, float area,
                                                        cRGBAPixel* values, int32_t count) {
    const cRGBAPixel* const rows[4] = {image->Row(row) + c0, image->Row(row + 1) + c0, image->Row(row + 2) + c0,
                                       image->Row(row + 3) + c0};
    // Values 0 2 4 6 sit in lane 0 and 1 3 5 7 in lane 1 after the pack; this puts them back in order.
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    int32_t k = 0;
    for (; k + 8 <= count; k += 8) {
        const int32_t at = 4 * k;
        const __m256i s0 = QuarteringPairSums(rows, at), s1 = QuarteringPairSums(rows, at + 8);
        const __m256i s2 = QuarteringPairSums(rows, at + 16), s3 = QuarteringPairSums(rows, at + 24);
        // The two pair sums of a box added: lane 0 holds values 0 and 2 (then 4 and 6), lane 1 values 1 and 3.
        const __m256i first = _mm256_add_epi16(_mm256_unpacklo_epi64(s0, s1), _mm256_unpackhi_epi64(s0, s1));
        const __m256i second = _mm256_add_epi16(_mm256_unpacklo_epi64(s2, s3), _mm256_unpackhi_epi64(s2, s3));
        const __m256i packed = _mm256_packus_epi16(QuarteringRound(first), QuarteringRound(second));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(values + k), _mm256_permutevar8x32_epi32(packed, order));
    }
    for (; k < count; ++k)
        values[k] = WholeBoxAverage(image, c0 + 4 * k, c0 + 4 * k + 3, row, row + 3, area, true);
}

// Dense boxes along a row on the vector path where the processor has AVX2: boxes bw x bh over the band of rows
// [row, row + bh) at unit steps, with 255 bw bh below 2^16 so that every box sum fits a 16-bit lane. The band's
// column sums are found once (four 16-bit channels per column), and each box adds bw of them; the sums are exact,
// and they are scaled and rounded as the generic path does, so the bytes are the same.
constexpr int32_t kDenseBoxColumns = 16;
// Zero column sums after the last column, so that the last eight boxes of a run may read past it.
constexpr int32_t kDenseBoxPadding = 8;

// The box sums of columns from `column` on for eight boxes in a row, as 16-bit channels: pixels 0-3, then 4-7.
__attribute__((target("avx2"))) inline void DenseBoxSums(const uint16_t* sums, int32_t column, int32_t bw,
                                                         __m256i* first, __m256i* second) {
    const uint16_t* at = sums + size_t(column) * 4;
    __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 16));
    for (int32_t i = 1; i < bw; ++i) {
        a = _mm256_add_epi16(a, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 4 * i)));
        b = _mm256_add_epi16(b, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 4 * i + 16)));
    }
    *first = a;
    *second = b;
}

// Four 16-bit sums (two pixels) to 32-bit values, scaled by the inverse of the area and rounded to nearest.
__attribute__((target("avx2"))) inline __m256i DenseBoxScaled(__m256 inverse, __m128i channels) {
    return _mm256_cvtps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_cvtepu16_epi32(channels)), inverse));
}

// Eight boxes' sums scaled by the inverse of their area and rounded as PackVector does, stored in order.
__attribute__((target("avx2"))) inline void DenseBoxStore(__m256i first, __m256i second, __m256 inverse,
                                                          cRGBAPixel* values) {
    // Pixels 0 2 | 1 3 and 4 6 | 5 7 after the first packs, 0 2 4 6 | 1 3 5 7 after the second.
    const __m256i low = _mm256_packs_epi32(DenseBoxScaled(inverse, _mm256_castsi256_si128(first)),
                                           DenseBoxScaled(inverse, _mm256_extracti128_si256(first, 1)));
    const __m256i high = _mm256_packs_epi32(DenseBoxScaled(inverse, _mm256_castsi256_si128(second)),
                                            DenseBoxScaled(inverse, _mm256_extracti128_si256(second, 1)));
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(values),
                        _mm256_permutevar8x32_epi32(_mm256_packus_epi16(low, high), order));
}

// One box from `column` on, as PackVector rounds it.
__attribute__((target("avx2"))) cRGBAPixel DenseBox(const uint16_t* sums, int32_t column, int32_t bw, float inverse) {
    __m128i sum = _mm_setzero_si128();
    for (int32_t c = 0; c < bw; ++c)
        sum = _mm_add_epi16(sum, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(sums + size_t(column + c) * 4)));
    return PackVector(_mm_mul_ps(_mm_cvtepi32_ps(_mm_cvtepu16_epi32(sum)), _mm_set1_ps(inverse)));
}

// Boxes from consecutive columns from `column` on, eight at a time; the last few through a scratch row.
__attribute__((target("avx2"))) void DenseBoxRun(const uint16_t* sums, int32_t column, int32_t bw, float scale,
                                                 cRGBAPixel* values, int64_t count) {
    const __m256 inverse = _mm256_set1_ps(scale);
    int64_t k = 0;
    __m256i first, second;
    for (; k + 8 <= count; k += 8) {
        DenseBoxSums(sums, column + int32_t(k), bw, &first, &second);
        DenseBoxStore(first, second, inverse, values + k);
    }
    if (k < count) {
        cRGBAPixel scratch[8];
        DenseBoxSums(sums, column + int32_t(k), bw, &first, &second);
        DenseBoxStore(first, second, inverse, scratch);
        std::copy(scratch, scratch + (count - k), values + k);
    }
}

// values[k] for k = 0, 1, ... count - 1 at left + k, added one step at a time as the generic loop does: transparent
// outside [-1, width], else the box from column clamp(int(left), 0, width - bw).
__attribute__((target("avx2"))) void DenseBoxLineAvx2(const cRGBABlock* image, int32_t row, int32_t bw, int32_t bh,
                                                      float inverse, double left, cRGBAPixel* values, int32_t count) {
    const int32_t w = image->mWidth;
    thread_local std::vector<uint16_t> buffer;
    buffer.resize(size_t(w + kDenseBoxPadding) * 4);
    uint16_t* sums = buffer.data();
    const uint8_t* band = reinterpret_cast<const uint8_t*>(image->Row(row));
    const size_t stride = size_t(w) * 4;
    int32_t i = 0;
    for (; i + 4 <= w; i += 4) {
        const uint8_t* at = band + size_t(i) * 4;
        __m256i column = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)));
        for (int32_t j = 1; j < bh; ++j)
            column = _mm256_add_epi16(
                column, _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + j * stride))));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums + size_t(i) * 4), column);
    }
    for (; i < w; ++i)
        for (int32_t c = 0; c < 4; ++c) {
            uint16_t sum = 0;
            for (int32_t j = 0; j < bh; ++j)
                sum = uint16_t(sum + band[j * stride + size_t(i) * 4 + c]);
            sums[size_t(i) * 4 + c] = sum;
        }
    std::fill(sums + size_t(w) * 4, sums + size_t(w + kDenseBoxPadding) * 4, uint16_t(0));

    const int32_t lastColumn = w - bw;
    int32_t k = 0;
    while (k < count) {
        if (!(left >= 1 && left < 1073741824.0)) {
            values[k++] = left >= -1 && left <= w
                              ? DenseBox(sums, std::clamp(int32_t(left), 0, lastColumn), bw, inverse)
                              : kClear;
            left += 1.0;
            continue;
        }
        // Within one binade [2^(e-1), 2^e) at or above 1, adding 1 is exact: the positions up to the binade's end are
        // left + j, with whole parts t + j and the fraction of left.
        int exponent;
        std::frexp(left, &exponent);
        const int64_t m = std::min<int64_t>(int64_t(std::ceil(std::ldexp(1.0, exponent) - left)), count - k);
        const int32_t t = int32_t(left);
        const bool whole = left == double(t);
        const int64_t dense = std::clamp<int64_t>(int64_t(lastColumn) - t + 1, 0, m);
        DenseBoxRun(sums, t, bw, inverse, values + k, dense);
        if (dense < m) {
            // Past the last column the box stays at it, up to the right edge; beyond it, transparent.
            const cRGBAPixel last = DenseBox(sums, lastColumn, bw, inverse);
            for (int64_t j = dense; j < m; ++j) {
                const int64_t at = t + j;
                values[k + j] = at < w || (at == w && whole) ? last : kClear;
            }
        }
        left += double(m - 1);
        left += 1.0;
        k += int32_t(m);
    }
}

// Accumulates coverage-weighted sums for the capsule average.
struct tCapsuleSums {
    const cRGBABlock* image;
    double sum[4];
    double weight;
};

void AccumulateCoverageSpan(int32_t column, int32_t row, int32_t count, const uint8_t* coverage, void* context) {
    tCapsuleSums* sums = static_cast<tCapsuleSums*>(context);
    assert(row >= 0 && row < sums->image->mHeight && column >= 0 && column + count <= sums->image->mWidth);
    const cRGBAPixel* pixels = sums->image->Row(row) + column;
    for (int32_t i = 0; i < count; ++i) {
        const double e = coverage[i];
        sums->weight += e;
        sums->sum[0] += pixels[i].b * e;
        sums->sum[1] += pixels[i].g * e;
        sums->sum[2] += pixels[i].r * e;
        sums->sum[3] += pixels[i].a * e;
    }
}

struct tCapsuleSumsVector {
    const cRGBABlock* image;
    __m128 sum;
    int64_t weight;
};

void AccumulateCoverageSpanVector(int32_t column, int32_t row, int32_t count, const uint8_t* coverage, void* context) {
    tCapsuleSumsVector* sums = static_cast<tCapsuleSumsVector*>(context);
    assert(row >= 0 && row < sums->image->mHeight && column >= 0 && column + count <= sums->image->mWidth);
    const cRGBAPixel* pixels = sums->image->Row(row) + column;
    for (int32_t i = 0; i < count; ++i) {
        sums->weight += coverage[i];
        sums->sum = _mm_add_ps(sums->sum, _mm_mul_ps(_mm_set1_ps(float(coverage[i])), PixelVector(pixels[i])));
    }
}

cRGBAPixel SampleCapsuleAveragePlain(const cRGBABlock* image, double x0, double y0, double x1, double y1, double a,
                                     double b) {
    const double radiusEnd = std::max(std::fabs(a) / 2, 1.0);
    const double radiusStart = std::max(std::fabs(b) / 2, 1.0);
    tCapsuleSums sums = {image, {0, 0, 0, 0}, 0};
    ScanCapsule(image, x0, y0, radiusStart, x1, y1, radiusEnd, AccumulateCoverageSpan, nullptr, &sums);
    if (sums.weight == 0)
        return kClear;
    return {uint8_t(sums.sum[0] / sums.weight), uint8_t(sums.sum[1] / sums.weight), uint8_t(sums.sum[2] / sums.weight),
            uint8_t(sums.sum[3] / sums.weight)};
}

cRGBAPixel SampleCapsuleAverageVector(const cRGBABlock* image, double x0, double y0, double x1, double y1, double a,
                                      double b) {
    const double g = std::max(std::fabs(a) / 2, 0.6);
    const double k = std::max(std::fabs(b) / 2, 0.6);
    const double left = std::min(x0 - g, x1 - k), right = std::max(x0 + g, x1 + k);
    const double top = std::min(y0 - g, y1 - k), bottom = std::max(y0 + g, y1 + k);
    if (!(left <= right && top <= bottom))
        return kClear;
    const bool inside = left >= 0 && top >= 0 && right <= image->mWidth && bottom <= image->mHeight;
    if (!inside && (right <= 0 || bottom <= 0 || left >= image->mWidth || top >= image->mHeight))
        return kClear;
    tCapsuleSumsVector sums = {image, _mm_setzero_ps(), 0};
    ScanCapsule(image, x0, y0, g, x1, y1, k, AccumulateCoverageSpanVector, nullptr, &sums);
    double divisor = double(sums.weight);
    if (!inside) {
        const double d = std::hypot(x1 - x0, y1 - y0);
        divisor = std::max(divisor, std::trunc((d * (g + k) + g * g * 1.5707963267948966) * 255.0));
    }
    if (divisor <= 0)
        return kClear;
    return PackVector(_mm_div_ps(sums.sum, _mm_set1_ps(float(divisor))));
}

// A box of one pixel (footprints up to a pixel, as when a picture is enlarged) at the float position (fx, fy) wholly
// inside the image: its top-left pixel and its column and row weights, as BoxAxis gives them. False for a box that
// reaches an edge, which the general path takes.
struct cUnitBox {
    int32_t c0, r0;
    float cw0, cw1, rw0, rw1;
};

inline bool UnitBoxGeometry(const cRGBABlock* image, float fx, float fy, cUnitBox* box) {
    const float startX = fx - 0.5f;
    const float startY = fy - 0.5f;
    if (!(startX >= 0.0f) || !(startY >= 0.0f) || !(startX + 1.0f < float(image->mWidth)) ||
        !(startY + 1.0f < float(image->mHeight)))
        return false;
    box->c0 = int32_t(startX);
    box->r0 = int32_t(startY);
    const float endX = startX + 1.0f;
    const float endY = startY + 1.0f;
    if (int32_t(endX) != box->c0 + 1 || int32_t(endY) != box->r0 + 1)
        return false;
    box->cw0 = 1.0f - (startX - float(box->c0));
    box->cw1 = endX - float(box->c0 + 1);
    box->rw0 = 1.0f - (startY - float(box->r0));
    box->rw1 = endY - float(box->r0 + 1);
    return true;
}

// The vector path's average of the box: the same operations as SampleBoxAverageVector in the same order (a weight of
// 0 adds an exact 0 where the general path skips the term, and the division by the area of 1 changes nothing), so
// the bytes are the same.
inline cRGBAPixel UnitBoxAverageVector(const cRGBABlock* image, const cUnitBox& box) {
    // Both pixels of a row in one load; four transparent pixels average to transparent.
    const __m128i top = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(image->Row(box.r0) + box.c0));
    const __m128i bottom = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(image->Row(box.r0 + 1) + box.c0));
    const __m128i zero = _mm_setzero_si128();
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_unpacklo_epi64(top, bottom), zero)) == 0xFFFF)
        return cRGBAPixel{};
    const __m128i topWords = _mm_unpacklo_epi8(top, zero);
    const __m128i bottomWords = _mm_unpacklo_epi8(bottom, zero);
    const __m128 topLeft = _mm_cvtepi32_ps(_mm_unpacklo_epi16(topWords, zero));
    const __m128 topRight = _mm_cvtepi32_ps(_mm_unpackhi_epi16(topWords, zero));
    const __m128 bottomLeft = _mm_cvtepi32_ps(_mm_unpacklo_epi16(bottomWords, zero));
    const __m128 bottomRight = _mm_cvtepi32_ps(_mm_unpackhi_epi16(bottomWords, zero));
    const __m128 cw0 = _mm_set1_ps(box.cw0);
    const __m128 cw1 = _mm_set1_ps(box.cw1);
    const __m128 topSum = _mm_add_ps(_mm_mul_ps(cw0, topLeft), _mm_mul_ps(cw1, topRight));
    const __m128 bottomSum = _mm_add_ps(_mm_mul_ps(cw0, bottomLeft), _mm_mul_ps(cw1, bottomRight));
    return PackVector(
        _mm_add_ps(_mm_mul_ps(_mm_set1_ps(box.rw0), topSum), _mm_mul_ps(_mm_set1_ps(box.rw1), bottomSum)));
}

// One box of the line: the one-pixel form when it lies inside, else the general one.
inline cRGBAPixel UnitOrGeneralBox(const cRGBABlock* image, double x, double y, double width, double height) {
    cUnitBox box;
    if (UnitBoxGeometry(image, float(x), float(y), &box))
        return UnitBoxAverageVector(image, box);
    return SampleBoxAverage(image, x, y, width, height);
}

// The four channels of two pixels (the low 8 bytes) as floats, for UnitBoxLineAvx2.
__attribute__((target("avx2"))) inline __m256 UnitPairPixels(__m128i words) {
    return _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(words));
}

// A line of one-pixel boxes where the processor has AVX2: two boxes at a time, the geometry of both (x and y of each)
// in one vector and their averages in one 128-bit lane each, with the operations of UnitBoxGeometry and
// UnitBoxAverageVector, so the bytes are the same; a pair with a box at an edge goes one box at a time.
__attribute__((target("avx2"))) void UnitBoxLineAvx2(const cRGBABlock* image, double x, double y, double width,
                                                     double height, double stepx, double stepy, cRGBAPixel* values,
                                                     int32_t count) {
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 zeroFloat = _mm_setzero_ps();
    const __m128 limit =
        _mm_setr_ps(float(image->mWidth), float(image->mHeight), float(image->mWidth), float(image->mHeight));
    const __m128i oneInt = _mm_set1_epi32(1);
    const __m128i zero = _mm_setzero_si128();
    const __m256i columnWeights = _mm256_setr_epi32(0, 0, 0, 0, 2, 2, 2, 2);
    const __m256i rowWeights = _mm256_setr_epi32(1, 1, 1, 1, 3, 3, 3, 3);
    int32_t k = 0;
    for (; k + 1 < count; k += 2) {
        const double nextX = x + stepx;
        const double nextY = y + stepy;
        // x and y of both boxes: [ax, ay, bx, by].
        const __m128 position = _mm_movelh_ps(_mm_cvtpd_ps(_mm_setr_pd(x, y)), _mm_cvtpd_ps(_mm_setr_pd(nextX, nextY)));
        const __m128 start = _mm_sub_ps(position, half);
        const __m128 end = _mm_add_ps(start, one);
        const __m128i first = _mm_cvttps_epi32(start);
        const __m128 inside = _mm_and_ps(_mm_cmpge_ps(start, zeroFloat), _mm_cmplt_ps(end, limit));
        const __m128i next = _mm_cmpeq_epi32(_mm_cvttps_epi32(end), _mm_add_epi32(first, oneInt));
        if (_mm_movemask_ps(_mm_and_ps(inside, _mm_castsi128_ps(next))) != 0xF) {
            values[k] = UnitOrGeneralBox(image, x, y, width, height);
            values[k + 1] = UnitOrGeneralBox(image, nextX, nextY, width, height);
            x = nextX + stepx;
            y = nextY + stepy;
            continue;
        }
        x = nextX + stepx;
        y = nextY + stepy;
        const __m128 firstFloat = _mm_cvtepi32_ps(first);
        const __m128 weight0 = _mm_sub_ps(one, _mm_sub_ps(start, firstFloat));
        const __m128 weight1 = _mm_sub_ps(end, _mm_add_ps(firstFloat, one));
        alignas(16) int32_t corner[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(corner), first);
        const cRGBAPixel* aTop = image->Row(corner[1]) + corner[0];
        const cRGBAPixel* aBottom = image->Row(corner[1] + 1) + corner[0];
        const cRGBAPixel* bTop = image->Row(corner[3]) + corner[2];
        const cRGBAPixel* bBottom = image->Row(corner[3] + 1) + corner[2];
        // [a left, b left, a right, b right] of the top row, and of the bottom row.
        const __m128i tops = _mm_unpacklo_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(aTop)),
                                                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bTop)));
        const __m128i bottoms = _mm_unpacklo_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(aBottom)),
                                                   _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bBottom)));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(tops, bottoms), zero)) == 0xFFFF) {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(values + k), zero);
            continue;
        }
        const __m256 column0 = _mm256_permutevar8x32_ps(_mm256_castps128_ps256(weight0), columnWeights);
        const __m256 column1 = _mm256_permutevar8x32_ps(_mm256_castps128_ps256(weight1), columnWeights);
        const __m256 row0 = _mm256_permutevar8x32_ps(_mm256_castps128_ps256(weight0), rowWeights);
        const __m256 row1 = _mm256_permutevar8x32_ps(_mm256_castps128_ps256(weight1), rowWeights);
        const __m256 topSum = _mm256_add_ps(_mm256_mul_ps(column0, UnitPairPixels(tops)),
                                            _mm256_mul_ps(column1, UnitPairPixels(_mm_srli_si128(tops, 8))));
        const __m256 bottomSum = _mm256_add_ps(_mm256_mul_ps(column0, UnitPairPixels(bottoms)),
                                               _mm256_mul_ps(column1, UnitPairPixels(_mm_srli_si128(bottoms, 8))));
        const __m256 sum = _mm256_add_ps(_mm256_mul_ps(row0, topSum), _mm256_mul_ps(row1, bottomSum));
        const __m256i words = _mm256_cvtps_epi32(sum);
        const __m128i packed =
            _mm_packus_epi16(_mm_packs_epi32(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1)), zero);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(values + k), packed);
    }
    if (k < count)
        values[k] = UnitOrGeneralBox(image, x, y, width, height);
}

} // namespace

cRGBAPixel SampleBoxAverage(const cRGBABlock* image, double x, double y, double width, double height) {
    if (!Usable(image))
        return kClear;
    tAxis<float> columns, rows;
    float area;
    if (!BoxGeometry(image, x, y, width, height, &columns, &rows, &area))
        return kClear;
    assert(columns.low >= 0 && columns.high < image->mWidth && rows.low >= 0 && rows.high < image->mHeight);
    if (nOS::UseSSE())
        return SampleBoxAverageVector(image, columns, rows, area);
    return SampleBoxAveragePlain(image, columns, rows, area);
}

void SampleBoxAverageLine(const cRGBABlock* image, double x, double y, double width, double height, double stepx,
                          double stepy, cRGBAPixel* values, int32_t count) {
    if (count <= 0)
        return;
    // Along a row every box has the same rows: their geometry is found once, and boxes on whole pixels are summed
    // as integers.
    if (stepy == 0 && Usable(image)) {
        const float fy = float(y);
        const float fw = BoxSize(float(width)), fh = BoxSize(float(height));
        tAxis<float> rows;
        if (!std::isfinite(fy) || !std::isfinite(fw) || !std::isfinite(fh) ||
            !BoxAxis<float>(fy, fh, image->mHeight, kEdgeFloat, kEdgeFloat, &rows)) {
            std::fill(values, values + count, kClear);
            return;
        }
        const float area = fw * fh;
        const bool vector = nOS::UseSSE();
        int32_t r0 = 0, r1 = -1;
        const bool wholeRows = WholeRange(rows, &r0, &r1);
        // Whole-pixel widths over whole rows: a box that starts on a column and ends before the last one covers
        // exactly fw columns from its start, each weighing 1.
        const bool wholeWidths = wholeRows && r0 <= r1 && fw <= float(kWholeBoxLimit) && fw == std::floor(fw) &&
                                 int64_t(fw) * (r1 - r0 + 1) <= kWholeBoxLimit;
        const float limit = float(image->mWidth);
        // Halving (2 x 2 boxes two columns apart over two whole rows): while the boxes start on whole columns inside
        // the image, a run of them at once. Whole positions below 2^23 step exactly in both precisions.
        const bool halving = vector && wholeWidths && fw == 2 && fh == 2 && r1 == r0 + 1 && stepx == 2;
        // Quartering (4 x 4 boxes four columns apart over four whole rows) likewise, where the processor has AVX2.
        const bool quartering =
            vector && wholeWidths && fw == 4 && fh == 4 && r1 == r0 + 3 && stepx == 4 && HasBoxLineAvx2();
        for (int32_t k = 0; k < count; ++k, x += stepx) {
            const float fx = float(x);
            if (wholeWidths) {
                const float start = fx - fw / 2;
                if (start >= 0 && start + fw < limit && start == std::floor(start)) {
                    const int32_t c0 = int32_t(start);
                    if (halving && x < 8388608.0 && x == std::floor(x)) {
                        // Every box up to the one that ends before the last column: c0 + 2j + 2 < width.
                        const int32_t run = std::min(count - k, (image->mWidth - 3 - c0) / 2 + 1);
                        if (HasBoxLineAvx2()) {
                            HalvingLineAvx2(image, c0, r0, values + k, run);
                        } else {
                            HalvingLineVector(image, c0, r0, values + k, run);
                        }
                        k += run - 1;
                        x += 2.0 * (run - 1);
                        continue;
                    }
                    if (quartering && x < 8388608.0 && x == std::floor(x)) {
                        // Every box up to the one that ends before the last column: c0 + 4j + 4 < width.
                        const int32_t run = std::min(count - k, (image->mWidth - 5 - c0) / 4 + 1);
                        QuarteringLineAvx2(image, c0, r0, area, values + k, run);
                        k += run - 1;
                        x += 4.0 * (run - 1);
                        continue;
                    }
                    values[k] = WholeBoxAverage(image, c0, c0 + int32_t(fw) - 1, r0, r1, area, vector);
                    continue;
                }
            }
            tAxis<float> columns;
            if (!std::isfinite(fx) || !BoxAxis<float>(fx, fw, image->mWidth, kEdgeFloat, 0.0f, &columns)) {
                values[k] = kClear;
                continue;
            }
            int32_t c0, c1;
            if (wholeRows && WholeRange(columns, &c0, &c1) && int64_t(c1 - c0 + 1) * (r1 - r0 + 1) <= kWholeBoxLimit)
                values[k] = c1 < c0 || r1 < r0 ? kClear : WholeBoxAverage(image, c0, c1, r0, r1, area, vector);
            else if (vector)
                values[k] = SampleBoxAverageVector(image, columns, rows, area);
            else
                values[k] = SampleBoxAveragePlain(image, columns, rows, area);
        }
        return;
    }
    // Boxes of one pixel (a picture enlarged or turned): inside the image each is the 2 x 2 weighted sum, worked out
    // here without the general geometry, two at a time where the processor has AVX2.
    const bool unit = Usable(image) && nOS::UseSSE() && std::isfinite(width) && std::isfinite(height) &&
                      BoxSize(float(width)) == 1.0f && BoxSize(float(height)) == 1.0f;
    if (unit && HasBoxLineAvx2()) {
        UnitBoxLineAvx2(image, x, y, width, height, stepx, stepy, values, count);
        return;
    }
    for (int32_t k = 0; k < count; ++k) {
        values[k] = unit ? UnitOrGeneralBox(image, x, y, width, height) : SampleBoxAverage(image, x, y, width, height);
        x += stepx;
        y += stepy;
    }
}

void SampleBoxLine(const cRGBABlock* image, double x, double y, double width, double height, double stepx, double stepy,
                   cRGBAPixel* values, int32_t count) {
    if (count <= 0)
        return;
    if (!Usable(image)) {
        std::fill(values, values + count, kClear);
        return;
    }
    const int32_t w = image->mWidth, h = image->mHeight;
    const double edge = double(kEdgeFloat);
    // Whole-pixel sizes, cut to the image so that every box lies inside it.
    const double columnsWanted = std::ceil(width - edge), rowsWanted = std::ceil(height - edge);
    const int32_t bw = columnsWanted >= 1 ? int32_t(std::min(columnsWanted, double(w))) : 1;
    const int32_t bh = rowsWanted >= 1 ? int32_t(std::min(rowsWanted, double(h))) : 1;
    const int32_t n = bw * bh;
    const bool vector = nOS::UseSSE();
    const float inverse = 1.0f / float(n);
    double left = x - bw / 2.0 + edge;
    double top = y - bh / 2.0 + edge;
    // Along a row the boxes share their rows: prefix sums of the band's column sums give each box's sum at once. The
    // sums are exact integers, as the single-precision sums of the vector path are while they stay below 2^24.
    if (stepy == 0 && count >= 16 && (!vector || 255.0 * n < 16777216.0)) {
        if (!(top >= -1 && top <= h)) {
            std::fill(values, values + count, kClear);
            return;
        }
        const int32_t row = std::clamp(int32_t(top), 0, h - bh);
        if (vector && stepx == 1 && bw <= kDenseBoxColumns && 255 * n < 65536 && HasBoxLineAvx2()) {
            DenseBoxLineAvx2(image, row, bw, bh, inverse, left, values, count);
            return;
        }
        // The band's total stays below 2^31 on the vector path (checked above) and for most bands on the plain one:
        // 32-bit lanes, four channels at once.
        if (255.0 * double(bh) * double(w) < 2147483648.0) {
            std::vector<int32_t> prefix(size_t(w + 1) * 4, 0);
            const __m128i zero = _mm_setzero_si128();
            __m128i running = zero;
            for (int32_t i = 0; i < w; ++i) {
                __m128i column = zero;
                for (int32_t j = row; j < row + bh; ++j) {
                    int32_t word;
                    __builtin_memcpy(&word, image->Row(j) + i, 4);
                    column = _mm_add_epi32(column,
                                           _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(word), zero), zero));
                }
                running = _mm_add_epi32(running, column);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(&prefix[size_t(i + 1) * 4]), running);
            }
            for (int32_t k = 0; k < count; ++k, left += stepx) {
                if (!(left >= -1 && left <= w)) {
                    values[k] = kClear;
                    continue;
                }
                const int32_t column = std::clamp(int32_t(left), 0, w - bw);
                const __m128i sum =
                    _mm_sub_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&prefix[size_t(column + bw) * 4])),
                                  _mm_loadu_si128(reinterpret_cast<const __m128i*>(&prefix[size_t(column) * 4])));
                if (vector) {
                    values[k] = PackVector(_mm_mul_ps(_mm_cvtepi32_ps(sum), _mm_set1_ps(inverse)));
                } else {
                    int32_t sums[4];
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(sums), sum);
                    values[k] = {uint8_t(sums[0] / n), uint8_t(sums[1] / n), uint8_t(sums[2] / n),
                                 uint8_t(sums[3] / n)};
                }
            }
            return;
        }
        std::vector<int64_t> prefix(size_t(w + 1) * 4, 0);
        for (int32_t j = row; j < row + bh; ++j) {
            const cRGBAPixel* pixels = image->Row(j);
            for (int32_t i = 0; i < w; ++i) {
                int64_t* column = &prefix[size_t(i + 1) * 4];
                column[0] += pixels[i].b;
                column[1] += pixels[i].g;
                column[2] += pixels[i].r;
                column[3] += pixels[i].a;
            }
        }
        for (size_t i = 4; i < prefix.size(); ++i)
            prefix[i] += prefix[i - 4];
        for (int32_t k = 0; k < count; ++k, left += stepx) {
            if (!(left >= -1 && left <= w)) {
                values[k] = kClear;
                continue;
            }
            const int32_t column = std::clamp(int32_t(left), 0, w - bw);
            const int64_t* start = &prefix[size_t(column) * 4];
            const int64_t* end = &prefix[size_t(column + bw) * 4];
            int64_t sum[4];
            for (int32_t c = 0; c < 4; ++c)
                sum[c] = end[c] - start[c];
            if (vector) {
                const __m128 total = _mm_set_ps(float(sum[3]), float(sum[2]), float(sum[1]), float(sum[0]));
                values[k] = PackVector(_mm_mul_ps(total, _mm_set1_ps(inverse)));
            } else {
                values[k] = {uint8_t(sum[0] / n), uint8_t(sum[1] / n), uint8_t(sum[2] / n), uint8_t(sum[3] / n)};
            }
        }
        return;
    }
    for (int32_t k = 0; k < count; ++k, left += stepx, top += stepy) {
        if (!(left >= -1 && left <= w && top >= -1 && top <= h)) {
            values[k] = kClear;
            continue;
        }
        const int32_t column = std::clamp(int32_t(left), 0, w - bw);
        const int32_t row = std::clamp(int32_t(top), 0, h - bh);
        if (vector) {
            __m128 sum = _mm_setzero_ps();
            for (int32_t j = 0; j < bh; ++j) {
                const cRGBAPixel* pixels = image->Row(row + j) + column;
                for (int32_t i = 0; i < bw; ++i)
                    sum = _mm_add_ps(sum, PixelVector(pixels[i]));
            }
            values[k] = PackVector(_mm_mul_ps(sum, _mm_set1_ps(inverse)));
        } else {
            int64_t sum[4] = {0, 0, 0, 0};
            for (int32_t j = 0; j < bh; ++j) {
                const cRGBAPixel* pixels = image->Row(row + j) + column;
                for (int32_t i = 0; i < bw; ++i) {
                    sum[0] += pixels[i].b;
                    sum[1] += pixels[i].g;
                    sum[2] += pixels[i].r;
                    sum[3] += pixels[i].a;
                }
            }
            values[k] = {uint8_t(sum[0] / n), uint8_t(sum[1] / n), uint8_t(sum[2] / n), uint8_t(sum[3] / n)};
        }
    }
}

int32_t SampleMaskBoxAverage(const cMask8Block* mask, double x, double y, double width, double height) {
    if (mask == nullptr || mask->mSamples == nullptr || mask->mWidth <= 0 || mask->mHeight <= 0)
        return 0;
    const double w = BoxSize(width), h = BoxSize(height);
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w) || !std::isfinite(h))
        return 0;
    tAxis<double> columns, rows;
    if (!BoxAxis<double>(x, w, mask->mWidth, kEdgeDouble, 0.0, &columns) ||
        !BoxAxis<double>(y, h, mask->mHeight, kEdgeDouble, kEdgeDouble, &rows))
        return 0;
    double sum = 0;
    for (int32_t j = rows.low; j <= rows.high; ++j) {
        const double rowWeight = AxisWeight(rows, j);
        if (rowWeight == 0)
            continue;
        const uint8_t* samples = mask->Row(j);
        double rowSum = 0;
        for (int32_t i = columns.low; i <= columns.high; ++i)
            rowSum += AxisWeight(columns, i) * samples[i];
        sum += rowWeight * rowSum;
    }
    return std::clamp(int32_t(sum / (w * h) + kEdgeDouble), 0, 255);
}

cRGBAPixel SampleCapsuleAverage(const cRGBABlock* image, double x0, double y0, double x1, double y1, double a,
                                double b) {
    if (!Usable(image))
        return kClear;
    if (nOS::UseSSE())
        return SampleCapsuleAverageVector(image, x0, y0, x1, y1, a, b);
    return SampleCapsuleAveragePlain(image, x0, y0, x1, y1, a, b);
}
