// Starts of the built program as a user makes them: two at the same moment, a second start whose command line the
// first refuses, and a start whose output goes into a pipe that was closed.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/internal/program_run_test_support.h"
#include "foundation/internal/file_test_support.h"

namespace {

using namespace nProgramRunTest;
namespace fs = std::filesystem;

class SecondStart : public cProgramRunTest {
protected:
    // The environment of a run with its own configuration, runtime and temporary folders (made here).
    std::vector<std::string> PrivateEnvironment(const std::string& name) const {
        const std::string base = mBase + "/" + name;
        fs::create_directories(base + "/config");
        fs::create_directories(base + "/tmp");
        mkdir((base + "/runtime").c_str(), 0700);
        std::vector<std::string> environment = Environment(base + "/config", base + "/tmp");
        for (std::string& variable : environment) {
            if (variable.rfind("XDG_RUNTIME_DIR=", 0) == 0)
                variable = "XDG_RUNTIME_DIR=" + base + "/runtime";
        }
        return environment;
    }

    std::string Script(const std::string& name, const std::string& marker) {
        const std::string path = mBase + "/scripts/" + name;
        EXPECT_TRUE(WriteTestFile(path, "print \"" + marker + "\"\n"));
        return path;
    }
};

// One pair of starts made at the same moment: one becomes the first instance, the other hands its script over.
struct cPair {
    std::unique_ptr<cProgramRun> runs[2];
    std::string markers[2];
    int first = -1; // which run became the first instance
};

// Pairs of starts at the same instant, a few pairs at a time (each pair in its own folders): in every pair both
// scripts run in the one program that became the first instance, and both end with 0. A start that reached the first
// instance before it listened used to end silently with its script lost.
TEST_F(SecondStart, SimultaneousStartsEachRunBothScripts) {
    constexpr int kPairs = 40;
    constexpr int kAtOnce = 4;
    for (int batch = 0; batch < kPairs; batch += kAtOnce) {
        std::vector<cPair> pairs(kAtOnce);
        for (int p = 0; p < kAtOnce; ++p) {
            const std::string name = "pair" + std::to_string(batch + p);
            const std::vector<std::string> environment = PrivateEnvironment(name);
            for (int i = 0; i < 2; ++i) {
                pairs[p].markers[i] = name + (i == 0 ? " script a ran" : " script b ran");
                const std::string script = Script(name + (i == 0 ? "a.tlx" : "b.tlx"), pairs[p].markers[i]);
                pairs[p].runs[i] =
                    std::make_unique<cProgramRun>(std::vector<std::string>{mProgram, "script=" + script}, environment,
                                                  mBase + "/" + name + "/run" + std::to_string(i));
                ASSERT_GT(pairs[p].runs[i]->Pid(), 0);
            }
        }
        for (int p = 0; p < kAtOnce; ++p) {
            cPair& pair = pairs[p];
            SCOPED_TRACE(pair.markers[0]);
            // Without a screen both end by themselves: the second start once it has handed its script over, the first
            // instance once it has run its own and served the one handed over.
            for (int i = 0; i < 2; ++i)
                EXPECT_EQ(pair.runs[i]->WaitForExit(kPatience), 0) << pair.runs[i]->Err();
            for (int i = 0; i < 2; ++i) {
                const std::string err = pair.runs[i]->Err();
                if (err.find(pair.markers[0]) != std::string::npos && err.find(pair.markers[1]) != std::string::npos)
                    pair.first = i;
            }
            EXPECT_GE(pair.first, 0) << "both scripts run in the first instance\nfirst: " << pair.runs[0]->Err()
                                     << "\nsecond: " << pair.runs[1]->Err();
        }
    }
}

// What a second start cannot hand over, or the first instance refuses, is said on standard error, and the second
// start ends with 1; a script named alone runs as a script.
TEST_F(SecondStart, RefusalsAreToldAndEndTheSecondStartWithOne) {
    auto first = Start({mProgram}, Environment());
    ASSERT_TRUE(WaitFor([&] { return first->Out().find("LINUX64") != std::string::npos; }, kPatience))
        << "out: " << first->Out() << "\nerr: " << first->Err();
    const std::string bare = Script("bare.tlx", "bare script ran");
    fs::create_directories(mBase + "/scripts/sub");
    struct cCase {
        std::vector<std::string> words;
        int exitCode;
        const char* said; // on the second start's standard error; empty: nothing
    };
    const std::vector<cCase> cases = {
        {{bare}, 0, ""},
        {{mBase + "/scripts/sub/../bare.tlx"}, 0, ""},
        {{mBase + "/scripts/missing.tlx"}, 1, "names no file"},
        {{"script=" + mBase + "/scripts/missing.tlx"}, 1, "missing.tlx does not exist"},
        {{"--help"}, 1, "\"--help\" names no file"},
        {{"cmd=cv_nosuchcommand 1"}, 1, "cv_nosuchcommand"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.words[0]);
        std::vector<std::string> arguments = c.words;
        arguments.insert(arguments.begin(), mProgram);
        auto second = Start(arguments, Environment());
        EXPECT_EQ(second->WaitForExit(kPatience), c.exitCode) << second->Err();
        if (c.said[0] == '\0') {
            EXPECT_EQ(second->Err(), "");
        } else {
            EXPECT_NE(second->Err().find(c.said), std::string::npos) << second->Err();
        }
    }
    EXPECT_TRUE(WaitFor(
        [&] {
            return InOrder(first->Err(), {"bare script ran", "bare script ran"});
        },
        kPatience))
        << first->Err();
    EXPECT_EQ(first->Stop(), 0) << first->Err();
}

// Files handed over that the running program cannot open are named on both sides: the first instance says why, the
// second start says that the file was not opened and ends with 1 (it ended with 0 and the text was refused silently). A save handed over as a command takes its path
// between double quotes without them.
TEST_F(SecondStart, HandedOverFilesThatCannotOpenAreNamedOnBothSidesAndQuotedPathsSave) {
    auto first = Start({mProgram}, Environment());
    ASSERT_TRUE(WaitFor([&] { return first->Out().find("LINUX64") != std::string::npos; }, kPatience))
        << "out: " << first->Out() << "\nerr: " << first->Err();
    // Text under a picture's name, and a PNG whose header is right but whose pixel data is damaged.
    const std::string text = mBase + "/notes.png";
    ASSERT_TRUE(WriteTestFile(text, "not a picture\n"));
    const std::string damaged = mBase + "/damaged.png";
    const std::string header("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x04\0\0\0\x04\x08\x06\0\0\0\xa9\xf1\x9e\x7e", 33);
    ASSERT_TRUE(WriteTestFile(damaged, header + std::string("\0\0\0\x08IDAT\x78\x9c\xff\xff\xff\xff\0\0\x12\x34\x56\x78", 20)));
    // What the running program says: it does not know the text's format; the reader names the damaged file.
    const std::pair<std::string, std::string> files[] = {
        {text, text + "\nThe format of this file is not recognised"}, {damaged, "File : " + damaged}};
    for (const auto& [file, said] : files) {
        SCOPED_TRACE(file);
        auto second = Start({mProgram, file}, Environment());
        EXPECT_EQ(second->WaitForExit(kPatience), 1) << second->Err();
        EXPECT_NE(second->Err().find("The running program did not open " + file), std::string::npos) << second->Err();
        EXPECT_TRUE(WaitFor([&, said = said] { return first->Err().find(said) != std::string::npos; }, kPatience))
            << first->Err();
    }
    const std::string project = mBase + "/my project.crvp";
    auto save = Start({mProgram, "cmd=cv_saveproject \"" + project + "\""}, Environment());
    EXPECT_EQ(save->WaitForExit(kPatience), 0) << save->Err();
    EXPECT_TRUE(fs::is_regular_file(project)) << save->Err() << first->Err();
    EXPECT_EQ(first->Stop(), 0) << first->Err();
}

// A first instance that runs nothing a second start hands over (its script loops, as a long piece of work would;
// without a screen cv_waitbutton, which took the conversation while it waited, now answers at once): the second
// start says that it may be busy once its time-out is over, hands nothing over and ends with 1.
TEST_F(SecondStart, ABusyFirstInstanceIsToldAfterTheTimeOut) {
    const std::string waiting = mBase + "/wait.tlx";
    ASSERT_TRUE(WriteTestFile(waiting, "print \"waiting\"\nwhile 1\nend\nprint \"waited\"\n"));
    auto first = Start({mProgram, "script=" + waiting}, Environment());
    ASSERT_TRUE(WaitFor([&] { return first->Err().find("waiting") != std::string::npos; }, kPatience))
        << "out: " << first->Out() << "\nerr: " << first->Err();
    std::vector<std::string> environment = Environment();
    environment.push_back("CORVANA_HANDOVER_TIMEOUT=2000");
    auto second = Start({mProgram, "cmd=cv_getwidth"}, environment);
    EXPECT_EQ(second->WaitForExit(kPatience), 1) << second->Err();
    EXPECT_NE(second->Err().find("The running program did not take up the conversation within 2 seconds (it may be "
                                 "busy)"),
              std::string::npos)
        << second->Err();
    EXPECT_NE(second->Err().find("was not handed over"), std::string::npos) << second->Err();
    EXPECT_EQ(first->Err().find("waited"), std::string::npos) << first->Err();
    // The first instance still loops; it is ended with the test.
}

// Output into a pipe whose reader has gone (`CorvanaStudio | head -0`) no longer ends the program by SIGPIPE before it
// saves its settings.
TEST_F(SecondStart, AClosedOutputPipeDoesNotEndTheProgram) {
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    close(pipeEnds[0]); // the reader is gone before the program writes
    std::vector<std::string> environment = Environment();
    std::vector<char*> envp;
    for (std::string& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::string program = mProgram;
    // The script's line goes to standard error once the start, and with it the version line into the pipe, is over.
    const std::string marker = "pipe script ran";
    std::string script = "script=" + Script("pipe.tlx", marker);
    char* argv[] = {program.data(), script.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    const std::string errors = mBase + "/pipe.err";
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Whatever the test runner does with SIGPIPE, the program starts with the system's default.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, &attributes, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(pipeEnds[1]);
    // The program writes its version line into the pipe, then runs the script; it ends by itself only when the
    // write killed it.
    int status = -1;
    bool ended = false;
    const bool started = WaitFor(
        [&] {
            ended = waitpid(pid, &status, WNOHANG) == pid;
            return ended || ReadTestFile(errors).find(marker) != std::string::npos;
        },
        kPatience, kQuickStep);
    if (!ended) {
        kill(pid, SIGTERM);
        waitpid(pid, &status, 0);
    }
    ASSERT_TRUE(started);
    EXPECT_NE(ReadTestFile(errors).find(marker), std::string::npos) << ReadTestFile(errors);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << "\n"
                                   << ReadTestFile(errors);
    EXPECT_EQ(WEXITSTATUS(status), 0) << ReadTestFile(errors);
    EXPECT_NE(ReadTestFile(ConfigSetFile()).find("[Startup]"), std::string::npos) << "the settings were saved";
}

// A settings file that is there but cannot be read is reported at start, the program runs on its defaults, and at
// the end the file is left as it was. A loop of links cannot be read even by the superuser the tests may run as.
TEST_F(SecondStart, UnreadableSettingsAreReportedAndLeftAsTheyWere) {
    RunOnce(); // makes the configuration set
    const std::string file = ConfigSetFile();
    ASSERT_TRUE(fs::remove(file));
    fs::create_symlink("config.ini", file);
    auto run = Start({mProgram}, Environment());
    ASSERT_TRUE(WaitFor([&] { return run->Out().find("LINUX64") != std::string::npos; }, kPatience))
        << "out: " << run->Out() << "\nerr: " << run->Err();
    // The end says that the settings were not saved, as any failed save of the settings does (exit code 1).
    EXPECT_EQ(run->Stop(), 1) << run->Err();
    EXPECT_NE(run->Err().find(file + " is there but cannot be read"), std::string::npos) << run->Err();
    EXPECT_NE(run->Err().find("The settings were not saved"), std::string::npos) << run->Err();
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(file)));
    EXPECT_EQ(fs::read_symlink(file), fs::path("config.ini"));
}

} // namespace
