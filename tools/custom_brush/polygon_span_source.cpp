/*
 * Closes point lists into outlines held by one area rasteriser and forwards row queries to it, so
 * outlines must be added before their rows are read.
 */
#include "tools/custom_brush/polygon_span_source.h"

#include <new>

#include "tools/shapes/shape_point_list.h"

void cPolygonSpanSource::AddPointList(const cShapePointList* list) {
    if (list == nullptr || list->First() == nullptr) {
        return;
    }
    const cShapePoint* first = list->First();
    mRasterizer.MoveTo(first->x, first->y);
    for (const cShapePoint* p = first->Next(); p != nullptr; p = p->Next()) {
        mRasterizer.LineTo(p->x, p->y);
    }
    mRasterizer.Close();
}

bool cPolygonSpanSource::GetRow(int32_t y, int32_t x, int32_t count, double* values) const {
    return mRasterizer.RowCoverage(y, x, count, values);
}

bool cPolygonSpanSource::GetSpans(int32_t y, int32_t x, int32_t count, std::vector<cSpan>& spans) const {
    return mRasterizer.RowSpans(y, x, count, spans);
}

bool cPolygonSpanSource::GetSamples(int32_t y, int32_t x, int32_t count, uint16_t* samples, bool anyIsFull) const {
    return mRasterizer.RowSamples(y, x, count, samples, anyIsFull);
}

void cPolygonSpanSource::Destroy() {
    // The destructor is private, so owners free a source through this call and must not touch it
    // afterwards.
    delete this;
}

cPolygonSpanSource* CreatePolygonSpanSource(int32_t height, int32_t flags) {
    (void)flags;
    // Null means a height below 1 as well as failed memory.
    if (height < 1) {
        return nullptr;
    }
    return new (std::nothrow) cPolygonSpanSource(height);
}
