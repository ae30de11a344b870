#pragma once
// The area polygon: one outline of points (image pixels) that the area script commands build point by point, or as
// a rectangle, circle or ellipse, and fill with the fill tool; the brush commands cut a custom brush from the same
// outline. It lives from the first command that makes it until one replaces it, and no fill clears it. Its points
// are a shape point list, so the tools' FillPolygon slots and the brush cut take it as they take a drawn outline.
// User-interface thread only.
#include <cstdint>

#include "tools/shapes/shape_point_list.h"

class cWString;

class cAreaPolygon {
public:
    // At most this many points make one ellipse, however large its radii: a bigger ellipse gets wider steps.
    static constexpr int32_t kMaxEllipsePoints = 65536;

    // A new polygon with the name and no points; null when memory runs out.
    static cAreaPolygon* Create(const cWString& name);
    // Frees the polygon and its points; null does nothing.
    static void Free(cAreaPolygon* polygon);
    // Appends the point and makes it current; null does nothing.
    static void AddPoint(cAreaPolygon* polygon, double x, double y);
    // Appends the points of the ellipse about (cx, cy) with radii rx and ry turned by the angle (radians): a point
    // every 2 pi / max(rx, ry, 20) radians from 0 up to but not including 2 pi, the point at t being
    // (cx + rx cos t cos a + ry sin t sin a, cy + ry sin t cos a - rx cos t sin a). Nothing when both radii are 0,
    // either is not a finite number, or the polygon is null.
    static void AddEllipse(cAreaPolygon* polygon, double cx, double cy, double rx, double ry, double angle);
    // The smallest and largest x and y of the points; false (the outputs untouched) when there are none.
    static bool GetBounds(const cAreaPolygon* polygon, double& minX, double& minY, double& maxX, double& maxY);

    // The points as the tools read them.
    cShapePointList* Points() { return &mPoints; }
    const cShapePointList* Points() const { return &mPoints; }
    int32_t PointCount() const;

private:
    cAreaPolygon() = default;
    ~cAreaPolygon();
    cAreaPolygon(const cAreaPolygon&) = delete;
    cAreaPolygon& operator=(const cAreaPolygon&) = delete;

    cShapePointList mPoints;
};

// The program's area polygon; null until a command makes one.
cAreaPolygon* GetAreaPolygon();
// Frees the area polygon and makes a new empty one (with an empty name), which it answers; null when memory runs
// out, and then there is none.
cAreaPolygon* RenewAreaPolygon();
// The area polygon, made empty when there is none (null only when memory runs out).
cAreaPolygon* RequireAreaPolygon();
// Frees the area polygon; afterwards there is none.
void FreeAreaPolygon();
