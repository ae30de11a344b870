/*
 * Builds small Targa files byte by byte, reads them through IsTgaFile and LoadTga and compares the
 * result as ARGB words. The fixture routes warnings into one static list and fixes the alpha load
 * mode, so a test can assert both the pixels and the exact messages, or their absence. One test
 * lets ImageMagick write the files and serve as a second decoder to compare with. The compression
 * switch is tested without the fixture, against a configuration set up in a temporary folder.
 */
#include "formats/codecs/tga_input.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "formats/probe/image_format_registry.h"
#include "foundation/file_path.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "image/alpha_load_mode.h"
#include "image/rgba_block.h"
#include "platform/testing/run_program.h"
#include "platform/testing/temp_folder.h"

namespace {

using tBytes = std::vector<uint8_t>;

// The warning hook is a plain function pointer and cannot carry a list with it, so the list is a
// function static shared by the tests; SetUp empties it.
std::vector<std::string>& Messages() {
    static std::vector<std::string> messages;
    return messages;
}
void Capture(const cWString& message, const cWString&) {
    Messages().push_back(Narrow(message));
}
// Returns a reference, hence the static strings. An id other than these two gives an empty text,
// so a message built from the wrong id fails the comparisons.
const cWString& Text(uint32_t id) {
    static const cWString damaged(u"Damaged"), cannot(u"Cannot read"), empty;
    return id == 2350 ? damaged : id == 2366 ? cannot : empty;
}

// Alpha ends up in the top byte and blue in the lowest, so a stored pixel 1, 2, 3 reads as
// 0xFF030201.
uint32_t TgaArgb(const cRGBAPixel& p) {
    return uint32_t(p.a) << 24 | uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b;
}

// Describes a header without checking it, so that tests can declare sizes, depths and maps that
// the bytes after it do not bear out. The map fields and the identifier are set after construction
// where a case needs them.
struct cHeader {
    cHeader(uint8_t t, uint8_t d, int32_t w, int32_t h, bool top = false)
        : type(t), depth(d), width(w), height(h), topDown(top) {}
    uint8_t type = 2;
    uint8_t depth = 24;
    int32_t width = 1;
    int32_t height = 1;
    bool topDown = false;
    uint8_t mapType = 0;
    int32_t mapLength = 0;
    uint8_t mapBits = 0;
    std::string identifier;
};

// Lays out the 18 header bytes with 16-bit fields low byte first: a width of 1000 (0x03E8) is
// written as E8 03. The identifier's length goes into one byte, so it can be at most 255
// characters.
tBytes MakeTga(const cHeader& h, const tBytes& map, const tBytes& pixels) {
    tBytes out = {uint8_t(h.identifier.size()),
                  h.mapType,
                  h.type,
                  0,
                  0,
                  uint8_t(h.mapLength),
                  uint8_t(h.mapLength >> 8),
                  h.mapBits,
                  0,
                  0,
                  0,
                  0,
                  uint8_t(h.width),
                  uint8_t(h.width >> 8),
                  uint8_t(h.height),
                  uint8_t(h.height >> 8),
                  h.depth,
                  uint8_t(h.topDown ? 0x20 : 0)};
    // Identifier, map, pixels is the order in which the reader consumes them. Each is appended as
    // given, whatever the header says of its length.
    out.insert(out.end(), h.identifier.begin(), h.identifier.end());
    out.insert(out.end(), map.begin(), map.end());
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

class TgaInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The mode is global and LoadTga reads it at each call. The old one is kept for TearDown,
        // so later tests do not inherit a changed mode.
        mOldMode = SetAlphaLoadMode(2);
        Messages().clear();
        nBase::nUserInteraction::SetWarningHook(&Capture);
        nBase::nUserInteraction::SetLocalizedTextHook(&Text);
    }
    void TearDown() override {
        SetAlphaLoadMode(mOldMode);
        nBase::nUserInteraction::SetWarningHook(nullptr);
        nBase::nUserInteraction::SetLocalizedTextHook(nullptr);
    }

    std::string Write(const std::string& name, const tBytes& bytes) {
        const std::string path = mFolder / name;
        // EXPECT rather than ASSERT, because an ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(WriteTestFile(path, std::string(bytes.begin(), bytes.end())));
        return path;
    }

    // The file read into an image of its probed size, as ARGB words; empty when refused.
    std::vector<uint32_t> Load(const std::string& path) {
        int32_t width = 0, height = 0;
        // A refusal by the probe and one by the loader both come back as an empty list, which no
        // expected picture equals.
        if (IsTgaFile(PathOf(path), &width, &height, nullptr) != 0)
            return {};
        // With the probed size nothing is cropped, so the list holds width * height words, upper
        // row first.
        cRGBABlock image(width, height);
        if (LoadTga(PathOf(path), &image) != 1)
            return {};
        std::vector<uint32_t> words;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                words.push_back(TgaArgb(image.At(x, y)));
        return words;
    }

    cTempFolder mFolder;
    int32_t mOldMode = 2;
};

TEST_F(TgaInputTest, PixelLayoutsOfEachDepth) {
    struct cCase {
        const char* name;
        cHeader header;
        tBytes map;
        tBytes pixels;
        std::vector<uint32_t> expected;
    };
    // Three pixels in one row; the depth-8 types differ only in where their colours come from, a
    // grey ramp or a stored map.
    cHeader grey{3, 8, 3, 1};
    cHeader mapped{1, 8, 3, 1};
    mapped.mapType = 1;
    // Two entries for three pixels, so index 2 in the 32-bit case lies just beyond the map and
    // must come out as 0.
    mapped.mapLength = 2;
    mapped.mapBits = 32;
    cHeader mapped24 = mapped;
    mapped24.mapBits = 24;
    cHeader mapped16 = mapped;
    // An entry size of 15 bits takes two bytes, like 16, so the two entries of this map fill four
    // bytes.
    mapped16.mapBits = 15;
    cHeader withIdentifier{2, 24, 1, 1};
    withIdentifier.identifier = "made by hand";
    // Traces worth knowing: 21 84 is 0x8421, where each channel is 1 and widens to 8 while the set
    // top bit leaves alpha at 255. The map entry 200, 100, 50 with alpha 128 is premultiplied to
    // 100, 50, 25, that is 0x80193264.
    const std::vector<cCase> cases = {
        // 16 bits: red in bits 10-14, blue in 0-4, a 5-bit channel widened as (c << 3) | (c >> 2); bit 15 unused.
        {"16 bits",
         {2, 16, 4, 1},
         {},
         {0x00, 0x7C, 0x1F, 0x00, 0xE0, 0x03, 0x21, 0x84},
         {0xFFFF0000, 0xFF0000FF, 0xFF00FF00, 0xFF080808}},
        {"15 bits", {2, 15, 1, 1}, {}, {0x00, 0x7C}, {0xFFFF0000}},
        {"24 bits", {2, 24, 2, 1}, {}, {1, 2, 3, 250, 251, 252}, {0xFF030201, 0xFFFCFBFA}},
        // 32 bits go through the alpha load mode (premultiplied here).
        {"32 bits", {2, 32, 2, 1}, {}, {200, 100, 50, 255, 200, 100, 50, 0}, {0xFF3264C8, 0}},
        {"grey", grey, {}, {0, 128, 255}, {0xFF000000, 0xFF808080, 0xFFFFFFFF}},
        // 32-bit map entries are converted once; an index beyond the map stays transparent.
        {"mapped 32", mapped, {200, 100, 50, 128, 10, 20, 30, 255}, {0, 1, 2}, {0x80193264, 0xFF1E140A, 0}},
        {"mapped 24", mapped24, {200, 100, 50, 10, 20, 30}, {1, 0, 1}, {0xFF1E140A, 0xFF3264C8, 0xFF1E140A}},
        {"mapped 15", mapped16, {0x00, 0x7C, 0x1F, 0x00}, {1, 0, 0}, {0xFF0000FF, 0xFFFF0000, 0xFFFF0000}},
        {"identifier skipped", withIdentifier, {}, {9, 8, 7}, {0xFF070809}},
    };
    for (const cCase& c : cases) {
        const std::string path = Write("layout.tga", MakeTga(c.header, c.map, c.pixels));
        // The same name is written anew for each case, so the case name is needed to tell which
        // layout failed.
        EXPECT_EQ(Load(path), c.expected) << c.name;
    }
    // Checked once after the loop: no layout in the table may cause a warning.
    EXPECT_TRUE(Messages().empty());
}

TEST_F(TgaInputTest, RowOrderAndRunsAcrossRows) {
    // A 3 x 2 picture: top row red, green, blue; bottom row white, black, grey.
    const tBytes top = {0, 0, 255, 0, 255, 0, 255, 0, 0};
    // Bytes are blue, green, red, so 0, 0, 255 in the top row is red and not blue.
    const tBytes bottom = {255, 255, 255, 0, 0, 0, 128, 128, 128};
    const std::vector<uint32_t> expected = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000, 0xFF808080};
    // The first stored row is the lowest when the 0x20 bit is clear, so this version starts with
    // the bottom row and the top row is appended.
    tBytes topDown = top, bottomUp = bottom;
    topDown.insert(topDown.end(), bottom.begin(), bottom.end());
    bottomUp.insert(bottomUp.end(), top.begin(), top.end());
    cHeader header{2, 24, 3, 2};
    EXPECT_EQ(Load(Write("bottom-up.tga", MakeTga(header, {}, bottomUp))), expected);
    header.topDown = true;
    EXPECT_EQ(Load(Write("top-down.tga", MakeTga(header, {}, topDown))), expected);

    // Run-length: a literal packet of two, a run of three that crosses the row end, a literal of one.
    header.type = 10;
    // 0x82 is a run of 130 - 127 = 3 blue pixels: the first completes row 0 at column 2, the other
    // two open row 1, and the last literal fills its third column.
    const tBytes runs = {1, 0, 0, 255, 0, 255, 0, 0x82, 255, 0, 0, 0, 9, 9, 9};
    EXPECT_EQ(Load(Write("runs.tga", MakeTga(header, {}, runs))),
              (std::vector<uint32_t>{0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0xFF090909}));
    // Grey run-length: a run of 5 and one literal, opaque grey.
    const tBytes greyRuns = {0x84, 0x40, 0x00, 0xC0};
    // 0x84 is 132 - 127 = 5 greys, three for the first row and two for the second; the literal
    // 0xC0 then ends the picture. Losing the column at a row end would shift that last pixel.
    EXPECT_EQ(Load(Write("grey-runs.tga", MakeTga({11, 8, 3, 2, true}, {}, greyRuns))),
              (std::vector<uint32_t>{0xFF404040, 0xFF404040, 0xFF404040, 0xFF404040, 0xFF404040, 0xFFC0C0C0}));

    // A smaller image keeps the part that fits: bottom-up rows land from its bottom.
    header.type = 2;
    header.topDown = false;
    // One row of two pixels for a 3 x 2 file. The first stored row (white, black, grey) lands in
    // it without its third column, and the second stored row is not read.
    cRGBABlock small(2, 1);
    ASSERT_EQ(LoadTga(PathOf(Write("small.tga", MakeTga(header, {}, bottomUp))), &small), 1);
    EXPECT_EQ(TgaArgb(small.At(0, 0)), 0xFFFFFFFFu);
    EXPECT_EQ(TgaArgb(small.At(1, 0)), 0xFF000000u);
}

TEST_F(TgaInputTest, AlphaFollowsTheLoadMode) {
    const std::string path = Write("alpha.tga", MakeTga({2, 32, 1, 1}, {}, {200, 100, 50, 128}));
    struct cCase {
        int32_t mode;
        uint32_t expected;
    };
    // One stored pixel, three expectations: mode 2 scales the colours by the alpha, 200 * 128 /
    // 255 giving 100; mode 3 keeps the colours and makes the pixel opaque; mode 4 puts the alpha
    // value 128 into all four channels.
    for (const cCase& c : {cCase{2, 0x80193264}, cCase{3, 0xFF3264C8}, cCase{4, 0x80808080}}) {
        // Takes effect in the Load that follows, because the probe and the loader both ask for the
        // current mode. TearDown puts the old one back.
        SetAlphaLoadMode(c.mode);
        EXPECT_EQ(Load(path), std::vector<uint32_t>{c.expected}) << c.mode;
    }
}

// Headers that lie or files cut short: IsTgaFile refuses silently; LoadTga refuses with the name and the place.
TEST_F(TgaInputTest, DamagedFilesAreRefusedWithTheirNameAndPlace) {
    // Declares 4 entries of 3 bytes, 12 bytes in all. The case that supplies only 7 therefore
    // fails while the map is read, before the size is looked at.
    cHeader mapped{1, 8, 2, 1};
    mapped.mapType = 1;
    mapped.mapLength = 4;
    mapped.mapBits = 24;
    cHeader noMap{1, 8, 2, 1};
    cHeader oddMap = mapped;
    // The entry size is refused before any map byte is read, so this case fails even though 12
    // bytes follow the header.
    oddMap.mapBits = 20;
    cHeader identifier{2, 24, 1, 1};
    // The full header and identifier take 58 bytes; the case keeps 30, so the 18 header bytes are
    // whole and only the identifier is short.
    identifier.identifier = std::string(40, 'x');
    const tBytes withIdentifier = MakeTga(identifier, {}, {});
    struct cCase {
        const char* name;
        tBytes bytes;
        int32_t damage;
        bool probed; // the sniffer already refuses it
    };
    // The size cases sit close to the bounds: 45 bytes hold 15 pixels of 3 bytes where 4 x 4 needs
    // 16, and one 4-byte packet can give at most 128 pixels, far below 1000 x 1000. The last case
    // passes that bound with 100 pixels, but its packet yields a single pixel before the data
    // ends.
    std::vector<cCase> cases = {
        {"header cut short", tBytes(10, 0), kTgaDamageHeader, false},
        {"identifier past the end", tBytes(withIdentifier.begin(), withIdentifier.begin() + 30), kTgaDamageHeader,
         false},
        {"image type 0", MakeTga({0, 24, 1, 1}, {}, {1, 2, 3}), kTgaDamageType, false},
        {"image type 32", MakeTga({32, 24, 1, 1}, {}, {1, 2, 3}), kTgaDamageType, false},
        {"depth 64", MakeTga({2, 64, 1, 1}, {}, tBytes(8, 1)), kTgaDamageDepth, false},
        {"depth 7", MakeTga({2, 7, 1, 1}, {}, {1}), kTgaDamageDepth, false},
        {"indices of 16 bits", MakeTga({3, 16, 1, 1}, {}, {1, 2}), kTgaDamageDepth, false},
        {"colour-mapped without a map", MakeTga(noMap, {}, {0, 1}), kTgaDamageColourMap, false},
        {"map of 20-bit entries", MakeTga(oddMap, tBytes(12, 1), {0, 1}), kTgaDamageColourMap, false},
        {"map cut short", MakeTga(mapped, tBytes(7, 1), {}), kTgaDamageColourMap, false},
        {"size of 0", MakeTga({2, 24, 0, 5}, {}, {1, 2, 3}), kTgaDamageSize, false},
        {"65535 x 65535 in a few bytes", MakeTga({2, 24, 65535, 65535}, {}, tBytes(300, 1)), kTgaDamageSize, false},
        {"more rows than the data holds", MakeTga({2, 24, 4, 4}, {}, tBytes(45, 1)), kTgaDamageSize, false},
        {"more runs than the data holds", MakeTga({10, 24, 1000, 1000}, {}, {0xFF, 1, 2, 3}), kTgaDamageSize, false},
        {"run-length data cut short", MakeTga({10, 24, 100, 1}, {}, {0x80, 1, 2, 3}), kTgaDamagePixels, true},
    };
    for (const cCase& c : cases) {
        // Emptied for each case, so the size of 1 below proves exactly one warning from this load.
        Messages().clear();
        const std::string path = Write("damaged.tga", c.bytes);
        int32_t width = -7;
        // A case marked probed passes IsTgaFile, since its header is sound and only the packets
        // run out; the others give -1.
        EXPECT_EQ(IsTgaFile(PathOf(path), &width, nullptr, nullptr), c.probed ? 0 : -1) << c.name;
        EXPECT_TRUE(Messages().empty()) << c.name;
        // The size does not matter for these refusals, but the image must have pixels: without
        // them LoadTga returns 0 silently and the message count would fail.
        cRGBABlock image(8, 8);
        EXPECT_EQ(LoadTga(PathOf(path), &image), 0) << c.name;
        ASSERT_EQ(Messages().size(), 1u) << c.name;
        // Compares the whole text, so the localized part, the place number, the line break and the
        // path are all pinned.
        EXPECT_EQ(Messages()[0], "Damaged (" + std::to_string(c.damage) + ")\n" + path) << c.name;
    }
    Messages().clear();
    cRGBABlock image(8, 8);
    EXPECT_EQ(LoadTga(PathOf(mFolder / "missing.tga"), &image), 0);
    ASSERT_EQ(Messages().size(), 1u);
    // rfind with position 0 tests for a prefix. Only the beginning is fixed, so whatever the
    // report adds after the path is left open.
    EXPECT_EQ(Messages()[0].rfind("Cannot read\n" + (mFolder / "missing.tga") + "\n", 0), 0u) << Messages()[0];
}

// The detector offers .tga and .vst files to the reader; a TGA under another name is not recognised.
TEST_F(TgaInputTest, TheDetectorRecognisesTgaByExtensionAndHeader) {
    RegisterImageFormats();
    // Two pixels of 24 bits, exactly the six bytes that the size check requires.
    const tBytes bytes = MakeTga({2, 24, 2, 1}, {}, {1, 2, 3, 4, 5, 6});
    struct cCase {
        const char* name;
        int32_t format;
    };
    // The bytes are the same in every case, so only the name decides: upper case counts as well,
    // and .dat is left unknown despite a valid header.
    for (const cCase& c : {cCase{"image.tga", kImageFormatTarga}, cCase{"IMAGE.TGA", kImageFormatTarga},
                           cCase{"image.vst", kImageFormatTarga}, cCase{"image.dat", kImageFormatUnknown}}) {
        const std::string path = Write(c.name, bytes);
        cImageFileInfo info;
        ASSERT_EQ(DetectImageFileFormat(PathOf(path), &info, false), c.format) << c.name;
        // There is no size or preview to check for an unknown format.
        if (c.format == kImageFormatUnknown)
            continue;
        EXPECT_EQ(info.width, 2);
        EXPECT_EQ(info.height, 1);
        EXPECT_EQ(info.frameCount, 1);
        // The caller owns the returned image, hence the delete at the end of the loop body.
        cRGBABlock* preview = LoadPreviewImage(PathOf(path));
        ASSERT_NE(preview, nullptr) << c.name;
        EXPECT_EQ(TgaArgb(preview->At(0, 0)), 0xFF030201u);
        EXPECT_EQ(TgaArgb(preview->At(1, 0)), 0xFF060504u);
        delete preview;
    }
    // No file of this name was written, so the answer comes from the extension alone.
    EXPECT_EQ(ClassifyImageFileExtension(PathOf(mFolder / "other.tga")), 1);
    // The right extension does not suffice: 900 x 900 pixels are declared but three bytes hold
    // only one. A null info is passed because the format is all that is wanted.
    EXPECT_EQ(
        DetectImageFileFormat(PathOf(Write("lying.tga", MakeTga({2, 24, 900, 900}, {}, {1, 2, 3}))), nullptr, false),
        kImageFormatUnknown);
    EXPECT_TRUE(Messages().empty());
}

// A 29 x 17 picture of colours and alphas written by ImageMagick in each kind of TGA, read back by both.
TEST_F(TgaInputTest, FilesWrittenByImageMagickReadTheSame) {
    constexpr int32_t kWidth = 29, kHeight = 17;
    // Four bytes per pixel in the order red, green, blue, alpha, without a header.
    std::string source;
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            // At most 28 * 9 = 252, and 16 * 15 = 240 for green, so neither wraps; blue reaches
            // 448 and is cut to its low eight bits.
            source.push_back(char(x * 9));
            source.push_back(char(y * 15));
            source.push_back(char((x * y) & 0xFF));
            // The five left columns are opaque and the others vary, so the alpha cases cover full
            // and partial coverage together.
            source.push_back(char(x < 5 ? 255 : (x * 37 + y * 11) & 0xFF));
        }
    const std::string raw = mFolder / "source.rgba";
    ASSERT_TRUE(WriteTestFile(raw, source));
    struct cCase {
        const char* name;
        std::vector<std::string> options;
        int32_t bytesPerPixel;
    };
    // The last number is the expected pixel size in the file: palette and grey pictures store one
    // byte per pixel, colour three, colour with alpha four.
    const std::vector<cCase> cases = {
        {"true colour", {"-alpha", "off", "-type", "TrueColor", "-compress", "None"}, 3},
        {"true colour from the top", {"-alpha", "off", "-type", "TrueColor", "-orient", "TopLeft"}, 3},
        {"true colour runs", {"-alpha", "off", "-type", "TrueColor", "-compress", "RLE"}, 3},
        {"alpha", {"-type", "TrueColorAlpha", "-compress", "None"}, 4},
        {"alpha runs", {"-type", "TrueColorAlpha", "-compress", "RLE"}, 4},
        {"alpha runs from the top", {"-type", "TrueColorAlpha", "-compress", "RLE", "-orient", "TopLeft"}, 4},
        {"palette", {"-alpha", "off", "-type", "Palette", "-compress", "None"}, 1},
        {"palette runs", {"-alpha", "off", "-type", "Palette", "-compress", "RLE"}, 1},
        {"grey", {"-alpha", "off", "-type", "Grayscale", "-compress", "None"}, 1},
        {"grey runs", {"-alpha", "off", "-type", "Grayscale", "-compress", "RLE"}, 1},
    };
    for (const cCase& c : cases) {
        const std::string path = mFolder / (std::string(c.name) + ".tga");
        // Raw pixel data has no header, so size and depth have to be given on the command line.
        std::vector<std::string> arguments = {"convert", "-size", "29x17", "-depth", "8", "rgba:" + raw};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.push_back(path);
        // A failed run of the program ends the test here; the cases are not skipped when it cannot
        // write the file.
        ASSERT_EQ(RunProgram(arguments), 0) << c.name;
        std::string decoded;
        // ImageMagick keeps the rows as stored and notes where they start; turned upright they are the picture.
        ASSERT_EQ(RunProgram({"convert", path, "-auto-orient", "-depth", "8", "rgba:-"}, &decoded), 0) << c.name;
        // 29 * 17 * 4 = 1972 bytes; a short output would make the loop below read past its end.
        ASSERT_EQ(decoded.size(), size_t(kWidth * kHeight * 4)) << c.name;
        std::vector<cRGBAPixel> pixels;
        // Swaps red and blue: the program delivers red first, while cRGBAPixel is initialised with
        // blue first.
        for (size_t i = 0; i < decoded.size(); i += 4)
            pixels.push_back(cRGBAPixel{uint8_t(decoded[i + 2]), uint8_t(decoded[i + 1]), uint8_t(decoded[i]),
                                        uint8_t(decoded[i + 3])});
        // The decoded pixels are not premultiplied, whereas Load returns them after the load mode.
        // Mode 2, the one set by SetUp, is applied here too so that both sides can be equal.
        ApplyAlphaLoadMode(pixels.data(), pixels.data(), int32_t(pixels.size()), 2);
        std::vector<uint32_t> expected;
        for (const cRGBAPixel& p : pixels)
            expected.push_back(TgaArgb(p));

        int32_t width = 0, height = 0, bytesPerPixel = 0;
        ASSERT_EQ(IsTgaFile(PathOf(path), &width, &height, &bytesPerPixel), 0) << c.name;
        EXPECT_EQ(width, kWidth) << c.name;
        EXPECT_EQ(height, kHeight) << c.name;
        EXPECT_EQ(bytesPerPixel, c.bytesPerPixel) << c.name;
        EXPECT_EQ(Load(path), expected) << c.name;
    }
    EXPECT_TRUE(Messages().empty());
}

// The switch is kept in section "IO" of the current configuration set.
TEST(TgaCompressionTest, TheSwitchIsStoredAsZeroOrOne) {
    cTempFolder folder;
    const std::string base = folder.Path();
    // Declared after the folder it points into, so it is destroyed first, before that folder is.
    cScopedEnv configHome("XDG_CONFIG_HOME", base + "/xdg");
    // The stored 0 is the opposite of the 1 set before loading; the getter can only return 0 if
    // the key was really read.
    ASSERT_TRUE(WriteTestFile(base + "/install/Default Config/config.ini", "[IO]\nTGACompression=0\n"));
    std::filesystem::create_directories(base + "/root");
    cConfigManager* manager = cConfigManager::Get();
    manager->Initialise(PathOf(base + "/install"), Wide(base + "/root"));
    ASSERT_NE(manager->ConfigFile(), nullptr);

    SetTgaCompression(1);
    LoadTgaSettings();
    EXPECT_EQ(GetTgaCompression(), 0);
    SetTgaCompression(7);
    // 7 was stored as 1, so saving writes "1" and not the number passed in.
    EXPECT_EQ(GetTgaCompression(), 1);
    SaveTgaSettings();
    EXPECT_EQ(Narrow(GetConfigString(u"IO", u"TGACompression", u"")), "1");
    // A number other than 0 or 1 in the configuration counts as on: atoi gives 12, which the
    // setter stores as 1. The switch is set to 0 first so that the change shows.
    SetConfigString(u"IO", u"TGACompression", u"12");
    SetTgaCompression(0);
    LoadTgaSettings();
    EXPECT_EQ(GetTgaCompression(), 1);
    // An absent key keeps the current value.
    RemoveConfigSection(u"IO");
    // Set to 0 and not to the initial 1, so that keeping the value can be told from falling back
    // to the initial one.
    SetTgaCompression(0);
    LoadTgaSettings();
    EXPECT_EQ(GetTgaCompression(), 0);
    // The manager is a singleton that would otherwise outlive the temporary folder its
    // configuration was read from.
    cConfigManager::Destroy();
    // The switch is global too; this restores its initial value for tests that run later.
    SetTgaCompression(1);

    // Without a window installed, the options are cancelled and the switch stays.
    EXPECT_EQ(ShowTgaOptions(), -1);
    EXPECT_EQ(GetTgaCompression(), 1);
}

} // namespace
