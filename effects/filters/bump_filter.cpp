/*
 * Shades an image by the slope of a height map, in two independent ways. The filter class builds
 * its parameters in the constructor; at render time RenderInPlace splits the work into field
 * passes, RenderPass turns the source picture into 16-bit heights, and Shade scales the colours.
 * Its canvas handles follow the light type: a hook on that parameter calls OnChoiceSet, which
 * swaps the handles and remembers the choice for the next HUD context. The free functions at the
 * end do a similar shading on the current image with 8-bit heights and integer arithmetic, so
 * their results can differ slightly from the filter's.
 */
#include "effects/filters/bump_filter.h"

#include <cmath>
#include <memory>

#include "config/localisation.h"
#include "document/image_change.h"
#include "document/multi_project.h"
#include "effects/engines/engine.h"
#include "effects/filters/filter_anatomy.h"
#include "effects/filters/filter_stack.h"
#include "effects/manipulators/meta_context.h"
#include "effects/manipulators/meta_handles.h"
#include "effects/manipulators/meta_path.h"
#include "effects/params/parameter_angle.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_group.h"
#include "effects/params/parameter_image_source.h"
#include "effects/params/parameter_point.h"
#include "effects/values/image_source.h"
#include "foundation/user_interaction.h"
#include "image/box_smooth.h"
#include "image/fast_gauss.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"

namespace nFilterStack {

namespace {

constexpr uint32_t kTextBumpName = 26200;
// This text and the one for the directional light are each used twice, for the group and for the
// parameter inside it, so changing one changes both labels.
constexpr uint32_t kTextBumpPointLight = 26210;
constexpr uint32_t kTextBumpDirectionalLight = 26211;
constexpr uint32_t kTextBumpSource = 26220;
constexpr uint32_t kTextBumpLight = 26221;
constexpr uint32_t kTextBumpDepth = 26227;
constexpr uint32_t kTextBumpSmoothing = 26228;
constexpr uint32_t kTextBumpSourceTip = 26250;
constexpr uint32_t kTextBumpLightTip = 26251;
constexpr uint32_t kTextBumpPositionTip = 26253;
constexpr uint32_t kTextBumpAngleTip = 26255;
constexpr uint32_t kTextBumpDepthTip = 26256;
constexpr uint32_t kTextBumpSmoothingTip = 26257;
// Turns degrees into radians: the angle parameter holds degrees, while Shade passes its angle
// straight to sin and cos.
constexpr double kBumpDegrees = 0.017453292519943295;
// Brings 16-bit height differences back to 8-bit units (1 / 257).
constexpr double kBumpTo8Bit = 0.0038910505836575876;
constexpr uint32_t kTextNoSpareImage = 25750;

// Scales a colour byte by the shading factor, rounded, kept within 0 .. alpha.
uint8_t BumpScaled(uint8_t colour, int32_t s, uint8_t alpha) {
    const int64_t cs = int64_t(colour) * s;
    // Divides by 255 with rounding, using shifts instead of a division. Colour 100 with s = 285
    // gives cs = 28500, then 111 + 28500 + 128 = 28739, and 28739 >> 8 = 112. A negative factor
    // gives a negative t, which the next step raises to 0.
    int64_t t = ((cs + 128) >> 8) + cs + 128;
    t >>= 8;
    if (t < 0)
        t = 0;
    // Colours are stored multiplied by alpha, so a brightened channel may not exceed the pixel's
    // alpha.
    if (t > alpha)
        t = alpha;
    return uint8_t(t);
}

} // namespace

const cGUID& cFSFBump::StaticClassAUID() {
    // Parsed on the first call and kept for the whole run, so the returned reference stays valid.
    static const cGUID id = cGUID::Parse("328fc2be-bc40-11d7-88a6-00105aafaaab");
    return id;
}

const cGUID& cFSFBump::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("32afb20e-bc40-11d7-8508-00105aafaaab");
    return id;
}

void cFSFBump::Register() {
    RegisterFilterClassAndBin<cFSFBump>(cWString(u"Bump"));
}

cFSFBump::cFSFBump(cFilterStack* stack) : cFilter(stack, cWString(u"Bump"), GetLocalizedText(kTextBumpName), true) {
    // The order of the AddParameter calls sets the parameter indices: source 0, light type 1,
    // depth 2, smoothing 3, canvas anchor 4. Position and angle go into the groups of the light
    // type and take no index of their own.
    mSource = new cParameterImageSource(this, GetLocalizedText(kTextBumpSource), cImageSource(cImageSource::kTypeSpare),
                                        false, 0, 0, GetLocalizedText(kTextBumpSourceTip));
    AddParameter(mSource);
    mLightType = new cParameterGroupEnum(this, GetLocalizedText(kTextBumpLight), kPointLight, 0,
                                         GetLocalizedText(kTextBumpLightTip));
    AddParameter(mLightType);
    // The two groups are added in the order of the constants, point light (0) before directional
    // light (1).
    mPointGroup = new cParameterGroup(this, GetLocalizedText(kTextBumpPointLight), 2, cWString());
    mLightType->Add(mPointGroup);
    mPosition = new cParameterPoint2(this, GetLocalizedText(kTextBumpPointLight), CurrentClipCentre(), false, 0, 0,
                                     GetLocalizedText(kTextBumpPositionTip));
    mPointGroup->Add(mPosition);
    mDirectionGroup = new cParameterGroup(this, GetLocalizedText(kTextBumpDirectionalLight), 2, cWString());
    mLightType->Add(mDirectionGroup);
    mAngle = new cParameterAngle(this, GetLocalizedText(kTextBumpDirectionalLight), 0.0, false, 0, 0,
                                 GetLocalizedText(kTextBumpAngleTip));
    mDirectionGroup->Add(mAngle);
    // The depth is a percentage: 100 becomes the factor 1.0 in RenderPass, and a negative value
    // swaps the lit and shaded sides.
    mDepth = new cParameterBoundedDouble(this, GetLocalizedText(kTextBumpDepth), kDefaultDepth, -10000.0, 10000.0,
                                         false, 0, 0, GetLocalizedText(kTextBumpDepthTip), cWString(), 1.0);
    AddParameter(mDepth);
    mSmoothing = new cParameterBoundedDouble(this, GetLocalizedText(kTextBumpSmoothing), kDefaultSmoothing, 0.0, 100.0,
                                             false, 0, 0, GetLocalizedText(kTextBumpSmoothingTip), cWString(), 1.0);
    AddParameter(mSmoothing);
    // The anchor of the direction's canvas handle: a fixed name, not animated, never used by the render.
    mHudPoint = new cParameterPoint2(this, cWString(u"HudPoint"), CurrentClipCentre(), true, 0, 1, cWString());
    AddParameter(mHudPoint);
    // The hook is not installed yet, so the starting choice is recorded by hand. Without it
    // CreateHudContext would depend on the member's initial 0 matching the default.
    mLastChoice = mLightType->Value();
    mLightType->SetValueHook([this] { OnChoiceSet(); });
}

cFSFBump::~cFSFBump() = default;

cFilter* cFSFBump::NewInstance() {
    // Gives a filter on the same stack with default values, not a copy of this one's settings, or
    // null when memory runs out.
    return new (std::nothrow) cFSFBump(Stack());
}

void cFSFBump::ResetParameter(cParameter* parameter, int32_t a, int32_t b) {
    (void)a;
    (void)b;
    if (parameter == mPosition)
        mPosition->SetValue(CurrentClipCentre());
}

void cFSFBump::Reset() {
    // The base reset comes first so that the values set below are the ones that remain.
    cFilter::Reset();
    mSource->SetValue(cImageSource(cImageSource::kTypeSpare));
    mLightType->SetValue(kPointLight);
    mPosition->SetValue(CurrentClipCentre());
    mAngle->SetValue(0.0);
    mDepth->SetValue(kDefaultDepth);
    mSmoothing->SetValue(kDefaultSmoothing);
}

void cFSFBump::Shade(cRGBABlock& image, const cMask16Block& heights, int32_t field, int32_t lightType, double depth,
                     double angle, double lightX, double lightY) {
    const double sinA = std::sin(angle);
    const double cosA = std::cos(angle);
    // The last row and column are left out because each slope needs the neighbour to the right and
    // the one below. The image is changed in place, but the slopes come from the separate heights,
    // so pixels already shaded do not affect later ones.
    for (int32_t i = 0; i + 1 < image.Height(); ++i) {
        if (!nRender8::RowInField(i, field))
            continue;
        const uint16_t* row = heights.Row(i);
        // This is the next image row even in a field pass, so the vertical slope reaches into a
        // row of the other field.
        const uint16_t* below = heights.Row(i + 1);
        for (int32_t j = 0; j + 1 < image.Width(); ++j) {
            cRGBAPixel& p = image.At(j, i);
            if (p.a == 0)
                continue;
            const double dx = double(int32_t(row[j + 1]) - int32_t(row[j]));
            const double dy = double(int32_t(below[j]) - int32_t(row[j]));
            double s;
            if (lightType == kDirectionalLight) {
                if (dx == 0 && dy == 0)
                    continue;
                // At angle 0 only the horizontal slope counts. A rise of 30 x 257 = 7710 with
                // depth 1 gives 7710 / 65535 x 256 = 30.117, so s = trunc(285.117) = 285 and the
                // pixel gets brighter.
                s = std::trunc(255.0 - (dy / 65535.0 * 256.0 * sinA - dx / 65535.0 * 256.0 * cosA) * depth);
            } else {
                // Measured from the pixel's centre, hence the 0.5. After the division by r, d and
                // e play the parts that sinA and cosA have for the directional light, so the light
                // direction changes from pixel to pixel.
                const double d = lightY - (i + 0.5);
                const double e = (j + 0.5) - lightX;
                const double r = std::sqrt(e * e + d * d);
                // The light sits exactly on the pixel's centre: there is no direction, and the
                // division below would be by zero.
                if (r == 0)
                    continue;
                s = std::trunc(255.0 - (dy * kBumpTo8Bit * d - dx * kBumpTo8Bit * e) * depth / r);
            }
            // Beyond any colour's reach either way; keeps the products in range.
            s = std::fmax(-1.0e6, std::fmin(1.0e6, s));
            const int32_t factor = int32_t(s);
            // A factor of 255 stands for 1.0 and leaves the colour as it is.
            if (factor == 255)
                continue;
            p.r = BumpScaled(p.r, factor, p.a);
            p.g = BumpScaled(p.g, factor, p.a);
            p.b = BumpScaled(p.b, factor, p.a);
        }
    }
}

void cFSFBump::RenderPass(cRGBABlock* image, cFilterRenderContext& context, int32_t field) {
    // Works on a local copy, so the render context set on it does not end up in the parameter.
    cImageSource source = mSource->Value();
    source.SetContext(context);
    // The deleter hands the picture back through DeleteImage on every way out of this function.
    // The early returns below leave the image unshaded.
    std::unique_ptr<cRGBABlock, void (*)(cRGBABlock*)> picture(source.GetImage(image, context.FieldMode == 0, false),
                                                               nImageSource::DeleteImage);
    if (!picture || !picture->HasPixels())
        return;
    cRGBABlock* work = context.WorkImage();
    if (work == nullptr)
        return;
    // A picture of the image's size is taken for the requested field; any other size is stretched
    // over the whole work image.
    if (picture->Width() == image->Width() && picture->Height() == image->Height())
        picture->DeinterlaceTo(field, work, 0);
    else
        picture->ScaleToRect(0, work, 0, 0, 0, work->Width(), work->Height(), 0);
    cMask16Block heights(image->Width(), image->Height(), 0);
    if (!heights.HasSamples())
        return;
    // Steps through the work image by its own width but reads as many columns and rows as the
    // image has, so it must be at least as large as the image.
    for (int32_t y = 0; y < image->Height(); ++y) {
        uint16_t* row = heights.Row(y);
        const cRGBAPixel* from = work->Pixels() + int64_t(y) * work->Width();
        // The average is cut to a whole number before it is multiplied by 257, which spreads 0 ..
        // 255 over 0 .. 65535. Channels 100, 101 and 101 give 100 and a height of 25700.
        for (int32_t x = 0; x < image->Width(); ++x)
            row[x] = uint16_t((int32_t(from[x].b) + from[x].g + from[x].r) / 3 * 257);
    }
    // The blur object does its work on the heights in its constructor and is not used afterwards.
    // Smoothing 0 keeps the raw heights.
    const double smoothing = mSmoothing->Value();
    if (smoothing != 0)
        nImage8::cFastGaussMask blur(&heights, smoothing, smoothing, 0);
    const cPathPoint2D light = mPosition->Value();
    Shade(*image, heights, field, mLightType->Value(), mDepth->Value() * 0.01, mAngle->Value() * kBumpDegrees, light.x,
          light.y);
}

void cFSFBump::RenderInPlace(cRGBABlock* image, cFilterRenderContext& context) {
    if (image == nullptr || !image->HasPixels() || image->Width() != context.Width || image->Height() != context.Height)
        return;
    // Every mode other than 1 and 2 counts as progressive and is rendered in one pass at the time
    // the caller has set.
    if (context.FieldMode != 1 && context.FieldMode != 2) {
        RenderPass(image, context, 0);
        return;
    }
    const int32_t first = context.FieldMode;
    RenderPass(image, context, first);
    // Must come between the passes: RenderPass reads the parameters at the filter's current time,
    // so keyed values move on by half a frame for the second field. The filter is left at this
    // later time on return.
    SetTime(double(context.Frame) + 0.5);
    RenderPass(image, context, first == 1 ? 2 : 1);
}

void cFSFBump::AddHudObjects(cMetaHudContext* context, int32_t choice, bool ownAnchor) {
    (void)ownAnchor;
    // Both branches fill both slots of mHudObjects, because OnChoiceSet removes the pair without
    // asking which light type it belonged to.
    if (choice == kPointLight) {
        cMetaPath* path = AddMetaPath(context, mPosition);
        path->SetEnabled(1);
        mHudObjects[0] = path;
        mHudObjects[1] = AddMetaHandle(context, mPosition, 1, cWString(), 0);
    } else {
        cMetaHandle* handle = AddMetaHandle(context, mHudPoint, 0, cWString(), 0);
        handle->SetEnabled(1);
        mHudObjects[0] = handle;
        mHudObjects[1] = new cMetaAngle(mHudPoint, mAngle, 0);
        context->AddMetaObject(mHudObjects[1]);
    }
}

cMetaHudContext* cFSFBump::CreateHudContext() {
    auto* context = new cMetaHudContext(this);
    // Uses the remembered choice, which OnChoiceSet keeps up to date even while no HUD context
    // exists.
    AddHudObjects(context, mLastChoice, true);
    return context;
}

void cFSFBump::OnChoiceSet() {
    if (cMetaHudContext* context = Hud()) {
        for (cMetaObject*& object : mHudObjects) {
            // RemoveMetaObject takes the handle out of the context, and this code then deletes it.
            // Clearing the slot keeps a dangling pointer from being removed a second time.
            delete context->RemoveMetaObject(object);
            object = nullptr;
        }
        AddHudObjects(context, mLightType->Value(), true);
    }
    mLastChoice = mLightType->Value();
}

} // namespace nFilterStack

void BumpImageWithHeights(cRGBABlock& image, const uint8_t* heights, double angle, int32_t depth) {
    const int32_t width = image.Width();
    // Sine and cosine as whole numbers in 1/256 steps, cut towards zero: 45 degrees gives 181 for
    // both. The shift by 8 further down takes the scale out again.
    const int64_t sa = int64_t(256.0 * std::sin(angle));
    const int64_t ca = int64_t(256.0 * std::cos(angle));
    for (int32_t i = 0; i + 1 < image.Height(); ++i) {
        const uint8_t* row = heights + int64_t(i) * width;
        const uint8_t* below = row + width;
        for (int32_t j = 0; j + 1 < width; ++j) {
            cRGBAPixel& p = image.At(j, i);
            if (p.a == 0 || (row[j] == row[j + 1] && row[j] == below[j]))
                continue;
            // With angle 0, depth 1 and a rise of 30 to the right, the slope is 256 x -30 = -7680,
            // shifted to -30, so s = 285.
            const int64_t slope =
                int64_t(depth) * (sa * (int32_t(below[j]) - row[j]) + ca * (int32_t(row[j]) - row[j + 1]));
            // The low 16 bits of the shifted slope, read as a signed number.
            const int32_t s = 255 - int32_t(int16_t(uint16_t(uint64_t(slope >> 8) & 0xFFFFu)));
            if (s == 255)
                continue;
            // Cuts instead of rounding: 100 x 285 / 255 gives 111, where the filter's BumpScaled
            // gives 112.
            const auto scaled = [&](uint8_t c) {
                const int32_t v = int32_t(c) * s / 255;
                return uint8_t(v < 0 ? 0 : v > p.a ? p.a : v);
            };
            p.r = scaled(p.r);
            p.g = scaled(p.g);
            p.b = scaled(p.b);
        }
    }
}

void BumpCurrentImage(double angle, int32_t depth, uint32_t smoothing) {
    const cRGBABlock* spare = GetSpareImage();
    cRGBABlock* image = GetCurrentImage();
    // Checked ahead of the current image, so the warning appears even when there is no current
    // image. The later checks return silently.
    if (spare == nullptr || !spare->HasPixels()) {
        nBase::nUserInteraction::WarningDefaultButton(GetLocalizedText(nFilterStack::kTextNoSpareImage));
        return;
    }
    if (image == nullptr || !image->HasPixels())
        return;
    const int32_t width = image->Width();
    const int32_t height = image->Height();
    const int64_t count = int64_t(width) * height;
    std::unique_ptr<uint8_t[]> heights(new (std::nothrow) uint8_t[size_t(count)]);
    if (!heights)
        return;
    // The spare image is made from the current image and has its size; one of another size is read only as far as
    // it goes, the rest counting as flat.
    const int64_t spareCount = int64_t(spare->Width()) * spare->Height();
    for (int64_t k = 0; k < count; ++k) {
        if (k >= spareCount) {
            heights[size_t(k)] = 0;
            continue;
        }
        const cRGBAPixel p = spare->Pixels()[k];
        // Averages four channels, alpha included, unlike the filter's three: opaque black has
        // height 63 and opaque white 255.
        heights[size_t(k)] = uint8_t((int32_t(p.a) + p.r + p.g + p.b) >> 2);
    }
    // The box is always an odd number of pixels wide, so it has a middle pixel: smoothing 2 gives
    // 5.
    if (smoothing != 0)
        BoxSmooth8(heights.get(), width, height, int32_t(2 * smoothing + 1));
    BumpImageWithHeights(*image, heights.get(), angle, depth);
    // The corners are inclusive, so the whole image is marked, once the pixels have their final
    // values.
    MarkDirtyTiles(0, 0, width - 1, height - 1);
}
