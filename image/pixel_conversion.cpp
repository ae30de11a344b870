#include "image/pixel_conversion.h"

#include <immintrin.h>

#include <cmath>
#include <cstring>

#include "foundation/system_info.h"
#include "image/yuv_kernels.h"

namespace {

// c * a / 255 rounded to nearest, exact for all bytes.
inline uint8_t MultiplyByAlpha(uint32_t c, uint32_t a) {
    const uint32_t t = c * a + 128;
    return uint8_t((t + (t >> 8)) >> 8);
}

inline cRGBAPixel PremultiplyPixel(cRGBAPixel p) {
    if (p.a == 0) {
        return cRGBAPixel{0, 0, 0, 0};
    }
    if (p.a == 255) {
        return p;
    }
    return cRGBAPixel{MultiplyByAlpha(p.b, p.a), MultiplyByAlpha(p.g, p.a), MultiplyByAlpha(p.r, p.a), p.a};
}

inline cRGBAPixel UnpremultiplyPixelPlain(cRGBAPixel p) {
    if (p.a == 0) {
        return cRGBAPixel{0, 0, 0, 0};
    }
    if (p.a == 255) {
        return p;
    }
    // A colour byte above alpha (not a valid premultiplied pixel) saturates instead of wrapping.
    const uint32_t a = p.a;
    auto scale = [a](uint32_t c) { return uint8_t(c >= a ? 255u : c * 255u / a); };
    return cRGBAPixel{scale(p.b), scale(p.g), scale(p.r), p.a};
}

// The vector twin's arithmetic for one pixel: single-precision 255 / a, product rounded to nearest even, saturated.
inline uint8_t ScaleRounded(uint8_t c, float f) {
    const float v = std::nearbyint(float(c) * f);
    return uint8_t(v > 255.0f ? 255.0f : v);
}

inline cRGBAPixel UnpremultiplyPixelVector(cRGBAPixel p) {
    if (p.a == 0) {
        return cRGBAPixel{0, 0, 0, 0};
    }
    const float f = 255.0f / float(p.a);
    return cRGBAPixel{ScaleRounded(p.b, f), ScaleRounded(p.g, f), ScaleRounded(p.r, f), p.a};
}

const __m128i kAlphaBytes = _mm_set1_epi32(int32_t(0xFF000000u));

// Four pixels premultiplied on 16-bit lanes: t = c * a + 128, (t + (t >> 8)) >> 8; alpha kept.
inline __m128i PremultiplyFour(__m128i pixels) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i bias = _mm_set1_epi16(128);
    __m128i lo = _mm_unpacklo_epi8(pixels, zero);
    __m128i hi = _mm_unpackhi_epi8(pixels, zero);
    const __m128i alphaLo = _mm_shufflehi_epi16(_mm_shufflelo_epi16(lo, 0xFF), 0xFF);
    const __m128i alphaHi = _mm_shufflehi_epi16(_mm_shufflelo_epi16(hi, 0xFF), 0xFF);
    // (t + (t >> 8)) >> 8 equals the high half of t * 257 for every 16-bit t.
    const __m128i k257 = _mm_set1_epi16(257);
    lo = _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(lo, alphaLo), bias), k257);
    hi = _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(hi, alphaHi), bias), k257);
    const __m128i colour = _mm_packus_epi16(lo, hi);
    return _mm_or_si128(_mm_andnot_si128(kAlphaBytes, colour), _mm_and_si128(kAlphaBytes, pixels));
}

// Per alpha: the factors {255 / a, 255 / a, 255 / a, 1} in single precision; all zero for alpha 0, which clears
// the pixel.
struct cUnpremultiplyFactors {
    alignas(16) float f[256][4] = {};
    constexpr cUnpremultiplyFactors() {
        for (int a = 0; a < 256; ++a) {
            const float scale = a == 0 ? 0.0f : 255.0f / float(a);
            f[a][0] = f[a][1] = f[a][2] = scale;
            f[a][3] = a == 0 ? 0.0f : 1.0f;
        }
    }
};
constexpr cUnpremultiplyFactors kUnpremultiplyFactors;

// One pixel (four 32-bit lanes) scaled by its factors, rounded to nearest even.
inline __m128i UnpremultiplyOne(__m128i pixel32, uint8_t alpha) {
    const __m128 factor = _mm_load_ps(kUnpremultiplyFactors.f[alpha]);
    return _mm_cvtps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(pixel32), factor));
}

inline __m128i UnpremultiplyFour(const cRGBAPixel* source) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source));
    const __m128i lo16 = _mm_unpacklo_epi8(pixels, zero);
    const __m128i hi16 = _mm_unpackhi_epi8(pixels, zero);
    const __m128i p0 = UnpremultiplyOne(_mm_unpacklo_epi16(lo16, zero), source[0].a);
    const __m128i p1 = UnpremultiplyOne(_mm_unpackhi_epi16(lo16, zero), source[1].a);
    const __m128i p2 = UnpremultiplyOne(_mm_unpacklo_epi16(hi16, zero), source[2].a);
    const __m128i p3 = UnpremultiplyOne(_mm_unpackhi_epi16(hi16, zero), source[3].a);
    return _mm_packus_epi16(_mm_packs_epi32(p0, p1), _mm_packs_epi32(p2, p3));
}

// Eight pixels at a time with the same lane arithmetic, on processors with AVX2.
__attribute__((target("avx2"))) void PremultiplyEightsAvx2(const cRGBAPixel* source, cRGBAPixel* destination,
                                                           int32_t count) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i bias = _mm256_set1_epi16(128);
    const __m256i k257 = _mm256_set1_epi16(257);
    const __m256i alphaBytes = _mm256_set1_epi32(int32_t(0xFF000000u));
    for (int32_t i = 0; i < count; i += 8) {
        const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + i));
        __m256i lo = _mm256_unpacklo_epi8(pixels, zero);
        __m256i hi = _mm256_unpackhi_epi8(pixels, zero);
        const __m256i alphaLo = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(lo, 0xFF), 0xFF);
        const __m256i alphaHi = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(hi, 0xFF), 0xFF);
        lo = _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(lo, alphaLo), bias), k257);
        hi = _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(hi, alphaHi), bias), k257);
        const __m256i colour = _mm256_packus_epi16(lo, hi);
        const __m256i result =
            _mm256_or_si256(_mm256_andnot_si256(alphaBytes, colour), _mm256_and_si256(alphaBytes, pixels));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(destination + i), result);
    }
}

bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

inline uint32_t SwapWord(uint32_t w) {
    return ((w & 0x00FF00FFu) << 8) | ((w >> 8) & 0x00FF00FFu);
}

void SwapBytes16Words(uint32_t* destination, const uint32_t* source, int32_t words) {
    int32_t i = 0;
    if (nOS::UseSSE()) {
        for (; i + 4 <= words; i += 4) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + i),
                             _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8)));
        }
    }
    for (; i < words; ++i) {
        uint32_t w;
        std::memcpy(&w, source + i, 4);
        w = SwapWord(w);
        std::memcpy(destination + i, &w, 4);
    }
}

} // namespace

void PremultiplySpanPlain(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        destination[i] = PremultiplyPixel(source[i]);
    }
}

void PremultiplySpanVector(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count) {
    if (count <= 0) {
        return;
    }
    const int32_t leadIn = count % 4;
    PremultiplySpanPlain(source, destination, leadIn);
    int32_t i = leadIn;
    if (HasAvx2()) {
        const int32_t eights = (count - leadIn) & ~7;
        PremultiplyEightsAvx2(source + i, destination + i, eights);
        i += eights;
    }
    for (; i < count; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + i), PremultiplyFour(v));
    }
}

void PremultiplySpan(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count) {
    if (nOS::UseSSE()) {
        PremultiplySpanVector(source, destination, count);
    } else {
        PremultiplySpanPlain(source, destination, count);
    }
}

void PremultiplySpanInPlace(cRGBAPixel* span, int32_t count) {
    PremultiplySpanPlain(span, span, count);
}

void UnpremultiplySpanPlain(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        destination[i] = UnpremultiplyPixelPlain(source[i]);
    }
}

void UnpremultiplySpanVector(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count) {
    if (count <= 0) {
        return;
    }
    const int32_t leadIn = count % 4;
    for (int32_t i = 0; i < leadIn; ++i) {
        destination[i] = UnpremultiplyPixelVector(source[i]);
    }
    for (int32_t i = leadIn; i < count; i += 4) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + i), UnpremultiplyFour(source + i));
    }
}

void UnpremultiplySpan(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count) {
    if (nOS::UseSSE()) {
        UnpremultiplySpanVector(source, destination, count);
    } else {
        UnpremultiplySpanPlain(source, destination, count);
    }
}

void UnpremultiplySpanInPlace(cRGBAPixel* span, int32_t count) {
    UnpremultiplySpanPlain(span, span, count);
}

void SpanToYuv422(const cRGBAPixel* source, uint8_t* destination, int32_t count) {
    if (count >= 2) {
        BgraToYuv422(destination, source, count & ~1);
    }
}

void SpanToYuv422WithAlpha(const cRGBAPixel* source, uint8_t* destination, uint8_t* alpha, int32_t count) {
    count &= ~1;
    if (count < 2) {
        return;
    }
    if (!alpha) {
        BgraToYuv422(destination, source, count);
        return;
    }
    // The colour goes out straight (un-premultiplied) beside its alpha plane, through a scratch row in chunks.
    constexpr int32_t kChunk = 512;
    cRGBAPixel scratch[kChunk];
    for (int32_t start = 0; start < count; start += kChunk) {
        const int32_t n = count - start < kChunk ? count - start : kChunk;
        for (int32_t i = 0; i < n; ++i) {
            alpha[start + i] = source[start + i].a;
        }
        UnpremultiplySpan(source + start, scratch, n);
        BgraToYuv422(destination + int64_t(start) * 2, scratch, n);
    }
}

void SpanToYuva444(const cRGBAPixel* source, uint8_t* destination, int32_t count) {
    if (count > 0) {
        BgraToYuva444(destination, source, count);
    }
}

void Yuv422ToSpan(const uint8_t* source, const uint8_t* alpha, cRGBAPixel* destination, int32_t count) {
    if (count <= 0) {
        return;
    }
    Yuv422ToBgra(destination, source, count);
    if (!alpha) {
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        destination[i].a = alpha[i];
    }
    PremultiplySpan(destination, destination, count);
}

void SwapBytes16InPlace(void* row, int32_t count) {
    if (count >= 2) {
        SwapBytes16Words(static_cast<uint32_t*>(row), static_cast<const uint32_t*>(row), count / 2);
    }
}

void SwapBytes16(void* destination, const void* source, int32_t count) {
    if (destination == source) {
        SwapBytes16InPlace(destination, count);
    } else if (count >= 2) {
        SwapBytes16Words(static_cast<uint32_t*>(destination), static_cast<const uint32_t*>(source), count / 2);
    }
}

void MakeSpanOpaque(cRGBAPixel* span, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        span[i].a = 255;
    }
}

void ClampColorToAlpha(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const cRGBAPixel p = source[i];
        destination[i] = cRGBAPixel{p.b < p.a ? p.b : p.a, p.g < p.a ? p.g : p.a, p.r < p.a ? p.r : p.a, p.a};
    }
}
