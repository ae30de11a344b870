#include "mainwindow/note_commands.h"

#include <algorithm>
#include <memory>

#include "document/multi_project.h"
#include "formats/image_files.h"
#include "foundation/file_path.h"
#include "foundation/wide_string.h"
#include "image/draw_on_image.h"
#include "image/rgba_block.h"
#include "platform/wide_text.h"
#include "script/command_dispatcher.h"
#include "script/command_shared.h"
#include "script/command_table.h"
#include "timeline/timeline_notes.h"

namespace {

// The strip is 200 note pixels high; a frame is 40 note pixels wide.
constexpr int32_t kNoteRows = 200;
constexpr double kNoteFrameWidth = 40.0;

// 1 blue, 2 red, anything else black; all opaque.
cRGBAPixel NoteColour(int32_t colour) {
    switch (colour) {
    case 1:
        return ArgbPixel(0xff0096ffu);
    case 2:
        return ArgbPixel(0xffff0000u);
    default:
        return ArgbPixel(0xff000000u);
    }
}

// The notes object bound to the current clip: the commands draw into the notes of the clip the script works on.
cTimelineNotes& CurrentNotes() {
    cTimelineNotes& notes = GetTimelineNotes();
    if (cMultiProject* clip = GetCurrentProject(); clip != nullptr && notes.GetClip() != clip)
        notes.SetClip(clip);
    return notes;
}

// The column of a time in frames given by a script; false for one that is no number. The strip reaches as far
// before and past the clip as a script may make a frame current there, so that what a number sets stays in
// proportion to the clip.
bool NoteColumn(double frames, int32_t& column) {
    if (!HoldCommandFrame(GetCurrentProject(), frames, kCommandFramesPastClip, kCommandFramesPastClip))
        return false;
    column = int32_t(frames * kNoteFrameWidth);
    return true;
}

// Composes the image over the strip with its top-left corner at (x, y): nothing while the strip is locked or when the
// image lies wholly above row 0 or starts below the last row.
void DrawIntoTimelineNotes(const cRGBABlock& image, int32_t x, int32_t y) {
    cTimelineNotes& notes = CurrentNotes();
    if (notes.mLock || y >= kNoteRows || y + image.Height() <= 0)
        return;
    notes.BlendImage(image, x, y);
    notes.mFullRedraw = 1;
}

// Fills the rows top..bottom (limited to the strip) of the columns left..right: nothing while the strip is locked or
// when the rectangle lies wholly above or below it.
void FillTimelineNotesRect(int32_t left, int32_t top, int32_t right, int32_t bottom, cRGBAPixel colour) {
    cTimelineNotes& notes = CurrentNotes();
    if (notes.mLock || bottom < 0 || top > kNoteRows - 1)
        return;
    notes.FillTiles(left, std::max(top, 0), right, std::min(bottom, kNoteRows - 1), colour);
    notes.mFullRedraw = 1;
}

// cv_notetext colour x y text: the text in the colour, its box's corner at frame x, row y.
void CvNoteText(cCommandContext& /*context*/, const cWString& arguments) {
    cWString text = ParseCommandNumbers(arguments, 3);
    text.TrimLeft();
    const int32_t colour = CommandIntArgs[0];
    int32_t x = 0;
    const int32_t y = CommandIntArgs[2];
    if (text.IsEmpty() || !NoteColumn(CommandRealArgs[1], x))
        return;
    const int32_t width = GetTextWidth(text);
    if (width <= 0)
        return;
    cRGBABlock image(width + 6, 22);
    if (!image.HasPixels())
        return;
    image.Clear();
    const cRGBAPixel pixel = NoteColour(colour);
    cRGBABlock::DrawText(&image, 2, 4, text, &pixel);
    DrawIntoTimelineNotes(image, x, y);
}

// cv_noterect colour x1 y1 x2 y2: frames across, rows down; colour 0 fills with transparency.
void CvNoteRect(cCommandContext& /*context*/, const cWString& arguments) {
    ParseCommandNumbers(arguments, 5);
    const int32_t colour = CommandIntArgs[0];
    int32_t x1 = 0, x2 = 0;
    if (!NoteColumn(CommandRealArgs[1], x1) || !NoteColumn(CommandRealArgs[3], x2))
        return;
    const int32_t y1 = CommandIntArgs[2];
    const int32_t y2 = CommandIntArgs[4];
    const cRGBAPixel fill = colour == 0 ? cRGBAPixel{0, 0, 0, 0} : NoteColour(colour);
    FillTimelineNotesRect(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), fill);
}

// cv_noteblitimage x y file: the picture file composed over the strip.
void CvNoteBlitImage(cCommandContext& context, const cWString& arguments) {
    cWString name = ParseCommandNumbers(arguments, 2);
    name.TrimLeft();
    int32_t x = 0;
    const bool placed = NoteColumn(CommandRealArgs[0], x);
    const int32_t y = CommandIntArgs[1];
    const cFilePath path = ResolveScriptFilePath(name);
    if (name.IsEmpty() || !path.IsFile()) {
        AppendCommandError(context, -1);
        return;
    }
    const std::unique_ptr<cRGBABlock> image(LoadImageFile(path));
    if (image == nullptr || !image->HasPixels()) {
        AppendCommandError(context, -2);
        return;
    }
    if (placed)
        DrawIntoTimelineNotes(*image, x, y);
}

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
    SetCommandHandler("cv_notetext", CvNoteText);
    SetCommandHandler("cv_noterect", CvNoteRect);
    SetCommandHandler("cv_noteblitimage", CvNoteBlitImage);
    SetCommandHandler("cv_notelock", CvNoteLock);
}
