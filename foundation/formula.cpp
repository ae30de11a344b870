/*
 * Compiles text such as "a = b + 2;" into a flat list of stack-machine instructions and runs that
 * list over variables named by one letter. CompileExpression joins the parts: the reader cuts the
 * text into tokens, the compiler works one token ahead by recursive descent and emits code as it
 * goes, and the finished program goes to the caller, who runs it with RunExpression and releases
 * it with FreeExpression. Each grammar rule starts with mKind on its first token and, on success,
 * leaves it on the first token it did not use. The rules share mError: once it is set they return
 * without emitting, and the failed program is normally emptied.
 */
#include "foundation/formula.h"

#include <cmath>
#include <cstdio>
#include <new>

namespace {

bool IsFormulaLetter(int32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsFormulaDigit(char c) { return c >= '0' && c <= '9'; }
bool IsFormulaIdentifierStart(char c) { return IsFormulaLetter(static_cast<unsigned char>(c)) || c == '_'; }

// The machine's integer view of a value: truncated toward zero, NaN as 0, held within the 32-bit range.
int32_t FormulaInt(double value) {
    // The range checks come before the cast because converting an out-of-range double or a NaN to
    // int32_t is undefined in C++. So 3e9 gives INT32_MAX and -2.7 gives -2.
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return INT32_MAX;
    if (value <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

void PrintFormulaMessage(const std::string& message) {
    // Messages can quote tokens from the formula, such as "%", so the text goes out through fputs
    // and is never used as a format string.
    std::fputs(message.c_str(), stdout);
    std::fflush(stdout);
}

} // namespace

// --- program and variables ---

int32_t cExpressionProgram::Emit(eFormulaOp opcode) {
    // A full program is left unchanged and -1 returned; otherwise the result is the index of the
    // new instruction, which a jump needs for later patching.
    if (count >= kFormulaMaxInstructions)
        return -1;
    cFormulaInstruction& instruction = instructions[count];
    instruction.opcode = static_cast<int32_t>(opcode);
    instruction.number = 0.0;
    instruction.letter = 0;
    // A jump keeps -1 until PatchJump fills it in. The machine takes a jump to -1 as the end of
    // the run, not as a bad jump.
    instruction.target = -1;
    return count++;
}

// A full program drops the number without a report, so the compiler checks the count itself before
// calling this. The same holds for EmitVariable.
void cExpressionProgram::EmitNumber(double value) {
    const int32_t index = Emit(eFormulaOp::PUSHNUM);
    if (index >= 0)
        instructions[index].number = value;
}

// Pushes the letter's character code, not the variable's value. LOAD turns the code into the
// value, and STORE uses it as the place to write.
void cExpressionProgram::EmitVariable(uint8_t letter) {
    const int32_t index = Emit(eFormulaOp::PUSHVAR);
    if (index >= 0)
        instructions[index].letter = letter;
}

// Points the jump at the next instruction to be emitted, so it must be called right before the
// code the jump should land on. An index of -1 from a failed Emit is ignored.
void cExpressionProgram::PatchJump(int32_t index) {
    if (index >= 0 && index < count)
        instructions[index].target = count;
}

void cExpressionVariables::Clear() {
    for (double& value : mValues)
        value = 0.0;
}

// Lower case fills slots 0 to 25 and upper case slots 26 to 51: 'A' is 65, and 65 - 39 = 26. Any
// other code, such as '_', is ignored here and reads as 0 in Get, so the index stays within those
// 52 slots.
void cExpressionVariables::Set(int32_t letter, double value) {
    if (letter >= 'a' && letter <= 'z')
        mValues[letter - 'a'] = value;
    else if (letter >= 'A' && letter <= 'Z')
        mValues[letter - 39] = value;
}

double cExpressionVariables::Get(int32_t letter) const {
    if (letter >= 'a' && letter <= 'z')
        return mValues[letter - 'a'];
    if (letter >= 'A' && letter <= 'Z')
        return mValues[letter - 39];
    return 0.0;
}

// --- scanner ---

cExpressionReader::cExpressionReader(const char* text) : mCursor(text != nullptr ? text : "") {}

// Characters past the limit are dropped from the text, but the scan goes on. The terminator can
// land at index kFormulaTokenLength, so the buffer needs one element more than that.
void cExpressionReader::AddTokenChar(char c) {
    if (mTokenLength < kFormulaTokenLength) {
        mToken[mTokenLength++] = c;
        mToken[mTokenLength] = 0;
    }
}

// The identifier has its own buffer, which is reset only when the next identifier starts, while
// the token text is reset on every call of NextToken.
void cExpressionReader::AddIdentifierChar(char c) {
    if (mIdentifierLength < kFormulaTokenLength) {
        mIdentifier[mIdentifierLength++] = c;
        mIdentifier[mIdentifierLength] = 0;
    }
}

const char* cExpressionReader::TokenName(int32_t kind) {
    // The table is indexed by token kind, so its order has to match the values of the token
    // constants. A new kind needs its name at the same position.
    static const char* const kNames[] = {
        "<ERROR>", "<EOI>", "<number>", "<literal>", "+",  "-",  "*",  "/",  "%",  "<<",  ">>", "(",  ")", "[", "]",
        ">=",      ">",     "<=",       "<",         "!=", "==", "!",  "~",  "||", "|",   "&&", "&",  "^", "=", "*=",
        "/=",      "%=",    "+=",       "-=",        "<<=", ">>=", "&=", "|=", "^=", ";", "?",  ":",  ","};
    if (kind < 0 || kind >= int32_t(sizeof(kNames) / sizeof(kNames[0])))
        return "<UNKNOWN>";
    return kNames[kind];
}

int32_t cExpressionReader::NextToken() {
    mTokenLength = 0;
    mToken[0] = 0;
    // The end token is given once; each later call returns the error token and does not read past
    // the terminator.
    if (mEnd)
        return kFormulaTokError;
    while (*mCursor == ' ' || *mCursor == '\t' || *mCursor == '\n' || *mCursor == '\r')
        ++mCursor;
    const char c = *mCursor;
    if (c == 0) {
        mEnd = true;
        return kFormulaTokEnd;
    }
    if (IsFormulaDigit(c)) {
        // The value is built digit by digit in a double: "1.25" gives 1, then adds 2 * 0.1 and 5 *
        // 0.01. It does not depend on the token text, so a number longer than the token buffer
        // still counts in full. There is no exponent form: "1e5" reads as the number 1 followed by
        // the identifier e5. A number must start with a digit, so ".5" begins with an error token.
        double value = 0.0;
        while (IsFormulaDigit(*mCursor)) {
            value = value * 10.0 + (*mCursor - '0');
            AddTokenChar(*mCursor++);
        }
        if (*mCursor == '.') {
            AddTokenChar(*mCursor++);
            double weight = 0.1;
            while (IsFormulaDigit(*mCursor)) {
                value += (*mCursor - '0') * weight;
                weight *= 0.1;
                AddTokenChar(*mCursor++);
            }
        }
        mNumber = value;
        return kFormulaTokNumber;
    }
    if (IsFormulaIdentifierStart(c)) {
        mIdentifierLength = 0;
        mIdentifier[0] = 0;
        while (IsFormulaIdentifierStart(*mCursor) || IsFormulaDigit(*mCursor)) {
            AddTokenChar(*mCursor);
            AddIdentifierChar(*mCursor);
            ++mCursor;
        }
        return kFormulaTokLiteral;
    }
    AddTokenChar(c);
    ++mCursor;
    // At the last character this is the terminator, which matches none of the second characters
    // tested below, so the one-character token is returned.
    const char next = *mCursor;
    // Consumes the next character into the token and gives kind.
    auto take = [this](int32_t kind) {
        AddTokenChar(*mCursor++);
        return kind;
    };
    switch (c) {
    case '!': return next == '=' ? take(kFormulaTokNe) : kFormulaTokNot;
    case '%': return next == '=' ? take(kFormulaTokModAssign) : kFormulaTokPercent;
    case '*': return next == '=' ? take(kFormulaTokMulAssign) : kFormulaTokStar;
    case '+': return next == '=' ? take(kFormulaTokAddAssign) : kFormulaTokPlus;
    case '-': return next == '=' ? take(kFormulaTokSubAssign) : kFormulaTokMinus;
    case '/': return next == '=' ? take(kFormulaTokDivAssign) : kFormulaTokSlash;
    case '^': return next == '=' ? take(kFormulaTokXorAssign) : kFormulaTokXor;
    case '&':
        if (next == '&')
            return take(kFormulaTokAndAnd);
        return next == '=' ? take(kFormulaTokAndAssign) : kFormulaTokAnd;
    case '|':
        if (next == '|')
            return take(kFormulaTokOrOr);
        return next == '=' ? take(kFormulaTokOrAssign) : kFormulaTokOr;
    case '=': return next == '=' ? take(kFormulaTokEq) : kFormulaTokAssign;
    case '<':
        if (next == '=')
            return take(kFormulaTokLe);
        if (next == '<') {
            // Only the side effect of take is wanted here: it moves past the second '<'. The third
            // character must then be read from mCursor, because next still holds the second one.
            // ">>" works the same way.
            take(kFormulaTokShl);
            return *mCursor == '=' ? take(kFormulaTokShlAssign) : kFormulaTokShl;
        }
        return kFormulaTokLt;
    case '>':
        if (next == '=')
            return take(kFormulaTokGe);
        if (next == '>') {
            take(kFormulaTokShr);
            return *mCursor == '=' ? take(kFormulaTokShrAssign) : kFormulaTokShr;
        }
        return kFormulaTokGt;
    case '(': return kFormulaTokLParen;
    case ')': return kFormulaTokRParen;
    case '[': return kFormulaTokLBracket;
    case ']': return kFormulaTokRBracket;
    case '~': return kFormulaTokTilde;
    case '?': return kFormulaTokQuestion;
    case ':': return kFormulaTokColon;
    case ';': return kFormulaTokSemicolon;
    case ',': return kFormulaTokComma;
    default: return kFormulaTokError;
    }
}

// --- compiler ---

void cExpressionCompiler::Next() { mKind = mScanner.NextToken(); }

// Only the first message is printed and kept, since later faults usually follow from the first.
// The flag is set in any case and makes the grammar rules unwind.
void cExpressionCompiler::Fail(const std::string& message) {
    if (mError == 0) {
        PrintFormulaMessage(message);
        mDiagnostics += message;
    }
    mError = 1;
}

// Turns a full program into a compile error. Calls made directly on mProgram skip this and have to
// check for themselves.
void cExpressionCompiler::Emit(eFormulaOp op) {
    if (mProgram->Emit(op) < 0)
        Fail("ERROR : FORMULA TOO LONG\n");
}

namespace {

// "EXPECTED '<what>', FOUND '<token>'\n".
std::string FormulaExpected(const char* what, const char* found) {
    return std::string("EXPECTED '") + what + "', FOUND '" + found + "'\n";
}

// Every operator of two operands groups from the right: the rule compiles its left operand with `operand`, and on
// one of its operators compiles the right operand by calling itself, then emits the operator.
struct cFormulaBinaryRow {
    int32_t token;
    eFormulaOp op;
};

} // namespace

// Compiles "x ? y : z" with two forward jumps. For "a = b ? 2 : 3;" the code is 0 PUSHVAR a, 1
// PUSHVAR b, 2 LOAD, 3 JZ 6, 4 PUSHNUM 2, 5 JMP 7, 6 PUSHNUM 3, 7 STORE, 8 END. Only one branch
// runs, and each leaves exactly one value, so STORE finds the same stack depth either way.
void cExpressionCompiler::Conditional() {
    if (mError != 0)
        return;
    LogicalOr();
    if (mError != 0 || mKind != kFormulaTokQuestion)
        return;
    Next();
    const int32_t jumpIfFalse = mProgram->Emit(eFormulaOp::JZ);
    if (jumpIfFalse < 0) {
        Fail("ERROR : FORMULA TOO LONG\n");
        return;
    }
    Conditional();
    if (mError != 0)
        return;
    if (mKind != kFormulaTokColon) {
        Fail(FormulaExpected(":", mScanner.TokenText()));
        return;
    }
    Next();
    const int32_t jumpOver = mProgram->Emit(eFormulaOp::JMP);
    if (jumpOver < 0) {
        Fail("ERROR : FORMULA TOO LONG\n");
        return;
    }
    // This has to follow the emission of JMP: the false branch must start after that jump, or a
    // false condition would run into it and skip its own value.
    mProgram->PatchJump(jumpIfFalse);
    // Calling itself here makes chains group from the right: "a ? 1 : b ? 2 : 3" reads as "a ? 1 :
    // (b ? 2 : 3)".
    Conditional();
    if (mError != 0)
        return;
    mProgram->PatchJump(jumpOver);
}

// Because the right operand is compiled by the same rule, "8 - 3 - 2" emits 8, 3, 2, SUB, SUB and
// gives 8 - (3 - 2) = 7. Operators sharing a table behave alike: "8 / 4 * 2" is 8 / (4 * 2) = 1.
// If the token matches no row, the operand stands alone and the token is left for the caller. Each
// self-call comes after a left operand has been emitted, so the program size limits this
// recursion.
#define CORVANA_FORMULA_BINARY_RULE(Rule, Operand, ...)                                                                \
    void cExpressionCompiler::Rule() {                                                                                    \
        static constexpr cFormulaBinaryRow kRows[] = {__VA_ARGS__};                                                    \
        if (mError != 0)                                                                                               \
            return;                                                                                                    \
        Operand();                                                                                                     \
        if (mError != 0)                                                                                               \
            return;                                                                                                    \
        for (const cFormulaBinaryRow& row : kRows)                                                                     \
            if (mKind == row.token) {                                                                                  \
                Next();                                                                                                \
                Rule();                                                                                                \
                if (mError == 0)                                                                                       \
                    Emit(row.op);                                                                                      \
                return;                                                                                                \
            }                                                                                                          \
    }

// The rules run from the loosest operator to the tightest, each naming the next tighter one as its
// operand. In "2 + 3 * 4" Additive takes 2, and its right side reaches Multiplicative, which emits
// 3, 4, MUL before ADD follows. A new level must be linked in between two neighbours.
CORVANA_FORMULA_BINARY_RULE(LogicalOr, LogicalAnd, {kFormulaTokOrOr, eFormulaOp::LOR})
CORVANA_FORMULA_BINARY_RULE(LogicalAnd, BitOr, {kFormulaTokAndAnd, eFormulaOp::LAND})
CORVANA_FORMULA_BINARY_RULE(BitOr, BitXor, {kFormulaTokOr, eFormulaOp::BOR})
CORVANA_FORMULA_BINARY_RULE(BitXor, BitAnd, {kFormulaTokXor, eFormulaOp::BXOR})
CORVANA_FORMULA_BINARY_RULE(BitAnd, Equality, {kFormulaTokAnd, eFormulaOp::BAND})
CORVANA_FORMULA_BINARY_RULE(Equality, Relational, {kFormulaTokEq, eFormulaOp::EQ}, {kFormulaTokNe, eFormulaOp::NE})
CORVANA_FORMULA_BINARY_RULE(Relational, Shift, {kFormulaTokLt, eFormulaOp::LT}, {kFormulaTokGt, eFormulaOp::GT},
                            {kFormulaTokLe, eFormulaOp::LE}, {kFormulaTokGe, eFormulaOp::GE})
CORVANA_FORMULA_BINARY_RULE(Shift, Additive, {kFormulaTokShl, eFormulaOp::SHL}, {kFormulaTokShr, eFormulaOp::SHR})
CORVANA_FORMULA_BINARY_RULE(Additive, Multiplicative, {kFormulaTokPlus, eFormulaOp::ADD},
                            {kFormulaTokMinus, eFormulaOp::SUB})
CORVANA_FORMULA_BINARY_RULE(Multiplicative, Unary, {kFormulaTokStar, eFormulaOp::MUL},
                            {kFormulaTokSlash, eFormulaOp::DIV}, {kFormulaTokPercent, eFormulaOp::MOD})

#undef CORVANA_FORMULA_BINARY_RULE

void cExpressionCompiler::Unary() {
    if (mError != 0)
        return;
    // Parentheses and unary operators emit nothing before their operand, so only this bound keeps a text of many
    // of them from running the compiler out of stack.
    if (mNesting >= kFormulaMaxNesting) {
        Fail("ERROR : FORMULA NESTED TOO DEEPLY\n");
        return;
    }
    // The destructor lowers the depth on every way out, including the early returns. The count
    // thus measures open nesting, not the number of operands: "(1) + (2)" never goes deeper than
    // "(1)" does.
    struct cNestingGuard {
        int32_t& depth;
        explicit cNestingGuard(int32_t& d) : depth(d) { ++depth; }
        ~cNestingGuard() { --depth; }
    } guard(mNesting);
    switch (mKind) {
    case kFormulaTokNumber:
        if (mProgram->count >= kFormulaMaxInstructions)
            Fail("ERROR : FORMULA TOO LONG\n");
        else
            mProgram->EmitNumber(mScanner.NumberValue());
        Next();
        return;
    case kFormulaTokLiteral:
        // Only the first character names the variable, so "speed" and "s" are the same one.
        // Reading it takes two instructions, PUSHVAR and LOAD.
        if (mProgram->count >= kFormulaMaxInstructions)
            Fail("ERROR : FORMULA TOO LONG\n");
        else
            mProgram->EmitVariable(static_cast<uint8_t>(mScanner.Identifier()[0]));
        Emit(eFormulaOp::LOAD);
        Next();
        return;
    case kFormulaTokLParen:
        Next();
        Conditional();
        if (mError != 0)
            return;
        if (mKind != kFormulaTokRParen) {
            Fail(FormulaExpected(")", mScanner.TokenText()));
            return;
        }
        Next();
        return;
    case kFormulaTokMinus:
    case kFormulaTokNot:
    case kFormulaTokTilde: {
        // The operator must be saved because Next overwrites mKind, while its instruction can be
        // emitted only after the operand's code.
        const int32_t kind = mKind;
        Next();
        Unary();
        if (mError == 0)
            Emit(kind == kFormulaTokMinus ? eFormulaOp::NEG
                                          : (kind == kFormulaTokNot ? eFormulaOp::NOT : eFormulaOp::BNOT));
        return;
    }
    // A unary plus emits nothing, yet it still counts towards the nesting limit.
    case kFormulaTokPlus:
        Next();
        Unary();
        return;
    default: Fail("ERROR : EXPECTED literal, integer OR '('\n"); return;
    }
}

// Appends code to the program it is given, so that program has to be empty beforehand. Returns 0
// on success and 1 on any error. Empty text is no error and yields a program holding just END.
int32_t cExpressionCompiler::CompileStatements(cExpressionProgram& program) {
    mProgram = &program;
    mError = 0;
    mNesting = 0;
    mDiagnostics.clear();
    bool complete = false;
    Next();
    while (!mScanner.AtEnd() && mError == 0) {
        if (mKind != kFormulaTokLiteral) {
            Fail(std::string("ERROR : EXPECTED VARIABLE, FOUND '") + mScanner.TokenText() + "'\n");
            break;
        }
        const uint8_t letter = static_cast<uint8_t>(mScanner.Identifier()[0]);
        if (program.count >= kFormulaMaxInstructions) {
            Fail("ERROR : FORMULA TOO LONG\n");
            break;
        }
        // The target's letter goes on the stack first and stays beneath the value until STORE
        // takes both. "a = 1;" becomes PUSHVAR a, PUSHNUM 1, STORE.
        program.EmitVariable(letter);
        Next();
        // NOP marks a plain "=", as no compound assignment maps to it.
        eFormulaOp compound = eFormulaOp::NOP;
        switch (mKind) {
        case kFormulaTokAssign: break;
        case kFormulaTokMulAssign: compound = eFormulaOp::MUL; break;
        case kFormulaTokDivAssign: compound = eFormulaOp::DIV; break;
        case kFormulaTokModAssign: compound = eFormulaOp::MOD; break;
        case kFormulaTokAddAssign: compound = eFormulaOp::ADD; break;
        case kFormulaTokSubAssign: compound = eFormulaOp::SUB; break;
        case kFormulaTokShlAssign: compound = eFormulaOp::SHL; break;
        case kFormulaTokShrAssign: compound = eFormulaOp::SHR; break;
        case kFormulaTokAndAssign: compound = eFormulaOp::BAND; break;
        case kFormulaTokOrAssign: compound = eFormulaOp::BOR; break;
        case kFormulaTokXorAssign: compound = eFormulaOp::BXOR; break;
        default: Fail(std::string("ERROR : EXPECTED ASSIGNMENT, FOUND '") + mScanner.TokenText() + "'\n"); break;
        }
        if (mError != 0)
            break;
        if (compound != eFormulaOp::NOP) {
            if (program.count >= kFormulaMaxInstructions) {
                Fail("ERROR : FORMULA TOO LONG\n");
                break;
            }
            // A compound assignment pushes the letter a second time, because LOAD uses up one copy
            // and STORE needs the other. "a -= 3;" becomes PUSHVAR a, PUSHVAR a, LOAD, PUSHNUM 3,
            // SUB, STORE.
            program.EmitVariable(letter);
            Emit(eFormulaOp::LOAD);
        }
        Next();
        Conditional();
        // The operator comes after the whole right side, so "a *= b + c" multiplies a by the sum.
        if (compound != eFormulaOp::NOP && mError == 0)
            Emit(compound);
        if (mError != 0)
            break;
        Emit(eFormulaOp::STORE);
        if (mError != 0)
            break;
        if (mKind != kFormulaTokSemicolon) {
            Fail(FormulaExpected(";", mScanner.TokenText()));
            // Fail would drop a second message, so this one is printed and added to the
            // diagnostics directly.
            PrintFormulaMessage("SYNTAX ERROR\n");
            mDiagnostics += "SYNTAX ERROR\n";
            // The statements before the missing ";" are whole: the program keeps them and is closed as usual.
            complete = true;
            break;
        }
        // Extra semicolons after a statement are skipped, but a text that starts with one fails
        // for want of a variable.
        while (mKind == kFormulaTokSemicolon)
            Next();
    }
    // Any other fault may leave a statement half written: the program then does nothing.
    if (mError != 0 && !complete)
        program.Clear();
    // The program always ends with END; a program with no room left for it fails as too long.
    if (program.Emit(eFormulaOp::END) < 0) {
        Fail("ERROR : FORMULA TOO LONG\n");
        // Emptying the program makes room for the END that follows, so the caller still gets a
        // program that can be run.
        program.Clear();
        program.Emit(eFormulaOp::END);
    }
    mProgram = nullptr;
    return mError;
}

// --- machine ---

int64_t ExecuteFormula(const cExpressionProgram& program, cExpressionVariables& variables) {
    // Returns the number of instructions started, with END and a failing one included: "a = 1;"
    // takes 4 steps. An error ends the run at once, and values already stored in the variables
    // remain.
    double stack[kFormulaStackSize];
    int32_t depth = 0;
    int32_t pc = 0;
    int64_t steps = 0;
    // The count is held within the instruction array, so the loop below never indexes outside it.
    const int32_t count = program.count < 0 ? 0 : (program.count > kFormulaMaxInstructions ? kFormulaMaxInstructions
                                                                                              : program.count);
    while (pc >= 0 && pc < count) {
        // Compiled programs jump only forward and end by themselves; this limit stops a program
        // whose jumps lead backwards.
        if (steps >= kFormulaMaxSteps) {
            PrintFormulaMessage("ERROR : FORMULA RUNS TOO LONG\n");
            return steps;
        }
        ++steps;
        const cFormulaInstruction& instruction = program.instructions[pc];
        const int32_t opcode = instruction.opcode;
        // JMP is taken as the highest opcode, so one numbered after it would be rejected here
        // until this bound is changed.
        if (opcode < 0 || opcode > static_cast<int32_t>(eFormulaOp::JMP)) {
            std::printf("ERROR : BAD OPCODE %d\n", opcode);
            std::fflush(stdout);
            return steps;
        }
        const auto op = static_cast<eFormulaOp>(opcode);
        // How many values the opcode takes from the stack and how many it leaves.
        int32_t takes = 0;
        int32_t pushes = 0;
        switch (op) {
        case eFormulaOp::NOP:
        case eFormulaOp::END:
        case eFormulaOp::JMP: break;
        case eFormulaOp::PUSHNUM:
        case eFormulaOp::PUSHVAR: pushes = 1; break;
        case eFormulaOp::LOAD:
        case eFormulaOp::NEG:
        case eFormulaOp::NOT:
        case eFormulaOp::BNOT: takes = 1; pushes = 1; break;
        case eFormulaOp::STORE: takes = 2; break;
        case eFormulaOp::JZ:
        case eFormulaOp::JNZ: takes = 1; break;
        // All remaining opcodes are binary operators. A new opcode with another stack effect needs
        // its own case, or the depth will be wrong.
        default: takes = 2; pushes = 1; break;
        }
        // Both depth checks come before anything is read or changed, so the pops and the push
        // further down stay inside the array.
        if (depth < takes) {
            PrintFormulaMessage("STACK UNDERFLOW\n");
            return steps;
        }
        if (depth - takes + pushes > kFormulaStackSize) {
            PrintFormulaMessage("STACK OVERFLOW\n");
            return steps;
        }
        int32_t nextPc = pc + 1;
        const double top = depth >= 1 ? stack[depth - 1] : 0.0;
        const double below = depth >= 2 ? stack[depth - 2] : 0.0;
        double result = 0.0;
        switch (op) {
        case eFormulaOp::NOP: break;
        case eFormulaOp::END: return steps;
        case eFormulaOp::PUSHNUM: result = instruction.number; break;
        case eFormulaOp::PUSHVAR: result = instruction.letter; break;
        // Adding 0.5 before truncation rounds the code to the nearest whole number: 97 becomes
        // 97.5 and then 97, the letter 'a'.
        case eFormulaOp::LOAD: result = variables.Get(FormulaInt(top + 0.5)); break;
        // The letter was pushed before the value, so it lies below and the value is on top.
        // Nothing is pushed back.
        case eFormulaOp::STORE: variables.Set(FormulaInt(below + 0.5), top); break;
        case eFormulaOp::NEG: result = -top; break;
        case eFormulaOp::NOT: result = top == 0.0 ? 1.0 : 0.0; break;
        case eFormulaOp::BNOT: result = ~FormulaInt(top); break;
        case eFormulaOp::ADD: result = below + top; break;
        case eFormulaOp::SUB: result = below - top; break;
        case eFormulaOp::MUL: result = below * top; break;
        // A divisor closer to zero than 1e-10, or a NaN, gives 0 in place of an infinity or NaN.
        case eFormulaOp::DIV: result = std::fabs(top) >= 1e-10 ? below / top : 0.0; break;
        // The result takes the sign of the left operand: -7 % 3 is -1.
        case eFormulaOp::MOD: result = std::fmod(below, top); break;
        case eFormulaOp::SHL:
            // The shift is done on an unsigned value so that negative operands are well defined,
            // and the mask keeps the count between 0 and 31: 1 << 33 shifts by 1 and gives 2.
            result = static_cast<int32_t>(static_cast<uint32_t>(FormulaInt(below)) << (FormulaInt(top) & 31));
            break;
        case eFormulaOp::SHR: result = FormulaInt(below) >> (FormulaInt(top) & 31); break;
        // Both operands have already been computed by now; the logical operators do not skip their
        // right side.
        case eFormulaOp::LAND: result = (below != 0.0 && top != 0.0) ? 1.0 : 0.0; break;
        case eFormulaOp::LOR: result = (below != 0.0 || top != 0.0) ? 1.0 : 0.0; break;
        case eFormulaOp::BAND: result = FormulaInt(below) & FormulaInt(top); break;
        case eFormulaOp::BOR: result = FormulaInt(below) | FormulaInt(top); break;
        case eFormulaOp::BXOR: result = FormulaInt(below) ^ FormulaInt(top); break;
        case eFormulaOp::GT: result = below > top ? 1.0 : 0.0; break;
        case eFormulaOp::LT: result = below < top ? 1.0 : 0.0; break;
        case eFormulaOp::GE: result = below >= top ? 1.0 : 0.0; break;
        case eFormulaOp::LE: result = below <= top ? 1.0 : 0.0; break;
        case eFormulaOp::EQ: result = below == top ? 1.0 : 0.0; break;
        case eFormulaOp::NE: result = below != top ? 1.0 : 0.0; break;
        case eFormulaOp::JZ:
            if (top == 0.0)
                nextPc = instruction.target;
            break;
        case eFormulaOp::JNZ:
            if (top != 0.0)
                nextPc = instruction.target;
            break;
        case eFormulaOp::JMP: nextPc = instruction.target; break;
        }
        depth -= takes;
        if (pushes != 0)
            stack[depth++] = result;
        // A target equal to count is allowed and ends the run, as does -1. Anything outside that
        // range is reported.
        if (nextPc < -1 || nextPc > count) {
            std::printf("ERROR : BAD JUMP %d\n", nextPc);
            std::fflush(stdout);
            return steps;
        }
        pc = nextPc;
    }
    return steps;
}

// Returns a program the caller owns and must pass to FreeExpression. It is non-null even when the
// text has errors, so failure shows only in failed and diagnostics, both of which may be null.
// Null is returned only when memory runs out, and then neither output is written.
cExpressionProgram* CompileExpression(const char* text, std::string* diagnostics, bool* failed) {
    cExpressionReader scanner(text);
    cExpressionCompiler compiler(scanner);
    auto* program = new (std::nothrow) cExpressionProgram;
    if (program == nullptr)
        return nullptr;
    // CompileStatements appends at the current count, so the new program has to be emptied first.
    program->Clear();
    const int32_t error = compiler.CompileStatements(*program);
    if (diagnostics != nullptr)
        *diagnostics = compiler.Diagnostics();
    if (failed != nullptr)
        *failed = error != 0;
    return program;
}

// Returns true in every case. A null program does nothing, and run errors only reach stdout.
// Variables keep their values between runs, so a later program sees what an earlier one stored.
bool RunExpression(const cExpressionProgram* program, cExpressionVariables& variables) {
    if (program != nullptr)
        ExecuteFormula(*program, variables);
    return true;
}

// Matches the new in CompileExpression; null is accepted, since delete ignores it.
void FreeExpression(cExpressionProgram* program) { delete program; }
