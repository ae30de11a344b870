// AVI movies through the real program: a script handed to the headless program loads a movie made by ffmpeg into a
// clip (every frame read with its pixels), chooses the AVI (Internal) saver by its word and saves the clip as an AVI,
// which ffprobe and ffmpeg read back frame by frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/internal/program_run_test_support.h"
#include "foundation/internal/file_test_support.h"
#include "platform/testing/run_program.h"

namespace {

using namespace nProgramRunTest;

constexpr int32_t kAviProgramWidth = 16;
constexpr int32_t kAviProgramHeight = 8;
constexpr int32_t kAviProgramFrames = 6;

// Frame k: its left half one colour, its right half another (B, G, R).
void AviProgramColours(int32_t k, uint8_t (&left)[3], uint8_t (&right)[3]) {
    const uint8_t l[3] = {40, uint8_t(240 - 30 * k), uint8_t(20 * k)};
    const uint8_t r[3] = {uint8_t(255 - 40 * k), uint8_t(10 * k), 200};
    std::memcpy(left, l, 3);
    std::memcpy(right, r, 3);
}

// Frame k as B, G, R, A bytes, the top row first.
std::vector<uint8_t> AviProgramFrame(int32_t k) {
    uint8_t left[3], right[3];
    AviProgramColours(k, left, right);
    std::vector<uint8_t> bytes;
    for (int32_t y = 0; y < kAviProgramHeight; ++y)
        for (int32_t x = 0; x < kAviProgramWidth; ++x) {
            const uint8_t* c = x < kAviProgramWidth / 2 ? left : right;
            bytes.insert(bytes.end(), {c[0], c[1], c[2], 255});
        }
    return bytes;
}

class AviMovieProgram : public cHandOverProgramTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cHandOverProgramTest::SetUp());
        if (RunProgram({"ffprobe", "-version"}) != 0 || RunProgram({"ffmpeg", "-version"}) != 0)
            GTEST_SKIP() << "ffmpeg and ffprobe are needed (scripts/setup installs them)";
    }
    // The movie ffmpeg makes of raw frames: uncompressed, 12 frames a second.
    std::string MakeFfmpegMovie() {
        const std::string raw = mBase + "/frames.raw";
        std::ofstream file(raw, std::ios::binary);
        for (int32_t k = 0; k < kAviProgramFrames; ++k) {
            const std::vector<uint8_t> frame = AviProgramFrame(k);
            file.write(reinterpret_cast<const char*>(frame.data()), long(frame.size()));
        }
        file.close();
        const std::string movie = mBase + "/take.avi";
        EXPECT_TRUE(EncodeRawFrames("ffmpeg", raw, kAviProgramWidth, kAviProgramHeight, "12",
                                    {"-c:v", "rawvideo", "-pix_fmt", "bgr24"}, movie));
        return movie;
    }
};

TEST_F(AviMovieProgram, AMovieOfFfmpegIsLoadedAndTheClipSavedWithTheInternalAviSaver) {
    const std::string movie = MakeFfmpegMovie();
    const std::string project = mBase + "/movie.crvp";
    const std::string out = mBase + "/out.avi";
    std::string script = "cv_projectnew \"" + project + "\" 16 8 1 24 none 0\n" + "cv_loadsequence \"" + movie +
                         "\"\nprint \"Q loaded:\" result\n";
    for (int32_t k = 0; k < kAviProgramFrames; ++k) {
        const std::string n = std::to_string(k);
        script += "cv_layerimage " + n + "\ncv_getpixel 2 3\nprint \"Q " + n + " left:\" result\n";
        script += "cv_getpixel 13 6\nprint \"Q " + n + " right:\" result\n";
    }
    script += "cv_savemode \"avi rgb\"\ncv_savemode \"\"\nprint \"Q mode:\" result\n";
    script += "cv_savesequence \"" + out + "\"\nprint \"Q saved:\" result\nprint \"Q end\"\ncv_quit\n";

    auto first = StartFirst();
    ASSERT_NO_FATAL_FAILURE(RunByHandOver(*first, "avi.tlx", script));
    const std::vector<std::string> answers = Answers(first->Err());
    std::vector<std::string> expected = {"Q loaded: 6"};
    const auto answer = [](const uint8_t(&c)[3]) {
        return std::to_string(c[2]) + " " + std::to_string(c[1]) + " " + std::to_string(c[0]) + " 255";
    };
    for (int32_t k = 0; k < kAviProgramFrames; ++k) {
        uint8_t left[3], right[3];
        AviProgramColours(k, left, right);
        expected.push_back("Q " + std::to_string(k) + " left: " + answer(left));
        expected.push_back("Q " + std::to_string(k) + " right: " + answer(right));
    }
    ASSERT_GE(answers.size(), expected.size()) << first->Err();
    EXPECT_EQ(std::vector<std::string>(answers.begin(), answers.begin() + long(expected.size())), expected)
        << first->Err();
    EXPECT_TRUE(InOrder(first->Err(), {"Q mode: avi rgb ", "Q end"})) << first->Err();

    // ffprobe counts the frames of the saved movie, and ffmpeg decodes them to the clip's pixels.
    std::string probed;
    ASSERT_EQ(RunProgram({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                          "stream=codec_name,width,height,r_frame_rate,nb_read_frames", "-of", "csv=p=0", out},
                         &probed),
              0)
        << first->Err();
    EXPECT_EQ(probed.substr(0, probed.find_last_not_of("\r\n") + 1), "rawvideo,16,8,24/1,6");
    const std::string decoded = mBase + "/out.raw";
    ASSERT_EQ(RunProgram({"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", out, "-f", "rawvideo", "-pix_fmt",
                          "bgra", decoded}),
              0);
    std::ifstream file(decoded, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const size_t frameBytes = size_t(kAviProgramWidth * kAviProgramHeight * 4);
    ASSERT_EQ(bytes.size(), frameBytes * kAviProgramFrames);
    for (int32_t k = 0; k < kAviProgramFrames; ++k)
        EXPECT_EQ(
            std::vector<uint8_t>(bytes.begin() + long(frameBytes * k), bytes.begin() + long(frameBytes * (k + 1))),
            AviProgramFrame(k))
            << "frame " << k;
}

} // namespace
