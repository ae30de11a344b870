#pragma once
// The Median blur filter: every pixel becomes a statistic of its disc-shaped neighbourhood (mean, mean of maxima or
// minima, maximum, minimum, similarity-weighted mean or most frequent colour), through the median blur engine.
#include "effects/engines/median_blur.h"
#include "effects/filters/filter.h"
#include "effects/params/parameter_enum.h"

namespace nFilterStack {

class cParameterBoundedInteger;

class cFSFCrazyBlur : public cFilter {
public:
    static constexpr int32_t kDefaultMode = nRender8::cMedianBlur::kMean;
    static constexpr int32_t kDefaultRadius = 5;

    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "MedianBlur".
    static void Register();

    explicit cFSFCrazyBlur(cFilterStack* stack);
    ~cFSFCrazyBlur() override;

    cFilter* NewInstance() override;
    // The base reset, then mode 1 (mean) and radius 5.
    void Reset() override;
    bool IsInPlace() override { return false; }
    // Progressive: the engine from the source into the destination. Fields: each field's work image, rebuilt from
    // the source, is blurred by the engine straight into that field's rows of the destination, the second field with
    // the values half a frame later.
    void Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    cParameterEnum<nRender8::cMedianBlur::eMode>* Mode() const { return mMode; }
    cParameterBoundedInteger* Radius() const { return mRadius; }

private:
    cParameterEnum<nRender8::cMedianBlur::eMode>* mMode = nullptr;
    cParameterBoundedInteger* mRadius = nullptr;
};

} // namespace nFilterStack
