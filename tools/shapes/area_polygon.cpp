/*
 * Builds outlines into a shape point list, a point at a time or as an ellipse cut into steps, and
 * keeps one polygon for the whole program in a file-level pointer. The functions that get,
 * require, renew and free the program's polygon share that pointer. Renewing or freeing it ends
 * the life of any polygon they handed out earlier.
 */
#include "tools/shapes/area_polygon.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>

#include "foundation/wide_string.h"

namespace {

cAreaPolygon* gAreaPolygon = nullptr;

} // namespace

cAreaPolygon* cAreaPolygon::Create(const cWString& name) {
    auto* polygon = new (std::nothrow) cAreaPolygon();
    if (polygon != nullptr) {
        polygon->mPoints.name = name;
    }
    return polygon;
}

cAreaPolygon::~cAreaPolygon() {
    DestroyPointList(&mPoints);
}

void cAreaPolygon::Free(cAreaPolygon* polygon) {
    delete polygon;
}

void cAreaPolygon::AddPoint(cAreaPolygon* polygon, double x, double y) {
    if (polygon != nullptr) {
        AddPlainPoint(&polygon->mPoints, x, y);
    }
}

void cAreaPolygon::AddEllipse(cAreaPolygon* polygon, double cx, double cy, double rx, double ry, double angle) {
    if (polygon == nullptr || !std::isfinite(rx) || !std::isfinite(ry) || (rx == 0.0 && ry == 0.0)) {
        return;
    }
    // A point every 2 pi / m radians while below 2 pi: ceil(m) points, each at its own multiple of the step so that
    // no rounding adds a last point on top of the first.
    const double m = std::max({rx, ry, 20.0});
    // The limit is applied before the cast, because a radius such as 1e12 would not fit an
    // int32_t. With m = 30.5 this gives 31 points, the last at 30 / 30.5 of a turn.
    const int32_t count = int32_t(std::min(std::ceil(m), double(kMaxEllipsePoints)));
    // Held to the same limit as the count, so 65536 points still go once round.
    const double step = 2.0 * std::numbers::pi / std::min(m, double(kMaxEllipsePoints));
    const double cosA = std::cos(angle);
    const double sinA = std::sin(angle);
    for (int32_t i = 0; i < count; ++i) {
        const double t = i * step;
        const double cosT = std::cos(t);
        const double sinT = std::sin(t);
        AddPlainPoint(&polygon->mPoints, cx + rx * cosT * cosA + ry * sinT * sinA,
                      cy + ry * sinT * cosA - rx * cosT * sinA);
    }
}

bool cAreaPolygon::GetBounds(const cAreaPolygon* polygon, double& minX, double& minY, double& maxX, double& maxY) {
    if (polygon == nullptr) {
        return false;
    }
    // Locals keep the caller's outputs untouched when the list has no bounds.
    double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
    if (GetPointListBounds(&polygon->mPoints, &x0, &y0, &x1, &y1) == 0) {
        return false;
    }
    minX = x0;
    minY = y0;
    maxX = x1;
    maxY = y1;
    return true;
}

int32_t cAreaPolygon::PointCount() const {
    return mPoints.points.Count();
}

cAreaPolygon* GetAreaPolygon() {
    return gAreaPolygon;
}

cAreaPolygon* RenewAreaPolygon() {
    // The old polygon goes first, so earlier pointers to it are dead even when Create fails.
    FreeAreaPolygon();
    gAreaPolygon = cAreaPolygon::Create(cWString());
    return gAreaPolygon;
}

cAreaPolygon* RequireAreaPolygon() {
    return gAreaPolygon != nullptr ? gAreaPolygon : RenewAreaPolygon();
}

void FreeAreaPolygon() {
    cAreaPolygon::Free(gAreaPolygon);
    // Cleared so that a second call deletes nothing.
    gAreaPolygon = nullptr;
}
