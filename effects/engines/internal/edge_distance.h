#pragma once
// What the bevel and bomber engines share: a distance plane built by stamping a distance kernel on the edges of an
// image's opaque parts, and the mean of a plane over a disc (an ellipse on non-square pixels).
#include <cstdint>
#include <memory>
#include <vector>

class cRGBABlock;

namespace nRender8 {

// The distance kernel: n x n cells with n = 2 ceil(radius); the cell in row i and column j holds full when
// dx^2 + dy^2 >= radius^2 (dx = j + 0.5 - n/2, dy = (i + 0.5 - n/2) x aspect), else trunc(full / radius x
// sqrt(dx^2 + dy^2)). Empty for a radius that is not positive. Only the cells that a stamp centred on a corner of a
// width x height plane can reach are kept (columns first .. first + columns - 1, rows likewise), so that a radius far
// beyond the image costs no more than the image; empty when even that cannot be allocated.
struct cDistanceKernel {
    int32_t size = 0;
    int32_t firstColumn = 0;
    int32_t columns = 0;
    int32_t firstRow = 0;
    int32_t rows = 0;
    std::unique_ptr<int32_t[]> cells;

    cDistanceKernel(double radius, double aspect, int32_t full, int32_t width, int32_t height);
    int32_t At(int32_t kx, int32_t ky) const {
        return cells[size_t(ky - firstRow) * size_t(columns) + size_t(kx - firstColumn)];
    }
};

// Lowers plane (width x height values, row after row) to the kernel stamped on every edge corner of the source: every
// 2 x 2 block (x, y) .. (x + 1, y + 1) with x = 0 .. width - 3 that holds both covered and uncovered pixels, and on
// the last row every pair (x, y), (x + 1, y) with exactly one covered pixel; the kernel is centred on the corner
// point (x + 1, y + 1) and clipped to the plane. covered(pixel) tells which pixels count as covered.
template <typename tSample, typename tCovered>
void StampEdges(const cRGBABlock& source, tSample* plane, const cDistanceKernel& kernel, tCovered covered);

// The smoothing disc of radius r (rx = r, ry = r / aspect): one run {length, start column} per row, the first run of
// cells with sqrt((j + 0.5 - w/2)^2 + ((i + 0.5 - h/2) x aspect)^2) <= r, w/2 and h/2 being integer halves.
struct cDisc {
    int32_t width = 0;
    int32_t height = 0;
    int32_t cells = 0;
    std::vector<int32_t> length;
    std::vector<int32_t> start;

    cDisc(double radius, double aspect);
};

// One row of the disc mean: out[x] = (sum of plane over the disc centred on (x, y), coordinates clamped to the
// plane) / cells, integer division, carried as a running sum along the row.
template <typename tIn, typename tOut>
void DiscMeanRow(const cDisc& disc, const tIn* plane, int32_t width, int32_t height, int32_t y, tOut* out);

} // namespace nRender8

#include "effects/engines/internal/edge_distance_impl.h"
