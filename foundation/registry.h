#pragma once
#include <cstdint>

#include "foundation/wide_string.h"

class cFilePath;

// Per-machine and per-user text values that must be known before any configuration file is found (interface
// language, localisation file, configuration folder, base folder). They live in two settings files in the
// configuration-file format: a read-only machine file, data/registry.ini in the installation folder, and the user's
// file, $XDG_CONFIG_HOME/corvana/registry.ini (default ~/.config). A value is the key valueName in the section
// "Software\Corvana Ateliers\" + subKey; sub key and value name are narrow UTF-8 texts.
//
// The hive code chooses the files: 'cuch' the user's file only; any other code (the program passes 'auch' and
// 'defo') the machine file first, then the user's. Nothing is reported: a read that finds nothing returns the
// default, a write or delete that cannot be done is dropped. The functions may be called from any thread.

// With 'cuch' the user's value, else the machine file's value; when the machine file has no such section, or the
// section lacks the value, the user's value. The default when none is found.
cWString GetRegistryString(int32_t hive, const char* subKey, const char* valueName, const cWString& defaultValue);
// GetRegistryString with 'defo'.
cWString GetRegistryStringDefault(const char* subKey, const char* valueName, const cWString& defaultValue);
// Stores the text (up to its first NUL) in the user's file, which is saved at once; the machine file is never
// written, so every hive code ends up there. An empty text is stored and reads back empty. A text with a line break
// cannot be stored in the file and is dropped.
void SetRegistryString(int32_t hive, const char* subKey, const char* valueName, const cWString& text);
// SetRegistryString with 'defo'.
void SetRegistryStringDefault(const char* subKey, const char* valueName, const cWString& text);
// With 'cuch' removes the user's value; any other code names the machine file only, which cannot be changed.
void DeleteRegistryValue(int32_t hive, const char* subKey, const char* valueName);

// Points the machine file or the user's file somewhere else (tests, or an application that knows better); a null
// path restores that file's default place.
void SetRegistryFiles(const cFilePath* machineFile, const cFilePath* userFile);
// The installation folder whose data/registry.ini is the machine file's default place, once the start-up has found
// it (before that, and after an empty path, the program's folder).
void SetRegistryInstallFolder(const cFilePath& folder);
