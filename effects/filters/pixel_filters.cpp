/*
 * Builds four image filters on the cFilter base and hands their classes and bins to the filter
 * registry through the static Register functions. Negative rewrites the one block it is given,
 * while the other three read a source block, write a separate destination and leave without
 * writing when the two sizes differ. Negative and Solarize work out their bytes here; Posterize
 * and Noise pass their parameter values to nRender8. For interlaced output those two run one pass
 * per field with SetTime in between, so the first field's values have to be read before that call.
 */
#include "effects/filters/pixel_filters.h"

#include <memory>
#include <new>

#include "config/localisation.h"
#include "effects/engines/noise_scatter.h"
#include "effects/engines/posterize.h"
#include "effects/filters/filter_anatomy.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/parameter_integer.h"
#include "image/rgba_block.h"

namespace nFilterStack {

namespace {

// These numbers select display text through GetLocalizedText. The names used for registration are
// separate fixed literals, so a changed text leaves the registered name alone.
constexpr uint32_t kTextNegativeName = 27000;
constexpr uint32_t kTextSolarizeName = 27050;
constexpr uint32_t kTextPosterizeName = 27300;
constexpr uint32_t kTextPosterizeLevels = 27310;
constexpr uint32_t kTextPosterizeLevelsTip = 27350;
constexpr uint32_t kTextNoiseName = 27100;
constexpr uint32_t kTextNoiseRadius = 27110;
constexpr uint32_t kTextNoisePercentage = 27111;
constexpr uint32_t kTextNoiseRadiusTip = 27150;
constexpr uint32_t kTextNoisePercentageTip = 27151;

// The null tests come first, so the calls after them never go through a null pointer. Equal width
// and height let Solarize walk both pixel arrays with one index.
bool SameSizeWithPixels(const cRGBABlock* source, const cRGBABlock* destination) {
    return source != nullptr && destination != nullptr && source->HasPixels() && destination->HasPixels() &&
           source->Width() == destination->Width() && source->Height() == destination->Height();
}

// v x alpha / 255 with rounding, as every straight-colour filter premultiplies again.
uint8_t PremultiplyRounded(uint32_t value, uint32_t alpha) {
    // Divides by 255 without a division: 58 at alpha 100 gives 5800 + 128 = 5928, then (5928 + 23)
    // >> 8 = 23, the rounded value of 22.7. Both arguments have to lie within 0 to 255 for the
    // result to fit the byte.
    const uint32_t x = value * alpha + 128;
    return uint8_t((x + (x >> 8)) >> 8);
}

} // namespace

// --- Negative -----------------------------------------------------------------------------------------------------

const cGUID& cFSFNegative::StaticClassAUID() {
    // Parsed once, on the first call, then returned by reference. CreateFilter finds the filter by
    // this identifier, so another string would make it another filter to the registry.
    static const cGUID id = cGUID::Parse("329c2edc-bc40-11d7-8638-00105aafaaab");
    return id;
}

const cGUID& cFSFNegative::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("32cb8650-bc40-11d7-9e90-00105aafaaab");
    return id;
}

void cFSFNegative::Register() {
    RegisterFilterClassAndBin<cFSFNegative>(cWString(u"Negative"));
}

cFSFNegative::cFSFNegative(cFilterStack* stack)
    : cFilter(stack, cWString(u"Negative"), GetLocalizedText(kTextNegativeName), true) {}

cFSFNegative::~cFSFNegative() = default;

cFilter* cFSFNegative::NewInstance() {
    // A fresh filter on the same stack with default settings, not a copy of this one; nothrow
    // turns a failed allocation of the object into null.
    return new (std::nothrow) cFSFNegative(Stack());
}

void cFSFNegative::RenderInPlace(cRGBABlock* image, cFilterRenderContext& context) {
    (void)context;
    if (image == nullptr || !image->HasPixels())
        return;
    // Widened before the multiplication, so the pixel count of a large picture is not worked out
    // in 32 bits.
    const int64_t count = int64_t(image->Width()) * image->Height();
    cRGBAPixel* p = image->Pixels();
    for (int64_t i = 0; i < count; ++i) {
        // Byte arithmetic: a colour above its alpha (not a valid premultiplied pixel) wraps as the bytes do.
        p[i].b = uint8_t(p[i].a - p[i].b);
        p[i].g = uint8_t(p[i].a - p[i].g);
        p[i].r = uint8_t(p[i].a - p[i].r);
    }
}

// --- Solarize -----------------------------------------------------------------------------------------------------

const cGUID& cFSFSolarize::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("32a35496-bc40-11d7-8a32-00105aafaaab");
    return id;
}

const cGUID& cFSFSolarize::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("32d7c096-bc40-11d7-908f-00105aafaaab");
    return id;
}

void cFSFSolarize::Register() {
    RegisterFilterClassAndBin<cFSFSolarize>(cWString(u"Solarize"));
}

cFSFSolarize::cFSFSolarize(cFilterStack* stack)
    : cFilter(stack, cWString(u"Solarize"), GetLocalizedText(kTextSolarizeName), true) {}

cFSFSolarize::~cFSFSolarize() = default;

cFilter* cFSFSolarize::NewInstance() {
    return new (std::nothrow) cFSFSolarize(Stack());
}

uint8_t cFSFSolarize::SolarizeByte(uint8_t colour, uint8_t alpha) {
    // 128 stays 128 and 255 becomes 1, so the upper half never reaches 0 and white ends almost
    // black.
    auto fold = [](uint32_t j) { return j < 128 ? j : 256 - j; };
    // A transparent pixel has no straight colour to recover, and the division below would be by
    // zero.
    if (alpha == 0)
        return 0;
    // At full alpha the stored byte already is the straight colour; the longer way would give the
    // same result.
    if (alpha == 255)
        return uint8_t(fold(colour));
    // The straight colour, held to a byte for a colour above its alpha.
    uint32_t straight = uint32_t(colour) * 255 / alpha;
    // Colour 200 at alpha 100 gives 510, for which 256 - 510 would wrap in unsigned arithmetic.
    // Held to 255 it folds to 1.
    if (straight > 255)
        straight = 255;
    return PremultiplyRounded(fold(straight), alpha);
}

void cFSFSolarize::Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    (void)context;
    if (!SameSizeWithPixels(source, destination))
        return;
    const int64_t count = int64_t(destination->Width()) * destination->Height();
    const cRGBAPixel* in = source->Pixels();
    cRGBAPixel* out = destination->Pixels();
    for (int64_t i = 0; i < count; ++i) {
        const cRGBAPixel p = in[i];
        cRGBAPixel q;
        q.b = SolarizeByte(p.b, p.a);
        q.g = SolarizeByte(p.g, p.a);
        q.r = SolarizeByte(p.r, p.a);
        q.a = p.a;
        out[i] = q;
    }
}

// --- Posterize ----------------------------------------------------------------------------------------------------

const cGUID& cFSFPosterize::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("329df780-bc40-11d7-9cbd-00105aafaaab");
    return id;
}

const cGUID& cFSFPosterize::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("32ce2d24-bc40-11d7-8c28-00105aafaaab");
    return id;
}

void cFSFPosterize::Register() {
    RegisterFilterClassAndBin<cFSFPosterize>(cWString(u"Posterize"));
}

cFSFPosterize::cFSFPosterize(cFilterStack* stack)
    : cFilter(stack, cWString(u"Posterize"), GetLocalizedText(kTextPosterizeName), true) {
    mLevels = new cParameterBoundedInteger(this, GetLocalizedText(kTextPosterizeLevels), kDefaultLevels, 2, 255, false,
                                           0, 0, GetLocalizedText(kTextPosterizeLevelsTip), cWString());
    AddParameter(mLevels);
}

cFSFPosterize::~cFSFPosterize() = default;

cFilter* cFSFPosterize::NewInstance() {
    return new (std::nothrow) cFSFPosterize(Stack());
}

void cFSFPosterize::Reset() {
    // The base reset runs first, so the default set after it is the value that stands.
    cFilter::Reset();
    mLevels->SetValue(kDefaultLevels);
}

void cFSFPosterize::Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    if (!SameSizeWithPixels(source, destination))
        return;
    const int32_t field = context.FieldMode;
    // A FieldMode of 1 or 2 names the field that comes first in time; with other values one pass
    // at the current level count does the frame.
    if (field != 1 && field != 2) {
        nRender8::Posterize(source, destination, 0, mLevels->Value());
        return;
    }
    // The two fields together write every row: no copy first.
    nRender8::Posterize(source, destination, field, mLevels->Value());
    // Moves the filter half a frame on, so that the level count read below is the second field's.
    // With 2 levels keyed at frame 0 and 255 at frame 10, frame 0 uses 2 and then 14.
    SetTime(double(context.Frame) + 0.5);
    nRender8::Posterize(source, destination, field == 1 ? 2 : 1, mLevels->Value());
}

// --- Noise --------------------------------------------------------------------------------------------------------

const cGUID& cFSFNoise::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("329d1310-bc40-11d7-9da0-00105aafaaab");
    return id;
}

const cGUID& cFSFNoise::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("32cd4e4a-bc40-11d7-88f9-00105aafaaab");
    return id;
}

void cFSFNoise::Register() {
    RegisterFilterClassAndBin<cFSFNoise>(cWString(u"Noise"));
}

cFSFNoise::cFSFNoise(cFilterStack* stack) : cFilter(stack, cWString(u"Noise"), GetLocalizedText(kTextNoiseName), true) {
    mRadius = new cParameterBoundedInteger(this, GetLocalizedText(kTextNoiseRadius), kDefaultRadius, 0, 255, false, 0,
                                           0, GetLocalizedText(kTextNoiseRadiusTip), cWString());
    AddParameter(mRadius);
    mPercentage = new cParameterBoundedInteger(this, GetLocalizedText(kTextNoisePercentage), kDefaultPercentage, 0, 100,
                                               false, 0, 0, GetLocalizedText(kTextNoisePercentageTip), cWString());
    AddParameter(mPercentage);
}

cFSFNoise::~cFSFNoise() = default;

cFilter* cFSFNoise::NewInstance() {
    return new (std::nothrow) cFSFNoise(Stack());
}

void cFSFNoise::Reset() {
    cFilter::Reset();
    mRadius->SetValue(kDefaultRadius);
    mPercentage->SetValue(kResetPercentage);
}

void cFSFNoise::Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    if (!SameSizeWithPixels(source, destination))
        return;
    const int32_t width = destination->Width();
    const int32_t height = destination->Height();
    const int32_t field = context.FieldMode;
    if (field != 1 && field != 2) {
        // With either value at 0 nothing is to be scattered, but the destination is a separate
        // block and still has to receive the picture.
        if (mRadius->Value() != 0 && mPercentage->Value() != 0)
            nRender8::ScatterNoise(source, destination, mRadius->Value(), mPercentage->Value());
        else
            source->CopyRectTo(0, 0, destination, 0, 0, width, height);
        return;
    }
    cRGBABlock* work = context.WorkImage();
    if (work == nullptr || work->Width() != width || work->Height() != height)
        return;
    // Each field is scattered from its own deinterlaced picture into a whole frame, of which only that field's rows
    // go to the destination.
    std::unique_ptr<cRGBABlock> scattered;
    const int32_t second = field == 1 ? 2 : 1;
    // The two numbers differ, so SetTime runs once, before the second field's values are read.
    // Each pass tests the values anew: with a radius keyed upwards from 0, the first field may be
    // copied and the second scattered.
    for (int32_t f : {field, second}) {
        if (f == second)
            SetTime(double(context.Frame) + 0.5);
        if (mRadius->Value() == 0 || mPercentage->Value() == 0) {
            source->DeinterlaceTo(0, destination, f);
            continue;
        }
        // Allocated only once a field really scatters, then kept for the next pass. If that fails
        // the render stops, and rows written by an earlier pass stay.
        if (!scattered) {
            scattered.reset(new (std::nothrow) cRGBABlock(width, height, 0));
            if (!scattered || !scattered->HasPixels())
                return;
        }
        source->DeinterlaceTo(f, work, 0);
        nRender8::ScatterNoise(work, scattered.get(), mRadius->Value(), mPercentage->Value());
        scattered->DeinterlaceTo(0, destination, f);
    }
}

} // namespace nFilterStack
