#pragma once
// The Tolvex interpreter's own types, shared by its units (loader, statements, expressions, variables); no other
// folder includes this header.
//
// Texts of the interpreter are std::u16string rather than cWString: a script decides how much text it builds, and
// an allocation that fails must end the run with a message (std::bad_alloc, caught by RunScript) instead of
// aborting the program as the string pool does.
#include <cmath>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class cWString;
struct cScriptLimits;

namespace nTolvex {

// A number or a text; a variable or slot that was never assigned holds a text. Sixteen bytes: the number, the flag
// and the text's storage, made at the first text the value holds and kept (emptied) while it holds a number, so that
// arrays of numbers take little memory and a variable that changes between text and number allocates once.
struct cScriptValue {
    double number = 0.0;
    bool isText : 1 = true;

    cScriptValue() : mTextBits(0) {}
    cScriptValue(const cScriptValue& other) : number(other.number), isText(other.isText), mTextBits(0) {
        if (const std::u16string* text = other.TextStorage()) {
            if (!text->empty()) {
                SetTextStorage(new std::u16string(*text));
            }
        }
    }
    cScriptValue(cScriptValue&& other) noexcept
        : number(other.number), isText(other.isText), mTextBits(other.mTextBits) {
        other.mTextBits = 0;
    }
    cScriptValue& operator=(const cScriptValue& other) {
        if (this != &other) {
            number = other.number;
            isText = other.isText;
            const std::u16string* text = other.TextStorage();
            if (text && !text->empty()) {
                Text() = *text;
            } else {
                ClearText();
            }
        }
        return *this;
    }
    cScriptValue& operator=(cScriptValue&& other) noexcept {
        if (this != &other) {
            delete TextStorage();
            number = other.number;
            isText = other.isText;
            mTextBits = other.mTextBits;
            other.mTextBits = 0;
        }
        return *this;
    }
    ~cScriptValue() { delete TextStorage(); }

    // The text, its storage made when the value has none yet.
    std::u16string& Text() {
        std::u16string* text = TextStorage();
        return text ? *text : MakeText();
    }
    // The text for reading: the empty text when the value never held one.
    const std::u16string& Text() const {
        const std::u16string* text = TextStorage();
        return text ? *text : EmptyText();
    }
    const std::u16string& ReadText() const { return Text(); }
    void ClearText() {
        if (std::u16string* text = TextStorage()) {
            text->clear();
        }
    }
    // Holds the number. The text storage is emptied only when the value held a text: a value holding a number
    // keeps its storage empty.
    void SetNumber(double value) {
        number = value;
        if (isText) {
            ClearText();
            isText = false;
        }
    }

private:
    std::u16string* TextStorage() const { return reinterpret_cast<std::u16string*>(uintptr_t(mTextBits)); }
    void SetTextStorage(std::u16string* text) { mTextBits = uintptr_t(text); }
    [[gnu::noinline]] std::u16string& MakeText() {
        std::u16string* text = new std::u16string();
        SetTextStorage(text);
        return *text;
    }
    static const std::u16string& EmptyText() {
        static const std::u16string empty;
        return empty;
    }
    // The text storage's address (user-space addresses fit in 63 bits), beside the flag.
    uintptr_t mTextBits : 63;
};
static_assert(sizeof(cScriptValue) == 16);

// The variables that an array's text keys found, by the key's text. Keys are mostly a few units long ("k17",
// "x.3"): open addressing in one array, each key's hash kept beside it so that a probe compares texts only where the
// hashes agree, and the hash taken four units at a time inline, without the library's call and byte loop.
class cKeyTable {
public:
    // The place that holds the key's variable: null for a key met for the first time, where the caller stores the
    // variable it found (the place stays valid until the next call).
    [[gnu::always_inline]] cScriptValue*& Find(const std::u16string& key) {
        const uint64_t hash = Hash(key);
        if ((mUsed + 1) * 2 > mSlots.size()) {
            Grow();
        }
        const size_t mask = mSlots.size() - 1;
        for (size_t i = size_t(hash) & mask;; i = (i + 1) & mask) {
            cSlot& slot = mSlots[i];
            if (slot.hash == hash && slot.key.size() == key.size() &&
                std::char_traits<char16_t>::compare(slot.key.data(), key.data(), key.size()) == 0) {
                return slot.value;
            }
            if (slot.hash == 0) {
                slot.key = key;
                slot.hash = hash;
                ++mUsed;
                return slot.value;
            }
        }
    }

private:
    struct cSlot {
        uint64_t hash = 0; // 0 for a free slot (a key's hash is never 0)
        cScriptValue* value = nullptr;
        std::u16string key;
    };
    static uint64_t Hash(const std::u16string& key) {
        const char16_t* at = key.data();
        size_t left = key.size();
        uint64_t h = 0x9E3779B97F4A7C15ull ^ left;
        for (; left >= 4; left -= 4, at += 4) {
            uint64_t word;
            std::memcpy(&word, at, sizeof(word));
            h = (h ^ word) * 0xFF51AFD7ED558CCDull;
            h ^= h >> 32;
        }
        uint64_t word = 0;
        for (size_t k = 0; k < left; ++k) {
            word |= uint64_t(at[k]) << (16 * k);
        }
        // The last words' bits spread over the low ones that pick the slot.
        h = (h ^ word) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 33;
        h *= 0xC4CEB9FE1A85EC53ull;
        h ^= h >> 33;
        return h | 1;
    }
    // Twice the room (16 slots at first), every key moved to its place there.
    [[gnu::noinline]] void Grow();
    std::vector<cSlot> mSlots; // a power of two long, at most half of it used
    size_t mUsed = 0;
};

// One global variable, chained in its bucket. An element of an array (below) is a value alone: it is found through
// its array and index, and code refers to every global by its value.
struct cScriptVariable {
    std::u16string name;
    cScriptValue value;
    cScriptVariable* next = nullptr;
};

// The globals whose names end in "." and a whole index as numbers print it ("0", "7", at most "2147483646", no
// leading zero) are the elements of the array named by the rest: a[7], a.7 and a["7"] all name the element 7 of
// the array "a", and a[1,2] (a.1.2) the element 2 of the array "a.1". An element is found by its index at once,
// without building its name; the dense part holds the indexes from 0 up to a bound that grows with the array,
// the few far beyond it wait in a map. The dense part keeps its values in pages of 8 in index order, so that an
// element is read without a pointer of its own; a page's values are made with its first element, and a small mask
// beside them says which are elements. Elements never move: one made in the map stays there when the dense part
// later reaches its index.
// The pages of an array lie side by side in one range of addresses of its own, where the system gives one (the
// range is reserved at the array's first page and its memory taken as the pages reach it): the run of indexes that
// are all elements there (flatFirst and the flatCount after it, as an array filled from 0 or 1 up has) is then
// found by one comparison and one load, without the page table.
struct cScriptArray {
    static constexpr uint32_t kPageShift = 3;
    static constexpr uint32_t kPageSize = 1u << kPageShift;
    struct cPage {
        cScriptValue* values = nullptr; // kPageSize values, made with the page's first element
        uint64_t made = 0;              // bit k: values[k] is an element
    };
    cScriptArray() = default;
    cScriptArray(const cScriptArray&) = delete;
    cScriptArray& operator=(const cScriptArray&) = delete;
    // The run of elements side by side: index i of the run is flat[i].
    uint32_t flatFirst = 0;
    uint32_t flatCount = 0;
    cScriptValue* flat = nullptr; // the place of index 0 in the range, null while the array has none
    size_t flatPages = 0;         // the pages whose memory the range holds so far
    std::u16string name;
    std::vector<cPage> pages; // by index / kPageSize
    size_t pageLimit = 0;     // pages.size() * kPageSize: the indexes below it have a page, found by one comparison
    std::unordered_map<uint32_t, cScriptValue*> sparse;
    size_t count = 0;
    // The variables that a[key] named by a text key (any index but a whole number) found, by the key's text: the
    // global named by the array's name, "." and the key, looked up once. Globals and elements never move nor go.
    cKeyTable named;
};

// Any number but a whole one from 0 on (see ElementIndex).
[[gnu::noinline]] inline bool FractionalElementIndex(double number, uint32_t& index) {
    const double a = number < 0.0 ? -number : number;
    if (!(a < 2147483647.0)) {
        return false;
    }
    const int32_t whole = int32_t(number);
    if (!(a - double(whole < 0 ? -whole : whole) < 0.000001) || whole < 0) {
        return false;
    }
    index = uint32_t(whole);
    return true;
}
// The whole index a number is turned into when it names an element: the number's printed form when that is a whole
// number from 0 on (a fraction below 0.000001 prints as its integer part). False for every other number, whose
// printed form names no element of an array.
[[gnu::always_inline]] inline bool ElementIndex(double number, uint32_t& index) {
    // Whole numbers, by far the commonest indexes, first.
#if defined(__SSE2__)
    // The processor's truncation gives 0x80000000 for a number beyond 32 bits or none at all: one conversion and
    // one comparison take every whole number from 0 to 2147483646.
    const int32_t whole = _mm_cvttsd_si32(_mm_set_sd(number));
    if (uint32_t(whole) < 2147483647u && double(whole) == number) {
        index = uint32_t(whole);
        return true;
    }
#else
    if (number >= 0.0 && number < 2147483647.0) {
        const int32_t whole = int32_t(number);
        if (double(whole) == number) {
            index = uint32_t(whole);
            return true;
        }
    }
#endif
    return FractionalElementIndex(number, index);
}

// The globals of one program: 433 buckets of chains, entries owned by the table and never moved. An index by name
// beside the chains finds an entry at once however long its chain grows; array elements live in their arrays.
class cScriptGlobals {
public:
    static constexpr int32_t kBucketCount = 433;
    cScriptGlobals();
    ~cScriptGlobals();
    cScriptGlobals(const cScriptGlobals&) = delete;
    cScriptGlobals& operator=(const cScriptGlobals&) = delete;

    // The value of the global of that name, null when there is none.
    cScriptValue* Find(const std::u16string& name) const;
    // The value of the global of that name; a new one holds its own name as text value.
    cScriptValue* FindOrCreate(const std::u16string& name);
    // True for a name that names an element of an array.
    static bool IsElementName(const std::u16string& name);

    // The array of that name, made when there is none (arrays are never removed).
    cScriptArray* Array(const std::u16string& name);
    [[gnu::always_inline]] static cScriptValue* Element(const cScriptArray& array, uint32_t index) {
        if (index - array.flatFirst < array.flatCount) {
            return array.flat + index;
        }
        if (index < array.pageLimit) {
            const cScriptArray::cPage& p = array.pages.data()[index >> cScriptArray::kPageShift];
            const uint32_t k = index & (cScriptArray::kPageSize - 1);
            if ((p.made >> k) & 1) {
                return &p.values[k];
            }
        }
        return array.sparse.empty() ? nullptr : SparseElement(array, index);
    }
    [[gnu::noinline]] static cScriptValue* SparseElement(const cScriptArray& array, uint32_t index) {
        const auto found = array.sparse.find(index);
        return found == array.sparse.end() ? nullptr : found->second;
    }
    // True when the name of every element of the array fits the text limit: the statement loop builds an
    // element's name for every access and fails where it does not.
    static bool ElementNamesFit(const cScriptArray& array, int32_t maxTextLength) {
        return array.name.size() + 11 <= size_t(maxTextLength);
    }
    // A new element where Element finds none, holding the empty text (the caller stores its value).
    [[gnu::always_inline]] cScriptValue* AddElement(cScriptArray& array, uint32_t index) {
        // Commonest: the index just past the run of elements side by side, within a page of the range already made
        // and not its last place, the next place no element (an array filled index after index): it only extends
        // the run.
        const uint32_t k = index & (cScriptArray::kPageSize - 1);
        const size_t page = index >> cScriptArray::kPageShift;
        if (array.flatCount != 0 && index - array.flatFirst == array.flatCount && k + 1 != cScriptArray::kPageSize &&
            page < array.pages.size()) {
            cScriptArray::cPage& p = array.pages[page];
            if (p.values == array.flat + page * cScriptArray::kPageSize && !((p.made >> (k + 1)) & 1)) {
                p.made |= uint64_t(1) << k;
                ++array.count;
                ++array.flatCount;
                return &p.values[k];
            }
        }
        return AddElementSlowly(array, index);
    }
    // The element, made when absent holding its own name as text value.
    cScriptValue* FindOrCreateElement(cScriptArray& array, uint32_t index);

private:
    [[gnu::noinline]] cScriptValue* AddElementSlowly(cScriptArray& array, uint32_t index);
    std::vector<cScriptVariable*> mBuckets;
    std::unordered_map<std::u16string_view, cScriptVariable*> mIndex; // keys view the entries' own names
    std::unordered_map<std::u16string, cScriptArray> mArrays;         // values never move
    // The elements, in blocks that never move; a block's values are made as they are taken.
    // Values taken in turn from the blocks, made holding the empty text: an element of the map, or the values of a
    // page of the dense part, so that pages filled one after the other lie side by side.
    cScriptValue* TakeValues(size_t count);
    // The values of a new page of the dense part: in the array's range when it has one that reaches the page.
    cScriptValue* PageValues(cScriptArray& array, size_t page);
    size_t mFlatRanges = 0; // arrays given a range of their own

    std::vector<cScriptValue*> mElementBlocks;
    size_t mBlockUsed = 0;
    size_t mBlockSize = 0;
};

int32_t HashScriptName(const std::u16string& name);

// Statement kinds of a line.
enum eScriptKind : int32_t {
    kKindNone = 0,
    kKindWhile,
    kKindDo,
    kKindIf,
    kKindFor,
    kKindElse,
    kKindEnd,
    kKindUntil,
    kKindPrint,
    kKindExpression,
    kKindCommand,
    kKindParse,
    kKindConnect,
    kKindExit,
    kKindParam,
    kKindReturn,
    kKindLocal,
    kKindEmpty,
    kKindInclude,
    kKindFunction,
};

// Token kinds. The operator class (a smaller class binds tighter) is the code divided by 256; codes below 256 are
// brackets and operands.
enum eTokenKind : int32_t {
    kTokOpen = 1,
    kTokClose = 2,
    kTokString = 3,
    kTokNumber = 4,
    kTokLocal = 5,
    kTokGlobal = 6,

    kTokSin = 0x200,
    kTokCos,
    kTokTan,
    kTokAsin,
    kTokAcos,
    kTokAtan,
    kTokSqr,
    kTokLog,
    kTokLog10,
    kTokExp,
    kTokRnd,
    kTokAbs,
    kTokNot,
    kTokPlusSign,
    kTokMinusSign,
    kTokDate,
    kTokTime,
    kTokVersion,
    kTokLen,
    kTokTrunc,
    kTokCut,
    kTokChar,
    kTokCmp,
    kTokConcat,
    kTokImplicitConcat,
    kTokArray,
    kTokCall,

    kTokPower = 0x300,
    kTokMultiply = 0x400,
    kTokDivide,
    kTokAdd = 0x500,
    kTokSubtract,
    kTokGreater = 0x700,
    kTokLess,
    kTokLessEqual,
    kTokGreaterEqual,
    kTokEqual = 0x800,
    kTokNotEqual,
    kTokBitAnd = 0x900,
    kTokBitOr = 0x1100,
    kTokAnd = 0x1200,
    kTokOr = 0x1300,
    kTokPow,
    kTokAssign = 0x1500,
    kTokAddAssign,
    kTokSubtractAssign,
    kTokMultiplyAssign,
    kTokDivideAssign,
    kTokAndAssign,
    kTokOrAssign,
    kTokIncrement,
    kTokDecrement,
    kTokComma = 0x1600,
};

inline int32_t TokenClass(int32_t kind) {
    return kind >> 8;
}

struct cScriptFunction;
struct cScriptLine;

// One token of a compiled expression, in postfix order.
struct cScriptToken {
    int32_t kind = 0;
    int32_t slot = 0;
    std::u16string text;            // string literal or array name
    double number = 0.0;            // number literal
    cScriptValue* global = nullptr; // a global's value
    cScriptFunction* function = nullptr;
    cScriptArray* array = nullptr; // an array element's array
    bool element = false;          // the global is an element of an array
    bool assignsResult = false;    // a concatenation whose result the next token assigns (appended in place)
};
// A compiled expression: its tokens in postfix order, and whether it is a numbers-only form that can be evaluated
// on a small array of numbers (it falls back to the value stack as soon as a variable holds a text).
enum eNumericForm : int32_t {
    kNumericNone = 0,
    kNumericValue,  // operands and number operators giving one value
    kNumericAssign, // a variable, such a value, then "="
};
// Shapes of the commonest expressions, recognised at compile time so that a loop runs them without the token walk:
// a lone operand, two operands and a number operator (both also as the value of a numbers-only assignment),
// "v = v text-literal", which appends the literal to a variable that holds a text, and "v = f(operands)".
enum eExpressionShape : int32_t {
    kShapeNone = 0,
    kShapeOperand,
    kShapeBinary,
    kShapeAppendLiteral,
    kShapeAssignCall,
    kShapeAppendChain, // v = v x1 x2 ...: operands (not v) appended by implicit concatenations
    kShapeAssignChar,  // v = char(a, b) of two operands
};
// The compiled form of an expression: its tokens as steps on a small stack of numbers and variable references, with
// names, slots, arrays and functions resolved, so that the commonest tokens (operands, array elements by a whole
// index, number operators, user-function calls, assignments) run without the entries of the value stack. At a step
// it cannot finish as the token walk would (a variable holding a text, an index that is not a whole number, a text
// function, a call that returns a text), it hands its values to the value stack and the token walk goes on from that
// token: every result, side effect and failure stays the token walk's.
enum eCompiledCode : int32_t {
    kStepNumber,   // a number literal
    kStepVariable, // a global's value, or a local slot (by reference: read when an operator takes it)
    kStepLocal,
    kStepElement, // the element of an array whose index the top value holds
    kStepCall,    // a user function on the top values
    kStepAdd,
    kStepSubtract,
    kStepMultiply,
    kStepLess,
    kStepGreater,
    kStepBinary, // any other two-operand operator, by its token kind
    kStepUnary,  // a one-argument number function or a sign, by its token kind
    kStepAssign,
    kStepWalk, // the token walk takes over at this token
};
// An operand merged into the step after it (its right operand, its index, the value it assigns), which takes it
// from the step instead of the stack.
enum eCompiledOperand : int32_t {
    kOperandNone,
    kOperandNumber,
    kOperandVariable,
    kOperandLocal,
};
struct cCompiledStep {
    int32_t code = kStepWalk;
    int32_t operand = kOperandNone; // an operand merged into this step, held in number, global or slot
    int32_t kind = 0;               // the token kind of an operator
    int32_t token = 0;              // the index of the token this step runs
    int32_t arguments = 0;          // the token walk's argument counter before that token, where it takes over
    int32_t slot = 0;
    double number = 0.0;
    cScriptValue* global = nullptr;
    cScriptArray* array = nullptr;
    cScriptFunction* function = nullptr;
};
// The pure form of an expression without calls, draws or assignments but a last one: steps on numbers alone whose
// operands (numbers, variables, elements by an index that is a number or a variable) are read by the step that uses
// them, as nothing can change them before. A text, an absent element or an index that is not a whole number leaves
// the expression to the compiled form, with nothing changed.
enum ePureOperandKind : int32_t {
    kPureNone,
    kPureNumber,
    kPureVariable,
    kPureLocal,
    kPureElementByNumber, // the element of array by the index in number, a global or a local slot
    kPureElementByVariable,
    kPureElementByLocal,
};
struct cPureOperand {
    int32_t kind = kPureNone;
    int32_t slot = 0;
    double number = 0.0;
    cScriptValue* global = nullptr;
    cScriptArray* array = nullptr;
};
// S: the top value, A and B: the step's operands.
enum ePureCode : int32_t {
    kPurePush,           // a
    kPureBinarySS,       // the value below the top and the top
    kPureBinarySA,       // the top and a
    kPureBinaryAS,       // a and the top
    kPureBinaryAA,       // a and b, pushed
    kPureUnaryS,         // on the top
    kPureUnaryA,         // on a, pushed
    kPureElementS,       // the element of array the top indexes
    kPureTargetElementS, // the element of array the top indexes is the assigned variable (the index is popped)
    kPureAssignS,        // the top into the assigned variable: b, or the one a target step gave
    kPureAssignA,        // a into it
};
struct cPureStep {
    int32_t code = kPurePush;
    int32_t kind = 0; // the operator's token kind
    cPureOperand a;
    cPureOperand b;
    cScriptArray* array = nullptr;
};

struct cScriptExpression : std::vector<cScriptToken> {
    int32_t numericForm = kNumericNone;
    int32_t shape = kShapeNone;
    std::vector<cCompiledStep> steps; // empty when the expression has no compiled form
    std::vector<cPureStep> pureSteps; // empty when the expression has no pure form
};

// Quick forms of a line, taken at load time when its statement has one of the commonest shapes; the statement loop
// runs such a line without walking its tokens. A quick form that meets a variable holding a text runs the line by
// its kind instead.
enum eScriptRunKind : int32_t {
    kRunQuickAssign = 0x100, // v = operand, or v = operand operator operand, in numbers
    kRunQuickForEnd,         // the End of a For loop whose stop and step are lone operands
    kRunQuickCall,           // v = f(operands)
    kRunQuickReturn,         // return operand, or return operand operator operand, in numbers
    kRunQuickWhileEnd,       // the End of a While loop that runs in the register form
};

// An operand of a quick form: a fixed value (a global's, or the line's own constant) or else a local slot.
struct cQuickOperand {
    cScriptValue* fixed = nullptr;
    int32_t slot = 0;
};

struct cQuickForm {
    cQuickOperand target;             // the assigned variable, or the For loop's variable
    cQuickOperand a;                  // the first operand, or the For loop's stop
    cQuickOperand b;                  // the second operand, or the For loop's step
    int32_t op = 0;                   // the operator's token kind; 0 for a lone operand
    cScriptValue constants[2];        // number literals among the operands (a For loop's step of 1 when it has none)
    cScriptLine* loopStart = nullptr; // a For loop's first body line
    // A call's function and its arguments, literals among them held in argumentConstants.
    static constexpr int32_t kMaxArguments = 4;
    cScriptFunction* function = nullptr;
    int32_t argumentCount = 0;
    cQuickOperand arguments[kMaxArguments];
    cScriptValue argumentConstants[kMaxArguments];
};

// A For or While loop whose body holds only lines of number operations (assignments of one operand, of two operands
// and an operator, or of a longer expression of operands, signs, abs and those operators, where an operand may be an
// array element; calls of a function that only returns such an operation on its parameters; If and Else blocks of
// such lines under a condition of such an expression) runs in a register form once its first round has run: the
// variables it uses are read into registers, the lines run without the statement loop, and the registers are written
// back when it ends. Any line that the form cannot finish as the statement loop would (a text, an absent element, a
// failing operator, the step count reaching a look at the user break) is handed to the statement loop, with every
// variable as it stands.
struct cFusedOperand {
    int32_t reg = 0;               // the register, or the register of the element's index
    cScriptArray* array = nullptr; // the array of an element
};
// One step of a longer number expression in the register form, in postfix order: a register's number pushed, the
// element of an array whose index the top value holds, or an operator on the top values or on the top value and a
// register.
enum eFusedCode : int32_t {
    kCodePush,    // a register's number
    kCodeElement, // the element the top value indexes
    kCodeNegate,  // the minus sign
    kCodeAbs,     // abs
    kCodeUnary,   // a number function without side effects (sqr, sin, log ...), by its token kind
    kCodeAdd,     // the value below the top and the top
    kCodeSubtract,
    kCodeMultiply,
    kCodeDivide,
    kCodeOther,       // any other operator of the form, by its token kind
    kCodeAddRegister, // the top and a register
    kCodeSubtractRegister,
    kCodeMultiplyRegister,
    kCodeDivideRegister,
    kCodeOtherRegister,
    kCodePushElement, // the element a register indexes, pushed
    // The comparisons of the top and a register.
    kCodeLessRegister,
    kCodeGreaterRegister,
    kCodeLessEqualRegister,
    kCodeGreaterEqualRegister,
};
struct cFusedStep {
    int32_t code = kCodePush;
    int32_t kind = 0; // the operator's token kind
    int32_t reg = 0;
    cScriptArray* array = nullptr;
};
// The steps of a longer expression in three-address form: each operation reads one or two places and writes one, a
// place being a register of the loop or, past them, a scratch place for a value between operations (the place of
// its depth on the steps' stack). One dispatch per operator, where the steps take one per operand as well.
enum eFusedOpCode : int32_t {
    kOpAdd,
    kOpSubtract,
    kOpMultiply,
    kOpDivide, // fails on a zero divisor, as BinaryNumber does
    kOpLess,
    kOpGreater,
    kOpLessEqual,
    kOpGreaterEqual,
    kOpEqual,
    kOpNotEqual,
    kOpAnd,
    kOpOr,
    kOpOther, // any other operator, by its token kind through BinaryNumber
    kOpNegate,
    kOpAbs,
    kOpUnary,   // a number function, by its token kind
    kOpElement, // the element of array that place a indexes
};
// An operation's code is its eFusedOpCode times 3, plus 1 when its place a is the one the operation before wrote
// or 2 when its place b is: that value is read where it was made instead of through memory (a chain of operations
// would wait for a store and a load at every one).
struct cFusedOp {
    int32_t code = kOpAdd;
    int32_t kind = 0; // the token kind of kOpOther and kOpUnary
    int32_t dst = 0;
    int32_t a = 0;
    int32_t b = 0;
    cScriptArray* array = nullptr;
};
struct cFusedLine {
    // op of a line that does nothing but count (an empty line, the End of an If), of a line whose value is a longer
    // expression computed by its steps, of an If whose condition the steps compute (a zero goes on at jump), and of
    // an Else reached at the end of its If's lines (it goes on at jump).
    static constexpr int32_t kNothing = -1;
    static constexpr int32_t kExpression = -2;
    static constexpr int32_t kIf = -3;
    static constexpr int32_t kElse = -4;
    // The For line of a loop nested in the form (target: its variable, a: its stop, b: its step, the steps: its
    // start; past its End at jump when not entered), and that loop's End (back to its first line at jump).
    static constexpr int32_t kForStart = -5;
    static constexpr int32_t kForEnd = -6;
    // Values a line's steps may hold at once.
    static constexpr int32_t kMaxDepth = 16;
    cScriptLine* line = nullptr; // where the statement loop takes over
    int32_t steps = 1;           // statements the line counts: a call also counts its Function and Return lines
    // The operator's token kind, 0 for a lone operand, or one of the kinds above.
    int32_t op = 0;
    // The commonest assignments, which the form runs by a path of their own (see eFusedMove).
    int32_t move = 0;
    // The path a round takes the line by in a loop with branches: move, or one of the kinds of eFusedPath.
    int32_t path = 0;
    // The index of the line an If or an Else goes on at: the count of lines for the loop's End, one more for the
    // line after it (a While's condition).
    size_t jump = 0;
    bool wholeReturn = false; // a call: the result takes the whole-number form of its Return
    // A nested loop's For line whose loop is one line e[i] = x (see kIdiomFillValue).
    bool fillValue = false;
    // The operations of ops (below).
    int16_t opCount = 0;
    // A nested loop's For line whose loop is one line v = v op y (see kIdiomAccumulateExpression): the operator, and
    // the steps of y; the form runs that loop by a loop of its own.
    int32_t accumulateOperator = 0;
    std::vector<cFusedStep> accumulated;
    cFusedOperand a;
    cFusedOperand b;
    cFusedOperand target;
    std::vector<cFusedStep> expression; // the steps of kExpression
    // An If's condition of a register or an element alone (1), or compared with a register (2), which the form reads
    // without the loop over its steps; 0 for any other.
    int32_t quickCondition = 0;
    // The statements of the End of an If (or an empty line) right after an assignment line, which the line counts
    // as well (its steps include them) and goes past (it goes on advance lines further). The End still runs as a
    // line of its own when the next look at the step limit falls within the count.
    int32_t passed = 0;
    int32_t advance = 1;
    // The place that holds the value of the expression's steps in three-address form, and their operations, kept
    // by the loop (the line stays as large as it was without them: a line's place in the loop is found by one
    // multiplication); -1 and none while they have none.
    int32_t result = -1;
    const cFusedOp* ops = nullptr;
};
// Assignment lines of one operand (or of two registers and +, - or *), by where they read and store, in a For loop
// whose lines never assign its variable.
enum eFusedMove : int32_t {
    kMoveAny = 0,          // any other line, by the general path
    kMoveRegisters,        // a register from a register, or from two and +, - or *
    kMoveFromElement,      // a register from an element
    kMoveToElement,        // an element from a register
    kMoveElementToElement, // an element from an element
};
// The lines other than assignments, by the path a round in a loop with branches takes them (beside eFusedMove).
enum eFusedPath : int32_t {
    kPathForStart = kMoveElementToElement + 1, // a nested loop's For line
    kPathForEnd,                               // a nested loop's End
    kPathBranch,                               // an If, an Else, or a line that only counts
    // An If whose condition is a register or an element compared with a register (quickCondition 2), by the
    // comparison: <, >, <= and >=, in the order of their steps' codes.
    kPathIfLess,
    kPathIfGreater,
    kPathIfLessEqual,
    kPathIfGreaterEqual,
};
// Where a register is read from when the form starts, and written back to when it ends.
struct cFusedRegister {
    cScriptValue* global = nullptr; // a global's value
    int32_t slot = -1;              // or a local slot
    double constant = 0.0;          // or else a number literal
    // Every line that reads the variable runs after a line that assigns it, on every way through a round: the
    // variable may hold a text when the form starts (a local not yet assigned), and keeps it unless a line assigns
    // it a number.
    bool assignedFirst = false;
};
// Loops of one line of the commonest kinds run by a loop of their own, which holds the loop variable and the
// variable the line assigns in the processor's registers (a chain of operations through memory waits for a store
// and a load at every step): v = v op x, where x is the loop variable, a value the loop does not change or the
// element the loop variable indexes; e[i] = i op x, where i is the loop variable and x a value the loop does not
// change; e[i] = x; and v = v op y, y a longer expression that does not read v.
enum eFusedIdiom : int32_t {
    kIdiomNone = 0,
    kIdiomAccumulate,
    kIdiomFill,
    kIdiomFillValue,            // e[i] = x, x a value the loop does not change
    kIdiomAccumulateExpression, // v = v op (a longer expression that does not read v)
};
struct cFusedLoop {
    static constexpr int32_t kMaxRegisters = 32;
    // The registers and, past them, the scratch places of the three-address form (see cFusedOp).
    static constexpr int32_t kMaxPlaces = kMaxRegisters + cFusedLine::kMaxDepth + 1;
    std::vector<cFusedLine> lines;
    std::vector<cFusedRegister> registers;
    int32_t counter = 0; // the For loop's variable, stop and step
    int32_t stop = 0;
    int32_t step = 0;
    int32_t steps = 0;      // statements of one round, the End line included
    bool calls = false;     // a line calls a function: the call depth must allow one more
    bool branches = false;  // the body holds If or Else lines
    bool whileLoop = false; // a While loop: its first line is the While, its End goes back to it
    // The longest name an element of the loop may have (its array's name, ".", ten digits): every element name
    // built by the statement loop must fit the text limit.
    size_t elementNameLength = 0;
    // Rounds the statement loop runs before the form is tried again, after a variable held a text at its start.
    static constexpr int32_t kWaitRounds = 64;
    mutable int32_t waitRounds = 0;
    bool Waiting() const { return waitRounds > 0 && waitRounds-- > 0; }
    int32_t idiom = kIdiomNone;
    // A For loop whose stop is an expression of the form, computed at every End; its End has no quick form.
    bool computedStop = false;
    // A computed stop of registers that no line of the loop assigns, and of no element: its value stays the same over
    // the rounds of one run of the form, which compute it once.
    bool stopUnchanged = false;
    // A For loop whose lines never assign its variable: the variable steps on in a register of the processor.
    bool counterKept = false;
    // A For loop whose step is a register of its own that no line assigns: the step stays the same over the rounds.
    bool stepKept = false;
    // A line of the loop takes a path of its own (see eFusedMove).
    bool moves = false;
    // The expression that kIdiomAccumulateExpression adds to, subtracts from or multiplies by its variable, and the
    // operator.
    cFusedLine accumulated;
    int32_t accumulateOperator = 0;
    cFusedLine stopLine;
    // The operations of every line's three-address form, one line's after the other's.
    std::vector<cFusedOp> ops;
    cScriptLine* loopStart = nullptr;
    cScriptLine* end = nullptr;
};

// The body form of a user function: its lines as a flat list of operations whose expressions run as steps on a
// small stack of numbers, with the function's locals read and written in its frame and calls of functions that have
// a body form made directly. Every line counts as the statement loop counts it. A line that meets what the form
// cannot finish as the token walk would (a variable holding a text, an absent element, a call that returns a text)
// goes to the statement loop: before anything has changed, the statement loop runs the rest of the call from that
// line; once a call of the line has run, the token walk takes the line's expression over from that token.
enum eBodyCode : int32_t {
    kBodyNumber,        // a number literal
    kBodyLocal,         // a local's number
    kBodyGlobal,        // a global's number (never left on the stack across a call)
    kBodyElement,       // the number of the element the top value indexes (never left across a call)
    kBodyLocalTarget,   // the local an assignment stores into
    kBodyGlobalTarget,  // the global an assignment stores into
    kBodyElementTarget, // the element the top value indexes, made when absent, that an assignment stores into
    kBodyAdd,
    kBodySubtract,
    kBodyMultiply,
    kBodyLess,
    kBodyBinary, // any other number operator, by its token kind
    // The same operators with their right operand, a number literal or a local, in the step (the step's token and
    // argument counter are then the operand's).
    kBodyAddNumber,
    kBodySubtractNumber,
    kBodyMultiplyNumber,
    kBodyLessNumber,
    kBodyBinaryNumber,
    kBodyAddLocal,
    kBodySubtractLocal,
    kBodyMultiplyLocal,
    kBodyLessLocal,
    kBodyBinaryLocal,
    // A local's number and a number literal under the same operators, pushed (the step's token and argument counter
    // are the local's).
    kBodyLocalAddNumber,
    kBodyLocalSubtractNumber,
    kBodyLocalMultiplyNumber,
    kBodyLocalLessNumber,
    kBodyLocalBinaryNumber,
    kBodyUnary, // a sign, abs or a number function without side effects, by its token kind
    kBodyCall,
    kBodyAssign,
    kBodyDone, // the last step of every expression: its value is the top one
};
struct cBodyStep {
    int32_t code = kBodyNumber;
    int32_t kind = 0;      // an operator's token kind
    int32_t slot = 0;      // a local
    int32_t token = 0;     // the token the step runs, where the token walk takes over
    int32_t arguments = 0; // the token walk's argument counter before that token
    double number = 0.0;
    cScriptValue* global = nullptr;
    cScriptArray* array = nullptr;
    cScriptFunction* function = nullptr;
};
// The commonest expressions of a body, run without the steps: a lone operand, two operands and a number operator,
// and either of them assigned to a local or a global. An operand is a local, a global or a number literal; one that
// holds a text leaves the expression to its steps, with nothing changed.
enum eBodyQuick : int32_t {
    kBodyQuickNone,
    kBodyQuickOperand,
    kBodyQuickAdd,
    kBodyQuickSubtract,
    kBodyQuickMultiply,
    kBodyQuickLess,
    kBodyQuickLessEqual,
    kBodyQuickGreater,
    kBodyQuickGreaterEqual,
    kBodyQuickEqual,
    kBodyQuickNotEqual,
    kBodyQuickBinary, // any other number operator, by its token kind
};
struct cBodyOperand {
    const cScriptValue* global = nullptr; // a global's value, or else the local slot or the number
    int32_t slot = -1;                    // a local slot, or -1 for the number
    double number = 0.0;
};
struct cBodyExpression {
    const cScriptExpression* tokens = nullptr; // the expression the token walk takes over
    std::vector<cBodyStep> steps;
    bool elements = false; // reads or assigns elements: their names must fit the text limit
    int32_t quick = kBodyQuickNone;
    int32_t quickOperator = 0; // the operator's token kind
    cBodyOperand quickA;
    cBodyOperand quickB;
    bool quickAssigns = false; // the value is assigned to quickTarget, or else to the local quickSlot
    cScriptValue* quickTarget = nullptr;
    int32_t quickSlot = -1;
};
enum eBodyOperation : int32_t {
    kBodyNext,       // a line that does nothing but count (Empty, Local, the End of an If)
    kBodyIf,         // the condition; zero goes on at jump (an If) or past the loop (a While)
    kBodyElse,       // reached at the end of the If's lines: goes on at jump
    kBodyFor,        // start, stop and step; not entered: goes on at jump
    kBodyForEnd,     // the For loop's variable steps on; again: goes on at jump
    kBodyWhileEnd,   // back to the While at jump
    kBodyExpression, // evaluated for its effects
    kBodyReturn,     // one word, its number returned
    kBodyExit,       // the function returns (an Exit, its End)
    // An If or While whose condition compares a local with a local or a number literal, by its operator (in the
    // order of kBodyQuickLess on): the two numbers read and compared where the condition's value would be made.
    // A local holding a text takes the condition as kBodyIf does.
    kBodyIfLess,
    kBodyIfLessEqual,
    kBodyIfGreater,
    kBodyIfGreaterEqual,
    kBodyIfEqual,
    kBodyIfNotEqual,
    kBodyReturnLocal, // a Return of one local, its number returned; a local holding a text runs as kBodyReturn
};
struct cBodyOperation {
    int32_t code = kBodyNext;
    int32_t jump = 0;
    cScriptLine* line = nullptr;
    cBodyExpression value; // the condition, the expression, the Return's word or the For's start
    cBodyExpression stop;  // a For's stop and step (the step is absent when it has none)
    cBodyExpression step;
    bool hasStep = false;
    cScriptValue* variable = nullptr; // a For's variable: a global, or else the local slot
    int32_t variableSlot = -1;
};
struct cBodyForm {
    std::vector<cBodyOperation> operations; // the body's lines in order, the function's End last
    bool plain = false;                     // no line is a loop's, no expression reads or assigns an element
};

struct cScriptLine {
    std::u16string fileName;
    std::u16string textAsRead;
    int32_t lineNumber = 0;
    int32_t formIndex = -1; // the line's place in its function's body form
    std::u16string statement;
    int32_t kind = kKindNone;
    int32_t runKind = 0; // a quick form, or 0 when the line runs by its kind
    cQuickForm quick;
    std::u16string commandName;
    std::vector<cScriptExpression> expressions;
    cScriptFunction* function = nullptr;
    cScriptLine* partner = nullptr;
    std::unique_ptr<cFusedLoop> fused; // an End of a For loop that runs in the register form
    cScriptLine* previous = nullptr;
    cScriptLine* next = nullptr;
};

struct cScriptFunction {
    std::u16string name;
    int32_t parameterCount = 0;
    cScriptLine* line = nullptr;
    std::vector<std::u16string> slotNames;
    size_t frameSlots = 1;           // the slots of a call's frame: one per slot name, and at least one (the result)
    std::unique_ptr<cBodyForm> form; // the body form, when every line of the body has one
};

typedef std::vector<cScriptValue> cScriptFrame;

inline cScriptValue& QuickValue(const cQuickOperand& operand, cScriptFrame& frame) {
    return operand.fixed ? *operand.fixed : frame[size_t(operand.slot)];
}

// One entry of the evaluation stack: a value, or a reference to a local slot or a global.
struct cStackEntry {
    int32_t kind = kTokNumber; // kTokNumber, kTokString, kTokLocal or kTokGlobal
    double number = 0.0;
    int32_t slot = 0;
    cScriptValue* global = nullptr;
    std::u16string text;
};

// The evaluation stack. Entries above the top stay constructed and are reused, so that pushing a value costs no
// construction and a text pushed again keeps its storage; a pushed entry holds stale fields until the caller sets
// its kind and the fields that kind uses.
class cScriptStack {
public:
    size_t size() const { return mTop; }
    cStackEntry& back() { return mEntries[mTop - 1]; }
    cStackEntry& operator[](size_t i) { return mEntries[i]; }
    void pop_back() { --mTop; }
    // Only ever shrinks.
    void resize(size_t n) { mTop = n < mTop ? n : mTop; }
    cStackEntry& emplace_back() {
        if (mTop == mEntries.size()) {
            Grow();
        }
        return mEntries[mTop++];
    }
    void push_back(cStackEntry&& entry) { emplace_back() = std::move(entry); }

private:
    [[gnu::noinline]] void Grow() { mEntries.resize(mEntries.empty() ? 64 : mEntries.size() * 2); }

    std::vector<cStackEntry> mEntries;
    size_t mTop = 0;
};

class cScriptProgram {
public:
    // Loads the script (reads, classifies, defines functions, compiles and links); loadFailed stays 1 when a step
    // failed, its messages shown already.
    explicit cScriptProgram(const std::u16string& path);
    ~cScriptProgram();
    cScriptProgram(const cScriptProgram&) = delete;
    cScriptProgram& operator=(const cScriptProgram&) = delete;

    cScriptLine* AppendLine();

    std::u16string directory;
    std::u16string fileName;
    std::vector<std::u16string> includedNames;
    cScriptLine* first = nullptr;
    cScriptLine* last = nullptr;
    std::vector<std::unique_ptr<cScriptLine>> lineStore; // owns the lines, also when a load step throws
    std::vector<std::unique_ptr<cScriptFunction>> functions;
    cScriptLine* mainEnd = nullptr;
    cScriptLine* mainStart = nullptr;
    int32_t loadFailed = 1;
    bool userBreak = false;

    // Run state.
    int32_t includeDepth = 0;
    int32_t callDepth = 0;
    int64_t steps = 0;
    int64_t nextStepCheck = 0; // the step count at which the step limit or the clock must be looked at
    int64_t nextClockLook = 0; // the step count from which the clock is looked at
    int64_t lastBreakPoll = 0;
    cScriptLine* formFailed = nullptr;                 // the line where the run of a function's body form failed
    std::vector<std::unique_ptr<cScriptFrame>> frames; // the frame of each call depth, kept for the next call there
    cScriptStack stack;                                // the evaluation stack, shared by nested evaluations
    std::vector<char16_t> commandOutput;               // the dispatcher's answer buffer, made at the first command
    std::u16string keyScratch;                         // the text of an element's key, as it is looked up
    cScriptValue* resultVariable = nullptr;            // "result", where command answers land (globals never move)
    // Last, so that the run state read at every statement sits close to the lines and the functions.
    cScriptGlobals globals;
};

// --- loader ---
std::u16string ToU16(const cWString& text);
cWString ToWString(const std::u16string& text);
void AddMessage(const std::u16string& text);
// The report of a failing line: file name, "LINE <n>", the general message and the line as read.
std::u16string LineReport(const cScriptLine& line, const char16_t* generalMessage);
// Splits a script path: quotes dropped, "\" made "/", folder (with its separator) and name. False for an empty path.
bool SplitScriptPath(std::u16string path, std::u16string& directory, std::u16string& name);
// Appends to a text, failing like an exhausted allocation beyond the text limit.
void AppendBounded(std::u16string& target, const char16_t* text, size_t length);
inline void AppendBounded(std::u16string& target, const std::u16string& text) {
    AppendBounded(target, text.data(), text.size());
}
[[noreturn]] void TextTooLong();

// --- statements ---
cScriptLine* ClassifyScriptLines(cScriptProgram& program);
cScriptLine* CompileScriptLines(cScriptProgram& program);
cScriptLine* LinkScriptBlocks(cScriptProgram& program);
cScriptLine* FindMainProgram(cScriptProgram& program);
cScriptLine* CheckUnmatchedEnds(cScriptProgram& program);
// Gives the lines of the commonest shapes their quick forms; never fails.
cScriptLine* PrepareQuickForms(cScriptProgram& program);
// Quick forms, the number forms of expressions, the register form of loops and the finding of elements by index
// are on unless switched off; off, the interpreter runs every line by its tokens (tests compare the two).
bool QuickFormsEnabled();
void SetScriptQuickForms(bool enabled);
// The register form of a For loop whose End has its quick form, when its body allows one.
void PrepareFusedLoop(cScriptLine& end);
// Runs rounds of a fused loop after its End went back to the first body line, or from its For line (firstRound);
// the line where the statement loop goes on. A variable holding a text at the first round does not make the rounds
// wait (see cFusedLoop::waitRounds): the End tries again after it.
cScriptLine* RunFusedLoop(cScriptProgram& program, cScriptFrame& frame, const cFusedLoop& loop,
                          bool firstRound = false);
// False when the run stopped on an error (a user break is no error).
bool RunScriptProgram(cScriptProgram& program, const std::u16string& arguments);
// The step count reached the next look at the step limit or the clock: true when the run must stop there.
[[gnu::noinline]] bool CheckStepsSlowly(cScriptProgram& program, const cScriptLimits& limits);
cScriptLine* ExecuteStatements(cScriptProgram& program, cScriptFrame& frame, cScriptLine* firstLine);
// Runs a user function from its Function line; the failing line, or null when it returned.
cScriptLine* ExecuteFunction(cScriptProgram& program, cScriptFrame& frame, cScriptLine* functionLine);
bool IsScriptSpace(char16_t c);
bool IsScriptLetter(char16_t c);
// Words of a statement text, split at white space outside single and double quotes.
std::vector<std::u16string> SplitScriptWords(const std::u16string& text);
std::u16string StripBlanksOutsideQuotes(const std::u16string& text);

// --- expressions ---

// Compiles one expression text (already lower-cased outside quotes); messages go to the message list.
bool CompileExpression(const std::u16string& text, const cScriptFunction* function, cScriptProgram& program,
                       cScriptExpression& out);
// Evaluates into result; false on failure.
bool EvaluateExpression(cScriptProgram& program, const cScriptExpression& expression, cScriptFrame& frame,
                        cStackEntry& result);
// Runs an expression's pure form (which it must have): kNumericDone with its value (for an assignment, the number
// assigned), kNumericFailed, or kNumericFallBack when the expression must be evaluated another way (nothing changed).
int32_t RunPureForm(const cScriptExpression& expression, cScriptFrame& frame, int32_t maxTextLength, double& number);
// Evaluates as a number (a condition, a loop bound); false on failure.
bool EvaluateToNumber(cScriptProgram& program, const cScriptExpression& expression, cScriptFrame& frame,
                      double& number);
// Evaluates to a number (a value or a variable holding one) or else to the text the value converts to.
enum { kValueFailed, kValueNumber, kValueText };
int32_t EvaluateNumberOrText(cScriptProgram& program, const cScriptExpression& expression, cScriptFrame& frame,
                             double& number, std::u16string& text);
// Evaluates for the side effects only (an expression statement).
bool EvaluateForEffect(cScriptProgram& program, const cScriptExpression& expression, cScriptFrame& frame);
// A numbers-only expression's value without the value stack. kNumericDone with the number, kNumericFailed when the
// evaluation fails, kNumericFallBack when the value stack must evaluate it (a variable holds a text).
enum { kNumericDone, kNumericFailed, kNumericFallBack };
int32_t EvaluateNumericTokens(const cScriptExpression& expression, const cScriptFrame& frame, double& number);
// The left operand to the power of the right one, as "**" computes it; false for a negative or undefined exponent.
bool PowerNumber(double base, double exponent, double& result);
// A one-argument number function or a sign on a number (rnd draws from the run's generator).
double UnaryNumber(int32_t kind, double x);
// A two-operand number operator; false when it fails (division by zero, a negative power). Inline: every evaluator
// runs it on its hottest path.
[[gnu::always_inline]] inline bool BinaryNumber(int32_t kind, double a, double b, double& result) {
    // The commonest operators before the others (the codes are far apart: the switch below tests them in turn).
    if (kind == kTokAdd) {
        result = a + b;
        return true;
    }
    if (kind == kTokSubtract) {
        result = a - b;
        return true;
    }
    switch (kind) {
    case kTokPower:
        return PowerNumber(a, b, result);
    case kTokMultiply:
        result = a * b;
        return true;
    case kTokDivide:
        if (b == 0.0) {
            return false;
        }
        result = a / b;
        return true;
    case kTokAdd:
        result = a + b;
        return true;
    case kTokSubtract:
        result = a - b;
        return true;
    case kTokGreater:
        result = a > b ? 1.0 : 0.0;
        return true;
    case kTokLess:
        result = a < b ? 1.0 : 0.0;
        return true;
    case kTokLessEqual:
        result = a <= b ? 1.0 : 0.0;
        return true;
    case kTokGreaterEqual:
        result = a >= b ? 1.0 : 0.0;
        return true;
    case kTokEqual:
        result = a == b ? 1.0 : 0.0;
        return true;
    case kTokNotEqual:
        result = a != b ? 1.0 : 0.0;
        return true;
    case kTokAnd:
        result = a != 0.0 && b != 0.0 ? 1.0 : 0.0;
        return true;
    case kTokOr:
        result = a != 0.0 || b != 0.0 ? 1.0 : 0.0;
        return true;
    case kTokPow:
        result = std::pow(a, b);
        return true;
    default:
        return false;
    }
}

// The number an operand token (literal or variable) holds; false for a variable that holds a text.
[[gnu::always_inline]] inline bool OperandNumber(const cScriptToken& token, const cScriptFrame& frame, double& number) {
    if (token.kind == kTokNumber) {
        number = token.number;
        return true;
    }
    const cScriptValue& value = token.kind == kTokGlobal ? *token.global : frame[size_t(token.slot)];
    number = value.number;
    return !value.isText;
}

// A numbers-only expression's value: the common shapes here, every other form by its tokens.
[[gnu::always_inline]] inline int32_t EvaluateNumeric(const cScriptExpression& expression, const cScriptFrame& frame,
                                                      double& number) {
    const cScriptToken* tokens = expression.data() + (expression.numericForm == kNumericAssign ? 1 : 0);
    switch (expression.shape) {
    case kShapeOperand:
        return OperandNumber(tokens[0], frame, number) ? kNumericDone : kNumericFallBack;
    case kShapeBinary: {
        double a;
        double b;
        if (!OperandNumber(tokens[0], frame, a) || !OperandNumber(tokens[1], frame, b)) {
            return kNumericFallBack;
        }
        return BinaryNumber(tokens[2].kind, a, b, number) ? kNumericDone : kNumericFailed;
    }
    default:
        return EvaluateNumericTokens(expression, frame, number);
    }
}
bool TokenToNumber(const cStackEntry& entry, const cScriptFrame& frame, double& number);
void TokenToText(const cStackEntry& entry, const cScriptFrame& frame, std::u16string& text);
void FormatScriptNumber(double number, std::u16string& text);
bool ParseWholeNumber(const std::u16string& text, double& number);
// Stores a value into a variable: a number when it converts as a whole, else its text.
void StoreConverted(cScriptValue& target, const cStackEntry& entry, const cScriptFrame& frame);
// Appends to a variable's text in place and stores the result as a number when it now reads as one, as the
// assignment of the concatenated text would.
void AppendToVariableText(cScriptValue& target, const std::u16string& fragment);
// The same for the operands of a kShapeAppendChain expression, appended in turn.
void AppendChainToVariableText(cScriptValue& target, const cScriptExpression& expression, const cScriptFrame& frame);
// The value a variable reference refers to.
cScriptValue& ReferencedValue(const cStackEntry& entry, cScriptFrame& frame);

// A value of the compiled form: a number, or a variable (a global, a local slot or an element) read when an
// operator takes it, as the token walk reads it.
struct cCompiledValue {
    double number;
    cScriptValue* variable;
};
// The compiled form's values go onto the value stack (then a text result of a call), and the token walk goes on
// from the token given with the argument counter given; false when it fails. The expression's value is then on top
// of the value stack, above the values it had.
bool ContinueByTokens(cScriptProgram& program, const cScriptExpression& expression, cScriptFrame& frame,
                      const cCompiledValue* values, int32_t count, size_t token, int32_t arguments,
                      cScriptValue* textResult);

// --- body forms ---
// Gives every user function whose lines all have one its body form; never fails.
void PrepareBodyForms(cScriptProgram& program);
// Runs a function's body form in the call's frame (the Function line counted first): the failing line, or null when
// the function returned.
cScriptLine* RunBodyForm(cScriptProgram& program, cScriptFrame& frame, const cScriptFunction& function);
// A Return's number stored in slot 0 as the Return stores it: its whole-number form, or else its text.
void StoreReturnedNumber(cScriptFrame& frame, double number, const cScriptLimits& limits);
// A Return's value as the token walk left it on top of the value stack, stored in slot 0; the entry is removed.
void StoreReturnedEntry(cScriptProgram& program, cScriptFrame& frame, const cScriptLimits& limits);

// --- variables and functions ---
cScriptLine* DefineScriptFunctions(cScriptProgram& program);
bool ResolveArrayElement(cScriptProgram& program, cScriptStack& stack, size_t base, int32_t& argumentCount,
                         const cScriptToken& token, cScriptFrame& frame);
bool CallUserFunction(cScriptProgram& program, cScriptStack& stack, size_t base, const cScriptToken& token,
                      cScriptFrame& frame);
// The frame for a call at the current depth, its slots emptied: at once when the depth has a frame of the right size
// (the common case of a function called again), else made or resized.
cScriptFrame& TakeFrameSlowly(cScriptProgram& program, const cScriptFunction& function, int32_t callDepth);
// The depth given is the caller's call depth: the program's, or the one a body form holds in a register. A caller that
// stores a number into each of the first `assigned` slots at once (SetNumber) may leave them as they are here.
[[gnu::always_inline]] inline cScriptFrame& TakeFrame(cScriptProgram& program, const cScriptFunction& function,
                                                      int32_t callDepth, size_t assigned = 0) {
    const size_t depth = size_t(callDepth);
    if (depth < program.frames.size()) {
        cScriptFrame& frame = *program.frames[depth];
        if (frame.size() == function.frameSlots) {
            for (size_t k = assigned; k < frame.size(); ++k) {
                frame[k].ClearText();
                frame[k].isText = true;
            }
            return frame;
        }
    }
    return TakeFrameSlowly(program, function, callDepth);
}
[[gnu::always_inline]] inline cScriptFrame& TakeFrame(cScriptProgram& program, const cScriptFunction& function) {
    return TakeFrame(program, function, program.callDepth);
}

} // namespace nTolvex
