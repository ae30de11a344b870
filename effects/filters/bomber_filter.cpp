/*
 * Scatters copies of a small element picture over an image, at the places where the engine reports
 * a slope. The constructor builds a tree of parameters, and Render reads their values once per
 * call. Render then gets a jittered grid of candidate points in random order and probes the engine
 * at those inside the image. The points that pass are painted one after another, with the element
 * tinted by the pixel beneath it, scaled, turned and faded by the profile. Randomness comes from
 * generators seeded by parameters, so the order in which numbers are drawn is part of the result.
 */
#include "effects/filters/bomber_filter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "config/localisation.h"
#include "effects/engines/bomber.h"
#include "effects/filters/filter_anatomy.h"
#include "effects/filters/filter_stack.h"
#include "effects/manipulators/meta_angle_cones.h"
#include "effects/manipulators/meta_handles.h"
#include "effects/params/parameter_angle.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_group.h"
#include "effects/params/parameter_image_source.h"
#include "effects/params/parameter_integer.h"
#include "effects/params/parameter_point.h"
#include "effects/params/parameter_profile.h"
#include "effects/params/parameter_separator.h"
#include "effects/values/image_source.h"
#include "effects/values/profile.h"
#include "foundation/random.h"
#include "image/mask_block.h"
#include "image/perspective_map.h"
#include "image/pixel_source.h"
#include "image/rgba_block.h"

namespace nFilterStack {

namespace {

// These are keys for GetLocalizedText, so changing a number changes which label or tip is shown.
constexpr uint32_t kTextBomberName = 11062000;
constexpr uint32_t kTextBomberPlacement = 11062001;
constexpr uint32_t kTextBomberElements = 11062002;
constexpr uint32_t kTextBomberRadius = 11062003;
constexpr uint32_t kTextBomberPixels = 11062004;
constexpr uint32_t kTextBomberSpacing = 11062005;
constexpr uint32_t kTextBomberJitter = 11062009;
constexpr uint32_t kTextBomberJitterSeed = 11062010;
constexpr uint32_t kTextBomberOrderSeed = 11062011;
constexpr uint32_t kTextBomberTint = 11062012;
constexpr uint32_t kTextBomberPaintMode = 11062013;
constexpr uint32_t kTextBomberElementsOnly = 11062014;
constexpr uint32_t kTextBomberElement = 11062015;
constexpr uint32_t kTextBomberScale = 11062016;
constexpr uint32_t kTextBomberScaleVariation = 11062017;
constexpr uint32_t kTextBomberScaleSeed = 11062018;
constexpr uint32_t kTextBomberOpacity = 11062019;
constexpr uint32_t kTextBomberOpacityVariation = 11062020;
constexpr uint32_t kTextBomberOpacitySeed = 11062021;
constexpr uint32_t kTextBomberRotation = 11062022;
constexpr uint32_t kTextBomberRotationVariation = 11062023;
constexpr uint32_t kTextBomberRotationSeed = 11062024;
constexpr uint32_t kTextBomberTabs = 11062025;
constexpr uint32_t kTextBomberTabsTip = 11062026;
constexpr uint32_t kTextBomberRadiusTip = 11062027;
constexpr uint32_t kTextBomberSpacingTip = 11062028;
constexpr uint32_t kTextBomberJitterTip = 11062030;
constexpr uint32_t kTextBomberJitterSeedTip = 11062031;
constexpr uint32_t kTextBomberOrderSeedTip = 11062032;
constexpr uint32_t kTextBomberTintTip = 11062033;
constexpr uint32_t kTextBomberPaintModeTip = 11062034;
constexpr uint32_t kTextBomberElementsOnlyTip = 11062035;
constexpr uint32_t kTextBomberElementTip = 11062036;
constexpr uint32_t kTextBomberScaleTip = 11062037;
constexpr uint32_t kTextBomberScaleVariationTip = 11062038;
constexpr uint32_t kTextBomberOpacityTip = 11062039;
constexpr uint32_t kTextBomberOpacityVariationTip = 11062040;
constexpr uint32_t kTextBomberRotationTip = 11062041;
constexpr uint32_t kTextBomberRotationVariationTip = 11062042;
constexpr uint32_t kTextBomberWindowAngle = 11062043;
constexpr uint32_t kTextBomberWindowWidth = 11062044;
constexpr uint32_t kTextBomberWindowAngleTip = 11062045;
constexpr uint32_t kTextBomberWindowWidthTip = 11062046;
constexpr uint32_t kTextBomberProfile = 11062047;
constexpr uint32_t kTextBomberProfileTip = 11062048;
constexpr uint32_t kTextBomberGrid = 11062049;
constexpr uint32_t kTextBomberFollow = 11062050;
constexpr uint32_t kTextBomberGridTip = 11062051;
constexpr uint32_t kTextBomberFollowTip = 11062052;
constexpr uint32_t kTextBomberGridSquare = 11062053;
constexpr uint32_t kTextBomberGridHoneycomb = 11062054;
constexpr uint32_t kTextBomberDegrees = 1051;

// Editor styles: tab pages, a section, a slider.
constexpr int32_t kBomberTabsStyle = 8;
constexpr int32_t kBomberSectionStyle = 2;
constexpr int32_t kBomberSliderStyle = 5;

// The defaults named here serve both the constructor and Reset. Others, such as the window width
// of 360 and the tint of 1, are written out in both places and have to be changed together.
constexpr int32_t kBomberProfilePreset = 12;
constexpr int32_t kBomberSeed = 12345;
constexpr double kBomberRadius = 25.0;
constexpr double kBomberSpacing = 10.0;
constexpr double kBomberScale = 0.25;
// Above zero, so that a large negative scale variation still leaves an element with some area and
// its four corners apart.
constexpr double kBomberMinScale = 0.005;
constexpr double kBomberMaxScale = 10.0;
constexpr int32_t kBomberProfileSteps = 4096;
// Pixel sources: mip-mapped, mirrored at the edges.
constexpr int32_t kBomberMipMapQuality = 1;
constexpr int32_t kBomberMirrorEdge = 4;

// An id of 0 stands for no text and gives an empty string, which is how parameters without a unit
// are made.
cWString BomberText(uint32_t id) {
    return id != 0 ? GetLocalizedText(id) : cWString();
}

} // namespace

const cGUID& cFSFBomber::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("5cbc7873-836d-4aab-9703-446af1418df4");
    return id;
}

const cGUID& cFSFBomber::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("b13687b1-4542-4b47-9dd7-9f1a542fb3e2");
    return id;
}

void cFSFBomber::Register() {
    RegisterFilterClassAndBin<cFSFBomber>(cWString(u"Bomber"));
}

// Just mTabs is added to the filter itself; the other listed parameters hang below it, in one of
// its two page groups or in a section of the element page.
cFSFBomber::cFSFBomber(cFilterStack* stack)
    : cFilter(stack, cWString(u"Bomber"), GetLocalizedText(kTextBomberName), true) {
    // After the text ids come the start value, the low and the high bound, then the style: 360, 0,
    // 360, 0 means start at 360, range 0 to 360, style 0.
    auto bounded = [this](uint32_t name, uint32_t tip, uint32_t unit, double value, double low, double high,
                          int32_t style) {
        return new cParameterBoundedDouble(this, BomberText(name), value, low, high, false, 0, style, BomberText(tip),
                                           BomberText(unit), 1.0);
    };
    auto integer = [this](uint32_t name, uint32_t tip) {
        return new cParameterInteger(this, BomberText(name), kBomberSeed, false, 0, 0, BomberText(tip), cWString());
    };

    mTabs = new cParameterGroupEnum(this, BomberText(kTextBomberTabs), 0, kBomberTabsStyle,
                                    BomberText(kTextBomberTabsTip));
    AddParameter(mTabs);

    // The placement page.
    mPlacementGroup = new cParameterGroup(this, BomberText(kTextBomberPlacement), kBomberSectionStyle, cWString());
    mTabs->Add(mPlacementGroup);
    mProfile = new cParameterProfile(this, BomberText(kTextBomberProfile), cProfile(kBomberProfilePreset), false, 0, 0,
                                     BomberText(kTextBomberProfileTip));
    mPlacementGroup->Add(mProfile);
    mRadius = bounded(kTextBomberRadius, kTextBomberRadiusTip, kTextBomberPixels, kBomberRadius, 0, 4000, 0);
    mPlacementGroup->Add(mRadius);
    mSpacing = bounded(kTextBomberSpacing, kTextBomberSpacingTip, 0, kBomberSpacing, 3, 4000, 0);
    mPlacementGroup->Add(mSpacing);
    mJitter = bounded(kTextBomberJitter, kTextBomberJitterTip, 0, 0, 0, 4000, 0);
    mPlacementGroup->Add(mJitter);
    mJitterSeed = integer(kTextBomberJitterSeed, kTextBomberJitterSeedTip);
    mPlacementGroup->Add(mJitterSeed);
    mOrderSeed = integer(kTextBomberOrderSeed, kTextBomberOrderSeedTip);
    mPlacementGroup->Add(mOrderSeed);
    mWindowAngle = new cParameterAngle(this, BomberText(kTextBomberWindowAngle), 0.0, false, 0, 0,
                                       BomberText(kTextBomberWindowAngleTip));
    mPlacementGroup->Add(mWindowAngle);
    mWindowWidth = bounded(kTextBomberWindowWidth, kTextBomberWindowWidthTip, kTextBomberDegrees, 360, 0, 360, 0);
    mPlacementGroup->Add(mWindowWidth);
    mTint = bounded(kTextBomberTint, kTextBomberTintTip, 0, 1, 0, 1, kBomberSliderStyle);
    mPlacementGroup->Add(mTint);
    // Has to run before the next statement, which reads the lists of mode numbers and display
    // names.
    RegisterBlendingModes();
    mPaintMode = new cParameterEnum<eBlendingModesRGBA>(this, BomberText(kTextBomberPaintMode), kBlendColor,
                                                        GetBlendingModeNumbers(), GetBlendingModeDisplayNames(), 0,
                                                        BomberText(kTextBomberPaintModeTip));
    mPlacementGroup->Add(mPaintMode);
    mElementsOnly = new cParameterBool(this, BomberText(kTextBomberElementsOnly), false, false, 0, 0,
                                       BomberText(kTextBomberElementsOnlyTip));
    mPlacementGroup->Add(mElementsOnly);
    // Values and names are matched by position, so a new grid type must be appended to both lists
    // at the same place.
    cValueArray<int32_t> gridValues;
    gridValues.Append(kGridSquare);
    gridValues.Append(kGridHoneycomb);
    cWStringList gridNames;
    gridNames.Append(BomberText(kTextBomberGridSquare));
    gridNames.Append(BomberText(kTextBomberGridHoneycomb));
    mGridType = new cParameterEnum<eGridType>(this, BomberText(kTextBomberGrid), kGridHoneycomb, gridValues, gridNames,
                                              0, BomberText(kTextBomberGridTip));
    mPlacementGroup->Add(mGridType);

    // The element page.
    mElementGroup = new cParameterGroup(this, BomberText(kTextBomberElements), kBomberSectionStyle, cWString());
    mTabs->Add(mElementGroup);
    mElement = new cParameterImageSource(this, BomberText(kTextBomberElement),
                                         cImageSource(cImageSource::kTypeCustomBrush), false, 0, 0,
                                         BomberText(kTextBomberElementTip));
    mElementGroup->Add(mElement);
    // Not kept in a member, since no other code here needs to reach a separator again.
    mElementGroup->Add(new cParameterSeparator(this, 0));

    mScaleGroup = new cParameterGroup(this, BomberText(kTextBomberScale), kBomberSectionStyle, cWString());
    mElementGroup->Add(mScaleGroup);
    mScale = bounded(kTextBomberScale, kTextBomberScaleTip, 0, kBomberScale, kBomberMinScale, kBomberMaxScale,
                     kBomberSliderStyle);
    mScaleGroup->Add(mScale);
    mScaleVariation =
        bounded(kTextBomberScaleVariation, kTextBomberScaleVariationTip, 0, 0, 0, 10, kBomberSliderStyle);
    mScaleGroup->Add(mScaleVariation);
    // The seed shows the same tip as the variation it drives; the opacity and rotation seeds do
    // likewise.
    mScaleSeed = integer(kTextBomberScaleSeed, kTextBomberScaleVariationTip);
    mScaleGroup->Add(mScaleSeed);
    mElementGroup->Add(new cParameterSeparator(this, 0));

    mOpacityGroup = new cParameterGroup(this, BomberText(kTextBomberOpacity), kBomberSectionStyle, cWString());
    mElementGroup->Add(mOpacityGroup);
    mOpacity = bounded(kTextBomberOpacity, kTextBomberOpacityTip, 0, 1, 0, 1, kBomberSliderStyle);
    mOpacityGroup->Add(mOpacity);
    mOpacityVariation =
        bounded(kTextBomberOpacityVariation, kTextBomberOpacityVariationTip, 0, 0, 0, 1, kBomberSliderStyle);
    mOpacityGroup->Add(mOpacityVariation);
    mOpacitySeed = integer(kTextBomberOpacitySeed, kTextBomberOpacityVariationTip);
    mOpacityGroup->Add(mOpacitySeed);
    mElementGroup->Add(new cParameterSeparator(this, 0));

    mRotationGroup = new cParameterGroup(this, BomberText(kTextBomberRotation), kBomberSectionStyle, cWString());
    mElementGroup->Add(mRotationGroup);
    mRotation = new cParameterAngle(this, BomberText(kTextBomberRotation), 0.0, false, 0, 0,
                                    BomberText(kTextBomberRotationTip));
    mRotationGroup->Add(mRotation);
    mRotationVariation = bounded(kTextBomberRotationVariation, kTextBomberRotationVariationTip, kTextBomberDegrees, 0,
                                 0, 360, 0);
    mRotationGroup->Add(mRotationVariation);
    mRotationSeed = integer(kTextBomberRotationSeed, kTextBomberRotationVariationTip);
    mRotationGroup->Add(mRotationSeed);
    mFollowSlope = new cParameterBool(this, BomberText(kTextBomberFollow), false, false, 0, 0,
                                      BomberText(kTextBomberFollowTip));
    mRotationGroup->Add(mFollowSlope);

    // Outside the parameter list: the canvas handles' anchor is neither saved nor shown.
    mHudPoint = std::make_unique<cParameterPoint2>(this, cWString(), cPathPoint2D{200, 200, 0}, true, 0, 0, cWString());
}

cFSFBomber::~cFSFBomber() = default;

cFilter* cFSFBomber::NewInstance() {
    return new (std::nothrow) cFSFBomber(Stack());
}

// Writes the constructor's start values again after the base reset. A parameter added there needs
// its default here as well. The handle anchor mHudPoint is not written.
void cFSFBomber::Reset() {
    cFilter::Reset();
    mGridType->SetValue(kGridHoneycomb);
    mProfile->SetValue(cProfile(kBomberProfilePreset));
    mRadius->SetValue(kBomberRadius);
    mSpacing->SetValue(kBomberSpacing);
    mWindowAngle->SetValue(0.0);
    mWindowWidth->SetValue(360.0);
    mJitter->SetValue(0.0);
    mJitterSeed->SetValue(kBomberSeed);
    mOrderSeed->SetValue(kBomberSeed);
    mTint->SetValue(1.0);
    mPaintMode->SetValue(kBlendColor);
    mElementsOnly->SetValue(false);
    mElement->SetValue(cImageSource(cImageSource::kTypeCustomBrush));
    mScale->SetValue(kBomberScale);
    mScaleVariation->SetValue(0.0);
    mScaleSeed->SetValue(kBomberSeed);
    mOpacity->SetValue(1.0);
    mOpacityVariation->SetValue(0.0);
    mOpacitySeed->SetValue(kBomberSeed);
    mRotation->SetValue(0.0);
    mRotationVariation->SetValue(0.0);
    mRotationSeed->SetValue(kBomberSeed);
    mFollowSlope->SetValue(false);
}

// Walks the image row by row, gives each grid point a random key and offset, then sorts by key.
// The returned order is the painting order, so where elements overlap the later one lies on top.
// Points may fall outside the image once the jitter is added; Render drops those.
std::vector<cFSFBomber::cPlacement> cFSFBomber::Placements(int32_t width, int32_t height, double spacing,
                                                           int32_t gridType, double jitter, int32_t jitterSeed,
                                                           int32_t orderSeed) {
    std::vector<cPlacement> placements;
    // The spacing parameter never goes below 3; a smaller number here would never end the rows.
    const int32_t b = std::max(1, int32_t(std::trunc(spacing)));
    // Keys and offsets come from separate generators: a new order seed changes which element
    // covers which without moving them, and a new jitter seed moves them without changing the
    // order.
    RNG::MLCG keys(orderSeed, 0);
    RNG::MLCG jitterGenerator(jitterSeed, 0);
    RNG::Uniform offset(-jitter, jitter, &jitterGenerator);
    int32_t row = 0;
    for (int32_t y = 0; y < height; y += b, ++row) {
        const bool honeycomb = gridType == kGridHoneycomb;
        // Odd honeycomb rows start one and a half steps in, and every third point of a row is left
        // out. With spacing 10 and width 40, even rows hold x = 0, 10 and 30, odd rows 15 and 25.
        const int32_t first = honeycomb ? int32_t(std::trunc(b * (row % 2) * 1.5)) : 0;
        int32_t count = 0;
        for (int32_t x = first; x < width; x += b, ++count) {
            // Skipped before any draw, so the holes use up neither a key nor an offset; the loop
            // still advances x and the count.
            if (honeycomb && count % 3 == 2)
                continue;
            // The draw order is fixed: the vertical offset is taken before the horizontal one, and
            // swapping them would give a different picture for the same seed.
            const uint32_t key = keys.Next();
            const double dy = offset.Sample();
            const double dx = offset.Sample();
            placements.push_back({x + dx, y + dy, key});
        }
    }
    // A stable sort keeps points with equal keys in grid order, so the result does not depend on
    // how the library sorts.
    std::stable_sort(placements.begin(), placements.end(),
                     [](const cPlacement& a, const cPlacement& b) { return a.key < b.key; });
    return placements;
}

// Turns the direction, in radians, back by a quarter turn and tests it against the window, both
// ends included. Trying it one turn up and down as well handles windows across the wrap: centre
// 350 and width 40 span 330 to 370 degrees, so a turned direction of 5 degrees matches as 365. One
// turn is all that is tried, so the centre must lie within about a turn of the direction.
bool cFSFBomber::InDirectionWindow(double direction, double centreDegrees, double widthDegrees) {
    const double e = direction - std::numbers::pi / 2;
    const double centre = centreDegrees * std::numbers::pi / 180;
    // Dividing by 360 rather than 180 gives half the width in radians.
    const double half = widthDegrees * std::numbers::pi / 360;
    for (double candidate : {e, e + 2 * std::numbers::pi, e - 2 * std::numbers::pi})
        if (candidate >= centre - half && candidate <= centre + half)
            return true;
    return false;
}

void cFSFBomber::Tint(const cRGBABlock& element, cRGBAPixel under, double amount, cRGBABlock& tinted) {
    // The same image is reused for one placement after another, and transparent pixels are skipped
    // below, so without clearing, parts of the previous element would remain.
    tinted.Clear();
    const int32_t width = std::min(element.Width(), tinted.Width());
    const int32_t height = std::min(element.Height(), tinted.Height());
    if (amount == 0) {
        element.CopyRectTo(0, 0, &tinted, 0, 0, width, height);
        return;
    }
    // The amount becomes a weight from 0 to 255, cut off rather than rounded: 0.5 gives 127, 1
    // gives 255.
    const int32_t k = int32_t(std::trunc(amount * 255));
    // The colour under the element, straight; a pixel without alpha gives no colour to tint with.
    auto tintChannel = [&](uint8_t channel, uint8_t underChannel, uint8_t alpha) {
        // Dividing by the alpha below and multiplying by the element's alpha fits the colour to
        // the element's own transparency. With k = 127, both alphas 255, channel 200 and 100
        // beneath, pulled is 12700 and the result (200 * 128 + 12700) / 255 = 150.
        const int32_t pulled = under.a != 0 ? int32_t(underChannel) * k * alpha / under.a : 0;
        // The sum can pass 255 when a channel beneath is larger than its alpha; the limit keeps it
        // from wrapping round in eight bits.
        return uint8_t(std::min(255, (int32_t(channel) * (255 - k) + pulled) / 255));
    };
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const cRGBAPixel p = element.At(x, y);
            if (p.a == 0)
                continue;
            cRGBAPixel& q = tinted.At(x, y);
            q.r = tintChannel(p.r, under.r, p.a);
            q.g = tintChannel(p.g, under.g, p.a);
            q.b = tintChannel(p.b, under.b, p.a);
            // Alpha is taken over as it is: the tint changes the element's colour, not its shape.
            q.a = p.a;
        }
}

void cFSFBomber::Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    if (source == nullptr || destination == nullptr || !source->HasPixels() || !destination->HasPixels())
        return;
    cImageSource element = mElement->Value();
    // With the filter input as the element, or with elements only, the elements are painted on an
    // empty image; otherwise they go over a copy of the source.
    if (element.Type() != cImageSource::kTypeFilterInput && !mElementsOnly->Value())
        source->CopyRectTo(0, 0, destination, 0, 0, destination->Width(), destination->Height());
    else
        destination->Clear();

    // The generators are built anew for each call, so rendering a frame again repeats the same
    // draws. Each range is symmetrical: a variation of 30 draws from -30 to 30.
    RNG::MLCG rotationGenerator(mRotationSeed->Value(), 0);
    RNG::Uniform rotationDraw(-mRotationVariation->Value(), mRotationVariation->Value(), &rotationGenerator);
    RNG::MLCG scaleGenerator(mScaleSeed->Value(), 0);
    RNG::Uniform scaleDraw(-mScaleVariation->Value(), mScaleVariation->Value(), &scaleGenerator);
    RNG::MLCG opacityGenerator(mOpacitySeed->Value(), 0);
    RNG::Uniform opacityDraw(-mOpacityVariation->Value(), mOpacityVariation->Value(), &opacityGenerator);

    const int32_t width = source->Width();
    const int32_t height = source->Height();
    const std::vector<cPlacement> placements =
        Placements(width, height, mSpacing->Value(), mGridType->Value(), mJitter->Value(), mJitterSeed->Value(),
                   mOrderSeed->Value());

    // One entry more than the number of steps, because a level of 0 leads to index 4096.
    std::vector<float> profile(kBomberProfileSteps + 1, 0.0f);
    mProfile->Value().EvaluateTableFloat(profile.data(), kBomberProfileSteps);

    // The engine gets the addresses of this mask and of the source, so both have to live as long
    // as it is probed. If the mask has no samples, the destination keeps the background painted
    // above.
    cMask16Block coverage(width, height, 1);
    if (!coverage.HasSamples())
        return;
    // The corner computation divides by the aspect, so zero or a negative value is replaced by
    // square pixels.
    const double aspect = context.PixelAspect > 0 ? context.PixelAspect : 1.0;
    const nRender8::cBomber engine(&coverage, source, mRadius->Value(), aspect, 0);

    element.SetContext(context);
    // Allocated once for all placements. The context is set first, as the size is asked of the
    // element afterwards, and the lower limit of 1 keeps an element without extent from asking for
    // an empty image.
    cRGBABlock tinted(std::max(1, element.GetSourceWidth()), std::max(1, element.GetCorrectedHeight()));
    if (!tinted.HasPixels())
        return;

    const double s0 = mScale->Value();
    const double o0 = mOpacity->Value();
    const double a0 = mRotation->Value() * std::numbers::pi / 180;
    const bool follow = mFollowSlope->Value();
    const double windowAngle = mWindowAngle->Value();
    const double windowWidth = mWindowWidth->Value();
    const double tint = mTint->Value();
    const int32_t paintMode = mPaintMode->Value();
    const bool fieldFlag = context.FieldMode == 0;

    for (const cPlacement& place : placements) {
        // Truncation goes towards zero, so x = -0.4 counts as column 0 and is kept, while -1.2
        // becomes -1 and is dropped.
        const int32_t xi = int32_t(std::trunc(place.x));
        const int32_t yi = int32_t(std::trunc(place.y));
        if (xi < 0 || yi < 0 || xi >= width || yi >= height)
            continue;
        // Nothing is painted where the source pixel is wholly empty.
        const cRGBAPixel under = source->At(xi, yi);
        if (under == cRGBAPixel{0, 0, 0, 0})
            continue;
        double direction = 0;
        double vertical = 0;
        double horizontal = 0;
        double level = 1;
        // Points that are not on a slope drop out before the scale, rotation and opacity draws and
        // so use up none of those numbers.
        if (engine.Probe(xi, yi, &direction, &vertical, &horizontal, &level) != nRender8::cBomber::kSlope)
            continue;
        // The clamp holds for value and variation together: 0.25 with a draw of -0.6 gives -0.35,
        // which becomes 0.005.
        const double scale = std::clamp(s0 + scaleDraw.Sample(), kBomberMinScale, kBomberMaxScale);
        double rotation = a0 + rotationDraw.Sample() * std::numbers::pi / 180;
        // The probed direction is already in radians and is added to the element's own turn.
        if (follow)
            rotation += direction;
        double opacity = std::clamp(o0 + opacityDraw.Sample(), 0.0, 1.0);
        // Tested after the three draws on purpose of order: a point refused here has still used
        // its numbers, so changing the window leaves the scale, turn and opacity of the remaining
        // elements as they were.
        if (!InDirectionWindow(direction, windowAngle, windowWidth))
            continue;

        element.SetContext(context);
        // The picture has to go back through nImageSource::DeleteImage, which the pointer does on
        // every way out of the loop body. If no picture comes, rendering ends and the elements
        // painted so far stay.
        std::unique_ptr<cRGBABlock, void (*)(cRGBABlock*)> picture(element.GetImage(source, fieldFlag, false),
                                                                   nImageSource::DeleteImage);
        if (!picture || !picture->HasPixels())
            return;
        Tint(*picture, under, tint, tinted);
        // Turns the level into a table position: level 1 reads entry 0, 0.25 reads 3072 and 0
        // reads 4096. The clamp catches levels outside 0 to 1.
        const int32_t profileIndex = std::clamp(int32_t(std::trunc((1 - level) * kBomberProfileSteps)), 0,
                                                kBomberProfileSteps);
        opacity *= profile[size_t(profileIndex)];

        // The picture lies in the upper left of the tinted image, so the centre is shifted to keep
        // the picture's own middle near the point. A picture 20 wide in a tinted image 30 wide
        // gives xi - 10 + 15 = xi + 5, and unscaled and unturned the picture spans xi - 10 to xi +
        // 10.
        const double centreX = xi - picture->Width() / 2 + tinted.Width() / 2.0;
        const double centreY = yi - picture->Height() / 2 + tinted.Height() / 2.0;
        const double c = std::cos(rotation);
        const double s = std::sin(rotation);
        cPoint2D corners[4];
        const double halfW = tinted.Width() / 2.0;
        const double halfH = tinted.Height() / 2.0;
        // The corners run round the rectangle from the one with the smallest x and y, and the
        // mapper below receives them in this same order.
        const double offsets[4][2] = {{-halfW, -halfH}, {halfW, -halfH}, {halfW, halfH}, {-halfW, halfH}};
        for (int32_t i = 0; i < 4; ++i) {
            const double dx = offsets[i][0];
            const double dy = offsets[i][1];
            // Heights are multiplied by the aspect before turning and divided by it afterwards;
            // without that, a turned element would be skewed on pixels that are not square. At 90
            // degrees with aspect and scale 1, the offset (1, 0) becomes (0, -1), so a positive
            // angle turns from +x towards smaller y.
            const double X = (dx * c + dy * aspect * s) * scale;
            const double Y = (dy * aspect * c - dx * s) * scale;
            corners[i] = cPoint2D{centreX + X, centreY + Y / aspect};
        }
        // Made afresh for each placement, since the tinted pixels it reads have just changed.
        std::unique_ptr<nImage8::cPixelSourceRGBA> pixels(
            nImage8::CreatePixelSource(&tinted, kBomberMipMapQuality, kBomberMirrorEdge));
        if (!pixels)
            return;
        // No method is called on the mapper: its lifetime does the painting into the destination.
        // The opacity is passed on a scale of 255, so 0.5 becomes 127.
        nImage8::cPerspectiveWrappingPixelSource mapper(pixels.get(), destination, corners[0], corners[1], corners[2],
                                                        corners[3], 1, 0, paintMode,
                                                        int32_t(std::trunc(opacity * 255)), false, false);
    }
}

// The angle and size handle and the plain handle share mHudPoint, so they stay at one anchor. They
// receive plain pointers to this filter's parameters, so the filter has to outlive them.
cMetaHudContext* cFSFBomber::CreateHudContext() {
    auto* context = new cMetaHudContext(this);
    context->AddMetaObject(new cFilterStackMetaAngleSize(mHudPoint.get(), mRadius, mWindowAngle, mWindowWidth));
    context->AddMetaObject(new cMetaHandle(mHudPoint.get(), 0, cWString(), 0));
    return context;
}

} // namespace nFilterStack
