/*
 * Adds a closed, soft-edged spline shape to a 16-bit matte or subtracts it. BuildContours turns
 * the spline and its offset curve into a family of polygons spread evenly between the two, and Run
 * finds the area they touch and hands its rows to ProcessRange. There each pixel's value comes
 * from summing its coverage over all the polygons, which makes the ramp between the two curves.
 * BuildContours has to come before Run, and the bounds Run stores must be final before the rows
 * are processed.
 */
#include "effects/engines/spline_mask.h"

#include <algorithm>

#include "effects/engines/engine.h"
#include "foundation/bspline.h"
#include "foundation/polygon_scan_converter.h"
#include "image/mask_block.h"

namespace nRender8 {

namespace {

// Deep enough for any curve a picture holds: each level halves the distance of the control point from the chord
// four times over.
constexpr int32_t kMaxFlattenDepth = 40;

// Twice the signed area of the triangle spanned by a and b, which is the chord's length times the
// control point's distance from it when used in Flatten.
double Cross(const cPoint2D& a, const cPoint2D& b) {
    return a.x * b.y - a.y * b.x;
}

} // namespace

// The ::cBSpline passed in is the curve's data, while this class of the same name is the engine.
// It keeps the spline and matte as plain pointers, so both must outlive it; the contours are its
// own and the destructor deletes them.
cBSpline::cBSpline(const ::cBSpline* spline, cMask16Block* matte, double amount, bool subtract, int32_t field,
                   bool fast)
    : mSpline(spline), mMatte(matte), mAmount(amount), mSubtract(subtract), mCount(fast ? 32 : 96), mField(field) {
    mContours.reserve(size_t(mCount));
    for (int32_t i = 0; i < mCount; ++i)
        mContours.push_back(new cPolygonScanConverter(matte->mHeight, 32));
}

cBSpline::~cBSpline() {
    for (cPolygonScanConverter* contour : mContours)
        delete contour;
}

void cBSpline::BuildContours() {
    for (cPolygonScanConverter* contour : mContours)
        contour->Restart();
    const int32_t n = mSpline->PointCount();
    for (int32_t i = 0; i < n; ++i) {
        const int32_t p = i == 0 ? n - 1 : i - 1;
        const int32_t s = i + 1 == n ? 0 : i + 1;
        // Sharpness 0 gives a = 0.5, a rounded corner. Sharpness 100 gives a = 0, which puts q1, m
        // and q2 all on the control point, so the corner becomes two straight lines.
        const double a = 0.5 - 0.005 * mSpline->PointSharpness(i);
        // The two quadratics of a corner: from the middle of the edge before it to the middle of the edge after it.
        struct cCorner {
            cPoint2D mA, q1, m, q2, mB;
        };
        auto corner = [a](const cPoint2D& c, const cPoint2D& before, const cPoint2D& after) {
            cCorner k;
            k.mA = (c + before) * 0.5;
            k.mB = (c + after) * 0.5;
            k.q1 = c + (k.mA - c) * a;
            k.q2 = c + (k.mB - c) * a;
            // As the midpoint of q1 and q2, m gives both quadratics the same tangent where they
            // meet. For c = (0, 0) with neighbours (-8, 0) and (0, 8) and a = 0.5, q1 is (-2, 0),
            // q2 is (0, 2) and m is (-1, 1).
            k.m = (k.q1 + k.q2) * 0.5;
            return k;
        };
        const cCorner plain = corner(mSpline->GetPoint(i), mSpline->GetPoint(p), mSpline->GetPoint(s));
        const cCorner offset = corner(mSpline->OffsetPoint(i), mSpline->OffsetPoint(p), mSpline->OffsetPoint(s));
        FlattenQuadraticPair(plain.mA, plain.q1, plain.m, offset.mA, offset.q1, offset.m);
        FlattenQuadraticPair(plain.m, plain.q2, plain.mB, offset.m, offset.q2, offset.mB);
    }
    for (cPolygonScanConverter* contour : mContours)
        contour->CloseContour();
}

void cBSpline::FlattenQuadraticPair(const cPoint2D& p0, const cPoint2D& p1, const cPoint2D& p2, const cPoint2D& q0,
                                    const cPoint2D& q1, const cPoint2D& q2) {
    Flatten(p0, p1, p2, q0, q1, q2, 0);
}

// Halves both curves at the same parameter until the p curve is nearly straight. Only p decides,
// so each point on p keeps its partner on q and all contours get the same number of points.
void cBSpline::Flatten(const cPoint2D& p0, const cPoint2D& p1, const cPoint2D& p2, const cPoint2D& q0,
                       const cPoint2D& q1, const cPoint2D& q2, int32_t depth) {
    // Stopping here leaves the control point at most half a pixel from the chord, and the curve at
    // most a quarter. For (0, 0), (4, 4), (8, 0) the bend is 64 against 8, then 8 against 4, then
    // 1 against 2, so four pieces result.
    const double bend = 2 * std::abs(Cross(p1 - p0, p2 - p0));
    if (depth < kMaxFlattenDepth && bend > std::max(std::abs(p2.x - p0.x), std::abs(p2.y - p0.y))) {
        const cPoint2D pa = (p0 + p1) * 0.5, pb = (p1 + p2) * 0.5, pm = (p0 + p1 * 2 + p2) * 0.25;
        const cPoint2D qa = (q0 + q1) * 0.5, qb = (q1 + q2) * 0.5, qm = (q0 + q1 * 2 + q2) * 0.25;
        Flatten(p0, pa, pm, q0, qa, qm, depth + 1);
        Flatten(pm, pb, p2, qm, qb, q2, depth + 1);
        return;
    }
    if (mCount == 1) {
        mContours[0]->AddPoint(float(p0.x), float(p0.y));
        return;
    }
    // Contour 0 follows the spline and the last one the offset curve. Only the start of a piece is
    // added: its end is the start of the next piece, and CloseContour joins the last to the first.
    for (int32_t i = 0; i < mCount; ++i) {
        const cPoint2D point = p0 + (q0 - p0) * (double(i) / double(mCount - 1));
        mContours[size_t(i)]->AddPoint(float(point.x), float(point.y));
    }
}

void cBSpline::Run() {
    bool any = false;
    for (const cPolygonScanConverter* contour : mContours) {
        int32_t x0, y0, x1, y1;
        if (!contour->GetExtent(x0, y0, x1, y1))
            continue;
        if (!any) {
            mXMin = x0;
            mYMin = y0;
            mXMax = x1;
            mYMax = y1;
            any = true;
        } else {
            mXMin = std::min(mXMin, x0);
            mYMin = std::min(mYMin, y0);
            mXMax = std::max(mXMax, x1);
            mYMax = std::max(mYMax, y1);
        }
    }
    if (!any)
        return;
    // Has to precede the clamping. A shape at columns 210 to 220 of a matte 200 wide would
    // otherwise be clamped to 210 to 199, a negative width for ProcessRange.
    if (mXMax < 0 || mYMax < 0 || mXMin >= mMatte->mWidth || mYMin >= mMatte->mHeight)
        return;
    mXMin = std::max(mXMin, 0);
    mYMin = std::max(mYMin, 0);
    mXMax = std::min(mXMax, mMatte->mWidth - 1);
    mYMax = std::min(mYMax, mMatte->mHeight - 1);
    RunParallel(0, mYMax - mYMin);
}

// Both ends are inclusive and count from mYMin. The buffers are local, so ranges running side by
// side share none of them, and ranges that do not overlap write different rows.
void cBSpline::ProcessRange(int32_t first, int32_t last) {
    const int32_t width = mXMax - mXMin + 1;
    std::vector<float> coverage(static_cast<size_t>(width));
    std::vector<cPolygonScanConverter::cWeighted> scratch;
    // Each contour contributes an equal share. With 96 contours and amount 1, a pixel inside 48 of
    // them gets 48 x 682.65625 = 32767.5, cut to 32767, and one inside all of them gets exactly
    // 65535.
    const double scale = 65535.0 / mCount * mAmount;
    for (int32_t r = first; r <= last; ++r) {
        const int32_t y = mYMin + r;
        if (!RowInField(y, mField))
            continue;
        // The first call starts the row's sums afresh and the calls after it add to them, so
        // contour 0 has to stay first.
        mContours[0]->RowCoverage(y, mXMin, width, coverage.data(), true, scratch);
        for (size_t i = 1; i < mContours.size(); ++i)
            mContours[i]->RowCoverage(y, mXMin, width, coverage.data(), false, scratch);
        uint16_t* row = mMatte->Row(y) + mXMin;
        for (int32_t k = 0; k < width; ++k) {
            // Coverage sums are at most N; a scale out of range (amount far above 1) saturates like the sum does.
            const double gain = std::clamp(double(coverage[size_t(k)]) * scale, 0.0, 65535.0);
            const int32_t v = int32_t(gain);
            row[k] = uint16_t(mSubtract ? std::max(row[k] - v, 0) : std::min(row[k] + v, 65535));
        }
    }
}

void RenderBSplineMask(const ::cBSpline* spline, cMask16Block* matte, double amount, bool subtract, int32_t field,
                       bool fast) {
    // Two points or fewer enclose no area, so such a spline leaves the matte as it is.
    if (spline == nullptr || matte == nullptr || !matte->HasSamples() || spline->IsDegenerate() ||
        spline->PointCount() <= 2)
        return;
    cBSpline engine(spline, matte, amount, subtract, field, fast);
    engine.BuildContours();
    engine.Run();
}

} // namespace nRender8
