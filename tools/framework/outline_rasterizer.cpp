#include "tools/framework/outline_rasterizer.h"

#include <new>

#include "foundation/polygon_scan_converter.h"

cOutlineRasterizer::~cOutlineRasterizer() {
    delete mConverter;
}

void cOutlineRasterizer::StartContour(double x, double y) {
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

cOutlineRasterizer* NewOutlineRasterizer(int32_t rows, int32_t subRows) {
    auto* converter = new (std::nothrow) cPolygonScanConverter(rows, subRows);
    if (converter == nullptr) {
        return nullptr;
    }
    auto* rasterizer = new (std::nothrow) cOutlineRasterizer(converter);
    if (rasterizer == nullptr) {
        delete converter;
        return nullptr;
    }
    return rasterizer;
}
