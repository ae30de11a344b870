#pragma once
// The file dialogs and the folder chooser that the program's own file chooser and the preferences call when the
// user prefers the system's. This system has no such service, so they ask for a path through the text question of
// the user-interaction hooks: the toolkit's text requester while the main window shows, the console otherwise (a
// headless run answers from standard input, and an empty or closed input counts as cancel). Each call owns nothing
// afterwards.
#include <cstdint>

#include "foundation/wide_string.h"

// Asks for a file. folder and file give the start: an existing folder is the place to start; any other folder text
// names a file whose parent is the place and whose name is proposed; with an empty folder the file text is taken
// (a folder, or a file whose parent is the place). filters is a list of texts each ended by a zero, the list ended
// by a second zero (or null), in pairs of a description and a pattern; it is shown with the question, the pair at
// filterIndex first. Leading blanks of the answer are dropped and a relative answer is taken within the starting
// folder. The answer's folder must exist and the answer must not be a folder. On a choice file receives the full
// path, folder is emptied and the result is 1; otherwise (cancel, empty answer) 0 and both stay.
int32_t RunSystemFileDialog(bool save, cWString& folder, cWString& file, const cWString& title, const cWString& unused,
                            const char16_t* filters, int32_t filterIndex);
int32_t RunSystemOpenDialog(cWString& folder, cWString& file, const cWString& title, const char16_t* filters,
                            int32_t filterIndex);
int32_t RunSystemSaveDialog(cWString& folder, cWString& file, const cWString& title, const char16_t* filters,
                            int32_t filterIndex);

// Asks for a folder, proposing the path text (a relative answer is taken within it). True when an existing folder was
// chosen: its full path then replaces the text, which otherwise stays. The title and the second text are shown above
// the question when not empty.
bool BrowseForFolder(cWString& path, const cWString& title, const cWString& text);
