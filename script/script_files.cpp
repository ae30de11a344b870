#include "script/script_files.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <strings.h>

#include "config/config_manager.h"
#include "document/image_change.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "foundation/file.h"
#include "foundation/file_system.h"
#include "script/tolvex.h"
#include "shell/program_entry.h"

namespace {

// What a canvas-driven script keeps between arming and the end of its callback tool.
struct cCallbackState {
    int32_t kind = -1; // -1: no script callback tool
    cFilePath path;
    bool stop = false;
    int32_t gesturePhase = 0;
    int32_t savedCursor = 0;
};

cCallbackState& State() {
    static cCallbackState state;
    return state;
}

cScriptToolSeams gScriptToolSeams;

constexpr int32_t kParamLineBytes = 1024;   // lines of at most 1023 bytes
constexpr int32_t kIncludeLineBytes = 4095; // lines of at most 4094 bytes
constexpr int32_t kParamSearchLines = 50;

bool IsTlx(const cFilePath& path) {
    return path.GetExtensionName().EqualsNoCase(u"tlx");
}

bool IsSpaceByte(char c) {
    return c == ' ' || (c >= 9 && c <= 13);
}

const char* SkipSpaces(const char* p) {
    while (*p != 0 && IsSpaceByte(*p))
        ++p;
    return p;
}

// The start of a line's text after its leading blanks; the first line of a file also loses a UTF-8 byte-order mark,
// as the interpreter reads it.
const char* SkipLineStart(const char* line, bool firstLine) {
    if (firstLine && std::strncmp(line, "\xEF\xBB\xBF", 3) == 0)
        line += 3;
    return SkipSpaces(line);
}

bool StartsWithNoCase(const char* text, const char* prefix) {
    return strncasecmp(text, prefix, std::strlen(prefix)) == 0;
}

// A name that may be looked up under a folder: every component safe, so nothing leaves the folder.
bool HasOnlySafeComponents(const cFilePath& path) {
    for (int32_t i = 0; i < path.GetComponentCount(); ++i) {
        if (!cFilePath::IsSafeComponent(path.GetComponent(i)))
            return false;
    }
    return true;
}

bool HasParentReference(const cFilePath& path) {
    for (int32_t i = 0; i < path.GetComponentCount(); ++i) {
        if (path.GetComponent(i) == u"..")
            return true;
    }
    return false;
}

// Tries base/"tolvex"/c(k)..c(n) for k from n down to 1; true with result set when one is a file.
bool LocateUnder(const cFilePath& base, const cFilePath& path, cFilePath& result) {
    if (base.GetComponentCount() == 0)
        return false;
    for (int32_t k = path.GetComponentCount() - 1; k >= 0; --k) {
        if (!cFilePath::IsSafeComponent(path.GetComponent(k)))
            return false; // every longer tail holds this component too
        cFilePath candidate(base);
        candidate.AppendComponent(cWString(u"tolvex"));
        for (int32_t i = k; i < path.GetComponentCount(); ++i)
            candidate.AppendComponent(path.GetComponent(i));
        if (candidate.IsFile()) {
            result = candidate;
            return true;
        }
    }
    return false;
}

// The value of a param line: a known word (compared on its leading characters, without case) or a number.
int32_t MapParamValue(const char* value) {
    struct cWord {
        const char* prefix;
        int32_t kind;
    };
    static const cWord kWords[] = {
        {"none", kScriptRunsAtOnce}, {"poin", kScriptPoint},        {"single", kScriptPoint},
        {"draw", kScriptFreehand},   {"continue", kScriptFreehand}, {"freehand", kScriptFreehand},
        {"line", kScriptLine},       {"rect", kScriptRectangle},    {"circle", kScriptCircle},
    };
    for (const cWord& word : kWords) {
        if (StartsWithNoCase(value, word.prefix))
            return word.kind;
    }
    // The leading decimal number, clamped to the int32 range; 0 without one.
    const long long number = std::strtoll(value, nullptr, 10);
    if (number > INT32_MAX)
        return INT32_MAX;
    if (number < INT32_MIN)
        return INT32_MIN;
    return int32_t(number);
}

cFileInterface* OpenForReading(const cFilePath& path) {
    cFileSystemInterface* fileSystem = path.GetFileSystem();
    return fileSystem ? fileSystem->Open(path, 1) : nullptr;
}

void CloseFile(cFileInterface* file) {
    if (file) {
        file->Close();
        delete file;
    }
}

// One run of a ".tlx" script text (the quoted path and its arguments) with the refreshes around it.
void RunScriptText(const cWString& text) {
    if (cMultiProject* clip = GetCurrentProject()) {
        clip->SetFieldDisplay(0);
        RefreshCurrentImage(true);
    }
    SaveCurrentImageForUndo();
    RunScript(text.Text());
    // What the script drew is one undo step of its own, so the project counts as changed once the run has ended.
    SaveCurrentImageForUndo();
    if (gScriptToolSeams.releaseScriptLocks)
        gScriptToolSeams.releaseScriptLocks();
}

cWString QuotedPath(const cFilePath& path) {
    return cWString(u"\"") + path.GetText() + u"\"";
}

// Installs the callback tool for a canvas-driven script. Without the tool framework nothing is armed.
void Arm(const cFilePath& path, int32_t kind) {
    if (!gScriptToolSeams.startCallbackTool)
        return;
    if (gScriptToolSeams.endCallbackTool)
        gScriptToolSeams.endCallbackTool();
    cCallbackState& state = State();
    state.stop = false;
    state.gesturePhase = 0;
    state.savedCursor = gScriptToolSeams.setCursorShape ? gScriptToolSeams.setCursorShape(2) : 0;
    state.kind = kind;
    state.path = path;
    if (!gScriptToolSeams.startCallbackTool(kind)) {
        state.kind = -1;
        if (gScriptToolSeams.setCursorShape)
            gScriptToolSeams.setCursorShape(state.savedCursor);
    }
}

bool IsArmableKind(int32_t kind) {
    return kind >= kScriptPoint && kind <= kScriptCircle;
}

void RunStartupFolder(const cFilePath& base) {
    if (base.GetComponentCount() == 0)
        return;
    cFilePath folder(base);
    folder.AppendComponent(cWString(u"Tolvex"));
    folder.AppendComponent(cWString(u"startup"));
    cWStringList names;
    if (!folder.IsDirectory() || !folder.ListNames(names))
        return;
    for (int32_t i = 0; i < names.Count(); ++i) {
        cFilePath script(folder);
        script.AppendComponent(names[i]);
        if (IsTlx(script) && script.IsFile())
            RunScriptText(QuotedPath(script));
    }
}

} // namespace

void RunScriptFile(const cFilePath& path) {
    if (HasParentReference(path))
        return;
    const cFilePath located = LocateScriptFile(path);
    if (!located.IsFile())
        return;
    const int32_t kind = GetScriptParamKind(located);
    if (kind == kScriptRunsAtOnce)
        RunScriptNow(located, cWString(), false);
    else if (IsArmableKind(kind))
        Arm(located, kind);
}

void RunScriptNow(const cFilePath& path, const cWString& arguments, bool repeat) {
    nTools::Hooks().ToolContextChanged(0);
    // Only scripts are run: any other file is never handed to the desktop to be opened or started.
    if (IsTlx(path))
        RunScriptText(QuotedPath(path) + u" " + arguments);
    nTools::Hooks().ToolContextChanged(0);

    const cCallbackState& state = State();
    const bool toolCurrent = gScriptToolSeams.isCallbackToolCurrent && gScriptToolSeams.isCallbackToolCurrent();
    if (!repeat || state.stop || toolCurrent)
        return;
    const cFilePath located = LocateScriptFile(path);
    if (!located.IsFile())
        return;
    const int32_t kind = GetScriptParamKind(located);
    if (IsArmableKind(kind))
        Arm(located, kind);
    else if (kind == kScriptRunsAtOnce)
        RunScriptNow(located, cWString(), false);
}

void StopScriptCallbackTool() {
    cCallbackState& state = State();
    state.stop = true;
    if (state.kind != -1 && gScriptToolSeams.endCallbackTool)
        gScriptToolSeams.endCallbackTool();
}

void EndScriptGesture() {
    cCallbackState& state = State();
    if (gScriptToolSeams.removeGestureFeedback && state.kind != -1)
        gScriptToolSeams.removeGestureFeedback(state.kind);
    state.kind = -1;
    if (gScriptToolSeams.setCursorShape)
        gScriptToolSeams.setCursorShape(state.savedCursor);
}

void RunStartupScripts() {
    cConfigManager* manager = cConfigManager::Get();
    if (manager->GetSetFolder().GetComponentCount() > 0) {
        const cFilePath startup = manager->GetSetFolderFile(cWString(u"startup.tlx"));
        if (startup.IsFile())
            RunScriptText(QuotedPath(startup));
    }
    RunStartupFolder(manager->GetInstallFolder());
    RunStartupFolder(manager->GetSetFolder());
}

cFilePath LocateScriptFile(const cFilePath& path) {
    if (path.Exists())
        return path;
    cConfigManager* manager = cConfigManager::Get();
    cFilePath result;
    if (LocateUnder(manager->GetSetFolder(), path, result))
        return result;
    if (LocateUnder(manager->GetInstallFolder(), path, result))
        return result;
    return path;
}

void CollectScriptIncludes(const cFilePath& path, cWStringList& names) {
    if (!path.IsFile())
        return;
    cFileInterface* file = OpenForReading(path);
    if (!file)
        return;
    std::unique_ptr<char[]> line(new char[kIncludeLineBytes]);
    for (bool first = true; file->ReadLine(line.get(), kIncludeLineBytes) > 0; first = false) {
        const char* p = SkipLineStart(line.get(), first);
        if (!StartsWithNoCase(p, "#include") && !StartsWithNoCase(p, "include"))
            continue;
        cWStringList words;
        SplitCommandLine(MultiByteToWString(p, 0), words);
        if (words.Count() < 2)
            continue;
        const cWString& name = words[1];
        // Only names inside the script's folder are taken: no absolute names and no "..".
        const cFilePath relative(name);
        if (name.IsEmpty() || name[0] == u'/' || name[0] == u'\\' || !HasOnlySafeComponents(relative))
            continue;
        bool listed = false;
        for (int32_t i = 0; i < names.Count() && !listed; ++i)
            listed = names[i] == name;
        if (listed)
            continue;
        names.Append(name);
        const cFilePath included = cFilePath::Combine(path.GetParent(), name);
        if (included.Exists())
            CollectScriptIncludes(included, names);
    }
    CloseFile(file);
}

int32_t GetScriptParamKind(const cFilePath& path) {
    if (!IsTlx(path))
        return kScriptRunsAtOnce;
    cFileInterface* file = OpenForReading(path);
    if (!file)
        return kScriptRunsAtOnce;
    char line[kParamLineBytes];
    int32_t kind = kScriptRunsAtOnce;
    int32_t examined = 0;
    while (examined < kParamSearchLines && file->ReadLine(line, kParamLineBytes) > 0) {
        const char* p = SkipLineStart(line, examined == 0);
        if (StartsWithNoCase(p, "#param") || StartsWithNoCase(p, "param") || StartsWithNoCase(p, "//param")) {
            while (*p != 0 && !IsSpaceByte(*p))
                ++p;
            kind = MapParamValue(SkipSpaces(p));
            break;
        }
        ++examined;
    }
    CloseFile(file);
    return kind;
}

int32_t GetScriptCallbackKind() {
    return State().kind;
}

const cFilePath& GetScriptCallbackPath() {
    return State().path;
}

void SetScriptToolSeams(const cScriptToolSeams& seams) {
    gScriptToolSeams = seams;
}
