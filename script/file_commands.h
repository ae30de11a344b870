#pragma once
// The script commands that read files into the program and write its content to files. Of them, opening a project is
// built: cv_loadproject opens a project file the way the program's own command line does.
#include "script/command_dispatcher.h"

// cv_loadproject <file> [silent on|1]: opens the project file and makes it the active document. Answers the
// identifier text of the current document, "-1" when the file does not open, "ERROR -1" without a file name. The name
// may be quoted as a second instance quotes it; "silent" suppresses the opener's questions for the open.
void CvLoadProject(cCommandContext& context, const cWString& arguments);
