// The requester commands through the dispatcher, with the user-interaction hooks answering for the user: what each
// asks (message, start value, labels), how the reply becomes the answer, cancels, and the error of an empty number
// request.
#include "mainwindow/requester_commands.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "script/command_dispatcher.h"
#include "script/command_table.h"

namespace nUI = nBase::nUserInteraction;

namespace {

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

constexpr const char* kCommands[] = {"cv_listrequest", "cv_reqfile",   "cv_reqnum",  "cv_reqfloat",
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
        for (const char* name : kCommands) {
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

} // namespace
