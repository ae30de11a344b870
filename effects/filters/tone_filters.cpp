/*
 * Five tone and colour filters that change a picture in place: a weighted grey, a glow, curves, a
 * slider-driven corrector and a basic adjustment. Their render methods read the parameters at the
 * start or along the way and, for the table-driven steps, reduce them to 256-entry lookups before
 * walking the pixels. Filters that bend colours independently of alpha first turn the
 * premultiplied picture into straight colour and premultiply it again at the end, while the grey
 * filter can work on premultiplied bytes directly. Some filters keep working state in members
 * during a render, so a single filter object serves one render at a time. The helpers at the top,
 * for offsets, percent levels and alpha conversion, are shared between the filters.
 */
#include "effects/filters/tone_filters.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "config/localisation.h"
#include "effects/engines/lut.h"
#include "effects/filters/filter_anatomy.h"
#include "effects/filters/filter_stack.h"
#include "effects/filters/saturation_table.h"
#include "effects/params/parameter_angle.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_group.h"
#include "effects/params/parameter_integer.h"
#include "effects/params/parameter_profile.h"
#include "effects/params/parameter_tonal_range.h"
#include "foundation/color_space.h"
#include "image/blending_modes.h"
#include "image/fast_gauss.h"
#include "image/pixel_conversion.h"
#include "image/rgba_block.h"

namespace nFilterStack {

namespace {

constexpr uint32_t kToneTextPercent = 1050;
constexpr double kOneOver255 = 0.00392156862745098;

cWString ToneText(uint32_t id) {
    return id == 0 ? cWString() : GetLocalizedText(id);
}

// Widened before the multiplication, so that a large picture does not overflow 32 bits.
int64_t PixelCount(const cRGBABlock& image) {
    return int64_t(image.Width()) * image.Height();
}

// Needed before an offset or a curve is applied: on premultiplied bytes the same offset would act
// more strongly the more transparent a pixel is. Premultiply is its counterpart and has to follow
// before the picture is blended or handed back.
void Unpremultiply(cRGBABlock& image) {
    for (int32_t y = 0; y < image.Height(); ++y)
        UnpremultiplySpanInPlace(image.Row(y), image.Width());
}

void Premultiply(cRGBABlock& image) {
    for (int32_t y = 0; y < image.Height(); ++y)
        PremultiplySpanInPlace(image.Row(y), image.Width());
}

// T[i] = clamp(i + offset, 0, 255).
void OffsetTable(int32_t offset, uint8_t table[256]) {
    // With an offset of 25, entry 100 becomes 125 and entry 240 stops at 255; with -25, entry 10
    // stops at 0. An offset of 0 gives the identity.
    for (int32_t i = 0; i < 256; ++i)
        table[i] = uint8_t(std::clamp(i + offset, 0, 255));
}

// Percent sliders become levels with trunc(value x 2.55).
int32_t Levels(double percent) {
    // Truncation goes towards zero, so both signs behave alike: 10 percent is 25.5 and gives 25,
    // and -10 percent gives -25.
    return int32_t(std::trunc(percent * 2.55));
}

} // namespace

// ---- BlackAndWhite

const cGUID& cFSFBlackAndWhite::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("67097e78-c806-11d7-8270-00105aafaaab");
    return id;
}

const cGUID& cFSFBlackAndWhite::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("670a5384-c806-11d7-83c0-00105aafaaab");
    return id;
}

void cFSFBlackAndWhite::Register() {
    RegisterFilterClassAndBin<cFSFBlackAndWhite>(cWString(u"BlackAndWhite"));
}

cFSFBlackAndWhite::cFSFBlackAndWhite(cFilterStack* stack)
    : cFilter(stack, cWString(u"BlackAndWhite"), GetLocalizedText(40700), true) {
    // The defaults 76, 150 and 29 add up to 255 and lie close to the usual luma weights 0.299,
    // 0.587 and 0.114. The sum need not stay 255, since ProcessItem divides by whatever the three
    // weights add up to.
    mRed = new cParameterBoundedInteger(this, ToneText(40710), 76, 0, 255, false, 0, 0, ToneText(40750), cWString());
    AddParameter(mRed);
    mGreen = new cParameterBoundedInteger(this, ToneText(40711), 150, 0, 255, false, 0, 0, ToneText(40751), cWString());
    AddParameter(mGreen);
    mBlue = new cParameterBoundedInteger(this, ToneText(40712), 29, 0, 255, false, 0, 0, ToneText(40752), cWString());
    AddParameter(mBlue);
}

cFSFBlackAndWhite::~cFSFBlackAndWhite() = default;

cFilter* cFSFBlackAndWhite::NewInstance() {
    return new (std::nothrow) cFSFBlackAndWhite(Stack());
}

void cFSFBlackAndWhite::Reset() {
    cFilter::Reset();
    mRed->SetValue(76);
    mGreen->SetValue(150);
    mBlue->SetValue(29);
}

// The picture is lent to the row workers through mImage, and the pointer is cleared afterwards so
// that no stale picture stays behind. No alpha conversion is needed: a weighted mean never exceeds
// the largest of its inputs, so colour bytes that are at most alpha stay so.
void cFSFBlackAndWhite::RenderInPlace(cRGBABlock* image, cFilterRenderContext& context) {
    (void)context;
    if (image == nullptr || !image->HasPixels())
        return;
    mImage = image;
    Run();
    mImage = nullptr;
}

void cFSFBlackAndWhite::Run() {
    if (mImage != nullptr)
        RunParallel(0, mImage->Height() - 1);
}

// Handles one row. Rows share only the weights and the image pointer and write to separate pixels,
// so they can run side by side.
void cFSFBlackAndWhite::ProcessItem(int32_t row) {
    const uint32_t wr = uint32_t(mRed->Value());
    const uint32_t wg = uint32_t(mGreen->Value());
    const uint32_t wb = uint32_t(mBlue->Value());
    const uint32_t sum = wr + wg + wb;
    cRGBAPixel* pixel = mImage->Row(row);
    for (int32_t x = 0; x < mImage->Width(); ++x, ++pixel) {
        // With all three sliders at 0 there is nothing to divide by; the pixel turns black and
        // keeps its alpha.
        if (sum == 0) {
            *pixel = cRGBAPixel{0, 0, 0, pixel->a};
            continue;
        }
        if (pixel->b == 0 && pixel->g == 0 && pixel->r == 0 && pixel->a == 0)
            continue;
        // With the default weights, red 200, green 100 and blue 50 give (15200 + 15000 + 1450) /
        // 255 = 124. The largest possible sum, 3 x 255 x 255, fits easily in 32 bits.
        const uint8_t grey = uint8_t((wr * pixel->r + wg * pixel->g + wb * pixel->b) / sum);
        pixel->r = pixel->g = pixel->b = grey;
    }
}

// ---- Bloom

const cGUID& cFSFBloom::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("67230f0a-c806-11d7-8133-00105aafaaab");
    return id;
}

const cGUID& cFSFBloom::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("6723e27c-c806-11d7-9f7c-00105aafaaab");
    return id;
}

void cFSFBloom::Register() {
    RegisterFilterClassAndBin<cFSFBloom>(cWString(u"Bloom"));
}

namespace {

// One slider's default and bounds, and whether its unit is the percent sign.
struct cBloomRow {
    double value, minimum, maximum;
    bool percent;
};
// The position in this table is the slider's identity: 0 brightness, 1 saturation, 2 and 3 the
// horizontal and vertical radius, 4 the reduction factor, 5 to 7 the red, green and blue gain.
// RenderInPlace reads the sliders by these numbers and the text ids count up with them, so a row
// cannot be moved on its own. Reset takes its defaults from here too.
constexpr cBloomRow kBloomRows[8] = {
    {0, -100, 100, true}, {0, -100, 100, true}, {10, 0, 200, false},  {10, 0, 200, false},
    {1, 0.5, 100, false}, {100, 0, 1000, true}, {100, 0, 1000, true}, {100, 0, 1000, true},
};

// Each colour byte becomes min(alpha, gain x byte >> 8); pixels of alpha 0 are skipped.
void TintGlow(cRGBABlock& image, int32_t red, int32_t green, int32_t blue) {
    cRGBAPixel* pixel = image.Pixels();
    for (int64_t i = 0; i < PixelCount(image); ++i, ++pixel) {
        if (pixel->a == 0)
            continue;
        // A gain of 256 stands for 1. The cap at alpha keeps the pixel validly premultiplied: with
        // a gain of 512, a byte of 100 would double to 200 but stops at 150 when alpha is 150.
        pixel->r = uint8_t(std::min<int32_t>(pixel->a, (red * pixel->r) >> 8));
        pixel->g = uint8_t(std::min<int32_t>(pixel->a, (green * pixel->g) >> 8));
        pixel->b = uint8_t(std::min<int32_t>(pixel->a, (blue * pixel->b) >> 8));
    }
}

} // namespace

cFSFBloom::cFSFBloom(cFilterStack* stack) : cFilter(stack, cWString(u"Bloom"), GetLocalizedText(41600), true) {
    for (int32_t i = 0; i < 8; ++i) {
        const cBloomRow& row = kBloomRows[i];
        mValues[i] = new cParameterBoundedDouble(this, ToneText(41610 + i), row.value, row.minimum, row.maximum, false,
                                                 0, 0, ToneText(41650 + i),
                                                 row.percent ? ToneText(kToneTextPercent) : cWString(), 1.0);
        AddParameter(mValues[i]);
    }
}

cFSFBloom::~cFSFBloom() = default;

cFilter* cFSFBloom::NewInstance() {
    return new (std::nothrow) cFSFBloom(Stack());
}

void cFSFBloom::Reset() {
    cFilter::Reset();
    for (int32_t i = 0; i < 8; ++i)
        mValues[i]->SetValue(kBloomRows[i].value);
}

// Brightness and saturation change the picture itself; the glow is then made from a scaled,
// blurred and tinted copy of that result and screened over it. The adjustments therefore show in
// both the picture and its glow.
void cFSFBloom::RenderInPlace(cRGBABlock* image, cFilterRenderContext& context) {
    if (image == nullptr || !image->HasPixels())
        return;
    const int32_t width = image->Width();
    const int32_t height = image->Height();
    Unpremultiply(*image);
    uint8_t table[256];
    // At 0 the table would be the identity, so the pass is skipped; the saturation step below does
    // the same.
    if (const double brightness = mValues[0]->Value(); brightness != 0.0) {
        OffsetTable(Levels(brightness), table);
        cRGBAPixel* pixel = image->Pixels();
        for (int64_t i = 0; i < PixelCount(*image); ++i, ++pixel) {
            pixel->r = table[pixel->r];
            pixel->g = table[pixel->g];
            pixel->b = table[pixel->b];
        }
    }
    if (const double saturation = mValues[1]->Value(); saturation != 0.0) {
        OffsetTable(Levels(saturation), table);
        ApplySaturationTable(this, image, table);
    }
    // Done before the scaling and the blur, which average neighbouring pixels: in premultiplied
    // form a transparent pixel adds no colour to them. It also means that the early returns below
    // leave a valid picture.
    Premultiply(*image);

    // The slider's minimum of 0.5 rules out a division by zero. Factors above 1 shrink the copy,
    // factors below 1 enlarge it.
    const double k = mValues[4]->Value();
    const int32_t reducedWidth = int32_t(std::trunc(width / k));
    const int32_t reducedHeight = int32_t(std::trunc(height / k));
    // A picture narrower or lower than the factor truncates to 0, for example 3 / 4. It then keeps
    // its brightness and saturation changes and gets no glow.
    if (reducedWidth <= 0 || reducedHeight <= 0)
        return;
    std::unique_ptr<cRGBABlock> reduced(new (std::nothrow) cRGBABlock(reducedWidth, reducedHeight));
    cRGBABlock* work = context.WorkImage();
    // The work image receives the glow at full size, so it has to match the picture exactly. If it
    // does not, or if memory for the copy ran out, the glow is left out.
    if (!reduced || !reduced->HasPixels() || work == nullptr || work->Width() != width || work->Height() != height)
        return;
    image->ScaleBilinearTo(0, reduced.get(), 0, 0, 0, reducedWidth, reducedHeight, 0);
    const double radiusX = mValues[2]->Value();
    const double radiusY = mValues[3]->Value();
    // Both radii must be non-zero for a blur to run. They count in pixels of the scaled copy, so
    // with a factor of 4 a radius of 10 spreads over about 40 pixels of the picture.
    if (radiusX != 0.0 && radiusY != 0.0) {
        // Dividing the vertical radius by the pixel aspect keeps the glow even when pixels are not
        // square. An aspect of 0 or less counts as square.
        const double aspect = context.PixelAspect > 0.0 ? context.PixelAspect : 1.0;
        nImage8::cFastGauss2 blur(reduced.get(), radiusX, radiusY / aspect, nImage8::cFastGauss2::kBorderExtend, false);
    }
    // Percent becomes a gain in 256ths: 100 gives 256, which leaves the bytes as they are, and the
    // maximum of 1000 gives 2560.
    const int32_t gainRed = int32_t(std::trunc(mValues[5]->Value() * 2.56));
    const int32_t gainGreen = int32_t(std::trunc(mValues[6]->Value() * 2.56));
    const int32_t gainBlue = int32_t(std::trunc(mValues[7]->Value() * 2.56));
    // The tint goes on the smaller of the two images.
    const bool tintReduced = reducedWidth < width;
    if (tintReduced)
        TintGlow(*reduced, gainRed, gainGreen, gainBlue);
    // Brings the glow back to the picture's size; the tint has to be on it, here or just after,
    // before the blend.
    reduced->ScaleBilinearTo(0, work, 0, 0, 0, width, height, 0);
    if (!tintReduced)
        TintGlow(*work, gainRed, gainGreen, gainBlue);
    // Screen can only brighten: black in the glow leaves the picture alone, and white drives it to
    // white.
    for (int32_t y = 0; y < height; ++y)
        ApplyBlendingModeSpan(work->Row(y), image->Row(y), width, kBlendScreen);
}

// ---- Curves

const cGUID& cFSFCurves::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("6713defe-c806-11d7-81cb-00105aafaaab");
    return id;
}

const cGUID& cFSFCurves::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("6714b266-c806-11d7-83da-00105aafaaab");
    return id;
}

void cFSFCurves::Register() {
    RegisterFilterClassAndBin<cFSFCurves>(cWString(u"Curves"));
}

cFSFCurves::cFSFCurves(cFilterStack* stack) : cFilter(stack, cWString(u"Curves"), GetLocalizedText(41100), true) {
    mMode = new cParameterGroupEnum(this, ToneText(41105), 0, 0, ToneText(41155));
    AddParameter(mMode);
    // Set 0 holds the red, green, blue and alpha curves, set 1 those for hue, saturation,
    // lightness and alpha. They fill mCurves from 0 to 7, and the order of the two groups gives
    // the mode values 0 and 1 that RenderInPlace tests.
    for (int32_t set = 0; set < 2; ++set) {
        auto* group = new cParameterGroup(this, ToneText(41106 + set), 2, cWString());
        mMode->Add(group);
        for (int32_t c = 0; c < 4; ++c) {
            // Name, profile name and tip lie at fixed distances from one base id. For set 1 and
            // curve 2 they are 41122, 41127 and 41172.
            const uint32_t base = 41110 + 10 * set + c;
            auto* curve = new cParameterProfile(this, ToneText(base), cProfile(ToneText(base + 5)), true, 0, 0,
                                                ToneText(base + 50));
            group->Add(curve);
            mCurves[4 * set + c] = curve;
        }
    }
}

cFSFCurves::~cFSFCurves() = default;

cFilter* cFSFCurves::NewInstance() {
    return new (std::nothrow) cFSFCurves(Stack());
}

void cFSFCurves::Reset() {
    cFilter::Reset();
    // Each profile is taken out, straightened and written back, so the change passes through the
    // parameter. The mode is not set here.
    for (cParameterProfile* curve : mCurves) {
        cProfile straight = curve->Value();
        straight.Reset();
        curve->SetValue(straight);
    }
}

namespace {

// The curve sampled over n steps, entry n - 1 - i read for input i: the curve at (i + 1) / n.
std::vector<uint16_t> SampledCurve(cParameterProfile* curve, int32_t n) {
    // One entry more than n is allocated; the readers below use entries 0 to n - 1.
    std::vector<uint16_t> samples(size_t(n) + 1, 0);
    curve->Value().EvaluateTable16(samples.data(), n);
    return samples;
}

void ByteTable(cParameterProfile* curve, uint8_t table[256]) {
    const std::vector<uint16_t> samples = SampledCurve(curve, 256);
    // The samples lie in reverse order, so input 0 reads entry 255 and input 255 reads entry 0.
    // Scaling 16 bits down to 8 truncates: 65535 gives 255 and 32767 gives 127. The product stays
    // below 2^24, well inside 32 bits.
    for (uint32_t i = 0; i < 256; ++i)
        table[i] = uint8_t(uint32_t(samples[255 - i]) * 255u / 65535u);
}

} // namespace

// Mode 0 sends each channel through its own byte table; mode 1 takes the colour apart into hue,
// saturation and lightness, bends those and puts it together again.
void cFSFCurves::RenderInPlace(cRGBABlock* image, cFilterRenderContext& context) {
    (void)context;
    if (image == nullptr || !image->HasPixels())
        return;
    Unpremultiply(*image);
    const int32_t mode = mMode->Value();
    cRGBAPixel* pixel = image->Pixels();
    const int64_t count = PixelCount(*image);
    if (mode == 0) {
        uint8_t red[256], green[256], blue[256], alpha[256];
        ByteTable(mCurves[0], red);
        ByteTable(mCurves[1], green);
        ByteTable(mCurves[2], blue);
        ByteTable(mCurves[3], alpha);
        for (int64_t i = 0; i < count; ++i, ++pixel)
            *pixel = cRGBAPixel{blue[pixel->b], green[pixel->g], red[pixel->r], alpha[pixel->a]};
    } else if (mode == 1) {
        const std::vector<uint16_t> hueSamples = SampledCurve(mCurves[4], 360);
        const std::vector<uint16_t> saturationSamples = SampledCurve(mCurves[5], 256);
        const std::vector<uint16_t> lightnessSamples = SampledCurve(mCurves[6], 256);
        // These hold fractions from 0 to 1 instead of bytes, because HSLToRGB takes fractions. Hue
        // gets 360 steps, the other two 256.
        float hue[360], saturation[256], lightness[256];
        for (int32_t i = 0; i < 360; ++i)
            hue[i] = float(hueSamples[size_t(359 - i)] / 65535.0);
        for (int32_t i = 0; i < 256; ++i) {
            saturation[i] = float(saturationSamples[size_t(255 - i)] / 65535.0);
            lightness[i] = float(lightnessSamples[size_t(255 - i)] / 65535.0);
        }
        uint8_t alpha[256];
        ByteTable(mCurves[7], alpha);
        for (int64_t i = 0; i < count; ++i, ++pixel) {
            double h = 0, s = 0, l = 0;
            RGBToHSL(pixel->r * kOneOver255, pixel->g * kOneOver255, pixel->b * kOneOver255, &h, &s, &l);
            // Fractions are truncated to a table position: a hue of 0.5 is 179.5 and reads entry
            // 179. The clamp keeps rounding at either end from reading outside the table.
            const int32_t hueIndex = std::clamp(int32_t(h * 359), 0, 359);
            const int32_t saturationIndex = std::clamp(int32_t(s * 255), 0, 255);
            const int32_t lightnessIndex = std::clamp(int32_t(l * 255), 0, 255);
            double r = 0, g = 0, b = 0;
            HSLToRGB(hue[hueIndex], saturation[saturationIndex], lightness[lightnessIndex], &r, &g, &b);
            *pixel = cRGBAPixel{uint8_t(int32_t(b * 255)), uint8_t(int32_t(g * 255)), uint8_t(int32_t(r * 255)),
                                alpha[pixel->a]};
        }
    }
    // The alpha curve has already run, so the colours are multiplied by the new alpha and not the
    // one the picture came with.
    Premultiply(*image);
}

// ---- Colour corrector

const cGUID& cFSFCCorrect::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("67317ec8-c806-11d7-9df7-00105aafaaab");
    return id;
}

const cGUID& cFSFCCorrect::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("67325686-c806-11d7-8d0a-00105aafaaab");
    return id;
}

void cFSFCCorrect::Register() {
    RegisterFilterClassAndBin<cFSFCCorrect>(cWString(u"Sliders"));
}

namespace {

// By default shadows and highlights meet at 0.5, and the midtones span the whole scale with their
// middle at that same point.
constexpr cSMHRange kDefaultTonalRange{0.0, 0.5, 0.5, 1.0};
// Listed one by one because the ids have a gap: the last slider uses 42159, not 42158.
constexpr uint32_t kSliderTips[7] = {42152, 42153, 42154, 42155, 42156, 42157, 42159};

// The primitive curve of operation k for the slider value s.
void SetOperation(nImage8::cTransferFunctionBase& curve, int32_t k, double s) {
    switch (k) {
    case 0:
    case 2:
        curve.SetValue(0.5 + 0.25 * s);
        break;
    case 1:
        curve.SetValue(s >= 0.0 ? 1.0 + s : 1.0 + 0.5 * s);
        break;
    default:
        curve.SetValue(0.25 * s);
        break;
    }
}

// Operation 0 is bias, 1 contrast, 2 gain and 3 a constant offset, the same numbering as in
// SetOperation. The starting values matter little, since RenderInPlace sets the curves before it
// evaluates them.
nImage8::cTransferFunctionBase* NewOperation(int32_t k) {
    switch (k) {
    case 0:
        return new nImage8::cTransferFunctionBias(0.5);
    case 1:
        return new nImage8::cTransferFunctionContrast(0.5);
    case 2:
        return new nImage8::cTransferFunctionGain(0.5);
    default:
        return new nImage8::cTransferFunctionConstant(0.0);
    }
}

} // namespace

cFSFCCorrect::cFSFCCorrect(cFilterStack* stack)
    : cFilter(stack, cWString(u"Sliders"), GetLocalizedText(42100), true),
      mShadows(new nImage8::cTransferFunctionShadowRange(0.0, 0.5)),
      mMidtones(new nImage8::cTransferFunctionMidToneRange(0.0, 0.5, 0.5, 1.0)),
      mHighlights(new nImage8::cTransferFunctionHighlightRange(0.5, 1.0)) {
    auto* tabs = new cParameterGroupEnum(this, ToneText(42130), 0, 8, ToneText(42150));
    AddParameter(tabs);
    // Group 0 works on the combined result; 1, 2 and 3 belong to shadows, midtones and highlights,
    // as Evaluate uses them. Each has four operations of seven sliders, 112 in all. Sliders 0 to 2
    // are shared between the colour channels, while 3 to 6 belong to red, green, blue and alpha
    // alone.
    for (int32_t t = 0; t < 4; ++t) {
        auto* tonal = new cParameterGroupEnum(this, ToneText(42110 + t), 0, 8, ToneText(42151));
        tabs->Add(tonal);
        for (int32_t k = 0; k < 4; ++k) {
            auto* operation = new cParameterGroup(this, ToneText(42115 + k), 2, cWString());
            tonal->Add(operation);
            for (int32_t j = 0; j < 7; ++j) {
                auto* slider = new cParameterBoundedDouble(this, ToneText(42120 + j), 0.0, -1.0, 1.0, false, 0, 9 + j,
                                                           ToneText(kSliderTips[j]), cWString(), 1.0);
                operation->Add(slider);
                // For group 2, operation 1, slider 3 the position is 56 + 7 + 3 = 66.
                mSliders[28 * t + 7 * k + j] = slider;
                mPrimitive[t][k][j].reset(NewOperation(k));
            }
            // Sliders 0 and 1 also act in the opposite direction on one channel, which takes a
            // second curve set to the negated value. The constant offset needs none, because
            // GroupCurve can simply subtract it.
            if (k < 3) {
                mNegated0[t][k].reset(NewOperation(k));
                mNegated1[t][k].reset(NewOperation(k));
            }
        }
    }
    auto* rangeGroup = new cParameterGroup(this, ToneText(42130), 0, cWString());
    AddParameter(rangeGroup);
    mRange = new cParameterSMHRange(this, ToneText(42130), kDefaultTonalRange, false, 0, ToneText(42160));
    rangeGroup->Add(mRange);
    // The identity, so the tables hold usable values before the first render.
    for (int32_t c = 0; c < 4; ++c)
        for (int32_t i = 0; i < 256; ++i)
            mTables[c][i] = i;
}

cFSFCCorrect::~cFSFCCorrect() = default;

cFilter* cFSFCCorrect::NewInstance() {
    return new (std::nothrow) cFSFCCorrect(Stack());
}

void cFSFCCorrect::Reset() {
    cFilter::Reset();
    for (cParameterBoundedDouble* slider : mSliders)
        slider->SetValue(0.0);
    mRange->SetValue(kDefaultTonalRange);
}

// Runs one value through one tonal group: gain, then contrast, then bias, with the constant
// offsets added last. The result is not clamped here and may leave 0 to 1; RenderInPlace clamps
// when it fills the tables.
double cFSFCCorrect::GroupCurve(int32_t channel, int32_t t, double x) const {
    auto p = [&](int32_t k, int32_t j, double v) { return mPrimitive[t][k][j]->Evaluate(v); };
    // The constant curve gives the same output for any input, so the 0.0 is only a placeholder
    // argument.
    auto offset = [&](int32_t j) { return mPrimitive[t][3][j]->Evaluate(0.0); };
    double v = x;
    // K[2] first, then K[1], then K[0]; each operation curve applies its own chain right to left.
    for (int32_t k = 2; k >= 0; --k) {
        switch (channel) {
        case 0:
            v = p(k, 3, p(k, 2, mNegated0[t][k]->Evaluate(p(k, 1, v))));
            break;
        case 1:
            v = p(k, 4, p(k, 2, mNegated1[t][k]->Evaluate(v)));
            break;
        case 2:
            v = p(k, 5, p(k, 2, p(k, 0, p(k, 1, v))));
            break;
        default:
            // Alpha follows its own slider alone and ignores the three shared ones.
            v = p(k, 6, v);
            break;
        }
    }
    switch (channel) {
    case 0:
        // Each offset is a quarter of its slider. For red, slider 0 at 1 takes 0.25 away, while
        // sliders 1, 2 and 3 at 1 add 0.25 each.
        return v + (offset(3) - offset(0) + offset(1) + offset(2));
    case 1:
        return v + (offset(4) - offset(1) + offset(2));
    case 2:
        return v + (offset(5) + offset(0) - offset(1) + offset(2));
    default:
        return v + offset(6);
    }
}

// The three tonal results are weighted by where the unchanged input lies, not by where its curve
// moved it, so raising a shadow does not turn it into a midtone halfway. Group 0 then acts on the
// sum.
double cFSFCCorrect::Evaluate(int32_t channel, double x) const {
    const double inner = GroupCurve(channel, 1, x) * mShadows->Evaluate(x) +
                         GroupCurve(channel, 2, x) * mMidtones->Evaluate(x) +
                         GroupCurve(channel, 3, x) * mHighlights->Evaluate(x);
    return GroupCurve(channel, 0, inner);
}

void cFSFCCorrect::RenderInPlace(cRGBABlock* image, cFilterRenderContext& context) {
    (void)context;
    if (image == nullptr || !image->HasPixels())
        return;
    // The order matters: the tonal ranges and the operation curves are set first, then the tables
    // are filled from them, and the pixels come last. Neighbouring ranges share their edges, so
    // shadows fade out exactly where the midtones come in.
    const cSMHRange range = mRange->Value();
    mShadows->SetRange2(range.shadows, range.midtonesMin);
    mMidtones->SetParameters(range.shadows, range.midtonesMin, range.midtonesMax, range.highlights);
    mHighlights->SetRange2(range.midtonesMax, range.highlights);
    for (int32_t t = 0; t < 4; ++t)
        for (int32_t k = 0; k < 4; ++k) {
            for (int32_t j = 0; j < 7; ++j)
                SetOperation(*mPrimitive[t][k][j], k, Slider(t, k, j)->Value());
            if (k < 3) {
                // The same slider value with its sign turned, kept up to date beside the plain
                // curve.
                SetOperation(*mNegated0[t][k], k, -Slider(t, k, 0)->Value());
                SetOperation(*mNegated1[t][k], k, -Slider(t, k, 1)->Value());
            }
        }
    // Evaluating the whole chain 256 times per channel replaces evaluating it for each pixel.
    // Results are truncated and then clamped: 0.5 gives 127, and an overshoot of 1.25 gives 318
    // and ends at 255.
    for (int32_t c = 0; c < 4; ++c)
        for (int32_t i = 0; i < 256; ++i)
            mTables[c][i] = std::clamp(int32_t(std::trunc(Evaluate(c, i * kOneOver255) * 255.0)), 0, 255);
    Unpremultiply(*image);
    nRender8::ApplyLUT(image, mTables[0], mTables[1], mTables[2], mTables[3]);
    Premultiply(*image);
}

// ---- ColorAdjust

const cGUID& cFSFColorAdjust::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("670bf91e-c806-11d7-9202-00105aafaaab");
    return id;
}

const cGUID& cFSFColorAdjust::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("670cc696-c806-11d7-8525-00105aafaaab");
    return id;
}

void cFSFColorAdjust::Register() {
    RegisterFilterClassAndBin<cFSFColorAdjust>(cWString(u"ColorAdjust"));
}

cFSFColorAdjust::cFSFColorAdjust(cFilterStack* stack)
    : cFilter(stack, cWString(u"ColorAdjust"), GetLocalizedText(40800), true) {
    const cWString percent = ToneText(kToneTextPercent);
    mBrightness = new cParameterBoundedDouble(this, ToneText(40810), 0.0, -100.0, 100.0, false, 0, 0, ToneText(40850),
                                              percent, 1.0);
    AddParameter(mBrightness);
    mContrast = new cParameterBoundedDouble(this, ToneText(40811), 0.0, -100.0, 100.0, false, 0, 0, ToneText(40851),
                                            percent, 1.0);
    AddParameter(mContrast);
    mSaturation = new cParameterBoundedDouble(this, ToneText(40812), 0.0, -100.0, 100.0, false, 0, 0, ToneText(40852),
                                              percent, 1.0);
    AddParameter(mSaturation);
    // The lower bound of 0.01 also matters to BuildLevelTable, which divides by gamma.
    mGamma = new cParameterBoundedDouble(this, ToneText(40813), 1.0, 0.01, 5.0, false, 0, 0, ToneText(40853),
                                         cWString(), 0.1);
    AddParameter(mGamma);
    mHue = new cParameterAngle(this, ToneText(40814), 0.0, false, 0, 0, ToneText(40854));
    AddParameter(mHue);
}

cFSFColorAdjust::~cFSFColorAdjust() = default;

cFilter* cFSFColorAdjust::NewInstance() {
    return new (std::nothrow) cFSFColorAdjust(Stack());
}

void cFSFColorAdjust::Reset() {
    cFilter::Reset();
    mBrightness->SetValue(0.0);
    mContrast->SetValue(0.0);
    mSaturation->SetValue(0.0);
    mGamma->SetValue(1.0);
    mHue->SetValue(0.0);
}

// Joins brightness, contrast and gamma in one table, in that order. Contrast cuts c levels off
// each end and stretches the rest over 0 to 255: at 10 percent, c is 25 and top is 230, so 25
// gives 0, 127 gives 102 x 255 / 205 = 126 and 230 gives 255. A negative contrast moves both ends
// outside the byte range and flattens the slope instead.
void cFSFColorAdjust::BuildLevelTable(double brightness, double contrast, double gamma, uint8_t table[256]) {
    const int32_t b = Levels(brightness);
    const int32_t c = Levels(contrast);
    const int32_t top = 255 - c;
    for (int32_t j = 0; j < 256; ++j) {
        const int32_t g = std::clamp(j + b, 0, 255);
        int32_t t = 0;
        // Testing the lower end first keeps the division valid: the middle branch is reached only
        // when g lies strictly between c and top, so top - c is above 0 even at high contrast,
        // where the two ends cross.
        if (g <= c)
            t = 0;
        else if (g < top)
            t = std::clamp((g - c) * 255 / (top - c), 0, 255);
        else
            t = 255;
        // Zero is left out because its logarithm is infinite. Gamma above 1 brightens: with gamma
        // 2, level 64 becomes the square root of 64 / 255, about 0.501, and so 127.
        if (t != 0)
            t = std::clamp(int32_t(std::trunc(std::exp(std::log(t * kOneOver255) / gamma) * 255.0)), 0, 255);
        table[j] = uint8_t(t);
    }
}

// The level table comes first, then saturation, then the hue turn, each step working on the bytes
// the one before it left. Alpha is not changed.
void cFSFColorAdjust::RenderInPlace(cRGBABlock* image, cFilterRenderContext& context) {
    (void)context;
    if (image == nullptr || !image->HasPixels())
        return;
    Unpremultiply(*image);
    uint8_t table[256];
    BuildLevelTable(mBrightness->Value(), mContrast->Value(), mGamma->Value(), table);
    cRGBAPixel* pixel = image->Pixels();
    const int64_t count = PixelCount(*image);
    for (int64_t i = 0; i < count; ++i, ++pixel) {
        pixel->r = table[pixel->r];
        pixel->g = table[pixel->g];
        pixel->b = table[pixel->b];
    }
    // The level table is no longer needed, so its storage is used again for saturation.
    OffsetTable(Levels(mSaturation->Value()), table);
    ApplySaturationTable(this, image, table);
    // Degrees become turns, as the factor is 1 / 360. A whole number of turns, 0 included, changes
    // no hue, and the costly pass through HSL is skipped.
    const float turn = float(mHue->Value()) * 0.0027777778f;
    if (turn != std::floor(turn)) {
        pixel = image->Pixels();
        for (int64_t i = 0; i < count; ++i, ++pixel) {
            // Greys have no hue to turn. Passing them by also spares them the rounding of a trip
            // through HSL and back.
            if ((pixel->b == 0 && pixel->g == 0 && pixel->r == 0 && pixel->a == 0) ||
                (pixel->r == pixel->g && pixel->g == pixel->b))
                continue;
            double h = 0, s = 0, l = 0;
            RGBToHSL(pixel->r * kOneOver255, pixel->g * kOneOver255, pixel->b * kOneOver255, &h, &s, &l);
            h += turn;
            // Subtracting the floor wraps in both directions: 0.9 + 0.25 = 1.15 becomes 0.15, and
            // 0.1 - 0.25 = -0.15 becomes 0.85.
            h -= std::floor(h);
            double r = 0, g = 0, b = 0;
            HSLToRGB(h, s, l, &r, &g, &b);
            pixel->r = uint8_t(int32_t(r * 255));
            pixel->g = uint8_t(int32_t(g * 255));
            pixel->b = uint8_t(int32_t(b * 255));
        }
    }
    Premultiply(*image);
}

} // namespace nFilterStack
