#include "image/display_area.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include "foundation/matrix.h"
#include "foundation/system_info.h"
#include "image/blending_modes.h"
#include "image/internal/bilinear_kernels.h"
#include "image/internal/cpu_features.h"
#include "image/internal/row_bands.h"
#include "image/internal/row_copy.h"
#include "image/rgba_block.h"

namespace nImage8 {

namespace {

// The worker's buffer of source points for one row (with room for a vector step past the end).
cDisplayAreaFLOAT::cPoint* RowPoints(int32_t count) {
    thread_local std::vector<cDisplayAreaFLOAT::cPoint> points;
    const size_t wanted = size_t(count) + 16;
    if (points.size() < wanted)
        points.resize(wanted);
    return points.data();
}

// std::fmin(std::fmax(v, low), high) for bounds low <= high that are not NaN, as two instructions rather than two
// library calls: a NaN v gives low, as fmax gives it.
inline float ClampFloat(float v, float low, float high) {
    return std::min(high, std::max(low, v));
}

// trunc(v) clamped to 0 .. size - 1, clamping before the conversion so that no value (not even a NaN) can leave the
// range.
inline int32_t ClampedIndex(float v, int32_t size) {
    return int32_t(ClampFloat(v, 0.0f, float(size - 1)));
}

// The walk "while (from <= to && holds(from)) ++from" as a bisection, for a test that, from `from` on, holds on a
// leading run of indices and fails on the rest.
template <typename tTest> int32_t FirstFailing(int32_t from, int32_t to, tTest holds) {
    if (from > to || !holds(from))
        return from;
    int32_t low = from;    // holds
    int32_t high = to + 1; // fails, or past the end
    while (high - low > 1) {
        const int32_t middle = low + (high - low) / 2;
        (holds(middle) ? low : high) = middle;
    }
    return high;
}

// The walk "while (to >= from && holds(to)) --to" as a bisection, for a test that, from `to` down, holds on a
// trailing run of indices and fails below it.
template <typename tTest> int32_t LastFailing(int32_t from, int32_t to, tTest holds) {
    if (to < from || !holds(to))
        return to;
    int32_t low = from - 1; // fails, or before the start
    int32_t high = to;      // holds
    while (high - low > 1) {
        const int32_t middle = low + (high - low) / 2;
        (holds(middle) ? high : low) = middle;
    }
    return low;
}

// count pixels copied, 128 bytes a step where the processor has AVX2 (CopyApartRowAvx2), else through CopyPixels32.
// The stores go through the caches: a view's canvas and its source stay in the last-level cache between redraws, and
// stores that bypass it (tried for whole rows) sent every row to memory and made the copy slower than a plain one.
void CopyRow(cRGBAPixel* out, const cRGBAPixel* in, int32_t count) {
    if (count >= 64 && HasAvx2())
        CopyApartRowAvx2(out, in, count);
    else
        CopyPixels32(out, in, count);
}

// count pixels in reverse order (a mirrored row): out[i] = in[-i].
void CopyRowReversed(cRGBAPixel* out, const cRGBAPixel* in, int32_t count) {
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in - i - 3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_shuffle_epi32(q, _MM_SHUFFLE(0, 1, 2, 3)));
    }
    for (; i < count; ++i)
        out[i] = in[-i];
}

// Channels of four pixels as floats.
inline __m128 ChannelB(__m128i pixels) {
    return _mm_cvtepi32_ps(_mm_and_si128(pixels, _mm_set1_epi32(0xFF)));
}
inline __m128 ChannelG(__m128i pixels) {
    return _mm_cvtepi32_ps(_mm_srli_epi32(_mm_slli_epi32(pixels, 16), 24));
}
inline __m128 ChannelR(__m128i pixels) {
    return _mm_cvtepi32_ps(_mm_srli_epi32(_mm_slli_epi32(pixels, 8), 24));
}
inline __m128 ChannelA(__m128i pixels) {
    return _mm_cvtepi32_ps(_mm_srli_epi32(pixels, 24));
}

// Two neighbouring pixels (p, p + 1) of each of four places: the left ones in `left`, the right ones in `right`.
inline void LoadPairs(const cRGBAPixel* p0, const cRGBAPixel* p1, const cRGBAPixel* p2, const cRGBAPixel* p3,
                      __m128i& left, __m128i& right) {
    const __m128i a = _mm_unpacklo_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p0)),
                                         _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p1)));
    const __m128i b = _mm_unpacklo_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p2)),
                                         _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p3)));
    left = _mm_unpacklo_epi64(a, b);
    right = _mm_unpackhi_epi64(a, b);
}

// One channel of four pixels, bilinear in single precision, rounded to nearest.
inline __m128i Mix(__m128 p00, __m128 p10, __m128 p01, __m128 p11, __m128 fx, __m128 gx, __m128 fy, __m128 gy) {
    const __m128 top = _mm_add_ps(_mm_mul_ps(p10, fx), _mm_mul_ps(p00, gx));
    const __m128 bottom = _mm_add_ps(_mm_mul_ps(p11, fx), _mm_mul_ps(p01, gx));
    return _mm_cvtps_epi32(_mm_add_ps(_mm_mul_ps(top, gy), _mm_mul_ps(bottom, fy)));
}

// The source as the vector steps read it: the pixels, the row stride, and the offsets of the right and lower
// neighbours (0 in a source one pixel wide or high).
struct cSourceView {
    const cRGBAPixel* pixels;
    int64_t stride;
    int64_t right;
    int64_t down;
};

// Four pixels from the corner offsets u, v (point - 0.49999, at least 0); each lane does what the single-pixel step
// does, so the bytes are the same. Needs right neighbours (a source at least two pixels wide).
inline void BilinearFour(const cSourceView& source, __m128 u, __m128 v, cRGBAPixel* out) {
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128i iu = _mm_cvttps_epi32(u);
    const __m128i iv = _mm_cvttps_epi32(v);
    const __m128 fx = _mm_sub_ps(u, _mm_cvtepi32_ps(iu));
    const __m128 fy = _mm_sub_ps(v, _mm_cvtepi32_ps(iv));
    const __m128 gx = _mm_sub_ps(one, fx);
    const __m128 gy = _mm_sub_ps(one, fy);
    alignas(16) int32_t ix[4];
    alignas(16) int32_t iy[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(ix), iu);
    _mm_store_si128(reinterpret_cast<__m128i*>(iy), iv);
    const cRGBAPixel* t0 = source.pixels + iy[0] * source.stride + ix[0];
    const cRGBAPixel* t1 = source.pixels + iy[1] * source.stride + ix[1];
    const cRGBAPixel* t2 = source.pixels + iy[2] * source.stride + ix[2];
    const cRGBAPixel* t3 = source.pixels + iy[3] * source.stride + ix[3];
    const int64_t down = source.down;
    __m128i q00, q10, q01, q11;
    LoadPairs(t0, t1, t2, t3, q00, q10);
    LoadPairs(t0 + down, t1 + down, t2 + down, t3 + down, q01, q11);
    const __m128i b = Mix(ChannelB(q00), ChannelB(q10), ChannelB(q01), ChannelB(q11), fx, gx, fy, gy);
    const __m128i g = Mix(ChannelG(q00), ChannelG(q10), ChannelG(q01), ChannelG(q11), fx, gx, fy, gy);
    const __m128i r = Mix(ChannelR(q00), ChannelR(q10), ChannelR(q01), ChannelR(q11), fx, gx, fy, gy);
    const __m128i a = Mix(ChannelA(q00), ChannelA(q10), ChannelA(q01), ChannelA(q11), fx, gx, fy, gy);
    // Bytes B R G A (four pixels each), then interleaved back into B G R A per pixel.
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(b, r), _mm_packs_epi32(g, a));
    const __m128i pairs = _mm_unpacklo_epi8(bytes, _mm_srli_si128(bytes, 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(pairs, _mm_srli_si128(pairs, 8)));
}

// ---- eight pixels at a time where the processor has AVX2: the same operations lane by lane, so the same bytes ----

__attribute__((target("avx2"))) inline __m256 ChannelB8(__m256i pixels) {
    return _mm256_cvtepi32_ps(_mm256_and_si256(pixels, _mm256_set1_epi32(0xFF)));
}
__attribute__((target("avx2"))) inline __m256 ChannelG8(__m256i pixels) {
    return _mm256_cvtepi32_ps(_mm256_srli_epi32(_mm256_slli_epi32(pixels, 16), 24));
}
__attribute__((target("avx2"))) inline __m256 ChannelR8(__m256i pixels) {
    return _mm256_cvtepi32_ps(_mm256_srli_epi32(_mm256_slli_epi32(pixels, 8), 24));
}
__attribute__((target("avx2"))) inline __m256 ChannelA8(__m256i pixels) {
    return _mm256_cvtepi32_ps(_mm256_srli_epi32(pixels, 24));
}

__attribute__((target("avx2"))) inline __m256i Mix8(__m256 p00, __m256 p10, __m256 p01, __m256 p11, __m256 fx,
                                                    __m256 gx, __m256 fy, __m256 gy) {
    const __m256 top = _mm256_add_ps(_mm256_mul_ps(p10, fx), _mm256_mul_ps(p00, gx));
    const __m256 bottom = _mm256_add_ps(_mm256_mul_ps(p11, fx), _mm256_mul_ps(p01, gx));
    return _mm256_cvtps_epi32(_mm256_add_ps(_mm256_mul_ps(top, gy), _mm256_mul_ps(bottom, fy)));
}

// Pixels 0 .. count - 1 (a multiple of 8) of the points, from a source at least two pixels wide.
__attribute__((target("avx2"))) void
BilinearEightsAvx2(const cSourceView& source, const cDisplayAreaFLOAT::cPoint* points, int32_t count, cRGBAPixel* out) {
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 centre = _mm256_set1_ps(0.49999f);
    const int64_t down = source.down;
    alignas(32) int32_t ix[8];
    alignas(32) int32_t iy[8];
    for (int32_t i = 0; i < count; i += 8) {
        // x0 y0 .. x3 y3 and x4 y4 .. x7 y7, split into the x and the y of pixels 0 .. 7.
        const __m256 p0 = _mm256_loadu_ps(&points[i].x);
        const __m256 p1 = _mm256_loadu_ps(&points[i + 4].x);
        const __m256 xs = _mm256_castpd_ps(_mm256_permute4x64_pd(
            _mm256_castps_pd(_mm256_shuffle_ps(p0, p1, _MM_SHUFFLE(2, 0, 2, 0))), _MM_SHUFFLE(3, 1, 2, 0)));
        const __m256 ys = _mm256_castpd_ps(_mm256_permute4x64_pd(
            _mm256_castps_pd(_mm256_shuffle_ps(p0, p1, _MM_SHUFFLE(3, 1, 3, 1))), _MM_SHUFFLE(3, 1, 2, 0)));
        const __m256 u = _mm256_sub_ps(xs, centre);
        const __m256 v = _mm256_sub_ps(ys, centre);
        const __m256i iu = _mm256_cvttps_epi32(u);
        const __m256i iv = _mm256_cvttps_epi32(v);
        const __m256 fx = _mm256_sub_ps(u, _mm256_cvtepi32_ps(iu));
        const __m256 fy = _mm256_sub_ps(v, _mm256_cvtepi32_ps(iv));
        const __m256 gx = _mm256_sub_ps(one, fx);
        const __m256 gy = _mm256_sub_ps(one, fy);
        _mm256_store_si256(reinterpret_cast<__m256i*>(ix), iu);
        _mm256_store_si256(reinterpret_cast<__m256i*>(iy), iv);
        const cRGBAPixel* t[8];
        for (int32_t l = 0; l < 8; ++l)
            t[l] = source.pixels + iy[l] * source.stride + ix[l];
        // The source pixels of the group after next are requested early: along a turned row they lie on other
        // source rows every few pixels.
        if (i + 24 <= count) {
            for (int32_t l : {16, 19, 23}) {
                const cRGBAPixel* p = source.pixels + int32_t(points[i + l].y - 0.49999f) * source.stride +
                                      int32_t(points[i + l].x - 0.49999f);
                _mm_prefetch(reinterpret_cast<const char*>(p), _MM_HINT_T0);
                _mm_prefetch(reinterpret_cast<const char*>(p + down), _MM_HINT_T0);
            }
        }
        __m128i l00, l10, l01, l11, h00, h10, h01, h11;
        LoadPairs(t[0], t[1], t[2], t[3], l00, l10);
        LoadPairs(t[0] + down, t[1] + down, t[2] + down, t[3] + down, l01, l11);
        LoadPairs(t[4], t[5], t[6], t[7], h00, h10);
        LoadPairs(t[4] + down, t[5] + down, t[6] + down, t[7] + down, h01, h11);
        const __m256i q00 = _mm256_inserti128_si256(_mm256_castsi128_si256(l00), h00, 1);
        const __m256i q10 = _mm256_inserti128_si256(_mm256_castsi128_si256(l10), h10, 1);
        const __m256i q01 = _mm256_inserti128_si256(_mm256_castsi128_si256(l01), h01, 1);
        const __m256i q11 = _mm256_inserti128_si256(_mm256_castsi128_si256(l11), h11, 1);
        const __m256i b = Mix8(ChannelB8(q00), ChannelB8(q10), ChannelB8(q01), ChannelB8(q11), fx, gx, fy, gy);
        const __m256i g = Mix8(ChannelG8(q00), ChannelG8(q10), ChannelG8(q01), ChannelG8(q11), fx, gx, fy, gy);
        const __m256i r = Mix8(ChannelR8(q00), ChannelR8(q10), ChannelR8(q01), ChannelR8(q11), fx, gx, fy, gy);
        const __m256i a = Mix8(ChannelA8(q00), ChannelA8(q10), ChannelA8(q01), ChannelA8(q11), fx, gx, fy, gy);
        // Per half: bytes B R G A of its four pixels, interleaved back into B G R A per pixel.
        const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(b, r), _mm256_packs_epi32(g, a));
        const __m256i pairs = _mm256_unpacklo_epi8(bytes, _mm256_srli_si256(bytes, 8));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                            _mm256_unpacklo_epi16(pairs, _mm256_srli_si256(pairs, 8)));
    }
}

// The two halves of Mix8: across (p0 left, p1 right) and down (from the mixes across of the upper and lower rows).
__attribute__((target("avx2"))) inline __m256 MixAcross8(__m256 p0, __m256 p1, __m256 fx, __m256 gx) {
    return _mm256_add_ps(_mm256_mul_ps(p1, fx), _mm256_mul_ps(p0, gx));
}
__attribute__((target("avx2"))) inline __m256i MixDown8(const float* top, const float* bottom, __m256 fy, __m256 gy) {
    return _mm256_cvtps_epi32(
        _mm256_add_ps(_mm256_mul_ps(_mm256_loadu_ps(top), gy), _mm256_mul_ps(_mm256_loadu_ps(bottom), fy)));
}

// Bilinear sampling of a row of a view without turn or shear in two halves, with the operations of
// BilinearEightsAvx2 lane by lane (so the same bytes). Across, for one source row: for pixels 0 .. count - 1 (a
// multiple of 8), the mix of source pixels columns[i] and columns[i] + 1 of `row` with the weights right[i], left[i],
// per group of eight pixels as eight floats of each channel B, G, R, A.
__attribute__((target("avx2"))) void MixColumnsAvx2(const cRGBAPixel* row, const int32_t* columns, const float* right,
                                                    const float* left, int32_t count, float* mixes) {
    for (int32_t i = 0; i < count; i += 8, mixes += 32) {
        const __m256 fx = _mm256_loadu_ps(right + i);
        const __m256 gx = _mm256_loadu_ps(left + i);
        __m128i l0, l1, h0, h1;
        LoadPairs(row + columns[i], row + columns[i + 1], row + columns[i + 2], row + columns[i + 3], l0, l1);
        LoadPairs(row + columns[i + 4], row + columns[i + 5], row + columns[i + 6], row + columns[i + 7], h0, h1);
        const __m256i q0 = _mm256_inserti128_si256(_mm256_castsi128_si256(l0), h0, 1);
        const __m256i q1 = _mm256_inserti128_si256(_mm256_castsi128_si256(l1), h1, 1);
        _mm256_storeu_ps(mixes, MixAcross8(ChannelB8(q0), ChannelB8(q1), fx, gx));
        _mm256_storeu_ps(mixes + 8, MixAcross8(ChannelG8(q0), ChannelG8(q1), fx, gx));
        _mm256_storeu_ps(mixes + 16, MixAcross8(ChannelR8(q0), ChannelR8(q1), fx, gx));
        _mm256_storeu_ps(mixes + 24, MixAcross8(ChannelA8(q0), ChannelA8(q1), fx, gx));
    }
}

// Down: pixels 0 .. count - 1 (a multiple of 8) from the mixes across of the upper and lower source rows with the
// weights fy, gy down.
__attribute__((target("avx2"))) void MixFloatRowsAvx2(const float* top, const float* bottom, float fy, float gy,
                                                      int32_t count, cRGBAPixel* out) {
    const __m256 fy8 = _mm256_set1_ps(fy);
    const __m256 gy8 = _mm256_set1_ps(gy);
    for (int32_t i = 0; i < count; i += 8, top += 32, bottom += 32) {
        const __m256i b = MixDown8(top, bottom, fy8, gy8);
        const __m256i g = MixDown8(top + 8, bottom + 8, fy8, gy8);
        const __m256i r = MixDown8(top + 16, bottom + 16, fy8, gy8);
        const __m256i a = MixDown8(top + 24, bottom + 24, fy8, gy8);
        const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(b, r), _mm256_packs_epi32(g, a));
        const __m256i pairs = _mm256_unpacklo_epi8(bytes, _mm256_srli_si256(bytes, 8));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                            _mm256_unpacklo_epi16(pairs, _mm256_srli_si256(pairs, 8)));
    }
}

// ---- The two halves again where the processor has AVX-512: two channels of eight pixels in each register (B and G,
// then R and A, as the mixes lie), the same operations lane by lane, so the same bytes ----

bool HasAvx512Dq() {
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq");
    return has;
}

// Every lane (of 32 or 64 bits): the forms with a zeroing mask are used throughout, since the plain ones start from an
// undefined register that the compiler's checks take for an uninitialised value.
constexpr __mmask16 kAll16 = 0xFFFF;
constexpr __mmask8 kAll8 = 0xFF;

// Eight pixels' channels as sixteen floats: the channel `shifts` bits up in each pixel, per half of the shifts.
__attribute__((target("avx2,avx512f,avx512dq"))) inline __m512 TwoChannels16(__m256i pixels, __m512i shifts) {
    const __m512i both = _mm512_maskz_inserti64x4(kAll8, _mm512_castsi256_si512(pixels), pixels, 1);
    return _mm512_maskz_cvtepi32_ps(
        kAll16, _mm512_and_si512(_mm512_maskz_srlv_epi32(kAll16, both, shifts), _mm512_set1_epi32(0xFF)));
}

// The mixes across of eight pixels from the channels of their left and right source pixels (B and G, then R and A)
// and their weights right[0 .. 7], left[0 .. 7].
__attribute__((target("avx2,avx512f,avx512dq"))) inline void
StoreMixesAvx512(const float* right, const float* left, __m512 blueGreenLeft, __m512 blueGreenRight,
                 __m512 redAlphaLeft, __m512 redAlphaRight, float* mixes) {
    const __m256 fx8 = _mm256_loadu_ps(right);
    const __m256 gx8 = _mm256_loadu_ps(left);
    const __m512 fx = _mm512_maskz_insertf32x8(kAll16, _mm512_castps256_ps512(fx8), fx8, 1);
    const __m512 gx = _mm512_maskz_insertf32x8(kAll16, _mm512_castps256_ps512(gx8), gx8, 1);
    _mm512_storeu_ps(mixes, _mm512_add_ps(_mm512_mul_ps(blueGreenRight, fx), _mm512_mul_ps(blueGreenLeft, gx)));
    _mm512_storeu_ps(mixes + 16, _mm512_add_ps(_mm512_mul_ps(redAlphaRight, fx), _mm512_mul_ps(redAlphaLeft, gx)));
}

// MixColumnsAvx2 with the same layout of the mixes: the eight pixels from `columns` on, into mixes[0 .. 31].
__attribute__((target("avx2,avx512f,avx512dq"))) inline void MixColumnsEightAvx512(const cRGBAPixel* row,
                                                                                   const int32_t* columns,
                                                                                   const float* right,
                                                                                   const float* left, float* mixes) {
    const __m512i blueGreen = _mm512_setr_epi32(0, 0, 0, 0, 0, 0, 0, 0, 8, 8, 8, 8, 8, 8, 8, 8);
    const __m512i redAlpha = _mm512_setr_epi32(16, 16, 16, 16, 16, 16, 16, 16, 24, 24, 24, 24, 24, 24, 24, 24);
    __m128i l0, l1, h0, h1;
    LoadPairs(row + columns[0], row + columns[1], row + columns[2], row + columns[3], l0, l1);
    LoadPairs(row + columns[4], row + columns[5], row + columns[6], row + columns[7], h0, h1);
    const __m256i q0 = _mm256_inserti128_si256(_mm256_castsi128_si256(l0), h0, 1);
    const __m256i q1 = _mm256_inserti128_si256(_mm256_castsi128_si256(l1), h1, 1);
    StoreMixesAvx512(right, left, TwoChannels16(q0, blueGreen), TwoChannels16(q1, blueGreen),
                     TwoChannels16(q0, redAlpha), TwoChannels16(q1, redAlpha), mixes);
}

__attribute__((target("avx2,avx512f,avx512dq"))) void MixColumnsAvx512(const cRGBAPixel* row, const int32_t* columns,
                                                                       const float* right, const float* left,
                                                                       int32_t count, float* mixes) {
    for (int32_t i = 0; i < count; i += 8, mixes += 32)
        MixColumnsEightAvx512(row, columns + i, right + i, left + i, mixes);
}

bool HasAvx512Vbmi() {
    static const bool has = HasAvx512Dq() && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi");
    return has;
}

// The bytes of `window` at the indices in the low bytes of the 32-bit lanes of `index`, as sixteen floats.
__attribute__((target("avx2,avx512f,avx512dq,avx512bw,avx512vbmi"))) inline __m512 PickChannels16(__m512i window,
                                                                                                  __m512i index) {
    constexpr __mmask64 kLowBytes = 0x1111111111111111ull;
    return _mm512_maskz_cvtepi32_ps(kAll16, _mm512_maskz_permutexvar_epi8(kLowBytes, index, window));
}

// MixColumnsAvx512 where the processor can pick bytes from a whole register: when the eight pixels and their right
// neighbours lie within sixteen pixels of the row (any zoom up to about 1.75 source pixels per canvas pixel), those
// sixteen are loaded at once and each channel of the eight left and the eight right pixels is picked from them into
// 32-bit lanes, instead of loading the pairs one by one. The same values go into the same operations, so the same
// mixes; other groups (and those whose sixteen pixels would run past the row's end) take the pairs.
__attribute__((target("avx2,avx512f,avx512dq,avx512bw,avx512vbmi"))) void
MixColumnsVbmi(const cRGBAPixel* row, const int32_t* columns, const float* right, const float* left, int32_t count,
               int32_t rowWidth, float* mixes) {
    // The byte of each 32-bit lane: channel B (lanes 0 .. 7) or G (8 .. 15) of the left pixels; R and A are two bytes
    // further, the right pixels four.
    const __m512i greenHalf = _mm512_setr_epi32(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1);
    for (int32_t i = 0; i < count; i += 8, mixes += 32) {
        const __m256i cols = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns + i));
        const int32_t base = std::min(columns[i], columns[i + 7]);
        const __m256i offsets = _mm256_sub_epi32(cols, _mm256_set1_epi32(base));
        // Every offset in 0 .. 14, so that its right neighbour is in the window too.
        const bool fits = _mm256_movemask_epi8(_mm256_cmpgt_epi32(_mm256_set1_epi32(15), offsets)) == -1 &&
                          _mm256_movemask_epi8(_mm256_cmpgt_epi32(_mm256_setzero_si256(), offsets)) == 0 &&
                          base + 16 <= rowWidth;
        if (!fits) {
            MixColumnsEightAvx512(row, columns + i, right + i, left + i, mixes);
            continue;
        }
        const __m256i bytes = _mm256_slli_epi32(offsets, 2);
        const __m512i blueGreenLeft =
            _mm512_add_epi32(_mm512_maskz_inserti64x4(kAll8, _mm512_castsi256_si512(bytes), bytes, 1), greenHalf);
        const __m512i redAlphaLeft = _mm512_add_epi32(blueGreenLeft, _mm512_set1_epi32(2));
        const __m512i blueGreenRight = _mm512_add_epi32(blueGreenLeft, _mm512_set1_epi32(4));
        const __m512i redAlphaRight = _mm512_add_epi32(blueGreenLeft, _mm512_set1_epi32(6));
        const __m512i window = _mm512_loadu_si512(row + base);
        StoreMixesAvx512(right + i, left + i, PickChannels16(window, blueGreenLeft),
                         PickChannels16(window, blueGreenRight), PickChannels16(window, redAlphaLeft),
                         PickChannels16(window, redAlphaRight), mixes);
    }
}

// Sixteen values of MixDown8 as bytes.
__attribute__((target("avx2,avx512f,avx512dq"))) inline __m128i MixDownBytes16(const float* top, const float* bottom,
                                                                               __m512 fy, __m512 gy) {
    const __m512i values = _mm512_maskz_cvtps_epi32(
        kAll16, _mm512_add_ps(_mm512_mul_ps(_mm512_loadu_ps(top), gy), _mm512_mul_ps(_mm512_loadu_ps(bottom), fy)));
    return _mm512_maskz_cvtusepi32_epi8(kAll16, _mm512_maskz_max_epi32(kAll16, values, _mm512_setzero_si512()));
}

// MixRowsAvx2 from the same mixes. Its two packs clamp each value to 0 .. 255; here the values are clamped below at 0
// and narrowed with unsigned saturation, which gives the same bytes for every 32-bit value.
__attribute__((target("avx2,avx512f,avx512dq"))) void MixRowsAvx512(const float* top, const float* bottom, float fy,
                                                                    float gy, int32_t count, cRGBAPixel* out) {
    const __m512 fy16 = _mm512_set1_ps(fy);
    const __m512 gy16 = _mm512_set1_ps(gy);
    for (int32_t i = 0; i < count; i += 8, top += 32, bottom += 32) {
        // Bytes B0 .. B7 G0 .. G7 and R0 .. R7 A0 .. A7, interleaved into B G R A per pixel.
        const __m128i blueGreen = MixDownBytes16(top, bottom, fy16, gy16);
        const __m128i redAlpha = MixDownBytes16(top + 16, bottom + 16, fy16, gy16);
        const __m128i bg = _mm_unpacklo_epi8(blueGreen, _mm_srli_si128(blueGreen, 8));
        const __m128i ra = _mm_unpacklo_epi8(redAlpha, _mm_srli_si128(redAlpha, 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi16(bg, ra));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 4), _mm_unpackhi_epi16(bg, ra));
    }
}

// The thread's buffers for the mixes across of `count` pixels (two of them).
float* MixBuffer(int32_t slot, int32_t count) {
    thread_local std::vector<float> buffers[2];
    std::vector<float>& buffer = buffers[slot];
    const size_t wanted = size_t(count) * 4;
    if (buffer.size() < wanted)
        buffer.resize(wanted);
    return buffer.data();
}

// One pixel of the vector steps from its four neighbours (p, p + right, p + down, p + down + right) and weights.
inline void BilinearOne(const cRGBAPixel* p, int64_t right, int64_t down, __m128 fx, __m128 gx, __m128 fy, __m128 gy,
                        cRGBAPixel* out) {
    using nBilinear::PixelToFloats;
    const __m128 p00 = PixelToFloats(p[0]);
    const __m128 p10 = PixelToFloats(p[right]);
    const __m128 p01 = PixelToFloats(p[down]);
    const __m128 p11 = PixelToFloats(p[down + right]);
    const __m128 top = _mm_add_ps(_mm_mul_ps(p10, fx), _mm_mul_ps(p00, gx));
    const __m128 bottom = _mm_add_ps(_mm_mul_ps(p11, fx), _mm_mul_ps(p01, gx));
    const __m128i value = _mm_cvtps_epi32(_mm_add_ps(_mm_mul_ps(top, gy), _mm_mul_ps(bottom, fy)));
    const __m128i packed = _mm_packs_epi32(value, value);
    const int32_t word = _mm_cvtsi128_si32(_mm_packus_epi16(packed, packed));
    std::memcpy(out, &word, 4);
}

// A point this close to a pixel centre in both directions (its fraction below it, or above 1 minus it) gives the
// other three pixels less than 255 x 2 x 2^-12 = 0.125 of weight together (with the rounding of single precision
// far below that), so the vector twin's rounding to nearest gives that pixel's bytes unchanged.
constexpr float kCopyFraction = 1.0f / 4096.0f;

// The pixel index a corner offset u >= 0 hits (its fraction below kCopyFraction or above 1 - kCopyFraction), or -1.
inline int32_t HitIndex(float u) {
    const int32_t i = int32_t(u);
    const float fraction = u - float(i);
    if (fraction < kCopyFraction)
        return i;
    return 1.0f - fraction < kCopyFraction ? i + 1 : -1;
}

// What DrawShiftedRow needs of the job: the source (with right neighbours), its size, and the row's x coordinates:
// x of pixel i is (float(i) + x) a + xOffset.
struct cShiftedRow {
    cSourceView source;
    int32_t sourceWidth;
    int32_t sourceHeight;
    float a;
    float x;
    float xOffset;
};

// Whether the x coordinates of pixels j .. k of a shifted row all hit centres of neighbouring source pixels (see
// HitIndex), and the pixel hit by pixel j. They depend on x, a and xOffset alone, which are the same for every row
// of a view without shear, so each thread keeps its last answer.
struct cShiftedColumns {
    uint32_t key[3] = {};
    int32_t j = 0;
    int32_t k = -1;
    bool hits = false;
    int32_t first = 0;
};

bool ShiftedColumnsHit(const cShiftedRow& job, int32_t j, int32_t k, int32_t* first) {
    thread_local cShiftedColumns last;
    uint32_t key[3];
    std::memcpy(&key[0], &job.x, 4);
    std::memcpy(&key[1], &job.a, 4);
    std::memcpy(&key[2], &job.xOffset, 4);
    if (!(last.j == j && last.k == k && std::memcmp(last.key, key, sizeof(key)) == 0)) {
        // The arithmetic of the vector steps, one lane at a time.
        auto corner = [&](int32_t i) { return (float(i) + job.x) * job.a + job.xOffset - 0.49999f; };
        const int32_t step = job.a > 0.0f ? 1 : -1;
        const int32_t start = HitIndex(corner(j));
        bool hits = start >= 0;
        for (int32_t i = j; i <= k && hits; ++i)
            hits = HitIndex(corner(i)) == start + (i - j) * step;
        std::memcpy(last.key, key, sizeof(key));
        last.j = j;
        last.k = k;
        last.hits = hits;
        last.first = start;
    }
    *first = last.first;
    return last.hits;
}

// The pixels from .. to of a shifted row's pixels j .. k (those whose x lies where both neighbours exist; the
// others, at most one at each end, are pulled in as in DrawBilinear), and whether their x coordinates all hit
// centres of neighbouring source pixels, from source column first on. They depend on the row's x coordinates alone,
// which are the same for every row of a view without shear. pointAt(i) is the point of pixel i as PointsFrom gives
// it.
struct cShiftedSpan {
    int32_t from = 0;
    int32_t to = -1;
    int32_t first = 0;
    bool hits = false;
};

template <typename tPointAt> cShiftedSpan ShiftedSpan(const cShiftedRow& job, int32_t j, int32_t k, tPointAt pointAt) {
    cShiftedSpan span;
    if (job.sourceWidth < 2)
        return span;
    const float highX = float(job.sourceWidth - 1);
    auto insideX = [&](int32_t i) {
        const float px = pointAt(i).x;
        return px >= 0.5f && px <= highX;
    };
    int32_t from = j;
    int32_t to = k;
    while (from <= to && !insideX(from))
        ++from;
    while (to >= from && !insideX(to))
        --to;
    span.from = from;
    span.to = to;
    span.hits = from <= to && ShiftedColumnsHit(job, from, to, &span.first);
    return span;
}

// A bilinear row whose source x moves by +-1 per pixel at a fixed y (a = +-1, d = 0), drawn as a copy of a source
// row when every point of pixels j .. k hits a source pixel centre: its x coordinates as `span` tells, its y here.
// pointAt(i) is the point of pixel i as PointsFrom gives it; edges(from, to) takes the pulled-in pixels from .. to
// the general way. False, with nothing drawn, when the row does not qualify.
template <typename tPointAt, typename tEdges>
bool DrawShiftedRow(const cShiftedRow& job, const cShiftedSpan& span, int32_t j, int32_t k, cRGBAPixel* out,
                    tPointAt pointAt, tEdges edges) {
    // Every point of the row has the same y and its x moves by one pixel per pixel; between the edge points every
    // point lies where its four neighbours exist.
    if (!span.hits)
        return false;
    const float highY = std::max(float(job.sourceHeight - 1), 0.5f);
    const float py = pointAt(j).y;
    if (!(py >= 0.5f && py <= highY))
        return false;
    const int32_t iv = HitIndex(py - 0.49999f);
    if (iv < 0)
        return false;
    const cRGBAPixel* row = job.source.pixels + int64_t(iv) * job.source.stride;
    if (job.a > 0.0f)
        CopyRow(out + span.from, row + span.first, span.to - span.from + 1);
    else
        CopyRowReversed(out + span.from, row + span.first, span.to - span.from + 1);
    // The edge points, pulled in.
    if (j < span.from)
        edges(j, span.from - 1);
    if (span.to < k)
        edges(span.to + 1, k);
    return true;
}

} // namespace

cDisplayAreaFLOAT::cDisplayAreaFLOAT(const cRGBABlock* source, cRGBABlock* destination, int32_t x0, int32_t y0,
                                     int32_t n, int32_t m, uint8_t bilinear, int32_t opacity,
                                     const float coefficients[6])
    : mSource(source), mDestination(destination), mX0(x0), mY0(y0), mN(n), mM(m), mBilinear(bilinear),
      mSourceWidth(source->Width()), mSourceHeight(source->Height()), mSourcePixels(source->Pixels()),
      mOpacity(opacity), mA(coefficients[0]), mB(coefficients[1]), mC(coefficients[2]), mD(coefficients[3]),
      mE(coefficients[4]), mF(coefficients[5]), mVector(nOS::UseSSE()) {}

cDisplayAreaFLOAT::~cDisplayAreaFLOAT() = default;

void cDisplayAreaFLOAT::Draw(const cTransform2D& transform, const cRGBABlock* source, cRGBABlock* destination,
                             int32_t x0, int32_t y0, int32_t n, int32_t m, uint8_t bilinear, int32_t opacity) {
    if (!source || !destination || !source->HasPixels() || !destination->HasPixels() || source->Width() <= 0 ||
        source->Height() <= 0)
        return;
    float coefficients[6];
    for (int32_t i = 0; i < 6; ++i) {
        coefficients[i] = float(transform.current.m[i]);
        if (!std::isfinite(coefficients[i]))
            return;
    }
    // Only the part of the rectangle inside the destination is drawn.
    const int64_t left = std::max<int64_t>(x0, 0);
    const int64_t top = std::max<int64_t>(y0, 0);
    const int64_t right = std::min<int64_t>(int64_t(x0) + std::max(n, 0), destination->Width());
    const int64_t bottom = std::min<int64_t>(int64_t(y0) + std::max(m, 0), destination->Height());
    if (right <= left || bottom <= top)
        return;
    cDisplayAreaFLOAT job(source, destination, int32_t(left), int32_t(top), int32_t(right - left),
                          int32_t(bottom - top), bilinear, opacity, coefficients);
    job.Run();
}

void cDisplayAreaFLOAT::SourceCoordinates(float x, float y, int32_t count, cPoint* out) const {
    PointsFrom(x, y, 0, count, out);
}

void cDisplayAreaFLOAT::PointsFrom(float x, float y, int32_t first, int32_t count, cPoint* out) const {
    const float xOffset = y * mB + mC;
    const float yOffset = y * mE + mF;
    int32_t i = 0;
    if (mVector) {
        const __m128 a = _mm_set1_ps(mA);
        const __m128 d = _mm_set1_ps(mD);
        const __m128 xo = _mm_set1_ps(xOffset);
        const __m128 yo = _mm_set1_ps(yOffset);
        const __m128 start = _mm_set1_ps(x);
        const __m128i four = _mm_set1_epi32(4);
        __m128i index = _mm_add_epi32(_mm_set1_epi32(first), _mm_setr_epi32(0, 1, 2, 3));
        for (; i + 4 <= count; i += 4, index = _mm_add_epi32(index, four)) {
            const __m128 column = _mm_add_ps(_mm_cvtepi32_ps(index), start);
            const __m128 px = _mm_add_ps(_mm_mul_ps(column, a), xo);
            const __m128 py = _mm_add_ps(_mm_mul_ps(column, d), yo);
            float* o = &out[i].x;
            _mm_storeu_ps(o, _mm_unpacklo_ps(px, py));
            _mm_storeu_ps(o + 4, _mm_unpackhi_ps(px, py));
        }
    }
    for (; i < count; ++i) {
        const float column = float(first + i) + x;
        out[i].x = column * mA + xOffset;
        out[i].y = column * mD + yOffset;
    }
}

void cDisplayAreaFLOAT::PrepareColumns() {
    mColumnTables = false;
    // The tables hold what the vector steps compute per point; bilinear sampling from them needs right neighbours
    // (a source at least two pixels wide) and eight pixels at a time.
    if (!mVector || mB != 0.0f || mD != 0.0f || (mBilinear != 0 && (mSourceWidth < 2 || !HasAvx2())))
        return;
    // Nearest sampling at unit step copies blocks of source rows and reads no table.
    if (mBilinear == 0 && mA == 1.0f)
        return;
    thread_local std::vector<int32_t> columnBuffer;
    thread_local std::vector<float> weightBuffer;
    const size_t entries = size_t(mN);
    if (columnBuffer.size() < entries) {
        columnBuffer.resize(entries);
        weightBuffer.resize(2 * entries);
    }
    mMixKind = HasAvx512Vbmi() ? kMixVbmi : HasAvx512Dq() ? kMixAvx512 : kMixAvx2;
    mColumns = columnBuffer.data();
    mRightWeights = weightBuffer.data();
    mLeftWeights = weightBuffer.data() + columnBuffer.size();
    mColumnTables = true;
    // A bilinear view at unit step across whose columns hit source pixel centres draws its rows as copies of source
    // rows where their y hits one too (the pixels pulled in at their ends from their points), and reads the tables
    // only in rows whose y does not hit a centre, such as the last rows of the picture at zoom 1: they are filled by
    // the first row that reads them, on a participant that is already drawing, instead of before the workers are
    // woken, and not at all when no row reads them.
    mColumnsDeferred = mShiftedSpan && mShiftHits;
    if (!mColumnsDeferred)
        FillColumns();
}

void cDisplayAreaFLOAT::FillColumns() {
    const float X = float(mX0) + 0.50001f;
    // With b = 0 every row's x offset y b + c is the same (y is positive: the product is a zero of b's sign).
    const float xOffset = (float(mY0) + 0.50001f) * mB + mC;
    if (mBilinear == 0) {
        // Clamped to the source, which changes nothing for a point on it: a row's points are clamped only when one
        // of them lies off the source.
        const float lastX = float(mSourceWidth - 1);
        for (int32_t i = 0; i < mN; ++i) {
            const float px = (float(i) + X) * mA + xOffset + 0.00001f;
            mColumns[i] = int32_t(ClampFloat(px, 0.0f, lastX));
        }
    } else {
        // Pulled in to where both neighbours exist, as DrawBilinear pulls in every point off that range (a row's
        // x coordinates are monotone, so those are its leading and trailing ones).
        const float highX = float(mSourceWidth - 1);
        // Four columns at a time with the operations of the steps below lane by lane (the clamps as ClampFloat
        // does them), then the rest one at a time.
        const __m128 a = _mm_set1_ps(mA);
        const __m128 offset = _mm_set1_ps(xOffset);
        const __m128 start = _mm_set1_ps(X);
        const __m128 low = _mm_set1_ps(0.5f);
        const __m128 high = _mm_set1_ps(highX);
        const __m128 centre = _mm_set1_ps(0.49999f);
        const __m128 one = _mm_set1_ps(1.0f);
        int32_t i = 0;
        for (; i + 4 <= mN; i += 4) {
            const __m128 column =
                _mm_add_ps(_mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(i), _mm_setr_epi32(0, 1, 2, 3))), start);
            const __m128 px = _mm_min_ps(_mm_max_ps(_mm_add_ps(_mm_mul_ps(column, a), offset), low), high);
            const __m128 u = _mm_sub_ps(px, centre);
            const __m128i iu = _mm_cvttps_epi32(u);
            const __m128 fx = _mm_sub_ps(u, _mm_cvtepi32_ps(iu));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(mColumns + i), iu);
            _mm_storeu_ps(mRightWeights + i, fx);
            _mm_storeu_ps(mLeftWeights + i, _mm_sub_ps(one, fx));
        }
        for (; i < mN; ++i) {
            const float px = ClampFloat((float(i) + X) * mA + xOffset, 0.5f, highX);
            const float u = px - 0.49999f;
            const int32_t iu = int32_t(u);
            const float fx = u - float(iu);
            mColumns[i] = iu;
            mRightWeights[i] = fx;
            mLeftWeights[i] = 1.0f - fx;
        }
    }
}

void cDisplayAreaFLOAT::FillDeferredColumns() {
    // The rows check the flag alone (a load per row); the first to find it clear fills the tables while any other
    // waits here.
    const std::lock_guard<std::mutex> lock(mColumnsMutex);
    if (mColumnsFilled.load(std::memory_order_relaxed))
        return;
    FillColumns();
    mColumnsFilled.store(true, std::memory_order_release);
}

void cDisplayAreaFLOAT::Run() {
    PrepareCuts();
    // Only the rows that can draw are handed out. In a view without turn or shear the rows whose points lie above or
    // below the source come first and last and draw nothing; items over them would make the shrinking chunks (which
    // count every item as the same work) too large where the drawn rows are, and leave one participant drawing
    // while the others take empty items.
    mFirstRow = mY0;
    mLastRow = mY0 + mM - 1;
    if (mRowCuts) {
        // With d = 0 every point of a row has the y coordinate y e + f (as DrawRow computes it), a monotone function
        // of the row (each step of its arithmetic rounds monotonically, and it is never NaN with finite
        // coefficients); a row draws nothing when that lies below 0 or at the source's height or above.
        const float height = float(mSourceHeight);
        auto rowY = [&](int32_t r) { return (float(r) + 0.50001f) * mE + mF; };
        auto above = [&](int32_t r) { return rowY(r) < 0; };
        auto below = [&](int32_t r) { return rowY(r) >= height; };
        mFirstRow = FirstFailing(mFirstRow, mLastRow, above);
        mFirstRow = FirstFailing(mFirstRow, mLastRow, below);
        mLastRow = LastFailing(mFirstRow, mLastRow, above);
        mLastRow = LastFailing(mFirstRow, mLastRow, below);
        if (mFirstRow > mLastRow)
            return;
    }
    PrepareColumns();
    // Items of neighbouring rows of at least about kPixelsPerItem pixels, taken in chunks that shrink with what is
    // left: a participant draws a chunk on its own, so that a row can reuse the one above it, the shared counter is
    // touched a few times per participant, and the last chunks are small enough that the participants finish
    // together whatever the moment each of them started (a worker wakes some microseconds after the call). A
    // rectangle smaller than one item is drawn without waking the pool.
    constexpr int64_t kPixelsPerItem = 8192;
    const int64_t rows = int64_t(mLastRow) - mFirstRow + 1;
    mRowsPerItem = int32_t(std::clamp<int64_t>((kPixelsPerItem + mN - 1) / mN, 1, rows));
    RunParallel(0, nRowBands::BandCount(rows, mRowsPerItem) - 1);
}

void cDisplayAreaFLOAT::ProcessRange(int32_t firstItem, int32_t lastItem) {
    cLastRow last;
    // The mixes across of a row of bilinear sampling from the column tables cover at most its n pixels.
    if (mColumnTables && mBilinear != 0) {
        last.mixes[0] = MixBuffer(0, mN);
        last.mixes[1] = MixBuffer(1, mN);
    }
    int32_t begin = 0;
    int32_t end = 0;
    while (TakeChunk(firstItem, lastItem, begin, end)) {
        const int32_t top = int32_t(mFirstRow + int64_t(begin) * mRowsPerItem);
        const int32_t bottom =
            int32_t(std::min<int64_t>(int64_t(mFirstRow) + int64_t(end + 1) * mRowsPerItem - 1, mLastRow));
        for (int32_t r = top; r <= bottom; ++r)
            DrawRow(r, last);
    }
    DrawKeptEdges(last);
}

void cDisplayAreaFLOAT::DrawBilinearSpan(int32_t r, int32_t from, int32_t to, cLastRow& last) {
    const float X = float(mX0) + 0.50001f;
    const float Y = float(r) + 0.50001f;
    cRGBAPixel* out = mDestination->Row(r) + mX0;
    if (mColumnTables) {
        if (mColumnsDeferred && !mColumnsFilled.load(std::memory_order_acquire))
            FillDeferredColumns();
        DrawBilinearColumns(X, Y, from, to, out, last);
        return;
    }
    DrawBilinearPoints(r, from, to);
}

void cDisplayAreaFLOAT::DrawBilinearPoints(int32_t r, int32_t from, int32_t to) {
    const float X = float(mX0) + 0.50001f;
    const float Y = float(r) + 0.50001f;
    cRGBAPixel* out = mDestination->Row(r) + mX0;
    cPoint* points = RowPoints(to - from + 1);
    PointsFrom(X, Y, from, to - from + 1, points);
    DrawBilinear(points, to - from + 1, out + from);
}

void cDisplayAreaFLOAT::DrawKeptEdges(cLastRow& last) {
    const int32_t row = last.edgeRow;
    last.edgeRow = -1;
    for (int32_t e = 0; row >= 0 && e < last.edgeCount; ++e)
        DrawBilinearPoints(row, last.edgeFrom[e], last.edgeTo[e]);
    last.edgeCount = 0;
}

void cDisplayAreaFLOAT::CutRow(float X, float xOffset, float yOffset, int32_t& j, int32_t& k) const {
    const float width = float(mSourceWidth);
    const float height = float(mSourceHeight);
    // Cut the row's ends whose points lie outside the source. Only the points looked at are computed, each as
    // SourceCoordinates gives it.
    auto pointX = [&](int32_t i) { return (float(i) + X) * mA + xOffset; };
    auto pointY = [&](int32_t i) { return (float(i) + X) * mD + yOffset; };
    j = 0;
    k = mN - 1;
    if (std::isfinite(xOffset) && std::isfinite(yOffset)) {
        // With finite offsets each coordinate is a monotone function of the index (every step of its arithmetic
        // rounds monotonically), so each cut lands where the one-by-one walk below would stop.
        j = FirstFailing(j, k, [&](int32_t i) { return pointX(i) < 0; });
        j = FirstFailing(j, k, [&](int32_t i) { return pointY(i) < 0; });
        j = FirstFailing(j, k, [&](int32_t i) { return pointX(i) >= width; });
        j = FirstFailing(j, k, [&](int32_t i) { return pointY(i) >= height; });
        k = LastFailing(j, k, [&](int32_t i) { return pointX(i) < 0; });
        k = LastFailing(j, k, [&](int32_t i) { return pointY(i) < 0; });
        k = LastFailing(j, k, [&](int32_t i) { return pointX(i) >= width; });
        k = LastFailing(j, k, [&](int32_t i) { return pointY(i) >= height; });
    } else {
        while (j <= k && pointX(j) < 0)
            ++j;
        while (j <= k && pointY(j) < 0)
            ++j;
        while (j <= k && pointX(j) >= width)
            ++j;
        while (j <= k && pointY(j) >= height)
            ++j;
        while (k >= j && pointX(k) < 0)
            --k;
        while (k >= j && pointY(k) < 0)
            --k;
        while (k >= j && pointX(k) >= width)
            --k;
        while (k >= j && pointY(k) >= height)
            --k;
    }
}

void cDisplayAreaFLOAT::PrepareCuts() {
    mRowCuts = false;
    if (mB != 0.0f || mD != 0.0f)
        return;
    // y b + c is the same for every row (y is positive: the product is a zero of b's sign), and with d = 0 each
    // point's y coordinate is y e + f: a row's x cuts are those of any row whose y coordinate lies on the source.
    const float xOffset = (float(mY0) + 0.50001f) * mB + mC;
    if (!std::isfinite(xOffset))
        return;
    CutRow(float(mX0) + 0.50001f, xOffset, 0.0f, mCutJ, mCutK);
    std::memcpy(&mCutOffsetBits, &xOffset, 4);
    mRowCuts = true;
    mShiftedSpan = false;
    if (mBilinear == 0 || !mVector || !(mA == 1.0f || mA == -1.0f) || mCutJ > mCutK)
        return;
    // The span of every row that takes these cuts: its x coordinates are those of the first row.
    const float X = float(mX0) + 0.50001f;
    const float Y = float(mY0) + 0.50001f;
    const cShiftedRow shifted{{mSourcePixels, mSourceWidth, 1, mSourceHeight > 1 ? int64_t(mSourceWidth) : 0},
                              mSourceWidth,
                              mSourceHeight,
                              mA,
                              X,
                              xOffset};
    const cShiftedSpan span = ShiftedSpan(shifted, mCutJ, mCutK, [&](int32_t i) {
        cPoint p;
        PointsFrom(X, Y, i, 1, &p);
        return p;
    });
    mShiftFrom = span.from;
    mShiftTo = span.to;
    mShiftFirst = span.first;
    mShiftHits = span.hits;
    mShiftedSpan = true;
}

void cDisplayAreaFLOAT::DrawRow(int32_t r, cLastRow& last) {
    const cLastRow previous = last;
    last.row = -1;
    const float width = float(mSourceWidth);
    const float height = float(mSourceHeight);
    // Pixel centres, nudged off the half.
    const float X = float(mX0) + 0.50001f;
    const float Y = float(r) + 0.50001f;
    const float xs = mA * X + mB * Y + mC;
    const float xe = mA * (float(mN) + X) + mB * Y + mC;
    const float ys = mD * X + mE * Y + mF;
    const float ye = mD * (float(mN) + X) + mE * Y + mF;
    if (!std::isfinite(xs) || !std::isfinite(xe) || !std::isfinite(ys) || !std::isfinite(ye))
        return;
    if ((xs < 0 && xe < 0) || (ys < 0 && ye < 0) || (xs >= width && xe >= width) || (ys >= height && ye >= height))
        return;

    const float xOffset = Y * mB + mC;
    const float yOffset = Y * mE + mF;
    int32_t j = 0;
    int32_t k = mN - 1;
    uint32_t offsetBits;
    std::memcpy(&offsetBits, &xOffset, 4);
    const bool sharedCuts = mRowCuts && offsetBits == mCutOffsetBits && std::isfinite(yOffset);
    if (sharedCuts) {
        // b = d = 0: every point of the row has the y coordinate yOffset, and the x cuts are those of every row.
        if (yOffset < 0 || yOffset >= height)
            return;
        j = mCutJ;
        k = mCutK;
    } else {
        CutRow(X, xOffset, yOffset, j, k);
    }
    if (j > k)
        return;

    cRGBAPixel* out = mDestination->Row(r) + mX0;
    if (mBilinear != 0) {
        auto general = [&](int32_t from, int32_t to) { DrawBilinearSpan(r, from, to, last); };
        // A copied row's edge pixels also mix the source row below, which nothing has read yet: at full opacity
        // they are kept and drawn after the next row's copy has brought that row in (or when the rows end), instead
        // of waiting for it now; the row above's kept edges are drawn once this row is copied. Below full opacity
        // they are drawn at once, so that the row's scaling below covers them.
        int32_t keptCount = 0;
        int32_t keptFrom[2] = {0, 0};
        int32_t keptTo[2] = {0, 0};
        auto keep = [&](int32_t from, int32_t to) {
            if (mOpacity < 255) {
                DrawBilinearPoints(r, from, to);
                return;
            }
            keptFrom[keptCount] = from;
            keptTo[keptCount] = to;
            ++keptCount;
        };
        auto pointAt = [&](int32_t i) {
            cPoint p;
            PointsFrom(X, Y, i, 1, &p);
            return p;
        };
        const cShiftedRow shifted{{mSourcePixels, mSourceWidth, 1, mSourceHeight > 1 ? int64_t(mSourceWidth) : 0},
                                  mSourceWidth,
                                  mSourceHeight,
                                  mA,
                                  X,
                                  xOffset};
        // A view without shear has the same span in every row.
        bool copied = false;
        if (sharedCuts && mShiftedSpan) {
            const cShiftedSpan span{mShiftFrom, mShiftTo, mShiftFirst, mShiftHits};
            copied = DrawShiftedRow(shifted, span, j, k, out, pointAt, keep);
        } else if (mVector && mD == 0.0f && (mA == 1.0f || mA == -1.0f)) {
            copied = DrawShiftedRow(shifted, ShiftedSpan(shifted, j, k, pointAt), j, k, out, pointAt, keep);
        }
        if (!copied) {
            general(j, k);
        } else {
            DrawKeptEdges(last);
            last.edgeRow = r;
            last.edgeCount = keptCount;
            for (int32_t e = 0; e < keptCount; ++e) {
                last.edgeFrom[e] = keptFrom[e];
                last.edgeTo[e] = keptTo[e];
            }
        }
    } else if (mA == 1.0f && mB == 0.0f && mD == 0.0f) {
        // One source row at unit step: a block copy.
        const float U = float(mX0 + j) + 0.500001f;
        const float V = float(r) + 0.500001f;
        const int32_t sx = ClampedIndex(mA * U + mB * V + mC, mSourceWidth);
        const int32_t sy = ClampedIndex(mD * U + mE * V + mF, mSourceHeight);
        const cRGBAPixel* row = mSourcePixels + int64_t(sy) * mSourceWidth;
        const int32_t count = k - j + 1;
        // The copy never runs past the row's last pixel; any pixels beyond it repeat that pixel.
        const int32_t copied = std::min(count, mSourceWidth - sx);
        CopyRow(out + j, row + sx, copied);
        for (int32_t i = j + copied; i <= k; ++i)
            out[i] = row[mSourceWidth - 1];
    } else if (mColumnTables) {
        // Every point of the row has the same source row; at a zoom above 1 the row above often has it too, and
        // then the drawn pixels are its pixels (already scaled by the opacity).
        const int32_t sourceRow = NearestSourceRow(X, Y, j);
        last = {r, sourceRow, j, k};
        if (previous.row >= 0 && previous.row == r - 1 && previous.sourceRow == sourceRow && previous.j == j &&
            previous.k == k) {
            CopyRow(out + j, mDestination->Row(r - 1) + mX0 + j, k - j + 1);
            return;
        }
        DrawNearestColumns(sourceRow, j, k, out);
    } else {
        DrawNearest(X, Y, j, k, out);
    }
    if (mOpacity < 255)
        ScaleSpanByOpacity(out + j, k - j + 1, mOpacity);
}

int32_t cDisplayAreaFLOAT::NearestSourceRow(float x, float y, int32_t j) const {
    // d = 0: every point of the row has this y (clamped as DrawNearest clamps it, which changes nothing for a point
    // on the source).
    const float py = (float(j) + x) * mD + (y * mE + mF) + 0.00001f;
    return int32_t(ClampFloat(py, 0.0f, float(mSourceHeight - 1)));
}

void cDisplayAreaFLOAT::DrawNearestColumns(int32_t sourceRow, int32_t j, int32_t k, cRGBAPixel* out) const {
    const cRGBAPixel* row = mSourcePixels + int64_t(sourceRow) * mSourceWidth;
    const int32_t* columns = mColumns;
    for (int32_t i = j; i <= k; ++i)
        out[i] = row[columns[i]];
}

void cDisplayAreaFLOAT::DrawBilinearColumns(float x, float y, int32_t j, int32_t k, cRGBAPixel* out,
                                            cLastRow& last) const {
    // d = 0: every point of the row has this y, pulled in as DrawBilinear pulls it in.
    const float highY = std::max(float(mSourceHeight - 1), 0.5f);
    const float py = ClampFloat((float(j) + x) * mD + (y * mE + mF), 0.5f, highY);
    const float v = py - 0.49999f;
    const int32_t iv = int32_t(v);
    const float fy = v - float(iv);
    const float gy = 1.0f - fy;
    const cRGBAPixel* top = mSourcePixels + int64_t(iv) * mSourceWidth;
    const int64_t down = mSourceHeight > 1 ? int64_t(mSourceWidth) : 0;
    const int32_t count = k - j + 1;
    const int32_t eights = count & ~7;
    if (eights > 0) {
        // Rows next to each other share source rows: a source row mixed across for a row above is taken again, and
        // only a missing one is mixed (into the slot that does not hold the other).
        auto slotOf = [&](int32_t sourceRow) {
            for (int32_t slot = 0; slot < 2; ++slot) {
                if (last.mixedRow[slot] == sourceRow && last.mixedFrom[slot] == j && last.mixedCount[slot] == eights)
                    return slot;
            }
            return -1;
        };
        auto mix = [&](int32_t sourceRow, int32_t slot) {
            const cRGBAPixel* row = mSourcePixels + int64_t(sourceRow) * mSourceWidth;
            if (mMixKind == kMixVbmi)
                MixColumnsVbmi(row, mColumns + j, mRightWeights + j, mLeftWeights + j, eights,
                               mSourceWidth, last.mixes[slot]);
            else if (mMixKind == kMixAvx512)
                MixColumnsAvx512(row, mColumns + j, mRightWeights + j, mLeftWeights + j, eights,
                                 last.mixes[slot]);
            else
                MixColumnsAvx2(row, mColumns + j, mRightWeights + j, mLeftWeights + j, eights,
                               last.mixes[slot]);
            last.mixedRow[slot] = sourceRow;
            last.mixedFrom[slot] = j;
            last.mixedCount[slot] = eights;
        };
        // The lower source row (the upper one again in a source one pixel high).
        const int32_t lower = down != 0 ? iv + 1 : iv;
        int32_t upperSlot = slotOf(iv);
        if (upperSlot < 0) {
            upperSlot = slotOf(lower) == 0 ? 1 : 0;
            mix(iv, upperSlot);
        }
        int32_t lowerSlot = lower == iv ? upperSlot : slotOf(lower);
        if (lowerSlot < 0) {
            lowerSlot = 1 - upperSlot;
            mix(lower, lowerSlot);
        }
        if (mMixKind != kMixAvx2)
            MixRowsAvx512(last.mixes[upperSlot], last.mixes[lowerSlot], fy, gy, eights, out + j);
        else
            MixFloatRowsAvx2(last.mixes[upperSlot], last.mixes[lowerSlot], fy, gy, eights, out + j);
    }
    const __m128 fy4 = _mm_set1_ps(fy);
    const __m128 gy4 = _mm_set1_ps(gy);
    for (int32_t i = j + eights; i <= k; ++i)
        BilinearOne(top + mColumns[i], 1, down, _mm_set1_ps(mRightWeights[i]),
                    _mm_set1_ps(mLeftWeights[i]), fy4, gy4, out + i);
}

// Nearest sampling of pixels j .. k of the row whose first pixel centre is (x, y); each point is computed as
// SourceCoordinates gives it and sampled at once.
void cDisplayAreaFLOAT::DrawNearest(float x, float y, int32_t j, int32_t k, cRGBAPixel* out) const {
    const float xOffset = y * mB + mC;
    const float yOffset = y * mE + mF;
    const float lastX = float(mSourceWidth - 1);
    const float lastY = float(mSourceHeight - 1);
    auto inside = [&](int32_t i) {
        const float column = float(i) + x;
        const float px = column * mA + xOffset;
        const float py = column * mD + yOffset;
        return px >= 0 && px <= lastX && py >= 0 && py <= lastY;
    };
    // Points move steadily along a row, so every point between two inside ones is inside too; otherwise every index
    // is clamped (before its conversion, so that no value can leave the source).
    const bool clamp = !(inside(j) && inside(k));
    const cRGBAPixel* pixels = mSourcePixels;
    const int64_t stride = mSourceWidth;
    const float nudge = 0.00001f;
    int32_t i = j;
    if (mVector) {
        const __m128 a = _mm_set1_ps(mA);
        const __m128 d = _mm_set1_ps(mD);
        const __m128 xo = _mm_set1_ps(xOffset);
        const __m128 yo = _mm_set1_ps(yOffset);
        const __m128 start = _mm_set1_ps(x);
        const __m128 step = _mm_set1_ps(nudge);
        const __m128 zero = _mm_setzero_ps();
        const __m128 highX = _mm_set1_ps(lastX);
        const __m128 highY = _mm_set1_ps(lastY);
        const __m128i four = _mm_set1_epi32(4);
        __m128i index = _mm_add_epi32(_mm_set1_epi32(j), _mm_setr_epi32(0, 1, 2, 3));
        alignas(16) int32_t sx[4];
        alignas(16) int32_t sy[4];
        for (; i + 3 <= k; i += 4, index = _mm_add_epi32(index, four)) {
            const __m128 column = _mm_add_ps(_mm_cvtepi32_ps(index), start);
            __m128 px = _mm_add_ps(_mm_add_ps(_mm_mul_ps(column, a), xo), step);
            __m128 py = _mm_add_ps(_mm_add_ps(_mm_mul_ps(column, d), yo), step);
            if (clamp) {
                px = _mm_min_ps(_mm_max_ps(px, zero), highX);
                py = _mm_min_ps(_mm_max_ps(py, zero), highY);
            }
            _mm_store_si128(reinterpret_cast<__m128i*>(sx), _mm_cvttps_epi32(px));
            _mm_store_si128(reinterpret_cast<__m128i*>(sy), _mm_cvttps_epi32(py));
            out[i] = pixels[sy[0] * stride + sx[0]];
            out[i + 1] = pixels[sy[1] * stride + sx[1]];
            out[i + 2] = pixels[sy[2] * stride + sx[2]];
            out[i + 3] = pixels[sy[3] * stride + sx[3]];
        }
    }
    for (; i <= k; ++i) {
        const float column = float(i) + x;
        const float px = column * mA + xOffset + nudge;
        const float py = column * mD + yOffset + nudge;
        const int32_t sx = clamp ? ClampedIndex(px, mSourceWidth) : int32_t(px);
        const int32_t sy = clamp ? ClampedIndex(py, mSourceHeight) : int32_t(py);
        out[i] = pixels[sy * stride + sx];
    }
}

void cDisplayAreaFLOAT::DrawBilinear(cPoint* points, int32_t count, cRGBAPixel* out) const {
    // Points near the edges are pulled in to where all four neighbours exist. A source one pixel wide (or high) has
    // no such place: its points are pinned to the centre of that one column (row), whose neighbour is itself.
    const float lowX = 0.5f;
    const float lowY = 0.5f;
    const float highX = std::max(float(mSourceWidth - 1), lowX);
    const float highY = std::max(float(mSourceHeight - 1), lowY);
    auto inside = [&](const cPoint& p) { return p.x >= lowX && p.x <= highX && p.y >= lowY && p.y <= highY; };
    auto clamp = [&](cPoint& p) {
        p.x = ClampFloat(p.x, lowX, highX);
        p.y = ClampFloat(p.y, lowY, highY);
    };
    for (int32_t i = 0; i < count && !inside(points[i]); ++i)
        clamp(points[i]);
    for (int32_t i = count - 1; i >= 0 && !inside(points[i]); --i)
        clamp(points[i]);

    const cRGBAPixel* pixels = mSourcePixels;
    const int64_t stride = mSourceWidth;
    const int64_t right = mSourceWidth > 1 ? 1 : 0;
    const int64_t down = mSourceHeight > 1 ? stride : 0;
    if (mVector) {
        const cSourceView source{pixels, stride, right, down};
        const __m128 one = _mm_set1_ps(1.0f);
        const __m128 centre = _mm_set1_ps(0.49999f);
        int32_t i = 0;
        // A source one pixel wide has no right neighbours to load in pairs and takes the single-pixel steps.
        if (right != 0 && HasAvx2()) {
            i = count & ~7;
            BilinearEightsAvx2(source, points, i, out);
        }
        for (; right != 0 && i + 4 <= count; i += 4) {
            const __m128 p01 = _mm_loadu_ps(&points[i].x);
            const __m128 p23 = _mm_loadu_ps(&points[i + 2].x);
            const __m128 u = _mm_sub_ps(_mm_shuffle_ps(p01, p23, _MM_SHUFFLE(2, 0, 2, 0)), centre);
            const __m128 v = _mm_sub_ps(_mm_shuffle_ps(p01, p23, _MM_SHUFFLE(3, 1, 3, 1)), centre);
            BilinearFour(source, u, v, out + i);
        }
        for (; i < count; ++i) {
            const float u = points[i].x - 0.49999f;
            const float v = points[i].y - 0.49999f;
            const int32_t iu = int32_t(u);
            const int32_t iv = int32_t(v);
            const __m128 fx = _mm_set1_ps(u - float(iu));
            const __m128 fy = _mm_set1_ps(v - float(iv));
            BilinearOne(pixels + iv * stride + iu, right, down, fx, _mm_sub_ps(one, fx), fy, _mm_sub_ps(one, fy),
                        out + i);
        }
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        const float u = points[i].x - 0.5f;
        const float v = points[i].y - 0.5f;
        const int32_t iu = int32_t(u);
        const int32_t iv = int32_t(v);
        const float fx = u - float(iu);
        const float fy = v - float(iv);
        const uint8_t* p00 = reinterpret_cast<const uint8_t*>(pixels + iv * stride + iu);
        const uint8_t* p10 = reinterpret_cast<const uint8_t*>(pixels + iv * stride + iu + right);
        const uint8_t* p01 = reinterpret_cast<const uint8_t*>(pixels + iv * stride + down + iu);
        const uint8_t* p11 = reinterpret_cast<const uint8_t*>(pixels + iv * stride + down + iu + right);
        uint8_t* o = reinterpret_cast<uint8_t*>(out + i);
        for (int32_t c = 0; c < 4; ++c) {
            const int32_t a00 = p00[c], a10 = p10[c], a01 = p01[c], a11 = p11[c];
            const float value =
                (float(a11 + a00 - a10 - a01) * fx - float(a00) + float(a01)) * fy + float(a00) + float(a10 - a00) * fx;
            o[c] = uint8_t(std::fmin(std::fmax(value, 0.0f), 255.0f));
        }
    }
}

} // namespace nImage8
