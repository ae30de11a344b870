// The Line Colorize Enhanced filter on a real clip: a line drawing rendered over paint composed from the clip's other
// layers, each probe pixel against the colour worked out by hand; which layers the paint comes from; the blur pass
// inside each set's paint and its limit; an animated blur radius between keys; its registration, reset and a stored
// stack read back.
#include "effects/filters/line_colorize_enhanced_filter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "document/internal/clip_test_support.h"
#include "document/internal/layer_build_test_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "effects/engines/internal/engine_test_support.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/keys/key_list.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_enum.h"
#include "effects/params/parameter_group.h"
#include "effects/params/parameter_integer.h"
#include "effects/params/parameter_line_colorize.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "image/rgba_block.h"

namespace {

using nFilterStack::cColorSetValue;
using nFilterStack::cDestinationValue;
using nFilterStack::cFSFLineColorizeEnhanced;
using nFilterStack::cLineColorizeEnhancedValue;

// One row holds 16 pixels, which is also how many cases the table of the first test has, so the
// frame size and that table limit each other.
constexpr int32_t kLceSide = 16;

// Packs the stored channels as alpha, red, green, blue from the top byte down, the layout of the
// colour constants below. The stored colour is premultiplied and nothing is divided out here, so a
// result can be compared directly with a constant only when it is opaque or fully clear.
uint32_t LcePack(cRGBAPixel p) {
    return uint32_t(p.a) << 24 | uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b;
}

// Straight opaque colours of the tests.
constexpr uint32_t kADark = 0xFF200000u, kANormal = 0xFF800000u, kALight = 0xFFE00000u;
// kShared stands in this ramp and in the next one, so paint of that colour has two candidate sets
// and the result shows which of them was used: kBDark or kCDark for a line that takes the previous
// tone.
constexpr uint32_t kBDark = 0xFF002000u, kShared = 0xFF008000u, kBLight = 0xFF00E000u;
constexpr uint32_t kCDark = 0xFF000020u, kCLight = 0xFF0000E0u;
// The three greys exist so that paint can match a set exactly and still be refused, because the
// set is switched off.
constexpr uint32_t kOffDark = 0xFF202020u, kOffNormal = 0xFF808080u, kOffLight = 0xFFE0E0E0u; // inactive set
// The tone before kZeroNormal in this set is 0, which gives the case where the chosen tone is no
// colour at all.
constexpr uint32_t kZeroNormal = 0xFF404000u, kZeroLight = 0xFF808000u;                       // dark tone 0
// Belongs to none of the sets, so no ramp can be found for a line over it.
constexpr uint32_t kNoSetPaint = 0xFF123456u;
// With range 0 only this exact colour matches: 0xFF010000, one step off in red, is expected to
// stay as it is.
constexpr uint32_t kLineBefore = 0xFF000000u; // type 20, range 0
constexpr uint32_t kLineAfter = 0xFF0000FFu;  // type 21, range 3
constexpr uint32_t kLineFixed = 0xFFFF00FFu;  // type 0
// Has a destination of exactly this colour that is switched off, so only the switch can explain
// why such a line is kept.
constexpr uint32_t kLineOff = 0xFFFFFF00u;    // inactive destination

// The order of the tones is the ramp itself: "previous" means a lower index and "next" a higher
// one, so callers list them from dark to light.
cColorSetValue LceTones(std::vector<uint32_t> tones, bool active = true) {
    cColorSetValue set;
    set.active = active;
    for (uint32_t tone : tones)
        set.AddColor(tone);
    return set;
}

// The setting shared by the tests. The order of the sets matters: the B ramp is added before the C
// ramp, and for kShared the later one is expected to win. The last destination would turn kLineOff
// over kANormal into kALight if its switch were ignored, so a kept line proves that the switch is
// honoured.
cLineColorizeEnhancedValue LceSetting() {
    cLineColorizeEnhancedValue value;
    value.AddColorSet(LceTones({kADark, kANormal, kALight}), cWString());
    value.AddColorSet(LceTones({kBDark, kShared, kBLight}), cWString());
    value.AddColorSet(LceTones({kCDark, kShared, kCLight}), cWString());
    value.AddColorSet(LceTones({kOffDark, kOffNormal, kOffLight}, false), cWString());
    value.AddColorSet(LceTones({0u, kZeroNormal, kZeroLight}), cWString());
    value.AddDestination(cDestinationValue(kLineBefore, 20, 0));
    value.AddDestination(cDestinationValue(kLineAfter, 21, 3));
    value.AddDestination(cDestinationValue(kLineFixed, 0, 0));
    value.AddDestination(cDestinationValue(kLineOff, 21, 255, false));
    return value;
}

// A clip of three layers, top to bottom: "Over" (clear unless a test paints it), "Ink" (the current layer, whose
// picture the filter is given as its source) and "Paint".
class LineColorizeClip : public cClipTest {
protected:
    // Builds the stack of layers from the top down, each new layer inserted after the one above
    // it. The layers start without a picture of their own; a test gives "Over" and "Paint" theirs
    // through SetLayer, while "Ink" stays clear and the drawing is kept in mLines, which Render
    // hands to the filter directly.
    void SetUp() override {
        OpenDocument(kLceSide, kLceSide, u"Scene");
        // The layer the new document opens with becomes the top one, so just two more have to be
        // made.
        mOver = mClip->mCurrentLayer;
        mOver->SetNameNarrow("Over");
        mInk = NewTestLayer(
            mClip, kLceSide, cLayer::kTypeSequence, "Ink", 0, 0,
            [](int32_t) { return std::make_unique<cRGBABlock>(kLceSide, kLceSide); },
            [] { return std::make_unique<cRGBABlock>(kLceSide, kLceSide); });
        cMultiProject::InsertLayerAfter(mClip, mOver, mInk);
        mPaint = NewTestLayer(
            mClip, kLceSide, cLayer::kTypeSequence, "Paint", 0, 0,
            [](int32_t) { return std::make_unique<cRGBABlock>(kLceSide, kLceSide); },
            [] { return std::make_unique<cRGBABlock>(kLceSide, kLceSide); });
        cMultiProject::InsertLayerAfter(mClip, mInk, mPaint);
        // Below and above are counted from the current layer. With another layer current, the
        // source modes would pick up different paint and the expectations of the tests would no
        // longer fit.
        mClip->mCurrentLayer = mInk;
        // The same frame that SetLayer stores its pictures in.
        mClip->mCurrentFrame = 0;
        mLines = std::make_unique<cRGBABlock>(kLceSide, kLceSide);
    }

    // ASSERT_EQ can be used only in a function returning void, so the helper reports a failed
    // store itself and has no result to hand back.
    void SetLayer(cLayer* layer, const cRGBABlock& image) { ASSERT_EQ(layer->SetImage(image, 0, nullptr), 1); }

    // Runs the filter once on mLines and returns the whole frame row by row, so pixel (x, y) is at
    // y * kLceSide + x. Everything apart from the field mode and the time is the same for each
    // call, so two results differ only through the filter's settings, the layers, the lines or
    // these two arguments.
    std::vector<uint32_t> Render(cFSFLineColorizeEnhanced& filter, int32_t fieldMode = 0, double time = 0.0) {
        cRGBABlock destination(kLceSide, kLceSide);
        // A visible fill instead of a clear one: if the filter skipped a pixel that should become
        // transparent, this value would be left there and the comparison with 0 would fail.
        uint32_t fill = 0x12345678u;
        destination.Fill(&fill);
        cFilterRenderContext context(kLceSide, kLceSide, 25.0, 1.0, fieldMode, 0, 10, int32_t(time), 1.0, false);
        // The filters here have no stack to set their time, so it is set by hand, before Render,
        // because keyed parameters are read at that time.
        filter.SetTime(time);
        filter.Render(mLines.get(), &destination, context);
        std::vector<uint32_t> out;
        for (int32_t i = 0; i < kLceSide * kLceSide; ++i)
            out.push_back(LcePack(destination.Pixels()[i]));
        return out;
    }

    cLayer* mOver = nullptr;
    cLayer* mInk = nullptr;
    cLayer* mPaint = nullptr;
    std::unique_ptr<cRGBABlock> mLines;
};

// Each case is one pixel of the first row: the line pixel, the paint under it and what the line becomes.
TEST_F(LineColorizeClip, LinesTakeTheToneTheirDestinationPicksFromThePaintBelow) {
    // Its straight colour is black, so it matches kLineBefore even at range 0. The expected pixel
    // is kADark premultiplied by the same alpha: red 0x20 becomes about 32 * 128 / 255 = 16, with
    // alpha still 128.
    const cRGBAPixel half = nEngineTest::Premultiply(0, 0, 0, 128);
    // How a row is worked out: kALight is tone 2 of the first set, so a line of the "previous"
    // type takes tone 1, kANormal. At the ends of a ramp the index stops instead of wrapping: the
    // tone before kADark is kADark and the tone after kALight is kALight. A line that finds no
    // destination, no set or no tone keeps its own colour.
    const struct {
        const char* what;
        cRGBAPixel line;
        uint32_t paint;
        cRGBAPixel want;
    } cases[] = {
        {"previous tone of normal paint", ArgbPixel(kLineBefore), kANormal, ArgbPixel(kADark)},
        {"previous tone of the darkest stays darkest", ArgbPixel(kLineBefore), kADark, ArgbPixel(kADark)},
        {"previous tone of light paint", ArgbPixel(kLineBefore), kALight, ArgbPixel(kANormal)},
        {"paint of no set keeps the line", ArgbPixel(kLineBefore), kNoSetPaint, ArgbPixel(kLineBefore)},
        {"one byte off with range 0", ArgbPixel(0xFF010000u), kANormal, ArgbPixel(0xFF010000u)},
        {"next tone within range 3", ArgbPixel(0xFF0009FFu), kANormal, ArgbPixel(kALight)},
        {"next tone of the lightest stays lightest", ArgbPixel(kLineAfter), kALight, ArgbPixel(kALight)},
        {"just outside range 3", ArgbPixel(0xFF000AFFu), kANormal, ArgbPixel(0xFF000AFFu)},
        {"half transparent line keeps its alpha", half, kANormal, nEngineTest::Premultiply(0x20, 0, 0, 128)},
        {"transparent line stays transparent", cRGBAPixel{0, 0, 0, 0}, kANormal, cRGBAPixel{0, 0, 0, 0}},
        {"no paint keeps the line", ArgbPixel(kLineBefore), 0u, ArgbPixel(kLineBefore)},
        {"fixed tone 0", ArgbPixel(kLineFixed), kALight, ArgbPixel(kADark)},
        {"inactive destination", ArgbPixel(kLineOff), kANormal, ArgbPixel(kLineOff)},
        {"paint of an inactive set", ArgbPixel(kLineBefore), kOffNormal, ArgbPixel(kLineBefore)},
        {"paint in two sets: the later wins", ArgbPixel(kLineBefore), kShared, ArgbPixel(kCDark)},
        {"a chosen tone of 0 keeps the line", ArgbPixel(kLineBefore), kZeroNormal, ArgbPixel(kLineBefore)},
    };
    // Case i is written to column i of row 0, so a 17th case would fall outside the row; a longer
    // table needs a wider frame.
    static_assert(sizeof(cases) / sizeof(cases[0]) <= kLceSide);
    cRGBABlock paint(kLceSide, kLceSide);
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        mLines->At(int32_t(i), 0) = cases[i].line;
        paint.At(int32_t(i), 0) = ArgbPixel(cases[i].paint);
    }
    SetLayer(mPaint, paint);
    // The same expectations hold for each field mode, because the filter renders whole frames: if
    // it rendered fields apart, row 0 or the last row could come out different in one of the
    // modes.
    for (int32_t fieldMode : {0, 1, 2}) {
        SCOPED_TRACE(fieldMode);
        cFSFLineColorizeEnhanced filter(nullptr);
        filter.Setting()->SetValue(LceSetting());
        const std::vector<uint32_t> out = Render(filter, fieldMode);
        for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
            EXPECT_EQ(out[i], LcePack(cases[i].want)) << cases[i].what;
        // The rest of the frame holds no line: it stays transparent.
        EXPECT_EQ(out[kLceSide * kLceSide - 1], 0u);
    }
}

// The paint is a colour of an active set over the whole frame, so a line has a tone to take at
// each pixel and is kept only because no destination applies.
TEST_F(LineColorizeClip, WithoutActiveDestinationsTheLinesPassUnchanged) {
    nEngineTest::FillRandom(*mLines, 17);
    cRGBABlock paint(kLceSide, kLceSide);
    uint32_t normal = kANormal;
    paint.Fill(&normal);
    SetLayer(mPaint, paint);
    std::vector<uint32_t> lines;
    for (int32_t i = 0; i < kLceSide * kLceSide; ++i)
        lines.push_back(LcePack(mLines->Pixels()[i]));
    cFSFLineColorizeEnhanced filter(nullptr);
    EXPECT_EQ(Render(filter), lines) << "no destinations";
    cLineColorizeEnhancedValue value = LceSetting();
    for (int32_t i = 0; i < value.DestinationCount(); ++i) {
        // A copy is changed and stored back at the same index, so the number and order of the
        // destinations stay as they were.
        cDestinationValue off = value.Destinations()[size_t(i)];
        off.active = false;
        // Widened so that a narrow range cannot be the reason the lines pass; the switch alone has
        // to hold them back.
        off.range = 255;
        value.SetDestination(i, off);
    }
    filter.Setting()->SetValue(value);
    EXPECT_EQ(Render(filter), lines) << "no active destination";
}

// The paint comes from the layers below the line layer, above it, or all of them; a clip that shows only its current
// layer has no paint below or above.
TEST_F(LineColorizeClip, TheSourceModeChoosesWhichLayersHoldThePaint) {
    // Pixel 0 has paint on both sides of the line layer and pixel 1 only below it. The first tells
    // which paint was used, kADark for the lower and kCDark for the upper, and the second shows
    // that "above" finds nothing there and keeps the line.
    cRGBABlock over(kLceSide, kLceSide);
    cRGBABlock under(kLceSide, kLceSide);
    over.At(0, 0) = ArgbPixel(kShared);
    under.At(0, 0) = ArgbPixel(kANormal);
    under.At(1, 0) = ArgbPixel(kANormal);
    SetLayer(mOver, over);
    SetLayer(mPaint, under);
    mLines->At(0, 0) = ArgbPixel(kLineBefore);
    mLines->At(1, 0) = ArgbPixel(kLineBefore);
    const struct {
        const char* what;
        int32_t mode;
        bool allLayers;
        uint32_t first, second;
    } cases[] = {
        {"below", 0, true, kADark, kADark},
        {"above", 1, true, kCDark, kLineBefore},
        {"all: the upper paint covers the lower", 2, true, kCDark, kADark},
        {"below, current layer alone", 0, false, kLineBefore, kLineBefore},
        {"above, current layer alone", 1, false, kLineBefore, kLineBefore},
        {"all, current layer alone", 2, false, kLineBefore, kLineBefore},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // With the display limited to the current layer, even "all" finds no paint, because "Ink"
        // has no picture of its own in this fixture.
        mClip->mAllLayersDisplay = c.allLayers ? 1 : 0;
        cFSFLineColorizeEnhanced filter(nullptr);
        filter.Setting()->SetValue(LceSetting());
        filter.SourceMode()->SetValue(c.mode);
        const std::vector<uint32_t> out = Render(filter);
        EXPECT_EQ(out[0], c.first);
        EXPECT_EQ(out[1], c.second);
    }
}

// The blur pass: inside a set's paint the recoloured line softens into the paint, paint of no set and places the
// limiting layers cover are left as the recolouring made them.
TEST_F(LineColorizeClip, TheBlurPassStaysInsideEachSetsPaintAndOutOfTheLimit) {
    // Columns 0 to 11 belong to the first set and 12 to 15 to no set, with one vertical line at
    // column 6. Row 15 also lies under the limiting layer, so the same columns can be probed with
    // and without the limit.
    cRGBABlock paint(kLceSide, kLceSide);
    for (int32_t y = 0; y < kLceSide; ++y)
        for (int32_t x = 0; x < kLceSide; ++x)
            paint.At(x, y) = ArgbPixel(x < 12 ? kANormal : kNoSetPaint);
    SetLayer(mPaint, paint);
    for (int32_t y = 0; y < kLceSide; ++y)
        mLines->At(6, y) = ArgbPixel(kLineBefore);
    cRGBABlock over(kLceSide, kLceSide);
    for (int32_t x = 0; x < kLceSide; ++x)
        over.At(x, 15) = cRGBAPixel{0, 0, 10, 10}; // faint: opaque enough only for threshold 0
    SetLayer(mOver, over);

    cFSFLineColorizeEnhanced filter(nullptr);
    filter.Setting()->SetValue(LceSetting());
    filter.Blur()->SetValue(true);
    // The probes depend on this radius: column 3 is three pixels from the line and must stay plain
    // paint, while column 7 is next to it and must change. A larger radius would need other
    // columns.
    filter.BlurRadius()->SetValue(2.0);
    const std::vector<uint32_t> out = Render(filter);
    auto at = [&](int32_t x, int32_t y) { return ArgbPixel(out[size_t(y * kLceSide + x)]); };
    EXPECT_EQ(LcePack(at(3, 5)), kANormal) << "paint beyond the radius from the line";
    EXPECT_EQ(LcePack(at(11, 5)), kANormal) << "the edge of the set's paint does not fade";
    // Column 6 is the line itself and column 7 its neighbour. Both must lie strictly between the
    // dark tone 0x20 and the paint 0x80, so neither a skipped blur nor a plain copy of the paint
    // would pass.
    for (int32_t x : {6, 7}) {
        EXPECT_EQ(at(x, 5).a, 255);
        EXPECT_GT(at(x, 5).r, 0x20) << x << ": softened towards the paint";
        EXPECT_LT(at(x, 5).r, 0x80) << x << ": softened towards the line";
    }
    EXPECT_LT(at(6, 5).r, at(7, 5).r) << "darkest on the line";
    // No line lies here and the pass adds nothing outside a set's paint, so the pixel is as clear
    // as the recolouring left it.
    EXPECT_EQ(LcePack(at(13, 5)), 0u) << "paint of no set is not blurred in";
    EXPECT_EQ(LcePack(at(2, 15)), 0u) << "under the limiting layer";
    EXPECT_EQ(LcePack(at(6, 15)), kADark) << "the line under the limiting layer is only recoloured";

    // A higher threshold lets the faint layer through; no limit ignores it.
    filter.Threshold()->SetValue(10);
    // The limit applies only above the threshold: alpha 10 is more than 0 but not more than 10, so
    // row 15 is now blurred and the paint shows in a pixel that was clear before.
    EXPECT_NE(Render(filter)[size_t(15 * kLceSide + 2)], 0u);
    // Back to the value that blocked row 15, so the next result can be explained only by the
    // changed limit.
    filter.Threshold()->SetValue(0);
    filter.BlurLimit()->SetValue(cFSFLineColorizeEnhanced::kLimitNone);
    EXPECT_NE(Render(filter)[size_t(15 * kLceSide + 2)], 0u);
    // With the switch off there is no pass.
    filter.Blur()->SetValue(false);
    // Column 7 holds no line, so without the pass it is clear, though the same pixel held softened
    // paint above.
    EXPECT_EQ(Render(filter)[size_t(5 * kLceSide + 7)], 0u);
}

// The blur radius keyed at frames 0 and 10 renders at frame 5 as the filter set to the radius halfway.
TEST_F(LineColorizeClip, AnAnimatedBlurRadiusRendersItsValueBetweenKeys) {
    cRGBABlock paint(kLceSide, kLceSide);
    uint32_t normal = kANormal;
    paint.Fill(&normal);
    SetLayer(mPaint, paint);
    for (int32_t y = 0; y < kLceSide; ++y)
        mLines->At(7, y) = ArgbPixel(kLineBefore);
    // Both filters come from here and so differ in nothing but their radius, which lets whole
    // frames be compared.
    auto made = [&]() {
        auto filter = std::make_unique<cFSFLineColorizeEnhanced>(nullptr);
        filter->Setting()->SetValue(LceSetting());
        filter->Blur()->SetValue(true);
        return filter;
    };
    std::unique_ptr<cFSFLineColorizeEnhanced> keyed = made();
    // The time is set before the value, so that each radius belongs to its own frame: 0 at frame 0
    // and 6 at frame 10.
    for (const auto& [time, radius] : {std::pair{0.0, 0.0}, std::pair{10.0, 6.0}}) {
        keyed->KeyList()->SetTime(time, false);
        keyed->BlurRadius()->SetValue(radius);
        // True only in the first round, where it makes the key at frame 0. In the second round
        // SetValue is expected to add the key at frame 10 by itself, which the count of 2 below
        // confirms.
        if (keyed->BlurRadius()->KeyCount() == 0)
            keyed->BlurRadius()->ToggleKey();
    }
    ASSERT_EQ(keyed->BlurRadius()->KeyCount(), 2);
    // Halfway between the keys: 0 + (6 - 0) * 5 / 10 = 3. Checked on the parameter first, so a
    // failure of the frame comparison points to the rendering and not to the interpolation.
    EXPECT_DOUBLE_EQ(keyed->BlurRadius()->ValueAt(5.0), 3.0);
    const std::vector<uint32_t> between = Render(*keyed, 0, 5.0);
    std::unique_ptr<cFSFLineColorizeEnhanced> fixed = made();
    fixed->BlurRadius()->SetValue(3.0);
    // This filter has no keys, so its radius is 3 at time 0 as well, and the time of the render
    // makes no difference.
    EXPECT_EQ(between, Render(*fixed));
    fixed->BlurRadius()->SetValue(6.0);
    // A cross-check: if the radius had no effect on this picture, the equality above would prove
    // nothing.
    EXPECT_NE(between, Render(*fixed)) << "the radius at the last key renders otherwise";
}

TEST_F(LineColorizeClip, RegisteredResetAndReadBackFromAStoredStack) {
    // Has to come before the name lookup and CreateFilter, which both find the filter by its class
    // id.
    RegisterBuiltinFilters();
    EXPECT_EQ(RegisteredFilterName(cFSFLineColorizeEnhanced::StaticClassAUID()), cWString(u"LineColorizeEnhanced"));
    std::unique_ptr<nFilterStack::cFilter> made(
        CreateFilter(cFSFLineColorizeEnhanced::StaticClassAUID(), cGUID(), nullptr, nullptr));
    // The registry hands back a plain cFilter; the cast proves that the id leads to this class and
    // gives access to its own parameters.
    auto* filter = dynamic_cast<cFSFLineColorizeEnhanced*>(made.get());
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->BinAUID(), cGUID::Parse("0ab96a04-79ff-4311-b884-3aea1f7dc91f"));
    EXPECT_FALSE(filter->IsInPlace());
    // The blur limit, threshold and radius are children of the blur switch and are not counted
    // here, which leaves the source mode, the setting and the switch.
    ASSERT_EQ(filter->ParameterCount(), 3);
    ASSERT_EQ(filter->Blur()->ChildCount(), 3);
    EXPECT_EQ(filter->SourceMode()->Value(), 0);
    EXPECT_EQ(filter->Setting()->Value(), cLineColorizeEnhancedValue());
    EXPECT_FALSE(filter->Blur()->Value());
    EXPECT_EQ(filter->BlurLimit()->Value(), 1);
    EXPECT_EQ(filter->Threshold()->Value(), 0);
    EXPECT_EQ(filter->BlurRadius()->Value(), 5.0);

    // Reset brings every setting back but the blur switch.
    filter->SourceMode()->SetValue(2);
    filter->Setting()->SetValue(LceSetting());
    // Set to the opposite of its initial state, so that the check after Reset can tell a kept
    // switch from one put back to off.
    filter->Blur()->SetValue(true);
    filter->BlurLimit()->SetValue(2);
    filter->Threshold()->SetValue(99);
    filter->BlurRadius()->SetValue(17.5);
    filter->Reset();
    EXPECT_EQ(filter->SourceMode()->Value(), 0);
    EXPECT_EQ(filter->Setting()->Value(), cLineColorizeEnhancedValue());
    EXPECT_TRUE(filter->Blur()->Value());
    EXPECT_EQ(filter->BlurLimit()->Value(), 1);
    EXPECT_EQ(filter->Threshold()->Value(), 0);
    EXPECT_EQ(filter->BlurRadius()->Value(), 5.0);

    // A stack stores the filter and reads it back with the same settings.
    cFilterStack saved(cWString(u"saved"));
    auto* stored = new cFSFLineColorizeEnhanced(&saved);
    // None of the values stored here is a default, so a setting lost on the way would come back as
    // its default and be noticed.
    stored->SourceMode()->SetValue(2);
    stored->Setting()->SetValue(LceSetting());
    stored->Blur()->SetValue(true);
    stored->BlurLimit()->SetValue(2);
    stored->Threshold()->SetValue(40);
    stored->BlurRadius()->SetValue(2.5);
    saved.AddFilter(stored);
    cConfigFile file;
    ASSERT_TRUE(saved.Save(file, cWString(u"Stack"), cFilePath(cWString(u"/tmp"))));
    cFilterStack loaded(cWString(u"loaded"));
    // Reads from the same cConfigFile object, under the same name and with the same folder as Save
    // was given; the test writes no file of its own in between.
    ASSERT_TRUE(loaded.Load(file, cWString(u"Stack"), cFilePath(cWString(u"/tmp")), false, true));
    ASSERT_EQ(loaded.FilterCount(), 1);
    auto* read = dynamic_cast<cFSFLineColorizeEnhanced*>(loaded.FilterAt(0));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->SourceMode()->Value(), 2);
    EXPECT_EQ(read->Setting()->Value(), LceSetting()) << "the switched-off destination too";
    EXPECT_TRUE(read->Blur()->Value());
    EXPECT_EQ(read->BlurLimit()->Value(), 2);
    EXPECT_EQ(read->Threshold()->Value(), 40);
    EXPECT_EQ(read->BlurRadius()->Value(), 2.5);
}

} // namespace
