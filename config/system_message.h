#pragma once
#include <cstdint>

#include "foundation/wide_string.h"

// The last-resort message, for when the program's own requesters cannot be used (no main window yet, or the texts
// it would show are missing). Until the toolkit installs its message box, the console version writes the text to
// standard error and sounds the terminal's bell.

// The box's answer: 1 (OK) from the console version.
typedef int32_t (*tSystemWarningHook)(const cWString& text);

int32_t ShowSystemWarning(const cWString& text);
// Installs the toolkit's message box; null restores the console version.
void SetSystemWarningHook(tSystemWarningHook hook);
// The console version: the text and a line feed on standard error in the ANSI code page, then the bell character
// when standard error is a terminal. Returns 1.
int32_t ConsoleSystemWarning(const cWString& text);

// The warning and error hooks of the user-interaction layer as the system warning above (the warning's button label
// is not shown), so that the program's messages reach the user rather than standard output. Installed first thing
// at start-up.
void InstallMessageBoxHooks();
// Restores the console versions of both hooks.
void RestoreConsoleMessageHooks();
