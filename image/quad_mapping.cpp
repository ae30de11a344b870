/*
 * Builds projective matrices between quadrilaterals by going through the unit square. SquareToQuad
 * solves the square-to-corners matrix directly; QuadToQuad inverts that matrix for A and
 * multiplies it by the one for B, and the two point-wise functions wrap QuadToQuad. Failure
 * travels as the zero matrix rather than as a return code: it yields W = 0 for any finite point,
 * which MapPoint refuses.
 */
#include "image/quad_mapping.h"

#include <cmath>

namespace {

bool Finite(const cProjectiveMatrix& m) {
    const double values[9] = {m.m00, m.m01, m.m02, m.m10, m.m11, m.m12, m.m20, m.m21, m.m22};
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

// Rows-as-vectors product a * b.
cProjectiveMatrix Multiply(const cProjectiveMatrix& a, const cProjectiveMatrix& b) {
    cProjectiveMatrix r;
    r.m00 = a.m00 * b.m00 + a.m01 * b.m10 + a.m02 * b.m20;
    r.m01 = a.m00 * b.m01 + a.m01 * b.m11 + a.m02 * b.m21;
    r.m02 = a.m00 * b.m02 + a.m01 * b.m12 + a.m02 * b.m22;
    r.m10 = a.m10 * b.m00 + a.m11 * b.m10 + a.m12 * b.m20;
    r.m11 = a.m10 * b.m01 + a.m11 * b.m11 + a.m12 * b.m21;
    r.m12 = a.m10 * b.m02 + a.m11 * b.m12 + a.m12 * b.m22;
    r.m20 = a.m20 * b.m00 + a.m21 * b.m10 + a.m22 * b.m20;
    r.m21 = a.m20 * b.m01 + a.m21 * b.m11 + a.m22 * b.m21;
    r.m22 = a.m20 * b.m02 + a.m21 * b.m12 + a.m22 * b.m22;
    return r;
}

} // namespace

void SquareToQuad(const cPoint2D (&quad)[4], cProjectiveMatrix& out) {
    const double x0 = quad[0].x, y0 = quad[0].y, x1 = quad[1].x, y1 = quad[1].y;
    const double x2 = quad[2].x, y2 = quad[2].y, x3 = quad[3].x, y3 = quad[3].y;
    // Both sums vanish exactly when P0 + P2 equals P1 + P3, that is, for a parallelogram. The test
    // is exact, so a corner off by rounding takes the projective branch and gets tiny m02 and m12.
    const double sx = x0 - x3 + x2 - x1;
    const double sy = y0 - y3 + y2 - y1;
    cProjectiveMatrix m;
    if (sx == 0 && sy == 0) {
        m.m00 = x3 - x0;
        m.m10 = x2 - x3;
        m.m20 = x0;
        m.m01 = y3 - y0;
        m.m11 = y2 - y3;
        m.m21 = y0;
        m.m22 = 1;
    } else {
        const double denominator = (y1 - y2) * (x3 - x2) - (y3 - y2) * (x1 - x2);
        // Three collinear corners leave no projective map; the zero matrix maps no point.
        if (denominator != 0) {
            // For corners (2,0), (6,0), (8,4), (0,4): sx = 4, sy = 0, denominator = 32, so m02 =
            // -16/32 = -0.5 and m12 = 0. Square point (1,0) then gives X = 0, Y = 2, W = 0.5,
            // which is P3 = (0,4).
            const double k = 1 / denominator;
            m.m02 = ((y1 - y2) * sx - sy * (x1 - x2)) * k;
            m.m12 = (sy * (x3 - x2) - (y3 - y2) * sx) * k;
            m.m00 = m.m02 * x3 + (x3 - x0);
            m.m10 = m.m12 * x1 + (x1 - x0);
            m.m20 = x0;
            m.m01 = m.m02 * y3 + (y3 - y0);
            m.m11 = m.m12 * y1 + (y1 - y0);
            m.m21 = y0;
            m.m22 = 1;
        }
    }
    // Corners that are not numbers fail both comparisons with zero and reach this check through
    // the projective branch.
    out = Finite(m) ? m : cProjectiveMatrix{};
}

void QuadToQuad(cProjectiveMatrix& out, const cPoint2D (&a)[4], const cPoint2D (&b)[4]) {
    cProjectiveMatrix ma;
    SquareToQuad(a, ma);
    double d = ma.m00 * (ma.m11 * ma.m22 - ma.m21 * ma.m12) - ma.m01 * (ma.m10 * ma.m22 - ma.m20 * ma.m12) +
               ma.m02 * (ma.m10 * ma.m21 - ma.m20 * ma.m11);
    // With a zero determinant d stays 0, which turns the finite cofactors below into a zero
    // inverse instead of dividing by zero.
    if (d != 0)
        d = 1 / d;
    cProjectiveMatrix inverse;
    // Adjugate times d: each entry is a cofactor of the transposed position.
    inverse.m00 = (ma.m11 * ma.m22 - ma.m12 * ma.m21) * d;
    inverse.m01 = (ma.m02 * ma.m21 - ma.m01 * ma.m22) * d;
    inverse.m02 = (ma.m01 * ma.m12 - ma.m02 * ma.m11) * d;
    inverse.m10 = (ma.m12 * ma.m20 - ma.m10 * ma.m22) * d;
    inverse.m11 = (ma.m00 * ma.m22 - ma.m02 * ma.m20) * d;
    inverse.m12 = (ma.m02 * ma.m10 - ma.m00 * ma.m12) * d;
    inverse.m20 = (ma.m10 * ma.m21 - ma.m11 * ma.m20) * d;
    inverse.m21 = (ma.m01 * ma.m20 - ma.m00 * ma.m21) * d;
    inverse.m22 = (ma.m00 * ma.m11 - ma.m01 * ma.m10) * d;
    cProjectiveMatrix mb;
    SquareToQuad(b, mb);
    // Row vectors apply the left factor first: A to the square, then the square to B.
    const cProjectiveMatrix result = Multiply(inverse, mb);
    // Huge corners can overflow the products; such a matrix maps nothing.
    out = Finite(result) ? result : cProjectiveMatrix{};
}

void QuadToQuadFromPoints(cProjectiveMatrix& out, const cPoint2D& b0, const cPoint2D& b1, const cPoint2D& b2,
                          const cPoint2D& b3, const cPoint2D& a0, const cPoint2D& a1, const cPoint2D& a2,
                          const cPoint2D& a3) {
    const cPoint2D a[4] = {a0, a1, a2, a3};
    const cPoint2D b[4] = {b0, b1, b2, b3};
    QuadToQuad(out, a, b);
}

// Solves the whole matrix on each call; for many points, build it once and use MapPoint. A result
// of (0, 0) can also be a genuine mapping, so callers can't detect failure from it.
void MapPointQuadToQuad(cPoint2D& out, const cPoint2D& point, const cPoint2D& b0, const cPoint2D& b1,
                        const cPoint2D& b2, const cPoint2D& b3, const cPoint2D& a0, const cPoint2D& a1,
                        const cPoint2D& a2, const cPoint2D& a3) {
    cProjectiveMatrix m;
    QuadToQuadFromPoints(m, b0, b1, b2, b3, a0, a1, a2, a3);
    cPoint2D mapped;
    out = m.MapPoint(point, mapped) ? mapped : cPoint2D{0, 0};
}
