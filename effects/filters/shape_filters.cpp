/*
 * Implements three filters that add a border, draw a mirrored copy and shade a bevel. Each reads
 * its parameters, converts their units where needed and hands the pixels to an engine in nRender8.
 * Field mode 0 takes one pass over the whole picture; other modes take two passes that refill the
 * same work image, so each pass must be finished before the next begins. Clone and Bevel move the
 * time on by half a frame between the passes, while AddBorder uses one set of values for both. A
 * missing work buffer ends the render early.
 */
#include "effects/filters/shape_filters.h"

#include <cmath>
#include <memory>
#include <new>

#include "config/localisation.h"
#include "document/multi_project.h"
#include "effects/engines/add_border.h"
#include "effects/engines/bevel.h"
#include "effects/engines/clone.h"
#include "effects/engines/engine.h"
#include "effects/filters/filter_anatomy.h"
#include "effects/filters/filter_stack.h"
#include "effects/manipulators/meta_context.h"
#include "effects/manipulators/meta_handles.h"
#include "effects/manipulators/meta_path.h"
#include "effects/params/parameter_angle.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_color.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_enum.h"
#include "effects/params/parameter_integer.h"
#include "effects/params/parameter_point.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"

namespace nFilterStack {

namespace {

constexpr uint32_t kTextPercent = 1050;

cWString ShapeText(uint32_t id) {
    return id == 0 ? cWString() : GetLocalizedText(id);
}

// The centre of the current clip; the origin without one.
cPathPoint2D ClipCentre() {
    // Worked out at the moment of the call. A filter keeps the point it was given when built, even
    // if the clip's size changes later, until Reset or ResetParameter asks again.
    cPathPoint2D centre;
    if (cMultiProject* clip = GetCurrentProject()) {
        centre.x = clip->mWidth / 2;
        centre.y = clip->mHeight / 2;
    }
    return centre;
}

// Copies the rows of the field from one image into another of the same size.
void CopyFieldRows(const cRGBABlock& from, cRGBABlock& to, int32_t field) {
    // Each row copy takes to.Width() pixels and uses the same row number in both images, so
    // differing sizes would run past the smaller one. In that case nothing is copied.
    if (from.Width() != to.Width() || from.Height() != to.Height())
        return;
    // Rows of the other field are left untouched, which lets two calls with different fields build
    // up one picture.
    for (int32_t y = 0; y < to.Height(); ++y)
        if (nRender8::RowInField(y, field))
            CopyPixels32(to.Row(y), from.Row(y), to.Width());
}

} // namespace

// ---- AddBorder

const cGUID& cFSFAddBorder::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("336406c8-bc40-11d7-8099-00105aafaaab");
    return id;
}

const cGUID& cFSFAddBorder::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("3364e444-bc40-11d7-9947-00105aafaaab");
    return id;
}

void cFSFAddBorder::Register() {
    RegisterFilterClassAndBin<cFSFAddBorder>(cWString(u"AddBorder"));
}

cFSFAddBorder::cFSFAddBorder(cFilterStack* stack)
    : cFilter(stack, cWString(u"AddBorder"), GetLocalizedText(44700), true) {
    const cRGBAPixel black = ArgbPixel(0xFF000000u);
    mColour = new cParameterColor(this, ShapeText(44701), &black, false, 0, 0, ShapeText(44711));
    AddParameter(mColour);
    // The border size starts at 2 and may run from 0 to 64, so 0 is a legal setting that Render
    // has to handle.
    mSize = new cParameterBoundedDouble(this, ShapeText(44702), 2.0, 0.0, 64.0, false, 0, 0, ShapeText(44712),
                                        cWString(), 0.1);
    AddParameter(mSize);
    mBorderOnly = new cParameterBool(this, ShapeText(44703), false, false, 0, 0, ShapeText(44703));
    AddParameter(mBorderOnly);
}

cFSFAddBorder::~cFSFAddBorder() = default;

cFilter* cFSFAddBorder::NewInstance() {
    return new (std::nothrow) cFSFAddBorder(Stack());
}

void cFSFAddBorder::Reset() {
    cFilter::Reset();
    mColour->SetValue(ArgbPixel(0xFFFF0000u));
    mSize->SetValue(2.0);
    mBorderOnly->SetValue(false);
}

void cFSFAddBorder::Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    if (source == nullptr || destination == nullptr)
        return;
    const double size = mSize->Value();
    const bool borderOnly = mBorderOnly->Value();
    // A size this small counts as no border: 0.0005 gives an empty picture in border-only mode and
    // a plain copy otherwise. The shortcut comes before the buffers are requested, so it works
    // without them.
    if (size < 0.001) {
        if (borderOnly)
            destination->Clear();
        else
            source->CopyRectTo(0, 0, destination, 0, 0, destination->Width(), destination->Height());
        return;
    }
    // Size, mode and colour are read once, before the field split, so both fields get the same
    // border even when the parameters change over time.
    const cRGBAPixel colour = mColour->Value();
    cMask16Block* coverage = context.WorkMask();
    if (coverage == nullptr)
        return;
    // One call covers the whole frame: field 0 stands for all rows, and the work image is not
    // needed.
    if (context.FieldMode == 0) {
        nRender8::RenderAddBorder(source, destination, coverage, borderOnly, size, &colour, 0, context.PixelAspect);
        return;
    }
    // Each field is rebuilt from its own rows and bordered on its own; the even rows first whatever the order.
    cRGBABlock* work = context.WorkImage();
    if (work == nullptr)
        return;
    // The field number given to the copy must match the one given to the engine below, so that the
    // rows written come from a picture rebuilt from those same rows. The second pair overwrites
    // work, so the first has to be drawn by then.
    source->CopyScaledTo(2, work, 0);
    nRender8::RenderAddBorder(work, destination, coverage, borderOnly, size, &colour, 2, context.PixelAspect);
    source->CopyScaledTo(1, work, 0);
    nRender8::RenderAddBorder(work, destination, coverage, borderOnly, size, &colour, 1, context.PixelAspect);
}

// ---- Clone

const cGUID& cFSFClone::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("671fb94a-c806-11d7-864d-00105aafaaab");
    return id;
}

const cGUID& cFSFClone::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("67209018-c806-11d7-881b-00105aafaaab");
    return id;
}

void cFSFClone::Register() {
    RegisterFilterClassAndBin<cFSFClone>(cWString(u"Clone"));
}

cFSFClone::cFSFClone(cFilterStack* stack) : cFilter(stack, cWString(u"Clone"), GetLocalizedText(41500), true) {
    mPoint = new cParameterPoint2(this, ShapeText(41510), ClipCentre(), false, 0, 0, ShapeText(41550));
    AddParameter(mPoint);
    // Held as a percentage from 0 to 100; Mirror turns it into a fraction for the engine.
    mOpacity = new cParameterBoundedDouble(this, ShapeText(41511), 100.0, 0.0, 100.0, false, 0, 0, ShapeText(41550),
                                           ShapeText(kTextPercent), 1.0);
    AddParameter(mOpacity);
    mAngle = new cParameterAngle(this, ShapeText(41512), 0.0, false, 0, 0, ShapeText(41552));
    AddParameter(mAngle);
    mMirrorOnly = new cParameterBool(this, ShapeText(11041510), false, false, 0, 0, ShapeText(11041550));
    AddParameter(mMirrorOnly);
}

cFSFClone::~cFSFClone() = default;

cFilter* cFSFClone::NewInstance() {
    return new (std::nothrow) cFSFClone(Stack());
}

void cFSFClone::Reset() {
    cFilter::Reset();
    mPoint->SetValue(ClipCentre());
    mOpacity->SetValue(100.0);
    mAngle->SetValue(0.0);
    mMirrorOnly->SetValue(false);
}

void cFSFClone::ResetParameter(cParameter* parameter, int32_t a, int32_t b) {
    (void)a;
    (void)b;
    if (parameter == mPoint)
        mPoint->SetValue(ClipCentre());
}

// Reads the point, opacity and angle on every call, which is why Render can change the time
// between two calls to give the second field its own values.
void cFSFClone::Mirror(const cRGBABlock* source, cRGBABlock* destination, int32_t field) {
    const cPathPoint2D point = mPoint->Value();
    const double at[2] = {point.x, point.y};
    // The destination comes first here, unlike in RenderAddBorder. An opacity of 100 is passed as
    // 1.0, and the stored angle is turned by a quarter, so the default of 0 reaches the engine as
    // 90 degrees.
    nRender8::RenderClone(destination, source, at, mOpacity->Value() * 0.01, mAngle->Value() + 90.0,
                          mMirrorOnly->Value(), field);
}

void cFSFClone::Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    if (source == nullptr || destination == nullptr)
        return;
    // Done before anything can fail, so when there is no work image the result is an empty picture
    // and not old pixels.
    destination->Clear();
    if (context.FieldMode == 0) {
        Mirror(source, destination, 0);
        return;
    }
    cRGBABlock* work = context.WorkImage();
    if (work == nullptr)
        return;
    // Mode 1 draws field 1 and then field 2; any other non-zero mode draws 2 and then 1. The field
    // drawn first is the one shown at the frame's own time.
    const int32_t first = context.FieldMode == 1 ? 1 : 2;
    const int32_t second = first == 1 ? 2 : 1;
    source->DeinterlaceTo(first, work, 0);
    Mirror(work, destination, first);
    // Has to stand between the two Mirror calls: for frame 6 the second field is drawn with the
    // values at 6.5. The filter is still at that time when Render returns.
    SetTime(context.Frame + 0.5);
    source->DeinterlaceTo(second, work, 0);
    Mirror(work, destination, second);
}

// ---- Bevel

const cGUID& cFSFBevel::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("67065108-c806-11d7-941d-00105aafaaab");
    return id;
}

const cGUID& cFSFBevel::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("670735aa-c806-11d7-9c8b-00105aafaaab");
    return id;
}

void cFSFBevel::Register() {
    RegisterFilterClassAndBin<cFSFBevel>(cWString(u"Bevel"));
}

cFSFBevel::cFSFBevel(cFilterStack* stack) : cFilter(stack, cWString(u"Bevel"), GetLocalizedText(40600), true) {
    // Values and names are matched by position, so a new mode needs an entry in both lists at the
    // same place. Shade must also learn which sides the mode shades.
    cValueArray<int32_t> values;
    cWStringList names;
    values.Append(kInner);
    values.Append(kOuter);
    values.Append(kInnerAndOuter);
    names.Append(ShapeText(40611));
    names.Append(ShapeText(40612));
    names.Append(ShapeText(40613));
    mMode = new cParameterEnum<eMode>(this, ShapeText(40610), kInner, values, names, 0, ShapeText(40650));
    AddParameter(mMode);
    mWidth = new cParameterBoundedDouble(this, ShapeText(40620), 5.0, 0.0, 1000.0, false, 0, 0, ShapeText(40660),
                                         cWString(), 1.0);
    AddParameter(mWidth);
    mSmoothing =
        new cParameterBoundedInteger(this, ShapeText(40621), 2, 0, 1000, false, 0, 0, ShapeText(40661), cWString());
    AddParameter(mSmoothing);
    mAzimuth = new cParameterAngle(this, ShapeText(40622), 45.0, false, 0, 0, ShapeText(40662));
    AddParameter(mAzimuth);
    mElevation = new cParameterAngle(this, ShapeText(40623), 0.0, false, 0, 0, ShapeText(40663));
    AddParameter(mElevation);
    // A percentage, as are the two intensities below. Shade multiplies by 0.01, so this range of 0
    // to 200 becomes 0 to 2, and the intensities' 0 to 1000 becomes 0 to 10.
    mProfile = new cParameterBoundedDouble(this, ShapeText(40624), 0.0, 0.0, 200.0, false, 0, 0, ShapeText(40664),
                                           cWString(), 1.0);
    AddParameter(mProfile);
    mIntensity1 = new cParameterBoundedDouble(this, ShapeText(40631), 100.0, 0.0, 1000.0, false, 0, 0, ShapeText(40671),
                                              cWString(), 1.0);
    AddParameter(mIntensity1);
    const cRGBAPixel white = ArgbPixel(0xFFFFFFFFu);
    mColour1 = new cParameterColor(this, ShapeText(40630), &white, false, 0, 0, ShapeText(40670));
    AddParameter(mColour1);
    mIntensity2 = new cParameterBoundedDouble(this, ShapeText(40636), 100.0, 0.0, 1000.0, false, 0, 0, ShapeText(40676),
                                              cWString(), 1.0);
    AddParameter(mIntensity2);
    const cRGBAPixel black = ArgbPixel(0xFF000000u);
    mColour2 = new cParameterColor(this, ShapeText(40635), &black, false, 0, 0, ShapeText(40675));
    AddParameter(mColour2);
}

cFSFBevel::~cFSFBevel() = default;

cFilter* cFSFBevel::NewInstance() {
    return new (std::nothrow) cFSFBevel(Stack());
}

void cFSFBevel::Reset() {
    cFilter::Reset();
    mMode->SetValue(kInner);
    mWidth->SetValue(5.0);
    mSmoothing->SetValue(2);
    mAzimuth->SetValue(0.0);
    mElevation->SetValue(0.0);
    mProfile->SetValue(0.0);
    mIntensity1->SetValue(100.0);
    mColour1->SetValue(ArgbPixel(0xFFFFFFFFu));
    mIntensity2->SetValue(100.0);
    mColour2->SetValue(ArgbPixel(0xFF000000u));
}

void cFSFBevel::Shade(const cRGBABlock* source, cRGBABlock* destination, double pixelAspect) {
    const int32_t mode = mMode->Value();
    // The single mode is split into two independent switches for the engine; kInnerAndOuter turns
    // on both, and kInner and kOuter one each.
    const bool inner = mode == kInner || mode == kInnerAndOuter;
    const bool outer = mode == kOuter || mode == kInnerAndOuter;
    // The angle parameters are in degrees and the engine is given radians: 45 becomes about 0.785.
    constexpr double kRadians = M_PI / 180.0;
    const cRGBAPixel colour1 = mColour1->Value();
    const cRGBAPixel colour2 = mColour2->Value();
    // The engine does its work on construction; nothing is called on the object afterwards. It is
    // given no field, so interlaced output has to be sorted into rows by Render.
    nRender8::cBevel engine(destination, source, mAzimuth->Value() * kRadians, mElevation->Value() * kRadians,
                            mWidth->Value(), mSmoothing->Value(), mIntensity1->Value() * 0.01,
                            mIntensity2->Value() * 0.01, mProfile->Value() * 0.01, &colour1, &colour2, pixelAspect,
                            inner, outer);
}

void cFSFBevel::Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    if (source == nullptr || destination == nullptr)
        return;
    if (context.FieldMode == 0) {
        Shade(source, destination, context.PixelAspect);
        return;
    }
    // A separate picture is needed because Shade cannot be limited to one field: drawing straight
    // into the destination twice would let the second pass overwrite the rows of the first. It
    // takes the source's size, and CopyFieldRows copies only if the destination has that size too.
    std::unique_ptr<cRGBABlock> shaded(new (std::nothrow) cRGBABlock(source->Width(), source->Height()));
    cRGBABlock* work = context.WorkImage();
    // Checks both ways the allocation can fail, no object at all or an object without pixels,
    // before either is used.
    if (!shaded || !shaded->HasPixels() || work == nullptr)
        return;
    const int32_t first = context.FieldMode == 1 ? 1 : 2;
    const int32_t second = first == 1 ? 2 : 1;
    source->DeinterlaceTo(first, work, 0);
    Shade(work, shaded.get(), context.PixelAspect);
    // Must happen before the second Shade call, which reuses the shaded picture.
    CopyFieldRows(*shaded, *destination, first);
    // Shade reads its parameters when called, so moving the time here gives the second field the
    // values half a frame later.
    SetTime(context.Frame + 0.5);
    source->DeinterlaceTo(second, work, 0);
    Shade(work, shaded.get(), context.PixelAspect);
    CopyFieldRows(*shaded, *destination, second);
}

cMetaHudContext* cFSFClone::CreateHudContext() {
    auto* context = new cMetaHudContext(this);
    AddMetaPath(context, mPoint)->SetEnabled(1);
    // The handle is tied to the point as well as the angle, the same point the path handle above
    // edits.
    context->AddMetaObject(new cMetaAngle(mPoint, mAngle, 1));
    return context;
}

} // namespace nFilterStack
