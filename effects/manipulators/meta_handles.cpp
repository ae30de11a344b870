/*
 * Draws the handles, arrows, circles and lines shown over the canvas and turns their drags into
 * writes to the bound parameters. Reads and writes go through four helpers that choose by the
 * parameter's dynamic type, so 2D and 3D points, or numbers and angles, can stand in for each
 * other and an unsuited parameter gives a fallback. Each HitTest here returns false and reports
 * only an anchor, the spot where the object can be caught. BeginDrag then records where the
 * pointer started, and Drag either adds the step since the last event or computes the value anew
 * from the pointer, corrected by the grab offset.
 */
#include "effects/manipulators/meta_handles.h"

#include <algorithm>
#include <cmath>

#include "config/localisation.h"
#include "effects/params/parameter_angle.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_point.h"
#include "gui/menu.h"
#include "shell/input_queue.h"

namespace nFilterStack {

namespace {

constexpr double kBarbTurn = 3.665191516610872; // 210 degrees
// A quarter turn in radians.
constexpr double kPerpendicular = 1.5707963705062866;
constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;
const cPoint2D kBaseFallback{100, 100};
// Stands for an unbound corner, far off the canvas so that it is not taken for a real one.
const cPoint2D kCornerFallback{10000000, 10000000};
// Farther out still, so that the anchor of a point handle without a point is nowhere near the
// pointer.
const cPoint2D kHandleFallback{1000000000, 1000000000};

void DrawSquare(cMetaHudContext& context, const cPoint2D& at, uint8_t hover, uint32_t colour = kMetaHandleColor) {
    context.DrawHandleAt(at, 0, cHudStyle(colour), hover);
}

} // namespace

// A null parameter fails both casts and so ends at the fallback, like one of another kind. Callers
// that go on to write pass valid, since a fallback position must not be treated as the point's
// own. The depth of a 3D point is dropped.
cPoint2D MetaPoint(cParameter* parameter, const cPoint2D& fallback, bool* valid) {
    if (valid != nullptr)
        *valid = true;
    if (auto* p2 = dynamic_cast<cParameterPoint2*>(parameter)) {
        const cPathPoint2D v = p2->Value();
        return {v.x, v.y};
    }
    if (auto* p3 = dynamic_cast<cParameterPoint3*>(parameter)) {
        const cPathPoint3D v = p3->Value();
        return {v.x, v.y};
    }
    if (valid != nullptr)
        *valid = false;
    return fallback;
}

// The current value is read first and only x and y are replaced, so a 3D point keeps its depth.
void SetMetaPoint(cParameter* parameter, const cPoint2D& point) {
    if (auto* p2 = dynamic_cast<cParameterPoint2*>(parameter)) {
        cPathPoint2D v = p2->Value();
        v.x = point.x;
        v.y = point.y;
        p2->SetValue(v);
    } else if (auto* p3 = dynamic_cast<cParameterPoint3*>(parameter)) {
        cPathPoint3D v = p3->Value();
        v.x = point.x;
        v.y = point.y;
        p3->SetValue(v);
    }
}

double MetaNumber(cParameter* parameter, bool* valid) {
    if (valid != nullptr)
        *valid = true;
    if (auto* d = dynamic_cast<cParameterDouble*>(parameter))
        return d->Value();
    if (auto* a = dynamic_cast<cParameterAngle*>(parameter))
        return a->Value();
    if (valid != nullptr)
        *valid = false;
    return 0.0;
}

void SetMetaNumber(cParameter* parameter, double value) {
    // Infinite and NaN results of a drag's arithmetic are dropped here, which leaves the parameter
    // at its last good value.
    if (!std::isfinite(value))
        return;
    if (auto* d = dynamic_cast<cParameterDouble*>(parameter))
        d->SetValue(value);
    else if (auto* a = dynamic_cast<cParameterAngle*>(parameter))
        a->SetValue(value);
}

// The direction is in radians and counter-clockwise as seen; the sine is negated because canvas y
// grows downwards. For direction 0 and length 8 the barbs end at about (-6.9, 4) and (-6.9, -4)
// from the tip, 30 degrees to either side of the shaft.
void DrawMetaArrowHead(cMetaHudContext& context, const cPoint2D& tip, double direction, double length,
                       uint32_t colour) {
    for (const double turn : {-kBarbTurn, kBarbTurn}) {
        const cPoint2D barb{std::cos(direction + turn) * length, -std::sin(direction + turn) * length};
        context.DrawOffsetLine(tip, {0, 0}, barb, cHudStyle(colour));
    }
}

// FireBegin comes before the first write of the drag. The stored position is the start of the
// first step, so a Drag without this call would measure from a stale point.
void cMetaHandleBase::BeginDrag(const cPenEvent& event) {
    FireBegin();
    mLast = EventSecondPosition(event);
}

// ---- point handle -----------------------------------------------------------------------------------------------

cMetaHandle::cMetaHandle(cParameter* point, int32_t kind, const cWString& label, int32_t placement)
    : mPoint(point), mKind(kind), mLabel(label), mPlacement(placement) {}

void cMetaHandle::Draw(cMetaHudContext& context) {
    const cPoint2D p = MetaPoint(mPoint, {0, 0});
    DrawSquare(context, p, mHover);
    // Kind 1 adds eight rays around the square. They start 10 away from the point on each axis
    // they follow, which leaves the square itself clear.
    if (mKind == 1) {
        const cHudStyle cross(kMetaMoveCrossColor);
        const double x = p.x, y = p.y;
        context.DrawLine({x, y - 10}, {x, y - 25}, cross);
        context.DrawLine({x + 10, y}, {x + 25, y}, cross);
        context.DrawLine({x, y + 10}, {x, y + 25}, cross);
        context.DrawLine({x - 10, y}, {x - 25, y}, cross);
        context.DrawLine({x - 10, y - 10}, {x - 20, y - 20}, cross);
        context.DrawLine({x + 10, y - 10}, {x + 20, y - 20}, cross);
        context.DrawLine({x + 10, y + 10}, {x + 20, y + 20}, cross);
        context.DrawLine({x - 10, y + 10}, {x - 20, y + 20}, cross);
    }
    if (mLabel.Length() > 0) {
        const cNarrowText text(mLabel, true);
        context.DrawText(p, text.Data(), uint32_t(mPlacement), cHudStyle(kMetaHandleColor));
    }
}

bool cMetaHandle::HitTest(const cPenEvent& event, cPoint2D& anchor) {
    (void)event;
    anchor = MetaPoint(mPoint, kHandleFallback);
    return false;
}

void cMetaHandle::Drag(const cPenEvent& event) {
    const cPoint2D pos = EventPosition(event);
    bool valid = false;
    const cPoint2D p = MetaPoint(mPoint, {0, 0}, &valid);
    // The step is added to the point's current value, so the distance between pointer and point at
    // the press is kept. A fallback position is not written back, but mLast still follows the
    // pointer.
    if (valid)
        SetMetaPoint(mPoint, p + (pos - mLast));
    mLast = pos;
}

void cMetaHandle::MoveBy(const cPoint2D& delta) {
    bool valid = false;
    const cPoint2D p = MetaPoint(mPoint, {0, 0}, &valid);
    if (valid)
        SetMetaPoint(mPoint, p + delta);
}

// ---- offset arrow -----------------------------------------------------------------------------------------------

cMetaOffset::cMetaOffset(cParameter* base, cParameter* offset) : mBase(base), mOffset(offset) {}

void cMetaOffset::Draw(cMetaHudContext& context) {
    const cPoint2D b = MetaPoint(mBase, kBaseFallback);
    const cPoint2D v = MetaPoint(mOffset, {0, 0});
    const cPoint2D e = b + v;
    context.DrawLine(b, e, cHudStyle(kMetaLineColor));
    // The vertical part is negated so that (0, -30) gives 90 degrees, pointing up. A zero vector
    // has no direction, and its head points right.
    const double d = v.x == 0 && v.y == 0 ? 0.0 : std::atan2(-v.y, v.x);
    DrawMetaArrowHead(context, e, d, mHover != 0 ? 12 : 8, kMetaLineColor);
}

bool cMetaOffset::HitTest(const cPenEvent& event, cPoint2D& anchor) {
    (void)event;
    anchor = MetaPoint(mBase, kBaseFallback) + MetaPoint(mOffset, {0, 0});
    return false;
}

void cMetaOffset::Drag(const cPenEvent& event) {
    const cPoint2D pos = EventPosition(event);
    bool valid = false;
    const cPoint2D v = MetaPoint(mOffset, {0, 0}, &valid);
    // The parameter holds the vector from the base, not the tip, so the step is added to it
    // directly and the base stays put.
    if (valid)
        SetMetaPoint(mOffset, v + (pos - mLast));
    mLast = pos;
}

// ---- angle arrow ------------------------------------------------------------------------------------------------

cMetaAngle::cMetaAngle(cParameter* base, cParameter* angle, cParameter* length, int32_t mode)
    : mBase(base), mAngle(angle), mLength(length), mMode(mode), mArmLength(MetaNumber(length)) {}

// Without a length parameter the arm's length lives only in mArmLength, so a drag changes it for
// this object alone.
cMetaAngle::cMetaAngle(cParameter* base, cParameter* angle, int32_t mode)
    : mBase(base), mAngle(angle), mLength(nullptr), mMode(mode) {}

cMetaAngle::cMetaAngle(cParameter* base, cParameter* angle, int32_t mode, const tMetaCallable& begin)
    : cMetaAngle(base, angle, mode) {
    SetBeginCallback(begin);
}

// Measures how long a step of one canvas unit along x is on the screen, which makes it follow the
// view's zoom.
double cMetaAngle::ViewPixelsPerUnit(cMetaHudContext& context) {
    return context.ScreenDelta({0, 0}, {1, 0}).Length();
}

cPoint2D cMetaAngle::Tip(cMetaHudContext& context) {
    const double a = MetaNumber(mAngle) * kRadiansPerDegree;
    const cPoint2D b = MetaPoint(mBase, kBaseFallback);
    // Mode 2 takes the length from its parameter and multiplies it by the view scale; Drag divides
    // by the same scale. With a scale of 2, a length of 50 gives an arm of 100, and dragging that
    // arm stores 50 again. Change both places together.
    const double length = mMode == 2 ? MetaNumber(mLength) * ViewPixelsPerUnit(context) : mArmLength;
    const cPoint2D tip =
        context.CanvasToScreen(b) + context.CanvasToScreenVector({std::cos(a) * length, -std::sin(a) * length});
    return context.ScreenToCanvas(tip);
}

void cMetaAngle::Draw(cMetaHudContext& context) {
    const double a = MetaNumber(mAngle) * kRadiansPerDegree;
    const cPoint2D b = MetaPoint(mBase, kBaseFallback);
    const cPoint2D tip = Tip(context);
    context.DrawLine(b, tip, cHudStyle(kMetaLineColor));
    DrawMetaArrowHead(context, tip, a, mHover != 0 ? 12 : 8, kMetaLineColor);
    if (mMode == 1) {
        // Mode 1 also draws the line through the base at right angles to the arrow, 100000 units
        // each way so that its ends stay out of sight in ordinary views.
        const double h = kPerpendicular;
        context.DrawOffsetLine(b, {std::cos(a + h) * 100000, -std::sin(a + h) * 100000},
                               {std::cos(a - h) * 100000, -std::sin(a - h) * 100000}, cHudStyle(kMetaLineColor));
    }
}

bool cMetaAngle::HitTest(const cPenEvent& event, cPoint2D& anchor) {
    (void)event;
    // The tip depends on the view, so without a context the anchor is left as it was.
    if (cMetaHudContext* context = HudContext())
        anchor = Tip(*context);
    return false;
}

void cMetaAngle::BeginDrag(const cPenEvent& event) {
    cMetaHandleBase::BeginDrag(event);
    // The offset from tip to pointer is taken off in Drag; without it the tip would jump to the
    // pointer on the first move.
    if (cMetaHudContext* context = HudContext())
        mGrab = EventPosition(event) - Tip(*context);
}

void cMetaAngle::Drag(const cPenEvent& event) {
    cMetaHudContext* context = HudContext();
    if (context == nullptr)
        return;
    const cPoint2D b = MetaPoint(mBase, kBaseFallback);
    const cPoint2D t = EventPosition(event) - mGrab;
    // The arm is measured through the screen and back, the same way Tip lays it out, so that the
    // two agree on its direction and length.
    const cPoint2D s = context->ScreenToCanvasVector(context->CanvasToScreen(t) - context->CanvasToScreen(b));
    const double z = ViewPixelsPerUnit(*context);
    // Outside mode 2 the arm never gets shorter than 20, which keeps the tip apart from the base
    // and easy to catch. In mode 2 a scale of 0 keeps the old length instead of dividing by it.
    mArmLength = mMode == 2 ? (z > 0 ? s.Length() / z : mArmLength) : std::max(s.Length(), 20.0);
    double theta = s.x == 0 && s.y == 0 ? 0.0 : std::atan2(-s.y, s.x) / kRadiansPerDegree;
    theta = std::fmod(theta, 360.0);
    if (theta < 0)
        theta += 360.0;
    bool valid = false;
    const double o = MetaNumber(mAngle, &valid);
    if (valid) {
        // The pointer gives an angle from 0 to 360, but the parameter may hold several turns. The
        // shorter way round is added to the old value: at 710 (350 in its turn) a pointer at 10
        // gives -340, corrected to 20, so 730 is stored. Crossing 0 therefore goes on counting
        // instead of losing a turn.
        const double k = std::floor(o / 360.0);
        double m = theta - (o - 360.0 * k);
        if (m > 180)
            m -= 360;
        if (m < -180)
            m += 360;
        SetMetaNumber(mAngle, o + m);
    }
    // Other modes leave the length parameter alone even if there is one.
    if (mMode == 2 && dynamic_cast<cParameterDouble*>(mLength) != nullptr)
        SetMetaNumber(mLength, mArmLength);
}

bool cMetaAngle::UsesParameter(const cParameter* parameter) const {
    // The null check comes first because mLength is null in an arrow without a length parameter,
    // and a null query would otherwise match it.
    return parameter != nullptr && (parameter == mBase || parameter == mAngle || parameter == mLength);
}

// ---- radius circle ----------------------------------------------------------------------------------------------

cMetaRadius::cMetaRadius(cParameter* centre, cParameter* radius, double factor)
    : mCentre(centre), mRadius(radius), mFactor(factor) {}

cMetaRadius::cMetaRadius(cParameter* centre, cParameter* radius, const tMetaCallable& begin, double factor)
    : cMetaRadius(centre, radius, factor) {
    SetBeginCallback(begin);
}

void cMetaRadius::Draw(cMetaHudContext& context) {
    const cPoint2D c = MetaPoint(mCentre, kBaseFallback);
    const double r = MetaNumber(mRadius) * mFactor;
    // The vertical half-axis is divided by the pixel aspect, and Drag multiplies the vertical
    // distance by it. With an aspect of 2 and r = 100 the circle reaches 50 down, and a pointer 50
    // below the centre gives 100 again.
    context.DrawEllipse(c, r, r / context.PixelAspect(), 0, cHudStyle(kMetaLineColor), 0);
    DrawSquare(context, {c.x + r, c.y}, mHover);
    DrawSquare(context, {c.x - r, c.y}, mHover);
}

cPoint2D cMetaRadius::NearerSide(const cPoint2D& point) {
    const cPoint2D c = MetaPoint(mCentre, kBaseFallback);
    const double r = MetaNumber(mRadius) * mFactor;
    const cPoint2D right{c.x + r, c.y}, left{c.x - r, c.y};
    // On a tie, as with the pointer straight above the centre or a radius of 0, the left side is
    // taken.
    return MetaSquaredLength(right - point) < MetaSquaredLength(left - point) ? right : left;
}

bool cMetaRadius::HitTest(const cPenEvent& event, cPoint2D& anchor) {
    anchor = NearerSide(EventPosition(event));
    return false;
}

void cMetaRadius::BeginDrag(const cPenEvent& event) {
    cMetaHandleBase::BeginDrag(event);
    const cPoint2D pos2 = EventSecondPosition(event);
    // Runs from the pointer to the handle, the reverse of the angle arrow's offset, so Drag adds
    // it.
    mGrab = NearerSide(pos2) - pos2;
}

void cMetaRadius::Drag(const cPenEvent& event) {
    const cPoint2D c = MetaPoint(mCentre, kBaseFallback);
    const cPoint2D pos = EventPosition(event);
    // The radius is computed anew from the distance to the centre, not from steps, so mLast plays
    // no part. A drag in any direction works, not just along the horizontal.
    const double dx = pos.x + mGrab.x - c.x;
    const double dy = HudContext() != nullptr ? HudContext()->PixelAspect() * (pos.y + mGrab.y - c.y)
                                              : pos.y + mGrab.y - c.y;
    // Undoes the factor applied in Draw: with a factor of 2 a distance of 100 stores 50. A factor
    // of 0 cannot be undone, so nothing is written.
    if (mFactor != 0 && dynamic_cast<cParameterDouble*>(mRadius) != nullptr)
        SetMetaNumber(mRadius, std::sqrt(dx * dx + dy * dy) / mFactor);
}

// ---- height stick -----------------------------------------------------------------------------------------------

cMetaSizeHeight::cMetaSizeHeight(cParameter* base, cParameter* height) : mBase(base), mHeight(height) {}

cMetaSizeHeight::cMetaSizeHeight(cParameter* base, cParameter* height, const tMetaCallable& begin)
    : cMetaSizeHeight(base, height) {
    SetBeginCallback(begin);
}

void cMetaSizeHeight::Draw(cMetaHudContext& context) {
    const cPoint2D b = MetaPoint(mBase, {0, 0});
    const double h = dynamic_cast<cParameterDouble*>(mHeight) != nullptr ? MetaNumber(mHeight) : 0.0;
    // The stick goes up from the base for a positive height, hence the subtraction from y.
    context.DrawLine(b, {b.x, b.y - h}, cHudStyle(kMetaLineColor));
    DrawSquare(context, {b.x, b.y - h}, mHover);
}

bool cMetaSizeHeight::HitTest(const cPenEvent& event, cPoint2D& anchor) {
    (void)event;
    const cPoint2D b = MetaPoint(mBase, {0, 0});
    const double h = dynamic_cast<cParameterDouble*>(mHeight) != nullptr ? MetaNumber(mHeight) : 0.0;
    anchor = {b.x, b.y - h};
    return false;
}

void cMetaSizeHeight::Drag(const cPenEvent& event) {
    const cPoint2D pos = EventPosition(event);
    // Moving up by 5 makes the step -5 and the height 5 larger. No lower bound is set here, so
    // dragging past the base gives a negative height.
    if (dynamic_cast<cParameterDouble*>(mHeight) != nullptr)
        SetMetaNumber(mHeight, MetaNumber(mHeight) - (pos.y - mLast.y));
    mLast = pos;
}

// ---- line -------------------------------------------------------------------------------------------------------

cMetaLine::cMetaLine(cParameter* a, cParameter* b, const tMetaCallable& begin, int32_t kind)
    : mA(a), mB(b), mKind(kind) {
    SetBeginCallback(begin);
}

cMetaLine::cMetaLine(cParameter* a, cParameter* b, int32_t kind) : mA(a), mB(b), mKind(kind) {}

// Cuts the endless line through a and b at the borders of a square reaching 10000 each way from
// the origin. Which crossing comes first follows the order of the borders, not the direction from
// a to b. When it returns false the outputs are not written.
bool cMetaLine::Crossings(const cPoint2D& a, const cPoint2D& b, cPoint2D* first, cPoint2D* second) {
    constexpr double kEdge = 10000.0;
    // The line's normal n and offset: n·p = c.
    const cPoint2D n{-(b.y - a.y), b.x - a.x};
    const double c = n.x * a.x + n.y * a.y;
    // Borders as n'·p = c': top y = -kEdge, bottom y = kEdge, left x = -kEdge, right x = kEdge.
    struct cBorder {
        cPoint2D normal;
        double offset;
    };
    const cBorder borders[4] = {{{0, 1}, -kEdge}, {{0, 1}, kEdge}, {{1, 0}, -kEdge}, {{1, 0}, kEdge}};
    int32_t found = 0;
    for (const cBorder& border : borders) {
        const double det = n.x * border.normal.y - n.y * border.normal.x;
        // The line is parallel to this border. If a and b coincide the normal is zero, so every
        // border is skipped and the result is false.
        if (det == 0)
            continue;
        // Solves the two line equations by Cramer's rule. For the line from (0, 100) to (10, 100),
        // n is (0, 10) and c is 1000; the top and bottom are skipped, and the left and right give
        // (-10000, 100) and (10000, 100).
        const cPoint2D p{(c * border.normal.y - n.y * border.offset) / det,
                         (n.x * border.offset - c * border.normal.x) / det};
        // The crossing counts only if its coordinate along the border lies within the square.
        const double other = border.normal.x == 0 ? p.x : p.y;
        if (other < -kEdge || other > kEdge)
            continue;
        *(found == 0 ? first : second) = p;
        if (++found == 2)
            break;
    }
    // With a single crossing both outputs get it, so a caller that sees true can use both.
    if (found == 1)
        *second = *first;
    return found > 0;
}

void cMetaLine::Draw(cMetaHudContext& context) {
    const cPoint2D a = MetaPoint(mA, {0, 0});
    const cPoint2D b = MetaPoint(mB, {0, 0});
    const cHudStyle line(kMetaLineColor);
    cPoint2D first, second;
    if (mKind == 0) {
        context.DrawLine(a, b, line);
    } else if (!(a.x == b.x && a.y == b.y) && Crossings(a, b, &first, &second)) {
        if (mKind == 1)
            context.DrawLine(first, second, line);
        else if (mKind == 2)
            context.DrawLine(first, b, line);
        else if (mKind == 3)
            context.DrawLine(a, second, line);
    }
    DrawSquare(context, (a + b) * 0.5, mHover);
}

bool cMetaLine::HitTest(const cPenEvent& event, cPoint2D& anchor) {
    (void)event;
    anchor = (MetaPoint(mA, {0, 0}) + MetaPoint(mB, {0, 0})) * 0.5;
    return false;
}

void cMetaLine::Drag(const cPenEvent& event) {
    const cPoint2D pos = EventPosition(event);
    const cPoint2D delta = pos - mLast;
    bool validA = false, validB = false;
    const cPoint2D a = MetaPoint(mA, {0, 0}, &validA);
    const cPoint2D b = MetaPoint(mB, {0, 0}, &validB);
    // Both ends take the same step, so the line keeps its length and direction. An end that is not
    // a point parameter is passed over, and the other still moves.
    if (validA)
        SetMetaPoint(mA, a + delta);
    if (validB)
        SetMetaPoint(mB, b + delta);
    mLast = pos;
}

// ---- centre handle ----------------------------------------------------------------------------------------------

cMetaCenterHandle::cMetaCenterHandle(const std::vector<cParameter*>& points, bool quadMode)
    : mPoints(points), mQuadMode(quadMode ? 1 : 0) {}

cPoint2D cMetaCenterHandle::Centre() const {
    // In quad mode the centre is where the diagonals cross, which is also where the middle of a
    // rectangle appears in perspective. For corners (0, 0), (100, 0), (100, 100), (0, 100), det is
    // -20000 and t is 0.5, giving (50, 50).
    if (mQuadMode != 0 && mPoints.size() >= 4) {
        const cPoint2D c0 = MetaPoint(mPoints[0], kCornerFallback), c1 = MetaPoint(mPoints[1], kCornerFallback);
        const cPoint2D c2 = MetaPoint(mPoints[2], kCornerFallback), c3 = MetaPoint(mPoints[3], kCornerFallback);
        // The diagonals c1-c3 and c0-c2.
        const cPoint2D d1 = c3 - c1, d2 = c2 - c0;
        const double det = d1.x * d2.y - d1.y * d2.x;
        // Parallel diagonals, as in a collapsed quad, have no single crossing; the average of the
        // points is used instead.
        if (det != 0) {
            const cPoint2D w = c0 - c1;
            const double t = (w.x * d2.y - w.y * d2.x) / det;
            return c1 + d1 * t;
        }
    }
    cPoint2D sum{0, 0};
    for (cParameter* point : mPoints)
        sum = sum + MetaPoint(point, kCornerFallback);
    // An empty list gives (0, 0) and avoids dividing by zero.
    return mPoints.empty() ? sum : sum * (1.0 / double(mPoints.size()));
}

void cMetaCenterHandle::Draw(cMetaHudContext& context) {
    DrawSquare(context, Centre(), mHover);
}

bool cMetaCenterHandle::HitTest(const cPenEvent& event, cPoint2D& anchor) {
    (void)event;
    anchor = Centre();
    return false;
}

void cMetaCenterHandle::Drag(const cPenEvent& event) {
    const cPoint2D pos = EventPosition(event);
    const cPoint2D delta = pos - mLast;
    // Moving each point by the same step moves the centre by it too, in either mode.
    for (cParameter* point : mPoints) {
        bool valid = false;
        const cPoint2D p = MetaPoint(point, {0, 0}, &valid);
        if (valid)
            SetMetaPoint(point, p + delta);
    }
    mLast = pos;
}

// ---- vanishing points -------------------------------------------------------------------------------------------

namespace {

// The unit normal of the edge from p to q.
cPoint2D EdgeNormal(const cPoint2D& p, const cPoint2D& q) {
    const cPoint2D d = q - p;
    const double length = d.Length();
    // Coinciding points would divide by zero; they get a zero normal, which Parallel never matches
    // with a real edge's.
    return length > 0 ? cPoint2D(-d.y / length, d.x / length) : cPoint2D(0, 0);
}

bool Parallel(const cPoint2D& a0, const cPoint2D& a1, const cPoint2D& b0, const cPoint2D& b1) {
    const cPoint2D n = EdgeNormal(a0, a1), m = EdgeNormal(b0, b1);
    const auto same = [](const cPoint2D& u, const cPoint2D& v) {
        return std::fabs(u.x - v.x) <= 0.000001 && std::fabs(u.y - v.y) <= 0.000001;
    };
    // Opposite normals count as parallel too: going round a quad, facing edges run in opposite
    // directions.
    return same(n, m) || same(n, m * -1.0);
}

// Where the lines through a0 a1 and b0 b1 cross (not parallel).
cPoint2D Crossing(const cPoint2D& a0, const cPoint2D& a1, const cPoint2D& b0, const cPoint2D& b1) {
    const cPoint2D d1 = a1 - a0, d2 = b1 - b0;
    const double det = d1.x * d2.y - d1.y * d2.x;
    // Parallel works with a tolerance and lets an edge of no length through, so an exact zero can
    // still arrive here.
    if (det == 0)
        return a0;
    const cPoint2D w = b0 - a0;
    const double t = (w.x * d2.y - w.y * d2.x) / det;
    return a0 + d1 * t;
}

} // namespace

cMetaVanishingHandle::cMetaVanishingHandle(const std::vector<cParameter*>& corners) : mCorners(corners) {
    // Pads a short list with null and cuts a long one, so Corner can index 0 to 3 without a check.
    mCorners.resize(4, nullptr);
}

cPoint2D cMetaVanishingHandle::Corner(int32_t index) const {
    return MetaPoint(mCorners[size_t(index)], kCornerFallback);
}

// Works out both vanishing points and the horizon from the current corners. Bit 1 of mPresent
// marks mFirst, where edges 0-1 and 2-3 meet; bit 2 marks mSecond, where edges 1-2 and 3-0 meet.
// With both pairs parallel neither exists and there is no horizon.
void cMetaVanishingHandle::Refresh() {
    mPresent = 0;
    mHorizonValid = 0;
    const cPoint2D c0 = Corner(0), c1 = Corner(1), c2 = Corner(2), c3 = Corner(3);
    const bool first = Parallel(c0, c1, c2, c3), second = Parallel(c1, c2, c3, c0);
    if (first && second)
        return;
    if (second) {
        mFirst = Crossing(c0, c1, c2, c3);
        mPresent = 1;
        // The parallel pair has no vanishing point, so this helper point just gives the horizon
        // that pair's direction. Corners (0, 0), (100, 25), (100, 75), (0, 100) put mFirst at
        // (200, 50) and mSecond at (200, 0), for an upright horizon. mPresent stays 1, so the
        // helper is neither drawn nor caught.
        mSecond = c1 + mFirst - c2;
    } else if (first) {
        mSecond = Crossing(c1, c2, c3, c0);
        mPresent = 2;
        mFirst = c1 + mSecond - c0;
    } else {
        mFirst = Crossing(c0, c1, c2, c3);
        mSecond = Crossing(c1, c2, c3, c0);
        mPresent = 3;
    }
    // Two equal points do not define a line, so there is no horizon then.
    if (!(mFirst.x == mSecond.x && mFirst.y == mSecond.y))
        mHorizonValid = cMetaLine::Crossings(mFirst, mSecond, &mHorizon[0], &mHorizon[1]) ? 1 : 0;
}

void cMetaVanishingHandle::Draw(cMetaHudContext& context) {
    // HitTest, BeginDrag and Drag use the points and flags stored here, so they work from the last
    // drawn state.
    Refresh();
    if ((mPresent & 1) != 0)
        DrawSquare(context, mFirst, mHover);
    if ((mPresent & 2) != 0)
        DrawSquare(context, mSecond, mHover);
    if (mHorizonValid != 0)
        context.DrawLine(mHorizon[0], mHorizon[1], cHudStyle(kMetaLineColor));
}

cPoint2D cMetaVanishingHandle::AnchorFor(const cPoint2D& point) const {
    switch (mPresent) {
    case 0: return kCornerFallback;
    case 1: return mFirst;
    case 2: return mSecond;
    // With both points present the nearer one wins, and mFirst on a tie.
    default: return MetaSquaredLength(mSecond - point) < MetaSquaredLength(mFirst - point) ? mSecond : mFirst;
    }
}

bool cMetaVanishingHandle::HitTest(const cPenEvent& event, cPoint2D& anchor) {
    anchor = AnchorFor(EventPosition(event));
    return false;
}

void cMetaVanishingHandle::BeginDrag(const cPenEvent& event) {
    cMetaHandleBase::BeginDrag(event);
    const cPoint2D anchor = AnchorFor(mLast);
    // The exact comparison works because AnchorFor returns the stored point unchanged. The flag
    // check keeps a helper point from being chosen.
    mDragged = (mPresent & 2) != 0 && anchor.x == mSecond.x && anchor.y == mSecond.y ? 1 : 0;
}

void cMetaVanishingHandle::Drag(const cPenEvent& event) {
    const cPoint2D pos = EventPosition(event);
    const cPoint2D delta = pos - mLast;
    mLast = pos;
    const cPoint2D v = mDragged == 0 ? mFirst : mSecond;
    const cPoint2D w = v + delta;
    // The moving corners and their fixed partners on the two converging edges.
    int32_t moving[2], fixed[2];
    if (mDragged == 0) {
        // The two corners nearer to the vanishing point move, one on each converging edge, and the
        // far two stay. For mFirst the pairs are 1 and 2 or 0 and 3; for mSecond, 2 and 3 or 1 and
        // 0.
        const bool near1 = MetaSquaredLength(Corner(1) - v) < MetaSquaredLength(Corner(0) - v);
        moving[0] = near1 ? 1 : 0, fixed[0] = near1 ? 0 : 1;
        moving[1] = near1 ? 2 : 3, fixed[1] = near1 ? 3 : 2;
    } else {
        const bool near2 = MetaSquaredLength(Corner(2) - v) < MetaSquaredLength(Corner(1) - v);
        moving[0] = near2 ? 2 : 1, fixed[0] = near2 ? 1 : 2;
        moving[1] = near2 ? 3 : 0, fixed[1] = near2 ? 0 : 3;
    }
    // The length from fixed corner to vanishing point is a divisor below. Both edges are checked
    // before any write, so the quad is never left half moved.
    for (int32_t i = 0; i < 2; ++i)
        if ((v - Corner(fixed[i])).Length() < 0.00001)
            return;
    cPoint2D moved[2];
    for (int32_t i = 0; i < 2; ++i) {
        const cPoint2D f = Corner(fixed[i]), m = Corner(moving[i]);
        // Each corner keeps its share of the way from the fixed corner to the vanishing point.
        // With the fixed corner at (0, 0), the moving one at (100, 25) and the point dragged from
        // (200, 50) to (300, 50), the share is 0.5 and the corner goes to (150, 25).
        moved[i] = f + (w - f) * ((m - f).Length() / (v - f).Length());
    }
    for (int32_t i = 0; i < 2; ++i)
        SetMetaPoint(mCorners[size_t(moving[i])], moved[i]);
    // Storing the new point lets the next step go on from it even if no Draw comes in between.
    if (mDragged == 0)
        mFirst = w;
    else
        mSecond = w;
}

// ---- handle on a line -------------------------------------------------------------------------------------------

cMetaOffsetHandleOnLine::cMetaOffsetHandleOnLine(cParameter* position, cParameter* a, cParameter* b,
                                                 cParameter* width, cParameter* scale, const cWString& label,
                                                 int32_t placement, const tMetaCallable& begin, double factor)
    : mA(a), mB(b), mPosition(position), mWidth(width), mScale(scale), mFactor(factor), mLabel(label),
      mPlacement(placement) {
    SetBeginCallback(begin);
}

cPoint2D cMetaOffsetHandleOnLine::Middle() const {
    const cPoint2D a = MetaPoint(mA, {0, 0}), b = MetaPoint(mB, {0, 0});
    // The position is a share of the way from a to b: 0 is a, 1 is b, and values outside that
    // range lie beyond the ends.
    return a + (b - a) * MetaNumber(mPosition);
}

double cMetaOffsetHandleOnLine::Radius() const {
    if (dynamic_cast<cParameterDouble*>(mWidth) == nullptr)
        return 0.0;
    // The scale is optional and counts as 1 when it is not a number parameter. A width of 10, a
    // scale of 2 and a factor of 0.5 give a radius of 10.
    const double scale = dynamic_cast<cParameterDouble*>(mScale) != nullptr ? MetaNumber(mScale) : 1.0;
    return MetaNumber(mWidth) * scale * mFactor;
}

// Returns 0 for the middle, 1 for the right handle and 2 for the left. The middle is tested last
// and must be strictly nearer, so at radius 0, where all three coincide, the answer is 1 and a
// press can still pull the width open.
int32_t cMetaOffsetHandleOnLine::Nearest(const cPoint2D& point) const {
    const cPoint2D m = Middle();
    const double w = Radius();
    const cPoint2D candidates[3] = {{m.x + w, m.y}, {m.x - w, m.y}, m};
    int32_t best = 0;
    for (int32_t i = 1; i < 3; ++i)
        if (MetaSquaredLength(candidates[i] - point) < MetaSquaredLength(candidates[best] - point))
            best = i;
    return best == 2 ? 0 : best + 1;
}

void cMetaOffsetHandleOnLine::Draw(cMetaHudContext& context) {
    const cPoint2D m = Middle();
    const double w = Radius();
    const cHudStyle onLine(kMetaOnLineColor);
    DrawSquare(context, m, mHover, kMetaOnLineColor);
    if (mLabel.Length() > 0) {
        const cNarrowText text(mLabel, true);
        context.DrawText(m, text.Data(), uint32_t(mPlacement), onLine);
    }
    context.DrawEllipse(m, w, w / context.PixelAspect(), 0, onLine, 0);
    DrawSquare(context, {m.x + w, m.y}, mHover);
    DrawSquare(context, {m.x - w, m.y}, mHover);
}

bool cMetaOffsetHandleOnLine::HitTest(const cPenEvent& event, cPoint2D& anchor) {
    const cPoint2D m = Middle();
    const double w = Radius();
    const int32_t nearest = Nearest(EventPosition(event));
    anchor = nearest == 1 ? cPoint2D(m.x + w, m.y) : nearest == 2 ? cPoint2D(m.x - w, m.y) : m;
    return false;
}

void cMetaOffsetHandleOnLine::BeginDrag(const cPenEvent& event) {
    cMetaHandleBase::BeginDrag(event);
    const cPoint2D pos2 = EventSecondPosition(event);
    // The part caught at the press decides the whole drag: a side handle sets mode 1, which
    // changes the width, and the middle sets mode 0, which slides the position.
    if (Nearest(pos2) != 0) {
        mDragMode = 1;
        const cPoint2D m = Middle();
        const double w = Radius();
        const cPoint2D right{m.x + w, m.y}, left{m.x - w, m.y};
        mGrab = (MetaSquaredLength(right - pos2) < MetaSquaredLength(left - pos2) ? right : left) - pos2;
    } else {
        mDragMode = 0;
    }
}

void cMetaOffsetHandleOnLine::Drag(const cPenEvent& event) {
    const cPoint2D pos = EventPosition(event);
    if (mDragMode == 1) {
        const cPoint2D m = Middle();
        const double pa = HudContext() != nullptr ? HudContext()->PixelAspect() : 1.0;
        const double dx = pos.x + mGrab.x - m.x, dy = pa * (pos.y + mGrab.y - m.y);
        const double d = std::sqrt(dx * dx + dy * dy);
        const bool scaled = dynamic_cast<cParameterDouble*>(mScale) != nullptr;
        // The inverse of Radius, so that the circle passes through the dragged handle. A zero
        // scale or factor cannot be inverted, and the width then stays.
        const double divisor = scaled ? MetaNumber(mScale) * mFactor : mFactor;
        if (divisor != 0 && dynamic_cast<cParameterDouble*>(mWidth) != nullptr)
            SetMetaNumber(mWidth, d / divisor);
    } else if (mDragMode == 0) {
        const cPoint2D a = MetaPoint(mA, {0, 0}), b = MetaPoint(mB, {0, 0});
        if (!(a.x == b.x && a.y == b.y)) {
            const double t = MetaNumber(mPosition);
            // The step is measured on the axis where the line is longer, which also keeps the
            // divisor from being 0. From (0, 0) to (200, 50), 20 to the right adds 0.1 and
            // vertical motion has no effect. The position is not clamped to 0 to 1.
            if (std::fabs(a.x - b.x) > std::fabs(a.y - b.y))
                SetMetaNumber(mPosition, t + (pos.x - mLast.x) / (b.x - a.x));
            else
                SetMetaNumber(mPosition, t + (pos.y - mLast.y) / (b.y - a.y));
        }
    }
    mLast = pos;
}

// ---- factories --------------------------------------------------------------------------------------------------

cMetaHandle* AddMetaHandle(cMetaContext* context, cParameter* point, int32_t kind, const cWString& label,
                           int32_t placement) {
    // The context is used unchecked and so must not be null. The returned pointer is the object
    // just added to it, for further set-up by the caller.
    auto* handle = new cMetaHandle(point, kind, label, placement);
    context->AddMetaObject(handle);
    return handle;
}

cMetaLine* AddMetaLine(cMetaContext* context, cParameter* a, cParameter* b) {
    auto* line = new cMetaLine(a, b, 0);
    context->AddMetaObject(line);
    return line;
}

cMetaRadius* AddMetaRadius(cMetaContext* context, cParameter* centre, cParameter* radius) {
    // A factor of 1 makes the parameter the radius itself.
    auto* circle = new cMetaRadius(centre, radius, 1.0);
    context->AddMetaObject(circle);
    return circle;
}

// ---- grid point -------------------------------------------------------------------------------------------------

namespace {

constexpr uint32_t kTextGridReset = 28977;

// The stored vector of tangent 1 to 4 (stored order: tangents 3, 4, 1, 2).
cVector3& GridTangent(cPointGrid3D& grid, int32_t part) {
    // Returns a reference into the grid passed in. Callers work on a copy of the parameter's
    // value, so a change takes effect only once SetValue writes the copy back.
    switch (part) {
    case 1:
        return grid.top;
    case 2:
        return grid.bottom;
    case 3:
        return grid.left;
    default:
        return grid.right;
    }
}

int32_t OppositeTangent(int32_t part) {
    return part == 1 ? 2 : part == 2 ? 1 : part == 3 ? 4 : 3;
}

} // namespace

cMetaGridHandle::cMetaGridHandle(cParameter* grid, int32_t index, const cWString& label, int32_t placement,
                                 bool showTangents, const tMetaCallable& begin)
    : mGrid(dynamic_cast<cParameterPointGrid3*>(grid)), mIndex(index), mLabel(label), mPlacement(placement),
      mShowTangents(showTangents ? 1 : 0) {
    SetBeginCallback(begin);
}

cPoint2D cMetaGridHandle::End(int32_t part) const {
    // The constructor leaves mGrid null when the parameter is not a grid point.
    if (mGrid == nullptr)
        return kCornerFallback;
    cPointGrid3D grid = mGrid->Value();
    const cPoint2D p{grid.center.x, grid.center.y};
    if (part == 0)
        return p;
    const cVector3& t = GridTangent(grid, part);
    // Tangents are stored relative to the centre, so they follow it without being changed
    // themselves.
    return p + cPoint2D(t.x, t.y);
}

void cMetaGridHandle::Draw(cMetaHudContext& context) {
    if (mGrid == nullptr)
        return;
    const uint32_t colour = IsSelected() ? kMetaSelectedGridColor : kMetaHandleColor;
    const cPoint2D p = End(0);
    // Tangents appear only on a selected handle, and HitTest uses the same condition, so what is
    // not drawn cannot be caught.
    if (mShowTangents != 0 && IsSelected()) {
        for (int32_t part = 1; part <= 4; ++part) {
            context.DrawLine(p, End(part), cHudStyle(kMetaTangentColor));
            DrawSquare(context, End(part), mGrabbed == part ? mHover : 0, colour);
        }
    }
    DrawSquare(context, p, mGrabbed == 0 ? mHover : 0, colour);
    if (mLabel.Length() > 0) {
        const cNarrowText text(mLabel, true);
        context.DrawText(p, text.Data(), uint32_t(mPlacement), cHudStyle(colour));
    }
}

bool cMetaGridHandle::HitTest(const cPenEvent& event, cPoint2D& anchor) {
    const cPoint2D pos = EventSecondPosition(event);
    anchor = End(0);
    // Besides finding the anchor, this chooses the part that Draw highlights and that BeginDrag
    // and Drag act on, so a hit test has to come before a drag.
    mGrabbed = 0;
    if (mGrid != nullptr && mShowTangents != 0 && IsSelected()) {
        double best = MetaSquaredLength(anchor - pos);
        for (int32_t part = 1; part <= 4; ++part) {
            const cPoint2D end = End(part);
            // A tangent also wins a tie, so one of zero length can still be pulled out of the
            // centre. Among equal ends the last one is taken.
            if (MetaSquaredLength(end - pos) <= best) {
                best = MetaSquaredLength(end - pos);
                anchor = end;
                mGrabbed = part;
            }
        }
    }
    return false;
}

void cMetaGridHandle::BeginDrag(const cPenEvent& event) {
    // Only a drag of the centre fires the begin callback; a tangent drag starts without it.
    if (mGrabbed == 0)
        FireBegin();
    mLast = EventSecondPosition(event);
}

void cMetaGridHandle::Drag(const cPenEvent& event) {
    const cPoint2D pos = EventPosition(event);
    const cPoint2D delta = pos - mLast;
    mLast = pos;
    if (mGrid == nullptr)
        return;
    cPointGrid3D grid = mGrid->Value();
    if (mGrabbed == 0) {
        grid.center.x += delta.x;
        grid.center.y += delta.y;
    } else {
        cVector3& moved = GridTangent(grid, mGrabbed);
        moved.x += delta.x;
        moved.y += delta.y;
        // Without Shift the opposite tangent turns to stay in line but keeps its own length: if
        // the moved one becomes (30, 40) and the other is 10 long, the other becomes (-6, -8).
        // Shift moves one side alone and so allows a kink.
        if ((event.modifiers & kMetaShift) == 0) {
            cVector3& other = GridTangent(grid, OppositeTangent(mGrabbed));
            const double length = cPoint2D(other.x, other.y).Length();
            const double own = cPoint2D(moved.x, moved.y).Length();
            // A tangent pulled to zero length has no direction to mirror, so the other stays as it
            // is.
            if (own > 0) {
                other.x = -moved.x / own * length;
                other.y = -moved.y / own * length;
            }
        }
    }
    mGrid->SetValue(grid);
}

// Shifts the centre whatever part is grabbed, and leaves mLast alone.
void cMetaGridHandle::MoveBy(const cPoint2D& delta) {
    if (mGrid == nullptr)
        return;
    cPointGrid3D grid = mGrid->Value();
    grid.center.x += delta.x;
    grid.center.y += delta.y;
    mGrid->SetValue(grid);
}

bool cMetaGridHandle::RightPress(const cPenEvent& event) {
    (void)event;
    cAIMenu menu;
    menu.AddItem(GetLocalizedText(kTextGridReset), 1, 0, nullptr, nullptr);
    // The menu's single item has the id 1. Choosing it does not reset anything here but has the
    // context run its action on the selected objects. The press counts as handled even if the menu
    // is dismissed.
    if (menu.Popup(0) == 1) {
        if (cMetaHudContext* context = HudContext())
            context->FireActionOnSelected();
    }
    return true;
}

bool cMetaGridHandle::ControlPress(const cPoint2D& anchor) {
    (void)anchor;
    // A Control press toggles the selection, while Pick only ever sets it.
    SetSelected(!IsSelected());
    return true;
}

void cMetaGridHandle::Pick(const cPoint2D& anchor) {
    (void)anchor;
    SetSelected(true);
}

void cMetaGridHandle::Deselect(const cPoint2D& anchor) {
    (void)anchor;
    SetSelected(false);
}

bool cMetaGridHandle::Inside(const cPoint2D& start, const cPoint2D& end) const {
    // Only the centre counts, so a band that covers just a tangent's end does not catch the
    // handle.
    return mGrid != nullptr && InsideBand(End(0), start, end);
}

void cMetaGridHandle::SelectInRect(const cPoint2D& start, const cPoint2D& end) {
    if (Inside(start, end))
        SetSelected(true);
}

void cMetaGridHandle::DeselectInRect(const cPoint2D& start, const cPoint2D& end) {
    if (Inside(start, end))
        SetSelected(false);
}

void cMetaGridHandle::RubberBandTrack(const cPoint2D& start, const cPoint2D& end) {
    if (Inside(start, end))
        mHover = 1;
}

void cMetaGridHandle::RubberBandUntrack(const cPoint2D& start, const cPoint2D& end) {
    // Cleared only if the centre lies in the band passed in, so it takes a band that covers the
    // handle to undo the highlight.
    if (Inside(start, end))
        mHover = 0;
}

bool cMetaGridHandle::RubberBandEnd(const cPoint2D& start, const cPoint2D& end) {
    if (!Inside(start, end))
        return false;
    // Finishing the band toggles the handle, so one that was already selected is dropped. The
    // result tells whether this handle was inside.
    SetSelected(!IsSelected());
    return true;
}

} // namespace nFilterStack
