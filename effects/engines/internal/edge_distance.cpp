#include "effects/engines/internal/edge_distance.h"

#include <cmath>

namespace nRender8 {

cDistanceKernel::cDistanceKernel(double radius, double aspect, int32_t full) {
    if (!(radius > 0.0) || radius > 16384.0)
        return;
    size = 2 * int32_t(std::ceil(radius));
    cells.resize(size_t(size) * size_t(size));
    const double half = size / 2;
    for (int32_t i = 0; i < size; ++i) {
        const double dy = (i + 0.5 - half) * aspect;
        for (int32_t j = 0; j < size; ++j) {
            const double dx = j + 0.5 - half;
            const double d2 = dx * dx + dy * dy;
            cells[size_t(i) * size + j] = d2 >= radius * radius ? full : int32_t(full / radius * std::sqrt(d2));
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
