/*
 * Rasterises the hull of two circles onto the canvas and hands its rows to a callback.
 * ScanCapsuleCoverage turns away unusable input and capsules off the canvas before it touches the
 * rasterizer, then fills the sink with the outline, reads it back row by row and empties it. The
 * sink passes from scan to scan, so it has to be empty on entry.
 */
#include "tools/speedfill/capsule_coverage.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>
#include <vector>

#include "foundation/polygon_scan_converter.h"
#include "tools/brushes/pen.h"
#include "tools/framework/outline_rasterizer.h"
#include "tools/framework/paint_context.h"

namespace {

// A real bound as a pixel column or row, kept far inside the integers.
int32_t CapsuleBound(double value) {
    // Casting a double beyond the range of int32_t is undefined; the clamp also leaves room for
    // the one-pixel widening later.
    return int32_t(std::clamp(value, -1.0e9, 1.0e9));
}

} // namespace

bool ScanCapsuleCoverage(double x1, double y1, double r1, double x2, double y2, double r2, cPaintContext* ctx,
                         cOutlineRasterizer*& sink, tCapsuleRowCallback callback, void* user) {
    if (ctx == nullptr || ctx->width <= 0 || ctx->height <= 0) {
        return false;
    }
    if (!(std::isfinite(x1) && std::isfinite(y1) && std::isfinite(r1) && std::isfinite(x2) && std::isfinite(y2) &&
          std::isfinite(r2))) {
        return false;
    }
    // The hull is the same from either end, so the upper circle goes first.
    if (y1 > y2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
        std::swap(r1, r2);
    }
    r1 = std::max(r1, 0.1);
    r2 = std::max(r2, 0.1);
    const double aspect = ctx->pixelAspect > 0.0 ? ctx->pixelAspect : 1.0;
    const double q1 = r1 / aspect;
    const double q2 = r2 / aspect;
    const int32_t xmin = CapsuleBound(std::floor(std::min(x1 - r1, x2 - r2)));
    const int32_t xmax = CapsuleBound(std::ceil(std::max(x1 + r1, x2 + r2)));
    const int32_t ymin = CapsuleBound(std::floor(std::min(y1 - q1, y2 - q2)));
    const int32_t ymax = CapsuleBound(std::ceil(std::max(y1 + q1, y2 + q2)));
    // A circle of radius 5 at x = -5.5 has xmax 0 and is scanned; at x = -20 xmax is -15 and it is
    // not.
    if (xmax + 1 < 0 || xmin - 1 >= ctx->width || ymax + 1 < 0 || ymin - 1 >= ctx->height) {
        return false;
    }
    if (sink != nullptr && sink->Rows() < ctx->height) {
        delete sink;
        sink = nullptr;
    }
    if (sink == nullptr) {
        sink = NewOutlineRasterizer(ctx->height, kCapsuleSubRows);
        if (sink == nullptr) {
            return false;
        }
    }
    BuildCapsuleOutline(aspect, *sink, x1, y1, r1, x2, y2, r2);
    const int32_t c0 = std::max(xmin - 1, 0);
    const int32_t c1 = std::min(ctx->width - 1, xmax + 1);
    const int32_t row0 = std::max(ymin - 1, 0);
    const int32_t row1 = std::min(ctx->height - 1, ymax + 1);
    const int32_t count = c1 - c0 + 1;
    std::vector<float> buffer;
    if (count > 0) {
        buffer.assign(size_t(count), 0.0f);
        const cPolygonScanConverter& converter = sink->Converter();
        for (int32_t row = row0; row <= row1; ++row) {
            if (converter.RowCoverage(row, c0, count, buffer.data(), true) && callback != nullptr) {
                callback(c0, row, count, buffer.data(), ctx, user);
            }
        }
    }
    // Without this the next scan's rows would hold this capsule as well.
    sink->Converter().Reset();
    return true;
}
