#include "effects/engines/motion_blur.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace nRender8 {

cMotionBlur::cMotionBlur(const cGridVector* grid, int32_t gridWidth, int32_t gridHeight,
                         nImage8::cPixelSourceRGBA* source, cRGBABlock* destination, int32_t field, int32_t edgeMode)
    : cRowEngine(destination), mGrid(grid), mGridWidth(gridWidth), mGridHeight(gridHeight),
      mSpacingX(double(destination->Width()) / double(gridWidth - 1)),
      mSpacingY(double(destination->Height()) / double(gridHeight - 1)), mSource(source), mField(field),
      mEdgeMode(edgeMode) {
    mKernel.Build();
}

cGridVector cMotionBlur::InterpolateVector(double gx, double gy) const {
    return InterpolateGridVector(mKernel, mGrid, mGridWidth, mGridHeight, mEdgeMode, gx, gy);
}

namespace {

constexpr int32_t kBlurMaxSamples = 12;
// Pixels whose sample positions are gathered into one batch when the source reads lines as points.
constexpr int32_t kBlurBatchPixels = 64;

// ceil(65536 / n) for n = 2 .. 12: the high half of sum * m is sum / n exactly for every sum of up to n bytes, as
// sum * (m n - 65536) stays below 65536.
constexpr uint16_t kBlurReciprocals[kBlurMaxSamples + 1] = {0,    0,    32768, 21846, 16384, 13108, 10923,
                                                            9363, 8192, 7282,  6554,  5958,  5462};

// The per-byte integer average of n samples (1 .. 12), or transparent when their alpha sums to 0.
inline cRGBAPixel BlurAverage(const cRGBAPixel* samples, int32_t n) {
    const __m128i zero = _mm_setzero_si128();
    __m128i sums = zero;
    int32_t i = 0;
    for (; i + 2 <= n; i += 2)
        sums = _mm_add_epi16(sums,
                             _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(samples + i)), zero));
    if (i < n) {
        uint32_t word;
        std::memcpy(&word, samples + i, 4);
        sums = _mm_add_epi16(sums, _mm_unpacklo_epi8(_mm_cvtsi32_si128(int32_t(word)), zero));
    }
    sums = _mm_add_epi16(sums, _mm_srli_si128(sums, 8));
    if (_mm_extract_epi16(sums, 3) == 0)
        return cRGBAPixel{};
    if (n > 1)
        sums = _mm_mulhi_epu16(sums, _mm_set1_epi16(int16_t(kBlurReciprocals[n])));
    const uint32_t packed = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(sums, zero)));
    cRGBAPixel result;
    std::memcpy(&result, &packed, 4);
    return result;
}

// One pixel's segment: its first end, its vector and its sample count (0: a single point read at the first end,
// written as read).
struct cBlurSegment {
    double x0;
    double y0;
    double x1;
    double y1;
    int32_t count;
};

inline cBlurSegment BlurSegment(double cx, double cy, const cGridVector& v) {
    const double x0 = cx - v.dx / 2.0;
    const double y0 = cy - v.dy / 2.0;
    const double length2 = v.dx * v.dx + v.dy * v.dy;
    if (!(length2 >= 0.001))
        return {x0, y0, x0, y0, 0};
    const double length = std::sqrt(length2);
    const int32_t n = length >= 11.0 ? kBlurMaxSamples : int32_t(std::floor(length)) + 1;
    return {x0, y0, cx + v.dx / 2.0, cy + v.dy / 2.0, n};
}

} // namespace

void cMotionBlur::ProcessRange(int32_t first, int32_t last) {
    cRGBABlock* destination = Image();
    const int32_t width = destination->Width();
    cGridRowInterpolator vectors(mKernel, mGrid, mGridWidth, mGridHeight, mEdgeMode);
    const bool batched = mSource->LinesArePointReads();
    // The batch: each pixel's positions one after the other, as the line sampler would form them.
    std::vector<double> xs(batched ? size_t(kBlurBatchPixels) * kBlurMaxSamples : 0);
    std::vector<double> ys(xs.size());
    std::vector<cRGBAPixel> values(batched ? xs.size() : size_t(kBlurMaxSamples));
    int32_t counts[kBlurBatchPixels];
    for (int32_t y = first; y <= last; ++y) {
        if (!RowInField(y, mField))
            continue;
        cRGBAPixel* out = &destination->At(0, y);
        const double cy = y + 0.5;
        vectors.SetRow(cy / mSpacingY);
        if (!batched) {
            for (int32_t x = 0; x < width; ++x) {
                const double cx = x + 0.5;
                const cBlurSegment s = BlurSegment(cx, cy, vectors.At(cx / mSpacingX));
                if (s.count == 0) {
                    out[x] = mSource->Sample(s.x0, s.y0);
                    continue;
                }
                mSource->SampleLine(values.data(), s.x0, s.y0, s.x1, s.y1, s.count);
                out[x] = BlurAverage(values.data(), s.count);
            }
            continue;
        }
        for (int32_t start = 0; start < width; start += kBlurBatchPixels) {
            const int32_t end = std::min(width, start + kBlurBatchPixels);
            int32_t total = 0;
            for (int32_t x = start; x < end; ++x) {
                const double cx = x + 0.5;
                const cBlurSegment s = BlurSegment(cx, cy, vectors.At(cx / mSpacingX));
                counts[x - start] = s.count;
                if (s.count <= 1) {
                    // A single sample of a line is read at its midpoint.
                    xs[size_t(total)] = s.count == 0 ? s.x0 : (s.x0 + s.x1) * 0.5;
                    ys[size_t(total)] = s.count == 0 ? s.y0 : (s.y0 + s.y1) * 0.5;
                    ++total;
                    continue;
                }
                const double inverse = 1.0 / double(s.count - 1);
                const double stepx = (s.x1 - s.x0) * inverse;
                const double stepy = (s.y1 - s.y0) * inverse;
                double px = s.x0;
                double py = s.y0;
                for (int32_t k = 0; k < s.count; ++k) {
                    xs[size_t(total + k)] = px;
                    ys[size_t(total + k)] = py;
                    px += stepx;
                    py += stepy;
                }
                total += s.count;
            }
            mSource->SamplePoints(xs.data(), ys.data(), values.data(), total);
            const cRGBAPixel* read = values.data();
            for (int32_t x = start; x < end; ++x) {
                const int32_t n = counts[x - start];
                out[x] = n == 0 ? read[0] : BlurAverage(read, n);
                read += n == 0 ? 1 : n;
            }
        }
    }
}

void RenderVectorMotionBlur(const cGridVector* grid, int32_t gridWidth, int32_t gridHeight,
                            nImage8::cPixelSourceRGBA* source, cRGBABlock* destination, int32_t field,
                            int32_t edgeMode) {
    if (grid == nullptr || source == nullptr || destination == nullptr || !destination->HasPixels() ||
        gridWidth < 2 || gridHeight < 2)
        return;
    const auto engine = std::make_unique<cMotionBlur>(grid, gridWidth, gridHeight, source, destination, field,
                                                      edgeMode);
    engine->Run();
}

} // namespace nRender8
