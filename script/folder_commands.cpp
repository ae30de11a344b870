#include "script/folder_commands.h"

#include <iterator>

#include "config/config_manager.h"
#include "formats/probe/alpha_modes.h"
#include "formats/savers/saver_registry.h"
#include "foundation/disk_block_store.h"
#include "foundation/file_path.h"
#include "foundation/system_folders.h"
#include "foundation/wide_string_list.h"
#include "image/alpha_load_mode.h"
#include "script/command_shared.h"
#include "tools/framework/script_arguments.h"

namespace {

bool StartsWith(const cWString& text, const char16_t* word, int32_t count) {
    return text.CompareNoCase(cWString(word), count) == 0;
}

// Script folders are given in the back-slash form scripts expect: one trailing separator, no forward slash.
cWString ScriptFolderText(const cWString& folder) {
    cWString text = folder;
    while (!text.IsEmpty() && (text[text.Length() - 1] == u'/' || text[text.Length() - 1] == u'\\'))
        text = cWString(text.Text(), text.Length() - 1);
    text += u'/';
    cWString answer;
    for (int32_t i = 0; i < text.Length(); ++i)
        answer += text[i] == u'/' ? u'\\' : text[i];
    return answer;
}

cWString FolderOfWord(const cWString& word) {
    cConfigManager* manager = cConfigManager::Get();
    if (StartsWith(word, u"Home", 4))
        return cFilePath(GetDocumentsFolder()).GetText();
    if (StartsWith(word, u"Temp", 4))
        return ScriptFolderText(GetPreferredTempFolder());
    if (StartsWith(word, u"Plugin", 6))
        return ScriptFolderText(manager->GetPluginsFolder().GetParent().GetText());
    if (StartsWith(word, u"Tolvex", 6) || StartsWith(word, u"Elemen", 6))
        return ScriptFolderText(cFilePath::CombineText(manager->GetInstallFolder(), u"tolvex").GetText());
    if (StartsWith(word, u"Config", 6))
        return ScriptFolderText(manager->GetSetFolder().GetText());
    return ScriptFolderText(manager->GetInstallFolder().GetText());
}

// Copies the file or folder; when that fails, each entry of the source folder is copied the same way.
void CopyIntoConfig(const cFilePath& source, const cFilePath& destination) {
    if (cFilePath::CopyRecursive(source, destination))
        return;
    cWStringList names;
    if (!source.ListNames(names))
        return;
    for (int32_t i = 0; i < names.Count(); ++i)
        CopyIntoConfig(cFilePath::Combine(source, names[i]), cFilePath::Combine(destination, names[i]));
}

struct cModeName {
    const char16_t* name;
    int32_t length; // characters compared
    int32_t mode;
};

constexpr cModeName kLoadModes[] = {
    {u"Guess", 5, 0}, {u"PreMultiply", 11, 1}, {u"NoPreMultiply", 13, 2}, {u"NoAlpha", 7, 3}, {u"AlphaOnly", 9, 4}};
constexpr cModeName kSaveModes[] = {{u"Guess", 5, 0},       {u"PreMultiply", 11, 1}, {u"NoPreMultiply", 13, 2},
                                    {u"UnMultiply", 10, 2}, {u"NoAlpha", 7, 3},      {u"AlphaOnly", 9, 4},
                                    {u"AlphaBinary", 10, 5}};

const cModeName* FindMode(const cWString& text, const cModeName* modes, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (StartsWith(text, modes[i].name, modes[i].length))
            return &modes[i];
    return nullptr;
}

} // namespace

void CvGetPath(cCommandContext& context, const cWString& arguments) {
    AppendCommandResult(context, FolderOfWord(arguments));
}

void CvGetHostPath(cCommandContext& context, const cWString& /*arguments*/) {
    AppendCommandResult(context, FolderOfWord(cWString()));
}

void CvGetTempPath(cCommandContext& context, const cWString& /*arguments*/) {
    AppendCommandResult(context, FolderOfWord(cWString(u"Temp")));
}

void CvCopyToConfig(cCommandContext& /*context*/, const cWString& arguments) {
    cWString source;
    cWString name;
    const cWString rest = ExtractQuotedWord(arguments, source);
    ExtractQuotedWord(rest, name);
    if (source.IsEmpty() || name.IsEmpty())
        return;
    // The copy lands in the configuration set itself: the destination keeps only its last name, and "." or ".."
    // (which would name the set or its parent) copies nothing.
    int32_t last = name.Length();
    while (last > 0 && name[last - 1] != u'/' && name[last - 1] != u'\\')
        --last;
    name = cWString(name.From(last));
    if (name.IsEmpty() || name == cWString(u".") || name == cWString(u".."))
        return;
    const cFilePath from = ResolveScriptFilePath(source);
    const cFilePath to = cFilePath::Combine(cConfigManager::Get()->GetSetFolder(), name);
    if (from == to)
        return;
    CopyIntoConfig(from, to);
}

void CvAlphaLoadMode(cCommandContext& context, const cWString& arguments) {
    const int32_t before = GetAlphaLoadMode();
    cWString answer;
    for (const cModeName& mode : kLoadModes)
        if (mode.mode == before)
            answer = cWString(mode.name);
    if (const cModeName* chosen = FindMode(arguments, kLoadModes, std::size(kLoadModes)))
        SetAlphaLoadMode(chosen->mode);
    AppendCommandResult(context, answer);
}

void CvAlphaSaveMode(cCommandContext& context, const cWString& arguments) {
    const cModeName* chosen = FindMode(arguments, kSaveModes, std::size(kSaveModes));
    // The mode is tied to the current saver's options: they take the mode's channel layout, and the answer is the
    // mode they gave before.
    int32_t before = GetAlphaSaveMode();
    if (chosen != nullptr) {
        before = SetCurrentSaverAlphaMode(chosen->mode);
        SetAlphaSaveMode(chosen->mode);
    }
    constexpr const char16_t* kNames[] = {u"Guess",   u"PreMultiply", u"NoPreMultiply",
                                          u"NoAlpha", u"AlphaOnly",   u"AlphaBinary"};
    AppendCommandResult(context, before >= 1 && before <= 5 ? kNames[before] : kNames[0]);
}

void CvLockCacheFlush(cCommandContext& /*context*/, const cWString& /*arguments*/) {
    cDiskMap::SuspendBackground();
}

void CvUnlockCacheFlush(cCommandContext& /*context*/, const cWString& /*arguments*/) {
    cDiskMap::ResumeBackground();
}
