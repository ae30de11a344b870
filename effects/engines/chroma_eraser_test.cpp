// The chroma eraser engine: its edge cases, then seeded images against a reference worked out pixel by pixel in
// double precision through a hexcone HSL conversion of its own.
#include "effects/engines/chroma_eraser.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "effects/engines/internal/engine_test_support.h"
#include "image/rgba_block.h"

namespace {

cRGBAPixel EraserReference(cRGBAPixel p, const cColorChannelRange& band, bool invert) {
    double h, s, l;
    if (p.a == 0 && p.r == 0 && p.g == 0 && p.b == 0)
        return p;
    if (!nEngineTest::ReferenceToHSL(p.r / 255.0, p.g / 255.0, p.b / 255.0, h, s, l))
        return p;
    int32_t table[360];
    band.BuildHueTable(table);
    const int32_t weight = invert ? 359 - table[int32_t(h * 359.0)] : table[int32_t(h * 359.0)];
    double r, g, b;
    nEngineTest::ReferenceFromHSL(h, (1.0 - weight / 359.0) * s, l, r, g, b);
    return cRGBAPixel{nEngineTest::ReferenceByte(b), nEngineTest::ReferenceByte(g), nEngineTest::ReferenceByte(r), p.a};
}

// The saturation of a straight colour, 0 .. 1.
double EraserSaturation(cRGBAPixel p) {
    double h, s, l;
    nEngineTest::ReferenceToHSL(p.r / 255.0, p.g / 255.0, p.b / 255.0, h, s, l);
    return s;
}

TEST(ChromaEraserEngine, EdgeCases) {
    const cColorChannelRange cyan{0.3, 0.5, 0.5, 0.7, true};
    const cColorChannelRange inactive{0.3, 0.5, 0.5, 0.7, false};
    // Opaque pixels of hue 0.4 and 0.2 at full saturation and lightness 0.5.
    double r, g, b;
    nEngineTest::ReferenceFromHSL(0.4, 1.0, 0.5, r, g, b);
    const cRGBAPixel hue04{nEngineTest::ReferenceByte(b), nEngineTest::ReferenceByte(g), nEngineTest::ReferenceByte(r),
                           255};
    nEngineTest::ReferenceFromHSL(0.2, 1.0, 0.5, r, g, b);
    const cRGBAPixel hue02{nEngineTest::ReferenceByte(b), nEngineTest::ReferenceByte(g), nEngineTest::ReferenceByte(r),
                           255};
    struct {
        const char* name;
        cRGBAPixel in;
        cColorChannelRange band;
        bool invert;
        // The saturation the result keeps, as a fraction of the source's (within 1 %).
        double kept;
        // The alpha of the result.
        uint8_t alpha;
    } cases[] = {
        {"transparent", ArgbPixel(0x00000000), cyan, false, 1.0, 0},
        {"grey", ArgbPixel(0xFF808080), cyan, false, 1.0, 255},
        // The default band: cyan becomes grey, hue 0.4 keeps about half its saturation, hue 0.2 all of it.
        {"cyan", ArgbPixel(0xFF00FFFF), cyan, false, 0.0, 255},
        {"hue 0.4", hue04, cyan, false, 0.5, 255},
        {"hue 0.2", hue02, cyan, false, 1.0, 255},
        // An inactive band greys every chromatic pixel; inverted it keeps every saturation.
        {"inactive", hue02, inactive, false, 0.0, 255},
        {"inactive inverted", hue02, inactive, true, 1.0, 255},
        {"inverted band, cyan", ArgbPixel(0xFF00FFFF), cyan, true, 1.0, 255},
        {"inverted band, hue 0.2", hue02, cyan, true, 0.0, 255},
        // Alpha is never changed.
        {"alpha kept", ArgbPixel(0x4000FFFF), cyan, false, 0.0, 0x40},
    };
    for (const auto& c : cases) {
        cRGBABlock image(1, 1);
        image.At(0, 0) = c.in;
        nRender8::RenderChromaEraser(&image, &image, c.band, c.invert);
        const cRGBAPixel out = image.At(0, 0);
        EXPECT_EQ(out.a, c.alpha) << c.name;
        if (c.in.a == 0) {
            EXPECT_EQ(out, cRGBAPixel{}) << c.name;
            continue;
        }
        const double before = EraserSaturation(c.in);
        if (before == 0.0) {
            EXPECT_EQ(out, c.in) << c.name;
            continue;
        }
        EXPECT_NEAR(EraserSaturation(out) / before, c.kept, 0.01) << c.name << ": " << nEngineTest::Describe(out);
        EXPECT_EQ(out, EraserReference(c.in, c.band, c.invert)) << c.name;
    }
    // Cyan turns into the grey of its lightness, truncated: 0.5 x 255 is 127.
    cRGBABlock image(1, 1);
    image.At(0, 0) = ArgbPixel(0xFF00FFFF);
    nRender8::RenderChromaEraser(&image, &image, cyan, false);
    EXPECT_EQ(image.At(0, 0), ArgbPixel(0xFF7F7F7F));
}

TEST(ChromaEraserEngine, OutsideTheBandAChannelMayDropOne) {
    // Every chromatic pixel outside the band still goes to HSL and back; the way back truncates.
    const cColorChannelRange narrow{0.5, 0.5, 0.5, 0.5, true};
    cRGBABlock source(64, 64);
    for (int32_t i = 0; i < 64 * 64; ++i)
        source.Pixels()[i] = ArgbPixel(0xFF000000 | uint32_t(i) * 4099u % 0x1000000u);
    cRGBABlock destination(64, 64);
    nRender8::RenderChromaEraser(&destination, &source, narrow, false);
    int32_t lowered = 0;
    for (int32_t i = 0; i < 64 * 64; ++i) {
        const cRGBAPixel in = source.Pixels()[i];
        const cRGBAPixel out = destination.Pixels()[i];
        const int32_t d[3] = {in.b - out.b, in.g - out.g, in.r - out.r};
        for (int32_t v : d) {
            ASSERT_TRUE(v == 0 || v == 1) << nEngineTest::Describe(in) << " -> " << nEngineTest::Describe(out);
            lowered += v;
        }
    }
    EXPECT_GT(lowered, 0);
}

TEST(ChromaEraserEngine, MatchesTheReference) {
    struct {
        int32_t width, height;
        cColorChannelRange band;
        bool invert;
    } cases[] = {
        {1, 1, {0.3, 0.5, 0.5, 0.7, true}, false},     {31, 17, {0.3, 0.5, 0.5, 0.7, true}, true},
        {64, 64, {0.9, 0.95, 0.05, 0.1, true}, false}, {100, 3, {0.0, 0.1, 0.9, 1.0, true}, false},
        {50, 50, {0.2, 0.2, 0.4, 0.6, false}, true},
    };
    uint32_t seed = 70;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " seed " << seed);
        cRGBABlock source(c.width, c.height);
        nEngineTest::FillRandom(source, seed++);
        cRGBABlock expected(c.width, c.height);
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t x = 0; x < c.width; ++x)
                expected.At(x, y) = EraserReference(source.At(x, y), c.band, c.invert);
        cRGBABlock destination(c.width, c.height);
        nRender8::RenderChromaEraser(&destination, &source, c.band, c.invert);
        EXPECT_TRUE(nEngineTest::ImagesWithin(destination, expected, 1));
        // In place, as its callers run it.
        nRender8::RenderChromaEraser(&source, &source, c.band, c.invert);
        EXPECT_TRUE(nEngineTest::ImagesWithin(source, destination, 0));
    }
}

} // namespace
