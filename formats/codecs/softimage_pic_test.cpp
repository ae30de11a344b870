#include "formats/codecs/softimage_pic.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "config/product.h"
#include "formats/image_files.h"
#include "formats/internal/codec_image_test_support.h"
#include "formats/internal/file_test_support.h"
#include "formats/probe/alpha_modes.h"
#include "formats/probe/image_format_registry.h"
#include "foundation/internal/file_test_support.h"
#include "image/alpha_load_mode.h"
#include "image/rgba_block.h"
#include "platform/testing/temp_folder.h"

namespace {

// A PIC header of the size and magic, then the packets and the coded data.
std::vector<uint8_t> PicFile(int32_t width, int32_t height, const std::vector<uint8_t>& packetsAndData,
                             uint32_t magic = kPicMagic, uint16_t fields = 3) {
    std::vector<uint8_t> f(104, 0);
    for (int i = 0; i < 4; ++i)
        f[size_t(i)] = uint8_t(magic >> (24 - 8 * i));
    std::memcpy(&f[88], "PICT", 4);
    f[92] = uint8_t(width >> 8);
    f[93] = uint8_t(width);
    f[94] = uint8_t(height >> 8);
    f[95] = uint8_t(height);
    f[100] = uint8_t(fields >> 8);
    f[101] = uint8_t(fields);
    f.insert(f.end(), packetsAndData.begin(), packetsAndData.end());
    return f;
}

// The alpha modes in force while the object lives, and the previous ones again afterwards.
struct cPicAlphaModes {
    cPicAlphaModes(int32_t save, int32_t load) : save(SetAlphaSaveMode(save)), load(SetAlphaLoadMode(load)) {}
    ~cPicAlphaModes() {
        SetAlphaSaveMode(save);
        SetAlphaLoadMode(load);
    }
    int32_t save;
    int32_t load;
};

class SoftimagePicTest : public ::testing::Test {
protected:
    cTempFolder mFolder;
    std::string Path(const std::string& name) const { return mFolder / name; }
};

// The header and packets as written, with alpha and without (save mode 3); a row of one pixel codes as a literal
// group of one for the colour and for the alpha.
TEST_F(SoftimagePicTest, WritesTheHeaderPacketsAndLiteralGroups) {
    cRGBABlock image(1, 2);
    image.At(0, 0) = {30, 20, 10, 255};
    image.At(0, 1) = {0, 0, 100, 200};
    {
        cPicAlphaModes modes(2, 2);
        ASSERT_EQ(SaveSoftimagePic(Path("alpha.pic").c_str(), &image), 0);
    }
    const std::vector<uint8_t> f = FileBytes(Path("alpha.pic"));
    ASSERT_EQ(f.size(), 104u + 8u + 2u * 6u);
    EXPECT_EQ((std::vector<uint8_t>(f.begin(), f.begin() + 8)),
              (std::vector<uint8_t>{0x53, 0x80, 0xF6, 0x34, 0, 0, 0, 0}));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&f[8])), GetProductTitle());
    EXPECT_EQ(std::string(f.begin() + 88, f.begin() + 92), "PICT");
    EXPECT_EQ((std::vector<uint8_t>(f.begin() + 92, f.begin() + 104)),
              (std::vector<uint8_t>{0, 1, 0, 2, 0x3F, 0x80, 0, 0, 0, 3, 0, 0}));
    EXPECT_EQ((std::vector<uint8_t>(f.begin() + 104, f.begin() + 112)),
              (std::vector<uint8_t>{1, 8, 2, 0xE0, 0, 8, 2, 0x10}));
    // Row 0: colour 10, 20, 30 and alpha 255; row 1: straight red 127 (100 x 255 / 200) and alpha 200.
    EXPECT_EQ((std::vector<uint8_t>(f.begin() + 112, f.end())),
              (std::vector<uint8_t>{0, 10, 20, 30, 0, 255, 0, 127, 0, 0, 0, 200}));

    {
        cPicAlphaModes modes(3, 2);
        ASSERT_EQ(SaveSoftimagePic(Path("opaque.pic").c_str(), &image), 0);
    }
    const std::vector<uint8_t> o = FileBytes(Path("opaque.pic"));
    EXPECT_EQ((std::vector<uint8_t>(o.begin() + 104, o.end())),
              (std::vector<uint8_t>{0, 8, 2, 0xE0, 0, 10, 20, 30, 0, 100, 0, 0}));
    int32_t bits = 0;
    EXPECT_EQ(IsSoftimagePicFile(Path("opaque.pic").c_str(), nullptr, nullptr, &bits), 1);
    EXPECT_EQ(bits, 24);
    EXPECT_EQ(IsSoftimagePicFile(Path("alpha.pic").c_str(), nullptr, nullptr, &bits), 1);
    EXPECT_EQ(bits, 32);
    cRGBABlock read(1, 2);
    ASSERT_EQ(LoadSoftimagePic(Path("opaque.pic").c_str(), &read), 1);
    EXPECT_EQ(read.At(0, 1), (cRGBAPixel{0, 0, 100, 255}));
}

// Runs of at most 124 equal values (colour compared without alpha), literal groups up to a value equal to its
// successor; the count byte 128 is never written.
TEST_F(SoftimagePicTest, CodesRunsAndGroups) {
    cRGBABlock image(130, 1);
    for (int32_t x = 0; x < 125; ++x)
        image.At(x, 0) = {1, 2, 3, uint8_t(x < 100 ? 255 : 254)};
    image.At(125, 0) = {9, 9, 9, 255};
    image.At(126, 0) = {8, 8, 8, 255};
    image.At(127, 0) = {7, 7, 7, 255};
    image.At(128, 0) = {7, 7, 7, 255};
    image.At(129, 0) = {6, 6, 6, 255};
    cPicAlphaModes modes(0, 2);
    ASSERT_EQ(SaveSoftimagePic(Path("runs.pic").c_str(), &image), 0);
    const std::vector<uint8_t> f = FileBytes(Path("runs.pic"));
    const std::vector<uint8_t> expected = {
        // colour: 124 equal, then a group of the 125th and two others, a run of 2, a last lone value
        251, 3, 2, 1, 2, 3, 2, 1, 9, 9, 9, 8, 8, 8, 129, 7, 7, 7, 0, 6, 6, 6,
        // alpha: 100 of 255, 25 of 254, then 5 of 255
        227, 255, 152, 254, 132, 255};
    EXPECT_EQ(std::vector<uint8_t>(f.begin() + 112, f.end()), expected);
    cRGBABlock read(130, 1);
    ASSERT_EQ(LoadSoftimagePic(Path("runs.pic").c_str(), &read), 1);
    EXPECT_EQ(LargestDifference(image, read), 0);
}

// Round trips of opaque and translucent images with the alpha save modes that keep alpha and the one that drops it.
TEST_F(SoftimagePicTest, RoundTrips) {
    cRGBABlock opaque(41, 9);
    FillGradient(opaque);
    // Each colour 0 or alpha: straight and premultiplied forms convert without rounding.
    cRGBABlock translucent(23, 5);
    FillPattern(translucent, {{0, 0, 0, 0}, {0, 102, 0, 102}, {200, 0, 200, 200}, {255, 255, 255, 255}});
    struct Case {
        const char* name;
        const cRGBABlock* image;
        int32_t saveMode;
        bool alpha;
    } cases[] = {
        {"opaque, straight alpha", &opaque, 2, true},
        {"opaque, no alpha", &opaque, 3, false},
        {"translucent, straight alpha", &translucent, 2, true},
        {"translucent, no alpha", &translucent, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cPicAlphaModes modes(c.saveMode, 2);
        ASSERT_EQ(SaveSoftimagePic(Path("trip.dat").c_str(), c.image), 0);
        cImageFileInfo info;
        ASSERT_EQ(DetectImageFileFormat(PathOf(Path("trip.dat")), &info, true), kImageFormatSoftimage);
        std::unique_ptr<cRGBABlock> read(LoadImageFile(PathOf(Path("trip.dat"))));
        ASSERT_NE(read, nullptr);
        if (c.alpha) {
            EXPECT_EQ(LargestDifference(*c.image, *read), 0);
        } else {
            cRGBABlock expected = cRGBABlock::CopyConstruct(*c.image);
            for (int32_t y = 0; y < expected.Height(); ++y)
                for (int32_t x = 0; x < expected.Width(); ++x)
                    expected.At(x, y).a = 255;
            EXPECT_EQ(LargestDifference(expected, *read), 0);
        }
    }
}

// Files made by hand: a 16-bit run, runs and literal groups cut at the row's end, uncompressed packets, a second
// packet of other channels read and dropped, one field, and the files the reader refuses.
TEST_F(SoftimagePicTest, ReadsTheCodingsAndRefusesOthers) {
    // Width 310: a 16-bit run of 300 red, then a literal group of 12 (two past the row, read and dropped).
    std::vector<uint8_t> data = {0, 8, 2, 0xE0, 128, 0x01, 0x2C, 255, 0, 0, 11};
    for (uint8_t i = 0; i < 12; ++i)
        data.insert(data.end(), {0, i, 0});
    // Row 2: a 16-bit run of 400 blue, cut at 310.
    data.insert(data.end(), {128, 0x01, 0x90, 0, 0, 255});
    PutFile(Path("runs.pic"), PicFile(310, 2, data, kPicMagic + 18, 1));
    cRGBABlock image(310, 2);
    ASSERT_EQ(LoadSoftimagePic(Path("runs.pic").c_str(), &image), 1);
    EXPECT_EQ(image.At(299, 0), (cRGBAPixel{0, 0, 255, 255}));
    EXPECT_EQ(image.At(309, 0), (cRGBAPixel{0, 9, 0, 255}));
    EXPECT_EQ(image.At(309, 1), (cRGBAPixel{255, 0, 0, 255}));

    // Uncompressed colour and a chained packet of red and green (two bytes a value), read and dropped.
    PutFile(Path("other.pic"), PicFile(2, 1, {1, 8, 0, 0xE0, 0, 8, 0, 0xC0, 1, 2, 3, 4, 5, 6, 9, 9, 9, 9}));
    cRGBABlock two(2, 1);
    int32_t bits = 0;
    ASSERT_EQ(IsSoftimagePicFile(Path("other.pic").c_str(), nullptr, nullptr, &bits), 1);
    EXPECT_EQ(bits, 24);
    ASSERT_EQ(LoadSoftimagePic(Path("other.pic").c_str(), &two), 1);
    EXPECT_EQ(two.At(1, 0), (cRGBAPixel{6, 5, 4, 255}));

    // Rows cut short: the first row stays, the result says the picture is incomplete.
    PutFile(Path("cut.pic"), PicFile(2, 2, {0, 8, 0, 0xE0, 1, 2, 3, 4, 5, 6, 7}));
    cRGBABlock cut(2, 2);
    cut.At(1, 1) = {9, 9, 9, 9};
    EXPECT_EQ(LoadSoftimagePic(Path("cut.pic").c_str(), &cut), 0);
    EXPECT_EQ(cut.At(0, 0), (cRGBAPixel{3, 2, 1, 255}));
    EXPECT_EQ(cut.At(1, 1), (cRGBAPixel{9, 9, 9, 9}));

    std::vector<uint8_t> shortHeader = PicFile(1, 1, {0, 8, 2, 0xE0, 0, 1, 2, 3});
    shortHeader.resize(100);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } refused[] = {
        {"magic past the range", PicFile(1, 1, {0, 8, 2, 0xE0, 0, 1, 2, 3}, kPicMagic + 19)},
        {"magic below the range", PicFile(1, 1, {0, 8, 2, 0xE0, 0, 1, 2, 3}, kPicMagic - 1)},
        {"pure run-length colour", PicFile(1, 1, {0, 8, 1, 0xE0, 1, 1, 2, 3})},
        {"16-bit colour", PicFile(1, 1, {0, 16, 2, 0xE0, 0, 1, 2, 3})},
        {"colour with alpha in one packet", PicFile(1, 1, {0, 8, 2, 0xF0, 0, 1, 2, 3, 4})},
        {"pure run-length alpha", PicFile(1, 1, {1, 8, 2, 0xE0, 0, 8, 1, 0x10, 0, 1, 2, 3, 1, 9})},
        {"header cut short", shortHeader},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        PutFile(Path("refused.pic"), c.bytes);
        cRGBABlock one(1, 1);
        EXPECT_EQ(IsSoftimagePicFile(Path("refused.pic").c_str(), nullptr, nullptr, nullptr), 0);
        EXPECT_EQ(LoadSoftimagePic(Path("refused.pic").c_str(), &one), 0);
        cImageFileInfo info;
        EXPECT_EQ(DetectImageFileFormat(PathOf(Path("refused.pic")), &info, true), kImageFormatUnknown);
    }
    // A header that declares more rows than the file could hold.
    PutFile(Path("huge.pic"), PicFile(30000, 30000, {0, 8, 2, 0xE0, 0, 1, 2, 3}));
    cImageFileInfo info;
    EXPECT_EQ(DetectImageFileFormat(PathOf(Path("huge.pic")), &info, true), kImageFormatUnknown);
}

} // namespace
