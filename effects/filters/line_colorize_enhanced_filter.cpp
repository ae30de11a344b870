/*
 * Recolours line pixels according to the paint beneath or above them, and can then blur the result
 * into the picture. Render composes the chosen clip layers into the context's work image and
 * passes each source pixel with its paint pixel to RecolorPixel, which picks a tone from the
 * colour sets. With the blur on, the recoloured lines are laid over the paint, optionally cut by
 * other layers, and blurred and blended back one colour set at a time. The work image must stay
 * unchanged throughout, since the blur looks up the paint in it again.
 */
#include "effects/filters/line_colorize_enhanced_filter.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>

#include "config/localisation.h"
#include "effects/engines/internal/engine_pixels.h"
#include "effects/filters/filter_anatomy.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_enum.h"
#include "effects/params/parameter_group.h"
#include "effects/params/parameter_integer.h"
#include "effects/params/parameter_line_colorize.h"
#include "image/fast_gauss.h"
#include "image/rgba_block.h"

namespace nFilterStack {

namespace {

constexpr uint32_t kTextLceName = 11063200;
// LceEntryNames adds 0, 1 and 2 to a first number, so the three texts must stay consecutive and in
// the order of the enum's values; the same holds for the limit texts.
constexpr uint32_t kTextLceFirstSource = 11063201; // below, above, all
constexpr uint32_t kTextLceSource = 11063204;
constexpr uint32_t kTextLceBlur = 11063205;
constexpr uint32_t kTextLceFirstLimit = 11063206; // none, above, below
constexpr uint32_t kTextLceLimit = 11063209;
constexpr uint32_t kTextLceThreshold = 11063210;
constexpr uint32_t kTextLceRadius = 11063211;
constexpr uint32_t kTextLceSourceTip = 11063270;
constexpr uint32_t kTextLceBlurTip = 11063271;
constexpr uint32_t kTextLceLimitTip = 11063272;
constexpr uint32_t kTextLceThresholdTip = 11063273;
constexpr uint32_t kTextLceRadiusTip = 11063274;

// Full opacity of the blends (the program's opacity runs from 0 to 256) and paint mode "Color".
constexpr int32_t kLceFullOpacity = 256;
constexpr int32_t kLcePaintModeColor = 0;

// Alpha goes in the top byte, then red, green and blue, the layout in which the colour sets are
// searched. Opaque red becomes 0xFFFF0000.
uint32_t LcePacked(cRGBAPixel p) {
    return uint32_t(p.a) << 24 | uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b;
}

// The straight colour with the alpha a, premultiplied.
cRGBAPixel LcePremultiplied(uint32_t color, uint32_t a) {
    // The alpha byte of the tone itself plays no part; only a counts. With a = 128 a red of 200
    // becomes about 200 * 128 / 255 = 100.
    if (a == 0)
        return cRGBAPixel{0, 0, 0, 0};
    const cRGBAPixel c = ArgbPixel(color);
    if (a == 255)
        return cRGBAPixel{c.b, c.g, c.r, 255};
    return cRGBAPixel{uint8_t(nRender8::ScaleRounded255(c.b, a)), uint8_t(nRender8::ScaleRounded255(c.g, a)),
                      uint8_t(nRender8::ScaleRounded255(c.r, a)), uint8_t(a)};
}

// The mean difference of the three colour channels must not exceed the range; alpha is not
// compared. Differences of 10, 20 and 30 add up to 60 and give 20, which a range of 20 still
// accepts.
bool LceWithin(const cDestinationValue& destination, cRGBAPixel c) {
    const cRGBAPixel d = ArgbPixel(destination.color);
    const int32_t sum = std::abs(int32_t(c.r) - d.r) + std::abs(int32_t(c.g) - d.g) + std::abs(int32_t(c.b) - d.b);
    return double(sum) * 0.3333333333333333 <= double(destination.range);
}

// The values 0, 1 and 2 serve both choice lists. They are paired by position with the names from
// LceEntryNames, so both functions must return the same number of entries.
cValueArray<int32_t> LceEntryValues() {
    cValueArray<int32_t> values;
    for (int32_t v = 0; v < 3; ++v)
        values.Append(v);
    return values;
}

cWStringList LceEntryNames(uint32_t firstText) {
    cWStringList names;
    for (uint32_t k = 0; k < 3; ++k)
        names.Append(GetLocalizedText(firstText + k));
    return names;
}

} // namespace

const cGUID& cFSFLineColorizeEnhanced::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("bcff7386-3018-42af-9210-e305adcfb377");
    return id;
}

const cGUID& cFSFLineColorizeEnhanced::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("0ab96a04-79ff-4311-b884-3aea1f7dc91f");
    return id;
}

void cFSFLineColorizeEnhanced::Register() {
    RegisterFilterClassAndBin<cFSFLineColorizeEnhanced>(cWString(u"LineColorizeEnhanced"));
}

cFSFLineColorizeEnhanced::cFSFLineColorizeEnhanced(cFilterStack* stack)
    : cFilter(stack, cWString(u"LineColorizeEnhanced"), GetLocalizedText(kTextLceName), true) {
    mSourceMode =
        new cParameterEnum<eSourceMode>(this, GetLocalizedText(kTextLceSource), kSourceBelow, LceEntryValues(),
                                        LceEntryNames(kTextLceFirstSource), 0, GetLocalizedText(kTextLceSourceTip));
    AddParameter(mSourceMode);
    mSetting = new cParameterLineColorizeEnhanced(this, cWString(), cLineColorizeEnhancedValue(), 0, cWString());
    AddParameter(mSetting);
    // The blur switch is itself a group that holds the three settings below it; Render reads them
    // only while the switch is on.
    mBlur = new cParameterGroupBool(this, GetLocalizedText(kTextLceBlur), false, 0, GetLocalizedText(kTextLceBlurTip));
    AddParameter(mBlur);
    mBlurLimit =
        new cParameterEnum<eBlurLimit>(this, GetLocalizedText(kTextLceLimit), kLimitAbove, LceEntryValues(),
                                       LceEntryNames(kTextLceFirstLimit), 0, GetLocalizedText(kTextLceLimitTip));
    mBlur->Add(mBlurLimit);
    // The range is that of an alpha byte, with which Render compares it. At 255 no pixel lies
    // above the threshold, so the limit takes nothing away.
    mThreshold = new cParameterBoundedInteger(this, GetLocalizedText(kTextLceThreshold), 0, 0, 255, false, 0, 0,
                                              GetLocalizedText(kTextLceThresholdTip), cWString());
    mBlur->Add(mThreshold);
    mBlurRadius = new cParameterBoundedDouble(this, GetLocalizedText(kTextLceRadius), kDefaultBlurRadius, 0.0, 200.0,
                                              false, 0, 0, GetLocalizedText(kTextLceRadiusTip), cWString(), 0.1);
    mBlur->Add(mBlurRadius);
}

cFSFLineColorizeEnhanced::~cFSFLineColorizeEnhanced() = default;

// Gives a new filter on the same stack with default settings, or null when memory runs out, so a
// caller has to check the result.
cFilter* cFSFLineColorizeEnhanced::NewInstance() {
    return new (std::nothrow) cFSFLineColorizeEnhanced(Stack());
}

void cFSFLineColorizeEnhanced::Reset() {
    cFilter::Reset();
    mSourceMode->SetValue(kSourceBelow);
    mSetting->SetValue(cLineColorizeEnhancedValue());
    mBlurLimit->SetValue(kDefaultBlurLimit);
    mThreshold->SetValue(0);
    mBlurRadius->SetValue(kDefaultBlurRadius);
}

// Makes two lookups: the line's colour finds a destination, which says which tone to take, and the
// paint's colour finds the sets to take it from. When either finds nothing, the line pixel comes
// back unchanged.
cRGBAPixel cFSFLineColorizeEnhanced::RecolorPixel(const cLineColorizeEnhancedValue& value, cRGBAPixel s, cRGBAPixel w) {
    const uint32_t line = LcePacked(s);
    const uint32_t paint = LcePacked(w);
    // The test is for a packed value of 0, which means all four channels are zero. Such a pixel
    // has no line to recolour or no paint to go by.
    if (line == 0 || paint == 0)
        return s;
    // The pixel is premultiplied, so the alpha is divided out first; otherwise the soft edge of a
    // line would look darker than its core and could miss the destination's range.
    const cRGBAPixel c = nRender8::StraightColour(s);
    const cDestinationValue* match = nullptr;
    // The first active destination in range wins, so their order matters where ranges overlap.
    for (const cDestinationValue& destination : value.Destinations())
        if (destination.active && LceWithin(destination, c)) {
            match = &destination;
            break;
        }
    if (match == nullptr)
        return s;
    bool chosen = false;
    uint32_t tone = 0;
    for (const cColorSetValue& set : value.ColorSets()) {
        if (!set.active)
            continue;
        // The paint must equal a tone of the set exactly, alpha included; there is no range here
        // as there is for the line colour.
        const int32_t m = set.IndexOf(paint);
        if (m < 0)
            continue;
        const int32_t n = set.ColorCount();
        // Apart from the two relative types, the type is itself the index of the tone. The
        // relative ones stop at the ends: in a set of 3 tones, the one before tone 0 is tone 0 and
        // the one after tone 2 is tone 2.
        int32_t index = match->type;
        if (match->type == kLineToneBefore)
            index = m - 1 < 0 ? 0 : m - 1;
        else if (match->type == kLineToneAfter)
            index = m + 1 > n - 1 ? n - 1 : m + 1;
        // A fixed index can lie beyond a short set, for example 4 in a set of 3. That set is then
        // passed over, and a choice made by an earlier set stands.
        if (index >= 0 && index < n) {
            // A later set that holds the paint too replaces the choice.
            chosen = true;
            tone = set.colors[size_t(index)];
        }
    }
    if (!chosen || tone == 0)
        return s;
    // The line's own alpha is kept, so its soft edges keep their shape in the new colour.
    return LcePremultiplied(tone, s.a);
}

void cFSFLineColorizeEnhanced::Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    if (source == nullptr || destination == nullptr || !source->HasPixels() || !destination->HasPixels())
        return;
    cRGBABlock* work = context.WorkImage();
    if (work == nullptr)
        return;
    ComposeClipLayers(*work, mSourceMode->Value());
    const cLineColorizeEnhancedValue value = mSetting->Value();
    // The three images may differ in size, so only the area they share is written.
    const int32_t width = std::min({source->Width(), destination->Width(), work->Width()});
    const int32_t height = std::min({source->Height(), destination->Height(), work->Height()});
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            destination->At(x, y) = RecolorPixel(value, source->At(x, y), work->At(x, y));
    // From here on the destination already holds the finished unblurred result, so each early
    // return leaves a usable picture.
    if (!mBlur->Value())
        return;

    // The recoloured lines over the paint.
    std::unique_ptr<cRGBABlock> lines(new (std::nothrow) cRGBABlock(work->Width(), work->Height()));
    std::unique_ptr<cRGBABlock> layer(new (std::nothrow) cRGBABlock(work->Width(), work->Height()));
    if (lines == nullptr || layer == nullptr || !lines->HasPixels() || !layer->HasPixels())
        return;
    // The paint is copied because the blend draws into its target, and the work image is still
    // needed to look up the sets.
    CopyPixels32(lines->Pixels(), work->Pixels(), int64_t(work->Width()) * work->Height());
    destination->BlendScaledTo(0, lines.get(), 0, kLceFullOpacity, kLcePaintModeColor);
    const int32_t limit = mBlurLimit->Value();
    // The limit's entries run none, above, below, but the layer choice counts below as 0 and above
    // as 1, so the value is translated and not passed on directly.
    if (limit != kLimitNone) {
        // Layers that cannot be composed come back cleared: no alpha passes the threshold.
        ComposeClipLayers(*layer, limit == kLimitAbove ? 1 : 0);
        const int32_t threshold = mThreshold->Value();
        const int64_t count = int64_t(work->Width()) * work->Height();
        // Pixels covered by the limiting layers are cleared before the blur and so feed no colour
        // into it. With a threshold of 0, an alpha of 1 is enough to clear a pixel.
        for (int64_t i = 0; i < count; ++i)
            if (layer->Pixels()[i].a > threshold)
                lines->Pixels()[i] = cRGBAPixel{0, 0, 0, 0};
    }
    const double radius = mBlurRadius->Value();
    const int64_t count = int64_t(work->Width()) * work->Height();
    // From here the layer image is reused as the scratch image of each set, which is possible only
    // because the limit has been applied by now. Sets are blended in order, so a later one lies
    // over an earlier one.
    for (const cColorSetValue& set : value.ColorSets()) {
        // A set without tones takes no line: its blurred layer would be empty (a stored count can give thousands).
        if (!set.active || set.ColorCount() == 0)
            continue;
        // Keeps the picture only where the paint belongs to this set and clears the rest, so each
        // set is blurred by itself. Membership is read from the work image because the lines image
        // has line colours drawn over its paint.
        for (int64_t i = 0; i < count; ++i)
            layer->Pixels()[i] =
                set.IndexOf(LcePacked(work->Pixels()[i])) >= 0 ? lines->Pixels()[i] : cRGBAPixel{0, 0, 0, 0};
        { nImage8::cFastGauss2 blur(layer.get(), radius, radius, nImage8::cFastGauss2::kBorderZero, true); }
        // The blurred layer goes on top of what the destination holds, so the recoloured lines and
        // the sets already blended show through wherever it is transparent.
        layer->BlendScaledTo(0, destination, 0, kLceFullOpacity, kLcePaintModeColor);
    }
}

} // namespace nFilterStack
