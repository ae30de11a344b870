#pragma once
// The Toon shading filter: a cartoon shade on flat painted shapes. For every opaque pixel it measures how far the
// shape reaches from there in the light direction, turns that distance into a shade strength through a profile and
// lays the shading colour over the pixel with that strength (or gives the shade alone); a soft mode averages rays
// spread over an angle. The shape's outline and transparency never change.
#include "effects/filters/filter.h"

namespace nFilterStack {

class cParameterAngle;
class cParameterBool;
class cParameterBoundedDouble;
class cParameterBoundedInteger;
class cParameterColor;
class cParameterPoint2;
class cParameterProfile;
class cFilterStackMetaAngleSize;

class cFSFToonShading : public cFilter {
public:
    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "ToonShading".
    static void Register();

    explicit cFSFToonShading(cFilterStack* stack);
    ~cFSFToonShading() override;

    cFilter* NewInstance() override;
    // Every setting back to its construction default, the anchor at the middle of the current clip.
    void Reset() override;
    bool IsInPlace() override { return false; }
    // The destination starts as the source (or empty for the shade alone); progressive output shades every row,
    // interlaced output each field from its own deinterlaced picture, the second half a frame later. Without a work
    // image the destination keeps its start.
    void Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }
    // The anchor's handle and the light's cone: its direction handle sets the light direction and the distance, its
    // edges the spread.
    cMetaHudContext* CreateHudContext() override;

    cParameterColor* Colour() const { return mColour; }
    cParameterBoundedDouble* Opacity() const { return mOpacity; }
    cParameterProfile* Profile() const { return mProfile; }
    cParameterBoundedDouble* Distance() const { return mDistance; }
    cParameterAngle* Direction() const { return mDirection; }
    cParameterBoundedDouble* Spread() const { return mSpread; }
    cParameterBoundedInteger* Samples() const { return mSamples; }
    cParameterBool* BorderEndsRays() const { return mBorder; }
    cParameterBool* ShadeAlone() const { return mShadeAlone; }
    cParameterPoint2* HudPoint() const { return mHudPoint; }

private:
    void Shade(const cRGBABlock* picture, cRGBABlock* destination, double pixelAspect, int32_t field);

    cParameterColor* mColour = nullptr;
    cParameterBoundedDouble* mOpacity = nullptr;
    cParameterProfile* mProfile = nullptr;
    cParameterBoundedDouble* mDistance = nullptr;
    cParameterAngle* mDirection = nullptr;
    cParameterBoundedDouble* mSpread = nullptr;
    cParameterBoundedInteger* mSamples = nullptr;
    cParameterBool* mBorder = nullptr;
    cParameterBool* mShadeAlone = nullptr;
    cParameterPoint2* mHudPoint = nullptr;
    // The cone the last canvas context was given; the context owns it.
    cFilterStackMetaAngleSize* mCone = nullptr;
};

} // namespace nFilterStack
