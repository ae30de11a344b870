#pragma once
// The program's file chooser: a modal toolkit window with the folder as a text field, the folder's sub-folders and
// the files that match the pattern as a scrolling list of rows, the file name as a text field, and OK and Cancel.
// A folder row (or a folder typed as the name) opens that folder; a file row proposes its name, a double click on it
// chooses it. In open mode only an existing file can be chosen, in save mode any name in an existing folder.
#include <cstdint>

#include "foundation/wide_string.h"

// The program-wide choice of the operating system's file dialogs (true, the default) or the program's own browser
// window. This system offers the chooser above in both cases; the choice is kept for the preferences.
bool GetUseSystemFileDialogs();
void SetUseSystemFileDialogs(bool use);

class cFileBrowser {
public:
    // A chooser at the current drive: the root folder, no title, every file shown.
    cFileBrowser();
    static cFileBrowser cFileBrowserAtDrive();

    void SetTitle(const cWString& title);
    // The start: an existing folder is the place to start; any other path names a file whose folder is the place
    // and whose name is proposed. An empty path or the root clears the start folder (back to the root).
    void SetDirectory(const cWString& path);
    // The name and the pattern of the file type shown; the pattern holds one or more masks separated by ';'
    // ("*.png;*.jpg"), compared without regard to case. An empty pattern shows every file.
    void SetPattern(const cWString& name, const cWString& pattern);
    // Shows the chooser modally, to open a file (mode 1) or to save one (mode 0): true when the user confirmed.
    bool Run(int32_t mode);
    // The chosen full path after a confirmed run; before it, the start folder (with the proposed name).
    cWString GetPath() const;

private:
    cWString mTitle;
    cWString mFolder;
    cWString mName;
    cWString mPatternName;
    cWString mPattern;
    cWString mPath;
};
