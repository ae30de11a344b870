// The clip-structure exports in the real program: a script handed to the headless program writes the new clip's
// exposure sheet, AfterEffects description, sprite sheet and Flix hand-over with cv_clipsavestructure. Python's csv
// and json modules read the sheet and the description and find every file they name; the Flix hand-over asked to be
// sent opens no browser in the headless run (a stand-in "xdg-open" first on the search path would leave a file).
// Python's XML parser reads the Flix hand-over of a project whose path holds markup characters, with the default
// parameter texts, and finds the paths and the texts as the values of its attributes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/internal/program_run_test_support.h"
#include "platform/testing/run_program.h"

namespace {

using namespace nProgramRunTest;
namespace fs = std::filesystem;

class ClipStructureExportProgram : public cHandOverProgramTest {};

TEST_F(ClipStructureExportProgram, AScriptWritesEveryClipStructureFormatAndSendsNothingHeadless) {
    if (RunProgram({"python3", "--version"}) != 0)
        GTEST_SKIP() << "python3 is needed (scripts/setup installs it)";
    fs::create_directories(mBase + "/out");
    fs::create_directories(mBase + "/bin");
    ASSERT_TRUE(WriteTestFile(mBase + "/bin/xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > \"" + mBase + "/opened\"\n"));
    ASSERT_EQ(chmod((mBase + "/bin/xdg-open").c_str(), 0755), 0);
    ASSERT_TRUE(WriteTestFile(mBase + "/source.crvp", "the project the panels come from"));

    const std::string out = mBase + "/out/";
    const std::string script =
        "cv_projectnew \"" + mBase + "/walk.crvp\" 64 32 1 24 none 0\n" + "cv_clipsavestructure \"" + out +
        "sheet.csv\" CSV\nprint \"Q csv\" 'x'result\n" + "cv_clipsavestructure \"" + out +
        "scene.json\" AfterEffects fileformat TGA\nprint \"Q ae\" 'x'result\n" + "cv_clipsavestructure \"" + out +
        "sprites.png\" sprite layout vertical space 3\nprint \"Q sprite\" 'x'result\n" + "cv_clipsavestructure \"" +
        out + "board.xml\" Flix originalfile \"" + mBase +
        "/source.crvp\" send on image 0\nprint \"Q flix\" 'x'result\n" + "cv_quit\n";
    std::vector<std::string> environment = Environment();
    for (std::string& entry : environment)
        if (entry.rfind("PATH=", 0) == 0)
            entry = "PATH=" + mBase + "/bin:" + entry.substr(5);
    auto first = Start({mProgram}, environment);
    ASSERT_TRUE(WaitFor([&] { return first->Out().find("LINUX64") != std::string::npos; }, kPatience)) << first->Err();
    ASSERT_TRUE(WriteTestFile(mBase + "/structure.tlx", script));
    auto second = Start({mProgram, "script=" + mBase + "/structure.tlx"}, environment);
    EXPECT_EQ(second->WaitForExit(kPatience), 0) << second->Err();
    EXPECT_EQ(first->WaitForExit(kPatience), 0) << first->Err();
    EXPECT_EQ(Answers(first->Err()), (std::vector<std::string>{"Q csv x", "Q ae x", "Q sprite x", "Q flix x"}))
        << first->Err();

    std::string output;
    ASSERT_EQ(RunProgram({"python3", "-c", R"(import csv, json, os, sys
out = sys.argv[1]
rows = list(csv.reader(open(out + 'sheet.csv', newline='', encoding='utf-8'), skipinitialspace=True))
folders = next(row[1:] for row in rows if row and row[0] == '#Folder')
cells = [os.path.join(folders[i], cell) for row in rows if row and row[0][1:].isdigit()
         for i, cell in enumerate(row[1:]) if cell]
d = json.load(open(out + 'scene.json', encoding='utf-8'))
files = [os.path.join(out, link['file']) for layer in d['project']['clip']['layers'] for link in layer['link']]
print(rows[0][2], len(cells), all(os.path.isfile(c) for c in cells), d['project']['format']['extension'],
      len(files), all(os.path.isfile(f) for f in files))
)",
                          out},
                         &output),
              0)
        << output;
    EXPECT_EQ(output, "CSV 1.1 1 True tga 1 True\n");
    EXPECT_TRUE(fs::is_regular_file(out + "sprites.png"));
    const std::string xml = ReadTestFile(out + "board.xml");
    EXPECT_NE(xml.find("project=\"" + mBase + "/source.crvp\" file=\"" + out + "board00000.psd\""), std::string::npos)
        << xml;
    EXPECT_EQ(ReadTestFile(out + "board00000.psd").substr(0, 4), "8BPS");
    EXPECT_FALSE(fs::exists(mBase + "/opened")) << "a headless run opens no browser";
}

TEST_F(ClipStructureExportProgram, TheFlixHandOverIsWellFormedXmlWithTheDefaultParameters) {
    if (RunProgram({"python3", "--version"}) != 0)
        GTEST_SKIP() << "python3 is needed (scripts/setup installs it)";
    const std::string folder = mBase + "/R&D<1>";
    fs::create_directories(folder);
    ASSERT_TRUE(WriteTestFile(folder + "/a&b.crvp", "the project the panels come from"));
    const std::string script = "cv_projectnew \"" + mBase + "/walk.crvp\" 64 32 1 24 none 0\ncv_clipsavestructure \"" +
                               folder + "/board.xml\" Flix originalfile \"" + folder +
                               "/a&b.crvp\"\nprint \"Q flix\" 'x'result\ncv_quit\n";
    auto first = Start({mProgram}, Environment());
    ASSERT_TRUE(WaitFor([&] { return first->Out().find("LINUX64") != std::string::npos; }, kPatience)) << first->Err();
    ASSERT_TRUE(WriteTestFile(mBase + "/flix.tlx", script));
    auto second = Start({mProgram, "script=" + mBase + "/flix.tlx"}, Environment());
    EXPECT_EQ(second->WaitForExit(kPatience), 0) << second->Err();
    EXPECT_EQ(first->WaitForExit(kPatience), 0) << first->Err();
    EXPECT_EQ(Answers(first->Err()), (std::vector<std::string>{"Q flix x"})) << first->Err();

    std::string output;
    ASSERT_EQ(RunProgram({"python3", "-c", R"(import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
print(root.tag, sorted(root.attrib.items()))
for panel in root:
    print(panel.tag, sorted(panel.attrib.items()))
)",
                          folder + "/board.xml"},
                         &output),
              0)
        << output << ReadTestFile(folder + "/board.xml");
    EXPECT_EQ(output, "FlixImport [('parameters', '-import')]\nPanel [('file', '" + folder +
                          "/board00000.psd'), ('parameters', 'flix_parameters.txt'), ('project', '" + folder +
                          "/a&b.crvp')]\n");
}

// A script writes a double-quoted path as it writes any other, and the language hands it on without its quotes: a
// path holding blanks (two in a row among them) still names the file, whatever the format, and the options after the
// format still count. Before, every such export answered -1 and wrote nothing.
TEST_F(ClipStructureExportProgram, APathHoldingBlanksNamesTheFileInEveryFormat) {
    const std::string folder = mBase + "/my  clip exports";
    fs::create_directories(folder);
    const std::string script = "cv_projectnew \"" + folder + "/walk.crvp\" 64 32 1 24 none 0\ncv_saveproject \"" +
                               folder + "/walk.crvp\"\n"
                               "cv_clipsavestructure \"" + folder + "/sheet one.csv\" CSV csvonly on\n"
                               "print \"Q csv\" 'x'result\n"
                               "cv_clipsavestructure \"" + folder + "/board one.xml\" Flix image 0\n"
                               "print \"Q flix\" 'x'result\n"
                               "cv_clipsavestructure \"" + folder + "/layers one.psd\" psd mode all\n"
                               "print \"Q psd\" 'x'result\n"
                               "cv_clipsavestructure \"" + folder + "/sprites one.png\" sprite layout vertical\n"
                               "print \"Q sprite\" 'x'result\n"
                               "cv_clipsavestructure \"" + folder + "/scene one.json\" JSON\n"
                               "print \"Q json\" 'x'result\n"
                               // Still no format among the words: nothing is written.
                               "cv_clipsavestructure \"" + folder + "/none one.csv\" XLS\n"
                               "print \"Q none\" 'x'result\n";
    ASSERT_TRUE(WriteTestFile(mBase + "/blanks.tlx", script));
    auto run = Start({mProgram, mBase + "/blanks.tlx"}, Environment());
    EXPECT_EQ(run->WaitForExit(kPatience), 0) << run->Err();
    EXPECT_EQ(Answers(run->Err()),
              (std::vector<std::string>{"Q csv x", "Q flix x", "Q psd x", "Q sprite x", "Q json x", "Q none x-1"}))
        << run->Err();
    EXPECT_NE(ReadTestFile(folder + "/sheet one.csv").find("\"CSV 1.1\""), std::string::npos);
    EXPECT_FALSE(fs::exists(folder + "/sheet one.layers")) << "csvonly writes the sheet alone";
    EXPECT_NE(ReadTestFile(folder + "/board one.xml").find("file=\"" + folder + "/board one00000.psd\""),
              std::string::npos)
        << ReadTestFile(folder + "/board one.xml");
    EXPECT_EQ(ReadTestFile(folder + "/layers one.psd").substr(0, 4), "8BPS");
    EXPECT_TRUE(fs::is_regular_file(folder + "/sprites one.png"));
    EXPECT_TRUE(fs::is_regular_file(folder + "/scene one.json"));
    EXPECT_FALSE(fs::exists(folder + "/none one.csv"));
    EXPECT_FALSE(fs::exists(mBase + "/my"));
}

} // namespace
