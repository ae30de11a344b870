// The built program on a real X server, started without a project, on a saved project and on one with the layer panel
// and the timeline open: a script handed over by a second start runs, writes its answer to a file and the second start
// ends with 0. A script that writes a file while the program asks first waits for the user's answer: the second start
// says after its time-out that the running program did not answer, and Return on the question lets the script write.
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/internal/project_window_xvfb_test_support.h"
#include "app/internal/xvfb_program_test_support.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;
using namespace nProjectWindowXvfbTest;

class SecondStartProjectXvfb : public cXvfbProgramTest {};

// Each start is asked for its project: the path and size of the one it opened, or the untitled one's; then for the
// project a further second start handed over (a path with a blank).
TEST_F(SecondStartProjectXvfb, AHandedOverScriptAnswersWithOrWithoutAProject) {
    const std::string project = WritePlaybackProject(mBase + "/frames.crvp");
    const std::string other = WritePlaybackProject(mBase + "/other frames.crvp");
    enum eStart { kBare, kProject, kProjectAndLayerPanel };
    struct cCase {
        const char* name;
        eStart start;
    };
    const std::vector<cCase> cases = {
        {"no project", kBare},
        {"a project", kProject},
        // The layer panel and the docked timeline, with the settings a last run that ended with them open leaves.
        {"a project with the layer panel", kProjectAndLayerPanel},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<cProgramRun> run;
        if (c.start == kProjectAndLayerPanel) {
            LaunchWithTheLayerPanel(&run, project);
        } else {
            ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nTolvexCanWriteFileDisplayPopup=0\n"));
            LaunchOnServer(&run, c.start == kProject ? std::vector<std::string>{project} : std::vector<std::string>{});
        }
        if (!Going())
            return;
        ASSERT_TRUE(WaitForWindow(*run)) << run->Err();
        const std::string answer = AskByHandOver(*run, "cv_projectinfo\nanswer=result\n");
        if (c.start == kBare) {
            EXPECT_NE(answer.find(" 1920 1080 "), std::string::npos) << answer << "\n" << run->Err();
        } else {
            EXPECT_EQ(answer.rfind(project + " 320 200 ", 0), 0u) << answer << "\n" << run->Err();
        }
        // A second project handed over while one is open becomes the current one, and the next script answers.
        auto second = Start({mProgram, other}, Environment());
        EXPECT_EQ(second->WaitForExit(kPatience), 0) << second->Err();
        EXPECT_EQ(AskByHandOver(*run, "cv_projectinfo\nanswer=result\n").rfind(other + " 320 200 ", 0), 0u)
            << run->Err();
        EXPECT_EQ(run->Stop(), 0) << run->Err();
    }
}

// With the question on, the handed-over script stops at it: the second start is told and ends with 1, and the script
// goes on once the question is answered with its default (yes).
TEST_F(SecondStartProjectXvfb, AScriptWaitingForTheWriteQuestionGoesOnOnceItIsAnswered) {
    const std::string project = WritePlaybackProject(mBase + "/frames.crvp");
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nTolvexCanWriteFileDisplayPopup=1\n"));
    std::unique_ptr<cProgramRun> run;
    LaunchOnServer(&run, {project});
    if (!Going())
        return;
    ASSERT_TRUE(WaitForWindow(*run)) << run->Err();
    const cWindowPicture before = Settled(8);
    const std::string script = mBase + "/write.tlx";
    const std::string written = mBase + "/written.txt";
    ASSERT_TRUE(
        WriteTestFile(script, "cv_projectinfo\nanswer=result\ncv_writetextfile Create \"" + written + "\" answer\n"));
    std::vector<std::string> environment = Environment();
    environment.push_back("CORVANA_HANDOVER_TIMEOUT=3000");
    auto second = Start({mProgram, "script=" + script}, environment);
    EXPECT_EQ(second->WaitForExit(kPatience), 1) << second->Err();
    EXPECT_NE(second->Err().find("The running program did not answer \"cv_runscript"), std::string::npos)
        << second->Err();
    EXPECT_FALSE(std::filesystem::exists(written)) << "nothing is written before the answer";
    // The question shows over the window; Return takes its default.
    EXPECT_TRUE(WaitFor([&] { return !Difference(before, Shoot()).Empty(); }, std::chrono::seconds(30)))
        << "the question shows";
    PressKey(XK_Return);
    EXPECT_TRUE(
        WaitFor([&] { return ReadTestFile(written).rfind(project + " 320 200 ", 0) == 0; }, std::chrono::seconds(60)))
        << ReadTestFile(written) << "\n"
        << run->Err();
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
