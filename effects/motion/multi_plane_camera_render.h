#pragma once
// The multi-plane camera's renderer: flat pictures (planes) placed in 3D are drawn into the output as a perspective
// camera sees them, farthest first, each mapped onto its projected outline with a blend mode and an opacity,
// repeating in one or two directions when tiled and blurred by its distance from the focal plane when the camera has
// a depth of field. World units: x to the right, y downwards as in the picture; the camera looks along -z.
#include <cstdint>
#include <vector>

#include "effects/values/image_source.h"
#include "foundation/matrix.h"

class cFilterRenderContext;
class cRGBABlock;

namespace nImage8 {
// The sampling quality of the planes' pictures.
enum eAAType : int32_t { eAATypeNearest = 0, eAATypeMipMap = 1, eAATypeMipMapBlackman = 2 };
} // namespace nImage8

class cRenderMultiPlaneCamera {
public:
    enum eTileMode : int32_t { eTileModeNone = 0, eTileModeHorizontal = 1, eTileModeVertical = 2, eTileModeBoth = 3 };

    // One plane to draw.
    struct cPlane {
        cImageSource picture;
        int32_t tileMode = eTileModeNone;
        // Picture pixels from the picture's centre: the point placed at the position, about which it turns.
        double anchorX = 0;
        double anchorY = 0;
        double x = 0;
        double y = 0;
        double z = 0;
        double angle = 0; // radians, about the plane's normal
        double scale = 1; // world units per picture pixel
        double opacity = 1;
        double blurWeight = 0;
        int32_t blendMode = 0;
    };
    using cPlaneList = std::vector<cPlane>;

    cRenderMultiPlaneCamera(cRGBABlock* source, cRGBABlock* destination, const cVector3& eye, const cVector3& target,
                            double roll, double fieldOfView, double depthOfField, double focusDistance,
                            const cPlaneList& planes, cFilterRenderContext& context, int32_t field, int32_t quality);
    virtual ~cRenderMultiPlaneCamera();

    // Draws every plane into the destination (which the caller has cleared).
    virtual void Render();

private:
    cRGBABlock* mSource;
    cRGBABlock* mDestination;
    int32_t mWidth;
    int32_t mHeight;
    cVector3 mEye;
    cVector3 mTarget;
    double mRoll;
    double mFieldOfView;
    double mDepthOfField;
    double mFocusDistance;
    cPlaneList mPlanes;
    cFilterRenderContext& mContext;
    int32_t mField;
    double mPixelAspect;
    int32_t mQuality;
};

// One frame or field of the camera: field 0 all rows, 1 odd, 2 even; quality 2 drops to 1 in a preview.
void RenderMultiPlaneCamera(cRGBABlock* source, cRGBABlock* destination, const cVector3& eye, const cVector3& target,
                            double roll, double fieldOfView, double depthOfField, double focusDistance,
                            const cRenderMultiPlaneCamera::cPlaneList& planes, cFilterRenderContext& context,
                            int32_t field, int32_t quality);
