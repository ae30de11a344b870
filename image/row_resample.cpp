/*
 * Resamples and blends single rows of four-byte pixels: bilinear sampling between two rows, linear
 * stretching, area and box shrinking, opacity mixing. The global functions settle the trivial
 * cases themselves, then choose a plain or a vector worker through nOS::UseSSE(). The nRowPlan
 * forms compute the column indices and weights once and reuse them for many rows. For bilinear
 * work the order is Clear, Add for the spans, Finish, then ConvertRowToFloat on both rows, then
 * SampleRowPair or SampleRowPairs; for area work Plan comes before ResampleArea. These forms take
 * AVX2 or narrower code through UseWideKernels, which reads the one shared mutable flag,
 * gWideKernels.
 */
#include "image/row_resample.h"

#include <immintrin.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "foundation/system_info.h"
#include "image/internal/blend_arithmetic.h"
#include "image/internal/row_plan.h"

// The plain forms work byte by byte (integer fixed point where they can); the vector twins hold one pixel as four
// single-precision lanes. A neighbour whose weight is zero is never read, so a row that ends at the end of its
// block is safe whenever the last pixel is sampled exactly.

namespace {

using nBlendArithmetic::Bytes;

// One pixel as four 32-bit integer lanes (b, g, r, a).
inline __m128i LoadPixelLanes(const cRGBAPixel* p) {
    // The copy through a word reads exactly four bytes at any alignment, so the last pixel of a
    // block can be loaded without touching what follows it.
    uint32_t word;
    std::memcpy(&word, p, 4);
    __m128i zero = _mm_setzero_si128();
    __m128i v = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int32_t(word)), zero);
    return _mm_unpacklo_epi16(v, zero);
}

// One pixel as four float lanes.
inline __m128 LoadPixelFloats(const cRGBAPixel* p) {
    return _mm_cvtepi32_ps(LoadPixelLanes(p));
}

// Four float lanes rounded to nearest (ties to even) and saturated to bytes.
inline void StorePixel(cRGBAPixel* p, __m128 v) {
    // The conversion follows the current SSE rounding mode, which is nearest-even by default: 2.5
    // becomes 2 and 3.5 becomes 4. The two packs then clamp, so -3 is stored as 0 and 300 as 255.
    __m128i i = _mm_cvtps_epi32(v);
    i = _mm_packs_epi32(i, i);
    i = _mm_packus_epi16(i, i);
    uint32_t word = uint32_t(_mm_cvtsi128_si32(i));
    std::memcpy(p, &word, 4);
}

// Samples count pixels from two rows, starting at position x and moving by step, with fy as the
// weight of rowB. Positions must not be negative, because the cast to int32_t truncates toward
// zero and equals a floor only from zero up. With x = 2.25 and fy = 0.5, k is 2, fx is 0.25, and
// the four weights are 0.375, 0.125, 0.375 and 0.125, which sum to 1.
void SampleRowPairPlain(const cRGBAPixel* rowA, const cRGBAPixel* rowB, cRGBAPixel* output, float x, float fy,
                        float step, int32_t count) {
    uint8_t* out = Bytes(output);
    // The position is accumulated rather than computed as x + i * step, so float rounding carries
    // from pixel to pixel. cBilinearColumns::Add repeats the same accumulation to arrive at the
    // same positions; a change here has to be made there too.
    for (int32_t i = 0; i < count; ++i, x += step, out += 4) {
        int32_t k = int32_t(x);
        float fx = x - float(k);
        float w00 = (1.0f - fy) * (1.0f - fx);
        float w01 = (1.0f - fy) * fx;
        float w10 = fy * (1.0f - fx);
        float w11 = fy * fx;
        const uint8_t* a0 = Bytes(rowA + k);
        const uint8_t* b0 = Bytes(rowB + k);
        for (int32_t c = 0; c < 4; ++c) {
            // Terms of zero weight add nothing, so their pixels are left unread.
            float sum = fy != 1.0f ? float(a0[c]) * w00 : 0.0f;
            if (fx != 0.0f && fy != 1.0f) {
                sum += float(a0[4 + c]) * w01;
            }
            if (fy != 0.0f) {
                sum += float(b0[c]) * w10;
                if (fx != 0.0f) {
                    sum += float(b0[4 + c]) * w11;
                }
            }
            // Adding a half and truncating rounds halves up, so 2.5 gives 3, where StorePixel in
            // the vector form gives 2. The sum cannot be negative, since the weights and the bytes
            // are not.
            out[c] = uint8_t(int32_t(sum + 0.5f));
        }
    }
}

// Computes the same four weights as the plain form, once per pixel, and applies them to all four
// channels together. At fy = 1 rowA is not read, and at fy = 0 rowB is not read, so the unused row
// need not hold valid pixels.
void SampleRowPairVector(const cRGBAPixel* rowA, const cRGBAPixel* rowB, cRGBAPixel* output, float x, float fy,
                         float step, int32_t count) {
    const __m128 zero = _mm_setzero_ps();
    for (int32_t i = 0; i < count; ++i, x += step) {
        int32_t k = int32_t(x);
        float fx = x - float(k);
        __m128 sum = zero;
        if (fy != 1.0f) {
            sum = _mm_mul_ps(LoadPixelFloats(rowA + k), _mm_set1_ps((1.0f - fy) * (1.0f - fx)));
            if (fx != 0.0f) {
                sum = _mm_add_ps(sum, _mm_mul_ps(LoadPixelFloats(rowA + k + 1), _mm_set1_ps((1.0f - fy) * fx)));
            }
        }
        if (fy != 0.0f) {
            sum = _mm_add_ps(sum, _mm_mul_ps(LoadPixelFloats(rowB + k), _mm_set1_ps(fy * (1.0f - fx))));
            if (fx != 0.0f) {
                sum = _mm_add_ps(sum, _mm_mul_ps(LoadPixelFloats(rowB + k + 1), _mm_set1_ps(fy * fx)));
            }
        }
        StorePixel(output + i, sum);
    }
}

// Maps the ends of the output onto the ends of the source and interpolates between them. Both
// counts must be at least 2: n - 1 is a divisor and each blend needs a right neighbour.
// ResampleRowLinear filters out the smaller counts.
void ResampleRowLinearPlain(const cRGBAPixel* source, cRGBAPixel* output, int32_t m, int32_t n) {
    // 16.16 fixed point; 64 bits so that long rows cannot overflow.
    const int64_t step = (int64_t(m) * 65536 - 65537) / (n - 1);
    const uint8_t* src = Bytes(source);
    uint8_t* out = Bytes(output);
    for (int32_t i = 1; i <= n - 2; ++i) {
        int64_t p = step * i;
        const uint8_t* c0 = src + (p >> 16) * 4;
        // Only the top eight bits of the fraction serve as weight. With a step of 32767 the first
        // inner pixel gets g = 127, and blending 0 with 200 gives (127 * 200 + 127) >> 8 = 99.
        int32_t g = int32_t((p >> 8) & 255);
        for (int32_t c = 0; c < 4; ++c) {
            // Arithmetic shift: floor division of a negative difference.
            out[i * 4 + c] = uint8_t(c0[c] + ((g * (c0[4 + c] - c0[c]) + 127) >> 8));
        }
    }
    // The two ends are copied rather than interpolated, so they come out exact. For n = 2 the loop
    // above does nothing and these copies are the whole result.
    output[0] = source[0];
    output[n - 1] = source[m - 1];
}

// The float twin of the fixed-point form. It computes each position from i, so rounding does not
// build up along the row, and it produces the end pixels through the same formula as the others.
// It needs n of at least 2, as last is a divisor.
void ResampleRowLinearVector(const cRGBAPixel* source, cRGBAPixel* output, int32_t m, int32_t n) {
    // The small amount taken off keeps the last position just below m - 1. Once m - 1 exceeds 256
    // the float spacing is too coarse and the subtraction rounds away, so the last position can
    // reach m - 1 itself; the clamp of k and the test of k + 1 below cover that case.
    const float span = float(m - 1) - 0.00001f;
    const float last = float(n - 1);
    for (int32_t i = 0; i < n; ++i) {
        float x = float(i) * span / last;
        int32_t k = std::min(int32_t(x), m - 1);
        float f = x - float(k);
        __m128 c0 = LoadPixelFloats(source + k);
        __m128 v = c0;
        // The neighbour is read only with a weight, and never past the last source pixel.
        if (f != 0.0f && k + 1 < m) {
            v = _mm_add_ps(c0, _mm_mul_ps(_mm_sub_ps(LoadPixelFloats(source + k + 1), c0), _mm_set1_ps(f)));
        }
        StorePixel(output + i, v);
    }
}

// Averages the stretch of source pixels that each output pixel covers, with fractional weights for
// the pixels at both ends. It relies on m being greater than n: r is then at least 65536, so a
// span ends at a later pixel than it starts and the first and end pixels are distinct.
void ShrinkRowAreaPlain(const cRGBAPixel* source, cRGBAPixel* output, int32_t m, int32_t n) {
    // Source pixels per output pixel in 16.16 fixed point. For m = 5 and n = 2 it is 163840, or
    // 2.5; the first span then has s = 0, c = 0, d = 2 and u = 128, meaning pixels 0 and 1 whole
    // and half of pixel 2.
    const int64_t r = int64_t(m) * 65536 / n;
    const uint8_t* src = Bytes(source);
    uint8_t* out = Bytes(output);
    for (int32_t i = 0; i < n; ++i, out += 4) {
        int64_t a0 = r * i;
        int64_t a1 = r * (i + 1);
        int64_t s = a0 >> 16;
        int64_t d = a1 >> 16;
        uint32_t c = uint32_t((a0 >> 8) & 255);
        uint32_t u = uint32_t((a1 >> 8) & 255);
        uint32_t sum[4];
        for (int32_t b = 0; b < 4; ++b) {
            // The first pixel counts only from the start fraction on, hence 256 - c. Each weighted
            // term is brought back to byte scale at once, so the sums hold plain channel totals to
            // which whole pixels are added unscaled.
            sum[b] = (src[s * 4 + b] * (256 - c) + 127) >> 8;
        }
        for (int64_t j = s + 1; j < d; ++j) {
            for (int32_t b = 0; b < 4; ++b) {
                sum[b] += src[j * 4 + b];
            }
        }
        // With no end fraction the end pixel has no weight (and may lie past the row): it is not read.
        if (u != 0) {
            for (int32_t b = 0; b < 4; ++b) {
                sum[b] += (src[d * 4 + b] * u + 127) >> 8;
            }
        }
        // A span whose alpha total is zero is written as four zero bytes, whatever its colour
        // channels hold.
        if (sum[3] == 0) {
            std::memset(out, 0, 4);
            continue;
        }
        // The reciprocal of the span length, whose unit is 1/256 pixel, scaled so that a shift by
        // 16 completes the division. For a span of 2.5 pixels it is 16777216 / 640 = 26214; a
        // channel of 100 throughout sums to 250, and (250 * 26214 + 32767) >> 16 gives 100 again.
        uint64_t k = 16777216 / uint64_t(d * 256 + u - c - s * 256);
        for (int32_t b = 0; b < 4; ++b) {
            out[b] = uint8_t(std::min<uint64_t>((sum[b] * k + 32767) >> 16, 255));
        }
    }
}

// The float twin of the area form. Each span starts where the previous one ended, so neighbouring
// outputs share a split pixel without gap or overlap: at a ratio of 2.5 the first output takes
// weights 1, 1, 0.5 and the second 0.5, 1, 1. cAreaColumns::Plan derives its spans with the same
// arithmetic, so the two must change together.
void ShrinkRowAreaVector(const cRGBAPixel* source, cRGBAPixel* output, int32_t m, int32_t n) {
    const float b = float(m) / float(n);
    const __m128 divisor = _mm_set1_ps(b);
    // The bias lifts exact halves over the tie: a mean of 2.5 becomes 2.51 and is stored as 3,
    // where nearest-even rounding alone would give 2. HalveRow and AverageGroups round halves up
    // and so agree with it.
    const __m128 bias = _mm_set1_ps(0.01f);
    float start = 0.0f;
    for (int32_t i = 0; i < n; ++i) {
        // The end is kept inside the row: rounding of b × n may land just past it.
        float end = std::min(b * float(i + 1), float(m));
        int32_t s = int32_t(start);
        int32_t d = int32_t(end);
        float fs = start - float(s);
        float fe = end - float(d);
        __m128 sum;
        // Float rounding can leave both ends of a span in one source pixel; that pixel then takes
        // the width of the span as its only weight.
        if (d <= s) {
            sum = _mm_mul_ps(LoadPixelFloats(source + s), _mm_set1_ps(fe - fs));
        } else {
            sum = _mm_mul_ps(LoadPixelFloats(source + s), _mm_set1_ps(1.0f - fs));
            for (int32_t j = s + 1; j < d; ++j) {
                sum = _mm_add_ps(sum, LoadPixelFloats(source + j));
            }
            // When the last span ends exactly at m, d is the index one past the row; its fraction
            // is then zero and the read is skipped.
            if (fe != 0.0f) {
                sum = _mm_add_ps(sum, _mm_mul_ps(LoadPixelFloats(source + d), _mm_set1_ps(fe)));
            }
        }
        StorePixel(output + i, _mm_add_ps(_mm_div_ps(sum, divisor), bias));
        start = end;
    }
}

} // namespace

void SampleRowPairBilinear(const cRGBAPixel* rowA, const cRGBAPixel* rowB, cRGBAPixel* output, float x, float fy,
                           float step, int32_t count) {
    if (count <= 0) {
        return;
    }
    // With whole positions one pixel apart and no weight on rowB, no blending takes place, so the
    // pixels can be copied as a block. The copy requires that output does not overlap rowA.
    if (fy == 0.0f && step == 1.0f && x == std::trunc(x)) {
        std::memcpy(output, rowA + int32_t(x), size_t(count) * sizeof(cRGBAPixel));
        return;
    }
    if (nOS::UseSSE()) {
        SampleRowPairVector(rowA, rowB, output, x, fy, step, count);
    } else {
        SampleRowPairPlain(rowA, rowB, output, x, fy, step, count);
    }
}

void ResampleRowLinear(const cRGBAPixel* source, cRGBAPixel* output, int32_t sourceCount, int32_t outputCount) {
    if (sourceCount <= 0 || outputCount <= 0) {
        return;
    }
    // One source pixel, or one output pixel (no span to divide): every output takes the first source pixel.
    if (sourceCount == 1 || outputCount == 1) {
        std::fill(output, output + outputCount, source[0]);
        return;
    }
    if (nOS::UseSSE()) {
        ResampleRowLinearVector(source, output, sourceCount, outputCount);
    } else {
        ResampleRowLinearPlain(source, output, sourceCount, outputCount);
    }
}

// Picks the method by ratio: equal counts are copied, an enlargement goes to the linear form, and
// only a true reduction reaches the area workers, which depend on spans of about a pixel or more.
void ResampleRowArea(const cRGBAPixel* source, cRGBAPixel* output, int32_t sourceCount, int32_t outputCount) {
    if (sourceCount <= 0 || outputCount <= 0) {
        return;
    }
    if (sourceCount == outputCount) {
        std::memcpy(output, source, size_t(outputCount) * sizeof(cRGBAPixel));
    } else if (sourceCount < outputCount) {
        ResampleRowLinear(source, output, sourceCount, outputCount);
    } else if (nOS::UseSSE()) {
        ShrinkRowAreaVector(source, output, sourceCount, outputCount);
    } else {
        ShrinkRowAreaPlain(source, output, sourceCount, outputCount);
    }
}

// Averages k whole source pixels with equal weight for each output pixel, k being the ratio
// rounded up. Groups overlap when the ratio is not whole: 10 pixels to 4 gives b = 2.5, k = 3 and
// starts 0, 2, 5 and 7, so pixels 2 and 7 are each used twice. In an enlargement k is 1 and each
// output repeats the source pixel under its start.
void ResampleRowBox(const cRGBAPixel* source, cRGBAPixel* output, int32_t sourceCount, int32_t outputCount) {
    if (sourceCount <= 0 || outputCount <= 0) {
        return;
    }
    if (sourceCount == outputCount) {
        std::memcpy(output, source, size_t(outputCount) * sizeof(cRGBAPixel));
        return;
    }
    const float b = float(sourceCount) / float(outputCount);
    // The cap at sourceCount keeps lastStart from going negative, so a group cannot begin before
    // the row.
    const int32_t k = std::min(int32_t(std::ceil(b)), sourceCount);
    // The rounding of the accumulated start may push the last group one pixel past the row: the start is held
    // where the group still fits.
    const int32_t lastStart = sourceCount - k;
    const bool vector = nOS::UseSSE();
    const float reciprocal = 1.0f / float(k);
    const uint8_t* src = Bytes(source);
    float start = 0.0f;
    for (int32_t i = 0; i < outputCount; ++i, start += b) {
        int32_t first = std::min(int32_t(start), lastStart);
        if (vector) {
            __m128i sum = _mm_setzero_si128();
            for (int32_t j = first; j < first + k; ++j) {
                sum = _mm_add_epi32(sum, LoadPixelLanes(source + j));
            }
            // Multiplying by the reciprocal and storing rounds to nearest, while the plain branch
            // below divides integers and truncates: a channel sum of 11 over three pixels gives 4
            // here and 3 there.
            StorePixel(output + i, _mm_mul_ps(_mm_cvtepi32_ps(sum), _mm_set1_ps(reciprocal)));
            continue;
        }
        uint32_t sum[4] = {0, 0, 0, 0};
        for (int32_t j = first; j < first + k; ++j) {
            for (int32_t c = 0; c < 4; ++c) {
                sum[c] += src[j * 4 + c];
            }
        }
        uint8_t* out = Bytes(output + i);
        for (int32_t c = 0; c < 4; ++c) {
            out[c] = uint8_t(sum[c] / uint32_t(k));
        }
    }
}

// ---- planned forms ---------------------------------------------------------------------------------------------

namespace {

// Process-wide switch for the AVX2 kernels. It publishes no other data, so relaxed loads and
// stores are enough.
std::atomic<bool> gWideKernels{true};

// Tells whether AVX2 code may run. The processor is asked once, on first use, while the switch is
// read at each call and may change at run time. The functions marked target("avx2") must be
// reached only behind this check, because their instructions fault on a processor without them.
bool UseWideKernels() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has && gWideKernels.load(std::memory_order_relaxed);
}

// Two pixels of eight float lanes rounded and saturated as StorePixel does.
__attribute__((target("avx2"))) inline void StoreTwoPixels(cRGBAPixel* p, __m256 v) {
    const __m256i i = _mm256_cvtps_epi32(v);
    // The 256-bit packs work within each 128-bit half, so the halves are split and packed with the
    // 128-bit form, which leaves the two pixels in order. The low store then writes exactly eight
    // bytes.
    const __m128i words = _mm_packs_epi32(_mm256_castsi256_si128(i), _mm256_extracti128_si256(i, 1));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(words, words));
}

// Four pixels as sixteen float lanes stored at once.
__attribute__((target("avx2"))) inline void StoreFourPixels(cRGBAPixel* p, __m256 low, __m256 high) {
    const __m256i l = _mm256_cvtps_epi32(low);
    const __m256i h = _mm256_cvtps_epi32(high);
    const __m128i a = _mm_packs_epi32(_mm256_castsi256_si128(l), _mm256_extracti128_si256(l, 1));
    const __m128i b = _mm_packs_epi32(_mm256_castsi256_si128(h), _mm256_extracti128_si256(h, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(a, b));
}

// Eight pixels from four pairs (each as StoreTwoPixels takes them) stored at once, with the same roundings and
// saturations: the in-lane packs leave the pixels in the order 0 2 4 6 | 1 3 5 7, put back in place.
__attribute__((target("avx2"))) inline void StoreEightPixels(cRGBAPixel* p, __m256 v0, __m256 v1, __m256 v2,
                                                             __m256 v3) {
    const __m256i first = _mm256_packs_epi32(_mm256_cvtps_epi32(v0), _mm256_cvtps_epi32(v1));
    const __m256i second = _mm256_packs_epi32(_mm256_cvtps_epi32(v2), _mm256_cvtps_epi32(v3));
    const __m256i bytes = _mm256_packus_epi16(first, second);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p),
                        _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7)));
}

// Two pixels (each a 32-bit word) as eight float lanes.
__attribute__((target("avx2"))) inline __m256 LoadTwoPixels(const cRGBAPixel* p, const cRGBAPixel* q) {
    uint32_t a;
    uint32_t b;
    std::memcpy(&a, p, 4);
    std::memcpy(&b, q, 4);
    const __m128i pair = _mm_unpacklo_epi32(_mm_cvtsi32_si128(int32_t(a)), _mm_cvtsi32_si128(int32_t(b)));
    return _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(pair));
}

// Writes four floats per pixel. The paired load reads eight bytes, so an odd last pixel is
// converted on its own to stay inside the row.
__attribute__((target("avx2"))) void ConvertRowAvx2(const cRGBAPixel* row, int32_t width, float* output) {
    int32_t i = 0;
    for (; i + 2 <= width; i += 2) {
        const __m128i pair = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + i));
        _mm256_storeu_ps(output + i * 4, _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(pair)));
    }
    for (; i < width; ++i) {
        _mm_storeu_ps(output + i * 4, LoadPixelFloats(row + i));
    }
}

// The left and right pixels of two columns i and i + 1 of the bilinear sampler in both rows. Each column's left and
// right pixels are neighbours in the float row. When the second column starts one pixel after the first (most columns
// of an enlargement), the left pixels of both are one load and the right pixels the next; otherwise each half is
// loaded on its own.
struct cBilinearPixels {
    __m256 aLeft;
    __m256 aRight;
    __m256 bLeft;
    __m256 bRight;
};

__attribute__((target("avx2"))) inline __m256 LoadHalves(const float* low, const float* high) {
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(low)), _mm_loadu_ps(high), 1);
}

// Reads index[i + 1] as well, which for an odd last column exists only because
// cBilinearColumns::Finish appends a copy of the last index.
__attribute__((target("avx2"))) inline cBilinearPixels GatherTwo(const float* rowA, const float* rowB,
                                                                 const int32_t* index, int32_t i) {
    const float* a = rowA + index[i] * 4;
    const float* b = rowB + index[i] * 4;
    // With indices 5 and 6 the load at a holds pixels 5 and 6, the left ones, and the load four
    // floats on holds pixels 6 and 7, the right ones. Equal indices, as in the doubled last
    // column, take the other path.
    if (index[i + 1] == index[i] + 1) {
        return {_mm256_loadu_ps(a), _mm256_loadu_ps(a + 4), _mm256_loadu_ps(b), _mm256_loadu_ps(b + 4)};
    }
    const float* aNext = rowA + index[i + 1] * 4;
    const float* bNext = rowB + index[i + 1] * 4;
    return {LoadHalves(a, aNext), LoadHalves(a + 4, aNext + 4), LoadHalves(b, bNext), LoadHalves(b + 4, bNext + 4)};
}

// The weighted sum of two gathered columns for one row (upper = 1 - fy, lower = fy), the terms added in this order.
__attribute__((target("avx2"))) inline __m256 WeighTwo(const cBilinearPixels& p, __m256 fraction, __m256 rest,
                                                       __m256 upper, __m256 lower) {
    __m256 sum = _mm256_mul_ps(p.aLeft, _mm256_mul_ps(upper, rest));
    sum = _mm256_add_ps(sum, _mm256_mul_ps(p.aRight, _mm256_mul_ps(upper, fraction)));
    sum = _mm256_add_ps(sum, _mm256_mul_ps(p.bLeft, _mm256_mul_ps(lower, rest)));
    return _mm256_add_ps(sum, _mm256_mul_ps(p.bRight, _mm256_mul_ps(lower, fraction)));
}

// Two columns i and i + 1 of the bilinear sampler.
__attribute__((target("avx2"))) inline __m256 BilinearTwo(const float* rowA, const float* rowB, const int32_t* index,
                                                          const float* grouped, __m256 upper, __m256 lower, int32_t i) {
    // Here i must be even: a pair owns 16 floats of grouped, so pair i / 2 begins at i * 8, with
    // eight fractions followed by their eight complements. For i = 4 these are at 32 and 40.
    return WeighTwo(GatherTwo(rowA, rowB, index, i), _mm256_loadu_ps(grouped + i * 8),
                    _mm256_loadu_ps(grouped + i * 8 + 8), upper, lower);
}

// Columns first .. count - 1 of one row.
__attribute__((target("avx2"))) void SampleRowPairAvx2(const float* rowA, const float* rowB,
                                                       const nRowPlan::cBilinearColumns& columns, float fy,
                                                       cRGBAPixel* output, int32_t first = 0) {
    const int32_t count = columns.Count();
    const int32_t* index = columns.mIndex.data();
    const float* grouped = columns.mGrouped.data();
    const __m256 upper = _mm256_set1_ps(1.0f - fy);
    const __m256 lower = _mm256_set1_ps(fy);
    int32_t i = first;
    for (; i + 8 <= count; i += 8) {
        const __m256 v0 = BilinearTwo(rowA, rowB, index, grouped, upper, lower, i);
        const __m256 v1 = BilinearTwo(rowA, rowB, index, grouped, upper, lower, i + 2);
        const __m256 v2 = BilinearTwo(rowA, rowB, index, grouped, upper, lower, i + 4);
        StoreEightPixels(output + i, v0, v1, v2, BilinearTwo(rowA, rowB, index, grouped, upper, lower, i + 6));
    }
    for (; i + 4 <= count; i += 4) {
        const __m256 low = BilinearTwo(rowA, rowB, index, grouped, upper, lower, i);
        StoreFourPixels(output + i, low, BilinearTwo(rowA, rowB, index, grouped, upper, lower, i + 2));
    }
    for (; i + 2 <= count; i += 2) {
        StoreTwoPixels(output + i, BilinearTwo(rowA, rowB, index, grouped, upper, lower, i));
    }
    if (i < count) {
        // The grouped form pairs an odd last column with itself.
        StorePixel(output + i, _mm256_castps256_ps128(BilinearTwo(rowA, rowB, index, grouped, upper, lower, i)));
    }
}

// Two output rows from the same pair of float rows at fy0 and fy1: the pixels are gathered once for both, each row
// weighs them as SampleRowPairAvx2 does.
__attribute__((target("avx2"))) void SampleRowPairsAvx2(const float* rowA, const float* rowB,
                                                        const nRowPlan::cBilinearColumns& columns, float fy0, float fy1,
                                                        cRGBAPixel* output0, cRGBAPixel* output1) {
    const int32_t count = columns.Count();
    const int32_t* index = columns.mIndex.data();
    const float* grouped = columns.mGrouped.data();
    const __m256 upper0 = _mm256_set1_ps(1.0f - fy0);
    const __m256 lower0 = _mm256_set1_ps(fy0);
    const __m256 upper1 = _mm256_set1_ps(1.0f - fy1);
    const __m256 lower1 = _mm256_set1_ps(fy1);
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const cBilinearPixels p0 = GatherTwo(rowA, rowB, index, i);
        const __m256 f0 = _mm256_loadu_ps(grouped + i * 8);
        const __m256 r0 = _mm256_loadu_ps(grouped + i * 8 + 8);
        const __m256 a0 = WeighTwo(p0, f0, r0, upper0, lower0);
        const __m256 b0 = WeighTwo(p0, f0, r0, upper1, lower1);
        const cBilinearPixels p1 = GatherTwo(rowA, rowB, index, i + 2);
        const __m256 f1 = _mm256_loadu_ps(grouped + i * 8 + 16);
        const __m256 r1 = _mm256_loadu_ps(grouped + i * 8 + 24);
        const __m256 a1 = WeighTwo(p1, f1, r1, upper0, lower0);
        const __m256 b1 = WeighTwo(p1, f1, r1, upper1, lower1);
        const cBilinearPixels p2 = GatherTwo(rowA, rowB, index, i + 4);
        const __m256 f2 = _mm256_loadu_ps(grouped + i * 8 + 32);
        const __m256 r2 = _mm256_loadu_ps(grouped + i * 8 + 40);
        const __m256 a2 = WeighTwo(p2, f2, r2, upper0, lower0);
        const __m256 b2 = WeighTwo(p2, f2, r2, upper1, lower1);
        const cBilinearPixels p3 = GatherTwo(rowA, rowB, index, i + 6);
        const __m256 f3 = _mm256_loadu_ps(grouped + i * 8 + 48);
        const __m256 r3 = _mm256_loadu_ps(grouped + i * 8 + 56);
        StoreEightPixels(output0 + i, a0, a1, a2, WeighTwo(p3, f3, r3, upper0, lower0));
        StoreEightPixels(output1 + i, b0, b1, b2, WeighTwo(p3, f3, r3, upper1, lower1));
    }
    // What remains after the blocks of eight is finished one row at a time. Starting at i keeps
    // the pairing intact, because i is a multiple of eight here.
    SampleRowPairAvx2(rowA, rowB, columns, fy0, output0, i);
    SampleRowPairAvx2(rowA, rowB, columns, fy1, output1, i);
}

// Loads the right neighbour and both rows even when their weight is zero, unlike
// SampleRowPairVector. The float rows therefore need the extra pixels that ConvertRowToFloat puts
// after the last one.
void SampleRowPairPlannedSse(const float* rowA, const float* rowB, const nRowPlan::cBilinearColumns& columns, float fy,
                             cRGBAPixel* output) {
    const int32_t count = columns.Count();
    const float upper = 1.0f - fy;
    for (int32_t i = 0; i < count; ++i) {
        const float fx = columns.mFraction[i];
        const float rest = 1.0f - fx;
        const float* a = rowA + columns.mIndex[i] * 4;
        const float* b = rowB + columns.mIndex[i] * 4;
        __m128 sum = _mm_mul_ps(_mm_loadu_ps(a), _mm_set1_ps(upper * rest));
        sum = _mm_add_ps(sum, _mm_mul_ps(_mm_loadu_ps(a + 4), _mm_set1_ps(upper * fx)));
        sum = _mm_add_ps(sum, _mm_mul_ps(_mm_loadu_ps(b), _mm_set1_ps(fy * rest)));
        sum = _mm_add_ps(sum, _mm_mul_ps(_mm_loadu_ps(b + 4), _mm_set1_ps(fy * fx)));
        StorePixel(output + i, sum);
    }
}

// One area column: its first pixel weighted, the whole pixels, the end pixel weighted, divided by the span.
inline __m128 AreaColumn(const cRGBAPixel* source, const nRowPlan::cAreaColumns& columns, int32_t i) {
    const int32_t first = columns.mFirst[i];
    __m128 sum = _mm_mul_ps(LoadPixelFloats(source + first), _mm_set1_ps(columns.mFirstWeight[i]));
    for (int32_t j = first + 1, end = first + 1 + columns.mMiddle[i]; j < end; ++j) {
        sum = _mm_add_ps(sum, LoadPixelFloats(source + j));
    }
    sum = _mm_add_ps(sum, _mm_mul_ps(LoadPixelFloats(source + columns.mEnd[i]), _mm_set1_ps(columns.mEndWeight[i])));
    // The reciprocal of a power of two is exact, so multiplying by it gives the same float as the
    // division. For other divisors the two could differ in the last bit, so the division stays.
    const __m128 scaled = columns.mExactReciprocal ? _mm_mul_ps(sum, _mm_set1_ps(1.0f / columns.mDivisor))
                                                   : _mm_div_ps(sum, _mm_set1_ps(columns.mDivisor));
    return _mm_add_ps(scaled, _mm_set1_ps(0.01f));
}

// Two area columns i and i + 1 with the same number of whole pixels.
__attribute__((target("avx2"))) inline __m256 AreaTwo(const cRGBAPixel* source, const int32_t* first,
                                                      const int32_t* end, const float* grouped, int32_t middle,
                                                      int32_t i) {
    const cRGBAPixel* p = source + first[i];
    const cRGBAPixel* q = source + first[i + 1];
    __m256 sum = _mm256_mul_ps(LoadTwoPixels(p, q), _mm256_loadu_ps(grouped + i * 8));
    for (int32_t j = 1; j <= middle; ++j) {
        sum = _mm256_add_ps(sum, LoadTwoPixels(p + j, q + j));
    }
    return _mm256_add_ps(
        sum, _mm256_mul_ps(LoadTwoPixels(source + end[i], source + end[i + 1]), _mm256_loadu_ps(grouped + i * 8 + 8)));
}

// A tMiddle of zero or more fixes the length of the inner loop at compile time, and -1 takes it
// from the plan. tExact chooses multiplication by the reciprocal, which must be set only when the
// plan has marked the reciprocal as exact.
template <int32_t tMiddle, bool tExact>
__attribute__((target("avx2"))) void ResampleAreaAvx2(const cRGBAPixel* source, const nRowPlan::cAreaColumns& columns,
                                                      cRGBAPixel* output) {
    const int32_t count = columns.mOutputCount;
    const int32_t middle = tMiddle >= 0 ? tMiddle : columns.mSameMiddle;
    const int32_t* first = columns.mFirst.data();
    const int32_t* end = columns.mEnd.data();
    const float* grouped = columns.mGrouped.data();
    const __m256 divisor = _mm256_set1_ps(columns.mDivisor);
    const __m256 reciprocal = _mm256_set1_ps(1.0f / columns.mDivisor);
    const __m256 bias = _mm256_set1_ps(0.01f);
    int32_t i = 0;
    for (; i + 2 <= count; i += 2) {
        const __m256 sum = AreaTwo(source, first, end, grouped, middle, i);
        const __m256 scaled = tExact ? _mm256_mul_ps(sum, reciprocal) : _mm256_div_ps(sum, divisor);
        StoreTwoPixels(output + i, _mm256_add_ps(scaled, bias));
    }
    if (i < count) {
        // The odd last column goes through the single-column form, which uses the same weights,
        // divisor and bias.
        StorePixel(output + i, AreaColumn(source, columns, i));
    }
}

template <bool tExact>
void ResampleAreaAvx2Dispatch(const cRGBAPixel* source, const nRowPlan::cAreaColumns& columns, cRGBAPixel* output) {
    switch (columns.mSameMiddle) {
    case 0:
        ResampleAreaAvx2<0, tExact>(source, columns, output);
        return;
    case 1:
        ResampleAreaAvx2<1, tExact>(source, columns, output);
        return;
    case 2:
        ResampleAreaAvx2<2, tExact>(source, columns, output);
        return;
    default:
        ResampleAreaAvx2<-1, tExact>(source, columns, output);
        return;
    }
}

// Pairs of pixels averaged, rounded half up: the exact result of the area form for whole pairs.
void HalveRow(const cRGBAPixel* source, cRGBAPixel* output, int32_t n) {
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128 a = _mm_loadu_ps(reinterpret_cast<const float*>(source + i * 2));
        const __m128 b = _mm_loadu_ps(reinterpret_cast<const float*>(source + i * 2 + 4));
        // The float shuffles only move 32-bit pixels about and do no arithmetic on them: this one
        // gathers pixels 0, 2, 4, 6 and the next one 1, 3, 5, 7, so the byte average then joins
        // the partners of each pair.
        const __m128i even = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
        const __m128i odd = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(output + i), _mm_avg_epu8(even, odd));
    }
    const uint8_t* src = Bytes(source);
    uint8_t* out = Bytes(output);
    for (; i < n; ++i) {
        for (int32_t c = 0; c < 4; ++c) {
            out[i * 4 + c] = uint8_t((src[i * 8 + c] + src[i * 8 + 4 + c] + 1) >> 1);
        }
    }
}

// Groups of a power of two of pixels averaged, rounded half up.
void AverageGroups(const cRGBAPixel* source, cRGBAPixel* output, int32_t n, int32_t group) {
    int32_t shift = 0;
    while ((1 << shift) < group) {
        ++shift;
    }
    const __m128i half = _mm_set1_epi32(group / 2);
    const __m128i count = _mm_cvtsi32_si128(shift);
    for (int32_t i = 0; i < n; ++i) {
        __m128i sum = half;
        for (int32_t j = 0; j < group; ++j) {
            sum = _mm_add_epi32(sum, LoadPixelLanes(source + i * group + j));
        }
        sum = _mm_srl_epi32(sum, count);
        sum = _mm_packs_epi32(sum, sum);
        const uint32_t word = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(sum, sum)));
        std::memcpy(output + i, &word, 4);
    }
}

// The Copy span kernel over 16 pixels held as words: d + ((o × (s - d)) >> 8) as (d × (256 - o) + s × o) >> 8.
__attribute__((target("avx2"))) inline void MixSixteen(__m256i* d, const cRGBAPixel* row, __m256i o, __m256i rest) {
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lo = _mm256_unpacklo_epi8(s, zero);
    const __m256i hi = _mm256_unpackhi_epi8(s, zero);
    d[0] = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(d[0], rest), _mm256_mullo_epi16(lo, o)), 8);
    d[1] = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(d[1], rest), _mm256_mullo_epi16(hi, o)), 8);
}

// Returns the number of columns written, a multiple of eight, and leaves the rest to MixRows. Each
// block is read from all its rows before it is stored, so output may be one of the rows itself.
// The first row is the base and its opacity is not looked at.
__attribute__((target("avx2"))) int32_t MixPixelRowsAvx2(const cRGBAPixel* const* rows, const int32_t* opacities,
                                                         int32_t rowCount, int32_t width, cRGBAPixel* output) {
    const __m256i zero = _mm256_setzero_si256();
    int32_t i = 0;
    for (; i + 8 <= width; i += 8) {
        __m256i d[2];
        const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[0] + i));
        d[0] = _mm256_unpacklo_epi8(first, zero);
        d[1] = _mm256_unpackhi_epi8(first, zero);
        // Prefetches 128 pixels, or 512 bytes, ahead. A prefetch does not fault, so it may run
        // past the end of the row.
        _mm_prefetch(reinterpret_cast<const char*>(rows[0] + i + 128), _MM_HINT_T0);
        for (int32_t r = 1; r < rowCount; ++r) {
            const int32_t o = opacities[r];
            if (o <= 0) {
                continue;
            }
            _mm_prefetch(reinterpret_cast<const char*>(rows[r] + i + 128), _MM_HINT_T0);
            if (o >= 255) {
                const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[r] + i));
                d[0] = _mm256_unpacklo_epi8(s, zero);
                d[1] = _mm256_unpackhi_epi8(s, zero);
                continue;
            }
            MixSixteen(d, rows[r] + i, _mm256_set1_epi16(int16_t(o)), _mm256_set1_epi16(int16_t(256 - o)));
        }
        // The unpacks split the bytes within each 128-bit half and this pack joins them in the
        // same way, so the pixels are back in order without a permute.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(output + i), _mm256_packus_epi16(d[0], d[1]));
    }
    return i;
}

// Eight values of HalveRowPair: the rows' floor averages (the Copy kernel at opacity 128), then the pairs' rounded-up
// averages (HalveRow).
__attribute__((target("avx2"))) inline __m256i FloorAverage(__m256i a, __m256i b) {
    return _mm256_sub_epi8(_mm256_avg_epu8(a, b), _mm256_and_si256(_mm256_xor_si256(a, b), _mm256_set1_epi8(1)));
}

__attribute__((target("avx2"))) inline __m256i LoadEight(const cRGBAPixel* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// Returns the number of output pixels written, a multiple of eight. Each block reads 16 pixels
// from both rows; the last n % 8 outputs are left to HalveRowPair.
__attribute__((target("avx2"))) int32_t HalveRowPairAvx2(const cRGBAPixel* upper, const cRGBAPixel* lower, int32_t n,
                                                         cRGBAPixel* output) {
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i first = FloorAverage(LoadEight(upper + 2 * i), LoadEight(lower + 2 * i));
        const __m256i second = FloorAverage(LoadEight(upper + 2 * i + 8), LoadEight(lower + 2 * i + 8));
        // Per lane: even pixels of both, odd pixels of both; the averages come out as values 0 1 4 5 | 2 3 6 7.
        const __m256 a = _mm256_castsi256_ps(first);
        const __m256 b = _mm256_castsi256_ps(second);
        const __m256i even = _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
        const __m256i odd = _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
        // Swapping the two middle 64-bit pieces turns 0 1 4 5 | 2 3 6 7 into 0 1 2 3 | 4 5 6 7.
        const __m256i values = _mm256_permute4x64_epi64(_mm256_avg_epu8(even, odd), _MM_SHUFFLE(3, 1, 2, 0));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(output + i), values);
    }
    return i;
}

} // namespace

namespace nRowPlan {

// Passing false forces the narrower code from the next check on. Passing true cannot enable AVX2
// where the processor lacks it.
void SetWideKernels(bool allowed) {
    gWideKernels.store(allowed, std::memory_order_relaxed);
}

// Lays the rows over one another in order, each by its opacity out of 256, with rows[0] as the
// base, so rowCount must be at least 1. The output may be one of the first three rows, but not a
// later one, because the first pass has overwritten it before that row is read.
void MixRows(const cRGBAPixel* const* rows, const int32_t* opacities, int32_t rowCount, int32_t width,
             cRGBAPixel* output) {
    // Many rows go in passes of a few (the output taking the place of the first row): a few streams of reads at a
    // time stay with the cache's prefetching.
    constexpr int32_t kRowsPerPass = 3;
    if (rowCount > kRowsPerPass) {
        MixRows(rows, opacities, kRowsPerPass, width, output);
        // Each further pass takes the output so far plus up to two new rows. Six rows go as 0 1 2,
        // then output 3 4, then output 5. The mix is cut to whole bytes after each row anyway, so
        // splitting into passes does not change the result. The 256 set for the output is a
        // filler, as the first opacity is not used.
        for (int32_t r = kRowsPerPass; r < rowCount; r += kRowsPerPass - 1) {
            const cRGBAPixel* pass[kRowsPerPass] = {output};
            int32_t passOpacities[kRowsPerPass] = {256};
            const int32_t n = std::min(kRowsPerPass - 1, rowCount - r);
            for (int32_t k = 0; k < n; ++k) {
                pass[k + 1] = rows[r + k];
                passOpacities[k + 1] = opacities[r + k];
            }
            MixRows(pass, passOpacities, n + 1, width, output);
        }
        return;
    }
    const int32_t done = UseWideKernels() ? MixPixelRowsAvx2(rows, opacities, rowCount, width, output) : 0;
    // The rest pixel by pixel, in the same integer form.
    for (int32_t i = done; i < width; ++i) {
        const uint8_t* first = Bytes(rows[0] + i);
        int32_t d[4] = {first[0], first[1], first[2], first[3]};
        for (int32_t r = 1; r < rowCount; ++r) {
            const int32_t o = opacities[r];
            const uint8_t* s = Bytes(rows[r] + i);
            for (int32_t c = 0; c < 4 && o > 0; ++c) {
                // Opacities from 255 up take the source as it is; the formula would fall short,
                // turning 0 under 255 at opacity 255 into 254. The shift floors negative
                // differences, which matches the vector form.
                d[c] = o >= 255 ? s[c] : d[c] + ((o * (s[c] - d[c])) >> 8);
            }
        }
        uint8_t* out = Bytes(output + i);
        for (int32_t c = 0; c < 4; ++c) {
            out[c] = uint8_t(d[c]);
        }
    }
}

// Halves two rows into one, first down the columns with floor, then across with halves rounded up.
// It returns false with nothing written when the wide kernels are off, and the caller must then
// produce the row another way.
bool HalveRowPair(const cRGBAPixel* upper, const cRGBAPixel* lower, int32_t n, cRGBAPixel* output) {
    if (!UseWideKernels()) {
        return false;
    }
    const int32_t done = HalveRowPairAvx2(upper, lower, n, output);
    const uint8_t* a = Bytes(upper);
    const uint8_t* b = Bytes(lower);
    uint8_t* out = Bytes(output);
    for (int32_t i = done; i < n; ++i) {
        for (int32_t c = 0; c < 4; ++c) {
            // The vertical average drops the half and the horizontal one keeps it: 10 over 13
            // gives 11, 12 over 12 gives 12, and the pair gives (11 + 12 + 1) >> 1 = 12. The order
            // and the roundings must stay as they are to match HalveRowPairAvx2.
            const int32_t left = (a[i * 8 + c] + b[i * 8 + c]) >> 1;
            const int32_t right = (a[i * 8 + 4 + c] + b[i * 8 + 4 + c]) >> 1;
            out[i * 4 + c] = uint8_t((left + right + 1) >> 1);
        }
    }
    return true;
}

// Output must have room for (width + 3) * 4 floats, and width must be at least 1, since the last
// pixel is read. The caller chooses the pixel that stands to the right of the last one through
// beyond, which must be readable.
void ConvertRowToFloat(const cRGBAPixel* row, const cRGBAPixel* beyond, int32_t width, float* output) {
    if (UseWideKernels()) {
        ConvertRowAvx2(row, width, output);
    } else {
        for (int32_t i = 0; i < width; ++i) {
            _mm_storeu_ps(output + i * 4, LoadPixelFloats(row + i));
        }
    }
    // Slot width holds the beyond pixel, the right neighbour for index width - 1. Slots width + 1
    // and width + 2 both hold the last pixel, so index width + 1 finds the last pixel on both
    // sides and the blend returns it whatever the fraction.
    _mm_storeu_ps(output + width * 4, LoadPixelFloats(beyond));
    const __m128 last = LoadPixelFloats(row + width - 1);
    _mm_storeu_ps(output + (width + 1) * 4, last);
    _mm_storeu_ps(output + (width + 2) * 4, last);
}

// Starts a new plan. mGrouped keeps its old contents until Finish rebuilds it, and mCount stays
// zero until then.
void cBilinearColumns::Clear(int32_t width) {
    mWidth = width;
    mCount = 0;
    mIndex.clear();
    mFraction.clear();
}

// Appends one run of columns, so several spans with different bases can make up one row. The width
// given to Clear must be that of the float rows sampled later, since the indices refer to their
// extra slots.
void cBilinearColumns::Add(float x, float step, int32_t count, int32_t base, bool lastSpan) {
    // The positions, indices and fractions of SampleRowPairVector.
    for (int32_t i = 0; i < count; ++i, x += step) {
        const int32_t k = int32_t(x);
        const float fx = x - float(k);
        int32_t index = base + k;
        if (lastSpan) {
            // From the last pixel on, the pair is the last pixel twice.
            index = index >= mWidth - 1 ? mWidth + 1 : index;
        } else {
            // Index mWidth - 1 stays allowed here, and its right neighbour is then the beyond
            // pixel of ConvertRowToFloat.
            index = std::clamp(index, 0, mWidth - 1);
        }
        mIndex.push_back(index);
        mFraction.push_back(fx);
    }
}

// Completes the plan after the last Add. To change it later, start again with Clear: after an odd
// count mIndex holds one entry more than mFraction, and further columns would pair indices with
// the wrong fractions.
void cBilinearColumns::Finish() {
    const int32_t count = int32_t(mIndex.size());
    const int32_t groups = (count + 1) / 2;
    mGrouped.resize(size_t(groups) * 16);
    mIndex.reserve(size_t(groups) * 2);
    for (int32_t g = 0; g < groups; ++g) {
        for (int32_t half = 0; half < 2; ++half) {
            // Three columns make two pairs; the fourth place would be column 3, and the clamp to
            // count - 1 repeats column 2 there.
            const int32_t column = std::min(g * 2 + half, count - 1);
            const float fx = mFraction[column];
            for (int32_t lane = 0; lane < 4; ++lane) {
                mGrouped[g * 16 + half * 4 + lane] = fx;
                mGrouped[g * 16 + 8 + half * 4 + lane] = 1.0f - fx;
            }
        }
    }
    // The count is taken before the copy below is added, so the doubled column does not become an
    // extra output pixel.
    mCount = count;
    // An odd last column is paired with itself.
    if ((count & 1) != 0) {
        mIndex.push_back(mIndex[count - 1]);
    }
}

// Produces the same bytes as two calls of SampleRowPair; on the wide path the source pixels are
// gathered once for both outputs.
void SampleRowPairs(const float* rowA, const float* rowB, const cBilinearColumns& columns, float fy0, float fy1,
                    cRGBAPixel* output0, cRGBAPixel* output1) {
    if (UseWideKernels()) {
        SampleRowPairsAvx2(rowA, rowB, columns, fy0, fy1, output0, output1);
    } else {
        SampleRowPairPlannedSse(rowA, rowB, columns, fy0, output0);
        SampleRowPairPlannedSse(rowA, rowB, columns, fy1, output1);
    }
}

void SampleRowPair(const float* rowA, const float* rowB, const cBilinearColumns& columns, float fy,
                   cRGBAPixel* output) {
    if (UseWideKernels()) {
        SampleRowPairAvx2(rowA, rowB, columns, fy, output);
    } else {
        SampleRowPairPlannedSse(rowA, rowB, columns, fy, output);
    }
}

// Works out for each output column its first pixel, the whole pixels after it, its end pixel and
// the end weights. For 5 pixels to 2, column 0 has first 0 at weight 1, one whole pixel and end 2
// at 0.5; column 1 has first 2 at 0.5, two whole pixels and a weightless end. The counts of whole
// pixels differ, so mSameMiddle becomes -1.
void cAreaColumns::Plan(int32_t sourceCount, int32_t outputCount) {
    mSourceCount = sourceCount;
    mOutputCount = outputCount;
    const int32_t n = std::max(outputCount, 0);
    mFirst.assign(size_t(n) + 1, 0);
    mMiddle.assign(size_t(n) + 1, 0);
    mEnd.assign(size_t(n) + 1, 0);
    mFirstWeight.assign(size_t(n) + 1, 0.0f);
    mEndWeight.assign(size_t(n) + 1, 0.0f);
    mSameMiddle = -1;
    // Without a reduction no spans are planned, and the divisor and group fields keep their
    // earlier values. ResampleArea handles this case before it looks at any of them.
    if (sourceCount <= outputCount || outputCount <= 0) {
        return;
    }
    // The spans of ShrinkRowAreaVector.
    const float b = float(sourceCount) / float(outputCount);
    mDivisor = b;
    int exponent = 0;
    // frexp returns a fraction from 0.5 up to 1, and exactly 0.5 only for a power of two: 4 is 0.5
    // * 8, while 2.5 is 0.625 * 4.
    mExactReciprocal = std::frexp(b, &exponent) == 0.5f;
    float start = 0.0f;
    for (int32_t i = 0; i < n; ++i) {
        const float end = std::min(b * float(i + 1), float(sourceCount));
        const int32_t s = int32_t(start);
        const int32_t d = int32_t(end);
        const float fs = start - float(s);
        const float fe = end - float(d);
        mFirst[i] = s;
        // For a span inside one pixel, mMiddle and mEndWeight keep the zeros set above, so only
        // the first weight counts.
        if (d <= s) {
            mFirstWeight[i] = fe - fs;
            mEnd[i] = s;
        } else {
            mFirstWeight[i] = 1.0f - fs;
            mMiddle[i] = d - s - 1;
            // A weightless end pixel adds exactly zero; the first pixel stands in so that nothing past the row is read.
            mEnd[i] = fe != 0.0f ? d : s;
            mEndWeight[i] = fe;
        }
        start = end;
    }
    // An odd last column is paired with a copy of itself.
    mFirst[n] = mFirst[n - 1];
    mMiddle[n] = mMiddle[n - 1];
    mEnd[n] = mEnd[n - 1];
    mFirstWeight[n] = mFirstWeight[n - 1];
    mEndWeight[n] = mEndWeight[n - 1];
    mSameMiddle = mMiddle[0];
    mWholeGroup = 0;
    const int32_t group = int32_t(b);
    // A whole power-of-two ratio lets the integer averages replace the float form. Up to 32 they
    // agree: the largest mean fraction below a half is 15/32 = 0.46875, which still rounds down
    // with the bias of 0.01 added.
    if (mExactReciprocal && float(group) == b && group <= 32) {
        mWholeGroup = group;
        for (int32_t i = 0; i < n; ++i) {
            // The ratio alone does not prove that the spans fall on whole pixels, as it was
            // rounded to float. A single column off the grid sends the row back to the weighted
            // form.
            if (mFirst[i] != i * group || mFirstWeight[i] != 1.0f || mEndWeight[i] != 0.0f || mMiddle[i] != group - 1) {
                mWholeGroup = 0;
                break;
            }
        }
    }
    for (int32_t i = 1; i < n; ++i) {
        if (mMiddle[i] != mSameMiddle) {
            mSameMiddle = -1;
            break;
        }
    }
    const int32_t groups = (n + 1) / 2;
    mGrouped.resize(size_t(groups) * 16);
    for (int32_t g = 0; g < groups; ++g) {
        for (int32_t half = 0; half < 2; ++half) {
            // With an odd n the last half reaches index n, which is the copy of the last column
            // made above.
            const int32_t column = g * 2 + half;
            for (int32_t lane = 0; lane < 4; ++lane) {
                mGrouped[g * 16 + half * 4 + lane] = mFirstWeight[column];
                mGrouped[g * 16 + 8 + half * 4 + lane] = mEndWeight[column];
            }
        }
    }
}

// Uses the fastest form that the plan permits. The test for m <= n has to come first, because Plan
// leaves the spans empty in that case.
void ResampleArea(const cRGBAPixel* source, const cAreaColumns& columns, cRGBAPixel* output) {
    const int32_t m = columns.mSourceCount;
    const int32_t n = columns.mOutputCount;
    if (m <= 0 || n <= 0) {
        return;
    }
    if (m <= n) {
        ResampleRowArea(source, output, m, n);
        return;
    }
    if (columns.mWholeGroup == 2) {
        HalveRow(source, output, n);
        return;
    }
    if (columns.mWholeGroup > 2) {
        AverageGroups(source, output, n, columns.mWholeGroup);
        return;
    }
    // A negative mSameMiddle means that the columns differ in their number of whole pixels; they
    // are then worked one at a time below, with the same arithmetic.
    if (UseWideKernels() && columns.mSameMiddle >= 0) {
        if (columns.mExactReciprocal) {
            ResampleAreaAvx2Dispatch<true>(source, columns, output);
        } else {
            ResampleAreaAvx2Dispatch<false>(source, columns, output);
        }
        return;
    }
    for (int32_t i = 0; i < n; ++i) {
        StorePixel(output + i, AreaColumn(source, columns, i));
    }
}

} // namespace nRowPlan
