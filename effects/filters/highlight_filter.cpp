/*
 * Lights a picture by handing its settings to the nRender8 highlight engine, which can use a point
 * light, a colour gradient or both. The constructor builds the parameters and Reset puts their
 * defaults back. Render prepares the destination first, then fills one settings block from the
 * current parameter values and runs the engine once for a whole frame or through RenderEachField
 * for field modes 1 and 2. The canvas handle edits the same light position parameter that Render
 * reads.
 */
#include "effects/filters/highlight_filter.h"

#include <cmath>
#include <new>

#include "config/localisation.h"
#include "effects/engines/highlight.h"
#include "effects/filters/filter_anatomy.h"
#include "effects/filters/filter_stack.h"
#include "effects/manipulators/meta_context.h"
#include "effects/manipulators/meta_handles.h"
#include "effects/params/parameter_angle.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_color.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_gradient.h"
#include "effects/params/parameter_group.h"
#include "effects/params/parameter_point.h"
#include "effects/params/parameter_profile.h"
#include "effects/values/gradient.h"
#include "effects/values/profile.h"
#include "image/rgba_block.h"

namespace nFilterStack {

namespace {

constexpr uint32_t kTextHighlightName = 60800;
// The settings' labels and tips, in pairs from the relief profile on.
constexpr uint32_t kTextRelief = 60802;
constexpr uint32_t kTextGradientOn = 60804;
constexpr uint32_t kTextGradient = 60806;
constexpr uint32_t kTextGradientAngle = 60808;
constexpr uint32_t kTextLightOn = 60810;
constexpr uint32_t kTextLightPosition = 60812;
constexpr uint32_t kTextLightColour = 60814;
constexpr uint32_t kTextIntensity = 60816;
constexpr uint32_t kTextFalloff = 60818;
constexpr uint32_t kTextDirections = 60820;
constexpr uint32_t kTextWidth = 60822;
constexpr uint32_t kTextEffectOnly = 60830;
constexpr uint32_t kTextLightHandle = 60832;
constexpr uint32_t kTextHighlightPercent = 1050;
constexpr uint32_t kTextHighlightPixels = 44770;
constexpr int32_t kHighlightProfilePreset = 10;
constexpr int32_t kHighlightGradientPreset = 9;
constexpr double kHighlightAngle = -45.0;
// Pi divided by 180, so the default angle of -45 becomes about -0.785 radians.
constexpr double kHighlightRadiansPerDegree = 0.017453292519943295;
const cPathPoint3D kHighlightLight{0.0, 0.0, 200.0, 0};
const cRGBAPixel kHighlightWhite{255, 255, 255, 255};

cWString HlLabel(uint32_t id) {
    return GetLocalizedText(id);
}

// A tip's id is its label's id plus one: relief has its label at 60802 and its tip at 60803. A new
// setting therefore needs two consecutive ids. The filter name, the units and the light handle's
// text are fetched directly and have no tip.
cWString HlTip(uint32_t id) {
    return GetLocalizedText(id + 1);
}

} // namespace

// The id is parsed on the first call and kept in a static, so the returned reference stays valid
// for later callers.
const cGUID& cFSFHighlight::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("8358d6ba-03f9-11da-99e8-000f1f02191b");
    return id;
}

const cGUID& cFSFHighlight::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("8359103a-03f9-11da-9531-000f1f02191b");
    return id;
}

void cFSFHighlight::Register() {
    RegisterFilterClassAndBin<cFSFHighlight>(cWString(u"HighLight"));
}

cFSFHighlight::cFSFHighlight(cFilterStack* stack)
    : cFilter(stack, cWString(u"Highlight"), GetLocalizedText(kTextHighlightName), true) {
    mRelief = new cParameterProfile(this, HlLabel(kTextRelief), cProfile(kHighlightProfilePreset), true, 0, 0,
                                    HlTip(kTextRelief));
    AddParameter(mRelief);
    // The gradient starts switched off and the point light on. A switch group must exist before
    // its settings are added to it; relief, directions, width and effect only stay outside both
    // groups.
    mGradientOn = new cParameterGroupBool(this, HlLabel(kTextGradientOn), false, 0, HlTip(kTextGradientOn));
    AddParameter(mGradientOn);
    mGradient = new cParameterGradient(this, HlLabel(kTextGradient), cGradient(kHighlightGradientPreset), true, 0, 0,
                                       HlTip(kTextGradient));
    mGradientOn->Add(mGradient);
    mGradientAngle =
        new cParameterAngle(this, HlLabel(kTextGradientAngle), kHighlightAngle, false, 0, 0, HlTip(kTextGradientAngle));
    mGradientOn->Add(mGradientAngle);
    mLightOn = new cParameterGroupBool(this, HlLabel(kTextLightOn), true, 0, HlTip(kTextLightOn));
    AddParameter(mLightOn);
    mLightPosition =
        new cParameterPoint3(this, HlLabel(kTextLightPosition), kHighlightLight, false, 0, 0, HlTip(kTextLightPosition));
    mLightOn->Add(mLightPosition);
    mLightColour =
        new cParameterColor(this, HlLabel(kTextLightColour), &kHighlightWhite, false, 0, 0, HlTip(kTextLightColour));
    mLightOn->Add(mLightColour);
    mIntensity = new cParameterBoundedDouble(this, HlLabel(kTextIntensity), 100.0, 0.0, 150.0, false, 0, 0,
                                             HlTip(kTextIntensity), GetLocalizedText(kTextHighlightPercent), 1.0);
    mLightOn->Add(mIntensity);
    mFalloff = new cParameterProfile(this, HlLabel(kTextFalloff), cProfile(kHighlightProfilePreset), true, 0, 0,
                                     HlTip(kTextFalloff));
    mLightOn->Add(mFalloff);
    mDirections = new cParameterBoundedDouble(this, HlLabel(kTextDirections), 32.0, 4.0, 128.0, false, 0, 0,
                                              HlTip(kTextDirections), cWString(), 1.0);
    AddParameter(mDirections);
    mWidth = new cParameterBoundedDouble(this, HlLabel(kTextWidth), 50.0, 0.0, 150.0, false, 0, 0, HlTip(kTextWidth),
                                         GetLocalizedText(kTextHighlightPixels), 1.0);
    AddParameter(mWidth);
    mEffectOnly = new cParameterBool(this, HlLabel(kTextEffectOnly), false, false, 0, 0, HlTip(kTextEffectOnly));
    AddParameter(mEffectOnly);
}

cFSFHighlight::~cFSFHighlight() = default;

// Gives a filter with default settings on the same stack; the current values are not copied. The
// result is null if the filter object itself cannot be allocated, so the caller has to check it.
cFilter* cFSFHighlight::NewInstance() {
    return new (std::nothrow) cFSFHighlight(Stack());
}

// The base reset runs first, then the defaults are set over it. The numbers 100, 32 and 50 are
// written out both here and in the constructor, so a changed default must be changed in both
// places.
void cFSFHighlight::Reset() {
    cFilter::Reset();
    mLightOn->SetValue(true);
    mLightColour->SetValue(kHighlightWhite);
    mGradientOn->SetValue(false);
    mGradient->SetValue(cGradient(kHighlightGradientPreset));
    mGradientAngle->SetValue(kHighlightAngle);
    mIntensity->SetValue(100.0);
    mRelief->SetValue(cProfile(kHighlightProfilePreset));
    mLightPosition->SetValue(kHighlightLight);
    mDirections->SetValue(32.0);
    mWidth->SetValue(50.0);
    mFalloff->SetValue(cProfile(kHighlightProfilePreset));
    mEffectOnly->SetValue(false);
}

cMetaHudContext* cFSFHighlight::CreateHudContext() {
    auto* context = new cMetaHudContext(this);
    AddMetaHandle(context, mLightPosition, 1, GetLocalizedText(kTextLightHandle), 5);
    return context;
}

void cFSFHighlight::Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    // Missing, empty or differently sized pictures end the render before the destination is
    // touched.
    if (source == nullptr || destination == nullptr || !source->HasPixels() || !destination->HasPixels() ||
        source->Width() != destination->Width() || source->Height() != destination->Height())
        return;
    // The engine draws over what is put here: a cleared block for the effect alone, otherwise a
    // copy of the source. It must happen before the first pass and only once, as both fields write
    // into this same destination.
    if (mEffectOnly->Value())
        destination->Clear();
    else
        source->CopyRectTo(0, 0, destination, 0, 0, destination->Width(), destination->Height());
    // The gradient and its direction at the frame's time serve both fields.
    nRender8::cHighLightSettings settings;
    // The table needs its 256 entries before its data pointer is passed on to be filled.
    settings.ramp.resize(256);
    cGradient gradient = mGradient->Value();
    gradient.EvaluateTable(nullptr, settings.ramp.data(), 256);
    const double phi = mGradientAngle->Value() * kHighlightRadiansPerDegree;
    settings.gradientX = std::cos(phi);
    // The sine is negated, so a positive angle gives a negative y. The default of -45 degrees
    // gives about (0.707, 0.707).
    settings.gradientY = -std::sin(phi);
    // Reads the parameters again on each call, so a field pass uses the values current when it
    // runs. The settings block is shared between passes, while the ramp and gradient direction set
    // above stay as they are.
    auto light = [&](const cRGBABlock* picture, int32_t field) {
        const cProfile relief = mRelief->Value();
        const cProfile falloff = mFalloff->Value();
        const cPathPoint3D position = mLightPosition->Value();
        settings.pointLight = mLightOn->Value();
        settings.lightColour = mLightColour->Value();
        settings.gradient = mGradientOn->Value();
        // A fractional count is rounded up to whole rays: 4.2 gives 5.
        settings.rays = int32_t(std::ceil(mDirections->Value()));
        // Percent becomes a factor: 100 gives 1.0 and the upper limit of 150 gives 1.5.
        settings.intensity = mIntensity->Value() * 0.01;
        // This pointer and the falloff one refer to locals of this call, so they are valid only
        // until it returns; the engine has to run inside it.
        settings.heightProfile = &relief;
        settings.lightX = position.x;
        settings.lightY = position.y;
        settings.lightZ = position.z;
        settings.rayLength = mWidth->Value();
        settings.falloffProfile = &falloff;
        settings.replaceColour = mEffectOnly->Value();
        settings.field = field;
        nRender8::RenderHighLight(picture, destination, settings);
    };
    const int32_t field = context.FieldMode;
    // Any mode other than 1 or 2 is rendered in one pass straight from the source, as field 0.
    // Otherwise the helper supplies the picture and field number for each pass.
    if (field != 1 && field != 2) {
        light(source, 0);
        return;
    }
    RenderEachField(*this, source, destination, context,
                    [&](cRGBABlock* work, int32_t f) { light(work, f); });
}

} // namespace nFilterStack
