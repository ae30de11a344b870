#include "formats/codecs/vpb_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "formats/image_files.h"
#include "formats/internal/codec_image_test_support.h"
#include "formats/internal/file_test_support.h"
#include "formats/probe/alpha_modes.h"
#include "formats/probe/image_format_registry.h"
#include "formats/savers/builtin_savers.h"
#include "formats/savers/saver_mode.h"
#include "formats/savers/saver_registry.h"
#include "foundation/file_path.h"
#include "image/rgba_block.h"
#include "platform/testing/temp_folder.h"
#include "platform/wide_text.h"

namespace {

uint32_t VpbTestBig(const std::vector<uint8_t>& b, size_t at, int32_t bytes) {
    uint32_t value = 0;
    for (int32_t i = 0; i < bytes; ++i)
        value = value << 8 | b[at + size_t(i)];
    return value;
}

// Colours plain over each pixel pair; the unpaired last pixel of an odd row takes the colour of the pair before it,
// whose colour difference it shares.
void FillVpbPairs(cRGBABlock& image, const std::vector<cRGBAPixel>& colours) {
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x)
            image.At(x, y) = colours[size_t((std::min(x, (image.Width() - 2) | 1) / 2 + y) % colours.size())];
}

class VpbFileTest : public ::testing::Test {
protected:
    cTempFolder mFolder;
    std::string Path(const std::string& name) const { return mFolder / name; }

    // Reads the file as the program does: its size, then the picture.
    std::unique_ptr<cRGBABlock> ReadBack(const std::string& path, std::string* reason = nullptr) {
        int32_t width = 0, height = 0;
        if (VpbReadInfo(path.c_str(), &width, &height) != 0)
            return nullptr;
        auto image = std::make_unique<cRGBABlock>(width, height);
        return VpbLoad(path.c_str(), image.get(), reason) == 0 ? std::move(image) : nullptr;
    }
};

// The records, the descriptors, the padding and the regions of a 720 x 576 picture, with and without a key.
TEST_F(VpbFileTest, TheHeaderRecordsAndRegionsAreWhereTheFormatPutsThem) {
    cRGBABlock image(720, 576);
    FillGradient(image);
    for (const bool key : {false, true}) {
        const std::string path = Path(key ? "Keyed.vpb" : "Plain Name.vpb");
        ASSERT_TRUE(key ? VpbSaveWithKey(path.c_str(), image) : VpbSave(path.c_str(), image));
        const std::vector<uint8_t> b = FileBytes(path);
        const size_t region = 2 * 720 * 576;
        ASSERT_EQ(b.size(), 2048 + region * (key ? 2 : 1));
        const std::string name = key ? "Keyed" : "Plain Name";
        std::vector<uint8_t> expected = {3, 0, 7, 'P', 'i', 'c', 't', 'u', 'r', 'e', 4, 1, 4};
        const uint32_t dataSize = uint32_t(b.size() - 1024);
        expected.insert(expected.end(),
                        {uint8_t(dataSize >> 24), uint8_t(dataSize >> 16), uint8_t(dataSize >> 8), uint8_t(dataSize)});
        expected.insert(expected.end(), {152, 1, 16});
        expected.insert(expected.end(), 16, 0);
        expected.insert(expected.end(), {2, 0, uint8_t(name.size())});
        expected.insert(expected.end(), name.begin(), name.end());
        for (const uint8_t tag : {11, 10}) {
            expected.insert(expected.end(), {tag, 0, 17});
            const char* saved = "Saved by Corvana";
            expected.insert(expected.end(), saved, saved + 17);
        }
        expected.insert(expected.end(), {16, 1, uint8_t(key ? 40 : 20)});
        const std::vector<uint8_t> colour = {0,    16,   0, 0, 0x02, 0xD0, 0x02, 0x40, 0x08, 0x70,
                                             0x09, 0x00, 0, 0, 4,    0,    0,    0x0C, 0xA8, 0};
        expected.insert(expected.end(), colour.begin(), colour.end());
        if (key) {
            const uint32_t offset = uint32_t(region + 1024);
            expected.insert(expected.end(), {0,
                                             17,
                                             0,
                                             0,
                                             0x02,
                                             0xD0,
                                             0x02,
                                             0x40,
                                             0x08,
                                             0x70,
                                             0x09,
                                             0x00,
                                             uint8_t(offset >> 24),
                                             uint8_t(offset >> 16),
                                             uint8_t(offset >> 8),
                                             uint8_t(offset),
                                             0,
                                             0x0C,
                                             0xA8,
                                             0});
        }
        expected.insert(expected.end(), {13, 1, 4, 0, 0, 0, 0});
        ASSERT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + long(expected.size())), expected) << name;
        for (size_t i = expected.size(); i < 1024; ++i)
            ASSERT_EQ(b[i], 0xFF) << i;
        for (size_t i = 1024; i < 2048; ++i)
            ASSERT_EQ(b[i], 0) << i;
        if (key) {
            EXPECT_EQ(VpbTestBig(b, 13, 4), 4u * 720 * 576 + 1024);
            // The key region: 0, alpha per pixel.
            EXPECT_EQ(b[2048 + region], 0);
            EXPECT_EQ(b[2048 + region + 1], 255);
        }
    }
}

// The colour coding of single pixels, and a name longer than a record holds.
TEST_F(VpbFileTest, PixelsAreCodedAsStudioRangeLumaAndColourDifferences) {
    cRGBABlock image(4, 1);
    image.At(0, 0) = {255, 255, 255, 255}; // white
    image.At(1, 0) = {0, 0, 0, 0};         // transparent: black
    image.At(2, 0) = {0, 0, 255, 255};     // red
    image.At(3, 0) = {0, 0, 100, 128};     // half-transparent red, made straight first
    const std::string longName(200, 'n');
    const std::string path = Path(longName + ".vpb");
    ASSERT_TRUE(VpbSave(Path("coded.vpb").c_str(), image, path.c_str()));
    const std::vector<uint8_t> b = FileBytes(Path("coded.vpb"));
    ASSERT_EQ(b.size(), 2048u + 8);
    // White: Cb 128, Y 235; transparent as black: Cr 128, Y 16; red: Cb from red, Y of red; the straight red
    // 100 * 255 / 128 = 199 studio 186: Cr and Y from it.
    const int32_t red = 16 + 219, straightRed = 16 + int32_t(199 * 219.0 / 255.0);
    const std::vector<uint8_t> expected = {128,
                                           235,
                                           128,
                                           16,
                                           uint8_t(((-44 * red + 131 * 16 - 87 * 16) >> 8) + 128),
                                           uint8_t((150 * 16 + 77 * red + 29 * 16) >> 8),
                                           uint8_t(((131 * straightRed - 110 * 16 - 21 * 16) >> 8) + 128),
                                           uint8_t((150 * 16 + 77 * straightRed + 29 * 16) >> 8)};
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 2048, b.end()), expected);
    // The name record holds the first 127 bytes of the file name.
    size_t at = 0;
    while (at + 3 <= 1024 && b[at] != 2)
        at += 3 + b[at + 2];
    ASSERT_LT(at, 1024u);
    EXPECT_EQ(b[at + 2], 127);
    EXPECT_EQ(std::string(b.begin() + long(at) + 3, b.begin() + long(at) + 3 + 127), longName.substr(0, 127));

    // White loads back as white, opaque.
    const std::unique_ptr<cRGBABlock> back = ReadBack(Path("coded.vpb"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->At(0, 0), (cRGBAPixel{255, 255, 255, 255}));
    EXPECT_EQ(back->At(1, 0), (cRGBAPixel{0, 0, 0, 255}));
}

// Colour only and colour with key, even and odd widths: the picture comes back as written, within the rounding of
// the 4:2:2 coding (colours of the pattern are plain in runs of two pixels, so each pair shares its colour).
TEST_F(VpbFileTest, PicturesRoundTripWithAndWithoutKey) {
    const std::vector<cRGBAPixel> colours = {
        {255, 255, 255, 255}, {0, 0, 0, 255}, {40, 160, 220, 255}, {200, 30, 90, 255}};
    for (const int32_t width : {16, 15}) {
        cRGBABlock image(width, 9);
        FillVpbPairs(image, colours);
        cRGBABlock keyed(width, 9);
        cRGBABlock::CopyPixelsTo(&image, &keyed);
        // Premultiplied colours with alphas that keep them exact: alpha 255 or 0 per pixel pair, and grey 128.
        for (int32_t x = 0; x + 3 < width; x += 4) {
            keyed.At(x, 2) = keyed.At(x + 1, 2) = {0, 0, 0, 0};
            keyed.At(x, 4) = keyed.At(x + 1, 4) = {128, 128, 128, 128};
        }
        const std::string plain = Path("plain" + std::to_string(width) + ".vpb");
        const std::string key = Path("key" + std::to_string(width) + ".vpb");
        ASSERT_TRUE(VpbSave(plain.c_str(), image));
        ASSERT_TRUE(VpbSaveWithKey(key.c_str(), keyed));
        EXPECT_EQ(FileBytes(plain).size(), 2048u + 2 * size_t(width) * 9);
        const std::unique_ptr<cRGBABlock> plainBack = ReadBack(plain);
        const std::unique_ptr<cRGBABlock> keyBack = ReadBack(key);
        ASSERT_TRUE(plainBack && keyBack) << width;
        EXPECT_LE(LargestDifference(*plainBack, image), 4) << width;
        EXPECT_LE(LargestDifference(*keyBack, keyed), 4) << width;
    }
}

// Record walks the reader takes and refuses, and regions that lie beyond the data held.
TEST_F(VpbFileTest, TheRecordWalkRefusesWhatIsNotAPicture) {
    cRGBABlock image(6, 4);
    FillVpbPairs(image, kOpaqueColours);
    ASSERT_TRUE(VpbSaveWithKey(Path("good.vpb").c_str(), image));
    const std::vector<uint8_t> good = FileBytes(Path("good.vpb"));
    struct Case {
        const char* name;
        void (*change)(std::vector<uint8_t>&);
        bool read;
    } cases[] = {
        {"as written", [](std::vector<uint8_t>&) {}, true},
        {"Cutout", [](std::vector<uint8_t>& b) { std::memcpy(&b[3], "Cutout!", 7); }, true},
        {"Stencil", [](std::vector<uint8_t>& b) { std::memcpy(&b[3], "Stencil", 7); }, true},
        {"another text", [](std::vector<uint8_t>& b) { std::memcpy(&b[3], "Picnics", 7); }, false},
        {"tag 3 with a second byte", [](std::vector<uint8_t>& b) { b[1] = 1; }, false},
        {"tag 4 without its 1", [](std::vector<uint8_t>& b) { b[11] = 0; }, false},
        {"an unknown tag", [](std::vector<uint8_t>& b) { b[10] = 77; }, false},
        {"no region record", [](std::vector<uint8_t>& b) { b.resize(40); }, false},
        {"a region cut short", [](std::vector<uint8_t>& b) { b.resize(b.size() - 1); }, false},
        {"a region offset past the end",
         [](std::vector<uint8_t>& b) {
             size_t at = 0;
             while (b[at] != 16)
                 at += 3 + b[at + 2];
             b[at + 3 + 12] = 0x7F;
         },
         false},
        {"an empty file", [](std::vector<uint8_t>& b) { b.clear(); }, false},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        c.change(bytes);
        ASSERT_NO_FATAL_FAILURE(PutFile(Path("case.vpb"), bytes));
        std::string reason;
        const std::unique_ptr<cRGBABlock> back = ReadBack(Path("case.vpb"), &reason);
        EXPECT_EQ(back != nullptr, c.read) << c.name;
        if (back) {
            EXPECT_LE(LargestDifference(*back, image), 6) << c.name;
        }
        // Loading into an image of its own size refuses the same files, with a reason.
        cRGBABlock into(6, 4);
        const int32_t loaded = VpbLoad(Path("case.vpb").c_str(), &into, &reason);
        EXPECT_EQ(loaded == 0, c.read) << c.name;
        if (loaded != 0) {
            EXPECT_FALSE(reason.empty()) << c.name;
        }
    }
    // The size is the largest of the regions': a key region larger than the colour region widens it.
    std::vector<uint8_t> wider = good;
    size_t at = 0;
    while (wider[at] != 16)
        at += 3 + wider[at + 2];
    wider[at + 3 + 20 + 7] = 2; // key region height 2 (of 4)
    wider[at + 3 + 20 + 5] = 3; // key region width 3: both inside the file
    wider[at + 3 + 5] = 5;      // colour region width 5
    ASSERT_NO_FATAL_FAILURE(PutFile(Path("sizes.vpb"), wider));
    int32_t width = 0, height = 0;
    ASSERT_EQ(VpbReadInfo(Path("sizes.vpb").c_str(), &width, &height), 0);
    EXPECT_EQ(width, 5);
    EXPECT_EQ(height, 4);
}

// The format is recognised by the detector and opened and saved through the program's paths: the image loader, the
// saver of id 14 by its Mode (colour only, or colour and key from the prepared copy) and the "vpb" image writer.
TEST_F(VpbFileTest, TheDetectorAndTheSaverUseTheFormat) {
    cRGBABlock image(10, 6);
    FillGradient(image);
    image.At(1, 1) = {0, 0, 0, 0};
    std::unique_ptr<cFileFormatSaver> saver(CreateSaver(kSaverIdVPB));
    ASSERT_TRUE(saver);
    EXPECT_TRUE(SaverHasWriter(kSaverIdVPB));
    cSaverMode& options = *saver->GetOptions();
    const int32_t oldMode = options.GetMode();
    // The saver sets the program's alpha save mode from its options.
    const int32_t oldAlphaSaveMode = GetAlphaSaveMode();
    for (const int32_t mode : {cSaverMode::kModeRGB, cSaverMode::kModeRGBA}) {
        options.SetMode(mode);
        saver->SetOutputPath(MultiByteToWString(Path("saved.png").c_str(), 1));
        ASSERT_TRUE(saver->SaveImage(image, 1.0)) << mode;
        const std::vector<uint8_t> bytes = FileBytes(Path("saved.vpb"));
        const bool keyed = mode == cSaverMode::kModeRGBA;
        EXPECT_EQ(bytes.size(), 2048u + 120 * (keyed ? 2 : 1)) << mode;
        // Named after the target, not the temporary file it was written to.
        size_t at = 0;
        while (at + 3 <= 1024 && bytes[at] != 2)
            at += 3 + bytes[at + 2];
        ASSERT_LT(at, 1024u);
        EXPECT_EQ(std::string(bytes.begin() + long(at) + 3, bytes.begin() + long(at) + 3 + bytes[at + 2]), "saved");
        cImageFileInfo info;
        EXPECT_EQ(DetectImageFileFormat(PathOf(Path("saved.vpb")), &info, true), kImageFormatVpb);
        EXPECT_EQ(info.width, 10);
        EXPECT_EQ(info.height, 6);
        std::unique_ptr<cRGBABlock> loaded(LoadImageFile(PathOf(Path("saved.vpb"))));
        ASSERT_TRUE(loaded) << mode;
        EXPECT_EQ(loaded->At(1, 1).a, keyed ? 0 : 255) << mode;
    }
    options.SetMode(oldMode);
    SetAlphaSaveMode(oldAlphaSaveMode);
    const cImageFormatWriter* writer = FindImageFormatWriter(kImageFormatVpb);
    ASSERT_NE(writer, nullptr);
    EXPECT_STREQ(writer->word, "vpb");
}

} // namespace
