// The built program run without a screen, as a batch user runs it (`CORVANA_HEADLESS=1 CorvanaStudio x.tlx`): a run
// given a script ends when the script ends and says by its exit code whether it ran through; commands that wait for
// a user answer at once; SIGTERM stops a long export within moments, naming the movie it kept (made with the mode
// every saved file gets); what the command line names and cannot be read is named; a full disk is named as such.
#include <sys/mount.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/internal/program_run_test_support.h"
#include "app/internal/project_window_xvfb_test_support.h"
#include "foundation/internal/file_test_support.h"
#include "platform/testing/run_program.h"

namespace {

using namespace nProgramRunTest;

class HeadlessEnd : public cHandOverProgramTest {
protected:
    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = mBase + "/" + name;
        EXPECT_TRUE(WriteTestFile(path, text));
        return path;
    }
};

// Before, a run given a script waited for hand-overs for ever once the script had ended (or failed to load).
TEST_F(HeadlessEnd, AScriptOnTheCommandLineEndsTheRunWithItsOutcome) {
    struct cCase {
        const char* name;
        const char* script;
        const char* form; // how the command line names it: "" the path, "script=" the prefixed word
        int code;
        std::vector<std::string> said; // on standard error, in order
    };
    const cCase cases[] = {
        {"ends without cv_quit", "print \"Q one\"\nprint \"Q two\"\n", "", 0, {"Q one", "Q two"}},
        {"named with script=", "print \"Q only\"\n", "script=", 0, {"Q only"}},
        {"does not compile", "print \"Q never\"\nif (\n", "", 1, {"LINE 2", "ERROR: undeterminated nature of an object."}},
        {"stops on an error", "print \"Q before\"\nx=1\ny=x/0\nprint \"Q after\"\n", "", 1,
         {"Q before", "LINE 3", "Execution ERROR."}},
        // A waiting command answers at once without a screen (no button, nothing picked), and cv_quit still ends
        // the run after the lines that follow it.
        {"waits for nobody", "cv_waitbutton\nprint \"Q button \" result\ncv_piccolor\nprint \"Q pick \" result\n"
                             "cv_quit\nprint \"Q after quit\"\n",
         "", 0, {"Q button  0 ", "Q pick  -1 ", "Q after quit"}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string script = Write("run.tlx", c.script);
        auto run = Start({mProgram, c.form + script}, Environment());
        EXPECT_EQ(run->WaitForExit(kPatience), c.code) << run->Err();
        EXPECT_TRUE(InOrder(run->Err(), c.said)) << run->Err();
        if (c.code != 0)
            EXPECT_EQ(run->Err().find("Q never"), std::string::npos) << run->Err();
        else
            EXPECT_EQ(run->Err().find("Q after\n"), std::string::npos) << run->Err();
    }
    // A script that names no file is told at the start and fails the run; a first instance without a script still
    // waits for hand-overs.
    auto missing = Start({mProgram, mBase + "/nowhere.tlx"}, Environment());
    EXPECT_EQ(missing->WaitForExit(kPatience), 1) << missing->Err();
    auto plain = StartFirst();
    auto second = Start({mProgram, "script=" + Write("handed.tlx", "print \"Q handed\"\n")}, Environment());
    EXPECT_EQ(second->WaitForExit(kPatience), 0) << second->Err();
    EXPECT_TRUE(WaitFor([&] { return plain->Err().find("Q handed") != std::string::npos; }, kPatience))
        << plain->Err();
    EXPECT_TRUE(plain->IsRunning()) << "a hand-over's script does not end the run";
    ASSERT_NO_FATAL_FAILURE(RunByHandOver(*plain, "quit.tlx", "cv_quit\n"));
}

// Before, a damaged picture, an unknown movie and a project that cannot be read, named on the command line, were
// passed over without a word (the project's was said; the others' not).
TEST_F(HeadlessEnd, FilesOfTheCommandLineThatCannotBeReadAreNamed) {
    const std::string picture = Write("damaged.png", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(300, 'x'));
    const std::string movie = Write("unknown.avi", std::string(2000, '\x17'));
    const std::string project = Write("broken.crvp", "not a project");
    const std::string script = Write("end.tlx", "print \"Q end\"\n");
    auto run = Start({mProgram, picture, movie, project, script}, Environment());
    EXPECT_EQ(run->WaitForExit(kPatience), 0) << run->Err();
    const std::string notRecognised = "The format of this file is not recognised, or it is not supported yet.";
    EXPECT_TRUE(InOrder(run->Err(), {picture + "\n" + notRecognised, movie + "\n" + notRecognised,
                                     "The project could not be opened: " + project, "Q end"}))
        << run->Err();
}

// Before, SIGTERM during a long export was ignored until the export's end (the script's next line): here minutes.
// Now the export stops within moments, the movie keeps its frames before the stop, the stop names it, and the movie
// has the mode every saved file gets (before: 0600, the temporary file's); the script's lines after the export do
// not run, and no temporary file is left.
TEST_F(HeadlessEnd, SigtermStopsALongMovieExportAndNamesTheMovieKept) {
    // One picture held over 100000 frames: the project is small, its export long.
    const std::string project = nProjectWindowXvfbTest::WriteFramesProject(
        mBase + "/long.crvp", 640, 360, 1, 0, 99999, [](int32_t) { return 0x3060C0u; });
    const std::string movie = mBase + "/long.avi";
    const std::string script = Write("export.tlx", "cv_savemode \"mode=1005\"\nprint \"Q exporting\"\n"
                                                   "cv_savesequence \"" +
                                                       movie + "\"\nprint \"Q saved \" result\n");
    const mode_t mask = umask(027);
    auto run = Start({mProgram, project, script}, Environment());
    umask(mask);
    // The export is under way once the movie's temporary file beside it has frames in it.
    const auto writing = [&] {
        for (const auto& entry : std::filesystem::directory_iterator(mBase))
            if (entry.path().filename().string().rfind("long.avi.", 0) == 0 && entry.is_regular_file() &&
                entry.file_size() > 100000)
                return true;
        return false;
    };
    ASSERT_TRUE(WaitFor(writing, kPatience)) << run->Err();
    ASSERT_TRUE(run->IsRunning());
    const auto asked = std::chrono::steady_clock::now();
    run->AskToEnd();
    const int code = run->WaitForExit(kPatience);
    const auto took = std::chrono::steady_clock::now() - asked;
    EXPECT_EQ(code, 0) << run->Err();
    EXPECT_LT(took, std::chrono::seconds(15)) << "the export went on after SIGTERM";
    // The script stops after the export (a user break at its next line), as the run was asked to end.
    EXPECT_TRUE(InOrder(run->Err(), {"Q exporting",
                                     "The export was stopped. The files written before the stop are kept.\n" + movie,
                                     "LINE 4\nUser break."}))
        << run->Err();
    EXPECT_EQ(run->Err().find("\nQ saved"), std::string::npos) << run->Err();
    struct stat info {};
    ASSERT_EQ(stat(movie.c_str(), &info), 0) << "the movie written before the stop is kept";
    EXPECT_GT(info.st_size, 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    // Nothing half written is left beside it, and the movie is finished at the stop: an outside reader finds the
    // frames before the stop in it.
    EXPECT_FALSE(writing()) << "a temporary movie is left beside the kept one";
    if (RunProgram({"ffprobe", "-version"}) != 0)
        return; // scripts/setup installs it
    std::string frames;
    ASSERT_EQ(RunProgram({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                          "stream=nb_read_frames", "-of", "csv=p=0", movie},
                         &frames),
              0)
        << frames;
    EXPECT_GT(std::stoi(frames), 0) << frames;
    EXPECT_LT(std::stoi(frames), 100000) << frames;
}

// Before, SIGTERM during one long drawing command was ignored until the command's end: a circle of the largest
// radius with the largest pen, one dab a pixel, runs for many minutes. Now the drawing stops within moments, what was
// drawn stays, and the script stops at its next line as a user break, as the run was asked to end.
TEST_F(HeadlessEnd, SigtermStopsALongDrawing) {
    const std::string script = Write("draw.tlx", "cv_projectnew \"" + mBase +
                                                     "/draw.crvp\" 1920 1080 1 24 none 0\n"
                                                     "cv_penbrush size 1000000\ncv_penbrush step 0\n"
                                                     "print \"Q drawing\"\ncv_circle 960 540 65536 0\n"
                                                     "print \"Q drawn\"\n");
    auto run = Start({mProgram, script}, Environment());
    // The circle starts right after the line is printed.
    ASSERT_TRUE(WaitFor([&] { return run->Err().find("Q drawing") != std::string::npos; }, kPatience, kQuickStep))
        << run->Err();
    run->AskToEnd();
    EXPECT_EQ(run->WaitForExit(std::chrono::seconds(20)), 0) << "the drawing went on after SIGTERM\n" << run->Err();
    EXPECT_TRUE(InOrder(run->Err(), {"Q drawing", "LINE 6\nUser break."})) << run->Err();
    EXPECT_EQ(run->Err().find("\nQ drawn"), std::string::npos) << run->Err();
}

// Before, a full disk was reported as "No such file or directory" (the error of a look at the target after the
// failed flush), or as libpng's bare "Write Error". Runs where a tmpfs can be mounted (as root); skipped elsewhere.
TEST_F(HeadlessEnd, AFullDiskIsNamedAsOne) {
    const std::string full = mBase + "/full";
    std::filesystem::create_directories(full);
    if (mount("tmpfs", full.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m") != 0)
        GTEST_SKIP() << "a tmpfs cannot be mounted here: " << std::strerror(errno);
    struct cUnmount {
        std::string path;
        ~cUnmount() { umount2(path.c_str(), MNT_DETACH); }
    } unmount{full};
    // Nothing left (the picture's first write fails), and one page left (its last flush fails).
    for (const int32_t left : {0, 4096}) {
        SCOPED_TRACE(left);
        const std::string filler = full + "/filler";
        {
            std::ofstream file(filler, std::ios::binary);
            const std::string block(4096, 'f');
            for (int i = 0; i < 1024 && file.write(block.data(), long(block.size())); ++i) {
            }
        }
        std::filesystem::resize_file(filler, std::filesystem::file_size(filler) - uintmax_t(left));
        const std::string script =
            Write("save.tlx", "cv_saveimage \"" + full + "/page.png\"\nprint \"Q saved \" result\n");
        auto run = Start({mProgram, script}, Environment());
        EXPECT_EQ(run->WaitForExit(kPatience), 0) << run->Err();
        EXPECT_TRUE(InOrder(run->Err(), {"No space left on device", "Q saved  ERROR"})) << run->Err();
        EXPECT_EQ(run->Err().find("No such file or directory"), std::string::npos) << run->Err();
        EXPECT_FALSE(std::filesystem::exists(full + "/page.png"));
        std::filesystem::remove(filler);
    }
}

} // namespace
