#pragma once
// What the bounding box of a set of points (cMetaBoundingBox) needs of the owner of the points. Apart from the box so
// that an owner can offer it without the canvas objects' headers.
#include "foundation/geometry.h"

namespace nFilterStack {

// What the box needs of the owner of the points.
class cMetaBoundingBoxProxy {
public:
    virtual ~cMetaBoundingBoxProxy() = default;
    // The smallest and largest x and y of the points; false when there is no box to show.
    virtual bool GetBounds(cPoint2D& min, cPoint2D& max) = 0;
    // Every point p to anchor + (p − anchor) × factors, per axis.
    virtual void Scale(const cPoint2D& anchor, const cPoint2D& factors) = 0;
    virtual void Translate(const cPoint2D& delta) = 0;
    // About the centre by the angle (radians, counter-clockwise on the canvas for a positive angle).
    virtual void Rotate(const cPoint2D& centre, double angle) = 0;
    // An interactive drag begins (the points as they are become the start state) / ends (the result is kept).
    virtual void BeginTransform() {}
    virtual void EndTransform() {}
};

} // namespace nFilterStack
