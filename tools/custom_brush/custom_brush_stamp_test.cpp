#include "tools/custom_brush/custom_brush_stamp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "foundation/random.h"
#include "shell/input_queue.h"
#include "tools/custom_brush/custom_brush_wrapper.h"

namespace {

// Successive dabs of a 4-frame brush from frame 0, per animation mode.
TEST(CustomBrushStamp, AnimationModesStepTheFrames) {
    struct cCase {
        int32_t anim;
        std::vector<int32_t> frames;
    };
    const cCase cases[] = {
        {0, {0, 0, 0, 0, 0}},    {1, {0, 1, 2, 3, 3, 3}}, {2, {0, 1, 2, 3, 3}},  {16, {0, 1, 2, 3, 3}},
        {3, {0, 1, 2, 3, 0, 1}}, {13, {0, 1, 2, 3, 0}},   {14, {0, 1, 2, 3, 0}}, {4, {0, 1, 2, 3, 2, 1, 0, 1, 2}},
        {6, {0, 0, 0}},          {15, {0, 0, 0}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.anim);
        int32_t frame = 0;
        int32_t backwards = 0;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            EXPECT_EQ(frame, c.frames[i]) << "dab " << i;
            frame = NextDabFrame(c.anim, frame, 4, backwards);
        }
    }
    // A still brush never moves; mode 5 draws R() mod the count.
    int32_t backwards = 0;
    EXPECT_EQ(NextDabFrame(3, 0, 1, backwards), 0);
    RuntimeSrand(7);
    const int32_t want = RuntimeRand() % 4;
    RuntimeSrand(7);
    EXPECT_EQ(NextDabFrame(5, 2, 4, backwards), want);
}

// Outside a stroke the modes 13-15 jump to a random frame, 3 wraps and 1 stops at the last frame.
TEST(CustomBrushStamp, FrameAdvanceOutsideTheStroke) {
    struct cCase {
        int32_t anim;
        int32_t current;
        int32_t next; // -1: random
    };
    const cCase cases[] = {{1, 3, 3}, {2, 1, 2},  {16, 3, 3},  {3, 3, 0},   {0, 2, 2},
                           {9, 2, 2}, {5, 0, -1}, {13, 0, -1}, {14, 0, -1}, {15, 0, -1}};
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.anim);
        RuntimeSrand(11);
        const int32_t random = RuntimeRand() % 4;
        RuntimeSrand(11);
        int32_t backwards = 0;
        EXPECT_EQ(NextFrameOutsideStroke(c.anim, c.current, 4, backwards), c.next < 0 ? random : c.next);
    }
    int32_t backwards = 0;
    EXPECT_EQ(NextFrameOutsideStroke(4, 3, 4, backwards), 2);
    EXPECT_EQ(backwards, 1);
}

// The channel-driven modes read their channel of the sample; a sample without it keeps the current frame.
TEST(CustomBrushStamp, ChannelModesChooseTheFrameFromTheSample) {
    cPenEvent sample;
    sample.pressureValid = 1;
    sample.pressure = 0.75;
    sample.speed = {1, 0.5};
    sample.direction = {1, 0.99};
    sample.azimuth = {1, 0.25};
    sample.spare1 = {1, 1.0};
    sample.twist = {1, 0.0};
    sample.altitude = {1, 0.6};
    struct cCase {
        int32_t anim;
        bool invert;
        int32_t frame;
    };
    // 5 frames: frame = trunc(v x 4).
    const cCase cases[] = {{6, false, 3},  {6, true, 1},   {7, false, 2}, {8, false, 3},  {9, false, 1},
                           {10, false, 4}, {11, false, 0}, {11, true, 4}, {12, false, 2}, {3, false, 2}};
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.anim);
        EXPECT_EQ(ChannelAnimationFrame(c.anim, c.invert, sample, 5, 2), c.frame);
    }
    const cPenEvent bare;
    for (int32_t anim = 6; anim <= 12; ++anim)
        EXPECT_EQ(ChannelAnimationFrame(anim, false, bare, 5, 2), 2) << anim;
    // Mode 16 draws frame f of n only while 1 - fade >= f / (n - 1).
    cPenEvent faded;
    faded.fade = {1, 0.5};
    EXPECT_TRUE(FadeAllowsAnimationFrame(faded, 1, 3));
    EXPECT_FALSE(FadeAllowsAnimationFrame(faded, 2, 3));
    EXPECT_TRUE(FadeAllowsAnimationFrame(bare, 2, 3));
}

void FillGreyRamp(cRGBABlock& image) {
    const uint8_t levels[4] = {0, 60, 200, 255};
    for (int32_t x = 0; x < 4; ++x)
        image.At(x, 0) = {levels[x], levels[x], levels[x], 255};
}

// Stamp mode 2 with white A and black B keeps a grey brush, mode 4 inverts it, mode 3 with a grey A-pen colour keeps
// the lightness of a coloured brush; transparent pixels stay 0 and half-transparent ones keep their alpha.
TEST(CustomBrushStamp, RecolouringByStampMode) {
    const cRGBAPixel white{255, 255, 255, 255};
    const cRGBAPixel black{0, 0, 0, 255};
    cRGBABlock ramp(4, 1);
    FillGreyRamp(ramp);
    cRGBABlock out(4, 1);
    ASSERT_TRUE(RecolourStampFrame(2, ramp, white, black, out));
    for (int32_t x = 0; x < 4; ++x)
        EXPECT_EQ(out.At(x, 0), ramp.At(x, 0)) << x;
    ASSERT_TRUE(RecolourStampFrame(4, ramp, white, black, out));
    for (int32_t x = 0; x < 4; ++x) {
        const uint8_t inverse = uint8_t(255 - ramp.At(x, 0).r);
        EXPECT_EQ(out.At(x, 0), (cRGBAPixel{inverse, inverse, inverse, 255})) << x;
    }
    cRGBABlock coloured(3, 1);
    coloured.At(0, 0) = {0, 0, 200, 255};   // red
    coloured.At(1, 0) = {0, 0, 0, 0};       // transparent
    coloured.At(2, 0) = {20, 60, 100, 128}; // half transparent, premultiplied
    cRGBABlock tinted(3, 1);
    ASSERT_TRUE(RecolourStampFrame(3, coloured, cRGBAPixel{128, 128, 128, 255}, black, tinted));
    const cRGBAPixel red = tinted.At(0, 0);
    EXPECT_EQ(red.r, red.g);
    EXPECT_EQ(red.g, red.b);
    EXPECT_NEAR(red.r, 100, 1); // the lightness of (200, 0, 0) is 100 / 255
    EXPECT_EQ(tinted.At(1, 0), cRGBAPixel{});
    EXPECT_EQ(tinted.At(2, 0).a, 128);
    EXPECT_LE(tinted.At(2, 0).r, 128);
    EXPECT_FALSE(RecolourStampFrame(0, ramp, white, black, out));
    EXPECT_FALSE(RecolourStampFrame(6, ramp, white, black, out));
}

// The projection leaves the corners alone without a sample, without the altitude channel or at altitude 1; lower
// altitudes foreshorten the dab, never by more than the factor 0.5 allows.
TEST(CustomBrushStamp, ProjectionByTheTiltOfThePen) {
    const cPoint2D square[4] = {{10, 10}, {30, 10}, {30, 30}, {10, 30}};
    auto project = [&](const cPenEvent* sample) {
        std::vector<cPoint2D> corners(square, square + 4);
        cPoint2D quad[4] = {corners[0], corners[1], corners[2], corners[3]};
        ProjectBrushQuad(sample, quad);
        return std::vector<cPoint2D>(quad, quad + 4);
    };
    auto same = [](const std::vector<cPoint2D>& a, const std::vector<cPoint2D>& b) {
        for (size_t i = 0; i < 4; ++i) {
            if (std::fabs(a[i].x - b[i].x) > 1e-9 || std::fabs(a[i].y - b[i].y) > 1e-9)
                return false;
        }
        return true;
    };
    const std::vector<cPoint2D> original(square, square + 4);
    cPenEvent sample;
    EXPECT_TRUE(same(project(nullptr), original));
    EXPECT_TRUE(same(project(&sample), original));
    sample.altitude = {1, 1.0};
    EXPECT_TRUE(same(project(&sample), original));
    // Azimuth a quarter turn: the altitude is divided by cos 0, so altitudes 0.2 and 0.4 both give k = 0.5.
    sample.azimuth = {1, 0.25};
    sample.altitude = {1, 0.2};
    const std::vector<cPoint2D> low = project(&sample);
    sample.altitude = {1, 0.4};
    EXPECT_TRUE(same(project(&sample), low));
    EXPECT_FALSE(same(low, original));
    sample.altitude = {1, 0.8};
    EXPECT_FALSE(same(project(&sample), low));
}

// The outline lies behind the brush: opaque pixels stay, pixels near the content take the outline colour, pixels
// farther than the width take nothing; width 0 gives the image's own pixels.
TEST(CustomBrushStamp, OutlineSamplerDrawsBehindTheBrush) {
    cRGBABlock image(5, 5);
    image.At(2, 2) = {0, 0, 255, 255};
    image.At(3, 2) = {0, 0, 64, 64};
    const uint32_t green = 0xFF00FF00u;
    for (int32_t y = 0; y < 5; ++y) {
        for (int32_t x = 0; x < 5; ++x)
            EXPECT_EQ(OutlineBrushPixel(image, x + 0.5, y + 0.5, 0, green), image.At(x, y));
    }
    // Width 1 on a 5-pixel image: x maps to x / 5 x 7 - 1.
    auto at = [&](int32_t i, int32_t j) {
        return OutlineBrushPixel(image, (i + 1 + 0.5) * 5.0 / 7.0, (j + 1 + 0.5) * 5.0 / 7.0, 1, green);
    };
    EXPECT_EQ(at(2, 2), image.At(2, 2));
    EXPECT_EQ(at(1, 2), (cRGBAPixel{0, 255, 0, 255}));
    EXPECT_EQ(at(0, 0), cRGBAPixel{});
    const cRGBAPixel half = at(3, 2);
    EXPECT_EQ(half.a, 255);
    EXPECT_EQ(half.r, 64);
    EXPECT_EQ(half.g, 191);
    SetBrushOutline(1, green);
    cRGBAPixel sampled;
    OutlineBrushSampler(&sampled, &image, (1 + 1 + 0.5) * 5.0 / 7.0, (2 + 1 + 0.5) * 5.0 / 7.0);
    EXPECT_EQ(sampled, (cRGBAPixel{0, 255, 0, 255}));
    SetBrushOutline(0, 0xFF000000u);
}

} // namespace
