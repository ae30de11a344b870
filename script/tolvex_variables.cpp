// Tolvex variables: the globals table, array elements, user functions and their calls.
#include <sys/mman.h>

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/wide_text.h"
#include "script/internal/tolvex_tokens.h"
#include "script/tolvex.h"
#include "script/tolvex_program.h"

namespace nTolvex {
namespace {

bool IsNameStart(char16_t c) {
    return IsScriptLetter(c) || c == u'_';
}

size_t NameEnd(const std::u16string& text, size_t i) {
    while (i < text.size() && IsNameChar(text[i])) {
        ++i;
    }
    return i;
}

bool Contains(const std::vector<std::u16string>& names, const std::u16string& name) {
    for (const std::u16string& known : names) {
        if (known == name) {
            return true;
        }
    }
    return false;
}

// Reads "name", "name()" or "name(a,b)" (blanks removed); false after its message.
bool ReadFunctionHeader(const std::u16string& header, cScriptFunction& function) {
    if (header.empty() || !IsNameStart(header[0])) {
        AddMessage(u"ERROR: illegal function name.");
        return false;
    }
    size_t i = NameEnd(header, 0);
    function.name = header.substr(0, i);
    if (i == header.size()) {
        return true;
    }
    if (header[i] != u'(') {
        AddMessage(u"ERROR: missing parenthesis around function parameters.");
        return false;
    }
    ++i;
    if (header.compare(i, std::u16string::npos, u")") == 0) {
        return true;
    }
    for (;;) {
        if (i >= header.size() || !IsNameStart(header[i])) {
            AddMessage(u"ERROR: illegal name of function parameter.");
            return false;
        }
        const size_t end = NameEnd(header, i);
        std::u16string name = header.substr(i, end - i);
        if (Contains(function.slotNames, name)) {
            AddMessage(u"ERROR: two names of parameters identical.");
            return false;
        }
        function.slotNames.push_back(std::move(name));
        function.frameSlots = function.slotNames.size();
        i = end;
        if (i < header.size() && header[i] == u',') {
            ++i;
            continue;
        }
        if (i + 1 == header.size() && header[i] == u')') {
            break;
        }
        AddMessage(u"ERROR: missing comma between Function parameters.");
        return false;
    }
    function.parameterCount = int32_t(function.slotNames.size());
    return true;
}

// Declares the names of a Local line as slots of the function.
bool DeclareLocals(const std::u16string& text, cScriptFunction& function) {
    size_t i = 0;
    while (i < text.size() && IsScriptSpace(text[i])) {
        ++i;
    }
    if (i == text.size()) {
        AddMessage(u"ERROR: missing parameters after LOCAL.");
        return false;
    }
    while (i < text.size()) {
        if (!IsNameStart(text[i])) {
            AddMessage(u"ERROR: illegal name of local variable.");
            return false;
        }
        const size_t end = NameEnd(text, i);
        if (end < text.size() && !IsScriptSpace(text[end])) {
            AddMessage(u"ERROR: missing spaces between local variables.");
            return false;
        }
        std::u16string name = text.substr(i, end - i);
        if (Contains(function.slotNames, name)) {
            AddMessage(u"ERROR: multiple declaration of local variable.");
            return false;
        }
        function.slotNames.push_back(std::move(name));
        function.frameSlots = function.slotNames.size();
        i = end;
        while (i < text.size() && IsScriptSpace(text[i])) {
            ++i;
        }
    }
    return true;
}

// A text result moves onto the stack.
[[gnu::noinline]] void PushResult(cScriptStack& stack, cScriptValue& value) {
    cStackEntry& result = stack.emplace_back();
    result.kind = kTokString;
    result.text = std::move(value.Text());
}

// A variable that holds a number, and its number.
bool IsNumberVariable(const cStackEntry& entry, const cScriptFrame& frame, double& number) {
    if (entry.kind != kTokLocal && entry.kind != kTokGlobal) {
        return false;
    }
    const cScriptValue& value = entry.kind == kTokLocal ? frame[size_t(entry.slot)] : *entry.global;
    number = value.number;
    return !value.isText;
}

} // namespace

namespace {

// The index of an element name: the units after its last "." when they are a whole index as numbers print it.
bool ElementNameIndex(const std::u16string& name, size_t& dot, uint32_t& index) {
    dot = name.rfind(u'.');
    if (dot == std::u16string::npos) {
        return false;
    }
    const size_t first = dot + 1;
    const size_t length = name.size() - first;
    if (length == 0 || length > 10 || (name[first] == u'0' && length > 1)) {
        return false;
    }
    uint64_t value = 0;
    for (size_t i = first; i < name.size(); ++i) {
        if (name[i] < u'0' || name[i] > u'9') {
            return false;
        }
        value = value * 10 + uint64_t(name[i] - u'0');
    }
    if (value > 2147483646u) {
        return false;
    }
    index = uint32_t(value);
    return true;
}

void AppendIndex(std::u16string& text, uint32_t index) {
    char16_t digits[10];
    size_t n = 0;
    do {
        digits[n++] = char16_t(u'0' + index % 10);
        index /= 10;
    } while (index != 0);
    while (n > 0) {
        text += digits[--n];
    }
}

} // namespace

int32_t HashScriptName(const std::u16string& name) {
    uint32_t h = 0;
    for (char16_t u : name) {
        const uint32_t sign = (h & 0x80000000u) ? 0xFFFFFFFFu : 0u;
        h = ((h << 1) | sign) + u;
    }
    return int32_t(h);
}

namespace {

// Element values come in blocks of this many. The blocks of a program that ends are kept (up to a bound) for the
// next one on the same thread: a script that fills a large array again and again, or a script run again, then
// finds its memory ready instead of having the system hand out and clear fresh pages for every element.
constexpr size_t kBlockValues = 4096;
constexpr size_t kKeptBlocks = 64; // 12 MiB

struct cBlockPool {
    std::vector<void*> blocks;
    ~cBlockPool() {
        for (void* block : blocks) {
            ::operator delete(block);
        }
    }
};

cBlockPool& BlockPool() {
    thread_local cBlockPool pool;
    return pool;
}

void* TakeBlock() {
    cBlockPool& pool = BlockPool();
    if (pool.blocks.empty()) {
        return ::operator new(kBlockValues * sizeof(cScriptValue));
    }
    void* block = pool.blocks.back();
    pool.blocks.pop_back();
    return block;
}

void GiveBlock(void* block) {
    cBlockPool& pool = BlockPool();
    if (pool.blocks.size() < kKeptBlocks) {
        try {
            pool.blocks.push_back(block);
            return;
        } catch (const std::bad_alloc&) {
        }
    }
    ::operator delete(block);
}

// The ranges of addresses that arrays keep their pages in: reserved without memory, which is taken from the
// system as the pages reach it. Like the blocks, the ranges of a program that ends are kept (up to a bound, with
// their memory) for the next one on the same thread. Each array's values start at an offset of its own within the
// first 4 KiB of its range: ranges lie at the same place of their pages, and elements of several arrays read and
// written at one index would otherwise fall on the same lines of the processor's cache and stall its stores.
constexpr size_t kFlatRangePages = size_t(1) << 23; // 2^26 values, 1 GiB of addresses
constexpr size_t kFlatPageBytes = cScriptArray::kPageSize * sizeof(cScriptValue);
constexpr size_t kFlatOffsetBytes = 4096;
constexpr size_t kFlatRangeBytes = kFlatRangePages * kFlatPageBytes + kFlatOffsetBytes;
constexpr size_t kFlatFirstPages = 512; // 64 KiB, the memory taken first
constexpr size_t kFlatRangesPerProgram = 64;
constexpr size_t kKeptRanges = 8;
constexpr size_t kKeptRangeBytes = size_t(32) << 20; // the memory the kept ranges may hold together

struct cFlatRange {
    char* base;
    size_t bytes; // the memory the range holds, from its start
};

struct cRangePool {
    std::vector<cFlatRange> ranges;
    size_t bytes = 0;
    ~cRangePool() {
        for (const cFlatRange& range : ranges) {
            munmap(range.base, kFlatRangeBytes);
        }
    }
};

cRangePool& RangePool() {
    thread_local cRangePool pool;
    return pool;
}

// A range of addresses without memory, or a kept one; base null when the system has none.
cFlatRange TakeRange() {
    cRangePool& pool = RangePool();
    if (!pool.ranges.empty()) {
        const cFlatRange range = pool.ranges.back();
        pool.ranges.pop_back();
        pool.bytes -= range.bytes;
        return range;
    }
    void* base = mmap(nullptr, kFlatRangeBytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (base == MAP_FAILED) {
        return {nullptr, 0};
    }
    return {static_cast<char*>(base), 0};
}

void GiveRange(const cFlatRange& range) {
    cRangePool& pool = RangePool();
    if (pool.ranges.size() < kKeptRanges && pool.bytes + range.bytes <= kKeptRangeBytes) {
        try {
            pool.ranges.push_back(range);
            pool.bytes += range.bytes;
            return;
        } catch (const std::bad_alloc&) {
        }
    }
    munmap(range.base, kFlatRangeBytes);
}

// The range an array's values start in (they start within its first 4 KiB).
char* RangeBase(const cScriptArray& array) {
    return reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(array.flat) & ~uintptr_t(kFlatOffsetBytes - 1));
}
size_t RangeOffset(const cScriptArray& array) {
    return size_t(reinterpret_cast<char*>(array.flat) - RangeBase(array));
}

// True when the page's values lie in the array's range.
bool InRange(const cScriptArray& array, size_t page) {
    return array.flat && page < array.pages.size() && page < kFlatRangePages &&
           array.pages[page].values == array.flat + page * cScriptArray::kPageSize;
}

// True for an index that is an element in the array's range.
bool MadeInRange(const cScriptArray& array, size_t index) {
    const size_t page = index >> cScriptArray::kPageShift;
    return InRange(array, page) && ((array.pages[page].made >> (index & (cScriptArray::kPageSize - 1))) & 1);
}

// The run of elements side by side after a new element of the range at index: a new run, or the run it extends
// (with the elements beyond it that it reaches).
[[gnu::noinline]] void ExtendFlatRun(cScriptArray& array, uint32_t index) {
    if (array.flatCount == 0) {
        array.flatFirst = index;
        array.flatCount = 1;
    } else if (size_t(index) == size_t(array.flatFirst) + array.flatCount) {
        ++array.flatCount;
    } else if (size_t(index) + 1 == array.flatFirst) {
        --array.flatFirst;
        ++array.flatCount;
    } else {
        return;
    }
    while (MadeInRange(array, size_t(array.flatFirst) + array.flatCount)) {
        ++array.flatCount;
    }
    while (array.flatFirst > 0 && MadeInRange(array, array.flatFirst - 1)) {
        --array.flatFirst;
        ++array.flatCount;
    }
}

} // namespace

void cKeyTable::Grow() {
    // Made whole before it replaces the old slots, so that a failing allocation leaves the table as it was.
    std::vector<cSlot> slots(mSlots.empty() ? 16 : mSlots.size() * 2);
    const size_t mask = slots.size() - 1;
    for (cSlot& old : mSlots) {
        if (old.hash == 0) {
            continue;
        }
        size_t i = size_t(old.hash) & mask;
        while (slots[i].hash != 0) {
            i = (i + 1) & mask;
        }
        slots[i].hash = old.hash;
        slots[i].value = old.value;
        slots[i].key = std::move(old.key);
    }
    mSlots = std::move(slots);
}

cScriptValue* cScriptGlobals::PageValues(cScriptArray& array, size_t page) {
    if (!array.flat && mFlatRanges < kFlatRangesPerProgram) {
        // The array's first page: its range, once (an array that gets none keeps its pages in the blocks).
        const cFlatRange range = TakeRange();
        if (range.base) {
            // Offsets 0, 1040, 2080, 3120, 64, 1104 ... bytes: a cache line apart, a quarter of 4 KiB and more.
            const size_t offset = (mFlatRanges * 1040) % kFlatOffsetBytes;
            array.flat = reinterpret_cast<cScriptValue*>(range.base + offset);
            array.flatPages = range.bytes > offset ? (range.bytes - offset) / kFlatPageBytes : 0;
        }
        ++mFlatRanges;
    }
    if (array.flat && page < kFlatRangePages) {
        if (page >= array.flatPages) {
            // The memory up to the page, and as much again: an array filled one index after the other asks seldom.
            const size_t pages = std::min(kFlatRangePages, std::max({kFlatFirstPages, page + 1, array.flatPages * 2}));
            if (mprotect(RangeBase(array), RangeOffset(array) + pages * kFlatPageBytes, PROT_READ | PROT_WRITE) == 0) {
                array.flatPages = pages;
            }
        }
        if (page < array.flatPages) {
            cScriptValue* values = array.flat + page * cScriptArray::kPageSize;
            for (size_t k = 0; k < cScriptArray::kPageSize; ++k) {
                new (values + k) cScriptValue();
            }
            return values;
        }
    }
    return TakeValues(cScriptArray::kPageSize);
}

cScriptGlobals::cScriptGlobals() : mBuckets(kBucketCount, nullptr) {}

cScriptGlobals::~cScriptGlobals() {
    for (cScriptVariable* entry : mBuckets) {
        while (entry) {
            cScriptVariable* next = entry->next;
            delete entry;
            entry = next;
        }
    }
    for (auto& [name, array] : mArrays) {
        if (!array.flat) {
            continue;
        }
        for (size_t page = 0; page < array.pages.size(); ++page) {
            if (InRange(array, page)) {
                for (size_t k = 0; k < cScriptArray::kPageSize; ++k) {
                    array.pages[page].values[k].~cScriptValue();
                }
            }
        }
        GiveRange({RangeBase(array), RangeOffset(array) + array.flatPages * kFlatPageBytes});
    }
    for (size_t b = 0; b < mElementBlocks.size(); ++b) {
        cScriptValue* block = mElementBlocks[b];
        const size_t made = b + 1 == mElementBlocks.size() ? mBlockUsed : kBlockValues;
        for (size_t k = 0; k < made; ++k) {
            block[k].~cScriptValue();
        }
        GiveBlock(block);
    }
}

bool cScriptGlobals::IsElementName(const std::u16string& name) {
    size_t dot;
    uint32_t index;
    return ElementNameIndex(name, dot, index);
}

cScriptValue* cScriptGlobals::Find(const std::u16string& name) const {
    size_t dot;
    uint32_t index;
    if (ElementNameIndex(name, dot, index)) {
        const auto array = mArrays.find(name.substr(0, dot));
        return array == mArrays.end() ? nullptr : Element(array->second, index);
    }
    const auto found = mIndex.find(std::u16string_view(name));
    return found == mIndex.end() ? nullptr : &found->second->value;
}

cScriptArray* cScriptGlobals::Array(const std::u16string& name) {
    const auto found = mArrays.find(name);
    if (found != mArrays.end()) {
        return &found->second;
    }
    cScriptArray& array = mArrays[name];
    array.name = name;
    return &array;
}

cScriptValue* cScriptGlobals::AddElementSlowly(cScriptArray& array, uint32_t index) {
    // The dense part reaches as far as four times the array's count of elements (and at least 1024): indexes
    // counted up from 0 or 1 stay in it, a few far-off indexes do not make it huge.
    const size_t bound = std::max<size_t>(1024, (array.count + 1) * 4);
    const size_t page = index >> cScriptArray::kPageShift;
    if (page < array.pages.size() || index < bound) {
        if (page >= array.pages.size()) {
            // Doubled at least: an array filled one index after the other grows it seldom.
            array.pages.resize(std::max<size_t>(page + 1, array.pages.size() * 2));
            array.pageLimit = array.pages.size() * cScriptArray::kPageSize;
        }
        cScriptArray::cPage& p = array.pages[page];
        if (!p.values) {
            p.values = PageValues(array, page);
        }
        const uint32_t k = index & (cScriptArray::kPageSize - 1);
        p.made |= uint64_t(1) << k;
        ++array.count;
        if (array.flat && p.values == array.flat + page * cScriptArray::kPageSize) {
            // Commonest: the element just past the run, the next index not yet made.
            if (array.flatCount != 0 && size_t(index) == size_t(array.flatFirst) + array.flatCount &&
                (k + 1 < cScriptArray::kPageSize ? !((p.made >> (k + 1)) & 1)
                                                 : !MadeInRange(array, size_t(index) + 1))) {
                ++array.flatCount;
            } else {
                ExtendFlatRun(array, index);
            }
        }
        return &p.values[k];
    }
    array.sparse.reserve(array.sparse.size() + 1);
    cScriptValue* element = TakeValues(1);
    array.sparse.emplace(index, element);
    ++array.count;
    return element;
}

cScriptValue* cScriptGlobals::TakeValues(size_t count) {
    if (mElementBlocks.empty() || mBlockUsed + count > kBlockValues) {
        // Everything that can fail first, so that a failing allocation leaves the blocks as they were.
        mElementBlocks.reserve(mElementBlocks.size() + 1);
        cScriptValue* block = static_cast<cScriptValue*>(TakeBlock());
        if (!mElementBlocks.empty()) {
            // The rest of the full block is made too: every block but the last is destroyed whole.
            for (; mBlockUsed < kBlockValues; ++mBlockUsed) {
                new (mElementBlocks.back() + mBlockUsed) cScriptValue();
            }
        }
        mElementBlocks.push_back(block);
        mBlockUsed = 0;
    }
    cScriptValue* values = mElementBlocks.back() + mBlockUsed;
    for (size_t k = 0; k < count; ++k) {
        new (values + k) cScriptValue();
    }
    mBlockUsed += count;
    return values;
}

cScriptValue* cScriptGlobals::FindOrCreateElement(cScriptArray& array, uint32_t index) {
    if (cScriptValue* found = Element(array, index)) {
        return found;
    }
    std::u16string name = array.name;
    name += u'.';
    AppendIndex(name, index);
    cScriptValue* element = AddElement(array, index);
    element->Text() = std::move(name);
    return element;
}

cScriptValue* cScriptGlobals::FindOrCreate(const std::u16string& name) {
    size_t dot;
    uint32_t index;
    if (ElementNameIndex(name, dot, index)) {
        return FindOrCreateElement(*Array(name.substr(0, dot)), index);
    }
    if (cScriptValue* found = Find(name)) {
        return found;
    }
    // Indexed before it is chained, so that an allocation failing in either step leaves the table as it was.
    auto entry = std::make_unique<cScriptVariable>();
    entry->name = name;
    entry->value.Text() = name;
    mIndex.emplace(std::u16string_view(entry->name), entry.get());
    cScriptVariable*& head = mBuckets[uint32_t(HashScriptName(name)) % kBucketCount];
    entry->next = head;
    head = entry.release();
    return &head->value;
}

cScriptLine* DefineScriptFunctions(cScriptProgram& program) {
    cScriptLine* line = program.first;
    while (line) {
        if (line->kind == kKindLocal || line->kind == kKindReturn) {
            AddMessage(u"ERROR: LOCAL or RETURN outside a function.");
            return line;
        }
        if (line->kind != kKindFunction) {
            line->function = nullptr;
            line = line->next;
            continue;
        }
        cScriptLine* end = line->next;
        int32_t depth = 1;
        for (; end; end = end->next) {
            const int32_t kind = end->kind;
            if (kind == kKindFunction) {
                AddMessage(u"ERROR: Function declared inside an other function.");
                return end;
            }
            if (kind == kKindWhile || kind == kKindDo || kind == kKindIf || kind == kKindFor) {
                ++depth;
            } else if ((kind == kKindEnd || kind == kKindUntil) && --depth == 0) {
                break;
            }
        }
        if (!end) {
            AddMessage(u"ERROR: Missing END or UNTIL line.");
            return line;
        }
        auto function = std::make_unique<cScriptFunction>();
        function->line = line;
        if (!ReadFunctionHeader(line->statement, *function)) {
            return line;
        }
        for (const auto& known : program.functions) {
            if (known->name == function->name && known->parameterCount == function->parameterCount) {
                AddMessage(u"ERROR: multiple definition of function.");
                return line;
            }
        }
        for (cScriptLine* body = line->next; body != end; body = body->next) {
            if (body->kind == kKindLocal && !DeclareLocals(body->statement, *function)) {
                return body;
            }
        }
        cScriptFunction* defined = function.get();
        program.functions.push_back(std::move(function));
        for (cScriptLine* body = line;; body = body->next) {
            body->function = defined;
            if (body == end) {
                break;
            }
        }
        line = end->next;
    }
    return nullptr;
}

bool ResolveArrayElement(cScriptProgram& program, cScriptStack& stack, size_t base, int32_t& argumentCount,
                         const cScriptToken& token, cScriptFrame& frame) {
    const size_t indexes = size_t(argumentCount) + 1;
    if (stack.size() - base < indexes) {
        return false;
    }
    // One index that holds a number: the element is found by its index, as its name would find it.
    double number;
    uint32_t whole;
    cStackEntry& top = stack.back();
    if (indexes == 1 && QuickFormsEnabled() &&
        cScriptGlobals::ElementNamesFit(*token.array, GetScriptLimits().maxTextLength) &&
        (top.kind == kTokNumber ? (number = top.number, true) : IsNumberVariable(top, frame, number)) &&
        ElementIndex(number, whole)) {
        top.global = program.globals.FindOrCreateElement(*token.array, whole);
        top.kind = kTokGlobal;
        return true;
    }
    // One index of any other value: the variable its name finds, remembered by the index's text.
    if (indexes == 1 && QuickFormsEnabled()) {
        // A text index (a literal, a concatenation's result, a variable's text) is its own key, looked up without a
        // copy; a number's printed form is the key of any other.
        const cScriptValue* variable = top.kind == kTokLocal    ? &frame[size_t(top.slot)]
                                       : top.kind == kTokGlobal ? top.global
                                                                : nullptr;
        const std::u16string* text = top.kind == kTokString          ? &top.text
                                     : variable && variable->isText ? &variable->Text()
                                                                     : nullptr;
        if (!text) {
            TokenToText(top, frame, program.keyScratch);
            text = &program.keyScratch;
        }
        const std::u16string& key = *text;
        if (token.text.size() + 1 + key.size() <= size_t(GetScriptLimits().maxTextLength)) {
            cScriptValue*& found = token.array->named.Find(key);
            if (!found) {
                std::u16string name = token.text;
                name += u'.';
                name += key;
                found = program.globals.FindOrCreate(name);
            }
            top.global = found;
            top.kind = kTokGlobal;
            return true;
        }
    }
    std::u16string name = token.text;
    std::u16string index;
    for (size_t i = stack.size() - indexes; i < stack.size(); ++i) {
        TokenToText(stack[i], frame, index);
        AppendBounded(name, u".", 1);
        AppendBounded(name, index);
    }
    stack.resize(stack.size() - indexes);
    cStackEntry& element = stack.emplace_back();
    element.kind = kTokGlobal;
    element.global = program.globals.FindOrCreate(name);
    argumentCount = 0;
    return true;
}

bool CallUserFunction(cScriptProgram& program, cScriptStack& stack, size_t base, const cScriptToken& token,
                      cScriptFrame& frame) {
    const cScriptFunction& function = *token.function;
    if (program.callDepth >= GetScriptLimits().maxCallDepth) {
        return false; // deeper recursion would exhaust the machine stack
    }
    const size_t parameters = size_t(function.parameterCount);
    if (stack.size() - base < parameters) {
        return false;
    }
    cScriptFrame& callFrame = TakeFrame(program, function);
    for (size_t k = parameters; k-- > 0;) {
        const cStackEntry& argument = stack.back();
        cScriptValue& slot = callFrame[k];
        double number;
        if (argument.kind == kTokNumber) {
            slot.isText = false;
            slot.number = argument.number;
        } else if (IsNumberVariable(argument, frame, number)) {
            slot.isText = false;
            slot.number = number;
        } else {
            StoreConverted(slot, argument, frame);
        }
        stack.pop_back();
    }
    ++program.callDepth;
    const cScriptLine* failed = ExecuteFunction(program, callFrame, function.line);
    --program.callDepth;
    if (failed) {
        return false;
    }
    if (callFrame[0].isText) {
        PushResult(stack, callFrame[0]);
    } else {
        cStackEntry& result = stack.emplace_back();
        result.kind = kTokNumber;
        result.number = callFrame[0].number;
    }
    return true;
}

// The frame for a call at the current depth, kept from the last call at that depth: one empty text slot per slot
// name, and slot 0 also for a function without names (a Return stores its text there). Frames are held by pointer,
// so that the frames of the calls in progress stay in place while deeper ones are added.
cScriptFrame& TakeFrameSlowly(cScriptProgram& program, const cScriptFunction& function, int32_t callDepth) {
    const size_t depth = size_t(callDepth);
    if (depth == program.frames.size()) {
        program.frames.push_back(std::make_unique<cScriptFrame>());
    }
    cScriptFrame& frame = *program.frames[depth];
    const size_t slots = function.frameSlots;
    if (frame.size() != slots) {
        frame.resize(slots);
    }
    for (cScriptValue& slot : frame) {
        slot.ClearText();
        slot.isText = true;
    }
    return frame;
}

} // namespace nTolvex
