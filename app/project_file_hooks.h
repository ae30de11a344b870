#pragma once
// The program's side of opening and saving projects: an opened or saved project goes to the front of the recent
// projects, Save As asks for the file with the program's save dialog, and an existing file is replaced only when the
// user agrees in the toolkit's question window. A question is asked only while someone can answer it (a window
// shows); without one Save As is cancelled at once, so that a headless run never waits for an answer.
#include "document/file/project_file.h"

class cProgramProjectFileHooks : public nProjectFile::cProjectFileHooks {
public:
    // canAsk tells whether a user can answer a question now.
    explicit cProgramProjectFileHooks(bool (*canAsk)()) : mCanAsk(canAsk) {}

    void AddRecentFile(const cFilePath& path) override;
    bool ChooseSavePath(const cFilePath& proposed, const cWString& title, cFilePath& chosen) override;
    // True when the file may be replaced: without asking when the "Razud" flag is set; never for a write-protected
    // file (the user is told); otherwise when the user answers yes.
    bool ConfirmOverwrite(const cFilePath& path) override;

private:
    bool (*mCanAsk)();
};
