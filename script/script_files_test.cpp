#include "script/script_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "config/config_manager.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "script/command_dispatcher.h"
#include "script/command_shared.h"
#include "script/command_table.h"
#include "script/tolvex.h"

namespace {

namespace fs = std::filesystem;

// The arguments of every run of the test command, in order.
std::vector<std::string> gRuns;

void Record(cCommandContext&, const cWString& arguments) {
    gRuns.push_back(Narrow(arguments));
}

void QuietWarning(const cWString&, const cWString&) {}

// An installation and a configuration set in a temporary folder, with the manager using them; a test command that
// scripts call records its runs.
class ScriptFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(mFolder.Path().empty());
        mInstall = mFolder / "install";
        ASSERT_TRUE(WriteTestFile(mInstall + "/Default Config/config.ini", "[Main]\n"));
        fs::create_directories(mFolder / "root");
        cConfigManager::Get()->Initialise(PathOf(mInstall), Wide(mFolder / "root"));
        mSet = Narrow(cConfigManager::Get()->GetSetFolder().GetText());
        ASSERT_FALSE(mSet.empty());
        gRuns.clear();
        mSaved = SetCommandHandler("cv_warn", Record);
        nBase::nUserInteraction::SetWarningHook(QuietWarning);
    }
    void TearDown() override {
        SetCommandHandler("cv_warn", mSaved);
        SetScriptToolSeams({});
        StopScriptCallbackTool();
        nBase::nUserInteraction::SetWarningHook(nullptr);
        cConfigManager::Destroy();
    }
    std::string Write(const std::string& path, const std::string& text) {
        EXPECT_TRUE(WriteTestFile(path, text)) << path;
        return path;
    }

    cTempFolder mFolder;
    std::string mInstall;
    std::string mSet;
    tCommandHandler mSaved = nullptr;
};

TEST_F(ScriptFiles, TheParamLineGivesTheCanvasKind) {
    const std::string fifty = [] {
        std::string lines;
        for (int i = 0; i < 50; ++i)
            lines += "a = 1\n";
        return lines;
    }();
    struct cCase {
        const char* name;
        std::string text;
        int32_t kind;
    };
    const cCase cases[] = {
        {"empty.tlx", "", 0},
        {"rect.tlx", "param rect\n", 4},
        {"point.tlx", "  #PARAM Points\n", 1}, // a word beginning with "poin"
        {"single.tlx", "//param single\n", 1},
        {"draw.tlx", "x=1\nparam Draw\n", 2},
        {"continue.tlx", "param continue\n", 2},
        {"freehand.tlx", "\tparam freehand\n", 2},
        {"line.tlx", "param line\n", 3},
        {"circle.tlx", "param circle\n", 5},
        {"none.tlx", "param none\nparam rect\n", 0}, // only the first param line counts
        {"three.tlx", "param 3\n", 3},
        {"big.tlx", "param 17 x\n", 17},
        {"word.tlx", "param pixel\n", 0},
        {"late.tlx", fifty + "param rect\n", 0}, // after fifty other lines it is not seen
        {"in_time.tlx", fifty.substr(6) + "param rect\n", 4},
        {"long.tlx", std::string(60000, 'x') + "\nparam line\n", 0}, // a long line counts as several
        {"script.TLX", "param rect\n", 4},
        {"script.txt", "param rect\n", 0},             // only scripts have a kind
        {"marked.tlx", "\xEF\xBB\xBFparam rect\n", 4}, // a UTF-8 byte-order mark before the first line
    };
    for (const cCase& c : cases) {
        const cFilePath path = PathOf(Write(mFolder / c.name, c.text));
        EXPECT_EQ(GetScriptParamKind(path), c.kind) << c.name;
    }
    EXPECT_EQ(GetScriptParamKind(PathOf(mFolder / "missing.tlx")), 0);
}

TEST_F(ScriptFiles, ScriptsAreFoundInTheTolvexFolders) {
    const std::string setA = Write(mSet + "/tolvex/a.tlx", "");
    const std::string setB = Write(mSet + "/tolvex/sub/b.tlx", "");
    Write(mInstall + "/tolvex/a.tlx", "");
    const std::string installC = Write(mInstall + "/tolvex/deep/c.tlx", "");
    Write(mSet + "/secret.tlx", "");
    const std::string absolute = Write(mFolder / "elsewhere/d.tlx", "");

    struct cCase {
        std::string name;
        std::string found; // empty: the name comes back unchanged
    };
    const cCase cases[] = {
        {"a.tlx", setA},                                       // the configuration set's folder comes first
        {"other/sub/b.tlx", setB},                             // then the name with more and more of its folders
        {"sub/b.tlx", setB},       {"deep/c.tlx", installC},   // then the installation's folder
        {"missing.tlx", ""},       {"x/../../secret.tlx", ""}, // no lookup ever leaves the folder
        {"../secret.tlx", ""},     {absolute, absolute},       // a path that exists is used as it stands
    };
    for (const cCase& c : cases) {
        const cFilePath path = PathOf(c.name);
        const cFilePath located = LocateScriptFile(path);
        EXPECT_EQ(Narrow(located.GetText()), c.found.empty() ? Narrow(path.GetText()) : c.found) << c.name;
    }
}

TEST_F(ScriptFiles, OnlyTlxScriptsRun) {
    Write(mSet + "/tolvex/run.tlx", "cv_warn 7\n");
    RunScriptFile(PathOf("run.tlx"));
    EXPECT_EQ(gRuns, std::vector<std::string>{"7"});

    // Any other file is never handed to the desktop to be started or opened.
    const std::string marker = mFolder / "started";
    const std::string program = Write(mFolder / "program.sh", "#!/bin/sh\ntouch '" + marker + "'\n");
    fs::permissions(program, fs::perms::owner_all);
    RunScriptFile(PathOf(program));
    RunScriptNow(PathOf(program), cWString(u"x"), false);
    EXPECT_FALSE(fs::exists(marker));

    // Names that climb out of the folders are refused, even where the file exists.
    Write(mFolder / "outside.tlx", "cv_warn 8\n");
    RunScriptFile(PathOf(mSet + "/../outside.tlx"));
    RunScriptFile(PathOf("nowhere.tlx"));
    EXPECT_EQ(gRuns.size(), 1u);
}

// The tool framework as the tests see it: which kind was started, and the pointer shapes set.
struct cToolLog {
    std::vector<int32_t> started;
    std::vector<int32_t> shapes;
    std::vector<int32_t> feedback;
    bool current = false;
};
cToolLog gTool;

void InstallToolSeams() {
    gTool = cToolLog();
    cScriptToolSeams seams;
    seams.startCallbackTool = [](int32_t kind) {
        gTool.started.push_back(kind);
        gTool.current = true;
        return true;
    };
    seams.endCallbackTool = [] {
        if (gTool.current) {
            gTool.current = false;
            EndScriptGesture();
        }
    };
    seams.isCallbackToolCurrent = [] { return gTool.current; };
    seams.setCursorShape = [](int32_t shape) {
        const int32_t before = gTool.shapes.empty() ? 1 : gTool.shapes.back();
        gTool.shapes.push_back(shape);
        return before;
    };
    seams.removeGestureFeedback = [](int32_t kind) { gTool.feedback.push_back(kind); };
    SetScriptToolSeams(seams);
}

TEST_F(ScriptFiles, CanvasScriptsAreArmedAndStopped) {
    const std::string script = Write(mSet + "/tolvex/box.tlx", "param rect\ncv_warn 1\n");

    // Without the tool framework a canvas script can be neither armed nor run.
    RunScriptFile(PathOf("box.tlx"));
    EXPECT_EQ(GetScriptCallbackKind(), -1);
    EXPECT_TRUE(gRuns.empty());

    InstallToolSeams();
    RunScriptFile(PathOf("box.tlx"));
    EXPECT_EQ(GetScriptCallbackKind(), kScriptRectangle);
    EXPECT_EQ(Narrow(GetScriptCallbackPath().GetText()), script);
    EXPECT_EQ(gTool.started, std::vector<int32_t>{4});
    EXPECT_EQ(gTool.shapes, std::vector<int32_t>{2});
    EXPECT_TRUE(gRuns.empty()); // it waits for a gesture

    // A gesture runs it; the tool is still current, so it is not armed a second time.
    RunScriptNow(GetScriptCallbackPath(), cWString(u"Rectangle 1 2 3 4 1"), true);
    EXPECT_EQ(gRuns.size(), 1u);
    EXPECT_EQ(gTool.started.size(), 1u);

    // A command that selected another tool ended the callback tool (which calls its end callback): the next run
    // arms the script again.
    gTool.current = false;
    EndScriptGesture();
    EXPECT_EQ(gTool.shapes.back(), 1);
    RunScriptNow(GetScriptCallbackPath(), cWString(u"Rectangle 1 2 3 4 1"), true);
    EXPECT_EQ(gTool.started, (std::vector<int32_t>{4, 4}));

    // cv_selectshapetool stops it: the feedback is removed and the pointer shape restored.
    EXPECT_EQ(std::u16string(RunCommandToString(cWString(u"[cv_selectshapetool]")).View()), u"[]");
    EXPECT_EQ(GetScriptCallbackKind(), -1);
    EXPECT_FALSE(gTool.current);
    EXPECT_EQ(gTool.feedback, (std::vector<int32_t>{4, 4}));
    EXPECT_EQ(gTool.shapes.back(), 1);
    // After the stop a run from the canvas does not arm it again.
    RunScriptNow(GetScriptCallbackPath(), cWString(), true);
    EXPECT_EQ(gTool.started.size(), 2u);
}

TEST_F(ScriptFiles, StartupScriptsRunFromTheSetAndBothStartupFolders) {
    Write(mSet + "/startup.tlx", "cv_warn 1\n");
    Write(mInstall + "/Tolvex/startup/a.tlx", "cv_warn 2\n");
    Write(mInstall + "/Tolvex/startup/b.TLX", "cv_warn 2\n");
    Write(mInstall + "/Tolvex/startup/notes.txt", "cv_warn 9\n");
    Write(mSet + "/Tolvex/startup/a.tlx", "cv_warn 3\n"); // the same name in the other folder runs too
    RunStartupScripts();
    EXPECT_EQ(gRuns, (std::vector<std::string>{"1", "2", "2", "3"}));
}

TEST_F(ScriptFiles, IncludesAreCollectedOnceAndStayInTheScriptsFolder) {
    const std::string main = Write(mFolder / "scripts/main.tlx", "include inc1.tlx\n"
                                                                 "  #INCLUDE \"sub dir/inc2.tlx\"\n"
                                                                 "include inc1.tlx\n"
                                                                 "include ../outside.tlx\n"
                                                                 "include /etc/abs.tlx\n"
                                                                 "include\n"
                                                                 "x = 1\n");
    Write(mFolder / "scripts/inc1.tlx", "include main.tlx\n");
    Write(mFolder / "scripts/sub dir/inc2.tlx", "include deeper.tlx\n");
    Write(mFolder / "outside.tlx", "include secret.tlx\n");
    cWStringList names;
    names.Append(cWString(u"kept.tlx"));
    CollectScriptIncludes(PathOf(main), names);
    std::vector<std::string> collected;
    for (int32_t i = 0; i < names.Count(); ++i)
        collected.push_back(Narrow(names[i]));
    EXPECT_EQ(collected,
              (std::vector<std::string>{"kept.tlx", "inc1.tlx", "main.tlx", "sub dir/inc2.tlx", "deeper.tlx"}));

    cWStringList none;
    CollectScriptIncludes(PathOf(mFolder / "scripts/missing.tlx"), none);
    EXPECT_EQ(none.Count(), 0);

    // A UTF-8 byte-order mark before the first line does not hide its include.
    const std::string marked = Write(mFolder / "scripts/marked.tlx", "\xEF\xBB\xBFinclude inc1.tlx\n");
    cWStringList first;
    CollectScriptIncludes(PathOf(marked), first);
    ASSERT_GE(first.Count(), 1);
    EXPECT_EQ(Narrow(first[0]), "inc1.tlx");
}

std::vector<std::string> gScriptFileWarnings;
void KeepWarning(const cWString& message, const cWString&) {
    gScriptFileWarnings.push_back(Narrow(message));
}

TEST_F(ScriptFiles, AScriptThatRunsItselfStopsAtTheNestingLimit) {
    const std::string path = mFolder / "self.tlx";
    Write(path, "cv_warn level\ncv_runscript \"" + path + "\"\ncv_warn back\n");
    gScriptFileWarnings.clear();
    nBase::nUserInteraction::SetWarningHook(KeepWarning);
    RunScriptFile(PathOf(path));
    const size_t depth = size_t(GetScriptLimits().maxScriptDepth);
    ASSERT_EQ(gRuns.size(), 2 * depth);
    EXPECT_EQ(std::count(gRuns.begin(), gRuns.end(), "level"), std::ptrdiff_t(depth));
    EXPECT_EQ(gRuns.back(), "back"); // every level goes on after the refused one
    EXPECT_EQ(gScriptFileWarnings, std::vector<std::string>{"ERROR: too many nested scripts. : " + path});
}

TEST_F(ScriptFiles, ScriptFileNamesResolveAgainstTheSearchFolders) {
    const std::string inTolvex = Write(mInstall + "/tolvex/tool.tlx", "");
    const std::string inData = Write(mInstall + "/data/sub/data.txt", "");
    Write(mFolder / "secret.txt", "");
    const std::string absolute = Write(mFolder / "any where/abs.txt", "");
    struct cCase {
        std::u16string text;
        std::string expected;
    };
    // A name that does not begin with "/" stands in the working folder, not in the root folder.
    const std::string here = std::filesystem::current_path().string();
    const cCase cases[] = {
        {u"tool.tlx", inTolvex},
        {u"other\\sub\\data.txt", inData}, // back slashes separate as slashes do
        {Wide(absolute).Text(), absolute},
        {u"\"" + std::u16string(Wide(absolute).View()) + u"\"", here + "/ " + absolute + " "}, // quotes become blanks
        {u"missing.txt", here + "/missing.txt"},                     // found nowhere: as written
        {u"data/../../secret.txt", here + "/data/../../secret.txt"}, // never looked up
    };
    for (const cCase& c : cases) {
        const cFilePath path = ResolveScriptFilePath(cWString(c.text.c_str()));
        EXPECT_EQ(Narrow(path.GetText()), c.expected) << Narrow(cWString(c.text.c_str()));
    }
}

} // namespace
