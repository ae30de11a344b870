/*
 * Tests the questions, warnings and progress bars both through recording hooks and through the
 * console defaults, whose exact output and answers are compared. A scoped object swaps the
 * process's standard input and output for temporary files, so each console case supplies its typed
 * lines and reads back what was printed. Hooks and the console-answer switch are process-wide: the
 * fixture restores the hooks after each test, and the test that turns the switch off turns it on
 * again. Kept warnings are checked across nested keepers and a second thread.
 */
#include "foundation/user_interaction.h"

#include <stdio_ext.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/internal/text_test_support.h"
#include "foundation/wide_string.h"

namespace nUserInteractionTest {
namespace {

using namespace nBase::nUserInteraction;

// Standard input fed from a text and standard output captured, for the length of one scope.
class cConsole {
public:
    // Works on descriptors 0 and 1, because the console defaults use the C library's own stdin and
    // stdout. Text already buffered is flushed first, or it would end up in the capture file.
    explicit cConsole(const std::string& input) {
        std::fflush(stdout);
        mSavedOut = dup(1);
        mSavedIn = dup(0);
        mOut = std::tmpfile();
        FILE* in = std::tmpfile();
        if (mOut == nullptr || in == nullptr) {
            ADD_FAILURE() << "no temporary file";
            return;
        }
        std::fwrite(input.data(), 1, input.size(), in);
        std::fflush(in);
        // Descriptor 0 will share this file's offset; without the rewind the first read would
        // start at the end and find no input.
        std::rewind(in);
        dup2(fileno(mOut), 1);
        // Drops input that stdio had buffered from the earlier descriptor, which would otherwise
        // be taken as the first answer.
        __fpurge(stdin);
        dup2(fileno(in), 0);
        // The end-of-input mark stays on stdin after a case that ran out of input; it is cleared
        // so that the new text can be read.
        std::clearerr(stdin);
        std::fclose(in);
    }
    ~cConsole() {
        // Must come before descriptor 1 is switched back, or captured text still in the buffer
        // would go to the real output.
        std::fflush(stdout);
        dup2(mSavedOut, 1);
        close(mSavedOut);
        // Answers this scope left unread must not reach the next reader of stdin.
        __fpurge(stdin);
        dup2(mSavedIn, 0);
        close(mSavedIn);
        std::clearerr(stdin);
        if (mOut != nullptr) {
            std::fclose(mOut);
        }
    }
    cConsole(const cConsole&) = delete;
    cConsole& operator=(const cConsole&) = delete;

    // Everything printed since the scope began. The stream shares its offset with descriptor 1,
    // and reading to the end leaves that offset at the end, so later printing is appended and the
    // call can be repeated.
    std::string Output() {
        std::fflush(stdout);
        std::string text;
        std::rewind(mOut);
        char buffer[256];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, mOut)) > 0) {
            text.append(buffer, got);
        }
        return text;
    }

private:
    int mSavedOut = -1;
    int mSavedIn = -1;
    FILE* mOut = nullptr;
};

// What the recording hooks saw.
struct cHookRecord {
    std::string hook;
    std::vector<std::string> texts;
};
cHookRecord gRecord;

void RecordHookWarning(const cWString& m, const cWString& l) {
    gRecord = {"warning", {Narrow(m), Narrow(l)}};
}
void RecordError(const cWString& m) {
    gRecord = {"error", {Narrow(m)}};
}
// The fixed answers of this hook and the choice hook differ from what the console gives on empty
// input (no, and -1), so a call that missed the hook would show.
bool RecordYesNo(const cWString& m, const cWString& y, const cWString& n) {
    gRecord = {"yesno", {Narrow(m), Narrow(y), Narrow(n)}};
    return true;
}
int32_t RecordChoice(const cWString& m, const cWString& a, const cWString& b, const cWString& c) {
    gRecord = {"choice", {Narrow(m), Narrow(a), Narrow(b), Narrow(c)}};
    return 3;
}
bool RecordText(const cWString& m, cWString& v) {
    gRecord = {"text", {Narrow(m), Narrow(v)}};
    v = u"typed";
    return true;
}

// Like the real tables, every identifier has a text of its own that lives as long as the table.
const cWString& HookTestTexts(uint32_t identifier) {
    static const std::vector<std::pair<uint32_t, cWString>>* const texts =
        new std::vector<std::pair<uint32_t, cWString>>{
            {1000, u"Something went wrong"}, {1001, u"Yes"}, {1002, u"No"}, {1005, u"OK"}, {1006, u"Cancel"}, {0, u""}};
    for (const auto& [id, text] : *texts) {
        if (id == identifier) {
            return text;
        }
    }
    // An unlisted identifier gets the empty text of the last entry, so the entry for 0 has to stay
    // at the end.
    return texts->back().second;
}

class UserInteractionTest : public ::testing::Test {
protected:
    // Null puts each console default back; a hook left behind would take calls in later tests.
    void TearDown() override {
        SetWarningHook(nullptr);
        SetErrorHook(nullptr);
        SetYesNoHook(nullptr);
        SetChoiceHook(nullptr);
        SetTextHook(nullptr);
        SetProgressBarFactory(nullptr);
        SetLocalizedTextHook(nullptr);
    }
};

TEST_F(UserInteractionTest, RestoredConsoleHooksPrintTheExactTexts) {
    SetWarningHook(&RecordHookWarning);
    SetErrorHook(&RecordError);
    SetYesNoHook(&RecordYesNo);
    SetChoiceHook(&RecordChoice);
    SetTextHook(&RecordText);
    {
        // Custom hooks take every call: nothing reaches the console.
        cConsole console("");
        cWString value(u"v");
        Warning(u"m", u"b");
        EXPECT_EQ(gRecord.hook, "warning");
        Error(u"m");
        EXPECT_EQ(gRecord.hook, "error");
        EXPECT_TRUE(AskYesNo(u"m", u"y", u"n"));
        EXPECT_EQ(AskChoice(u"m", u"a", u"b", u"c"), 3);
        EXPECT_TRUE(AskText(u"m", value));
        EXPECT_EQ(Narrow(value), "typed");
        EXPECT_EQ(console.Output(), "");
    }
    SetWarningHook(nullptr);
    SetErrorHook(nullptr);
    SetYesNoHook(nullptr);
    SetChoiceHook(nullptr);
    SetTextHook(nullptr);

    struct cCase {
        const char* name;
        std::string input;
        std::function<int32_t()> call;
        std::string output;
        int32_t result;
    };
    // Shared by reference with the text case, which must turn it from "old name" into "new"; the
    // check after the loop reads it.
    cWString value(u"old name");
    const std::vector<cCase> cases = {
        {"warning", "",
         [] {
             Warning(u"Disk full", u"OK");
             return 0;
         },
         "WARNING : Disk full [OK]\n", 0},
        {"error", "",
         [] {
             Error(u"Cannot open");
             return 0;
         },
         "ERROR : Cannot open\n", 0},
        {"yes/no", "y\n", [] { return int32_t(AskYesNo(u"Save?", u"Yes", u"No")); },
         "ENTER : Save?  [y=Yes, n=No]\n[Y/N]\n", 1},
        {"choice", "2\n", [] { return AskChoice(u"Pick", u"one", u"two", u"three"); },
         "ENTER : Pick  [1=one, 2=two, 3=three]\n[1/2/3]\n", 2},
        {"text", "new\ny\n", [&value] { return int32_t(AskText(u"Name", value)); }, "ENTER : Name  [old name]\n[Y/N]\n",
         1},
        {"narrow text in the ANSI code page", "",
         [] {
             Warning(u"Caf\u00e9 \u2713", u"\u00c9");
             return 0;
         },
         "WARNING : Caf\xC3\xA9 \xE2\x9C\x93 [\xC3\x89]\n", 0},
        {"empty texts", "",
         [] {
             Warning(cWString(), cWString());
             return 0;
         },
         "WARNING :  []\n", 0},
    };
    // Each case gets its own console, and the call runs before the output is compared. In the text
    // case the word comes from the first input line and the confirmation from the second.
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cConsole console(c.input);
        EXPECT_EQ(c.call(), c.result);
        EXPECT_EQ(console.Output(), c.output);
    }
    EXPECT_EQ(Narrow(value), "new");
}

TEST_F(UserInteractionTest, ConsoleAnswersAreReadOneLineAtATime) {
    struct cCase {
        std::string input;
        std::vector<int32_t> yesNo; // answers of consecutive questions
    };
    // The first character that is not blank decides, so "yes please" is yes. An empty line is a
    // complete answer: when a line with y follows it, the first question gets no and the second
    // yes. In the last case the one line is used up and the second question meets the end of the
    // input.
    const std::vector<cCase> cases = {
        {"y\n", {1}},      {"Y\n", {1}},    {"yes please\n", {1}}, {"  y\n", {1}},
        {"n\n", {0}},      {"x\n", {0}},    {"\n", {0}},           {"", {0}},
        {"y", {1}},        {"y\r\n", {1}},  {"y\ny\n", {1, 1}},    {"n\ny\n", {0, 1}},
        {"\ny\n", {0, 1}}, {"y\n", {1, 0}}, // input ends: no
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.input);
        cConsole console(c.input);
        for (int32_t expected : c.yesNo) {
            EXPECT_EQ(int32_t(AskYesNo(u"q", u"y", u"n")), expected);
        }
    }

    // The digit itself is the result, so " 3" gives 3; 0 and 4 lie just outside the accepted range
    // and give -1, as do a letter, a blank line and no input.
    const std::vector<std::pair<std::string, int32_t>> choices = {
        {"1\n", 1}, {"2\n", 2}, {"3\n", 3}, {" 3\n", 3}, {"4\n", -1}, {"0\n", -1}, {"a\n", -1}, {"\n", -1}, {"", -1},
    };
    for (const auto& [input, expected] : choices) {
        SCOPED_TRACE(input);
        cConsole console(input);
        EXPECT_EQ(AskChoice(u"q", u"a", u"b", u"c"), expected);
    }
}

// With the answers not read, every question takes the answer of an ended input at once, and what is waiting on
// standard input stays there for whoever reads it.
TEST_F(UserInteractionTest, UnreadConsoleAnswersTakeTheDefaultsAndLeaveTheInput) {
    cConsole console("y\n1\nnew\ny\n");
    SetConsoleAnswersRead(false);
    EXPECT_FALSE(AskYesNo(u"q", u"y", u"n"));
    EXPECT_EQ(AskChoice(u"q", u"a", u"b", u"c"), -1);
    cWString value(u"old");
    EXPECT_FALSE(AskText(u"Name", value));
    EXPECT_EQ(std::u16string(value.View()), u"old");
    EXPECT_NE(console.Output().find("the default is taken"), std::string::npos);
    // The fixture does not restore this switch; without this line later console tests would get
    // the defaults instead of their input.
    SetConsoleAnswersRead(true);
    // The three questions above consumed nothing, so the first two lines, y and 1, still answer
    // these two.
    EXPECT_TRUE(AskYesNo(u"q", u"y", u"n"));
    EXPECT_EQ(AskChoice(u"q", u"a", u"b", u"c"), 1);
}

TEST_F(UserInteractionTest, ConsoleTextQuestionTakesOneWord) {
    struct cCase {
        const char* name;
        std::string input;
        std::u16string value;
        bool confirmed;
    };
    // The word and the confirmation are separate lines, and the value changes even when the second
    // says no. The rest of a word's line goes with it: of the 5000 bytes 4095 are kept, the other
    // 905 are dropped, and the y on the next line still confirms.
    const std::vector<cCase> cases = {
        {"word and yes", "new\ny\n", u"new", true},
        {"empty word keeps the value", "\ny\n", u"old", true},
        {"blank word keeps the value", "   \nY\n", u"old", true},
        {"no input keeps the value", "", u"old", false},
        {"changed but not confirmed", "new\nn\n", u"new", false},
        {"first word only", "  two words\ny\n", u"two", true},
        {"ANSI code page", "caf\xC3\xA9\ny\n", u"caf\u00e9", true},
        {"cut at 4095 bytes", std::string(5000, 'a') + "\ny\n", std::u16string(4095, u'a'), true},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cConsole console(c.input);
        cWString value(u"old");
        EXPECT_EQ(AskText(u"Name", value), c.confirmed);
        EXPECT_EQ(std::u16string(value.View()), c.value);
    }
}

TEST_F(UserInteractionTest, DefaultLabelsAreLocalisedTexts) {
    SetWarningHook(&RecordHookWarning);
    SetYesNoHook(&RecordYesNo);
    struct cCase {
        const char* name;
        std::function<void()> call;
        cHookRecord expected;
    };
    const std::vector<cCase> cases = {
        {"WarningDefaultButton", [] { WarningDefaultButton(u"msg"); }, {"warning", {"msg", "OK"}}},
        {"WarningDefault", [] { WarningDefault(); }, {"warning", {"Something went wrong", "OK"}}},
        {"AskYesNoDefault", [] { AskYesNoDefault(u"msg"); }, {"yesno", {"msg", "Yes", "No"}}},
        {"AskConfirm", [] { AskConfirm(u"msg"); }, {"yesno", {"msg", "OK", "Cancel"}}},
    };
    SetLocalizedTextHook(&HookTestTexts);
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared so that a call that reached no hook cannot pass on the record of the case before
        // it.
        gRecord = {};
        c.call();
        EXPECT_EQ(gRecord.hook, c.expected.hook);
        EXPECT_EQ(gRecord.texts, c.expected.texts);
    }
    // Without a lookup every localised text is empty.
    SetLocalizedTextHook(nullptr);
    AskConfirm(u"msg");
    EXPECT_EQ(gRecord.texts, (std::vector<std::string>{"msg", "", ""}));
    EXPECT_TRUE(LocalizedText(1005).IsEmpty());
}

// Warnings given on a thread with a keeper wait in the innermost keeper, in order, until its owner shows them; the
// other threads, and the thread once its keepers are gone, show theirs at once.
std::vector<std::string> gKeeperShown;
void RecordShownWarning(const cWString& m, const cWString& l) {
    gKeeperShown.push_back(Narrow(m) + "/" + Narrow(l));
}

TEST_F(UserInteractionTest, KeptWarningsWaitUntilTheirOwnerShowsThem) {
    gKeeperShown.clear();
    SetWarningHook(&RecordShownWarning);
    SetLocalizedTextHook(&HookTestTexts);
    std::vector<cKeptWarning> outerKept;
    std::vector<cKeptWarning> innerKept;
    {
        cWarningKeeper outer;
        Warning(u"first", u"Go");
        {
            cWarningKeeper inner;
            WarningDefaultButton(u"inner");
            innerKept = inner.TakeAll();
            EXPECT_TRUE(inner.TakeAll().empty());
        }
        // The current keeper is a thread-local pointer, so this new thread has none and its
        // warning is shown at once though outer still lives.
        std::thread([] { Warning(u"elsewhere", u"Now"); }).join();
        // The end of the inner keeper made outer current again, so this warning joins "first"
        // there.
        WarningDefault();
        // Taken before the scope closes, since what a keeper still holds is lost with it.
        outerKept = outer.TakeAll();
    }
    EXPECT_EQ(gKeeperShown, std::vector<std::string>{"elsewhere/Now"});
    Warning(u"after", u"OK");
    // The owner decides the order between keepers: the inner warning was given before the default
    // one but is shown after it.
    ShowKeptWarnings(outerKept);
    ShowKeptWarnings(innerKept);
    EXPECT_EQ(gKeeperShown, (std::vector<std::string>{"elsewhere/Now", "after/OK", "first/Go",
                                                      "Something went wrong/OK", "inner/OK"}));
}

// A progress bar that knows how deep it is nested and asks to abort past a position.
int32_t gLiveBars = 0;
class cCountingBar : public cProgressBarInterface {
public:
    // The depth is the number of live bars, this one included, so two bars alive at once get 1 and
    // 2.
    cCountingBar() : mDepth(++gLiveBars) {}
    ~cCountingBar() override { --gLiveBars; }
    void SetTitle(const cWString&) override {}
    void Show() override {}
    void Hide() override {}
    void SetTotal(int32_t total) override { mTotal = total; }
    bool SetPosition(int32_t position) override { return position > mTotal; }
    int32_t mDepth;
    int32_t mTotal = 0;
};
cProgressBarInterface* MakeCountingBar() {
    return new cCountingBar();
}

TEST_F(UserInteractionTest, ProgressBarsNest) {
    // Console bars: independent objects that never abort, whatever they are told.
    cProgressBarInterface* outer = nullptr;
    cProgressBarInterface* inner = nullptr;
    ASSERT_EQ(CreateProgressBar(outer), outer);
    ASSERT_NE(outer, nullptr);
    CreateProgressBar(inner);
    ASSERT_NE(inner, nullptr);
    EXPECT_NE(inner, outer);
    outer->SetTitle(u"outer");
    outer->Show();
    outer->SetTotal(10);
    inner->SetTotal(0);
    for (int32_t position : {INT_MIN, -1, 0, 1, 10, 11, INT_MAX}) {
        EXPECT_FALSE(inner->SetPosition(position)) << position;
        EXPECT_FALSE(outer->SetPosition(position)) << position;
    }
    inner->Hide();
    delete inner;
    EXPECT_FALSE(outer->SetPosition(5));
    delete outer;

    // An installed factory makes every bar, nested ones included; null brings the console bars back.
    SetProgressBarFactory(&MakeCountingBar);
    cProgressBarInterface* first = nullptr;
    cProgressBarInterface* second = nullptr;
    CreateProgressBar(first);
    CreateProgressBar(second);
    // Checked first, because the static casts below are valid only for this type.
    ASSERT_NE(dynamic_cast<cCountingBar*>(first), nullptr);
    ASSERT_NE(dynamic_cast<cCountingBar*>(second), nullptr);
    EXPECT_EQ(static_cast<cCountingBar*>(first)->mDepth, 1);
    EXPECT_EQ(static_cast<cCountingBar*>(second)->mDepth, 2);
    second->SetTotal(3);
    // With a total of 3, position 3 is still within it and 4 asks to abort.
    EXPECT_FALSE(second->SetPosition(3));
    EXPECT_TRUE(second->SetPosition(4));
    delete second;
    delete first;
    EXPECT_EQ(gLiveBars, 0);
    SetProgressBarFactory(nullptr);
    cProgressBarInterface* console = nullptr;
    CreateProgressBar(console);
    EXPECT_NE(dynamic_cast<cProgressBarDefault*>(console), nullptr);
    delete console;
}

} // namespace
} // namespace nUserInteractionTest
