#pragma once
// A direction and an angular width around a point, drawn as a cone of two rays with an arc between them and three
// handles (the direction, and one on each edge).
//   - cFilterStackMetaAngleRange: a cone of 40 view pixels whose direction is the sum of two angles; its direction
//     handle turns the second angle, its edge handles set the range symmetrically about the direction.
//   - cFilterStackMetaAngleSize: a cone as long as a distance; its direction handle sets the direction (whole
//     degrees, keeping the turns) and the distance (whole canvas units), its edge handles the aperture (whole
//     degrees).
// Both turn and flip with the view. Neither is ever selected.
#include <cstdint>

#include "effects/manipulators/meta_context.h"

namespace nFilterStack {

class cParameter;

// What both cones share: the active handle (-1 none, 0 direction, 1 and 2 the edges) and the drag point.
class cMetaAngleCone : public cMetaObject {
public:
    // The nearest handle to the event's first position, in canvas units.
    bool HitTest(const cPenEvent& event, cPoint2D& anchor) override;
    void Hover(const cPoint2D& anchor) override;
    void Unhover() override { mActive = -1; }
    void BeginDrag(const cPenEvent& event) override;
    void EndDrag(const cPenEvent& event) override { (void)event; }
    int32_t ActiveHandle() const { return mActive; }

protected:
    // The view-pixel positions of the three handles.
    virtual void Handles(cMetaHudContext& context, cPoint2D (&handles)[3]) = 0;
    // The index of the handle nearest the view point (the lowest on a tie).
    int32_t Nearest(cMetaHudContext& context, const cPoint2D& screen);

    int32_t mActive = -1;
    cPoint2D mDragPoint{0, 0};
};

class cFilterStackMetaAngleRange : public cMetaAngleCone {
public:
    cFilterStackMetaAngleRange(cParameter* centre, cParameter* firstAngle, cParameter* secondAngle,
                               cParameter* range);
    void Draw(cMetaHudContext& context) override;
    void Drag(const cPenEvent& event) override;

private:
    void Handles(cMetaHudContext& context, cPoint2D (&handles)[3]) override;
    cPoint2D Apex() const;
    double Range(bool* valid = nullptr) const;

    cParameter* mCentre;
    cParameter* mFirst;
    cParameter* mSecond;
    cParameter* mRange;
    int32_t mRadius = 40;
};

class cFilterStackMetaAngleSize : public cMetaAngleCone {
public:
    cFilterStackMetaAngleSize(cParameter* centre, cParameter* distance, cParameter* direction, cParameter* aperture);
    void Draw(cMetaHudContext& context) override;
    void Drag(const cPenEvent& event) override;

private:
    void Handles(cMetaHudContext& context, cPoint2D (&handles)[3]) override;
    cPoint2D Apex() const;
    // The cone's length on screen and its drawn radius (at least 75 view pixels).
    double ScreenLength(cMetaHudContext& context) const;

    cParameter* mCentre;
    cParameter* mDistance;
    cParameter* mDirection;
    cParameter* mAperture;
};

} // namespace nFilterStack
