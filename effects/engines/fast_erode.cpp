#include "effects/engines/fast_erode.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <emmintrin.h>
#include <new>

#include "effects/filters/stack_neighbours.h"
#include "foundation/polygon_scan_converter.h"

namespace nRender8 {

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
        for (int32_t j = 0; j < mBrushHeight; ++j)
            for (int32_t i = 0; i < mBrushWidth; ++i)
                if (mBrush[size_t(j) * size_t(mBrushWidth) + size_t(i)] > 1)
                    mCells[size_t(j)].push_back({i, mBrush[size_t(j) * size_t(mBrushWidth) + size_t(i)]});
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
    std::vector<uint16_t> maximum(size_t(mBlocks) * 8, 0);
    const __m128i zero = _mm_setzero_si128();
    const int32_t top = row - mBrushHeight / 2;
    for (int32_t k = 0; k < mBlocks; ++k) {
        if (8 * k + 8 <= width) {
            const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 8 * k));
            const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 8 * k + 4));
            if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(first, second), zero)) == 0xFFFF)
                continue;
        }
        __m128i acc = zero;
        for (int32_t j = 0; j < mBrushHeight; ++j) {
            const int32_t sy = top + j;
            if (sy < 0 || sy >= mSource->Height() || mRowHasTransparency[size_t(sy)] == 0 ||
                mBlockReach[size_t(sy) * size_t(mBlocks) + size_t(k)] == 0)
                continue;
            const uint8_t* t = &mTransparency[size_t(sy) * size_t(mStride) + size_t(8 * k)];
            for (const auto& [i, w] : mCells[size_t(j)]) {
                const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(t + i));
                const __m128i product = _mm_mullo_epi16(_mm_unpacklo_epi8(bytes, zero), _mm_set1_epi16(int16_t(w)));
                // Unsigned 16-bit maximum: (acc - product, saturated) + product.
                acc = _mm_adds_epu16(_mm_subs_epu16(acc, product), product);
            }
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(&maximum[size_t(8 * k)]), acc);
    }
    cRGBAPixel* out = &Image()->At(0, row);
    for (int32_t k = 0; k < mBlocks; ++k) {
        if (mAbort.load(std::memory_order_relaxed))
            return;
        const int32_t end = std::min(8 * k + 8, width);
        for (int32_t x = 8 * k; x < end; ++x) {
            const cRGBAPixel s = source[x];
            if (s.a == 0 && s.r == 0 && s.g == 0 && s.b == 0) {
                out[x] = cRGBAPixel{};
                continue;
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
        }
    }
}

void RenderFastErode(cRGBABlock* destination, const cRGBABlock* source, double rx, double ry) {
    if (destination == nullptr || source == nullptr || destination == source || !destination->HasPixels() ||
        !source->HasPixels() || destination->Width() != source->Width() || destination->Height() != source->Height())
        return;
    cMorphoFastErode engine(destination, source, rx, ry);
}

} // namespace nRender8
