/*
 * Checks RunColorFactory against an independent model written in C++. A source image with mixed
 * alphas goes through the three formulas, and the result is compared with FactoryReference, which
 * unpremultiplies the same source pixel, applies a lambda stating what the formulas should give,
 * and premultiplies again. The first test covers formula behaviour and the area outside the
 * source, the second the exactness of opaque bytes, and the third the refusals, their diagnostics
 * and the work limit.
 */
#include "effects/filters/color_factory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "image/rgba_block.h"

namespace {

// Straight colour in 0..1 as the formulas see it.
struct cFactoryColor {
    // Values may leave 0..1 here, as a formula's may; FactoryReference clamps them only on the way
    // back to bytes.
    double r, g, b, a;
};

// The source: every alpha kind (transparent, opaque, a half and the faintest) over columns of different colours.
void FillFactorySource(cRGBABlock& image) {
    // The index x + y shifts the alphas by one on each row, so a column meets different alphas. A
    // 9 x 5 image reaches x + y = 12 and uses all seven; a 4 x 3 image stops at 5 and uses the
    // first six.
    const uint8_t alphas[] = {0, 255, 128, 1, 200, 255, 77};
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x) {
            const uint8_t a = alphas[(x + y) % 7];
            // Premultiplied: each colour at most alpha.
            image.At(x, y) = cRGBAPixel{uint8_t(a * ((x * 37 + 11) % 256) / 255), uint8_t(a * ((y * 91 + 3) % 256) / 255),
                                        uint8_t(a * ((x * y * 13 + 200) % 256) / 255), a};
        }
}

// The reference pixel: straight colour read by division, the formula applied in doubles, bytes back by truncation
// and premultiplied by rounding to nearest.
cRGBAPixel FactoryReference(cRGBAPixel in, const std::function<cFactoryColor(cFactoryColor, int32_t, int32_t)>& formula,
                            int32_t x, int32_t y) {
    // Alpha 0 has no straight colour to recover, so the formula sees zeros and the division is
    // skipped. Otherwise the quotient is floored to a whole byte first: red 64 at alpha 128 gives
    // 127.5, which is read as 127 / 255.
    cFactoryColor c{0, 0, 0, 0};
    if (in.a != 0)
        c = {std::floor(in.r * 255.0 / in.a) / 255.0, std::floor(in.g * 255.0 / in.a) / 255.0,
             std::floor(in.b * 255.0 / in.a) / 255.0, in.a / 255.0};
    const cFactoryColor out = formula(c, x, y);
    // Clamping comes before the cast, so 2 becomes 255 and -1 becomes 0. Truncation makes 0.5 into
    // 127, not 128.
    auto byte = [](double v) { return int32_t(std::trunc(std::clamp(v, 0.0, 1.0) * 255.0)); };
    const int32_t a = byte(out.a);
    if (a == 0)
        return cRGBAPixel{0, 0, 0, 0};
    // Rounds where the step above truncates: straight 127 at alpha 128 is 63.75 and becomes 64,
    // the byte the example of 64 at alpha 128 started from.
    auto pre = [a](int32_t v) { return uint8_t(std::lround(v * a / 255.0)); };
    // The pixel's initialiser takes blue, green, red, alpha, the reverse of the colour order in
    // cFactoryColor.
    return cRGBAPixel{pre(byte(out.b)), pre(byte(out.g)), pre(byte(out.r)), uint8_t(a)};
}

// One row of the table: three formula texts and the same computation as a function of the straight
// colour and the pixel's place. The two must be changed together.
struct cFactoryCase {
    const char* name;
    const char16_t* start;
    const char16_t* row;
    const char16_t* pixel;
    std::function<cFactoryColor(cFactoryColor, int32_t, int32_t)> reference;
};

// Exact equality is asked for, so the reference has to follow the same rounding as the code under
// test, not just come close to it.
TEST(ColorFactory, EveryPixelIsTheFormulasResultOnItsStraightColour) {
    constexpr int32_t kW = 9;
    constexpr int32_t kH = 5;
    // The lambdas return unclamped results on purpose where the formula does, as in the out of
    // range case. In the left half case k is 4.5, so columns 0 to 4 turn red and 5 to 8 get red 0.
    const std::vector<cFactoryCase> cases = {
        {"unchanged", u"", u"", u"", [](cFactoryColor c, int32_t, int32_t) { return c; }},
        {"inverted", u"", u"", u"R = 1 - R; G = 1 - G; B = 1 - B",
         [](cFactoryColor c, int32_t, int32_t) { return cFactoryColor{1 - c.r, 1 - c.g, 1 - c.b, c.a}; }},
        {"half opacity", u"", u"", u"A = A * 0.5;",
         [](cFactoryColor c, int32_t, int32_t) { return cFactoryColor{c.r, c.g, c.b, c.a * 0.5}; }},
        {"transparent whatever the colour", u"", u"", u"A = 0; R = 1; G = 1;",
         [](cFactoryColor, int32_t, int32_t) { return cFactoryColor{1, 1, 0, 0}; }},
        {"out of range clamps", u"", u"", u"R = 2; G = -1; A = 5",
         [](cFactoryColor c, int32_t, int32_t) { return cFactoryColor{2, -1, c.b, 5}; }},
        {"opaque red on the left half", u"k = W / 2", u"", u"R = X < k; A = 1",
         [](cFactoryColor c, int32_t x, int32_t) { return cFactoryColor{x < kW / 2.0 ? 1.0 : 0.0, c.g, c.b, 1}; }},
        // Letters keep their values across rows and pixels: a row counter and a pixel counter.
        {"counters", u"c = 10; n = 0", u"c = c + 1", u"n += 1; G = c / 20; B = n / (W * H); A = 1",
         [](cFactoryColor c, int32_t x, int32_t y) {
             // The row formula runs before the row's first pixel, so c is already 11 on row 0. The
             // pixel formula increments n before using it, so pixel (0, 0) sees 1 and the last
             // one, (8, 4), sees 4 * 9 + 8 + 1 = 45, a blue of exactly 1. This holds only if
             // pixels are visited left to right and rows top to bottom.
             return cFactoryColor{c.r, (11 + y) / 20.0, (y * kW + x + 1) / double(kW * kH), 1};
         }},
        {"place and size", u"", u"", u"R = X / W; G = Y / H; B = (X + Y) % 2 ? 1 : 0; A = 1",
         [](cFactoryColor, int32_t x, int32_t y) {
             // The casts to double matter: integer division would give 0 for every x below kW,
             // while the formula yields a fraction.
             return cFactoryColor{x / double(kW), y / double(kH), (x + y) % 2 ? 1.0 : 0.0, 1};
         }},
        // Blank start and row formulas are harmless.
        {"blank formulas", u"  ", u"\t", u"B = 1 - B",
         [](cFactoryColor c, int32_t, int32_t) { return cFactoryColor{c.r, c.g, 1 - c.b, c.a}; }},
    };
    cRGBABlock source(kW, kH);
    FillFactorySource(source);
    for (const cFactoryCase& c : cases) {
        // A wider destination: pixels land at its own row length and the rest stays as it was.
        cRGBABlock destination(kW + 3, kH + 1);
        // A known non-zero colour fills the whole destination, so a write outside the 9 x 5 area
        // shows up as a difference.
        for (int32_t y = 0; y < destination.Height(); ++y)
            for (int32_t x = 0; x < destination.Width(); ++x)
                destination.At(x, y) = ArgbPixel(0x80402010u);
        const cColorFactoryOutcome outcome =
            RunColorFactory(source, destination, cWString(c.start), cWString(c.row), cWString(c.pixel));
        ASSERT_EQ(outcome.result, eColorFactoryResult::kDone) << c.name << ": " << outcome.diagnostics;
        for (int32_t y = 0; y < destination.Height(); ++y)
            for (int32_t x = 0; x < destination.Width(); ++x) {
                // The three extra columns and the extra row must still hold the fill colour. The
                // size test also keeps source.At from being called outside the source.
                const cRGBAPixel expected = x < kW && y < kH ? FactoryReference(source.At(x, y), c.reference, x, y)
                                                             : ArgbPixel(0x80402010u);
                const cRGBAPixel got = destination.At(x, y);
                ASSERT_EQ(got, expected) << c.name << " at " << x << "," << y << ": got " << int(got.r) << " "
                                         << int(got.g) << " " << int(got.b) << " " << int(got.a) << ", expected "
                                         << int(expected.r) << " " << int(expected.g) << " " << int(expected.b) << " "
                                         << int(expected.a);
            }
    }
}

// The assignment to q touches none of R, G, B and A, but makes the pixel formula non-blank, so it
// has to run. Each level x must then survive the trip through x / 255 and back; with truncation, a
// product even slightly below x would come out as x - 1.
TEST(ColorFactory, AFormulaThatLeavesTheColourAloneKeepsEveryOpaqueByte) {
    cRGBABlock ramp(256, 1);
    for (int32_t x = 0; x < 256; ++x)
        ramp.At(x, 0) = cRGBAPixel{uint8_t(x), uint8_t(255 - x), uint8_t(x), 255};
    cRGBABlock destination(256, 1);
    ASSERT_EQ(RunColorFactory(ramp, destination, cWString(), cWString(), cWString(u"q = 1")).result,
              eColorFactoryResult::kDone);
    // EXPECT rather than ASSERT lets the loop go on, so a failure lists all the levels that
    // changed.
    for (int32_t x = 0; x < 256; ++x)
        EXPECT_EQ(destination.At(x, 0), ramp.At(x, 0)) << x;
}

// Covers a refusal in each of the three formulas and both sides of the work limit. The limit is
// inclusive: a cost of exactly 88 runs with limit 88 and is refused with 87. A work refusal names
// no formula, so its index stays -1 and its diagnostics empty.
TEST(ColorFactory, FormulasThatDoNotCompileOrWouldRunTooLongAreRefusedAndChangeNothing) {
    struct cCase {
        const char16_t* start;
        const char16_t* row;
        const char16_t* pixel;
        int64_t limit;
        eColorFactoryResult result;
        int32_t formula;
        std::string diagnostics;
    };
    // The diagnostics are compared in full, line ends included, so rewording a compiler message
    // means editing this table.
    const std::vector<cCase> cases = {
        {u"", u"", u"R = (", kColorFactoryWorkLimit, eColorFactoryResult::kFormulaRefused, 2,
         "ERROR : EXPECTED literal, integer OR '('\n"},
        {u"", u"x = .5", u"R = 1", kColorFactoryWorkLimit, eColorFactoryResult::kFormulaRefused, 1,
         "ERROR : EXPECTED literal, integer OR '('\n"},
        {u"k = 1 k = 2", u"", u"R = 1", kColorFactoryWorkLimit, eColorFactoryResult::kFormulaRefused, 0,
         "EXPECTED ';', FOUND 'k'\nSYNTAX ERROR\n"},
        {u"", u"", u"system(\"rm -rf /\")", kColorFactoryWorkLimit, eColorFactoryResult::kFormulaRefused, 2,
         "ERROR : EXPECTED ASSIGNMENT, FOUND '('\n"},
        // 4 x 3 pixels of 7 instructions (R = R + 1 and END) are 84, plus END for each of 3 rows and for the start.
        {u"", u"", u"R = R + 1", 88, eColorFactoryResult::kDone, -1, ""},
        {u"", u"", u"R = R + 1", 87, eColorFactoryResult::kTooMuchWork, -1, ""},
    };
    cRGBABlock source(4, 3);
    FillFactorySource(source);
    for (const cCase& c : cases) {
        // A new block for each case keeps an earlier run's pixels out of the check below, which
        // counts on a fresh block reading as all zero.
        cRGBABlock destination(4, 3);
        const cColorFactoryOutcome outcome =
            RunColorFactory(source, destination, cWString(c.start), cWString(c.row), cWString(c.pixel), c.limit);
        EXPECT_EQ(outcome.result, c.result) << outcome.diagnostics;
        EXPECT_EQ(outcome.formula, c.formula);
        EXPECT_EQ(outcome.diagnostics, c.diagnostics);
        bool untouched = true;
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 4; ++x)
                untouched = untouched && destination.At(x, y) == cRGBAPixel{0, 0, 0, 0};
        // The source has pixels that are not transparent, so a run writes something.
        EXPECT_EQ(untouched, c.result != eColorFactoryResult::kDone);
    }
}

} // namespace
