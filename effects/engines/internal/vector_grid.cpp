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

} // namespace

cGridVector InterpolateGridVector(const cGridKernel& kernel, const cGridVector* grid, int32_t cols, int32_t rows,
                                  int32_t mirror, double gx, double gy) {
    if (cols < 2 || rows < 2 || !std::isfinite(gx) || !std::isfinite(gy))
        return {0.0, 0.0};
    const double u = gx - 3.0;
    const double v = gy - 3.0;
    const double fx = std::floor(u);
    const double fy = std::floor(v);
    if (fx <= -6.0 || fy <= -6.0 || fx >= cols || fy >= rows)
        return {0.0, 0.0};
    const int32_t x0 = int32_t(fx);
    const int32_t y0 = int32_t(fy);
    const double* wx = kernel.weights[int32_t((u - fx) * 256.0) & 255];
    const double* wy = kernel.weights[int32_t((v - fy) * 256.0) & 255];
    cGridVector sum{0.0, 0.0};
    if (x0 >= 0 && y0 >= 0 && x0 + 6 <= cols && y0 + 6 <= rows) {
        for (int32_t j = 0; j < 6; ++j) {
            const cGridVector* row = grid + int64_t(y0 + j) * cols + x0;
            double rx = 0.0, ry = 0.0;
            for (int32_t k = 0; k < 6; ++k) {
                rx += wx[k] * row[k].dx;
                ry += wx[k] * row[k].dy;
            }
            sum.dx += wy[j] * rx;
            sum.dy += wy[j] * ry;
        }
        return sum;
    }
    if (mirror != 1)
        return {0.0, 0.0};
    int32_t columns[6];
    for (int32_t k = 0; k < 6; ++k)
        columns[k] = GridMirror(x0 + k, cols);
    for (int32_t j = 0; j < 6; ++j) {
        const cGridVector* row = grid + int64_t(GridMirror(y0 + j, rows)) * cols;
        double rx = 0.0, ry = 0.0;
        for (int32_t k = 0; k < 6; ++k) {
            rx += wx[k] * row[columns[k]].dx;
            ry += wx[k] * row[columns[k]].dy;
        }
        sum.dx += wy[j] * rx;
        sum.dy += wy[j] * ry;
    }
    return sum;
}

} // namespace nRender8
