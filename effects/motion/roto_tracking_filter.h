#pragma once
// The RotoTracking filter: an animated matte cut by hand-drawn spline shapes. The artist draws closed shapes on the
// canvas and keys their points over time so that they follow the subject; each shape adds its feathered area to the
// matte or cuts it out at its opacity. The filter keeps the image inside the matte and clears it outside (or, inverted,
// the reverse), scaled by an overall strength. Nothing is tracked automatically: the shapes follow the picture only
// through their keys.
#include <cstdint>

#include "effects/filters/spline_shapes_filter.h"

class cMask16Block;

namespace nFilterStack {

class cParameterBool;
class cParameterBoundedDouble;

namespace nFSFRotoSplineLOCAL {
using cBSplineArray = nSplineShapes::cBSplineArray;
using cRSArray = nSplineShapes::cRSArray;
} // namespace nFSFRotoSplineLOCAL

class cFSFRotoSpline : public cSplineShapesFilter {
public:
    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "RotoTracking".
    static void Register();

    explicit cFSFRotoSpline(cFilterStack* stack);

    cFilter* NewInstance() override;
    // Strength 100, not inverted, no keys and no shapes.
    void Reset() override;
    bool IsInPlace() override { return true; }
    void RenderInPlace(cRGBABlock* image, cFilterRenderContext& context) override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }
    bool InsertedPointsTakeNeighbours() const override { return false; }
    int32_t FirstTrackNumber() const override { return 1; }

    cParameterBoundedDouble* Strength() const { return mStrength; }
    cParameterBool* Invert() const { return mInvert; }

private:
    // The matte applied to the rows of the field (0 all, 1 odd, 2 even).
    void ApplyMatte(cRGBABlock* image, const cMask16Block* mask, int32_t field);

    cParameterBoundedDouble* mStrength = nullptr;
    cParameterBool* mInvert = nullptr;
};

} // namespace nFilterStack
