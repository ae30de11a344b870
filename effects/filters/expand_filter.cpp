/*
 * Builds the expanded picture in two engine passes that share the destination block. The
 * constructor creates the three parameters; Render reads their current values, checks its blocks
 * and runs the border engine, once for a whole frame or once per field, then the nearest colour
 * engine. The second pass reads what the first one wrote, so their order is fixed, and the source
 * must stay untouched until the end. The early returns of Render all come before the first write
 * to the destination.
 */
#include "effects/filters/expand_filter.h"

#include "config/localisation.h"
#include "effects/engines/add_border.h"
#include "effects/filters/filter_anatomy.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_double.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"

namespace nFilterStack {

namespace {

constexpr uint32_t kTextExpandName = 61000;
constexpr uint32_t kTextExpandRadius = 61001;
constexpr uint32_t kTextExpandSquare = 61002;
constexpr uint32_t kTextExpandRound = 61003;
constexpr uint32_t kTextExpandShape = 61004;
constexpr uint32_t kTextExpandAverage = 61005;
constexpr uint32_t kTextExpandRadiusTip = 61010;
constexpr uint32_t kTextExpandShapeTip = 61011;
constexpr uint32_t kTextExpandAverageTip = 61012;

} // namespace

const cGUID& cFSFExpand::StaticClassAUID() {
    // Parsed on the first call and kept. cFilter::Load compares this id with the stored one and
    // refuses a mismatch, so changing it makes filters saved under the old id unloadable.
    static const cGUID id = cGUID::Parse("2038422c-15c3-47ce-abd3-6b6f6abf8802");
    return id;
}

const cGUID& cFSFExpand::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("8ce056fa-3165-4afd-8bd3-dbb952b92c96");
    return id;
}

void cFSFExpand::Register() {
    RegisterFilterClassAndBin<cFSFExpand>(cWString(u"Expand"));
}

cFSFExpand::cFSFExpand(cFilterStack* stack)
    : cFilter(stack, cWString(u"Expand"), GetLocalizedText(kTextExpandName), true) {
    // The order of the AddParameter calls is part of the stored format: radius, shape and average
    // are saved under Param_0_, Param_1_ and Param_2_.
    mRadius = new cParameterBoundedDouble(this, GetLocalizedText(kTextExpandRadius), kDefaultRadius, 0.0, 200.0, false,
                                          0, 0, GetLocalizedText(kTextExpandRadiusTip), cWString(), 1.0);
    AddParameter(mRadius);
    // Values and names pair up by position, so both lists must be filled in the same order.
    cValueArray<int32_t> values;
    values.Append(nRender8::kManhattanSquare);
    values.Append(nRender8::kManhattanCircle);
    cWStringList names;
    names.Append(GetLocalizedText(kTextExpandSquare));
    names.Append(GetLocalizedText(kTextExpandRound));
    mShape = new cParameterEnum<nRender8::eManhattanRenderMode>(this, GetLocalizedText(kTextExpandShape),
                                                                nRender8::kManhattanCircle, values, names, 0,
                                                                GetLocalizedText(kTextExpandShapeTip));
    AddParameter(mShape);
    mAverage = new cParameterBool(this, GetLocalizedText(kTextExpandAverage), true, false, 0, 0,
                                  GetLocalizedText(kTextExpandAverageTip));
    AddParameter(mAverage);
}

cFSFExpand::~cFSFExpand() = default;

cFilter* cFSFExpand::NewInstance() {
    return new (std::nothrow) cFSFExpand(Stack());
}

void cFSFExpand::Reset() {
    cFilter::Reset();
    mRadius->SetValue(kDefaultRadius);
    mShape->SetValue(nRender8::kManhattanCircle);
    mAverage->SetValue(true);
}

void cFSFExpand::Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    if (source == nullptr || destination == nullptr || source == destination || !source->HasPixels() ||
        !destination->HasPixels() || source->Width() != destination->Width() ||
        source->Height() != destination->Height())
        return;
    cMask16Block* silhouette = context.WorkMask();
    if (silhouette == nullptr || !silhouette->HasSamples() || silhouette->mWidth != source->Width() ||
        silhouette->mHeight != source->Height())
        return;
    const double radius = mRadius->Value();
    const cRGBAPixel black{0, 0, 0, 255};
    // The grown picture goes straight into the destination, which the recolouring then rewrites row by row (each row
    // reads its own grown pixels only); the source stays as the unchanged copy the colours come from.
    if (context.FieldMode == 1 || context.FieldMode == 2) {
        // One work image serves both fields, so the first must be grown before the second copy
        // overwrites it. The copy and the engine call that follows it must name the same field.
        cRGBABlock* work = context.WorkImage();
        if (work == nullptr || work->Width() != source->Width() || work->Height() != source->Height())
            return;
        source->CopyScaledTo(2, work, 0);
        nRender8::RenderAddBorder(work, destination, silhouette, false, radius, &black, 2, context.PixelAspect);
        source->CopyScaledTo(1, work, 0);
        nRender8::RenderAddBorder(work, destination, silhouette, false, radius, &black, 1, context.PixelAspect);
    } else {
        nRender8::RenderAddBorder(source, destination, silhouette, false, radius, &black, 0, context.PixelAspect);
    }
    // The destination is both the grown picture read and the output written. The cast drops the
    // fraction: radius 5.0 gives 7 rings, 7.9 gives 9 and 0 gives 2. The last flag is the opposite
    // of averaging, hence the negation.
    nRender8::RenderNearestColour(source, destination, destination, int32_t(radius) + 2, mShape->Value(),
                                  !mAverage->Value());
}

} // namespace nFilterStack
