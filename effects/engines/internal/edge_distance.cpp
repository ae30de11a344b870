/*
 * Precomputes the two shapes that the templates apply to a plane: a grid of distances for
 * StampEdges and a list of row runs for DiscMeanRow. The work is done once in the constructors,
 * and the templates then only read the tables. A kernel that cannot be built keeps size 0, which
 * StampEdges takes as nothing to do; a disc must have a non-zero cells before DiscMeanRow can
 * divide by it.
 */
#include "effects/engines/internal/edge_distance.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace nRender8 {

cDistanceKernel::cDistanceKernel(double radius, double aspect, int32_t full, int32_t width, int32_t height) {
    // The negated comparison also turns away NaN, and the upper limit keeps size within int32_t.
    if (!(radius > 0.0) || radius > 1e6 || width <= 0 || height <= 0)
        return;
    size = 2 * int32_t(std::ceil(radius));
    // Corners lie at columns 1 .. width - 2 and rows 1 .. height, so kernel column kx lands at an offset kx - n/2
    // within -(width - 2) .. width - 2 of its corner and kernel row ky within -height .. height - 2.
    const int32_t half = size / 2;
    // With radius 10 and a plane 5 wide, half is 10, firstColumn 6 and columns 14 - 6 = 8, so 8 of
    // the 20 columns are stored.
    firstColumn = std::max(0, half - (width - 1));
    columns = std::min(size, half + width - 1) - firstColumn;
    firstRow = std::max(0, half - height);
    rows = std::min(size, half + height - 1) - firstRow;
    if (columns <= 0 || rows <= 0) {
        size = 0;
        return;
    }
    cells.reset(new (std::nothrow) int32_t[size_t(columns) * size_t(rows)]);
    if (!cells) {
        size = 0;
        return;
    }
    for (int32_t i = firstRow; i < firstRow + rows; ++i) {
        const double dy = (i + 0.5 - half) * aspect;
        int32_t* row = cells.get() + size_t(i - firstRow) * size_t(columns);
        for (int32_t j = firstColumn; j < firstColumn + columns; ++j) {
            const double dx = j + 0.5 - half;
            const double d2 = dx * dx + dy * dy;
            row[j - firstColumn] = d2 >= radius * radius ? full : int32_t(full / radius * std::sqrt(d2));
        }
    }
}

cDisc::cDisc(double radius, double aspect) {
    if (!(radius >= 0.0) || radius > 16384.0 || !(aspect > 0.0))
        return;
    width = 2 * int32_t(std::ceil(radius)) + 1;
    const double ry = radius / aspect;
    if (!(ry <= 16384.0))
        return;
    height = 2 * int32_t(std::ceil(ry)) + 1;
    length.assign(size_t(height), 0);
    start.assign(size_t(height), 0);
    const int32_t halfWidth = width / 2;
    const int32_t halfHeight = height / 2;
    for (int32_t i = 0; i < height; ++i) {
        // Cells are measured at their middles from an integer half, so the disc is centred on a
        // cell corner. Radius 1 gives 3 x 3 cells with offsets -0.5, 0.5 and 1.5: rows 0 and 1 get
        // start 0 and length 2, row 2 gets start 3 and length 0, and cells is 4.
        const double dy = (i + 0.5 - halfHeight) * aspect;
        int32_t j = 0;
        auto inside = [&](int32_t column) {
            const double dx = column + 0.5 - halfWidth;
            return std::sqrt(dx * dx + dy * dy) <= radius;
        };
        while (j < width && !inside(j))
            ++j;
        start[size_t(i)] = j;
        while (j < width && inside(j))
            ++j;
        length[size_t(i)] = j - start[size_t(i)];
        cells += length[size_t(i)];
    }
}

} // namespace nRender8
