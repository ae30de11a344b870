/*
 * Draws a small field of random bytes, scales it up into the destination, and then replaces it row
 * by row with the source's straight colours plus the weighted grain. The destination thus holds
 * the grain until the last loop has passed, and is premultiplied once at the end. The constructor
 * creates and registers the settings, and Render reads them afresh on each call. The draws come
 * from the shared run-time sequence, so both the number and the order of the draws are part of the
 * result.
 */
#include "effects/filters/grain_filter.h"

#include <algorithm>
#include <new>
#include <vector>

#include "config/localisation.h"
#include "effects/filters/filter_anatomy.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_integer.h"
#include "foundation/random.h"
#include "image/pixel_conversion.h"
#include "image/rgba_block.h"

namespace nFilterStack {

namespace {

constexpr uint32_t kTextGrainName = 41200;
constexpr uint32_t kTextGrainPercent = 1050;
// Labels and tips share one index: 0 size, 1 amount, 2 to 4 the red, green and blue offsets, 5
// monochrome, 6 alpha. Both tables have to keep the same order.
constexpr uint32_t kTextGrainLabels[7] = {41210, 41211, 41212, 41213, 41214, 41215, 41216};
constexpr uint32_t kTextGrainTips[7] = {41250, 41251, 41252, 41253, 41254, 41255, 41256};

inline uint8_t GrainClamp(int32_t v) {
    return uint8_t(std::clamp(v, 0, 255));
}

// The strength's share of a grain value around its middle, shifted down arithmetically, added to the byte.
inline uint8_t GrainAdd(int32_t strength, int32_t grain, uint8_t to) {
    // Strength 10 turns grain 255 into 1270 >> 8 = 4 and grain 0 into -1280 >> 8 = -5, while grain
    // 128 adds nothing. The largest product, 65791 times -128, still fits 32 bits.
    return GrainClamp(((strength * (grain - 128)) >> 8) + to);
}

} // namespace

const cGUID& cFSFGrain::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("6716ca4c-c806-11d7-8bf7-00105aafaaab");
    return id;
}

const cGUID& cFSFGrain::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("6717c4ce-c806-11d7-9f64-00105aafaaab");
    return id;
}

void cFSFGrain::Register() {
    RegisterFilterClassAndBin<cFSFGrain>(cWString(u"Grain"));
}

cFSFGrain::cFSFGrain(cFilterStack* stack) : cFilter(stack, cWString(u"Grain"), GetLocalizedText(kTextGrainName), true) {
    auto text = [](const uint32_t* ids, int32_t i) { return GetLocalizedText(ids[i]); };
    mSize = new cParameterBoundedDouble(this, text(kTextGrainLabels, 0), kDefaultSize, 1.0, 100.0, false, 0, 0,
                                        text(kTextGrainTips, 0), GetLocalizedText(kTextGrainPercent), 1.0);
    AddParameter(mSize);
    mAmount = new cParameterBoundedInteger(this, text(kTextGrainLabels, 1), kDefaultAmount, 0, 65536, false, 0, 0,
                                           text(kTextGrainTips, 1), cWString());
    AddParameter(mAmount);
    // Pointers to the members let one loop create and register the offsets in the order of the
    // text tables.
    cParameterBoundedInteger** offsets[3] = {&mRed, &mGreen, &mBlue};
    for (int32_t i = 0; i < 3; ++i) {
        *offsets[i] = new cParameterBoundedInteger(this, text(kTextGrainLabels, 2 + i), 0, -255, 255, false, 0, 0,
                                                   text(kTextGrainTips, 2 + i), cWString());
        AddParameter(*offsets[i]);
    }
    mMonochrome = new cParameterBool(this, text(kTextGrainLabels, 5), false, false, 0, 0, text(kTextGrainTips, 5));
    AddParameter(mMonochrome);
    mAlpha = new cParameterBool(this, text(kTextGrainLabels, 6), false, false, 0, 0, text(kTextGrainTips, 6));
    AddParameter(mAlpha);
}

cFSFGrain::~cFSFGrain() = default;

// The new filter starts with default settings on the same stack; no setting is carried over. The
// result is null when the object cannot be allocated.
cFilter* cFSFGrain::NewInstance() {
    return new (std::nothrow) cFSFGrain(Stack());
}

// Size and amount share their constants with the constructor, but the zero offsets and the two
// switches are written out in both places and have to be changed together.
void cFSFGrain::Reset() {
    cFilter::Reset();
    mSize->SetValue(kDefaultSize);
    mAmount->SetValue(kDefaultAmount);
    mRed->SetValue(0);
    mGreen->SetValue(0);
    mBlue->SetValue(0);
    mMonochrome->SetValue(false);
    mAlpha->SetValue(false);
}

void cFSFGrain::Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    (void)context;
    if (source == nullptr || destination == nullptr || !source->HasPixels() || !destination->HasPixels() ||
        source->Width() != destination->Width() || source->Height() != destination->Height())
        return;
    const int32_t width = destination->Width();
    const int32_t height = destination->Height();
    // The lower limit of 1 keeps the field from growing beyond the picture. Width 48 at size 2.5
    // gives 19.2, cut to 19 grains.
    const double k = 1.0 / std::max(mSize->Value(), 1.0);
    const int32_t grainWidth = int32_t(width * k);
    const int32_t grainHeight = int32_t(height * k);
    cRGBABlock grain(std::max(grainWidth, 0), std::max(grainHeight, 0));
    // This path returns before any draw, so it does not advance the random sequence.
    if (grainWidth <= 0 || grainHeight <= 0 || !grain.HasPixels()) {
        source->CopyRectTo(0, 0, destination, 0, 0, width, height);
        return;
    }
    const int32_t a = mAmount->Value();
    // An offset can push a strength below zero, which inverts that channel's grain: amount 10 with
    // red -255 gives -245. Alpha grain uses the amount alone.
    const int32_t r = a + mRed->Value();
    const int32_t g = a + mGreen->Value();
    const int32_t b = a + mBlue->Value();
    const bool monochrome = mMonochrome->Value();
    const bool alphaGrain = mAlpha->Value();

    // The draws in memory order: one per grain (monochrome), else alpha, blue, green, red or blue, green, red.
    const int64_t count = int64_t(grainWidth) * grainHeight;
    const int32_t perPixel = monochrome ? 1 : alphaGrain ? 4 : 3;
    std::vector<int32_t> draws(size_t(count * perPixel));
    // The fill length is a 32-bit count, so the buffer is filled in steps of at most 1048576
    // draws. A 1920 by 1080 colour field needs 6220800 draws: five full steps and one of 977920.
    for (int64_t done = 0; done < int64_t(draws.size());) {
        const int32_t step = int32_t(std::min<int64_t>(int64_t(draws.size()) - done, 1 << 20));
        RuntimeRandFill(draws.data() + done, step);
        done += step;
    }
    cRGBAPixel* cells = grain.Pixels();
    const int32_t* d = draws.data();
    // The casts keep the low eight bits of a draw. Monochrome grain travels in the alpha channel,
    // where the last loop reads it for all the channels.
    for (int64_t i = 0; i < count; ++i, d += perPixel) {
        if (monochrome)
            cells[i] = cRGBAPixel{0, 0, 0, uint8_t(d[0])};
        else if (alphaGrain)
            cells[i] = cRGBAPixel{uint8_t(d[1]), uint8_t(d[2]), uint8_t(d[3]), uint8_t(d[0])};
        else
            cells[i] = cRGBAPixel{uint8_t(d[0]), uint8_t(d[1]), uint8_t(d[2]), 255};
    }
    // From here on the destination holds grain, and the source is still needed below, so the two
    // must not share pixels.
    grain.ScaleTo(0, destination, 0);

    std::vector<cRGBAPixel> straight(static_cast<size_t>(width));
    for (int32_t y = 0; y < height; ++y) {
        UnpremultiplySpan(source->Row(y), straight.data(), width);
        cRGBAPixel* out = destination->Row(y);
        for (int32_t x = 0; x < width; ++x) {
            const cRGBAPixel n = out[x];
            const cRGBAPixel u = straight[size_t(x)];
            if (monochrome)
                out[x] = cRGBAPixel{GrainAdd(b, n.a, u.b), GrainAdd(g, n.a, u.g), GrainAdd(r, n.a, u.r),
                                    alphaGrain ? GrainAdd(a, n.a, u.a) : u.a};
            else
                out[x] = cRGBAPixel{GrainAdd(b, n.b, u.b), GrainAdd(g, n.g, u.g), GrainAdd(r, n.r, u.r),
                                    alphaGrain ? GrainAdd(a, n.a, u.a) : u.a};
        }
    }
    // The sums were made on straight colours, so they are premultiplied last; a pixel with alpha 0
    // ends up black whatever grain its colours received.
    PremultiplySpanInPlace(destination->Pixels(), int32_t(int64_t(width) * height));
}

} // namespace nFilterStack
