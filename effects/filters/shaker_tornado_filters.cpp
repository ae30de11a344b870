/*
 * Builds and renders two picture filters whose parameters are created in the constructor and read
 * again at every draw, so a value follows the time last given to SetTime. Both Render methods turn
 * away unusable images and then split on the field mode: 1 and 2 draw two fields, anything else
 * draws the whole frame once. Shaker turns random draws into an offset for a perspective mapper,
 * while Tornado copies the picture and lets the twirl engine work over the copy. The parameter
 * pointers are the only data members the two classes add to cFilter.
 */
#include "effects/filters/shaker_tornado_filters.h"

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
#include "effects/params/parameter_enum.h"
#include "effects/params/parameter_integer.h"
#include "effects/params/parameter_point.h"
#include "foundation/geometry.h"
#include "foundation/random.h"
#include "image/blending_modes.h"
#include "image/perspective_map.h"
#include "image/rgba_block.h"

namespace nFilterStack {

namespace {

constexpr uint32_t kTextShakerName = 28040;
constexpr uint32_t kTextShakerHorizontal = 28041;
constexpr uint32_t kTextShakerVertical = 28042;
constexpr uint32_t kTextShakerSeed = 28043;
constexpr uint32_t kTextShakerBorder = 28044;
constexpr uint32_t kTextShakerBorderTransparent = 28045;
constexpr uint32_t kTextShakerBorderTiled = 28046;
constexpr uint32_t kTextShakerHorizontalTip = 28050;
constexpr uint32_t kTextShakerVerticalTip = 28051;
constexpr uint32_t kTextShakerBorderTip = 28052;
constexpr uint32_t kTextShakerSeedTip = 41854;
// The upper bound of both amplitudes, in pixels. Since the draws lie in [-1, 1), a filter set to
// 200 moves the picture by at most 200 pixels either way along an axis.
constexpr double kShakerMaximumAmplitude = 200.0;
// Anti-aliasing on (area samples), paint mode 0, full opacity, the picture repeated both ways when tiled.
constexpr int32_t kShakerAntiAliasing = 1;
constexpr int32_t kShakerOpacity = 256;
constexpr int32_t kShakerTileBothWays = 3;

constexpr uint32_t kTextTornadoName = 27800;
constexpr uint32_t kTextTornadoCentre = 27812;
constexpr uint32_t kTextTornadoRadius = 27814;
constexpr uint32_t kTextTornadoAngle = 27815;
constexpr uint32_t kTextTornadoCentreTip = 27852;
constexpr uint32_t kTextTornadoRadiusTip = 27854;
constexpr uint32_t kTextTornadoAngleTip = 27855;

} // namespace

// --- Shaker -------------------------------------------------------------------------------------------------------

const cGUID& cFSFShaker::StaticClassAUID() {
    // Parsed on the first call and then kept, so the returned reference stays valid and does not
    // depend on the order in which other statics are set up.
    static const cGUID id = cGUID::Parse("33e3555e-bc40-11d7-8423-00105aafaaab");
    return id;
}

const cGUID& cFSFShaker::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("33e42e84-bc40-11d7-83ce-00105aafaaab");
    return id;
}

void cFSFShaker::Register() {
    // The same literal goes to the cFilter constructor as the first name. It stays apart from the
    // localised name, so the registration does not change with the language.
    RegisterFilterClassAndBin<cFSFShaker>(cWString(u"Shaker"));
}

cFSFShaker::cFSFShaker(cFilterStack* stack)
    : cFilter(stack, cWString(u"Shaker"), GetLocalizedText(kTextShakerName), true) {
    mHorizontal = new cParameterBoundedDouble(this, GetLocalizedText(kTextShakerHorizontal), kDefaultAmplitude, 0.0,
                                              kShakerMaximumAmplitude, false, 0, 0,
                                              GetLocalizedText(kTextShakerHorizontalTip), cWString(), 0.1);
    AddParameter(mHorizontal);
    mVertical = new cParameterBoundedDouble(this, GetLocalizedText(kTextShakerVertical), kDefaultAmplitude, 0.0,
                                            kShakerMaximumAmplitude, false, 0, 0,
                                            GetLocalizedText(kTextShakerVerticalTip), cWString(), 0.1);
    AddParameter(mVertical);
    mSeed = new cParameterInteger(this, GetLocalizedText(kTextShakerSeed), kDefaultSeed, false, 0, 0,
                                  GetLocalizedText(kTextShakerSeedTip), cWString());
    AddParameter(mSeed);
    // Two parallel lists: the name at an index describes the value at the same index. Append to
    // both in the same order, or the choices get the wrong labels.
    cValueArray<int32_t> values;
    cWStringList names;
    values.Append(kBorderTransparent);
    values.Append(kBorderTiled);
    names.Append(GetLocalizedText(kTextShakerBorderTransparent));
    names.Append(GetLocalizedText(kTextShakerBorderTiled));
    mBorder = new cParameterEnum<eBorderMode>(this, GetLocalizedText(kTextShakerBorder), kBorderTransparent, values,
                                              names, 0, GetLocalizedText(kTextShakerBorderTip));
    AddParameter(mBorder);
}

cFSFShaker::~cFSFShaker() = default;

cFilter* cFSFShaker::NewInstance() {
    // A failed allocation of the filter object gives null instead of an exception, so the caller
    // has to test the result.
    return new (std::nothrow) cFSFShaker(Stack());
}

void cFSFShaker::Reset() {
    // The amplitude and seed constants below are also the constructor's defaults, so changing one
    // alters a new filter and a reset one alike. The border default is written out in both places.
    cFilter::Reset();
    mHorizontal->SetValue(kDefaultAmplitude);
    mVertical->SetValue(kDefaultAmplitude);
    mSeed->SetValue(kDefaultSeed);
    mBorder->SetValue(kBorderTransparent);
}

void cFSFShaker::DrawShakenImage(const cRGBABlock* source, cRGBABlock* destination, double dx, double dy,
                                 int32_t borderMode, int32_t field) {
    // The four corners are measured from the destination's size, clockwise from the top left. With
    // a width of 60 and dx = -2.5, the left edge lands at -2.5 and the right edge at 57.5; the
    // fraction is kept and left to the anti-aliasing.
    const double w = destination->Width();
    const double h = destination->Height();
    const cPoint2D p0(dx, dy), p1(w + dx, dy), p2(w + dx, h + dy), p3(dx, h + dy);
    if (borderMode == kBorderTransparent) {
        // Constructing the mapper is the whole drawing step; no method is called on it afterwards,
        // though the variable looks idle.
        nImage8::cPerspectiveWrappingPixel mapper(source, destination, p0, p1, p2, p3, kShakerAntiAliasing, field,
                                                  kBlendColor, kShakerOpacity, false);
    } else if (borderMode == kBorderTiled) {
        nImage8::cPerspectiveWrappingPixelTile mapper(source, destination, p0, p1, p2, p3, kShakerAntiAliasing, field,
                                                      kBlendColor, kShakerOpacity, kShakerTileBothWays);
    }
}

void cFSFShaker::Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    if (source == nullptr || destination == nullptr || !source->HasPixels() || !destination->HasPixels())
        return;
    // The frame and the seed add as 32-bit numbers that wrap, so only their sum chooses the shake.
    const int32_t seed = int32_t(uint32_t(context.Frame) + uint32_t(mSeed->Value()));
    // The generator is built anew for every render, so no state passes from one frame to the next
    // and frames can be rendered in any order. Frame 10 with seed 12345 starts from 12355 each
    // time.
    RNG::MLCG generator(seed, 0);
    RNG::Uniform uniform(-1.0, 1.0, &generator);
    // Cleared once, ahead of both fields: pixels the moved picture does not cover must stay
    // transparent, and clearing again between the fields would wipe the first one.
    destination->Clear();
    const int32_t field = context.FieldMode;
    // The first draw of each pair moves the picture down, the second across.
    const double u1 = uniform();
    // The draws are stored in named variables because C++ does not fix the order in which function
    // arguments are evaluated; calling uniform() inside the argument list could swap the two axes.
    const double u2 = uniform();
    if (field != 1 && field != 2) {
        DrawShakenImage(source, destination, mHorizontal->Value() * u2, mVertical->Value() * u1, mBorder->Value(), 0);
        return;
    }
    DrawShakenImage(source, destination, mHorizontal->Value() * u2, mVertical->Value() * u1, mBorder->Value(), field);
    // Must come after the first field is drawn and before the amplitudes and the border are read
    // again below. For frame 6 the second field reads them at 6.5. The seed is not read again; the
    // second field carries on in the same random sequence.
    SetTime(double(context.Frame) + 0.5);
    const double u3 = uniform();
    const double u4 = uniform();
    DrawShakenImage(source, destination, mHorizontal->Value() * u4, mVertical->Value() * u3, mBorder->Value(),
                    field == 1 ? 2 : 1);
}

// --- Tornado ------------------------------------------------------------------------------------------------------

const cGUID& cFSFTornado::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("32a51696-bc40-11d7-92e5-00105aafaaab");
    return id;
}

const cGUID& cFSFTornado::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("32db4540-bc40-11d7-9f4d-00105aafaaab");
    return id;
}

void cFSFTornado::Register() {
    RegisterFilterClassAndBin<cFSFTornado>(cWString(u"Tornado"));
}

cFSFTornado::cFSFTornado(cFilterStack* stack)
    : cFilter(stack, cWString(u"Tornado"), GetLocalizedText(kTextTornadoName), true) {
    mRadius = new cParameterDouble(this, GetLocalizedText(kTextTornadoRadius), kDefaultRadius, false, 0, 0,
                                   GetLocalizedText(kTextTornadoRadiusTip), cWString(), 1.0);
    AddParameter(mRadius);
    // The centre is worked out from the clip when the filter is built. Unlike the radius and the
    // angle it has no fixed constant to fall back on, so Reset and ResetParameter work it out
    // afresh.
    mCentre = new cParameterPoint2(this, GetLocalizedText(kTextTornadoCentre), CurrentClipCentre(), false, 0, 0,
                                   GetLocalizedText(kTextTornadoCentreTip));
    AddParameter(mCentre);
    mAngle = new cParameterAngle(this, GetLocalizedText(kTextTornadoAngle), kDefaultAngle, false, 0, 0,
                                 GetLocalizedText(kTextTornadoAngleTip));
    AddParameter(mAngle);
}

cFSFTornado::~cFSFTornado() = default;

cFilter* cFSFTornado::NewInstance() {
    return new (std::nothrow) cFSFTornado(Stack());
}

void cFSFTornado::ResetParameter(cParameter* parameter, int32_t a, int32_t b) {
    (void)a;
    (void)b;
    if (parameter == mCentre)
        mCentre->SetValue(CurrentClipCentre());
}

void cFSFTornado::Reset() {
    cFilter::Reset();
    mRadius->SetValue(kDefaultRadius);
    mCentre->SetValue(CurrentClipCentre());
    mAngle->SetValue(kDefaultAngle);
}

// Reads the parameters at the moment of the call, so a caller that changes the time between two
// fields gets new values for the second without passing them in.
void cFSFTornado::Twist(const cRGBABlock* picture, cRGBABlock* destination, int32_t field, double pixelAspect) {
    const cPathPoint2D centre = mCentre->Value();
    nRender8::RenderTwirl(picture, destination, mRadius->Value(), centre.x, centre.y, mAngle->Value(), field,
                          pixelAspect);
}

void cFSFTornado::Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    if (source == nullptr || destination == nullptr || !source->HasPixels() || !destination->HasPixels() ||
        source->Width() != destination->Width() || source->Height() != destination->Height())
        return;
    // Comes before the field split because the twist works over this copy. With a radius or an
    // angle of 0 the copy is the final picture.
    source->CopyRectTo(0, 0, destination, 0, 0, destination->Width(), destination->Height());
    const int32_t field = context.FieldMode;
    if (field != 1 && field != 2) {
        Twist(source, destination, 0, context.PixelAspect);
        return;
    }
    // The lambda captures by reference and runs once a field's picture is ready in work; f is the
    // field whose rows it twists into the shared destination.
    RenderEachField(*this, source, destination, context,
                    [&](cRGBABlock* work, int32_t f) { Twist(work, destination, f, context.PixelAspect); });
}

cMetaHudContext* cFSFTornado::CreateHudContext() {
    auto* context = new cMetaHudContext(this);
    AddMetaPath(context, mCentre)->SetEnabled(1);
    // The radius handle is given the centre parameter as well, the same one the path handle above
    // edits, so both handles refer to one point.
    AddMetaRadius(context, mCentre, mRadius);
    return context;
}

} // namespace nFilterStack
