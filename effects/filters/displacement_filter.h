#pragma once
// The Displacement filter: moves the pixels of an image by amounts read from a displacement map. The brightness of
// the map at each pixel, optionally blurred, times the amount gives a distance in pixels; in directional mode every
// pixel moves that far along one angle, in radial mode towards or away from a centre point. The map is any image
// source, by default the filter's own input.
#include <cstdint>

#include "effects/filters/filter.h"

class cMask16Block;

namespace nFilterStack {

class cMetaObject;

class cParameterAngle;
class cParameterBoundedDouble;
class cParameterGroup;
class cParameterGroupEnum;
class cParameterImageSource;
class cParameterPoint2;

class cFSFDisplacment : public cFilter {
public:
    static constexpr int32_t kRadial = 0;
    static constexpr int32_t kDirectional = 1;
    static constexpr double kDefaultAmount = 5.0;
    static constexpr double kResetAmount = 15.0;
    static constexpr double kDefaultBlur = 5.0;

    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "Displacement".
    static void Register();

    explicit cFSFDisplacment(cFilterStack* stack);
    ~cFSFDisplacment() override;

    cFilter* NewInstance() override;
    // The radial centre goes back to the middle of the current clip; other parameters are left alone.
    void ResetParameter(cParameter* parameter, int32_t a, int32_t b) override;
    // The base reset, then the spare image as map, the centre in the middle of the clip, angle 0, amount 15, blur 5.
    // The mode and the canvas anchor keep their values.
    void Reset() override;
    bool IsInPlace() override { return false; }
    // One pass (progressive) or one per field, the second half a frame later: the map's picture at the frame, fitted
    // to the frame, gives the brightness that moves each pixel of the field.
    void Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) override;
    cMetaHudContext* CreateHudContext() override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    cParameterImageSource* Map() const { return mMap; }
    cParameterGroupEnum* Mode() const { return mMode; }
    cParameterPoint2* Centre() const { return mCentre; }
    cParameterAngle* Angle() const { return mAngle; }
    cParameterBoundedDouble* Amount() const { return mAmount; }
    cParameterBoundedDouble* BlurRadius() const { return mBlur; }
    cParameterPoint2* HudPoint() const { return mHudPoint; }

    // The map's brightness, (B + G + R) x 65535 / 765 of the stored bytes, in a new mask of the map's size, blurred
    // with the radius (edges repeated) unless it is 0. Null when the mask cannot be had.
    static cMask16Block* Brightness(const cRGBABlock& map, double blurRadius);

private:
    // Writes the rows of the field (0 all, 1 odd, 2 even) of the destination from the source moved by the
    // brightness mask in the current mode.
    void Displace(const cMask16Block& brightness, const cRGBABlock* source, cRGBABlock* destination, int32_t field);

    cParameterImageSource* mMap = nullptr;
    cParameterGroupEnum* mMode = nullptr;
    cParameterGroup* mRadialGroup = nullptr;
    cParameterPoint2* mCentre = nullptr;
    cParameterGroup* mDirectionalGroup = nullptr;
    cParameterAngle* mAngle = nullptr;
    cParameterBoundedDouble* mAmount = nullptr;
    cParameterBoundedDouble* mBlur = nullptr;
    cParameterPoint2* mHudPoint = nullptr;
    // The two canvas handles of the choice last seen (owned by the HUD context), and that choice.
    cMetaObject* mHudObjects[2] = {nullptr, nullptr};
    int32_t mLastChoice = 0;
    // Puts the handles of the choice into the context; the second tells whether the angle pivots on the own
    // anchor point.
    void AddHudObjects(cMetaHudContext* context, int32_t choice, bool ownAnchor);
    void OnChoiceSet();
};

} // namespace nFilterStack
