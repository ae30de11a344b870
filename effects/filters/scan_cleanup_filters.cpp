/*
 * Gives pixels an opacity by sending their luminance through an editable curve. The first filter
 * works in place and turns what it keeps into black; the second writes to a separate destination
 * and first runs the colours through levels, balance curves and an optional reduction to a few
 * flat colours. Both build their parameters in the constructor, restore the defaults in Reset and
 * read the values when they render. The second filter's stages depend on their order: they work on
 * straight colour until the pixels are premultiplied, and only then can the background be laid
 * behind them and the result be posterized.
 */
#include "effects/filters/scan_cleanup_filters.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "config/localisation.h"
#include "effects/engines/lut.h"
#include "effects/engines/posterize.h"
#include "effects/filters/filter_anatomy.h"
#include "effects/filters/filter_stack.h"
#include "effects/filters/saturation_table.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_color.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_group.h"
#include "effects/params/parameter_profile.h"
#include "effects/values/profile.h"
#include "foundation/color_space.h"
#include "image/mask_block.h"
#include "image/pixel_conversion.h"
#include "image/rgba_block.h"
#include "image/transfer_function.h"

namespace nFilterStack {

namespace {

constexpr uint32_t kTextScanName = 44800;
constexpr uint32_t kTextScanCurveName = 44801;
constexpr uint32_t kTextScanCurve = 44802;
constexpr uint32_t kTextScanCurveTip = 44825;
constexpr uint32_t kTextScanRgbName = 11044850;
constexpr uint32_t kTextScanPercent = 1050;
// Labels and tips of the colour filter, from its brightness on.
constexpr uint32_t kTextRgbBrightness = 11044851;
constexpr uint32_t kTextRgbGamma = 11044852;
constexpr uint32_t kTextRgbCurve = 11044853;
constexpr uint32_t kTextRgbBackground = 11044854;
constexpr uint32_t kTextRgbBackgroundColour = 11044855;
constexpr uint32_t kTextRgbThreshold = 11044856;
constexpr uint32_t kTextRgbBrightnessTip = 11044857;
constexpr uint32_t kTextRgbGammaTip = 11044858;
constexpr uint32_t kTextRgbCurveTip = 11044859;
constexpr uint32_t kTextRgbBackgroundTip = 11044860;
constexpr uint32_t kTextRgbBackgroundColourTip = 11044861;
constexpr uint32_t kTextRgbThresholdTip = 11044862;
constexpr uint32_t kTextRgbDetection = 11044863;
constexpr uint32_t kTextRgbBlack = 11044864;
constexpr uint32_t kTextRgbWhite = 11044865;
constexpr uint32_t kTextRgbSaturation = 11044866;
constexpr uint32_t kTextRgbHueClasses = 11044867;
constexpr uint32_t kTextRgbThreeColours = 11044868;
constexpr uint32_t kTextRgbSixColours = 11044869;
// First of a run of ids: the constructor adds 0 to 2 here and 0 to 5 to the next one, so 11044870
// to 11044878 are all in use. The tips and the balance tips are numbered the same way, and a new
// id must stay out of these runs.
constexpr uint32_t kTextRgbFirstThree = 11044870;
constexpr uint32_t kTextRgbFirstSix = 11044873;
constexpr uint32_t kTextRgbDetectionTip = 11044879;
constexpr uint32_t kTextRgbBlackTip = 11044880;
constexpr uint32_t kTextRgbWhiteTip = 11044881;
constexpr uint32_t kTextRgbSaturationTip = 11044882;
constexpr uint32_t kTextRgbHueClassesTip = 11044883;
constexpr uint32_t kTextRgbFirstThreeTip = 11044884;
constexpr uint32_t kTextRgbFirstSixTip = 11044887;
constexpr uint32_t kTextRgbHuePage = 11044893;
constexpr uint32_t kTextRgbBalancePage = 11044894;
constexpr uint32_t kTextRgbFirstBalanceTip = 11044895;
// Editor styles: percent, tabs, a group without a header, the coloured sliders.
constexpr int32_t kStylePercent = 5;
constexpr int32_t kStyleTabs = 8;
constexpr int32_t kStyleNoHeader = 2;
// The slider's index is added to these bases too: 16 to 18 for the three boundaries, 19 to 24 for
// the six, and 12 to 14 for the balance.
constexpr int32_t kStyleFirstThree = 16;
constexpr int32_t kStyleFirstSix = 19;
constexpr int32_t kStyleFirstBalance = 12;
// Shared by the constructor and Reset, so that a new filter and a reset one agree.
constexpr double kBlackDefault = 0.2;
constexpr double kWhiteDefault = 0.8;
constexpr double kSaturationDefault = 0.3;
const cRGBAPixel kOpaqueWhite{255, 255, 255, 255};

// Darkness to opacity: transparent up to a quarter of the way from white, opaque from three quarters on.
cProfile DefaultScanCurve(uint32_t nameId) {
    // The callers differ only in the name they give the curve. cFSFScanCleanup::Reset adds the
    // same two points by hand, so a change here has to be made there as well.
    cProfile curve(GetLocalizedText(nameId));
    curve.AddPoint(0.25, 0.0);
    curve.AddPoint(0.75, 1.0);
    return curve;
}

int32_t Luminance(const cRGBAPixel& p) {
    // Green counts twice and the sum is divided by four, so white gives (255 + 510 + 255) >> 2 =
    // 255. The result never exceeds 255 and can index the 257-entry opacity tables without a
    // check.
    return (p.r + 2 * p.g + p.b) >> 2;
}

bool IsZero(const cRGBAPixel& p) {
    // Alpha is part of the test: opaque black is not zero, while a pixel with no alpha but some
    // colour left is not zero either.
    return (p.a | p.r | p.g | p.b) == 0;
}

cRGBAPixel Opaque(uint8_t r, uint8_t g, uint8_t b) {
    // The pixel's members start with blue, so the arguments are turned round here.
    return cRGBAPixel{b, g, r, 255};
}

} // namespace

// --- ScanCleanup --------------------------------------------------------------------------------------------------

const cGUID& cFSFScanCleanup::StaticClassAUID() {
    // Parsed once, on the first call; the returned reference stays valid for later callers.
    static const cGUID id = cGUID::Parse("044C3750-2B9D-11D6-9C40-00105AAFAAAB");
    return id;
}

const cGUID& cFSFScanCleanup::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("044D61AC-2B9D-11D6-8A01-00105AAFAAAB");
    return id;
}

void cFSFScanCleanup::Register() {
    RegisterFilterClassAndBin<cFSFScanCleanup>(cWString(u"ScanCleanup"));
}

cFSFScanCleanup::cFSFScanCleanup(cFilterStack* stack)
    : cFilter(stack, cWString(u"ScanCleanup"), GetLocalizedText(kTextScanName), true) {
    mCurve = new cParameterProfile(this, GetLocalizedText(kTextScanCurve), DefaultScanCurve(kTextScanCurveName), true,
                                   0, 0, GetLocalizedText(kTextScanCurveTip));
    AddParameter(mCurve);
}

cFSFScanCleanup::~cFSFScanCleanup() = default;

cFilter* cFSFScanCleanup::NewInstance() {
    // The new filter shares the stack but starts from the default curve, since the current
    // settings are not carried over. If there is no memory for the object the result is null.
    return new (std::nothrow) cFSFScanCleanup(Stack());
}

void cFSFScanCleanup::Reset() {
    cFilter::Reset();
    // This is a local copy, so the edits below take effect only through SetValue at the end.
    cProfile curve = mCurve->Value();
    curve.Reset();
    curve.AddPoint(0.25, 0.0);
    curve.AddPoint(0.75, 1.0);
    mCurve->SetValue(curve);
}

void cFSFScanCleanup::RenderInPlace(cRGBABlock* image, cFilterRenderContext& context) {
    (void)context;
    if (image == nullptr || !image->HasPixels())
        return;
    // Luminance reaches 255 at most, so the last entry, the curve's end at 256, is not read by the
    // loop below.
    uint16_t table[257] = {};
    mCurve->Value().EvaluateTable16(table, 256.0);
    const int64_t count = int64_t(image->Width()) * image->Height();
    cRGBAPixel* p = image->Pixels();
    for (int64_t i = 0; i < count; ++i) {
        if (IsZero(p[i]))
            continue;
        // The luminance must come from straight colour, or a half-transparent light pixel would be
        // taken for a dark one. A byte of 64 at alpha 128 becomes 64 * 255 / 128 = 127. The limit
        // of 255 catches colour bytes larger than their alpha, which would otherwise wrap in
        // uint8_t, and the zero-alpha branch avoids dividing by 0.
        cRGBAPixel straight = p[i];
        if (straight.a == 0)
            straight = cRGBAPixel{};
        else if (straight.a < 255)
            straight = cRGBAPixel{uint8_t(std::min(255, straight.b * 255 / straight.a)),
                                  uint8_t(std::min(255, straight.g * 255 / straight.a)),
                                  uint8_t(std::min(255, straight.r * 255 / straight.a)), straight.a};
        // Brings the 16-bit entry down to a byte, rounding down: 65535 gives 255 and 32768 gives
        // 127. The product stays below 2^24, well within 32 bits.
        const uint32_t opacity = uint32_t(table[Luminance(straight)]) * 255 / 65535;
        // The pixel's own alpha is scaled, not replaced, so existing transparency counts. Black
        // needs no premultiplying, as its colour bytes are 0 at any alpha.
        p[i] = cRGBAPixel{0, 0, 0, ScaleByte255(opacity, p[i].a)};
    }
}

// --- ScanCleanupRGB -----------------------------------------------------------------------------------------------

const cGUID& cFSFScanCleanupRGB::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("55239327-e7f1-4a64-92af-14624264831a");
    return id;
}

const cGUID& cFSFScanCleanupRGB::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("deb78dd6-5214-48b3-811e-1b10e69574e4");
    return id;
}

void cFSFScanCleanupRGB::Register() {
    RegisterFilterClassAndBin<cFSFScanCleanupRGB>(cWString(u"ScanCleanupRGB"));
}

cFSFScanCleanupRGB::cFSFScanCleanupRGB(cFilterStack* stack)
    : cFilter(stack, cWString(u"ScanCleanupRGB"), GetLocalizedText(kTextScanRgbName), true) {
    // Shared builder for the sliders that have no unit text. A label id of 0 stands for an empty
    // label, as the balance sliders use, and the animated flag is passed on inverted because the
    // parameter's constructor takes the opposite sense.
    auto bounded = [this](uint32_t label, uint32_t tip, double value, double low, double high, bool animated,
                          int32_t style, double step) {
        return new cParameterBoundedDouble(this, label == 0 ? cWString() : GetLocalizedText(label), value, low, high,
                                           !animated, 0, style, GetLocalizedText(tip), cWString(), step);
    };
    mGamma = bounded(kTextRgbGamma, kTextRgbGammaTip, 1.0, 0.01, 5.0, true, 0, 0.01);
    AddParameter(mGamma);
    mBrightness = new cParameterBoundedDouble(this, GetLocalizedText(kTextRgbBrightness), 0.0, -100.0, 100.0, false, 0,
                                              0, GetLocalizedText(kTextRgbBrightnessTip),
                                              GetLocalizedText(kTextScanPercent), 1.0);
    AddParameter(mBrightness);
    mCurve = new cParameterProfile(this, GetLocalizedText(kTextRgbCurve), DefaultScanCurve(kTextScanRgbName), true, 0,
                                   0, GetLocalizedText(kTextRgbCurveTip));
    AddParameter(mCurve);

    // Five parameters are added to the filter itself: gamma, brightness, curve and the two
    // switchable groups. The rest hang below a group through its Add, starting with the
    // background's colour and threshold.
    mBackground = new cParameterGroupBool(this, GetLocalizedText(kTextRgbBackground), false, 0,
                                          GetLocalizedText(kTextRgbBackgroundTip));
    AddParameter(mBackground);
    mBackgroundColour = new cParameterColor(this, GetLocalizedText(kTextRgbBackgroundColour), &kOpaqueWhite, true, 0, 0,
                                            GetLocalizedText(kTextRgbBackgroundColourTip));
    mBackground->Add(mBackgroundColour);
    mThreshold = new cParameterBool(this, GetLocalizedText(kTextRgbThreshold), false, true, 0, 0,
                                    GetLocalizedText(kTextRgbThresholdTip));
    mBackground->Add(mThreshold);

    mDetection = new cParameterGroupBool(this, GetLocalizedText(kTextRgbDetection), false, 0,
                                         GetLocalizedText(kTextRgbDetectionTip));
    AddParameter(mDetection);
    mBlack = bounded(kTextRgbBlack, kTextRgbBlackTip, kBlackDefault, 0.0, 1.0, true, kStylePercent, 1.0);
    mDetection->Add(mBlack);
    mWhite = bounded(kTextRgbWhite, kTextRgbWhiteTip, kWhiteDefault, 0.0, 1.0, true, kStylePercent, 1.0);
    mDetection->Add(mWhite);
    mSaturation =
        bounded(kTextRgbSaturation, kTextRgbSaturationTip, kSaturationDefault, 0.0, 1.0, true, kStylePercent, 1.0);
    mDetection->Add(mSaturation);
    mPages = new cParameterGroupEnum(this, cWString(), 0, kStyleTabs, cWString());
    mDetection->Add(mPages);
    auto* huePage = new cParameterGroup(this, GetLocalizedText(kTextRgbHuePage), kStyleNoHeader, cWString());
    mPages->Add(huePage);
    // The group for three colours is added first and the one for six second, matching the values 0
    // and 1 that ClassifyColors tests. Swapping them would make the visible sliders differ from
    // the ones in use.
    mHueClasses = new cParameterGroupEnum(this, GetLocalizedText(kTextRgbHueClasses), 0, 0,
                                          GetLocalizedText(kTextRgbHueClassesTip));
    huePage->Add(mHueClasses);
    auto* three = new cParameterGroup(this, GetLocalizedText(kTextRgbThreeColours), kStyleNoHeader, cWString());
    mHueClasses->Add(three);
    for (int32_t i = 0; i < 3; ++i) {
        mThree[i] = bounded(kTextRgbFirstThree + uint32_t(i), kTextRgbFirstThreeTip + uint32_t(i), 0.5, 0.0, 1.0, true,
                            kStyleFirstThree + i, 1.0);
        three->Add(mThree[i]);
    }
    auto* six = new cParameterGroup(this, GetLocalizedText(kTextRgbSixColours), kStyleNoHeader, cWString());
    mHueClasses->Add(six);
    for (int32_t i = 0; i < 6; ++i) {
        mSix[i] = bounded(kTextRgbFirstSix + uint32_t(i), kTextRgbFirstSixTip + uint32_t(i), 0.5, 0.0, 1.0, true,
                          kStyleFirstSix + i, 1.0);
        six->Add(mSix[i]);
    }
    auto* balancePage = new cParameterGroup(this, GetLocalizedText(kTextRgbBalancePage), kStyleNoHeader, cWString());
    mPages->Add(balancePage);
    for (int32_t i = 0; i < 3; ++i) {
        mBalance[i] =
            bounded(0, kTextRgbFirstBalanceTip + uint32_t(i), 0.0, -1.0, 1.0, true, kStyleFirstBalance + i, 1.0);
        balancePage->Add(mBalance[i]);
    }
}

cFSFScanCleanupRGB::~cFSFScanCleanupRGB() = default;

cFilter* cFSFScanCleanupRGB::NewInstance() {
    return new (std::nothrow) cFSFScanCleanupRGB(Stack());
}

// Repeats the constructor's starting values one by one after the base reset, so a changed default
// has to be changed in both places.
void cFSFScanCleanupRGB::Reset() {
    cFilter::Reset();
    mBrightness->SetValue(0.0);
    mGamma->SetValue(1.0);
    mDetection->SetValue(false);
    mHueClasses->SetValue(0);
    mBlack->SetValue(kBlackDefault);
    mWhite->SetValue(kWhiteDefault);
    mSaturation->SetValue(kSaturationDefault);
    for (cParameterBoundedDouble* boundary : mThree)
        boundary->SetValue(0.5);
    for (cParameterBoundedDouble* boundary : mSix)
        boundary->SetValue(0.5);
    mPages->SetValue(0);
    for (cParameterBoundedDouble* balance : mBalance)
        balance->SetValue(0.0);
    mCurve->SetValue(DefaultScanCurve(kTextScanRgbName));
    mBackground->SetValue(false);
    mBackgroundColour->SetValue(kOpaqueWhite);
    mThreshold->SetValue(false);
}

void cFSFScanCleanupRGB::ClassifyColors(cRGBABlock* image) {
    // 0 selects three colours and 1 selects six; with another value the picture is left as it is.
    const int32_t classes = mHueClasses->Value();
    if (classes != 0 && classes != 1)
        return;
    const double black = mBlack->Value();
    const double white = mWhite->Value();
    const double saturation = mSaturation->Value();
    double p[6];
    for (int32_t i = 0; i < 6; ++i)
        p[i] = mSix[i]->Value();
    // The middle slider is c and the last one b: a ends red, c ends green and b ends blue.
    const double a = mThree[0]->Value(), c = mThree[1]->Value(), b = mThree[2]->Value();
    const int64_t count = int64_t(image->Width()) * image->Height();
    cRGBAPixel* pixels = image->Pixels();
    for (int64_t i = 0; i < count; ++i) {
        double h = 0, s = 0, l = 0;
        // The tests run in order, and lightness above the white limit wins even for a colourless
        // pixel. With the defaults, grey 210 has lightness 0.82 and turns white, while grey 128
        // has saturation 0 and turns black. Whatever the branch, the pixel is written with alpha
        // 255, so its former transparency is gone.
        RGBToHSL(pixels[i].r / 255.0, pixels[i].g / 255.0, pixels[i].b / 255.0, &h, &s, &l);
        if (l > white) {
            pixels[i] = Opaque(255, 255, 255);
        } else if (s < saturation || l < black) {
            pixels[i] = Opaque(0, 0, 0);
        } else if (classes == 0) {
            // Hue runs from 0 to 1 with red at both ends, hence the two-sided test. A slider at
            // 0.5 puts the boundary midway between two pure hues: 1/6, 1/2 and 5/6.
            if (h <= a / 3.0 || h > 2.0 / 3.0 + b / 3.0)
                pixels[i] = Opaque(255, 0, 0);
            else if (h <= 1.0 / 3.0 + c / 3.0)
                pixels[i] = Opaque(0, 255, 0);
            else
                pixels[i] = Opaque(0, 0, 255);
        } else {
            // The same scheme in steps of a sixth; sliders at 0.5 give 1/12, 3/12, 5/12, 7/12,
            // 9/12 and 11/12. Hue 0.15 is therefore yellow here but red with three colours.
            if (h <= p[0] / 6.0 || h > 5.0 / 6.0 + p[5] / 6.0)
                pixels[i] = Opaque(255, 0, 0);
            else if (h <= (p[1] + 1.0) / 6.0)
                pixels[i] = Opaque(255, 255, 0);
            else if (h <= 1.0 / 3.0 + p[2] / 6.0)
                pixels[i] = Opaque(0, 255, 0);
            else if (h <= 0.5 + p[3] / 6.0)
                pixels[i] = Opaque(0, 255, 255);
            else if (h <= 2.0 / 3.0 + p[4] / 6.0)
                pixels[i] = Opaque(0, 0, 255);
            else
                pixels[i] = Opaque(255, 0, 255);
        }
    }
}

void cFSFScanCleanupRGB::Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    // The loops below use one pixel count for both images, so unequal sizes are refused and the
    // destination is left untouched.
    if (source == nullptr || destination == nullptr || !source->HasPixels() || !destination->HasPixels() ||
        source->Width() != destination->Width() || source->Height() != destination->Height())
        return;
    const int32_t w = destination->Width();
    const int32_t h = destination->Height();
    const int32_t count = w * h;
    UnpremultiplySpan(source->Pixels(), destination->Pixels(), count);
    cRGBAPixel* pixels = destination->Pixels();

    // Levels and gamma on the colour bytes.
    const int32_t offset = int32_t(mBrightness->Value() * 2.55);
    const double gamma = mGamma->Value();
    uint8_t levels[256];
    for (int32_t j = 0; j < 256; ++j) {
        int32_t v = std::clamp(j + offset, 0, 255);
        // Raises v / 255 to the power 1 / gamma, after the brightness shift. Gamma 2 takes 64 to
        // 127. Zero is passed over to keep it out of the logarithm, and the slider's minimum of
        // 0.01 keeps the division valid.
        if (v != 0)
            v = std::clamp(int32_t(255.0 * std::exp(std::log(v * (1.0 / 255.0)) / gamma)), 0, 255);
        levels[j] = uint8_t(v);
    }
    for (int32_t i = 0; i < count; ++i) {
        pixels[i].r = levels[pixels[i].r];
        pixels[i].g = levels[pixels[i].g];
        pixels[i].b = levels[pixels[i].b];
    }

    // The saturation through the identity table, then each channel's balance curve.
    uint8_t identity[256];
    for (int32_t j = 0; j < 256; ++j)
        identity[j] = uint8_t(j);
    ApplySaturationTable(this, destination, identity);
    int32_t curves[3][256];
    int32_t alpha[256];
    for (int32_t c = 0; c < 3; ++c) {
        // Maps the slider's range of -1 to 1 onto 0.25 to 0.75, with 0 at 0.5.
        const nImage8::cTransferFunctionBias bias(mBalance[c]->Value() * 0.25 + 0.5);
        for (int32_t k = 0; k < 256; ++k)
            curves[c][k] = std::clamp(int32_t(255.0 * bias.Evaluate(k * (1.0 / 255.0))), 0, 255);
    }
    // ApplyLUT takes a table for alpha too; this one maps each value to itself.
    for (int32_t k = 0; k < 256; ++k)
        alpha[k] = k;
    nRender8::ApplyLUT(destination, curves[0], curves[1], curves[2], alpha);

    // Has to come before the opacity step, which then sees only flat colours if the classes are
    // applied: luminance 63 for red and blue, 127 for green and magenta, 191 for yellow and cyan,
    // 255 for white and 0 for black.
    if (mDetection->Value())
        ClassifyColors(destination);

    // The opacity from the luminance of the colour as it now is.
    uint16_t table[257] = {};
    mCurve->Value().EvaluateTable16(table, 256.0);
    // The context's mask serves as scratch space for the opacities and must hold at least count
    // samples. Without a mask this step is skipped and the alpha stays as it was.
    if (cMask16Block* mask = context.WorkMask(); mask != nullptr && mask->HasSamples()) {
        uint16_t* opacity = mask->mSamples;
        for (int32_t i = 0; i < count; ++i)
            opacity[i] = IsZero(pixels[i]) ? 0 : table[Luminance(pixels[i])];
        for (int32_t i = 0; i < count; ++i)
            pixels[i].a = ScaleByte255(uint32_t(opacity[i]) * 255 / 65535, pixels[i].a);
    }
    // The blend below adds the pixel's colour unweighted, so it needs premultiplied values.
    PremultiplySpanInPlace(pixels, count);

    if (!mBackground->Value())
        return;
    // The background colour behind: transparent parts take it, opaque parts keep theirs.
    const cRGBAPixel back = mBackgroundColour->Value();
    for (int32_t i = 0; i < count; ++i) {
        // The background fills what the alpha leaves open, rounded to nearest. A byte of 64 at
        // alpha 128 over white gets (255 * 127 + 127) / 255 = 127 more and becomes 191, and the
        // alpha becomes 255. As a premultiplied byte is no larger than its alpha, the sum cannot
        // pass 255.
        const int32_t keep = 255 - pixels[i].a;
        auto behind = [keep](uint8_t d, uint8_t b) { return uint8_t(d + (b * keep + 127) / 255); };
        pixels[i] = cRGBAPixel{behind(pixels[i].b, back.b), behind(pixels[i].g, back.g), behind(pixels[i].r, back.r),
                               behind(pixels[i].a, back.a)};
    }
    // Reached only with the background switched on, so the threshold has no effect without it.
    if (!mThreshold->Value())
        return;
    const int32_t field = context.FieldMode;
    // Outside field modes 1 and 2 the whole picture is done in one pass, read and written in the
    // same image.
    if (field != 1 && field != 2) {
        nRender8::Posterize(destination, destination, 0, 2);
        return;
    }
    // The field named by the mode goes first and the other one second, with the filter's time
    // moved half a frame on in between.
    nRender8::Posterize(destination, destination, field, 2);
    SetTime(double(context.Frame) + 0.5);
    nRender8::Posterize(destination, destination, field == 1 ? 2 : 1, 2);
}

} // namespace nFilterStack
