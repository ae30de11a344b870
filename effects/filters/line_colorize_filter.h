#pragma once
// The Line colorize filter: the lines of a drawing take, pixel by pixel, the colour of the nearest paint around them
// on the clip's other layers (below, above or all of the current frame), so that ink lines blend into the colouring.
#include <cstdint>

#include "effects/engines/nearest_colour.h"
#include "effects/filters/filter.h"

namespace nFilterStack {

class cParameterBool;
class cParameterBoundedInteger;
template <class E> class cParameterEnum;

class cFSFLineColorize : public cFilter {
public:
    enum eSourceMode : int32_t { kSourceBelow = 0, kSourceAbove = 1, kSourceAll = 2 };
    static constexpr int32_t kDefaultDistance = 5;

    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "LineColorize".
    static void Register();

    explicit cFSFLineColorize(cFilterStack* stack);
    ~cFSFLineColorize() override;

    cFilter* NewInstance() override;
    // Every setting back to its construction default.
    void Reset() override;
    bool IsInPlace() override { return false; }
    // The paint of the chosen layers at the clip's current frame, less the lines themselves, colours the lines.
    // Without a work image nothing is written. Fields are not rendered apart.
    void Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    cParameterBoundedInteger* Distance() const { return mDistance; }
    cParameterEnum<eSourceMode>* SourceMode() const { return mSource; }
    cParameterEnum<nRender8::eManhattanRenderMode>* Rings() const { return mRings; }
    cParameterBool* Average() const { return mAverage; }

private:
    cParameterBoundedInteger* mDistance = nullptr;
    cParameterEnum<eSourceMode>* mSource = nullptr;
    cParameterEnum<nRender8::eManhattanRenderMode>* mRings = nullptr;
    cParameterBool* mAverage = nullptr;
};

} // namespace nFilterStack
