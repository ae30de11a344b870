#pragma once
// The on-canvas objects of a closed control-point spline (cBSpline): the curve itself, one handle per control point
// and the source area (the curve moved by an offset parameter). Each works in a mode its owner sets; a mode that
// does not apply leaves the object inert. The owner also marks the objects of its current spline: only those act on
// presses, the others are only picked (their begin callable fires, so that the owner can make their spline current).
#include <cstdint>
#include <vector>

#include "effects/manipulators/meta_context.h"
#include "effects/manipulators/meta_handles.h"

class cBSpline;

namespace nFilterStack {

class cParameter;

// Curve modes.
inline constexpr int32_t kSplineCurveInert = 0;
// Every press appends a point; a press within kSplineCloseReach view pixels of the first of at least 3 points
// closes the curve instead.
inline constexpr int32_t kSplineCurveDraw = 1;
// A press on the curve inserts a point there and the drag moves it.
inline constexpr int32_t kSplineCurveInsert = 2;
// A press removes the nearest point.
inline constexpr int32_t kSplineCurveDelete = 3;
inline constexpr double kSplineCloseReach = 5.0;

// Handle modes.
inline constexpr int32_t kSplineHandleInert = 0;
inline constexpr int32_t kSplineHandleMove = 1;
// The handle sits at the point moved by its feather; the drag sets the feather.
inline constexpr int32_t kSplineHandleFeather = 2;
// The drag's horizontal movement changes the point's sharpness.
inline constexpr int32_t kSplineHandleSharpness = 3;

// Colours (0xAARRGGBB).
inline constexpr uint32_t kSplineHandleColor = 0xFFAA0000u;
inline constexpr uint32_t kSplineHandleSelectedColor = 0xFFAAAA00u;
inline constexpr uint32_t kSplineOtherColor = 0xFF0000AAu;
inline constexpr uint32_t kSplineCurveColor = 0xFFAAAAAAu;
inline constexpr uint32_t kSplineAreaColor = 0xFF00AAAAu;

// A point of the curve as drawn and where a point inserted there goes (the cBSpline::InsertPoint index).
struct cSplineOutlinePoint {
    cPoint2D point;
    int32_t insertIndex;
};
// The curve as drawn, moved by the shift: with fewer than 3 points the points themselves (an open line), else the
// smoothed closed curve through them, flattened.
std::vector<cSplineOutlinePoint> SplineOutline(const cBSpline& spline, const cPoint2D& shift);

class cMetaBSpline : public cMetaHandleBase {
public:
    cMetaBSpline(cBSpline* spline, const tMetaCallable& begin);

    void Draw(cMetaHudContext& context) override;
    bool HitTest(const cPenEvent& event, cPoint2D& anchor) override;
    void BeginDrag(const cPenEvent& event) override;
    void Drag(const cPenEvent& event) override;
    void EndDrag(const cPenEvent& event) override;

    cBSpline* Spline() const { return mSpline; }
    int32_t Mode() const { return mMode; }
    void SetMode(int32_t mode) { mMode = mode; }
    bool IsCurrent() const { return mCurrent != 0; }
    void SetCurrent(bool current) { mCurrent = current ? 1 : 0; }

private:
    cBSpline* mSpline;
    int32_t mMode = kSplineCurveInert;
    uint8_t mCurrent = 1;
    // The point an insertion drags, -1 outside one.
    int32_t mDragIndex = -1;
};

class cMetaBSplineHandle : public cMetaHandleBase {
public:
    cMetaBSplineHandle(int32_t index, int32_t mode, cBSpline* spline, const tMetaCallable& begin);

    void Draw(cMetaHudContext& context) override;
    bool HitTest(const cPenEvent& event, cPoint2D& anchor) override;
    void Drag(const cPenEvent& event) override;
    void MoveBy(const cPoint2D& delta) override;
    // Selection: alone by a press, toggled by a Control press or a band; a band being drawn marks the handles in it.
    void RubberBandTrack(const cPoint2D& start, const cPoint2D& end) override;
    void RubberBandUntrack(const cPoint2D& start, const cPoint2D& end) override;
    bool ControlPress(const cPoint2D& anchor) override;
    bool RubberBandEnd(const cPoint2D& start, const cPoint2D& end) override;
    void Select() override { SetSelected(true); }
    void Pick(const cPoint2D& anchor) override;
    void SelectInRect(const cPoint2D& start, const cPoint2D& end) override;
    void Unpick() override { SetSelected(false); }
    void Deselect(const cPoint2D& anchor) override;
    void DeselectInRect(const cPoint2D& start, const cPoint2D& end) override;

    cBSpline* Spline() const { return mSpline; }
    int32_t Index() const { return mIndex; }
    int32_t Mode() const { return mMode; }
    void SetMode(int32_t mode) { mMode = mode; }
    bool IsCurrent() const { return mCurrent != 0; }
    void SetCurrent(bool current) { mCurrent = current ? 1 : 0; }

private:
    // Where the handle shows: the point, or in feather mode the point moved by its feather.
    cPoint2D Where() const;
    // The control point lies in the rectangle (bounds included).
    bool PointIn(const cPoint2D& start, const cPoint2D& end) const;

    int32_t mIndex;
    int32_t mMode;
    cBSpline* mSpline;
    uint8_t mCurrent = 1;
};

class cMetaBSplineArea : public cMetaHandleBase {
public:
    cMetaBSplineArea(cParameter* offset, cBSpline* spline);

    void Draw(cMetaHudContext& context) override;
    bool HitTest(const cPenEvent& event, cPoint2D& anchor) override;
    void Drag(const cPenEvent& event) override;
    void MoveBy(const cPoint2D& delta) override;

    cBSpline* Spline() const { return mSpline; }

private:
    cParameter* mOffset;
    cBSpline* mSpline;
};

} // namespace nFilterStack
