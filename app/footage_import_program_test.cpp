// Footage opened by a script handed to the headless program goes through the footage import without a window: a
// numbered PNG sequence made by ImageMagick becomes a new project of its size with every frame, and, with the import
// target stored as a new clip, a movie made by ffmpeg becomes a clip after the current one, stretched to the
// project's frame rate, with the movie's sound as its sound track.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/internal/program_run_test_support.h"
#include "formats/internal/codec_image_test_support.h"
#include "foundation/internal/file_test_support.h"
#include "image/rgba_block.h"
#include "platform/testing/run_program.h"

namespace {

using namespace nProgramRunTest;
namespace fs = std::filesystem;

constexpr int32_t kFootageProgramWidth = 16;
constexpr int32_t kFootageProgramHeight = 8;
constexpr int32_t kFootageProgramFrames = 6;

// The colours of the left half (x < 8) and of the right half of footage frame k, as R, G, B.
void FootageProgramColours(int32_t k, uint8_t (&left)[3], uint8_t (&right)[3]) {
    left[0] = uint8_t(30 * k);
    left[1] = uint8_t(200 - 20 * k);
    left[2] = 60;
    right[0] = 220;
    right[1] = uint8_t(40 * k);
    right[2] = uint8_t(250 - 30 * k);
}

std::string FootageProgramAnswer(const uint8_t (&c)[3]) {
    return std::to_string(c[0]) + " " + std::to_string(c[1]) + " " + std::to_string(c[2]) + " 255";
}

class FootageImportProgram : public cHandOverProgramTest {
protected:
    // Frame k into a picture of the footage's size.
    static void FillFootageFrame(cRGBABlock& frame, int32_t k) {
        uint8_t left[3], right[3];
        FootageProgramColours(k, left, right);
        for (int32_t y = 0; y < kFootageProgramHeight; ++y)
            for (int32_t x = 0; x < kFootageProgramWidth; ++x) {
                const uint8_t* c = x < kFootageProgramWidth / 2 ? left : right;
                frame.At(x, y) = ArgbPixel(0xff000000u | uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2]);
            }
    }

    // The script lines that print the clip's description and, frame by frame, one pixel of each half.
    static std::string Probes(int32_t frames) {
        std::string text = "cv_clipinfo -1\nprint \"Q clip:\" result\n";
        for (int32_t f = 0; f < frames; ++f) {
            const std::string n = std::to_string(f);
            text += "cv_layerimage " + n + "\ncv_getpixel 2 3\nprint \"Q " + n + " left:\" result\n";
            text += "cv_getpixel 13 6\nprint \"Q " + n + " right:\" result\n";
        }
        return text;
    }
    // What Probes prints when clip frame f shows footage frame shown(f).
    template <class tShown> static std::vector<std::string> Expected(int32_t frames, tShown shown) {
        std::vector<std::string> expected;
        for (int32_t f = 0; f < frames; ++f) {
            uint8_t left[3], right[3];
            FootageProgramColours(shown(f), left, right);
            expected.push_back("Q " + std::to_string(f) + " left: " + FootageProgramAnswer(left));
            expected.push_back("Q " + std::to_string(f) + " right: " + FootageProgramAnswer(right));
        }
        return expected;
    }

    std::vector<std::string> Run(const std::string& name, const std::string& script) {
        auto first = StartFirst();
        RunByHandOver(*first, name, script + "print \"Q end\"\ncv_quit\n");
        mOutput = first->Err();
        return Answers(mOutput);
    }

    static std::string FileText(const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }
    // True when the file holds the text, as narrow or as UTF-16 text.
    static bool Holds(const std::string& bytes, const std::string& text) {
        std::string wide;
        for (char c : text) {
            wide += c;
            wide += '\0';
        }
        return bytes.find(text) != std::string::npos || bytes.find(wide) != std::string::npos;
    }

    std::string mOutput;
};

TEST_F(FootageImportProgram, ASequenceBecomesAProjectAndAMovieAClipWithItsSound) {
    if (RunProgram({"ffmpeg", "-version"}) != 0)
        GTEST_SKIP() << "ffmpeg is needed (scripts/setup installs it)";
    // take_0001.png .. take_0006.png by ImageMagick, and the same frames as a movie of 12 frames a second with a
    // second of sound.
    fs::create_directories(mBase + "/seq");
    std::string raw;
    for (int32_t k = 0; k < kFootageProgramFrames; ++k) {
        char name[32];
        std::snprintf(name, sizeof(name), "/seq/take_%04d.png", k + 1);
        cRGBABlock frame(kFootageProgramWidth, kFootageProgramHeight);
        FillFootageFrame(frame, k);
        ASSERT_TRUE(WriteWithImageMagick(Straight(frame), mBase + "/frame.raw", {}, mBase + name));
        for (int32_t y = 0; y < kFootageProgramHeight; ++y)
            for (int32_t x = 0; x < kFootageProgramWidth; ++x) {
                const auto& p = frame.At(x, y);
                raw += {char(p.b), char(p.g), char(p.r), char(p.a)};
            }
    }
    ASSERT_TRUE(WriteTestFile(mBase + "/frames.raw", raw));
    const std::string movie = mBase + "/movie.avi";
    ASSERT_TRUE(EncodeRawFrames("ffmpeg", mBase + "/frames.raw", kFootageProgramWidth, kFootageProgramHeight, "12",
                                {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=0.5", "-c:v",
                                 "rawvideo", "-pix_fmt", "bgr24", "-c:a", "pcm_s16le"},
                                movie));

    // The sequence, opened as a script opens a project, is a new project named after its first file.
    const std::string sequence = mBase + "/seq/take_0001.png";
    std::vector<std::string> answers =
        Run("sequence.tlx", "cv_loadproject \"" + sequence + "\"\ncv_projectinfo\nprint \"Q project:\" result\n" +
                                Probes(kFootageProgramFrames));
    ASSERT_GE(answers.size(), 2u) << mOutput;
    EXPECT_EQ(answers[0], "Q project: \"" + sequence + "\" 16 8 1.000000 24.000000 none 0") << mOutput;
    EXPECT_NE(answers[1].find("Name take_0001 "), std::string::npos) << answers[1];
    EXPECT_NE(answers[1].find(" FrameCount 6 "), std::string::npos) << answers[1];
    std::vector<std::string> expected = Expected(kFootageProgramFrames, [](int32_t f) { return f; });
    expected.push_back("Q end");
    EXPECT_EQ(std::vector<std::string>(answers.begin() + 2, answers.end()), expected) << mOutput;

    // The import target kept in the settings is now a new clip.
    const std::string settings = FileText(ConfigSetFile());
    const size_t tab = settings.find("\ntab=0");
    ASSERT_NE(tab, std::string::npos) << settings;
    std::string changed = settings;
    changed.replace(tab, 6, "\ntab=1");
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), changed));

    // The movie at 12 frames a second goes into a clip after the current one of a 24 frames a second project: every
    // movie frame shows twice. The saved project keeps the clip's sound track, which plays the movie's file.
    const std::string project = mBase + "/movie.crvp";
    answers = Run("movie.tlx", "cv_projectnew \"" + project + "\" 16 8 1 24 none 0\ncv_loadproject \"" + movie +
                                   "\"\n" + Probes(2 * kFootageProgramFrames) + "cv_saveproject \"" + project +
                                   "\"\nprint \"Q saved:\" result\n");
    ASSERT_GE(answers.size(), 1u) << mOutput;
    EXPECT_NE(answers[0].find("Name movie "), std::string::npos) << answers[0];
    EXPECT_NE(answers[0].find(" FrameCount 12 "), std::string::npos) << answers[0];
    expected = Expected(2 * kFootageProgramFrames, [](int32_t f) { return f / 2; });
    ASSERT_GE(answers.size(), expected.size() + 2) << mOutput;
    EXPECT_EQ(std::vector<std::string>(answers.begin() + 1, answers.begin() + 1 + long(expected.size())), expected)
        << mOutput;
    ASSERT_TRUE(fs::is_regular_file(project)) << mOutput;
    EXPECT_TRUE(Holds(FileText(project), "trackcount=1"));
}

} // namespace
