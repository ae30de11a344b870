#include "formats/codecs/cineon_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "formats/image_files.h"
#include "formats/internal/codec_image_test_support.h"
#include "formats/internal/file_test_support.h"
#include "formats/probe/alpha_modes.h"
#include "formats/probe/image_format_registry.h"
#include "formats/savers/builtin_savers.h"
#include "formats/savers/saver_registry.h"
#include "foundation/file_path.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"
#include "platform/testing/run_program.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/temp_folder.h"

namespace {

uint32_t CinBig32(const std::vector<uint8_t>& bytes, size_t at) {
    return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
}

void PutCinBig32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t(i)] = uint8_t(value >> (24 - 8 * i));
}

// A Cineon file of the size whose pixels are the given words, with the fields a reader looks at.
std::vector<uint8_t> CinFile(uint32_t width, uint32_t height, const std::vector<uint32_t>& words,
                             uint32_t lineEndPadding = 0) {
    std::vector<uint8_t> f(2048, 0);
    f[0] = 0x80;
    f[1] = 0x2A;
    f[2] = 0x5F;
    f[3] = 0xD7;
    PutCinBig32(f, 4, 2048);
    f[193] = 3;
    PutCinBig32(f, 200, width);
    PutCinBig32(f, 204, height);
    PutCinBig32(f, 684, lineEndPadding);
    for (const uint32_t word : words)
        for (int i = 0; i < 4; ++i)
            f.push_back(uint8_t(word >> (24 - 8 * i)));
    return f;
}

uint32_t CinWord(uint32_t r, uint32_t g, uint32_t b) {
    return r << 22 | g << 12 | b << 2;
}

// The settings in force while the object lives; the defaults again afterwards.
struct cCineonSettingsScope {
    explicit cCineonSettingsScope(const cCineonSettings& settings) { SetCineonSettings(settings); }
    ~cCineonSettingsScope() { SetCineonSettings(cCineonSettings()); }
};

// The codes ImageMagick reads from a file, from its 16-bit samples (its log colour space taken as it is).
std::vector<uint32_t> CodesThroughImageMagick(const std::string& path) {
    std::string bytes;
    if (RunProgram({"convert", path, "-set", "colorspace", "sRGB", "-depth", "16", "-endian", "MSB", "rgb:-"},
                   &bytes) != 0)
        return {};
    std::vector<uint32_t> codes;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const uint32_t sample = uint32_t(uint8_t(bytes[i])) << 8 | uint8_t(bytes[i + 1]);
        codes.push_back((sample * 1023 + 32767) / 65535);
    }
    return codes;
}

class CineonFileTest : public ::testing::Test {
protected:
    cTempFolder mFolder;
    std::string Path(const std::string& name) const { return mFolder / name; }
    void TearDown() override { SetCineonSettings(cCineonSettings()); }
};

// The reading table under the settings, at the codes the settings single out.
TEST_F(CineonFileTest, TheReadingTableFollowsTheSettings) {
    struct Case {
        const char* name;
        cCineonSettings settings;
        std::vector<std::pair<uint32_t, uint8_t>> values;
    } cases[] = {
        {"defaults", {}, {{0, 0}, {95, 0}, {400, 56}, {600, 167}, {685, 255}, {686, 255}, {1023, 255}}},
        // The soft clip bends the codes above the knee (685 - 20) instead of saturating them.
        {"soft clip 20",
         {0, 95, 685, 20, 1.0},
         {{600, 167}, {665, 231}, {666, 240}, {670, 244}, {685, 248}, {700, 250}, {1023, 255}}},
        {"white at 225", {1, 95, 685, 0, 1.7}, {{95, 0}, {400, 23}, {685, 225}, {1023, 225}}},
        // A gamma of 0 has no curve: the values are 0 rather than undefined.
        {"gamma 0", {0, 95, 685, 0, 0.0}, {{0, 0}, {685, 0}, {1023, 255}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cCineonSettingsScope scope(c.settings);
        for (const auto& [code, byte] : c.values)
            EXPECT_EQ(CineonCodeToByte(code), byte) << code;
    }
}

// The writing table is fixed: 0 to code 95, 225 to the reference white 685, above 225 above it.
TEST_F(CineonFileTest, TheWritingTableIsFixed) {
    cCineonSettingsScope scope({1, 0, 1024, 50, 2.0});
    EXPECT_EQ(CineonByteToCode(0), 95);
    EXPECT_EQ(CineonByteToCode(1), 108);
    EXPECT_EQ(CineonByteToCode(128), 572);
    EXPECT_EQ(CineonByteToCode(225), 685);
    EXPECT_EQ(CineonByteToCode(255), 710);
}

// The header bytes as written, and the pixel words of red, green and blue codes.
TEST_F(CineonFileTest, WritesTheHeaderAndPackedCodes) {
    cRGBABlock image(3, 2);
    image.At(0, 0) = {255, 225, 0, 255}; // blue 255, green 225, red 0
    image.At(2, 1) = {0, 0, 128, 128};
    ASSERT_EQ(WriteCineon(Path("w.cin").c_str(), &image), 0);
    const std::vector<uint8_t> f = FileBytes(Path("w.cin"));
    ASSERT_EQ(f.size(), 2048u + 24u);
    EXPECT_EQ(CinBig32(f, 0), 0x802A5FD7u);
    EXPECT_EQ(CinBig32(f, 4), 2048u);
    EXPECT_EQ(CinBig32(f, 8), 1024u);
    EXPECT_EQ(CinBig32(f, 12), 1024u);
    EXPECT_EQ(CinBig32(f, 16), 0u);
    EXPECT_EQ(CinBig32(f, 20), 2072u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&f[24])), "V4.5");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&f[32])), Path("w.cin"));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&f[720])), Path("w.cin"));
    EXPECT_EQ(std::memcmp(&f[132], &f[820], 24), 0);
    EXPECT_EQ(f[132 + 4], ':');
    EXPECT_EQ(f[192], 0);
    EXPECT_EQ(f[193], 3);
    for (size_t c = 0; c < 3; ++c) {
        const size_t at = 196 + 28 * c;
        EXPECT_EQ((std::vector<uint8_t>(f.begin() + at, f.begin() + at + 4)),
                  (std::vector<uint8_t>{0, uint8_t(c + 1), 10, 0}));
        EXPECT_EQ(CinBig32(f, at + 4), 3u);
        EXPECT_EQ(CinBig32(f, at + 8), 2u);
        EXPECT_EQ(CinBig32(f, at + 12), 0u);
        EXPECT_EQ(CinBig32(f, at + 20), 0x447FC000u); // 1023.0
        EXPECT_EQ(CinBig32(f, at + 24), 0x447FC000u);
    }
    EXPECT_EQ(CinBig32(f, 280), 0u);
    EXPECT_EQ(CinBig32(f, 420), 0x7F800000u);
    EXPECT_EQ(CinBig32(f, 448), 0x7F800000u);
    EXPECT_EQ((std::vector<uint8_t>(f.begin() + 680, f.begin() + 692)),
              (std::vector<uint8_t>{0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(CinBig32(f, 980), 0x7F800000u);
    EXPECT_EQ(CinBig32(f, 1024), 0xFFFFFF00u);
    EXPECT_EQ(CinBig32(f, 1028), 0x7F800000u);
    EXPECT_EQ(CinBig32(f, 1032), 0x7F800000u);
    EXPECT_EQ(CinBig32(f, 1068), 0xFFFFFFFFu);
    EXPECT_EQ(CinBig32(f, 1072), 0x7F800000u);
    EXPECT_EQ(CinBig32(f, 1076), 0u);
    EXPECT_EQ(CinBig32(f, 2048), CinWord(95, 685, 710));
    EXPECT_EQ(CinBig32(f, 2048 + 4), CinWord(95, 95, 95));
    // The colours as the image holds them (premultiplied): alpha is not stored.
    EXPECT_EQ(CinBig32(f, 2048 + 20), CinWord(CineonByteToCode(128), 95, 95));
}

// Our files read back through our reader as the two tables give; ImageMagick reads the same codes.
TEST_F(CineonFileTest, RoundTripsThroughOurReaderAndImageMagick) {
    cRGBABlock image(37, 9);
    FillGradient(image);
    ASSERT_EQ(WriteCineon(Path("trip.cin").c_str(), &image), 0);
    const std::vector<uint32_t> codes = CodesThroughImageMagick(Path("trip.cin"));
    ASSERT_EQ(codes.size(), size_t(37 * 9 * 3));
    const cCineonSettings settings[] = {{}, {1, 95, 685, 0, 1.7}, {0, 95, 685, 20, 1.0}};
    for (const cCineonSettings& s : settings) {
        SCOPED_TRACE(testing::Message() << "mode " << s.mode << " gamma " << s.gamma << " soft clip " << s.softClip);
        cCineonSettingsScope scope(s);
        cImageFileInfo info;
        ASSERT_EQ(DetectImageFileFormat(PathOf(Path("trip.cin")), &info, true), kImageFormatCineon);
        std::unique_ptr<cRGBABlock> read(LoadImageFile(PathOf(Path("trip.cin"))));
        ASSERT_NE(read, nullptr);
        int32_t wrong = 0;
        for (int32_t y = 0; y < 9; ++y)
            for (int32_t x = 0; x < 37; ++x) {
                const cRGBAPixel p = image.At(x, y);
                const auto trip = [](uint8_t v) { return CineonCodeToByte(CineonByteToCode(v)); };
                wrong += read->At(x, y) == cRGBAPixel{trip(p.b), trip(p.g), trip(p.r), 255} ? 0 : 1;
                const size_t at = 3 * size_t(y * 37 + x);
                wrong += codes[at] == CineonByteToCode(p.r) && codes[at + 1] == CineonByteToCode(p.g) &&
                                 codes[at + 2] == CineonByteToCode(p.b)
                             ? 0
                             : 1;
            }
        EXPECT_EQ(wrong, 0);
    }
    // Under the defaults the trip scales by 255 / 225, within a step of the rounding.
    const cRGBAPixel p = image.At(20, 4);
    std::unique_ptr<cRGBABlock> read(LoadImageFile(PathOf(Path("trip.cin"))));
    ASSERT_NE(read, nullptr);
    EXPECT_NEAR(read->At(20, 4).r, std::min(255, p.r * 255 / 225), 2);
}

// Files ImageMagick writes read as the reading table gives for the codes in them.
TEST_F(CineonFileTest, ReadsImageMagickFiles) {
    cRGBABlock image(29, 7);
    FillGradient(image);
    ASSERT_TRUE(
        WriteWithImageMagick(Straight(image), Path("source.rgba"), {"-alpha", "off", "-depth", "10"}, Path("im.cin")));
    const std::vector<uint8_t> f = FileBytes(Path("im.cin"));
    ASSERT_GE(f.size(), 2048u + 29 * 7 * 4);
    std::unique_ptr<cRGBABlock> read(LoadImageFile(PathOf(Path("im.cin"))));
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->Width(), 29);
    const size_t data = CinBig32(f, 4);
    int32_t wrong = 0;
    for (int32_t i = 0; i < 29 * 7; ++i) {
        const uint32_t w = CinBig32(f, data + 4 * size_t(i));
        const cRGBAPixel expected{CineonCodeToByte(w >> 2 & 1023), CineonCodeToByte(w >> 12 & 1023),
                                  CineonCodeToByte(w >> 22 & 1023), 255};
        wrong += read->At(i % 29, i / 29) == expected ? 0 : 1;
    }
    EXPECT_EQ(wrong, 0);
}

// The probe's and the reader's refusals, the line padding, a wider file, and a file that ends early.
TEST_F(CineonFileTest, ChecksTheHeaderAndReadsWhatTheFileHolds) {
    std::vector<uint8_t> good = CinFile(2, 1, {CinWord(685, 95, 0), CinWord(0, 685, 95)});
    struct Case {
        const char* name;
        size_t at;
        uint8_t value;
        bool probes;
        bool reads;
    } cases[] = {
        {"the header as written", 0, 0x80, true, true}, {"another magic", 0, 0x81, false, false},
        {"data at 1024", 6, 0x04, false, false},        {"orientation 7", 192, 7, true, true},
        {"orientation 8", 192, 8, false, false},        {"8 channels", 193, 8, true, true},
        {"9 channels", 193, 9, false, false},           {"interleave 2", 680, 2, true, true},
        {"interleave 3", 680, 3, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = good;
        if (c.at == 6) {
            PutCinBig32(bytes, 4, 1024);
        } else {
            bytes[c.at] = c.value;
        }
        PutFile(Path("h.cin"), bytes);
        int32_t width = 0, height = 0;
        EXPECT_EQ(ProbeCineon(Path("h.cin").c_str(), &width, &height), c.probes ? 0 : -1);
        cRGBABlock image(2, 1);
        EXPECT_EQ(ReadCineon(Path("h.cin").c_str(), &image), c.reads ? 0 : -1);
        if (c.reads) {
            EXPECT_EQ(width, 2);
            EXPECT_EQ(height, 1);
            EXPECT_EQ(image.At(0, 0), (cRGBAPixel{0, 0, 255, 255}));
            EXPECT_EQ(image.At(1, 0), (cRGBAPixel{0, 255, 0, 255}));
        }
    }

    // Rows of 3 words and 8 bytes of padding, read into an image 2 wide: the third word and the padding are skipped.
    const uint32_t a = CinWord(685, 0, 0), b = CinWord(0, 685, 0), c = CinWord(0, 0, 685);
    std::vector<uint8_t> padded = CinFile(3, 2, {a, b, c, 0, 0, b, c, a}, 8);
    PutFile(Path("padded.cin"), padded);
    cRGBABlock image(2, 2);
    ASSERT_EQ(ReadCineon(Path("padded.cin").c_str(), &image), 0);
    EXPECT_EQ(image.At(0, 1), (cRGBAPixel{0, 255, 0, 255}));
    EXPECT_EQ(image.At(1, 1), (cRGBAPixel{255, 0, 0, 255}));

    // A file that ends inside its second row: the row is made of the last word read.
    PutFile(Path("cut.cin"), CinFile(2, 2, {a, b, c}));
    ASSERT_EQ(ReadCineon(Path("cut.cin").c_str(), &image), 0);
    EXPECT_EQ(image.At(0, 1), (cRGBAPixel{255, 0, 0, 255}));
    EXPECT_EQ(image.At(1, 1), (cRGBAPixel{255, 0, 0, 255}));
    // The detector offers neither that file nor one whose header declares far more than it holds.
    cImageFileInfo info;
    EXPECT_EQ(DetectImageFileFormat(PathOf(Path("cut.cin")), &info, true), kImageFormatUnknown);
    PutFile(Path("huge.cin"), CinFile(50000, 50000, {a}));
    EXPECT_EQ(DetectImageFileFormat(PathOf(Path("huge.cin")), &info, true), kImageFormatUnknown);
    EXPECT_EQ(DetectImageFileFormat(PathOf(Path("padded.cin")), &info, true), kImageFormatCineon);
}

// The saver stores the options' prepared copy under the target's name; the caller's image keeps its pixels.
TEST_F(CineonFileTest, TheSaverWritesAPreparedCopyUnderTheTargetsName) {
    // Saving sets the program-wide alpha save mode from the saver's options; other tests expect it as it was.
    struct cKeptAlphaSaveMode {
        int32_t mode = GetAlphaSaveMode();
        ~cKeptAlphaSaveMode() { SetAlphaSaveMode(mode); }
    } kept;
    std::unique_ptr<cFileFormatSaver> saver(CreateSaver(kSaverIdCineon));
    ASSERT_NE(dynamic_cast<cSaverCINEON*>(saver.get()), nullptr);
    ASSERT_TRUE(saver->HasWriter());
    cRGBABlock image(4, 3);
    FillGradient(image);
    image.At(1, 1) = {0, 0, 100, 100};
    saver->SetOutputPath(Wide(Path("film.png")));
    ASSERT_TRUE(saver->SaveImage(image, 1.0));
    EXPECT_EQ(image.At(1, 1), (cRGBAPixel{0, 0, 100, 100}));
    const std::vector<uint8_t> f = FileBytes(Path("film.cin"));
    ASSERT_EQ(f.size(), 2048u + 48u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&f[32])), Path("film.cin"));
    cRGBABlock read(4, 3);
    ASSERT_EQ(ReadCineon(Path("film.cin").c_str(), &read), 0);
    EXPECT_EQ(read.At(3, 2).b, CineonCodeToByte(CineonByteToCode(image.At(3, 2).b)));
}

// The five keys of section "CINEON", with their defaults when absent; the gamma with two decimals.
TEST_F(CineonFileTest, TheSettingsAreKeptInTheConfiguration) {
    const std::string base = mFolder.Path();
    cScopedEnv configHome("XDG_CONFIG_HOME", base + "/xdg");
    ASSERT_TRUE(WriteTestFile(base + "/install/Default Config/config.ini",
                              "[CINEON]\nmode=1\nrblack=90\nrwhite=700\nsclip=0\ngamma=1.7\n"));
    std::filesystem::create_directories(base + "/root");
    cConfigManager* manager = cConfigManager::Get();
    manager->Initialise(PathOf(base + "/install"), Wide(base + "/root"));
    ASSERT_NE(manager->ConfigFile(), nullptr);
    LoadCineonSettings();
    EXPECT_EQ(GetCineonSettings().mode, 1);
    EXPECT_EQ(GetCineonSettings().referenceBlack, 90);
    EXPECT_EQ(GetCineonSettings().referenceWhite, 700);
    EXPECT_EQ(GetCineonSettings().softClip, 0);
    EXPECT_DOUBLE_EQ(GetCineonSettings().gamma, 1.7);
    // The reading table was built from them: reference white 700 reads as 225, reference black 90 as 0.
    EXPECT_EQ(CineonCodeToByte(700), 225);
    EXPECT_EQ(CineonCodeToByte(90), 0);
    EXPECT_EQ(CineonCodeToByte(200), 2);
    SetCineonSettings({0, 95, 685, 0, 0.456});
    SaveCineonSettings();
    EXPECT_EQ(Narrow(GetConfigString(u"CINEON", u"gamma", u"")), "0.46");
    EXPECT_EQ(Narrow(GetConfigString(u"CINEON", u"rwhite", u"")), "685");
    EXPECT_EQ(Narrow(GetConfigString(u"CINEON", u"mode", u"")), "0");
    RemoveConfigSection(u"CINEON");
    SetCineonSettings({1, 1, 2, 3, 0.5});
    LoadCineonSettings();
    EXPECT_EQ(GetCineonSettings().mode, 0);
    EXPECT_EQ(GetCineonSettings().referenceBlack, 95);
    EXPECT_EQ(GetCineonSettings().referenceWhite, 685);
    EXPECT_EQ(GetCineonSettings().softClip, 0);
    EXPECT_DOUBLE_EQ(GetCineonSettings().gamma, 1.0);
    EXPECT_EQ(CineonCodeToByte(685), 255);
    cConfigManager::Destroy();
}

} // namespace
