// The Fade engine against a per-pixel reference: every byte of an admitted row times the factor, truncated.
#include "effects/engines/fade.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "image/rgba_block.h"

namespace {

// Premultiplied pixels of many alphas and colours, so that any byte left out or scaled twice shows.
void FillFadeSample(cRGBABlock& image) {
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x) {
            const uint8_t a = uint8_t(255 - ((x * 37 + y * 11) % 200));
            image.At(x, y) = {uint8_t((x * 7) % (a + 1)), uint8_t((y * 13) % (a + 1)), uint8_t((x + y) % (a + 1)), a};
        }
}

TEST(Fade, ScalesTheAdmittedRowsByTheAmount) {
    struct {
        double amount;
        int32_t field;
        int32_t factor; // -1: unchanged; otherwise byte x factor / 256
    } cases[] = {
        {0.0005, 0, -1},                // at most 0.001: nothing changes
        {0.001, 0, -1},  {0.5, 0, 128}, // halves every byte
        {0.9985, 0, 0},                 // (1 - amount) x 256 is 0.38: the factor 0 clears
        {1.0, 1, 0},                    // the full amount on odd rows only
        {1.0, 2, 0},     {0.25, 1, 192}, {0.75, 2, 64}, {0.0011, 0, 255}, {-3.0, 0, -1}, {7.0, 0, 0}, {0.3, 0, 179},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "amount " << c.amount << " field " << c.field);
        cRGBABlock image(13, 6);
        FillFadeSample(image);
        cRGBABlock before = cRGBABlock::CopyConstruct(image);
        nRender8::RenderFade(&image, c.amount, c.field);
        for (int32_t y = 0; y < image.Height(); ++y) {
            const bool admitted = c.field == 0 || (c.field == 1) == (y % 2 == 1);
            for (int32_t x = 0; x < image.Width(); ++x) {
                const cRGBAPixel old = before.At(x, y);
                cRGBAPixel expected = old;
                if (admitted && c.factor >= 0) {
                    // The factor is taken from the amount in double precision: floor((1 - amount) x 256).
                    const double f = std::floor((1.0 - c.amount) * 256.0);
                    const int32_t factor = c.amount >= 0.999 ? 0 : int32_t(f);
                    ASSERT_EQ(factor, c.factor);
                    expected = {uint8_t(old.b * factor / 256), uint8_t(old.g * factor / 256),
                                uint8_t(old.r * factor / 256), uint8_t(old.a * factor / 256)};
                }
                ASSERT_EQ(image.At(x, y), expected) << x << "," << y;
            }
        }
    }
}

TEST(Fade, WidthsOfEveryRemainderAndNoImage) {
    // The span scaler takes pixels four at a time: every remainder of the row width keeps the per-byte result.
    for (int32_t width : {1, 2, 3, 4, 5, 7, 9}) {
        cRGBABlock image(width, 3);
        FillFadeSample(image);
        cRGBABlock before = cRGBABlock::CopyConstruct(image);
        nRender8::RenderFade(&image, 0.6, 0);
        for (int32_t i = 0; i < width * 3; ++i) {
            const cRGBAPixel o = before.Pixels()[i];
            const cRGBAPixel n = image.Pixels()[i];
            EXPECT_EQ(n, (cRGBAPixel{uint8_t(o.b * 102 / 256), uint8_t(o.g * 102 / 256), uint8_t(o.r * 102 / 256),
                                     uint8_t(o.a * 102 / 256)}))
                << width << " " << i;
        }
    }
    nRender8::RenderFade(nullptr, 0.5, 0);
    cRGBABlock empty(0, 0);
    nRender8::RenderFade(&empty, 0.5, 0);
}

} // namespace
