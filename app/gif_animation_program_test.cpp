// GIF, Targa and VPB through the real program: a script handed to the headless program loads a numbered Targa
// sequence written by ImageMagick, saves the clip as an animated GIF (cv_savemode "gif ..." and cv_savesequence), as a
// Targa sequence and its current picture as a VPB file; ImageMagick and ffprobe count the GIF's frames and read every
// frame with the colours of the pictures loaded, and the Targa files with the same pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/internal/program_run_test_support.h"
#include "formats/internal/codec_image_test_support.h"

namespace {

using namespace nProgramRunTest;
namespace fs = std::filesystem;

constexpr int32_t kGifProgramWidth = 48;
constexpr int32_t kGifProgramHeight = 32;
constexpr int32_t kGifProgramFrames = 4;

// Frame k (from 1): an opaque plain colour of its own.
cRGBAPixel GifProgramColour(int32_t k) {
    return {uint8_t(20 * k), uint8_t(250 - 40 * k), uint8_t(60 * k), 255};
}

using GifAnimationProgram = cHandOverProgramTest;

TEST_F(GifAnimationProgram, AScriptSavesATargaSequenceAsAnAnimatedGifTargaAndVpb) {
    if (RunProgram({"identify", "-version"}) != 0 || RunProgram({"ffprobe", "-version"}) != 0)
        GTEST_SKIP() << "ImageMagick or ffprobe is not installed";
    fs::create_directories(mBase + "/in");
    fs::create_directories(mBase + "/out");
    for (int32_t k = 1; k <= kGifProgramFrames; ++k) {
        cRGBABlock frame(kGifProgramWidth, kGifProgramHeight);
        const cRGBAPixel colour = GifProgramColour(k);
        frame.FillRect(0, 0, kGifProgramWidth - 1, kGifProgramHeight - 1, &colour);
        char name[32];
        std::snprintf(name, sizeof name, "/in/take_%04d.tga", k);
        ASSERT_TRUE(WriteWithImageMagick(Straight(frame), mBase + "/in.raw", {"-alpha", "off", "-compress", "RLE"},
                                         mBase + name));
    }
    const std::string script = "cv_projectnew \"" + mBase + "/gif.crvp\" " + std::to_string(kGifProgramWidth) + " " +
                               std::to_string(kGifProgramHeight) + " 1 24 none 0\n" + "cv_loadsequence \"" + mBase +
                               "/in/take_0001.tga\" preload\n" + "cv_savemode \"gif local nodither 64\"\n" +
                               "cv_savesequence \"" + mBase + "/out/anim.gif\"\n" + "cv_savemode \"tga 1\"\n" +
                               "cv_savesequence \"" + mBase + "/out/frame_0001.tga\"\n" + "cv_savemode \"vpb\"\n" +
                               "cv_saveimage \"" + mBase + "/out/picture.vpb\"\n" + "print \"Q saved\"\ncv_quit\n";
    auto first = StartFirst();
    ASSERT_NO_FATAL_FAILURE(RunByHandOver(*first, "gif.tlx", script));
    ASSERT_EQ(Answers(first->Err()).size(), 1u) << first->Err();

    const std::string gif = mBase + "/out/anim.gif";
    ASSERT_TRUE(fs::is_regular_file(gif)) << first->Err();
    std::string frames, delays, pixels;
    ASSERT_EQ(RunProgram({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                          "stream=nb_read_frames", "-of", "csv=p=0", gif},
                         &frames),
              0);
    EXPECT_EQ(std::stoi(frames), kGifProgramFrames);
    ASSERT_EQ(RunProgram({"identify", "-format", "%T,", gif}, &delays), 0);
    // 24 frames a second: 4 hundredths each.
    EXPECT_EQ(delays, "4,4,4,4,");
    ASSERT_EQ(RunProgram({"convert", gif, "-coalesce", "-depth", "8", "rgba:-"}, &pixels), 0);
    const size_t frameBytes = size_t(kGifProgramWidth) * kGifProgramHeight * 4;
    ASSERT_EQ(pixels.size(), frameBytes * kGifProgramFrames);
    for (int32_t k = 1; k <= kGifProgramFrames; ++k) {
        cRGBABlock expected(kGifProgramWidth, kGifProgramHeight);
        const cRGBAPixel colour = GifProgramColour(k);
        expected.FillRect(0, 0, kGifProgramWidth - 1, kGifProgramHeight - 1, &colour);
        cStraightPixels theirs{kGifProgramWidth, kGifProgramHeight, {}};
        theirs.rgba.assign(pixels.begin() + long(frameBytes) * (k - 1), pixels.begin() + long(frameBytes) * k);
        EXPECT_LE(LargestDifference(expected, theirs), 1) << "frame " << k;
        // The Targa sequence.
        char name[32];
        std::snprintf(name, sizeof name, "/out/frame_%04d.tga", k);
        const cStraightPixels targa = ReadWithImageMagick(mBase + name);
        EXPECT_EQ(LargestDifference(expected, targa), 0) << name;
    }
    // The VPB picture: header, colour region of 2 bytes per pixel.
    const std::string vpb = ReadTestFile(mBase + "/out/picture.vpb");
    ASSERT_EQ(vpb.size(), size_t(2048 + 2 * kGifProgramWidth * kGifProgramHeight));
    EXPECT_EQ(vpb.substr(0, 10), std::string("\x03\x00\x07Picture", 10));
}

} // namespace
