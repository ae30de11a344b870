/*
 * Lays a coloured, blurred and shifted copy of the picture's alpha behind the picture. Render
 * first fills the destination with the picture, or clears it, and then runs ShadowPass once for
 * the frame or once per field. ShadowPass turns the work image into the shadow and starts the
 * perspective mapper, which reads that image through SampleArea and writes the destination through
 * ComposeSpan. These two find their images in member pointers that are set only while a pass runs,
 * so one filter object can serve only one pass at a time.
 */
#include "effects/filters/shadow_filter.h"

#include <cmath>
#include <new>

#include "config/localisation.h"
#include "effects/filters/filter_anatomy.h"
#include "effects/filters/filter_stack.h"
#include "effects/manipulators/meta_context.h"
#include "effects/manipulators/meta_handles.h"
#include "effects/params/parameter_angle.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_color.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_point.h"
#include "image/blending_modes.h"
#include "image/fast_gauss.h"
#include "image/point_sampling.h"
#include "image/rgba_block.h"

namespace nFilterStack {

namespace {

constexpr uint32_t kTextShadowName = 27500;
constexpr uint32_t kTextShadowHandle = 27505;
constexpr uint32_t kTextShadowDistance = 27522;
constexpr uint32_t kTextShadowOpacity = 27523;
constexpr uint32_t kTextShadowSoftness = 27524;
constexpr uint32_t kTextShadowColour = 27525;
constexpr uint32_t kTextShadowDirection = 27526;
constexpr uint32_t kTextShadowOnly = 27535;
constexpr uint32_t kTextShadowColourTip = 27551;
constexpr uint32_t kTextShadowDirectionTip = 27552;
constexpr uint32_t kTextShadowDistanceTip = 27553;
constexpr uint32_t kTextShadowOpacityTip = 27554;
constexpr uint32_t kTextShadowSoftnessTip = 27555;
constexpr uint32_t kTextShadowOnlyTip = 27556;
// ShadowPass scales the alpha together with the colour, so an alpha below 255 here would make the
// default shadow fainter.
constexpr cRGBAPixel kShadowBlack{0, 0, 0, 255};

} // namespace

const cGUID& cFSFShadow::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("32a185da-bc40-11d7-8c2b-00105aafaaab");
    return id;
}

const cGUID& cFSFShadow::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("32d5fce8-bc40-11d7-9330-00105aafaaab");
    return id;
}

void cFSFShadow::Register() {
    RegisterFilterClassAndBin<cFSFShadow>(cWString(u"Shadow"));
}

cFSFShadow::cFSFShadow(cFilterStack* stack)
    : cFilter(stack, cWString(u"Shadow"), GetLocalizedText(kTextShadowName), true) {
    // The mapper samples areas (the footprint is ignored by the bilinear sampler), composes spans and never tiles.
    const cPoint2D unit[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const cPoint2D none[4] = {};
    // This only gives the mapper a defined state; ShadowPass calls Setup again with the real
    // rectangles before each run.
    Setup(1, 1, none, unit, 1, 0, false, false);
    mColour = new cParameterColor(this, GetLocalizedText(kTextShadowColour), &kShadowBlack, false, 0, 0,
                                  GetLocalizedText(kTextShadowColourTip));
    AddParameter(mColour);
    mDirection = new cParameterAngle(this, GetLocalizedText(kTextShadowDirection), kDefaultDirection, false, 0, 0,
                                     GetLocalizedText(kTextShadowDirectionTip));
    AddParameter(mDirection);
    mDistance = new cParameterBoundedDouble(this, GetLocalizedText(kTextShadowDistance), kDefaultDistance, 0.0, 999.0,
                                            false, 0, 0, GetLocalizedText(kTextShadowDistanceTip), cWString(), 1.0);
    AddParameter(mDistance);
    // The upper bound of 100 keeps the scaled alpha in ShadowPass within 0 to 255.
    mOpacity = new cParameterBoundedDouble(this, GetLocalizedText(kTextShadowOpacity), kDefaultOpacity, 0.0, 100.0,
                                           false, 0, 0, GetLocalizedText(kTextShadowOpacityTip), cWString(), 1.0);
    AddParameter(mOpacity);
    mSoftness = new cParameterBoundedDouble(this, GetLocalizedText(kTextShadowSoftness), kDefaultSoftness, 0.0, 100.0,
                                            false, 0, 0, GetLocalizedText(kTextShadowSoftnessTip), cWString(), 1.0);
    AddParameter(mSoftness);
    // The anchor only places the handles on the canvas. ShadowPass does not read it, so moving it
    // leaves the shadow where it is.
    mAnchor = new cParameterPoint2(this, cWString(), CurrentClipCentre(), true, 0, 1, cWString());
    AddParameter(mAnchor);
    mShadowOnly = new cParameterBool(this, GetLocalizedText(kTextShadowOnly), false, false, 0, 0,
                                     GetLocalizedText(kTextShadowOnlyTip));
    AddParameter(mShadowOnly);
}

cFSFShadow::~cFSFShadow() = default;

cFilter* cFSFShadow::NewInstance() {
    // The new filter shares the stack but starts with default settings, not with this one's. Null
    // comes back if there is no memory for the object.
    return new (std::nothrow) cFSFShadow(cFilter::Stack());
}

void cFSFShadow::ResetParameter(cParameter* parameter, int32_t a, int32_t b) {
    (void)a;
    (void)b;
    if (parameter == mAnchor)
        mAnchor->SetValue(CurrentClipCentre());
}

void cFSFShadow::Reset() {
    cFilter::Reset();
    mColour->SetValue(kShadowBlack);
    mDirection->SetValue(kDefaultDirection);
    mDistance->SetValue(kDefaultDistance);
    mOpacity->SetValue(kDefaultOpacity);
    mSoftness->SetValue(kDefaultSoftness);
    mAnchor->SetValue(CurrentClipCentre());
    mShadowOnly->SetValue(false);
}

cMetaHudContext* cFSFShadow::CreateHudContext() {
    auto* context = new cMetaHudContext(this);
    AddMetaHandle(context, mAnchor, 1, GetLocalizedText(kTextShadowHandle), 5);
    auto* arrow = new cMetaAngle(mAnchor, mDirection, mDistance, 2);
    context->AddMetaObject(arrow);
    arrow->SetEnabled(1);
    return context;
}

cRGBAPixel cFSFShadow::SampleArea(double x, double y, double footprintWidth, double footprintHeight) {
    (void)footprintWidth;
    (void)footprintHeight;
    return SampleBilinear(mShadowImage, x, y);
}

// The span must fit in the row, since x and count are used unchecked.
void cFSFShadow::ComposeSpan(const cRGBAPixel* span, int32_t x, int32_t y, int32_t count) {
    ApplyBlendingModeSpan(span, mDestinationImage->Row(y) + x, count, kBlendBehind);
}

void cFSFShadow::ShadowPass(cRGBABlock* work, cRGBABlock* destination, int32_t field, double pixelAspect) {
    const double aspect = pixelAspect > 0 ? pixelAspect : 1.0;
    const double angle = mDirection->Value() * 3.141592653589793 * 0.005555555555555556;
    const double distance = mDistance->Value();
    const double dx = std::cos(angle) * distance;
    // Rows count downwards, hence the minus sign: the default -45 degrees and distance 15 give
    // about +10.6 both ways, right and down. Dividing by the aspect turns the height into rows, so
    // straight down by 10 at aspect 2 is 5 rows.
    const double dy = std::sin(angle) * distance * (-1.0 / aspect);

    // The silhouette through one table of the premultiplied shadow colour by alpha.
    const cRGBAPixel colour = mColour->Value();
    const double opacity = mOpacity->Value();
    cRGBAPixel table[256];
    for (int32_t i = 0; i < 256; ++i) {
        // The cast truncates: alpha 255 at opacity 45 gives 114.75 and so 114, and at opacity 100
        // every alpha stays as it is.
        const uint32_t s = uint32_t(i * opacity * 0.01);
        table[i] = cRGBAPixel{ScaleByte255(colour.b, s), ScaleByte255(colour.g, s), ScaleByte255(colour.r, s),
                              ScaleByte255(colour.a, s)};
    }
    cRGBAPixel* pixels = work->Pixels();
    const int64_t count = int64_t(work->Width()) * work->Height();
    // Only the alpha of the old pixel counts, and the pixel is overwritten, so the work image must
    // be a copy and never the source itself.
    for (int64_t i = 0; i < count; ++i)
        pixels[i] = table[pixels[i].a];
    const double softness = mSoftness->Value();
    // The blur is done by the object's construction. It has to follow the table, because it
    // softens the finished shadow and not the picture.
    if (softness != 0)
        nImage8::cFastGauss2 blur(work, softness, softness / aspect, nImage8::cFastGauss2::kBorderExtend, false);

    const double w = work->Width(), h = work->Height();
    const double wd = destination->Width(), hd = destination->Height();
    const cPoint2D from[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    // Both rectangles have the same size when the images do, so the mapping is a pure shift:
    // destination point x reads the shadow at x - dx.
    const cPoint2D to[4] = {{dx, dy}, {wd + dx, dy}, {wd + dx, hd + dy}, {dx, hd + dy}};
    mShadowImage = work;
    mDestinationImage = destination;
    Setup(destination->Width(), destination->Height(), from, to, 1, field, false, false);
    if (Prepare())
        nImage8::cPerspectiveWrapping<cRGBAPixel>::Run();
    // The images belong to the caller, so no pointer to them is kept after the pass.
    mShadowImage = nullptr;
    mDestinationImage = nullptr;
}

void cFSFShadow::Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    if (source == nullptr || destination == nullptr || !source->HasPixels() || !destination->HasPixels() ||
        source->Width() != destination->Width() || source->Height() != destination->Height())
        return;
    // This has to come before any pass, because the shadow is composed behind what the destination
    // already holds.
    if (mShadowOnly->Value())
        destination->Clear();
    else
        source->CopyRectTo(0, 0, destination, 0, 0, destination->Width(), destination->Height());
    if (context.FieldMode == 1 || context.FieldMode == 2) {
        // ShadowPass reads the settings itself on each call, so an animated direction or distance
        // can differ between the two fields. Reading them once out here would give both fields the
        // same shadow.
        RenderEachField(*this, source, destination, context, [&](cRGBABlock* work, int32_t field) {
            ShadowPass(work, destination, field, context.PixelAspect);
        });
        return;
    }
    cRGBABlock* work = context.WorkImage();
    if (work == nullptr || work->Width() != source->Width() || work->Height() != source->Height())
        return;
    source->CopyRectTo(0, 0, work, 0, 0, work->Width(), work->Height());
    ShadowPass(work, destination, 0, context.PixelAspect);
}

} // namespace nFilterStack
