// The colour ramps of the sliders and the picker: the corner colours of each run, the formulas of the channel and
// HSL ramps, the picker fields' corners in every mode, and pictures too small for their divisors.
#include "panels/colour/color_ramps.h"

#include <gtest/gtest.h>

#include "image/rgba_block.h"
#include "panels/colour/internal/pixel_test_support.h"

namespace {

// Every row repeats the first (a horizontal ramp) or every pixel of a row is alike (a vertical strip).
void ExpectRowsAlike(const cRGBABlock& image) {
    for (int32_t y = 1; y < image.Height(); ++y) {
        for (int32_t x = 0; x < image.Width(); ++x) {
            ASSERT_EQ(image.At(x, y), image.At(x, 0)) << x << "," << y;
        }
    }
}
void ExpectColumnsAlike(const cRGBABlock& image) {
    for (int32_t y = 0; y < image.Height(); ++y) {
        for (int32_t x = 1; x < image.Width(); ++x) {
            ASSERT_EQ(image.At(x, y), image.At(0, y)) << x << "," << y;
        }
    }
}

TEST(SliderRamps, TheHueRampRunsThroughTheSixCornerColours) {
    cRGBABlock ramp(96, 3);
    RenderHueRamp(ramp);
    ExpectRowsAlike(ramp);
    // Runs of 16 columns, 16 levels a column.
    const cRGBAPixel corners[] = {Color(255, 0, 0),   Color(255, 255, 0), Color(0, 255, 0),
                                  Color(0, 255, 255), Color(0, 0, 255),   Color(255, 0, 255)};
    for (int32_t run = 0; run < 6; ++run) {
        EXPECT_EQ(ramp.At(16 * run, 0), corners[run]) << run;
    }
    EXPECT_EQ(ramp.At(1, 0), Color(255, 16, 0));   // green rising
    EXPECT_EQ(ramp.At(17, 0), Color(240, 255, 0)); // red falling: (16 - 1) x 16
    EXPECT_EQ(ramp.At(95, 0), Color(255, 0, 16));  // blue falling to the last column
    // A width that is no multiple of six: runs end when their count reaches width / 6, and every column is drawn.
    cRGBABlock odd(100, 1);
    RenderHueRamp(odd);
    EXPECT_EQ(odd.At(0, 0), Color(255, 0, 0));
    EXPECT_EQ(odd.At(17, 0), Color(255, 255, 0));
    EXPECT_EQ(odd.At(99, 0).r, 255);
    EXPECT_EQ(odd.At(99, 0).a, 255);
}

TEST(SliderRamps, ChannelAndHSLRampsFollowTheirFormulas) {
    cRGBABlock ramp(100, 2);
    // The edited colour's alpha does not reach the ramp: it is always opaque.
    RenderChannelRamp(ramp, cRGBAPixel{30, 20, 10, 0}, eColorRampChannel::kGreen);
    ExpectRowsAlike(ramp);
    for (int32_t b : {0, 1, 50, 99}) {
        EXPECT_EQ(ramp.At(b, 0), (cRGBAPixel{30, uint8_t(int32_t(256.0 / 100 * b)), 10, 255})) << b;
    }
    RenderChannelRamp(ramp, Color(1, 2, 3), eColorRampChannel::kRed);
    EXPECT_EQ(ramp.At(99, 0), Color(253, 2, 3));
    RenderChannelRamp(ramp, Color(1, 2, 3), eColorRampChannel::kBlue);
    EXPECT_EQ(ramp.At(50, 0), Color(1, 2, 128));

    // Saturation from grey to nearly the full hue (hue 120: green) at half lightness; channels truncated.
    cRGBABlock hsl(51, 1);
    RenderSaturationRamp(hsl, 120, 128);
    EXPECT_EQ(hsl.At(0, 0), Color(128, 128, 128));
    EXPECT_EQ(hsl.At(50, 0), Color(3, 252, 3));
    // Lightness from black toward white through the colour.
    RenderLightnessRamp(hsl, 0, 255);
    EXPECT_EQ(hsl.At(0, 0), Color(0, 0, 0));
    EXPECT_EQ(hsl.At(25, 0), Color(250, 0, 0));
    EXPECT_EQ(hsl.At(50, 0), Color(255, 244, 244));
    // Grey: no saturation, whatever the hue.
    RenderLightnessRamp(hsl, 200, 0);
    EXPECT_EQ(hsl.At(10, 0), Color(50, 50, 50));
}

TEST(PickerStrip, EachModeDrawsItsRampTopToBottom) {
    cRGBABlock strip(4, 62);
    RenderPickerStrip(strip, kPickerModeHSV);
    ExpectColumnsAlike(strip);
    // Runs of 10 rows; the two rows under the sixth run stay red.
    EXPECT_EQ(strip.At(0, 0), Color(255, 0, 0));
    EXPECT_EQ(strip.At(0, 10), Color(255, 255, 0));
    EXPECT_EQ(strip.At(0, 40), Color(0, 0, 255));
    EXPECT_EQ(strip.At(0, 59), Color(255, 0, 25));
    EXPECT_EQ(strip.At(0, 60), Color(255, 0, 0));
    EXPECT_EQ(strip.At(0, 61), Color(255, 0, 0));

    RenderPickerStrip(strip, kPickerModeHueLightness);
    EXPECT_EQ(strip.At(0, 0), Color(255, 255, 255));
    EXPECT_EQ(strip.At(3, 31), Color(128, 128, 128));
    EXPECT_EQ(strip.At(0, 61), Color(4, 4, 4));
    RenderPickerStrip(strip, kPickerModeRedGreen);
    EXPECT_EQ(strip.At(0, 31), Color(0, 0, 128));
    RenderPickerStrip(strip, kPickerModeRedBlue);
    EXPECT_EQ(strip.At(0, 0), Color(0, 255, 0));
    RenderPickerStrip(strip, kPickerModeGreenBlue);
    EXPECT_EQ(strip.At(1, 61), Color(4, 0, 0));

    // A mode outside 0..6 draws nothing.
    cRGBABlock untouched(2, 2);
    RenderPickerStrip(untouched, 7);
    EXPECT_TRUE(untouched.IsEmpty());
}

TEST(PickerField, TheCornersOfEveryModeAreTheModesEnds) {
    // Hue 240 (blue), saturation 255, lightness 64; the edited colour (10, 20, 30) gives the planes' fixed channel.
    struct cCase {
        uint32_t mode;
        cRGBAPixel topLeft, topRight, bottomLeft, bottomRight;
    };
    const cCase cases[] = {
        // Saturation 1 to 0 across, lightness 1 to 0 down.
        {kPickerModeSaturationLightness, Color(255, 255, 255), Color(255, 255, 255), Color(0, 0, 0), Color(0, 0, 0)},
        // Hue across (the right edge at 359 degrees), saturation 1 to 0 down, at lightness 64.
        {kPickerModeHueSaturation, Color(128, 0, 0), Color(128, 0, 2), Color(64, 64, 64), Color(64, 64, 64)},
        // Hue across, lightness 1 to 0 down, at saturation 255.
        {kPickerModeHueLightness, Color(255, 255, 255), Color(255, 255, 255), Color(0, 0, 0), Color(0, 0, 0)},
        {kPickerModeRedGreen, Color(0, 0, 30), Color(255, 0, 30), Color(0, 255, 30), Color(255, 255, 30)},
        {kPickerModeRedBlue, Color(0, 20, 0), Color(255, 20, 0), Color(0, 20, 255), Color(255, 20, 255)},
        {kPickerModeGreenBlue, Color(10, 0, 0), Color(10, 255, 0), Color(10, 0, 255), Color(10, 255, 255)},
        // HSV: saturation 0 to 1 across, value 1 to 0 down, at hue 240.
        {kPickerModeHSV, Color(255, 255, 255), Color(0, 0, 255), Color(0, 0, 0), Color(0, 0, 0)},
    };
    cRGBABlock field(40, 30);
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.mode);
        RenderPickerField(field, c.mode, 240, 255, 64, Color(10, 20, 30));
        EXPECT_EQ(field.At(0, 0), c.topLeft);
        EXPECT_EQ(field.At(39, 0), c.topRight);
        EXPECT_EQ(field.At(0, 29), c.bottomLeft);
        EXPECT_EQ(field.At(39, 29), c.bottomRight);
    }
    // Inside: mode 0 at full saturation and half lightness is the hue itself; the planes step in whole levels.
    cRGBABlock odd(3, 3);
    RenderPickerField(odd, kPickerModeSaturationLightness, 240, 0, 0, Color(0, 0, 0));
    EXPECT_EQ(odd.At(0, 1), Color(0, 0, 255));
    RenderPickerField(odd, kPickerModeRedGreen, 0, 0, 0, Color(0, 0, 9));
    EXPECT_EQ(odd.At(1, 1), Color(127, 127, 9));
}

TEST(PickerField, OnePixelAndEmptyPicturesDivideByNothing) {
    // A field one pixel wide and high: its only pixel is the top-left end of each axis.
    const cRGBAPixel expected[] = {Color(255, 255, 255), Color(255, 1, 1), Color(255, 255, 255), Color(0, 0, 7),
                                   Color(0, 8, 0),       Color(9, 0, 0),   Color(255, 255, 255)};
    for (uint32_t mode = 0; mode < kPickerModeCount; ++mode) {
        cRGBABlock one(1, 1);
        RenderPickerField(one, mode, 0, 255, 128, Color(9, 8, 7));
        EXPECT_EQ(one.At(0, 0), expected[mode]) << mode;
        cRGBABlock strip(1, 5); // under six rows: no rainbow run fits
        RenderPickerStrip(strip, mode);
        EXPECT_EQ(strip.At(0, 0).a, 255) << mode;
    }
    cRGBABlock empty(0, 0);
    RenderHueRamp(empty);
    RenderChannelRamp(empty, Color(1, 2, 3), eColorRampChannel::kRed);
    RenderSaturationRamp(empty, 0, 0);
    RenderPickerField(empty, 0, 0, 0, 0, Color(0, 0, 0));
    RenderPickerStrip(empty, 0);
    cRGBABlock narrow(5, 1); // a sixth of a column per run
    RenderHueRamp(narrow);
    EXPECT_EQ(narrow.At(0, 0), Color(255, 0, 0));
    EXPECT_EQ(narrow.At(4, 0).a, 255);
}

} // namespace
