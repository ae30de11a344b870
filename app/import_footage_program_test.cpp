// The headless program never waits on the import footage window: a numbered PNG sequence written by ImageMagick and
// named to cv_loadproject (as the document opener gets it) imports at once with the stored choices, a new project
// of every frame with the footage's size and path; a single picture goes the same way, a project of one frame that
// holds the picture. A picture named on the command line is imported into the current clip as the stored target
// says: with the target "new layer" the start document's clip gets it as a layer of its own.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/internal/program_run_test_support.h"
#include "formats/internal/codec_image_test_support.h"
#include "foundation/internal/file_test_support.h"
#include "image/rgba_block.h"

namespace {

using namespace nProgramRunTest;
namespace fs = std::filesystem;

class ImportFootageProgram : public cHandOverProgramTest {
protected:
    // shot_01.png .. shot_04.png of 24 x 10 pixels, each frame another grey; and still.png.
    void WriteFiles() {
        fs::create_directories(mBase + "/in");
        for (int32_t k = 0; k < 4; ++k) {
            cRGBABlock frame(24, 10);
            for (int32_t y = 0; y < 10; ++y)
                for (int32_t x = 0; x < 24; ++x)
                    frame.At(x, y) = cRGBAPixel{uint8_t(40 * k), uint8_t(40 * k), uint8_t(40 * k), 255};
            char name[32];
            std::snprintf(name, sizeof(name), "/in/shot_%02d.png", k + 1);
            ASSERT_TRUE(WriteWithImageMagick(Straight(frame), mBase + "/in/frame.raw", {}, mBase + name));
        }
        cRGBABlock still(30, 20);
        for (int32_t y = 0; y < 20; ++y)
            for (int32_t x = 0; x < 30; ++x)
                still.At(x, y) = cRGBAPixel{200, 10, 10, 255};
        ASSERT_TRUE(WriteWithImageMagick(Straight(still), mBase + "/in/still.raw", {}, mBase + "/in/still.png"));
    }
};

TEST_F(ImportFootageProgram, AHeadlessOpenImportsTheSequenceAtOnce) {
    ASSERT_NO_FATAL_FAILURE(WriteFiles());
    const std::string open =
        "cv_loadproject \"" + mBase + "/in/shot_01.png\"\n" + "cv_projectinfo\nprint \"Q project:\" result\n" +
        "cv_clipinfo -1\nprint \"Q clip:\" result\n" + "cv_loadproject \"" + mBase + "/in/still.png\"\n" +
        "cv_projectinfo\nprint \"Q still:\" result\n" + "cv_clipinfo -1\nprint \"Q still clip:\" result\n" +
        "cv_getpixel 3 4\nprint \"Q still pixel:\" result\nprint \"Q end\"\ncv_quit\n";
    auto first = StartFirst();
    ASSERT_NO_FATAL_FAILURE(RunByHandOver(*first, "open.tlx", open));
    const std::vector<std::string> answers = Answers(first->Err());
    ASSERT_EQ(answers.size(), 6u) << first->Err();
    EXPECT_NE(answers[0].find(" 24 10 "), std::string::npos) << answers[0];
    // The imported project takes the footage's path; a picture opened as a document has none.
    EXPECT_NE(answers[0].find("\"" + mBase + "/in/shot_01.png\""), std::string::npos) << answers[0];
    EXPECT_NE(answers[1].find("FrameCount 4 "), std::string::npos) << answers[1];
    EXPECT_NE(answers[2].find(" 30 20 "), std::string::npos) << answers[2];
    EXPECT_NE(answers[2].find("\"" + mBase + "/in/still.png\""), std::string::npos) << answers[2];
    EXPECT_NE(answers[3].find("FrameCount 1 "), std::string::npos) << answers[3];
    EXPECT_EQ(answers[4], "Q still pixel: 10 10 200 255");
}

TEST_F(ImportFootageProgram, APictureOnTheCommandLineGoesIntoTheCurrentClip) {
    ASSERT_NO_FATAL_FAILURE(WriteFiles());
    // The stored choices: a new layer, stretched over the whole clip.
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[ImportFootage]\nTab=2\nStretchToProjectSize=1\nCorrectAspect=0\n"));
    auto first = StartFirst({mBase + "/in/still.png"});
    const std::string query = "cv_projectinfo\nprint \"Q project:\" result\n"
                              "cv_layerinfo -1\nprint \"Q layer:\" result\n"
                              "cv_getpixel 3 4\nprint \"Q pixel:\" result\nprint \"Q end\"\ncv_quit\n";
    ASSERT_NO_FATAL_FAILURE(RunByHandOver(*first, "query.tlx", query));
    const std::vector<std::string> answers = Answers(first->Err());
    ASSERT_EQ(answers.size(), 4u) << first->Err();
    // The start document stays current: no project of the picture's size or path was made.
    EXPECT_EQ(answers[0].find(" 30 20 "), std::string::npos) << answers[0];
    EXPECT_EQ(answers[0].find("still.png"), std::string::npos) << answers[0];
    EXPECT_NE(answers[1].find("still"), std::string::npos) << answers[1];
    // The picture (blue 200, green 10, red 10) covers the clip: red, green, blue, alpha.
    EXPECT_EQ(answers[2], "Q pixel: 10 10 200 255");
}

} // namespace
