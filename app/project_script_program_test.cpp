// A script handed by a second instance to the headless program makes a project of two clips and three drawn layers,
// holds exposures, sets the frame rate and saves it; a fresh start opens the file and answers every query as before,
// and cv_quit ends each run with exit code 0.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/internal/program_run_test_support.h"
#include "foundation/internal/file_test_support.h"

namespace {

using namespace nProgramRunTest;
namespace fs = std::filesystem;

class ProjectScriptProgram : public cHandOverProgramTest {
protected:
    // The same questions for both runs: the project, its rate, each clip and each layer with its exposures and
    // pixels on the drawn lines and ellipses.
    static std::string Queries() {
        std::string text = "cv_projectinfo\nprint \"Q project:\" result\n"
                           "cv_framerate 1 info\nprint \"Q rate:\" result\n";
        const int layers[] = {3, 2};
        for (int clip = 0; clip < 2; ++clip) {
            const std::string c = std::to_string(clip);
            text += "cv_clipenumid -1 " + c + "\nclip=result\ncv_clipselect clip\ncv_clipinfo clip\n";
            text += "print \"Q clip " + c + ":\" result\n";
            for (int layer = 0; layer < layers[clip]; ++layer) {
                const std::string l = c + "." + std::to_string(layer);
                text += "cv_layergetid " + std::to_string(layer) + "\nlayer=result\ncv_layerset layer\ncv_firstimage\n";
                text += "cv_layerinfo -1\nprint \"Q layer " + l + ":\" result\n";
                for (const char* frame : {"0", "1", "2", "3"})
                    text += std::string("cv_exposureinfo ") + frame + "\nprint \"Q exposure " + l + " " + frame +
                            ":\" result\n";
                for (const char* point : {"4 4", "32 4", "32 14", "12 24", "4 40", "16 10", "20 15", "40 12"})
                    text +=
                        std::string("cv_getpixel ") + point + "\nprint \"Q pixel " + l + " " + point + ":\" result\n";
            }
        }
        return text + "print \"Q end\"\ncv_quit\n";
    }
};

TEST_F(ProjectScriptProgram, ASavedProjectAnswersTheSameAfterAFreshStart) {
    const std::string project = mBase + "/made.crvp";
    const std::string make = "cv_projectnew \"" + project +
                             "\" 64 48 1 24 none 0\n"
                             "cv_clipname 0 first\n"
                             "cv_layercreate Ink\n"
                             "cv_line 4 4 60 4 0 0\n"
                             "cv_ellipse 32 24 20 10 0 0\n"
                             "cv_exposureset -999999 3\n"
                             "cv_layercreate Paper\n"
                             "cv_line 4 40 60 40 0 0\n"
                             "cv_ellipse 16 16 8 6 0 0\n"
                             "cv_clipnew second\n"
                             "cv_layercreate Sky\n"
                             "cv_line 0 0 63 47 0 0\n"
                             "cv_ellipse 40 20 12 8 0 0\n"
                             "cv_exposureset -999999 2\n"
                             "cv_framerate 25\n"
                             "print \"rate was:\" result\n"
                             "cv_saveproject \"" +
                             project +
                             "\"\n"
                             "print \"saved:\" result\n";

    auto first = StartFirst();
    ASSERT_NO_FATAL_FAILURE(RunByHandOver(*first, "make.tlx", make + Queries()));
    const std::string made = first->Err();
    ASSERT_TRUE(fs::is_regular_file(project)) << made;
    EXPECT_TRUE(InOrder(made, {"rate was: 24.000000", "Q rate: 25.000000 25.000000", "Q end"})) << made;
    const std::vector<std::string> before = Answers(made);

    // A fresh start opens the saved file and is asked the same.
    auto fresh = StartFirst({project});
    ASSERT_NO_FATAL_FAILURE(RunByHandOver(*fresh, "ask.tlx", Queries()));
    const std::vector<std::string> after = Answers(fresh->Err());
    EXPECT_EQ(after, before) << fresh->Err();

    // The drawing reached the layers: some pixels read back are painted.
    int painted = 0;
    for (const std::string& answer : before) {
        if (answer.rfind("Q pixel", 0) == 0 && answer.substr(answer.find(':')) != ": 0 0 0 0")
            ++painted;
    }
    EXPECT_GT(painted, 0) << made;
}

// A script that draws and saves at once, before anything records the change, still saves the drawing.
TEST_F(ProjectScriptProgram, StrokesDrawnJustBeforeTheSaveAreInTheFile) {
    const std::string project = mBase + "/quick.crvp";
    const std::string ask = "cv_getpixel 32 4\nprint \"Q line:\" result\ncv_getpixel 32 30\nprint \"Q empty:\" result\n"
                            "print \"Q end\"\ncv_quit\n";
    auto first = StartFirst();
    ASSERT_NO_FATAL_FAILURE(RunByHandOver(*first, "draw.tlx",
                                          "cv_projectnew \"" + project +
                                              "\" 64 48 1 24 none 0\n"
                                              "cv_layercreate Ink\n"
                                              "cv_line 4 4 60 4 0 0\n"
                                              "cv_saveproject \"" +
                                              project + "\"\n" + ask));
    const std::vector<std::string> before = Answers(first->Err());
    ASSERT_EQ(before.size(), 3u) << first->Err();
    EXPECT_NE(before[0], "Q line: 0 0 0 0") << first->Err();

    auto fresh = StartFirst({project});
    ASSERT_NO_FATAL_FAILURE(RunByHandOver(*fresh, "ask.tlx", ask));
    EXPECT_EQ(Answers(fresh->Err()), before) << fresh->Err();
}

} // namespace
