#pragma once
// The Bomber filter: scatters copies of an element picture over the frame. The copies sit on a square or honeycomb
// grid with random jitter, but only where the frame's opaque shapes have an edge slope (the bomber engine). Each copy
// gets its own random scale, rotation and opacity, is tinted toward the colour under it and drawn with a paint mode.
// Every random stream is rebuilt from its seed at each render, so the same frame always gives the same picture.
#include <cstdint>
#include <memory>
#include <vector>

#include "effects/filters/filter.h"
#include "effects/params/parameter_enum.h"
#include "image/blending_modes.h"

namespace nFilterStack {

class cParameterAngle;
class cParameterBool;
class cParameterBoundedDouble;
class cParameterGroup;
class cParameterGroupEnum;
class cParameterImageSource;
class cParameterInteger;
class cParameterPoint2;
class cParameterProfile;

class cFSFBomber : public cFilter {
public:
    enum eGridType : int32_t {
        kGridSquare = 1,
        kGridHoneycomb = 2,
    };

    // One place an element may go, with the key that orders the drawing.
    struct cPlacement {
        double x;
        double y;
        uint32_t key;
    };

    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "Bomber".
    static void Register();

    explicit cFSFBomber(cFilterStack* stack);
    ~cFSFBomber() override;

    cFilter* NewInstance() override;
    // The base reset, then every setting to its default. The tab selection and the canvas anchor stay.
    void Reset() override;
    // The window cone on the hidden point (its length the radius, its direction and width the window's) and a
    // handle on the point.
    cMetaHudContext* CreateHudContext() override;
    bool IsInPlace() override { return false; }
    // The frame once (fields are not rendered apart): the elements over the source, or over nothing.
    void Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    // The grid points of a width x height frame with spacing b (its integer part), jittered by up to j, in drawing
    // order: ascending key, the keys drawn from the order seed, the jitter from the jitter seed.
    static std::vector<cPlacement> Placements(int32_t width, int32_t height, double spacing, int32_t gridType,
                                              double jitter, int32_t jitterSeed, int32_t orderSeed);
    // Whether a slope direction (radians) lies in the window of the centre and width (degrees).
    static bool InDirectionWindow(double direction, double centreDegrees, double widthDegrees);
    // The element tinted toward the colour under it by the amount (0 .. 1) into the element buffer of its size.
    static void Tint(const cRGBABlock& element, cRGBAPixel under, double amount, cRGBABlock& tinted);

    cParameterGroupEnum* Tabs() const { return mTabs; }
    cParameterProfile* Profile() const { return mProfile; }
    cParameterBoundedDouble* Radius() const { return mRadius; }
    cParameterBoundedDouble* Spacing() const { return mSpacing; }
    cParameterBoundedDouble* Jitter() const { return mJitter; }
    cParameterInteger* JitterSeed() const { return mJitterSeed; }
    cParameterInteger* OrderSeed() const { return mOrderSeed; }
    cParameterAngle* WindowAngle() const { return mWindowAngle; }
    cParameterBoundedDouble* WindowWidth() const { return mWindowWidth; }
    cParameterBoundedDouble* Tinting() const { return mTint; }
    cParameterEnum<eBlendingModesRGBA>* PaintMode() const { return mPaintMode; }
    cParameterBool* ElementsOnly() const { return mElementsOnly; }
    cParameterEnum<eGridType>* GridType() const { return mGridType; }
    cParameterImageSource* Element() const { return mElement; }
    cParameterBoundedDouble* Scale() const { return mScale; }
    cParameterBoundedDouble* ScaleVariation() const { return mScaleVariation; }
    cParameterInteger* ScaleSeed() const { return mScaleSeed; }
    cParameterBoundedDouble* Opacity() const { return mOpacity; }
    cParameterBoundedDouble* OpacityVariation() const { return mOpacityVariation; }
    cParameterInteger* OpacitySeed() const { return mOpacitySeed; }
    cParameterAngle* Rotation() const { return mRotation; }
    cParameterBoundedDouble* RotationVariation() const { return mRotationVariation; }
    cParameterInteger* RotationSeed() const { return mRotationSeed; }
    cParameterBool* FollowSlope() const { return mFollowSlope; }
    // The anchor of the canvas handles: neither saved nor shown.
    cParameterPoint2* HudPoint() const { return mHudPoint.get(); }

private:
    cParameterGroupEnum* mTabs = nullptr;
    cParameterGroup* mPlacementGroup = nullptr;
    cParameterProfile* mProfile = nullptr;
    cParameterBoundedDouble* mRadius = nullptr;
    cParameterBoundedDouble* mSpacing = nullptr;
    cParameterBoundedDouble* mJitter = nullptr;
    cParameterInteger* mJitterSeed = nullptr;
    cParameterInteger* mOrderSeed = nullptr;
    cParameterAngle* mWindowAngle = nullptr;
    cParameterBoundedDouble* mWindowWidth = nullptr;
    cParameterBoundedDouble* mTint = nullptr;
    cParameterEnum<eBlendingModesRGBA>* mPaintMode = nullptr;
    cParameterBool* mElementsOnly = nullptr;
    cParameterEnum<eGridType>* mGridType = nullptr;
    cParameterGroup* mElementGroup = nullptr;
    cParameterImageSource* mElement = nullptr;
    cParameterGroup* mScaleGroup = nullptr;
    cParameterBoundedDouble* mScale = nullptr;
    cParameterBoundedDouble* mScaleVariation = nullptr;
    cParameterInteger* mScaleSeed = nullptr;
    cParameterGroup* mOpacityGroup = nullptr;
    cParameterBoundedDouble* mOpacity = nullptr;
    cParameterBoundedDouble* mOpacityVariation = nullptr;
    cParameterInteger* mOpacitySeed = nullptr;
    cParameterGroup* mRotationGroup = nullptr;
    cParameterAngle* mRotation = nullptr;
    cParameterBoundedDouble* mRotationVariation = nullptr;
    cParameterInteger* mRotationSeed = nullptr;
    cParameterBool* mFollowSlope = nullptr;
    std::unique_ptr<cParameterPoint2> mHudPoint;
};

} // namespace nFilterStack
