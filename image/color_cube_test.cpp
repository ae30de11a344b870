/*
 * Checks the colour cube at three levels: the level counts and palette bytes, the refusal paths,
 * and the indices that conversions produce with and without dither. Expected values are worked out
 * by hand from the level boundaries and thresholds, so a change in rounding, channel order or
 * dither phase shows up as a wrong number. Tests that fill the shared tables with BuildColorCube
 * free them again before they end.
 */
#include "image/color_cube.h"

#include <gtest/gtest.h>

#include <vector>

#include "image/internal/pixel_test_support.h"
#include "image/rgba_block.h"

namespace {

struct tRGB {
    int r, g, b;
    bool operator==(const tRGB&) const = default;
};

// Palette bytes are stored blue first, so the order is turned round here to let expectations read
// as red, green, blue.
tRGB Entry(const uint8_t* palette, int i) {
    return {palette[4 * i + 2], palette[4 * i + 1], palette[4 * i]};
}

TEST(ColorCube, LevelCountsAndEntries) {
    struct tCase {
        int n, nR, nG, nB;
    };
    // The first row holds the budgets with a fixed split; the second goes through the computed
    // split, including budgets that are not used up, such as 255 (252 entries) and 10 (8 entries).
    const std::vector<tCase> cases = {
        {64, 4, 4, 4},  {125, 5, 5, 5}, {180, 6, 6, 5}, {210, 6, 7, 5}, {216, 6, 6, 6}, {245, 7, 7, 5},
        {255, 6, 7, 6}, {100, 5, 5, 4}, {27, 3, 3, 3},  {8, 2, 2, 2},   {10, 2, 2, 2},
    };
    for (const tCase& c : cases) {
        uint8_t palette[kColorCubePaletteBytes] = {};
        const int count = c.nR * c.nG * c.nB;
        ASSERT_EQ(BuildColorCube(40, c.n, 0, palette), count) << c.n;
        EXPECT_EQ(Entry(palette, 0), (tRGB{0, 0, 0})) << c.n;
        EXPECT_EQ(Entry(palette, count - 1), (tRGB{255, 255, 255})) << c.n;
        // These three entries pin the layout: blue completes its run first, then green takes one
        // step after nB entries, then red after nB * nG.
        EXPECT_EQ(Entry(palette, c.nB - 1), (tRGB{0, 0, 255})) << c.n;
        EXPECT_EQ(Entry(palette, c.nB), (tRGB{0, 255 / (c.nG - 1), 0})) << c.n;
        EXPECT_EQ(Entry(palette, c.nB * c.nG), (tRGB{255 / (c.nR - 1), 0, 0})) << c.n;
        // The buffer starts zeroed and the build writes cube entries only, so alpha also tells
        // where the cube ends.
        for (int i = 0; i < 256; ++i)
            EXPECT_EQ(palette[4 * i + 3], i < count ? 255 : 0) << c.n << " entry " << i;
        FreeColorCube();
    }
    // Blue and green of the 6 x 7 x 5 cube: 255 / 4 * k and k * 255 / 6, truncated.
    uint8_t palette[kColorCubePaletteBytes] = {};
    ASSERT_EQ(BuildColorCube(1, 210, 0, palette), 210);
    // 255 / 4 = 63.75 becomes 63, and three steps, 191.25, become 191.
    EXPECT_EQ(Entry(palette, 1), (tRGB{0, 0, 63}));
    EXPECT_EQ(Entry(palette, 3), (tRGB{0, 0, 191}));
    // Entry 16 is green level 3 and blue level 1; 3 * 255 / 6 = 127.5 truncates to 127.
    EXPECT_EQ(Entry(palette, 5 * 3 + 1), (tRGB{0, 127, 63}));
    EXPECT_EQ(Entry(palette, 35 * 5 + 5 * 6 + 4), (tRGB{255, 255, 255}));
    FreeColorCube();
}

TEST(ColorCube, RefusedCounts) {
    // The first four stop at the lower limit. 300 splits into 7 x 7 x 6 = 294 entries, which is
    // more than a palette holds, and 1000 is too large likewise.
    for (int n : {7, 1, 0, -64, 300, 1000}) {
        uint8_t palette[kColorCubePaletteBytes] = {};
        EXPECT_EQ(BuildColorCube(16, n, 0, palette), 0) << n;
        EXPECT_EQ(MakeColorCubePalette(n), nullptr) << n;
        cRGBABlock image(4, 4);
        // Starts non-null, so the null check below proves that a refused conversion clears what
        // the caller passed in.
        std::unique_ptr<uint8_t[]> pal(new uint8_t[4]);
        EXPECT_EQ(ToPaletteDithered(image, n, &pal), nullptr) << n;
        EXPECT_EQ(pal, nullptr) << n;
        EXPECT_EQ(ToPaletteUndithered(image, n, &pal), nullptr) << n;
    }
}

TEST(ColorCube, FirstEntryOffset) {
    uint8_t palette[kColorCubePaletteBytes] = {};
    // 64 colours from entry 10 on occupy entries 10 to 73, so 73 must be white and the ten entries
    // before the cube must stay untouched.
    ASSERT_EQ(BuildColorCube(8, 64, 10, palette), 64);
    for (int i = 0; i < 10 * 4; ++i)
        EXPECT_EQ(palette[i], 0) << i;
    EXPECT_EQ(palette[4 * 10 + 3], 255);
    EXPECT_EQ(Entry(palette, 73), (tRGB{255, 255, 255}));
    FreeColorCube();
    // A cube that would run past entry 255 is refused.
    EXPECT_EQ(BuildColorCube(8, 64, 200, palette), 0);
}

TEST(ColorCube, MakeColorCubePalette) {
    const std::unique_ptr<uint8_t[]> palette = MakeColorCubePalette(216);
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(Entry(palette.get(), 0), (tRGB{0, 0, 0}));
    EXPECT_EQ(Entry(palette.get(), 215), (tRGB{255, 255, 255}));
    // One red step in a 6 x 6 x 6 cube is 36 entries, and its brightness is 255 / 5 = 51.
    EXPECT_EQ(Entry(palette.get(), 36), (tRGB{51, 0, 0}));
    EXPECT_EQ(palette[4 * 216 + 3], 0);
}

// n = 64: 4 levels per channel, level boundaries at 80, 160 and 240; index = 16 kR + 4 kG + kB.
TEST(ColorCube, UnditheredIndices) {
    struct tCase {
        cRGBAPixel pixel;
        int index;
    };
    const std::vector<tCase> cases = {
        {Px(0, 0, 0, 0), 0},        {Px(255, 255, 255, 255), 63}, {Px(79, 80, 240, 255), 7},
        {Px(160, 0, 159, 255), 33}, {Px(239, 0, 0, 255), 32},     {Px(64, 0, 0, 128), 16}, // straight 127
        {Px(80, 0, 0, 128), 16},                                                           // straight 159
        {Px(81, 0, 0, 128), 32},                                                           // straight 161
        {Px(200, 0, 0, 100), 48}, // colour above alpha: held at 255
    };
    cRGBABlock image(int32_t(cases.size()), 1);
    for (size_t i = 0; i < cases.size(); ++i)
        image.At(int32_t(i), 0) = cases[i].pixel;
    std::unique_ptr<uint8_t[]> palette;
    const std::unique_ptr<uint8_t[]> indices = ToPaletteUndithered(image, 64, &palette);
    ASSERT_NE(indices, nullptr);
    ASSERT_NE(palette, nullptr);
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(indices[i], cases[i].index) << i;
    EXPECT_EQ(Entry(palette.get(), 63), (tRGB{255, 255, 255}));

    // The palette from the first conversion is still held here; the call replaces it.
    const std::unique_ptr<uint8_t[]> dithered = ToPaletteDithered(image, 64, &palette);
    ASSERT_NE(dithered, nullptr);
    // Both extremes ignore the dither: the largest offset is 63, so 0 stays below the first
    // boundary at 80, and 255 is already past 240.
    EXPECT_EQ(dithered[0], 0); // transparent maps to black
    EXPECT_EQ(dithered[1], 63);
}

// Grey 178 with n = 64 reaches the top level only where the threshold is 248 or more (offset threshold >> 2).
std::vector<int> FirstRowIndices(int width, int height, bool dithered) {
    // All three colour bytes are equal, so the result does not depend on channel order.
    const uint32_t grey = 0xFFB2B2B2;
    cRGBABlock image = cRGBABlock::ConstructFilled(width, height, &grey);
    std::unique_ptr<uint8_t[]> palette;
    const std::unique_ptr<uint8_t[]> indices =
        dithered ? ToPaletteDithered(image, 64, &palette) : ToPaletteUndithered(image, 64, &palette);
    // An empty vector makes the caller's comparison fail instead of reading through a null
    // pointer.
    if (!indices)
        return {};
    return std::vector<int>(indices.get(), indices.get() + width);
}

TEST(ColorCube, DitherPhaseFollowsHeightMinusRow) {
    // Undithered 178 lies between 160 and 240, so each channel is level 2 and the index is 2 * (16
    // + 4 + 1) = 42. Level 3 in all channels gives 63.
    std::vector<int> high(20, 42);
    // Column 16 repeats column 0 of the pattern. Column 4 just misses: threshold 247 gives offset
    // 61, and 178 + 61 = 239 is one short of the boundary.
    for (int x : {0, 8, 12, 16})
        high[size_t(x)] = 63;
    // Height 15: the first row takes dither row 15 (thresholds 254 at columns 0, 8 and 12).
    EXPECT_EQ(FirstRowIndices(20, 15, true), high);
    // Height 16: dither row 0, whose thresholds stay below 248.
    EXPECT_EQ(FirstRowIndices(20, 16, true), std::vector<int>(20, 42));
    EXPECT_EQ(FirstRowIndices(20, 15, false), std::vector<int>(20, 42));

    // Within one image the second row of a height-16 image takes dither row 15.
    const uint32_t grey = 0xFFB2B2B2;
    // Row 1 of 16 gives (16 - 1) % 16 = 15, the same dither row as the first row of the height-15
    // image.
    cRGBABlock image = cRGBABlock::ConstructFilled(16, 16, &grey);
    std::unique_ptr<uint8_t[]> palette;
    const std::unique_ptr<uint8_t[]> indices = ToPaletteDithered(image, 64, &palette);
    ASSERT_NE(indices, nullptr);
    EXPECT_EQ(std::vector<int>(indices.get() + 16, indices.get() + 32),
              std::vector<int>(high.begin(), high.begin() + 16));
}

} // namespace
