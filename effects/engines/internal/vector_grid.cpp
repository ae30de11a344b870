#include "effects/engines/internal/vector_grid.h"

#include <cmath>

namespace nRender8 {

void cGridKernel::Build() {
    const float pi = 3.1415927410125732f;
    for (int32_t p = 0; p < 256; ++p) {
        double w[6];
        float sum = 0.0f;
        for (int32_t k = 0; k < 6; ++k) {
            const double t = double(float(k - 3) - float(p) / 256.0f);
            if (t == 0.0) {
                w[k] = 1.0;
            } else {
                const double a = double(pi) * t;
                w[k] = (double(0.42f) + 0.5 * std::cos(a / 3.0) + double(0.08f) * std::cos(2.0 * a / 3.0)) *
                       std::sin(a) / a;
            }
            sum += float(w[k]);
        }
        const double scale = 1.0 / double(sum);
        for (int32_t k = 0; k < 6; ++k)
            weights[p][k] = w[k] * scale;
    }
}

namespace {

// A node index reflected into 0 .. n - 1 without repeating the edge node.
inline int32_t GridMirror(int32_t i, int32_t n) {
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
    return mirror == 1 && first > -6 && first < n ? 1 : 0;
}

// The first node and the phase of a grid coordinate; false when it is no number or far outside.
inline bool GridTap(double g, int32_t& first, int32_t& phase) {
    const double u = g - 3.0;
    if (!(u > -1e9 && u < 1e9))
        return false;
    const double f = std::floor(u);
    first = int32_t(f);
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
