#pragma once
// The editors of a closed spline shape over the canvas. The curve (cMetaBSpline) draws the shape and edits its list
// as a whole: in add mode a click appends a point and a click on the first point closes the shape, in insert mode a
// click puts a point on the nearest segment and drags it into place, in delete mode a click removes the point. One
// handle per control point (cMetaBSplineHandle) drags the point, its offset along the corner's bisector or its
// sharpness; handles are selected alone, with Control or by a band and move together. The area
// (cMetaBSplineArea) shows the outline displaced by a point parameter and drags that displacement. The points
// belong to the owner's list; the owner sets the modes and the editable and current flags before every drawing.
#include <cstdint>

#include "effects/manipulators/meta_context.h"

class cBSpline;

namespace nFilterStack {

class cParameterPoint2;

inline constexpr uint32_t kSplineOpenColor = 0xFF00AAAAu;
inline constexpr uint32_t kSplineIdleColor = 0xFF0000AAu;
inline constexpr uint32_t kSplinePolygonColor = 0xFFAAAAAAu;
inline constexpr uint32_t kSplineEditColor = 0xFFAAAA00u;
inline constexpr uint32_t kSplineHandleColor = 0xFFAA0000u;
inline constexpr uint32_t kSplineRubberColor = 0xFFAA00AAu;
inline constexpr uint32_t kSplineAreaColor1 = 0x80646464u;
inline constexpr uint32_t kSplineAreaColor2 = 0x80323232u;

// Curve modes.
inline constexpr int32_t kSplineView = 0;
inline constexpr int32_t kSplineAdd = 1;
inline constexpr int32_t kSplineInsert = 2;
inline constexpr int32_t kSplineDelete = 3;
// Handle modes.
inline constexpr int32_t kSplineHandleHidden = 0;
inline constexpr int32_t kSplineHandleMove = 1;
inline constexpr int32_t kSplineHandleOffset = 2;
inline constexpr int32_t kSplineHandleSharpness = 3;

// The two quadratic halves of the rounded corner at point P between neighbours A and B with a sharpness (percent).
void SplineCorner(const cPoint2D& previous, const cPoint2D& point, const cPoint2D& next, double sharpness,
                  cPoint2D halves[2][3]);

class cMetaBSpline : public cMetaObject {
public:
    cMetaBSpline(cBSpline* list, const tMetaCallable& begin);
    void Draw(cMetaHudContext& context) override;
    bool HitTest(const cPenEvent& event, cPoint2D& anchor) override;
    void Hover(const cPoint2D& anchor) override;
    void Unhover() override { mHovered = 0; }
    void BeginDrag(const cPenEvent& event) override;
    void Drag(const cPenEvent& event) override;
    void EndDrag(const cPenEvent& event) override;

    void SetMode(int32_t mode) { mMode = mode; }
    void SetEditable(bool editable) { mEditable = editable ? 1 : 0; }
    int32_t PickedIndex() const { return mPicked; }
    int32_t Segment() const { return mSegment; }
    const cPoint2D& InsertionPoint() const { return mInsertion; }

private:
    bool ClosesHere(cMetaHudContext* context) const;
    void DrawOffsetOutline(cMetaHudContext& context, uint32_t colour);
    void DrawCorners(cMetaHudContext& context, uint32_t colour);

    cBSpline* mList;
    int32_t mPicked = 0;
    cPoint2D mLast{0, 0};
    uint8_t mHovered = 0;
    cPoint2D mCursor{0, 0};
    uint8_t mCursorKnown = 0;
    int32_t mMode = kSplineView;
    cPoint2D mInsertion{0, 0};
    int32_t mSegment = 0;
    uint8_t mEditable = 0;
};

class cMetaBSplineHandle : public cMetaObject {
public:
    cMetaBSplineHandle(int32_t index, int32_t mode, cBSpline* list, const tMetaCallable& begin);
    void Draw(cMetaHudContext& context) override;
    bool HitTest(const cPenEvent& event, cPoint2D& anchor) override;
    void Hover(const cPoint2D& anchor) override;
    void Unhover() override { mMarked = 0; }
    void RubberBandTrack(const cPoint2D& start, const cPoint2D& end) override;
    void RubberBandUntrack(const cPoint2D& start, const cPoint2D& end) override;
    void BeginDrag(const cPenEvent& event) override;
    void Drag(const cPenEvent& event) override;
    void EndDrag(const cPenEvent& event) override { Drag(event); }
    void MoveBy(const cPoint2D& delta) override;
    bool ControlPress(const cPoint2D& anchor) override;
    bool RubberBandEnd(const cPoint2D& start, const cPoint2D& end) override;
    void Select() override { SetSelected(true); }
    void Pick(const cPoint2D& anchor) override;
    void SelectInRect(const cPoint2D& start, const cPoint2D& end) override;
    void Unpick() override { SetSelected(false); }
    void Deselect(const cPoint2D& anchor) override;
    void DeselectInRect(const cPoint2D& start, const cPoint2D& end) override;

    void SetMode(int32_t mode) { mMode = mode; }
    void SetCurrent(bool current) { mCurrent = current ? 1 : 0; }
    int32_t Index() const { return mIndex; }

private:
    bool Inside(const cPoint2D& start, const cPoint2D& end) const;

    uint8_t mMarked = 0;
    int32_t mMode;
    cBSpline* mList;
    int32_t mIndex;
    cPoint2D mLast{0, 0};
    uint8_t mCurrent = 0;
};

class cMetaBSplineArea : public cMetaObject {
public:
    cMetaBSplineArea(cParameterPoint2* offset, cBSpline* list);
    void Draw(cMetaHudContext& context) override;
    bool HitTest(const cPenEvent& event, cPoint2D& anchor) override;
    void Hover(const cPoint2D& anchor) override;
    void Unhover() override { mHovered = 0; }
    void BeginDrag(const cPenEvent& event) override;
    void Drag(const cPenEvent& event) override;
    void EndDrag(const cPenEvent& event) override { Drag(event); }
    void MoveBy(const cPoint2D& delta) override;

    // The middle of the points' bounds.
    cPoint2D Centre() const;

private:
    void MoveOffset(const cPoint2D& delta);

    uint8_t mHovered = 0;
    cParameterPoint2* mOffset;
    cBSpline* mList;
    cPoint2D mLast{0, 0};
};

} // namespace nFilterStack
