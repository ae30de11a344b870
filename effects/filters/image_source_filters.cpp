/*
 * Draws two effects from a source block into a separate destination of the same size: one blends a
 * chosen picture over the input, the other turns the input into a kaleidoscope. Both read their
 * parameters while drawing, so a field's look depends on the filter's time at that moment. The
 * first moves the time itself between fields and gathers the scaled picture in the context's work
 * image; the second leaves its fields to RenderEachField. If the blocks are missing, empty or of
 * different sizes, both return without writing.
 */
#include "effects/filters/image_source_filters.h"

#include <memory>
#include <new>

#include "config/localisation.h"
#include "effects/engines/kaleidoscope.h"
#include "effects/filters/filter_anatomy.h"
#include "effects/filters/filter_stack.h"
#include "effects/manipulators/meta_context.h"
#include "effects/manipulators/meta_handles.h"
#include "effects/params/parameter_angle.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_enum.h"
#include "effects/params/parameter_image_source.h"
#include "effects/params/parameter_integer.h"
#include "effects/params/parameter_point.h"
#include "effects/values/image_source.h"
#include "foundation/geometry.h"
#include "image/blending_modes.h"
#include "image/rgba_block.h"

namespace nFilterStack {

namespace {

constexpr uint32_t kTextImageSourceName = 28000;
constexpr uint32_t kTextImageSourcePicture = 28001;
constexpr uint32_t kTextImageSourceBlending = 28002;
constexpr uint32_t kTextImageSourceOpacity = 28003;
constexpr uint32_t kTextImageSourcePictureTip = 28006;
constexpr uint32_t kTextImageSourceBlendingTip = 28007;
constexpr uint32_t kTextImageSourceOpacityTip = 28008;
constexpr uint32_t kTextImageSourcePercent = 1050;

constexpr uint32_t kTextKaleidoscopName = 44200;
constexpr uint32_t kTextKaleidoscopCentre = 44210;
constexpr uint32_t kTextKaleidoscopSourceCentre = 44211;
constexpr uint32_t kTextKaleidoscopSourceAngle = 44212;
constexpr uint32_t kTextKaleidoscopAngle = 44213;
constexpr uint32_t kTextKaleidoscopPairs = 44214;
constexpr uint32_t kTextKaleidoscopTile = 44215;
constexpr uint32_t kTextKaleidoscopCentreTip = 44250;
constexpr uint32_t kTextKaleidoscopSourceCentreTip = 44251;
constexpr uint32_t kTextKaleidoscopSourceAngleTip = 44252;
constexpr uint32_t kTextKaleidoscopAngleTip = 44253;
constexpr uint32_t kTextKaleidoscopPairsTip = 44254;
constexpr uint32_t kTextKaleidoscopTileTip = 44255;
// One degree in radians, pi / 180; the angle parameters hold degrees and the engine takes radians.
constexpr double kKaleidoscopRadiansPerDegree = 0.017453292519943295;

// The point is read at the time of the call, so with keys it follows the filter's current time.
cPoint2D KaleidoscopPoint(cParameterPoint2* point) {
    const cPathPoint2D p = point->Value();
    return cPoint2D(p.x, p.y);
}

} // namespace

// --- ImageSource --------------------------------------------------------------------------------------------------

const cGUID& cFSFImageSource::StaticClassAUID() {
    // The id is parsed on the first call and kept, so later calls return a reference to the same
    // object.
    static const cGUID id = cGUID::Parse("04523B64-2B9D-11D6-9FE7-00105AAFAAAB");
    return id;
}

const cGUID& cFSFImageSource::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("045368F4-2B9D-11D6-8260-00105AAFAAAB");
    return id;
}

void cFSFImageSource::Register() {
    RegisterFilterClassAndBin<cFSFImageSource>(cWString(u"ImageSource"));
}

// By default the filter's own input serves as the picture, with blending mode 0 at full opacity.
// Reset repeats these three values, so a default changed here has to be changed there too.
cFSFImageSource::cFSFImageSource(cFilterStack* stack)
    : cFilter(stack, cWString(u"ImageSource"), GetLocalizedText(kTextImageSourceName), true) {
    mPicture = new cParameterImageSource(this, GetLocalizedText(kTextImageSourcePicture),
                                         cImageSource(cImageSource::kTypeFilterInput), false, 0, 0,
                                         GetLocalizedText(kTextImageSourcePictureTip));
    AddParameter(mPicture);
    mBlending = new cParameterEnum<int32_t>(this, GetLocalizedText(kTextImageSourceBlending), 0,
                                            GetBlendingModeNumbers(), GetBlendingModeDisplayNames(), 0,
                                            GetLocalizedText(kTextImageSourceBlendingTip));
    AddParameter(mBlending);
    mOpacity = new cParameterBoundedDouble(this, GetLocalizedText(kTextImageSourceOpacity), 100.0, 0.0, 100.0, false, 0,
                                           0, GetLocalizedText(kTextImageSourceOpacityTip),
                                           GetLocalizedText(kTextImageSourcePercent), 1.0);
    AddParameter(mOpacity);
}

cFSFImageSource::~cFSFImageSource() = default;

cFilter* cFSFImageSource::NewInstance() {
    // The copy belongs to the same stack and has default settings, not this filter's current ones.
    // Null comes back when the object cannot be allocated.
    return new (std::nothrow) cFSFImageSource(Stack());
}

// The defaults of this filter are fixed values that do not depend on the clip, so there is nothing
// to work out for a single parameter here.
void cFSFImageSource::ResetParameter(cParameter* parameter, int32_t a, int32_t b) {
    (void)parameter;
    (void)a;
    (void)b;
}

void cFSFImageSource::Reset() {
    cFilter::Reset();
    mPicture->SetValue(cImageSource(cImageSource::kTypeFilterInput));
    mBlending->SetValue(0);
    mOpacity->SetValue(100.0);
}

void cFSFImageSource::Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    // The blend at the end walks both blocks as one run of w * h pixels, so their sizes have to
    // agree exactly.
    if (source == nullptr || destination == nullptr || !source->HasPixels() || !destination->HasPixels() ||
        source->Width() != destination->Width() || source->Height() != destination->Height())
        return;
    const int32_t w = destination->Width();
    const int32_t h = destination->Height();
    // The input goes to the destination first, for two reasons: it is the lower layer of the
    // blend, and it is the finished result if the work image turns out to be unusable.
    source->CopyRectTo(0, 0, destination, 0, 0, w, h);
    // The work image belongs to the context and may be absent or of another size; the picture then
    // stays a plain copy of the input.
    cRGBABlock* work = context.WorkImage();
    if (work == nullptr || work->Width() != w || work->Height() != h)
        return;
    // The picture scaled into the work image, the rows of the selection only.
    auto scaleIn = [&](int32_t rows) {
        // The parameter is read inside the lambda, not once before it, so the second field gets
        // the value for its own time.
        cImageSource imageSource = mPicture->Value();
        // The picture is released through DeleteImage when the pointer leaves the scope, also when
        // it has no pixels and is not drawn.
        std::unique_ptr<cRGBABlock, void (*)(cRGBABlock*)> picture(imageSource.GetImage(source, false, true),
                                                                   nImageSource::DeleteImage);
        if (picture && picture->HasPixels())
            picture->ScaleToRect(0, work, rows, 0, 0, w, h, 0);
    };
    // Field modes 1 and 2 mean two fields; any other value is drawn as a whole frame, with
    // selection 0 taking all rows.
    if (context.FieldMode != 1 && context.FieldMode != 2) {
        scaleIn(0);
    } else {
        // The odd rows from the frame and the even ones from half a frame later, for either field order.
        scaleIn(1);
        // The time has to move before the even rows are scaled. Both selections write to the same
        // work image without touching each other's rows, so one blend at the end covers the full
        // frame.
        SetTime(double(context.Frame) + 0.5);
        scaleIn(2);
    }
    // Percent becomes a scale of 0 to 256 and is truncated: 100 gives 256, 50 gives 128 and 33
    // gives 84.
    const int32_t opacity = int32_t(mOpacity->Value() * 256.0 * 0.01);
    // The work image is the upper layer, and the result replaces the input copy in the
    // destination.
    ApplyBlendingModeSpanWithOpacity(work->Pixels(), destination->Pixels(), w * h, opacity, mBlending->Value());
}

// --- Kaleidoscop --------------------------------------------------------------------------------------------------

const cGUID& cFSFKaleidoscop::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("67639ba6-c806-11d7-9868-00105aafaaab");
    return id;
}

const cGUID& cFSFKaleidoscop::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("67647530-c806-11d7-8f4c-00105aafaaab");
    return id;
}

void cFSFKaleidoscop::Register() {
    RegisterFilterClassAndBin<cFSFKaleidoscop>(cWString(u"Kaleidoscop"));
}

// Both centres start at the middle of the current clip, so the default depends on the clip at
// construction. The number of pairs is bounded to 1 .. 100, and both angles start at 0 degrees.
cFSFKaleidoscop::cFSFKaleidoscop(cFilterStack* stack)
    : cFilter(stack, cWString(u"Kaleidoscop"), GetLocalizedText(kTextKaleidoscopName), true) {
    mCentre = new cParameterPoint2(this, GetLocalizedText(kTextKaleidoscopCentre), CurrentClipCentre(), false, 0, 0,
                                   GetLocalizedText(kTextKaleidoscopCentreTip));
    AddParameter(mCentre);
    mSourceCentre = new cParameterPoint2(this, GetLocalizedText(kTextKaleidoscopSourceCentre), CurrentClipCentre(),
                                         false, 0, 0, GetLocalizedText(kTextKaleidoscopSourceCentreTip));
    AddParameter(mSourceCentre);
    mPairs = new cParameterBoundedInteger(this, GetLocalizedText(kTextKaleidoscopPairs), kDefaultPairs, 1, 100, false,
                                          0, 0, GetLocalizedText(kTextKaleidoscopPairsTip), cWString());
    AddParameter(mPairs);
    mSourceAngle = new cParameterAngle(this, GetLocalizedText(kTextKaleidoscopSourceAngle), 0.0, false, 0, 0,
                                       GetLocalizedText(kTextKaleidoscopSourceAngleTip));
    AddParameter(mSourceAngle);
    mAngle = new cParameterAngle(this, GetLocalizedText(kTextKaleidoscopAngle), 0.0, false, 0, 0,
                                 GetLocalizedText(kTextKaleidoscopAngleTip));
    AddParameter(mAngle);
    mTile = new cParameterBool(this, GetLocalizedText(kTextKaleidoscopTile), false, true, 0, 0,
                               GetLocalizedText(kTextKaleidoscopTileTip));
    AddParameter(mTile);
}

cFSFKaleidoscop::~cFSFKaleidoscop() = default;

cFilter* cFSFKaleidoscop::NewInstance() {
    return new (std::nothrow) cFSFKaleidoscop(Stack());
}

void cFSFKaleidoscop::ResetParameter(cParameter* parameter, int32_t a, int32_t b) {
    (void)a;
    (void)b;
    // The two centres are the parameters whose default depends on the clip, so the centre is asked
    // for again instead of reusing the one from construction. The cast is valid because the
    // pointer was just found equal to one of these two members; other parameters are left alone.
    if (parameter == mCentre || parameter == mSourceCentre)
        static_cast<cParameterPoint2*>(parameter)->SetValue(CurrentClipCentre());
}

// The base reset comes first and the filter's own defaults after it, so these values are the ones
// that remain. The clip centre is looked up afresh here as well.
void cFSFKaleidoscop::Reset() {
    cFilter::Reset();
    mCentre->SetValue(CurrentClipCentre());
    mSourceCentre->SetValue(CurrentClipCentre());
    mPairs->SetValue(kDefaultPairs);
    mSourceAngle->SetValue(0.0);
    mAngle->SetValue(0.0);
    mTile->SetValue(false);
}

// The canvas gets two pairs of controls, one for the pattern and one for the source area. Each
// pair is a handle for the point and an angle control around that same point, so dragging the
// handle also moves the pivot of the angle. The caller receives the context and has to dispose of
// it.
cMetaHudContext* cFSFKaleidoscop::CreateHudContext() {
    auto* context = new cMetaHudContext(this);
    AddMetaHandle(context, mCentre, 1, GetLocalizedText(kTextKaleidoscopCentre), 5);
    // The angle control works on the parameters directly: it takes its pivot from the centre and
    // edits the angle, so no value has to be copied back.
    auto* turn = new cMetaAngle(mCentre, mAngle, 0);
    context->AddMetaObject(turn);
    turn->SetEnabled(1);
    AddMetaHandle(context, mSourceCentre, 0, GetLocalizedText(kTextKaleidoscopSourceCentre), 10);
    auto* sourceTurn = new cMetaAngle(mSourceCentre, mSourceAngle, 0);
    context->AddMetaObject(sourceTurn);
    sourceTurn->SetEnabled(1);
    return context;
}

// The parameters are read on every call, so each field is drawn with the values of the time set
// when it is called. Field 0 stands for the whole frame.
void cFSFKaleidoscop::Kaleidoscope(const cRGBABlock* picture, cRGBABlock* destination, int32_t field,
                                   double pixelAspect) {
    // The angles change sign as well as unit on the way to the engine: 90 degrees is passed as
    // about -1.571. Both need the same treatment, or the two controls would turn in opposite
    // senses.
    nRender8::RenderKaleidoscope(picture, destination, field, -mSourceAngle->Value() * kKaleidoscopRadiansPerDegree,
                                 -mAngle->Value() * kKaleidoscopRadiansPerDegree, mPairs->Value(),
                                 KaleidoscopPoint(mCentre), KaleidoscopPoint(mSourceCentre), pixelAspect,
                                 mTile->Value());
}

void cFSFKaleidoscop::Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    if (source == nullptr || destination == nullptr || !source->HasPixels() || !destination->HasPixels() ||
        source->Width() != destination->Width() || source->Height() != destination->Height())
        return;
    const int32_t field = context.FieldMode;
    // As in the other filter, values other than 1 and 2 mean a frame, which is drawn straight from
    // the source in one pass.
    if (field != 1 && field != 2) {
        Kaleidoscope(source, destination, 0, context.PixelAspect);
        return;
    }
    // The callback receives the picture to read for a field and the field's number. Both calls
    // write to the same destination, and the field number tells the engine which part of it to
    // fill.
    RenderEachField(*this, source, destination, context,
                    [&](cRGBABlock* work, int32_t f) { Kaleidoscope(work, destination, f, context.PixelAspect); });
}

} // namespace nFilterStack
