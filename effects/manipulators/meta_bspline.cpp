#include "effects/manipulators/meta_bspline.h"

#include <algorithm>
#include <cmath>

#include "effects/params/parameter_point.h"
#include "foundation/bspline.h"
#include "shell/input_queue.h"

namespace nFilterStack {

namespace {

const cPoint2D kSplineOutOfReach{1e6, 1e6};
const cPoint2D kSplineAreaOutOfReach{1e7, 1e7};
const cPoint2D kSplineForcedHit{100, 100};
constexpr double kSplineClosePixels = 5;
constexpr double kSplinePickedCircle = 8;
constexpr int32_t kSplineSquare = 0;
constexpr int32_t kSplineCross = 1;
constexpr int32_t kSplinePlus = 2;
constexpr int32_t kSplineCircle = 3;

double SplineSquared(const cPoint2D& v) {
    return v.x * v.x + v.y * v.y;
}

int32_t SplineWrap(int32_t index, int32_t count) {
    return index < 0 ? count - 1 : index >= count ? 0 : index;
}

// The nearest control point to the point (the first of equals); -1 without points.
int32_t SplineNearest(const cBSpline& list, const cPoint2D& point) {
    int32_t best = -1;
    double bestSquared = 0;
    for (int32_t i = 0; i < list.PointCount(); ++i) {
        const double d = SplineSquared(list.GetPoint(i) - point);
        if (best < 0 || d < bestSquared) {
            best = i;
            bestSquared = d;
        }
    }
    return best;
}

bool SplineInRect(const cPoint2D& p, const cPoint2D& a, const cPoint2D& b) {
    return p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) && p.y >= std::min(a.y, b.y) &&
           p.y <= std::max(a.y, b.y);
}

// The corner curve of every point, from the given points (moved by `shift`), both halves in their colours.
template <class tPointOf>
void DrawSplineCorners(cMetaHudContext& context, const cBSpline& list, const tPointOf& pointOf, const cPoint2D& shift,
                       uint32_t first, uint32_t second) {
    const int32_t n = list.PointCount();
    for (int32_t i = 0; i < n; ++i) {
        cPoint2D halves[2][3];
        SplineCorner(pointOf(SplineWrap(i - 1, n)) + shift, pointOf(i) + shift, pointOf(SplineWrap(i + 1, n)) + shift,
                     list.PointSharpness(i), halves);
        context.DrawQuadraticCurve(halves[0][0], halves[0][1], halves[0][2], cHudStyle(first));
        context.DrawQuadraticCurve(halves[1][0], halves[1][1], halves[1][2], cHudStyle(second));
    }
}

} // namespace

void SplineCorner(const cPoint2D& previous, const cPoint2D& point, const cPoint2D& next, double sharpness,
                  cPoint2D halves[2][3]) {
    const cPoint2D m1 = (point + previous) * 0.5;
    const cPoint2D m2 = (point + next) * 0.5;
    const double t = 0.5 - 0.005 * sharpness;
    const cPoint2D q1 = point + (m1 - point) * t;
    const cPoint2D q2 = point + (m2 - point) * t;
    const cPoint2D c = (q1 + q2) * 0.5;
    halves[0][0] = m1;
    halves[0][1] = q1;
    halves[0][2] = c;
    halves[1][0] = c;
    halves[1][1] = q2;
    halves[1][2] = m2;
}

// ---- the curve --------------------------------------------------------------------------------------------------

cMetaBSpline::cMetaBSpline(cBSpline* list, const tMetaCallable& begin) : mList(list) {
    SetBeginCallback(begin);
}

bool cMetaBSpline::HitTest(const cPenEvent& event, cPoint2D& anchor) {
    mCursor = EventSecondPosition(event);
    mCursorKnown = 1;
    anchor = kSplineOutOfReach;
    if (mEditable == 0 || mList == nullptr)
        return false;
    const int32_t n = mList->PointCount();
    switch (mMode) {
    case kSplineAdd:
        mPicked = SplineNearest(*mList, mCursor);
        anchor = mCursor + kSplineForcedHit;
        return true;
    case kSplineDelete:
        if (n == 0)
            return false;
        mPicked = SplineNearest(*mList, mCursor);
        anchor = mList->GetPoint(mPicked);
        return false;
    case kSplineInsert:
        if (n < 2)
            return false;
        for (int32_t i = 0; i < n; ++i) {
            const cPoint2D p =
                cLine2D::ClosestPointOnSegment(mList->GetPoint(i), mList->GetPoint(SplineWrap(i + 1, n)), mCursor);
            if (i == 0 || SplineSquared(p - mCursor) < SplineSquared(mInsertion - mCursor)) {
                mSegment = i;
                mInsertion = p;
            }
        }
        anchor = mInsertion;
        return false;
    default:
        return false;
    }
}

void cMetaBSpline::Hover(const cPoint2D& anchor) {
    (void)anchor;
    mHovered = 1;
}

bool cMetaBSpline::ClosesHere(cMetaHudContext* context) const {
    if (mList == nullptr || mList->PointCount() < 3 || mPicked != 0 || context == nullptr)
        return false;
    const cPoint2D d = context->ScreenDelta(mCursor, mList->GetPoint(0));
    return SplineSquared(d) < kSplineClosePixels * kSplineClosePixels;
}

void cMetaBSpline::BeginDrag(const cPenEvent& event) {
    mLast = EventSecondPosition(event);
    if (mEditable == 0 || mList == nullptr)
        return;
    switch (mMode) {
    case kSplineAdd: {
        cMetaHudContext* context = HudContext();
        const bool close = mList->PointCount() >= 3 && mPicked == 0 && context != nullptr &&
                           SplineSquared(context->ScreenDelta(mLast, mList->GetPoint(0))) <
                               kSplineClosePixels * kSplineClosePixels;
        if (close)
            mList->Close();
        else
            mList->AddPoint(mLast);
        break;
    }
    case kSplineInsert:
        if (mList->PointCount() >= 2)
            mList->InsertPoint(mSegment + 1, mInsertion);
        break;
    case kSplineDelete:
        if (mPicked >= 0) {
            mList->RemovePoint(mPicked);
            mPicked = -1;
        }
        break;
    default:
        break;
    }
}

void cMetaBSpline::Drag(const cPenEvent& event) {
    const int32_t index = mSegment + 1;
    if (mEditable == 0 || mMode != kSplineInsert || mList == nullptr || index >= mList->PointCount())
        return;
    const cPoint2D second = EventSecondPosition(event);
    mInsertion = mList->GetPoint(index) + (second - mLast);
    mList->SetPoint(index, mInsertion);
    mLast = second;
}

void cMetaBSpline::EndDrag(const cPenEvent& event) {
    (void)event;
    FireBegin();
}

void cMetaBSpline::DrawOffsetOutline(cMetaHudContext& context, uint32_t colour) {
    const int32_t n = mList->PointCount();
    bool any = false;
    for (int32_t i = 0; i < n && !any; ++i)
        any = mList->PointOffset(i) != 0;
    if (!any || n < 2)
        return;
    DrawSplineCorners(
        context, *mList, [&](int32_t i) { return mList->OffsetPoint(i); }, {0, 0}, colour, colour);
}

void cMetaBSpline::DrawCorners(cMetaHudContext& context, uint32_t colour) {
    DrawSplineCorners(
        context, *mList, [&](int32_t i) { return mList->GetPoint(i); }, {0, 0}, colour, colour);
}

void cMetaBSpline::Draw(cMetaHudContext& context) {
    if (mList == nullptr)
        return;
    const int32_t n = mList->PointCount();
    if (mEditable == 0) {
        DrawOffsetOutline(context, kSplineOpenColor);
        DrawCorners(context, kSplineIdleColor);
        return;
    }
    if (mMode == kSplineAdd) {
        if (n == 1) {
            if (mHovered != 0)
                context.DrawLine(mList->GetPoint(0), mCursor, cHudStyle(kSplineRubberColor));
            return;
        }
        if (n < 2)
            return;
        if (!(mHovered != 0 && ClosesHere(&context))) {
            cPoint2D start = mList->GetPoint(0);
            for (int32_t i = 1; i <= n - 1; ++i) {
                cPoint2D end;
                if (i < n - 1)
                    end = (mList->GetPoint(i) + mList->GetPoint(i + 1)) * 0.5;
                else if (mHovered == 0)
                    break;
                else
                    end = mCursorKnown != 0 ? mCursor : mList->GetPoint(i);
                context.DrawQuadraticCurve(start, mList->GetPoint(i), end, cHudStyle(kSplineOpenColor));
                start = end;
            }
            for (int32_t i = 0; i < n; ++i)
                context.DrawHandleAt(mList->GetPoint(i), i == 0 ? kSplineSquare : kSplinePlus,
                                     cHudStyle(kSplineHandleColor), 0);
        } else {
            for (int32_t i = 0; i < n; ++i) {
                const cPoint2D p = mList->GetPoint(i);
                context.DrawQuadraticCurve((p + mList->GetPoint(SplineWrap(i - 1, n))) * 0.5, p,
                                           (p + mList->GetPoint(SplineWrap(i + 1, n))) * 0.5,
                                           cHudStyle(kSplineOpenColor));
            }
            for (int32_t i = 0; i < n; ++i) {
                if (i == 0)
                    context.DrawHandleAt(mList->GetPoint(0), kSplineSquare, cHudStyle(kSplineEditColor), 1);
                else
                    context.DrawHandleAt(mList->GetPoint(i), kSplinePlus, cHudStyle(kSplineHandleColor), 0);
            }
        }
        return;
    }
    DrawOffsetOutline(context, kSplineOpenColor);
    for (int32_t i = 0; i < n; ++i)
        context.DrawLine(mList->GetPoint(i), mList->GetPoint(SplineWrap(i + 1, n)), cHudStyle(kSplinePolygonColor));
    DrawCorners(context, kSplineEditColor);
    if (mMode == kSplineDelete) {
        for (int32_t i = 0; i < n; ++i) {
            if (mHovered != 0 && i == mPicked) {
                context.DrawHandleAt(mList->GetPoint(i), kSplineCross, cHudStyle(kSplineEditColor), 1);
                context.DrawEllipse(mList->GetPoint(i), kSplinePickedCircle, kSplinePickedCircle, 0,
                                    cHudStyle(kSplineEditColor), 1);
            } else {
                context.DrawHandleAt(mList->GetPoint(i), kSplineSquare, cHudStyle(kSplineHandleColor), 0);
            }
        }
    } else if (mMode == kSplineInsert) {
        for (int32_t i = 0; i < n; ++i)
            context.DrawHandleAt(mList->GetPoint(i), kSplineCross, cHudStyle(kSplineIdleColor), 0);
        if (mHovered != 0) {
            context.DrawHandleAt(mInsertion, kSplineCross, cHudStyle(kSplineEditColor), 1);
            context.DrawHandleAt(mInsertion, kSplineCircle, cHudStyle(kSplineEditColor), 1);
        }
    }
}

// ---- a handle per point -----------------------------------------------------------------------------------------

cMetaBSplineHandle::cMetaBSplineHandle(int32_t index, int32_t mode, cBSpline* list, const tMetaCallable& begin)
    : mMode(mode), mList(list), mIndex(index) {
    SetBeginCallback(begin);
}

bool cMetaBSplineHandle::HitTest(const cPenEvent& event, cPoint2D& anchor) {
    (void)event;
    if (mList == nullptr || mIndex >= mList->PointCount()) {
        anchor = kSplineOutOfReach;
    } else if (mCurrent != 0 && mMode == kSplineHandleHidden) {
        anchor = kSplineOutOfReach;
    } else if (mCurrent != 0 && mMode == kSplineHandleOffset) {
        anchor = mList->OffsetPoint(mIndex);
    } else {
        anchor = mList->GetPoint(mIndex);
    }
    return false;
}

void cMetaBSplineHandle::Hover(const cPoint2D& anchor) {
    (void)anchor;
    mMarked = 1;
}

bool cMetaBSplineHandle::Inside(const cPoint2D& start, const cPoint2D& end) const {
    return mList != nullptr && mIndex < mList->PointCount() && SplineInRect(mList->GetPoint(mIndex), start, end);
}

void cMetaBSplineHandle::RubberBandTrack(const cPoint2D& start, const cPoint2D& end) {
    if (Inside(start, end))
        mMarked = 1;
}

void cMetaBSplineHandle::RubberBandUntrack(const cPoint2D& start, const cPoint2D& end) {
    if (Inside(start, end))
        mMarked = 0;
}

void cMetaBSplineHandle::BeginDrag(const cPenEvent& event) {
    FireBegin();
    mLast = EventSecondPosition(event);
}

void cMetaBSplineHandle::Drag(const cPenEvent& event) {
    if (mList == nullptr || mIndex >= mList->PointCount())
        return;
    const cPoint2D d = EventSecondPosition(event) - mLast;
    const cPoint2D p = mList->GetPoint(mIndex);
    if (mMode == kSplineHandleMove) {
        mList->SetPoint(mIndex, p + d);
    } else if (mMode == kSplineHandleOffset) {
        const cPoint2D out = mList->OffsetPointBy(mIndex, 1);
        const cPoint2D in = mList->OffsetPointBy(mIndex, -1);
        const cLine2D bisector = cLine2D::Through(p, out);
        const cPoint2D q = bisector.Project(mList->OffsetPoint(mIndex) + d);
        const double h = std::sqrt(SplineSquared(p - q));
        mList->SetOffset(mIndex, SplineSquared(q - out) < SplineSquared(q - in) ? h : -h);
    } else if (mMode == kSplineHandleSharpness) {
        mList->SetSharpness(mIndex, mList->PointSharpness(mIndex) + (EventPosition(event).x - mLast.x));
    }
    mLast = EventPosition(event);
}

void cMetaBSplineHandle::MoveBy(const cPoint2D& delta) {
    if (mList == nullptr || mIndex >= mList->PointCount())
        return;
    if (mMode == kSplineHandleMove)
        mList->SetPoint(mIndex, mList->GetPoint(mIndex) + delta);
    else if (mMode == kSplineHandleOffset)
        mList->SetOffset(mIndex, mList->PointOffset(mIndex) + delta.x);
    else if (mMode == kSplineHandleSharpness)
        mList->SetSharpness(mIndex, mList->PointSharpness(mIndex) + delta.x);
}

bool cMetaBSplineHandle::ControlPress(const cPoint2D& anchor) {
    (void)anchor;
    SetSelected(!IsSelected());
    return true;
}

bool cMetaBSplineHandle::RubberBandEnd(const cPoint2D& start, const cPoint2D& end) {
    if (!Inside(start, end))
        return false;
    SetSelected(!IsSelected());
    return true;
}

void cMetaBSplineHandle::Pick(const cPoint2D& anchor) {
    (void)anchor;
    SetSelected(true);
}

void cMetaBSplineHandle::SelectInRect(const cPoint2D& start, const cPoint2D& end) {
    if (Inside(start, end))
        SetSelected(true);
}

void cMetaBSplineHandle::Deselect(const cPoint2D& anchor) {
    (void)anchor;
    SetSelected(false);
}

void cMetaBSplineHandle::DeselectInRect(const cPoint2D& start, const cPoint2D& end) {
    if (Inside(start, end))
        SetSelected(false);
}

void cMetaBSplineHandle::Draw(cMetaHudContext& context) {
    if (mList == nullptr || mIndex >= mList->PointCount())
        return;
    const cPoint2D p = mList->GetPoint(mIndex);
    if (mCurrent == 0) {
        context.DrawHandleAt(p, kSplineSquare, cHudStyle(IsSelected() ? kSplineEditColor : kSplineIdleColor), mMarked);
        return;
    }
    const cHudStyle k(IsSelected() ? kSplineEditColor : kSplineHandleColor);
    switch (mMode) {
    case kSplineHandleMove:
        context.DrawHandleAt(p, kSplineSquare, k, mMarked);
        break;
    case kSplineHandleOffset: {
        const cPoint2D o = mList->OffsetPoint(mIndex);
        context.DrawLine(p, o, k);
        context.DrawHandleAt(p, kSplineSquare, k, 0);
        context.DrawHandleAt(o, kSplineSquare, k, mMarked);
        break;
    }
    case kSplineHandleSharpness:
        context.DrawHandleAt(p, kSplineCircle, k, mMarked);
        break;
    default:
        break;
    }
}

// ---- the displaced area -----------------------------------------------------------------------------------------

cMetaBSplineArea::cMetaBSplineArea(cParameterPoint2* offset, cBSpline* list) : mOffset(offset), mList(list) {}

cPoint2D cMetaBSplineArea::Centre() const {
    const int32_t n = mList != nullptr ? mList->PointCount() : 0;
    if (n == 0)
        return {0, 0};
    cPoint2D low = mList->GetPoint(0), high = low;
    for (int32_t i = 1; i < n; ++i) {
        const cPoint2D p = mList->GetPoint(i);
        low = {std::min(low.x, p.x), std::min(low.y, p.y)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y)};
    }
    return (low + high) * 0.5;
}

bool cMetaBSplineArea::HitTest(const cPenEvent& event, cPoint2D& anchor) {
    (void)event;
    if (mList == nullptr || mList->PointCount() == 0 || mOffset == nullptr) {
        anchor = kSplineAreaOutOfReach;
        return false;
    }
    anchor = Centre() + cPoint2D(mOffset->Value().x, mOffset->Value().y);
    return false;
}

void cMetaBSplineArea::Hover(const cPoint2D& anchor) {
    (void)anchor;
    mHovered = 1;
}

void cMetaBSplineArea::BeginDrag(const cPenEvent& event) {
    FireBegin();
    mLast = EventSecondPosition(event);
}

void cMetaBSplineArea::MoveOffset(const cPoint2D& delta) {
    if (mOffset == nullptr)
        return;
    cPathPoint2D value = mOffset->Value();
    value.x += delta.x;
    value.y += delta.y;
    mOffset->SetValue(value);
}

void cMetaBSplineArea::Drag(const cPenEvent& event) {
    MoveOffset(EventPosition(event) - mLast);
    mLast = EventPosition(event);
}

void cMetaBSplineArea::MoveBy(const cPoint2D& delta) {
    MoveOffset(delta);
}

void cMetaBSplineArea::Draw(cMetaHudContext& context) {
    if (mList == nullptr || mList->PointCount() == 0 || mOffset == nullptr)
        return;
    const cPoint2D o{mOffset->Value().x, mOffset->Value().y};
    context.DrawHandleAt(Centre() + o, kSplineSquare, cHudStyle(kSplineHandleColor), mHovered);
    DrawSplineCorners(
        context, *mList, [&](int32_t i) { return mList->GetPoint(i); }, o, kSplineAreaColor1, kSplineAreaColor2);
}

} // namespace nFilterStack
