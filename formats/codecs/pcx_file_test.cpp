#include "formats/codecs/pcx_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "formats/internal/codec_image_test_support.h"
#include "formats/internal/file_test_support.h"
#include "image/rgba_block.h"
#include "platform/testing/temp_folder.h"

namespace {

// A header of a width x height file with the given planes; bytes per line = width.
std::vector<uint8_t> PcxHeader(int32_t width, int32_t height, int32_t planes) {
    std::vector<uint8_t> out(128, 0);
    out[0] = 10;
    out[1] = 5;
    out[2] = 1;
    out[3] = 8;
    out[8] = uint8_t(width - 1);
    out[9] = uint8_t((width - 1) >> 8);
    out[10] = uint8_t(height - 1);
    out[11] = uint8_t((height - 1) >> 8);
    out[65] = uint8_t(planes);
    out[66] = uint8_t(width);
    out[67] = uint8_t(width >> 8);
    return out;
}

using PcxFileTest = cProbedReadTest<&ProbePCX, &ReadPCX, 8>;

// Our 3-, 4- and 1-plane files read back by us and by ImageMagick with the same pixels.
TEST_F(PcxFileTest, RoundTripsThroughOurReaderAndImageMagick) {
    // Large enough for the probe, which takes no file below 769 bytes.
    cRGBABlock opaque(33, 17);
    FillPattern(opaque, kOpaqueColours);
    // Premultiplied colours that survive the trip through straight alpha unchanged (each colour 0 or alpha).
    cRGBABlock translucent(29, 15);
    FillPattern(translucent, {{0, 0, 0, 0}, {0, 102, 0, 102}, {200, 0, 200, 200}, {255, 255, 255, 255}});
    ASSERT_EQ(WritePCX24(Path("24.pcx").c_str(), &opaque), 1);
    ASSERT_EQ(WritePCX32(Path("32.pcx").c_str(), &translucent), 1);
    std::vector<uint8_t> palette(256 * 4, 0);
    std::vector<uint8_t> indices;
    for (size_t i = 0; i < kOpaqueColours.size(); ++i) {
        palette[4 * i] = kOpaqueColours[i].b;
        palette[4 * i + 1] = kOpaqueColours[i].g;
        palette[4 * i + 2] = kOpaqueColours[i].r;
    }
    for (int32_t y = 0; y < opaque.Height(); ++y)
        for (int32_t x = 0; x < opaque.Width(); ++x)
            for (size_t i = 0; i < kOpaqueColours.size(); ++i)
                if (opaque.At(x, y) == kOpaqueColours[i])
                    indices.push_back(uint8_t(i));
    ASSERT_EQ(WritePCX8(Path("8.pcx").c_str(), indices.data(), opaque.Width(), opaque.Height(), palette.data()), 1);

    struct Case {
        const char* name;
        const cRGBABlock* image;
    } cases[] = {{"24.pcx", &opaque}, {"32.pcx", &translucent}, {"8.pcx", &opaque}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<cRGBABlock> read;
        ASSERT_TRUE(ReadBack(Path(c.name), read));
        EXPECT_EQ(LargestDifference(*c.image, *read), 0);
        EXPECT_EQ(LargestDifference(*c.image, ReadWithImageMagick(Path(c.name))), 0);
    }
    cRGBAPixel read[256];
    ASSERT_EQ(ReadPCXPalette(Path("8.pcx").c_str(), read), 256);
    EXPECT_EQ(read[3], kOpaqueColours[3]);
    EXPECT_EQ(ReadPCXPalette(Path("24.pcx").c_str(), read), 0);
}

// Files written by ImageMagick (true colour, with alpha, with a palette) read by us as ImageMagick reads them.
TEST_F(PcxFileTest, ReadsImageMagickFiles) {
    std::vector<cRGBAPixel> many;
    for (int32_t i = 0; i < 200; ++i)
        many.push_back({uint8_t(i), uint8_t(255 - i), uint8_t(i * 7), 255});
    // Each colour 0 or alpha, so that straight and premultiplied forms convert without rounding.
    std::vector<cRGBAPixel> translucent;
    for (int32_t i = 0; i < 50; ++i) {
        const uint8_t a = uint8_t(i * 5 + 5);
        translucent.push_back(i % 3 == 0   ? cRGBAPixel{a, a, a, a}
                              : i % 3 == 1 ? cRGBAPixel{0, 0, a, a}
                                           : cRGBAPixel{0, a, 0, a});
    }
    struct Case {
        const char* name;
        const std::vector<cRGBAPixel>* colours;
        std::vector<std::string> options;
    } cases[] = {
        {"im24.pcx", &many, {"-alpha", "off", "-type", "TrueColor"}},
        {"im32.pcx", &translucent, {"-type", "TrueColorAlpha"}},
        {"im8.pcx", &many, {"-alpha", "off", "-type", "Palette"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cRGBABlock source(37, 11);
        FillPattern(source, *c.colours);
        ASSERT_TRUE(WriteWithImageMagick(Straight(source), Path("source.rgba"), c.options, Path(c.name)));
        std::unique_ptr<cRGBABlock> read;
        std::string reason;
        ASSERT_TRUE(ReadBack(Path(c.name), read, &reason)) << reason;
        EXPECT_EQ(LargestDifference(*read, ReadWithImageMagick(Path(c.name))), 0);
        EXPECT_EQ(LargestDifference(source, *read), 0);
    }
}

// Bytes above 62 are written as runs of one; a 4-plane pixel of alpha 128 is premultiplied on reading.
TEST_F(PcxFileTest, CodesBytesAndAlphaAsTheFormatSays) {
    cRGBABlock image(1, 1);
    image.At(0, 0) = {62, 100, 0, 255}; // red 0, green 100, blue 62
    ASSERT_EQ(WritePCX24(Path("bytes.pcx").c_str(), &image), 1);
    const std::vector<uint8_t> bytes = FileBytes(Path("bytes.pcx"));
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 128, bytes.end()), (std::vector<uint8_t>{0, 193, 100, 62}));

    std::vector<uint8_t> file = PcxHeader(1, 1, 4);
    file.insert(file.end(), {193, 255, 0, 0, 128}); // red 255, green 0, blue 0, alpha 128
    file.resize(800, 0);
    PutFile(Path("alpha.pcx"), file);
    cRGBABlock read(1, 1);
    ASSERT_EQ(ReadPCX(Path("alpha.pcx").c_str(), &read), 0);
    EXPECT_EQ(read.At(0, 0), (cRGBAPixel{0, 0, 128, 128}));
}

// Damaged or unsupported files are refused with a reason; a run past the scan line is cut at its end.
TEST_F(PcxFileTest, RefusesDamagedFiles) {
    std::vector<uint8_t> truncated = PcxHeader(4, 4, 3);
    truncated.insert(truncated.end(), {196, 1, 196, 2, 196, 3});
    // Header and one coded row of four: shorter than a file with a palette block, too.
    std::vector<uint8_t> version4 = PcxHeader(2, 2, 3);
    version4[1] = 4;
    version4.resize(900, 0);
    std::vector<uint8_t> twoPlanes = PcxHeader(2, 2, 2);
    twoPlanes.resize(900, 0);
    std::vector<uint8_t> lyingSize = PcxHeader(4000, 4000, 3);
    lyingSize.resize(900, 0);
    std::vector<uint8_t> noPaletteMarker = PcxHeader(2, 2, 1);
    noPaletteMarker.resize(900, 0);
    std::vector<uint8_t> runsCut = PcxHeader(2, 1, 3);
    runsCut.insert(runsCut.end(), {200, 9}); // a run of 8 for a scan line of 6: the rest of the run is dropped
    runsCut.resize(900, 0);
    struct Case {
        const char* name;
        const std::vector<uint8_t>* bytes;
        bool probes;
        const char* reason; // null: read
    } cases[] = {
        {"rows cut short", &truncated, false, "end early"},
        {"version 4", &version4, false, "version 5"},
        {"two planes", &twoPlanes, false, "plane count"},
        {"declared size beyond what the file holds", &lyingSize, false, "holds"},
        {"palette without its marker", &noPaletteMarker, true, "marker"},
        {"a run past the scan line", &runsCut, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PutFile(Path("damaged.pcx"), *c.bytes);
        EXPECT_EQ(ProbePCX(Path("damaged.pcx").c_str(), nullptr, nullptr, nullptr), c.probes ? 0 : -1);
        cRGBABlock image(4, 4);
        std::string reason;
        EXPECT_EQ(ReadPCX(Path("damaged.pcx").c_str(), &image, &reason), c.reason != nullptr ? -1 : 0);
        if (c.reason != nullptr) {
            EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
        }
    }
    cRGBABlock image(2, 1);
    ASSERT_EQ(ReadPCX(Path("damaged.pcx").c_str(), &image), 0);
    EXPECT_EQ(image.At(1, 0), (cRGBAPixel{9, 9, 9, 255}));
}

// A failed save leaves the old file.
TEST_F(PcxFileTest, FailedSaveKeepsTheOldFile) {
    cRGBABlock image(3, 2);
    FillPattern(image, kOpaqueColours);
    ASSERT_EQ(WritePCX24(Path("keep.pcx").c_str(), &image), 1);
    const std::vector<uint8_t> before = FileBytes(Path("keep.pcx"));
    const cRGBABlock tooWide(70000, 1);
    EXPECT_EQ(WritePCX24(Path("keep.pcx").c_str(), &tooWide), 0);
    EXPECT_EQ(FileBytes(Path("keep.pcx")), before);
    EXPECT_EQ(WritePCX32(Path("no-folder/x.pcx").c_str(), &image), 0);
}

} // namespace
