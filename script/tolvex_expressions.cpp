// Tolvex expressions: the tokenizer, the reordering to postfix, the evaluation stack, the operators, the built-in
// functions and the conversions between numbers and texts (always in the C locale).
#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/random.h"
#include "platform/wide_text.h"
#include "script/internal/tolvex_tokens.h"
#include "script/tolvex.h"
#include "script/tolvex_program.h"

namespace nTolvex {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegreesPerRadian = 57.29577951308232;

// The float-to-int conversion of the x86 processor: values outside the int range, and NaN, give INT32_MIN.
int32_t ToInt32(double x) {
    if (!(x > -2147483649.0 && x < 2147483648.0)) {
        return INT32_MIN;
    }
    return int32_t(x);
}

void AppendAscii(std::u16string& text, const char* begin, const char* end) {
    for (const char* p = begin; p < end; ++p) {
        text += char16_t(static_cast<unsigned char>(*p));
    }
}

void FormatFixed(double number, int32_t decimals, std::u16string& text) {
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), number, std::chars_format::fixed, decimals);
    text.clear();
    AppendAscii(text, buffer, result.ptr);
}

bool IsDigitOrLetter(char16_t c) {
    return nWideText::IsDigit(c) || IsScriptLetter(c);
}

struct cNamedToken {
    const char16_t* name; // with its "(" for the functions
    int32_t kind;
};

// The function names, tested as prefixes in this order.
constexpr cNamedToken kFunctions[] = {
    {u"sin(", kTokSin},     {u"cos(", kTokCos},   {u"tan(", kTokTan},       {u"asin(", kTokAsin},
    {u"acos(", kTokAcos},   {u"atan(", kTokAtan}, {u"sqr(", kTokSqr},       {u"pow(", kTokPow},
    {u"exp(", kTokExp},     {u"log(", kTokLog},   {u"log10(", kTokLog10},   {u"rnd(", kTokRnd},
    {u"abs(", kTokAbs},     {u"len(", kTokLen},   {u"cut(", kTokCut},       {u"char(", kTokChar},
    {u"compare(", kTokCmp}, {u"cmp(", kTokCmp},   {u"concat(", kTokConcat}, {u"trunc(", kTokTrunc},
};

constexpr cNamedToken kTextValues[] = {{u"date", kTokDate}, {u"time", kTokTime}, {u"version", kTokVersion}};

struct cOperator {
    const char16_t* text;
    int32_t kind;
};

constexpr cOperator kTwoCharOperators[] = {
    {u"**", kTokPower},        {u"*=", kTokMultiplyAssign}, {u"&&", kTokAnd},       {u"&=", kTokAndAssign},
    {u"||", kTokOr},           {u"|=", kTokOrAssign},       {u"<=", kTokLessEqual}, {u"<>", kTokNotEqual},
    {u">=", kTokGreaterEqual}, {u"==", kTokEqual},          {u"!=", kTokNotEqual},  {u"/=", kTokDivideAssign},
    {u"++", kTokIncrement},    {u"+=", kTokAddAssign},      {u"--", kTokDecrement}, {u"-=", kTokSubtractAssign},
};

int32_t SingleCharOperator(char16_t c) {
    switch (c) {
    case u'(':
    case u'[':
        return kTokOpen;
    case u')':
    case u']':
        return kTokClose;
    case u'!':
        return kTokNot;
    case u'+':
        return kTokAdd;
    case u'-':
        return kTokSubtract;
    case u'*':
        return kTokMultiply;
    case u'/':
        return kTokDivide;
    case u'=':
        return kTokAssign;
    case u'<':
        return kTokLess;
    case u'>':
        return kTokGreater;
    case u'&':
        return kTokBitAnd;
    case u'|':
        return kTokBitOr;
    case u',':
        return kTokComma;
    default:
        return 0;
    }
}

bool IsOperand(int32_t kind) {
    return kind == kTokString || kind == kTokNumber || kind == kTokLocal || kind == kTokGlobal;
}

bool TokenizeExpression(const std::u16string& s, const cScriptFunction* function, cScriptProgram& program,
                        std::vector<cScriptToken>& tokens) {
    const size_t n = s.size();
    size_t i = 0;
    while (i < n) {
        const char16_t c = s[i];
        cScriptToken token;
        if (c == u'"' || c == u'\'') {
            const size_t close = s.find(c, i + 1);
            if (close == std::u16string::npos) {
                AddMessage(u"ERROR: end of string unreachable.");
                return false;
            }
            token.kind = kTokString;
            token.text = s.substr(i + 1, close - i - 1);
            i = close + 1;
        } else if (nWideText::IsDigit(c) || (c == u'.' && i + 1 < n && nWideText::IsDigit(s[i + 1]))) {
            const char16_t* start = s.c_str() + i;
            const char16_t* end = start;
            token.number = nWideText::ReadDouble(start, &end);
            if (end == start) {
                AddMessage(u"ERROR in numeric expression.");
                return false;
            }
            token.kind = kTokNumber;
            i += size_t(end - start);
        } else if (int32_t single = SingleCharOperator(c)) {
            token.kind = single;
            size_t length = 1;
            for (const cOperator& op : kTwoCharOperators) {
                if (i + 1 < n && c == op.text[0] && s[i + 1] == op.text[1]) {
                    token.kind = op.kind;
                    length = 2;
                    break;
                }
            }
            if (length == 1 && (c == u'+' || c == u'-')) {
                const int32_t before = tokens.empty() ? 0 : tokens.back().kind;
                const bool binary = before == kTokNumber || before == kTokLocal || before == kTokGlobal ||
                                    before == kTokClose || before == kTokCall;
                if (!binary) {
                    token.kind = c == u'+' ? kTokPlusSign : kTokMinusSign;
                }
            }
            i += length;
        } else {
            for (const cNamedToken& f : kFunctions) {
                const size_t length = nWideText::Length(f.name);
                if (s.compare(i, length, f.name) == 0) {
                    token.kind = f.kind;
                    i += length - 1; // the "(" is the next token
                    break;
                }
            }
            if (!token.kind) {
                for (const cNamedToken& v : kTextValues) {
                    const size_t length = nWideText::Length(v.name);
                    if (s.compare(i, length, v.name) == 0 && (i + length == n || !IsDigitOrLetter(s[i + length]))) {
                        token.kind = v.kind;
                        i += length;
                        break;
                    }
                }
            }
            if (!token.kind) {
                if (!IsScriptLetter(c) && c != u'_') {
                    AddMessage(u"ERROR: unexpected char in an expression.");
                    return false;
                }
                size_t end = i;
                while (end < n && (IsDigitOrLetter(s[end]) || s[end] == u'.' || s[end] == u'_')) {
                    ++end;
                }
                std::u16string name = s.substr(i, end - i);
                i = end;
                if (i < n && (s[i] == u'(' || s[i] == u'[')) {
                    // The bracket group decides between a call and an array element by its argument count.
                    int32_t depth = 0;
                    int32_t commas = 0;
                    size_t k = i;
                    for (; k < n; ++k) {
                        const char16_t b = s[k];
                        if (b == u'(' || b == u'[') {
                            ++depth;
                        } else if (b == u')' || b == u']') {
                            if (--depth == 0) {
                                break;
                            }
                        } else if (b == u',' && depth == 1) {
                            ++commas;
                        }
                    }
                    if (k >= n || (s[i] == u'(') != (s[k] == u')')) {
                        AddMessage(u"ERROR: unmatched parenthesis.");
                        return false;
                    }
                    const int32_t arguments = k == i + 1 ? 0 : commas + 1;
                    cScriptFunction* first = nullptr;
                    for (const auto& candidate : program.functions) {
                        if (candidate->name == name) {
                            first = candidate.get();
                            break;
                        }
                    }
                    if (first && first->parameterCount == arguments) {
                        token.kind = kTokCall;
                        token.function = first;
                    } else {
                        token.kind = kTokArray;
                        token.array = program.globals.Array(name);
                        token.text = std::move(name);
                    }
                } else {
                    int32_t slot = -1;
                    if (function) {
                        for (size_t k = 0; k < function->slotNames.size(); ++k) {
                            if (function->slotNames[k] == name) {
                                slot = int32_t(k);
                                break;
                            }
                        }
                    }
                    if (slot >= 0) {
                        token.kind = kTokLocal;
                        token.slot = slot;
                    } else {
                        token.kind = kTokGlobal;
                        token.global = program.globals.FindOrCreate(name);
                        token.element = cScriptGlobals::IsElementName(name);
                    }
                }
            }
        }
        tokens.push_back(std::move(token));
    }
    return true;
}

// A text next to a value is concatenated with it.
void InsertImplicitConcatenation(std::vector<cScriptToken>& tokens) {
    std::vector<cScriptToken> out;
    out.reserve(tokens.size() * 2);
    for (size_t i = 0; i < tokens.size(); ++i) {
        const int32_t kind = tokens[i].kind;
        if (kind == kTokString && !out.empty()) {
            const int32_t before = out.back().kind;
            if (before == kTokClose || IsOperand(before)) {
                cScriptToken concat;
                concat.kind = kTokImplicitConcat;
                out.push_back(std::move(concat));
            }
        }
        out.push_back(std::move(tokens[i]));
        if (kind == kTokString && i + 1 < tokens.size()) {
            const int32_t after = tokens[i + 1].kind;
            if (after == kTokOpen || IsOperand(after)) {
                cScriptToken concat;
                concat.kind = kTokImplicitConcat;
                out.push_back(std::move(concat));
            }
        }
    }
    tokens.swap(out);
}

bool ConvertToPostfix(std::vector<cScriptToken>& tokens, cScriptExpression& out) {
    std::vector<cScriptToken> operators;
    out.clear();
    for (cScriptToken& token : tokens) {
        if (IsOperand(token.kind)) {
            out.push_back(std::move(token));
        } else if (token.kind == kTokOpen) {
            operators.push_back(std::move(token));
        } else if (token.kind == kTokClose) {
            while (!operators.empty() && operators.back().kind != kTokOpen) {
                out.push_back(std::move(operators.back()));
                operators.pop_back();
            }
            if (operators.empty()) {
                return false;
            }
            operators.pop_back();
        } else {
            const int32_t cls = TokenClass(token.kind);
            while (!operators.empty() && operators.back().kind != kTokOpen &&
                   TokenClass(operators.back().kind) <= cls) {
                out.push_back(std::move(operators.back()));
                operators.pop_back();
            }
            operators.push_back(std::move(token));
        }
    }
    while (!operators.empty()) {
        if (operators.back().kind == kTokOpen) {
            return false;
        }
        out.push_back(std::move(operators.back()));
        operators.pop_back();
    }
    // A concatenation whose result is assigned at once may append to its variable in place.
    for (size_t i = 0; i + 1 < out.size(); ++i) {
        if ((out[i].kind == kTokImplicitConcat || out[i].kind == kTokConcat) && out[i + 1].kind == kTokAssign) {
            out[i].assignsResult = true;
        }
    }
    return true;
}

// TokenToNumber with the common cases (a number, a variable holding a number) inline.
inline bool NumberOf(const cStackEntry& entry, const cScriptFrame& frame, double& number) {
    if (entry.kind == kTokNumber) {
        number = entry.number;
        return true;
    }
    if (entry.kind == kTokGlobal && !entry.global->isText) {
        number = entry.global->number;
        return true;
    }
    if (entry.kind == kTokLocal && !frame[size_t(entry.slot)].isText) {
        number = frame[size_t(entry.slot)].number;
        return true;
    }
    return TokenToNumber(entry, frame, number);
}

bool IsVariable(const cStackEntry& entry) {
    return entry.kind == kTokLocal || entry.kind == kTokGlobal;
}

bool SameVariable(const cStackEntry& a, const cStackEntry& b) {
    return a.kind == b.kind && (a.kind == kTokLocal ? a.slot == b.slot : a.global == b.global);
}

void SetNumber(cStackEntry& entry, double number) {
    entry.kind = kTokNumber;
    entry.number = number;
    entry.text.clear();
}

} // namespace

// Left operand to the power of the right one: the left operand multiplied by itself until the number of factors is at
// least the right one, so the exponent is rounded up to an integer. pow gives that product rounded once, in the same
// time for every exponent (exactly where the product is a representable number, as every integer power that fits
// is), with the sign of an odd power of a negative base.
bool PowerNumber(double base, double exponent, double& result) {
    if (exponent < 0.0 || std::isnan(exponent)) {
        return false;
    }
    if (exponent == 0.0) {
        result = 1.0;
        return true;
    }
    if (exponent <= 1.0) {
        result = base;
        return true;
    }
    result = std::pow(base, std::ceil(exponent));
    return true;
}

double UnaryNumber(int32_t kind, double x) {
    switch (kind) {
    case kTokSin:
        return std::sin(x * (1.0 / 90.0) * (kPi / 2.0));
    case kTokCos:
        return std::cos(x * (1.0 / 90.0) * (kPi / 2.0));
    case kTokTan:
        return std::tan(x * (1.0 / 90.0) * (kPi / 2.0));
    case kTokAsin:
        return std::asin(x) * kDegreesPerRadian;
    case kTokAcos:
        return std::acos(x) * kDegreesPerRadian;
    case kTokAtan:
        return std::atan(x) * kDegreesPerRadian;
    case kTokSqr:
        return std::sqrt(x);
    case kTokLog:
        return std::log(x);
    case kTokLog10:
        return std::log10(x);
    case kTokExp:
        return std::exp(x);
    case kTokRnd: {
        int32_t n = ToInt32(std::trunc(x));
        if (n == 0) {
            n = 1;
        }
        return double(RuntimeRand() % n);
    }
    case kTokAbs:
        return std::fabs(x);
    case kTokMinusSign:
        return -x;
    default:
        return x;
    }
}

namespace {

[[gnu::noinline]] void LocalTimeText(bool withDate, std::u16string& text) {
    const std::time_t now = std::time(nullptr);
    std::tm local = {};
    localtime_r(&now, &local);
    const std::string s = withDate ? std::to_string(local.tm_mday) + ' ' + std::to_string(local.tm_mon + 1) + ' ' +
                                         std::to_string(local.tm_year + 1900) + ' ' + std::to_string(local.tm_hour) +
                                         ' ' + std::to_string(local.tm_min) + ' ' + std::to_string(local.tm_sec)
                                   : std::to_string(local.tm_hour) + ' ' + std::to_string(local.tm_min) + ' ' +
                                         std::to_string(local.tm_sec);
    text.assign(s.begin(), s.end());
}

// Units of the longest whole number's printed form ("-2147483646"), and room to spare.
constexpr size_t kWholeNumberUnits = 12;
// The printed form of a number that prints as a whole one (a fraction below 0.000001 prints as its integer part),
// written back from end into the units before it; null for any other number.
[[gnu::always_inline]] inline char16_t* WholeNumberDigits(double number, char16_t* end) {
    const double a = std::fabs(number);
    if (!(a - std::trunc(a) < 0.000001 && a < 2147483647.0)) {
        return nullptr;
    }
    const int32_t whole = int32_t(number);
    uint32_t rest = whole < 0 ? uint32_t(0) - uint32_t(whole) : uint32_t(whole);
    char16_t* at = end;
    do {
        *--at = char16_t(u'0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (whole < 0) {
        *--at = u'-';
    }
    return at;
}

// True when the entry is a number, or a variable that holds one (not a text that reads as one).
[[gnu::always_inline]] inline bool HeldNumber(const cStackEntry& entry, const cScriptFrame& frame, double& number) {
    if (entry.kind == kTokNumber) {
        number = entry.number;
        return true;
    }
    if (entry.kind == kTokString) {
        return false;
    }
    const cScriptValue& value = entry.kind == kTokLocal ? frame[size_t(entry.slot)] : *entry.global;
    number = value.number;
    return !value.isText;
}

// The text an entry holds, without copying it: a view of the literal's or the variable's own text, or of a number's
// printed form written into scratch. Valid while neither the entry, the variable nor scratch changes.
std::u16string_view ViewText(const cStackEntry& entry, const cScriptFrame& frame, std::u16string& scratch) {
    switch (entry.kind) {
    case kTokNumber:
        FormatScriptNumber(entry.number, scratch);
        return scratch;
    case kTokString:
        return entry.text;
    default: {
        const cScriptValue& value = entry.kind == kTokLocal ? frame[size_t(entry.slot)] : *entry.global;
        if (value.isText) {
            return value.Text();
        }
        FormatScriptNumber(value.number, scratch);
        return scratch;
    }
    }
}

// Room for the printed numbers of text-function arguments, kept between calls: a number's text is mostly longer
// than a short text's own room, and the functions run in loops.
std::u16string& Scratch(int32_t which) {
    thread_local std::u16string scratch[2];
    return scratch[which];
}

// The part [from, from + count) of the first argument's text becomes the result, in the first entry's own storage:
// a literal is cut in place, any other text copied into the room the entry kept from earlier values.
void KeepPart(cStackEntry& out, std::u16string_view text, size_t from, size_t count) {
    if (out.kind == kTokString) {
        out.text.erase(0, from);
        out.text.resize(count);
        return;
    }
    out.text.assign(text.substr(from, count));
    out.kind = kTokString;
}

// trunc, cut, char, cmp and concat on their arguments, the stack entries from args on; the result replaces the first
// of them, and the caller drops the others. The arguments' texts are read in place, so that a loop of text functions
// neither copies its arguments nor allocates its results once the stack entries have grown their room.
[[gnu::noinline]] bool TextFunction(int32_t kind, cStackEntry* args, const cScriptFrame& frame) {
    cStackEntry& out = args[0];
    double x;
    double y;
    switch (kind) {
    case kTokTrunc: {
        if (!TokenToNumber(args[0], frame, x) || !TokenToNumber(args[1], frame, y)) {
            return false;
        }
        int32_t decimals = ToInt32(y);
        decimals = decimals < 0 ? 0 : decimals > 9 ? 9 : decimals;
        FormatFixed(x, decimals, out.text);
        out.kind = kTokString;
        return true;
    }
    case kTokCut: {
        double last;
        const std::u16string_view a = ViewText(args[0], frame, Scratch(0));
        if (!TokenToNumber(args[1], frame, x) || !TokenToNumber(args[2], frame, last)) {
            return false;
        }
        const int64_t from = ToInt32(x);
        const int64_t to = ToInt32(last);
        const int64_t length = int64_t(a.size());
        if (to < from || from < 1 || from > length || to > length) {
            return false;
        }
        KeepPart(out, a, size_t(from - 1), size_t(to - from + 1));
        return true;
    }
    case kTokChar: {
        const std::u16string_view a = ViewText(args[0], frame, Scratch(0));
        if (!TokenToNumber(args[1], frame, x)) {
            return false;
        }
        const int64_t at = ToInt32(x);
        if (at < 1 || at > int64_t(a.size())) {
            return false;
        }
        KeepPart(out, a, size_t(at - 1), 1);
        return true;
    }
    case kTokCmp: {
        const std::u16string_view a = ViewText(args[0], frame, Scratch(0));
        const std::u16string_view b = ViewText(args[1], frame, Scratch(1));
        // Compared up to the length both have: a text holding a NUL compares only up to it, as its C form would.
        const bool same = a.size() == b.size() && nWideText::CompareNoCase(a.data(), b.data(), a.size()) == 0;
        SetNumber(out, same ? 1.0 : 0.0);
        return true;
    }
    default: { // concat and the implicit concatenation
        if (out.kind == kTokString) {
            // A whole number appended to a text (a key such as "k" j): its digits go straight onto the text.
            char16_t digits[kWholeNumberUnits];
            const char16_t* at = HeldNumber(args[1], frame, x) ? WholeNumberDigits(x, digits + kWholeNumberUnits)
                                                               : nullptr;
            if (at) {
                AppendBounded(out.text, at, size_t(digits + kWholeNumberUnits - at));
                return true;
            }
        }
        const std::u16string_view b = ViewText(args[1], frame, Scratch(1));
        if (out.kind != kTokString) {
            const std::u16string_view a = ViewText(args[0], frame, Scratch(0));
            out.text.assign(a);
            out.kind = kTokString;
        }
        AppendBounded(out.text, b.data(), b.size());
        return true;
    }
    }
}

// len: the number of UTF-16 units of the top value's text.
[[gnu::noinline]] void ApplyLength(cStackEntry& top, const cScriptFrame& frame) {
    SetNumber(top, double(ViewText(top, frame, Scratch(0)).size()));
}

// The text functions and the concatenations; their frames stay off the recursion of user-function calls. A
// concatenation whose result is assigned at once to the variable it starts with (v = v "fragment") appends in place
// and reports that the assignment is done. Results: kTextFailed, kTextDone, kTextAssigned.
enum { kTextFailed, kTextDone, kTextAssigned };
[[gnu::noinline]] int32_t ApplyTextFunction(cScriptStack& st, size_t base, const cScriptToken& token,
                                            int32_t& arguments, cScriptFrame& frame) {
    const bool isCut = token.kind == kTokCut;
    if (token.kind != kTokImplicitConcat && arguments != (isCut ? 2 : 1)) {
        return kTextFailed;
    }
    arguments = 0;
    const size_t needed = isCut ? 3 : 2;
    const size_t depth = st.size() - base;
    if (depth < needed) {
        return kTextFailed;
    }
    const size_t first = st.size() - needed;
    if (token.assignsResult && depth >= 3 && IsVariable(st[first]) && SameVariable(st[first], st[first - 1])) {
        cScriptValue& target = ReferencedValue(st[first], frame);
        if (target.isText) {
            if (st.back().kind == kTokString) {
                AppendToVariableText(target, st.back().text);
            } else {
                std::u16string fragment;
                TokenToText(st.back(), frame, fragment);
                AppendToVariableText(target, fragment);
            }
            st.resize(first); // the variable below stays as the assignment's value
            return kTextAssigned;
        }
    }
    if (!TextFunction(token.kind, &st[first], frame)) {
        return kTextFailed;
    }
    st.resize(first + 1);
    return kTextDone;
}

// The token walk from token `first` on, with the argument counter at `arguments` (a compiled form hands over there,
// its values on the stack above base).
bool EvaluateRange(cScriptProgram& program, const cScriptExpression& expression, cScriptFrame& frame, size_t base,
                   size_t first = 0, int32_t arguments = 0) {
    cScriptStack& st = program.stack;
    const size_t count = expression.size();
    for (size_t t = first; t < count; ++t) {
        const cScriptToken& token = expression[t];
        const size_t depth = st.size() - base;
        switch (token.kind) {
        case kTokString: {
            cStackEntry& e = st.emplace_back();
            e.kind = kTokString;
            e.text = token.text;
            break;
        }
        case kTokNumber: {
            cStackEntry& e = st.emplace_back();
            e.kind = kTokNumber;
            e.number = token.number;
            break;
        }
        case kTokLocal: {
            cStackEntry& e = st.emplace_back();
            e.kind = kTokLocal;
            e.slot = token.slot;
            break;
        }
        case kTokGlobal: {
            cStackEntry& e = st.emplace_back();
            e.kind = kTokGlobal;
            e.global = token.global;
            break;
        }
        case kTokComma:
            ++arguments;
            break;
        case kTokSin:
        case kTokCos:
        case kTokTan:
        case kTokAsin:
        case kTokAcos:
        case kTokAtan:
        case kTokSqr:
        case kTokLog:
        case kTokLog10:
        case kTokExp:
        case kTokRnd:
        case kTokAbs:
        case kTokPlusSign:
        case kTokMinusSign: {
            double x;
            if (depth < 1 || !NumberOf(st.back(), frame, x)) {
                return false;
            }
            SetNumber(st.back(), UnaryNumber(token.kind, x));
            break;
        }
        case kTokDate:
        case kTokTime:
        case kTokVersion: {
            cStackEntry& e = st.emplace_back();
            e.kind = kTokString;
            if (token.kind == kTokVersion) {
                e.text = u"2.5";
            } else {
                LocalTimeText(token.kind == kTokDate, e.text);
            }
            break;
        }
        case kTokLen:
            if (depth < 1) {
                return false;
            }
            ApplyLength(st.back(), frame);
            break;
        case kTokTrunc:
        case kTokChar:
        case kTokCmp:
        case kTokConcat:
        case kTokCut:
        case kTokImplicitConcat:
            switch (ApplyTextFunction(st, base, token, arguments, frame)) {
            case kTextFailed:
                return false;
            case kTextAssigned:
                ++t; // appended in place: the assignment that follows is done
                break;
            default:
                break;
            }
            break;
        case kTokArray:
            if (!ResolveArrayElement(program, st, base, arguments, token, frame)) {
                return false;
            }
            break;
        case kTokCall:
            if (!CallUserFunction(program, st, base, token, frame)) {
                return false;
            }
            arguments = 0;
            break;
        case kTokAssign: {
            if (depth < 2 || !IsVariable(st[st.size() - 2])) {
                return false;
            }
            cScriptValue& target = ReferencedValue(st[st.size() - 2], frame);
            if (st.back().kind == kTokNumber) {
                target.SetNumber(st.back().number);
            } else {
                StoreConverted(target, st.back(), frame);
            }
            st.pop_back();
            break;
        }
        case kTokAddAssign:
        case kTokSubtractAssign:
        case kTokMultiplyAssign:
        case kTokDivideAssign:
        case kTokAndAssign:
        case kTokOrAssign: {
            if (depth < 2 || !IsVariable(st[st.size() - 2])) {
                return false;
            }
            double a;
            double b;
            if (!TokenToNumber(st[st.size() - 2], frame, a) || !TokenToNumber(st.back(), frame, b)) {
                return false;
            }
            double r;
            switch (token.kind) {
            case kTokAddAssign:
                r = a + b;
                break;
            case kTokSubtractAssign:
                r = a - b;
                break;
            case kTokMultiplyAssign:
                r = a * b;
                break;
            case kTokDivideAssign:
                r = a / b;
                break;
            case kTokAndAssign:
                r = double(ToInt32(a) & ToInt32(b));
                break;
            default:
                r = double(ToInt32(a) | ToInt32(b));
                break;
            }
            cScriptValue& target = ReferencedValue(st[st.size() - 2], frame);
            target.SetNumber(r);
            st.pop_back();
            break;
        }
        default: {
            const int32_t cls = TokenClass(token.kind);
            if (cls < 3 || cls > 19 || token.kind == kTokBitAnd || token.kind == kTokBitOr) {
                return false; // "!", "&", "|", "++" and "--" are recognised but have no meaning
            }
            double a;
            double b;
            double r;
            if (depth < 2 || !NumberOf(st[st.size() - 2], frame, a) || !NumberOf(st.back(), frame, b) ||
                !BinaryNumber(token.kind, a, b, r)) {
                return false;
            }
            st.pop_back();
            SetNumber(st.back(), r);
            break;
        }
        }
    }
    return true;
}

bool IsNumericOperator(int32_t kind) {
    switch (kind) {
    case kTokSin:
    case kTokCos:
    case kTokTan:
    case kTokAsin:
    case kTokAcos:
    case kTokAtan:
    case kTokSqr:
    case kTokLog:
    case kTokLog10:
    case kTokExp:
    case kTokAbs:
    case kTokPlusSign:
    case kTokMinusSign:
        return true;
    case kTokRnd:
        return false; // a draw must not be repeated when the value stack takes over
    default: {
        const int32_t cls = TokenClass(kind);
        return cls >= 3 && cls <= 19 && kind != kTokBitAnd && kind != kTokBitOr;
    }
    }
}

bool IsUnaryNumber(int32_t kind) {
    return TokenClass(kind) == 2;
}

constexpr int32_t kNumericDepth = 32;

// True when tokens [first, last) are number operands, commas and number operators that leave exactly one value,
// never needing more than kNumericDepth values at once.
bool IsNumericRange(const cScriptExpression& tokens, size_t first, size_t last) {
    int32_t depth = 0;
    for (size_t i = first; i < last; ++i) {
        const int32_t kind = tokens[i].kind;
        if (kind == kTokNumber || kind == kTokLocal || kind == kTokGlobal) {
            if (++depth > kNumericDepth) {
                return false;
            }
        } else if (kind == kTokComma) {
            continue;
        } else if (!IsNumericOperator(kind)) {
            return false;
        } else if (IsUnaryNumber(kind)) {
            if (depth < 1) {
                return false;
            }
        } else if (--depth < 1) {
            return false;
        }
    }
    return depth == 1;
}

bool SameVariableToken(const cScriptToken& a, const cScriptToken& b) {
    return a.kind == b.kind && (a.kind == kTokLocal ? a.slot == b.slot : a.global == b.global);
}

void ClassifyNumericForm(cScriptExpression& expression) {
    if (!QuickFormsEnabled()) {
        return;
    }
    const size_t n = expression.size();
    size_t first = 0;
    if (n >= 3 && expression.back().kind == kTokAssign && IsVariableToken(expression[0]) &&
        IsNumericRange(expression, 1, n - 1)) {
        expression.numericForm = kNumericAssign;
        first = 1;
    } else if (n > 0 && IsNumericRange(expression, 0, n)) {
        expression.numericForm = kNumericValue;
    } else {
        // v = v "text", postfix: v v "text" concatenation =
        if (n == 5 && IsVariableToken(expression[0]) && SameVariableToken(expression[0], expression[1]) &&
            expression[2].kind == kTokString && expression[3].assignsResult && expression[4].kind == kTokAssign) {
            expression.shape = kShapeAppendLiteral;
        }
        // v = v x1 x2 ..., postfix: v v x1 concatenation x2 concatenation ... =, where no x is v (an append would
        // change what it reads).
        if (expression.shape == kShapeNone && n >= 5 && n % 2 == 1 && IsVariableToken(expression[0]) &&
            SameVariableToken(expression[0], expression[1]) && expression[n - 1].kind == kTokAssign) {
            bool chain = true;
            for (size_t t = 2; t + 1 < n && chain; t += 2) {
                chain = IsOperand(expression[t].kind) && !SameVariableToken(expression[t], expression[0]) &&
                        expression[t + 1].kind == kTokImplicitConcat;
            }
            if (chain) {
                expression.shape = kShapeAppendChain;
            }
        }
        // v = char(a, b), postfix: v a b , char =
        if (n == 6 && IsVariableToken(expression[0]) && IsOperand(expression[1].kind) &&
            IsOperand(expression[2].kind) && expression[3].kind == kTokComma && expression[4].kind == kTokChar &&
            expression[5].kind == kTokAssign) {
            expression.shape = kShapeAssignChar;
        }
        // v = f(a, b), postfix: v a b , call =
        if (n >= 3 && IsVariableToken(expression[0]) && expression[n - 2].kind == kTokCall &&
            expression[n - 1].kind == kTokAssign) {
            size_t operands = 0;
            bool plain = true;
            for (size_t t = 1; t + 2 < n; ++t) {
                operands += IsOperandToken(expression[t]) ? 1 : 0;
                plain = plain && (IsOperandToken(expression[t]) || expression[t].kind == kTokComma);
            }
            if (plain && operands == size_t(expression[n - 2].function->parameterCount)) {
                expression.shape = kShapeAssignCall;
            }
        }
        return;
    }
    const size_t values = n - first - (first ? 1 : 0);
    const cScriptToken* tokens = expression.data() + first;
    if (values == 1) {
        expression.shape = kShapeOperand;
    } else if (values == 3 && IsOperandToken(tokens[0]) && IsOperandToken(tokens[1]) &&
               !IsUnaryNumber(tokens[2].kind)) {
        expression.shape = kShapeBinary;
    }
}

constexpr int32_t kCompiledDepth = 16;

// The compiled form of an expression (see cCompiledStep): its tokens up to the first that only the token walk runs,
// which the walk then takes from. None when that is the first token, or when the values would not fit.
void CompileSteps(cScriptExpression& expression) {
    if (!QuickFormsEnabled()) {
        return;
    }
    std::vector<cCompiledStep> steps;
    int32_t depth = 0;
    int32_t arguments = 0;
    for (size_t t = 0; t < expression.size(); ++t) {
        const cScriptToken& token = expression[t];
        if (token.kind == kTokComma) {
            ++arguments;
            continue;
        }
        cCompiledStep& step = steps.emplace_back();
        step.token = int32_t(t);
        step.arguments = arguments;
        step.kind = token.kind;
        int32_t pops = 0;
        switch (token.kind) {
        case kTokNumber:
            step.code = kStepNumber;
            step.number = token.number;
            break;
        case kTokGlobal:
            step.code = kStepVariable;
            step.global = token.global;
            break;
        case kTokLocal:
            step.code = kStepLocal;
            step.slot = token.slot;
            break;
        case kTokArray:
            // One index (no comma counted before it): the element by its index.
            if (arguments == 0 && token.array) {
                step.code = kStepElement;
                step.array = token.array;
                pops = 1;
            }
            break;
        case kTokCall:
            step.code = kStepCall;
            step.function = token.function;
            pops = token.function->parameterCount;
            arguments = 0;
            break;
        case kTokAssign:
            step.code = kStepAssign;
            pops = 2;
            break;
        case kTokAdd:
        case kTokSubtract:
        case kTokMultiply:
        case kTokLess:
        case kTokGreater:
            step.code = token.kind == kTokAdd        ? kStepAdd
                        : token.kind == kTokSubtract ? kStepSubtract
                        : token.kind == kTokMultiply ? kStepMultiply
                        : token.kind == kTokLess     ? kStepLess
                                                     : kStepGreater;
            pops = 2;
            break;
        default:
            if (token.kind == kTokRnd || (IsNumericOperator(token.kind) && IsUnaryNumber(token.kind))) {
                step.code = kStepUnary;
                pops = 1;
            } else if (IsNumericOperator(token.kind)) {
                step.code = kStepBinary;
                pops = 2;
            }
            break;
        }
        if (step.code == kStepWalk || depth < pops || depth - pops + 1 > kCompiledDepth) {
            step.code = kStepWalk;
            break;
        }
        depth += 1 - pops;
    }
    // An operand right before the step that takes it goes into that step.
    std::vector<cCompiledStep> merged;
    for (size_t i = 0; i < steps.size(); ++i) {
        const cCompiledStep& step = steps[i];
        const bool operand = step.code == kStepNumber || step.code == kStepVariable || step.code == kStepLocal;
        if (operand && i + 1 < steps.size() && steps[i + 1].token == step.token + 1 && steps[i + 1].code != kStepWalk &&
            steps[i + 1].code != kStepCall && steps[i + 1].code > kStepLocal) {
            cCompiledStep taker = steps[i + 1];
            taker.operand = step.code == kStepNumber     ? kOperandNumber
                            : step.code == kStepVariable ? kOperandVariable
                                                         : kOperandLocal;
            taker.number = step.number;
            taker.global = step.global;
            taker.slot = step.slot;
            merged.push_back(taker);
            ++i;
        } else {
            merged.push_back(step);
        }
    }
    if (!merged.empty() && merged[0].code != kStepWalk) {
        expression.steps = std::move(merged);
    }
}

// One value of the pure form while it is compiled: an operand not read yet, or a value on the stack (or, for the
// assigned variable, the element a target step gives).
struct cPureValue {
    bool onStack = false;
    bool target = false;
    cPureOperand operand;
    int32_t token = -1; // the token that gave the value
};

// The pure form (see cPureStep), compiled for the token that gives the assigned variable (-1 in a first pass that
// finds it). False when the expression has none; `targetToken` then tells the token found.
bool CompilePureSteps(const cScriptExpression& expression, int32_t& targetToken, std::vector<cPureStep>& out) {
    std::vector<cPureValue> values;
    int32_t depth = 0;
    int32_t arguments = 0;
    const size_t n = expression.size();
    const auto push = [&](const cPureOperand& operand) {
        cPureStep& step = out.emplace_back();
        step.code = kPurePush;
        step.a = operand;
        ++depth;
    };
    for (size_t t = 0; t < n; ++t) {
        const cScriptToken& token = expression[t];
        cPureValue value;
        value.token = int32_t(t);
        switch (token.kind) {
        case kTokComma:
            ++arguments;
            continue;
        case kTokNumber:
        case kTokGlobal:
        case kTokLocal:
            value.operand.kind = token.kind == kTokNumber   ? kPureNumber
                                 : token.kind == kTokGlobal ? kPureVariable
                                                            : kPureLocal;
            value.operand.number = token.number;
            value.operand.global = token.global;
            value.operand.slot = token.slot;
            values.push_back(value);
            continue;
        case kTokArray: {
            if (arguments != 0 || !token.array || values.empty()) {
                return false;
            }
            cPureValue index = values.back();
            values.pop_back();
            const int32_t kind = index.onStack ? kPureNone : index.operand.kind;
            if (kind == kPureNumber || kind == kPureVariable || kind == kPureLocal) {
                value.operand = index.operand;
                value.operand.kind = kind == kPureNumber     ? kPureElementByNumber
                                     : kind == kPureVariable ? kPureElementByVariable
                                                             : kPureElementByLocal;
                value.operand.array = token.array;
                values.push_back(value);
                continue;
            }
            if (!index.onStack) {
                push(index.operand);
            }
            cPureStep& step = out.emplace_back();
            step.array = token.array;
            if (int32_t(t) == targetToken) {
                step.code = kPureTargetElementS;
                --depth;
                value.target = true;
            } else {
                step.code = kPureElementS;
                value.onStack = true;
            }
            values.push_back(value);
            continue;
        }
        case kTokAssign: {
            if (t + 1 != n || values.size() < 2) {
                return false;
            }
            const cPureValue source = values.back();
            const cPureValue target = values[values.size() - 2];
            targetToken = target.token;
            const int32_t kind = target.onStack ? kPureNone : target.operand.kind;
            if (source.target || (!target.target && (kind == kPureNone || kind == kPureNumber))) {
                return false; // not a variable: the token walk fails the line
            }
            cPureStep& step = out.emplace_back();
            step.code = source.onStack ? kPureAssignS : kPureAssignA;
            step.a = source.operand;
            if (!target.target) {
                step.b = target.operand;
            }
            return depth <= kCompiledDepth && (target.target || targetToken >= 0);
        }
        default:
            break;
        }
        if (!IsNumericOperator(token.kind)) {
            return false;
        }
        cPureStep step;
        step.kind = token.kind;
        if (IsUnaryNumber(token.kind)) {
            if (values.empty()) {
                return false;
            }
            const cPureValue x = values.back();
            values.pop_back();
            if (x.target) {
                return false;
            }
            step.code = x.onStack ? kPureUnaryS : kPureUnaryA;
            step.a = x.operand;
            depth += x.onStack ? 0 : 1;
        } else {
            if (values.size() < 2) {
                return false;
            }
            const cPureValue right = values.back();
            const cPureValue left = values[values.size() - 2];
            values.resize(values.size() - 2);
            if (left.target || right.target) {
                return false;
            }
            if (left.onStack && right.onStack) {
                step.code = kPureBinarySS;
                --depth;
            } else if (left.onStack) {
                step.code = kPureBinarySA;
                step.a = right.operand;
            } else if (right.onStack) {
                step.code = kPureBinaryAS;
                step.a = left.operand;
            } else {
                step.code = kPureBinaryAA;
                step.a = left.operand;
                step.b = right.operand;
                ++depth;
            }
        }
        out.push_back(step);
        value.onStack = true;
        values.push_back(value);
        if (depth > kCompiledDepth) {
            return false;
        }
    }
    if (values.empty() || values.back().target || (out.empty() && values.back().operand.kind < kPureElementByNumber)) {
        return false; // a lone variable or number has quicker forms
    }
    if (!values.back().onStack) {
        push(values.back().operand);
    }
    return depth <= kCompiledDepth;
}

void CompilePureForm(cScriptExpression& expression) {
    if (!QuickFormsEnabled() || expression.empty()) {
        return;
    }
    int32_t targetToken = -1;
    std::vector<cPureStep> steps;
    if (expression.back().kind == kTokAssign) {
        // A first pass finds the token that gives the assigned variable.
        if (!CompilePureSteps(expression, targetToken, steps) && targetToken < 0) {
            return;
        }
        steps.clear();
    }
    if (CompilePureSteps(expression, targetToken, steps)) {
        expression.pureSteps = std::move(steps);
    }
}

bool TextToNumber(const std::u16string& text, bool isVariable, double& number) {
    size_t i = 0;
    while (i < text.size() && IsScriptSpace(text[i])) {
        ++i;
    }
    if (i == text.size()) {
        number = 0.0;
        return isVariable;
    }
    return ParseWholeNumber(text, number);
}

} // namespace

bool CompileExpression(const std::u16string& text, const cScriptFunction* function, cScriptProgram& program,
                       cScriptExpression& out) {
    std::vector<cScriptToken> tokens;
    if (!TokenizeExpression(StripBlanksOutsideQuotes(text), function, program, tokens)) {
        return false;
    }
    InsertImplicitConcatenation(tokens);
    if (!ConvertToPostfix(tokens, out)) {
        return false;
    }
    ClassifyNumericForm(out);
    CompileSteps(out);
    CompilePureForm(out);
    return true;
}

int32_t EvaluateNumericTokens(const cScriptExpression& expression, const cScriptFrame& frame, double& number) {
    double values[kNumericDepth];
    int32_t depth = 0;
    const size_t first = expression.numericForm == kNumericAssign ? 1 : 0;
    const size_t last = expression.numericForm == kNumericAssign ? expression.size() - 1 : expression.size();
    for (size_t i = first; i < last; ++i) {
        const cScriptToken& token = expression[i];
        switch (token.kind) {
        case kTokNumber:
            values[depth++] = token.number;
            break;
        case kTokGlobal:
        case kTokLocal: {
            // Nothing here has side effects, so reading a variable now gives what the value stack would read later.
            const cScriptValue& value = token.kind == kTokGlobal ? *token.global : frame[size_t(token.slot)];
            if (value.isText) {
                return kNumericFallBack;
            }
            values[depth++] = value.number;
            break;
        }
        case kTokComma:
            break;
        default:
            if (IsUnaryNumber(token.kind)) {
                values[depth - 1] = UnaryNumber(token.kind, values[depth - 1]);
            } else {
                --depth;
                if (!BinaryNumber(token.kind, values[depth - 1], values[depth], values[depth - 1])) {
                    return kNumericFailed;
                }
            }
            break;
        }
    }
    number = values[0];
    return kNumericDone;
}

namespace {

// v = f(operands): the arguments go straight onto the stack and the result into the variable, as the token walk
// would do it.
bool AssignCallResult(cScriptProgram& program, const cScriptExpression& expression, cScriptFrame& frame) {
    cScriptStack& st = program.stack;
    const size_t base = st.size();
    const size_t n = expression.size();
    for (size_t t = 1; t + 2 < n; ++t) {
        const cScriptToken& token = expression[t];
        if (token.kind == kTokComma) {
            continue;
        }
        cStackEntry& e = st.emplace_back();
        e.kind = token.kind;
        e.number = token.number;
        e.slot = token.slot;
        e.global = token.global;
    }
    const bool ok = CallUserFunction(program, st, base, expression[n - 2], frame);
    if (ok) {
        const cScriptToken& target = expression[0];
        cScriptValue& value = target.kind == kTokGlobal ? *target.global : frame[size_t(target.slot)];
        if (st.back().kind == kTokNumber) {
            value.SetNumber(st.back().number);
        } else {
            StoreConverted(value, st.back(), frame);
        }
    }
    st.resize(base);
    return ok;
}

} // namespace

namespace {

inline bool CompiledNumber(const cCompiledValue& value, double& number) {
    if (!value.variable) {
        number = value.number;
        return true;
    }
    number = value.variable->number;
    return !value.variable->isText;
}

enum { kCompiledDone, kCompiledFailed, kCompiledWalked };

// The element of an array by a whole index: at once from the dense part, else as ResolveArrayElement finds it; null
// when the index names no element by its number (the token walk then builds its name).
[[gnu::always_inline]] inline cScriptValue* CompiledElement(cScriptProgram& program, cScriptArray& array, double index,
                                                            int32_t maxTextLength) {
    if (!cScriptGlobals::ElementNamesFit(array, maxTextLength)) {
        return nullptr;
    }
    uint32_t whole;
    if (!ElementIndex(index, whole)) {
        return nullptr;
    }
    if (cScriptValue* element = cScriptGlobals::Element(array, whole)) {
        return element;
    }
    return program.globals.FindOrCreateElement(array, whole);
}

// The operand merged into a step.
inline cCompiledValue OperandOf(const cCompiledStep& step, cScriptFrame& frame) {
    switch (step.operand) {
    case kOperandNumber:
        return {step.number, nullptr};
    case kOperandVariable:
        return {0.0, step.global};
    default:
        return {0.0, &frame[size_t(step.slot)]};
    }
}

// A value of the compiled form as an entry of the value stack: a number, or a variable reference.
void SetCompiledEntry(cStackEntry& e, const cCompiledValue& value) {
    if (value.variable) {
        e.kind = kTokGlobal;
        e.global = value.variable;
    } else {
        e.kind = kTokNumber;
        e.number = value.number;
    }
}

void PushCompiledValue(cScriptStack& st, const cCompiledValue& value) {
    SetCompiledEntry(st.emplace_back(), value);
}

// The compiled form's values go onto the value stack (then the operand merged into the step, or a text result of a
// call), and the token walk goes on from the token given.
[[gnu::noinline]] int32_t HandOver(cScriptProgram& program, const cScriptExpression& expression, cScriptFrame& frame,
                                   const cCompiledValue* values, int32_t count, size_t token, int32_t arguments,
                                   cScriptValue* textResult, const cCompiledStep* operandStep = nullptr) {
    cScriptStack& st = program.stack;
    const size_t base = st.size();
    for (int32_t i = 0; i < count; ++i) {
        PushCompiledValue(st, values[i]);
    }
    if (operandStep && operandStep->operand != kOperandNone) {
        PushCompiledValue(st, OperandOf(*operandStep, frame));
    }
    if (textResult) {
        cStackEntry& e = st.emplace_back();
        e.kind = kTokString;
        e.text = std::move(textResult->Text());
    }
    return EvaluateRange(program, expression, frame, base, token, arguments) ? kCompiledWalked : kCompiledFailed;
}

// A user function called on the compiled form's top values, as CallUserFunction calls it. The result goes on top; a
// text result hands over to the token walk.
// Returns the count of values after the call, or a negative kCompiled... outcome.
[[gnu::noinline]] int32_t CompiledCall(cScriptProgram& program, const cScriptExpression& expression,
                                       cScriptFrame& frame, const cCompiledStep& step, cCompiledValue* values,
                                       int32_t top, int32_t maxCallDepth) {
    const cScriptFunction& function = *step.function;
    if (program.callDepth >= maxCallDepth) {
        return -kCompiledFailed; // deeper recursion would exhaust the machine stack
    }
    cScriptFrame& callFrame = TakeFrame(program, function);
    for (int32_t k = function.parameterCount; k-- > 0;) {
        const cCompiledValue& argument = values[--top];
        cScriptValue& slot = callFrame[size_t(k)];
        if (!argument.variable || !argument.variable->isText) {
            slot.isText = false;
            slot.number = argument.variable ? argument.variable->number : argument.number;
        } else {
            cStackEntry entry;
            entry.kind = kTokGlobal;
            entry.global = argument.variable;
            StoreConverted(slot, entry, frame);
        }
    }
    ++program.callDepth;
    const cScriptLine* failed = ExecuteFunction(program, callFrame, function.line);
    --program.callDepth;
    if (failed) {
        return -kCompiledFailed;
    }
    if (callFrame[0].isText) {
        return -HandOver(program, expression, frame, values, top, size_t(step.token) + 1, 0, &callFrame[0]);
    }
    values[top] = {callFrame[0].number, nullptr};
    return top + 1;
}

// An element that exists, by a whole index; null otherwise (the compiled form then makes or names it).
[[gnu::always_inline]] inline cScriptValue* ExistingElement(const cScriptArray& array, double index,
                                                            int32_t maxTextLength) {
    if (!cScriptGlobals::ElementNamesFit(array, maxTextLength)) {
        return nullptr;
    }
    uint32_t whole;
    return ElementIndex(index, whole) ? cScriptGlobals::Element(array, whole) : nullptr;
}

// The variable an operand of the pure form names (an element only when it exists), or null.
[[gnu::always_inline]] inline cScriptValue* PureVariable(const cPureOperand& operand, cScriptFrame& frame,
                                                         int32_t maxTextLength) {
    const cScriptValue* index;
    switch (operand.kind) {
    case kPureVariable:
        return operand.global;
    case kPureLocal:
        return &frame[size_t(operand.slot)];
    case kPureElementByNumber:
        return ExistingElement(*operand.array, operand.number, maxTextLength);
    case kPureElementByVariable:
        index = operand.global;
        break;
    default:
        index = &frame[size_t(operand.slot)];
        break;
    }
    return index->isText ? nullptr : ExistingElement(*operand.array, index->number, maxTextLength);
}

// The number of an operand of the pure form; false for a text or an absent element.
[[gnu::always_inline]] inline bool PureNumber(const cPureOperand& operand, cScriptFrame& frame, int32_t maxTextLength,
                                              double& number) {
    if (operand.kind == kPureNumber) {
        number = operand.number;
        return true;
    }
    const cScriptValue* value = PureVariable(operand, frame, maxTextLength);
    if (!value || value->isText) {
        return false;
    }
    number = value->number;
    return true;
}

// The pure form: kCompiledDone with the value in `out` (the assigned variable for an assignment), kCompiledFailed
// when an operator fails, or kCompiledWalked when the compiled form must run it (nothing has changed yet).
[[gnu::always_inline]] inline int32_t RunPure(const cScriptExpression& expression, cScriptFrame& frame,
                                              int32_t maxTextLength, cCompiledValue& out) {
    double v[kCompiledDepth];
    int32_t top = 0;
    cScriptValue* target = nullptr;
    for (const cPureStep& step : expression.pureSteps) {
        double a;
        double b;
        switch (step.code) {
        case kPurePush:
            if (!PureNumber(step.a, frame, maxTextLength, v[top])) {
                return kCompiledWalked;
            }
            ++top;
            continue;
        case kPureBinarySS:
            a = v[top - 2];
            b = v[top - 1];
            --top;
            break;
        case kPureBinarySA:
            a = v[top - 1];
            if (!PureNumber(step.a, frame, maxTextLength, b)) {
                return kCompiledWalked;
            }
            break;
        case kPureBinaryAS:
            b = v[top - 1];
            if (!PureNumber(step.a, frame, maxTextLength, a)) {
                return kCompiledWalked;
            }
            break;
        case kPureBinaryAA:
            if (!PureNumber(step.a, frame, maxTextLength, a) || !PureNumber(step.b, frame, maxTextLength, b)) {
                return kCompiledWalked;
            }
            ++top;
            break;
        case kPureUnaryS:
            v[top - 1] = UnaryNumber(step.kind, v[top - 1]);
            continue;
        case kPureUnaryA:
            if (!PureNumber(step.a, frame, maxTextLength, a)) {
                return kCompiledWalked;
            }
            v[top++] = UnaryNumber(step.kind, a);
            continue;
        case kPureElementS: {
            const cScriptValue* element = ExistingElement(*step.array, v[top - 1], maxTextLength);
            if (!element || element->isText) {
                return kCompiledWalked;
            }
            v[top - 1] = element->number;
            continue;
        }
        case kPureTargetElementS:
            target = ExistingElement(*step.array, v[--top], maxTextLength);
            if (!target) {
                return kCompiledWalked;
            }
            continue;
        default: { // the assignments
            if (step.code == kPureAssignS) {
                a = v[top - 1];
            } else if (!PureNumber(step.a, frame, maxTextLength, a)) {
                return kCompiledWalked;
            }
            if (step.b.kind != kPureNone) {
                target = PureVariable(step.b, frame, maxTextLength);
                if (!target) {
                    return kCompiledWalked;
                }
            }
            target->SetNumber(a);
            out = {0.0, target};
            return kCompiledDone;
        }
        }
        if (!BinaryNumber(step.kind, a, b, v[top - 1])) {
            return kCompiledFailed;
        }
    }
    out = {v[top - 1], nullptr};
    return kCompiledDone;
}

} // namespace

bool ContinueByTokens(cScriptProgram& program, const cScriptExpression& expression, cScriptFrame& frame,
                      const cCompiledValue* values, int32_t count, size_t token, int32_t arguments,
                      cScriptValue* textResult) {
    return HandOver(program, expression, frame, values, count, token, arguments, textResult) == kCompiledWalked;
}

int32_t RunPureForm(const cScriptExpression& expression, cScriptFrame& frame, int32_t maxTextLength, double& number) {
    cCompiledValue value;
    switch (RunPure(expression, frame, maxTextLength, value)) {
    case kCompiledDone:
        number = value.variable ? value.variable->number : value.number;
        return kNumericDone;
    case kCompiledFailed:
        return kNumericFailed;
    default:
        return kNumericFallBack;
    }
}

namespace {

// Runs the compiled form: kCompiledDone with the value in `out`, kCompiledFailed, or kCompiledWalked when the token
// walk finished it (its value on top of the value stack).
int32_t RunCompiled(cScriptProgram& program, const cScriptExpression& expression, cScriptFrame& frame,
                    cCompiledValue& out) {
    cCompiledValue values[kCompiledDepth];
    int32_t top = 0;
    const cScriptLimits& limits = GetScriptLimits();
    const int32_t maxTextLength = limits.maxTextLength;
    if (!expression.pureSteps.empty()) {
        const int32_t outcome = RunPure(expression, frame, maxTextLength, out);
        if (outcome != kCompiledWalked) {
            return outcome;
        }
    }
    for (const cCompiledStep& step : expression.steps) {
        double a;
        double b;
        switch (step.code) {
        case kStepNumber:
            values[top++] = {step.number, nullptr};
            continue;
        case kStepVariable:
            values[top++] = {0.0, step.global};
            continue;
        case kStepLocal:
            values[top++] = {0.0, &frame[size_t(step.slot)]};
            continue;
        case kStepElement: {
            // The index: the merged operand (the element then goes on top), or the top value (replaced).
            const bool merged = step.operand != kOperandNone;
            if (CompiledNumber(merged ? OperandOf(step, frame) : values[top - 1], a)) {
                if (cScriptValue* element = CompiledElement(program, *step.array, a, maxTextLength)) {
                    top += merged ? 1 : 0;
                    values[top - 1] = {0.0, element};
                    continue;
                }
            }
            break;
        }
        case kStepCall: {
            const int32_t count = CompiledCall(program, expression, frame, step, values, top, limits.maxCallDepth);
            if (count <= 0) {
                return -count;
            }
            top = count;
            continue;
        }
        case kStepAdd:
        case kStepSubtract:
        case kStepMultiply: {
            // The operators that cannot fail, without the general operator's dispatch.
            const bool merged = step.operand != kOperandNone;
            if (CompiledNumber(values[top - (merged ? 1 : 2)], a) &&
                CompiledNumber(merged ? OperandOf(step, frame) : values[top - 1], b)) {
                const double r = step.code == kStepAdd ? a + b : step.code == kStepSubtract ? a - b : a * b;
                top -= merged ? 0 : 1;
                values[top - 1] = {r, nullptr};
                continue;
            }
            break;
        }
        case kStepLess:
        case kStepGreater:
        case kStepBinary: {
            const bool merged = step.operand != kOperandNone;
            if (CompiledNumber(values[top - (merged ? 1 : 2)], a) &&
                CompiledNumber(merged ? OperandOf(step, frame) : values[top - 1], b)) {
                double r;
                if (!BinaryNumber(step.kind, a, b, r)) {
                    return kCompiledFailed;
                }
                top -= merged ? 0 : 1;
                values[top - 1] = {r, nullptr};
                continue;
            }
            break;
        }
        case kStepUnary: {
            const bool merged = step.operand != kOperandNone;
            if (CompiledNumber(merged ? OperandOf(step, frame) : values[top - 1], a)) {
                top += merged ? 1 : 0;
                values[top - 1] = {UnaryNumber(step.kind, a), nullptr};
                continue;
            }
            break;
        }
        case kStepAssign: {
            const bool merged = step.operand != kOperandNone;
            cScriptValue* target = values[top - (merged ? 1 : 2)].variable;
            if (target && CompiledNumber(merged ? OperandOf(step, frame) : values[top - 1], a)) {
                target->SetNumber(a);
                top -= merged ? 0 : 1;
                continue;
            }
            break;
        }
        default:
            break;
        }
        return HandOver(program, expression, frame, values, top, size_t(step.token), step.arguments, nullptr, &step);
    }
    if (top == 0) {
        return kCompiledFailed;
    }
    out = values[top - 1];
    return kCompiledDone;
}

} // namespace

bool EvaluateToNumber(cScriptProgram& program, const cScriptExpression& expression, cScriptFrame& frame,
                      double& number) {
    if (!expression.steps.empty()) {
        cCompiledValue value;
        switch (RunCompiled(program, expression, frame, value)) {
        case kCompiledDone:
            if (CompiledNumber(value, number)) {
                return true;
            } else {
                cStackEntry entry;
                SetCompiledEntry(entry, value);
                return TokenToNumber(entry, frame, number);
            }
        case kCompiledFailed:
            return false;
        default: {
            cScriptStack& st = program.stack;
            const bool ok = TokenToNumber(st.back(), frame, number);
            st.pop_back();
            return ok;
        }
        }
    }
    cStackEntry result;
    return EvaluateExpression(program, expression, frame, result) && TokenToNumber(result, frame, number);
}

int32_t EvaluateNumberOrText(cScriptProgram& program, const cScriptExpression& expression, cScriptFrame& frame,
                             double& number, std::u16string& text) {
    cScriptStack& st = program.stack;
    const size_t base = st.size();
    if (!expression.steps.empty()) {
        cCompiledValue value;
        const int32_t outcome = RunCompiled(program, expression, frame, value);
        if (outcome == kCompiledDone) {
            if (CompiledNumber(value, number)) {
                return kValueNumber;
            }
            text = value.variable->ReadText();
            return kValueText;
        }
        if (outcome == kCompiledFailed) {
            return kValueFailed;
        }
    } else if (!EvaluateRange(program, expression, frame, base)) {
        st.resize(base);
        return kValueFailed;
    }
    if (st.size() <= base) {
        return kValueFailed;
    }
    const cStackEntry& entry = st.back();
    int32_t kind = kValueText;
    if (entry.kind == kTokNumber) {
        number = entry.number;
        kind = kValueNumber;
    } else if (IsVariable(entry) && !ReferencedValue(entry, frame).isText) {
        number = ReferencedValue(entry, frame).number;
        kind = kValueNumber;
    } else {
        TokenToText(entry, frame, text);
    }
    st.resize(base);
    return kind;
}

namespace {

// An operand token as the value stack holds it.
void SetOperandEntry(cStackEntry& entry, const cScriptToken& token) {
    entry.kind = token.kind;
    entry.number = token.number;
    entry.slot = token.slot;
    entry.global = token.global;
    if (token.kind == kTokString) {
        entry.text = token.text;
    }
}

// v = char(a, b): the character taken from the operand's text without the value stack, and stored as the token walk
// stores it (a digit as its number).
bool AssignCharacter(const cScriptExpression& expression, cScriptFrame& frame) {
    cStackEntry entry;
    SetOperandEntry(entry, expression[1]);
    const std::u16string_view text = ViewText(entry, frame, Scratch(0));
    cStackEntry index;
    SetOperandEntry(index, expression[2]);
    double x;
    if (!TokenToNumber(index, frame, x)) {
        return false;
    }
    const int64_t at = ToInt32(x);
    if (at < 1 || at > int64_t(text.size())) {
        return false;
    }
    const char16_t unit = text[size_t(at - 1)];
    entry.kind = kTokString;
    entry.text.assign(1, unit);
    const cScriptToken& target = expression[0];
    StoreConverted(target.kind == kTokGlobal ? *target.global : frame[size_t(target.slot)], entry, frame);
    return true;
}

} // namespace

bool EvaluateForEffect(cScriptProgram& program, const cScriptExpression& expression, cScriptFrame& frame) {
    if (expression.numericForm == kNumericAssign) {
        double number;
        const int32_t outcome = EvaluateNumeric(expression, frame, number);
        if (outcome != kNumericFallBack) {
            if (outcome == kNumericFailed) {
                return false;
            }
            const cScriptToken& target = expression[0];
            cScriptValue& value = target.kind == kTokGlobal ? *target.global : frame[size_t(target.slot)];
            value.SetNumber(number);
            return true;
        }
    } else if (expression.shape == kShapeAppendLiteral) {
        const cScriptToken& target = expression[0];
        cScriptValue& value = target.kind == kTokGlobal ? *target.global : frame[size_t(target.slot)];
        if (value.isText) {
            AppendToVariableText(value, expression[2].text);
            return true;
        }
    } else if (expression.shape == kShapeAssignCall) {
        return AssignCallResult(program, expression, frame);
    } else if (expression.shape == kShapeAssignChar) {
        return AssignCharacter(expression, frame);
    } else if (expression.shape == kShapeAppendChain) {
        const cScriptToken& target = expression[0];
        cScriptValue& value = target.kind == kTokGlobal ? *target.global : frame[size_t(target.slot)];
        if (value.isText) {
            AppendChainToVariableText(value, expression, frame);
            return true;
        }
    }
    cScriptStack& st = program.stack;
    const size_t base = st.size();
    bool ok;
    if (!expression.steps.empty()) {
        cCompiledValue value;
        const int32_t outcome = RunCompiled(program, expression, frame, value);
        ok = outcome == kCompiledDone || (outcome == kCompiledWalked && st.size() > base);
    } else {
        ok = EvaluateRange(program, expression, frame, base) && st.size() > base;
    }
    st.resize(base);
    return ok;
}

bool EvaluateExpression(cScriptProgram& program, const cScriptExpression& expression, cScriptFrame& frame,
                        cStackEntry& result) {
    cScriptStack& st = program.stack;
    const size_t base = st.size();
    if (!expression.steps.empty()) {
        cCompiledValue value;
        const int32_t outcome = RunCompiled(program, expression, frame, value);
        if (outcome == kCompiledDone) {
            SetCompiledEntry(result, value);
            return true;
        }
        const bool ok = outcome == kCompiledWalked && st.size() > base;
        if (ok) {
            result = std::move(st.back());
        }
        st.resize(base);
        return ok;
    }
    const bool ok = EvaluateRange(program, expression, frame, base) && st.size() > base;
    if (ok) {
        result = std::move(st.back());
    }
    st.resize(base);
    return ok;
}

cScriptValue& ReferencedValue(const cStackEntry& entry, cScriptFrame& frame) {
    return entry.kind == kTokLocal ? frame[size_t(entry.slot)] : *entry.global;
}

bool TokenToNumber(const cStackEntry& entry, const cScriptFrame& frame, double& number) {
    switch (entry.kind) {
    case kTokNumber:
        number = entry.number;
        return true;
    case kTokString:
        return TextToNumber(entry.text, false, number);
    default: {
        const cScriptValue& value = entry.kind == kTokLocal ? frame[size_t(entry.slot)] : *entry.global;
        if (!value.isText) {
            number = value.number;
            return true;
        }
        return TextToNumber(value.Text(), true, number);
    }
    }
}

void TokenToText(const cStackEntry& entry, const cScriptFrame& frame, std::u16string& text) {
    switch (entry.kind) {
    case kTokNumber:
        FormatScriptNumber(entry.number, text);
        return;
    case kTokString:
        text = entry.text;
        return;
    default: {
        const cScriptValue& value = entry.kind == kTokLocal ? frame[size_t(entry.slot)] : *entry.global;
        if (value.isText) {
            text = value.Text();
        } else {
            FormatScriptNumber(value.number, text);
        }
        return;
    }
    }
}

void FormatScriptNumber(double number, std::u16string& text) {
    // The digits straight in the text's own units: no narrow copy to widen, and an append where the text's room
    // holds them.
    char16_t buffer[kWholeNumberUnits];
    if (const char16_t* at = WholeNumberDigits(number, buffer + kWholeNumberUnits)) {
        text.clear();
        text.append(at, size_t(buffer + kWholeNumberUnits - at));
    } else {
        FormatFixed(number, 6, text);
    }
}

bool ParseWholeNumber(const std::u16string& text, double& number) {
    // Plain decimal numbers, by far the most common, are checked and read here; the scan stops at the first unit
    // that cannot continue a number, so a long text that is no number costs nothing (a script that appends to a
    // text tests it after every fragment). Hexadecimal, infinities and NaN go to the C-library reader.
    const size_t n = text.size();
    size_t i = 0;
    while (i < n && IsScriptSpace(text[i])) {
        ++i;
    }
    const size_t start = i;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        ++i;
    }
    const size_t afterSign = i;
    bool digits = false;
    while (i < n && nWideText::IsDigit(text[i])) {
        ++i;
        digits = true;
    }
    const bool hex = i == afterSign + 1 && text[afterSign] == u'0' && i < n && (text[i] == u'x' || text[i] == u'X');
    if (digits && i - afterSign <= 15) {
        // An integer of at most 15 digits is exact in a double: read it directly (function results come back as
        // such texts).
        size_t end = i;
        while (end < n && IsScriptSpace(text[end])) {
            ++end;
        }
        if (end == n) {
            int64_t value = 0;
            for (size_t k = afterSign; k < i; ++k) {
                value = value * 10 + (text[k] - u'0');
            }
            number = text[start] == u'-' ? -double(value) : double(value);
            return true;
        }
    }
    if (!hex) {
        if (i < n && text[i] == u'.') {
            ++i;
            while (i < n && nWideText::IsDigit(text[i])) {
                ++i;
                digits = true;
            }
        }
        if (!digits) {
            const char16_t c = afterSign < n ? nWideText::ToLower(text[afterSign]) : 0;
            if (c != u'i' && c != u'n') {
                return false;
            }
        } else {
            if (i < n && (text[i] == u'e' || text[i] == u'E')) {
                size_t e = i + 1;
                if (e < n && (text[e] == u'+' || text[e] == u'-')) {
                    ++e;
                }
                if (e < n && nWideText::IsDigit(text[e])) {
                    while (e < n && nWideText::IsDigit(text[e])) {
                        ++e;
                    }
                    i = e;
                }
            }
            const size_t numberEnd = i;
            while (i < n && IsScriptSpace(text[i])) {
                ++i;
            }
            if (i != n) {
                return false;
            }
            std::string narrow;
            narrow.reserve(numberEnd - start);
            for (size_t k = text[start] == u'+' ? start + 1 : start; k < numberEnd; ++k) {
                narrow += char(text[k]);
            }
            const auto result = std::from_chars(narrow.data(), narrow.data() + narrow.size(), number);
            if (result.ec == std::errc() && result.ptr == narrow.data() + narrow.size()) {
                return true;
            }
            // Out of range: the C-library reader gives the infinity or zero it rounds to.
        }
    }
    const char16_t* begin = text.c_str();
    const char16_t* end = begin;
    number = nWideText::ReadDouble(begin, &end);
    if (end == begin) {
        return false;
    }
    while (*end) {
        if (!IsScriptSpace(*end)) {
            return false;
        }
        ++end;
    }
    return size_t(end - begin) == n;
}

[[gnu::noinline]] void StoreConverted(cScriptValue& target, const cStackEntry& entry, const cScriptFrame& frame) {
    double number;
    if (TokenToNumber(entry, frame, number)) {
        target.SetNumber(number);
        return;
    }
    // Only a text fails to read as a number. It is copied into the room the variable kept from its earlier texts
    // (a variable assigned in a loop then allocates nothing); a variable assigned to itself stays as it is.
    const std::u16string& text = entry.kind == kTokString  ? entry.text
                                 : entry.kind == kTokLocal ? frame[size_t(entry.slot)].ReadText()
                                                           : entry.global->ReadText();
    target.Text() = text;
    target.isText = true;
}

namespace {

// Appends to a variable's text, its room grown fourfold when it runs out.
void AppendGrowing(std::u16string& text, std::u16string_view fragment) {
    if (text.size() + fragment.size() > text.capacity()) {
        // A text built by appends grows its room fourfold, within the text limit: a long text is moved and fresh
        // memory touched far less often than with the library's doubling. When that much memory is not to be had,
        // the append below grows it as usual.
        const size_t limit = size_t(GetScriptLimits().maxTextLength);
        const size_t wanted = std::max(text.size() + fragment.size(), std::min(text.capacity() * 4, limit));
        if (wanted <= limit) {
            try {
                text.reserve(wanted);
            } catch (const std::bad_alloc&) {
            }
        }
    }
    AppendBounded(text, fragment.data(), fragment.size());
}

// A variable whose text was appended to holds the number the text now reads as, if any.
void ConvertAppended(cScriptValue& target) {
    // A text whose first unit is a letter that cannot start "inf" or "nan" never reads as a number: most appended
    // texts end here without a scan.
    const char16_t c = target.Text()[0] | 0x20;
    if (c >= u'a' && c <= u'z' && c != u'i' && c != u'n') {
        return;
    }
    double number;
    if (ParseWholeNumber(target.Text(), number)) {
        target.SetNumber(number);
    }
}

} // namespace

void AppendToVariableText(cScriptValue& target, const std::u16string& fragment) {
    AppendGrowing(target.Text(), fragment);
    ConvertAppended(target);
}

void AppendChainToVariableText(cScriptValue& target, const cScriptExpression& expression, const cScriptFrame& frame) {
    std::u16string& scratch = Scratch(0);
    // Postfix: v v x1 concatenation x2 concatenation ... =
    for (size_t t = 2; t + 1 < expression.size(); t += 2) {
        const cScriptToken& token = expression[t];
        if (token.kind == kTokString) {
            AppendGrowing(target.Text(), token.text);
            continue;
        }
        const cScriptValue* value = token.kind == kTokGlobal  ? token.global
                                    : token.kind == kTokLocal ? &frame[size_t(token.slot)]
                                                              : nullptr;
        if (value && value->isText) {
            AppendGrowing(target.Text(), value->Text());
            continue;
        }
        FormatScriptNumber(value ? value->number : token.number, scratch);
        AppendGrowing(target.Text(), scratch);
    }
    ConvertAppended(target);
}

} // namespace nTolvex
