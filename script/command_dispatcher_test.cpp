#include "script/command_dispatcher.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "foundation/internal/text_test_support.h"
#include "platform/instance_link.h"
#include "script/command_table.h"
#include "shell/main_window.h"

namespace {

std::u16string Str(const cWString& text) {
    return std::u16string(text.View());
}

// The arguments the silent test command saw, in order.
std::vector<std::u16string> gSeen;

void Echo(cCommandContext& context, const cWString& arguments) {
    AppendCommandResult(context, arguments);
}
void TwoAnswers(cCommandContext& context, const cWString&) {
    AppendCommandResult(context, u"a");
    AppendCommandResult(context, u"b");
}
void Silent(cCommandContext&, const cWString& arguments) {
    gSeen.push_back(Str(arguments));
}
// Appends its argument (a number n) as n answers of 1000 characters each.
void Flood(cCommandContext& context, const cWString& arguments) {
    const cWString block = cWString(u"x").Repeat(1000);
    for (int32_t i = arguments.ToInt(); i > 0; --i)
        AppendCommandResult(context, block);
}

// Rows that have no handler of their own yet stand in for test commands; the fixture puts them back.
class CommandDispatcher : public ::testing::Test {
protected:
    void SetUp() override {
        gSeen.clear();
        Install("cv_nop", Echo);
        Install("cv_beep", TwoAnswers);
        Install("cv_warn", Silent);
        Install("cv_gauge", Flood);
    }
    void TearDown() override {
        for (const auto& [name, handler] : mSaved)
            SetCommandHandler(name, handler);
    }
    void Install(const char* name, tCommandHandler handler) {
        mSaved.emplace_back(name, SetCommandHandler(name, handler));
    }

    std::vector<std::pair<const char*, tCommandHandler>> mSaved;
};

struct cStatementCase {
    const char16_t* text;
    int32_t index;
    bool found;
    const char16_t* statement;
    int32_t listMode;
};

TEST_F(CommandDispatcher, StatementsAreSplitInPlainAndListMode) {
    const cStatementCase cases[] = {
        {u"cv_a x", 0, true, u"cv_a x", 0},
        {u"  cv_a x  ", 0, true, u"cv_a x  ", 0}, // leading blanks go, trailing ones stay
        {u"cv_a x", 1, false, u"", 0},
        {u"", 0, true, u"", 0},
        {u"[a][b]", 0, true, u"a", 1},
        {u"[a][b]", 1, true, u"b", 1},
        {u"[a][b]", 2, false, u"", 1},
        {u" [a [b] c] \t[d]", 0, true, u"a [b] c", 1}, // nested brackets are copied as they stand
        {u" [a [b] c] \t[d]", 1, true, u"d", 1},
        {u"[a][b c", 1, true, u"b c", 1},    // a missing closing bracket takes the rest
        {u"[a] junk [b]", 1, false, u"", 1}, // text that is no statement ends the list
        {u"[a [b", 1, false, u"", 1},        // the end of the text inside a skipped statement
        {u"[a] ", 1, false, u"", 1},
    };
    for (const cStatementCase& c : cases) {
        SCOPED_TRACE(Narrow(c.text) + " #" + std::to_string(c.index));
        char16_t out[64];
        CommandListMode = 1 - c.listMode;
        EXPECT_EQ(GetCommandStatement(c.text, out, c.index), c.found);
        if (c.found) {
            EXPECT_EQ(std::u16string(out), c.statement);
        }
        EXPECT_EQ(CommandListMode, c.listMode);
    }
}

struct cRunCase {
    const char16_t* text;
    const char16_t* result;
    int32_t found;
};

TEST_F(CommandDispatcher, TextsRunStatementByStatement) {
    const cRunCase cases[] = {
        {u"cv_nop hello", u"hello", 1},
        {u"CV_NoP hello", u"hello", 1},               // the first word is lower-cased for the lookup
        {u"   cv_nop hello", u"hello", 1},            // leading blanks of a plain text
        {u"cv_nop\thello\tworld", u"hello world", 1}, // tabs act as blanks and reach the handler as blanks
        {u"cv_nop x  ", u"x  ", 1},                   // trailing blanks reach the handler
        {u"cv_nop", u"", 1},
        {u"cv_nop\u00e9 x", u"x", 1}, // the lookup stops at the first non-ASCII character, the arguments do not
        {u"cv_nopx y", u"", 0},
        {u"cv_unknown 1", u"", 0},
        {u"", u"", 0},
        {u"cv_beep", u"ab", 1}, // several answers join without separator
        {u"[cv_beep]", u"[a][b]", 1},
        {u"[cv_nop 1][cv_warn]", u"[1][]", 1},    // a statement without answer gives "[]"
        {u"[cv_nop 1][cv_unknown]", u"[1][]", 0}, // found follows the last statement
        {u"[ cv_nop 1]", u"[]", 0},               // a blank after the bracket leaves the first word empty
        {u"[cv_nop [x] y]", u"[[x] y]", 1},
        {u"[cv_nop 1] junk [cv_nop 2]", u"[1]", 1},
        {u"[cv_nop 1][cv_nop 2", u"[1][2]", 1},
        {u"cv_flipsenum 1 2", u"ERROR -1", 1}, // a command that is not available fails clearly
        {u"[cv_flipsenum][cv_nop z]", u"[ERROR -1][z]", 1},
    };
    for (const cRunCase& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        cCommandContext context{};
        context.text = c.text;
        context.found = 7;
        ExecuteCommandText(context);
        EXPECT_EQ(std::u16string(context.result), c.result);
        EXPECT_EQ(context.found, c.found);
    }
}

TEST_F(CommandDispatcher, LongTextsRunLikeShortOnes) {
    // Around the size where the working buffers move from the fixed ones to allocated ones.
    for (int32_t length : {7990, 7999, 8000, 8193, 20000}) {
        SCOPED_TRACE(length);
        const cWString argument = cWString(u"y").Repeat(length);
        const cWString result = RunCommandToString(cWString(u"[cv_warn ") + argument + u"][cv_nop z]");
        EXPECT_EQ(Str(result), u"[][z]");
        ASSERT_EQ(gSeen.size(), 1u);
        EXPECT_EQ(gSeen.back(), Str(argument));
        gSeen.clear();
    }
}

TEST_F(CommandDispatcher, TheResultNeverGrowsBeyondItsBuffer) {
    struct cCase {
        const char16_t* text;
        size_t length;
        const char16_t* ending;
    };
    const cCase cases[] = {
        {u"cv_gauge 8", 8000, u"x"},
        {u"cv_gauge 9", 8193, u"x"},
        {u"[cv_gauge 9]", 8193, u"x]"}, // a cut answer keeps its closing bracket
        {u"[cv_gauge 8][cv_gauge 1][cv_warn][cv_nop a]", 8193, u"x]"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        cCommandContext context{};
        context.text = c.text;
        ExecuteCommandText(context);
        const std::u16string result(context.result);
        EXPECT_EQ(result.size(), c.length);
        EXPECT_TRUE(result.ends_with(c.ending));
        EXPECT_EQ(context.result[kCommandResultCapacity], 0);
    }
}

TEST_F(CommandDispatcher, AnswersAndErrorsFollowTheListMode) {
    struct cCase {
        int32_t listMode;
        int32_t code; // INT_MIN: an answer "v" instead of an error
        const char16_t* result;
    };
    const cCase cases[] = {
        {0, 12, u"ERROR 12"}, {1, 12, u"[ERROR 12]"}, {0, -1, u"ERROR -1"}, {1, -1, u"[ERROR -1]"},
        {0, 0, u""},          {1, 0, u"[]"},          {0, INT_MIN, u"v"},   {1, INT_MIN, u"[v]"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.listMode) + " " + std::to_string(c.code));
        cCommandContext context{};
        std::memcpy(context.result, u"p", 2 * sizeof(char16_t));
        CommandListMode = c.listMode;
        CommandResultCount = 3;
        if (c.code == INT_MIN)
            AppendCommandResult(context, cWString(u"v"));
        else
            AppendCommandError(context, c.code);
        EXPECT_EQ(std::u16string(context.result), std::u16string(u"p") + c.result);
        EXPECT_EQ(CommandResultCount, 4); // an empty error counts too, so no second "[]" is added
    }
    CommandListMode = 0;
}

TEST_F(CommandDispatcher, NumbersAreReadInTheCLocale) {
    struct cCase {
        const char16_t* arguments;
        int32_t count;
        std::vector<double> reals;
        std::vector<int32_t> ints;
        const char16_t* rest;
    };
    const cCase cases[] = {
        {u"3.7 -2.5 word", 2, {3.7, -2.5}, {3, -2}, u" word"},
        {u"word 5", 1, {0.0}, {0}, u"word 5"},
        {u"", 3, {0.0, 0.0, 0.0}, {0, 0, 0}, u""},
        {u"7", 3, {7.0, 0.0, 0.0}, {7, 0, 0}, u""}, // missing numbers read as 0
        {u"  1e3\t2.5E-1 x", 2, {1000.0, 0.25}, {1000, 0}, u" x"},
        {u"1,5", 2, {1.0, 0.0}, {1, 0}, u",5"}, // the comma is no decimal point
        {u"1e300 -1e300 nan", 3, {1e300, -1e300}, {INT_MAX, INT_MIN, 0}, u""},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(Narrow(c.arguments));
        const cWString rest = ParseCommandNumbers(cWString(c.arguments), c.count);
        EXPECT_EQ(Str(rest), c.rest);
        for (size_t i = 0; i < c.reals.size(); ++i)
            EXPECT_DOUBLE_EQ(CommandRealArgs[i], c.reals[i]) << i;
        for (size_t i = 0; i < c.ints.size(); ++i)
            EXPECT_EQ(CommandIntArgs[i], c.ints[i]) << i;
    }

    // 25 numbers, the most a handler asks for; entries beyond the count keep their values.
    cWString text;
    for (int32_t i = 1; i <= 25; ++i)
        text += cWString::Format(u"%d.5 ", i);
    text += u"tail";
    EXPECT_EQ(Str(ParseCommandNumbers(text, 25)), u" tail");
    for (int32_t i = 0; i < 25; ++i) {
        EXPECT_DOUBLE_EQ(CommandRealArgs[i], i + 1.5);
        EXPECT_EQ(CommandIntArgs[i], i + 1);
    }
    ParseCommandNumbers(cWString(u"-9"), 1);
    EXPECT_EQ(CommandIntArgs[0], -9);
    EXPECT_EQ(CommandIntArgs[1], 2);
}

TEST_F(CommandDispatcher, WideEntryPointCopiesTheResult) {
    char16_t out[kCommandOutputCapacity];
    out[0] = u'?';
    EXPECT_EQ(ExecuteCommandW(nullptr, out), 0);
    EXPECT_EQ(ExecuteCommandW(u"", out), 0);
    EXPECT_EQ(out[0], u'?');
    EXPECT_EQ(ExecuteCommandW(u"cv_nop abc", out), 4);
    EXPECT_EQ(std::u16string(out), u"abc");
    EXPECT_EQ(ExecuteCommandW(u"cv_unknown", out), 1);
    EXPECT_EQ(std::u16string(out), u"");
    // A short answer after a long one carries nothing of it, and commands are found in any case.
    EXPECT_EQ(ExecuteCommandW(u"cv_gauge 3", out), 3001);
    EXPECT_EQ(ExecuteCommandW(u"CV_Nop ab", out), 3);
    EXPECT_EQ(std::u16string(out), u"ab");
    // Without a buffer the text still runs.
    EXPECT_EQ(ExecuteCommandW(u"cv_warn seen", nullptr), 0);
    EXPECT_EQ(gSeen, std::vector<std::u16string>{u"seen"});
}

TEST_F(CommandDispatcher, QueuedCommandsAreAnsweredAndKeepTheStateOfTheRunTheyInterrupt) {
    struct cCase {
        const char16_t* text;
        int32_t mode;
        int32_t status; // nPlatform::eInstanceAnswerStatus
        const char* answer;
    };
    const cCase cases[] = {
        {u"cv_nop hi", 1, nPlatform::kAnswerData, "hi"},
        {u"[cv_nop h\u00e9][cv_nop 2]", 1, nPlatform::kAnswerData, "[h\xc3\xa9][2]"},
        {u"cv_warn", 1, nPlatform::kAnswerData, ""}, // found, even with an empty result
        {u"cv_nop 1\n", 1, nPlatform::kAnswerData, "1\n"},
        {u"[cv_nop 1][cv_unknown]", 1, nPlatform::kAnswerRefused, ""},
        {u"cv_unknown", 1, nPlatform::kAnswerRefused, ""},
        {u"cv_nop hi", 0, nPlatform::kAnswerAcknowledged, ""},
        {u"cv_unknown", 0, nPlatform::kAnswerAcknowledged, ""},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        int32_t replies = 0;
        nPlatform::cInstanceAnswer answer;
        auto* command = new cDdeCommand;
        command->text = cWString(c.text);
        command->mode = c.mode;
        command->reply = [&](const nPlatform::cInstanceAnswer& a) {
            ++replies;
            answer = a;
        };
        CommandListMode = 1;
        CommandResultCount = 5;
        RunQueuedCommand(command);
        EXPECT_EQ(replies, 1);
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.text, c.answer);
        EXPECT_EQ(CommandListMode, 1);
        EXPECT_EQ(CommandResultCount, 5);
    }
    CommandListMode = 0;
}

TEST_F(CommandDispatcher, NestedRunsShareTheListModeAndCounter) {
    // cv_cmd appends the nested run's result after that run set the list mode: a plain nested text leaves its
    // answer unbracketed inside an outer list.
    EXPECT_EQ(Str(RunCommandToString(cWString(u"[cv_cmd cv_nop a][cv_nop b]"))), u"a[b]");
    EXPECT_EQ(Str(RunCommandToString(cWString(u"cv_cmd [cv_nop a][cv_nop b]"))), u"[[a][b]]");
    EXPECT_EQ(Str(RunCommandToString(cWString(u"cv_cmd cv_cmd cv_nop deep"))), u"deep");
}

TEST_F(CommandDispatcher, NestingIsBoundedAndKeepsNoBuffersOnTheStack) {
    // Every level up to the bound runs; one cv_cmd more answers an error instead of running its text.
    const cWString one(u"cv_cmd ");
    const cWString inner(u"cv_nop deep");
    EXPECT_EQ(Str(RunCommandToString(one.Repeat(kCommandNestingLimit - 1) + inner)), u"deep");
    EXPECT_EQ(Str(RunCommandToString(one.Repeat(kCommandNestingLimit) + inner)), u"ERROR -1");
    // A text of about 7,000 characters handed over by a second instance, nesting a thousand levels.
    EXPECT_EQ(Str(RunCommandToString(one.Repeat(1000) + u"cv_undo")), u"ERROR -1");
    EXPECT_EQ(GetCommandRunDepth(), 0);
}

TEST_F(CommandDispatcher, TabsBecomeBlanksOutsideQuotedText) {
    struct cCase {
        const char16_t* text;
        const char16_t* answer;
    };
    const cCase cases[] = {
        {u"cv_nop\tx\ty", u"x y"},
        {u"cv_nop \"t\tx.tlx\"", u"\"t\tx.tlx\""},
        {u"cv_nop \"a\tb\"\tc\t\"d\te\"", u"\"a\tb\" c \"d\te\""},
        // Inside quotes an escaped quote does not end the quoted text, as the hand-over quotes names.
        {u"cv_nop \"a\\\"\tb\"\tc", u"\"a\\\"\tb\" c"},
        {u"cv_nop \"a\\\\\"\tb", u"\"a\\\\\" b"},
        {u"cv_nop \"open\tto the end", u"\"open\tto the end"},
        {u"[cv_nop \"q\t\"][cv_nop\tz\tw]", u"[\"q\t\"][z w]"},
    };
    for (const cCase& c : cases)
        EXPECT_EQ(Str(RunCommandToString(cWString(c.text))), c.answer) << Narrow(c.text);
}

TEST(CommandTable, HoldsEveryCommandOnceInItsOrder) {
    ASSERT_EQ(CommandTable[kCommandRowCount].name, nullptr);
    std::set<std::string> names;
    int32_t setLutRows = 0;
    for (int32_t i = 0; i < kCommandRowCount; ++i) {
        const char* name = CommandTable[i].name;
        ASSERT_NE(name, nullptr) << i;
        ASSERT_NE(CommandTable[i].handler, nullptr) << name;
        const std::string text(name);
        EXPECT_TRUE(text.starts_with("cv_")) << text;
        EXPECT_LE(text.size(), 26u) << text;
        EXPECT_EQ(text.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_"), std::string::npos) << text;
        names.insert(text);
        if (text == "cv_setlut")
            ++setLutRows;
    }
    EXPECT_EQ(names.size(), 471u);
    EXPECT_EQ(setLutRows, 2);

    struct cRow {
        int32_t index;
        const char* name;
    };
    const cRow rows[] = {
        {0, "cv_writepixel"}, {1, "cv_dot"},         {19, "cv_initarea"}, {277, "cv_cmd"},    {309, "cv_undo"},
        {310, "cv_redo"},     {361, "cv_runscript"}, {382, "cv_setlut"},  {389, "cv_setlut"}, {471, "cv_clipboardsize"},
    };
    for (const cRow& row : rows)
        EXPECT_STREQ(CommandTable[row.index].name, row.name) << row.index;
}

TEST(CommandTable, OnlyBuiltCommandsHaveHandlersOfTheirOwn) {
    const std::set<std::string> own = {"cv_cmd",         "cv_runscript",     "cv_selectshapetool",  "cv_undo",
                                       "cv_redo",        "cv_undoopenstack", "cv_undoclosestack",   "cv_updateundo",
                                       "cv_reapply",     "cv_layerinvert",   "cv_stackopen",        "cv_stackclose",
                                       "cv_spareswap",   "cv_swap",          "cv_loadproject",      "cv_layerhold",
                                       "cv_layerfetch",  "cv_fileinfo",      "cv_loadimage",        "cv_loadlayer",
                                       "cv_savedisplay", "cv_saveimage",     "cv_savelayer",        "cv_savemode",
                                       "cv_saveproject", "cv_loadspare",     "cv_clipsavestructure",
                                       "cv_guidelineadd", "cv_guidelinemodify", "cv_guidelineremove",
                                       "cv_guidelineenum", "cv_guidelinename", "cv_guidelinevisible",
                                       "cv_guidelinesnap", "cv_guidelinecollapse", "cv_guidelinemarge",
                                       "cv_guidelinecolor", "cv_guidelineassist"};
    // The folder, alpha-mode and cache-hold commands.
    const std::set<std::string> folders = {"cv_getpath",        "cv_gethostpath",     "cv_gettemppath",
                                           "cv_copytoconfig",   "cv_alphaloadmode",   "cv_alphasavemode",
                                           "cv_lockcacheflush", "cv_unlockcacheflush"};
    // The image sequence commands.
    const std::set<std::string> sequences = {"cv_loadsequence", "cv_savesequence"};
    // The custom brush's file commands.
    const std::set<std::string> brushes = {"cv_loadbrush", "cv_loadbrushanim", "cv_savebrush", "cv_savebrushanim"};
    // The effect-stack commands and the image operations.
    const std::set<std::string> effects = {
        "cv_stackload",      "cv_stacksave",     "cv_stackclear",   "cv_stackapply",   "cv_stackexecute",
        "cv_stackpreview",   "cv_blend",         "cv_stacksavebin", "cv_stackloadbin", "cv_stackexecutebin",
        "cv_stackloadtobin", "cv_stackaddtobin", "cv_colorfactory"};
    // The image filter commands.
    const std::set<std::string> imageFilters = {"cv_twirl",
                                                "cv_tornado",
                                                "cv_wave",
                                                "cv_crazyblur",
                                                "cv_gblur",
                                                "cv_smooth",
                                                "cv_smoothdensity",
                                                "cv_fixmotion",
                                                "cv_fieldcopy",
                                                "cv_fielddouble",
                                                "cv_sparetofront",
                                                "cv_sparetoback",
                                                "cv_spareadddensity",
                                                "cv_sparesubdensity",
                                                "cv_mosaic",
                                                "cv_noise",
                                                "cv_panning",
                                                "cv_panninglayer",
                                                "cv_convolve33",
                                                "cv_convolve55",
                                                "cv_speed",
                                                "cv_bump",
                                                "cv_pantoset",
                                                "cv_panto",
                                                "cv_text",
                                                "cv_perswrap",
                                                "cv_shadow"};
    // The plug-in commands.
    const std::set<std::string> plugins = {"cv_plugin", "cv_filter"};
    // The stroke queries and the drawing recorder.
    const std::set<std::string> strokes = {"cv_strokesize", "cv_strokepoint", "cv_recorder"};
    for (int32_t i = 0; i < kCommandRowCount; ++i) {
        const bool notAvailable = CommandTable[i].handler == CommandNotAvailable;
        const std::string name = CommandTable[i].name;
        EXPECT_EQ(notAvailable, own.count(name) == 0 && folders.count(name) == 0 && sequences.count(name) == 0 &&
                                    brushes.count(name) == 0 && effects.count(name) == 0 && plugins.count(name) == 0 &&
                                    imageFilters.count(name) == 0 && strokes.count(name) == 0)
            << name;
    }
    // Both "cv_setlut" rows take the installed handler, and null puts the shared one back.
    EXPECT_EQ(SetCommandHandler("cv_setlut", Echo), CommandNotAvailable);
    EXPECT_EQ(CommandTable[382].handler, Echo);
    EXPECT_EQ(CommandTable[389].handler, Echo);
    EXPECT_EQ(SetCommandHandler("cv_setlut", nullptr), Echo);
    EXPECT_EQ(CommandTable[389].handler, CommandNotAvailable);
    EXPECT_EQ(SetCommandHandler("cv_nosuchcommand", Echo), nullptr);
}

int32_t gActionCalls = 0;

TEST(CommandTable, MainWindowActionsRunWhenInstalled) {
    const char16_t* texts[] = {u"[cv_layerinvert x]", u"[cv_stackopen]", u"[cv_stackclose]", u"[cv_spareswap]",
                               u"[cv_swap]"};
    for (const char16_t* text : texts)
        EXPECT_EQ(Str(RunCommandToString(cWString(text))), u"[ERROR -1]");

    cCommandActionSeams seams;
    seams.layerReverseSelection = [] { gActionCalls += 1; };
    seams.openEffectPanel = [] { gActionCalls += 10; };
    seams.closeEffectPanel = [] { gActionCalls += 100; };
    seams.swapSpare = [] { gActionCalls += 1000; };
    SetCommandActionSeams(seams);
    for (const char16_t* text : texts)
        EXPECT_EQ(Str(RunCommandToString(cWString(text))), u"[]"); // no answer of their own
    EXPECT_EQ(gActionCalls, 2111);
    SetCommandActionSeams(cCommandActionSeams());
}

} // namespace
