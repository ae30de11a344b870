#include "effects/engines/fast_erode.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <immintrin.h>
#include <new>
#include <thread>

#include "effects/filters/stack_neighbours.h"
#include "foundation/polygon_scan_converter.h"
#include "foundation/system_info.h"

namespace nRender8 {

namespace {

bool ErodeHasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// One destination row of the wide form. cells[c] is where weight cell c's transparencies for the row start: its brush
// row's source row (a row of zeros above and below the image) from padded column 0, plus its column.
struct cErodeRowAvx2 {
    const cRGBAPixel* source;
    cRGBAPixel* out;
    int32_t width;
    // Bit k set where destination block k has transparency within reach of any brush row.
    const uint64_t* near;
    const cErodeWeightGroup* groups;
    int32_t groupCount;
    const uint8_t* const* cells;
    // Set when Escape stops the run: the row's later columns are left as they are.
    const std::atomic<bool>* abort;
    // The source row that the destination row after next makes first, and the next destination row (both fetched
    // into the cache along the way), or null.
    const cRGBAPixel* ahead;
    const cRGBAPixel* aheadOut;
};

// One colour byte of eight pixels (at bit shift) times the new alpha over the old, truncated, its low byte in place.
__attribute__((target("avx2"))) inline __m256i ErodeRescaleChannel(__m256i pixels, int32_t shift, __m256 newAlpha,
                                                                   __m256 oldAlpha) {
    const __m256i byte = _mm256_set1_epi32(0xFF);
    const __m128i count = _mm_cvtsi32_si128(shift);
    const __m256 c = _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srl_epi32(pixels, count), byte));
    const __m256i q = _mm256_cvttps_epi32(_mm256_div_ps(_mm256_mul_ps(c, newAlpha), oldAlpha));
    return _mm256_sll_epi32(_mm256_and_si256(q, byte), count);
}

// Eight pixels settled from their new alphas a (32-bit lanes): a source of all zeros or a new alpha of 0 gives 0, a
// kept alpha the pixel itself, any other the colour x a / alpha (the quotient truncated, its low byte kept) with alpha
// a; an alpha of 0 gives 0. The quotient is taken in single precision: the product is exact, and a true quotient that
// is not whole lies at least 1 / 65025 of itself from the next whole number, far more than the division's rounding.
__attribute__((target("avx2"))) inline void ErodeSettleEight(const cRGBAPixel* source, cRGBAPixel* out, __m256i a) {
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alpha = _mm256_srli_epi32(s, 24);
    const __m256i zeroAlpha = _mm256_cmpeq_epi32(a, zero);
    const __m256i kept = _mm256_andnot_si256(zeroAlpha, _mm256_cmpeq_epi32(a, alpha));
    const __m256i copy = _mm256_or_si256(kept, _mm256_cmpeq_epi32(s, zero));
    if (_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_or_si256(copy, zeroAlpha))) == 0xFF) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_and_si256(s, copy));
        return;
    }
    const __m256 newAlpha = _mm256_cvtepi32_ps(a);
    const __m256 oldAlpha = _mm256_cvtepi32_ps(alpha);
    const __m256i rescaled = _mm256_or_si256(
        _mm256_or_si256(ErodeRescaleChannel(s, 0, newAlpha, oldAlpha), ErodeRescaleChannel(s, 8, newAlpha, oldAlpha)),
        _mm256_or_si256(ErodeRescaleChannel(s, 16, newAlpha, oldAlpha), _mm256_slli_epi32(a, 24)));
    const __m256i cleared = _mm256_or_si256(zeroAlpha, _mm256_cmpeq_epi32(alpha, zero));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_andnot_si256(cleared, rescaled));
}

// The new alphas 255 - m / 255 of sixteen columns from their maxima m (the division as (m x 32897) >> 23, exact for
// every 16-bit m), as two sets of eight 32-bit lanes.
__attribute__((target("avx2"))) inline void ErodeAlphas(__m256i maxima, __m256i& first, __m256i& second) {
    const __m256i alphas = _mm256_sub_epi16(
        _mm256_set1_epi16(255), _mm256_srli_epi16(_mm256_mulhi_epu16(maxima, _mm256_set1_epi16(int16_t(32897))), 7));
    first = _mm256_cvtepu16_epi32(_mm256_castsi256_si128(alphas));
    second = _mm256_cvtepu16_epi32(_mm256_extracti128_si256(alphas, 1));
}

// The wide form of a destination row, thirty-two columns (four blocks) at a time: where no brush row has transparency
// within reach of the four blocks, every new alpha is 255; else for each weight the largest transparency under its
// brush pixels (bytes, thirty-two columns in one register) times the weight raises the columns' maxima (16-bit). The
// pixels are settled as soon as their maxima are known. The maxima of the columns past the last whole step go into
// tail (32 values from the step's first column), which the caller settles; the result is that step's first column,
// or the width when there is none.
__attribute__((target("avx2"))) int32_t ErodeRowAvx2(const cErodeRowAvx2& row, int32_t blocks, uint16_t* tail) {
    const cRGBAPixel* const source = row.source;
    cRGBAPixel* const out = row.out;
    const int32_t width = row.width;
    const cErodeWeightGroup* const groups = row.groups;
    const int32_t groupCount = row.groupCount;
    const uint8_t* const* const cells = row.cells;
    const cRGBAPixel* const ahead = row.ahead;
    const cRGBAPixel* const aheadOut = row.aheadOut;
    for (int32_t k = 0; k < blocks; k += 4) {
        if (row.abort->load(std::memory_order_relaxed))
            return width;
        const int32_t x = 8 * k;
        const bool whole = x + 32 <= width;
        if (ahead != nullptr) {
            _mm_prefetch(reinterpret_cast<const char*>(ahead + x), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(ahead + x + 16), _MM_HINT_T0);
        }
        if (aheadOut != nullptr) {
            _mm_prefetch(reinterpret_cast<const char*>(aheadOut + x), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(aheadOut + x + 16), _MM_HINT_T0);
        }
        const uint32_t block = uint32_t(k);
        const bool near = (row.near[block >> 6] >> (block & 63) & 0xF) != 0;
        if (whole) {
            const __m256i* in = reinterpret_cast<const __m256i*>(source + x);
            const __m256i s0 = _mm256_loadu_si256(in);
            const __m256i s1 = _mm256_loadu_si256(in + 1);
            const __m256i s2 = _mm256_loadu_si256(in + 2);
            const __m256i s3 = _mm256_loadu_si256(in + 3);
            const __m256i any = _mm256_or_si256(_mm256_or_si256(s0, s1), _mm256_or_si256(s2, s3));
            __m256i* o = reinterpret_cast<__m256i*>(out + x);
            if (_mm256_testz_si256(any, any)) {
                const __m256i zero = _mm256_setzero_si256();
                _mm256_storeu_si256(o, zero);
                _mm256_storeu_si256(o + 1, zero);
                _mm256_storeu_si256(o + 2, zero);
                _mm256_storeu_si256(o + 3, zero);
                continue;
            }
            if (!near) {
                // Every new alpha is 255: opaque pixels are kept, the others settled.
                const __m256i alphaMask = _mm256_set1_epi32(int32_t(0xFF000000u));
                const __m256i all = _mm256_and_si256(_mm256_and_si256(s0, s1), _mm256_and_si256(s2, s3));
                if (_mm256_testc_si256(all, alphaMask)) {
                    _mm256_storeu_si256(o, s0);
                    _mm256_storeu_si256(o + 1, s1);
                    _mm256_storeu_si256(o + 2, s2);
                    _mm256_storeu_si256(o + 3, s3);
                } else {
                    const __m256i opaque = _mm256_set1_epi32(255);
                    for (int32_t n = 0; n < 32; n += 8)
                        ErodeSettleEight(source + x + n, out + x + n, opaque);
                }
                continue;
            }
        }
        __m256i lo = _mm256_setzero_si256();
        __m256i hi = _mm256_setzero_si256();
        if (near)
            for (int32_t g = 0; g < groupCount; ++g) {
                const auto& group = groups[g];
                // A group has at least one pixel.
                __m256i largest = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cells[group.first] + x));
                for (int32_t c = group.first + 1; c < group.first + group.count; ++c)
                    largest =
                        _mm256_max_epu8(largest, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cells[c] + x)));
                const __m256i first = _mm256_cvtepu8_epi16(_mm256_castsi256_si128(largest));
                const __m256i second = _mm256_cvtepu8_epi16(_mm256_extracti128_si256(largest, 1));
                if (group.weight == 255) {
                    lo = _mm256_max_epu16(lo, _mm256_sub_epi16(_mm256_slli_epi16(first, 8), first));
                    hi = _mm256_max_epu16(hi, _mm256_sub_epi16(_mm256_slli_epi16(second, 8), second));
                } else {
                    const __m256i w = _mm256_set1_epi16(int16_t(group.weight));
                    lo = _mm256_max_epu16(lo, _mm256_mullo_epi16(first, w));
                    hi = _mm256_max_epu16(hi, _mm256_mullo_epi16(second, w));
                }
            }
        if (!whole) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(tail), lo);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(tail + 16), hi);
            return x;
        }
        __m256i a0, a1, a2, a3;
        ErodeAlphas(lo, a0, a1);
        ErodeAlphas(hi, a2, a3);
        ErodeSettleEight(source + x, out + x, a0);
        ErodeSettleEight(source + x + 8, out + x + 8, a1);
        ErodeSettleEight(source + x + 16, out + x + 16, a2);
        ErodeSettleEight(source + x + 24, out + x + 24, a3);
    }
    return width;
}

// Bit sets of words 64-bit words, bit k in word k / 64: y = x with bit k taken from bit k + s (ErodeShiftDown) or from
// bit k - s (ErodeShiftUp), bits from outside the set reading 0.
void ErodeShiftDown(const uint64_t* x, uint64_t* y, int32_t words, int32_t s) {
    const int32_t w = s / 64;
    const int32_t b = s % 64;
    for (int32_t i = 0; i < words; ++i) {
        const uint64_t lo = i + w < words ? x[i + w] : 0;
        const uint64_t hi = i + w + 1 < words ? x[i + w + 1] : 0;
        y[i] = b == 0 ? lo : (lo >> b) | (hi << (64 - b));
    }
}

void ErodeShiftUp(const uint64_t* x, uint64_t* y, int32_t words, int32_t s) {
    const int32_t w = s / 64;
    const int32_t b = s % 64;
    for (int32_t i = 0; i < words; ++i) {
        const uint64_t hi = i - w >= 0 ? x[i - w] : 0;
        const uint64_t lo = i - w - 1 >= 0 ? x[i - w - 1] : 0;
        y[i] = b == 0 ? hi : (hi << b) | (lo >> (64 - b));
    }
}

// A source row's transparencies (255 - alpha) into t and the bits of its groups of eight columns that hold any,
// thirty-two columns at a time; the result is the first column not done (a multiple of 32).
__attribute__((target("avx2"))) int32_t ErodeTransparencyAvx2(const cRGBAPixel* in, uint8_t* t, int32_t width,
                                                              uint64_t* groups) {
    const __m256i ones = _mm256_set1_epi8(char(0xFF));
    // The bytes after the packs come lane by lane; this puts the four-byte runs back in column order.
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    int32_t x = 0;
    for (; x + 32 <= width; x += 32) {
        const __m256i* p = reinterpret_cast<const __m256i*>(in + x);
        const __m256i a0 = _mm256_srli_epi32(_mm256_loadu_si256(p), 24);
        const __m256i a1 = _mm256_srli_epi32(_mm256_loadu_si256(p + 1), 24);
        const __m256i a2 = _mm256_srli_epi32(_mm256_loadu_si256(p + 2), 24);
        const __m256i a3 = _mm256_srli_epi32(_mm256_loadu_si256(p + 3), 24);
        const __m256i alphas = _mm256_permutevar8x32_epi32(
            _mm256_packus_epi16(_mm256_packus_epi32(a0, a1), _mm256_packus_epi32(a2, a3)), order);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(t + x), _mm256_xor_si256(alphas, ones));
        // A group of eight columns is one 64-bit lane: it holds transparency unless all its alphas are 255.
        const int32_t opaque = _mm256_movemask_pd(_mm256_castsi256_pd(_mm256_cmpeq_epi64(alphas, ones)));
        // Unsigned: the column is never negative, and the word and bit then take a shift and a mask each.
        const uint32_t column = uint32_t(x);
        groups[column >> 9] |= uint64_t(~opaque & 0xF) << (column >> 3 & 63);
    }
    return x;
}

} // namespace

bool cMorphoFastErode::BuildBrush(double rx, double ry, int32_t& width, int32_t& height,
                                  std::vector<uint8_t>& weights) {
    const double ax = std::fabs(rx);
    const double ay = std::fabs(ry);
    if (!(ax <= 4096.0) || !(ay <= 4096.0))
        return false;
    width = 2 * int32_t(std::ceil(ax)) + 1;
    height = 2 * int32_t(std::ceil(ay)) + 1;
    try {
        weights.assign(size_t(width) * size_t(height), 0);
        cPolygonScanConverter polygon(height + 1, 32);
        const float cx = float(width) / 2.0f;
        const float cy = float(height) / 2.0f;
        polygon.Restart();
        const float frx = float(rx);
        const float fry = float(ry);
        for (int32_t i = 0; i < 72; ++i) {
            const float angle = float(i) * 5.0f * 3.14159265f / 180.0f;
            polygon.AddPoint(std::cos(angle) * frx + cx, std::sin(angle) * fry + cy);
        }
        polygon.CloseContour();
        std::vector<double> coverage(size_t(width) + 1);
        for (int32_t y = 0; y < height; ++y) {
            if (!polygon.RowCoverageDouble(y, 0, width, coverage.data(), true))
                continue;
            for (int32_t x = 0; x < width; ++x) {
                const double c = coverage[size_t(x)] * 255.0;
                weights[size_t(y) * width + x] = c >= 255.0 ? 255 : c > 0.0 ? uint8_t(c) : 0;
            }
        }
    } catch (const std::bad_alloc&) {
        weights.clear();
        return false;
    }
    return true;
}

cMorphoFastErode::cMorphoFastErode(cRGBABlock* destination, const cRGBABlock* source, double rx, double ry)
    : cRowEngine(destination), mSource(source) {
    if (!BuildBrush(rx, ry, mBrushWidth, mBrushHeight, mBrush))
        return;
    mPad = mBrushWidth / 2;
    // Past the padded row: room for reading thirty-two columns from the last block.
    mStride = source->Width() + 2 * mPad + 32;
    mBlocks = (source->Width() + 7) / 8;
    mReachWords = (mBlocks + 63) / 64 + 1;
    try {
        // Each row's bytes are all written when the row is made.
        mTransparency.reset(new uint8_t[size_t(mStride) * size_t(source->Height())]);
        mZeroRow.assign(size_t(mStride), 0);
        mRowHasTransparency.assign(size_t(source->Height()), 0);
        mRowState.reset(new std::atomic<uint8_t>[size_t(source->Height())]);
        for (int32_t y = 0; y < source->Height(); ++y)
            mRowState[size_t(y)].store(kRowMissing, std::memory_order_relaxed);
        mReachBits.assign(size_t(mReachWords) * size_t(source->Height()), 0);
        mCells.resize(size_t(mBrushHeight));
        mFullColumns.resize(size_t(mBrushHeight));
        for (int32_t j = 0; j < mBrushHeight; ++j)
            for (int32_t i = 0; i < mBrushWidth; ++i) {
                const uint8_t w = mBrush[size_t(j) * size_t(mBrushWidth) + size_t(i)];
                if (w == 255)
                    mFullColumns[size_t(j)].push_back(i);
                else if (w > 1)
                    mCells[size_t(j)].push_back({i, w});
            }
        for (int32_t w = 255; w > 1; --w) {
            const int32_t first = int32_t(mWeightCells.size());
            for (int32_t j = 0; j < mBrushHeight; ++j)
                for (int32_t i = 0; i < mBrushWidth; ++i)
                    if (mBrush[size_t(j) * size_t(mBrushWidth) + size_t(i)] == w)
                        mWeightCells.push_back({j, i});
            if (int32_t(mWeightCells.size()) > first)
                mWeightGroups.push_back({w, first, int32_t(mWeightCells.size()) - first});
        }
    } catch (const std::bad_alloc&) {
        mBrush = {};
        return;
    }
    Run();
    mBrush = {};
    mTransparency.reset();
}

int32_t cMorphoFastErode::ErodedAlpha(int32_t x, int32_t y) const {
    // The brush exists only while the engine runs; outside the source nothing erodes.
    if (mBrush.empty() || x < 0 || y < 0 || x >= mSource->Width() || y >= mSource->Height())
        return 255;
    const int32_t top = y - mBrushHeight / 2;
    const int32_t left = x - mBrushWidth / 2;
    int32_t m = 0;
    for (int32_t j = 0; j < mBrushHeight; ++j) {
        const int32_t sy = top + j;
        if (sy < 0 || sy >= mSource->Height())
            continue;
        const uint8_t* weights = &mBrush[size_t(j) * size_t(mBrushWidth)];
        for (int32_t i = 0; i < mBrushWidth; ++i) {
            const int32_t sx = left + i;
            if (weights[i] > 1 && sx >= 0 && sx < mSource->Width())
                m = std::max(m, int32_t(weights[i]) * (255 - mSource->At(sx, sy).a));
        }
    }
    return 255 - m / 255;
}

void cMorphoFastErode::NeedRow(int32_t row) {
    std::atomic<uint8_t>& state = mRowState[size_t(row)];
    if (state.load(std::memory_order_acquire) == kRowReady)
        return;
    uint8_t expected = kRowMissing;
    if (!state.compare_exchange_strong(expected, kRowBeingMade, std::memory_order_acq_rel)) {
        while (state.load(std::memory_order_acquire) != kRowReady)
            std::this_thread::yield();
        return;
    }
    MakeRow(row);
    state.store(kRowReady, std::memory_order_release);
}

void cMorphoFastErode::MakeRow(int32_t row) {
    const int32_t width = mSource->Width();
    const cRGBAPixel* in = &mSource->At(0, row);
    uint8_t* padded = &mTransparency[size_t(row) * size_t(mStride)];
    std::memset(padded, 0, size_t(mPad));
    std::memset(padded + mPad + width, 0, size_t(mStride - mPad - width));
    uint8_t* t = padded + mPad;
    // Which groups of eight source columns (8g .. 8g + 7) hold transparency, one bit each.
    thread_local std::vector<uint64_t> groups;
    thread_local std::vector<uint64_t> spread;
    groups.assign(size_t(mReachWords), 0);
    spread.assign(size_t(mReachWords), 0);
    // 255 - alpha, thirty-two pixels at a time with the wide form, then eight at a time (the alpha is each pixel's
    // top byte).
    int32_t x = nOS::UseSSE() && ErodeHasAvx2() ? ErodeTransparencyAvx2(in, t, width, groups.data()) : 0;
    const __m128i ones = _mm_set1_epi8(char(0xFF));
    for (; x + 8 <= width; x += 8) {
        const __m128i lo = _mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x)), 24);
        const __m128i hi = _mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x + 4)), 24);
        const __m128i alphas = _mm_packus_epi16(_mm_packs_epi32(lo, hi), _mm_setzero_si128());
        _mm_storel_epi64(reinterpret_cast<__m128i*>(t + x), _mm_xor_si128(alphas, ones));
        if ((_mm_movemask_epi8(_mm_cmpeq_epi8(alphas, ones)) & 0xFF) != 0xFF)
            groups[size_t(x / 512)] |= uint64_t(1) << ((x / 8) % 64);
    }
    for (int32_t tail = x; tail < width; ++tail) {
        t[tail] = uint8_t(255 - in[tail].a);
        if (in[tail].a != 255)
            groups[size_t(x / 512)] |= uint64_t(1) << ((x / 8) % 64);
    }
    uint64_t any = 0;
    for (const uint64_t word : groups)
        any |= word;
    mRowHasTransparency[size_t(row)] = any != 0 ? 1 : 0;
    // Destination block k (columns 8k .. 8k + 7) reads source columns 8k - pad .. 8k + 7 + pad, that is groups
    // k - span .. k + span: its bit is the OR of those groups' bits. The window grows by doubling, first towards the
    // lower groups, then towards the higher ones.
    const int32_t span = (mPad + 7) / 8;
    const int32_t words = mReachWords;
    for (const bool down : {false, true}) {
        int32_t length = 1;
        while (length < span + 1) {
            const int32_t step = std::min(length, span + 1 - length);
            if (down)
                ErodeShiftDown(groups.data(), spread.data(), words, step);
            else
                ErodeShiftUp(groups.data(), spread.data(), words, step);
            for (int32_t i = 0; i < words; ++i)
                groups[size_t(i)] |= spread[size_t(i)];
            length += step;
        }
    }
    std::memcpy(&mReachBits[size_t(row) * size_t(words)], groups.data(), sizeof(uint64_t) * size_t(words));
}

void cMorphoFastErode::ProcessItem(int32_t row) {
    const int32_t width = mSource->Width();
    if (mAbort.load(std::memory_order_relaxed) || nFilterStackNeighbours::Hooks().IsUserBreak()) {
        mAbort.store(true, std::memory_order_relaxed);
        return;
    }
    const cRGBAPixel* source = &mSource->At(0, row);
    cRGBAPixel* out = &Image()->At(0, row);
    const int32_t top = row - mBrushHeight / 2;
    for (int32_t sy = std::max(0, top); sy < std::min(mSource->Height(), top + mBrushHeight); ++sy)
        NeedRow(sy);
    // One pixel from its largest product m.
    const auto erodePixel = [&](int32_t x, int32_t m) {
        const cRGBAPixel s = source[x];
        if (s.a == 0 && s.r == 0 && s.g == 0 && s.b == 0) {
            out[x] = cRGBAPixel{};
            return;
        }
        const int32_t a = 255 - m / 255;
        if (a == 0) {
            out[x] = cRGBAPixel{};
        } else if (a == s.a) {
            out[x] = s;
        } else {
            const uint32_t A = s.a;
            out[x] = A == 0 ? cRGBAPixel{}
                            : cRGBAPixel{uint8_t(s.b * uint32_t(a) / A), uint8_t(s.g * uint32_t(a) / A),
                                         uint8_t(s.r * uint32_t(a) / A), uint8_t(a)};
        }
    };
    // The processor switch off keeps the eight-column form (both give the same bytes).
    if (nOS::UseSSE() && ErodeHasAvx2()) {
        thread_local std::vector<const uint8_t*> cells;
        thread_local std::vector<uint64_t> near;
        cells.resize(mWeightCells.size());
        near.assign(size_t(mReachWords), 0);
        for (size_t c = 0; c < mWeightCells.size(); ++c) {
            const auto [j, i] = mWeightCells[c];
            const int32_t sy = top + j;
            cells[c] =
                (sy < 0 || sy >= mSource->Height() ? mZeroRow.data() : &mTransparency[size_t(sy) * size_t(mStride)]) +
                i;
        }
        for (int32_t sy = std::max(0, top); sy < std::min(mSource->Height(), top + mBrushHeight); ++sy)
            if (mRowHasTransparency[size_t(sy)] != 0)
                for (int32_t i = 0; i < mReachWords; ++i)
                    near[size_t(i)] |= mReachBits[size_t(sy) * size_t(mReachWords) + size_t(i)];
        const cErodeRowAvx2 wide{source,
                                 out,
                                 width,
                                 near.data(),
                                 mWeightGroups.data(),
                                 int32_t(mWeightGroups.size()),
                                 cells.data(),
                                 &mAbort,
                                 top + mBrushHeight + 1 < mSource->Height() ? mSource->Row(top + mBrushHeight + 1)
                                                                            : nullptr,
                                 row + 1 < mSource->Height() ? Image()->Row(row + 1) : nullptr};
        uint16_t tail[32];
        const int32_t from = ErodeRowAvx2(wide, mBlocks, tail);
        for (int32_t x = from; x < width; ++x)
            erodePixel(x, tail[x - from]);
        return;
    }
    // The running maximum of weight x transparency per column, eight columns at a time (products fit 16 bits), only
    // in blocks where the destination row has pixels and only from source rows with transparency within reach.
    std::vector<uint16_t> maximum(size_t(mBlocks) * 8, 0);
    const __m128i zero = _mm_setzero_si128();
    for (int32_t k = 0; k < mBlocks; ++k) {
        if (8 * k + 8 <= width) {
            const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 8 * k));
            const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 8 * k + 4));
            if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(first, second), zero)) == 0xFFFF)
                continue;
        }
        __m128i acc = zero;
        // The largest transparency under the full weights, byte by byte.
        __m128i full = zero;
        for (int32_t j = 0; j < mBrushHeight; ++j) {
            const int32_t sy = top + j;
            if (sy < 0 || sy >= mSource->Height() || mRowHasTransparency[size_t(sy)] == 0 ||
                (mReachBits[size_t(sy) * size_t(mReachWords) + size_t(k / 64)] >> (k % 64) & 1) == 0)
                continue;
            const uint8_t* t = &mTransparency[size_t(sy) * size_t(mStride) + size_t(8 * k)];
            for (const int32_t i : mFullColumns[size_t(j)])
                full = _mm_max_epu8(full, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(t + i)));
            for (const auto& [i, w] : mCells[size_t(j)]) {
                const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(t + i));
                const __m128i product = _mm_mullo_epi16(_mm_unpacklo_epi8(bytes, zero), _mm_set1_epi16(int16_t(w)));
                // Unsigned 16-bit maximum: (acc - product, saturated) + product.
                acc = _mm_adds_epu16(_mm_subs_epu16(acc, product), product);
            }
        }
        const __m128i fullWords = _mm_unpacklo_epi8(full, zero);
        const __m128i fullProduct = _mm_sub_epi16(_mm_slli_epi16(fullWords, 8), fullWords);
        acc = _mm_adds_epu16(_mm_subs_epu16(acc, fullProduct), fullProduct);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(&maximum[size_t(8 * k)]), acc);
    }
    // Four pixels at a time: where each either keeps its alpha (not 0), or loses it all, or is all zero, the result
    // is the pixel or zero; the rest are rescaled one by one.
    const auto settleFour = [&](int32_t x, __m128i maxima) __attribute__((always_inline)) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + x));
        // 255 - m / 255, the division as (m x 32897) >> 23 (exact for every 16-bit m).
        const __m128i quotient = _mm_srli_epi32(_mm_mulhi_epu16(maxima, _mm_set1_epi16(int16_t(32897))), 7);
        const __m128i a = _mm_sub_epi32(_mm_set1_epi32(255), quotient);
        const __m128i zeroSource = _mm_cmpeq_epi32(s, zero);
        const __m128i zeroAlpha = _mm_cmpeq_epi32(a, zero);
        const __m128i kept = _mm_andnot_si128(zeroAlpha, _mm_cmpeq_epi32(a, _mm_srli_epi32(s, 24)));
        const __m128i copy = _mm_or_si128(kept, zeroSource);
        const int32_t settled = _mm_movemask_ps(_mm_castsi128_ps(_mm_or_si128(copy, zeroAlpha)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_and_si128(s, copy));
        if (settled != 15)
            for (int32_t n = 0; n < 4; ++n)
                if ((settled & (1 << n)) == 0)
                    erodePixel(x + n, maximum[size_t(x + n)]);
    };
    for (int32_t k = 0; k < mBlocks; ++k) {
        if (mAbort.load(std::memory_order_relaxed))
            return;
        if (8 * k + 8 <= width) {
            const __m128i maxima = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&maximum[size_t(8 * k)]));
            settleFour(8 * k, _mm_unpacklo_epi16(maxima, zero));
            settleFour(8 * k + 4, _mm_unpackhi_epi16(maxima, zero));
            continue;
        }
        for (int32_t x = 8 * k; x < width; ++x)
            erodePixel(x, maximum[size_t(x)]);
    }
}

void RenderFastErode(cRGBABlock* destination, const cRGBABlock* source, double rx, double ry) {
    if (destination == nullptr || source == nullptr || destination == source || !destination->HasPixels() ||
        !source->HasPixels() || destination->Width() != source->Width() || destination->Height() != source->Height())
        return;
    cMorphoFastErode engine(destination, source, rx, ry);
}

} // namespace nRender8
