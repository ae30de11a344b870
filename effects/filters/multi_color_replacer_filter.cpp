/*
 * Recolours a frame by exact colour: Render copies the source, turns the replacer list into a
 * lookup table and rewrites the pixels whose straight colour is found there. The list is a
 * parameter whose value Render fetches on each call, so an edit needs no rebuilding step. Stored
 * pixels are premultiplied while the list holds straight colours, so a lookup divides by alpha and
 * a replacement multiplies by it again. A press of the learn action arrives through
 * ParameterListChanged, and Reset clears both the list and the two learning slots.
 */
#include "effects/filters/multi_color_replacer_filter.h"

#include <unordered_map>

#include "config/localisation.h"
#include "effects/filters/filter_anatomy.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/parameter_action.h"
#include "effects/params/parameter_multi_color_replacer.h"
#include "image/rgba_block.h"

namespace nFilterStack {

namespace {

constexpr uint32_t kTextMultiReplacerName = 11063100;
constexpr uint32_t kTextMultiReplacerLearn = 11063110;
constexpr uint32_t kTextMultiReplacerListTip = 11063170;
constexpr uint32_t kTextMultiReplacerLearnTip = 11063171;

uint32_t MultiReplacerPixel(const cRGBAPixel& p) {
    return uint32_t(p.a) << 24 | uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | uint32_t(p.b);
}

// A straight colour byte with alpha a (1 to 254), premultiplied and rounded.
uint8_t MultiReplacerPremultiplied(uint32_t x, uint32_t a) {
    // Divides by 255 with rounding, using shifts only: 200 at alpha 128 gives 25600 + 128 = 25728,
    // then (25728 + 100) >> 8 = 100.
    const uint32_t v = x * a + 128;
    return uint8_t((v + (v >> 8)) >> 8);
}

} // namespace

uint32_t StraightOpaqueColor(uint32_t pixel) {
    const uint32_t a = pixel >> 24;
    // Has to come before the divisions by alpha below.
    if (a == 0)
        return 0xFF000000u;
    if (a == 255)
        return pixel;
    // Truncation makes the match strict: a stored 100 at alpha 128 gives 25500 / 128 = 199, so a
    // replacer for 200 does not catch it.
    const uint32_t r = ((pixel >> 16) & 0xFF) * 255 / a;
    const uint32_t g = ((pixel >> 8) & 0xFF) * 255 / a;
    const uint32_t b = (pixel & 0xFF) * 255 / a;
    // A stored colour byte above its alpha is not a premultiplied colour: its straight value stops at 255.
    return 0xFF000000u | (r > 255 ? 255u : r) << 16 | (g > 255 ? 255u : g) << 8 | (b > 255 ? 255u : b);
}

const cGUID& cFSFMultiColorReplacer::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("f047ac61-7f91-46fd-b778-ff56f08c5b47");
    return id;
}

const cGUID& cFSFMultiColorReplacer::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("e1725cfc-c6ff-42a8-b97c-97d998abd35e");
    return id;
}

void cFSFMultiColorReplacer::Register() {
    RegisterFilterClassAndBin<cFSFMultiColorReplacer>(cWString(u"MultiColorReplacer"));
}

cFSFMultiColorReplacer::cFSFMultiColorReplacer(cFilterStack* stack)
    : cFilter(stack, cWString(u"MultiColorReplacer"), GetLocalizedText(kTextMultiReplacerName), true) {
    cValueArray<int32_t> values;
    cWStringList names;
    values.Append(kLearnActionValue);
    names.Append(GetLocalizedText(kTextMultiReplacerLearn));
    mLearn = new cParameterAction(this, cWString(), 0, values, names, kActionStyleButtons,
                                  GetLocalizedText(kTextMultiReplacerLearnTip));
    AddParameter(mLearn);
    mReplacers = new cParameterMultiColorReplacer(this, cWString(), cMultiColorReplacerValue(), 0,
                                                  GetLocalizedText(kTextMultiReplacerListTip));
    AddParameter(mReplacers);
}

cFSFMultiColorReplacer::~cFSFMultiColorReplacer() = default;

cFilter* cFSFMultiColorReplacer::NewInstance() {
    // Gives null when memory runs out. The new filter belongs to the same stack but starts with
    // default settings, not with this filter's list.
    return new (std::nothrow) cFSFMultiColorReplacer(Stack());
}

void cFSFMultiColorReplacer::cLearnSlot::Empty() {
    path = cFilePath();
    image.reset();
    alphaLoadMode = 1;
}

void cFSFMultiColorReplacer::Reset() {
    cFilter::Reset();
    mReplacers->SetValue(cMultiColorReplacerValue());
    mSlots[0].Empty();
    mSlots[1].Empty();
}

void cFSFMultiColorReplacer::ParameterListChanged(cParameter* parameter) {
    cFilter::ParameterListChanged(parameter);
    if (parameter == mLearn)
        OnLearnAction();
}

void cFSFMultiColorReplacer::Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    (void)context;
    if (source == nullptr || destination == nullptr)
        return;
    // The loop below writes only replaced pixels; transparent and unmatched ones depend on this
    // copy.
    cRGBABlock::CopyPixelsTo(source, destination);
    const cMultiColorReplacerValue value = mReplacers->Value();
    // The first applicable replacer of each source colour, looked up by colour: a learned list holds up to a thousand.
    std::unordered_map<uint32_t, uint32_t> table;
    // The table keeps the first entry for a colour and ignores later ones, so the order of the
    // list decides between replacers with the same source.
    for (int32_t i = 0; i < value.Count(); ++i) {
        const cColorReplacerValue& replacer = *value.At(i);
        if (replacer.IsApplicable())
            table.emplace(replacer.SourceColor(), replacer.DestinationAt(0));
    }
    if (table.empty())
        return;
    // The loops take the destination's size; a source smaller than it (never the case in a stack) is read only
    // where it has pixels.
    const int32_t width = destination->Width() < source->Width() ? destination->Width() : source->Width();
    const int32_t height = destination->Height() < source->Height() ? destination->Height() : source->Height();
    // Neighbouring pixels mostly share their colour: the last answer is kept.
    uint32_t lastPixel = 0;
    bool lastFound = false;
    uint32_t lastDestination = 0;
    bool haveLast = false;
    for (int32_t y = 0; y < height; ++y) {
        const cRGBAPixel* in = source->Row(y);
        cRGBAPixel* out = destination->Row(y);
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t a = in[x].a;
            // Without this a transparent pixel would read as opaque black and be caught by a
            // replacer for black.
            if (a == 0)
                continue;
            // The kept answer is compared by the whole stored value, alpha included, because equal
            // colour bytes at another alpha stand for another straight colour.
            const uint32_t pixel = MultiReplacerPixel(in[x]);
            if (!haveLast || pixel != lastPixel) {
                lastPixel = pixel;
                const auto found = table.find(StraightOpaqueColor(pixel));
                lastFound = found != table.end();
                if (lastFound)
                    lastDestination = found->second;
                haveLast = true;
            }
            if (!lastFound)
                continue;
            // The destination's own alpha byte is dropped; the pixel's alpha is used in both
            // branches.
            const uint32_t r = (lastDestination >> 16) & 0xFF;
            const uint32_t g = (lastDestination >> 8) & 0xFF;
            const uint32_t b = lastDestination & 0xFF;
            if (a == 255) {
                out[x] = cRGBAPixel{uint8_t(b), uint8_t(g), uint8_t(r), 255};
            } else {
                out[x] = cRGBAPixel{MultiReplacerPremultiplied(b, a), MultiReplacerPremultiplied(g, a),
                                    MultiReplacerPremultiplied(r, a), uint8_t(a)};
            }
        }
    }
}

// Stores the pointer without taking ownership; null clears it.
void SetMultiColorReplacerProbe(cFSFMultiColorReplacer& filter, cFilterStackMetaMultiColorReplacer* probe) {
    filter.mProbe = probe;
}

} // namespace nFilterStack
