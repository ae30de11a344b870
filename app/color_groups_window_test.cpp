/*
 * Drives the colour groups menu and window with scripted input on a test display and checks the
 * labels, colours, files and configuration values that result. A test first queues steps in the
 * global script and answers in gPaths, then calls ChooseGroup or OpenColorGroupsPanel, which
 * returns only when the popup or window is done. Meanwhile an idle callback runs the queued steps
 * in order, so a step queued after the opening call would come too late. The script, the answers
 * and the default colour groups outlive a single test, so the fixture resets them before and
 * after.
 */
#include "app/color_groups_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/internal/window_script_test_support.h"
#include "document/clip_settings.h"
#include "document/color_groups.h"
#include "document/internal/text_test_support.h"
#include "document/neighbours.h"
#include "foundation/file_path.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "gui/input_state.h"
#include "gui/internal/screen_test_support.h"
#include "gui/menu.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "gui/requester_geometry.h"
#include "image/rgba_block.h"
#include "platform/display.h"
#include "platform/testing/temp_folder.h"
#include "shell/input_queue.h"

namespace {

namespace nUI = nBase::nUserInteraction;

constexpr int32_t kGroupRows = 15; // entry 0, twelve groups, the separator and the edit item
constexpr int32_t kWindowRows = 5; // reset, set as default, a separator, export and import
constexpr uint32_t kScheme45 = 0xff203040u;

// The neighbours the colour groups reach: the scheme, the configuration, the layer panels.
struct cNeighbours : nToolkit::cToolkitHooks, nClipInfo::cClipInfoHooks, nMainWindow::cMainWindowObserver {
    // One colour answers for whatever index is asked. Entry 0 takes its colour from here, so
    // 0xff203040 shows up in an exported file as "32 48 64".
    uint32_t GetSchemeColor(int32_t) override { return kScheme45; }
    // Reads never see what SetConfigString recorded. A default name that a test finds after saving
    // therefore comes from memory, not from this configuration.
    cWString GetConfigString(const cWString&, const cWString&, const cWString& defaultValue) override {
        return defaultValue;
    }
    // Section and key are joined with a slash, so group 5's name is looked up as
    // "GUIObjectColor/Name.05".
    int32_t SetConfigString(const cWString& section, const cWString& key, const cWString& value) override {
        config[Str(section) + u"/" + Str(key)] = Str(value);
        return 1;
    }
    // The two kinds of redraw share one counter but stay distinguishable: one full redraw gives 1,
    // while a single partial one would give 100 and fail an expectation of 1 or 2.
    void RedrawLayerPanels(bool full) override { layerRedraws += full ? 1 : 100; }

    std::map<std::u16string, std::u16string> config;
    int32_t layerRedraws = 0;
};

// Declared ahead because the script's constructor below needs its address.
bool IsGroupsWindow(cAIRequester* requester);

using cColorGroupsWindowStep = cWindowScriptStep;
// The script, which knows the window under test.
struct cColorGroupsWindowScript : cWindowScript {
    // Setting the predicate here means that assigning a fresh script also restores it. The display
    // is not set here, so each reset must be followed by setting it again.
    cColorGroupsWindowScript() { isWindow = IsGroupsWindow; }
};
// Global so that the idle callback, the static helpers and lambdas without captures can all reach
// it without the fixture.
cColorGroupsWindowScript gColorGroupsWindowScript;

// The window is told apart from other requesters by three gadgets that must all be present: group
// 1's swatch, group 12's name field and the OK button.
bool IsGroupsWindow(cAIRequester* requester) {
    return requester->HasGadget(1001) && requester->HasGadget(2012) && requester->HasGadget(101);
}

void ColorGroupsWindowRunScript(void*) {
    gColorGroupsWindowScript.Run();
}

// Answers of the file questions, one a call; none left cancels.
std::vector<std::u16string> gPaths;
// Takes answers from the front, so they are used in the order queued. Tests also queue "pw" here
// before calling Protect, which needs an answer to succeed.
bool AnswerPath(const cWString&, cWString& value) {
    if (gPaths.empty())
        return false;
    value = cWString(gPaths.front().c_str());
    gPaths.erase(gPaths.begin());
    return true;
}

class ColorGroupsWindowTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        // The base class comes first, as the lines below already use mDisplay.
        cRequesterScreenTest::SetUp();
        SetUiScale(1);
        ResetInputQueue();
        mDisplay->UseManualClock(100000);
        nToolkit::InstallHooks(&mNeighbours);
        nClipInfo::InstallHooks(&mNeighbours);
        nMainWindow::InstallHooks(&mNeighbours);
        nUI::SetLocalizedTextHook(&HashNumberText);
        nUI::SetTextHook(&AnswerPath);
        // The defaults are shared by all sets created later, and one test replaces them through
        // "Set as default". Restoring them keeps the tests independent of their order.
        SetBuiltInColorGroupDefaults();
        // A fresh script drops the steps, the position and the pass count of the previous run.
        gColorGroupsWindowScript = cColorGroupsWindowScript{};
        gColorGroupsWindowScript.display = mDisplay;
        gPaths.clear();
        // The opening calls block the test body, so the script has to be run from inside their
        // loop, on idle.
        AddIdleCallback(cCallbackFunctor{ColorGroupsWindowRunScript, nullptr, nullptr}, true);
    }
    void TearDown() override {
        // Names the same function and null arguments that SetUp registered.
        RemoveIdleCallback(cCallbackFunctor{ColorGroupsWindowRunScript, nullptr, nullptr});
        FreeColorGroupSwatches();
        // The hooks point at mNeighbours, a member that is destroyed with the fixture, so they
        // have to be cleared before that happens.
        nToolkit::InstallHooks(nullptr);
        nClipInfo::InstallHooks(nullptr);
        nMainWindow::InstallHooks(nullptr);
        nUI::SetLocalizedTextHook(nullptr);
        nUI::SetTextHook(nullptr);
        SetBuiltInColorGroupDefaults();
        gColorGroupsWindowScript = cColorGroupsWindowScript{};
        ResetInputQueue();
        cRequesterScreenTest::TearDown();
    }

    // Draining the queue makes the new pointer position current before the caller opens a menu or
    // window there.
    void PointerAt(int32_t x, int32_t y) {
        mDisplay->PushMotion(x, y);
        while (PollInput(0) != kPollNothing) {
        }
    }
    // Queues a step for the window under test; the false flag separates it from a popup step.
    // Nothing runs yet.
    static void Window(std::function<void(cAIRequester*)> run) {
        gColorGroupsWindowScript.steps.push_back({false, std::move(run)});
    }
    // Queues a step for an open popup menu, in the same sequence as the window's steps.
    static void Popup(std::function<void(cAIRequester*)> run) {
        gColorGroupsWindowScript.steps.push_back({true, std::move(run)});
    }
    // The row counts from 0 with separators included, and count is the number of rows in the whole
    // menu.
    static void ClickRow(int32_t row, int32_t count) { gColorGroupsWindowScript.ClickMenuRow(row, count); }
    // Sends the event straight to the window, past the input queue. The handler has run by the
    // time this returns, so a caller can check its effect on the next line.
    static void Press(cAIRequester* window, int32_t id) {
        cAIPointerEvent event;
        event.gadget = id;
        window->SendEvent(201, &event);
    }
    // A click on a gadget of the window through the input.
    static void Click(cAIRequester* window, int32_t id) {
        // Aims at the gadget's centre. The events are only queued here and take effect after the
        // step returns. A failed ASSERT leaves this helper, not the step that called it.
        int32_t x = 0;
        int32_t y = 0;
        int32_t width = 0;
        int32_t height = 0;
        ASSERT_EQ(cAIRequester::GetGadgetSize(window, id, &width, &height), 1);
        ASSERT_EQ(window->GadgetToScreen(id, width / 2, height / 2, &x, &y), 1);
        gColorGroupsWindowScript.display->PushMotion(x, y);
        gColorGroupsWindowScript.display->PushButton(nPlatform::kButtonLeft, true, x, y);
        gColorGroupsWindowScript.display->PushButton(nPlatform::kButtonLeft, false, x, y);
    }
    // The window's menu button, then the menu's row.
    static void WindowMenu(int32_t row) {
        // Two steps are needed because the menu appears only after the queued click has been
        // processed.
        Window([](cAIRequester* window) { Click(window, 102); });
        ClickRow(row, kWindowRows);
    }
    // Replaces the field's text directly instead of sending keys. Field ids are 2000 plus the
    // group, so group 12 is 2012. The lambda keeps only the pointer, so the name must live until
    // the script runs, as a literal does.
    static void Type(int32_t group, const char16_t* name) {
        Window([group, name](cAIRequester* window) {
            cAIRequester::SetStringGadgetText(window, 2000 + group, cWString(name));
        });
    }
    // Queues the closing button: 101 is OK and 104 is Cancel.
    static void Finish(int32_t id) {
        Window([id](cAIRequester* window) { Press(window, id); });
    }

    // More than 20000 idle passes counts as a script that got stuck.
    static bool TimedOut() { return gColorGroupsWindowScript.idlePasses > 20000; }
    // Tests must check this, because expectations inside a step that never ran would otherwise be
    // missed silently.
    static bool ScriptDone() { return gColorGroupsWindowScript.next == gColorGroupsWindowScript.steps.size(); }

    // New for each test, so the recorded configuration and redraw count start empty, but they add
    // up within one test.
    cNeighbours mNeighbours;
};

// --- the menu of groups ---

TEST_F(ColorGroupsWindowTest, FillMenuListsEntryZeroTheGroupsAndTheEditItem) {
    struct cCase {
        const char* name;
        int32_t current;
        int32_t firstId;
        bool disableProtected;
        int32_t mode;
        const char16_t* firstLabel;
        int32_t marked;    // item index marked, -1 none
        bool disabledFour; // group 4 (protected) disabled
    };
    // With firstId 100 the group ids run from 100 to 112 and the edit item's id is shifted by the
    // same 100. The last two cases differ only in the flag, showing that protection alone does not
    // disable a group.
    const cCase cases[] = {
        {"entry 0 current, its stored name", 0, 0, false, kColorGroupFirstItemName, u"#60300", 0, false},
        {"no-group text, ids offset", 5, 100, false, kColorGroupFirstItemNoGroup, u"#10560300", 5, false},
        {"a protected current group is disabled, not marked", 4, 0, true, kColorGroupFirstItemName, u"#60300", -1,
         true},
        {"protected groups stay offered without the flag", 4, 0, false, kColorGroupFirstItemName, u"#60300", 4, false},
    };
    // A scale of 2 makes the 14-unit swatches 28 pixels wide, which the end of the test checks.
    SetUiScale(2);
    cLayerColorGroups groups;
    groups.SetName(7, cWString(u"Fore/ground"));
    groups.SetColor(7, 0xff112233u);
    // Protect asks for a password through the text hook, so the answer has to be queued first.
    gPaths = {u"pw"};
    ASSERT_TRUE(groups.Protect(4));
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cAIMenu menu;
        FillMenu(groups, menu, c.current, c.firstId, c.disableProtected, c.mode);
        // An ASSERT, since the checks below index items up to 14.
        ASSERT_EQ(menu.mCount, 15);
        EXPECT_EQ(Str(*menu.mItems[0].label), c.firstLabel);
        for (int32_t i = 0; i <= 12; ++i) {
            SCOPED_TRACE(i);
            const cAIMenuItem& item = menu.mItems[i];
            EXPECT_EQ(item.id, c.firstId + i);
            // Entry 0 is left out: its label depends on the mode and was checked above, and it has
            // no swatch.
            if (i > 0) {
                EXPECT_EQ(Str(*item.label), Str(groups.GetName(i)));
                ASSERT_NE(item.icon, nullptr);
                EXPECT_EQ(item.icon, GetColorGroupSwatch(i));
            }
            // A marked value of -1 equals no index, so that case demands that none of the thirteen
            // entries is marked.
            EXPECT_EQ((item.flags & kMenuItemMarked) != 0, i == c.marked);
            EXPECT_EQ((item.flags & kMenuItemDisabled) != 0, i == 4 && c.disabledFour);
        }
        EXPECT_EQ(menu.mItems[13].id, kMenuSeparatorId);
        EXPECT_EQ(menu.mItems[14].id, c.firstId + kColorGroupEditItem);
        EXPECT_EQ(Str(*menu.mItems[14].label), u"#60350");
        // A name with a slash stays one item of the top level.
        const cAIMenuItem* tree = menu.BuildTree();
        EXPECT_EQ(Str(*tree[7].label), u"Fore/ground");
        EXPECT_EQ(tree[7].children, nullptr);
    }
    // Swatches of 14 units at the interface scale, filled with the group's colour.
    const cRGBABlock* swatch = GetColorGroupSwatch(7);
    ASSERT_NE(swatch, nullptr);
    EXPECT_EQ(swatch->Width(), 28);
    EXPECT_EQ(swatch->Height(), 28);
    // The pixel's members are ordered blue, green, red, alpha, so 0xff112233 reads backwards here.
    const cRGBAPixel color{0x33, 0x22, 0x11, 0xff};
    EXPECT_EQ(swatch->Pixels()[0], color);
    // First and last pixel, index 783, together show that the fill reaches both ends of the block.
    EXPECT_EQ(swatch->Pixels()[28 * 28 - 1], color);
    // Swatches exist for groups 1 to 12 only; the indices on either side give null.
    EXPECT_EQ(GetColorGroupSwatch(0), nullptr);
    EXPECT_EQ(GetColorGroupSwatch(13), nullptr);
    FreeColorGroupSwatches();
    EXPECT_EQ(GetColorGroupSwatch(7), nullptr);
}

TEST_F(ColorGroupsWindowTest, ChooseGroupAnswersTheClickedGroupOrNothing) {
    struct cCase {
        const char* name;
        int32_t row; // -1: Escape
        int32_t expected;
        bool opensWindow;
    };
    // An answer of -1 covers each way of not choosing a group, while 0 is a real choice, entry 0.
    const cCase cases[] = {
        {"a group", 3, 3, false},         {"entry 0", 0, 0, false},
        {"Escape", -1, -1, false},        {"a protected group", 4, -1, false},
        {"the separator", 13, -1, false}, {"the edit item", 14, -1, true},
    };
    cLayerColorGroups groups;
    gPaths = {u"pw"};
    ASSERT_TRUE(groups.Protect(4));
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own script, or the steps and the windowOpened flag of the previous
        // case would carry over.
        gColorGroupsWindowScript = cColorGroupsWindowScript{};
        gColorGroupsWindowScript.display = mDisplay;
        ResetInputQueue();
        PointerAt(200, 200);
        if (c.row >= 0) {
            ClickRow(c.row, kGroupRows);
        } else {
            Popup([](cAIRequester*) {
                gColorGroupsWindowScript.display->PushKey(nPlatform::kKeyEscape, true, "\x1b");
                gColorGroupsWindowScript.display->PushKey(nPlatform::kKeyEscape, false);
            });
        }
        // The edit item leads on to the window, so its steps are queued behind the menu click,
        // before ChooseGroup blocks.
        if (c.opensWindow) {
            Type(1, u"Renamed");
            Finish(104);
        }
        // Opened with no current group, so row 0 starts just below the pointer.
        EXPECT_EQ(ChooseGroup(groups, -1, true), c.expected);
        EXPECT_FALSE(TimedOut());
        EXPECT_TRUE(ScriptDone());
        EXPECT_EQ(gColorGroupsWindowScript.windowOpened, c.opensWindow);
        EXPECT_EQ(GetColorGroupSwatch(1), nullptr); // freed once the popup is done
        EXPECT_EQ(GetRequesterRegistry().Count(), 0);
        // Holds for the edit item too: "Renamed" was typed into the window, but Cancel discarded
        // it.
        EXPECT_EQ(Str(groups.GetName(1)), u"#10560301");
    }
}

// --- the colour groups window ---

TEST_F(ColorGroupsWindowTest, OnlyOkWritesTheEditedNames) {
    // The finish function only queues the closing step, so it must be called after the typing
    // steps and before the window opens.
    struct cCase {
        const char* name;
        std::function<void()> finish;
        bool written;
    };
    const cCase cases[] = {
        {"OK", [] { Finish(101); }, true},
        {"Cancel", [] { Finish(104); }, false},
        {"Escape",
         [] {
             Window([](cAIRequester*) {
                 gColorGroupsWindowScript.display->PushKey(nPlatform::kKeyEscape, true, "\x1b");
                 gColorGroupsWindowScript.display->PushKey(nPlatform::kKeyEscape, false);
             });
         },
         false},
        {"close box", [] { Window([](cAIRequester* window) { window->mCloseHandler(window); }); }, false},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        gColorGroupsWindowScript = cColorGroupsWindowScript{};
        gColorGroupsWindowScript.display = mDisplay;
        // The counter would otherwise add up over the cases.
        mNeighbours.layerRedraws = 0;
        cLayerColorGroups groups;
        groups.SetName(2, cWString(u"Two"));
        Window([](cAIRequester* window) {
            // The window shows the set: a swatch and a field per group.
            EXPECT_EQ(Str(cAIRequester::GetGadgetText(window, 2002)), u"Two");
            // The built-in colour of group 1, the same value the export test finds as "167 55 55".
            EXPECT_EQ(cAIRequester::GetGadgetColor(window, 1001), 0xffa73737u);
            int32_t width = 0;
            int32_t height = 0;
            window->GetInnerSize(&width, &height);
            EXPECT_EQ(width, 286);
            EXPECT_EQ(height, 258);
            for (int32_t id : {100, 101, 102, 104})
                EXPECT_TRUE(window->HasGadget(id)) << id;
        });
        Type(2, u"Second");
        Type(12, u"Last");
        c.finish();
        OpenColorGroupsPanel(groups);
        EXPECT_FALSE(TimedOut());
        EXPECT_TRUE(ScriptDone());
        EXPECT_EQ(GetRequesterRegistry().Count(), 0);
        EXPECT_EQ(Str(groups.GetName(2)), c.written ? u"Second" : u"Two");
        // Untouched groups show their default name, text number 10560300 plus the group, here
        // 10560312.
        EXPECT_EQ(Str(groups.GetName(12)), c.written ? u"Last" : u"#10560312");
        EXPECT_EQ(Str(groups.GetName(3)), u"#10560303");
        EXPECT_EQ(Str(groups.GetStoredName(0)), u"#60300");
        // Only OK redraws the layer panels, and it does so once although two names changed.
        EXPECT_EQ(mNeighbours.layerRedraws, c.written ? 1 : 0);
    }
}

TEST_F(ColorGroupsWindowTest, ASwatchTakesTheScreenColourOnAClickAndKeepsItsOwnOnEscape) {
    // A patch of colour in the screen's bottom right corner, the window opened near the top left one.
    static int32_t sX;
    static int32_t sY;
    int32_t width = 0;
    int32_t height = 0;
    GetScreenArea(nullptr, nullptr, &width, &height);
    // The patch covers the last 20 pixels each way, so this point lies 5 pixels inside it, and the
    // point one pixel further right used below is inside as well.
    sX = width - 15;
    sY = height - 15;
    // Its colour survives the repaint of every requester with the scheme's background.
    cRequesterScreenTest::Window(width - 20, height - 20, 20, 20, 0xff336699u)->mOwnBackground = true;
    cLayerColorGroups groups;
    PointerAt(20, 20);
    Window([](cAIRequester* window) {
        // If the window reached the patch, the pick could read the window's own pixels instead.
        ASSERT_LT(window->mX + window->mWidth, sX);
        // The input is queued before Press because picking happens inside that call, which returns
        // only once a click or Escape has ended it.
        gColorGroupsWindowScript.display->PushMotion(sX, sY);
        gColorGroupsWindowScript.display->PushButton(nPlatform::kButtonLeft, true, sX, sY);
        gColorGroupsWindowScript.display->PushButton(nPlatform::kButtonLeft, false, sX, sY);
        Press(window, 1003);
        EXPECT_EQ(cAIRequester::GetGadgetColor(window, 1003), 0xff336699u);
        // The pointer still rests on the patch, so a swatch that ignored Escape would take
        // 0xff336699 and be noticed.
        gColorGroupsWindowScript.display->PushMotion(sX + 1, sY);
        gColorGroupsWindowScript.display->PushKey(nPlatform::kKeyEscape, true, "\x1b");
        gColorGroupsWindowScript.display->PushKey(nPlatform::kKeyEscape, false);
        Press(window, 1004);
        EXPECT_EQ(cAIRequester::GetGadgetColor(window, 1004), 0xffa5b339u);
    });
    Finish(101);
    OpenColorGroupsPanel(groups);
    EXPECT_TRUE(ScriptDone());
    // The pick changed only the window's copy; OK brings it into the set, and the cancelled pick
    // leaves group 4 as it was.
    EXPECT_EQ(groups.GetColor(3), 0xff336699u);
    EXPECT_EQ(groups.GetColor(4), 0xffa5b339u);
}

// Adds a temporary folder for the import and export tests. Path gives the wide form that goes into
// gPaths, while Read and Write build the narrow path themselves.
class ColorGroupsFileTest : public ColorGroupsWindowTest {
protected:
    std::u16string Path(const char* name) const {
        return Str(MultiByteToWString((mFolder.Path() + "/" + name).c_str(), 1));
    }
    // Binary mode keeps line ends as written. A file that cannot be opened gives an empty string,
    // so the caller's comparisons fail rather than this helper.
    std::string Read(const char* name) const {
        std::string text;
        FILE* in = std::fopen((mFolder.Path() + "/" + name).c_str(), "rb");
        if (in == nullptr)
            return text;
        // The character is held as an int so that EOF stays distinct from a 0xff byte.
        for (int c = std::fgetc(in); c != EOF; c = std::fgetc(in))
            text += char(c);
        std::fclose(in);
        return text;
    }
    void Write(const char* name, const std::string& text) const {
        FILE* out = std::fopen((mFolder.Path() + "/" + name).c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fputs(text.c_str(), out);
        std::fclose(out);
    }

    cTempFolder mFolder;
};

// Rows of the window's menu.
constexpr int32_t kReset = 0;
constexpr int32_t kSetAsDefault = 1;
// Row 2 is the separator, which counts as a row, so export comes at 3.
constexpr int32_t kExport = 3;
constexpr int32_t kImport = 4;

TEST_F(ColorGroupsFileTest, ImportFillsOnlyTheEditCopiesUntilConfirmed) {
    // One line per entry, red, green, blue and name, starting with entry 0. The values for entry 0
    // differ from its real ones, so importing them by mistake would show.
    std::string file = "1 2 3 Zero\n";
    // Group 5 becomes "5 0 250 Imported 5", which is 0xff0500fa, and group 12 has blue 243, which
    // is 0xf3.
    for (int32_t i = 1; i < 13; ++i)
        file += std::to_string(i) + " 0 " + std::to_string(255 - i) + " Imported " + std::to_string(i) + "\n";
    Write("in.txt", file);
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        gColorGroupsWindowScript = cColorGroupsWindowScript{};
        gColorGroupsWindowScript.display = mDisplay;
        // The first import takes the missing file and the second the real one; the queue being
        // empty afterwards proves that both questions were asked.
        gPaths = {Path("missing.txt"), Path("in.txt")};
        cLayerColorGroups groups;
        WindowMenu(kImport); // a file that does not exist changes nothing
        Window([](cAIRequester* window) { EXPECT_EQ(Str(cAIRequester::GetGadgetText(window, 2005)), u"#10560305"); });
        WindowMenu(kImport);
        Window([&groups](cAIRequester* window) {
            EXPECT_EQ(Str(cAIRequester::GetGadgetText(window, 2005)), u"Imported 5");
            EXPECT_EQ(cAIRequester::GetGadgetColor(window, 1005), 0xff0500fau);
            EXPECT_EQ(Str(groups.GetName(5)), u"#10560305"); // the set waits for OK
        });
        Finish(ok ? 101 : 104);
        OpenColorGroupsPanel(groups);
        EXPECT_TRUE(ScriptDone());
        EXPECT_TRUE(gPaths.empty());
        EXPECT_EQ(Str(groups.GetName(5)), ok ? u"Imported 5" : u"#10560305");
        // After Cancel group 12 still has its default colour, opaque white.
        EXPECT_EQ(groups.GetColor(12), ok ? 0xff0c00f3u : 0xffffffffu);
        // Entry 0 never changes.
        EXPECT_EQ(Str(groups.GetStoredName(0)), u"#60300");
        EXPECT_EQ(groups.GetStoredColor(0), kScheme45);
    }
}

TEST_F(ColorGroupsFileTest, ExportWritesTheStoredValuesAndTheWindowStaysOpen) {
    gPaths = {Path("out.txt")};
    cLayerColorGroups groups;
    groups.SetName(1, cWString(u"Stored"));
    // The typed name stays in the window's copy, so the file must hold "Stored" and not "Edited".
    Type(1, u"Edited");
    WindowMenu(kExport);
    // This step can run only if the window survived the export, and it closes it with Cancel.
    Window([](cAIRequester* window) {
        EXPECT_EQ(Str(cAIRequester::GetGadgetText(window, 2001)), u"Edited");
        Press(window, 104);
    });
    OpenColorGroupsPanel(groups);
    EXPECT_TRUE(ScriptDone());
    const std::string text = Read("out.txt");
    // The inner find locates the first line end and the outer one the second, so the substring is
    // exactly the first two lines.
    EXPECT_EQ(text.substr(0, text.find('\n', text.find('\n') + 1) + 1), "32 48 64 #60300\n167 55 55 Stored\n");
    // Entry 0 and twelve groups, each ended by a newline.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 13);
    EXPECT_EQ(Str(groups.GetName(1)), u"Stored");
}

TEST_F(ColorGroupsFileTest, ResetDropsTheEditsAndSetAsDefaultKeepsThem) {
    // Reset: unprotected groups go back to the defaults, the edits are dropped, the window closes.
    {
        cLayerColorGroups groups;
        groups.SetName(2, cWString(u"Mine"));
        // Named before it is protected, so that the reset has a changed name to leave alone.
        groups.SetName(4, cWString(u"Locked"));
        gPaths = {u"pw"};
        ASSERT_TRUE(groups.Protect(4));
        Type(1, u"Edited");
        // No closing step follows: reset closes the window itself, otherwise OpenColorGroupsPanel
        // would not return.
        WindowMenu(kReset);
        OpenColorGroupsPanel(groups);
        EXPECT_TRUE(ScriptDone());
        EXPECT_EQ(GetRequesterRegistry().Count(), 0);
        EXPECT_EQ(Str(groups.GetName(1)), u"#10560301");
        EXPECT_EQ(Str(groups.GetName(2)), u"#10560302");
        EXPECT_EQ(Str(groups.GetName(4)), u"Locked");
        EXPECT_EQ(mNeighbours.layerRedraws, 1);
    }
    // Set as default: the edits go to the set, then the set becomes the default set and is saved.
    gColorGroupsWindowScript = cColorGroupsWindowScript{};
    gColorGroupsWindowScript.display = mDisplay;
    // A new set, so nothing from the reset part above remains in it.
    cLayerColorGroups groups;
    Type(5, u"Fifth");
    WindowMenu(kSetAsDefault);
    OpenColorGroupsPanel(groups);
    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(Str(groups.GetName(5)), u"Fifth");
    EXPECT_EQ(Str(GetColorGroupDefaultName(5)), u"Fifth");
    EXPECT_EQ(Str(GetColorGroupDefaultName(0)), u"#60300");
    // The group number in the key has two digits, and the colour is stored as decimal red, green
    // and blue.
    EXPECT_EQ(mNeighbours.config[u"GUIObjectColor/Name.05"], u"Fifth");
    EXPECT_EQ(mNeighbours.config[u"GUIObjectColor/Color.05"], u"82 157 79");
    // A newly created set starts from the current defaults, so it already carries the saved name.
    EXPECT_EQ(Str(cLayerColorGroups().GetName(5)), u"Fifth");
    // The count includes the one redraw of the reset above, so setting the default added exactly
    // one.
    EXPECT_EQ(mNeighbours.layerRedraws, 2);
}

} // namespace
