// The built program, started headless in private folders, running the commands and scripts it is given: by a
// second instance ("cmd=" and "script=" arguments, and commands sent over the hand-over channel) and on its own
// command line, after its start-up scripts.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/internal/program_run_test_support.h"
#include "document/document.h"
#include "document/internal/image_store_test_support.h"
#include "document/undo.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "shell/program_entry.h"

namespace {

using nProgramRunTest::InOrder;
using nProgramRunTest::WaitFor;
using nProgramRunTest::cProgramRun;
using nProgramRunTest::cProgramRunTest;
using nProgramRunTest::kPatience;
namespace fs = std::filesystem;
using cRun = cProgramRun;

class ProgramCommands : public cProgramRunTest {
protected:
    std::unique_ptr<cRun> Start(std::vector<std::string> arguments = {}) {
        arguments.insert(arguments.begin(), mProgram);
        return cProgramRunTest::Start(std::move(arguments), Environment());
    }

    // Starts the first instance and waits until it has printed its version line.
    std::unique_ptr<cRun> StartFirst(std::vector<std::string> arguments = {}) {
        auto run = Start(std::move(arguments));
        EXPECT_TRUE(WaitFor([&] { return run->Out().find("LINUX64") != std::string::npos; }, kPatience))
            << "out: " << run->Out() << "\nerr: " << run->Err();
        return run;
    }

    // A script that prints a marker, and the answers of a command that succeeds and of one that fails (no such layer).
    std::string Script(const std::string& name, const std::string& marker) {
        const std::string path = mBase + "/scripts/" + name;
        EXPECT_TRUE(WriteTestFile(path, "print \"" + marker +
                                            "\"\n"
                                            "cv_undo\n"
                                            "print \"" +
                                            marker +
                                            " built:\" result\n"
                                            "cv_layerkill 999999\n"
                                            "print \"" +
                                            marker + " failed:\" result\n"));
        return path;
    }

    // A project saved by this process and closed again; returns its identifier's text.
    static std::string SaveProject(const std::string& path) {
        cScopedDiskMap diskMap;
        EXPECT_TRUE(diskMap.IsOpen());
        auto* document = new cStoryboard(40, 24, 24.0, 1.0, 0, 0, false);
        document->SetFilePath(cFilePath(Wide(path)));
        document->Activate();
        EXPECT_EQ(document->WriteFile(), 0);
        const std::string id = Narrow(document->GetUniqueId().ToText());
        delete document;
        FreeAllUndoRecords();
        return id;
    }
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
            {"[cv_undo][cv_layerkill 999999]", 0, "[0][ERROR -1]"}, // a command that fails says so clearly
            {"cv_cmd [cv_redo][cv_nop]", 0, "[[0][]]"}, // the nested list brackets cv_cmd's answer
            {"[cv_undoopenstack]", 0, "[]"},
            {"cv_nosuchcommand 1", 1, ""}, // a request whose command is unknown is refused
            {"[cv_layerinvert]", 0, "[]"}, // the program's action runs (without a selection it changes nothing)
            // The drawing commands paint the start-up document's layer with the current brush and set its mode.
            {"[cv_line 1 1 30 30][cv_writepixel 2 2 255 0 0 255][cv_setdrawmode hue][cv_getdrawmode]", 0,
             "[][][color][colorize]"},
            // The pixel just written reads back; the shape chosen at start-up is the freehand line.
            {"[cv_getpixel 2 2][cv_getpixellayer front 2 2][cv_getactiveshape]", 0,
             "[255 0 0 255][none][freehandline]"},
        };
        for (const cCase& c : cases) {
            std::string reply;
            EXPECT_EQ(DdeClientSend(c.command, &reply), c.code) << c.command;
            EXPECT_EQ(reply, c.answer) << c.command;
        }
        // About 7 KB of nested cv_cmd: refused at the nesting bound, and the first instance stays up.
        std::string deep;
        for (int i = 0; i < 1000; ++i)
            deep += "cv_cmd ";
        std::string reply;
        EXPECT_EQ(DdeClientSend((deep + "cv_undo").c_str(), &reply), 0);
        EXPECT_EQ(reply, "ERROR -1");
        const std::string run = Narrow(QuoteCommandName(Wide(Script("sent.tlx", "sent script"))));
        EXPECT_EQ(DdeClientSend(("cv_runscript " + run).c_str(), nullptr), 0);
        // A tab inside a quoted name is part of the name.
        const std::string tabbed = Narrow(QuoteCommandName(Wide(Script("t\tx.tlx", "tabbed script"))));
        EXPECT_EQ(DdeClientSend(("cv_runscript " + tabbed).c_str(), nullptr), 0);
        DdeClientDisconnect();
    }

    // A second start hands its arguments over and ends.
    const std::string script = Script("argument.tlx", "argument script");
    const std::string command = Script("command.tlx", "command script");
    auto second = Start({"cmd=cv_runscript " + command, "script=" + script});
    EXPECT_EQ(second->WaitForExit(kPatience), 0) << second->Err();

    EXPECT_TRUE(WaitFor(
        [&] {
            return InOrder(first->Err(),
                           {"sent script", "sent script built: 0", "sent script failed: ERROR -1",
                            "tabbed script built: 0", "command script built: 0", "command script failed: ERROR -1",
                            "argument script built: 0", "argument script failed: ERROR -1"});
        },
        kPatience))
        << first->Err();
    EXPECT_EQ(first->Stop(), 0) << first->Err();
}

TEST_F(ProgramCommands, ProjectsOpenByHandOver) {
    const std::string path = mBase + "/projects/scene one.crvp";
    fs::create_directories(mBase + "/projects");
    const std::string id = SaveProject(path);
    ASSERT_EQ(id.size(), 36u);
    auto first = StartFirst();

    // A second start names the project: the first instance opens it.
    auto second = Start({path});
    EXPECT_EQ(second->WaitForExit(kPatience), 0) << second->Err();
    {
        cScopedEnv runtime("XDG_RUNTIME_DIR", mRuntime.c_str());
        SetDdeClientTimeOut(60000);
        ASSERT_TRUE(DdeClientConnect(kDdeServiceName, kDdeTopicName));
        // Asked again, the open document answers with its identifier.
        const std::string command = "cv_loadproject " + Narrow(QuoteCommandName(Wide(path)));
        std::string reply;
        EXPECT_EQ(DdeClientSend(command.c_str(), &reply), 0);
        EXPECT_EQ(reply, id);
        EXPECT_EQ(DdeClientSend(("[" + command + " silent on][cv_loadproject]").c_str(), &reply), 0);
        EXPECT_EQ(reply, "[" + id + "][ERROR -1]");
        EXPECT_EQ(DdeClientSend("cv_loadproject \"/no/such/project.crvp\" silent on", &reply), 0);
        EXPECT_EQ(reply, "-1");
        DdeClientDisconnect();
    }
    EXPECT_EQ(first->Stop(), 0) << first->Err();
}

TEST_F(ProgramCommands, TheCommandLineIsOpenedBeforeTheStartupScriptRuns) {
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
            return InOrder(run->Err(), {"command line failed: ERROR -1", "script argument failed: ERROR -1",
                                        "named script failed: ERROR -1", "startup ran"});
        },
        kPatience))
        << run->Err();
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
