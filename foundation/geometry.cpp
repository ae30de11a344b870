/*
 * Computes plane geometry on double points, lines and triangles, and on integer rectangles with
 * inclusive edges. Lines are built with a unit normal by Through, and Project and IsParallel rely
 * on that scale. The rectangle setters change one value in place and keep the sizes and the empty
 * flag in step, so their order of assignments matters. Both public clip functions share one
 * template loop, which cuts a segment at one side of the window at a time and hands the pieces to
 * callbacks; SegmentTouchesRect runs the same cuts without reporting.
 */
#include "foundation/geometry.h"

#include <algorithm>
#include <cmath>

double cPoint2D::Distance(const cPoint2D& other) const {
    double dx = other.x - x;
    double dy = other.y - y;
    return std::sqrt(dx * dx + dy * dy);
}

double cPoint2D::Length() const {
    return std::sqrt(x * x + y * y);
}

void cPoint2D::Normalize() {
    float len = float(std::hypot(x, y));
    // The test is on the rounded length, so a vector too short for single precision also stays as
    // it is instead of being divided by zero.
    if (len != 0.0f) {
        double inv = 1.0 / double(len);
        x *= inv;
        y *= inv;
    }
}

cPoint2D cPoint2D::Normalized() const {
    cPoint2D r = *this;
    r.Normalize();
    return r;
}

cLine2D cLine2D::Through(const cPoint2D& p, const cPoint2D& q) {
    cPoint2D d = q - p;
    double len = d.Length();
    // Dividing by 1 instead of 0 keeps the coefficients finite; d is zero as well, so all three
    // come out as 0.
    if (len == 0)
        len = 1;
    cLine2D l;
    l.a = -d.y / len;
    l.b = d.x / len;
    l.c = -(l.b * p.y + l.a * p.x);
    return l;
}

bool cLine2D::Intersect(const cLine2D& other, cPoint2D& out) const {
    // The determinant is the cross product of the two normals. When it is 0, out keeps its
    // previous value.
    double det = other.b * a - b * other.a;
    if (det == 0)
        return false;
    out = IntersectNonParallel(other);
    return true;
}

cPoint2D cLine2D::IntersectNonParallel(const cLine2D& other) const {
    double det = other.b * a - b * other.a;
    // Cramer's rule. For y = 2 as (0, 1, -2) and x = 3 as (-1, 0, 3), det is 1, x is 1 * 3 = 3 and
    // y is -(0 - 2) = 2. A zero det would give infinities or NaN, so the caller must rule it out.
    return {(b * other.c - other.b * c) / det, -(other.c * a - c * other.a) / det};
}

cPoint2D cLine2D::Project(const cPoint2D& p) const {
    // With a unit normal, t is the signed distance of p from the line; stepping back by t along
    // the normal lands on it.
    double t = a * p.x + c + b * p.y;
    return {p.x - a * t, p.y - b * t};
}

cPoint2D cLine2D::ClosestPointOnSegment(const cPoint2D& a, const cPoint2D& b, const cPoint2D& p) {
    cPoint2D f = Through(a, b).Project(p);
    double fb = f.Distance(b);
    double fa = f.Distance(a);
    // The two distances add up to the segment length while the foot lies between the ends, and
    // exceed it by twice the overshoot beyond them. For ends (0, 0) and (10, 0) and a foot at
    // (10.5, 0) the sum is 11, so the nearer end b is returned. An overshoot below about 5e-7
    // still returns the foot. Equal ends give the zero line, whose projection is p itself, and the
    // tie then picks b.
    if (a.Distance(b) + 1e-6 < fb + fa)
        return fb <= fa ? b : a;
    return f;
}

bool cLine2D::IsParallel(const cLine2D& other) const {
    // Through flips the normal when its points are swapped, so equal and opposite normals both
    // count. The normals must have the same scale: (0, 1) and (0, 2) do not match.
    if (std::fabs(a - other.a) < 1e-6 && std::fabs(b - other.b) < 1e-6)
        return true;
    return std::fabs(a + other.a) < 1e-6 && std::fabs(b + other.b) < 1e-6;
}

void cIntRect::Set(int32_t px, int32_t py, int32_t w, int32_t h) {
    empty = false;
    x = px;
    y = py;
    width = w;
    height = h;
}

void cIntRect::SetCorners(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    x = x1;
    y = y1;
    // Both corners belong to the rectangle, hence the + 1: 0 to 3 is 4 wide. A second corner one
    // below the first gives size 0 and counts as empty.
    width = x2 - x1 + 1;
    height = y2 - y1 + 1;
    if (x2 - x1 < 0) {
        width = 0;
        empty = true;
    }
    if (y2 - y1 < 0) {
        height = 0;
        empty = true;
    }
}

void cIntRect::FromPoints(const cIntPoint& p, const cIntPoint& q) {
    empty = false;
    // The minimum must be stored first, since the size below is measured from it. The points may
    // come in any order, and equal points give a 1 by 1 rectangle.
    x = std::min(p.x, q.x);
    y = std::min(p.y, q.y);
    width = std::max(p.x, q.x) - x + 1;
    height = std::max(p.y, q.y) - y + 1;
}

void cIntRect::Offset(const cIntPoint& p) {
    x += p.x;
    y += p.y;
}

void cIntRect::OffsetBack(const cIntPoint& p) {
    x -= p.x;
    y -= p.y;
}

void cIntRect::SetLeft(int32_t nx) {
    // Uses the old x, so it must run before x changes; this keeps the right edge in place. From x
    // 10 and width 5, a new left of 12 gives 5 + 10 - 12 = 3, and Right() stays 14.
    width = width + x - nx;
    x = nx;
    if (width <= 0) {
        width = 0;
        empty = true;
    }
}

int32_t cIntRect::SetRight(int32_t nx) {
    // The returned width is not clamped: with x 10, a right edge of 5 returns -4 while the stored
    // width becomes 0.
    int32_t result = nx - x + 1;
    width = result;
    if (nx - x < 0) {
        width = 0;
        empty = true;
    }
    return result;
}

void cIntRect::SetTop(int32_t ny) {
    height = height + y - ny;
    y = ny;
    if (height <= 0) {
        height = 0;
        empty = true;
    }
}

int32_t cIntRect::SetBottom(int32_t ny) {
    int32_t result = ny - y + 1;
    height = result;
    if (ny - y < 0) {
        height = 0;
        empty = true;
    }
    return result;
}

void cIntRect::Union(const cIntRect& a, const cIntRect& b) {
    // An empty operand adds nothing, whatever its position and size. If both are empty, the copy
    // of b carries its flag along, so the result is empty too.
    if (a.empty) {
        *this = b;
        return;
    }
    if (b.empty) {
        *this = a;
        empty = false;
        return;
    }
    // The far edges are read before x and y are overwritten, so this rectangle may itself be a or
    // b.
    int32_t r = std::max(a.Right(), b.Right());
    int32_t btm = std::max(a.Bottom(), b.Bottom());
    x = std::min(a.x, b.x);
    y = std::min(a.y, b.y);
    width = r - x + 1;
    height = btm - y + 1;
    empty = false;
}

bool cIntRect::Contains(const cIntPoint& p) const {
    return !empty && x <= p.x && p.x <= Right() && y <= p.y && p.y <= Bottom();
}

int32_t IntersectCircleLine(const cPoint2D& centre, double radius, const cPoint2D& p, const cPoint2D& d, cPoint2D* out1,
                            cPoint2D* out2) {
    cPoint2D pc = p - centre;
    // Puts p + d * t into the circle equation, giving qa * t * t + qb * t + qc = 0. The direction
    // may have any length except zero, because g divides by qa.
    double qa = d.x * d.x + d.y * d.y;
    double qb = 2 * (d.x * pc.x + d.y * pc.y);
    double qc = pc.x * pc.x + pc.y * pc.y - radius * radius;
    double disc = qb * qb - 4 * qa * qc;
    if (disc < 0)
        return 0;
    double g = 0.5 / qa;
    if (disc == 0) {
        if (out1)
            *out1 = p - d * (qb * g);
        return 1;
    }
    double s = std::sqrt(disc);
    // As qa is positive, the first point is the one further along d.
    if (out1)
        *out1 = p + d * ((s - qb) * g);
    if (out2)
        *out2 = p + d * ((-qb - s) * g);
    return 2;
}

namespace {

// Twice the signed area between an edge and the x axis. Summed around a closed triangle, it leaves
// twice the triangle's signed area, with the sign telling the winding.
double Trapezoid(const cPoint2D& u, const cPoint2D& v) {
    return (u.x - v.x) * (u.y + v.y);
}

// False when either area is 0 or the two have opposite signs.
bool SameStrictSign(double a, double b) {
    return a != 0 && b != 0 && (a > 0) == (b > 0);
}

} // namespace

bool IsConvexQuad(const cPoint2D& t, const cPoint2D& p1, const cPoint2D& p2, const cPoint2D& p3) {
    // Each pair of triangles shares a diagonal and walks it in opposite directions, so equal signs
    // mean that the other two corners lie on opposite sides of it. a1 and a2 test p1-p3, a3 and a4
    // test t-p2. For (0,0), (4,0), (1,1), (0,4), a1 is -16 and a2 is 8: t and p2 are on the same
    // side, so the answer is false.
    double a1 = Trapezoid(p1, t) + Trapezoid(t, p3) + Trapezoid(p3, p1);
    double a2 = Trapezoid(p1, p3) + Trapezoid(p3, p2) + Trapezoid(p2, p1);
    double a3 = Trapezoid(t, p2) + Trapezoid(p2, p1) + Trapezoid(p1, t);
    double a4 = Trapezoid(p2, t) + Trapezoid(t, p3) + Trapezoid(p3, p2);
    return SameStrictSign(a1, a2) && SameStrictSign(a3, a4);
}

bool MapThroughTriangle(const cPoint2D& p, const cPoint2D& a, const cPoint2D& b, const cPoint2D& c, const cPoint2D& va,
                        const cPoint2D& vb, const cPoint2D& vc, cPoint2D& out) {
    float det = float(a.x * b.y + b.x * c.y + c.x * a.y - a.y * b.x - c.x * b.y - c.y * a.x);
    if (det == 0.0f)
        return false;
    // Samples the pixel centre, just short of it so that shared edges fall to one side.
    double px = p.x + double(0.4999f);
    double py = p.y + double(0.4999f);
    float inv = float(1.0 / double(det));
    float la = float(double(float(b.x * c.y - c.x * b.y)) + b.y * px + c.x * py - b.x * py - c.y * px) * inv;
    float lb = float(double(float(c.x * a.y - c.y * a.x)) + a.x * py + c.y * px - a.y * px - c.x * py) * inv;
    float lc = 1.0f - lb - la;
    // The bounds are deliberately uneven: a sample on the edge opposite a (la = 0) is in, one on
    // the edge opposite b (lb = 0) is out. The order in which the corners are passed therefore
    // decides edge ownership. The negated form also rejects NaN weights.
    if (!(la >= 0.0f && la < 1.0f && lb > 0.0f && lb <= 1.0f && lc >= 0.0f && lc <= 1.0f))
        return false;
    out = va * double(la) + vb * double(lb) + vc * double(lc);
    return true;
}

namespace {

template <typename T> int32_t OutCode(T x, T y, T left, T top, T right, T bottom) {
    int32_t code = 0;
    if (y < top)
        code = kClipTop;
    else if (y > bottom)
        code = kClipBottom;
    if (x > right)
        code |= kClipRight;
    else if (x < left)
        code |= kClipLeft;
    return code;
}

// Intersection of the segment with the first violated side of `code`, in the order top, bottom, right, left.
void IntersectSide(int32_t code, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t left, int32_t top,
                   int32_t right, int32_t bottom, int32_t& nx, int32_t& ny) {
    // Wide products: (bottom - y0) * (x1 - x0) passes 2^31 once both reach about 46,000.
    int64_t dx = int64_t(x1) - x0;
    int64_t dy = int64_t(y1) - y0;
    // The divisor cannot be 0: callers first rule out a side violated by both ends, so the ends
    // differ in the coordinate being cut.
    if (code & (kClipTop | kClipBottom)) {
        ny = (code & kClipTop) ? top : bottom;
        nx = int32_t(x0 + (int64_t(ny) - y0) * dx / dy);
    } else {
        nx = (code & kClipRight) ? right : left;
        ny = int32_t(y0 + (int64_t(nx) - x0) * dy / dx);
    }
}

void IntersectSide(int32_t code, double x0, double y0, double x1, double y1, double left, double top, double right,
                   double bottom, double& nx, double& ny) {
    if (code & (kClipTop | kClipBottom)) {
        ny = (code & kClipTop) ? top : bottom;
        nx = x0 + (ny - y0) * (x1 - x0) / (y1 - y0);
    } else {
        nx = (code & kClipRight) ? right : left;
        ny = y0 + (nx - x0) * (y1 - y0) / (x1 - x0);
    }
}

template <typename T, typename tCallback>
int32_t Clip(T x0, T y0, T x1, T y1, T left, T top, T right, T bottom, tCallback inside, tCallback outside,
             void* user) {
    for (;;) {
        int32_t c0 = OutCode(x0, y0, left, top, right, bottom);
        int32_t c1 = OutCode(x1, y1, left, top, right, bottom);
        if ((c0 | c1) == 0)
            return inside ? inside(x0, y0, x1, y1, user) : 0;
        // Both ends violate the same side, so no part can be inside and the rest goes out as one
        // piece.
        if (c0 & c1)
            return outside ? outside(x0, y0, x1, y1, user) : (c0 | c1);
        int32_t c = c0 ? c0 : c1;
        T nx, ny;
        IntersectSide(c, x0, y0, x1, y1, left, top, right, bottom, nx, ny);
        int32_t cn = OutCode(nx, ny, left, top, right, bottom);
        // True when the start is outside, or when the start and the cut are both inside. The piece
        // from the start to the cut is reported, and the loop goes on from the old end back to the
        // cut, which is why pieces can arrive reversed. Clipping (5,5)-(20,5) to 0..9 reports
        // inside (5,5)-(9,5), outside (20,5)-(9,5), then a zero-length inside piece at (9,5).
        // Callbacks must accept such pieces, and results before the last are dropped.
        if (c == c0 || cn == c0) {
            tCallback report = (cn | c0) ? outside : inside;
            if (report)
                report(x0, y0, nx, ny, user);
            x0 = x1;
            y0 = y1;
        } else {
            tCallback report = (cn | c1) ? outside : inside;
            if (report)
                report(x1, y1, nx, ny, user);
        }
        x1 = nx;
        y1 = ny;
    }
}

} // namespace

bool SegmentTouchesRect(const cPoint2D& p0, const cPoint2D& p1, const cRect2D& rect) {
    double left = rect.x, top = rect.y, right = rect.x + rect.width, bottom = rect.y + rect.height;
    double x0 = p0.x, y0 = p0.y, x1 = p1.x, y1 = p1.y;
    for (;;) {
        int32_t c0 = OutCode(x0, y0, left, top, right, bottom);
        int32_t c1 = OutCode(x1, y1, left, top, right, bottom);
        if ((c0 | c1) == 0)
            return true;
        if (c0 & c1)
            return false;
        double nx, ny;
        // Moves one outside end to a violated side and tests again. With the rectangle 0..10,
        // (-5,4)-(4,-5) becomes (0,-1)-(4,-5); both ends are now above the top, so the answer is
        // false.
        if (c0) {
            IntersectSide(c0, x0, y0, x1, y1, left, top, right, bottom, nx, ny);
            x0 = nx;
            y0 = ny;
        } else {
            IntersectSide(c1, x0, y0, x1, y1, left, top, right, bottom, nx, ny);
            x1 = nx;
            y1 = ny;
        }
    }
}

int32_t ClipSegmentInt(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t left, int32_t top, int32_t right,
                       int32_t bottom, tClipSegmentIntCallback inside, tClipSegmentIntCallback outside, void* user) {
    return Clip<int32_t>(x0, y0, x1, y1, left, top, right, bottom, inside, outside, user);
}

int32_t ClipSegment(double x0, double y0, double x1, double y1, double left, double top, double right, double bottom,
                    tClipSegmentCallback inside, tClipSegmentCallback outside, void* user) {
    return Clip<double>(x0, y0, x1, y1, left, top, right, bottom, inside, outside, user);
}

cPoint2D OffsetClosedVertex(const cPoint2D* vertices, int32_t count, int32_t index, double distance) {
    const cPoint2D& p = vertices[index];
    if (distance == 0)
        return p;
    // The neighbours wrap around, so index must lie in 0..count - 1.
    const cPoint2D& q = vertices[index == 0 ? count - 1 : index - 1];
    const cPoint2D& r = vertices[index == count - 1 ? 0 : index + 1];
    cPoint2D u = (p - q).Normalized();
    cPoint2D v = (p - r).Normalized();
    // The turn direction picks the sign, so convex and concave corners of one outline move to the
    // same side of it. For corner (0,0) between (0,10) and (10,0), u is (0,-1), v is (-1,0) and
    // the cross product is -1, so the point moves along +w, up and left.
    bool s = u.x * v.y - v.x * u.y >= 0;
    cPoint2D w = (u + v).Normalized();
    return s ? p - w * distance : p + w * distance;
}
