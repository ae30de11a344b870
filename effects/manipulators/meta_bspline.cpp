/*
 * Draws a spline and edits it through its whole curve, through handles on single points, and
 * through an area that is the same outline moved by an offset parameter. The curve is sampled into
 * a polyline used for both drawing and picking, and each sample carries the index at which a new
 * point would be inserted. Hit tests answer through an anchor, placed far away when the object
 * cannot be grabbed. Curve and handle drags change the spline itself, while the area's drag
 * changes only the offset. Handles refer to points by index and check it against the current point
 * count.
 */
#include "effects/manipulators/meta_bspline.h"

#include <algorithm>
#include <cmath>

#include "foundation/bspline.h"
#include "shell/input_queue.h"

namespace nFilterStack {

namespace {

// Steps of each quadratic piece of the drawn curve.
constexpr int32_t kOutlineSteps = 8;
// Where an object that cannot be grabbed puts its anchor.
const cPoint2D kOutOfReach{1000000000, 1000000000};

// The point of the segment a b nearest p.
cPoint2D NearestOnSegment(const cPoint2D& a, const cPoint2D& b, const cPoint2D& p) {
    const cPoint2D ab = b - a;
    const double length = MetaSquaredLength(ab);
    if (length == 0)
        return a;
    // Projects p onto the segment and clamps to its ends. From (0, 0) to (10, 0), the point (4, 3)
    // gives t = 0.4, while (15, 3) gives 1.5, cut to 1.
    double t = ((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / length;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return a + ab * t;
}

// The outline point nearest p (its insertion index written); false without an outline.
bool NearestOnOutline(const std::vector<cSplineOutlinePoint>& outline, bool closed, const cPoint2D& p,
                      cPoint2D& nearest, int32_t& insertIndex) {
    // Both outputs stay untouched here, so a caller can preset an out-of-reach anchor.
    if (outline.empty())
        return false;
    double best = -1;
    const size_t n = outline.size();
    // A closed outline has one more segment, from the last sample back to the first. n is at least
    // 1 here, so n - 1 cannot wrap.
    const size_t segments = closed ? n : n - 1;
    if (segments == 0) {
        nearest = outline[0].point;
        insertIndex = outline[0].insertIndex;
        return true;
    }
    for (size_t i = 0; i < segments; ++i) {
        const cSplineOutlinePoint& a = outline[i];
        const cSplineOutlinePoint& b = outline[(i + 1) % n];
        const cPoint2D q = NearestOnSegment(a.point, b.point, p);
        const double d = MetaSquaredLength(q - p);
        // A negative best means nothing has been measured yet. The strict comparison keeps the
        // earliest segment on a tie.
        if (best < 0 || d < best) {
            best = d;
            nearest = q;
            insertIndex = a.insertIndex;
        }
    }
    return true;
}

void DrawOutline(cMetaHudContext& context, const cBSpline& spline, const cPoint2D& shift, uint32_t colour) {
    const std::vector<cSplineOutlinePoint> outline = SplineOutline(spline, shift);
    if (outline.size() < 2)
        return;
    std::vector<cPoint2D> points;
    points.reserve(outline.size());
    for (const cSplineOutlinePoint& o : outline)
        points.push_back(o.point);
    context.DrawPolyline(points.data(), int32_t(points.size()), spline.PointCount() >= 3 ? 1 : 0, cHudStyle(colour));
}

double ViewDistance(cMetaHudContext& context, const cPoint2D& a, const cPoint2D& b) {
    return std::sqrt(MetaSquaredLength(context.ScreenDelta(a, b)));
}

} // namespace

std::vector<cSplineOutlinePoint> SplineOutline(const cBSpline& spline, const cPoint2D& shift) {
    std::vector<cSplineOutlinePoint> outline;
    const int32_t n = spline.PointCount();
    // With fewer than three points, the points themselves form an open outline. Index 0 stands for
    // appending; with two points, the segment between them carries index 1.
    if (n < 3) {
        for (int32_t i = 0; i < n; ++i)
            outline.push_back({spline.GetPoint(i) + shift, i + 1 < n ? i + 1 : 0});
        return outline;
    }
    // The curve the mask engine fills: at each point two quadratics, from the middle of the edge before it to the
    // middle of the edge after it, pulled toward the point by its sharpness.
    outline.reserve(size_t(n) * 2 * kOutlineSteps);
    for (int32_t i = 0; i < n; ++i) {
        const cPoint2D c = spline.GetPoint(i);
        const cPoint2D before = spline.GetPoint(i == 0 ? n - 1 : i - 1);
        const cPoint2D after = spline.GetPoint(i + 1 == n ? 0 : i + 1);
        // Sharpness 0 gives a = 0.5, and the two pieces together equal one quadratic from mA to mB
        // with c as control point. Sharpness 100 gives a = 0, so q1, q2 and m fall on c and the
        // curve becomes straight lines meeting there.
        const double a = 0.5 - 0.005 * spline.PointSharpness(i);
        const cPoint2D mA = (c + before) * 0.5;
        const cPoint2D mB = (c + after) * 0.5;
        const cPoint2D q1 = c + (mA - c) * a;
        const cPoint2D q2 = c + (mB - c) * a;
        // Lying halfway between q1 and q2, m gives both pieces the same tangent where they meet.
        const cPoint2D m = (q1 + q2) * 0.5;
        auto piece = [&](const cPoint2D& p0, const cPoint2D& p1, const cPoint2D& p2, int32_t insertIndex) {
            // The end at t = 1 is left out because the next piece starts there. Each point adds 16
            // samples, so four points give 64.
            for (int32_t s = 0; s < kOutlineSteps; ++s) {
                const double t = double(s) / kOutlineSteps;
                const double u = 1 - t;
                outline.push_back({p0 * (u * u) + p1 * (2 * u * t) + p2 * (t * t) + shift, insertIndex});
            }
        };
        // A new point on the first piece belongs before point i, and on the second after it. The
        // gap between the last point and point 0 is marked 0 from both sides.
        piece(mA, q1, m, i);
        piece(m, q2, mB, i + 1 == n ? 0 : i + 1);
    }
    return outline;
}

// ---- curve ------------------------------------------------------------------------------------------------------

cMetaBSpline::cMetaBSpline(cBSpline* spline, const tMetaCallable& begin) : mSpline(spline) {
    SetBeginCallback(begin);
}

void cMetaBSpline::Draw(cMetaHudContext& context) {
    DrawOutline(context, *mSpline, {0, 0}, mCurrent != 0 ? kSplineCurveColor : kSplineOtherColor);
}

bool cMetaBSpline::HitTest(const cPenEvent& event, cPoint2D& anchor) {
    const cPoint2D p = EventSecondPosition(event);
    anchor = kOutOfReach;
    // Drawing takes a press anywhere, so the anchor is the press itself.
    if (mCurrent != 0 && mMode == kSplineCurveDraw) {
        anchor = p;
        return true;
    }
    if (mCurrent != 0 && mMode == kSplineCurveDelete) {
        double best = -1;
        for (int32_t i = 0; i < mSpline->PointCount(); ++i) {
            const double d = MetaSquaredLength(mSpline->GetPoint(i) - p);
            if (best < 0 || d < best) {
                best = d;
                anchor = mSpline->GetPoint(i);
            }
        }
        return false;
    }
    if (mCurrent != 0 && mMode != kSplineCurveInsert)
        return false;
    // Another shape's curve leaves a press on one of its points to the point's handle.
    if (mCurrent == 0)
        if (cMetaHudContext* context = HudContext())
            for (int32_t i = 0; i < mSpline->PointCount(); ++i)
                if (ViewDistance(*context, mSpline->GetPoint(i), p) <= kMetaHitPixels)
                    return false;
    int32_t index = 0;
    // Reached in insert mode or for a curve that is not current. An empty spline leaves the anchor
    // out of reach.
    NearestOnOutline(SplineOutline(*mSpline, {0, 0}), mSpline->PointCount() >= 3, p, anchor, index);
    return false;
}

void cMetaBSpline::BeginDrag(const cPenEvent& event) {
    // Read before FireBegin, whose callback may change mCurrent. A press on a curve that was not
    // current therefore fires the callback and edits nothing, even if the callback makes it
    // current.
    const bool current = mCurrent != 0;
    mDragIndex = -1;
    FireBegin();
    if (!current)
        return;
    const cPoint2D p = EventSecondPosition(event);
    const int32_t n = mSpline->PointCount();
    cMetaHudContext* context = HudContext();
    if (mMode == kSplineCurveDraw) {
        // A press near the first point closes the curve once there are three points. Without a
        // context the distance is unknown and the press adds a point.
        if (n >= 3 && context != nullptr && ViewDistance(*context, mSpline->GetPoint(0), p) <= kSplineCloseReach)
            mSpline->Close();
        else
            mSpline->AddPoint(p);
    } else if (mMode == kSplineCurveInsert) {
        cPoint2D at{0, 0};
        int32_t index = 0;
        if (!NearestOnOutline(SplineOutline(*mSpline, {0, 0}), n >= 3, p, at, index))
            return;
        mSpline->InsertPoint(index, at);
        // Later Drag calls move the new point. Index 0 appends, so the last point is then the one
        // to drag: four points become five and index 4 follows the pointer.
        mDragIndex = index == 0 ? mSpline->PointCount() - 1 : index;
    } else if (mMode == kSplineCurveDelete && n > 0) {
        // Repeats the search of HitTest, since the event carries no point index. On a tie the
        // lower index is removed.
        int32_t nearest = 0;
        for (int32_t i = 1; i < n; ++i)
            if (MetaSquaredLength(mSpline->GetPoint(i) - p) < MetaSquaredLength(mSpline->GetPoint(nearest) - p))
                nearest = i;
        mSpline->RemovePoint(nearest);
    }
}

void cMetaBSpline::Drag(const cPenEvent& event) {
    // The index stays -1 after drawing or deleting, so those presses move nothing. The upper bound
    // covers a spline that lost points during the drag.
    if (mDragIndex >= 0 && mDragIndex < mSpline->PointCount())
        mSpline->SetPoint(mDragIndex, EventPosition(event));
}

void cMetaBSpline::EndDrag(const cPenEvent& event) {
    // The release position is applied before the index is cleared; in the other order the last
    // move would be lost.
    Drag(event);
    mDragIndex = -1;
}

// ---- point handle -----------------------------------------------------------------------------------------------

cMetaBSplineHandle::cMetaBSplineHandle(int32_t index, int32_t mode, cBSpline* spline, const tMetaCallable& begin)
    : mIndex(index), mMode(mode), mSpline(spline) {
    SetBeginCallback(begin);
}

// Needs a valid mIndex, which Draw and HitTest check first.
cPoint2D cMetaBSplineHandle::Where() const {
    return mMode == kSplineHandleFeather ? mSpline->OffsetPoint(mIndex) : mSpline->GetPoint(mIndex);
}

void cMetaBSplineHandle::Draw(cMetaHudContext& context) {
    if (mIndex >= mSpline->PointCount())
        return;
    const uint32_t colour =
        IsSelected() ? kSplineHandleSelectedColor : (mCurrent != 0 ? kSplineHandleColor : kSplineOtherColor);
    const cPoint2D at = Where();
    if (mMode == kSplineHandleFeather)
        context.DrawLine(mSpline->GetPoint(mIndex), at, cHudStyle(colour));
    context.DrawHandleAt(at, 0, cHudStyle(colour), mHover);
}

bool cMetaBSplineHandle::HitTest(const cPenEvent& event, cPoint2D& anchor) {
    (void)event;
    // An inert handle is out of reach only while its shape is current; on another shape it can
    // still be grabbed.
    const bool reachable = mIndex < mSpline->PointCount() && !(mCurrent != 0 && mMode == kSplineHandleInert);
    anchor = reachable ? Where() : kOutOfReach;
    return false;
}

void cMetaBSplineHandle::Drag(const cPenEvent& event) {
    const cPoint2D position = EventPosition(event);
    if (mIndex < mSpline->PointCount()) {
        if (mMode == kSplineHandleFeather) {
            // The signed distance of the pointer from the point along the bisector that a positive feather follows.
            const cPoint2D p = mSpline->GetPoint(mIndex);
            const cPoint2D direction = mSpline->OffsetPointBy(mIndex, 1.0) - p;
            // With direction (0, -1), a pointer 12 units above the point gives 12 and one 12 below
            // gives -12; sideways distance does not count.
            mSpline->SetPointOffset(mIndex, (position.x - p.x) * direction.x + (position.y - p.y) * direction.y);
        } else {
            MoveBy(position - mLast);
        }
    }
    // Updated in feather mode and for a missing point too, so the next step is measured from the
    // latest event.
    mLast = position;
}

// Moving uses both components, while feather and sharpness use only the horizontal one: a delta of
// (5, -2) on a sharpness of 40 sets 45. An inert handle ignores the delta.
void cMetaBSplineHandle::MoveBy(const cPoint2D& delta) {
    if (mIndex >= mSpline->PointCount() || (delta.x == 0 && delta.y == 0))
        return;
    if (mMode == kSplineHandleMove)
        mSpline->SetPoint(mIndex, mSpline->GetPoint(mIndex) + delta);
    else if (mMode == kSplineHandleFeather)
        mSpline->SetPointOffset(mIndex, mSpline->PointOffset(mIndex) + delta.x);
    else if (mMode == kSplineHandleSharpness && delta.x != 0)
        mSpline->SetPointSharpness(mIndex, mSpline->PointSharpness(mIndex) + delta.x);
}

// Tests the spline point in every mode, so a feather handle is caught by its point and not by
// where it is drawn.
bool cMetaBSplineHandle::PointIn(const cPoint2D& start, const cPoint2D& end) const {
    if (mIndex >= mSpline->PointCount())
        return false;
    return InsideBand(mSpline->GetPoint(mIndex), start, end);
}

void cMetaBSplineHandle::RubberBandTrack(const cPoint2D& start, const cPoint2D& end) {
    if (PointIn(start, end))
        mHover = 1;
}

// Needs the same band that RubberBandTrack was given; a point outside a smaller one would stay
// marked.
void cMetaBSplineHandle::RubberBandUntrack(const cPoint2D& start, const cPoint2D& end) {
    if (PointIn(start, end))
        mHover = 0;
}

bool cMetaBSplineHandle::ControlPress(const cPoint2D& anchor) {
    (void)anchor;
    SetSelected(!IsSelected());
    return true;
}

// Toggles, so a band over a selected point deselects it, whereas SelectInRect and DeselectInRect
// each set one fixed state. The result tells whether this handle was in the band.
bool cMetaBSplineHandle::RubberBandEnd(const cPoint2D& start, const cPoint2D& end) {
    if (!PointIn(start, end))
        return false;
    SetSelected(!IsSelected());
    return true;
}

void cMetaBSplineHandle::Pick(const cPoint2D& anchor) {
    (void)anchor;
    SetSelected(true);
}

void cMetaBSplineHandle::SelectInRect(const cPoint2D& start, const cPoint2D& end) {
    if (PointIn(start, end))
        SetSelected(true);
}

void cMetaBSplineHandle::Deselect(const cPoint2D& anchor) {
    (void)anchor;
    SetSelected(false);
}

void cMetaBSplineHandle::DeselectInRect(const cPoint2D& start, const cPoint2D& end) {
    if (PointIn(start, end))
        SetSelected(false);
}

// ---- source area ------------------------------------------------------------------------------------------------

cMetaBSplineArea::cMetaBSplineArea(cParameter* offset, cBSpline* spline) : mOffset(offset), mSpline(spline) {}

void cMetaBSplineArea::Draw(cMetaHudContext& context) {
    DrawOutline(context, *mSpline, MetaPoint(mOffset, {0, 0}), kSplineAreaColor);
}

bool cMetaBSplineArea::HitTest(const cPenEvent& event, cPoint2D& anchor) {
    int32_t index = 0;
    // A spline without points writes no anchor, so it has to be set here.
    if (!NearestOnOutline(SplineOutline(*mSpline, MetaPoint(mOffset, {0, 0})), mSpline->PointCount() >= 3,
                          EventSecondPosition(event), anchor, index))
        anchor = kOutOfReach;
    return false;
}

void cMetaBSplineArea::Drag(const cPenEvent& event) {
    const cPoint2D position = EventPosition(event);
    MoveBy(position - mLast);
    mLast = position;
}

// If the offset cannot be read, nothing is written; otherwise the fallback (0, 0) plus the delta
// would be stored as its value.
void cMetaBSplineArea::MoveBy(const cPoint2D& delta) {
    bool valid = false;
    const cPoint2D offset = MetaPoint(mOffset, {0, 0}, &valid);
    if (valid && (delta.x != 0 || delta.y != 0))
        SetMetaPoint(mOffset, offset + delta);
}

} // namespace nFilterStack
