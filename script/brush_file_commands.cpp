/*
 * Turns the text after a brush command's name into a call to the brush file functions and appends
 * an answer on every path through it. The first word, quoted or not, becomes the path;
 * cv_loadbrushanim also parses the words after it as options. The custom brush is shared state
 * outside these functions, so a save writes whatever brush is current. Failures have two forms: an
 * error code, or the plain text -1.
 */
#include "script/brush_file_commands.h"

#include "document/custom_brush.h"
#include "formats/brush_files.h"
#include "formats/image_files.h"
#include "foundation/file_path.h"
#include "script/command_shared.h"
#include "tools/framework/script_arguments.h"

namespace {

// True when the text starts with the first `length` characters of the word, case ignored.
bool StartsWithWord(const cWString& text, const char16_t* word, int32_t length) {
    // The length test comes first, so a shorter text such as "ti" for three letters of "time" does
    // not match. Whatever follows the prefix is ignored: "timeless" matches too.
    return text.Length() >= length && cWString(text.Text(), length).EqualsNoCase(cWString(word, length));
}

// The first word of the arguments resolved as a file path; empty for an empty word.
cFilePath FirstWordPath(const cWString& arguments, cWString* rest = nullptr) {
    cWString name;
    cWString after = ExtractQuotedWord(arguments, name);
    if (rest != nullptr)
        *rest = after;
    return name.IsEmpty() ? cFilePath() : ResolveScriptFilePath(name);
}

} // namespace

cBrushAnimationOptions ParseBrushAnimationOptions(const cWString& rest) {
    cBrushAnimationOptions options;
    int32_t numbers = 0;
    cWString text = rest;
    for (;;) {
        text.TrimLeft();
        if (text.IsEmpty())
            break;
        if (StartsWithWord(text, u"time", 3)) {
            options.time = true;
        } else if (StartsWithWord(text, u"preload", 4)) {
            options.preload = true;
        } else if (text[0] >= u'0' && text[0] <= u'9') {
            // The first number is the start, the second the count, later ones are ignored. A word
            // with a minus sign is not a number here, so "10 -5 2" gives first 10 and count 2.
            if (numbers == 0)
                options.first = text.ToInt();
            else if (numbers == 1)
                options.count = text.ToInt() < 0 ? 0 : text.ToInt();
            ++numbers;
        }
        cWString word;
        // The whole word is dropped, a quoted one as a unit, so digits inside it are never taken
        // for numbers.
        text = ExtractQuotedWord(text, word);
    }
    return options;
}

void CvLoadBrush(cCommandContext& context, const cWString& arguments) {
    if (arguments.IsEmpty()) {
        AppendCommandError(context, -1);
        return;
    }
    AppendCommandError(context, LoadBrushFile(FirstWordPath(arguments)) ? 0 : -1);
}

void CvLoadBrushAnim(cCommandContext& context, const cWString& arguments) {
    cWString rest;
    const cFilePath path = FirstWordPath(arguments, &rest);
    if (path.GetComponentCount() == 0) {
        AppendCommandError(context, -1);
        return;
    }
    const cBrushAnimationOptions options = ParseBrushAnimationOptions(rest);
    if (!LoadBrushAnimation(path, options.time, options.first, options.count, options.preload)) {
        AppendCommandResult(context, u"-1");
        return;
    }
    AppendCommandResult(context, cWString::Format(u"%d", GetCustomBrushImageCount()));
}

void CvSaveBrush(cCommandContext& context, const cWString& arguments) {
    cFilePath path = FirstWordPath(arguments);
    if (path.GetComponentCount() == 0) {
        AppendCommandError(context, -1);
        return;
    }
    // Without a brush the saver warns; the command still answers the name as a save would have given it.
    const bool hasBrush = FindCustomBrushImage() != nullptr;
    const int32_t result = SaveCurrentBrush(path);
    // A failure is an error only if there was a brush to save; otherwise control falls through to
    // the path answer.
    if (result != 0 && hasBrush) {
        AppendCommandError(context, result);
        return;
    }
    ApplySaveExtension(path);
    AppendCommandResult(context, path.GetText());
}

void CvSaveBrushAnim(cCommandContext& context, const cWString& arguments) {
    cFilePath path = FirstWordPath(arguments);
    // An empty path is passed on, not refused as in cv_savebrush.
    if (!SaveCurrentBrushAnimation(path)) {
        AppendCommandResult(context, u"-1");
        return;
    }
    ApplySaveExtension(path);
    AppendCommandResult(context, path.GetText());
}
