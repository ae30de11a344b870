#include "formats/codecs/sixrn_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "formats/image_files.h"
#include "formats/internal/codec_image_test_support.h"
#include "formats/internal/file_test_support.h"
#include "formats/internal/warning_test_support.h"
#include "formats/probe/image_format_registry.h"
#include "foundation/internal/file_test_support.h"
#include "image/rgba_block.h"
#include "platform/testing/temp_folder.h"

namespace {

// A 6RN header of the size with the given magic and version, then the records.
std::vector<uint8_t> SixrnFile(int32_t width, int32_t height, const std::vector<uint8_t>& records,
                               std::vector<uint8_t> magic = {0x00, 0x00, 0xE8, 0x80}, int16_t version = 2) {
    std::vector<uint8_t> f(1024, 0);
    std::memcpy(f.data(), magic.data(), 4);
    f[4] = uint8_t(uint16_t(version) >> 8);
    f[5] = uint8_t(version);
    f[160] = uint8_t(height >> 8);
    f[161] = uint8_t(height);
    f[162] = uint8_t(width >> 8);
    f[163] = uint8_t(width);
    f.insert(f.end(), records.begin(), records.end());
    return f;
}

// One record: red, green, blue, alpha and the little-endian count.
std::vector<uint8_t> SixrnRecord(uint8_t r, uint8_t g, uint8_t b, uint8_t a, uint16_t count) {
    return {r, g, b, a, uint8_t(count), uint8_t(count >> 8)};
}

class SixrnFileTest : public ::testing::Test {
protected:
    cTempFolder mFolder;
    std::string Path(const std::string& name) const { return mFolder / name; }
};

// The header's bytes, one record for a plain row, one record per pixel for a row of alternating colours.
TEST_F(SixrnFileTest, WritesTheHeaderAndOneRecordPerRun) {
    cRGBABlock image(640, 2);
    for (int32_t x = 0; x < 640; ++x) {
        image.At(x, 0) = {30, 20, 10, 255};
        image.At(x, 1) = x % 2 == 0 ? cRGBAPixel{1, 2, 3, 255} : cRGBAPixel{0, 0, 0, 0};
    }
    ASSERT_EQ(Write6RN(Path("rows.6rn").c_str(), &image), 0);
    const std::vector<uint8_t> f = FileBytes(Path("rows.6rn"));
    ASSERT_EQ(f.size(), 1024u + 6u + 6u * 640u);
    EXPECT_EQ((std::vector<uint8_t>(f.begin(), f.begin() + 6)), (std::vector<uint8_t>{0, 0, 0xE8, 0x80, 0, 2}));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&f[6])), "Corvana -- 6rn output");
    EXPECT_EQ(f[27], 0);
    EXPECT_EQ((std::vector<uint8_t>(f.begin() + 160, f.begin() + 170)),
              (std::vector<uint8_t>{0, 2, 0x02, 0x80, 0, 0, 0, 0, 0, 11}));
    EXPECT_EQ(std::vector<uint8_t>(f.begin() + 1024, f.begin() + 1030), SixrnRecord(10, 20, 30, 255, 640));
    EXPECT_EQ(std::vector<uint8_t>(f.begin() + 1030, f.begin() + 1036), SixrnRecord(3, 2, 1, 255, 1));
    EXPECT_EQ(std::vector<uint8_t>(f.begin() + 1036, f.begin() + 1042), SixrnRecord(0, 0, 0, 0, 1));
}

// Round trips: opaque and fully transparent pixels come back; a semi-transparent one is premultiplied once more,
// since the writer stores the premultiplied pixels and the reader premultiplies what it reads. Rows wider than the
// writer's buffer holds are written whole.
TEST_F(SixrnFileTest, RoundTrips) {
    cRGBABlock opaque(33, 7);
    FillGradient(opaque);
    cRGBABlock clear(5, 2);
    FillPattern(clear, {{0, 0, 0, 0}, {9, 8, 7, 255}});
    cRGBABlock wide(20000, 2);
    FillPattern(wide, kOpaqueColours);
    for (const auto& [name, image] : {std::pair{"opaque.6rn", &opaque}, {"clear.6rn", &clear}, {"wide.6rn", &wide}}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(Write6RN(Path(name).c_str(), image), 0);
        cImageFileInfo info;
        ASSERT_EQ(DetectImageFileFormat(PathOf(Path(name)), &info, true), kImageFormat6RN);
        std::unique_ptr<cRGBABlock> read(LoadImageFile(PathOf(Path(name))));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(LargestDifference(*image, *read), 0);
    }
    cRGBABlock half(1, 1);
    half.At(0, 0) = {0, 64, 128, 128};
    ASSERT_EQ(Write6RN(Path("half.6rn").c_str(), &half), 0);
    cRGBABlock read(1, 1);
    ASSERT_EQ(Read6RN(Path("half.6rn").c_str(), &read), 0);
    EXPECT_EQ(read.At(0, 0), (cRGBAPixel{0, 32, 64, 128}));
}

// The probe takes either magic and versions below 3; the file's extension does not matter.
TEST_F(SixrnFileTest, TheProbeTakesBothMagicsAndVersionsBelowThree) {
    const std::vector<uint8_t> record = SixrnRecord(1, 2, 3, 255, 2);
    struct Case {
        std::vector<uint8_t> magic;
        int16_t version;
        bool taken;
    } cases[] = {
        {{0x00, 0x02, 0x81, 0x68}, 0, true},  {{0x00, 0x02, 0x81, 0x68}, 1, true},
        {{0x00, 0x02, 0x81, 0x68}, 2, true},  {{0x00, 0x02, 0x81, 0x68}, 3, false},
        {{0x00, 0x00, 0xE8, 0x80}, -5, true}, {{0x00, 0x00, 0xE8, 0x81}, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        PutFile(Path("probe.dat"), SixrnFile(2, 1, record, c.magic, c.version));
        int32_t width = 0, height = 0;
        EXPECT_EQ(Probe6RN(Path("probe.dat").c_str(), &width, &height), c.taken ? 0 : -1);
        cImageFileInfo info;
        EXPECT_EQ(DetectImageFileFormat(PathOf(Path("probe.dat")), &info, true),
                  c.taken ? kImageFormat6RN : kImageFormatUnknown);
        if (c.taken) {
            EXPECT_EQ(width, 2);
            EXPECT_EQ(height, 1);
        }
    }
    // A header cut short, and a negative size, which the probe reports as it is and the detector refuses.
    PutFile(Path("short.6rn"), std::vector<uint8_t>(1000, 0));
    EXPECT_EQ(Probe6RN(Path("short.6rn").c_str(), nullptr, nullptr), -1);
    PutFile(Path("negative.6rn"), SixrnFile(-2, 1, record));
    int32_t width = 0;
    EXPECT_EQ(Probe6RN(Path("negative.6rn").c_str(), &width, nullptr), 0);
    EXPECT_EQ(width, -2);
    cImageFileInfo info;
    EXPECT_EQ(DetectImageFileFormat(PathOf(Path("negative.6rn")), &info, true), kImageFormatUnknown);
    // Rows the file cannot hold.
    PutFile(Path("huge.6rn"), SixrnFile(30000, 30000, record));
    EXPECT_EQ(DetectImageFileFormat(PathOf(Path("huge.6rn")), &info, true), kImageFormatUnknown);
}

// A file wider than the image fills every row and drops the rest; a run past the end of its row is cut there; a file
// that ends early leaves the rows it does not complete.
TEST_F(SixrnFileTest, ReadsWhatFitsAndStopsAtTheEnd) {
    std::vector<uint8_t> records;
    for (uint8_t y = 0; y < 3; ++y) {
        const auto first = SixrnRecord(y, 0, 0, 255, 2);
        const auto rest = SixrnRecord(0, y, 0, 255, 101);
        records.insert(records.end(), first.begin(), first.end());
        records.insert(records.end(), rest.begin(), rest.end());
    }
    PutFile(Path("wider.6rn"), SixrnFile(103, 3, records));
    cRGBABlock image(3, 3);
    ASSERT_EQ(Read6RN(Path("wider.6rn").c_str(), &image), 0);
    for (int32_t y = 0; y < 3; ++y) {
        EXPECT_EQ(image.At(1, y), (cRGBAPixel{0, 0, uint8_t(y), 255}));
        EXPECT_EQ(image.At(2, y), (cRGBAPixel{0, uint8_t(y), 0, 255}));
    }

    // Width 2: a run of 5 covers the first row only.
    std::vector<uint8_t> cut = SixrnRecord(7, 7, 7, 255, 5);
    const auto second = SixrnRecord(1, 1, 1, 255, 2);
    cut.insert(cut.end(), second.begin(), second.end());
    // The third row's record ends early.
    cut.insert(cut.end(), {5, 5, 5});
    PutFile(Path("cut.6rn"), SixrnFile(2, 3, cut));
    cRGBABlock rows(2, 3);
    rows.At(0, 2) = {4, 4, 4, 4};
    ASSERT_EQ(Read6RN(Path("cut.6rn").c_str(), &rows), 0);
    EXPECT_EQ(rows.At(1, 0), (cRGBAPixel{7, 7, 7, 255}));
    EXPECT_EQ(rows.At(1, 1), (cRGBAPixel{1, 1, 1, 255}));
    EXPECT_EQ(rows.At(0, 2), (cRGBAPixel{4, 4, 4, 4}));
}

// The warnings of the writer and the reader.
TEST_F(SixrnFileTest, FailuresAreTold) {
    cReaderWarnings warnings({{2363, u"cannot create"}, {2365, u"write failed"}, {2366, u"cannot read"}});
    cRGBABlock image(2, 2);
    EXPECT_EQ(Write6RN(Path("no-folder/x.6rn").c_str(), &image), -1);
    cRGBABlock tooWide(40000, 1);
    EXPECT_EQ(Write6RN(Path("wide.6rn").c_str(), &tooWide), -1);
    EXPECT_EQ(Read6RN(Path("missing.6rn").c_str(), &image), -1);
    EXPECT_EQ(cReaderWarnings::Messages(), (std::vector<std::string>{"cannot create", "write failed", "cannot read"}));
}

} // namespace
