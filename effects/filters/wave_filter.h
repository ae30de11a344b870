#pragma once
// The Wave filter: ripples the picture inside a disc around a centre, the waves strongest at the centre and gone at
// the rim.
#include "effects/filters/filter.h"

namespace nFilterStack {

class cParameterAngle;
class cParameterBoundedDouble;
class cParameterDouble;
class cParameterPoint2;

class cFSFWave : public cFilter {
public:
    static constexpr double kDefaultRadius = 100.0;
    static constexpr double kDefaultAmplitude = 100.0;
    static constexpr double kDefaultWaves = 5.0;

    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "Wave".
    static void Register();

    explicit cFSFWave(cFilterStack* stack);
    ~cFSFWave() override;

    cFilter* NewInstance() override;
    // The centre goes back to the middle of the current clip; the other settings are left alone.
    void ResetParameter(cParameter* parameter, int32_t a, int32_t b) override;
    // The base reset, then radius 100, the centre in the middle of the clip, phase 0, amplitude 100, 5 waves.
    void Reset() override;
    bool IsInPlace() override { return false; }
    // The source copied, then the disc rippled: the frame at once, or each field from its own deinterlaced picture,
    // the second half a frame later; without a work image the copy stays.
    void Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) override;
    cMetaHudContext* CreateHudContext() override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    cParameterPoint2* Centre() const { return mCentre; }
    cParameterBoundedDouble* Radius() const { return mRadius; }
    cParameterDouble* Amplitude() const { return mAmplitude; }
    cParameterAngle* Phase() const { return mPhase; }
    cParameterBoundedDouble* Waves() const { return mWaves; }

private:
    void Ripple(const cRGBABlock* picture, cRGBABlock* destination, int32_t field, double pixelAspect);

    cParameterPoint2* mCentre = nullptr;
    cParameterBoundedDouble* mRadius = nullptr;
    cParameterDouble* mAmplitude = nullptr;
    cParameterAngle* mPhase = nullptr;
    cParameterBoundedDouble* mWaves = nullptr;
};

} // namespace nFilterStack
