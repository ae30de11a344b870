// The flip, guideline and peg-hole script commands as the running program answers them: one Tolvex script handed to
// a headless first instance lists the installed flips, adds, changes and removes a flip (its text form before each
// change), reads and sets the peg-hole settings and runs the registration; the flip list the program saves at its end
// holds what the script left.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/internal/program_run_test_support.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/internal/text_test_support.h"

namespace {

using namespace nProgramRunTest;

// One command and the answer it must give ("result" after it); an answer "*" is checked apart. Identifier texts are
// quoted: unquoted, the script would read them as arithmetic.
using tFlipCase = std::pair<std::string, std::string>;

class FlipCommandsProgram : public cHandOverProgramTest {};

TEST_F(FlipCommandsProgram, TheFlipGuidelineAndPegHoleCommandsAnswerInTheRunningProgram) {
    const std::string manual = "limittype layer keystype instances loop 0 outofpegs 0";
    const std::vector<tFlipCase> cases = {
        // The installed flips, read at the first start.
        {"cv_flipsenum 0", "3f6a2c10-7d4e-4b8a-9c21-5e0f1a2b3c01"},
        {"cv_flipsenum 2", "3f6a2c10-7d4e-4b8a-9c21-5e0f1a2b3c05"},
        {"cv_flipsenum 3", "-2"},
        {"cv_flipsenum -1", "-2"},
        {"cv_flipsenum", "-2"},
        {"cv_flipsadd \"Basic\"", "00000000-0000-0000-0000-000000000000"},
        {"cv_flipsadd manually\nid=result", "*"},
        {"cv_flipsenum 3", "*"},
        {"cv_flipsmodify id step 12 direction vertical \"name\" \"Roll\"",
         "name \"Flip Manual\" " + manual + " step 30 comebacktoorigin 1 direction horizontal"},
        {"cv_flipsmodify id", "name \"Roll\" " + manual + " step 12 comebacktoorigin 1 direction vertical"},
        {"cv_flipsmodify 3f6a2c10", "-2"},
        {"cv_flipsmodify \"00000000-0000-0000-0000-000000000000\"", "-2"},
        {"cv_flipsmodify \"3f6a2c10-7d4e-4b8a-9c21-5e0f1a2b3c01\" fps 6",
         "name \"Flip around\" limittype custom limitleft 4 limitright 4 keystype all loop 0 outofpegs 0 fps 12"},
        {"cv_flipsremove \"3f6a2c10-7d4e-4b8a-9c21-5e0f1a2b3c05\"", ""},
        {"cv_flipsremove \"3f6a2c10-7d4e-4b8a-9c21-5e0f1a2b3c05\"", "-2"},
        {"cv_flipsenum 2", "*"},
        // A guideline of the new project.
        {"cv_guidelineadd grid", "0"},
        {"cv_guidelineenum 0", "0"},
        // The peg-hole settings as they were before each command; a keyword short of its numbers ends the walk.
        {"cv_pegholesset", "w 140 h 60 c1 100 20 c2 500 20 sw 120 sh 40 so1 0 0 so2 0 0"},
        {"cv_pegholesset w 40 h 40 c1 80", "*"},
        {"cv_pegholesset c1 80 40 c2 400 40", "*"},
        {"cv_pegholesset", "*"},
        {"cv_pegholesapply", ""},
    };
    std::string script = "cv_projectnew \"" + mBase + "/p.crvp\" 640 480 1 24 none 0\n";
    for (size_t i = 0; i < cases.size(); ++i)
        script += cases[i].first + "\nprint \"Q " + std::to_string(i) + ":\" result \"|\"\n";
    auto first = StartFirst();
    RunByHandOver(*first, "flips.tlx", script + "print \"Q end\"\ncv_quit\n");
    const std::string err = first->Err();
    const std::vector<std::string> got = Answers(err);
    ASSERT_EQ(got.size(), cases.size() + 1) << err;
    auto answer = [&got](size_t i) {
        const std::string prefix = "Q " + std::to_string(i) + ": ";
        const std::string& line = got[i];
        return line.size() >= prefix.size() + 2 ? line.substr(prefix.size(), line.size() - prefix.size() - 2) : line;
    };
    for (size_t i = 0; i < cases.size(); ++i)
        if (cases[i].second != "*") {
            EXPECT_EQ(answer(i), cases[i].second) << cases[i].first;
        }
    // The flip made is the fourth of the list; after a removal the third.
    const std::string made = answer(6);
    ASSERT_EQ(made.size(), 36u) << made;
    EXPECT_EQ(answer(7), made);
    EXPECT_EQ(answer(15), made);
    // Written back, the settings were fitted into the clip; then the sizes were set and the first centre kept (its
    // keyword lacked a number); the centres were set once both numbers were given.
    EXPECT_EQ(answer(19).substr(0, 11), "w 140 h 60 ");
    EXPECT_EQ(answer(20).substr(0, 10), "w 40 h 40 ");
    EXPECT_EQ(answer(20).substr(10, answer(20).find(" c2") - 10), answer(19).substr(11, answer(19).find(" c2") - 11));
    EXPECT_EQ(answer(21).substr(0, 29), "w 40 h 40 c1 80 40 c2 400 40 ");

    // The end of the run saved the list: three flips, the script's changes with them.
    const cConfigFile settings{cFilePath(Wide(ConfigSetFile()))};
    EXPECT_EQ(settings.GetInt(u"Flips", u"Count", 0), 3);
    EXPECT_EQ(Narrow(settings.GetString(u"Flips", u"2_Name", u"?")), "Roll");
    EXPECT_EQ(settings.GetDouble(u"Flips", u"0_FPS", 0), 6.0);
}

} // namespace
