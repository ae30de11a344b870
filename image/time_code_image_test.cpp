#include "image/time_code_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "foundation/time_code.h"
#include "image/rgba_block.h"

namespace {

// A 3 x 5 glyph for the digit 1: opaque red with one translucent blue pixel, so the byte order shows.
bool LoadOneGlyph(const char* fileName, cTimeCodePicture& glyph) {
    if (std::strcmp(fileName, "TimeCode-1.dip") != 0)
        return false;
    glyph.width = 3;
    glyph.height = 5;
    glyph.pixels.assign(15, 0xFFFF0000u);
    glyph.pixels[0] = 0x80000080u;
    return true;
}

class TimeCodeImage : public ::testing::Test {
protected:
    void SetUp() override { InstallTimeCodeImageHook(); }
    void TearDown() override {
        SetTimeCodeGlyphHook(nullptr);
        SetTimeCodeImageHook(nullptr);
    }
};

TEST_F(TimeCodeImage, EmptyTextIsSixByFourBlack) {
    std::unique_ptr<cRGBABlock> image(DrawTimeCode(""));
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->Width(), 6);
    ASSERT_EQ(image->Height(), 4);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 6; ++x)
            EXPECT_EQ(image->At(x, y), (cRGBAPixel{0, 0, 0, 255})) << x << "," << y;
}

TEST_F(TimeCodeImage, GlyphPixelsKeepTheirChannelsAndMissingGlyphsAreTransparentSquares) {
    SetTimeCodeGlyphHook(LoadOneGlyph);
    // "1" has its glyph, "2" has none and is drawn as a 5 x 5 transparent square after it.
    std::unique_ptr<cRGBABlock> image(DrawTimeCode("12"));
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->Width(), 4 + 3 + 5 + 2);
    ASSERT_EQ(image->Height(), 2 + 5 + 2);
    EXPECT_EQ(image->At(0, 0), (cRGBAPixel{0, 0, 0, 255})); // margin
    EXPECT_EQ(image->At(4, 2), (cRGBAPixel{0x80, 0, 0, 0x80})); // the glyph's translucent blue corner
    EXPECT_EQ(image->At(6, 6), (cRGBAPixel{0, 0, 255, 255})); // opaque red
    EXPECT_EQ(image->At(7, 2).a, 0); // the missing glyph's square
    EXPECT_EQ(image->At(11, 6).a, 0);
}

TEST_F(TimeCodeImage, NoImageWithoutTheHook) {
    SetTimeCodeImageHook(nullptr);
    EXPECT_EQ(DrawTimeCode(""), nullptr);
}

} // namespace
