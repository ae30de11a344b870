#pragma once
// The coverage of a capsule over the canvas of a paint context: the convex hull of two circles, each with its own
// centre and radius, squashed vertically by the context's pixel aspect, as it is swept by a round brush from one pen
// sample to the next. The outline goes into a tool's outline rasterizer (made on first use with the canvas height as
// row count, made again for a taller canvas); every canvas row that holds coverage is handed to a callback as one
// float per pixel. User-interface thread only.
#include <cstdint>

class cOutlineRasterizer;
class cPaintContext;

// Receives columns x0 .. x0 + count - 1 of a canvas row, one coverage (0 to 1) each.
using tCapsuleRowCallback = void (*)(int32_t x0, int32_t row, int32_t count, const float* coverage,
                                     cPaintContext* ctx, void* user);

// Sub-rows per pixel row of the rasterizer a scan makes.
inline constexpr int32_t kCapsuleSubRows = 16;

// Scans the capsule from (x1, y1, r1) to (x2, y2, r2); each radius is raised to at least 0.1. Nothing happens (and
// nothing is allocated) when the capsule's bounds, widened by a pixel, miss the canvas. The rasterizer in sink is made
// or made again as needed and kept by the caller; when it cannot be made the scan is abandoned. True when the capsule
// was scanned.
bool ScanCapsuleCoverage(double x1, double y1, double r1, double x2, double y2, double r2, cPaintContext* ctx,
                         cOutlineRasterizer*& sink, tCapsuleRowCallback callback, void* user);
