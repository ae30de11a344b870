/*
 * Recolours the pixels whose hue lies in a chosen range and keeps three shift values in step with
 * a target colour. The constructor builds the parameters and hooks five of them to OnColorChanged,
 * which turns the target and the ranges into hue, saturation and lightness shifts. Render reads
 * the hue range, the invert switch and the shifts, so the target and the other two ranges reach
 * the picture only through the shifts. The mFollowed values remember what the shifts were last
 * worked out from; they are filled before the hooks go on, and the destructor takes the hooks off
 * again.
 */
#include "effects/filters/tint_replacer_filter.h"

#include <new>

#include "config/localisation.h"
#include "effects/engines/color_replacer.h"
#include "effects/filters/filter_anatomy.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/color_channel_range.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_color.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_enum.h"
#include "effects/params/parameter_group.h"
#include "foundation/color_space.h"
#include "image/pixel_conversion.h"
#include "image/rgba_block.h"

namespace nFilterStack {

namespace {

constexpr uint32_t kTextTintName = 10544100;
constexpr uint32_t kTextTintDisplayAlways = 44105;
constexpr uint32_t kTextTintDisplayNotInPreview = 44106;
constexpr uint32_t kTextTintDisplay = 44107;
constexpr uint32_t kTextTintHueRange = 44110;
constexpr uint32_t kTextTintRanges = 44111;
constexpr uint32_t kTextTintInvert = 44115;
constexpr uint32_t kTextTintHueShift = 44120;
constexpr uint32_t kTextTintSaturationShift = 44121;
constexpr uint32_t kTextTintLightnessShift = 44122;
constexpr uint32_t kTextTintShifts = 44123;
constexpr uint32_t kTextTintTarget = 44130;
constexpr uint32_t kTextTintDisplayTip = 44150;
constexpr uint32_t kTextTintHueRangeTip = 44151;
constexpr uint32_t kTextTintPickerTip = 44152;
constexpr uint32_t kTextTintInvertTip = 44153;
constexpr uint32_t kTextTintHueShiftTip = 44160;
constexpr uint32_t kTextTintSaturationShiftTip = 44161;
constexpr uint32_t kTextTintLightnessShiftTip = 44162;
constexpr uint32_t kTextTintShiftsTip = 44163;
constexpr uint32_t kTextTintTargetTip = 44170;
constexpr uint32_t kTextTintDegrees = 1051;
// The hue range's editor, and no editor for the two ranges the picker sets alone.
constexpr int32_t kTintHueRangeStyle = 37;
constexpr int32_t kTintNoRangeEditorStyle = 38;
constexpr int32_t kTintShiftsStyle = 1;
// The fields run blue, green, red, alpha, so the last 255 makes this an opaque black.
const cRGBAPixel kTintBlack{0, 0, 0, 255};

// Positions run from 0 to 1. Both inner edges sit at 0.5, so the full part is a single point with
// soft edges reaching out to 0.3 and 0.7. On the 359 scale used for hue that centre is 179.5,
// which is cyan.
cColorChannelRange TintDefaultRange() {
    cColorChannelRange range;
    range.softnessIn = 0.3;
    range.toleranceIn = 0.5;
    range.toleranceOut = 0.5;
    range.softnessOut = 0.7;
    range.active = true;
    return range;
}

} // namespace

// The id is parsed on the first call and kept, so the returned reference stays valid for later
// callers. The registry finds the filter's name by this id.
const cGUID& cFSFTintReplacer::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("675f5aa0-c806-11d7-9613-00105aafaaab");
    return id;
}

const cGUID& cFSFTintReplacer::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("67610b16-c806-11d7-919f-00105aafaaab");
    return id;
}

void cFSFTintReplacer::Register() {
    RegisterFilterClassAndBin<cFSFTintReplacer>(cWString(u"ColorReplacer"));
}

// Six parameters are added at the top level. The three ranges and the three shifts are added to
// their groups instead and do not count towards the six.
cFSFTintReplacer::cFSFTintReplacer(cFilterStack* stack)
    : cFilter(stack, cWString(u"ColorReplacer"), GetLocalizedText(kTextTintName), true) {
    // The two lists run in parallel: the name at a position labels the value at the same position,
    // so they have to be appended in the same order.
    cValueArray<int32_t> values;
    cWStringList names;
    values.Append(kDisplayAlways);
    values.Append(kDisplayNotInPreview);
    names.Append(GetLocalizedText(kTextTintDisplayAlways));
    names.Append(GetLocalizedText(kTextTintDisplayNotInPreview));
    mDisplay = new cParameterEnum<eCKDisplay>(this, GetLocalizedText(kTextTintDisplay), kDisplayAlways, values, names,
                                              0, GetLocalizedText(kTextTintDisplayTip));
    AddParameter(mDisplay);
    mPicker = new cParameterColorRangePicker(this, 0, GetLocalizedText(kTextTintPickerTip));
    AddParameter(mPicker);
    mRanges = new cParameterGroup(this, GetLocalizedText(kTextTintRanges), 0, cWString());
    AddParameter(mRanges);
    const cColorChannelRange range = TintDefaultRange();
    mHue = new cParameterColorChannelRange(this, GetLocalizedText(kTextTintHueRange), &range, false, kTintHueRangeStyle,
                                           GetLocalizedText(kTextTintHueRangeTip));
    mRanges->Add(mHue);
    mSaturation = new cParameterColorChannelRange(this, cWString(), &range, false, kTintNoRangeEditorStyle, cWString());
    mRanges->Add(mSaturation);
    mLightness = new cParameterColorChannelRange(this, cWString(), &range, false, kTintNoRangeEditorStyle, cWString());
    mRanges->Add(mLightness);
    mRanges->SetDisclosed(false);
    mInvert = new cParameterBool(this, GetLocalizedText(kTextTintInvert), false, false, 0, 0,
                                 GetLocalizedText(kTextTintInvertTip));
    AddParameter(mInvert);
    mTarget = new cParameterColor(this, GetLocalizedText(kTextTintTarget), &kTintBlack, false, 0, 0,
                                  GetLocalizedText(kTextTintTargetTip));
    AddParameter(mTarget);
    mShifts = new cParameterGroup(this, GetLocalizedText(kTextTintShifts), kTintShiftsStyle,
                                  GetLocalizedText(kTextTintShiftsTip));
    AddParameter(mShifts);
    // The bounds match what OnColorChanged can work out. With range positions between 0 and 1, a
    // target hue of 0 to 359 less a centre of 0 to 359 stays within -359 to 359; the other two
    // shifts fit -255 to 255 in the same way.
    mHueShift = new cParameterBoundedDouble(this, GetLocalizedText(kTextTintHueShift), 0.0, -359.0, 359.0, false, 0, 0,
                                            GetLocalizedText(kTextTintHueShiftTip), GetLocalizedText(kTextTintDegrees),
                                            1.0);
    mShifts->Add(mHueShift);
    mSaturationShift =
        new cParameterBoundedDouble(this, GetLocalizedText(kTextTintSaturationShift), 0.0, -255.0, 255.0, false, 0, 0,
                                    GetLocalizedText(kTextTintSaturationShiftTip), cWString(), 1.0);
    mShifts->Add(mSaturationShift);
    mLightnessShift =
        new cParameterBoundedDouble(this, GetLocalizedText(kTextTintLightnessShift), 0.0, -255.0, 255.0, false, 0, 0,
                                    GetLocalizedText(kTextTintLightnessShiftTip), cWString(), 1.0);
    mShifts->Add(mLightnessShift);
    mShifts->SetDisclosed(false);

    // Picked colours read as hue, saturation and lightness; a new target or range works out the shifts again.
    mPicker->SetLinks(mHue, mSaturation, mLightness);
    mPicker->SetColorModel(kColorModelHSL);
    // Filled before the hooks are set, so that a hook called with nothing changed finds equal
    // values and leaves the shifts at 0.
    mFollowedHue = mHue->Value();
    mFollowedSaturation = mSaturation->Value();
    mFollowedLightness = mLightness->Value();
    mFollowedTarget = mTarget->Value();
    for (cParameter* parameter : {static_cast<cParameter*>(mTarget), static_cast<cParameter*>(mPicker),
                                  static_cast<cParameter*>(mHue), static_cast<cParameter*>(mSaturation),
                                  static_cast<cParameter*>(mLightness)})
        parameter->SetValueHook([this] { OnColorChanged(); });
}

// The hooks capture this object, so they are cleared while it is still whole; a parameter changed
// later would otherwise call into a destroyed filter.
cFSFTintReplacer::~cFSFTintReplacer() {
    for (cParameter* parameter : {static_cast<cParameter*>(mTarget), static_cast<cParameter*>(mPicker),
                                  static_cast<cParameter*>(mHue), static_cast<cParameter*>(mSaturation),
                                  static_cast<cParameter*>(mLightness)})
        parameter->ClearValueHook();
}

cFilter* cFSFTintReplacer::NewInstance() {
    return new (std::nothrow) cFSFTintReplacer(Stack());
}

void cFSFTintReplacer::OnColorChanged() {
    const cColorChannelRange hue = mHue->Value();
    const cColorChannelRange saturation = mSaturation->Value();
    const cColorChannelRange lightness = mLightness->Value();
    const cRGBAPixel target = mTarget->Value();
    if (hue == mFollowedHue && saturation == mFollowedSaturation && lightness == mFollowedLightness &&
        target == mFollowedTarget)
        return;
    // Recorded before the shifts are written, so that a write below that led back here would find
    // equal values and return at once.
    mFollowedHue = hue;
    mFollowedSaturation = saturation;
    mFollowedLightness = lightness;
    mFollowedTarget = target;
    double h = 0, s = 0, l = 0;
    RGBToHSL(target.r / 255.0, target.g / 255.0, target.b / 255.0, &h, &s, &l);
    // Holds until the end of the function and so covers the three writes below; an automatic
    // change of the shifts leaves no keys behind.
    const cAutoKeyOff noKeys;
    // The centre of a range is half the sum of its inner edges, hence 179.5 for 359 / 2 and 127.5
    // for 255 / 2. A pure blue target with the default ranges has hue 2/3, saturation 1 and
    // lightness 0.5, which gives 239.33 - 179.5 = 59.83, 255 - 127.5 = 127.5 and 127.5 - 127.5 =
    // 0.
    mHueShift->SetValue(h * 359.0 - (hue.toleranceIn + hue.toleranceOut) * 179.5);
    mSaturationShift->SetValue(s * 255.0 - (saturation.toleranceIn + saturation.toleranceOut) * 127.5);
    mLightnessShift->SetValue(l * 255.0 - (lightness.toleranceIn + lightness.toleranceOut) * 127.5);
}

void cFSFTintReplacer::Reset() {
    cFilter::Reset();
    mDisplay->SetValue(kDisplayAlways);
    mHue->SetValue(TintDefaultRange());
    mTarget->SetValue(kTintBlack);
    // The shifts have to come last. Writing the hue range or the target can run OnColorChanged,
    // and black with a lightness range centred on 0.5 would leave a lightness shift of -127.5.
    mHueShift->SetValue(0.0);
    mSaturationShift->SetValue(0.0);
    mLightnessShift->SetValue(0.0);
}

// When the preview switch or a failed size check ends the render early, the destination keeps what
// it held before.
void cFSFTintReplacer::Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    if (context.Preview && mDisplay->Value() != kDisplayAlways)
        return;
    if (source == nullptr || destination == nullptr || !source->HasPixels() || !destination->HasPixels() ||
        source->Width() != destination->Width() || source->Height() != destination->Height())
        return;
    const int32_t count = destination->Width() * destination->Height();
    // The straight colour goes directly into the destination, which leaves the source unchanged.
    // The replacer then works in place on the destination.
    UnpremultiplySpan(source->Pixels(), destination->Pixels(), count);
    const cColorChannelRange hue = mHue->Value();
    // An inactive range skips only the recolouring. The destination already holds the picture and
    // still needs the premultiply below.
    if (hue.active)
        nRender8::RenderColorReplacer(destination, destination, hue, mInvert->Value(), mHueShift->Value(),
                                      mSaturationShift->Value(), mLightnessShift->Value());
    PremultiplySpanInPlace(destination->Pixels(), count);
}

} // namespace nFilterStack
