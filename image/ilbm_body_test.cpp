/*
 * Tests DecodeIlbmBody by decoding small bodies and comparing single pixels and the captured
 * warnings. Bodies come from PlanarRows, which packs rows of plane values, or are spelled out as
 * bytes where the run coding or the end of the data matters. Images filled with a marker colour
 * show which pixels the decoder left alone. The alpha load mode outlives a single decode, so the
 * fixture sets it before each test and puts the old one back.
 */
#include "image/ilbm_body.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/alpha_load_mode.h"
#include "image/internal/codec_test_support.h"
#include "image/rgba_block.h"

namespace {

// No expected colour in these tests equals this value, so finding it means that the pixel was not
// written.
constexpr uint32_t kUntouched = 0x11223344;

cIlbmBitmapHeader Header(uint16_t width, uint16_t height, uint8_t planes, uint8_t compression = 0,
                         uint8_t masking = 0) {
    cIlbmBitmapHeader header;
    header.width = width;
    header.height = height;
    header.planes = planes;
    header.compression = compression;
    header.masking = masking;
    return header;
}

// Packs a pixel as alpha, red, green, blue from the top byte down, the layout in which the
// expected constants are written.
uint32_t Pixel(const cRGBABlock& image, int32_t x, int32_t y) {
    const cRGBAPixel p = image.At(x, y);
    return uint32_t(p.a) << 24 | uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b;
}

class IlbmBodyTest : public ::testing::Test {
protected:
    void SetUp() override { mOldMode = SetAlphaLoadMode(2); }
    void TearDown() override { SetAlphaLoadMode(mOldMode); }

    // Decodes from an exact-size copy of the body, so that any read past its end is caught.
    int32_t Decode(const std::vector<uint8_t>& body, const cIlbmBitmapHeader& header, cRGBABlock& image,
                   uint32_t displayMode = 0, const std::vector<uint8_t>* palette = nullptr, bool pbm = false) {
        const std::vector<uint8_t> bytes = body;
        // An empty vector may return a null data pointer, which the decoder refuses with -1.
        // Pointing at mEmpty with begin equal to end lets an empty body reach the row loop
        // instead, where it counts as data that has ended.
        const uint8_t* begin = bytes.empty() ? mEmpty : bytes.data();
        return DecodeIlbmBody(begin, palette ? palette->data() : nullptr, palette ? int32_t(palette->size()) : 0,
                              header, &image, displayMode, begin + bytes.size(), pbm);
    }

    std::vector<std::u16string>& Warnings() { return mWarnings.Messages(); }

    cWarningCapture mWarnings;
    int32_t mOldMode = 2;
    uint8_t mEmpty[1] = {};
};

TEST_F(IlbmBodyTest, RefusesImpossibleHeadersAndLeavesTheImage) {
    struct cCase {
        const char* what;
        cIlbmBitmapHeader header;
        bool pbm;
        const char16_t* warning;
    };
    const std::vector<cCase> cases = {
        {"no planes", Header(16, 1, 0), false, u"Damaged (471)"},
        {"no width", Header(0, 1, 8), false, u"Damaged (471)"},
        {"no height", Header(16, 0, 8), false, u"Damaged (471)"},
        {"33 planes", Header(16, 1, 33), false, u"Damaged (751)"},
        {"chunky form of 4 planes", Header(16, 1, 4), true, u"Damaged (761)"},
    };
    // More bytes than any of these headers asks for (33 planes of 16 pixels take 66), so the
    // refusal comes from the header and not from short data.
    const std::vector<uint8_t> body(400, 0xFF);
    for (const cCase& c : cases) {
        // The capture lasts for the whole test, so warnings of the previous case have to go first.
        Warnings().clear();
        cRGBABlock image = cRGBABlock::ConstructFilled(16, 1, &kUntouched);
        EXPECT_EQ(Decode(body, c.header, image, 0, nullptr, c.pbm), -1) << c.what;
        EXPECT_EQ(Warnings(), std::vector<std::u16string>{c.warning}) << c.what;
        EXPECT_EQ(Pixel(image, 0, 0), kUntouched) << c.what;
    }
}

// Five planes give 32 entries of i x 256 / 32, so the ramp goes up in steps of 8 and ends at 248,
// not at 255.
TEST_F(IlbmBodyTest, WithoutPaletteIndicesAreAGreyRamp) {
    std::vector<uint32_t> row;
    for (uint32_t i = 0; i < 32; ++i) {
        row.push_back(i);
    }
    cRGBABlock image(32, 1);
    ASSERT_EQ(Decode(PlanarRows({row}, 32, 5), Header(32, 1, 5), image), 0);
    for (int32_t x = 0; x < 32; ++x) {
        const uint32_t grey = uint32_t(x * 8);
        EXPECT_EQ(Pixel(image, x, 0), 0xFF000000u | grey << 16 | grey << 8 | grey) << x;
    }
    EXPECT_TRUE(Warnings().empty());
}

// Rows are stored 16 pixels at a time: 320 pixels take 40 bytes a plane, 321 take 42 of which 321 pixels are kept.
TEST_F(IlbmBodyTest, RowsAreRoundedUpToSixteenPixels) {
    for (int32_t width : {320, 321}) {
        std::vector<uint32_t> row0(size_t(width), 0);
        std::vector<uint32_t> row1(size_t(width), 0);
        // At width 321 the last pixel is the top bit of byte 40, followed by 15 padding bits. A
        // decoder that stepped 41 bytes instead of 42 would misplace the first pixel of the next
        // row.
        row0[size_t(width - 1)] = 1;
        row1[0] = 1;
        row1[size_t(width - 2)] = 1;
        const std::vector<uint8_t> body = PlanarRows({row0, row1}, width, 1);
        ASSERT_EQ(body.size(), size_t(width == 320 ? 80 : 84));
        cRGBABlock image(width, 2);
        ASSERT_EQ(Decode(body, Header(uint16_t(width), 2, 1), image), 0) << width;
        for (int32_t y = 0; y < 2; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                // One plane has two grey entries, 0 and 1 x 256 / 2 = 128, hence 0x80.
                const uint32_t expected = (y == 0 ? row0 : row1)[size_t(x)] ? 0xFF808080u : 0xFF000000u;
                ASSERT_EQ(Pixel(image, x, y), expected) << width << ": " << x << "," << y;
            }
        }
    }
}

TEST_F(IlbmBodyTest, PictureIsCutToTheImageOrFillsItsCorner) {
    std::vector<uint32_t> row(16, 1);
    const std::vector<uint8_t> body = PlanarRows({row, row}, 16, 1);

    // Only the first 8 pixels of the first row fit. The second row stays unread in the body, which
    // is no damage and raises no warning.
    cRGBABlock small = cRGBABlock::ConstructFilled(8, 1, &kUntouched);
    ASSERT_EQ(Decode(body, Header(16, 2, 1), small), 0);
    for (int32_t x = 0; x < 8; ++x) {
        EXPECT_EQ(Pixel(small, x, 0), 0xFF808080u);
    }

    cRGBABlock large = cRGBABlock::ConstructFilled(20, 3, &kUntouched);
    ASSERT_EQ(Decode(body, Header(16, 2, 1), large), 0);
    for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < 20; ++x) {
            EXPECT_EQ(Pixel(large, x, y), x < 16 && y < 2 ? 0xFF808080u : kUntouched) << x << "," << y;
        }
    }
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(IlbmBodyTest, PaletteModesOfSixAndEightPlanes) {
    // Sets entries 0 (1, 2, 3), 5 (5, 0, 0), 7 (0, 0, 7), 8 (200, 100, 51) and 40 (40, 0, 0); the
    // rest are black. Entry 0 is not black so that the starting colour of a hold-and-modify row
    // can be seen.
    std::vector<uint8_t> palette(3 * 64, 0);
    palette[0] = 1;
    palette[1] = 2;
    palette[2] = 3;
    palette[3 * 8] = 200;
    palette[3 * 8 + 1] = 100;
    palette[3 * 8 + 2] = 51;
    palette[3 * 5] = 5;
    palette[3 * 7 + 2] = 7;
    palette[3 * 40] = 40;

    struct cCase {
        const char* what;
        uint8_t planes;
        uint32_t displayMode;
        std::vector<uint32_t> row0;
        std::vector<uint32_t> expected0;
        uint32_t row1First; // the first pixel of a second row
        // With hold-and-modify this shows that a row starts again from palette entry 0 and not
        // from the last colour of the row above.
        uint32_t expected1;
    };
    // Half-brite index 40 takes entry 40 & 31 = 8 and halves it to (100, 50, 25), ignoring entry
    // 40. In hold-and-modify 6 the top two bits choose and the low four are data: 0x2F sets red to
    // 0xF0 over entry 0, 0x13 sets blue to 0x30, 0x3A sets green to 0xA0, 0x05 loads entry 5 and
    // 0x18 sets its blue to 0x80. With 8 planes six data bits are shifted by 2, so 0xBF sets red
    // to 0xFC. With both mode bits set, 0x28 read as hold-and-modify would give 0xFF800203
    // instead.
    const std::vector<cCase> cases = {
        {"plain palette", 6, 0, {8, 40, 63}, {0xFFC86433, 0xFF280000, 0xFF000000}, 5, 0xFF050000},
        {"extra half-brite", 6, kIlbmExtraHalfBrite, {40, 8, 5}, {0xFF643219, 0xFFC86433, 0xFF050000}, 37, 0xFF020000},
        {"half-brite is tested before hold-and-modify",
         6,
         kIlbmExtraHalfBrite | kIlbmHoldAndModify,
         {40},
         {0xFF643219},
         0x2F,
         0xFF000000},
        {"hold-and-modify 6",
         6,
         kIlbmHoldAndModify,
         {0x2F, 0x13, 0x3A, 0x05, 0x18},
         {0xFFF00203, 0xFFF00230, 0xFFF0A030, 0xFF050000, 0xFF050080},
         0x13,
         0xFF010230},
        {"hold-and-modify 8",
         8,
         kIlbmHoldAndModify,
         {0xBF, 0x41, 0xE0, 0x07, 0x08},
         {0xFFFC0203, 0xFFFC0204, 0xFFFC8004, 0xFF000007, 0xFFC86433},
         0x81,
         0xFF040203},
        {"eight planes without a mode", 8, 0, {8, 255}, {0xFFC86433, 0xFF000000}, 0, 0xFF010203},
    };
    for (const cCase& c : cases) {
        std::vector<uint32_t> row0 = c.row0;
        // The listed pixels are filled up with index 0 to a full row of 16; only the listed ones
        // are compared.
        row0.resize(16, 0);
        std::vector<uint32_t> row1(16, 0);
        row1[0] = c.row1First;
        cRGBABlock image(16, 2);
        ASSERT_EQ(
            Decode(PlanarRows({row0, row1}, 16, c.planes), Header(16, 2, c.planes), image, c.displayMode, &palette), 0)
            << c.what;
        for (size_t x = 0; x < c.expected0.size(); ++x) {
            EXPECT_EQ(Pixel(image, int32_t(x), 0), c.expected0[x]) << c.what << " pixel " << x;
        }
        EXPECT_EQ(Pixel(image, 0, 1), c.expected1) << c.what;
    }
}

TEST_F(IlbmBodyTest, ByteRunRowsAreCutAtThePlaneRowEnd) {
    struct cCase {
        const char* what;
        uint16_t width;
        uint8_t planes;
        std::vector<uint8_t> body;
        std::vector<uint32_t> expectedIndices; // the first pixels of the row
        int32_t from;                          // where expectedIndices start
    };
    // In the first case bytes 0 to 128 are 0xFF and byte 129 is 0x0F. Pixel 1031 is the last bit
    // of the repeat, so a repeat of 128 would leave it 0. In the other two, plane 0 is the cut run
    // and plane 1 is 0x80 0x01, which adds 2 to the index of pixels 0 and 15.
    const std::vector<cCase> cases = {
        // 130 bytes a plane row: -128 repeats 129 times, a literal fills the last byte.
        {"-128 repeats 129 times", 1040, 1, {0x80, 0xFF, 0x00, 0x0F}, {1, 0, 0, 0, 0, 1, 1, 1, 1}, 1031},
        // 2 bytes a plane row: the repeat is cut and consumes its one value byte; the next row starts after it.
        {"repeat cut at the row end",
         16,
         2,
         {0x80, 0xFF, 0x01, 0x80, 0x01},
         {3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 3},
         0},
        // A literal of 4 into a row of 2 consumes only 2 of its bytes; the third is read as the next count.
        {"literal cut at the row end",
         16,
         2,
         {0x03, 0xFF, 0x00, 0x01, 0x80, 0x01},
         {3, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 2},
         0},
    };
    for (const cCase& c : cases) {
        cRGBABlock image(c.width, 1);
        ASSERT_EQ(Decode(c.body, Header(c.width, 1, c.planes, 1), image), 0) << c.what;
        const uint32_t levels = 1u << c.planes;
        for (size_t i = 0; i < c.expectedIndices.size(); ++i) {
            // The decoder's grey ramp, as no palette is passed: with two planes index 3 becomes 3
            // x 256 / 4 = 192.
            const uint32_t grey = c.expectedIndices[i] * 256 / levels;
            EXPECT_EQ(Pixel(image, c.from + int32_t(i), 0), 0xFF000000u | grey << 16 | grey << 8 | grey)
                << c.what << " pixel " << c.from + int32_t(i);
        }
        // Cutting a run at the row's end is normal decoding, not damage.
        EXPECT_TRUE(Warnings().empty()) << c.what;
    }
}

// Planes 0-7 red, 8-15 green, 16-23 blue, 24-31 alpha; 32 planes pass through the alpha load mode, 24 are opaque.
TEST_F(IlbmBodyTest, TrueColourPlanesAndTheAlphaLoadMode) {
    const uint32_t stored = 50u | 100u << 8 | 200u << 16 | 128u << 24; // red 50, green 100, blue 200, alpha 128
    struct cCase {
        uint8_t planes;
        int32_t mode;
        uint32_t expected;
    };
    // For this pixel mode 1 caps the components at the alpha, so blue 200 becomes 128; mode 2
    // scales them by it to 25, 50, 100; mode 3 makes the pixel opaque; mode 4 puts the alpha into
    // every component; mode 9 gives the same as 0. With 24 planes the mode is not applied.
    const std::vector<cCase> cases = {
        {32, 0, 0xC83264C8}, {32, 1, 0x80326480}, {32, 2, 0x80193264}, {32, 3, 0xFF3264C8},
        {32, 4, 0x80808080}, {32, 9, 0xC83264C8}, {24, 0, 0xFF3264C8}, {24, 4, 0xFF3264C8},
    };
    for (const cCase& c : cases) {
        // The decoder reads the mode once per call, so it has to be set before decoding.
        SetAlphaLoadMode(c.mode);
        std::vector<uint32_t> row(16, 0);
        row[3] = stored;
        cRGBABlock image(16, 1);
        ASSERT_EQ(Decode(PlanarRows({row}, 16, c.planes), Header(16, 1, c.planes), image), 0);
        EXPECT_EQ(Pixel(image, 3, 0), c.expected) << int(c.planes) << " planes, mode " << c.mode;
        EXPECT_EQ(Pixel(image, 0, 0), c.planes == 24 || c.mode == 3 ? 0xFF000000u : 0u)
            << int(c.planes) << " planes, mode " << c.mode;
    }
}

// Deeper pictures: a third of the planes per component, aligned to its top bit.
TEST_F(IlbmBodyTest, DeepPicturesSplitPlanesIntoThirds) {
    struct cCase {
        uint8_t planes;
        uint32_t stored;
        uint32_t expected;
    };
    // With 12 planes each component has 4 bits, moved to the top of its byte: 0x3 becomes 0x30.
    // With 30 planes each has 10, and the lowest two fall below bit 0: 0x003 becomes 0, while
    // 0x200 becomes 0x80.
    const std::vector<cCase> cases = {
        {12, 0xF | 0x3u << 4 | 0x8u << 8, 0xFFF03080},
        {9, 0x7 | 0x1u << 3 | 0x4u << 6, 0xFFE02080},
        {30, 0x3FF | 0x003u << 10 | 0x200u << 20, 0xFFFF0080},
        {25, 0x12 | 0x34u << 8 | 0x56u << 16 | 1u << 24, 0xFF123456}, // the left-over plane is ignored
    };
    for (const cCase& c : cases) {
        std::vector<uint32_t> row(16, 0);
        row[9] = c.stored;
        cRGBABlock image(16, 1);
        ASSERT_EQ(Decode(PlanarRows({row}, 16, c.planes), Header(16, 1, c.planes), image), 0) << int(c.planes);
        EXPECT_EQ(Pixel(image, 9, 0), c.expected) << int(c.planes) << " planes";
        EXPECT_EQ(Pixel(image, 0, 0), 0xFF000000u) << int(c.planes) << " planes";
    }
}

TEST_F(IlbmBodyTest, MaskPlaneIsSkippedAndChunkyRowsAreIndices) {
    // 1 plane with a mask plane after it: the mask does not reach the picture, and the next row follows it.
    std::vector<uint32_t> row0(16, 2);
    row0[4] = 1 | 2;
    std::vector<uint32_t> row1(16, 0);
    row1[5] = 1;
    cRGBABlock masked(16, 2);
    // Packed as two planes but declared as one plus a mask. If the mask plane were not stepped
    // over, row 1 would read its set bits and pixel 4 would come out grey.
    ASSERT_EQ(Decode(PlanarRows({row0, row1}, 16, 2), Header(16, 2, 1, 0, 1), masked), 0);
    EXPECT_EQ(Pixel(masked, 0, 0), 0xFF000000u);
    EXPECT_EQ(Pixel(masked, 4, 0), 0xFF808080u);
    EXPECT_EQ(Pixel(masked, 5, 1), 0xFF808080u);
    EXPECT_EQ(Pixel(masked, 4, 1), 0xFF000000u);

    // Chunky: one byte per pixel, rows of 16 bytes (ByteRun1 too).
    const std::vector<uint8_t> palette = {0, 0, 0, 9, 8, 7, 6, 5, 4};
    // Count 15 copies 16 literal bytes, the last of them index 7; 0xF1 is -15 and repeats index 2
    // sixteen times. Each row is a single run stream, not one per plane.
    std::vector<uint8_t> body = {15, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 0xF1, 2};
    cRGBABlock chunky(16, 2);
    // The hold-and-modify bit has no effect here, since the chunky form is handled before the
    // display mode is looked at.
    ASSERT_EQ(Decode(body, Header(16, 2, 8, 1), chunky, kIlbmHoldAndModify, &palette, true), 0);
    EXPECT_EQ(Pixel(chunky, 0, 0), 0xFF090807u);
    EXPECT_EQ(Pixel(chunky, 1, 0), 0xFF060504u);
    EXPECT_EQ(Pixel(chunky, 2, 0), 0xFF000000u);
    EXPECT_EQ(Pixel(chunky, 15, 0), 0xFF000000u); // index 7 is beyond the short palette
    EXPECT_EQ(Pixel(chunky, 0, 1), 0xFF060504u);
    EXPECT_EQ(Pixel(chunky, 14, 1), 0xFF060504u);
    EXPECT_TRUE(Warnings().empty());
}

// Data that ends early keeps the rows decoded so far; a row cut short reads nothing beyond the end.
TEST_F(IlbmBodyTest, DataEndingEarlyKeepsDecodedRows) {
    struct cCase {
        const char* what;
        std::vector<uint8_t> body;
        uint8_t compression;
        // The value 2 stands for a pixel that must still hold the marker colour. Pixels 0 and 8
        // are the top bits of a row's two bytes.
        std::vector<uint32_t> expectedRows; // pixel 0 and 8 of each of the three rows, as 0 / 1 indices
        bool warned;
    };
    // The half row has one byte present and the other zeroed. A literal that promises two bytes
    // but finds one, and a repeat count without its value, also leave zeros. The warning comes
    // when a further row finds no data left, so a body that ends exactly with the third row raises
    // none.
    const std::vector<cCase> cases = {
        {"one whole row", {0x80, 0x80}, 0, {1, 1, 2, 2, 2, 2}, true},
        {"a row and a half", {0x80, 0x80, 0x00}, 0, {1, 1, 0, 0, 2, 2}, true},
        {"literal cut by the end", {0x01, 0x80}, 1, {1, 0, 2, 2, 2, 2}, true},
        {"repeat without its byte", {0x00, 0x80, 0xFF}, 1, {1, 0, 2, 2, 2, 2}, true},
        {"empty body", {}, 0, {2, 2, 2, 2, 2, 2}, true},
        {"all three rows", {0x80, 0x80, 0x00, 0x80, 0x80, 0x00}, 0, {1, 1, 0, 1, 1, 0}, false},
    };
    for (const cCase& c : cases) {
        Warnings().clear();
        cRGBABlock image = cRGBABlock::ConstructFilled(16, 3, &kUntouched);
        ASSERT_EQ(Decode(c.body, Header(16, 3, 1, c.compression), image), 0) << c.what;
        for (int32_t y = 0; y < 3; ++y) {
            for (int32_t k = 0; k < 2; ++k) {
                const uint32_t index = c.expectedRows[size_t(2 * y + k)];
                const uint32_t expected = index == 2 ? kUntouched : index == 1 ? 0xFF808080u : 0xFF000000u;
                EXPECT_EQ(Pixel(image, 8 * k, y), expected) << c.what << " row " << y << " pixel " << 8 * k;
            }
        }
        // Decoding stops at the first row without data, so there is one warning however many rows
        // are missing.
        EXPECT_EQ(Warnings().size(), c.warned ? 1u : 0u) << c.what;
        if (c.warned && !Warnings().empty()) {
            EXPECT_EQ(Warnings()[0], u"Damaged (781)") << c.what;
        }
    }
}

} // namespace
