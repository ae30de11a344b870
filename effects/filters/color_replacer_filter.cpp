/*
 * Binds the basic colour replacer engine to the filter stack. Four parameters, two colours and two
 * integers, are created by the constructor and read afresh by each Render, which adjusts copies of
 * the colours before handing them to the engine. Construction and Reset leave different tolerance
 * and softness values, so the two states do not render alike.
 */
#include "effects/filters/color_replacer_filter.h"

#include "config/localisation.h"
#include "effects/engines/color_replacer.h"
#include "effects/filters/filter_anatomy.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/parameter_color.h"
#include "effects/params/parameter_integer.h"
#include "image/rgba_block.h"

namespace nFilterStack {

namespace {

// Text numbers for GetLocalizedText: labels run from 60900 to 60903, and each tip is its label
// plus 4. The filter's name stands apart at 60910.
constexpr uint32_t kTextReplacerName = 60910;
constexpr uint32_t kTextReplacerMatch = 60900;
constexpr uint32_t kTextReplacerReplacement = 60901;
constexpr uint32_t kTextReplacerTolerance = 60902;
constexpr uint32_t kTextReplacerSoftness = 60903;
constexpr uint32_t kTextReplacerMatchTip = 60904;
constexpr uint32_t kTextReplacerReplacementTip = 60905;
constexpr uint32_t kTextReplacerToleranceTip = 60906;
constexpr uint32_t kTextReplacerSoftnessTip = 60907;

} // namespace

// Parsed once, on the first call, and then shared by reference.
const cGUID& cFSFColorReplacer::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("8d2acbdc-c621-4c9c-b86e-d6d26ed4466b");
    return id;
}

const cGUID& cFSFColorReplacer::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("6f3fc0bd-f19a-451f-a880-dba2cea83fdf");
    return id;
}

// The name here matches the one the constructor gives to the base class; keep the two strings the
// same.
void cFSFColorReplacer::Register() {
    RegisterFilterClassAndBin<cFSFColorReplacer>(cWString(u"ColorReplacer2"));
}

// Both colours start as the same red, so a new filter paints near reds as that red until one of
// them is changed. The match colour uses the unmultiplied parameter type and the replacement the
// plain one, so the two members are not interchangeable.
cFSFColorReplacer::cFSFColorReplacer(cFilterStack* stack)
    : cFilter(stack, cWString(u"ColorReplacer2"), GetLocalizedText(kTextReplacerName), true) {
    const cRGBAPixel red = ArgbPixel(kDefaultColor);
    mMatch = new cParameterColorUnmultiplied(this, GetLocalizedText(kTextReplacerMatch), &red, false, 0, 0,
                                             GetLocalizedText(kTextReplacerMatchTip));
    AddParameter(mMatch);
    mReplacement = new cParameterColor(this, GetLocalizedText(kTextReplacerReplacement), &red, false, 0, 0,
                                       GetLocalizedText(kTextReplacerReplacementTip));
    AddParameter(mReplacement);
    // The starting value is kNewTolerance, 10, and not the 0 that Reset sets; the same goes for
    // softness below.
    mTolerance = new cParameterBoundedInteger(this, GetLocalizedText(kTextReplacerTolerance), kNewTolerance, 0, 255,
                                              false, 0, 0, GetLocalizedText(kTextReplacerToleranceTip), cWString());
    AddParameter(mTolerance);
    mSoftness = new cParameterBoundedInteger(this, GetLocalizedText(kTextReplacerSoftness), kNewSoftness, 0, 255, false,
                                             0, 0, GetLocalizedText(kTextReplacerSoftnessTip), cWString());
    AddParameter(mSoftness);
}

cFSFColorReplacer::~cFSFColorReplacer() = default;

// Gives a filter on the same stack with the starting values of a new one, not a copy of this one's
// settings, or null if its memory cannot be had.
cFilter* cFSFColorReplacer::NewInstance() {
    return new (std::nothrow) cFSFColorReplacer(Stack());
}

// Writes literal zeros, so changing kNewTolerance or kNewSoftness has no effect on a reset filter.
void cFSFColorReplacer::Reset() {
    cFilter::Reset();
    mMatch->SetValue(ArgbPixel(kDefaultColor));
    mReplacement->SetValue(ArgbPixel(kDefaultColor));
    mTolerance->SetValue(0);
    mSoftness->SetValue(0);
}

void cFSFColorReplacer::Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    (void)context;
    if (source == nullptr || destination == nullptr)
        return;
    // Clamp works on local copies, so rendering does not alter the colours stored in the
    // parameters.
    cRGBAPixel match = mMatch->Value();
    mMatch->Clamp(match);
    cRGBAPixel replacement = mReplacement->Value();
    mReplacement->Clamp(replacement);
    // The replacement goes before the match. Both are cRGBAPixel, so swapping them would still
    // compile and would replace the wrong colour.
    nRender8::RenderColorReplacerBasic(destination, source, replacement, match, mTolerance->Value(),
                                       mSoftness->Value());
}

} // namespace nFilterStack
