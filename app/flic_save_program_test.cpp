// The Sun raster, PPM and FLC formats in the real program: a script handed to the headless program loads a numbered
// sequence of Sun raster files that ImageMagick wrote, puts a PPM that ImageMagick wrote on its first frame, and saves
// the clip as an FLC animation through the save mode "flc". ffprobe counts the animation's frames and ffmpeg decodes
// them to the pictures the files held. The picture is also saved in the save modes "ilbm" and "sun". An ILBM saved
// with palette words is an indexed picture over a colour map, as ffprobe reads it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/internal/program_run_test_support.h"
#include "formats/internal/codec_image_test_support.h"

namespace {

using namespace nProgramRunTest;
namespace fs = std::filesystem;

class FlicSaveProgram : public cHandOverProgramTest {};

TEST_F(FlicSaveProgram, SunRasterAndPpmPicturesAreSavedAsAnFlcAnimation) {
    std::string version;
    if (RunProgram({"ffprobe", "-version"}, &version) != 0)
        GTEST_SKIP() << "ffprobe is not installed (scripts/setup installs it)";
    constexpr int32_t kWidth = 16, kHeight = 8, kFrames = 4;
    fs::create_directories(mBase + "/seq");
    // Frame k: an opaque plain colour of its own; the PPM: a colour of its own on its left half.
    for (int32_t k = 1; k <= kFrames; ++k) {
        cRGBABlock frame(kWidth, kHeight);
        const uint32_t colour = 0xFF000000u | uint32_t(40 * k) << 8 | uint32_t(200 - 30 * k);
        frame.Fill(&colour);
        ASSERT_TRUE(WriteWithImageMagick(Straight(frame), mBase + "/raw", {"-alpha", "off"},
                                         mBase + "/seq/take_000" + std::to_string(k) + ".ras"));
    }
    cRGBABlock picture(kWidth, kHeight);
    const uint32_t background = 0xFF102030u;
    picture.Fill(&background);
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth / 2; ++x)
            picture.At(x, y) = {250, 150, 50, 255};
    ASSERT_TRUE(WriteWithImageMagick(Straight(picture), mBase + "/raw", {}, mBase + "/picture.ppm"));

    const std::string out = mBase + "/film.flc";
    const std::string script = "cv_projectnew \"" + mBase + "/film.crvp\" " + std::to_string(kWidth) + " " +
                               std::to_string(kHeight) + " 1 24 none 0\n" + "cv_loadsequence \"" + mBase +
                               "/seq/take_0001.ras\"\nprint \"Q loaded:\" result\n" + "cv_loadimage \"" + mBase +
                               "/picture.ppm\"\nprint \"Q picture:\" result\n" +
                               "cv_savemode \"flc local nodither 256\"\ncv_savesequence \"" + out +
                               "\"\nprint \"Q saved:\" result\n" + "cv_savemode \"ilbm\"\ncv_saveimage \"" + mBase +
                               "/still.iff\"\ncv_savemode \"sun\"\ncv_saveimage \"" + mBase + "/still.ras\"\ncv_quit\n";
    auto first = StartFirst();
    ASSERT_NO_FATAL_FAILURE(RunByHandOver(*first, "flc.tlx", script));
    const std::vector<std::string> answers = Answers(first->Err());
    // Commands that succeed answer nothing.
    ASSERT_EQ(answers, (std::vector<std::string>{"Q loaded: 4", "Q picture: ", "Q saved: "})) << first->Err();
    ASSERT_TRUE(fs::is_regular_file(out)) << first->Err();

    std::string probed;
    ASSERT_EQ(RunProgram({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                          "stream=codec_name,width,height,nb_read_frames", "-of", "csv=p=0", out},
                         &probed),
              0);
    EXPECT_EQ(probed, "flic,16,8," + std::to_string(kFrames + 1) + "\n") << "the frames and the ring frame";
    std::string raw;
    ASSERT_EQ(RunProgram({"ffmpeg", "-v", "error", "-i", out, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"}, &raw), 0);
    ASSERT_EQ(raw.size(), size_t(kWidth * kHeight * 3 * (kFrames + 1)));
    const auto pixel = [&](int32_t frame, int32_t x, int32_t y) {
        const size_t at = size_t(((frame * kHeight + y) * kWidth + x) * 3);
        return std::vector<int32_t>{uint8_t(raw[at]), uint8_t(raw[at + 1]), uint8_t(raw[at + 2])};
    };
    // The first frame holds the PPM's picture; the others the Sun raster frames (within the few steps of the colour
    // quantiser); the ring frame is the first again.
    const auto near = [](const std::vector<int32_t>& got, const std::vector<int32_t>& want) {
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(got[c] - want[c]) > 3)
                return false;
        return true;
    };
    EXPECT_TRUE(near(pixel(0, 1, 1), {50, 150, 250}));
    EXPECT_TRUE(near(pixel(0, kWidth - 1, 1), {0x10, 0x20, 0x30}));
    for (int32_t k = 2; k <= kFrames; ++k)
        EXPECT_TRUE(near(pixel(k - 1, 3, 5), {0, 40 * k, 200 - 30 * k})) << k;
    EXPECT_EQ(pixel(kFrames, 1, 1), pixel(0, 1, 1));

    // The current picture saved in the save modes "ilbm" and "sun": an ILBM of 24 planes, and a Sun raster that
    // ImageMagick reads with the PPM's pixels.
    const std::string ilbm = ReadTestFile(mBase + "/still.iff");
    ASSERT_GT(ilbm.size(), 48u) << first->Err();
    EXPECT_EQ(ilbm.substr(8, 8), "ILBMBMHD");
    EXPECT_EQ(int32_t(uint8_t(ilbm[28])), 24);
    const cStraightPixels sun = ReadWithImageMagick(mBase + "/still.ras");
    ASSERT_EQ(sun.rgba.size(), size_t(kWidth * kHeight * 4)) << first->Err();
    EXPECT_EQ(std::vector<int32_t>(sun.rgba.begin(), sun.rgba.begin() + 4), (std::vector<int32_t>{50, 150, 250, 255}));
}

// The chunk ids of an IFF file after its FORM header, in order.
std::vector<std::string> IffChunks(const std::string& file) {
    std::vector<std::string> chunks;
    for (size_t at = 12; at + 8 <= file.size();) {
        chunks.push_back(file.substr(at, 4));
        const uint32_t length = uint32_t(uint8_t(file[at + 4])) << 24 | uint32_t(uint8_t(file[at + 5])) << 16 |
                                uint32_t(uint8_t(file[at + 6])) << 8 | uint32_t(uint8_t(file[at + 7]));
        at += 8 + size_t(length) + (length & 1);
    }
    return chunks;
}

TEST_F(FlicSaveProgram, IlbmSaveModeWithPaletteWordsWritesAnIndexedPictureOverAColourMap) {
    std::string version;
    if (RunProgram({"ffprobe", "-version"}, &version) != 0)
        GTEST_SKIP() << "ffprobe is not installed (scripts/setup installs it)";
    // ImageMagick reads no ILBM: ffprobe's IFF decoder says how the picture is stored.
    const struct {
        const char* mode;
        const char* file;
        int32_t planes;
        bool colourMap;
        const char* pixels;
    } cases[] = {
        {"ilbm quant nodither 64", "quant.iff", 8, true, "pal8"},
        {"ilbm fix dither 16", "fixed.iff", 8, true, "pal8"},
        {"ilbm b24", "colour.iff", 24, false, "rgb0"},
    };
    // A picture of three colours, loaded into a new clip.
    cRGBABlock picture(16, 8);
    const uint32_t background = 0xFF102030u;
    picture.Fill(&background);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
            picture.At(x, y) = y < 4 ? cRGBAPixel{250, 150, 50, 255} : cRGBAPixel{20, 200, 90, 255};
    ASSERT_TRUE(WriteWithImageMagick(Straight(picture), mBase + "/raw", {}, mBase + "/picture.ppm"));
    std::string script =
        "cv_projectnew \"" + mBase + "/still.crvp\" 16 8 1 24 none 0\ncv_loadimage \"" + mBase + "/picture.ppm\"\n";
    for (const auto& c : cases)
        script += std::string("cv_savemode \"") + c.mode + "\"\ncv_saveimage \"" + mBase + "/" + c.file + "\"\n";
    auto first = StartFirst();
    ASSERT_NO_FATAL_FAILURE(RunByHandOver(*first, "ilbm.tlx", script + "cv_quit\n"));
    for (const auto& c : cases) {
        const std::string path = mBase + "/" + c.file;
        const std::string ilbm = ReadTestFile(path);
        ASSERT_GT(ilbm.size(), 48u) << c.mode << first->Err();
        EXPECT_EQ(ilbm.substr(8, 8), "ILBMBMHD") << c.mode;
        EXPECT_EQ(int32_t(uint8_t(ilbm[28])), c.planes) << c.mode;
        const std::vector<std::string> chunks = IffChunks(ilbm);
        EXPECT_EQ(std::find(chunks.begin(), chunks.end(), "CMAP") != chunks.end(), c.colourMap) << c.mode;
        std::string probed;
        ASSERT_EQ(RunProgram({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                              "stream=width,height,pix_fmt", "-of", "csv=p=0", path},
                             &probed),
                  0)
            << c.mode;
        EXPECT_EQ(probed, std::string("16,8,") + c.pixels + "\n") << c.mode;
    }
}

} // namespace
