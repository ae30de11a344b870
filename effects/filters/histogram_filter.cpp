/*
 * Applies tone curves to a picture through four tables of 256 entries, for red, green, blue and
 * alpha. The constructor builds the curve parameters and, under the same tab and channel indices,
 * the functions that are evaluated for them. RenderInPlace calls BuildTables, which copies the
 * parameter values into those functions and then samples Combined for every entry. Combined sees
 * the values of the last such copy, not the parameters themselves.
 */
#include "effects/filters/histogram_filter.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "config/localisation.h"
#include "effects/engines/lut.h"
#include "effects/filters/filter_anatomy.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/parameter_group.h"
#include "effects/params/parameter_histogram.h"
#include "effects/params/parameter_tonal_range.h"
#include "effects/values/histogram_levels.h"
#include "image/pixel_conversion.h"
#include "image/rgba_block.h"

namespace nFilterStack {

namespace {

constexpr uint32_t kTextHistogramName = 42000;
constexpr uint32_t kTextHistogramTabs = 42010;
// The tab index is added to this id and to the matching tip id, so 42015 to 42018 and 42055 to
// 42058 are in use. The curve names likewise take 42020 to 42024, by channel.
constexpr uint32_t kTextHistogramTabChannels = 42015;
constexpr uint32_t kTextHistogramCurves = 42020;
constexpr uint32_t kTextHistogramCurveTip = 42050;
constexpr uint32_t kTextHistogramRangesTip = 42051;
constexpr uint32_t kTextHistogramTabChannelsTip = 42055;
constexpr uint32_t kTextHistogramTabsTip = 42059;
constexpr int32_t kHistogramTabStyle = 8;
constexpr int32_t kHistogramFirstCurveStyle = 25;
// Both midtone limits are 0.5, so by default the midtone weight is a single peak there, with
// shadows fading out below it and highlights coming in above.
constexpr cSMHRange kHistogramRanges{0.0, 0.5, 0.5, 1.0};

void SetHistogramCurvePoints(nImage8::cTransferFunctionBase& function, const cHistogram& levels) {
    int32_t count = 0;
    double x[cHistogram::kLevelCount];
    double y[cHistogram::kLevelCount];
    LevelCurvePoints(levels, count, x, y);
    function.SetPoints(count, x, y);
}

} // namespace

const cGUID& cFSFHistogram::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("672ece26-c806-11d7-8167-00105aafaaab");
    return id;
}

const cGUID& cFSFHistogram::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("672fc79a-c806-11d7-8ca8-00105aafaaab");
    return id;
}

void cFSFHistogram::Register() {
    RegisterFilterClassAndBin<cFSFHistogram>(cWString(u"Histogram"));
}

// The order of creation fixes the indices: the loops must follow the kTab and kChannel constants.
// The filter itself gets two parameters, the tabs and the range group; the curves hang below the
// tabs through the channel groups.
cFSFHistogram::cFSFHistogram(cFilterStack* stack)
    : cFilter(stack, cWString(u"Histogram"), GetLocalizedText(kTextHistogramName), true) {
    mTabs = new cParameterGroupEnum(this, GetLocalizedText(kTextHistogramTabs), 0, kHistogramTabStyle,
                                    GetLocalizedText(kTextHistogramTabsTip));
    AddParameter(mTabs);
    const cHistogram identity;
    for (int32_t t = 0; t < 4; ++t) {
        mChannels[t] =
            new cParameterGroupEnum(this, GetLocalizedText(kTextHistogramTabChannels + uint32_t(t)), 0,
                                    kHistogramTabStyle, GetLocalizedText(kTextHistogramTabChannelsTip + uint32_t(t)));
        mTabs->Add(mChannels[t]);
        for (int32_t c = 0; c < 5; ++c) {
            mCurves[t][c] =
                new cParameterHistogram(this, GetLocalizedText(kTextHistogramCurves + uint32_t(c)), identity, false,
                                        kHistogramFirstCurveStyle + c, GetLocalizedText(kTextHistogramCurveTip));
            mChannels[t]->Add(mCurves[t][c]);
        }
    }
    mRangeGroup = new cParameterGroup(this, GetLocalizedText(kTextHistogramTabs), 0, cWString());
    AddParameter(mRangeGroup);
    mRanges = new cParameterSMHRange(this, GetLocalizedText(kTextHistogramTabs), kHistogramRanges, false, 0,
                                     GetLocalizedText(kTextHistogramRangesTip));
    mRangeGroup->Add(mRanges);

    // Combined dereferences the holders without a check, so all 3 weights and 20 curves must exist
    // from here on. BuildTables later changes their values and does not replace the objects.
    const cSMHRange r = mRanges->Value();
    mWeights[0].Set(new nImage8::cTransferFunctionShadowRange(r.shadows, r.midtonesMin));
    mWeights[1].Set(new nImage8::cTransferFunctionMidToneRange(r.shadows, r.midtonesMin, r.midtonesMax, r.highlights));
    mWeights[2].Set(new nImage8::cTransferFunctionHighlightRange(r.midtonesMax, r.highlights));
    for (int32_t t = 0; t < 4; ++t)
        for (int32_t c = 0; c < 5; ++c) {
            mFunctions[t][c].Set(new nImage8::cTransferFunctionSpline(0, nullptr, nullptr));
            SetHistogramCurvePoints(*mFunctions[t][c].Get(), mCurves[t][c]->Value());
        }
}

cFSFHistogram::~cFSFHistogram() = default;

cFilter* cFSFHistogram::NewInstance() {
    // The new filter shares the stack but starts with default settings, not with a copy of these.
    // The result is null if there is no memory for the object.
    return new (std::nothrow) cFSFHistogram(Stack());
}

void cFSFHistogram::Reset() {
    cFilter::Reset();
    for (auto& tab : mCurves)
        for (cParameterHistogram* curve : tab) {
            curve->SetValue(cHistogram());
            curve->SetShowFlag(true);
        }
    mRanges->SetValue(kHistogramRanges);
}

double cFSFHistogram::Combined(int32_t channel, double x) const {
    // The tone weights are read at the master curve's output y, not at x. If the master lifts 0.2
    // to 0.6, the default ranges treat the tone as midtone and highlight, no longer as shadow.
    // With y at 0.25, the shadows and midtones curves count half each.
    const double y = mFunctions[kTabMaster][channel]->Evaluate(x);
    const double shadows = mWeights[0]->Evaluate(y) * mFunctions[kTabShadows][channel]->Evaluate(y);
    const double midtones = mWeights[1]->Evaluate(y) * mFunctions[kTabMidtones][channel]->Evaluate(y);
    const double highlights = mWeights[2]->Evaluate(y) * mFunctions[kTabHighlights][channel]->Evaluate(y);
    return shadows + midtones + highlights;
}

void cFSFHistogram::BuildTables(int32_t* red, int32_t* green, int32_t* blue, int32_t* alpha) {
    const cSMHRange r = mRanges->Value();
    mWeights[0]->SetRange2(r.shadows, r.midtonesMin);
    mWeights[1]->SetParameters(r.shadows, r.midtonesMin, r.midtonesMax, r.highlights);
    mWeights[2]->SetRange2(r.midtonesMax, r.highlights);
    for (int32_t t = 0; t < 4; ++t)
        for (int32_t c = 0; c < 5; ++c)
            SetHistogramCurvePoints(*mFunctions[t][c].Get(), mCurves[t][c]->Value());
    // Unordered ranges can carry a sum of weights past 1: the entries are held to bytes.
    auto entry = [](double v) { return std::clamp(int32_t(std::trunc(v * 255)), 0, 255); };
    // Entries are truncated, not rounded, so even identity curves can give i - 1 where the product
    // falls just short of i.
    for (int32_t i = 0; i < 256; ++i) {
        const double x = i / 255.0;
        // Luma acts after each colour channel's own curves.
        red[i] = entry(Combined(kChannelLuma, Combined(kChannelRed, x)));
        green[i] = entry(Combined(kChannelLuma, Combined(kChannelGreen, x)));
        blue[i] = entry(Combined(kChannelLuma, Combined(kChannelBlue, x)));
        // Alpha passes through its own curves alone; the luma curves do not touch it.
        alpha[i] = entry(Combined(kChannelAlpha, x));
    }
}

void cFSFHistogram::RenderInPlace(cRGBABlock* image, cFilterRenderContext& context) {
    (void)context;
    if (image == nullptr || !image->HasPixels())
        return;
    // The capture is handed over before the tables are applied, so the editor's histogram shows
    // the input and not the result.
    if (cRGBABlock* captured = CapturedSource()) {
        // Both selections index arrays, so they are held to the array bounds. Every tab keeps a
        // channel selection of its own, which is why the tab has to be known first.
        const int32_t tab = std::clamp(mTabs->Value(), 0, 3);
        const int32_t channel = std::clamp(mChannels[tab]->Value(), 0, 4);
        mCurves[tab][channel]->PublishImage(captured);
    }
    int32_t red[256], green[256], blue[256], alpha[256];
    BuildTables(red, green, blue, alpha);
    const int32_t count = int32_t(int64_t(image->Width()) * image->Height());
    // The curves are meant for straight colours. Multiplying back afterwards uses the new alpha,
    // so an alpha curve also scales the stored colours.
    UnpremultiplySpan(image->Pixels(), image->Pixels(), count);
    nRender8::ApplyLUT(image, red, green, blue, alpha);
    PremultiplySpanInPlace(image->Pixels(), count);
}

} // namespace nFilterStack
