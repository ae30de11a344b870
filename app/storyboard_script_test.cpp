// A Tolvex script handed to the headless first instance as a second start hands it over: it makes a project, names
// and adds clips, removes one and then uses the removed clip's identifier, and keeps what the commands answered in
// the project's settings, where the test reads them.
#include <gtest/gtest.h>

#include <string>

#include "app/application_run.h"
#include "app/internal/headless_script_test_support.h"
#include "config/config_manager.h"
#include "document/document.h"
#include "document/internal/image_store_test_support.h"
#include "document/internal/project_test_support.h"
#include "document/multi_project.h"
#include "document/shot.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "gui/event_routing.h"
#include "gui/internal/screen_test_support.h"
#include "gui/modal_loop.h"
#include "platform/instance_link.h"
#include "script/command_dispatcher.h"
#include "script/command_table.h"
#include "shell/input_queue.h"
#include "shell/main_window.h"
#include "shell/program_entry.h"

namespace {

// Runs one script through the hand-over path and judges it by the state it leaves behind, not by
// its output. The fixture installs the command handlers on top of the headless base and clears
// them by name from this table, so a handler registered under a name not listed here stays set
// after the test. The test writes the script to disk, hands it over, then inspects the current
// storyboard. Some checks look at the document directly, others at strings the script stored under
// the Check section of that storyboard's settings.
constexpr const char* kStoryboardCommands[] = {"cv_projectcurrentid",
                                               "cv_projectenumid",
                                               "cv_projectinfo",
                                               "cv_projectselect",
                                               "cv_projectnew",
                                               "cv_projectclose",
                                               "cv_projectduplicate",
                                               "cv_projectrendercamera",
                                               "cv_projectsavesequence",
                                               "cv_projectcurrentframe",
                                               "cv_projectsavedependencies",
                                               "cv_scenecurrentid",
                                               "cv_sceneenumid",
                                               "cv_scenenew",
                                               "cv_sceneduplicate",
                                               "cv_scenemove",
                                               "cv_sceneclose",
                                               "cv_clipcurrentid",
                                               "cv_clipenumid",
                                               "cv_clipinfo",
                                               "cv_clipselect",
                                               "cv_clipnew",
                                               "cv_clipname",
                                               "cv_clipmove",
                                               "cv_clipclose",
                                               "cv_clipduplicate",
                                               "cv_clipaction",
                                               "cv_clipdialog",
                                               "cv_clipnote",
                                               "cv_clipcolor",
                                               "cv_cliphidden",
                                               "cv_clipselection",
                                               "cv_saveclip",
                                               "cv_clipsave",
                                               "cv_getwidth",
                                               "cv_getheight",
                                               "cv_ratio",
                                               "cv_getprojectname",
                                               "cv_projectheaderinfo",
                                               "cv_projectheaderauthor",
                                               "cv_projectheadernotes",
                                               "cv_readprojectstring",
                                               "cv_writeprojectstring",
                                               "cv_readclipstring",
                                               "cv_writeclipstring",
                                               "cv_readuserstring",
                                               "cv_writeuserstring",
                                               "cv_getuser",
                                               "cv_getlanguage",
                                               "cv_version",
                                               "cv_resizepage"};

// The headless main window with a real configuration and a document current, and the script commands installed as
// the program installs them; commands of second instances run through the script dispatcher.
class StoryboardScriptTest : public cHeadlessScriptTest {
protected:
    // The base must be up before the commands are installed. A fatal assertion inside the base
    // SetUp only returns from that function, so the macro is what stops this one from going on to
    // install handlers over a half-built fixture.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cHeadlessScriptTest::SetUp());
        InstallScriptCommands();
    }

    // Undoes the set-up in reverse, the base last. GoogleTest calls this even when SetUp failed
    // fatally, so each step has to cope with handlers that were never installed.
    void TearDown() override {
        SetMainWindowSeams({});
        // A null handler replaces whatever was registered under the name, so no later test in the
        // same process finds these commands still bound.
        for (const char* name : kStoryboardCommands)
            SetCommandHandler(name, nullptr);
        cHeadlessScriptTest::TearDown();
    }
};

TEST_F(StoryboardScriptTest, AScriptMakesAProjectAndARemovedClipStaysGone) {
    const std::string script = mBase + "/board.tlx";
    // The identifier in gone is taken right after the second clip is made, then used three more
    // times after cv_clipclose. The literal 'x' in front of the stale answer makes an empty answer
    // visible: the key then holds "x", while a line that never ran leaves the key absent. The last
    // cv_clipinfo takes its identifier from cv_clipenumid, so it asks about the clip that remains.
    ASSERT_TRUE(WriteTestFile(script, "cv_projectnew \"" + mBase +
                                          "/made.crv\" 640 360 1 12 none 0\n"
                                          "cv_clipname 0 first\n"
                                          "cv_clipnew second\n"
                                          "cv_clipcurrentid\n"
                                          "gone=result\n"
                                          "cv_clipclose gone\n"
                                          "cv_clipinfo gone\n"
                                          "cv_writeprojectstring Check stale 'x'result\n"
                                          "cv_clipname gone renamed\n"
                                          "cv_clipcolor gone 5\n"
                                          "cv_clipenumid -1 0\n"
                                          "cv_clipinfo result\n"
                                          "cv_writeprojectstring Check info result\n"
                                          "cv_getwidth\n"
                                          "cv_writeprojectstring Check width result\n"));
    EXPECT_EQ(HandOverScript(script), nPlatform::kAnswerData);

    cStoryboard* made = GetCurrentStoryboard();
    ASSERT_NE(made, nullptr);
    // Had cv_projectnew failed, the fixture's own document could still be current and the checks
    // below would examine the wrong storyboard.
    ASSERT_NE(made, mDocument);
    EXPECT_EQ(Narrow(made->GetPath().GetText()), mBase + "/made.crv");
    // Two clips existed and one was closed, so one is left. The assertion is fatal because the
    // next lines dereference drawing 0.
    ASSERT_EQ(made->GetDrawingCount(), 1);
    const cStoryboard::cDrawing* first = made->GetDrawingAt(0);
    // Still "first" and colour 0: renaming and colouring through the removed identifier must not
    // fall back to the remaining clip, which would then read "renamed" and 5.
    EXPECT_EQ(Narrow(first->mContent->mName), "first");
    EXPECT_EQ(first->GetColorIdx(), 0);
    cConfigFile& settings = made->GetSettings();
    // Exactly "x" means cv_clipinfo answered nothing for the removed clip; the default "?" would
    // mean the key was never written.
    EXPECT_EQ(Narrow(settings.GetString(u"Check", u"stale", u"?")), "x");
    // Searching backwards from position 0 can only match at the start, so this is a prefix test:
    // it gives 0 on a match and npos otherwise, and whatever follows StoryboardStartFrame 0 is
    // left unchecked.
    EXPECT_EQ(Narrow(settings.GetString(u"Check", u"info", u"?"))
                  .rfind("Name first IsCurrent 1 IsHidden 0 IsSelected 0 StoryboardStartFrame 0", 0),
              0u);
    // The 640 given to cv_projectnew, which shows that cv_getwidth answers for the new project.
    EXPECT_EQ(Narrow(settings.GetString(u"Check", u"width", u"?")), "640");
}

} // namespace
