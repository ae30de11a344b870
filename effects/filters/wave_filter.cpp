/*
 * Bends a picture into ripples around a movable centre and offers on-screen handles for that
 * centre and the radius. The constructor creates the parameters and registers them with the base
 * class; rendering and the handles share these objects, so a dragged handle shows in the next
 * render. Render copies the picture, then passes the whole frame or each field in turn to Ripple,
 * which reads the parameters afresh and calls the engine. Both resets ask for the clip's centre
 * again, because that default depends on the clip.
 */
#include "effects/filters/wave_filter.h"

#include <new>

#include "config/localisation.h"
#include "effects/engines/twirl_wave.h"
#include "effects/filters/filter_anatomy.h"
#include "effects/filters/filter_stack.h"
#include "effects/manipulators/meta_context.h"
#include "effects/manipulators/meta_handles.h"
#include "effects/manipulators/meta_path.h"
#include "effects/params/parameter_angle.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_point.h"
#include "image/rgba_block.h"

namespace nFilterStack {

namespace {

constexpr uint32_t kTextWaveName = 27805;
constexpr uint32_t kTextWaveCentre = 27812;
constexpr uint32_t kTextWaveRadius = 27814;
constexpr uint32_t kTextWavePhase = 27815;
constexpr uint32_t kTextWaveAmplitude = 27816;
constexpr uint32_t kTextWaveWaves = 27818;
constexpr uint32_t kTextWaveCentreTip = 27852;
constexpr uint32_t kTextWaveRadiusTip = 27854;
constexpr uint32_t kTextWavePhaseTip = 27855;
constexpr uint32_t kTextWaveAmplitudeTip = 27856;
constexpr uint32_t kTextWaveWavesTip = 27858;

} // namespace

const cGUID& cFSFWave::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("32a6d954-bc40-11d7-9040-00105aafaaab");
    return id;
}

const cGUID& cFSFWave::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("32ded71e-bc40-11d7-89c2-00105aafaaab");
    return id;
}

void cFSFWave::Register() {
    RegisterFilterClassAndBin<cFSFWave>(cWString(u"Wave"));
}

cFSFWave::cFSFWave(cFilterStack* stack) : cFilter(stack, cWString(u"Wave"), GetLocalizedText(kTextWaveName), true) {
    mCentre = new cParameterPoint2(this, GetLocalizedText(kTextWaveCentre), CurrentClipCentre(), false, 0, 0,
                                   GetLocalizedText(kTextWaveCentreTip));
    AddParameter(mCentre);
    mRadius = new cParameterBoundedDouble(this, GetLocalizedText(kTextWaveRadius), kDefaultRadius, 0.0, 10000.0, false,
                                          0, 0, GetLocalizedText(kTextWaveRadiusTip), cWString(), 1.0);
    AddParameter(mRadius);
    // Unlike the radius and the number of waves, the amplitude is given no bounds, so negative
    // values can reach the engine.
    mAmplitude = new cParameterDouble(this, GetLocalizedText(kTextWaveAmplitude), kDefaultAmplitude, false, 0, 0,
                                      GetLocalizedText(kTextWaveAmplitudeTip), cWString(), 1.0);
    AddParameter(mAmplitude);
    mPhase =
        new cParameterAngle(this, GetLocalizedText(kTextWavePhase), 0.0, false, 0, 0, GetLocalizedText(kTextWavePhaseTip));
    AddParameter(mPhase);
    mWaves = new cParameterBoundedDouble(this, GetLocalizedText(kTextWaveWaves), kDefaultWaves, 0.0, 100.0, false, 0, 0,
                                         GetLocalizedText(kTextWaveWavesTip), cWString(), 1.0);
    AddParameter(mWaves);
}

cFSFWave::~cFSFWave() = default;

cFilter* cFSFWave::NewInstance() {
    // The new filter shares this one's stack but starts from the default values, not the current
    // settings. The result is null when there is no memory for the object, so callers have to
    // check it.
    return new (std::nothrow) cFSFWave(Stack());
}

void cFSFWave::ResetParameter(cParameter* parameter, int32_t a, int32_t b) {
    (void)a;
    (void)b;
    if (parameter == mCentre)
        mCentre->SetValue(CurrentClipCentre());
}

void cFSFWave::Reset() {
    cFilter::Reset();
    mRadius->SetValue(kDefaultRadius);
    mCentre->SetValue(CurrentClipCentre());
    mPhase->SetValue(0.0);
    mAmplitude->SetValue(kDefaultAmplitude);
    mWaves->SetValue(kDefaultWaves);
}

void cFSFWave::Ripple(const cRGBABlock* picture, cRGBABlock* destination, int32_t field, double pixelAspect) {
    const cPathPoint2D centre = mCentre->Value();
    // The amplitude is kept in percent and passed as a fraction, 50 becoming 0.5.
    nRender8::RenderWave(picture, destination, mRadius->Value(), centre.x, centre.y, mPhase->Value(), mWaves->Value(),
                         mAmplitude->Value() * 0.01, field, pixelAspect);
}

void cFSFWave::Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    // On a null or empty block or a difference in size the destination is left exactly as it was,
    // with no error reported.
    if (source == nullptr || destination == nullptr || !source->HasPixels() || !destination->HasPixels() ||
        source->Width() != destination->Width() || source->Height() != destination->Height())
        return;
    // Copying first means that pixels the engine leaves unwritten show the picture instead of the
    // destination's old content.
    source->CopyRectTo(0, 0, destination, 0, 0, destination->Width(), destination->Height());
    if (context.FieldMode != 1 && context.FieldMode != 2) {
        Ripple(source, destination, 0, context.PixelAspect);
        return;
    }
    // Each pass reads the picture handed in for its field but writes straight into the shared
    // destination.
    RenderEachField(*this, source, destination, context,
                    [&](cRGBABlock* work, int32_t f) { Ripple(work, destination, f, context.PixelAspect); });
}

cMetaHudContext* cFSFWave::CreateHudContext() {
    auto* context = new cMetaHudContext(this);
    AddMetaPath(context, mCentre)->SetEnabled(1);
    // The circle is tied to the centre parameter as well as the radius, so it follows when the
    // centre moves.
    AddMetaRadius(context, mCentre, mRadius);
    return context;
}

} // namespace nFilterStack
