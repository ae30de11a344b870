// Loading a Tolvex program: the file reader with its includes, the load steps, the message list and RunScript.
#include <cstring>
#include <new>
#include <stdexcept>
#include <vector>

#include "foundation/file.h"
#include "foundation/file_path.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "network/utf8_validation.h"
#include "platform/wide_text.h"
#include "script/tolvex.h"
#include "script/tolvex_program.h"

namespace nTolvex {
namespace {

constexpr int32_t kLineBytes = 65535; // ReadLine's limit: lines of at most 65534 bytes
constexpr int32_t kLineUnits = 65536; // the converted line, terminator included
constexpr size_t kMaxPathUnits = 4096;

std::vector<cWString>& Messages() {
    static std::vector<cWString> messages;
    return messages;
}

cScriptLimits gLimits;

// Scripts running one inside another on this thread.
int32_t gScriptDepth = 0;
cScriptOutcomes gScriptOutcomes;
struct cScriptDepth {
    cScriptDepth() { ++gScriptDepth; }
    ~cScriptDepth() { --gScriptDepth; }
    cScriptDepth(const cScriptDepth&) = delete;
    cScriptDepth& operator=(const cScriptDepth&) = delete;
};

// Windows-1252, the code page of older scripts, for the bytes 0x80 to 0x9F; the other bytes map to themselves.
constexpr char16_t kWindows1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                           0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool ReadScriptFile(cScriptProgram& program, const std::u16string& path);

bool StartsWithNoCase(const std::u16string& text, size_t at, const char16_t* word) {
    const size_t n = nWideText::Length(word);
    return text.size() - at >= n && nWideText::CompareNoCase(text.c_str() + at, word, n) == 0;
}

bool FileExists(const std::u16string& path) {
    return cFilePath(ToWString(path)).Exists();
}

// An include names a file beside the script or below its folder: an absolute path or a ".." component would reach
// files the user never put beside the script.
bool IsIncludeInsideProgram(const std::u16string& folder, const std::u16string& name) {
    const std::u16string path = folder + name;
    if (path.front() == u'/') {
        return false;
    }
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(u'/', start);
        if (end == std::u16string::npos) {
            end = path.size();
        }
        if (end - start == 2 && path[start] == u'.' && path[start + 1] == u'.') {
            return false;
        }
        start = end + 1;
    }
    return true;
}

// An include line names a file to read after it, once per program whatever folder it is named with. False when
// the file cannot be read; the report names the including line.
bool HandleInclude(cScriptProgram& program, const cScriptLine& line) {
    const std::u16string& text = line.textAsRead;
    size_t i = 0;
    while (i < text.size() && IsScriptSpace(text[i])) {
        ++i;
    }
    if (i < text.size() && text[i] == u'#') {
        ++i;
    }
    if (!StartsWithNoCase(text, i, u"include")) {
        return true;
    }
    i += 7;
    while (i < text.size() && IsScriptSpace(text[i])) {
        ++i;
    }
    std::u16string folder;
    std::u16string name;
    bool readable = SplitScriptPath(text.substr(i), folder, name);
    if (readable && !IsIncludeInsideProgram(folder, name)) {
        if (Messages().empty()) {
            AddMessage(u"ERROR: an include may not name an absolute path or a parent folder (\"..\").");
            AddMessage(LineReport(line, u"ERROR: cannot read file."));
        }
        return false;
    }
    if (readable) {
        for (const std::u16string& known : program.includedNames) {
            if (known == name) {
                return true;
            }
        }
        program.includedNames.push_back(name);
        std::u16string path = (folder.empty() ? program.directory : folder) + name;
        if (!FileExists(path)) {
            path = program.directory + folder + name;
        }
        // Each file is read once, so includes cannot loop; the depth limit only keeps a long chain of distinct
        // files from exhausting the stack.
        if (program.includeDepth >= GetScriptLimits().maxIncludeDepth) {
            if (Messages().empty()) {
                AddMessage(u"ERROR: too many nested include files.");
                AddMessage(LineReport(line, u"ERROR: cannot read file."));
            }
            return false;
        }
        ++program.includeDepth;
        readable = ReadScriptFile(program, path);
        --program.includeDepth;
    }
    if (!readable && Messages().empty()) {
        AddMessage(LineReport(line, u"ERROR: cannot read file."));
    }
    return readable;
}

// Reads a file's lines into the program, each converted on its own (UTF-8 or the older code page), and the files
// its include lines name after them. An exhausted allocation while reading fails the read.
bool ReadScriptFile(cScriptProgram& program, const std::u16string& path) {
    cFileBasic file;
    if (file.OpenRead(cFilePath(ToWString(path))) != 0) {
        return false;
    }
    bool ok = true;
    try {
        std::vector<char> bytes(kLineBytes);
        std::vector<char16_t> wide(kLineUnits);
        int32_t count = 0;
        for (;;) {
            int32_t n = file.ReadLine(bytes.data(), kLineBytes);
            if (n <= 0) {
                break;
            }
            while (n > 0 && (bytes[size_t(n - 1)] == '\n' || bytes[size_t(n - 1)] == '\r')) {
                bytes[size_t(--n)] = 0;
            }
            // A file that starts with a UTF-8 byte-order mark (as editors and our own ".ini" files write) is read
            // without it.
            const bool byteOrderMark = count == 0 && n >= 3 && std::memcmp(bytes.data(), "\xEF\xBB\xBF", 3) == 0;
            MultiByteToWideBuffer(bytes.data() + (byteOrderMark ? 3 : 0), -1, wide.data(), kLineUnits);
            cScriptLine* line = program.AppendLine();
            line->fileName = path;
            line->textAsRead = wide.data();
            line->lineNumber = ++count;
            if (!HandleInclude(program, *line)) {
                ok = false;
                break;
            }
        }
    } catch (const std::bad_alloc&) {
        ok = false;
    } catch (const std::length_error&) {
        ok = false;
    }
    file.Close();
    return ok;
}

} // namespace

std::u16string ToU16(const cWString& text) {
    return std::u16string(text.Text(), size_t(text.Length()));
}

cWString ToWString(const std::u16string& text) {
    return cWString(text.data(), int32_t(text.size()));
}

void AddMessage(const std::u16string& text) {
    Messages().push_back(ToWString(text));
}

std::u16string LineReport(const cScriptLine& line, const char16_t* generalMessage) {
    std::u16string report = line.fileName;
    report += u"\nLINE ";
    const std::string number = std::to_string(line.lineNumber);
    report.append(number.begin(), number.end());
    report += u'\n';
    report += generalMessage;
    report += u'\n';
    report += line.textAsRead;
    return report;
}

bool SplitScriptPath(std::u16string path, std::u16string& directory, std::u16string& name) {
    if (path.size() >= 2 &&
        ((path.front() == u'"' && path.back() == u'"') || (path.front() == u'\'' && path.back() == u'\''))) {
        path = path.substr(1, path.size() - 2);
    }
    if (path.empty()) {
        return false;
    }
    for (char16_t& c : path) {
        if (c == u'\\') {
            c = u'/';
        }
    }
    size_t cut = 0; // one past the folder's separator; 0 when there is no folder
    for (size_t i = path.size(); i-- > 1;) {
        if (path[i] == u'/' || path[i] == u':') {
            cut = i + 1;
            break;
        }
    }
    directory = path.substr(0, cut);
    name = path.substr(cut);
    return true;
}

[[noreturn]] void TextTooLong() {
    throw std::bad_alloc();
}

void AppendBounded(std::u16string& target, const char16_t* text, size_t length) {
    if (target.size() + length > size_t(gLimits.maxTextLength)) {
        TextTooLong();
    }
    target.append(text, length);
}

cScriptProgram::cScriptProgram(const std::u16string& path) {
    includedNames.reserve(16);
    if (!SplitScriptPath(path, directory, fileName)) {
        return;
    }
    includedNames.push_back(fileName);
    if (!ReadScriptFile(*this, path)) {
        if (Messages().empty()) {
            AddMessage(u"ERROR: cannot read file. : " + path);
        }
        ShowScriptMessages();
        return;
    }
    if (!first) {
        AddMessage(u"ERROR: Unable to find start of the program.");
        ShowScriptMessages();
        return;
    }
    struct cStep {
        cScriptLine* (*run)(cScriptProgram&);
        const char16_t* message;
    };
    static constexpr cStep kSteps[] = {
        {ClassifyScriptLines, u"ERROR: undeterminated nature of a line."},
        {DefineScriptFunctions, u"ERROR: undeterminated limits of function elements."},
        {CompileScriptLines, u"ERROR: undeterminated nature of an object."},
        {LinkScriptBlocks, u"ERROR: undeterminated limits of intructions bloc."},
        {FindMainProgram, u"ERROR: undeterminated main program limits."},
        {CheckUnmatchedEnds, u"ERROR: undeterminated limits of intructions bloc."},
        {PrepareQuickForms, u"ERROR: undeterminated limits of intructions bloc."},
    };
    for (const cStep& step : kSteps) {
        if (cScriptLine* failed = step.run(*this)) {
            AddMessage(LineReport(*failed, step.message));
            ShowScriptMessages();
            return;
        }
    }
    loadFailed = 0;
}

cScriptProgram::~cScriptProgram() = default;

cScriptLine* cScriptProgram::AppendLine() {
    lineStore.push_back(std::make_unique<cScriptLine>());
    cScriptLine* line = lineStore.back().get();
    line->previous = last;
    if (last) {
        last->next = line;
    } else {
        first = line;
    }
    last = line;
    return line;
}

} // namespace nTolvex

void AddScriptMessage(const cWString& text) {
    nTolvex::Messages().push_back(text);
}

void ShowScriptMessages() {
    // Taken first: a hook that runs another script finds the list empty.
    std::vector<cWString> shown;
    shown.swap(nTolvex::Messages());
    for (const cWString& message : shown) {
        nBase::nUserInteraction::WarningDefaultButton(message);
    }
}

void ShowScriptMessage(const cWString& text) {
    nBase::nUserInteraction::WarningDefaultButton(text);
}

char16_t* MultiByteToWideBuffer(const char* text, int32_t encoding, char16_t* buffer, int32_t capacity) {
    if (!buffer || capacity <= 0) {
        return buffer;
    }
    buffer[0] = 0;
    if (!text || !text[0]) {
        return buffer;
    }
    const size_t bytes = std::strlen(text);
    const size_t room = size_t(capacity) - 1;
    size_t written;
    if (encoding == -1 && !IsValidUTF8(text)) {
        const auto* p = reinterpret_cast<const unsigned char*>(text);
        written = bytes < room ? bytes : room;
        for (size_t i = 0; i < written; ++i) {
            buffer[i] = p[i] >= 0x80 && p[i] < 0xA0 ? nTolvex::kWindows1252High[p[i] - 0x80] : char16_t(p[i]);
        }
    } else {
        // Encoding 1, detected UTF-8, and the ANSI code page, which is UTF-8 on this platform.
        written = nWideText::Utf8ToUtf16(text, bytes, buffer, room);
    }
    buffer[written] = 0;
    return buffer;
}

void SetScriptLimits(const cScriptLimits& limits) {
    nTolvex::gLimits = limits;
}

const cScriptLimits& GetScriptLimits() {
    return nTolvex::gLimits;
}

void RunScript(const char16_t* pathAndArguments) {
    if (!pathAndArguments) {
        return;
    }
    const char16_t* p = pathAndArguments;
    while (*p && nTolvex::IsScriptSpace(*p)) {
        ++p;
    }
    if (!*p) {
        return;
    }
    bool outermost = false;
    try {
        std::u16string path;
        if (*p == u'"') {
            ++p;
            while (*p && *p != u'"') {
                if (path.size() < nTolvex::kMaxPathUnits) {
                    path += *p;
                }
                ++p;
            }
            if (*p == u'"') {
                ++p;
            }
        } else {
            while (*p && !nTolvex::IsScriptSpace(*p)) {
                if (path.size() < nTolvex::kMaxPathUnits) {
                    path += *p;
                }
                ++p;
            }
        }
        while (*p && nTolvex::IsScriptSpace(*p)) {
            ++p;
        }
        const std::u16string arguments(p);
        // A script may start another (cv_runscript), which may start the first again: the nesting is bounded
        // before it exhausts the stack.
        if (nTolvex::gScriptDepth >= nTolvex::gLimits.maxScriptDepth) {
            nTolvex::AddMessage(u"ERROR: too many nested scripts. : " + path);
            ShowScriptMessages();
            return;
        }
        // Only the outermost run counts: what a script started is part of its run.
        outermost = nTolvex::gScriptDepth == 0;
        const nTolvex::cScriptDepth depth;
        if (outermost)
            ++nTolvex::gScriptOutcomes.run;
        nTolvex::cScriptProgram program(path);
        if (program.loadFailed == 0 && nTolvex::RunScriptProgram(program, arguments))
            return;
    } catch (const std::bad_alloc&) {
        nTolvex::AddMessage(u"Alert! Alert! Fatal ERROR of memory allocation.");
        ShowScriptMessages();
    } catch (const std::length_error&) {
        nTolvex::AddMessage(u"Alert! Alert! Fatal ERROR of memory allocation.");
        ShowScriptMessages();
    }
    if (outermost)
        ++nTolvex::gScriptOutcomes.failed;
}

cScriptOutcomes GetScriptOutcomes() {
    return nTolvex::gScriptOutcomes;
}
