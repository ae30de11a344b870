/*
 * Connects a user-edited kernel to the convolution engine. The constructor sets up the kernel,
 * border rule, scale and alpha parameters, and Render decides whether the engine runs once over
 * all rows or once for each field. Both paths go through Convolve, which reads the parameters
 * again on every call, so moving the filter's time between the two field passes can change what
 * the second one uses.
 */
#include "effects/filters/convolution_filter.h"

#include "config/localisation.h"
#include "effects/filters/filter_anatomy.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_convolve.h"
#include "effects/params/parameter_double.h"
#include "effects/values/convolve_matrix.h"
#include "image/rgba_block.h"

namespace nFilterStack {

namespace {

constexpr uint32_t kTextConvolutionName = 44900;
constexpr uint32_t kTextConvolutionKernel = 44901;
// The border names are found by adding the border's enum value to this number. 44906 is already
// the parameter's own label, so only offsets 0 to 3 are free; a further border rule would need its
// text elsewhere.
constexpr uint32_t kTextConvolutionFirstBorder = 44902;
constexpr uint32_t kTextConvolutionBorder = 44906;
constexpr uint32_t kTextConvolutionScale = 44907;
constexpr uint32_t kTextConvolutionAlpha = 44908;
constexpr uint32_t kTextConvolutionKernelTip = 44920;
constexpr uint32_t kTextConvolutionBorderTip = 44921;
constexpr uint32_t kTextConvolutionScaleTip = 44922;
constexpr uint32_t kTextConvolutionAlphaTip = 44923;

} // namespace

// Built on the first call and shared by reference afterwards.
const cGUID& cFSFConvolution::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("83594d2a-03f9-11da-87c4-000f1f02191b");
    return id;
}

const cGUID& cFSFConvolution::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("835987cc-03f9-11da-9868-000f1f02191b");
    return id;
}

void cFSFConvolution::Register() {
    RegisterFilterClassAndBin<cFSFConvolution>(cWString(u"Convolve"));
}

// The parameters are added in the order kernel, border, scale, alpha. The border starts as mirror
// here, while Reset selects zero.
cFSFConvolution::cFSFConvolution(cFilterStack* stack)
    : cFilter(stack, cWString(u"Convolution"), GetLocalizedText(kTextConvolutionName), true) {
    mKernel = new cParameterConvolveMatrix(this, GetLocalizedText(kTextConvolutionKernel),
                                           nValue::cConvolveMatrix(kDefaultKernelSize), 0,
                                           GetLocalizedText(kTextConvolutionKernelTip));
    AddParameter(mKernel);
    // Two parallel lists: the name at an index describes the border value at the same index, so
    // both must be appended to in the same step.
    cValueArray<int32_t> values;
    cWStringList names;
    // Walks the enum as integers and includes kExtend, which relies on the border values being
    // consecutive from kZero.
    for (int32_t border = nRender8::cConvolution::kZero; border <= nRender8::cConvolution::kExtend; ++border) {
        values.Append(border);
        names.Append(GetLocalizedText(kTextConvolutionFirstBorder + uint32_t(border)));
    }
    mBorder = new cParameterEnum<nRender8::cConvolution::eBorder>(this, GetLocalizedText(kTextConvolutionBorder),
                                                                  nRender8::cConvolution::kMirror, values, names, 0,
                                                                  GetLocalizedText(kTextConvolutionBorderTip));
    AddParameter(mBorder);
    // A negative scale is allowed, down to -1000.
    mScale = new cParameterBoundedDouble(this, GetLocalizedText(kTextConvolutionScale), 1.0, -1000.0, 1000.0, false, 0,
                                         0, GetLocalizedText(kTextConvolutionScaleTip), cWString(), 0.5);
    AddParameter(mScale);
    mAlpha = new cParameterBool(this, GetLocalizedText(kTextConvolutionAlpha), false, false, 0, 0,
                                GetLocalizedText(kTextConvolutionAlphaTip));
    AddParameter(mAlpha);
}

cFSFConvolution::~cFSFConvolution() = default;

// The copy starts with default parameters on the same stack, and is null if the filter object
// cannot be allocated.
cFilter* cFSFConvolution::NewInstance() {
    return new (std::nothrow) cFSFConvolution(Stack());
}

void cFSFConvolution::Reset() {
    cFilter::Reset();
    mKernel->SetValue(nValue::cConvolveMatrix(kDefaultKernelSize));
    mBorder->SetValue(nRender8::cConvolution::kZero);
    mScale->SetValue(1.0);
    mAlpha->SetValue(false);
}

// Field 0 covers every row, while 1 and 2 each cover one field's rows. The alpha switch is passed
// as the number 1 or 0.
void cFSFConvolution::Convolve(const cRGBABlock* source, cRGBABlock* destination, int32_t field) {
    nRender8::RenderConvolution(source, destination, mKernel->Value(), field, mBorder->Value(), mScale->Value(),
                                mAlpha->Value() ? 1 : 0);
}

void cFSFConvolution::Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    if (source == nullptr || destination == nullptr)
        return;
    // Any mode other than 1 or 2 counts as progressive, so the field passes below only ever see
    // those two values.
    if (context.FieldMode != 1 && context.FieldMode != 2) {
        Convolve(source, destination, 0);
        return;
    }
    // Both passes read the full source; the work image is only asked for, as a render of fields needs it.
    if (context.WorkImage() == nullptr)
        return;
    // The mode also names the field drawn first: mode 1 runs field 1 then 2, and mode 2 runs field
    // 2 then 1.
    const int32_t first = context.FieldMode;
    Convolve(source, destination, first);
    // Has to stand between the two passes. For frame 10 the second field is rendered at time 10.5;
    // the time is not set back before returning.
    SetTime(double(context.Frame) + 0.5);
    Convolve(source, destination, first == 1 ? 2 : 1);
}

} // namespace nFilterStack
