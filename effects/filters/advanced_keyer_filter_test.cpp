// The Advanced keyer filter: registration, the pages and pickers, defaults and reset; the band ramps and the raw
// matte of each colour model against values worked out by hand; whole renders of even frames (the work image's blur
// leaves an even frame even) through offset, gain, levels, display modes and spill; shrink, choke and feather at the
// edge of a kept area; fields at their own times; a keyed gain between keys and a stored stack read back.
#include "effects/filters/advanced_keyer_filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "effects/engines/chroma_eraser.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/keys/key_list.h"
#include "effects/params/parameter_color.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_group.h"
#include "effects/params/parameter_histogram.h"
#include "effects/params/parameter_integer.h"
#include "foundation/color_space.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"

namespace {

using nFilterStack::cFSFChromaKeyer;

constexpr cRGBAPixel kKeyerClear{0, 0, 0, 0};

// The arguments follow the band from its outer edge in to its outer edge out. With 0.3, 0.5, 0.5,
// 0.7 the membership climbs from 0.3 to 0.5 and falls again until 0.7.
cColorChannelRange KeyerBand(double a, double b, double c, double d, bool active = true) {
    cColorChannelRange band;
    band.softnessIn = a;
    band.toleranceIn = b;
    band.toleranceOut = c;
    band.softnessOut = d;
    band.active = active;
    return band;
}

// A band that is switched off lets every value through, not none. Three of them key the whole
// image to a matte of 0, which gives the render tests an empty matte to build on.
cColorChannelRange KeyerOff() {
    return KeyerBand(0.3, 0.5, 0.5, 0.7, false);
}

// The membership of a byte in a band, worked out from the four positions on the 0 .. 255 scale.
int32_t KeyerMembership(const cColorChannelRange& band, int32_t i) {
    if (!band.active)
        return 255;
    // Positions beyond the ends are cut to 0 and 1, so a band from -1 to 2 has the same edges as
    // one from 0 to 1.
    const double a = std::max(band.softnessIn, 0.0) * 255;
    const double b = std::max(band.toleranceIn, 0.0) * 255;
    const double c = std::min(band.toleranceOut, 1.0) * 255;
    const double d = std::min(band.softnessOut, 1.0) * 255;
    if (i < a || i > d)
        return 0;
    // Testing the core before the ramps also rules out a division by zero: a byte that gets past
    // this line lies below b but not below a, or above c but not above d, so the ramp it falls on
    // has a width.
    if (i >= b && i <= c)
        return 255;
    // For byte 77 in the default band a is 76.5 and b is 127.5: (77 - 76.5) / 51 x 255 = 2.5, cut
    // to 2. Byte 128 is on the way down: (178.5 - 128) / 51 x 255 = 252.5, cut to 252.
    return int32_t(i < b ? std::trunc((i - a) / (b - a) * 255) : std::trunc((d - i) / (d - c) * 255));
}

std::unique_ptr<cRGBABlock> KeyerSolid(int32_t width, int32_t height, uint32_t argb) {
    auto image = std::make_unique<cRGBABlock>(width, height);
    image->Fill(&argb);
    return image;
}

// Copies the pixels into one vector so that two frames can be compared in a single check. It
// relies on the rows following each other without padding, as RenderFrame does too.
std::vector<cRGBAPixel> KeyerPixels(const cRGBABlock& image) {
    return std::vector<cRGBAPixel>(image.Pixels(), image.Pixels() + int64_t(image.Width()) * image.Height());
}

// The filter's time is set before the render because Render reads keyed parameters at the time it
// finds and moves it only for a second field. Without preview the display setting has no effect.
std::unique_ptr<cRGBABlock> KeyerRender(cFSFChromaKeyer& filter, const cRGBABlock& source, double frame,
                                        bool preview = false, int32_t fieldMode = 0) {
    auto destination = std::make_unique<cRGBABlock>(source.Width(), source.Height());
    cFilterRenderContext context(source.Width(), source.Height(), 25.0, 1.0, fieldMode, 0, 10, int32_t(frame), 1.0,
                                 preview);
    filter.SetTime(frame);
    filter.Render(const_cast<cRGBABlock*>(&source), destination.get(), context);
    return destination;
}

// Changes the three bands of one model only, so the filter has to be on that model for a render to
// show it.
void SetAllBands(cFSFChromaKeyer& filter, int32_t model, const cColorChannelRange& band) {
    for (int32_t i = 0; i < 3; ++i)
        filter.Band(model, i)->SetValue(band);
}

TEST(AdvancedKeyerFilter, IsRegisteredWithItsPagesPickersDefaultsAndReset) {
    RegisterBuiltinFilters();
    EXPECT_EQ(RegisteredFilterName(cFSFChromaKeyer::StaticClassAUID()), cWString(u"AdvancedKeyer"));
    EXPECT_EQ(cFSFChromaKeyer::StaticClassAUID(), cGUID::Parse("6734821c-c806-11d7-97d9-00105aafaaab"));
    EXPECT_EQ(cFSFChromaKeyer::StaticBinAUID(), cGUID::Parse("67355b7e-c806-11d7-8248-00105aafaaab"));
    EXPECT_NE(FindBin(cFSFChromaKeyer::StaticBinAUID()), nullptr);
    cFilterStack stack(cWString(u"stack"));
    // Made through the registry by class id and not with new, so that the registration is tested
    // as well. The cast gives null if the id leads to some other class.
    std::unique_ptr<nFilterStack::cFilter> made(
        CreateFilter(cFSFChromaKeyer::StaticClassAUID(), cGUID(), &stack, nullptr));
    auto* filter = dynamic_cast<cFSFChromaKeyer*>(made.get());
    ASSERT_NE(filter, nullptr);
    EXPECT_FALSE(filter->IsInPlace());

    // Display and pages in the list; the three pages; the model selector's three groups of a picker and three bands.
    ASSERT_EQ(filter->ParameterCount(), 2);
    EXPECT_EQ(filter->Parameter(0), filter->Display());
    EXPECT_EQ(filter->Parameter(1), filter->Pages());
    ASSERT_EQ(filter->Pages()->ChildCount(), 3);
    auto* keyPage = dynamic_cast<nFilterStack::cParameterGroup*>(filter->Pages()->Child(0));
    auto* mattePage = dynamic_cast<nFilterStack::cParameterGroup*>(filter->Pages()->Child(1));
    auto* spillPage = dynamic_cast<nFilterStack::cParameterGroup*>(filter->Pages()->Child(2));
    ASSERT_TRUE(keyPage != nullptr && mattePage != nullptr && spillPage != nullptr);
    ASSERT_EQ(keyPage->ChildCount(), 1);
    EXPECT_EQ(keyPage->Child(0), filter->ColorModel());
    ASSERT_EQ(filter->ColorModel()->ChildCount(), 3);
    const int32_t models[3] = {nFilterStack::kColorModelRGB, nFilterStack::kColorModelYUV,
                               nFilterStack::kColorModelHSL};
    for (int32_t model = 0; model < 3; ++model) {
        SCOPED_TRACE(model);
        auto* group = dynamic_cast<nFilterStack::cParameterGroup*>(filter->ColorModel()->Child(model));
        ASSERT_NE(group, nullptr);
        ASSERT_EQ(group->ChildCount(), 4);
        EXPECT_EQ(group->Child(0), filter->Picker(model));
        EXPECT_EQ(filter->Picker(model)->ColorModel(), models[model]);
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(group->Child(i + 1), filter->Band(model, i));
            EXPECT_EQ(filter->Picker(model)->LinkedRange(i), filter->Band(model, i));
            EXPECT_EQ(filter->Band(model, i)->Value(), cFSFChromaKeyer::DefaultBand());
        }
    }
    // The children stand in the order in which the constructor adds them. Positions 3 and 4, the
    // two feathers, are not compared.
    ASSERT_EQ(mattePage->ChildCount(), 7);
    EXPECT_EQ(mattePage->Child(0), filter->Levels());
    EXPECT_EQ(mattePage->Child(1), filter->Choke());
    EXPECT_EQ(mattePage->Child(2), filter->Shrink());
    EXPECT_EQ(mattePage->Child(5), filter->Gain());
    EXPECT_EQ(mattePage->Child(6), filter->Offset());
    ASSERT_EQ(spillPage->ChildCount(), 2);
    EXPECT_EQ(spillPage->Child(0), filter->Picker(3));
    EXPECT_EQ(filter->Picker(3)->LinkedRange(0), filter->Spill());
    EXPECT_EQ(filter->Picker(3)->LinkedRange(1), nullptr);
    EXPECT_EQ(filter->Picker(3)->ColorModel(), nFilterStack::kColorModelHSL);

    EXPECT_EQ(filter->Display()->Value(), cFSFChromaKeyer::kDisplayResult);
    EXPECT_TRUE(filter->Levels()->Value() == cHistogram());
    EXPECT_EQ(filter->Gain()->Value(), 100.0);
    EXPECT_EQ(filter->Offset()->Value(), 0);
    EXPECT_EQ(filter->Spill()->Value(), cFSFChromaKeyer::DefaultBand());
    // Values past a limit are pulled back to it and not refused. The 32-bit arithmetic in
    // BuildMatte depends on these upper limits.
    filter->Offset()->SetValue(300);
    EXPECT_EQ(filter->Offset()->Value(), 255);
    filter->Gain()->SetValue(20000);
    EXPECT_EQ(filter->Gain()->Value(), 10000.0);

    // Everything goes back; the pickers are bound again and told.
    int32_t told = 0;
    // The callbacks are attached before the settings are changed, so the count also covers
    // SetValue, SetLinks and the new binding in Reset. A total of 4 shows that the pickers hear
    // only the one notice each at the end of Reset.
    for (int32_t i = 0; i < 4; ++i)
        filter->Picker(i)->SetChangeCallback([&told](int32_t) { ++told; });
    // What is checked after Reset has to be off its default first, or the checks would pass
    // without a reset. The gain and the offset are still at their limits from the checks above.
    filter->Display()->SetValue(cFSFChromaKeyer::kDisplayMatte);
    filter->Pages()->SetValue(2);
    filter->ColorModel()->SetValue(cFSFChromaKeyer::kModelHSL);
    filter->Band(1, 2)->SetValue(KeyerBand(0.1, 0.2, 0.3, 0.4));
    filter->Spill()->SetValue(KeyerOff());
    cHistogram levels;
    levels.SetInputLevel(1, 40);
    filter->Levels()->SetValue(levels);
    filter->Choke()->SetValue(3);
    filter->FeatherY()->SetValue(4);
    // Cuts the links of one picker, so the later check of LinkedRange can hold only if Reset binds
    // it again.
    filter->Picker(0)->SetLinks(nullptr, nullptr, nullptr);
    filter->Reset();
    EXPECT_EQ(filter->Display()->Value(), cFSFChromaKeyer::kDisplayResult);
    EXPECT_EQ(filter->Pages()->Value(), 0);
    EXPECT_EQ(filter->ColorModel()->Value(), cFSFChromaKeyer::kModelRGB);
    EXPECT_EQ(filter->Band(1, 2)->Value(), cFSFChromaKeyer::DefaultBand());
    EXPECT_EQ(filter->Spill()->Value(), cFSFChromaKeyer::DefaultBand());
    EXPECT_TRUE(filter->Levels()->Value() == cHistogram());
    EXPECT_EQ(filter->Choke()->Value(), 0.0);
    EXPECT_EQ(filter->FeatherY()->Value(), 0.0);
    EXPECT_EQ(filter->Gain()->Value(), 100.0);
    EXPECT_EQ(filter->Offset()->Value(), 0);
    EXPECT_EQ(filter->Picker(0)->LinkedRange(0), filter->Band(0, 0));
    EXPECT_EQ(told, 4);
}

TEST(AdvancedKeyerFilter, BandRampsAndTheRawMatteOfEachModel) {
    // The default band: soft from 76.5 to 127.5 and from 127.5 to 178.5, a single-point core.
    const struct {
        int32_t i;
        uint8_t membership;
    } ramps[] = {{0, 0}, {76, 0}, {77, 2}, {127, 252}, {128, 252}, {178, 2}, {179, 0}, {255, 0}};
    uint8_t ramp[256];
    (cFSFChromaKeyer::DefaultBand()).BuildLevelTable(ramp);
    for (const auto& r : ramps)
        EXPECT_EQ(ramp[r.i], r.membership) << r.i;
    // The eight points above are worked out by hand; this loop compares the whole table with
    // KeyerMembership, which the HSL check further down then uses in place of a table.
    for (int32_t i = 0; i < 256; ++i)
        ASSERT_EQ(ramp[i], KeyerMembership(cFSFChromaKeyer::DefaultBand(), i)) << i;
    (KeyerOff()).BuildLevelTable(ramp);
    EXPECT_EQ(ramp[0], 255);
    EXPECT_EQ(ramp[200], 255);
    (KeyerBand(-1, 0, 1, 2)).BuildLevelTable(ramp);
    // Cut to 0 and 1 this band has no ramps left, so even the two outermost bytes are full
    // members.
    EXPECT_EQ(ramp[0], 255);
    EXPECT_EQ(ramp[255], 255);

    const cColorChannelRange band = cFSFChromaKeyer::DefaultBand();
    const struct {
        const char* name;
        int32_t model;
        uint32_t argb;
        cColorChannelRange first, second, third;
        // This is 65535 minus the product of the memberships scaled by 65535 / 255^3. Colour
        // 649678 has red 100, green 150 and blue 120; red gives (100 - 76.5) / 51 x 255 = 117.5,
        // cut to 117. With 142 and 217 for the others the scaled product is 14249, which leaves
        // 51286.
        uint16_t matte;
    } cases[] = {
        // 252^3 x 65535 / 255^3 = 63249.
        {"grey 128 in RGB", cFSFChromaKeyer::kModelRGB, 0xFF808080u, band, band, band, 2286},
        {"red outside the red band", cFSFChromaKeyer::kModelRGB, 0xFFFF0000u, band, band, band, 65535},
        {"every band off", cFSFChromaKeyer::kModelRGB, 0xFF123456u, KeyerOff(), KeyerOff(), KeyerOff(), 0},
        // 117 x 142 x 217.
        {"a colour in RGB", cFSFChromaKeyer::kModelRGB, 0xFF649678u, band, band, band, 51286},
        // Y 126, U 128, V 128: 247 x 252 x 252.
        {"grey 128 in YUV", cFSFChromaKeyer::kModelYUV, 0xFF808080u, band, band, band, 3541},
        // Y 129, U 122, V 108: 247 x 227 x 157.
        {"a colour in YUV", cFSFChromaKeyer::kModelYUV, 0xFF649678u, band, band, band, 30744},
        {"every band off in YUV", cFSFChromaKeyer::kModelYUV, 0xFF649678u, KeyerOff(), KeyerOff(), KeyerOff(), 0},
        // A grey has hue 0, outside the default hue band.
        {"grey in HSL", cFSFChromaKeyer::kModelHSL, 0xFF808080u, band, band, band, 65535},
        {"every band off in HSL", cFSFChromaKeyer::kModelHSL, 0xFF649678u, KeyerOff(), KeyerOff(), KeyerOff(), 0},
        {"an unknown model leaves the matte", 7, 0xFF649678u, band, band, band, 1234},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<cRGBABlock> image = KeyerSolid(3, 2, c.argb);
        cMask16Block matte(3, 2, 0);
        // The start value differs from what the known models should write, so a matte that was
        // left alone can be told from one that was filled.
        matte.Fill(1234);
        cFSFChromaKeyer::KeyMatte(*image, matte, c.first, c.second, c.third, c.model);
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 3; ++x)
                EXPECT_EQ(matte.Row(y)[x], c.matte);
    }

    // HSL against the hue table and the membership of saturation and lightness, for colours around the circle.
    const cColorChannelRange hue = KeyerBand(0.2, 0.3, 0.45, 0.6);
    // Both upper positions are 1, so the saturation has a ramp only at its low end and full
    // colours stay inside.
    const cColorChannelRange saturation = KeyerBand(0.1, 0.4, 1.0, 1.0);
    const cColorChannelRange lightness = KeyerBand(0.0, 0.2, 0.6, 0.9);
    // Hue memberships are scaled to 359 where the other two channels use 255, hence the divisor
    // 359 x 255 x 255 below.
    int32_t hues[360];
    hue.BuildHueTable(hues);
    cRGBABlock colours(8, 1);
    const uint32_t argb[8] = {0xFF40C040u, 0xFF20F020u, 0xFF808040u, 0xFF10A0F0u,
                              0xFFF01010u, 0xFF30D0A0u, 0xFF99CC33u, 0xFF0000FFu};
    for (int32_t x = 0; x < 8; ++x)
        colours.At(x, 0) = ArgbPixel(argb[x]);
    cMask16Block matte(8, 1, 0);
    cFSFChromaKeyer::KeyMatte(colours, matte, hue, saturation, lightness, cFSFChromaKeyer::kModelHSL);
    int32_t keyed = 0;
    for (int32_t x = 0; x < 8; ++x) {
        const cRGBAPixel p = colours.At(x, 0);
        double h = 0;
        double s = 0;
        double l = 0;
        RGBToHSL(p.r / 255.0, p.g / 255.0, p.b / 255.0, &h, &s, &l);
        // The hue is a fraction of the circle and its entry is the whole part of h x 359: green
        // 40C040 has hue 1/3, so 119.67 and entry 119. Saturation and lightness are taken to the
        // byte scale and cut in the same way.
        const double product = double(hues[int32_t(std::trunc(h * 359))]) *
                               KeyerMembership(saturation, int32_t(std::trunc(s * 255))) *
                               KeyerMembership(lightness, int32_t(std::trunc(l * 255)));
        // The product is cut before it is subtracted, as in the fixed cases above, where 14249.1
        // counts as 14249. The comparison allows one step either way for rounding.
        const uint16_t expected = uint16_t(65535 - int32_t(std::trunc(product * 65535 / (359.0 * 255 * 255))));
        EXPECT_NEAR(matte.Row(0)[x], expected, 1) << x;
        // Counts the colours that are at least partly keyed. If all of them missed the bands, each
        // sample would be 65535 and the comparison would say nothing about the ramps.
        keyed += matte.Row(0)[x] < 65535 ? 1 : 0;
    }
    EXPECT_GE(keyed, 3) << "the colours reach into the bands";
}

TEST(AdvancedKeyerFilter, RendersEvenFramesThroughTheMatteAdjustments) {
    const cColorChannelRange band = cFSFChromaKeyer::DefaultBand();
    const struct {
        const char* name;
        uint32_t argb;
        // Set, the matte starts at 0; otherwise the default bands apply and grey 128 starts at
        // 2286.
        bool bandsOff;
        int32_t offset;
        double gain;
        // The output of the middle level point. The value 128 equals its input and leaves the
        // curve straight.
        int32_t middleOutput;
        int32_t display;
        bool preview;
        uint32_t expected;
        // Allowed for the colours only, where multiplying by the alpha may round either way; the
        // alpha itself has to match exactly.
        int32_t tolerance;
    } cases[] = {
        // Matte 2286: alpha 255 x 2286 / 65535 = 8; the grey premultiplied to about 4.
        {"grey 128 almost keyed", 0xFF808080u, false, 0, 100, 128, 0, false, 0x08040404u, 1},
        {"red kept", 0xFFFF0000u, false, 0, 100, 128, 0, false, 0xFFFF0000u, 0},
        {"every band off keys all", 0xFF123456u, true, 0, 100, 128, 0, false, 0x00000000u, 0},
        // 65025 / 65535 of the alpha: 253 of 255.
        {"offset 255 lifts a keyed frame", 0xFF808080u, true, 255, 100, 128, 0, false, 0xFD7F7F7Fu, 1},
        // 2286 x 2 = 4572: alpha 17.
        {"gain 200 doubles", 0xFF808080u, false, 0, 200, 128, 0, false, 0x11090909u, 1},
        // 2286 x 0.01 = 22: alpha 0.
        {"gain 1 nearly removes", 0xFF808080u, false, 0, 1, 128, 0, false, 0x00000000u, 0},
        {"gain 200 of a kept pixel stays full", 0xFFFF0000u, false, 0, 200, 128, 0, false, 0xFFFF0000u, 0},
        // The middle level moved up to 255: 2286 / 65535 / (128 / 255) x 65535 = 4554, alpha 17.
        {"the level curve", 0xFF808080u, false, 0, 100, 255, 0, false, 0x11090909u, 1},
        // The matte shown as opaque grey in a preview: 8.
        {"the matte in a preview", 0xFF808080u, false, 0, 100, 128, 2, true, 0xFF080808u, 0},
        {"the source in a preview", 0xFF808080u, false, 0, 100, 128, 1, true, 0xFF808080u, 0},
        {"no preview keys anyway", 0xFF808080u, false, 0, 100, 128, 2, false, 0x08040404u, 1},
        {"a transparent frame stays so", 0x00000000u, true, 255, 100, 128, 2, false, 0x00000000u, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh filter for each case, so that no setting carries over from the one before.
        cFSFChromaKeyer filter(nullptr);
        if (c.bandsOff)
            SetAllBands(filter, cFSFChromaKeyer::kModelRGB, KeyerOff());
        filter.Offset()->SetValue(c.offset);
        filter.Gain()->SetValue(c.gain);
        cHistogram levels;
        levels.SetOutputLevel(1, c.middleOutput);
        filter.Levels()->SetValue(levels);
        filter.Display()->SetValue(c.display);
        (void)band;
        const std::unique_ptr<cRGBABlock> source = KeyerSolid(12, 10, c.argb);
        const std::unique_ptr<cRGBABlock> out = KeyerRender(filter, *source, 0, c.preview);
        const cRGBAPixel expected = ArgbPixel(c.expected);
        // Two opposite corners and an inner pixel. At the corners the blur reaches past the frame,
        // so a border that was not extended from the edge pixels would show there first.
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{5, 4}, std::pair{11, 9}}) {
            const cRGBAPixel p = out->At(x, y);
            EXPECT_NEAR(p.r, expected.r, c.tolerance) << x << ", " << y;
            EXPECT_NEAR(p.g, expected.g, c.tolerance);
            EXPECT_NEAR(p.b, expected.b, c.tolerance);
            EXPECT_EQ(p.a, expected.a);
        }
    }
}

TEST(AdvancedKeyerFilter, TakesOutSpillOfItsHueBand) {
    // Red 64 lies outside the default red band, so the matte keeps the pixel; its green hue meets the spill band.
    const std::unique_ptr<cRGBABlock> source = KeyerSolid(8, 8, 0xFF40C040u);
    cFSFChromaKeyer filter(nullptr);
    // One pixel put through the eraser alone gives the expected colour. That is enough because the
    // matte leaves the alpha at 255, so the full render's conversion to and from straight colour
    // changes nothing.
    cRGBABlock straight(1, 1);
    straight.At(0, 0) = source->At(0, 0);
    nRender8::RenderChromaEraser(&straight, &straight, filter.Spill()->Value(), false);
    // Without this the test could pass with no spill removal at all. The hue of this green is 1/3,
    // on the ramp between 0.3 and 0.5 of the default band, so it is partly inside.
    ASSERT_NE(straight.At(0, 0), source->At(0, 0)) << "the spill band takes colour from this green";
    EXPECT_EQ(KeyerRender(filter, *source, 0)->At(3, 3), straight.At(0, 0));
    // With the spill band off no step is left that alters this pixel, so the source has to come
    // back exactly.
    filter.Spill()->SetValue(KeyerOff());
    EXPECT_EQ(KeyerRender(filter, *source, 0)->At(3, 3), source->At(3, 3));
}

TEST(AdvancedKeyerFilter, ShrinkChokeAndFeatherWorkOnTheKeptEdge) {
    // Left of column 20 red (kept), right of it grey 128 (keyed to alpha 8).
    cRGBABlock source(40, 6);
    // The rows are all alike, so the picture changes along x only and a vertical blur finds
    // nothing to mix.
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 40; ++x)
            source.At(x, y) = ArgbPixel(x < 20 ? 0xFFFF0000u : 0xFF808080u);
    const auto alphaRow = [&](cFSFChromaKeyer& filter) {
        const std::unique_ptr<cRGBABlock> out = KeyerRender(filter, source, 0);
        std::vector<int32_t> alpha;
        for (int32_t x = 0; x < 40; ++x)
            alpha.push_back(out->At(x, 3).a);
        return alpha;
    };
    cFSFChromaKeyer plain(nullptr);
    // The row without adjustments is the measure for the cases below, because the blur of the work
    // image already softens the key around the edge.
    const std::vector<int32_t> base = alphaRow(plain);
    EXPECT_EQ(base[2], 255);
    EXPECT_EQ(base[37], 8);

    const struct {
        const char* name;
        double shrink, choke, featherX, featherY;
        // The expected change in the second column on each side of the edge: column 18 on the kept
        // side and column 21 on the keyed side.
        bool keptEdgeLower, keyedEdgeHigher;
    } cases[] = {
        {"shrink", 4, 0, 0, 0, true, false},
        {"choke", 0, 4, 0, 0, true, false},
        {"feather", 0, 0, 4, 0, true, true},
        {"vertical feather alone leaves the columns", 0, 0, 0, 4, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cFSFChromaKeyer filter(nullptr);
        filter.Shrink()->SetValue(c.shrink);
        filter.Choke()->SetValue(c.choke);
        filter.FeatherX()->SetValue(c.featherX);
        filter.FeatherY()->SetValue(c.featherY);
        const std::vector<int32_t> alpha = alphaRow(filter);
        // The mask blur may round a full sample one step down.
        EXPECT_GE(alpha[2], 254) << "far inside the kept part";
        // An upper limit and not an exact 8, because the choke lowers this flat part too: about
        // 2286 x 2286 / 65535 = 79 is left of the matte, which gives an alpha of 0.
        EXPECT_LE(alpha[37], 8) << "far inside the keyed part";
        // A difference of one step counts as rounding, so a change has to be at least 2 to be seen
        // as lower or higher.
        EXPECT_EQ(alpha[18] + 1 < base[18], c.keptEdgeLower) << alpha[18] << " against " << base[18];
        EXPECT_EQ(alpha[21] > base[21] + 1, c.keyedEdgeHigher) << alpha[21] << " against " << base[21];
        // When neither side should move, the whole row is held against the plain one and not just
        // the two columns at the edge.
        if (!c.keptEdgeLower && !c.keyedEdgeHigher) {
            for (int32_t x = 0; x < 40; ++x)
                EXPECT_NEAR(alpha[size_t(x)], base[size_t(x)], 1) << x;
        }
    }
}

TEST(AdvancedKeyerFilter, RendersEachFieldAtItsOwnTime) {
    // Every band off keys everything; the offset alone gives the alpha: 0 at frame 0, 255 at frame 1.
    cFilterStack stack(cWString(u"fields"));
    auto* filter = new cFSFChromaKeyer(&stack);
    stack.AddFilter(filter);
    SetAllBands(*filter, cFSFChromaKeyer::kModelRGB, KeyerOff());
    // ToggleKey at frame 0 makes the offset a keyed parameter, so the value set at frame 1 becomes
    // a second key and does not replace the first.
    filter->KeyList()->SetTime(0, false);
    filter->Offset()->SetValue(0);
    filter->Offset()->ToggleKey();
    filter->KeyList()->SetTime(1, false);
    filter->Offset()->SetValue(255);
    // The value is read from the parameter and not taken to be the exact middle, so the test does
    // not depend on how the keys are joined. The limits only make sure that it is clearly
    // different from both keys.
    const int32_t half = filter->Offset()->ValueAt(0.5);
    ASSERT_GT(half, 50);
    ASSERT_LT(half, 200);
    // The sums of BuildMatte and RenderFrame in one: a half of 127 gives a matte of 127 x 255 =
    // 32385 and an alpha of 32385 x 255 / 65535 = 126.
    const int32_t halfAlpha = half * 255 * 255 / 65535;
    const std::unique_ptr<cRGBABlock> source = KeyerSolid(8, 6, 0xFFFFFFFFu);
    for (int32_t mode : {1, 2}) {
        SCOPED_TRACE(mode);
        const std::unique_ptr<cRGBABlock> out = KeyerRender(*filter, *source, 0, false, mode);
        for (int32_t y = 0; y < 6; ++y) {
            // Mode 1: the odd rows at the frame, the even rows half a frame later; mode 2 the other way round.
            const bool atFrame = (y % 2 == 1) == (mode == 1);
            EXPECT_EQ(out->At(4, y).a, atFrame ? 0 : halfAlpha) << y;
        }
    }
}

TEST(AdvancedKeyerFilter, AKeyedGainAndAStoredStackRenderTheirValues) {
    RegisterBuiltinFilters();
    // Red rises by 10 a column up to 230 and green by 15 a row up to 225, both within a byte. Such
    // an uneven picture lets a wrong band or level show in some of the pixels.
    cRGBABlock source(24, 16);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 24; ++x)
            source.At(x, y) = ArgbPixel(0xFF000000u | uint32_t(x * 10) << 16 | uint32_t(y * 15) << 8 | 0x70u);
    cFilterStack saved(cWString(u"saved"));
    auto* filter = new cFSFChromaKeyer(&saved);
    saved.AddFilter(filter);
    filter->Pages()->SetValue(1);
    filter->ColorModel()->SetValue(cFSFChromaKeyer::kModelYUV);
    filter->Band(1, 0)->SetValue(KeyerBand(0.1, 0.3, 0.6, 0.8));
    filter->Band(1, 2)->SetValue(KeyerBand(0.2, 0.4, 0.5, 0.9));
    // The in positions lie above the out positions here, unlike in the other bands of these tests,
    // and have to come back from the file in that order.
    filter->Spill()->SetValue(KeyerBand(0.9, 0.95, 0.05, 0.1));
    cHistogram levels;
    // Four points in place of the default number, so both the count and a moved point have to
    // survive the storing.
    levels.SetMode(4);
    levels.SetOutputLevel(1, 30);
    filter->Levels()->SetValue(levels);
    filter->Choke()->SetValue(1.5);
    filter->Shrink()->SetValue(1);
    filter->FeatherX()->SetValue(2);
    filter->Offset()->SetValue(10);
    filter->KeyList()->SetTime(0, false);
    filter->Gain()->SetValue(50);
    filter->Gain()->ToggleKey();
    filter->KeyList()->SetTime(10, false);
    filter->Gain()->SetValue(400);
    const double middle = filter->Gain()->ValueAt(5);
    ASSERT_GT(middle, 60);
    ASSERT_LT(middle, 390);

    // An unkeyed twin that holds the gain the keyed filter reaches at frame 5. The pages setting
    // is left out because rendering does not read it, and the band in between keeps its default in
    // both.
    cFSFChromaKeyer still(nullptr);
    still.ColorModel()->SetValue(cFSFChromaKeyer::kModelYUV);
    still.Band(1, 0)->SetValue(filter->Band(1, 0)->Value());
    still.Band(1, 2)->SetValue(filter->Band(1, 2)->Value());
    still.Spill()->SetValue(filter->Spill()->Value());
    still.Levels()->SetValue(levels);
    still.Choke()->SetValue(1.5);
    still.Shrink()->SetValue(1);
    still.FeatherX()->SetValue(2);
    still.Offset()->SetValue(10);
    still.Gain()->SetValue(middle);
    // At frame 5 the keyed filter has to match its twin pixel for pixel. The comparison with frame
    // 0 then shows that the gain makes a visible difference, without which the match would prove
    // little.
    const std::vector<cRGBAPixel> between = KeyerPixels(*KeyerRender(*filter, source, 5));
    EXPECT_EQ(between, KeyerPixels(*KeyerRender(still, source, 0)));
    EXPECT_NE(between, KeyerPixels(*KeyerRender(*filter, source, 0)));

    cConfigFile file;
    ASSERT_TRUE(saved.Save(file, cWString(u"Stack"), cFilePath(cWString(u"/tmp"))));
    cFilterStack loaded(cWString(u"loaded"));
    ASSERT_TRUE(loaded.Load(file, cWString(u"Stack"), cFilePath(cWString(u"/tmp")), false, true));
    auto* read = dynamic_cast<cFSFChromaKeyer*>(loaded.FilterAt(0));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Pages()->Value(), 1);
    EXPECT_EQ(read->ColorModel()->Value(), cFSFChromaKeyer::kModelYUV);
    EXPECT_EQ(read->Band(1, 0)->Value(), filter->Band(1, 0)->Value());
    EXPECT_EQ(read->Band(1, 2)->Value(), filter->Band(1, 2)->Value());
    EXPECT_EQ(read->Spill()->Value(), filter->Spill()->Value());
    EXPECT_TRUE(read->Levels()->Value() == filter->Levels()->Value());
    EXPECT_EQ(read->Choke()->Value(), 1.5);
    EXPECT_EQ(read->Offset()->Value(), 10);
    // Links are pointers to band objects, so the loaded filter's picker has to lead to its own
    // band and not to that of the saved filter.
    EXPECT_EQ(read->Picker(1)->LinkedRange(0), read->Band(1, 0));
    // Both keys and a point between them, so that a lost key or a different way of joining the
    // keys would show.
    for (double frame : {0.0, 5.0, 10.0}) {
        SCOPED_TRACE(frame);
        EXPECT_EQ(read->Gain()->ValueAt(frame), filter->Gain()->ValueAt(frame));
        EXPECT_EQ(KeyerPixels(*KeyerRender(*read, source, frame)), KeyerPixels(*KeyerRender(*filter, source, frame)));
    }
}

TEST(AdvancedKeyerFilter, ShowsItsResultToTheLevelsEditor) {
    cFSFChromaKeyer filter(nullptr);
    const std::unique_ptr<cRGBABlock> source = KeyerSolid(6, 4, 0xFF808080u);
    cRGBABlock destination(6, 4);
    const cRGBABlock* shown = nullptr;
    cRGBAPixel seen{};
    // The image is read inside the callback, while the parameter still holds it, and a pixel is
    // copied out for the checks below.
    filter.Levels()->SetChangeCallback([&](int32_t) {
        shown = filter.Levels()->PublishedImage();
        if (shown != nullptr)
            seen = shown->At(0, 0);
    });
    cFilterRenderContext context(6, 4, 25.0, 1.0, 0, 0, 10, 0, 1.0, false);
    // Called directly and not through KeyerRender, so that the address of the destination is known
    // and can be compared. No parameter is keyed, so the time need not be set.
    filter.Render(source.get(), &destination, context);
    EXPECT_EQ(shown, &destination);
    EXPECT_EQ(seen.a, 8) << "the keyed result, not the source";
    // The parameter lets go of the image once the listeners have been told, so nobody can reach
    // the caller's frame through it later.
    EXPECT_EQ(filter.Levels()->PublishedImage(), nullptr);
}

} // namespace
