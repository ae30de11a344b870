/*
 * Draws one line of styled text over a frame. The constructor builds a group of text parameters,
 * registers them with the filter and keeps them in mLine, which the resets, the drawing and the
 * canvas handles all work on. Rendering copies the source to the destination, then runs a drawing
 * pass for the fields that the render context calls for. The passes share one scratch mask but
 * build their own fills and text engine, so no engine is kept between renders.
 */
#include "effects/text/simple_text_filter.h"

#include <new>

#include "config/localisation.h"
#include "document/multi_project.h"
#include "effects/filters/filter_anatomy.h"
#include "effects/filters/filter_stack.h"
#include "effects/manipulators/meta_context.h"
#include "effects/manipulators/meta_handles.h"
#include "effects/manipulators/meta_path.h"
#include "effects/params/parameter_angle.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_color.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_font.h"
#include "effects/params/parameter_gradient.h"
#include "effects/params/parameter_group.h"
#include "effects/params/parameter_image_source.h"
#include "effects/params/parameter_text.h"
#include "effects/values/gradient.h"
#include "effects/values/image_source.h"
#include "image/mask_block.h"

namespace nFilterStack {

namespace {

constexpr uint32_t kTextSimpleTextName = 43000;
constexpr uint32_t kTextSimpleTextDefault = 43005;
constexpr int32_t kSimpleTextHandleType = 5;

// The clip's size scaled, (0, 0) without a clip.
cPathPoint2D SimpleTextClipPoint(double fx, double fy) {
    const cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr)
        return {};
    // The factors are fractions of the clip: in a 1920 by 1080 clip, 0.5 and 0.75 give the point
    // (960, 810).
    return {clip->mWidth * fx, clip->mHeight * fy, 0};
}

// Puts one fill back to kind 0 with the given colour, and gives both blur axes the same amount.
// The gradient and picture are replaced too, so nothing chosen earlier comes back when the kind is
// changed later.
void ResetFill(const cTextFillParameters& fill, cRGBAPixel colour, double blur) {
    fill.kind->SetValue(0);
    fill.colour->SetValue(colour);
    fill.gradient->SetValue(cGradient(0));
    fill.gradientAngle->SetValue(0);
    fill.picture->SetValue(cImageSource());
    fill.blurX->SetValue(blur);
    fill.blurY->SetValue(blur);
}

} // namespace

const cGUID& cFSFSimpleText::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("6757c56a-c806-11d7-874d-00105aafaaab");
    return id;
}

const cGUID& cFSFSimpleText::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("67589878-c806-11d7-9c4f-00105aafaaab");
    return id;
}

void cFSFSimpleText::Register() {
    RegisterFilterClassAndBin<cFSFSimpleText>(cWString(u"SimpleText"));
}

cFilter* cFSFSimpleText::Create(cFilterStack* stack) {
    // A failed allocation gives null here instead of throwing, so callers must check the result.
    return new (std::nothrow) cFSFSimpleText(stack);
}

cFSFSimpleText::cFSFSimpleText(cFilterStack* stack)
    : cFilter(stack, cWString(u"SimpleText"), GetLocalizedText(kTextSimpleTextName), true) {
    cTextLineDefaults defaults;
    defaults.position = SimpleTextClipPoint(0.5, 0.75);
    defaults.size = 50;
    defaults.faceColour = ArgbPixel(0xFF8080FFu);
    // The callback adds the parameters to this filter as they are built, while mLine keeps the
    // pointers by role for direct use.
    mLine = BuildTextLineParameters(this, defaults, [this](cParameter* parameter) { AddParameter(parameter); });
}

cFSFSimpleText::~cFSFSimpleText() = default;

cFilter* cFSFSimpleText::NewInstance() {
    // The new filter is on the same stack but starts from the constructor's defaults; no current
    // values are carried over.
    return Create(Stack());
}

void cFSFSimpleText::ResetParameter(cParameter* parameter, int32_t a, int32_t b) {
    (void)a;
    (void)b;
    // Matched by pointer, so a call for another parameter changes nothing here.
    if (parameter == mLine.position)
        mLine.position->SetValue(SimpleTextClipPoint(0.5, 0.5));
}

void cFSFSimpleText::Reset() {
    // The base reset must come first, or it could undo the values set below.
    cFilter::Reset();
    mLine.text->SetValue(GetLocalizedText(kTextSimpleTextDefault));
    mLine.font->SetValue(nWindowingSystem::cVectorialFontInfo());
    mLine.size->SetValue(50);
    mLine.xScale->SetValue(100);
    mLine.spacing->SetValue(0);
    mLine.slant->SetValue(0);
    mLine.angle->SetValue(0);
    mLine.advanceScale->SetValue(100);
    mLine.position->SetValue(SimpleTextClipPoint(0.5, 0.75));
    ResetFill(mLine.face, ArgbPixel(0xFF80FF80u), 0);
    mLine.outlineOn->SetValue(false);
    mLine.outlineWidth->SetValue(5);
    ResetFill(mLine.outline, ArgbPixel(0xFF0000FFu), 0);
    mLine.shadowOn->SetValue(false);
    mLine.shadowAngle->SetValue(315);
    mLine.shadowDistance->SetValue(20);
    // The top byte is alpha: 0xC4 is 196 of 255, a black shadow at about 77 percent opacity.
    ResetFill(mLine.shadow, ArgbPixel(0xC4000000u), 5);
}

void cFSFSimpleText::Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    // On missing, empty or differently sized blocks the destination is left untouched.
    if (source == nullptr || destination == nullptr || !source->HasPixels() || !destination->HasPixels() ||
        source->Width() != destination->Width() || source->Height() != destination->Height())
        return;
    cMask16Block scratch(destination->Width(), destination->Height(), 1);
    // Copied before the scratch check, so if the mask gets no memory the frame still shows the
    // picture, only without text.
    cRGBABlock::CopyPixelsTo(source, destination);
    if (!scratch.HasSamples())
        return;
    ForEachField(*this, context, [&](int32_t field) {
        RenderPass(source, destination, field, context, &scratch);
        return true;
    });
}

void cFSFSimpleText::RenderPass(const cRGBABlock* source, cRGBABlock* destination, int32_t field,
                                cFilterRenderContext& context, cMask16Block* scratch) {
    cTextLineFills fills;
    // Nothing has been drawn yet at this point, so a failure leaves the copied picture as it is.
    if (!fills.PrepareToDraw(mLine, source, context))
        return;
    cMask16Block* mask = context.WorkMask();
    cRGBABlock* work = context.WorkImage();
    if (mask == nullptr || work == nullptr)
        return;
    mask->Clear();
    std::unique_ptr<nRender8::cEnhancedText> engine = fills.MakeEngine(mLine, 0, 0, context.PixelAspect, field);
    mask->Clear();
    engine->Render(destination, work, mask, scratch);
}

cMetaHudContext* cFSFSimpleText::CreateHudContext() {
    auto* context = new cMetaHudContext(this);
    // All three handles are tied to the same position parameter, so they stay anchored to one
    // point when the text moves.
    auto* path = new cMetaPath(mLine.position, cWString(), kSimpleTextHandleType);
    path->SetEnabled(1);
    context->AddMetaObject(path);
    context->AddMetaObject(new cMetaSizeHeight(mLine.position, mLine.size));
    context->AddMetaObject(new cMetaAngle(mLine.position, mLine.angle, 0));
    return context;
}

} // namespace nFilterStack
