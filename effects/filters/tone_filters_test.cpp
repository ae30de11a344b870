// BlackAndWhite, Bloom, Curves, the slider colour corrector and ColorAdjust: identities, then each filter's
// parameters against references worked out apart from the filters (the weighted mean, the screen blend, the curve
// formulas and the levels the sliders must give).
#include "effects/filters/tone_filters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "effects/engines/internal/engine_test_support.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/parameter_angle.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_group.h"
#include "effects/params/parameter_integer.h"
#include "effects/params/parameter_profile.h"
#include "effects/params/parameter_tonal_range.h"
#include "image/rgba_block.h"

namespace {

using nEngineTest::ImagesWithin;
using nFilterStack::cFSFBlackAndWhite;
using nFilterStack::cFSFBloom;
using nFilterStack::cFSFCCorrect;
using nFilterStack::cFSFColorAdjust;
using nFilterStack::cFSFCurves;

// Widens byte by byte through the iterator-pair constructor, which gives the right text for plain
// ASCII and does no UTF-8 decoding. The GUID strings and filter names compared here stay within
// that range.
cWString ToneAscii(const char* text) {
    const std::u16string wide(text, text + std::char_traits<char>::length(text));
    return cWString(wide.c_str());
}

// Takes red, green, blue but fills the pixel in its member order of blue, green, red, alpha:
// Opaque(255, 0, 0) is {0, 0, 255, 255}. Pixels written as cRGBAPixel{...} elsewhere in these
// tests use that member order directly.
cRGBAPixel Opaque(uint8_t r, uint8_t g, uint8_t b) {
    return cRGBAPixel{b, g, r, 255};
}

// Renders the filter in place on a copy of the image at frame 0.
std::unique_ptr<cRGBABlock> RenderedInPlace(nFilterStack::cFilter& filter, const cRGBABlock& image,
                                            double aspect = 1.0) {
    // Works on a clone because the filter overwrites its input, and callers go on to compare the
    // result with the untouched source or render the same source again.
    std::unique_ptr<cRGBABlock> copy(cRGBABlock::Clone(&image));
    cFilterRenderContext context(image.Width(), image.Height(), 25.0, aspect, 0, 0, 10, 0, 1.0, false);
    filter.SetTime(0);
    filter.RenderInPlace(copy.get(), context);
    return copy;
}

// One opaque pixel through the filter.
cRGBAPixel RenderedPixel(nFilterStack::cFilter& filter, cRGBAPixel pixel) {
    // A single pixel has no neighbours, so this suits effects that depend on the pixel alone. The
    // result is returned by value, which matters because the rendered image is a temporary that
    // dies at the end of the return statement.
    cRGBABlock image(1, 1);
    image.At(0, 0) = pixel;
    return RenderedInPlace(filter, image)->At(0, 0);
}

// A row of opaque greys 0 .. 255.
std::unique_ptr<cRGBABlock> GreyRamp() {
    // The column is the input level, so after a render At(i, 0) is what the filter made of level
    // i.
    auto image = std::make_unique<cRGBABlock>(256, 1);
    for (int32_t i = 0; i < 256; ++i)
        image->At(i, 0) = Opaque(uint8_t(i), uint8_t(i), uint8_t(i));
    return image;
}

TEST(ToneFilters, AreRegisteredUnderTheirNamesAndRenderInPlace) {
    // Has to come before the lookups below by class id, bin id and name. The other tests construct
    // their filters directly and don't go through the registry.
    RegisterBuiltinFilters();
    struct {
        const cGUID& classId;
        const cGUID& binId;
        const char* name;
        const char* classText;
        const char* binText;
        int32_t parameters;
    } cases[] = {
        {cFSFBlackAndWhite::StaticClassAUID(), cFSFBlackAndWhite::StaticBinAUID(), "BlackAndWhite",
         "67097e78-c806-11d7-8270-00105aafaaab", "670a5384-c806-11d7-83c0-00105aafaaab", 3},
        {cFSFBloom::StaticClassAUID(), cFSFBloom::StaticBinAUID(), "Bloom", "67230f0a-c806-11d7-8133-00105aafaaab",
         "6723e27c-c806-11d7-9f7c-00105aafaaab", 8},
        {cFSFCurves::StaticClassAUID(), cFSFCurves::StaticBinAUID(), "Curves", "6713defe-c806-11d7-81cb-00105aafaaab",
         "6714b266-c806-11d7-83da-00105aafaaab", 1},
        {cFSFCCorrect::StaticClassAUID(), cFSFCCorrect::StaticBinAUID(), "Sliders",
         "67317ec8-c806-11d7-9df7-00105aafaaab", "67325686-c806-11d7-8d0a-00105aafaaab", 2},
        {cFSFColorAdjust::StaticClassAUID(), cFSFColorAdjust::StaticBinAUID(), "ColorAdjust",
         "670bf91e-c806-11d7-9202-00105aafaaab", "670cc696-c806-11d7-8525-00105aafaaab", 5},
    };
    // Declared outside the loop so that it outlives the filters created with its address.
    cFilterStack stack(cWString(u"stack"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.classId.ToString(), ToneAscii(c.classText));
        EXPECT_EQ(c.binId.ToString(), ToneAscii(c.binText));
        EXPECT_EQ(RegisteredFilterName(c.classId), ToneAscii(c.name));
        EXPECT_NE(FindBin(c.binId), nullptr);
        std::unique_ptr<nFilterStack::cFilter> made(CreateFilter(c.classId, cGUID(), &stack, nullptr));
        // Must be an ASSERT, since the next lines dereference the pointer.
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(made->IsInPlace());
        // The count covers the top level and not what is nested below it: Curves reports 1
        // although it holds a mode and eight curves, and Sliders reports 2 although it has 112
        // sliders and a range.
        EXPECT_EQ(made->ParameterCount(), c.parameters);
    }
}

// The weights need not add up to 255: the uneven case sums to 358 and green only to 9, so a filter
// that divided by a fixed 255 would fail. The worker counts vary because rows are processed on a
// pool and the result must not depend on how they are shared out.
TEST(ToneFilters, BlackAndWhiteIsTheWeightedMeanOfTheChannels) {
    struct {
        const char* name;
        int32_t red, green, blue, workers;
    } cases[] = {
        {"default weights", 76, 150, 29, 1}, {"default weights, many workers", 76, 150, 29, 4},
        {"green only", 0, 9, 0, 1},          {"all zero", 0, 0, 0, 2},
        {"uneven", 255, 3, 100, 3},
    };
    // 29 rows do not divide evenly by 2, 3 or 4, so the cases with several workers also cover an
    // uneven split.
    cRGBABlock source(37, 29);
    nEngineTest::FillRandom(source, 1234);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Lives until the end of the loop body, so the render below falls within its lifetime.
        nEngineTest::cWorkers workers(c.workers);
        cFSFBlackAndWhite filter(nullptr);
        filter.Red()->SetValue(c.red);
        filter.Green()->SetValue(c.green);
        filter.Blue()->SetValue(c.blue);
        const auto result = RenderedInPlace(filter, source);
        const int32_t sum = c.red + c.green + c.blue;
        for (int32_t y = 0; y < source.Height(); ++y)
            for (int32_t x = 0; x < source.Width(); ++x) {
                const cRGBAPixel p = source.At(x, y);
                // Integer division truncates, and the filter must match it exactly. With weights
                // 76, 150, 29 a pixel of red 200, green 100, blue 50 gives (15200 + 15000 + 1450)
                // / 255 = 124. The test on sum avoids dividing by zero and expects black, with the
                // alpha kept by the comparison below.
                const uint8_t grey = sum == 0 ? 0 : uint8_t((c.red * p.r + c.green * p.g + c.blue * p.b) / sum);
                ASSERT_EQ(result->At(x, y), (cRGBAPixel{grey, grey, grey, p.a})) << x << "," << y;
            }
    }
    // A reset brings the weights that add up to 255.
    cFSFBlackAndWhite filter(nullptr);
    // Moves one weight off its default so that the sum is no longer 255; otherwise a Reset that
    // did nothing would pass.
    filter.Red()->SetValue(1);
    filter.Reset();
    EXPECT_EQ(filter.Red()->Value() + filter.Green()->Value() + filter.Blue()->Value(), 255);
}

// The cases move one control at a time, so a failure points to one stage. Some numbers: gamma 2
// gives 255 x sqrt(64 / 255) = 127.7, cut to 127; saturation -100 on (200, 100, 50) leaves the
// lightness (200 + 50) / 2 = 125; saturation +100 on (150, 100, 100) keeps lightness 125 and
// widens the channels to about 250 and 0, within the tolerance of 1.
TEST(ToneFilters, ColorAdjustLevelsSaturationAndHue) {
    struct {
        const char* name;
        double brightness, contrast, saturation, gamma, hue;
        cRGBAPixel in, out;
    } cases[] = {
        {"brightness +100 lifts every level but 0 to 255", 100, 0, 0, 1, 0, Opaque(1, 128, 255), Opaque(255, 255, 255)},
        {"brightness -100 drops every level but 255 to 0", -100, 0, 0, 1, 0, Opaque(254, 0, 100), Opaque(0, 0, 0)},
        {"contrast +100 keeps only 255", 0, 100, 0, 1, 0, Opaque(254, 255, 3), Opaque(0, 255, 0)},
        {"gamma 2 takes 64 to 127 and keeps 0", 0, 0, 0, 2, 0, Opaque(64, 0, 64), Opaque(127, 0, 127)},
        {"180 degrees turns red into cyan", 0, 0, 0, 1, 180, Opaque(255, 0, 0), Opaque(0, 255, 255)},
        {"a whole turn changes nothing", 0, 0, 0, 1, 360, Opaque(255, 0, 0), Opaque(255, 0, 0)},
        {"two turns back change nothing", 0, 0, 0, 1, -720, Opaque(255, 0, 0), Opaque(255, 0, 0)},
        {"saturation -100 leaves the lightness as grey", 0, 0, -100, 1, 0, Opaque(200, 100, 50), Opaque(125, 125, 125)},
        {"saturation +100 pushes to full chroma", 0, 0, 100, 1, 0, Opaque(150, 100, 100), Opaque(249, 1, 1)},
        {"greys do not turn", 0, 0, 0, 1, 90, Opaque(90, 90, 90), Opaque(90, 90, 90)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cFSFColorAdjust filter(nullptr);
        filter.Brightness()->SetValue(c.brightness);
        filter.Contrast()->SetValue(c.contrast);
        filter.Saturation()->SetValue(c.saturation);
        filter.Gamma()->SetValue(c.gamma);
        filter.Hue()->SetValue(c.hue);
        const cRGBAPixel out = RenderedPixel(filter, c.in);
        EXPECT_NEAR(out.r, c.out.r, 1) << nEngineTest::Describe(out);
        EXPECT_NEAR(out.g, c.out.g, 1) << nEngineTest::Describe(out);
        EXPECT_NEAR(out.b, c.out.b, 1) << nEngineTest::Describe(out);
        // Alpha gets no tolerance, unlike the colour channels, which may be one level off through
        // rounding.
        EXPECT_EQ(out.a, 255);
    }

    // Defaults: every level stays or falls by one (the logarithm and exponential round trip); transparent pixels
    // stay 0 and alpha is never changed.
    cFSFColorAdjust filter(nullptr);
    const auto ramp = RenderedInPlace(filter, *GreyRamp());
    for (int32_t i = 0; i < 256; ++i) {
        EXPECT_LE(ramp->At(i, 0).r, i);
        // The byte is promoted to int, so at i = 0 the lower bound is a plain -1 and the upper
        // bound alone forces the result to 0.
        EXPECT_GE(ramp->At(i, 0).r, i - 1);
    }
    // Hue and saturation are moved off neutral so that the two alpha checks below run with a real
    // colour change requested, not just with the defaults.
    filter.Hue()->SetValue(45);
    filter.Saturation()->SetValue(30);
    EXPECT_EQ(RenderedPixel(filter, cRGBAPixel{0, 0, 0, 0}), (cRGBAPixel{0, 0, 0, 0}));
    EXPECT_EQ(RenderedPixel(filter, nEngineTest::Premultiply(200, 30, 60, 77)).a, 77);
}

// Slider(t, k, j) is element 28t + 7k + j, so group 1, operation 3, slider 2 is 28 + 21 + 2 = 51.
// A full offset is a quarter of the range, 63.75 levels: 128 becomes 191.75, cut to 191, and 192
// would pass the top and is held at 255. Contrast pivots on the middle: doubled, 191 becomes 2 x
// 191 - 127.5 = 254.5, cut to 254; halved, 0 becomes 63.75, cut to 63.
TEST(ToneFilters, TheSliderCorrectorMovesLevelsAsItsSlidersSay) {
    // Each case moves one slider of one tonal group and operation, and gives the level expected for some inputs.
    struct cProbe {
        int32_t in, out;
    };
    struct {
        const char* name;
        int32_t group, operation, slider;
        double value;
        int32_t channel; // 0 red, 1 green, 2 blue, 3 alpha
        cProbe probes[3];
    } cases[] = {
        {"master offset of red, green and blue adds a quarter", 0, 3, 2, 1.0, 1, {{128, 191}, {192, 255}, {0, 63}}},
        {"master alpha offset -1 takes 64 levels off alpha", 0, 3, 6, -1.0, 3, {{255, 191}, {64, 0}, {100, 36}}},
        {"master contrast of the luminance at +1 doubles the contrast",
         0,
         1,
         2,
         1.0,
         0,
         {{64, 0}, {128, 128}, {191, 254}}},
        {"master contrast at -1 halves it", 0, 1, 2, -1.0, 2, {{0, 63}, {255, 191}, {128, 127}}},
        {"shadow offset lifts black, not white", 1, 3, 2, 1.0, 0, {{0, 63}, {255, 255}, {254, 254}}},
        {"highlight offset -1 lowers white, not black", 3, 3, 2, -1.0, 1, {{255, 191}, {0, 0}, {1, 0}}},
        {"master gain of blue at +1 steepens the middle", 0, 2, 5, 1.0, 2, {{128, 128}, {255, 255}, {0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new filter for each case keeps the other sliders at 0, so the expected levels come
        // from one slider alone.
        cFSFCCorrect filter(nullptr);
        filter.Slider(c.group, c.operation, c.slider)->SetValue(c.value);
        cRGBABlock image(3, 1);
        for (int32_t p = 0; p < 3; ++p) {
            const uint8_t v = uint8_t(c.probes[p].in);
            // For alpha the colour bytes equal the alpha, which is premultiplied white, so no
            // colour exceeds its alpha. The colour cases use opaque greys, where the table's
            // output can be read straight from the pixel.
            image.At(p, 0) = c.channel == 3 ? cRGBAPixel{v, v, v, v} : Opaque(v, v, v);
        }
        const auto result = RenderedInPlace(filter, image);
        for (int32_t p = 0; p < 3; ++p) {
            SCOPED_TRACE(c.probes[p].in);
            const cRGBAPixel out = result->At(p, 0);
            const uint8_t channels[4] = {out.r, out.g, out.b, out.a};
            EXPECT_NEAR(channels[c.channel], c.probes[p].out, 1);
            // Table holds the values of the last render, so this check has to follow
            // RenderedInPlace. Testing both pixel and table separates a wrongly built table from
            // one that is wrongly applied.
            EXPECT_NEAR(filter.Table(c.channel)[c.probes[p].in], c.probes[p].out, 1);
        }
    }

    // All sliders at 0: every table is the identity or one level below it.
    cFSFCCorrect filter(nullptr);
    // The returned image is dropped on purpose; the render is needed because it builds the tables
    // read below.
    RenderedInPlace(filter, *GreyRamp());
    for (int32_t channel = 0; channel < 4; ++channel)
        for (int32_t i = 0; i < 256; ++i) {
            EXPECT_LE(filter.Table(channel)[i], i);
            EXPECT_GE(filter.Table(channel)[i], i - 1);
        }

    // The tonal range decides what counts as shadow: with the shadows ending at 0.25 a mid grey is no longer lifted.
    filter.Slider(1, 3, 2)->SetValue(1.0);
    // Level 80 is 80 / 255 = 0.31 of the range. It lies inside the default shadows, which end at
    // 0.5, but outside shadows that end at 0.25, about level 64. The offset slider stays at 1 for
    // both renders, so the range alone accounts for the difference.
    const int32_t lifted = RenderedPixel(filter, Opaque(80, 80, 80)).r;
    filter.Range()->SetValue(nFilterStack::cSMHRange{0.0, 0.25, 0.75, 1.0});
    const int32_t narrowed = RenderedPixel(filter, Opaque(80, 80, 80)).r;
    EXPECT_GT(lifted, 85);
    EXPECT_LE(narrowed, 80);

    // Reset puts every slider and the range back.
    filter.Reset();
    EXPECT_EQ(filter.Slider(1, 3, 2)->Value(), 0.0);
    EXPECT_EQ(filter.Range()->Value(), (nFilterStack::cSMHRange{0.0, 0.5, 0.5, 1.0}));
}

// A profile running straight from (0, y0) to (1, y1). (0, 1) is the identity, (1, 0) inverts, and
// equal ends hold the curve at a constant.
cProfile LineProfile(double y0, double y1) {
    cProfile profile;
    profile.SetPoint(0, cProfilePoint{0.0, y0});
    profile.SetPoint(1, cProfilePoint{1.0, y1});
    return profile;
}

TEST(ToneFilters, CurvesRemapChannelsOrHueSaturationLightness) {
    cRGBABlock opaque(23, 17);
    // The last argument asks for opaque pixels, which the exact comparison below relies on.
    nEngineTest::FillRandom(opaque, 77, true);

    // Straight channel curves: opaque pixels come back exactly.
    cFSFCurves filter(nullptr);
    EXPECT_TRUE(ImagesWithin(*RenderedInPlace(filter, opaque), opaque, 0));

    // The red curve falling from 1 to 0 inverts red; the curve is read at (i + 1) / 256.
    filter.Curve(0)->SetValue(LineProfile(1.0, 0.0));
    const auto ramp = RenderedInPlace(filter, *GreyRamp());
    for (int32_t i = 0; i < 256; i += 15) {
        // Two truncations: the curve value is first cut to 16 bits, then scaled to 8. For i = 0
        // that is 65535 x 255 / 256, cut to 65279, then 254.004, cut to 254; for i = 255 the curve
        // has reached 0. Steps of 15 hit both ends, since 255 = 15 x 17.
        const double expected = std::trunc(std::trunc(65535.0 * (1.0 - (i + 1) / 256.0)) * 255.0 / 65535.0);
        EXPECT_NEAR(ramp->At(i, 0).r, expected, 1) << i;
        // Exact, as the green curve is still straight and must not be affected by the red one.
        EXPECT_EQ(ramp->At(i, 0).g, i);
    }
    // The alpha curve of the other mode does nothing.
    filter.Curve(0)->SetValue(LineProfile(0.0, 1.0));
    // Curve 7 is the alpha of the hue, saturation and lightness mode, while this filter is still
    // in channel mode, where alpha belongs to curve 3. Held at 0 it would wipe out the pixel if it
    // were read.
    filter.Curve(7)->SetValue(LineProfile(0.0, 0.0));
    cRGBABlock half(1, 1);
    half.At(0, 0) = nEngineTest::Premultiply(200, 100, 40, 128);
    EXPECT_EQ(RenderedInPlace(filter, half)->At(0, 0).a, 128);
    filter.Curve(3)->SetValue(LineProfile(0.0, 0.0));
    // The colour bytes have to reach 0 along with alpha, because premultiplied colour cannot be
    // larger than its alpha.
    EXPECT_EQ(RenderedInPlace(filter, half)->At(0, 0), (cRGBAPixel{0, 0, 0, 0}));

    // Hue, saturation and lightness: a hue curve held at 0.5 turns saturated colours to cyan.
    cFSFCurves hsl(nullptr);
    // Mode 1 switches from curves 0 to 3 to curves 4 to 7.
    hsl.Mode()->SetValue(1);
    // Hue is a fraction of a full turn, so 0.5 is 180 degrees, cyan, whatever the input hue.
    // Saturation and lightness stay on straight curves, which is why (200, 100, 100) becomes (100,
    // 200, 200) and not a fully saturated cyan.
    hsl.Curve(4)->SetValue(LineProfile(0.5, 0.5));
    const struct {
        cRGBAPixel in, out;
    } turns[] = {{Opaque(255, 0, 0), Opaque(0, 255, 255)},
                 {Opaque(0, 0, 255), Opaque(0, 255, 255)},
                 {Opaque(200, 100, 100), Opaque(100, 200, 200)}};
    for (const auto& t : turns) {
        const cRGBAPixel out = RenderedPixel(hsl, t.in);
        EXPECT_NEAR(out.r, t.out.r, 2) << nEngineTest::Describe(out);
        EXPECT_NEAR(out.g, t.out.g, 2) << nEngineTest::Describe(out);
        EXPECT_NEAR(out.b, t.out.b, 2) << nEngineTest::Describe(out);
    }
    // Straight curves in this mode move hues by a degree at most.
    cFSFCurves straight(nullptr);
    straight.Mode()->SetValue(1);
    const cRGBAPixel turned = RenderedPixel(straight, Opaque(255, 0, 0));
    EXPECT_GE(turned.r, 254);
    // Near pure red one degree of hue is 255 / 60 = 4.25 levels of green, so 5 is the limit for a
    // shift of one degree.
    EXPECT_LE(turned.g, 5);

    // Reset straightens every curve but keeps the mode.
    hsl.Reset();
    EXPECT_EQ(hsl.Mode()->Value(), 1);
    // The reference profile is built with the same name, so a difference in name cannot decide the
    // comparison; what is tested is whether the curve is the default one again.
    EXPECT_FALSE(hsl.Curve(4)->Value().Differs(cProfile(hsl.Curve(4)->Value().GetName())));
}

// For grey 100 and gain 100 the screen is 255 - 155 x 155 / 255 = 160.8, so 161. With gain 50 the
// copy is 50 and the result 255 - 155 x 205 / 255 = 130.4, so 130, whether the tint is applied to
// the small copy or after scaling. Gain 0 screens with black, which changes nothing.
TEST(ToneFilters, BloomScreensABlurredTintedCopyOverTheAdjustedFrame) {
    // Uniform opaque greys: the blurred copy equals the frame, so the result is the screen of the frame and its tinted
    // copy: 255 - (255 - v) (255 - g) / 255 with g = v x gain.
    struct {
        const char* name;
        int32_t grey;
        double reduction, gain;
        int32_t out;
    } cases[] = {
        {"full size, gain 100", 100, 1, 100, 161},
        {"half size, gain 50 (the tint on the small copy)", 100, 2, 50, 130},
        {"full size, gain 50 (the tint after scaling)", 100, 1, 50, 130},
        {"gain 0 leaves the frame", 100, 3, 0, 100},
        {"white stays white", 255, 1, 100, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cFSFBloom filter(nullptr);
        filter.Value(4)->SetValue(c.reduction);
        // Values 5 to 7 are the red, green and blue gains; equal gains keep the glow grey, so one
        // expected level serves for red and blue alike.
        for (int32_t i = 5; i < 8; ++i)
            filter.Value(i)->SetValue(c.gain);
        cRGBABlock image(32, 24);
        // Multiplying by 0x010101 repeats the level in the three colour bytes: 100 gives
        // 0xFF646464. As the bytes are equal, their order does not matter.
        const uint32_t grey = 0xFF000000u | uint32_t(c.grey) * 0x010101u;
        image.Fill(&grey);
        const auto result = RenderedInPlace(filter, image);
        // Two opposite corners and the centre. The blur keeps its default radii here, so a kernel
        // that drew in black from beyond the edge would show as darker corners.
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{16, 12}, std::pair{31, 23}}) {
            EXPECT_NEAR(result->At(x, y).r, c.out, 1) << x << "," << y;
            EXPECT_NEAR(result->At(x, y).b, c.out, 1) << x << "," << y;
            EXPECT_EQ(result->At(x, y).a, 255);
        }
    }

    // Brightness +100 offsets by 254: every level but 0 becomes 255, 0 becomes 254; with gains 0 that is all.
    cFSFBloom bright(nullptr);
    bright.Value(0)->SetValue(100);
    for (int32_t i = 5; i < 8; ++i)
        bright.Value(i)->SetValue(0);
    // The sum is clamped: 0 + 254 stays 254, while 10 + 254 = 264 is held at 255.
    EXPECT_EQ(RenderedPixel(bright, Opaque(0, 10, 200)), Opaque(254, 255, 255));

    // A blur radius of 0 on either axis means no blur at all.
    cRGBABlock pattern(40, 30);
    // Random content is needed here, since on a uniform image a blur would leave no trace and the
    // comparisons would prove nothing.
    nEngineTest::FillRandom(pattern, 3, true);
    cFSFBloom flat(nullptr);
    flat.Value(2)->SetValue(0);
    flat.Value(3)->SetValue(0);
    cFSFBloom oneAxis(nullptr);
    // Sets just the x radius to 0 and leaves y at its default; the result must still equal the one
    // with both at 0.
    oneAxis.Value(2)->SetValue(0);
    cFSFBloom blurred(nullptr);
    EXPECT_TRUE(ImagesWithin(*RenderedInPlace(oneAxis, pattern), *RenderedInPlace(flat, pattern), 0));
    // Guards the check above: if the default filter did not blur, or its glow were invisible, the
    // images would match and the zero-radius test would pass without meaning.
    EXPECT_FALSE(ImagesWithin(*RenderedInPlace(blurred, pattern), *RenderedInPlace(flat, pattern), 0));
}

} // namespace
