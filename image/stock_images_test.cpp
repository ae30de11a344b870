/*
 * Decodes both built-in pictures through their factory functions and checks size, colour against
 * alpha, and how far down the picture reaches, with one loop over a small case table.
 */
#include "image/stock_images.h"

#include <gtest/gtest.h>

#include <memory>

#include "image/rgba_block.h"

namespace {

// Each stored picture decodes whole: the right size, and pixels set down to the last row.
TEST(StockImagesTest, PicturesDecodeToTheirFullSize) {
    struct cCase {
        const char* name;
        cRGBABlock* (*create)();
        int32_t width, height;
    };
    const cCase cases[] = {
        {"logo", CreateStockImage, 190, 71},
        {"banner", CreateStockBanner, 490, 106},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<cRGBABlock> image(c.create());
        ASSERT_TRUE(image && image->HasPixels());
        EXPECT_EQ(image->Width(), c.width);
        EXPECT_EQ(image->Height(), c.height);
        int32_t lastRowSet = -1;
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t x = 0; x < c.width; ++x) {
                const cRGBAPixel& p = image->At(x, y);
                // In premultiplied pixels no colour byte exceeds the alpha; the first pixel that
                // breaks this ends the test.
                ASSERT_TRUE(p.b <= p.a && p.g <= p.a && p.r <= p.a) << x << "," << y;
                if (p.a != 0)
                    lastRowSet = y;
            }
        // If the lower rows came out transparent, lastRowSet would stay short of 70 for the logo.
        EXPECT_EQ(lastRowSet, c.height - 1);
    }
}

} // namespace
