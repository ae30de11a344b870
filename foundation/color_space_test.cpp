/*
 * Checks the colour conversions against hand-worked tables, then against each other by converting
 * a grid of colours there and back. The tables concentrate on sector edges, greys, hues beyond one
 * turn and inputs out of range. Outputs start from values outside 0 to 1, so a channel that is
 * never written fails its comparison.
 */
#include "foundation/color_space.h"

#include <gtest/gtest.h>

#include <cmath>

#include "foundation/internal/numeric_test_support.h"

namespace {

struct cRGB {
    double r, g, b;
};

TEST(ColorSpaceTest, HueChannelWrapsOnceAndFollowsTheRamp) {
    struct cCase {
        double hue, expected;
    };
    // m1 = 0.2, m2 = 0.8.
    const cCase cases[] = {
        {0.0, 0.2},   {30.0, 0.5},  {60.0, 0.8},  {179.0, 0.8},  {180.0, 0.8}, {210.0, 0.5},
        {240.0, 0.2}, {359.0, 0.2}, {390.0, 0.5}, {-330.0, 0.5}, {-30.0, 0.2}, {750.0, 0.2},
    };
    for (const cCase& c : cases)
        EXPECT_NEAR(HueChannel(0.2, 0.8, c.hue), c.expected, kTolerance) << c.hue;
}

TEST(ColorSpaceTest, HSLToRGBGivesThePrimariesAndGreys) {
    struct cCase {
        double h, s, l;
        cRGB expected;
    };
    // For h = 0.5, s = 1, l = 0.25 the extremes are 0 and 0.5, and the channels are taken at 300,
    // 180 and 60 degrees, giving 0, 0.5 and 0.5. The last case has no saturation, so its hue of
    // 0.7 must not matter.
    const cCase cases[] = {
        {0.0, 1.0, 0.5, {1.0, 0.0, 0.0}},       {1.0 / 3.0, 1.0, 0.5, {0.0, 1.0, 0.0}},
        {2.0 / 3.0, 1.0, 0.5, {0.0, 0.0, 1.0}}, {1.0 / 6.0, 1.0, 0.5, {1.0, 1.0, 0.0}},
        {0.5, 1.0, 0.25, {0.0, 0.5, 0.5}},      {0.0, 0.5, 0.75, {0.875, 0.625, 0.625}},
        {0.7, 0.0, 0.3, {0.3, 0.3, 0.3}},
    };
    for (const cCase& c : cases) {
        cRGB out{-1, -1, -1};
        HSLToRGB(c.h, c.s, c.l, &out.r, &out.g, &out.b);
        EXPECT_NEAR(out.r, c.expected.r, kTolerance) << c.h << " " << c.s << " " << c.l;
        EXPECT_NEAR(out.g, c.expected.g, kTolerance) << c.h << " " << c.s << " " << c.l;
        EXPECT_NEAR(out.b, c.expected.b, kTolerance) << c.h << " " << c.s << " " << c.l;
    }
}

TEST(ColorSpaceTest, HSVToRGBCoversEverySector) {
    struct cCase {
        double h, s, v;
        cRGB expected;
    };
    // Odd twelfths fall in the middle of the six sectors, where the rising or falling channel is
    // 0.5. A hue of 1 must wrap to sector 0, and 1.5 to sector 3. For 0.25, 0.5, 0.8 the sector is
    // 1 and the fraction 0.5, so q = 0.6 and p = 0.4.
    const cCase cases[] = {
        {0.0, 1.0, 1.0, {1.0, 0.0, 0.0}},      {1.0, 1.0, 1.0, {1.0, 0.0, 0.0}},
        {1.0 / 12, 1.0, 1.0, {1.0, 0.5, 0.0}}, {3.0 / 12, 1.0, 1.0, {0.5, 1.0, 0.0}},
        {5.0 / 12, 1.0, 1.0, {0.0, 1.0, 0.5}}, {7.0 / 12, 1.0, 1.0, {0.0, 0.5, 1.0}},
        {9.0 / 12, 1.0, 1.0, {0.5, 0.0, 1.0}}, {11.0 / 12, 1.0, 1.0, {1.0, 0.0, 0.5}},
        {0.25, 0.5, 0.8, {0.6, 0.8, 0.4}},     {0.4, 0.0, 0.7, {0.7, 0.7, 0.7}},
        {1.5, 1.0, 1.0, {0.0, 1.0, 1.0}},
    };
    for (const cCase& c : cases) {
        cRGB out{-1, -1, -1};
        HSVToRGB(c.h, c.s, c.v, &out.r, &out.g, &out.b);
        EXPECT_NEAR(out.r, c.expected.r, kTolerance) << c.h;
        EXPECT_NEAR(out.g, c.expected.g, kTolerance) << c.h;
        EXPECT_NEAR(out.b, c.expected.b, kTolerance) << c.h;
    }
}

TEST(ColorSpaceTest, HSVToRGBWritesNothingForANegativeOrInvalidHue) {
    // Infinity passes the test for a non-negative sector and is stopped only by the finiteness
    // test; NaN already fails the first comparison.
    for (double hue : {-0.1, -1.0, -1e300, double(NAN), double(INFINITY)}) {
        // The values are compared exactly, since the outputs must be untouched and not merely
        // close.
        cRGB out{-1, -2, -3};
        HSVToRGB(hue, 1.0, 1.0, &out.r, &out.g, &out.b);
        EXPECT_EQ(out.r, -1.0) << hue;
        EXPECT_EQ(out.g, -2.0) << hue;
        EXPECT_EQ(out.b, -3.0) << hue;
    }
}

TEST(ColorSpaceTest, RGBToHSLFindsHueAndReportsGreys) {
    struct cCase {
        cRGB in;
        double h, s, l;
        int32_t result;
    };
    // For (0.875, 0.625, 0.625) the lightness is 0.75, so the saturation is 0.25 / (2 - 1.5) =
    // 0.5. This covers the upper branch of the denominator, and (0, 0.5, 0.5) the lower one.
    const cCase cases[] = {
        {{0.5, 0.5, 0.5}, 0.0, 0.0, 0.5, 1},        {{0.0, 0.0, 0.0}, 0.0, 0.0, 0.0, 1},
        {{1.0, 1.0, 1.0}, 0.0, 0.0, 1.0, 1},        {{1.0, 0.0, 0.0}, 0.0, 1.0, 0.5, 0},
        {{0.0, 1.0, 0.0}, 1.0 / 3, 1.0, 0.5, 0},    {{0.0, 0.0, 1.0}, 2.0 / 3, 1.0, 0.5, 0},
        {{1.0, 0.0, 0.5}, 11.0 / 12, 1.0, 0.5, 0}, // negative h' wraps round
        {{0.875, 0.625, 0.625}, 0.0, 0.5, 0.75, 0}, {{0.0, 0.5, 0.5}, 0.5, 1.0, 0.25, 0},
    };
    for (const cCase& c : cases) {
        double h = -1, s = -1, l = -1;
        EXPECT_EQ(RGBToHSL(c.in.r, c.in.g, c.in.b, &h, &s, &l), c.result);
        EXPECT_NEAR(h, c.h, kTolerance) << c.in.r << " " << c.in.g << " " << c.in.b;
        EXPECT_NEAR(s, c.s, kTolerance) << c.in.r << " " << c.in.g << " " << c.in.b;
        EXPECT_NEAR(l, c.l, kTolerance) << c.in.r << " " << c.in.g << " " << c.in.b;
    }
}

TEST(ColorSpaceTest, RGBToHSLSurvivesAVanishingDenominator) {
    // Out-of-range inputs whose extremes sum to zero (or to two) would divide by zero.
    double h, s, l;
    // The extremes -0.5 and 0.5 give lightness 0 and the denominator mx + mn = 0. The second call
    // has extremes 0.5 and 1.5, so 2 - mx - mn vanishes instead. Both still count as colours and
    // return 0.
    EXPECT_EQ(RGBToHSL(-0.5, 0.5, 0.0, &h, &s, &l), 0);
    EXPECT_TRUE(std::isfinite(s));
    EXPECT_EQ(RGBToHSL(1.5, 0.5, 1.0, &h, &s, &l), 0);
    EXPECT_TRUE(std::isfinite(s));
}

TEST(ColorSpaceTest, RGBToHSVClampsAndFindsHue) {
    struct cCase {
        cRGB in;
        double h, s, v;
        bool result;
    };
    // The first input clamps to pure red before its hue is computed. For (0.6, 0.8, 0.4) green is
    // largest, so the hue is -0.2 * 60 / 0.4 + 120 = 90 degrees, a quarter turn.
    const cCase cases[] = {
        {{1.2, -0.1, 0.0}, 0.0, 1.0, 1.0, true},    {{0.0, 0.0, 0.0}, 0.0, 0.0, 0.0, false},
        {{0.3, 0.3, 0.3}, 0.0, 0.0, 0.3, false},    {{0.0, 1.0, 0.0}, 1.0 / 3, 1.0, 1.0, true},
        {{0.0, 0.0, 1.0}, 2.0 / 3, 1.0, 1.0, true}, {{1.0, 0.0, 0.5}, 11.0 / 12, 1.0, 1.0, true},
        {{0.6, 0.8, 0.4}, 0.25, 0.5, 0.8, true},
    };
    for (const cCase& c : cases) {
        double h = -1, s = -1, v = -1;
        EXPECT_EQ(RGBToHSV(c.in.r, c.in.g, c.in.b, &h, &s, &v), c.result);
        EXPECT_NEAR(h, c.h, kTolerance) << c.in.r << " " << c.in.g << " " << c.in.b;
        EXPECT_NEAR(s, c.s, kTolerance) << c.in.r << " " << c.in.g << " " << c.in.b;
        EXPECT_NEAR(v, c.v, kTolerance) << c.in.r << " " << c.in.g << " " << c.in.b;
    }
}

TEST(ColorSpaceTest, ConversionsRoundTripOverAGrid) {
    for (int ri = 0; ri <= 8; ++ri) {
        for (int gi = 0; gi <= 8; ++gi) {
            for (int bi = 0; bi <= 8; ++bi) {
                // Eighths are exact in binary, so greys and ties for the largest channel compare
                // equal without rounding. The 729 colours include black, white and all the
                // primaries.
                const cRGB in{ri / 8.0, gi / 8.0, bi / 8.0};
                double h, s, x;
                cRGB out{-1, -1, -1};
                RGBToHSL(in.r, in.g, in.b, &h, &s, &x);
                HSLToRGB(h, s, x, &out.r, &out.g, &out.b);
                EXPECT_NEAR(out.r, in.r, 1e-9);
                EXPECT_NEAR(out.g, in.g, 1e-9);
                EXPECT_NEAR(out.b, in.b, 1e-9);
                // Without this reset, the second half could pass on the results of the first.
                out = {-1, -1, -1};
                RGBToHSV(in.r, in.g, in.b, &h, &s, &x);
                HSVToRGB(h, s, x, &out.r, &out.g, &out.b);
                EXPECT_NEAR(out.r, in.r, 1e-9);
                EXPECT_NEAR(out.g, in.g, 1e-9);
                EXPECT_NEAR(out.b, in.b, 1e-9);
            }
        }
    }
}

} // namespace
