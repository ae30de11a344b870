#pragma once
#include "foundation/file_path.h"
#include "foundation/wide_string.h"

// The user's folders, from the XDG base directories, and shared libraries loaded by absolute path.
// Folder texts are native ('/'); none of these functions creates a folder.

// The folder that holds the running program (from /proc/self/exe), on the operating-system file system.
cFilePath GetProgramFolder();

// The user's documents folder: XDG_DOCUMENTS_DIR of $XDG_CONFIG_HOME/user-dirs.dirs, else ~/Documents when that
// folder exists, else the home folder; empty when no home folder is known. No trailing separator.
cWString GetDocumentsFolder();

// The user's application-data folder: $XDG_CONFIG_HOME when it is an absolute path, else ~/.config; it always ends
// in '/'. Empty when neither is known.
cWString GetAppDataFolder();

// The temporary folder: $TMPDIR when it names an existing folder, else /tmp when it exists, else the documents
// folder (with a trailing '/'), else empty. It ends in '/'.
cWString GetTempFolder();

// The freedesktop data folder: $XDG_DATA_HOME when absolute, else ~/.local/share; no trailing separator. Empty when
// no home folder is known. The user's trash lives below it.
cWString GetUserDataFolder();

// Unloads a library loaded with cFilePath::LoadLibrary; true when the loader did so (a null handle gives false).
bool FreeLibraryModule(void* handle);
// An exported function of a loaded library by name; null when there is none.
void* GetLibraryFunction(void* handle, const char* name);
