// The digit pictures the program ships for drawn time codes, read through the glyph loader the program installs: all
// twelve load from the installation's "data" folder as white strokes with a dark outline, and a frame's time code
// drawn with them follows the scaling rule of playback (twice their size on a 900-pixel frame, nothing on a
// 400-pixel one).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/playback_link.h"
#include "config/config_manager.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/time_code.h"
#include "image/rgba_block.h"
#include "image/time_code_image.h"
#include "platform/testing/temp_folder.h"
#include "playback/remote_control.h"

namespace {

class TimeCodeGlyphs : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(mBase.empty());
        std::filesystem::create_directories(mBase + "/root");
        cConfigManager::Get()->Initialise(PathOf(CORVANA_RUNTIME_DIR), Wide(mBase + "/root"));
        InstallTimeCodeImageHook();
        SetTimeCodeGlyphHook(&LoadTimeCodeGlyph);
    }
    void TearDown() override {
        SetTimeCodeGlyphHook(nullptr);
        SetTimeCodeImageHook(nullptr);
        cConfigManager::Destroy();
    }

    cTempFolder mFolder;
    const std::string mBase = mFolder.Path();
};

uint32_t WordAt(const cRGBABlock& image, int32_t x, int32_t y) {
    uint32_t word = 0;
    std::memcpy(&word, &image.Pixels()[size_t(y) * image.Width() + x], 4);
    return word;
}

} // namespace

TEST_F(TimeCodeGlyphs, TheShippedDigitsAreWhiteOnADarkOutline) {
    const char* const files[] = {"TimeCode-0.dip", "TimeCode-1.dip", "TimeCode-2.dip",         "TimeCode-3.dip",
                                 "TimeCode-4.dip", "TimeCode-5.dip", "TimeCode-6.dip",         "TimeCode-7.dip",
                                 "TimeCode-8.dip", "TimeCode-9.dip", "TimeCode-SemiColon.dip", "TimeCode-Dot.dip"};
    for (const char* file : files) {
        SCOPED_TRACE(file);
        cTimeCodePicture glyph;
        ASSERT_TRUE(LoadTimeCodeGlyph(file, glyph));
        EXPECT_EQ(glyph.height, 26);
        EXPECT_EQ(glyph.width, std::isdigit(static_cast<unsigned char>(file[9])) ? 14 : 6);
        ASSERT_EQ(glyph.pixels.size(), size_t(glyph.width) * glyph.height);
        int32_t white = 0, outline = 0, clear = 0;
        for (const uint32_t word : glyph.pixels) {
            const uint32_t alpha = word >> 24, red = (word >> 16) & 0xff, green = (word >> 8) & 0xff,
                           blue = word & 0xff;
            EXPECT_TRUE(red == green && green == blue && red <= alpha) << std::hex << word;
            white += word == 0xffffffffu;
            outline += alpha == 255 && red < 0x40;
            clear += word == 0;
        }
        EXPECT_GT(white, 4);
        EXPECT_GT(outline, 4);
        EXPECT_GT(clear, 4);
    }
    cTimeCodePicture missing;
    EXPECT_FALSE(LoadTimeCodeGlyph("TimeCode-Colon.dip", missing));
}

// "12" composes to 4 + 14 + 14 + 2 = 34 by 2 + 26 + 2 = 30 pixels: on a frame 900 high the factor is
// 900 / 15 / 30 = 2, centred with its bottom 30 pixels above the frame's; a frame 400 high gets none.
TEST_F(TimeCodeGlyphs, AFramesTimeCodeIsDrawnAtTheWholeFactorOfItsHeight) {
    const uint32_t green = 0xff30a050u;
    const struct {
        int32_t height;
        int32_t factor;
    } cases[] = {{900, 2}, {400, 0}, {450, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        cRGBABlock frame(300, c.height);
        frame.Fill(&green);
        nPlayback::DrawFrameTimeCode(&frame, 12, false, 24.0);
        int32_t left = frame.Width(), right = -1, top = c.height, bottom = -1, white = 0;
        for (int32_t y = 0; y < c.height; ++y) {
            for (int32_t x = 0; x < frame.Width(); ++x) {
                const uint32_t word = WordAt(frame, x, y);
                if (word == green)
                    continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                white += word == 0xffffffffu;
            }
        }
        if (c.factor == 0) {
            EXPECT_EQ(right, -1);
            continue;
        }
        EXPECT_EQ(right - left + 1, 34 * c.factor);
        EXPECT_EQ(bottom - top + 1, 30 * c.factor);
        EXPECT_EQ(left, (300 - 34 * c.factor) / 2);
        EXPECT_EQ(bottom, c.height - 30 - 1);
        EXPECT_GT(white, 20 * c.factor * c.factor);
        // The black margin of the composed picture: its left 4 columns (times the factor) hold no white.
        EXPECT_EQ(WordAt(frame, left + 1, (top + bottom) / 2), 0xff000000u);
    }
}
