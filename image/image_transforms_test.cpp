#include <gtest/gtest.h>

#include <cstdint>

#include "image/rgba_block.h"

namespace {

// Each pixel's blue byte holds its column and its green byte its row, so a mirrored image tells where every pixel
// came from.
void FillCoordinates(cRGBABlock& image) {
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x)
            image.At(x, y) = cRGBAPixel{uint8_t(x), uint8_t(y), 0, 255};
}

TEST(MirrorTest, EveryPixelComesFromItsMirroredPlace) {
    struct cCase {
        int32_t width;
        int32_t height;
        bool vertical;
    };
    for (const cCase& c : {cCase{5, 3, false}, cCase{4, 4, false}, cCase{1, 2, false}, cCase{3, 5, true},
                           cCase{4, 4, true}, cCase{2, 1, true}}) {
        cRGBABlock image(c.width, c.height);
        ASSERT_TRUE(image.HasPixels());
        FillCoordinates(image);
        if (c.vertical)
            image.MirrorVertical();
        else
            image.MirrorHorizontal();
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t x = 0; x < c.width; ++x) {
                const int32_t fromX = c.vertical ? x : c.width - 1 - x;
                const int32_t fromY = c.vertical ? c.height - 1 - y : y;
                EXPECT_EQ(image.At(x, y).b, fromX) << c.width << "x" << c.height << " at " << x << "," << y;
                EXPECT_EQ(image.At(x, y).g, fromY) << c.width << "x" << c.height << " at " << x << "," << y;
            }
    }
    // An image without pixels is left alone.
    cRGBABlock empty = cRGBABlock::ConstructWrapping(nullptr, 0, 0, 1);
    empty.MirrorHorizontal();
    empty.MirrorVertical();
    EXPECT_FALSE(empty.HasPixels());
}

} // namespace
