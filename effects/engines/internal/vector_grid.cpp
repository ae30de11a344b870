/*
 * Reads 2D vectors from a coarse grid at fractional positions by weighting a 6 x 6 window of nodes
 * with a precomputed kernel table. One path evaluates a single point; the other takes the vertical
 * sums of the grid columns once per row, then combines six of them per position. Both sum
 * vertically first and horizontally second in the same tap order, which keeps their results
 * bit-identical. For whole rows the horizontal taps are prepared beforehand, with neighbouring
 * positions grouped so that AVX2 can take four at once.
 */
#include "effects/engines/internal/vector_grid.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>

#include "foundation/system_info.h"

namespace nRender8 {

// Row p holds the weights for a point p / 256 past a node, and tap 3 is that node: for p = 64, tap
// 3 has t = -0.25 and tap 4 has t = 0.75. The table must be built before an interpolation reads
// it.
void cGridKernel::Build() {
    const float pi = 3.1415927410125732f;
    for (int32_t p = 0; p < 256; ++p) {
        double w[6];
        float sum = 0.0f;
        for (int32_t k = 0; k < 6; ++k) {
            const double t = double(float(k - 3) - float(p) / 256.0f);
            // Phase 0, tap 3 gives t = 0, where sin(a) / a would be 0 / 0; the limit is 1.
            if (t == 0.0) {
                w[k] = 1.0;
            } else {
                const double a = double(pi) * t;
                w[k] = (double(0.42f) + 0.5 * std::cos(a / 3.0) + double(0.08f) * std::cos(2.0 * a / 3.0)) *
                       std::sin(a) / a;
            }
            sum += float(w[k]);
        }
        // The sum is kept in single precision but divided in double; changing either alters the
        // low bits of the weights.
        const double scale = 1.0 / double(sum);
        for (int32_t k = 0; k < 6; ++k)
            weights[p][k] = w[k] * scale;
    }
}

namespace {

// A node index reflected into 0 .. n - 1 without repeating the edge node.
inline int32_t GridMirror(int32_t i, int32_t n) {
    // Needs n of at least 2, because the remainder divides by n - 1. The remainder of a negative i
    // is zero or negative, so negating it lands in the grid: with n = 5, -1 gives 1 and -2 gives
    // 2, while 5 gives 3.
    if (i < 0)
        return -(i % (n - 1));
    if (i >= n)
        return n - (i % (n - 1)) - 1;
    return i;
}

// The weighted sum of six rows of one grid column (rows already mirrored into the grid).
inline cGridVector GridColumnSum(const cGridVector* grid, int32_t cols, int32_t column, const int32_t* rowIndex,
                                 const double* wy) {
    cGridVector sum{0.0, 0.0};
    for (int32_t j = 0; j < 6; ++j) {
        const cGridVector& node = grid[int64_t(rowIndex[j]) * cols + column];
        sum.dx += wy[j] * node.dx;
        sum.dy += wy[j] * node.dy;
    }
    return sum;
}

// Where a window of six nodes from `first` stands against a grid of n nodes: 2 inside, 1 usable with mirroring,
// 0 not usable.
inline int32_t GridWindow(int32_t first, int32_t n, int32_t mirror) {
    if (first >= 0 && first + 6 <= n)
        return 2;
    // With first > -6 the window's last node, first + 5, is at least 0, so the window still
    // touches the grid. For n = 8 with mirroring, 0 to 2 are inside, and -5 to -1 and 3 to 7 need
    // reflection.
    return mirror == 1 && first > -6 && first < n ? 1 : 0;
}

// The first node and the phase of a grid coordinate; false when it is no number or far outside.
inline bool GridTap(double g, int32_t& first, int32_t& phase) {
    const double u = g - 3.0;
    // The negated range also turns away NaN. The bound keeps the conversion to int32_t and the
    // later first + 6 from overflowing.
    if (!(u > -1e9 && u < 1e9))
        return false;
    const double f = std::floor(u);
    first = int32_t(f);
    // For g = 10.25, u is 7.25, so first is 7, the phase is 64 and tap 3 falls on node 10. The
    // floor keeps the fraction nonnegative for negative u, and the mask keeps the phase within the
    // table's 256 rows.
    phase = int32_t((u - f) * 256.0) & 255;
    return true;
}

} // namespace

cGridVector InterpolateGridVector(const cGridKernel& kernel, const cGridVector* grid, int32_t cols, int32_t rows,
                                  int32_t mirror, double gx, double gy) {
    int32_t x0 = 0, y0 = 0, px = 0, py = 0;
    if (cols < 2 || rows < 2 || !GridTap(gx, x0, px) || !GridTap(gy, y0, py))
        return {0.0, 0.0};
    const int32_t across = GridWindow(x0, cols, mirror);
    const int32_t down = GridWindow(y0, rows, mirror);
    if (across == 0 || down == 0 || ((across == 1 || down == 1) && mirror != 1))
        return {0.0, 0.0};
    int32_t rowIndex[6];
    for (int32_t j = 0; j < 6; ++j)
        rowIndex[j] = GridMirror(y0 + j, rows);
    const double* wx = kernel.weights[px];
    const double* wy = kernel.weights[py];
    cGridVector sum{0.0, 0.0};
    for (int32_t k = 0; k < 6; ++k) {
        const cGridVector column = GridColumnSum(grid, cols, GridMirror(x0 + k, cols), rowIndex, wy);
        sum.dx += wx[k] * column.dx;
        sum.dy += wx[k] * column.dy;
    }
    return sum;
}

// Holds the kernel by reference and the grid by pointer, so both must outlive the interpolator.
// Until SetRow finds a usable row, reads give (0, 0).
cGridRowInterpolator::cGridRowInterpolator(const cGridKernel& kernel, const cGridVector* grid, int32_t cols,
                                           int32_t rows, int32_t mirror)
    : mKernel(kernel), mGrid(grid), mCols(cols), mRows(rows), mMirror(mirror),
      mColumnSums(size_t(cols > 0 ? cols : 0)) {}

void cGridRowInterpolator::SetRow(double gy) {
    int32_t y0 = 0, py = 0;
    mRowUsable = mCols >= 2 && mRows >= 2 && GridTap(gy, y0, py);
    const int32_t down = mRowUsable ? GridWindow(y0, mRows, mMirror) : 0;
    mRowUsable = down != 0;
    mRowInside = down == 2;
    // An unusable row leaves the previous row's column sums in place; the cleared flag is what
    // stops At and RowAt from reading them.
    if (!mRowUsable)
        return;
    int32_t rowIndex[6];
    for (int32_t j = 0; j < 6; ++j)
        rowIndex[j] = GridMirror(y0 + j, mRows);
    for (int32_t c = 0; c < mCols; ++c)
        mColumnSums[size_t(c)] = GridColumnSum(mGrid, mCols, c, rowIndex, mKernel.weights[py]);
}

cGridVector cGridRowInterpolator::At(double gx) const {
    int32_t x0 = 0, px = 0;
    if (!mRowUsable || !GridTap(gx, x0, px))
        return {0.0, 0.0};
    const int32_t across = GridWindow(x0, mCols, mMirror);
    if (across == 0 || ((across == 1 || !mRowInside) && mMirror != 1))
        return {0.0, 0.0};
    const double* wx = mKernel.weights[px];
    cGridVector sum{0.0, 0.0};
    for (int32_t k = 0; k < 6; ++k) {
        const cGridVector& column = mColumnSums[size_t(GridMirror(x0 + k, mCols))];
        sum.dx += wx[k] * column.dx;
        sum.dy += wx[k] * column.dy;
    }
    return sum;
}

} // namespace nRender8

namespace nRender8 {

// Can be called again to rebuild, since all five lists are reset first. Weights are stored tap by
// tap, so four neighbouring positions of one tap lie side by side in memory for a vector load.
void cGridColumnTaps::Build(const cGridKernel& kernel, int32_t cols, int32_t mirror, double scale, int32_t count) {
    runs.clear();
    unusable.clear();
    mirrored.clear();
    weights.assign(size_t(count) * 6, 0.0);
    standing.assign(size_t(count), 0);
    for (int32_t k = 0; k < count; ++k) {
        int32_t x0 = 0, px = 0;
        // A scale of 0 makes the coordinate infinite, which GridTap refuses, so the position keeps
        // standing 0.
        if (cols >= 2 && GridTap((k + 0.5) / scale, x0, px))
            standing[size_t(k)] = uint8_t(GridWindow(x0, cols, mirror));
        if (standing[size_t(k)] == 0) {
            unusable.push_back(k);
            continue;
        }
        if (standing[size_t(k)] == 1)
            mirrored.push_back(k);
        cRun run{k, k + 1, {}};
        for (int32_t t = 0; t < 6; ++t) {
            run.columns[t] = GridMirror(x0 + t, cols);
            weights[size_t(t) * size_t(count) + size_t(k)] = kernel.weights[px][t];
        }
        // A run grows only while positions are adjacent and read equal columns; an unusable
        // position in between breaks it. With scale 8 and a wide enough grid, positions 24 to 31
        // have coordinates 3.0625 to 3.9375 and form one run starting at node 0, differing only in
        // phase.
        if (!runs.empty() && runs.back().end == k &&
            std::equal(run.columns, run.columns + 6, runs.back().columns))
            runs.back().end = k + 1;
        else
            runs.push_back(run);
    }
}

namespace {

// dx[k], dy[k] for k in [begin, end): the six taps summed in order from 0, tap t's weight at weights[t x count + k].
void GridRunSums(const double* weights, int32_t count, const cGridVector (&columns)[6], int32_t begin, int32_t end,
                 double* dx, double* dy) {
    for (int32_t k = begin; k < end; ++k) {
        double sx = 0.0, sy = 0.0;
        for (int32_t t = 0; t < 6; ++t) {
            const double w = weights[size_t(t) * size_t(count) + size_t(k)];
            sx += w * columns[t].dx;
            sy += w * columns[t].dy;
        }
        dx[k] = sx;
        dy[k] = sy;
    }
}

// The same, four positions a lane each: the same products and sums (no fused multiply-add), so the same bits.
__attribute__((target("avx2"))) void GridRunSumsAvx2(const double* weights, int32_t count,
                                                    const cGridVector (&columns)[6], int32_t begin, int32_t end,
                                                    double* dx, double* dy) {
    int32_t k = begin;
    // Runs may begin at any position, hence the unaligned loads and stores. The up to three
    // positions left over go through the scalar version.
    for (; k + 4 <= end; k += 4) {
        __m256d sx = _mm256_setzero_pd(), sy = _mm256_setzero_pd();
        for (int32_t t = 0; t < 6; ++t) {
            const __m256d w = _mm256_loadu_pd(weights + size_t(t) * size_t(count) + size_t(k));
            sx = _mm256_add_pd(sx, _mm256_mul_pd(w, _mm256_set1_pd(columns[t].dx)));
            sy = _mm256_add_pd(sy, _mm256_mul_pd(w, _mm256_set1_pd(columns[t].dy)));
        }
        _mm256_storeu_pd(dx + k, sx);
        _mm256_storeu_pd(dy + k, sy);
    }
    GridRunSums(weights, count, columns, k, end, dx, dy);
}

bool GridHasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

} // namespace

// Both outputs need room for Count() values. The taps must come from the same kernel and column
// count as this interpolator, because their column numbers index mColumnSums directly.
void cGridRowInterpolator::RowAt(const cGridColumnTaps& taps, double* dx, double* dy) const {
    const int32_t count = taps.Count();
    if (!mRowUsable || (!mRowInside && mMirror != 1)) {
        for (int32_t k = 0; k < count; ++k)
            dx[k] = dy[k] = 0.0;
        return;
    }
    // The positions of a run read the same six column sums: they are summed side by side.
    const bool vector = nOS::UseSSE() && GridHasAvx2();
    for (const cGridColumnTaps::cRun& run : taps.runs) {
        cGridVector columns[6];
        for (int32_t t = 0; t < 6; ++t)
            columns[t] = mColumnSums[size_t(run.columns[t])];
        if (vector)
            GridRunSumsAvx2(taps.weights.data(), count, columns, run.begin, run.end, dx, dy);
        else
            GridRunSums(taps.weights.data(), count, columns, run.begin, run.end, dx, dy);
    }
    // Every position outside the runs, and without mirroring those whose window leaves the grid, give (0, 0).
    for (const int32_t k : taps.unusable)
        dx[k] = dy[k] = 0.0;
    // Taps built with mirroring can also serve an interpolator without it: the border positions
    // are computed with their runs, then overwritten here.
    if (mMirror != 1)
        for (const int32_t k : taps.mirrored)
            dx[k] = dy[k] = 0.0;
}

} // namespace nRender8
