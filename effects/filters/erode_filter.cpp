#include "effects/filters/erode_filter.h"

#include <algorithm>
#include <cstdint>

#include "config/localisation.h"
#include "effects/engines/fast_erode.h"
#include "effects/filters/filter_anatomy.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/parameter_double.h"
#include "image/rgba_block.h"

namespace nFilterStack {

namespace {

constexpr uint32_t kTextErodeName = 40900;
constexpr uint32_t kTextErodeRadiusX = 40910;
constexpr uint32_t kTextErodeRadiusY = 40911;
constexpr uint32_t kTextErodeRadiusXTip = 40950;
constexpr uint32_t kTextErodeRadiusYTip = 40951;
constexpr double kErodeDefaultRadius = 2.0;
constexpr double kErodeLeastRadius = 0.5;

} // namespace

const cGUID& cFSFErode::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("670e6d8e-c806-11d7-8136-00105aafaaab");
    return id;
}

const cGUID& cFSFErode::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("670fb220-c806-11d7-903a-00105aafaaab");
    return id;
}

void cFSFErode::Register() {
    RegisterFilterClassAndBin<cFSFErode>(cWString(u"Erode"));
}

cFSFErode::cFSFErode(cFilterStack* stack) : cFilter(stack, cWString(u"Erode"), GetLocalizedText(kTextErodeName), true) {
    mRadiusX = new cParameterBoundedDouble(this, GetLocalizedText(kTextErodeRadiusX), kErodeDefaultRadius, 0.0, 200.0,
                                           false, 0, 0, GetLocalizedText(kTextErodeRadiusXTip), cWString(), 0.1);
    AddParameter(mRadiusX);
    mRadiusY = new cParameterBoundedDouble(this, GetLocalizedText(kTextErodeRadiusY), kErodeDefaultRadius, 0.0, 200.0,
                                           false, 0, 0, GetLocalizedText(kTextErodeRadiusYTip), cWString(), 0.1);
    AddParameter(mRadiusY);
}

cFSFErode::~cFSFErode() = default;

cFilter* cFSFErode::NewInstance() {
    return new (std::nothrow) cFSFErode(Stack());
}

void cFSFErode::Reset() {
    cFilter::Reset();
    mRadiusX->SetValue(kErodeDefaultRadius);
    mRadiusY->SetValue(kErodeDefaultRadius);
}

void cFSFErode::Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    (void)context;
    if (source == nullptr || destination == nullptr || source == destination || !source->HasPixels() ||
        !destination->HasPixels() || source->Width() != destination->Width() ||
        source->Height() != destination->Height())
        return;
    // Below half a pixel the brush no longer covers its own centre, and a radius of 0 gives no brush at all: the
    // pixels would grow more opaque. Such a radius erodes nothing in its direction instead.
    const double rx = std::max(mRadiusX->Value(), kErodeLeastRadius);
    const double ry = std::max(mRadiusY->Value(), kErodeLeastRadius);
    const nRender8::cMorphoFastErode engine(destination, source, rx, ry);
    // Escape stopped the erosion: the rows it did not reach keep what the destination held.
    if (engine.Aborted())
        return;
    // Erosion never adds opacity: a brush edge that leaves the centre partly uncovered keeps the pixel as it was.
    const int64_t count = int64_t(source->Width()) * source->Height();
    const cRGBAPixel* in = source->Pixels();
    cRGBAPixel* out = destination->Pixels();
    for (int64_t i = 0; i < count; ++i)
        if (out[i].a > in[i].a)
            out[i] = in[i];
}

} // namespace nFilterStack
