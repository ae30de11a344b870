#pragma once
#include <cstdint>

// Plane geometry values and routines shared across the program. All are plain values; nothing here allocates.

struct cPoint2D {
    double x = 0;
    double y = 0;

    cPoint2D() = default;
    cPoint2D(double px, double py) : x(px), y(py) {}

    double Distance(const cPoint2D& other) const;
    double Length() const;
    // Scales to unit length using the length rounded to single precision; a zero vector stays unchanged.
    void Normalize();
    cPoint2D Normalized() const;

    cPoint2D operator+(const cPoint2D& o) const { return {x + o.x, y + o.y}; }
    cPoint2D operator-(const cPoint2D& o) const { return {x - o.x, y - o.y}; }
    cPoint2D operator*(double f) const { return {x * f, y * f}; }
    bool operator==(const cPoint2D& o) const { return x == o.x && y == o.y; }
};

// The line a*x + b*y + c = 0.
struct cLine2D {
    double a = 0;
    double b = 0;
    double c = 0;

    // The line through p and q with a unit normal; two equal points give the all-zero line.
    static cLine2D Through(const cPoint2D& p, const cPoint2D& q);
    // False when the lines are exactly parallel (zero determinant).
    bool Intersect(const cLine2D& other, cPoint2D& out) const;
    // The same without the parallel test, for callers that know the lines cross.
    cPoint2D IntersectNonParallel(const cLine2D& other) const;
    // Foot of the perpendicular; exact for lines with a unit normal.
    cPoint2D Project(const cPoint2D& p) const;
    static cPoint2D ClosestPointOnSegment(const cPoint2D& a, const cPoint2D& b, const cPoint2D& p);
    // Compares the normals only: distinct parallel lines answer true.
    bool IsParallel(const cLine2D& other) const;
};

struct cIntPoint {
    int32_t x = 0;
    int32_t y = 0;
};

// Integer rectangle; Right() and Bottom() are inclusive. An edge change that leaves no area sets that size to 0
// and marks the rectangle empty.
struct cIntRect {
    bool empty = false;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;

    int32_t Right() const { return x + width - 1; }
    int32_t Bottom() const { return y + height - 1; }

    void Set(int32_t px, int32_t py, int32_t w, int32_t h);
    // Never clears the empty flag.
    void SetCorners(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void FromPoints(const cIntPoint& p, const cIntPoint& q);
    void Offset(const cIntPoint& p);
    void OffsetBack(const cIntPoint& p);
    void SetLeft(int32_t nx);
    int32_t SetRight(int32_t nx);
    void SetTop(int32_t ny);
    int32_t SetBottom(int32_t ny);
    void Union(const cIntRect& a, const cIntRect& b);
    bool Contains(const cIntPoint& p) const;
};

// Rectangle in doubles for SegmentTouchesRect: all four edges inclusive, right = x + width, bottom = y + height.
struct cRect2D {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// Outcodes of segment clipping, one bit per violated side.
enum : int32_t { kClipTop = 0x1000, kClipBottom = 0x100, kClipRight = 0x10, kClipLeft = 0x1 };

// Number of intersections (0, 1 or 2) of a circle with the line through p in direction d. Either out point may be
// null; a tangent writes only the first.
int32_t IntersectCircleLine(const cPoint2D& centre, double radius, const cPoint2D& p, const cPoint2D& d, cPoint2D* out1,
                            cPoint2D* out2);
// True when the diagonals t-p2 and p1-p3 cross strictly inside both.
bool IsConvexQuad(const cPoint2D& t, const cPoint2D& p1, const cPoint2D& p2, const cPoint2D& p3);
// Interpolates vA, vB, vC at pixel position p (sampled at its centre) inside triangle A, B, C; false outside.
bool MapThroughTriangle(const cPoint2D& p, const cPoint2D& a, const cPoint2D& b, const cPoint2D& c, const cPoint2D& va,
                        const cPoint2D& vb, const cPoint2D& vc, cPoint2D& out);
bool SegmentTouchesRect(const cPoint2D& p0, const cPoint2D& p1, const cRect2D& rect);

using tClipSegmentIntCallback = int32_t (*)(int32_t x0, int32_t y0, int32_t x1, int32_t y1, void* user);
using tClipSegmentCallback = int32_t (*)(double x0, double y0, double x1, double y1, void* user);

// Cohen-Sutherland clipping that reports every piece of the segment to the inside or outside callback (either may
// be null). Pieces may arrive reversed. Returns the final callback's result, or the outcodes when it is null.
// Intersections are computed in 64 bits, so coordinates far beyond 46,000 pixels do not overflow.
int32_t ClipSegmentInt(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t left, int32_t top, int32_t right,
                       int32_t bottom, tClipSegmentIntCallback inside, tClipSegmentIntCallback outside, void* user);
int32_t ClipSegment(double x0, double y0, double x1, double y1, double left, double top, double right, double bottom,
                    tClipSegmentCallback inside, tClipSegmentCallback outside, void* user);

// Offsets vertex `index` of a closed polygon of `count` vertices along its corner bisector by `distance`
// (the vertex offset of closed splines).
cPoint2D OffsetClosedVertex(const cPoint2D* vertices, int32_t count, int32_t index, double distance);
