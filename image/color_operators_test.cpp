/*
 * Pins the colour-model operators to exact bytes, first the shared helpers (HSV and HSL
 * conversion, the weighted move) and then the operators built on them. Further tests sweep
 * combinations of pixels and opacities for rules that hold in general: zero weight changes
 * nothing, the destination's alpha survives, and source channels above alpha behave as if capped.
 * The sweeps call the opacity forms through one function-pointer type, so those functions must
 * keep the same signature.
 */
#include "image/color_operators.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "image/internal/pixel_test_support.h"

namespace {

// Compares channel by channel, so a failure names the channel that differs as well as the case.
void ExpectPixel(cRGBAPixel got, cRGBAPixel want, const std::string& what) {
    EXPECT_EQ(got.r, want.r) << what;
    EXPECT_EQ(got.g, want.g) << what;
    EXPECT_EQ(got.b, want.b) << what;
    EXPECT_EQ(got.a, want.a) << what;
}

TEST(ColorOperators, HsvToRgbTable) {
    struct tCase {
        int h, s, v, r, g, b;
    };
    // The rows cover both ends of the hue range, sector edges, zero saturation and zero value. For
    // {60, 128, 200} the lowest channel is (1 - 128 / 255) * 200 = 99.6, rounded to 100.
    const std::vector<tCase> cases = {
        {0, 255, 255, 255, 0, 0},     {120, 255, 255, 0, 255, 0},  {240, 255, 255, 0, 0, 255},
        {360, 255, 255, 255, 0, 0},   {30, 255, 255, 255, 128, 0}, {60, 128, 200, 200, 200, 100},
        {300, 255, 255, 255, 0, 255}, {77, 0, 100, 100, 100, 100}, {200, 255, 0, 0, 0, 0},
    };
    for (const tCase& c : cases) {
        // Starting at -1 makes an output that is never written fail the comparison.
        int r = -1, g = -1, b = -1;
        HsvToRgb(c.h, c.s, c.v, &r, &g, &b);
        EXPECT_EQ(r, c.r) << c.h << "," << c.s << "," << c.v;
        EXPECT_EQ(g, c.g) << c.h << "," << c.s << "," << c.v;
        EXPECT_EQ(b, c.b) << c.h << "," << c.s << "," << c.v;
    }
}

TEST(ColorOperators, HslChannelSegmentsAndWrap) {
    struct tCase {
        double hue;
        int want;
    };
    // With bounds 0.2 and 0.8 the plateaus are 51 and 204. 21.25 is halfway up the rising ramp,
    // 0.5 * 255 = 127.5, rounded to 128; 127.5 is where the falling ramp starts, still at the full
    // 204.
    const std::vector<tCase> cases = {
        {21.25, 128}, {100.0, 204}, {200.0, 51}, {0.0, 51}, {127.5, 51 + 153},
    };
    for (const tCase& c : cases)
        EXPECT_EQ(HslChannel(0.2, 0.8, c.hue), c.want) << c.hue;
    // Hues outside the circle wrap by 255, not 360: 300 becomes 45 and -10 becomes 245.
    EXPECT_EQ(HslChannel(0.2, 0.8, 300.0), HslChannel(0.2, 0.8, 45.0));
    EXPECT_EQ(HslChannel(0.2, 0.8, -10.0), HslChannel(0.2, 0.8, 245.0));
    EXPECT_EQ(HslChannel(0.2, 0.8, -10.0), 51);
}

TEST(ColorOperators, BlendPixelTowardWeights) {
    const cRGBAPixel d = Px(128, 0, 255, 255);
    const cRGBAPixel r = Px(0, 255, 0, 255);
    // The two ends must be exact, with no rounding residue; the next lines check the rounding in
    // between.
    ExpectPixel(BlendPixelToward(r, d, 0), d, "k 0");
    ExpectPixel(BlendPixelToward(r, d, 255), r, "k 255");
    // For red, -128 * 253 / 255 is about -126.996, which rounds to -127 and leaves 1.
    ExpectPixel(BlendPixelToward(r, d, 253), Px(1, 253, 2, 255), "k 253");
    ExpectPixel(BlendPixelToward(Px(0, 0, 0, 255), Px(0, 0, 255, 255), 99), Px(0, 0, 156, 255), "k 99");
}

TEST(ColorOperators, ExactResults) {
    struct tCase {
        const char* what;
        // Each operation is stored as a callable, so forms with and without an opacity fit in one
        // table.
        std::function<cRGBAPixel()> op;
        cRGBAPixel want;
    };
    // In the light-source case saturation 127.5 and lightness 100 give bounds of 150 and 50. In
    // the translucent case 128 at alpha 128 straightens to 255, value 100 replaces it, and
    // premultiplying by 128 / 255 gives 50.
    const std::vector<tCase> cases = {
        // A grey source turns the destination grey at its own lightness.
        {"colorize grey source", [] { return ColorizePixel(Px(200, 100, 0, 255), Px(50, 50, 50, 255)); },
         Px(100, 100, 100, 255)},
        {"colorize red onto grey", [] { return ColorizePixel(Px(100, 100, 100, 255), Px(255, 0, 0, 255)); },
         Px(200, 0, 0, 255)},
        // Light source: saturation divides by 511 - min - max, giving 127.5 here.
        {"colorize light source", [] { return ColorizePixel(Px(100, 100, 100, 255), Px(255, 254, 254, 255)); },
         Px(150, 50, 50, 255)},
        // Grey source applies hue 0 with the destination's saturation and value; k = (254 * 255) >> 8 = 253.
        {"hue grey source", [] { return HuePixelWithOpacity(Px(0, 128, 255, 255), Px(7, 7, 7, 255), 254); },
         Px(253, 1, 2, 255)},
        {"saturation", [] { return SaturationPixel(Px(255, 128, 128, 255), Px(255, 0, 0, 255)); }, Px(255, 0, 0, 255)},
        {"saturation grey destination", [] { return SaturationPixel(Px(80, 80, 80, 255), Px(255, 0, 0, 255)); },
         Px(80, 80, 80, 255)},
        {"saturation grey translucent destination",
         [] { return SaturationPixelWithOpacity(Px(40, 40, 40, 128), Px(0, 255, 0, 255), 200); }, Px(40, 40, 40, 128)},
        {"value black source", [] { return ValuePixel(Px(200, 100, 50, 255), Px(0, 0, 0, 255)); }, Px(0, 0, 0, 255)},
        {"value grey source", [] { return ValuePixel(Px(255, 0, 0, 255), Px(100, 100, 100, 255)); },
         Px(100, 0, 0, 255)},
        // The result is premultiplied by the destination's alpha before the move.
        {"value translucent destination", [] { return ValuePixel(Px(128, 0, 0, 128), Px(100, 100, 100, 255)); },
         Px(50, 0, 0, 128)},
        // Opacity form: k = (100 * 255) >> 8 = 99, not 100.
        {"value with opacity", [] { return ValuePixelWithOpacity(Px(0, 0, 255, 255), Px(0, 0, 0, 255), 100); },
         Px(0, 0, 156, 255)},
    };
    for (const tCase& c : cases)
        ExpectPixel(c.op(), c.want, c.what);
}

TEST(ColorOperators, ZeroWeightAndAlphaKept) {
    // The last destination has alpha 3, where dividing the alpha out is at its coarsest.
    const std::vector<cRGBAPixel> dests = {Px(200, 100, 50, 255), Px(60, 20, 90, 128), Px(1, 0, 3, 3)};
    // With source alpha 1, (opacity * 1) >> 8 is 0 for each opacity used here, so that source
    // checks the zero weight from the other side.
    const std::vector<cRGBAPixel> srcs = {Px(255, 0, 0, 255), Px(10, 90, 40, 100), Px(0, 0, 0, 1)};
    using tOp = cRGBAPixel (*)(cRGBAPixel, cRGBAPixel, int32_t);
    const std::vector<tOp> ops = {ColorizePixelWithOpacity, HuePixelWithOpacity, SaturationPixelWithOpacity,
                                  ValuePixelWithOpacity};
    for (const cRGBAPixel& d : dests) {
        for (const cRGBAPixel& s : srcs) {
            for (size_t i = 0; i < ops.size(); ++i) {
                // Opacity 0 must return each byte of d unchanged, even though a full target colour
                // is computed on the way.
                ExpectPixel(ops[i](d, s, 0), d, "k 0, op " + std::to_string(i));
                for (int o : {1, 128, 254})
                    EXPECT_EQ(ops[i](d, s, o).a, d.a) << "op " << i << " opacity " << o;
            }
            // The forms without an opacity weight by the source alpha alone, up to the full 255,
            // and must keep the destination's alpha too.
            EXPECT_EQ(ColorizePixel(d, s).a, d.a);
            EXPECT_EQ(SaturationPixel(d, s).a, d.a);
            EXPECT_EQ(ValuePixel(d, s).a, d.a);
        }
    }
}

} // namespace

namespace {

// Source pixels whose colour bytes exceed their alpha (left by imports and some kernels) act as their channels
// capped at alpha in every colour-model operator; as destinations they never reach the colour models out of range.
TEST(ColorOperators, ChannelsAboveAlphaActAsCapped) {
    // A channel equal to its alpha straightens to exactly 255, the same value the operators give
    // to a channel above it, so both pixels must produce identical results.
    auto capped = [](cRGBAPixel p) {
        return Px(std::min(p.r, p.a), std::min(p.g, p.a), std::min(p.b, p.a), p.a);
    };
    // Covers alpha 1, where the excess is largest, two middling alphas, and alpha 0, where the
    // colour bytes must be ignored altogether.
    const std::vector<cRGBAPixel> loose = {Px(255, 255, 1, 1), Px(255, 0, 0, 128), Px(200, 250, 90, 100),
                                           Px(1, 2, 3, 0)};
    const std::vector<cRGBAPixel> others = {Px(200, 100, 50, 255), Px(60, 20, 90, 128), Px(0, 0, 0, 0)};
    using tOp = cRGBAPixel (*)(cRGBAPixel, cRGBAPixel, int32_t);
    const std::vector<tOp> ops = {ColorizePixelWithOpacity, HuePixelWithOpacity, SaturationPixelWithOpacity,
                                  ValuePixelWithOpacity};
    for (size_t i = 0; i < ops.size(); ++i) {
        for (const cRGBAPixel& l : loose) {
            for (const cRGBAPixel& o : others) {
                const std::string what = "op " + std::to_string(i);
                // Opacity 200 keeps the weight above zero for alphas 128 and 100, so a difference
                // in the straightened source colour would show in the result.
                ExpectPixel(ops[i](o, l, 200), ops[i](o, capped(l), 200), what + " loose source");
                // The destination's own bytes pass through where the operator keeps it, so only its alpha is fixed.
                EXPECT_EQ(ops[i](l, o, 200).a, l.a) << what << " loose destination";
            }
        }
    }
}

} // namespace
