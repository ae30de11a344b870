// Caption text in an installed outline font: where it lands for each alignment, what it covers, and what it refuses.
#include "image/enhanced_text.h"

#include <gtest/gtest.h>

#include "image/rgba_block.h"

namespace {

using nRender8::cEnhancedText;

// Every pixel the text changed lies in its measured box; some do; the colour is the text's where the text covers a
// pixel fully (the stem of an "H").
TEST(EnhancedText, DrawsItsTextInsideItsBoxForEitherAlignment) {
    struct cCase {
        int32_t alignment;
        double x;
    };
    for (const cCase& c : {cCase{cEnhancedText::kAlignLeft, 20.0}, cCase{cEnhancedText::kAlignRight, 180.0}}) {
        SCOPED_TRACE(c.alignment);
        cRGBABlock image(200, 80);
        image.Clear();
        cEnhancedText text(cWString(u"HHH"), cWString(u"DejaVu Sans"), 48.0, 0xFF20C040, c.x, 60.0, c.alignment,
                           1.0);
        int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        ASSERT_TRUE(text.GetBounds(200, 80, x0, y0, x1, y1));
        if (c.alignment == cEnhancedText::kAlignLeft) {
            EXPECT_GE(x0, 20);
            EXPECT_LE(x0, 26);
            EXPECT_GT(x1, 60);
        } else {
            EXPECT_LE(x1, 180);
            EXPECT_GE(x1, 172);
            EXPECT_LT(x0, 140);
        }
        // Capitals stand on the baseline and reach about three quarters of the size above it.
        EXPECT_GE(y1, 57);
        EXPECT_LE(y1, 60);
        EXPECT_LT(y0, 30);
        ASSERT_TRUE(text.Draw(image));
        int32_t changed = 0;
        int32_t full = 0;
        for (int32_t y = 0; y < 80; ++y)
            for (int32_t x = 0; x < 200; ++x) {
                const cRGBAPixel p = image.At(x, y);
                if (p.a == 0)
                    continue;
                ++changed;
                EXPECT_TRUE(x >= x0 && x <= x1 && y >= y0 && y <= y1) << x << "," << y;
                EXPECT_LE(p.r, p.a);
                EXPECT_LE(p.g, p.a);
                if (p.a == 255) {
                    ++full;
                    EXPECT_EQ(p, ArgbPixel(0xFF20C040));
                }
            }
        EXPECT_GT(full, 100);
        EXPECT_GT(changed, full);
    }
}

// An empty text, a size of 0 and a box outside the image draw nothing.
TEST(EnhancedText, NothingToDrawIsRefused) {
    cRGBABlock image(50, 20);
    image.Clear();
    int32_t x0, y0, x1, y1;
    cEnhancedText empty(cWString(u""), cWString(u"DejaVu Sans"), 12.0, 0xFFFFFFFF, 1, 15, 1, 1.0);
    EXPECT_FALSE(empty.GetBounds(50, 20, x0, y0, x1, y1));
    EXPECT_FALSE(empty.Draw(image));
    cEnhancedText flat(cWString(u"A"), cWString(u"DejaVu Sans"), 0.0, 0xFFFFFFFF, 1, 15, 1, 1.0);
    EXPECT_FALSE(flat.Draw(image));
    cEnhancedText outside(cWString(u"A"), cWString(u"DejaVu Sans"), 12.0, 0xFFFFFFFF, 60, 15, 1, 1.0);
    EXPECT_FALSE(outside.Draw(image));
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 50; ++x)
            EXPECT_EQ(image.At(x, y).a, 0);
}

} // namespace
