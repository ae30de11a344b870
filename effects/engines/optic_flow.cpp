/*
 * Warps an image by reading each written pixel from a displaced position in the source.
 * RenderOpticFlow checks its arguments and runs a cOpticFlow, whose constructor prepares the
 * kernel and the column taps that the row work then shares. ProcessRange interpolates a row of
 * displacements from the grid, turns them into source positions and samples those, in one batch
 * where the border mode cannot matter and pixel by pixel elsewhere. Positions count pixel centres
 * at half units, so the centre of column 0 is 0.5.
 */
#include "effects/engines/optic_flow.h"

#include <immintrin.h>

#include <memory>
#include <vector>

#include "foundation/system_info.h"
#include "image/point_sampling.h"
#include "image/sinc_sampling.h"

namespace nRender8 {

namespace {

// xs[x] = x + 0.5 + dx[x] and ys[x] = y + 0.5 + dy[x] for the columns first .. width - 1 of the row; true when every
// one is a number with 0.5 <= xs <= right and 0.5 <= ys <= bottom.
bool OpticFlowPositions(const double* dx, const double* dy, int32_t y, int32_t first, int32_t width, double right,
                        double bottom, double* xs, double* ys) {
    // A position that is no number fails the comparisons and so clears the flag; the loop still
    // runs on, because the caller needs the positions of the whole row.
    bool inside = true;
    for (int32_t x = first; x < width; ++x) {
        const double sx = x + 0.5 + dx[x];
        const double sy = y + 0.5 + dy[x];
        xs[x] = sx;
        ys[x] = sy;
        inside = inside && sx >= 0.5 && sx <= right && sy >= 0.5 && sy <= bottom;
    }
    return inside;
}

// The same four positions a lane at a time (the same sums, so the same bits).
__attribute__((target("avx2"))) bool OpticFlowPositionsAvx2(const double* dx, const double* dy, int32_t y,
                                                           int32_t width, double right, double bottom, double* xs,
                                                           double* ys) {
    const __m256d half = _mm256_set1_pd(0.5);
    const __m256d rightEdge = _mm256_set1_pd(right);
    const __m256d bottomEdge = _mm256_set1_pd(bottom);
    const __m256d rowCentre = _mm256_set1_pd(y + 0.5);
    // Starts with all bits set, so that a lane stays true until one of its comparisons fails.
    __m256d inside = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
    int32_t x = 0;
    for (; x + 4 <= width; x += 4) {
        // _mm256_set_pd takes the highest lane first, so x lands in the lowest lane, matching the
        // order of the loads and stores.
        const __m256d column = _mm256_add_pd(_mm256_set_pd(x + 3, x + 2, x + 1, x), half);
        const __m256d sx = _mm256_add_pd(column, _mm256_loadu_pd(dx + x));
        const __m256d sy = _mm256_add_pd(rowCentre, _mm256_loadu_pd(dy + x));
        _mm256_storeu_pd(xs + x, sx);
        _mm256_storeu_pd(ys + x, sy);
        // Ordered comparisons: a position that is no number fails them.
        inside = _mm256_and_pd(inside, _mm256_and_pd(_mm256_cmp_pd(sx, half, _CMP_GE_OQ),
                                                     _mm256_cmp_pd(sx, rightEdge, _CMP_LE_OQ)));
        inside = _mm256_and_pd(inside, _mm256_and_pd(_mm256_cmp_pd(sy, half, _CMP_GE_OQ),
                                                     _mm256_cmp_pd(sy, bottomEdge, _CMP_LE_OQ)));
    }
    // Finishes the columns that fill no whole lane group: at width 10 the loop covers 0 to 7 and
    // this call 8 and 9. It is called before the && below because it also writes positions, which
    // a short circuit would skip.
    const bool rest = OpticFlowPositions(dx, dy, y, x, width, right, bottom, xs, ys);
    return _mm256_movemask_pd(inside) == 0xF && rest;
}

// Asks the processor once and keeps the answer. The AVX2 function must not be called without it,
// as its instructions would fault on a processor that lacks them.
bool OpticFlowHasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

} // namespace

// The scales are pixels per grid cell, 300 columns over 4 nodes giving 100, so cols and rows must
// be at least 2 to keep the divisors above zero.
cOpticFlow::cOpticFlow(const cGridVector* grid, int32_t cols, int32_t rows, const cRGBABlock* source,
                       cRGBABlock* destination, int32_t field, int32_t mirror, int32_t border, bool highQuality)
    : cRowEngine(destination), mGrid(grid), mCols(cols), mRows(rows),
      mScaleX(double(destination->Width()) / double(cols - 1)),
      mScaleY(double(destination->Height()) / double(rows - 1)), mSource(source), mField(field), mMirror(mirror),
      mBorder(border), mHighQuality(highQuality) {
    // The kernel comes first, since the taps are worked out from it.
    mKernel.Build();
    mTaps.Build(mKernel, cols, mirror, mScaleX, destination->Width());
}

cGridVector cOpticFlow::InterpolateVector(double gx, double gy) const {
    return InterpolateGridVector(mKernel, mGrid, mCols, mRows, mMirror, gx, gy);
}

cRGBAPixel cOpticFlow::SampleAt(double x, double y, bool inside) const {
    // Inside positions use the plain sampler whatever the border mode. An outside position with an
    // unknown mode does not get here, because ProcessRange skips it.
    const int32_t mode = inside ? kOpticFlowTransparent : mBorder;
    if (mHighQuality)
        return mode == kOpticFlowClamp ? SampleBlackmanClamp(mSource, x, y)
               : mode == kOpticFlowTile ? SampleBlackmanTile(mSource, x, y)
                                        : SampleBlackman(mSource, x, y);
    return mode == kOpticFlowClamp ? SampleBilinearClamp(mSource, x, y)
           : mode == kOpticFlowTile ? SampleBilinearTile(mSource, x, y)
                                    : SampleBilinear(mSource, x, y);
}

void cOpticFlow::ProcessRange(int32_t first, int32_t last) {
    cRGBABlock* destination = Image();
    const int32_t width = destination->Width();
    // The centre of the last column: width 8 gives 7.5, so positions from 0.5 to 7.5 count as
    // inside.
    const double right = width - 0.5;
    const double bottom = destination->Height() - 0.5;
    const bool writesOutside = mBorder == kOpticFlowTransparent || mBorder == kOpticFlowClamp ||
                               mBorder == kOpticFlowTile;
    // The interpolator and the row buffers belong to this call, so ranges running at the same time
    // share no scratch memory.
    cGridRowInterpolator vectors(mKernel, mGrid, mCols, mRows, mMirror);
    std::vector<double> dx(static_cast<size_t>(width)), dy(static_cast<size_t>(width));
    std::vector<double> xs(static_cast<size_t>(width)), ys(static_cast<size_t>(width));
    for (int32_t y = first; y <= last; ++y) {
        if (!RowInField(y, mField))
            continue;
        cRGBAPixel* out = &destination->At(0, y);
        // The row's centre in grid units: with height 100 and 5 grid rows a cell is 25 pixels, so
        // y = 37 gives 1.5, halfway between nodes 1 and 2.
        vectors.SetRow((y + 0.5) / mScaleY);
        vectors.RowAt(mTaps, dx.data(), dy.data());
        const bool allInside = nOS::UseSSE() && OpticFlowHasAvx2()
                                   ? OpticFlowPositionsAvx2(dx.data(), dy.data(), y, width, right, bottom,
                                                            xs.data(), ys.data())
                                   : OpticFlowPositions(dx.data(), dy.data(), y, 0, width, right, bottom, xs.data(),
                                                        ys.data());
        // Bilinear reads inside (and, transparent outside, everywhere) in one batch, the same bytes as one read each.
        const bool batch = !mHighQuality && (allInside || mBorder == kOpticFlowTransparent);
        if (batch) {
            SampleBilinearPoints(mSource, xs.data(), ys.data(), out, width);
            continue;
        }
        for (int32_t x = 0; x < width; ++x) {
            const double sx = xs[size_t(x)];
            const double sy = ys[size_t(x)];
            // Repeats the test of OpticFlowPositions for the single pixel, as the row's flag does
            // not tell which one was outside.
            const bool inside = sx >= 0.5 && sx <= right && sy >= 0.5 && sy <= bottom;
            if (!inside && !writesOutside)
                continue;
            out[x] = SampleAt(sx, sy, inside);
        }
    }
}

void RenderOpticFlow(const cGridVector* grid, int32_t cols, int32_t rows, const cRGBABlock* source,
                     cRGBABlock* destination, int32_t field, int32_t mirror, int32_t border, bool highQuality) {
    // The same image twice is refused because a row may read source rows that another row has
    // already overwritten.
    if (grid == nullptr || source == nullptr || destination == nullptr || source == destination || cols < 2 ||
        rows < 2 || !source->HasPixels() || !destination->HasPixels() || source->Width() != destination->Width() ||
        source->Height() != destination->Height())
        return;
    const auto engine = std::make_unique<cOpticFlow>(grid, cols, rows, source, destination, field, mirror, border,
                                                     highQuality);
    engine->Run();
}

} // namespace nRender8
