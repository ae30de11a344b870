// The luma range engine: its edge cases, then seeded images against a per-pixel reference in doubles (luma from the
// real weights, straight colour and rescaling by division), within one unit.
#include "effects/engines/luma_range.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "effects/engines/internal/engine_test_support.h"
#include "image/rgba_block.h"

namespace {

// A smooth table: entry i is blue i, green i / 2, red 255 - i at alpha 200 (premultiplied shape does not matter to
// the engine, which copies entries as they are).
std::vector<cRGBAPixel> LumaTable() {
    std::vector<cRGBAPixel> table(256);
    // Neighbouring entries differ by at most 1 in each byte, so an index one off still gives a
    // result within the seeded test's tolerance.
    for (int32_t i = 0; i < 256; ++i)
        table[size_t(i)] = cRGBAPixel{uint8_t(i), uint8_t(i / 2), uint8_t(255 - i), 200};
    return table;
}

struct cLumaCase {
    const char* name;
    // Both pixel words read 0xAARRGGBB.
    uint32_t source;
    // Index source: 1 luma, 2 alpha, 3 red, 4 green, 5 blue; the cases expect any other number to
    // write nothing.
    int32_t channel;
    // When true the entry is copied with its own alpha; when false it is scaled to the source's
    // alpha and takes that alpha.
    bool keepTableAlpha;
    uint32_t expected;
};

TEST(LumaRange, EdgeCases) {
    const std::vector<cRGBAPixel> table = LumaTable();
    const uint32_t sentinel = 0x12345678;
    // The last case by hand: red 64 at alpha 128 gives floor(64 * 255 / 128) = 127; table[127] is
    // blue 127, green 63, red 128, and times 128 / 255 that becomes 63, 31, 64, or 0x80401F3F.
    const cLumaCase cases[] = {
        {"channel 0 leaves the destination", 0xFF808080, 0, false, sentinel},
        {"channel 6 leaves the destination", 0xFF808080, 6, true, sentinel},
        {"switch off: transparent stays transparent", 0x00000000, 1, false, 0x00000000},
        {"switch on: transparent takes table[0]", 0x00000000, 1, true, 0xC8FF0000},
        {"opaque white, luma: table[255]", 0xFFFFFFFF, 1, false, 0xC8007FFF},
        {"opaque black, luma: table[0]", 0xFF000000, 1, false, 0xC8FF0000},
        {"switch off, alpha 254 keeps 254 and scales the entry", 0xFEFEFEFE, 1, false, 0xFE007EFE},
        {"switch on, alpha 254 indexed by its premultiplied luma", 0xFEFEFEFE, 1, true, 0xC8017FFE},
        {"alpha channel", 0xFF102030, 2, false, 0xC8007FFF},
        {"red channel", 0xFF102030, 3, false, 0xC8EF0810},
        {"green channel", 0xFF102030, 4, false, 0xC8DF1020},
        {"blue channel", 0xFF102030, 5, false, 0xC8CF1830},
        {"switch off, half alpha: straight red indexes", 0x80400000, 3, false, 0x80401F3F},
    };
    for (const cLumaCase& c : cases) {
        SCOPED_TRACE(c.name);
        cRGBABlock source(1, 1);
        cRGBABlock destination(1, 1);
        source.At(0, 0) = ArgbPixel(c.source);
        // Filled beforehand so that an untouched destination can be told from one written with
        // transparent black.
        destination.At(0, 0) = ArgbPixel(sentinel);
        nRender8::RenderLumaRange(&source, &destination, c.channel, c.keepTableAlpha, table.data());
        EXPECT_EQ(nEngineTest::Describe(destination.At(0, 0)), nEngineTest::Describe(ArgbPixel(c.expected)));
    }
}

// Index by the real weights and straight colour, then scale the entry by alpha / 255, all in doubles.
cRGBAPixel LumaReference(cRGBAPixel s, int32_t channel, bool keep, const std::vector<cRGBAPixel>& table) {
    // Settled first, since the straight colour below divides by alpha.
    if (s.a == 0)
        return keep ? table[0] : cRGBAPixel{};
    double r = s.r, g = s.g, b = s.b;
    // Colour bytes must not exceed alpha here, or the quotient passes 255 and the index leaves the
    // table.
    if (!keep && s.a != 255) {
        r = std::floor(r * 255.0 / s.a);
        g = std::floor(g * 255.0 / s.a);
        b = std::floor(b * 255.0 / s.a);
    }
    // Ordered to match channels 1 to 5, hence the index channel - 1; other channels must not reach
    // this.
    const double values[] = {0.299 * r + 0.587 * g + 0.114 * b, double(s.a), r, g, b};
    const cRGBAPixel t = table[size_t(std::floor(values[channel - 1]))];
    if (keep || s.a == 255)
        return t;
    // The 1e-9 lifts products that rounding left just under a whole number, which floor would
    // otherwise drop by one.
    auto scale = [&](uint8_t c) { return uint8_t(std::floor(c * (s.a / 255.0) + 1e-9)); };
    return cRGBAPixel{scale(t.b), scale(t.g), scale(t.r), s.a};
}

TEST(LumaRange, MatchesTheReferenceOnSeededImages) {
    const std::vector<cRGBAPixel> table = LumaTable();
    for (int32_t channel = 1; channel <= 5; ++channel)
        for (bool keep : {false, true}) {
            SCOPED_TRACE("channel " + std::to_string(channel) + (keep ? " keeping table alpha" : ""));
            cRGBABlock source(61, 37);
            // Gives each of the ten combinations its own seed, 2 to 11.
            nEngineTest::FillRandom(source, uint32_t(channel * 2 + keep));
            cRGBABlock destination(61, 37);
            cRGBABlock expected(61, 37);
            nRender8::RenderLumaRange(&source, &destination, channel, keep, table.data());
            for (int32_t y = 0; y < source.Height(); ++y)
                for (int32_t x = 0; x < source.Width(); ++x)
                    expected.At(x, y) = LumaReference(source.At(x, y), channel, keep, table);
            EXPECT_TRUE(nEngineTest::ImagesWithin(destination, expected, 1));
        }
}

} // namespace
