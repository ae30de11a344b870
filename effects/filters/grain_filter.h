#pragma once
// The Grain filter: film grain. A field of random values, drawn at a fraction of the picture's size and scaled up so
// that each grain covers several pixels, is added to the colour channels (and, when asked, to alpha), each with a
// strength of its own. Every render draws new grain from the run-time random sequence.
#include "effects/filters/filter.h"

namespace nFilterStack {

class cParameterBool;
class cParameterBoundedDouble;
class cParameterBoundedInteger;

class cFSFGrain : public cFilter {
public:
    static constexpr double kDefaultSize = 1.0;
    static constexpr int32_t kDefaultAmount = 10;

    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "Grain".
    static void Register();

    explicit cFSFGrain(cFilterStack* stack);
    ~cFSFGrain() override;

    cFilter* NewInstance() override;
    // The base reset, then size 1, amount 10, no offsets, colour grain, alpha left alone.
    void Reset() override;
    bool IsInPlace() override { return false; }
    // The grain drawn, scaled over the destination and added to the straight colours of the source. A grain field
    // without pixels (a size beyond the picture's width or height) leaves a copy of the source. Field mode and pixel
    // aspect are not read.
    void Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    cParameterBoundedDouble* Size() const { return mSize; }
    cParameterBoundedInteger* Amount() const { return mAmount; }
    cParameterBoundedInteger* RedOffset() const { return mRed; }
    cParameterBoundedInteger* GreenOffset() const { return mGreen; }
    cParameterBoundedInteger* BlueOffset() const { return mBlue; }
    cParameterBool* Monochrome() const { return mMonochrome; }
    cParameterBool* AlphaGrain() const { return mAlpha; }

private:
    cParameterBoundedDouble* mSize = nullptr;
    cParameterBoundedInteger* mAmount = nullptr;
    cParameterBoundedInteger* mRed = nullptr;
    cParameterBoundedInteger* mGreen = nullptr;
    cParameterBoundedInteger* mBlue = nullptr;
    cParameterBool* mMonochrome = nullptr;
    cParameterBool* mAlpha = nullptr;
};

} // namespace nFilterStack
