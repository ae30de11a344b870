#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "script/tolvex_test_support.h"

namespace {

struct cValueCase {
    const char* expression; // printed as one word
    const char* shown;      // nullptr: the evaluation fails
};

class TolvexExpressionTest : public cTolvexTest {
protected:
    // Prints each expression in its own run; a failing one shows the run report.
    void CheckValues(const std::vector<cValueCase>& cases, const std::string& prelude = "") {
        for (const cValueCase& c : cases) {
            const std::string line = std::string("print ") + c.expression;
            const int number = 1 + int(std::count(prelude.begin(), prelude.end(), '\n'));
            const std::string expected = c.shown ? std::string(c.shown) : Report(number, "Execution ERROR.", line);
            EXPECT_EQ(RunJoined(prelude + line + "\n"), expected) << c.expression;
        }
    }
};

TEST_F(TolvexExpressionTest, OperatorsBindByClassAndAssociateLeft) {
    CheckValues({
        {"2+3*4", "14"},
        {"(2+3)*4", "20"},
        {"[2+3]*4", "20"},
        {"-2**2", "4"},
        {"10-3-2", "5"},
        {"2**3**2", "64"},
        {"pow(2,3)*2", "64"},
        {"(pow(2,3))*2", "16"},
        {"2*-3", "-6"},
        {"-2+3", "1"},
        {"7/2", "3.500000"},
        {"1+2==3", "1"},
        {"1<2==1", "1"},
        {"2<=2", "1"},
        {"2>=3", "0"},
        {"3>2", "1"},
        {"3<2", "0"},
        {"2!=2", "0"},
        {"2<>3", "1"},
        {"1&&0", "0"},
        {"1||0", "1"},
        {"1||1&&0", "1"},
        {"0&&1||1", "1"},
        {"2**0", "1"},
        {"3**0.5", "3"},
        {"2**2.5", "8"},
        {"(-2)**3", "-8"},
        {"2**-1", nullptr},
        {"7/0", nullptr},
        {"!1", nullptr},
        {"1&1", nullptr},
        {"1|1", nullptr},
        {"-sin(30)", nullptr}, // the sign is moved out before the function
                               // and finds no operand
        {"1+", nullptr},
        {"2x", "x"}, // two values: the expression gives the last one
    });
}

TEST_F(TolvexExpressionTest, PowerWithHugeExponentsEndsWithTheRightSign) {
    CheckValues({
        {"2**1e18", "inf"},
        {"(-2)**1e18", "inf"},
        {"(-2)**2001", "-inf"},
        {"0.5**1e300", "0"},
        {"(-1)**1e300", "1"},
        {"(-1)**3", "-1"},
    });
}

std::string Exact(double number) {
    char text[64];
    std::snprintf(text, sizeof(text), "%.17g", number);
    return text;
}

TEST_F(TolvexExpressionTest, PowersAreExactWhereTheProductFitsAndRoundedOnceElsewhere) {
    struct cCase {
        std::string expression;
        const char* shown;
    };
    const cCase cases[] = {
        // Every factor exact: the integer result is the exact product.
        {"3**33==5559060566555523", "1"},
        {"(-3)**33==-5559060566555523", "1"},
        {"7**18==1628413597910449", "1"},
        {"1.5**20==3325.256730079651", "1"},
        {"0.5**60==" + Exact(std::ldexp(1.0, -60)), "1"},
        // Next to 1 the product rounded once, not after every factor.
        {"1.0000001**1000000==" + Exact(std::pow(1.0000001, 1000000.0)), "1"},
        {"(-1.0000001)**1000000.5==-" + Exact(std::pow(1.0000001, 1000001.0)), "1"},
        {"0.9**7100", "0"},
        {"0.9**1e300", "0"},
        {"1.0000000000000002**1e300", "inf"},
        {"(-1.0000000000000002)**1e300", "inf"},
        {"(-1.0000001)**10000000001", "-inf"},
    };
    for (const cCase& c : cases) {
        EXPECT_EQ(RunJoined("print " + c.expression + "\n"), c.shown) << c.expression;
    }
}

TEST_F(TolvexExpressionTest, LongExponentsTakeNoLongerThanShortOnes) {
    // A thousand statements at most: a power whose exponent counts billions of factors still takes one.
    cScriptLimits limits;
    limits.maxSteps = 1000;
    SetScriptLimits(limits);
    const std::string scripts[] = {
        "x=1.00000001**1e10\nprint x==" + Exact(std::pow(1.00000001, 1e10)) + "\n",
        "function f(a)\nreturn a**1e12\nend\nprint f(0.9999999)==" + Exact(std::pow(0.9999999, 1e12)) + "\n",
        "print 1.0000000001**1e12==" + Exact(std::pow(1.0000000001, 1e12)) + "\n",
    };
    for (const std::string& script : scripts) {
        EXPECT_EQ(RunJoined(script), "1") << script;
    }
    SetScriptLimits(cScriptLimits{});
}

TEST_F(TolvexExpressionTest, NumbersPrintAsIntegersOrWithSixDecimals) {
    CheckValues({
        {"3", "3"},
        {"-7", "-7"},
        {"2.5", "2.500000"},
        {"-2.5", "-2.500000"},
        {"1e10", "10000000000.000000"},
        {"2.9999999", "3.000000"},
        {"0.0000001", "0"},
        {"2147483646", "2147483646"},
        {"2147483647", "2147483647.000000"},
        {"0x10", "16"},
        {".5", "0.500000"},
    });
}

TEST_F(TolvexExpressionTest, TextsConvertToNumbersOnlyWhenWhollyNumeric) {
    CheckValues(
        {
            {"x+1", "13"},
            {"y+1", nullptr},
            {"e==0", "1"},
            {"\"\"==0", nullptr},
            {"\"a\"==1", nullptr},
            {"\"\"", ""},
            {"\"7\"*2", "14"},
            {"\"_7_\"*2", nullptr},
            {"' 12 '*2", "24"},
            {"y", "1a"},
            {"len(e)", "0"},
            {"w", "w"}, // never assigned: holds its own name
        },
        "x=\"12\"\ny=\"1a\"\ne=\"\"\n");
}

TEST_F(TolvexExpressionTest, WholeNumbersAreReadAsTheCLibraryReadsThem) {
    struct cCase {
        const char* text;
        const char* doubled; // nullptr: the text is no number
    };
    const cCase cases[] = {
        {"5 ", "10"},
        {" +5", "10"},
        {"-.5", "-1"},
        {"1.5e+3", "3000"},
        {"1.", "2"},
        {"0x1A", "52"},
        {"1e999", "inf"},
        {"-inf", "-inf"},
        {"1e-999", "0"},
        {"007", "14"},
        {"1e", nullptr},
        {"5 x", nullptr},
        {".", nullptr},
        {"+", nullptr},
        {"x5", nullptr},
        {"1e5e", nullptr},
        {"12abc", nullptr},
        {"- 5", nullptr},
        {"-0", "0"},
        {"-12 ", "-24"},
        {"123456789012345", "246913578024690.000000"},
        {"1234567890123456", "2469135780246912.000000"},
    };
    for (const cCase& c : cases) {
        const std::string line = "print x*2";
        const std::string shown = RunJoined(std::string("x='") + c.text + "'\n" + line + "\n");
        EXPECT_EQ(shown, c.doubled ? std::string(c.doubled) : Report(2, "Execution ERROR.", line)) << c.text;
    }
}

TEST_F(TolvexExpressionTest, CompoundAssignmentsStoreNumbers) {
    CheckValues(
        {
            {"x+=2", "8"},
            {"x-=10", "-4"},
            {"x*=3", "18"},
            {"x/=4", "1.500000"},
            {"x/=0", "inf"},
            {"x&=3", "2"},
            {"x|=9", "15"},
            {"(x+=1)+x", "14"}, // the variable is read when the sum converts it
            {"x++", nullptr},
            {"x--", nullptr},
            {"5+=1", nullptr},
            {"t+=1", nullptr},
        },
        "x=6\nt=\"abc\"\n");
}

TEST_F(TolvexExpressionTest, AssignmentKeepsNumbersAndTexts) {
    EXPECT_EQ(RunJoined("a=\"12\"\nprint a+1\nb=\"1x\"\nprint b\nc=\"\"\nprint len(c)\nd=a\nprint d*2\n"
                        "e=(f=3)+1\nprint e f\n"),
              "13|1x|0|24|4 3");
    // The left side must be a variable.
    EXPECT_EQ(RunJoined("3=4\n"), Report(1, "Execution ERROR.", "3=4"));
}

TEST_F(TolvexExpressionTest, NumberFunctionsWorkInDegrees) {
    CheckValues({
        {"sin(30)", "0.500000"},
        {"cos(0)", "1"},
        {"tan(45)", "1.000000"},
        {"asin(1)", "90"},
        {"acos(1)", "0"},
        {"atan(1)", "45"},
        {"sqr(16)", "4"},
        {"log(1)", "0"},
        {"log10(100)", "2"},
        {"2*log10(100)", "4"},
        {"exp(0)", "1"},
        {"abs(-3)", "3"},
        {"rnd(1)", "0"},
        {"rnd(0)", "0"},
        {"+5", "5"},
        {"sin('x')", nullptr},
    });
}

TEST_F(TolvexExpressionTest, RandomNumbersStayBelowTheirBound) {
    const std::string shown = RunJoined("bad=0\nfor i=1 to 200\nr=rnd(6)\nif r<0||r>5||r!=trunc(r,0)\nbad=bad+1\n"
                                        "end\nend\nprint bad\n");
    EXPECT_EQ(shown, "0");
}

TEST_F(TolvexExpressionTest, TextFunctionsCheckTheirArguments) {
    CheckValues({
        {"len(12)", "2"},
        {"len(2.5)", "8"},
        {"len('abc')", "3"},
        {"trunc(3.14159,2)", "3.14"},
        {"trunc(2.675,1)", "2.7"},
        {"trunc(2,12)", "2.000000000"},
        {"trunc(2.5,-1)", "2"},
        {"cut('abcdef',2,4)", "bcd"},
        {"cut('abcdef',1,1)", "a"},
        {"cut('abc',2,5)", nullptr},
        {"cut('abc',3,2)", nullptr},
        {"cut('abc',0,1)", nullptr},
        {"cut('abc',1)", nullptr},
        {"char('abc',2)", "b"},
        {"char('abc',0)", nullptr},
        {"char('abc',4)", nullptr},
        {"cmp('AbC','abc')", "1"},
        {"compare('ab','abc')", "0"},
        {"concat('a',1)", "a1"},
        {"concat('a','b','c')", nullptr},
        {"concat(cut('abc',1,2),'x')", "abx"},
        {"version", "2.5"},
    });
}

// Decimal numbers without leading zeros, separated by single blanks, each at most its bound.
bool IsNumberList(const std::string& text, const std::vector<int>& bounds) {
    size_t at = 0;
    for (size_t i = 0; i < bounds.size(); ++i) {
        if (i > 0 && (at >= text.size() || text[at++] != ' ')) {
            return false;
        }
        const size_t start = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            ++at;
        }
        if (at == start || (text[start] == '0' && at - start > 1) ||
            std::stoi(text.substr(start, at - start)) > bounds[i]) {
            return false;
        }
    }
    return at == text.size();
}

TEST_F(TolvexExpressionTest, DateAndTimeAreLocalNumbers) {
    const std::vector<std::string> shown = Run("print date\nprint time\n");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(IsNumberList(shown[0], {31, 12, 9999, 23, 59, 60})) << shown[0];
    EXPECT_TRUE(IsNumberList(shown[1], {23, 59, 60})) << shown[1];
}

TEST_F(TolvexExpressionTest, TextsNextToValuesAreConcatenated) {
    CheckValues(
        {
            {"'a'1", "a1"},
            {"1'a'", "1a"},
            {"'x='x", "x=5"},
            {"x'!'", "5!"},
            {"'a''b'", "ab"},
            {"('a')'b'", "ab"},
            {"'a'(1+1)", "a2"},
            {"'a'version", "2.5"}, // nothing is inserted next to a text value: two values, the last one counts
            {"\"it's\"", "it's"},
            // A number appended to a text prints as print shows it; a text that reads as a number stays its text.
            {"'a'(0-12)", "a-12"},
            {"'a'(0*-1)", "a0"},
            {"'a'(3+0.0000001)", "a3"},
            {"'a'(1/3)", "a0.333333"},
            {"'a'2147483646", "a2147483646"},
            {"'a'(0-2147483646)", "a-2147483646"},
            {"'a'2147483647", "a2147483647.000000"},
            {"'a'n", "a7b"},
            {"'a'x'b'x", "a5b5"},
            {"concat('a',x)", "a5"},
        },
        "x=5\nn='7b'\n");
}

TEST_F(TolvexExpressionTest, CompileErrorsStopTheLoad) {
    struct cCase {
        const char* line;
        const char* message; // the tokenizer's own message, or nullptr
    };
    const cCase cases[] = {
        {"print 'abc", "ERROR: end of string unreachable."},
        {"print 'a//b'", "ERROR: end of string unreachable."}, // the comment starts inside the quotes
        {"x=a(1", "ERROR: unmatched parenthesis."},
        {"x=a(1]", "ERROR: unmatched parenthesis."},
        {"x=3$", "ERROR: unexpected char in an expression."},
        {"x=(1", nullptr},
        {"x=1)", nullptr},
    };
    for (const cCase& c : cases) {
        std::vector<std::string> expected;
        if (c.message) {
            expected.push_back(c.message);
        }
        expected.push_back("ERROR: illegal mathematical expression.");
        expected.push_back(Report(2, "ERROR: undeterminated nature of an object.", c.line));
        EXPECT_EQ(Run(std::string("print 1\n") + c.line + "\n"), expected) << c.line;
    }
}

TEST_F(TolvexExpressionTest, LongTextsCountAsExhaustedMemory) {
    cScriptLimits limits;
    limits.maxTextLength = 1000;
    limits.maxSteps = 100000; // only a safety net: each loop below ends at the text limit
    SetScriptLimits(limits);
    const std::vector<std::string> expected = {"Alert! Alert! Fatal ERROR of memory allocation."};
    EXPECT_EQ(Run("s=\"ab\"\nwhile 1\ns=concat(s,s)\nend\n"), expected);
    EXPECT_EQ(Run("s=\"ab\"\nwhile 1\ns=s\"\"s\nend\n"), expected);
    EXPECT_EQ(Run("s=\"ab\"\nwhile 1\nt=s\"-\"s\ns=t\nend\n"), expected);
    EXPECT_EQ(Run("s=\"ab\"\nwhile 1\ns=s \"ab\"\nend\n"), expected);
    EXPECT_EQ(Run("s=\"ab\"\nwhile 1\na[s]=1\ns=s \"ab\"\nend\n"), expected);
    // Below the limit the same loop ends normally.
    EXPECT_EQ(RunJoined("s=\"ab\"\nfor i=1 to 8\ns=concat(s,s)\nend\nprint len(s)\n"), "512");
    // A number's digits appended to a text count against the limit as any text does.
    limits.maxTextLength = 8;
    SetScriptLimits(limits);
    EXPECT_EQ(RunJoined("t='abcde' 123\nprint len(t)\n"), "8");
    EXPECT_EQ(Run("t='abcdef' 123\n"), expected);
    EXPECT_EQ(Run("x=-12\nt='abcdef' x\n"), expected);
}

TEST_F(TolvexExpressionTest, AppendingInPlaceKeepsTheAssignmentRules) {
    // Appended fragments that make a number store a number, as an ordinary assignment would.
    EXPECT_EQ(RunJoined("s=\"1\"\ns=s \"2\"\nprint s+1\ns=s \"x\"\nprint s\ns=concat(s,s)\nprint s\n"),
              "13|12x|12x12x");
    EXPECT_EQ(RunJoined("s=\"a\"\nt=\"b\"\ns=t s\nprint s\ns=concat(s,\"c\")\nprint s\ns=s s\nprint s\n"),
              "ts|tsc|ss"); // blanks go: "t s" is the name ts
    // Each text that reads whole as a number becomes that number, whatever its first character; a variable that
    // holds a number is converted to its text before the append.
    struct cCase {
        const char* script;
        const char* shown;
    };
    const cCase cases[] = {
        {"s=\"1.5e\"\ns=s \"3\"\nprint s\n", "1500"},
        {"s=\" \"\ns=s \"7\"\nprint len(s)\n", "1"},
        {"s=\"In\"\ns=s \"f\"\nprint s\n", "inf"},
        {"s=\"Ab\"\ns=s \"1\"\nprint s\n", "Ab1"},
        {"s=2.5\ns=s \"x\"\nprint s\n", "2.500000x"},
        {"function f()\nlocal s\ns=\"-\"\ns=s \"3\"\nreturn s+1\nend\nprint f()\n", "-2"},
    };
    for (const cCase& c : cases) {
        EXPECT_EQ(RunJoined(c.script), c.shown) << c.script;
    }
}

} // namespace
