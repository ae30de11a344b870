/*
 * Binds the colour keyer engine to the filter stack. The constructor creates four parameters and
 * adds them to the filter, Reset puts their defaults back, and Render reads their current values
 * and passes them with both images to the engine. No pixel work is done here, and no result is
 * kept between renders.
 */
#include "effects/filters/color_keyer_filter.h"

#include "config/localisation.h"
#include "effects/engines/color_keyer.h"
#include "effects/filters/filter_anatomy.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_color.h"
#include "effects/params/parameter_integer.h"
#include "image/rgba_block.h"

namespace nFilterStack {

namespace {

// Text numbers for GetLocalizedText. Each tip lies 34 above its label, for instance 42246 and
// 42280, but nothing computes one from the other.
constexpr uint32_t kTextColorKeyerName = 42203;
constexpr uint32_t kTextKeyerColor = 42246;
constexpr uint32_t kTextKeyerTolerance = 42247;
constexpr uint32_t kTextKeyerSoftness = 42248;
constexpr uint32_t kTextKeyerInvert = 42249;
constexpr uint32_t kTextKeyerColorTip = 42280;
constexpr uint32_t kTextKeyerToleranceTip = 42281;
constexpr uint32_t kTextKeyerSoftnessTip = 42282;
constexpr uint32_t kTextKeyerInvertTip = 42283;

} // namespace

// The text is parsed on the first call only; later calls return a reference to the same static
// object, which stays valid for the rest of the program.
const cGUID& cFSFColorKeyer::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("673f8e64-c806-11d7-8353-00105aafaaab");
    return id;
}

// Must differ from the class identifier, since the two are separate registrations.
const cGUID& cFSFColorKeyer::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("674061ae-c806-11d7-8e71-00105aafaaab");
    return id;
}

void cFSFColorKeyer::Register() {
    RegisterFilterClassAndBin<cFSFColorKeyer>(cWString(u"ColorKeyer"));
}

// The initial values equal those set by Reset, so a new filter and a reset one key alike; change
// both places together. Tolerance and softness are bounded to 0..255.
cFSFColorKeyer::cFSFColorKeyer(cFilterStack* stack)
    : cFilter(stack, cWString(u"ColorKeyer"), GetLocalizedText(kTextColorKeyerName), true) {
    const cRGBAPixel key = ArgbPixel(kDefaultKey);
    mKey = new cParameterColor(this, GetLocalizedText(kTextKeyerColor), &key, false, 0, 0,
                               GetLocalizedText(kTextKeyerColorTip));
    AddParameter(mKey);
    mTolerance = new cParameterBoundedInteger(this, GetLocalizedText(kTextKeyerTolerance), kDefaultTolerance, 0, 255,
                                              false, 0, 0, GetLocalizedText(kTextKeyerToleranceTip), cWString());
    AddParameter(mTolerance);
    mSoftness = new cParameterBoundedInteger(this, GetLocalizedText(kTextKeyerSoftness), kDefaultSoftness, 0, 255,
                                             false, 0, 0, GetLocalizedText(kTextKeyerSoftnessTip), cWString());
    AddParameter(mSoftness);
    mInvert = new cParameterBool(this, GetLocalizedText(kTextKeyerInvert), false, true, 0, 0,
                                 GetLocalizedText(kTextKeyerInvertTip));
    AddParameter(mInvert);
}

cFSFColorKeyer::~cFSFColorKeyer() = default;

// The new filter belongs to the same stack but starts from the defaults, not from this filter's
// settings. It is null when the filter object itself cannot be allocated.
cFilter* cFSFColorKeyer::NewInstance() {
    return new (std::nothrow) cFSFColorKeyer(Stack());
}

// Sets values in the existing parameter objects instead of replacing them, so pointers obtained
// from Key() and the other accessors stay valid.
void cFSFColorKeyer::Reset() {
    cFilter::Reset();
    mKey->SetValue(ArgbPixel(kDefaultKey));
    mTolerance->SetValue(kDefaultTolerance);
    mSoftness->SetValue(kDefaultSoftness);
    mInvert->SetValue(false);
}

void cFSFColorKeyer::Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    (void)context;
    // With either image absent the call returns without drawing.
    if (source == nullptr || destination == nullptr)
        return;
    // The engine takes the destination first, the reverse of Render's own order.
    nRender8::RenderColorKeyer(destination, source, mKey->Value(), mTolerance->Value(), mSoftness->Value(),
                               mInvert->Value());
}

} // namespace nFilterStack
