/*
 * Reworks a picture's alpha through a 16-bit mask and leaves the straight colours as they were.
 * The constructor builds the parameters and the tone curve; ProcessMatte reads them at the
 * filter's current time and changes the mask in place, step after step. Render unpremultiplies the
 * source into the destination, fills the context's work mask from the alpha, runs ProcessMatte
 * once for a frame or once per field, writes the mask back and premultiplies again. The passes
 * share mTone and the work mask, so they must run one after the other.
 */
#include "effects/filters/matte_control_filter.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "config/localisation.h"
#include "effects/engines/lut.h"
#include "effects/filters/filter_anatomy.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_histogram.h"
#include "effects/params/parameter_integer.h"
#include "effects/values/histogram_levels.h"
#include "image/fast_gauss.h"
#include "image/mask_block.h"
#include "image/mask_morphology.h"
#include "image/pixel_conversion.h"
#include "image/rgba_block.h"

namespace nFilterStack {

namespace {

constexpr uint32_t kTextMatteName = 42204;
constexpr uint32_t kTextMatteCurve = 42235;
constexpr uint32_t kTextMatteInner = 42236;
constexpr uint32_t kTextMatteBlurX = 42237;
constexpr uint32_t kTextMatteBlurY = 42238;
constexpr uint32_t kTextMatteGain = 42239;
constexpr uint32_t kTextMatteLift = 42240;
constexpr uint32_t kTextMatteChoke = 42241;
constexpr uint32_t kTextMatteCurveTip = 42260;
constexpr uint32_t kTextMatteInnerTip = 42261;
constexpr uint32_t kTextMatteBlurXTip = 42262;
constexpr uint32_t kTextMatteBlurYTip = 42263;
constexpr uint32_t kTextMatteGainTip = 42264;
constexpr uint32_t kTextMatteLiftTip = 42265;
constexpr uint32_t kTextMatteChokeTip = 42266;
constexpr uint32_t kTextMattePercent = 1050;
constexpr int32_t kMatteCurveStyle = 29;
// The editor's step of the radii: 0.1 as a single-precision number.
constexpr double kMatteStep = double(0.1f);

// The result of change is cut to 16 bits, so change has to keep it within 0 to 65535 itself: 65536
// would come back as 0.
template <class tChange> void EachMatteSample(cMask16Block& mask, tChange&& change) {
    for (int32_t y = 0; y < mask.mHeight; ++y) {
        uint16_t* row = mask.Row(y);
        for (int32_t x = 0; x < mask.mWidth; ++x)
            row[x] = uint16_t(change(int32_t(row[x])));
    }
}

} // namespace

const cGUID& cFSFMatteControl::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("6752c3e4-c806-11d7-91e2-00105aafaaab");
    return id;
}

const cGUID& cFSFMatteControl::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("675396c0-c806-11d7-9651-00105aafaaab");
    return id;
}

void cFSFMatteControl::Register() {
    RegisterFilterClassAndBin<cFSFMatteControl>(cWString(u"MatteControl"));
}

cFSFMatteControl::cFSFMatteControl(cFilterStack* stack)
    : cFilter(stack, cWString(u"MatteControl"), GetLocalizedText(kTextMatteName), true) {
    auto radius = [this](uint32_t label, uint32_t tip) {
        return new cParameterBoundedDouble(this, GetLocalizedText(label), 0.0, 0.0, 100.0, false, 0, 0,
                                           GetLocalizedText(tip), cWString(), kMatteStep);
    };
    mCurve = new cParameterHistogram(this, GetLocalizedText(kTextMatteCurve), cHistogram(), false, kMatteCurveStyle,
                                     GetLocalizedText(kTextMatteCurveTip));
    AddParameter(mCurve);
    mInnerSoftness = radius(kTextMatteInner, kTextMatteInnerTip);
    AddParameter(mInnerSoftness);
    mBlurX = radius(kTextMatteBlurX, kTextMatteBlurXTip);
    AddParameter(mBlurX);
    mBlurY = radius(kTextMatteBlurY, kTextMatteBlurYTip);
    AddParameter(mBlurY);
    mGain = new cParameterBoundedDouble(this, GetLocalizedText(kTextMatteGain), kDefaultGain, 0.0, 10000.0, false, 0, 0,
                                        GetLocalizedText(kTextMatteGainTip), GetLocalizedText(kTextMattePercent), 1.0);
    AddParameter(mGain);
    mLift = new cParameterBoundedInteger(this, GetLocalizedText(kTextMatteLift), 0, 0, 255, false, 0, 0,
                                         GetLocalizedText(kTextMatteLiftTip), cWString());
    AddParameter(mLift);
    mChoke = radius(kTextMatteChoke, kTextMatteChokeTip);
    AddParameter(mChoke);

    // mTone needs a polyline before the first ProcessMatte, which only replaces the points of the
    // existing one.
    int32_t count = 0;
    double x[cHistogram::kLevelCount];
    double y[cHistogram::kLevelCount];
    LevelCurvePoints(cHistogram(), count, x, y);
    mTone.Set(new nImage8::cTransferFunctionPolyLine(count, x, y));
}

cFSFMatteControl::~cFSFMatteControl() = default;

// The new filter shares the stack but starts with default settings. The result is null when there
// is no memory for the object.
cFilter* cFSFMatteControl::NewInstance() {
    return new (std::nothrow) cFSFMatteControl(Stack());
}

void cFSFMatteControl::Reset() {
    cFilter::Reset();
    mCurve->SetValue(cHistogram());
    mChoke->SetValue(0.0);
    mInnerSoftness->SetValue(0.0);
    mBlurX->SetValue(0.0);
    mBlurY->SetValue(0.0);
    mGain->SetValue(kDefaultGain);
    mLift->SetValue(0);
}

// Each step works on the result of the one before, so their order matters. With lift 10 and gain
// 50 a sample of 20000 becomes 22550 and then 11275; gain first would give 12550.
void cFSFMatteControl::ProcessMatte(cMask16Block& mask, double pixelAspect) {
    if (!mask.HasSamples())
        return;
    const int32_t width = mask.mWidth;
    const int32_t height = mask.mHeight;
    // One unit of lift adds 255, so the full 255 adds 65025: alpha 1 (257) reaches 65282, while
    // alpha 2 (514) is capped at 65535.
    const int32_t lift = mLift->Value();
    if (lift != 0)
        EachMatteSample(mask, [lift](int32_t v) { return std::min(v + 255 * lift, 65535); });
    // The gain is a percentage. The cap is applied before the cast: 65535 at the top gain of 10000
    // gives 6553500, cut to 65535.
    const double gain = mGain->Value();
    if (gain != 100)
        EachMatteSample(mask, [gain](int32_t v) { return int32_t(std::min(std::floor(v * gain * 0.01), 65535.0)); });

    int32_t count = 0;
    double x[cHistogram::kLevelCount];
    double y[cHistogram::kLevelCount];
    LevelCurvePoints(mCurve->Value(), count, x, y);
    mTone->SetPoints(count, x, y);
    // One entry for each 16-bit value, so no sample can index outside the table. It is rebuilt on
    // each call because the second field may find another curve.
    std::vector<int32_t> table(65536);
    for (int32_t i = 0; i < 65536; ++i)
        table[size_t(i)] =
            std::clamp(int32_t(std::floor(mTone->Evaluate(i * 1.5259021896696422e-05) * 65535)), 0, 65535);
    nRender8::ApplyLUTMask16(&mask, table.data());

    // The choke, always: the inverted matte spread by the weighted maximum over an ellipse of one pixel more.
    const double aspect = pixelAspect > 0 ? pixelAspect : 1.0;
    // Choke 2.5 at a pixel aspect of 2 gives radii of 3.5 across and 1.75 down. Choke 0 still
    // gives 1, so a hard edge loses alpha at the default settings too.
    const double choke = mChoke->Value() + 1;
    {
        // Spreading the inverse and inverting back shrinks the matte. The dilation reads this copy
        // and writes the mask; if the copy has no samples, the step is left out and the matte goes
        // on unchanged.
        cMask16Block inverted(width, height, 0);
        if (inverted.HasSamples()) {
            for (int32_t row = 0; row < height; ++row) {
                const uint16_t* from = mask.Row(row);
                uint16_t* to = inverted.Row(row);
                for (int32_t column = 0; column < width; ++column)
                    to[column] = uint16_t(65535 - from[column]);
            }
            DilateMask16(&inverted, &mask, choke, choke / aspect, kDilateWeighted);
            EachMatteSample(mask, [](int32_t v) { return 65535 - v; });
        }
    }

    const double inner = mInnerSoftness->Value();
    if (inner != 0) {
        // The matte is multiplied by a blurred copy of itself, so no sample can rise and the
        // softness only goes inwards: 65535 where the copy holds 32767 becomes 32767.
        cMask16Block soft(width, height, 0);
        if (soft.HasSamples()) {
            for (int32_t row = 0; row < height; ++row)
                std::copy_n(mask.Row(row), width, soft.Row(row));
            { nImage8::cFastGaussMask blur(&soft, inner, inner, nImage8::cFastGauss2::kBorderExtend); }
            // The largest product, 65535 times 65535, is 4294836225, which fits uint32_t but not
            // int32_t.
            for (int32_t row = 0; row < height; ++row) {
                uint16_t* out = mask.Row(row);
                const uint16_t* by = soft.Row(row);
                for (int32_t column = 0; column < width; ++column)
                    out[column] = uint16_t(uint32_t(by[column]) * out[column] / 65535);
            }
        }
    }
    // One radius above 0 is enough to run this blur. It can raise samples outside the shape, but
    // Render drops those that land on alpha 0.
    const double blurX = mBlurX->Value();
    const double blurY = mBlurY->Value();
    if (blurX != 0 || blurY != 0)
        nImage8::cFastGaussMask blur(&mask, blurX, blurY, nImage8::cFastGauss2::kBorderExtend);
}

void cFSFMatteControl::Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    if (source == nullptr || destination == nullptr || !source->HasPixels() || !destination->HasPixels() ||
        source->Width() != destination->Width() || source->Height() != destination->Height())
        return;
    const int32_t width = destination->Width();
    const int32_t height = destination->Height();
    cMask16Block* mask = context.WorkMask();
    cRGBABlock* work = context.FieldMode == 1 || context.FieldMode == 2 ? context.WorkImage() : source;
    if (mask == nullptr || !mask->HasSamples() || mask->mWidth != width || mask->mHeight != height || work == nullptr ||
        work->Width() != width || work->Height() != height) {
        source->CopyRectTo(0, 0, destination, 0, 0, width, height);
        return;
    }
    const int32_t count = int32_t(int64_t(width) * height);
    // From here the destination holds the original alpha, which the frame pass reads and every
    // pass tests.
    UnpremultiplySpan(source->Pixels(), destination->Pixels(), count);
    // One pass: the matte of the picture written back on the rows of the field (0: all rows), as a byte.
    auto pass = [&](const cRGBABlock& picture, int32_t field) {
        for (int32_t y = 0; y < height; ++y) {
            const cRGBAPixel* from = picture.Row(y);
            uint16_t* to = mask->Row(y);
            for (int32_t x = 0; x < width; ++x)
                to[x] = uint16_t(from[x].a * 257);
        }
        ProcessMatte(*mask, context.PixelAspect);
        for (int32_t y = 0; y < height; ++y) {
            // Field 1 owns the odd rows, field 2 the even ones. Skipped rows keep what they hold:
            // the original alpha in the first pass, the finished one in the second.
            if ((field == 1 && y % 2 == 0) || (field == 2 && y % 2 == 1))
                continue;
            cRGBAPixel* out = destination->Row(y);
            const uint16_t* m = mask->Row(y);
            // Alpha 0 stays 0 even where the lift or the blur raised the mask. The two ways back
            // to a byte differ: a mask sample of 65280 gives 254 for a frame and 255 for a field.
            for (int32_t x = 0; x < width; ++x)
                if (out[x].a != 0)
                    out[x].a = field == 0 ? uint8_t(uint32_t(m[x]) * 255 / 65535) : uint8_t(m[x] >> 8);
        }
    };
    if (work == source)
        pass(*destination, 0);
    else
        RenderEachField(*this, source, destination, context, [&](cRGBABlock* field, int32_t f) { pass(*field, f); });
    // This has to follow the last pass, since the colours are multiplied by the new alpha.
    PremultiplySpanInPlace(destination->Pixels(), count);
    mCurve->PublishImage(destination);
}

} // namespace nFilterStack
