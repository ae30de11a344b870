/*
 * Feeds the vector grid kept by the base class to two rendering engines. Each Render checks the
 * images, then in each field pass copies the grid into a flat array of doubles and calls its
 * engine to draw that field. The second filter can also fill the grid itself: a new seed, length
 * or variation, a change of edition mode and a step in time all lead to GenerateRandomVectors,
 * which stores its result in the grid parameter. Rendering therefore needs no case for random
 * mode.
 */
#include "effects/motion/motion_grid_filters.h"

#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "config/localisation.h"
#include "document/multi_project.h"
#include "effects/engines/motion_blur.h"
#include "effects/engines/optic_flow.h"
#include "effects/filters/filter_anatomy.h"
#include "effects/filters/filter_stack.h"
#include "effects/motion/internal/motion_parameters.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_enum.h"
#include "effects/params/parameter_group.h"
#include "effects/params/parameter_integer.h"
#include "image/pixel_source.h"
#include "image/rgba_block.h"

namespace nFilterStack {

namespace {

constexpr uint32_t kTextGridFilterUnitPercent = 1050;
constexpr int32_t kGridOutsideMirror = 4;
constexpr int32_t kGridMirrorBorder = 1;
constexpr double kGridTwoPi = 6.283185307179586;

// Runs pass(from, field) on the source itself (progressive) or, for each field in the field mode's order, on the
// work image rebuilt from the source keeping that field; the second field at the context frame + 0.5. False when an
// interlaced render has no work image.
bool GridEachPass(cFilter& filter, const cRGBABlock* source, cFilterRenderContext& context,
                  const std::function<void(const cRGBABlock* from, int32_t field)>& pass) {
    if (context.FieldMode != 1 && context.FieldMode != 2) {
        pass(source, 0);
        return true;
    }
    return RenderEachField(filter, source, source, context,
                           [&](cRGBABlock* work, int32_t field) { pass(work, field); });
}

} // namespace

// Motion blur.

const cGUID& cFSFMotionBlur::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("3373e32c-bc40-11d7-9ebd-00105aafaaab");
    return id;
}

const cGUID& cFSFMotionBlur::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("3374c17a-bc40-11d7-94eb-00105aafaaab");
    return id;
}

void cFSFMotionBlur::Register() {
    RegisterFilterClassAndBin<cFSFMotionBlur>(cWString(u"MotionBlur"));
}

cFSFMotionBlur::cFSFMotionBlur(cFilterStack* stack) : cMotionAreaFilter(stack, cWString(u"MotionBlur"), 27199, false) {
    // The first number of each pair is the stored value, which Render hands unchanged to
    // CreatePixelSource, so it has to be one of that function's edge modes.
    mOutside = MakeMotionEnum(this, 27244, 27245, kGridOutsideMirror, {{0, 27241}, {4, 27242}, {1, 27243}}, 0);
    static_cast<cParameterGroup*>(RenderPage())->Add(mOutside);
}

cFSFMotionBlur::~cFSFMotionBlur() = default;

cFilter* cFSFMotionBlur::NewInstance() {
    return new (std::nothrow) cFSFMotionBlur(Stack());
}

void cFSFMotionBlur::ResetRenderPage() {
    mOutside->SetValue(kGridOutsideMirror);
}

void cFSFMotionBlur::Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    if (!MotionImagesFit(source, destination))
        return;
    // Cleared once, ahead of the passes: a clear inside them would wipe the first field's rows
    // when the second is drawn.
    destination->Clear();
    GridEachPass(*this, source, context, [&](const cRGBABlock* from, int32_t field) {
        std::unique_ptr<nImage8::cPixelSourceRGBA> pixels(
            nImage8::CreatePixelSource(from, context.Preview != 0 ? 0 : 1, mOutside->Value()));
        if (!pixels)
            return;
        std::vector<double> cells;
        int32_t columns = 0, rows = 0;
        // Read inside the pass because the second field is rendered half a frame later, when a
        // keyed grid may hold other vectors.
        GridCells(cells, columns, rows);
        // The doubles are reinterpreted in place, so the order GridCells writes them in has to
        // match the layout of cGridVector.
        nRender8::RenderVectorMotionBlur(reinterpret_cast<const nRender8::cGridVector*>(cells.data()), columns, rows,
                                         pixels.get(), destination, field, kGridMirrorBorder);
    });
}

// Optic flow.

const cGUID& cFSFOpticFlow::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("33677f38-bc40-11d7-9c65-00105aafaaab");
    return id;
}

const cGUID& cFSFOpticFlow::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("33685d22-bc40-11d7-8338-00105aafaaab");
    return id;
}

void cFSFOpticFlow::Register() {
    RegisterFilterClassAndBin<cFSFOpticFlow>(cWString(u"OpticFlow"));
}

cFSFOpticFlow::cFSFOpticFlow(cFilterStack* stack) : cMotionAreaFilter(stack, cWString(u"OpticFlow"), 27200, true) {
    auto* random = static_cast<cParameterGroup*>(RandomPage());
    mSeed = new cParameterInteger(this, GetLocalizedText(10527221), 123456, true, TrackBase() + 3, 0,
                                  GetLocalizedText(10527222), cWString());
    random->Add(mSeed);
    mLength = new cParameterBoundedDouble(this, GetLocalizedText(10527223), 5, 0.1, 100, true, TrackBase() + 4, 0,
                                          GetLocalizedText(10527224), cWString(), 0.1);
    random->Add(mLength);
    mVariation = new cParameterBoundedDouble(this, GetLocalizedText(10527225), 10, 0, 100, true, TrackBase() + 5, 0,
                                             GetLocalizedText(10527226),
                                             GetLocalizedText(kTextGridFilterUnitPercent), 0.1);
    random->Add(mVariation);
    auto* render = static_cast<cParameterGroup*>(RenderPage());
    // These values go straight to RenderOpticFlow and are numbered differently from the motion
    // blur's 0, 4 and 1, so the two sets can't be exchanged.
    mOutside = MakeMotionEnum(this, 27244, 27245, nRender8::kOpticFlowTransparent, {{0, 27241}, {1, 27242}, {2, 27243}},
                              0);
    render->Add(mOutside);
    mHighQuality = new cParameterBool(this, GetLocalizedText(27239), false, true, TrackBase() + 9, 0,
                                      GetLocalizedText(27240));
    render->Add(mHighQuality);
    // Vectors made before the first time change then belong to the clip's current frame; without a
    // clip the frame stays 0.
    if (const cMultiProject* clip = GetCurrentProject())
        mFrame = clip->mCurrentFrame;
    for (cParameter* parameter : {static_cast<cParameter*>(mSeed), static_cast<cParameter*>(mLength),
                                  static_cast<cParameter*>(mVariation)})
        parameter->SetChangeCallback([this](int32_t) { GenerateRandomVectors(); });
}

// The callbacks capture this and use the generator members, so they are removed before those
// members are destroyed.
cFSFOpticFlow::~cFSFOpticFlow() {
    for (cParameter* parameter : {static_cast<cParameter*>(mSeed), static_cast<cParameter*>(mLength),
                                  static_cast<cParameter*>(mVariation)})
        parameter->ClearChangeCallback();
}

cFilter* cFSFOpticFlow::NewInstance() {
    return new (std::nothrow) cFSFOpticFlow(Stack());
}

void cFSFOpticFlow::ResetRenderPage() {
    mSeed->SetValue(123456);
    mLength->SetValue(5);
    mVariation->SetValue(10);
    mOutside->SetValue(nRender8::kOpticFlowTransparent);
    mHighQuality->SetValue(false);
}

void cFSFOpticFlow::OnTimeChanged(double time) {
    cFilter::OnTimeChanged(time);
    // The fraction is dropped, so times 10 and 10.5 both give frame 10 and the same seeds. It must
    // be set before the vectors are made, as the seeds depend on it.
    mFrame = int32_t(time);
    if (EditionMode()->Value() == kEditionModeRandom)
        GenerateRandomVectors();
}

// Does nothing while loading, so the grid being read in isn't replaced by fresh vectors.
void cFSFOpticFlow::GenerateRandomVectors() {
    if (EditionMode() == nullptr || EditionMode()->Value() != kEditionModeRandom || IsLoading())
        return;
    cArrayVector& working = WorkingGrid();
    // Starting from the present grid lets the points skipped below keep their vectors.
    working = Grid()->Value();
    const int32_t seed = mSeed->Value();
    // Seed 123456 at frame 10 gives 123466 and 885567. The factor 7 keeps neighbours apart: seed
    // 100 at frame 0 and seed 99 at frame 1 share the first number, 100, but have 22065 and 22059
    // as the second. The sums are unsigned so that large seeds wrap instead of overflowing.
    mGenerator.SetSeedOne(int32_t(uint32_t(seed) + uint32_t(mFrame)));
    mGenerator.SetSeedTwo(int32_t(7u * uint32_t(seed) + uint32_t(mFrame) + 21365u));
    // Restarts the sequence, so the result doesn't depend on how many numbers were drawn before.
    mGenerator.Reset();
    const double length = mLength->Value();
    const double variation = mVariation->Value() / 100.0;
    const std::vector<float>& weights = Weights();
    for (int32_t i = 0; i < working.Count(); ++i) {
        // A skipped point draws no numbers, so deselecting one shifts the draws of all selected
        // points after it. Any other weight counts in full: 0.5 doesn't shorten the vector.
        if (size_t(i) >= weights.size() || weights[size_t(i)] == 0.0f)
            continue;
        const double a = kGridTwoPi * mUniform.Sample();
        double dx = std::cos(a), dy = std::sin(a);
        const double norm = std::hypot(dx, dy);
        dx /= norm;
        dy /= norm;
        double l = length;
        // Drawn even when the variation is 0, so that each point uses two numbers and changing the
        // variation leaves the directions as they were.
        const double u = mUniform.Sample();
        // Length 5 with a variation of 10 percent spans 4.5 to 5.5, so u = 0.25 gives 4.75.
        if (variation > 1e-10)
            l = length * (1 - variation) + (length * (1 + variation) - length * (1 - variation)) * u;
        working.At(i)->x = dx * l;
        working.At(i)->y = dy * l;
    }
    // This has to be a copy, since working refers to the shared grid emptied on the next line.
    // Whatever SetValue sets off then finds that grid empty.
    const cArrayVector made = working;
    working = cArrayVector();
    Grid()->SetValue(made);
}

void cFSFOpticFlow::Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    if (!MotionImagesFit(source, destination))
        return;
    // Each pass writes every pixel of its rows with the three outside modes, so only another mode needs the clear.
    const int32_t outside = mOutside->Value();
    if (outside != nRender8::kOpticFlowTransparent && outside != nRender8::kOpticFlowClamp &&
        outside != nRender8::kOpticFlowTile)
        destination->Clear();
    // A progressive frame is read straight from the source (the engine only reads it); each field of an interlaced
    // one from the work image rebuilt for it.
    GridEachPass(*this, source, context, [&](const cRGBABlock* from, int32_t field) {
        std::vector<double> cells;
        int32_t columns = 0, rows = 0;
        GridCells(cells, columns, rows);
        nRender8::RenderOpticFlow(reinterpret_cast<const nRender8::cGridVector*>(cells.data()), columns, rows, from,
                                  destination, field, kGridMirrorBorder, mOutside->Value(), mHighQuality->Value());
    });
}

} // namespace nFilterStack
