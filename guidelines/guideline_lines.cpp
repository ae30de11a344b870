/*
 * Handles the pen, hit testing, snapping, stroke assist, drawing and storage for the two straight
 * guidelines. Placing runs on mPhase: at -1 the start follows the pen, at 0 the angle or the last
 * point does, and 1 means placed. PickHandle must run before an editing drag, because it leaves in
 * mPicked the part that OnDrag then moves. Assist keeps its stroke in one file-level record per
 * kind, so it carries over from one pen event to the next.
 */
#include "guidelines/guideline_lines.h"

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

namespace {

constexpr uint32_t kTextLineName = 11022361;
constexpr uint32_t kTextSegmentName = 11022390;
// Canvas units each way from the origin: far enough to cross any canvas.
constexpr double kLineReach = 100000.0;
// Screen pixels: half the assist mark of the line, the whole mark of the segment.
constexpr double kLineAssistMark = 50.0;
constexpr double kDegreesPerRadian = 57.29577951308232;
// When both offsets are smaller than this, the point counts as lying on the origin, where no angle
// can be found.
constexpr double kLineTiny = 1e-10;

// Both points are converted before subtracting, so the length follows the clip's present view and
// is not a canvas length.
double ScreenDistance(cMultiProject* clip, const cPoint2D& a, const cPoint2D& b) {
    return (clip->CanvasToScreen(a) - clip->CanvasToScreen(b)).Length();
}

// Left squared so that the caller can compare with marge * marge and needs no square root.
double SquaredDistance(const cPoint2D& a, const cPoint2D& b) {
    const cPoint2D d = a - b;
    return d.x * d.x + d.y * d.y;
}

// The stroke assist of each kind, shared by all its guidelines.
struct cLineAssist {
    bool active = false;
    // Where the stroke began. The direction is not kept here: Assist reads it from the guideline
    // at each event.
    cPoint2D anchor;
};
struct cSegmentAssist {
    bool active = false;
    // Both ends are fixed when the stroke starts, so moving the guideline during the stroke does
    // not move the held copy.
    cPoint2D a;
    cPoint2D b;
};
cLineAssist gLineAssist;
cSegmentAssist gSegmentAssist;

cPoint2D PointerPosition() {
    const cPenEvent& pen = GetInputState().currentPenEvent;
    return {pen.x, pen.y};
}

} // namespace

// ---- Line --------------------------------------------------------------------------------------------------------

cGuidelineLineAngle::cGuidelineLineAngle(cMultiProject* clip)
    : cGuideline(clip, nBase::nUserInteraction::LocalizedText(kTextLineName)) {}

// Starts at phase 1, so pen moves no longer shift the origin or the angle. SetAngle is virtual,
// but during construction it resolves to this class's version.
cGuidelineLineAngle::cGuidelineLineAngle(cMultiProject* clip, const cPoint2D& origin, double angle)
    : cGuidelineLineAngle(clip) {
    mOrigin = origin;
    SetAngle(angle);
    mPhase = 1;
    mHidden = false;
}

void cGuidelineLineAngle::SetAngle(double angle) {
    mAngle = nGuidelineValues::ReduceAngle(angle);
}

// The y part is negated because y grows downward: 90 degrees gives (0, -1), which points up. The
// length is 1, so callers can multiply it by a distance.
cPoint2D cGuidelineLineAngle::Direction() const {
    const double radians = mAngle / kDegreesPerRadian;
    return {std::cos(radians), -std::sin(radians)};
}

// Inverse of Direction, so both must negate y. With origin (100, 100) and point (100, 50), d is
// (0, -50), atan2(50, 0) gives 90 degrees, and Direction then points back up at the point.
void cGuidelineLineAngle::TurnToward(const cPoint2D& point) {
    const cPoint2D d = point - mOrigin;
    // Keeps the previous angle; atan2(0, 0) would otherwise turn the line flat whenever the pen
    // meets the origin.
    if (std::fabs(d.x) < kLineTiny && std::fabs(d.y) < kLineTiny)
        return;
    SetAngle(std::atan2(-d.y, d.x) * kDegreesPerRadian);
}

void cGuidelineLineAngle::OnPenMove(const cPoint2D& position) {
    if (mPhase == -1) {
        mOrigin = position;
        mAngle = 0;
    } else if (mPhase == 0) {
        TurnToward(ConstrainAxis(position, mOrigin));
    }
    mHidden = false;
}

// With mPicked at -1 neither handle branch runs, and the phase alone decides what the drag does.
void cGuidelineLineAngle::OnDrag(const cPoint2D& position) {
    if (mPicked == 0)
        mOrigin = position;
    else if (mPicked == 1)
        TurnToward(ConstrainAxis(position, mOrigin));
    // The first drag call just advances the phase, leaving the origin where the last pen move put
    // it. Later calls turn the line.
    if (mPhase == -1)
        mPhase = 0;
    else if (mPhase == 0)
        TurnToward(position);
}

void cGuidelineLineAngle::OnDragEnd(const cPoint2D& position) {
    (void)position;
    // A click moves -1 to 0 and a second click moves 0 to 1. In a press and drag, OnDrag has
    // already reached 0, so one release finishes the placing. Ends of later edits change nothing.
    if (mPhase < 1)
        ++mPhase;
}

bool cGuidelineLineAngle::PickHandle(const cPoint2D& position, cPoint2D& handle) {
    // Cleared first, so that a miss does not leave the handle of an earlier pick for OnDrag to
    // move.
    mPicked = -1;
    const cPoint2D foot = cLine2D::Through(mOrigin, mOrigin + Direction()).Project(position);
    const double marge = GetMarge();
    if (ScreenDistance(mClip, position, foot) > marge)
        return false;
    handle = foot;
    mPicked = ScreenDistance(mClip, position, mOrigin) < marge ? 0 : 1;
    return true;
}

// On false, snapped is left untouched. A distance equal to the marge still snaps.
bool cGuidelineLineAngle::Snap(const cPoint2D& point, cPoint2D& snapped) const {
    if (!IsSnap())
        return false;
    const cPoint2D foot = cLine2D::Through(mOrigin, mOrigin + Direction()).Project(point);
    const double marge = GetMarge();
    if (SquaredDistance(point, foot) > marge * marge)
        return false;
    snapped = foot;
    return true;
}

// Rewrites the event in place. The event that starts the stroke passes unchanged, since it is the
// anchor and so already lies on the held line.
void cGuidelineLineAngle::Assist(cPenEvent& event) {
    if (!IsAssist())
        return;
    const cPoint2D position(event.x, event.y);
    if (gLineAssist.active) {
        const cPoint2D held = cLine2D::Through(gLineAssist.anchor, gLineAssist.anchor + Direction()).Project(position);
        event.x = held.x;
        event.y = held.y;
        // Tested after projecting, so the releasing event is still held on the line before the
        // stroke ends.
        gLineAssist.active = ButtonDown(event);
    } else if (ButtonDown(event)) {
        gLineAssist.active = true;
        gLineAssist.anchor = position;
    }
}

void cGuidelineLineAngle::Draw(cMultiProject& clip, cHudContext& hud) {
    if (!IsVisible() || mHidden)
        return;
    DrawLine(clip, hud);
    DrawHandles(clip, hud);
    DrawAssistMark(clip, hud);
}

void cGuidelineLineAngle::DrawLine(cMultiProject& clip, cHudContext& hud) {
    (void)clip;
    const cPoint2D u = Direction();
    // Direction has unit length, so an origin at x 100 and angle 0 draws from -99900 to 100100.
    hud.DrawLine(mOrigin + u * kLineReach, mOrigin - u * kLineReach, cHudStyle(GetDrawColor()));
}

void cGuidelineLineAngle::DrawHandles(cMultiProject& clip, cHudContext& hud) {
    (void)clip;
    if (IsHighlighted())
        hud.DrawHandleAt(mOrigin, 0, cHudStyle(GetDrawColor()), 0);
}

void cGuidelineLineAngle::DrawAssistMark(cMultiProject& clip, cHudContext& hud) {
    (void)clip;
    if (!IsAssist())
        return;
    const cPoint2D c = PointerPosition();
    const cPoint2D u = Direction();
    hud.DrawLine(PointAtScreenDistance(c, u, kLineAssistMark, hud), PointAtScreenDistance(c, u * -1.0, kLineAssistMark, hud),
                 cHudStyle(GetDrawColor()));
}

void cGuidelineLineAngle::SaveSettings(cConfigFileInterface& file, const cWString& section,
                                       const cWString& prefix) const {
    cGuideline::SaveSettings(file, section, prefix);
    // The key endings must match those in LoadSettings exactly, or stored guidelines fall back to
    // the defaults there.
    nGuidelineValues::WritePoint(file, section, prefix + cWString(u"_origine"), mOrigin);
    file.SetDouble(section, prefix + cWString(u"_angle"), mAngle);
}

void cGuidelineLineAngle::LoadSettings(const cConfigFileInterface& file, const cWString& section,
                                       const cWString& prefix) {
    cGuideline::LoadSettings(file, section, prefix);
    // Goes through the virtual setters, so a derived class that overrides them sees the loaded
    // values, and the angle is reduced as usual.
    SetOrigin(nGuidelineValues::ReadPoint(file, section, prefix + cWString(u"_origine"), {100, 100}));
    SetAngle(nGuidelineValues::ReadReal(file, section, prefix + cWString(u"_angle"), 0));
    // A loaded guideline counts as placed, so pen moves do not drag it away, and it can be drawn
    // without waiting for one.
    mPhase = 1;
    mHidden = false;
}

// ---- Segment -----------------------------------------------------------------------------------------------------

cGuidelineSegment::cGuidelineSegment(cMultiProject* clip)
    : cGuideline(clip, nBase::nUserInteraction::LocalizedText(kTextSegmentName)) {}

cGuidelineSegment::cGuidelineSegment(cMultiProject* clip, const cPoint2D& first, const cPoint2D& last)
    : cGuidelineSegment(clip) {
    mFirst = first;
    mLast = last;
    mPhase = 1;
    mHidden = false;
}

void cGuidelineSegment::OnPenMove(const cPoint2D& position) {
    // Both ends ride together until the first press, so the segment has no length yet.
    if (mPhase == -1) {
        mFirst = position;
        mLast = position;
    } else if (mPhase == 0) {
        mLast = ConstrainAxis(position, mFirst);
    }
    mHidden = false;
}

void cGuidelineSegment::OnDrag(const cPoint2D& position) {
    if (mPicked == 0) {
        // Each end is constrained about the opposite one, which stays fixed.
        mFirst = ConstrainAxis(position, mLast);
    } else if (mPicked == 1) {
        mLast = ConstrainAxis(position, mFirst);
    } else if (mPicked == 2) {
        // The offset is taken since the previous call, so the anchor must advance each time. From
        // anchor (10, 10) to (13, 10) both ends move by 3; with a stale anchor the next call would
        // add those 3 again.
        const cPoint2D offset = position - mAnchor;
        mFirst = mFirst + offset;
        mLast = mLast + offset;
        mAnchor = position;
    }
    if (mPhase == -1)
        mPhase = 0;
    else if (mPhase == 0)
        mLast = position;
}

void cGuidelineSegment::OnDragEnd(const cPoint2D& position) {
    (void)position;
    if (mPhase < 1)
        ++mPhase;
}

bool cGuidelineSegment::PickHandle(const cPoint2D& position, cPoint2D& handle) {
    mPicked = -1;
    const cPoint2D closest = cLine2D::ClosestPointOnSegment(mFirst, mLast, position);
    const double marge = GetMarge();
    if (ScreenDistance(mClip, position, closest) > marge)
        return false;
    handle = closest;
    // The body is assumed first, then the ends override it. The last point is tested second, so it
    // wins when both ends are within the marge.
    mPicked = 2;
    mAnchor = position;
    if (ScreenDistance(mClip, position, mFirst) < marge)
        mPicked = 0;
    if (ScreenDistance(mClip, position, mLast) < marge)
        mPicked = 1;
    return true;
}

void cGuidelineSegment::Translate(double dx, double dy) {
    mFirst = mFirst + cPoint2D(dx, dy);
    mLast = mLast + cPoint2D(dx, dy);
}

// Scales about the canvas origin, each axis by itself, so unequal factors change the slope: (100,
// 100) by 2 and 1 becomes (200, 100).
void cGuidelineSegment::Scale(double sx, double sy) {
    mFirst = {mFirst.x * sx, mFirst.y * sy};
    mLast = {mLast.x * sx, mLast.y * sy};
}

bool cGuidelineSegment::Snap(const cPoint2D& point, cPoint2D& snapped) const {
    if (!IsSnap())
        return false;
    // Stops at the ends, so a point just past one snaps to that end and not to the line's
    // extension.
    const cPoint2D closest = cLine2D::ClosestPointOnSegment(mFirst, mLast, point);
    const double marge = GetMarge();
    if (SquaredDistance(point, closest) > marge * marge)
        return false;
    snapped = closest;
    return true;
}

void cGuidelineSegment::Assist(cPenEvent& event) {
    if (!IsAssist())
        return;
    const cPoint2D position(event.x, event.y);
    if (gSegmentAssist.active) {
        const cPoint2D held = cLine2D::ClosestPointOnSegment(gSegmentAssist.a, gSegmentAssist.b, position);
        event.x = held.x;
        event.y = held.y;
        gSegmentAssist.active = ButtonDown(event);
    } else if (ButtonDown(event)) {
        gSegmentAssist.active = true;
        gSegmentAssist.a = position;
        // The copy keeps the guideline's length and direction: from (0, 0)-(30, 0), a stroke begun
        // at (50, 50) is held between (50, 50) and (80, 50).
        gSegmentAssist.b = position + (mLast - mFirst);
    }
}

void cGuidelineSegment::Draw(cMultiProject& clip, cHudContext& hud) {
    if (!IsVisible() || mHidden)
        return;
    DrawLine(clip, hud);
    DrawHandles(clip, hud);
    DrawAssistMark(clip, hud);
}

void cGuidelineSegment::DrawLine(cMultiProject& clip, cHudContext& hud) {
    (void)clip;
    hud.DrawLine(mFirst, mLast, cHudStyle(GetDrawColor()));
}

void cGuidelineSegment::DrawHandles(cMultiProject& clip, cHudContext& hud) {
    (void)clip;
    if (!IsHighlighted())
        return;
    hud.DrawHandleAt(mFirst, 0, cHudStyle(GetDrawColor()), 0);
    hud.DrawHandleAt(mLast, 0, cHudStyle(GetDrawColor()), 0);
}

void cGuidelineSegment::DrawAssistMark(cMultiProject& clip, cHudContext& hud) {
    (void)clip;
    if (!IsAssist())
        return;
    const cPoint2D c = PointerPosition();
    // Drawn to one side of the pointer, from first toward last, the way a stroke begun there could
    // run.
    hud.DrawLine(c, PointAtScreenDistance(c, (mLast - mFirst).Normalized(), kLineAssistMark, hud),
                 cHudStyle(GetDrawColor()));
}

void cGuidelineSegment::SaveSettings(cConfigFileInterface& file, const cWString& section,
                                     const cWString& prefix) const {
    cGuideline::SaveSettings(file, section, prefix);
    nGuidelineValues::WritePoint(file, section, prefix + cWString(u"_first"), mFirst);
    nGuidelineValues::WritePoint(file, section, prefix + cWString(u"_last"), mLast);
}

void cGuidelineSegment::LoadSettings(const cConfigFileInterface& file, const cWString& section,
                                     const cWString& prefix) {
    cGuideline::LoadSettings(file, section, prefix);
    // Without stored keys the two defaults differ, which gives a visible diagonal and not a single
    // point.
    mFirst = nGuidelineValues::ReadPoint(file, section, prefix + cWString(u"_first"), {100, 100});
    mLast = nGuidelineValues::ReadPoint(file, section, prefix + cWString(u"_last"), {200, 200});
    mPhase = 1;
    mHidden = false;
}
