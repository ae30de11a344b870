#include "formats/codecs/sgi_file.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "formats/internal/codec_image_test_support.h"
#include "formats/internal/file_test_support.h"
#include "formats/internal/warning_test_support.h"
#include "formats/modules/image_lib_modules.h"
#include "formats/modules/internal/image_lib_module_test_support.h"
#include "formats/probe/alpha_modes.h"
#include "image/rgba_block.h"
#include "platform/testing/run_program.h"
#include "platform/testing/temp_folder.h"

namespace {

// A header of the given fields; the rest as our writer leaves it.
std::vector<uint8_t> SgiTestHeader(int32_t storage, int32_t dimension, int32_t x, int32_t y, int32_t z,
                                   int32_t bpc = 1, uint32_t colormap = 0) {
    std::vector<uint8_t> h(512, 0);
    h[0] = 0x01;
    h[1] = 0xDA;
    h[2] = uint8_t(storage);
    h[3] = uint8_t(bpc);
    h[5] = uint8_t(dimension);
    h[6] = uint8_t(x >> 8);
    h[7] = uint8_t(x);
    h[8] = uint8_t(y >> 8);
    h[9] = uint8_t(y);
    h[11] = uint8_t(z);
    h[107] = uint8_t(colormap);
    return h;
}

uint32_t SgiTestBig32(const std::vector<uint8_t>& bytes, size_t at) {
    return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
}

// The module driven as the host drives it.
using SgiFileTest = cImageLibModuleTest<cSgiSettings, &GetSgiImageLibModule>;

// Storage x alpha: what we write reads back the same through our reader and ImageMagick, with the header and the
// row tables as the format gives them.
TEST_F(SgiFileTest, RoundTripsThroughOurReaderAndImageMagick) {
    // Each colour 0 or alpha: premultiplied and straight forms convert without rounding.
    const std::vector<cRGBAPixel> translucent = {
        {0, 0, 0, 0}, {0, 102, 0, 102}, {200, 0, 200, 200}, {255, 255, 255, 255}, {7, 7, 0, 7}};
    struct cCase {
        const char* name;
        int32_t storage;
        int32_t saveMode;
        int32_t channels;
    } cases[] = {{"rle-alpha.rgb", 1, 2, 4}, {"raw-alpha.rgb", 0, 2, 4}, {"rle.rgb", 1, 3, 3}, {"raw.rgb", 0, 3, 3}};
    SetAlphaLoadMode(2);
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cRGBABlock image(131, 7); // wider than one packet
        if (c.channels == 4)
            FillPattern(image, translucent);
        else
            FillGradient(image);
        SetAlphaSaveMode(c.saveMode);
        Settings().storage = c.storage;
        ASSERT_EQ(SgiSave(&mInstance, Path(c.name).c_str(), &image, nullptr), 0);

        const std::vector<uint8_t> bytes = FileBytes(Path(c.name));
        ASSERT_GE(bytes.size(), 512u);
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 12),
                  (std::vector<uint8_t>{0x01, 0xDA, uint8_t(c.storage), 1, 0, 3, 0, 131, 0, 7, 0, uint8_t(c.channels)}));
        EXPECT_EQ(SgiTestBig32(bytes, 16), 255u);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()) + 24), "CRV Studio 11");
        if (c.storage == 1) {
            // The first row follows the two tables; each row starts where the one before ended.
            const size_t entries = size_t(c.channels) * 7;
            EXPECT_EQ(SgiTestBig32(bytes, 512), 512 + 8 * entries);
            for (size_t i = 1; i < entries; ++i)
                EXPECT_EQ(SgiTestBig32(bytes, 512 + 4 * i),
                          SgiTestBig32(bytes, 512 + 4 * (i - 1)) + SgiTestBig32(bytes, 512 + 4 * (entries + i - 1)));
        } else {
            EXPECT_EQ(bytes.size(), 512u + 131 * 7 * size_t(c.channels));
            // The first plane byte is the bottom row's first red.
            EXPECT_EQ(bytes[512], image.At(0, 6).r);
        }
        cImageLibImageInfo info{};
        std::unique_ptr<cRGBABlock> read = Load(Path(c.name), &info);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(info.bitsPerPixel, 8 * c.channels);
        EXPECT_STREQ(info.formatName, "SGI Image");
        EXPECT_EQ(LargestDifference(image, *read), 0);
        EXPECT_EQ(LargestDifference(image, ReadWithImageMagick(Path(c.name))), 0);
    }
}

// ImageMagick's SGI files (grey, colour, colour with alpha; run-length and verbatim) read as ImageMagick reads them;
// its 16-bit files are refused.
TEST_F(SgiFileTest, ReadsImageMagickFiles) {
    const std::vector<cRGBAPixel> translucent = TranslucentPattern();
    struct cCase {
        const char* name;
        bool alpha;
        std::vector<std::string> options;
    } cases[] = {
        {"grey-rle.sgi", false, {"-alpha", "off", "-colorspace", "Gray", "-compress", "RLE"}},
        {"grey.sgi", false, {"-alpha", "off", "-colorspace", "Gray", "-compress", "None"}},
        {"rgb-rle.sgi", false, {"-alpha", "off", "-type", "TrueColor", "-compress", "RLE"}},
        {"rgb.sgi", false, {"-alpha", "off", "-type", "TrueColor", "-compress", "None"}},
        {"rgba-rle.sgi", true, {"-type", "TrueColorAlpha", "-compress", "RLE"}},
        {"rgba.sgi", true, {"-type", "TrueColorAlpha", "-compress", "None"}},
    };
    SetAlphaLoadMode(2);
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cRGBABlock source(45, 13);
        if (c.alpha)
            FillPattern(source, translucent);
        else
            FillGradient(source);
        ASSERT_TRUE(WriteWithImageMagick(Straight(source), Path("source.rgba"), c.options, Path(c.name)));
        std::unique_ptr<cRGBABlock> read = Load(Path(c.name));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(LargestDifference(*read, ReadWithImageMagick(Path(c.name))), 0);
        if (c.alpha) {
            EXPECT_EQ(LargestDifference(source, *read), 0);
        }
    }
    cRGBABlock source(8, 8);
    FillGradient(source);
    ASSERT_TRUE(WriteWithImageMagick(Straight(source), Path("source.rgba"), {"-depth", "16"}, Path("deep.sgi")));
    cImageLibImageInfo info{};
    EXPECT_EQ(SgiIdentify(&mInstance, Path("deep.sgi").c_str(), &info), -1);
}

// The run-length coder's packets, as the format's examples give them.
TEST(SgiRowCoding, CodesGreedyPacketsOfAtMost127) {
    struct cCase {
        const char* name;
        std::vector<uint8_t> row;
        std::vector<uint8_t> coded;
    };
    std::vector<uint8_t> longRun(300, 9);
    std::vector<uint8_t> longLiteral(130);
    for (size_t i = 0; i < longLiteral.size(); ++i)
        longLiteral[i] = uint8_t(i);
    std::vector<uint8_t> literalCoded = {0xFF};
    literalCoded.insert(literalCoded.end(), longLiteral.begin(), longLiteral.begin() + 127);
    literalCoded.insert(literalCoded.end(), {0x83, 127, 128, 129, 0});
    const cCase cases[] = {
        {"mixed", {0x41, 0x41, 0x41, 0x42, 0x43, 0x43}, {0x03, 0x41, 0x81, 0x42, 0x02, 0x43, 0x00}},
        {"one pixel", {0x55}, {0x81, 0x55, 0x00}},
        {"300 equal", longRun, {127, 9, 127, 9, 46, 9, 0}},
        {"long literal", longLiteral, literalCoded},
        {"pair after literal", {1, 2, 2}, {0x81, 1, 0x02, 2, 0}},
    };
    for (const cCase& c : cases) {
        std::vector<uint8_t> out;
        EncodeSgiRow(c.row.data(), int32_t(c.row.size()), out);
        EXPECT_EQ(out, c.coded) << c.name;
    }
}

// Grey files fill green and blue, three channels come out opaque without the alpha load mode, four pass through it;
// a storage byte other than 1 reads as verbatim.
TEST_F(SgiFileTest, FillsWhatTheChannelsLeaveAndReadsOtherStorageAsVerbatim) {
    struct cCase {
        const char* name;
        int32_t storage;
        int32_t dimension;
        int32_t channels;
        std::vector<uint8_t> planes; // one pixel
        cRGBAPixel expected;
    } cases[] = {
        {"grey", 0, 2, 1, {90}, {90, 90, 90, 255}},
        {"storage 2", 2, 3, 3, {10, 20, 30}, {30, 20, 10, 255}},
        // Alpha load mode 4: all four bytes become alpha; only four-channel files are converted.
        {"alpha", 0, 3, 4, {10, 20, 30, 40}, {40, 40, 40, 40}},
    };
    SetAlphaLoadMode(4);
    for (const cCase& c : cases) {
        std::vector<uint8_t> file = SgiTestHeader(c.storage, c.dimension, 1, 1, c.channels);
        file.insert(file.end(), c.planes.begin(), c.planes.end());
        PutFile(Path("one.rgb"), file);
        std::unique_ptr<cRGBABlock> read = Load(Path("one.rgb"));
        ASSERT_NE(read, nullptr) << c.name;
        EXPECT_EQ(read->At(0, 0), c.expected) << c.name;
    }
}

// Headers the reader refuses, and lengths, counts and offsets beyond the file: Identify refuses without a word (so
// that no image of the declared size is made), Load says why; a row whose offset or packets run past the end of
// the file is left as it was.
TEST_F(SgiFileTest, ChecksEveryHeaderFieldAndOffsetAgainstTheFile) {
    cReaderWarnings warnings({{2350, cWString(u"Damaged")}, {2366, cWString(u"Unreadable")}});
    auto withBytes = [](std::vector<uint8_t> header, size_t size) {
        header.resize(size, 0);
        return header;
    };
    std::vector<uint8_t> wrongMagic = withBytes(SgiTestHeader(0, 3, 2, 2, 3), 524);
    wrongMagic[1] = 0xDB;
    struct cCase {
        const char* name;
        std::vector<uint8_t> file;
        const char* warning;
    } cases[] = {
        {"wrong magic", wrongMagic, "SGI Image: Damaged"},
        {"colour map", withBytes(SgiTestHeader(0, 3, 2, 2, 3, 1, 1), 524), "SGI Image: Damaged"},
        {"screen", withBytes(SgiTestHeader(0, 3, 2, 2, 3, 1, 3), 524), "SGI Image: Damaged"},
        {"two bytes a sample", withBytes(SgiTestHeader(0, 3, 2, 2, 3, 2), 1048), "SGI Image: Damaged"},
        {"dimension 1", withBytes(SgiTestHeader(0, 1, 2, 2, 1), 524), "SGI Image: Damaged"},
        {"grey with 3 channels", withBytes(SgiTestHeader(0, 2, 2, 2, 3), 524), "SGI Image: Damaged"},
        {"two channels", withBytes(SgiTestHeader(0, 3, 2, 2, 2), 524), "SGI Image: Damaged"},
        {"empty", withBytes(SgiTestHeader(0, 3, 0, 2, 3), 524), "SGI Image: Damaged"},
        {"short header", withBytes(SgiTestHeader(0, 3, 2, 2, 3), 300), "SGI Image: Unreadable"},
        // Beyond the pixel limit, and sizes below it declared in a small file that holds neither the planes nor
        // the row tables.
        {"beyond the limit", withBytes(SgiTestHeader(1, 3, 65535, 65535, 4), 4096), "SGI Image: Damaged"},
        {"huge verbatim", withBytes(SgiTestHeader(0, 3, 16000, 16000, 4), 4096), "SGI Image: Unreadable"},
        {"huge run-length", withBytes(SgiTestHeader(1, 3, 16000, 16000, 4), 4096), "SGI Image: Unreadable"},
        {"short plane", withBytes(SgiTestHeader(0, 3, 2, 2, 3), 523), "SGI Image: Unreadable"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        PutFile(Path("bad.rgb"), c.file);
        cImageLibImageInfo info{};
        EXPECT_EQ(SgiIdentify(&mInstance, Path("bad.rgb").c_str(), &info), -1);
        cReaderWarnings::Messages().clear();
        cRGBABlock image(2, 2);
        EXPECT_EQ(SgiLoad(&mInstance, Path("bad.rgb").c_str(), &image), -1);
        EXPECT_EQ(cReaderWarnings::Messages(), std::vector<std::string>{c.warning});
    }
    cReaderWarnings::Messages().clear();
    cRGBABlock image(2, 2);
    EXPECT_EQ(SgiLoad(&mInstance, Path("missing.rgb").c_str(), &image), -1);
    ASSERT_EQ(cReaderWarnings::Messages().size(), 1u);
    EXPECT_EQ(cReaderWarnings::Messages()[0].rfind("SGI Image: ", 0), 0u);

    // Run-length, 3 x 2, one channel: the bottom row's offset points past the end, the top row's packets run out.
    std::vector<uint8_t> file = SgiTestHeader(1, 2, 3, 2, 1);
    const uint32_t rows[2] = {100000, 512 + 16};
    for (uint32_t offset : rows)
        file.insert(file.end(), {uint8_t(offset >> 24), uint8_t(offset >> 16), uint8_t(offset >> 8), uint8_t(offset)});
    file.insert(file.end(), 8, 0);           // the length table, not used
    file.insert(file.end(), {0x83, 50, 60}); // a literal of three with one byte missing
    PutFile(Path("cut.rgb"), file);
    SetAlphaLoadMode(2);
    std::unique_ptr<cRGBABlock> read = Load(Path("cut.rgb"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->At(0, 0), (cRGBAPixel{50, 50, 50, 255}));
    EXPECT_EQ(read->At(1, 0), (cRGBAPixel{60, 60, 60, 255}));
    EXPECT_EQ(read->At(2, 0), (cRGBAPixel{0, 0, 0, 255}));
    EXPECT_EQ(read->At(0, 1), (cRGBAPixel{0, 0, 0, 255}));
}

// A packet longer than the row ends it: the next row's bytes are not taken, nor written past the image.
TEST_F(SgiFileTest, APacketPastTheRowsEndEndsTheRow) {
    std::vector<uint8_t> file = SgiTestHeader(1, 2, 2, 1, 1);
    file.insert(file.end(), {0, 0, 2, 8, 0, 0, 0, 3}); // start 520, length 3
    file.insert(file.end(), {0x05, 77, 0});           // a repeat of five in a row of two
    PutFile(Path("long.rgb"), file);
    SetAlphaLoadMode(2);
    std::unique_ptr<cRGBABlock> read = Load(Path("long.rgb"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->At(1, 0), (cRGBAPixel{77, 77, 77, 255}));
}

// Every save mode but 3 writes four channels; the options window's choice of verbatim storage makes the next save
// uncompressed.
TEST_F(SgiFileTest, TheAlphaSaveModeAndTheOptionsWindowChooseWhatIsWritten) {
    cRGBABlock image(3, 2);
    FillGradient(image);
    for (int32_t mode = 0; mode <= 5; ++mode) {
        SetAlphaSaveMode(mode);
        ASSERT_EQ(SgiSave(&mInstance, Path("mode.rgb").c_str(), &image, nullptr), 0);
        EXPECT_EQ(FileBytes(Path("mode.rgb"))[11], mode == 3 ? 3 : 4) << mode;
    }
    static int32_t shownChoices = 0;
    static std::string shownFirst;
    SetImageLibOptionsWindowHook([](const cImageLibOptionsWindow& window) {
        shownChoices = window.choiceCount;
        shownFirst = cNarrowText(window.choices[0]).View();
        EXPECT_EQ(window.titleText, 6900u);
        EXPECT_EQ(window.labelText, 6911u);
        EXPECT_EQ(*window.value, 1);
        *window.value = 0;
    });
    nBase::nUserInteraction::SetLocalizedTextHook([](uint32_t id) -> const cWString& {
        static const cWString verbatim(u"Uncompressed"), other;
        return id == 6913 ? verbatim : other;
    });
    GetSgiImageLibModule()->OptionsDialog(&mInstance);
    SetImageLibOptionsWindowHook(nullptr);
    nBase::nUserInteraction::SetLocalizedTextHook(nullptr);
    EXPECT_EQ(shownChoices, 2);
    EXPECT_EQ(shownFirst, "Uncompressed");
    SetAlphaSaveMode(3);
    ASSERT_EQ(SgiSave(&mInstance, Path("after.rgb").c_str(), &image, nullptr), 0);
    const std::vector<uint8_t> bytes = FileBytes(Path("after.rgb"));
    EXPECT_EQ(bytes[2], 0);
    EXPECT_EQ(bytes.size(), 512u + 3 * 2 * 3);
}

} // namespace
