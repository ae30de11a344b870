/*
 * Converts rows of 32-bit pixels between straight and premultiplied alpha, moves them to and from
 * YUV through the kernels in yuv_kernels.h, and swaps bytes of 16-bit samples. The premultiply and
 * unpremultiply entry points ask nOS::UseSSE() whether to run a plain loop or a vector routine,
 * and the vector routine then takes the widest groups the processor supports. A vector span goes
 * through in a fixed order: a scalar lead-in of up to three pixels, then groups of sixteen, eight
 * and four. Premultiplying gives the same bytes on each route, while the plain unpremultiply
 * truncates and the vector one rounds. The YUV functions with an alpha plane build on these span
 * functions.
 */
#include "image/pixel_conversion.h"

#include <immintrin.h>

#include <cmath>
#include <cstring>

#include "foundation/system_info.h"
#include "image/internal/cpu_features.h"
#include "image/internal/premultiply_kernels.h"
#include "image/yuv_kernels.h"

using nPremultiplyKernels::PremultiplyEight;
using nPremultiplyKernels::PremultiplySixteen;

namespace {

// c * a / 255 rounded to nearest, exact for all bytes.
inline uint8_t MultiplyByAlpha(uint32_t c, uint32_t a) {
    // The 128 is the half that turns truncation into rounding. For c = 200 and a = 128, t is
    // 25728, t >> 8 is 100, and (25728 + 100) >> 8 gives 100, the nearest byte to 100.39.
    const uint32_t t = c * a + 128;
    return uint8_t((t + (t >> 8)) >> 8);
}

// The two early returns save work without changing the result: the formula also gives 0 for alpha
// 0 and c for alpha 255. The vector versions can therefore do without these branches and still
// match byte for byte.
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
    // The integer division rounds down, unlike the vector arithmetic: colour 4 at alpha 7 is 1020
    // / 7 = 145.71, giving 145 here and 146 there. Testing c >= a first keeps the quotient below
    // 256.
    auto scale = [a](uint32_t c) { return uint8_t(c >= a ? 255u : c * 255u / a); };
    return cRGBAPixel{scale(p.b), scale(p.g), scale(p.r), p.a};
}

// The vector twin's arithmetic for one pixel: single-precision 255 / a, product rounded to nearest even, saturated.
inline uint8_t ScaleRounded(uint8_t c, float f) {
    // nearbyint follows the current rounding mode, as the vector conversion instructions do, so
    // both round to nearest even under the default mode.
    const float v = std::nearbyint(float(c) * f);
    // The clamp must come before the cast, because converting an out-of-range float to a byte is
    // undefined. Colour 255 at alpha 1 reaches 65025 here.
    return uint8_t(v > 255.0f ? 255.0f : v);
}

// Handles the pixels that do not fill a group of four, so it has to agree with the vector groups
// exactly. Alpha 255 needs no branch since its factor is exactly 1; alpha 0 does, to avoid
// dividing by zero.
inline cRGBAPixel UnpremultiplyPixelVector(cRGBAPixel p) {
    if (p.a == 0) {
        return cRGBAPixel{0, 0, 0, 0};
    }
    const float f = 255.0f / float(p.a);
    return cRGBAPixel{ScaleRounded(p.b, f), ScaleRounded(p.g, f), ScaleRounded(p.r, f), p.a};
}

// Alpha is the top byte of each little-endian 32-bit pixel, so this mask selects it and its
// complement selects the three colours.
const __m128i kAlphaBytes = _mm_set1_epi32(int32_t(0xFF000000u));

// Four pixels premultiplied on 16-bit lanes: t = c * a + 128, (t + (t >> 8)) >> 8; alpha kept.
inline __m128i PremultiplyFour(__m128i pixels) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i bias = _mm_set1_epi16(128);
    // Interleaving with zero widens bytes to 16-bit lanes, leaving two pixels in each half.
    __m128i lo = _mm_unpacklo_epi8(pixels, zero);
    __m128i hi = _mm_unpackhi_epi8(pixels, zero);
    // The selector 0xFF picks lane 3 four times, which spreads each pixel's alpha over all four of
    // its lanes.
    const __m128i alphaLo = _mm_shufflehi_epi16(_mm_shufflelo_epi16(lo, 0xFF), 0xFF);
    const __m128i alphaHi = _mm_shufflehi_epi16(_mm_shufflelo_epi16(hi, 0xFF), 0xFF);
    // (t + (t >> 8)) >> 8 equals the high half of t * 257 for every 16-bit t.
    const __m128i k257 = _mm_set1_epi16(257);
    // The largest t is 255 * 255 + 128 = 65153, which fits 16 bits only as an unsigned value,
    // hence the unsigned high multiply.
    lo = _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(lo, alphaLo), bias), k257);
    hi = _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(hi, alphaHi), bias), k257);
    const __m128i colour = _mm_packus_epi16(lo, hi);
    // The alpha lanes were multiplied by themselves too, so that 128 became 64. The original alpha
    // is put back from the input.
    return _mm_or_si128(_mm_andnot_si128(kAlphaBytes, colour), _mm_and_si128(kAlphaBytes, pixels));
}

// Per alpha: the factors {255 / a, 255 / a, 255 / a, 1} in single precision; all zero for alpha 0, which clears
// the pixel.
struct cUnpremultiplyFactors {
    // Each row is 16 bytes, so aligning the array aligns every row for the aligned load in
    // UnpremultiplyOne.
    alignas(16) float f[256][4] = {};
    constexpr cUnpremultiplyFactors() {
        for (int a = 0; a < 256; ++a) {
            const float scale = a == 0 ? 0.0f : 255.0f / float(a);
            f[a][0] = f[a][1] = f[a][2] = scale;
            // A factor of 1 carries alpha through the same multiplication and rounding unchanged.
            f[a][3] = a == 0 ? 0.0f : 1.0f;
        }
    }
};
// Being constexpr, the table is computed at compile time and is ready before any dynamic
// initialisation runs.
constexpr cUnpremultiplyFactors kUnpremultiplyFactors;

// One pixel (four 32-bit lanes) scaled by its factors, rounded to nearest even.
inline __m128i UnpremultiplyOne(__m128i pixel32, uint8_t alpha) {
    const __m128 factor = _mm_load_ps(kUnpremultiplyFactors.f[alpha]);
    return _mm_cvtps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(pixel32), factor));
}

// Takes a pointer rather than a loaded vector because each pixel's alpha is also needed as a table
// index. All reads from source finish before the caller stores, so working in place is fine.
inline __m128i UnpremultiplyFour(const cRGBAPixel* source) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source));
    const __m128i lo16 = _mm_unpacklo_epi8(pixels, zero);
    const __m128i hi16 = _mm_unpackhi_epi8(pixels, zero);
    const __m128i p0 = UnpremultiplyOne(_mm_unpacklo_epi16(lo16, zero), source[0].a);
    const __m128i p1 = UnpremultiplyOne(_mm_unpackhi_epi16(lo16, zero), source[1].a);
    const __m128i p2 = UnpremultiplyOne(_mm_unpacklo_epi16(hi16, zero), source[2].a);
    const __m128i p3 = UnpremultiplyOne(_mm_unpackhi_epi16(hi16, zero), source[3].a);
    // The two packs do the clamping: 65025 saturates to 32767 in the signed pack, then to 255 in
    // the unsigned one.
    return _mm_packus_epi16(_mm_packs_epi32(p0, p1), _mm_packs_epi32(p2, p3));
}

// count must be a multiple of 8, since the last loop stores eight whole pixels per step and would
// run past the end otherwise. The caller must also have established that the processor has AVX2.
__attribute__((target("avx2"))) void PremultiplyEightsAvx2(const cRGBAPixel* source, cRGBAPixel* destination,
                                                           int32_t count) {
    int32_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + i + 8));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(destination + i), PremultiplyEight(a));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(destination + i + 8), PremultiplyEight(b));
    }
    for (; i < count; i += 8) {
        const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(destination + i), PremultiplyEight(pixels));
    }
}

// Eight pixels at a time with the vector twin's arithmetic, on processors with AVX2: f = 255 / a by a
// correctly rounded division (the same single-precision value as the scalar quotient; zero where a = 0), each colour
// byte times f converted with round-to-nearest-even, and the saturating packs clamp to 255.
__attribute__((target("avx2"))) inline __m256i ScaleEight(__m256i channel, __m256 factor) {
    return _mm256_cvtps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(channel), factor));
}

__attribute__((target("avx2"))) inline __m256i UnpremultiplyEight(__m256i pixels) {
    const __m256i byteMask = _mm256_set1_epi32(0xFF);
    const __m256i alpha = _mm256_srli_epi32(pixels, 24);
    // A lane with alpha 0 divides to infinity; the comparison mask then clears it to a zero
    // factor, which blanks the colours.
    const __m256 factor = _mm256_andnot_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(alpha, _mm256_setzero_si256())),
                                           _mm256_div_ps(_mm256_set1_ps(255.0f), _mm256_cvtepi32_ps(alpha)));
    const __m256i b = ScaleEight(_mm256_and_si256(pixels, byteMask), factor);
    const __m256i g = ScaleEight(_mm256_and_si256(_mm256_srli_epi32(pixels, 8), byteMask), factor);
    const __m256i r = ScaleEight(_mm256_and_si256(_mm256_srli_epi32(pixels, 16), byteMask), factor);
    // B0..B3 G0..G3 R0..R3 A0..A3 in each 128-bit lane, then interleaved per pixel.
    const __m256i planes = _mm256_packus_epi16(_mm256_packs_epi32(b, g), _mm256_packs_epi32(r, alpha));
    // Indices 0, 4, 8, 12 collect B0, G0, R0, A0 into one pixel. Packs and shuffle all stay within
    // 128-bit lanes, so pixels keep their order without a step across lanes.
    return _mm256_shuffle_epi8(planes, _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 0, 4, 8,
                                                        12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15));
}

// As with the premultiplying counterpart, count must be a multiple of 8 and AVX2 must be present.
__attribute__((target("avx2"))) void UnpremultiplyEightsAvx2(const cRGBAPixel* source, cRGBAPixel* destination,
                                                             int32_t count) {
    for (int32_t i = 0; i < count; i += 8) {
        const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(destination + i), UnpremultiplyEight(pixels));
    }
}

// GCC 12 reports the undefined vectors that its AVX-512 intrinsics start from as read uninitialised.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

// Premultiplies the leading groups of sixteen (AVX-512); returns the pixels done.
__attribute__((target("avx512bw"))) int32_t PremultiplySixteensAvx512(const cRGBAPixel* source,
                                                                      cRGBAPixel* destination, int32_t count) {
    int32_t i = 0;
    // Two groups per turn while 32 pixels remain, then single groups. With count 55 the first loop
    // does 32, the second 16, and 48 is returned, leaving 7 to the caller.
    for (; i + 32 <= count; i += 32) {
        const __m512i a = _mm512_loadu_si512(source + i);
        const __m512i b = _mm512_loadu_si512(source + i + 16);
        _mm512_storeu_si512(destination + i, PremultiplySixteen(a));
        _mm512_storeu_si512(destination + i + 16, PremultiplySixteen(b));
    }
    for (; i + 16 <= count; i += 16) {
        _mm512_storeu_si512(destination + i, PremultiplySixteen(_mm512_loadu_si512(source + i)));
    }
    return i;
}

// The AVX2 eights' arithmetic, sixteen pixels at a time (AVX-512).
__attribute__((target("avx512bw"))) inline __m512i ScaleSixteen(__m512i channel, __m512 factor) {
    return _mm512_cvtps_epi32(_mm512_mul_ps(_mm512_cvtepi32_ps(channel), factor));
}

__attribute__((target("avx512bw"))) inline __m512i UnpremultiplySixteen(__m512i pixels) {
    const __m512i byteMask = _mm512_set1_epi32(0xFF);
    const __m512i alpha = _mm512_srli_epi32(pixels, 24);
    // Lanes of alpha 0 are not divided and get the factor 0.
    const __m512 factor =
        _mm512_maskz_div_ps(_mm512_test_epi32_mask(alpha, alpha), _mm512_set1_ps(255.0f), _mm512_cvtepi32_ps(alpha));
    const __m512i b = ScaleSixteen(_mm512_and_si512(pixels, byteMask), factor);
    const __m512i g = ScaleSixteen(_mm512_and_si512(_mm512_srli_epi32(pixels, 8), byteMask), factor);
    const __m512i r = ScaleSixteen(_mm512_and_si512(_mm512_srli_epi32(pixels, 16), byteMask), factor);
    // Alpha goes into the pack unscaled, so it comes out as it went in.
    const __m512i planes = _mm512_packus_epi16(_mm512_packs_epi32(b, g), _mm512_packs_epi32(r, alpha));
    return _mm512_shuffle_epi8(
        planes, _mm512_broadcast_i32x4(_mm_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15)));
}

// Returns the pixels done, count rounded down to a multiple of 16; the caller has to finish the
// rest.
__attribute__((target("avx512bw"))) int32_t UnpremultiplySixteensAvx512(const cRGBAPixel* source,
                                                                        cRGBAPixel* destination, int32_t count) {
    int32_t i = 0;
    for (; i + 16 <= count; i += 16) {
        _mm512_storeu_si512(destination + i, UnpremultiplySixteen(_mm512_loadu_si512(source + i)));
    }
    return i;
}

#pragma GCC diagnostic pop

// The function-local static queries the processor once, on the first call, and later calls reuse
// the answer.
bool HasAvx512Bw() {
    static const bool has = __builtin_cpu_supports("avx512bw");
    return has;
}

// The widest vector groups a twin may use.
enum class eGroups { kSse, kAvx2, kAvx512 };

// Tests from widest to narrowest. SSE is the fallback without a test here, so choosing between
// vector and plain code is left to the callers.
eGroups BestGroups() {
    return HasAvx512Bw() ? eGroups::kAvx512 : (HasAvx2() ? eGroups::kAvx2 : eGroups::kSse);
}

// Swaps the bytes within each 16-bit half and leaves the halves in place: 0x11223344 becomes
// 0x22114433.
inline uint32_t SwapWord(uint32_t w) {
    return ((w & 0x00FF00FFu) << 8) | ((w >> 8) & 0x00FF00FFu);
}

// Each word holds two 16-bit samples. Every step loads before it stores, so destination may equal
// source.
void SwapBytes16Words(uint32_t* destination, const uint32_t* source, int32_t words) {
    int32_t i = 0;
    if (nOS::UseSSE()) {
        for (; i + 4 <= words; i += 4) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + i),
                             _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8)));
        }
    }
    // Finishes up to three words after the vector loop, or does all of them without SSE. memcpy
    // keeps the accesses valid for rows that are not 4-byte aligned.
    for (; i < words; ++i) {
        uint32_t w;
        std::memcpy(&w, source + i, 4);
        w = SwapWord(w);
        std::memcpy(destination + i, &w, 4);
    }
}

} // namespace

// Each pixel is read in full before its result is written, so source and destination may be the
// same span.
void PremultiplySpanPlain(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        destination[i] = PremultiplyPixel(source[i]);
    }
}

namespace {

void PremultiplyVector(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, eGroups groups) {
    // A negative count would make the lead-in negative and lead the later steps to pixels before
    // the buffer.
    if (count <= 0) {
        return;
    }
    // Taking the remainder first leaves a multiple of 4, so no tail is needed. For count 31 with
    // AVX-512: 3 plain pixels, then 16, then 8, then one group of 4.
    const int32_t leadIn = count % 4;
    PremultiplySpanPlain(source, destination, leadIn);
    int32_t i = leadIn;
    if (groups == eGroups::kAvx512) {
        i += PremultiplySixteensAvx512(source + i, destination + i, count - i);
    }
    // The AVX-512 choice also enters here, to take a group of eight left over from the sixteens.
    if (groups != eGroups::kSse) {
        const int32_t eights = (count - i) & ~7;
        PremultiplyEightsAvx2(source + i, destination + i, eights);
        i += eights;
    }
    for (; i < count; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + i), PremultiplyFour(v));
    }
}

void UnpremultiplyVector(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, eGroups groups) {
    if (count <= 0) {
        return;
    }
    const int32_t leadIn = count % 4;
    for (int32_t i = 0; i < leadIn; ++i) {
        // The lead-in uses the rounding version, not the plain one; otherwise a pixel's result
        // would depend on its position in the span.
        destination[i] = UnpremultiplyPixelVector(source[i]);
    }
    int32_t i = leadIn;
    if (groups == eGroups::kAvx512) {
        i += UnpremultiplySixteensAvx512(source + i, destination + i, count - i);
    }
    if (groups != eGroups::kSse) {
        const int32_t eights = (count - i) & ~7;
        UnpremultiplyEightsAvx2(source + i, destination + i, eights);
        i += eights;
    }
    for (; i < count; i += 4) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + i), UnpremultiplyFour(source + i));
    }
}

} // namespace

void PremultiplySpanVector(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count) {
    PremultiplyVector(source, destination, count, BestGroups());
}

void PremultiplySpanAvx2(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count) {
    // Caps the width at AVX2 even where AVX-512 exists, and drops to SSE groups where AVX2 is
    // absent.
    PremultiplyVector(source, destination, count, HasAvx2() ? eGroups::kAvx2 : eGroups::kSse);
}

void PremultiplySpanSse(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count) {
    PremultiplyVector(source, destination, count, eGroups::kSse);
}

void PremultiplySpan(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count) {
    if (nOS::UseSSE()) {
        PremultiplySpanVector(source, destination, count);
    } else {
        PremultiplySpanPlain(source, destination, count);
    }
}

// Runs the plain loop whatever UseSSE() says; the bytes are the same as PremultiplySpan would
// give.
void PremultiplySpanInPlace(cRGBAPixel* span, int32_t count) {
    PremultiplySpanPlain(span, span, count);
}

void UnpremultiplySpanPlain(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        destination[i] = UnpremultiplyPixelPlain(source[i]);
    }
}

void UnpremultiplySpanVector(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count) {
    UnpremultiplyVector(source, destination, count, BestGroups());
}

void UnpremultiplySpanAvx2(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count) {
    UnpremultiplyVector(source, destination, count, HasAvx2() ? eGroups::kAvx2 : eGroups::kSse);
}

void UnpremultiplySpanSse(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count) {
    UnpremultiplyVector(source, destination, count, eGroups::kSse);
}

// The two branches can differ by rounding, as with colour 4 at alpha 7, so compare outputs only
// between runs that take the same branch.
void UnpremultiplySpan(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count) {
    if (nOS::UseSSE()) {
        UnpremultiplySpanVector(source, destination, count);
    } else {
        UnpremultiplySpanPlain(source, destination, count);
    }
}

// Uses the truncating arithmetic on every machine.
void UnpremultiplySpanInPlace(cRGBAPixel* span, int32_t count) {
    UnpremultiplySpanPlain(span, span, count);
}

void SpanToYuv422(const cRGBAPixel* source, uint8_t* destination, int32_t count) {
    if (count >= 2) {
        // In 4:2:2 two neighbouring pixels share their chroma, so an odd last pixel is dropped:
        // count 7 converts 6.
        BgraToYuv422(destination, source, count & ~1);
    }
}

void SpanToYuv422WithAlpha(const cRGBAPixel* source, uint8_t* destination, uint8_t* alpha, int32_t count) {
    count &= ~1;
    if (count < 2) {
        return;
    }
    // Without an alpha plane the colours are converted as they stand, with no unpremultiplying.
    if (!alpha) {
        BgraToYuv422(destination, source, count);
        return;
    }
    // The colour goes out straight (un-premultiplied) beside its alpha plane, through a scratch row in chunks.
    constexpr int32_t kChunk = 512;
    cRGBAPixel scratch[kChunk];
    // The chunk size is even and so is count, so no chroma pair is split. A count of 1001 becomes
    // 1000 and runs as 512 and 488.
    for (int32_t start = 0; start < count; start += kChunk) {
        const int32_t n = count - start < kChunk ? count - start : kChunk;
        for (int32_t i = 0; i < n; ++i) {
            alpha[start + i] = source[start + i].a;
        }
        UnpremultiplySpan(source + start, scratch, n);
        // A pixel takes two output bytes, so the second chunk starts at byte 1024. The offset is
        // computed in 64 bits so that doubling start cannot overflow.
        BgraToYuv422(destination + int64_t(start) * 2, scratch, n);
    }
}

// Each pixel has its own chroma in 4:4:4, so odd counts need no rounding.
void SpanToYuva444(const cRGBAPixel* source, uint8_t* destination, int32_t count) {
    if (count > 0) {
        BgraToYuva444(destination, source, count);
    }
}

void Yuv422ToSpan(const uint8_t* source, const uint8_t* alpha, cRGBAPixel* destination, int32_t count) {
    if (count <= 0) {
        return;
    }
    if (!alpha) {
        Yuv422ToBgra(destination, source, count);
        return;
    }
    // Both premultiply twins give the same bytes, so the vector groups unpack, set alpha and premultiply in one pass.
    const int32_t done = Yuv422ToPremultipliedBgraGroups(destination, source, alpha, count);
    // Converts the pixels that the group routine left over, continuing at the same pixel in all
    // three buffers.
    Yuv422ToBgra(destination + done, source + int64_t(done) * 2, count - done);
    for (int32_t i = done; i < count; ++i) {
        // Alpha has to be in place before the premultiply below, which reads it from the same
        // pixels.
        destination[i].a = alpha[i];
    }
    PremultiplySpan(destination + done, destination + done, count - done);
}

void SwapBytes16InPlace(void* row, int32_t count) {
    if (count >= 2) {
        // count is in 16-bit samples and is halved to 32-bit words, rounding down: count 5 swaps
        // four samples.
        SwapBytes16Words(static_cast<uint32_t*>(row), static_cast<const uint32_t*>(row), count / 2);
    }
}

// The buffers should either coincide or not overlap. A destination slightly ahead of source would
// overwrite samples before they are read.
void SwapBytes16(void* destination, const void* source, int32_t count) {
    if (destination == source) {
        SwapBytes16InPlace(destination, count);
    } else if (count >= 2) {
        SwapBytes16Words(static_cast<uint32_t*>(destination), static_cast<const uint32_t*>(source), count / 2);
    }
}

// Changes alpha alone; the colour bytes are not rescaled for the new alpha.
void MakeSpanOpaque(cRGBAPixel* span, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        span[i].a = 255;
    }
}

void ClampColorToAlpha(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        // The local copy lets destination equal source. Limiting each colour to alpha restores the
        // premultiplied rule: b 200, g 50, r 90 at alpha 80 become 80, 50, 80.
        const cRGBAPixel p = source[i];
        destination[i] = cRGBAPixel{p.b < p.a ? p.b : p.a, p.g < p.a ? p.g : p.a, p.r < p.a ? p.r : p.a, p.a};
    }
}
