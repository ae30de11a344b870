// The chroma-key mask against keys worked out pixel by pixel in the test: the three components of each model
// computed from the stored bytes, the band weights from the band positions, and the complement of their product.
#include "effects/engines/chroma_key_mask.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "effects/engines/internal/engine_test_support.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"

namespace {

// Works out a byte's weight directly from the band positions, without BuildLevelTable, so a
// mistake in the engine's byte tables cannot hide in the expected value. With positions 0.1, 0.3,
// 0.7 and 0.95, byte 51 lies halfway up the ramp from 25.5 to 76.5 and gets 127.
int32_t KeyMaskBandWeight(const cColorChannelRange* band, int32_t v) {
    if (band == nullptr || !band->active)
        return 255;
    // Only the outer ends are clamped to the byte range; the inner ones are used as given.
    const double low = std::max(band->softnessIn, 0.0) * 255.0;
    const double high = std::min(band->softnessOut, 1.0) * 255.0;
    const double fullLow = band->toleranceIn * 255.0;
    const double fullHigh = band->toleranceOut * 255.0;
    if (v < low || v > high)
        return 0;
    if (v >= fullLow && v <= fullHigh)
        return 255;
    // Neither division can be by zero: a byte that is at least low but below fullLow proves the
    // two differ, and the same holds for fullHigh and high on the falling side.
    return v < fullLow ? int32_t((v - low) / (fullLow - low) * 255.0) : int32_t((high - v) / (high - fullHigh) * 255.0);
}

// The hue weight of a band (the table tested with the band), 359 without a band.
int32_t KeyMaskHueWeight(const cColorChannelRange* band, int32_t step) {
    // Only a null band is handled here. An inactive one still goes through BuildHueTable, as it
    // does in the engine.
    if (band == nullptr)
        return 359;
    int32_t table[360];
    band->BuildHueTable(table);
    return table[step];
}

// Hue (a fraction of the turn), saturation and lightness of the bytes, worked out from the largest and smallest.
void KeyMaskHsl(cRGBAPixel p, double& h, double& s, double& l) {
    const double r = p.r / 255.0, g = p.g / 255.0, b = p.b / 255.0;
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    l = (mx + mn) / 2;
    h = s = 0;
    // A grey leaves here with hue and saturation 0, before d, which would be zero, is used as a
    // divisor.
    if (mx == mn)
        return;
    const double d = mx - mn;
    s = l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
    // Comparing doubles for equality is sound because mx is a copy of one of the three. When two
    // components tie for largest, either branch gives the same angle: yellow is 60 degrees by the
    // red and by the green formula.
    double degrees = mx == r ? 60 * (g - b) / d : mx == g ? 60 * ((b - r) / d + 2) : 60 * ((r - g) / d + 4);
    // Reds that lean towards blue come out negative: r 255, g 0, b 128 gives about -30 degrees,
    // which becomes about 330.
    if (degrees < 0)
        degrees += 360;
    h = degrees / 360;
}

// Computes the expected key for one pixel, choosing components by model as the engine does. Both
// final conversions truncate, because the tests compare keys exactly and rounding to nearest would
// differ by one on many pixels.
uint16_t KeyMaskReference(cRGBAPixel p, const cColorChannelRange* b1, const cColorChannelRange* b2,
                          const cColorChannelRange* b3, int32_t model) {
    if (model == kChromaKeyHSL) {
        double h, s, l;
        KeyMaskHsl(p, h, s, l);
        const double product = double(KeyMaskHueWeight(b1, int32_t(h * 359))) *
                               KeyMaskBandWeight(b2, int32_t(s * 255)) * KeyMaskBandWeight(b3, int32_t(l * 255));
        // The scaled product stays far below 2 to the power 53, so the double holds it exactly and
        // the cast drops the same fraction as the engine's integer division.
        return uint16_t(65535 - int64_t(product * 65535 / (359.0 * 255 * 255)));
    }
    int32_t c1 = p.r, c2 = p.g, c3 = p.b;
    if (model == kChromaKeyYCbCr) {
        // Fixed point with 12 fraction bits. The constants hold the offset plus a half for
        // rounding: 67584 is 16.5 x 4096 and 526336 is 128.5 x 4096. Black therefore gives 16,
        // 128, 128 and white 235, 128, 128. The sums stay positive for all byte inputs, so the
        // shift never meets a negative number.
        c1 = (1051 * p.r + 2064 * p.g + 401 * p.b + 67584) >> 12;
        c2 = (1799 * p.b - 1191 * p.g - 607 * p.r + 526336) >> 12;
        c3 = (1799 * p.r - 1506 * p.g - 295 * p.b + 526336) >> 12;
    }
    const int64_t product =
        int64_t(KeyMaskBandWeight(b1, c1)) * KeyMaskBandWeight(b2, c2) * KeyMaskBandWeight(b3, c3) * 257 / 65025;
    return uint16_t(65535 - product);
}

TEST(ChromaKeyMask, EveryModelKeysAsTheBandsOfItsComponentsSay) {
    const cColorChannelRange wide{0.1, 0.3, 0.7, 0.95, true};
    const cColorChannelRange low{0.0, 0.05, 0.3, 0.6, true};
    const cColorChannelRange high{0.4, 0.8, 1.0, 1.0, true};
    // Inactive, so its positions must have no effect and every byte weighs 255.
    const cColorChannelRange off{0.3, 0.5, 0.5, 0.7, false};
    // Starts at 0.9 and ends at 0.2, passing through 0. Only hue is circular, so it serves only as
    // a first band in HSL.
    const cColorChannelRange wrapping{0.9, 0.95, 0.1, 0.2, true};
    struct {
        const char* name;
        int32_t model;
        const cColorChannelRange* b1;
        const cColorChannelRange* b2;
        const cColorChannelRange* b3;
    } cases[] = {
        {"RGB", kChromaKeyRGB, &wide, &low, &high},
        {"RGB, one band off", kChromaKeyRGB, &off, &wide, &wide},
        {"YCbCr", kChromaKeyYCbCr, &wide, &wide, &wide},
        {"YCbCr, low luma", kChromaKeyYCbCr, &low, &wide, &high},
        {"HSL", kChromaKeyHSL, &wrapping, &wide, &wide},
        {"HSL, hue and saturation only", kChromaKeyHSL, &wide, &low, nullptr},
        {"HSL, no hue band", kChromaKeyHSL, nullptr, &high, &wide},
    };
    // Odd width: the RGB rows end with pixels outside the groups of four.
    cRGBABlock image(23, 9);
    nEngineTest::FillRandom(image, 7);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new mask for each case, so that no case can pass on samples written by the one before.
        cMask16Block mask(image.Width(), image.Height(), 1);
        const cRenderChromaKeyerMask render(&mask, &image, c.b1, c.b2, c.b3, c.model);
        // Counts fully kept pixels against those keyed at least partly. Both must occur, or a case
        // could pass with a mask of one constant value.
        int32_t kept = 0, keyed = 0;
        for (int32_t y = 0; y < image.Height(); ++y)
            for (int32_t x = 0; x < image.Width(); ++x) {
                const uint16_t want = KeyMaskReference(image.At(x, y), c.b1, c.b2, c.b3, c.model);
                ASSERT_EQ(mask.Row(y)[x], want) << x << "," << y << " " << nEngineTest::Describe(image.At(x, y));
                kept += want == 65535;
                keyed += want < 65535;
            }
        EXPECT_GT(kept, 0);
        EXPECT_GT(keyed, 0);
    }
}

// Pins single colours to literal keys, which also anchors the reference used by the random test.
TEST(ChromaKeyMask, NamedPixelsAndBands) {
    const cColorChannelRange off{0.3, 0.5, 0.5, 0.7, false};
    // The core is the single point 127.5, which no byte hits: bytes 127 and 128 both weigh 252.
    // For the half-saturated cyan that gives 252 x 257 = 64764 to subtract.
    const cColorChannelRange cyan{0.3, 0.5, 0.5, 0.7, true};
    const cColorChannelRange lowSaturation{0.0, 0.0, 0.2, 0.4, true};
    const cColorChannelRange midSaturation{0.2, 0.4, 0.6, 0.8, true};
    const cColorChannelRange redHue{0.9, 0.95, 0.05, 0.1, true};
    // The band spans 102 to 153 in bytes. Opaque red has lightness 127 and is fully inside, while
    // the darkened red has 64 and weighs 0.
    const cColorChannelRange midLightness{0.4, 0.45, 0.55, 0.6, true};
    struct {
        const char* name;
        // Initialised in the order blue, green, red, alpha, so {0, 0, 128, 128} is a red.
        cRGBAPixel pixel;
        int32_t model;
        const cColorChannelRange* b1;
        const cColorChannelRange* b2;
        const cColorChannelRange* b3;
        uint16_t key;
    } cases[] = {
        {"three bands off key every pixel out", {10, 200, 30, 255}, kChromaKeyRGB, &off, &off, &off, 0},
        {"also in YCbCr", {10, 200, 30, 255}, kChromaKeyYCbCr, &off, &off, &off, 0},
        {"a component outside its band keeps the pixel", {128, 128, 0, 255}, kChromaKeyRGB, &cyan, &cyan, &cyan, 65535},
        // Hue 0.5 of the circle, saturation 0.5: memberships 359 of 359 and 252 of 255.
        {"cyan of half saturation", {191, 191, 64, 255}, kChromaKeyHSL, &cyan, &cyan, nullptr, 65535 - 64764},
        {"cyan, saturation in the core", {191, 191, 64, 255}, kChromaKeyHSL, &cyan, &midSaturation, nullptr, 0},
        // A grey has hue 0 and saturation 0: keyed only when both bands admit 0.
        {"grey, hue band away from 0", {128, 128, 128, 255}, kChromaKeyHSL, &cyan, &lowSaturation, nullptr, 65535},
        {"grey, hue band around 0", {128, 128, 128, 255}, kChromaKeyHSL, &redHue, &lowSaturation, nullptr, 0},
        // A half-transparent red is judged by its stored, darkened bytes: lightness about 0.25, not 0.5.
        {"premultiplied bytes as they are", {0, 0, 128, 128}, kChromaKeyHSL, &redHue, nullptr, &midLightness, 65535},
        {"the same red opaque", {0, 0, 255, 255}, kChromaKeyHSL, &redHue, nullptr, &midLightness, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Three pixels a row is less than one group of four, so the RGB cases here run only the
        // engine's trailing loop.
        cRGBABlock image(3, 2);
        for (int32_t i = 0; i < 6; ++i)
            image.At(i % 3, i / 3) = c.pixel;
        cMask16Block mask(3, 2, 1);
        const cRenderChromaKeyerMask render(&mask, &image, c.b1, c.b2, c.b3, c.model);
        for (int32_t i = 0; i < 6; ++i)
            EXPECT_EQ(mask.Row(i / 3)[i % 3], c.key) << i;
        // Checks the reference itself against the literal key, independently of the engine.
        EXPECT_EQ(c.key, KeyMaskReference(c.pixel, c.b1, c.b2, c.b3, c.model));
    }
}

TEST(ChromaKeyMask, MasksItCannotFillAreLeftAsTheyAre) {
    const cColorChannelRange band{0.3, 0.5, 0.5, 0.7, true};
    cRGBABlock image(6, 4);
    nEngineTest::FillRandom(image, 3);
    // Fills the mask with a marker value, runs the engine and reports whether every sample still
    // holds it. Refilling on each call lets one mask serve several checks.
    auto untouched = [&](cMask16Block& mask, int32_t model, const cRGBABlock* picture) {
        // The corners are inclusive, hence the minus one.
        mask.FillRect(0, 0, mask.mWidth - 1, mask.mHeight - 1, 4321);
        const cRenderChromaKeyerMask render(&mask, picture, &band, &band, &band, model);
        for (int32_t y = 0; y < mask.mHeight; ++y)
            for (int32_t x = 0; x < mask.mWidth; ++x)
                if (mask.Row(y)[x] != 4321)
                    return false;
        return true;
    };
    cMask16Block fits(6, 4, 1);
    EXPECT_TRUE(untouched(fits, 3, &image)) << "a model outside the three";
    EXPECT_TRUE(untouched(fits, -1, &image));
    EXPECT_TRUE(untouched(fits, kChromaKeyRGB, nullptr)) << "no image";
    // Each undersized mask is short in one dimension only, so the width and height tests are
    // exercised separately.
    cMask16Block narrow(5, 4, 1);
    EXPECT_TRUE(untouched(narrow, kChromaKeyRGB, &image)) << "a mask narrower than the image";
    cMask16Block shallow(6, 3, 1);
    EXPECT_TRUE(untouched(shallow, kChromaKeyHSL, &image)) << "a mask shorter than the image";
    // The control: the same mask with valid arguments must change, which shows that the marker
    // would reveal a write.
    EXPECT_FALSE(untouched(fits, kChromaKeyRGB, &image));
}

} // namespace
