// Tolvex statements: classifying the lines, linking blocks, finding the main program and running statements.
#include <algorithm>
#include <cmath>
#include <string>
#include <time.h>
#include <vector>

#include "foundation/wide_string.h"
#include "platform/wide_text.h"
#include "script/command_dispatcher.h"
#include "script/internal/tolvex_tokens.h"
#include "script/tolvex.h"
#include "script/tolvex_program.h"
#include "shell/desktop_services.h"
#include "shell/program_entry.h"

namespace nTolvex {
namespace {

// A stop (Escape, a quit signal) is seen within this time, however long the script runs.
constexpr int64_t kBreakPollMilliseconds = 100;
// Statements between two looks at the clock while no command runs: a line of numbers or texts takes well under a
// microsecond to tens of them, and the clock costs as much as tens of such lines. After a command, which may take
// long, the next line looks.
constexpr int32_t kBreakClockEvery = 1024;

tScriptUserBreakTest gUserBreakTest = nullptr;
tScriptCommandRunner gCommandRunner = nullptr;
bool gQuickForms = true;

bool DefaultUserBreakTest() {
    return IsUserBreak();
}

// The coarse monotonic clock: a look at it costs a fraction of the precise one's, and its few milliseconds of
// resolution are nothing beside the 100 ms between two polls of the user break.
int64_t NowMilliseconds() {
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return int64_t(now.tv_sec) * 1000 + int64_t(now.tv_nsec / 1000000);
}

// Lower-cases ASCII letters outside quotes.
void LowerOutsideQuotes(std::u16string& text) {
    bool inDouble = false;
    bool inSingle = false;
    for (char16_t& c : text) {
        if (c == u'"' && !inSingle) {
            inDouble = !inDouble;
        } else if (c == u'\'' && !inDouble) {
            inSingle = !inSingle;
        } else if (!inDouble && !inSingle) {
            c = nWideText::ToLower(c);
        }
    }
}

bool StartsWith(const std::u16string& text, const char16_t* word) {
    const size_t n = nWideText::Length(word);
    return text.size() >= n && text.compare(0, n, word) == 0;
}

// The keyword alone or followed by white space.
bool IsBareKeyword(const std::u16string& text, const char16_t* word) {
    const size_t n = nWideText::Length(word);
    return StartsWith(text, word) && (text.size() == n || IsScriptSpace(text[n]));
}

// The command rule: a first word of letters, digits and "_" that is not followed by an assignment or a call.
bool IsCommandLine(const std::u16string& text, size_t& wordEnd) {
    size_t i = 0;
    while (i < text.size() && !IsScriptSpace(text[i])) {
        ++i;
    }
    wordEnd = i;
    if (i == 0 || !(IsScriptLetter(text[0]) || text[0] == u'_')) {
        return false;
    }
    for (size_t k = 0; k < i; ++k) {
        if (!IsNameChar(text[k])) {
            return false;
        }
    }
    size_t j = i;
    while (j < text.size() && IsScriptSpace(text[j])) {
        ++j;
    }
    const char16_t c1 = j < text.size() ? text[j] : 0;
    size_t k = j + 1;
    while (k < text.size() && IsScriptSpace(text[k])) {
        ++k;
    }
    const char16_t c2 = j < text.size() && k < text.size() ? text[k] : 0;
    if (c1 == u'=' || (c1 == u'(' && j == i)) {
        return false;
    }
    if ((c1 == u'&' || c1 == u'*' || c1 == u'/' || c1 == u'|') && c2 == u'=') {
        return false;
    }
    if (c1 == u'+' && (c2 == u'+' || c2 == u'=')) {
        return false;
    }
    if (c1 == u'-' && (c2 == u'-' || c2 == u'=')) {
        return false;
    }
    return true;
}

// The For line's operand: "variable init stop [step]", from "i = 1 to 10 step 2".
bool ClassifyFor(const std::u16string& rest, std::u16string& statement) {
    const size_t to = rest.find(u" to ");
    if (to == std::u16string::npos) {
        AddMessage(u"ERROR: missing TO in a FOR line.");
        return false;
    }
    struct cMark {
        size_t at;
        size_t length;
    };
    std::vector<cMark> marks = {{to, 4}};
    const size_t step = rest.find(u" step ");
    if (step != std::u16string::npos && (step >= to + 4 || step + 6 <= to)) {
        marks.push_back({step, 6});
    }
    std::sort(marks.begin(), marks.end(), [](const cMark& a, const cMark& b) { return a.at < b.at; });
    std::u16string joined;
    size_t from = 0;
    for (const cMark& mark : marks) {
        joined += StripBlanksOutsideQuotes(rest.substr(from, mark.at - from));
        joined += u' ';
        from = mark.at + mark.length;
    }
    joined += StripBlanksOutsideQuotes(rest.substr(from));
    const size_t equals = joined.find(u'=');
    if (equals == std::u16string::npos) {
        AddMessage(u"ERROR: missing initialisation in a FOR line.");
        return false;
    }
    statement = joined.substr(0, equals) + u' ' + joined;
    return true;
}

struct cKeyword {
    const char16_t* word; // with its blank where the keyword needs an operand
    int32_t kind;
    int32_t operand; // how the statement text is taken
    const char16_t* trailingError;
};
enum { kOperandNone, kOperandStripped, kOperandRaw, kOperandFor, kOperandAlone };

constexpr cKeyword kKeywords[] = {
    {u"end", kKindEnd, kOperandAlone, u"ERROR: illegal instruction after END."},
    {u"do", kKindDo, kOperandAlone, u"ERROR: illegal instruction after DO."},
    {u"else", kKindElse, kOperandAlone, u"ERROR: illegal instruction after ELSE."},
    {u"exit", kKindExit, kOperandAlone, u"ERROR: illegal instruction after EXIT."},
    {u"while ", kKindWhile, kOperandStripped, nullptr},
    {u"if ", kKindIf, kOperandStripped, nullptr},
    {u"until ", kKindUntil, kOperandStripped, nullptr},
    {u"function ", kKindFunction, kOperandStripped, nullptr},
    {u"for ", kKindFor, kOperandFor, nullptr},
    {u"print ", kKindPrint, kOperandRaw, nullptr},
    {u"parse ", kKindParse, kOperandRaw, nullptr},
    {u"param ", kKindParam, kOperandNone, nullptr},
    {u"connect ", kKindConnect, kOperandRaw, nullptr},
    {u"return ", kKindReturn, kOperandRaw, nullptr},
    {u"local ", kKindLocal, kOperandRaw, nullptr},
    {u"include", kKindInclude, kOperandNone, nullptr},
};

// Classifies one line; false (after its message) when the line is malformed.
bool ClassifyLine(cScriptLine& line) {
    const std::u16string& read = line.textAsRead;
    size_t start = 0;
    while (start < read.size() && IsScriptSpace(read[start])) {
        ++start;
    }
    std::u16string text = read.substr(start);
    const size_t comment = text.find(u"//");
    if (comment != std::u16string::npos) {
        text.resize(comment);
    }
    LowerOutsideQuotes(text);
    line.statement.clear();
    if (text.empty()) {
        line.kind = kKindEmpty;
        return true;
    }
    const bool hashed = text[0] == u'#';
    const std::u16string body = hashed ? text.substr(1) : text;
    for (const cKeyword& keyword : kKeywords) {
        const size_t n = nWideText::Length(keyword.word);
        if (keyword.operand == kOperandAlone ? !IsBareKeyword(body, keyword.word) : !StartsWith(body, keyword.word)) {
            continue;
        }
        line.kind = keyword.kind;
        switch (keyword.operand) {
        case kOperandAlone:
            if (StripBlanksOutsideQuotes(body).size() > n) {
                AddMessage(keyword.trailingError);
                return false;
            }
            break;
        case kOperandStripped:
            line.statement = StripBlanksOutsideQuotes(body.substr(n - 1));
            break;
        case kOperandRaw:
            line.statement = body.substr(n);
            break;
        case kOperandFor:
            return ClassifyFor(body.substr(n), line.statement);
        default:
            break;
        }
        return true;
    }
    if (hashed) {
        line.kind = kKindExpression;
        line.statement = StripBlanksOutsideQuotes(body);
        return true;
    }
    size_t wordEnd = 0;
    if (IsCommandLine(text, wordEnd)) {
        line.kind = kKindCommand;
        line.commandName = text.substr(0, wordEnd);
        size_t i = wordEnd;
        while (i < text.size() && IsScriptSpace(text[i])) {
            ++i;
        }
        line.statement = text.substr(i);
        return true;
    }
    line.kind = kKindExpression;
    line.statement = StripBlanksOutsideQuotes(text);
    return true;
}

bool IsSingleVariable(const cScriptExpression& expression) {
    return expression.size() == 1 && (expression[0].kind == kTokLocal || expression[0].kind == kTokGlobal);
}

// Compiles a line's expressions and checks the For and Parse operands; false (after its messages) on failure.
bool CompileLine(cScriptProgram& program, cScriptLine& line) {
    switch (line.kind) {
    case kKindWhile:
    case kKindIf:
    case kKindUntil:
    case kKindExpression:
        line.expressions.resize(1);
        if (!CompileExpression(line.statement, line.function, program, line.expressions[0])) {
            AddMessage(u"ERROR: illegal mathematical expression.");
            return false;
        }
        return true;
    case kKindFor:
    case kKindPrint:
    case kKindCommand:
    case kKindConnect:
    case kKindReturn:
    case kKindParse:
        break;
    default:
        return true;
    }
    const std::vector<std::u16string> words = SplitScriptWords(line.statement);
    line.expressions.resize(words.size());
    for (size_t i = 0; i < words.size(); ++i) {
        if (!CompileExpression(words[i], line.function, program, line.expressions[i])) {
            AddMessage(u"ERROR: illegal mathematical expression.");
            return false;
        }
    }
    const std::vector<cScriptExpression>& e = line.expressions;
    if (line.kind == kKindFor) {
        if (e.empty() || !IsSingleVariable(e[0]) || e.size() < 2) {
            AddMessage(u"ERROR in initialization of FOR loop.");
            return false;
        }
        if (e.size() < 3) {
            AddMessage(u"ERROR in stop condition of FOR loop.");
            return false;
        }
        if (e.size() > 4) {
            AddMessage(u"ERROR in step of FOR loop.");
            return false;
        }
    } else if (line.kind == kKindParse) {
        if (e.empty()) {
            AddMessage(u"ERROR: illegal source expression in PARSE.");
            return false;
        }
        if (e.size() < 2) {
            AddMessage(u"ERROR: illegal destination expression in PARSE.");
            return false;
        }
        for (size_t i = 1; i < e.size(); ++i) {
            if (e[i].size() != 1) {
                AddMessage(u"ERROR: illegal destination expression in PARSE.");
                return false;
            }
            if (!IsSingleVariable(e[i])) {
                AddMessage(u"ERROR: PARSE destination must be variable.");
                return false;
            }
        }
    }
    return true;
}

bool IsOpener(int32_t kind) {
    return kind == kKindWhile || kind == kKindDo || kind == kKindIf || kind == kKindFor || kind == kKindFunction;
}

bool IsCloser(int32_t kind) {
    return kind == kKindEnd || kind == kKindUntil;
}

[[gnu::noinline]] bool PollUserBreak(cScriptProgram& program) {
    const int64_t now = NowMilliseconds();
    if (now - program.lastBreakPoll < kBreakPollMilliseconds) {
        return false;
    }
    program.lastBreakPoll = now;
    return (gUserBreakTest ? gUserBreakTest : &DefaultUserBreakTest)();
}

} // namespace

// The step count reached a point where something may happen: past the step limit, or at a look at the clock. Sets
// the next such point.
bool CheckStepsSlowly(cScriptProgram& program, const cScriptLimits& limits) {
    if (limits.maxSteps > 0 && program.steps > limits.maxSteps) {
        return true;
    }
    const bool look = program.steps >= program.nextClockLook;
    if (look) {
        program.nextClockLook = (program.steps / kBreakClockEvery + 1) * kBreakClockEvery;
    }
    int64_t next = program.nextClockLook;
    if (limits.maxSteps > 0 && limits.maxSteps + 1 < next) {
        next = limits.maxSteps + 1;
    }
    program.nextStepCheck = next;
    return look && PollUserBreak(program);
}

namespace {

// Counts one statement and polls the user break (at most every 100 ms); a run past its step limit counts as
// stopped by the user.
inline bool CheckUserBreak(cScriptProgram& program, const cScriptLimits& limits) {
    return ++program.steps >= program.nextStepCheck && CheckStepsSlowly(program, limits);
}

[[gnu::noinline]] bool EvaluateNumberSlowly(cScriptProgram& program, const cScriptExpression& expression,
                                            cScriptFrame& frame, double& number) {
    if (expression.numericForm == kNumericValue) {
        const int32_t outcome = EvaluateNumericTokens(expression, frame, number);
        if (outcome != kNumericFallBack) {
            return outcome == kNumericDone;
        }
    }
    // Loop bounds and conditions are often a lone number or numeric variable: read without the stack.
    if (expression.size() == 1) {
        const cScriptToken& token = expression[0];
        const cScriptValue* value = token.kind == kTokGlobal  ? token.global
                                    : token.kind == kTokLocal ? &frame[size_t(token.slot)]
                                                              : nullptr;
        if (token.kind == kTokNumber) {
            number = token.number;
            return true;
        }
        if (value && !value->isText) {
            number = value->number;
            return true;
        }
    }
    return EvaluateToNumber(program, expression, frame, number);
}

// Loop bounds and conditions, with the common shapes (a lone operand, two operands and an operator) inline.
[[gnu::always_inline]] inline bool EvaluateNumber(cScriptProgram& program, const cScriptExpression& expression,
                                                  cScriptFrame& frame, double& number) {
    if (expression.numericForm == kNumericValue && expression.shape != kShapeNone) {
        const int32_t outcome = EvaluateNumeric(expression, frame, number);
        if (outcome != kNumericFallBack) {
            return outcome == kNumericDone;
        }
    }
    if (!expression.steps.empty()) {
        return EvaluateToNumber(program, expression, frame, number);
    }
    return EvaluateNumberSlowly(program, expression, frame, number);
}

// The words of a statement evaluated to texts and joined with single blanks.
bool EvaluateWords(cScriptProgram& program, const cScriptLine& line, size_t firstWord, cScriptFrame& frame,
                   std::u16string& text) {
    text.clear();
    cStackEntry result;
    std::u16string word;
    for (size_t i = firstWord; i < line.expressions.size(); ++i) {
        const cScriptExpression& expression = line.expressions[i];
        double number;
        const int32_t outcome =
            expression.numericForm == kNumericValue ? EvaluateNumeric(expression, frame, number) : kNumericFallBack;
        if (outcome == kNumericFailed) {
            return false;
        }
        if (outcome == kNumericDone) {
            FormatScriptNumber(number, word);
        } else if (EvaluateExpression(program, expression, frame, result)) {
            TokenToText(result, frame, word);
        } else {
            return false;
        }
        if (i > firstWord) {
            AppendBounded(text, u" ", 1);
        }
        AppendBounded(text, word);
    }
    return true;
}

cScriptValue& DestinationOf(const cScriptExpression& expression, cScriptFrame& frame) {
    const cScriptToken& token = expression[0];
    return token.kind == kTokLocal ? frame[size_t(token.slot)] : *token.global;
}

void StoreText(cScriptValue& target, std::u16string text) {
    target.isText = true;
    target.Text() = std::move(text);
}

void StoreWord(cScriptValue& target, const std::u16string& word) {
    double number;
    if (ParseWholeNumber(word, number)) {
        target.SetNumber(number);
    } else {
        StoreText(target, word);
    }
}

// Splits the source text over the destinations; the last one takes the rest of the text as it stands.
[[gnu::noinline]] bool ExecuteParse(cScriptProgram& program, const cScriptLine& line, cScriptFrame& frame) {
    cStackEntry result;
    if (!EvaluateExpression(program, line.expressions[0], frame, result)) {
        return false;
    }
    std::u16string text;
    TokenToText(result, frame, text);
    size_t pos = 0;
    while (pos < text.size() && IsScriptSpace(text[pos])) {
        ++pos;
    }
    const size_t destinations = line.expressions.size() - 1;
    for (size_t k = 0; k < destinations; ++k) {
        cScriptValue& target = DestinationOf(line.expressions[k + 1], frame);
        if (pos >= text.size()) {
            StoreText(target, std::u16string());
            continue;
        }
        const size_t wordStart = pos;
        std::u16string word;
        if (text[pos] == u'"' || text[pos] == u'\'') {
            const size_t close = text.find(text[pos], pos + 1);
            const size_t end = close == std::u16string::npos ? text.size() : close;
            word = text.substr(pos + 1, end - pos - 1);
            pos = close == std::u16string::npos ? text.size() : close + 1;
        } else {
            size_t end = pos;
            while (end < text.size() && !IsScriptSpace(text[end])) {
                ++end;
            }
            word = text.substr(pos, end - pos);
            pos = end;
        }
        while (pos < text.size() && IsScriptSpace(text[pos])) {
            ++pos;
        }
        if (k + 1 == destinations && pos < text.size()) {
            StoreText(target, text.substr(wordStart));
        } else {
            StoreWord(target, word);
        }
    }
    return true;
}

// Runs one command text through the dispatcher; the answer (empty when there is none) lands in "result".
void RunScriptCommand(cScriptProgram& program, const std::u16string& text, std::u16string& answer) {
    std::vector<char16_t>& out = program.commandOutput;
    // Sized once per program; the runner writes a terminated answer, so only the first character needs clearing (a
    // fill of the whole buffer for every command line costs more than the command itself).
    if (out.size() != size_t(kCommandOutputCapacity) + 1) {
        out.assign(size_t(kCommandOutputCapacity) + 1, 0);
    }
    out[0] = 0;
    const int32_t length = (gCommandRunner ? gCommandRunner : &ExecuteCommandW)(text.c_str(), out.data());
    out[kCommandOutputCapacity] = 0; // a runner that filled the whole buffer still leaves a terminated text
    // The next line looks at the clock: a command may have run for long.
    program.nextClockLook = program.steps + 1;
    program.nextStepCheck = std::min(program.nextStepCheck, program.steps + 1);
    // Once a quit signal came (an export or a render the command ran may have stopped on it), the script ends before
    // its next line, however soon after the last poll of the break.
    if (WasQuitSignalled())
        program.lastBreakPoll = NowMilliseconds() - kBreakPollMilliseconds;
    if (length == 0) {
        answer.clear();
    } else {
        answer = out.data();
    }
}

enum { kQuickDone, kQuickFailed, kQuickFallBack };

// The number of a quick form (a word, or two words joined by one operator). kQuickFallBack when a word holds a
// text (the general path takes the line), kQuickFailed when the operator fails.
[[gnu::always_inline]] inline int32_t QuickNumber(const cQuickForm& q, cScriptFrame& frame, double& number) {
    const cScriptValue& a = QuickValue(q.a, frame);
    if (a.isText) {
        return kQuickFallBack;
    }
    number = a.number;
    if (q.op == 0) {
        return kQuickDone;
    }
    const cScriptValue& b = QuickValue(q.b, frame);
    if (b.isText) {
        return kQuickFallBack;
    }
    switch (q.op) {
    case kTokAdd:
        number += b.number;
        break;
    case kTokSubtract:
        number -= b.number;
        break;
    case kTokMultiply:
        number *= b.number;
        break;
    default:
        if (!BinaryNumber(q.op, a.number, b.number, number)) {
            return kQuickFailed;
        }
        break;
    }
    return kQuickDone;
}

[[gnu::noinline]] bool StoreWholeReturnSlowly(cScriptFrame& frame, double number, const cScriptLimits& limits);

// The number a Return gives stored in slot 0 as its integer when it prints as one (see ReturnWholeNumber); false,
// with nothing stored, when it must be stored as its text. A whole number within 32 bits, the commonest result, is
// its own integer form (0 for a zero of either sign) and is stored here; every other number by
// StoreWholeReturnSlowly.
[[gnu::always_inline]] inline bool StoreWholeReturn(cScriptFrame& frame, double number, const cScriptLimits& limits) {
    if (number > -2147483647.0 && number < 2147483647.0 && limits.maxTextLength >= 11) {
        const int32_t whole = int32_t(number);
        if (double(whole) == number) {
            // A zero of either sign is stored as 0, its integer form.
            frame[0].SetNumber(whole != 0 ? number : 0.0);
            return true;
        }
    }
    return StoreWholeReturnSlowly(frame, number, limits);
}

// A Return of one numbers-only word whose number prints as an integer: the text it returns ("%d" of the number
// cut to 32 bits) reads back exactly as that integer, and every use of the returned value (as a number, as a text,
// by len or a concatenation) gives the same result from the integer, so the call returns the integer and skips
// formatting and reading the text back. False when the line needs the general path.
[[gnu::noinline]] bool ReturnWholeNumber(const cScriptLine& line, cScriptFrame& frame, const cScriptLimits& limits) {
    if (line.expressions.size() != 1 || line.expressions[0].numericForm != kNumericValue) {
        return false;
    }
    // A failure is reported by the general path, which evaluates again without side effects.
    double number;
    if (line.runKind == kRunQuickReturn) {
        if (QuickNumber(line.quick, frame, number) != kQuickDone) {
            return false;
        }
    } else if (EvaluateNumeric(line.expressions[0], frame, number) != kNumericDone) {
        return false;
    }
    return StoreWholeReturn(frame, number, limits);
}

// StoreWholeReturn for the numbers it does not store itself: fractions and numbers beyond 32 bits.
bool StoreWholeReturnSlowly(cScriptFrame& frame, double number, const cScriptLimits& limits) {
    // The integer form of FormatScriptNumber; below 2^31 the conversion to int64_t is the truncation. Eleven units
    // ("-2147483646") always fit unless the text limit is set below them.
    const double a = std::fabs(number);
    const double whole = double(int64_t(a));
    if (!(a < 2147483647.0) || !(a - whole < 0.000001) || limits.maxTextLength < 11) {
        return false;
    }
    // A whole number is its own integer form (but for the sign of a zero): stored as it stands, the result does not
    // wait for the conversions.
    frame[0].SetNumber(a == whole && a != 0.0 ? number : double(int32_t(number)));
    return true;
}

// A Return of one word of any other form: evaluated once, its number stored as ReturnWholeNumber stores it, any
// other value as the text the Return gives.
[[gnu::noinline]] bool ReturnOneWord(cScriptProgram& program, const cScriptLine& line, cScriptFrame& frame,
                                     const cScriptLimits& limits) {
    double number;
    std::u16string word;
    switch (EvaluateNumberOrText(program, line.expressions[0], frame, number, word)) {
    case kValueFailed:
        return false;
    case kValueNumber:
        if (StoreWholeReturn(frame, number, limits)) {
            return true;
        }
        FormatScriptNumber(number, word);
        break;
    default:
        break;
    }
    std::u16string text;
    AppendBounded(text, word);
    StoreText(frame[0], std::move(text));
    return true;
}

} // namespace

void StoreReturnedNumber(cScriptFrame& frame, double number, const cScriptLimits& limits) {
    if (StoreWholeReturn(frame, number, limits)) {
        return;
    }
    std::u16string word;
    FormatScriptNumber(number, word);
    std::u16string text;
    AppendBounded(text, word);
    StoreText(frame[0], std::move(text));
}

void StoreReturnedEntry(cScriptProgram& program, cScriptFrame& frame, const cScriptLimits& limits) {
    cScriptStack& st = program.stack;
    const cStackEntry& entry = st.back();
    const bool variable = entry.kind == kTokLocal || entry.kind == kTokGlobal;
    if (entry.kind == kTokNumber || (variable && !ReferencedValue(entry, frame).isText)) {
        const double number = entry.kind == kTokNumber ? entry.number : ReferencedValue(entry, frame).number;
        st.pop_back();
        StoreReturnedNumber(frame, number, limits);
        return;
    }
    std::u16string word;
    TokenToText(entry, frame, word);
    st.pop_back();
    std::u16string text;
    AppendBounded(text, word);
    StoreText(frame[0], std::move(text));
}

namespace {

// The statements that build texts. Kept out of ExecuteStatements, whose frame every nested user-function call
// repeats, so that deep recursion needs little stack.
[[gnu::noinline]] bool ExecuteTextStatement(cScriptProgram& program, cScriptFrame& frame, const cScriptLine& line) {
    std::u16string text;
    switch (line.kind) {
    case kKindPrint:
        if (!EvaluateWords(program, line, 0, frame, text)) {
            return false;
        }
        ShowScriptMessage(ToWString(text));
        return true;
    case kKindCommand: {
        if (!EvaluateWords(program, line, 0, frame, text)) {
            return false;
        }
        std::u16string command = line.commandName;
        AppendBounded(command, u" ", 1);
        AppendBounded(command, text);
        std::u16string answer;
        RunScriptCommand(program, command, answer);
        if (!program.resultVariable) {
            program.resultVariable = program.globals.FindOrCreate(u"result");
        }
        StoreText(*program.resultVariable, std::move(answer));
        return true;
    }
    case kKindParse:
        return ExecuteParse(program, line, frame);
    case kKindConnect:
        return EvaluateWords(program, line, 0, frame, text);
    case kKindReturn:
        if (!EvaluateWords(program, line, 0, frame, text)) {
            return false;
        }
        StoreText(frame[0], std::move(text));
        return true;
    default:
        return false;
    }
}

// A Return that ReturnWholeNumber did not take.
bool ExecuteReturn(cScriptProgram& program, cScriptFrame& frame, const cScriptLine& line, const cScriptLimits& limits) {
    if (line.expressions.size() == 1 && line.expressions[0].numericForm != kNumericValue) {
        return ReturnOneWord(program, line, frame, limits);
    }
    return ExecuteTextStatement(program, frame, line);
}

// A Return line: true when it stored what it returns.
[[gnu::always_inline]] inline bool RunReturn(cScriptProgram& program, cScriptFrame& frame, const cScriptLine& line,
                                             const cScriptLimits& limits) {
    if (line.expressions.size() == 1 && line.expressions[0].numericForm != kNumericValue) {
        return ReturnOneWord(program, line, frame, limits);
    }
    return ReturnWholeNumber(line, frame, limits) || ExecuteReturn(program, frame, line, limits);
}

// The End of a For loop: the loop variable steps on, and the body runs again unless it has passed the stop.
[[gnu::always_inline]] inline bool StepFor(cScriptProgram& program, cScriptFrame& frame, cScriptLine*& line) {
    const cScriptLine* partner = line->partner;
    const cScriptExpression* e = partner->expressions.data();
    // The loop variable first (its word is the variable alone), then the stop and the step.
    cScriptValue& variable = DestinationOf(e[0], frame);
    double value = variable.number;
    double stop;
    double step = 1.0;
    if ((variable.isText && !EvaluateNumber(program, e[0], frame, value)) ||
        !EvaluateNumber(program, e[2], frame, stop) ||
        (partner->expressions.size() > 3 && !EvaluateNumber(program, e[3], frame, step))) {
        return false;
    }
    const double next = value + step;
    variable.SetNumber(next);
    const bool again = (next < stop && step > 0.0) || (next > stop && step < 0.0) || next == stop;
    line = again ? partner->next : line->next;
    return true;
}

// End, Else and Until act by the line that opened their block.
[[gnu::noinline]] bool ExecuteCloser(cScriptProgram& program, cScriptFrame& frame, cScriptLine*& line, bool& ended) {
    cScriptLine* partner = line->partner;
    if (!partner) {
        return false;
    }
    switch (partner->kind) {
    case kKindDo: {
        if (line->expressions.empty()) {
            return false; // an End cannot close a Do: only an Until has the condition
        }
        double value;
        if (!EvaluateNumber(program, line->expressions[0], frame, value)) {
            return false;
        }
        line = value != 0.0 ? line->next : partner;
        return true;
    }
    case kKindWhile:
        line = partner;
        return true;
    case kKindIf:
        line = line->next;
        return true;
    case kKindFor:
        return StepFor(program, frame, line);
    case kKindEnd:
        line = partner->next;
        return true;
    case kKindFunction:
        ended = true;
        return true;
    default:
        return false;
    }
}

// A lone operand token as a quick operand; false for any other expression.
bool QuickOperandOf(const cScriptToken& token, cScriptValue& constant, cQuickOperand& operand) {
    switch (token.kind) {
    case kTokNumber:
        constant.isText = false;
        constant.number = token.number;
        operand.fixed = &constant;
        return true;
    case kTokGlobal:
        operand.fixed = token.global;
        return true;
    case kTokLocal:
        operand.slot = token.slot;
        return true;
    default:
        return false;
    }
}

// v = f(operands), postfix "v a b , call =": the function's arguments as quick operands.
void PrepareQuickCall(cScriptLine& line) {
    cQuickForm& q = line.quick;
    const cScriptExpression& e = line.expressions[0];
    const size_t n = e.size();
    if (!QuickOperandOf(e[0], q.constants[0], q.target)) {
        return;
    }
    int32_t count = 0;
    for (size_t t = 1; t + 2 < n; ++t) {
        if (e[t].kind == kTokComma) {
            continue;
        }
        if (count == cQuickForm::kMaxArguments ||
            !QuickOperandOf(e[t], q.argumentConstants[count], q.arguments[count])) {
            return;
        }
        ++count;
    }
    q.argumentCount = count;
    q.function = e[n - 2].function;
    line.runKind = kRunQuickCall;
}

void PrepareQuickForm(cScriptLine& line) {
    cQuickForm& q = line.quick;
    if (line.kind == kKindReturn) {
        if (line.expressions.size() != 1) {
            return;
        }
        const cScriptExpression& e = line.expressions[0];
        if (e.numericForm != kNumericValue || (e.shape != kShapeOperand && e.shape != kShapeBinary) ||
            !QuickOperandOf(e[0], q.constants[0], q.a)) {
            return;
        }
        if (e.shape == kShapeBinary) {
            if (!QuickOperandOf(e[1], q.constants[1], q.b)) {
                return;
            }
            q.op = e[2].kind;
        }
        line.runKind = kRunQuickReturn;
        return;
    }
    if (line.kind == kKindExpression && line.expressions[0].shape == kShapeAssignCall) {
        PrepareQuickCall(line);
        return;
    }
    if (line.kind == kKindExpression) {
        const cScriptExpression& e = line.expressions[0];
        if (e.numericForm != kNumericAssign || (e.shape != kShapeOperand && e.shape != kShapeBinary) ||
            !QuickOperandOf(e[0], q.constants[0], q.target) || !QuickOperandOf(e[1], q.constants[0], q.a)) {
            return;
        }
        if (e.shape == kShapeBinary) {
            if (!QuickOperandOf(e[2], q.constants[1], q.b)) {
                return;
            }
            q.op = e[3].kind;
        }
        line.runKind = kRunQuickAssign;
        return;
    }
    if (line.kind != kKindEnd || !line.partner || line.partner->kind != kKindFor) {
        return;
    }
    const std::vector<cScriptExpression>& e = line.partner->expressions;
    if (e[2].size() != 1 || !QuickOperandOf(e[0][0], q.constants[0], q.target) ||
        !QuickOperandOf(e[2][0], q.constants[0], q.a)) {
        return;
    }
    if (e.size() > 3) {
        if (e[3].size() != 1 || !QuickOperandOf(e[3][0], q.constants[1], q.b)) {
            return;
        }
    } else {
        q.constants[1].isText = false;
        q.constants[1].number = 1.0;
        q.b.fixed = &q.constants[1];
    }
    q.loopStart = line.partner->next;
    line.runKind = kRunQuickForEnd;
}

// A quick call: arguments that all hold numbers go straight into the call's frame and a result straight into the
// variable, as the value stack would carry them (no call reads the caller's variables, so reading them first reads
// what the stack would). Falls back when an argument holds a text or the calls are too deep.
[[gnu::noinline]] int32_t RunQuickCall(cScriptProgram& program, cScriptFrame& frame, const cQuickForm& q,
                                       const cScriptLimits& limits) {
    if (program.callDepth >= limits.maxCallDepth) {
        return kQuickFallBack;
    }
    double arguments[cQuickForm::kMaxArguments];
    for (int32_t k = 0; k < q.argumentCount; ++k) {
        const cScriptValue& argument = QuickValue(q.arguments[k], frame);
        if (argument.isText) {
            return kQuickFallBack;
        }
        arguments[k] = argument.number;
    }
    cScriptFrame& callFrame = TakeFrame(program, *q.function);
    for (int32_t k = 0; k < q.argumentCount; ++k) {
        callFrame[size_t(k)].isText = false;
        callFrame[size_t(k)].number = arguments[k];
    }
    ++program.callDepth;
    const cScriptLine* failed = ExecuteFunction(program, callFrame, q.function->line);
    --program.callDepth;
    if (failed) {
        return kQuickFailed;
    }
    cScriptValue& value = QuickValue(q.target, frame);
    cScriptValue& result = callFrame[0];
    if (!result.isText) {
        value.SetNumber(result.number);
    } else {
        cStackEntry entry;
        entry.kind = kTokString;
        entry.text = std::move(result.Text());
        StoreConverted(value, entry, frame);
    }
    return kQuickDone;
}

// The rounds of a loop in the register form, or of the statement loop while the form waits.
[[gnu::noinline]] cScriptLine* EnterFusedLoop(cScriptProgram& program, cScriptFrame& frame, cScriptLine& end) {
    const cFusedLoop& loop = *end.fused;
    return loop.Waiting() ? loop.loopStart : RunFusedLoop(program, frame, loop);
}

} // namespace

cScriptLine* PrepareQuickForms(cScriptProgram& program) {
    if (!gQuickForms) {
        return nullptr;
    }
    for (cScriptLine* line = program.first; line; line = line->next) {
        PrepareQuickForm(*line);
    }
    // The register form takes the quick forms of the body's lines and of the functions it calls.
    for (cScriptLine* line = program.first; line; line = line->next) {
        PrepareFusedLoop(*line);
    }
    // The body forms enter the register form of the loops they hold.
    PrepareBodyForms(program);
    return nullptr;
}

bool QuickFormsEnabled() {
    return gQuickForms;
}

void SetScriptQuickForms(bool enabled) {
    gQuickForms = enabled;
}

bool IsScriptSpace(char16_t c) {
    return nWideText::IsSpace(c);
}

bool IsScriptLetter(char16_t c) {
    return nWideText::IsLower(c) || nWideText::IsUpper(c);
}

std::u16string StripBlanksOutsideQuotes(const std::u16string& text) {
    std::u16string out;
    out.reserve(text.size());
    bool inDouble = false;
    bool inSingle = false;
    for (char16_t c : text) {
        if (c == u'"' && !inSingle) {
            inDouble = !inDouble;
        } else if (c == u'\'' && !inDouble) {
            inSingle = !inSingle;
        } else if (!inDouble && !inSingle && IsScriptSpace(c)) {
            continue;
        }
        out += c;
    }
    return out;
}

std::vector<std::u16string> SplitScriptWords(const std::u16string& text) {
    std::vector<std::u16string> words;
    std::u16string word;
    bool inDouble = false;
    bool inSingle = false;
    bool any = false;
    for (char16_t c : text) {
        if (c == u'"' && !inSingle) {
            inDouble = !inDouble;
        } else if (c == u'\'' && !inDouble) {
            inSingle = !inSingle;
        } else if (!inDouble && !inSingle && IsScriptSpace(c)) {
            if (any) {
                words.push_back(word);
                word.clear();
                any = false;
            }
            continue;
        }
        word += c;
        any = true;
    }
    if (any) {
        words.push_back(word);
    }
    return words;
}

cScriptLine* ClassifyScriptLines(cScriptProgram& program) {
    for (cScriptLine* line = program.first; line; line = line->next) {
        if (!ClassifyLine(*line)) {
            return line;
        }
    }
    return nullptr;
}

cScriptLine* CompileScriptLines(cScriptProgram& program) {
    for (cScriptLine* line = program.first; line; line = line->next) {
        if (!CompileLine(program, *line)) {
            return line;
        }
    }
    return nullptr;
}

cScriptLine* LinkScriptBlocks(cScriptProgram& program) {
    for (cScriptLine* opener = program.first; opener; opener = opener->next) {
        if (!IsOpener(opener->kind) && opener->kind != kKindElse) {
            continue;
        }
        int32_t depth = 1;
        cScriptLine* line = opener->next;
        for (; line; line = line->next) {
            if (IsOpener(line->kind)) {
                ++depth;
            } else if (IsCloser(line->kind)) {
                --depth;
            } else if (line->kind == kKindElse && depth == 1 && opener->kind == kKindIf) {
                opener->partner = line;
                line->partner = opener;
                break;
            }
            if (depth == 0) {
                line->partner = opener->kind == kKindElse ? opener->partner : opener;
                opener->partner = line;
                break;
            }
        }
        if (!line) {
            AddMessage(u"ERROR: missing end.");
            return opener;
        }
    }
    return nullptr;
}

cScriptLine* FindMainProgram(cScriptProgram& program) {
    cScriptLine* start = program.first;
    while (start && (start->kind == kKindEmpty || start->function)) {
        start = start->next;
    }
    if (!start) {
        AddMessage(u"ERROR: Unable to find start of the program.");
        return program.last;
    }
    cScriptLine* end = start;
    while (end->next && !end->next->function) {
        end = end->next;
    }
    for (cScriptLine* line = end->next; line; line = line->next) {
        if (line->kind != kKindEmpty && !line->function) {
            AddMessage(u"ERROR: main program can't be truncated.");
            return line;
        }
    }
    program.mainStart = start;
    program.mainEnd = end;
    return nullptr;
}

cScriptLine* CheckUnmatchedEnds(cScriptProgram& program) {
    for (cScriptLine* line = program.first; line; line = line->next) {
        if (IsCloser(line->kind) && !line->partner) {
            AddMessage(u"ERROR: unexpected end.");
            return line;
        }
    }
    return nullptr;
}

cScriptLine* ExecuteStatements(cScriptProgram& program, cScriptFrame& frame, cScriptLine* firstLine) {
    const cScriptLine* stop = firstLine == program.mainStart ? program.mainEnd->next : nullptr;
    cScriptLine* line = firstLine;
    const cScriptLimits& limits = GetScriptLimits();
    while (line && line != stop) {
        if (CheckUserBreak(program, limits)) {
            program.userBreak = true;
            return line;
        }
        if (line->runKind == 0) {
            // By its kind, below.
        } else if (line->runKind == kRunQuickAssign) {
            const cQuickForm& q = line->quick;
            double number;
            const int32_t outcome = QuickNumber(q, frame, number);
            if (outcome == kQuickFailed) {
                return line;
            }
            if (outcome == kQuickDone) {
                cScriptValue& target = QuickValue(q.target, frame);
                target.SetNumber(number);
                line = line->next;
                continue;
            }
        } else if (line->runKind == kRunQuickForEnd) {
            const cQuickForm& q = line->quick;
            cScriptValue& variable = QuickValue(q.target, frame);
            const cScriptValue& stopValue = QuickValue(q.a, frame);
            const cScriptValue& stepValue = QuickValue(q.b, frame);
            if (!variable.isText && !stopValue.isText && !stepValue.isText) {
                const double stop = stopValue.number;
                const double step = stepValue.number;
                const double next = variable.number + step;
                variable.number = next;
                const bool again = (next < stop && step > 0.0) || (next > stop && step < 0.0) || next == stop;
                if (again && line->fused) {
                    // The register form counts the statements it runs; a user break stops the run at its line.
                    line = EnterFusedLoop(program, frame, *line);
                    if (program.userBreak) {
                        return line;
                    }
                    continue;
                }
                line = again ? q.loopStart : line->next;
                continue;
            }
        } else if (line->runKind == kRunQuickWhileEnd) {
            // The End of a While loop in the register form: its rounds from the While on.
            line = EnterFusedLoop(program, frame, *line);
            if (program.userBreak) {
                return line;
            }
            continue;
        } else if (line->runKind == kRunQuickCall) {
            const int32_t outcome = RunQuickCall(program, frame, line->quick, limits);
            if (outcome == kQuickFailed) {
                return line;
            }
            if (outcome == kQuickDone) {
                line = line->next;
                continue;
            }
        }
        switch (line->kind) {
        case kKindWhile:
        case kKindIf: {
            double value;
            const cScriptExpression& condition = line->expressions[0];
            const int32_t outcome = condition.pureSteps.empty() || condition.shape != kShapeNone
                                        ? kNumericFallBack
                                        : RunPureForm(condition, frame, limits.maxTextLength, value);
            if (outcome == kNumericFailed ||
                (outcome == kNumericFallBack && !EvaluateNumber(program, condition, frame, value))) {
                return line;
            }
            line = value != 0.0 ? line->next : line->partner->next;
            break;
        }
        case kKindDo:
        case kKindParam:
        case kKindLocal:
        case kKindEmpty:
        case kKindInclude:
        case kKindFunction:
            line = line->next;
            break;
        case kKindFor: {
            const std::vector<cScriptExpression>& e = line->expressions;
            double start;
            double stopValue;
            double step = 1.0;
            if (!EvaluateNumber(program, e[1], frame, start) || !EvaluateNumber(program, e[2], frame, stopValue) ||
                (e.size() > 3 && !EvaluateNumber(program, e[3], frame, step))) {
                return line;
            }
            const bool enter =
                (start < stopValue && step > 0.0) || (start > stopValue && step < 0.0) || start == stopValue;
            line = enter ? line->next : line->partner->next;
            break;
        }
        case kKindEnd:
            if (line->partner && line->partner->kind == kKindIf) {
                line = line->next; // the end of an If's lines
                break;
            }
            if (line->partner && line->partner->kind == kKindFor) {
                cScriptLine* end = line;
                if (!StepFor(program, frame, line)) {
                    return line;
                }
                if (end->fused && line == end->partner->next && line != end) {
                    // Another round of a loop in the register form (its stop computed at every End).
                    line = EnterFusedLoop(program, frame, *end);
                    if (program.userBreak) {
                        return line;
                    }
                }
                break;
            }
            [[fallthrough]];
        case kKindElse:
        case kKindUntil: {
            bool ended = false;
            if (!ExecuteCloser(program, frame, line, ended)) {
                return line;
            }
            if (ended) {
                return nullptr;
            }
            break;
        }
        case kKindExpression: {
            const cScriptExpression& expression = line->expressions[0];
            double number;
            if (!expression.pureSteps.empty() && expression.shape == kShapeNone) {
                const int32_t pure = RunPureForm(expression, frame, limits.maxTextLength, number);
                if (pure == kNumericFailed) {
                    return line;
                }
                if (pure == kNumericDone) {
                    line = line->next;
                    break;
                }
            }
            const int32_t outcome = expression.numericForm == kNumericAssign && expression.shape != kShapeNone
                                        ? EvaluateNumeric(expression, frame, number)
                                        : kNumericFallBack;
            if (outcome == kNumericDone) {
                cScriptValue& target = DestinationOf(expression, frame);
                target.SetNumber(number);
            } else if (expression.shape == kShapeAppendLiteral && DestinationOf(expression, frame).isText) {
                AppendToVariableText(DestinationOf(expression, frame), expression[2].text);
            } else if (outcome == kNumericFailed || !EvaluateForEffect(program, expression, frame)) {
                return line;
            }
            line = line->next;
            break;
        }
        case kKindPrint:
        case kKindCommand:
        case kKindParse:
        case kKindConnect:
            if (!ExecuteTextStatement(program, frame, *line)) {
                return line;
            }
            line = line->next;
            break;
        case kKindExit:
            return nullptr;
        case kKindReturn:
            return RunReturn(program, frame, *line, limits) ? nullptr : line;
        default:
            return line;
        }
    }
    return nullptr;
}

cScriptLine* ExecuteFunction(cScriptProgram& program, cScriptFrame& frame, cScriptLine* functionLine) {
    if (functionLine->function && functionLine->function->form) {
        return RunBodyForm(program, frame, *functionLine->function);
    }
    cScriptLine* body = functionLine->next;
    const cScriptLimits& limits = GetScriptLimits();
    if (body->kind != kKindReturn) {
        // The Function line counts as the statement loop counts it; the body runs from the next line.
        if (CheckUserBreak(program, limits)) {
            program.userBreak = true;
            return functionLine;
        }
        return ExecuteStatements(program, frame, body);
    }
    // The Function line and a Return right after it, as the statement loop runs them; the two steps are counted at
    // once when neither reaches the next look at the step limit or the clock.
    if (program.steps + 2 < program.nextStepCheck) {
        program.steps += 2;
    } else {
        for (cScriptLine* line : {functionLine, body}) {
            if (CheckUserBreak(program, limits)) {
                program.userBreak = true;
                return line;
            }
        }
    }
    return RunReturn(program, frame, *body, limits) ? nullptr : body;
}

bool RunScriptProgram(cScriptProgram& program, const std::u16string& arguments) {
    program.resultVariable = program.globals.FindOrCreate(u"result");
    StoreText(*program.resultVariable, arguments);
    cScriptFrame frame(16);
    program.lastBreakPoll = NowMilliseconds();
    if (cScriptLine* failed = ExecuteStatements(program, frame, program.mainStart)) {
        AddMessage(LineReport(*failed, program.userBreak ? u"User break." : u"Execution ERROR."));
        ShowScriptMessages();
        return program.userBreak;
    }
    return true;
}

} // namespace nTolvex

void SetScriptUserBreakTest(tScriptUserBreakTest test) {
    nTolvex::gUserBreakTest = test;
}

void SetScriptCommandRunner(tScriptCommandRunner runner) {
    nTolvex::gCommandRunner = runner;
}
