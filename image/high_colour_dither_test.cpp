/*
 * Checks the dither matrix, the converted words and the life of the tables. The fixture builds
 * 5-6-5 tables for 64 columns before each of its tests and frees them afterwards, because they are
 * process-wide; the last test manages them itself. Expected levels follow from the table formula.
 */
#include "image/high_colour_dither.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "image/rgba_block.h"

namespace {

class HighColourDitherTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(nHighColour::BuildDitherTables(64, 32, 64, 32, 11, 5, 0), 1); }
    void TearDown() override { nHighColour::FreeDitherTables(); }

    // A 16 x 16 block of one colour converted at (x0, y0), row by row.
    static std::vector<uint16_t> Block(cRGBAPixel colour, int32_t x0, int32_t y0) {
        std::vector<cRGBAPixel> row(16, colour);
        std::vector<uint16_t> out(256);
        for (int32_t y = 0; y < 16; ++y)
            nHighColour::ConvertRowDithered(row.data(), out.data() + y * 16, 16, x0, y0 + y);
        return out;
    }
};

TEST_F(HighColourDitherTest, TheMatrixIsTheStandardBayerMatrix) {
    const int32_t first[16] = {0, 192, 48, 240, 12, 204, 60, 252, 3, 195, 51, 243, 15, 207, 63, 255};
    const int32_t second[16] = {128, 64, 176, 112, 140, 76, 188, 124, 131, 67, 179, 115, 143, 79, 191, 127};
    // A set of 256 different values from 256 cells leaves no room for a gap or a repeat.
    std::set<int32_t> values;
    for (int32_t c = 0; c < 16; ++c) {
        EXPECT_EQ(nHighColour::DitherMatrix(0, c), first[c]) << c;
        EXPECT_EQ(nHighColour::DitherMatrix(1, c), second[c]) << c;
        for (int32_t r = 0; r < 16; ++r)
            values.insert(nHighColour::DitherMatrix(r, c));
    }
    EXPECT_EQ(values.size(), 256u) << "every value once";
}

TEST_F(HighColourDitherTest, WhiteAndBlackAreTheSameEverywhere) {
    // Black stays 0 because the largest red offset, 7, gives 7 x 7973 / 65536, which is below 1.
    // The differing alpha values must not show in the result.
    for (const auto& [colour, expected] :
         {std::pair{cRGBAPixel{255, 255, 255, 0}, uint16_t(0xFFFF)}, std::pair{cRGBAPixel{0, 0, 0, 255}, uint16_t(0)}})
        for (const int32_t x0 : {0, 5, 60})
            for (const uint16_t value : Block(colour, x0, 3))
                ASSERT_EQ(value, expected);
}

TEST_F(HighColourDitherTest, AFlatColourGivesTwoNeighbouringLevelsWhoseMeanIsTheColour) {
    for (const int32_t v : {37, 100, 128, 201}) {
        SCOPED_TRACE(v);
        const std::vector<uint16_t> block = Block({uint8_t(v), uint8_t(v), uint8_t(v), 255}, 0, 0);
        std::set<int32_t> reds, greens;
        double redSum = 0, greenSum = 0;
        for (const uint16_t value : block) {
            reds.insert(value >> 11);
            greens.insert((value >> 5) & 63);
            redSum += (value >> 11) * 255.0 / 31;
            greenSum += ((value >> 5) & 63) * 255.0 / 63;
        }
        // The offsets span less than one level, so at most two neighbours appear. Red 100 becomes
        // 13 at the 32 places with offset 7 and 12 elsewhere: the mean 12.125 x 255 / 31 is 99.7.
        EXPECT_LE(reds.size(), 2u);
        EXPECT_LE(*reds.rbegin() - *reds.begin(), 1);
        EXPECT_LE(*greens.rbegin() - *greens.begin(), 1);
        // The tolerance is half the distance between two levels, 255 / 31 for red and 255 / 63 for
        // green, plus 1.
        EXPECT_NEAR(redSum / 256, v, 8.3 / 2 + 1);
        EXPECT_NEAR(greenSum / 256, v, 4.1 / 2 + 1);
        // The pattern repeats every 16 rows and columns, also past the table's width.
        EXPECT_EQ(Block({uint8_t(v), uint8_t(v), uint8_t(v), 255}, 16, 16), block);
        // Rows hold 64 + 16 = 80 entries, so column 96 starts at entry 96 & 15 = 0.
        EXPECT_EQ(Block({uint8_t(v), uint8_t(v), uint8_t(v), 255}, 96, 0), block);
    }
}

TEST_F(HighColourDitherTest, EachChannelGetsItsOffsetFromThePixelsPlace) {
    // Red 100 at column 1 of row 0: offset 8 x 192 / 256 = 6, level of 106 is 12. Green 100 there: offset 3, level
    // of 103 is 25. Blue 250 at column 1 of row 1: offset 8 x 64 / 256 = 2, level of 252 is 30.
    const cRGBAPixel pixel{250, 100, 100, 255};
    uint16_t out[2] = {};
    nHighColour::ConvertRowDithered(&pixel, out, 1, 1, 0);
    EXPECT_EQ(out[0] >> 11, 12);
    EXPECT_EQ((out[0] >> 5) & 63, 25);
    // Row 17 uses matrix row 17 & 15 = 1.
    nHighColour::ConvertRowDithered(&pixel, out + 1, 1, 1, 17);
    EXPECT_EQ(out[1] & 31, 30);
}

TEST(HighColourDitherTables, FreedTablesConvertNothing) {
    nHighColour::FreeDitherTables();
    EXPECT_FALSE(nHighColour::AreDitherTablesBuilt());
    const cRGBAPixel pixel{1, 2, 3, 4};
    // A marker value that shows whether the call wrote anything.
    uint16_t out = 0x1234;
    nHighColour::ConvertRowDithered(&pixel, &out, 1, 0, 0);
    EXPECT_EQ(out, 0x1234);
    // Zero red levels are refused, and the failed build leaves the tables freed.
    EXPECT_EQ(nHighColour::BuildDitherTables(10, 0, 64, 32, 11, 5, 0), 0);
    EXPECT_FALSE(nHighColour::AreDitherTablesBuilt());
}

} // namespace
