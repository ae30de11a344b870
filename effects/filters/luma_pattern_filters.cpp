/*
 * Recolours a frame through a gradient table, shifts the colours of one picture by the brightness
 * of another, or overwrites the frame with a test pattern. Each filter builds its parameters in
 * the constructor, hands them to the base with AddParameter and keeps plain pointers to them;
 * Reset writes the defaults through these pointers and the render methods read the current values.
 * LumaRange renders from a source to a destination and leaves the pixel work to nRender8, while
 * the other two change the image they are given. Lumix first fetches both its pictures at the
 * frame's size through a shared helper, and gives up without touching the frame if either fails.
 */
#include "effects/filters/luma_pattern_filters.h"

#include <algorithm>
#include <memory>
#include <new>

#include "config/localisation.h"
#include "effects/engines/luma_range.h"
#include "effects/filters/filter_anatomy.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_enum.h"
#include "effects/params/parameter_gradient.h"
#include "effects/params/parameter_image_source.h"
#include "effects/values/gradient.h"
#include "effects/values/image_source.h"
#include "image/rgba_block.h"

namespace nFilterStack {

namespace {

constexpr uint32_t kTextLumaRangeName = 42600;
constexpr uint32_t kTextLumaRangeChannel = 42610;
constexpr uint32_t kTextLumaRangeUnchanged = 42620;
constexpr uint32_t kTextLumaRangeGradient = 42625;
constexpr uint32_t kTextLumaRangeChannelTip = 42650;
constexpr uint32_t kTextLumaRangeUnchangedTip = 42651;
constexpr uint32_t kTextLumaRangeGradientTip = 42652;
// One entry for each value a byte can take, so a grey of 77 takes entry 77.
constexpr int32_t kLumaRangeTableSize = 256;

constexpr uint32_t kTextLumixName = 26700;
constexpr uint32_t kTextLumixColour = 26710;
constexpr uint32_t kTextLumixBrightness = 26711;
constexpr uint32_t kTextLumixColourTip = 26750;
constexpr uint32_t kTextLumixBrightnessTip = 26751;

constexpr uint32_t kTextPatternName = 60600;
// The mode number is added to this id, so 60601 to 60608 name the eight modes. The next id is
// already the parameter's own name: a ninth mode would need its text elsewhere.
constexpr uint32_t kTextPatternFirstMode = 60601;
constexpr uint32_t kTextPatternMode = 60609;
constexpr uint32_t kTextPatternModeTip = 60610;

// The arguments come as red, green, blue, but the pixel is filled in the order blue, green, red,
// alpha. The result is opaque.
cRGBAPixel Rgb(uint8_t r, uint8_t g, uint8_t b) {
    return cRGBAPixel{b, g, r, 255};
}

// n bars across, over rows a to b, in the colours given; the last bar reaches the right edge.
void Bars(cRGBABlock* image, const cRGBAPixel* colours, int32_t n, int32_t a, int32_t b) {
    const int32_t w = image->Width();
    for (int32_t k = 0; k < n; ++k) {
        // Multiplying before dividing spreads the rounding over the bars. Seven bars on 720
        // columns start at 0, 102, 205, 308, 411, 514 and 617, and each bar ends one column before
        // the next begins, so no gap opens between them.
        const int32_t x0 = k * w / n;
        const int32_t x1 = k == n - 1 ? w - 1 : (k + 1) * w / n - 1;
        image->FillRect(x0, a, x1, b, &colours[k]);
    }
}

// A ramp of count pixels per channel in 16.16 steps, the last one step short of the end colour.
void FillColorRamp(cRGBAPixel from, cRGBAPixel to, int32_t count, cRGBAPixel* first) {
    // Also keeps the division by count below from dividing by zero.
    if (count <= 0)
        return;
    auto channel = [count](uint8_t a, uint8_t b, int32_t i) {
        const int64_t v = int64_t(a) * 65536;
        // The step is the whole distance over count, not count - 1, which is why the end colour is
        // not reached. From 0 to 255 over 72 pixels the step is 232106, and pixel 71 gets 71 *
        // 232106 / 65536 = 251.
        const int64_t step = (int64_t(b) * 65536 - v) / count;
        return uint8_t((v + i * step) / 65536);
    };
    for (int32_t i = 0; i < count; ++i)
        first[i] = cRGBAPixel{channel(from.b, to.b, i), channel(from.g, to.g, i), channel(from.r, to.r, i),
                              channel(from.a, to.a, i)};
}

// A picture of the image source at the frame's size, or null.
std::unique_ptr<cRGBABlock, void (*)(cRGBABlock*)> LumixPicture(cParameterImageSource* parameter, cRGBABlock* image,
                                                                 cFilterRenderContext& context) {
    cImageSource source = parameter->Value();
    // The source needs the render context before it is asked for its picture.
    source.SetContext(context);
    // This picture goes back through DeleteImage, while the scaled block made below is freed with
    // plain delete. The return type carries the deleter as a function pointer so that either kind
    // can be returned.
    std::unique_ptr<cRGBABlock, void (*)(cRGBABlock*)> picture(source.GetImage(image, true, false),
                                                               nImageSource::DeleteImage);
    if (!picture || !picture->HasPixels())
        return {nullptr, nImageSource::DeleteImage};
    // A picture that already has the right size is passed on as it is, so its pixels are not
    // resampled.
    if (picture->Width() == image->Width() && picture->Height() == image->Height())
        return picture;
    // The nothrow form gives null when memory runs out, and the check below turns that into a null
    // result instead of an exception.
    std::unique_ptr<cRGBABlock, void (*)(cRGBABlock*)> scaled(
        new (std::nothrow) cRGBABlock(image->Width(), image->Height(), 1), [](cRGBABlock* p) { delete p; });
    if (!scaled || !scaled->HasPixels())
        return {nullptr, nImageSource::DeleteImage};
    // In field modes 1 and 2 two calls fill the same block, one with selector 2 and one with 1,
    // the same for source and target. In other modes a single call with 0 does the work.
    if (context.FieldMode == 1 || context.FieldMode == 2) {
        picture->ScaleTo(2, scaled.get(), 2);
        picture->ScaleTo(1, scaled.get(), 1);
    } else {
        picture->ScaleTo(0, scaled.get(), 0);
    }
    // The unscaled picture is released on return; the caller owns just the scaled one.
    return scaled;
}

} // namespace

// --- LumaRange ----------------------------------------------------------------------------------------------------

const cGUID& cFSFLumaRange::StaticClassAUID() {
    // Parsed on the first call and kept for the rest of the run, so the returned reference stays
    // valid. The other id functions here work the same way.
    static const cGUID id = cGUID::Parse("675112c4-c806-11d7-944e-00105aafaaab");
    return id;
}

const cGUID& cFSFLumaRange::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("6751e7bc-c806-11d7-9783-00105aafaaab");
    return id;
}

void cFSFLumaRange::Register() {
    // The same name as the constructor gives the base; change the two together.
    RegisterFilterClassAndBin<cFSFLumaRange>(cWString(u"LumaRange"));
}

cFSFLumaRange::cFSFLumaRange(cFilterStack* stack)
    : cFilter(stack, cWString(u"LumaRange"), GetLocalizedText(kTextLumaRangeName), true) {
    // Luma, alpha, red, green, blue, with their texts in that list order.
    const int32_t values[] = {nRender8::cLumaRange::kLuma, nRender8::cLumaRange::kAlpha, nRender8::cLumaRange::kRed,
                              nRender8::cLumaRange::kGreen, nRender8::cLumaRange::kBlue};
    // Matched with the values above by position, so a new channel needs an entry in both arrays
    // and a higher bound in the loop.
    const uint32_t texts[] = {42611, 42615, 42612, 42613, 42614};
    cValueArray<int32_t> entries;
    cWStringList names;
    for (int32_t i = 0; i < 5; ++i) {
        entries.Append(values[i]);
        names.Append(GetLocalizedText(texts[i]));
    }
    mChannel = new cParameterEnum<int32_t>(this, GetLocalizedText(kTextLumaRangeChannel), nRender8::cLumaRange::kLuma,
                                           entries, names, 0, GetLocalizedText(kTextLumaRangeChannelTip));
    AddParameter(mChannel);
    mUnchanged = new cParameterBool(this, GetLocalizedText(kTextLumaRangeUnchanged), false, true, 0, 0,
                                    GetLocalizedText(kTextLumaRangeUnchangedTip));
    AddParameter(mUnchanged);
    mGradient = new cParameterGradient(this, GetLocalizedText(kTextLumaRangeGradient), cGradient(0), true, 0, 0,
                                       GetLocalizedText(kTextLumaRangeGradientTip));
    AddParameter(mGradient);
}

// Nothing is deleted here: the parameters were handed to the base, and the members are plain
// pointers.
cFSFLumaRange::~cFSFLumaRange() = default;

cFilter* cFSFLumaRange::NewInstance() {
    // Null when memory runs out. The new filter belongs to the same stack but starts with default
    // settings, not with a copy of this filter's values.
    return new (std::nothrow) cFSFLumaRange(Stack());
}

void cFSFLumaRange::Reset() {
    cFilter::Reset();
    // These repeat the defaults given in the constructor, so a changed default has to be changed
    // in both places.
    mChannel->SetValue(nRender8::cLumaRange::kLuma);
    mUnchanged->SetValue(false);
    mGradient->SetValue(cGradient(0));
}

void cFSFLumaRange::Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    (void)context;
    if (source == nullptr || destination == nullptr)
        return;
    // Zeroed first, so the table holds defined values before the gradient is evaluated into it.
    cRGBAPixel table[kLumaRangeTableSize] = {};
    cGradient gradient = mGradient->Value();
    gradient.EvaluateTable(nullptr, table, kLumaRangeTableSize);
    // The switch decides about transparent pixels: off, they stay transparent; on, they take the
    // colour of entry 0.
    nRender8::RenderLumaRange(source, destination, mChannel->Value(), mUnchanged->Value(), table);
}

// --- Lumix --------------------------------------------------------------------------------------------------------

const cGUID& cFSFLumix::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("3297ca4a-bc40-11d7-902f-00105aafaaab");
    return id;
}

const cGUID& cFSFLumix::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("32c29108-bc40-11d7-8094-00105aafaaab");
    return id;
}

void cFSFLumix::Register() {
    RegisterFilterClassAndBin<cFSFLumix>(cWString(u"Lumix"));
}

cFSFLumix::cFSFLumix(cFilterStack* stack) : cFilter(stack, cWString(u"Lumix"), GetLocalizedText(kTextLumixName), true) {
    // By default the colours come from the filter's own input, so the frame's own colours are the
    // ones that get shifted.
    mColour = new cParameterImageSource(this, GetLocalizedText(kTextLumixColour),
                                        cImageSource(cImageSource::kTypeFilterInput), false, 0, 0,
                                        GetLocalizedText(kTextLumixColourTip));
    AddParameter(mColour);
    mBrightness = new cParameterImageSource(this, GetLocalizedText(kTextLumixBrightness),
                                            cImageSource(cImageSource::kTypeSpare), false, 0, 0,
                                            GetLocalizedText(kTextLumixBrightnessTip));
    AddParameter(mBrightness);
}

cFSFLumix::~cFSFLumix() = default;

cFilter* cFSFLumix::NewInstance() {
    return new (std::nothrow) cFSFLumix(Stack());
}

void cFSFLumix::Reset() {
    cFilter::Reset();
    mColour->SetValue(cImageSource(cImageSource::kTypeFilterInput));
    mBrightness->SetValue(cImageSource(cImageSource::kTypeSpare));
}

void cFSFLumix::RenderInPlace(cRGBABlock* image, cFilterRenderContext& context) {
    if (image == nullptr || !image->HasPixels())
        return;
    // Both pictures are fetched before the first pixel is written, since either may be made from
    // this same image.
    const auto colour = LumixPicture(mColour, image, context);
    if (!colour)
        return;
    const auto brightness = LumixPicture(mBrightness, image, context);
    if (!brightness)
        return;
    // Widened before multiplying, so a large frame cannot overflow 32 bits. One index runs through
    // all three blocks, which relies on LumixPicture returning pictures of exactly the image's
    // size.
    const int64_t count = int64_t(image->Width()) * image->Height();
    cRGBAPixel* out = image->Pixels();
    const cRGBAPixel* c = colour->Pixels();
    const cRGBAPixel* l = brightness->Pixels();
    for (int64_t i = 0; i < count; ++i) {
        const int32_t a = l[i].a;
        // Skips fully transparent brightness pixels, which would otherwise divide by zero in the
        // next step; the frame keeps its own pixel there.
        if (a == 0)
            continue;
        // The mean of the three channels with the alpha divided out, so a half-transparent white
        // counts as white: channels of 128 at alpha 128 give 384 * 255 / 384 = 255.
        const int32_t m = (l[i].r + l[i].g + l[i].b) * 255 / (3 * a);
        // Mid grey, 128, is neutral, and the offset is weighted by the brightness picture's alpha.
        // White gives 127 when opaque but 63 at alpha 128. The division truncates towards zero, so
        // slight differences at low alpha vanish.
        const int32_t offset = (m - 128) * a / 255;
        // The skipped pixel keeps what the frame held, even if the colour picture is a different
        // one.
        if (offset == 0)
            continue;
        // Held to 0 to 255 before the cast to a byte, which would otherwise wrap: 255 + 127 = 382
        // becomes 255, and 20 - 108 becomes 0.
        auto mixed = [&](uint8_t byte) { return uint8_t(std::clamp(byte + offset, 0, 255) * c[i].a / 255); };
        out[i] = cRGBAPixel{mixed(c[i].b), mixed(c[i].g), mixed(c[i].r), c[i].a};
    }
}

// --- PatternGenerator ---------------------------------------------------------------------------------------------

const cGUID& cFSFPatternGenerator::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("336bd902-bc40-11d7-956d-00105aafaaab");
    return id;
}

const cGUID& cFSFPatternGenerator::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("336cb70a-bc40-11d7-9440-00105aafaaab");
    return id;
}

void cFSFPatternGenerator::Register() {
    RegisterFilterClassAndBin<cFSFPatternGenerator>(cWString(u"PatternGenerator"));
}

cFSFPatternGenerator::cFSFPatternGenerator(cFilterStack* stack)
    : cFilter(stack, cWString(u"PatternGenerator"), GetLocalizedText(kTextPatternName), true) {
    cValueArray<int32_t> values;
    cWStringList names;
    // Walks the modes by number, so their values must stay contiguous. A mode added after kRamp
    // needs a new upper bound here and a case in DrawPattern.
    for (int32_t mode = kBars; mode <= kRamp; ++mode) {
        values.Append(mode);
        names.Append(GetLocalizedText(kTextPatternFirstMode + uint32_t(mode)));
    }
    mMode = new cParameterEnum<eMode>(this, GetLocalizedText(kTextPatternMode), kBars, values, names, 0,
                                      GetLocalizedText(kTextPatternModeTip));
    AddParameter(mMode);
}

cFSFPatternGenerator::~cFSFPatternGenerator() = default;

cFilter* cFSFPatternGenerator::NewInstance() {
    return new (std::nothrow) cFSFPatternGenerator(Stack());
}

void cFSFPatternGenerator::Reset() {
    cFilter::Reset();
    mMode->SetValue(kBars);
}

// Static, with the mode as a plain integer, so a pattern can be drawn without a filter object. A
// number outside the eight modes leaves the image untouched.
void cFSFPatternGenerator::DrawPattern(cRGBABlock* image, int32_t mode) {
    if (image == nullptr || !image->HasPixels())
        return;
    const int32_t w = image->Width();
    const int32_t h = image->Height();
    const cRGBAPixel full[8] = {Rgb(255, 255, 255), Rgb(255, 255, 0), Rgb(0, 255, 255), Rgb(0, 255, 0),
                                Rgb(255, 0, 255),   Rgb(255, 0, 0),   Rgb(0, 0, 255),   Rgb(0, 0, 0)};
    // 75 % of 255, cut to 191, in the same order as the full bars. The composite charts pass 7 as
    // the count and so leave out the black bar at the end.
    const cRGBAPixel part[8] = {Rgb(191, 191, 191), Rgb(191, 191, 0), Rgb(0, 191, 191), Rgb(0, 191, 0),
                                Rgb(191, 0, 191),   Rgb(191, 0, 0),   Rgb(0, 0, 191),   Rgb(0, 0, 0)};
    // The four blocks under the composite charts, over rows a to the bottom.
    auto lowerBlocks = [&](int32_t a) {
        const cRGBAPixel blocks[4] = {Rgb(0, 15, 63), Rgb(255, 255, 255), Rgb(31, 0, 95), Rgb(0, 0, 0)};
        // The last block takes the whole right half: on 720 columns the edges are 0, 120, 240, 360
        // and 720.
        const int32_t edges[5] = {0, w / 6, w / 3, 3 * w / 6, w};
        for (int32_t k = 0; k < 4; ++k)
            image->FillRect(edges[k], a, edges[k + 1] - 1, h - 1, &blocks[k]);
    };
    switch (mode) {
    case kBars:
        Bars(image, full, 8, 0, h - 1);
        break;
    case kBars75:
        Bars(image, part, 8, 0, h - 1);
        break;
    case kComposite:
        Bars(image, part, 7, 0, 2 * h / 3 - 1);
        // The same expression ends the bars above, less one, so the two parts meet whatever the
        // rounding: on 576 rows the bars end at row 383 and the blocks start at 384.
        lowerBlocks(2 * h / 3);
        break;
    case kCompositeRed: {
        Bars(image, part, 7, 0, 2 * h / 3 - 1);
        const cRGBAPixel red = Rgb(191, 0, 0);
        image->FillRect(0, 2 * h / 3, w - 1, h - 1, &red);
        break;
    }
    case kCompositeBands: {
        // On 576 rows the band starts at row 384 and is 48 rows high, so the blocks below it begin
        // at row 432.
        const int32_t band = 8 * h / 12;
        Bars(image, part, 7, 0, band - 1);
        // The coloured bars from above in reverse order, with black in every second place. Seven
        // bars again, so the columns line up with the upper part.
        const cRGBAPixel middle[7] = {Rgb(0, 0, 191), Rgb(0, 0, 0),     Rgb(191, 0, 191),  Rgb(0, 0, 0),
                                      Rgb(0, 191, 191), Rgb(0, 0, 0), Rgb(191, 191, 191)};
        Bars(image, middle, 7, band, band + h / 12 - 1);
        lowerBlocks(band + h / 12);
        break;
    }
    case kSteps6:
    case kSteps11: {
        const uint8_t six[6] = {0, 51, 102, 153, 204, 255};
        // Every second level, starting from 0, is one of the six levels above.
        const uint8_t eleven[11] = {0, 24, 51, 76, 102, 127, 153, 178, 204, 229, 255};
        const bool few = mode == kSteps6;
        const int32_t n = few ? 6 : 11;
        // Sized for the longer staircase; with six steps just the first six entries are filled and
        // used.
        cRGBAPixel greys[11];
        for (int32_t k = 0; k < n; ++k) {
            const uint8_t g = few ? six[k] : eleven[k];
            greys[k] = Rgb(g, g, g);
        }
        Bars(image, greys, n, 0, h - 1);
        break;
    }
    case kRamp: {
        // Columns before a are black, those from b on are white, and the ramp lies between. A
        // width of 100 gives 16 and 88; a width of 3 gives 0 and 2, which leaves no black band at
        // all.
        const int32_t a = int32_t(w * 0.16153846153846155);
        const int32_t b = int32_t(w * 0.8884615384615385);
        const cRGBAPixel black = Rgb(0, 0, 0), white = Rgb(255, 255, 255);
        // FillRect orders its corners: an empty band must not be given to it.
        if (a > 0)
            image->FillRect(0, 0, a - 1, h - 1, &black);
        if (b > a) {
            // The ramp is computed once, in row 0, and copied to the rows below, so row 0 has to
            // be filled before the loop.
            FillColorRamp(black, white, b - a, &image->At(a, 0));
            for (int32_t y = 1; y < h; ++y)
                std::copy_n(&image->At(a, 0), b - a, &image->At(a, y));
        }
        if (b < w)
            image->FillRect(b, 0, w - 1, h - 1, &white);
        break;
    }
    default:
        break;
    }
}

void cFSFPatternGenerator::RenderInPlace(cRGBABlock* image, cFilterRenderContext& context) {
    (void)context;
    DrawPattern(image, mMode->Value());
}

} // namespace nFilterStack
