/*
 * Recolours the lines of a drawing from the paint beside them on the clip's other layers. The
 * constructor builds four parameters, and Render reads them each time: the source mode chooses the
 * layers composed into the context's work image, and the distance, ring shape and averaging go to
 * the nearest-colour engine. Between these two steps the paint under the drawing is erased from
 * the work image, so the composition must come first and the engine last.
 */
#include "effects/filters/line_colorize_filter.h"

#include <new>

#include "config/localisation.h"
#include "effects/filters/filter_anatomy.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_enum.h"
#include "effects/params/parameter_integer.h"
#include "image/rgba_block.h"

namespace nFilterStack {

namespace {

constexpr uint32_t kTextLineColorizeName = 61100;
constexpr uint32_t kTextLineColorizeDistance = 61101;
// The entry names of a choice have consecutive ids starting at its first entry: 61102 to 61104 for
// the three sources, 61106 and 61107 for the two ring shapes. A new entry needs a free id right
// after the last one.
constexpr uint32_t kTextLineColorizeFirstSource = 61102;
constexpr uint32_t kTextLineColorizeSource = 61105;
constexpr uint32_t kTextLineColorizeFirstRing = 61106;
constexpr uint32_t kTextLineColorizeRings = 61108;
constexpr uint32_t kTextLineColorizeAverage = 61109;
constexpr uint32_t kTextLineColorizeDistanceTip = 61110;
constexpr uint32_t kTextLineColorizeRingsTip = 61111;
constexpr uint32_t kTextLineColorizeAverageTip = 61112;
constexpr uint32_t kTextLineColorizeSourceTip = 61113;

// Makes a choice whose entry i has the value i and the text firstEntry + i. This fits only an enum
// that counts up from 0 without gaps and has its texts in the same order.
template <class E> cParameterEnum<E>* LineColorizeChoice(cFilter* filter, uint32_t label, uint32_t tip,
                                                         uint32_t firstEntry, int32_t count, E value) {
    cValueArray<int32_t> values;
    cWStringList names;
    for (int32_t i = 0; i < count; ++i) {
        values.Append(i);
        names.Append(GetLocalizedText(firstEntry + uint32_t(i)));
    }
    return new cParameterEnum<E>(filter, GetLocalizedText(label), value, values, names, 0, GetLocalizedText(tip));
}

} // namespace

const cGUID& cFSFLineColorize::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("33ff1014-bc40-11d7-9ce1-00105aafaaab");
    return id;
}

const cGUID& cFSFLineColorize::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("33ffecd2-bc40-11d7-9d95-00105aafaaab");
    return id;
}

void cFSFLineColorize::Register() {
    RegisterFilterClassAndBin<cFSFLineColorize>(cWString(u"LineColorize"));
}

cFSFLineColorize::cFSFLineColorize(cFilterStack* stack)
    : cFilter(stack, cWString(u"LineColorize"), GetLocalizedText(kTextLineColorizeName), true) {
    mDistance = new cParameterBoundedInteger(this, GetLocalizedText(kTextLineColorizeDistance), kDefaultDistance, 0,
                                             200, false, 0, 0, GetLocalizedText(kTextLineColorizeDistanceTip),
                                             cWString());
    AddParameter(mDistance);
    mSource = LineColorizeChoice(this, kTextLineColorizeSource, kTextLineColorizeSourceTip,
                                 kTextLineColorizeFirstSource, 3, kSourceBelow);
    AddParameter(mSource);
    mRings = LineColorizeChoice(this, kTextLineColorizeRings, kTextLineColorizeRingsTip, kTextLineColorizeFirstRing, 2,
                                nRender8::kManhattanCircle);
    AddParameter(mRings);
    mAverage = new cParameterBool(this, GetLocalizedText(kTextLineColorizeAverage), true, false, 0, 0,
                                  GetLocalizedText(kTextLineColorizeAverageTip));
    AddParameter(mAverage);
}

cFSFLineColorize::~cFSFLineColorize() = default;

// The copy starts with default settings, not with those of this filter. The result is null when
// there is no memory for the object.
cFilter* cFSFLineColorize::NewInstance() {
    return new (std::nothrow) cFSFLineColorize(Stack());
}

// Repeats the starting values given in the constructor, so a changed default has to be changed in
// both places.
void cFSFLineColorize::Reset() {
    cFilter::Reset();
    mDistance->SetValue(kDefaultDistance);
    mSource->SetValue(kSourceBelow);
    mRings->SetValue(nRender8::kManhattanCircle);
    mAverage->SetValue(true);
}

void cFSFLineColorize::Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    // Unusable or unequal images end the call before anything is written, so the destination keeps
    // its content.
    if (source == nullptr || destination == nullptr || !source->HasPixels() || !destination->HasPixels() ||
        source->Width() != destination->Width() || source->Height() != destination->Height())
        return;
    cRGBABlock* reference = context.WorkImage();
    // One index runs through the drawing and the work image below, so their sizes must be equal.
    if (reference == nullptr || reference->Width() != source->Width() || reference->Height() != source->Height())
        return;
    ComposeClipLayers(*reference, mSource->Value());
    // A line never picks up its own colour: where the drawing has a pixel, the paint is taken away.
    const int64_t count = int64_t(source->Width()) * source->Height();
    const cRGBAPixel* lines = source->Pixels();
    cRGBAPixel* paint = reference->Pixels();
    // Any channel above 0 counts as drawing, so even a faint edge pixel with alpha 1 clears the
    // paint below it. A black line over red loses the red directly under it and has to find its
    // colour in the paint beside the line.
    for (int64_t i = 0; i < count; ++i)
        if ((lines[i].a | lines[i].r | lines[i].g | lines[i].b) != 0)
            paint[i] = cRGBAPixel{};
    // The last argument is the reverse of the Average switch: the default, on, is passed as false.
    nRender8::RenderNearestColour(reference, source, destination, mDistance->Value(), mRings->Value(),
                                  !mAverage->Value());
}

} // namespace nFilterStack
