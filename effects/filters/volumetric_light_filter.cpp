/*
 * Draws rays of light that spread from a point, by averaging the source along a line from each
 * pixel towards that point. One channel of the average sets the strength of the light, which
 * falloff and random ray variation can reduce before it is coloured and blended over a copy of the
 * source. Render makes that copy, ShadeField gathers the settings in mShade, and Run has the rows
 * worked on in parallel by ProcessItem. The ray table mRays is filled beforehand by
 * RegenerateRays, which value hooks call when a setting it depends on changes, and the rows only
 * read it.
 */
#include "effects/filters/volumetric_light_filter.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "config/localisation.h"
#include "effects/filters/filter_anatomy.h"
#include "effects/filters/filter_stack.h"
#include "effects/manipulators/meta_context.h"
#include "effects/manipulators/meta_handles.h"
#include "effects/manipulators/meta_path.h"
#include "effects/params/parameter_angle.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_color.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_enum.h"
#include "effects/params/parameter_gradient.h"
#include "effects/params/parameter_group.h"
#include "effects/params/parameter_image_channel.h"
#include "effects/params/parameter_integer.h"
#include "effects/params/parameter_point.h"
#include "effects/values/gradient.h"
#include "effects/values/image_channel.h"
#include "image/point_sampling.h"

namespace nFilterStack {

namespace {

constexpr uint32_t kTextVolumetricName = 40500;
constexpr uint32_t kTextVolumetricPosition = 40510;
constexpr uint32_t kTextVolumetricIntensity = 40511;
constexpr uint32_t kTextVolumetricLength = 40512;
constexpr uint32_t kTextVolumetricChannel = 40515;
constexpr uint32_t kTextVolumetricBlending = 40516;
constexpr uint32_t kTextVolumetricColourMode = 40517;
constexpr uint32_t kTextVolumetricOfImage = 40520;
constexpr uint32_t kTextVolumetricOneColour = 40521;
constexpr uint32_t kTextVolumetricGradient = 40522;
constexpr uint32_t kTextVolumetricFalloff = 40530;
constexpr uint32_t kTextVolumetricFalloffRadius = 40531;
constexpr uint32_t kTextVolumetricRays = 40540;
constexpr uint32_t kTextVolumetricRayCount = 40541;
constexpr uint32_t kTextVolumetricRotation = 40542;
constexpr uint32_t kTextVolumetricStrength = 40543;
constexpr uint32_t kTextVolumetricSeed = 40544;
constexpr uint32_t kTextVolumetricQuality = 40546;
constexpr uint32_t kTextVolumetricPositionTip = 40550;
constexpr uint32_t kTextVolumetricIntensityTip = 40551;
constexpr uint32_t kTextVolumetricLengthTip = 40552;
constexpr uint32_t kTextVolumetricChannelTip = 40555;
constexpr uint32_t kTextVolumetricBlendingTip = 40556;
constexpr uint32_t kTextVolumetricColourModeTip = 40557;
constexpr uint32_t kTextVolumetricColourTip = 40561;
constexpr uint32_t kTextVolumetricGradientTip = 40562;
constexpr uint32_t kTextVolumetricFalloffTip = 40570;
constexpr uint32_t kTextVolumetricFalloffRadiusTip = 40571;
constexpr uint32_t kTextVolumetricRaysTip = 40580;
constexpr uint32_t kTextVolumetricRayCountTip = 40581;
constexpr uint32_t kTextVolumetricRotationTip = 40582;
constexpr uint32_t kTextVolumetricStrengthTip = 40583;
constexpr uint32_t kTextVolumetricSeedTip = 40584;
constexpr uint32_t kTextVolumetricQualityTip = 40585;
constexpr int32_t kVolumetricGroupStyle = 2;
constexpr int32_t kVolumetricLabelPlacement = 5;
constexpr double kVolumetricLength = 50.0;
constexpr double kVolumetricIntensity = 100.0;
constexpr double kVolumetricFalloffRadius = 100.0;
constexpr int32_t kVolumetricRayCount = 40;
constexpr double kVolumetricStrength = 10.0;
constexpr int32_t kVolumetricSeed = 123456;
constexpr cRGBAPixel kVolumetricWhite = {255, 255, 255, 255};

// The modes have to be registered before their numbers are asked for. The first number in the list
// is the default, with kBlendColor standing in when the list is empty. The constructor and Reset
// both call this, so they agree on the default.
int32_t VolumetricBlendingDefault() {
    RegisterBlendingModes();
    const cValueArray<int32_t>& numbers = GetBlendingModeNumbers();
    return numbers.Count() > 0 ? numbers[0] : int32_t(kBlendColor);
}

// Clamps before the cast, because converting a float outside the byte's range is undefined. In the
// default rounding mode a tie goes to the even number, so 2.5 gives 2 and 3.5 gives 4.
uint8_t RoundedChannel(float v) {
    return uint8_t(std::clamp(std::nearbyint(v), 0.0f, 255.0f));
}

} // namespace

// Walks the line in whole pixels with an integer error term (Bresenham), counting both ends. From
// (0, 0) to (3, 1) it visits (0, 0), (1, 0), (2, 1) and (3, 1) and divides by 4. Pixels outside
// the image add nothing but still count in the divisor, so a line that leaves the picture gives a
// weaker average. The result is in the order blue, green, red, alpha.
void AverageAlongLineNearest(const cRGBABlock& image, int32_t x0, int32_t y0, int32_t x1, int32_t y1, float* average) {
    const int32_t dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    const int32_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    const int32_t steps = std::max(dx, dy);
    float sum[4] = {0, 0, 0, 0};
    int32_t x = x0, y = y0, error = dx - dy;
    for (int32_t k = 0; k <= steps; ++k) {
        if (x >= 0 && y >= 0 && x < image.Width() && y < image.Height()) {
            const cRGBAPixel p = image.At(x, y);
            sum[0] += p.b;
            sum[1] += p.g;
            sum[2] += p.r;
            sum[3] += p.a;
        }
        // Both tests use the error as it was before this step. Reading it again after the first
        // correction would change which steps go diagonally.
        const int32_t twice = 2 * error;
        if (twice > -dy) {
            error -= dy;
            x += sx;
        }
        if (twice < dx) {
            error += dx;
            y += sy;
        }
    }
    for (int32_t c = 0; c < 4; ++c)
        average[c] = sum[c] / float(steps + 1);
}

// The smoother counterpart of AverageAlongLineNearest, with the same channel order. It takes
// evenly spaced samples at fractional positions and weights the four pixels around each one.
// Coordinates here have pixel centres at .5, while the nearest version takes pixel indices.
void AverageAlongLineBilinear(const cRGBABlock& image, float x0, float y0, float x1, float y1, float* average) {
    const float dx = x1 - x0, dy = y1 - y0;
    const int32_t w = image.Width(), h = image.Height();
    // A line without length would make n zero and the step a division by zero, so a single sample
    // is the answer.
    if (dx * dx + dy * dy == 0.0f) {
        const cRGBAPixel p = SampleBilinear(&image, x0, y0);
        average[0] = p.b;
        average[1] = p.g;
        average[2] = p.r;
        average[3] = p.a;
        return;
    }
    const int32_t n = int32_t(std::ceil(std::sqrt(dx * dx + dy * dy)));
    const float stepX = dx / float(n), stepY = dy / float(n);
    // When both ends lie within these limits, so does every point between them, and the loop can
    // skip its range test for each sample.
    const bool inside = x0 >= 0 && x0 < w - 1 && x1 >= 0 && x1 < w - 1 && y0 >= 0 && y0 < h - 1 && y1 >= 0 &&
                        y1 < h - 1;
    float sum[4] = {0, 0, 0, 0};
    // Moves from centre-based coordinates to pixel indices: 10.5, the middle of pixel 10, becomes
    // 10.0 and puts the whole weight on that pixel.
    float x = x0 - 0.5f, y = y0 - 0.5f;
    // Neighbours outside the image are left out here, so a sample near the border may safely ask
    // for all four pixels.
    auto read = [&](int32_t px, int32_t py, float weight) {
        if (weight == 0.0f || px < 0 || py < 0 || px >= w || py >= h)
            return;
        const cRGBAPixel p = image.At(px, py);
        sum[0] += p.b * weight;
        sum[1] += p.g * weight;
        sum[2] += p.r * weight;
        sum[3] += p.a * weight;
    };
    for (int32_t k = 0; k <= n; ++k, x += stepX, y += stepY) {
        if (!inside && (x < -1.0f || y < -1.0f || x >= float(w) || y >= float(h)))
            continue;
        const int32_t ix = int32_t(x), iy = int32_t(y);
        const float fx = x - float(ix), fy = y - float(iy);
        // The weights add up to 1. With fx = 0.25 and fy = 0.5 they are 0.375, 0.125, 0.375 and
        // 0.125.
        const float weights[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
        read(ix, iy, weights[0]);
        read(ix + 1, iy, weights[1]);
        read(ix, iy + 1, weights[2]);
        read(ix + 1, iy + 1, weights[3]);
    }
    // Skipped samples count in the divisor too, so what lies outside the image acts as transparent
    // black.
    for (int32_t c = 0; c < 4; ++c)
        average[c] = sum[c] / float(n + 1);
}

const cGUID& cFSFVolumetricLight::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("32a5f75a-bc40-11d7-831c-00105aafaaab");
    return id;
}

const cGUID& cFSFVolumetricLight::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("32dd1186-bc40-11d7-86f2-00105aafaaab");
    return id;
}

void cFSFVolumetricLight::Register() {
    RegisterFilterClassAndBin<cFSFVolumetricLight>(cWString(u"VolumetricLight"));
}

// Creates the settings first and the state derived from them last. The hooks and the ray table
// read parameters through members, so those members must be set before any hook can run.
cFSFVolumetricLight::cFSFVolumetricLight(cFilterStack* stack)
    : cFilter(stack, cWString(u"VolumetricLight"), GetLocalizedText(kTextVolumetricName), true) {
    mPosition = new cParameterPoint2(this, GetLocalizedText(kTextVolumetricPosition), CurrentClipCentre(), false, 0, 0,
                                     GetLocalizedText(kTextVolumetricPositionTip));
    AddParameter(mPosition);
    mLength = new cParameterBoundedDouble(this, GetLocalizedText(kTextVolumetricLength), kVolumetricLength, 0.0, 100.0,
                                          false, 0, 0, GetLocalizedText(kTextVolumetricLengthTip), cWString(), 1.0);
    AddParameter(mLength);
    mIntensity = new cParameterBoundedDouble(this, GetLocalizedText(kTextVolumetricIntensity), kVolumetricIntensity,
                                             0.0, 1000.0, false, 0, 0, GetLocalizedText(kTextVolumetricIntensityTip),
                                             cWString(), 1.0);
    AddParameter(mIntensity);
    mChannel = new cParameterImageChannel(this, GetLocalizedText(kTextVolumetricChannel),
                                          cImageChannel(cImageChannel::kAlpha), 0,
                                          GetLocalizedText(kTextVolumetricChannelTip));
    AddParameter(mChannel);
    const int32_t blending = VolumetricBlendingDefault();
    mBlendingMode = new cParameterEnum<eBlendingModesRGBA>(
        this, GetLocalizedText(kTextVolumetricBlending), static_cast<eBlendingModesRGBA>(blending),
        GetBlendingModeNumbers(), GetBlendingModeDisplayNames(), 0, GetLocalizedText(kTextVolumetricBlendingTip));
    AddParameter(mBlendingMode);
    mColourMode = new cParameterGroupEnum(this, GetLocalizedText(kTextVolumetricColourMode), kColourOfImage, 0,
                                          GetLocalizedText(kTextVolumetricColourModeTip));
    AddParameter(mColourMode);
    // The groups go in as colour of the image, one colour, gradient. The first has no settings of
    // its own but still needs its place in the list.
    mColourMode->Add(
        new cParameterGroup(this, GetLocalizedText(kTextVolumetricOfImage), kVolumetricGroupStyle, cWString()));
    auto* one = new cParameterGroup(this, GetLocalizedText(kTextVolumetricOneColour), kVolumetricGroupStyle, cWString());
    mColourMode->Add(one);
    mColour = new cParameterColor(this, GetLocalizedText(kTextVolumetricOneColour), &kVolumetricWhite, false, 0, 0,
                                  GetLocalizedText(kTextVolumetricColourTip));
    one->Add(mColour);
    auto* graded = new cParameterGroup(this, GetLocalizedText(kTextVolumetricGradient), kVolumetricGroupStyle, cWString());
    mColourMode->Add(graded);
    mGradient = new cParameterGradient(this, GetLocalizedText(kTextVolumetricGradient), cGradient(0), true, 0, 0,
                                       GetLocalizedText(kTextVolumetricGradientTip));
    graded->Add(mGradient);
    mFalloff = new cParameterGroupBool(this, GetLocalizedText(kTextVolumetricFalloff), false, 0,
                                       GetLocalizedText(kTextVolumetricFalloffTip));
    AddParameter(mFalloff);
    mFalloffRadius = new cParameterBoundedDouble(this, GetLocalizedText(kTextVolumetricFalloffRadius),
                                                 kVolumetricFalloffRadius, 0.0, 10000.0, false, 0, 0,
                                                 GetLocalizedText(kTextVolumetricFalloffRadiusTip), cWString(), 1.0);
    mFalloff->Add(mFalloffRadius);
    mRaysOn = new cParameterGroupBool(this, GetLocalizedText(kTextVolumetricRays), false, 0,
                                      GetLocalizedText(kTextVolumetricRaysTip));
    AddParameter(mRaysOn);
    mRayCount = new cParameterBoundedInteger(this, GetLocalizedText(kTextVolumetricRayCount), kVolumetricRayCount, 1,
                                             kMaxRays, false, 0, 0, GetLocalizedText(kTextVolumetricRayCountTip),
                                             cWString());
    mRaysOn->Add(mRayCount);
    mRotation = new cParameterAngle(this, GetLocalizedText(kTextVolumetricRotation), 0.0, false, 0, 0,
                                    GetLocalizedText(kTextVolumetricRotationTip));
    mRaysOn->Add(mRotation);
    mRayStrength = new cParameterBoundedDouble(this, GetLocalizedText(kTextVolumetricStrength), kVolumetricStrength,
                                               0.0, 100.0, false, 0, 0, GetLocalizedText(kTextVolumetricStrengthTip),
                                               cWString(), 1.0);
    mRaysOn->Add(mRayStrength);
    mSeed = new cParameterInteger(this, GetLocalizedText(kTextVolumetricSeed), kVolumetricSeed, false, 0, 0,
                                  GetLocalizedText(kTextVolumetricSeedTip), cWString());
    mRaysOn->Add(mSeed);
    mHighQuality = new cParameterBool(this, GetLocalizedText(kTextVolumetricQuality), false, true, 0, 0,
                                      GetLocalizedText(kTextVolumetricQualityTip));
    AddParameter(mHighQuality);

    mFalloff->SetValueHook([this] { UpdateFalloffHandle(); });
    // The generator has to exist before the hooks below are installed, since RegenerateRays uses
    // it without a test for null.
    mGenerator = std::make_unique<RNG::MLCG>(0, 1);
    // With the strength starting at 10 the lower bound comes out as 0, so the table holds
    // reductions of the light and no gains.
    mRayLow = std::min(mRayStrength->Value(), 0.0);
    // These three settings determine the contents of the table. The rotation is left out because
    // ProcessItem adds it to the angle, so turning the rays keeps their pattern.
    for (cParameter* p : {static_cast<cParameter*>(mRayCount), static_cast<cParameter*>(mRayStrength),
                          static_cast<cParameter*>(mSeed)})
        p->SetValueHook([this] { RegenerateRays(); });
    RegenerateRays();
}

// The hooks capture this filter, so they are removed before its members go away; a late change of
// value would otherwise call into a destroyed object.
cFSFVolumetricLight::~cFSFVolumetricLight() {
    mFalloff->ClearValueHook();
    mRayCount->ClearValueHook();
    mRayStrength->ClearValueHook();
    mSeed->ClearValueHook();
}

cFilter* cFSFVolumetricLight::NewInstance() {
    return new (std::nothrow) cFSFVolumetricLight(Stack());
}

// Handles only the position, whose default depends on the current clip and so cannot be a fixed
// number. Other parameters pass through without a change.
void cFSFVolumetricLight::ResetParameter(cParameter* parameter, int32_t a, int32_t b) {
    (void)a;
    (void)b;
    if (parameter == mPosition)
        mPosition->SetValue(CurrentClipCentre());
}

void cFSFVolumetricLight::Reset() {
    cFilter::Reset();
    mPosition->SetValue(CurrentClipCentre());
    mLength->SetValue(kVolumetricLength);
    mIntensity->SetValue(kVolumetricIntensity);
    mChannel->SetValue(cImageChannel(cImageChannel::kAlpha));
    mBlendingMode->SetValue(static_cast<eBlendingModesRGBA>(VolumetricBlendingDefault()));
    mColourMode->SetValue(kColourOfImage);
    mColour->SetValue(kVolumetricWhite);
    mGradient->SetValue(cGradient(0));
    mFalloff->SetValue(false);
    mFalloffRadius->SetValue(kVolumetricFalloffRadius);
    mRaysOn->SetValue(false);
    mRayCount->SetValue(kVolumetricRayCount);
    mRotation->SetValue(0.0);
    mRayStrength->SetValue(kVolumetricStrength);
    mSeed->SetValue(kVolumetricSeed);
    mHighQuality->SetValue(false);
    // The derived state is brought up to date once more after the last value is set, so it matches
    // the defaults whichever hooks ran on the way.
    RegenerateRays();
    UpdateFalloffHandle();
}

// Seeding and resetting before drawing makes the table repeatable: the same seed, count and
// strength give the same rays on every call. A strength of 10 gives values between 0 and 0.1. The
// table is overwritten in place, and ProcessItem reads it without a lock.
void cFSFVolumetricLight::RegenerateRays() {
    const double high = mRayStrength->Value() * 0.01;
    mGenerator->SetSeedOne(mSeed->Value());
    mGenerator->Reset();
    RNG::Uniform distribution(mRayLow, high, mGenerator.get());
    const int32_t count = std::clamp(mRayCount->Value(), 1, kMaxRays);
    for (int32_t k = 0; k < count; ++k)
        mRays[k] = distribution.Sample();
    // One extra entry repeats the first, so that ProcessItem can blend entry k with k + 1 across
    // the seam of the circle. The array therefore needs room for kMaxRays + 1 values.
    mRays[count] = mRays[0];
}

// Keeps the radius handle in step with the falloff switch. mFalloffWanted still holds the previous
// state while the old handle is taken out, which is why it is updated last. Without an open canvas
// context only the flag changes, and CreateHudContext uses it later.
void cFSFVolumetricLight::UpdateFalloffHandle() {
    if (cMetaHudContext* context = Hud()) {
        // Once the object is removed from the context it is deleted here, and the pointer is
        // cleared so that it cannot be removed a second time.
        if (mFalloffWanted != 0 && mFalloffHandle != nullptr)
            delete context->RemoveMetaObject(mFalloffHandle);
        mFalloffHandle = nullptr;
        if (mFalloff->Value())
            mFalloffHandle = AddMetaRadius(context, mPosition, mFalloffRadius);
    }
    mFalloffWanted = mFalloff->Value() ? 1 : 0;
}

cMetaHudContext* cFSFVolumetricLight::CreateHudContext() {
    auto* context = new cMetaHudContext(this);
    AddLabelledMetaPath(context, mPosition, GetLocalizedText(kTextVolumetricPosition), kVolumetricLabelPlacement)
        ->SetEnabled(1);
    // A new context needs its own radius handle, so the pointer is replaced, or cleared when
    // falloff is off.
    mFalloffHandle = mFalloffWanted != 0 ? AddMetaRadius(context, mPosition, mFalloffRadius) : nullptr;
    return context;
}

// Copies the settings into mShade before the rows start, so that all rows of a pass work from the
// same values. The filter has a single mShade, so two passes on one filter must not overlap.
void cFSFVolumetricLight::ShadeField(cRGBABlock* destination, const cRGBABlock* sampling, int32_t field,
                                     cFilterRenderContext& context) {
    cShade& s = mShade;
    s.destination = destination;
    s.sampling = sampling;
    const cPathPoint2D at = mPosition->Value();
    s.x = at.x;
    s.y = at.y;
    // The limits make the cast to an integer defined for far-off positions, and leave room to
    // subtract these values from a pixel index without overflow.
    s.xi = int32_t(std::clamp(at.x, -1e9, 1e9));
    s.yi = int32_t(std::clamp(at.y, -1e9, 1e9));
    s.intensity = mIntensity->Value() * 0.01;
    s.length = mLength->Value() * 0.01;
    s.channel = mChannel->Value().Kind();
    s.colourMode = mColourMode->Value();
    s.colour = mColour->Value();
    cGradient gradient = mGradient->Value();
    // One table entry for each light strength from 0 to 255; ProcessItem indexes it with the
    // strength it has worked out.
    gradient.EvaluateTable(s.table, nullptr, 256);
    s.falloff = mFalloff->Value();
    // The light fades to nothing at twice the radius. A radius of 100 gives 200 here, and so half
    // the light at 100 pixels from the position.
    s.falloffDistance = 2.0 * mFalloffRadius->Value();
    s.rays = mRaysOn->Value();
    s.rayCount = std::clamp(mRayCount->Value(), 1, kMaxRays);
    s.rotation = mRotation->Value();
    s.preview = context.Preview != 0;
    s.field = field;
    s.blending = mBlendingMode->Value();
    s.highQuality = mHighQuality->Value();
    s.context = &context;
    Run();
}

// Starts the rows and finishes a preview. A preview computes only even rows, so each odd row is
// then copied from the one above it, which must wait until the parallel work is over. An aborted
// render skips the copy.
void cFSFVolumetricLight::Run() {
    cRGBABlock* destination = mShade.destination;
    RunParallel(0, destination->Height() - 1);
    if (mShade.context->Abort.load() != 0 || !mShade.preview)
        return;
    for (int32_t r = 1; r < destination->Height(); r += 2)
        std::copy(destination->Row(r - 1), destination->Row(r - 1) + destination->Width(), destination->Row(r));
}

// Works out the light for one row and blends it into the destination. Rows may run at the same
// time: each has its own buffer, reads the shared settings and writes only to its own destination
// row.
void cFSFVolumetricLight::ProcessItem(int32_t r) {
    const cShade& s = mShade;
    if (s.context->Abort.load() != 0)
        return;
    // Brings the rotation into the range from 0 up to but not including 360: -90 becomes 270. The
    // last test is for a tiny negative angle, where adding 360 can round to exactly 360.
    double rotation = std::isfinite(s.rotation) ? std::fmod(s.rotation, 360.0) : 0.0;
    if (rotation < 0.0)
        rotation += 360.0;
    if (rotation >= 360.0)
        rotation -= 360.0;
    // Counting rows from 0, field 1 works on the odd rows and field 2 on the even ones; field 0
    // leaves none out.
    if ((s.field == 1 && r % 2 == 0) || (s.field == 2 && r % 2 == 1) || (s.preview && r % 2 == 1))
        return;
    const cRGBABlock& image = *s.sampling;
    const int32_t width = image.Width();
    std::vector<cRGBAPixel> row(size_t(std::max(width, 1)));
    for (int32_t i = 0; i < width; ++i) {
        cRGBAPixel& out = row[size_t(i)];
        // A preview computes every second pixel and repeats it to the right. An odd i is at least
        // 1, so there is always a left neighbour.
        if (s.preview && i % 2 == 1) {
            out = row[size_t(i - 1)];
            continue;
        }
        out = cRGBAPixel{0, 0, 0, 0};
        double d = 0.0;
        if (s.falloff) {
            const double ddx = double(i - s.xi), ddy = double(r - s.yi);
            d = std::sqrt(ddx * ddx + ddy * ddy);
            // The second test catches a radius of 0, where a pixel right at the position has d = 0
            // and would reach the division by falloffDistance below.
            if (d > s.falloffDistance || !(s.falloffDistance > 0.0))
                continue;
        }
        // The line runs from the pixel's centre part of the way to the light: length 0 stays on
        // the pixel and length 1 reaches the light. For pixel 10, a light at 110.5 and a length of
        // 0.5, the end is at 60.5.
        const double ex = (s.x - (i + 0.5)) * s.length + (i + 0.5);
        const double ey = (s.y - (r + 0.5)) * s.length + (r + 0.5);
        float average[4];
        if (s.highQuality && !s.preview)
            AverageAlongLineBilinear(image, float(i + 0.5), float(r + 0.5), float(ex), float(ey), average);
        else
            AverageAlongLineNearest(image, i, r, int32_t(std::clamp(ex, -1e9, 1e9)),
                                    int32_t(std::clamp(ey, -1e9, 1e9)), average);
        const cRGBAPixel p{RoundedChannel(average[0]), RoundedChannel(average[1]), RoundedChannel(average[2]),
                           RoundedChannel(average[3])};
        double amount = s.intensity;
        // The light falls in a straight line with distance: with falloffDistance 200 and d = 50,
        // three quarters of the intensity is left.
        if (s.falloff)
            amount = (s.falloffDistance - d) / s.falloffDistance * s.intensity;
        if (s.rays) {
            const int32_t dx = i - s.xi, dy = r - s.yi;
            const double a = dx == 0 && dy == 0 ? 0.0 : std::atan2(double(dy), double(dx));
            // Turns the angle around the light into a fraction of a full circle. The sum stays
            // below 2, so taking off 1 once is enough. With no rotation and 45 rays, a pixel
            // straight to the right gives 0.5 * 45 = 22.5, which is halfway between entries 22 and
            // 23.
            double g = rotation * 0.002777777777777778 + a * 0.15915494309189535 + 0.5;
            if (g >= 1.0)
                g -= 1.0;
            g *= s.rayCount;
            const double j = std::floor(g);
            const double t = g - j;
            // The remainder keeps k inside the table even if rounding lifts g to the ray count
            // itself; k + 1 is then at most the repeated last entry.
            const int32_t k = ((int32_t(j) % s.rayCount) + s.rayCount) % s.rayCount;
            amount -= mRays[k] + (mRays[k + 1] - mRays[k]) * t;
        }
        // An unknown channel leaves v at 0, which means no light. The luminance weights add up to
        // 255, so white gives exactly 255.
        int32_t v = 0;
        switch (s.channel) {
        case cImageChannel::kInverseAlpha: v = 255 - p.a; break;
        case cImageChannel::kAlpha: v = p.a; break;
        case cImageChannel::kLuminance: v = (150 * p.g + 76 * p.r + 29 * p.b) / 255; break;
        case cImageChannel::kRed: v = p.r; break;
        case cImageChannel::kGreen: v = p.g; break;
        case cImageChannel::kBlue: v = p.b; break;
        default: break;
        }
        // n serves as the alpha of the light and as the index into the gradient table. A negative
        // amount, possible after the ray reduction, is clamped to 0 and leaves the pixel empty.
        const int32_t n = int32_t(std::clamp(std::trunc(v * amount), 0.0, 255.0));
        if (n == 0)
            continue;
        // The colour is scaled by the light's alpha and once more by the amount. With n = 100 and
        // an amount of 0.5 the scale is about 0.196, so a colour value of 200 becomes 39.
        const double scale = n * amount * 0.00392156862745098;
        int32_t c[3] = {0, 0, 0}; // B, G, R
        const uint8_t source[3] = {p.b, p.g, p.r};
        const uint8_t colour[3] = {s.colour.b, s.colour.g, s.colour.r};
        for (int32_t k = 0; k < 3; ++k) {
            double value = 0.0;
            if (s.colourMode == kColourOfImage) {
                // The chosen colour takes part in this mode as well, weighted by how transparent
                // the average is.
                value = (source[k] + ScaleByte255(colour[k], 255u - p.a)) * scale;
            } else if (s.colourMode == kColourOne) {
                value = colour[k] * scale;
            } else if (s.colourMode == kColourGradient) {
                value = ((s.table[n] >> (8 * k)) & 0xFFu) * scale;
            }
            c[k] = int32_t(std::clamp(std::trunc(value), 0.0, 1e9));
        }
        // No colour value may exceed the alpha, as premultiplied pixels require. An intensity
        // above 100 percent can push c past n, and the minimum holds it there.
        out = cRGBAPixel{uint8_t(std::min(n, c[0])), uint8_t(std::min(n, c[1])), uint8_t(std::min(n, c[2])),
                         uint8_t(n)};
    }
    cRGBABlock* destination = s.destination;
    ApplyBlendingModeSpan(row.data(), destination->Row(r), destination->Width(), s.blending);
}

void cFSFVolumetricLight::Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    if (source == nullptr || destination == nullptr || !source->HasPixels() || !destination->HasPixels() ||
        source->Width() != destination->Width() || source->Height() != destination->Height())
        return;
    // The light is blended over this copy while the lines are sampled from the source, so rows
    // that are already lit don't feed into others.
    source->CopyRectTo(0, 0, destination, 0, 0, destination->Width(), destination->Height());
    if (context.FieldMode != 1 && context.FieldMode != 2) {
        ShadeField(destination, source, 0, context);
        return;
    }
    // For interlaced output the lines are sampled from the picture handed to the callback, while
    // both fields are blended into the same destination.
    RenderEachField(*this, source, destination, context,
                    [&](cRGBABlock* work, int32_t field) { ShadeField(destination, work, field, context); });
}

} // namespace nFilterStack
