#include "mainwindow/info_commands.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "config/localisation.h"
#include "config/product.h"
#include "document/document.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "foundation/file_path.h"
#include "foundation/guid.h"
#include "foundation/wide_string.h"
#include "foundation/wide_string_list.h"
#include "image/rgba_block.h"
#include "mainwindow/internal/text_change_undo.h"
#include "script/command_dispatcher.h"
#include "script/command_shared.h"
#include "script/command_table.h"
#include "tools/framework/script_arguments.h"

namespace {

cInfoCommandSeams gInfoSeams;

constexpr uint32_t kTextVersionTail = 2;
// The undo step of a text of the project's information changed.
constexpr uint32_t kTextProjectInformation = 9580007;
// The undo steps of a string of the project's settings store and of the clip's.
constexpr uint32_t kTextProjectSettings = 11062025;
constexpr uint32_t kTextClipSettings = 9580105;

// Takes the first word (quoted words may hold blanks) and removes the white space after it.
cWString TakeWord(cWString& text) {
    cWString word;
    text = ExtractQuotedWord(text, word);
    text.TrimLeft();
    return word;
}

cWString FromNarrow(const char* text) {
    cWString wide;
    for (const char* c = text; *c != '\0'; ++c)
        wide += char16_t(static_cast<unsigned char>(*c));
    return wide;
}

cStoryboard* FindProjectByIdText(const cWString& text) {
    if (!cGUID::IsValidString(text))
        return nullptr;
    cPointerArray& projects = GetOpenProjects();
    for (int32_t i = 0; i < projects.Count(); ++i) {
        auto* project = static_cast<cStoryboard*>(projects[i]);
        if (project->GetUniqueId().ToText() == text)
            return project;
    }
    return nullptr;
}

void CvGetWidth(cCommandContext& context, const cWString& /*arguments*/) {
    const cMultiProject* clip = GetCurrentProject();
    AppendCommandResult(context, cWString::Format(u"%d", clip ? clip->mWidth : 0));
}

void CvGetHeight(cCommandContext& context, const cWString& /*arguments*/) {
    const cMultiProject* clip = GetCurrentProject();
    AppendCommandResult(context, cWString::Format(u"%d", clip ? clip->mHeight : 0));
}

void CvRatio(cCommandContext& context, const cWString& /*arguments*/) {
    const cMultiProject* clip = GetCurrentProject();
    AppendCommandResult(context, cWString::Format(u"%f", clip ? clip->mPixelAspect : 1.0));
}

void CvGetProjectName(cCommandContext& context, const cWString& /*arguments*/) {
    cStoryboard* project = GetCurrentStoryboard();
    // A project without a file has an empty path.
    const bool named = project && project->GetPath().GetComponentCount() > 0;
    AppendCommandResult(context, named ? project->GetPath().GetText() : cWString());
}

// The three header texts share one handler: the old text is answered, a given text replaces it.
void HeaderText(cCommandContext& context, const cWString& arguments, cWString (cStoryboard::*get)(),
                void (cStoryboard::*set)(const cWString&), bool lines) {
    cWString rest = arguments;
    cStoryboard* project = FindProjectByIdText(TakeWord(rest));
    if (!project) {
        AppendCommandResult(context, u"error");
        return;
    }
    cWString old = (project->*get)();
    if (!rest.IsEmpty()) {
        if (lines)
            rest.ReplaceAll(u"\\n", 2, u"\n", 1);
        (project->*set)(rest);
        // The step is the project's own: it goes with the project.
        cTextChangeUndo::Record(
            kTextProjectInformation, project->GetUndoHistory(),
            [project, set](const cWString& text) {
                (project->*set)(text);
                nStoryboard::Hooks().RefreshStoryboardPanel(false);
            },
            old, (project->*get)());
        nStoryboard::Hooks().RefreshStoryboardPanel(false);
    }
    if (lines)
        old.ReplaceAll(u"\n", 1, u"\\n", 2);
    AppendCommandResult(context, old);
}

void CvProjectHeaderInfo(cCommandContext& context, const cWString& arguments) {
    HeaderText(context, arguments, &cStoryboard::GetInfo, &cStoryboard::SetInfo, false);
}

void CvProjectHeaderAuthor(cCommandContext& context, const cWString& arguments) {
    HeaderText(context, arguments, &cStoryboard::GetAuthor, &cStoryboard::SetAuthor, false);
}

void CvProjectHeaderNotes(cCommandContext& context, const cWString& arguments) {
    HeaderText(context, arguments, &cStoryboard::GetNotes, &cStoryboard::SetNotes, true);
}

// The settings store of the current project or of the current clip; null when there is none.
cConfigFile* ProjectSettings() {
    cStoryboard* project = GetCurrentStoryboard();
    return project ? &project->GetSettings() : nullptr;
}

cConfigFile* ClipSettings() {
    cMultiProject* clip = GetCurrentProject();
    return clip ? &clip->mSettings : nullptr;
}

void ReadString(cCommandContext& context, const cWString& arguments, cConfigFile* settings) {
    cWString rest = arguments;
    const cWString section = TakeWord(rest);
    const cWString key = TakeWord(rest);
    AppendCommandResult(context, settings ? settings->GetString(section, key, rest) : rest);
}

// The store a settings string is written in, found anew by its undo step (null once it is gone).
using tFindSettings = std::function<cConfigFile*()>;

// Writes a string of a settings store that the project file keeps, as an undo step of the current project: the step
// writes the former value back, or removes the key that was not there (an empty value is not kept in the file, so
// writing one where there was none changes nothing).
void WriteString(const cWString& arguments, const tFindSettings& find, uint32_t stepName) {
    cConfigFile* settings = find();
    cWString rest = arguments;
    const cWString section = TakeWord(rest);
    const cWString key = TakeWord(rest);
    if (!settings || section.IsEmpty() || key.IsEmpty())
        return;
    const bool existed = settings->HasKey(section, key);
    const cWString before = settings->GetString(section, key, cWString());
    if (!settings->SetString(section, key, rest))
        return;
    cStoryboard* project = GetCurrentStoryboard();
    cTextChangeUndo::Record(
        stepName, project ? project->GetUndoHistory() : nullptr,
        [find, section, key, existed, before](const cWString& text) {
            cConfigFile* store = find();
            if (store == nullptr)
                return;
            if (!existed && text == before)
                store->RemoveKey(section, key);
            else
                store->SetString(section, key, text);
        },
        before, settings->GetString(section, key, cWString()));
}

void CvReadProjectString(cCommandContext& context, const cWString& arguments) {
    ReadString(context, arguments, ProjectSettings());
}

void CvWriteProjectString(cCommandContext& /*context*/, const cWString& arguments) {
    // The step belongs to the project's history, which goes with the project.
    cStoryboard* project = GetCurrentStoryboard();
    WriteString(arguments, [project] { return project ? &project->GetSettings() : nullptr; }, kTextProjectSettings);
}

void CvReadClipString(cCommandContext& context, const cWString& arguments) {
    ReadString(context, arguments, ClipSettings());
}

void CvWriteClipString(cCommandContext& /*context*/, const cWString& arguments) {
    // The step finds the clip again by its identifier.
    const cMultiProject* clip = GetCurrentProject();
    const uint32_t id = clip ? clip->mId : 0;
    WriteString(
        arguments,
        [id]() -> cConfigFile* {
            cMultiProject* found = id != 0 ? FindDocumentClipById(id) : nullptr;
            return found ? &found->mSettings : nullptr;
        },
        kTextClipSettings);
}

void CvReadUserString(cCommandContext& context, const cWString& arguments) {
    cWString rest = arguments;
    const cWString section = TakeWord(rest);
    const cWString key = TakeWord(rest);
    AppendCommandResult(context, GetConfigString(section, key, rest));
}

// Keys naming a folder the program loads from or writes to ("PluginsDir", "AutoBackupFolder") stay out of a script's
// reach.
bool IsUserStringKeyWritable(const cWString& key) {
    return !key.EndsWithNoCase(cWString(u"dir")) && !key.EndsWithNoCase(cWString(u"folder"));
}

void CvWriteUserString(cCommandContext& context, const cWString& arguments) {
    cWString rest = arguments;
    const cWString section = TakeWord(rest);
    const cWString key = TakeWord(rest);
    if (section.IsEmpty() || key.IsEmpty())
        return;
    if (!IsUserStringKeyWritable(key)) {
        AppendCommandError(context, -1);
        return;
    }
    SetConfigString(section, key, rest);
}

void CvGetUser(cCommandContext& context, const cWString& /*arguments*/) {
    AppendCommandResult(context, cConfigManager::Get()->GetSetName());
}

void CvGetLanguage(cCommandContext& context, const cWString& /*arguments*/) {
    AppendCommandResult(context, GetLanguageName());
}

// The English name of the language of the user's locale ("LC_ALL", "LC_MESSAGES" or "LANG", as the C library
// chooses); the language code itself for a language not in the table, "English" for the C locale.
cWString ComputerLanguage() {
    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    const char* locale = nullptr;
    for (const char* name : names) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            locale = value;
            break;
        }
    }
    static const struct {
        const char* code;
        const char* name;
    } kLanguages[] = {{"en", "English"}, {"fr", "French"},     {"de", "German"},  {"es", "Spanish"},
                      {"it", "Italian"}, {"pt", "Portuguese"}, {"nl", "Dutch"},   {"ja", "Japanese"},
                      {"zh", "Chinese"}, {"ko", "Korean"},     {"ru", "Russian"}, {"pl", "Polish"},
                      {"sv", "Swedish"}, {"da", "Danish"},     {"fi", "Finnish"}, {"nb", "Norwegian"}};
    if (locale == nullptr || std::strcmp(locale, "C") == 0 || std::strcmp(locale, "POSIX") == 0)
        return cWString(u"English");
    std::string code;
    for (const char* c = locale; *c != '\0' && *c != '_' && *c != '.' && *c != '@'; ++c)
        code += *c;
    for (const auto& language : kLanguages) {
        if (code == language.code)
            return FromNarrow(language.name);
    }
    return FromNarrow(code.c_str());
}

cWString ComputerName() {
    char name[256] = {};
    if (gethostname(name, sizeof(name) - 1) != 0)
        return cWString();
    return FromNarrow(name);
}

cWString UserName() {
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_name != nullptr)
        return FromNarrow(entry->pw_name);
    const char* name = std::getenv("USER");
    return name ? FromNarrow(name) : cWString();
}

void CvVersion(cCommandContext& context, const cWString& arguments) {
    cWStringList words;
    SplitArguments(words, arguments);
    const cWString word = words.Count() > 0 ? words[0] : cWString();
    if (word.EqualsNoCase(u"ComputerOS")) {
        AppendCommandResult(context, u"LINUX64");
    } else if (word.EqualsNoCase(u"ComputerName")) {
        AppendCommandResult(context, ComputerName());
    } else if (word.EqualsNoCase(u"UserName")) {
        AppendCommandResult(context, UserName());
    } else if (word.EqualsNoCase(u"ComputerLanguage")) {
        AppendCommandResult(context, ComputerLanguage());
    } else if (word.EqualsNoCase(u"History")) {
        // The document keeps no history lines of its own yet: the answer is one empty item.
        AppendCommandResult(context, cWString());
    } else {
        cWString answer(u"\"");
        answer += FromNarrow(GetProductName());
        answer += u"\" ";
        answer += GetVersionText(1 | 2 | 4);
        answer += u" ";
        answer += GetLocalizedText(kTextVersionTail);
        AppendCommandResult(context, answer);
    }
}

void CvResizePage(cCommandContext& context, const cWString& arguments) {
    ParseCommandNumbers(arguments, 3);
    const int32_t width = CommandIntArgs[0];
    const int32_t height = CommandIntArgs[1];
    int32_t mode = CommandIntArgs[2];
    if (mode < 0 || mode > 2)
        mode = 0;
    cStoryboard* project = GetCurrentStoryboard();
    cStoryboard* made = nullptr;
    // A page whose image the program cannot hold fails before anything is allocated.
    if (project && cRGBABlock::IsLoadableSize(width, height)) {
        if (mode == 0) {
            made = new cStoryboard(width, height, project->GetFrameRate(), project->GetPixelAspectRatio(),
                                   project->GetFieldOrder(), project->GetStartFrame(), false);
            if (!cStoryboard::HasContent(made)) {
                delete made;
                made = nullptr;
            } else {
                made->SetFilePath(project->GetPath());
            }
        } else if (gInfoSeams.createConvertedCopy) {
            made = gInfoSeams.createConvertedCopy(project, width, height, mode == 2);
        }
    }
    if (!made) {
        AppendCommandError(context, -1);
        return;
    }
    made->Activate();
    // When memory runs out while the new page is made current, the former one is current again: it stays.
    const cMultiProject* current = GetCurrentProject();
    if (current == nullptr || current->GetStoryboard() != made) {
        project->Activate();
        made->Close();
        AppendCommandError(context, -1);
        return;
    }
    project->Close();
}

} // namespace

void SetInfoCommandSeams(const cInfoCommandSeams& seams) {
    gInfoSeams = seams;
}

void InstallInfoCommands() {
    SetCommandHandler("cv_getwidth", CvGetWidth);
    SetCommandHandler("cv_getheight", CvGetHeight);
    SetCommandHandler("cv_ratio", CvRatio);
    SetCommandHandler("cv_getprojectname", CvGetProjectName);
    SetCommandHandler("cv_projectheaderinfo", CvProjectHeaderInfo);
    SetCommandHandler("cv_projectheaderauthor", CvProjectHeaderAuthor);
    SetCommandHandler("cv_projectheadernotes", CvProjectHeaderNotes);
    SetCommandHandler("cv_readprojectstring", CvReadProjectString);
    SetCommandHandler("cv_writeprojectstring", CvWriteProjectString);
    SetCommandHandler("cv_readclipstring", CvReadClipString);
    SetCommandHandler("cv_writeclipstring", CvWriteClipString);
    SetCommandHandler("cv_readuserstring", CvReadUserString);
    SetCommandHandler("cv_writeuserstring", CvWriteUserString);
    SetCommandHandler("cv_getuser", CvGetUser);
    SetCommandHandler("cv_getlanguage", CvGetLanguage);
    SetCommandHandler("cv_version", CvVersion);
    SetCommandHandler("cv_resizepage", CvResizePage);
}
