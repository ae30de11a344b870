/*
 * Covers the non-empty pixels of a picture with a texture and bends that texture along the sloping
 * borders. The constructor builds two pages of settings under one tab parameter; Render reads them
 * before its pixel loop, lines up the two centroids and asks a cBomber engine where each pixel
 * lies. Slope pixels shift their sampling point by an amount from the profile table, then every
 * sampling point is turned round a common anchor. When the texture is the picture itself, sampling
 * is left out. Two extra anchor points, kept outside the tabs, place the arrows of the canvas
 * overlay.
 */
#include "effects/filters/texture_bomber_filter.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "config/localisation.h"
#include "effects/engines/bomber.h"
#include "effects/filters/filter_anatomy.h"
#include "effects/filters/filter_stack.h"
#include "effects/manipulators/meta_context.h"
#include "effects/manipulators/meta_handles.h"
#include "effects/params/parameter_angle.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_enum.h"
#include "effects/params/parameter_group.h"
#include "effects/params/parameter_image_source.h"
#include "effects/params/parameter_point.h"
#include "effects/params/parameter_profile.h"
#include "effects/values/image_source.h"
#include "effects/values/profile.h"
#include "image/mask_block.h"
#include "image/pixel_source.h"
#include "image/rgba_block.h"

namespace nFilterStack {

namespace {

constexpr uint32_t kTextTextureBomberName = 11063000;
constexpr uint32_t kTextTextureBomberTabs = 11063001;
constexpr uint32_t kTextTextureBomberRelief = 11063002;
constexpr uint32_t kTextTextureBomberProfile = 11063003;
constexpr uint32_t kTextTextureBomberEdgeWidth = 11063004;
constexpr uint32_t kTextTextureBomberSmoothing = 11063005;
constexpr uint32_t kTextTextureBomberOpacity = 11063006;
constexpr uint32_t kTextTextureBomberBlending = 11063007;
constexpr uint32_t kTextTextureBomberOnly = 11063008;
constexpr uint32_t kTextTextureBomberTexturePage = 11063009;
constexpr uint32_t kTextTextureBomberTexture = 11063010;
constexpr uint32_t kTextTextureBomberOffset = 11063011;
constexpr uint32_t kTextTextureBomberAngle = 11063012;
constexpr uint32_t kTextTextureBomberPixels = 11063013;
constexpr uint32_t kTextTextureBomberTabsTip = 11063014;
constexpr uint32_t kTextTextureBomberProfileTip = 11063015;
constexpr uint32_t kTextTextureBomberEdgeWidthTip = 11063016;
constexpr uint32_t kTextTextureBomberSmoothingTip = 11063017;
constexpr uint32_t kTextTextureBomberOpacityTip = 11063018;
constexpr uint32_t kTextTextureBomberBlendingTip = 11063019;
constexpr uint32_t kTextTextureBomberOnlyTip = 11063020;
constexpr uint32_t kTextTextureBomberTextureTip = 11063021;
constexpr uint32_t kTextTextureBomberOffsetTip = 11063022;
constexpr uint32_t kTextTextureBomberAngleTip = 11063023;
constexpr int32_t kTexBomberTabsStyle = 8;
constexpr int32_t kTexBomberGroupStyle = 2;
constexpr int32_t kTexBomberPercentStyle = 5;
constexpr int32_t kTexBomberProfilePreset = 12;
constexpr int32_t kTexBomberMipMap = 1;
constexpr int32_t kTexBomberTile = 1;
constexpr int32_t kTexBomberSteps = 4096;
constexpr double kTexBomberEdgeWidth = 20.0;
constexpr double kTexBomberSmoothing = 15.0;

// Un-premultiplied by its own alpha, then premultiplied again by the alpha a.
cRGBAPixel WithAlphaOf(cRGBAPixel p, uint8_t a) {
    // Also keeps the division below from meeting a zero alpha.
    if (p.a == 0 || a == 0)
        return cRGBAPixel{0, 0, 0, 0};
    // Integer division rounds down: a channel of 64 under alpha 128 becomes 64 * 255 / 128 = 127.
    // The result stays within 255 only while no channel exceeds its alpha, which holds for
    // premultiplied pixels.
    auto straight = [&](uint8_t c) { return p.a == 255 ? int32_t(c) : int32_t(c) * 255 / p.a; };
    auto again = [&](int32_t c) { return a == 255 ? uint8_t(c) : ScaleByte255(uint32_t(c), a); };
    return cRGBAPixel{again(straight(p.b)), again(straight(p.g)), again(straight(p.r)), a};
}

} // namespace

const cGUID& cFSFTextureBomber::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("93186d28-a5c5-4dfb-8596-e346fc7382be");
    return id;
}

const cGUID& cFSFTextureBomber::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("a883a08c-3d5c-4202-b204-658b6621d2a2");
    return id;
}

void cFSFTextureBomber::Register() {
    RegisterFilterClassAndBin<cFSFTextureBomber>(cWString(u"TextureBomber"));
}

cFSFTextureBomber::cFSFTextureBomber(cFilterStack* stack)
    : cFilter(stack, cWString(u"TextureBomber"), GetLocalizedText(kTextTextureBomberName), true) {
    mTabs = new cParameterGroupEnum(this, GetLocalizedText(kTextTextureBomberTabs), 0, kTexBomberTabsStyle,
                                    GetLocalizedText(kTextTextureBomberTabsTip));
    AddParameter(mTabs);
    auto* relief =
        new cParameterGroup(this, GetLocalizedText(kTextTextureBomberRelief), kTexBomberGroupStyle, cWString());
    mTabs->Add(relief);
    mProfile = new cParameterProfile(this, GetLocalizedText(kTextTextureBomberProfile),
                                     cProfile(kTexBomberProfilePreset), false, 0, 0,
                                     GetLocalizedText(kTextTextureBomberProfileTip));
    relief->Add(mProfile);
    mEdgeWidth = new cParameterBoundedDouble(this, GetLocalizedText(kTextTextureBomberEdgeWidth),
                                             kTexBomberEdgeWidth, 0.0, 4000.0, false, 0, 0,
                                             GetLocalizedText(kTextTextureBomberEdgeWidthTip),
                                             GetLocalizedText(kTextTextureBomberPixels), 1.0);
    relief->Add(mEdgeWidth);
    // The lower limit is 1, not 0 as for the edge width, so the whole number Render cuts from it
    // for the engine is at least 1.
    mSmoothing = new cParameterBoundedDouble(this, GetLocalizedText(kTextTextureBomberSmoothing),
                                             kTexBomberSmoothing, 1.0, 4000.0, false, 0, 0,
                                             GetLocalizedText(kTextTextureBomberSmoothingTip),
                                             GetLocalizedText(kTextTextureBomberPixels), 1.0);
    relief->Add(mSmoothing);
    mOpacity = new cParameterBoundedDouble(this, GetLocalizedText(kTextTextureBomberOpacity), 1.0, 0.0, 1.0, false, 0,
                                           kTexBomberPercentStyle, GetLocalizedText(kTextTextureBomberOpacityTip),
                                           cWString(), 1.0);
    relief->Add(mOpacity);
    // Comes before the enum parameter below, which takes its numbers and names from the blending
    // mode lists.
    RegisterBlendingModes();
    mBlendingMode = new cParameterEnum<eBlendingModesRGBA>(
        this, GetLocalizedText(kTextTextureBomberBlending), kBlendColor, GetBlendingModeNumbers(),
        GetBlendingModeDisplayNames(), 0, GetLocalizedText(kTextTextureBomberBlendingTip));
    relief->Add(mBlendingMode);
    mTextureOnly = new cParameterBool(this, GetLocalizedText(kTextTextureBomberOnly), false, false, 0, 0,
                                      GetLocalizedText(kTextTextureBomberOnlyTip));
    relief->Add(mTextureOnly);
    auto* page = new cParameterGroup(this, GetLocalizedText(kTextTextureBomberTexturePage), kTexBomberGroupStyle,
                                     cWString());
    mTabs->Add(page);
    mTexture = new cParameterImageSource(this, GetLocalizedText(kTextTextureBomberTexture),
                                         cImageSource(cImageSource::kTypeStencilMask), false, 0, 0,
                                         GetLocalizedText(kTextTextureBomberTextureTip));
    page->Add(mTexture);
    mOffset = new cParameterPoint2(this, GetLocalizedText(kTextTextureBomberOffset), cPathPoint2D{}, false, 0, 0,
                                   GetLocalizedText(kTextTextureBomberOffsetTip));
    page->Add(mOffset);
    mAngle = new cParameterAngle(this, GetLocalizedText(kTextTextureBomberAngle), 0.0, false, 0, 0,
                                 GetLocalizedText(kTextTextureBomberAngleTip));
    page->Add(mAngle);
    // Neither anchor is passed to AddParameter or to a group; the unique_ptrs own them. They start
    // 100 apart in y so that the two arrows do not begin on the same spot.
    mAngleAnchor = std::make_unique<cParameterPoint2>(this, cWString(), cPathPoint2D{200, 200, 0}, true, 0, 0,
                                                      cWString());
    mOffsetAnchor = std::make_unique<cParameterPoint2>(this, cWString(), cPathPoint2D{200, 300, 0}, true, 0, 0,
                                                       cWString());
}

cFSFTextureBomber::~cFSFTextureBomber() {
    mAngleAnchor.reset();
    mOffsetAnchor.reset();
}

cFilter* cFSFTextureBomber::NewInstance() {
    // A failed allocation of the object gives null instead of an exception, so callers have to
    // test the result.
    return new (std::nothrow) cFSFTextureBomber(Stack());
}

void cFSFTextureBomber::Reset() {
    // The base goes first, so that the values set below are the ones that remain.
    cFilter::Reset();
    mEdgeWidth->SetValue(kTexBomberEdgeWidth);
    mSmoothing->SetValue(kTexBomberSmoothing);
    mBlendingMode->SetValue(kBlendColor);
    mTextureOnly->SetValue(false);
    mTexture->SetValue(cImageSource(cImageSource::kTypeCustomBrush));
    mOpacity->SetValue(1.0);
    mProfile->SetValue(cProfile(kTexBomberProfilePreset));
    mOffset->SetValue(cPathPoint2D{});
}

// Each non-zero pixel counts once, whatever its alpha, so a faint edge pixel weighs as much as a
// solid one. Pixels at (2, 4) and (4, 4) give (3, 4).
cPathPoint2D cFSFTextureBomber::PixelCentroid(const cRGBABlock& image) {
    double sx = 0.0, sy = 0.0;
    int64_t count = 0;
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x)
            if (!(image.At(x, y) == cRGBAPixel{0, 0, 0, 0})) {
                sx += x;
                sy += y;
                ++count;
            }
    if (count == 0)
        return cPathPoint2D{};
    return cPathPoint2D{sx / double(count), sy / double(count), 0};
}

bool cFSFTextureBomber::IsDirectSource() const {
    // A missing texture parameter counts as direct, which also keeps the type query below from
    // following a null pointer.
    if (mTexture == nullptr)
        return true;
    const int32_t type = mTexture->Value().Type();
    return type == cImageSource::kTypeFilterInput || type == cImageSource::kTypeCurrentImage ||
           type == cImageSource::kTypeCurrentClip;
}

void cFSFTextureBomber::Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    // Blocks that are missing, empty or of different sizes end the call with the destination
    // untouched. The loops below rely on the equal sizes, since they use one pair of coordinates
    // for both.
    if (source == nullptr || destination == nullptr || !source->HasPixels() || !destination->HasPixels() ||
        source->Width() != destination->Width() || source->Height() != destination->Height())
        return;
    const int32_t w = source->Width();
    const int32_t h = source->Height();
    cMask16Block mask(w, h, 1);
    if (!mask.HasSamples())
        return;
    const double edgeWidth = mEdgeWidth->Value();
    const double smoothing = mSmoothing->Value();
    // The engine is given the mask's address, so the mask is declared first and outlives it. The
    // smoothing loses its fraction here (15.7 becomes 15), while the pull further down uses the
    // full value.
    nRender8::cBomber engine(&mask, source, edgeWidth, context.PixelAspect, int32_t(std::trunc(smoothing)));
    // The render context is set on a local copy object, not on the parameter's own value.
    cImageSource texture(mTexture->Value());
    texture.SetContext(context);
    // The deleter hands the picture back through DeleteImage on every way out, including the early
    // returns.
    std::unique_ptr<cRGBABlock, void (*)(cRGBABlock*)> picture(texture.GetImage(source, false, false),
                                                               nImageSource::DeleteImage);
    if (!picture || !picture->HasPixels()) {
        // Nothing to dress the shapes with: the picture goes through.
        source->CopyRectTo(0, 0, destination, 0, 0, w, h);
        return;
    }
    const cPathPoint2D cs = PixelCentroid(*source);
    const cPathPoint2D offset = mOffset->Value();
    const cPathPoint2D ct = PixelCentroid(*picture);
    // (ax, ay) is the texture point that lies under the shapes' centroid, and (vx, vy) leads from
    // a picture pixel to its texture point. With cs (100, 80), ct (64, 64) and offset (10, 0), a
    // is (54, 64) and v is (-46, -16), so pixel (100, 80) reads (54, 64). The offset is subtracted
    // because reading further left moves the texture to the right.
    const double ax = ct.x - offset.x, ay = ct.y - offset.y;
    const double vx = ax - cs.x, vy = ay - cs.y;
    const int32_t mode = mBlendingMode->Value();
    // Maps 0..1 to 0..255 and drops the fraction: 0.5 gives 127.
    const int32_t opacity = int32_t(std::trunc(mOpacity->Value() * 255.0));
    const bool direct = IsDirectSource();
    const bool textureOnly = mTextureOnly->Value();
    // The copy blends start from an empty destination; the chosen blending mode needs the source
    // beneath it as its backdrop.
    if (direct || textureOnly)
        destination->Clear();
    else
        source->CopyRectTo(0, 0, destination, 0, 0, w, h);
    std::unique_ptr<nImage8::cPixelSourceRGBA> sampler(
        nImage8::CreatePixelSource(picture.get(), kTexBomberMipMap, kTexBomberTile));
    if (!sampler)
        return;
    // One entry more than the steps, because a level of 0 leads to index 4096.
    std::vector<float> table(kTexBomberSteps + 1, 0.0f);
    mProfile->Value().EvaluateTableFloat(table.data(), kTexBomberSteps);
    // The longest shift a slope pixel can get from a table value between 0 and 1; with the
    // defaults it is 20 + 15 = 35 pixels.
    const double pull = edgeWidth + smoothing;
    // Degrees to radians.
    const double turn = mAngle->Value() * 0.017453292519943295;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const cRGBAPixel s = source->At(x, y);
            // An empty source pixel needs no work: the destination already holds 0 there, from the
            // clear or from the copy.
            if (s == cRGBAPixel{0, 0, 0, 0})
                continue;
            double phi = 0.0, level = 1.0;
            // Probe reports through the pointers; the two null ones are results this filter does
            // not use. The angle and level matter only for the slope code.
            const int32_t code = engine.Probe(x, y, &phi, nullptr, nullptr, &level);
            cRGBAPixel& d = destination->At(x, y);
            if (code == nRender8::cBomber::kOutside) {
                // Removes what the copy of the source may have left here.
                d = cRGBAPixel{0, 0, 0, 0};
                continue;
            }
            if (direct) {
                // The shapes are their own texture: the picture's pixel is not sampled.
                ApplyBlendingModeSpanWithOpacity(&s, &d, 1, opacity, kBlendCopy);
                continue;
            }
            double px = x + vx, py = y + vy;
            if (code == nRender8::cBomber::kSlope) {
                // A quarter turn from phi gives the direction of the shift. For phi 0 the cosine
                // is 0 and the sine 1, so only py changes.
                const double psi = phi + 1.5707963267948966;
                // Level 1 reads entry 0, level 0.25 entry 3072 and level 0 entry 4096. The clamp
                // keeps a level slightly outside 0..1 within the table.
                const int32_t at = std::clamp(int32_t(std::trunc((1.0 - level) * kTexBomberSteps)), 0,
                                              kTexBomberSteps);
                // The profile works inverted: a table value of 1 leaves the point in place and 0
                // shifts it by the whole pull. With a pull of 35 and a value of 0.6, k is 0.4 and
                // the shift 14 pixels.
                const double k = 1.0 - table[size_t(at)];
                px -= pull * std::cos(psi) * k;
                py += pull * std::sin(psi) * k;
            }
            // Turns the sampling point round (ax, ay) through polar coordinates, after any slope
            // shift, so the shift turns with the texture. At 90 degrees, a point 10 columns to the
            // right of the anchor reads 10 rows further on instead. As the reading position turns,
            // the visible texture turns the opposite way. At the anchor itself the radius is 0 and
            // the angle has no effect.
            const double dx = px - ax, dy = py - ay;
            const double beta = (dx == 0.0 && dy == 0.0 ? 0.0 : std::atan2(dy, dx)) + turn;
            const double r = std::hypot(dx, dy);
            const cRGBAPixel t = sampler->Sample(ax + r * std::cos(beta), ay + r * std::sin(beta));
            if (textureOnly) {
                // The source alpha is not put back in this case, so the texture's own transparency
                // carries into the result.
                ApplyBlendingModeSpanWithOpacity(&t, &d, 1, opacity, kBlendCopy);
            } else {
                ApplyBlendingModeSpanWithOpacity(&t, &d, 1, opacity, mode);
                // Blending may change the alpha, so the shape's own is restored, with the colours
                // rescaled to stay premultiplied. This keeps the soft outline of the shapes as it
                // was in the source.
                d = WithAlphaOf(d, s.a);
            }
        }
}

cMetaHudContext* cFSFTextureBomber::CreateHudContext() {
    auto* context = new cMetaHudContext(this);
    // Each handle shares its anchor with one arrow, so dragging the handle takes the arrow along.
    // The anchors belong to the filter and are passed as bare pointers, so the filter has to
    // outlive these objects.
    auto* angleHandle = new cMetaHandle(mAngleAnchor.get(), 0, GetLocalizedText(kTextTextureBomberAngle), 5);
    auto* offsetHandle = new cMetaHandle(mOffsetAnchor.get(), 0, GetLocalizedText(kTextTextureBomberOffset), 5);
    angleHandle->SetEnabled(true);
    offsetHandle->SetEnabled(true);
    context->AddMetaObject(new cMetaAngle(mAngleAnchor.get(), mAngle, 0));
    context->AddMetaObject(angleHandle);
    context->AddMetaObject(new cMetaOffset(mOffsetAnchor.get(), mOffset));
    context->AddMetaObject(offsetHandle);
    return context;
}

} // namespace nFilterStack
