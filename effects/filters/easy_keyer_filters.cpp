/*
 * Builds the parameter sets of the two easy keyers and renders both through one routine,
 * RenderEasyKey. Each Render copies its parameter values into locals and hands over two callbacks:
 * one fills the key mask from the blurred picture, the other may treat the keyed colour before it
 * is premultiplied again. The scratch mask and picture come from the render context, not from the
 * filters. The constructors create the parameters first and then link the pickers to the bands
 * they fill; Reset puts the default values back, and the links are set in the constructors alone.
 */
#include "effects/filters/easy_keyer_filters.h"

#include <cstring>
#include <functional>

#include "config/localisation.h"
#include "effects/bins/bin.h"
#include "effects/engines/chroma_eraser.h"
#include "effects/engines/chroma_key_mask.h"
#include "effects/filters/filter_anatomy.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/parameter_color.h"
#include "effects/params/parameter_group.h"
#include "image/fast_gauss.h"
#include "image/mask_block.h"
#include "image/pixel_conversion.h"
#include "image/rgba_block.h"

namespace nFilterStack {

namespace {

constexpr uint32_t kTextEasyChromaName = 42201;
constexpr uint32_t kTextEasyLumaName = 42202;
constexpr uint32_t kTextEasyShowResult = 42205;
constexpr uint32_t kTextEasyShowSource = 42206;
constexpr uint32_t kTextEasyShowMatte = 42207;
constexpr uint32_t kTextEasyDisplay = 42210;
constexpr uint32_t kTextEasySpill = 42217;
constexpr uint32_t kTextEasyHue = 42231;
constexpr uint32_t kTextEasySaturation = 42232;
constexpr uint32_t kTextEasyBrightness = 42233;
constexpr uint32_t kTextEasySpillHue = 42245;
constexpr uint32_t kTextEasyDisplayTip = 42250;
constexpr uint32_t kTextEasyPickerTip = 42253;
constexpr uint32_t kTextEasyRangeTip = 42255;
constexpr uint32_t kTextEasySpillPickerTip = 42270;
constexpr uint32_t kTextEasySpillHueTip = 42271;
constexpr uint32_t kTextEasySpillTip = 42272;
// Range editors: a plain strip, a saturation strip, a hue strip.
constexpr int32_t kEasyPlainRangeStyle = 33;
constexpr int32_t kEasySaturationRangeStyle = 36;
constexpr int32_t kEasyHueRangeStyle = 37;
// The blur of the copy the key is computed on.
constexpr double kEasyKeySoftening = 1.5;

// Values and names are appended in one loop, so entry i of one list belongs to entry i of the
// other. The order of the entries is the order of the choices. A new mode also needs a branch in
// RenderEasyKey, which leaves the destination as it was for a mode it does not know.
cParameterEnum<eEasyKeyerDisplay>* NewEasyDisplay(cFilter* filter) {
    cValueArray<int32_t> values;
    cWStringList names;
    const std::pair<eEasyKeyerDisplay, uint32_t> entries[] = {
        {kEasyKeyerResult, kTextEasyShowResult},
        {kEasyKeyerSource, kTextEasyShowSource},
        {kEasyKeyerMatte, kTextEasyShowMatte},
    };
    for (const auto& [value, text] : entries) {
        values.Append(value);
        names.Append(GetLocalizedText(text));
    }
    return new cParameterEnum<eEasyKeyerDisplay>(filter, GetLocalizedText(kTextEasyDisplay), kEasyKeyerResult, values,
                                                 names, 0, GetLocalizedText(kTextEasyDisplayTip));
}

cParameterColorChannelRange* NewEasyRange(cFilter* filter, uint32_t name, int32_t style, uint32_t tip) {
    const cColorChannelRange range = EasyKeyerDefaultRange();
    return new cParameterColorChannelRange(filter, GetLocalizedText(name), &range, false, style, GetLocalizedText(tip));
}

// The render both keyers share. The display mode counts only in the panel's preview. Source: the source copied.
// Result and matte: the key (0 keyed out, 65535 kept) is computed by keyOf into the work mask from the work image
// holding the source blurred by 1.5 pixels; the matte shows it as opaque grey scaled by the source alpha, the result
// takes it as the new alpha of the straight colour, which spillOf may then treat, and premultiplies again. Without a
// work image or mask the source passes unkeyed.
void RenderEasyKey(const cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context, int32_t display,
                   const std::function<void(cMask16Block* key, const cRGBABlock* blurred)>& keyOf,
                   const std::function<void(cRGBABlock* straight)>& spillOf) {
    // Each refusal leaves the destination as it was. A shared block is refused because the
    // destination is overwritten with straight colour before the source is copied for the blur, so
    // the key would be computed on the wrong pixels.
    if (source == nullptr || destination == nullptr || source == destination || !source->HasPixels() ||
        !destination->HasPixels() || source->Width() != destination->Width() ||
        source->Height() != destination->Height())
        return;
    const int32_t width = source->Width();
    const int32_t height = source->Height();
    const int32_t count = width * height;
    // A panel left on the matte or the source must not reach the applied render, so outside a
    // preview the mode is replaced by the result.
    const int32_t mode = context.Preview != 0 ? display : kEasyKeyerResult;
    if (mode == kEasyKeyerSource) {
        std::memcpy(destination->Pixels(), source->Pixels(), size_t(count) * sizeof(cRGBAPixel));
        return;
    }
    if (mode != kEasyKeyerResult && mode != kEasyKeyerMatte)
        return;
    cMask16Block* key = context.WorkMask();
    cRGBABlock* blurred = context.WorkImage();
    // The work buffers must have exactly the frame's size, so that the copy for the blur is one to
    // one and key and picture pair up sample by sample.
    if (key == nullptr || blurred == nullptr || !key->HasSamples() || key->mWidth != width || key->mHeight != height ||
        blurred->Width() != width || blurred->Height() != height) {
        std::memcpy(destination->Pixels(), source->Pixels(), size_t(count) * sizeof(cRGBAPixel));
        return;
    }
    // From here the destination holds straight colour with the source's alpha. The loop below
    // reads that alpha from it, so this has to come first.
    UnpremultiplySpan(source->Pixels(), destination->Pixels(), count);
    source->CopyScaledTo(0, blurred, 0);
    {
        // The inner block ends the blur object's life before keyOf reads the picture it works on.
        nImage8::cFastGauss2 soften(blurred, kEasyKeySoftening, kEasyKeySoftening, nImage8::cFastGauss2::kBorderExtend,
                                    false);
    }
    // The callback has to write a sample for every pixel, since the loop reads all of them
    // whatever the mask held before.
    keyOf(key, blurred);
    for (int32_t y = 0; y < height; ++y) {
        const uint16_t* k = key->Row(y);
        cRGBAPixel* out = destination->Row(y);
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t a = out[x].a;
            if (mode == kEasyKeyerMatte) {
                // The product fits 32 bits (at most 65535 x 255) and the division truncates. A key
                // of 32896 on alpha 255 gives 8388480 / 65535 = 128; on alpha 100 it gives 50.
                const uint8_t grey = uint8_t(k[x] * a / 65535u);
                out[x] = cRGBAPixel{grey, grey, grey, 255};
            } else if (a != 0) {
                // Only alpha takes the key; the colour stays straight until the end. Alpha 255
                // survives only a key of 65535, as 65534 already truncates to 254.
                out[x].a = uint8_t(k[x] * a / 65535u);
            }
        }
    }
    // An opaque grey is the same straight or premultiplied, so the matte is finished here and goes
    // past the spill step.
    if (mode == kEasyKeyerMatte)
        return;
    // The order matters: the premultiplication scales the treated colour by the keyed alpha, after
    // which it is no longer straight.
    spillOf(destination);
    PremultiplySpanInPlace(destination->Pixels(), count);
}

} // namespace

// The two tolerance points meet at 0.5, with 0.2 of softness on either side. The constructors and
// both Resets take their bands from here, which keeps a new and a reset keyer alike.
cColorChannelRange EasyKeyerDefaultRange() {
    cColorChannelRange range;
    range.softnessIn = 0.3;
    range.toleranceIn = 0.5;
    range.toleranceOut = 0.5;
    range.softnessOut = 0.7;
    range.active = true;
    return range;
}

// The mask may be larger than the image; samples beyond the image keep what they held. The weights
// 1, 4 and 2 add up to 7, so a grey of level v reads entry v and the index stays within 0 to 255;
// pure green gives 1020 / 7 = 145. Multiplying by 257 spreads a byte over 16 bits: entry 255
// becomes 65535 and the key 0, entry 128 becomes 32896 and the key 32639.
void BuildLumaKeyMask(cMask16Block* mask, const cRGBABlock* image, const cColorChannelRange& band) {
    if (mask == nullptr || image == nullptr || !mask->HasSamples() || !image->HasPixels() ||
        mask->mWidth < image->Width() || mask->mHeight < image->Height())
        return;
    uint8_t table[256];
    // The band is turned into 256 levels once, which leaves one lookup per pixel.
    band.BuildLevelTable(table);
    for (int32_t y = 0; y < image->Height(); ++y) {
        const cRGBAPixel* in = image->Row(y);
        uint16_t* out = mask->Row(y);
        for (int32_t x = 0; x < image->Width(); ++x)
            out[x] = uint16_t(65535u - table[(in[x].b + 4u * in[x].g + 2u * in[x].r) / 7u] * 257u);
    }
}

// ---- Easy chroma keyer

const cGUID& cFSFEasyChromaKeyer::StaticClassAUID() {
    // Parsed on the first call and kept, so the reference handed out stays valid for later
    // callers.
    static const cGUID id = cGUID::Parse("673b11e0-c806-11d7-9267-00105aafaaab");
    return id;
}

const cGUID& cFSFEasyChromaKeyer::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("673bec78-c806-11d7-9246-00105aafaaab");
    return id;
}

void cFSFEasyChromaKeyer::Register() {
    RegisterFilterClassAndBin<cFSFEasyChromaKeyer>(cWString(u"EasyChromaKeyer"));
}

// The order of the AddParameter calls is the order of the filter's parameters. The spill picker
// and the spill hue go into the spill group instead. Linking waits until the end because each
// picker is created before the bands it fills.
cFSFEasyChromaKeyer::cFSFEasyChromaKeyer(cFilterStack* stack)
    : cFilter(stack, cWString(u"EasyChromaKeyer"), GetLocalizedText(kTextEasyChromaName), true) {
    mDisplay = NewEasyDisplay(this);
    AddParameter(mDisplay);
    mPicker = new cParameterColorRangePicker(this, 0, GetLocalizedText(kTextEasyPickerTip));
    AddParameter(mPicker);
    mHue = NewEasyRange(this, kTextEasyHue, kEasyHueRangeStyle, kTextEasyRangeTip);
    AddParameter(mHue);
    mSaturation = NewEasyRange(this, kTextEasySaturation, kEasySaturationRangeStyle, kTextEasyRangeTip);
    AddParameter(mSaturation);
    mSpill =
        new cParameterGroupBool(this, GetLocalizedText(kTextEasySpill), false, 0, GetLocalizedText(kTextEasySpillTip));
    AddParameter(mSpill);
    mSpillPicker = new cParameterColorRangePicker(this, 0, GetLocalizedText(kTextEasySpillPickerTip));
    mSpill->Add(mSpillPicker);
    mSpillHue = NewEasyRange(this, kTextEasySpillHue, kEasyHueRangeStyle, kTextEasySpillHueTip);
    mSpill->Add(mSpillHue);
    // A colour picked on the canvas sets the hue and saturation bands; the spill picker sets the spill hue alone.
    mPicker->SetLinks(mHue, mSaturation, nullptr);
    mPicker->SetColorModel(kColorModelHSL);
    mSpillPicker->SetLinks(mSpillHue, nullptr, nullptr);
    mSpillPicker->SetColorModel(kColorModelHSL);
}

cFSFEasyChromaKeyer::~cFSFEasyChromaKeyer() = default;

cFilter* cFSFEasyChromaKeyer::NewInstance() {
    // The new filter is made for the same stack but starts from the defaults, without this one's
    // values. A failed allocation of the filter object yields null.
    return new (std::nothrow) cFSFEasyChromaKeyer(Stack());
}

// The base reset runs first, so the values set here are the ones that stand.
void cFSFEasyChromaKeyer::Reset() {
    cFilter::Reset();
    mDisplay->SetValue(kEasyKeyerResult);
    mHue->SetValue(EasyKeyerDefaultRange());
    mSaturation->SetValue(EasyKeyerDefaultRange());
    mSpill->SetValue(false);
    mSpillHue->SetValue(EasyKeyerDefaultRange());
}

void cFSFEasyChromaKeyer::Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    const cColorChannelRange hue = mHue->Value();
    const cColorChannelRange saturation = mSaturation->Value();
    const cColorChannelRange spill = mSpillHue->Value();
    // Spill removal needs both the group's switch and an active band; with either off the callback
    // leaves the colour as it is.
    const bool spillOn = mSpill->Value() && spill.active;
    RenderEasyKey(
        source, destination, context, mDisplay->Value(),
        [&](cMask16Block* key, const cRGBABlock* blurred) {
            // Creating the object is the whole step; nothing is called on it. The third band is
            // passed as null, so the key rests on hue and saturation.
            const cRenderChromaKeyerMask mask(key, blurred, &hue, &saturation, nullptr, kChromaKeyHSL);
        },
        [&](cRGBABlock* straight) {
            // The eraser gets one block as both input and output and so works in place.
            if (spillOn)
                nRender8::RenderChromaEraser(straight, straight, spill, false);
        });
}

// ---- Easy luma keyer

const cGUID& cFSFEasyLumaKeyer::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("673dc07a-c806-11d7-8286-00105aafaaab");
    return id;
}

const cGUID& cFSFEasyLumaKeyer::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("673eb552-c806-11d7-8676-00105aafaaab");
    return id;
}

void cFSFEasyLumaKeyer::Register() {
    const cWString name(u"EasyChromaKeyer");
    // The registered name is the chroma keyer's; the presets keep to a folder of their own.
    RegisterBinClass(0, StaticBinAUID(), name, [](const cGUID& binAUID, const cWString& binName) -> cBin* {
        return CreateFilterBinInFolder(binAUID, binName, cWString(u"EasyLumaKeyer"));
    });
    RegisterFilterClass(0, StaticClassAUID(), name, CreateFilterOfClass<cFSFEasyLumaKeyer>);
}

// All three parameters sit directly in the filter's list, without a group. The first two link
// slots stay empty because there is no hue or saturation band to fill.
cFSFEasyLumaKeyer::cFSFEasyLumaKeyer(cFilterStack* stack)
    : cFilter(stack, cWString(u"EasyChromaKeyer"), GetLocalizedText(kTextEasyLumaName), true) {
    mDisplay = NewEasyDisplay(this);
    AddParameter(mDisplay);
    mPicker = new cParameterColorRangePicker(this, 0, GetLocalizedText(kTextEasyPickerTip));
    AddParameter(mPicker);
    mBrightness = NewEasyRange(this, kTextEasyBrightness, kEasyPlainRangeStyle, kTextEasyRangeTip);
    AddParameter(mBrightness);
    // The picked colour's lightness sets the brightness band.
    mPicker->SetLinks(nullptr, nullptr, mBrightness);
    mPicker->SetColorModel(kColorModelHSL);
}

cFSFEasyLumaKeyer::~cFSFEasyLumaKeyer() = default;

cFilter* cFSFEasyLumaKeyer::NewInstance() {
    return new (std::nothrow) cFSFEasyLumaKeyer(Stack());
}

void cFSFEasyLumaKeyer::Reset() {
    cFilter::Reset();
    mDisplay->SetValue(kEasyKeyerResult);
    mBrightness->SetValue(EasyKeyerDefaultRange());
}

// The empty second callback leaves the straight colour alone, so the key changes nothing but alpha
// before the premultiplication. The band's active flag is not tested here; an inactive band goes
// to BuildLevelTable like any other.
void cFSFEasyLumaKeyer::Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    const cColorChannelRange band = mBrightness->Value();
    RenderEasyKey(
        source, destination, context, mDisplay->Value(),
        [&](cMask16Block* key, const cRGBABlock* blurred) { BuildLumaKeyMask(key, blurred, band); },
        [](cRGBABlock*) {});
}

} // namespace nFilterStack
