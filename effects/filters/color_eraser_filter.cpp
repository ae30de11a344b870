/*
 * Greys one hue band by passing the frame and the band to the chroma eraser engine, with the
 * colours un-premultiplied before and premultiplied after. The constructor builds the display
 * choice, the canvas picker, the band and the invert flag, and links the picker to the band.
 * Render reads their values afresh for each frame. Previews can bypass the effect and show the
 * source.
 */
#include "effects/filters/color_eraser_filter.h"

#include <cstring>

#include "config/localisation.h"
#include "effects/engines/chroma_eraser.h"
#include "effects/filters/filter_anatomy.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_color.h"
#include "image/pixel_conversion.h"
#include "image/rgba_block.h"

namespace nFilterStack {

namespace {

constexpr uint32_t kTextEraserName = 42300;
constexpr uint32_t kTextEraserShowResult = 42305;
constexpr uint32_t kTextEraserShowSource = 42306;
constexpr uint32_t kTextEraserDisplay = 42307;
constexpr uint32_t kTextEraserBand = 42310;
constexpr uint32_t kTextEraserInvert = 42315;
constexpr uint32_t kTextEraserDisplayTip = 42350;
constexpr uint32_t kTextEraserBandTip = 42351;
constexpr uint32_t kTextEraserPickerTip = 42352;
constexpr uint32_t kTextEraserInvertTip = 42353;
// The band's editor shows a hue strip.
constexpr int32_t kEraserHueRangeStyle = 37;

} // namespace

const cGUID& cFSFChromaEraser::StaticClassAUID() {
    // Parsed once, on the first call, and kept for all later ones.
    static const cGUID id = cGUID::Parse("6737d9ee-c806-11d7-8c0e-00105aafaaab");
    return id;
}

const cGUID& cFSFChromaEraser::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("6738bb52-c806-11d7-8cbc-00105aafaaab");
    return id;
}

void cFSFChromaEraser::Register() {
    RegisterFilterClassAndBin<cFSFChromaEraser>(cWString(u"ColorEraser"));
}

cColorChannelRange cFSFChromaEraser::DefaultBand() {
    // The four limits stand in ascending order, 0.3, 0.5, 0.5, 0.7: the tolerances meet at 0.5 and
    // the softness reaches 0.2 to either side.
    cColorChannelRange band;
    band.softnessIn = 0.3;
    band.toleranceIn = 0.5;
    band.toleranceOut = 0.5;
    band.softnessOut = 0.7;
    band.active = true;
    return band;
}

cFSFChromaEraser::cFSFChromaEraser(cFilterStack* stack)
    : cFilter(stack, cWString(u"ColorEraser"), GetLocalizedText(kTextEraserName), true) {
    // Values and names are matched by position, so both lists must be filled in the same order.
    cValueArray<int32_t> values;
    values.Append(kDisplayResult);
    values.Append(kDisplaySource);
    cWStringList names;
    names.Append(GetLocalizedText(kTextEraserShowResult));
    names.Append(GetLocalizedText(kTextEraserShowSource));
    mDisplay = new cParameterEnum<eCKDisplay>(this, GetLocalizedText(kTextEraserDisplay), kDisplayResult, values, names,
                                              0, GetLocalizedText(kTextEraserDisplayTip));
    AddParameter(mDisplay);
    // Added before the band, which fixes the parameter order; its link can therefore only be set
    // further down, once the band exists.
    mPicker = new cParameterColorRangePicker(this, 0, GetLocalizedText(kTextEraserPickerTip));
    AddParameter(mPicker);
    // The band parameter takes a pointer, so the default needs a named variable that lives through
    // the call.
    const cColorChannelRange band = DefaultBand();
    mBand = new cParameterColorChannelRange(this, GetLocalizedText(kTextEraserBand), &band, false, kEraserHueRangeStyle,
                                            GetLocalizedText(kTextEraserBandTip));
    AddParameter(mBand);
    // A colour picked on the canvas sets the hue band.
    mPicker->SetLinks(mBand, nullptr, nullptr);
    mPicker->SetColorModel(kColorModelHSL);
    mInvert = new cParameterBool(this, GetLocalizedText(kTextEraserInvert), false, false, 0, 0,
                                 GetLocalizedText(kTextEraserInvertTip));
    AddParameter(mInvert);
}

cFSFChromaEraser::~cFSFChromaEraser() = default;

cFilter* cFSFChromaEraser::NewInstance() {
    return new (std::nothrow) cFSFChromaEraser(Stack());
}

void cFSFChromaEraser::Reset() {
    cFilter::Reset();
    mDisplay->SetValue(kDisplayResult);
    // Uses the same function as the constructor, so a reset band and a new one cannot drift apart.
    mBand->SetValue(DefaultBand());
}

void cFSFChromaEraser::Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    if (source == nullptr || destination == nullptr || !source->HasPixels() || !destination->HasPixels())
        return;
    // The shared area, used only for showing the source: 100 x 80 into 90 x 90 copies 90 x 80.
    const int32_t width = destination->Width() < source->Width() ? destination->Width() : source->Width();
    const int32_t height = destination->Height() < source->Height() ? destination->Height() : source->Height();
    // The display choice counts only in a preview; any other render gives the result even when the
    // source is selected.
    if (context.Preview != 0 && mDisplay->Value() == kDisplaySource) {
        source->CopyRectTo(0, 0, destination, 0, 0, width, height);
        return;
    }
    // Unlike the copy above, the effect treats the pixels as one run without regard to rows, so
    // both images must have the same size.
    if (source->Width() != destination->Width() || source->Height() != destination->Height())
        return;
    const int32_t count = destination->Width() * destination->Height();
    UnpremultiplySpan(source->Pixels(), destination->Pixels(), count);
    const cColorChannelRange band = mBand->Value();
    // An inactive band skips only the engine; the frame still has to be premultiplied again below.
    if (band.active)
        nRender8::RenderChromaEraser(destination, destination, band, mInvert->Value());
    PremultiplySpanInPlace(destination->Pixels(), count);
}

} // namespace nFilterStack
