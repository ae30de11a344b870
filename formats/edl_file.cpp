/*
 * Gathers the lines of an edit decision list in memory and produces the file only in Write. The
 * CMX 3600 methods format or check their arguments and then end in SetHeaderLine or AddLine of the
 * base class, so none of them touches the disk. Header lines are set by index and may be replaced
 * later, while body lines are appended and keep the order of the calls. SetPath has to come before
 * Write.
 */
#include "formats/edl_file.h"

#include "foundation/file.h"
#include "foundation/result_code.h"

namespace {

// The track names a CMX 3600 event may carry, in upper case.
constexpr const char16_t* kEdlTracks[] = {u"A", u"B", u"V", u"A2", u"A2/V", u"AA", u"AA/V", u"NONE"};

cWString EdlUpper(const cWString& text) {
    cWString upper;
    text.ToUpper(upper);
    return upper;
}

bool IsEdlTrack(const cWString& track) {
    const cWString upper = EdlUpper(track);
    for (const char16_t* name : kEdlTracks)
        if (upper == cWString(name))
            return true;
    return false;
}

// Writes the line in the system code page followed by LF; false after a short write.
bool WriteEdlLine(cFileBasic& file, const cWString& line) {
    const cNarrowText narrow(line, false);
    // An empty line skips this write and consists of the LF alone.
    if (narrow.Length() > 0 && file.Write(narrow.Data(), narrow.Length()) != narrow.Length())
        return false;
    return file.Write("\n", 1) == 1;
}

} // namespace

void cEDLFile::SetPath(const cFilePath& path) {
    mPath = path;
    mPath.SetExtensionName(cWString(u"edl"));
}

void cEDLFile::SetHeaderLine(const cWString& text, int32_t index) {
    if (index < 0)
        return;
    // Index 2 on an empty list appends three empty lines, the last of which then takes the text.
    while (mHeaderLines.Count() < index + 1)
        mHeaderLines.Append(cWString());
    mHeaderLines[index] = text;
}

void cEDLFile::AddLine(const cWString& text) {
    mBodyLines.Append(text);
}

int32_t cEDLFile::Write() {
    cFileBasic file;
    if (const int32_t opened = file.OpenWrite(mPath); opened != 0)
        return opened;
    bool written = true;
    for (int32_t i = 0; written && i < mHeaderLines.Count(); ++i)
        written = WriteEdlLine(file, mHeaderLines[i]);
    for (int32_t i = 0; written && i < mBodyLines.Count(); ++i)
        written = WriteEdlLine(file, mBodyLines[i]);
    if (written)
        written = file.Write("\n", 1) == 1;
    // Close runs after a failed write too, but the write's failure outranks whatever code Close
    // gives.
    const int32_t closed = file.Close();
    if (!written)
        return FourCC("writ");
    return closed;
}

void cEDLFileCMX3600::SetTitle(const cWString& title) {
    mTitle = title;
    SetHeaderLine(u"TITLE: " + title, 0);
}

void cEDLFileCMX3600::SetFCM(const cWString& mode) {
    mFCM = mode;
    SetHeaderLine(u"FCM: " + mode, 1);
}

void cEDLFileCMX3600::AddComment(const cWString& text) {
    AddLine(text.IsEmpty() ? cWString() : u"* " + text);
}

void cEDLFileCMX3600::AddClipName(const cWString& /*reel*/, const cWString& name) {
    AddLine(u"* FROM CLIP NAME: " + name);
}

void cEDLFileCMX3600::AddAudioChannelNote(int32_t channel) {
    if (channel == 3 || channel == 4)
        AddLine(cWString::Format(u"AUD %d", channel));
}

void cEDLFileCMX3600::AddEvent(int32_t event, const cWString& reel, const cWString& track, const cWString& transition,
                               const cWString& transitionDuration, const cWString& sourceIn, const cWString& sourceOut,
                               const cWString& recordIn, const cWString& recordOut) {
    if (reel.IsEmpty() || track.IsEmpty() || transition.IsEmpty())
        return;
    // The upper-case copies serve the comparison only, so "a2/v" passes and goes into the line in
    // lower case.
    if (!IsEdlTrack(track) || EdlUpper(transition) != cWString(u"C"))
        return;
    const cWString number = FormatEventNumber(event);
    if (number.IsEmpty() || EdlUpper(reel).Length() > 8)
        return;
    const cWString blank(u" ");
    // An empty duration still has a blank on both sides, so a cut shows two blanks between "C" and
    // the first time code.
    AddLine(number + blank + reel + blank + track + blank + transition + blank + transitionDuration + blank + sourceIn +
            blank + sourceOut + blank + recordIn + blank + recordOut);
}

void cEDLFileCMX3600::AddCut(int32_t event, const cWString& reel, const cWString& track, const cWString& sourceIn,
                             const cWString& sourceOut, const cWString& recordIn, const cWString& recordOut) {
    AddEvent(event, reel, track, cWString(u"C"), cWString(), sourceIn, sourceOut, recordIn, recordOut);
}

cWString cEDLFileCMX3600::GetUndefinedReelName(int32_t event) const {
    const cWString number = FormatEventNumber(event);
    // Without a number the name is empty rather than a bare "UND"; event 12 gives "UND012", whose
    // six characters pass AddEvent's reel check.
    return number.IsEmpty() ? cWString() : u"UND" + number;
}

cWString cEDLFileCMX3600::FormatEventNumber(int32_t event) const {
    // The cast turns -1 into 4294967295, so one comparison refuses negative and too large numbers.
    if (static_cast<uint32_t>(event) >= 1000u)
        return cWString();
    return cWString::Format(u"%03d", event);
}
