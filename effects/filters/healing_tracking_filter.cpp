/*
 * Rebuilds the areas inside animated spline shapes from a source picture at an offset. Render
 * copies the input to the output, then runs RenderPass once for a whole frame or twice for an
 * interlaced one, moving the time on by half a frame in between. Each pass fetches the source
 * picture, draws the shapes into the context's work mask and calls the healing engine. The mask is
 * shared by both passes and cleared only before the first.
 */
#include "effects/filters/healing_tracking_filter.h"

#include <cmath>
#include <memory>
#include <new>

#include "config/localisation.h"
#include "effects/engines/healing_area.h"
#include "effects/filters/filter_anatomy.h"
#include "effects/filters/filter_stack.h"
#include "effects/manipulators/meta_bspline.h"
#include "effects/params/parameter_image_source.h"
#include "effects/params/parameter_point.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"

namespace nFilterStack {

namespace {

constexpr uint32_t kTextHealingName = 28020;
constexpr uint32_t kTextHealingSource = 28021;
constexpr uint32_t kTextHealingOffset = 28022;
constexpr uint32_t kTextHealingSourceTip = 28026;
constexpr uint32_t kTextHealingOffsetTip = 28027;

} // namespace

// ---- the filter -------------------------------------------------------------------------------------------------

const cGUID& cFSFHealingSpline::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("3365c1a2-bc40-11d7-9ead-00105aafaaab");
    return id;
}

const cGUID& cFSFHealingSpline::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("33669f1e-bc40-11d7-8ebd-00105aafaaab");
    return id;
}

void cFSFHealingSpline::Register() {
    RegisterFilterClassAndBin<cFSFHealingSpline>(cWString(u"HealingTracking"));
}

cFSFHealingSpline::cFSFHealingSpline(cFilterStack* stack)
    : cSplineShapesFilter(stack, cWString(u"HealingTracking"), GetLocalizedText(kTextHealingName)) {
    mSource = new cParameterImageSource(this, GetLocalizedText(kTextHealingSource),
                                        cImageSource(cImageSource::kTypeFilterInput), false, 0, 0,
                                        GetLocalizedText(kTextHealingSourceTip));
    AddParameter(mSource);
    mOffset = new cParameterPoint2(this, GetLocalizedText(kTextHealingOffset), cPathPoint2D{100, 100, 0}, false, 0, 0,
                                   GetLocalizedText(kTextHealingOffsetTip));
    AddParameter(mOffset);
    // The shape list is a member inherited from the base class but created here, so that it is
    // registered after the source and the offset.
    mShapes = new nSplineShapes::cRSArray(this);
    AddParameter(mShapes);
}

cFilter* cFSFHealingSpline::NewInstance() {
    return new (std::nothrow) cFSFHealingSpline(Stack());
}

// The canvas objects are built from the shapes' points, so they are cleared before the shapes are
// removed and built again once the list is empty.
void cFSFHealingSpline::Reset() {
    ClearHud(Hud());
    cFilter::Reset();
    mShapes->RemoveAll();
    mSource->SetValue(cImageSource(cImageSource::kTypeFilterInput));
    BuildHud(Hud());
}

// Returns false when the source value yields no picture, in which case mask and destination are
// untouched. True says that the engine was called, not that it ran to its end.
bool cFSFHealingSpline::RenderPass(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context,
                                   const cImageSource& sourceValue, cMask16Block* mask, int32_t field) {
    // The context is set on a copy, so the value passed in stays unchanged.
    cImageSource value = sourceValue;
    value.SetContext(context);
    // The custom deleter hands the picture back to the image source code on every way out.
    std::unique_ptr<cRGBABlock, void (*)(cRGBABlock*)> picture(value.GetImage(source, context.FieldMode == 0, false),
                                                               nImageSource::DeleteImage);
    if (!picture || !picture->HasPixels())
        return false;
    RenderShapesMask(mask, 0, context.Preview != 0);
    // Destination (x, y) takes its material from source (x + offset x, y + offset y).
    const cPathPoint2D offset = mOffset->Value();
    // The engine is given the negated offset: (100, 100) becomes (-100, -100). Fractions are cut
    // toward zero, so -2.7 becomes -2 and is passed as 2. The abort flag goes in by address, which
    // lets a change during the run be seen.
    HealImageArea(field, source, mask, picture.get(), destination, 0, 0, destination->Width(), destination->Height(),
                  -int32_t(std::trunc(offset.x)), -int32_t(std::trunc(offset.y)), context.Preview != 0, &context.Abort);
    return true;
}

void cFSFHealingSpline::Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    if (source == nullptr || destination == nullptr || !source->HasPixels() || !destination->HasPixels() ||
        source->Width() != destination->Width() || source->Height() != destination->Height())
        return;
    // Copying first means that each later early return leaves the unrepaired picture rather than
    // old contents.
    source->CopyRectTo(0, 0, destination, 0, 0, destination->Width(), destination->Height());
    if (!HasUsableShape())
        return;
    // The mask belongs to the context and may be larger than the picture; one that is missing or
    // too small ends the render with the plain copy.
    cMask16Block* mask = context.WorkMask();
    if (mask == nullptr || mask->mWidth < destination->Width() || mask->mHeight < destination->Height())
        return;
    mask->Clear();
    const bool interlaced = context.FieldMode == 1 || context.FieldMode == 2;
    // The field mode names the field rendered first: mode 2 renders field 2 at the frame's own
    // time and field 1 half a frame later. Other modes render all rows in one pass.
    int32_t field = interlaced ? context.FieldMode : 0;
    if (!RenderPass(source, destination, context, mSource->Value(), mask, field) || !interlaced)
        return;
    // The second field half a frame later, with the coverage of both passes.
    SetTime(double(context.Frame) + 0.5);
    field = field == 1 ? 2 : 1;
    // The source setting is read again, and the offset inside the pass too, because both may have
    // changed with the time.
    RenderPass(source, destination, context, mSource->Value(), mask, field);
}

// Each shape's source area is built on the same offset parameter, so one offset serves all shapes.
void cFSFHealingSpline::AddOwnShapeObjects(cParameterGroup* shape, const std::function<void(cMetaObject*)>& add) {
    add(new cMetaBSplineArea(mOffset, nSplineShapes::cRSArray::Points(shape)));
}

} // namespace nFilterStack
