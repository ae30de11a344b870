/*
 * Checks the size arithmetic, the choice between enlarging and reducing, and the null results of
 * the thumbnail functions. Two-coloured images from Halves make a misplaced or blended pixel
 * visible as a wrong colour. Returned images go straight into a unique_ptr, because the functions
 * hand over ownership.
 */
#include "formats/probe/thumbnail_scaling.h"

#include <gtest/gtest.h>

#include <memory>

#include "image/rgba_block.h"

namespace {

// The third value is red and the first is blue.
const cRGBAPixel kRed{0, 0, 255, 255};
const cRGBAPixel kBlue{255, 0, 0, 255};

// Left half blue, right half red.
std::unique_ptr<cRGBABlock> Halves(int32_t width, int32_t height) {
    // The split column is width / 2 truncated, so with an odd width the middle column is red.
    auto image = std::make_unique<cRGBABlock>(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            image->At(x, y) = x < width / 2 ? kBlue : kRed;
    return image;
}

TEST(ThumbnailScaling, SizeRule) {
    // Covers both branches and the lower limits. 200 x 100 at aspect 2.0 has equal sides, which
    // takes the height branch and gives 128 x 128. 3 x 2 at n 0 counts as n 1, and its height of
    // 0.67 truncates to 0 and is raised to 1.
    struct {
        int32_t w, h, n;
        double aspect;
        int32_t width, height;
    } const cases[] = {
        {1000, 10, 128, 1.0, 128, 1},  {10, 1000, 128, 1.0, 1, 128}, {200, 100, 128, 2.0, 128, 128},
        {200, 100, 128, 1.0, 128, 64}, {3, 2, 0, 1.0, 1, 1},         {100, 300, 64, 0.5, 42, 64},
        {640, 480, 128, 1.0, 128, 96}, {1, 1, 5, 1.0, 5, 5},
    };
    for (const auto& c : cases) {
        int32_t width = 0, height = 0;
        GetThumbnailSize(c.w, c.h, c.n, c.aspect, &width, &height);
        EXPECT_EQ(width, c.width) << c.w << "x" << c.h << " n " << c.n << " aspect " << c.aspect;
        EXPECT_EQ(height, c.height) << c.w << "x" << c.h << " n " << c.n << " aspect " << c.aspect;
        cRGBABlock image(c.w, c.h);
        // The image made must agree with the computed size on the nearest-pixel path (1 x 1 to 5 x
        // 5) as well as on the reducing one.
        std::unique_ptr<cRGBABlock> thumbnail(MakeThumbnailAspect(&image, c.n, c.aspect, true));
        ASSERT_NE(thumbnail, nullptr);
        EXPECT_EQ(thumbnail->Width(), c.width);
        EXPECT_EQ(thumbnail->Height(), c.height);
    }
}

TEST(ThumbnailScaling, SmallImagesAreEnlargedWithNearestPixels) {
    // 4 x 2 at n 16 grows four times to 16 x 8, so the two blue columns become columns 0 to 7.
    std::unique_ptr<cRGBABlock> source = Halves(4, 2);
    std::unique_ptr<cRGBABlock> big(MakeThumbnail(source.get(), 16));
    ASSERT_NE(big, nullptr);
    ASSERT_EQ(big->Width(), 16);
    ASSERT_EQ(big->Height(), 8);
    // Hard edges: no blended colour anywhere.
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 16; ++x)
            EXPECT_EQ(big->At(x, y), x < 8 ? kBlue : kRed) << x << "," << y;
}

TEST(ThumbnailScaling, ReductionsOfTheWholeImageAndOfARectangle) {
    std::unique_ptr<cRGBABlock> source = Halves(100, 100);
    for (const bool bilinear : {false, true}) {
        std::unique_ptr<cRGBABlock> whole(MakeThumbnailAspect(source.get(), 10, 1.0, bilinear));
        ASSERT_NE(whole, nullptr);
        ASSERT_EQ(whole->Width(), 10);
        // The outermost columns are compared because they lie far from the colour edge, where a
        // filter may mix both halves.
        EXPECT_EQ(whole->At(0, 5), kBlue);
        EXPECT_EQ(whole->At(9, 5), kRed);

        // The right half only: the rectangle's corner lands on the origin, so the copy is all red.
        std::unique_ptr<cRGBABlock> right(MakeScaledCopy(source.get(), 50, 0, 50, 100, 10, 1.0, bilinear));
        ASSERT_NE(right, nullptr);
        ASSERT_EQ(right->Width(), 5);
        ASSERT_EQ(right->Height(), 10);
        for (int32_t y = 0; y < 10; ++y)
            for (int32_t x = 0; x < 5; ++x)
                EXPECT_EQ(right->At(x, y), kRed) << x << "," << y << (bilinear ? " bilinear" : " trilinear");
    }
}

TEST(ThumbnailScaling, NullAndEmptyGiveNull) {
    EXPECT_EQ(MakeThumbnail(nullptr, 10), nullptr);
    cRGBABlock image(10, 10);
    EXPECT_EQ(MakeScaledCopy(&image, 0, 0, 0, 10, 10, 1.0, false), nullptr);
}

} // namespace
