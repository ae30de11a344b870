#pragma once
// The manipulators of a layer placed in 3D (position, pivot, heading, pitch and bank): the rotation handle shows
// the layer's orientation as three axis lines at its projected position, and a Shift-drag turns heading and pitch
// (left button) or bank (right button); the pivot draws nothing, and a Control-drag anywhere moves the pivot point
// the opposite way (in depth with the right button). With a depth parameter (the focal distance f) a point
// (x, y, z) shows at ((x − W/2)·s + W/2, (y − H/2)·s + H/2), s = f / (f + z), W and H the current clip's size.
#include <cstdint>

#include "effects/manipulators/meta_context.h"

namespace nFilterStack {

class cParameter;

// The projected canvas position of a point at depth z for the focal distance f (no depth parameter: unchanged).
cPoint2D ProjectMetaPoint(double x, double y, double z, cParameter* depth);

class cMetaSimpleHandle3D : public cMetaObject {
public:
    // The option is not used.
    cMetaSimpleHandle3D(cParameter* position, cParameter* heading, cParameter* pitch, cParameter* bank,
                        int32_t option);
    void SetDepthParameter(cParameter* depth) { mDepth = depth; }

    void Draw(cMetaHudContext& context) override;
    // The projected position; true while Shift is held, so a Shift-press anywhere reaches the handle.
    bool HitTest(const cPenEvent& event, cPoint2D& anchor) override;
    void Hover(const cPoint2D& anchor) override { (void)anchor; }
    void Unhover() override {}
    void BeginDrag(const cPenEvent& event) override;
    void Drag(const cPenEvent& event) override;
    void EndDrag(const cPenEvent& event) override { (void)event; }

private:
    cParameter* mPosition;
    cParameter* mHeading;
    cParameter* mPitch;
    cParameter* mBank;
    cPoint2D mLast{0, 0};
    cParameter* mDepth = nullptr;
};

class cMetaPivot3d : public cMetaObject {
public:
    explicit cMetaPivot3d(cParameter* pivot);
    void SetDepthParameter(cParameter* depth) { mDepth = depth; }

    void Draw(cMetaHudContext& context) override { (void)context; }
    // True while Control is held; the anchor is left as it is.
    bool HitTest(const cPenEvent& event, cPoint2D& anchor) override;
    void Hover(const cPoint2D& anchor) override { (void)anchor; }
    void Unhover() override {}
    void BeginDrag(const cPenEvent& event) override;
    void Drag(const cPenEvent& event) override;
    void EndDrag(const cPenEvent& event) override { (void)event; }

private:
    cParameter* mPivot;
    cPoint2D mLast{0, 0};
    cParameter* mDepth = nullptr;
};

} // namespace nFilterStack
