#pragma once
// The Anti Aliasing filter: smooths the jagged edges of the frame with the anti-aliasing passes. It finds the borders
// where luma or alpha change, follows them, and blends the pixels along them with their neighbours.
#include "effects/filters/filter.h"

namespace nFilterStack {

class cParameterBoundedDouble;
class cParameterBoundedInteger;

class cFSFAntiAliasing : public cFilter {
public:
    static constexpr double kDefaultStrength = 100.0;
    static constexpr double kDefaultSensitivity = 90.0;
    static constexpr int32_t kDefaultSearchSteps = 50;
    static constexpr int32_t kDefaultDiagonalSteps = 50;
    static constexpr double kDefaultCornerRounding = 100.0;

    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "AntiAliasing".
    static void Register();

    explicit cFSFAntiAliasing(cFilterStack* stack);
    ~cFSFAntiAliasing() override;

    cFilter* NewInstance() override;
    // The base reset, then strength 100, sensitivity 90, search steps 50 and 50, corner rounding 100.
    void Reset() override;
    bool IsInPlace() override { return false; }
    // The whole frame once at the current values, whatever the field mode: the percentages become fractions.
    void Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    cParameterBoundedDouble* Strength() const { return mStrength; }
    cParameterBoundedDouble* Sensitivity() const { return mSensitivity; }
    cParameterBoundedInteger* SearchSteps() const { return mSearchSteps; }
    cParameterBoundedInteger* DiagonalSteps() const { return mDiagonalSteps; }
    cParameterBoundedDouble* CornerRounding() const { return mCornerRounding; }

private:
    cParameterBoundedDouble* mStrength = nullptr;
    cParameterBoundedDouble* mSensitivity = nullptr;
    cParameterBoundedInteger* mSearchSteps = nullptr;
    cParameterBoundedInteger* mDiagonalSteps = nullptr;
    cParameterBoundedDouble* mCornerRounding = nullptr;
};

} // namespace nFilterStack
