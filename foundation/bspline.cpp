/*
 * Moves a control point along its corner's bisector, using its two neighbours in the closed list.
 */
#include "foundation/bspline.h"

cPoint2D cBSpline::OffsetPoint(int32_t index) const {
    return OffsetPointBy(index, PointOffset(index));
}

cPoint2D cBSpline::OffsetPointBy(int32_t index, double d) const {
    const cPoint2D p = GetPoint(index);
    const int32_t n = PointCount();
    if (d == 0 || n <= 0)
        return p;
    const cPoint2D previous = GetPoint(index == 0 ? n - 1 : index - 1);
    const cPoint2D next = GetPoint(index + 1 >= n ? 0 : index + 1);
    const cPoint2D u = (p - previous).Normalized();
    const cPoint2D w = (p - next).Normalized();
    const cPoint2D bisector = (u + w).Normalized();
    // Where the corner turns the other way, u + w points to the opposite side; switching the sign
    // keeps the offset on one side.
    return u.x * w.y - w.x * u.y >= 0 ? p - bisector * d : p + bisector * d;
}
