#include "formats/colour_quantiser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "formats/palette_reduction.h"
#include "image/rgba_block.h"

namespace {

std::unique_ptr<cRGBABlock> Pattern(int32_t width, int32_t height, const std::vector<cRGBAPixel>& colours) {
    auto image = std::make_unique<cRGBABlock>(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            image->At(x, y) = colours[size_t(x * 7 + y * 3 + x * y) % colours.size()];
    return image;
}

bool SameColour(cRGBAPixel a, cRGBAPixel b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

// Colours whose channels are 0 or 255 survive the histogram's 6 bits exactly.
const std::vector<cRGBAPixel> kCorners = {{0, 0, 0, 255},     {255, 0, 0, 255},    {0, 255, 0, 255},
                                          {0, 0, 255, 255},   {255, 255, 0, 255},  {0, 255, 255, 255},
                                          {255, 0, 255, 255}, {255, 255, 255, 255}};

} // namespace

// How many colours the quantiser gives for images of one, three and eight colours, and that every colour of such an
// image comes back exactly; entries beyond the colours found stay as the caller left them.
TEST(ColourQuantiserTest, GivesNoMoreColoursThanTheImageHolds) {
    struct cCase {
        std::vector<cRGBAPixel> colours;
        int32_t asked;
        int32_t expected;
    };
    const cCase cases[] = {
        {{{10, 20, 30, 255}}, 16, 1},
        {{kCorners[1], kCorners[2], kCorners[3]}, 16, 3},
        {kCorners, 256, 8},
        {kCorners, 4, 4},
    };
    for (const cCase& c : cases) {
        const auto imageOwned = Pattern(13, 11, c.colours);
        const cRGBABlock& image = *imageOwned;
        cRGBAPixel palette[256] = {};
        const int32_t count = BuildPaletteFromImage(image, c.asked, palette);
        EXPECT_EQ(count, c.expected) << c.colours.size();
        for (int32_t i = count; i < 256; ++i)
            EXPECT_EQ(palette[i], cRGBAPixel{}) << i;
        for (int32_t i = 0; i < count; ++i)
            EXPECT_EQ(palette[i].a, 255);
        if (count == int32_t(c.colours.size()) && c.colours.size() > 1) {
            for (const cRGBAPixel& colour : c.colours)
                EXPECT_TRUE(std::any_of(palette, palette + count, [&](cRGBAPixel p) { return SameColour(p, colour); }));
        }
    }
    // The flat image: one entry, each channel rounded through 6 bits per axis (blue 10 >> 2 = 2, 2 x 255 / 63 + 0.5
    // gives 8; green 20 gives 20; red 30 gives 28).
    cRGBAPixel palette[256] = {};
    ASSERT_EQ(BuildPaletteFromImage(*Pattern(4, 4, {{10, 20, 30, 255}}), 16, palette), 1);
    EXPECT_EQ(palette[0], (cRGBAPixel{8, 20, 28, 255}));
}

TEST(ColourQuantiserTest, OptimalPaletteBuildsAtLeastTwoColours) {
    const auto imageOwned = Pattern(8, 8, {kCorners[0], kCorners[7], kCorners[1]});
    const cRGBABlock& image = *imageOwned;
    std::unique_ptr<cRGBAPixel[]> palette(BuildOptimalPalette(image, 1));
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette[0].a, 255);
    EXPECT_EQ(palette[1].a, 255);
    EXPECT_EQ(palette[2], cRGBAPixel{});
    // An image without pixels gives none.
    cRGBABlock empty = cRGBABlock::ConstructWrapping(nullptr, 0, 0, 1);
    EXPECT_EQ(BuildOptimalPalette(empty, 16), nullptr);
}

TEST(ColourQuantiserTest, NearestColourTakesTheFirstOfEqualDistances) {
    const cRGBAPixel palette[] = {{0, 0, 100, 255}, {0, 0, 120, 255}, {0, 0, 110, 255}, {0, 0, 110, 255}};
    EXPECT_EQ(FindNearestPaletteColour(palette, 4, 110, 0, 0), 2);
    EXPECT_EQ(FindNearestPaletteColour(palette, 2, 110, 0, 0), 0);
    EXPECT_EQ(FindNearestPaletteColour(palette, 4, 255, 0, 0), 1);
}

// Nearest-colour mapping puts a flat mid grey on one entry; error diffusion spreads black and white so that the mean
// stays near the grey, in every row, whichever way the row runs.
TEST(ColourQuantiserTest, ErrorDiffusionKeepsTheMeanThatNearestColourLoses) {
    const auto imageOwned = Pattern(32, 8, {{100, 100, 100, 255}});
    const cRGBABlock& image = *imageOwned;
    const cRGBAPixel blackWhite[] = {{0, 0, 0, 255}, {255, 255, 255, 255}};
    std::vector<uint8_t> indices(32 * 8, 9);
    ASSERT_TRUE(MapImage(image, indices.data(), blackWhite, 2, false));
    EXPECT_TRUE(std::all_of(indices.begin(), indices.end(), [](uint8_t i) { return i == 0; }));
    ASSERT_TRUE(MapImage(image, indices.data(), blackWhite, 2, true));
    for (int32_t y = 0; y < 8; ++y) {
        const int32_t whites = int32_t(std::count(indices.begin() + y * 32, indices.begin() + (y + 1) * 32, 1));
        EXPECT_NEAR(whites * 255.0 / 32, 100.0, 16.0) << y;
    }
}

// The saver's palette reduction: the clamps on the count, the grey ramp, the transparent index and the pixels it
// catches.
TEST(PaletteReductionTest, CountsRampsAndTransparentIndex) {
    const auto imageOwned = Pattern(6, 5, kCorners);
    const cRGBABlock& image = *imageOwned;
    EXPECT_EQ(cPalette(image, false, 1, -1, nullptr, false).GetCount(), 2);
    EXPECT_EQ(cPalette(image, false, 300, -1, nullptr, false).GetCount(), 256);

    const cPalette grey(image, false, 4, -1, nullptr, true);
    const uint8_t ramp[] = {0, 85, 170, 255};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(grey.GetTable()[i], (cRGBAPixel{ramp[i], ramp[i], ramp[i], 255})) << i;

    // Without a transparent index every pixel maps by colour and the table keeps its alpha.
    const cPalette plain(image, false, 16, -1, nullptr, false);
    ASSERT_TRUE(plain.IsMapped());
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 6; ++x)
            EXPECT_TRUE(SameColour(plain.GetTable()[plain.GetIndices()[y * 6 + x]], image.At(x, y)));
    for (int32_t i = 0; i < plain.GetCount(); ++i)
        EXPECT_EQ(plain.GetTable()[i].a, i < 8 ? 255 : 0);

    // Index 0 reserved: entry 0 stays zero with alpha 0, the colours go from entry 1, alpha 4 takes index 0 and
    // alpha 5 maps by its colour.
    const auto seeThroughOwned = Pattern(6, 5, {kCorners[7], kCorners[1]});
    cRGBABlock& seeThrough = *seeThroughOwned;
    seeThrough.At(0, 0) = {4, 4, 4, 4};
    seeThrough.At(1, 0) = {5, 5, 5, 5};
    const cPalette reserved(seeThrough, false, 8, 0, nullptr, false);
    EXPECT_EQ(reserved.GetTable()[0], cRGBAPixel{});
    EXPECT_EQ(reserved.GetIndices()[0], 0);
    EXPECT_NE(reserved.GetIndices()[1], 0);
    EXPECT_EQ(reserved.GetTable()[1].a, 255);

    // A fixed table is used as given, and Remap maps another image onto it.
    const cRGBAPixel fixed[2] = {{0, 0, 0, 255}, {255, 255, 255, 255}};
    cPalette given(image, false, 2, -1, fixed, false);
    EXPECT_EQ(given.GetTable()[1], fixed[1]);
    const auto whiteOwned = Pattern(6, 5, {kCorners[7]});
    const cRGBABlock& white = *whiteOwned;
    EXPECT_TRUE(given.Remap(white, false));
    EXPECT_TRUE(std::all_of(given.GetIndices(), given.GetIndices() + 30, [](uint8_t i) { return i == 1; }));
}
