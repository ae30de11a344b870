#include "image/yuv_kernels.h"

#include <immintrin.h>

#include "foundation/system_info.h"

namespace {

uint8_t Luma(const cRGBAPixel& p) {
    return uint8_t((401 * p.b + 2064 * p.g + 1051 * p.r + 67584) >> 12);
}

uint8_t ChromaBlue(const cRGBAPixel& p) {
    return uint8_t((1799 * p.b - 1191 * p.g - 607 * p.r + 526336) >> 12);
}

uint8_t ChromaRed(const cRGBAPixel& p) {
    return uint8_t((1799 * p.r - 1506 * p.g - 295 * p.b + 526336) >> 12);
}

uint8_t ClampByte(int32_t v) {
    return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v));
}

cRGBAPixel FromYuv(int32_t y, int32_t cb, int32_t cr) {
    cRGBAPixel p;
    p.b = ClampByte((8260 * cb + 4769 * y - 1131536) >> 12);
    p.g = ClampByte((4769 * y - 1602 * cb - 3328 * cr + 556784) >> 12);
    p.r = ClampByte((4769 * y + 6538 * cr - 911120) >> 12);
    p.a = 255;
    return p;
}

// Four pixels (two groups) at a time with the same integer arithmetic on 32-bit lanes; clamping by saturating packs
// gives the same bytes as the plain routine. Returns the number of pixels converted (a multiple of 4).
__attribute__((target("sse4.1"))) int32_t Yuv422ToBgraFours(cRGBAPixel* destination, const uint8_t* source,
                                                            int32_t count) {
    const __m128i lumaOrder = _mm_setr_epi8(1, 3, 5, 7, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i blueOrder = _mm_setr_epi8(0, 0, 4, 4, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i redOrder = _mm_setr_epi8(2, 2, 6, 6, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    // Bytes B0 B1 B2 B3 G0.. R0.. A0.. become B0 G0 R0 A0 B1 ...
    const __m128i interleave = _mm_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    const __m128i opaque = _mm_set1_epi32(255);
    const int32_t fours = count & ~3;
    for (int32_t i = 0; i < fours; i += 4) {
        const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(source + int64_t(i) * 2));
        const __m128i y = _mm_mullo_epi32(_mm_cvtepu8_epi32(_mm_shuffle_epi8(bytes, lumaOrder)), _mm_set1_epi32(4769));
        const __m128i cb = _mm_cvtepu8_epi32(_mm_shuffle_epi8(bytes, blueOrder));
        const __m128i cr = _mm_cvtepu8_epi32(_mm_shuffle_epi8(bytes, redOrder));
        const __m128i b = _mm_srai_epi32(
            _mm_add_epi32(_mm_add_epi32(_mm_mullo_epi32(cb, _mm_set1_epi32(8260)), y), _mm_set1_epi32(-1131536)), 12);
        const __m128i g =
            _mm_srai_epi32(_mm_add_epi32(_mm_sub_epi32(_mm_sub_epi32(y, _mm_mullo_epi32(cb, _mm_set1_epi32(1602))),
                                                       _mm_mullo_epi32(cr, _mm_set1_epi32(3328))),
                                         _mm_set1_epi32(556784)),
                           12);
        const __m128i r = _mm_srai_epi32(
            _mm_add_epi32(_mm_add_epi32(y, _mm_mullo_epi32(cr, _mm_set1_epi32(6538))), _mm_set1_epi32(-911120)), 12);
        const __m128i planes = _mm_packus_epi16(_mm_packs_epi32(b, g), _mm_packs_epi32(r, opaque));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + i), _mm_shuffle_epi8(planes, interleave));
    }
    return fours;
}

__attribute__((target("sse4.1"))) inline __m128i Weighted(__m128i v, int32_t w) {
    return _mm_mullo_epi32(v, _mm_set1_epi32(w));
}

// Two pairs of pixels at a time with the same integer arithmetic on 32-bit lanes (same bytes as the plain routine).
// Returns the number of pixels packed (a multiple of 4).
__attribute__((target("sse4.1"))) int32_t BgraToYuv422Fours(uint8_t* destination, const cRGBAPixel* source,
                                                            int32_t count) {
    const __m128i byteMask = _mm_set1_epi32(0xFF);
    // Bytes Y0 Y1 Y2 Y3 Cb0 Cb1 Cb2 Cb3 Cr0 Cr1 Cr2 Cr3 become Cb0 Y0 Cr0 Y1 Cb2 Y2 Cr2 Y3.
    const __m128i order = _mm_setr_epi8(4, 0, 8, 1, 6, 2, 10, 3, -1, -1, -1, -1, -1, -1, -1, -1);
    const int32_t fours = count & ~3;
    for (int32_t i = 0; i < fours; i += 4) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
        const __m128i b = _mm_and_si128(pixels, byteMask);
        const __m128i g = _mm_and_si128(_mm_srli_epi32(pixels, 8), byteMask);
        const __m128i r = _mm_and_si128(_mm_srli_epi32(pixels, 16), byteMask);
        const __m128i y = _mm_srai_epi32(
            _mm_add_epi32(_mm_add_epi32(_mm_add_epi32(Weighted(b, 401), Weighted(g, 2064)), Weighted(r, 1051)),
                          _mm_set1_epi32(67584)),
            12);
        const __m128i cb = _mm_srai_epi32(
            _mm_add_epi32(_mm_sub_epi32(_mm_sub_epi32(Weighted(b, 1799), Weighted(g, 1191)), Weighted(r, 607)),
                          _mm_set1_epi32(526336)),
            12);
        const __m128i cr = _mm_srai_epi32(
            _mm_add_epi32(_mm_sub_epi32(_mm_sub_epi32(Weighted(r, 1799), Weighted(g, 1506)), Weighted(b, 295)),
                          _mm_set1_epi32(526336)),
            12);
        const __m128i planes = _mm_packus_epi16(_mm_packs_epi32(y, cb), _mm_packs_epi32(cr, _mm_setzero_si128()));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(destination + int64_t(i) * 2), _mm_shuffle_epi8(planes, order));
    }
    return fours;
}

bool HasSse41() {
    static const bool has = __builtin_cpu_supports("sse4.1");
    return has;
}

} // namespace

void BgraToYuv422(uint8_t* destination, const cRGBAPixel* source, int32_t count) {
    int32_t i = 0;
    if (count >= 4 && nOS::UseSSE() && HasSse41()) {
        i = BgraToYuv422Fours(destination, source, count);
        destination += int64_t(i) * 2;
    }
    for (; i + 1 < count; i += 2) {
        destination[0] = ChromaBlue(source[i]);
        destination[1] = Luma(source[i]);
        destination[2] = ChromaRed(source[i]);
        destination[3] = Luma(source[i + 1]);
        destination += 4;
    }
}

void BgraToYuva444(uint8_t* destination, const cRGBAPixel* source, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        destination[0] = ChromaBlue(source[i]);
        destination[1] = Luma(source[i]);
        destination[2] = ChromaRed(source[i]);
        destination[3] = source[i].a;
        destination += 4;
    }
}

void Yuv422ToBgra(cRGBAPixel* destination, const uint8_t* source, int32_t count) {
    int32_t i = 0;
    if (count >= 4 && nOS::UseSSE() && HasSse41()) {
        i = Yuv422ToBgraFours(destination, source, count);
        source += int64_t(i) * 2;
    }
    for (; i + 1 < count; i += 2) {
        const int32_t cb = source[0];
        const int32_t cr = source[2];
        destination[i] = FromYuv(source[1], cb, cr);
        destination[i + 1] = FromYuv(source[3], cb, cr);
        source += 4;
    }
}
