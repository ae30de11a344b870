/*
 * Lets a box or a centred line be resized and turned by dragging handles, with the filter
 * parameters holding the shape. Handle positions are worked out from the parameters on each call,
 * so drawing, hit testing and dragging agree after a value changes. HitTest offers an anchor,
 * Hover turns an anchor into the active handle, BeginDrag picks the handle again and records how
 * it was grabbed, and Drag writes the parameters. Drag needs that record and does nothing while no
 * handle is active.
 */
#include "effects/manipulators/meta_box_line.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "document/multi_project.h"
#include "effects/manipulators/meta_handles.h"
#include "effects/params/parameter_angle.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_integer.h"
#include "shell/input_queue.h"

namespace nFilterStack {

namespace {

constexpr double kShapeDegreesPerRadian = 180.0 / 3.14159265358979323846;
// Lies about 9e-8 above the pi in the other two constants, so a back end dragged directly right of
// the centre gives about 180.000005 degrees.
constexpr double kShapeHalfTurn = 3.1415927410125732;
constexpr double kShapeTwoPi = 2 * 3.14159265358979323846;

// The box's handles in its own frame, as multiples of (W/2, H/2).
constexpr double kBoxHandleU[8] = {1, 0, -1, 0, -1, 1, 1, -1};
// Even edge handles lie on the width axis and odd ones on the height axis, which Drag relies on.
// Corners 4 to 7 follow one another around the box, so Draw can join neighbours into the outline.
constexpr double kBoxHandleV[8] = {0, 1, 0, -1, 1, 1, -1, -1};
// Further than this from every handle, a press inside the box goes to its press callable.
constexpr double kBoxPressReach = 15;

// A size read as a double (an integer parameter too); 0 for another kind.
double ShapeSize(cParameter* parameter) {
    if (auto* d = dynamic_cast<cParameterDouble*>(parameter))
        return d->Value();
    if (auto* i = dynamic_cast<cParameterInteger*>(parameter))
        return i->Value();
    return 0;
}

void SetShapeSize(cParameter* parameter, double value) {
    if (!std::isfinite(value))
        return;
    // An integer drops its fraction, so 51.4 is stored as 51. The clamp comes before the cast
    // because converting a double outside the int32_t range is undefined.
    if (auto* d = dynamic_cast<cParameterDouble*>(parameter))
        d->SetValue(value);
    else if (auto* i = dynamic_cast<cParameterInteger*>(parameter))
        i->SetValue(int32_t(std::clamp(std::trunc(value), -2147483648.0, 2147483647.0)));
}

// Converts degrees to radians. A null parameter, or one of another kind, reads as 0 and leaves the
// shape upright.
double ShapeAngle(cParameter* parameter) {
    auto* angle = dynamic_cast<cParameterAngle*>(parameter);
    return angle != nullptr ? angle->Value() / kShapeDegreesPerRadian : 0.0;
}

double ClipAspectFor(const cMetaObject& object) {
    if (cMetaHudContext* context = object.HudContext())
        return context->PixelAspect();
    // Callers divide by this result, so a project aspect of 0 is replaced by 1.
    const cMultiProject* clip = GetCurrentProject();
    return clip != nullptr && clip->mPixelAspect > 0 ? clip->mPixelAspect : 1.0;
}

} // namespace

// ---- box --------------------------------------------------------------------------------------------------------

cFilterStackMetaManipulationBox::cFilterStackMetaManipulationBox(cParameter* centre, cParameter* width,
                                                                 cParameter* height, cParameter* angle, int32_t mode)
    : mCentre(centre), mWidth(width), mHeight(height), mAngle(angle), mMode(mode) {}

double cFilterStackMetaManipulationBox::Aspect() const {
    return ClipAspectFor(*this);
}

// With centre (100, 100), aspect 1 and angle 90 degrees, the offset (20, 0) lands at (100, 80): a
// positive angle turns the box anticlockwise on a canvas whose y grows downwards.
cPoint2D cFilterStackMetaManipulationBox::ToCanvas(double u, double v) const {
    const cPoint2D c = MetaPoint(mCentre, {0, 0});
    const double a = ShapeAngle(mAngle);
    return {c.x + u * std::cos(a) + v * std::sin(a), c.y + (v * std::cos(a) - u * std::sin(a)) / Aspect()};
}

cPoint2D cFilterStackMetaManipulationBox::HandlePosition(int32_t handle) const {
    const double w = ShapeSize(mWidth) / 2, h = ShapeSize(mHeight) / 2;
    return ToCanvas(kBoxHandleU[handle] * w, kBoxHandleV[handle] * h);
}

// All eight handles compete even when the corners are not drawn, so a press on an undrawn corner
// picks that corner and resizes nothing.
int32_t cFilterStackMetaManipulationBox::Nearest(const cPoint2D& point, double* squared) const {
    int32_t best = 0;
    double bestSquared = MetaSquaredLength(HandlePosition(0) - point);
    for (int32_t handle = 1; handle < 8; ++handle) {
        const double d = MetaSquaredLength(HandlePosition(handle) - point);
        if (d < bestSquared) {
            bestSquared = d;
            best = handle;
        }
    }
    *squared = bestSquared;
    return best;
}

void cFilterStackMetaManipulationBox::Draw(cMetaHudContext& context) {
    const double w = ShapeSize(mWidth), h = ShapeSize(mHeight);
    if (mMode == 0 || mMode == 1) {
        const cHudStyle outline(kMetaBoxOutlineColor);
        for (int32_t k = 4; k < 8; ++k)
            context.DrawLine(HandlePosition(k), HandlePosition(k == 7 ? 4 : k + 1), outline);
        if (mMode == 1 && !(w == 0 && h == 0)) {
            // About one segment per unit of the larger half size, and at least 20: a 100 by 60 box
            // gets 50.
            const int32_t n = int32_t(std::max({w / 2, h / 2, 20.0}));
            const double step = kShapeTwoPi / n;
            std::vector<cPoint2D> points;
            for (double t = 0; t < kShapeTwoPi; t += step)
                points.push_back(ToCanvas(w / 2 * std::cos(t), h / 2 * std::sin(t)));
            context.DrawPolyline(points.data(), int32_t(points.size()), 1, outline);
        }
    }
    const cHudStyle handle(kMetaBoxHandleColor);
    for (int32_t k = 0; k < (mAngle != nullptr ? 8 : 4); ++k)
        context.DrawHandleAt(HandlePosition(k), 0, handle, mActive == k ? 1 : 0);
}

bool cFilterStackMetaManipulationBox::HitTest(const cPenEvent& event, cPoint2D& anchor) {
    double squared = 0;
    const cPoint2D position = EventPosition(event);
    anchor = HandlePosition(Nearest(position, &squared));
    if (squared > kBoxPressReach * kBoxPressReach && mPress) {
        // Anywhere inside the corners' upright bounds: an anchor just off the press, which the context accepts.
        double left = HandlePosition(4).x, right = left, top = HandlePosition(4).y, bottom = top;
        for (int32_t k = 5; k < 8; ++k) {
            const cPoint2D corner = HandlePosition(k);
            left = std::min(left, corner.x);
            right = std::max(right, corner.x);
            top = std::min(top, corner.y);
            bottom = std::max(bottom, corner.y);
        }
        if (position.x >= left && position.x <= right && position.y >= top && position.y <= bottom)
            anchor = position + cPoint2D(3, 3);
    }
    return false;
}

// With a press callable set, an anchor out of reach of the handles gives -1, which BeginDrag reads
// as a press for the callable. Without one, the nearest handle is taken at any distance.
void cFilterStackMetaManipulationBox::Hover(const cPoint2D& anchor) {
    double squared = 0;
    mActive = Nearest(anchor, &squared);
    mHandlePoint = HandlePosition(mActive);
    if (squared > kBoxPressReach * kBoxPressReach && mPress)
        mActive = -1;
}

void cFilterStackMetaManipulationBox::BeginDrag(const cPenEvent& event) {
    FireBegin();
    // Uses the handle left by the last Hover or Unhover, before it is chosen again below. If the
    // callable changes the parameters, the new choice already sees them.
    if (mActive == -1 && mPress)
        mPress(*this, EventPosition(event));
    const cPoint2D second = EventSecondPosition(event);
    Hover(second);
    // For an edge, mHandlePoint becomes the offset from pointer to handle, so the handle does not
    // jump to the pointer. For a corner it is the last pointer position, from which the next turn
    // is measured.
    if (mActive >= 0 && mActive < 4)
        mHandlePoint = HandlePosition(mActive) - second;
    else if (mActive >= 4)
        mHandlePoint = second;
}

void cFilterStackMetaManipulationBox::Drag(const cPenEvent& event) {
    if (mActive < 0)
        return;
    const cPoint2D pos = EventPosition(event);
    const cPoint2D c = MetaPoint(mCentre, {0, 0});
    const double r = Aspect();
    const double a = ShapeAngle(mAngle);
    if (mActive < 4) {
        const cPoint2D p = pos + mHandlePoint;
        const double dx = p.x - c.x, e = (p.y - c.y) * r;
        // Projects the pointer onto the box's own axis, the inverse of ToCanvas. The centre stays
        // put, so the size is twice that distance, and fabs keeps it from going negative when the
        // pointer crosses the centre. At 90 degrees, a handle 30 units above the centre has dx = 0
        // and e = -30, giving a width of 60.
        if (mActive == 0 || mActive == 2)
            SetShapeSize(mWidth, 2 * std::fabs(dx * std::cos(a) - e * std::sin(a)));
        else
            SetShapeSize(mHeight, 2 * std::fabs(e * std::cos(a) + dx * std::sin(a)));
        return;
    }
    const auto theta = [&](const cPoint2D& q) {
        const double y = (c.y - q.y) * r, x = c.x - q.x;
        return x == 0 && y == 0 ? 0.0 : std::atan2(y, x);
    };
    // Adds the turn since the last event: moving from (110, 90) to (90, 90) about (100, 100) at
    // aspect 1 adds 135 - 45 = 90 degrees.
    if (auto* angle = dynamic_cast<cParameterAngle*>(mAngle))
        angle->SetValue(angle->Value() + (theta(mHandlePoint) - theta(pos)) * kShapeDegreesPerRadian);
    mHandlePoint = pos;
}

// ---- line -------------------------------------------------------------------------------------------------------

cFilterStackMetaManipulationLine::cFilterStackMetaManipulationLine(cParameter* centre, cParameter* length,
                                                                   cParameter* angle)
    : mCentre(centre), mLength(length), mAngle(angle) {}

double cFilterStackMetaManipulationLine::Aspect() const {
    return ClipAspectFor(*this);
}

cPoint2D cFilterStackMetaManipulationLine::End(int32_t end) const {
    const cPoint2D c = MetaPoint(mCentre, {0, 0});
    const double a = ShapeAngle(mAngle);
    const double u = (end == 0 ? -0.5 : 0.5) * ShapeSize(mLength);
    return {c.x + u * std::cos(a), c.y - u * std::sin(a) / Aspect()};
}

// On a tie the front end wins, so a line of length 0 is pulled out by its front.
int32_t cFilterStackMetaManipulationLine::NearerEnd(const cPoint2D& point) const {
    return MetaSquaredLength(End(0) - point) < MetaSquaredLength(End(1) - point) ? 0 : 1;
}

void cFilterStackMetaManipulationLine::Draw(cMetaHudContext& context) {
    context.DrawLine(End(0), End(1), cHudStyle(kMetaShapeLineColor));
    for (int32_t end = 0; end < 2; ++end)
        context.DrawHandleAt(End(end), 0, cHudStyle(kMetaBoxHandleColor), mActive == end ? 1 : 0);
}

bool cFilterStackMetaManipulationLine::HitTest(const cPenEvent& event, cPoint2D& anchor) {
    anchor = End(NearerEnd(EventPosition(event)));
    return false;
}

void cFilterStackMetaManipulationLine::Hover(const cPoint2D& anchor) {
    mActive = NearerEnd(anchor);
    mGrab = End(mActive);
}

void cFilterStackMetaManipulationLine::BeginDrag(const cPenEvent& event) {
    FireBegin();
    const cPoint2D second = EventSecondPosition(event);
    Hover(second);
    // Replaces the end's position stored by Hover with its offset from the pointer, which is what
    // Drag adds back.
    mGrab = End(mActive) - second;
}

void cFilterStackMetaManipulationLine::Drag(const cPenEvent& event) {
    if (mActive < 0)
        return;
    const cPoint2D q = EventPosition(event);
    const cPoint2D c = MetaPoint(mCentre, {0, 0});
    const double f = q.x + mGrab.x - c.x;
    const double e = (q.y + mGrab.y - c.y) * Aspect();
    // e is negated because canvas y grows downwards. A front end 30 units straight above the
    // centre has f = 0 and e = -30, giving 90 degrees and a length of 60.
    const double g = f == 0 && e == 0 ? 0.0 : std::atan2(-e, f);
    // The back end points opposite to the line's angle, hence the half turn. Unlike the box's
    // corner drag, this sets the angle outright.
    if (auto* angle = dynamic_cast<cParameterAngle*>(mAngle))
        angle->SetValue((mActive == 1 ? g : g + kShapeHalfTurn) * kShapeDegreesPerRadian);
    // Only a double length is written; with another kind, the drag just turns the line.
    if (dynamic_cast<cParameterDouble*>(mLength) != nullptr)
        SetShapeSize(mLength, 2 * std::sqrt(f * f + e * e));
}

} // namespace nFilterStack
