// The palette kinds of the BMP and PCX save modes write 8-bit files with a reduced palette, which ImageMagick reads
// with the pixels our own readers give.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "formats/codecs/bmp_file.h"
#include "formats/codecs/pcx_file.h"
#include "formats/image_files.h"
#include "formats/internal/codec_image_test_support.h"
#include "formats/internal/file_test_support.h"
#include "formats/palette_reduction.h"
#include "foundation/file_path.h"
#include "image/rgba_block.h"
#include "platform/testing/temp_folder.h"

namespace {

cRGBAPixel gUserTable[256];

const cRGBAPixel* UserTable() {
    return gUserTable;
}

class PalettedSaveTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterDocumentFileFormats(); }
    void TearDown() override {
        ExchangeSaveModeText(u"png");
        SetCurrentPaletteHook(nullptr);
    }

    // Saves the image in the mode; the file's bytes, and our reader's image of it.
    std::vector<uint8_t> Save(const char16_t* mode, const cRGBABlock& image, const std::string& name,
                              std::unique_ptr<cRGBABlock>& read) {
        ExchangeSaveModeText(mode);
        cFilePath path = PathOf(mFolder / name);
        EXPECT_EQ(SaveImageInCurrentFormat(path, image), 0) << name;
        int32_t width = 0, height = 0;
        const bool bmp = name.ends_with(".bmp");
        read = std::make_unique<cRGBABlock>(1, 1);
        const std::string file = mFolder / name;
        const int32_t probed =
            bmp ? ProbeBMP(file.c_str(), &width, &height, nullptr) : ProbePCX(file.c_str(), &width, &height, nullptr);
        if (probed == 0 && read->Resize(width, height)) {
            EXPECT_EQ(bmp ? ReadBMP(file.c_str(), read.get()) : ReadPCX(file.c_str(), read.get()), 0) << name;
        }
        return FileBytes(file);
    }

    cTempFolder mFolder;
};

int32_t DistinctColours(const cRGBABlock& image) {
    std::vector<uint32_t> seen;
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x) {
            const cRGBAPixel p = image.At(x, y);
            const uint32_t word = uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b;
            if (std::find(seen.begin(), seen.end(), word) == seen.end())
                seen.push_back(word);
        }
    return int32_t(seen.size());
}

// Per format and palette kind: the file is 8-bit, our reader and ImageMagick give the same pixels, the colour count
// holds, and a picture of few colours comes back with its colours.
TEST_F(PalettedSaveTest, WritesEightBitFilesThatImageMagickReadsAlike) {
    cRGBABlock gradient(37, 23);
    FillGradient(gradient);
    cRGBABlock few(19, 9);
    FillPattern(few, kOpaqueColours);

    struct cCase {
        const char16_t* mode;
        const cRGBABlock* image;
        const char* name;
        int32_t maxColours;
        int32_t tolerance; // the histogram keeps 6 bits a channel: a few colours come back within 2
    };
    const cCase cases[] = {
        {u"bmp local 256", &few, "few.bmp", 256, 2},
        {u"bmp global nodither 16", &gradient, "g16.bmp", 16, 96},
        {u"bmp quant dither 64", &gradient, "g64.bmp", 64, 96},
        {u"pcx local 256", &few, "few.pcx", 256, 2},
        {u"pcx local dither 32", &gradient, "g32.pcx", 32, 96},
        {u"pcx fix nodither 16", &gradient, "g16.pcx", 16, 96},
    };
    for (const cCase& c : cases) {
        std::unique_ptr<cRGBABlock> read;
        const std::vector<uint8_t> bytes = Save(c.mode, *c.image, c.name, read);
        ASSERT_GT(bytes.size(), 128u) << c.name;
        if (std::string(c.name).ends_with(".bmp")) {
            EXPECT_EQ(bytes[28], 8) << c.name;
            EXPECT_EQ(bytes[10] | bytes[11] << 8, 1078) << c.name;
        } else {
            EXPECT_EQ(bytes[65], 1) << c.name;
            EXPECT_EQ(bytes[bytes.size() - 769], 12) << c.name;
        }
        EXPECT_EQ(LargestDifference(*read, ReadWithImageMagick(mFolder / c.name)), 0) << c.name;
        EXPECT_LE(DistinctColours(*read), c.maxColours) << c.name;
        EXPECT_LE(LargestDifference(*read, *c.image), c.tolerance) << c.name;
    }
}

// The "user" kind maps onto the colour panels' table; without a table it computes one from the picture. The 24-bit
// kind still writes 24 bits.
TEST_F(PalettedSaveTest, UserKindUsesTheColourPanelsTable) {
    cRGBABlock gradient(16, 16);
    FillGradient(gradient);
    for (int32_t i = 0; i < 256; ++i)
        gUserTable[i] = {uint8_t(i < 128 ? 0 : 255), uint8_t(i < 128 ? 0 : 255), uint8_t(i < 128 ? 0 : 255), 255};
    SetCurrentPaletteHook(&UserTable);
    std::unique_ptr<cRGBABlock> read;
    Save(u"bmp user nodither 256", gradient, "user.bmp", read);
    EXPECT_EQ(DistinctColours(*read), 2);
    EXPECT_EQ(LargestDifference(*read, ReadWithImageMagick(mFolder / "user.bmp")), 0);

    SetCurrentPaletteHook(nullptr);
    Save(u"bmp user nodither 256", gradient, "computed.bmp", read);
    EXPECT_GT(DistinctColours(*read), 2);

    const std::vector<uint8_t> bytes = Save(u"bmp", gradient, "deep.bmp", read);
    EXPECT_EQ(bytes[28], 24);
    EXPECT_EQ(LargestDifference(*read, gradient), 0);
}

} // namespace
