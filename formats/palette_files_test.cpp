/*
 * Runs the palette readers and the palette text writer on small files made for the purpose and
 * compares the entries and counts that come back. Text files pass through WriteText and ReadText,
 * which turn a string into a file and the entries read back into strings; ILBM files are assembled
 * chunk by chunk with Ilbm, and the GIF, PCX and PNG files are written by ImageMagick. All of them
 * lie in the fixture's temporary folder. Files that cannot be opened or created are checked
 * through the messages cReaderWarnings collects.
 */
#include "formats/palette_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "formats/internal/codec_image_test_support.h"
#include "formats/internal/file_test_support.h"
#include "formats/internal/warning_test_support.h"
#include "image/rgba_block.h"
#include "platform/testing/temp_folder.h"

namespace {

// GoogleTest builds a new fixture object for each test, so each has its own mFolder and file names
// need to differ only within one test.
class PaletteFilesTest : public ::testing::Test {
protected:
    cTempFolder mFolder;
    std::string Path(const std::string& name) const { return mFolder / name; }
    std::string WriteText(const std::string& name, const std::string& text) {
        PutFile(Path(name), std::vector<uint8_t>(text.begin(), text.end()));
        return Path(name);
    }
    // The entries read, each as "r g b".
    std::vector<std::string> ReadText(const std::string& path, int32_t* count = nullptr) {
        // The fill is 1 rather than 0 so that a component nobody wrote can be told from one read
        // as 0. The 1s expected by the "fewer numbers" case equal this fill, so the two have to
        // change together.
        std::vector<cRGBAPixel> entries(kPaletteFileMaxEntries, cRGBAPixel{1, 1, 1, 1});
        const int32_t read = ReadPaletteTextFile(PathOf(path), entries.data());
        if (count != nullptr)
            *count = read;
        std::vector<std::string> out;
        // Only the first eight entries become text, which keeps comparisons short; a test of the
        // limits takes the full number through count instead.
        for (int32_t i = 0; i < read && i < 8; ++i) {
            EXPECT_EQ(entries[size_t(i)].a, 255);
            out.push_back(std::to_string(entries[size_t(i)].r) + " " + std::to_string(entries[size_t(i)].g) + " " +
                          std::to_string(entries[size_t(i)].b));
        }
        return out;
    }
};

std::string Lines(int32_t count, const std::string& line) {
    std::string text;
    for (int32_t i = 0; i < count; ++i)
        text += line;
    return text;
}

// The most significant byte goes first, as IFF sizes require: 192 becomes 0, 0, 0, 192.
void PutBigEndian32(std::vector<uint8_t>& out, uint32_t value) {
    out.insert(out.end(), {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)});
}

// An IFF ILBM file of the given chunks (identifier and data).
std::vector<uint8_t> Ilbm(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& chunks) {
    // The form type belongs to the FORM chunk's data, so it starts the body and its four bytes
    // count in the size written after "FORM".
    std::vector<uint8_t> body = {'I', 'L', 'B', 'M'};
    for (const auto& [id, data] : chunks) {
        body.insert(body.end(), id.begin(), id.end());
        PutBigEndian32(body, uint32_t(data.size()));
        body.insert(body.end(), data.begin(), data.end());
        // IFF chunks start at even offsets. The pad byte is left out of the chunk's own size but
        // counts in the FORM size: three data bytes are announced as 3 and take up 4.
        if (data.size() % 2 != 0)
            body.push_back(0);
    }
    std::vector<uint8_t> out = {'F', 'O', 'R', 'M'};
    PutBigEndian32(out, uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Every keyword and the conversions of its numbers, the header's forms and the lines that end or are skipped.
TEST_F(PaletteFilesTest, ReadsTheTextFileKeywordsAndHeaders) {
    struct cCase {
        const char* name;
        std::string text;
        std::vector<std::string> entries;
    };
    // Expected values worth working out: RGB8 keeps the low byte, so 300 gives 44 and -1 gives
    // 255. RGB scales by 255, so 0.5 is 127.5 and comes back as 128, 2.0 is 510 with low byte 254,
    // and -1 is -255 with low byte 1, while 1e300 gives 255 and nan gives 0. After 48 junk lines
    // the header is the 49th line and still found; after 49 it is the 50th and the file gives
    // nothing.
    const cCase cases[] = {
        {"keywords",
         "[Palette]\nRGB8=1 2 3\nRGB16=65535 0 32768\nRGB=1.0 0.5 0.0\n",
         {"1 2 3", "255 0 128", "255 128 0"}},
        {"low bits of RGB8", "[Palette]\nRGB8=300 256 -1\n", {"44 0 255"}},
        {"case and blanks", "  \t[pAlEtTe\n   rgb8 = 9 8 7\r\n\tRgb=0 0 1\n", {"9 8 7", "0 0 255"}},
        {"skipped lines", "x\n[Palette]\nHSV=1 2 3\nRGB8 1 2 3\n\nRGB8=4 5 6\n", {"4 5 6"}},
        {"ends at a section", "[Palette]\nRGB8=1 1 1\n  [Other]\nRGB8=2 2 2\n", {"1 1 1"}},
        {"header after 48 lines", Lines(48, "junk\n") + "[Palette]\nRGB8=5 5 5\n", {"5 5 5"}},
        {"header after 49 lines", Lines(49, "junk\n") + "[Palette]\nRGB8=5 5 5\n", {}},
        {"no header", "RGB8=5 5 5\n", {}},
        {"fewer numbers", "[Palette]\nRGB8=7\nRGB=\n", {"7 1 1", "1 1 1"}},
        {"values out of range", "[Palette]\nRGB=2.0 -1 1e300\nRGB=nan 0 0\n", {"254 1 255", "0 0 0"}},
    };
    for (const cCase& c : cases)
        EXPECT_EQ(ReadText(WriteText("p.txt", c.text)), c.entries) << c.name;
    EXPECT_EQ(ReadText(Path("missing.pal")), std::vector<std::string>{});
}

// The limits: 1024 entries at most, nothing after the 2047th line, and lines longer than 1023 characters split.
TEST_F(PaletteFilesTest, ReadsAtMost1024EntriesAndNoLineAfterThe2047th) {
    int32_t count = 0;
    // The file has 1101 lines, well below the line limit, so only the entry limit can stop the
    // reading at 1024.
    ReadText(WriteText("many.pal", "[Palette]\n" + Lines(1100, "RGB8=1 2 3\n")), &count);
    EXPECT_EQ(count, 1024);
    // Header on line 1, 1500 skipped lines (2 to 1501), entries from line 1502: lines up to 2047 give 546.
    ReadText(WriteText("late.pal", "[Palette]\n" + Lines(1500, "; note\n") + Lines(600, "RGB8=1 2 3\n")), &count);
    EXPECT_EQ(count, 546);
    // The rest of a long line is a line of its own.
    const std::vector<std::string> split =
        ReadText(WriteText("long.pal", "[Palette]\nRGB8=1 1 1" + std::string(1013, ' ') + "RGB8=2 2 2\n"));
    // "RGB8=1 1 1" is 10 characters, and 1013 blanks bring it to 1023, so the second piece begins
    // exactly at the second "RGB8=". One blank fewer would leave part of that keyword in the first
    // piece.
    EXPECT_EQ(split, (std::vector<std::string>{"1 1 1", "2 2 2"}));
}

// Written files hold the header and one "RGB=" line per entry; every byte comes back as it was.
TEST_F(PaletteFilesTest, WritesTextFilesThatReadBack) {
    std::vector<cRGBAPixel> entries(256);
    // Blue runs against red and green, so swapped channels would show. The alpha of 0 is not
    // stored in the file, which is why 255 is expected after reading.
    for (int32_t i = 0; i < 256; ++i)
        entries[size_t(i)] = {uint8_t(255 - i), uint8_t(i), uint8_t(i), 0};
    const std::string path = Path("out.pal");
    ASSERT_EQ(WritePaletteTextFile(path.c_str(), entries.data(), 256), 1);
    const std::vector<uint8_t> bytes = FileBytes(path);
    const std::string text(bytes.begin(), bytes.end());
    // Entry 0 has red 0 and blue 255, entry 1 has red 1 and blue 254: 1 / 255 prints as 0.003922.
    // The 67 characters are the header line (10), the first entry line (31) and 26 characters of
    // the second.
    EXPECT_EQ(text.substr(0, 67), "[Palette]\nRGB=0.000000 0.000000 1.000000\nRGB=0.003922 0.003922 0.99");
    // One line feed for the header and one for each of the 256 entries.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 257);
    EXPECT_EQ(text.find('\r'), std::string::npos);

    std::vector<cRGBAPixel> read(kPaletteFileMaxEntries);
    ASSERT_EQ(ReadPaletteTextFile(PathOf(path), read.data()), 256);
    for (int32_t i = 0; i < 256; ++i) {
        EXPECT_EQ(read[size_t(i)].r, i) << i;
        EXPECT_EQ(read[size_t(i)].g, i) << i;
        EXPECT_EQ(read[size_t(i)].b, 255 - i) << i;
        EXPECT_EQ(read[size_t(i)].a, 255);
    }

    // A folder that does not exist: reported, nothing written.
    cReaderWarnings warnings({{2363, u"The file cannot be created."}});
    const std::string nowhere = Path("no/such.pal");
    EXPECT_EQ(WritePaletteTextFile(nowhere.c_str(), entries.data(), 1), 0);
    ASSERT_EQ(cReaderWarnings::Messages().size(), 1u);
    // rfind from position 0 matches only at the start, so this checks that the message begins with
    // the text and a line feed, and leaves the rest open.
    EXPECT_EQ(cReaderWarnings::Messages()[0].rfind("The file cannot be created.\n", 0), 0u);
}

// ILBM colour maps: small maps are 4-bit colours spread over the byte; a map after the body, or none, gives nothing.
TEST_F(PaletteFilesTest, ReadsIlbmColourMaps) {
    // The byte 0xF0 tells the two conversions apart: as a 4-bit colour its 15 spreads to 255,
    // while in a map of more than 32 entries it stays 0xF0.
    const auto map = [](int32_t entries) { return std::vector<uint8_t>(size_t(entries) * 3, 0xF0); };
    struct cCase {
        const char* name;
        std::vector<uint8_t> file;
        int32_t count;
        uint8_t value;
    };
    const cCase cases[] = {
        {"16 entries", Ilbm({{"BMHD", std::vector<uint8_t>(20, 0)}, {"CMAP", map(16)}}), 16, 0xFF},
        {"64 entries", Ilbm({{"CMAP", map(64)}}), 64, 0xF0},
        {"300 entries", Ilbm({{"CMAP", map(300)}}), 256, 0xF0},
        {"cut short",
         [&] {
             std::vector<uint8_t> file = Ilbm({{"CMAP", map(64)}});
             // The 64 entries take 192 bytes at the end of the file. Without the last 30 there are
             // 162, or 54 whole entries, while the chunk's size still announces 192.
             file.resize(file.size() - 30);
             return file;
         }(),
         54, 0xF0},
        {"odd chunk skipped", Ilbm({{"ANNO", {1, 2, 3}}, {"CMAP", map(2)}}), 2, 0xFF},
        {"body first", Ilbm({{"BODY", {0, 0}}, {"CMAP", map(2)}}), 0, 0},
        {"no map", Ilbm({{"BMHD", std::vector<uint8_t>(20, 0)}}), 0, 0},
    };
    for (const cCase& c : cases) {
        PutFile(Path("i.iff"), c.file);
        std::vector<cRGBAPixel> entries(256);
        ASSERT_EQ(ReadIlbmColourMap(Path("i.iff").c_str(), entries.data()), c.count) << c.name;
        // With no entries read there is no colour to compare, so the value given in those cases is
        // unused.
        if (c.count > 0) {
            EXPECT_EQ(entries[0], (cRGBAPixel{c.value, c.value, c.value, 255})) << c.name;
        }
    }
    cReaderWarnings warnings({{2363, u"The file cannot be created."}});
    std::vector<cRGBAPixel> entries(256);
    EXPECT_EQ(ReadIlbmColourMap(Path("missing.iff").c_str(), entries.data()), 0);
    EXPECT_EQ(cReaderWarnings::Messages().size(), 1u);
}

// Each source of a palette with files made by ImageMagick: the GIF's global table, the PCX's palette, and a picture
// without a palette, whose colours are extracted and sorted heaviest first.
TEST_F(PaletteFilesTest, TakesPalettesFromGifPcxAndPictures) {
    // The components are in the order blue, green, red, alpha, so these are red, green and blue.
    const std::vector<cRGBAPixel> colours = {{0, 0, 255, 255}, {0, 255, 0, 255}, {255, 0, 0, 255}};
    cRGBABlock picture(7, 5);
    FillPattern(picture, colours);
    const cStraightPixels pixels = Straight(picture);
    ASSERT_TRUE(WriteWithImageMagick(pixels, Path("raw"), {}, Path("p.gif")));
    ASSERT_TRUE(WriteWithImageMagick(pixels, Path("raw"), {"-type", "Palette"}, Path("p.pcx")));
    ASSERT_TRUE(WriteWithImageMagick(pixels, Path("raw"), {}, Path("p.png")));

    // Searches only the entries the reader counted, and compares alpha too. Order is left open,
    // since the palette's order is the choice of the program that wrote the file.
    const auto holdsEvery = [&](const std::vector<cRGBAPixel>& entries, int32_t count) {
        for (const cRGBAPixel& colour : colours)
            EXPECT_TRUE(std::find(entries.begin(), entries.begin() + count, colour) != entries.begin() + count);
    };
    for (const char* name : {"p.gif", "p.pcx"}) {
        std::vector<cRGBAPixel> entries(kPaletteFileMaxEntries);
        const int32_t count = ReadPaletteFromFile(PathOf(Path(name)), entries.data());
        EXPECT_GE(count, 3) << name;
        EXPECT_LE(count, 256) << name;
        holdsEvery(entries, count);
    }
    std::vector<cRGBAPixel> entries(kPaletteFileMaxEntries);
    // A PNG is none of the palette sources, so the 0 here shows that the colours below come from
    // extraction.
    EXPECT_EQ(ReadPaletteFromFile(PathOf(Path("p.png")), entries.data()), 0);

    // 16 x 64 pixels make room for all 1024 entries a text file can give.
    cRGBABlock palette(16, 64);
    ASSERT_EQ(LoadPaletteFromImageFile(PathOf(Path("p.png")), &palette), 256);
    EXPECT_EQ(palette.At(0, 0), (cRGBAPixel{0, 255, 0, 255}));
    EXPECT_EQ(palette.At(1, 0), (cRGBAPixel{0, 0, 255, 255}));
    EXPECT_EQ(palette.At(2, 0), (cRGBAPixel{255, 0, 0, 255}));
    // The count is 256 although the picture has three colours; the entries after them are zero in
    // every component, alpha included.
    EXPECT_EQ(palette.At(3, 0), cRGBAPixel{});

    // A text file is taken before anything else; a file that is neither palette nor picture gives nothing.
    WriteText("t.pal", "[Palette]\nRGB8=1 2 3\n");
    EXPECT_EQ(LoadPaletteFromImageFile(PathOf(Path("t.pal")), &palette), 1);
    // The file's red 1, green 2, blue 3 appear reversed because blue is the first component.
    EXPECT_EQ(palette.At(0, 0), (cRGBAPixel{3, 2, 1, 255}));
    WriteText("none.txt", "nothing here");
    EXPECT_EQ(LoadPaletteFromImageFile(PathOf(Path("none.txt")), &palette), 0);
}

} // namespace
