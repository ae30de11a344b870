// The colour keyer engine: its edge cases, then seeded images against a reference worked out pixel by pixel in
// double precision from the distance of each straight colour to the key, and the same bytes from one worker and all.
#include "effects/engines/color_keyer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "effects/engines/internal/engine_test_support.h"
#include "image/rgba_block.h"

namespace {

// Works out f like the engine but in double precision, with std::floor where the engine's integer
// division or shift drops the fraction. For distance 12 with tolerance 10 and softness 10, d2 - t2
// is 44, its root 6 and f 153, so alpha 255 becomes 152.
cRGBAPixel KeyerReference(cRGBAPixel p, cRGBAPixel key, int32_t tolerance, int32_t softness, bool invert) {
    if (p.a == 0)
        return cRGBAPixel{};
    // The return for alpha 0 has to come first because this divides by alpha. A byte of 20 at
    // alpha 51 gives 100, which is how 0x33141414 meets a key of 0x64 in every channel.
    auto straight = [&](uint8_t c) { return p.a == 255 ? double(c) : std::floor(c * 255.0 / p.a); };
    const double d2 =
        std::pow(straight(p.r) - key.r, 2) + std::pow(straight(p.g) - key.g, 2) + std::pow(straight(p.b) - key.b, 2);
    const double t2 = double(tolerance) * tolerance;
    double f;
    if (d2 <= t2)
        f = invert ? 256 : 0;
    else if (d2 - t2 < double(softness) * softness)
        f = std::floor(std::floor(std::sqrt(d2 - t2)) * 256.0 / softness);
    else
        f = invert ? 0 : 256;
    // The two outer branches already swap 0 and 256 for invert, so only a pixel in the soft shell
    // is turned round here: 153 becomes 103.
    if (invert && d2 > t2 && d2 - t2 < double(softness) * softness)
        f = 256 - f;
    auto scale = [f](uint8_t c) { return uint8_t(std::floor(c * f / 256.0)); };
    return cRGBAPixel{scale(p.b), scale(p.g), scale(p.r), scale(p.a)};
}

// Checks the engine and KeyerReference against the same fixed outputs, so the seeded test below
// relies on a reference that is itself tied to known values.
TEST(ColorKeyerEngine, EdgeCases) {
    const cRGBAPixel key = ArgbPixel(0xFF646464);
    struct {
        const char* name;
        uint32_t in;
        cRGBAPixel key;
        int32_t tolerance, softness;
        bool invert;
        uint32_t out;
    } cases[] = {
        // Softness 0: a hard key, nothing fades.
        {"hard, inside", 0xFF6E6464, key, 10, 0, false, 0x00000000},
        {"hard, just outside", 0xFF6F6464, key, 10, 0, false, 0xFF6F6464},
        // Tolerance 10, softness 10: within 10 gone, at 12 a factor 6 x 256 / 10 = 153, from 15 on unchanged.
        {"defaults, distance 10", 0xFF646E64, key, 10, 10, false, 0x00000000},
        {"defaults, distance 12", 0xFF706464, key, 10, 10, false, 0x98423B3B},
        {"defaults, distance 15", 0xFF646473, key, 10, 10, false, 0xFF646473},
        {"defaults, distance 14 fades", 0xFF726464, key, 10, 10, false, 0xE5665959},
        // Half transparent with the key as its straight colour: removed, though its bytes differ from the key.
        {"half transparent key colour", 0x33141414, key, 0, 0, false, 0x00000000},
        // Inverted with nothing around the key: only the exact straight colour stays.
        {"inverted exact", 0xFF646464, key, 0, 0, true, 0xFF646464},
        {"inverted exact, half transparent", 0x33141414, key, 0, 0, true, 0x33141414},
        {"inverted one off", 0xFF646465, key, 0, 0, true, 0x00000000},
        {"inverted soft", 0xFF706464, key, 10, 10, true, 0x662D2828},
        // The key's alpha byte does not count.
        {"key alpha ignored", 0xFF646464, ArgbPixel(0x00646464), 5, 5, false, 0x00000000},
        {"transparent stays", 0x00000000, key, 0, 0, true, 0x00000000},
    };
    for (const auto& c : cases) {
        cRGBABlock source(1, 1);
        source.At(0, 0) = ArgbPixel(c.in);
        cRGBABlock destination(1, 1);
        nRender8::RenderColorKeyer(&destination, &source, c.key, c.tolerance, c.softness, c.invert);
        EXPECT_EQ(nEngineTest::Describe(destination.At(0, 0)), nEngineTest::Describe(ArgbPixel(c.out))) << c.name;
        EXPECT_EQ(KeyerReference(source.At(0, 0), c.key, c.tolerance, c.softness, c.invert), ArgbPixel(c.out))
            << c.name;
    }
}

// Renders each case with the default workers, with one worker and in place. The default run may
// differ from the reference by 1, while the other two runs must equal the default one.
TEST(ColorKeyerEngine, MatchesTheReferenceWithOneWorkerAndAll) {
    struct {
        int32_t width, height;
        uint32_t key;
        int32_t tolerance, softness;
        bool invert;
    } cases[] = {
        {1, 1, 0xFF000000, 0, 0, false},        {17, 3, 0xFF808080, 100, 60, false},
        {64, 65, 0xFF20C040, 80, 120, true},    {301, 157, 0xFFFF0000, 120, 90, false},
        {301, 157, 0xFF00FF00, 255, 255, true}, {5, 200, 0xFF0000FF, 0, 255, false},
    };
    // Raised after each case, so the six images are filled from seeds 10 to 15.
    uint32_t seed = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " tolerance " << c.tolerance << " softness "
                                        << c.softness << " invert " << c.invert);
        cRGBABlock source(c.width, c.height);
        nEngineTest::FillRandom(source, seed++);
        cRGBABlock expected(c.width, c.height);
        // The reference has to be worked out before the in-place run at the end, which overwrites
        // source.
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t x = 0; x < c.width; ++x)
                expected.At(x, y) =
                    KeyerReference(source.At(x, y), ArgbPixel(c.key), c.tolerance, c.softness, c.invert);
        cRGBABlock all(c.width, c.height);
        nRender8::RenderColorKeyer(&all, &source, ArgbPixel(c.key), c.tolerance, c.softness, c.invert);
        EXPECT_TRUE(nEngineTest::ImagesWithin(all, expected, 1));
        cRGBABlock one(c.width, c.height);
        {
            // The inner block ends the life of workers before the in-place render below.
            nEngineTest::cWorkers workers(1);
            nRender8::RenderColorKeyer(&one, &source, ArgbPixel(c.key), c.tolerance, c.softness, c.invert);
        }
        EXPECT_TRUE(nEngineTest::ImagesWithin(one, all, 0));
        // In place, as the filter may call it.
        nRender8::RenderColorKeyer(&source, &source, ArgbPixel(c.key), c.tolerance, c.softness, c.invert);
        // The image in all was rendered while source still held the input, so it serves as the
        // expected result now that source has been overwritten.
        EXPECT_TRUE(nEngineTest::ImagesWithin(source, all, 0));
    }
}

// Passes a destination one row shorter than the source, then a null source, and expects the marker
// to survive both calls.
TEST(ColorKeyerEngine, ImagesOfDifferentSizesAreLeftAlone) {
    cRGBABlock source(4, 4);
    nEngineTest::FillRandom(source, 3, true);
    cRGBABlock destination(4, 3);
    // The marker lies close to the black key: its squared distance is 1 + 4 + 9 = 14, far inside
    // tolerance 255, so a render that went ahead would clear it to zero and fail the check.
    const uint32_t marker = 0xFF010203;
    destination.Fill(&marker);
    nRender8::RenderColorKeyer(&destination, &source, ArgbPixel(0xFF000000), 255, 255, false);
    nRender8::RenderColorKeyer(&destination, nullptr, ArgbPixel(0xFF000000), 255, 255, false);
    // Row 2 is the last row of the shorter image.
    EXPECT_EQ(destination.At(2, 2), ArgbPixel(marker));
}

} // namespace
