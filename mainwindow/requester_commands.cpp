/*
 * Lets scripts put questions to the user and hands each reply back as text appended to the command
 * context. InstallRequesterCommands binds the handlers to their command names; a handler takes the
 * rest of the command line, usually splits it into fields at vertical bars, asks, and turns the
 * reply into the answer. The handlers for lists, files, numbers and strings choose between a
 * window and a text prompt through AreMessageWindowsEnabled, while the question and the warning go
 * straight to the user-interaction functions. The three number commands share AskNumber, which
 * reads its values from the global argument arrays after ParseCommandNumbers has run.
 */
#include "mainwindow/requester_commands.h"

#include <cstdint>

#include "foundation/pointer_array.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "foundation/wide_string_list.h"
#include "gui/file_browser.h"
#include "gui/menu.h"
#include "gui/messages.h"
#include "gui/value_requester.h"
#include "script/command_dispatcher.h"
#include "script/command_table.h"

namespace {

namespace nUI = nBase::nUserInteraction;

constexpr uint32_t kAngleUnitText = 1051;
constexpr uint32_t kTextTitleText = 22800;
constexpr uint32_t kNumberTitleText = 22810;

// Field `index` of a list split at vertical bars; a missing field is empty.
cWString Field(const cWStringList& fields, int32_t index) {
    // Lets handlers read optional trailing fields without counting first. Only the upper end is
    // tested, so index must not be negative.
    return index < fields.Count() ? fields[index] : cWString();
}

// An empty field keeps its place, so "Save||x.png|" still has "x.png" at index 2; empty text gives
// a list with no fields.
cWStringList SplitFields(const cWString& text) {
    cWStringList fields;
    text.Split(fields, cWString(u"|"));
    return fields;
}

// The two characters "\n" of a script's text as a line break, and back.
cWString WithLineBreaks(cWString text) {
    text.ReplaceAll(u"\\n", 2, u"\n", 1);
    return text;
}

cWString WithEscapedLineBreaks(cWString text) {
    text.ReplaceAll(u"\n", 1, u"\\n", 2);
    return text;
}

// The reply without the blanks around it.
cWString Trimmed(cWString text) {
    text.TrimLeft();
    // end moves back over trailing blanks and stops at 0, so a reply of blanks alone becomes
    // empty, which the file and number requests treat as a cancel.
    int32_t end = text.Length();
    while (end > 0 && (text[end - 1] == u' ' || text[end - 1] == u'\t' || text[end - 1] == u'\r'))
        --end;
    return cWString(text.Text(), end);
}

// A reply that is a whole number, possibly negative: false for anything else.
bool ReadIndex(const cWString& text, int32_t& value) {
    // A leading minus is skipped for the digit test, and a lone "-" fails because no digit follows
    // it. At most nine digits are accepted, so the largest value, 999999999, fits in int32_t. On
    // failure value is left unchanged.
    const int32_t start = text.Length() > 0 && text[0] == u'-' ? 1 : 0;
    if (text.Length() <= start || text.Length() - start > 9 || !text.IsDigits(start, text.Length() - start))
        return false;
    value = text.ToInt();
    return true;
}

// Answers with the zero-based index, a blank and the item's text: the second of "red|green|blue"
// gives "1 green". A list without items answers a bare "-1" and asks nothing.
void CvListRequest(cCommandContext& context, const cWString& arguments) {
    const cWStringList items = SplitFields(arguments);
    if (items.Count() == 0) {
        AppendCommandResult(context, u"-1");
        return;
    }
    if (AreMessageWindowsEnabled()) {
        const int32_t chosen = PopupNameList(items, cPointerArray(), -1);
        if (chosen >= 0 && chosen < items.Count())
            AppendCommandResult(context, cWString::Format(u"%d ", chosen) + items[chosen]);
        else
            AppendCommandResult(context, u"-1 Cancel");
        return;
    }
    cWString message;
    for (int32_t i = 0; i < items.Count(); ++i) {
        if (i > 0)
            message += u"\n";
        message += cWString::Format(u"%d ", i) + items[i];
    }
    cWString reply;
    int32_t chosen = -1;
    // ReadIndex must come before the range test because it sets chosen. With three items, "green"
    // fails to parse, while "3" and "-1" parse but fall outside 0 to 2; all of them end as a
    // cancel.
    if (nUI::AskText(message, reply) && ReadIndex(Trimmed(reply), chosen) && chosen >= 0 && chosen < items.Count()) {
        AppendCommandResult(context, cWString::Format(u"%d ", chosen) + items[chosen]);
        return;
    }
    AppendCommandResult(context, u"-1 Cancel");
}

void CvRequestFile(cCommandContext& context, const cWString& arguments) {
    const cWStringList fields = SplitFields(arguments);
    cWString title = Field(fields, 0);
    const cWString folder = Field(fields, 1);
    const cWString file = Field(fields, 2);
    const cWString pattern = Field(fields, 3);
    cWString start = folder;
    // "/data" and "a.png" give "/data/a.png", and "/data/" gets no second slash. With one of the
    // two empty, start is just the other.
    if (!folder.IsEmpty() && !file.IsEmpty()) {
        if (folder[folder.Length() - 1] != u'/')
            start += u"/";
        start += file;
    } else if (folder.IsEmpty()) {
        start = file;
    }
    // ">" asks for a file to open, "<" (or no mark) for one to save; a lone mark is the title itself.
    const bool open = title.Length() >= 2 && title[0] == u'>';
    // The mark may go only now, since open was read from title[0].
    if (title.Length() >= 2 && (title[0] == u'>' || title[0] == u'<'))
        title.Remove(0, 1);
    if (AreMessageWindowsEnabled()) {
        cFileBrowser browser = cFileBrowser::cFileBrowserAtDrive();
        browser.SetDirectory(start);
        browser.SetPattern(pattern, pattern);
        browser.SetTitle(title);
        AppendCommandResult(context, browser.Run(open ? 1 : 0) ? browser.GetPath() : cWString(u"Cancel"));
        return;
    }
    cWString message = title;
    if (!pattern.IsEmpty())
        message += u" (" + pattern + u")";
    cWString reply = start;
    if (!nUI::AskText(message, reply) || Trimmed(reply).IsEmpty()) {
        AppendCommandResult(context, u"Cancel");
        return;
    }
    reply = Trimmed(reply);
    // A relative reply is placed in the folder: "c.png" with "/data" becomes "/data/c.png". An
    // unchanged start is left alone because it already includes the folder; otherwise accepting
    // "data/a.png" for the folder "data" would give "data/data/a.png". reply[0] exists, since an
    // empty reply has returned above.
    if (reply[0] != u'/' && !folder.IsEmpty() && reply != start)
        reply = folder + (folder[folder.Length() - 1] == u'/' ? u"" : u"/") + reply;
    AppendCommandResult(context, reply);
}

// kInteger has its own path with int32_t values; kReal and kAngle share the double path and differ
// in the requester called and the unit added to the prompt.
enum eNumberKind { kInteger, kReal, kAngle };

void AskNumber(cCommandContext& context, const cWString& arguments, eNumberKind kind) {
    if (arguments.IsEmpty()) {
        AppendCommandError(context, -1);
        return;
    }
    // Puts the leading start value, minimum and maximum into the argument arrays and returns the
    // text after them: "5 0 10 How many" leaves 5, 0, 10 and the title "How many". Numbers not
    // given read as 0.
    cWString title = ParseCommandNumbers(arguments, 3);
    title.TrimLeft();
    if (title.IsEmpty())
        title = nUI::LocalizedText(kNumberTitleText);
    if (kind == kInteger) {
        const int32_t minimum = CommandIntArgs[1];
        const int32_t maximum = CommandIntArgs[2];
        if (AreMessageWindowsEnabled()) {
            int32_t value = CommandIntArgs[0];
            if (RequestInteger(title, &value, minimum, maximum) == 0)
                AppendCommandResult(context, cWString::Format(u"%d", value));
            else
                AppendCommandResult(context, u"Cancel");
            return;
        }
        cWString reply = cWString::Format(u"%d", CommandIntArgs[0]);
        const cWString message = title + cWString::Format(u" [%d .. %d]", minimum, maximum);
        if (!nUI::AskText(message, reply) || Trimmed(reply).IsEmpty()) {
            AppendCommandResult(context, u"Cancel");
            return;
        }
        int32_t value = Trimmed(reply).ToInt();
        // The prompt accepts any number, so the range is applied here: "70" in 0 to 10 becomes 10.
        // With minimum above maximum the typed value stands.
        if (minimum <= maximum)
            value = value < minimum ? minimum : value > maximum ? maximum : value;
        AppendCommandResult(context, cWString::Format(u"%d", value));
        return;
    }
    const double minimum = CommandRealArgs[1];
    const double maximum = CommandRealArgs[2];
    if (AreMessageWindowsEnabled()) {
        double value = CommandRealArgs[0];
        const int32_t result = kind == kAngle ? RequestAngle(title, &value, minimum, maximum)
                                              : RequestReal(title, &value, minimum, maximum);
        AppendCommandResult(context, result == 0 ? cWString::Format(u"%g", value) : cWString(u"Cancel"));
        return;
    }
    // The suggestion has two decimals, while the answer uses %g, which drops trailing zeros: 1.5
    // is offered as "1.50", and a reply of 9 in 0 to 2 answers "2".
    cWString reply = cWString::Format(u"%.2f", CommandRealArgs[0]);
    cWString message = title + cWString::Format(u" [%g .. %g]", minimum, maximum);
    if (kind == kAngle)
        message += u" " + nUI::LocalizedText(kAngleUnitText);
    if (!nUI::AskText(message, reply) || Trimmed(reply).IsEmpty()) {
        AppendCommandResult(context, u"Cancel");
        return;
    }
    double value = Trimmed(reply).ToDouble();
    if (minimum <= maximum)
        value = value < minimum ? minimum : value > maximum ? maximum : value;
    AppendCommandResult(context, cWString::Format(u"%g", value));
}

void CvRequestNumber(cCommandContext& context, const cWString& arguments) {
    AskNumber(context, arguments, kInteger);
}

void CvRequestFloat(cCommandContext& context, const cWString& arguments) {
    AskNumber(context, arguments, kReal);
}

void CvRequestAngle(cCommandContext& context, const cWString& arguments) {
    AskNumber(context, arguments, kAngle);
}

void CvRequestString(cCommandContext& context, const cWString& arguments) {
    cWString text = arguments;
    const bool multiline = text.Length() >= 9 && text.EqualsNoCase(cWString(u"multiline"), 9);
    if (multiline) {
        text.Remove(0, 9);
        text.TrimLeft();
    }
    const cWStringList fields = SplitFields(text);
    cWString title = Field(fields, 0);
    cWString reply = Field(fields, 1);
    if (multiline) {
        if (title.IsEmpty())
            title = nUI::LocalizedText(kTextTitleText);
        reply = WithLineBreaks(reply);
    }
    bool confirmed = false;
    // The two requesters report differently: RequestText is true when confirmed, RequestString is
    // 0.
    if (AreMessageWindowsEnabled())
        confirmed = multiline ? RequestText(title, &reply) : RequestString(title, &reply) == 0;
    else
        confirmed = nUI::AskText(title, reply);
    if (!confirmed) {
        AppendCommandResult(context, u"Cancel");
        return;
    }
    // A multi-line reply goes back with its breaks escaped, so the answer stays on one line. An
    // empty reply that was confirmed is a valid answer here, not a cancel.
    AppendCommandResult(context, multiline ? WithEscapedLineBreaks(reply) : reply);
}

void CvRequest(cCommandContext& context, const cWString& arguments) {
    const cWStringList fields = SplitFields(arguments);
    const bool first = nUI::AskYesNo(WithLineBreaks(Field(fields, 0)), Field(fields, 1), Field(fields, 2));
    AppendCommandResult(context, first ? u"1" : u"0");
}

void CvWarn(cCommandContext& /*context*/, const cWString& arguments) {
    // The whole argument is the message; vertical bars are not split, and nothing is appended to
    // the result.
    nUI::WarningDefaultButton(WithLineBreaks(arguments));
}

} // namespace

void InstallRequesterCommands() {
    SetCommandHandler("cv_listrequest", CvListRequest);
    SetCommandHandler("cv_reqfile", CvRequestFile);
    SetCommandHandler("cv_reqnum", CvRequestNumber);
    SetCommandHandler("cv_reqfloat", CvRequestFloat);
    SetCommandHandler("cv_reqangle", CvRequestAngle);
    SetCommandHandler("cv_reqstring", CvRequestString);
    SetCommandHandler("cv_request", CvRequest);
    SetCommandHandler("cv_warn", CvWarn);
}
