#include "mainwindow/note_commands.h"

#include "foundation/wide_string.h"
#include "platform/wide_text.h"
#include "script/command_dispatcher.h"
#include "script/command_table.h"
#include "timeline/timeline_notes.h"

namespace {

// True when the text begins with the word, without regard to case.
bool NoteTextBeginsWith(const cWString& text, const char16_t* word) {
    size_t length = 0;
    while (word[length] != 0)
        ++length;
    return size_t(text.Length()) >= length && nWideText::CompareNoCase(text.Text(), word, length) == 0;
}

// The lock before the change, then "0", "unlock", "off" unlock, "1", "lock", "on" lock and "toggle" toggles (each
// as the beginning of the text); anything else changes nothing. The strip is drawn again in every case.
void CvNoteLock(cCommandContext& context, const cWString& arguments) {
    cTimelineNotes& notes = GetTimelineNotes();
    AppendCommandResult(context, notes.mLock ? u"On" : u"Off");
    cWString text = arguments;
    text.TrimLeft();
    if (NoteTextBeginsWith(text, u"0") || NoteTextBeginsWith(text, u"unlock") || NoteTextBeginsWith(text, u"off"))
        notes.mLock = false;
    else if (NoteTextBeginsWith(text, u"1") || NoteTextBeginsWith(text, u"lock") || NoteTextBeginsWith(text, u"on"))
        notes.mLock = true;
    else if (NoteTextBeginsWith(text, u"toggle"))
        notes.mLock = !notes.mLock;
    notes.mFullRedraw = 1;
}

} // namespace

void InstallNoteCommands() {
    SetCommandHandler("cv_notelock", CvNoteLock);
}
