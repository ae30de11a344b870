/*
 * Tests the program's entry from both sides of the hand-over: the text helpers by direct calls,
 * the start values and base folder through registry files written for each case, and whole runs
 * with a real lock and socket. Where a run needs two processes, the test forks: the child calls
 * RunProgramEntry and ends with its result, while the parent plays the other instance or reads the
 * child's report from a pipe. The fixture points the registry files and the runtime and
 * configuration folders into a temporary folder, which a forked child inherits, so both sides meet
 * at the same private lock and socket. Settings that belong to the whole process, such as seams,
 * time-out, handlers and hooks, have to be put back, because later tests run in the same process.
 */
#include "shell/program_entry.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "config/config_manager.h"
#include "config/product.h"
#include "config/system_message.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/registry.h"
#include "platform/display_headless.h"
#include "platform/instance_link.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/temp_folder.h"
#include "shell/main_window.h"
#include "shell/program_settings.h"

namespace nProgramEntryTest {
namespace {

using namespace nPlatform;

cWStringList Words(const std::vector<std::string>& texts) {
    cWStringList list;
    for (const std::string& text : texts)
        list.Append(Wide(text));
    return list;
}

std::vector<std::string> Texts(const cWStringList& list) {
    std::vector<std::string> texts;
    for (int32_t i = 0; i < list.Count(); ++i)
        texts.push_back(Narrow(list[i]));
    return texts;
}

// A private runtime folder, settings files and configuration root for each test, so that no real instance of the
// program (nor the developer's settings) is ever reached.
class ProgramEntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The paths are kept in members because their addresses are passed on; they stay valid for
        // the whole test, and TearDown withdraws them before the members are destroyed.
        mMachine = cFilePath(Wide(mFolder / "machine.ini"));
        mUser = cFilePath(Wide(mFolder / "user.ini"));
        SetRegistryFiles(&mMachine, &mUser);
        // Ten seconds instead of the two-minute default, so that a first instance that never
        // answers fails a test soon. Tests that want a time-out to happen set a shorter one
        // themselves.
        SetDdeClientTimeOut(10000);
        MakeTestFolder(mFolder / "config");
    }
    void TearDown() override {
        SetRegistryFiles(nullptr, nullptr);
        // Seams installed by a test often hold references to its local variables, which are gone
        // by now, so they are replaced with empty ones before the next test can run the entry.
        SetProgramEntrySeams(cProgramEntrySeams());
        SetDdeClientTimeOut(kInstanceLinkDefaultTimeOut);
    }
    // Both files are rewritten on each call, so nothing of the previous case survives; an empty
    // text gives an empty file without even the section line. A failed ASSERT in here ends only
    // this helper, not the test that called it.
    void WriteRegistry(const std::string& machine, const std::string& user) {
        const std::string section = std::string("[Software\\Corvana Ateliers\\") + GetProductName() + "]\n";
        ASSERT_TRUE(WriteTestFile(mFolder / "machine.ini", machine.empty() ? "" : section + machine));
        ASSERT_TRUE(WriteTestFile(mFolder / "user.ini", user.empty() ? "" : section + user));
    }

    // Declared first because the two environment overrides below build their values from it.
    // Members are destroyed in reverse order, so the folder also outlives them.
    cTempFolder mFolder;
    cScopedEnv mRuntime{"XDG_RUNTIME_DIR", (mFolder / "").c_str()};
    cScopedEnv mConfig{"XDG_CONFIG_HOME", (mFolder / "config").c_str()};
    cFilePath mMachine;
    cFilePath mUser;
};

// Serves a first instance on this thread until the child process ends; returns the texts received, in order.
// `hold` delays the answer of the first request matching it (the child gives up on it first).
std::vector<std::string> ServeUntilChildEnds(cInstanceLink& link, pid_t child, int32_t answerStatus, int& exitStatus,
                                             const std::string& hold = std::string(),
                                             const std::string& answerText = "ok") {
    std::vector<std::string> received;
    uint64_t held = 0;
    timespec heldSince{};
    // The handler refers to local variables of this function, which is why it is taken out again
    // before the function returns.
    link.SetRequestHandler([&](uint64_t id, const std::string& text) {
        received.push_back(text);
        // Only the first matching request is held: returning without an Answer leaves the client
        // waiting, and a non-zero held lets a repeated text be answered normally.
        if (!hold.empty() && text == hold && held == 0) {
            held = id;
            clock_gettime(CLOCK_MONOTONIC, &heldSince);
            return;
        }
        // The opening command always succeeds; the others get the answer asked for.
        const bool front = text == "cv_corvana2front";
        // The opening command is spared only the special text, not the status. With kAnswerRefused
        // it is refused like the others, and with answerText "ERROR -1" it still gets "ok" while
        // the commands after it get the error.
        link.Answer(id, cInstanceAnswer{answerStatus, answerStatus == kAnswerData ? (front ? "ok" : answerText) : ""});
    });
    for (;;) {
        // The descriptors are collected anew on every pass, since the set can change as clients
        // connect and leave.
        std::vector<pollfd> entries;
        for (int descriptor : link.GetPollDescriptors())
            entries.push_back(pollfd{descriptor, POLLIN, 0});
        // The wait is limited to 10 ms so that the loop gets round to looking for the child's end
        // even when no request arrives.
        poll(entries.data(), entries.size(), 10);
        link.Serve();
        if (held != 0) {
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            // Whole seconds are compared, so the real delay lies between just over one and two
            // seconds. That is well beyond the 300 ms the child waits in the holding case; if the
            // child has ended by then, the late answer is not sent at all.
            if (now.tv_sec - heldSince.tv_sec >= 2) {
                link.Answer(held, cInstanceAnswer{kAnswerData, "late"});
                held = ~uint64_t(0);
            }
        }
        int status = 0;
        // With WNOHANG the call gives 0 while the child still runs. The status handed back is the
        // raw wait status, to be decoded with WIFEXITED and WEXITSTATUS.
        if (waitpid(child, &status, WNOHANG) == child) {
            exitStatus = status;
            break;
        }
    }
    link.SetRequestHandler(nullptr);
    return received;
}

TEST_F(ProgramEntryTest, CommandLinesSplitIntoWords) {
    struct cCase {
        const char* text;
        std::vector<std::string> words;
    };
    const cCase cases[] = {
        {"  alpha  \"two words\"  beta", {"alpha", "two words", "beta"}},
        {"\"C:\\my docs\\a.cvp\" cmd=cv_clipnew", {"C:\\my docs\\a.cvp", "cmd=cv_clipnew"}},
        {"\"open to the end", {"open to the end"}},
        {"\"\" x", {"x"}},         // empty words are left out
        {"a\"b c", {"a\"b", "c"}}, // a quote inside a word is an ordinary character
        {"\"x\"y", {"x", "y"}},    // a quoted word ends at its closing quote
        {" \t\n ", {}},
        {"", {}},
    };
    for (const cCase& c : cases) {
        cWStringList words;
        // Put in beforehand to show that splitting empties the list first, also for a text without
        // any words.
        words.Append(u"left over");
        SplitCommandLine(Wide(c.text), words);
        EXPECT_EQ(Texts(words), c.words) << c.text;
    }
}

TEST_F(ProgramEntryTest, HandOverCommandsQuoteEscapeAndMakeNamesAbsolute) {
    struct cCase {
        const char* word;
        const char* command;
    };
    // None of these names exists, since building a command does not look at the disk. "cmd"
    // without the equals sign is an ordinary name and becomes "/home/w/cmd". In the name with
    // quotes, each double quote gains a backslash and the single backslash becomes two.
    // "../up/./a.tlx" against "/home/w" loses the "w" and gives "/home/up/a.tlx".
    const cCase cases[] = {
        {"cmd=cv_clipnew", "cv_clipnew"},
        {"CmD=cv_cmd Heads cv_nop", "cv_cmd Heads cv_nop"},
        {"script=tools/run me.cvs", "cv_runscript \"/home/w/tools/run me.cvs\""},
        {"SCRIPT=/abs/s.cvs", "cv_runscript \"/abs/s.cvs\""},
        {"cmd", "cv_loadproject \"/home/w/cmd\""},
        {"my project.cvp", "cv_loadproject \"/home/w/my project.cvp\""},
        {"/p/say \"hi\"\\.cvp", "cv_loadproject \"/p/say \\\"hi\\\"\\\\.cvp\""},
        {"/p/é.cvp", "cv_loadproject \"/p/é.cvp\""},
        // A script named alone runs as a script; ".." and "." are resolved before the name leaves.
        {"go.TLX", "cv_runscript \"/home/w/go.TLX\""},
        {"../up/./a.tlx", "cv_runscript \"/home/up/a.tlx\""},
        {"script=../s.tlx", "cv_runscript \"/home/s.tlx\""},
    };
    for (const cCase& c : cases)
        EXPECT_EQ(Narrow(BuildHandOverCommand(Wide(c.word), u"/home/w")), c.command) << c.word;
    // The root folder must not produce a doubled slash, and an empty folder leaves the name
    // relative.
    EXPECT_EQ(Narrow(MakeAbsoluteName(u"a.cvp", u"/")), "/a.cvp");
    EXPECT_EQ(Narrow(MakeAbsoluteName(u"a.cvp", u"")), "a.cvp");
}

TEST_F(ProgramEntryTest, EscapedNamesReadBackWhole) {
    const char* names[] = {"plain.cvp",   "with blanks.cvp", "say \"hi\".cvp",
                           "back\\slash", "ends in\\",       "\\\"mixed\\\\\"",
                           "\"",          "é ü 漢字.cvp",    ""};
    // Quoting and reading back must cancel out for each name. The hard one ends in a backslash:
    // doubled, it no longer escapes the closing quote, so the word ends where it should and "
    // silent on" stays outside. The empty name travels as a pair of quotes.
    for (const char* name : names) {
        const cWString command = QuoteCommandName(Wide(name)) + u" silent on";
        cWString word;
        const cWString rest = ExtractEscapedWord(command, word);
        EXPECT_EQ(Narrow(word), name);
        EXPECT_EQ(Narrow(rest), " silent on") << name;
    }
    // Words written without escapes (older scripts, Windows-style names) read as before.
    struct cCase {
        const char* text;
        const char* word;
        const char* rest;
    };
    // In "C:\dir\x.png" the backslashes stand before "d" and "x", neither a backslash nor a double
    // quote, so they stay as they are. Rewriting such a text through QuoteCommandName would double
    // them.
    const cCase cases[] = {
        {"\"C:\\dir\\x.png\" 3", "C:\\dir\\x.png", " 3"},
        {"  size 12", "size", " 12"},
        {"\"unclosed name", "unclosed name", ""},
        {"   ", "", ""},
        {"", "", ""},
    };
    for (const cCase& c : cases) {
        // Starts with an old value so that the last two cases prove the word is overwritten even
        // when the text holds none.
        cWString word(u"stale");
        EXPECT_EQ(Narrow(ExtractEscapedWord(Wide(c.text), word)), c.rest) << c.text;
        EXPECT_EQ(Narrow(word), c.word) << c.text;
    }
}

TEST_F(ProgramEntryTest, StartValuesComeFromTheRegistryWithTheCurrentValuesAsDefaults) {
    struct cCase {
        const char* name;
        std::string machine;
        std::string user;
        cStartValues before;
        bool gauge;
        bool razud;
        const char* project;
        int32_t popX;
        int32_t popY;
    };
    cStartValues on;
    on.gauge = true;
    on.razud = true;
    // The flag razud is stored inverted: "razud=0" sets it, and so does "razud=x", because a text
    // that is no number reads as 0. By the same rule "gauge=on" turns the gauge off. Numbers are
    // read up to the first character that does not fit, so " -12px" gives -12.
    const cCase cases[] = {
        {"nothing stored keeps the flags", "", "", on, true, true, "", 0, 0},
        {"nothing stored, flags off", "", "", cStartValues(), false, false, "", 0, 0},
        {"user values", "", "gauge=5\nrazud=0\nproject=/p/a b.cvp\npopx= -12px\npopy=+40\n", cStartValues(), true, true,
         "/p/a b.cvp", -12, 40},
        {"text that is no number reads 0", "", "gauge=on\nrazud=x\npopx=abc\n", on, false, true, "", 0, 0},
        {"the machine file comes first", "gauge=0\nrazud=1\n", "gauge=1\nrazud=0\n", on, false, false, "", 0, 0},
        {"project and positions are the user's only", "project=/m.cvp\npopx=5\n", "", cStartValues(), false, false, "",
         0, 0},
    };
    for (const cCase& c : cases) {
        WriteRegistry(c.machine, c.user);
        // The values passed in are the defaults as well as the result, so each case works on its
        // own copy of the starting state.
        cStartValues values = c.before;
        ReadStartValues(values);
        EXPECT_EQ(values.gauge, c.gauge) << c.name;
        EXPECT_EQ(values.razud, c.razud) << c.name;
        EXPECT_EQ(Narrow(values.project), c.project) << c.name;
        EXPECT_EQ(values.popX, c.popX) << c.name;
        EXPECT_EQ(values.popY, c.popY) << c.name;
    }
}

TEST_F(ProgramEntryTest, BaseFolderIsChosenInOrder) {
    // A program three levels below a "resources" folder, with another one level further up.
    const std::string top = mFolder / "tree";
    // From this folder the four candidates beside the program are "a/b/c/resources",
    // "a/b/resources", "a/resources" and "resources" under the top folder, nearest first.
    const std::string program = top + "/a/b/c/bin";
    ASSERT_TRUE(WriteTestFile(program + "/CorvanaStudio", "x"));
    const cFilePath programFolder(Wide(program));
    const std::string homedir = "homedir=" + (mFolder / "home") + "\n";

    MakeTestFolder(mFolder / "home");
    // Only "homedir" can match at this point. The folders below are then created from the lowest
    // priority to the highest, so each new one has to win over all those already there; created
    // the other way round, the later steps would prove nothing.
    WriteRegistry(homedir, "");
    EXPECT_EQ(Narrow(ChooseBaseFolder(programFolder).GetText()), mFolder / "home");

    MakeTestFolder(top + "/resources");
    EXPECT_EQ(Narrow(ChooseBaseFolder(programFolder).GetText()), top + "/resources");
    MakeTestFolder(top + "/a/resources");
    EXPECT_EQ(Narrow(ChooseBaseFolder(programFolder).GetText()), top + "/a/resources");
    MakeTestFolder(top + "/a/b/c/resources");
    EXPECT_EQ(Narrow(ChooseBaseFolder(programFolder).GetText()), top + "/a/b/c/resources");
    MakeTestFolder(program + "/data");
    EXPECT_EQ(Narrow(ChooseBaseFolder(programFolder).GetText()), program);

    // Without candidates and without "homedir": the program's folder; a relative "homedir" is made absolute.
    const cFilePath bare(Wide(mFolder / "bare"));
    MakeTestFolder(mFolder / "bare");
    WriteRegistry("", "");
    EXPECT_EQ(Narrow(ChooseBaseFolder(bare).GetText()), mFolder / "bare");
    // A stored but empty "homedir" counts as none, so the program's folder is chosen again.
    WriteRegistry("homedir=\n", "");
    EXPECT_EQ(Narrow(ChooseBaseFolder(bare).GetText()), mFolder / "bare");
    // The dots are resolved in the text alone: neither "rel" nor "inst" has to exist, and the
    // slash at the end is dropped. The result lies under the working folder, not under the
    // program's folder.
    WriteRegistry("homedir=rel/../inst/\n", "");
    char* working = getcwd(nullptr, 0);
    ASSERT_NE(working, nullptr);
    // The buffer from getcwd with a null pointer is allocated for the caller, hence the free that
    // follows.
    EXPECT_EQ(Narrow(ChooseBaseFolder(bare).GetText()), std::string(working) + "/inst");
    free(working);
}

TEST_F(ProgramEntryTest, SecondInstanceSendsItsWordsInOrderAndExitsWithTheOutcome) {
    struct cCase {
        const char* name;
        std::vector<std::string> arguments;
        int32_t answerStatus;
        const char* hold;
        std::vector<std::string> expected;
        int exitCode;
    };
    const std::string work = mFolder / "work";
    MakeTestFolder(work);
    const std::string script = mFolder / "go \"now\".cvs";
    const std::string project = mFolder / "b.cvp";
    ASSERT_TRUE(WriteTestFile(work + "/my project.cvp", "x"));
    ASSERT_TRUE(WriteTestFile(script, "x"));
    ASSERT_TRUE(WriteTestFile(project, "x"));
    // The empty second argument produces no command and no error, so five arguments lead to the
    // opening command and four others.
    const std::vector<std::string> arguments = {"my project.cvp", "", "cmd=cv_clipnew", "Script=" + script, project};
    const std::vector<std::string> expected = {
        "cv_corvana2front", "cv_loadproject \"" + work + "/my project.cvp\"", "cv_clipnew",
        "cv_runscript \"" + (mFolder / "go \\\"now\\\".cvs") + "\"", "cv_loadproject \"" + project + "\""};
    // Replacing the first argument with "--help" removes exactly one command, the one after the
    // opening. The remaining words are still sent, but the exit code becomes 1.
    std::vector<std::string> withoutMissing = expected;
    withoutMissing.erase(withoutMissing.begin() + 1);
    std::vector<std::string> missing = arguments;
    missing[0] = "--help";
    const cCase cases[] = {
        {"started twice without arguments", {}, kAnswerData, "", {"cv_corvana2front"}, 0},
        {"answered", arguments, kAnswerData, "", expected, 0},
        {"refused answers do not stop it", arguments, kAnswerRefused, "", expected, 1},
        {"error answers do not stop it", arguments, kAnswerData, "", expected, 1},
        {"an answer that times out does not stop it", arguments, kAnswerData, "cv_clipnew", expected, 1},
        {"a word naming no file is not sent", missing, kAnswerData, "", withoutMissing, 1},
    };
    for (const cCase& c : cases) {
        // A new link for each case, so that the lock and the socket of one case are given up
        // before the next one acquires them. Acquiring and listening come before the fork, so the
        // child finds a listening first instance at once.
        cInstanceLink first;
        ASSERT_EQ(first.Acquire(GetProductName()), kInstanceFirst);
        ASSERT_TRUE(first.Listen(kDdeServiceName, kDdeTopicName));
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The second instance, started in its own working folder.
            if (chdir(work.c_str()) != 0)
                _exit(90);
            // Only the case that holds back an answer gets the short time-out, since there the
            // child has to give up on "cv_clipnew" and go on with the words after it.
            SetDdeClientTimeOut(c.hold[0] != '\0' ? 300 : 10000);
            // The child leaves through _exit so that it never returns into the test framework and
            // runs no destructors of objects it shares in name with the parent, such as the
            // temporary folder.
            _exit(RunProgramEntry(Words(c.arguments), cFilePath(u"/nonexistent")));
        }
        int status = -1;
        // The answer text is chosen by the case's name: a name containing "error" gets "ERROR -1"
        // for each command after the opening one. Renaming a case can therefore change what it
        // tests.
        const bool errors = std::string(c.name).find("error") != std::string::npos;
        const std::vector<std::string> received =
            ServeUntilChildEnds(first, child, c.answerStatus, status, c.hold, errors ? "ERROR -1" : "ok");
        EXPECT_EQ(received, c.expected) << c.name;
        ASSERT_TRUE(WIFEXITED(status)) << c.name;
        EXPECT_EQ(WEXITSTATUS(status), c.exitCode) << c.name;
    }
}

// The disconnect notification ends a conversation that was working.
TEST_F(ProgramEntryTest, DisconnectNotificationEndsTheConversation) {
    cInstanceLink first;
    ASSERT_EQ(first.Acquire(GetProductName()), kInstanceFirst);
    ASSERT_TRUE(first.Listen(kDdeServiceName, kDdeTopicName));
    first.SetRequestHandler([&](uint64_t id, const std::string& text) { first.Answer(id, {kAnswerData, "ran"}); });
    // DdeClientSend blocks until its answer arrives, so the first instance has to be served on a
    // second thread. That thread looks at the flag after each wait of at most 10 ms.
    std::atomic<bool> stop{false};
    std::thread server([&] {
        while (!stop.load()) {
            std::vector<pollfd> entries;
            for (int descriptor : first.GetPollDescriptors())
                entries.push_back(pollfd{descriptor, POLLIN, 0});
            poll(entries.data(), entries.size(), 10);
            first.Serve();
        }
    });
    ASSERT_TRUE(DdeClientConnect(kDdeServiceName, kDdeTopicName));
    std::string reply;
    EXPECT_EQ(DdeClientSend("cv_nop", &reply), 0);
    EXPECT_EQ(reply, "ran");
    EXPECT_EQ(DdeClientCallback(kDdeClientDisconnected), 0);
    // The result is 1 because no conversation exists any more, although the first instance is
    // still being served and would answer.
    EXPECT_EQ(DdeClientSend("cv_nop", &reply), 1);
    stop.store(true);
    server.join();
}

// Kept outside the test because the hook is a plain function, which cannot capture a test's local
// list.
std::vector<std::string> gSystemWarnings;
int32_t RecordSystemWarning(const cWString& text) {
    gSystemWarnings.push_back(Narrow(text));
    return 1;
}

TEST_F(ProgramEntryTest, WithoutAnAnsweringFirstInstanceItBeepsSaysSoAndExitsWithOne) {
    std::vector<int32_t> beeps;
    cProgramEntrySeams seams;
    // Records the kind instead of sounding, which shows below that the second instance beeps once,
    // with kind 0.
    seams.playFeedbackSound = [&](int32_t kind) { beeps.push_back(kind); };
    seams.runApplication = []() -> int32_t {
        ADD_FAILURE() << "a second instance runs no application";
        return 3;
    };
    SetProgramEntrySeams(seams);
    SetSystemWarningHook(&RecordSystemWarning);
    gSystemWarnings.clear();
    SetDdeClientTimeOut(300); // the time it waits for the lock's holder to listen
    ASSERT_TRUE(WriteTestFile(mFolder / "a.cvp", "x"));
    // The first instance holds the lock but never listens.
    cInstanceLink first;
    // Both instances live in this one process: the lock held by this link also turns away the one
    // that RunProgramEntry tries to take. No fork is needed, so the seams can record into local
    // variables.
    ASSERT_EQ(first.Acquire(GetProductName()), kInstanceFirst);
    EXPECT_EQ(RunProgramEntry(Words({mFolder / "a.cvp", "cmd=cv_nop"}), cFilePath(u"/nonexistent")), 1);
    EXPECT_EQ(beeps, std::vector<int32_t>{0});
    // Two words were given but only one warning is expected: the failure to reach the first
    // instance is reported once, not for each word.
    ASSERT_EQ(gSystemWarnings.size(), 1u);
    EXPECT_NE(gSystemWarnings[0].find("did not listen"), std::string::npos) << gSystemWarnings[0];
    EXPECT_NE(gSystemWarnings[0].find("not handed over"), std::string::npos) << gSystemWarnings[0];
    EXPECT_EQ(DdeClientSend("cv_nop", nullptr), 1); // no conversation is left open

    // Without an installed beep the display's warning beep sounds (the headless one records it).
    cScopedEnv headless(kHeadlessEnvironmentName, "1");
    // Empty seams bring the default beep into play. The environment variable set just before makes
    // the display created for it a headless one, whose record is read below.
    SetProgramEntrySeams(cProgramEntrySeams());
    EXPECT_EQ(RunProgramEntry(Words({}), cFilePath(u"/nonexistent")), 1);
    auto* display = dynamic_cast<cHeadlessDisplay*>(GetDisplayBackend());
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->GetBeeps(), std::vector<int32_t>{kBeepWarning});
    // Takes the display created by the run out of use, so that later tests do not find it
    // installed; the pointer obtained above is not used after this.
    SetDisplayBackend(nullptr);

    // When the lock's holder ends meanwhile, this start becomes the first instance and runs the application.
    SetProgramEntrySeams(seams);
    // Gives up the lock after 100 ms, while RunProgramEntry is still trying again on the main
    // thread. The 5000 ms time-out set below leaves ample room for that, and the application's
    // exit code 5 shows that the start went on as the first instance.
    std::thread ending([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        first.Close();
    });
    SetDdeClientTimeOut(5000);
    cProgramEntrySeams becomesFirst;
    becomesFirst.runApplication = []() -> int32_t { return 5; };
    SetProgramEntrySeams(becomesFirst);
    EXPECT_EQ(RunProgramEntry(Words({}), cFilePath(u"/nonexistent")), 5);
    ending.join();
    // This run went through the first instance's whole entry inside the test process, so its
    // signal handlers and the configuration manager are removed here by hand.
    RemoveQuitSignalHandlers();
    SetSystemWarningHook(nullptr);
    cConfigManager::Destroy();
}

// Words that name no file are reported by the first start too, and left out.
TEST_F(ProgramEntryTest, CommandLineWordsThatNameNothingAreReported) {
    const std::string work = mFolder / "w";
    ASSERT_TRUE(WriteTestFile(work + "/s.tlx", "x"));
    MakeTestFolder(work + "/folder");
    struct cCase {
        const char* word;
        const char* problem; // a part of the message; empty: accepted
    };
    // "sub/../s.tlx" is accepted although there is no folder "sub", because the dots are resolved
    // in the text before the disk is looked at. Only a part of each message is given, so the
    // wording around it may change.
    const cCase cases[] = {
        {"cmd=cv_nop", ""},
        {"s.tlx", ""},
        {"script=./s.tlx", ""},
        {"sub/../s.tlx", ""},
        {"--help", "names no file"},
        {"typo.crvp", "does not exist"},
        {"script=gone.tlx", "names no file"},
        {"script=", "no file name"},
        {"cmd=", "no command"},
        {"folder", "names a folder"},
    };
    for (const cCase& c : cases) {
        const std::string problem = Narrow(CheckCommandLineWord(Wide(c.word), Wide(work)));
        // An accepted word must give an empty text. This has to be checked apart, since a search
        // for an empty part would succeed in every message.
        if (c.problem[0] == '\0') {
            EXPECT_EQ(problem, "") << c.word;
        } else {
            EXPECT_NE(problem.find(c.problem), std::string::npos) << c.word << ": " << problem;
        }
    }
}

TEST_F(ProgramEntryTest, FirstInstanceQueuesItsNamesServesTheHandOverAndQuitsOnSignal) {
    // The installation the first instance finds: a program folder with "data".
    const std::string install = mFolder / "install";
    ASSERT_TRUE(WriteTestFile(install + "/data/readme", "x"));
    const std::string work = mFolder / "start";
    MakeTestFolder(work);
    // This file is never created, yet its name is expected in the queue: the check for missing
    // files applies to the arguments, not to the stored project.
    WriteRegistry("", "project=/stored.cvp\n");
    ASSERT_TRUE(WriteTestFile(work + "/rel/a.cvp", "x"));
    ASSERT_TRUE(WriteTestFile(work + "/s.cvs", "x"));
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(report[0]);
        // Writes straight to the pipe, without a stream's buffer, because the child ends through
        // _exit, which would not flush one.
        auto write_line = [&](const std::string& line) {
            const std::string text = line + "\n";
            (void)!write(report[1], text.data(), text.size());
        };
        cProgramEntrySeams seams;
        seams.queueFileToOpen = [&](const cWString& name) { write_line("open " + Narrow(name)); };
        seams.queueCommand = [&](const cWString& text, std::function<void(const cInstanceAnswer&)> reply) {
            write_line("command " + Narrow(text));
            reply(cInstanceAnswer{kAnswerData, "ran " + Narrow(text)});
        };
        // A plain flag is enough: requestQuit is called while the loop below serves the input
        // source, on the same thread, and not from the signal handler.
        bool quit = false;
        seams.requestQuit = [&] { quit = true; };
        // A stand-in main loop: waits on the hand-over's descriptors until the quit request.
        seams.runApplication = [&]() -> int32_t {
            cInputSource* source = GetHandOverInputSource();
            // A code of its own, so that a missing link or input source cannot be mistaken for the
            // normal exit code 7.
            if (source == nullptr || GetInstanceLink() == nullptr)
                return 91;
            char folder[4096];
            // By now the base folder has replaced the folder the child was started in, which is
            // why relative names have to be made absolute before the application runs.
            write_line(std::string("folder ") + (getcwd(folder, sizeof(folder)) ? folder : "?"));
            // The character set is the user's; numbers keep the C locale.
            write_line(std::string("locale ") + std::setlocale(LC_CTYPE, nullptr) + " " +
                       std::setlocale(LC_NUMERIC, nullptr));
            // Marks the end of the start-up report: the parent reads up to this line and only then
            // connects or sends a signal.
            write_line("ready");
            while (!quit) {
                std::vector<int> descriptors;
                source->GetDescriptors(descriptors);
                std::vector<pollfd> entries;
                for (int descriptor : descriptors)
                    entries.push_back(pollfd{descriptor, POLLIN, 0});
                poll(entries.data(), entries.size(), 10);
                source->Serve();
            }
            return 7;
        };
        SetProgramEntrySeams(seams);
        if (chdir(work.c_str()) != 0)
            _exit(90);
        // Fixes the character set for the child, so that the reported locale does not depend on
        // the machine that runs the test.
        setenv("LC_ALL", "C.UTF-8", 1);
        const int32_t result =
            RunProgramEntry(Words({"rel/a.cvp", "cmd=cv_nop", "script=s.cvs", "--help"}), cFilePath(Wide(install)));
        cConfigManager::Destroy();
        _exit(result);
    }
    // With the parent's own copy of the writing end closed, a child that dies early makes read
    // return 0 instead of leaving the test blocked.
    close(report[1]);
    std::string lines;
    char buffer[256];
    // A read can stop in the middle of a line, so the pieces are collected until the whole "ready"
    // line is there.
    while (lines.find("ready\n") == std::string::npos) {
        const ssize_t count = read(report[0], buffer, sizeof(buffer));
        if (count <= 0)
            break;
        lines.append(buffer, size_t(count));
    }
    // The order is fixed: the stored project first, then the arguments as given. Unlike the
    // hand-over, the queue keeps the "cmd=" and "script=" prefixes and only makes the script's
    // name absolute. "--help" names no file and is absent.
    EXPECT_EQ(lines, "open /stored.cvp\nopen " + work + "/rel/a.cvp\nopen cmd=cv_nop\nopen script=" + work +
                         "/s.cvs\nfolder " + install + "\nlocale C.UTF-8 C\nready\n");

    // A second instance's request reaches the queue and gets its answer back.
    cInstancePaths paths;
    // Works out the same socket path as the child did, from the product name and the private
    // runtime folder that both processes share.
    ASSERT_TRUE(PrepareInstancePaths(GetProductName(), paths));
    cInstanceLinkClient client;
    ASSERT_TRUE(client.Connect(paths.socket, kDdeServiceName, kDdeTopicName));
    cInstanceAnswer answer;
    ASSERT_TRUE(client.Request("cv_getwidth", answer));
    EXPECT_EQ(answer.text, "ran cv_getwidth");
    client.Disconnect();

    // SIGTERM becomes the quit request; the program ends cleanly with the application's exit code and frees the
    // lock.
    kill(child, SIGTERM);
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 7);
    close(report[0]);
    // Acquiring as first instance succeeds only if the ended child really gave the lock up.
    cInstanceLink next;
    EXPECT_EQ(next.Acquire(GetProductName()), kInstanceFirst);
}

TEST_F(ProgramEntryTest, QuitSignalsRaiseAFlagAndWakeTheLoop) {
    struct sigaction before {};
    sigaction(SIGTERM, nullptr, &before);
    struct sigaction hangUpDefault {};
    hangUpDefault.sa_handler = SIG_DFL;
    struct sigaction hangUpBefore {};
    // Sets the hang-up signal to its default first. If the tests themselves were started under
    // nohup, it would be ignored, the installation would leave it so, and the raise in the loop
    // would have no effect. The old state is restored at the end.
    sigaction(SIGHUP, &hangUpDefault, &hangUpBefore);
    ASSERT_TRUE(InstallQuitSignalHandlers());
    const int descriptor = GetQuitSignalDescriptor();
    ASSERT_GE(descriptor, 0);
    EXPECT_FALSE(TakeQuitSignal());
    const int signals[] = {SIGTERM, SIGINT, SIGHUP};
    for (int signal : signals) {
        EXPECT_FALSE(IsQuitSignalPending());
        // A signal raised by a thread for itself is handled before raise returns, so the checks
        // below need no waiting and poll can use a time-out of 0.
        raise(signal);
        raise(signal); // two before a look count once
        pollfd entry{descriptor, POLLIN, 0};
        EXPECT_EQ(poll(&entry, 1, 0), 1);
        // Looking whether one is pending (as a running script does) leaves it for the main loop.
        EXPECT_TRUE(IsQuitSignalPending());
        EXPECT_TRUE(IsQuitSignalPending());
        EXPECT_TRUE(TakeQuitSignal());
        EXPECT_FALSE(TakeQuitSignal());
        EXPECT_FALSE(IsQuitSignalPending());
        // Taking the signal must also empty the descriptor; if it stayed readable, the main loop
        // would wake again and again without anything to do.
        EXPECT_EQ(poll(&entry, 1, 0), 0);
    }
    RemoveQuitSignalHandlers();
    EXPECT_EQ(GetQuitSignalDescriptor(), -1);
    struct sigaction after {};
    sigaction(SIGTERM, nullptr, &after);
    // Removing the handlers has to bring back what was installed before, not simply the default
    // action.
    EXPECT_EQ(after.sa_handler, before.sa_handler);
    sigaction(SIGHUP, nullptr, &after);
    EXPECT_EQ(after.sa_handler, SIG_DFL);

    // Started under nohup, the hang-up stays ignored.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGHUP, &ignore, nullptr);
    ASSERT_TRUE(InstallQuitSignalHandlers());
    raise(SIGHUP);
    EXPECT_FALSE(TakeQuitSignal());
    RemoveQuitSignalHandlers();
    sigaction(SIGHUP, nullptr, &after);
    EXPECT_EQ(after.sa_handler, SIG_IGN);
    sigaction(SIGHUP, &hangUpBefore, nullptr);
}

// A first instance in a child process whose stand-in application reports the program-wide settings, then serves the
// hand-over until the quit request. Returns the child; `report` gets the line it wrote ("" when none came).
pid_t StartReportingFirstInstance(const std::string& install, std::string& report) {
    int pipeEnds[2];
    // Reported in the same way as a failed fork, so the caller's check for a positive process
    // number covers both.
    if (pipe(pipeEnds) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        cProgramEntrySeams seams;
        bool quit = false;
        seams.requestQuit = [&] { quit = true; };
        seams.runApplication = [&]() -> int32_t {
            int32_t x = 0, y = 0;
            GetPopupCentre(x, y);
            const std::string line = "gauge " + std::to_string(IsProgressWindowEnabled()) + " razud " +
                                     std::to_string(GetRazud()) + " popup " + std::to_string(x) + " " +
                                     std::to_string(y) + "\n";
            (void)!write(pipeEnds[1], line.data(), line.size());
            // Closing the writing end here gives the parent its end of file while the child goes
            // on serving. Otherwise the parent would wait for more text and the child for a signal
            // that the parent sends only afterwards.
            close(pipeEnds[1]);
            cInputSource* source = GetHandOverInputSource();
            while (!quit) {
                std::vector<int> descriptors;
                source->GetDescriptors(descriptors);
                std::vector<pollfd> entries;
                for (int descriptor : descriptors)
                    entries.push_back(pollfd{descriptor, POLLIN, 0});
                poll(entries.data(), entries.size(), 10);
                source->Serve();
            }
            return 5;
        };
        SetProgramEntrySeams(seams);
        const int32_t result = RunProgramEntry(cWStringList(), cFilePath(Wide(install)));
        cConfigManager::Destroy();
        _exit(result);
    }
    close(pipeEnds[1]);
    report.clear();
    char buffer[256];
    ssize_t count;
    // Reads until all writing ends are closed, which happens after the report line or when the
    // child ends without one. After a failed fork nothing is read.
    while (child > 0 && (count = read(pipeEnds[0], buffer, sizeof(buffer))) > 0)
        report.append(buffer, size_t(count));
    close(pipeEnds[0]);
    return child;
}

// The start values end up in the program-wide settings that the progress gauges, the savers and the pop-ups read.
TEST_F(ProgramEntryTest, StartValuesReachTheProgramWideSettings) {
    const std::string install = mFolder / "install";
    ASSERT_TRUE(WriteTestFile(install + "/data/readme", "x"));
    struct cCase {
        std::string machine;
        std::string user;
        const char* report;
    };
    // In the second case "gauge=0" switches the progress windows off, while "razud=0" sets its
    // flag because it is stored inverted. The positions come from the user file, the flags from
    // the machine file.
    const cCase cases[] = {
        {"", "", "gauge 1 razud 0 popup 0 0\n"}, // progress windows are on until switched off
        {"gauge=0\nrazud=0\n", "popx=120\npopy=80\n", "gauge 0 razud 1 popup 120 80\n"},
    };
    for (const cCase& c : cases) {
        WriteRegistry(c.machine, c.user);
        std::string report;
        const pid_t child = StartReportingFirstInstance(install, report);
        ASSERT_GT(child, 0);
        EXPECT_EQ(report, c.report) << c.machine << c.user;
        kill(child, SIGTERM);
        int status = -1;
        // Waiting for the end also keeps the cases apart: a child still holding the lock would
        // make the next one a second instance, which runs no application and writes no report.
        ASSERT_EQ(waitpid(child, &status, 0), child);
    }
}

// Closing the terminal ends the program as SIGTERM does: the application finishes (its exit code comes back), the
// socket is removed and the lock freed.
TEST_F(ProgramEntryTest, HangUpEndsTheProgramCleanly) {
    const std::string install = mFolder / "install";
    ASSERT_TRUE(WriteTestFile(install + "/data/readme", "x"));
    std::string report;
    const pid_t child = StartReportingFirstInstance(install, report);
    ASSERT_GT(child, 0);
    // A report proves that the application is running, so the socket must exist from here on;
    // looking for it earlier could come before the child listens.
    ASSERT_FALSE(report.empty());
    cInstancePaths paths;
    ASSERT_TRUE(PrepareInstancePaths(GetProductName(), paths));
    struct stat info {};
    EXPECT_EQ(stat(paths.socket.c_str(), &info), 0);
    kill(child, SIGHUP);
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 5);
    // The path has to be gone as well: a socket file left behind would show that the child ended
    // without finishing its own clean-up.
    EXPECT_NE(stat(paths.socket.c_str(), &info), 0);
    cInstanceLink next;
    EXPECT_EQ(next.Acquire(GetProductName()), kInstanceFirst);
}

} // namespace
} // namespace nProgramEntryTest
