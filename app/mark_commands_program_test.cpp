// The layer mark, instance name, behaviour, notes lock, bookmark and mark-in/out script commands as the running
// program answers them, each family a table of commands run by one Tolvex script handed to a headless first
// instance: set, read back, clear, and the error answers of bad arguments.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/internal/program_run_test_support.h"

namespace {

using namespace nProgramRunTest;

// One command and the answer it must give ("result" after it).
using tMarkCase = std::pair<std::string, std::string>;

class MarkCommandsProgram : public cHandOverProgramTest {
protected:
    // A project with an animation layer "Ink" of two drawings, the second held over frames 1 to 3,
    // then each case's command and its answer printed as "Q <n>: <answer> |".
    void RunCases(const std::vector<tMarkCase>& cases) {
        auto first = StartFirst();
        std::string script = "cv_projectnew \"" + mBase +
                             "/p.crvp\" 64 48 1 24 none 0\ncv_layercreate Ink\ncv_layeranim\n"
                             "cv_layerinsertimage\ncv_layerinsertimage\ncv_exposureadd 1 2\n";
        for (size_t i = 0; i < cases.size(); ++i)
            script += cases[i].first + "\nprint \"Q " + std::to_string(i) + ":\" result \"|\"\n";
        RunByHandOver(*first, "marks.tlx", script + "print \"Q end\"\ncv_quit\n");
        const std::string err = first->Err();
        const std::vector<std::string> got = Answers(err);
        ASSERT_EQ(got.size(), cases.size() + 1) << err;
        for (size_t i = 0; i < cases.size(); ++i)
            EXPECT_EQ(got[i], "Q " + std::to_string(i) + ": " + cases[i].second + " |") << cases[i].first;
    }
};

TEST_F(MarkCommandsProgram, LayerMarksInstanceNamesAndBehaviours) {
    RunCases({
        {"cv_layermarkget 0 0", "0"},
        {"cv_layermarkset 0 0 4", "0"},
        {"cv_layermarkget 0 0", "4"},
        {"cv_layermarkset 0 0 0", "4"},
        {"cv_layermarkget 0 0", "0"},
        // Outside the layer's frames there is no mark to read or set.
        {"cv_layermarkset 0 50 3", "0"},
        {"cv_layermarkget 0 50", "0"},
        {"cv_layermarkget 99999 0", "ERROR -1"},
        {"cv_layermarkset 99999 0 1", "ERROR -1"},
        // A held frame names the instance it repeats (the script's words reach the command in lower case).
        {"cv_instancesetname 0 2   walk", "walk"},
        {"cv_instancegetname 0 1", "walk"},
        {"cv_instancegetname 0 40", "ERROR -1"},
        {"cv_instancesetname 99999 0 X", "ERROR -1"},
        {"cv_instancename 0 mode all prefix a", ""},
        {"cv_instancegetname 0 0", "a 1"},
        {"cv_instancegetname 0 2", "a 2"},
        {"cv_instancename 0 mode all", ""},
        {"cv_instancegetname 0 3", " 2"},
        {"cv_instancename 0 mode", "-1"},
        {"cv_instancename 0 kind all", "-2"},
        {"cv_instancename 99999 mode all", "ERROR -1"},
        {"cv_layerpostbehavior 0 PINGPONG", "none"},
        {"cv_layerpostbehavior 0", "pingpong"},
        {"cv_layerpostbehavior 0 sideways", "pingpong"},
        {"cv_layerprebehavior 0 hold", "none"},
        {"cv_layerprebehavior 0", "hold"},
        {"cv_layerprebehavior", "ERROR -1"},
        {"cv_layerpostbehavior 99999 none", "ERROR -1"},
    });
}

TEST_F(MarkCommandsProgram, BookmarksAndTheNotes) {
    RunCases({
        {"cv_bookmarksenum 0", "none"},
        {"cv_bookmarkset 7", ""},
        {"cv_bookmarkset 2", ""},
        {"cv_bookmarkset 7", ""},
        {"cv_bookmarksenum 0", "2"},
        {"cv_bookmarksenum 1", "7"},
        {"cv_bookmarksenum 2", "none"},
        {"cv_bookmarksenum -1", "none"},
        {"cv_bookmarktoggle 2", ""},
        {"cv_bookmarktoggle 5", ""},
        {"cv_bookmarksenum 0", "5"},
        {"cv_bookmarkclear 5", ""},
        {"cv_bookmarkclear 4", ""},
        {"cv_bookmarksenum 0", "7"},
        {"cv_bookmarksenum 1", "none"},
        // The current frame moves to the bookmark and back.
        {"cv_bookmarkset 1", ""},
        {"cv_layerimage 0", ""},
        {"cv_bookmarknext", ""},
        {"cv_layergetimage", "1"},
        {"cv_layerimage 3", ""},
        {"cv_bookmarkprev", ""},
        {"cv_layergetimage", "1"},
        {"cv_notelock", "Off"},
        {"cv_notelock on", "Off"},
        {"cv_notelock o", "On"},
        {"cv_notelock offline", "On"},
        {"cv_notelock toggle", "Off"},
        {"cv_notelock 0", "On"},
        {"cv_notelock", "Off"},
        {"cv_noterect 1 0 0 2 10", ""},
        {"cv_notetext 2 1 20 done", ""},
        {"cv_noteblitimage 0 0 missing", "ERROR -1"},
    });
}

TEST_F(MarkCommandsProgram, MarkInAndMarkOutOfTheClipAndTheDocument) {
    RunCases({
        {"cv_markin", "0 clear "},
        {"cv_markin 12", "0 clear "},
        {"cv_markin", "12 set "},
        {"cv_markin clip 12 clear", "12 set "},
        {"cv_markin", "12 clear "},
        {"cv_markin set", "12 clear "},
        {"cv_markin", "12 set "},
        {"cv_markout 20", "12 clear "},
        {"cv_markout clear", "20 set "},
        {"cv_markout", "20 clear "},
        // A word that is neither a frame, "set" nor "clear" keeps the mark.
        {"cv_markin sometimes", "12 set "},
        {"cv_markin", "12 set "},
        {"cv_markin project 5", "project 0 clear "},
        {"cv_markin project", "project 5 set "},
        {"cv_markout Project 9 clear", "project 0 clear "},
        {"cv_markout project", "project 9 clear "},
        // The clip's marks are undone one step at a time; the document's are not.
        {"cv_undo", "1"},
        {"cv_markout", "20 set "},
        {"cv_markin project", "project 5 set "},
    });
}

// cv_lighttablemode's out-of-peg keys, each case's words applied and the state read back by the command without
// words: values made, moved, turned, scaled and removed, the value being edited, the two options and the pegs bar,
// and the words refused (an index beyond 10 or 0, a value that does not exist, a keyword short of its arguments),
// which leave the state as it was. Every answer is the state before the words.
struct cLightTableCase {
    std::string words;
    std::vector<std::string> present;
    std::vector<std::string> absent;
};

TEST_F(MarkCommandsProgram, LightTableModeOutOfPegKeys) {
    const std::vector<cLightTableCase> cases = {
        {"",
         {"OoPValueActivate -1 0 OoPValuePosition -1 0 0 OoPValueAngle -1 0 OoPValueScale -1 100 ",
          "OoPAntiAliasing 0 OoPLinkAll 0 OoPPegsBarBar 2s1c1 OoPPegsBarPosition top ", "OoPValueCurrent 0 "},
         {}},
        {"OoPValueActivate 3 1 OoPValuePosition 3 12.5 -4 OoPValueAngle 3 90 OoPValueScale 3 50",
         {"OoPValueActivate 3 1 OoPValuePosition 3 12.5 -4 OoPValueAngle 3 90 OoPValueScale 3 50 "},
         {}},
        {"OoPValueAngle 3 -450 OoPValueScale 3 0", {"OoPValueAngle 3 -90 OoPValueScale 3 1 "}, {}},
        {"OoPValueCurrent 3", {"OoPValueCurrent 3 "}, {}},
        {"OoPValueActivate 3 0", {"OoPValueActivate 3 0 OoPValuePosition 3 0 0 ", "OoPValueCurrent 0 "}, {}},
        // A word that begins with a digit is a number to the script: the kind's name goes in quotes.
        {"OoPAntiAliasing 1 OoPLinkAll 1 OoPPegsBarBar \"3c\" OoPPegsBarPosition bottom",
         {"OoPAntiAliasing 1 OoPLinkAll 1 OoPPegsBarBar 3c OoPPegsBarPosition bottom "},
         {}},
        {"OoPPegsBarBar sideways OoPPegsBarPosition up", {"OoPPegsBarBar 2s1c1 OoPPegsBarPosition top "}, {}},
        // Refused: nothing changes.
        {"OoPValueScale 4 50 OoPValuePosition 4 1 1", {"OoPValueActivate 4 0 OoPValuePosition 4 0 0 "}, {}},
        {"OoPValueActivate 11 1 OoPValueActivate 0 1 OoPValueCurrent 11 OoPValueCurrent 5",
         {"OoPValueCurrent 0 "},
         {"OoPValueActivate 11", "OoPValueActivate 0 "}},
        {"OoPValueActivate -10 1 OoPValuePosition -10 5", {"OoPValueActivate -10 1 OoPValuePosition -10 0 0 "}, {}},
    };
    auto first = StartFirst();
    std::string script = "cv_projectnew \"" + mBase + "/p.crvp\" 64 48 1 24 none 0\n";
    for (size_t i = 0; i < cases.size(); ++i)
        script += "cv_lighttablemode " + cases[i].words + "\ncv_lighttablemode\nprint \"Q " + std::to_string(i) +
                  ":\" result \"|\"\n";
    RunByHandOver(*first, "lighttable.tlx", script + "print \"Q end\"\ncv_quit\n");
    const std::vector<std::string> got = Answers(first->Err());
    ASSERT_EQ(got.size(), cases.size() + 1) << first->Err();
    for (size_t i = 0; i < cases.size(); ++i) {
        for (const std::string& item : cases[i].present)
            EXPECT_NE(got[i].find(item), std::string::npos) << cases[i].words << ": " << item << " missing in\n"
                                                            << got[i];
        for (const std::string& item : cases[i].absent)
            EXPECT_EQ(got[i].find(item), std::string::npos) << cases[i].words << ": " << item << " present in\n"
                                                            << got[i];
    }
}

} // namespace
