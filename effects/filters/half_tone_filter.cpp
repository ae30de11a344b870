/*
 * Exposes the half-tone engine as a filter with eight settings. The constructor creates and
 * registers them, Reset returns them to the same defaults, and RenderInPlace converts their
 * current values to the engine's units and lets it overwrite the frame. No state passes from one
 * render to the next in this class; the settings alone carry it.
 */
#include "effects/filters/half_tone_filter.h"

#include <new>

#include "config/localisation.h"
#include "effects/engines/half_tone.h"
#include "effects/filters/filter_anatomy.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/parameter_angle.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_enum.h"
#include "image/rgba_block.h"

namespace nFilterStack {

namespace {

constexpr uint32_t kTextHalfToneName = 41300;
// Labels count up from here for the five settings numbered 0 to 4, while tips count up from their
// own base through all eight, with shape, mix and mode at 5, 6 and 7.
constexpr uint32_t kTextHalfToneFirstSetting = 41310;
constexpr uint32_t kTextHalfToneFirstTip = 41350;
constexpr uint32_t kTextHalfToneShape = 41320;
// Entry names follow one another, so the eight shapes use 41321 to 41328. A tenth shape would land
// on 41330, the label of the mix.
constexpr uint32_t kTextHalfToneFirstShape = 41321;
constexpr uint32_t kTextHalfToneMix = 41330;
constexpr uint32_t kTextHalfToneMode = 41340;
constexpr uint32_t kTextHalfToneFirstMode = 41341;
constexpr uint32_t kTextHalfTonePercent = 1050;
constexpr double kHalfToneCells = 50.0;
constexpr double kHalfToneAngle = 45.0;
constexpr int32_t kHalfToneShapes = 8;
constexpr int32_t kHalfToneModes = 5;
// A zero-based entry number, so 1 selects the second of the five modes. The constructor and Reset
// both use it.
constexpr int32_t kHalfToneDefaultMode = 1;

// Builds a choice whose stored value equals the entry's position: a count of 8 gives the values 0
// to 7. Rendering hands that value to the engine as it is, so the order of the names has to follow
// the engine's numbering. The caller still has to register the returned parameter.
cParameterEnumA* HalfToneChoice(cFilter* filter, uint32_t label, uint32_t tip, uint32_t firstEntry, int32_t count,
                                int32_t value) {
    cValueArray<int32_t> values;
    cWStringList names;
    for (int32_t i = 0; i < count; ++i) {
        values.Append(i);
        names.Append(GetLocalizedText(firstEntry + uint32_t(i)));
    }
    return new cParameterEnum<int32_t>(filter, GetLocalizedText(label), value, values, names, 0,
                                       GetLocalizedText(tip));
}

} // namespace

const cGUID& cFSFHalfTone::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("67196c66-c806-11d7-9c40-00105aafaaab");
    return id;
}

const cGUID& cFSFHalfTone::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("671a403c-c806-11d7-8eb1-00105aafaaab");
    return id;
}

void cFSFHalfTone::Register() {
    RegisterFilterClassAndBin<cFSFHalfTone>(cWString(u"HalfTone"));
}

cFSFHalfTone::cFSFHalfTone(cFilterStack* stack)
    : cFilter(stack, cWString(u"HalfTone"), GetLocalizedText(kTextHalfToneName), true) {
    // One index picks both texts, so index 3 takes label 41313 and tip 41353. The lower bound is 0
    // for each setting made here; just the upper bound varies.
    auto bounded = [this](int32_t index, double value, double high, const cWString& unit) {
        return new cParameterBoundedDouble(this, GetLocalizedText(kTextHalfToneFirstSetting + uint32_t(index)), value,
                                           0.0, high, false, 0, 0,
                                           GetLocalizedText(kTextHalfToneFirstTip + uint32_t(index)), unit, 1.0);
    };
    mAcross = bounded(0, kHalfToneCells, 1000.0, cWString());
    AddParameter(mAcross);
    mDown = bounded(1, kHalfToneCells, 1000.0, cWString());
    AddParameter(mDown);
    mAngle = new cParameterAngle(this, GetLocalizedText(kTextHalfToneFirstSetting + 2), kHalfToneAngle, false, 0, 0,
                                 GetLocalizedText(kTextHalfToneFirstTip + 2));
    AddParameter(mAngle);
    mJitterX = bounded(3, 0.0, 1000.0, cWString());
    AddParameter(mJitterX);
    mJitterY = bounded(4, 0.0, 1000.0, cWString());
    AddParameter(mJitterY);
    mShape = HalfToneChoice(this, kTextHalfToneShape, kTextHalfToneFirstTip + 5, kTextHalfToneFirstShape,
                            kHalfToneShapes, 0);
    AddParameter(mShape);
    mMix = new cParameterBoundedDouble(this, GetLocalizedText(kTextHalfToneMix), 100.0, 0.0, 100.0, false, 0, 0,
                                       GetLocalizedText(kTextHalfToneFirstTip + 6),
                                       GetLocalizedText(kTextHalfTonePercent), 1.0);
    AddParameter(mMix);
    mMode = HalfToneChoice(this, kTextHalfToneMode, kTextHalfToneFirstTip + 7, kTextHalfToneFirstMode, kHalfToneModes,
                           kHalfToneDefaultMode);
    AddParameter(mMode);
}

cFSFHalfTone::~cFSFHalfTone() = default;

// Gives a filter with default settings on the same stack, or null when the object cannot be
// allocated.
cFilter* cFSFHalfTone::NewInstance() {
    return new (std::nothrow) cFSFHalfTone(Stack());
}

void cFSFHalfTone::Reset() {
    cFilter::Reset();
    mAcross->SetValue(kHalfToneCells);
    mDown->SetValue(kHalfToneCells);
    mAngle->SetValue(kHalfToneAngle);
    mJitterX->SetValue(0.0);
    mJitterY->SetValue(0.0);
    mShape->SetValue(0);
    mMix->SetValue(100.0);
    mMode->SetValue(kHalfToneDefaultMode);
}

void cFSFHalfTone::RenderInPlace(cRGBABlock* image, cFilterRenderContext& context) {
    (void)context;
    // Jitter and mix are percentages and become fractions: a mix of 60 is passed as 0.6 and a
    // jitter of 1000 as 10. Cell counts and angle go through unscaled. The engine takes both
    // jitters before the angle, unlike the order of registration, and a swap of these doubles
    // would compile without complaint.
    nRender8::RenderHalfTone(image, mAcross->Value(), mDown->Value(), mJitterX->Value() * 0.01,
                             mJitterY->Value() * 0.01, mAngle->Value(), mShape->Value(), mMode->Value(),
                             mMix->Value() * 0.01);
}

} // namespace nFilterStack
