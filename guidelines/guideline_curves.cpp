/*
 * Places, edits, draws and stores circle and ellipse guidelines, and bends pen input onto their
 * curves. Both classes run on the same state: mPhase goes from -1 (centre follows the pen) through
 * 0 (size follows) to 1 (placed), driven by OnPenMove, OnDrag and OnDragEnd. PickHandle has to run
 * before an editing drag, because it leaves in mPicked the part that OnDrag then changes. Snap
 * only answers a point, whereas Assist rewrites the pen event itself and keeps its stroke size in
 * a file-wide latch between events. Radii are written through setters that keep them finite and
 * non-negative, which the geometry relies on.
 */
#include "guidelines/guideline_curves.h"

#include <cmath>
#include <numbers>

#include "document/multi_project.h"
#include "document/neighbours.h"
#include "foundation/config_file.h"
#include "foundation/user_interaction.h"
#include "gui/input_state.h"
#include "guidelines/guideline_values.h"
#include "shell/input_queue.h"

using nGuidelineValues::ButtonDown;
using nGuidelineValues::ScreenPolarAngle;

namespace {

constexpr uint32_t kTextCircleName = 11022301;
constexpr uint32_t kTextEllipseName = 11022310;
// The ellipse keeps its angle in degrees; this converts it for the trigonometry and for the
// overlay calls, so 90 becomes about 1.5708.
constexpr double kRadiansPerDegree = 0.017453292519943295;
// Screen pixels: the arms of the centre cross and half the assist arc.
constexpr double kCurveCrossArm = 10.0;
constexpr double kCurveAssistMark = 50.0;
// One threshold serves quantities of different units: canvas lengths, a squared length in the
// ellipse's assist mark and the unitless w in its OnDrag. Changing it shifts all of these.
constexpr double kCurveTiny = 1e-10;

// The size latched for the current stroke, one per kind, shared by all its guidelines.
struct cCircleAssist {
    // Set by the first event with the button down and cleared by the first one with it up; the
    // size beside it has meaning only while this is true.
    bool latched = false;
    double radius = 0;
};
struct cEllipseAssist {
    bool latched = false;
    double a = 0;
    double b = 0;
};
cCircleAssist gCircleAssist;
cEllipseAssist gEllipseAssist;

// The result is used as a canvas position: the assist marks subtract the centre from it without
// converting.
cPoint2D PenPosition() {
    const cPenEvent& pen = GetInputState().currentPenEvent;
    return {pen.x, pen.y};
}

// Left squared so that callers can compare with marge * marge without a root. Both points are
// converted first, so the distance is in screen pixels: at a plain zoom of 2, points 3 canvas
// units apart give 36.
double ScreenSquared(cMultiProject* clip, const cPoint2D& a, const cPoint2D& b) {
    const cPoint2D d = clip->CanvasToScreen(a) - clip->CanvasToScreen(b);
    return d.x * d.x + d.y * d.y;
}

void DrawCross(cHudContext& hud, const cPoint2D& centre, const cPoint2D& u, const cPoint2D& v, const cHudStyle& style) {
    hud.DrawLine(cGuideline::PointAtScreenDistance(centre, u * -1.0, kCurveCrossArm, hud),
                 cGuideline::PointAtScreenDistance(centre, u, kCurveCrossArm, hud), style);
    hud.DrawLine(cGuideline::PointAtScreenDistance(centre, v, kCurveCrossArm, hud),
                 cGuideline::PointAtScreenDistance(centre, v * -1.0, kCurveCrossArm, hud), style);
}

// The two arc angles from the first to the second, the second past the first.
void ArcAngles(double first, double second, double& from, double& to) {
    from = first;
    to = second;
    // One added turn is enough only while the angles differ by at most a turn: 6.0 and 0.3 become
    // 6.0 and about 6.583. Equal angles stay equal and span nothing.
    if (from > to)
        to += 2 * std::numbers::pi;
}

} // namespace

// ---- Circle ------------------------------------------------------------------------------------------------------

cGuidelineCircle::cGuidelineCircle(cMultiProject* clip)
    : cGuideline(clip, nBase::nUserInteraction::LocalizedText(kTextCircleName)) {}

// A circle made with its size counts as placed at once and is visible without waiting for a pen
// move.
cGuidelineCircle::cGuidelineCircle(cMultiProject* clip, const cPoint2D& centre, double radius)
    : cGuidelineCircle(clip) {
    mCentre = centre;
    SetRadius(radius);
    mPhase = 1;
    mHidden = false;
}

void cGuidelineCircle::SetRadius(double radius) {
    // NaN and infinities become 0 and the sign is dropped, so -30 is stored as 30.
    mRadius = std::isfinite(radius) ? std::fabs(radius) : 0.0;
}

cPoint2D cGuidelineCircle::Toward(const cPoint2D& point, double radius) const {
    // A point on the centre gives no direction to normalize. Otherwise, with centre (100, 100),
    // point (130, 140) and radius 100, the direction is (0.6, 0.8) and the result (160, 180).
    if (point == mCentre)
        return mCentre;
    return mCentre + (point - mCentre).Normalized() * radius;
}

void cGuidelineCircle::Scale(double sx, double sy) {
    SetCentre({mCentre.x * sx, mCentre.y * sy});
    // A circle has one size, so the radius follows the horizontal factor alone: factors 2 and 3
    // turn centre (10, 10) with radius 5 into (20, 30) with radius 10.
    SetRadius(mRadius * sx);
}

void cGuidelineCircle::OnPenMove(const cPoint2D& position) {
    // A new guideline starts hidden and appears with the first pen move. Once placed, a move
    // changes nothing else here.
    mHidden = false;
    if (mPhase == -1) {
        SetCentre(position);
        SetRadius(0);
    } else if (mPhase == 0) {
        SetRadius((position - mCentre).Length());
    }
}

void cGuidelineCircle::OnDrag(const cPoint2D& position) {
    if (mPicked == 0)
        SetCentre(position);
    else if (mPicked == 1)
        SetRadius((position - mCentre).Length());
    // The first drag of a placement only fixes the centre where the last pen move left it; the
    // drags after it set the radius. In phase 1 neither branch runs and only the picked handle
    // counts.
    if (mPhase == -1)
        mPhase = 0;
    else if (mPhase == 0)
        SetRadius((position - mCentre).Length());
}

void cGuidelineCircle::OnDragEnd(const cPoint2D& position) {
    (void)position;
    // Press, drag and release places the circle in one gesture, since OnDrag has already gone from
    // -1 to 0. A click without a drag ends at 0 instead: pen moves then set the size and the next
    // release finishes.
    if (mPhase < 1)
        ++mPhase;
}

bool cGuidelineCircle::PickHandle(const cPoint2D& position, cPoint2D& handle) {
    // Cleared first, so a miss leaves no earlier handle for OnDrag to move. The centre (0) is
    // tested before the outline (1), which keeps a circle smaller than the marge movable.
    mPicked = -1;
    const double marge = GetMarge();
    if (ScreenSquared(mClip, position, mCentre) < marge * marge) {
        mPicked = 0;
        handle = mCentre;
        return true;
    }
    const cPoint2D outline = Toward(position, mRadius);
    if (ScreenSquared(mClip, position, outline) < marge * marge) {
        mPicked = 1;
        handle = outline;
        return true;
    }
    return false;
}

bool cGuidelineCircle::Snap(const cPoint2D& point, cPoint2D& snapped) const {
    if (!IsSnap())
        return false;
    // Measures the gap along the ray from the centre, the same inside and outside; a gap equal to
    // the marge still snaps. When the answer is false, snapped is left unwritten.
    if (std::fabs((point - mCentre).Length() - mRadius) > GetMarge())
        return false;
    snapped = Toward(point, mRadius);
    return true;
}

void cGuidelineCircle::Assist(cPenEvent& event) {
    if (!IsAssist())
        return;
    const cPoint2D position(event.x, event.y);
    // The event that starts the stroke defines the radius and is not moved. With centre (100, 100)
    // and a first point (130, 140) the radius is 50, so a later (100, 180) becomes (100, 150).
    if (gCircleAssist.latched) {
        const cPoint2D held = Toward(position, gCircleAssist.radius);
        event.x = held.x;
        event.y = held.y;
        // Updated after the event has been moved, so the release event also lands on the circle.
        gCircleAssist.latched = ButtonDown(event);
    } else if (ButtonDown(event)) {
        gCircleAssist.radius = (position - mCentre).Length();
        gCircleAssist.latched = true;
    }
}

void cGuidelineCircle::Draw(cMultiProject& clip, cHudContext& hud) {
    if (!IsVisible() || mHidden)
        return;
    DrawCircle(clip, hud);
    DrawHandles(clip, hud);
    DrawAssistMark(clip, hud);
}

void cGuidelineCircle::DrawCircle(cMultiProject& clip, cHudContext& hud) {
    (void)clip;
    const cHudStyle style(GetDrawColor());
    hud.DrawEllipse(mCentre, mRadius, mRadius, 0, style, 0);
    DrawCross(hud, mCentre, {1, 0}, {0, -1}, style);
}

void cGuidelineCircle::DrawHandles(cMultiProject& clip, cHudContext& hud) {
    (void)clip;
    if (IsHighlighted())
        hud.DrawHandleAt(mCentre, 0, cHudStyle(GetDrawColor()), 0);
}

void cGuidelineCircle::DrawAssistMark(cMultiProject& clip, cHudContext& hud) {
    (void)clip;
    if (!IsAssist())
        return;
    const cPoint2D p = PenPosition();
    const cPoint2D r = p - mCentre;
    // Perpendicular to the radius, in a fixed turning sense: a pen right of the centre gives (0,
    // 1), so d1 has the larger y. ArcAngles runs from d1 to d2, and swapping them would draw the
    // rest of the circle instead of the short arc. At 50 screen pixels from the centre each end
    // lies 45 degrees from the pen, a quarter circle in all.
    const cPoint2D t = cPoint2D(-r.y, r.x).Normalized();
    const cPoint2D d1 = PointAtScreenDistance(p, t, kCurveAssistMark, hud) - mCentre;
    const cPoint2D d2 = PointAtScreenDistance(p, t * -1.0, kCurveAssistMark, hud) - mCentre;
    // An end that falls on the centre has no polar angle, so the mark is left out.
    if ((std::fabs(d1.x) < kCurveTiny && std::fabs(d1.y) < kCurveTiny) || (std::fabs(d2.x) < kCurveTiny && std::fabs(d2.y) < kCurveTiny))
        return;
    double from = 0;
    double to = 0;
    ArcAngles(ScreenPolarAngle(d1), ScreenPolarAngle(d2), from, to);
    const double radius = r.Length();
    hud.DrawArc(mCentre, radius, radius, 0, from, to, cHudStyle(GetDrawColor()), 0);
}

void cGuidelineCircle::SaveSettings(cConfigFileInterface& file, const cWString& section,
                                    const cWString& prefix) const {
    cGuideline::SaveSettings(file, section, prefix);
    nGuidelineValues::WritePoint(file, section, prefix + cWString(u"_center"), mCentre);
    file.SetDouble(section, prefix + cWString(u"_radius"), mRadius);
}

void cGuidelineCircle::LoadSettings(const cConfigFileInterface& file, const cWString& section,
                                    const cWString& prefix) {
    cGuideline::LoadSettings(file, section, prefix);
    // The fallbacks equal the members' initial values, and the radius passes through SetRadius, so
    // a non-finite number in the file becomes 0.
    SetCentre(nGuidelineValues::ReadPoint(file, section, prefix + cWString(u"_center"), {100, 100}));
    SetRadius(nGuidelineValues::ReadReal(file, section, prefix + cWString(u"_radius"), 100));
    mHidden = false;
    // A loaded circle is complete, so the next pen move must not start placing it again.
    mPhase = 1;
}

// ---- Ellipse -----------------------------------------------------------------------------------------------------

cGuidelineEllipse::cGuidelineEllipse(cMultiProject* clip)
    : cGuideline(clip, nBase::nUserInteraction::LocalizedText(kTextEllipseName)) {}

// The angle is not a parameter and keeps its initial 0.
cGuidelineEllipse::cGuidelineEllipse(cMultiProject* clip, const cPoint2D& centre, double radiusA, double radiusB)
    : cGuidelineEllipse(clip) {
    mCentre = centre;
    SetRadiusA(radiusA);
    SetRadiusB(radiusB);
    mPhase = 1;
    mHidden = false;
}

void cGuidelineEllipse::SetRadiusA(double radius) {
    mRadiusA = std::isfinite(radius) ? std::fabs(radius) : 0.0;
}

void cGuidelineEllipse::SetRadiusB(double radius) {
    mRadiusB = std::isfinite(radius) ? std::fabs(radius) : 0.0;
}

double cGuidelineEllipse::SetAngle(double angle) {
    mAngle = nGuidelineValues::ReduceAngle(angle);
    return mAngle;
}

cPoint2D cGuidelineEllipse::AxisA() const {
    const double t = mAngle * kRadiansPerDegree;
    // The minus sign is there because canvas y grows downward: a positive angle turns
    // counter-clockwise on screen. At 90 degrees axis a is (0, -1), straight up, and axis b is (1,
    // 0).
    return {std::cos(t), -std::sin(t)};
}

cPoint2D cGuidelineEllipse::AxisB() const {
    const double t = mAngle * kRadiansPerDegree;
    return {std::sin(t), std::cos(t)};
}

cPoint2D cGuidelineEllipse::Local(const cPoint2D& point) const {
    const cPoint2D d = point - mCentre;
    const cPoint2D u = AxisA();
    const cPoint2D v = AxisB();
    // Plain dot products suffice because the axes are perpendicular unit vectors; mCentre +
    // AxisA() * x + AxisB() * y is the way back. At 90 degrees a point 30 above the centre gives
    // (30, 0).
    return {d.x * u.x + d.y * u.y, d.x * v.x + d.y * v.y};
}

bool cGuidelineEllipse::RadialProjection(const cPoint2D& point, double radiusA, double radiusB,
                                         cPoint2D& projected) const {
    const cPoint2D l = Local(point);
    // The left side of the ellipse equation: 1 on the outline, and its root tells how many times
    // farther out the point lies. With radii 100 and 50, the local point (120, 80) gives 1.44 +
    // 2.56 = 4, root 2, and projects to (60, 40).
    const double s = l.x * l.x / (radiusA * radiusA) + l.y * l.y / (radiusB * radiusB);
    // Written as a negated comparison so that NaN, from 0 / 0 with a zero radius, is refused too;
    // the second test refuses the infinity of a nonzero offset over a zero radius. Points too near
    // the centre also end here, with projected unwritten.
    if (!(4 * s >= 1e-10) || !std::isfinite(s))
        return false;
    const double root = std::sqrt(s);
    projected = mCentre + (AxisA() * l.x + AxisB() * l.y) * (1.0 / root);
    return true;
}

void cGuidelineEllipse::Scale(double sx, double sy) {
    SetCentre({mCentre.x * sx, mCentre.y * sy});
    // Both radii take the same factor, which keeps their ratio and lets the angle stay as it is.
    SetRadiusA(mRadiusA * sx);
    SetRadiusB(mRadiusB * sx);
}

// While being placed, the ellipse is upright and the pen marks a corner of its bounding box. Left
// or above the centre works too, since the setters drop the sign: centre (100, 100) and pen (70,
// 150) give radii 30 and 50.
void cGuidelineEllipse::FollowCorner(const cPoint2D& position) {
    SetRadiusA(position.x - mCentre.x);
    SetRadiusB(position.y - mCentre.y);
    SetAngle(0);
}

void cGuidelineEllipse::OnPenMove(const cPoint2D& position) {
    mHidden = false;
    if (mPhase == -1) {
        SetCentre(position);
        SetRadiusA(0);
        SetRadiusB(0);
        SetAngle(0);
    } else if (mPhase == 0) {
        FollowCorner(position);
    }
}

void cGuidelineEllipse::OnDrag(const cPoint2D& position) {
    // Taken before any change, so cases 3 and 4 solve with the pen's place in the current frame.
    const cPoint2D l = Local(position);
    switch (mPicked) {
    case 0:
        SetCentre(position);
        break;
    case 1:
        SetRadiusA((position - mCentre).Length());
        break;
    case 2:
        SetRadiusB((position - mCentre).Length());
        break;
    case 3: {
        // Solves the ellipse equation for radius a with b fixed, so that the outline passes
        // through the pen. With b = 50 and the pen at local (80, 30), w is 1 - 0.36 = 0.64 and a
        // becomes 80 / 0.8 = 100.
        const double w = 1 - l.y * l.y / (mRadiusB * mRadiusB);
        // A pen level with or beyond the end of axis b fits no radius a. The shape then keeps its
        // last size; the negated test also catches NaN.
        if (!(w > kCurveTiny))
            return;
        SetRadiusA(std::sqrt(l.x * l.x / w));
        break;
    }
    case 4: {
        // The mirror case, with a fixed: for a = 100 and the pen at local (60, 40), w is 0.64 and
        // b becomes 40 / 0.8 = 50.
        const double w = 1 - l.x * l.x / (mRadiusA * mRadiusA);
        if (!(w > kCurveTiny))
            return;
        SetRadiusB(std::sqrt(l.y * l.y / w));
        break;
    }
    default:
        break;
    }
    if (mPhase == -1)
        mPhase = 0;
    else if (mPhase == 0)
        FollowCorner(position);
}

void cGuidelineEllipse::OnDragEnd(const cPoint2D& position) {
    (void)position;
    if (mPhase < 1)
        ++mPhase;
}

bool cGuidelineEllipse::PickHandle(const cPoint2D& position, cPoint2D& handle) {
    mPicked = -1;
    const double marge = GetMarge();
    const cPoint2D u = AxisA() * mRadiusA;
    const cPoint2D v = AxisB() * mRadiusB;
    // Opposite ends share a code because dragging either one sets the same radius. The order
    // matters: the centre wins where handles overlap in a small ellipse.
    const struct {
        cPoint2D at;
        int32_t picked;
    } handles[] = {{mCentre, 0}, {mCentre + u, 1}, {mCentre - u, 1}, {mCentre + v, 2}, {mCentre - v, 2}};
    for (const auto& h : handles) {
        if (ScreenSquared(mClip, position, h.at) < marge * marge) {
            mPicked = h.picked;
            handle = h.at;
            return true;
        }
    }
    cPoint2D outline;
    if (!RadialProjection(position, mRadiusA, mRadiusB, outline))
        return false;
    // Pen and outline point lie on one ray from the centre, so comparing their screen distances
    // from it gives the gap between them.
    const double pen = std::sqrt(ScreenSquared(mClip, position, mCentre));
    const double edge = std::sqrt(ScreenSquared(mClip, outline, mCentre));
    if (std::fabs(pen - edge) > marge)
        return false;
    handle = outline;
    const cPoint2D l = Local(position);
    const double a = mRadiusA;
    const double b = mRadiusB;
    // Picks the radius that OnDrag can solve for steadily: 3 changes a, 4 changes b. With radii
    // 100 and 50, a pen at local x 60 picks a and one at 40 picks b. On the outline this keeps w
    // at about a quarter or more, far from the division by almost nothing near the other axis. A
    // zero radius doesn't reach these divisions, as RadialProjection refuses it.
    if (a >= b) {
        if (std::fabs(l.x) / a > 0.5)
            mPicked = 3;
        else if (a > b)
            mPicked = 4;
        else
            mPicked = std::fabs(l.y) / b >= 0.5 ? 4 : 3;
    } else {
        mPicked = std::fabs(l.y) / b >= 0.5 ? 4 : 3;
    }
    return true;
}

bool cGuidelineEllipse::Snap(const cPoint2D& point, cPoint2D& snapped) const {
    if (!IsSnap())
        return false;
    cPoint2D projected;
    if (!RadialProjection(point, mRadiusA, mRadiusB, projected))
        return false;
    // Both points are on the same ray, so the difference of their lengths is the distance the
    // point would be pulled.
    if (std::fabs((point - mCentre).Length() - (projected - mCentre).Length()) > GetMarge())
        return false;
    snapped = projected;
    return true;
}

void cGuidelineEllipse::Assist(cPenEvent& event) {
    if (!IsAssist())
        return;
    const cPoint2D position(event.x, event.y);
    if (gEllipseAssist.latched) {
        cPoint2D held;
        // A pen too near the centre has no projection, and its event passes unchanged.
        if (RadialProjection(position, gEllipseAssist.a, gEllipseAssist.b, held)) {
            event.x = held.x;
            event.y = held.y;
        }
        // Outside the projection test, so that a release near the centre still ends the stroke.
        gEllipseAssist.latched = ButtonDown(event);
    } else if (ButtonDown(event)) {
        // An ellipse without width has no similar ellipse: the stroke stays free.
        if (std::fabs(mRadiusA) < kCurveTiny)
            return;
        const cPoint2D l = Local(position);
        const double k = mRadiusB / mRadiusA;
        // Finds the ellipse of the same ratio k through the first point. With radii 100 and 50, k
        // is 0.5, and the local point (30, 20) gives a = sqrt(1600 + 900) = 50 and b = 25.
        const double a = std::sqrt(l.y * l.y / (k * k) + l.x * l.x);
        gEllipseAssist.a = a;
        gEllipseAssist.b = a * k;
        gEllipseAssist.latched = true;
    }
}

void cGuidelineEllipse::Draw(cMultiProject& clip, cHudContext& hud) {
    if (!IsVisible() || mHidden)
        return;
    DrawEllipse(clip, hud);
    DrawHandles(clip, hud);
    DrawAssistMark(clip, hud);
}

void cGuidelineEllipse::DrawEllipse(cMultiProject& clip, cHudContext& hud) {
    (void)clip;
    const cHudStyle style(GetDrawColor());
    hud.DrawEllipse(mCentre, mRadiusA, mRadiusB, mAngle * kRadiansPerDegree, style, 0);
    DrawCross(hud, mCentre, AxisA(), AxisB(), style);
}

void cGuidelineEllipse::DrawHandles(cMultiProject& clip, cHudContext& hud) {
    (void)clip;
    if (!IsHighlighted())
        return;
    const cHudStyle style(GetDrawColor());
    const cPoint2D u = AxisA() * mRadiusA;
    const cPoint2D v = AxisB() * mRadiusB;
    const int32_t centre = mPicked == 0 ? 1 : 0;
    // Dragging the outline changes one radius, so codes 3 and 4 mark the same pair of handles as
    // dragging that axis by its ends.
    const int32_t alongA = mPicked == 1 || mPicked == 3 ? 1 : 0;
    const int32_t alongB = mPicked == 2 || mPicked == 4 ? 1 : 0;
    hud.DrawHandleAt(mCentre, 0, style, centre);
    hud.DrawHandleAt(mCentre + u, 0, style, alongA);
    hud.DrawHandleAt(mCentre - u, 0, style, alongA);
    hud.DrawHandleAt(mCentre + v, 0, style, alongB);
    hud.DrawHandleAt(mCentre - v, 0, style, alongB);
}

void cGuidelineEllipse::DrawAssistMark(cMultiProject& clip, cHudContext& hud) {
    (void)clip;
    // Both radii are needed: a divides in k, and k, which is zero when b is, divides in the next
    // step.
    if (!IsAssist() || std::fabs(mRadiusA) < kCurveTiny || std::fabs(mRadiusB) < kCurveTiny)
        return;
    const cPoint2D p = PenPosition();
    const cPoint2D l = Local(p);
    const double k = mRadiusB / mRadiusA;
    // The same formula as in Assist, so the mark previews the ellipse that a stroke begun at the
    // pen would be held on.
    const double a = std::sqrt(l.y * l.y / (k * k) + l.x * l.x);
    const double b = k * a;
    if (std::fabs(b) <= kCurveTiny)
        return;
    cPoint2D tangent;
    // On axis a the slope formula would divide by zero, so the tangent is given directly. The
    // split by the sign of y keeps one turning sense all round, which ArcAngles needs for the
    // short arc. With a = 100, b = 50 and the pen at local (60, 40) the tangent is (-1, 0.375)
    // before normalizing.
    if (std::fabs(l.y) < kCurveTiny)
        tangent = l.x > 0 ? cPoint2D(0, 1) : cPoint2D(0, -1);
    else if (l.y > 0)
        tangent = cPoint2D(-1, l.x * b * b / (l.y * a * a)).Normalized();
    else
        tangent = cPoint2D(1, -l.x * b * b / (l.y * a * a)).Normalized();
    // Back from the ellipse's axes to canvas directions, because PointAtScreenDistance starts from
    // the canvas point p.
    const cPoint2D d = (AxisA() * tangent.x + AxisB() * tangent.y).Normalized();
    // The ends return to the local frame because DrawArc gets the rotation separately; canvas
    // angles would count it twice.
    const cPoint2D l1 = Local(PointAtScreenDistance(p, d, kCurveAssistMark, hud));
    const cPoint2D l2 = Local(PointAtScreenDistance(p, d * -1.0, kCurveAssistMark, hud));
    if (l1.x * l1.x + l1.y * l1.y < kCurveTiny || l2.x * l2.x + l2.y * l2.y < kCurveTiny)
        return;
    // In the ellipse's own frame the angles run counter-clockwise on screen, as for the circle.
    double from = 0;
    double to = 0;
    ArcAngles(ScreenPolarAngle(l1), ScreenPolarAngle(l2), from, to);
    hud.DrawArc(mCentre, a, b, mAngle * kRadiansPerDegree, from, to, cHudStyle(GetDrawColor()), 0);
}

void cGuidelineEllipse::SaveSettings(cConfigFileInterface& file, const cWString& section,
                                     const cWString& prefix) const {
    cGuideline::SaveSettings(file, section, prefix);
    nGuidelineValues::WritePoint(file, section, prefix + cWString(u"_center"), mCentre);
    file.SetDouble(section, prefix + cWString(u"_radiusa"), mRadiusA);
    file.SetDouble(section, prefix + cWString(u"_radiusb"), mRadiusB);
    // Stored in degrees, as LoadSettings hands it straight to SetAngle.
    file.SetDouble(section, prefix + cWString(u"_angle"), mAngle);
}

void cGuidelineEllipse::LoadSettings(const cConfigFileInterface& file, const cWString& section,
                                     const cWString& prefix) {
    cGuideline::LoadSettings(file, section, prefix);
    SetCentre(nGuidelineValues::ReadPoint(file, section, prefix + cWString(u"_center"), {100, 100}));
    // Loaded through the setters, so the radii are finite and non-negative and the angle is
    // reduced whatever numbers the section holds.
    SetRadiusA(nGuidelineValues::ReadReal(file, section, prefix + cWString(u"_radiusa"), 100));
    SetRadiusB(nGuidelineValues::ReadReal(file, section, prefix + cWString(u"_radiusb"), 100));
    SetAngle(nGuidelineValues::ReadReal(file, section, prefix + cWString(u"_angle"), 0));
    mHidden = false;
    mPhase = 1;
}
