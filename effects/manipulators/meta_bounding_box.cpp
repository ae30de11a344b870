/*
 * Turns pointer positions over a box of four corners into Translate, Scale and Rotate calls on the
 * owner's proxy, and draws the box with its handles. HitTest leaves the part it found in mKind,
 * BeginDrag records the press and the two corners a scale works between, and Drag reads them, so
 * the three belong in that order. The plain box moves its reference points along after a motion it
 * passes on, while the interactive one leaves them at the press. The corners come from the owner's
 * bounds, except while mAngle is not zero, when the old corners are kept and drawn turned.
 */
#include "effects/manipulators/meta_bounding_box.h"

#include <cmath>
#include <cstdio>

#include "config/localisation.h"
#include "shell/input_queue.h"

namespace nFilterStack {

namespace {

constexpr uint32_t kBoxColor = 0xFFAA0000u;
constexpr uint32_t kBoxHoverColor = 0xFFAAAA00u;
constexpr uint32_t kBoxStartColor = 0xFFAAAAAAu;
constexpr uint32_t kTextDegrees = 1051;
constexpr double kDegreesPerRadian = 180.0 / 3.14159265358979323846;
// In canvas units. Factors divides by the box's extent along a scaled axis and refuses a smaller
// one than this.
constexpr double kThinnest = 0.1;

double SquaredDistance(const cPoint2D& a, const cPoint2D& b) {
    return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

cPoint2D Midpoint(const cPoint2D& a, const cPoint2D& b) {
    return (a + b) * 0.5;
}

} // namespace

cMetaBoundingBox::cMetaBoundingBox(cMetaBoundingBoxProxy* proxy) : mProxy(proxy) {}

// Neighbouring indices share an edge and indices two apart are opposite; the midpoints, the
// drawing loops and the tables in BeginDrag rely on this order.
void cMetaBoundingBox::RefreshCorners() {
    cPoint2D min{0, 0}, max{0, 0};
    if (mProxy == nullptr || !mProxy->GetBounds(min, max))
        return;
    mCorners[0] = {min.x, min.y};
    mCorners[1] = {max.x, min.y};
    mCorners[2] = {max.x, max.y};
    mCorners[3] = {min.x, max.y};
}

cPoint2D cMetaBoundingBox::Centre() const {
    return (mCorners[0] + mCorners[1] + mCorners[2] + mCorners[3]) * 0.25;
}

cPoint2D cMetaBoundingBox::RotationHandle() const {
    return Midpoint(mCorners[1], mCorners[2]) + cPoint2D(kBoxRotationReach, 0);
}

// The result is true just for a point inside the box and away from the handles. Near a handle it
// is false and the anchor tells the caller how close the handle is, so false alone does not mean a
// miss.
bool cMetaBoundingBox::HitTest(const cPenEvent& event, cPoint2D& anchor) {
    if (mActive == 0) {
        anchor = {1e7, 1e7};
        return false;
    }
    RefreshCorners();
    const cPoint2D p = EventSecondPosition(event);
    const struct {
        int32_t kind;
        cPoint2D at;
    } candidates[9] = {
        {1, mCorners[0]},
        {2, mCorners[1]},
        {3, mCorners[2]},
        {4, mCorners[3]},
        {kBoxEdgeTop, Midpoint(mCorners[0], mCorners[1])},
        {kBoxEdgeRight, Midpoint(mCorners[1], mCorners[2])},
        {kBoxEdgeBottom, Midpoint(mCorners[2], mCorners[3])},
        {kBoxEdgeLeft, Midpoint(mCorners[3], mCorners[0])},
        {kBoxRotation, RotationHandle()},
    };
    // The strict comparison keeps the earlier candidate on a tie: in a box of no width, corners 1
    // and 2 and the top midpoint coincide, and corner 1 wins.
    int32_t best = 0;
    for (int32_t i = 1; i < 9; ++i)
        if (SquaredDistance(candidates[i].at, p) < SquaredDistance(candidates[best].at, p))
            best = i;
    mKind = candidates[best].kind;
    anchor = candidates[best].at;
    cMetaHudContext* context = HudContext();
    // The reach is measured in view pixels, so it does not change with the zoom; without a
    // context, canvas units stand in.
    const cPoint2D d = context != nullptr ? context->ScreenDelta(anchor, p) : p - anchor;
    if (d.x * d.x + d.y * d.y > kMetaHitPixels * kMetaHitPixels) {
        mKind = kBoxInterior;
        return mCorners[0].x <= p.x && p.x <= mCorners[1].x && mCorners[0].y <= p.y && p.y <= mCorners[2].y;
    }
    return false;
}

void cMetaBoundingBox::Hover(const cPoint2D& anchor) {
    (void)anchor;
    if (mActive != 0)
        mHovered = 1;
}

void cMetaBoundingBox::BeginDrag(const cPenEvent& event) {
    if (mActive == 0)
        return;
    mLast = EventSecondPosition(event);
    RefreshCorners();
    const int32_t kinds[8] = {1, 2, 3, 4, kBoxEdgeTop, kBoxEdgeRight, kBoxEdgeBottom, kBoxEdgeLeft};
    // Anchor and moving corner of each scaling part, as corner indices.
    const int32_t anchors[8] = {2, 3, 0, 1, 3, 0, 0, 1};
    // An edge scales along one axis, so either of its ends serves. The top edge moves corner index
    // 0 against index 3, which differ in y alone.
    const int32_t moving[8] = {0, 1, 2, 3, 0, 1, 3, 0};
    for (int32_t i = 0; i < 8; ++i)
        if (mKind == kinds[i]) {
            mAnchor = mCorners[anchors[i]];
            mMoving = mCorners[moving[i]];
        }
    // For a turn, mLast holds the press's offset from the handle's centre instead of a position:
    // (2, 1) for a press at (84, 21) on a handle at (82, 20). TurnVector subtracts it, so an
    // off-centre press does not turn the box by itself.
    if (mKind == kBoxRotation)
        mLast = mLast - RotationHandle();
}

// Each factor is the new distance from the anchor over the old one: anchor (10, 10), moving corner
// (50, 30) and n (90, 50) give 80 / 40 and 40 / 20, so 2 and 2. It turns negative once n passes
// the anchor, which mirrors the points.
bool cMetaBoundingBox::Factors(const cPoint2D& n, bool shift, cPoint2D* factors) const {
    const cPoint2D& a = mAnchor;
    const cPoint2D& m = mMoving;
    if (mKind >= 1 && mKind <= 4) {
        if (std::fabs(m.x - a.x) < kThinnest || std::fabs(m.y - a.y) < kThinnest)
            return false;
        const double sx = (n.x - a.x) / (m.x - a.x);
        *factors = {sx, shift ? sx : (n.y - a.y) / (m.y - a.y)};
        return true;
    }
    if (mKind == kBoxEdgeTop || mKind == kBoxEdgeBottom) {
        if (std::fabs(m.y - a.y) < kThinnest)
            return false;
        *factors = {1, (n.y - a.y) / (m.y - a.y)};
        return true;
    }
    if (mKind == kBoxEdgeRight || mKind == kBoxEdgeLeft) {
        if (std::fabs(m.x - a.x) < kThinnest)
            return false;
        *factors = {(n.x - a.x) / (m.x - a.x), 1};
        return true;
    }
    return false;
}

cPoint2D cMetaBoundingBox::TurnVector(const cPenEvent& event) {
    const cPoint2D h = EventSecondPosition(event) - mLast;
    cMetaHudContext* context = HudContext();
    if (context == nullptr)
        return h - Centre();
    // Both ends are mapped before subtracting, so the angle is the one seen in the view, whatever
    // its turn or flip.
    return context->CanvasToScreen(h) - context->CanvasToScreen(Centre());
}

void cMetaBoundingBox::Drag(const cPenEvent& event) {
    if (mActive == 0 || mProxy == nullptr)
        return;
    const cPoint2D p = EventSecondPosition(event);
    const bool shift = (event.modifiers & kMetaShift) != 0;
    if (mKind == kBoxInterior) {
        mProxy->Translate(p - mLast);
        mLast = p;
        return;
    }
    if (mKind == kBoxRotation) {
        const cPoint2D v = TurnVector(event);
        // The y is negated because it grows downwards, which makes counter-clockwise positive. A
        // handle dragged exactly onto the centre counts as angle 0.
        const double theta = v.x == 0 && v.y == 0 ? 0.0 : std::atan2(-v.y, v.x);
        if (theta == mAngle)
            return;
        // Just the step since the last motion is passed; the steps add up to theta.
        mProxy->Rotate(Centre(), theta - mAngle);
        mAngle = theta;
        return;
    }
    // The corner follows the pointer's step rather than the pointer, keeping the offset of the
    // press. If Factors refuses, mMoving and mLast stay, and the next motion is measured from the
    // same place.
    const cPoint2D n = mMoving + (p - mLast);
    cPoint2D factors{1, 1};
    if (!Factors(n, shift, &factors))
        return;
    mProxy->Scale(mAnchor, factors);
    mMoving = n;
    mLast = p;
}

void cMetaBoundingBox::EndDrag(const cPenEvent& event) {
    (void)event;
    if (mActive == 0)
        return;
    mAngle = 0;
    FireBegin();
}

void cMetaBoundingBox::DrawBox(cMetaHudContext& context) {
    // The bounds of turned points form a different upright box, so during a turn the corners are
    // left alone and turned here for drawing.
    if (mAngle == 0)
        RefreshCorners();
    const cPoint2D c = Centre();
    const cPoint2D k = context.CanvasToScreen(c);
    const double ca = std::cos(mAngle), sa = std::sin(mAngle);
    // Turns a point about the centre in view pixels and maps it back. With a quarter turn, an
    // offset of (52, 0) becomes (0, -52), straight above the centre.
    const auto turn = [&](const cPoint2D& q) {
        const cPoint2D s = context.CanvasToScreen(q);
        return context.ScreenToCanvas(
            {k.x + (s.x - k.x) * ca + (s.y - k.y) * sa, k.y + (s.y - k.y) * ca - (s.x - k.x) * sa});
    };
    const cPoint2D corners[4] = {turn(mCorners[0]), turn(mCorners[1]), turn(mCorners[2]), turn(mCorners[3])};
    const cPoint2D h = turn(RotationHandle());
    const cHudStyle style(mHovered != 0 ? kBoxHoverColor : kBoxColor);
    for (int32_t i = 0; i < 4; ++i)
        context.DrawLine(corners[i], corners[(i + 1) % 4], style);
    const cPoint2D right = Midpoint(corners[1], corners[2]);
    context.DrawLine(right, h, style);
    // The hit test sets mKind, so the label can show 0.00 before a drag starts.
    if (mKind == kBoxRotation) {
        char text[64];
        std::snprintf(text, sizeof text, "%.02f", mAngle * kDegreesPerRadian);
        const cNarrowText unit(GetLocalizedText(kTextDegrees), true);
        const std::string label = std::string(text) + unit.Data();
        context.DrawText(h, label.c_str(), 1, cHudStyle(kBoxColor));
    }
    context.DrawHandleAt(h, 3, style, mKind == kBoxRotation ? 1 : 0);
    for (int32_t i = 0; i < 4; ++i)
        context.DrawHandleAt(corners[i], 0, style, mKind == i + 1 ? 1 : 0);
    const int32_t edges[4] = {kBoxEdgeTop, kBoxEdgeRight, kBoxEdgeBottom, kBoxEdgeLeft};
    for (int32_t i = 0; i < 4; ++i)
        context.DrawHandleAt(Midpoint(corners[i], corners[(i + 1) % 4]), 0, style, mKind == edges[i] ? 1 : 0);
}

void cMetaBoundingBox::Draw(cMetaHudContext& context) {
    if (mActive != 0)
        DrawBox(context);
}

// ---- interactive ------------------------------------------------------------------------------------------------

void cMetaBoundingBoxInteractive::Draw(cMetaHudContext& context) {
    if (mActive == 0)
        return;
    const cHudStyle grey(kBoxStartColor);
    for (int32_t i = 0; i < 4; ++i)
        context.DrawLine(mStartCorners[i], mStartCorners[(i + 1) % 4], grey);
    DrawBox(context);
}

void cMetaBoundingBoxInteractive::BeginDrag(const cPenEvent& event) {
    if (mActive == 0)
        return;
    if (mProxy != nullptr)
        mProxy->BeginTransform();
    // The owner has taken its start state by now, and this call refreshes the corners that are
    // copied below.
    cMetaBoundingBox::BeginDrag(event);
    for (int32_t i = 0; i < 4; ++i)
        mStartCorners[i] = mCorners[i];
}

// Leaves mLast and mMoving as BeginDrag set them, so translations and factors cover the whole
// drag.
void cMetaBoundingBoxInteractive::Drag(const cPenEvent& event) {
    if (mActive == 0 || mProxy == nullptr)
        return;
    const cPoint2D p = EventSecondPosition(event);
    const bool shift = (event.modifiers & kMetaShift) != 0;
    if (mKind == kBoxInterior) {
        mProxy->Translate(p - mLast);
        return;
    }
    if (mKind == kBoxRotation) {
        const cPoint2D v = TurnVector(event);
        double phi = v.x == 0 && v.y == 0 ? 0.0 : std::atan2(-v.y, v.x) * kDegreesPerRadian;
        if (phi < 0)
            phi += 360;
        const double l = mAngle * kDegreesPerRadian;
        // The shortest way from the turn so far to the new direction, which lets the total run
        // past a full turn: at 350 degrees with phi 10, t is -340, then 20, and the total becomes
        // 370.
        double t = phi - (l - 360 * std::floor(l / 360));
        if (t > 180)
            t -= 360;
        if (t < -180)
            t += 360;
        // Rounds to the nearest whole degree, so 30.3 becomes 30.
        mAngle = std::floor(l + t + 0.5) / kDegreesPerRadian;
        mProxy->Rotate(Centre(), mAngle);
        return;
    }
    cPoint2D factors{1, 1};
    if (Factors(mMoving + (p - mLast), shift, &factors))
        mProxy->Scale(mAnchor, factors);
}

void cMetaBoundingBoxInteractive::EndDrag(const cPenEvent& event) {
    (void)event;
    if (mActive == 0)
        return;
    if (mProxy != nullptr)
        mProxy->EndTransform();
    mAngle = 0;
    // Read after EndTransform, so that the corners describe the result the owner kept; the grey
    // frame then coincides with the box.
    RefreshCorners();
    for (int32_t i = 0; i < 4; ++i)
        mStartCorners[i] = mCorners[i];
    FireBegin();
}

} // namespace nFilterStack
