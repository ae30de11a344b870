#pragma once
// The Cubic Blur filter: a square box blur of the frame, either a plain mean of all four channels or the density
// smoothing that rounds off the outline of the image's coverage.
#include "effects/filters/filter.h"
#include "effects/params/parameter_enum.h"

namespace nFilterStack {

class cParameterBoundedInteger;

class cFSFCubicBlur : public cFilter {
public:
    enum eMode : int32_t { kBoxSmoothing = 0, kDensitySmoothing = 1 };
    static constexpr int32_t kDefaultRadius = 5;

    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "CubicBlur".
    static void Register();

    explicit cFSFCubicBlur(cFilterStack* stack);
    ~cFSFCubicBlur() override;

    cFilter* NewInstance() override;
    // The base reset, then box smoothing and radius 5.
    void Reset() override;
    bool IsInPlace() override { return false; }
    // The source copied into the destination and smoothed there (the radius in pixels, the window square whatever
    // the pixel aspect); field by field each field's rebuilt work image is smoothed.
    void Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    cParameterEnum<eMode>* Mode() const { return mMode; }
    cParameterBoundedInteger* Radius() const { return mRadius; }

private:
    // Smooths the image in place by the current mode; any other mode value leaves it alone.
    void SmoothInPlace(cRGBABlock* image);

    cParameterEnum<eMode>* mMode = nullptr;
    cParameterBoundedInteger* mRadius = nullptr;
};

} // namespace nFilterStack
