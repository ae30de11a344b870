#include "image/fast_gauss.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "foundation/system_info.h"
#include "image/internal/blend_arithmetic.h"
#include "image/internal/cpu_features.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"

// Every pass works on a padded copy of its lines: the samples of a line with taps - 1 extra samples on each side,
// filled by the border mode, so that the filter itself never tests an index. A column pass reads and writes the
// image along its rows: the vector twin keeps a ring of converted rows (ColumnsLanes), the other routines gather a
// strip of neighbouring columns (one cache line of each row) at a time.

namespace nImage8 {

namespace {

using nBlendArithmetic::Word;

// -ln 128: a tap at a distance of one radius weighs 1/128 of the centre.
constexpr double kFalloff = -4.852030263919617;

// Beyond this the totals of the tables would no longer fit 31 bits (T grows by about 206 per unit of radius). Only
// lines of more than a million samples are affected.
constexpr double kMaxRadius = 1048576.0;

// Columns gathered together by a column pass: 64 bytes of each row of an image or of a mask.
constexpr int32_t kStrip = 16;
constexpr int32_t kMaskStrip = 32;

// min(length - 2, radius) for a radius above 0, else 0 (also for a radius that is not a number).
double ClampRadius(double radius, int32_t length) {
    if (!(radius > 0.0)) {
        return 0.0;
    }
    const double r = std::min({double(length) - 2.0, radius, kMaxRadius});
    return r > 0.0 ? r : 0.0;
}

// The table of one pass with radius r > 0: floor(r) + 1 taps and room for one entry more. Returns the total, or 0
// (no taps) when the table cannot be allocated.
int32_t BuildWeights(double radius, uint16_t** table, int32_t* taps) {
    const int32_t n = int32_t(std::floor(radius)) + 1;
    uint16_t* w = new (std::nothrow) uint16_t[size_t(n) + 1];
    *table = w;
    *taps = 0;
    if (!w) {
        return 0;
    }
    const double c = kFalloff / (radius * radius);
    w[0] = 256;
    int32_t total = 256;
    for (int32_t i = 1; i < n; ++i) {
        w[i] = uint16_t(256.0 * std::exp((double(i) * c) * double(i)));
        total += 2 * int32_t(w[i]);
    }
    w[n] = 0;
    *taps = n;
    return total;
}

// Fills the pad samples on both sides of line[0 .. length - 1]; pad is at most length - 2, so one wrap is enough.
// Modes other than extend and wrap leave the outside at zero.
template <typename tSample> void PadLine(tSample* line, int32_t length, int32_t pad, int32_t mode) {
    for (int32_t k = 1; k <= pad; ++k) {
        switch (mode) {
        case cFastGauss2::kBorderExtend:
            line[-k] = line[0];
            line[length - 1 + k] = line[length - 1];
            break;
        case cFastGauss2::kBorderWrap:
            line[-k] = line[length - k];
            line[length - 1 + k] = line[k - 1];
            break;
        default:
            line[-k] = tSample{};
            line[length - 1 + k] = tSample{};
            break;
        }
    }
}

// The line index a padded position r (-pad .. length + pad - 1) takes its sample from, or -1 for zero.
int32_t SourceIndex(int32_t r, int32_t length, int32_t mode) {
    if (r >= 0 && r < length) {
        return r;
    }
    switch (mode) {
    case cFastGauss2::kBorderExtend:
        return r < 0 ? 0 : length - 1;
    case cFastGauss2::kBorderWrap:
        return r < 0 ? r + length : r - length;
    default:
        return -1;
    }
}

// Fills a strip of `width` columns for every padded position r (-pad .. length + pad - 1): the line it takes its
// samples from is loaded by load(line, to); positions outside the image that the border mode leaves zero get zero.
template <typename tSample, typename tLoad>
void GatherColumnStrip(tSample* strip, int32_t length, int32_t pad, int32_t width, int32_t mode, tSample zero,
                       const tLoad& load) {
    for (int32_t r = -pad; r < length + pad; ++r) {
        tSample* to = strip + ptrdiff_t(r + pad) * width;
        const int32_t source = SourceIndex(r, length, mode);
        if (source < 0) {
            std::fill_n(to, width, zero);
        } else {
            load(source, to);
        }
    }
}

inline void SetWord(cRGBAPixel* pixel, uint32_t word) {
    std::memcpy(pixel, &word, 4);
}

// Line buffers of the calling thread, grown as needed and kept for the next blur: no allocation per line, and none
// per job once a thread has seen a line of that size. A thread runs one job at a time, so one buffer per sample
// type is enough.
template <typename tSample> tSample* GaussScratch(size_t count) {
    thread_local std::vector<tSample> buffer;
    if (buffer.size() < count) {
        buffer.resize(count);
    }
    return buffer.data();
}

// ---- plain routines of the colour image ------------------------------------------------------------------------

inline uint32_t GaussChannel(uint32_t word, int32_t shift) {
    return (word >> shift) & 0xFF;
}

// One pixel: centre[0] with its taps step pixels apart. tSum holds 255 x T.
template <typename tSum>
inline uint32_t BlurPixelPlain(const uint32_t* centre, ptrdiff_t step, const uint16_t* w, int32_t taps,
                               float inverseTotal) {
    const uint32_t p = centre[0];
    tSum s[4] = {256 * tSum(GaussChannel(p, 0)), 256 * tSum(GaussChannel(p, 8)), 256 * tSum(GaussChannel(p, 16)),
                 256 * tSum(GaussChannel(p, 24))};
    for (int32_t i = 1; i < taps; ++i) {
        const uint32_t l = centre[-i * step];
        const uint32_t h = centre[i * step];
        const tSum weight = w[i];
        s[0] += weight * tSum(GaussChannel(l, 0) + GaussChannel(h, 0));
        s[1] += weight * tSum(GaussChannel(l, 8) + GaussChannel(h, 8));
        s[2] += weight * tSum(GaussChannel(l, 16) + GaussChannel(h, 16));
        s[3] += weight * tSum(GaussChannel(l, 24) + GaussChannel(h, 24));
    }
    uint32_t result = 0;
    for (int32_t c = 0; c < 4; ++c) {
        result |= uint32_t(int32_t(float(s[c]) * inverseTotal)) << (8 * c);
    }
    return result;
}

// One pixel with confining: each side gathers up to the first pixel whose 32 bits are all zero, and the sum is
// divided by the weights used. The row pass divides, the column pass multiplies by the reciprocal.
template <typename tSum>
inline uint32_t BlurPixelConfinedPlain(const uint32_t* centre, ptrdiff_t step, const uint16_t* w, int32_t taps,
                                       bool rowPass) {
    const uint32_t p = centre[0];
    if (p == 0) {
        return 0;
    }
    tSum s[4] = {256 * tSum(GaussChannel(p, 0)), 256 * tSum(GaussChannel(p, 8)), 256 * tSum(GaussChannel(p, 16)),
                 256 * tSum(GaussChannel(p, 24))};
    tSum weights = 256;
    auto add = [&](uint32_t q, tSum weight) {
        for (int32_t c = 0; c < 4; ++c) {
            s[c] += weight * tSum(GaussChannel(q, 8 * c));
        }
        weights += weight;
    };
    for (int32_t i = 1; i < taps; ++i) {
        const uint32_t q = centre[-i * step];
        if (q == 0) {
            break;
        }
        add(q, w[i]);
    }
    for (int32_t i = 1; i < taps; ++i) {
        const uint32_t q = centre[i * step];
        if (q == 0) {
            break;
        }
        add(q, w[i]);
    }
    uint32_t result = 0;
    const float inverse = 1.0f / float(weights);
    for (int32_t c = 0; c < 4; ++c) {
        const float value = rowPass ? float(s[c]) / float(weights) : float(s[c]) * inverse;
        result |= uint32_t(int32_t(value)) << (8 * c);
    }
    return result;
}

struct cPassSetup {
    const uint16_t* weights;
    int32_t taps;
    int32_t total;
    int32_t mode;
    bool confine;
};

template <typename tSum>
inline uint32_t BlurPlain(const uint32_t* centre, ptrdiff_t step, const cPassSetup& pass, float inverseTotal,
                          bool rowPass) {
    return pass.confine ? BlurPixelConfinedPlain<tSum>(centre, step, pass.weights, pass.taps, rowPass)
                        : BlurPixelPlain<tSum>(centre, step, pass.weights, pass.taps, inverseTotal);
}

template <typename tSum> void RowsPlain(const cRGBABlock& image, const cPassSetup& pass, int32_t first, int32_t last) {
    const int32_t length = image.mWidth;
    const int32_t pad = pass.taps - 1;
    uint32_t* line = GaussScratch<uint32_t>(size_t(length) + 2 * size_t(pad)) + pad;
    const float inverseTotal = 1.0f / float(pass.total);
    for (int32_t y = first; y <= last; ++y) {
        cRGBAPixel* row = image.Row(y);
        std::memcpy(line, row, size_t(length) * 4);
        PadLine(line, length, pad, pass.mode);
        for (int32_t x = 0; x < length; ++x) {
            SetWord(row + x, BlurPlain<tSum>(line + x, 1, pass, inverseTotal, true));
        }
    }
}

template <typename tSum>
void ColumnsPlain(const cRGBABlock& image, const cPassSetup& pass, int32_t first, int32_t last) {
    const int32_t length = image.mHeight;
    const int32_t pad = pass.taps - 1;
    uint32_t* strip = GaussScratch<uint32_t>((size_t(length) + 2 * size_t(pad)) * kStrip);
    const float inverseTotal = 1.0f / float(pass.total);
    for (int32_t x0 = first; x0 <= last; x0 += kStrip) {
        const int32_t width = std::min(kStrip, last - x0 + 1);
        GatherColumnStrip(strip, length, pad, width, pass.mode, 0u, [&](int32_t line, uint32_t* to) {
            std::memcpy(to, image.Row(line) + x0, size_t(width) * 4);
        });
        for (int32_t y = 0; y < length; ++y) {
            const uint32_t* centre = strip + ptrdiff_t(y + pad) * width;
            cRGBAPixel* out = image.Row(y) + x0;
            for (int32_t c = 0; c < width; ++c) {
                SetWord(out + c, BlurPlain<tSum>(centre + c, width, pass, inverseTotal, false));
            }
        }
    }
}

// ---- vector twin of the colour image -----------------------------------------------------------------------------

inline __m128 WordToFloats(uint32_t word) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i v = _mm_cvtsi32_si128(int32_t(word));
    return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(v, zero), zero));
}

// Four floats per pixel, B G R A.
void PixelsToFloats(const cRGBAPixel* source, int32_t count, __m128* destination) {
    const __m128i zero = _mm_setzero_si128();
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
        const __m128i lo = _mm_unpacklo_epi8(v, zero);
        const __m128i hi = _mm_unpackhi_epi8(v, zero);
        destination[i] = _mm_cvtepi32_ps(_mm_unpacklo_epi16(lo, zero));
        destination[i + 1] = _mm_cvtepi32_ps(_mm_unpackhi_epi16(lo, zero));
        destination[i + 2] = _mm_cvtepi32_ps(_mm_unpacklo_epi16(hi, zero));
        destination[i + 3] = _mm_cvtepi32_ps(_mm_unpackhi_epi16(hi, zero));
    }
    for (; i < count; ++i) {
        destination[i] = WordToFloats(Word(source + i));
    }
}

// Rounded to nearest (ties to even) and saturated to 0 .. 255.
inline uint32_t FloatsToWord(__m128 value) {
    const __m128i i = _mm_cvtps_epi32(value);
    const __m128i words = _mm_packs_epi32(i, i);
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
}

inline bool IsZeroLanes(__m128 value) {
    return _mm_movemask_ps(_mm_cmpeq_ps(value, _mm_setzero_ps())) == 0xF;
}

// A vector register as an element of a std::vector (which would drop the type's attributes).
struct cLanes {
    __m128 v;
};

struct cVectorWeights {
    std::vector<cLanes> lanes; // w[i] / 256 in every lane
    std::vector<float> scalars;
    const __m128* Lanes() const { return &lanes.data()->v; }
};

void MakeVectorWeights(const cPassSetup& pass, cVectorWeights* weights) {
    weights->lanes.resize(size_t(pass.taps));
    weights->scalars.resize(size_t(pass.taps));
    for (int32_t i = 0; i < pass.taps; ++i) {
        weights->scalars[size_t(i)] = float(pass.weights[i]) / 256.0f;
        weights->lanes[size_t(i)].v = _mm_set1_ps(weights->scalars[size_t(i)]);
    }
}

// Four neighbouring pixels centre[0 .. 3], taps step pixels apart, stored at out[0 .. 3]. The weights of the vector
// twin are multiples of 1/256 and the samples whole numbers, so the sums are exact whatever their order.
inline void Blur4Vector(const __m128* centre, ptrdiff_t step, const __m128* w, int32_t taps, __m128 scale,
                        cRGBAPixel* out) {
    __m128 s0 = centre[0];
    __m128 s1 = centre[1];
    __m128 s2 = centre[2];
    __m128 s3 = centre[3];
    for (int32_t i = 1; i < taps; ++i) {
        const __m128* l = centre - i * step;
        const __m128* h = centre + i * step;
        const __m128 weight = w[i];
        s0 = _mm_add_ps(s0, _mm_mul_ps(weight, _mm_add_ps(l[0], h[0])));
        s1 = _mm_add_ps(s1, _mm_mul_ps(weight, _mm_add_ps(l[1], h[1])));
        s2 = _mm_add_ps(s2, _mm_mul_ps(weight, _mm_add_ps(l[2], h[2])));
        s3 = _mm_add_ps(s3, _mm_mul_ps(weight, _mm_add_ps(l[3], h[3])));
    }
    const __m128i lo = _mm_packs_epi32(_mm_cvtps_epi32(_mm_mul_ps(s0, scale)), _mm_cvtps_epi32(_mm_mul_ps(s1, scale)));
    const __m128i hi = _mm_packs_epi32(_mm_cvtps_epi32(_mm_mul_ps(s2, scale)), _mm_cvtps_epi32(_mm_mul_ps(s3, scale)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(lo, hi));
}

inline uint32_t Blur1Vector(const __m128* centre, ptrdiff_t step, const __m128* w, int32_t taps, __m128 scale) {
    __m128 s = centre[0];
    for (int32_t i = 1; i < taps; ++i) {
        s = _mm_add_ps(s, _mm_mul_ps(w[i], _mm_add_ps(centre[-i * step], centre[i * step])));
    }
    return FloatsToWord(_mm_mul_ps(s, scale));
}

inline uint32_t BlurConfinedVector(const __m128* centre, ptrdiff_t step, const cVectorWeights& w, int32_t taps) {
    const __m128 c = centre[0];
    if (IsZeroLanes(c)) {
        return 0;
    }
    __m128 s = c;
    float weights = 1.0f;
    for (int32_t i = 1; i < taps; ++i) {
        const __m128 q = centre[-i * step];
        if (IsZeroLanes(q)) {
            break;
        }
        s = _mm_add_ps(s, _mm_mul_ps(w.Lanes()[i], q));
        weights += w.scalars[size_t(i)];
    }
    for (int32_t i = 1; i < taps; ++i) {
        const __m128 q = centre[i * step];
        if (IsZeroLanes(q)) {
            break;
        }
        s = _mm_add_ps(s, _mm_mul_ps(w.Lanes()[i], q));
        weights += w.scalars[size_t(i)];
    }
    return FloatsToWord(_mm_mul_ps(s, _mm_set1_ps(1.0f / weights)));
}

// count pixels whose centres follow each other in the buffer (taps step apart), written to out[0 .. count - 1].
void BlurRunVector(const __m128* centre, ptrdiff_t step, int32_t count, const cPassSetup& pass, const cVectorWeights& w,
                   __m128 scale, cRGBAPixel* out) {
    int32_t i = 0;
    if (pass.confine) {
        for (; i < count; ++i) {
            SetWord(out + i, BlurConfinedVector(centre + i, step, w, pass.taps));
        }
        return;
    }
    for (; i + 4 <= count; i += 4) {
        Blur4Vector(centre + i, step, w.Lanes(), pass.taps, scale, out + i);
    }
    for (; i < count; ++i) {
        SetWord(out + i, Blur1Vector(centre + i, step, w.Lanes(), pass.taps, scale));
    }
}

void RowsVector(const cRGBABlock& image, const cPassSetup& pass, int32_t first, int32_t last) {
    const int32_t length = image.mWidth;
    const int32_t pad = pass.taps - 1;
    cVectorWeights w;
    MakeVectorWeights(pass, &w);
    const __m128 scale = _mm_set1_ps(256.0f / float(pass.total));
    __m128* line = &GaussScratch<cLanes>(size_t(length) + 2 * size_t(pad))->v + pad;
    for (int32_t y = first; y <= last; ++y) {
        cRGBAPixel* row = image.Row(y);
        PixelsToFloats(row, length, line);
        PadLine(line, length, pad, pass.mode);
        BlurRunVector(line, 1, length, pass, w, scale, row);
    }
}

void ColumnsVector(const cRGBABlock& image, const cPassSetup& pass, int32_t first, int32_t last) {
    const int32_t length = image.mHeight;
    const int32_t pad = pass.taps - 1;
    cVectorWeights w;
    MakeVectorWeights(pass, &w);
    const __m128 scale = _mm_set1_ps(256.0f / float(pass.total));
    __m128* strip = &GaussScratch<cLanes>((size_t(length) + 2 * size_t(pad)) * kStrip)->v;
    for (int32_t x0 = first; x0 <= last; x0 += kStrip) {
        const int32_t width = std::min(kStrip, last - x0 + 1);
        GatherColumnStrip(strip, length, pad, width, pass.mode, _mm_setzero_ps(),
                          [&](int32_t line, __m128* to) { PixelsToFloats(image.Row(line) + x0, width, to); });
        for (int32_t y = 0; y < length; ++y) {
            BlurRunVector(strip + ptrdiff_t(y + pad) * width, width, width, pass, w, scale, image.Row(y) + x0);
        }
    }
}

// ---- vector twin with whole-number sums ---------------------------------------------------------------------------
// Without confining, the vector twin's sums of w[i] / 256 x sample are multiples of 1/256 below 255 x T / 256, exact
// in single precision while 255 x T < 2^24. Up to that total the same sums are formed here in 32-bit integers (in 1/256
// units) from 16-bit samples, two taps per multiply-add, and turned into the same floats: S / 256 x (256 / T) equals
// S x ((256 / T) / 256) since the factor 1/256 is exact. The results are those of the float formulation bit for bit,
// at about half the work.

constexpr int32_t kExactLaneTotal = 65793;

// Columns of a column pass's chunk: as many as keep its ring of rows within about 96 KB (at least 32, at most 512).
// The ring's rows are kChunkSlack pixels longer than the chunk, so that a multiple of 4 KB never separates them and
// the rows of one output do not compete for the same cache sets.
constexpr int32_t kRingBytes = 96 * 1024;
constexpr int32_t kChunkSlack = 4;

// One pixel as four 16-bit lanes.
struct cLanes16 {
    int16_t c[4];
};

__attribute__((target("avx2"))) int32_t PixelsToLanesAvx2(const cRGBAPixel* source, int32_t count,
                                                          cLanes16* destination) {
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i + 4));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(destination + i), _mm256_cvtepu8_epi16(a));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(destination + i + 4), _mm256_cvtepu8_epi16(b));
    }
    return i;
}

void PixelsToLanes(const cRGBAPixel* source, int32_t count, cLanes16* destination) {
    const __m128i zero = _mm_setzero_si128();
    auto* to = reinterpret_cast<__m128i*>(destination);
    int32_t i = count >= 8 && HasAvx2() ? PixelsToLanesAvx2(source, count, destination) : 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
        _mm_storeu_si128(to + i / 2, _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(to + i / 2 + 1, _mm_unpackhi_epi8(v, zero));
    }
    for (; i < count; ++i) {
        const __m128i v = _mm_cvtsi32_si128(int32_t(Word(source + i)));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(destination + i), _mm_unpacklo_epi8(v, zero));
    }
}

// Weight pairs for the multiply-add: pair k holds w[2k] in its even and w[2k + 1] in its odd 16-bit lanes (0 past
// the last tap).
void MakeWeightPairs(const cPassSetup& pass, std::vector<cLanes>* pairs) {
    pairs->resize(size_t(pass.taps + 1) / 2);
    for (int32_t k = 0; 2 * k < pass.taps; ++k) {
        const uint32_t even = pass.weights[2 * k];
        const uint32_t odd = 2 * k + 1 < pass.taps ? pass.weights[2 * k + 1] : 0;
        (*pairs)[size_t(k)].v = _mm_castsi128_ps(_mm_set1_epi32(int32_t(even | (odd << 16))));
    }
}

// Where the taps of a pixel are: along a buffered line, step lanes apart ...
struct cLineTaps {
    const int16_t* centre;
    ptrdiff_t step;
    const int16_t* At(int32_t i) const { return centre + i * step; }
    cLineTaps Shifted(ptrdiff_t lanes) const { return {centre + lanes, step}; }
};

// ... or at the same place in neighbouring buffered rows (rows[-i] .. rows[i]).
struct cRowTaps {
    const cLanes16* const* rows;
    ptrdiff_t offset; // in lanes
    const int16_t* At(int32_t i) const { return rows[i]->c + offset; }
    cRowTaps Shifted(ptrdiff_t lanes) const { return {rows, offset + lanes}; }
};

template <bool kSingle> inline __m128i LoadLanes(const int16_t* at) {
    return kSingle ? _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at))
                   : _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// Sum of the two samples at distance i > 0 from the centre, lane by lane (at most 510).
template <bool kSingle, typename tTaps> inline __m128i PairSum(const tTaps& taps, int32_t i) {
    return _mm_add_epi16(LoadLanes<kSingle>(taps.At(-i)), LoadLanes<kSingle>(taps.At(i)));
}

inline __m128i Scaled(__m128i sum, __m128 factor) {
    return _mm_cvtps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(sum), factor));
}

// The 32-bit sums of two neighbouring pixels (of one with kSingle): pixel 0 in lo, pixel 1 in hi.
template <bool kSingle, typename tTaps>
inline void SumTwo(const tTaps& at, const cLanes* pairs, int32_t taps, __m128i* lo, __m128i* hi) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i first = taps > 1 ? PairSum<kSingle>(at, 1) : zero;
    const __m128i c = LoadLanes<kSingle>(at.At(0));
    const __m128i w0 = _mm_castps_si128(pairs[0].v);
    __m128i l = _mm_madd_epi16(_mm_unpacklo_epi16(c, first), w0);
    __m128i h = _mm_madd_epi16(_mm_unpackhi_epi16(c, first), w0);
    int32_t i = 2;
    for (; i + 1 < taps; i += 2) {
        const __m128i a = PairSum<kSingle>(at, i);
        const __m128i b = PairSum<kSingle>(at, i + 1);
        const __m128i w = _mm_castps_si128(pairs[i / 2].v);
        l = _mm_add_epi32(l, _mm_madd_epi16(_mm_unpacklo_epi16(a, b), w));
        h = _mm_add_epi32(h, _mm_madd_epi16(_mm_unpackhi_epi16(a, b), w));
    }
    if (i < taps) {
        const __m128i a = PairSum<kSingle>(at, i);
        const __m128i w = _mm_castps_si128(pairs[i / 2].v);
        l = _mm_add_epi32(l, _mm_madd_epi16(_mm_unpacklo_epi16(a, zero), w));
        h = _mm_add_epi32(h, _mm_madd_epi16(_mm_unpackhi_epi16(a, zero), w));
    }
    *lo = l;
    *hi = h;
}

// The results are stored as bytes of pixels, or as 16-bit lanes (the rows of the ring of the sweep below); either way
// each rounded value, saturated to 16 bits by the packing, is saturated to 0 .. 255.
inline __m128i Saturated(__m128i words) {
    return _mm_min_epi16(_mm_max_epi16(words, _mm_setzero_si128()), _mm_set1_epi16(255));
}

// Four pixels: the words of pixels 0, 1 in a and of pixels 2, 3 in b.
inline void StoreFourPacked(cRGBAPixel* out, __m128i a, __m128i b) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(a, b));
}
inline void StoreFourPacked(cLanes16* out, __m128i a, __m128i b) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), Saturated(a));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2), Saturated(b));
}

// Two pixels, or one (kSingle) from the low words.
template <bool kSingle> inline void StoreWords(cRGBAPixel* out, __m128i words) {
    const __m128i bytes = _mm_packus_epi16(words, words);
    if (kSingle) {
        SetWord(out, uint32_t(_mm_cvtsi128_si32(bytes)));
    } else {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), bytes);
    }
}
template <bool kSingle> inline void StoreWords(cLanes16* out, __m128i words) {
    if (kSingle) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), Saturated(words));
    } else {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), Saturated(words));
    }
}

// Four neighbouring pixels: two independent pairs, so that their multiply-adds overlap.
template <typename tTaps, typename tOut>
inline void Blur4Lanes(const tTaps& at, const cLanes* pairs, int32_t taps, __m128 factor, tOut* out) {
    const __m128i zero = _mm_setzero_si128();
    const tTaps second = at.Shifted(8);
    const __m128i w0 = _mm_castps_si128(pairs[0].v);
    const __m128i firstA = taps > 1 ? PairSum<false>(at, 1) : zero;
    const __m128i firstB = taps > 1 ? PairSum<false>(second, 1) : zero;
    const __m128i ca = LoadLanes<false>(at.At(0));
    const __m128i cb = LoadLanes<false>(second.At(0));
    __m128i a0 = _mm_madd_epi16(_mm_unpacklo_epi16(ca, firstA), w0);
    __m128i a1 = _mm_madd_epi16(_mm_unpackhi_epi16(ca, firstA), w0);
    __m128i b0 = _mm_madd_epi16(_mm_unpacklo_epi16(cb, firstB), w0);
    __m128i b1 = _mm_madd_epi16(_mm_unpackhi_epi16(cb, firstB), w0);
    int32_t i = 2;
    for (; i + 1 < taps; i += 2) {
        const __m128i w = _mm_castps_si128(pairs[i / 2].v);
        const __m128i pa = PairSum<false>(at, i);
        const __m128i qa = PairSum<false>(at, i + 1);
        const __m128i pb = PairSum<false>(second, i);
        const __m128i qb = PairSum<false>(second, i + 1);
        a0 = _mm_add_epi32(a0, _mm_madd_epi16(_mm_unpacklo_epi16(pa, qa), w));
        a1 = _mm_add_epi32(a1, _mm_madd_epi16(_mm_unpackhi_epi16(pa, qa), w));
        b0 = _mm_add_epi32(b0, _mm_madd_epi16(_mm_unpacklo_epi16(pb, qb), w));
        b1 = _mm_add_epi32(b1, _mm_madd_epi16(_mm_unpackhi_epi16(pb, qb), w));
    }
    if (i < taps) {
        const __m128i w = _mm_castps_si128(pairs[i / 2].v);
        const __m128i pa = PairSum<false>(at, i);
        const __m128i pb = PairSum<false>(second, i);
        a0 = _mm_add_epi32(a0, _mm_madd_epi16(_mm_unpacklo_epi16(pa, zero), w));
        a1 = _mm_add_epi32(a1, _mm_madd_epi16(_mm_unpackhi_epi16(pa, zero), w));
        b0 = _mm_add_epi32(b0, _mm_madd_epi16(_mm_unpacklo_epi16(pb, zero), w));
        b1 = _mm_add_epi32(b1, _mm_madd_epi16(_mm_unpackhi_epi16(pb, zero), w));
    }
    StoreFourPacked(out, _mm_packs_epi32(Scaled(a0, factor), Scaled(a1, factor)),
                    _mm_packs_epi32(Scaled(b0, factor), Scaled(b1, factor)));
}

// ---- eight pixels at a time where the processor has AVX2 ----
// The same whole-number sums (exact in any order) and the same conversion, product and rounding lane by lane, so the
// same bytes.

__attribute__((target("avx2"))) inline __m256i LoadLanes8(const int16_t* at) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

template <typename tTaps> __attribute__((target("avx2"))) inline __m256i PairSum8(const tTaps& taps, int32_t i) {
    return _mm256_add_epi16(LoadLanes8(taps.At(-i)), LoadLanes8(taps.At(i)));
}

__attribute__((target("avx2"))) inline __m256i Scaled8(__m256i sum, __m256 factor) {
    return _mm256_cvtps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(sum), factor));
}

// Eight pixels: the words of pixels 0 1 | 2 3 in a and of pixels 4 5 | 6 7 in b. As bytes they come out as
// 0 1 4 5 | 2 3 6 7 and are put in order.
__attribute__((target("avx2"))) inline void StoreEight(cRGBAPixel* out, __m256i a, __m256i b) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                        _mm256_permute4x64_epi64(_mm256_packus_epi16(a, b), _MM_SHUFFLE(3, 1, 2, 0)));
}
__attribute__((target("avx2"))) inline void StoreEight(cLanes16* out, __m256i a, __m256i b) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i high = _mm256_set1_epi16(255);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_min_epi16(_mm256_max_epi16(a, zero), high));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4), _mm256_min_epi16(_mm256_max_epi16(b, zero), high));
}

// Eight neighbouring pixels: two groups of four (pixels 0, 1 | 2, 3 and 4, 5 | 6, 7 of the register halves).
template <typename tTaps, typename tOut>
__attribute__((target("avx2"))) inline void Blur8Lanes(const tTaps& at, const __m256i* pairs, int32_t taps,
                                                       __m256 factor, tOut* out) {
    const __m256i zero = _mm256_setzero_si256();
    const tTaps second = at.Shifted(16);
    const __m256i w0 = pairs[0];
    const __m256i firstA = taps > 1 ? PairSum8(at, 1) : zero;
    const __m256i firstB = taps > 1 ? PairSum8(second, 1) : zero;
    const __m256i ca = LoadLanes8(at.At(0));
    const __m256i cb = LoadLanes8(second.At(0));
    __m256i a0 = _mm256_madd_epi16(_mm256_unpacklo_epi16(ca, firstA), w0);
    __m256i a1 = _mm256_madd_epi16(_mm256_unpackhi_epi16(ca, firstA), w0);
    __m256i b0 = _mm256_madd_epi16(_mm256_unpacklo_epi16(cb, firstB), w0);
    __m256i b1 = _mm256_madd_epi16(_mm256_unpackhi_epi16(cb, firstB), w0);
    int32_t i = 2;
    for (; i + 1 < taps; i += 2) {
        const __m256i w = pairs[i / 2];
        const __m256i pa = PairSum8(at, i);
        const __m256i qa = PairSum8(at, i + 1);
        const __m256i pb = PairSum8(second, i);
        const __m256i qb = PairSum8(second, i + 1);
        a0 = _mm256_add_epi32(a0, _mm256_madd_epi16(_mm256_unpacklo_epi16(pa, qa), w));
        a1 = _mm256_add_epi32(a1, _mm256_madd_epi16(_mm256_unpackhi_epi16(pa, qa), w));
        b0 = _mm256_add_epi32(b0, _mm256_madd_epi16(_mm256_unpacklo_epi16(pb, qb), w));
        b1 = _mm256_add_epi32(b1, _mm256_madd_epi16(_mm256_unpackhi_epi16(pb, qb), w));
    }
    if (i < taps) {
        const __m256i w = pairs[i / 2];
        const __m256i pa = PairSum8(at, i);
        const __m256i pb = PairSum8(second, i);
        a0 = _mm256_add_epi32(a0, _mm256_madd_epi16(_mm256_unpacklo_epi16(pa, zero), w));
        a1 = _mm256_add_epi32(a1, _mm256_madd_epi16(_mm256_unpackhi_epi16(pa, zero), w));
        b0 = _mm256_add_epi32(b0, _mm256_madd_epi16(_mm256_unpacklo_epi16(pb, zero), w));
        b1 = _mm256_add_epi32(b1, _mm256_madd_epi16(_mm256_unpackhi_epi16(pb, zero), w));
    }
    StoreEight(out, _mm256_packs_epi32(Scaled8(a0, factor), Scaled8(a1, factor)),
               _mm256_packs_epi32(Scaled8(b0, factor), Scaled8(b1, factor)));
}

// The most weight pairs the whole-number path has (a total of 65793 takes about 320 taps).
constexpr int32_t kMaxWidePairs = 192;

// Groups of eight of count neighbouring pixels; returns the pixels done.
template <typename tTaps, typename tOut>
__attribute__((target("avx2"))) int32_t BlurEightsLanes(const tTaps& at, int32_t count, const cLanes* pairs,
                                                        int32_t taps, __m128 factor, tOut* out) {
    const int32_t pairCount = (taps + 1) / 2;
    if (pairCount > kMaxWidePairs) {
        return 0;
    }
    // The weight pairs and the factor in both halves.
    __m256i wide[kMaxWidePairs];
    for (int32_t k = 0; k < pairCount; ++k) {
        wide[k] = _mm256_broadcastsi128_si256(_mm_castps_si128(pairs[k].v));
    }
    const __m256 factor8 = _mm256_broadcast_ps(&factor);
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        Blur8Lanes(at.Shifted(4 * i), wide, taps, factor8, out + i);
    }
    return i;
}

// count neighbouring pixels starting at the taps at, written to out[0 .. count - 1].
template <typename tTaps, typename tOut>
void BlurRunLanes(const tTaps& at, int32_t count, const cLanes* pairs, int32_t taps, __m128 factor, tOut* out) {
    int32_t i = count >= 8 && HasAvx2() ? BlurEightsLanes(at, count, pairs, taps, factor, out) : 0;
    for (; i + 4 <= count; i += 4) {
        Blur4Lanes(at.Shifted(4 * i), pairs, taps, factor, out + i);
    }
    __m128i lo, hi;
    if (i + 2 <= count) {
        SumTwo<false>(at.Shifted(4 * i), pairs, taps, &lo, &hi);
        StoreWords<false>(out + i, _mm_packs_epi32(Scaled(lo, factor), Scaled(hi, factor)));
        i += 2;
    }
    if (i < count) {
        SumTwo<true>(at.Shifted(4 * i), pairs, taps, &lo, &hi);
        const __m128i value = Scaled(lo, factor);
        StoreWords<true>(out + i, _mm_packs_epi32(value, value));
    }
}

void RowsLanes(const cRGBABlock& image, const cPassSetup& pass, int32_t first, int32_t last) {
    const int32_t length = image.mWidth;
    const int32_t pad = pass.taps - 1;
    std::vector<cLanes> pairs;
    MakeWeightPairs(pass, &pairs);
    const __m128 factor = _mm_set1_ps((256.0f / float(pass.total)) * (1.0f / 256.0f));
    cLanes16* line = GaussScratch<cLanes16>(size_t(length) + 2 * size_t(pad)) + pad;
    for (int32_t y = first; y <= last; ++y) {
        cRGBAPixel* row = image.Row(y);
        PixelsToLanes(row, length, line);
        PadLine(line, length, pad, pass.mode);
        BlurRunLanes(cLineTaps{line->c, 4}, length, pairs.data(), pass.taps, factor, row);
    }
}

// The column pass row by row, so that the image is read and written along its rows: a chunk of the band's columns
// keeps its 2 x pad + 1 rows around the current one in a ring of converted rows. Row y + pad is converted just
// before row y is written, so every row is read before it is overwritten; only the wrap mode needs rows again after
// that (the first pad rows, for the end), and keeps a copy of them.
void ColumnsLanes(const cRGBABlock& image, const cPassSetup& pass, int32_t first, int32_t last) {
    const int32_t length = image.mHeight;
    const int32_t pad = pass.taps - 1;
    const int32_t ringRows = 2 * pad + 1;
    std::vector<cLanes> pairs;
    MakeWeightPairs(pass, &pairs);
    const __m128 factor = _mm_set1_ps((256.0f / float(pass.total)) * (1.0f / 256.0f));
    const int32_t fit = std::clamp(kRingBytes / (ringRows * int32_t(sizeof(cLanes16))) & ~3, 32, 512);
    const int32_t chunk = std::min(fit, last - first + 1);
    const int32_t stride = chunk + kChunkSlack;
    const bool wrap = pass.mode == cFastGauss2::kBorderWrap;
    cLanes16* ring = GaussScratch<cLanes16>(size_t(ringRows + (wrap ? pad : 0)) * size_t(stride));
    cLanes16* saved = ring + ptrdiff_t(ringRows) * stride;
    std::vector<const cLanes16*> window(static_cast<size_t>(ringRows));
    for (int32_t x0 = first; x0 <= last; x0 += chunk) {
        const int32_t width = std::min(chunk, last - x0 + 1);
        auto slot = [&](int32_t r) { return ring + ptrdiff_t((r + pad) % ringRows) * stride; };
        if (wrap) {
            for (int32_t r = 0; r < pad; ++r) {
                PixelsToLanes(image.Row(r) + x0, width, saved + ptrdiff_t(r) * stride);
            }
        }
        // Converts padded row r into its slot.
        auto fill = [&](int32_t r) {
            cLanes16* to = slot(r);
            const int32_t source = SourceIndex(r, length, pass.mode);
            if (source < 0) {
                std::fill_n(to, width, cLanes16{});
            } else if (wrap && r >= length) {
                std::copy_n(saved + ptrdiff_t(source) * stride, width, to);
            } else {
                PixelsToLanes(image.Row(source) + x0, width, to);
            }
        };
        for (int32_t r = -pad; r < pad; ++r) {
            fill(r);
        }
        for (int32_t y = 0; y < length; ++y) {
            fill(y + pad);
            for (int32_t k = 0; k < ringRows; ++k) {
                window[size_t(k)] = slot(y - pad + k);
            }
            BlurRunLanes(cRowTaps{window.data() + pad, 0}, width, pairs.data(), pass.taps, factor, image.Row(y) + x0);
        }
    }
}

// ---- both passes of the vector twin in one sweep --------------------------------------------------------------
// The row pass and the column pass read and write the whole image once each. Swept together, band by band, the image
// is read and written once: a band keeps a ring of its rows after the row pass (in 16-bit lanes, full width) and
// writes each row after its column pass. The bytes are those of the two passes one after the other, because every row
// of the ring is filtered from the original pixels with the row pass's arithmetic and saturated to bytes' range before
// the column pass reads it. A band reads rows up to pad rows beyond its ends, which the neighbouring bands overwrite at
// their own pace: the rows within pad of any band's ends are saved, original, before the sweep starts. With a source
// image apart from the destination, the originals are the source's rows and nothing needs saving.

// Above this the ring of a band no longer fits the second-level cache; the passes then run one after the other.
constexpr size_t kFusedRingBytes = 512 * 1024;

// Output pixels between two runs of requests for the next row's cache lines (8 lines each).
constexpr int32_t kPrefetchPixels = 128;

// Saved rows up to this size are copied by the calling thread alone, without waking the pool.
constexpr size_t kSerialSaveBytes = 1024 * 1024;

struct cFusedBlur {
    const cRGBABlock* image;
    cPassSetup rows;
    cPassSetup columns;
    int32_t bands;
    cRGBAPixel* saved;
    std::vector<int32_t> savedSlot; // per image row: its saved copy, or -1
    std::vector<int32_t> savedRows; // the rows saved, slot by slot
    // The image the original rows come from, when it is not the one written.
    const cRGBABlock* source = nullptr;

    int32_t BandTop(int32_t band) const { return int32_t(int64_t(image->mHeight) * band / bands); }
    const cRGBAPixel* Original(int32_t row) const {
        if (source != nullptr) {
            return source->Row(row);
        }
        const int32_t slot = savedSlot[size_t(row)];
        return slot < 0 ? image->Row(row) : saved + ptrdiff_t(slot) * image->mWidth;
    }
};

void SaveRowsJob(nOS::cParallelProcess*, int32_t first, int32_t last, void* user) {
    cFusedBlur& job = *static_cast<cFusedBlur*>(user);
    const size_t width = size_t(job.image->mWidth);
    for (int32_t slot = first; slot <= last; ++slot) {
        std::memcpy(job.saved + size_t(slot) * width, job.image->Row(job.savedRows[size_t(slot)]), width * 4);
    }
}

void FusedBandsJob(nOS::cParallelProcess*, int32_t first, int32_t last, void* user) {
    const cFusedBlur& job = *static_cast<const cFusedBlur*>(user);
    const cRGBABlock& image = *job.image;
    const int32_t width = image.mWidth;
    const int32_t height = image.mHeight;
    const int32_t rowPad = job.rows.taps - 1;
    const int32_t pad = job.columns.taps - 1;
    const int32_t ringRows = 2 * pad + 1;
    std::vector<cLanes> rowPairs, columnPairs;
    MakeWeightPairs(job.rows, &rowPairs);
    MakeWeightPairs(job.columns, &columnPairs);
    const __m128 rowFactor = _mm_set1_ps((256.0f / float(job.rows.total)) * (1.0f / 256.0f));
    const __m128 columnFactor = _mm_set1_ps((256.0f / float(job.columns.total)) * (1.0f / 256.0f));
    // The ring, then the padded line of the row pass.
    const size_t ringLanes = size_t(ringRows) * size_t(width);
    cLanes16* ring = GaussScratch<cLanes16>(ringLanes + size_t(width) + 2 * size_t(rowPad));
    cLanes16* line = ring + ringLanes + rowPad;
    std::vector<const cLanes16*> window(static_cast<size_t>(ringRows));
    // The bands of one job are swept as one: every row is still read before it is written, and the ring is filled
    // once for the job instead of once for each band.
    const int32_t top = job.BandTop(first);
    const int32_t bottom = job.BandTop(last + 1) - 1;
    auto slot = [&](int32_t r) { return ring + ptrdiff_t((r - top + pad) % ringRows) * width; };
    // Row r of the padded column (r from top - pad to bottom + pad) after the row pass, into its slot.
    auto fill = [&](int32_t r) {
        cLanes16* to = slot(r);
        const int32_t source = SourceIndex(r, height, job.columns.mode);
        if (source < 0) {
            std::fill_n(to, width, cLanes16{});
            return;
        }
        PixelsToLanes(job.Original(source), width, line);
        PadLine(line, width, rowPad, job.rows.mode);
        BlurRunLanes(cLineTaps{line->c, 4}, width, rowPairs.data(), job.rows.taps, rowFactor, to);
    };
    for (int32_t r = top - pad; r < top + pad; ++r) {
        fill(r);
    }
    for (int32_t y = top; y <= bottom; ++y) {
        fill(y + pad);
        for (int32_t k = 0; k < ringRows; ++k) {
            window[size_t(k)] = slot(y - pad + k);
        }
        // The row the next fill reads comes from memory while this one is written: a run of its cache lines is
        // requested before each run of output pixels, few enough at a time that the requests do not queue.
        const char* ahead = y + pad + 1 < height ? reinterpret_cast<const char*>(job.Original(y + pad + 1)) : nullptr;
        for (int32_t x = 0; x < width; x += kPrefetchPixels) {
            if (ahead) {
                const int32_t end = std::min(x + kPrefetchPixels, width) * 4;
                for (int32_t b = x * 4; b < end; b += 64) {
                    _mm_prefetch(ahead + b, _MM_HINT_T0);
                }
            }
            BlurRunLanes(cRowTaps{window.data() + pad, 4 * ptrdiff_t(x)}, std::min(kPrefetchPixels, width - x),
                         columnPairs.data(), job.columns.taps, columnFactor, image.Row(y) + x);
        }
    }
}

// The bands of a sweep from a separate source, taken from the shared counter a chunk at a time.
class cFusedSweep : public nOS::cParallelProcess {
public:
    explicit cFusedSweep(cFusedBlur& job) : mJob(job) {}
    void Run() override { RunParallel(0, mJob.bands - 1); }
    void ProcessRange(int32_t first, int32_t last) override {
        int32_t begin = 0;
        int32_t end = 0;
        while (TakeChunk(first, last, begin, end)) {
            FusedBandsJob(this, begin, end, &mJob);
        }
    }

private:
    cFusedBlur& mJob;
};

// Both passes in one sweep when the vector twin takes its whole-number path in both and a band's ring fits the
// cache; false (nothing done) otherwise. With a source (of the image's size), the image receives the source's blur.
bool RunFused(cRGBABlock* image, const cPassSetup& rows, const cPassSetup& columns, const cRGBABlock* source) {
    if (!nOS::UseSSE() || rows.confine || rows.total > kExactLaneTotal || columns.total > kExactLaneTotal) {
        return false;
    }
    const int32_t height = image->mHeight;
    const int32_t pad = columns.taps - 1;
    if (size_t(2 * pad + 1) * size_t(image->mWidth) * sizeof(cLanes16) > kFusedRingBytes) {
        return false;
    }
    cFusedBlur job{image, rows, columns, 1, nullptr, {}, {}, source};
    // A few bands per participant, each at least about 8 x pad rows high so that few rows need saving.
    const int32_t participants = std::max(nOS::GetProcessorCount(), 1);
    if (participants > 1) {
        const int32_t perParticipant = std::clamp(height / (8 * std::max(pad, 1) * participants), 1, 4);
        job.bands = std::clamp(participants * perParticipant, 1, height);
    }
    if (source != nullptr) {
        // Nothing is saved, so the bands may be thinner and are handed out a few at a time as participants come
        // free: a participant slowed down by other work holds up the sweep for less.
        if (participants > 1) {
            const int32_t perParticipant = std::clamp(height / (4 * std::max(pad, 1) * participants), 1, 8);
            job.bands = std::clamp(participants * perParticipant, 1, height);
        }
        cFusedSweep sweep(job);
        sweep.RunParallel(0, job.bands - 1);
        return true;
    }
    job.savedSlot.assign(size_t(height), -1);
    for (int32_t band = 0; band < job.bands; ++band) {
        const int32_t top = job.BandTop(band);
        const int32_t bottom = job.BandTop(band + 1) - 1;
        for (int32_t r = top; r <= bottom; ++r) {
            if ((r - top < pad || bottom - r < pad) && job.savedSlot[size_t(r)] < 0) {
                job.savedSlot[size_t(r)] = int32_t(job.savedRows.size());
                job.savedRows.push_back(r);
            }
        }
    }
    // The saved rows stay with the calling thread for the next blur (it waits for the sweep to end).
    thread_local std::vector<cRGBAPixel> saved;
    if (saved.size() < job.savedRows.size() * size_t(image->mWidth)) {
        saved.resize(job.savedRows.size() * size_t(image->mWidth));
    }
    job.saved = saved.data();
    // A few rows are copied at once; many are spread over the pool.
    const int32_t savedCount = int32_t(job.savedRows.size());
    if (savedCount * size_t(image->mWidth) * 4 <= kSerialSaveBytes) {
        SaveRowsJob(nullptr, 0, savedCount - 1, &job);
    } else {
        nOS::RunParallelCallback(&SaveRowsJob, 0, savedCount - 1, &job);
    }
    nOS::RunParallelCallback(&FusedBandsJob, 0, job.bands - 1, &job);
    return true;
}

// ---- plain routines of the 16-bit mask -------------------------------------------------------------------------

// tSum holds 65535 x T.
template <typename tSum>
inline uint16_t BlurSample(const uint16_t* centre, ptrdiff_t step, const uint16_t* w, int32_t taps,
                           float inverseTotal) {
    tSum s = 256 * tSum(centre[0]);
    for (int32_t i = 1; i < taps; ++i) {
        s += tSum(w[i]) * (tSum(centre[-i * step]) + tSum(centre[i * step]));
    }
    return uint16_t(int32_t(float(s) * inverseTotal));
}

template <typename tSum> void MaskRows(const cMask16Block& mask, const cPassSetup& pass, int32_t first, int32_t last) {
    const int32_t length = mask.mWidth;
    const int32_t pad = pass.taps - 1;
    uint16_t* line = GaussScratch<uint16_t>(size_t(length) + 2 * size_t(pad)) + pad;
    const float inverseTotal = 1.0f / float(pass.total);
    for (int32_t y = first; y <= last; ++y) {
        uint16_t* row = mask.Row(y);
        std::memcpy(line, row, size_t(length) * 2);
        PadLine(line, length, pad, pass.mode);
        for (int32_t x = 0; x < length; ++x) {
            row[x] = BlurSample<tSum>(line + x, 1, pass.weights, pass.taps, inverseTotal);
        }
    }
}

template <typename tSum>
void MaskColumns(const cMask16Block& mask, const cPassSetup& pass, int32_t first, int32_t last) {
    const int32_t length = mask.mHeight;
    const int32_t pad = pass.taps - 1;
    uint16_t* strip = GaussScratch<uint16_t>((size_t(length) + 2 * size_t(pad)) * kMaskStrip);
    const float inverseTotal = 1.0f / float(pass.total);
    for (int32_t x0 = first; x0 <= last; x0 += kMaskStrip) {
        const int32_t width = std::min(kMaskStrip, last - x0 + 1);
        GatherColumnStrip(strip, length, pad, width, pass.mode, uint16_t(0),
                          [&](int32_t line, uint16_t* to) { std::memcpy(to, mask.Row(line) + x0, size_t(width) * 2); });
        for (int32_t y = 0; y < length; ++y) {
            const uint16_t* centre = strip + ptrdiff_t(y + pad) * width;
            uint16_t* out = mask.Row(y) + x0;
            for (int32_t c = 0; c < width; ++c) {
                out[c] = BlurSample<tSum>(centre + c, width, pass.weights, pass.taps, inverseTotal);
            }
        }
    }
}

// ---- the mask's own blur (cMask16Block::GaussianBlur) ------------------------------------------------------------

// One pass: taps at distances 1 .. count with weights[1 .. count] and the centre weights[0] = 256, zero outside the
// mask. Only the samples from .. to (inclusive) along each line are written.
struct cMaskBlurPass {
    cMask16Block* mask;
    std::vector<int32_t> weights;
    int32_t count;
    int32_t total;
    int32_t from;
    int32_t to;
    int32_t mode;
};

// Taps out to ceil(r), none for r <= 0.
void BuildMaskBlurWeights(double radius, cMaskBlurPass* pass) {
    pass->count = radius > 0.0 ? int32_t(std::ceil(radius)) : 0;
    pass->weights.assign(size_t(pass->count) + 1, 0);
    pass->weights[0] = 256;
    pass->total = 256;
    const double c = kFalloff / (radius * radius);
    for (int32_t i = 1; i <= pass->count; ++i) {
        pass->weights[size_t(i)] = int32_t(256.0 * std::exp((double(i) * c) * double(i)));
        pass->total += 2 * pass->weights[size_t(i)];
    }
}

// The blurred sample at centre[0] (taps step apart, zero padded), replacing it (mode 0) or added twice to it.
template <typename tSum>
inline uint16_t MaskBlurSample(const uint16_t* centre, ptrdiff_t step, const cMaskBlurPass& pass) {
    tSum s = 256 * tSum(centre[0]);
    for (int32_t i = 1; i <= pass.count; ++i) {
        s += tSum(pass.weights[size_t(i)]) * (tSum(centre[-i * step]) + tSum(centre[i * step]));
    }
    if (pass.mode == 0) {
        return uint16_t(int64_t(double(s) * (1.0 / double(pass.total))));
    }
    const int64_t sum = int64_t(centre[0]) + int64_t(double(s) * ((1.0 / double(pass.total)) * 2.0));
    return uint16_t(std::min<int64_t>(sum, 65535));
}

template <typename tSum> void MaskBlurRows(const cMaskBlurPass& pass, int32_t first, int32_t last) {
    const cMask16Block& mask = *pass.mask;
    const int32_t length = mask.mWidth;
    const int32_t pad = pass.count;
    uint16_t* line = GaussScratch<uint16_t>(size_t(length) + 2 * size_t(pad)) + pad;
    std::fill_n(line - pad, pad, uint16_t(0));
    std::fill_n(line + length, pad, uint16_t(0));
    for (int32_t y = first; y <= last; ++y) {
        uint16_t* row = mask.Row(y);
        std::memcpy(line, row, size_t(length) * 2);
        for (int32_t x = pass.from; x <= pass.to; ++x) {
            row[x] = MaskBlurSample<tSum>(line + x, 1, pass);
        }
    }
}

template <typename tSum> void MaskBlurColumns(const cMaskBlurPass& pass, int32_t first, int32_t last) {
    const cMask16Block& mask = *pass.mask;
    const int32_t length = mask.mHeight;
    const int32_t pad = pass.count;
    uint16_t* buffer = GaussScratch<uint16_t>((size_t(length) + 2 * size_t(pad)) * kMaskStrip);
    for (int32_t x0 = first; x0 <= last; x0 += kMaskStrip) {
        const int32_t width = std::min(kMaskStrip, last - x0 + 1);
        // The strip's samples packed width to a row, between pad rows of zero.
        uint16_t* strip = buffer + ptrdiff_t(pad) * width;
        std::fill_n(buffer, ptrdiff_t(pad) * width, uint16_t(0));
        std::fill_n(strip + ptrdiff_t(length) * width, ptrdiff_t(pad) * width, uint16_t(0));
        for (int32_t y = 0; y < length; ++y) {
            std::memcpy(strip + ptrdiff_t(y) * width, mask.Row(y) + x0, size_t(width) * 2);
        }
        for (int32_t y = pass.from; y <= pass.to; ++y) {
            uint16_t* out = mask.Row(y) + x0;
            for (int32_t c = 0; c < width; ++c) {
                out[c] = MaskBlurSample<tSum>(strip + ptrdiff_t(y) * width + c, width, pass);
            }
        }
    }
}

// 32-bit signed sums hold 65535 x T up to a total of 32768 (a radius of about 160).
bool WideMaskBlurSums(const cMaskBlurPass& pass) {
    return int64_t(pass.total) * 65535 > INT32_MAX;
}

void MaskBlurRowsJob(nOS::cParallelProcess*, int32_t first, int32_t last, void* user) {
    const cMaskBlurPass& pass = *static_cast<const cMaskBlurPass*>(user);
    WideMaskBlurSums(pass) ? MaskBlurRows<int64_t>(pass, first, last) : MaskBlurRows<int32_t>(pass, first, last);
}

void MaskBlurColumnsJob(nOS::cParallelProcess*, int32_t first, int32_t last, void* user) {
    const cMaskBlurPass& pass = *static_cast<const cMaskBlurPass*>(user);
    WideMaskBlurSums(pass) ? MaskBlurColumns<int64_t>(pass, first, last) : MaskBlurColumns<int32_t>(pass, first, last);
}

// min(half the length - 1, radius), with 0 for a radius that is not a number.
double ClampMaskBlurRadius(double radius, int32_t length) {
    if (std::isnan(radius)) {
        return 0.0;
    }
    return std::min({double(length / 2 - 1), radius, kMaxRadius});
}

} // namespace

// ---- cFastGauss2 ---------------------------------------------------------------------------------------------------

cFastGauss2::cFastGauss2(cRGBABlock* image, double radiusX, double radiusY, int32_t borderMode, bool confine)
    : mImage(image), mBorderMode(borderMode), mConfine(confine ? 1 : 0) {
    if (image && image->HasPixels()) {
        mRadiusX = ClampRadius(radiusX, image->mWidth);
        mRadiusY = ClampRadius(radiusY, image->mHeight);
    }
    Run();
}

cFastGauss2::cFastGauss2(const cRGBABlock* source, cRGBABlock* destination, double radiusX, double radiusY,
                         int32_t borderMode, bool confine)
    : mImage(destination), mBorderMode(borderMode), mConfine(confine ? 1 : 0), mSource(source) {
    if (!source || !source->HasPixels() || !destination || !destination->HasPixels() ||
        source->mWidth != destination->mWidth || source->mHeight != destination->mHeight) {
        mImage = nullptr;
        mSource = nullptr;
        return;
    }
    mRadiusX = ClampRadius(radiusX, destination->mWidth);
    mRadiusY = ClampRadius(radiusY, destination->mHeight);
    Run();
}

cFastGauss2::~cFastGauss2() {
    delete[] mRowWeights;
    delete[] mColumnWeights;
}

void cFastGauss2::Run() {
    if (!mImage || !mImage->HasPixels()) {
        return;
    }
    if (mRadiusX > 0.0 && mRadiusY > 0.0) {
        // Both tables first: the vector twin may sweep both passes at once.
        mPass = 0;
        delete[] mRowWeights;
        mRowTotal = BuildWeights(mRadiusX, &mRowWeights, &mRowTaps);
        delete[] mColumnWeights;
        mColumnTotal = BuildWeights(mRadiusY, &mColumnWeights, &mColumnTaps);
        if (mRowTaps > 0 && mColumnTaps > 0) {
            const cPassSetup rows = {mRowWeights, mRowTaps, mRowTotal, mBorderMode, mConfine != 0};
            const cPassSetup columns = {mColumnWeights, mColumnTaps, mColumnTotal, mBorderMode, mConfine != 0};
            if (RunFused(mImage, rows, columns, mSource != mImage ? mSource : nullptr)) {
                mPass = 1;
                return;
            }
        }
        CopySource();
        if (mRowTaps > 0) {
            RunParallel(0, mImage->mHeight - 1);
        }
        mPass = 1;
        if (mColumnTaps > 0) {
            RunParallel(0, mImage->mWidth - 1);
        }
        return;
    }
    CopySource();
    if (mRadiusX > 0.0) {
        mPass = 0;
        delete[] mRowWeights;
        mRowTotal = BuildWeights(mRadiusX, &mRowWeights, &mRowTaps);
        if (mRowTaps > 0) {
            RunParallel(0, mImage->mHeight - 1);
        }
    }
    if (mRadiusY > 0.0) {
        mPass = 1;
        delete[] mColumnWeights;
        mColumnTotal = BuildWeights(mRadiusY, &mColumnWeights, &mColumnTaps);
        if (mColumnTaps > 0) {
            RunParallel(0, mImage->mWidth - 1);
        }
    }
}

void cFastGauss2::CopySource() {
    if (mSource != nullptr && mSource != mImage) {
        cRGBABlock::CopyPixelsTo(mSource, mImage);
    }
}

void cFastGauss2::ProcessRange(int32_t first, int32_t last) {
    const bool rows = mPass == 0;
    const cPassSetup pass = {rows ? mRowWeights : mColumnWeights, rows ? mRowTaps : mColumnTaps,
                             rows ? mRowTotal : mColumnTotal, mBorderMode, mConfine != 0};
    // The vector twin sums in whole numbers where that gives its float results exactly, in floats otherwise
    // (confining, and totals of radii above about 320).
    if (nOS::UseSSE() && !pass.confine && pass.total <= kExactLaneTotal) {
        if (rows) {
            RowsLanes(*mImage, pass, first, last);
        } else {
            ColumnsLanes(*mImage, pass, first, last);
        }
        return;
    }
    if (nOS::UseSSE()) {
        if (rows) {
            RowsVector(*mImage, pass, first, last);
        } else {
            ColumnsVector(*mImage, pass, first, last);
        }
        return;
    }
    // 32-bit sums hold 255 x T up to a radius of about 40000; beyond that the sums are 64-bit.
    const bool wide = int64_t(pass.total) * 255 > INT32_MAX;
    if (rows) {
        wide ? RowsPlain<int64_t>(*mImage, pass, first, last) : RowsPlain<int32_t>(*mImage, pass, first, last);
    } else {
        wide ? ColumnsPlain<int64_t>(*mImage, pass, first, last) : ColumnsPlain<int32_t>(*mImage, pass, first, last);
    }
}

// ---- cFastGaussMask ------------------------------------------------------------------------------------------------

cFastGaussMask::cFastGaussMask(cMask16Block* mask, double radiusX, double radiusY, int32_t borderMode)
    : mMask(mask), mBorderMode(borderMode) {
    if (mask && mask->HasSamples()) {
        mRadiusX = ClampRadius(radiusX, mask->mWidth);
        mRadiusY = ClampRadius(radiusY, mask->mHeight);
        mWidth = mask->mWidth;
        mHeight = mask->mHeight;
    }
    Run();
}

cFastGaussMask::cFastGaussMask(cMask16Block* mask, double radiusX, double radiusY, int32_t x, int32_t y, int32_t width,
                               int32_t height, int32_t borderMode)
    : mMask(mask), mBorderMode(borderMode) {
    if (!mask || !mask->HasSamples()) {
        return;
    }
    mRadiusX = ClampRadius(radiusX, mask->mWidth);
    mRadiusY = ClampRadius(radiusY, mask->mHeight);
    // Clipped in 64 bits so that no sum wraps.
    int64_t x0 = x, y0 = y, w = width, h = height;
    if (x0 < 0) {
        w += x0;
        x0 = 0;
    }
    if (y0 < 0) {
        h += y0;
        y0 = 0;
    }
    if (x0 >= mask->mWidth || y0 >= mask->mHeight) {
        return;
    }
    w = std::min<int64_t>(w, mask->mWidth - x0);
    h = std::min<int64_t>(h, mask->mHeight - y0);
    if (w <= 0 || h <= 0) {
        return;
    }
    mX = int32_t(x0);
    mY = int32_t(y0);
    mWidth = int32_t(w);
    mHeight = int32_t(h);
    Run();
}

cFastGaussMask::~cFastGaussMask() {
    delete[] mRowWeights;
    delete[] mColumnWeights;
}

void cFastGaussMask::Run() {
    if (!mMask || !mMask->HasSamples() || mWidth <= 0 || mHeight <= 0) {
        return;
    }
    if (mRadiusX > 0.0) {
        mPass = 0;
        delete[] mRowWeights;
        mRowTotal = BuildWeights(mRadiusX, &mRowWeights, &mRowTaps);
        if (mRowTaps > 0) {
            RunParallel(mY, mY + mHeight - 1);
        }
    }
    if (mRadiusY > 0.0) {
        mPass = 1;
        delete[] mColumnWeights;
        mColumnTotal = BuildWeights(mRadiusY, &mColumnWeights, &mColumnTaps);
        if (mColumnTaps > 0) {
            RunParallel(mX, mX + mWidth - 1);
        }
    }
}

void cFastGaussMask::ProcessRange(int32_t first, int32_t last) {
    const bool rows = mPass == 0;
    const cPassSetup pass = {rows ? mRowWeights : mColumnWeights, rows ? mRowTaps : mColumnTaps,
                             rows ? mRowTotal : mColumnTotal, mBorderMode, false};
    // 32-bit sums hold 65535 x T up to a total of 65537 (a radius of about 320).
    const bool wide = int64_t(pass.total) * 65535 > int64_t(UINT32_MAX);
    if (rows) {
        wide ? MaskRows<uint64_t>(*mMask, pass, first, last) : MaskRows<uint32_t>(*mMask, pass, first, last);
    } else {
        wide ? MaskColumns<uint64_t>(*mMask, pass, first, last) : MaskColumns<uint32_t>(*mMask, pass, first, last);
    }
}

} // namespace nImage8

// ---- cMask16Block::GaussianBlur ----------------------------------------------------------------------------------

void cMask16Block::GaussianBlur(double radiusX, double radiusY, int32_t x, int32_t y, int32_t width, int32_t height,
                                int32_t mode) {
    if (!mSamples || (mode != 0 && mode != 1)) {
        return;
    }
    // The rectangle is clipped to the mask, so that no pass writes outside it.
    const int64_t x0 = std::max<int64_t>(x, 0);
    const int64_t y0 = std::max<int64_t>(y, 0);
    const int64_t x1 = std::min<int64_t>(int64_t(x) + width, mWidth);
    const int64_t y1 = std::min<int64_t>(int64_t(y) + height, mHeight);
    if (x1 <= x0 || y1 <= y0) {
        return;
    }
    const double rx = nImage8::ClampMaskBlurRadius(radiusX, mWidth);
    const double ry = nImage8::ClampMaskBlurRadius(radiusY, mHeight);
    nImage8::cMaskBlurPass pass;
    pass.mask = this;
    pass.mode = mode;
    if (rx > 0.0) {
        nImage8::BuildMaskBlurWeights(rx, &pass);
        pass.from = int32_t(x0);
        pass.to = int32_t(x1 - 1);
        nOS::RunParallelCallback(&nImage8::MaskBlurRowsJob, int32_t(y0), int32_t(y1 - 1), &pass);
    }
    if (ry > 0.0) {
        nImage8::BuildMaskBlurWeights(ry, &pass);
        pass.from = int32_t(y0);
        pass.to = int32_t(y1 - 1);
        nOS::RunParallelCallback(&nImage8::MaskBlurColumnsJob, int32_t(x0), int32_t(x1 - 1), &pass);
    }
}
