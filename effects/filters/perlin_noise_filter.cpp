/*
 * Builds the noise filter's parameter tree, turns the current parameter values into engine
 * settings and draws the noise over a copy of the source. Render copies the picture first, then
 * for each field calls FillSettings and passes the result to the engine. The mode value ties the
 * parts together: it picks the visible group and is also the index into the blending, alpha and
 * invert arrays, so the groups, the arrays and the mode constants must keep the same order.
 */
#include "effects/filters/perlin_noise_filter.h"

#include <new>

#include "config/localisation.h"
#include "effects/filters/filter_anatomy.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_color.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_enum.h"
#include "effects/params/parameter_gradient.h"
#include "effects/params/parameter_group.h"
#include "effects/params/parameter_integer.h"
#include "effects/params/parameter_point.h"
#include "image/rgba_block.h"

namespace nFilterStack {

namespace {

constexpr uint32_t kTextPerlinName = 41800;
constexpr int32_t kPerlinGroupStyle = 2;
constexpr int32_t kPerlinDefaultOctaves = 2;
constexpr int32_t kPerlinDefaultSeed = 123456;
constexpr cRGBAPixel kPerlinRed = {0, 0, 255, 255};

} // namespace

const cGUID& cFSFPerlinNoise::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("6728794a-c806-11d7-9614-00105aafaaab");
    return id;
}

const cGUID& cFSFPerlinNoise::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("67294d70-c806-11d7-83ef-00105aafaaab");
    return id;
}

void cFSFPerlinNoise::Register() {
    RegisterFilterClassAndBin<cFSFPerlinNoise>(cWString(u"PerlinNoise"));
}

cFSFPerlinNoise::cFSFPerlinNoise(cFilterStack* stack)
    : cFilter(stack, cWString(u"PerlinNoise"), GetLocalizedText(kTextPerlinName), true) {
    mExtentX = new cParameterDouble(this, GetLocalizedText(41810), 1.0, false, 0, 0, GetLocalizedText(41850), cWString(), 1.0);
    AddParameter(mExtentX);
    mExtentY = new cParameterDouble(this, GetLocalizedText(41811), 1.0, false, 0, 0, GetLocalizedText(41851), cWString(), 1.0);
    AddParameter(mExtentY);
    mOffset = new cParameterPoint3(this, GetLocalizedText(41812), cPathPoint3D{}, false, 0, 0, GetLocalizedText(41852));
    AddParameter(mOffset);
    mOctaves = new cParameterBoundedInteger(this, GetLocalizedText(41813), kPerlinDefaultOctaves, 1, 16, false, 0, 0,
                                            GetLocalizedText(41853), cWString());
    AddParameter(mOctaves);
    mSeed = new cParameterInteger(this, GetLocalizedText(41814), kPerlinDefaultSeed, false, 0, 0, GetLocalizedText(41854),
                                  cWString());
    AddParameter(mSeed);
    mMode = new cParameterGroupEnum(this, GetLocalizedText(41815), kModeColour, 0, GetLocalizedText(41855));
    AddParameter(mMode);
    // The blending parameters made below read the lists of mode numbers and names, so the modes
    // are registered first.
    RegisterBlendingModes();
    // Makes a new parameter on every call: the colour and gradient groups show the same label but
    // keep separate values.
    auto blending = [this] {
        return new cParameterEnum<eBlendingModesRGBA>(this, GetLocalizedText(41821), kBlendColor, GetBlendingModeNumbers(),
                                                      GetBlendingModeDisplayNames(), 0, GetLocalizedText(41861));
    };
    auto flag = [this](uint32_t label, uint32_t tip) {
        return new cParameterBool(this, GetLocalizedText(label), true, false, 0, 0, GetLocalizedText(tip));
    };
    // The groups are added in the order of the mode constants: colour 0, gradient 1, plain 2.
    auto* colourGroup = new cParameterGroup(this, GetLocalizedText(41820), kPerlinGroupStyle, cWString());
    mMode->Add(colourGroup);
    mColour = new cParameterColor(this, GetLocalizedText(41820), &kPerlinRed, false, 0, 0, GetLocalizedText(41860));
    colourGroup->Add(mColour);
    mBlending[0] = blending();
    colourGroup->Add(mBlending[0]);
    mAlpha[0] = flag(41822, 41862);
    colourGroup->Add(mAlpha[0]);
    mInvert[0] = flag(41823, 41863);
    colourGroup->Add(mInvert[0]);
    auto* gradientGroup = new cParameterGroup(this, GetLocalizedText(41824), kPerlinGroupStyle, cWString());
    mMode->Add(gradientGroup);
    mGradient = new cParameterGradient(this, GetLocalizedText(41824), cGradient(0), false, 0, 0, cWString());
    gradientGroup->Add(mGradient);
    mBlending[1] = blending();
    gradientGroup->Add(mBlending[1]);
    mAlpha[1] = flag(41822, 41862);
    gradientGroup->Add(mAlpha[1]);
    mInvert[1] = flag(41823, 41863);
    gradientGroup->Add(mInvert[1]);
    auto* plainGroup = new cParameterGroup(this, GetLocalizedText(41825), kPerlinGroupStyle, cWString());
    mMode->Add(plainGroup);
    // Stored at index 2, the value of kModeNone, so the mode can index mInvert directly. This
    // group has no blending mode or alpha switch, which is why those arrays hold two entries.
    mInvert[2] = flag(41823, 41863);
    plainGroup->Add(mInvert[2]);
}

// The members are plain pointers, so this class deletes none of the parameters its constructor
// made.
cFSFPerlinNoise::~cFSFPerlinNoise() = default;

cFilter* cFSFPerlinNoise::NewInstance() {
    return new (std::nothrow) cFSFPerlinNoise(Stack());
}

void cFSFPerlinNoise::ResetParameter(cParameter* parameter, int32_t a, int32_t b) {
    (void)a;
    (void)b;
    if (parameter == mOffset)
        mOffset->SetValue(cPathPoint3D{});
}

// Repeats the constructor's defaults by hand, so a default changed in one place must be changed in
// the other. The settings of all three groups are restored, not only those of the chosen mode.
void cFSFPerlinNoise::Reset() {
    cFilter::Reset();
    mExtentX->SetValue(1.0);
    mExtentY->SetValue(1.0);
    mOffset->SetValue(cPathPoint3D{});
    mOctaves->SetValue(kPerlinDefaultOctaves);
    mSeed->SetValue(kPerlinDefaultSeed);
    mMode->SetValue(kModeColour);
    mColour->SetValue(kPerlinRed);
    for (int32_t g = 0; g < 2; ++g) {
        mBlending[g]->SetValue(kBlendColor);
        mAlpha[g]->SetValue(true);
    }
    mGradient->SetValue(cGradient(0));
    for (cParameterBool* invert : mInvert)
        invert->SetValue(true);
}

bool cFSFPerlinNoise::FillSettings(nRender8::cPerlinNoise::cSettings& settings) const {
    const int32_t mode = mMode->Value();
    // The mode is used as an array index below, so it is checked before anything else: a mode of 3
    // would read past mInvert's three entries. On false the settings are left untouched.
    if (mode < kModeColour || mode > kModeNone)
        return false;
    settings.scaleX = mExtentX->Value();
    settings.scaleY = mExtentY->Value();
    const cPathPoint3D offset = mOffset->Value();
    settings.offsetX = offset.x;
    settings.offsetY = offset.y;
    settings.offsetZ = offset.z;
    settings.octaves = mOctaves->Value();
    settings.seed = mSeed->Value();
    settings.mode = mode;
    // A colour or gradient that the mode does not use is replaced by a fixed value, so the
    // settings do not depend on what is stored in the other groups.
    settings.colour = mode == kModeColour ? mColour->Value() : cRGBAPixel{};
    settings.gradient = mode == kModeGradient ? mGradient->Value() : cGradient(0);
    // Mode 2 must be caught before the lookup, because mBlending and mAlpha end at index 1. With
    // its invert switch on, mode 2 gives paintMode 0, alpha 0 and invert 1.
    settings.paintMode = mode == kModeNone ? 0 : int32_t(mBlending[mode]->Value());
    settings.alpha = mode == kModeNone ? 0 : (mAlpha[mode]->Value() ? 1 : 0);
    settings.invert = mInvert[mode]->Value() ? 1 : 0;
    return true;
}

void cFSFPerlinNoise::Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    // Missing or differently sized images end the call before the copy, so the destination keeps
    // whatever it held.
    if (source == nullptr || destination == nullptr || !source->HasPixels() || !destination->HasPixels() ||
        source->Width() != destination->Width() || source->Height() != destination->Height())
        return;
    source->CopyRectTo(0, 0, destination, 0, 0, destination->Width(), destination->Height());
    ForEachField(*this, context, [&](int32_t field) {
        // The settings are read again inside the loop because a keyed parameter can differ between
        // the two fields. With an offset z keyed from 0 at frame 0 to 2.0 at frame 10, frame 4
        // gives 0.8 for the first field and 0.9 for the second, half a frame later.
        nRender8::cPerlinNoise::cSettings settings;
        if (FillSettings(settings))
            nRender8::RenderPerlinNoise(destination, source, context.WorkImage(), &settings, context.Preview != 0,
                                        field);
        // True even when FillSettings refused the mode; both fields then simply keep the copied
        // picture.
        return true;
    });
}

} // namespace nFilterStack
