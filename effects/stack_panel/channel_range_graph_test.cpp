/*
 * Checks the graph functions by their results: ramp colours, single pixels of small images, picked
 * handles, moved positions, field texts and wheel turns. The drawing tests paint a ramp first and
 * then the band or the cover on the same image, as the later layers need something beneath them.
 * Sizes and positions are chosen so that the expected columns and rows can be worked out by hand.
 * Tables of cases print the failing input with the mismatch.
 */
#include "effects/stack_panel/channel_range_graph.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "image/rgba_block.h"

namespace {

using namespace nFilterStack;

// Packs a pixel as 0xAARRGGBB, so it compares directly with the colour constants.
uint32_t ArgbAt(const cRGBABlock& image, int32_t x, int32_t y) {
    const cRGBAPixel p = image.At(x, y);
    return (uint32_t(p.a) << 24) | (uint32_t(p.r) << 16) | (uint32_t(p.g) << 8) | uint32_t(p.b);
}

// Fills the fields without the setters, so no position is stopped or pushed while the range is
// being set up.
cColorChannelRange Range(double s0, double t0, double t1, double s1, bool active = true) {
    cColorChannelRange r;
    r.softnessIn = s0;
    r.toleranceIn = t0;
    r.toleranceOut = t1;
    r.softnessOut = s1;
    r.active = active;
    return r;
}

TEST(ChannelRangeGraphTest, RampColoursAtBothEnds) {
    struct cCase {
        eChannelRamp ramp;
        int32_t j;
        uint32_t expected;
    } const cases[] = {
        {eChannelRamp::kGrey, 0, 0xFF000000},       {eChannelRamp::kGrey, 255, 0xFFFFFFFF},
        {eChannelRamp::kGrey, 128, 0xFF808080},     {eChannelRamp::kRed, 255, 0xFFFF0000},
        {eChannelRamp::kGreen, 255, 0xFF00FF00},    {eChannelRamp::kBlue, 255, 0xFF0000FF},
        {eChannelRamp::kU, 0, 0xFF7FAC00},          {eChannelRamp::kU, 128, 0xFF7F8180},
        {eChannelRamp::kV, 0, 0xFF00DA7E},          {eChannelRamp::kV, 128, 0xFF80807E},
        {eChannelRamp::kSaturation, 0, 0xFF808080}, {eChannelRamp::kSaturation, 128, 0xFFC04040},
        {eChannelRamp::kHue, 0, 0xFFD82626},
    };
    // With a count of 256 the ramp value equals j. For kU at 128 the green is 172 - 43 = 129, or
    // 0x81; for kV it is 218 - 89.5, truncated to 128.
    for (const cCase& c : cases)
        EXPECT_EQ(ChannelRampColor(c.ramp, c.j, 256), c.expected) << int(c.ramp) << " " << c.j;
}

TEST(ChannelRangeGraphTest, RampStaysInsideTheImageAndTheGivenRows) {
    cRGBABlock image(10, 6);
    // 50 is clamped to the width of 10, yet the ramp starts at column 4, so its positions 6 to 9
    // fall off the right edge. Column 9 shows position 5: 5 * 256 / 10 = 128, or 0x80.
    DrawChannelRamp(&image, eChannelRamp::kRed, 4, 2, 50, 3);
    EXPECT_EQ(ArgbAt(image, 3, 2), 0u);         // left of the start column
    EXPECT_EQ(ArgbAt(image, 4, 1), 0u);         // above the first row
    EXPECT_EQ(ArgbAt(image, 4, 2), 0xFF000000); // ramp position 0 of the clamped count (10)
    EXPECT_EQ(ArgbAt(image, 9, 4), 0xFF800000); // position 5 of 10
    EXPECT_EQ(ArgbAt(image, 9, 5), 0u);         // past the three rows
}

TEST(ChannelRangeGraphTest, BandIsATrapezoidWithSoftnessAndToleranceBars) {
    for (int32_t scale : {1, 2, 3}) {
        cRGBABlock image(100, 17);
        DrawChannelRamp(&image, eChannelRamp::kGrey, 0, 0, 100, 17);
        // Column 10 lies left of the whole band, so its ramp colour has to survive the drawing.
        const uint32_t untouched = ArgbAt(image, 10, 8);
        DrawChannelBand(&image, Range(0.2, 0.4, 0.6, 0.8), scale);
        EXPECT_EQ(ArgbAt(image, 20, 8), 0xFFFFFF00) << scale; // softness in
        EXPECT_EQ(ArgbAt(image, 80, 8), 0xFFFFFF00) << scale; // softness out
        EXPECT_EQ(ArgbAt(image, 40, 8), 0xFF00FFFF) << scale; // tolerance in
        EXPECT_EQ(ArgbAt(image, 60, 3), 0xFF00FFFF) << scale; // tolerance out
        EXPECT_EQ(ArgbAt(image, 50, 0), 0xFFFFFFFF) << scale; // the flat top
        // At scale 1 the flat top covers only row 0, and row 1 must still match row 2, as a ramp
        // column has one colour all the way down.
        EXPECT_EQ(ArgbAt(image, 50, 1), scale >= 2 ? 0xFFFFFFFF : ArgbAt(image, 50, 2)) << scale;
        // The rising edge runs from (20, 16) to (40, 0), so its middle is (30, 8).
        EXPECT_EQ(ArgbAt(image, 30, 8), 0xFFFFFFFF) << scale; // halfway up the rising edge
        EXPECT_EQ(ArgbAt(image, 10, 8), untouched) << scale;
        // A thicker line widens the bars by the same pixels.
        EXPECT_EQ(ArgbAt(image, 21, 8) == 0xFFFFFF00, scale >= 2) << scale;
        // Scale 2 widens column 20 to 20..21, and only scale 3 reaches back to 19.
        EXPECT_EQ(ArgbAt(image, 19, 8) == 0xFFFFFF00, scale >= 3) << scale;
    }
}

TEST(ChannelRangeGraphTest, DisabledGraphIsDarkened) {
    cRGBABlock image(8, 4);
    DrawChannelRamp(&image, eChannelRamp::kGrey, 0, 0, 8, 4);
    // The last column is the brightest, 7 * 256 / 8 = 224; column 0 is black and could not get
    // darker.
    const cRGBAPixel before = image.At(7, 0);
    DarkenChannelGraph(&image);
    const cRGBAPixel after = image.At(7, 0);
    EXPECT_LT(after.r, before.r);
    EXPECT_EQ(after.a, 255);
    EXPECT_EQ(after.r, after.g);
}

TEST(ChannelRangeGraphTest, PressPicksTheNearestHandle) {
    struct cCase {
        cColorChannelRange range;
        int32_t x;
        int32_t handle;
    } const cases[] = {
        // Coinciding tolerances: the side of the pointer decides.
        {Range(0.2, 0.5, 0.5, 0.9), 110, kChannelToleranceOut},
        {Range(0.2, 0.5, 0.5, 0.9), 90, kChannelToleranceIn},
        {Range(0.2, 0.5, 0.5, 0.9), 100, kChannelToleranceOut},
        {Range(0.2, 0.4, 0.6, 0.8), 38, kChannelSoftnessIn},
        {Range(0.2, 0.4, 0.6, 0.8), 78, kChannelToleranceIn},
        {Range(0.2, 0.4, 0.6, 0.8), 118, kChannelToleranceOut},
        {Range(0.2, 0.4, 0.6, 0.8), 150, kChannelSoftnessOut},
        {Range(0.2, 0.4, 0.6, 0.8), 199, kChannelSoftnessOut},
        {Range(0.2, 0.4, 0.6, 0.8), 0, kChannelSoftnessIn},
        // Everything in one place: a tie goes to tolerance in, never to softness out.
        {Range(0.5, 0.5, 0.5, 0.5), 80, kChannelToleranceIn},
    };
    // On a width of 200 the positions 0.2, 0.4, 0.6 and 0.8 are columns 40, 80, 120 and 160. A
    // press at 150 is 30 from tolerance out but 10 from softness out, which therefore replaces the
    // first pick.
    for (const cCase& c : cases)
        EXPECT_EQ(PickChannelHandle(c.range, c.x, 200), c.handle) << c.x;
}

TEST(ChannelRangeGraphTest, PositionsMoveThroughTheOrderingSetters) {
    // One range is carried through all the steps, so each expectation builds on the moves before
    // it.
    cColorChannelRange r = Range(0.3, 0.5, 0.5, 0.7);
    SetChannelPosition(r, kChannelToleranceIn, 0.8); // stopped by tolerance out
    EXPECT_EQ(r, Range(0.3, 0.5, 0.5, 0.7));
    SetChannelPosition(r, kChannelToleranceIn, 0.1); // pushes softness in along
    EXPECT_EQ(r, Range(0.1, 0.1, 0.5, 0.7));
    // Passes softness out at 0.7 and pushes it along to 0.9.
    SetChannelPosition(r, kChannelToleranceOut, 0.9);
    EXPECT_EQ(r, Range(0.1, 0.1, 0.9, 0.9));
    // Softness out is stopped by tolerance out at 0.9 and pushes nothing.
    SetChannelPosition(r, kChannelSoftnessOut, 0.2);
    EXPECT_EQ(r, Range(0.1, 0.1, 0.9, 0.9));
    // 7 is no handle, so the range must stay unchanged.
    SetChannelPosition(r, 7, 0.0);
    EXPECT_EQ(r, Range(0.1, 0.1, 0.9, 0.9));
    EXPECT_EQ(ChannelPosition(r, kChannelToleranceOut), 0.9);
    EXPECT_EQ(ChannelPosition(r, -1), 0.0);
}

TEST(ChannelRangeGraphTest, FieldTextsInTheirUnits) {
    struct cCase {
        double position;
        bool hue;
        const char16_t* text;
    } const cases[] = {
        {0.5, false, u"127"}, {1.0, false, u"255"},          {128.0 / 255.0, false, u"128"},
        {1.0, true, u"0"},    {180.0 / 359.0, true, u"180"}, {-0.25, true, u"269"},
        {1.5, true, u"179"},
    };
    // 128 / 255 has to come back as 128 although the text truncates. The hue cases cover a full
    // turn, a negative position and one beyond 1: 1.5 leaves 0.5 * 359 = 179.5, shown as 179.
    for (const cCase& c : cases)
        EXPECT_EQ(ChannelFieldText(c.position, c.hue), cWString(c.text)) << c.position;
    EXPECT_DOUBLE_EQ(ChannelFieldValue(cWString(u"128"), false), 128.0 / 255.0);
    EXPECT_DOUBLE_EQ(ChannelFieldValue(cWString(u"359"), true), 1.0);
    EXPECT_DOUBLE_EQ(ChannelFieldValue(cWString(u"-35.9"), true), -0.1);
}

TEST(ChannelRangeGraphTest, WheelTurnRunsCounterClockwiseFromThreeOClock) {
    struct cCase {
        double x, y, turn;
    } const cases[] = {
        {50, 40, 0.0}, {40, 30, 0.25}, {30, 40, 0.5}, {40, 50, 0.75}, {50, 30, 0.125}, {50, 50, 0.875},
    };
    // y grows downwards, so (40, 30) is above the centre and a quarter turn, while (40, 50) is
    // three quarters.
    for (const cCase& c : cases)
        EXPECT_DOUBLE_EQ(HueWheelPointerTurn(c.x, c.y, 40, 40), c.turn) << c.x << "," << c.y;

    cColorChannelRange r = Range(0.1, 0.2, 0.3, 0.4);
    // Turning by 0.5 lifts every position above its old neighbour, so the result is right only if
    // the outer positions move before the inner ones.
    TurnChannelRange(r, 0.5);
    const double k = 359.0 / 360.0;
    EXPECT_DOUBLE_EQ(r.softnessIn, 0.1 * k + 0.5);
    EXPECT_DOUBLE_EQ(r.softnessOut, 0.4 * k + 0.5);
}

TEST(ChannelRangeGraphTest, HueWheelShowsHuesAroundAWhiteCentreAndTheBandsSpokes) {
    cRGBABlock image(81, 81);
    // The zeros for index and rows do not matter, since the wheel paints the whole image. Its
    // centre is (40, 40) and its radius 36, so the points sampled 30 pixels out lie inside the
    // disc.
    DrawChannelRamp(&image, eChannelRamp::kHueWheel, 0, 0, 0, 0);
    const auto rgb = [&](int32_t x, int32_t y) { return image.At(x, y); };
    // Red at three o'clock, green-yellow straight up (a quarter turn), cyan at nine o'clock: all darkened a little.
    EXPECT_GT(rgb(70, 40).r, 200);
    EXPECT_LT(rgb(70, 40).g, 40);
    EXPECT_GT(rgb(40, 10).g, 200);
    EXPECT_LT(rgb(40, 10).b, 40);
    EXPECT_GT(rgb(10, 40).b, 200);
    EXPECT_GT(rgb(10, 40).g, 200);
    EXPECT_LT(rgb(10, 40).r, 40);
    EXPECT_LT(rgb(70, 40).r, 255);
    EXPECT_GT(rgb(40, 40).r, 200); // the white centre
    EXPECT_GT(rgb(40, 40).b, 200);
    // The image is cleared first, so a corner the disc does not reach has just the cover's alpha.
    EXPECT_EQ(rgb(0, 0).a, 0x40); // outside the disc only the cover

    // Both tolerances sit at a quarter turn and share one white spoke upwards. The 359/360 scale
    // tilts the spokes by up to half a degree here, but the truncated end points still put them on
    // column 40 and row 40.
    DrawHueWheelBand(&image, Range(0.0, 0.25, 0.25, 0.5), 81);
    EXPECT_EQ(ArgbAt(image, 40, 20), 0xFFFFFFFF); // the tolerances straight up
    EXPECT_EQ(ArgbAt(image, 60, 40), 0xFF000000); // softness in at three o'clock
    EXPECT_EQ(ArgbAt(image, 20, 40), 0xFF000000); // softness out at nine o'clock
}

} // namespace
