// The built program's whole run, headless and on a private X server: every phase in order, a second instance
// answered while it runs, the end on SIGTERM and SIGINT, and on the X server by closing the window, with exit code 0
// and the settings saved, and the settings of one run seen by the next.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/internal/program_run_test_support.h"
#include "app/internal/xvfb_program_test_support.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/wide_string.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/xvfb_server.h"
#include "shell/program_entry.h"

namespace {

using namespace nProgramRunTest;

const std::vector<std::string> kAllPhases = {"phase: initialisation", "phase: configuration", "phase: main loop",
                                             "phase: share users", "phase: finish"};

class ProgramRun : public cProgramRunTest {
protected:
    // The run's environment with the phase record on; with a display name, on that display instead of headless.
    std::vector<std::string> RunEnvironment(const std::string& display) const {
        std::vector<std::string> environment = Environment();
        environment.push_back("CORVANA_PHASE_LOG=1");
        if (!display.empty()) {
            environment.erase(std::remove(environment.begin(), environment.end(), std::string("CORVANA_HEADLESS=1")),
                              environment.end());
            environment.push_back("DISPLAY=" + display);
        }
        return environment;
    }

    // Starts the program and waits until its main loop runs.
    std::unique_ptr<cProgramRun> StartRunning(const std::string& display) {
        auto run = Start({mProgram}, RunEnvironment(display));
        EXPECT_TRUE(WaitFor([&] { return run->Out().find("phase: main loop") != std::string::npos; }, kPatience))
            << "out: " << run->Out() << "\nerr: " << run->Err();
        return run;
    }

    // A command sent as a second instance sends it, and its answer ("" when refused or unanswered).
    std::string HandOver(const char* command) {
        cScopedEnv runtime("XDG_RUNTIME_DIR", mRuntime.c_str());
        SetDdeClientTimeOut(60000);
        std::string reply;
        if (DdeClientConnect(kDdeServiceName, kDdeTopicName))
            DdeClientSend(command, &reply);
        DdeClientDisconnect();
        return reply;
    }

    cWString ReadSetting(const char16_t* section, const char16_t* key) const {
        cConfigFile config(cFilePath(MultiByteToWString(ConfigSetFile().c_str(), 0)));
        return config.HasKey(section, key) ? config.GetValue(section, key) : cWString(u"<missing>");
    }
};

// Asks every mapped top-level window of the server to close, as a window manager's close button does (the
// WM_DELETE_WINDOW message); false when no window was found.
bool CloseTopWindows(const std::string& display) {
    Display* peer = XOpenDisplay(display.c_str());
    if (peer == nullptr)
        return false;
    ::Window root = DefaultRootWindow(peer), parent = 0, *children = nullptr;
    unsigned count = 0;
    bool sent = false;
    if (XQueryTree(peer, root, &root, &parent, &children, &count) != 0) {
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(peer, children[i], &attributes) == 0 || attributes.map_state != IsViewable)
                continue;
            sent = nXvfbProgramTest::SendCloseRequest(peer, children[i]) || sent;
        }
        if (children != nullptr)
            XFree(children);
    }
    XSync(peer, False);
    XCloseDisplay(peer);
    return sent;
}

TEST_F(ProgramRun, EveryStartGoesThroughThePhasesAnswersAndEnds) {
    cXvfbServer server;
    const bool haveX = server.Start("1280x1024x24");
    struct cCase {
        const char* name;
        bool onX;
        int signal;
    };
    const cCase cases[] = {
        {"headless, SIGTERM", false, SIGTERM}, {"headless, SIGINT", false, SIGINT},
        {"X server, SIGTERM", true, SIGTERM},  {"X server, SIGINT", true, SIGINT},
        {"X server, window closed", true, 0},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.onX && !haveX)
            continue; // Xvfb is not installed: the headless cases still run
        std::error_code ignored;
        std::filesystem::remove(ConfigSetFile(), ignored);
        auto run = StartRunning(c.onX ? server.DisplayName() : std::string());
        // A command that answers without a message (on a display a message waits for the user).
        EXPECT_EQ(HandOver("[cv_undoopenstack]"), "[]");
        // The spare page exchange runs on the start-up document's current image.
        EXPECT_EQ(HandOver("[cv_swap]"), "[]");
        if (c.signal != 0)
            ASSERT_EQ(kill(run->Pid(), c.signal), 0);
        else
            ASSERT_TRUE(CloseTopWindows(server.DisplayName()));
        EXPECT_EQ(run->WaitForExit(kPatience), 0) << run->Err();
        EXPECT_TRUE(InOrder(run->Out(), kAllPhases)) << run->Out();
        // The finish phase saved the settings of the run.
        EXPECT_EQ(ReadSetting(u"sharemanager", u"shareuserscount"), cWString(u"0"));
        // The start-up document has no file: the next start has no last project to open (an empty value is not
        // stored).
        const cWString last = ReadSetting(u"Startup", u"LastProject");
        EXPECT_TRUE(last.IsEmpty() || last == cWString(u"<missing>")) << cNarrowText(last).Data();
    }
    if (!haveX)
        GTEST_SKIP() << "Xvfb is not available: only the headless starts ran";
}

// Counts in the settings and in the start-up template are clipped to the entries their files hold: each of these
// held the start for hours (two billion elements of a kept panel, palettes, template layers each made by a walk of
// the list), and the start did not answer SIGTERM meanwhile.
TEST_F(ProgramRun, CountsTheSettingsAndTheStartUpTemplateAnnounceDoNotHoldTheStart) {
    const std::string templates = mConfigHome + "/crv studio 11/default/templates";
    std::filesystem::create_directories(templates);
    ASSERT_TRUE(WriteTestFile(templates + "/huge", "[project]\nwidth=64\nheight=48\nlayercount=2000000000\n"
                                                   "[layer0]\nname=Ink\n"));
    const struct {
        const char* name;
        const char* settings;
    } cases[] = {
        {"a kept panel's elements",
         "[ToolBoxList]\ncount=1\n00_name=Kept\n00_count=2000000000\n000_type=1\n000_count=2147483647\n"},
        {"palettes", "[ColorPicker]\nNumPalette=2000000000\nP0 Name=warm\n"},
        {"the start-up template's layers", "[Startup]\nMode=2\nTemplate=huge\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteTestFile(ConfigSetFile(), c.settings));
        const auto start = std::chrono::steady_clock::now();
        auto run = StartRunning(std::string());
        ASSERT_EQ(kill(run->Pid(), SIGTERM), 0);
        EXPECT_EQ(run->WaitForExit(kPatience), 0) << run->Err();
        // A start under the sanitizers takes seconds; each of these took hours.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
    }
}

// The start-up template's page size and frame rate are checked as the page defaults are: each value that is none is
// named with the template, and the project opens with the template's default in its place and what was intact.
TEST_F(ProgramRun, AStartUpTemplatesUnusableSizeOrRateIsNamedAndItsDefaultUsed) {
    const std::string templates = mConfigHome + "/crv studio 11/default/templates";
    std::filesystem::create_directories(templates);
    const struct {
        const char* name;
        const char* project;
        std::vector<std::string> named;
        const char* info;
    } cases[] = {
        {"a side beyond the largest page", "width=2147483647\nheight=48\nframerate=12\n",
         {"\"2147483647\" of \"width\" in [project] of template \"bad\" is no page size (1 to 32000 pixels): 1920 is "
          "used instead."},
         "1920 48 1.000000 12.000000"},
        {"a negative side and an endless rate", "width=64\nheight=-100\nframerate=1e308\n",
         {"\"-100\" of \"height\" in [project] of template \"bad\" is no page size (1 to 32000 pixels): 1080 is used "
          "instead.",
          "\"1e308\" of \"framerate\" in [project] of template \"bad\" is no frame rate (a positive number up to 200): "
          "24 is used instead."},
         "64 1080 1.000000 24.000000"},
        {"a negative rate", "width=64\nheight=48\nframerate=-5\n",
         {"\"-5\" of \"framerate\" in [project] of template \"bad\" is no frame rate"}, "64 48 1.000000 24.000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteTestFile(templates + "/bad", std::string("[project]\n") + c.project));
        ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Startup]\nMode=2\nTemplate=bad\n"));
        auto run = StartRunning(std::string());
        const std::string info = HandOver("[cv_projectinfo]");
        EXPECT_EQ(run->Stop(), 0) << run->Err();
        EXPECT_NE(info.find(c.info), std::string::npos) << info;
        for (const std::string& message : c.named)
            EXPECT_NE(run->Err().find(message), std::string::npos) << run->Err();
    }
}

// The configuration set's file with one extreme number in every key that holds a number: a run starts, reaches its
// main loop and ends on SIGTERM with every one of them, without a crash or a sanitizer report (a frame rate of
// 10^308 overflowed the timeline ruler, a page ratio of 10^-300 the window's size). The ends of the integers and
// beyond them are among the numbers: window places and sizes at 2^31 - 1 overflowed the tools panel's, the bigger
// text window's and the opacity editor's test against the screen's edge, level percentages the light table panel's
// sliders, and counts of two billion held the start in the flips and the colour checker's presets.
TEST_F(ProgramRun, EveryNumberOfTheSettingsMayBeExtreme) {
    RunOnce();
    struct cKey {
        cWString section, key;
    };
    const std::string text = ReadTestFile(ConfigSetFile());
    // The sections and keys as the file lists them: "[name]" lines, then "key=value" lines.
    std::vector<cKey> numeric;
    std::string section;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            continue;
        }
        const size_t equals = line.find('=');
        if (equals == std::string::npos || equals == 0)
            continue;
        const std::string value = line.substr(equals + 1);
        if (!value.empty() && value.find_first_not_of("0123456789.-+e ") == std::string::npos)
            numeric.push_back({MultiByteToWString(section.c_str(), 1),
                               MultiByteToWString(line.substr(0, equals).c_str(), 1)});
    }
    ASSERT_GT(numeric.size(), 20u);
    for (const char* number : {"nan", "inf", "-inf", "1e308", "-1e308", "1e-300", "0", "-1", "-0", "2147483647",
                               "-2147483647", "2147483648", "-2147483648", "9223372036854775808", "2000000000"}) {
        SCOPED_TRACE(number);
        {
            cConfigFile config(cFilePath(MultiByteToWString(ConfigSetFile().c_str(), 0)));
            for (const cKey& k : numeric)
                config.SetString(k.section, k.key, number);
            ASSERT_EQ(config.Save(), 0);
        }
        const auto start = std::chrono::steady_clock::now();
        auto run = StartRunning(std::string());
        ASSERT_EQ(kill(run->Pid(), SIGTERM), 0);
        EXPECT_EQ(run->WaitForExit(kPatience), 0) << run->Err();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
        // The next start begins from the settings this one kept.
        std::error_code ignored;
        std::filesystem::remove(ConfigSetFile(), ignored);
        RunOnce();
    }
}

// Windows the settings show at start, placed and sized by keys at the ends of the integers, at the largest interface
// scale: each place is held to the screen where it is read (the path manager's, scaled, overflowed as it opened).
TEST_F(ProgramRun, WindowsShownAtStartFromPlacesAtTheEndsOfTheIntegersOpenOnTheScreen) {
    std::string settings = "[AITools]\nResolutionScaling=3\n";
    for (const char* section :
         {"PixelTracker", "PathManager", "StrokeRecorder", "GlobalFilters", "VideoIn", "VideoOut", "Gradient"})
        settings += std::string("[") + section +
                    "]\nDisplay=ON\nWIN_X=2147483647\nWIN_Y=-2147483648\n";
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), settings));
    auto run = StartRunning(std::string());
    ASSERT_EQ(kill(run->Pid(), SIGTERM), 0);
    EXPECT_EQ(run->WaitForExit(kPatience), 0) << run->Err();
}

// The tools' kept presets with an opacity at the ends of the int range: a start read them into the brushes' opacity
// tables unheld, and the table's product overflowed.
TEST_F(ProgramRun, ToolPresetsWithFarOpacitiesStart) {
    RunOnce();
    const std::string text = ReadTestFile(ConfigSetFile());
    std::vector<std::string> sections;
    std::string section;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() > 2 && line.front() == '[' && line.back() == ']')
            section = line.substr(1, line.size() - 2);
        else if (line.rfind("opacity=", 0) == 0 && section.rfind("tooltype ", 0) == 0)
            sections.push_back(section);
    }
    ASSERT_FALSE(sections.empty());
    for (const char* number : {"2147483647", "-2147483648"}) {
        SCOPED_TRACE(number);
        {
            cConfigFile config(cFilePath(MultiByteToWString(ConfigSetFile().c_str(), 0)));
            for (const std::string& name : sections)
                config.SetString(MultiByteToWString(name.c_str(), 1), u"opacity", number);
            ASSERT_EQ(config.Save(), 0);
        }
        auto run = StartRunning(std::string());
        ASSERT_EQ(kill(run->Pid(), SIGTERM), 0);
        EXPECT_EQ(run->WaitForExit(kPatience), 0) << run->Err();
    }
}

TEST_F(ProgramRun, AQuitSignalEndsAStartUpScriptThatLoopsAndTheRunSavesItsSettings) {
    RunOnce();
    {
        // The finish phase writes this key again: its absence shows whether the run saved.
        cConfigFile config(cFilePath(MultiByteToWString(ConfigSetFile().c_str(), 0)));
        config.RemoveKey(u"sharemanager", u"shareuserscount");
        ASSERT_EQ(config.Save(), 0);
    }
    const std::string script = mConfigHome + "/crv studio 11/default/startup.tlx";
    // A script that loops (stopped as by the user), and one that waits for a mouse button nobody can press (answered
    // at once without a screen: the run then waits for the signal as any other).
    struct cCase {
        int signal;
        const char* body;
        bool userBreak;
    };
    const cCase cases[] = {{SIGTERM, "while 1\nend\n", true},
                           {SIGINT, "while 1\nend\n", true},
                           {SIGTERM, "cv_waitbutton\n", false}};
    for (const cCase& c : cases) {
        const int signal = c.signal;
        SCOPED_TRACE(std::string(signal == SIGTERM ? "SIGTERM, " : "SIGINT, ") + c.body);
        WriteTestFile(script, std::string("print \"looping\"\n") + c.body);
        auto run = Start({mProgram}, RunEnvironment(std::string()));
        ASSERT_TRUE(WaitFor([&] { return run->Err().find("looping") != std::string::npos; }, kPatience))
            << "out: " << run->Out() << "\nerr: " << run->Err();
        ASSERT_EQ(kill(run->Pid(), signal), 0);
        EXPECT_EQ(run->WaitForExit(kPatience), 0) << run->Err();
        EXPECT_EQ(run->Err().find("User break.") != std::string::npos, c.userBreak) << run->Err();
        EXPECT_TRUE(InOrder(run->Out(), kAllPhases)) << run->Out();
        EXPECT_EQ(ReadSetting(u"sharemanager", u"shareuserscount"), cWString(u"0"));
        cConfigFile config(cFilePath(MultiByteToWString(ConfigSetFile().c_str(), 0)));
        config.RemoveKey(u"sharemanager", u"shareuserscount");
        ASSERT_EQ(config.Save(), 0);
    }
}

TEST_F(ProgramRun, TheNextStartSeesTheSettingsTheRunKept) {
    // Main settings the finish phase writes; each is read at the next start and written back at its end.
    struct cSetting {
        const char16_t* section;
        const char16_t* key;
        const char16_t* value; // a value other than the default
    };
    const cSetting settings[] = {
        {u"Main", u"PanelToFront", u"Off"},
        {u"Main", u"AutoCreateKey", u"Off"},
        {u"Main", u"Magnet", u"Off"},
        {u"AITools", u"ResolutionScaling", u"2"},
    };
    RunOnce();
    // A first start keeps the plain interface scale.
    EXPECT_EQ(ReadSetting(u"AITools", u"ResolutionScaling"), cWString(u"1"));
    for (const cSetting& s : settings)
        EXPECT_NE(ReadSetting(s.section, s.key), cWString(u"<missing>")) << cNarrowText(cWString(s.key)).Data();
    {
        cConfigFile config(cFilePath(MultiByteToWString(ConfigSetFile().c_str(), 0)));
        for (const cSetting& s : settings)
            config.SetString(s.section, s.key, s.value);
        ASSERT_EQ(config.Save(), 0);
    }
    auto run = StartRunning(std::string());
    EXPECT_EQ(run->Stop(), 0) << run->Err();
    for (const cSetting& s : settings) {
        SCOPED_TRACE(cNarrowText(cWString(s.key)).Data());
        const cWString kept = ReadSetting(s.section, s.key);
        EXPECT_TRUE(kept.EqualsNoCase(s.value) || (kept.EqualsNoCase(u"0") && cWString(s.value).EqualsNoCase(u"Off")))
            << cNarrowText(kept).Data();
    }

    // Start-up mode 4 keeps the stored settings: nothing of the run is written.
    {
        cConfigFile config(cFilePath(MultiByteToWString(ConfigSetFile().c_str(), 0)));
        config.SetString(u"Startup", u"Mode", u"4");
        config.RemoveKey(u"sharemanager", u"shareuserscount");
        ASSERT_EQ(config.Save(), 0);
    }
    auto kept = StartRunning(std::string());
    EXPECT_EQ(kept->Stop(), 0) << kept->Err();
    EXPECT_EQ(ReadSetting(u"sharemanager", u"shareuserscount"), cWString(u"<missing>"));
    EXPECT_EQ(ReadSetting(u"Startup", u"Mode"), cWString(u"4"));
}

// Start values the program cannot use are reported whether the start makes its start-up choice or opens what it was
// given (a script here), on the run's output without waiting for anyone; the stored values stay as the user left
// them, not replaced by the defaults used in their place.
TEST_F(ProgramRun, UnusableStartValuesAreReportedWithOrWithoutAScriptAndKept) {
    const std::string script = mBase + "/quit.tlx";
    ASSERT_TRUE(WriteTestFile(script, "print \"script ran\"\ncv_quit\n"));
    const struct {
        const char* name;
        bool withScript;
    } cases[] = {{"without a script", false}, {"with a script", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Startup]\nMode=7\n[Config]\nPageWidth=0\nPageHeight=720\n"));
        std::unique_ptr<cProgramRun> run;
        if (c.withScript) {
            run = Start({mProgram, "script=" + script}, RunEnvironment(std::string()));
            EXPECT_EQ(run->WaitForExit(kPatience), 0) << run->Err();
            EXPECT_NE(run->Err().find("script ran"), std::string::npos) << run->Err();
        } else {
            run = StartRunning(std::string());
            EXPECT_EQ(run->Stop(), 0) << run->Err();
        }
        const std::string messages = run->Err();
        EXPECT_NE(messages.find("\"7\" of \"Mode\" in [Startup] of config.ini is not a start-up mode"),
                  std::string::npos)
            << messages;
        EXPECT_NE(messages.find("\"0\" of \"PageWidth\" in [Config] of config.ini is no page size"), std::string::npos)
            << messages;
        EXPECT_EQ(ReadSetting(u"Startup", u"Mode"), cWString(u"7"));
        EXPECT_EQ(ReadSetting(u"Config", u"PageWidth"), cWString(u"0"));
        // A usable value is written back as the page made from it has it.
        if (!c.withScript) {
            EXPECT_EQ(ReadSetting(u"Config", u"PageHeight"), cWString(u"720"));
        }
    }
}

// A run without a screen answers its questions at once, whatever its standard input: here a pipe that stays open and
// never brings a line (a run started from a shell or a job runner) no longer holds the script at its first question.
TEST_F(ProgramRun, AHeadlessRunTakesTheDefaultAnswerWithoutReadingItsInput) {
    const std::string pipe = mBase + "/input";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // Held open for writing by the test, so the program's input never ends.
    const int writer = open(pipe.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    const std::string script = mBase + "/ask.tlx";
    ASSERT_TRUE(WriteTestFile(script, "cv_request \"Go on?\" \"Yes\" \"No\"\nprint \"answered\" result\ncv_quit\n"));
    auto run = std::make_unique<cProgramRun>(std::vector<std::string>{mProgram, "script=" + script},
                                             RunEnvironment(std::string()), mBase + "/asked", pipe);
    ASSERT_GT(run->Pid(), 0);
    EXPECT_EQ(run->WaitForExit(kPatience), 0) << run->Err();
    EXPECT_NE(run->Err().find("answered 0"), std::string::npos) << run->Err();
    EXPECT_NE(run->Out().find("the default is taken"), std::string::npos) << run->Out();
    close(writer);
}

} // namespace
