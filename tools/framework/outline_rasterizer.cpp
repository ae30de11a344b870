/*
 * Feeds contours into an owned polygon scan converter and reads row coverage back from it. Points
 * arrive singly, as segments or as a whole polygon; each contour begins with Restart and ends with
 * CloseContour, and edges gather until Reset.
 */
#include "tools/framework/outline_rasterizer.h"

#include <new>

#include "foundation/polygon_scan_converter.h"

namespace {

double SinkSingle(double value) {
    return double(float(value));
}

} // namespace

cOutlineRasterizer::~cOutlineRasterizer() {
    delete mConverter;
}

void cOutlineRasterizer::StartContour(double x, double y) {
    // Points pass on in full double precision here and in LineTo, unlike in AddSegment and
    // AddPolygon.
    mConverter->Restart();
    mConverter->AddPoint(x, y);
}

void cOutlineRasterizer::LineTo(double x, double y) {
    mConverter->AddPoint(x, y);
}

void cOutlineRasterizer::CloseContour() {
    mConverter->CloseContour();
}

int32_t cOutlineRasterizer::Rows() const {
    return mConverter->Rows();
}

void cOutlineRasterizer::AddSegment(double x0, double y0, double x1, double y1, int32_t kind) {
    if (kind < 0 || kind > 2) {
        return;
    }
    x0 = SinkSingle(x0);
    y0 = SinkSingle(y0);
    x1 = SinkSingle(x1);
    y1 = SinkSingle(y1);
    if (kind == 1) {
        // Must precede both points, or the new contour would run on from the previous one.
        mConverter->Restart();
    }
    mConverter->AddPoint(x0, y0);
    mConverter->AddPoint(x1, y1);
    if (kind == 2) {
        mConverter->CloseContour();
    }
}

bool cOutlineRasterizer::AddPolygon(const cPolygon2D& points) {
    // Returns before Restart, so an empty polygon leaves a running contour as it was.
    if (points.count < 1) {
        return false;
    }
    mConverter->Restart();
    for (int32_t i = 0; i < points.count; ++i) {
        mConverter->AddPoint(SinkSingle(points.points[i].x), SinkSingle(points.points[i].y));
    }
    mConverter->CloseContour();
    return true;
}

bool cOutlineRasterizer::RowCoverage(int32_t row, int32_t x0, int32_t count, double* out) const {
    return mConverter->RowCoverageDouble(row, x0, count, out, true);
}

void cOutlineRasterizer::Reset() {
    mConverter->Reset();
}

cOutlineRasterizer* NewOutlineRasterizer(int32_t rows, int32_t subRows) {
    auto* converter = new (std::nothrow) cPolygonScanConverter(rows, subRows);
    if (converter == nullptr) {
        return nullptr;
    }
    auto* rasterizer = new (std::nothrow) cOutlineRasterizer(converter);
    if (rasterizer == nullptr) {
        // No rasterizer exists yet to own the converter, so it is freed here.
        delete converter;
        return nullptr;
    }
    return rasterizer;
}
