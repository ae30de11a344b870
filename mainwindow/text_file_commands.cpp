/*
 * Scripts read and write text files here, one line per command, and each command opens its file
 * anew. Paths are resolved first and then checked for "..", so the check sees the path that would
 * really be opened. Writing also depends on a permission kept for the whole process, which the
 * first write or an explicit question settles. Words that are too few or a verb that is unknown
 * give no answer.
 */
#include "mainwindow/text_file_commands.h"

#include <memory>

#include "foundation/file.h"
#include "foundation/file_path.h"
#include "foundation/file_system.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "foundation/wide_string_list.h"
#include "mainwindow/diagnostics_menu.h"
#include "network/utf8_validation.h"
#include "script/command_dispatcher.h"
#include "script/command_shared.h"
#include "script/command_table.h"
#include "tools/framework/script_arguments.h"

namespace {

// The question asked before a script writes its first file.
constexpr uint32_t kWriteQuestionText = 200000;
// The line buffer: a longer line is read as several.
constexpr int32_t kLineBufferSize = 4095;

// Once it has left 0, writes no longer ask; only AskUser or the setter changes it again.
int32_t gWritePermission = 0;

// A path that climbs out of its folder through ".." is never touched.
bool ClimbsUp(const cFilePath& path) {
    // Whole components are compared, so a name such as "a..b" passes.
    for (int32_t i = 0; i < path.GetComponentCount(); ++i) {
        if (path.GetComponent(i) == u"..")
            return true;
    }
    return false;
}

bool AskWritePermission(const cWString& message) {
    return nBase::nUserInteraction::AskYesNoDefault(message);
}

void CvReadTextFile(cCommandContext& context, const cWString& arguments) {
    cWStringList words;
    SplitArguments(words, arguments);
    if (words.Count() < 2)
        return;
    // 64 bits: the line count read is n + 1, and n may be the largest int a script can write.
    const int64_t line = words[0].ToInt();
    const cFilePath path = ResolveScriptFilePath(words[1]);
    if (ClimbsUp(path)) {
        AppendCommandResult(context, u"Cannot open");
        return;
    }
    if (path.IsDirectory()) {
        cWStringList names;
        // The folder is listed anew on each call and no sorting is asked for, so an entry's number
        // may change when the folder does.
        path.GetFileSystem()->List(path, names, kSortNone, kListSkipDotEntries);
        if (line >= 0 && line < names.Count())
            AppendCommandResult(context, cWString::Format(u"%d ", int32_t(line)) + names[int32_t(line)]);
        else
            AppendCommandResult(context, u"EOF");
        return;
    }
    cFileBasicBuffered file;
    if (file.OpenRead(path) != 0) {
        AppendCommandResult(context, u"Cannot open");
        return;
    }
    // Tested after opening, so a missing file answers "Cannot open" even for a negative number.
    if (line < 0) {
        AppendCommandResult(context, u"EOF");
        return;
    }
    char buffer[kLineBufferSize];
    // Each read overwrites the buffer, and the last one holds the wanted line: number 2 takes
    // three reads. A script that walks a file line by line rereads it from the start each time.
    for (int64_t i = 0; i <= line; ++i) {
        if (file.ReadLine(buffer, kLineBufferSize) <= 0) {
            AppendCommandResult(context, u"EOF");
            return;
        }
    }
    // The encoding is judged for each line by itself, not for the file.
    const cWString text = MultiByteToWString(buffer, IsValidUTF8(buffer) ? 1 : 0);
    AppendCommandResult(context, cWString::Format(u"%d ", int32_t(line)) + text);
}

// Words from index `first` on, joined with one blank, followed by a carriage return and a line feed.
cWString JoinedLine(const cWStringList& words, int32_t first) {
    // With no words from `first` on, the result is just the line end, so a Create without text
    // writes an empty line.
    cWString text;
    for (int32_t i = first; i < words.Count(); ++i) {
        if (i > first)
            text += u" ";
        text += words[i];
    }
    text += u"\r\n";
    return text;
}

// Expects an open file and closes it before answering. Words 0 and 1 are the verb and the path, so
// the text starts at 2.
void WriteLine(cCommandContext& context, cFileInterface& file, const cWStringList& words, bool utf8) {
    const cWString text = JoinedLine(words, 2);
    file.WriteString(text, utf8);
    file.Close();
    AppendCommandResult(context, text);
}

// The words are taken from the front: optional "strict", optional "encoding" with its value, verb,
// path, text. Each prefix is removed once read, so the next part is again word 0. The order is
// fixed: "strict" after "encoding" would be taken for the verb.
void CvWriteTextFile(cCommandContext& context, const cWString& arguments) {
    cWStringList words;
    SplitArguments(words, arguments);
    // Handled before the word count check because it may stand alone. It asks even when an answer
    // exists and replaces that answer.
    if (words.Count() >= 1 && words[0].EqualsNoCase(u"AskUser")) {
        cWString message;
        if (words.Count() >= 2) {
            message = words[1];
            message += u"\n";
        }
        message += nBase::nUserInteraction::LocalizedText(kWriteQuestionText);
        if (AskWritePermission(message)) {
            gWritePermission = 1;
            AppendCommandResult(context, u"OK");
        } else {
            gWritePermission = -1;
            AppendCommandResult(context, u"Forbidden");
        }
        return;
    }
    if (words.Count() < 2)
        return;
    bool strict = false;
    if (words[0].EqualsNoCase(u"strict")) {
        strict = true;
        words.RemoveRange(0, 1);
        if (words.Count() < 2)
            return;
    }
    bool utf8 = true;
    if (words[0].EqualsNoCase(u"encoding")) {
        // Any value other than "native" means UTF-8.
        utf8 = !words[1].EqualsNoCase(u"native");
        words.RemoveRange(0, 2);
        if (words.Count() < 2)
            return;
    }
    // A reference into the list, so it is bound only after the last RemoveRange.
    const cWString& verb = words[0];
    const cFilePath path = strict ? MakeScriptFilePath(words[1]) : ResolveScriptFilePath(words[1]);
    const bool climbs = ClimbsUp(path);
    // Needs no permission and asks no question. A path with ".." gets the same empty answer as a
    // missing file.
    if (verb.EqualsNoCase(u"Exists")) {
        AppendCommandResult(context, !climbs && path.Exists() ? path.GetText() : cWString());
        return;
    }
    // A climbing path is refused before the question, so it neither prompts the user nor changes
    // the permission.
    if (gWritePermission < 0 || climbs) {
        AppendCommandResult(context, u"Forbidden");
        return;
    }
    // With the popup switched off, the first write grants the permission silently, and the grant
    // stays if the popup is switched on later.
    if (gWritePermission == 0) {
        if (GetScriptWriteFilePopup() &&
            !AskWritePermission(nBase::nUserInteraction::LocalizedText(kWriteQuestionText))) {
            gWritePermission = -1;
            AppendCommandResult(context, u"Forbidden");
            return;
        }
        gWritePermission = 1;
    }
    if (verb.EqualsNoCase(u"MkDir")) {
        if (path.Exists()) {
            AppendCommandResult(context, u"Exists");
            return;
        }
        path.GetFileSystem()->MakeDirectory(path, false, 0777);
        AppendCommandResult(context, path.GetText());
    } else if (verb.EqualsNoCase(u"Remove")) {
        path.Delete();
        AppendCommandResult(context, cWString());
    } else if (verb.EqualsNoCase(u"Create")) {
        cFileBasic file;
        if (file.OpenWrite(path) != 0) {
            AppendCommandResult(context, u"Cannot open");
            return;
        }
        WriteLine(context, file, words, utf8);
    } else if (verb.EqualsNoCase(u"Append")) {
        cFileBasic file;
        if (file.OpenReadWrite(path) != 0) {
            AppendCommandResult(context, u"Cannot open");
            return;
        }
        // Origin 2 is the end of the file; without the move the new line would overwrite the
        // beginning.
        file.Seek(0, 2);
        WriteLine(context, file, words, utf8);
    }
}

// The context stays unused, so the command gives an empty answer.
void CvMagicNumber(cCommandContext& /*context*/, const cWString& arguments) {
    RunMagicNumber(arguments);
}

} // namespace

void InstallTextFileCommands() {
    SetCommandHandler("cv_readtextfile", CvReadTextFile);
    SetCommandHandler("cv_writetextfile", CvWriteTextFile);
    SetCommandHandler("cv_magicnumber", CvMagicNumber);
}

int32_t GetScriptWritePermission() {
    return gWritePermission;
}

void SetScriptWritePermission(int32_t permission) {
    gWritePermission = permission;
}
