#pragma once
#include <cstdint>

#include "foundation/parallel.h"
#include "foundation/pointer_array.h"
#include "image/rgba_block.h"

// Anti-aliased scan conversion of a stroke segment between two circles (x1, y1, r1) and (x2, y2, r2), in pixel units
// (pixel (c, r) covers [c, c + 1) x [r, r + 1)). The shape is the quadrilateral between the two outer tangents, cut
// flat at the start by the chord through the start circle's tangent points, united with the whole end disc; when one
// circle holds the other it is the end disc alone. Each row's coverage (0-255 per pixel, the area inside the shape)
// is handed to a span callback with the first column, the row, the count and the coverage bytes.

using tCoverageSpanCallback = void (*)(int32_t column, int32_t row, int32_t count, const uint8_t* coverage, void* user);

// Radii raised to at least 0.6. Without a buffer: nothing happens without an image, else a zeroed stack buffer of
// image width + 16 bytes is used. A caller's buffer must hold the widest span (image width + 16 with an image).
void ScanCapsule(const cRGBABlock* image, double x1, double y1, double r1, double x2, double y2, double r2,
                 tCoverageSpanCallback callback, uint8_t* buffer, void* user);
// The converter itself. The outline is evaluated on the row edges and at the tangent points and the top and bottom of
// the end circle, joined by straight lines; a row with such points inside it gets one corrective slice per point
// after its main slice. Without an image rows and columns are not limited (columns never go below 0) and the caller's
// buffer must hold every span. Shapes with non-finite values or coordinates beyond +-2^24 draw nothing.
void ScanCapsuleRows(const cRGBABlock* image, double x1, double y1, double r1, double x2, double y2, double r2,
                     tCoverageSpanCallback callback, uint8_t* buffer, void* user);

// Adds to the buffer the coverage of one horizontal slice of the given height (clamped to -1 .. 1) whose left edge
// runs over [x0, x1] and right edge over [x2, x3] (the four values sorted first); bytes clamp to 0-255 after each
// addition. x values are relative to the buffer's first column; columns are their integer parts.
void AddSliceCoverage(uint8_t* buffer, double height, double x0, double x1, double x2, double x3);

// The context of ComposeColorSpan.
struct cColorSpanContext {
    cRGBABlock* image;
    cRGBAPixel color;
};
// Composes the context colour scaled by each coverage byte over the pixels of the span (source over).
void ComposeColorSpan(int32_t column, int32_t row, int32_t count, const uint8_t* coverage, void* context);

// ScanCapsule with ComposeColorSpan.
void FillCapsule(cRGBABlock* image, double x1, double y1, double r1, double x2, double y2, double r2, cRGBAPixel color);
// The segment cut into 2^levels equal parts, the first half of each drawn (levels 0: the first half only).
void FillCapsuleDashed(int32_t levels, cRGBABlock* image, double x1, double y1, double r1, double x2, double y2,
                       double r2, cRGBAPixel color);
// Entry for the plug-in host: 16.16 fixed-point coordinates, integer radii (0 meaning 0.6) scaled by k1, k2. Both
// points in one pixel draw only the start dot. Returns 0.
int32_t ScanCapsuleFixed(tCoverageSpanCallback callback, const cRGBABlock* image, int32_t x1, int32_t y1, int32_t x2,
                         int32_t y2, int32_t r1, int32_t r2, int32_t k1, int32_t k2, bool drawStartDot);

namespace nImage8 {

// Fills a batch of shaded polygons (cShadedPolygon items of a pointer array it does not own) into one image on the
// worker pool. The work items are bands of image rows; each band draws every polygon that reaches it, in list order,
// so workers write disjoint rows and the result equals filling the polygons one after another. The caller leaves the
// polygons and the image alone during Fill.
class cMultiPolygon : public nOS::cParallelProcess {
public:
    explicit cMultiPolygon(const cPointerArray* polygons);
    ~cMultiPolygon() override;

    void Run() override;
    void ProcessItem(int32_t index) override;
    void Fill(cRGBABlock* image);

private:
    const cPointerArray* mPolygons;
    cRGBABlock* mImage = nullptr;
};

} // namespace nImage8
