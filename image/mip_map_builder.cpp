#include "image/mip_map_builder.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/system_info.h"
#include "image/internal/cpu_features.h"
#include "image/rgba_block.h"

namespace nImage8 {

namespace {

// The worker's sums for one destination row: B, G, R, A as 32-bit sums per pixel, zeroed.
uint32_t* RowSums(int32_t pixels) {
    thread_local std::vector<uint32_t> sums;
    const size_t count = size_t(pixels) * 4;
    if (sums.size() < count)
        sums.resize(count);
    std::memset(sums.data(), 0, count * sizeof(uint32_t));
    return sums.data();
}

// Adds one source row's samples of `count` whole blocks, starting at destination column `first`. kG is the factor
// when it is known at compile time, 0 otherwise.
template <int32_t kG>
void AddBlocksPlain(const cRGBAPixel* row, int32_t g, int32_t first, int32_t count, uint32_t* sums) {
    const int32_t step = kG > 0 ? kG : g;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(row + int64_t(first) * step);
    for (int32_t x = 0; x < count; ++x, sums += 4) {
        uint32_t b = 0, gr = 0, r = 0, a = 0;
        for (int32_t k = 0; k < step; ++k, p += 4) {
            b += p[0];
            gr += p[1];
            r += p[2];
            a += p[3];
        }
        sums[0] += b;
        sums[1] += gr;
        sums[2] += r;
        sums[3] += a;
    }
}

// The blocks that run past the row's last column: each column is clamped to it.
void AddClampedBlocks(const cRGBAPixel* row, int32_t width, int32_t g, int32_t first, int32_t count, uint32_t* sums) {
    for (int32_t x = 0; x < count; ++x, sums += 4) {
        const int64_t left = int64_t(first + x) * g;
        for (int32_t k = 0; k < g; ++k) {
            const cRGBAPixel& p = row[std::min<int64_t>(left + k, width - 1)];
            sums[0] += p.b;
            sums[1] += p.g;
            sums[2] += p.r;
            sums[3] += p.a;
        }
    }
}

inline __m128i LoadPixelWord(const uint8_t* p) {
    int32_t word;
    std::memcpy(&word, p, 4);
    return _mm_cvtsi32_si128(word);
}

// Vector twin of AddBlocksPlain for g up to 256: a block's samples are summed in 16-bit lanes, two pixels at a time,
// then widened into the 32-bit sums.
void AddBlocksSSE(const cRGBAPixel* row, int32_t g, int32_t first, int32_t count, uint32_t* sums) {
    const __m128i zero = _mm_setzero_si128();
    const uint8_t* p = reinterpret_cast<const uint8_t*>(row + int64_t(first) * g);
    int32_t x = 0;
    if (g == 2) {
        // Two destination pixels from one load of four source pixels.
        for (; x + 2 <= count; x += 2, p += 16, sums += 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            __m128i lo = _mm_unpacklo_epi8(v, zero);
            __m128i hi = _mm_unpackhi_epi8(v, zero);
            lo = _mm_add_epi16(lo, _mm_srli_si128(lo, 8));
            hi = _mm_add_epi16(hi, _mm_srli_si128(hi, 8));
            __m128i* s = reinterpret_cast<__m128i*>(sums);
            _mm_storeu_si128(s, _mm_add_epi32(_mm_loadu_si128(s), _mm_unpacklo_epi16(lo, zero)));
            _mm_storeu_si128(s + 1, _mm_add_epi32(_mm_loadu_si128(s + 1), _mm_unpacklo_epi16(hi, zero)));
        }
    }
    const int32_t pairs = g / 2;
    const bool odd = (g & 1) != 0;
    for (; x < count; ++x, sums += 4) {
        __m128i acc = zero;
        for (int32_t k = 0; k < pairs; ++k, p += 8)
            acc = _mm_add_epi16(acc, _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero));
        if (odd) {
            acc = _mm_add_epi16(acc, _mm_unpacklo_epi8(LoadPixelWord(p), zero));
            p += 4;
        }
        acc = _mm_add_epi16(acc, _mm_srli_si128(acc, 8));
        __m128i* s = reinterpret_cast<__m128i*>(sums);
        _mm_storeu_si128(s, _mm_add_epi32(_mm_loadu_si128(s), _mm_unpacklo_epi16(acc, zero)));
    }
}

// Truncated averages (a shift for g = 2, 4 and 8).
void StorePlain(const uint32_t* sums, cRGBAPixel* out, int32_t count, int32_t g) {
    uint8_t* o = reinterpret_cast<uint8_t*>(out);
    const int32_t total = count * 4;
    const int32_t shift = g == 2 ? 2 : g == 4 ? 4 : g == 8 ? 6 : 0;
    if (shift != 0) {
        for (int32_t i = 0; i < total; ++i)
            o[i] = uint8_t(sums[i] >> shift);
        return;
    }
    const uint32_t area = uint32_t(g) * uint32_t(g);
    for (int32_t i = 0; i < total; ++i)
        o[i] = uint8_t(sums[i] / area);
}

// Vector averages: a shift for g = 2 and 4, otherwise sum x (1 / g^2) in single precision rounded to nearest;
// saturated to 0 .. 255.
void StoreSSE(const uint32_t* sums, cRGBAPixel* out, int32_t count, int32_t g) {
    const int32_t shift = g == 2 ? 2 : g == 4 ? 4 : 0;
    const __m128 scale = _mm_set1_ps(1.0f / float(int64_t(g) * g));
    auto average = [&](const uint32_t* s) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        if (shift == 2)
            return _mm_srli_epi32(v, 2);
        if (shift == 4)
            return _mm_srli_epi32(v, 4);
        return _mm_cvtps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(v), scale));
    };
    int32_t x = 0;
    for (; x + 4 <= count; x += 4, sums += 16) {
        const __m128i lo = _mm_packs_epi32(average(sums), average(sums + 4));
        const __m128i hi = _mm_packs_epi32(average(sums + 8), average(sums + 12));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(lo, hi));
    }
    for (; x < count; ++x, sums += 4) {
        const __m128i v = _mm_packs_epi32(average(sums), average(sums));
        const int32_t word = _mm_cvtsi128_si32(_mm_packus_epi16(v, v));
        std::memcpy(out + x, &word, 4);
    }
}

// AverageBlocks2's four-pixel steps eight pixels at a time, for the leading multiple of eight of `count`; answers how
// many pixels it wrote.
__attribute__((target("avx2"))) int32_t AverageBlocks2Avx2(const cRGBAPixel* a, const cRGBAPixel* b, int32_t count,
                                                           cRGBAPixel* out) {
    const __m256i zero = _mm256_setzero_si256();
    // Per 128-bit half, as AverageBlocks2's step: two destination pixels from four source pixels of each row.
    auto four = [&](const cRGBAPixel* pa, const cRGBAPixel* pb) __attribute__((target("avx2"))) {
        const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pa));
        const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pb));
        const __m256i lo = _mm256_add_epi16(_mm256_unpacklo_epi8(va, zero), _mm256_unpacklo_epi8(vb, zero));
        const __m256i hi = _mm256_add_epi16(_mm256_unpackhi_epi8(va, zero), _mm256_unpackhi_epi8(vb, zero));
        return _mm256_srli_epi16(_mm256_add_epi16(_mm256_unpacklo_epi64(lo, hi), _mm256_unpackhi_epi64(lo, hi)), 2);
    };
    int32_t x = 0;
    for (; x + 8 <= count; x += 8) {
        // Halves of the pack hold pixels 0 1 4 5 and 2 3 6 7; the 64-bit quarters are put back in order.
        const __m256i packed = _mm256_packus_epi16(four(a + 2 * x, b + 2 * x), four(a + 2 * x + 8, b + 2 * x + 8));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_permute4x64_epi64(packed, 0xD8));
    }
    return x;
}

// The vector twin for g = 2 over whole blocks: pixel x of `out` is the truncated average of pixels 2 x and 2 x + 1 of
// rows a and b, per channel (the sum of the four, shifted down by two, as StoreSSE does it).
void AverageBlocks2(const cRGBAPixel* a, const cRGBAPixel* b, int32_t count, cRGBAPixel* out) {
    const __m128i zero = _mm_setzero_si128();
    // Four destination pixels from two loads of four source pixels in each row: the sums of two source pixels of
    // one column pair are in the low and high halves of a 16-bit sum.
    auto two = [&](const cRGBAPixel* pa, const cRGBAPixel* pb) {
        const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pa));
        const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pb));
        const __m128i lo = _mm_add_epi16(_mm_unpacklo_epi8(va, zero), _mm_unpacklo_epi8(vb, zero));
        const __m128i hi = _mm_add_epi16(_mm_unpackhi_epi8(va, zero), _mm_unpackhi_epi8(vb, zero));
        return _mm_srli_epi16(_mm_add_epi16(_mm_unpacklo_epi64(lo, hi), _mm_unpackhi_epi64(lo, hi)), 2);
    };
    int32_t x = count >= 8 && HasAvx2() ? AverageBlocks2Avx2(a, b, count, out) : 0;
    for (; x + 4 <= count; x += 4) {
        const __m128i first = two(a + 2 * x, b + 2 * x);
        const __m128i second = two(a + 2 * x + 4, b + 2 * x + 4);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(first, second));
    }
    for (; x < count; ++x) {
        const cRGBAPixel* p = a + 2 * x;
        const cRGBAPixel* q = b + 2 * x;
        out[x] = cRGBAPixel{
            uint8_t((p[0].b + p[1].b + q[0].b + q[1].b) >> 2), uint8_t((p[0].g + p[1].g + q[0].g + q[1].g) >> 2),
            uint8_t((p[0].r + p[1].r + q[0].r + q[1].r) >> 2), uint8_t((p[0].a + p[1].a + q[0].a + q[1].a) >> 2)};
    }
}

} // namespace

cMipMapBuilder::cMipMapBuilder(const cRGBABlock* source, cRGBABlock* destination, int32_t x0, int32_t y0, int32_t n,
                               int32_t m, int32_t g)
    : mSource(source), mDestination(destination), mX0(0), mY0(0), mN(0), mM(0), mG(g), mVector(nOS::UseSSE()) {
    if (!source || !destination || !source->HasPixels() || !destination->HasPixels() || g < 1 || source->Width() <= 0 ||
        source->Height() <= 0 || n <= 0 || m <= 0)
        return;
    // Only the part of the rectangle inside the destination is written.
    const int64_t left = std::max<int64_t>(x0, 0);
    const int64_t top = std::max<int64_t>(y0, 0);
    const int64_t right = std::min<int64_t>(int64_t(x0) + n, destination->Width());
    const int64_t bottom = std::min<int64_t>(int64_t(y0) + m, destination->Height());
    if (right <= left || bottom <= top)
        return;
    mX0 = int32_t(left);
    mY0 = int32_t(top);
    mN = int32_t(right - left);
    mM = int32_t(bottom - top);
    // Destination columns below width / g have their whole block inside the row.
    mWhole = int32_t(std::clamp<int64_t>(int64_t(source->Width() / g) - mX0, 0, mN));
    Run();
}

cMipMapBuilder::~cMipMapBuilder() = default;

void cMipMapBuilder::Run() {
    if (mN <= 0 || mM <= 0)
        return;
    // Runs of neighbouring rows of about kSourcePixelsPerItem source pixels; a rectangle smaller than that is one
    // run, built without waking the pool.
    constexpr int64_t kSourcePixelsPerItem = 16384;
    const int64_t rowPixels = int64_t(mN) * mG * mG;
    mRowsPerItem = int32_t(std::clamp<int64_t>((kSourcePixelsPerItem + rowPixels - 1) / rowPixels, 1, mM));
    RunParallel(0, (mM - 1) / mRowsPerItem);
}

void cMipMapBuilder::ProcessRange(int32_t, int32_t) {
    for (int32_t item = NextItem(); item >= First() && item <= Last(); item = NextItem()) {
        const int32_t top = mY0 + item * mRowsPerItem;
        const int32_t bottom = std::min(top + mRowsPerItem, mY0 + mM);
        for (int32_t y = top; y < bottom; ++y)
            BuildRow(y);
    }
}

void cMipMapBuilder::BuildRow(int32_t y) {
    const int32_t width = mSource->Width();
    const int32_t height = mSource->Height();
    const int32_t g = mG;
    const int32_t whole = mWhole;
    cRGBAPixel* out = mDestination->Row(y) + mX0;
    if (mVector && g == 2) {
        const cRGBAPixel* a = mSource->Row(int32_t(std::min<int64_t>(int64_t(y) * 2, height - 1))) + int64_t(mX0) * 2;
        const cRGBAPixel* b =
            mSource->Row(int32_t(std::min<int64_t>(int64_t(y) * 2 + 1, height - 1))) + int64_t(mX0) * 2;
        AverageBlocks2(a, b, whole, out);
        if (whole == mN)
            return;
    }
    // The blocks not built above: all of them, or those past the row's last whole block.
    const int32_t from = mVector && g == 2 ? whole : 0;
    uint32_t* sums = RowSums(mN - from);
    const bool vector = mVector && g <= 256;
    const int32_t wholeLeft = whole - from;
    for (int32_t k = 0; k < g; ++k) {
        const cRGBAPixel* row = mSource->Row(int32_t(std::min<int64_t>(int64_t(y) * g + k, height - 1)));
        if (vector)
            AddBlocksSSE(row, g, mX0 + from, wholeLeft, sums);
        else if (g == 2)
            AddBlocksPlain<2>(row, g, mX0 + from, wholeLeft, sums);
        else if (g == 4)
            AddBlocksPlain<4>(row, g, mX0 + from, wholeLeft, sums);
        else if (g == 8)
            AddBlocksPlain<8>(row, g, mX0 + from, wholeLeft, sums);
        else
            AddBlocksPlain<0>(row, g, mX0 + from, wholeLeft, sums);
        AddClampedBlocks(row, width, g, mX0 + whole, mN - whole, sums + size_t(wholeLeft) * 4);
    }
    if (mVector)
        StoreSSE(sums, out + from, mN - from, g);
    else
        StorePlain(sums, out + from, mN - from, g);
}

} // namespace nImage8
