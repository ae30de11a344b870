/*
 * Checks the Targa writers at three levels: the encoder's packets byte by byte, the header, map
 * and first pixels of written files, and whole images read back. Reading back uses the program's
 * own reader and, where it is installed, ImageMagick as a second opinion. The tests that write
 * files share a fixture with a temporary folder. Those that compare whole images set the alpha
 * load mode first, because the reader's result depends on it.
 */
#include "formats/codecs/tga_output.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "formats/codecs/tga_input.h"
#include "formats/internal/codec_image_test_support.h"
#include "formats/internal/file_test_support.h"
#include "formats/internal/warning_test_support.h"
#include "formats/palette_reduction.h"
#include "foundation/file_path.h"
#include "image/alpha_load_mode.h"
#include "image/rgba_block.h"
#include "platform/testing/temp_folder.h"
#include "platform/wide_text.h"

namespace {

// Tries to run the tool; an exit code other than 0 counts as not installed.
bool TgaHasImageMagick() {
    return RunProgram({"identify", "-version"}) == 0;
}

// Reads the file as the program does: the probe's size, then the reader with straight alpha kept as premultiplied.
std::unique_ptr<cRGBABlock> ReadTgaBack(const std::string& path) {
    int32_t width = 0, height = 0;
    // The probe must accept the file before the reader is tried. A null result therefore means
    // that either of them refused it, and callers assert on the pointer.
    if (IsTgaFile(PathOf(path), &width, &height, nullptr) != 0)
        return nullptr;
    auto image = std::make_unique<cRGBABlock>(width, height);
    return LoadTga(PathOf(path), image.get()) == 1 ? std::move(image) : nullptr;
}

// Runs of one row of 1-byte pixels.
std::vector<uint8_t> TgaRunsOf(const std::vector<uint8_t>& row) {
    std::vector<uint8_t> out;
    // Stride and pixel size are both 1, as for the index rows of colour-mapped and grey files.
    EncodeTgaRow(row.data(), int32_t(row.size()), 1, 1, out);
    return out;
}

// Compares exact bytes, so a change in how the encoder splits runs fails here even if the files
// would still decode to the same pixels.
TEST(TgaRunLengthTest, PacketsFollowTheRunsOfARow) {
    const uint8_t A = 7, B = 9, C = 11;
    struct Case {
        const char* name;
        std::vector<uint8_t> row;
        std::vector<uint8_t> packets;
    } cases[] = {
        {"A A B: a repeat of 2 and a raw packet of 1", {A, A, B}, {0x81, A, 0x00, B}},
        {"A B B B: a raw packet of 1 and a repeat of 3", {A, B, B, B}, {0x00, A, 0x82, B}},
        {"A B B C: two equal pixels inside a raw packet stay raw", {A, B, B, C}, {0x03, A, B, B, C}},
        {"one pixel", {C}, {0x00, C}},
        {"A B C C C A", {A, B, C, C, C, A}, {0x01, A, B, 0x82, C, 0x00, A}},
    };
    // The count bytes can be read off the run lengths: 0x81 is 0x80 | (2 - 1), a repeat of two,
    // and 0x03 is a raw packet of four.
    for (const Case& c : cases)
        EXPECT_EQ(TgaRunsOf(c.row), c.packets) << c.name;

    // 300 equal pixels: repeats of 124, 124 and 52.
    EXPECT_EQ(TgaRunsOf(std::vector<uint8_t>(300, A)), (std::vector<uint8_t>{0xFB, A, 0xFB, A, 0xB3, A}));
    // 130 different pixels: a raw packet of 124, then one of 6.
    std::vector<uint8_t> ramp(130);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = uint8_t(i);
    const std::vector<uint8_t> runs = TgaRunsOf(ramp);
    // Two count bytes and 130 pixels: 1 + 124 + 1 + 6 = 132, which puts the second count byte at
    // index 125.
    ASSERT_EQ(runs.size(), 132u);
    EXPECT_EQ(runs[0], 123);
    EXPECT_EQ(runs[125], 5);
    // 32-bit pixels compare on all four bytes, 24-bit ones on their three colour bytes.
    const cRGBAPixel pixels[] = {{1, 2, 3, 10}, {1, 2, 3, 20}, {1, 2, 3, 30}};
    // The three pixels differ only in alpha. On four bytes they are all different and give one raw
    // packet; on three they are equal and give one repeat.
    std::vector<uint8_t> four, three;
    EncodeTgaRow(reinterpret_cast<const uint8_t*>(pixels), 3, 4, 4, four);
    EncodeTgaRow(reinterpret_cast<const uint8_t*>(pixels), 3, 4, 3, three);
    EXPECT_EQ(four, (std::vector<uint8_t>{0x02, 1, 2, 3, 10, 1, 2, 3, 20, 1, 2, 3, 30}));
    EXPECT_EQ(three, (std::vector<uint8_t>{0x82, 1, 2, 3}));
}

// GoogleTest builds a new fixture object for each test, so each test has its own folder object.
class TgaWriterTest : public ::testing::Test {
protected:
    cTempFolder mFolder;
    std::string Path(const std::string& name) const { return mFolder / name; }
};

// The header of every variant, the bottom row first, and the maps.
TEST_F(TgaWriterTest, HeadersMapsAndRowOrderAreAsTheFormatGives) {
    // The sides differ (3 and 2), so a header with width and height exchanged would not pass.
    cRGBABlock image(3, 2);
    image.At(0, 0) = {10, 20, 30, 255};
    image.At(0, 1) = {0, 255, 0, 255}; // pure green, bottom row: grey 145
    image.At(1, 1) = {40, 50, 60, 128};
    cPalette palette(image, false, 16, -1, nullptr, false);
    ASSERT_TRUE(palette.IsMapped());
    // Lambdas without captures convert to plain function pointers, which lets all the writers
    // share one signature; each ignores the argument it has no use for.
    struct Case {
        const char* name;
        bool (*write)(const std::string&, const cRGBABlock&, const cPalette&, bool);
        bool compress;
        uint8_t mapType, type, mapLow, mapHigh, entryBits, depth;
    } cases[] = {
        {"24",
         [](const std::string& p, const cRGBABlock& i, const cPalette&, bool c) { return TgaWrite24(PathOf(p), i, c); },
         false, 0, 2, 0, 0, 0, 24},
        {"24 rle",
         [](const std::string& p, const cRGBABlock& i, const cPalette&, bool c) { return TgaWrite24(PathOf(p), i, c); },
         true, 0, 10, 0, 0, 0, 24},
        {"32",
         [](const std::string& p, const cRGBABlock& i, const cPalette&, bool c) { return TgaWrite32(PathOf(p), i, c); },
         false, 0, 2, 0, 0, 0, 32},
        {"32 rle",
         [](const std::string& p, const cRGBABlock& i, const cPalette&, bool c) { return TgaWrite32(PathOf(p), i, c); },
         true, 0, 10, 0, 0, 0, 32},
        {"mapped",
         [](const std::string& p, const cRGBABlock&, const cPalette& m, bool c) {
             return TgaWritePaletted(PathOf(p), m, c);
         },
         false, 1, 1, 0, 1, 32, 8},
        {"mapped rle",
         [](const std::string& p, const cRGBABlock&, const cPalette& m, bool c) {
             return TgaWritePaletted(PathOf(p), m, c);
         },
         true, 1, 9, 0, 1, 32, 8},
        {"grey",
         [](const std::string& p, const cRGBABlock& i, const cPalette&, bool c) {
             return TgaWriteGrey(PathOf(p), i, c);
         },
         false, 1, 1, 0, 1, 24, 8},
        {"grey rle",
         [](const std::string& p, const cRGBABlock& i, const cPalette&, bool c) {
             return TgaWriteGrey(PathOf(p), i, c);
         },
         true, 1, 9, 0, 1, 24, 8},
    };
    for (const Case& c : cases) {
        const std::string path = Path(std::string(c.name) + ".tga");
        ASSERT_TRUE(c.write(path, image, palette, c.compress)) << c.name;
        const std::vector<uint8_t> bytes = FileBytes(path);
        ASSERT_GE(bytes.size(), 18u) << c.name;
        const std::vector<uint8_t> header(bytes.begin(), bytes.begin() + 18);
        // In a mapped file the map length bytes are 0 and 1, low byte first, which is 256. The
        // size follows as 3, 0 and 2, 0.
        EXPECT_EQ(header, (std::vector<uint8_t>{0, c.mapType, c.type, 0, 0, c.mapLow, c.mapHigh, c.entryBits, 0, 0, 0,
                                                0, 3, 0, 2, 0, c.depth, 0}))
            << c.name;
        // 1024 bytes for the palette's 32-bit entries, 768 for the grey ramp's 24-bit ones, and
        // none for true colour.
        const size_t mapBytes = c.mapType != 0 ? 256 * size_t(c.entryBits / 8) : 0;
        const uint8_t* first = bytes.data() + 18 + mapBytes;
        if (!c.compress) {
            // Six pixels after the header and map: 36 bytes for 24 bits, 42 for 32 bits, 1048 for
            // the palette and 792 for grey. The length of a compressed file depends on its runs,
            // so it is not checked here.
            ASSERT_EQ(bytes.size(), 18 + mapBytes + 6 * size_t(c.depth / 8)) << c.name;
            if (c.depth == 24) {
                EXPECT_EQ(std::vector<uint8_t>(first, first + 3), (std::vector<uint8_t>{0, 255, 0})) << c.name;
            } else if (c.depth == 32) {
                // The two pixels at the left of the bottom row, with alpha written as given: 128
                // stays 128 and the colours are not scaled by it.
                EXPECT_EQ(std::vector<uint8_t>(first, first + 8),
                          (std::vector<uint8_t>{0, 255, 0, 255, 40, 50, 60, 128}))
                    << c.name;
            }
        }
        if (std::string(c.name) == "grey") {
            // Entry 145 of the ramp starts at 18 + 3 * 145 = 453 and holds its own index, so the
            // grey level can be read directly from the index byte.
            EXPECT_EQ(bytes[18 + 3 * 145], 145);
            EXPECT_EQ(first[0], 145) << "(4 x 255) / 7 for pure green";
        }
        if (std::string(c.name) == "mapped") {
            // All 256 entries of the palette, four bytes each.
            for (int32_t i = 0; i < 256; ++i) {
                const cRGBAPixel entry = palette.GetTable()[i];
                ASSERT_EQ(std::vector<uint8_t>(bytes.begin() + 18 + 4 * i, bytes.begin() + 22 + 4 * i),
                          (std::vector<uint8_t>{entry.b, entry.g, entry.r, entry.a}));
            }
            // Index 3 is the first pixel of row 1 in an image 3 wide, which is the bottom row of
            // the two.
            EXPECT_EQ(first[0], palette.GetIndices()[3]) << "the bottom row first";
        }
    }
}

// Depth x alpha x run-length: our files read back by us and by ImageMagick with the same pixels.
TEST_F(TgaWriterTest, RoundTripsThroughOurReaderAndImageMagick) {
    cRGBABlock opaque(37, 13);
    FillPattern(opaque, kOpaqueColours);
    // A row of long runs, for the repeat packets.
    for (int32_t x = 0; x < 30; ++x)
        opaque.At(x, 4) = kOpaqueColours[2];
    // Colours 0 or alpha survive straight alpha unchanged.
    cRGBABlock translucent(29, 11);
    // These are premultiplied colours. {0, 102, 0, 102} is green 255 in straight form, and loading
    // gives 255 * 102 / 255 = 102 again, so no rounding can blur the comparison.
    FillPattern(translucent, {{0, 0, 0, 0}, {0, 102, 0, 102}, {200, 0, 200, 200}, {255, 255, 255, 255}});
    // The 32-bit writer stores the pixels as given: the saver hands it straight colours, which loading premultiplies.
    cRGBABlock straight(translucent.Width(), translucent.Height());
    const cStraightPixels straightBytes = Straight(translucent);
    for (int32_t i = 0; i < straight.Width() * straight.Height(); ++i) {
        const uint8_t* p = &straightBytes.rgba[size_t(i) * 4];
        // The straight bytes come as red, green, blue, alpha, while a pixel lists blue first;
        // hence the indices 2, 1, 0, 3.
        straight.At(i % straight.Width(), i / straight.Width()) = {p[2], p[1], p[0], p[3]};
    }
    // A fixed table: the colour-mapped file holds the pattern's colours exactly.
    std::vector<cRGBAPixel> table(kOpaqueColours);
    // Pads the table to the 256 entries of a full map; the palette below is still given only the
    // pattern's own colour count.
    table.resize(256);
    const int32_t oldMode = SetAlphaLoadMode(2);
    for (const bool compress : {false, true}) {
        const std::string suffix = compress ? "_rle.tga" : ".tga";
        ASSERT_TRUE(TgaWrite24(PathOf(Path("24" + suffix)), opaque, compress));
        // Writes the straight pixels, while the cases below expect the premultiplied block that
        // loading makes of them.
        ASSERT_TRUE(TgaWrite32(PathOf(Path("32" + suffix)), straight, compress));
        ASSERT_TRUE(TgaWriteGrey(PathOf(Path("grey" + suffix)), opaque, compress));
        cPalette palette(opaque, false, int32_t(kOpaqueColours.size()), -1, table.data(), false);
        ASSERT_TRUE(TgaWritePaletted(PathOf(Path("mapped" + suffix)), palette, compress));

        cRGBABlock grey(opaque.Width(), opaque.Height());
        for (int32_t y = 0; y < opaque.Height(); ++y)
            for (int32_t x = 0; x < opaque.Width(); ++x) {
                const cRGBAPixel p = opaque.At(x, y);
                // Repeats the writer's formula, including its rounding down, so the grey files can
                // be compared exactly. Alpha is 255 because the ramp's entries have no alpha.
                const uint8_t v = uint8_t((p.b + 4 * p.g + 2 * p.r) / 7);
                grey.At(x, y) = {v, v, v, 255};
            }
        // The cases hold references, so the expected blocks, grey among them, must live as long as
        // this array.
        const struct {
            std::string name;
            const cRGBABlock& expected;
        } cases[] = {{"24", opaque}, {"32", translucent}, {"grey", grey}, {"mapped", opaque}};
        for (const auto& c : cases) {
            const std::string path = Path(c.name + suffix);
            const std::unique_ptr<cRGBABlock> ours = ReadTgaBack(path);
            ASSERT_TRUE(ours) << path;
            // No tolerance is needed: the encoding loses nothing, and the expected blocks already
            // include the grey conversion.
            EXPECT_EQ(LargestDifference(*ours, c.expected), 0) << path;
            if (!TgaHasImageMagick())
                continue;
            const cStraightPixels theirs = ReadWithImageMagick(path);
            EXPECT_EQ(LargestDifference(c.expected, theirs), 0) << path;
        }
    }
    SetAlphaLoadMode(oldMode);
    // The skip comes last, so the comparisons with our own reader have run even without
    // ImageMagick.
    if (!TgaHasImageMagick())
        GTEST_SKIP() << "ImageMagick (identify, convert) is not installed";
}

TEST_F(TgaWriterTest, AFileThatCannotBeMadeIsWarnedAboutWithItsPath) {
    // Gives the warning a known text, so that the messages can be compared below.
    cReaderWarnings warnings({{2364, cWString(u"Cannot create")}});
    cRGBABlock image(2, 2);
    // The folder "missing" is not created, and opening a file for writing does not create folders,
    // so the open fails.
    const std::string path = Path("missing/x.tga");
    EXPECT_FALSE(TgaWrite24(PathOf(path), image, true));
    EXPECT_FALSE(TgaWriteGrey(PathOf(path), image, false));
    // One message from each call: the first goes through the buffered writer, the second through
    // the colour-mapped one.
    ASSERT_EQ(cReaderWarnings::Messages().size(), 2u);
    // rfind with position 0 tests only the start of the message. The system's error text after the
    // last line break differs between platforms and is left out.
    EXPECT_EQ(cReaderWarnings::Messages()[0].rfind("Cannot create\n" + path + "\n", 0), 0u)
        << cReaderWarnings::Messages()[0];
    // The buffered writer ended: the next write works.
    EXPECT_TRUE(TgaWrite32(PathOf(Path("x.tga")), image, false));
}

// Rows wider than the output buffer reach the file whole.
TEST_F(TgaWriterTest, RowsWiderThanTheBufferAreWrittenWhole) {
    // A row takes 20000 * 4 = 80000 bytes, more than 64 KB, so the buffer grows to 20000 * 5 + 18
    // = 100018. The first row fits behind the header; the second forces a flush.
    cRGBABlock wide(20000, 2);
    for (int32_t x = 0; x < wide.Width(); ++x) {
        // The first byte changes with every x, so neighbouring pixels differ and the compressed
        // rows consist of raw packets, which makes them longer than the plain ones. Alpha 255
        // keeps loading from changing the colours.
        wide.At(x, 0) = {uint8_t(x), uint8_t(x >> 8), 7, 255};
        wide.At(x, 1) = {uint8_t(x * 3), 1, uint8_t(x >> 4), 255};
    }
    const int32_t oldMode = SetAlphaLoadMode(2);
    for (const bool compress : {false, true}) {
        // The second pass replaces the first one's file, since the writer opens it with "wb",
        // which empties an existing file.
        ASSERT_TRUE(TgaWrite32(PathOf(Path("wide.tga")), wide, compress));
        const std::unique_ptr<cRGBABlock> back = ReadTgaBack(Path("wide.tga"));
        ASSERT_TRUE(back);
        EXPECT_EQ(LargestDifference(*back, wide), 0) << compress;
    }
    SetAlphaLoadMode(oldMode);
}

} // namespace
