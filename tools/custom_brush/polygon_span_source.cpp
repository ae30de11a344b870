#include "tools/custom_brush/polygon_span_source.h"

#include <new>

#include "foundation/polygon_scan_converter.h"
#include "tools/shapes/shape_point_list.h"

cPolygonSpanSource::~cPolygonSpanSource() {
    delete mConverter;
}

void cPolygonSpanSource::AddPointList(const cShapePointList* list) {
    if (list == nullptr || list->First() == nullptr) {
        return;
    }
    mConverter->Restart();
    for (const cShapePoint* p = list->First(); p != nullptr; p = p->Next()) {
        mConverter->AddPoint(p->x, p->y);
    }
    mConverter->CloseContour();
}

bool cPolygonSpanSource::GetRow(int32_t y, int32_t x, int32_t count, double* values) const {
    return mConverter->RowCoverageDouble(y, x, count, values, true);
}

void cPolygonSpanSource::Destroy() {
    delete this;
}

cPolygonSpanSource* CreatePolygonSpanSource(int32_t height, int32_t flags) {
    (void)flags;
    if (height < 1) {
        return nullptr;
    }
    auto* source = new (std::nothrow) cPolygonSpanSource;
    if (source == nullptr) {
        return nullptr;
    }
    source->mConverter = new (std::nothrow) cPolygonScanConverter(height, 0);
    if (source->mConverter == nullptr) {
        delete source;
        return nullptr;
    }
    return source;
}
