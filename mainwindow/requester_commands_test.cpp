// The requester commands through the dispatcher, with the user-interaction hooks answering for the user: what each
// asks (message, start value, labels), how the reply becomes the answer, cancels, and the error of an empty number
// request.
#include "mainwindow/requester_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "gui/button.h"
#include "gui/file_browser.h"
#include "gui/internal/key_input_test_support.h"
#include "gui/internal/requester_script_test_support.h"
#include "gui/internal/screen_test_support.h"
#include "gui/messages.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "gui/shell_entries.h"
#include "platform/display.h"
#include "platform/testing/temp_folder.h"
#include "script/command_dispatcher.h"
#include "script/command_table.h"
#include "shell/input_queue.h"

namespace {

namespace nUI = nBase::nUserInteraction;

// What the user does: confirm with a reply, or cancel; and what was asked.
struct cUser {
    bool confirm = true;
    std::string reply;
    bool yes = false;
    int asked = 0;
    std::string message;
    std::string start;
    std::string labels;
};
cUser gUser;

bool TextHook(const cWString& message, cWString& value) {
    ++gUser.asked;
    gUser.message = Narrow(message);
    gUser.start = Narrow(value);
    value = Wide(gUser.reply);
    return gUser.confirm;
}

bool YesNoHook(const cWString& message, const cWString& yes, const cWString& no) {
    ++gUser.asked;
    gUser.message = Narrow(message);
    gUser.labels = Narrow(yes) + "/" + Narrow(no);
    return gUser.yes;
}

void WarningHook(const cWString& message, const cWString& button) {
    ++gUser.asked;
    gUser.message = Narrow(message);
    gUser.labels = Narrow(button);
}

constexpr const char* kRequesterCommands[] = {"cv_listrequest", "cv_reqfile",   "cv_reqnum",  "cv_reqfloat",
                                              "cv_reqangle",    "cv_reqstring", "cv_request", "cv_warn"};

class RequesterCommands : public testing::Test {
protected:
    void SetUp() override {
        gUser = cUser{};
        nUI::SetTextHook(TextHook);
        nUI::SetYesNoHook(YesNoHook);
        nUI::SetWarningHook(WarningHook);
        InstallRequesterCommands();
    }
    void TearDown() override {
        for (const char* name : kRequesterCommands) {
            SetCommandHandler(name, nullptr);
        }
        nUI::SetTextHook(nullptr);
        nUI::SetYesNoHook(nullptr);
        nUI::SetWarningHook(nullptr);
    }
    static std::string Run(const std::string& command) { return Narrow(RunCommandToString(Wide(command))); }
};

TEST_F(RequesterCommands, AnswersTheReplyOrCancel) {
    const std::string title = Narrow(nUI::LocalizedText(22810));
    struct {
        const char* command;
        bool confirm;
        const char* reply;
        const char* answer;
        const char* start; // the value the requester opens with
    } const cases[] = {
        {"cv_listrequest red|green|blue", true, "1", "1 green", ""},
        {"cv_listrequest red|green|blue", true, " 2 ", "2 blue", ""},
        {"cv_listrequest red|green|blue", true, "3", "-1 Cancel", ""},
        {"cv_listrequest red|green|blue", true, "-1", "-1 Cancel", ""},
        {"cv_listrequest red|green|blue", true, "green", "-1 Cancel", ""},
        {"cv_listrequest red|green|blue", false, "0", "-1 Cancel", ""},
        {"[cv_listrequest a|b]", true, "0", "[0 a]", ""},
        {"cv_reqnum 5 0 10 How many", true, "7", "7", "5"},
        {"cv_reqnum 5 0 10 How many", true, "70", "10", "5"},
        {"cv_reqnum 5 0 10 How many", false, "7", "Cancel", "5"},
        {"cv_reqnum 5 0 10 How many", true, "", "Cancel", "5"},
        {"cv_reqnum 5.9 -3 3", true, "-8", "-3", "5"},
        {"[cv_reqnum 1 0 9 n]", true, "4", "[4]", "1"},
        {"cv_reqfloat 1.5 0 2 Size", true, "0.25", "0.25", "1.50"},
        {"cv_reqfloat 1.5 0 2 Size", true, "9", "2", "1.50"},
        {"cv_reqangle 45 0 360 Turn", true, "90.5", "90.5", "45.00"},
        {"cv_reqangle 45 0 360 Turn", false, "", "Cancel", "45.00"},
        {"cv_reqstring Name|Bob", true, "Alice", "Alice", "Bob"},
        {"cv_reqstring Name", true, "", "", ""},
        {"cv_reqstring Name|Bob", false, "x", "Cancel", "Bob"},
        {"cv_reqstring multiline Text|one\\ntwo", true, "one\nthree", "one\\nthree", "one\ntwo"},
        {"cv_reqfile >Open|/data|a.png|*.png", true, "/data/b.png", "/data/b.png", "/data/a.png"},
        {"cv_reqfile Save|/data||*.png", true, "c.png", "/data/c.png", "/data"},
        {"cv_reqfile Save||x.png|", true, "x.png", "x.png", "x.png"},
        {"cv_reqfile >Open|/data|a.png|*.png", false, "/data/b.png", "Cancel", "/data/a.png"},
        {"cv_reqfile >Open|/data|a.png|*.png", true, "  ", "Cancel", "/data/a.png"},
    };
    for (const auto& c : cases) {
        gUser.confirm = c.confirm;
        gUser.reply = c.reply;
        gUser.start.clear();
        EXPECT_EQ(Run(c.command), c.answer) << c.command << " / " << c.reply;
        EXPECT_EQ(gUser.start, c.start) << c.command;
    }
}

TEST_F(RequesterCommands, WhatIsAsked) {
    gUser.reply = "0";
    Run("cv_listrequest red|green");
    EXPECT_EQ(gUser.message, "0 red\n1 green");
    Run("cv_reqnum 1 2 3 Count");
    EXPECT_EQ(gUser.message, "Count [2 .. 3]");
    // Only numbers: the window still opens, with the default title.
    Run("cv_reqnum");
    Run("cv_reqnum 0");
    EXPECT_EQ(gUser.message, Narrow(nUI::LocalizedText(22810)) + " [0 .. 0]");
    Run("cv_reqangle 1 0 360 Turn");
    EXPECT_EQ(gUser.message, "Turn [0 .. 360] " + Narrow(nUI::LocalizedText(1051)));
    // A title of one ">" keeps it; a longer one loses its mark.
    Run("cv_reqfile >|/d|f|");
    EXPECT_EQ(gUser.message, ">");
    Run("cv_reqfile <Save as|/d|f|*.txt");
    EXPECT_EQ(gUser.message, "Save as (*.txt)");
    Run("cv_reqstring multiline |text");
    EXPECT_EQ(gUser.message, Narrow(nUI::LocalizedText(22800)));
}

TEST_F(RequesterCommands, EmptyNumberRequestsAreErrorsAndAskNothing) {
    for (const char* command : {"cv_reqnum", "cv_reqfloat", "cv_reqangle"}) {
        gUser.asked = 0;
        EXPECT_EQ(Run(command), "ERROR -1") << command;
        EXPECT_EQ(Run(std::string("[") + command + "]"), "[ERROR -1]") << command;
        EXPECT_EQ(gUser.asked, 0) << command;
    }
    EXPECT_EQ(Run("cv_listrequest"), "-1");
    EXPECT_EQ(gUser.asked, 0);
}

TEST_F(RequesterCommands, QuestionsAndWarnings) {
    gUser.yes = true;
    EXPECT_EQ(Run("cv_request Save it?\\nNow|Yes|Later"), "1");
    EXPECT_EQ(gUser.message, "Save it?\nNow");
    EXPECT_EQ(gUser.labels, "Yes/Later");
    gUser.yes = false;
    EXPECT_EQ(Run("[cv_request Sure]"), "[0]");
    EXPECT_EQ(gUser.labels, "/");
    EXPECT_EQ(Run("cv_warn Disk\\nfull"), "");
    EXPECT_EQ(gUser.message, "Disk\nfull");
    EXPECT_EQ(gUser.labels, Narrow(nUI::LocalizedText(1005)));
}

// --- with the toolkit's windows, on the headless screen ---

// Steps run from the idle callbacks against the window in front (a requester or a popup menu), the first as soon as
// it opens, each further one once the input the one before queued has been handled. A window left open long after the
// script ended is deleted, so that a run that never ends fails instead of hanging.
using tStep = tRequesterStep;
cRequesterScript gScript;
std::vector<std::string> gTitles;
int32_t gLastSerial = -1;
nPlatform::cHeadlessDisplay* gDisplay = nullptr;

void RunSteps(void*) {
    gScript.Run(GetFrontRequester());
}

// Clicks row `row` of the popup menu of `count` rows in front; a menu taller than the screen is split into columns.
// Sizes are those of a menu at scale 1.
tStep ClickMenuRow(int32_t row, int32_t count) {
    return [row, count](cAIRequester* menu) {
        constexpr int32_t kRow = 17;
        constexpr int32_t kInset = 4;
        constexpr int32_t kColumnGap = 6;
        const int32_t perColumn = std::min(count, (menu->mHeight - 2 * kInset) / kRow);
        const int32_t columns = (count + perColumn - 1) / perColumn;
        const int32_t pitch = (menu->mWidth - 2 * kInset + kColumnGap) / columns;
        const int32_t x = menu->mX + kInset + row / perColumn * pitch + 20;
        const int32_t y = menu->mY + kInset + row % perColumn * kRow + kRow / 2;
        gDisplay->PushMotion(x, y);
        // A menu takes clicks from its fourth pass on; each typed key is a pass of its own.
        for (int32_t i = 0; i < 3; ++i) {
            gDisplay->PushKey('x', true, "x");
            gDisplay->PushKey('x', false);
        }
        gDisplay->PushButton(nPlatform::kButtonLeft, true, x, y);
        gDisplay->PushButton(nPlatform::kButtonLeft, false, x, y);
    };
}

tStep Type(const std::string& text) {
    return [text](cAIRequester*) { QueueFieldText(*gDisplay, text); };
}
tStep Enter() {
    return [](cAIRequester*) { QueueKey(*gDisplay, nPlatform::kKeyReturn, "\r"); };
}
tStep Escape() {
    return [](cAIRequester*) { QueueKey(*gDisplay, nPlatform::kKeyEscape, "\x1b"); };
}
tStep ClickGadget(int32_t id) {
    return [id](cAIRequester* window) { QueueGadgetClick(*gDisplay, window, id); };
}

class RequesterCommandsWindow : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        ResetInputQueue();
        mDisplay->UseManualClock(100000);
        gDisplay = mDisplay;
        gScript = cRequesterScript{};
        gScript.display = mDisplay;
        // A window new in front takes its first step at once (a popup menu waits for input without idle passes).
        gScript.takesStepAtOnce = [](cAIRequester* front) {
            if (front->mSerial == gLastSerial)
                return false;
            gLastSerial = front->mSerial;
            return true;
        };
        gScript.beforeStep = [](cAIRequester* front) {
            if (const cAIButton* title = cAIRequester::FindGadget(front, cAIRequester::kTitleGadget); title != nullptr)
                gTitles.push_back(Narrow(title->mLabel));
        };
        Restart({});
        AddIdleCallback(cCallbackFunctor{RunSteps, nullptr, nullptr}, true);
        EnableMessageWindows();
        InstallRequesterCommands();
        ASSERT_TRUE(WriteTestFile(mBase + "/b.png", "x"));
        ASSERT_TRUE(WriteTestFile(mBase + "/c.txt", "x"));
    }
    void TearDown() override {
        for (const char* name : kRequesterCommands)
            SetCommandHandler(name, nullptr);
        DisableMessageWindows();
        RemoveIdleCallback(cCallbackFunctor{RunSteps, nullptr, nullptr});
        ResetInputQueue();
        gDisplay = nullptr;
        cRequesterScreenTest::TearDown();
    }
    static void Restart(std::vector<tStep> steps) {
        gScript.Start(std::move(steps));
        gLastSerial = -1;
        gTitles.clear();
    }
    // Runs the command with the steps; every step must have run and no window may be left.
    static std::string Run(const std::string& command, std::vector<tStep> steps) {
        Restart(std::move(steps));
        const std::string answer = Narrow(RunCommandToString(Wide(command)));
        EXPECT_EQ(gScript.next, gScript.steps.size()) << command;
        EXPECT_LE(gScript.idleRuns, cRequesterScript::kMostIdleRuns) << command << ": the window stayed open";
        EXPECT_EQ(GetFrontRequester(), nullptr) << command;
        ResetInputQueue();
        return answer;
    }

    cTempFolder mFolder;
    std::string mBase = mFolder.Path();
};

// Each requester answers from its window: the list's popup, the number and text requesters (out-of-range numbers
// clamped), and cancels answer "Cancel" ("-1 Cancel" for the list).
TEST_F(RequesterCommandsWindow, EachRequesterAnswersFromItsWindow) {
    constexpr int32_t kOk = 102;
    std::string longList;
    for (int32_t i = 0; i < 200; ++i)
        longList += (i > 0 ? "|item " : "item ") + std::to_string(i);
    struct cCase {
        std::string command;
        std::vector<tStep> steps;
        std::string answer;
    };
    const cCase cases[] = {
        {"cv_listrequest alpha|beta|gamma", {ClickMenuRow(1, 3)}, "1 beta"},
        {"cv_listrequest alpha|a/b|gamma", {ClickMenuRow(1, 3)}, "1 a/b"},
        {"[cv_listrequest alpha|beta|gamma]", {ClickMenuRow(2, 3)}, "[2 gamma]"},
        {"cv_listrequest alpha|beta|gamma", {Escape()}, "-1 Cancel"},
        // Taller than the screen: the menu is laid out in columns.
        {"cv_listrequest " + longList, {ClickMenuRow(150, 200)}, "150 item 150"},
        {"cv_reqnum 5 0 10 How many", {Type("7"), Enter()}, "7"},
        {"cv_reqnum 5 0 10 How many", {Type("25"), Enter()}, "10"},
        {"cv_reqnum 5 0 10 How many", {Type("-4"), Enter()}, "0"},
        {"cv_reqnum 5 0 10 How many", {Escape()}, "Cancel"},
        {"cv_reqnum 5 0 10 How many", {ClickGadget(103)}, "Cancel"},
        // Only a title: value, minimum and maximum 0.
        {"cv_reqnum How many", {Type("7"), Enter()}, "0"},
        {"cv_reqfloat 1.5 0 2 Size", {Type("0.25"), Enter()}, "0.25"},
        {"cv_reqfloat 1.5 0 2 Size", {Type("9"), Enter()}, "2"},
        {"cv_reqfloat 1.5 0 2 Size", {ClickGadget(kOk)}, "1.5"},
        {"cv_reqangle 45 0 360 Turn", {Type("90.5"), Enter()}, "90.5"},
        {"cv_reqangle 45 0 360 Turn", {Type("400"), ClickGadget(kOk)}, "360"},
        {"cv_reqstring Name|Bob", {Type("Alice"), Enter()}, "Alice"},
        {"cv_reqstring Name|Bob", {Enter()}, "Bob"},
        {"cv_reqstring Name|Bob", {Escape()}, "Cancel"},
        {"cv_reqstring multiline Text|one\\ntwo", {ClickGadget(kOk)}, "one\\ntwo"},
        {"cv_reqstring multiline Text|one", {ClickGadget(103)}, "Cancel"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.command.substr(0, 60));
        EXPECT_EQ(Run(c.command, c.steps), c.answer);
    }
}

// Titles: the number requester's default title; a multi-line text shows its "\n" as a line break.
TEST_F(RequesterCommandsWindow, TitlesAndTheMultiLineText) {
    std::string shown;
    auto read = [&shown](cAIRequester* window) { shown = Narrow(cAIRequester::GetMultiLineText(window, 100)); };
    EXPECT_EQ(Run("cv_reqstring multiline Notes|one\\ntwo", {read, ClickGadget(102)}), "one\\ntwo");
    EXPECT_EQ(shown, "one\ntwo");
    EXPECT_EQ(gTitles.front(), "Notes");
    EXPECT_EQ(Run("cv_reqnum 1 0 5", {Enter()}), "1");
    EXPECT_EQ(gTitles.front(), Narrow(nUI::LocalizedText(22810)));
}

// The question and the warning ask through the message windows the program installs with its display.
TEST_F(RequesterCommandsWindow, QuestionAndWarningUseTheMessageWindows) {
    constexpr int32_t kFirstAnswer = 31;
    InstallMessageWindowHooks();
    EXPECT_EQ(Run("cv_request Save it?|Yes|Later", {ClickGadget(kFirstAnswer)}), "1");
    EXPECT_EQ(Run("cv_request Save it?|Yes|Later", {ClickGadget(kFirstAnswer + 1)}), "0");
    EXPECT_EQ(Run("cv_request Save it?|Yes|Later", {Escape()}), "0");
    EXPECT_EQ(Run("cv_warn Disk full", {ClickGadget(kFirstAnswer)}), "");
    nUI::SetWarningHook(nullptr);
    nUI::SetErrorHook(nullptr);
    nUI::SetYesNoHook(nullptr);
    nUI::SetChoiceHook(nullptr);
    nUI::SetTextHook(nullptr);
}

// An empty number request is an error and opens no window; an empty list answers "-1".
TEST_F(RequesterCommandsWindow, EmptyRequestsOpenNoWindow) {
    for (const char* command : {"cv_reqnum", "cv_reqfloat", "cv_reqangle"})
        EXPECT_EQ(Run(command, {}), "ERROR -1") << command;
    EXPECT_EQ(Run("cv_listrequest", {}), "-1");
}

// The file chooser: ">" opens (only an existing file), "<" or no mark saves; the folder and the file name give the
// start, the pattern the files shown; a lone ">" is the title of a save.
TEST_F(RequesterCommandsWindow, TheFileRequesterRunsTheFileChooser) {
    constexpr int32_t kNameField = 5;
    std::vector<std::string> rows;
    // The entries the browser's list shows.
    auto readRows = [&rows](cAIRequester* window) {
        rows.clear();
        auto* browser = static_cast<cFileBrowser*>(cAIRequester::GetUserData(window));
        ASSERT_NE(browser, nullptr);
        for (cPC_Entry* entry : browser->ShownEntries())
            rows.push_back(Narrow(entry->mFileName));
    };
    std::string name;
    auto readName = [&name](cAIRequester* window) { name = Narrow(cAIRequester::GetGadgetText(window, kNameField)); };
    EXPECT_EQ(Run("cv_reqfile >Open|" + mBase + "|b.png|*.png", {readRows, readName, Enter()}), mBase + "/b.png");
    EXPECT_EQ(rows, (std::vector<std::string>{"b.png"}));
    EXPECT_EQ(name, "b.png");
    EXPECT_EQ(gTitles.front(), "Open");
    // Open mode refuses a missing file; the cancel that follows answers "Cancel".
    EXPECT_EQ(Run("cv_reqfile >Open|" + mBase + "||*.png", {Type("none.png"), Enter(), Escape()}), "Cancel");
    EXPECT_EQ(Run("cv_reqfile <Save as|" + mBase + "||*.txt", {readRows, Type("new.txt"), Enter()}),
              mBase + "/new.txt");
    EXPECT_EQ(rows, (std::vector<std::string>{"c.txt"}));
    EXPECT_EQ(gTitles.front(), "Save as");
    EXPECT_EQ(Run("cv_reqfile >||" + mBase + "/d.png|", {readName, Enter()}), mBase + "/d.png");
    EXPECT_EQ(name, "d.png");
    EXPECT_EQ(gTitles.front(), ">");
}

} // namespace
