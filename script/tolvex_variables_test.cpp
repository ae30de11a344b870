#include "script/tolvex_test_support.h"

namespace {

class TolvexVariableTest : public cTolvexTest {};

TEST_F(TolvexVariableTest, ArrayElementsAreGlobalsNamedAfterTheirIndexes) {
    const cScriptCase cases[] = {
        {"a[1]=5\nprint a.1\n", "5"},
        {"a.1=6\nprint a(1)\n", "6"},
        {"a[1,2]=7\nprint a.1.2\n", "7"},
        {"a[1.5]=8\nprint a.1.500000\n", "8"},
        {"i=2\na[i+1]='x'\nprint a.3\n", "x"},
        {"a['k']=9\nprint a.k\n", "9"},
        {"print a[3]\n", "a.3"}, // a new element holds its own name
        {"for i=1 to 3\nv[i]=i*i\nend\nprint v[1]+v[2]+v[3]\n", "14"},
        // Thousands of elements share the table's chains; each is still found by its own name.
        {"for i=1 to 3000\nv[i]=i\nend\ns=0\nfor i=1 to 3000\ns=s+v[i]\nend\nprint s v.2999 v[3001]\n",
         "4501500 2999 v.3001"},
        {"function f(a)\na[1]=a\nend\nx=f(4)\nprint a.1\n", "4"}, // a[1] is global even when a is a parameter
        {"print a[]\n", nullptr},                                 // an element needs an index
    };
    for (const cScriptCase& c : cases) {
        const std::vector<std::string> shown = Run(c.script);
        if (c.shown) {
            EXPECT_EQ(shown, std::vector<std::string>{c.shown}) << c.script;
        } else {
            ASSERT_EQ(shown.size(), 1u) << c.script;
            EXPECT_NE(shown[0].find("Execution ERROR."), std::string::npos) << c.script;
        }
    }
}

TEST_F(TolvexVariableTest, UserFunctionsReturnTheirFirstSlot) {
    const cScriptCase cases[] = {
        {"function fact(n)\nif n<=1\nreturn 1\nend\nreturn n*fact(n-1)\nend\nprint fact(5)\n", "120"},
        {"function f(a)\na=a+1\nend\nprint f(1)\n", "2"}, // no Return: the first parameter
        {"function f\nx=1\nend\nprint len(f())\n", "0"},  // nothing at all: the empty text
        {"function f(a,b)\nreturn b a\nend\nprint f('x','y')\n", "y x"},
        {"function f(a,b)\nreturn a\nend\nprint f(1)\n", "f.1"}, // another count: an array element
        {"function f(a)\nreturn 1\nend\nfunction f(a,b)\nreturn 2\nend\nprint f(1) f(1,2)\n", "1 f.1.2"},
        {"function f(a)\nlocal t\nprint len(t)\nt=a\nend\nx=f(1)\nx=f(2)\n", "0|0"}, // locals start empty
        {"function f(a)\nexit\nend\nprint f(3)\nprint 'after'\n", "3|after"},        // Exit returns only
        {"function f(a)\nx=a\nend\nx=0\ny=f(7)\nprint x\n", "7"},                    // globals are shared
        {"function g()\nreturn 'g'\nend\nprint g()\n", "g"},
        {"function f(a)\nreturn a\nend\ne=''\nprint f(e)+1\n", "1"}, // an empty variable passes 0
        {"function f(n)\nif n>0\nr=f(n-1)\nend\nreturn n\nend\nprint f(900)\n", "900"},
    };
    for (const cScriptCase& c : cases) {
        EXPECT_EQ(RunJoined(c.script), c.shown) << c.script;
    }
}

// A returned number is a text: its text form, its length, its reading back as a number and its comparisons are
// those of the text, whether the function returns a number word (f) or a word that is already a text (g).
TEST_F(TolvexVariableTest, ReturnedNumbersAreTheirTexts) {
    struct cCase {
        const char* value;
        const char* text;
        const char* length;
        const char* scaledDifference; // (returned - 3) * 10^7, showing digits the text lost
    };
    const cCase cases[] = {
        {"7", "7", "1", "40000000"},
        {"-12", "-12", "3", "-150000000"},
        {"0*-1", "0", "1", "-30000000"}, // -0 prints as 0
        {"-0.0000001", "0", "1", "-30000000"},
        {"3.0000001", "3", "1", "0"}, // within the integer rounding: the text drops the fraction
        {"2.9999999", "3.000000", "8", "0"},
        {"2.5", "2.500000", "8", "-5000000"},
        {"2147483646", "2147483646", "10", "21474836430000000.000000"},
        {"-2147483646", "-2147483646", "11", "-21474836490000000.000000"},
        {"2147483647", "2147483647.000000", "17", "21474836440000000.000000"},
        {"-2147483647", "-2147483647.000000", "18", "-21474836500000000.000000"},
        {"-2147483647.5", "-2147483647.500000", "18", "-21474836505000000.000000"},
        {"123456789.123456789", "123456789.123457", "16", "1234567861234570.000000"},
    };
    const std::string functions = "function f(a)\nreturn a\nend\nfunction g(a)\nreturn a\"\"\nend\n";
    const std::string uses = "print f(x)\nprint len(f(x))\nprint (f(x)-3)*10000000\n"
                             "print f(x)==g(x) f(x)<g(x) cmp(f(x),g(x)) len(f(x)\"\")==len(g(x)\"\")\n"
                             "y=f(x)\nz=g(x)\nprint y==z len(y)==len(z) cmp(y,z)\n";
    for (const cCase& c : cases) {
        const std::vector<std::string> expected = {c.text, c.length, c.scaledDifference, "1 0 1 1", "1 1 1"};
        EXPECT_EQ(Run(functions + "x=" + c.value + "\n" + uses), expected) << c.value;
    }
    // Numbers computed in the Return line and returned through several calls keep the same rules.
    EXPECT_EQ(RunJoined("function f(a,b)\nreturn a*b+0.5\nend\nfunction h(a)\nreturn f(a,2)\nend\n"
                        "print h(3) len(h(3)) h(3)*2\n"),
              "6.500000 8 13");
    // A returned text longer than the text limit is an exhausted allocation, even for a number never printed.
    cScriptLimits limits;
    limits.maxTextLength = 5;
    SetScriptLimits(limits);
    EXPECT_EQ(RunJoined("function f(a)\nreturn a\nend\nprint f(12345)\nx=f(123456)\nprint 2\n"),
              "12345|Alert! Alert! Fatal ERROR of memory allocation.");
}

TEST_F(TolvexVariableTest, CallsAssignedToAVariableKeepTheAssignmentRules) {
    const cScriptCase cases[] = {
        {"function f(a,b)\nreturn a-b\nend\nx=f(7,2)\nprint x\n", "5"},
        {"function f()\nreturn 4\nend\nx=f()\nprint x\n", "4"},
        {"function f(a)\nreturn a\"x\"\nend\nx=f(1)\nprint x len(x)\n", "1x 2"},
        {"function f(a)\nreturn a\".5\"\nend\nx=f(1)\nprint x\n", "1.500000"}, // a text that reads as a number
        {"function f(a)\nx=9\nreturn a\nend\nx=1\nx=f(x)\nprint x\n", "1"},    // the result is assigned last
        {"function f(n)\nlocal m r\nm=n-1\nr=0\nif n>0\nr=f(m)\nend\nreturn r+n\nend\nx=f(4)\nprint x\n", "10"},
        {"function f(a)\nreturn 1/a\nend\nx=f(0)\n", nullptr},
    };
    for (const cScriptCase& c : cases) {
        const std::vector<std::string> shown = Run(c.script);
        if (c.shown) {
            EXPECT_EQ(shown, std::vector<std::string>{c.shown}) << c.script;
        } else {
            ASSERT_EQ(shown.size(), 1u) << c.script;
            EXPECT_NE(shown[0].find("Execution ERROR."), std::string::npos) << c.script;
        }
    }
}

TEST_F(TolvexVariableTest, RecursionBeyondTheLimitFailsTheCallingLine) {
    const char* script = "function f(n)\nreturn f(n+1)\nend\nprint 1\nx=f(1)\n";
    EXPECT_EQ(RunJoined(script), "1|" + Report(5, "Execution ERROR.", "x=f(1)"));
    cScriptLimits limits;
    limits.maxCallDepth = 10;
    SetScriptLimits(limits);
    EXPECT_EQ(RunJoined("function f(n)\nif n>0\nreturn f(n-1)\nend\nreturn 'done'\nend\nprint f(9)\nprint f(10)\n"),
              "done|" + Report(8, "Execution ERROR.", "print f(10)"));
}

TEST_F(TolvexVariableTest, FunctionDefinitionErrorsStopTheLoad) {
    struct cCase {
        const char* script;
        const char* message;
        int line;
        const char* text;
    };
    const cCase cases[] = {
        {"local a\n", "ERROR: LOCAL or RETURN outside a function.", 1, "local a"},
        {"print 1\nreturn 1\n", "ERROR: LOCAL or RETURN outside a function.", 2, "return 1"},
        {"function f\nfunction g\nend\nend\n", "ERROR: Function declared inside an other function.", 2, "function g"},
        {"function f\nprint 1\n", "ERROR: Missing END or UNTIL line.", 1, "function f"},
        {"function 1f\nend\n", "ERROR: illegal function name.", 1, "function 1f"},
        {"function f.x\nend\n", "ERROR: missing parenthesis around function parameters.", 1, "function f.x"},
        {"function f(1)\nend\n", "ERROR: illegal name of function parameter.", 1, "function f(1)"},
        {"function f(a,)\nend\n", "ERROR: illegal name of function parameter.", 1, "function f(a,)"},
        {"function f(a;b)\nend\n", "ERROR: missing comma between Function parameters.", 1, "function f(a;b)"},
        {"function f(a\nend\n", "ERROR: missing comma between Function parameters.", 1, "function f(a"},
        {"function f(a, a)\nend\n", "ERROR: two names of parameters identical.", 1, "function f(a, a)"},
        {"function f(a)\nend\nfunction f(b)\nend\n", "ERROR: multiple definition of function.", 3, "function f(b)"},
        {"function f\nlocal  \nend\n", "ERROR: missing parameters after LOCAL.", 2, "local  "},
        {"function f\nlocal 1a\nend\n", "ERROR: illegal name of local variable.", 2, "local 1a"},
        {"function f\nlocal a,b\nend\n", "ERROR: missing spaces between local variables.", 2, "local a,b"},
        {"function f(a)\nlocal b a\nend\n", "ERROR: multiple declaration of local variable.", 2, "local b a"},
    };
    for (const cCase& c : cases) {
        const std::vector<std::string> expected = {
            c.message, Report(c.line, "ERROR: undeterminated limits of function elements.", c.text)};
        EXPECT_EQ(Run(c.script), expected) << c.script;
    }
}

} // namespace
