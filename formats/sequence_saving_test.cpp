#include "formats/sequence_saving.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/frame_composition.h"
#include "document/internal/project_test_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "formats/codecs/tga_input.h"
#include "formats/image_files.h"
#include "formats/probe/alpha_modes.h"
#include "formats/internal/file_test_support.h"
#include "formats/internal/sequence_test_support.h"
#include "formats/internal/warning_test_support.h"
#include "formats/probe/alpha_modes.h"
#include "formats/probe/image_file_cache.h"
#include "formats/probe/image_format_registry.h"
#include "formats/save_settings.h"
#include "formats/savers/builtin_savers.h"
#include "formats/savers/saver_mode.h"
#include "foundation/user_interaction.h"
#include "image/rgba_block.h"
#include "platform/testing/temp_folder.h"

namespace {

constexpr int32_t kWidth = 10;
constexpr int32_t kHeight = 6;
constexpr int32_t kFrames = 4;

// A progress that asks to stop when it reaches a position.
int32_t gSequenceStopAt = -1;
class cSequenceStoppingProgress : public nBase::nUserInteraction::cProgressBarInterface {
public:
    void SetTitle(const cWString&) override {}
    void Show() override {}
    void Hide() override {}
    void SetTotal(int32_t) override {}
    bool SetPosition(int32_t position) override { return gSequenceStopAt >= 0 && position >= gSequenceStopAt; }
};

class SequenceSaving : public cProjectTest {
protected:
    void SetUp() override {
        cProjectTest::SetUp();
        RegisterImageFormats();
        ClearImageFileInfoCache();
        mSaveFormat = GetSaveFormat();
        // The savers set the program's alpha save mode from their options; later tests find it as it was.
        mAlphaSaveMode = GetAlphaSaveMode();
        ASSERT_FALSE(mFolder.Path().empty());
        // A clip of four frames, frame k holding test frame k.
        auto* document = new cStoryboard(kWidth, kHeight, 24.0, 1.0, 0, 0, false);
        document->Activate();
        mClip = GetCurrentProject();
        ASSERT_NE(mClip, nullptr);
        cLayer* layer = mClip->mCurrentLayer;
        ASSERT_NE(layer, nullptr);
        ASSERT_EQ(layer->mType, cLayer::kTypeSequence);
        for (int32_t k = 0; k < kFrames; ++k) {
            if (k > 0) {
                ASSERT_TRUE(layer->InsertEmptyFrame(k - 1));
            }
            cRGBABlock image(kWidth, kHeight);
            FillSequenceFrame(image, k);
            ASSERT_EQ(layer->SetImage(image, k, nullptr), 1);
        }
        ASSERT_EQ(mClip->GetLastFrame(), kFrames - 1);
    }
    void TearDown() override {
        SetSaveFormat(mSaveFormat);
        SetAlphaSaveMode(mAlphaSaveMode);
        nBase::nUserInteraction::SetProgressBarFactory(nullptr);
        gSequenceStopAt = -1;
        ClearImageFileInfoCache();
        cProjectTest::TearDown();
    }

    // Expects the file to hold test frame k, read by us and by ImageMagick.
    void ExpectFile(const std::string& name, int32_t k) { ExpectFileIn(mFolder, name, k); }
    static void ExpectFileIn(const cTempFolder& folder, const std::string& name, int32_t k) {
        SCOPED_TRACE(name);
        cRGBABlock expected(kWidth, kHeight);
        FillSequenceFrame(expected, k);
        std::unique_ptr<cRGBABlock> ours(LoadImageFile(PathOf(folder / name)));
        ASSERT_NE(ours, nullptr);
        EXPECT_EQ(LargestDifference(*ours, expected), 0);
        EXPECT_EQ(LargestDifference(expected, ReadWithImageMagick(folder / name)), 0);
    }

    std::vector<std::string> Names() const { return NamesIn(mFolder); }
    static std::vector<std::string> NamesIn(const cTempFolder& folder) {
        std::vector<std::string> names = folder.Names();
        std::sort(names.begin(), names.end());
        return names;
    }

    cTempFolder mFolder;
    cMultiProject* mClip = nullptr;
    int32_t mSaveFormat = 0;
    int32_t mAlphaSaveMode = 2;
};

TEST_F(SequenceSaving, TheWholeClipGoesToNumberedFilesInTheSaveFormat) {
    struct cCase {
        int32_t format;
        const char* path;
        std::vector<std::string> files; // in frame order
    };
    const cCase cases[] = {
        // The number in the name is the first one, with its width.
        {kImageFormatPng, "out_0007.png", {"out_0007.png", "out_0008.png", "out_0009.png", "out_0010.png"}},
        // A name without a number gets five digits from 0, and the format's extension.
        {kImageFormatBmp, "shot.png", {"shot00000.bmp", "shot00001.bmp", "shot00002.bmp", "shot00003.bmp"}},
        {kImageFormatPng, "take9", {"take9.png", "take10.png", "take11.png", "take12.png"}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.path);
        cTempFolder folder;
        SetSaveFormat(c.format);
        EXPECT_TRUE(SaveClipSequence(PathOf(folder / c.path)));
        std::vector<std::string> sorted = c.files;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(NamesIn(folder), sorted);
        for (int32_t k = 0; k < kFrames && k < static_cast<int32_t>(c.files.size()); ++k)
            ExpectFileIn(folder, c.files[k], k);
    }
}

TEST_F(SequenceSaving, ARangeIsNumberedFromThePathsNumberAndOneFrameKeepsThePath) {
    SetSaveFormat(kImageFormatPng);
    EXPECT_TRUE(SaveClipRange(PathOf(mFolder / "r_10.png"), 1, 2));
    EXPECT_EQ(Names(), (std::vector<std::string>{"r_10.png", "r_11.png"}));
    ExpectFile("r_10.png", 1);
    ExpectFile("r_11.png", 2);

    EXPECT_TRUE(SaveClipRange(PathOf(mFolder / "single_5.png"), 3, 3));
    EXPECT_EQ(Names(), (std::vector<std::string>{"r_10.png", "r_11.png", "single_5.png"}));
    ExpectFile("single_5.png", 3);

    // An existing file of the sequence is replaced.
    EXPECT_TRUE(SaveClipRange(PathOf(mFolder / "r_10.png"), 0, 1));
    ExpectFile("r_10.png", 0);
    ExpectFile("r_11.png", 1);
}

TEST_F(SequenceSaving, FailuresWriteNothingOrStopWhereTheyHappen) {
    SetSaveFormat(kImageFormatPng);
    const cFilePath path = PathOf(mFolder / "f_1.png");
    EXPECT_FALSE(SaveClipRange(path, 2, 1));
    EXPECT_FALSE(SaveClipRange(path, -1, 1));
    EXPECT_FALSE(SaveClipRange(path, 0, kFrames));
    EXPECT_FALSE(SaveClipSequence(cFilePath()));
    EXPECT_FALSE(SaveClipSequence(PathOf(mFolder / "missing/f_1.png")));
    // A movie saver that cannot write (the media stream library's, which is not loaded here).
    SetSaveFormat(kImageFormatAvi);
    EXPECT_FALSE(SaveClipSequence(path));
    EXPECT_TRUE(Names().empty());

    // A stop asked through the progress after the second file keeps the files written before it.
    SetSaveFormat(kImageFormatPng);
    nBase::nUserInteraction::SetProgressBarFactory(
        []() -> nBase::nUserInteraction::cProgressBarInterface* { return new cSequenceStoppingProgress(); });
    gSequenceStopAt = 2;
    EXPECT_FALSE(SaveClipSequence(path));
    EXPECT_EQ(Names(), (std::vector<std::string>{"f_1.png", "f_2.png"}));
}

// A clip of 24 frames saved as PNG and as Targa sequences (compressed and not) reads back frame for frame, here and
// in ImageMagick, and the files are named from the path's number on.
TEST_F(SequenceSaving, ATwentyFourFrameClipRoundTripsAsPngAndTgaSequences) {
    constexpr int32_t kClipFrames = 24;
    cLayer* layer = mClip->mCurrentLayer;
    for (int32_t k = kFrames; k < kClipFrames; ++k) {
        ASSERT_TRUE(layer->InsertEmptyFrame(k - 1));
        cRGBABlock image(kWidth, kHeight);
        FillSequenceFrame(image, k);
        ASSERT_EQ(layer->SetImage(image, k, nullptr), 1);
    }
    ASSERT_EQ(mClip->GetLastFrame(), kClipFrames - 1);
    struct cCase {
        const char* mode;
        const char* first;
        const char* extension;
    };
    const cCase cases[] = {
        {"png", "clip_0001.png", ".png"}, {"tga", "clip_0001.tga", ".tga"}, {"tga 1", "rle_01.png", ".tga"}};
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.mode);
        cTempFolder folder;
        SwapSaveModeString(MultiByteToWString(c.mode, 0));
        ASSERT_TRUE(SaveClipSequence(PathOf(folder / c.first)));
        const std::vector<std::string> names = NamesIn(folder);
        ASSERT_EQ(names.size(), size_t(kClipFrames));
        const std::string stem = std::string(c.first).substr(0, std::string(c.first).find('_') + 1);
        const int32_t width = std::string(c.first).find('.') - stem.size();
        for (int32_t k = 0; k < kClipFrames; ++k) {
            char number[16];
            std::snprintf(number, sizeof number, "%0*d", width, k + 1);
            const std::string name = stem + number + c.extension;
            ASSERT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
            ExpectFileIn(folder, name, k);
        }
    }
    SetTgaCompression(0);
}

// A sequence that cannot write one of its files stops there, says which frame and file failed, and keeps the frames
// before it; the files' temporary names leave nothing behind.
TEST_F(SequenceSaving, AFailedFrameIsNamedAndTheFramesBeforeItStay) {
    SetSaveFormat(kImageFormatPng);
    // The third frame's name is taken by a folder: its file cannot replace it.
    std::filesystem::create_directory(mFolder / "w_3.png");
    cReaderWarnings warnings({{26190, cWString(u"Frame %d could not be saved to %s.")}});
    EXPECT_FALSE(SaveClipSequence(PathOf(mFolder / "w_1.png")));
    EXPECT_EQ(Names(), (std::vector<std::string>{"w_1.png", "w_2.png", "w_3.png"}));
    ExpectFile("w_1.png", 0);
    ExpectFile("w_2.png", 1);
    EXPECT_EQ(cReaderWarnings::Messages(),
              (std::vector<std::string>{"Frame 3 could not be saved to " + (mFolder / "w_3.png") + "."}));
}

// One image through the current saver, by format and by the saver's Mode and Alpha: what an outside reader sees of
// an opaque, a half-covered, a faint and a clear pixel. Palette modes and alpha as grey write colour-mapped Targa
// files. The answer names the file the saver wrote.
TEST_F(SequenceSaving, OneImageThroughTheCurrentSaverFollowsTheSaversModeAndAlpha) {
    using M = cSaverMode;
    // Stored premultiplied, as images are.
    const cRGBAPixel pixels[4] = {{50, 100, 200, 255}, {25, 50, 100, 128}, {1, 1, 2, 4}, {0, 0, 0, 0}};
    struct cRgba {
        int32_t r, g, b, a;
    };
    struct cCase {
        int32_t format;
        int32_t mode;
        int32_t alpha;
        cRgba expected[4];
        bool checkAlpha;
        bool colourMapped;
    };
    const cCase cases[] = {
        {kImageFormatPng, M::kModeRGB, 1, {{200, 100, 50, 255}, {100, 50, 25, 255}, {2, 1, 1, 255}, {0, 0, 0, 255}}, true, false},
        {kImageFormatPng, M::kModeRGBA, M::kAlphaPremultiplied, {{200, 100, 50, 255}, {100, 50, 25, 128}, {2, 1, 1, 4}, {0, 0, 0, 0}}, true, false},
        {kImageFormatPng, M::kModeRGBA, M::kAlphaStraight, {{200, 100, 50, 255}, {199, 99, 49, 128}, {127, 63, 63, 4}, {0, 0, 0, 0}}, true, false},
        {kImageFormatPng, M::kModeRGBA, M::kAlphaTwoLevel, {{200, 100, 50, 255}, {100, 50, 25, 255}, {2, 1, 1, 255}, {0, 0, 0, 0}}, true, false},
        {kImageFormatPng, M::kModeAlphaGrey, 1, {{255, 255, 255, 255}, {128, 128, 128, 128}, {4, 4, 4, 4}, {0, 0, 0, 0}}, true, false},
        {kImageFormatPng, M::kModePalette, 1, {{200, 100, 50, 255}, {100, 50, 25, 128}, {2, 1, 1, 4}, {0, 0, 0, 0}}, false, true},
        {kImageFormatTarga, M::kModeRGB, 1, {{200, 100, 50, 255}, {100, 50, 25, 255}, {2, 1, 1, 255}, {0, 0, 0, 255}}, true, false},
        {kImageFormatTarga, M::kModeRGBA, M::kAlphaPremultiplied, {{200, 100, 50, 255}, {100, 50, 25, 128}, {2, 1, 1, 4}, {0, 0, 0, 0}}, true, false},
        {kImageFormatTarga, M::kModeRGBA, M::kAlphaStraight, {{200, 100, 50, 255}, {199, 99, 49, 128}, {127, 63, 63, 4}, {0, 0, 0, 0}}, true, false},
        {kImageFormatTarga, M::kModeRGBA, M::kAlphaTwoLevel, {{200, 100, 50, 255}, {100, 50, 25, 255}, {2, 1, 1, 255}, {0, 0, 0, 0}}, true, false},
        {kImageFormatTarga, M::kModeAlphaGrey, 1, {{255, 255, 255, 0}, {128, 128, 128, 0}, {4, 4, 4, 0}, {0, 0, 0, 0}}, false, true},
        {kImageFormatTarga, M::kModeGrey, 1, {{121, 121, 121, 255}, {60, 60, 60, 255}, {1, 1, 1, 255}, {0, 0, 0, 255}}, true, true},
        {kImageFormatTarga, M::kModePalette, 1, {{200, 100, 50, 255}, {100, 50, 25, 0}, {2, 1, 1, 0}, {0, 0, 0, 0}}, false, true},
    };
    cRGBABlock image(4, 1);
    for (int32_t x = 0; x < 4; ++x)
        image.At(x, 0) = pixels[x];
    for (const cCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.format) + " mode " + std::to_string(c.mode) + " alpha " + std::to_string(c.alpha));
        cSaverMode& options = GetBuiltinSaverOptions(c.format);
        const int32_t mode = options.GetMode(), alpha = options.GetAlpha(), palette = options.GetPalette();
        options.SetMode(c.mode);
        options.SetAlphaDirect(c.alpha);
        options.SetPalette(M::kPalettePerImage);
        ASSERT_EQ(options.GetMode(), c.mode);
        SetSaveFormat(c.format);
        cFilePath written;
        const int32_t result = SaveImageWithCurrentSaver(PathOf(mFolder / "one.img"), image, &written);
        options.SetMode(mode);
        options.SetAlphaDirect(alpha);
        options.SetPalette(palette);
        ASSERT_EQ(result, 0);
        const std::string name = mFolder / (c.format == kImageFormatPng ? "one.png" : "one.tga");
        EXPECT_EQ(std::string(cNarrowText(written.GetText()).Data()), name);
        // The caller's image keeps its pixels.
        EXPECT_EQ(image.At(1, 0).a, 128);
        const std::vector<uint8_t> bytes = FileBytes(name);
        ASSERT_GT(bytes.size(), 26u);
        // Targa's colour map type, PNG's colour type (3 indexed).
        const bool colourMapped = c.format == kImageFormatTarga ? bytes[1] == 1 : bytes[25] == 3;
        EXPECT_EQ(colourMapped, c.colourMapped);
        const cStraightPixels outside = ReadWithImageMagick(name);
        ASSERT_EQ(outside.width, 4);
        for (int32_t x = 0; x < 4; ++x) {
            SCOPED_TRACE(x);
            const cRgba& e = c.expected[x];
            // A palette keeps the opaque colour exactly; the others are the palette's choice.
            if (c.mode == M::kModePalette && x > 0)
                continue;
            // Colours reduced to a table are kept to the quantiser's precision.
            const int32_t tolerance = c.colourMapped && c.mode != M::kModeGrey ? 4 : 0;
            EXPECT_NEAR(outside.rgba[size_t(x) * 4], e.r, tolerance);
            EXPECT_NEAR(outside.rgba[size_t(x) * 4 + 1], e.g, tolerance);
            EXPECT_NEAR(outside.rgba[size_t(x) * 4 + 2], e.b, tolerance);
            if (c.checkAlpha) {
                EXPECT_EQ(outside.rgba[size_t(x) * 4 + 3], e.a);
            }
        }
    }
    // Targa's alternative extension is kept, and the answer is the name written.
    SetSaveFormat(kImageFormatTarga);
    cFilePath written;
    ASSERT_EQ(SaveImageWithCurrentSaver(PathOf(mFolder / "board.VST"), image, &written), 0);
    EXPECT_EQ(std::string(cNarrowText(written.GetText()).Data()), mFolder / "board.VST");
    EXPECT_EQ(ReadWithImageMagick(mFolder / "board.VST").width, 4);
    // A folder that does not exist: the saver fails (1), and nothing is written.
    EXPECT_EQ(SaveImageWithCurrentSaver(PathOf(mFolder / "none/x.png"), image, &written), 1);
}

// A Targa sequence prepares the frames it renders for itself in place: in every mode each numbered file holds the
// bytes that saving the composed frame alone (a caller's image, which keeps its pixels) writes.
TEST_F(SequenceSaving, TargaSequenceFilesEqualTheFramesSavedAlone) {
    using M = cSaverMode;
    // Half coverage on the first row of every frame, so that the modes differ in what they store.
    for (int32_t k = 0; k < kFrames; ++k) {
        cRGBABlock frame(kWidth, kHeight);
        FillSequenceFrame(frame, k);
        for (int32_t x = 0; x < kWidth; ++x) {
            cRGBAPixel& p = frame.At(x, 0);
            p = {uint8_t(p.b / 2), uint8_t(p.g / 2), uint8_t(p.r / 2), uint8_t(p.a / 2)};
        }
        ASSERT_EQ(mClip->mCurrentLayer->SetImage(frame, k, nullptr), 1);
    }
    struct cCase {
        int32_t mode;
        int32_t alpha;
    };
    const cCase cases[] = {{M::kModeRGB, 1},
                           {M::kModeRGBA, M::kAlphaPremultiplied},
                           {M::kModeRGBA, M::kAlphaStraight},
                           {M::kModeRGBA, M::kAlphaTwoLevel},
                           {M::kModeAlphaGrey, 1},
                           {M::kModeGrey, 1}};
    cSaverMode& options = GetBuiltinSaverOptions(kImageFormatTarga);
    const int32_t mode = options.GetMode(), alpha = options.GetAlpha();
    SetSaveFormat(kImageFormatTarga);
    for (const cCase& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " alpha " + std::to_string(c.alpha));
        options.SetMode(c.mode);
        options.SetAlphaDirect(c.alpha);
        ASSERT_EQ(options.GetMode(), c.mode);
        cTempFolder folder;
        ASSERT_TRUE(SaveClipSequence(PathOf(folder / "s_1.tga")));
        for (int32_t k = 0; k < kFrames; ++k) {
            cRGBABlock composed(kWidth, kHeight);
            ASSERT_EQ(ComposeProjectFrame(composed, mClip, k, kComposeWithBackground), 1);
            const cRGBABlock before = cRGBABlock::CopyConstruct(composed);
            const std::string name = "s_" + std::to_string(k + 1) + ".tga";
            ASSERT_EQ(SaveImageWithCurrentSaver(PathOf(folder / ("alone_" + name)), composed), 0);
            EXPECT_EQ(LargestDifference(composed, before), 0);
            const std::vector<uint8_t> bytes = FileBytes(folder / name);
            ASSERT_GT(bytes.size(), 18u) << name;
            EXPECT_EQ(bytes, FileBytes(folder / ("alone_" + name))) << name;
        }
    }
    options.SetMode(mode);
    options.SetAlphaDirect(alpha);
}

// Palette mode over a sequence: with one table for the whole sequence every file carries the same colour map,
// gathered from all frames; with a table per image each file has its own. The files are colour-mapped and read back
// by ImageMagick with the frames' colours; a clear pixel takes the transparent entry, which lies past the mapped
// colours and is still in the file's table.
TEST_F(SequenceSaving, PaletteSequencesShareOneTableOrKeepOnePerFrame) {
    struct cCase {
        int32_t format;
        int32_t palette;
        const char* extension;
    };
    const cCase cases[] = {
        {kImageFormatTarga, cSaverMode::kPaletteSequence, ".tga"},
        {kImageFormatPng, cSaverMode::kPaletteSequence, ".png"},
        {kImageFormatTarga, cSaverMode::kPalettePerImage, ".tga"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(std::string(c.extension) + " palette " + std::to_string(c.palette));
        cTempFolder folder;
        cSaverMode& options = GetBuiltinSaverOptions(c.format);
        const int32_t mode = options.GetMode(), palette = options.GetPalette(), entries = options.GetPaletteCount();
        options.SetMode(cSaverMode::kModePalette);
        options.SetPalette(c.palette);
        options.SetPaletteCount(256);
        SetSaveFormat(c.format);
        const bool saved = SaveImageSequence(PathOf(folder / "p_1.x"), kWidth, kHeight, kFrames,
                                             [](int32_t k, cRGBABlock& image) {
                                                 FillSequenceFrame(image, k);
                                                 image.At(0, 0) = {0, 0, 0, 0};
                                                 return true;
                                             });
        options.SetMode(mode);
        options.SetPalette(palette);
        options.SetPaletteCount(entries);
        ASSERT_TRUE(saved);
        std::vector<std::vector<uint8_t>> maps;
        for (int32_t k = 0; k < kFrames; ++k) {
            const std::string name = folder / ("p_" + std::to_string(k + 1) + c.extension);
            SCOPED_TRACE(name);
            const std::vector<uint8_t> bytes = FileBytes(name);
            ASSERT_GT(bytes.size(), 18u + 1024u);
            if (c.format == kImageFormatTarga) {
                EXPECT_EQ(bytes[1], 1); // colour-mapped
                maps.emplace_back(bytes.begin() + 18, bytes.begin() + 18 + 1024);
            } else {
                EXPECT_EQ(bytes[25], 3); // indexed
            }
            cRGBABlock expected(kWidth, kHeight);
            FillSequenceFrame(expected, k);
            const cStraightPixels outside = ReadWithImageMagick(name);
            ASSERT_EQ(outside.width, kWidth);
            ASSERT_EQ(outside.height, kHeight);
            for (int32_t i = 1; i < kWidth * kHeight; ++i) {
                const cRGBAPixel e = expected.At(i % kWidth, i / kWidth);
                // To the quantiser's precision.
                ASSERT_NEAR(outside.rgba[size_t(i) * 4], e.r, 4) << i;
                ASSERT_NEAR(outside.rgba[size_t(i) * 4 + 1], e.g, 4) << i;
                ASSERT_NEAR(outside.rgba[size_t(i) * 4 + 2], e.b, 4) << i;
            }
            if (c.format == kImageFormatPng) {
                EXPECT_EQ(outside.rgba[3], 0);
            }
        }
        for (size_t k = 1; k < maps.size(); ++k)
            EXPECT_EQ(maps[k] == maps[0], c.palette == cSaverMode::kPaletteSequence) << k;
    }
}

} // namespace
