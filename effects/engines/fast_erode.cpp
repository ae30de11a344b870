#include "effects/engines/fast_erode.h"

#include <cmath>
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
    mRowFirst.assign(size_t(mBrushHeight), 0);
    mRowLast.assign(size_t(mBrushHeight), -1);
    for (int32_t j = 0; j < mBrushHeight; ++j)
        for (int32_t i = 0; i < mBrushWidth; ++i)
            if (mBrush[size_t(j) * mBrushWidth + i] > 1) {
                if (mRowLast[size_t(j)] < 0)
                    mRowFirst[size_t(j)] = i;
                mRowLast[size_t(j)] = i;
            }
    Run();
    mBrush = {};
}

int32_t cMorphoFastErode::ErodedAlpha(int32_t x, int32_t y) const {
    const int32_t left = x - mBrushWidth / 2;
    const int32_t top = y - mBrushHeight / 2;
    const int32_t width = mSource->Width();
    const int32_t height = mSource->Height();
    int32_t m = 0;
    for (int32_t j = 0; j < mBrushHeight; ++j) {
        const int32_t sy = top + j;
        if (sy < 0 || sy >= height || mRowLast[size_t(j)] < 0)
            continue;
        const uint8_t* weights = &mBrush[size_t(j) * mBrushWidth];
        const cRGBAPixel* row = &mSource->At(0, sy);
        const int32_t first = std::max(mRowFirst[size_t(j)], -left);
        const int32_t last = std::min(mRowLast[size_t(j)], width - 1 - left);
        for (int32_t i = first; i <= last; ++i) {
            const int32_t b = weights[i];
            const int32_t c = row[left + i].a;
            if (b > 1 && c < 255) {
                const int32_t v = b * (255 - c);
                if (v > m)
                    m = v;
            }
        }
        if (m > 0xFE00)
            break;
    }
    return 255 - m / 255;
}

void cMorphoFastErode::ProcessItem(int32_t row) {
    if (mAbort.load(std::memory_order_relaxed) || nFilterStackNeighbours::Hooks().IsUserBreak()) {
        mAbort.store(true, std::memory_order_relaxed);
        return;
    }
    cRGBABlock* destination = Image();
    const cRGBAPixel* in = &mSource->At(0, row);
    cRGBAPixel* out = &destination->At(0, row);
    const int32_t width = destination->Width();
    for (int32_t x = 0; x < width; ++x) {
        if (mAbort.load(std::memory_order_relaxed))
            return;
        const cRGBAPixel s = in[x];
        if (s.a == 0 && s.r == 0 && s.g == 0 && s.b == 0) {
            out[x] = cRGBAPixel{};
            continue;
        }
        const int32_t a = ErodedAlpha(x, row);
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
