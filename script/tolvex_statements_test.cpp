#include <csignal>
#include <chrono>
#include <thread>

#include "script/tolvex_test_support.h"
#include "shell/program_entry.h"

namespace {

class TolvexStatementTest : public cTolvexTest {
protected:
    static std::vector<std::string>& Commands() {
        static std::vector<std::string> commands;
        return commands;
    }

    // A stand-in dispatcher: records each command text and answers "answer".
    static int32_t RecordCommand(const char16_t* text, char16_t* out) {
        Commands().push_back(std::string(cNarrowText(text).View()));
        const char16_t answer[] = u"answer";
        std::copy(answer, answer + 7, out);
        return 7;
    }

    void UseRecorder() {
        Commands().clear();
        SetScriptCommandRunner(&RecordCommand);
    }
};

TEST_F(TolvexStatementTest, BlocksRunTheirBodies) {
    const cScriptCase cases[] = {
        {"for i=1 to 10 step 2\nprint i\nend\n", "1|3|5|7|9"},
        {"for i=5 to 1\nprint i\nend\nprint 'done'\n", "done"},
        {"for i=3 to 3\nprint i\nend\n", "3"},
        {"for i=5 to 1 step -2\nprint i\nend\n", "5|3|1"},
        {"for i=0 to 1 step 0.25\nprint i\nend\n", "0|0.250000|0.500000|0.750000|1"},
        {"FOR I = 1 TO 3\n  PRINT I\nEND\n", "1|2|3"},
        {"for i=1 to 3\ni=i+1\nprint i\nend\n", "2|4"},  // the body changes the loop variable
        {"n=3\nfor i=1 to n\nn=1\nprint i\nend\n", "1"}, // the stop value is read at every pass
        {"for i=1 to 2\nfor j=1 to 2\nprint i j\nend\nend\n", "1 1|1 2|2 1|2 2"},
        {"i=0\nwhile i<3\nprint i\ni=i+1\nend\n", "0|1|2"},
        {"i=0\nwhile i<2\nprint i\ni=i+1\nuntil 0\n", "0|1"}, // an Until may close a While
        {"i=5\ndo\nprint i\nuntil i>1\n", "5"},               // runs at least once
        {"i=0\ndo\ni=i+1\nuntil i==3\nprint i\n", "3"},
        {"if 1\nprint 'a'\nelse\nprint 'b'\nend\n", "a"},
        {"if 0\nprint 'a'\nelse\nprint 'b'\nend\nprint 'c'\n", "b|c"},
        {"if 0\nprint 'a'\nend\nprint 'b'\n", "b"},
        {"if 1\nif 0\nprint 'a'\nelse\nprint 'b'\nend\nelse\nprint 'c'\nend\n", "b"},
        {"If 1 == 1\n  Print \"Yes\" Ab\nEnd\n", "Yes ab"}, // keywords in any case; quoted letters keep it
        {"#if 1\n#print 'a'\n#end\n#x = 4\nprint x\n", "a|4"},
        {"print 1\nexit\nprint 2\n", "1"},
        {"print 1 // a comment\n\n   \n\tprint 2\n", "1|2"},
        {"print 'a' 1 x\n", "a 1 x"},
        {"param rect\nconnect 1 2\nprint 'ok'\n", "ok"},
        {"print result\n", "two words"},
    };
    for (const cScriptCase& c : cases) {
        EXPECT_EQ(RunJoined(c.script, "two words"), c.shown) << c.script;
    }
}

// Assignments and For loops of the commonest shapes run by a quick form that must give way to the full rules as soon
// as a variable involved holds a text.
TEST_F(TolvexStatementTest, QuickLinesGiveWayToTextValues) {
    const cScriptCase cases[] = {
        {"x=7\ny=x/2\nz=x-10\nw=x*x\nprint y z w\n", "3.500000 -3 49"},
        {"x='ab'\nx=5\nprint x len(x)\n", "5 1"},
        {"s='a'\nt=s\nprint t\n", "a"},
        {"x=y\nprint x\n", "y"},
        {"s='12'\nt=s+1\nprint t\n", "13"},
        {"for i=3 to 0 step -1\nprint i\ni=''\nend\n", "3"},
        {"n=3\nfor i=1 to n\nprint i\nn='2'\nend\n", "1|2"},
        {"s=' 2'\nfor i=1 to 5 step s\nprint i\nend\n", "1|3|5"},
        {"function f(n)\nlocal s i\ns=0\nfor i=1 to n step 2\ns=s+i\nend\nreturn s\nend\nprint f(5)\n", "9"},
    };
    cScriptLimits limits;
    limits.maxSteps = 10000; // a case that loops for ever fails instead of hanging
    SetScriptLimits(limits);
    for (const cScriptCase& c : cases) {
        EXPECT_EQ(RunJoined(c.script), c.shown) << c.script;
    }
    EXPECT_EQ(RunJoined("x=1\ny=x/0\n"), Report(2, "Execution ERROR.", "y=x/0"));
    EXPECT_EQ(RunJoined("n=3\nfor i=1 to n\nn='a'\nend\n"), Report(4, "Execution ERROR.", "end"));
}

// Calls of the form v = f(operands), and Returns of one number operation, run by quick forms that give way to the
// full rules for texts, results that are not whole numbers and failures.
TEST_F(TolvexStatementTest, QuickCallsKeepTheCallRules) {
    const std::string functions = "function f(a)\nreturn a+1\nend\nfunction h(a)\nreturn a/2\nend\n"
                                  "function g(a)\nreturn a 'c'\nend\nfunction m(a,b)\nreturn a*b\nend\n"
                                  "function d(a)\nreturn a/0\nend\nfunction r(a)\nx=r(a)\nend\n";
    const cScriptCase cases[] = {
        {"x=0\nx=f(x)\nx=f(x)\nprint x\n", "2"}, {"x=h(3)\nprint x\n", "1.500000"},
        {"x=h(-0.0000001)\nprint x\n", "0"},     {"s='ab'\nx=g(s)\nprint x\n", "ab c"},
        {"s='12'\nx=f(s)\nprint x\n", "13"},     {"x=g(1)\nprint x\n", "1 c"},
        {"y=6\nx=m(y,7)\nprint x\n", "42"},
    };
    for (const cScriptCase& c : cases) {
        EXPECT_EQ(RunJoined(c.script + functions), c.shown) << c.script;
    }
    EXPECT_EQ(RunJoined("x=d(1)\n" + functions), Report(1, "Execution ERROR.", "x=d(1)"));
    cScriptLimits limits;
    limits.maxCallDepth = 5;
    SetScriptLimits(limits);
    EXPECT_EQ(RunJoined("y=r(1)\n" + functions), Report(1, "Execution ERROR.", "y=r(1)"));
    // The Function and Return lines count as steps of the run: the step limit stops the call at either of them.
    const std::string loop = "x=0\nfor i=1 to 3\nx=f(x)\nend\nprint x\nfunction f(a)\nreturn a+1\nend\n";
    const struct {
        int64_t maxSteps;
        std::string shown;
    } stops[] = {
        {3, Report(3, "User break.", "x=f(x)")},   {4, Report(3, "User break.", "x=f(x)")},
        {5, Report(4, "User break.", "end")},      {13, Report(4, "User break.", "end")},
        {14, Report(5, "User break.", "print x")}, {15, "3"},
    };
    for (const auto& stop : stops) {
        limits = cScriptLimits{};
        limits.maxSteps = stop.maxSteps;
        SetScriptLimits(limits);
        EXPECT_EQ(RunJoined(loop), stop.shown) << stop.maxSteps;
    }
    // A body that does not start with its Return: its Function line counts too (two steps, five a round, the print).
    const std::string longer =
        "x=0\nfor i=1 to 3\nx=g(x)\nend\nprint x\nfunction g(a)\nif a>=0\nreturn a+1\nend\nend\n";
    for (const auto& stop : {std::pair<int64_t, std::string>{17, Report(5, "User break.", "print x")}, {18, "3"}}) {
        limits = cScriptLimits{};
        limits.maxSteps = stop.first;
        SetScriptLimits(limits);
        EXPECT_EQ(RunJoined(longer), stop.second) << stop.first;
    }
}

TEST_F(TolvexStatementTest, RunErrorsStopTheRunAndNameTheLine) {
    EXPECT_EQ(RunJoined("print 1 + 2\n"), Report(1, "Execution ERROR.", "print 1 + 2"));
    EXPECT_EQ(RunJoined("do\nprint 1\nend\n"), "1|" + Report(3, "Execution ERROR.", "end"));
    EXPECT_EQ(RunJoined("x=1\nwhile x/0\nend\n"), Report(2, "Execution ERROR.", "while x/0"));
    EXPECT_EQ(RunJoined("for i=1 to 'a'\nend\n"), Report(1, "Execution ERROR.", "for i=1 to 'a'"));
    // A failure inside a function names the line that called it.
    EXPECT_EQ(RunJoined("function f\nx=1/0\nend\nprint 1\ny=f()\nprint 2\n"),
              "1|" + Report(5, "Execution ERROR.", "y=f()"));
}

TEST_F(TolvexStatementTest, ParseSplitsWordsOverItsDestinations) {
    const cScriptCase cases[] = {
        {"parse 'one two three' a b\nprint a\nprint b\n", "one|two three"},
        {"parse '12 \"x y\" z' a b c\nprint a+1\nprint b\nprint c\n", "13|x y|z"},
        {"parse '  only' a b\nprint a\nprint len(b)\n", "only|0"},
        {"parse \"x 'a b' c\" p q\nprint p\nprint q\n", "x|'a b' c"},
        {"s='7 8'\nparse s a b\nprint a*b\n", "56"},
        {"parse result a b\nprint b a\n", "words two"},
        {"function f(t)\nlocal a b\nparse t a b\nreturn b a\nend\nprint f('x y')\n", "y x"},
    };
    for (const cScriptCase& c : cases) {
        EXPECT_EQ(RunJoined(c.script, "two words"), c.shown) << c.script;
    }
}

TEST_F(TolvexStatementTest, CommandLinesSendTheirEvaluatedWords) {
    struct cCase {
        const char* line;
        const char* sent;
    };
    const cCase cases[] = {
        {"cv_line 1 2", "cv_line 1 2"},
        {"CV_Text \"Hello World\"", "cv_text Hello World"}, // each word is evaluated: the quotes go
        {"cv_text '\"a b\"'", "cv_text \"a b\""},
        {"cv_dot x 2", "cv_dot 5 2"},
        {"cv_dot x+1 'y'x", "cv_dot 6 y5"},
        {"cv_beep", "cv_beep "},
        {"f (1)", "f 1"},       // a blank before "(": a command
        {"Abc Def", "abc def"}, // plain words stand for themselves
        {"print", "print "},    // a keyword without operand is a command
        {"endx 1", "endx 1"},
    };
    for (const cCase& c : cases) {
        UseRecorder();
        EXPECT_EQ(RunJoined(std::string("x=5\n") + c.line + "\nprint result\n"), "answer") << c.line;
        EXPECT_EQ(Commands(), std::vector<std::string>{c.sent}) << c.line;
    }
    // Assignments and calls are expressions, whatever their blanks.
    for (const char* line : {"x = 1", "x=1", "f(1)", "x += 1", "x -= 1", "x *= 2", "x /= 2", "x &= 1", "x |= 1", "x ++",
                             "x --", "a.b = 1"}) {
        UseRecorder();
        Run(std::string("x=5\n") + line + "\n");
        EXPECT_TRUE(Commands().empty()) << line;
    }
}

TEST_F(TolvexStatementTest, CommandAnswersLandInResult) {
    const cScriptCase cases[] = {
        {"cv_nop", "r=ERROR -1"},
        {"no_such_command 1 2", "r="},
        {"cv_cmd cv_nop", "r=ERROR -1"},
        // The nested list leaves list mode on, so cv_cmd's own answer is bracketed too.
        {"cv_cmd '[cv_nop][unknown]'", "r=[[ERROR -1][]]"},
    };
    for (const cScriptCase& c : cases) {
        EXPECT_EQ(RunJoined(std::string("result='before'\n") + c.script + "\nprint 'r='result\n"), c.shown) << c.script;
    }
}

// A runner that fills the whole answer buffer: the answer is still read as a bounded text.
int32_t FillWholeBuffer(const char16_t* /*text*/, char16_t* out) {
    std::fill(out, out + 65536, u'z');
    return 65537;
}

TEST_F(TolvexStatementTest, AnAnswerFillingTheBufferIsCutAtItsEnd) {
    SetScriptCommandRunner(&FillWholeBuffer);
    EXPECT_EQ(RunJoined("cv_anything\nprint len(result)\n"), "65536");
}

TEST_F(TolvexStatementTest, EndlessLoopsStopAtTheStepLimit) {
    cScriptLimits limits;
    limits.maxSteps = 1000;
    SetScriptLimits(limits);
    // A step of 0 with equal bounds never ends by itself.
    EXPECT_EQ(RunJoined("for i=1 to 1 step 0\nend\n"), Report(2, "User break.", "end"));
    EXPECT_EQ(RunJoined("do\nuntil 0\n"), Report(1, "User break.", "do"));
    // Each run counts its own steps.
    EXPECT_EQ(RunJoined("for i=1 to 400\nend\nprint i\n"), "401");
}

int gBreakPolls = 0;
bool BreakAtOnce() {
    ++gBreakPolls;
    return true;
}

TEST_F(TolvexStatementTest, TheUserBreakStopsALoopWithinATenthOfASecondOrSo) {
    gBreakPolls = 0;
    SetScriptUserBreakTest(&BreakAtOnce);
    const auto start = std::chrono::steady_clock::now();
    const std::vector<std::string> shown = Run("for i=1 to 1 step 0\nend\n");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(shown, std::vector<std::string>{Report(2, "User break.", "end")});
    EXPECT_EQ(gBreakPolls, 1);
    EXPECT_GE(seconds, 0.09); // polled at most every 100 ms
    EXPECT_LT(seconds, 5.0);
}

int gSlowCommands = 0;
int32_t SlowCommand(const char16_t* /*text*/, char16_t* out) {
    ++gSlowCommands;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    out[0] = 0;
    return 0;
}

// Lines of numbers look at the clock only now and then, but the line after a command looks: a loop of slow commands
// stops at the first look past the tenth of a second, not hundreds of commands later.
TEST_F(TolvexStatementTest, TheUserBreakStopsALoopOfSlowCommandsAfterATenthOfASecond) {
    gBreakPolls = 0;
    gSlowCommands = 0;
    SetScriptUserBreakTest(&BreakAtOnce);
    SetScriptCommandRunner(&SlowCommand);
    const auto start = std::chrono::steady_clock::now();
    const std::vector<std::string> shown = Run("x=0\nfor i=1 to 1 step 0\ncv_slow\nx=x+1\nend\n");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("User break."), std::string::npos) << shown[0];
    EXPECT_EQ(gBreakPolls, 1);
    EXPECT_GE(gSlowCommands, 5);
    EXPECT_LE(gSlowCommands, 7);
    EXPECT_LT(seconds, 3.0);
}

// A command that the quit signal stops (SIGTERM during an export): it comes back at once, stopped.
int32_t CommandStoppedBySigterm(const char16_t* /*text*/, char16_t* out) {
    raise(SIGTERM);
    out[0] = 0;
    return 0;
}

// Before, the line after the stopped command ran when the stop came within a tenth of a second of the last look at
// the break (an export stopped soon after the script started): a script's "save" or "remove" after an export the run
// was asked to end would have gone on. Now the next line does not run.
TEST_F(TolvexStatementTest, AQuitSignalDuringACommandEndsTheScriptBeforeItsNextLine) {
    ASSERT_TRUE(InstallQuitSignalHandlers());
    SetScriptCommandRunner(&CommandStoppedBySigterm);
    const std::vector<std::string> shown = Run("cv_savesequence\nprint 'after'\n");
    RemoveQuitSignalHandlers();
    EXPECT_EQ(shown, std::vector<std::string>{Report(2, "User break.", "print 'after'")});
}

TEST_F(TolvexStatementTest, LoadErrorsShowTheirMessageThenTheReport) {
    struct cCase {
        const char* script;
        const char* message;
        int line;
        const char* general;
        const char* text;
    };
    const char* kLine = "ERROR: undeterminated nature of a line.";
    const char* kObject = "ERROR: undeterminated nature of an object.";
    const char* kBlock = "ERROR: undeterminated limits of intructions bloc.";
    const char* kMain = "ERROR: undeterminated main program limits.";
    const cCase cases[] = {
        {"print 1\nend x\n", "ERROR: illegal instruction after END.", 2, kLine, "end x"},
        {"do 1\n", "ERROR: illegal instruction after DO.", 1, kLine, "do 1"},
        {"if 1\nelse if 2\nend\n", "ERROR: illegal instruction after ELSE.", 2, kLine, "else if 2"},
        {"#exit now\n", "ERROR: illegal instruction after EXIT.", 1, kLine, "#exit now"},
        {"for i=1 10\nend\n", "ERROR: missing TO in a FOR line.", 1, kLine, "for i=1 10"},
        {"for i to 10\nend\n", "ERROR: missing initialisation in a FOR line.", 1, kLine, "for i to 10"},
        {"for 5=1 to 3\nend\n", "ERROR in initialization of FOR loop.", 1, kObject, "for 5=1 to 3"},
        {"for i=1 to \nend\n", "ERROR in stop condition of FOR loop.", 1, kObject, "for i=1 to "},
        {"for i to 5 step 2 =3\nend\n", "ERROR in step of FOR loop.", 1, kObject, "for i to 5 step 2 =3"},
        {"parse  \n", "ERROR: illegal source expression in PARSE.", 1, kObject, "parse  "},
        {"parse x\n", "ERROR: illegal destination expression in PARSE.", 1, kObject, "parse x"},
        {"parse x a+b\n", "ERROR: illegal destination expression in PARSE.", 1, kObject, "parse x a+b"},
        {"parse x 5\n", "ERROR: PARSE destination must be variable.", 1, kObject, "parse x 5"},
        {"print 1\nwhile 1\nprint 2\n", "ERROR: missing end.", 2, kBlock, "while 1"},
        {"print 1\nend\n", "ERROR: unexpected end.", 2, kBlock, "end"},
        {"print 1\nelse\nend\n", "ERROR: unexpected end.", 3, kBlock, "end"},
        {"// nothing\n\n", "ERROR: Unable to find start of the program.", 2, kMain, ""},
        {"x=1\nfunction f\nend\ny=2\n", "ERROR: main program can't be truncated.", 4, kMain, "y=2"},
    };
    for (const cCase& c : cases) {
        const std::vector<std::string> expected = {c.message, Report(c.line, c.general, c.text)};
        EXPECT_EQ(Run(c.script), expected) << c.script;
    }
    // A file without any line has no line to name.
    EXPECT_EQ(Run(""), std::vector<std::string>{"ERROR: Unable to find start of the program."});
}

TEST_F(TolvexStatementTest, FunctionsMayStandBeforeAndAfterTheMainProgram) {
    EXPECT_EQ(RunJoined("function f(a)\nreturn a*2\nend\n\nprint f(2) g(3)\n\nfunction g(b)\nreturn b+1\nend\n"),
              "4 4");
}

} // namespace
