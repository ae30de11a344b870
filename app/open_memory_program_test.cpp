// A large picture opened as a project by a headless script: the most memory the run holds beyond a run that opens
// nothing, in pictures of the file's size. The project keeps the layer's image, the current image with its undo copy,
// the composed frame and the painting coverage; reading adds the picture it is stored from and the file's bytes, with
// no copies of the reader's, the footage source's or the decoder's beside them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/internal/program_run_test_support.h"
#include "formats/codecs/png_file.h"
#include "foundation/file_path.h"
#include "foundation/internal/text_test_support.h"
#include "image/rgba_block.h"

namespace {

using namespace nProgramRunTest;

constexpr int32_t kSide = 4096;
constexpr double kPictureKilobytes = double(kSide) * kSide * 4 / 1024;

class OpenMemory : public cProgramRunTest {
protected:
    void SetUp() override {
        cProgramRunTest::SetUp();
        // Freed memory goes back at once rather than waiting in the sanitizer's quarantine, so that the peak counts
        // what the program holds.
        std::string options = "ASAN_OPTIONS=quarantine_size_mb=0";
        for (std::string& variable : mEnvironment = Environment())
            if (variable.rfind("ASAN_OPTIONS=", 0) == 0) {
                options = variable + ":quarantine_size_mb=0";
                variable = options;
            }
        if (options == "ASAN_OPTIONS=quarantine_size_mb=0")
            mEnvironment.push_back(options);
    }

    // A photo-like picture (no two neighbours alike, so that the stored tiles take about its own size) as a PNG.
    std::string WritePicture() {
        cRGBABlock picture(kSide, kSide);
        uint32_t state = 12345;
        for (int32_t y = 0; y < kSide; ++y) {
            cRGBAPixel* row = picture.Row(y);
            for (int32_t x = 0; x < kSide; ++x) {
                state = state * 1664525u + 1013904223u;
                row[x] = cRGBAPixel{uint8_t(state >> 24), uint8_t(state >> 16), uint8_t(x + y), 255};
            }
        }
        const std::string path = mBase + "/large.png";
        EXPECT_EQ(SavePng32(cFilePath(Wide(path)), &picture, 1), 1);
        return path;
    }

    // The run's peak resident size in kilobytes, the script's "Q " lines checked against the expected ones.
    double PeakOf(const std::string& name, const std::string& text, const std::vector<std::string>& answers) {
        const std::string script = mBase + "/" + name;
        EXPECT_TRUE(WriteTestFile(script, text + "cv_quit\n"));
        auto run = Start({mProgram, "script=" + script}, mEnvironment);
        EXPECT_EQ(run->WaitForExit(kPatience), 0) << run->Err();
        EXPECT_TRUE(InOrder(run->Err(), answers)) << run->Err();
        return double(run->PeakResidentKilobytes());
    }

    std::vector<std::string> mEnvironment;
};

// Before, the open also held the reader's picture, the footage source's frame and the PNG decoder's inflated rows:
// 6.3 pictures beyond the start here.
TEST_F(OpenMemory, APictureOpensWithoutCopiesBesideTheOnesTheProjectKeeps) {
    const std::string picture = WritePicture();
    const std::string project = "cv_loadproject \"" + picture + "\"\ncv_projectinfo\nprint \"Q project:\" result\n";
    const std::string opened = "Q project: \"" + picture + "\" 4096 4096 ";
    const double start = PeakOf("start.tlx", "print \"Q start\"\n", {"Q start"});
    const double asProject = PeakOf("project.tlx", project, {opened});
    // Measured under the sanitizers (whose shadow adds an eighth to every byte): 5.3 pictures, of which the project
    // keeps 4.5 (its composed frame and the coverage, of half a picture, included) and the file's bytes are 0.4.
    EXPECT_LT((asProject - start) / kPictureKilobytes, 5.7);
}

} // namespace
