#pragma once
// Two manipulators of a rotated shape whose centre, size and angle are filter parameters: a box (a rectangle,
// optionally shown with its inscribed ellipse) whose four edge handles set its width and height and whose four
// corner handles turn it, and a line centred on a point whose two ends set its length and angle together. Both work
// in canvas units with the vertical corrected by the clip's pixel aspect: a local offset (u, v) of the shape lies at
// (C.x + u cos a + v sin a, C.y + (v cos a - u sin a) / r) on the canvas.
#include <cstdint>

#include "effects/manipulators/meta_context.h"

namespace nFilterStack {

class cParameter;

inline constexpr uint32_t kMetaBoxOutlineColor = 0xFFFFFFFFu;
inline constexpr uint32_t kMetaBoxHandleColor = 0xFFFF0000u;
inline constexpr uint32_t kMetaShapeLineColor = 0xFFAAAAAAu;

// A press callable of the box: run with the box and the press position (canvas units).
using tMetaPressCallable = std::function<void(cMetaObject&, const cPoint2D&)>;

class cFilterStackMetaManipulationBox : public cMetaObject {
public:
    // Mode 0 the outline, 1 the outline and its ellipse, any other no outline. The width and height are double or
    // integer parameters; the angle (degrees) may be null: the box then stays upright and shows no corner handles.
    cFilterStackMetaManipulationBox(cParameter* centre, cParameter* width, cParameter* height, cParameter* angle,
                                    int32_t mode);
    void Draw(cMetaHudContext& context) override;
    bool HitTest(const cPenEvent& event, cPoint2D& anchor) override;
    void Hover(const cPoint2D& anchor) override;
    void Unhover() override { mActive = -1; }
    void BeginDrag(const cPenEvent& event) override;
    void Drag(const cPenEvent& event) override;
    void EndDrag(const cPenEvent& event) override { (void)event; }

    // Handle 0 to 3 the edges (right, bottom, left, top in the shape's frame), 4 to 7 the corners.
    cPoint2D HandlePosition(int32_t handle) const;
    int32_t ActiveHandle() const { return mActive; }
    // While set, a press inside the box away from its handles is offered to the callable instead of resizing.
    void SetPressCallback(const tMetaPressCallable& callable) { mPress = callable; }

private:
    cPoint2D ToCanvas(double u, double v) const;
    double Aspect() const;
    // The nearest handle to the point (the lowest number on a tie) and its squared distance.
    int32_t Nearest(const cPoint2D& point, double* squared) const;

    cParameter* mCentre;
    cParameter* mWidth;
    cParameter* mHeight;
    cParameter* mAngle;
    int32_t mMode;
    int32_t mActive = -1;
    cPoint2D mHandlePoint{0, 0};
    tMetaPressCallable mPress;
};

class cFilterStackMetaManipulationLine : public cMetaObject {
public:
    cFilterStackMetaManipulationLine(cParameter* centre, cParameter* length, cParameter* angle);
    void Draw(cMetaHudContext& context) override;
    bool HitTest(const cPenEvent& event, cPoint2D& anchor) override;
    void Hover(const cPoint2D& anchor) override;
    void Unhover() override { mActive = -1; }
    void BeginDrag(const cPenEvent& event) override;
    void Drag(const cPenEvent& event) override;
    void EndDrag(const cPenEvent& event) override { (void)event; }

    // End 0 the back, 1 the front.
    cPoint2D End(int32_t end) const;
    int32_t ActiveEnd() const { return mActive; }

private:
    double Aspect() const;
    int32_t NearerEnd(const cPoint2D& point) const;

    cParameter* mCentre;
    cParameter* mLength;
    cParameter* mAngle;
    int32_t mActive = -1;
    cPoint2D mGrab{0, 0};
};

} // namespace nFilterStack
