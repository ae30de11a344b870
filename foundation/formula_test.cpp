/*
 * Checks the formula language from the outside, through the compiled text's effect on the
 * variables, and also piece by piece. The tests that start from text go mostly through
 * RunFormulaText, which compiles, runs and frees one program and hands back the variables,
 * diagnostics and instruction count for comparison. The variable store and the tokenizer are
 * driven directly, without compiling anything. The machine gets programs assembled by hand, so it
 * meets faults that compiled text would not produce. Cases share no variables, so their order does
 * not matter.
 */
#include "foundation/formula.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Compiles and runs a text against fresh variables; failed and the diagnostics say how the compilation went.
struct cFormulaRun {
    cExpressionVariables variables;
    bool failed = false;
    std::string diagnostics;
    // Counts the closing END too, so an empty text gives 1; 0 remains only if no program came
    // back.
    int32_t count = 0;
};

// A refused text is not a test failure here: its program is still expected to exist and is run,
// and the caller judges the failed flag. The null check uses EXPECT_NE because the ASSERT macros
// need a function returning void. The results are held by value, so they outlive the program freed
// before the return.
cFormulaRun RunFormulaText(const std::string& text) {
    cFormulaRun run;
    run.variables.Clear();
    cExpressionProgram* program = CompileExpression(text.c_str(), &run.diagnostics, &run.failed);
    EXPECT_NE(program, nullptr);
    if (program != nullptr) {
        run.count = program->count;
        // RunExpression returns true even when the machine reported a fault, so whether a run did
        // its work shows only in the variables.
        EXPECT_TRUE(RunExpression(program, run.variables));
    }
    FreeExpression(program);
    return run;
}

struct cFormulaValueCase {
    const char* text;
    char letter;
    double value;
};

TEST(FormulaLanguage, StatementsStoreWhatCPrecedenceAndRightGroupingGive) {
    // Operators of one level group to the right: 64 / 8 / 2 is 64 / 4 = 16, where C would give 4.
    // A name counts by its first letter, so "red = 2" overwrites r. 1 << 33 shifts by 33 & 31 = 1
    // and gives 2. The divisor 0.00000000001 is below 1e-10, so that quotient is 0 just as for a
    // plain zero. -7 % 3 keeps the sign of the dividend, as fmod does.
    const cFormulaValueCase cases[] = {
        {"x = 10 - 4 - 3;", 'x', 9.0}, // 10 - (4 - 3)
        {"x = 64 / 8 / 2;", 'x', 16.0},
        {"x = 2 * 3 + 4;", 'x', 10.0},
        {"x = 2 + 3 * 4;", 'x', 14.0},
        {"r = 1; red = 2;", 'r', 2.0},
        {"a = 5; b = a > 3 ? a * 2 : 0;", 'b', 10.0},
        {"b = 0 ? 1 : 2;", 'b', 2.0},
        {"b = 1 ? 0 ? 3 : 4 : 5;", 'b', 4.0},
        {"x = 7 / 0;", 'x', 0.0},
        {"x = 7 / 0.00000000001;", 'x', 0.0},
        {"x = 7 / 0.5;", 'x', 14.0},
        {"x = 7 % 3;", 'x', 1.0},
        {"x = -7 % 3;", 'x', -1.0},
        {"x = 1 << 33;", 'x', 2.0},
        {"x = -8 >> 1;", 'x', -4.0},
        {"x = 3; x += 2;", 'x', 5.0},
        {"x = 3; x <<= 1;", 'x', 6.0},
        {"x = 20; x >>= 2;", 'x', 5.0},
        {"x = 12; x &= 10;", 'x', 8.0},
        {"x = 12; x |= 3;", 'x', 15.0},
        {"x = 12; x ^= 5;", 'x', 9.0},
        {"x = 12; x -= 5;", 'x', 7.0},
        {"x = 12; x *= 0.5;", 'x', 6.0},
        {"x = 12; x /= 4;", 'x', 3.0},
        {"x = 12; x %= 5;", 'x', 2.0},
        {"x = 1.;", 'x', 1.0},
        {"x = 2.25;", 'x', 2.25},
        {"x = ~5;", 'x', -6.0},
        {"x = !0 + !7;", 'x', 1.0},
        {"x = +-3;", 'x', -3.0},
        {"x = 2 == 2 != 0;", 'x', 0.0}, // 2 == (2 != 0)
        {"x = 1 < 2 && 3 >= 3 || 0;", 'x', 1.0},
        {"x = 6 & 3 | 8 ^ 1;", 'x', 11.0}, // (6 & 3) | (8 ^ 1)
        {"x = (1 + 2) * 3;;;", 'x', 9.0},
        {"X = 4; x = 1;", 'X', 4.0}, // letter case matters
        {"_skip = 4; y = _skip + 1;", 'y', 1.0}, // "_" names no variable
        {"x = 3000000000 | 0;", 'x', 2147483647.0}, // integer operations hold values within 32 bits
    };
    for (const cFormulaValueCase& c : cases) {
        const cFormulaRun run = RunFormulaText(c.text);
        EXPECT_FALSE(run.failed) << c.text << ": " << run.diagnostics;
        // Exact comparison of doubles works because the expected values are whole numbers or short
        // binary fractions such as 2.25; a case yielding 0.1 would need a tolerance.
        EXPECT_EQ(run.variables.Get(c.letter), c.value) << c.text;
    }
}

TEST(FormulaLanguage, TextsThatDoNotCompileRunAsNothingAndSayWhy) {
    struct cCase {
        std::string text;
        // Compared whole, line breaks included, so a change in the compiler's wording or an
        // additional message fails the case.
        std::string diagnostics;
    };
    const std::vector<cCase> cases = {
        {"x = 0 && y = 1;", "EXPECTED ';', FOUND '='\nSYNTAX ERROR\n"},
        {"x = .5;", "ERROR : EXPECTED literal, integer OR '('\n"},
        {"x = 1", "EXPECTED ';', FOUND ''\nSYNTAX ERROR\n"},
        {"5 = x;", "ERROR : EXPECTED VARIABLE, FOUND '5'\n"},
        {"x + 1;", "ERROR : EXPECTED ASSIGNMENT, FOUND '+'\n"},
        {"x = (1 + 2;", "EXPECTED ')', FOUND ';'\n"},
        {"x = 1 ? 2;", "EXPECTED ':', FOUND ';'\n"},
        {"x = a[1];", "EXPECTED ';', FOUND '['\nSYNTAX ERROR\n"},
        {"x = 1 $ 2;", "EXPECTED ';', FOUND '$'\nSYNTAX ERROR\n"},
        {"x = 1; y = ;", "ERROR : EXPECTED literal, integer OR '('\n"},
        // Deep nesting and long formulas are refused instead of exhausting the stack or the program.
        {"x = " + std::string(5000, '(') + "1" + std::string(5000, ')') + ";", "ERROR : FORMULA NESTED TOO DEEPLY\n"},
        {"x = " + std::string(100000, '-') + "1;", "ERROR : FORMULA NESTED TOO DEEPLY\n"},
        {[] {
             // 400 statements need 1200 instructions against a limit of 999, so the room runs out
             // across many short statements.
             std::string text;
             for (int i = 0; i < 400; ++i)
                 text += "x = 1;"; // 3 instructions each: past the program's room
             return text;
         }(),
         "ERROR : FORMULA TOO LONG\n"},
        {[] {
             // Here a single statement overflows: one PUSHVAR, 601 PUSHNUM, 600 SUB and one STORE
             // make 1203 instructions.
             std::string text = "x = 1";
             for (int i = 0; i < 600; ++i)
                 text += " - 1";
             return text + ";";
         }(),
         "ERROR : FORMULA TOO LONG\n"},
    };
    for (const cCase& c : cases) {
        // The statement before the fault does not run either: a failed program is END alone, except after a
        // missing ";", where every statement written is whole and the program keeps them.
        const cFormulaRun run = RunFormulaText("q = 7; " + c.text);
        // In this table "SYNTAX ERROR" appears exactly in the messages for a missing ";", so it
        // selects the cases whose finished statements survive. A new case must keep that true.
        const bool kept = c.diagnostics.find("SYNTAX ERROR") != std::string::npos;
        // Only the first 60 characters are printed, since some texts run to thousands of
        // characters.
        EXPECT_TRUE(run.failed) << c.text.substr(0, 60);
        EXPECT_EQ(run.diagnostics, c.diagnostics) << c.text.substr(0, 60);
        // END alone counts 1, while a kept "q = 7;" adds PUSHVAR, PUSHNUM and STORE, making at
        // least 4.
        EXPECT_EQ(run.count > 1, kept) << c.text.substr(0, 60);
        EXPECT_EQ(run.variables.Get('q'), kept ? 7.0 : 0.0) << c.text.substr(0, 60);
    }
    // A statement must start with a variable; ";" alone (an empty formula with its ";") is not a statement.
    const cFormulaRun semicolon = RunFormulaText(";");
    EXPECT_TRUE(semicolon.failed);
    // Surplus semicolons are accepted only after a statement, as in the "* 3;;;" case above; a
    // leading one is refused.
    EXPECT_EQ(semicolon.diagnostics, "ERROR : EXPECTED VARIABLE, FOUND ';'\n");
    // An empty text is a program of END alone that compiled.
    const cFormulaRun empty = RunFormulaText("");
    EXPECT_FALSE(empty.failed);
    EXPECT_EQ(empty.count, 1);
    // The last statement without its ";" still runs.
    const cFormulaRun last = RunFormulaText("R=1");
    EXPECT_TRUE(last.failed);
    EXPECT_EQ(last.variables.Get('R'), 1.0);
}

TEST(FormulaLanguage, AProgramRunsAgainOnTheVariablesAsTheyStand) {
    cExpressionProgram* program = CompileExpression("X+=1;");
    ASSERT_NE(program, nullptr);
    cExpressionVariables variables;
    variables.Clear();
    variables.Set('X', 5);
    EXPECT_TRUE(RunExpression(program, variables));
    EXPECT_TRUE(RunExpression(program, variables));
    // 5 becomes 6, then 7: running neither uses up the program nor resets the variables between
    // runs.
    EXPECT_EQ(variables.Get('X'), 7.0);
    FreeExpression(program);
    FreeExpression(nullptr);
}

TEST(FormulaLanguage, TheLongestFormulasThatFitStillRun) {
    // 166 statements of 6 instructions and END: 997 of the 999 places.
    std::string text;
    // Each statement compiles to PUSHVAR, PUSHVAR, LOAD, PUSHNUM, ADD, STORE. One more would need
    // 167 * 6 + 1 = 1003 places and be refused.
    for (int i = 0; i < 166; ++i)
        text += "x = x + 1;";
    const cFormulaRun run = RunFormulaText(text);
    EXPECT_FALSE(run.failed) << run.diagnostics;
    EXPECT_EQ(run.count, 166 * 6 + 1);
    // x starts at 0 and gains 1 per statement, so 166 shows that none was dropped.
    EXPECT_EQ(run.variables.Get('x'), 166.0);
    // Long tokens are cut in their text, numbers keep their value.
    const cFormulaRun longNumber = RunFormulaText("x = " + std::string(300, '0') + "7;");
    // The number has 301 digits and its text keeps 254, which loses the final 7; the value must
    // therefore not come from the cut text.
    EXPECT_FALSE(longNumber.failed);
    EXPECT_EQ(longNumber.variables.Get('x'), 7.0);
    const cFormulaRun longName = RunFormulaText("k" + std::string(400, 'z') + " = 3;");
    EXPECT_FALSE(longName.failed);
    EXPECT_EQ(longName.variables.Get('k'), 3.0);
}

TEST(FormulaLanguage, VariablesMapBothAlphabetsAndIgnoreOtherCharacters) {
    cExpressionVariables variables;
    variables.Clear();
    variables.Set('a', 1.0);
    variables.Set('z', 26.0);
    variables.Set('A', -1.0);
    variables.Set('Z', -26.0);
    // These characters sit right beside the alphabets in ASCII, where a loose range check would go
    // wrong: '[' would map to slot 91 - 65 + 26 = 52, one past the last, and '@' to slot 25,
    // overwriting z.
    variables.Set('_', 99.0);
    variables.Set('[', 99.0);
    variables.Set('@', 99.0);
    EXPECT_EQ(variables.Get('a'), 1.0);
    EXPECT_EQ(variables.Get('z'), 26.0);
    EXPECT_EQ(variables.Get('A'), -1.0);
    EXPECT_EQ(variables.Get('Z'), -26.0);
    EXPECT_EQ(variables.Get('_'), 0.0);
    EXPECT_EQ(variables.Get('['), 0.0);
    EXPECT_EQ(variables.Get('@'), 0.0);
    EXPECT_EQ(variables.Get('`'), 0.0);
}

TEST(FormulaLanguage, TokensAndTheirNames) {
    // Longer operators must win over their prefixes: "<<=" is one token, not "<<" followed by "=".
    // "a1_" is one literal, since digits and "_" may continue a name.
    cExpressionReader scanner("a1_ 12.5 <<= >>= << >> <= >= != == && || &= |= ^= += -= *= /= %= ? : , [ ] ~ ! $");
    const int32_t expected[] = {kFormulaTokLiteral, kFormulaTokNumber, kFormulaTokShlAssign, kFormulaTokShrAssign,
                                kFormulaTokShl, kFormulaTokShr, kFormulaTokLe, kFormulaTokGe, kFormulaTokNe,
                                kFormulaTokEq, kFormulaTokAndAnd, kFormulaTokOrOr, kFormulaTokAndAssign,
                                kFormulaTokOrAssign, kFormulaTokXorAssign, kFormulaTokAddAssign, kFormulaTokSubAssign,
                                kFormulaTokMulAssign, kFormulaTokDivAssign, kFormulaTokModAssign, kFormulaTokQuestion,
                                kFormulaTokColon, kFormulaTokComma, kFormulaTokLBracket, kFormulaTokRBracket,
                                kFormulaTokTilde, kFormulaTokNot, kFormulaTokError, kFormulaTokEnd};
    for (int32_t kind : expected) {
        const int32_t got = scanner.NextToken();
        EXPECT_EQ(got, kind) << cExpressionReader::TokenName(kind);
        if (got == kFormulaTokNumber) {
            EXPECT_EQ(scanner.NumberValue(), 12.5);
        } else if (got != kFormulaTokEnd && got != kFormulaTokError && got != kFormulaTokLiteral) {
            // An operator's display name is its own spelling, so it must equal the scanned text;
            // numbers have the placeholder "<number>" instead.
            EXPECT_STREQ(scanner.TokenText(), cExpressionReader::TokenName(kind));
        }
    }
    // After the end every call gives kind 0 with an empty text.
    EXPECT_TRUE(scanner.AtEnd());
    // The end kind is delivered once. Later calls return the same kind as an unknown character, so
    // AtEnd() is what tells the two apart.
    EXPECT_EQ(scanner.NextToken(), kFormulaTokError);
    EXPECT_STREQ(scanner.TokenText(), "");
    // 43 and -1 lie just outside the valid kinds 0 to 42.
    EXPECT_STREQ(cExpressionReader::TokenName(43), "<UNKNOWN>");
    EXPECT_STREQ(cExpressionReader::TokenName(-1), "<UNKNOWN>");
    EXPECT_STREQ(cExpressionReader::TokenName(1), "<EOI>");
}

// Programs the compiler would never write still run safely: the machine checks its stack, its jumps, its opcodes
// and its step count.
TEST(FormulaLanguage, TheMachineStopsOnFaultyProgramsWithoutLeavingItsStack) {
    struct cCase {
        const char* name;
        std::vector<cFormulaInstruction> code;
        // The instruction that faults is counted, and so is END.
        int64_t steps;
        double x; // x afterwards
    };
    // Fields are opcode, number, letter, target. The run pushX, push5, store sets x to 5, and
    // serves as a marker showing how far the machine got.
    const cFormulaInstruction pushX{int32_t(eFormulaOp::PUSHVAR), 0, 'x', -1};
    const cFormulaInstruction push5{int32_t(eFormulaOp::PUSHNUM), 5, 0, -1};
    const cFormulaInstruction store{int32_t(eFormulaOp::STORE), 0, 0, -1};
    const cFormulaInstruction add{int32_t(eFormulaOp::ADD), 0, 0, -1};
    const cFormulaInstruction jmpBack{int32_t(eFormulaOp::JMP), 0, 0, 0};
    const cFormulaInstruction end{int32_t(eFormulaOp::END), 0, 0, -1};
    // In "bad opcode" the code after the fault would set x to 10, so 5 proves it never ran. In
    // "jump outside" it would store 5 again, so there the 4 steps are the proof. "overflow" makes
    // 1000 pushes and 1000 jumps before push 1001 fails, giving 2001 steps.
    const std::vector<cCase> cases = {
        {"underflow", {push5, add, pushX, push5, store, end}, 2, 0.0},
        {"bad opcode", {pushX, push5, store, {77, 0, 0, -1}, pushX, push5, push5, add, store}, 4, 5.0},
        {"jump outside", {pushX, push5, store, {int32_t(eFormulaOp::JMP), 0, 0, 5000}, pushX, push5, store}, 4, 5.0},
        {"JNZ taken", {push5, {int32_t(eFormulaOp::JNZ), 0, 0, 5}, pushX, push5, store, end}, 3, 0.0},
        {"JNZ to -1", {push5, {int32_t(eFormulaOp::JNZ), 0, 0, -1}, pushX, push5, store}, 2, 0.0},
        {"overflow", {push5, jmpBack}, 2 * kFormulaStackSize + 1, 0.0},
        {"endless loop", {{int32_t(eFormulaOp::NOP), 0, 0, -1}, jmpBack}, kFormulaMaxSteps, 0.0},
        {"no END", {pushX, push5, store}, 3, 5.0},
    };
    for (const cCase& c : cases) {
        auto program = std::make_unique<cExpressionProgram>();
        // Instructions are copied straight in because Emit would set their targets to -1. Nothing
        // checks the room here, so a case must stay within kFormulaMaxInstructions.
        for (const cFormulaInstruction& instruction : c.code)
            program->instructions[program->count++] = instruction;
        cExpressionVariables variables;
        // ExecuteFormula is called directly because RunExpression does not pass on the step count.
        EXPECT_EQ(ExecuteFormula(*program, variables), c.steps) << c.name;
        EXPECT_EQ(variables.Get('x'), c.x) << c.name;
    }
}

} // namespace
