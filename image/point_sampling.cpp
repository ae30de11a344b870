#include "image/point_sampling.h"

#include <immintrin.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/system_info.h"
#include "image/compositing.h"
#include "image/internal/bilinear_kernels.h"
#include "image/internal/bit_steps.h"
#include "image/internal/sampling_support.h"
#include "image/mask_block.h"

using nBilinear::Channel;
using nBilinear::Interpolate;
using nSampling::kClear;
using nSampling::Usable;
using nSampling::WrapIndex;
using nSampling::WrapReal;

namespace {

// The unit-step test of SampleNearestLine uses 1e-5 as a single-precision constant.
constexpr double kStepTolerance = double(1e-5f);
// The bias of the field kernels: 0.001 in single precision, widened.
constexpr double kFieldBias = double(0.001f);

// The pixel at (i, j), or transparent outside the image.
inline const cRGBAPixel& PixelOrClear(const cRGBABlock* image, int32_t i, int32_t j) {
    if (uint32_t(i) < uint32_t(image->mWidth) && uint32_t(j) < uint32_t(image->mHeight))
        return image->At(i, j);
    return kClear;
}

// floor(v) limited to [0, size - 1]; NaN reads as 0.
inline int32_t ClampedFloor(double v, int32_t size) {
    const double f = std::floor(v);
    if (!(f >= 0.0))
        return 0;
    if (f > double(size - 1))
        return size - 1;
    return int32_t(f);
}

// Field rows for a position v with l = floor(v): the upper and lower rows and the weight of the lower one. Mode 1
// reads only odd rows and mode 2 only even rows, so one field of an interlaced frame is not mixed with the other.
struct cFieldRows {
    int64_t upper;
    int64_t lower;
    double fy;
};

inline cFieldRows FieldRows(double v, int32_t fieldMode) {
    const double fl = std::floor(v);
    const int64_t l = int64_t(fl);
    const bool odd = (l & 1) != 0;
    const bool sameParity = (fieldMode == 1 && odd) || (fieldMode == 2 && !odd);
    if (fieldMode != 1 && fieldMode != 2)
        return {l, l + 1, v - fl};
    if (sameParity)
        return {l, l + 2, (v - fl) / 2.0};
    return {l - 1, l + 1, (v - fl + 1.0) / 2.0};
}

// The pixel at (x, y) as SampleNearest reads it, for a usable image.
// floor(v) lies in [0, size) exactly when v does (size a whole number), and there it is v truncated: no floor call.
inline cRGBAPixel NearestInImage(const cRGBABlock* image, double x, double y) {
    if (!(x >= 0.0 && x < double(image->mWidth) && y >= 0.0 && y < double(image->mHeight)))
        return kClear;
    return image->At(int32_t(x), int32_t(y));
}

// Two neighbouring pixels widened to 16-bit lanes: the first in the low half, the second in the high half.
inline __attribute__((always_inline)) __m128i PairToWords(const cRGBAPixel* pair) {
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pair)), _mm_setzero_si128());
}

// nBilinear::BlendVector with the same arithmetic lane by lane; where both neighbours of both rows are inside, each
// row's pair is read with one load.
inline __attribute__((always_inline)) cRGBAPixel BlendVectorPaired(const cRGBABlock* image, const nBilinear::cAxis& x,
                                                                   const nBilinear::cAxis& y) {
    if (x.first < 0 || x.second < 0 || y.first < 0 || y.second < 0)
        return nBilinear::BlendVector(image, x, y);
    const __m128i zero = _mm_setzero_si128();
    const __m128i upper = PairToWords(image->Row(y.first) + x.first);
    const __m128i lower = PairToWords(image->Row(y.second) + x.first);
    const float fx = float(x.fraction);
    const float fy = float(y.fraction);
    const __m128 wx = _mm_set1_ps(fx);
    const __m128 wx0 = _mm_set1_ps(1.0f - fx);
    const __m128 top = _mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(_mm_unpacklo_epi16(upper, zero)), wx0),
                                  _mm_mul_ps(_mm_cvtepi32_ps(_mm_unpackhi_epi16(upper, zero)), wx));
    const __m128 bottom = _mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(_mm_unpacklo_epi16(lower, zero)), wx0),
                                     _mm_mul_ps(_mm_cvtepi32_ps(_mm_unpackhi_epi16(lower, zero)), wx));
    const __m128 sum = _mm_add_ps(_mm_mul_ps(top, _mm_set1_ps(1.0f - fy)), _mm_mul_ps(bottom, _mm_set1_ps(fy)));
    const __m128i words = _mm_cvtps_epi32(sum);
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(words, words), zero);
    const uint32_t packed = uint32_t(_mm_cvtsi128_si32(bytes));
    cRGBAPixel result;
    std::memcpy(&result, &packed, 4);
    return result;
}

// The four channels of a pixel as 32-bit lanes.
inline __m128i PixelToInts(const cRGBAPixel& p) {
    uint32_t word;
    std::memcpy(&word, &p, 4);
    const __m128i zero = _mm_setzero_si128();
    return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int32_t(word)), zero), zero);
}

// Two channels of nBilinear::Channel<double> at once: the same integer differences and the same double operations
// in the same order, truncated.
inline __m128i ChannelPair(__m128i c00, __m128i d10, __m128i d01, __m128i d11, __m128d fx, __m128d fy, __m128d bias) {
    const __m128d base = _mm_add_pd(_mm_cvtepi32_pd(c00), _mm_mul_pd(_mm_cvtepi32_pd(d10), fx));
    const __m128d rise = _mm_mul_pd(_mm_add_pd(_mm_cvtepi32_pd(d01), _mm_mul_pd(_mm_cvtepi32_pd(d11), fx)), fy);
    return _mm_cvttpd_epi32(_mm_add_pd(_mm_add_pd(base, rise), bias));
}

// nBilinear::Interpolate<double> with the channels two at a time: the same bytes, alpha 0 giving transparent.
inline cRGBAPixel InterpolateDoublePaired(const cRGBAPixel& p00, const cRGBAPixel& p10, const cRGBAPixel& p01,
                                          const cRGBAPixel& p11, double fx, double fy, double bias) {
    const __m128i c00 = PixelToInts(p00);
    const __m128i c10 = PixelToInts(p10);
    const __m128i c01 = PixelToInts(p01);
    const __m128i c11 = PixelToInts(p11);
    const __m128i d10 = _mm_sub_epi32(c10, c00);
    const __m128i d01 = _mm_sub_epi32(c01, c00);
    const __m128i d11 = _mm_sub_epi32(_mm_sub_epi32(_mm_add_epi32(c11, c00), c10), c01);
    const __m128d wx = _mm_set1_pd(fx);
    const __m128d wy = _mm_set1_pd(fy);
    const __m128d b = _mm_set1_pd(bias);
    const __m128i low = ChannelPair(c00, d10, d01, d11, wx, wy, b);
    const __m128i high = ChannelPair(_mm_srli_si128(c00, 8), _mm_srli_si128(d10, 8), _mm_srli_si128(d01, 8),
                                     _mm_srli_si128(d11, 8), wx, wy, b);
    const __m128i truncated = _mm_unpacklo_epi64(low, high);
    if (_mm_cvtsi128_si32(_mm_srli_si128(truncated, 12)) == 0)
        return kClear;
    // Each truncated value keeps its low byte, as the narrowing of the plain kernel does.
    const __m128i values = _mm_and_si128(truncated, _mm_set1_epi32(0xFF));
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(values, values), _mm_setzero_si128());
    const uint32_t packed = uint32_t(_mm_cvtsi128_si32(bytes));
    cRGBAPixel result;
    std::memcpy(&result, &packed, 4);
    return result;
}

// nBilinear::BlendPlain, with the paired channels while the processor switch is on.
inline cRGBAPixel BlendDouble(const cRGBABlock* image, const nBilinear::cAxis& x, const nBilinear::cAxis& y,
                              double bias) {
    if (!nOS::UseSSE())
        return nBilinear::BlendPlain(image, x, y, bias);
    return InterpolateDoublePaired(nBilinear::Fetch(image, x.first, y.first),
                                   nBilinear::Fetch(image, x.second, y.first),
                                   nBilinear::Fetch(image, x.first, y.second),
                                   nBilinear::Fetch(image, x.second, y.second), x.fraction, y.fraction, bias);
}

// SampleBilinear for a usable image, in the mode the caller has read.
template <bool tVector> inline cRGBAPixel BilinearInImage(const cRGBABlock* image, double x, double y) {
    nBilinear::cAxis ax;
    nBilinear::cAxis ay;
    if constexpr (tVector) {
        if (!nBilinear::SplitClearDouble(x, image->mWidth, &ax) || !nBilinear::SplitClearDouble(y, image->mHeight, &ay))
            return kClear;
        return BlendVectorPaired(image, ax, ay);
    } else {
        if (!nBilinear::SplitClearSingle(x, image->mWidth, &ax) || !nBilinear::SplitClearSingle(y, image->mHeight, &ay))
            return kClear;
        return nBilinear::BlendPlain(image, ax, ay, 1e-5);
    }
}

inline cRGBAPixel BilinearTileInImage(const cRGBABlock* image, double x, double y) {
    nBilinear::cAxis ax;
    nBilinear::cAxis ay;
    if (!nBilinear::SplitTile(x, image->mWidth, &ax) || !nBilinear::SplitTile(y, image->mHeight, &ay))
        return kClear;
    return BlendDouble(image, ax, ay, 0.0);
}

bool HasSamplingAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// The vector kernels index pixels with 32-bit offsets: images up to 2^31 pixels (with the row below the last) qualify.
bool OffsetsReach(const cRGBABlock* image) {
    return int64_t(image->mWidth) * (int64_t(image->mHeight) + 1) < (int64_t(1) << 31);
}

// Eight positions split into their whole parts and fractions, the way the per-position kernels split them: u = x - 0.5
// in double, i = floor(u) (truncation, as u >= 0 here), fraction u - i. inside has the bits of the lanes whose four
// neighbours (i, i + 1) x (j, j + 1) all lie inside the image. The caller reads the other lanes one by one.
struct cSplitEight {
    __m256i i;
    __m256i j;
    __m256d fx[2];
    __m256d fy[2];
    int32_t inside;
};

__attribute__((target("avx2"))) inline void SplitEight(const __m256d (&xs)[2], const __m256d (&ys)[2],
                                                       __m256d lastColumn, __m256d lastRow, cSplitEight* out) {
    const __m256d half = _mm256_set1_pd(0.5);
    const __m256d zero = _mm256_setzero_pd();
    int32_t inside = 0;
    __m128i is[2];
    __m128i js[2];
    for (int32_t h = 0; h < 2; ++h) {
        const __m256d u = _mm256_sub_pd(xs[h], half);
        const __m256d v = _mm256_sub_pd(ys[h], half);
        // Ordered comparisons: a position that is not a number is never inside.
        const __m256d in =
            _mm256_and_pd(_mm256_and_pd(_mm256_cmp_pd(u, zero, _CMP_GE_OQ), _mm256_cmp_pd(u, lastColumn, _CMP_LT_OQ)),
                          _mm256_and_pd(_mm256_cmp_pd(v, zero, _CMP_GE_OQ), _mm256_cmp_pd(v, lastRow, _CMP_LT_OQ)));
        const int32_t half4 = _mm256_movemask_pd(in);
        inside |= half4 << (4 * h);
        // Lanes outside may hold anything; they are set to 0 so that the conversions stay defined and unused.
        const __m256d uc = half4 == 15 ? u : _mm256_and_pd(u, in);
        const __m256d vc = half4 == 15 ? v : _mm256_and_pd(v, in);
        is[h] = _mm256_cvttpd_epi32(uc);
        js[h] = _mm256_cvttpd_epi32(vc);
        out->fx[h] = _mm256_sub_pd(uc, _mm256_cvtepi32_pd(is[h]));
        out->fy[h] = _mm256_sub_pd(vc, _mm256_cvtepi32_pd(js[h]));
    }
    out->i = _mm256_set_m128i(is[1], is[0]);
    out->j = _mm256_set_m128i(js[1], js[0]);
    out->inside = inside;
}

// The four neighbours of eight lanes from their top-left pixel offsets: each row's pair with one 64-bit load, the
// pairs split into first and second pixels by one shuffle (gathers are slower on common processors).
struct cCornersEight {
    __m256i p00;
    __m256i p10;
    __m256i p01;
    __m256i p11;
};

__attribute__((target("avx2"))) inline void LoadCornersEight(const cRGBAPixel* pixels, int32_t width, __m256i at,
                                                             cCornersEight* out) {
    alignas(32) int32_t offsets[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(offsets), at);
    auto pair = [pixels](int64_t offset) {
        int64_t bits;
        std::memcpy(&bits, pixels + offset, 8);
        return bits;
    };
    // Lanes 0, 1, 4, 5 in one register and 2, 3, 6, 7 in the other: the shuffle then puts the lanes in order.
    const int64_t o[8] = {offsets[0], offsets[1], offsets[2], offsets[3],
                          offsets[4], offsets[5], offsets[6], offsets[7]};
    const __m256 topA = _mm256_castsi256_ps(_mm256_set_epi64x(pair(o[5]), pair(o[4]), pair(o[1]), pair(o[0])));
    const __m256 topB = _mm256_castsi256_ps(_mm256_set_epi64x(pair(o[7]), pair(o[6]), pair(o[3]), pair(o[2])));
    const __m256 bottomA = _mm256_castsi256_ps(
        _mm256_set_epi64x(pair(o[5] + width), pair(o[4] + width), pair(o[1] + width), pair(o[0] + width)));
    const __m256 bottomB = _mm256_castsi256_ps(
        _mm256_set_epi64x(pair(o[7] + width), pair(o[6] + width), pair(o[3] + width), pair(o[2] + width)));
    out->p00 = _mm256_castps_si256(_mm256_shuffle_ps(topA, topB, 0x88));
    out->p10 = _mm256_castps_si256(_mm256_shuffle_ps(topA, topB, 0xDD));
    out->p01 = _mm256_castps_si256(_mm256_shuffle_ps(bottomA, bottomB, 0x88));
    out->p11 = _mm256_castps_si256(_mm256_shuffle_ps(bottomA, bottomB, 0xDD));
}

// Channel tC (0 .. 3) of eight pixels as 32-bit lanes.
template <int tC> __attribute__((target("avx2"))) inline __m256i ChannelOf(__m256i pixels) {
    if constexpr (tC == 3)
        return _mm256_srli_epi32(pixels, 24);
    else if constexpr (tC == 0)
        return _mm256_and_si256(pixels, _mm256_set1_epi32(0xFF));
    else
        return _mm256_shuffle_epi8(pixels, _mm256_setr_epi32(int32_t(0x80808000u + tC), int32_t(0x80808004u + tC),
                                                             int32_t(0x80808008u + tC), int32_t(0x8080800Cu + tC),
                                                             int32_t(0x80808000u + tC), int32_t(0x80808004u + tC),
                                                             int32_t(0x80808008u + tC), int32_t(0x8080800Cu + tC)));
}

// Channel tC of eight single reads: BlendVectorPaired's products and sums in its order, rounded to nearest and
// saturated to 0 .. 255 as its two packing steps do, placed in the channel's byte.
template <int tC>
__attribute__((target("avx2"))) inline __m256i BlendChannelVector(const cCornersEight& p, __m256 fx, __m256 fx0,
                                                                  __m256 fy, __m256 fy0) {
    const __m256 top = _mm256_add_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(ChannelOf<tC>(p.p00)), fx0),
                                     _mm256_mul_ps(_mm256_cvtepi32_ps(ChannelOf<tC>(p.p10)), fx));
    const __m256 bottom = _mm256_add_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(ChannelOf<tC>(p.p01)), fx0),
                                        _mm256_mul_ps(_mm256_cvtepi32_ps(ChannelOf<tC>(p.p11)), fx));
    const __m256 sum = _mm256_add_ps(_mm256_mul_ps(top, fy0), _mm256_mul_ps(bottom, fy));
    const __m256i word =
        _mm256_min_epi32(_mm256_max_epi32(_mm256_cvtps_epi32(sum), _mm256_setzero_si256()), _mm256_set1_epi32(0xFF));
    return _mm256_slli_epi32(word, 8 * tC);
}

// Four channels of nBilinear::Channel<double> (bias 0) for one half of eight lanes, truncated.
__attribute__((target("avx2"))) inline __m128i ChannelHalf(__m128i c00, __m128i d10, __m128i d01, __m128i d11,
                                                           __m256d fx, __m256d fy) {
    const __m256d base = _mm256_add_pd(_mm256_cvtepi32_pd(c00), _mm256_mul_pd(_mm256_cvtepi32_pd(d10), fx));
    const __m256d rise =
        _mm256_mul_pd(_mm256_add_pd(_mm256_cvtepi32_pd(d01), _mm256_mul_pd(_mm256_cvtepi32_pd(d11), fx)), fy);
    return _mm256_cvttpd_epi32(_mm256_add_pd(base, rise));
}

// Channel tC of eight tiled reads, truncated (see BilinearTilePointsAvx2).
template <int tC>
__attribute__((target("avx2"))) inline __m256i BlendChannelDouble(const cCornersEight& p, const cSplitEight& split) {
    const __m256i c00 = ChannelOf<tC>(p.p00);
    const __m256i c10 = ChannelOf<tC>(p.p10);
    const __m256i c01 = ChannelOf<tC>(p.p01);
    const __m256i c11 = ChannelOf<tC>(p.p11);
    const __m256i d10 = _mm256_sub_epi32(c10, c00);
    const __m256i d01 = _mm256_sub_epi32(c01, c00);
    const __m256i d11 = _mm256_sub_epi32(_mm256_sub_epi32(_mm256_add_epi32(c11, c00), c10), c01);
    const __m128i low = ChannelHalf(_mm256_castsi256_si128(c00), _mm256_castsi256_si128(d10),
                                    _mm256_castsi256_si128(d01), _mm256_castsi256_si128(d11), split.fx[0], split.fy[0]);
    const __m128i high =
        ChannelHalf(_mm256_extracti128_si256(c00, 1), _mm256_extracti128_si256(d10, 1),
                    _mm256_extracti128_si256(d01, 1), _mm256_extracti128_si256(d11, 1), split.fx[1], split.fy[1]);
    return _mm256_set_m128i(high, low);
}

// Eight reads of BilinearInImage<true>: BlendVectorPaired's products and sums lane by lane, in its order.
struct cVectorEights {
    static cRGBAPixel Single(const cRGBABlock* image, double x, double y) { return BilinearInImage<true>(image, x, y); }
    __attribute__((target("avx2"), always_inline)) static inline __m256i Blend(const cCornersEight& corners,
                                                                               const cSplitEight& split) {
        const __m256 one = _mm256_set1_ps(1.0f);
        const __m256 fx = _mm256_set_m128(_mm256_cvtpd_ps(split.fx[1]), _mm256_cvtpd_ps(split.fx[0]));
        const __m256 fy = _mm256_set_m128(_mm256_cvtpd_ps(split.fy[1]), _mm256_cvtpd_ps(split.fy[0]));
        const __m256 fx0 = _mm256_sub_ps(one, fx);
        const __m256 fy0 = _mm256_sub_ps(one, fy);
        return _mm256_or_si256(_mm256_or_si256(BlendChannelVector<0>(corners, fx, fx0, fy, fy0),
                                               BlendChannelVector<1>(corners, fx, fx0, fy, fy0)),
                               _mm256_or_si256(BlendChannelVector<2>(corners, fx, fx0, fy, fy0),
                                               BlendChannelVector<3>(corners, fx, fx0, fy, fy0)));
    }
};

// Four truncated channels of eight tiled reads packed into pixels: each channel's low byte kept, alpha 0 giving
// transparent.
__attribute__((target("avx2"))) inline __m256i PackTileChannels(__m256i blue, __m256i green, __m256i red,
                                                                __m256i alpha) {
    const __m256i byte = _mm256_set1_epi32(0xFF);
    const __m256i packed = _mm256_or_si256(
        _mm256_or_si256(_mm256_and_si256(blue, byte), _mm256_slli_epi32(_mm256_and_si256(green, byte), 8)),
        _mm256_or_si256(_mm256_slli_epi32(_mm256_and_si256(red, byte), 16), _mm256_slli_epi32(alpha, 24)));
    return _mm256_andnot_si256(_mm256_cmpeq_epi32(alpha, _mm256_setzero_si256()), packed);
}

// Eight reads of BilinearTileInImage where no neighbour wraps: Channel<double>'s blend with bias 0 (adding 0 changes
// no truncated value), the same integer differences and double operations in the same order, alpha 0 giving
// transparent, each channel's low byte kept.
struct cTileEights {
    static cRGBAPixel Single(const cRGBABlock* image, double x, double y) { return BilinearTileInImage(image, x, y); }
    __attribute__((target("avx2"), always_inline)) static inline __m256i Blend(const cCornersEight& corners,
                                                                               const cSplitEight& split) {
        return PackTileChannels(BlendChannelDouble<0>(corners, split), BlendChannelDouble<1>(corners, split),
                                BlendChannelDouble<2>(corners, split), BlendChannelDouble<3>(corners, split));
    }
};

// Off: the 256-bit readers run on processors that have 512-bit registers too (SetSamplingWideVectors).
std::atomic<bool> gWideVectors{true};

bool HasSamplingAvx512() {
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq");
    return has && gWideVectors.load(std::memory_order_relaxed);
}

// Every lane: the forms with a zeroing mask are used, since the plain ones start from an undefined register that the
// compiler's checks take for an uninitialised value.
constexpr __mmask8 kAllEight = 0xFF;

// Four doubles and four more as one register of eight.
__attribute__((target("avx2,avx512f,avx512dq"))) inline __m512d JoinHalves(const __m256d (&halves)[2]) {
    return _mm512_maskz_insertf64x4(kAllEight, _mm512_castpd256_pd512(halves[0]), halves[1], 1);
}

// Eight 32-bit integers as doubles.
__attribute__((target("avx2,avx512f,avx512dq"))) inline __m512d WideDoubles(__m256i v) {
    return _mm512_maskz_cvtepi32_pd(kAllEight, v);
}

// BlendChannelDouble with the eight lanes in one register of doubles: the same operations lane by lane.
template <int tC>
__attribute__((target("avx2,avx512f,avx512dq"))) inline __m256i BlendChannelWide(const cCornersEight& p, __m512d fx,
                                                                                 __m512d fy) {
    const __m256i c00 = ChannelOf<tC>(p.p00);
    const __m256i c10 = ChannelOf<tC>(p.p10);
    const __m256i c01 = ChannelOf<tC>(p.p01);
    const __m256i c11 = ChannelOf<tC>(p.p11);
    const __m256i d10 = _mm256_sub_epi32(c10, c00);
    const __m256i d01 = _mm256_sub_epi32(c01, c00);
    const __m256i d11 = _mm256_sub_epi32(_mm256_sub_epi32(_mm256_add_epi32(c11, c00), c10), c01);
    const __m512d base = _mm512_add_pd(WideDoubles(c00), _mm512_mul_pd(WideDoubles(d10), fx));
    const __m512d rise = _mm512_mul_pd(_mm512_add_pd(WideDoubles(d01), _mm512_mul_pd(WideDoubles(d11), fx)), fy);
    return _mm512_maskz_cvttpd_epi32(kAllEight, _mm512_add_pd(base, rise));
}

// cTileEights's blend with the channels eight lanes at a time.
__attribute__((target("avx2,avx512f,avx512dq"), always_inline)) inline __m256i
BlendTileWide(const cCornersEight& corners, __m512d fx, __m512d fy) {
    return PackTileChannels(BlendChannelWide<0>(corners, fx, fy), BlendChannelWide<1>(corners, fx, fy),
                            BlendChannelWide<2>(corners, fx, fy), BlendChannelWide<3>(corners, fx, fy));
}

// Positions given in two arrays.
struct cListedPositions {
    const double* xs;
    const double* ys;
    int32_t k = 0;
    __attribute__((target("avx2"))) void Next8(__m256d (&x)[2], __m256d (&y)[2]) {
        x[0] = _mm256_loadu_pd(xs + k);
        x[1] = _mm256_loadu_pd(xs + k + 4);
        y[0] = _mm256_loadu_pd(ys + k);
        y[1] = _mm256_loadu_pd(ys + k + 4);
        k += 8;
    }
    void Rest(int32_t n, double* x, double* y) {
        std::copy(xs + k, xs + k + n, x);
        std::copy(ys + k, ys + k + n, y);
    }
};

// Positions along a line as SampleNearestLine forms them: x + k stepx and y + k stepy, one product and one sum per
// coordinate, lane by lane.
struct cLinePositions {
    double x;
    double y;
    double stepx;
    double stepy;
    int32_t k = 0;

    __attribute__((target("avx2"), always_inline)) inline void Next8(__m256d (&xv)[2], __m256d (&yv)[2]) {
        const __m256d x0 = _mm256_set1_pd(x);
        const __m256d y0 = _mm256_set1_pd(y);
        const __m256d sx = _mm256_set1_pd(stepx);
        const __m256d sy = _mm256_set1_pd(stepy);
        // Whole numbers far below 2^53: exact in double.
        const double first = double(k);
        const __m256d ks[2] = {_mm256_setr_pd(first, first + 1, first + 2, first + 3),
                               _mm256_setr_pd(first + 4, first + 5, first + 6, first + 7)};
        for (int32_t h = 0; h < 2; ++h) {
            xv[h] = _mm256_add_pd(x0, _mm256_mul_pd(ks[h], sx));
            yv[h] = _mm256_add_pd(y0, _mm256_mul_pd(ks[h], sy));
        }
        k += 8;
    }
    void Rest(int32_t n, double* px, double* py) {
        for (int32_t i = 0; i < n; ++i) {
            px[i] = x + double(k + i) * stepx;
            py[i] = y + double(k + i) * stepy;
        }
    }
};

// Positions made by the same additions as ReadSteps, in registers. Where both coordinates follow a bit plan the
// eight values come from integer additions; elsewhere from the chain of additions itself.
struct cSteppedPositions {
    double x;
    double y;
    double stepx;
    double stepy;
    nBitSteps::cBitSteps planX{};
    nBitSteps::cBitSteps planY{};

    __attribute__((target("avx2"), always_inline)) inline void Next8(__m256d (&xv)[2], __m256d (&yv)[2]) {
        int64_t bx;
        int64_t by;
        std::memcpy(&bx, &x, 8);
        std::memcpy(&by, &y, 8);
        if (planX.Fits(bx, stepx) && planY.Fits(by, stepy)) {
            const __m256i baseX = _mm256_set1_epi64x(bx);
            const __m256i baseY = _mm256_set1_epi64x(by);
            xv[0] = _mm256_castsi256_pd(_mm256_add_epi64(baseX, planX.offsets[0]));
            xv[1] = _mm256_castsi256_pd(_mm256_add_epi64(baseX, planX.offsets[1]));
            yv[0] = _mm256_castsi256_pd(_mm256_add_epi64(baseY, planY.offsets[0]));
            yv[1] = _mm256_castsi256_pd(_mm256_add_epi64(baseY, planY.offsets[1]));
            bx += 8 * planX.step;
            by += 8 * planY.step;
            std::memcpy(&x, &bx, 8);
            std::memcpy(&y, &by, 8);
            return;
        }
        double px[8];
        double py[8];
        for (int32_t k = 0; k < 8; ++k) {
            px[k] = x;
            py[k] = y;
            x += stepx;
            y += stepy;
        }
        xv[0] = _mm256_setr_pd(px[0], px[1], px[2], px[3]);
        xv[1] = _mm256_setr_pd(px[4], px[5], px[6], px[7]);
        yv[0] = _mm256_setr_pd(py[0], py[1], py[2], py[3]);
        yv[1] = _mm256_setr_pd(py[4], py[5], py[6], py[7]);
    }
    void Rest(int32_t n, double* px, double* py) {
        for (int32_t k = 0; k < n; ++k) {
            px[k] = x;
            py[k] = y;
            x += stepx;
            y += stepy;
        }
    }
};

// The positions of cSteppedPositions carried onto an image of another size: x' = (x / fromWidth) * toWidth and
// y' = (y / fromHeight) * toHeight, the same double operations lane by lane as one position at a time.
struct cCarriedSteps {
    cSteppedPositions steps;
    double fromWidth;
    double fromHeight;
    double toWidth;
    double toHeight;

    __attribute__((target("avx2"), always_inline)) inline void Next8(__m256d (&xv)[2], __m256d (&yv)[2]) {
        steps.Next8(xv, yv);
        const __m256d fw = _mm256_set1_pd(fromWidth);
        const __m256d fh = _mm256_set1_pd(fromHeight);
        const __m256d tw = _mm256_set1_pd(toWidth);
        const __m256d th = _mm256_set1_pd(toHeight);
        for (int32_t h = 0; h < 2; ++h) {
            xv[h] = _mm256_mul_pd(_mm256_div_pd(xv[h], fw), tw);
            yv[h] = _mm256_mul_pd(_mm256_div_pd(yv[h], fh), th);
        }
    }
    void Rest(int32_t n, double* px, double* py) {
        steps.Rest(n, px, py);
        for (int32_t k = 0; k < n; ++k) {
            px[k] = (px[k] / fromWidth) * toWidth;
            py[k] = (py[k] / fromHeight) * toHeight;
        }
    }
};

// One group of eight positions on its way: split, and with its neighbours loaded when any lane is inside.
struct cGroupEight {
    __m256d x[2];
    __m256d y[2];
    cSplitEight split;
    cCornersEight corners;
};

// count reads of tKind at the positions tPositions gives, eight at a time where all four neighbours of a lane lie
// inside the image; the other lanes and the last positions short of eight are read one by one by the kind's single
// read. The image is usable and its pixel offsets fit in 32 bits (OffsetsReach). The loop is pipelined: the next
// group's positions are split and its pixels loaded before the current group is blended, so that the loads' latency
// is spent on the blending.
template <typename tKind, typename tPositions>
__attribute__((target("avx2"))) void ReadEightsAvx2(const cRGBABlock* image, tPositions positions, cRGBAPixel* values,
                                                    int32_t count) {
    const int32_t width = image->mWidth;
    const __m256d lastColumn = _mm256_set1_pd(double(width - 1));
    const __m256d lastRow = _mm256_set1_pd(double(image->mHeight - 1));
    const __m256i stride = _mm256_set1_epi32(width);
    auto prepare = [&](cGroupEight & g) __attribute__((target("avx2"), always_inline)) {
        positions.Next8(g.x, g.y);
        SplitEight(g.x, g.y, lastColumn, lastRow, &g.split);
        if (g.split.inside != 0)
            LoadCornersEight(image->mPixels, width, _mm256_add_epi32(_mm256_mullo_epi32(g.split.j, stride), g.split.i),
                             &g.corners);
    };
    auto finish = [&](const cGroupEight& g, cRGBAPixel* out) __attribute__((target("avx2"), always_inline)) {
        if (g.split.inside != 0)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), tKind::Blend(g.corners, g.split));
        if (g.split.inside != 0xFF) {
            alignas(32) double xs[8];
            alignas(32) double ys[8];
            _mm256_store_pd(xs, g.x[0]);
            _mm256_store_pd(xs + 4, g.x[1]);
            _mm256_store_pd(ys, g.y[0]);
            _mm256_store_pd(ys + 4, g.y[1]);
            for (int32_t n = 0; n < 8; ++n)
                if ((g.split.inside & (1 << n)) == 0)
                    out[n] = tKind::Single(image, xs[n], ys[n]);
        }
    };
    const int32_t groups = count / 8;
    if (groups > 0) {
        cGroupEight a;
        cGroupEight b;
        prepare(a);
        for (int32_t g = 0;;) {
            if (g + 1 < groups)
                prepare(b);
            finish(a, values + 8 * g);
            if (++g == groups)
                break;
            if (g + 1 < groups)
                prepare(a);
            finish(b, values + 8 * g);
            if (++g == groups)
                break;
        }
    }
    const int32_t rest = count - groups * 8;
    if (rest > 0) {
        double xs[8];
        double ys[8];
        positions.Rest(rest, xs, ys);
        for (int32_t n = 0; n < rest; ++n)
            values[groups * 8 + n] = tKind::Single(image, xs[n], ys[n]);
    }
}

// (w c + (256 - w) a) >> 8 for each byte of eight pixels a and c, as MixSpans mixes them (w in 0 .. 256).
__attribute__((target("avx2"))) inline __m256i MixEight(__m256i a, __m256i c, __m256i wc, __m256i wa) {
    const __m256i zero = _mm256_setzero_si256();
    auto mix = [&](__m256i lowerWords, __m256i upperWords) __attribute__((target("avx2"), always_inline)) {
        return _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(upperWords, wc), _mm256_mullo_epi16(lowerWords, wa)), 8);
    };
    const __m256i low = mix(_mm256_unpacklo_epi8(a, zero), _mm256_unpacklo_epi8(c, zero));
    const __m256i high = mix(_mm256_unpackhi_epi8(a, zero), _mm256_unpackhi_epi8(c, zero));
    return _mm256_packus_epi16(low, high);
}

inline cRGBAPixel MixPixel(const cRGBAPixel& a, const cRGBAPixel& c, int32_t w) {
    return {uint8_t((w * c.b + (256 - w) * a.b) >> 8), uint8_t((w * c.g + (256 - w) * a.g) >> 8),
            uint8_t((w * c.r + (256 - w) * a.r) >> 8), uint8_t((w * c.a + (256 - w) * a.a) >> 8)};
}

// Eight positions on one image split as SplitEight splits them, the eight lanes in one register of doubles: u = x -
// 0.5, i = u truncated, fraction u - i; inside has the bits of the lanes whose four neighbours lie inside the image,
// and the other lanes are set to 0 before the conversions. Then the four neighbours of the lanes as LoadCornersEight
// reads them (plain loads: a gather of the pairs is slower here).
struct cWideEight {
    __m256i i;
    __m256i j;
    __m512d fx;
    __m512d fy;
    __mmask8 inside;
    cCornersEight corners;
};

// One image read by ReadMixedEightsAvx512: its size as doubles, its last column and row.
struct cWideLevel {
    const cRGBABlock* image;
    __m512d width;
    __m512d height;
    __m512d lastColumn;
    __m512d lastRow;
    __m256i stride;
};

__attribute__((target("avx2,avx512f,avx512dq"), always_inline)) inline void
SplitLoadWide(const cWideLevel& m, __m512d x, __m512d y, cWideEight* out) {
    const __m512d half = _mm512_set1_pd(0.5);
    const __m512d zero = _mm512_setzero_pd();
    const __m512d u = _mm512_sub_pd(x, half);
    const __m512d v = _mm512_sub_pd(y, half);
    // Ordered comparisons: a position that is not a number is never inside.
    const __mmask8 in = _mm512_cmp_pd_mask(u, zero, _CMP_GE_OQ) & _mm512_cmp_pd_mask(u, m.lastColumn, _CMP_LT_OQ) &
                        _mm512_cmp_pd_mask(v, zero, _CMP_GE_OQ) & _mm512_cmp_pd_mask(v, m.lastRow, _CMP_LT_OQ);
    out->inside = in;
    const __m512d uc = _mm512_maskz_mov_pd(in, u);
    const __m512d vc = _mm512_maskz_mov_pd(in, v);
    out->i = _mm512_maskz_cvttpd_epi32(kAllEight, uc);
    out->j = _mm512_maskz_cvttpd_epi32(kAllEight, vc);
    out->fx = _mm512_sub_pd(uc, _mm512_maskz_cvtepi32_pd(kAllEight, out->i));
    out->fy = _mm512_sub_pd(vc, _mm512_maskz_cvtepi32_pd(kAllEight, out->j));
    if (in == 0)
        return;
    // Lanes outside read pixel 0 and the pixels beside and below it, which are unused.
    const __m256i at = _mm256_add_epi32(_mm256_mullo_epi32(out->j, m.stride), out->i);
    LoadCornersEight(m.image->mPixels, m.image->mWidth, at, &out->corners);
}

// count tiled reads on two images, lower and upper, at the positions of steps carried onto each (as cCarriedSteps
// carries them: x / fromWidth once per position, then times each image's width), each pair mixed as MixSpans mixes
// them with the upper read weighted w: the bytes of two SampleBilinearTileStepsOn reads and MixSpans. One pass shares
// the positions and their division between the two images, and every step takes the eight lanes in one register.
__attribute__((target("avx2,avx512f,avx512dq"))) void
ReadMixedEightsAvx512(const cRGBABlock* lower, const cRGBABlock* upper, cSteppedPositions steps, double fromWidth,
                      double fromHeight, int32_t w, cRGBAPixel* values, int32_t count) {
    auto level = [](const cRGBABlock* image) __attribute__((target("avx2,avx512f,avx512dq"), always_inline)) {
        return cWideLevel{image,
                          _mm512_set1_pd(double(image->mWidth)),
                          _mm512_set1_pd(double(image->mHeight)),
                          _mm512_set1_pd(double(image->mWidth - 1)),
                          _mm512_set1_pd(double(image->mHeight - 1)),
                          _mm256_set1_epi32(image->mWidth)};
    };
    const cWideLevel levels[2] = {level(lower), level(upper)};
    const __m512d fw = _mm512_set1_pd(fromWidth);
    const __m512d fh = _mm512_set1_pd(fromHeight);
    const __m256i wc = _mm256_set1_epi16(int16_t(w));
    const __m256i wa = _mm256_set1_epi16(int16_t(256 - w));
    struct cGroup {
        __m512d u;
        __m512d v;
        cWideEight on[2];
    };
    auto prepare = [&](cGroup & g) __attribute__((target("avx2,avx512f,avx512dq"), always_inline)) {
        __m256d x[2];
        __m256d y[2];
        steps.Next8(x, y);
        g.u = _mm512_div_pd(JoinHalves(x), fw);
        g.v = _mm512_div_pd(JoinHalves(y), fh);
        for (int32_t l = 0; l < 2; ++l)
            SplitLoadWide(levels[l], _mm512_mul_pd(g.u, levels[l].width), _mm512_mul_pd(g.v, levels[l].height),
                          &g.on[l]);
    };
    // The eight reads of one image: the vector blend where a lane's neighbours are inside, the single read elsewhere.
    auto read = [&](const cGroup& g, int32_t l) __attribute__((target("avx2,avx512f,avx512dq"), always_inline)) {
        const cWideEight& e = g.on[l];
        if (e.inside == 0xFF)
            return BlendTileWide(e.corners, e.fx, e.fy);
        alignas(32) cRGBAPixel out[8];
        if (e.inside != 0)
            _mm256_store_si256(reinterpret_cast<__m256i*>(out), BlendTileWide(e.corners, e.fx, e.fy));
        alignas(64) double us[8];
        alignas(64) double vs[8];
        _mm512_store_pd(us, g.u);
        _mm512_store_pd(vs, g.v);
        const cRGBABlock* image = levels[l].image;
        for (int32_t n = 0; n < 8; ++n)
            if ((e.inside & (1 << n)) == 0)
                out[n] = cTileEights::Single(image, us[n] * double(image->mWidth), vs[n] * double(image->mHeight));
        return _mm256_load_si256(reinterpret_cast<const __m256i*>(out));
    };
    auto finish = [&](const cGroup& g, cRGBAPixel* out)
        __attribute__((target("avx2,avx512f,avx512dq"), always_inline)) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), MixEight(read(g, 0), read(g, 1), wc, wa));
    };
    const int32_t groups = count / 8;
    if (groups > 0) {
        // Set up front: the compiler cannot see that the loop never mixes a group it has not prepared.
        cGroup a{};
        cGroup b{};
        prepare(a);
        for (int32_t g = 0;;) {
            if (g + 1 < groups)
                prepare(b);
            finish(a, values + 8 * g);
            if (++g == groups)
                break;
            if (g + 1 < groups)
                prepare(a);
            finish(b, values + 8 * g);
            if (++g == groups)
                break;
        }
    }
    const int32_t rest = count - groups * 8;
    if (rest > 0) {
        double xs[8];
        double ys[8];
        steps.Rest(rest, xs, ys);
        for (int32_t n = 0; n < rest; ++n) {
            const double u = xs[n] / fromWidth;
            const double v = ys[n] / fromHeight;
            const cRGBAPixel a = cTileEights::Single(lower, u * double(lower->mWidth), v * double(lower->mHeight));
            const cRGBAPixel c = cTileEights::Single(upper, u * double(upper->mWidth), v * double(upper->mHeight));
            values[groups * 8 + n] = MixPixel(a, c, w);
        }
    }
}

// ReadEightsAvx2<cTileEights> with every step taking the eight lanes in one register of doubles: the same split, the
// same neighbours and the same blend lane by lane, so the same bytes; lanes whose neighbours are not all inside and
// the last positions short of eight are read one by one.
template <typename tPositions>
__attribute__((target("avx2,avx512f,avx512dq"))) void
ReadTileEightsAvx512(const cRGBABlock* image, tPositions positions, cRGBAPixel* values, int32_t count) {
    const cWideLevel level{image,
                           _mm512_set1_pd(double(image->mWidth)),
                           _mm512_set1_pd(double(image->mHeight)),
                           _mm512_set1_pd(double(image->mWidth - 1)),
                           _mm512_set1_pd(double(image->mHeight - 1)),
                           _mm256_set1_epi32(image->mWidth)};
    struct cGroup {
        __m512d x;
        __m512d y;
        cWideEight on;
    };
    auto prepare = [&](cGroup & g) __attribute__((target("avx2,avx512f,avx512dq"), always_inline)) {
        __m256d x[2];
        __m256d y[2];
        positions.Next8(x, y);
        g.x = JoinHalves(x);
        g.y = JoinHalves(y);
        SplitLoadWide(level, g.x, g.y, &g.on);
    };
    auto finish = [&](const cGroup& g, cRGBAPixel* out)
        __attribute__((target("avx2,avx512f,avx512dq"), always_inline)) {
        const cWideEight& e = g.on;
        if (e.inside != 0)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), BlendTileWide(e.corners, e.fx, e.fy));
        if (e.inside != 0xFF) {
            alignas(64) double xs[8];
            alignas(64) double ys[8];
            _mm512_store_pd(xs, g.x);
            _mm512_store_pd(ys, g.y);
            for (int32_t n = 0; n < 8; ++n)
                if ((e.inside & (1 << n)) == 0)
                    out[n] = cTileEights::Single(image, xs[n], ys[n]);
        }
    };
    const int32_t groups = count / 8;
    if (groups > 0) {
        // Set up front: the compiler cannot see that the loop never blends a group it has not prepared.
        cGroup a{};
        cGroup b{};
        prepare(a);
        for (int32_t g = 0;;) {
            if (g + 1 < groups)
                prepare(b);
            finish(a, values + 8 * g);
            if (++g == groups)
                break;
            if (g + 1 < groups)
                prepare(a);
            finish(b, values + 8 * g);
            if (++g == groups)
                break;
        }
    }
    const int32_t rest = count - groups * 8;
    if (rest > 0) {
        double xs[8];
        double ys[8];
        positions.Rest(rest, xs, ys);
        for (int32_t n = 0; n < rest; ++n)
            values[groups * 8 + n] = cTileEights::Single(image, xs[n], ys[n]);
    }
}

// The 512-bit twin of cVectorEights needs byte shuffles on whole registers too.
bool HasSamplingAvx512Bytes() {
    static const bool has = __builtin_cpu_supports("avx512bw");
    return has && HasSamplingAvx512();
}

// Every lane of sixteen (the zeroing-mask forms, as for kAllEight).
constexpr __mmask16 kAllSixteen = 0xFFFF;

// Channel tC (0 .. 3) of sixteen pixels as 32-bit lanes.
template <int tC>
__attribute__((target("avx2,avx512f,avx512dq,avx512bw"))) inline __m512i ChannelOfSixteen(__m512i pixels) {
    if constexpr (tC == 3)
        return _mm512_maskz_srli_epi32(kAllSixteen, pixels, 24);
    else if constexpr (tC == 0)
        return _mm512_maskz_and_epi32(kAllSixteen, pixels, _mm512_set1_epi32(0xFF));
    else
        return _mm512_maskz_shuffle_epi8(~__mmask64(0), pixels,
                                         _mm512_set4_epi32(int32_t(0x8080800Cu + tC), int32_t(0x80808008u + tC),
                                                           int32_t(0x80808004u + tC), int32_t(0x80808000u + tC)));
}

// Single-precision lanes of sixteen whole numbers, and products and sums of sixteen lanes.
__attribute__((target("avx2,avx512f,avx512dq,avx512bw"))) inline __m512 FloatsOfSixteen(__m512i v) {
    return _mm512_maskz_cvtepi32_ps(kAllSixteen, v);
}
__attribute__((target("avx2,avx512f,avx512dq,avx512bw"))) inline __m512 MulSixteen(__m512 a, __m512 b) {
    return _mm512_maskz_mul_ps(kAllSixteen, a, b);
}
__attribute__((target("avx2,avx512f,avx512dq,avx512bw"))) inline __m512 AddSixteen(__m512 a, __m512 b) {
    return _mm512_maskz_add_ps(kAllSixteen, a, b);
}

// BlendChannelVector on sixteen lanes: the same single-precision products and sums lane by lane, in the same order.
template <int tC>
__attribute__((target("avx2,avx512f,avx512dq,avx512bw"))) inline __m512i
BlendChannelSixteen(const __m512i (&p)[4], __m512 fx, __m512 fx0, __m512 fy, __m512 fy0) {
    const __m512 top = AddSixteen(MulSixteen(FloatsOfSixteen(ChannelOfSixteen<tC>(p[0])), fx0),
                                  MulSixteen(FloatsOfSixteen(ChannelOfSixteen<tC>(p[1])), fx));
    const __m512 bottom = AddSixteen(MulSixteen(FloatsOfSixteen(ChannelOfSixteen<tC>(p[2])), fx0),
                                     MulSixteen(FloatsOfSixteen(ChannelOfSixteen<tC>(p[3])), fx));
    const __m512 sum = AddSixteen(MulSixteen(top, fy0), MulSixteen(bottom, fy));
    const __m512i word = _mm512_maskz_min_epi32(
        kAllSixteen,
        _mm512_maskz_max_epi32(kAllSixteen, _mm512_maskz_cvtps_epi32(kAllSixteen, sum), _mm512_setzero_si512()),
        _mm512_set1_epi32(0xFF));
    return _mm512_maskz_slli_epi32(kAllSixteen, word, 8 * tC);
}

// Two groups of eight as one register of sixteen: the first group in the low half.
__attribute__((target("avx2,avx512f,avx512dq,avx512bw"))) inline __m512i JoinEights(__m256i low, __m256i high) {
    return _mm512_maskz_inserti64x4(kAllEight, _mm512_castsi256_si512(low), high, 1);
}

__attribute__((target("avx2,avx512f,avx512dq,avx512bw"))) inline __m512 SingleFractions(__m512d low, __m512d high) {
    return _mm512_maskz_insertf32x8(kAllSixteen, _mm512_castps256_ps512(_mm512_maskz_cvtpd_ps(kAllEight, low)),
                                    _mm512_maskz_cvtpd_ps(kAllEight, high), 1);
}

// ReadEightsAvx2<cVectorEights> sixteen positions a step: two groups of eight split and loaded as
// ReadTileEightsAvx512 does, blended as one register of sixteen with cVectorEights's arithmetic lane by lane, so the
// same bytes; lanes whose neighbours are not all inside are read one by one, and the last positions short of sixteen
// go through the eight-lane reader.
template <typename tPositions>
__attribute__((target("avx2,avx512f,avx512dq,avx512bw"))) void
ReadVectorSixteensAvx512(const cRGBABlock* image, tPositions positions, cRGBAPixel* values, int32_t count) {
    const cWideLevel level{image,
                           _mm512_set1_pd(double(image->mWidth)),
                           _mm512_set1_pd(double(image->mHeight)),
                           _mm512_set1_pd(double(image->mWidth - 1)),
                           _mm512_set1_pd(double(image->mHeight - 1)),
                           _mm256_set1_epi32(image->mWidth)};
    struct cGroup {
        __m512d x;
        __m512d y;
        cWideEight on;
    };
    struct cPair {
        cGroup low;
        cGroup high;
    };
    auto prepareEight = [&](cGroup & g) __attribute__((target("avx2,avx512f,avx512dq,avx512bw"), always_inline)) {
        __m256d x[2];
        __m256d y[2];
        positions.Next8(x, y);
        g.x = JoinHalves(x);
        g.y = JoinHalves(y);
        SplitLoadWide(level, g.x, g.y, &g.on);
        // A group wholly outside loads nothing; its lanes are blended unused, from defined values.
        if (g.on.inside == 0)
            g.on.corners = cCornersEight{_mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256(),
                                         _mm256_setzero_si256()};
    };
    auto prepare = [&](cPair & p) __attribute__((target("avx2,avx512f,avx512dq,avx512bw"), always_inline)) {
        prepareEight(p.low);
        prepareEight(p.high);
    };
    auto finish = [&](const cPair& p, cRGBAPixel* out)
        __attribute__((target("avx2,avx512f,avx512dq,avx512bw"), always_inline)) {
        const __mmask16 inside = __mmask16(p.low.on.inside | (uint32_t(p.high.on.inside) << 8));
        if (inside != 0) {
            const cCornersEight& a = p.low.on.corners;
            const cCornersEight& b = p.high.on.corners;
            const __m512i corners[4] = {JoinEights(a.p00, b.p00), JoinEights(a.p10, b.p10), JoinEights(a.p01, b.p01),
                                        JoinEights(a.p11, b.p11)};
            const __m512 one = _mm512_set1_ps(1.0f);
            const __m512 fx = SingleFractions(p.low.on.fx, p.high.on.fx);
            const __m512 fy = SingleFractions(p.low.on.fy, p.high.on.fy);
            const __m512 fx0 = _mm512_maskz_sub_ps(kAllSixteen, one, fx);
            const __m512 fy0 = _mm512_maskz_sub_ps(kAllSixteen, one, fy);
            const __m512i blended = _mm512_or_si512(_mm512_or_si512(BlendChannelSixteen<0>(corners, fx, fx0, fy, fy0),
                                                                    BlendChannelSixteen<1>(corners, fx, fx0, fy, fy0)),
                                                    _mm512_or_si512(BlendChannelSixteen<2>(corners, fx, fx0, fy, fy0),
                                                                    BlendChannelSixteen<3>(corners, fx, fx0, fy, fy0)));
            _mm512_mask_storeu_epi32(out, inside, blended);
        }
        if (inside != 0xFFFF) {
            alignas(64) double xs[16];
            alignas(64) double ys[16];
            _mm512_store_pd(xs, p.low.x);
            _mm512_store_pd(xs + 8, p.high.x);
            _mm512_store_pd(ys, p.low.y);
            _mm512_store_pd(ys + 8, p.high.y);
            for (int32_t n = 0; n < 16; ++n)
                if ((inside & (1u << n)) == 0)
                    out[n] = cVectorEights::Single(image, xs[n], ys[n]);
        }
    };
    const int32_t pairs = count / 16;
    if (pairs > 0) {
        // Set up front: the compiler cannot see that the loop never blends a pair it has not prepared.
        cPair a{};
        cPair b{};
        prepare(a);
        for (int32_t g = 0;;) {
            if (g + 1 < pairs)
                prepare(b);
            finish(a, values + 16 * g);
            if (++g == pairs)
                break;
            if (g + 1 < pairs)
                prepare(a);
            finish(b, values + 16 * g);
            if (++g == pairs)
                break;
        }
    }
    if (count > pairs * 16)
        ReadEightsAvx2<cVectorEights>(image, positions, values + pairs * 16, count - pairs * 16);
}

// count nearest reads at the positions tPositions gives, eight at a time: a lane is inside when 0 <= x < width and
// 0 <= y < height (ordered comparisons, so a position that is not a number is outside), and there its pixel is the
// one at the truncated coordinates, as NearestInImage reads it; lanes outside are transparent. The pixels of the
// lanes inside come from one masked gather (lanes outside are not read). The image is usable and its pixel offsets
// fit in 32 bits (OffsetsReach).
template <typename tPositions>
__attribute__((target("avx2"))) void ReadNearestEightsAvx2(const cRGBABlock* image, tPositions positions,
                                                           cRGBAPixel* values, int32_t count) {
    const __m256d zero = _mm256_setzero_pd();
    const __m256d width = _mm256_set1_pd(double(image->mWidth));
    const __m256d height = _mm256_set1_pd(double(image->mHeight));
    const __m256i stride = _mm256_set1_epi32(image->mWidth);
    // The low 32 bits of each 64-bit comparison lane, in order.
    const __m256i lowHalves = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6);
    const int* pixels = reinterpret_cast<const int*>(image->mPixels);
    const int32_t groups = count / 8;
    for (int32_t g = 0; g < groups; ++g) {
        __m256d x[2];
        __m256d y[2];
        positions.Next8(x, y);
        __m128i is[2];
        __m128i js[2];
        __m128i inside[2];
        for (int32_t h = 0; h < 2; ++h) {
            const __m256d in = _mm256_and_pd(
                _mm256_and_pd(_mm256_cmp_pd(x[h], zero, _CMP_GE_OQ), _mm256_cmp_pd(x[h], width, _CMP_LT_OQ)),
                _mm256_and_pd(_mm256_cmp_pd(y[h], zero, _CMP_GE_OQ), _mm256_cmp_pd(y[h], height, _CMP_LT_OQ)));
            // Lanes outside may hold anything; they are set to 0 so that the conversions stay defined and unused.
            is[h] = _mm256_cvttpd_epi32(_mm256_and_pd(x[h], in));
            js[h] = _mm256_cvttpd_epi32(_mm256_and_pd(y[h], in));
            inside[h] = _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(_mm256_castpd_si256(in), lowHalves));
        }
        const __m256i i = _mm256_set_m128i(is[1], is[0]);
        const __m256i j = _mm256_set_m128i(js[1], js[0]);
        const __m256i mask = _mm256_set_m128i(inside[1], inside[0]);
        // Lanes outside read pixel 0 (i = j = 0 there), which the mask then clears: eight plain loads are quicker
        // than a gather on common processors.
        alignas(32) int32_t at[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(at), _mm256_add_epi32(_mm256_mullo_epi32(j, stride), i));
        const __m256i read = _mm256_setr_epi32(pixels[at[0]], pixels[at[1]], pixels[at[2]], pixels[at[3]],
                                               pixels[at[4]], pixels[at[5]], pixels[at[6]], pixels[at[7]]);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(values + 8 * g), _mm256_and_si256(read, mask));
        // A turned row crosses the source's rows a few pixels at a time, and the next output row reads the same
        // source rows a few pixels to one side: the lines beside the ones read here are asked for now, so that the
        // next row finds them in the cache. (A prefetch outside the image reads nothing.)
        for (int32_t k = 0; k < 8; k += 2) {
            const uintptr_t line = reinterpret_cast<uintptr_t>(pixels + at[k]);
            __builtin_prefetch(reinterpret_cast<const void*>(line - 64));
            __builtin_prefetch(reinterpret_cast<const void*>(line + 64));
        }
    }
    const int32_t rest = count - groups * 8;
    if (rest > 0) {
        double xs[8];
        double ys[8];
        positions.Rest(rest, xs, ys);
        for (int32_t n = 0; n < rest; ++n)
            values[groups * 8 + n] = NearestInImage(image, xs[n], ys[n]);
    }
}

// values[k] = read(image, x_k, y_k) along positions advanced by addition; transparent for an unusable image.
template <typename tRead>
inline void ReadSteps(const cRGBABlock* image, double x, double y, double stepx, double stepy, cRGBAPixel* values,
                      int32_t count, tRead read) {
    if (count <= 0)
        return;
    if (!Usable(image)) {
        std::fill(values, values + count, kClear);
        return;
    }
    for (int32_t k = 0; k < count; ++k) {
        values[k] = read(image, x, y);
        x += stepx;
        y += stepy;
    }
}

// values[k] = read(image, xs[k], ys[k]); transparent for an unusable image.
template <typename tRead>
inline void ReadPoints(const cRGBABlock* image, const double* xs, const double* ys, cRGBAPixel* values, int32_t count,
                       tRead read) {
    if (count <= 0)
        return;
    if (!Usable(image)) {
        std::fill(values, values + count, kClear);
        return;
    }
    for (int32_t k = 0; k < count; ++k)
        values[k] = read(image, xs[k], ys[k]);
}

} // namespace

void SampleNearestSteps(const cRGBABlock* image, double x, double y, double stepx, double stepy, cRGBAPixel* values,
                        int32_t count) {
    if (nOS::UseSSE() && HasSamplingAvx2() && count > 0 && Usable(image) && OffsetsReach(image))
        ReadNearestEightsAvx2(image, cSteppedPositions{x, y, stepx, stepy, {}, {}}, values, count);
    else
        ReadSteps(image, x, y, stepx, stepy, values, count, NearestInImage);
}

void SampleBilinearSteps(const cRGBABlock* image, double x, double y, double stepx, double stepy, cRGBAPixel* values,
                         int32_t count) {
    const bool vector = nOS::UseSSE() && count > 0 && Usable(image) && OffsetsReach(image);
    if (vector && HasSamplingAvx512Bytes())
        ReadVectorSixteensAvx512(image, cSteppedPositions{x, y, stepx, stepy, {}, {}}, values, count);
    else if (vector && HasSamplingAvx2())
        ReadEightsAvx2<cVectorEights>(image, cSteppedPositions{x, y, stepx, stepy, {}, {}}, values, count);
    else if (nOS::UseSSE())
        ReadSteps(image, x, y, stepx, stepy, values, count, BilinearInImage<true>);
    else
        ReadSteps(image, x, y, stepx, stepy, values, count, BilinearInImage<false>);
}

void SampleBilinearPoints(const cRGBABlock* image, const double* xs, const double* ys, cRGBAPixel* values,
                          int32_t count) {
    // Lambdas rather than function pointers, so that the kernel is inlined into the loop.
    const bool vector = nOS::UseSSE() && count > 0 && Usable(image) && OffsetsReach(image);
    if (vector && HasSamplingAvx512Bytes())
        ReadVectorSixteensAvx512(image, cListedPositions{xs, ys}, values, count);
    else if (vector && HasSamplingAvx2())
        ReadEightsAvx2<cVectorEights>(image, cListedPositions{xs, ys}, values, count);
    else if (nOS::UseSSE())
        ReadPoints(image, xs, ys, values, count,
                   [](const cRGBABlock* i, double x, double y) { return BilinearInImage<true>(i, x, y); });
    else
        ReadPoints(image, xs, ys, values, count,
                   [](const cRGBABlock* i, double x, double y) { return BilinearInImage<false>(i, x, y); });
}

void SetSamplingWideVectors(bool allowed) {
    gWideVectors.store(allowed, std::memory_order_relaxed);
}

void SampleBilinearTileSteps(const cRGBABlock* image, double x, double y, double stepx, double stepy,
                             cRGBAPixel* values, int32_t count) {
    const bool vector = nOS::UseSSE() && count > 0 && Usable(image) && OffsetsReach(image);
    if (vector && HasSamplingAvx512())
        ReadTileEightsAvx512(image, cSteppedPositions{x, y, stepx, stepy, {}, {}}, values, count);
    else if (vector && HasSamplingAvx2())
        ReadEightsAvx2<cTileEights>(image, cSteppedPositions{x, y, stepx, stepy, {}, {}}, values, count);
    else
        ReadSteps(image, x, y, stepx, stepy, values, count, BilinearTileInImage);
}

void SampleBilinearTileStepsOn(const cRGBABlock* image, double x, double y, double stepx, double stepy,
                               double fromWidth, double fromHeight, cRGBAPixel* values, int32_t count) {
    if (count <= 0)
        return;
    if (!Usable(image)) {
        std::fill(values, values + count, kClear);
        return;
    }
    const double toWidth = image->mWidth;
    const double toHeight = image->mHeight;
    if (nOS::UseSSE() && HasSamplingAvx2() && OffsetsReach(image)) {
        ReadEightsAvx2<cTileEights>(
            image,
            cCarriedSteps{cSteppedPositions{x, y, stepx, stepy, {}, {}}, fromWidth, fromHeight, toWidth, toHeight},
            values, count);
        return;
    }
    for (int32_t k = 0; k < count; ++k) {
        values[k] = BilinearTileInImage(image, (x / fromWidth) * toWidth, (y / fromHeight) * toHeight);
        x += stepx;
        y += stepy;
    }
}

void SampleBilinearTileStepsMixed(const cRGBABlock* lower, const cRGBABlock* upper, double x, double y, double stepx,
                                  double stepy, double fromWidth, double fromHeight, int32_t weight, cRGBAPixel* values,
                                  int32_t count) {
    if (count <= 0)
        return;
    const int32_t w = std::clamp(weight, 0, 256);
    if (nOS::UseSSE() && HasSamplingAvx512() && Usable(lower) && Usable(upper) && OffsetsReach(lower) &&
        OffsetsReach(upper)) {
        ReadMixedEightsAvx512(lower, upper, cSteppedPositions{x, y, stepx, stepy, {}, {}}, fromWidth, fromHeight, w,
                              values, count);
        return;
    }
    std::vector<cRGBAPixel> upperReads(static_cast<size_t>(count));
    SampleBilinearTileStepsOn(lower, x, y, stepx, stepy, fromWidth, fromHeight, values, count);
    SampleBilinearTileStepsOn(upper, x, y, stepx, stepy, fromWidth, fromHeight, upperReads.data(), count);
    MixSpans(upperReads.data(), values, values, count, w);
}

cRGBAPixel SampleNearest(const cRGBABlock* image, double x, double y) {
    if (!Usable(image))
        return kClear;
    return NearestInImage(image, x, y);
}

cRGBAPixel SampleNearestClamped(const cRGBABlock* image, double x, double y) {
    if (!Usable(image))
        return kClear;
    return image->At(ClampedFloor(x, image->mWidth), ClampedFloor(y, image->mHeight));
}

cRGBAPixel SampleNearestTile(const cRGBABlock* image, double x, double y) {
    int32_t i;
    int32_t j;
    if (!Usable(image) || !WrapIndex(std::floor(x), image->mWidth, &i) || !WrapIndex(std::floor(y), image->mHeight, &j))
        return kClear;
    return image->At(i, j);
}

cRGBAPixel SampleNearestTileX(const cRGBABlock* image, double x, double y) {
    int32_t i;
    if (!Usable(image) || !WrapIndex(std::trunc(x), image->mWidth, &i))
        return kClear;
    const double fy = std::floor(y);
    if (!(fy >= 0.0 && fy < double(image->mHeight)))
        return kClear;
    return image->At(i, int32_t(fy));
}

cRGBAPixel SampleNearestTileY(const cRGBABlock* image, double x, double y) {
    int32_t j;
    if (!Usable(image) || !WrapIndex(std::trunc(y), image->mHeight, &j))
        return kClear;
    const double fx = std::floor(x);
    if (!(fx >= 0.0 && fx < double(image->mWidth)))
        return kClear;
    return image->At(int32_t(fx), j);
}

cRGBAPixel SampleNearestInside(const cRGBABlock* image, double x, double y) {
    if (!Usable(image) || x < 0.0 || y < 0.0)
        return kClear;
    const double tx = std::trunc(x);
    const double ty = std::trunc(y);
    if (!(tx < double(image->mWidth) && ty < double(image->mHeight)))
        return kClear;
    return image->At(int32_t(tx), int32_t(ty));
}

cRGBAPixel SampleNearestUnchecked(const cRGBABlock* image, double x, double y) {
    return image->At(int32_t(std::floor(x)), int32_t(std::floor(y)));
}

void SampleNearestLine(const cRGBABlock* image, double x, double y, double stepx, double stepy, cRGBAPixel* values,
                       int32_t count) {
    if (count <= 0)
        return;
    if (!Usable(image)) {
        std::fill(values, values + count, kClear);
        return;
    }
    const double w = image->mWidth;
    const double h = image->mHeight;
    auto inside = [w, h](double px, double py) { return px >= 0.0 && px < w && py >= 0.0 && py < h; };
    const bool endsInside = inside(x, y) && inside(x + double(count - 1) * stepx, y + double(count - 1) * stepy);
    if (endsInside && std::fabs(stepx - 1.0) < kStepTolerance && std::fabs(stepy) < kStepTolerance) {
        // A step a little below 1 keeps the last position inside while the copied run would pass the end of the
        // row: copy only what the row holds.
        const int32_t column = int32_t(x);
        const int32_t n = std::min(count, image->mWidth - column);
        std::memcpy(values, image->Row(int32_t(y)) + column, size_t(n) * sizeof(cRGBAPixel));
        return;
    }
    // Every other line reads each position as NearestInImage does. (With both ends inside, the loop below never
    // stops early: k stepx rounds monotonically in k, and so does its sum with x, so every position lies between
    // the two inside ends.) Eight at a time in vector lanes where the processor has them.
    if (nOS::UseSSE() && HasSamplingAvx2() && OffsetsReach(image)) {
        ReadNearestEightsAvx2(image, cLinePositions{x, y, stepx, stepy}, values, count);
        return;
    }
    if (endsInside) {
        for (int32_t k = 0; k < count; ++k) {
            const int32_t column = int32_t(x + double(k) * stepx);
            const int32_t row = int32_t(y + double(k) * stepy);
            if (column >= image->mWidth || row >= image->mHeight)
                return;
            values[k] = image->At(column, row);
        }
        return;
    }
    if (stepy != 0.0) {
        for (int32_t k = 0; k < count; ++k) {
            const double px = x + double(k) * stepx;
            const double py = y + double(k) * stepy;
            values[k] = inside(px, py) ? image->At(int32_t(px), int32_t(py)) : kClear;
        }
        return;
    }
    if (!(y >= 0.0 && y < h)) {
        std::fill(values, values + count, kClear);
        return;
    }
    const cRGBAPixel* row = image->Row(int32_t(y));
    for (int32_t k = 0; k < count; ++k) {
        const double px = x + double(k) * stepx;
        values[k] = px >= 0.0 && px < w ? row[int32_t(px)] : kClear;
    }
}

cRGBAPixel SampleBilinear(const cRGBABlock* image, double x, double y) {
    if (!Usable(image))
        return kClear;
    if (nOS::UseSSE())
        return BilinearInImage<true>(image, x, y);
    return BilinearInImage<false>(image, x, y);
}

cRGBAPixel SampleBilinearFloat(const cRGBABlock* image, float x, float y) {
    if (!Usable(image))
        return kClear;
    const float u = x - 0.5f;
    const float v = y - 0.5f;
    if (!(u > -1.0f && v > -1.0f && double(u) < double(image->mWidth) && double(v) < double(image->mHeight)))
        return kClear;
    const float fi = std::floor(u);
    const float fj = std::floor(v);
    const int32_t i = int32_t(fi);
    const int32_t j = int32_t(fj);
    return Interpolate<float>(PixelOrClear(image, i, j), PixelOrClear(image, i + 1, j), PixelOrClear(image, i, j + 1),
                              PixelOrClear(image, i + 1, j + 1), u - fi, v - fj, 0.001f);
}

cRGBAPixel SampleBilinearUnchecked(const cRGBABlock* image, float x, float y) {
    const float u = x - 0.5f;
    const float v = y - 0.5f;
    const float fi = std::floor(u);
    const float fj = std::floor(v);
    const int32_t i = int32_t(fi);
    const int32_t j = int32_t(fj);
    return Interpolate<float>(image->At(i, j), image->At(i + 1, j), image->At(i, j + 1), image->At(i + 1, j + 1),
                              u - fi, v - fj, 0.001f);
}

cRGBAPixel SampleBilinearClamp(const cRGBABlock* image, double x, double y) {
    if (!Usable(image))
        return kClear;
    nBilinear::cAxis ax;
    nBilinear::cAxis ay;
    nBilinear::SplitClamp(x, image->mWidth, &ax);
    nBilinear::SplitClamp(y, image->mHeight, &ay);
    return BlendDouble(image, ax, ay, 0.0);
}

cRGBAPixel SampleBilinearTile(const cRGBABlock* image, double x, double y) {
    if (!Usable(image))
        return kClear;
    return BilinearTileInImage(image, x, y);
}

cRGBAPixel SampleBilinearTileX(const cRGBABlock* image, double x, double y) {
    if (!Usable(image))
        return kClear;
    if (image->mWidth == 1 && image->mHeight == 1)
        return image->At(0, 0);
    nBilinear::cAxis ax;
    nBilinear::cAxis ay;
    if (!nBilinear::SplitClearDouble(y, image->mHeight, &ay) || !nBilinear::SplitTile(x, image->mWidth, &ax))
        return kClear;
    return BlendDouble(image, ax, ay, 0.0);
}

cRGBAPixel SampleBilinearTileY(const cRGBABlock* image, double x, double y) {
    if (!Usable(image))
        return kClear;
    if (image->mWidth == 1 && image->mHeight == 1)
        return image->At(0, 0);
    nBilinear::cAxis ax;
    nBilinear::cAxis ay;
    if (!nBilinear::SplitClearDouble(x, image->mWidth, &ax) || !nBilinear::SplitTile(y, image->mHeight, &ay))
        return kClear;
    return BlendDouble(image, ax, ay, 0.0);
}

cRGBAPixel SampleBilinearField(const cRGBABlock* image, double x, double y, int32_t fieldMode) {
    if (!Usable(image))
        return kClear;
    const int32_t w = image->mWidth;
    const int32_t h = image->mHeight;
    if (!(x > -0.5 && y > -0.5 && x <= double(float(w) - 0.5f) && y <= double(float(h) - 0.5f)))
        return kClear;
    const double u = std::max(x - 0.5, 0.0);
    const int32_t i = int32_t(u);
    const cFieldRows rows = FieldRows(y - 0.5, fieldMode);
    // Rows above and below the image read the edge rows.
    const int32_t upper = int32_t(std::clamp<int64_t>(rows.upper, 0, h - 1));
    const int32_t lower = int32_t(std::clamp<int64_t>(rows.lower, 0, h - 1));
    return Interpolate<double>(PixelOrClear(image, i, upper), PixelOrClear(image, i + 1, upper),
                               PixelOrClear(image, i, lower), PixelOrClear(image, i + 1, lower), u - i, rows.fy,
                               kFieldBias);
}

cRGBAPixel SampleBilinearFieldTile(const cRGBABlock* image, double x, double y, int32_t fieldMode) {
    double u;
    double v;
    if (!Usable(image) || !WrapReal(x - 0.5, image->mWidth, &u) || !WrapReal(y - 0.5, image->mHeight, &v))
        return kClear;
    const int32_t h = image->mHeight;
    const int32_t i = int32_t(u);
    const int32_t i1 = i + 1 < image->mWidth ? i + 1 : 0;
    const cFieldRows rows = FieldRows(v, fieldMode);
    // A row past the end wraps to the first row of the field; an image of one row has no odd row and reads row 0.
    const int32_t firstOfField = fieldMode == 1 && h > 1 ? 1 : 0;
    const int32_t lower = rows.lower < h ? int32_t(rows.lower) : firstOfField;
    int32_t upper = int32_t(rows.upper);
    if (upper < 0) // only in mode 1, above row 0: the last odd row
        upper = h == 1 ? 0 : ((h - 1) & 1) != 0 ? h - 1 : h - 2;
    return Interpolate<double>(image->At(i, upper), image->At(i1, upper), image->At(i, lower), image->At(i1, lower),
                               u - i, rows.fy, kFieldBias);
}

int32_t SampleMaskBilinearTile(const cMask8Block* mask, double x, double y) {
    double u;
    double v;
    if (mask == nullptr || mask->mSamples == nullptr || mask->mWidth <= 0 || mask->mHeight <= 0 ||
        !WrapReal(x - 0.5, mask->mWidth, &u) || !WrapReal(y - 0.5, mask->mHeight, &v))
        return 0;
    const int32_t i = int32_t(u);
    const int32_t j = int32_t(v);
    const int32_t i1 = i + 1 < mask->mWidth ? i + 1 : 0;
    const int32_t j1 = j + 1 < mask->mHeight ? j + 1 : 0;
    const uint8_t* row0 = mask->Row(j);
    const uint8_t* row1 = mask->Row(j1);
    return Channel<double>(row0[i], row0[i1], row1[i], row1[i1], u - i, v - j, 0.0);
}
