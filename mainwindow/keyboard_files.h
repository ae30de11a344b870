#pragma once
#include <cstdint>

#include "foundation/wide_string.h"

class cConfigFileInterface;
class cFilePath;
struct cKeyBinding;

// The keyboard bindings outside the running table: rooms' sections, ".cfg" keyboard files, the text export of every
// command and shortcut, and the working copies of the key table that the shortcut panel edits.
// User-interface thread only.

// Reads every key of the key table from the entry prefix + escaped key name of the section: a missing or empty value
// keeps the key as it is, "none" (any case) unbinds it, any other value becomes its list. The rows are set directly,
// windows are not told.
void ReadKeyBindings(const cConfigFileInterface& file, const cWString& section, const cWString& prefix);
// Writes every key of the key table to the entry prefix + escaped key name of the section: its list, or "none".
void WriteKeyBindings(cConfigFileInterface& file, const cWString& section, const cWString& prefix);

// A working copy of the key table: every row's key name and list copied, ended by a row whose key name is null;
// null when there is no memory for it.
cKeyBinding* CopyKeyTable();
// Frees a working copy, its names and its lists.
void FreeKeyTableCopy(cKeyBinding* table);
// The rows of a table before its end row.
int32_t CountKeyRows(const cKeyBinding* table);
// Replaces the row's list by a private copy of list (null unbinds it).
void SetKeyRowList(cKeyBinding& row, const char* list);
// Unbinds every row of a table.
void ClearKeyTable(cKeyBinding* table);
// Gives every row of a table the list of the first built-in binding of its key name (ASCII case ignored), or none.
void ResetKeyTableToDefaults(cKeyBinding* table);
// The built-in list of a key name, or null.
const char* FindDefaultKeyBinding(const char* keyName);

// The longest list, in bytes, that a keyboard file's entry may hold.
constexpr int32_t kKeyboardFileListMax = 254;

// Writes the table as a ".cfg" keyboard file: "[Keyboard]", then "<escaped key name>=<list or none>" for every row,
// lines ended by a line feed, UTF-8 without byte-order mark. The path's extension becomes "cfg". The file is
// replaced whole or left as it was. 0, or 'open' / 'writ'.
int32_t SaveKeyboardFileTo(const cKeyBinding* table, const cFilePath& path);
// Reads a keyboard file into the table: every key is unbound first, then takes the value of its entry in section
// "Keyboard" ("none" or a missing entry: unbound). An entry whose list is longer than kKeyboardFileListMax bytes is
// not cut: it is refused, its key stays unbound, and one warning names the line of each refused entry; the rest of
// the file is read. 0; 'open' when the file cannot be read or has no such section (the table then is unchanged).
int32_t LoadKeyboardFileFrom(cKeyBinding* table, const cFilePath& path);

// Asks for a file and saves or loads the table (see above); false when the user cancelled or nothing was read. A
// loaded file is a keyboard set: every loaded plug-in hears its name (the file name without extension).
bool SaveKeyboardFile(const cKeyBinding* table);
bool LoadKeyboardFile(cKeyBinding* table);

// Writes the text export: the labels of the built-in actions in their stored order, then every key with the display
// text of its name and of its list ("none" when unbound). UTF-8 without byte-order mark, lines ended by CR LF.
// 0, or 'open' / 'writ' (nothing is written then).
int32_t ExportShortcutList(const cFilePath& path);

// The file question the keyboard files use: a title, a filter list (description and pattern pairs, each ended by a
// zero, the list by a second zero) and the path, which holds the proposal and receives the choice. True on a choice.
// Until the program installs its file dialogs every question is cancelled.
using tKeyboardFileQuestion = bool (*)(bool save, const cWString& title, const char16_t* filters, cWString& path);
void SetKeyboardFileQuestion(tKeyboardFileQuestion question);
bool AskKeyboardFile(bool save, const cWString& title, const char16_t* filters, cWString& path);
