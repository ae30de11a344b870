#include "effects/engines/fast_erode.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <immintrin.h>
#include <new>

#include "effects/filters/stack_neighbours.h"
#include "foundation/polygon_scan_converter.h"
#include "foundation/system_info.h"

namespace nRender8 {

namespace {

bool ErodeHasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// The running maxima of one destination row, sixteen columns (two blocks) at a time in 16-bit lanes: the same
// products and maxima as the eight-column form. A pair of blocks is read when either needs it; the products it adds
// for the other are its own row's (zero where nothing is within reach), so the maxima of every column stay exact.
// transparency[j] is brush row j's source row from padded column 0, or null when that row adds nothing; reach[j] its
// blocks' reach. maximum holds blocks + 1 blocks of columns, all zero.
__attribute__((target("avx2"))) void ErodeRowMaximaAvx2(
    const cRGBAPixel* source, int32_t width, int32_t blocks, const uint8_t* const* transparency,
    const uint8_t* const* reach, int32_t brushHeight, const std::vector<std::vector<int32_t>>& fullColumns,
    const std::vector<std::vector<std::pair<int32_t, int32_t>>>& cells, uint16_t* maximum) {
    for (int32_t k = 0; k < blocks; k += 2) {
        if (8 * k + 16 <= width) {
            const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + 8 * k));
            const __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + 8 * k + 8));
            if (_mm256_testz_si256(_mm256_or_si256(first, second), _mm256_or_si256(first, second)))
                continue;
        }
        __m256i acc = _mm256_setzero_si256();
        __m128i full = _mm_setzero_si128();
        for (int32_t j = 0; j < brushHeight; ++j) {
            if (transparency[j] == nullptr || (reach[j][k] == 0 && (k + 1 >= blocks || reach[j][k + 1] == 0)))
                continue;
            const uint8_t* t = transparency[j] + 8 * k;
            for (const int32_t i : fullColumns[size_t(j)])
                full = _mm_max_epu8(full, _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i)));
            for (const auto& [i, w] : cells[size_t(j)]) {
                const __m256i words = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i)));
                acc = _mm256_max_epu16(acc, _mm256_mullo_epi16(words, _mm256_set1_epi16(int16_t(w))));
            }
        }
        const __m256i fullWords = _mm256_cvtepu8_epi16(full);
        acc = _mm256_max_epu16(acc, _mm256_sub_epi16(_mm256_slli_epi16(fullWords, 8), fullWords));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(maximum + 8 * k), acc);
    }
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
    mStride = source->Width() + 2 * mPad + 16;
    mBlocks = (source->Width() + 7) / 8;
    try {
        mTransparency.assign(size_t(mStride) * size_t(source->Height()), 0);
        mRowHasTransparency.assign(size_t(source->Height()), 0);
        mBlockReach.assign(size_t(mBlocks) * size_t(source->Height()), 0);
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
    } catch (const std::bad_alloc&) {
        mBrush = {};
        return;
    }
    mPass = 0;
    RunParallel(0, source->Height() - 1);
    mPass = 1;
    Run();
    mBrush = {};
    mTransparency = {};
}

int32_t cMorphoFastErode::ErodedAlpha(int32_t x, int32_t y) const {
    // The transparency rows exist only while the engine runs; outside the source nothing erodes.
    if (mTransparency.empty() || x < 0 || y < 0 || x >= mSource->Width() || y >= mSource->Height())
        return 255;
    const int32_t top = y - mBrushHeight / 2;
    int32_t m = 0;
    for (int32_t j = 0; j < mBrushHeight; ++j) {
        const int32_t sy = top + j;
        if (sy < 0 || sy >= mSource->Height() || mRowHasTransparency[size_t(sy)] == 0)
            continue;
        const uint8_t* t = &mTransparency[size_t(sy) * size_t(mStride) + size_t(x)];
        const uint8_t* weights = &mBrush[size_t(j) * size_t(mBrushWidth)];
        for (int32_t i = 0; i < mBrushWidth; ++i)
            if (weights[i] > 1)
                m = std::max(m, int32_t(weights[i]) * t[i]);
    }
    return 255 - m / 255;
}

void cMorphoFastErode::ProcessItem(int32_t row) {
    const int32_t width = mSource->Width();
    if (mPass == 0) {
        const cRGBAPixel* in = &mSource->At(0, row);
        uint8_t* padded = &mTransparency[size_t(row) * size_t(mStride)];
        uint8_t* t = padded + mPad;
        // 255 - alpha, eight pixels at a time (the alpha is each pixel's top byte).
        const __m128i ones = _mm_set1_epi8(char(0xFF));
        int32_t x = 0;
        for (; x + 8 <= width; x += 8) {
            const __m128i lo = _mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x)), 24);
            const __m128i hi = _mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x + 4)), 24);
            const __m128i alphas = _mm_packus_epi16(_mm_packs_epi32(lo, hi), _mm_setzero_si128());
            _mm_storel_epi64(reinterpret_cast<__m128i*>(t + x), _mm_xor_si128(alphas, ones));
        }
        for (; x < width; ++x)
            t[x] = uint8_t(255 - in[x].a);
        // Which padded blocks of eight hold transparency; block k of the destination reads padded columns
        // 8k .. 8k + 7 + brush width - 1, that is padded blocks k .. k + (brush width + 6) / 8.
        const int32_t paddedBlocks = mStride / 8;
        std::vector<uint8_t> holds(size_t(paddedBlocks) + 1, 0);
        uint8_t any = 0;
        for (int32_t k = 0; k < paddedBlocks; ++k) {
            uint64_t bytes = 0;
            std::memcpy(&bytes, padded + 8 * k, 8);
            holds[size_t(k)] = bytes != 0 ? 1 : 0;
            any |= holds[size_t(k)];
        }
        mRowHasTransparency[size_t(row)] = any;
        if (any == 0)
            return;
        const int32_t span = (mBrushWidth + 6) / 8;
        uint8_t* reach = &mBlockReach[size_t(row) * size_t(mBlocks)];
        for (int32_t k = 0; k < mBlocks; ++k) {
            uint8_t r = 0;
            for (int32_t m = k; m <= std::min(k + span, paddedBlocks - 1); ++m)
                r |= holds[size_t(m)];
            reach[k] = r;
        }
        return;
    }
    if (mAbort.load(std::memory_order_relaxed) || nFilterStackNeighbours::Hooks().IsUserBreak()) {
        mAbort.store(true, std::memory_order_relaxed);
        return;
    }
    // The running maximum of weight x transparency per column, eight columns at a time (products fit 16 bits), only
    // in blocks where the destination row has pixels and only from source rows with transparency within reach.
    const cRGBAPixel* source = &mSource->At(0, row);
    // One block more than the row has, for the sixteen-column form's last pair.
    std::vector<uint16_t> maximum(size_t(mBlocks + 1) * 8, 0);
    const __m128i zero = _mm_setzero_si128();
    const int32_t top = row - mBrushHeight / 2;
    // The processor switch off keeps the eight-column form (both give the same bytes).
    const bool wide = nOS::UseSSE() && ErodeHasAvx2();
    if (wide) {
        std::vector<const uint8_t*> transparency(size_t(mBrushHeight), nullptr);
        std::vector<const uint8_t*> reach(size_t(mBrushHeight), nullptr);
        for (int32_t j = 0; j < mBrushHeight; ++j) {
            const int32_t sy = top + j;
            if (sy < 0 || sy >= mSource->Height() || mRowHasTransparency[size_t(sy)] == 0)
                continue;
            transparency[size_t(j)] = &mTransparency[size_t(sy) * size_t(mStride)];
            reach[size_t(j)] = &mBlockReach[size_t(sy) * size_t(mBlocks)];
        }
        ErodeRowMaximaAvx2(source, width, mBlocks, transparency.data(), reach.data(), mBrushHeight, mFullColumns,
                           mCells, maximum.data());
    }
    for (int32_t k = 0; k < mBlocks && !wide; ++k) {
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
                mBlockReach[size_t(sy) * size_t(mBlocks) + size_t(k)] == 0)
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
    cRGBAPixel* out = &Image()->At(0, row);
    const auto erodePixel = [&](int32_t x) {
        const cRGBAPixel s = source[x];
        if (s.a == 0 && s.r == 0 && s.g == 0 && s.b == 0) {
            out[x] = cRGBAPixel{};
            return;
        }
        const int32_t a = 255 - maximum[size_t(x)] / 255;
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
                    erodePixel(x + n);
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
            erodePixel(x);
    }
}

void RenderFastErode(cRGBABlock* destination, const cRGBABlock* source, double rx, double ry) {
    if (destination == nullptr || source == nullptr || destination == source || !destination->HasPixels() ||
        !source->HasPixels() || destination->Width() != source->Width() || destination->Height() != source->Height())
        return;
    cMorphoFastErode engine(destination, source, rx, ry);
}

} // namespace nRender8
