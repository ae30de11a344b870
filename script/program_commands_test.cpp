// The built program, started headless in private folders, running the commands and scripts it is given: by a
// second instance ("cmd=" and "script=" arguments, and commands sent over the hand-over channel) and on its own
// command line, after its start-up scripts.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "shell/program_entry.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Under the sanitizers, on a busy machine, a start can take a while.
constexpr auto kPatience = 120s;

bool WaitFor(const std::function<bool()>& condition, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

// One run of the program with its arguments, its output in files; killed when still running at the end.
class cRun {
public:
    cRun(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
         const std::string& output)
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
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, mOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, mErr.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (posix_spawn(&mPid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            mPid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~cRun() {
        if (mPid > 0 && !mEnded) {
            kill(mPid, SIGKILL);
            waitpid(mPid, nullptr, 0);
        }
    }
    cRun(const cRun&) = delete;
    cRun& operator=(const cRun&) = delete;

    pid_t Pid() const { return mPid; }
    std::string Out() const { return ReadTestFile(mOut); }
    std::string Err() const { return ReadTestFile(mErr); }
    // The exit code once the program ended by itself within the limit; -1 while it runs, -2 after a signal.
    int WaitForExit(std::chrono::seconds limit) {
        WaitFor(
            [this] {
                int status = 0;
                if (mEnded || waitpid(mPid, &status, WNOHANG) != mPid)
                    return mEnded;
                mEnded = true;
                mCode = WIFEXITED(status) ? WEXITSTATUS(status) : -2;
                return true;
            },
            limit);
        return mEnded ? mCode : -1;
    }
    // Asks the program to end as the session would, and waits for it.
    int Stop() {
        if (mPid > 0 && !mEnded)
            kill(mPid, SIGTERM);
        return WaitForExit(kPatience);
    }

private:
    pid_t mPid = -1;
    bool mEnded = false;
    int mCode = -1;
    std::string mOut;
    std::string mErr;
};

// True when the texts appear in the output in this order.
bool InOrder(const std::string& output, const std::vector<std::string>& texts) {
    size_t at = 0;
    for (const std::string& text : texts) {
        at = output.find(text, at);
        if (at == std::string::npos)
            return false;
        at += text.size();
    }
    return true;
}

class ProgramCommands : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::is_regular_file(mProgram)) << mProgram;
        ASSERT_FALSE(mBase.empty());
        fs::create_directories(mConfigHome);
        fs::create_directories(mTemp);
        ASSERT_EQ(mkdir(mRuntime.c_str(), 0700), 0);
    }

    std::vector<std::string> Environment() const {
        std::vector<std::string> environment = {"CORVANA_HEADLESS=1",
                                                "XDG_CONFIG_HOME=" + mConfigHome,
                                                "XDG_RUNTIME_DIR=" + mRuntime,
                                                "TMPDIR=" + mTemp,
                                                "HOME=" + mBase,
                                                "LANG=C.UTF-8"};
        for (const char* name : {"PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
            if (const char* value = std::getenv(name))
                environment.push_back(std::string(name) + "=" + value);
        }
        return environment;
    }

    std::unique_ptr<cRun> Start(std::vector<std::string> arguments = {}) {
        arguments.insert(arguments.begin(), mProgram);
        auto run = std::make_unique<cRun>(arguments, Environment(), mBase + "/run" + std::to_string(++mRuns));
        EXPECT_GT(run->Pid(), 0);
        return run;
    }

    // Starts the first instance and waits until it has printed its version line.
    std::unique_ptr<cRun> StartFirst(std::vector<std::string> arguments = {}) {
        auto run = Start(std::move(arguments));
        EXPECT_TRUE(WaitFor([&] { return run->Out().find("LINUX64") != std::string::npos; }, kPatience))
            << "out: " << run->Out() << "\nerr: " << run->Err();
        return run;
    }

    // A script that prints a marker, and the answers of a command that exists and of one that is not available.
    std::string Script(const std::string& name, const std::string& marker) {
        const std::string path = mBase + "/scripts/" + name;
        EXPECT_TRUE(WriteTestFile(path, "print \"" + marker +
                                            "\"\n"
                                            "cv_undo\n"
                                            "print \"" +
                                            marker +
                                            " built:\" result\n"
                                            "cv_fill 10 10\n"
                                            "print \"" +
                                            marker + " unbuilt:\" result\n"));
        return path;
    }

    const std::string mProgram = std::string(CORVANA_RUNTIME_DIR) + "/CorvanaStudio";
    cTempFolder mFolder;
    const std::string mBase = mFolder.Path();
    const std::string mConfigHome = mBase + "/config";
    const std::string mTemp = mBase + "/tmp";
    const std::string mRuntime = mBase + "/runtime";
    int mRuns = 0;
};

TEST_F(ProgramCommands, SecondInstanceCommandsRunThroughTheDispatcher) {
    auto first = StartFirst();

    // Commands sent over the hand-over channel, as a second instance sends them, with their answers.
    {
        cScopedEnv runtime("XDG_RUNTIME_DIR", mRuntime.c_str());
        SetDdeClientTimeOut(60000);
        ASSERT_TRUE(DdeClientConnect(kDdeServiceName, kDdeTopicName));
        struct cCase {
            const char* command;
            int32_t code; // 0 answered with the text, 1 refused
            const char* answer;
        };
        const cCase cases[] = {
            {"cv_undo", 0, "0"},                                // no clip, nothing to undo
            {"[cv_undo][cv_fill 1 2]", 0, "[0][ERROR -1]"},     // a command that is not available fails clearly
            {"cv_cmd [cv_redo][cv_nop]", 0, "[[0][ERROR -1]]"}, // the nested list brackets cv_cmd's answer
            {"[cv_undoopenstack]", 0, "[]"},
            {"cv_nosuchcommand 1", 1, ""}, // a request whose command is unknown is refused
        };
        for (const cCase& c : cases) {
            std::string reply;
            EXPECT_EQ(DdeClientSend(c.command, &reply), c.code) << c.command;
            EXPECT_EQ(reply, c.answer) << c.command;
        }
        const std::string run = Narrow(QuoteCommandName(Wide(Script("sent.tlx", "sent script"))));
        EXPECT_EQ(DdeClientSend(("cv_runscript " + run).c_str(), nullptr), 0);
        DdeClientDisconnect();
    }

    // A second start hands its arguments over and ends.
    const std::string script = Script("argument.tlx", "argument script");
    const std::string command = Script("command.tlx", "command script");
    auto second = Start({"cmd=cv_runscript " + command, "script=" + script});
    EXPECT_EQ(second->WaitForExit(kPatience), 0) << second->Err();

    EXPECT_TRUE(WaitFor(
        [&] {
            return InOrder(first->Err(), {"sent script", "sent script built: 0", "sent script unbuilt: ERROR -1",
                                          "command script built: 0", "command script unbuilt: ERROR -1",
                                          "argument script built: 0", "argument script unbuilt: ERROR -1"});
        },
        kPatience))
        << first->Err();
    EXPECT_EQ(first->Stop(), 0) << first->Err();
}

TEST_F(ProgramCommands, StartupScriptsRunBeforeTheCommandLine) {
    // The first start makes the configuration set; the start-up script goes into it.
    auto make = StartFirst();
    ASSERT_EQ(make->Stop(), 0) << make->Err();
    std::string set;
    for (const fs::directory_entry& root : fs::directory_iterator(mConfigHome)) {
        if (fs::is_directory(root.path() / "default"))
            set = (root.path() / "default").string();
    }
    ASSERT_FALSE(set.empty());
    ASSERT_TRUE(WriteTestFile(set + "/startup.tlx", "print \"startup ran\"\n"));

    const std::string command = Script("command.tlx", "command line");
    const std::string script = Script("script.tlx", "script argument");
    const std::string named = Script("named.tlx", "named script");
    auto run = StartFirst({"cmd=[cv_runscript " + command + "]", "script=" + script, named});
    EXPECT_TRUE(WaitFor(
        [&] {
            return InOrder(run->Err(), {"startup ran", "command line unbuilt: ERROR -1",
                                        "script argument unbuilt: ERROR -1", "named script unbuilt: ERROR -1"});
        },
        kPatience))
        << run->Err();
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
