/*
 * Scales a picture in place by one animated percentage, turned into a fraction for the fade
 * engine. RenderInPlace makes one call for a whole frame; for field modes 1 and 2 it fades the
 * named field, moves the filter's time to the half frame and fades the other. The amount must be
 * read again after that move, since SetTime re-evaluates the parameter.
 */
#include "effects/filters/fade_filter.h"

#include "config/localisation.h"
#include "effects/engines/fade.h"
#include "effects/filters/filter_anatomy.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/parameter_double.h"
#include "image/rgba_block.h"

namespace nFilterStack {

namespace {

constexpr uint32_t kTextFadeName = 42503;
constexpr uint32_t kTextFadeAmount = 42535;
constexpr uint32_t kTextFadeAmountTip = 42552;
constexpr uint32_t kTextFadePercent = 1050;
// The amount (a fraction) from which the fade engine leaves nothing.
constexpr double kFadeClears = 0.999;

} // namespace

const cGUID& cFSFFade::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("67486f0c-c806-11d7-927f-00105aafaaab");
    return id;
}

const cGUID& cFSFFade::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("67494d64-c806-11d7-9c8e-00105aafaaab");
    return id;
}

void cFSFFade::Register() {
    RegisterFilterClassAndBin<cFSFFade>(cWString(u"Fade"));
}

cFSFFade::cFSFFade(cFilterStack* stack) : cFilter(stack, cWString(u"Fade"), GetLocalizedText(kTextFadeName), true) {
    mAmount =
        new cParameterBoundedDouble(this, GetLocalizedText(kTextFadeAmount), 0.0, 0.0, 100.0, false, 0, 0,
                                    GetLocalizedText(kTextFadeAmountTip), GetLocalizedText(kTextFadePercent), 1.0);
    AddParameter(mAmount);
}

cFSFFade::~cFSFFade() = default;

cFilter* cFSFFade::NewInstance() {
    return new (std::nothrow) cFSFFade(Stack());
}

void cFSFFade::Reset() {
    cFilter::Reset();
    mAmount->SetValue(0.0);
}

void cFSFFade::RenderInPlace(cRGBABlock* image, cFilterRenderContext& context) {
    if (image == nullptr)
        return;
    const int32_t field = context.FieldMode;
    if (field != 1 && field != 2) {
        nRender8::RenderFade(image, mAmount->Value() * 0.01, 0);
        return;
    }
    // A full fade of the first field clears the whole frame, the other field with it.
    const double first = mAmount->Value() * 0.01;
    // An amount of 100 gives 1.0 and clears the frame; 40 gives 0.4 and goes to the engine for the
    // named field alone.
    if (first >= kFadeClears)
        image->Clear();
    else
        nRender8::RenderFade(image, first, field);
    // At frame 10 the second field uses the amount at 10.5. The first amount has to be read before
    // this line, which re-evaluates the parameter.
    SetTime(double(context.Frame) + 0.5);
    nRender8::RenderFade(image, mAmount->Value() * 0.01, field == 1 ? 2 : 1);
}

} // namespace nFilterStack
