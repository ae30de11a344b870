#pragma once
// The box around a set of points that another object owns (the control points of a spline, the points of a warp
// grid): its interior moves the set, a corner scales it about the opposite corner (Shift: both axes by the
// horizontal factor), an edge's midpoint scales it along one axis about the opposite edge, and the round handle
// beyond the right edge turns it about the box's centre. The points are reached through the owner's proxy.
//
// cMetaBoundingBox hands every pointer motion to the owner at once as an increment; cMetaBoundingBoxInteractive
// tells the owner when a drag begins and ends and hands it the whole transformation since the press each time (the
// owner previews it on a copy), snapping turns to whole degrees, and shows the box as it was at the press in grey.
#include <cstdint>

#include "effects/manipulators/meta_bounding_box_proxy.h"
#include "effects/manipulators/meta_context.h"

namespace nFilterStack {

// The parts of the box the last hit test found.
inline constexpr int32_t kBoxInterior = 0;
inline constexpr int32_t kBoxEdgeTop = 12;
inline constexpr int32_t kBoxEdgeRight = 23;
inline constexpr int32_t kBoxEdgeBottom = 34;
inline constexpr int32_t kBoxEdgeLeft = 41;
inline constexpr int32_t kBoxRotation = 123;
// The rotation handle lies this far right of the right edge's midpoint (canvas units).
inline constexpr double kBoxRotationReach = 32.0;

class cMetaBoundingBox : public cMetaObject {
public:
    explicit cMetaBoundingBox(cMetaBoundingBoxProxy* proxy);

    void Draw(cMetaHudContext& context) override;
    bool HitTest(const cPenEvent& event, cPoint2D& anchor) override;
    void Hover(const cPoint2D& anchor) override;
    void Unhover() override { mHovered = 0; }
    void BeginDrag(const cPenEvent& event) override;
    void Drag(const cPenEvent& event) override;
    // The turn ends; the begin callable hears that the drag ended.
    void EndDrag(const cPenEvent& event) override;

    bool IsActive() const { return mActive != 0; }
    void SetActive(bool active) { mActive = active ? 1 : 0; }
    int32_t HandleKind() const { return mKind; }
    cMetaBoundingBoxProxy* Proxy() const { return mProxy; }
    // Radians turned in the current rotation drag (0 outside one).
    double Angle() const { return mAngle; }
    // Corners 1 to 4 from (min x, min y) clockwise.
    const cPoint2D& Corner(int32_t index) const { return mCorners[index]; }

protected:
    // The corners from the owner's bounds (kept when it has none).
    void RefreshCorners();
    cPoint2D Centre() const;
    cPoint2D RotationHandle() const;
    // Where the rotation handle is dragged to and the view-pixel vector from the centre to it.
    cPoint2D TurnVector(const cPenEvent& event);
    // The scaling factors for the part dragged to n; false when the box is too thin along a scaled axis.
    bool Factors(const cPoint2D& n, bool shift, cPoint2D* factors) const;
    void DrawBox(cMetaHudContext& context);

    uint8_t mHovered = 0;
    cMetaBoundingBoxProxy* mProxy;
    cPoint2D mAnchor{0, 0};
    cPoint2D mMoving{0, 0};
    int32_t mKind = kBoxInterior;
    cPoint2D mLast{0, 0};
    double mAngle = 0.0;
    cPoint2D mCorners[4] = {};
    uint8_t mActive = 1;
};

class cMetaBoundingBoxInteractive : public cMetaBoundingBox {
public:
    explicit cMetaBoundingBoxInteractive(cMetaBoundingBoxProxy* proxy) : cMetaBoundingBox(proxy) {}

    void Draw(cMetaHudContext& context) override;
    void BeginDrag(const cPenEvent& event) override;
    void Drag(const cPenEvent& event) override;
    void EndDrag(const cPenEvent& event) override;

private:
    cPoint2D mStartCorners[4] = {};
};

} // namespace nFilterStack
