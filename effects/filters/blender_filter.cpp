/*
 * Each render copies the source into the destination, reseeds the runtime generator from one
 * integer parameter and lets the engine shuffle that copy in place, so the same source and seed
 * give the same picture again.
 */
#include "effects/filters/blender_filter.h"

#include "config/localisation.h"
#include "effects/engines/blender.h"
#include "effects/filters/filter_anatomy.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/parameter_integer.h"
#include "foundation/random.h"
#include "image/rgba_block.h"

namespace nFilterStack {

namespace {

constexpr uint32_t kTextName = 26000;
constexpr uint32_t kTextSeed = 26010;
constexpr uint32_t kTextSeedTip = 26020;

} // namespace

const cGUID& cFSFBlender::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("328ed55c-bc40-11d7-9980-00105aafaaab");
    return id;
}

const cGUID& cFSFBlender::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("32adec08-bc40-11d7-92fa-00105aafaaab");
    return id;
}

void cFSFBlender::Register() {
    RegisterFilterClassAndBin<cFSFBlender>(cWString(u"Blender"));
}

cFSFBlender::cFSFBlender(cFilterStack* stack)
    : cFilter(stack, cWString(u"Blender"), GetLocalizedText(kTextName), true) {
    mSeed = new cParameterInteger(this, GetLocalizedText(kTextSeed), kDefaultSeed, false, 0, 0,
                                  GetLocalizedText(kTextSeedTip), cWString());
    AddParameter(mSeed);
}

cFSFBlender::~cFSFBlender() = default;

cFilter* cFSFBlender::NewInstance() {
    // Gives null instead of throwing when no memory can be had for the object, so the caller has
    // to check the result.
    return new (std::nothrow) cFSFBlender(Stack());
}

void cFSFBlender::Reset() {
    cFilter::Reset();
    mSeed->SetValue(kDefaultSeed);
}

void cFSFBlender::Shuffle(cRGBABlock* image) {
    // Seeding must come right before the engine call, or the shuffle would depend on whatever used
    // the generator last. A negative seed wraps, so -1 seeds with 4294967295.
    RuntimeSrand(uint32_t(mSeed->Value()));
    nRender8::RenderBlender(image);
}

void cFSFBlender::Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    if (source == nullptr || destination == nullptr)
        return;
    // The first callback serves a whole frame and copies before shuffling; the second gets a work
    // image that already holds its field, so it shuffles without a copy.
    RenderFields(
        *this, source, destination, context,
        [this](const cRGBABlock* from, cRGBABlock* to) {
            // The destination's width x height pixels; an image of another size gives only what lies inside both.
            from->CopyRectTo(0, 0, to, 0, 0, to->Width(), to->Height());
            Shuffle(to);
        },
        [this](cRGBABlock* work) { Shuffle(work); });
}

} // namespace nFilterStack
