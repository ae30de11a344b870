#include "image/resample.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/system_info.h"
#include "image/internal/row_bands.h"
#include "image/internal/sinc_kernels.h"
#include "image/sinc_sampling.h"

using nSinc::BilinearOfRule;
using nSinc::cAxisTaps;
using nSinc::eEdge;
using nSinc::FinishLanczos;
using nSinc::gLanczosWeights;
using nSinc::kEdgeClamp;
using nSinc::kEdgeClear;
using nSinc::kEdgeTile;
using nSinc::kLanczosTaps;
using nSinc::kLanczosWidths;
using nSinc::LanczosAxis;
using nSinc::LimitRounded;
using nSinc::LimitTruncated;
using nSinc::PixelToFloats;
using nSinc::ResolveTaps;

namespace {

// Destination pixels are the Lanczos reads of the variant, but computed a row at a time: all pixels of a destination
// row share their source rows and row weights, so each source column's weighted row sum is formed once per row and
// the pixels then weigh 16 of those column sums. The sums are the same single-precision operations in the same order
// as in the per-position read, so the bytes are the same.

constexpr int32_t kWidest = kLanczosWidths - 1;
// Its half width, ceil(4 x 1.96875): taps 0 .. 15 of each row, all of them.
constexpr int32_t kWidestHalfWidth = 8;
// Column sums are kept for columns -kPad .. w + kPad - 1; the columns outside the source hold what the edge rule
// reads there (zero, the edge column, the wrapped column).
constexpr int32_t kResamplePad = 32;
// A column whose window does not fit the kept columns is read through the per-position kernel.
constexpr int32_t kOwnPath = INT32_MIN;

struct cColumn {
    double x;
    int32_t origin;
    int32_t phase;
    bool bilinearInside;
    nBilinear::cAxis bilinear;
};

// One axis of the bilinear read of a rule, split as the per-position kernel splits it (SampleBilinear forms u in
// single precision on its plain path; TileX and TileY read their untiled axis in double).
template <eEdge tEdge, bool tBothClear>
inline bool SplitBilinear(double p, int32_t size, bool vector, nBilinear::cAxis* axis) {
    if constexpr (tEdge == kEdgeTile) {
        return nBilinear::SplitTile(p, size, axis);
    } else if constexpr (tEdge == kEdgeClamp) {
        nBilinear::SplitClamp(p, size, axis);
        return true;
    } else {
        if (tBothClear && !vector)
            return nBilinear::SplitClearSingle(p, size, axis);
        return nBilinear::SplitClearDouble(p, size, axis);
    }
}

template <eEdge tX, eEdge tY> cRGBAPixel SampleOfRule(const cRGBABlock* image, double x, double y) {
    if constexpr (tX == kEdgeClear && tY == kEdgeClear)
        return SampleLanczos(image, x, y, 1.0);
    else if constexpr (tX == kEdgeClamp)
        return SampleLanczosClamp(image, x, y, 1.0);
    else if constexpr (tX == kEdgeTile && tY == kEdgeTile)
        return SampleLanczosTile(image, x, y, 1.0);
    else if constexpr (tX == kEdgeTile)
        return SampleLanczosTileX(image, x, y, 1.0);
    else
        return SampleLanczosTileY(image, x, y, 1.0);
}

// sums[4 (kPad + c) ..] = the weighted sum of column c over the row taps, for every source column.
void SumColumnsPlain(const cRGBABlock* source, const cAxisTaps& rows, float* sums) {
    const int32_t w = source->mWidth;
    const cRGBAPixel* rowStart[kLanczosTaps];
    for (int32_t r = 0; r < rows.count; ++r)
        rowStart[r] = source->Row(rows.index[r]);
    for (int32_t c = 0; c < w; ++c) {
        float sum[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        for (int32_t r = 0; r < rows.count; ++r) {
            const cRGBAPixel& p = rowStart[r][c];
            const float weight = rows.weight[r];
            sum[0] += weight * float(p.b);
            sum[1] += weight * float(p.g);
            sum[2] += weight * float(p.r);
            sum[3] += weight * float(p.a);
        }
        float* out = sums + 4 * (kResamplePad + c);
        for (int32_t ch = 0; ch < 4; ++ch)
            out[ch] = sum[ch];
    }
}

// The same sums four columns at a time.
void SumColumnsVector(const cRGBABlock* source, const cAxisTaps& rows, float* sums) {
    const int32_t w = source->mWidth;
    const cRGBAPixel* rowStart[kLanczosTaps];
    for (int32_t r = 0; r < rows.count; ++r)
        rowStart[r] = source->Row(rows.index[r]);
    const __m128i zero = _mm_setzero_si128();
    int32_t c = 0;
    for (; c + 4 <= w; c += 4) {
        __m128 s0 = _mm_setzero_ps();
        __m128 s1 = _mm_setzero_ps();
        __m128 s2 = _mm_setzero_ps();
        __m128 s3 = _mm_setzero_ps();
        for (int32_t r = 0; r < rows.count; ++r) {
            const __m128 weight = _mm_set1_ps(rows.weight[r]);
            const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rowStart[r] + c));
            const __m128i lo = _mm_unpacklo_epi8(four, zero);
            const __m128i hi = _mm_unpackhi_epi8(four, zero);
            s0 = _mm_add_ps(s0, _mm_mul_ps(weight, _mm_cvtepi32_ps(_mm_unpacklo_epi16(lo, zero))));
            s1 = _mm_add_ps(s1, _mm_mul_ps(weight, _mm_cvtepi32_ps(_mm_unpackhi_epi16(lo, zero))));
            s2 = _mm_add_ps(s2, _mm_mul_ps(weight, _mm_cvtepi32_ps(_mm_unpacklo_epi16(hi, zero))));
            s3 = _mm_add_ps(s3, _mm_mul_ps(weight, _mm_cvtepi32_ps(_mm_unpackhi_epi16(hi, zero))));
        }
        float* out = sums + 4 * (kResamplePad + c);
        _mm_storeu_ps(out, s0);
        _mm_storeu_ps(out + 4, s1);
        _mm_storeu_ps(out + 8, s2);
        _mm_storeu_ps(out + 12, s3);
    }
    for (; c < w; ++c) {
        __m128 s = _mm_setzero_ps();
        for (int32_t r = 0; r < rows.count; ++r)
            s = _mm_add_ps(s, _mm_mul_ps(_mm_set1_ps(rows.weight[r]), PixelToFloats(rowStart[r][c])));
        _mm_storeu_ps(sums + 4 * (kResamplePad + c), s);
    }
}

// The kept columns outside the source, by the edge rule of x (zero columns stay as set up).
template <eEdge tX> void FillPads(float* sums, int32_t w) {
    if constexpr (tX == kEdgeClear)
        return;
    for (int32_t i = 0; i < kResamplePad; ++i) {
        int32_t left;
        int32_t right;
        if constexpr (tX == kEdgeClamp) {
            left = 0;
            right = w - 1;
        } else {
            left = (((i - kResamplePad) % w) + w) % w;
            right = i % w;
        }
        std::memcpy(sums + 4 * i, sums + 4 * (kResamplePad + left), 4 * sizeof(float));
        std::memcpy(sums + 4 * (kResamplePad + w + i), sums + 4 * (kResamplePad + right), 4 * sizeof(float));
    }
}

template <eEdge tX, eEdge tY>
void ResampleRows(const cRGBABlock* source, cRGBABlock* destination, int32_t first, int32_t last) {
    if (destination == nullptr || destination->mPixels == nullptr || destination->mWidth <= 0)
        return;
    const int32_t dw = destination->mWidth;
    if (!nSampling::Usable(source)) {
        for (int32_t y = first; y <= last; ++y)
            std::fill(destination->Row(y), destination->Row(y) + dw, nSampling::kClear);
        return;
    }
    const int32_t w = source->mWidth;
    const int32_t h = source->mHeight;
    const double rx = double(w) / double(dw);
    const double ry = double(h) / double(destination->mHeight);
    constexpr int32_t hw = kWidestHalfWidth;
    const bool vector = nOS::UseSSE();
    constexpr bool kBothClear = tX == kEdgeClear && tY == kEdgeClear;
    // A 1 x 1 source reads as its pixel everywhere through the TileX and TileY bilinear kernels.
    const bool onePixelTiled = tX != tY && w == 1 && h == 1;

    // Per-thread scratch, grown as needed: the destination columns' positions and windows, and the column sums.
    thread_local std::vector<cColumn> tColumns;
    thread_local std::vector<float> tSums;
    tColumns.resize(size_t(dw));
    tSums.assign(size_t(w + 2 * kResamplePad) * 4, 0.0f);
    double sx = rx * 0.5;
    for (int32_t x = 0; x < dw; ++x) {
        cColumn& column = tColumns[size_t(x)];
        column.x = sx;
        column.bilinearInside = SplitBilinear<tX, kBothClear>(sx, w, vector, &column.bilinear);
        if (!LanczosAxis(sx - 8.5, w, tX, &column.origin, &column.phase) || column.origin + 8 - hw < -kResamplePad ||
            column.origin + 8 + hw > w + kResamplePad)
            column.origin = kOwnPath;
        sx += rx;
    }
    float* sums = tSums.data();

    for (int32_t y = first; y <= last; ++y) {
        cRGBAPixel* out = destination->Row(y);
        const double sy = (double(y) + 0.5) * ry;
        int32_t iy;
        int32_t py;
        if (!LanczosAxis(sy - 8.5, h, tY, &iy, &py)) {
            for (int32_t x = 0; x < dw; ++x)
                out[x] = SampleOfRule<tX, tY>(source, tColumns[size_t(x)].x, sy);
            continue;
        }
        nBilinear::cAxis bilinearRow = {-1, -1, 0.0};
        const bool bilinearRowInside = SplitBilinear<tY, kBothClear>(sy, h, vector, &bilinearRow);
        cAxisTaps rows;
        ResolveTaps(iy, gLanczosWeights[kWidest][py], 8 - hw, 7 + hw, h, tY, &rows);
        if (vector)
            SumColumnsVector(source, rows, sums);
        else
            SumColumnsPlain(source, rows, sums);
        FillPads<tX>(sums, w);

        for (int32_t x = 0; x < dw; ++x) {
            const cColumn& column = tColumns[size_t(x)];
            cRGBAPixel bilinear = nSampling::kClear;
            if (onePixelTiled)
                bilinear = BilinearOfRule<tX, tY>(source, column.x, sy);
            else if (!column.bilinearInside || !bilinearRowInside)
                bilinear = nSampling::kClear;
            else if (kBothClear && vector)
                bilinear = nBilinear::BlendVector(source, column.bilinear, bilinearRow);
            else
                bilinear = nBilinear::BlendPlain(source, column.bilinear, bilinearRow, kBothClear ? 1e-5 : 0.0);
            if (bilinear.a < 2) {
                out[x] = bilinear;
                continue;
            }
            if (column.origin == kOwnPath) {
                out[x] = SampleOfRule<tX, tY>(source, column.x, sy);
                continue;
            }
            const float* weights = gLanczosWeights[kWidest][column.phase];
            const float* window = sums + 4 * (kResamplePad + column.origin);
            cRGBAPixel summed;
            if (vector) {
                __m128 s = _mm_setzero_ps();
                for (int32_t k = 8 - hw; k <= 7 + hw; ++k)
                    s = _mm_add_ps(s, _mm_mul_ps(_mm_set1_ps(weights[k]), _mm_loadu_ps(window + 4 * k)));
                summed = LimitRounded(s);
            } else {
                float s[4] = {0.0f, 0.0f, 0.0f, 0.0f};
                for (int32_t k = 8 - hw; k <= 7 + hw; ++k)
                    for (int32_t ch = 0; ch < 4; ++ch)
                        s[ch] += weights[k] * window[4 * k + ch];
                summed = LimitTruncated(s);
            }
            out[x] = FinishLanczos(summed, bilinear.a);
        }
    }
}

// Runs the job on the two images; a destination that is the source itself is resized from a copy.
template <class tJob> void RunJob(const cRGBABlock* source, cRGBABlock* destination) {
    if (source == nullptr || destination == nullptr)
        return;
    if (source == destination) {
        const cRGBABlock copy = cRGBABlock::CopyConstruct(*source);
        tJob job(&copy, destination);
        job.Run();
        return;
    }
    tJob job(source, destination);
    job.Run();
}

} // namespace

namespace nImage8 {

void cResampleRows::Run() {
    if (mDestination == nullptr || mDestination->mHeight <= 0)
        return;
    mRowsPerBand = nRowBands::RowsPerBand(mDestination->mHeight);
    RunParallel(0, nRowBands::BandCount(mDestination->mHeight, mRowsPerBand) - 1);
}

void cResampleRows::ProcessRange(int32_t, int32_t) {
    nRowBands::TakeBands(*this, 0, mDestination->mHeight - 1, mRowsPerBand,
                         [&](int32_t top, int32_t bottom) { DrawRows(top, bottom); });
}

template <eResampleEdges tEdges> void cResampleWith<tEdges>::DrawRows(int32_t first, int32_t last) {
    if constexpr (tEdges == eResampleEdges::kClear)
        ResampleRows<kEdgeClear, kEdgeClear>(mSource, mDestination, first, last);
    else if constexpr (tEdges == eResampleEdges::kMirror)
        ResampleRows<kEdgeClamp, kEdgeClamp>(mSource, mDestination, first, last);
    else if constexpr (tEdges == eResampleEdges::kTile)
        ResampleRows<kEdgeTile, kEdgeTile>(mSource, mDestination, first, last);
    else if constexpr (tEdges == eResampleEdges::kTileX)
        ResampleRows<kEdgeTile, kEdgeClear>(mSource, mDestination, first, last);
    else
        ResampleRows<kEdgeClear, kEdgeTile>(mSource, mDestination, first, last);
}

template class cResampleWith<eResampleEdges::kClear>;
template class cResampleWith<eResampleEdges::kMirror>;
template class cResampleWith<eResampleEdges::kTile>;
template class cResampleWith<eResampleEdges::kTileX>;
template class cResampleWith<eResampleEdges::kTileY>;

} // namespace nImage8

void ResampleInto(const cRGBABlock* source, cRGBABlock* destination) {
    RunJob<nImage8::cResample>(source, destination);
}

void ResampleIntoMirror(const cRGBABlock* source, cRGBABlock* destination) {
    RunJob<nImage8::cResampleMirror>(source, destination);
}

void ResampleIntoTile(const cRGBABlock* source, cRGBABlock* destination) {
    RunJob<nImage8::cResampleTile>(source, destination);
}

void ResampleIntoTileX(const cRGBABlock* source, cRGBABlock* destination) {
    RunJob<nImage8::cResampleTileX>(source, destination);
}

void ResampleIntoTileY(const cRGBABlock* source, cRGBABlock* destination) {
    RunJob<nImage8::cResampleTileY>(source, destination);
}
