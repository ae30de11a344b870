/*
 * Wraps the anti-aliasing engine as a stack filter with five adjustable parameters. The
 * constructor creates them at their defaults and adds them to the filter, Reset puts the same
 * defaults back, and Render reads the current values, turns percentages into fractions and passes
 * both blocks to the engine. The parameters are the only state this class adds, so a change to one
 * takes effect at the next Render call.
 */
#include "effects/filters/anti_aliasing_filter.h"

#include "config/localisation.h"
#include "effects/engines/anti_aliasing.h"
#include "effects/filters/filter_anatomy.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_integer.h"
#include "image/rgba_block.h"

namespace nFilterStack {

namespace {

constexpr uint32_t kTextAntiAliasingName = 11044900;
constexpr uint32_t kTextAntiAliasingSensitivity = 11044901;
constexpr uint32_t kTextAntiAliasingSearchSteps = 11044902;
constexpr uint32_t kTextAntiAliasingDiagonalSteps = 11044903;
constexpr uint32_t kTextAntiAliasingStrength = 11044904;
constexpr uint32_t kTextAntiAliasingCornerRounding = 11044905;
constexpr uint32_t kTextAntiAliasingSensitivityTip = 11044911;
constexpr uint32_t kTextAntiAliasingSearchStepsTip = 11044912;
constexpr uint32_t kTextAntiAliasingDiagonalStepsTip = 11044913;
constexpr uint32_t kTextAntiAliasingStrengthTip = 11044914;
constexpr uint32_t kTextAntiAliasingCornerRoundingTip = 11044915;
// Upper bound of both step counts; it still fits int32_t, which ends at 2147483647.
constexpr int32_t kAntiAliasingMaximumSteps = 1000000000;

// The range is 0 to 100 in percent units, so whoever reads the value has to scale it. The
// parameter is only created here; the caller still has to pass it to AddParameter.
cParameterBoundedDouble* NewPercentage(cFilter* filter, uint32_t text, uint32_t tip, double defaultValue) {
    return new cParameterBoundedDouble(filter, GetLocalizedText(text), defaultValue, 0.0, 100.0, false, 0, 0,
                                       GetLocalizedText(tip), cWString(u"%"), 1.0);
}

// Zero is an accepted count. The last argument is an empty string where NewPercentage passes its
// percent sign, as a count has no unit.
cParameterBoundedInteger* NewStepCount(cFilter* filter, uint32_t text, uint32_t tip, int32_t defaultValue) {
    return new cParameterBoundedInteger(filter, GetLocalizedText(text), defaultValue, 0, kAntiAliasingMaximumSteps,
                                        false, 0, 0, GetLocalizedText(tip), cWString());
}

} // namespace

// The text is parsed on the first call only, and the returned reference stays valid because the
// object is static.
const cGUID& cFSFAntiAliasing::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("11312a74-c50e-11e5-89c7-14dae9ca54ed");
    return id;
}

const cGUID& cFSFAntiAliasing::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("16a07dc0-c50e-11e5-ab33-14dae9ca54ed");
    return id;
}

void cFSFAntiAliasing::Register() {
    RegisterFilterClassAndBin<cFSFAntiAliasing>(cWString(u"AntiAliasing"));
}

cFSFAntiAliasing::cFSFAntiAliasing(cFilterStack* stack)
    : cFilter(stack, cWString(u"AntiAliasing"), GetLocalizedText(kTextAntiAliasingName), true) {
    mStrength = NewPercentage(this, kTextAntiAliasingStrength, kTextAntiAliasingStrengthTip, kDefaultStrength);
    AddParameter(mStrength);
    mSensitivity =
        NewPercentage(this, kTextAntiAliasingSensitivity, kTextAntiAliasingSensitivityTip, kDefaultSensitivity);
    AddParameter(mSensitivity);
    mSearchSteps =
        NewStepCount(this, kTextAntiAliasingSearchSteps, kTextAntiAliasingSearchStepsTip, kDefaultSearchSteps);
    AddParameter(mSearchSteps);
    mDiagonalSteps =
        NewStepCount(this, kTextAntiAliasingDiagonalSteps, kTextAntiAliasingDiagonalStepsTip, kDefaultDiagonalSteps);
    AddParameter(mDiagonalSteps);
    mCornerRounding = NewPercentage(this, kTextAntiAliasingCornerRounding, kTextAntiAliasingCornerRoundingTip,
                                    kDefaultCornerRounding);
    AddParameter(mCornerRounding);
}

cFSFAntiAliasing::~cFSFAntiAliasing() = default;

// The new filter starts at the default values, not at the values of this one. The result is null
// when memory for the filter object can't be had.
cFilter* cFSFAntiAliasing::NewInstance() {
    return new (std::nothrow) cFSFAntiAliasing(Stack());
}

void cFSFAntiAliasing::Reset() {
    cFilter::Reset();
    mStrength->SetValue(kDefaultStrength);
    mSensitivity->SetValue(kDefaultSensitivity);
    mSearchSteps->SetValue(kDefaultSearchSteps);
    mDiagonalSteps->SetValue(kDefaultDiagonalSteps);
    mCornerRounding->SetValue(kDefaultCornerRounding);
}

void cFSFAntiAliasing::Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    (void)context;
    if (source == nullptr || destination == nullptr)
        return;
    // The defaults arrive as sensitivity 0.9, strength 1.0 and corner rounding 1.0, while the step
    // counts go through unscaled. Sensitivity comes first here although strength is the first
    // parameter added, and swapping the two would still compile.
    nRender8::RenderAntiAliasing(source, destination, mSensitivity->Value() * 0.01, mSearchSteps->Value(),
                                 mDiagonalSteps->Value(), mStrength->Value() * 0.01, mCornerRounding->Value() * 0.01);
}

} // namespace nFilterStack
