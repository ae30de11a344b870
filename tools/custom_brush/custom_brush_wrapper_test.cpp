/*
 * Checks the custom brush's stamp class, its quality choice and its corner functions against
 * results worked out separately in the tests. The fixture tests paint by constructing a
 * cWrappingCustomBrushImage on the paint context, then read the context's image back and compare
 * it with a small reference formula for placement, blending, pick-up or shifting. That image is
 * shared state, so it starts white for a test and is filled again before a new case is painted.
 * The corner tests need no canvas: they compare points, and one of them installs a view mapping
 * that it has to take out again.
 */
#include "tools/custom_brush/custom_brush_wrapper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <string>

#include "image/image_dab.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"
#include "shell/input_queue.h"
#include "tools/framework/internal/paint_context_test_support.h"

namespace nCustomBrushWrapperTest {

constexpr double kPi = std::numbers::pi;
constexpr cRGBAPixel kWhite{255, 255, 255, 255};

// The text runs r, g, b, a while a pixel's braces take b, g, r, a, so cRGBAPixel{10, 20, 30, 255}
// is printed as 30,20,10,255.
std::string Describe(cRGBAPixel p) {
    return std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b) + "," + std::to_string(p.a);
}

// The byte channels are promoted to int before the subtraction, so a difference may be negative
// without wrapping. The tolerance of one step absorbs different roundings in the painter and in
// the tests' formulas.
bool WithinOne(cRGBAPixel a, cRGBAPixel b) {
    return std::abs(a.b - b.b) <= 1 && std::abs(a.g - b.g) <= 1 && std::abs(a.r - b.r) <= 1 && std::abs(a.a - b.a) <= 1;
}

// A frame whose pixels all differ: opaque colours, with one half-transparent pixel at (1, 1).
cRGBABlock* PatternFrame(int32_t width, int32_t height) {
    // The caller owns the frame and deletes it. The size must be at least 2 by 2 for the pixel at
    // (1, 1); at the 8 by 6 used here green reaches 150 and red 160, so no channel wraps.
    auto* frame = new cRGBABlock(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            frame->Row(y)[x] = cRGBAPixel{100, uint8_t(30 * y), uint8_t(20 + 20 * x), 255};
    // The colour is premultiplied, so no channel may exceed the alpha of 128.
    frame->Row(1)[1] = cRGBAPixel{16, 32, 64, 128};
    return frame;
}

// Premultiplied over: the image pixel on the destination.
cRGBAPixel Over(cRGBAPixel s, cRGBAPixel d) {
    // For the half-transparent pattern pixel on white, red is 64 + 255 * 127 / 255 = 191 and alpha
    // is 128 + 127 = 255, so the image stays opaque.
    const auto mix = [&](uint8_t sc, uint8_t dc) { return uint8_t(sc + std::lround(dc * (255 - s.a) / 255.0)); };
    return cRGBAPixel{mix(s.b, d.b), mix(s.g, d.g), mix(s.r, d.r), mix(s.a, d.a)};
}

class cCustomBrushWrapperTest : public cPaintContextTest {
protected:
    void SetUp() override {
        // A fatal failure in the base SetUp ends this one too, before Fill asks for a context that
        // may not be there.
        ASSERT_NO_FATAL_FAILURE(cPaintContextTest::SetUp());
        Fill(kWhite);
    }

    void Fill(cRGBAPixel colour) {
        cRGBABlock* image = Context().currentImage;
        ASSERT_NE(image, nullptr);
        for (int32_t y = 0; y < image->Height(); ++y)
            for (int32_t x = 0; x < image->Width(); ++x)
                image->Row(y)[x] = colour;
    }

    cRGBAPixel At(int32_t x, int32_t y) { return Context().currentImage->Row(y)[x]; }

    // Every pixel of the image against the want; the first few misses are reported.
    template <class tWant> void ExpectImage(tWant want, const std::string& name) {
        const cRGBABlock* image = Context().currentImage;
        int32_t misses = 0;
        for (int32_t y = 0; y < image->Height(); ++y) {
            for (int32_t x = 0; x < image->Width(); ++x) {
                const cRGBAPixel wanted = want(x, y);
                // The short circuit makes misses count the bad pixels alone. Counting goes on past
                // the fifth, so the final check still reports the full number while the log stays
                // short.
                if (!WithinOne(image->Row(y)[x], wanted) && ++misses <= 5)
                    ADD_FAILURE() << name << " at " << x << "," << y << ": " << Describe(image->Row(y)[x]) << " want "
                                  << Describe(wanted);
            }
        }
        EXPECT_EQ(misses, 0) << name;
    }
};

// Nearest stamps at known places, scales and turns: every pixel of the image is the frame pixel that the inverse of
// the placement finds under the pixel's centre, laid over white, or white where no frame pixel is.
TEST_F(cCustomBrushWrapperTest, ANearestStampPutsEveryFramePixelWhereThePlacementSays) {
    struct cCase {
        const char* name;
        double x, y, scale, angle, handleX, handleY;
    };
    const cCase cases[] = {
        {"plain", 40.3, 50.7, 1.0, 0.0, 4.0, 3.0},
        {"doubled, quarter turn", 100.0, 80.0, 2.0, kPi / 2, 0.0, 0.0},
        {"half turn", 60.0, 60.0, 1.0, kPi, 4.0, 3.0},
        {"tripled, three quarters", 200.0, 100.0, 3.0, 3 * kPi / 2, 2, 5},
        {"clipped at the corner", 1.0, 2.0, 2.0, 0.0, 4.0, 3.0},
    };
    const cRGBABlock* frame = PatternFrame(8, 6);
    for (const cCase& c : cases) {
        // Without the refill the previous case's stamp would still be there and would count as
        // misses.
        Fill(kWhite);
        // There is no separate paint call: the image is compared straight after construction, so
        // the constructor itself has to do the stamping.
        cWrappingCustomBrushImage stamp(nullptr, false, frame, c.handleX, c.handleY, &Context(), c.x, c.y, c.scale, 1.0,
                                        GetToolImageSpanKernel(0), 0, c.angle, 0.0, nullptr, 0, 0, false, nullptr,
                                        nullptr);
        EXPECT_TRUE(stamp.Stamped()) << c.name;
        // Quality 0 places the dab on whole pixels.
        const double px = std::floor(c.x + 0.5), py = std::floor(c.y + 0.5);
        const double cs = std::cos(c.angle), sn = std::sin(c.angle);
        ExpectImage(
            [&](int32_t x, int32_t y) {
                // Pixel centres are carried back into the frame. In the plain case the dab lands
                // on (40, 51), so pixel (40, 51) gives u = v = 0.5 and reads frame point (4.5,
                // 3.5), which is frame pixel (4, 3).
                const double u = (x + 0.5 - px) / c.scale, v = (y + 0.5 - py) / c.scale;
                const double fx = cs * u - sn * v + c.handleX, fy = sn * u + cs * v + c.handleY;
                // The range test comes before the truncation to int, because -0.25 would truncate
                // to 0 and wrongly pick the first column. In the quarter-turn case pixel (100, 80)
                // gives fx = -0.25 and stays white.
                if (fx < 0 || fy < 0 || fx >= frame->Width() || fy >= frame->Height())
                    return kWhite;
                return Over(frame->Row(int32_t(fy))[int32_t(fx)], kWhite);
            },
            c.name);
        // The rectangle has to be clipped to the image. In the corner case the frame would start
        // at 1 - 4 * 2 = -7, yet r.x must not be negative.
        const cCustomBrushRect& r = stamp.DestinationRect();
        EXPECT_GE(r.w, 1) << c.name;
        EXPECT_GE(r.x, 0) << c.name;
        EXPECT_LE(r.x + r.w, Context().width) << c.name;
    }
    delete frame;
}

TEST_F(cCustomBrushWrapperTest, AFilteredStampOfOneColourIsThatColourInsideAndLeavesTheRest) {
    auto* frame = new cRGBABlock(16, 16);
    // Packed as alpha, red, green, blue from the top byte down; ArgbPixel turns it into a pixel
    // for the comparison.
    const uint32_t colour = 0xFF3060C0u;
    frame->Fill(&colour);
    const double x = 150.0, y = 120.0, scale = 1.5, angle = 0.3;
    cWrappingCustomBrushImage stamp(nullptr, false, frame, 8.0, 8.0, &Context(), x, y, scale, 1.0,
                                    GetToolImageSpanKernel(0), 1, angle, 0.0, nullptr, 0, 0, false, nullptr, nullptr);
    EXPECT_EQ(stamp.Quality(), 1);
    const double cs = std::cos(angle), sn = std::sin(angle);
    int32_t inside = 0;
    for (int32_t py = 90; py < 150; ++py) {
        for (int32_t px = 120; px < 180; ++px) {
            // The dab's centre is taken as (x + 0.5, y + 0.5), so the centre of pixel (150, 120)
            // maps exactly onto the handle (8, 8).
            const double u = (px + 0.5 - (x + 0.5)) / scale, v = (py + 0.5 - (y + 0.5)) / scale;
            const double fx = cs * u - sn * v + 8.0, fy = sn * u + cs * v + 8.0;
            // Pixels at least two frame pixels inside the edge must have the full colour, and
            // those more than two outside must be untouched. The band between them is left
            // unchecked, since filtering blends the edge there.
            if (fx >= 2 && fy >= 2 && fx <= 14 && fy <= 14) {
                ++inside;
                EXPECT_TRUE(WithinOne(At(px, py), ArgbPixel(colour))) << px << "," << py << " " << Describe(At(px, py));
            } else if (fx < -2 || fy < -2 || fx > 18 || fy > 18) {
                EXPECT_EQ(At(px, py), kWhite) << px << "," << py;
            }
        }
    }
    // Guards against a loop that passes because it compared nothing. The checked area is 12 * 1.5
    // = 18 pixels on a side, about 324 pixels.
    EXPECT_GT(inside, 200);
    delete frame;
}

TEST_F(cCustomBrushWrapperTest, QualityThreeIsChosenFromTheScaleAndTheAngle) {
    struct cCase {
        int32_t quality;
        double scale, angle;
        int32_t want;
    };
    // In this table 3 asks for a choice, while 0 and 2 come back unchanged. Near scale 1 the angle
    // decides, with a small tolerance; scale 0.5 gives 2 and scale 1.5 gives 1. Equal turns need
    // not agree: -pi/2 and 3pi/2 give 1, yet pi/2 gives 0.
    const cCase cases[] = {
        {3, 1.0, 0.0, 0},       {3, 1.0, kPi / 2, 0},     {3, 1.0, kPi / 4, 0},  {3, 1.0, 3 * kPi / 4, 0},
        {3, 1.0, kPi, 1},       {3, 1.0, 3 * kPi / 2, 1}, {3, 1.0, -kPi / 2, 1}, {3, 1.0, 2 * kPi + kPi / 4, 0},
        {3, 1.000001, 1e-6, 0}, {3, 0.5, 0.0, 2},         {3, 1.5, 0.0, 1},      {0, 0.5, 1.0, 0},
        {2, 1.0, 0.0, 2},
    };
    for (const cCase& c : cases)
        EXPECT_EQ(ResolveCustomBrushQuality(c.quality, c.scale, c.angle), c.want)
            << c.quality << " " << c.scale << " " << c.angle;
}

TEST_F(cCustomBrushWrapperTest, AStampAboveTheImageRunsNoRowAndFramePointsOutsideAreTransparent) {
    cRGBABlock* frame = PatternFrame(8, 6);
    // With the handle's y at 3 and the dab at y = -50, the six frame rows fall on image rows -53
    // to -48, wholly above the image.
    cWrappingCustomBrushImage stamp(nullptr, false, frame, 4.0, 3.0, &Context(), 100.0, -50.0, 1.0, 1.0,
                                    GetToolImageSpanKernel(0), 0, 0.0, 0.0, nullptr, 0, 0, false, nullptr, nullptr);
    EXPECT_FALSE(stamp.Stamped());
    EXPECT_EQ(stamp.DestinationRect().w, 0);
    ExpectImage([](int32_t, int32_t) { return kWhite; }, "above");
    const cRGBAPixel none{0, 0, 0, 0};
    // Sampling works on the frame even though nothing was stamped. The valid range is half open, 0
    // <= x < 8 and 0 <= y < 6: x = 8.0 is already outside, while (7.9, 5.9) still reads the last
    // pixel.
    EXPECT_EQ(stamp.SamplePoint(-0.5, 3.0), none);
    EXPECT_EQ(stamp.SamplePoint(8.0, 0.0), none);
    EXPECT_EQ(stamp.SamplePoint(2.0, 6.0), none);
    EXPECT_EQ(stamp.SamplePoint(7.9, 5.9), frame->Row(5)[7]);
    EXPECT_EQ(stamp.SamplePoint(0.2, 0.9), frame->Row(0)[0]);
    delete frame;
}

// Pick-up without a kernel paints nothing and gathers the colour under the brush; the sums of a large brush pass 32
// bits.
TEST_F(cCustomBrushWrapperTest, PickUpGathersTheColourUnderTheBrushAndPaintsTheGivenColour) {
    auto* frame = new cRGBABlock(300, 300);
    const uint32_t opaque = 0xFF808080u;
    frame->Fill(&opaque);
    Fill(cRGBAPixel{10, 20, 30, 255});
    const uint32_t green = 0xFF00FF00u;
    {
        // The 300 by 300 brush has its handle at its centre and sits at y = 128, so it overhangs
        // the image above and below and only 256 of its rows count.
        cWrappingCustomBrushImage stamp(nullptr, false, frame, 150.0, 150.0, &Context(), 150.0, 128.0, 1.0, 1.0,
                                        nullptr, 0, 0.0, 0.0, nullptr, 0, 0, true, &green, nullptr);
        // Each sum is the image's channel times the brush's alpha, in the order red, green, blue,
        // alpha, followed by the alpha alone. The alpha sum is 76800 * 255 * 255 = 4993920000,
        // beyond 32 bits, and the 64-bit type of pixels keeps the expected products from
        // overflowing as well.
        const int64_t pixels = 300 * 256;
        EXPECT_EQ(stamp.PickUpSum(0), pixels * 30 * 255);
        EXPECT_EQ(stamp.PickUpSum(1), pixels * 20 * 255);
        EXPECT_EQ(stamp.PickUpSum(2), pixels * 10 * 255);
        EXPECT_EQ(stamp.PickUpSum(3), pixels * 255 * 255);
        EXPECT_EQ(stamp.PickUpSum(4), pixels * 255);
    }
    ExpectImage([](int32_t, int32_t) { return cRGBAPixel{10, 20, 30, 255}; }, "no kernel");
    // With the kernel the given colour goes down through the brush's alpha; the sums come from the other image.
    auto* small = new cRGBABlock(4, 4);
    const uint32_t half = 0x80404040u;
    small->Fill(&half);
    // One fully transparent brush pixel leaves 15 that carry weight, hence the factor 15 in the
    // sums below.
    small->Row(0)[0] = cRGBAPixel{0, 0, 0, 0};
    cRGBABlock under(320, 256);
    const uint32_t blue = 0xFF0000FFu;
    under.Fill(&blue);
    cWrappingCustomBrushImage stamp(nullptr, false, small, 0.0, 0.0, &Context(), 10.0, 10.0, 1.0, 1.0,
                                    GetToolImageSpanKernel(0), 0, 0.0, 0.0, nullptr, 0, 0, true, &green, &under);
    // The sums come from the blue image passed last, not from the canvas: 15 pixels of blue 255 at
    // alpha 128, and no red.
    EXPECT_EQ(stamp.PickUpSum(2), 15 * 255 * 128);
    EXPECT_EQ(stamp.PickUpSum(0), 0);
    EXPECT_EQ(stamp.PickUpSum(4), 15 * 128);
    // This pixel lies under the transparent brush pixel, so it keeps the canvas colour exactly.
    EXPECT_EQ(At(10, 10), (cRGBAPixel{10, 20, 30, 255}));
    // Green 255 at alpha 128 is premultiplied to 128; over the canvas green of 20 that gives 128 +
    // 10 = 138.
    EXPECT_TRUE(WithinOne(At(11, 10), Over(cRGBAPixel{0, 128, 0, 128}, cRGBAPixel{10, 20, 30, 255})))
        << Describe(At(11, 10));
    delete frame;
    delete small;
}

TEST_F(cCustomBrushWrapperTest, TheShiftDragsThePixelsOfTheShiftImageUnderTheBrush) {
    auto* frame = new cRGBABlock(4, 4);
    const uint32_t opaque = 0xFFFFFFFFu;
    frame->Fill(&opaque);
    // The hole at frame pixel (3, 2) falls on image pixel (55, 54), which the shift must therefore
    // leave alone.
    frame->Row(2)[3] = cRGBAPixel{0, 0, 0, 0};
    const cRGBAPixel t{200, 100, 40, 255};
    const cRGBAPixel s{0, 250, 90, 255};
    cRGBABlock shift(10, 10);
    const uint32_t shiftValue = (uint32_t(s.a) << 24) | (uint32_t(s.r) << 16) | (uint32_t(s.g) << 8) | s.b;
    // One flat colour makes the result independent of which shift pixel is read for an image
    // pixel.
    shift.Fill(&shiftValue);
    // A stencil lets the shift through by its value: full on the left half, half on the right.
    cMask8Block stencil(Context().width, Context().height, 1);
    for (int32_t y = 0; y < stencil.mHeight; ++y)
        for (int32_t x = 0; x < stencil.mWidth; ++x)
            stencil.Row(y)[x] = x < 54 ? 255 : 128;
    // The sign is a switch of this test: -0.5 means strength 0.5 with the stencil in place.
    for (const double strength : {0.0, 0.5, 1.0, -0.5}) {
        const bool stencilled = strength < 0.0;
        Context().stencilMask = stencilled ? &stencil : nullptr;
        Fill(t);
        const double used = stencilled ? -strength : strength;
        cWrappingCustomBrushImage stamp(nullptr, false, frame, 0.0, 0.0, &Context(), 52.0, 52.0, 1.0, 1.0, nullptr, 0,
                                        0.0, used, &shift, 50, 50, false, nullptr, nullptr);
        const auto moved = [&](int32_t x) {
            // Strength 0.5 gives 127.5, which lround makes 128.
            int32_t w = int32_t(std::lround(255 * used));
            if (stencilled) {
                // Integer division by 255 with rounding. Full stencil keeps the weight at 128; a
                // stencil value of 128 gives e = 16512 and a weight of 64.
                const int32_t e = w * (x < 54 ? 255 : 128) + 128;
                w = (e + (e >> 8)) >> 8;
            }
            const auto move = [&](uint8_t tc, uint8_t sc) {
                // The same division also serves negative differences, because the shift rounds
                // down: from 200 to 0 at weight 128, e = -25472, the step is -100 and the result
                // is 100.
                const int32_t e = w * (sc - tc) + 128;
                return uint8_t(tc + ((e + (e >> 8)) >> 8));
            };
            return cRGBAPixel{move(t.b, s.b), move(t.g, s.g), move(t.r, s.r), move(t.a, s.a)};
        };
        ExpectImage(
            [&](int32_t x, int32_t y) {
                const bool under = x >= 52 && x < 56 && y >= 52 && y < 56 && !(x == 55 && y == 54);
                return under && used > 0.0 ? moved(x) : t;
            },
            "strength " + std::to_string(strength));
    }
    // The stencil is a local of this test, so the context must let go of it before it is
    // destroyed.
    Context().stencilMask = nullptr;
    delete frame;
}

TEST(CustomBrushFrameCorners, TheCornersTurnAndScaleAboutTheHandle) {
    struct cCase {
        const char* name;
        double width, height, aspect, hx, hy, x, y, scale, angle;
        cPoint2D want[4];
    };
    // Corners run from the frame's origin along its width, then down its height. A quarter turn
    // takes an offset (dx, dy) from the handle to (dy, -dx): the first corner's (-5, -10) becomes
    // (-10, 5), giving (90, 105).
    const cCase cases[] = {
        {"plain", 10, 20, 1, 5, 10, 100, 100, 1, 0, {{95, 90}, {105, 90}, {105, 110}, {95, 110}}},
        {"doubled", 10, 20, 1, 0, 0, 0, 0, 2, 0, {{0, 0}, {20, 0}, {20, 40}, {0, 40}}},
        {"quarter turn", 10, 20, 1, 5, 10, 100, 100, 1, kPi / 2, {{90, 105}, {90, 95}, {110, 95}, {110, 105}}},
        // Under a pixel aspect of 2 a quarter turn halves the width on screen rows and doubles the height.
        {"aspect", 10, 20, 2, 0, 0, 0, 0, 1, kPi / 2, {{0, 0}, {0, -5}, {40, -5}, {40, 0}}},
    };
    for (const cCase& c : cases) {
        cPoint2D corners[4];
        GetBrushFrameCorners(c.width, c.height, c.aspect, c.hx, c.hy, c.x, c.y, c.scale, c.angle, corners);
        for (int32_t i = 0; i < 4; ++i) {
            // The comparison needs a tolerance because the cosine of kPi / 2 is not exactly zero.
            EXPECT_NEAR(corners[i].x, c.want[i].x, 1e-9) << c.name << " corner " << i;
            EXPECT_NEAR(corners[i].y, c.want[i].y, 1e-9) << c.name << " corner " << i;
        }
    }
    // The corners span 95.5 to 105.5 by 90 to 110. The box starts one pixel before the
    // rounded-down corner, and its size reaches past the rounded-up far side, so a filtered edge
    // fits inside.
    const cCustomBrushRect box = GetDabBox(nullptr, false, 10, 20, 1, 5, 10, 100.5, 100, 1, 0);
    EXPECT_EQ(box.x, 94);
    EXPECT_EQ(box.y, 89);
    EXPECT_EQ(box.w, 106 - 94 + 2);
    EXPECT_EQ(box.h, 110 - 89 + 2);
    // A scale that is not a number must give an empty box rather than converted garbage.
    const cCustomBrushRect none = GetDabBox(nullptr, false, 10, 20, 1, 5, 10, 100, 100, std::nan(""), 0);
    EXPECT_EQ(none.w, 0);
    EXPECT_EQ(none.h, 0);
}

// Dabs that keep their size and turn on the screen: the corners are made in the view and mapped back.
TEST(CustomBrushFrameCorners, WrapToScreenMakesTheCornersInTheView) {
    // The view is twice as wide as the image horizontally and equal vertically, so a mix-up of the
    // two spaces shows in x alone.
    cCustomBrushViewMapping mapping;
    mapping.imageToView = [](double x, double y, double& vx, double& vy) {
        vx = x * 2.0;
        vy = y;
        return true;
    };
    mapping.viewToImage = [](double x, double y, double& ix, double& iy) {
        ix = x / 2.0;
        iy = y;
        return true;
    };
    SetCustomBrushViewMapping(mapping);
    cPoint2D corners[4];
    GetCustomBrushDabCorners(nullptr, true, 10, 10, 1.0, 0, 0, 50, 20, 1.0, 0.0, corners);
    // The anchor's x of 50 is 100 in the view; ten view pixels further is 110, which maps back to
    // 55. The dab is therefore 5 by 10 in the image.
    const cPoint2D want[4] = {{50, 20}, {55, 20}, {55, 30}, {50, 30}};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(corners[i].x, want[i].x, 1e-9) << i;
        EXPECT_NEAR(corners[i].y, want[i].y, 1e-9) << i;
    }
    // A quarter turn on the screen: the brush's width runs up the view.
    GetCustomBrushDabCorners(nullptr, true, 10, 10, 1.0, 0, 0, 50, 20, 1.0, kPi / 2, corners);
    EXPECT_NEAR(corners[1].x, 50, 1e-9);
    EXPECT_NEAR(corners[1].y, 10, 1e-9);
    // The mapping outlives the test unless it is replaced, and would distort the corners in later
    // ones.
    SetCustomBrushViewMapping(cCustomBrushViewMapping{});
    // Without a view the mapping is the identity.
    GetCustomBrushDabCorners(nullptr, true, 10, 10, 1.0, 0, 0, 50, 20, 1.0, 0.0, corners);
    EXPECT_NEAR(corners[2].x, 60, 1e-9);
}

TEST(CustomBrushFrameCorners, OnlyATiltedPenProjectsTheDab) {
    const cPoint2D square[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    cPoint2D corners[4] = {square[0], square[1], square[2], square[3]};
    ProjectBrushQuad(nullptr, corners);
    cPenEvent upright;
    upright.altitude = {1, 1.0};
    ProjectBrushQuad(&upright, corners);
    // Exact equality is intended: without a pen, or with one whose altitude is 1.0, the corners
    // must not even pick up rounding errors.
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(corners[i], square[i]);
    cPenEvent tilted;
    tilted.altitude = {1, 0.5};
    tilted.azimuth = {1, 0.25};
    ProjectBrushQuad(&tilted, corners);
    // Only the fact of a finite change is checked, so the exact projection can be tuned without
    // breaking this test.
    bool moved = false;
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(std::isfinite(corners[i].x) && std::isfinite(corners[i].y));
        moved = moved || !(corners[i] == square[i]);
    }
    EXPECT_TRUE(moved);
}

} // namespace nCustomBrushWrapperTest
