#pragma once
// The Color replacer filter: replaces one colour of the frame by another, with a tolerance sphere in RGB and a soft
// edge inside it, through the basic colour replacer engine.
#include "effects/filters/filter.h"

namespace nFilterStack {

class cParameterBoundedInteger;
class cParameterColor;
class cParameterColorUnmultiplied;

class cFSFColorReplacer : public cFilter {
public:
    static constexpr uint32_t kDefaultColor = 0xFFFF0000u;
    static constexpr int32_t kNewTolerance = 10;
    static constexpr int32_t kNewSoftness = 10;

    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "ColorReplacer2".
    static void Register();

    explicit cFSFColorReplacer(cFilterStack* stack);
    ~cFSFColorReplacer() override;

    cFilter* NewInstance() override;
    // The base reset, then both colours opaque red and tolerance and softness 0: a reset filter replaces only the
    // exact match colour, where a new one (10, 10) also pulls near colours.
    void Reset() override;
    bool IsInPlace() override { return false; }
    // Both colours made opaque, then the whole frame replaced at once in every field mode.
    void Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    cParameterColorUnmultiplied* Match() const { return mMatch; }
    cParameterColor* Replacement() const { return mReplacement; }
    cParameterBoundedInteger* Tolerance() const { return mTolerance; }
    cParameterBoundedInteger* Softness() const { return mSoftness; }

private:
    cParameterColorUnmultiplied* mMatch = nullptr;
    cParameterColor* mReplacement = nullptr;
    cParameterBoundedInteger* mTolerance = nullptr;
    cParameterBoundedInteger* mSoftness = nullptr;
};

} // namespace nFilterStack
