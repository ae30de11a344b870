// The stroke queries and the brush selection commands as the running program answers them, handed to a headless
// first instance by a second start: without a recorded path the queries answer zeros; each brush command makes its
// brush current, hands it the rest of its text and answers with the brush's own answer; without "toolmode" the brush
// takes over the drawing mode of the tool that was current, with it (even run into the settings) it keeps its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/internal/program_run_test_support.h"

namespace {

using namespace nProgramRunTest;

class StrokeAndBrushCommandsProgram : public cHandOverProgramTest {
protected:
    // Runs the commands in a fresh first instance (a small project made first), each followed by a print of its
    // answer, and gives the answers in order.
    std::vector<std::string> Run(const std::vector<std::string>& commands) {
        auto first = StartFirst();
        std::string script = "cv_projectnew \"" + mBase + "/p.crvp\" 64 48 1 24 none 0\ncv_layercreate Ink\n";
        for (size_t i = 0; i < commands.size(); ++i)
            script += commands[i] + "\nprint \"Q " + std::to_string(i) + ":\" result\n";
        RunByHandOver(*first, "commands.tlx", script + "print \"Q end\"\ncv_quit\n");
        mErr = first->Err();
        std::vector<std::string> answers = Answers(mErr);
        for (std::string& answer : answers)
            answer = answer.substr(answer.find(':') + 1);
        return answers;
    }
    std::string mErr;
};

TEST_F(StrokeAndBrushCommandsProgram, CommandsAndTheirAnswers) {
    const struct {
        const char* command;
        const char* answer; // the start of the answer
    } cases[] = {
        {"cv_strokesize", "0"},
        // The path manager starts with one empty current path: its default point, the clip's centre, full pressure.
        {"cv_strokepoint 3", "960.000000 540.000000 255.000000 1"},
        {"cv_pencil toolmode mode shade", "mode \""},
        // The pen takes the pencil's mode; "toolmode" run into the settings still keeps the pen's own.
        {"cv_pen backup", "cv_penbrush mode \"shade\""},
        {"cv_pen toolmodemode multiply", "mode \"shade\""},
        {"cv_inkpen toolmode backup", "cv_penbrush mode \"multiply\""},
        {"cv_chalk backup", "cv_pencil mode \"multiply\""},
        {"cv_pencil toolmode mode shade", "mode \"multiply\""},
        {"cv_point toolmode backup", "cv_propelling mode \"color\""},
        {"cv_propelling backup", "cv_propelling mode \"color\""},
        // The power commands: the airbrush keeps its own mode with "toolmode", else both take the pencil's.
        {"cv_pencil toolmode mode shade", "mode \"shade\""},
        {"cv_airpower toolmode 35", "power "},
        {"cv_airpen toolmode backup", "cv_airbrush mode \"color\" size 100.000000 power 35 "},
        {"cv_pencil toolmode mode shade", "mode \"shade\""},
        {"cv_airpower 36", "power 35 "},
        {"cv_airbrush toolmode backup", "cv_airbrush mode \"shade\" size 100.000000 power 36 "},
        {"cv_pencil toolmode mode multiply", "mode \"shade\""},
        {"cv_pointpower 20", "power "},
        {"cv_propelling toolmode backup", "cv_propelling mode \"multiply\" power 20 "},
        // Both names of the oil brush reach the same brush.
        {"cv_oil size 7", "size "},
        {"cv_oilbrush size 8", "size 7.00"},
        {"cv_oil toolmode backup", "cv_oilbrush grain 2 mode \""},
    };
    std::vector<std::string> commands;
    for (const auto& c : cases)
        commands.push_back(c.command);
    const std::vector<std::string> got = Run(commands);
    ASSERT_EQ(got.size(), std::size(cases) + 1) << mErr;
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(got[i].rfind(std::string(" ") + cases[i].answer, 0), 0u) << cases[i].command << " -> " << got[i];
}

} // namespace
