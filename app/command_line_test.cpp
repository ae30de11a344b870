/*
 * Runs the open queue, the start-up choice and the page replacement on test documents and a
 * private configuration set, and judges them by which documents stay open, which one is current
 * and which warnings appear. Script print lines and error reports reach the same recorded list, so
 * one joined text shows both what ran and in which order. The queue, the seams, the warning hook
 * and that list outlive a single test, so the fixture puts them into a known state first. Tests
 * that work through a table store their values, open a start document, call the function under
 * test, and delete the open documents before the next row.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "document/document.h"
#include "document/internal/project_test_support.h"
#include "document/multi_project.h"
#include "foundation/config_file.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string_list.h"
#include "platform/display_headless.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/temp_folder.h"
#include "platform/wide_text.h"
#include "script/command_dispatcher.h"
#include "script/command_table.h"
#include "shell/main_window.h"
#include "shell/program_entry.h"

namespace {

namespace fs = std::filesystem;

// Grows until it is cleared. A test that counts the messages of one row clears it first, or the
// second row would still hold the message of the first.
std::vector<std::string> gCommandLineShown;

// Keeps the message and drops the second text, so the expectations below compare message wording
// alone.
void Capture(const cWString& message, const cWString&) {
    gCommandLineShown.push_back(Narrow(message));
}

// The dialog seam is a plain function pointer and cannot carry state of its own, so its call count
// and its answer live out here. An answer of false plays the user who cancels.
int gDialogs = 0;
bool gDialogAnswer = false;

bool CountDialog() {
    ++gDialogs;
    return gDialogAnswer;
}

// Texts "a" and "b" give "a|b", and an empty list gives an empty text. The separator depends on
// what is already joined, so an empty first text adds no leading bar.
std::string CommandLineJoined() {
    std::string joined;
    for (const std::string& text : gCommandLineShown)
        joined += (joined.empty() ? "" : "|") + text;
    return joined;
}

// Documents on the document layer's test neighbours, a configuration set in a private root, and every warning
// (script print lines among them) recorded.
class CommandLineTest : public cProjectTest {
protected:
    void SetUp() override {
        cProjectTest::SetUp();
        ASSERT_FALSE(mFolder.Path().empty());
        fs::create_directories(mFolder / "install/Default Config");
        // The unnamed stream closes at the end of the statement, so the file is complete on disk
        // before the configuration manager is initialised below.
        std::ofstream(mFolder / "install/Default Config/config.ini") << "[Main]\n";
        fs::create_directories(mFolder / "root");
        cConfigManager::Get()->Initialise(PathOf(mFolder / "install"), Wide(mFolder / "root"));
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
        // without a configuration set. TearDown still runs.
        ASSERT_NE(GetConfigFile(nullptr), nullptr);
        nBase::nUserInteraction::SetWarningHook(&Capture);
        gCommandLineShown.clear();
        gDialogs = 0;
        gDialogAnswer = false;
        SetStartupSeams({});
        // Empties what an earlier test may have left. Draining runs the waiting texts, so it comes
        // after the seams are back at their defaults.
        OpenQueuedFiles(false);
    }

    // The queue is drained while the configuration and the documents still exist, since a queued
    // text may need both. Taking the display backend away ends the life of a headless display that
    // a test handed over.
    void TearDown() override {
        OpenQueuedFiles(false);
        SetStartupSeams({});
        SetDisplayBackend(nullptr);
        cConfigManager::Destroy();
        cProjectTest::TearDown();
    }

    // The name may contain folders, which are created on the way. Binary mode keeps "\n" as one
    // byte on every platform, and the full path is returned so that it can be queued directly.
    std::string Write(const std::string& name, const std::string& content) {
        const std::string path = mFolder / name;
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    // A saved project of the size; the document is closed again.
    std::string SaveProject(const std::string& name, int32_t width, int32_t height) {
        cStoryboard* document = NewDocument(width, height);
        document->SetFilePath(PathOf(mFolder / name));
        // EXPECT is needed here because a fatal assertion returns without a value and compiles
        // only in void functions. A failed write is therefore reported while the path is still
        // returned.
        EXPECT_EQ(document->WriteFile(), 0);
        // Deleting a document also takes it off the list of open ones. The clean-up loops further
        // down rely on this: they delete entry 0 until the count reaches zero.
        delete document;
        return mFolder / name;
    }

    // The start document every start has before the choice.
    cStoryboard* StartDocument() {
        cStoryboard* document = NewDocument(64, 48);
        // Makes it the current document, which the functions under test replace and may delete.
        // After such a call the returned pointer is good for comparing, not for reading.
        document->Activate();
        return document;
    }

    // Looks the pointer up in the list without reading through it here, so it can be asked about a
    // document that has already been closed.
    static bool IsOpen(const cStoryboard* document) { return GetOpenDocuments().IndexOf(document) >= 0; }

    static void Config(const char16_t* section, const char16_t* key, const char16_t* value) {
        SetConfigString(section, key, value);
    }

    cTempFolder mFolder;
    // Must stay below the folder member: members are initialised in declaration order and this one
    // uses the folder's path. Destruction runs the other way, so the variable is released before
    // the folder disappears.
    cScopedEnv mConfigHome{"XDG_CONFIG_HOME", mFolder / "xdg"};
};

// ---- The open queue ------------------------------------------------------------------------------------------------

TEST_F(CommandLineTest, QueuedTextsRunInOrderByTheirKind) {
    // Four scripts take four routes: a "script=" prefix, a command that runs a script, a bare path
    // with its ending in capitals, and the prefix in mixed case. Each prints its own letter, so
    // the letters give the order of execution.
    const std::string a = Write("a.tlx", "print 'a'\n");
    const std::string b = Write("b.tlx", "print 'b'\n");
    const std::string c = Write("c.TLX", "print 'c'\n");
    const std::string d = Write("d.tlx", "print 'd'\n");
    QueueFileToOpen(Wide("script=" + a));
    // The path becomes part of a command text here, hence the quoting that the other three texts
    // do without.
    QueueFileToOpen(cWString(u"CMD=cv_runscript ") + QuoteCommandName(Wide(b)));
    QueueFileToOpen(Wide(c));
    QueueFileToOpen(Wide("Script=" + d));
    // Texts shorter than a prefix are names, and a name that no file answers to or no format knows is named to the
    // user after the scripts, as File > Open names it.
    QueueFileToOpen(cWString(u"cmd"));
    QueueFileToOpen(Wide(mFolder / "unknown.xyz"));
    EXPECT_EQ(GetQueuedFiles().Count(), 6);
    // The close switch is on, yet the answer is false, because closing needs another document to
    // have been opened.
    EXPECT_FALSE(OpenQueuedFiles(true)) << "no document was opened, none closed";
    const std::string shown = CommandLineJoined();
    // Four letters and four bars make eight characters. The last bar is there only if a further
    // message follows the scripts.
    EXPECT_EQ(shown.substr(0, 8), "a|b|c|d|") << shown;
    const size_t command = shown.find("cmd");
    const size_t unknown = shown.find(mFolder / "unknown.xyz");
    EXPECT_NE(command, std::string::npos) << shown;
    EXPECT_NE(unknown, std::string::npos) << shown;
    EXPECT_LT(command, unknown) << shown;
    EXPECT_EQ(GetQueuedFiles().Count(), 0);
    // An empty queue does nothing.
    EXPECT_FALSE(OpenQueuedFiles(true));
}

TEST_F(CommandLineTest, CommandAnsweringAnErrorStopsTheRestAndEmptiesTheQueue) {
    // A command that answers with an error, whatever handler other tests of this program installed for it.
    const cWString failing(u"cv_setlut");
    // The handler table is shared by the whole test program, so the previous handler is kept for
    // putting back.
    const tCommandHandler before = SetCommandHandler("cv_setlut", CommandNotAvailable);
    // The destructor restores the handler even when the ASSERT below leaves the test early.
    struct cRestore {
        tCommandHandler handler;
        ~cRestore() { SetCommandHandler("cv_setlut", handler); }
    } restore{before};
    // Confirms the precondition: the answer begins with "error" in any case, compared over five
    // characters. Without it a missing "b" would prove nothing.
    ASSERT_EQ(nWideText::CompareNoCase(RunCommandToString(failing).Text(), u"error", 5), 0);
    const std::string a = Write("a.tlx", "print 'a'\n");
    const std::string b = Write("b.tlx", "print 'b'\n");
    QueueFileToOpen(Wide("script=" + a));
    QueueFileToOpen(cWString(u"cmd=") + failing);
    QueueFileToOpen(Wide("script=" + b));
    OpenQueuedFiles(false);
    // The script before the failing command has run and the one behind it has not. The discarded
    // text must not wait for the next drain either, which the count below checks.
    EXPECT_EQ(CommandLineJoined(), "a");
    EXPECT_EQ(GetQueuedFiles().Count(), 0);
}

TEST_F(CommandLineTest, OpenedProjectsReplaceTheStartDocument) {
    const std::string first = SaveProject("first.crvp", 40, 30);
    const std::string second = SaveProject("second.CRVP", 50, 20);
    struct cCase {
        std::vector<std::string> names;
        bool closeSwitch;
        bool closed;
        int32_t opened;
    };
    const std::vector<cCase> cases = {
        {{first, second}, true, true, 2}, // both open, the start document is closed once
        {{second}, true, true, 1},        // one file that opens closes it too
        {{first}, false, false, 1},       // without the switch it stays
        {{mFolder / "missing.crvp"}, true, false, 0},
    };
    for (const cCase& c : cases) {
        cStoryboard* start = StartDocument();
        // Taken after the start document is opened, so it includes that document. With one open
        // before, the first row expects 1 + 2 - 1 = 2 and the missing file 1 + 0 - 0 = 1.
        const int32_t before = CountOpenDocuments();
        gCommandLineShown.clear();
        for (const std::string& name : c.names)
            QueueFileToOpen(Wide(name));
        EXPECT_EQ(OpenQueuedFiles(c.closeSwitch), c.closed) << c.names[0];
        EXPECT_EQ(IsOpen(start), !c.closed);
        EXPECT_EQ(CountOpenDocuments(), before + c.opened - (c.closed ? 1 : 0));
        if (c.opened == 0) {
            EXPECT_EQ(gCommandLineShown.size(), 1u) << "a project that cannot be read is told";
        }
        while (CountOpenDocuments() > 0)
            delete GetOpenDocument(0);
    }
}

// ---- The start-up choice -------------------------------------------------------------------------------------------

TEST_F(CommandLineTest, StartupModesCreateTheFirstProject) {
    // These values differ from the built-in ones (1920 by 1080, 24 frames, start frame 1), so a
    // match below shows that they were really read.
    Config(u"Config", u"PageWidth", u"640");
    Config(u"Config", u"PageHeight", u"360");
    Config(u"Config", u"FrameRate", u"25");
    // The pixel aspect is the reciprocal of the stored ratio: 2 gives 0.5 here, and the template's
    // 0.5 gives 2.0.
    Config(u"Config", u"Ratio", u"2");
    Config(u"Config", u"Field", u"1");
    Config(u"Config", u"StartFrame", u"0");
    Config(u"Config", u"CameraSafeArea", u"1");
    Config(u"Config", u"CameraSafeAreaBorderIn", u"0.2");
    Write("root/default/templates/wide.ini",
          "[project]\nwidth=320\nheight=100\nframerate=12.5\naspectratio=0.5\nstartframe=3\nfieldorder=2\n");
    Write("root/default/templates/empty.ini", "[project]\nwidth=0\n");
    struct cCase {
        int32_t mode;
        const char16_t* templateName;
        bool result;
        int32_t width; // 0: nothing created
        int32_t height;
        double frameRate;
        double pixelAspect;
        int32_t startFrame;
    };
    // The row with "../" names the very file that the "wide.ini" row loads. It exists and is
    // readable, so getting the page defaults shows that the name itself was refused.
    const std::vector<cCase> cases = {
        {0, u"", true, 640, 360, 25.0, 0.5, 0},
        {2, u"wide.ini", true, 320, 100, 12.5, 2.0, 3},
        {2, u"empty.ini", true, 640, 360, 25.0, 0.5, 0},   // a template without width gives the defaults
        {2, u"missing.ini", true, 640, 360, 25.0, 0.5, 0}, // so does a missing one
        {2, u"../default/templates/wide.ini", true, 640, 360, 25.0, 0.5, 0}, // only names within the folder
        {1, u"", false, 0, 0, 0.0, 0.0, 0},                                  // the dialog, cancelled
        {4, u"", true, 0, 0, 0.0, 0.0, 0},
        {9, u"", true, 640, 360, 25.0, 0.5, 0}, // refused with a message: the page defaults
    };
    SetStartupSeams({.showStartupDialog = CountDialog});
    for (const cCase& c : cases) {
        SetStartupMode(c.mode);
        SetStartupTemplate(c.templateName);
        cStoryboard* start = StartDocument();
        gDialogs = 0;
        EXPECT_EQ(RunStartupChoice(), c.result) << "mode " << c.mode;
        EXPECT_EQ(gDialogs, c.mode == 1 ? 1 : 0);
        cStoryboard* current = GetCurrentStoryboard();
        ASSERT_NE(current, nullptr);
        // For these rows the start document must still be the current one, so comparing the
        // pointers is enough.
        if (c.width == 0) {
            EXPECT_EQ(current, start) << "mode " << c.mode << " creates nothing";
        } else {
            EXPECT_FALSE(IsOpen(start)) << "the start document gives way";
            EXPECT_EQ(current->GetWidth(), c.width);
            EXPECT_EQ(current->GetHeight(), c.height);
            EXPECT_DOUBLE_EQ(current->GetFrameRate(), c.frameRate);
            EXPECT_DOUBLE_EQ(current->GetPixelAspectRatio(), c.pixelAspect);
            EXPECT_EQ(current->GetStartFrame(), c.startFrame);
            ASSERT_NE(current->GetCurrentClip(), nullptr);
        }
        // Two camera values were stored above and are expected back. The outer border was not
        // stored and keeps its default of 0.05.
        if (c.mode == 0) {
            EXPECT_EQ(current->GetCamera().safeArea, 1);
            EXPECT_DOUBLE_EQ(current->GetCamera().safeAreaBorderIn, 0.2);
            EXPECT_DOUBLE_EQ(current->GetCamera().safeAreaBorderOut, 0.05);
        }
        while (CountOpenDocuments() > 0)
            delete GetOpenDocument(0);
    }
}

TEST_F(CommandLineTest, UnusableStartValuesAreReportedAndTheDefaultsUsed) {
    struct cCase {
        const char16_t* section;
        const char16_t* key;
        const char16_t* value;
        int32_t width;
        int32_t height;
        double frameRate;
        const char* message; // a part of the one message
    };
    // The sizes probe both ends of the range 1 to 32000 from outside, with 0 and 32001. A rate of
    // "nan" needs its own row because it compares false with every number, so a plain test for
    // zero or less would let it through.
    const std::vector<cCase> cases = {
        {u"Startup", u"Mode", u"7", 1920, 1080, 24.0, "\"7\" of \"Mode\" in [Startup] of config.ini"},
        {u"Startup", u"Mode", u"-1", 1920, 1080, 24.0, "is not a start-up mode"},
        {u"Config", u"PageWidth", u"0", 1920, 1080, 24.0, "\"0\" of \"PageWidth\" in [Config]"},
        {u"Config", u"PageHeight", u"-5", 1920, 1080, 24.0, "\"-5\" of \"PageHeight\""},
        // A side of 2147483647 overflowed the new clip's tile count before the page could be refused.
        {u"Config", u"PageWidth", u"2147483647", 1920, 1080, 24.0, "is no page size (1 to 32000 pixels)"},
        {u"Config", u"PageHeight", u"32001", 1920, 1080, 24.0, "\"32001\" of \"PageHeight\""},
        {u"Config", u"FrameRate", u"0", 1920, 1080, 24.0, "is no frame rate"},
        // A rate of 10^308 passed the check and ran the timeline ruler's ticks out of the int range.
        {u"Config", u"FrameRate", u"1e308", 1920, 1080, 24.0, "\"1e308\" of \"FrameRate\""},
        {u"Config", u"FrameRate", u"200.5", 1920, 1080, 24.0, "is no frame rate"},
        {u"Config", u"FrameRate", u"nan", 1920, 1080, 24.0, "is no frame rate"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(Narrow(c.key) + "=" + Narrow(c.value));
        // Each row must hold its own bad value and nothing else. A refused value left from an
        // earlier row would add a second message and break the count of one.
        RemoveConfigSection(u"Startup");
        RemoveConfigSection(u"Config");
        Config(c.section, c.key, c.value);
        StartDocument();
        gCommandLineShown.clear();
        EXPECT_TRUE(RunStartupChoice()) << "the start goes on";
        // Fatal on purpose, since the next line reads element 0.
        ASSERT_EQ(gCommandLineShown.size(), 1u) << CommandLineJoined();
        EXPECT_NE(gCommandLineShown[0].find(c.message), std::string::npos) << gCommandLineShown[0];
        ASSERT_NE(GetCurrentStoryboard(), nullptr);
        EXPECT_EQ(GetCurrentStoryboard()->GetWidth(), c.width);
        EXPECT_EQ(GetCurrentStoryboard()->GetHeight(), c.height);
        EXPECT_DOUBLE_EQ(GetCurrentStoryboard()->GetFrameRate(), c.frameRate);
        while (CountOpenDocuments() > 0)
            delete GetOpenDocument(0);
    }
}

// The stored page ratio is held where the start-up dialog holds typed ones; one that is no positive number gives
// square pixels. A ratio of 10^-300 gave the clip a pixel aspect of 10^300, beyond what the window's size can hold.
TEST_F(CommandLineTest, TheStoredPageRatioIsHeldToItsRange) {
    // The ratio is held between 0.25 and 4 and then inverted: 1e-300 becomes 0.25 and gives 4.0,
    // while 1e308 becomes 4 and gives 0.25. Infinity is not held to the upper end but treated like
    // "nan" and negative values, giving 1.0.
    const std::pair<const char16_t*, double> cases[] = {
        {u"1e-300", 4.0}, {u"1e308", 0.25}, {u"inf", 1.0}, {u"nan", 1.0}, {u"-2", 1.0}, {u"2", 0.5}};
    for (const auto& [ratio, pixelAspect] : cases) {
        SCOPED_TRACE(Narrow(ratio));
        RemoveConfigSection(u"Config");
        Config(u"Config", u"Ratio", ratio);
        StartDocument();
        EXPECT_TRUE(RunStartupChoice());
        ASSERT_NE(GetCurrentProject(), nullptr);
        EXPECT_DOUBLE_EQ(GetCurrentProject()->mPixelAspect, pixelAspect);
        while (CountOpenDocuments() > 0)
            delete GetOpenDocument(0);
    }
}

TEST_F(CommandLineTest, ModeThreeTurnsOnLoadingTheLastProjectOnce) {
    SetStartupMode(3);
    StartDocument();
    EXPECT_TRUE(RunStartupChoice());
    EXPECT_EQ(GetStartupMode(), 0);
    EXPECT_TRUE(GetLoadLastProject());
    // Reads the stored text itself, which shows that "on" is written as "1" and not merely
    // remembered by the getter.
    EXPECT_EQ(Narrow(GetConfigString(u"Startup", u"LoadLastProject", u"")), "1");
    EXPECT_EQ(GetCurrentStoryboard()->GetWidth(), 1920) << "then it acts as mode 0";
}

TEST_F(CommandLineTest, LastProjectReplacesTheQueueWhenItCanBeOpened) {
    const std::string last = SaveProject("last.crvp", 30, 20);
    SetStartupSeams({.showStartupDialog = CountDialog});
    SetStartupMode(1);
    SetLoadLastProject(true);
    struct cCase {
        std::string lastProject;
        int32_t queued; // after the choice
    };
    const std::vector<cCase> cases = {
        {last, 1}, {mFolder / "gone.crvp", 2}, {mFolder.Path(), 2}, // a folder is no project
    };
    for (const cCase& c : cases) {
        SetLastProject(PathOf(c.lastProject));
        // Two texts are queued so that the count tells the outcomes apart: 1 means the last
        // project replaced them, 2 means they were kept.
        QueueFileToOpen(cWString(u"cmd=cv_first"));
        QueueFileToOpen(cWString(u"cmd=cv_second"));
        StartDocument();
        // The dialog is cancelled, yet the start goes on.
        EXPECT_TRUE(RunStartupChoice()) << c.lastProject;
        ASSERT_EQ(GetQueuedFiles().Count(), c.queued);
        if (c.queued == 1) {
            EXPECT_EQ(Narrow(GetQueuedFiles()[0]), last);
        }
        // Drained before the documents are deleted, because draining may itself open the last
        // project as a document.
        OpenQueuedFiles(false);
        while (CountOpenDocuments() > 0)
            delete GetOpenDocument(0);
    }
    // The path is kept with forward slashes.
    SetLastProject(cFilePath(cWString(u"/a\\b/c.crvp")));
    EXPECT_EQ(Narrow(GetConfigString(u"Startup", u"LastProject", u"")), "/a/b/c.crvp");
}

TEST_F(CommandLineTest, ShiftOrCtrlAtStartShowsTheDialogWhateverTheMode) {
    auto display = std::make_unique<nPlatform::cHeadlessDisplay>();
    // Ownership passes to the display backend on the next line. This pointer stays usable until
    // TearDown removes the backend.
    nPlatform::cHeadlessDisplay* headless = display.get();
    SetDisplayBackend(std::move(display));
    SetStartupSeams({.showStartupDialog = CountDialog});
    gDialogAnswer = true;
    // The final 0 is the counter-check: mode 4 without a held key must show no dialog.
    const uint32_t modifiers[] = {nPlatform::kModifierShift, nPlatform::kModifierControl, 0};
    for (uint32_t held : modifiers) {
        headless->SetModifierState(held);
        SetStartupMode(4);
        gDialogs = 0;
        EXPECT_TRUE(RunStartupChoice());
        EXPECT_EQ(gDialogs, held != 0 ? 1 : 0) << held;
    }
}

TEST_F(CommandLineTest, WithoutADialogTheStartUsesThePageDefaults) {
    // SetUp left the dialog seam unset, so the mode that asks for a dialog has nothing to show.
    // The size and start frame below are the built-in ones, as no "Config" value is stored.
    SetStartupMode(1);
    cStoryboard* start = StartDocument();
    EXPECT_TRUE(RunStartupChoice());
    EXPECT_FALSE(IsOpen(start));
    EXPECT_EQ(GetCurrentStoryboard()->GetWidth(), 1920);
    EXPECT_EQ(GetCurrentStoryboard()->GetStartFrame(), 1);
}

// ---- New page ------------------------------------------------------------------------------------------------------

TEST_F(CommandLineTest, NewPageReplacesTheCurrentDocument) {
    EXPECT_FALSE(NewPage(100, 50, 0, 24.0, 0, 1.0)) << "no current document";
    cStoryboard* start = StartDocument();
    start->SetStartFrame(7);
    start->SetFilePath(PathOf(mFolder / "page.crvp"));
    // The copying seam is unset, so mode 1 fails. A failed call must leave the current document
    // open, and so must the zero width below, since the later steps still use it.
    EXPECT_FALSE(NewPage(100, 50, 1, 24.0, 0, 1.0)) << "no resized copy can be made yet";
    EXPECT_TRUE(IsOpen(start));
    EXPECT_FALSE(NewPage(0, 50, 0, 24.0, 0, 1.0));
    ASSERT_TRUE(NewPage(100, 50, 0, 30.0, 1, 2.0));
    EXPECT_FALSE(IsOpen(start));
    cStoryboard* page = GetCurrentStoryboard();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetWidth(), 100);
    EXPECT_EQ(page->GetHeight(), 50);
    EXPECT_DOUBLE_EQ(page->GetFrameRate(), 30.0);
    EXPECT_EQ(page->GetFieldOrder(), 1);
    EXPECT_DOUBLE_EQ(page->GetPixelAspectRatio(), 2.0);
    // Size, rate, field order and pixel aspect came from the call, but the start frame 7 and the
    // path come from the document that has just been closed.
    EXPECT_EQ(page->GetStartFrame(), 7);
    EXPECT_EQ(page->GetPath().GetText(), PathOf(mFolder / "page.crvp").GetText());
}

} // namespace
