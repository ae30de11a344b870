#pragma once
// The closed control-point list of a smoothed spline: each point carries a corner sharpness and a feather distance.
// The spline arrays of the filters implement it; the spline mask engine reads it and the on-canvas spline objects
// edit it. A list that cannot be edited keeps the editing operations' defaults, which do nothing.
#include <cstdint>

#include "foundation/geometry.h"

class cBSpline {
public:
    cBSpline() = default;
    cBSpline(const cBSpline&) = delete;
    cBSpline& operator=(const cBSpline&) = delete;
    virtual ~cBSpline() = default;

    virtual int32_t PointCount() const = 0;
    virtual cPoint2D GetPoint(int32_t index) const = 0;
    // Corner sharpness in percent: 0 rounds the corner, 100 keeps it sharp.
    virtual double PointSharpness(int32_t index) const = 0;
    // Feather distance in pixels, of either sign.
    virtual double PointOffset(int32_t index) const = 0;
    // Whether the list is too small to make an area of.
    virtual bool IsDegenerate() const = 0;

    // Editing: a point appended at the position; a point inserted before the point at the index (0: after the last
    // point); a point removed; a point's position, sharpness and feather set; the curve closed.
    virtual void AddPoint(const cPoint2D& position) { (void)position; }
    virtual void InsertPoint(int32_t index, const cPoint2D& position) {
        (void)index;
        (void)position;
    }
    virtual void RemovePoint(int32_t index) { (void)index; }
    virtual void SetPoint(int32_t index, const cPoint2D& position) {
        (void)index;
        (void)position;
    }
    virtual void SetPointSharpness(int32_t index, double sharpness) {
        (void)index;
        (void)sharpness;
    }
    virtual void SetPointOffset(int32_t index, double offset) {
        (void)index;
        (void)offset;
    }
    virtual void Close() {}

    // Point `index` moved by its own feather distance (OffsetPointBy).
    cPoint2D OffsetPoint(int32_t index) const;
    // Point `index` moved by d along the bisector of its corner (indices wrap): with u, w the unit vectors from the
    // previous and from the next point to it (a zero vector stays zero) and n the unit vector of u + w (unchanged
    // when zero), the point less d n when u.x w.y - w.x u.y >= 0, else plus d n. A distance of 0 gives the point.
    cPoint2D OffsetPointBy(int32_t index, double d) const;
};
