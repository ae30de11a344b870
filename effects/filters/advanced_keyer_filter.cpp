/*
 * Builds the keyer's tree of parameters and renders frames through it. Render makes one pass for a
 * whole frame or two for fields, and RenderFrame does a pass: the destination holds the sharp
 * picture with straight alpha, while a blurred copy in the context's work image is keyed by
 * BuildMatte. BuildMatte starts from KeyMatte and reads the adjustments at the filter's current
 * time, so SetTime has to come before a pass. The context's work image and mask and the curve in
 * mCurve are overwritten by a pass that keys, so two renders cannot share them at once.
 */
#include "effects/filters/advanced_keyer_filter.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "config/localisation.h"
#include "effects/engines/chroma_eraser.h"
#include "effects/engines/chroma_key_mask.h"
#include "effects/engines/lut.h"
#include "effects/filters/filter_anatomy.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/parameter_color.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_group.h"
#include "effects/params/parameter_histogram.h"
#include "effects/params/parameter_integer.h"
#include "image/fast_gauss.h"
#include "image/mask_block.h"
#include "image/mask_morphology.h"
#include "image/pixel_conversion.h"
#include "image/rgba_block.h"

namespace nFilterStack {

namespace {

constexpr uint32_t kTextKeyerName = 42200;
constexpr uint32_t kTextKeyerShowResult = 42205;
constexpr uint32_t kTextKeyerShowSource = 42206;
constexpr uint32_t kTextKeyerShowMatte = 42207;
constexpr uint32_t kTextKeyerDisplay = 42210;
constexpr uint32_t kTextKeyerPages = 42211;
constexpr uint32_t kTextKeyerKeyPage = 42215;
constexpr uint32_t kTextKeyerMattePage = 42216;
constexpr uint32_t kTextKeyerSpillPage = 42217;
constexpr uint32_t kTextKeyerModel = 42220;
constexpr uint32_t kTextKeyerModelRGB = 42221;
constexpr uint32_t kTextKeyerModelYUV = 42222;
constexpr uint32_t kTextKeyerModelHSL = 42223;
// Red, green, blue; Y, U, V; hue, saturation, lightness.
constexpr uint32_t kTextKeyerFirstBand = 42225;
// The nine band names before this take the ids 42225 to 42233, because the constructor adds model
// * 3 + channel to the first one.
constexpr uint32_t kTextKeyerLevels = 42235;
constexpr uint32_t kTextKeyerChoke = 42236;
constexpr uint32_t kTextKeyerFeatherX = 42237;
constexpr uint32_t kTextKeyerFeatherY = 42238;
constexpr uint32_t kTextKeyerGain = 42239;
constexpr uint32_t kTextKeyerOffset = 42240;
constexpr uint32_t kTextKeyerShrink = 42241;
constexpr uint32_t kTextKeyerSpill = 42245;
constexpr uint32_t kTextKeyerDisplayTip = 42250;
constexpr uint32_t kTextKeyerPagesTip = 42251;
constexpr uint32_t kTextKeyerModelTip = 42252;
constexpr uint32_t kTextKeyerPickerTip = 42253;
constexpr uint32_t kTextKeyerBandTip = 42255;
constexpr uint32_t kTextKeyerLevelsTip = 42260;
constexpr uint32_t kTextKeyerChokeTip = 42261;
constexpr uint32_t kTextKeyerFeatherXTip = 42262;
constexpr uint32_t kTextKeyerFeatherYTip = 42263;
constexpr uint32_t kTextKeyerGainTip = 42264;
constexpr uint32_t kTextKeyerOffsetTip = 42265;
constexpr uint32_t kTextKeyerShrinkTip = 42266;
constexpr uint32_t kTextKeyerSpillPickerTip = 42270;
constexpr uint32_t kTextKeyerSpillTip = 42271;
constexpr uint32_t kTextKeyerPercent = 1050;

constexpr int32_t kKeyerTabsStyle = 8;
constexpr int32_t kKeyerModelStyle = 3;
constexpr int32_t kKeyerSectionStyle = 2;
// The band editors' strips, by model and channel: red, green, blue; plain, U, V; hue, saturation, plain.
constexpr int32_t kKeyerBandStyles[3][3] = {{30, 31, 32}, {33, 34, 35}, {37, 36, 33}};
constexpr int32_t kKeyerHueStyle = 37;
constexpr int32_t kKeyerPickerModels[3] = {kColorModelRGB, kColorModelYUV, kColorModelHSL};

constexpr double kKeyerGain = 100.0;
// Both radii of the blur on the work image. Only the matte is taken from that image, so this
// softens the decision what to key and not the picture.
constexpr double kKeyerWorkBlur = 1.5;

// The level curve of a levels value: point i at (input i / 255, output i / 255) for the points in use.
void KeyerCurvePoints(const cHistogram& levels, int32_t& count, double x[cHistogram::kLevelCount],
                      double y[cHistogram::kLevelCount]) {
    // The mode serves as the number of points. There are at least two, so the curve has both ends,
    // and the upper limit keeps the loop inside the callers' arrays.
    count = std::clamp(levels.Mode(), 2, int32_t(cHistogram::kLevelCount));
    for (int32_t i = 0; i < count; ++i) {
        x[i] = levels.InputLevel(i) / 255.0;
        y[i] = levels.OutputLevel(i) / 255.0;
    }
}

bool KeyerSameSize(const cRGBABlock& image, const cMask16Block& mask) {
    return mask.HasSamples() && mask.mWidth == image.Width() && mask.mHeight == image.Height();
}

} // namespace

const cGUID& cFSFChromaKeyer::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("6734821c-c806-11d7-97d9-00105aafaaab");
    return id;
}

const cGUID& cFSFChromaKeyer::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("67355b7e-c806-11d7-8248-00105aafaaab");
    return id;
}

void cFSFChromaKeyer::Register() {
    RegisterFilterClassAndBin<cFSFChromaKeyer>(cWString(u"AdvancedKeyer"));
}

// Both tolerances are 0.5, so the core is the single point 127.5 on the byte scale. No byte hits
// it: 127 and 128 reach 252 of 255, and even grey 128 keeps a little of its matte.
cColorChannelRange cFSFChromaKeyer::DefaultBand() {
    cColorChannelRange band;
    band.softnessIn = 0.3;
    band.toleranceIn = 0.5;
    band.toleranceOut = 0.5;
    band.softnessOut = 0.7;
    band.active = true;
    return band;
}

// Only mDisplay and mPages are added to the filter itself; the other parameters hang below mPages.
// The model groups are added in the order of kModelRGB, kModelYUV and kModelHSL, because the value
// of mModel later picks the row of mBands to key with.
cFSFChromaKeyer::cFSFChromaKeyer(cFilterStack* stack)
    : cFilter(stack, cWString(u"AdvancedKeyer"), GetLocalizedText(kTextKeyerName), true) {
    cValueArray<int32_t> displayValues;
    cWStringList displayNames;
    displayValues.Append(kDisplayResult);
    displayNames.Append(GetLocalizedText(kTextKeyerShowResult));
    displayValues.Append(kDisplaySource);
    displayNames.Append(GetLocalizedText(kTextKeyerShowSource));
    displayValues.Append(kDisplayMatte);
    displayNames.Append(GetLocalizedText(kTextKeyerShowMatte));
    mDisplay = new cParameterEnum<eCKDisplay>(this, GetLocalizedText(kTextKeyerDisplay), kDisplayResult, displayValues,
                                              displayNames, 0, GetLocalizedText(kTextKeyerDisplayTip));
    AddParameter(mDisplay);
    mPages = new cParameterGroupEnum(this, GetLocalizedText(kTextKeyerPages), 0, kKeyerTabsStyle,
                                     GetLocalizedText(kTextKeyerPagesTip));
    AddParameter(mPages);

    const cColorChannelRange band = DefaultBand();
    auto newBand = [&](uint32_t name, int32_t style, uint32_t tip) {
        return new cParameterColorChannelRange(this, GetLocalizedText(name), &band, false, style,
                                               GetLocalizedText(tip));
    };

    // The key page: the colour model's bands.
    mKeyPage = new cParameterGroup(this, GetLocalizedText(kTextKeyerKeyPage), kKeyerSectionStyle, cWString());
    mPages->Add(mKeyPage);
    mModel = new cParameterGroupEnum(this, GetLocalizedText(kTextKeyerModel), kModelRGB, kKeyerModelStyle,
                                     GetLocalizedText(kTextKeyerModelTip));
    mKeyPage->Add(mModel);
    const uint32_t modelNames[3] = {kTextKeyerModelRGB, kTextKeyerModelYUV, kTextKeyerModelHSL};
    for (int32_t model = 0; model < 3; ++model) {
        mModelGroups[model] =
            new cParameterGroup(this, GetLocalizedText(modelNames[model]), kKeyerSectionStyle, cWString());
        mModel->Add(mModelGroups[model]);
        mPickers[model] = new cParameterColorRangePicker(this, 0, GetLocalizedText(kTextKeyerPickerTip));
        mModelGroups[model]->Add(mPickers[model]);
        for (int32_t i = 0; i < 3; ++i) {
            // The name id counts on through the models: model 1, channel 2 gives 42225 + 5 =
            // 42230.
            mBands[model][i] = newBand(kTextKeyerFirstBand + uint32_t(model * 3 + i), kKeyerBandStyles[model][i],
                                       kTextKeyerBandTip);
            mModelGroups[model]->Add(mBands[model][i]);
        }
    }

    // The matte page.
    mMattePage = new cParameterGroup(this, GetLocalizedText(kTextKeyerMattePage), kKeyerSectionStyle, cWString());
    mPages->Add(mMattePage);
    mLevels = new cParameterHistogram(this, GetLocalizedText(kTextKeyerLevels), cHistogram(), false, 0,
                                      GetLocalizedText(kTextKeyerLevelsTip));
    mMattePage->Add(mLevels);
    // Choke, shrink and the two feathers are made alike: they start at 0, which switches their
    // effect off, and are held within 0 to 100.
    auto radius = [this](uint32_t name, uint32_t tip) {
        return new cParameterBoundedDouble(this, GetLocalizedText(name), 0.0, 0.0, 100.0, false, 0, 0,
                                           GetLocalizedText(tip), cWString(), 1.0);
    };
    mChoke = radius(kTextKeyerChoke, kTextKeyerChokeTip);
    mMattePage->Add(mChoke);
    mShrink = radius(kTextKeyerShrink, kTextKeyerShrinkTip);
    mMattePage->Add(mShrink);
    mFeatherX = radius(kTextKeyerFeatherX, kTextKeyerFeatherXTip);
    mMattePage->Add(mFeatherX);
    mFeatherY = radius(kTextKeyerFeatherY, kTextKeyerFeatherYTip);
    mMattePage->Add(mFeatherY);
    mGain = new cParameterBoundedDouble(this, GetLocalizedText(kTextKeyerGain), kKeyerGain, 0.0, 10000.0, false, 0, 0,
                                        GetLocalizedText(kTextKeyerGainTip), GetLocalizedText(kTextKeyerPercent), 1.0);
    mMattePage->Add(mGain);
    mOffset = new cParameterBoundedInteger(this, GetLocalizedText(kTextKeyerOffset), 0, 0, 255, false, 0, 0,
                                           GetLocalizedText(kTextKeyerOffsetTip), cWString());
    mMattePage->Add(mOffset);

    // The spill page.
    mSpillPage = new cParameterGroup(this, GetLocalizedText(kTextKeyerSpillPage), kKeyerSectionStyle, cWString());
    mPages->Add(mSpillPage);
    mPickers[3] = new cParameterColorRangePicker(this, 0, GetLocalizedText(kTextKeyerSpillPickerTip));
    mSpillPage->Add(mPickers[3]);
    mSpill = newBand(kTextKeyerSpill, kKeyerHueStyle, kTextKeyerSpillTip);
    mSpillPage->Add(mSpill);

    // The pickers are given the band pointers, so this has to wait until the last band, mSpill,
    // exists.
    BindPickers();

    const cHistogram levels;
    int32_t count = 0;
    double x[cHistogram::kLevelCount];
    double y[cHistogram::kLevelCount];
    KeyerCurvePoints(levels, count, x, y);
    nImage8::CreateTransferFunction(mCurve, 6, count, x, y);
}

cFSFChromaKeyer::~cFSFChromaKeyer() = default;

// The new filter sits on the same stack with default settings; no values are carried over here.
// The result is null when the memory for the object cannot be had.
cFilter* cFSFChromaKeyer::NewInstance() {
    return new (std::nothrow) cFSFChromaKeyer(Stack());
}

void cFSFChromaKeyer::BindPickers() {
    for (int32_t model = 0; model < 3; ++model) {
        mPickers[model]->SetLinks(mBands[model][0], mBands[model][1], mBands[model][2]);
        mPickers[model]->SetColorModel(kKeyerPickerModels[model]);
    }
    mPickers[3]->SetLinks(mSpill, nullptr, nullptr);
    mPickers[3]->SetColorModel(kColorModelHSL);
}

void cFSFChromaKeyer::Reset() {
    cFilter::Reset();
    mDisplay->SetValue(kDisplayResult);
    mPages->SetValue(0);
    mModel->SetValue(kModelRGB);
    const cColorChannelRange band = DefaultBand();
    for (auto& bands : mBands)
        for (cParameterColorChannelRange* range : bands)
            range->SetValue(band);
    mSpill->SetValue(band);
    mLevels->SetValue(cHistogram());
    mChoke->SetValue(0.0);
    mShrink->SetValue(0.0);
    mFeatherX->SetValue(0.0);
    mFeatherY->SetValue(0.0);
    mGain->SetValue(kKeyerGain);
    mOffset->SetValue(0);
    BindPickers();
    // Told last, when the values and links are back, so a picker's listener does not meet a half
    // reset filter.
    for (cParameterColorRangePicker* picker : mPickers)
        picker->NotifyChanged(0);
}

void cFSFChromaKeyer::KeyMatte(const cRGBABlock& image, cMask16Block& matte, const cColorChannelRange& first,
                               const cColorChannelRange& second, const cColorChannelRange& third, int32_t model) {
    if (!image.HasPixels() || !KeyerSameSize(image, matte))
        return;
    // The three memberships are multiplied, so missing one band is enough to keep a pixel at
    // 65535.
    cRenderChromaKeyerMask(&matte, &image, &first, &second, &third, model);
}

// Each step works on the result of the one before, so their order is part of the look. With offset
// 10 and gain 200 a sample of 2286 becomes (2286 + 2550) x 2 = 9672; with the gain first it would
// be 4572 + 2550 = 7122.
void cFSFChromaKeyer::BuildMatte(const cRGBABlock& image, cMask16Block& matte, double pixelAspect) {
    if (!image.HasPixels() || !KeyerSameSize(image, matte))
        return;
    const int32_t model = std::clamp(mModel->Value(), 0, 2);
    KeyMatte(image, matte, mBands[model][0]->Value(), mBands[model][1]->Value(), mBands[model][2]->Value(), model);
    const int32_t width = matte.mWidth;
    const int32_t height = matte.mHeight;
    // Applies a change to the samples in place and narrows the result to 16 bits, so a change has
    // to return 0 to 65535; anything beyond would wrap round.
    auto eachSample = [&](auto&& change) {
        for (int32_t y = 0; y < height; ++y) {
            uint16_t* row = matte.Row(y);
            for (int32_t x = 0; x < width; ++x)
                row[x] = uint16_t(change(row[x]));
        }
    };

    // The offset is on the byte scale and is multiplied by 255, so the largest one adds 65025,
    // just short of 65535: a wholly keyed pixel of alpha 255 comes back at 253. The cap stops a
    // kept sample from wrapping round to a low one.
    const int32_t offset = mOffset->Value();
    if (offset != 0)
        eachSample([&](int32_t v) { return std::min(v + offset * 255, 65535); });
    // In percent, and applied at 100 too, where it changes nothing. At the limit of 10000 a full
    // sample becomes 6553500 before the cap, which still fits in 32 bits.
    const double gain = mGain->Value();
    eachSample([&](int32_t v) { return std::min(int32_t(std::trunc(v * gain / 100)), 65535); });

    int32_t count = 0;
    double x[cHistogram::kLevelCount];
    double y[cHistogram::kLevelCount];
    KeyerCurvePoints(mLevels->Value(), count, x, y);
    // A second try for when the constructor got no curve. If there is still none, the levels are
    // left out and the other steps go on.
    if (!mCurve)
        nImage8::CreateTransferFunction(mCurve, 6, count, x, y);
    if (mCurve) {
        mCurve->SetPoints(count, x, y);
        // The curve is evaluated once for each of the 65536 possible samples and the mask is then
        // changed by lookup. The clamp keeps an entry valid should the curve leave 0 to 1.
        std::vector<int32_t> table(65536);
        for (int32_t v = 0; v < 65536; ++v)
            table[size_t(v)] = std::clamp(int32_t(std::trunc(mCurve->Evaluate(v / 65535.0) * 65535)), 0, 65535);
        nRender8::ApplyLUTMask16(&matte, table.data());
    }

    // Widening the removed area of the inverted matte narrows the kept area of the real one. The
    // step is skipped at 0 because the radius is the shrink plus 1 and would still move the edge.
    const double shrink = mShrink->Value();
    if (shrink != 0) {
        cMask16Block inverted(width, height, 0);
        if (inverted.HasSamples()) {
            for (int32_t row = 0; row < height; ++row)
                for (int32_t column = 0; column < width; ++column)
                    inverted.Row(row)[column] = uint16_t(65535 - matte.Row(row)[column]);
            // The second radius is divided by the aspect: shrink 4 at aspect 2 gives 5 and 2.5. An
            // aspect of 0 or less counts as 1, which also rules out a division by zero.
            const double aspect = pixelAspect > 0 ? pixelAspect : 1.0;
            DilateMask16(&inverted, &matte, shrink + 1, (shrink + 1) / aspect, kDilateWeighted);
            eachSample([](int32_t v) { return 65535 - v; });
        }
    }

    // The matte is multiplied by a blurred copy of itself, so samples can only fall. Near an edge
    // a full sample whose blurred value is 32768 drops to 32768; a full sample with a full blurred
    // value stays, and 0 stays 0.
    const double choke = mChoke->Value();
    if (choke != 0) {
        cMask16Block blurred(width, height, 0);
        if (blurred.HasSamples()) {
            for (int32_t row = 0; row < height; ++row)
                std::copy_n(matte.Row(row), width, blurred.Row(row));
            { nImage8::cFastGaussMask blur(&blurred, choke, choke, nImage8::cFastGauss2::kBorderExtend); }
            // The largest product, 65535 x 65535 = 4294836225, fits in 32 bits only because the
            // arithmetic is unsigned.
            for (int32_t row = 0; row < height; ++row) {
                uint16_t* out = matte.Row(row);
                const uint16_t* soft = blurred.Row(row);
                for (int32_t column = 0; column < width; ++column)
                    out[column] = uint16_t(uint32_t(out[column]) * soft[column] / 65535);
            }
        }
    }

    // This blur changes the matte itself, so unlike the choke it also raises samples on the
    // removed side of an edge.
    const double featherX = mFeatherX->Value();
    const double featherY = mFeatherY->Value();
    if (featherX != 0 || featherY != 0)
        nImage8::cFastGaussMask blur(&matte, featherX, featherY, nImage8::cFastGauss2::kBorderExtend);
}

// The order matters: the matte scales the alpha and the spill is taken out while the colours are
// still straight, and only then are they multiplied by the new alpha.
bool cFSFChromaKeyer::RenderFrame(const cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    // Outside a preview the display setting is ignored, so a final render cannot come out as a
    // matte.
    const int32_t display = context.Preview != 0 ? mDisplay->Value() : kDisplayResult;
    if (display == kDisplaySource) {
        source->CopyRectTo(0, 0, destination, 0, 0, destination->Width(), destination->Height());
        return true;
    }
    cRGBABlock* work = context.WorkImage();
    cMask16Block* matte = context.WorkMask();
    // One width and height index all four images below, so their sizes have to agree.
    if (work == nullptr || matte == nullptr || !work->HasPixels() || !KeyerSameSize(*work, *matte) ||
        work->Width() != source->Width() || work->Height() != source->Height() ||
        destination->Width() != source->Width() || destination->Height() != source->Height())
        return false;
    const int32_t count = source->Width() * source->Height();
    UnpremultiplySpan(source->Pixels(), destination->Pixels(), count);
    // The sizes are equal, so this copies the source without scaling. The destination already has
    // its own pixels and is not touched by the blur that follows.
    source->ScaleBilinearTo(0, work, 0, 0, 0, work->Width(), work->Height(), 0);
    { nImage8::cFastGauss2 blur(work, kKeyerWorkBlur, kKeyerWorkBlur, nImage8::cFastGauss2::kBorderExtend, false); }
    BuildMatte(*work, *matte, context.PixelAspect);

    const int32_t width = destination->Width();
    for (int32_t y = 0; y < destination->Height(); ++y) {
        cRGBAPixel* row = destination->Pixels() + int64_t(y) * width;
        const uint16_t* m = matte->Row(y);
        for (int32_t x = 0; x < width; ++x) {
            cRGBAPixel& p = row[x];
            if (display == kDisplayMatte) {
                // The source's alpha is multiplied in, so a transparent area shows black even
                // where the matte keeps it.
                const uint8_t q = uint8_t(uint32_t(m[x]) * p.a / 65535);
                p = cRGBAPixel{q, q, q, 255};
            } else if (p.a != 0) {
                // A matte of 2286 on an opaque pixel gives 2286 x 255 / 65535 = 8.9, cut to 8.
                p.a = uint8_t(uint32_t(m[x]) * p.a / 65535);
            }
        }
    }
    if (display == kDisplayMatte)
        return true;
    const cColorChannelRange spill = mSpill->Value();
    if (spill.active)
        nRender8::RenderChromaEraser(destination, destination, spill, false);
    PremultiplySpanInPlace(destination->Pixels(), count);
    return true;
}

void cFSFChromaKeyer::Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    if (source == nullptr || destination == nullptr || !source->HasPixels() || !destination->HasPixels())
        return;
    if (context.FieldMode != 1 && context.FieldMode != 2) {
        RenderFrame(source, destination, context);
    } else {
        // The context's work image is taken inside each field's render, so the fields go through images of their
        // own.
        cRGBABlock field(source->Width(), source->Height());
        cRGBABlock keyed(source->Width(), source->Height());
        if (!field.HasPixels() || !keyed.HasPixels())
            return;
        const int32_t first = context.FieldMode;
        for (int32_t pass = 0; pass < 2; ++pass) {
            const int32_t which = pass == 0 ? first : (first == 1 ? 2 : 1);
            // The second field lies half a frame later, so keyed parameters take new values for
            // it: frame 0 renders its fields at 0 and 0.5.
            if (pass == 1)
                SetTime(context.Frame + 0.5);
            source->DeinterlaceTo(which, &field, 0);
            if (RenderFrame(&field, &keyed, context))
                keyed.DeinterlaceTo(0, destination, which);
        }
    }
    // Listeners of the levels parameter can look at the finished picture during this call;
    // afterwards the parameter no longer holds it.
    mLevels->PublishImage(destination);
}

} // namespace nFilterStack
