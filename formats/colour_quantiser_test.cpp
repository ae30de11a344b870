#include "formats/colour_quantiser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "document/document.h"
#include "document/internal/project_test_support.h"
#include "document/multi_project.h"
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

// The quantiser's own mapping: through the inverse table with and without refining, and by error diffusion. An
// image of few colours maps every pixel onto its own colour; a flat image gives one entry and every index 0.
TEST(ColourQuantiserTest, MapsThroughTheInverseTableOrByDiffusion) {
    struct cCase {
        const char* label;
        std::vector<cRGBAPixel> colours;
        bool dither, refine;
        int32_t expected;
    };
    const cCase cases[] = {
        {"flat, refined", {{10, 20, 30, 255}}, false, true, 1},
        {"flat, boxes", {{10, 20, 30, 255}}, false, false, 1},
        {"three, refined", {kCorners[1], kCorners[2], kCorners[3]}, false, true, 3},
        {"three, boxes", {kCorners[1], kCorners[2], kCorners[3]}, false, false, 3},
        {"eight, diffused", kCorners, true, true, 8},
    };
    for (const cCase& c : cases) {
        const auto image = Pattern(9, 7, c.colours);
        cRGBAPixel palette[256] = {};
        tIndexImage indices;
        ASSERT_EQ(QuantizeImage(*image, 16, 6, c.dither, c.refine, palette, &indices), c.expected) << c.label;
        ASSERT_NE(indices, nullptr) << c.label;
        for (int32_t y = 0; y < 7; ++y)
            for (int32_t x = 0; x < 9; ++x) {
                const uint8_t index = indices[size_t(y * 9 + x)];
                ASSERT_LT(index, c.expected) << c.label;
                if (c.expected > 1) {
                    EXPECT_TRUE(SameColour(palette[index], image->At(x, y))) << c.label << " " << x << "," << y;
                }
            }
        // The guard row after the last one stays zero.
        EXPECT_TRUE(std::all_of(&indices[63], &indices[72], [](uint8_t i) { return i == 0; })) << c.label;
    }
}

// Refining gives a cell the nearest box mean even where its own box's mean lies further away: on a smooth ramp the
// refined mapping is never worse than the box mapping.
TEST(ColourQuantiserTest, RefiningNeverMapsFurtherThanTheBoxes) {
    cRGBABlock ramp(64, 16);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 64; ++x)
            ramp.At(x, y) = {uint8_t(x * 4), uint8_t(y * 16), uint8_t(255 - x * 4), 255};
    auto error = [&](bool refine) {
        cRGBAPixel palette[256] = {};
        tIndexImage indices;
        EXPECT_EQ(QuantizeImage(ramp, 12, 6, false, refine, palette, &indices), 12);
        int64_t sum = 0;
        for (int32_t i = 0; i < 64 * 16; ++i) {
            const cRGBAPixel p = palette[indices[size_t(i)]], q = ramp.At(i % 64, i / 64);
            sum += (p.r - q.r) * (p.r - q.r) + (p.g - q.g) * (p.g - q.g) + (p.b - q.b) * (p.b - q.b);
        }
        return sum;
    };
    EXPECT_LE(error(true), error(false));
}

// BuildOptimalPaletteAndMap keeps entry 255 free: asked for 256 colours it builds 255.
TEST(ColourQuantiserTest, OptimalPaletteAndMapKeepsTheLastEntryFree) {
    cRGBABlock gradient(64, 64);
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x)
            gradient.At(x, y) = {uint8_t(x * 4), uint8_t(y * 4), uint8_t((x + y) * 2), 255};
    cRGBAPixel* palette = nullptr;
    tIndexImage indices = BuildOptimalPaletteAndMap(gradient, 256, &palette, false);
    ASSERT_NE(indices, nullptr);
    std::unique_ptr<cRGBAPixel[]> owned(palette);
    EXPECT_EQ(palette[254].a, 255);
    EXPECT_EQ(palette[255], cRGBAPixel{});
    EXPECT_TRUE(std::all_of(&indices[0], &indices[64 * 64], [](uint8_t i) { return i < 255; }));

    cRGBABlock empty = cRGBABlock::ConstructWrapping(nullptr, 0, 0, 1);
    EXPECT_EQ(BuildOptimalPaletteAndMap(empty, 16, &palette, false), nullptr);
    EXPECT_EQ(palette, nullptr);
}

namespace {

cRGBAPixel gPanelTable[256];

const cRGBAPixel* PanelTable() {
    return gPanelTable;
}

} // namespace

using MapImageToPaletteTest = cProjectTest;

// Every palette kind and dither kind: the pixels land on their own colours where the palette holds them, a
// transparent pixel takes index t whatever its colour, the entry after the colours is the transparent entry, and
// unknown kinds give nothing.
TEST_F(MapImageToPaletteTest, ChoosesThePaletteByKindAndMarksTransparentPixels) {
    const auto imageOwned = Pattern(12, 10, kCorners);
    cRGBABlock& image = *imageOwned;
    image.At(0, 0) = {0, 0, 0, 0};
    image.At(1, 0) = {255, 255, 255, 4};
    std::fill(std::begin(gPanelTable), std::end(gPanelTable), cRGBAPixel{9, 9, 9, 255});
    std::copy(kCorners.begin(), kCorners.end(), gPanelTable);
    SetCurrentPaletteHook(PanelTable);
    const cRGBAPixel given[8] = {kCorners[7], kCorners[6], kCorners[5], kCorners[4],
                                 kCorners[3], kCorners[2], kCorners[1], kCorners[0]};

    struct cCase {
        const char* label;
        int32_t count, kind, dither;
        const cRGBAPixel* given;
        bool exact;
    };
    const cCase cases[] = {
        {"cube", 65, kPaletteKindUniform, kDitherNone, nullptr, true},
        {"cube diffused", 65, kPaletteKindUniform, kDitherDiffusion, nullptr, true},
        {"cube ordered", 65, kPaletteKindUniform, kDitherOrdered, nullptr, false},
        {"panels", 9, kPaletteKindUser, kDitherNone, nullptr, true},
        {"given", 9, kPaletteKindGiven, kDitherDiffusion, given, true},
        {"given none", 9, kPaletteKindGiven, kDitherNone, nullptr, true},
        {"optimal", 0, kPaletteKindOptimal, kDitherNone, nullptr, true},
    };
    for (const cCase& c : cases) {
        cRGBAPixel* palette = nullptr;
        tIndexImage indices = MapImageToPalette(image, &palette, 200, c.given, c.count, c.kind, c.dither);
        ASSERT_NE(indices, nullptr) << c.label;
        std::unique_ptr<cRGBAPixel[]> owned(palette);
        EXPECT_EQ(indices[0], 200) << c.label;
        EXPECT_EQ(indices[1], 200) << c.label;
        const int32_t n = c.count == 0 ? 255 : c.count - 1;
        // No clip is current: the transparent entry is 0.
        EXPECT_EQ(palette[n], cRGBAPixel{}) << c.label;
        for (int32_t i = 2; i < 12 * 10 && c.exact; ++i) {
            ASSERT_LT(indices[size_t(i)], n) << c.label;
            EXPECT_TRUE(SameColour(palette[indices[size_t(i)]], image.At(i % 12, i / 12))) << c.label << " " << i;
        }
    }
    cRGBAPixel* palette = nullptr;
    EXPECT_EQ(MapImageToPalette(image, &palette, 0, nullptr, 16, 4, kDitherNone), nullptr);
    EXPECT_EQ(MapImageToPalette(image, &palette, 0, nullptr, 65, kPaletteKindUniform, 3), nullptr);
    // A cube of fewer than 8 colours is refused.
    EXPECT_EQ(MapImageToPalette(image, &palette, 0, nullptr, 5, kPaletteKindUniform, kDitherNone), nullptr);
    EXPECT_EQ(palette, nullptr);

    // With a clip showing a plain background the transparent entry takes its first background colour; an absurd
    // colour count still leaves the entry inside the table.
    cStoryboard* document = new cStoryboard(32, 16, 25.0, 1.0, 0, 0, false);
    document->Activate();
    ASSERT_NE(GetCurrentProject(), nullptr);
    GetCurrentProject()->mBackgroundFlags = cMultiProject::kBackgroundPlain;
    GetCurrentProject()->mBackgroundColor1 = 0xff102030;
    tIndexImage indices = MapImageToPalette(image, &palette, 16, nullptr, 100000, kPaletteKindOptimal, kDitherNone);
    ASSERT_NE(indices, nullptr);
    std::unique_ptr<cRGBAPixel[]> owned(palette);
    EXPECT_EQ(palette[255], (cRGBAPixel{0x30, 0x20, 0x10, 0xff}));
    GetCurrentProject()->mBackgroundFlags = 0;
    tIndexImage none = MapImageToPalette(image, &palette, 16, nullptr, 17, kPaletteKindOptimal, kDitherNone);
    std::unique_ptr<cRGBAPixel[]> ownedNone(palette);
    EXPECT_EQ(palette[16], cRGBAPixel{});
    SetCurrentPaletteHook(nullptr);
}

// The blank form of a sequence: 256 keeps 254 entries and index 255, a computed table fills entries 0 .. 252 and
// leaves 253 zero, and Remap maps each frame; a transparent index beyond the table is clamped.
TEST(PaletteReductionTest, BlankFormMapsFramesThroughRemap) {
    cPalette blank(6, 5, false, 256, 300, nullptr, false);
    EXPECT_EQ(blank.GetCount(), 254);
    EXPECT_EQ(blank.GetTransparentIndex(), 255);
    EXPECT_FALSE(blank.IsMapped());

    cPalette sequence(6, 5, false, 256, 255, nullptr, false);
    const auto frameOwned = Pattern(6, 5, kCorners);
    cRGBABlock& frame = *frameOwned;
    frame.At(2, 2) = {0, 0, 0, 0};
    ASSERT_TRUE(sequence.Remap(frame, true));
    ASSERT_TRUE(sequence.IsMapped());
    EXPECT_EQ(sequence.GetTable()[253], cRGBAPixel{});
    EXPECT_EQ(sequence.GetTable()[255].a, 0);
    EXPECT_EQ(sequence.GetIndices()[2 * 6 + 2], 255);
    EXPECT_TRUE(SameColour(sequence.GetTable()[sequence.GetIndices()[0]], frame.At(0, 0)));

    const cPalette grey(6, 5, false, 4, 3, nullptr, true);
    EXPECT_EQ(grey.GetTable()[1], (cRGBAPixel{85, 85, 85, 255}));
}

// The global palette gathers one row of colours per frame and ignores frames past its count.
TEST(PaletteReductionTest, GlobalPaletteGathersEveryFrame) {
    cPaletteGlobal global(2);
    global.AddFrame(*Pattern(4, 4, {kCorners[1]}));
    global.AddFrame(*Pattern(4, 4, {kCorners[2]}));
    global.AddFrame(*Pattern(4, 4, {kCorners[3]}));
    EXPECT_EQ(global.GetFrameCount(), 2);
    const cRGBAPixel* table = global.ComputePalette(8);
    std::set<uint32_t> colours;
    for (int32_t i = 0; i < 8; ++i)
        if (table[i].a == 255)
            colours.insert(uint32_t(table[i].r) << 16 | uint32_t(table[i].g) << 8 | table[i].b);
    // Blue, green, and the black of the unused entries of each row; never the third frame's red.
    EXPECT_EQ(colours.count(0x0000ff), 1u);
    EXPECT_EQ(colours.count(0x00ff00), 1u);
    EXPECT_EQ(colours.count(0xff0000), 0u);

    cPaletteGlobal none(0);
    none.AddFrame(*Pattern(4, 4, {kCorners[1]}));
    EXPECT_EQ(none.GetFrameCount(), 0);
    EXPECT_EQ(none.ComputePalette(8)[0], cRGBAPixel{});
}
