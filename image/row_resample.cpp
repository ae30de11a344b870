#include "image/row_resample.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/system_info.h"

// The plain forms work byte by byte (integer fixed point where they can); the vector twins hold one pixel as four
// single-precision lanes. A neighbour whose weight is zero is never read, so a row that ends at the end of its
// block is safe whenever the last pixel is sampled exactly.

namespace {

inline const uint8_t* Bytes(const cRGBAPixel* p) {
    return reinterpret_cast<const uint8_t*>(p);
}

inline uint8_t* Bytes(cRGBAPixel* p) {
    return reinterpret_cast<uint8_t*>(p);
}

// One pixel as four 32-bit integer lanes (b, g, r, a).
inline __m128i LoadPixelLanes(const cRGBAPixel* p) {
    uint32_t word;
    std::memcpy(&word, p, 4);
    __m128i zero = _mm_setzero_si128();
    __m128i v = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int32_t(word)), zero);
    return _mm_unpacklo_epi16(v, zero);
}

// One pixel as four float lanes.
inline __m128 LoadPixel(const cRGBAPixel* p) {
    return _mm_cvtepi32_ps(LoadPixelLanes(p));
}

// Four float lanes rounded to nearest (ties to even) and saturated to bytes.
inline void StorePixel(cRGBAPixel* p, __m128 v) {
    __m128i i = _mm_cvtps_epi32(v);
    i = _mm_packs_epi32(i, i);
    i = _mm_packus_epi16(i, i);
    uint32_t word = uint32_t(_mm_cvtsi128_si32(i));
    std::memcpy(p, &word, 4);
}

void SampleRowPairPlain(const cRGBAPixel* rowA, const cRGBAPixel* rowB, cRGBAPixel* output, float x, float fy,
                        float step, int32_t count) {
    uint8_t* out = Bytes(output);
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
            out[c] = uint8_t(int32_t(sum + 0.5f));
        }
    }
}

void SampleRowPairVector(const cRGBAPixel* rowA, const cRGBAPixel* rowB, cRGBAPixel* output, float x, float fy,
                         float step, int32_t count) {
    const __m128 zero = _mm_setzero_ps();
    for (int32_t i = 0; i < count; ++i, x += step) {
        int32_t k = int32_t(x);
        float fx = x - float(k);
        __m128 sum = zero;
        if (fy != 1.0f) {
            sum = _mm_mul_ps(LoadPixel(rowA + k), _mm_set1_ps((1.0f - fy) * (1.0f - fx)));
            if (fx != 0.0f) {
                sum = _mm_add_ps(sum, _mm_mul_ps(LoadPixel(rowA + k + 1), _mm_set1_ps((1.0f - fy) * fx)));
            }
        }
        if (fy != 0.0f) {
            sum = _mm_add_ps(sum, _mm_mul_ps(LoadPixel(rowB + k), _mm_set1_ps(fy * (1.0f - fx))));
            if (fx != 0.0f) {
                sum = _mm_add_ps(sum, _mm_mul_ps(LoadPixel(rowB + k + 1), _mm_set1_ps(fy * fx)));
            }
        }
        StorePixel(output + i, sum);
    }
}

void ResampleRowLinearPlain(const cRGBAPixel* source, cRGBAPixel* output, int32_t m, int32_t n) {
    // 16.16 fixed point; 64 bits so that long rows cannot overflow.
    const int64_t step = (int64_t(m) * 65536 - 65537) / (n - 1);
    const uint8_t* src = Bytes(source);
    uint8_t* out = Bytes(output);
    for (int32_t i = 1; i <= n - 2; ++i) {
        int64_t p = step * i;
        const uint8_t* c0 = src + (p >> 16) * 4;
        int32_t g = int32_t((p >> 8) & 255);
        for (int32_t c = 0; c < 4; ++c) {
            // Arithmetic shift: floor division of a negative difference.
            out[i * 4 + c] = uint8_t(c0[c] + ((g * (c0[4 + c] - c0[c]) + 127) >> 8));
        }
    }
    output[0] = source[0];
    output[n - 1] = source[m - 1];
}

void ResampleRowLinearVector(const cRGBAPixel* source, cRGBAPixel* output, int32_t m, int32_t n) {
    const float span = float(m - 1) - 0.00001f;
    const float last = float(n - 1);
    for (int32_t i = 0; i < n; ++i) {
        float x = float(i) * span / last;
        int32_t k = std::min(int32_t(x), m - 1);
        float f = x - float(k);
        __m128 c0 = LoadPixel(source + k);
        __m128 v = c0;
        // The neighbour is read only with a weight, and never past the last source pixel.
        if (f != 0.0f && k + 1 < m) {
            v = _mm_add_ps(c0, _mm_mul_ps(_mm_sub_ps(LoadPixel(source + k + 1), c0), _mm_set1_ps(f)));
        }
        StorePixel(output + i, v);
    }
}

void ShrinkRowAreaPlain(const cRGBAPixel* source, cRGBAPixel* output, int32_t m, int32_t n) {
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
        if (sum[3] == 0) {
            std::memset(out, 0, 4);
            continue;
        }
        uint64_t k = 16777216 / uint64_t(d * 256 + u - c - s * 256);
        for (int32_t b = 0; b < 4; ++b) {
            out[b] = uint8_t(std::min<uint64_t>((sum[b] * k + 32767) >> 16, 255));
        }
    }
}

void ShrinkRowAreaVector(const cRGBAPixel* source, cRGBAPixel* output, int32_t m, int32_t n) {
    const float b = float(m) / float(n);
    const __m128 divisor = _mm_set1_ps(b);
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
        if (d <= s) {
            sum = _mm_mul_ps(LoadPixel(source + s), _mm_set1_ps(fe - fs));
        } else {
            sum = _mm_mul_ps(LoadPixel(source + s), _mm_set1_ps(1.0f - fs));
            for (int32_t j = s + 1; j < d; ++j) {
                sum = _mm_add_ps(sum, LoadPixel(source + j));
            }
            if (fe != 0.0f) {
                sum = _mm_add_ps(sum, _mm_mul_ps(LoadPixel(source + d), _mm_set1_ps(fe)));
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

void ResampleRowBox(const cRGBAPixel* source, cRGBAPixel* output, int32_t sourceCount, int32_t outputCount) {
    if (sourceCount <= 0 || outputCount <= 0) {
        return;
    }
    if (sourceCount == outputCount) {
        std::memcpy(output, source, size_t(outputCount) * sizeof(cRGBAPixel));
        return;
    }
    const float b = float(sourceCount) / float(outputCount);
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
