#pragma once
// The file questions of the program's features: each feature keeps a file chooser of its own (gui/file_browser.h),
// which remembers its folder, filter and window between questions, and asks through it. Where nobody watches the
// program's window (no screen, or the headless display) the path question of the user-interaction hooks asks instead,
// whose default in a headless run is cancel.
#include <cstdint>

#include "foundation/wide_string.h"

class cFileBrowser;

// Asks for a file to open (save false) or to save through the browser: titled, showing the first pattern of the
// filter list (pairs of a description and a pattern, each ended by a zero, the list by a second zero; null for every
// file), starting at the path (a folder or a file). True with the chosen path in path.
bool AskPathThroughBrowser(cFileBrowser& browser, bool save, const cWString& title, const char16_t* filters,
                           cWString& path);
// The first pattern of such a list; "*.*" when there is none.
cWString FirstFilterPattern(const char16_t* filters);
