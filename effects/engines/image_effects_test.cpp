// The direct image effects: the convolution against OpenCV's filter2D over the straight colours (edges replicated),
// the speed trail's start, growth and directions, and the spare combinations' rules.
#include "effects/engines/image_effects.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "image/rgba_block.h"

namespace {

// A premultiplied image of random pixels, some transparent, some opaque.
void FillEffectImage(cRGBABlock& image, uint32_t seed) {
    std::mt19937 random(seed);
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x) {
            const uint32_t kind = random() % 6;
            // Kinds 0 and 1 make the two extreme alphas common; the other four kinds draw any
            // alpha, which can again be 0 or 255.
            const uint8_t a = kind == 0 ? 0 : kind == 1 ? 255 : uint8_t(random() % 256);
            // A colour is drawn from 0 to a, which keeps the premultiplied rule that no colour
            // exceeds its alpha.
            const auto c = [&] { return a == 0 ? uint8_t(0) : uint8_t(random() % (uint32_t(a) + 1)); };
            image.At(x, y) = cRGBAPixel{c(), c(), c(), a};
        }
}

// What the convolution must give, computed by OpenCV on the straight colours.
std::vector<cRGBAPixel> ReferenceConvolution(const cRGBABlock& source, const cEffectKernel& kernel, int32_t radius) {
    // The used part of the 5 x 5 table starts at row and column first: radius 1 gives 1, so its
    // first coefficient is index 1 * 5 + 1 = 6; radius 2 gives 0.
    const int32_t w = source.Width(), h = source.Height(), n = 2 * radius + 1, first = 2 - radius;
    cv::Mat straight(h, w, CV_64FC3);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const cRGBAPixel p = source.At(x, y);
            // The division is done in integers before the conversion to double, so the fraction is
            // dropped: colour 50 at alpha 128 becomes 12750 / 128 = 99. Transparent pixels add 0
            // to a sum while their weights still count in the divisor.
            const auto un = [&](uint8_t c) { return p.a == 0 ? 0.0 : double(int32_t(c) * 255 / p.a); };
            straight.at<cv::Vec3d>(y, x) = cv::Vec3d(un(p.b), un(p.g), un(p.r));
        }
    cv::Mat weights(n, n, CV_64F);
    int64_t divisor = 0;
    for (int32_t r = 0; r < n; ++r)
        for (int32_t c = 0; c < n; ++c) {
            weights.at<double>(r, c) = kernel.coefficients[(first + r) * 5 + first + c];
            divisor += kernel.coefficients[(first + r) * 5 + first + c];
        }
    if (divisor == 0)
        divisor = 1;
    cv::Mat sums;
    // filter2D correlates, so it applies the weights without flipping them. Whole-number inputs of
    // this size stay exact in doubles, and the later cast to int64_t loses nothing.
    cv::filter2D(straight, sums, CV_64F, weights, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
    std::vector<cRGBAPixel> out(size_t(w) * size_t(h), cRGBAPixel{0, 0, 0, 0});
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint8_t a = source.At(x, y).a;
            // The output starts as zeros, so a transparent pixel stays 0 even when its neighbours
            // give it a colour sum.
            if (a == 0)
                continue;
            const cv::Vec3d s = sums.at<cv::Vec3d>(y, x);
            const auto channel = [&](double sum) {
                // The clamp comes before the narrowing to int32_t, so a quotient below 0 or above
                // 255 ends at the limit and cannot wrap.
                const int32_t v = int32_t(std::clamp<int64_t>(int64_t(sum) / divisor, 0, 255));
                const int32_t t = v * a;
                // Multiplies by alpha / 255 with rounding but no division: v = 99 and a = 128 give
                // t = 12672, then (50 + 12672 + 128) >> 8 = 50.
                return uint8_t((((t + 128) >> 8) + t + 128) >> 8);
            };
            out[size_t(y) * size_t(w) + size_t(x)] = cRGBAPixel{channel(s[0]), channel(s[1]), channel(s[2]), a};
        }
    return out;
}

// radius chooses the operation under test and must agree with the length of values, because
// From3x3 and From5x5 get a bare pointer: 1 goes with nine values, 2 with 25.
struct cConvolutionCase {
    const char* name;
    int32_t width, height, radius;
    std::vector<int32_t> values; // 9 or 25, row-major
};

TEST(ImageEffects, ConvolutionMatchesOpenCvOverStraightColours) {
    // The asymmetric kernel has 3 at the top right and -2 at the bottom left, so flipping it would
    // swap the two and change the result. The one-row and one-column images put every pixel on an
    // edge, where the repeated border supplies part of each sum.
    const cConvolutionCase cases[] = {
        {"identity", 17, 11, 1, {0, 0, 0, 0, 1, 0, 0, 0, 0}},
        {"box", 23, 9, 1, {1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {"edge detector summing to 0", 19, 13, 1, {-1, -1, -1, -1, 8, -1, -1, -1, -1}},
        {"asymmetric, not flipped", 12, 12, 1, {0, 0, 3, 0, 1, 0, -2, 0, 0}},
        {"one row repeated above and below", 31, 1, 1, {1, 2, 1, 2, 4, 2, 1, 2, 1}},
        {"one column", 1, 14, 2, {1, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 5, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 1}},
        {"5 x 5 mixed signs", 21, 16, 2, {1, -2, 3, 0, 1, 2, 5, -1, 4, 0, -3, 2, 9, 2, -3, 0, 4, -1, 5, 2,
                                           1, 0, 3, -2, 1}},
    };
    for (const cConvolutionCase& test : cases) {
        SCOPED_TRACE(test.name);
        cRGBABlock image(test.width, test.height);
        FillEffectImage(image, uint32_t(test.width * 131 + test.height));
        const cEffectKernel kernel = test.radius == 1 ? cEffectKernel::From3x3(test.values.data())
                                                      : cEffectKernel::From5x5(test.values.data());
        // The reference has to be taken first, since the convolution overwrites image.
        const std::vector<cRGBAPixel> expected = ReferenceConvolution(image, kernel, test.radius);
        ASSERT_EQ(test.radius == 1 ? ConvolveImage3x3(&image, kernel) : ConvolveImage5x5(&image, kernel), 0);
        for (int32_t y = 0; y < test.height; ++y)
            for (int32_t x = 0; x < test.width; ++x) {
                const cRGBAPixel got = image.At(x, y), want = expected[size_t(y * test.width + x)];
                ASSERT_TRUE(got == want) << "at " << x << "," << y << ": " << int(got.b) << " " << int(got.g) << " "
                                         << int(got.r) << " " << int(got.a) << " for " << int(want.b) << " "
                                         << int(want.g) << " " << int(want.r) << " " << int(want.a);
            }
    }
}

TEST(ImageEffects, ThreeByThreeUsesOnlyTheCentreOfTheKernel) {
    int32_t all[25];
    std::fill(all, all + 25, 7); // a 5 x 5 kernel's outer ring must not count for the 3 x 3 operation
    cEffectKernel kernel = cEffectKernel::From5x5(all);
    // Index 12 is the centre (row 2, column 2), so the middle nine values form an identity with
    // sum 1. If the sixteen outer 7s counted, the divisor would be 113 and distant pixels would
    // leak in.
    for (int32_t i = 0; i < 25; ++i)
        kernel.coefficients[i] = (i / 5 >= 1 && i / 5 <= 3 && i % 5 >= 1 && i % 5 <= 3) ? (i == 12 ? 1 : 0) : 7;
    cRGBABlock image(9, 9);
    FillEffectImage(image, 5);
    // The result is compared with the reference and not with the source, because even an identity
    // kernel can change a pixel: colour 3 at alpha 200 becomes straight 3 (765 / 200) and returns
    // as 2.
    const std::vector<cRGBAPixel> expected = ReferenceConvolution(image, kernel, 1);
    ConvolveImage3x3(&image, kernel);
    for (int32_t y = 0; y < 9; ++y)
        for (int32_t x = 0; x < 9; ++x)
            ASSERT_TRUE(image.At(x, y) == expected[size_t(y * 9 + x)]) << x << "," << y;
}

// Opaque grey levels 0, 10, 20, ... along x.
cRGBAPixel RampPixel(int32_t x) {
    // The value fits a byte up to x = 25; the ramps here are at most 20 pixels long and end at 190
    // or below.
    const uint8_t v = uint8_t(10 * x);
    return cRGBAPixel{v, v, v, 255};
}

void FillSpeedRamp(cRGBABlock& image) {
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x)
            image.At(x, y) = RampPixel(x);
}

TEST(ImageEffects, SpeedTrailStartsAtThePercentAndGrowsTowardTheEnd) {
    // Percent 50 of 20 pixels starts at pixel 10: everything before keeps its value, pixels after become means of
    // the ramp, so they fall below their own value, more so toward the end.
    cRGBABlock image(20, 1);
    FillSpeedRamp(image);
    SpeedImage(&image, 1, 4, 50);
    for (int32_t x = 0; x < 10; ++x)
        EXPECT_EQ(image.At(x, 0).b, 10 * x) << x;
    int32_t lastDrop = 0;
    for (int32_t x = 10; x < 20; ++x) {
        const int32_t drop = 10 * x - image.At(x, 0).b;
        EXPECT_GE(drop, lastDrop) << x;
        lastDrop = drop;
        EXPECT_EQ(image.At(x, 0).a, 255);
    }
    // At the last pixel the window has grown to 10 of the 12 (3 x strength) pixels: the mean of pixels 9 .. 19.
    EXPECT_EQ(image.At(19, 0).b, 140);

    // Percent 0 still smears the last pixel, over up to k + 1 pixels.
    cRGBABlock last(20, 1);
    FillSpeedRamp(last);
    SpeedImage(&last, 1, 2, 0);
    for (int32_t x = 0; x < 19; ++x)
        EXPECT_EQ(last.At(x, 0).b, 10 * x);
    // Strength 2 gives k = 6, so pixels 13 to 19 are averaged: 1120 / 7 = 160.
    EXPECT_EQ(last.At(19, 0).b, (130 + 140 + 150 + 160 + 170 + 180 + 190) / 7);

    // Percent 100 starts at the first pixel, whose window holds only itself.
    cRGBABlock whole(20, 1);
    FillSpeedRamp(whole);
    SpeedImage(&whole, 1, 4, 100);
    EXPECT_EQ(whole.At(0, 0).b, 0);
    EXPECT_LT(whole.At(19, 0).b, 190);
}

TEST(ImageEffects, SpeedTrailDirectionsMirrorEachOther) {
    // Type 2 on a mirrored ramp is type 1 mirrored; types 3 and 4 do the same down and up the columns.
    cRGBABlock forward(16, 3);
    FillSpeedRamp(forward);
    SpeedImage(&forward, 1, 3, 70);
    // The vertical images swap width and height, so position x along a row of forward becomes row
    // x of a column.
    cRGBABlock mirrored(16, 3), columns(3, 16), columnsUp(3, 16);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 16; ++x) {
            // Types 2 and 4 start their lines at the far end, so the ramp's 0 goes to position 15
            // and the trail meets the same values in the same order as type 1.
            mirrored.At(15 - x, y) = RampPixel(x);
            columns.At(y, x) = RampPixel(x);
            columnsUp.At(y, 15 - x) = RampPixel(x);
        }
    SpeedImage(&mirrored, 2, 3, 70);
    SpeedImage(&columns, 3, 3, 70);
    SpeedImage(&columnsUp, 4, 3, 70);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 16; ++x) {
            EXPECT_TRUE(mirrored.At(15 - x, y) == forward.At(x, y)) << x;
            EXPECT_TRUE(columns.At(y, x) == forward.At(x, y)) << x;
            EXPECT_TRUE(columnsUp.At(y, 15 - x) == forward.At(x, y)) << x;
        }
    // Other types change nothing.
    for (const int32_t type : {0, 5, -1}) {
        cRGBABlock same(16, 3);
        FillSpeedRamp(same);
        SpeedImage(&same, type, 3, 70);
        for (int32_t x = 0; x < 16; ++x)
            EXPECT_TRUE(same.At(x, 1) == RampPixel(x)) << type;
    }
}

TEST(ImageEffects, SpareCombinationsFollowTheirRules) {
    const cRGBAPixel half{40, 60, 100, 128}, opaque{10, 20, 30, 255}, clear{0, 0, 0, 0};
    struct cSpareCase {
        const char* name;
        int32_t mode;
        cRGBAPixel image, spare, expected;
    };
    // In the case of the half spare over the opaque image, the image keeps 127 / 255 of its
    // colour: blue is 40 + 5 = 45, green 60 + 10 = 70, red 100 + 15 = 115 and alpha 128 + 127 =
    // 255. Add density scales all four channels by the spare's alpha, so 10, 20, 30, 255 times 128
    // / 255 rounds to 5, 10, 15, 128.
    const cSpareCase cases[] = {
        {"front: opaque spare wins", kSpareToFront, half, opaque, opaque},
        {"front: empty spare keeps the image", kSpareToFront, half, clear, half},
        {"front: half spare over opaque image", kSpareToFront, opaque, half, {45, 70, 115, 255}},
        {"back: opaque image wins", kSpareToBack, opaque, half, opaque},
        {"back: empty image shows the spare", kSpareToBack, clear, half, half},
        {"add density: opaque spare keeps the image", kSpareAddDensity, half, opaque, half},
        {"add density: empty spare clears", kSpareAddDensity, half, clear, clear},
        {"add density: half spare halves", kSpareAddDensity, opaque, half, {5, 10, 15, 128}},
        {"sub density: opaque spare clears", kSpareSubDensity, half, opaque, clear},
        {"sub density: empty spare keeps", kSpareSubDensity, half, clear, half},
        {"unknown mode changes nothing", 7, half, opaque, half},
    };
    for (const cSpareCase& test : cases) {
        SCOPED_TRACE(test.name);
        cRGBABlock image(2, 1), spare(2, 1);
        image.At(0, 0) = image.At(1, 0) = test.image;
        spare.At(0, 0) = spare.At(1, 0) = test.spare;
        CombineSpare(test.mode, &spare, &image);
        // Reading the second pixel shows that the operation goes on past the first one.
        const cRGBAPixel got = image.At(1, 0);
        EXPECT_TRUE(got == test.expected) << int(got.b) << " " << int(got.g) << " " << int(got.r) << " " << int(got.a);
    }
    // A spare of another size changes nothing.
    cRGBABlock image(2, 2), spare(3, 2);
    image.At(0, 0) = half;
    CombineSpare(kSpareSubDensity, &spare, &image);
    EXPECT_TRUE(image.At(0, 0) == half);
}

} // namespace
