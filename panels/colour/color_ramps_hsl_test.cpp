// The saturation and lightness ramps place the hue once per ramp rather than converting every column from scratch;
// every pixel must still be the whole HSL conversion of its column, truncated, for any hue (the sextant edges
// included), grey, black, white and widths down to one pixel.
#include <gtest/gtest.h>

#include <cstdint>

#include "foundation/color_space.h"
#include "image/rgba_block.h"
#include "panels/colour/color_ramps.h"

namespace {

uint8_t Truncated(double f) {
    const int32_t v = int32_t(f * 255.0);
    return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

cRGBAPixel Converted(double h, double s, double l) {
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
    HSLToRGB(h, s, l, &r, &g, &b);
    return {Truncated(b), Truncated(g), Truncated(r), 255};
}

TEST(SliderRamps, SaturationAndLightnessRampsEqualTheConversionOfEveryColumn) {
    // Hues on both sides of every sextant edge, and a few inside.
    const int32_t hues[] = {0, 1, 7, 59, 60, 61, 119, 120, 121, 179, 180, 181, 200, 239, 240, 241, 299, 300, 301, 359};
    // The fixed lightness (saturation ramp) or saturation (lightness ramp): 0 is black or grey, 255 white or full,
    // 127 and 128 straddle the half lightness where the formula changes.
    const int32_t levels[] = {0, 1, 64, 100, 127, 128, 180, 254, 255};
    const int32_t widths[] = {1, 2, 7, 250, 256};
    for (const int32_t width : widths) {
        cRGBABlock ramp(width, 2);
        for (const int32_t hue : hues) {
            for (const int32_t level : levels) {
                SCOPED_TRACE(::testing::Message() << "width " << width << " hue " << hue << " level " << level);
                RenderSaturationRamp(ramp, hue, level);
                for (int32_t x = 0; x < width; ++x) {
                    const cRGBAPixel expected = Converted(hue / 360.0, double(x) / width, level / 255.0);
                    ASSERT_EQ(ramp.At(x, 0), expected) << "saturation ramp, column " << x;
                    ASSERT_EQ(ramp.At(x, 1), expected) << "saturation ramp, column " << x;
                }
                RenderLightnessRamp(ramp, hue, level);
                for (int32_t x = 0; x < width; ++x) {
                    const cRGBAPixel expected = Converted(hue / 360.0, level / 255.0, double(x) / width);
                    ASSERT_EQ(ramp.At(x, 0), expected) << "lightness ramp, column " << x;
                    ASSERT_EQ(ramp.At(x, 1), expected) << "lightness ramp, column " << x;
                }
            }
        }
    }
}

} // namespace
