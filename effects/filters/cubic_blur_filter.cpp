/*
 * Smooths a frame with a mode and a radius taken from two editable parameters. The constructor
 * creates both parameters, and Render hands RenderFields two callbacks: one fills a destination
 * from a source, the other treats a work image where it stands. Both end in SmoothInPlace, which
 * reads the parameters at that moment.
 */
#include "effects/filters/cubic_blur_filter.h"

#include "config/localisation.h"
#include "effects/filters/filter_anatomy.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/parameter_integer.h"
#include "image/rgba_block.h"

namespace nFilterStack {

namespace {

constexpr uint32_t kTextCubicBlurName = 26100;
constexpr uint32_t kTextCubicBlurFirstMode = 26110;
constexpr uint32_t kTextCubicBlurMode = 26112;
constexpr uint32_t kTextCubicBlurRadius = 26121;
constexpr uint32_t kTextCubicBlurModeTip = 26150;
constexpr uint32_t kTextCubicBlurRadiusTip = 26151;

} // namespace

const cGUID& cFSFCubicBlur::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("329360f4-bc40-11d7-85d3-00105aafaaab");
    return id;
}

const cGUID& cFSFCubicBlur::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("32b7d010-bc40-11d7-97c2-00105aafaaab");
    return id;
}

void cFSFCubicBlur::Register() {
    RegisterFilterClassAndBin<cFSFCubicBlur>(cWString(u"CubicBlur"));
}

cFSFCubicBlur::cFSFCubicBlur(cFilterStack* stack)
    : cFilter(stack, cWString(u"CubicBlur"), GetLocalizedText(kTextCubicBlurName), true) {
    cValueArray<int32_t> values;
    cWStringList names;
    // The label of each mode is the first mode text plus the mode value, so 0 takes 26110 and 1
    // takes 26111. The next number, 26112, already belongs to the parameter's own label, so a
    // third mode needs another numbering.
    for (int32_t mode = kBoxSmoothing; mode <= kDensitySmoothing; ++mode) {
        values.Append(mode);
        names.Append(GetLocalizedText(kTextCubicBlurFirstMode + uint32_t(mode)));
    }
    mMode = new cParameterEnum<eMode>(this, GetLocalizedText(kTextCubicBlurMode), kBoxSmoothing, values, names, 0,
                                      GetLocalizedText(kTextCubicBlurModeTip));
    AddParameter(mMode);
    mRadius = new cParameterBoundedInteger(this, GetLocalizedText(kTextCubicBlurRadius), kDefaultRadius, 0, 10000,
                                           false, 0, 0, GetLocalizedText(kTextCubicBlurRadiusTip), cWString());
    AddParameter(mRadius);
}

cFSFCubicBlur::~cFSFCubicBlur() = default;

cFilter* cFSFCubicBlur::NewInstance() {
    // Yields null when the storage for the object cannot be had, so a caller has to test the
    // result.
    return new (std::nothrow) cFSFCubicBlur(Stack());
}

void cFSFCubicBlur::Reset() {
    cFilter::Reset();
    mMode->SetValue(kBoxSmoothing);
    mRadius->SetValue(kDefaultRadius);
}

void cFSFCubicBlur::SmoothInPlace(cRGBABlock* image) {
    const int32_t mode = mMode->Value();
    if (mode == kBoxSmoothing)
        image->Smooth(mRadius->Value());
    else if (mode == kDensitySmoothing)
        image->SmoothDensity(mRadius->Value());
}

void cFSFCubicBlur::Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    if (source == nullptr || destination == nullptr)
        return;
    RenderFields(
        *this, source, destination, context,
        [this](const cRGBABlock* from, cRGBABlock* to) {
            // The copy has to come first: SmoothInPlace sees nothing but the destination, and the
            // source is left untouched.
            cRGBABlock::CopyIfSameSize(from, to);
            SmoothInPlace(to);
        },
        [this](cRGBABlock* work) { SmoothInPlace(work); });
}

} // namespace nFilterStack
