#pragma once
// The script commands that ask the user something and answer with the reply: a choice from a list, a file path, an
// integer, a real number, an angle, a line or block of text, a yes-or-no question, and a warning. While the toolkit's
// windows can ask (a main screen with message windows enabled), the list is a popup menu, the file the file chooser,
// the numbers and texts the toolkit's value requesters, and the question and the warning its message windows.
// Otherwise they ask through the user-interaction hooks, the console by default, where a headless run reads its
// answers from standard input and an empty or closed input is a cancel, so a script run without a display never waits
// for a window. A cancel answers "Cancel" ("-1 Cancel" for the list), never an error.

// Fills the command table's rows of cv_listrequest, cv_reqfile, cv_reqnum, cv_reqfloat, cv_reqangle, cv_reqstring,
// cv_request and cv_warn.
void InstallRequesterCommands();
