#include "formats/codecs/bmp_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "formats/internal/codec_image_test_support.h"
#include "formats/internal/file_test_support.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"
#include "platform/testing/temp_folder.h"

namespace {

void PutBmp16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}
void PutBmp32(std::vector<uint8_t>& out, uint32_t value) {
    PutBmp16(out, value & 0xFFFF);
    PutBmp16(out, value >> 16);
}

// A file with the 40-byte information header: colour table entries (blue, green, red, 0) then the pixel bytes as
// given. pixelOffset 0 puts the pixels right after the table; colorsUsed 0 stores the table's entry count.
struct cBmpFixture {
    int32_t width = 1;
    int32_t height = 1;
    int32_t bits = 24;
    uint32_t compression = 0;
    uint32_t colorsUsed = 0;
    std::vector<cRGBAPixel> table = {};
    std::vector<uint8_t> pixels = {};
    uint32_t pixelOffset = 0;

    std::vector<uint8_t> Bytes() const {
        const uint32_t offset = pixelOffset != 0 ? pixelOffset : uint32_t(54 + 4 * table.size());
        const uint32_t used = colorsUsed != 0 ? colorsUsed : uint32_t(table.size());
        std::vector<uint8_t> out = {'B', 'M'};
        PutBmp32(out, uint32_t(offset + pixels.size()));
        PutBmp32(out, 0);
        PutBmp32(out, offset);
        PutBmp32(out, 40);
        PutBmp32(out, uint32_t(width));
        PutBmp32(out, uint32_t(height));
        PutBmp16(out, 1);
        PutBmp16(out, uint32_t(bits));
        for (uint32_t value : {compression, 0u, 0u, 0u, used, 0u})
            PutBmp32(out, value);
        for (const cRGBAPixel& entry : table)
            out.insert(out.end(), {entry.b, entry.g, entry.r, 0});
        if (pixelOffset == 0)
            out.resize(std::max<size_t>(out.size(), offset), 0);
        out.insert(out.end(), pixels.begin(), pixels.end());
        return out;
    }
};

using BmpFileTest = cProbedReadTest<&ProbeBMP, &ReadBMP>;

// Our 24-, 32- and 8-bit files read back by us and by ImageMagick with the same pixels.
TEST_F(BmpFileTest, RoundTripsThroughOurReaderAndImageMagick) {
    cRGBABlock opaque(13, 7);
    FillPattern(opaque, kOpaqueColours);
    cRGBABlock translucent(9, 5);
    FillPattern(translucent, {{0, 0, 0, 0}, {10, 20, 30, 40}, {100, 0, 200, 200}, {255, 255, 255, 255}});

    ASSERT_NE(WriteBMP24(Path("24.bmp").c_str(), &opaque), 0);
    ASSERT_EQ(WriteBMP32(Path("32.bmp").c_str(), &translucent), 1);
    ASSERT_EQ(WriteBMP32(Path("32opaque.bmp").c_str(), &opaque), 1);
    // The 8-bit file of the opaque image: its colours as a palette.
    std::vector<uint8_t> palette(256 * 4, 0);
    for (size_t i = 0; i < kOpaqueColours.size(); ++i)
        palette.insert(palette.begin() + std::ptrdiff_t(4 * i),
                       {kOpaqueColours[i].b, kOpaqueColours[i].g, kOpaqueColours[i].r, 0});
    palette.resize(256 * 4);
    std::vector<uint8_t> indices;
    for (int32_t y = 0; y < opaque.Height(); ++y)
        for (int32_t x = 0; x < opaque.Width(); ++x)
            for (size_t i = 0; i < kOpaqueColours.size(); ++i)
                if (opaque.At(x, y) == kOpaqueColours[i])
                    indices.push_back(uint8_t(i));
    ASSERT_EQ(WriteBMP8(Path("8.bmp").c_str(), indices.data(), opaque.Width(), opaque.Height(), palette.data(),
                        int32_t(kOpaqueColours.size())),
              1);

    struct Case {
        const char* name;
        const cRGBABlock* image;
        bool outsideReads; // ImageMagick takes a 32-bit file without masks as opaque
    } cases[] = {{"24.bmp", &opaque, true},
                 {"32.bmp", &translucent, false},
                 {"32opaque.bmp", &opaque, true},
                 {"8.bmp", &opaque, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<cRGBABlock> read;
        ASSERT_TRUE(ReadBack(Path(c.name), read));
        EXPECT_EQ(LargestDifference(*c.image, *read), 0);
        if (c.outsideReads) {
            EXPECT_EQ(LargestDifference(*c.image, ReadWithImageMagick(Path(c.name))), 0);
        }
    }
}

// Files written by ImageMagick at each depth it writes (1, 4, 8 bits with palettes, RLE8, 16-bit 5-5-5, 24 bits,
// 32 bits with masks) read by us with the pixels ImageMagick reads.
TEST_F(BmpFileTest, ReadsImageMagickFiles) {
    const std::vector<cRGBAPixel> many = [] {
        std::vector<cRGBAPixel> colours;
        for (int32_t i = 0; i < 200; ++i)
            colours.push_back({uint8_t(i), uint8_t(255 - i), uint8_t(i * 7), 255});
        return colours;
    }();
    const std::vector<cRGBAPixel> sixteen(many.begin(), many.begin() + 16);
    const std::vector<cRGBAPixel> two(kOpaqueColours.begin(), kOpaqueColours.begin() + 2);
    struct Case {
        const char* name;
        const std::vector<cRGBAPixel>* colours;
        std::vector<std::string> options;
        int32_t bits;
    } cases[] = {
        {"im1.bmp", &two, {"-type", "Palette"}, 1},
        {"im4.bmp", &sixteen, {"-type", "Palette"}, 4},
        {"im8.bmp", &many, {"-type", "Palette"}, 8},
        {"im8rle.bmp", &many, {"-type", "Palette", "-compress", "RLE"}, 8},
        {"im16.bmp", &many, {"-alpha", "off", "-type", "TrueColor", "-define", "bmp:subtype=RGB555"}, 16},
        {"im24.bmp", &many, {"-type", "TrueColor"}, 24},
        {"im32.bmp", &many, {"-type", "TrueColorAlpha"}, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cRGBABlock source(37, 11);
        FillPattern(source, *c.colours);
        const std::string prefix = c.bits == 32 ? "BMP:" : "BMP3:";
        ASSERT_TRUE(WriteWithImageMagick(Straight(source), Path("source.rgba"), c.options, prefix + Path(c.name)));
        int32_t bits = 0;
        ASSERT_EQ(ProbeBMP(Path(c.name).c_str(), nullptr, nullptr, &bits), 0);
        EXPECT_EQ(bits, c.bits);
        std::unique_ptr<cRGBABlock> read;
        std::string reason;
        ASSERT_TRUE(ReadBack(Path(c.name), read, &reason)) << reason;
        if (c.bits == 16) {
            // ImageMagick's 16-bit file declares bit fields without their masks, and ImageMagick itself reads it
            // back black: compare with the source, within the 5 bits a channel keeps (ImageMagick rounds, then
            // dithers).
            EXPECT_LE(LargestDifference(source, *read), 12);
            continue;
        }
        EXPECT_EQ(LargestDifference(*read, ReadWithImageMagick(Path(c.name))), 0);
        EXPECT_EQ(LargestDifference(source, *read), 0);
    }
}

// Hand-made files for what the format allows and ImageMagick does not write.
TEST_F(BmpFileTest, ReadsDepthsAndOrders) {
    // Rows from the top (negative height): the first row of the file is the image's top row.
    cBmpFixture topDown{.width = 1, .height = -2, .bits = 24, .pixels = {1, 2, 3, 0, 4, 5, 6, 0}};
    // 16 bits 5-5-5: a channel of 31 reads as 251, 1 as 8.
    cBmpFixture rgb555{.width = 2, .height = 1, .bits = 16, .pixels = {0x1F, 0x00, 0x01, 0x7C}};
    // 32 bits whose fourth byte is 0 while the colours are not black: not alpha, so opaque.
    cBmpFixture noAlpha{.width = 1, .height = 1, .bits = 32, .pixels = {10, 20, 30, 0}};
    // 32 bits with valid premultiplied alpha keep it.
    cBmpFixture withAlpha{.width = 1, .height = 1, .bits = 32, .pixels = {10, 20, 30, 40}};
    // 2 bits: four pixels a byte, the first in the lowest two bits.
    cBmpFixture twoBits{.width = 4,
                        .height = 1,
                        .bits = 2,
                        .table = {{0, 0, 0, 255}, {1, 1, 1, 255}, {2, 2, 2, 255}, {3, 3, 3, 255}},
                        .pixels = {0b00011011, 0, 0, 0}};
    struct Case {
        const char* name;
        const cBmpFixture* fixture;
        std::vector<cRGBAPixel> expected; // row after row from the top
    } cases[] = {
        {"top-down", &topDown, {{1, 2, 3, 255}, {4, 5, 6, 255}}},
        {"5-5-5", &rgb555, {{251, 0, 0, 255}, {8, 0, 251, 255}}},
        {"fourth byte not alpha", &noAlpha, {{10, 20, 30, 255}}},
        {"premultiplied alpha", &withAlpha, {{10, 20, 30, 40}}},
        {"2 bits", &twoBits, {{3, 3, 3, 255}, {2, 2, 2, 255}, {1, 1, 1, 255}, {0, 0, 0, 255}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PutFile(Path("fixture.bmp"), c.fixture->Bytes());
        std::unique_ptr<cRGBABlock> read;
        ASSERT_TRUE(ReadBack(Path("fixture.bmp"), read));
        std::vector<cRGBAPixel> got;
        for (int32_t y = 0; y < read->Height(); ++y)
            for (int32_t x = 0; x < read->Width(); ++x)
                got.push_back(read->At(x, y));
        EXPECT_EQ(got, c.expected);
    }
}

// A damaged or unsupported file is refused with a reason; the probe refuses what it cannot hold.
TEST_F(BmpFileTest, RefusesDamagedFiles) {
    const std::vector<cRGBAPixel> grey = {{0, 0, 0, 255}, {9, 9, 9, 255}};
    // RLE8: count 2 of index 1, then a move of (dx, dy), then the end of the picture.
    const auto rle = [&](uint8_t dx, uint8_t dy) {
        return cBmpFixture{
            .width = 4, .height = 2, .bits = 8, .compression = 1, .table = grey, .pixels = {2, 1, 0, 2, dx, dy, 0, 1}};
    };
    cBmpFixture rle4{.width = 4, .height = 1, .bits = 4, .compression = 2, .table = grey, .pixels = {0, 1}};
    cBmpFixture bigPalette{.width = 1, .height = 1, .bits = 8, .colorsUsed = 300, .pixels = {0, 0, 0, 0}};
    bigPalette.table.resize(300);
    cBmpFixture shortRows{.width = 3, .height = 4, .bits = 24, .pixels = std::vector<uint8_t>(24, 7)};
    cBmpFixture lyingOffset{.width = 1, .height = 1, .bits = 24, .pixels = {1, 2, 3, 0}, .pixelOffset = 5000};
    cBmpFixture rleNoEnd{.width = 4, .height = 1, .bits = 8, .compression = 1, .table = grey, .pixels = {2, 1}};
    cBmpFixture hugeRle{
        .width = 100000, .height = 100000, .bits = 8, .compression = 1, .table = grey, .pixels = {0, 1}};
    cBmpFixture shortTable{
        .width = 1, .height = 1, .bits = 8, .colorsUsed = 200, .table = grey, .pixels = {0, 0, 0, 0}};
    struct Case {
        const char* name;
        cBmpFixture fixture;
        bool probes; // the probe accepts the header
        const char* reason;
    } cases[] = {
        {"RLE8 move past the row", rle(3, 0), true, "move"},
        {"RLE8 move past the picture", rle(0, 2), true, "move"},
        {"RLE4", rle4, true, "compression"},
        {"palette over 256 entries", bigPalette, true, "256"},
        {"rows cut short", shortRows, false, "holds"},
        {"pixel offset beyond the file", lyingOffset, false, "offset"},
        {"RLE8 without its end", rleNoEnd, true, "ends early"},
        {"declared size beyond the limit", hugeRle, false, "limit"},
        {"colour table cut short", shortTable, true, "cut short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PutFile(Path("damaged.bmp"), c.fixture.Bytes());
        EXPECT_EQ(ProbeBMP(Path("damaged.bmp").c_str(), nullptr, nullptr, nullptr), c.probes ? 0 : -1);
        cRGBABlock image(4, 4);
        std::string reason;
        EXPECT_EQ(ReadBMP(Path("damaged.bmp").c_str(), &image, &reason), -1);
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    }
    // An RLE8 move within the picture is read: (0, 0) and (1, 0) set, the move skips to (3, 1).
    PutFile(Path("moved.bmp"), rle(1, 1).Bytes());
    cRGBABlock moved(4, 2);
    ASSERT_EQ(ReadBMP(Path("moved.bmp").c_str(), &moved), 0);
    EXPECT_EQ(moved.At(1, 1), (cRGBAPixel{9, 9, 9, 255}));
    EXPECT_EQ(moved.At(2, 1), (cRGBAPixel{0, 0, 0, 0}));
}

// Rows are padded to 4 bytes: a 3 x 1 24-bit file holds a row of 12 bytes.
TEST_F(BmpFileTest, PadsRowsToFourBytes) {
    cRGBABlock image(3, 1);
    FillPattern(image, kOpaqueColours);
    ASSERT_NE(WriteBMP24(Path("3x1.bmp").c_str(), &image), 0);
    const std::vector<uint8_t> bytes = FileBytes(Path("3x1.bmp"));
    ASSERT_EQ(bytes.size(), 54u + 12u);
    EXPECT_EQ(bytes[2] | (bytes[3] << 8), 66);
    EXPECT_EQ(bytes[54], image.At(0, 0).b);
    EXPECT_EQ(bytes[62], image.At(2, 0).r);
}

std::vector<cWString> gBmpWarnings;
void CollectBmpWarning(const cWString& message, const cWString&) {
    gBmpWarnings.push_back(message);
}

// A file that cannot be made gives the warning with the path; the old file of a failed save stays.
TEST_F(BmpFileTest, WarnsWhenTheFileCannotBeMade) {
    gBmpWarnings.clear();
    nBase::nUserInteraction::SetWarningHook(&CollectBmpWarning);
    cRGBABlock image(2, 2);
    FillPattern(image, kOpaqueColours);
    const std::string missing = Path("no-folder/x.bmp");
    EXPECT_EQ(WriteBMP24(missing.c_str(), &image), 0);
    EXPECT_EQ(WriteBMP32(missing.c_str(), &image), 0);
    nBase::nUserInteraction::SetWarningHook(nullptr);
    ASSERT_EQ(gBmpWarnings.size(), 2u);
    EXPECT_NE(gBmpWarnings[0].Find(MultiByteToWString(missing.c_str(), 1)), -1);
}

} // namespace
