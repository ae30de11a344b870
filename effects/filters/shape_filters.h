#pragma once
// The filters that work on the shapes of the frame: AddBorder draws a border around the opaque parts, Clone mirrors
// the frame across a line, Bevel lights the edges of the opaque parts.
#include "effects/filters/filter.h"

namespace nFilterStack {

class cParameterAngle;
class cParameterBool;
class cParameterBoundedDouble;
class cParameterBoundedInteger;
class cParameterColor;
class cParameterEnumA;
class cParameterPoint2;

class cFSFAddBorder : public cFilter {
public:
    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    static void Register();

    explicit cFSFAddBorder(cFilterStack* stack);
    ~cFSFAddBorder() override;

    cFilter* NewInstance() override;
    // The base reset, then a red border (a new filter draws black ones) of 2 pixels behind the image.
    void Reset() override;
    bool IsInPlace() override { return false; }
    // The border engine from the source into the destination. In field rendering each field is rebuilt from its own
    // rows and bordered on its own, both at the frame's values.
    void Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    cParameterColor* Colour() const { return mColour; }
    cParameterBoundedDouble* Size() const { return mSize; }
    cParameterBool* BorderOnly() const { return mBorderOnly; }

private:
    cParameterColor* mColour = nullptr;
    cParameterBoundedDouble* mSize = nullptr;
    cParameterBool* mBorderOnly = nullptr;
};

class cFSFClone : public cFilter {
public:
    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    static void Register();

    explicit cFSFClone(cFilterStack* stack);
    ~cFSFClone() override;

    cFilter* NewInstance() override;
    // The base reset; the point back to the centre of the current clip, opacity 100, angle 0, mirror only off.
    void Reset() override;
    // Only the point has a default that depends on the clip: it goes back to the clip's centre.
    void ResetParameter(cParameter* parameter, int32_t a, int32_t b) override;
    bool IsInPlace() override { return false; }
    // Clears the destination and mirrors the source into it across the line through the point at angle + 90.
    void Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) override;
    cMetaHudContext* CreateHudContext() override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    cParameterPoint2* Point() const { return mPoint; }
    cParameterBoundedDouble* Opacity() const { return mOpacity; }
    cParameterAngle* Angle() const { return mAngle; }
    cParameterBool* MirrorOnly() const { return mMirrorOnly; }

private:
    void Mirror(const cRGBABlock* source, cRGBABlock* destination, int32_t field);

    cParameterPoint2* mPoint = nullptr;
    cParameterBoundedDouble* mOpacity = nullptr;
    cParameterAngle* mAngle = nullptr;
    cParameterBool* mMirrorOnly = nullptr;
};

class cFSFBevel : public cFilter {
public:
    enum eMode : int32_t { kInner = 0, kOuter = 1, kInnerAndOuter = 2 };

    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    static void Register();

    explicit cFSFBevel(cFilterStack* stack);
    ~cFSFBevel() override;

    cFilter* NewInstance() override;
    // The base reset, then the table's defaults except the light azimuth, which goes to 0 (a new filter has 45).
    void Reset() override;
    bool IsInPlace() override { return false; }
    // The bevel engine from the source into the destination; field by field through a temporary image.
    void Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    cParameterEnumA* Mode() const { return mMode; }
    cParameterBoundedDouble* Width() const { return mWidth; }
    cParameterBoundedInteger* Smoothing() const { return mSmoothing; }
    cParameterAngle* Azimuth() const { return mAzimuth; }
    cParameterAngle* Elevation() const { return mElevation; }
    cParameterBoundedDouble* Profile() const { return mProfile; }
    cParameterBoundedDouble* Intensity1() const { return mIntensity1; }
    cParameterColor* Colour1() const { return mColour1; }
    cParameterBoundedDouble* Intensity2() const { return mIntensity2; }
    cParameterColor* Colour2() const { return mColour2; }

private:
    void Shade(const cRGBABlock* source, cRGBABlock* destination, double pixelAspect);

    cParameterEnumA* mMode = nullptr;
    cParameterBoundedDouble* mWidth = nullptr;
    cParameterBoundedInteger* mSmoothing = nullptr;
    cParameterAngle* mAzimuth = nullptr;
    cParameterAngle* mElevation = nullptr;
    cParameterBoundedDouble* mProfile = nullptr;
    cParameterBoundedDouble* mIntensity1 = nullptr;
    cParameterColor* mColour1 = nullptr;
    cParameterBoundedDouble* mIntensity2 = nullptr;
    cParameterColor* mColour2 = nullptr;
};

} // namespace nFilterStack
