// The colour replacer engines: their edge cases, then seeded images against references worked out pixel by pixel in
// double precision (the basic replacer from the distance to the match colour, the hue replacer through a hexcone
// HSL conversion of its own), and the same bytes from one worker and all.
#include "effects/engines/color_replacer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "effects/engines/internal/engine_test_support.h"
#include "image/rgba_block.h"

namespace {

cRGBAPixel BasicReplacerReference(cRGBAPixel p, cRGBAPixel replacement, cRGBAPixel match, int32_t tolerance,
                                  int32_t softness) {
    if (p.a == 0)
        return cRGBAPixel{};
    auto straight = [&](uint8_t c) { return p.a == 255 ? double(c) : std::floor(c * 255.0 / p.a); };
    const double s[3] = {straight(p.b), straight(p.g), straight(p.r)};
    const double target[3] = {double(replacement.b), double(replacement.g), double(replacement.r)};
    const double d2 = std::pow(s[0] - match.b, 2) + std::pow(s[1] - match.g, 2) + std::pow(s[2] - match.r, 2);
    const double t2 = double(tolerance) * tolerance;
    double w;
    if (d2 == 0 || (softness == 0 && d2 <= t2))
        w = 256;
    else if (d2 > t2)
        return p;
    else
        w = std::min(256.0, std::floor(std::floor(std::sqrt(t2 - d2)) * 256.0 / softness));
    uint8_t out[3];
    for (int32_t c = 0; c < 3; ++c) {
        const double moved = s[c] + std::trunc((target[c] - s[c]) * w / 256.0);
        out[c] = uint8_t(p.a == 255 ? moved : std::floor(moved * p.a / 255.0 + 0.5));
    }
    return cRGBAPixel{out[0], out[1], out[2], p.a};
}

cRGBAPixel HueReplacerReference(cRGBAPixel p, const int32_t table[360], bool outside, double hueShift,
                                double saturationShift, double lightnessShift) {
    double h, s, l;
    if (p.a == 0 || !nEngineTest::ReferenceToHSL(p.r / 255.0, p.g / 255.0, p.b / 255.0, h, s, l))
        return p;
    const int32_t weight = table[int32_t(h * 359.0)];
    const double u = outside ? 1.0 - weight / 359.0 : weight / 359.0;
    double r, g, b;
    nEngineTest::ReferenceFromHSL(h + u * hueShift / 359.0, std::clamp(s + u * saturationShift / 255.0, 0.0, 1.0),
                                  std::clamp(l + u * lightnessShift / 255.0, 0.0, 1.0), r, g, b);
    return cRGBAPixel{nEngineTest::ReferenceByte(b), nEngineTest::ReferenceByte(g), nEngineTest::ReferenceByte(r), p.a};
}

TEST(ColorReplacerEngine, BasicEdgeCases) {
    const cRGBAPixel match = ArgbPixel(0xFF646464);
    const cRGBAPixel replacement = ArgbPixel(0xFFC83200);
    struct {
        const char* name;
        uint32_t in;
        int32_t tolerance, softness;
        uint32_t out;
    } cases[] = {
        // Tolerance 0: only the match colour changes, fully, whatever the softness.
        {"tolerance 0, match", 0xFF646464, 0, 50, 0xFFC83200},
        {"tolerance 0, one off", 0xFF646465, 0, 50, 0xFF646465},
        {"tolerance 0, hard", 0xFF646464, 0, 0, 0xFFC83200},
        // Tolerance 20, softness 10: full down to about 17.3 from the match, 204 at 18, 153 at 19, nothing from 20.
        {"soft, distance 17", 0xFF756464, 20, 10, 0xFFC83200},
        {"soft, distance 18", 0xFF766464, 20, 10, 0xFFB73D15},
        {"soft, distance 19", 0xFF776464, 20, 10, 0xFFA74729},
        {"soft, distance 20", 0xFF786464, 20, 10, 0xFF786464},
        // Without softness the whole sphere, its surface included, is replaced.
        {"hard, distance 20", 0xFF786464, 20, 0, 0xFFC83200},
        {"hard, distance 21", 0xFF796464, 20, 0, 0xFF796464},
        // Half transparent with the match as straight colour: keeps its alpha, takes the replacement premultiplied.
        {"half transparent", 0x33141414, 0, 0, 0x33280A00},
        {"transparent", 0x00000000, 255, 0, 0x00000000},
    };
    for (const auto& c : cases) {
        cRGBABlock source(1, 1);
        source.At(0, 0) = ArgbPixel(c.in);
        cRGBABlock destination(1, 1);
        nRender8::RenderColorReplacerBasic(&destination, &source, replacement, match, c.tolerance, c.softness);
        EXPECT_EQ(nEngineTest::Describe(destination.At(0, 0)), nEngineTest::Describe(ArgbPixel(c.out))) << c.name;
        EXPECT_EQ(
            nEngineTest::Describe(BasicReplacerReference(source.At(0, 0), replacement, match, c.tolerance, c.softness)),
            nEngineTest::Describe(ArgbPixel(c.out)))
            << c.name;
    }
}

TEST(ColorReplacerEngine, HueEdgeCases) {
    const cColorChannelRange inactive{0.3, 0.5, 0.5, 0.7, false};
    const cColorChannelRange cyan{0.3, 0.5, 0.5, 0.7, true};
    struct {
        const char* name;
        uint32_t in;
        cColorChannelRange band;
        bool outside;
        double hue, saturation, lightness;
        uint32_t out;
    } cases[] = {
        // An inactive band with the outside flag off: every chromatic pixel gets the full shifts.
        {"inactive, a third round", 0xFFFF0000, inactive, false, 359.0 / 3.0, 0, 0, 0xFF00FF00},
        {"inactive, a third back", 0xFFFF0000, inactive, false, -359.0 / 3.0, 0, 0, 0xFF0000FF},
        {"inactive, darker", 0xFFFF0000, inactive, false, 0, 0, -127.5, 0xFF000000},
        {"inactive, outside", 0xFFFF0000, inactive, true, 359.0 / 3.0, 0, 0, 0xFFFF0000},
        // Inside the band's core the shifts apply fully; far outside it not at all; the outside flag swaps that.
        {"cyan core", 0xFF00FFFF, cyan, false, 0, -255, 0, 0xFF7F7F7F},
        {"red outside the band", 0xFFFF0000, cyan, false, 0, -255, 0, 0xFFFF0000},
        {"red, outside flag", 0xFFFF0000, cyan, true, 0, -255, 0, 0xFF7F7F7F},
        // A hue past the end of the circle comes out right.
        {"past the end", 0xFF0000FF, inactive, false, 359.0 / 3.0 * 2.0, 0, 0, 0xFF00FF00},
        // Grey and transparent pixels are copied.
        {"grey", 0xFF808080, inactive, false, 100, 100, 100, 0xFF808080},
        {"transparent", 0x00000000, inactive, false, 100, 100, 100, 0x00000000},
        // Alpha is kept as it is (the caller passes straight colour).
        {"alpha kept", 0x40FF0000, inactive, false, 359.0 / 3.0, 0, 0, 0x4000FF00},
    };
    for (const auto& c : cases) {
        cRGBABlock source(1, 1);
        source.At(0, 0) = ArgbPixel(c.in);
        cRGBABlock destination(1, 1);
        nRender8::RenderColorReplacer(&destination, &source, c.band, c.outside, c.hue, c.saturation, c.lightness);
        EXPECT_EQ(nEngineTest::Describe(destination.At(0, 0)), nEngineTest::Describe(ArgbPixel(c.out))) << c.name;
    }
}

TEST(ColorReplacerEngine, HueRoundTripLowersAChannelAtMostOne) {
    // All shifts 0: every chromatic pixel goes to HSL and back; the way back truncates, so a channel may come out
    // one level lower, never higher, and never lower by more.
    cRGBABlock source(64, 64);
    for (int32_t i = 0; i < 64 * 64; ++i)
        source.Pixels()[i] = ArgbPixel(0xFF000000 | uint32_t(i) * 4099u % 0x1000000u);
    cRGBABlock destination(64, 64);
    nRender8::RenderColorReplacer(&destination, &source, cColorChannelRange{}, false, 0, 0, 0);
    int32_t lowered = 0;
    for (int32_t i = 0; i < 64 * 64; ++i) {
        const cRGBAPixel in = source.Pixels()[i];
        const cRGBAPixel out = destination.Pixels()[i];
        const int32_t d[3] = {in.b - out.b, in.g - out.g, in.r - out.r};
        for (int32_t v : d) {
            ASSERT_TRUE(v == 0 || v == 1) << nEngineTest::Describe(in) << " -> " << nEngineTest::Describe(out);
            lowered += v;
        }
        ASSERT_EQ(out.a, 255);
    }
    EXPECT_GT(lowered, 0);
}

TEST(ColorReplacerEngine, MatchTheReferencesWithOneWorkerAndAll) {
    struct {
        int32_t width, height;
        uint32_t colour;
        int32_t tolerance, softness;
        cColorChannelRange band;
        bool outside;
        double hue, saturation, lightness;
    } cases[] = {
        {1, 1, 0xFF808080, 100, 20, {0.3, 0.5, 0.5, 0.7, true}, false, 30, 20, -10},
        {33, 7, 0xFF20C040, 150, 60, {0.9, 0.95, 0.05, 0.1, true}, true, -200, -100, 60},
        {301, 157, 0xFFFF0000, 200, 255, {0.1, 0.2, 0.6, 0.65, true}, false, 359, 255, 255},
        {129, 130, 0xFF0000FF, 255, 1, {0.0, 0.0, 1.0, 1.0, false}, false, 50, -255, -255},
    };
    uint32_t seed = 40;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " seed " << seed);
        cRGBABlock source(c.width, c.height);
        nEngineTest::FillRandom(source, seed++);
        int32_t table[360];
        c.band.BuildHueTable(table);
        cRGBABlock basicExpected(c.width, c.height);
        cRGBABlock hueExpected(c.width, c.height);
        const cRGBAPixel replacement = ArgbPixel(0xFF102030);
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t x = 0; x < c.width; ++x) {
                basicExpected.At(x, y) =
                    BasicReplacerReference(source.At(x, y), replacement, ArgbPixel(c.colour), c.tolerance, c.softness);
                hueExpected.At(x, y) =
                    HueReplacerReference(source.At(x, y), table, c.outside, c.hue, c.saturation, c.lightness);
            }
        cRGBABlock basicAll(c.width, c.height);
        cRGBABlock hueAll(c.width, c.height);
        nRender8::RenderColorReplacerBasic(&basicAll, &source, replacement, ArgbPixel(c.colour), c.tolerance,
                                           c.softness);
        nRender8::RenderColorReplacer(&hueAll, &source, c.band, c.outside, c.hue, c.saturation, c.lightness);
        EXPECT_TRUE(nEngineTest::ImagesWithin(basicAll, basicExpected, 1));
        EXPECT_TRUE(nEngineTest::ImagesWithin(hueAll, hueExpected, 1));
        cRGBABlock basicOne(c.width, c.height);
        cRGBABlock hueOne(c.width, c.height);
        {
            nEngineTest::cWorkers workers(1);
            nRender8::RenderColorReplacerBasic(&basicOne, &source, replacement, ArgbPixel(c.colour), c.tolerance,
                                               c.softness);
            nRender8::RenderColorReplacer(&hueOne, &source, c.band, c.outside, c.hue, c.saturation, c.lightness);
        }
        EXPECT_TRUE(nEngineTest::ImagesWithin(basicOne, basicAll, 0));
        EXPECT_TRUE(nEngineTest::ImagesWithin(hueOne, hueAll, 0));
    }
}

} // namespace
