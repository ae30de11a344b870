/*
 * Offers a mode and a radius and passes them with the picture to the median blur engine, which
 * does the pixel work. A progressive picture takes one engine call from source to destination. For
 * fields, Render takes the two in turn: it rebuilds the context's work image from one field, then
 * has the engine write that field's rows of the destination with the parameter values of that
 * field's time.
 */
#include "effects/filters/median_blur_filter.h"

#include "config/localisation.h"
#include "effects/filters/filter_anatomy.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/parameter_integer.h"
#include "image/rgba_block.h"

namespace nFilterStack {

namespace {

constexpr uint32_t kTextMedianName = 26400;
constexpr uint32_t kTextMedianFirstMode = 26410;
constexpr uint32_t kTextMedianMode = 26420;
constexpr uint32_t kTextMedianRadius = 26421;
constexpr uint32_t kTextMedianModeTip = 26450;
constexpr uint32_t kTextMedianRadiusTip = 26451;

} // namespace

const cGUID& cFSFCrazyBlur::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("32927ec8-bc40-11d7-9894-00105aafaaab");
    return id;
}

const cGUID& cFSFCrazyBlur::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("32b500ba-bc40-11d7-9e0a-00105aafaaab");
    return id;
}

void cFSFCrazyBlur::Register() {
    RegisterFilterClassAndBin<cFSFCrazyBlur>(cWString(u"MedianBlur"));
}

cFSFCrazyBlur::cFSFCrazyBlur(cFilterStack* stack)
    : cFilter(stack, cWString(u"MedianBlur"), GetLocalizedText(kTextMedianName), true) {
    // The modes are numbered from 1; there is no mode 0.
    cValueArray<int32_t> values;
    cWStringList names;
    // Relies on consecutive mode numbers and on texts in the same order: mode 1 takes text 26410,
    // mode 2 text 26411.
    for (int32_t mode = nRender8::cMedianBlur::kMean; mode <= nRender8::cMedianBlur::kMostFrequent; ++mode) {
        values.Append(mode);
        names.Append(GetLocalizedText(kTextMedianFirstMode + uint32_t(mode - 1)));
    }
    mMode = new cParameterEnum<nRender8::cMedianBlur::eMode>(this, GetLocalizedText(kTextMedianMode),
                                                             nRender8::cMedianBlur::eMode(kDefaultMode), values, names,
                                                             0, GetLocalizedText(kTextMedianModeTip));
    AddParameter(mMode);
    mRadius = new cParameterBoundedInteger(this, GetLocalizedText(kTextMedianRadius), kDefaultRadius, 0, 10000, false,
                                           0, 0, GetLocalizedText(kTextMedianRadiusTip), cWString());
    AddParameter(mRadius);
}

cFSFCrazyBlur::~cFSFCrazyBlur() = default;

cFilter* cFSFCrazyBlur::NewInstance() {
    return new (std::nothrow) cFSFCrazyBlur(Stack());
}

void cFSFCrazyBlur::Reset() {
    cFilter::Reset();
    mMode->SetValue(kDefaultMode);
    mRadius->SetValue(kDefaultRadius);
}

void cFSFCrazyBlur::Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    if (source == nullptr || destination == nullptr)
        return;
    if (context.FieldMode != 1 && context.FieldMode != 2) {
        nRender8::RenderMedianBlur(source, destination, mRadius->Value(), mMode->Value(), 0, context.PixelAspect);
        return;
    }
    cRGBABlock* work = context.WorkImage();
    if (work == nullptr)
        return;
    // The field mode names the field that comes first in time.
    const int32_t first = context.FieldMode;
    const int32_t second = first == 1 ? 2 : 1;
    for (int32_t field : {first, second}) {
        // The time has to move before the values are read below: on frame 4 the second field takes
        // those at 4.5.
        if (field == second)
            SetTime(double(context.Frame) + 0.5);
        // The source is read again for the second field, so it must be a different block from the
        // destination, which the first pass has already written to.
        source->DeinterlaceTo(field, work, 0);
        nRender8::RenderMedianBlur(work, destination, mRadius->Value(), mMode->Value(), field, context.PixelAspect);
    }
}

} // namespace nFilterStack
