#include "script/command_dispatcher.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/wide_text.h"
#include "script/command_table.h"
#include "shell/main_window.h"

int32_t CommandResultCount = 0;
int32_t CommandListMode = 0;
int32_t CommandIntArgs[kCommandNumberCount] = {};
double CommandRealArgs[kCommandNumberCount] = {};

namespace {

// Texts shorter than this run on fixed working buffers; longer ones get buffers of their own for the run.
constexpr int32_t kFixedTextLimit = 8000;
constexpr int32_t kFixedBufferSize = 8192;

// The working buffers of one nesting level. Nested runs (cv_cmd inside cv_cmd) each need their own, so every level
// gets a pair on first use and keeps it: the stack holds none of them, and a level's later runs allocate nothing.
struct cWorkingBuffers {
    char16_t statement[kFixedBufferSize];
    char word[kFixedBufferSize];
};
std::vector<std::unique_ptr<cWorkingBuffers>> gWorkingBuffers;

// The runs of `ExecuteCommandText` in progress, the outermost counting 1.
int32_t gRunDepth = 0;

struct cRunDepthGuard {
    cRunDepthGuard() { ++gRunDepth; }
    ~cRunDepthGuard() { --gRunDepth; }
    cRunDepthGuard(const cRunDepthGuard&) = delete;
    cRunDepthGuard& operator=(const cRunDepthGuard&) = delete;
};

cWorkingBuffers& WorkingBuffersOfLevel(int32_t level) {
    while (int32_t(gWorkingBuffers.size()) <= level)
        gWorkingBuffers.push_back(std::make_unique<cWorkingBuffers>());
    return *gWorkingBuffers[size_t(level)];
}

// Tabs become blanks, except inside a double-quoted text: a quoted name keeps its characters. Inside quotes a
// backslash before a backslash or a double quote escapes it, as the hand-over quotes names.
void TabsToBlanksOutsideQuotes(char16_t* statement) {
    bool quoted = false;
    for (char16_t* c = statement; *c != 0; ++c) {
        if (quoted) {
            if (*c == u'\\' && (c[1] == u'\\' || c[1] == u'"'))
                ++c;
            else if (*c == u'"')
                quoted = false;
        } else if (*c == u'"') {
            quoted = true;
        } else if (*c == u'\t') {
            *c = u' ';
        }
    }
}

bool IsSpace(char16_t c) {
    return nWideText::IsSpace(c);
}

int32_t ResultLength(const cCommandContext& context) {
    return int32_t(nWideText::Length(context.result));
}

// Appends up to `count` characters, never beyond the buffer's capacity; returns how many went in.
int32_t AppendBounded(cCommandContext& context, int32_t& length, const char16_t* text, int32_t count) {
    const int32_t room = kCommandResultCapacity - length;
    if (count > room)
        count = room;
    if (count <= 0)
        return 0;
    std::memcpy(context.result + length, text, size_t(count) * sizeof(char16_t));
    length += count;
    context.result[length] = 0;
    return count;
}

// One answer: in list mode it is bracketed, and a cut answer keeps its closing bracket so the list stays readable.
void AppendAnswer(cCommandContext& context, const char16_t* text, int32_t count) {
    ++CommandResultCount;
    int32_t length = ResultLength(context);
    if (CommandListMode == 1) {
        if (kCommandResultCapacity - length < 2)
            return;
        if (count > kCommandResultCapacity - length - 2)
            count = kCommandResultCapacity - length - 2;
        AppendBounded(context, length, u"[", 1);
        AppendBounded(context, length, text, count);
        AppendBounded(context, length, u"]", 1);
    } else {
        AppendBounded(context, length, text, count);
    }
}

// The first word for the lookup: lower-cased bytes up to white space or the first character outside ASCII.
void BuildFirstWord(const char16_t* statement, char* word) {
    int32_t n = 0;
    for (; statement[n] != 0; ++n) {
        const char16_t c = statement[n];
        if (IsSpace(c) || c >= 128)
            break;
        word[n] = char(nWideText::ToLower(c));
    }
    word[n] = 0;
}

// The first row of each name, found by an index over the table's names (which never change; handlers may, so the
// row's handler is read at each look-up). Every command a script sends is looked up here.
tCommandHandler LookUp(const char* word) {
    static const std::unordered_map<std::string_view, const cCommandRow*> index = [] {
        std::unordered_map<std::string_view, const cCommandRow*> rows;
        for (const cCommandRow* row = CommandTable; row->name != nullptr; ++row)
            rows.emplace(row->name, row); // keeps the first row of a name
        return rows;
    }();
    const auto found = index.find(std::string_view(word));
    return found == index.end() ? nullptr : found->second->handler;
}

// Truncation toward zero that stays defined for numbers outside the int32 range.
int32_t TruncateToInt(double value) {
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return INT32_MAX;
    if (value <= -2147483648.0)
        return INT32_MIN;
    return int32_t(value);
}

// Runs one context with the dispatcher's own result bookkeeping; the caller owns the context.
void RunInContext(cCommandContext& context, const char16_t* text) {
    context.text = text;
    ExecuteCommandText(context);
}

} // namespace

void ExecuteCommandText(cCommandContext& context) {
    context.result[0] = 0;
    context.found = 0;
    const char16_t* text = context.text ? context.text : u"";
    const size_t n = nWideText::Length(text) + 1;

    const cRunDepthGuard depth;
    std::unique_ptr<char16_t[]> ownStatement;
    std::unique_ptr<char[]> ownWord;
    char16_t* statement = nullptr;
    char* word = nullptr;
    if (n < size_t(kFixedTextLimit)) {
        cWorkingBuffers& buffers = WorkingBuffersOfLevel(gRunDepth - 1);
        statement = buffers.statement;
        word = buffers.word;
    } else {
        ownStatement.reset(new char16_t[n]);
        ownWord.reset(new char[n]);
        statement = ownStatement.get();
        word = ownWord.get();
    }

    for (int32_t index = 0; GetCommandStatement(text, statement, index); ++index) {
        TabsToBlanksOutsideQuotes(statement);
        BuildFirstWord(statement, word);
        CommandResultCount = 0;
        if (tCommandHandler handler = LookUp(word)) {
            cWString arguments(statement);
            arguments.TakeUntilSpace();
            arguments.TrimLeft();
            handler(context, arguments);
            context.found = 1;
        } else {
            context.found = 0;
        }
        if (CommandResultCount == 0 && CommandListMode == 1) {
            int32_t length = ResultLength(context);
            AppendBounded(context, length, u"[]", 2);
        }
    }
}

int32_t GetCommandRunDepth() {
    return gRunDepth;
}

bool GetCommandStatement(const char16_t* text, char16_t* out, int32_t index) {
    out[0] = 0;
    if (!text)
        return false;
    const char16_t* p = text;
    while (*p != 0 && IsSpace(*p))
        ++p;
    if (*p != u'[') {
        CommandListMode = 0;
        if (index != 0)
            return false;
        const size_t length = nWideText::Length(p);
        std::memcpy(out, p, length * sizeof(char16_t));
        out[length] = 0;
        return true;
    }

    CommandListMode = 1;
    for (int32_t skipped = 0; skipped < index; ++skipped) {
        while (*p != 0 && IsSpace(*p))
            ++p;
        if (*p != u'[')
            return false;
        ++p;
        int32_t depth = 1;
        while (depth > 0) {
            if (*p == 0)
                return false;
            if (*p == u'[')
                ++depth;
            else if (*p == u']')
                --depth;
            ++p;
        }
    }
    while (*p != 0 && IsSpace(*p))
        ++p;
    if (*p != u'[')
        return false;
    ++p;
    int32_t depth = 1;
    int32_t length = 0;
    for (; *p != 0; ++p) {
        if (*p == u'[') {
            ++depth;
        } else if (*p == u']') {
            if (--depth == 0)
                break;
        }
        out[length++] = *p;
    }
    out[length] = 0;
    return true;
}

tCommandHandler FindCommandHandler(const char16_t* statement) {
    if (!statement)
        return nullptr;
    const size_t n = nWideText::Length(statement) + 1;
    std::unique_ptr<char[]> word(new char[n]);
    BuildFirstWord(statement, word.get());
    return LookUp(word.get());
}

void AppendCommandResult(cCommandContext& context, const cWString& answer) {
    AppendAnswer(context, answer.Text(), answer.Length());
}

void AppendCommandResult(cCommandContext& context, const char16_t* answer) {
    const char16_t* text = answer ? answer : u"";
    AppendAnswer(context, text, int32_t(nWideText::Length(text)));
}

void AppendCommandError(cCommandContext& context, int32_t code) {
    if (code == 0) {
        ++CommandResultCount;
        if (CommandListMode == 1) {
            int32_t length = ResultLength(context);
            AppendBounded(context, length, u"[]", 2);
        }
        return;
    }
    char16_t text[32];
    const size_t count = nWideText::Format(text, 32, u"ERROR %d", code);
    AppendAnswer(context, text, int32_t(count));
}

cWString ParseCommandNumbers(const cWString& arguments, int32_t count) {
    if (count > kCommandNumberCount)
        count = kCommandNumberCount;
    const char16_t* p = arguments.Text();
    for (int32_t i = 0; i < count; ++i) {
        while (*p != 0 && IsSpace(*p))
            ++p;
        double value = 0.0;
        if (*p != 0) {
            const char16_t* end = p;
            value = nWideText::ReadDouble(p, &end);
            p = end;
        }
        CommandRealArgs[i] = value;
        CommandIntArgs[i] = TruncateToInt(value);
    }
    return cWString(p);
}

bool HoldCommandNumber(double& value, double low, double high) {
    if (!std::isfinite(value))
        return false;
    value = std::clamp(value, low, high);
    return true;
}

bool HoldCommandCoordinate(double& value) {
    return HoldCommandNumber(value, -kCommandCoordinateLimit, kCommandCoordinateLimit);
}

bool ParseCommandCoordinates(cCommandContext& context, const cWString& arguments, int32_t count) {
    ParseCommandNumbers(arguments, count);
    count = std::min(count, kCommandNumberCount);
    for (int32_t i = 0; i < count; ++i) {
        if (!HoldCommandCoordinate(CommandRealArgs[i])) {
            AppendCommandError(context, -1);
            return false;
        }
        CommandIntArgs[i] = TruncateToInt(CommandRealArgs[i]);
    }
    return true;
}

cWString RunCommandToString(const cWString& text) {
    std::unique_ptr<cCommandContext> context(new cCommandContext{});
    RunInContext(*context, text.Text());
    return cWString(context->result);
}

void RunQueuedCommand(cDdeCommand* command) {
    if (!command)
        return;
    const int32_t listMode = CommandListMode;
    const int32_t resultCount = CommandResultCount;
    {
        std::unique_ptr<cCommandContext> context(new cCommandContext{});
        context->client = command;
        context->replyMode = command->mode;
        RunInContext(*context, command->text.Text());
        command->result = cWString(context->result);
        command->found = context->found;
    }
    ReplyDdeCommand(command);
    CommandResultCount = resultCount;
    CommandListMode = listMode;
}

int32_t ExecuteCommandW(const char16_t* text, char16_t* out) {
    if (!text || text[0] == 0)
        return 0;
    // Every field but the result is set here, and the result is only ever read up to its terminator: a script
    // sends one command per line, and clearing the whole result buffer each time costs more than most commands.
    std::unique_ptr<cCommandContext> context(new cCommandContext);
    context->result[0] = 0;
    context->found = 0;
    context->item = 0;
    context->client = nullptr;
    context->replyMode = 0;
    RunInContext(*context, text);
    if (!out)
        return 0;
    const size_t length = nWideText::Length(context->result);
    std::memcpy(out, context->result, (length + 1) * sizeof(char16_t));
    return int32_t(length) + 1;
}
