#pragma once
// The Convolution filter: a user-edited kernel applied to the frame through the convolution engine, with a border
// rule, a scale and an option to convolve alpha too. Registered as "Convolve"; it names itself, and so saves as,
// "Convolution".
#include "effects/engines/convolution.h"
#include "effects/filters/filter.h"
#include "effects/params/parameter_enum.h"

namespace nFilterStack {

class cParameterBool;
class cParameterBoundedDouble;
class cParameterConvolveMatrix;

class cFSFConvolution : public cFilter {
public:
    static constexpr int32_t kDefaultKernelSize = 13;

    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "Convolve".
    static void Register();

    explicit cFSFConvolution(cFilterStack* stack);
    ~cFSFConvolution() override;

    cFilter* NewInstance() override;
    // The base reset, then the 13 x 13 identity, border rule zero (a new filter mirrors), scale 1, alpha off.
    void Reset() override;
    bool IsInPlace() override { return false; }
    // Progressive: one engine run over every row. Fields: when the work image can be had, the engine runs on the
    // whole source for the first field's rows, then, half a frame later, for the other field's rows.
    void Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    cParameterConvolveMatrix* Kernel() const { return mKernel; }
    cParameterEnum<nRender8::cConvolution::eBorder>* Border() const { return mBorder; }
    cParameterBoundedDouble* Scale() const { return mScale; }
    cParameterBool* Alpha() const { return mAlpha; }

private:
    void Convolve(const cRGBABlock* source, cRGBABlock* destination, int32_t field);

    cParameterConvolveMatrix* mKernel = nullptr;
    cParameterEnum<nRender8::cConvolution::eBorder>* mBorder = nullptr;
    cParameterBoundedDouble* mScale = nullptr;
    cParameterBool* mAlpha = nullptr;
};

} // namespace nFilterStack
