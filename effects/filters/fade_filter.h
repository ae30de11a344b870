#pragma once
// The Fade filter: fades the frame towards full transparency by a percentage, every premultiplied byte scaled alike,
// through the fade engine. Interlaced output fades each field with the amount of its own half frame.
#include "effects/filters/filter.h"

namespace nFilterStack {

class cParameterBoundedDouble;

class cFSFFade : public cFilter {
public:
    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "Fade".
    static void Register();

    explicit cFSFFade(cFilterStack* stack);
    ~cFSFFade() override;

    cFilter* NewInstance() override;
    // The base reset, then an amount of 0.
    void Reset() override;
    bool IsInPlace() override { return true; }
    // Progressive: the whole frame at the amount. Interlaced: the first field's rows (the field mode's) at the amount
    // at the current time, then the other field's at the context frame + 0.5 (the time is not set back). A first field
    // faded by 99.9 % or more clears the whole frame.
    void RenderInPlace(cRGBABlock* image, cFilterRenderContext& context) override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    cParameterBoundedDouble* Amount() const { return mAmount; }

private:
    cParameterBoundedDouble* mAmount = nullptr;
};

} // namespace nFilterStack
