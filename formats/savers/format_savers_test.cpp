// The savers of the registry side by side: the name each gives its file, what each answers about itself and the
// alpha save mode it sets; their files read back by ImageMagick, ffprobe and our own reader; a matte multiplied into
// what is written; and animations stopped part way, which keep the frames written before.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "formats/deep_file.h"
#include "formats/image_files.h"
#include "formats/internal/codec_image_test_support.h"
#include "formats/internal/file_test_support.h"
#include "formats/internal/sequence_test_support.h"
#include "formats/movie_source.h"
#include "formats/probe/alpha_modes.h"
#include "formats/probe/image_file_cache.h"
#include "formats/save_settings.h"
#include "formats/savers/builtin_savers.h"
#include "formats/savers/saver_mode.h"
#include "formats/savers/saver_registry.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/file_path.h"
#include "foundation/user_interaction.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"
#include "platform/testing/run_program.h"
#include "platform/testing/temp_folder.h"

namespace {

// What the savers' progress was told; it asks to stop once the position reaches stopAt (never while it is -1).
struct cFormatSaversGauge {
    std::vector<int32_t> totals;
    int32_t stopAt = -1;
};
cFormatSaversGauge gFormatSaversGauge;
class cFormatSaversProgress : public nBase::nUserInteraction::cProgressBarInterface {
public:
    void SetTitle(const cWString&) override {}
    void Show() override {}
    void Hide() override {}
    void SetTotal(int32_t total) override { gFormatSaversGauge.totals.push_back(total); }
    bool SetPosition(int32_t position) override {
        return gFormatSaversGauge.stopAt >= 0 && position >= gFormatSaversGauge.stopAt;
    }
};

// count frames of width x height at the rate, frame k filled as sequence frame k; frames from failAt on are not
// delivered.
struct cFormatSaversSource {
    cMovieSource source;
    int32_t failAt = -1;
    static int32_t Frame(cMovieSource* record, int32_t index, cRGBABlock* image) {
        auto* self = reinterpret_cast<cFormatSaversSource*>(record);
        if (self->failAt >= 0 && index >= self->failAt)
            return 0;
        FillSequenceFrame(*image, index);
        return 1;
    }
    cFormatSaversSource(int32_t width, int32_t height, int32_t count, double rate) {
        source.mWidth = width;
        source.mHeight = height;
        source.mFrameCount = count;
        source.mFrameRate = rate;
        source.GetFrame = &Frame;
    }
};

// The first video stream as ffprobe counts it: "frames,width,height,rate"; empty when ffprobe fails.
std::string FormatSaversProbe(const std::string& path) {
    std::string probed;
    if (RunProgram({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                    "stream=nb_read_frames,width,height,r_frame_rate", "-of", "csv=p=0", path},
                   &probed) != 0)
        return std::string();
    // ffprobe prints the entries in its own order: width, height, rate, frames.
    int32_t width = 0, height = 0, frames = 0;
    char rate[32] = {};
    if (std::sscanf(probed.c_str(), "%d,%d,%31[^,],%d", &width, &height, rate, &frames) != 4)
        return probed;
    return std::to_string(frames) + "," + std::to_string(width) + "," + std::to_string(height) + "," + rate;
}

// The saver's options kept as they were, put back at the end of a test.
class cFormatSaversOptions {
public:
    explicit cFormatSaversOptions(int32_t id) : mOptions(GetBuiltinSaverOptions(id)), mKept(mOptions) {}
    ~cFormatSaversOptions() { mOptions = mKept; }
    cSaverMode& operator*() { return mOptions; }
    cSaverMode* operator->() { return &mOptions; }

private:
    cSaverMode& mOptions;
    cSaverMode mKept;
};

class FormatSavers : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterImageFormats();
        ClearImageFileInfoCache();
        gFormatSaversGauge = {};
        nBase::nUserInteraction::SetProgressBarFactory(
            []() -> nBase::nUserInteraction::cProgressBarInterface* { return new cFormatSaversProgress(); });
        mAlphaSaveMode = GetAlphaSaveMode();
        mSettings = GetSaveSettings();
        ASSERT_FALSE(mFolder.Path().empty());
    }
    void TearDown() override {
        nBase::nUserInteraction::SetProgressBarFactory(nullptr);
        SetAlphaSaveMode(mAlphaSaveMode);
        GetSaveSettings() = mSettings;
        ClearImageFileInfoCache();
    }
    std::unique_ptr<cFileFormatSaver> Saver(int32_t id, const std::string& name) {
        std::unique_ptr<cFileFormatSaver> saver(CreateSaver(id));
        if (saver)
            saver->SetOutputPath(MultiByteToWString((mFolder / name).c_str(), 1));
        return saver;
    }
    cTempFolder mFolder;
    int32_t mAlphaSaveMode = 0;
    cSaveSettings mSettings;
};

TEST_F(FormatSavers, EachSaverNamesItsFileAndSaysWhatItWrites) {
    struct cRow {
        int32_t id;
        const char* extension;
        bool movie;
        bool sound;
    };
    const cRow rows[] = {
        {kSaverIdILBM, ".iff", false, false},     {kSaverIdTGA, ".tga", false, false},
        {kSaverId6RN, ".6rn", false, false},      {kSaverIdJPEG, ".jpg", false, false},
        {kSaverIdSUN, ".ras", false, false},      {kSaverIdBMP, ".bmp", false, false},
        {kSaverIdPCX, ".pcx", false, false},      {kSaverIdSoftimage, ".pic", false, false},
        {kSaverIdPNG, ".png", false, false},      {kSaverIdPSD, ".psd", true, false},
        {kSaverIdCineon, ".cin", false, false},   {kSaverIdVPB, ".vpb", false, false},
        {kSaverIdTIFF, ".tiff", false, false},    {kSaverIdSGI, ".rgb", false, false},
        {kSaverIdDPX, ".dpx", false, false},      {kSaverIdDeep, ".dip", true, false},
        {kSaverIdFLI, ".fli", true, false},       {kSaverIdGIF, ".gif", true, false},
        {kSaverIdVBX, ".avi", true, true},        {kSaverIdDPS, ".dps", true, false},
        {kSaverIdAVIBasic, ".avi", true, true},
    };
    for (const cRow& row : rows) {
        SCOPED_TRACE(row.id);
        std::unique_ptr<cFileFormatSaver> saver(CreateSaver(row.id));
        ASSERT_NE(saver, nullptr);
        // The last dot of the last component decides; a last component without one gets the extension appended.
        const std::pair<const char*, std::string> paths[] = {
            {"out.v2/take.7.png", std::string("out.v2/take.7") + row.extension},
            {"out.v2/take", std::string("out.v2/take") + row.extension},
            {"take.mov", std::string("take") + row.extension},
        };
        for (const auto& [given, stored] : paths) {
            saver->SetOutputPath(MultiByteToWString(given, 1));
            EXPECT_EQ(Narrow(saver->GetOutputPath()), stored);
        }
        EXPECT_EQ(saver->IsMovie(), row.movie);
        EXPECT_EQ(saver->SupportsSound(), row.sound);
        EXPECT_TRUE(saver->BeginSave());
        EXPECT_TRUE(saver->EndSave());
    }
    // Without a board library the DPS saver is not offered, cannot write, and a save fails without a file.
    ResetSaverInfoList();
    for (const cSaverInfo* info : GetSaverInfoList())
        EXPECT_NE(info->mId, kSaverIdDPS);
    EXPECT_FALSE(SaverHasWriter(kSaverIdDPS));
    std::unique_ptr<cFileFormatSaver> dps = Saver(kSaverIdDPS, "board");
    cFormatSaversSource source(8, 6, 3, 25.0);
    EXPECT_FALSE(dps->SaveAnimation(&source.source));
    cRGBABlock image(8, 6);
    EXPECT_FALSE(dps->SaveImage(image, 1.0));
    EXPECT_TRUE(mFolder.Names().empty());
    ResetSaverInfoList();
}

// Saving sets the program's alpha save mode from the saver's Mode (and Alpha for RGBA) before the codec runs.
TEST_F(FormatSavers, SavingSetsTheAlphaSaveModeFromTheSaversMode) {
    using M = cSaverMode;
    struct cRow {
        int32_t id;
        int32_t mode;
        int32_t alpha;
        int32_t alphaSaveMode;
    };
    const cRow rows[] = {
        {kSaverIdSUN, M::kModeRGB, M::kAlphaPremultiplied, 3},
        {kSaverIdSUN, M::kModeRGBA, M::kAlphaPremultiplied, 1},
        {kSaverIdSUN, M::kModeAlphaGrey, M::kAlphaPremultiplied, 4},
        {kSaverIdSoftimage, M::kModeRGBA, M::kAlphaStraight, 2},
        {kSaverIdSoftimage, M::kModeRGBA, M::kAlphaTwoLevel, 5},
        {kSaverId6RN, M::kModeRGBA, M::kAlphaPremultiplied, 1},
        {kSaverIdSGI, M::kModeRGB, M::kAlphaPremultiplied, 3},
        {kSaverIdTIFF, M::kModeAlphaGrey, M::kAlphaPremultiplied, 4},
        {kSaverIdBMP, M::kModePalette, M::kAlphaPremultiplied, 0},
        {kSaverIdPNG, M::kModeRGBA, M::kAlphaStraight, 2},
    };
    cRGBABlock image(6, 4);
    FillPattern(image, TranslucentPattern());
    for (const cRow& row : rows) {
        SCOPED_TRACE(std::to_string(row.id) + " mode " + std::to_string(row.mode));
        cFormatSaversOptions options(row.id);
        options->SetMode(row.mode);
        options->SetAlphaDirect(row.alpha);
        ASSERT_EQ(options->GetMode(), row.mode);
        SetAlphaSaveMode(row.alphaSaveMode == 3 ? 1 : 3);
        std::unique_ptr<cFileFormatSaver> saver = Saver(row.id, "alpha");
        saver->SaveImage(image, 1.0);
        EXPECT_EQ(GetAlphaSaveMode(), row.alphaSaveMode);
    }
}

// One image through each still saver with a writer: ImageMagick reads it at its size, and the caller's image keeps
// its pixels and alpha.
TEST_F(FormatSavers, StillFilesAreReadByImageMagickAndTheImageKeepsItsPixels) {
    struct cRow {
        int32_t id;
        const char* extension;
    };
    const cRow rows[] = {{kSaverIdPNG, ".png"}, {kSaverIdBMP, ".bmp"}, {kSaverIdTGA, ".tga"},
                         {kSaverIdJPEG, ".jpg"}, {kSaverIdPCX, ".pcx"}, {kSaverIdSUN, ".ras"},
                         {kSaverIdDPX, ".dpx"},  {kSaverIdCineon, ".cin"}, {kSaverIdSGI, ".rgb"},
                         {kSaverIdTIFF, ".tiff"}};
    cRGBABlock image(13, 7);
    FillPattern(image, TranslucentPattern());
    const std::unique_ptr<cRGBABlock> before(cRGBABlock::Clone(&image));
    for (const cRow& row : rows) {
        SCOPED_TRACE(row.extension);
        std::unique_ptr<cFileFormatSaver> saver = Saver(row.id, "still.img");
        if (!saver->HasWriter())
            continue;
        ASSERT_TRUE(saver->SaveImage(image, 1.0));
        const cStraightPixels read = ReadWithImageMagick(mFolder / (std::string("still") + row.extension));
        EXPECT_EQ(read.width, 13);
        EXPECT_EQ(read.height, 7);
        EXPECT_EQ(LargestDifference(image, *before), 0);
    }
}

// BMP and PCX write what their Mode says (8-bit indexed, 24-bit colour, 32-bit with alpha); JPEG codes at its
// compression; the JPEG preview shows the coded picture, opaque.
TEST_F(FormatSavers, BmpPcxAndJpegFollowTheirOptions) {
    using M = cSaverMode;
    cRGBABlock image(16, 8);
    FillGradient(image);
    image.At(3, 3) = {10, 20, 30, 128};
    struct cRow {
        int32_t id;
        int32_t mode;
        // BMP: bits per pixel; PCX: planes.
        int32_t stored;
    };
    const cRow rows[] = {{kSaverIdBMP, M::kModePalette, 8}, {kSaverIdBMP, M::kModeRGB, 24},
                         {kSaverIdBMP, M::kModeRGBA, 32},   {kSaverIdPCX, M::kModePalette, 1},
                         {kSaverIdPCX, M::kModeRGB, 3},     {kSaverIdPCX, M::kModeRGBA, 4}};
    for (const cRow& row : rows) {
        SCOPED_TRACE(std::to_string(row.id) + " mode " + std::to_string(row.mode));
        cFormatSaversOptions options(row.id);
        options->SetMode(row.mode);
        options->SetPalette(M::kPalettePerImage);
        std::unique_ptr<cFileFormatSaver> saver = Saver(row.id, "mode");
        ASSERT_TRUE(saver->SaveImage(image, 1.0));
        const bool bmp = row.id == kSaverIdBMP;
        const std::vector<uint8_t> bytes = FileBytes(mFolder / (bmp ? "mode.bmp" : "mode.pcx"));
        ASSERT_GT(bytes.size(), 66u);
        EXPECT_EQ(bmp ? int32_t(bytes[28]) : int32_t(bytes[65]), row.stored);
        const cStraightPixels read = ReadWithImageMagick(mFolder / (bmp ? "mode.bmp" : "mode.pcx"));
        EXPECT_EQ(read.width, 16);
        EXPECT_EQ(image.At(3, 3).a, 128);
    }
    // A sequence in Mode 1 shares one palette through SavePalettedImage: 8-bit files.
    {
        cFormatSaversOptions options(kSaverIdBMP);
        options->SetMode(M::kModePalette);
        options->SetPalette(M::kPaletteSequence);
        std::unique_ptr<cFileFormatSaver> saver = Saver(kSaverIdBMP, "pal_01");
        cFormatSaversSource source(16, 8, 2, 25.0);
        ASSERT_TRUE(saver->SaveAnimation(&source.source));
        for (const char* name : {"pal_01.bmp", "pal_02.bmp"}) {
            const std::vector<uint8_t> bytes = FileBytes(mFolder / name);
            ASSERT_GT(bytes.size(), 30u) << name;
            EXPECT_EQ(bytes[28], 8) << name;
            EXPECT_EQ(ReadWithImageMagick(mFolder / name).width, 16) << name;
        }
    }
    // JPEG: a lower compression value is a lower quality, a smaller file.
    cFormatSaversOptions jpeg(kSaverIdJPEG);
    size_t sizes[2] = {};
    for (int32_t i = 0; i < 2; ++i) {
        jpeg->SetCompression(i == 0 ? 10 : 95);
        std::unique_ptr<cFileFormatSaver> saver = Saver(kSaverIdJPEG, "q" + std::to_string(i));
        ASSERT_TRUE(saver->SaveImage(image, 1.0));
        sizes[i] = FileBytes(mFolder / ("q" + std::to_string(i) + ".jpg")).size();
    }
    EXPECT_LT(sizes[0], sizes[1]);
    // The preview: opaque (Mode 2) and coded, so the sharp corner of the gradient is no longer exact.
    jpeg->SetCompression(10);
    std::unique_ptr<cFileFormatSaver> saver = Saver(kSaverIdJPEG, "preview");
    cRGBABlock preview(16, 8);
    FillPattern(preview, TranslucentPattern());
    const std::unique_ptr<cRGBABlock> before(cRGBABlock::Clone(&preview));
    const size_t files = mFolder.Names().size();
    EXPECT_TRUE(saver->ConvertImage(preview));
    EXPECT_EQ(preview.At(5, 5).a, 255);
    EXPECT_GT(LargestDifference(preview, *before), 0);
    // The preview leaves no file behind.
    EXPECT_EQ(mFolder.Names().size(), files);
}

// BMP, PNG, Targa and TIFF multiply the alpha of what they write by a matte, alone and over a sequence; the caller's
// image keeps its alpha; a matte of another size fails the save.
TEST_F(FormatSavers, AMatteMultipliesTheAlphaWritten) {
    const uint8_t matteValues[4] = {255, 128, 0, 64};
    cMask8Block matte(4, 1, 1);
    ASSERT_TRUE(matte.HasSamples());
    for (int32_t x = 0; x < 4; ++x)
        matte.Row(0)[x] = matteValues[x];
    cRGBABlock image(4, 1);
    for (int32_t x = 0; x < 4; ++x)
        image.At(x, 0) = {40, 80, 160, 255};
    struct cRow {
        int32_t id;
        const char* extension;
    };
    for (const cRow& row : {cRow{kSaverIdPNG, ".png"}, cRow{kSaverIdTGA, ".tga"}, cRow{kSaverIdBMP, ".bmp"},
                            cRow{kSaverIdTIFF, ".tiff"}}) {
        SCOPED_TRACE(row.extension);
        cFormatSaversOptions options(row.id);
        options->SetMode(cSaverMode::kModeRGBA);
        options->SetAlphaDirect(cSaverMode::kAlphaPremultiplied);
        std::unique_ptr<cFileFormatSaver> saver = Saver(row.id, "matte");
        if (!saver->HasWriter())
            continue;
        ASSERT_TRUE(saver->SaveImageWithMatte(image, 1.0, &matte));
        const std::string path = mFolder / (std::string("matte") + row.extension);
        if (row.id == kSaverIdBMP) {
            // ImageMagick takes a 32-bit BMP as opaque: the alpha bytes of the file's one row.
            const std::vector<uint8_t> bytes = FileBytes(path);
            ASSERT_GT(bytes.size(), 54u);
            const size_t pixels = size_t(bytes[10]) | (size_t(bytes[11]) << 8);
            ASSERT_EQ(bytes[28], 32);
            ASSERT_GE(bytes.size(), pixels + 16);
            for (int32_t x = 0; x < 4; ++x)
                EXPECT_EQ(bytes[pixels + size_t(x) * 4 + 3], matteValues[x]) << x;
        } else {
            const cStraightPixels read = ReadWithImageMagick(path);
            ASSERT_EQ(read.rgba.size(), 16u);
            for (int32_t x = 0; x < 4; ++x)
                EXPECT_EQ(read.rgba[size_t(x) * 4 + 3], matteValues[x]) << x;
        }
        EXPECT_EQ(image.At(2, 0).a, 255);
        cMask8Block wrong(3, 1, 1);
        EXPECT_FALSE(saver->SaveImageWithMatte(image, 1.0, &wrong));
    }
    // A sequence with a matte: every numbered file carries it.
    cFormatSaversOptions options(kSaverIdPNG);
    options->SetMode(cSaverMode::kModeRGBA);
    std::unique_ptr<cFileFormatSaver> saver = Saver(kSaverIdPNG, "seq_001");
    cFormatSaversSource source(4, 1, 3, 25.0);
    ASSERT_TRUE(saver->SaveSequence(&source.source, &matte));
    for (const char* name : {"seq_001.png", "seq_002.png", "seq_003.png"}) {
        const cStraightPixels read = ReadWithImageMagick(mFolder / name);
        ASSERT_EQ(read.rgba.size(), 16u) << name;
        EXPECT_EQ(read.rgba[3], 255) << name;
        EXPECT_EQ(read.rgba[7], 128) << name;
        EXPECT_EQ(read.rgba[11], 0) << name;
    }
}

// The PNG saver's palette keeps entry 0 for the pixels whose alpha is below 5.
TEST_F(FormatSavers, APalettedPngKeepsEntryZeroForTransparentPixels) {
    cFormatSaversOptions options(kSaverIdPNG);
    options->SetMode(cSaverMode::kModePalette);
    options->SetPalette(cSaverMode::kPalettePerImage);
    cRGBABlock image(4, 2);
    for (int32_t x = 0; x < 4; ++x) {
        image.At(x, 0) = {0, 0, 200, 255};
        image.At(x, 1) = x < 2 ? cRGBAPixel{200, 0, 0, 255} : cRGBAPixel{1, 1, 1, 3};
    }
    std::unique_ptr<cFileFormatSaver> saver = Saver(kSaverIdPNG, "indexed");
    ASSERT_TRUE(saver->SaveImage(image, 1.0));
    // The transparency chunk gives entry 0 alpha 0; the opaque pixels read opaque, so they are not mapped to it.
    const std::vector<uint8_t> bytes = FileBytes(mFolder / "indexed.png");
    std::vector<uint8_t> transparency;
    int32_t colourType = -1;
    for (size_t at = 8; at + 12 <= bytes.size();) {
        const size_t length = (size_t(bytes[at]) << 24) | (size_t(bytes[at + 1]) << 16) |
                              (size_t(bytes[at + 2]) << 8) | size_t(bytes[at + 3]);
        const std::string type(bytes.begin() + long(at) + 4, bytes.begin() + long(at) + 8);
        if (at + 12 + length > bytes.size())
            break;
        if (type == "IHDR")
            colourType = bytes[at + 8 + 9];
        if (type == "tRNS")
            transparency.assign(bytes.begin() + long(at) + 8, bytes.begin() + long(at + 8 + length));
        at += 12 + length;
    }
    EXPECT_EQ(colourType, 3);
    ASSERT_FALSE(transparency.empty());
    EXPECT_EQ(transparency[0], 0);
    const cStraightPixels read = ReadWithImageMagick(mFolder / "indexed.png");
    ASSERT_EQ(read.rgba.size(), 32u);
    EXPECT_EQ(read.rgba[4 * 7 + 3], 0);
    EXPECT_EQ(read.rgba[4 * 0 + 3], 255);
    EXPECT_NEAR(read.rgba[4 * 4 + 0], 0, 4);
    EXPECT_NEAR(read.rgba[4 * 4 + 2], 200, 4);
}

// GIF and FLI animations are read by ffprobe with their frame count, size and rate; a DEEP animation by our reader;
// a one-frame GIF source is a still GIF; a GIF over one palette gathers it in a first pass.
TEST_F(FormatSavers, AnimationsAreReadBackWithTheirFramesSizeAndRate) {
    {
        cFormatSaversOptions options(kSaverIdGIF);
        options->SetPalette(cSaverMode::kPaletteSequence);
        std::unique_ptr<cFileFormatSaver> saver = Saver(kSaverIdGIF, "anim");
        cFormatSaversSource source(32, 24, 6, 10.0);
        ASSERT_TRUE(saver->SaveAnimation(&source.source));
        EXPECT_EQ(FormatSaversProbe(mFolder / "anim.gif"), "6,32,24,10/1");
        // The options' Palette 1 is one palette over all frames: two passes over the source.
        EXPECT_EQ(GetSaveSettings().gif.kind, 2);
        ASSERT_FALSE(gFormatSaversGauge.totals.empty());
        EXPECT_EQ(gFormatSaversGauge.totals.back(), 12);
    }
    {
        std::unique_ptr<cFileFormatSaver> saver = Saver(kSaverIdGIF, "still");
        cFormatSaversSource source(32, 24, 1, 10.0);
        ASSERT_TRUE(saver->SaveAnimation(&source.source));
        const std::vector<uint8_t> bytes = FileBytes(mFolder / "still.gif");
        ASSERT_GT(bytes.size(), 6u);
        // A still image: no looping extension (an animation's NETSCAPE block).
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()).find("NETSCAPE"), std::string::npos);
        EXPECT_EQ(FormatSaversProbe(mFolder / "still.gif").substr(0, 8), "1,32,24,");
    }
    {
        std::unique_ptr<cFileFormatSaver> saver = Saver(kSaverIdFLI, "anim");
        cFormatSaversSource source(32, 24, 5, 10.0);
        ASSERT_TRUE(saver->SaveAnimation(&source.source));
        // ffprobe counts the ring frame (the delta from the last frame back to the first) as a frame of its own.
        EXPECT_EQ(FormatSaversProbe(mFolder / "anim.fli"), "6,32,24,10/1");
    }
    {
        std::unique_ptr<cFileFormatSaver> saver = Saver(kSaverIdDeep, "anim");
        cFormatSaversSource source(32, 24, 4, 12.0);
        ASSERT_TRUE(saver->SaveAnimation(&source.source));
        int32_t width = 0, height = 0, frames = 0, field = 0;
        double rate = 0.0, aspect = 0.0;
        ASSERT_TRUE(IsDeepAnimation(PathOf(mFolder / "anim.dip"), &width, &height, &frames, &field, &rate, &aspect));
        EXPECT_EQ(frames, 4);
        EXPECT_EQ(width, 32);
        EXPECT_NEAR(rate, 12.0, 1e-6);
        cDeepReader* reader = OpenDeepReader(PathOf(mFolder / "anim.dip"));
        ASSERT_NE(reader, nullptr);
        cRGBABlock frame(32, 24);
        ASSERT_EQ(ReadDeepFrameInto(reader, 3, &frame), 1);
        EXPECT_EQ(*reinterpret_cast<const uint32_t*>(&frame.At(2, 2)), SequenceLeftColour(3));
        CloseDeepReader(reader);
    }
}

// A stop at the gauge, or a frame that cannot be rendered, ends the save with false; the file holds the frames written
// before, complete enough for ffprobe and our reader.
TEST_F(FormatSavers, AnAnimationStoppedPartWayKeepsTheFramesWrittenBefore) {
    // One palette per frame: one pass, the gauge set to each frame's index before the frame.
    cFormatSaversOptions gif(kSaverIdGIF);
    gif->SetPalette(cSaverMode::kPalettePerImage);
    GetSaveSettings().fli.kind = 3;
    struct cRow {
        int32_t id;
        const char* extension;
    };
    for (const cRow& row : {cRow{kSaverIdGIF, ".gif"}, cRow{kSaverIdFLI, ".fli"}, cRow{kSaverIdDeep, ".dip"}}) {
        for (const bool stop : {true, false}) {
            SCOPED_TRACE(std::string(row.extension) + (stop ? " stopped" : " failed frame"));
            const std::string name = std::string(stop ? "stopped" : "failed");
            std::unique_ptr<cFileFormatSaver> saver = Saver(row.id, name);
            cFormatSaversSource source(32, 24, 8, 10.0);
            gFormatSaversGauge.stopAt = stop ? 3 : -1;
            source.failAt = stop ? -1 : 3;
            EXPECT_FALSE(saver->SaveAnimation(&source.source));
            gFormatSaversGauge.stopAt = -1;
            const std::string path = mFolder / (name + row.extension);
            if (row.id == kSaverIdDeep) {
                int32_t frames = 0;
                ASSERT_TRUE(IsDeepAnimation(PathOf(path), nullptr, nullptr, &frames, nullptr, nullptr, nullptr));
                EXPECT_EQ(frames, 3);
            } else {
                // With FLI's ring frame one more.
                EXPECT_EQ(FormatSaversProbe(path), row.id == kSaverIdFLI ? "4,32,24,10/1" : "3,32,24,10/1");
            }
        }
    }
    // A stop before any frame was written leaves no file.
    std::unique_ptr<cFileFormatSaver> saver = Saver(kSaverIdGIF, "none");
    cFormatSaversSource source(32, 24, 8, 10.0);
    gFormatSaversGauge.stopAt = 0;
    EXPECT_FALSE(saver->SaveAnimation(&source.source));
    gFormatSaversGauge.stopAt = -1;
    EXPECT_FALSE(std::filesystem::exists(mFolder / "none.gif"));
}

} // namespace
