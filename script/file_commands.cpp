#include "script/file_commands.h"

#include "document/document.h"
#include "document/project_file.h"
#include "foundation/file_path.h"
#include "foundation/wide_string_list.h"
#include "script/command_shared.h"
#include "shell/program_entry.h"

namespace {

// "silent" followed by "on" or "1", whole words without regard to case.
bool AsksForSilence(const cWString& options) {
    cWString option;
    cWString value;
    ExtractEscapedWord(ExtractEscapedWord(options, option), value);
    return option.EqualsNoCase(u"silent") && (value.EqualsNoCase(u"on") || value == u"1");
}

// The name as a path: a second instance sends absolute names, taken as they stand; any other name is looked for in
// the script search folders.
cFilePath ProjectPath(const cWString& name) {
    if (name[0] == u'/')
        return cFilePath(name);
    return ResolveScriptFilePath(name);
}

} // namespace

void CvLoadProject(cCommandContext& context, const cWString& arguments) {
    cWString name;
    const cWString options = ExtractEscapedWord(arguments, name);
    if (name.IsEmpty()) {
        AppendCommandError(context, -1);
        return;
    }
    // The same opener as the program's own command line: a file that does not open is told to the user there.
    cWStringList names;
    names.AppendDoubling(ProjectPath(name).GetText());
    SetGlobalNoPrompt(AsksForSilence(options));
    const int32_t opened = OpenProjectFiles(names);
    SetGlobalNoPrompt(false);
    cStoryboard* document = GetCurrentStoryboard();
    if (opened == 0 || document == nullptr) {
        AppendCommandResult(context, u"-1");
        return;
    }
    AppendCommandResult(context, document->GetUniqueId().ToText());
}
