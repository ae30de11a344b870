#pragma once
#include <cstdint>

#include "foundation/config_file.h"
#include "foundation/wide_string.h"

// Free functions through which the program reads and writes settings without holding a configuration file itself.
// The plain family works on the current configuration set's "config.ini", reached through the configuration manager
// on every call, so switching sets redirects all later calls. The handle family works on a file opened with
// OpenConfigFile; a null handle, and a handle whose cell holds null, mean the current set's file. Before a set is
// selected there is no current file: reads give the default and writes do nothing.
//
// The narrow variants copy a value, converted to the ANSI code page, into a caller's buffer of size bytes. The copy
// is always terminated: at most size - 1 bytes of text (never a part of a character) are copied and the rest of the
// buffer is filled with zero bytes. They return the length of the text now in the buffer.

// A heap cell of one pointer that holds a file opened by OpenConfigFile.
typedef cConfigFile** tConfigFileHandle;

cWString GetConfigString(const cWString& section, const cWString& key, const cWString& defaultValue);
// 1 when the value was stored; 0 when the file refused it (a line break or NUL in the section, key or value, a key
// that would not read back, a line too long), so that it would not be saved. Without a current file nothing is
// written and the result is 1.
int32_t SetConfigString(const cWString& section, const cWString& key, const cWString& value);
// 0 and nothing done for a null buffer or a size below 1.
int32_t GetConfigStringA(const cWString& section, const cWString& key, char* buffer, const cWString& defaultValue,
                         int32_t size);
void RemoveConfigSection(const cWString& section);
// Saves the current set's file; true when that succeeded.
bool SaveConfiguration();

// A new handle on a configuration file bound to the path (read when it exists); null when the cell cannot be
// allocated, a cell holding null when the file object cannot.
tConfigFileHandle OpenConfigFile(const cWString& path);
// Saves the file when it was modified, deletes it and frees the cell; a null handle does nothing. Returns 1.
int32_t CloseConfigFile(tConfigFileHandle handle);
// Saves the file when it was modified and deletes it; the cell is left to the caller and then holds null (so it
// means the current set's file).
void DisposeConfigFile(tConfigFileHandle handle);
// Does nothing: files are written when they are closed or disposed.
void FlushConfigFile(tConfigFileHandle handle);
// The handle's file, or the current set's file (null when no set is selected).
cConfigFile* GetConfigFile(tConfigFileHandle handle);

cWString GetConfigFileString(tConfigFileHandle handle, const cWString& section, const cWString& key,
                             const cWString& defaultValue);
int32_t GetConfigFileStringA(tConfigFileHandle handle, const cWString& section, const cWString& key, char* buffer,
                             const cWString& defaultValue, int32_t size);
// 1 or 0 as SetConfigString.
int32_t SetConfigFileString(tConfigFileHandle handle, const cWString& section, const cWString& key,
                            const cWString& value);
// With a handle: adds the value (an empty one too) and returns 1. With a null handle: an empty value writes nothing
// and gives 0, any other value is added to the current set's file and gives 1. A value the file refuses gives 0, as
// for SetConfigString.
int32_t AddConfigFileString(tConfigFileHandle handle, const cWString& section, const cWString& key,
                            const cWString& value);
void RemoveConfigFileSection(tConfigFileHandle handle, const cWString& section);
// CountSectionKeys on the current set's file (0 without one): the most entries a count stored in the section can
// name.
int32_t CountConfigSectionKeys(const cWString& section);
// cConfigFile::EnumerateKeys on the handle's file; 0 when there is no file.
int32_t EnumerateConfigFileKeys(tConfigFileHandle handle, const cWString& section,
                                cConfigFileInterface::tKeyCallback callback, void* userData);
