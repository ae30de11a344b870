#pragma once
// The Color keyer filter: removes one colour from the frame by its RGB distance, with a tolerance and a softness, or
// keeps only that colour when inverted, through the colour keyer engine.
#include "effects/filters/filter.h"

namespace nFilterStack {

class cParameterBool;
class cParameterBoundedInteger;
class cParameterColor;

class cFSFColorKeyer : public cFilter {
public:
    static constexpr uint32_t kDefaultKey = 0xFFFF0000u;
    static constexpr int32_t kDefaultTolerance = 10;
    static constexpr int32_t kDefaultSoftness = 10;

    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "ColorKeyer".
    static void Register();

    explicit cFSFColorKeyer(cFilterStack* stack);
    ~cFSFColorKeyer() override;

    cFilter* NewInstance() override;
    // The base reset, then opaque red, tolerance 10, softness 10, not inverted.
    void Reset() override;
    bool IsInPlace() override { return false; }
    // The whole frame keyed at once in every field mode: the key is per pixel.
    void Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    cParameterColor* Key() const { return mKey; }
    cParameterBoundedInteger* Tolerance() const { return mTolerance; }
    cParameterBoundedInteger* Softness() const { return mSoftness; }
    cParameterBool* Invert() const { return mInvert; }

private:
    cParameterColor* mKey = nullptr;
    cParameterBoundedInteger* mTolerance = nullptr;
    cParameterBoundedInteger* mSoftness = nullptr;
    cParameterBool* mInvert = nullptr;
};

} // namespace nFilterStack
