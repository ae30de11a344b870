/*
 * Lowers a plane to the distance from the nearest outline of the covered pixels, and averages a
 * plane over a disc one output row at a time. StampEdges only ever reduces values, so the caller
 * must fill the plane with its starting values first. DiscMeanRow later subtracts samples it added
 * earlier, so out must not overlap the plane it reads. Each of its rows depends on the plane
 * alone, and rows can be computed in any order.
 */
#pragma once
// Template bodies of edge_distance.h.
#include <algorithm>

#include "image/rgba_block.h"

namespace nRender8 {

template <typename tSample, typename tCovered>
void StampEdges(const cRGBABlock& source, tSample* plane, const cDistanceKernel& kernel, tCovered covered) {
    const int32_t width = source.Width();
    const int32_t height = source.Height();
    const int32_t n = kernel.size;
    if (n <= 0 || !kernel.cells)
        return;
    auto stamp = [&](int32_t cx, int32_t cy) {
        // Kernel cell (kx, ky) lands on plane cell (cx - n/2 + kx, cy - n/2 + ky).
        const int32_t left = cx - n / 2;
        const int32_t top = cy - n / 2;
        // Clips the stored kernel cells to the plane: with n = 4 and cx = 1, left is -1, so kernel
        // column 0 would land on plane column -1 and the loop starts at 1 or later.
        const int32_t kx0 = std::max(kernel.firstColumn, -left);
        const int32_t kx1 = std::min(kernel.firstColumn + kernel.columns, width - left);
        const int32_t ky0 = std::max(kernel.firstRow, -top);
        const int32_t ky1 = std::min(kernel.firstRow + kernel.rows, height - top);
        for (int32_t ky = ky0; ky < ky1; ++ky) {
            tSample* row = plane + int64_t(top + ky) * width + left;
            for (int32_t kx = kx0; kx < kx1; ++kx) {
                const int32_t v = kernel.At(kx, ky);
                // Keeping the smaller value makes the order of the stamps irrelevant. The kernel's
                // values must fit tSample, as they are narrowed before the comparison.
                if (tSample(v) < row[kx])
                    row[kx] = tSample(v);
            }
        }
    };
    for (int32_t y = 0; y < height; ++y) {
        const cRGBAPixel* upper = source.Row(y);
        if (y + 1 < height) {
            const cRGBAPixel* lower = source.Row(y + 1);
            // The last corner is at column width - 2, within the range for which cDistanceKernel
            // keeps its cells.
            for (int32_t x = 0; x + 2 < width; ++x) {
                const int32_t count = int32_t(covered(upper[x])) + int32_t(covered(upper[x + 1])) +
                                      int32_t(covered(lower[x])) + int32_t(covered(lower[x + 1]));
                if (count != 0 && count != 4)
                    stamp(x + 1, y + 1);
            }
        } else {
            // There is no row below, so the corner lies on the plane's lower border and only the
            // upper half of the kernel lands.
            for (int32_t x = 0; x + 2 < width; ++x)
                if (covered(upper[x]) != covered(upper[x + 1]))
                    stamp(x + 1, y + 1);
        }
    }
}

template <typename tIn, typename tOut>
void DiscMeanRow(const cDisc& disc, const tIn* plane, int32_t width, int32_t height, int32_t y, tOut* out) {
    auto clampColumn = [width](int32_t x) { return x < 0 ? 0 : x >= width ? width - 1 : x; };
    const int32_t halfWidth = disc.width / 2;
    const int32_t halfHeight = disc.height / 2;
    int64_t sum = 0;
    // The window of column -1.
    for (int32_t d = 0; d < disc.height; ++d) {
        int32_t row = y - halfHeight + d;
        row = row < 0 ? 0 : row >= height ? height - 1 : row;
        const tIn* r = plane + int64_t(row) * width;
        // Starting one column before the plane lets x = 0 slide the window like every other
        // column.
        const int32_t from = -1 + disc.start[size_t(d)] - halfWidth;
        for (int32_t k = 0; k < disc.length[size_t(d)]; ++k)
            sum += r[clampColumn(from + k)];
    }
    for (int32_t x = 0; x < width; ++x) {
        for (int32_t d = 0; d < disc.height; ++d) {
            const int32_t length = disc.length[size_t(d)];
            // An empty run would add and subtract the same column, left - 1, so skipping it leaves
            // the sum unchanged.
            if (length == 0)
                continue;
            int32_t row = y - halfHeight + d;
            row = row < 0 ? 0 : row >= height ? height - 1 : row;
            const tIn* r = plane + int64_t(row) * width;
            const int32_t left = x + disc.start[size_t(d)] - halfWidth;
            // A run of length 3 that now starts at column 5 gains column 7 and loses column 4.
            // Both go through the same clamping as the first window, so the sum stays exact at the
            // borders.
            sum += r[clampColumn(left + length - 1)];
            sum -= r[clampColumn(left - 1)];
        }
        out[x] = tOut(sum / disc.cells);
    }
}

} // namespace nRender8
