// Script commands as the running program answers them, handed to a headless first instance by a second start: the
// brushes' drawing modes by name, commands refusing coordinates that are no numbers and holding huge ones, start
// frames held, the project's camera after a crop, the layer flag family and the shape command's answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/internal/program_run_test_support.h"

namespace {

using namespace nProgramRunTest;

class ScriptCommandsProgram : public cHandOverProgramTest {
protected:
    // Runs the script in a fresh first instance (a small project made first) and gives the "Q " lines it printed.
    std::vector<std::string> Run(const std::string& script) {
        auto first = StartFirst();
        const std::string project = "cv_projectnew \"" + mBase + "/p.crvp\" 64 48 1 24 none 0\ncv_layercreate Ink\n";
        RunByHandOver(*first, "commands.tlx", project + script + "print \"Q end\"\ncv_quit\n");
        mErr = first->Err();
        return Answers(mErr);
    }
    // The first instance's standard error of the last run.
    std::string mErr;
};

// The airbrush, the pen, the pencil and the mechanical pencil take a drawing mode by its name and answer with the
// name, as their backup lines do; a brush made current after the selection tool takes its mode and names it.
TEST_F(ScriptCommandsProgram, BrushesTakeAndNameDrawingModesByName) {
    const std::vector<std::string> got = Run("cv_airbrush toolmode mode erase\nprint \"Q airbrush:\" result\n"
                                             "cv_airbrush toolmode backup\nprint \"Q airbrush backup:\" result\n"
                                             "cv_penbrush toolmode mode shade\nprint \"Q pen:\" result\n"
                                             "cv_penbrush toolmode backup\nprint \"Q pen backup:\" result\n"
                                             "cv_pencil toolmode mode multiply\nprint \"Q pencil:\" result\n"
                                             "cv_pencil toolmode backup\nprint \"Q pencil backup:\" result\n"
                                             "cv_propelling toolmode mode diff\nprint \"Q mechanical:\" result\n"
                                             "cv_propelling toolmode backup\nprint \"Q mechanical backup:\" result\n"
                                             // A mode word is also found among the labels; digits are an index.
                                             "cv_pencil toolmode mode 2\nprint \"Q pencil index:\" result\n"
                                             "cv_pencil toolmode backup\nprint \"Q pencil after index:\" result\n"
                                             "cv_setactiveshape selectrect\n"
                                             "cv_penbrush backup\nprint \"Q pen after selection:\" result\n");
    ASSERT_EQ(got.size(), 12u) << mErr;
    EXPECT_EQ(got[0], "Q airbrush: mode \"color\" ") << mErr;
    EXPECT_EQ(got[1].rfind("Q airbrush backup: cv_airbrush mode \"erase\" size ", 0), 0u) << got[1];
    EXPECT_EQ(got[2].rfind("Q pen: mode \"", 0), 0u) << got[2];
    EXPECT_EQ(got[3].rfind("Q pen backup: cv_penbrush mode \"shade\" size ", 0), 0u) << got[3];
    EXPECT_EQ(got[5].rfind("Q pencil backup: cv_pencil mode \"multiply\" size ", 0), 0u) << got[5];
    EXPECT_EQ(got[7].rfind("Q mechanical backup: cv_propelling mode \"diff\" power ", 0), 0u) << got[7];
    EXPECT_EQ(got[8], "Q pencil index: mode \"multiply\" ") << mErr;
    EXPECT_EQ(got[9].rfind("Q pencil after index: cv_pencil mode \"erase\" size ", 0), 0u) << got[9];
    EXPECT_EQ(got[10].rfind("Q pen after selection: cv_penbrush mode \"add\" size ", 0), 0u) << got[10];
}

// Every command that takes coordinates refuses NaN and the infinities with the error answer -1 and draws nothing;
// huge finite coordinates are held to a range the brushes handle, so a line through them still crosses the image.
TEST_F(ScriptCommandsProgram, CoordinatesThatAreNoNumbersAreRefusedAndHugeOnesHeld) {
    // Each command with X where a bad number goes.
    const std::vector<std::string> commands = {
        "cv_dot X 10 0",
        "cv_dot toolmode 10 X 1",
        "cv_zdot X 10 0 50 0",
        "cv_line X 10 20 20 0 0",
        "cv_zline 10 10 20 X 0 50 50 0",
        "cv_zspline 10 10 20 20 30 10 0 50 X 50 0",
        "cv_rect 10 10 X 20 0",
        "cv_circle 10 10 X 0",
        "cv_ellipse 10 10 5 5 0 X",
        "cv_fastline 10 10 20 X 255 0 0 255",
        "cv_writepixel X 10 255 0 0 255",
        "cv_getpixel 10 X",
        "cv_getpixeldisplay X 10",
        "cv_getpixellayer current X 10",
    };
    const std::vector<std::string> bad = {"nan", "-nan", "inf", "-inf", "infinity", "NAN"};
    std::string script;
    std::vector<std::string> expected;
    for (const std::string& command : commands) {
        for (const std::string& value : bad) {
            std::string line = command;
            const size_t at = line.find('X');
            if (at != std::string::npos)
                line.replace(at, 1, value);
            script += line + "\nprint \"Q " + line + ":\" result\n";
            expected.push_back("Q " + line + ": ERROR -1");
        }
    }
    // Huge finite numbers: the strokes are drawn through the image as far as it reaches.
    script += "cv_line -2147483648 5 1e300 5 0 0\nprint \"Q huge line:\" result\n"
              "cv_getpixel 30 5\nprint \"Q on the line:\" result\n"
              "cv_zspline -1e300 20 30 -1e300 1e300 20 0 50 50 50 0\ncv_dot 2147483647 -2147483648 0\n"
              "cv_circle 30 30 1e300 0\ncv_ellipse 1e300 30 1e300 1e300 0 1e300\ncv_rect -1e300 -1e300 1e300 40 0\n"
              "cv_fastline -1e300 44 1e300 44 255 0 0 255\ncv_writepixel 1e300 1e300 255 0 0 255\n"
              "cv_healingsource current 1e300 5\n"
              "cv_getpixel 30 44\nprint \"Q on the fast line:\" result\n";
    const std::vector<std::string> got = Run(script);
    ASSERT_EQ(got.size(), expected.size() + 4) << mErr;
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(got[i], expected[i]);
    EXPECT_EQ(got[expected.size()], "Q huge line: ") << mErr;
    EXPECT_NE(got[expected.size() + 1], "Q on the line: 0 0 0 0") << mErr;
    EXPECT_EQ(got[expected.size() + 2], "Q on the fast line: 255 0 0 255") << mErr;
}

// A start frame is held where it enters the document, to a day of frames at the highest rate either side of 0: at
// the end of the integers every frame number shown (the transport's, the timeline's) overflowed once the clip moved
// from its first frame.
TEST_F(ScriptCommandsProgram, StartFramesAreHeldToADayOfFramesAtTheHighestRate) {
    const std::vector<std::string> got = Run("cv_projectnew \"" + mBase + "/long.crvp\" 64 48 10 24 none 0\n"
                                             "cv_startframe 2147483647\ncv_projectcurrentframe 3\n"
                                             "cv_startframe -9007199254740993\nprint \"Q high:\" result\n"
                                             "cv_projectcurrentframe 2\ncv_startframe\nprint \"Q low:\" result\n");
    ASSERT_EQ(got.size(), 3u) << mErr;
    EXPECT_EQ(got[0], "Q high: 17280000") << mErr;
    EXPECT_EQ(got[1], "Q low: -17280000") << mErr;
}

// After a crop the project's size is the cropped clip's, but cv_projectinfo answers the camera's, which the crop
// keeps.
TEST_F(ScriptCommandsProgram, ProjectInfoAnswersTheCameraAfterACrop) {
    const std::vector<std::string> got = Run("cv_framerate 12 timestretch\n"
                                             "cv_setactiveshape crop 4 2 8 4\ncv_reapply\n"
                                             "cv_getwidth\nprint \"Q width:\" result\n"
                                             "cv_projectinfo\nprint \"Q project:\" result\n");
    ASSERT_EQ(got.size(), 3u) << mErr;
    EXPECT_EQ(got[0], "Q width: 8") << mErr;
    const std::string project = got[1];
    EXPECT_EQ(project.substr(project.rfind('"') + 1), " 64 48 1.000000 24.000000 none 0") << project;
}

// The three layer flag commands answer alike: the old flag, -1 without words, -2 for no such layer, -3 for more than
// two words; cv_setactiveshape answers the current tool's answer to the settings that follow the shape word.
TEST_F(ScriptCommandsProgram, LayerFlagsAnswerAlikeAndTheShapeCommandAnswersTheTool) {
    std::string script = "cv_layergetid 0\nlayer=result\n";
    const char* names[] = {"cv_layercollapse", "cv_layerautobreakinstance", "cv_layerautocreateinstance"};
    for (const char* name : names) {
        const std::string n = name;
        script += n + " layer 0\n" + n + " layer on\nprint \"Q " + n + " on:\" result\n" + n +
                  " layer\nprint \"Q " + n + " read:\" result\n" + n + " layer toggle\nprint \"Q " + n +
                  " toggle:\" result\n" + n + "\nprint \"Q " + n + " none:\" result\n" + n +
                  " 999999\nprint \"Q " + n + " missing:\" result\n" + n + " layer 1 2\nprint \"Q " + n +
                  " three:\" result\n";
    }
    script += "cv_airbrush toolmode size 7\n"
              "cv_setactiveshape line size 9\nprint \"Q shape line:\" result\n"
              "cv_setactiveshape nosuchshape size 11\nprint \"Q shape unknown:\" result\n";
    const std::vector<std::string> got = Run(script);
    ASSERT_EQ(got.size(), 3u * 6u + 3u) << mErr;
    for (size_t f = 0; f < 3; ++f) {
        const std::string n = names[f];
        const std::vector<std::string> expected = {"Q " + n + " on: 0",      "Q " + n + " read: 1",
                                                   "Q " + n + " toggle: 1",  "Q " + n + " none: -1",
                                                   "Q " + n + " missing: -2", "Q " + n + " three: -3"};
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(got[f * 6 + i], expected[i]) << mErr;
    }
    EXPECT_EQ(got[18], "Q shape line: size 7.000000 ") << mErr;
    EXPECT_EQ(got[19], "Q shape unknown: size 9.000000 ") << mErr;
}

} // namespace
