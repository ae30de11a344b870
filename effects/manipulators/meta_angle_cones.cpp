/*
 * Draws two cone-shaped controls on the canvas and turns drags on them into parameter values. Both
 * have three handles, 0 on the axis and 1 and 2 on the edges, and share the picking: Handles gives
 * their screen positions, Hover and BeginDrag store the nearest in mActive, and Drag uses mActive
 * to choose the parameter to change. Parameters hold degrees, the geometry works in radians with y
 * up, and the canvas has y down, hence the sign changes in ConeUpright and ConePolar.
 */
#include "effects/manipulators/meta_angle_cones.h"

#include <algorithm>
#include <cmath>

#include "effects/manipulators/meta_handles.h"
#include "effects/params/parameter_angle.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_point.h"
#include "shell/input_queue.h"

namespace nFilterStack {

namespace {

constexpr double kConePi = 3.14159265358979323846;
// Share of the radius at which the edge handles are picked; kEdgeDrawn is the share at which they
// are drawn. At radius 100 the two lie 0.06 apart.
constexpr double kEdgeReach = 0.666;
constexpr double kEdgeDrawn = 0.6666;
constexpr uint32_t kRangeLineColor = 0xFFFFFFFFu;
constexpr uint32_t kRangeHandleColor = 0xFFFF00FFu;
constexpr uint32_t kSizeLineColor = 0xFFAAAAAAu;
constexpr uint32_t kSizeHandleColor = 0xFFAA00AAu;
constexpr double kSizeMinimum = 75.0;

double ConeAngle(cParameter* parameter) {
    auto* angle = dynamic_cast<cParameterAngle*>(parameter);
    return angle != nullptr ? angle->Value() : 0.0;
}

double ConeDouble(cParameter* parameter) {
    auto* value = dynamic_cast<cParameterDouble*>(parameter);
    return value != nullptr ? value->Value() : 0.0;
}

// The angle of a vector with y up (radians), 0 for a zero vector.
double ConeUpright(const cPoint2D& v) {
    // The minus turns canvas y, which grows downwards, so that (0, -1) gives +90 degrees. The zero
    // vector is caught first because atan2 would let the signs of the zeros choose between 0 and
    // pi.
    return v.x == 0 && v.y == 0 ? 0.0 : std::atan2(-v.y, v.x);
}

cPoint2D ConePolar(double radius, double angle) {
    return {radius * std::cos(angle), -radius * std::sin(angle)};
}

// Gives the distance between two directions, from 0 to 180 whichever side it lies on: 350 becomes
// 10, and -30 becomes 330 and then 30.
double ConeFold(double x) {
    while (x > 360)
        x -= 360;
    while (x < 0)
        x += 360;
    return x > 180 ? 360 - x : x;
}

} // namespace

// ---- shared -----------------------------------------------------------------------------------------------------

int32_t cMetaAngleCone::Nearest(cMetaHudContext& context, const cPoint2D& screen) {
    // Distances are compared on the screen, as the user sees them. There is no limit on the
    // distance, so some handle always wins; on a tie it is the one with the lower index.
    cPoint2D handles[3];
    Handles(context, handles);
    int32_t best = 0;
    for (int32_t i = 1; i < 3; ++i)
        if (MetaSquaredLength(handles[i] - screen) < MetaSquaredLength(handles[best] - screen))
            best = i;
    return best;
}

// Answers false in every case; what it delivers is the anchor, the canvas position of the nearest
// handle. Hover converts that point back and so finds the same handle. Without a context the
// anchor is left alone.
bool cMetaAngleCone::HitTest(const cPenEvent& event, cPoint2D& anchor) {
    cMetaHudContext* context = HudContext();
    if (context == nullptr)
        return false;
    cPoint2D handles[3];
    Handles(*context, handles);
    anchor = context->ScreenToCanvas(handles[Nearest(*context, context->CanvasToScreen(EventPosition(event)))]);
    return false;
}

void cMetaAngleCone::Hover(const cPoint2D& anchor) {
    if (cMetaHudContext* context = HudContext())
        mActive = Nearest(*context, context->CanvasToScreen(anchor));
}

void cMetaAngleCone::BeginDrag(const cPenEvent& event) {
    FireBegin();
    cMetaHudContext* context = HudContext();
    if (context == nullptr)
        return;
    const cPoint2D second = EventSecondPosition(event);
    Hover(second);
    const cPoint2D screen = context->CanvasToScreen(second);
    // mDragPoint has two meanings. For the axis it is the last pointer position, from which the
    // range cone's Drag measures the next turn. For an edge it is the offset between pointer and
    // handle, which that Drag subtracts so that the handle does not jump to the pointer.
    if (mActive == 0) {
        mDragPoint = screen;
    } else {
        cPoint2D handles[3];
        Handles(*context, handles);
        mDragPoint = screen - handles[Nearest(*context, screen)];
    }
}

// ---- range cone -------------------------------------------------------------------------------------------------

cFilterStackMetaAngleRange::cFilterStackMetaAngleRange(cParameter* centre, cParameter* firstAngle,
                                                       cParameter* secondAngle, cParameter* range)
    : mCentre(centre), mFirst(firstAngle), mSecond(secondAngle), mRange(range) {}

cPoint2D cFilterStackMetaAngleRange::Apex() const {
    return MetaPoint(mCentre, {0, 0});
}

// The range may be an angle or a plain number. The flag tells a real range of 0 from a parameter
// that is neither.
double cFilterStackMetaAngleRange::Range(bool* valid) const {
    if (valid != nullptr)
        *valid = true;
    if (auto* angle = dynamic_cast<cParameterAngle*>(mRange))
        return angle->Value();
    if (auto* value = dynamic_cast<cParameterDouble*>(mRange))
        return value->Value();
    if (valid != nullptr)
        *valid = false;
    return 0.0;
}

void cFilterStackMetaAngleRange::Handles(cMetaHudContext& context, cPoint2D (&handles)[3]) {
    const cPoint2D k = context.CanvasToScreen(Apex());
    // The axis points along the sum of both angles. The range is the full opening, so dividing by
    // 360 instead of 180 gives half of it: angles 30 and 15 with range 90 put the axis at 45
    // degrees and the edges at 0 and 90.
    const double a = (ConeAngle(mFirst) + ConeAngle(mSecond)) * kConePi / 180;
    const double h = Range() * kConePi / 360;
    const double r = mRadius;
    handles[0] = k + context.CanvasToScreenVector(ConePolar(r, a));
    handles[1] = k + context.CanvasToScreenVector(ConePolar(kEdgeReach * r, a - h));
    handles[2] = k + context.CanvasToScreenVector(ConePolar(kEdgeReach * r, a + h));
}

void cFilterStackMetaAngleRange::Draw(cMetaHudContext& context) {
    const cPoint2D c = Apex();
    const double a = (ConeAngle(mFirst) + ConeAngle(mSecond)) * kConePi / 180;
    const double h = Range() * kConePi / 360;
    const double r = mRadius;
    const double w = 2 * h;
    const cPoint2D e1 = ConePolar(r, a - h), e2 = ConePolar(r, a + h);
    const cHudStyle line(kRangeLineColor);
    context.DrawOffsetLine(c, {0, 0}, e1 * 1.2, line);
    context.DrawOffsetLine(c, {0, 0}, e2 * 1.2, line);
    cPoint2D previous = e1;
    // The step shrinks as the cone opens: a range of 90 degrees gives w = 1.571 and a step of
    // 0.25. An opening of zero or less skips the loop, which also keeps the division away from
    // zero.
    if (w > 0) {
        // At least the arc's own steps, and never more than a few thousand for a nearly closed thin cone.
        const double step = std::max(0.39269909262657166 / w, 1e-3);
        for (double t = a - h; t < a + h; t += step) {
            const cPoint2D next = ConePolar(r, t);
            context.DrawOffsetLine(c, previous, next, line);
            previous = next;
        }
    }
    // The loop stops short of the second edge, so this line closes the arc.
    context.DrawOffsetLine(c, previous, e2, line);
    const cHudStyle handle(kRangeHandleColor);
    context.DrawHandle(c, e1 * kEdgeDrawn, 0, handle, mActive == 1 ? 1 : 0);
    context.DrawHandle(c, ConePolar(r, a), 0, handle, mActive == 0 ? 1 : 0);
    context.DrawHandle(c, e2 * kEdgeDrawn, 0, handle, mActive == 2 ? 1 : 0);
}

void cFilterStackMetaAngleRange::Drag(const cPenEvent& event) {
    cMetaHudContext* context = HudContext();
    if (context == nullptr)
        return;
    const cPoint2D k = context->CanvasToScreen(Apex());
    const cPoint2D s = context->CanvasToScreen(EventPosition(event));
    if (mActive == 0) {
        // Just the turn since the last move is added, and to the second angle alone; the first
        // keeps its value. Storing the pointer position afterwards gives the next move its
        // starting point.
        const double from = ConeUpright(context->ScreenToCanvasVector(mDragPoint - k));
        const double to = ConeUpright(context->ScreenToCanvasVector(s - k));
        if (auto* second = dynamic_cast<cParameterAngle*>(mSecond))
            second->SetValue(second->Value() + (to - from) * 180 / kConePi);
        mDragPoint = s;
    } else if (mActive == 1 || mActive == 2) {
        const cPoint2D v = context->ScreenToCanvasVector(s - mDragPoint - k);
        // Distance of the pointer's direction from the axis. Folding makes both edges behave
        // alike, and doubling it opens the cone evenly: axis 45 and pointer 80 give 35, hence a
        // range of 70.
        const double x = ConeFold(ConeUpright(v) * 180 / kConePi - (ConeAngle(mFirst) + ConeAngle(mSecond)));
        bool valid = false;
        // Called for the flag alone, so nothing is written to a parameter of another type.
        Range(&valid);
        if (valid)
            SetMetaNumber(mRange, 2 * x);
    }
}

// ---- size cone --------------------------------------------------------------------------------------------------

cFilterStackMetaAngleSize::cFilterStackMetaAngleSize(cParameter* centre, cParameter* distance, cParameter* direction,
                                                     cParameter* aperture)
    : mCentre(centre), mDistance(distance), mDirection(direction), mAperture(aperture) {}

cPoint2D cFilterStackMetaAngleSize::Apex() const {
    if (auto* p2 = dynamic_cast<cParameterPoint2*>(mCentre))
        return {p2->Value().x, p2->Value().y};
    return {0, 0};
}

double cFilterStackMetaAngleSize::ScreenLength(cMetaHudContext& context) const {
    const cPoint2D c = Apex();
    const double a = ConeAngle(mDirection) * kConePi / 180;
    const double d = ConeDouble(mDistance);
    // The sine keeps its sign here, unlike in ConePolar, because only the length between the two
    // points is used.
    const cPoint2D end = context.CanvasToScreen(c + cPoint2D(d * std::cos(a), d * std::sin(a)));
    return std::sqrt(MetaSquaredLength(end - context.CanvasToScreen(c)));
}

void cFilterStackMetaAngleSize::Handles(cMetaHudContext& context, cPoint2D (&handles)[3]) {
    const cPoint2D k = context.CanvasToScreen(Apex());
    const double a = ConeAngle(mDirection) * kConePi / 180;
    const double half = ConeDouble(mAperture) * kConePi / 360;
    const double d = ScreenLength(context);
    // Keeps the edge handles off the apex when the distance is small: at distance 0 the axis
    // handle sits on the apex, while the edge handles are still placed with radius 75, at 49.95.
    const double r = std::max(d, kSizeMinimum);
    handles[0] = k + context.CanvasToScreenVector(ConePolar(d, a));
    handles[1] = k + context.CanvasToScreenVector(ConePolar(kEdgeReach * r, a - half));
    handles[2] = k + context.CanvasToScreenVector(ConePolar(kEdgeReach * r, a + half));
}

void cFilterStackMetaAngleSize::Draw(cMetaHudContext& context) {
    const cPoint2D c = Apex();
    const double a = ConeAngle(mDirection) * kConePi / 180;
    const double half = ConeDouble(mAperture) * kConePi / 360;
    const double d = ScreenLength(context);
    const double r = std::max(d, kSizeMinimum);
    const double e1 = a - half, e2 = a + half;
    const cHudStyle line(kSizeLineColor);
    context.DrawOffsetLine(c, {0, 0}, ConePolar(r, e1) * 1.1, line);
    context.DrawOffsetLine(c, {0, 0}, ConePolar(r, e2) * 1.1, line);
    if (d != 0) {
        cPoint2D previous = ConePolar(d, e1);
        // Fixed steps of about 9 degrees, so an aperture of 90 takes ten of them; the line after
        // the loop closes the arc.
        for (double t = e1; t < e2; t += 0.15707963705062866) {
            const cPoint2D next = ConePolar(d, t);
            context.DrawOffsetLine(c, previous, next, line);
            previous = next;
        }
        context.DrawOffsetLine(c, previous, ConePolar(d, e2), line);
    }
    const cHudStyle handle(kSizeHandleColor);
    context.DrawHandle(c, ConePolar(r, e1) * kEdgeDrawn, 0, handle, mActive == 1 ? 1 : 0);
    context.DrawHandle(c, ConePolar(d, a), 0, handle, mActive == 0 ? 1 : 0);
    context.DrawHandle(c, ConePolar(r, e2) * kEdgeDrawn, 0, handle, mActive == 2 ? 1 : 0);
}

void cFilterStackMetaAngleSize::Drag(const cPenEvent& event) {
    cMetaHudContext* context = HudContext();
    if (context == nullptr)
        return;
    const cPoint2D c = Apex();
    const cPoint2D k = context->CanvasToScreen(c);
    const cPoint2D s = context->CanvasToScreen(EventPosition(event));
    // On the apex the pointer has no direction, so the values stay as they are.
    if (s.x == k.x && s.y == k.y)
        return;
    const double direction = ConeAngle(mDirection);
    if (mActive == 0) {
        double phi = ConeUpright(context->ScreenToCanvasVector(s - k)) * 180 / kConePi;
        if (phi < 0)
            phi += 360;
        // Takes the shorter way round and keeps whole turns: a direction of 710 counts as 350, a
        // pointer at 10 gives -340, which becomes 20, and the new direction is 730.
        double delta = phi - (direction - 360 * std::floor(direction / 360));
        if (delta > 180)
            delta -= 360;
        if (delta < -180)
            delta += 360;
        if (auto* angle = dynamic_cast<cParameterAngle*>(mDirection))
            angle->SetValue(std::floor(direction + delta + 0.5));
        if (auto* distance = dynamic_cast<cParameterDouble*>(mDistance))
            distance->SetValue(std::floor(std::sqrt(MetaSquaredLength(EventPosition(event) - c)) + 0.5));
    } else if (mActive == 1 || mActive == 2) {
        const cPoint2D v = context->ScreenToCanvasVector(k - s);
        // v points from the pointer to the apex, and the added 180 turns it round again. A pointer
        // level with the apex on its right gives -180 + 180 = 0; with direction 30 that folds to
        // 30, so the aperture becomes 60.
        const double x = ConeFold((v.x == 0 && v.y == 0 ? 0.0 : ConeUpright(v) * 180 / kConePi) + 180 - direction);
        if (auto* aperture = dynamic_cast<cParameterDouble*>(mAperture))
            aperture->SetValue(std::floor(2 * x + 0.5));
    }
    mDragPoint = s;
}

} // namespace nFilterStack
