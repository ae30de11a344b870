#pragma once

// Tests that start the built program as a user would: headless, with private configuration, runtime and
// temporary folders, its output in files. Shared by the tests of every folder that drives the real program.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/internal/file_test_support.h"

namespace nProgramRunTest {

// True when the texts appear in the output in this order.
inline bool InOrder(const std::string& output, const std::vector<std::string>& texts) {
    size_t at = 0;
    for (const std::string& text : texts) {
        at = output.find(text, at);
        if (at == std::string::npos)
            return false;
        at += text.size();
    }
    return true;
}

// Under the sanitizers, on a busy machine, a start can take a while.
inline constexpr std::chrono::seconds kPatience{120};

// Whether the condition came to hold within the limit, asked every `step` (a condition that costs little, such as
// a file's text or a process's end, may be asked more often than one that reads the window).
inline bool WaitFor(const std::function<bool()>& condition, std::chrono::seconds limit,
                    std::chrono::milliseconds step = std::chrono::milliseconds(50)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(step);
    }
    return true;
}

// How often the conditions that cost little are asked.
inline constexpr std::chrono::milliseconds kQuickStep{10};

// One run of the program (arguments[0] is the program) with its output in files; killed when still running at
// the end.
class cProgramRun {
public:
    // Standard input is `input` (nothing to read unless a test names another file, a pipe say).
    cProgramRun(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                const std::string& output, const std::string& input = "/dev/null")
        : mOut(output + ".out"), mErr(output + ".err") {
        std::vector<std::string> words = arguments;
        std::vector<std::string> variables = environment;
        std::vector<char*> argv;
        std::vector<char*> envp;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        for (std::string& variable : variables)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, mOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, mErr.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (argv[0] == nullptr || posix_spawn(&mPid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            mPid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~cProgramRun() {
        if (mPid > 0 && !mEnded) {
            kill(mPid, SIGKILL);
            waitpid(mPid, nullptr, 0);
        }
    }
    cProgramRun(const cProgramRun&) = delete;
    cProgramRun& operator=(const cProgramRun&) = delete;

    pid_t Pid() const { return mPid; }
    std::string Out() const { return ReadTestFile(mOut); }
    std::string Err() const { return ReadTestFile(mErr); }
    // The exit code once the program has ended by itself within the limit; -1 while it runs, -2 after a signal.
    int WaitForExit(std::chrono::seconds limit) {
        WaitFor(
            [this] {
                int status = 0;
                if (mEnded || wait4(mPid, &status, WNOHANG, &mUsage) != mPid)
                    return mEnded;
                mEnded = true;
                mCode = WIFEXITED(status) ? WEXITSTATUS(status) : -2;
                return true;
            },
            limit, kQuickStep);
        return mEnded ? mCode : -1;
    }
    bool IsRunning() const { return !mEnded && kill(mPid, 0) == 0; }
    // The most memory the run held resident, in kilobytes, once it has ended (0 before).
    long PeakResidentKilobytes() const { return mEnded ? mUsage.ru_maxrss : 0; }
    // Asks the program to end as the session would, once; Stop() then waits for it. Runs asked together end side by
    // side.
    void AskToEnd() {
        if (mPid > 0 && !mEnded && !mAsked)
            kill(mPid, SIGTERM);
        mAsked = true;
    }
    // Asks the program to end as the session would (unless AskToEnd did), and waits for it.
    int Stop() {
        AskToEnd();
        return WaitForExit(kPatience);
    }

private:
    pid_t mPid = -1;
    bool mEnded = false;
    bool mAsked = false;
    int mCode = -1;
    rusage mUsage{};
    std::string mOut;
    std::string mErr;
};

// Private folders for the runs of one test and the environment that points the program at them.
class cProgramRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::is_regular_file(mProgram)) << mProgram;
        ASSERT_FALSE(mBase.empty());
        std::filesystem::create_directories(mConfigHome);
        std::filesystem::create_directories(mTemp);
        ASSERT_EQ(mkdir(mRuntime.c_str(), 0700), 0);
    }

    // No display, the headless switch, private folders; the sanitizer options of this run.
    std::vector<std::string> Environment(const std::string& configHome, const std::string& temp) const {
        std::vector<std::string> environment = {"CORVANA_HEADLESS=1",
                                                "XDG_CONFIG_HOME=" + configHome,
                                                "XDG_RUNTIME_DIR=" + mRuntime,
                                                "TMPDIR=" + temp,
                                                "HOME=" + mBase,
                                                "LANG=C.UTF-8"};
        // The start-up update check never reaches out of the test: a stand-in server that is not there answers it.
        environment.push_back("CORVANA_STANDIN_WEB_SERVER=" + mBase + "/no-update-server");
        for (const char* name : {"PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
            if (const char* value = std::getenv(name))
                environment.push_back(std::string(name) + "=" + value);
        }
        environment.insert(environment.end(), mExtraEnvironment.begin(), mExtraEnvironment.end());
        return environment;
    }
    std::vector<std::string> Environment() const { return Environment(mConfigHome, mTemp); }

    // Starts a program (the built one unless arguments[0] names another) in the given folders.
    std::unique_ptr<cProgramRun> Start(std::vector<std::string> arguments, const std::vector<std::string>& environment) {
        auto run = std::make_unique<cProgramRun>(arguments, environment, mBase + "/run" + std::to_string(++mRuns));
        EXPECT_GT(run->Pid(), 0);
        return run;
    }

    // Starts the program, waits for its version line and ends it as the session would.
    void RunOnce() {
        auto run = Start({mProgram}, Environment());
        ASSERT_TRUE(WaitFor([&] { return run->Out().find("CRV Studio 11 (") != std::string::npos; }, kPatience))
            << "out: " << run->Out() << "\nerr: " << run->Err();
        EXPECT_EQ(run->Stop(), 0) << run->Err();
    }

    // The settings file of the default configuration set these runs use.
    std::string ConfigSetFile() const { return mConfigHome + "/crv studio 11/default/config.ini"; }

    const std::string mProgram = std::string(CORVANA_RUNTIME_DIR) + "/CorvanaStudio";
    cTempFolder mFolder;
    const std::string mBase = mFolder.Path();
    const std::string mConfigHome = mBase + "/config";
    const std::string mTemp = mBase + "/tmp";
    const std::string mRuntime = mBase + "/runtime";
    // Further variables of the test's runs ("NAME=value"), such as the fake devices they see.
    std::vector<std::string> mExtraEnvironment;
    int mRuns = 0;
};

// Program runs driven by Tolvex scripts: a first instance, a second start that hands it a script, and the "Q " lines
// the script printed.
class cHandOverProgramTest : public cProgramRunTest {
protected:
    // Starts the first instance and waits until it has printed its version line.
    std::unique_ptr<cProgramRun> StartFirst(std::vector<std::string> arguments = {}) {
        arguments.insert(arguments.begin(), mProgram);
        auto run = Start(std::move(arguments), Environment());
        EXPECT_TRUE(WaitFor([&] { return run->Out().find("LINUX64") != std::string::npos; }, kPatience))
            << "out: " << run->Out() << "\nerr: " << run->Err();
        return run;
    }

    // A second start hands the script over; the first instance runs it and quits at its end.
    void RunByHandOver(cProgramRun& first, const std::string& name, const std::string& text) {
        const std::string path = mBase + "/" + name;
        ASSERT_TRUE(WriteTestFile(path, text));
        auto second = Start({mProgram, "script=" + path}, Environment());
        EXPECT_EQ(second->WaitForExit(kPatience), 0) << second->Err();
        EXPECT_EQ(first.WaitForExit(kPatience), 0) << first.Err();
    }

    // The lines the queries printed, in order.
    static std::vector<std::string> Answers(const std::string& err) {
        std::vector<std::string> answers;
        std::istringstream lines(err);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("Q ", 0) == 0)
                answers.push_back(line);
        }
        return answers;
    }
};

} // namespace nProgramRunTest
