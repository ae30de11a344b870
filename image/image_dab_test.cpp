/*
 * Checks the stamp kernels through RunToolImageSpanKernel, and TransferHue directly, against exact
 * pixel values. The fixture owns the blocks of a small canvas, and Context() builds a tool context
 * pointing into them, so MakeCanvas has to run first in each test. A table covers the blending
 * rules one pixel at a time; the other tests cover what a single pixel cannot show: clipping,
 * skipped rows, repeated stamps and a missing destination.
 */
#include "image/image_dab.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "image/internal/pixel_test_support.h"
#include "image/internal/tool_canvas_test_support.h"
#include "image/mask_block.h"
#include "image/tool_span.h"

namespace {

// A small canvas with its images and masks; Context() binds the masks a case asks for.
class ImageDabTest : public ::testing::Test {
protected:
    // Replaces all four blocks, so a context built earlier points at freed memory afterwards.
    // Tests count on new blocks reading as zero, as in the clipping test, which expects {} where
    // nothing was stamped.
    void MakeCanvas(int32_t width, int32_t height) {
        mWidth = width;
        mHeight = height;
        mSource = std::make_unique<cRGBABlock>(width, height);
        mDestination = std::make_unique<cRGBABlock>(width, height);
        mStencil = std::make_unique<cMask8Block>(width, height, 1);
        mPaper = std::make_unique<cMask8Block>(width, height, 1);
    }
    static void Fill(cRGBABlock& image, cRGBAPixel p) {
        for (int32_t y = 0; y < image.mHeight; ++y)
            std::fill(image.Row(y), image.Row(y) + image.mWidth, p);
    }
    static void Fill(cMask8Block& mask, uint8_t v) {
        for (int32_t y = 0; y < mask.mHeight; ++y)
            std::fill(mask.Row(y), mask.Row(y) + mask.mWidth, v);
    }
    // Source, destination and colour are always bound; only the masks are optional. The context
    // holds plain pointers into the fixture, so later changes to the blocks are seen through it.
    cToolSpanContext Context(bool stencil, bool paper, int32_t fieldSkip = 0) {
        cToolSpanContext context =
            CanvasContext(mWidth, mHeight, mSource.get(), mDestination.get(), nullptr, paper ? mPaper.get() : nullptr,
                          stencil ? mStencil.get() : nullptr, &mColour);
        context.mFieldSkip = fieldSkip;
        return context;
    }

    int32_t mWidth = 0;
    int32_t mHeight = 0;
    std::unique_ptr<cRGBABlock> mSource, mDestination;
    std::unique_ptr<cMask8Block> mStencil, mPaper;
    // Channels are ordered blue, green, red, alpha, so this is opaque red. The colour mask case
    // expects its red channel to rise from 100 to 178 while the other two fall to 50.
    cRGBAPixel mColour{0, 0, 255, 255};
};

// One pixel per case, worked out by hand from the mode's rule. -1 leaves a mask unbound.
TEST_F(ImageDabTest, KernelsComposeOnePixel) {
    struct cCase {
        const char* name;
        int32_t mode;
        cRGBAPixel image, destination, source;
        // Wider than a byte so that -1 can mean unbound, which differs from 0, a bound mask that
        // lets nothing through.
        int32_t stencil, paper;
        double opacity;
        cRGBAPixel expected;
    };
    // Shared premultiplied pixels, with no colour byte above its alpha; none also serves as the
    // source in cases whose mode does not read it.
    const cRGBAPixel i1{20, 40, 60, 100}, d1{100, 100, 100, 200}, none{};
    // In the case with both masks the strength is 200 x 128 / 65025 x 0.5 = 0.197. The destination
    // keeps 1 - 100 x 0.197 / 255 = 0.923 of itself, so blue is 92.3 + 3.9, cut to 96, and alpha
    // is 184.6 + 19.7, cut to 204.
    const cCase cases[] = {
        {"over, stencil half", 0, i1, d1, none, 128, -1, 1.0, {90, 100, 110, 210}},
        {"over, stencil and paper", 0, i1, d1, none, 128, 200, 0.5, {96, 100, 104, 204}},
        {"over, plain at full strength", 0, {20, 40, 60, 255}, d1, none, -1, -1, 1.0, {20, 40, 60, 255}},
        {"behind, plain", 2, {100, 50, 25, 200}, {10, 10, 10, 155}, none, -1, -1, 1.0, {49, 29, 19, 233}},
        {"behind, stencil", 2, {100, 50, 25, 200}, {10, 10, 10, 155}, none, 128, -1, 1.0, {29, 19, 14, 194}},
        {"behind keeps an opaque pixel", 2, i1, {1, 2, 3, 255}, none, -1, -1, 1.0, {1, 2, 3, 255}},
        {"light, plain", 3, i1, {10, 20, 30, 200}, none, -1, -1, 1.0, {88, 98, 108, 255}},
        {"shade, plain half", 4, i1, {60, 80, 100, 200}, none, -1, -1, 0.5, {21, 41, 61, 200}},
        {"erase, opaque image clears", 6, {10, 20, 30, 255}, d1, none, -1, -1, 1.0, {0, 0, 0, 0}},
        {"erase, partial", 6, {0, 0, 0, 51}, {51, 102, 153, 204}, none, -1, -1, 1.0, {40, 81, 122, 163}},
        {"tint, half", 7, {10, 50, 30, 255}, {100, 40, 200, 255}, none, -1, -1, 0.5, {70, 120, 160, 255}},
        {"tint, grey image changes nothing", 7, {50, 50, 50, 255}, {100, 40, 200, 255}, none, -1, -1, 1.0,
         {100, 40, 200, 255}},
        {"tint, grey destination stays", 7, {10, 50, 30, 255}, {90, 90, 90, 255}, none, -1, -1, 1.0,
         {90, 90, 90, 255}},
        {"add saturates", 21, {10, 20, 30, 40}, {250, 5, 5, 250}, none, -1, -1, 1.0, {255, 25, 35, 255}},
        {"add skips a zero image pixel", 21, none, d1, none, -1, -1, 1.0, d1},
        {"sub, plain", 22, i1, d1, none, -1, -1, 1.0, {37, 53, 69, 200}},
        {"restore, plain", 23, {0, 0, 0, 128}, d1, {0, 50, 200, 220}, -1, -1, 1.0, {50, 75, 150, 210}},
        {"multiply, plain", 24, {51, 102, 153, 255}, d1, none, -1, -1, 1.0, {20, 40, 60, 200}},
        {"screen, plain", 25, {51, 102, 153, 255}, d1, none, -1, -1, 1.0, {120, 140, 160, 200}},
        {"colour mask, stencil half", 34, {0, 0, 0, 255}, d1, none, 128, -1, 1.0, {50, 50, 178, 228}},
        {"diff, plain", 38, i1, d1, none, -1, -1, 1.0, {70, 90, 110, 200}},
        {"unknown mode is over", 99, {20, 40, 60, 255}, d1, none, -1, -1, 1.0, {20, 40, 60, 255}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new canvas for every case keeps mask values and pixels from carrying over to the next
        // one.
        MakeCanvas(1, 1);
        cRGBABlock image(1, 1);
        image.At(0, 0) = c.image;
        mDestination->At(0, 0) = c.destination;
        mSource->At(0, 0) = c.source;
        if (c.stencil >= 0)
            Fill(*mStencil, uint8_t(c.stencil));
        if (c.paper >= 0)
            Fill(*mPaper, uint8_t(c.paper));
        // A mask is bound exactly when its value was filled in above, so -1 takes the kernel's
        // path without that mask.
        RunToolImageSpanKernel(image, 0, 0, Context(c.stencil >= 0, c.paper >= 0), 0, 0, 1, 1, c.opacity,
                               GetToolImageSpanKernel(c.mode));
        EXPECT_EQ(PixelText(mDestination->At(0, 0)), PixelText(c.expected));
    }
}

TEST(TransferHueTest, DestinationExtremesFollowImageOrder) {
    struct cCase {
        cRGBAPixel image, destination, expected;
    };
    // The first two cases spread the destination's range: image {0, 0, 9} over {30, 10, 20} puts
    // 10 in the two low channels and 30 in the high one. The last two have a grey image and a grey
    // destination, which must return the destination as it was.
    const cCase cases[] = {
        {{10, 50, 30, 255}, {100, 40, 200, 220}, {40, 200, 120, 220}},
        {{0, 0, 9, 9}, {30, 10, 20, 40}, {10, 10, 30, 40}},
        {{7, 7, 7, 7}, {30, 10, 20, 40}, {30, 10, 20, 40}},
        {{1, 2, 3, 9}, {5, 5, 5, 40}, {5, 5, 5, 40}},
    };
    for (const cCase& c : cases)
        EXPECT_EQ(PixelText(TransferHue(c.image, c.destination)), PixelText(c.expected));
}

// A stamp hanging over the top-left corner moves the image origin by the clipped amount.
TEST_F(ImageDabTest, ClippingMovesTheImageOrigin) {
    MakeCanvas(5, 5);
    // Each pixel stores its own coordinates in the first two channels, so the stamped result tells
    // which image pixel was read.
    auto image = MakeImageFrom(4, 3, [](int32_t x, int32_t y) { return cRGBAPixel{uint8_t(x), uint8_t(y), 0, 10}; });
    // Mode 21 at full opacity over an empty canvas reproduces the image bytes exactly. Offset (-2,
    // -1) leaves a 2 x 2 part that starts at image pixel (2, 1).
    RunToolImageSpanKernel(*image, 0, 0, Context(false, false), -2, -1, 4, 3, 1.0, GetToolImageSpanKernel(21));
    EXPECT_EQ(PixelText(mDestination->At(0, 0)), PixelText({2, 1, 0, 10}));
    EXPECT_EQ(PixelText(mDestination->At(1, 1)), PixelText({3, 2, 0, 10}));
    // The first pixels to the right of and below the remaining 2 x 2 part must still be empty.
    EXPECT_EQ(PixelText(mDestination->At(2, 0)), PixelText({}));
    EXPECT_EQ(PixelText(mDestination->At(0, 2)), PixelText({}));

    // Right and bottom edges cut the size; wholly outside stamps touch nothing.
    cRGBABlock before = cRGBABlock::CopyConstruct(*mDestination);
    // Each position lies exactly one stamp or canvas size away, so clipping leaves a width or
    // height of 0, the nearest miss on each side.
    for (auto [x, y] : {std::pair{5, 0}, std::pair{0, 5}, std::pair{-4, 0}, std::pair{0, -3}}) {
        RunToolImageSpanKernel(*image, 0, 0, Context(false, false), x, y, 4, 3, 1.0, GetToolImageSpanKernel(21));
        for (int32_t j = 0; j < 5; ++j)
            for (int32_t i = 0; i < 5; ++i)
                ASSERT_EQ(mDestination->At(i, j), before.At(i, j)) << x << "," << y;
    }
    // Two columns and one row remain here, so the canvas corner receives image pixel (1, 0). That
    // corner was still empty, and the added bytes show unchanged.
    RunToolImageSpanKernel(*image, 0, 0, Context(false, false), 3, 4, 4, 3, 1.0, GetToolImageSpanKernel(21));
    EXPECT_EQ(PixelText(mDestination->At(4, 4)), PixelText({1, 0, 0, 10}));
}

// The plain over kernel composes every row; with a full stencil it takes the masked rule and skips rows.
TEST_F(ImageDabTest, OverFollowsTheFieldTestOnlyWhenMasked) {
    MakeCanvas(2, 4);
    cRGBABlock image(2, 4);
    Fill(image, {1, 2, 3, 255});
    // Field skip 1 is set, yet without a mask over is expected on all four rows.
    RunToolImageSpanKernel(image, 0, 0, Context(false, false, 1), 0, 0, 2, 4, 1.0, GetToolImageSpanKernel(0));
    for (int32_t y = 0; y < 4; ++y)
        EXPECT_EQ(PixelText(mDestination->At(1, y)), PixelText({1, 2, 3, 255})) << y;

    // Cleared first, because the opaque pixels of the first stamp would hide whether odd rows were
    // skipped.
    Fill(*mDestination, {});
    // A full stencil does not weaken the stamp, so the only difference from the first run is the
    // path taken.
    Fill(*mStencil, 255);
    RunToolImageSpanKernel(image, 0, 0, Context(true, false, 1), 0, 0, 2, 4, 1.0, GetToolImageSpanKernel(0));
    for (int32_t y = 0; y < 4; ++y)
        EXPECT_EQ(PixelText(mDestination->At(1, y)), PixelText(y & 1 ? cRGBAPixel{} : cRGBAPixel{1, 2, 3, 255}))
            << y;
}

// Lighten and darken start each row from the source, so a second stamp does not build up; the stencil mixes the
// result back toward the source.
TEST_F(ImageDabTest, LightenAndDarkenDoNotAccumulate) {
    for (int32_t mode : {43, 44}) {
        SCOPED_TRACE(mode);
        MakeCanvas(3, 2);
        // The destination is not filled, since these modes overwrite it from the source before
        // blending.
        Fill(*mSource, {100, 100, 100, 255});
        cRGBABlock image(3, 2);
        // The image is brighter than the source for lighten and darker for darken, so each mode
        // has something to change.
        Fill(image, mode == 43 ? cRGBAPixel{200, 200, 200, 255} : cRGBAPixel{10, 10, 10, 255});
        RunToolImageSpanKernel(image, 0, 0, Context(false, false), 0, 0, 3, 2, 0.5, GetToolImageSpanKernel(mode));
        cRGBAPixel once = mDestination->At(1, 1);
        // Without this check, a kernel that only copied the source would pass the comparison after
        // the second stamp.
        EXPECT_NE(once, mSource->At(1, 1));
        RunToolImageSpanKernel(image, 0, 0, Context(false, false), 0, 0, 3, 2, 0.5, GetToolImageSpanKernel(mode));
        EXPECT_EQ(PixelText(mDestination->At(1, 1)), PixelText(once));

        // Stencil 0 must bring the source back even at full opacity, which shows that the mix goes
        // toward the source and not toward the previous stamp.
        Fill(*mStencil, 0);
        RunToolImageSpanKernel(image, 0, 0, Context(true, false), 0, 0, 3, 2, 1.0, GetToolImageSpanKernel(mode));
        EXPECT_EQ(PixelText(mDestination->At(1, 1)), PixelText(mSource->At(1, 1)));
    }
}

// Every mode leaves field-skipped rows alone (over only when masked), and none runs without a destination.
TEST_F(ImageDabTest, SkippedRowsAndMissingImagesAreLeftAlone) {
    // Lists every number with its own case in GetToolImageSpanKernel, plus 0 for over. A new mode
    // has to be added here by hand to be covered.
    const int32_t modes[] = {0, 2, 3, 4, 6, 7, 8, 21, 22, 23, 24, 25, 34, 38, 43, 44};
    for (int32_t mode : modes) {
        SCOPED_TRACE(mode);
        MakeCanvas(2, 2);
        Fill(*mSource, {5, 6, 7, 80});
        Fill(*mDestination, {30, 60, 90, 120});
        // Binding a stencil sends over through its masked path, the one that honours the field
        // test.
        Fill(*mStencil, 255);
        cRGBABlock image(2, 2);
        Fill(image, {40, 10, 70, 90});
        // Field skip 2 leaves row 0 alone, so the pixel checked below must keep its fill colour.
        RunToolImageSpanKernel(image, 0, 0, Context(true, false, 2), 0, 0, 2, 2, 1.0, GetToolImageSpanKernel(mode));
        EXPECT_EQ(PixelText(mDestination->At(0, 0)), PixelText({30, 60, 90, 120}));

        // There is no pixel to compare in this half; the run only has to return without touching
        // the null destination. No mask is bound, so over is tested on its unmasked path, which
        // makes its own check.
        cToolSpanContext noDestination = Context(false, false);
        noDestination.mDestination = nullptr;
        RunToolImageSpanKernel(image, 0, 0, noDestination, 0, 0, 2, 2, 1.0, GetToolImageSpanKernel(mode));
    }
}

} // namespace
