#pragma once
// The formula language: assignment statements over 52 one-letter variables ("r = 1 - r; k += W / 2;"), compiled once
// into a flat program for a small stack machine and then run any number of times against one variable store. The
// colour factory runs one program per pixel with the pixel's colour passing in and out through variables.
//
// Safety: a formula is data, never code. It names no file, runs nothing outside the machine, has no loops (the
// compiler only ever jumps forward), and is bounded: a program holds at most kFormulaMaxInstructions instructions,
// parentheses and unary operators nest at most kFormulaMaxNesting deep, and one run of any program (even one not
// written by the compiler) executes at most kFormulaMaxSteps instructions on a stack of kFormulaStackSize values.
// Diagnostics of the compiler and the machine are printed to the standard output; the compiler's are also handed to
// the caller, which shows the user why a formula was refused.
#include <cstdint>
#include <string>

inline constexpr int32_t kFormulaMaxInstructions = 999;
inline constexpr int32_t kFormulaStackSize = 1000;
inline constexpr int32_t kFormulaMaxNesting = 100;
inline constexpr int64_t kFormulaMaxSteps = 1000000;
// Token texts keep at most this many characters; longer tokens are cut (a number keeps its whole value).
inline constexpr int32_t kFormulaTokenLength = 254;

// Token kinds of the scanner.
enum eFormulaToken : int32_t {
    kFormulaTokError = 0,
    kFormulaTokEnd = 1,
    kFormulaTokNumber = 2,
    kFormulaTokLiteral = 3,
    kFormulaTokPlus = 4,
    kFormulaTokMinus = 5,
    kFormulaTokStar = 6,
    kFormulaTokSlash = 7,
    kFormulaTokPercent = 8,
    kFormulaTokShl = 9,
    kFormulaTokShr = 10,
    kFormulaTokLParen = 11,
    kFormulaTokRParen = 12,
    kFormulaTokLBracket = 13,
    kFormulaTokRBracket = 14,
    kFormulaTokGe = 15,
    kFormulaTokGt = 16,
    kFormulaTokLe = 17,
    kFormulaTokLt = 18,
    kFormulaTokNe = 19,
    kFormulaTokEq = 20,
    kFormulaTokNot = 21,
    kFormulaTokTilde = 22,
    kFormulaTokOrOr = 23,
    kFormulaTokOr = 24,
    kFormulaTokAndAnd = 25,
    kFormulaTokAnd = 26,
    kFormulaTokXor = 27,
    kFormulaTokAssign = 28,
    kFormulaTokMulAssign = 29,
    kFormulaTokDivAssign = 30,
    kFormulaTokModAssign = 31,
    kFormulaTokAddAssign = 32,
    kFormulaTokSubAssign = 33,
    kFormulaTokShlAssign = 34,
    kFormulaTokShrAssign = 35,
    kFormulaTokAndAssign = 36,
    kFormulaTokOrAssign = 37,
    kFormulaTokXorAssign = 38,
    kFormulaTokSemicolon = 39,
    kFormulaTokQuestion = 40,
    kFormulaTokColon = 41,
    kFormulaTokComma = 42,
};

// Opcodes of the stack machine. Top is the value on top of the stack, below the one under it.
enum class eFormulaOp : int32_t {
    NOP = 0,
    END = 1,
    PUSHNUM = 2, // pushes the number
    PUSHVAR = 3, // pushes the letter's character code
    LOAD = 4,    // top = value of the variable whose code is int(top + 0.5)
    STORE = 5,   // variable int(below + 0.5) = top; pops both
    NEG = 6,
    NOT = 7,
    BNOT = 8,
    ADD = 9,
    SUB = 10,
    MUL = 11,
    DIV = 12, // 0 when |top| < 1e-10
    MOD = 13, // fmod
    SHL = 14, // shift count & 31
    SHR = 15, // arithmetic
    LAND = 16,
    LOR = 17,
    BAND = 18,
    BOR = 19,
    BXOR = 20,
    GT = 21,
    LT = 22,
    GE = 23,
    LE = 24,
    EQ = 25,
    NE = 26,
    JZ = 27,  // pops top; when 0 continues at target (-1 ends the run)
    JNZ = 28, // pops top; when not 0 continues at target (-1 ends the run)
    JMP = 29,
};

struct cFormulaInstruction {
    int32_t opcode;
    double number;  // PUSHNUM
    uint8_t letter; // PUSHVAR
    int32_t target; // the jumps; -1 until known
};

// A compiled formula: at most kFormulaMaxInstructions instructions.
struct cExpressionProgram {
    cFormulaInstruction instructions[kFormulaMaxInstructions];
    int32_t count = 0;

    void Clear() { count = 0; }
    // Appends the instruction with target -1 and returns its index; -1 when the program is full (nothing written).
    int32_t Emit(eFormulaOp opcode);
    void EmitNumber(double value);
    void EmitVariable(uint8_t letter);
    // Sets the target of the instruction at index to the current count (nothing for an index outside the program).
    void PatchJump(int32_t index);
};

// The 52 variables: a to z in slots 0 to 25, A to Z in slots 26 to 51. Other characters read 0 and are not stored.
class cExpressionVariables {
public:
    void Clear();
    void Set(int32_t letter, double value);
    double Get(int32_t letter) const;

private:
    double mValues[52] = {};
};

// The tokenizer over a NUL-terminated narrow text.
class cExpressionReader {
public:
    explicit cExpressionReader(const char* text);
    int32_t NextToken();
    // The display name of a kind ("<number>", "+=", ...); "<UNKNOWN>" for any other number.
    static const char* TokenName(int32_t kind);
    const char* TokenText() const { return mToken; }
    double NumberValue() const { return mNumber; }
    const char* Identifier() const { return mIdentifier; }
    bool AtEnd() const { return mEnd; }

private:
    void AddTokenChar(char c);
    void AddIdentifierChar(char c);

    const char* mCursor;
    bool mEnd = false;
    char mToken[kFormulaTokenLength + 1] = {};
    int32_t mTokenLength = 0;
    double mNumber = 0.0;
    char mIdentifier[kFormulaTokenLength + 2] = {};
    int32_t mIdentifierLength = 0;
};

// The recursive-descent compiler of one text.
class cExpressionCompiler {
public:
    explicit cExpressionCompiler(cExpressionReader& scanner) : mScanner(scanner) {}
    // Compiles every statement into the (cleared) program. 0 on success, 1 on failure; after a failure the program
    // holds END alone, except after a missing ";", where it keeps the whole statements before it and ends with END.
    // The messages printed are also kept (Diagnostics()).
    int32_t CompileStatements(cExpressionProgram& program);
    const std::string& Diagnostics() const { return mDiagnostics; }

private:
    void Next();
    void Fail(const std::string& message);
    void Emit(eFormulaOp op);
    void Conditional();
    void LogicalOr();
    void LogicalAnd();
    void BitOr();
    void BitXor();
    void BitAnd();
    void Equality();
    void Relational();
    void Shift();
    void Additive();
    void Multiplicative();
    void Unary();

    cExpressionReader& mScanner;
    cExpressionProgram* mProgram = nullptr;
    int32_t mKind = 0;
    uint8_t mError = 0;
    int32_t mNesting = 0;
    std::string mDiagnostics;
};

// Runs the program against the variables until END, the end of the program or a fault (a bad opcode or jump, a
// stack underflow or overflow, more than kFormulaMaxSteps steps), each fault printing its message. Returns the
// number of instructions executed.
int64_t ExecuteFormula(const cExpressionProgram& program, cExpressionVariables& variables);

// The entry points: compile a narrow text into a new program (null only when memory is exhausted; a text that does
// not compile gives a program that does nothing, or only its whole statements before a missing ";", with the
// compiler's messages in *diagnostics when given and *failed set), run it (true whatever the run printed), free it
// (nothing for null).
cExpressionProgram* CompileExpression(const char* text, std::string* diagnostics = nullptr, bool* failed = nullptr);
bool RunExpression(const cExpressionProgram* program, cExpressionVariables& variables);
void FreeExpression(cExpressionProgram* program);
