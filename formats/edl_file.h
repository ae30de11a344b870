#pragma once
// Edit decision lists as text files: cEDLFile keeps the header and body lines in memory and writes them out;
// cEDLFileCMX3600 speaks the CMX 3600 vocabulary (title and frame code mode headers, checked event lines, clip name
// and audio channel notes, comments).
#include <cstdint>

#include "foundation/file_path.h"
#include "foundation/wide_string.h"
#include "foundation/wide_string_list.h"

class cEDLFile {
public:
    cEDLFile() = default;
    virtual ~cEDLFile() = default;
    cEDLFile(const cEDLFile&) = delete;
    cEDLFile& operator=(const cEDLFile&) = delete;

    // Keeps the path with the extension "edl" (replacing the last component's extension, or appended).
    virtual void SetPath(const cFilePath& path);
    virtual const cFilePath& GetPath() const { return mPath; }
    virtual const cWStringList& GetHeaderLines() const { return mHeaderLines; }
    virtual const cWStringList& GetBodyLines() const { return mBodyLines; }
    // Header line index becomes the text; a shorter list grows with empty lines first.
    virtual void SetHeaderLine(const cWString& text, int32_t index);
    virtual void AddLine(const cWString& text);
    // Writes the header lines, then the body lines, each in the system code page followed by LF, then one more LF.
    // 0, or the file layer's code: the open's (nothing written), 'writ' for a short write, else the close's.
    virtual int32_t Write();

private:
    cFilePath mPath;
    cWStringList mHeaderLines;
    cWStringList mBodyLines;
};

class cEDLFileCMX3600 : public cEDLFile {
public:
    // Header line 0: "TITLE: " and the title.
    virtual void SetTitle(const cWString& title);
    virtual const cWString& GetTitle() const { return mTitle; }
    // Header line 1: "FCM: " and the frame code mode ("DROP FRAME" or "NON-DROP FRAME").
    virtual void SetFCM(const cWString& mode);
    virtual const cWString& GetFCM() const { return mFCM; }
    // "* " and the text; an empty text adds an empty line.
    virtual void AddComment(const cWString& text);
    // "* FROM CLIP NAME: " and the name; the reel is not written.
    virtual void AddClipName(const cWString& reel, const cWString& name);
    // "AUD 3" or "AUD 4"; other channels add nothing.
    virtual void AddAudioChannelNote(int32_t channel);
    // One event line: number, reel, track, transition, transition duration and the four time codes, separated by one
    // blank each. Added only when reel, track and transition are given, the track (in upper case) is one of A, B, V,
    // A2, A2/V, AA, AA/V, NONE, the transition is C, the number is below 1000 and the reel has at most 8 characters;
    // otherwise nothing is added and nothing is reported.
    virtual void AddEvent(int32_t event, const cWString& reel, const cWString& track, const cWString& transition,
                          const cWString& transitionDuration, const cWString& sourceIn, const cWString& sourceOut,
                          const cWString& recordIn, const cWString& recordOut);
    // A cut: transition "C" without duration.
    virtual void AddCut(int32_t event, const cWString& reel, const cWString& track, const cWString& sourceIn,
                        const cWString& sourceOut, const cWString& recordIn, const cWString& recordOut);
    // "UND" and the event number's text; empty when the number has none.
    virtual cWString GetUndefinedReelName(int32_t event) const;
    // "%03d" below 1000 (the number taken as unsigned, so negative numbers have no text); else empty.
    virtual cWString FormatEventNumber(int32_t event) const;

private:
    cWString mTitle;
    cWString mFCM;
};
