/*
 * Does the geometry of a hue ring around a saturation and value triangle, and turns a mouse press
 * into a colour change or the start of a drag. MakeImages sets the centre and radii from the
 * area's size, and UpdateTriangleVertices places the corners from those and the current hue. The
 * conversions between points and colours read these fields, so both steps have to run first, and
 * the corners have to be renewed when the hue or the size changes. Points are in the wheel image's
 * own coordinates, not the area's.
 */
#include "panels/colour/color_panel_chromatic_wheel.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/wide_string.h"
#include "panels/colour/internal/colour_panel_common.h"

namespace {

constexpr double kTiny = 1e-10;

double Cross(const cPoint2D& a, const cPoint2D& b) {
    return a.x * b.y - b.x * a.y;
}

// The fraction of c along the edge from p to q, measured on x unless the edge is (nearly) upright.
double EdgeFraction(const cPoint2D& p, const cPoint2D& q, const cPoint2D& c) {
    if (std::fabs(q.x - p.x) > kTiny)
        return (c.x - p.x) / (q.x - p.x);
    // An edge with no length on either axis gives 0 instead of a division by almost nothing.
    if (std::fabs(q.y - p.y) > kTiny)
        return (c.y - p.y) / (q.y - p.y);
    return 0;
}

} // namespace

cColorPanelChromaticWheel::~cColorPanelChromaticWheel() {
    delete mWheelImage;
    if (mOwnsAreaImage)
        delete mAreaImage;
}

// One instance, made at the first call and kept until the program ends.
cColorPanelChromaticWheel& GetChromaticWheelPanel() {
    static cColorPanelChromaticWheel wheel;
    return wheel;
}

void cColorPanelChromaticWheel::MakeImages(int32_t areaWidth, int32_t areaHeight) {
    // The old area image is deleted only if this object made it; from here on the new one is
    // owned.
    if (mOwnsAreaImage)
        delete mAreaImage;
    areaWidth = std::max(areaWidth, 1);
    areaHeight = std::max(areaHeight, 1);
    mAreaImage = new cRGBABlock(areaWidth, areaHeight);
    mOwnsAreaImage = true;
    const int32_t d = std::min(areaWidth, areaHeight);
    delete mWheelImage;
    mWheelImage = new cRGBABlock(d, d);
    // One entry per wheel pixel. NaN compares unequal to everything, itself included, so an unset
    // entry has to be found with isnan.
    mPixelHues.assign(size_t(d) * size_t(d), std::numeric_limits<double>::quiet_NaN());
    const int32_t e = (d - 1) / 2;
    // For an area of 180 x 150, d is 150 and the offsets are 15 and 0. The centre is 74, and with
    // q at 10 the radii are 73, 63 and 53.
    mOffsetX = (areaWidth - 1) / 2 - e;
    mOffsetY = (areaHeight - 1) / 2 - e;
    mCentreX = (d - 1) / 2;
    mCentreY = (d - 1) / 2;
    mOuterRadius = mCentreX - 1;
    const int32_t q = d / 15;
    mMiddleRadius = mOuterRadius - q;
    mInnerRadius = mMiddleRadius - q;
}

void cColorPanelChromaticWheel::UpdateTriangleVertices() {
    // The hue corner lies at the angle PointAtHue uses, so it points at the current hue on the
    // ring. The sine is subtracted because y grows downwards.
    const double theta = kTwoPi * mHue + kZeroAngle;
    const double r = mInnerRadius;
    auto at = [&](double angle) { return cPoint2D(mCentreX + r * std::cos(angle), mCentreY - r * std::sin(angle)); };
    mHueVertex = at(theta);
    mWhiteVertex = at(theta + 2.0 * kTwoPi / 3.0);
    mBlackVertex = at(theta + kTwoPi / 3.0);
}

double cColorPanelChromaticWheel::HueFromPoint(const cPoint2D& p) const {
    // atan2 gives -pi to pi, shifted here to a full turn from 0. A point a quarter turn past
    // kZeroAngle yields 0.25. The last test catches a tiny negative turn that rounds up to a whole
    // one, which keeps the result below 1.
    double angle = std::atan2(mCentreY - p.y, p.x - mCentreX);
    if (angle < 0)
        angle += kTwoPi;
    double turn = angle - kZeroAngle;
    if (turn < 0)
        turn += kTwoPi;
    if (turn >= kTwoPi)
        turn -= kTwoPi;
    return turn / kTwoPi;
}

cPoint2D cColorPanelChromaticWheel::PointAtHue(double h, double r) const {
    const double theta = kTwoPi * h + kZeroAngle;
    return {mCentreX + r * std::cos(theta), mCentreY - r * std::sin(theta)};
}

cPoint2D cColorPanelChromaticWheel::PointFromSatVal(double s, double v) const {
    // Saturation moves from white towards the hue corner, then value moves from black towards that
    // point. With s and v both 0.5 it is halfway from black to the middle of the white-hue edge;
    // with v at 0 it is black whatever s is.
    return mBlackVertex + (mWhiteVertex + (mHueVertex - mWhiteVertex) * s - mBlackVertex) * v;
}

// The inverse of PointFromSatVal, with points outside the triangle moved to its border. Some paths
// leave s, v or both unwritten, so the caller has to fill them with the current values first.
void cColorPanelChromaticWheel::SatValFromPoint(const cPoint2D& p, double* s, double* v) const {
    const cPoint2D& h = mHueVertex;
    const cPoint2D& w = mWhiteVertex;
    const cPoint2D& b = mBlackVertex;
    const cPoint2D edge = h - w;
    cPoint2D a = p - b;
    // A ray from the black corner along the white-hue edge never meets it: turn it a little.
    if (std::fabs(Cross(a, edge)) <= kTiny) {
        const double length = a.Length();
        if (length > 0)
            a = a + cPoint2D(-a.y, a.x) * (0.1 / length);
    }
    if (std::fabs(a.x) < kTiny && std::fabs(a.y) < kTiny) {
        *v = 0;
        return;
    }
    // b + t * a = w + c * edge, solved by Cramer's rule; a triangle squashed to a point or a line has no answer.
    const cPoint2D wb = w - b;
    const double det = Cross(edge, a);
    if (std::fabs(det) <= kTiny)
        return;
    const double t = Cross(edge, wb) / det;
    const double c = Cross(a, wb) / det;
    if (t == 0)
        return;
    // t stretches the ray from black to the white-hue edge, so its inverse is the value: a point
    // halfway there has t 2 and v 0.5. c is the place on that edge and thus the saturation.
    const double u = 1.0 / t;
    if (u > 0 && u < 1 && c > 0 && c < 1) {
        *s = c;
        *v = u;
        return;
    }
    if (u >= 1) {
        if (c >= 1) {
            *s = 1;
        } else if (c <= 0) {
            *s = 0;
        } else {
            // Uses the nearest point on the edge instead of c, which follows the slanted ray from
            // black.
            const cPoint2D closest = cLine2D::ClosestPointOnSegment(w, h, p);
            *s = closest == h ? 1.0 : (closest == w ? 0.0 : EdgeFraction(w, h, closest));
        }
        *v = 1;
    } else if (u > 0) {
        if (c >= 1) {
            const cPoint2D closest = cLine2D::ClosestPointOnSegment(b, h, p);
            *s = 1;
            *v = closest == h ? 1.0 : EdgeFraction(b, h, closest);
        } else {
            const cPoint2D closest = cLine2D::ClosestPointOnSegment(b, w, p);
            *s = 0;
            *v = closest == w ? 1.0 : EdgeFraction(b, w, closest);
        }
    } else if (c <= 0) {
        // Behind the black corner the line meets the edge on the opposite side, so c at or below
        // 0, past white, means the point lies towards the hue side.
        const cPoint2D closest = cLine2D::ClosestPointOnSegment(b, h, p);
        if (closest == b) {
            *v = 0;
        } else {
            *s = 1;
            *v = EdgeFraction(b, h, closest);
        }
    } else if (c >= 1) {
        const cPoint2D closest = cLine2D::ClosestPointOnSegment(b, w, p);
        if (closest == b) {
            *v = 0;
        } else {
            *s = 0;
            *v = EdgeFraction(b, w, closest);
        }
    } else {
        *v = 0;
    }
}

void cColorPanelChromaticWheel::PressWheel(const cPoint2D& p) {
    const double rho = p.Distance(cPoint2D(mCentreX, mCentreY));
    const double h = HueFromPoint(p);
    if (mInnerRadius <= rho && rho <= mOuterRadius) {
        for (int32_t i = 0; i < mModel.GetOffsetCount(); ++i) {
            // The sum is wrapped to one turn: hue 0.9 with offset 0.25 gives 0.15. A press within
            // 0.01 of a turn grabs the first matching marker and leaves the colour unchanged.
            const double u = std::fmod(mHue + mModel.GetOffset(i), 1.0);
            if (u - 0.01 <= h && h <= u + 0.01) {
                mDragMode = kDragMarker + i;
                return;
            }
        }
        mDragMode = kDragHueRing;
        SetWheelHSV(h, mSaturation, mValue);
        return;
    }
    const double c0 = Cross(mBlackVertex - mHueVertex, p - mHueVertex);
    const double c1 = Cross(mWhiteVertex - mBlackVertex, p - mBlackVertex);
    const double c2 = Cross(mHueVertex - mWhiteVertex, p - mWhiteVertex);
    // Equal signs mean inside for either winding of the corners, and a point on an edge counts as
    // inside. A press outside both ring and triangle leaves mDragMode as it was.
    if ((c0 >= 0 && c1 >= 0 && c2 >= 0) || (c0 <= 0 && c1 <= 0 && c2 <= 0)) {
        mDragMode = kDragTriangle;
        double s = mSaturation;
        double v = mValue;
        SatValFromPoint(p, &s, &v);
        SetWheelHSV(mHue, s, v);
    }
}
