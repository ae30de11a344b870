#pragma once
// 3 x 3 projective transforms between quadrilaterals. A matrix is used with row vectors: a point (u, v) maps to
// X = u*m00 + v*m10 + m20, Y = u*m01 + v*m11 + m21, W = u*m02 + v*m12 + m22 and then to (X / W, Y / W). A
// quadrilateral is four corners in order around it.
#include <cmath>

#include "foundation/geometry.h"

struct cProjectiveMatrix {
    double m00 = 0, m01 = 0, m02 = 0;
    double m10 = 0, m11 = 0, m12 = 0;
    double m20 = 0, m21 = 0, m22 = 0;

    // False, with out untouched, when W lies in (-1e-7, 1e-6) (near the horizon; the interval is not symmetric);
    // else out = (X * (1/W), Y * (1/W)).
    bool MapPoint(const cPoint2D& point, cPoint2D& out) const;
};

// Inline: the mappers call it once per destination pixel.
inline bool cProjectiveMatrix::MapPoint(const cPoint2D& point, cPoint2D& out) const {
    const double w = point.x * m02 + point.y * m12 + m22;
    // Not-a-number lies outside both limits; it is refused as well, as is anything that would map to infinity.
    if (!(w <= -0.0000001 || w >= 0.000001) || !std::isfinite(w))
        return false;
    const double inverse = 1.0 / w;
    const double x = (point.x * m00 + point.y * m10 + m20) * inverse;
    const double y = (point.x * m01 + point.y * m11 + m21) * inverse;
    if (!std::isfinite(x) || !std::isfinite(y))
        return false;
    out = {x, y};
    return true;
}

// The matrix taking the unit square onto the quadrilateral: (0,0) to P0, (1,0) to P3, (1,1) to P2, (0,1) to P1.
// A parallelogram gives an affine matrix.
void SquareToQuad(const cPoint2D (&quad)[4], cProjectiveMatrix& out);
// The matrix taking quadrilateral A onto B (corner Ai to Bi). A degenerate A (zero determinant) gives the zero
// matrix, through which no point maps.
void QuadToQuad(cProjectiveMatrix& out, const cPoint2D (&a)[4], const cPoint2D (&b)[4]);
// QuadToQuad (out, A, B) with the corners one by one, the target quadrilateral B first.
void QuadToQuadFromPoints(cProjectiveMatrix& out, const cPoint2D& b0, const cPoint2D& b1, const cPoint2D& b2,
                          const cPoint2D& b3, const cPoint2D& a0, const cPoint2D& a1, const cPoint2D& a2,
                          const cPoint2D& a3);
// Maps point from A to B; (0, 0) when the point falls near the horizon.
void MapPointQuadToQuad(cPoint2D& out, const cPoint2D& point, const cPoint2D& b0, const cPoint2D& b1,
                        const cPoint2D& b2, const cPoint2D& b3, const cPoint2D& a0, const cPoint2D& a1,
                        const cPoint2D& a2, const cPoint2D& a3);
