/*
 * Turns a tapered stroke between two circles into rows of 8-bit coverage and hands each row to a
 * callback, from the lowest row upwards. FillCapsule and the other entry points settle radii and
 * row storage, then ScanCapsuleRows builds the outline with MakeShape, cuts it into bands one
 * pixel high and accumulates each band through AddSliceCoverage and CorrectSide. One row buffer
 * serves the whole scan, so a callback has to use its coverage before returning. ComposeColorSpan
 * is the callback that blends a colour into an image. The multi-polygon part at the end splits an
 * image into bands of rows for parallel filling.
 */
#include "image/capsule_scan.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <vector>

#include "image/polygon_fill.h"

namespace {

// Keeps a stroke at least 1.2 pixels wide, so one with a radius of zero still leaves visible
// coverage.
constexpr double kMinimumRadius = 0.6;
// Coordinates and radii beyond this are refused, so every conversion to int32 below is defined.
constexpr double kCoordinateLimit = 16777216.0;
// Compared with the squared centre distance minus the squared radius difference. Below it one
// circle holds the other, or nearly so, and no usable outer tangents exist.
constexpr double kTolerance = 1e-4;

struct tPoint {
    double x;
    double y;
};

// The shape of one segment: the convex hull of the start chord T1 T2 and the end disc, or the end disc alone.
struct tCapsuleShape {
    bool discOnly;
    // Tangent points: t1 and t2 on the start circle, u1 and u2 on the end circle, with t1-u1 and
    // t2-u2 as the straight sides. They are set only when discOnly is false.
    tPoint t1, t2, u1, u2;
    double cx, cy, r;
    double top, bottom;
    tPoint vertices[6];
    int32_t vertexCount;

    // Widens [low, high] by the x values of the segment a-b at height y, when it reaches that height.
    static void SegmentAt(tPoint a, tPoint b, double y, double* low, double* high) {
        const double y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
        // The slack lets a height that rounding has pushed just past an endpoint still count; the
        // clamp of t below then holds the result on the segment.
        if (y < y0 - 1e-9 || y > y1 + 1e-9)
            return;
        // A level segment has no single x at its height, so both ends widen the range; this also
        // avoids dividing by a height difference near zero.
        if (y1 - y0 <= 1e-12) {
            *low = std::min({*low, a.x, b.x});
            *high = std::max({*high, a.x, b.x});
            return;
        }
        const double t = std::clamp((y - a.y) / (b.y - a.y), 0.0, 1.0);
        const double x = a.x + (b.x - a.x) * t;
        *low = std::min(*low, x);
        *high = std::max(*high, x);
    }

    // Left and right boundary at height y (held within the shape's extent).
    void At(double y, double* left, double* right) const {
        y = std::clamp(y, top, bottom);
        // Starts as an empty range. The shape is convex, so the lowest and highest x over the disc
        // and the three segments are its two boundaries at this height.
        double low = HUGE_VAL, high = -HUGE_VAL;
        const double dy = y - cy;
        if (std::fabs(dy) <= r + 1e-9) {
            const double q = r * r - dy * dy;
            const double root = q > 0 ? std::sqrt(q) : 0.0;
            low = cx - root;
            high = cx + root;
        }
        if (!discOnly) {
            SegmentAt(t1, t2, y, &low, &high);
            SegmentAt(t1, u1, y, &low, &high);
            SegmentAt(t2, u2, y, &low, &high);
        }
        // Rounding can leave no piece reaching the height; the range then collapses to the centre
        // line instead of returning infinities.
        if (low > high) {
            low = high = cx;
        }
        *left = low;
        *right = high;
    }
};

bool MakeShape(double x1, double y1, double r1, double x2, double y2, double r2, tCapsuleShape* shape) {
    // The comparison is negated so that a NaN, which fails every comparison, is refused as well.
    for (double v : {x1, y1, x2, y2})
        if (!(std::fabs(v) <= kCoordinateLimit))
            return false;
    if (!(r1 >= 0 && r1 <= kCoordinateLimit && r2 >= 0 && r2 <= kCoordinateLimit))
        return false;
    const double dx = x2 - x1, dy = y2 - y1;
    const double d2 = dx * dx + dy * dy;
    const double dr = r2 - r1;
    const double q = d2 - dr * dr;
    shape->cx = x2;
    shape->cy = y2;
    shape->r = r2;
    shape->discOnly = q < kTolerance;
    shape->top = y2 - r2;
    shape->bottom = y2 + r2;
    shape->vertexCount = 0;
    // The disc's highest and lowest points can lie on the outline where it turns, so they are kept
    // as vertices along with the tangent points.
    shape->vertices[shape->vertexCount++] = {x2, y2 - r2};
    shape->vertices[shape->vertexCount++] = {x2, y2 + r2};
    if (!shape->discOnly) {
        // a and b are the unit normals of the two outer tangents; their dot product with (dx, dy)
        // is r1 - r2. With centres (0, 0) and (10, 0) and radii 2 and 8, q = 64, p = 0.08 and qq =
        // -0.06, so a = (-0.6, 0.8), t1 = (-1.2, 1.6) and u1 = (5.2, 6.4). Division by d2 is
        // defined because d2 is at least q, which is at least kTolerance here.
        const double p = std::sqrt(q) / d2;
        const double qq = -dr / d2;
        const tPoint a = {qq * dx - p * dy, p * dx + qq * dy};
        const tPoint b = {qq * dx + p * dy, qq * dy - p * dx};
        shape->t1 = {x1 + r1 * a.x, y1 + r1 * a.y};
        shape->t2 = {x1 + r1 * b.x, y1 + r1 * b.y};
        shape->u1 = {x2 + r2 * a.x, y2 + r2 * a.y};
        shape->u2 = {x2 + r2 * b.x, y2 + r2 * b.y};
        for (const tPoint& v : {shape->t1, shape->t2, shape->u1, shape->u2}) {
            shape->vertices[shape->vertexCount++] = v;
            shape->top = std::min(shape->top, v.y);
            shape->bottom = std::max(shape->bottom, v.y);
        }
    }
    return true;
}

inline void AddToColumn(uint8_t* buffer, int32_t column, double value) {
    const int32_t add = int32_t(value);
    // A position equal to the span's length falls in the column one past its end with a share of
    // zero. Returning on zero keeps that byte untouched, so the buffer needs no extra column.
    if (add == 0 || column < 0)
        return;
    buffer[column] = uint8_t(std::clamp(buffer[column] + add, 0, 255));
}

// The triangle a, b, c as a tent-shaped slice: its vertical extent grows linearly from its leftmost vertex to its
// middle one and shrinks to its rightmost one. sign +1 adds its area, -1 removes it.
void AddTriangleCoverage(uint8_t* buffer, tPoint a, tPoint b, tPoint c, double sign, double limit) {
    tPoint p[3] = {a, b, c};
    for (tPoint& v : p)
        v.x = std::clamp(v.x, 0.0, limit);
    std::sort(p, p + 3, [](const tPoint& l, const tPoint& r) { return l.x < r.x; });
    const double width = p[2].x - p[0].x;
    if (width <= 1e-12)
        return;
    // The height of the long edge below or above the middle vertex; the distance between the two
    // is the slice's peak. For (0, 0), (1, 0.5), (4, 0) the peak is 0.5, and a slice rising over 0
    // to 1 and falling over 1 to 4 has the triangle's area of 1.
    const double across = p[0].y + (p[2].y - p[0].y) * ((p[1].x - p[0].x) / width);
    const double peak = std::fabs(p[1].y - across);
    if (peak <= 0)
        return;
    AddSliceCoverage(buffer, sign * peak, p[0].x, p[1].x, p[1].x, p[2].x);
}

struct tSideVertex {
    double x;
    double y;
};

// Adds the area between the chord from bottom to top and the boundary bent at the vertices between them (sorted from
// bottom to top), as a fan of triangles from the bottom point.
void CorrectSide(uint8_t* buffer, tPoint bottom, const tSideVertex* vertices, int32_t count, tPoint top, bool left,
                 double origin, double limit) {
    // Reads vertices[0] unconditionally, so count must be at least 1. With a single bend the fan
    // is one triangle: bottom, bend, top.
    tPoint previous = {vertices[0].x - origin, vertices[0].y};
    const tPoint base = {bottom.x - origin, bottom.y};
    for (int32_t i = 1; i <= count; ++i) {
        const tPoint next = i < count ? tPoint{vertices[i].x - origin, vertices[i].y} : tPoint{top.x - origin, top.y};
        const double cross = (previous.x - base.x) * (next.y - base.y) - (previous.y - base.y) * (next.x - base.x);
        if (cross != 0) {
            // y grows downwards, so on the left side a positive cross product means the bend lies
            // left of the chord and adds area, while a negative one removes it. The right side is
            // the mirror case.
            const double outward = left ? (cross > 0 ? 1.0 : -1.0) : (cross < 0 ? 1.0 : -1.0);
            AddTriangleCoverage(buffer, base, previous, next, outward, limit);
        }
        previous = next;
    }
}

// A row buffer on the stack for ordinary widths, on the heap for very wide images.
class cRowBuffer {
public:
    // mData points at the object's own array or vector, so the pointer from Data() is good only
    // while this object lives.
    explicit cRowBuffer(int64_t size) {
        if (size <= int64_t(sizeof(mLocal))) {
            mData = mLocal;
            std::fill(mLocal, mLocal + size, uint8_t(0));
        } else {
            mHeap.assign(size_t(size), 0);
            mData = mHeap.data();
        }
    }
    uint8_t* Data() { return mData; }

private:
    uint8_t mLocal[8192];
    std::vector<uint8_t> mHeap;
    uint8_t* mData;
};

void ComposeColorCallback(int32_t column, int32_t row, int32_t count, const uint8_t* coverage, void* user) {
    ComposeColorSpan(column, row, count, coverage, user);
}

} // namespace

// Adds a trapezoid whose height climbs from 0 at x0 to full at x1, stays level to x2 and drops to
// 0 at x3. Each column gains 255 times the area inside it, truncated for each part. Height 1 over
// 0, 2, 4, 6 gives 63, 191, 255, 255, 191, 63. A negative height takes coverage away, which the
// bend corrections rely on.
void AddSliceCoverage(uint8_t* buffer, double height, double x0, double x1, double x2, double x3) {
    double x[4] = {x0, x1, x2, x3};
    // Checked before sorting and converting: a NaN has no place in the order, and converting it or
    // an infinity to int32 is undefined.
    for (double v : x)
        if (!std::isfinite(v))
            return;
    std::sort(x, x + 4);
    if (x[0] == x[3] || !std::isfinite(height))
        return;
    const double h = std::clamp(height, -1.0, 1.0);
    auto column = [](double v) { return int32_t(v); };
    auto frac = [](double v) { return v - std::floor(v); };
    // Rising part.
    if (x[1] > x[0]) {
        const double s = h / (x[1] - x[0]);
        const int32_t c0 = column(x[0]), c1 = column(x[1]);
        if (c0 == c1) {
            AddToColumn(buffer, c0, (x[1] - x[0]) * h * 127.5);
        } else {
            // g is the part of the first column right of x0. The ramp covers a small triangle
            // there with base g and height g x s, hence g x g x s / 2 of 255.
            const double g = 1.0 - frac(x[0]);
            AddToColumn(buffer, c0, g * g * s * 127.5);
            for (int32_t k = c0 + 1; k < c1; ++k)
                AddToColumn(buffer, k, (s * (k - x[0])) * 255.0 + s * 127.5);
            const double f = x[1] - std::floor(x[1]);
            AddToColumn(buffer, c1, (f * h - f * f * s / 2) * 255.0);
        }
    }
    // Flat part.
    {
        const int32_t c1 = column(x[1]), c2 = column(x[2]);
        if (c1 == c2) {
            AddToColumn(buffer, c1, (x[2] - x[1]) * h * 255.0);
        } else {
            AddToColumn(buffer, c1, (1.0 - frac(x[1])) * h * 255.0);
            for (int32_t k = c1 + 1; k < c2; ++k)
                AddToColumn(buffer, k, h * 255.0);
            AddToColumn(buffer, c2, frac(x[2]) * h * 255.0);
        }
    }
    // Falling part, the mirror of the rising one.
    if (x[3] > x[2]) {
        const double s = h / (x[3] - x[2]);
        const int32_t c2 = column(x[2]), c3 = column(x[3]);
        if (c2 == c3) {
            AddToColumn(buffer, c2, (x[3] - x[2]) * h * 127.5);
        } else {
            const double g = 1.0 - frac(x[2]);
            AddToColumn(buffer, c2, (g * h - g * g * s / 2) * 255.0);
            for (int32_t k = c2 + 1; k < c3; ++k)
                AddToColumn(buffer, k, (h - s * (k - x[2])) * 255.0 - s * 127.5);
            const double f = frac(x[3]);
            AddToColumn(buffer, c3, f * f * s * 127.5);
        }
    }
}

void ScanCapsuleRows(const cRGBABlock* image, double x1, double y1, double r1, double x2, double y2, double r2,
                     tCoverageSpanCallback callback, uint8_t* buffer, void* user) {
    tCapsuleShape shape;
    if (callback == nullptr || buffer == nullptr || !MakeShape(x1, y1, r1, x2, y2, r2, &shape))
        return;
    if (image != nullptr && (image->mWidth <= 0 || image->mHeight <= 0))
        return;
    const int32_t width = image != nullptr ? image->mWidth : 0;
    // A bottom that falls exactly on a row edge starts with a band of height 0, whose span is
    // still reported, with no coverage.
    int32_t row = int32_t(std::floor(shape.bottom));
    const int32_t highestRow = int32_t(std::floor(shape.top));
    if (image != nullptr)
        row = std::min(row, image->mHeight - 1);
    for (; row >= highestRow; --row) {
        if (image != nullptr && row < 0)
            break;
        // The band is cut to the shape's extent, so an end row counts only for the part it really
        // has: a bottom at 12.3 gives row 12 a height of 0.3.
        const double bandTop = std::max(double(row), shape.top);
        const double bandBottom = std::min(double(row) + 1.0, shape.bottom);
        const double height = std::max(0.0, bandBottom - bandTop);
        double leftTop, rightTop, leftBottom, rightBottom;
        shape.At(bandTop, &leftTop, &rightTop);
        shape.At(bandBottom, &leftBottom, &rightBottom);
        // Outline vertices strictly inside the band bend the boundary of their side.
        tSideVertex leftBends[6], rightBends[6];
        int32_t leftCount = 0, rightCount = 0;
        double minimum = std::min(leftTop, leftBottom), maximum = std::max(rightTop, rightBottom);
        for (int32_t i = 0; i < shape.vertexCount; ++i) {
            const tPoint& v = shape.vertices[i];
            if (!(v.y > bandTop && v.y < bandBottom))
                continue;
            double left, right;
            shape.At(v.y, &left, &right);
            // The boundary comes from a separate calculation, so the vertex is matched with a
            // tolerance that grows with its size. A vertex matching neither side lies inside the
            // outline and bends nothing.
            const double tolerance = 1e-7 * (1.0 + std::fabs(v.x));
            if (std::fabs(v.x - left) <= tolerance) {
                leftBends[leftCount++] = {v.x, v.y};
                minimum = std::min(minimum, v.x);
            } else if (std::fabs(v.x - right) <= tolerance) {
                rightBends[rightCount++] = {v.x, v.y};
                maximum = std::max(maximum, v.x);
            }
        }
        // Spans start at column 0 at the earliest and last is exclusive: boundaries 3.4 and 7.2
        // give first 3, last 8 and a count of 5. Without an image the right end has no bound, so
        // the caller's buffer must hold the widest span.
        const int32_t first = int32_t(std::max(0.0, minimum));
        int32_t last = int32_t(std::max(double(first), maximum + 1.0));
        if (image != nullptr) {
            last = std::min(last, width);
            if (first >= width || last < 0)
                continue;
        }
        const int32_t count = last - first;
        std::fill(buffer, buffer + std::max(count, 0), uint8_t(0));
        const double limit = double(count);
        auto place = [&](double x) { return std::clamp(x - first, 0.0, limit); };
        // Treats both sides as straight between the band's top and bottom; the CorrectSide calls
        // then add or remove the area at the bends. Positions are relative to first, as the buffer
        // is.
        AddSliceCoverage(buffer, height, place(leftBottom), place(leftTop), place(rightBottom), place(rightTop));
        auto byDescendingY = [](const tSideVertex& a, const tSideVertex& b) { return a.y > b.y; };
        if (leftCount > 0) {
            std::sort(leftBends, leftBends + leftCount, byDescendingY);
            CorrectSide(buffer, {leftBottom, bandBottom}, leftBends, leftCount, {leftTop, bandTop}, true, first, limit);
        }
        if (rightCount > 0) {
            std::sort(rightBends, rightBends + rightCount, byDescendingY);
            CorrectSide(buffer, {rightBottom, bandBottom}, rightBends, rightCount, {rightTop, bandTop}, false, first,
                        limit);
        }
        callback(first, row, count, buffer, user);
    }
}

void ScanCapsule(const cRGBABlock* image, double x1, double y1, double r1, double x2, double y2, double r2,
                 tCoverageSpanCallback callback, uint8_t* buffer, void* user) {
    r1 = std::max(r1, kMinimumRadius);
    r2 = std::max(r2, kMinimumRadius);
    if (buffer != nullptr) {
        ScanCapsuleRows(image, x1, y1, r1, x2, y2, r2, callback, buffer, user);
        return;
    }
    if (image == nullptr || image->mWidth <= 0)
        return;
    // With the image given, no span is longer than its width, so one row of that size serves the
    // whole scan.
    cRowBuffer row(int64_t(image->mWidth) + 16);
    ScanCapsuleRows(image, x1, y1, r1, x2, y2, r2, callback, row.Data(), user);
}

// Blends source over destination with premultiplied channels: the colour's b, g and r must not
// exceed its a, or the sums below could pass 255. Opaque white at coverage 128 becomes 128 in each
// channel; over opaque black the rest is 127, giving alpha 255 and colour 128.
void ComposeColorSpan(int32_t column, int32_t row, int32_t count, const uint8_t* coverage, void* context) {
    const cColorSpanContext* span = static_cast<const cColorSpanContext*>(context);
    cRGBABlock* image = span->image;
    assert(row >= 0 && row < image->mHeight && column >= 0 && column + count <= image->mWidth);
    auto mul255 = [](int32_t x, int32_t y) {
        const int32_t t = x * y + 128;
        return uint8_t((t + (t >> 8)) >> 8);
    };
    cRGBAPixel* pixels = image->Row(row) + column;
    const cRGBAPixel c = span->color;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t e = coverage[i];
        const cRGBAPixel scaled = {mul255(c.b, e), mul255(c.g, e), mul255(c.r, e), mul255(c.a, e)};
        cRGBAPixel& p = pixels[i];
        // An empty destination or a fully opaque source makes the blend equal to the source, so it
        // is stored directly.
        if (p == cRGBAPixel{} || scaled.a == 255) {
            p = scaled;
        } else if (!(scaled == cRGBAPixel{})) {
            const int32_t rest = 255 - scaled.a;
            p = {uint8_t(scaled.b + mul255(p.b, rest)), uint8_t(scaled.g + mul255(p.g, rest)),
                 uint8_t(scaled.r + mul255(p.r, rest)), uint8_t(scaled.a + mul255(p.a, rest))};
        }
    }
}

void FillCapsule(cRGBABlock* image, double x1, double y1, double r1, double x2, double y2, double r2,
                 cRGBAPixel color) {
    if (image == nullptr || image->mPixels == nullptr)
        return;
    cColorSpanContext context = {image, color};
    ScanCapsule(image, x1, y1, r1, x2, y2, r2, ComposeColorCallback, nullptr, &context);
}

// Halves the stroke levels times and draws the first half of each piece, with the radius
// interpolated along it. Two levels over x from 0 to 80 give dashes at 0-10, 20-30, 40-50 and
// 60-70; the stroke ends in a gap.
void FillCapsuleDashed(int32_t levels, cRGBABlock* image, double x1, double y1, double r1, double x2, double y2,
                       double r2, cRGBAPixel color) {
    const double mx = (x1 + x2) / 2, my = (y1 + y2) / 2, mr = (r1 + r2) / 2;
    if (levels > 0) {
        FillCapsuleDashed(levels - 1, image, x1, y1, r1, mx, my, mr, color);
        FillCapsuleDashed(levels - 1, image, mx, my, mr, x2, y2, r2, color);
    } else {
        FillCapsule(image, x1, y1, r1, mx, my, mr, color);
    }
}

int32_t ScanCapsuleFixed(tCoverageSpanCallback callback, const cRGBABlock* image, int32_t x1, int32_t y1, int32_t x2,
                         int32_t y2, int32_t r1, int32_t r2, int32_t k1, int32_t k2, bool drawStartDot) {
    // Without an image nothing bounds the spans, and the row buffer is sized by the image.
    if (image == nullptr || image->mWidth <= 0)
        return 0;
    double radius1 = r1 == 0 ? kMinimumRadius : double(r1);
    double radius2 = r2 == 0 ? kMinimumRadius : double(r2);
    // With both values non-negative they shrink the radius: 255 takes it to 0, later raised to the
    // minimum. Otherwise the negated value is the fraction kept, so -128 turns radius 10 into
    // about 5.02.
    if (k1 >= 0 && k2 >= 0) {
        radius1 *= 1.0 - k1 / 255.0;
        radius2 *= 1.0 - k2 / 255.0;
    } else {
        radius1 = -double(k1) * radius1 / 255.0;
        radius2 = -double(k2) * radius2 / 255.0;
    }
    radius1 = std::max(radius1, kMinimumRadius);
    radius2 = std::max(radius2, kMinimumRadius);
    // Coordinates are 16.16 fixed point, while the radii are whole pixels.
    const double fx1 = x1 / 65536.0, fy1 = y1 / 65536.0, fx2 = x2 / 65536.0, fy2 = y2 / 65536.0;
    cRowBuffer row(int64_t(image->mWidth) + 128);
    // Ends with the same whole-pixel part draw a single dot at the start with the start radius;
    // the second radius and drawStartDot play no part.
    if (x1 / 65536 == x2 / 65536 && y1 / 65536 == y2 / 65536) {
        ScanCapsuleRows(image, fx1, fy1, radius1, fx1, fy1, radius1, callback, row.Data(), nullptr);
        return 0;
    }
    // The segment's shape begins at a straight chord, so this dot supplies the round start. Where
    // the two overlap, the callback receives the same pixels twice.
    if (drawStartDot)
        ScanCapsuleRows(image, fx1, fy1, radius1, fx1, fy1, radius1, callback, row.Data(), nullptr);
    ScanCapsuleRows(image, fx1, fy1, radius1, fx2, fy2, radius2, callback, row.Data(), nullptr);
    return 0;
}

namespace nImage8 {

namespace {
// Rows per work item of a batch fill.
constexpr int32_t kCapsuleBandRows = 16;
} // namespace

cMultiPolygon::cMultiPolygon(const cPointerArray* polygons) : mPolygons(polygons) {}

cMultiPolygon::~cMultiPolygon() = default;

void cMultiPolygon::Run() {
    if (mImage == nullptr || mPolygons == nullptr || mPolygons->Count() == 0 || mImage->mHeight <= 0)
        return;
    // Rounded up so a partial band at the bottom is included: 40 rows make 3 bands, with indices 0
    // to 2.
    const int32_t bands = (mImage->mHeight + kCapsuleBandRows - 1) / kCapsuleBandRows;
    RunParallel(0, bands - 1);
}

// One band of rows: every polygon in list order, so the result equals filling them one after another.
void cMultiPolygon::ProcessItem(int32_t index) {
    const int32_t firstRow = index * kCapsuleBandRows;
    const int32_t lastRow = firstRow + kCapsuleBandRows;
    for (int32_t i = 0; i < mPolygons->Count(); ++i) {
        const cShadedPolygon* polygon = static_cast<const cShadedPolygon*>((*mPolygons)[i]);
        int32_t top, bottom;
        if (polygon == nullptr || !polygon->VerticalExtent(&top, &bottom))
            continue;
        // Vertical extents are in eighths of a row: band 1, rows 16 to 31, spans 128 to 255, so a
        // bottom of 127 or a top of 256 skips the polygon. The 64-bit product cannot overflow.
        if (bottom < 8 * int64_t(firstRow) || top >= 8 * int64_t(lastRow))
            continue;
        polygon->FillRows(mImage, firstRow, lastRow);
    }
}

void cMultiPolygon::Fill(cRGBABlock* image) {
    if (image == nullptr || image->mPixels == nullptr)
        return;
    // The bands read the target through mImage, so it must stay set until Run has finished them
    // all, and one object can serve only one Fill at a time.
    mImage = image;
    Run();
    mImage = nullptr;
}

} // namespace nImage8
