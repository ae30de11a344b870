#pragma once
// What the canvas-drawing benchmarks share: the canvas rectangle a clip rectangle covers, and pixman compositing a
// transformed source into a canvas rectangle in bands of rows over the worker pool.
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "foundation/matrix.h"
#include "foundation/parallel.h"

namespace nBenchCanvas {

// The canvas of a project window the rows draw into.
inline constexpr int32_t kCanvasWidth = 1600;
inline constexpr int32_t kCanvasHeight = 900;

// The canvas rectangle a clip rectangle covers, as the drawing takes it (inclusive bounds of the mapped corners),
// clipped to a canvas of canvasWidth x canvasHeight; out is x, y, width, height.
inline void CanvasBounds(const cMatrix3& m, double x, double y, double w, double h, int32_t canvasWidth,
                         int32_t canvasHeight, int32_t out[4]) {
    const double xs[4] = {x, x + w, x + w, x}, ys[4] = {y, y, y + h, y + h};
    double minX = 1e30, minY = 1e30, maxX = -1e30, maxY = -1e30;
    for (int32_t i = 0; i < 4; ++i) {
        const double cx = m.m[0] * xs[i] + m.m[1] * ys[i] + m.m[2];
        const double cy = m.m[3] * xs[i] + m.m[4] * ys[i] + m.m[5];
        minX = std::min(minX, cx);
        maxX = std::max(maxX, cx);
        minY = std::min(minY, cy);
        maxY = std::max(maxY, cy);
    }
    const int32_t x0 = std::max(0, int32_t(std::floor(minX - 1e-5)));
    const int32_t y0 = std::max(0, int32_t(std::floor(minY - 1e-5)));
    const int32_t x1 = std::min(canvasWidth - 1, int32_t(std::floor(maxX + 1e-5)));
    const int32_t y1 = std::min(canvasHeight - 1, int32_t(std::floor(maxY + 1e-5)));
    out[0] = x0;
    out[1] = y0;
    out[2] = std::max(0, x1 - x0 + 1);
    out[3] = std::max(0, y1 - y0 + 1);
}

// pixman compositing (PIXMAN_OP_SRC) a canvas rectangle of a transformed source into a destination whose canvas
// starts at (left, top), split into bands of rows.
struct cPixmanCanvasJob {
    pixman_image_t* source;
    pixman_image_t* destination;
    int32_t x, y, width, height; // canvas rectangle
    int32_t bands;
    int32_t left = 0, top = 0; // where the canvas lies in the destination
};

inline void PixmanCanvasBand(nOS::cParallelProcess*, int32_t first, int32_t last, void* user) {
    const cPixmanCanvasJob& job = *static_cast<const cPixmanCanvasJob*>(user);
    for (int32_t band = first; band <= last; ++band) {
        const int32_t top = job.y + job.height * band / job.bands;
        const int32_t bottom = job.y + job.height * (band + 1) / job.bands;
        pixman_image_composite32(PIXMAN_OP_SRC, job.source, nullptr, job.destination, job.x, top, 0, 0,
                                 job.x + job.left, top + job.top, job.width, bottom - top);
    }
}

// Gives a pixman source the canvas-to-source matrix and the drawing's filter.
inline void SetPixmanCanvasTransform(pixman_image_t* source, const cMatrix3& canvasToSource, bool smooth) {
    pixman_transform_t transform;
    pixman_transform_init_identity(&transform);
    for (int32_t row = 0; row < 2; ++row)
        for (int32_t column = 0; column < 3; ++column)
            transform.matrix[row][column] = pixman_double_to_fixed(canvasToSource.m[row * 3 + column]);
    pixman_image_set_transform(source, &transform);
    pixman_image_set_filter(source, smooth ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST, nullptr, 0);
}

} // namespace nBenchCanvas
