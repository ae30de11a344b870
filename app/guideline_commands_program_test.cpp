// The guideline script commands as the running program answers them: a table of commands run by one Tolvex script
// handed to a headless first instance (add, modify, remove, enumerate, name, visibility, snapping, collapsing, marge,
// colour and assist, with their failures), and guidelines of every kind saved with the project that reopen the same.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/internal/program_run_test_support.h"
#include "foundation/file_path.h"
#include "foundation/internal/text_test_support.h"
#include "formats/codecs/png_file.h"
#include "image/rgba_block.h"

namespace {

using namespace nProgramRunTest;

// One command and the answer it must give ("result" after it).
using tGuidelineCase = std::pair<std::string, std::string>;

class GuidelineCommandsProgram : public cHandOverProgramTest {
protected:
    // Each case's command and its answer printed as "Q <n>: <answer> |", after the start of the script.
    static std::string CaseScript(const std::vector<tGuidelineCase>& cases) {
        std::string script;
        for (size_t i = 0; i < cases.size(); ++i)
            script += cases[i].first + "\nprint \"Q " + std::to_string(i) + ":\" result \"|\"\n";
        return script;
    }
    // The answers of the cases, and everything the program wrote to its error output.
    std::vector<std::string> Run(const std::string& name, const std::string& script, std::string& err,
                                 std::vector<std::string> arguments = {}) {
        auto first = StartFirst(std::move(arguments));
        RunByHandOver(*first, name, script + "print \"Q end\"\ncv_quit\n");
        err = first->Err();
        return Answers(err);
    }
    void Expect(const std::vector<tGuidelineCase>& cases, const std::vector<std::string>& got,
                const std::string& err) {
        ASSERT_EQ(got.size(), cases.size() + 1) << err;
        for (size_t i = 0; i < cases.size(); ++i)
            EXPECT_EQ(got[i], "Q " + std::to_string(i) + ": " + cases[i].second + " |") << cases[i].first;
    }
};

TEST_F(GuidelineCommandsProgram, TheElevenCommandsAnswerForTheCurrentClip) {
    const std::vector<tGuidelineCase> cases = {
        {"cv_guidelineenum 0", "none"},
        {"cv_guidelineremove all", ""}, // on an empty list
        {"cv_guidelineadd circle x 10 y 20 radius 5", "0"},
        {"cv_guidelineadd triangle", "-1"},
        {"cv_guidelineadd", "-1"},
        {"cv_guidelineadd grid", "0"},
        {"cv_guidelineadd circle", "0"},
        // The list from the top: circle, grid, circle (10, 20, 5).
        {"cv_guidelineenum 1 circle", "2"},
        {"cv_guidelineenum 2 circle", "none"},
        {"cv_guidelineenum 1", "1"},
        {"cv_guidelineenum 3", "none"},
        {"cv_guidelineenum one", "-2"},
        {"cv_guidelineenum 0 square", "-2"},
        {"cv_guidelineenum", "-2"},
        {"cv_guidelinemodify 2 radius 7", "x 10 y 20 radius 5"},
        {"cv_guidelinemodify 2", "x 10 y 20 radius 7"},
        {"cv_guidelinemodify 3 radius 1", "-2"},
        {"cv_guidelinemodify", "-2"},
        {"cv_guidelinename 1", "Grid"},
        {"cv_guidelinename 1 Lattice", "Grid"},
        {"cv_guidelinename 1", "lattice"}, // the script lower-cases words outside quotes
        {"cv_guidelinename 7", "ERROR"},
        // Hidden globally, global snapping cannot be switched on; shown again, it comes back.
        {"cv_guidelinevisible global", "1"},
        {"cv_guidelinevisible global off", "1"},
        {"cv_guidelinesnap global on", "0"},
        {"cv_guidelinesnap global", "0"},
        {"cv_guidelinevisible global on", "0"},
        {"cv_guidelinesnap global", "1"},
        {"cv_guidelinevisible all off", ""},
        {"cv_guidelinevisible 0", "0"},
        {"cv_guidelinevisible 0 toggle", "0"},
        {"cv_guidelinevisible 0", "1"},
        {"cv_guidelinevisible grid true", ""},
        {"cv_guidelinevisible 1", "1"},
        {"cv_guidelinevisible all on", ""},
        {"cv_guidelinevisible 5 on", "-2"},
        {"cv_guidelinesnap 1 false", "1"},
        {"cv_guidelinesnap 1", "0"},
        {"cv_guidelinesnap circle toggle", ""},
        {"cv_guidelinesnap", "-2"},
        {"cv_guidelinecollapse 0", "0"},
        {"cv_guidelinecollapse 0 on", "0"},
        {"cv_guidelinecollapse 0", "1"},
        {"cv_guidelinecollapse all off", ""},
        {"cv_guidelinecollapse 0", "0"},
        {"cv_guidelinecollapse global", "-2"},
        {"cv_guidelinemarge 0", "16"},
        {"cv_guidelinemarge 0 30", "16"},
        {"cv_guidelinemarge 0", "30"},
        {"cv_guidelinemarge circle 4", ""},
        {"cv_guidelinemarge 2", "4"},
        {"cv_guidelinemarge 1", "16"},
        {"cv_guidelinemarge x", "-2"},
        {"cv_guidelinecolor 0 255 0 0 128", ""},
        {"cv_guidelinecolor 0", "255 0 0 128"},
        {"cv_guidelinecolor 0 255 0", "-2"},
        {"cv_guidelinecolor all 0 0 255 64", ""},
        {"cv_guidelinecolor 1", "0 0 255 64"},
        {"cv_guidelinecolor 4", "-2"},
        // The newest guideline assists.
        {"cv_guidelineassist", "0"},
        {"cv_guidelineassist next", "1"},
        {"cv_guidelineassist next circle", "2"},
        {"cv_guidelineassist next", "2"}, // the last one keeps it
        {"cv_guidelineassist Previous grid", "1"},
        {"cv_guidelineassist 0", "1"},
        {"cv_guidelineassist", "0"},
        {"cv_guidelineassist NONE", "0"},
        {"cv_guidelineassist", "-1"},
        {"cv_guidelineassist 9", "-3"},
        {"cv_guidelineassist next square", "-3"},
        {"cv_guidelineremove 3", "-2"},
        {"cv_guidelineremove circle", ""},
        {"cv_guidelineenum 0 grid", "0"},
        {"cv_guidelineenum 1", "none"},
        {"cv_guidelineremove", "-2"},
        {"cv_guidelineremove 0", ""},
        {"cv_guidelineenum 0", "none"},
        // The line keeps its origin when only its angle changes; the marks give their counts.
        {"cv_guidelineadd line x 3 y 4", "0"},
        {"cv_guidelinemodify 0 angle 45", "x 3 y 4 angle 0"},
        {"cv_guidelinemodify 0", "x 3 y 4 angle 45"},
        {"cv_guidelineadd marks", "0"},
        {"cv_guidelinemodify 0 countx 7", "countx 5 county 5"},
        {"cv_guidelinemodify 0", "countx 7 county 5"},
    };
    std::string err;
    const std::vector<std::string> got =
        Run("guides.tlx", "cv_projectnew \"" + mBase + "/p.crvp\" 64 48 1 24 none 0\n" + CaseScript(cases), err);
    Expect(cases, got, err);
}

// One guideline of each kind, saved with the project: opened again, each gives the same parameters. The image guide
// whose file is gone is named at the opening and stays.
TEST_F(GuidelineCommandsProgram, GuidelinesSavedWithTheProjectReopenTheSame) {
    cRGBABlock picture(12, 10);
    const std::string reference = mBase + "/reference.png";
    ASSERT_EQ(SavePng32(cFilePath(Wide(reference)), &picture, 6), 1);
    const std::string gone = mBase + "/gone.png";
    ASSERT_EQ(SavePng32(cFilePath(Wide(gone)), &picture, 6), 1);
    const std::string project = mBase + "/guides.crvp";
    const std::vector<std::string> adds = {
        "cv_guidelineadd grid x 5 y 6 w 20 h 30",
        "cv_guidelineadd line x 10 y 20 angle 30.5",
        "cv_guidelineadd circle x 1 y 2 radius 3",
        "cv_guidelineadd segment x1 4 y1 5 x2 60 y2 70",
        "cv_guidelineadd fieldchart",
        "cv_guidelineadd animatorfield",
        "cv_guidelineadd safearea out 7 in 12",
        "cv_guidelineadd image path \"" + reference + "\" x 8 y 9 rotation 45 scale 150 flip y",
        "cv_guidelineadd image path \"" + gone + "\"",
        "cv_guidelineadd ellipse x 11 y 12 radiusa 13 radiusb 14",
        "cv_guidelineadd marks countx 3 county 4",
        "cv_guidelineadd vanishpoint1 x 15 y 16 grid on",
        "cv_guidelineadd vanishpoint2 x1 17 y1 18 x2 19 y2 20",
        "cv_guidelineadd vanishpoint3 x1 21 y1 22 x2 23 y2 24 x3 25 y3 26",
    };
    std::string make = "cv_projectnew \"" + project + "\" 64 48 1 24 none 0\n";
    for (const std::string& add : adds)
        make += add + "\n";
    // Names and flags travel too.
    make += "cv_guidelinename 3 shoulders\ncv_guidelinevisible 2 off\ncv_guidelinemarge 1 9\n";
    std::vector<tGuidelineCase> reads;
    for (size_t i = 0; i < adds.size(); ++i)
        reads.push_back({"cv_guidelinemodify " + std::to_string(i), ""});
    reads.push_back({"cv_guidelinename 3", ""});
    reads.push_back({"cv_guidelinevisible 2", ""});
    reads.push_back({"cv_guidelinemarge 1", ""});
    reads.push_back({"cv_guidelineenum " + std::to_string(adds.size()), ""});
    std::string err;
    const std::vector<std::string> before =
        Run("make.tlx", make + CaseScript(reads) + "cv_saveproject \"" + project + "\"\n", err);
    ASSERT_EQ(before.size(), reads.size() + 1) << err;
    EXPECT_EQ(before[0], "Q 0: x1 21 y1 22 x2 23 y2 24 x3 25 y3 26 ray 8 |");
    EXPECT_EQ(before[5], "Q 5: path \"" + gone + "\" x 0 y 0 rotation 0 scale 100 flip none |");
    EXPECT_EQ(before[6], "Q 6: path \"" + reference + "\" x 8 y 9 rotation 45 scale 150 flip y |");
    EXPECT_EQ(before[14], "Q 14: shoulders |");
    EXPECT_EQ(before[17], "Q 17: none |");
    ASSERT_EQ(std::remove(gone.c_str()), 0);

    const std::vector<std::string> after = Run("use.tlx", CaseScript(reads), err, {project});
    EXPECT_EQ(after, before) << err;
    EXPECT_TRUE(InOrder(err, {"The file does not exist:", gone, "Q 0:"})) << err;
}

} // namespace
