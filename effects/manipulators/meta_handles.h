#pragma once
// The standard manipulators that filters put over the canvas: a point handle, an arrow for an offset, an arrow for
// an angle, a circle for a radius, a stick for a height, a line between two points and a handle at the centre of a
// set of points. Each reads its parameters at every draw and hit test and writes them while dragged (SetValue: an
// animated parameter gets a key at the current time). None is ever "inside": the context grabs one when its anchor
// lies within kMetaHitPixels view pixels of the pointer. A parameter of an unexpected kind reads as the member's
// fallback and is never written.
#include <cstdint>
#include <vector>

#include "effects/manipulators/meta_context.h"
#include "foundation/wide_string.h"

namespace nFilterStack {

class cParameter;
class cParameterPointGrid3;

// Colours of the family (0xAARRGGBB).
inline constexpr uint32_t kMetaHandleColor = 0xFFAA0000u;
inline constexpr uint32_t kMetaLineColor = 0xFFAAAAAAu;
inline constexpr uint32_t kMetaMoveCrossColor = 0xFFAAFFAAu;
inline constexpr uint32_t kMetaOnLineColor = 0xFFAAAA00u;
inline constexpr uint32_t kMetaTangentColor = 0xFFAAAAFFu;
inline constexpr uint32_t kMetaSelectedGridColor = 0xFFAAAA00u;

// A point parameter (2D, or 3D of which x and y are used) read as a canvas point; the fallback for another kind.
cPoint2D MetaPoint(cParameter* parameter, const cPoint2D& fallback, bool* valid = nullptr);
// Writes x and y of a point parameter (z and the interpolation kept); nothing for another kind.
void SetMetaPoint(cParameter* parameter, const cPoint2D& point);
// A number parameter (a double, bounded or not, or an angle in degrees); 0 for another kind.
double MetaNumber(cParameter* parameter, bool* valid = nullptr);
void SetMetaNumber(cParameter* parameter, double value);
// The two barbs of an arrow head at the tip, `length` view pixels long, for a direction d (radians, y up).
void DrawMetaArrowHead(cMetaHudContext& context, const cPoint2D& tip, double direction, double length,
                       uint32_t colour);

// Common ground: the hover flag and the drag's last position.
class cMetaHandleBase : public cMetaObject {
public:
    void Hover(const cPoint2D& anchor) override {
        (void)anchor;
        mHover = 1;
    }
    void Unhover() override { mHover = 0; }
    // Calls the begin callable; the last position becomes the event's second position.
    void BeginDrag(const cPenEvent& event) override;
    // One more Drag with the release event.
    void EndDrag(const cPenEvent& event) override { Drag(event); }
    bool IsHovered() const { return mHover != 0; }

protected:
    uint8_t mHover = 0;
    cPoint2D mLast{0, 0};
};

// A draggable point. Kind 1 draws the move cross around it; the label is drawn beside it.
class cMetaHandle : public cMetaHandleBase {
public:
    cMetaHandle(cParameter* point, int32_t kind, const cWString& label, int32_t placement);
    void Draw(cMetaHudContext& context) override;
    bool HitTest(const cPenEvent& event, cPoint2D& anchor) override;
    void Drag(const cPenEvent& event) override;
    void MoveBy(const cPoint2D& delta) override;

private:
    cParameter* mPoint;
    int32_t mKind;
    cWString mLabel;
    int32_t mPlacement;
};

// An arrow from a base point along a vector; dragging moves the vector's end.
class cMetaOffset : public cMetaHandleBase {
public:
    cMetaOffset(cParameter* base, cParameter* offset);
    void Draw(cMetaHudContext& context) override;
    bool HitTest(const cPenEvent& event, cPoint2D& anchor) override;
    void Drag(const cPenEvent& event) override;

private:
    cParameter* mBase;
    cParameter* mOffset;
};

// An arrow from a base point in the direction of an angle (degrees); dragging its tip turns the angle (keeping its
// number of turns) and sets the arm's length. Mode 1 also shows a line through the base across the arm; in mode 2
// the arm is the length parameter long (canvas units) and dragging sets it.
class cMetaAngle : public cMetaHandleBase {
public:
    cMetaAngle(cParameter* base, cParameter* angle, cParameter* length, int32_t mode);
    cMetaAngle(cParameter* base, cParameter* angle, int32_t mode);
    cMetaAngle(cParameter* base, cParameter* angle, int32_t mode, const tMetaCallable& begin);
    void Draw(cMetaHudContext& context) override;
    bool HitTest(const cPenEvent& event, cPoint2D& anchor) override;
    void BeginDrag(const cPenEvent& event) override;
    void Drag(const cPenEvent& event) override;
    // True when the parameter is the base, the angle or the length of this arrow.
    bool UsesParameter(const cParameter* parameter) const;
    double ArmLength() const { return mArmLength; }

private:
    // The arrow's tip in canvas units.
    cPoint2D Tip(cMetaHudContext& context);
    double ViewPixelsPerUnit(cMetaHudContext& context);

    cParameter* mBase;
    cParameter* mAngle;
    cParameter* mLength;
    int32_t mMode;
    cPoint2D mGrab{0, 0};
    double mArmLength = 50.0;
};

// A circle of a radius around a centre (radius × factor in canvas units, drawn round on screen whatever the pixel
// aspect); its two side handles set the radius.
class cMetaRadius : public cMetaHandleBase {
public:
    cMetaRadius(cParameter* centre, cParameter* radius, double factor);
    cMetaRadius(cParameter* centre, cParameter* radius, const tMetaCallable& begin, double factor);
    void Draw(cMetaHudContext& context) override;
    bool HitTest(const cPenEvent& event, cPoint2D& anchor) override;
    void BeginDrag(const cPenEvent& event) override;
    void Drag(const cPenEvent& event) override;

private:
    // The side handle nearer the point (the left one on a tie).
    cPoint2D NearerSide(const cPoint2D& point);

    cParameter* mCentre;
    cParameter* mRadius;
    cPoint2D mGrab{0, 0};
    double mFactor;
};

// A stick up from a base point, as tall as a height parameter; its top sets the height.
class cMetaSizeHeight : public cMetaHandleBase {
public:
    cMetaSizeHeight(cParameter* base, cParameter* height);
    cMetaSizeHeight(cParameter* base, cParameter* height, const tMetaCallable& begin);
    void Draw(cMetaHudContext& context) override;
    bool HitTest(const cPenEvent& event, cPoint2D& anchor) override;
    void Drag(const cPenEvent& event) override;

private:
    cParameter* mBase;
    cParameter* mHeight;
};

// A line through two points (kind 0 the segment, 1 the whole line, 2 from its first crossing with the far border
// to b, 3 from a to its second crossing); the handle at its midpoint moves both points.
class cMetaLine : public cMetaHandleBase {
public:
    cMetaLine(cParameter* a, cParameter* b, const tMetaCallable& begin, int32_t kind);
    cMetaLine(cParameter* a, cParameter* b, int32_t kind);
    void Draw(cMetaHudContext& context) override;
    bool HitTest(const cPenEvent& event, cPoint2D& anchor) override;
    void Drag(const cPenEvent& event) override;

    // Where the infinite line through a and b meets the square [-10000, 10000]²: top, bottom, left, right borders
    // in that order, the first two found; false when none.
    static bool Crossings(const cPoint2D& a, const cPoint2D& b, cPoint2D* first, cPoint2D* second);

private:
    cParameter* mA;
    cParameter* mB;
    int32_t mKind;
};

// A handle at the centre of a set of points (in quad mode the crossing of the diagonals of four corners); dragging
// it moves them all.
class cMetaCenterHandle : public cMetaHandleBase {
public:
    cMetaCenterHandle(const std::vector<cParameter*>& points, bool quadMode);
    void Draw(cMetaHudContext& context) override;
    bool HitTest(const cPenEvent& event, cPoint2D& anchor) override;
    void Drag(const cPenEvent& event) override;
    cPoint2D Centre() const;

private:
    std::vector<cParameter*> mPoints;
    uint8_t mQuadMode;
};

// The two vanishing points of a quadrilateral of four corner parameters (edges c0c1, c1c2, c2c3, c3c0) and the
// horizon through them; dragging a vanishing point moves the two corners that make its edges converge there.
class cMetaVanishingHandle : public cMetaHandleBase {
public:
    explicit cMetaVanishingHandle(const std::vector<cParameter*>& corners);
    // Refreshes the vanishing points and the horizon.
    void Draw(cMetaHudContext& context) override;
    // The nearer present vanishing point (of the last draw).
    bool HitTest(const cPenEvent& event, cPoint2D& anchor) override;
    void BeginDrag(const cPenEvent& event) override;
    void Drag(const cPenEvent& event) override;
    // Bit 1 the first vanishing point, bit 2 the second.
    int32_t Present() const { return mPresent; }
    const cPoint2D& VanishingPoint(int32_t index) const { return index == 0 ? mFirst : mSecond; }
    // Computes the vanishing points from the corners.
    void Refresh();

private:
    cPoint2D Corner(int32_t index) const;
    cPoint2D AnchorFor(const cPoint2D& point) const;

    std::vector<cParameter*> mCorners;
    int32_t mPresent = 0;
    uint8_t mHorizonValid = 0;
    cPoint2D mFirst{0, 0};
    cPoint2D mSecond{0, 0};
    cPoint2D mHorizon[2] = {};
    uint8_t mDragged = 0;
};

// A handle sliding on the line from a to b at a position (0 at a, 1 at b), with a circle around it whose radius is
// a width (times a scale, times a factor); its two side handles set the width.
class cMetaOffsetHandleOnLine : public cMetaHandleBase {
public:
    cMetaOffsetHandleOnLine(cParameter* position, cParameter* a, cParameter* b, cParameter* width, cParameter* scale,
                            const cWString& label, int32_t placement, const tMetaCallable& begin, double factor);
    void Draw(cMetaHudContext& context) override;
    bool HitTest(const cPenEvent& event, cPoint2D& anchor) override;
    void BeginDrag(const cPenEvent& event) override;
    void Drag(const cPenEvent& event) override;

private:
    cPoint2D Middle() const;
    double Radius() const;
    // The nearest of the right side, the left side and the middle (in that order on a tie): 1, 2 or 0.
    int32_t Nearest(const cPoint2D& point) const;

    cParameter* mA;
    cParameter* mB;
    cParameter* mPosition;
    cParameter* mWidth;
    cParameter* mScale;
    double mFactor;
    cPoint2D mGrab{0, 0};
    cWString mLabel;
    int32_t mPlacement;
    int32_t mDragMode = -1;
};

// A point of a deformation grid with its four tangents (stored left, right, top, bottom: tangents 3, 4, 1 and 2;
// 1 and 2, and 3 and 4, are opposite each other). While selected and showing tangents, each tangent's end is a
// handle of its own; dragging one without Shift turns the opposite tangent to point the other way, keeping its
// length. A right press offers a menu whose one entry runs the context's action on the selection.
class cMetaGridHandle : public cMetaHandleBase {
public:
    cMetaGridHandle(cParameter* grid, int32_t index, const cWString& label, int32_t placement, bool showTangents,
                    const tMetaCallable& begin);
    void Draw(cMetaHudContext& context) override;
    bool HitTest(const cPenEvent& event, cPoint2D& anchor) override;
    // Calls the begin callable only when the point itself is grabbed.
    void BeginDrag(const cPenEvent& event) override;
    void Drag(const cPenEvent& event) override;
    void MoveBy(const cPoint2D& delta) override;
    bool RightPress(const cPenEvent& event) override;
    bool ControlPress(const cPoint2D& anchor) override;
    void Select() override { SetSelected(true); }
    void Pick(const cPoint2D& anchor) override;
    void Unpick() override { SetSelected(false); }
    void Deselect(const cPoint2D& anchor) override;
    void SelectInRect(const cPoint2D& start, const cPoint2D& end) override;
    void DeselectInRect(const cPoint2D& start, const cPoint2D& end) override;
    void RubberBandTrack(const cPoint2D& start, const cPoint2D& end) override;
    void RubberBandUntrack(const cPoint2D& start, const cPoint2D& end) override;
    bool RubberBandEnd(const cPoint2D& start, const cPoint2D& end) override;

    // 0 the point, 1 to 4 a tangent.
    int32_t GrabbedPart() const { return mGrabbed; }
    int32_t Index() const { return mIndex; }

private:
    // The end of tangent 1 to 4 (or the point for 0), in canvas units.
    cPoint2D End(int32_t part) const;
    bool Inside(const cPoint2D& start, const cPoint2D& end) const;

    cParameterPointGrid3* mGrid;
    int32_t mIndex;
    cWString mLabel;
    int32_t mPlacement;
    uint8_t mShowTangents;
    int32_t mGrabbed = 0;
};

} // namespace nFilterStack
