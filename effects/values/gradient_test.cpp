/*
 * Checks cGradient by building small gradients, sampling or editing them, and comparing stops,
 * colours and pixels with worked values. The gradients come from preset numbers, from key lists
 * that Stored passes through cGradient::Load, or from the older range form that RangeFile writes
 * into a configuration held in memory. Colors and Pixels sample them into tables with one guard
 * entry past the count. The fixture installs its own pens before each test and puts the defaults
 * back afterwards, so stops that follow a pen have known colours. EvaluateTable refreshes those
 * colours itself, so a test that looks at a stop before sampling sees the colour from
 * construction.
 */
#include "effects/values/gradient.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/config_file.h"
#include "foundation/file.h"
#include "foundation/internal/text_test_support.h"

namespace {

const cWString kGradientSection(u"Effect");
// The guard values fill a table before sampling; an entry that still holds one was not written.
constexpr uint32_t kUntouchedColor = 0xDEADBEEF;
constexpr cRGBAPixel kUntouchedPixel = {1, 2, 3, 4};

// Takes the channels in reading order and packs them as the stops do, blue lowest: Rgb(10, 20, 30)
// is 0xFF0A141E. The cRGBAPixel initialisers in these tests run the other way, blue first, so the
// same colour is {30, 20, 10, 255} there.
uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255) {
    return a << 24 | r << 16 | g << 8 | b;
}

// Comparing the text instead of the number makes a failure show the four channels as hex pairs.
std::string Hex(uint32_t color) {
    char text[16];
    std::snprintf(text, sizeof(text), "%08X", color);
    return text;
}

using tKeys = std::vector<std::pair<const char16_t*, const char16_t*>>;

// Keys that are not listed take the defaults of Load: two stops in each list, all at position 0
// with midpoint 0.5. That is why a case that needs a real ramp has to set "PointC1 Pos" or
// "PointA1 Pos" to 1.
cGradient Stored(const tKeys& keys) {
    cConfigFile file;
    for (const auto& key : keys)
        file.SetString(kGradientSection, cWString(key.first), cWString(key.second));
    cGradient gradient;
    gradient.Load(file, kGradientSection, cWString(), cWString(u"Default"));
    return gradient;
}

// Returns count + 1 entries, the last being the guard that shows whether EvaluateTable wrote past
// count. The gradient is not const because sampling first updates its pen stops.
std::vector<uint32_t> Colors(cGradient& gradient, int32_t count) {
    std::vector<uint32_t> colors(size_t(count) + 1, kUntouchedColor);
    gradient.EvaluateTable(colors.data(), nullptr, count);
    return colors;
}

// The counterpart of Colors for the premultiplied table; passing null for the colours also
// exercises sampling with one table absent.
std::vector<cRGBAPixel> Pixels(cGradient& gradient, int32_t count) {
    std::vector<cRGBAPixel> pixels(size_t(count) + 1, kUntouchedPixel);
    gradient.EvaluateTable(nullptr, pixels.data(), count);
    return pixels;
}

// Pen colours the tests choose; the defaults come back afterwards.
class cTestPens : public nGradient::cPenColorHooks {
public:
    cRGBAPixel GetAPenColor() override { return a; }
    cRGBAPixel GetBPenColor() override { return b; }
    // Blue comes first here, so the A pen is Rgb(10, 20, 30) and the B pen below it Rgb(40, 50,
    // 60). Six different channel values make a swapped channel or a swapped pen show up.
    cRGBAPixel a = {30, 20, 10, 255};
    cRGBAPixel b = {60, 50, 40, 255};
};

// The hooks hold a pointer to mPens, a member of the test object, so TearDown has to take it out
// before that object is destroyed. Each test gets a new fixture, so pen colours changed in one
// test do not reach the next.
class GradientTest : public ::testing::Test {
protected:
    void SetUp() override { nGradient::InstallHooks(&mPens); }
    void TearDown() override { nGradient::InstallHooks(nullptr); }
    cTestPens mPens;
};

TEST_F(GradientTest, WhiteToBlackRunsFromOpaqueWhiteToOpaqueBlack) {
    cGradient gradient(3);
    // Entry 255 lies just short of position 1, yet it is fully black: the small remainder of white
    // is below one step and is cut off to 0.
    const std::vector<cRGBAPixel> pixels = Pixels(gradient, 256);
    EXPECT_EQ(pixels[0], (cRGBAPixel{255, 255, 255, 255}));
    EXPECT_EQ(pixels[255], (cRGBAPixel{0, 0, 0, 255}));
    EXPECT_EQ(pixels[256], kUntouchedPixel);
    // The middle of the segment is the plain average, each channel halved as an integer.
    EXPECT_EQ(Colors(gradient, 3)[1], Rgb(127, 127, 127));
}

TEST_F(GradientTest, ColoursBetweenStopsBlendTowardsTheirAverage) {
    // Each expected list ends with the guard colour, so its size less one is the number of entries
    // to sample. A new case must keep that last element, or its final real entry is taken for the
    // guard.
    struct cCase {
        const char* what;
        std::function<cGradient()> make;
        std::vector<uint32_t> expected;
    };
    const cCase cases[] = {
        // Red to blue: each half blends the stop's colour with the average (127, 0, 127).
        {"red to blue",
         [] { return cGradient(4); },
         {Rgb(255, 0, 0), Rgb(191, 0, 63), Rgb(127, 0, 127), Rgb(63, 0, 191), Rgb(0, 0, 255), kUntouchedColor}},
        // A midpoint of 0.25 moves the average to a quarter of the segment.
        {"midpoint 0.25",
         [] {
             // Nine entries step by 0.125. Entry 1 is halfway to the average, 127 / 2 = 63. Entry
             // 3, at 0.375, is (0.375 - 0.25) / 0.75 = 1/6 of the way from 127 to 255, which gives
             // 148.
             return Stored({{u"PointC1 Pos", u"1"},
                            {u"MPointC0 Pos", u"0.25"},
                            {u"PointC0 Color", u"0 0 0 255"},
                            {u"PointC1 Color", u"255 255 255 255"}});
         },
         {Rgb(0, 0, 0), Rgb(63, 63, 63), Rgb(127, 127, 127), Rgb(148, 148, 148), Rgb(169, 169, 169), Rgb(191, 191, 191),
          Rgb(212, 212, 212), Rgb(233, 233, 233), Rgb(255, 255, 255), kUntouchedColor}},
        // Midpoints of exactly 0 and 1 are moved just inside the segment.
        {"midpoint 0",
         [] {
             // Four entries lie at thirds. With the average reached almost at once, entry 1 is a
             // third of the way from 127 to 255: 127 + 128 / 3 gives 169. Entry 0 sits on the stop
             // itself and keeps 0.
             return Stored({{u"PointC1 Pos", u"1"},
                            {u"MPointC0 Pos", u"0"},
                            {u"PointC0 Color", u"0 0 0 255"},
                            {u"PointC1 Color", u"255 255 255 255"}});
         },
         {Rgb(0, 0, 0), Rgb(169, 169, 169), Rgb(212, 212, 212), Rgb(255, 255, 255), kUntouchedColor}},
        {"midpoint 1",
         [] {
             // Here nearly the whole segment runs from 0 to 127, so the thirds give 42 and 84, and
             // the jump to 255 comes at the last stop.
             return Stored({{u"PointC1 Pos", u"1"},
                            {u"MPointC0 Pos", u"1"},
                            {u"PointC0 Color", u"0 0 0 255"},
                            {u"PointC1 Color", u"255 255 255 255"}});
         },
         {Rgb(0, 0, 0), Rgb(42, 42, 42), Rgb(84, 84, 84), Rgb(255, 255, 255), kUntouchedColor}},
        // At a stop and beyond the last one the stored colour is given with its own alpha; between stops alpha
        // is 255.
        {"stored alpha",
         [] {
             // Five entries step by 0.25: entry 1 is the average of 0 and 100 with alpha 255,
             // entries 2 and 3 land on stops and show alphas 20 and 30, and entry 4 lies beyond
             // the last stop at 0.75.
             return Stored({{u"NumPC", u"3"},
                            {u"PointC1 Pos", u"0.5"},
                            {u"PointC2 Pos", u"0.75"},
                            {u"PointC0 Color", u"0 0 0 10"},
                            {u"PointC1 Color", u"100 100 100 20"},
                            {u"PointC2 Color", u"200 200 200 30"}});
         },
         {Rgb(0, 0, 0, 10), Rgb(50, 50, 50), Rgb(100, 100, 100, 20), Rgb(200, 200, 200, 30), Rgb(200, 200, 200, 30),
          kUntouchedColor}},
        // Before a first stop that lies after 0 its colour is given.
        {"late first stop",
         [] {
             // Entries 0 and 1 lie before the stop at 0.5 and entry 2 on it. Entry 3, at 0.75, is
             // the middle of the segment, so blue is 200 / 2 = 100.
             return Stored({{u"PointC0 Pos", u"0.5"},
                            {u"PointC1 Pos", u"1"},
                            {u"PointC0 Color", u"0 0 200 255"},
                            {u"PointC1 Color", u"0 0 0 255"}});
         },
         {Rgb(0, 0, 200), Rgb(0, 0, 200), Rgb(0, 0, 200), Rgb(0, 0, 100), Rgb(0, 0, 0), kUntouchedColor}},
    };
    for (const cCase& c : cases) {
        cGradient gradient = c.make();
        const std::vector<uint32_t> colors = Colors(gradient, int32_t(c.expected.size()) - 1);
        ASSERT_EQ(colors.size(), c.expected.size()) << c.what;
        // The loop runs over the guard as well, so a write past the count fails here.
        for (size_t i = 0; i < colors.size(); ++i)
            EXPECT_EQ(Hex(colors[i]), Hex(c.expected[i])) << c.what << " entry " << i;
    }
}

TEST_F(GradientTest, PositionsAdvanceByRepeatedSteps) {
    // Ten additions of 0.1 give 0.9999999999999999 in doubles, so with 11 entries the last blue is
    // 254. Computing each position as i / (count - 1) would reach 1 and give 255, which these
    // cases would reject. A count of 1 samples position 0 alone.
    struct cCase {
        int32_t count;
        int32_t entry;
        uint32_t expected;
    };
    // Red to blue. 255 steps of 1/255 add up to just below 1, so entry 255 of 256 still blends; 256 steps of
    // 1/256 reach 1 exactly.
    const cCase cases[] = {
        {2, 0, Rgb(255, 0, 0)},     {2, 1, Rgb(0, 0, 255)},     {1, 0, Rgb(255, 0, 0)},
        {256, 255, Rgb(0, 0, 254)}, {257, 256, Rgb(0, 0, 255)}, {11, 10, Rgb(0, 0, 254)},
    };
    for (const cCase& c : cases) {
        cGradient gradient(4);
        const std::vector<uint32_t> colors = Colors(gradient, c.count);
        EXPECT_EQ(Hex(colors[size_t(c.entry)]), Hex(c.expected)) << c.count << " entry " << c.entry;
        EXPECT_EQ(colors[size_t(c.count)], kUntouchedColor) << c.count;
    }
    cGradient gradient(4);
    uint32_t color = kUntouchedColor;
    cRGBAPixel pixel = kUntouchedPixel;
    // A count of 0 must write nothing, even with both tables given.
    gradient.EvaluateTable(&color, &pixel, 0);
    EXPECT_EQ(color, kUntouchedColor);
    EXPECT_EQ(pixel, kUntouchedPixel);
}

TEST_F(GradientTest, PixelsArePremultipliedByTheSampledOpacity) {
    // The colour's own alpha byte plays no part in the pixels.
    cGradient gradient = Stored({{u"PointC1 Pos", u"1"},
                                 {u"PointC0 Color", u"200 100 50 0"},
                                 {u"PointC1 Color", u"200 100 50 0"},
                                 {u"PointA1 Pos", u"1"},
                                 {u"PointA0 Alpha", u"0"},
                                 {u"PointA1 Alpha", u"255"}});
    // Opacities blend like colours, through the average 127 at the middle: a quarter of the way is
    // 127 / 2 = 63, three quarters is halfway from 127 to 255, 191.
    const int32_t opacities[] = {0, 63, 127, 191, 255};
    const std::vector<cRGBAPixel> pixels = Pixels(gradient, 5);
    for (int32_t i = 0; i < 5; ++i) {
        const int32_t a = opacities[i];
        // Opacity 63 over red 200, green 100 and blue 50 gives 49, 25 and 12. The blend before it
        // cuts fractions off, while the premultiplying rounds to nearest: 63 * 100 / 255 = 24.7
        // becomes 25.
        const cRGBAPixel expected = {uint8_t(std::lround(a * 50 / 255.0)), uint8_t(std::lround(a * 100 / 255.0)),
                                     uint8_t(std::lround(a * 200 / 255.0)), uint8_t(a)};
        EXPECT_EQ(pixels[size_t(i)], expected) << i;
    }
    EXPECT_EQ(pixels[5], kUntouchedPixel);

    // Every opacity and channel rounds a x c / 255.
    for (int32_t a = 0; a <= 255; a += 5) {
        cGradient flat = Stored({{u"PointC1 Pos", u"1"},
                                 {u"PointC0 Color", u"255 128 1 255"},
                                 {u"PointC1 Color", u"255 128 1 255"},
                                 {u"PointA1 Pos", u"1"}});
        // Both calls change existing stops. Had the second stop stayed at its default position 0,
        // a call for position 1 would lie beyond the last stop and do nothing.
        flat.SetOpacityStop(0, a);
        flat.SetOpacityStop(1, a);
        const cRGBAPixel pixel = Pixels(flat, 2)[0];
        EXPECT_EQ(pixel.r, std::lround(a * 255 / 255.0)) << a;
        EXPECT_EQ(pixel.g, std::lround(a * 128 / 255.0)) << a;
        // The channel of 1 shows the rounding most plainly: opacity 125 gives 0.49 and so 0,
        // opacity 130 gives 0.51 and so 1.
        EXPECT_EQ(pixel.b, std::lround(a * 1 / 255.0)) << a;
        EXPECT_EQ(pixel.a, a) << a;
    }
}

TEST_F(GradientTest, PenStopsFollowThePenColours) {
    // Fading out in the A pen: opaque at the start, nothing at all at the end.
    cGradient fade(2);
    std::vector<cRGBAPixel> pixels = Pixels(fade, 256);
    EXPECT_EQ(pixels[0], (cRGBAPixel{30, 20, 10, 255}));
    // The opacity left just before position 1 is a fraction below 1 and becomes 0, and
    // premultiplying by 0 clears the pen colour too.
    EXPECT_EQ(pixels[255], (cRGBAPixel{0, 0, 0, 0}));

    // The A pen at 0, 0.5 and 1, visible only in the middle.
    cGradient glow(9);
    // Three entries fall exactly on the stops at 0, 0.5 and 1.
    pixels = Pixels(glow, 3);
    EXPECT_EQ(pixels[0], (cRGBAPixel{0, 0, 0, 0}));
    EXPECT_EQ(pixels[1], (cRGBAPixel{30, 20, 10, 255}));
    EXPECT_EQ(pixels[2], (cRGBAPixel{0, 0, 0, 0}));

    // Stops of the B pen hold the A pen's colour until the first refresh, then follow the B pen without an edit.
    cGradient ramp(0);
    EXPECT_EQ(Hex(ramp.GetColorStop(1).color), Hex(Rgb(10, 20, 30)));
    EXPECT_EQ(Hex(Colors(ramp, 2)[1]), Hex(Rgb(40, 50, 60)));
    // Changing the fixture's pen is enough: the next sampling asks the hooks again, so nobody has
    // to notify the gradient.
    mPens.b = {0, 128, 0, 255};
    EXPECT_EQ(Hex(Colors(ramp, 2)[1]), Hex(Rgb(0, 128, 0)));
    mPens.a = {1, 2, 3, 255};
    // Refreshes without sampling, so the stop's stored colour itself must have changed. The pen
    // {1, 2, 3, 255} is blue first, hence Rgb(3, 2, 1).
    ramp.RefreshPenColors();
    EXPECT_EQ(Hex(ramp.GetColorStop(0).color), Hex(Rgb(3, 2, 1)));

    // Without installed pens the A pen is black and the B pen white.
    nGradient::InstallHooks(nullptr);
    EXPECT_EQ(Colors(ramp, 2), (std::vector<uint32_t>{Rgb(0, 0, 0), Rgb(255, 255, 255), kUntouchedColor}));
}

TEST_F(GradientTest, PresetsHaveTheirStops) {
    // A table of presets against their stops. Types 1 and 10 stand just outside the range 2 to 9
    // and must both give the pen ramp.
    struct cCase {
        int32_t type;
        std::vector<std::pair<double, uint32_t>> colors; // position, colour (0: follows a pen)
        std::vector<std::pair<double, int32_t>> opacities;
    };
    // Zero can mark a pen stop because the fixed colours in the table carry alpha 255; even black
    // is 0xFF000000.
    const uint32_t pen = 0;
    const cCase cases[] = {
        {3, {{0, Rgb(255, 255, 255)}, {1, Rgb(0, 0, 0)}}, {{0, 255}, {1, 255}}},
        {5, {{0, Rgb(255, 0, 0)}, {0.5, Rgb(0, 255, 0)}, {1, Rgb(0, 0, 255)}}, {{0, 255}, {1, 255}}},
        {6, {{0, Rgb(0, 0, 180)}, {0.5, Rgb(255, 0, 0)}, {1, Rgb(255, 255, 0)}}, {{0, 255}, {1, 255}}},
        {7, {{0, Rgb(255, 255, 159)}, {0.2, Rgb(0, 191, 255)}, {1, Rgb(0, 0, 161)}}, {{0, 255}, {1, 255}}},
        {8,
         {{0, Rgb(255, 0, 0)},
          {0.166, Rgb(255, 0, 255)},
          {0.333, Rgb(0, 0, 255)},
          {0.5, Rgb(0, 255, 255)},
          {0.666, Rgb(0, 255, 0)},
          {0.833, Rgb(255, 255, 0)},
          {1, Rgb(255, 0, 0)}},
         {{0, 255}, {1, 255}}},
        {9, {{0, pen}, {0.5, pen}, {1, pen}}, {{0, 0}, {0.5, 255}, {1, 0}}},
        {1, {{0, pen}, {1, pen}}, {{0, 255}, {1, 255}}},
        {10, {{0, pen}, {1, pen}}, {{0, 255}, {1, 255}}},
    };
    for (const cCase& c : cases) {
        const cGradient gradient(c.type);
        EXPECT_EQ(gradient.GetCurrent(), 0) << c.type;
        EXPECT_EQ(gradient.GetCurrentKind(), 0) << c.type;
        EXPECT_EQ(gradient.GetNoise(), 0) << c.type;
        EXPECT_EQ(gradient.GetDither(), 0) << c.type;
        ASSERT_EQ(gradient.ColorStopCount(), int32_t(c.colors.size())) << c.type;
        for (size_t i = 0; i < c.colors.size(); ++i) {
            const cGradientColorStop& stop = gradient.GetColorStop(int32_t(i));
            EXPECT_EQ(stop.position, c.colors[i].first) << c.type << " stop " << i;
            EXPECT_EQ(stop.midpoint, 0.5) << c.type << " stop " << i;
            // In the ramps of types 1 and 10 the second stop follows the B pen, kind 5. In type 9
            // all three follow the A pen, kind 4, so its second stop is the exception.
            EXPECT_EQ(stop.kind, c.colors[i].second == pen ? (i == 1 && c.type != 9 ? 5 : 4) : 3)
                << c.type << " stop " << i;
            // Nothing has been sampled yet, so a B-pen stop is also expected to hold the A pen's
            // colour.
            EXPECT_EQ(Hex(stop.color), Hex(c.colors[i].second == pen ? Rgb(10, 20, 30) : c.colors[i].second))
                << c.type << " stop " << i;
        }
        ASSERT_EQ(gradient.OpacityStopCount(), int32_t(c.opacities.size())) << c.type;
        for (size_t i = 0; i < c.opacities.size(); ++i) {
            EXPECT_EQ(gradient.GetOpacityStop(int32_t(i)).position, c.opacities[i].first) << c.type;
            EXPECT_EQ(gradient.GetOpacityStop(int32_t(i)).opacity, c.opacities[i].second) << c.type;
        }
    }
    // The empty gradient to load into.
    const cGradient empty;
    EXPECT_EQ(empty.ColorStopCount(), 0);
    EXPECT_EQ(empty.OpacityStopCount(), 0);
    EXPECT_EQ(empty.GetNoise(), 2);
}

TEST_F(GradientTest, ResetGivesThePenRampAndClonesAreEqual) {
    // Values that differ from the defaults, so that a field the clone lost would change its saved
    // text.
    cGradient gradient = Stored({{u"Name", u"Mine"},
                                 {u"NumPC", u"3"},
                                 {u"Noise", u"7"},
                                 {u"Dither", u"9"},
                                 {u"Current", u"2"},
                                 {u"TypeC", u"3"},
                                 {u"MPointA0 Pos", u"0.2"}});
    // Clone hands over a new object, and the caller has to delete it.
    const std::unique_ptr<cGradient> clone(gradient.Clone());
    cConfigFile a;
    cConfigFile b;
    gradient.Save(a, kGradientSection, cWString());
    clone->Save(b, kGradientSection, cWString());
    cFileMemory first;
    cFileMemory second;
    ASSERT_EQ(a.Write(first, false), 0);
    ASSERT_EQ(b.Write(second, false), 0);
    first.Close();
    second.Close();
    // The saved files are compared byte for byte, which covers every saved value without naming
    // each one. The sizes must match first, or memcmp could read past the shorter buffer.
    ASSERT_EQ(first.Size(), second.Size());
    EXPECT_EQ(std::memcmp(first.GetData(), second.GetData(), size_t(first.Size())), 0);

    // Reset starts from three stops, noise 7, dither 9 and selection 2, so the zeros and the
    // two-stop lists below come from it and were not there before.
    gradient.Reset();
    EXPECT_EQ(Narrow(gradient.GetName()), "Mine");
    EXPECT_EQ(gradient.GetCurrent(), 0);
    EXPECT_EQ(gradient.GetCurrentKind(), 0);
    EXPECT_EQ(gradient.GetNoise(), 0);
    EXPECT_EQ(gradient.GetDither(), 0);
    ASSERT_EQ(gradient.ColorStopCount(), 2);
    EXPECT_EQ(gradient.GetColorStop(0).kind, 4);
    EXPECT_EQ(gradient.GetColorStop(1).kind, 5);
    EXPECT_EQ(gradient.GetColorStop(1).position, 1.0);
    // Both hold the A pen until the next refresh.
    EXPECT_EQ(Hex(gradient.GetColorStop(1).color), Hex(Rgb(10, 20, 30)));
    ASSERT_EQ(gradient.OpacityStopCount(), 2);
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(gradient.GetOpacityStop(i).position, double(i));
        EXPECT_EQ(gradient.GetOpacityStop(i).midpoint, 0.5);
        EXPECT_EQ(gradient.GetOpacityStop(i).opacity, 255);
    }
    // The first sampling refreshes the pens, and the end stop now shows the B pen, Rgb(40, 50,
    // 60).
    EXPECT_EQ(Colors(gradient, 2), (std::vector<uint32_t>{Rgb(10, 20, 30), Rgb(40, 50, 60), kUntouchedColor}));
}

TEST_F(GradientTest, EditingStopsSelectsThem) {
    cGradient gradient(0);
    // A stop at an existing position becomes a fixed colour: it no longer follows the B pen.
    gradient.SetColorStop(1.0, Rgb(255, 0, 0));
    EXPECT_EQ(gradient.ColorStopCount(), 2);
    EXPECT_EQ(gradient.GetColorStop(1).kind, 3);
    EXPECT_EQ(gradient.GetCurrent(), 1);
    mPens.b = {0, 255, 0, 255};
    // With the B pen turned green, red at the end shows that the refresh passes over a stop that
    // has become fixed.
    EXPECT_EQ(Hex(Colors(gradient, 2)[1]), Hex(Rgb(255, 0, 0)));

    gradient.SetColorStop(0.5, Rgb(0, 0, 255));
    EXPECT_EQ(gradient.ColorStopCount(), 3);
    EXPECT_EQ(gradient.GetColorStop(1).position, 0.5);
    EXPECT_EQ(gradient.GetCurrent(), 1);
    EXPECT_EQ(gradient.GetCurrentKind(), 0);
    // Beyond the last stop nothing changes.
    gradient.SetColorStop(1.5, Rgb(1, 1, 1));
    EXPECT_EQ(gradient.ColorStopCount(), 3);
    EXPECT_EQ(gradient.GetCurrent(), 1);

    gradient.SetOpacityStop(0.25, 100);
    EXPECT_EQ(gradient.OpacityStopCount(), 3);
    EXPECT_EQ(gradient.GetOpacityStop(1).opacity, 100);
    // The index now counts in the opacity list, where 0.25 was inserted between 0 and 1. It has
    // the same value as the colour selection before it, so the kind below is what tells the two
    // apart.
    EXPECT_EQ(gradient.GetCurrent(), 1);
    EXPECT_EQ(gradient.GetCurrentKind(), 1);

    // The selection is an opacity stop: deleting a colour stop does nothing.
    gradient.DeleteCurrentColorStop();
    EXPECT_EQ(gradient.ColorStopCount(), 3);
    // Deleting stop 1 moves the selection to its left neighbour, 0.
    gradient.DeleteCurrentOpacityStop();
    EXPECT_EQ(gradient.OpacityStopCount(), 2);
    EXPECT_EQ(gradient.GetCurrent(), 0);

    // The end stops stay.
    gradient.SetColorStop(1.0, Rgb(9, 9, 9));
    gradient.DeleteCurrentColorStop();
    gradient.SetColorStop(0.0, Rgb(9, 9, 9));
    gradient.DeleteCurrentColorStop();
    EXPECT_EQ(gradient.ColorStopCount(), 3);
    gradient.SetColorStop(0.5, Rgb(9, 9, 9));
    gradient.DeleteCurrentColorStop();
    EXPECT_EQ(gradient.ColorStopCount(), 2);
    EXPECT_EQ(gradient.GetCurrent(), 0);

    // Changing a stop puts its midpoint back to the middle.
    cGradient stored = Stored({{u"PointC1 Pos", u"1"}, {u"MPointC0 Pos", u"0.2"}, {u"MPointA0 Pos", u"0.3"}});
    // The midpoints start at 0.2 and 0.3, so 0.5 afterwards can only come from the two calls.
    stored.SetColorStop(0.0, Rgb(1, 2, 3));
    stored.SetOpacityStop(0.0, 7);
    EXPECT_EQ(stored.GetColorStop(0).midpoint, 0.5);
    EXPECT_EQ(stored.GetOpacityStop(0).midpoint, 0.5);
}

TEST_F(GradientTest, ReverseMirrorsStopsAndMidpoints) {
    cConfigFile file;
    // Saving the preset and overwriting a few keys gives a full gradient with uneven midpoints.
    // The last opacity becomes 0 so that the two ends differ and the mirrored order can be seen.
    cGradient(7).Save(file, kGradientSection, cWString());
    file.SetString(kGradientSection, cWString(u"MPointC0 Pos"), cWString(u"0.3"));
    file.SetString(kGradientSection, cWString(u"MPointC1 Pos"), cWString(u"0.6"));
    file.SetString(kGradientSection, cWString(u"MPointA0 Pos"), cWString(u"0.25"));
    file.SetString(kGradientSection, cWString(u"PointA1 Alpha"), cWString(u"0"));
    cGradient gradient;
    gradient.Load(file, kGradientSection, cWString(), cWString());
    gradient.Reverse();

    const std::pair<double, uint32_t> colors[] = {
        {0, Rgb(0, 0, 161)}, {0.8, Rgb(0, 191, 255)}, {1, Rgb(255, 255, 159)}};
    // Segments swap places and their midpoints are mirrored: the old second segment with 0.6
    // becomes the first with 1 - 0.6 = 0.4, the old first with 0.3 becomes the second with 0.7.
    // The last stop has no segment after it and gets 0.
    const double midpoints[] = {0.4, 0.7, 0.0};
    ASSERT_EQ(gradient.ColorStopCount(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(gradient.GetColorStop(i).position, colors[i].first) << i;
        EXPECT_EQ(Hex(gradient.GetColorStop(i).color), Hex(colors[i].second)) << i;
        EXPECT_DOUBLE_EQ(gradient.GetColorStop(i).midpoint, midpoints[i]) << i;
        EXPECT_EQ(gradient.GetColorStop(i).kind, 3) << i;
    }
    ASSERT_EQ(gradient.OpacityStopCount(), 2);
    EXPECT_EQ(gradient.GetOpacityStop(0).opacity, 0);
    EXPECT_EQ(gradient.GetOpacityStop(1).opacity, 255);
    EXPECT_DOUBLE_EQ(gradient.GetOpacityStop(0).midpoint, 0.75);
    EXPECT_EQ(gradient.GetOpacityStop(1).midpoint, 0.0);
}

TEST_F(GradientTest, EmptyListsLeaveTheirTablesAlone) {
    cGradient empty;
    // Four guards are the three entries asked for plus the extra one; with no stops in the list,
    // none is touched.
    EXPECT_EQ(Colors(empty, 3), (std::vector<uint32_t>(4, kUntouchedColor)));
    EXPECT_EQ(Pixels(empty, 3), (std::vector<cRGBAPixel>(4, kUntouchedPixel)));

    // Colours without opacities: no pixels. Opacities without colours: pixels of colour 0.
    cGradient colorsOnly = Stored({{u"NumPA", u"0"}, {u"PointC1 Pos", u"1"}, {u"PointC0 Color", u"9 9 9 255"}});
    EXPECT_EQ(Colors(colorsOnly, 2)[0], Rgb(9, 9, 9));
    EXPECT_EQ(Pixels(colorsOnly, 2), (std::vector<cRGBAPixel>(3, kUntouchedPixel)));
    // A negative count loads as an empty list, so the colour table stays alone while the pixels
    // carry opacity 200 with colour channels of 0.
    cGradient opacitiesOnly = Stored({{u"NumPC", u"-4"}, {u"PointA0 Alpha", u"200"}, {u"PointA1 Pos", u"1"}});
    EXPECT_EQ(Colors(opacitiesOnly, 2), (std::vector<uint32_t>(3, kUntouchedColor)));
    EXPECT_EQ(Pixels(opacitiesOnly, 2)[0], (cRGBAPixel{0, 0, 0, 200}));
}

TEST_F(GradientTest, SaveWritesEveryValueAndLoadReadsItBack) {
    cGradient gradient(8);
    // Inserts a third opacity stop and selects it. That is where "Current" 1 and "TypeC" 1, the
    // kind for an opacity stop, come from in the keys below.
    gradient.SetOpacityStop(0.5, 77);
    cConfigFile file;
    gradient.Save(file, kGradientSection, cWString(u"Param_2_"));

    struct cKey {
        const char16_t* key;
        const char* value;
    };
    // Keys expected with the prefix in front of each name. Colours are written as red, green,
    // blue, alpha in decimal, unlike the blue-first order of the pixels.
    const cKey keys[] = {
        {u"Param_2_NumPC", "7"},
        {u"Param_2_PointC1 Pos", "0.166"},
        {u"Param_2_MPointC1 Pos", "0.5"},
        {u"Param_2_PointC1 Type", "3"},
        {u"Param_2_PointC1 Color", "255 0 255 255"},
        {u"Param_2_PointC6 Pos", "1"},
        {u"Param_2_NumPA", "3"},
        {u"Param_2_PointA1 Pos", "0.5"},
        {u"Param_2_MPointA1 Pos", "0.5"},
        {u"Param_2_PointA1 Alpha", "77"},
        {u"Param_2_Current", "1"},
        {u"Param_2_TypeC", "1"},
        {u"Param_2_Noise", "0"},
        {u"Param_2_Dither", "0"},
    };
    for (const cKey& k : keys)
        EXPECT_EQ(Narrow(file.GetValue(kGradientSection, cWString(k.key))), k.value) << Narrow(cWString(k.key));

    // Starts from a preset with two stops: if Load added to the lists instead of replacing them,
    // the count below would be 9 and not 7.
    cGradient loaded(3);
    loaded.Load(file, kGradientSection, cWString(u"Param_2_"), cWString(u"Default"));
    EXPECT_EQ(Narrow(loaded.GetName()), Narrow(gradient.GetName()));
    ASSERT_EQ(loaded.ColorStopCount(), 7);
    for (int32_t i = 0; i < 7; ++i) {
        // Compared without tolerance: 0.166 written as text must read back as the same double.
        EXPECT_EQ(loaded.GetColorStop(i).position, gradient.GetColorStop(i).position) << i;
        EXPECT_EQ(loaded.GetColorStop(i).midpoint, 0.5) << i;
        EXPECT_EQ(loaded.GetColorStop(i).kind, 3) << i;
        EXPECT_EQ(Hex(loaded.GetColorStop(i).color), Hex(gradient.GetColorStop(i).color)) << i;
    }
    ASSERT_EQ(loaded.OpacityStopCount(), 3);
    EXPECT_EQ(loaded.GetOpacityStop(1).opacity, 77);
    EXPECT_EQ(loaded.GetCurrent(), 1);
    EXPECT_EQ(loaded.GetCurrentKind(), 1);

    // Pen stops keep their kind; noise and dither come back.
    cConfigFile penFile;
    cGradient withPens;
    cGradient(0).Save(penFile, kGradientSection, cWString());
    withPens.Load(penFile, kGradientSection, cWString(), cWString());
    EXPECT_EQ(withPens.GetColorStop(0).kind, 4);
    EXPECT_EQ(withPens.GetColorStop(1).kind, 5);
    // Noise and dither make the whole trip, from keys to gradient, to a second file and back, with
    // values that are neither 0 nor the constructor's 2.
    cGradient noisy = Stored({{u"Noise", u"40"}, {u"Dither", u"60"}, {u"Name", u"Mine"}});
    cConfigFile noisyFile;
    noisy.Save(noisyFile, kGradientSection, cWString());
    cGradient back;
    back.Load(noisyFile, kGradientSection, cWString(), cWString(u"Default"));
    EXPECT_EQ(back.GetNoise(), 40);
    EXPECT_EQ(back.GetDither(), 60);
    EXPECT_EQ(Narrow(back.GetName()), "Mine");
}

TEST_F(GradientTest, LoadTakesDefaultsForMissingKeys) {
    // Preset 5 has three colour stops, a name and opaque colours, all of which the empty file must
    // displace.
    cGradient gradient(5);
    gradient.Load(cConfigFile(), kGradientSection, cWString(u"x"), cWString(u"Default"));
    EXPECT_EQ(Narrow(gradient.GetName()), "Default");
    ASSERT_EQ(gradient.ColorStopCount(), 2);
    ASSERT_EQ(gradient.OpacityStopCount(), 2);
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(gradient.GetColorStop(i).position, 0.0);
        EXPECT_EQ(gradient.GetColorStop(i).midpoint, 0.5);
        EXPECT_EQ(gradient.GetColorStop(i).kind, 3);
        EXPECT_EQ(gradient.GetColorStop(i).color, 0u);
        EXPECT_EQ(gradient.GetOpacityStop(i).position, 0.0);
        EXPECT_EQ(gradient.GetOpacityStop(i).midpoint, 0.5);
        EXPECT_EQ(gradient.GetOpacityStop(i).opacity, 0);
    }
    // A missing noise loads as 0, although an empty gradient starts with 2.
    EXPECT_EQ(gradient.GetNoise(), 0);

    // A damaged count does not make loading append stops without end.
    cGradient huge = Stored({{u"NumPC", u"2147483647"}, {u"NumPA", u"2147483647"}});
    // Load itself stops at 10000 stops in each list. The limit of 256 in ReadGradientFile is
    // separate and applies before Load is called.
    EXPECT_EQ(huge.ColorStopCount(), 10000);
    EXPECT_EQ(huge.OpacityStopCount(), 10000);
    // Stored values outside their ranges still sample to bytes.
    cGradient wild = Stored({{u"PointC1 Pos", u"1"},
                             {u"MPointC0 Pos", u"1e-300"},
                             {u"PointC1 Color", u"255 255 255 255"},
                             {u"PointA1 Pos", u"1"},
                             {u"MPointA0 Pos", u"-7"},
                             {u"PointA0 Alpha", u"2147483647"},
                             {u"PointA1 Alpha", u"-2147483648"}});
    // Five entries step by 0.25, which adds up to exactly 1, so entries 0 and 4 sit on the end
    // stops. Their opacities, the largest and smallest 32-bit values, must be limited to 255 and
    // 0; their difference does not fit in 32 bits.
    const std::vector<cRGBAPixel> pixels = Pixels(wild, 5);
    EXPECT_EQ(pixels[0].a, 255);
    EXPECT_EQ(pixels[4].a, 0);
}

// The older range form: 256 steps "RRGGBBAA" in eight keys of 32.
cConfigFile RangeFile(const std::function<uint32_t(int32_t)>& step, int32_t keys = 8) {
    cConfigFile file;
    for (int32_t key = 0; key < keys; ++key) {
        std::string text;
        for (int32_t j = 0; j < 32; ++j) {
            char digits[16];
            std::snprintf(digits, sizeof(digits), "%08X", step(key * 32 + j));
            text += digits;
        }
        file.SetString(kGradientSection, cWString::Format(u"range%d", key * 32), cWString::Format(u"%s", text.c_str()));
    }
    return file;
}

TEST_F(GradientTest, RangeTableThinsToTheStopsThatMatter) {
    struct cCase {
        const char* what;
        std::function<uint32_t(int32_t)> step;            // RRGGBBAA of step i
        std::vector<std::pair<int32_t, uint32_t>> colors; // step, colour
        std::vector<std::pair<int32_t, int32_t>> opacities;
    };
    // In the ramp, step 100 is 649B00FF; red rises and green falls by one each step, so the two
    // ends predict everything between. The jump needs the stops on both sides of it, 127 and 128.
    // Opacity is thinned on its own: 255 up to step 127, then rising from 128 to 255.
    const cCase cases[] = {
        {"straight ramp",
         [](int32_t i) { return uint32_t(i) << 24 | uint32_t(255 - i) << 16 | 0xFF; },
         {{0, Rgb(0, 255, 0)}, {255, Rgb(255, 0, 0)}},
         {{0, 255}, {255, 255}}},
        {"step",
         [](int32_t i) { return i < 128 ? 0x000000FFu : 0xFFFFFF00u | uint32_t(i); },
         {{0, Rgb(0, 0, 0)}, {127, Rgb(0, 0, 0)}, {128, Rgb(255, 255, 255)}, {255, Rgb(255, 255, 255)}},
         {{0, 255}, {127, 255}, {128, 128}, {255, 255}}},
    };
    for (const cCase& c : cases) {
        cGradient gradient;
        EXPECT_TRUE(gradient.LoadRangeTable(RangeFile(c.step), kGradientSection, 1.0)) << c.what;
        ASSERT_EQ(gradient.ColorStopCount(), int32_t(c.colors.size())) << c.what;
        for (size_t i = 0; i < c.colors.size(); ++i) {
            const cGradientColorStop& stop = gradient.GetColorStop(int32_t(i));
            // The factor is 1/255, so step 127 lies at about 0.498 and step 255 at 1.
            EXPECT_DOUBLE_EQ(stop.position, c.colors[i].first * 0.00392156862745098) << c.what << " stop " << i;
            EXPECT_EQ(Hex(stop.color), Hex(c.colors[i].second)) << c.what << " stop " << i;
            EXPECT_EQ(stop.kind, 3) << c.what;
        }
        ASSERT_EQ(gradient.OpacityStopCount(), int32_t(c.opacities.size())) << c.what;
        for (size_t i = 0; i < c.opacities.size(); ++i) {
            EXPECT_DOUBLE_EQ(gradient.GetOpacityStop(int32_t(i)).position, c.opacities[i].first / 255.0) << c.what;
            EXPECT_EQ(gradient.GetOpacityStop(int32_t(i)).opacity, c.opacities[i].second) << c.what;
        }
    }

    // A curved ramp keeps more stops, never its first or last.
    cGradient curved;
    // Red grows with the square of the step: 1 at step 16, 64 at step 128, 255 at step 255. One
    // straight segment cannot follow that, and the bounds below leave the exact number of stops
    // open.
    curved.LoadRangeTable(RangeFile([](int32_t i) { return uint32_t(i * i / 255) << 24 | 0xFF; }), kGradientSection, 1.0);
    EXPECT_GT(curved.ColorStopCount(), 4);
    EXPECT_LT(curved.ColorStopCount(), 20);
    EXPECT_EQ(curved.GetColorStop(0).position, 0.0);
    EXPECT_DOUBLE_EQ(curved.GetColorStop(curved.ColorStopCount() - 1).position, 1.0);
}

TEST_F(GradientTest, RangeTableSkipsShortKeysAndScalesOpacity) {
    // Only the first two keys are stored, the second one character short; no thinning of a noisy run.
    cConfigFile file = RangeFile([](int32_t i) { return uint32_t(i % 2 ? 0xFF000000u : 0x00FF0000u) | 200; }, 2);
    // Cut at the front because data() carries no length: the pointer still runs to the end of the
    // string, now 255 characters, whereas dropping the last character from the view would have no
    // effect here.
    const cWString cut(file.GetValue(kGradientSection, cWString(u"range32")).View().substr(1).data());
    file.SetString(kGradientSection, cWString(u"range32"), cut);
    cGradient gradient;
    EXPECT_TRUE(gradient.LoadRangeTable(file, kGradientSection, 0.5));
    // The short key is skipped whole, leaving the 32 steps of the first. Red and green alternate,
    // so no neighbour predicts a step and all stay, while the constant opacity shrinks to its two
    // ends, each 200 * 0.5 = 100.
    EXPECT_EQ(gradient.ColorStopCount(), 32);
    ASSERT_EQ(gradient.OpacityStopCount(), 2);
    EXPECT_EQ(gradient.GetOpacityStop(0).opacity, 100);
    // Positions stay tied to the step number and are not stretched, so this list ends at 31/255
    // and not at 1.
    EXPECT_DOUBLE_EQ(gradient.GetColorStop(31).position, 31 / 255.0);

    // Nothing stored: no colour stops at all.
    cGradient nothing(3);
    // Loading still returns true when no key is found, and the two stops of the preset are gone,
    // so a caller has to look at the count to learn that nothing was read.
    EXPECT_TRUE(nothing.LoadRangeTable(cConfigFile(), kGradientSection, 1.0));
    EXPECT_EQ(nothing.ColorStopCount(), 0);
}

} // namespace
