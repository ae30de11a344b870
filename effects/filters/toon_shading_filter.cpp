/*
 * Connects the toon shading settings to the shading engine and to the handles on the canvas. The
 * constructor creates the settings, and Reset writes the same defaults back into them. Render
 * prepares the destination, then calls Shade once for a progressive picture or hands it to
 * RenderEachField for interlaced output. Shade reads the current settings, converts their units
 * and leaves the pixel work to nRender8::RenderToonShading. CreateHudContext gives its handles the
 * same parameter objects, so the canvas and the render work on one set of values.
 */
#include "effects/filters/toon_shading_filter.h"

#include <new>

#include "config/localisation.h"
#include "effects/engines/toon_shading.h"
#include "effects/filters/filter_anatomy.h"
#include "effects/filters/filter_stack.h"
#include "effects/manipulators/meta_angle_cones.h"
#include "effects/manipulators/meta_handles.h"
#include "effects/manipulators/meta_context.h"
#include "effects/params/parameter_angle.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_color.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_integer.h"
#include "effects/params/parameter_point.h"
#include "effects/params/parameter_profile.h"
#include "effects/values/profile.h"
#include "image/rgba_block.h"

namespace nFilterStack {

namespace {

constexpr uint32_t kTextToonName = 44750;
constexpr uint32_t kTextToonFirstLabel = 44751;
constexpr uint32_t kTextToonFirstTip = 44781;
constexpr uint32_t kTextToonPercent = 1050;
constexpr uint32_t kTextToonPixels = 44770;
constexpr uint32_t kTextToonDegrees = 1051;
constexpr double kToonRadiansPerDegree = 0.017453292519943295;
constexpr int32_t kToonProfilePreset = 1;
constexpr double kToonOpacity = 60.0;
constexpr double kToonDistance = 50.0;
constexpr double kToonDirection = -45.0;
constexpr double kToonSpread = 30.0;
constexpr int32_t kToonSamples = 16;
const cRGBAPixel kToonBlack{0, 0, 0, 255};

// A setting's label and tip share one index: ToonText(3, false) asks for text 44754 and
// ToonText(3, true) for 44784. The constructor uses indices 0 to 8, so a further setting needs a
// matching number in both runs of texts.
cWString ToonText(int32_t index, bool tip) {
    return GetLocalizedText((tip ? kTextToonFirstTip : kTextToonFirstLabel) + uint32_t(index));
}

} // namespace

const cGUID& cFSFToonShading::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("83565124-03f9-11da-9913-000f1f02191b");
    return id;
}

const cGUID& cFSFToonShading::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("83568b4e-03f9-11da-86c9-000f1f02191b");
    return id;
}

void cFSFToonShading::Register() {
    RegisterFilterClassAndBin<cFSFToonShading>(cWString(u"ToonShading"));
}

cFSFToonShading::cFSFToonShading(cFilterStack* stack)
    : cFilter(stack, cWString(u"ToonShading"), GetLocalizedText(kTextToonName), true) {
    mColour = new cParameterColor(this, ToonText(0, false), &kToonBlack, false, 0, 0, ToonText(0, true));
    AddParameter(mColour);
    mOpacity = new cParameterBoundedDouble(this, ToonText(1, false), kToonOpacity, 0.0, 150.0, false, 0, 0,
                                           ToonText(1, true), GetLocalizedText(kTextToonPercent), 1.0);
    AddParameter(mOpacity);
    mProfile = new cParameterProfile(this, ToonText(2, false), cProfile(kToonProfilePreset), true, 0, 0,
                                     ToonText(2, true));
    AddParameter(mProfile);
    mDistance = new cParameterBoundedDouble(this, ToonText(3, false), kToonDistance, 0.0, 150.0, false, 0, 0,
                                            ToonText(3, true), GetLocalizedText(kTextToonPixels), 1.0);
    AddParameter(mDistance);
    mDirection = new cParameterAngle(this, ToonText(4, false), kToonDirection, false, 0, 0, ToonText(4, true));
    AddParameter(mDirection);
    mSpread = new cParameterBoundedDouble(this, ToonText(5, false), kToonSpread, 0.0, 360.0, false, 0, 0,
                                          ToonText(5, true), GetLocalizedText(kTextToonDegrees), 1.0);
    AddParameter(mSpread);
    mSamples = new cParameterBoundedInteger(this, ToonText(6, false), kToonSamples, 1, 32, false, 0, 0,
                                            ToonText(6, true), cWString());
    AddParameter(mSamples);
    mBorder = new cParameterBool(this, ToonText(7, false), true, false, 0, 0, ToonText(7, true));
    AddParameter(mBorder);
    mShadeAlone = new cParameterBool(this, ToonText(8, false), false, false, 0, 0, ToonText(8, true));
    AddParameter(mShadeAlone);
    // Only places the on-canvas handles; the render never reads it.
    mHudPoint = new cParameterPoint2(this, cWString(u"HudPoint"), CurrentClipCentre(), true, 0, 1, cWString());
    AddParameter(mHudPoint);
}

cFSFToonShading::~cFSFToonShading() = default;

// Gives null instead of throwing when there is no memory for the filter object. The new filter
// shares the stack but starts from the defaults, not from this filter's current settings.
cFilter* cFSFToonShading::NewInstance() {
    return new (std::nothrow) cFSFToonShading(Stack());
}

// The base class resets first, so the values set here have the last word. The two switches are
// literals both here and in the constructor; a changed default for them has to be made in both
// places.
void cFSFToonShading::Reset() {
    cFilter::Reset();
    mColour->SetValue(kToonBlack);
    mOpacity->SetValue(kToonOpacity);
    mProfile->SetValue(cProfile(kToonProfilePreset));
    mDistance->SetValue(kToonDistance);
    mDirection->SetValue(kToonDirection);
    mSpread->SetValue(kToonSpread);
    mSamples->SetValue(kToonSamples);
    mBorder->SetValue(true);
    mShadeAlone->SetValue(false);
    mHudPoint->SetValue(CurrentClipCentre());
}

cMetaHudContext* cFSFToonShading::CreateHudContext() {
    auto* context = new cMetaHudContext(this);
    AddMetaHandle(context, mHudPoint, 0, cWString(), 0)->SetEnabled(1);
    // The cone receives the four parameter objects rather than their values, so it needs them to
    // stay alive as long as it is in use.
    mCone = new cFilterStackMetaAngleSize(mHudPoint, mDistance, mDirection, mSpread);
    context->AddMetaObject(mCone);
    return context;
}

// The settings are kept in the units the user sees and converted only here: a direction of -45
// degrees becomes about -0.785 radians and an opacity of 60 percent becomes 0.6. Distance is
// passed on unchanged.
void cFSFToonShading::Shade(const cRGBABlock* picture, cRGBABlock* destination, double pixelAspect, int32_t field) {
    const cRGBAPixel colour = mColour->Value();
    const cProfile profile = mProfile->Value();
    nRender8::RenderToonShading(picture, destination, pixelAspect, mDirection->Value() * kToonRadiansPerDegree,
                                &colour, mDistance->Value(), &profile, mOpacity->Value() * 0.01,
                                mSpread->Value() * kToonRadiansPerDegree, double(mSamples->Value()), mBorder->Value(),
                                mShadeAlone->Value(), field);
}

void cFSFToonShading::Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    if (source == nullptr || destination == nullptr || !source->HasPixels() || !destination->HasPixels() ||
        source->Width() != destination->Width() || source->Height() != destination->Height())
        return;
    // The destination must get its start before any shading: empty when only the shade is wanted,
    // otherwise a full copy of the source for the shade to be laid over.
    if (mShadeAlone->Value())
        destination->Clear();
    else
        source->CopyRectTo(0, 0, destination, 0, 0, destination->Width(), destination->Height());
    const int32_t field = context.FieldMode;
    // A field mode other than 1 or 2 is rendered as one progressive picture, which Shade is told
    // by field 0.
    if (field != 1 && field != 2) {
        Shade(source, destination, context.PixelAspect, 0);
        return;
    }
    RenderEachField(*this, source, destination, context,
                    [&](cRGBABlock* work, int32_t f) { Shade(work, destination, context.PixelAspect, f); });
}

} // namespace nFilterStack
