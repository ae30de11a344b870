#pragma once
// The canvas manipulators of a multi-plane camera scene: image planes in 3D in front of a camera. In camera mode one
// object draws every plane's outline as the camera sees it and turns drags anywhere on the canvas into camera moves
// (pan; Shift: dolly along the depth axis; Shift with the right button: roll about the viewing axis). In plane mode
// one object per plane draws its outline in perspective (dimmed extensions where it tiles), the name of its image
// and a handle at its anchor, and turns drags into moves across the view, in depth or turns about the anchor. Both
// look through the camera view built from the camera parameters at each use.
#include <cstdint>
#include <vector>

#include "effects/manipulators/meta_context.h"
#include "foundation/view_3d.h"

namespace nFilterStack {

class cParameter;
class cParameterAngle;
class cParameterBoundedDouble;
class cParameterColor;
class cParameterDouble;
class cParameterEnumA;
class cParameterImageSource;
class cParameterPoint2;
class cParameterPoint3;

// A plane as the camera object draws it, taken from the plane's parameters when the HUD is built.
struct cMPCPlaneRecord {
    uint32_t colour = 0xFFFF0000u;
    // 0 none, 1 repeating along the plane's x axis, 2 along its y axis, 3 both.
    int32_t tileMode = 0;
    int32_t width = 0;
    int32_t height = 0;
    double anchorX = 0;
    double anchorY = 0;
    double x = 0;
    double y = 0;
    double z = 0;
    double angle = 0; // degrees
    double scale = 1; // the scale percentage x 0.01
};

// The camera parameters both objects look through.
struct cMPCCameraParameters {
    cParameterPoint3* position = nullptr;
    cParameterPoint3* target = nullptr;
    cParameterAngle* roll = nullptr;
    cParameterDouble* fieldOfView = nullptr;
};

// Builds the camera view for a canvas of the size: viewport, perspective (near 1, far 1000) and the look-at from the
// camera position along -z with the up vector turned by the roll.
void BuildCameraView(cView3D& view, int32_t width, int32_t height, const cMPCCameraParameters& camera);
// The same from values: the eye, the roll and the vertical field of view in radians.
void BuildCameraViewFrom(cView3D& view, int32_t width, int32_t height, const cVector3& eye, double roll, double fov);

class cFilterStackMetaMPCCamera : public cMetaObject {
public:
    cFilterStackMetaMPCCamera(const tMetaCallable& begin, int32_t width, int32_t height,
                              const cMPCCameraParameters& camera, const std::vector<cMPCPlaneRecord>& planes);
    void Draw(cMetaHudContext& context) override;
    // Under the pointer everywhere.
    bool HitTest(const cPenEvent& event, cPoint2D& anchor) override;
    void Hover(const cPoint2D& anchor) override { (void)anchor; }
    void Unhover() override {}
    void BeginDrag(const cPenEvent& event) override;
    void Drag(const cPenEvent& event) override;
    void EndDrag(const cPenEvent& event) override;
    bool ControlPress(const cPoint2D& anchor) override;
    bool RubberBandEnd(const cPoint2D& start, const cPoint2D& end) override;
    void Select() override { SetSelected(true); }
    void Pick(const cPoint2D& anchor) override;
    void Unpick() override { SetSelected(false); }
    void Deselect(const cPoint2D& anchor) override;

    // The pointer's direction about the clip centre, degrees in [0, 360).
    double PointerAngle(const cPoint2D& point);

private:
    int32_t mWidth;
    int32_t mHeight;
    cMPCCameraParameters mCamera;
    std::vector<cMPCPlaneRecord> mPlanes;
    cView3D mView;
    cPoint2D mLast{0, 0};
    double mLastRoll = 0;
};

class cFilterStackMetaMPCPlane : public cMetaObject {
public:
    cFilterStackMetaMPCPlane(const tMetaCallable& begin, cParameterColor* colour, cParameterEnumA* tileMode,
                             int32_t width, int32_t height, const cMPCCameraParameters& camera,
                             cParameterImageSource* image, cParameterPoint2* anchor, cParameterPoint3* position,
                             cParameterAngle* angle, cParameterBoundedDouble* scale);
    void Draw(cMetaHudContext& context) override;
    bool HitTest(const cPenEvent& event, cPoint2D& anchor) override;
    void Hover(const cPoint2D& anchor) override;
    void RubberBandTrack(const cPoint2D& start, const cPoint2D& end) override;
    void Unhover() override { mHot = 0; }
    void RubberBandUntrack(const cPoint2D& start, const cPoint2D& end) override;
    void BeginDrag(const cPenEvent& event) override;
    void Drag(const cPenEvent& event) override;
    void EndDrag(const cPenEvent& event) override { (void)event; }
    void MoveBy(const cPoint2D& delta) override;
    bool ControlPress(const cPoint2D& anchor) override;
    bool RubberBandEnd(const cPoint2D& start, const cPoint2D& end) override;
    void Select() override { SetSelected(true); }
    void Pick(const cPoint2D& anchor) override;
    void SelectInRect(const cPoint2D& start, const cPoint2D& end) override;
    void Unpick() override { SetSelected(false); }
    void Deselect(const cPoint2D& anchor) override;
    void DeselectInRect(const cPoint2D& start, const cPoint2D& end) override;

    void SetCurrent(bool current) { mCurrent = current ? 1 : 0; }
    bool IsHot() const { return mHot != 0; }
    // Runs the set-up and answers the projected anchor A'; the projected corners when asked.
    cPoint2D ProjectedAnchor(cPoint2D* corners = nullptr);

private:
    void SetUp();
    bool AnchorInside(const cPoint2D& start, const cPoint2D& end);
    double ScreenDistanceToAnchor(const cPoint2D& point);

    int32_t mWidth;
    int32_t mHeight;
    cParameterColor* mColour;
    cParameterEnumA* mTileMode;
    cMPCCameraParameters mCamera;
    cParameterImageSource* mImage;
    cParameterPoint2* mAnchor;
    cParameterPoint3* mPosition;
    cParameterAngle* mAngle;
    cParameterBoundedDouble* mScale;
    cVector3 mCorners[4] = {};
    cView3D mView;
    uint8_t mCurrent = 0;
    int32_t mHot = 0;
    cPoint2D mLast{0, 0};
};

} // namespace nFilterStack
