/*
 * Builds the Gaussian blur filter's three parameters and turns their current values into runs of
 * cFastGauss2. The constructor creates the parameters and adds them in the order horizontal
 * radius, vertical radius, border mode, which fixes their indices. Render checks the two blocks
 * and hands RenderFields two ways to blur, one from block to block and one in place. Both read the
 * parameters when they run, not when they are set up, so a field drawn at a later time gets the
 * values of that time.
 */
#include "effects/filters/gaussian_blur_filter.h"

#include <new>

#include "config/localisation.h"
#include "effects/filters/filter_anatomy.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_enum.h"
#include "image/rgba_block.h"

namespace nFilterStack {

namespace {

// Numbers of the texts that GetLocalizedText looks up. The border entries take consecutive
// numbers, 26616 to 26618 for modes 0 to 2, so no other text may be placed among them.
constexpr uint32_t kTextGaussianName = 26600;
constexpr uint32_t kTextGaussianRadiusX = 26610;
constexpr uint32_t kTextGaussianRadiusY = 26611;
constexpr uint32_t kTextGaussianBorder = 26615;
// The border entries' texts, one per mode from kBorderZero on.
constexpr uint32_t kTextGaussianFirstBorder = 26616;
constexpr uint32_t kTextGaussianRadiusXTip = 26650;
constexpr uint32_t kTextGaussianRadiusYTip = 26651;
constexpr uint32_t kTextGaussianBorderTip = 26652;

} // namespace

// The id is parsed on the first call and kept for the life of the program, so the returned
// reference stays valid. CreateFilter finds the class by it.
const cGUID& cFSFGaussianBlur::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("32960854-bc40-11d7-95d8-00105aafaaab");
    return id;
}

const cGUID& cFSFGaussianBlur::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("32bd8c08-bc40-11d7-9856-00105aafaaab");
    return id;
}

// The name is the same one the constructor passes to cFilter; change the two together.
void cFSFGaussianBlur::Register() {
    RegisterFilterClassAndBin<cFSFGaussianBlur>(cWString(u"GaussianBlur"));
}

// The order of the AddParameter calls sets the indices 0, 1 and 2. The members are plain pointers
// to the added parameters, and the destructor here deletes none of them.
cFSFGaussianBlur::cFSFGaussianBlur(cFilterStack* stack)
    : cFilter(stack, cWString(u"GaussianBlur"), GetLocalizedText(kTextGaussianName), true) {
    // The range 0 to 10000 clamps rather than rejects: 12000 is kept as 10000 and -1 as 0.
    mRadiusX = new cParameterBoundedDouble(this, GetLocalizedText(kTextGaussianRadiusX), kDefaultRadius, 0.0, 10000.0,
                                           false, 0, 0, GetLocalizedText(kTextGaussianRadiusXTip), cWString(), 0.1);
    AddParameter(mRadiusX);
    mRadiusY = new cParameterBoundedDouble(this, GetLocalizedText(kTextGaussianRadiusY), kDefaultRadius, 0.0, 10000.0,
                                           false, 0, 0, GetLocalizedText(kTextGaussianRadiusYTip), cWString(), 0.1);
    AddParameter(mRadiusY);
    cValueArray<int32_t> values;
    cWStringList names;
    // Relies on the modes being consecutive from kBorderZero to kBorderWrap. Values and names grow
    // in step, so the same index means the same mode in both lists.
    for (int32_t border = nImage8::cFastGauss2::kBorderZero; border <= nImage8::cFastGauss2::kBorderWrap; ++border) {
        values.Append(border);
        names.Append(GetLocalizedText(kTextGaussianFirstBorder + uint32_t(border)));
    }
    mBorder = new cParameterEnum<nImage8::cFastGauss2::eBorderMode>(this, GetLocalizedText(kTextGaussianBorder),
                                                                    kDefaultBorder, values, names, 0,
                                                                    GetLocalizedText(kTextGaussianBorderTip));
    AddParameter(mBorder);
}

cFSFGaussianBlur::~cFSFGaussianBlur() = default;

// Gives null if the filter itself can't be allocated. The new filter belongs to the same stack but
// starts with default settings, not with this filter's.
cFilter* cFSFGaussianBlur::NewInstance() {
    return new (std::nothrow) cFSFGaussianBlur(Stack());
}

void cFSFGaussianBlur::Reset() {
    cFilter::Reset();
    mRadiusX->SetValue(kDefaultRadius);
    mRadiusY->SetValue(kDefaultRadius);
    mBorder->SetValue(kDefaultBorder);
}

// A radius of 8 with a pixel aspect of 2.0 gives 4. An aspect of zero or less counts as 1.0, which
// avoids a division by zero.
double cFSFGaussianBlur::VerticalRadius(const cFilterRenderContext& context) {
    return mRadiusY->Value() / (context.PixelAspect > 0.0 ? context.PixelAspect : 1.0);
}

void cFSFGaussianBlur::Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    // Missing, empty or differently sized blocks end the call with the destination untouched.
    if (source == nullptr || destination == nullptr || !source->HasPixels() || !destination->HasPixels() ||
        source->Width() != destination->Width() || source->Height() != destination->Height())
        return;
    // The lambdas capture by reference and fetch the radii at the moment of the blur, so values
    // read once up front would give both fields the same radius.
    RenderFields(
        *this, source, destination, context,
        [&](const cRGBABlock* from, cRGBABlock* to) {
            // The source's blur straight into the destination (the same bytes as a copy blurred in place).
            nImage8::cFastGauss2 blur(from, to, mRadiusX->Value(), VerticalRadius(context), mBorder->Value(), false);
        },
        [&](cRGBABlock* work) {
            // Constructing the object performs the blur; nothing else is called on it.
            nImage8::cFastGauss2 blur(work, mRadiusX->Value(), VerticalRadius(context), mBorder->Value(), false);
        });
}

} // namespace nFilterStack
