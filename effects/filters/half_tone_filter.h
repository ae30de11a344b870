#pragma once
// The HalfTone filter: a printed screen. The picture is cut into a grid of cells (turned by the screen angle, jittered
// on request), and each cell holds a dot, line or cross sized by the brightness, value or saturation under it.
#include "effects/filters/filter.h"

namespace nFilterStack {

class cParameterAngle;
class cParameterBoundedDouble;
class cParameterEnumA;

class cFSFHalfTone : public cFilter {
public:
    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "HalfTone".
    static void Register();

    explicit cFSFHalfTone(cFilterStack* stack);
    ~cFSFHalfTone() override;

    cFilter* NewInstance() override;
    // The base reset, then 50 by 50 cells at 45 degrees, no jitter, round dots, full mix, dark dots.
    void Reset() override;
    bool IsInPlace() override { return true; }
    // The screen over the frame in place; the field mode and the pixel aspect do not change it.
    void RenderInPlace(cRGBABlock* image, cFilterRenderContext& context) override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    cParameterBoundedDouble* CellsAcross() const { return mAcross; }
    cParameterBoundedDouble* CellsDown() const { return mDown; }
    cParameterAngle* Angle() const { return mAngle; }
    cParameterBoundedDouble* JitterX() const { return mJitterX; }
    cParameterBoundedDouble* JitterY() const { return mJitterY; }
    cParameterEnumA* Shape() const { return mShape; }
    cParameterBoundedDouble* Mix() const { return mMix; }
    cParameterEnumA* Mode() const { return mMode; }

private:
    cParameterBoundedDouble* mAcross = nullptr;
    cParameterBoundedDouble* mDown = nullptr;
    cParameterAngle* mAngle = nullptr;
    cParameterBoundedDouble* mJitterX = nullptr;
    cParameterBoundedDouble* mJitterY = nullptr;
    cParameterEnumA* mShape = nullptr;
    cParameterBoundedDouble* mMix = nullptr;
    cParameterEnumA* mMode = nullptr;
};

} // namespace nFilterStack
