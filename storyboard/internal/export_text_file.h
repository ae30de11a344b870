#pragma once
// Whole-file text reading and writing shared by the style-sheet and script writers of the HTML export.
#include <cstdint>

#include "foundation/file_path.h"
#include "foundation/wide_string.h"

// Writes text as UTF-8 (no byte-order mark, no terminator) to folder/fileName, making the folder with its parents
// first through the folder's file system. 0 and nothing touched for an empty text; 'mkdi' when the folder cannot be
// made; the open code; 'writ' when the bytes are not all written (the file is closed); else the close result.
int32_t WriteExportTextFile(const cFilePath& folder, const cWString& fileName, const cWString& text);

// Reads a whole file as UTF-8 up to its first zero byte into text. openFailure is returned when the file cannot be
// opened (0 passes the file layer's own code on); ' mem' when no buffer can be had; 'read' when reading fails. The
// text is left as it was on every failure; else the close result.
int32_t ReadExportTextFile(const cFilePath& path, cWString& text, int32_t openFailure);
