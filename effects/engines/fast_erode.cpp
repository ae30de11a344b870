#include "effects/engines/fast_erode.h"

#include <algorithm>
#include <cmath>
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
    try {
        mTransparency.assign(size_t(mStride) * size_t(source->Height()), 0);
        mRowHasTransparency.assign(size_t(source->Height()), 0);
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
        uint8_t* t = &mTransparency[size_t(row) * size_t(mStride) + size_t(mPad)];
        uint8_t any = 0;
        for (int32_t x = 0; x < width; ++x) {
            t[x] = uint8_t(255 - in[x].a);
            any |= t[x];
        }
        mRowHasTransparency[size_t(row)] = any != 0 ? 1 : 0;
        return;
    }
    if (mAbort.load(std::memory_order_relaxed) || nFilterStackNeighbours::Hooks().IsUserBreak()) {
        mAbort.store(true, std::memory_order_relaxed);
        return;
    }
    // The running maximum of weight x transparency per column, eight columns at a time (products fit 16 bits).
    const int32_t columns = (width + 7) & ~7;
    std::vector<uint16_t> maximum(size_t(columns), 0);
    const __m128i zero = _mm_setzero_si128();
    const int32_t top = row - mBrushHeight / 2;
    for (int32_t j = 0; j < mBrushHeight; ++j) {
        const int32_t sy = top + j;
        if (sy < 0 || sy >= mSource->Height() || mRowHasTransparency[size_t(sy)] == 0)
            continue;
        const uint8_t* t = &mTransparency[size_t(sy) * size_t(mStride)];
        const uint8_t* weights = &mBrush[size_t(j) * size_t(mBrushWidth)];
        for (int32_t i = 0; i < mBrushWidth; ++i) {
            if (weights[i] <= 1)
                continue;
            const __m128i weight = _mm_set1_epi16(int16_t(weights[i]));
            const uint8_t* shifted = t + i;
            for (int32_t x = 0; x < columns; x += 8) {
                const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(shifted + x));
                const __m128i product = _mm_mullo_epi16(_mm_unpacklo_epi8(bytes, zero), weight);
                __m128i* slot = reinterpret_cast<__m128i*>(&maximum[size_t(x)]);
                const __m128i current = _mm_loadu_si128(slot);
                // Unsigned 16-bit maximum: (current - product, saturated) + product.
                _mm_storeu_si128(slot, _mm_adds_epu16(_mm_subs_epu16(current, product), product));
            }
        }
    }
    const cRGBAPixel* in = &mSource->At(0, row);
    cRGBAPixel* out = &Image()->At(0, row);
    for (int32_t x = 0; x < width; ++x) {
        if (mAbort.load(std::memory_order_relaxed))
            return;
        const cRGBAPixel s = in[x];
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

void RenderFastErode(cRGBABlock* destination, const cRGBABlock* source, double rx, double ry) {
    if (destination == nullptr || source == nullptr || destination == source || !destination->HasPixels() ||
        !source->HasPixels() || destination->Width() != source->Width() || destination->Height() != source->Height())
        return;
    cMorphoFastErode engine(destination, source, rx, ry);
}

} // namespace nRender8
