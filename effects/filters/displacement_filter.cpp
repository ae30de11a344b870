/*
 * Moves the pixels of an image in one pass, or in two for interlaced fields. Render fetches the
 * map's picture once, then in a pass fits it to the frame, turns it into a 16-bit brightness mask
 * and has parallel row workers read the source at shifted positions. The workers share one run
 * record that they only read. Parameters are read inside the pass, so the time set between passes
 * decides their keyed values. A value hook on the mode swaps the canvas handles, using the choice
 * last seen.
 */
#include "effects/filters/displacement_filter.h"

#include <cmath>
#include <memory>
#include <new>

#include "config/localisation.h"
#include "document/multi_project.h"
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
#include "foundation/parallel.h"
#include "image/fast_gauss.h"
#include "image/mask_block.h"
#include "image/point_sampling.h"
#include "image/rgba_block.h"

namespace nFilterStack {

namespace {

// Ids for GetLocalizedText. The Radial and Directional texts serve twice: as the title of a mode
// page and as the label of the one parameter on it.
constexpr uint32_t kTextDisplacementName = 26205;
constexpr uint32_t kTextDisplacementRadial = 26210;
constexpr uint32_t kTextDisplacementDirectional = 26211;
constexpr uint32_t kTextDisplacementMap = 26220;
constexpr uint32_t kTextDisplacementMode = 26221;
constexpr uint32_t kTextDisplacementAmount = 26227;
constexpr uint32_t kTextDisplacementBlur = 26228;
constexpr uint32_t kTextDisplacementMapTip = 26250;
constexpr uint32_t kTextDisplacementModeTip = 26251;
constexpr uint32_t kTextDisplacementCentreTip = 26253;
constexpr uint32_t kTextDisplacementAngleTip = 26255;
constexpr uint32_t kTextDisplacementAmountTip = 26256;
constexpr uint32_t kTextDisplacementBlurTip = 26257;
constexpr double kDisplacementDegrees = 3.14159265358979323846 / 180.0;

// What the row workers of one pass read.
struct cDisplacementRun {
    const cMask16Block* brightness;
    const cRGBABlock* source;
    cRGBABlock* destination;
    int32_t field;
    bool radial;
    // Directional: the move per brightness unit. Radial: the centre and the move per brightness unit.
    double kx, ky;
    double cx, cy, g;
};

// Works backwards: for a destination pixel it finds the place in the source to read. That way a
// row is written without holes and workers on different rows never write the same pixel. Both
// first and last are included.
void DisplaceRows(nOS::cParallelProcess* process, int32_t first, int32_t last, void* user) {
    (void)process;
    const cDisplacementRun& run = *static_cast<const cDisplacementRun*>(user);
    const int32_t width = run.destination->Width();
    for (int32_t y = first; y <= last; ++y) {
        // Field 1 owns the odd rows and field 2 the even ones. The skipped rows belong to the
        // other pass and must stay untouched, or the second pass would overwrite the first.
        if ((run.field == 1 && y % 2 == 0) || (run.field == 2 && y % 2 == 1))
            continue;
        const uint16_t* level = run.brightness->Row(y);
        const cRGBAPixel* from = run.source->Row(y);
        cRGBAPixel* to = run.destination->Row(y);
        for (int32_t x = 0; x < width; ++x) {
            const double l = level[x];
            // No brightness means no move, so the pixel is copied exactly instead of passing
            // through the sampler and its rounding.
            if (l == 0) {
                to[x] = from[x];
                continue;
            }
            double sx, sy;
            if (!run.radial) {
                // Positions are pixel centres, hence the 0.5. The shift is subtracted because the
                // colour comes from where it was: at angle 0, amount 5 and full brightness, pixel
                // 20 reads 15.5, the centre of pixel 15, and the picture moves right.
                sx = x + 0.5 - l * run.kx;
                sy = y + 0.5 - l * run.ky;
            } else {
                const double tx = x + 0.5 - run.cx;
                const double ty = y + 0.5 - run.cy;
                const double r = std::sqrt(tx * tx + ty * ty);
                // The centre itself has no direction to move in, and the division by r below would
                // fail there.
                if (r == 0) {
                    sx = run.cx;
                    sy = run.cy;
                } else {
                    // Scales the distance from the centre and keeps the direction. With r = 6 and
                    // a move of 4 the pixel reads 2 from the centre. With r = 2 the factor is -1,
                    // so it reads 2 away on the opposite side.
                    const double along = (r - l * run.g) / r;
                    sx = run.cx + along * tx;
                    sy = run.cy + along * ty;
                }
            }
            to[x] = SampleBilinearField(run.source, sx, sy, run.field);
        }
    }
}

} // namespace

const cGUID& cFSFDisplacment::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("32952826-bc40-11d7-91f8-00105aafaaab");
    return id;
}

const cGUID& cFSFDisplacment::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("32bb668a-bc40-11d7-8191-00105aafaaab");
    return id;
}

void cFSFDisplacment::Register() {
    RegisterFilterClassAndBin<cFSFDisplacment>(cWString(u"Displacement"));
}

cFSFDisplacment::cFSFDisplacment(cFilterStack* stack)
    : cFilter(stack, cWString(u"Displacement"), GetLocalizedText(kTextDisplacementName), true) {
    // The order of the AddParameter calls fixes the parameter indices: map, mode, amount, blur,
    // anchor. Centre and angle hang below the mode's pages and are not counted among them.
    mMap = new cParameterImageSource(this, GetLocalizedText(kTextDisplacementMap),
                                     cImageSource(cImageSource::kTypeFilterInput), false, 0, 0,
                                     GetLocalizedText(kTextDisplacementMapTip));
    AddParameter(mMap);
    mMode = new cParameterGroupEnum(this, GetLocalizedText(kTextDisplacementMode), kRadial, 0,
                                    GetLocalizedText(kTextDisplacementModeTip));
    AddParameter(mMode);
    mRadialGroup = new cParameterGroup(this, GetLocalizedText(kTextDisplacementRadial), 2, cWString());
    mMode->Add(mRadialGroup);
    mCentre = new cParameterPoint2(this, GetLocalizedText(kTextDisplacementRadial), CurrentClipCentre(), false, 0,
                                   0, GetLocalizedText(kTextDisplacementCentreTip));
    mRadialGroup->Add(mCentre);
    mDirectionalGroup = new cParameterGroup(this, GetLocalizedText(kTextDisplacementDirectional), 2, cWString());
    mMode->Add(mDirectionalGroup);
    mAngle = new cParameterAngle(this, GetLocalizedText(kTextDisplacementDirectional), 0.0, false, 0, 0,
                                 GetLocalizedText(kTextDisplacementAngleTip));
    mDirectionalGroup->Add(mAngle);
    mAmount = new cParameterBoundedDouble(this, GetLocalizedText(kTextDisplacementAmount), kDefaultAmount, -100000.0,
                                          100000.0, false, 0, 0, GetLocalizedText(kTextDisplacementAmountTip),
                                          cWString(), 1.0);
    AddParameter(mAmount);
    mBlur = new cParameterBoundedDouble(this, GetLocalizedText(kTextDisplacementBlur), kDefaultBlur, 0.0, 200.0, false,
                                        0, 0, GetLocalizedText(kTextDisplacementBlurTip), cWString(), 1.0);
    AddParameter(mBlur);
    // The anchor of the angle's canvas handle after a change of mode: not animated, no editor row, never rendered.
    mHudPoint = new cParameterPoint2(this, cWString(u"HudPoint"), CurrentClipCentre(), true, 0, 1, cWString());
    AddParameter(mHudPoint);
    // The last choice is recorded before the hook is set, so the first change of mode already
    // knows which handles it replaces.
    mLastChoice = mMode->Value();
    mMode->SetValueHook([this] { OnChoiceSet(); });
}

cFSFDisplacment::~cFSFDisplacment() = default;

cFilter* cFSFDisplacment::NewInstance() {
    // The new filter joins the same stack with the constructor's defaults, not with this filter's
    // current values.
    return new (std::nothrow) cFSFDisplacment(Stack());
}

void cFSFDisplacment::ResetParameter(cParameter* parameter, int32_t a, int32_t b) {
    (void)a;
    (void)b;
    if (parameter == mCentre)
        mCentre->SetValue(CurrentClipCentre());
}

void cFSFDisplacment::Reset() {
    // The base reset runs first so that the values below have the last word. Map and amount end up
    // different from a new filter's, which starts with its own input and amount 5.
    cFilter::Reset();
    mMap->SetValue(cImageSource(cImageSource::kTypeSpare));
    mCentre->SetValue(CurrentClipCentre());
    mAngle->SetValue(0.0);
    mAmount->SetValue(kResetAmount);
    mBlur->SetValue(kDefaultBlur);
}

cMask16Block* cFSFDisplacment::Brightness(const cRGBABlock& map, double blurRadius) {
    // The unique_ptr frees the mask on the early return; only a finished mask is released to the
    // caller, who must delete it.
    std::unique_ptr<cMask16Block> mask(new (std::nothrow) cMask16Block(map.Width(), map.Height(), 0));
    if (!mask || !mask->HasSamples())
        return nullptr;
    for (int32_t y = 0; y < map.Height(); ++y) {
        const cRGBAPixel* from = map.Row(y);
        uint16_t* to = mask->Row(y);
        for (int32_t x = 0; x < map.Width(); ++x)
            to[x] = uint16_t((uint32_t(from[x].b) + from[x].g + from[x].r) * 65535u / 765u);
    }
    // The blur is done on the mask in place by the end of this statement; the object needs no
    // further call.
    if (blurRadius != 0)
        nImage8::cFastGaussMask blur(mask.get(), blurRadius, blurRadius, nImage8::cFastGauss2::kBorderExtend);
    return mask.release();
}

void cFSFDisplacment::Displace(const cMask16Block& brightness, const cRGBABlock* source, cRGBABlock* destination,
                               int32_t field) {
    // Zeroes the fields of the mode not in use. The record lives on this stack frame, so the
    // parallel call below has to finish its rows before it returns.
    cDisplacementRun run{};
    run.brightness = &brightness;
    run.source = source;
    run.destination = destination;
    run.field = field;
    run.radial = mMode->Value() == kRadial;
    const double amount = mAmount->Value();
    if (run.radial) {
        const cPathPoint2D centre = mCentre->Value();
        run.cx = centre.x;
        run.cy = centre.y;
        // Dividing by the largest brightness here makes level times g a distance in pixels: level
        // 65535 gives the full amount, level 32724 about half of it.
        run.g = amount / 65535.0;
    } else {
        const double angle = mAngle->Value() * kDisplacementDegrees;
        run.kx = std::cos(angle) * amount / 65535.0;
        // Rows count downwards, so the sine is negated to make 90 degrees move the picture up.
        run.ky = -std::sin(angle) * amount / 65535.0;
    }
    RunParallelCallback(DisplaceRows, 0, destination->Height() - 1, &run);
}

void cFSFDisplacment::Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    // Source and destination must match in size because the workers index both with the same x and
    // y. Otherwise the destination is left as it came.
    if (source == nullptr || destination == nullptr || !source->HasPixels() || !destination->HasPixels() ||
        source->Width() != destination->Width() || source->Height() != destination->Height())
        return;
    // A field mode other than 1 or 2 counts as progressive: one pass over all rows.
    int32_t field = context.FieldMode == 1 || context.FieldMode == 2 ? context.FieldMode : 0;
    const int32_t passes = field == 0 ? 1 : 2;
    cImageSource mapSource = mMap->Value();
    mapSource.SetContext(context);
    // Taken once before the loop, so both fields cut their brightness from the same picture of the
    // map. DeleteImage gives it back on every way out.
    std::unique_ptr<cRGBABlock, void (*)(cRGBABlock*)> map(mapSource.GetImage(source, false, false),
                                                           nImageSource::DeleteImage);
    if (!map || !map->HasPixels())
        return;
    for (int32_t pass = 0; pass < passes; ++pass) {
        // The work image belongs to the context and is not freed here. Each pass fills it anew, so
        // the brightness has to be taken from it before the next one.
        cRGBABlock* work = context.WorkImage();
        if (work == nullptr || work->Width() != destination->Width() || work->Height() != destination->Height())
            return;
        if (map->Width() == destination->Width() && map->Height() == destination->Height())
            map->DeinterlaceTo(field, work, 0);
        else
            map->ScaleToRect(field, work, 0, 0, 0, work->Width(), work->Height(), 0);
        const std::unique_ptr<cMask16Block> brightness(Brightness(*work, mBlur->Value()));
        if (!brightness)
            return;
        Displace(*brightness, source, destination, field);
        if (pass + 1 < passes) {
            // The other field is shown half a frame later: at frame 5 the second pass reads its
            // keyed amount, angle, centre and blur at 5.5.
            SetTime(double(context.Frame) + 0.5);
            field = field == 1 ? 2 : 1;
        }
    }
}

void cFSFDisplacment::AddHudObjects(cMetaHudContext* context, int32_t choice, bool ownAnchor) {
    if (choice == kRadial) {
        cMetaPath* path = AddMetaPath(context, mCentre);
        path->SetEnabled(1);
        // Both slots must hold what was added to the context, since OnChoiceSet removes the
        // handles through them.
        mHudObjects[0] = path;
        mHudObjects[1] = AddMetaHandle(context, mCentre, 1, cWString(), 0);
    } else {
        cParameterPoint2* anchor = ownAnchor ? mHudPoint : mCentre;
        cMetaHandle* handle = AddMetaHandle(context, anchor, 0, cWString(), 0);
        handle->SetEnabled(1);
        mHudObjects[0] = handle;
        mHudObjects[1] = new cMetaAngle(anchor, mAngle, 0);
        context->AddMetaObject(mHudObjects[1]);
    }
}

cMetaHudContext* cFSFDisplacment::CreateHudContext() {
    auto* context = new cMetaHudContext(this);
    // A fresh context puts the angle handle on the centre; only a later change of mode moves it to
    // the own anchor.
    AddHudObjects(context, mLastChoice, false);
    return context;
}

void cFSFDisplacment::OnChoiceSet() {
    // Without an open context there are no handles to swap, and only the choice is noted.
    if (cMetaHudContext* context = Hud(); context != nullptr && (mLastChoice == kRadial || mLastChoice == kDirectional)) {
        for (cMetaObject*& object : mHudObjects) {
            // The object is taken out of the context before it is deleted, so the context keeps no
            // pointer to it.
            delete context->RemoveMetaObject(object);
            object = nullptr;
        }
        AddHudObjects(context, mMode->Value(), true);
    }
    // Updated even without a context, because CreateHudContext picks the handles by this value. It
    // must come after the swap, whose condition tests the old choice.
    mLastChoice = mMode->Value();
}

} // namespace nFilterStack
